/*
 * Holds the arithmetic of the page canvas as functions without state: page sizes, box rectangles,
 * pointer hits, drags, auto-scroll, the magnifier and the scroll indicators. Boxes are kept as
 * fractions of the page, so they survive a zoom; bomPixelRect takes them to layout units and
 * bomNormalize brings an edited rectangle back. Between the two, bomHitTest says what was pressed,
 * and bomDraggedRect or bomDrawnRect gives the new rectangle. These steps must be given the same
 * page size, or the box will shift.
 */
#include "ui/desktop/bom_extractor/canvas/bom_canvas_geometry.h"

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace bom_canvas_geometry_detail {

// Compares exact values, so -90 or 450 does not count as a quarter turn; bring angles into range
// with bomViewRotation first.
bool isQuarterTurn(int rotation)
{
    return rotation == 90 || rotation == 270;
}

// The nearest integer, halves away from zero.
double roundAway(double v)
{
    return std::round(v);
}

} // namespace bom_canvas_geometry_detail

int bomViewRotation(int pageRotationDegrees)
{
    // The remainder of a negative number is negative in C++, hence the added 360: -90 becomes 270,
    // and 450 becomes 90. An angle between quarter turns, such as 45, falls back to 0.
    const int r = ((pageRotationDegrees % 360) + 360) % 360;
    return r == 90 || r == 180 || r == 270 ? r : 0;
}

QSizeF bomDisplayedPageSize(const QSizeF& ownSize, int ownRotation, int viewRotation)
{
    using namespace bom_canvas_geometry_detail;
    // Two quarter turns add up to a half or full turn, so the sides swap just when one of the two
    // rotations is a quarter turn. A 612 by 792 page with its own rotation of 90 shows as 792 by
    // 612 at view rotation 0, and as 612 by 792 at view rotation 90.
    const bool odd = isQuarterTurn(ownRotation) != isQuarterTurn(viewRotation);
    return odd ? ownSize.transposed() : ownSize;
}

QSizeF bomPageLayoutSize(const QSizeF& displayedPoints, double zoomPercentage, double uiScale)
{
    const double w = displayedPoints.width();
    const double h = displayedPoints.height();
    // The comparisons also refuse NaN. The default QSizeF measures -1 by -1, which bomNormalize
    // and bomMagnifierCrop treat as no page.
    if (!(w > 0) || !(h > 0) || !(uiScale > 0))
        return {};
    // Fits by height, and the width follows the page's proportions. Dividing by the UI scale
    // cancels the scaling the painter applies later, so at 100 percent each page comes out equally
    // tall on screen whatever the scale.
    const double scale = kBomPageHeightAtFullZoom / uiScale / h * (zoomPercentage / 100.0);
    return {w * scale, h * scale};
}

const char* bomHandleName(BomHandle h)
{
    switch (h) {
    case BomHandle::cornerTL: return "cornerTL";
    case BomHandle::cornerTR: return "cornerTR";
    case BomHandle::cornerBL: return "cornerBL";
    case BomHandle::cornerBR: return "cornerBR";
    case BomHandle::edgeT: return "edgeT";
    case BomHandle::edgeB: return "edgeB";
    case BomHandle::edgeL: return "edgeL";
    case BomHandle::edgeR: return "edgeR";
    }
    return "";
}

QRectF bomPixelRect(const NormalizedRect& r, const QSizeF& pageSize)
{
    const double w = pageSize.width();
    const double h = pageSize.height();
    // Built from two corners: x 0.25 and width 0.5 on a page 600 wide give the edges 150 and 450.
    return QRectF(QPointF(r.x * w, r.y * h), QPointF((r.x + r.width) * w, (r.y + r.height) * h));
}

// The inverse of bomPixelRect, except that clamp() is applied to the result. Expects left and top
// to be the smaller edges, as bomDraggedRect and bomDrawnRect return them. A page without area
// gives a default rectangle instead of a division by zero.
NormalizedRect bomNormalize(const QRectF& rect, const QSizeF& pageSize)
{
    const double w = pageSize.width();
    const double h = pageSize.height();
    if (!(w > 0) || !(h > 0))
        return {};
    return NormalizedRect{rect.left() / w, rect.top() / h, (rect.right() - rect.left()) / w,
                          (rect.bottom() - rect.top()) / h}
        .clamp();
}

