/*
 * Shows the pages as a column of small cells, with an indicator for the part the canvas has in
 * view. Cell tops and heights are kept in layout units, while the scroll bar and painting use
 * pixels, so the scale factor is applied on the way. relayout rebuilds the tops, sets the scroll
 * range and asks the renderer for nearby pages; paintColumn then draws whatever the cache holds.
 * The canvas's scroll controller links both ways: its changes move the indicator, and a press or
 * drag here makes it jump.
 */
#include "ui/desktop/bom_extractor/canvas/bom_thumbnail_column.h"

#include "core/theme/app_tokens.h"
#include "ui/desktop/bom_extractor/canvas/bom_box_painter.h"
#include "ui/desktop/bom_extractor/canvas/bom_canvas_geometry.h"
#include "ui/desktop/bom_extractor/canvas/bom_pdf_renderer.h"
#include "ui/responsive/ui_scale.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace bom_thumbnail_column_detail {

constexpr int kMaxRecordedRepaints = 256;

QFont pageNumberFont(double scale)
{
    TextStyle style;
    style.family = QStringLiteral("Syncopate");
    style.pixelSize = 91.4;
    style.weight = 700;
    style.letterSpacing = 1.6;
    style.lineHeight = 1.0;
    return scaledFont(style, scale);
}

// A dashed outline, 4.6 on and 4.6 off, from the top-left corner clockwise.
void paintDashedOutline(QPainter& p, const QRectF& r, double width, const QColor& color)
{
    QPen pen(color, width);
    // Qt's default square cap would lengthen each dash by half the pen width at both ends and
    // narrow the gaps.
    pen.setCapStyle(Qt::FlatCap);
    // Dash lengths count in pen widths, so dividing keeps them at 4.6: with a width of 2 the
    // pattern holds 2.3.
    pen.setDashPattern({4.6 / width, 4.6 / width});
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.bottomRight());
    path.lineTo(r.bottomLeft());
    path.closeSubpath();
    p.drawPath(path);
}

} // namespace bom_thumbnail_column_detail

BomThumbnailColumn::BomThumbnailColumn(ProviderContainer& container, BomPdfRenderer* renderer, QWidget* parent)
    : QAbstractScrollArea(parent), m_container(container), m_renderer(renderer)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // paintColumn leaves the gaps between cells unpainted, so the viewport must not claim to fill
    // every pixel.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The hidden native bar still holds the range and offset, and this column's own controller
    // works through it.
    m_controller.attach(verticalScrollBar());
    m_canvas = container.watch(bomCanvasProvider);
    m_canvasListener = m_canvas->listen(
        [this](const BomCanvasState& previous, const BomCanvasState& next) { onCanvasChanged(previous, next); });
    m_canvasScroll = container.watch(bomCanvasScrollControllerProvider,
                                     [this](BomScrollController& c) { followCanvasController(c); });
    followCanvasController(*m_canvasScroll);
    if (renderer) {
        connect(renderer, &BomPdfRenderer::pageRendered, this, [this](const BomPageImageKey& key) {
            // Cells lie in content coordinates, so the scroll offset is taken off before the
            // update. Images for another rotation are not shown and need no repaint.
            if (key.rotation == m_rotation && key.page < m_tops.size())
                viewport()->update(cellRect(key.page)
                                       .translated(0, -verticalScrollBar()->value())
                                       .toAlignedRect());
        });
    }
    m_scale = new ScaleBinding(this, [this] { relayout(); });
}

BomThumbnailColumn::~BomThumbnailColumn()
{
    // QObject's destructor would cut this only after the members are gone; until then a changed
    // signal could still reach onCanvasScrolled.
    disconnect(m_canvasScrollConnection);
}

// Dropping the former connection first keeps the column tied to one canvas controller at a time.
void BomThumbnailColumn::followCanvasController(BomScrollController& controller)
{
    disconnect(m_canvasScrollConnection);
    m_canvasScrollConnection =
        connect(&controller, &BomScrollController::changed, this, &BomThumbnailColumn::onCanvasScrolled);
    onCanvasScrolled();
}

void BomThumbnailColumn::setPages(const QList<QSizeF>& ownSizes, const QList<int>& ownRotations)
{
    // Equal input is skipped only once a layout exists, so the first call always builds one.
    if (ownSizes == m_ownSizes && ownRotations == m_ownRotations && !m_tops.isEmpty())
        return;
    m_ownSizes = ownSizes;
    m_ownRotations = ownRotations;
    relayout();
}

void BomThumbnailColumn::setThumbnailWidth(double width)
{
    if (width == m_width)
        return;
    m_width = width;
    relayout();
}

QSizeF BomThumbnailColumn::displayedPoints(int page) const
{
    // value() gives an empty size or rotation 0 for an index out of range, so a rotation list
    // shorter than the sizes is tolerated.
    return bomDisplayedPageSize(m_ownSizes.value(page), m_ownRotations.value(page), m_rotation);
}

double BomThumbnailColumn::cellHeight(int page) const
{
    return bomThumbnailHeight(displayedPoints(page), m_width);
}

