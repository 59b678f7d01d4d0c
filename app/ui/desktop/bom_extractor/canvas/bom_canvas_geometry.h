#pragma once

// The arithmetic of the extractor's page canvas, free of widgets: page sizes
// at a zoom and rotation, the overlay's grid, handles, hit testing and drag
// rectangles, the auto-scroll speed, the magnifier's crop, the thumbnail
// column and the scroll thumbs. Lengths are layout units (window pixels
// divided by the UI scale) unless a name says otherwise.

#include "features/bom_pdf_extractor/models/bom_box.h"

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QSizeF>

#include <array>
#include <optional>

namespace ferrolyn {

// The canvas rotation in degrees as a quarter-turn view rotation: 0, 90, 180
// or 270 (anything else shows the page unturned).
int bomViewRotation(int pageRotationDegrees);

// The page as displayed, in PDF points: its own-frame size turned when exactly
// one of the view rotation and its own rotation is a quarter turn.
QSizeF bomDisplayedPageSize(const QSizeF& ownSize, int ownRotation, int viewRotation);

// A page is 800 / s high at 100 % zoom whatever its paper; its width follows.
inline constexpr double kBomPageHeightAtFullZoom = 800;
// Space below each page.
inline constexpr double kBomPageGap = 8;
// Displayed page size in layout units; empty when the page has no area.
QSizeF bomPageLayoutSize(const QSizeF& displayedPoints, double zoomPercentage, double uiScale);

// The resize handles, in hit-test order.
enum class BomHandle { cornerTL, cornerTR, cornerBL, cornerBR, edgeT, edgeB, edgeL, edgeR };
inline constexpr std::array<BomHandle, 8> kBomHandles{BomHandle::cornerTL, BomHandle::cornerTR, BomHandle::cornerBL,
                                                      BomHandle::cornerBR, BomHandle::edgeT,    BomHandle::edgeB,
                                                      BomHandle::edgeL,    BomHandle::edgeR};
inline bool bomIsCorner(BomHandle h)
{
    return h == BomHandle::cornerTL || h == BomHandle::cornerTR || h == BomHandle::cornerBL
        || h == BomHandle::cornerBR;
}
const char* bomHandleName(BomHandle h);

// Interaction sizes. Handles and the delete button are grabbed exactly where
// they are painted: a corner is a disk of the radius with its rim, an edge
// handle its rectangle with its rim, the delete button the circle inscribed in
// its square.
inline constexpr double kBomCornerHandleRadius = 4;
inline constexpr double kBomHandleRim = 1;
inline constexpr double kBomEdgeHandleLong = 20;
inline constexpr double kBomEdgeHandleShort = 8;
inline constexpr double kBomDeleteButtonSize = 16;
inline constexpr double kBomTapBoxSize = 50;
inline constexpr double kBomDragThreshold = 5;

// A stored rectangle on a page of `pageSize`, and back (clamped into the page).
QRectF bomPixelRect(const NormalizedRect& r, const QSizeF& pageSize);
NormalizedRect bomNormalize(const QRectF& rect, const QSizeF& pageSize);

// The handle centres of a rectangle, in the order of `kBomHandles`.
std::array<QPointF, 8> bomHandleCenters(const QRectF& r);
QPointF bomHandleCenter(const QRectF& r, BomHandle h);
// The area that grabs an edge handle (centred on it); corners are grabbed by distance.
QRectF bomEdgeHandleRect(const QPointF& center, BomHandle h);
// The 16 × 16 square centred at (right + 4, top − 4).
QRectF bomDeleteButtonRect(const QRectF& r);
// Whether `p` lies on the painted delete button or on a painted handle of `r`.
bool bomOnDeleteButton(const QRectF& r, const QPointF& p);
std::optional<BomHandle> bomHandleAt(const QRectF& r, const QPointF& p);
// Half-open containment: left and top inclusive, right and bottom exclusive.
bool bomHalfOpenContains(const QRectF& r, const QPointF& p);

// The grid: a step of 6 window pixels, written in layout units.
inline double bomGridStep(double uiScale) { return 6.0 / uiScale; }
// To the nearest grid line (halves away from zero).
double bomSnap(double v, double step);

struct BomHit {
    enum class Kind { none, deleteButton, handle, body };
    Kind kind = Kind::none;
    int boxIndex = -1;
    BomHandle handle = BomHandle::cornerTL;
};
// What a press at `p` grabs. Only the box at `highlighted` (-1: none) shows
// its delete button and handles, so only its own are grabbed: its delete
// button, then its handles; else the body of the topmost box under `p`.
BomHit bomHitTest(const QList<BomBox>& boxes, const QSizeF& pageSize, const QPointF& p, int highlighted);
// The box under the pointer: the highlighted one while `p` is on its delete
// button or handles, else the topmost box whose body holds `p`, or -1.
int bomHoveredBoxIndex(const QList<BomBox>& boxes, const QSizeF& pageSize, const QPointF& p, int highlighted);

// The active box moved or resized by whole grid steps (no handle: a move);
// an edge dragged across its opposite turns the box over.
QRectF bomDraggedRect(const QRectF& r, std::optional<BomHandle> handle, const QPointF& start,
                      const QPointF& current, double step);
// The box a drawing drag commits: the snapped span, or a 50 × 50 square centred
// on a press that hardly moved.
QRectF bomDrawnRect(const QPointF& start, const QPointF& current, double step);
// The outline shown while drawing (not snapped).
QRectF bomDrawPreviewRect(const QPointF& start, const QPointF& current);

// Auto-scroll: the pan for a pointer `distance` inside the 80-unit edge zone
// (12 at the zone's inner border rising to 36 at the edge), 0 outside it.
inline constexpr double kBomAutoScrollZone = 80;
double bomAutoScrollSpeed(double distance);
struct BomAutoScrollPan {
    double dx = 0;
    double dy = 0;
};
// Positive pans scroll towards the start (up or left).
BomAutoScrollPan bomAutoScrollPan(const QRectF& viewport, const QPointF& pointer);

// The magnifier.
inline constexpr double kBomMagnifierWidth = 80;
inline constexpr double kBomMagnifierHeight = 59;
inline constexpr int kBomMagnifierCropWidth = 53;
inline constexpr int kBomMagnifierCropHeight = 39;
inline constexpr double kBomMagnifierRenderScale = 3;
// Top-left of the magnifier beside the pointer, kept on the page.
QPointF bomMagnifierOrigin(const QPointF& pointer, const QSizeF& pageSize);
struct BomMagnifierCrop {
    QSize fullSize; // the whole page image, 3 pixels per point
    QRect crop;     // the region rendered
};
// The region of the page image around `position`; none for a page without area.
std::optional<BomMagnifierCrop> bomMagnifierCrop(const QSizeF& displayedPoints, const QSizeF& pageSize,
                                                 const QPointF& position);

// The thumbnail column.
inline constexpr double kBomThumbnailMaxWidth = 160;
inline constexpr double kBomThumbnailGap = 8;
double bomThumbnailHeight(const QSizeF& displayedPoints, double thumbnailWidth);
struct BomViewportIndicator {
    double top = 0;
    double height = 0;
};
// Where the canvas's visible part lies on a column `columnHeight` high; none
// when the canvas has no length.
std::optional<BomViewportIndicator> bomViewportIndicator(double columnHeight, double canvasOffset,
                                                         double canvasMaxExtent, double canvasViewport);
// The canvas offset that brings the column point `columnY` to the top, in
// proportion of the whole length.
std::optional<double> bomThumbnailJumpOffset(double columnY, double columnHeight, double canvasMaxExtent,
                                             double canvasViewport);

// One scroll bar's thumb on a track `track` long; none when nothing scrolls.
struct BomScrollThumb {
    double offset = 0;
    double length = 0;
    double travel = 0;
};
std::optional<BomScrollThumb> bomScrollThumb(double track, double viewport, double offset, double maxExtent);
// The offset a thumb drag gives, from the offset and pointer where it began.
double bomScrollDragOffset(double startOffset, double pointerDelta, double maxExtent, double travel);

} // namespace ferrolyn