QPointF bomHandleCenter(const QRectF& r, BomHandle h)
{
    switch (h) {
    case BomHandle::cornerTL: return {r.left(), r.top()};
    case BomHandle::cornerTR: return {r.right(), r.top()};
    case BomHandle::cornerBL: return {r.left(), r.bottom()};
    case BomHandle::cornerBR: return {r.right(), r.bottom()};
    case BomHandle::edgeT: return {r.center().x(), r.top()};
    case BomHandle::edgeB: return {r.center().x(), r.bottom()};
    case BomHandle::edgeL: return {r.left(), r.center().y()};
    case BomHandle::edgeR: return {r.right(), r.center().y()};
    }
    return {};
}

// Entry i belongs to kBomHandles[i], so the list must not grow past the array's eight places.
std::array<QPointF, 8> bomHandleCenters(const QRectF& r)
{
    std::array<QPointF, 8> out;
    for (std::size_t i = 0; i < kBomHandles.size(); ++i)
        out[i] = bomHandleCenter(r, kBomHandles[i]);
    return out;
}

QRectF bomEdgeHandleRect(const QPointF& center, BomHandle h)
{
    // The long side lies along the edge the handle moves: wide on the top and bottom, tall on the
    // left and right.
    const bool across = h == BomHandle::edgeT || h == BomHandle::edgeB;
    const double w = across ? kBomEdgeHandleLong : kBomEdgeHandleShort;
    const double hh = across ? kBomEdgeHandleShort : kBomEdgeHandleLong;
    return {center.x() - w / 2, center.y() - hh / 2, w, hh};
}

QRectF bomDeleteButtonRect(const QRectF& r)
{
    const double s = kBomDeleteButtonSize;
    // Centred 4 right of and 4 above the top-right corner: for a corner at (450, 80) the centre is
    // (454, 76).
    return {r.right() + 4 - s / 2, r.top() - 4 - s / 2, s, s};
}

// Leaves out the right and bottom edges, unlike QRectF::contains. Of two boxes that meet at x 450,
// just the right one owns that point, and an empty rectangle contains nothing.
bool bomHalfOpenContains(const QRectF& r, const QPointF& p)
{
    return p.x() >= r.left() && p.x() < r.right() && p.y() >= r.top() && p.y() < r.bottom();
}

// With step 6, 20 goes to 18, 21 to 24 and -21 to -24. A step of zero or less turns snapping off.
double bomSnap(double v, double step)
{
    if (!(step > 0))
        return v;
    return bom_canvas_geometry_detail::roundAway(v / step) * step;
}

bool bomOnDeleteButton(const QRectF& r, const QPointF& p)
{
    const QPointF c = bomDeleteButtonRect(r).center();
    return std::hypot(p.x() - c.x(), p.y() - c.y()) <= kBomDeleteButtonSize / 2;
}

// Small boxes have handles that overlap; the first match in kBomHandles order wins, so changing
// that order changes which one is grabbed.
std::optional<BomHandle> bomHandleAt(const QRectF& r, const QPointF& p)
{
    // Half the rim is painted outside the handle's shape, so the hit area grows by that much.
    const double rim = kBomHandleRim / 2;
    for (const BomHandle h : kBomHandles) {
        const QPointF c = bomHandleCenter(r, h);
        const bool hit = bomIsCorner(h)
            ? std::hypot(p.x() - c.x(), p.y() - c.y()) <= kBomCornerHandleRadius + rim
            : bomHalfOpenContains(bomEdgeHandleRect(c, h).adjusted(-rim, -rim, rim, rim), p);
        if (hit)
            return h;
    }
    return std::nullopt;
}

