/*
 * Works out the desktop's columns from the available width and shares them with the widgets below.
 * The locked layout turns its width into metrics and stores them in a scope object that is its
 * direct child. Widgets find that scope by walking up their parents, read the metrics from it and
 * hear of changes through its signal. The module body does so to place its left, centre and right
 * parts, and looks for the scope again whenever it is shown or gets a new parent.
 */
#include "ui/desktop/layout/desktop_layout.h"

#include "ui/responsive/ui_scale.h"

#include <QEvent>
#include <QPainter>
#include <QtGlobal>

#include <cmath>
#include <stdexcept>

namespace ferrolyn {

DesktopLayoutScope::DesktopLayoutScope(QWidget* host) : QObject(host) {}

void DesktopLayoutScope::setMetrics(const DesktopLayoutMetrics& metrics)
{
    // Compared before the old metrics are overwritten. The new ones are stored even when no signal
    // follows, and before it when one does, so a slot that reads the scope sees the new values.
    const bool notify = layoutWidthChanged(m_metrics, metrics);
    m_metrics = metrics;
    if (notify)
        emit metricsChanged(m_metrics);
}

DesktopLayoutScope* DesktopLayoutScope::find(const QWidget* widget)
{
    // Starts at the widget itself, so the nearest scope wins. Only direct children count; a
    // recursive search could pick up a scope from a neighbouring branch.
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (auto* s = w->findChild<DesktopLayoutScope*>(QString(), Qt::FindDirectChildrenOnly))
            return s;
    }
    return nullptr;
}

DesktopLayoutMetrics DesktopLayoutScope::of(const QWidget* widget)
{
    if (auto* s = find(widget))
        return s->metrics();
    throw std::logic_error("DesktopLayoutScope::of called outside any desktop layout scope");
}

std::optional<DesktopLayoutMetrics> DesktopLayoutScope::maybeOf(const QWidget* widget)
{
    if (auto* s = find(widget))
        return s->metrics();
    return std::nullopt;
}

namespace {
DesktopLayoutMetrics metricsFor(const QWidget* widget)
{
    if (auto m = DesktopLayoutScope::maybeOf(widget))
        return *m;
    // Outside any scope the metrics come from the viewport's width, so the two functions below
    // work anywhere.
    return DesktopLayoutMetrics::fromViewport(UiScale::viewportWidthOf(widget));
}
} // namespace

double rightWindowContentWidth(const QWidget* widget) { return metricsFor(widget).rightWindowContentWidth(); }

double rightWindowContentInset(const QWidget* widget) { return metricsFor(widget).rightWindowChrome(); }

// Can be called again whenever the follower may have moved in the widget tree. `current` belongs
// to the caller and has to live on between calls, as it tells which scope is connected.
void followNearestScope(QWidget* follower, QPointer<DesktopLayoutScope>& current, std::function<void()> onChange)
{
    DesktopLayoutScope* scope = DesktopLayoutScope::find(follower);
    // With the same scope as before, or none both times, onChange is not called.
    if (scope == current.data())
        return;
    // Drops all connections from the old scope to the follower, including any made elsewhere.
    if (current)
        QObject::disconnect(current, nullptr, follower, nullptr);
    current = scope;
    if (scope)
        QObject::connect(scope, &DesktopLayoutScope::metricsChanged, follower, [onChange] { onChange(); });
    onChange();
}

LockedDesktopLayout::LockedDesktopLayout(QWidget* parent) : QWidget(parent), m_scope(new DesktopLayoutScope(this))
{
    recompute();
}

void LockedDesktopLayout::setContent(QWidget* content)
{
    // The replaced widget is deleted on a later turn. Setting the same one again keeps it, and
    // null leaves the layout empty.
    if (m_content && m_content != content)
        m_content->deleteLater();
    m_content = content;
    if (!content)
        return;
    content->setParent(this);
    content->setGeometry(rect());
    // Needed because setParent() hides a widget, even one that was visible before.
    content->show();
}

void LockedDesktopLayout::resizeEvent(QResizeEvent*) { recompute(); }

void LockedDesktopLayout::showEvent(QShowEvent*) { recompute(); }

void LockedDesktopLayout::recompute()
{
    const QWidget* win = window();
    const double w = usableExtent(width(), win ? win->width() : 0);
    // Metrics first, then the geometry: content that reads the scope while being resized gets the
    // new values.
    m_scope->setMetrics(DesktopLayoutMetrics::fromViewport(w));
    if (m_content)
        m_content->setGeometry(rect());
}

