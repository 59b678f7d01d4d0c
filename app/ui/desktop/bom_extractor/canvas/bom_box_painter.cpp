/*
 * Draws a page in a fixed order: the grid first, then each box with its fill, outline and tag,
 * then the highlighted box's controls, and last the drag preview. Boxes are held as fractions of
 * the page, so bomPixelRect turns each into layout units before anything is drawn. Handle and
 * delete button shapes come from the canvas geometry functions that hit testing also uses, which
 * keeps what is seen and what can be grabbed in step. bomBoxPaintBounds decides whether a box
 * meets the exposed area, so it has to grow with whatever is drawn around a box.
 */
#include "ui/desktop/bom_extractor/canvas/bom_box_painter.h"

#include "ui/desktop/bom_extractor/canvas/bom_canvas_geometry.h"

#include <QFontMetricsF>
#include <QPainterPath>

#include <cmath>

namespace ferrolyn {

namespace bom_box_painter_detail {

// Shared by the body, the outline, the tag's top corners and the drag preview, so that their
// curves line up.
constexpr double kBoxRadius = 4;
constexpr double kBoxStroke = 1.5;
// Applied above and below the tag's text; bomBoxTagHeight and the baseline in paintBomBoxTag must
// use the same value.
constexpr double kTagPadding = 3;

QFont deleteGlyphFont()
{
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(12);
    f.setWeight(QFont::Bold);
    return f;
}

// A rectangle with rounded top corners and square bottom corners.
QPainterPath topRoundedRect(const QRectF& r, double radius)
{
    QPainterPath path;
    // Limits the radius so that the two curves cannot cross on a narrow box: a tag 6 wide gets a
    // radius of 3 instead of 4.
    const double rad = std::min({radius, r.width() / 2, r.height()});
    path.moveTo(r.left(), r.bottom());
    path.lineTo(r.left(), r.top() + rad);
    path.quadTo(r.left(), r.top(), r.left() + rad, r.top());
    path.lineTo(r.right() - rad, r.top());
    path.quadTo(r.right(), r.top(), r.right(), r.top() + rad);
    path.lineTo(r.right(), r.bottom());
    path.closeSubpath();
    return path;
}

// Walks kBomHandles, the same list bomHandleAt tests. The pen straddles each shape's edge, so half
// the rim lies outside it, and the hit test adds that half.
void paintHandles(QPainter& painter, const QRectF& r, const QColor& rim)
{
    painter.setPen(QPen(rim, kBomHandleRim));
    painter.setBrush(Qt::white);
    for (const BomHandle h : kBomHandles) {
        const QPointF c = bomHandleCenter(r, h);
        if (bomIsCorner(h))
            painter.drawEllipse(c, kBomCornerHandleRadius, kBomCornerHandleRadius);
        else
            painter.drawRect(bomEdgeHandleRect(c, h));
    }
}

// The square is just the frame of the circle; bomOnDeleteButton tests the same centre and radius.
void paintDeleteButton(QPainter& painter, const QRectF& r)
{
    const QRectF square = bomDeleteButtonRect(r);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor::fromRgba(kBomDeleteButtonColor));
    painter.drawEllipse(square.center(), kBomDeleteButtonSize / 2, kBomDeleteButtonSize / 2);
    painter.setPen(Qt::white);
    const QFont font = deleteGlyphFont();
    painter.setFont(font);
    const QFontMetricsF fm(font);
    const QString glyph = QStringLiteral("\u00D7");
    const double w = fm.horizontalAdvance(glyph);
    // Its vertical middle 1 above the circle's centre.
    const double middle = square.center().y() - 1;
    // Text is placed by its baseline, so the middle of the line is moved down by half of ascent
    // less descent: with 12 and 3, the baseline lies 4.5 below the middle.
    const double baseline = middle + (fm.ascent() - fm.descent()) / 2;
    painter.drawText(QPointF(square.center().x() - w / 2, baseline), glyph);
}

} // namespace bom_box_painter_detail

// fromRgba keeps the alpha stored in the type's colours, which the plain QColor(QRgb) constructor
// would drop.
BomBoxStyle bomBoxStyle(BomBoxType type)
{
    const BomBoxTypeInfo& info = bomBoxTypeInfo(type);
    return {QColor::fromRgba(info.strokeColor), QColor::fromRgba(info.fillColor), QColor::fromRgba(info.chipColor()),
            QColor::fromRgba(info.chipTextColor), QString::fromLatin1(info.tagLabel)};
}

// Sized in pixels, not points, so the text follows the painter's scale and not the screen's DPI.
QFont bomBoxTagFont()
{
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(10);
    f.setWeight(QFont::Bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, -0.3);
    return f;
}

double bomBoxTagHeight()
{
    // Measured once, on the first call, and kept for the life of the process. Font metrics need a
    // running QGuiApplication, so this must not be called during static initialisation.
    static const double height = QFontMetricsF(bomBoxTagFont()).height() + 2 * bom_box_painter_detail::kTagPadding;
    return height;
}

