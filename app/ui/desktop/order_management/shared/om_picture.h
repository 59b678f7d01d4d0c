#pragma once

// Pictures of order management, drawn from the app's SVG assets.

#include <QColor>
#include <QRectF>
#include <QString>

#include <optional>

class QPainter;

namespace ferrolyn {

// Draws the SVG at resource `path` ("assets/...") into `box`, tinted with
// `tint` when given. An unknown path draws nothing.
void paintOrderManagementPicture(QPainter& painter, const QString& path, const QRectF& box,
                                 const std::optional<QColor>& tint = std::nullopt);

} // namespace ferrolyn
