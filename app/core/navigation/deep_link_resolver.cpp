/*
 * Maps link texts to router locations, and builds such texts from the query values of app links
 * and notification links. A text is first stripped of its prefixes and looked up whole in the
 * fixed table; only then is it split into a module and a reference for the "/mail/..." locations.
 * Module names match in any case, while references keep theirs. The functions share nothing but
 * constant tables, so they can be called in any order.
 */
#include "core/navigation/deep_link_resolver.h"

#include <QUrl>

#include <array>

namespace ferrolyn {

namespace {

struct FixedLink {
    const char* key;
    const char* location;
};

// Keys must be lower case and without a leading slash or "mail/", because the lookup compares them
// with a text prepared that way. The array size has to follow the number of rows: a larger one
// would leave null keys at the end.
constexpr std::array<FixedLink, 21> kFixedLinks{{
    {"forgot-password", "/forgot-password"},
    {"buyer-setting/resale_cert", "/buyer-settings/resale-certs"},
    {"buyer-setting/company", "/buyer-settings/company"},
    {"buyer-setting/user", "/buyer-settings/user"},
    {"buyer-setting/shipments", "/buyer-settings/shipments"},
    {"buyer-setting/payments", "/buyer-settings/payments"},
    {"buyer-setting/notifications", "/buyer-settings/notifications"},
    {"seller-setting/company", "/seller-settings/company"},
    {"seller-setting/user", "/seller-settings/user"},
    {"seller-setting/shipments", "/seller-settings/shipments"},
    {"seller-setting/payments", "/seller-settings/payments"},
    {"seller-setting/notifications", "/seller-settings/notifications"},
    {"order-management", "/order-management"},
    {"preview-order", "/preview-order"},
    {"order", "/claim-order"},
    {"claim-order", "/claim-order"},
    {"quote", "/quote"},
    {"create-po", "/create-po"},
    {"video-library", "/video-library"},
    {"onboarding-details", "/onboarding-details"},
    {"home", "/home"},
}};

// The position is the code carried by the link, so inserting or reordering entries changes the
// meaning of links already sent; new ones belong at the end.
constexpr std::array<const char*, 11> kAppLinkCodes{{
    "mail/home",
    "mail/create-po",
    "mail/buyer-setting",
    "mail/preview-order",
    "mail/order",
    "mail/seller-setting",
    "mail/video-library",
    "mail/order-management",
    "mail/quote",
    "mail/onboarding-details",
    "mail/forgot-password",
}};

// The same names as in buildParameterized. A name added only here would give texts that don't
// resolve.
constexpr std::array<const char*, 5> kParameterizedModules{
    {"order-management", "preview-order", "order", "claim-order", "video-library"}};

QString mailLocation(const char* prefix, const QString& reference)
{
    // Encodes the slash too, so the reference stays a single path segment: " PO 7/A " becomes
    // "PO%207%2FA". The characters in the second argument are left as they are.
    const QByteArray encoded = QUrl::toPercentEncoding(reference.trimmed(), QByteArrayLiteral("!*'()"));
    return QLatin1String(prefix) + QString::fromLatin1(encoded);
}

// Removes one slash and then one "mail/", in this order, as "/mail/order/7" would not match the
// second prefix otherwise. The prefix itself is case-sensitive.
QString withoutLinkPrefixes(const QString& link)
{
    QString rest = link;
    if (rest.startsWith(QLatin1Char('/')))
        rest.remove(0, 1);
    if (rest.startsWith(QLatin1String("mail/")))
        rest.remove(0, 5);
    return rest;
}

std::optional<QString> buildParameterized(const QString& module, const QString& reference)
{
    if (module == QLatin1String("order-management"))
        return mailOrderManagement(reference);
    if (module == QLatin1String("preview-order"))
        return mailPreviewOrder(reference);
    if (module == QLatin1String("order") || module == QLatin1String("claim-order"))
        return mailClaimOrder(reference);
    if (module == QLatin1String("video-library"))
        return mailVideoLibrary(reference);
    return std::nullopt;
}

} // namespace

QString mailOrderManagement(const QString& reference)
{
    return mailLocation("/mail/order-management/", reference);
}

QString mailPreviewOrder(const QString& reference)
{
    return mailLocation("/mail/preview-order/", reference);
}

QString mailClaimOrder(const QString& reference)
{
    return mailLocation("/mail/claim-order/", reference);
}

QString mailVideoLibrary(const QString& reference)
{
    return mailLocation("/mail/video-library/", reference);
}

// "Order/PO-7" has no row in the table, splits into reference "PO-7" and module "Order", and gives
// "/mail/claim-order/PO-7".
std::optional<QString> resolveDeepLink(const QString& link)
{
    if (link.isEmpty())
        return std::nullopt;
    const QString rest = withoutLinkPrefixes(link);
    const QString key = rest.toLower();
    // Must come before the split: "buyer-setting/company" contains a slash too, and its first part
    // is not a module that takes a reference.
    for (const FixedLink& row : kFixedLinks) {
        if (key == QLatin1String(row.key))
            return QString::fromLatin1(row.location);
    }
    const auto split = splitModuleLink(link);
    if (!split)
        return std::nullopt;
    // A reference of blanks would open the module's page for no record.
    if (split->first.trimmed().isEmpty())
        return std::nullopt;
    return buildParameterized(split->second.toLower(), split->first);
}

// Returns the reference first and the module second, both in the case received. It splits at the
// first slash, so "order/A/7" gives "A/7" and "order".
std::optional<std::pair<QString, QString>> splitModuleLink(const QString& link)
{
    if (link.isEmpty())
        return std::nullopt;
    const QString rest = withoutLinkPrefixes(link);
    const qsizetype slash = rest.indexOf(QLatin1Char('/'));
    if (slash < 0)
        return std::nullopt;
    QString reference = rest.mid(slash + 1);
    if (reference.isEmpty())
        return std::nullopt;
    return std::make_pair(std::move(reference), rest.left(slash));
}

// Appends the id only to a route that is exactly one of the modules taking a reference: "/Order"
// with "7" gives "Order/7", while "/home" with "7" stays "/home", since "home/7" would not
// resolve.
std::optional<QString> combineRouteAndReferenceId(const std::optional<QString>& route,
                                                  const std::optional<QString>& referenceId)
{
    if (!route)
        return std::nullopt;
    if (!referenceId || referenceId->isEmpty())
        return *route;
    QString stripped = *route;
    if (stripped.startsWith(QLatin1Char('/')))
        stripped.remove(0, 1);
    const QString module = stripped.toLower();
    for (const char* name : kParameterizedModules) {
        if (module == QLatin1String(name))
            return stripped + QLatin1Char('/') + *referenceId;
    }
    return *route;
}

QString appLinkText(const std::optional<QString>& code, const std::optional<QString>& reference)
{
    // Stays the bare "mail" for a missing or unknown code, which resolves to no location by
    // itself.
    QString text = QStringLiteral("mail");
    if (code) {
        for (std::size_t i = 0; i < kAppLinkCodes.size(); ++i) {
            // Compares text instead of parsing a number, so "03" or "+3" is an unknown code, and
            // no range check is needed.
            if (*code == QString::number(i)) {
                text = QString::fromLatin1(kAppLinkCodes[i]);
                break;
            }
        }
    }
    // The reference may also complete a fixed link: code 2 with "company" gives
    // "mail/buyer-setting/company", a row of the fixed table.
    if (reference && !reference->isEmpty())
        text += QLatin1Char('/') + *reference;
    return text;
}

QString loggableLink(const QString& link)
{
    QString out;
    out.reserve(link.size());
    for (const QChar c : link) {
        const auto category = c.category();
        // These categories could break a log line or change how it is displayed. Other characters,
        // including non-Latin letters, pass unchanged.
        const bool escape = category == QChar::Other_Control || category == QChar::Other_Format
            || category == QChar::Separator_Line || category == QChar::Separator_Paragraph;
        if (!escape) {
            out += c;
        } else if (c.unicode() < 0x100) {
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

} // namespace ferrolyn
