#include "features/admin/users/impersonation.h"

#include "core/loading/global_loader.h"
#include "core/logging/logging.h"
#include "core/network/api_client.h"
#include "core/network/app_network_state.h"
#include "core/network/models/api_exception.h"
#include "core/supabase/supabase_client.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/velk_auth_file_storage.h"

namespace ferrolyn {

namespace impersonation_detail {

QString textOf(const Json& row, const char* key)
{
    if (!row.is_object() || !row.contains(key) || row.at(key).is_null())
        return QString();
    const Json& v = row.at(key);
    if (v.is_string())
        return QString::fromStdString(v.get<std::string>());
    return QString::fromStdString(v.dump());
}

// A server's refusal (an error status) as its message; anything else is not one.
std::optional<QString> serverRefusal(const HttpFailure& failure)
{
    if (const auto* server = dynamic_cast<const ServerApiException*>(apiExceptionOf(failure)))
        return server->message();
    return std::nullopt;
}

ImpersonationSession appSession(ProviderContainer& container)
{
    ProviderContainer* c = &container;
    ImpersonationSession s;
    s.currentUserId = [c]() -> std::optional<std::int64_t> {
        const LoginAuthState& login = c->read(loginAuthProvider).state();
        if (!login.user)
            return std::nullopt;
        return login.user->userId;
    };
    s.currentRefreshToken = [c] { return c->read(loginAuthProvider).currentRefreshTokenForHandoff(); };
    s.switchSession = [c](QString token, bool impersonating) {
        return c->read(loginAuthProvider).switchSession(std::move(token), impersonating);
    };
    s.recordLogout = [c] { return c->read(loginAuthProvider).recordLogout(); };
    s.forceLogout = [c] { return c->read(loginAuthProvider).forceLogout(); };
    s.setImpersonator = [](std::optional<QString> id) {
        AppNetworkState::instance().impersonatorId = id.value_or(QString());
    };
    s.setPersistenceSuppressed = [](bool on) { setSessionPersistenceSuppressed(on); };
    s.showLoader = [c] { c->read(globalLoaderProvider).show(); };
    s.hideLoader = [c] { c->read(globalLoaderProvider).hide(); };
    return s;
}

} // namespace impersonation_detail

ImpersonableUser ImpersonableUser::fromJson(const Json& row)
{
    using impersonation_detail::textOf;
    ImpersonableUser u;
    if (row.is_object() && row.contains("id") && row.at("id").is_number())
        u.id = static_cast<std::int64_t>(row.at("id").get<double>());
    u.firstName = textOf(row, "first_name");
    u.lastName = textOf(row, "last_name");
    u.email = textOf(row, "email_id");
    u.type = textOf(row, "type");
    if (row.is_object() && row.contains("company_id") && !row.at("company_id").is_null())
        u.companyId = textOf(row, "company_id");
    return u;
}

ImpersonationBackend impersonationBackendOver(std::shared_ptr<ApiClient> client)
{
    ImpersonationBackend b;
    b.listUsers = [client]() -> QCoro::Task<std::vector<ImpersonableUser>> {
        const HttpResponse response = co_await client->transport.get(QStringLiteral("admin/impersonation/users"));
        std::vector<ImpersonableUser> users;
        if (response.data.is_array())
            for (const Json& row : response.data)
                if (row.is_object())
                    users.push_back(ImpersonableUser::fromJson(row));
        co_return users;
    };
    b.start = [client](std::int64_t userId) -> QCoro::Task<ImpersonationStartOutcome> {
        Json body = Json::object();
        body["user_id"] = userId;
        std::optional<QString> refused;
        QString token;
        try {
            const HttpResponse response =
                co_await client->transport.post(QStringLiteral("admin/impersonation/start"), HttpBody(body));
            token = impersonation_detail::textOf(response.data, "refresh_token");
        } catch (const HttpFailure& failure) {
            refused = impersonation_detail::serverRefusal(failure);
            if (!refused)
                throw;
        }
        if (refused)
            co_return ImpersonationStartError{*refused};
        co_return ImpersonationStartSuccess{token};
    };
    b.exit = [client]() -> QCoro::Task<void> {
        co_await client->transport.post(QStringLiteral("admin/impersonation/exit"), HttpBody(Json::object()));
    };
    return b;
}

const Provider<ImpersonationBackend> impersonationBackendProvider(
    "impersonationBackendProvider",
    [](Ref&) { return std::make_shared<ImpersonationBackend>(impersonationBackendOver(std::make_shared<ApiClient>())); });

const Provider<ImpersonationSession> impersonationSessionProvider(
    "impersonationSessionProvider", [](Ref& ref) {
        return std::make_shared<ImpersonationSession>(impersonation_detail::appSession(ref.container()));
    });

ImpersonationNotifier::ImpersonationNotifier(ProviderContainer& container)
    : Notifier<std::optional<ImpersonationState>>(std::nullopt), m_container(container)
{
}

ImpersonationSession& ImpersonationNotifier::session() { return m_container.read(impersonationSessionProvider); }

void ImpersonationNotifier::setStarting(bool starting)
{
    if (m_starting == starting)
        return;
    m_starting = starting;
    Q_EMIT changed();
}

void ImpersonationNotifier::clear() { setState(std::nullopt); }

QCoro::Task<void> ImpersonationNotifier::restoreAdminAfterFailedStart(QString adminToken)
{
    ImpersonationSession& s = session();
    const LoginAuthState restored = co_await s.switchSession(std::move(adminToken), false);
    if (restored.status != LoginAuthStatus::success)
        co_await s.forceLogout();
}

QCoro::Task<ImpersonationStartOutcome> ImpersonationNotifier::start(ImpersonableUser user)
{
    ImpersonationSession s = session();
    s.showLoader();
    setStarting(true);
    // Lowers the flag and the loader on every way out, a thrown one included.
    struct EndOfStart {
        ImpersonationNotifier* self;
        ImpersonationSession* s;
        ~EndOfStart()
        {
            self->setStarting(false);
            s->hideLoader();
        }
    } end{this, &s};

    const std::optional<std::int64_t> adminId = s.currentUserId();
    const std::optional<QString> adminToken = s.currentRefreshToken();
    if (!adminToken || adminToken->isEmpty())
        co_return ImpersonationStartError{QString::fromUtf8(kImpersonationNoAdminSession)};

    ImpersonationBackend& backend = m_container.read(impersonationBackendProvider);
    const ImpersonationStartOutcome outcome = co_await backend.start(user.id);
    if (std::holds_alternative<ImpersonationStartError>(outcome))
        co_return outcome;
    const QString targetToken = std::get<ImpersonationStartSuccess>(outcome).refreshToken;

    s.setPersistenceSuppressed(true);
    s.setImpersonator(adminId ? std::optional<QString>(QString::number(*adminId)) : std::nullopt);

    LoginAuthState switched;
    std::exception_ptr thrown;
    try {
        switched = co_await s.switchSession(targetToken, true);
    } catch (...) {
        thrown = std::current_exception();
    }
    if (thrown) {
        s.setImpersonator(std::nullopt);
        s.setPersistenceSuppressed(false);
        co_await restoreAdminAfterFailedStart(*adminToken);
        std::rethrow_exception(thrown);
    }
    if (switched.status != LoginAuthStatus::success) {
        s.setPersistenceSuppressed(false);
        s.setImpersonator(std::nullopt);
        co_await restoreAdminAfterFailedStart(*adminToken);
        const QString message = switched.errorMessage && !switched.errorMessage->isEmpty()
                                    ? *switched.errorMessage
                                    : QString::fromUtf8(kImpersonationCouldNotStart);
        co_return ImpersonationStartError{message};
    }
    setState(ImpersonationState{*adminToken, user.email, switched.postLoginRoute});
    co_return outcome;
}

QCoro::Task<void> ImpersonationNotifier::exit()
{
    if (!state())
        co_return;
    ImpersonationSession s = session();
    s.showLoader();
    struct HideOnExit {
        ImpersonationSession* s;
        ~HideOnExit() { s->hideLoader(); }
    } hide{&s};

    // From here the impersonated session's requests may be refused: that ends
    // the impersonation, not the staff user's session that comes back.
    struct EndingSession {
        AppNetworkState& network = AppNetworkState::instance();
        EndingSession() { network.endingAccessToken = network.accessToken; }
        ~EndingSession() { network.endingAccessToken.clear(); }
    } ending;

    const QString adminToken = state()->adminRefreshToken;
    co_await s.recordLogout();
    // The server ends the impersonated session; a failure here must not keep the staff user out.
    try {
        co_await m_container.read(impersonationBackendProvider).exit();
    } catch (...) {
        qCWarning(lcApp).noquote() << "[impersonation] the server did not confirm the end of the session:"
                                   << describeException(std::current_exception());
    }
    setState(std::nullopt);
    s.setImpersonator(std::nullopt);
    s.setPersistenceSuppressed(false);
    const LoginAuthState restored = co_await s.switchSession(adminToken, false);
    if (restored.status != LoginAuthStatus::success)
        co_await s.forceLogout();
}

const Provider<ImpersonationNotifier> impersonationProvider(
    "impersonationProvider", [](Ref& ref) { return std::make_shared<ImpersonationNotifier>(ref.container()); });

QCoro::Task<void> endImpersonationLeftByRestart(ProviderContainer& container)
{
    AppNetworkState& network = AppNetworkState::instance();
    if (!network.isImpersonating() && !sessionPersistenceSuppressed())
        co_return;
    qCInfo(lcApp) << "[impersonation] restarted while impersonating: ending the impersonated session";
    ImpersonationBackend backend = container.read(impersonationBackendProvider);
    if (network.hasAccessToken()) {
        try {
            co_await backend.exit();
        } catch (...) {
            qCWarning(lcApp).noquote() << "[impersonation] ending the left-over session failed:"
                                       << describeException(std::current_exception());
        }
    }
    // Dropped while persistence is still suppressed, so the stored staff session stays on disk.
    setSessionPersistenceSuppressed(true);
    if (SupabaseClient::isInitialized()) {
        try {
            co_await SupabaseClient::instance().auth().signOut();
        } catch (...) {
            qCWarning(lcApp).noquote() << "[impersonation] dropping the left-over session failed:"
                                       << describeException(std::current_exception());
        }
    }
    network.impersonatorId.clear();
    network.clearSession();
    setSessionPersistenceSuppressed(false);
}

const Provider<ImpersonateSearchNotifier> impersonateSearchProvider(
    "impersonateSearchProvider", [](Ref&) { return std::make_shared<ImpersonateSearchNotifier>(); },
    ProviderOptions{true});

std::vector<ImpersonableUser> filterImpersonableUsers(const std::vector<ImpersonableUser>& users, const QString& search)
{
    const QString needle = search.trimmed().toLower();
    if (needle.isEmpty())
        return users;
    std::vector<ImpersonableUser> kept;
    for (const ImpersonableUser& u : users)
        if (u.firstName.toLower().contains(needle) || u.lastName.toLower().contains(needle)
            || u.email.toLower().contains(needle))
            kept.push_back(u);
    return kept;
}

ImpersonableUsersNotifier::ImpersonableUsersNotifier(ProviderContainer& container)
    : Notifier<ImpersonableUsersState>(ImpersonableUsersState{}), m_container(container)
{
}

QCoro::Task<void> ImpersonableUsersNotifier::load()
{
    const AliveGuard alive = m_lifetime.guard();
    setState(ImpersonableUsersState{});
    ImpersonationBackend backend = m_container.read(impersonationBackendProvider);
    ImpersonableUsersState next;
    next.loading = false;
    try {
        next.users = co_await backend.listUsers();
    } catch (const HttpFailure& failure) {
        const ApiException* api = apiExceptionOf(failure);
        next.error = api ? api->message() : failure.message;
    } catch (...) {
        next.error = describeException(std::current_exception());
    }
    if (alive)
        setState(std::move(next));
}

const Provider<ImpersonableUsersNotifier> impersonableUsersProvider(
    "impersonableUsersProvider", [](Ref& ref) { return std::make_shared<ImpersonableUsersNotifier>(ref.container()); },
    ProviderOptions{true});

} // namespace ferrolyn
