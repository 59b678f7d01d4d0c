#pragma once

// Paints one page's column boxes: the alignment grid, every box with its
// type tag, the handles and delete button of the highlighted box and the
// outline of a drag in progress. Works in page-local layout units; the
// caller scales the painter by the UI scale. Keeps no state.

#include "features/bom_pdf_extractor/models/bom_box.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QPainter>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace ferrolyn {

// The colours and tag text a box type is drawn with.
struct BomBoxStyle {
    QColor box;      // outline and handle rims
    QColor fill;     // body
    QColor chip;     // tag background (the chip's colour when selected)
    QColor chipText; // tag text (the chip's text colour when selected)
    QString tagLabel;
};
BomBoxStyle bomBoxStyle(BomBoxType type);

inline constexpr quint32 kBomGridLineColor = 0xFF8FBAFF;
inline constexpr quint32 kBomDeleteButtonColor = 0xFFE5484D;

// The tag's font (size 10, bold, letter spacing −0.3, in layout units).
QFont bomBoxTagFont();
// Height of the tag drawn above a box.
double bomBoxTagHeight();
// Paints the tag of `type` on the strip above `boxRect` (its whole width).
void paintBomBoxTag(QPainter& painter, const QRectF& boxRect, BomBoxType type);

struct BomBoxPaintInput {
    QList<BomBox> boxes; // paint order, the last on top
    QString highlightedBoxId;
    std::optional<QRectF> previewRect;
    QColor previewColor;
    double gridOpacity = 0;
    double gridStep = 6;
    double gridStrokeWidth = 0.5;
};

// Everything a box paints (tag, handles, delete button), for repainting only
// what changed.
QRectF bomBoxPaintBounds(const QRectF& boxRect);

// Paints on a page of `pageSize`; only what meets `exposed` (page-local) is drawn.
void paintBomBoxes(QPainter& painter, const QSizeF& pageSize, const BomBoxPaintInput& input,
                   const QRectF& exposed);
void paintBomGrid(QPainter& painter, const QSizeF& pageSize, double opacity, double step, double strokeWidth,
                  const QRectF& exposed);

} // namespace ferrolyn
