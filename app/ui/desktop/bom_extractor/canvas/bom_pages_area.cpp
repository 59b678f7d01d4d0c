/*
 * Shows the pages as one vertical strip and turns pointer and wheel input into box edits,
 * scrolling and zooming. Page, zoom, rotation, scale and viewport size changes pass through
 * relayout(), which places the pages in m_layout in content pixels, sets the scroll ranges and
 * requests renders around the viewport. paintEvent() draws the cached images with the boxes on
 * top, and onPageRendered() repaints as more arrive. Pointer events go to a per-page overlay in
 * page-local layout units, and the rectangles it returns go to repaintPageArea(). A drag also runs
 * a timer that scrolls near the viewport's edges.
 */
#include "ui/desktop/bom_extractor/canvas/bom_pages_area.h"

#include "ui/desktop/bom_extractor/canvas/bom_box_painter.h"
#include "ui/desktop/bom_extractor/canvas/bom_magnifier.h"
#include "ui/desktop/bom_extractor/canvas/bom_pdf_renderer.h"
#include "ui/desktop/bom_extractor/canvas/bom_scrollbar.h"
#include "ui/responsive/ui_scale.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace bom_pages_area_detail {
constexpr double kBarThickness = 5;
constexpr int kTickMs = 16;
// Pixels a wheel notch scrolls.
constexpr double kWheelNotchPx = 100;
// Caps the list kept for takeRepaints(); once it is full, areas still repaint but are no longer
// recorded.
constexpr int kMaxRecordedRepaints = 256;
} // namespace bom_pages_area_detail

BomPagesArea::BomPagesArea(ProviderContainer& container, BomPdfRenderer* renderer, QWidget* parent)
    : QAbstractScrollArea(parent), m_container(container), m_renderer(renderer)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Hovering needs move events while no button is down.
    viewport()->setMouseTracking(true);
    // Qt no longer clears the viewport before painting, so paintEvent() has to fill the whole
    // exposed area itself.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);

    m_canvas = container.watch(bomCanvasProvider);
    m_canvasListener = m_canvas->listen(
        [this](const BomCanvasState& previous, const BomCanvasState& next) { onCanvasChanged(previous, next); });

    m_magnifier = new BomMagnifier(renderer, viewport());
    m_vBar = new BomScrollBar(Qt::Vertical, bom_pages_area_detail::kBarThickness, this);
    m_hBar = new BomScrollBar(Qt::Horizontal, bom_pages_area_detail::kBarThickness, this);
    connect(m_vBar, &BomScrollBar::thicknessChanged, this, &BomPagesArea::placeBars);

    m_vController = container.watch(bomCanvasScrollControllerProvider, [this](BomScrollController& c) {
        c.attach(verticalScrollBar());
        m_vBar->setController(&c);
    });
    m_hController = container.watch(bomCanvasHorizontalScrollControllerProvider, [this](BomScrollController& c) {
        c.attach(horizontalScrollBar());
        m_hBar->setController(&c);
    });
    attachControllers();

    m_autoScroll.setInterval(bom_pages_area_detail::kTickMs);
    connect(&m_autoScroll, &QTimer::timeout, this, &BomPagesArea::autoScrollTick);
    if (renderer)
        connect(renderer, &BomPdfRenderer::pageRendered, this, &BomPagesArea::onPageRendered);
    m_scale = new ScaleBinding(this, [this] { relayout(); });
}

// The controllers come from the container and may outlive this widget, so they let go of the
// scroll bars before the base class destroys them.
BomPagesArea::~BomPagesArea()
{
    m_autoScroll.stop();
    for (auto* sub : {&m_vController, &m_hController}) {
        if (*sub && (*sub)->isAttached())
            (*sub)->detach();
    }
}

// Makes the first binding; the watch callbacks in the constructor repeat the same two steps for a
// controller handed to them later. Each controller is tied both to Qt's hidden scroll bar, which
// holds the offset, and to the visible BomScrollBar.
void BomPagesArea::attachControllers()
{
    m_vController->attach(verticalScrollBar());
    m_vBar->setController(&m_vController.get());
    m_hController->attach(horizontalScrollBar());
    m_hBar->setController(&m_hController.get());
}