namespace {
class LeftDivider : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        // Less than a pixel wide, hence the QRectF: in a column 300 wide it covers 299.2 to 300.
        p.fillRect(QRectF(width() - 0.8, 0, 0.8, height()), QColor::fromRgba(0x4AFFFFFFu));
    }
};
} // namespace

DesktopModuleBody::DesktopModuleBody(DesktopModuleBodyParts parts, QWidget* parent) : QWidget(parent), m_parts(parts)
{
    for (QWidget* w : {m_parts.leftPanel, m_parts.center, m_parts.rightWindow}) {
        if (w)
            w->setParent(this);
    }
    if (m_parts.showLeftDivider) {
        m_divider = new LeftDivider(this);
        // The divider is laid over the whole left column, so without this it would take the clicks
        // meant for the panel below.
        m_divider->setAttribute(Qt::WA_TransparentForMouseEvents);
        m_divider->setObjectName(QStringLiteral("leftDivider"));
    }
    // Often there is no scope to find yet. The body is not visible at this point, so nothing is
    // reported, and event() tries again on a new parent or on show.
    bindScope();
}

bool DesktopModuleBody::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)
        bindScope();
    // A part's size hint changed (its content relaid out at a new scale): place it again.
    if (event->type() == QEvent::LayoutRequest)
        relayout();
    return QWidget::event(event);
}

void DesktopModuleBody::bindScope()
{
    DesktopLayoutScope* found = DesktopLayoutScope::find(this);
    if (!found) {
        // Placed outside the shell's grid: a programming error. Exceptions must
        // not cross the event loop, so it is reported loudly and laid out as empty.
        if (isVisible())
            qCritical("DesktopModuleBody shown without a DesktopLayoutScope above it");
        return;
    }
    if (found != m_scope) {
        // Without this a body moved to another scope would still be laid out on changes of the old
        // one. On the first binding there is nothing to disconnect, which does no harm.
        disconnect(m_connection);
        m_scope = found;
        m_connection = connect(found, &DesktopLayoutScope::metricsChanged, this, [this] { relayout(); });
    }
    relayout();
}

void DesktopModuleBody::resizeEvent(QResizeEvent*) { relayout(); }

QRect DesktopModuleBody::leftColumn() const
{
    const auto m = m_scope ? m_scope->metrics() : DesktopLayoutMetrics{};
    return QRect(0, 0, int(std::lround(m.leftPanelWidth)), height());
}

QRect DesktopModuleBody::centerColumn() const
{
    const auto m = m_scope ? m_scope->metrics() : DesktopLayoutMetrics{};
    const double x = m.leftPanelWidth + m.gapWidth;
    // Both edges are rounded and the width is their difference, so rounding errors do not add up.
    // From 300.4 with a width of 500.3 the edges are 300 and 801, which makes 501; rounding the
    // width alone would give 500 and end a pixel short.
    return QRect(int(std::lround(x)), 0, int(std::lround(x + m.centerWidth)) - int(std::lround(x)), height());
}

QRect DesktopModuleBody::rightColumn() const
{
    const auto m = m_scope ? m_scope->metrics() : DesktopLayoutMetrics{};
    // The gap counts twice, once on each side of the centre.
    const double x = m.leftPanelWidth + m.gapWidth + m.centerWidth + m.gapWidth;
    return QRect(int(std::lround(x)), 0, int(std::lround(x + m.rightPanelWidth)) - int(std::lround(x)), height());
}

void DesktopModuleBody::relayout()
{
    if (!m_scope)
        return;
    const auto m = m_scope->metrics();
    if (m_parts.leftPanel)
        m_parts.leftPanel->setGeometry(leftColumn());
    if (m_divider) {
        // Covers the same rectangle as the left panel and is raised, or the panel could hide the
        // line.
        m_divider->setGeometry(leftColumn());
        m_divider->raise();
    }
    if (m_parts.center)
        m_parts.center->setGeometry(centerColumn());
    if (QWidget* right = m_parts.rightWindow) {
        const QRect column = rightColumn();
        // The chrome stays free at the column's right side: a column of 420 with 20 of chrome
        // leaves 400. A column narrower than its chrome gives 0, not a negative width.
        const int contentWidth = std::max(0, column.width() - int(std::lround(m.rightWindowChrome())));
        if (m_parts.rightWindowFillsHeight) {
            right->setGeometry(column.x(), 0, contentWidth, height());
        } else {
            // Its own height, at the top centre of the column.
            const int h = std::min(height(), std::max(0, right->sizeHint().height()));
            right->setGeometry(column.x(), 0, contentWidth, h);
        }
    }
}

} // namespace ferrolyn
