/*
 * Builds the text forms of an operating-system notification from plain values, with no state kept
 * between calls. The launch link is the base: the toast XML carries it for the toast itself and
 * again, with an action identifier added, for each button. Values are encoded twice on that path,
 * first as query components of the link and then as XML attribute text. The number, application id
 * and GUID are derived only from their input, so the same input gives the same result in another
 * run.
 */
#include "features/notifications/os/notification_toast_form.h"

#include <QUrl>
#include <QUuid>

namespace ferrolyn {

namespace notification_toast_form_detail {

// Query-component encoding: unreserved characters stay, a space becomes "+",
// everything else is percent-encoded.
QString encodeQueryComponent(const QString& value)
{
    // Spaces are left out of the percent-encoding so they can become "+" afterwards. A real plus
    // sign is already "%2B" by then, so "a b+c" gives "a+b%2Bc" and decodes without doubt.
    QString out = QString::fromLatin1(QUrl::toPercentEncoding(value, QByteArray(" ")));
    out.replace(QStringLiteral(" "), QStringLiteral("+"));
    return out;
}

} // namespace notification_toast_form_detail

QString notificationLaunchLink(const QString& scheme, const AppNotification& n,
                               const std::optional<QString>& actionIdentifier)
{
    namespace d = notification_toast_form_detail;
    QString link = scheme + QStringLiteral("://notification?notificationId=") + d::encodeQueryComponent(n.notificationId);
    // Optional parts appear only when they hold a value, and a value that is present but empty
    // still gives "&route=". The notification id is written even when empty.
    if (n.route)
        link += QStringLiteral("&route=") + d::encodeQueryComponent(*n.route);
    if (n.referenceId)
        link += QStringLiteral("&referenceId=") + d::encodeQueryComponent(*n.referenceId);
    if (actionIdentifier)
        link += QStringLiteral("&actionIdentifier=") + d::encodeQueryComponent(*actionIdentifier);
    return link;
}

QString notificationLaunchLink(const QString& scheme, const AppNotification& n)
{
    const std::optional<QString> none;
    return notificationLaunchLink(scheme, n, none);
}

std::vector<ToastActionLink> notificationActionLinks(const QString& scheme, const AppNotification& n)
{
    std::vector<ToastActionLink> out;
    out.reserve(n.actions.size());
    for (const auto& action : n.actions) {
        // The optional is filled in every case, so a button's link has the actionIdentifier
        // parameter even when the identifier is an empty text.
        const std::optional<QString> id = action.actionIdentifier;
        out.push_back({action.label, notificationLaunchLink(scheme, n, id)});
    }
    return out;
}

QString escapeToastXml(const QString& text)
{
    QString out = text;
    // Must come before the other replacements, which themselves add ampersands that would
    // otherwise be escaped a second time.
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    out.replace(QLatin1Char('"'), QStringLiteral("&quot;"));
    out.replace(QLatin1Char('\''), QStringLiteral("&apos;"));
    return out;
}

QString buildToastXml(const QString& scheme, const AppNotification& n, const QString& iconUri)
{
    const auto attr = [](const char* name, const QString& value) {
        // Escaping here turns each "&" between the link's parameters into "&amp;"; the XML parser
        // undoes that, so the click returns the link as it was built.
        return QLatin1Char(' ') + QLatin1String(name) + QStringLiteral("=\"") + escapeToastXml(value)
               + QLatin1Char('"');
    };
    QString xml = QStringLiteral("<toast") + attr("activationType", QStringLiteral("protocol"))
                  + attr("launch", notificationLaunchLink(scheme, n)) + QLatin1Char('>');
    xml += QStringLiteral("<visual><binding") + attr("template", QStringLiteral("ToastGeneric")) + QLatin1Char('>');
    xml += QStringLiteral("<text>") + escapeToastXml(n.title) + QStringLiteral("</text>");
    // A missing body still gives an empty second text element, so the layout of the XML does not
    // depend on it.
    xml += QStringLiteral("<text>") + escapeToastXml(n.body.value_or(QString())) + QStringLiteral("</text>");
    xml += QStringLiteral("<image") + attr("placement", QStringLiteral("appLogoOverride")) + attr("src", iconUri)
           + attr("alt", QStringLiteral("App icon")) + QStringLiteral("/>");
    xml += QStringLiteral("</binding></visual>");
    const auto actions = notificationActionLinks(scheme, n);
    if (!actions.empty()) {
        xml += QStringLiteral("<actions>");
        for (const auto& a : actions) {
            xml += QStringLiteral("<action") + attr("content", a.label) + attr("arguments", a.uri)
                   + attr("activationType", QStringLiteral("protocol")) + QStringLiteral("/>");
        }
        xml += QStringLiteral("</actions>");
    }
    xml += QStringLiteral("</toast>");
    return xml;
}

std::int32_t toastNumberFor(const QString& notificationId)
{
    std::uint32_t hash = 2166136261u;
    for (const char byte : notificationId.toUtf8()) {
        // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which
        // would change the number for ids that are not plain ASCII.
        hash ^= static_cast<std::uint8_t>(byte);
        hash *= 16777619u;
    }
    // The multiplication wraps at 32 bits by design, and the mask clears the top bit so the result
    // is never negative. An empty id gives 2166136261 - 2147483648 = 18652613. Different ids can
    // share a number.
    return static_cast<std::int32_t>(hash & 0x7fffffffu);
}

QString windowsAumidFor(const QString& appName, const QString& processAumid)
{
    if (!processAumid.isEmpty())
        return processAumid;
    QString kept;
    for (const QChar c : appName) {
        const char16_t u = c.unicode();
        // Compared by code unit, so accented letters are dropped too: "My App 2" keeps "MyApp2",
        // and a name with none of these characters leaves only the prefix.
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9'))
            kept.append(c);
    }
    return QStringLiteral("Velk.") + kept;
}

QString windowsActivatorGuid(const QString& aumid)
{
    static const QUuid urlNamespace(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));
    // The GUID follows from the application id alone, so it needs no storage, but a changed
    // application id, namespace or prefix gives a different GUID.
    return QUuid::createUuidV5(urlNamespace, QStringLiteral("velk-toast-activator:") + aumid)
        .toString(QUuid::WithoutBraces)
        .toLower();
}

} // namespace ferrolyn