void paintBomBoxTag(QPainter& painter, const QRectF& boxRect, BomBoxType type)
{
    using namespace bom_box_painter_detail;
    const BomBoxStyle style = bomBoxStyle(type);
    const double h = bomBoxTagHeight();
    // The tag's bottom edge is the box's top edge, so it lies wholly outside the box's own
    // rectangle.
    const QRectF tag(boxRect.left(), boxRect.top() - h, boxRect.width(), h);
    painter.setPen(Qt::NoPen);
    painter.setBrush(style.chip);
    painter.drawPath(topRoundedRect(tag, kBoxRadius));
    const QFont font = bomBoxTagFont();
    painter.setFont(font);
    painter.setPen(style.chipText);
    const QFontMetricsF fm(font);
    const double w = fm.horizontalAdvance(style.tagLabel);
    painter.drawText(QPointF(tag.center().x() - w / 2, tag.top() + kTagPadding + fm.ascent()), style.tagLabel);
}

// Half a long handle sticks out at the sides and the bottom, the tag at the top, and 2 more units
// cover pen width and antialiasing. These margins also give a box without width or height a real
// area, which intersects() needs to report an overlap.
QRectF bomBoxPaintBounds(const QRectF& boxRect)
{
    const double tag = bomBoxTagHeight();
    QRectF r = boxRect.adjusted(-kBomEdgeHandleLong / 2 - 2, -tag - 2, kBomEdgeHandleLong / 2 + 2,
                                kBomEdgeHandleLong / 2 + 2);
    r |= bomDeleteButtonRect(boxRect).adjusted(-2, -2, 2, 2);
    return r;
}

void paintBomGrid(QPainter& painter, const QSizeF& pageSize, double opacity, double step, double strokeWidth,
                  const QRectF& exposed)
{
    // Written as negated comparisons so that NaN is refused too; a step of zero would divide by
    // zero below.
    if (!(opacity > 0) || !(step > 0))
        return;
    QColor line = QColor::fromRgba(kBomGridLineColor);
    line.setAlphaF(std::clamp(opacity, 0.0, 1.0));
    painter.setPen(QPen(line, strokeWidth));
    const double w = pageSize.width();
    const double h = pageSize.height();
    // Starts at the last grid line at or before the exposed edge and runs one step past the far
    // one. With step 6 and an exposed span of 20 to 40, the lines drawn are at 18, 24, 30, 36 and
    // 42.
    const double fromX = std::max(0.0, std::floor(exposed.left() / step) * step);
    const double toX = std::min(w, exposed.right() + step);
    // Counting steps keeps the lines on exact multiples (no accumulated error).
    for (long i = std::lround(fromX / step); i * step <= toX && i * step <= w; ++i)
        painter.drawLine(QPointF(i * step, 0), QPointF(i * step, h));
    const double fromY = std::max(0.0, std::floor(exposed.top() / step) * step);
    const double toY = std::min(h, exposed.bottom() + step);
    for (long i = std::lround(fromY / step); i * step <= toY && i * step <= h; ++i)
        painter.drawLine(QPointF(0, i * step), QPointF(w, i * step));
}

void paintBomBoxes(QPainter& painter, const QSizeF& pageSize, const BomBoxPaintInput& input, const QRectF& exposed)
{
    using namespace bom_box_painter_detail;
    // The helpers leave their own pen, brush and font on the painter; the matching restore gives
    // the caller its state back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    paintBomGrid(painter, pageSize, input.gridOpacity, input.gridStep, input.gridStrokeWidth, exposed);
    // Points into input.boxes, which stays unchanged during the call.
    const BomBox* highlighted = nullptr;
    for (const BomBox& box : input.boxes) {
        const QRectF r = bomPixelRect(box.rect, pageSize);
        if (!bomBoxPaintBounds(r).intersects(exposed))
            continue;
        const BomBoxStyle style = bomBoxStyle(box.type);
        painter.setPen(Qt::NoPen);
        painter.setBrush(style.fill);
        painter.drawRoundedRect(r, kBoxRadius, kBoxRadius);
        painter.setPen(QPen(style.box, kBoxStroke));
        painter.setBrush(Qt::NoBrush);
        // A box collapsed in one direction has no area to outline, so it is drawn as a line
        // between its corners and stays visible.
        if (r.width() > 0 && r.height() > 0)
            painter.drawRoundedRect(r, kBoxRadius, kBoxRadius);
        else
            painter.drawLine(r.topLeft(), r.bottomRight());
        paintBomBoxTag(painter, r, box.type);
        // An empty id means that nothing is highlighted, even if a box has an empty id itself.
        if (!input.highlightedBoxId.isEmpty() && box.id == input.highlightedBoxId)
            highlighted = &box;
    }
    // Over every box, so that they show wherever they can be grabbed.
    if (highlighted) {
        const QRectF r = bomPixelRect(highlighted->rect, pageSize);
        if (bomBoxPaintBounds(r).intersects(exposed)) {
            paintHandles(painter, r, bomBoxStyle(highlighted->type).box);
            paintDeleteButton(painter, r);
        }
    }
    if (input.previewRect) {
        QColor c = input.previewColor;
        // Scales the colour's own alpha instead of replacing it: 0.5 becomes 0.4.
        c.setAlphaF(c.alphaF() * 0.8);
        painter.setPen(QPen(c, kBoxStroke));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(*input.previewRect, kBoxRadius, kBoxRadius);
    }
    painter.restore();
}

} // namespace ferrolyn
