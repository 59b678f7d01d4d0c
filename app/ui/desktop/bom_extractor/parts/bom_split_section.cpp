/*
 * Lays a canvas and a grid side by side with a draggable divider between them and a round handle
 * over the seam. The split is held as two flex shares whose sum stays constant while either one
 * changes. Drags on the divider strip and on the handle both end in dragBy, which asks
 * bomSplitDraggedCanvasFlex for the new share, stores it through setCanvasFlex and so runs
 * relayout. When rows first appear, an animation drives the same setCanvasFlex. Distances are
 * worked out in unscaled units, and the UI scale factor is applied when geometry is set.
 */
#include "ui/desktop/bom_extractor/parts/bom_split_section.h"

#include "ui/desktop/bom_extractor/parts/bom_paint.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/blur.h"

#include <QEasingCurve>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace ferrolyn {

namespace bom_split_detail {

constexpr double kHandleW = 58;
constexpr double kHandleH = 59;
constexpr double kHandleLeftShift = 22;
constexpr double kSnapTarget = 100;
constexpr double kSnapRange = 10;
constexpr double kEdgeLimit = 50;

QEasingCurve splitCurve()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.4, 0.0), QPointF(0.2, 1.0), QPointF(1.0, 1.0));
    return curve;
}

// The divider strip: takes horizontal drags.
class Divider : public QWidget {
public:
    explicit Divider(BomSplitSection* section) : QWidget(section), m_section(section)
    {
        setObjectName(QStringLiteral("bomSplitDivider"));
        setCursor(Qt::SplitHCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0xD4, 0xD6, 0xDC)); }
    void mousePressEvent(QMouseEvent* event) override
    {
        // Global coordinates are needed because the strip itself moves during the drag, which
        // would shift local ones under a still pointer.
        m_lastX = event->globalPosition().x();
        m_section->setDragging(true);
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!m_lastX)
            return;
        const double x = event->globalPosition().x();
        // The pointer moves in screen pixels while dragBy takes unscaled units: 30 pixels at a
        // factor of 1.5 count as 20.
        m_section->dragBy((x - *m_lastX) / UiScale::of(this));
        m_lastX = x;
    }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        m_lastX.reset();
        m_section->setDragging(false);
    }

private:
    BomSplitSection* m_section;
    std::optional<double> m_lastX;
};

} // namespace bom_split_detail

namespace bspd = bom_split_detail;

// Turns the canvas share into a width, moves it by dx, limits and snaps it, then turns it back
// into a share. With shares 50 and 50 and 1000 units left beside the divider, dx = -395 gives 500
// - 395 = 105, which snaps to 100 and returns 10. An empty result means the split stays as it is.
std::optional<double> bomSplitDraggedCanvasFlex(double canvasFlex, double gridFlex, double dx, double width)
{
    const double b = width - kBomSplitDivider;
    // Each side keeps at least 50 units, so 100 or less leaves no room to move, and below 100 the
    // clamp's bounds would cross.
    if (b <= 100)
        return std::nullopt;
    const double total = canvasFlex + gridFlex;
    double x = canvasFlex / total * b + dx;
    x = std::clamp(x, bspd::kEdgeLimit, b - bspd::kEdgeLimit);
    if (std::abs(x - bspd::kSnapTarget) < bspd::kSnapRange)
        x = bspd::kSnapTarget;
    // The same snap measured from the grid's side: of 1000 units, 893 leaves the grid 107, so x
    // becomes 900.
    if (std::abs(b - x - bspd::kSnapTarget) < bspd::kSnapRange)
        x = b - bspd::kSnapTarget;
    const double next = x / b * total;
    if (next == canvasFlex)
        return std::nullopt;
    return next;
}

// ---- Handle -------------------------------------------------------------------------------------------------

BomSplitHandleIcon::BomSplitHandleIcon(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("bomSplitHandle"));
    setCursor(Qt::SplitHCursor);
    setAttribute(Qt::WA_TranslucentBackground);
    m_grow.setDuration(200);
    m_grow.setEasingCurve(QEasingCurve::InOutQuad);
    connect(&m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_scaleValue = v.toDouble();
        update();
    });
}

