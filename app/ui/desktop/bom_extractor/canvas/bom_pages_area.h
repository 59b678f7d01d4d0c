#pragma once

// The scrolling column of PDF pages inside the canvas. Pages are laid out one
// below the other, centred, at the canvas state's zoom and rotation; only the
// pages in view (plus a viewport of margin) are asked of the renderer, and
// only the exposed part of the viewport is painted. Each page carries its
// drawing overlay; the magnifier follows the pointer; thin bars lie over the
// right and bottom edges. The native scroll bars stay hidden and carry the
// offsets for the canvas's scroll controllers.

#include "core/providers/provider.h"
#include "features/bom_pdf_extractor/state/bom_canvas_state.h"
#include "features/bom_pdf_extractor/state/bom_viewer_scroll.h"
#include "ui/desktop/bom_extractor/canvas/bom_canvas_page_overlay.h"

#include <QAbstractScrollArea>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QTimer>

#include <memory>
#include <optional>

namespace ferrolyn {

class BomMagnifier;
class BomPdfRenderer;
class BomScrollBar;
class ScaleBinding;
struct BomPageImageKey;

class BomPagesArea : public QAbstractScrollArea {
    Q_OBJECT
public:
    BomPagesArea(ProviderContainer& container, BomPdfRenderer* renderer, QWidget* parent = nullptr);
    ~BomPagesArea() override;

    // The pages' own sizes (PDF points, unturned) and own rotations.
    void setPages(const QList<QSizeF>& ownSizes, const QList<int>& ownRotations);
    int pageCount() const { return static_cast<int>(m_ownSizes.size()); }

    // Page `i` as displayed, in PDF points and in layout units.
    QSizeF displayedPoints(int page) const;
    QSizeF pageLayoutSize(int page) const;
    // Page `i` in viewport pixels, where the last paint put it: a scroll not
    // yet painted moves nothing under the pointer.
    QRect pageViewportRect(int page) const;
    // Page index under a viewport point as shown, or -1.
    int pageAt(const QPoint& viewportPos) const;
    // The pages asked of the renderer on the last layout or scroll.
    QList<int> requestedPages() const { return m_requested; }
    int viewRotation() const { return m_viewRotation; }

    BomCanvasPageOverlay* overlay(int page);
    BomMagnifier* magnifier() const { return m_magnifier; }
    BomScrollBar* verticalBar() const { return m_vBar; }
    BomScrollBar* horizontalBar() const { return m_hBar; }
    bool autoScrolling() const { return m_autoScroll.isActive(); }
    // The viewport areas repainted since the last call (for tests).
    QList<QRect> takeRepaints();

Q_SIGNALS:
    void viewportChanged();
    void firstPageShown();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void relayout();
    void placeBars();
    void requestVisiblePages();
    void onCanvasChanged(const BomCanvasState& previous, const BomCanvasState& next);
    void onPageRendered(const BomPageImageKey& key);
    void repaintPageArea(int page, const QRectF& localRect);
    // Pointer input maps through the offsets of the last paint (the current
    // ones before the first), as the user saw the pages when acting.
    QPoint shownScroll() const;
    QPointF toPageLocal(int page, const QPointF& viewportPos) const;
    QRect pageContentRect(int page) const;
    void updateMagnifier(int page);
    void hideMagnifier();
    void autoScrollTick();
    void stopAutoScroll();
    void attachControllers();

    ProviderContainer& m_container;
    BomPdfRenderer* m_renderer;
    ProviderSubscription<BomCanvasNotifier> m_canvas;
    ListenerHandle m_canvasListener;
    ProviderSubscription<BomScrollController> m_vController;
    ProviderSubscription<BomScrollController> m_hController;
    ScaleBinding* m_scale;

    QList<QSizeF> m_ownSizes;
    QList<int> m_ownRotations;
    QList<QRectF> m_layout; // content pixels
    QSize m_contentSize;
    double m_layoutZoom = 0;
    int m_viewRotation = 0;
    double m_layoutScale = 0;
    QList<int> m_requested;

    std::unordered_map<int, std::unique_ptr<BomCanvasPageOverlay>> m_overlays;
    int m_hoverPage = -1;
    int m_dragPage = -1;
    QPoint m_lastGlobalPointer;
    QTimer m_autoScroll;
    QElapsedTimer m_autoScrollClock;
    qint64 m_lastTickElapsed = 0;

    BomMagnifier* m_magnifier = nullptr;
    BomScrollBar* m_vBar = nullptr;
    BomScrollBar* m_hBar = nullptr;
    std::optional<QPoint> m_paintedScroll;
    bool m_firstShown = false;
    bool m_recordRepaints = false;
    QList<QRect> m_repaints;
};

} // namespace ferrolyn
