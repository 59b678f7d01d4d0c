/*
 * An event filter on the attached widget turns its FocusIn and FocusOut events into m_hasFocus,
 * and setHasFocus emits focusChanged only when that value flips. Attaching another widget moves
 * the filter and takes over that widget's current focus state, while detaching or destroying the
 * target reports the focus as lost.
 */
#include "ui/shared/focus_handle.h"

#include <QEvent>

namespace ferrolyn {

void FocusHandle::attach(QWidget* target)
{
    if (m_target == target)
        return;
    if (m_target) {
        m_target->removeEventFilter(this);
        disconnect(m_target, nullptr, this, nullptr);
    }
    m_target = target;
    if (!m_target) {
        setHasFocus(false);
        return;
    }
    // A NoFocus target is given StrongFocus, so Tab and clicks can reach it; any other policy is
    // remembered for applyPolicy to restore.
    m_targetPolicy = m_target->focusPolicy() == Qt::NoFocus ? Qt::StrongFocus : m_target->focusPolicy();
    m_target->installEventFilter(this);
    connect(m_target, &QObject::destroyed, this, [this](QObject* gone) {
        // The QPointer may already be null when destroyed arrives, so null counts as this target
        // too.
        if (!m_target || m_target == gone)
            setHasFocus(false);
    });
    applyPolicy();
    setHasFocus(m_target->hasFocus());
}

void FocusHandle::detach(QWidget* target)
{
    if (m_target && m_target == target)
        attach(nullptr);
}

void FocusHandle::setCanRequestFocus(bool can)
{
    if (m_canRequestFocus == can)
        return;
    m_canRequestFocus = can;
    applyPolicy();
    // Setting NoFocus does not take away focus the widget already holds.
    if (!can)
        unfocus();
}

void FocusHandle::applyPolicy()
{
    if (m_target)
        m_target->setFocusPolicy(m_canRequestFocus ? m_targetPolicy : Qt::NoFocus);
}

void FocusHandle::requestFocus()
{
    if (m_target && m_canRequestFocus)
        m_target->setFocus(Qt::OtherFocusReason);
}

void FocusHandle::unfocus()
{
    if (m_target && m_target->hasFocus())
        m_target->clearFocus();
}

void FocusHandle::setHasFocus(bool focus)
{
    if (m_hasFocus == focus)
        return;
    m_hasFocus = focus;
    emit focusChanged(focus);
}

bool FocusHandle::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_target) {
        if (event->type() == QEvent::FocusIn)
            setHasFocus(true);
        else if (event->type() == QEvent::FocusOut)
            setHasFocus(false);
    }
    return QObject::eventFilter(watched, event);
}

} // namespace ferrolyn
