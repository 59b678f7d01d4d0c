#pragma once

// Impersonation: a staff user with the impersonation right works in the app as
// another user. The backend hands over a session of that user, tied on the
// server to the staff user; the app switches to it and keeps the staff
// session aside as a refresh token (the credential file keeps it too, since
// session persistence is suppressed meanwhile) and restores it on exit.
//
// Publishes: ImpersonableUser, the start outcome, ImpersonationBackend (the
// three backend calls, over the admin REST client by default),
// ImpersonationNotifier / impersonationProvider and the screen's search and
// list holders.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "core/utils/json.h"
#include "features/auth_onboarding/login_auth_state.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace ferrolyn {

class ApiClient;

struct ImpersonableUser {
    std::int64_t id = 0;
    QString firstName;
    QString lastName;
    QString email;
    QString type;
    std::optional<QString> companyId;
    bool operator==(const ImpersonableUser&) const = default;

    static ImpersonableUser fromJson(const Json& row);
};

struct ImpersonationStartSuccess {
    QString refreshToken;
    bool operator==(const ImpersonationStartSuccess&) const = default;
};
struct ImpersonationStartError {
    QString message;
    bool operator==(const ImpersonationStartError&) const = default;
};
using ImpersonationStartOutcome = std::variant<ImpersonationStartSuccess, ImpersonationStartError>;

// The backend calls of impersonation. Failures other than a refused start throw.
struct ImpersonationBackend {
    // GET "/admin/impersonation/users".
    std::function<QCoro::Task<std::vector<ImpersonableUser>>()> listUsers;
    // POST "/admin/impersonation/start" {"user_id"}; a server refusal is an ImpersonationStartError.
    std::function<QCoro::Task<ImpersonationStartOutcome>(std::int64_t userId)> start;
    // POST "/admin/impersonation/exit" with the impersonated session: the server ends it.
    std::function<QCoro::Task<void>()> exit;
};
ImpersonationBackend impersonationBackendOver(std::shared_ptr<ApiClient> client);
extern const Provider<ImpersonationBackend> impersonationBackendProvider;

// What impersonation needs of the login session; the default is the app's
// LoginAuthNotifier and process-wide network state.
struct ImpersonationSession {
    std::function<std::optional<std::int64_t>()> currentUserId;
    std::function<std::optional<QString>()> currentRefreshToken;
    std::function<QCoro::Task<LoginAuthState>(QString refreshToken, bool impersonating)> switchSession;
    std::function<QCoro::Task<void>()> recordLogout;
    std::function<QCoro::Task<void>()> forceLogout;
    // The impersonator value every REST request sends as "x-impersonator"; none clears it.
    std::function<void(std::optional<QString>)> setImpersonator;
    // While on, the credential file keeps the staff user's stored session.
    std::function<void(bool)> setPersistenceSuppressed;
    std::function<void()> showLoader;
    std::function<void()> hideLoader;
};
extern const Provider<ImpersonationSession> impersonationSessionProvider;

struct ImpersonationState {
    QString adminRefreshToken;
    QString impersonatedEmail;
    std::optional<QString> landingRoute;
    bool operator==(const ImpersonationState&) const = default;
};

inline constexpr char kImpersonationNoAdminSession[] =
    "No active admin session to preserve \u2014 cannot start impersonation.";
inline constexpr char kImpersonationCouldNotStart[] = "Could not start impersonated session.";

class ImpersonationNotifier : public Notifier<std::optional<ImpersonationState>> {
public:
    explicit ImpersonationNotifier(ProviderContainer& container);

    QCoro::Task<ImpersonationStartOutcome> start(ImpersonableUser user);
    QCoro::Task<void> exit();
    // Drops the state without restoring anything (a logout reset).
    void clear();
    bool isStarting() const { return m_starting; }
    bool isImpersonatingOrStarting() const { return state().has_value() || m_starting; }

private:
    void setStarting(bool starting);
    QCoro::Task<void> restoreAdminAfterFailedStart(QString adminToken);
    ImpersonationSession& session();

    ProviderContainer& m_container;
    bool m_starting = false;
};
// Kept for the life of the app.
extern const Provider<ImpersonationNotifier> impersonationProvider;

// An in-process restart while impersonating keeps the backend client's
// impersonated session in memory: this ends that session on the server and
// drops it, so the restore that follows finds the staff user's stored session.
// Does nothing when no impersonation was left over.
QCoro::Task<void> endImpersonationLeftByRestart(ProviderContainer& container);

// The screen's search text, released with the screen.
class ImpersonateSearchNotifier : public Notifier<QString> {
public:
    ImpersonateSearchNotifier() : Notifier<QString>(QString()) {}
    void set(const QString& text) { setState(text); }
};
extern const Provider<ImpersonateSearchNotifier> impersonateSearchProvider;

// The users whose first name, last name or e-mail contains the trimmed, lower-cased search, in list order.
std::vector<ImpersonableUser> filterImpersonableUsers(const std::vector<ImpersonableUser>& users, const QString& search);

// The list the screen shows: loading, failed (with its text) or loaded.
struct ImpersonableUsersState {
    bool loading = true;
    std::optional<QString> error;
    std::vector<ImpersonableUser> users;
    bool operator==(const ImpersonableUsersState&) const = default;
};
class ImpersonableUsersNotifier : public Notifier<ImpersonableUsersState> {
public:
    explicit ImpersonableUsersNotifier(ProviderContainer& container);
    QCoro::Task<void> load();

private:
    ProviderContainer& m_container;
    Lifetime m_lifetime;
};
// Released when the screen goes, so every visit loads afresh.
extern const Provider<ImpersonableUsersNotifier> impersonableUsersProvider;

} // namespace ferrolyn