void BomSplitHandleIcon::setDragging(bool dragging)
{
    // Without this check a repeated call would restart the growth animation.
    if (m_dragging == dragging)
        return;
    m_dragging = dragging;
    animateScale();
}

void BomSplitHandleIcon::animateScale()
{
    const double target = isActive() ? 1.05 : 1.0;
    m_grow.stop();
    // Starting from the scale now on screen avoids a jump when the state flips midway, say at
    // 1.03.
    m_grow.setStartValue(m_scaleValue);
    m_grow.setEndValue(target);
    m_grow.start();
    update();
}

void BomSplitHandleIcon::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    animateScale();
}

void BomSplitHandleIcon::leaveEvent(QEvent*)
{
    m_hovered = false;
    animateScale();
}

void BomSplitHandleIcon::mousePressEvent(QMouseEvent* event)
{
    m_lastX = event->globalPosition().x();
    emit dragStarted();
}

void BomSplitHandleIcon::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_lastX)
        return;
    const double x = event->globalPosition().x();
    // Sent in screen pixels; the section divides by the scale factor when it receives the signal.
    emit dragMoved(x - *m_lastX);
    m_lastX = x;
}

void BomSplitHandleIcon::mouseReleaseEvent(QMouseEvent*)
{
    m_lastX.reset();
    emit dragEnded();
}

void BomSplitHandleIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = UiScale::of(this);
    const QPointF centre(width() / 2.0, height() / 2.0);
    // Moving the centre to the origin and back makes the picture grow about its middle instead of
    // its top left corner.
    p.translate(centre);
    p.scale(m_scaleValue, m_scaleValue);
    p.translate(-centre);
    const QPointF origin((width() - bspd::kHandleW * f) / 2, (height() - bspd::kHandleH * f) / 2);
    // Soft shadow under the picture.
    QImage shadow(size() * devicePixelRatioF(), QImage::Format_ARGB32_Premultiplied);
    // The image is allocated in device pixels; setting the ratio lets the drawing below use the
    // widget's own coordinates and stay sharp on dense screens.
    shadow.setDevicePixelRatio(devicePixelRatioF());
    shadow.fill(Qt::transparent);
    {
        QPainter s(&shadow);
        s.setRenderHint(QPainter::Antialiasing);
        s.setBrush(QColor(0, 0, 0, 110));
        s.setPen(Qt::NoPen);
        s.drawEllipse(origin + QPointF(29 * f, 30 * f), 25 * f, 25 * f);
    }
    gaussianBlur(shadow, 2 * f * devicePixelRatioF());
    p.drawImage(QPointF(0, 0), shadow);
    const QRectF box(origin, QSizeF(bspd::kHandleW * f, bspd::kHandleH * f));
    paintBomPicture(p, QStringLiteral(":/assets/bom_pdf_extractor/split-icon.svg"), box);
    if (isActive()) {
        // Brighter while active.
        p.setCompositionMode(QPainter::CompositionMode_Plus);
        QPainterPath disc;
        disc.addEllipse(origin + QPointF(29 * f, 29 * f), 25 * f, 25 * f);
        p.fillPath(disc, QColor(255, 255, 255, 22));
        // Back to normal blending, or the rim below would be added to the colours as well.
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // Inner highlight: a light rim, strongest at the bottom.
    QPainterPath clip;
    clip.addEllipse(origin + QPointF(29 * f, 25 * f), 25 * f, 25 * f);
    QPainterPath hole;
    // The same circle 3 units higher. Subtracting it leaves a crescent that is 3 units thick at
    // the bottom and thins out towards the sides.
    hole.addEllipse(origin + QPointF(29 * f, 22 * f), 25 * f, 25 * f);
    p.setClipPath(clip);
    p.fillPath(clip.subtracted(hole), QColor(255, 255, 255, 0x5E));
}

// ---- Section ------------------------------------------------------------------------------------------------