void BomPagesArea::setPages(const QList<QSizeF>& ownSizes, const QList<int>& ownRotations)
{
    // Unchanged pages keep their overlays, and with them a drag in progress.
    if (ownSizes == m_ownSizes && ownRotations == m_ownRotations && !m_layout.isEmpty())
        return;
    m_ownSizes = ownSizes;
    m_ownRotations = ownRotations;
    // Overlays are keyed by page number, so those of the old document would otherwise be reused
    // for the new one's pages.
    m_overlays.clear();
    m_hoverPage = -1;
    m_dragPage = -1;
    // Lets firstPageShown be emitted once more for the new pages.
    m_firstShown = false;
    stopAutoScroll();
    hideMagnifier();
    m_layoutZoom = 0; // forces a new render generation
    relayout();
}

QSizeF BomPagesArea::displayedPoints(int page) const
{
    // The empty result is QSizeF's default, -1 × -1, which is invalid rather than zero. A page
    // without an entry in m_ownRotations counts as rotated by 0.
    if (page < 0 || page >= m_ownSizes.size())
        return {};
    return bomDisplayedPageSize(m_ownSizes[page], m_ownRotations.value(page), m_viewRotation);
}

// The size is in layout units; relayout() multiplies it by the UI scale to get pixels.
QSizeF BomPagesArea::pageLayoutSize(int page) const
{
    return bomPageLayoutSize(displayedPoints(page), m_canvas->state().zoomPercentage,
                             m_scale ? m_scale->factor() : UiScale::of(this));
}

void BomPagesArea::relayout()
{
    const BomCanvasState& s = m_canvas->state();
    const double scale = m_scale ? m_scale->factor() : UiScale::of(this);
    const int rotation = bomViewRotation(s.pageRotation);
    // A viewport resize alone changes none of these three values, so it starts no new generation.
    // They are stored before the loops below because displayedPoints() reads m_viewRotation.
    const bool newGeneration = s.zoomPercentage != m_layoutZoom || rotation != m_viewRotation || scale != m_layoutScale;
    m_layoutZoom = s.zoomPercentage;
    m_viewRotation = rotation;
    m_layoutScale = scale;
    if (newGeneration && m_renderer)
        m_renderer->beginGeneration();
    for (auto& [page, overlay] : m_overlays) {
        overlay->setUiScale(scale);
        overlay->setPageSize(pageLayoutSize(page));
    }

    m_layout.clear();
    double top = 0;
    double widest = 0;
    QList<QSizeF> sizes;
    for (int i = 0; i < m_ownSizes.size(); ++i) {
        const QSizeF size = pageLayoutSize(i) * scale;
        sizes.append(size);
        widest = std::max(widest, size.width());
    }
    // Pages are centred in the wider of the widest page and the viewport. With a 600 px widest
    // page in a 1000 px viewport, that page starts at x = 200; in a 500 px viewport it starts at 0
    // and a 400 px page at 100.
    const double contentWidth = std::max<double>(widest, viewport()->width());
    for (const QSizeF& size : sizes) {
        m_layout.append(QRectF((contentWidth - size.width()) / 2, top, size.width(), size.height()));
        top += size.height() + kBomPageGap * scale;
    }
    // The width is that of the widest page, not contentWidth, so the horizontal range is 0 while
    // all pages fit. The height includes the gap added after the last page.
    m_contentSize = QSize(static_cast<int>(std::ceil(widest)), static_cast<int>(std::ceil(top)));

    const QSize vp = viewport()->size();
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    v->setPageStep(vp.height());
    v->setSingleStep(20);
    // Narrowing a range can move the scroll value, which makes Qt call scrollContentsBy() at once;
    // m_layout must therefore be complete before this point.
    v->setRange(0, std::max(0, m_contentSize.height() - vp.height()));
    h->setPageStep(vp.width());
    h->setSingleStep(20);
    h->setRange(0, std::max(0, m_contentSize.width() - vp.width()));
    if (m_vController)
        m_vController->notifyMetricsChanged();
    if (m_hController)
        m_hController->notifyMetricsChanged();
    placeBars();
    requestVisiblePages();
    viewport()->update();
    Q_EMIT viewportChanged();
}

