/*
 * Scrolls a header and a body as one surface: the outer controller slides the body up over the
 * header, and the inner one holds the body's own offset. Scrollbar and wheel input goes to the two
 * controllers, whose signals drive the layout and the thumb. The scrollbar treats both offsets as
 * one combined distance, outer part first. The shell tracks whether the outer part has reached its
 * end and signals when that changes.
 */
#include "ui/desktop/line_items/po_scroll_shell.h"

#include <QEasingCurve>
#include <QVariantAnimation>

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace ferrolyn {

// The first call emits `metricsChanged` even for an extent of 0, because it is what makes the
// dimensions known. When the extent shrinks below the offset, the offset is pulled in and
// announced first, with the new extent already stored.
void PoScrollController::setMaxExtent(double maxExtent)
{
    maxExtent = std::max(0.0, maxExtent);
    const bool changed = !m_hasDimensions || maxExtent != m_maxExtent;
    m_hasDimensions = true;
    m_maxExtent = maxExtent;
    if (m_offset > m_maxExtent) {
        m_offset = m_maxExtent;
        emit offsetChanged(m_offset);
    }
    if (changed)
        emit metricsChanged();
}

void PoScrollController::jumpTo(double offset)
{
    // Stops a running ease, whose next step would otherwise overwrite this offset.
    if (m_ease)
        m_ease->stop();
    apply(offset);
}

// Shared by jumps and animation steps. It signals just on a real change, so handlers are not run
// for a move that the limits cancel.
void PoScrollController::apply(double offset)
{
    const double next = std::clamp(offset, 0.0, m_maxExtent);
    if (next == m_offset)
        return;
    m_offset = next;
    emit offsetChanged(m_offset);
}

void PoScrollController::animateTo(double offset, int ms)
{
    const double target = std::clamp(offset, 0.0, m_maxExtent);
    if (!m_ease) {
        m_ease = new QVariantAnimation(this);
        m_ease->setEasingCurve(QEasingCurve::OutCubic);
        // Steps go through `apply` because `jumpTo` would stop the very animation that is
        // producing them.
        connect(m_ease, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { apply(v.toDouble()); });
    }
    m_ease->stop();
    // With no distance or no duration the offset is set at once and no animation starts.
    if (target == m_offset || ms <= 0) {
        apply(target);
        return;
    }
    m_ease->setDuration(ms);
    m_ease->setStartValue(m_offset);
    m_ease->setEndValue(target);
    m_ease->start();
}

bool PoScrollController::isAnimating() const
{
    return m_ease && m_ease->state() == QAbstractAnimation::Running;
}

// Returns the distance really moved, which is how a caller notices the limit. At 90 of 100 a delta
// of 30 returns 10, and the next one returns 0.
double PoScrollController::scrollBy(double delta)
{
    const double before = m_offset;
    jumpTo(m_offset + delta);
    return m_offset - before;
}

// The outer part is used up before the inner one starts. With maxima of 300 and 500, a combined
// 350 gives 300 and 50, while 200 gives 200 and 0.
std::pair<double, double> poSplitCombinedOffset(double combined, double outerMax, double innerMax)
{
    const double outer = std::clamp(combined, 0.0, std::max(0.0, outerMax));
    const double inner = std::clamp(combined - outer, 0.0, std::max(0.0, innerMax));
    return {outer, inner};
}

// Maps a scroll offset to a thumb position. Height 600, margin 20 and thumb 100 leave a track of
// 560 and a travel of 460; offset 230 of 920 then puts the thumb at 115.
PoScrollbarGeometry poScrollbarGeometry(double height, double extent, double offset, double margin, double maxThumb)
{
    PoScrollbarGeometry g;
    g.trackTop = margin;
    g.trackLength = height - 2 * margin;
    if (extent <= 0 || g.trackLength <= 0)
        return g;
    g.visible = true;
    g.thumbLength = std::min(g.trackLength, maxThumb);
    g.travel = g.trackLength - g.thumbLength;
    // A track no longer than the thumb has no travel, so the thumb stays at 0 and the division
    // result is not used.
    g.thumbOffset = g.travel > 0 ? std::clamp(offset / extent * g.travel, 0.0, g.travel) : 0;
    return g;
}

// The inverse of the mapping above: thumb 115 of travel 460 over an extent of 920 gives 230. A
// result of -1 means that the thumb has no room to move.
double poScrollbarOffsetFor(const PoScrollbarGeometry& geometry, double thumb, double extent)
{
    if (geometry.travel <= 0)
        return -1;
    return std::clamp(thumb, 0.0, geometry.travel) / geometry.travel * extent;
}

// A 10-wide bar: a 5-wide track from 20 below the top to 20 above the bottom
// and a 100-long thumb (shorter when the track is). Press on the track centres
// the thumb on the pointer; dragging the thumb moves both scroll positions.
class PoScrollShell::VirtualScrollbar : public QWidget {
public:
    explicit VirtualScrollbar(PoScrollShell* shell) : QWidget(shell), m_shell(shell)
    {
        m_scale = new ScaleBinding(this, [this] { sync(); });
        setMouseTracking(true);
        m_ease = new QVariantAnimation(this);
        m_ease->setDuration(100);
        m_ease->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_ease, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_shownThumb = v.toDouble();
            update();
        });
        // The bar shows the sum of both controllers, so an offset or extent change in either one
        // has to reach it.
        connect(shell->m_outer, &PoScrollController::offsetChanged, this, [this] { sync(); });
        connect(shell->m_inner, &PoScrollController::offsetChanged, this, [this] { sync(); });
        connect(shell->m_outer, &PoScrollController::metricsChanged, this, [this] { sync(); });
        connect(shell->m_inner, &PoScrollController::metricsChanged, this, [this] { sync(); });
    }
    double extent() const { return m_shell->m_outer->maxExtent() + m_shell->m_inner->maxExtent(); }
    double offset() const { return m_shell->m_outer->offset() + m_shell->m_inner->offset(); }
    PoScrollbarGeometry geometryNow() const
    {
        return poScrollbarGeometry(height(), extent(), offset(), m_scale->pxF(20), m_scale->pxF(100));
    }
    // The thumb eases to a new place in 100 ms; it follows the pointer at once while dragged.
    void sync()
    {
        const PoScrollbarGeometry g = geometryNow();
        const double target = g.visible ? g.thumbOffset : 0;
        if (m_dragging || !g.visible || !isVisible()) {
            // While dragged, hidden or without anything to scroll, the thumb takes its place
            // directly; a running ease would pull it away again.
            m_ease->stop();
            // `m_shownThumb` is the painted position. It can lag behind the computed `thumbOffset`
            // while the ease runs.
            m_shownThumb = target;
        } else if (m_ease->state() != QAbstractAnimation::Running ? target != m_shownThumb
                                                                   : target != m_ease->endValue().toDouble()) {
            // Restarts from the position now on screen, so a new target does not make the thumb
            // jump. The condition above compares a running ease by its end value, so repeated
            // signals with the same target do not restart it.
            m_ease->stop();
            m_ease->setStartValue(m_shownThumb);
            m_ease->setEndValue(target);
            m_ease->start();
        }
        update();
    }
    double shownThumbTop() const { return m_shownThumb; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        const PoScrollbarGeometry g = geometryNow();
        if (!g.visible)
            return;
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double w = m_scale->pxF(5);
        const double x = (width() - w) / 2.0;
        QPainterPath track;
        track.addRoundedRect(QRectF(x, g.trackTop, w, g.trackLength), w / 2, w / 2);
        p.fillPath(track, QColor(255, 255, 255, 20));
        QPainterPath thumb;
        // The eased position may still belong to a longer track, so it is limited to the present
        // travel.
        thumb.addRoundedRect(QRectF(x, g.trackTop + std::clamp(m_shownThumb, 0.0, g.travel), w, g.thumbLength), w / 2,
                             w / 2);
        p.fillPath(thumb, QColor(255, 255, 255, m_dragging ? 150 : 100));
    }
    void mousePressEvent(QMouseEvent* event) override
    {
        const PoScrollbarGeometry g = geometryNow();
        if (!g.visible || event->button() != Qt::LeftButton)
            return;
        const double y = event->position().y() - g.trackTop;
        // Hits are tested against the computed thumb position, not the eased one being painted.
        if (y >= g.thumbOffset && y <= g.thumbOffset + g.thumbLength) {
            m_dragging = true;
            // The drag is measured in global coordinates, from fixed starting values for the
            // pointer and the thumb.
            m_dragStartY = event->globalPosition().y();
            m_thumbStart = g.thumbOffset;
            setCursor(Qt::ClosedHandCursor);
        } else if (y >= 0 && y <= g.trackLength) {
            // Half the thumb length is taken off to centre it: a press at 300 with a thumb of 100
            // asks for position 250. No drag starts from such a press.
            scrollTo(y - g.thumbLength / 2.0);
        }
        update();
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (m_dragging) {
            // Uses the total distance since the press, so limited steps do not add up. A thumb
            // that started at 115 with the pointer now 40 lower goes to 155.
            scrollTo(m_thumbStart + (event->globalPosition().y() - m_dragStartY));
            return;
        }
        const PoScrollbarGeometry g = geometryNow();
        const double y = event->position().y() - g.trackTop;
        setCursor(y >= g.thumbOffset && y <= g.thumbOffset + g.thumbLength ? Qt::OpenHandCursor
                                                                              : Qt::PointingHandCursor);
    }
    void resizeEvent(QResizeEvent*) override { sync(); }
    void mouseReleaseEvent(QMouseEvent*) override
    {
        m_dragging = false;
        setCursor(Qt::OpenHandCursor);
        update();
    }