// In layout units, with a gap after the last cell too, which matches the total relayout adds up:
// cells of 100 and 150 with gap g give 250 + 2g.
double BomThumbnailColumn::columnHeight() const
{
    if (m_tops.isEmpty())
        return 0;
    return m_tops.last() + cellHeight(static_cast<int>(m_tops.size()) - 1) + kBomThumbnailGap;
}

QRectF BomThumbnailColumn::cellRect(int page) const
{
    // onCanvasScrolled first runs inside the constructor, before the scale binding is assigned;
    // the helpers that test m_scale fall back to a neutral factor.
    const double s = m_scale ? m_scale->factor() : 1;
    return QRectF(0, m_tops.value(page) * s, m_width * s, cellHeight(page) * s);
}

void BomThumbnailColumn::relayout()
{
    const int rotation = bomViewRotation(m_canvas->state().pageRotation);
    // Queued thumbnails of the old rotation would never be shown, so they are dropped. A change of
    // width or scale starts no new generation.
    if (rotation != m_rotation && m_renderer)
        m_renderer->beginGeneration();
    m_rotation = rotation;
    m_tops.clear();
    double top = 0;
    for (int i = 0; i < m_ownSizes.size(); ++i) {
        m_tops.append(top);
        top += cellHeight(i) + kBomThumbnailGap;
    }
    const double s = m_scale ? m_scale->factor() : UiScale::of(this);
    QScrollBar* v = verticalScrollBar();
    v->setPageStep(viewport()->height());
    v->setSingleStep(20);
    // Set after the tops are filled, because a shrinking range can clamp the offset and call
    // scrollContentsBy, which reads them. A column 1999.2 pixels high in a viewport of 800 rounds
    // up to 2000 and scrolls from 0 to 1200.
    v->setRange(0, std::max(0, static_cast<int>(std::ceil(top * s)) - viewport()->height()));
    m_controller.notifyMetricsChanged();
    requestVisible();
    // The whole viewport is repainted next, so this becomes the position that onCanvasScrolled
    // compares with and later erases.
    m_shownIndicator = indicatorRect();
    viewport()->update();
}

void BomThumbnailColumn::requestVisible()
{
    m_requested.clear();
    if (!m_renderer || m_tops.isEmpty())
        return;
    const double s = m_scale->factor();
    const double top = verticalScrollBar()->value();
    const double vh = viewport()->height();
    const double device = devicePixelRatioF();
    for (int i = 0; i < m_tops.size(); ++i) {
        const QRectF r = cellRect(i);
        // Keeps half a viewport of margin on either side: scrolled to 1000 with a height of 800,
        // cells touching 600 to 2200 are requested.
        if (r.bottom() < top - vh / 2 || r.top() > top + vh * 1.5)
            continue;
        const QSize px = m_renderer->pagePixelSize(r.size(), device, displayedPoints(i));
        if (px.isEmpty())
            continue;
        // Priority is the distance of the cell's centre from the top edge of the view, so cells
        // around that edge render first.
        m_renderer->requestPage({i, m_rotation, px}, static_cast<int>(std::abs(r.center().y() - top)));
        m_requested.append(i);
    }
    Q_UNUSED(s);
}

// None while the canvas controller is detached or bomViewportIndicator gives no result. The
// rectangle is in content pixels, before this column's own scroll offset.
std::optional<QRectF> BomThumbnailColumn::indicatorRect() const
{
    const BomScrollController* canvas = m_canvasScroll ? &m_canvasScroll.get() : nullptr;
    if (!canvas || !canvas->isAttached())
        return std::nullopt;
    const auto ind = bomViewportIndicator(columnHeight(), canvas->offset(), canvas->maxScrollExtent(),
                                          canvas->viewportExtent());
    if (!ind)
        return std::nullopt;
    const double s = m_scale ? m_scale->factor() : 1;
    return QRectF(0, ind->top * s, m_width * s, ind->height * s);
}

void BomThumbnailColumn::onCanvasScrolled()
{
    // Only the indicator moves: repaint where it was and where it is.
    const std::optional<QRectF> next = indicatorRect();
    if (next == m_shownIndicator)
        return;
    const int dy = verticalScrollBar()->value();
    const std::optional<QRectF> previous = m_shownIndicator;
    m_shownIndicator = next;
    for (const std::optional<QRectF>& r : {previous, next}) {
        if (!r)
            continue;
        // Aligned outwards and widened by 2 pixels, so antialiased edges of the old outline are
        // erased too, then cut to the viewport.
        const QRect dirty = r->translated(0, -dy).toAlignedRect().adjusted(-2, -2, 2, 2) & viewport()->rect();
        if (dirty.isEmpty())
            continue;
        // The record stops growing at the limit, so it stays bounded when nobody calls
        // takeRepaints.
        if (m_repaints.size() < bom_thumbnail_column_detail::kMaxRecordedRepaints)
            m_repaints.append(dirty);
        viewport()->update(dirty);
    }
}

QList<QRect> BomThumbnailColumn::takeRepaints()
{
    return std::exchange(m_repaints, {});
}

