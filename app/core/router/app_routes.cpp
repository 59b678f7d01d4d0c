/*
 * Builds location paths that carry an id and takes such texts apart again. The builders pass ids
 * through encodePathSegment() so that an id stays one segment, and decodePathSegment() turns a
 * segment back into the id.
 */
#include "core/router/app_routes.h"

#include "core/utils/number_text.h"

#include <QByteArray>
#include <QUrl>

namespace ferrolyn {

namespace {

const QString kTooltipScreens = QStringLiteral("/admin/admin-video-tooltip-screens/");

} // namespace

QString locationPath(const QString& location)
{
    qsizetype cut = location.indexOf(QLatin1Char('?'));
    const qsizetype hash = location.indexOf(QLatin1Char('#'));
    // Cuts at whichever mark comes first: "/a#x?y" has "#" at 2 and "?" at 4 and gives "/a".
    if (hash >= 0 && (cut < 0 || hash < cut))
        cut = hash;
    return cut < 0 ? location : location.left(cut);
}

QString encodePathSegment(const QString& text)
{
    // The second argument adds to the characters Qt already leaves alone. "PO 1/2" becomes
    // "PO%201%2F2".
    return QString::fromLatin1(QUrl::toPercentEncoding(text, QByteArrayLiteral("!*'()")));
}

QString decodePathSegment(const QString& segment)
{
    if (!segment.contains(QLatin1Char('%')))
        return segment;
    // Decodes bytes, not characters, because one character may span several escapes: "%C3%A9" is
    // two bytes that form a single letter only in the final UTF-8 conversion.
    const QByteArray in = segment.toUtf8();
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        // Both digits must lie inside the text, so the "%" ending "100%" is copied as it is. "%2F"
        // gives 2 * 16 + 15 = 47, which is "/".
        if (in[i] == '%' && i + 2 < in.size()) {
            const int hi = hexDigitValue(in[i + 1]);
            const int lo = hexDigitValue(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.append(char(hi * 16 + lo));
                i += 2;
                continue;
            }
        }
        out.append(in[i]);
    }
    return QString::fromUtf8(out);
}

namespace AppRoutes {

QString mailOrderManagement(const QString& poNumber)
{
    return QStringLiteral("/mail/order-management/") + encodePathSegment(poNumber.trimmed());
}

QString mailPreviewOrder(const QString& poNumber)
{
    return QStringLiteral("/mail/preview-order/") + encodePathSegment(poNumber.trimmed());
}

QString mailClaimOrder(const QString& poNumber)
{
    return QStringLiteral("/mail/claim-order/") + encodePathSegment(poNumber.trimmed());
}

QString mailVideoLibrary(const QString& videoId)
{
    return QStringLiteral("/mail/video-library/") + encodePathSegment(videoId.trimmed());
}

QString videoLibraryDetail(const QString& videoId)
{
    return QStringLiteral("/video-library/") + encodePathSegment(videoId);
}

QString adminVideoTooltipHotspotsFor(const QString& screenId)
{
    return kTooltipScreens + encodePathSegment(screenId) + QStringLiteral("/hotspots");
}

QString adminVideoTooltipMappingsFor(const QString& screenId)
{
    return kTooltipScreens + encodePathSegment(screenId) + QStringLiteral("/mappings");
}

} // namespace AppRoutes

bool isHeaderOnlyRoute(const QString& path)
{
    // Expects a bare path: "/video-library?x=1" fails the exact comparison, as does the detail
    // path "/video-library/7".
    return path == QLatin1String("/video-library") || path.startsWith(QLatin1String("/buyer-settings"))
        || path.startsWith(QLatin1String("/seller-settings"));
}

} // namespace ferrolyn