private:
    void scrollTo(double thumb)
    {
        const PoScrollbarGeometry g = geometryNow();
        const double v = poScrollbarOffsetFor(g, thumb, extent());
        // Skips the -1 that stands for no travel; 0 is a valid position at the very top.
        if (v >= 0)
            m_shell->scrollToCombined(v);
    }

    PoScrollShell* m_shell;
    ScaleBinding* m_scale;
    bool m_dragging = false;
    double m_dragStartY = 0;
    double m_thumbStart = 0;
    double m_shownThumb = 0;
    QVariantAnimation* m_ease;
};

// The soft shadow the body casts upward over the header as it slides up:
// dark at the body's top edge, fading out above it.
class PoScrollShell::BodyShadow : public QWidget {
public:
    static constexpr double kHeight = 14;
    explicit BodyShadow(QWidget* parent) : QWidget(parent)
    {
        // The strip lies over the header, so mouse events have to pass through to what is beneath.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("poScrollShellBodyShadow"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient fade(0, 0, 0, height());
        fade.setColorAt(0, QColor(0, 0, 0, 0));
        fade.setColorAt(1, QColor(0, 0, 0, 110));
        p.fillRect(rect(), fade);
    }
};

PoScrollShell::PoScrollShell(QWidget* header, QWidget* body, bool bodyScrollable, QWidget* parent)
    : QWidget(parent), m_header(header), m_body(body), m_bodyScrollable(bodyScrollable)
{
    setObjectName(QStringLiteral("poScrollShell"));
    m_outer = new PoScrollController(this);
    m_inner = new PoScrollController(this);
    m_header->setParent(this);
    m_body->setParent(this);
    m_shadow = new BodyShadow(this);
    m_scrollbar = new VirtualScrollbar(this);
    // The header's size changes reach the shell through this filter, since the shell places its
    // children without a layout.
    m_header->installEventFilter(this);
    connect(m_outer, &PoScrollController::offsetChanged, this, [this] {
        // The lock is brought up to date before the children are moved to the new offset.
        onOuterScroll();
        relayout();
    });
    m_scale = new ScaleBinding(this, [this] { relayout(); });
}

