#pragma once

// Drawing helpers shared by the extractor screen's controls.

#include "core/theme/app_theme.h"

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace ferrolyn {

// The kit's font at `size` and `weight`, in `color`.
TextStyle bomTextStyle(double size, int weight, const QColor& color);

// Draws the picture at `path` (a resource path such as
// ":/assets/bom_pdf_extractor/zoom-in.svg") into `target`.
void paintBomPicture(QPainter& painter, const QString& path, const QRectF& target, double opacity = 1.0);
// A rounded pill filling `rect`.
void paintBomPill(QPainter& painter, const QRectF& rect, const QColor& fill);
// A small turning ring in `rect`, its arc placed by the time.
void paintBomSpinner(QPainter& painter, const QRectF& rect, const QColor& color, double strokeWidth);

} // namespace ferrolyn
