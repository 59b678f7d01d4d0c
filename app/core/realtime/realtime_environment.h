#pragma once

// What the shared realtime channels use of the rest of the app: the backend's
// realtime client and authentication, time, the app lifecycle, the crash
// reporter and the resync hub. The backend client installs the real one; tests
// install their own before opening any channel.

#include "core/providers/provider.h"
#include "core/realtime/app_lifecycle.h"
#include "core/realtime/resync_signal.h"
#include "core/supabase/supabase_auth_client.h"
#include "core/utils/clock.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QStringList>

#include <functional>

namespace ferrolyn {

class RealtimeClient;

class RealtimeAuth {
public:
    virtual ~RealtimeAuth() = default;
    virtual bool hasSession() const = 0;
    virtual bool isSessionExpired() const = 0;
    virtual QCoro::Task<void> refreshSession() = 0;
    // `onChange` gets every state change; `onError` the text of a stream error.
    [[nodiscard]] virtual ListenerHandle watch(std::function<void(AuthChangeEvent)> onChange,
                                               std::function<void(const QString&)> onError) = 0;
};

// RealtimeAuth over the backend's authentication client.
class SupabaseRealtimeAuth final : public RealtimeAuth {
public:
    explicit SupabaseRealtimeAuth(SupabaseAuthClient& auth) : m_auth(auth) {}
    bool hasSession() const override { return m_auth.hasSession(); }
    bool isSessionExpired() const override { return m_auth.isSessionExpired(); }
    QCoro::Task<void> refreshSession() override;
    ListenerHandle watch(std::function<void(AuthChangeEvent)> onChange,
                         std::function<void(const QString&)> onError) override;

private:
    SupabaseAuthClient& m_auth;
};

struct RealtimeEnvironment {
    RealtimeClient* client = nullptr;
    RealtimeAuth* auth = nullptr;
    Scheduler* scheduler = nullptr;
    AppLifecycle* lifecycle = nullptr;
    // A handled error for the crash reporter: (error text, tags, custom data).
    std::function<void(const QString&, const QStringList&, const Json&)> reportError;
    std::function<void(ResyncReason)> notifyResync;
};

// Installs the environment used by channels created from now on. Missing
// members fall back to the system scheduler, the app lifecycle, the resync hub
// and a reporter that only logs.
void setRealtimeEnvironment(RealtimeEnvironment environment);
const RealtimeEnvironment& realtimeEnvironment();

// Replaces only the crash reporter of the current environment (channels
// created from now on use it).
void setRealtimeErrorReporter(std::function<void(const QString&, const QStringList&, const Json&)> reporter);

} // namespace ferrolyn