void BomPagesArea::placeBars()
{
    // QRect::right() is left + width - 1, hence the + 1 below: in an 800 px wide viewport at x =
    // 0, a 10 px bar starts at 799 + 1 - 10 = 790.
    const int t = m_vBar->thicknessPx();
    const QRect vp = viewport()->geometry();
    // The corner where the two bars would meet stays free.
    m_vBar->setGeometry(vp.right() + 1 - t, vp.top(), t, vp.height() - t);
    m_hBar->setGeometry(vp.left(), vp.bottom() + 1 - t, vp.width() - t, t);
    m_vBar->raise();
    m_hBar->raise();
}

QRect BomPagesArea::pageContentRect(int page) const
{
    if (page < 0 || page >= m_layout.size())
        return {};
    return m_layout[page].toAlignedRect();
}

// Gives the scroll offset of the last paint, so that pointer positions are matched to the pages as
// they are on the screen. The scroll bars may already have moved on while the repaint is pending;
// they are read here only before the first paint.
QPoint BomPagesArea::shownScroll() const
{
    return m_paintedScroll.value_or(QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value()));
}

QRect BomPagesArea::pageViewportRect(int page) const
{
    if (page < 0 || page >= m_layout.size())
        return {};
    return m_layout[page].translated(-shownScroll()).toAlignedRect();
}

// Finds the page by binary search, which relies on m_layout running from top to bottom without
// overlaps. With page 0 ending at y = 800 and page 1 starting at 816, y = 810 finds page 1, which
// does not contain the point, so the result is -1. Points beside a narrow page give -1 too.
int BomPagesArea::pageAt(const QPoint& viewportPos) const
{
    const QPointF c = QPointF(viewportPos + shownScroll());
    // The first page whose bottom lies below the point.
    const auto it = std::lower_bound(m_layout.begin(), m_layout.end(), c.y(),
                                     [](const QRectF& r, double y) { return r.bottom() <= y; });
    if (it == m_layout.end())
        return -1;
    return it->contains(c) ? static_cast<int>(it - m_layout.begin()) : -1;
}

// With scale 2, a page at (100, 500), scroll (0, 400) and the pointer at (300, 200), the result is
// (200, 100) / 2 = (100, 50). It is not clamped to the page, so a drag that has left its page
// gives values outside it.
QPointF BomPagesArea::toPageLocal(int page, const QPointF& viewportPos) const
{
    const QRectF r = m_layout.value(page);
    const double s = m_layoutScale > 0 ? m_layoutScale : 1;
    return (viewportPos + QPointF(shownScroll()) - r.topLeft()) / s;
}

// Creates the overlay on first use and returns null for a page number out of range. The pointer
// belongs to m_overlays and is valid until setPages() clears them. Callers that pass a result of
// pageAt() skip the null check, as m_layout has one entry for each of m_ownSizes.
BomCanvasPageOverlay* BomPagesArea::overlay(int page)
{
    if (page < 0 || page >= m_ownSizes.size())
        return nullptr;
    auto& slot = m_overlays[page];
    if (!slot) {
        slot = std::make_unique<BomCanvasPageOverlay>(*m_canvas, page);
        slot->setUiScale(m_layoutScale > 0 ? m_layoutScale : 1);
        slot->setPageSize(pageLayoutSize(page));
    }
    return slot.get();
}

void BomPagesArea::requestVisiblePages()
{
    m_requested.clear();
    if (!m_renderer || m_layout.isEmpty())
        return;
    // The scroll bar is read directly, not shownScroll(), since the renders are for the position
    // about to be painted. The window reaches one viewport height beyond each edge: at offset 1000
    // with a height of 800 it runs from 200 to 2600.
    const double top = verticalScrollBar()->value();
    const double vh = viewport()->height();
    const double from = top - vh;
    const double to = top + 2 * vh;
    const double centre = top + vh / 2;
    const double device = devicePixelRatioF();
    auto first = std::lower_bound(m_layout.begin(), m_layout.end(), from,
                                  [](const QRectF& r, double y) { return r.bottom() <= y; });
    for (auto it = first; it != m_layout.end() && it->top() < to; ++it) {
        const int page = static_cast<int>(it - m_layout.begin());
        // paintEvent() computes the size with the same arguments and looks the image up by it, so
        // both calls must change together or finished renders would not be found.
        const QSize px = m_renderer->pagePixelSize(it->size(), device, displayedPoints(page));
        if (px.isEmpty())
            continue;
        const bool inView = it->bottom() > top && it->top() < top + vh;
        const double distance = std::abs(it->center().y() - centre);
        // A page in view is numbered by its centre's distance from the viewport's centre, say 300;
        // one outside at 900 px gets 1,000,900, which keeps the two groups apart.
        m_renderer->requestPage({page, m_viewRotation, px}, (inView ? 0 : 1'000'000) + static_cast<int>(distance));
        m_requested.append(page);
    }
}

