/*
 * Turns key presses into the two global commands and carries out the tenant clear. The event
 * filter passes each press to keyChordFor(), a pure function, and runs the callback for the chord
 * it gets back. runTenantClear() works through its steps in order and logs a step's standard
 * exception instead of stopping, so the restart at the end is still reached.
 */
#include "wiring/app_key_chords.h"

#include "core/logging/logging.h"

#include <QKeyEvent>

namespace ferrolyn {

KeyChord keyChordFor(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat)
{
    if (type != QEvent::KeyPress || autoRepeat)
        return KeyChord::none;
    const bool command = modifiers.testFlag(Qt::ControlModifier) || modifiers.testFlag(Qt::MetaModifier);
    if (!command)
        return KeyChord::none;
    // Shift is not tested here, so Control+Shift+R restarts as well.
    if (key == Qt::Key_R)
        return KeyChord::restart;
    if (key == Qt::Key_Backspace && modifiers.testFlag(Qt::ShiftModifier))
        return KeyChord::tenantClear;
    return KeyChord::none;
}

GlobalKeyHandler::GlobalKeyHandler(std::function<void()> restart, std::function<void()> tenantClear, QObject* parent)
    : QObject(parent), m_restart(std::move(restart)), m_tenantClear(std::move(tenantClear))
{
}

bool GlobalKeyHandler::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    switch (keyChordFor(event->type(), key->key(), key->modifiers(), key->isAutoRepeat())) {
    case KeyChord::restart:
        // False lets the press travel on to the focused widget; once the flag is up, the press is
        // consumed even without a callback.
        if (!m_startupFlag)
            return false;
        if (m_restart)
            m_restart();
        return true;
    case KeyChord::tenantClear:
        if (m_tenantClear)
            m_tenantClear();
        return true;
    case KeyChord::none:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QCoro::Task<void> runTenantClear(TenantClearSteps steps)
{
    bool session = false;
    try {
        // A check that throws counts as no session, which skips the sign-out but not the clearing
        // further down.
        session = steps.hasSession && steps.hasSession();
    } catch (...) {
        session = false;
    }
    if (session) {
        // The local session goes before the sign-out is awaited, so it is already gone while that
        // call is under way or if it fails.
        if (steps.state)
            steps.state->clearSession();
        try {
            if (steps.signOut)
                co_await steps.signOut();
        } catch (const std::exception& error) {
            qCInfo(lcApp).noquote() << "[AUTH] signOut error during tenant clear:" << error.what();
        }
        try {
            if (steps.clearCredentials)
                co_await steps.clearCredentials();
        } catch (const std::exception& error) {
            qCInfo(lcApp).noquote() << "[AUTH] credentials.clearAll skipped:" << error.what();
        }
    }
    if (steps.state)
        steps.state->clearAll();
    try {
        if (steps.clearClientEnv)
            steps.clearClientEnv();
    } catch (const std::exception& error) {
        qCInfo(lcApp).noquote() << "[AUTH] client environment not cleared:" << error.what();
    }
    if (steps.restart)
        steps.restart();
}

} // namespace ferrolyn