QWidget* PoScrollShell::scrollbar() const { return m_scrollbar; }

QWidget* PoScrollShell::bodyShadow() const { return m_shadow; }

double PoScrollShell::shownThumbTop() const { return m_scrollbar->shownThumbTop(); }

PoScrollShell* PoScrollShell::enclosing(const QWidget* widget)
{
    // Begins at the parent, so a shell passed in finds an outer shell and not itself. A null
    // widget gives null.
    for (QWidget* p = widget ? widget->parentWidget() : nullptr; p; p = p->parentWidget()) {
        if (auto* shell = qobject_cast<PoScrollShell*>(p))
            return shell;
    }
    return nullptr;
}

void PoScrollShell::setBodyScrollable(bool scrollable)
{
    if (m_bodyScrollable == scrollable)
        return;
    m_bodyScrollable = scrollable;
    // Rows that may not be scrolled start at the first line.
    if (!scrollable)
        m_inner->jumpTo(0);
    emit bodyScrollPhysicsChanged();
}

void PoScrollShell::onOuterScroll()
{
    if (!m_outer->hasDimensions())
        return;
    // Within 5 scaled pixels of the limit counts as the end: at scale 1 with an extent of 300,
    // offset 296 is at the end and 290 is not.
    const bool atEnd = std::fabs(m_outer->maxExtent() - m_outer->offset()) <= m_scale->pxF(5);
    // Equal values mean that the lock already matches, so the signal is emitted just when the
    // state flips.
    if (atEnd == !m_innerLocked)
        return;
    m_innerLocked = !atEnd;
    emit bodyScrollPhysicsChanged();
}