void BomPagesArea::onPageRendered(const BomPageImageKey& key)
{
    // A render may arrive after the view was turned or the pages were replaced; one for another
    // rotation or a page that no longer exists needs no repaint.
    if (key.rotation != m_viewRotation || key.page < 0 || key.page >= m_layout.size())
        return;
    const QRect r = pageViewportRect(key.page);
    if (r.intersects(viewport()->rect()))
        viewport()->update(r);
}

void BomPagesArea::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    const QRect exposed = event->rect();
    p.fillRect(exposed, Qt::white);
    const int dx = horizontalScrollBar()->value();
    const int dy = verticalScrollBar()->value();
    // From here on shownScroll() maps the pointer by this offset.
    m_paintedScroll = QPoint(dx, dy);
    const double s = m_layoutScale > 0 ? m_layoutScale : 1;
    const QRectF exposedContent = QRectF(exposed).translated(dx, dy);
    const double device = devicePixelRatioF();
    const BomCanvasState& state = m_canvas->state();
    auto first = std::lower_bound(m_layout.begin(), m_layout.end(), exposedContent.top(),
                                  [](const QRectF& r, double y) { return r.bottom() <= y; });
    for (auto it = first; it != m_layout.end() && it->top() < exposedContent.bottom(); ++it) {
        const int page = static_cast<int>(it - m_layout.begin());
        const QRectF target = it->translated(-dx, -dy);
        if (!target.intersects(exposed))
            continue;
        if (m_renderer) {
            const QSize px = m_renderer->pagePixelSize(it->size(), device, displayedPoints(page));
            QImage image = m_renderer->cachedPage({page, m_viewRotation, px});
            const bool exact = !image.isNull();
            // Until the exact size is ready, another image of the page may be drawn stretched to
            // the target.
            if (!exact)
                image = m_renderer->standInPage(page, m_viewRotation);
            if (!image.isNull()) {
                // Smoothing is left off when the pixels map one to one. A page 800.5 px high at
                // device ratio 1 matches no whole image height, so it is smoothed even with the
                // exact render.
                p.setRenderHint(QPainter::SmoothPixmapTransform, !exact || px.height() != it->height() * device);
                p.drawImage(target, image);
            }
            if (exact && !m_firstShown) {
                m_firstShown = true;
                Q_EMIT firstPageShown();
            }
        }
        p.save();
        p.translate(target.topLeft());
        // Box coordinates are in page layout units, so the painter is moved to the page's corner
        // and scaled; the clip passed to paintBomBoxes() is converted to the same units.
        p.scale(s, s);
        const QRectF local = QRectF(exposed).translated(-target.topLeft()).intersected(QRectF(QPointF(0, 0), target.size()));
        const QRectF localUnits(local.topLeft() / s, local.size() / s);
        const auto found = m_overlays.find(page);
        BomBoxPaintInput input;
        if (found != m_overlays.end()) {
            input = found->second->paintInput();
        } else {
            // Painting creates no overlay: a page the pointer has not touched takes its boxes and
            // grid straight from the canvas state.
            input.boxes = state.boxesForPage(page);
            input.gridOpacity = state.gridOpacity;
            input.gridStep = bomGridStep(s);
            // Dividing by the scale undoes the painter's: at scale 2, 0.25 units come out as 0.5
            // px.
            input.gridStrokeWidth = 0.5 / s;
        }
        // The tags above a box's top may reach into the gap; the page clips nothing.
        paintBomBoxes(p, it->size() / s, input, localUnits.adjusted(-40, -40, 40, 40));
        p.restore();
    }
}

