/*
 * Turns a received URL into a link text and hands it to openAppLink. The listener's subscription
 * calls receiveDeepLink, which lets linkFromUri decide by scheme and host whether the link is
 * accepted and which of three forms it has: app link, notification link or plain path. A
 * notification is marked read before the navigation starts and whatever its outcome. Whether the
 * text leads anywhere is left to the resolver behind openAppLink.
 */
#include "core/navigation/deep_link_listener.h"

#include "core/async/async.h"
#include "core/config/client_config.h"
#include "core/navigation/app_link_gate.h"
#include "core/navigation/app_link_handler.h"
#include "core/navigation/deep_link_resolver.h"
#include "core/navigation/deep_link_scheme.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QProcessEnvironment>
#include <QUrl>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcDeepLinks, "ferrolyn.navigation.intake")

namespace ferrolyn {

namespace {

// Gives each subscriber a distinct token but does not keep the listener, so there is nothing to
// remove in unsubscribe.
class InertDeepLinkStream final : public platform::DeepLinkStream {
public:
    Token subscribe(Listener) override { return ++m_next; }
    void unsubscribe(Token) override {}

private:
    Token m_next = 0;
};

std::optional<QString> queryValue(const QUrlQuery& query, const QString& key)
{
    // Keeps a missing key apart from an empty value, since queryItemValue returns an empty string
    // for both.
    if (!query.hasQueryItem(key))
        return std::nullopt;
    // Decodes percent escapes, so "%2F" arrives as "/"; a plus sign stays a plus sign.
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

QString shown(const std::optional<QString>& value)
{
    return value ? loggableLink(*value) : QStringLiteral("null");
}

} // namespace

const Provider<DeepLinkIntake> deepLinkIntakeProvider("deepLinkIntake", [](Ref&) {
    return std::make_shared<DeepLinkIntake>(
        DeepLinkIntake{schemeForEnv(activeEnv()), appLinkHostsFrom(QProcessEnvironment::systemEnvironment())});
});

const Provider<platform::DeepLinkStream> deepLinkStreamProvider(
    "deepLinkStream", [](Ref&) -> std::shared_ptr<platform::DeepLinkStream> { return std::make_shared<InertDeepLinkStream>(); });

std::optional<IntakeLink> linkFromUri(const QString& link, const DeepLinkIntake& intake)
{
    const QUrl url(link.trimmed());
    // An empty text also counts as invalid here.
    if (!url.isValid())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    const QString host = url.host(QUrl::FullyDecoded).toLower();
    const bool ownScheme = !intake.scheme.isEmpty() && scheme == intake.scheme.toLower();
    const QUrlQuery query(url);

    const bool webScheme = scheme == QLatin1String("https") || scheme == QLatin1String("http");
    // The comparison is case-sensitive and the host was lowered above, so a configured host with
    // capitals would never match. This test comes before the plain form, so an app-link host under
    // the app's own scheme is read by its query and not by its path.
    if (!host.isEmpty() && intake.appLinkHosts.contains(host) && (webScheme || ownScheme)) {
        const auto code = queryValue(query, QStringLiteral("a"));
        const auto reference = queryValue(query, QStringLiteral("r"));
        // For example a=3 and r=PO-7 give "mail/preview-order/PO-7".
        const QString text = appLinkText(code, reference);
        qCDebug(lcDeepLinks).noquote() << "[DeepLinkListener] applinks link: a=" + shown(code) << "r=" + shown(reference)
                                       << "-> \"" + loggableLink(text) + "\"";
        return IntakeLink{text, std::nullopt};
    }
    // Web links to hosts outside the list end here.
    if (!ownScheme)
        return std::nullopt;

    if (host == QLatin1String("notification")) {
        const auto notificationId = queryValue(query, QStringLiteral("notificationId"));
        const auto route = queryValue(query, QStringLiteral("route"));
        const auto referenceId = queryValue(query, QStringLiteral("referenceId"));
        qCDebug(lcDeepLinks).noquote() << "[DeepLinkListener] notification link: notificationId=" + shown(notificationId)
                                       << "route=" + shown(route) << "referenceId=" + shown(referenceId);
        // Without a route the text is none, but the result itself is not, so the notification can
        // still be marked read.
        IntakeLink intakeLink{combineRouteAndReferenceId(route, referenceId), std::nullopt};
        if (notificationId && !notificationId->isEmpty())
            intakeLink.notificationId = notificationId;
        return intakeLink;
    }

    // In a custom-scheme URL the first word after "//" is parsed as the host, so it is put back in
    // front of the path: host "order" and path "/PO-7" give "order/PO-7". The host part is lower
    // case by now, while the path keeps its case.
    QStringList parts;
    if (!host.isEmpty())
        parts << host;
    // Skipping empty parts drops the leading slash and any doubled or trailing ones.
    const QStringList segments = url.path(QUrl::FullyDecoded).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    parts << segments;
    return IntakeLink{parts.join(QLatin1Char('/')), std::nullopt};
}

void receiveDeepLink(ProviderContainer& container, const QString& link)
{
    qCDebug(lcDeepLinks).noquote() << "[DeepLinkListener] runtime link:" << loggableLink(link);
    const std::optional<IntakeLink> intake = linkFromUri(link, container.read(deepLinkIntakeProvider));
    if (!intake) {
        qCWarning(lcDeepLinks).noquote() << "[DeepLinkListener] ignored a link of another scheme or host:"
                                         << loggableLink(link);
        return;
    }
    if (intake->notificationId)
        container.read(appLinkGateProvider).markNotificationReadWhenReady(*intake->notificationId);
    // A missing text becomes an empty one, which openAppLink ignores. The false leaves the window
    // where it is.
    launchDetached(QStringLiteral("openAppLink"), openAppLink(container, intake->text.value_or(QString()), false));
}

const Provider<DeepLinkListener> deepLinkListenerProvider("deepLinkListener", [](Ref& ref) {
    QPointer<ProviderContainer> container(&ref.container());
    platform::DeepLinkStream& stream = ref.watch(deepLinkStreamProvider);
    auto onLink = [container](const QString& link) {
        // The stream may deliver after the container has gone; such a link is ignored.
        if (container)
            receiveDeepLink(*container, link);
    };
    // The returned object owns the subscription, so its lifetime is that of the listener.
    return std::make_shared<DeepLinkListener>(platform::DeepLinkSubscription(stream, onLink));
}, ProviderOptions{.autoDispose = true});

} // namespace ferrolyn
