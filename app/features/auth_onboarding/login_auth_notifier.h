#pragma once

// The login state holder behind the login screen: submissions, the one-time
// session bootstrap, session switches, the forced logout and small updates
// of the logged-in user.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/auth_onboarding/login_auth_state.h"

#include <QCoroTask>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace ferrolyn {

class AuthService;

inline const QString kSessionEndedMessage = QStringLiteral("Your session has ended. Please sign in again.");

class LoginAuthNotifier : public Notifier<LoginAuthState> {
public:
    explicit LoginAuthNotifier(ProviderContainer& container);

    QCoro::Task<void> submit(LoginSubmission submission, bool isAutoLogin);
    // Once per process: restore the session or log in with the stored login.
    QCoro::Task<void> bootstrapSession();
    void queueAutoLogin(const QString& email, const QString& password);
    std::optional<LoginSubmission> takePendingAutoLogin();
    // Handed out once; kept only while a forced password change is due.
    std::optional<QString> takeManualLoginPassword();
    QCoro::Task<LoginAuthState> switchSession(QString refreshToken, bool isImpersonating);
    QCoro::Task<LoginAuthState> switchSession(QString refreshToken);
    // Callers during a running forced logout join it; always ends idle.
    QCoro::Task<void> forceLogout();
    // The forced logout of a session the backend no longer accepts: it ends
    // on the login screen saying so (`kSessionEndedMessage`).
    QCoro::Task<void> endRefusedSession();
    QCoro::Task<void> recordLogout();
    void setOnboardSource(const QString& source);
    void setAcceptedTncVersion(const QString& version);
    void applyPriceFactor(bool isDiscounted, double rate);
    std::optional<QString> currentRefreshTokenForHandoff();

    bool bootstrapStarted() const { return m_bootstrapStarted; }
    // How many forced logouts have finished in this process.
    std::uint64_t completedLogouts() const { return m_completedLogouts; }
    // True once a forced logout has begun or finished since `completedLogouts()`
    // read `before`: work begun then belongs to a session that is over.
    bool sessionEndedSince(std::uint64_t before) const
    {
        return m_forceLogout.running() || m_completedLogouts != before;
    }

private:
    AuthService& service();
    QString tenant() const;
    QString clientName() const;
    void forgetManualPassword();
    QCoro::Task<void> runForceLogout();

    ProviderContainer& m_container;
    bool m_bootstrapStarted = false;
    std::optional<LoginSubmission> m_pendingAutoLogin;
    std::optional<QString> m_manualLoginPassword;
    SingleFlight<void> m_forceLogout;
    std::uint64_t m_completedLogouts = 0;
    Lifetime m_lifetime;
};

// Once per process, never disposed.
extern const Provider<LoginAuthNotifier> loginAuthProvider;
// The logged-in user, none when logged out; follows the login state.
extern const Provider<ValueNotifier<std::optional<PostLoginUser>>> currentUserProvider;

class PriceFactorChangedNotifier : public Notifier<int> {
public:
    PriceFactorChangedNotifier() : Notifier<int>(0) {}
    int bump()
    {
        setState(state() + 1);
        return state();
    }
};
extern const Provider<PriceFactorChangedNotifier> priceFactorChangedProvider;

// Watched by the app root; does nothing on the desktop.
extern const Provider<ValueNotifier<bool>> otherTabSessionProvider;

// The steps of the user's own logout that belong to other features.
struct UserLogoutSteps {
    // Logs the purchase-mode create-order session as "CANCEL" when it has one.
    std::function<QCoro::Task<void>()> cancelCreatePoSession;
    // Saves the pending local draft of the mode ("quote" or "purchase").
    std::function<QCoro::Task<void>(QString mode)> flushPendingDraft;
    std::function<void()> resetVideoLibraryState;
    // Saves the price search being built, first, while the session still holds.
    std::function<QCoro::Task<void>()> flushPriceSearch;
    // Closes the open drafts of every logout, forced or not, before the session
    // goes: nothing is sent, what was typed stays in the writer's local copy.
    std::function<QCoro::Task<void>()> closeOpenDrafts;
};
void installUserLogoutSteps(UserLogoutSteps steps);
const UserLogoutSteps& installedUserLogoutSteps();

// The shell's logout: saves drafts, records the logout, then forces it.
// Later calls while one runs join it (the new location is ignored).
QCoro::Task<void> performUserLogout(ProviderContainer& container, QString location);
QCoro::Task<void> performLogoutTeardown(ProviderContainer& container, QString location);
// After the user changed their own password or e-mail: no draft saved, no logout row.
QCoro::Task<void> performSecurityLogout(ProviderContainer& container);

// Runs once before the session restore of each build of the app (the
// impersonation's clean-up after an in-process restart); none by default.
using BeforeSessionRestore = std::function<QCoro::Task<void>(ProviderContainer& container)>;
void installBeforeSessionRestore(BeforeSessionRestore step);

// Overwrites the characters before the text is let go.
void wipeText(QString& text);

} // namespace ferrolyn