// Takes a rectangle in page-local units and schedules its repaint; a null one does nothing, which
// lets callers pass on an overlay's answer unchecked. With scale 2, a page at (100, 500) and a
// vertical scroll of 400, the local area (10, 20) sized 50 × 30 becomes (120, 140) sized 100 × 60,
// then grows by 2 px on each side.
void BomPagesArea::repaintPageArea(int page, const QRectF& localRect)
{
    if (localRect.isNull() || page < 0 || page >= m_layout.size())
        return;
    const double s = m_layoutScale > 0 ? m_layoutScale : 1;
    const QRectF r(m_layout[page].topLeft() + localRect.topLeft() * s - QPointF(horizontalScrollBar()->value(),
                                                                                 verticalScrollBar()->value()),
                   localRect.size() * s);
    const QRect px = r.toAlignedRect().adjusted(-2, -2, 2, 2).intersected(viewport()->rect());
    if (px.isEmpty())
        return;
    if (m_repaints.size() < bom_pages_area_detail::kMaxRecordedRepaints)
        m_repaints.append(px);
    viewport()->update(px);
}

QList<QRect> BomPagesArea::takeRepaints()
{
    return std::exchange(m_repaints, {});
}

void BomPagesArea::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

// Replaces the base behaviour and ignores the distances: the whole viewport is repainted from the
// new offsets.
void BomPagesArea::scrollContentsBy(int, int)
{
    viewport()->update();
    requestVisiblePages();
    if (m_hoverPage >= 0 && m_dragPage < 0)
        updateMagnifier(m_hoverPage);
    Q_EMIT viewportChanged();
}

void BomPagesArea::onCanvasChanged(const BomCanvasState& previous, const BomCanvasState& next)
{
    if (previous.zoomPercentage != next.zoomPercentage || previous.pageRotation != next.pageRotation) {
        if (previous.pageRotation != next.pageRotation) {
            // A drag was measured in the old orientation and cannot go on in the new one. The
            // areas cancel() returns are dropped because relayout() repaints everything.
            for (auto& [page, o] : m_overlays)
                o->cancel();
            stopAutoScroll();
            m_dragPage = -1;
        }
        relayout();
        if (m_hoverPage >= 0)
            updateMagnifier(m_hoverPage);
        // Nothing further is needed: the relayout repainted all boxes, and updateMagnifier()
        // checks showMagnifier itself.
        return;
    }
    if (previous.gridOpacity != next.gridOpacity) {
        viewport()->update();
    } else {
        // Only the pages whose list object changed repaint, and there only the boxes that changed.
        for (auto it = next.allBoxes.constBegin(); it != next.allBoxes.constEnd(); ++it) {
            // QList shares its data between copies, so equal data pointers mean the page's list
            // was not touched and its boxes need no comparing.
            const auto old = previous.allBoxes.constFind(it.key());
            if (old != previous.allBoxes.constEnd() && old->constData() == it->constData())
                continue;
            const QSizeF size = pageLayoutSize(it.key());
            // Collects both the new boxes missing from the old list and the old ones missing from
            // the new. A moved box is in both groups, so its former place is cleared and its new
            // one drawn.
            QRectF dirty;
            for (const BomBox& b : *it)
                if (old == previous.allBoxes.constEnd() || !old->contains(b))
                    dirty |= bomBoxPaintBounds(bomPixelRect(b.rect, size));
            if (old != previous.allBoxes.constEnd())
                for (const BomBox& b : *old)
                    if (!it->contains(b))
                        dirty |= bomBoxPaintBounds(bomPixelRect(b.rect, size));
            repaintPageArea(it.key(), dirty);
        }
        // The loop above walks the new state's pages, so a page whose entry has vanished is caught
        // here and its former boxes are erased.
        for (auto it = previous.allBoxes.constBegin(); it != previous.allBoxes.constEnd(); ++it) {
            if (next.allBoxes.contains(it.key()))
                continue;
            const QSizeF size = pageLayoutSize(it.key());
            QRectF dirty;
            for (const BomBox& b : *it)
                dirty |= bomBoxPaintBounds(bomPixelRect(b.rect, size));
            repaintPageArea(it.key(), dirty);
        }
    }
    if (previous.showMagnifier != next.showMagnifier) {
        if (next.showMagnifier && m_hoverPage >= 0)
            updateMagnifier(m_hoverPage);
        else
            hideMagnifier();
    }
}