BomHit bomHitTest(const QList<BomBox>& boxes, const QSizeF& pageSize, const QPointF& p, int highlighted)
{
    // The highlighted box's controls are painted over every box and reach outside its body, so
    // they are tested before any body. The delete button comes before the handles because it sits
    // beside the top-right one and must win where they overlap. An index out of range, such as -1,
    // skips this step.
    if (highlighted >= 0 && highlighted < boxes.size()) {
        const QRectF r = bomPixelRect(boxes[highlighted].rect, pageSize);
        if (bomOnDeleteButton(r, p))
            return {BomHit::Kind::deleteButton, highlighted, BomHandle::cornerTL};
        if (const auto h = bomHandleAt(r, p))
            return {BomHit::Kind::handle, highlighted, *h};
    }
    // The last box is painted on top, so the search runs backwards to find the one the user sees.
    // The handle in a body or delete result is a filler.
    for (int i = static_cast<int>(boxes.size()) - 1; i >= 0; --i) {
        if (bomHalfOpenContains(bomPixelRect(boxes[i].rect, pageSize), p))
            return {BomHit::Kind::body, i, BomHandle::cornerTL};
    }
    return {};
}

// Must keep the same order of tests as bomHitTest, so that the box shown as hovered is the one a
// press would act on. Returns -1 over bare page.
int bomHoveredBoxIndex(const QList<BomBox>& boxes, const QSizeF& pageSize, const QPointF& p, int highlighted)
{
    if (highlighted >= 0 && highlighted < boxes.size()) {
        const QRectF r = bomPixelRect(boxes[highlighted].rect, pageSize);
        if (bomOnDeleteButton(r, p) || bomHandleAt(r, p))
            return highlighted;
    }
    for (int i = static_cast<int>(boxes.size()) - 1; i >= 0; --i) {
        if (bomHalfOpenContains(bomPixelRect(boxes[i].rect, pageSize), p))
            return i;
    }
    return -1;
}

QRectF bomDraggedRect(const QRectF& r, std::optional<BomHandle> handle, const QPointF& start,
                      const QPointF& current, double step)
{
    // Snaps the two pointer positions, not the box's edges, so a box that lies off the grid keeps
    // its offset. With step 6, a drag from 20 to 33 snaps to 18 and 36 and moves by 18. The
    // distance counts from the start of the drag, so r must be the rectangle as it was then;
    // passing an already moved one would add the movement twice.
    const double dx = bomSnap(current.x(), step) - bomSnap(start.x(), step);
    const double dy = bomSnap(current.y(), step) - bomSnap(start.y(), step);
    double l = r.left();
    double t = r.top();
    double rr = r.right();
    double b = r.bottom();
    // Without a handle the whole box moves, and both edges shift by the same amount to keep its
    // size.
    if (!handle) {
        l += dx;
        rr += dx;
        t += dy;
        b += dy;
    } else {
        switch (*handle) {
        case BomHandle::cornerTL: l += dx; t += dy; break;
        case BomHandle::cornerTR: rr += dx; t += dy; break;
        case BomHandle::cornerBL: l += dx; b += dy; break;
        case BomHandle::cornerBR: rr += dx; b += dy; break;
        case BomHandle::edgeT: t += dy; break;
        case BomHandle::edgeB: b += dy; break;
        case BomHandle::edgeL: l += dx; break;
        case BomHandle::edgeR: rr += dx; break;
        }
    }
    // A handle pulled past the opposite side swaps the edges: left 58 and right 40 become 40 and
    // 58, so the size never turns negative.
    return QRectF(QPointF(std::min(l, rr), std::min(t, b)), QPointF(std::max(l, rr), std::max(t, b)));
}

QRectF bomDrawnRect(const QPointF& start, const QPointF& current, double step)
{
    const QPointF d = current - start;
    // The straight-line distance decides between a drag and a tap. A thin drag can lose a
    // dimension to snapping: with step 6, x from 19 to 20 gives 18 twice and a width of zero.
    if (std::hypot(d.x(), d.y()) >= kBomDragThreshold) {
        const double l = bomSnap(std::min(start.x(), current.x()), step);
        const double r = bomSnap(std::max(start.x(), current.x()), step);
        const double t = bomSnap(std::min(start.y(), current.y()), step);
        const double b = bomSnap(std::max(start.y(), current.y()), step);
        return QRectF(QPointF(l, t), QPointF(r, b));
    }
    // A tap gives a box of fixed size centred on the press, without snapping.
    const double half = kBomTapBoxSize / 2;
    return {start.x() - half, start.y() - half, kBomTapBoxSize, kBomTapBoxSize};
}

