#pragma once

// The drawing interaction of one page: drawing a new box, moving a box by
// its body, resizing it by one of eight handles, deleting it by its delete
// square, hover, and the drag point that follows the content while the
// canvas auto-scrolls. Works in page-local layout units; commits each action
// once (on press for a delete, on release for the rest) to the canvas state.
// Every input gives back the page-local area whose look changed.

#include "features/bom_pdf_extractor/state/bom_canvas_state.h"
#include "ui/desktop/bom_extractor/canvas/bom_box_painter.h"
#include "ui/desktop/bom_extractor/canvas/bom_canvas_geometry.h"

#include <QLoggingCategory>
#include <QPointF>
#include <QRectF>
#include <QSizeF>

#include <optional>

namespace ferrolyn {

// "[BOM drag]" and "[BOM autoscroll]" lines of the canvas.
Q_DECLARE_LOGGING_CATEGORY(lcBomCanvas)

class BomCanvasPageOverlay {
public:
    BomCanvasPageOverlay(BomCanvasNotifier& canvas, int pageIndex);

    int pageIndex() const { return m_pageIndex; }
    QSizeF pageSize() const { return m_pageSize; }
    void setPageSize(const QSizeF& size) { m_pageSize = size; }
    // The layout units per window pixel of the grid (the UI scale).
    void setUiScale(double scale) { m_uiScale = scale; }
    double gridStep() const { return bomGridStep(m_uiScale); }

    QRectF press(const QPointF& local);
    QRectF move(const QPointF& local);
    QRectF release();
    QRectF cancel();
    QRectF hover(const QPointF& local);
    QRectF exit();
    // A tick of the auto-scroll: the drag point follows the pointer (given
    // page-local), kept on the page.
    QRectF syncDragToPointer(const QPointF& pointerLocal);

    bool dragging() const { return m_dragStart.has_value(); }
    bool drawingNew() const { return m_drawingNew; }
    std::optional<BomHandle> activeHandle() const { return m_activeHandle; }
    QString activeBoxId() const { return m_activeBoxId; }
    QString hoveredBoxId() const { return m_hoveredBoxId; }
    std::optional<QPointF> pointerLocal() const { return m_pointerLocal; }
    std::optional<QPointF> dragCurrent() const { return m_dragCurrent; }

    // What the painter shows now.
    BomBoxPaintInput paintInput() const;
    std::optional<QRectF> previewRect() const;
    // Everything the page's overlay draws that depends on the interaction
    // (preview, highlighted box, magnifier spot).
    QRectF interactionBounds() const;

private:
    QList<BomBox> boxes() const;
    const BomBox* boxById(const QString& id) const;
    // Index in `list` of the box whose delete button and handles are painted, or -1.
    int highlightedIndex(const QList<BomBox>& list) const;
    void resetDrag();

    BomCanvasNotifier& m_canvas;
    int m_pageIndex;
    QSizeF m_pageSize;
    double m_uiScale = 1;

    QString m_hoveredBoxId;
    std::optional<QPointF> m_dragStart;
    std::optional<QPointF> m_dragCurrent;
    QString m_activeBoxId;
    std::optional<BomHandle> m_activeHandle;
    std::optional<NormalizedRect> m_activeBoxRect;
    std::optional<QPointF> m_pointerLocal;
    bool m_drawingNew = false;
};

} // namespace ferrolyn
