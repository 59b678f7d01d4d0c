#pragma once

// Path texts of the app's locations: building paths that carry an id, and
// reading the path part of a location.

#include <QString>

namespace ferrolyn {

// The path of a location: everything before its query ("?") or fragment ("#").
QString locationPath(const QString& location);

// `text` as one path segment: every character but A-Z a-z 0-9 - _ . ! ~ * ' ( )
// is percent-encoded (UTF-8), so "/", "?" and "#" cannot split the path.
QString encodePathSegment(const QString& text);
// The reverse: %XX sequences decoded as UTF-8; a "%" not followed by two hex
// digits is kept as it is.
QString decodePathSegment(const QString& segment);

namespace AppRoutes {

// Links from e-mails and notifications; the id is trimmed, then encoded.
QString mailOrderManagement(const QString& poNumber);
QString mailPreviewOrder(const QString& poNumber);
QString mailClaimOrder(const QString& poNumber);
QString mailVideoLibrary(const QString& videoId);

// The id is encoded as it is, not trimmed.
QString videoLibraryDetail(const QString& videoId);
QString adminVideoTooltipHotspotsFor(const QString& screenId);
QString adminVideoTooltipMappingsFor(const QString& screenId);

} // namespace AppRoutes

// "/video-library" exactly, and every path under "/buyer-settings" or "/seller-settings".
bool isHeaderOnlyRoute(const QString& path);

} // namespace ferrolyn