// Uses the same threshold as bomDrawnRect, so the preview switches from tap box to drag where the
// result does. It follows the pointer without snapping, so the final edges can differ from it by
// up to half a step.
QRectF bomDrawPreviewRect(const QPointF& start, const QPointF& current)
{
    const QPointF d = current - start;
    if (std::hypot(d.x(), d.y()) >= kBomDragThreshold)
        return QRectF(start, current).normalized();
    const double half = kBomTapBoxSize / 2;
    return {start.x() - half, start.y() - half, kBomTapBoxSize, kBomTapBoxSize};
}

double bomAutoScrollSpeed(double distance)
{
    // Rises from 12 at the zone's inner border through 24 halfway to 36 at the viewport's edge.
    const double t = std::clamp((kBomAutoScrollZone - distance) / kBomAutoScrollZone, 0.0, 1.0);
    return (2 * t + 1) * 12;
}

// Positive values belong to the top and left edges, negative ones to the bottom and right. A
// pointer beyond an edge has a negative distance to it and gets no pan from that edge. In a
// viewport so small that opposite zones overlap, top and left win.
BomAutoScrollPan bomAutoScrollPan(const QRectF& viewport, const QPointF& pointer)
{
    const double distTop = pointer.y() - viewport.top();
    const double distBottom = viewport.bottom() - pointer.y();
    const double distLeft = pointer.x() - viewport.left();
    const double distRight = viewport.right() - pointer.x();
    auto inZone = [](double d) { return d >= 0 && d < kBomAutoScrollZone; };
    BomAutoScrollPan pan;
    if (inZone(distTop))
        pan.dy = bomAutoScrollSpeed(distTop);
    else if (inZone(distBottom))
        pan.dy = -bomAutoScrollSpeed(distBottom);
    if (inZone(distLeft))
        pan.dx = bomAutoScrollSpeed(distLeft);
    else if (inZone(distRight))
        pan.dx = -bomAutoScrollSpeed(distRight);
    return pan;
}

QPointF bomMagnifierOrigin(const QPointF& pointer, const QSizeF& pageSize)
{
    // The inner max keeps the upper limit from falling below zero on a page smaller than the
    // magnifier, as std::clamp is undefined when its limits are reversed. A pointer at y 50 would
    // give -25 and is held at 0.
    const double x = std::clamp(pointer.x() + 16, 0.0, std::max(0.0, pageSize.width() - kBomMagnifierWidth));
    const double y = std::clamp(pointer.y() - 75, 0.0, std::max(0.0, pageSize.height() - kBomMagnifierHeight));
    return {x, y};
}

