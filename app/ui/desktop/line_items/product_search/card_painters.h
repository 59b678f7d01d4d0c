#pragma once

// Painting shared by the looks of the description card.

#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

// A soft shadow `depth` deep along the inner top and left edges of `clip`.
void paintCardInnerShadow(QPainter& painter, const QPainterPath& clip, const QRectF& box, double depth, int topAlpha,
                          int leftAlpha);

// `box` with square top corners and bottom corners of `radius`.
QPainterPath bottomRoundedRect(const QRectF& box, double radius);

} // namespace ferrolyn