void BomPagesArea::updateMagnifier(int page)
{
    BomCanvasPageOverlay* o = overlay(page);
    // Also hides the loupe when the setting is off or the overlay has no pointer position, so
    // callers need not test either.
    if (!o || !m_canvas->state().showMagnifier || !o->pointerLocal()) {
        hideMagnifier();
        return;
    }
    const QSizeF size = o->pageSize();
    const QPointF origin = bomMagnifierOrigin(*o->pointerLocal(), size);
    const double s = m_layoutScale > 0 ? m_layoutScale : 1;
    const QRectF page_ = m_layout.value(page);
    // The loupe is a child of the viewport, so its origin goes from page-local units to content
    // pixels and then, less the scroll offset, to viewport pixels.
    const QPointF topLeft = page_.topLeft() + origin * s
        - QPointF(horizontalScrollBar()->value(), verticalScrollBar()->value()) - QPointF(4 * s, 4 * s);
    m_magnifier->move(topLeft.toPoint());
    m_magnifier->setTarget({page, displayedPoints(page), size, *o->pointerLocal(), m_viewRotation});
    m_magnifier->raise();
}

void BomPagesArea::hideMagnifier()
{
    if (m_magnifier)
        m_magnifier->dispose();
}

bool BomPagesArea::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        const int page = pageAt(e->position().toPoint());
        // A press in a gap, or of a second button during a drag, is swallowed without reaching an
        // overlay.
        if (page < 0 || m_dragPage >= 0)
            return true;
        BomCanvasPageOverlay* o = overlay(page);
        repaintPageArea(page, o->press(toPageLocal(page, e->position())));
        if (o->dragging()) {
            m_dragPage = page;
            // Kept in global coordinates because auto-scrolling moves the page under a resting
            // pointer; autoScrollTick() maps it anew each time.
            m_lastGlobalPointer = e->globalPosition().toPoint();
            // The timer runs for the whole drag, wherever the pointer is; ticks scroll nothing
            // while the pan is zero.
            if (!m_autoScroll.isActive()) {
                m_lastTickElapsed = 0;
                m_autoScrollClock.start();
                m_autoScroll.start();
                qCDebug(lcBomCanvas) << "[BOM autoscroll] ticker started";
            }
        }
        return true;
    }
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        // Moves stay with the page where the drag began, even when the pointer is over another
        // page or a gap.
        if (m_dragPage >= 0) {
            BomCanvasPageOverlay* o = overlay(m_dragPage);
            m_lastGlobalPointer = e->globalPosition().toPoint();
            repaintPageArea(m_dragPage, o->move(toPageLocal(m_dragPage, e->position())));
            updateMagnifier(m_dragPage);
            return true;
        }
        const int page = pageAt(e->position().toPoint());
        if (page != m_hoverPage && m_hoverPage >= 0) {
            if (BomCanvasPageOverlay* old = overlay(m_hoverPage))
                repaintPageArea(m_hoverPage, old->exit());
            hideMagnifier();
        }
        m_hoverPage = page;
        if (page >= 0) {
            BomCanvasPageOverlay* o = overlay(page);
            repaintPageArea(page, o->hover(toPageLocal(page, e->position())));
            updateMagnifier(page);
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        if (m_dragPage >= 0) {
            const int page = m_dragPage;
            // Cleared before release(), so anything that call sets off already finds no drag in
            // progress.
            m_dragPage = -1;
            stopAutoScroll();
            repaintPageArea(page, overlay(page)->release());
        }
        return true;
    }
    case QEvent::Leave: {
        // Leaving the viewport in mid-drag is normal when auto-scrolling, so the hover state is
        // kept then.
        if (m_hoverPage >= 0 && m_dragPage < 0) {
            repaintPageArea(m_hoverPage, overlay(m_hoverPage)->exit());
            m_hoverPage = -1;
            hideMagnifier();
        }
        return QAbstractScrollArea::viewportEvent(event);
    }
    case QEvent::TouchCancel:
    case QEvent::Hide: {
        // The drag ends through cancel() rather than release(), as no button release ended it.
        if (m_dragPage >= 0) {
            repaintPageArea(m_dragPage, overlay(m_dragPage)->cancel());
            m_dragPage = -1;
            stopAutoScroll();
        }
        return QAbstractScrollArea::viewportEvent(event);
    }
    case QEvent::Paint:
        paintEvent(static_cast<QPaintEvent*>(event));
        return true;
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void BomPagesArea::stopAutoScroll()
{
    if (m_autoScroll.isActive()) {
        m_autoScroll.stop();
        qCDebug(lcBomCanvas) << "[BOM autoscroll] ticker stopped";
    }
    m_lastTickElapsed = 0;
}