void BomThumbnailColumn::onCanvasChanged(const BomCanvasState& previous, const BomCanvasState& next)
{
    // Turning the pages changes their displayed sizes and so every cell top; relayout repaints by
    // itself. The changes below affect only what is drawn over the thumbnails, with zoom entering
    // through the grid's factor.
    if (previous.pageRotation != next.pageRotation) {
        relayout();
        return;
    }
    if (previous.allBoxes != next.allBoxes || previous.gridOpacity != next.gridOpacity
        || previous.zoomPercentage != next.zoomPercentage)
        viewport()->update();
}

void BomThumbnailColumn::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    relayout();
}

void BomThumbnailColumn::scrollContentsBy(int, int)
{
    // Repaints everything instead of shifting pixels. Cells that come into range are requested,
    // and those still queued get a new priority.
    viewport()->update();
    requestVisible();
}

// Converts the pointer to column units: at 150 in the viewport, scrolled by 450 and with a scale
// of 1.5, it is (150 + 450) / 1.5 = 400. The canvas's changed signal then moves the indicator, so
// nothing is repainted here.
void BomThumbnailColumn::jumpTo(const QPointF& viewportPos)
{
    BomScrollController& canvas = *m_canvasScroll;
    if (!canvas.isAttached())
        return;
    const double s = m_scale->factor();
    const double y = (viewportPos.y() + verticalScrollBar()->value()) / s;
    const auto offset = bomThumbnailJumpOffset(y, columnHeight(), canvas.maxScrollExtent(), canvas.viewportExtent());
    if (offset)
        canvas.jumpTo(*offset);
}

bool BomThumbnailColumn::viewportEvent(QEvent* event)
{
    // QAbstractScrollArea routes the viewport's events through here; returning true ends their
    // handling before the base class sees them.
    switch (event->type()) {
    case QEvent::Paint:
        paintColumn(static_cast<QPaintEvent*>(event));
        return true;
    case QEvent::MouseButtonPress:
        jumpTo(static_cast<QMouseEvent*>(event)->position());
        return true;
    case QEvent::MouseMove: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->buttons() != Qt::NoButton)
            jumpTo(e->position());
        return true;
    }
    default:
        break;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void BomThumbnailColumn::paintColumn(QPaintEvent* event)
{
    using namespace bom_thumbnail_column_detail;
    QPainter p(viewport());
    const QRect exposed = event->rect();
    const int dy = verticalScrollBar()->value();
    const double s = m_scale->factor();
    const double device = devicePixelRatioF();
    const BomCanvasState& state = m_canvas->state();
    const QFont numberFont = pageNumberFont(s);
    for (int i = 0; i < m_tops.size(); ++i) {
        const QRectF cell = cellRect(i).translated(0, -dy);
        if (!cell.intersects(exposed))
            continue;
        p.fillRect(cell, Qt::white);
        if (m_renderer) {
            // Computed from the same cell size, device scale and points as in requestVisible,
            // since the cache matches only an identical key. The lookup also marks the image as
            // used, so visible thumbnails are evicted last.
            const QSize px = m_renderer->pagePixelSize(cell.size(), device, displayedPoints(i));
            QImage image = m_renderer->cachedPage({i, m_rotation, px});
            if (image.isNull())
                image = m_renderer->standInPage(i, m_rotation);
            if (!image.isNull()) {
                p.setRenderHint(QPainter::SmoothPixmapTransform);
                p.drawImage(cell, image);
            }
        }
        // Boxes and grid: the canvas's lattice shrunk by k = thumbnail height / (8 × zoom).
        const double hUnits = cellHeight(i);
        const double k = hUnits / (8 * state.zoomPercentage);
        p.save();
        p.translate(cell.topLeft());
        // From here to restore() drawing is in layout units, so the grid, the boxes and their 1.0
        // pen grow with the interface scale.
        p.scale(s, s);
        p.setRenderHint(QPainter::Antialiasing);
        const QSizeF size(m_width, hUnits);
        paintBomGrid(p, size, state.gridOpacity, 6 * k, 0.5 * k, QRectF(QPointF(0, 0), size));
        for (const BomBox& b : state.boxesForPage(i)) {
            p.setPen(QPen(bomBoxStyle(b.type).box, 1.0));
            p.setBrush(Qt::NoBrush);
            p.drawRect(bomPixelRect(b.rect, size));
        }
        p.restore();
        p.setFont(numberFont);
        p.setPen(QColor(0, 0, 0, static_cast<int>(255 * 0.38)));
        p.drawText(cell, Qt::AlignCenter, QString::number(i + 1));
    }
    // Drawn after all cells so that it lies over their images, boxes and numbers.
    if (const auto ind = indicatorRect()) {
        const QRectF r = ind->translated(0, -dy);
        if (r.intersects(exposed)) {
            p.fillRect(r, QColor(0, 0, 0, 51));
            // The pen is 2 × s wide and centred on its path, so insetting by s puts its outer edge
            // exactly on the indicator's edge.
            paintDashedOutline(p, r.adjusted(s, s, -s, -s), 2 * s, AppTokens::dark().background);
        }
    }
}

} // namespace ferrolyn