BomSplitSection::BomSplitSection(QWidget* canvas, QWidget* grid, bool hasRows, QWidget* parent)
    : QWidget(parent), m_canvas(canvas), m_grid(grid), m_hasRows(hasRows)
{
    setObjectName(QStringLiteral("bomSplitSection"));
    // Both widgets become children of the section, which then deletes them with itself. Neither
    // pointer may be null here, though relayout copes with either being gone later.
    canvas->setParent(this);
    grid->setParent(this);
    m_divider = new bspd::Divider(this);
    m_handle = new BomSplitHandleIcon(this);
    connect(m_handle, &BomSplitHandleIcon::dragStarted, this, [this] { setDragging(true); });
    connect(m_handle, &BomSplitHandleIcon::dragEnded, this, [this] { setDragging(false); });
    connect(m_handle, &BomSplitHandleIcon::dragMoved, this, [this](double dx) { dragBy(dx / UiScale::of(this)); });
    m_animation.setDuration(300);
    m_animation.setStartValue(0.0);
    m_animation.setEndValue(1.0);
    const QEasingCurve curve = bspd::splitCurve();
    connect(&m_animation, &QVariantAnimation::valueChanged, this, [this, curve](const QVariant& v) {
        // The animation runs evenly from 0 to 1 and the curve bends that progress here, so the
        // start and end shares can be chosen anew for each run.
        setCanvasFlex(m_animFrom + (m_animTo - m_animFrom) * curve.valueForProgress(v.toDouble()));
    });
    m_scale = new ScaleBinding(this, [this] { relayout(); });
}

// Only the change from no rows to rows moves the split. Losing the rows leaves it where it is, and
// a later return animates again from the share held then.
void BomSplitSection::setHasRows(bool hasRows)
{
    const bool appeared = !m_hasRows && hasRows;
    m_hasRows = hasRows;
    if (!appeared)
        return;
    m_animation.stop();
    m_animFrom = m_canvasFlex;
    // A share, not a width: if the two shares add up to 100, the canvas ends with a fifth of the
    // room.
    m_animTo = 20;
    m_animation.start();
}

void BomSplitSection::setCanvasFlex(double flex)
{
    // The sum has to be read before m_canvasFlex changes, or the total would drift with each call.
    const double total = m_canvasFlex + m_gridFlex;
    m_canvasFlex = flex;
    m_gridFlex = total - flex;
    relayout();
}

void BomSplitSection::dragBy(double dx)
{
    // The snap and edge limits are unscaled, so the width is brought to the same units first.
    const std::optional<double> next =
        bomSplitDraggedCanvasFlex(m_canvasFlex, m_gridFlex, dx, width() / m_scale->factor());
    if (!next)
        return;
    // A drag that changes the split takes over from a running animation, whose next tick would
    // otherwise overwrite it. A drag without effect has already returned and lets it run on.
    m_animation.stop();
    setCanvasFlex(*next);
}

void BomSplitSection::setDragging(bool dragging)
{
    m_dragging = dragging;
    m_handle->setDragging(dragging);
}

void BomSplitSection::relayout()
{
    const double f = m_scale->factor();
    const double divider = kBomSplitDivider * f;
    // Stays at zero when the section is narrower than the divider, as it may be before its first
    // real layout.
    const double shared = std::max(0.0, width() - divider);
    const double left = shared * m_canvasFlex / (m_canvasFlex + m_gridFlex);
    const int canvasW = int(std::lround(left));
    if (m_canvas)
        m_canvas->setGeometry(0, 0, canvasW, height());
    m_divider->setGeometry(canvasW, 0, int(std::lround(divider)), height());
    // The grid takes what remains after the rounded canvas and divider widths, so rounding leaves
    // no gap or overlap at the right edge.
    if (m_grid)
        m_grid->setGeometry(canvasW + int(std::lround(divider)), 0,
                            std::max(0, width() - canvasW - int(std::lround(divider))), height());
    const int hw = scaledPx(bspd::kHandleW, f);
    const int hh = scaledPx(bspd::kHandleH, f);
    // The handle starts 22 units left of the canvas's right edge and, being 58 wide, reaches 36
    // units past it.
    m_handle->setGeometry(canvasW - scaledPx(bspd::kHandleLeftShift, f), (height() - hh) / 2, hw, hh);
    // It overlaps its siblings, so it must be on top to be seen whole and to get the pointer.
    m_handle->raise();
}

void BomSplitSection::resizeEvent(QResizeEvent*)
{
    relayout();
}

} // namespace ferrolyn
