#pragma once

// The hosted backend's authentication client: holds the current session,
// exchanges refresh tokens for sessions, refreshes before expiry, restores a
// persisted session, signs out, and tells listeners about every change.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "core/supabase/supabase_http.h"
#include "core/supabase/supabase_session.h"
#include "core/utils/clock.h"

#include <QString>
#include <QUrl>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

enum class AuthChangeEvent { initialSession, signedIn, signedOut, tokenRefreshed, userUpdated };

QString authChangeEventName(AuthChangeEvent event);

struct AuthState {
    AuthChangeEvent event = AuthChangeEvent::initialSession;
    std::optional<SupabaseSession> session;
    // Relayed from another browser tab; never set on the desktop.
    bool fromOtherTab = false;
};

struct SupabaseAuthOptions {
    QUrl projectUrl;     // e.g. https://xyz.example.co (no trailing "/auth/v1")
    QString apiKey;      // the project's publishable key
    bool autoRefresh = true;
    // Refresh this long before the access token expires.
    std::int64_t refreshMarginMs = 60'000;
    // Wait before trying again after an automatic refresh failed for lack of network.
    std::int64_t refreshRetryMs = 10'000;
};

class SupabaseAuthClient {
public:
    using StateListener = std::function<void(const AuthState&)>;
    using ErrorListener = std::function<void(std::exception_ptr)>;

    SupabaseAuthClient(SupabaseAuthOptions options, SupabaseHttpTransport& transport, SupabaseSessionStore& store,
                       Clock& clock, Scheduler& scheduler);
    ~SupabaseAuthClient();
    SupabaseAuthClient(const SupabaseAuthClient&) = delete;
    SupabaseAuthClient& operator=(const SupabaseAuthClient&) = delete;

    const std::optional<SupabaseSession>& currentSession() const { return m_session; }
    bool hasSession() const { return m_session.has_value(); }
    std::optional<QString> accessToken() const;
    std::optional<QString> refreshToken() const;
    std::optional<QString> currentUserId() const;
    // A session is held and its access token has expired.
    bool isSessionExpired() const;

    // Exchanges the current refresh token for a new session (one exchange at a
    // time; later callers share it). Emits tokenRefreshed and persists it.
    // Throws SupabaseAuthException; without a session: code "no_session".
    QCoro::Task<SupabaseSession> refreshSession();

    // Makes a session from a refresh token (emits signedIn).
    QCoro::Task<SupabaseSession> setSession(QString refreshToken);

    // Restores the persisted session JSON: used as it is while its access token is
    // valid, else refreshed with its refresh token. True when a session is held.
    // An unreadable text or a rejected refresh token throws.
    QCoro::Task<bool> recoverSession(QString sessionJson);

    // Revokes the session on the backend (best effort), drops it, removes the
    // persisted copy and emits signedOut. Without a session it does nothing.
    QCoro::Task<void> signOut();

    // Listeners of state changes and of failed automatic refreshes.
    [[nodiscard]] ListenerHandle onAuthStateChange(StateListener listener);
    [[nodiscard]] ListenerHandle onAuthError(ErrorListener listener);

    const SupabaseAuthOptions& options() const { return m_options; }

private:
    QCoro::Task<SupabaseSession> exchange(QString refreshToken);
    QCoro::Task<SupabaseSession> runRefresh();
    void adopt(SupabaseSession session, AuthChangeEvent event);
    void drop();
    void armAutoRefresh();
    void armAutoRefreshIn(std::int64_t delayMs);
    QCoro::Task<void> autoRefresh();
    void emitState(const AuthState& state);
    void emitError(std::exception_ptr error);

    SupabaseAuthOptions m_options;
    SupabaseHttpTransport& m_transport;
    SupabaseSessionStore& m_store;
    Clock& m_clock;
    Scheduler& m_scheduler;
    std::optional<SupabaseSession> m_session;
    SingleFlight<SupabaseSession> m_refreshFlight;
    TimerHandle m_refreshTimer;
    // Bumped on sign-out and on every new session so late exchanges are dropped.
    LoadGeneration m_generation;

    struct Listeners;
    std::shared_ptr<Listeners> m_listeners;
    Lifetime m_lifetime;
};

} // namespace ferrolyn