void PoScrollShell::scrollToCombined(double combined)
{
    // Both parts are worked out before either controller moves, because moving the outer one runs
    // a relayout at once.
    const auto [outer, inner] = poSplitCombinedOffset(combined, m_outer->maxExtent(), m_inner->maxExtent());
    m_outer->jumpTo(outer);
    m_inner->jumpTo(inner);
}

// Positive deltas move the content up. The body's rows go first, and the outer part moves once the
// rows take nothing; going back, the rows return to 0 before the outer part does. One call moves
// one of the two: rows at 90 of 100 given 50 move by 10, and the outer part stays put.
void PoScrollShell::wheelFromBody(double delta)
{
    if (delta > 0) {
        if (bodyUserScrollable()) {
            const double taken = m_inner->scrollBy(delta);
            if (taken == 0)
                m_outer->scrollBy(delta);
        } else {
            m_outer->scrollBy(delta);
        }
    } else if (delta < 0) {
        if (bodyUserScrollable() && m_inner->offset() > 0)
            m_inner->scrollBy(delta);
        else
            m_outer->scrollBy(delta);
    }
}

void PoScrollShell::wheelEvent(QWheelEvent* event)
{
    // A standard wheel notch is 120 units and becomes 100 scaled pixels. The sign is flipped
    // because Qt reports a turn toward the user as negative, while offsets grow downward.
    const double delta = -event->angleDelta().y() / 120.0 * m_scale->pxF(100);
    m_outer->scrollBy(delta);
    event->accept();
}

bool PoScrollShell::eventFilter(QObject* watched, QEvent* event)
{
    // Placing the header in `relayout` can raise a resize that enters here again. It settles
    // because the second pass sets the same geometry.
    if (watched == m_header && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        relayout();
    // The event is watched, not consumed, so the header still handles it.
    return QWidget::eventFilter(watched, event);
}

void PoScrollShell::resizeEvent(QResizeEvent*) { relayout(); }

void PoScrollShell::relayout()
{
    const int w = width();
    const int h = height();
    const int headerH = std::max(m_header->minimumHeight(), m_header->hasHeightForWidth() ? m_header->heightForWidth(w)
                                                                                         : m_header->sizeHint().height());
    // The whole header height is the outer extent, so at the far end the body covers the header
    // completely. This must come before the offset is read, since a smaller header can pull the
    // offset in.
    m_outer->setMaxExtent(headerH);
    const int offset = int(std::lround(m_outer->offset()));
    m_header->setGeometry(0, 0, w, headerH);
    const int shadowH = m_scale->px(BodyShadow::kHeight);
    // The strip ends where the body begins. With a header of 300 and an offset of 120 the body's
    // top is at 180, and a shadow 14 high starts at 166.
    m_shadow->setGeometry(0, headerH - offset - shadowH, w, shadowH);
    m_shadow->raise();
    // The body is as tall as the shell at every offset. Its lower part hangs past the bottom edge
    // until the header is covered.
    m_body->setGeometry(0, headerH - offset, w, h);
    m_body->raise();
    const int barW = m_scale->px(10);
    m_scrollbar->setGeometry(w - m_scale->px(5) - barW, 0, barW, h);
    // The order of the raises sets the stacking: shadow over header, body over shadow, scrollbar
    // on top.
    m_scrollbar->raise();
    // A changed header height moves the end of the outer range even when the offset stays the
    // same, so the lock is checked again here.
    onOuterScroll();
}

} // namespace ferrolyn
