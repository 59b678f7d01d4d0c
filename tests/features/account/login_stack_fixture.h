/*
 * Wires the auth service, its gateway and a provider container by hand so that their requests end
 * at one loopback server, where respond() picks the reply by function path. The reply switches are
 * read when a request arrives, so a test can change them between calls. Side effects come back as
 * plain lists and counters, filled by hooks that the constructor installs. Those hooks capture the
 * fixture's own address, so it has to stay where it was built, and the destructor unhooks them
 * before the container goes.
 */
#pragma once

// The real login holder over a loopback backend (auth functions, the
// hosted auth token endpoint and the account endpoints), for the forced
// password change and its automatic login. Records what the change does to
// the notification channels, the dialogs it shows and where it navigates.

#include "core/common/app_dialog.h"
#include "core/config/runtime_client.h"
#include "core/loading/global_loader.h"
#include "core/supabase/supabase_http.h"
#include "features/account/account_service.h"
#include "features/auth_onboarding/auth_navigation.h"
#include "features/auth_onboarding/auth_service.h"
#include "features/auth_onboarding/forced_password_migration.h"
#include "features/auth_onboarding/login_auth_notifier.h"

#include "account_test_support.h"
#include "support/async_test.h"
#include "support/backend_memory_secret_store.h"
#include "support/fake_clock.h"

#include <QTemporaryDir>

#include <chrono>

namespace ferrolyn::test {

// respond() writes the same address into its login reply by hand, so the two have to change
// together.
inline const QString kUserEmail = QStringLiteral("ann@acme.io");
inline const QString kOldPassword = QStringLiteral("Old-pass1");
inline const QString kNewPassword = QStringLiteral("Newpass22");

// A copy of the content handed to the dialog builder, taken at the moment a dialog is asked for;
// nothing is drawn.
struct ShownDialog {
    QString message;
    AppDialogStatus status;
    QStringList actions;
    std::optional<std::chrono::milliseconds> autoDismiss;
};

struct LoginStack {
    // The level the next login reply carries; the password call raises it to 2.
    int migrationLevel = 1;
    TestReply passwordReply = TestReply::json(Json::object());
    bool refuseLogin = false;
    // Read once, when the constructor builds the container; setting it later changes nothing.
    bool bundle = true;

    // Members are destroyed in reverse order, so the server, clock, transport and session store
    // outlive the auth client and service that use them.
    FunctionsBackend backend;
    FakeClock clock;
    NetworkSupabaseTransport transport;
    MemorySupabaseSessionStore sessions;
    std::unique_ptr<SupabaseAuthClient> authClient;
    QTemporaryDir dir;
    std::shared_ptr<AuthCredentialStore> credentials;
    std::shared_ptr<AuthService> service;
    std::unique_ptr<ProviderContainer> owned;

    QStringList channels; // "clear", "connect:<seller>:<id>", "await"
    QList<ShownDialog> dialogs;
    QStringList visited;
    // The highest loader count seen, next to loaderCount() for the present one: counts of 1, 2, 1,
    // 0 leave a peak of 2 and a count of 0.
    int loaderPeak = 0;
    ListenerHandle loaderListener;
    std::unique_ptr<ScopedAppDialogBuilder> dialogBuilder;

