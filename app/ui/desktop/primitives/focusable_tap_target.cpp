/*
 * Turns mouse and key events into one activation callback and keeps a focused flag for the painter
 * and the content. Focus state comes from the handle if there is one, otherwise from the widget
 * itself, and refreshFocused() turns it into the flag and the signal. While focus is held, an
 * application-wide event filter watches for presses elsewhere and gives the focus up.
 */
#include "ui/desktop/primitives/focusable_tap_target.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ferrolyn {

const QSet<int>& selectOpenKeys()
{
    static const QSet<int> keys{Qt::Key_Return, Qt::Key_Enter, Qt::Key_Space, Qt::Key_Down, Qt::Key_Up};
    return keys;
}

FocusableTapTarget::FocusableTapTarget(FocusHandle* focus, QWidget* parent)
    : QWidget(parent), m_focus(focus), m_keys(selectOpenKeys())
{
    setFocusPolicy(Qt::StrongFocus);
    setCursor(m_enabledCursor);
    if (m_focus) {
        m_focus->attach(this);
        connect(m_focus, &FocusHandle::focusChanged, this, &FocusableTapTarget::refreshFocused);
    }
    refreshFocused();
}

FocusableTapTarget::~FocusableTapTarget()
{
    if (m_watchingPresses)
        qApp->removeEventFilter(this);
    if (m_focus)
        m_focus->detach(this);
}

void FocusableTapTarget::setTargetEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    setCursor(m_enabled ? m_enabledCursor : m_disabledCursor);
    // With a handle, focusability is switched through it; without one, the widget's own focus
    // policy does the job.
    if (m_focus)
        m_focus->setCanRequestFocus(enabled);
    else
        setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    if (!enabled && hasFocus())
        clearFocus();
    refreshFocused();
}

void FocusableTapTarget::setCursors(const QCursor& enabled, const QCursor& disabled)
{
    m_enabledCursor = enabled;
    m_disabledCursor = disabled;
    setCursor(m_enabled ? m_enabledCursor : m_disabledCursor);
}

void FocusableTapTarget::setPainter(Painter painter)
{
    m_painter = std::move(painter);
    update();
}

void FocusableTapTarget::setContent(QWidget* content)
{
    m_content = content;
    if (!content)
        return;
    content->setParent(this);
    // Presses on the content fall through to the target, which handles the click as a whole.
    content->setAttribute(Qt::WA_TransparentForMouseEvents);
    content->setFocusPolicy(Qt::NoFocus);
    content->setGeometry(rect());
    content->show();
}

void FocusableTapTarget::addTapRegion(QWidget* widget) { m_tapRegions << widget; }

void FocusableTapTarget::refreshFocused()
{
    // The press watch follows the raw focus, while the focused flag also requires the target to be
    // enabled.
    const bool hasIt = m_focus ? m_focus->hasFocus() : hasFocus();
    const bool focused = m_enabled && hasIt;
    // While focused, a press anywhere else takes the focus away.
    if (hasIt != m_watchingPresses) {
        m_watchingPresses = hasIt;
        if (hasIt)
            qApp->installEventFilter(this);
        else
            qApp->removeEventFilter(this);
    }
    if (focused == m_focused)
        return;
    m_focused = focused;
    update();
    emit focusedChanged(focused);
}

// Walks up the parents, so a press on a descendant of the target or of a region counts as inside.
// Regions already deleted read as null and are skipped.
bool FocusableTapTarget::insideTapRegions(QWidget* widget) const
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (w == this)
            return true;
        for (const auto& region : m_tapRegions)
            if (region && region == w)
                return true;
    }
    return false;
}

bool FocusableTapTarget::eventFilter(QObject* watched, QEvent* event)
{
    // An application filter also sees events for objects that are not widgets, so the type is
    // checked before the cast. The press is not consumed and still reaches its receiver.
    if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(watched);
        if (!insideTapRegions(w)) {
            if (m_focus)
                m_focus->unfocus();
            else
                clearFocus();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusableTapTarget::paintEvent(QPaintEvent*)
{
    if (!m_painter)
        return;
    QPainter p(this);
    m_painter(p, rect(), m_focused);
}

void FocusableTapTarget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (m_content)
        m_content->setGeometry(rect());
}

void FocusableTapTarget::keyPressEvent(QKeyEvent* event)
{
    // Key-down only: repeats are left to others.
    if (!m_enabled || event->isAutoRepeat() || !m_keys.contains(event->key())) {
        // Ignoring the event lets the parent widget handle the key.
        event->ignore();
        return;
    }
    event->accept();
    if (m_onActivate)
        m_onActivate();
}

void FocusableTapTarget::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    m_pressed = m_enabled && event->button() == Qt::LeftButton;
}

void FocusableTapTarget::mouseReleaseEvent(QMouseEvent* event)
{
    event->accept();
    // A click needs a left press that began here and a release inside the box; dragging out before
    // releasing cancels it.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    // The target may have been disabled between press and release, so the state is checked again.
    // Focus is then requested before the callback runs.
    if (!click || !m_enabled)
        return;
    if (m_focus)
        m_focus->requestFocus();
    else
        setFocus(Qt::MouseFocusReason);
    if (m_onActivate)
        m_onActivate();
}

} // namespace ferrolyn
