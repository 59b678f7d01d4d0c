/*
 * Turns pointer input on one page into edits of its boxes. A press hit-tests the page's boxes and
 * either deletes one at once or records a drag: start point, current point and, for an existing
 * box, its id, handle and rectangle. Moves and auto-scroll ticks change just the current point, so
 * the canvas state stays untouched until release computes the final rectangle and commits it;
 * cancel therefore has nothing to undo. Inputs measure the interaction area before changing their
 * own state and return it, joined with the new area where that can differ, so that old and new
 * looks are both repainted.
 */
#include "ui/desktop/bom_extractor/canvas/bom_canvas_page_overlay.h"

#include "core/theme/app_tokens.h"

#include <algorithm>

namespace ferrolyn {

Q_LOGGING_CATEGORY(lcBomCanvas, "ferrolyn.bom.canvas")

namespace bom_canvas_page_overlay_detail {

QString pointText(const QPointF& p)
{
    return QStringLiteral("Offset(%1, %2)").arg(p.x(), 0, 'f', 1).arg(p.y(), 0, 'f', 1);
}

QString rectText(const NormalizedRect& r)
{
    return QStringLiteral("NormalizedRect(x: %1, y: %2, w: %3, h: %4)")
        .arg(r.x, 0, 'f', 4)
        .arg(r.y, 0, 'f', 4)
        .arg(r.width, 0, 'f', 4)
        .arg(r.height, 0, 'f', 4);
}

// Grows a repaint area by the outline's stroke.
QRectF padded(const QRectF& r)
{
    // A null rectangle stays null; otherwise "nothing to repaint" would grow into a 6 × 6 area at
    // the page's corner.
    return r.isNull() ? r : r.adjusted(-3, -3, 3, 3);
}

} // namespace bom_canvas_page_overlay_detail

BomCanvasPageOverlay::BomCanvasPageOverlay(BomCanvasNotifier& canvas, int pageIndex)
    : m_canvas(canvas), m_pageIndex(pageIndex)
{
}

QList<BomBox> BomCanvasPageOverlay::boxes() const
{
    return m_canvas.state().boxesForPage(m_pageIndex);
}

const BomBox* BomCanvasPageOverlay::boxById(const QString& id) const
{
    // The result points into the stored list, not at a copy, so it must be used before the boxes
    // change. An empty id, a page without boxes and an id that is gone all give null.
    const auto it = m_canvas.state().allBoxes.constFind(m_pageIndex);
    if (id.isEmpty() || it == m_canvas.state().allBoxes.constEnd())
        return nullptr;
    for (const BomBox& b : *it) {
        if (b.id == id)
            return &b;
    }
    return nullptr;
}

int BomCanvasPageOverlay::highlightedIndex(const QList<BomBox>& list) const
{
    // The hovered box wins over the active one. paintInput makes the same choice, and the two must
    // agree, or handles would be grabbed on a box that does not show them. An id whose box no
    // longer exists gives -1.
    const QString& id = !m_hoveredBoxId.isEmpty() ? m_hoveredBoxId : m_activeBoxId;
    if (id.isEmpty())
        return -1;
    for (qsizetype i = 0; i < list.size(); ++i) {
        if (list[i].id == id)
            return static_cast<int>(i);
    }
    return -1;
}

std::optional<QRectF> BomCanvasPageOverlay::previewRect() const
{
    // The outline of an edited box is worked out each time from its rectangle at the press and the
    // whole drag distance, not from the previous outline, so snapping does not add up over many
    // moves. Release uses the same formula, so the box lands where the outline showed it.
    if (!m_dragStart || !m_dragCurrent)
        return std::nullopt;
    if (m_drawingNew)
        return bomDrawPreviewRect(*m_dragStart, *m_dragCurrent);
    if (!m_activeBoxId.isEmpty() && m_activeBoxRect)
        return bomDraggedRect(bomPixelRect(*m_activeBoxRect, m_pageSize), m_activeHandle, *m_dragStart,
                              *m_dragCurrent, gridStep());
    return std::nullopt;
}

BomBoxPaintInput BomCanvasPageOverlay::paintInput() const
{
    const BomCanvasState& s = m_canvas.state();
    BomBoxPaintInput in;
    in.boxes = s.boxesForPage(m_pageIndex);
    in.highlightedBoxId = !m_hoveredBoxId.isEmpty() ? m_hoveredBoxId : m_activeBoxId;
    in.previewRect = previewRect();
    // A new box previews in the colour of the type being drawn, an edited one in that of its own
    // type. The accent is the fallback when no active box is found.
    if (m_drawingNew) {
        in.previewColor = bomBoxStyle(s.currentBoxType).box;
    } else if (const BomBox* active = boxById(m_activeBoxId)) {
        in.previewColor = bomBoxStyle(active->type).box;
    } else {
        in.previewColor = AppTokens::dark().accent;
    }
    in.gridOpacity = s.gridOpacity;
    in.gridStep = gridStep();
    // Half a window pixel in layout units: at a UI scale of 2 this is 0.25.
    in.gridStrokeWidth = 0.5 / m_uiScale;
    return in;
}

QRectF BomCanvasPageOverlay::interactionBounds() const
{
    using bom_canvas_page_overlay_detail::padded;
    QRectF r;
    if (const auto p = previewRect())
        r |= padded(*p);
    // The hovered and the active box can differ, so both are joined in. Empty ids find no box and
    // add nothing; with no preview either, the result is a null rectangle.
    for (const QString& id : {m_hoveredBoxId, m_activeBoxId}) {
        if (const BomBox* b = boxById(id))
            r |= bomBoxPaintBounds(bomPixelRect(b->rect, m_pageSize));
    }
    return r;
}

QRectF BomCanvasPageOverlay::press(const QPointF& p)
{
    using namespace bom_canvas_page_overlay_detail;
    qCDebug(lcBomCanvas).noquote() << "[BOM drag] pointerDown: page=" << m_pageIndex << " local=" << pointText(p);
    // One list serves both the hit test and the lookups below, since hit.boxIndex is a position in
    // exactly this list.
    const QList<BomBox> list = boxes();
    const BomHit hit = bomHitTest(list, m_pageSize, p, highlightedIndex(list));
    const QRectF before = interactionBounds();
    if (hit.kind == BomHit::Kind::deleteButton) {
        const BomBox box = list[hit.boxIndex];
        // Measured before the delete, because afterwards the id finds no box and its old area
        // would be lost. This path returns without starting a drag, so the release that follows
        // has nothing to commit.
        const QRectF gone = bomBoxPaintBounds(bomPixelRect(box.rect, m_pageSize));
        m_canvas.deleteBox(box.id, m_pageIndex);
        return gone | before;
    }
    // Both points start equal, so a press released on the spot is a drag of zero length; on empty
    // page that commits the 50 × 50 square.
    m_dragStart = p;
    m_dragCurrent = p;
    if (hit.kind == BomHit::Kind::handle || hit.kind == BomHit::Kind::body) {
        const BomBox& box = list[hit.boxIndex];
        m_activeBoxId = box.id;
        m_activeHandle = hit.kind == BomHit::Kind::handle ? std::optional<BomHandle>(hit.handle) : std::nullopt;
        m_activeBoxRect = box.rect;
        m_drawingNew = false;
    } else {
        m_drawingNew = true;
        m_activeBoxId.clear();
        m_activeHandle.reset();
        m_activeBoxRect.reset();
    }
    return before | interactionBounds();
}

QRectF BomCanvasPageOverlay::move(const QPointF& p)
{
    if (!m_dragStart)
        return {};
    qCDebug(lcBomCanvas).noquote() << "[BOM drag] real move: local="
                             << bom_canvas_page_overlay_detail::pointText(p) << " page=" << m_pageIndex;
    const QRectF before = interactionBounds();
    // Not clamped here: the point may leave the page during a drag, and bomNormalize brings the
    // result back inside at the commit.
    m_dragCurrent = p;
    m_pointerLocal = p;
    return before | interactionBounds();
}

QRectF BomCanvasPageOverlay::syncDragToPointer(const QPointF& pointerLocal)
{
    if (!m_dragStart)
        return {};
    // On a page 600 wide, a pointer at 640 gives 600. The page size must be set before a drag: a
    // default QSizeF is -1 by -1, and std::clamp needs an upper bound that is not below the lower
    // one.
    const QPointF clamped(std::clamp(pointerLocal.x(), 0.0, m_pageSize.width()),
                          std::clamp(pointerLocal.y(), 0.0, m_pageSize.height()));
    // A tick that leaves the drag point where it was asks for no repaint.
    if (m_dragCurrent && *m_dragCurrent == clamped)
        return {};
    const QRectF before = interactionBounds();
    m_dragCurrent = clamped;
    m_pointerLocal = clamped;
    return before | interactionBounds();
}

QRectF BomCanvasPageOverlay::release()
{
    using namespace bom_canvas_page_overlay_detail;
    if (!m_dragStart || !m_dragCurrent) {
        return {};
    }
    qCDebug(lcBomCanvas).noquote() << "[BOM drag] pointerUp: page=" << m_pageIndex << " start=" << pointText(*m_dragStart)
                             << " current=" << pointText(*m_dragCurrent) << " isDrawingNew=" << m_drawingNew
                             << " activeBoxId=" << m_activeBoxId << " activeHandle="
                             << (m_activeHandle ? QStringLiteral("_HandleKind.") + bomHandleName(*m_activeHandle)
                                                : QStringLiteral("null"));
    const QRectF before = interactionBounds();
    if (m_drawingNew) {
        // Computed before resetDrag, which clears the points it is made from. The reset in turn
        // comes before addBox, so whatever reads the overlay during that call finds the drag
        // finished and no preview.
        const NormalizedRect r = bomNormalize(bomDrawnRect(*m_dragStart, *m_dragCurrent, gridStep()), m_pageSize);
        qCDebug(lcBomCanvas).noquote() << "[BOM drag] committing new box: " << rectText(r);
        resetDrag();
        m_canvas.addBox(m_pageIndex, r);
        // The list is read again because addBox changed it; its last entry is taken as the new
        // box.
        const QList<BomBox> list = boxes();
        QRectF added = list.isEmpty() ? QRectF() : bomBoxPaintBounds(bomPixelRect(list.last().rect, m_pageSize));
        return before | added;
    }
    if (!m_activeBoxId.isEmpty() && m_activeBoxRect) {
        const QRectF dragged = bomDraggedRect(bomPixelRect(*m_activeBoxRect, m_pageSize), m_activeHandle,
                                              *m_dragStart, *m_dragCurrent, gridStep());
        const NormalizedRect r = bomNormalize(dragged, m_pageSize);
        qCDebug(lcBomCanvas).noquote() << "[BOM drag] committing resize/move: " << rectText(r);
        // Copied because resetDrag clears the member before resizeBox needs the id.
        const QString id = m_activeBoxId;
        const QRectF old = bomBoxPaintBounds(bomPixelRect(*m_activeBoxRect, m_pageSize));
        resetDrag();
        m_canvas.resizeBox(id, m_pageIndex, r);
        return before | old | bomBoxPaintBounds(bomPixelRect(r, m_pageSize));
    }
    resetDrag();
    return before;
}

QRectF BomCanvasPageOverlay::cancel()
{
    const QRectF before = interactionBounds();
    resetDrag();
    return before;
}

void BomCanvasPageOverlay::resetDrag()
{
    // The hovered id and the pointer position are left alone: they belong to the pointer, which is
    // still over the page when a drag ends.
    m_dragStart.reset();
    m_dragCurrent.reset();
    m_activeBoxId.clear();
    m_activeHandle.reset();
    m_activeBoxRect.reset();
    m_drawingNew = false;
}

QRectF BomCanvasPageOverlay::hover(const QPointF& p)
{
    const QRectF before = interactionBounds();
    const QList<BomBox> list = boxes();
    // Uses the previous highlight, so it must run before m_hoveredBoxId is replaced. A box thus
    // stays hovered while the pointer is on parts that stick out of its body: the point (right +
    // 6, top − 4) is outside the body but 2 from the centre of the delete button.
    const int i = bomHoveredBoxIndex(list, m_pageSize, p, highlightedIndex(list));
    m_hoveredBoxId = i >= 0 ? list[i].id : QString();
    m_pointerLocal = p;
    const QRectF after = interactionBounds();
    return before == after ? QRectF() : before | after;
}

QRectF BomCanvasPageOverlay::exit()
{
    // The old area is enough, since dropping the hover can only shrink what is drawn. The drag
    // state is kept, so a drag goes on after the pointer leaves the page.
    const QRectF before = interactionBounds();
    m_hoveredBoxId.clear();
    m_pointerLocal.reset();
    return before;
}

} // namespace ferrolyn