    explicit LoginStack(bool withBundle = true) : bundle(withBundle)
    {
        backend.handler = [this](const QString& function, const RecordedRequest&) { return respond(function); };
        // The token endpoint lies outside /functions/v1/, where the handler set up by
        // FunctionsBackend answers 404, so the server gets a handler that knows both.
        backend.server.setHandler([this](const RecordedRequest& r) {
            if (r.path == QLatin1String("/auth/v1/token"))
                return TestReply::json(Json{{"access_token", "access-1"}, {"refresh_token", "refresh-1"},
                                            {"token_type", "bearer"}, {"expires_in", 3600}, {"user", {{"id", "u1"}}}});
            const QString prefix = QStringLiteral("/functions/v1/");
            if (!r.path.startsWith(prefix))
                return TestReply{404, "{}"};
            // The prefix is cut off, so /functions/v1/auth/login reaches respond() as auth/login.
            return respond(r.path.mid(prefix.size()));
        });
        SupabaseAuthOptions authOptions;
        authOptions.projectUrl = QUrl(backend.server.baseUrl());
        // Without automatic refresh no token request arrives that the test didn't cause.
        authOptions.autoRefresh = false;
        authClient = std::make_unique<SupabaseAuthClient>(authOptions, transport, sessions, clock, clock);
        ApiClientOptions api;
        // The gateway, its client and the service's client all point to the one state in backend,
        // so they work with the same session.
        api.state = &backend.state;
        SupabaseAuthGatewayOptions gatewayOptions;
        gatewayOptions.state = &backend.state;
        const QString path = dir.filePath(QStringLiteral("velk_auth.dat"));
        credentials = std::make_shared<AuthCredentialStore>(std::make_shared<CredentialFileStore>(
            []() -> std::optional<QString> { return QStringLiteral("k"); }, [path] { return path; },
            UserSecretStores{std::make_shared<MemorySecretStore>(QStringLiteral("m"), 'k')}));
        AuthServiceDeps deps;
        deps.gateway = std::make_shared<SupabaseAuthGateway>(ApiClient(api), *authClient, gatewayOptions);
        deps.credentials = credentials;
        deps.api = ApiClient(api);
        deps.state = &backend.state;
        // Hands out the tenant key whatever bundle says; bundle affects just the provider override
        // below.
        deps.registry.awaitDecryptionEntity = []() -> QCoro::Task<DecryptionEntity> {
            DecryptionEntity e;
            e.decryption_key = kTenantKey;
            co_return e;
        };
        deps.loaders = BootstrapDataLoaders{};
        service = std::make_shared<AuthService>(std::move(deps));

        auto hooks = std::make_shared<NotificationChannelHooks>();
        // Each hook adds to the same list, so channels also shows the order of calls.
        // connect(false, 7) is recorded as connect:buyer:7.
        hooks->clear = [this] { channels << QStringLiteral("clear"); };
        hooks->connect = [this](bool seller, std::int64_t id) {
            channels << QStringLiteral("connect:%1:%2").arg(seller ? "seller" : "buyer").arg(id);
        };
        hooks->awaitConnected = [this]() -> QCoro::Task<void> {
            channels << QStringLiteral("await");
            co_return;
        };
        owned = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            authServiceProvider.overrideWithValue(service),
            clientConfigProvider.overrideWith([](Ref&) {
                ClientConfig config;
                config.id = QStringLiteral("mardex");
                config.name = QStringLiteral("Mardex");
                return std::make_shared<ValueNotifier<ClientConfig>>(config);
            }),
            appEnvProvider.overrideWith([](Ref&) { return std::make_shared<ValueNotifier<AppEnv>>(AppEnv::production); }),
            keyBundle(bundle),
            accountServiceProvider.overrideWith([this](Ref&) { return std::make_shared<AccountService>(backend.client()); }),
            authCredentialStoreProvider.overrideWithValue(credentials),
            notificationChannelHooksProvider.overrideWith([hooks](Ref&) {
                return std::make_shared<ValueNotifier<std::shared_ptr<const NotificationChannelHooks>>>(hooks);
            }),
        });
        // Events already queued run before the loader listener and navigator are set, so their
        // effects stay out of loaderPeak and visited.
        QCoreApplication::processEvents();
        GlobalLoaderNotifier& loader = container().read(globalLoaderProvider.key());
        loaderListener = loader.listen([this](const int&, const int& now) { loaderPeak = std::max(loaderPeak, now); });
        setAuthNavigator([this](const QString& location) { visited << location; });
        dialogBuilder = std::make_unique<ScopedAppDialogBuilder>(
            [this](QObject*, AppDialogContent content) -> QCoro::Task<std::optional<int>> {
                // Answers each dialog at once with 0, so code awaiting a choice goes on without a
                // user.
                dialogs << ShownDialog{content.message, content.status, content.actionLabels, content.autoDismissAfter};
                co_return 0;
            });
    }
    ~LoginStack()
    {
        // The listener is attached to a notifier inside the container, so it is released first.
        // The container then goes while the backend and service still exist.
        loaderListener.reset();
        setAuthNavigator({});
        owned.reset();
    }

    ProviderContainer& container() { return *owned; }
    LoginAuthNotifier& auth() { return container().read(loginAuthProvider.key()); }
    int loaderCount() { return container().read(globalLoaderProvider.key()).state(); }

    TestReply respond(const QString& function)
    {
        if (function == QLatin1String("auth/login")) {
            if (refuseLogin)
                return TestReply::json(Json{{"error", "invalid_credentials"}, {"detail", "refused"}}, 401);
            // Accepted and current terms versions are equal, so new terms don't stand in the way;
            // the migration level is the one field that varies.
            return TestReply::json(
                Json{{"user",
                      {{"id", 7}, {"email_id", "ann@acme.io"}, {"type", "BUYER"}, {"current_tnc_version", "1"},
                       {"accepted_tnc_version", "1"}, {"is_migrated_to_password", migrationLevel}}},
                     {"session", {{"refresh_token", "r0"}}}});
        }
        if (function == QLatin1String("account/password")) {
            // A refused change leaves the level alone: after a 400 the next login still carries 1,
            // after a 200 it carries 2.
            if (passwordReply.status < 300)
                migrationLevel = 2;
            return passwordReply;
        }
        return TestReply::json(Json::object());
    }

    // The user logs in by hand with the old password and is due a forced change.
    void manualLogin() { runTask(auth().submit(LoginSubmission{kUserEmail, kOldPassword}, false)); }

    // The sealed bodies of the login calls, opened, in order.
    QList<Json> loginBodies() const
    {
        // Refused logins are included, since the server records requests whatever the reply. A
        // body that isn't sealed makes openSealed() throw instead of being skipped.
        QList<Json> out;
        for (const RecordedRequest& r : backend.server.requests()) {
            if (r.path == QLatin1String("/functions/v1/auth/login"))
                out << openSealed(r.body);
        }
        return out;
    }
};

} // namespace ferrolyn::test