std::optional<BomMagnifierCrop> bomMagnifierCrop(const QSizeF& displayedPoints, const QSizeF& pageSize,
                                                 const QPointF& position)
{
    using bom_canvas_geometry_detail::roundAway;
    if (!(pageSize.width() > 0) || !(pageSize.height() > 0) || !(displayedPoints.width() > 0)
        || !(displayedPoints.height() > 0))
        return std::nullopt;
    // Works with fractions because the crop is cut from a rendering at another scale than the page
    // on the canvas.
    const double nx = std::clamp(position.x() / pageSize.width(), 0.0, 1.0);
    const double ny = std::clamp(position.y() / pageSize.height(), 0.0, 1.0);
    const double fullW = kBomMagnifierRenderScale * displayedPoints.width();
    const double fullH = kBomMagnifierRenderScale * displayedPoints.height();
    // The crop is never larger than the rendered page, nor smaller than one pixel.
    const double cw = std::clamp<double>(kBomMagnifierCropWidth, 1, std::max(1.0, roundAway(fullW)));
    const double ch = std::clamp<double>(kBomMagnifierCropHeight, 1, std::max(1.0, roundAway(fullH)));
    // Centres the crop on the pointer, then pushes it back inside the page. With a full width of
    // 1800, a crop width of 300 and a fraction of 0.05, the start would be -60 and becomes 0, so
    // near the edges the pointer is off the crop's centre.
    const double cx = roundAway(std::clamp(nx * fullW - cw / 2, 0.0, std::max(0.0, fullW - cw)));
    const double cy = roundAway(std::clamp(ny * fullH - ch / 2, 0.0, std::max(0.0, fullH - ch)));
    BomMagnifierCrop out;
    out.fullSize = QSize(static_cast<int>(roundAway(fullW)), static_cast<int>(roundAway(fullH)));
    out.crop = QRect(static_cast<int>(cx), static_cast<int>(cy), static_cast<int>(cw), static_cast<int>(ch));
    return out;
}

double bomThumbnailHeight(const QSizeF& displayedPoints, double thumbnailWidth)
{
    // A page of unknown width falls through to a square.
    if (displayedPoints.width() > 0)
        return thumbnailWidth * displayedPoints.height() / displayedPoints.width();
    return thumbnailWidth;
}

std::optional<BomViewportIndicator> bomViewportIndicator(double columnHeight, double canvasOffset,
                                                         double canvasMaxExtent, double canvasViewport)
{
    // The maximum offset plus one viewport is the whole content's length. With 1500 and 500, a
    // column 500 high and an offset of 750, the indicator starts at 187.5 and is 125 high.
    const double length = canvasMaxExtent + canvasViewport;
    if (!(length > 0))
        return std::nullopt;
    const double top = std::clamp(canvasOffset * columnHeight / length, 0.0, columnHeight);
    // Near the end of a very long column the minimum gives way to the column's end.
    const double height = std::min(std::max(columnHeight / length * canvasViewport, 4.0), columnHeight - top);
    return BomViewportIndicator{top, std::max(0.0, height)};
}

std::optional<double> bomThumbnailJumpOffset(double columnY, double columnHeight, double canvasMaxExtent,
                                             double canvasViewport)
{
    if (!(columnHeight > 0))
        return std::nullopt;
    const double f = std::clamp(columnY / columnHeight, 0.0, 1.0);
    const double length = canvasMaxExtent + canvasViewport;
    if (!(length > 0))
        return std::nullopt;
    // Puts the clicked spot at the top of the viewport, as far as scrolling allows. With a column
    // of 500, an extent of 1500 and a viewport of 500, a click at 250 gives 1000, and one at 450
    // gives 1800, held to 1500.
    return std::clamp(f * length, 0.0, std::max(0.0, canvasMaxExtent));
}

std::optional<BomScrollThumb> bomScrollThumb(double track, double viewport, double offset, double maxExtent)
{
    if (!(maxExtent > 0) || !std::isfinite(track) || !(track > 0))
        return std::nullopt;
    // The thumb takes the viewport's share of the content but at least 20, or the whole track if
    // that is shorter, which keeps the clamp's limits in order. A track of 300, a viewport of 500
    // and an extent of 1500 give a length of 75 and a travel of 225.
    const double length = std::clamp(viewport * track / (maxExtent + viewport), std::min(20.0, track), track);
    const double travel = track - length;
    return BomScrollThumb{std::clamp(offset / maxExtent, 0.0, 1.0) * travel, length, travel};
}

// Turns thumb movement back into content movement, with travel taken from bomScrollThumb: 45 along
// a travel of 225 scrolls an extent of 1500 by 300. The delta counts from the start of the drag,
// as startOffset does. Without travel the offset stays as it was.
double bomScrollDragOffset(double startOffset, double pointerDelta, double maxExtent, double travel)
{
    if (!(travel > 0))
        return startOffset;
    return std::clamp(startOffset + pointerDelta * maxExtent / travel, 0.0, maxExtent);
}

} // namespace ferrolyn