void BomPagesArea::autoScrollTick()
{
    if (m_dragPage < 0)
        return;
    const qint64 elapsed = m_autoScrollClock.elapsed();
    // Zero marks the first tick after a start, which counts as 16 ms. The stored time is at least
    // 1 so that it cannot be taken for that mark: ticks at 17 and 50 ms give steps of 16 and 33.
    const qint64 dt = m_lastTickElapsed == 0 ? 16 : elapsed - m_lastTickElapsed;
    m_lastTickElapsed = std::max<qint64>(elapsed, 1);
    if (dt <= 0)
        return;
    BomCanvasPageOverlay* o = overlay(m_dragPage);
    const QPointF vpPos = viewport()->mapFromGlobal(QPointF(m_lastGlobalPointer));
    // Done before the pan, and even without one, so that the box follows the pointer after the
    // page has moved beneath it.
    repaintPageArea(m_dragPage, o->syncDragToPointer(toPageLocal(m_dragPage, vpPos)));
    if (!viewport()->isVisible() || viewport()->size().isEmpty()) {
        qCDebug(lcBomCanvas) << "[BOM autoscroll] no viewport RenderBox";
        return;
    }
    const double s = m_layoutScale > 0 ? m_layoutScale : 1;
    // Distances in layout units, as the zone and the speed are.
    const QRectF vpUnits(QPointF(0, 0), QSizeF(viewport()->size()) / s);
    const BomAutoScrollPan pan = bomAutoScrollPan(vpUnits, vpPos / s);
    qCDebug(lcBomCanvas).noquote() << QStringLiteral("[BOM autoscroll] pointer=(%1, %2) panDy=%3 panDx=%4")
                                          .arg(vpPos.x(), 0, 'f', 1)
                                          .arg(vpPos.y(), 0, 'f', 1)
                                          .arg(pan.dy, 0, 'f', 1)
                                          .arg(pan.dx, 0, 'f', 1);
    if (pan.dx == 0 && pan.dy == 0)
        return;
    // The pan is meant for one frame at 60 Hz and is scaled by the time really passed. A pan of 10
    // units after 50 ms at scale 2 scrolls 10 × 3 × 2 = 60 px, so a late tick does not slow the
    // scrolling.
    const double factor = static_cast<double>(dt) / 16.666666666666668;
    if (pan.dy != 0)
        panCanvasScrollBy(*m_vController, pan.dy * factor * s);
    if (pan.dx != 0)
        panCanvasScrollByX(*m_hController, pan.dx * factor * s);
}

void BomPagesArea::wheelEvent(QWheelEvent* event)
{
    event->accept();
    // Down and right are positive, as the offsets grow.
    QPointF delta;
    // Pixel deltas are preferred where the device supplies them. Otherwise a notch is 120 angle
    // units: one notch down reports -120 and becomes +100 px.
    if (!event->pixelDelta().isNull())
        delta = -QPointF(event->pixelDelta());
    else
        delta = -QPointF(event->angleDelta()) / 120.0 * bom_pages_area_detail::kWheelNotchPx;
    if (event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
        // Each event zooms by one step whatever its size, and both axes are summed so that a
        // sideways wheel works as well. Scrolling down zooms out.
        const double d = delta.x() + delta.y();
        if (d > 0)
            m_canvas->zoomOut();
        else if (d < 0)
            m_canvas->zoomIn();
        return;
    }
    BomScrollController& v = *m_vController;
    if (v.isAttached() && delta.y() != 0) {
        // Clamping stops the scroll at either end, and the comparison then avoids a jump that
        // would change nothing.
        const double target = std::clamp(v.offset() + delta.y(), 0.0, v.maxScrollExtent());
        if (target != v.offset())
            v.jumpTo(target);
    }
    BomScrollController& h = *m_hController;
    if (h.isAttached() && delta.x() != 0) {
        const double target = std::clamp(h.offset() + delta.x(), 0.0, h.maxScrollExtent());
        if (target != h.offset())
            h.jumpTo(target);
    }
}

} // namespace ferrolyn
