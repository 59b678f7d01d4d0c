#pragma once

// The scrolling column inside the page thumbnails: one cell per page, only
// the cells in view painted and asked of the renderer, the viewport
// indicator over them, and presses and drags that scroll the canvas.

#include "core/providers/provider.h"
#include "features/bom_pdf_extractor/state/bom_canvas_state.h"
#include "features/bom_pdf_extractor/state/bom_viewer_scroll.h"

#include <QAbstractScrollArea>
#include <QList>
#include <QPointer>

#include <optional>

namespace ferrolyn {

class BomPdfRenderer;
class ScaleBinding;
struct BomPageImageKey;

class BomThumbnailColumn : public QAbstractScrollArea {
    Q_OBJECT
public:
    BomThumbnailColumn(ProviderContainer& container, BomPdfRenderer* renderer, QWidget* parent = nullptr);
    ~BomThumbnailColumn() override;

    void setPages(const QList<QSizeF>& ownSizes, const QList<int>& ownRotations);
    // Layout units.
    void setThumbnailWidth(double width);
    double thumbnailWidth() const { return m_width; }
    double cellHeight(int page) const;
    double columnHeight() const;
    // The column's own scroll controller (its bar stands beside it).
    BomScrollController& controller() { return m_controller; }
    // Where the indicator lies, in column pixels; none when the canvas has no length.
    std::optional<QRectF> indicatorRect() const;
    QList<int> requestedPages() const { return m_requested; }
    QList<QRect> takeRepaints();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    void relayout();
    void requestVisible();
    void paintColumn(QPaintEvent* event);
    void jumpTo(const QPointF& viewportPos);
    void onCanvasChanged(const BomCanvasState& previous, const BomCanvasState& next);
    void onCanvasScrolled();
    void followCanvasController(BomScrollController& controller);
    QRectF cellRect(int page) const; // content pixels
    QSizeF displayedPoints(int page) const;

    ProviderContainer& m_container;
    BomPdfRenderer* m_renderer;
    ProviderSubscription<BomCanvasNotifier> m_canvas;
    ListenerHandle m_canvasListener;
    ProviderSubscription<BomScrollController> m_canvasScroll;
    QMetaObject::Connection m_canvasScrollConnection;
    BomScrollController m_controller;
    ScaleBinding* m_scale;

    QList<QSizeF> m_ownSizes;
    QList<int> m_ownRotations;
    QList<double> m_tops; // layout units
    double m_width = 160;
    int m_rotation = 0;
    QList<int> m_requested;
    std::optional<QRectF> m_shownIndicator;
    QList<QRect> m_repaints;
};

} // namespace ferrolyn
