#pragma once

// The two global key chords, seen before the focused screen: Command+R
// (Control or Meta; Shift is not looked at) restarts the app, and
// Command+Shift+Backspace clears the client environment and restarts.

#include "core/network/app_network_state.h"

#include <QCoroTask>
#include <QEvent>
#include <QObject>

#include <functional>

namespace ferrolyn {

enum class KeyChord { none, restart, tenantClear };

// Only a first key-down counts (no key-up, no auto-repeat).
KeyChord keyChordFor(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);

class GlobalKeyHandler final : public QObject {
    Q_OBJECT
public:
    GlobalKeyHandler(std::function<void()> restart, std::function<void()> tenantClear, QObject* parent = nullptr);

    // The restart chord is honoured only while this is true.
    void setStartupFlag(bool value) { m_startupFlag = value; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_restart;
    std::function<void()> m_tenantClear;
    bool m_startupFlag = false;
};

// The steps of the tenant clear; each may fail, and the clear goes on.
struct TenantClearSteps {
    AppNetworkState* state = nullptr;
    std::function<bool()> hasSession;
    std::function<QCoro::Task<void>()> signOut;
    std::function<QCoro::Task<void>()> clearCredentials;
    std::function<void()> clearClientEnv;
    std::function<void()> restart;
};

// Signs out and deletes the stored login when a session is held, clears the
// network state and the stored client environment, then restarts.
QCoro::Task<void> runTenantClear(TenantClearSteps steps);

} // namespace ferrolyn
