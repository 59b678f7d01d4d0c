/*
 * Moves the login state between idle, loading, success and failure by awaiting the auth service
 * and publishing the outcome with setState. Methods that publish after a suspension first check an
 * AliveGuard taken at entry, because the notifier may be gone by then. The session restore also
 * compares the count of completed logouts, so a restore overtaken by a logout publishes nothing.
 * The user's own logout runs the installed feature steps, records the logout and then forces it,
 * while the security logout goes straight to the forced one. Single flights keep either logout
 * from running twice at once.
 */
#include "features/auth_onboarding/login_auth_notifier.h"

#include "core/config/runtime_client.h"
#include "core/logging/logging.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/auth_service.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcLoginState, "ferrolyn.auth.state")

namespace ferrolyn {

namespace {

void logNotifierFlow(const QString& message)
{
    qCInfo(lcLoginState).noquote() << "[AUTH_FLOW] " + message;
}

QString statusName(LoginAuthStatus status)
{
    // There is no default case, so a compiler can warn when a status is added without a name here;
    // the return after the switch covers values outside the enum.
    switch (status) {
    case LoginAuthStatus::idle: return QStringLiteral("idle");
    case LoginAuthStatus::loading: return QStringLiteral("loading");
    case LoginAuthStatus::success: return QStringLiteral("success");
    case LoginAuthStatus::failure: return QStringLiteral("failure");
    }
    return QString();
}

// The static is built on the first call, so installing steps does not depend on the order in which
// other globals are initialised.
UserLogoutSteps& logoutSteps()
{
    static UserLogoutSteps steps;
    return steps;
}

SingleFlight<void>& userLogoutFlight()
{
    static SingleFlight<void> flight;
    return flight;
}

// Matches the page itself and the paths below it: "/create-po" and "/create-po/12" pass,
// "/create-po-list" does not.
bool isOnPurchasingPage(const QString& location)
{
    return location == QLatin1String("/create-po") || location.startsWith(QLatin1String("/create-po/"));
}

QCoro::Task<void> userLogout(ProviderContainer* container, QString location)
{
    // Read before the teardown, which suspends and leaves room for a forced logout to finish. With
    // 3 here and 4 afterwards the session is already gone and the second one is skipped; with 3
    // both times it goes ahead.
    const std::uint64_t before = container->read(loginAuthProvider.key()).completedLogouts();
    co_await performLogoutTeardown(*container, location);
    LoginAuthNotifier& auth = container->read(loginAuthProvider.key());
    // A forced logout that finished meanwhile already tore the session down.
    if (auth.completedLogouts() != before) {
        logNotifierFlow(QStringLiteral("performUserLogout() — already logged out meanwhile, no second teardown"));
        co_return;
    }
    co_await auth.forceLogout();
}

} // namespace

// The fill has to come first, since after clear() there are no characters left to overwrite.
// QString shares its buffers, and fill() detaches from a shared one, so other holders of the same
// text keep theirs.
void wipeText(QString& text)
{
    text.fill(QChar(0));
    text.clear();
    text.squeeze();
}

BeforeSessionRestore& installedBeforeSessionRestore()
{
    static BeforeSessionRestore step;
    return step;
}

void installBeforeSessionRestore(BeforeSessionRestore step) { installedBeforeSessionRestore() = std::move(step); }

LoginAuthNotifier::LoginAuthNotifier(ProviderContainer& container) : m_container(container) {}

AuthService& LoginAuthNotifier::service()
{
    return m_container.read(authServiceProvider.key());
}

// An empty tenant id counts like a missing one: tenantId "" with id "acme" gives "acme".
QString LoginAuthNotifier::tenant() const
{
    const ClientConfig& config = m_container.read(clientConfigProvider.key()).state();
    return config.tenantId && !config.tenantId->isEmpty() ? *config.tenantId : config.id;
}

QString LoginAuthNotifier::clientName() const
{
    return m_container.read(clientConfigProvider.key()).state().name;
}

void LoginAuthNotifier::forgetManualPassword()
{
    // Resetting the optional alone would free the characters without overwriting them.
    if (m_manualLoginPassword)
        wipeText(*m_manualLoginPassword);
    m_manualLoginPassword.reset();
}

// The submission is taken by value, so it lives in the coroutine's own frame across the login call
// and its password can be wiped there. The state shows loading, with the old user and error
// cleared, until the service's answer replaces it whole.
QCoro::Task<void> LoginAuthNotifier::submit(LoginSubmission submission, bool isAutoLogin)
{
    const AliveGuard alive = m_lifetime.guard();
    setState(state().copyWith(LoginAuthStatus::loading, std::nullopt, true, true));
    const QString tenantId = tenant();
    const QString name = clientName();
    LoginAuthState result = co_await service().login(submission, !isAutoLogin, tenantId, name);
    if (!alive) {
        wipeText(submission.password);
        co_return;
    }
    setState(result);
    // Drops a password kept from an earlier submission whatever this result is, so a failed or
    // automatic login leaves none to be taken.
    forgetManualPassword();
    // Kept only for the forced password change, which needs the current password.
    if (!isAutoLogin && result.status == LoginAuthStatus::success && result.user
        && result.user->isMigratedToPassword <= 1)
        m_manualLoginPassword = submission.password;
    // The password kept above shares its buffer with this one; the wipe detaches first, so the
    // kept copy survives it.
    wipeText(submission.password);
}

QCoro::Task<void> LoginAuthNotifier::bootstrapSession()
{
    if (m_bootstrapStarted) {
        logNotifierFlow(QStringLiteral("bootstrapSession() — already started, no-op"));
        co_return;
    }
    // Set before the first suspension, so a second caller returns at once and does not wait for
    // the running restore.
    m_bootstrapStarted = true;
    if (state().sessionReady && state().user)
        co_return;
    const AliveGuard alive = m_lifetime.guard();
    // Sampled before the first suspension, so a logout that completes during any of the three
    // waits below shows as a changed count.
    const std::uint64_t logoutsBefore = m_completedLogouts;
    setState(state().copyWith(LoginAuthStatus::loading, std::nullopt, true));
    co_await m_container.read(decryptionEntityStateProvider.key()).awaitLoaded();
    if (!alive)
        co_return;
    // Without an installed step the std::function is empty and tests false; calling it would
    // throw.
    if (const BeforeSessionRestore& before = installedBeforeSessionRestore()) {
        co_await before(m_container);
        if (!alive)
            co_return;
    }
    const QString tenantId = tenant();
    const QString name = clientName();
    const auto restored = co_await service().restoreSession(tenantId, name);
    if (!alive)
        co_return;
    // A logout while the session was being restored ended that session: its
    // user must not come back (nor undo a sign-in begun since).
    if (m_completedLogouts != logoutsBefore) {
        logNotifierFlow(QStringLiteral("bootstrapSession() — logged out meanwhile, the restored session is dropped"));
        co_return;
    }
    // An empty result becomes idle, which ends the loading state published at the start.
    setState(restored ? *restored : LoginAuthState::idle());
}

void LoginAuthNotifier::queueAutoLogin(const QString& email, const QString& password)
{
    m_pendingAutoLogin = LoginSubmission{email, password};
}

std::optional<LoginSubmission> LoginAuthNotifier::takePendingAutoLogin()
{
    // Empties the slot while handing its content over, so a second call returns nothing until
    // another login is queued.
    return std::exchange(m_pendingAutoLogin, std::nullopt);
}

std::optional<QString> LoginAuthNotifier::takeManualLoginPassword()
{
    return std::exchange(m_manualLoginPassword, std::nullopt);
}

QCoro::Task<LoginAuthState> LoginAuthNotifier::switchSession(QString refreshToken)
{
    co_return co_await switchSession(std::move(refreshToken), false);
}

// Only a success is published: after a failed switch the current state stays as it was, and the
// caller learns of the failure from the returned value. That value is returned even when the
// notifier is gone.
QCoro::Task<LoginAuthState> LoginAuthNotifier::switchSession(QString refreshToken, bool isImpersonating)
{
    const AliveGuard alive = m_lifetime.guard();
    const QString tenantId = tenant();
    LoginAuthState result = co_await service().switchActiveSession(isImpersonating, std::move(refreshToken), tenantId);
    if (alive && result.status == LoginAuthStatus::success)
        setState(result);
    co_return result;
}

QCoro::Task<void> LoginAuthNotifier::forceLogout()
{
    const auto start = [this] { return runForceLogout(); };
    co_await m_forceLogout.run(start);
}

QCoro::Task<void> LoginAuthNotifier::endRefusedSession()
{
    const AliveGuard alive = m_lifetime.guard();
    co_await forceLogout();
    // Only over the logout's own idle state: a sign-in begun since wins.
    if (alive && state().status == LoginAuthStatus::idle)
        setState(LoginAuthState::failure(kSessionEndedMessage));
}

// Failures of the draft closing and of the service teardown are logged and go no further, so
// neither keeps a living notifier from reaching idle.
QCoro::Task<void> LoginAuthNotifier::runForceLogout()
{
    const AliveGuard alive = m_lifetime.guard();
    logNotifierFlow(QStringLiteral("forceLogout() — bootstrapStarted=%1, status=%2")
             .arg(m_bootstrapStarted ? "true" : "false", statusName(state().status)));
    forgetManualPassword();
    // While the user is still signed in, so the local copies stay theirs.
    if (const UserLogoutSteps steps = logoutSteps(); steps.closeOpenDrafts) {
        try {
            co_await steps.closeOpenDrafts();
        } catch (...) {
            logNotifierFlow(QStringLiteral("forceLogout() — closing the open drafts failed: ")
                            + describeException(std::current_exception()));
        }
        if (!alive)
            co_return;
    }
    try {
        co_await service().forceLogoutTeardown();
    } catch (...) {
        logNotifierFlow(QStringLiteral("forceLogout() — teardown failed: ") + describeException(std::current_exception()));
    }
    if (!alive)
        co_return;
    // Set even if no bootstrap ever ran, so that a later bootstrapSession() does not restore
    // anything after this logout.
    m_bootstrapStarted = true;
    // Raised before the state changes, so a listener reacting to idle already reads the new count.
    ++m_completedLogouts;
    setState(LoginAuthState::idle());
    logNotifierFlow(QStringLiteral("forceLogout() — done, bootstrapStarted=true"));
}

QCoro::Task<void> LoginAuthNotifier::recordLogout()
{
    co_await service().recordLogout();
}

// Replaces one field in a copy of the user. Without a user it does nothing, so a call arriving
// after a logout cannot bring one back.
void LoginAuthNotifier::setOnboardSource(const QString& source)
{
    if (state().user)
        setState(state().copyWith(std::nullopt, state().user->copyWith(std::nullopt, std::nullopt, std::nullopt, source)));
}

void LoginAuthNotifier::setAcceptedTncVersion(const QString& version)
{
    if (state().user)
        setState(state().copyWith(std::nullopt, state().user->copyWith(version, std::nullopt, std::nullopt, std::nullopt)));
}

// PostLoginUser::copyWith takes the rate before the flag, the reverse of the order here. Swapped
// arguments would still compile, because bool and double convert into each other's optional.
void LoginAuthNotifier::applyPriceFactor(bool isDiscounted, double rate)
{
    if (state().user)
        setState(state().copyWith(std::nullopt, state().user->copyWith(std::nullopt, rate, isDiscounted, std::nullopt)));
}

std::optional<QString> LoginAuthNotifier::currentRefreshTokenForHandoff()
{
    return service().currentSessionRefreshToken();
}

void installUserLogoutSteps(UserLogoutSteps steps)
{
    logoutSteps() = std::move(steps);
}

const UserLogoutSteps& installedUserLogoutSteps()
{
    return logoutSteps();
}

QCoro::Task<void> performUserLogout(ProviderContainer& container, QString location)
{
    // The running logout keeps this pointer and its own copy of the location, so the container
    // must outlive the flight.
    ProviderContainer* c = &container;
    const auto start = [c, location] { return userLogout(c, location); };
    co_await userLogoutFlight().run(start);
}

// Each installed step has its own try block, so one that fails is logged and the next still runs.
// The logout is recorded last, and userLogout() forces the logout only after this has returned.
QCoro::Task<void> performLogoutTeardown(ProviderContainer& container, QString location)
{
    const UserLogoutSteps steps = logoutSteps();
    if (steps.flushPriceSearch) {
        try {
            co_await steps.flushPriceSearch();
        } catch (...) {
            logNotifierFlow(QStringLiteral("logout price search save failed: ") + describeException(std::current_exception()));
        }
    }
    if (isOnPurchasingPage(location) && steps.cancelCreatePoSession) {
        try {
            co_await steps.cancelCreatePoSession();
        } catch (...) {
            logNotifierFlow(QStringLiteral("logout create-po CANCEL failed: ") + describeException(std::current_exception()));
        }
    }
    // A failed "quote" flush is caught inside the loop, so "purchase" still gets its turn.
    for (const QString& mode : {QStringLiteral("quote"), QStringLiteral("purchase")}) {
        if (!steps.flushPendingDraft)
            break;
        try {
            co_await steps.flushPendingDraft(mode);
        } catch (...) {
            logNotifierFlow(QStringLiteral("logout draft flush (") + mode + QStringLiteral(") failed: ")
                 + describeException(std::current_exception()));
        }
    }
    try {
        if (steps.resetVideoLibraryState)
            steps.resetVideoLibraryState();
    } catch (...) {
        logNotifierFlow(QStringLiteral("logout video-library reset failed: ") + describeException(std::current_exception()));
    }
    co_await container.read(loginAuthProvider.key()).recordLogout();
}

QCoro::Task<void> performSecurityLogout(ProviderContainer& container)
{
    logNotifierFlow(QStringLiteral("performSecurityLogout() — calling forceLogout()"));
    co_await container.read(loginAuthProvider.key()).forceLogout();
}

const Provider<LoginAuthNotifier> loginAuthProvider{
    "loginAuthProvider", [](Ref& ref) { return std::make_shared<LoginAuthNotifier>(ref.container()); }};

const Provider<ValueNotifier<std::optional<PostLoginUser>>> currentUserProvider{
    "currentUserProvider", [](Ref& ref) {
        // Seeded with the user of the moment, since the listener below handles only later changes.
        // It holds a raw pointer and adds no owner, so the notifier must outlive it.
        auto holder = std::make_shared<ValueNotifier<std::optional<PostLoginUser>>>(ref.watch(loginAuthProvider).state().user);
        ValueNotifier<std::optional<PostLoginUser>>* raw = holder.get();
        ref.listen(loginAuthProvider, [raw](const LoginAuthState&, const LoginAuthState& next) { raw->set(next.user); });
        return holder;
    }};

const Provider<PriceFactorChangedNotifier> priceFactorChangedProvider{
    "priceFactorChangedProvider", [](Ref&) { return std::make_shared<PriceFactorChangedNotifier>(); }};

const Provider<ValueNotifier<bool>> otherTabSessionProvider{
    "otherTabSessionProvider", [](Ref&) { return std::make_shared<ValueNotifier<bool>>(false); }};

} // namespace ferrolyn
