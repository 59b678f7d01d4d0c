/*
 * Drives the login service against a loopback HTTP server and checks sign-in, restore, session
 * switching and logout as a whole. LoginFlow answers requests from reply fields that a test can
 * replace, and its registry writes the traced feature hooks to a list, so that their order and
 * number can be compared. Holder puts the login state on top, for tests in which bootstrap,
 * sign-in and logout meet. Some settings and hooks are process-wide and are put back by
 * LoginFlow's destructor, so two flows must not be alive at once.
 */
#include "core/config/runtime_client.h"
#include "core/network/service_config.h"
#include "core/network/session_recovery.h"
#include "core/services/backend_crash_reports.h"
#include "core/services/raygun_service.h"
#include "core/providers/core_providers.h"
#include "core/storage/preferences.h"
#include "core/supabase/supabase_http.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/auth_service.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/velk_auth_file_storage.h"
#include "support/async_test.h"
#include "support/backend_memory_secret_store.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LogCapture;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::MemorySecretStore;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::runTask;
using ferrolyn::test::startTask;
using ferrolyn::test::TestReply;

namespace {

// Only the decryption bundle carries this key. The credential file of the flow uses the inner key
// "k", so the two do not depend on each other.
const QString kSealingKey = QStringLiteral("tenant-decryption-key");
const QString kEmail = QStringLiteral("ann@acme.io");
const QString kPassword = QStringLiteral("Secret-99");
const QString kClient = QStringLiteral("Mardex");

// The default user has nothing pending: both terms versions are "3" and level 2 asks for no
// password change, so the route is /home. A test that wants another route changes one of these
// fields.
Json buyerUser(int migrated = 2)
{
    return Json{{"id", 7},
                {"email_id", "ann@acme.io"},
                {"first_name", "Ann"},
                {"last_name", "Lee"},
                {"type", "BUYER"},
                {"current_tnc_version", "3"},
                {"accepted_tnc_version", "3"},
                {"is_migrated_to_password", migrated}};
}

// Lower case on purpose of the comparison: the buyer's type is in capitals, and routes must come
// out the same for "seller" and "SELLER".
Json sellerUser()
{
    Json u = buyerUser();
    u["type"] = "seller";
    return u;
}

// The session part holds only a refresh token, so an access token has to come from the token
// endpoint. That is why a successful login ends with "access-1" from tokenReply().
TestReply loginOk(const Json& user)
{
    return TestReply::json(Json{{"user", user}, {"role", "buyer"}, {"session", {{"refresh_token", "r0"}}}});
}

TestReply edgeFailure(int status, const char* code)
{
    return TestReply::json(Json{{"error", code}, {"detail", "refused"}}, status);
}

QByteArray tokenReply()
{
    return dumpJson(Json{{"access_token", "access-1"}, {"refresh_token", "refresh-1"}, {"token_type", "bearer"},
                         {"expires_in", 3600}, {"user", {{"id", "auth-user-1"}}}});
}

// These tokens end in 0 while tokenReply() gives tokens ending in 1, so a persisted session can be
// told from one fetched during the test.
QString persistedSession()
{
    return QString::fromUtf8(dumpJson(Json{{"access_token", "access-0"}, {"refresh_token", "refresh-0"},
                                          {"token_type", "bearer"}, {"expires_in", 3600}, {"expires_at", 1705400000},
                                          {"user", {{"id", "auth-user-1"}}}}));
}

// The auth service over a loopback backend, with every registry entry traced.
struct LoginFlow {
    // Members are destroyed in reverse order, so the service, the gateway and the auth client go
    // before the transport, session store, clock and state they refer to. Keep that order when
    // adding one.
    LoopbackHttpServer server;
    ferrolyn::test::FakeClock clock;
    NetworkSupabaseTransport transport;
    MemorySupabaseSessionStore sessions;
    AppNetworkState state;
    QTemporaryDir dir;
    std::shared_ptr<MemorySecretStore> secrets = std::make_shared<MemorySecretStore>(QStringLiteral("memory"), 'k');
    std::shared_ptr<CredentialFileStore> files;
    std::shared_ptr<AuthCredentialStore> credentials;
    std::unique_ptr<SupabaseAuthClient> auth;
    std::shared_ptr<SupabaseAuthGateway> gateway;
    MemoryPreferenceStore preferences;
    std::unique_ptr<AuthService> service;
    QStringList trace;

    // The replies are looked up when a request arrives, so a test can assign a new one after
    // construction and again between two logins.
    TestReply login = loginOk(buyerUser());
    TestReply sessionCheck = TestReply::json(Json{{"user", buyerUser()}});
    TestReply pickup = TestReply::json(Json{{"line1", "1 Dock Rd"}});
    // This runs inside the product catalogue loader. A body that throws makes the load fail, and
    // one that calls back into the login state creates an overlap at that point.
    std::function<void()> catalogue = [] {};

    // The handler is handed over before the other members exist, as the server is the first of
    // them. It uses them only once a request comes in, so none may be sent until they are built.
    LoginFlow()
        : server([this](const RecordedRequest& r) { return respond(r); })
    {
        // Tests read the JSON of sent reports back from the recorded requests, which needs the
        // bodies kept.
        server.setKeepBodies(true);
        ServiceSettings settings;
        settings.functionsBaseUrl = server.baseUrl() + QStringLiteral("/functions/v1/");
        settings.publishableKey = QStringLiteral("pk-test");
        // This override holds for the whole process. It sends function calls to the loopback
        // server, where respond() sees them under /functions/v1/.
        ServiceConfig::overrideSettings(settings);
        SupabaseAuthOptions options;
        options.projectUrl = QUrl(server.baseUrl());
        options.apiKey = QStringLiteral("pk-test");
        // Refreshing by itself, the client could send token requests that no test step asked for.
        options.autoRefresh = false;
        auth = std::make_unique<SupabaseAuthClient>(options, transport, sessions, clock, clock);
        ApiClientOptions api;
        api.state = &state;
        SupabaseAuthGatewayOptions gatewayOptions;
        gatewayOptions.state = &state;
        // The logout record is always answered here: a slow run must not give up on it before it is sent.
        gatewayOptions.logoutTimeoutMs = 30'000;
        gateway = std::make_shared<SupabaseAuthGateway>(ApiClient(api), *auth, gatewayOptions);
        const QString path = dir.filePath(QStringLiteral("velk_auth.dat"));
        files = std::make_shared<CredentialFileStore>([]() -> std::optional<QString> { return QStringLiteral("k"); },
                                                      [path] { return path; }, UserSecretStores{secrets});
        credentials = std::make_shared<AuthCredentialStore>(files);
        state.tenantId = QStringLiteral("mardex");
        // An address is stored in advance so that a test can see the teardown remove it.
        preferences.setString(LastLoginEmailStore::key(), kEmail);

        AuthServiceDeps deps;
        deps.credentials = credentials;
        deps.gateway = gateway;
        deps.api = ApiClient(api);
        deps.preferences = &preferences;
        deps.state = &state;
        deps.registry = tracedRegistry();
        BootstrapDataLoaders loaders;
        loaders.fetchProductCatalog = [this] { return traced(QStringLiteral("productCatalog"), catalogue); };
        loaders.fetchProductTagMapping = [this] { return traced(QStringLiteral("productTagMapping"), [] {}); };
        deps.loaders = loaders;
        service = std::make_unique<AuthService>(std::move(deps));
        // Crash reports raised for failing steps are dropped here, because several tests make
        // steps fail on purpose.
        setBackendCrashSink([](std::exception_ptr, const QStringList&, const Json&) {});
    }
    // The body runs while the members still exist. It resets the crash sink, session recovery,
    // service settings and the crash reporter's user, which would otherwise carry over into the
    // next test of the process.
    ~LoginFlow()
    {
        setBackendCrashSink({});
        resetSessionRecoveryForTesting();
        ServiceConfig::resetSettings();
        RaygunService::resetForTesting();
    }

    // A static function with parameters by value, since a coroutine copies those into its own
    // frame: label and body live until the task ends. Only the list behind the pointer must
    // outlive it. The label is added before the body runs, so a step that throws is traced too.
    static QCoro::Task<void> traceTask(QStringList* trace, QString label, std::function<void()> body)
    {
        trace->append(label);
        body();
        co_return;
    }
    QCoro::Task<void> traced(QString label, std::function<void()> body) { return traceTask(&trace, label, body); }

    // Starts from a registry that does nothing and replaces the hooks the tests look at. The
    // decryption entity and the device details are fixed answers and leave no trace.
    AuthFeatureRegistry tracedRegistry()
    {
        AuthFeatureRegistry r = AuthFeatureRegistry::noop();
        r.awaitDecryptionEntity = [] { return bundle(); };
        r.loadDeviceInfo = [] { return device(); };
        // Asked for at call time, like referenceData below, so a test can change either after the
        // service was built with this registry.
        r.isDuvanelClient = [this] { return duvanel; };
        r.onReferenceDataFetch = [this] { return traced(QStringLiteral("referenceData"), referenceData); };
        // The label is kept as a bare pointer, which works because the callers pass string
        // literals.
        auto user = [this](const char* label) {
            return [this, label](const PostLoginUser&) { return traced(QString::fromLatin1(label), [] {}); };
        };
        auto plain = [this](const char* label) { return [this, label] { return traced(QString::fromLatin1(label), [] {}); }; };
        r.onSellerOrdersFetch = user("sellerOrders");
        r.onSellerSettingsFetch = user("sellerSettings");
        r.onBuyerSettingsFetch = user("buyerSettings");
        r.onSellerPickupAddressLoaded = [this](const Json&) { return traced(QStringLiteral("pickupLoaded"), [] {}); };
        r.onAdminCheckoutConfigFetch = plain("adminCheckoutConfig");
        r.onSavedSearchesFetch = user("savedSearches");
        r.onQuotesFetch = user("quotes");
        r.onDeletedItemsFetch = plain("deletedItemsReal");
        r.onTeamsLink = plain("teamsLink");
        r.onCatalogUpdateRealtimeConnect = plain("catalogUpdateRealtime");
        r.onCheckoutConfigRealtimeConnect = user("checkoutConfigRealtime");
        r.onNotificationRealtimeConnect = user("notificationRealtime");
        // Each entry pairs a label with a pointer to the hook inside `r`, so assigning through the
        // pointer changes the registry itself. The new hooks capture the flow, not `r`, and stay
        // valid when `r` is returned.
        for (auto& [label, reset] : r.resets()) {
            const QString name = QString::fromLatin1(label);
            *reset = [this, name] {
                // Traced before the throw, so a failing reset still shows up in the list at its
                // place in the order.
                trace << name;
                if (failingReset == name)
                    throw std::runtime_error("reset failed");
            };
        }
        return r;
    }

    static QCoro::Task<DecryptionEntity> bundle()
    {
        DecryptionEntity e;
        e.decryption_key = kSealingKey;
        co_return e;
    }
    static QCoro::Task<DeviceInfo> device()
    {
        co_return DeviceInfo{QStringLiteral("dev-1"), QStringLiteral("2.4.0"), QStringLiteral("Linux"),
                             QStringLiteral("ui-1"), QString()};
    }

    // Exact paths are tested before the general prefix. Calls without a reply of their own, such
    // as failure reports and the logout record, fall through to the prefix and get 200 with an
    // empty object; paths outside it get 404, apart from the auth endpoints above.
    TestReply respond(const RecordedRequest& r)
    {
        const QString p = r.path;
        if (p == QLatin1String("/functions/v1/auth/login"))
            return login;
        if (p == QLatin1String("/auth/v1/token"))
            return TestReply{200, tokenReply()};
        if (p == QLatin1String("/functions/v1/auth/session"))
            return sessionCheck;
        if (p == QLatin1String("/auth/v1/logout"))
            return TestReply{204, QByteArray()};
        if (p == QLatin1String("/functions/v1/buyer/pickup-address"))
            return pickup;
        if (p.startsWith(QLatin1String("/functions/v1/")))
            return TestReply::json(Json::object());
        return TestReply{404, "{}"};
    }

    LoginAuthState runLogin(const QString& email = kEmail, bool manual = true)
    {
        return runTask(service->login({email, kPassword}, manual, QStringLiteral("mardex"), kClient));
    }
    // Reports may still be on their way when a login returns, so tests that expect one wait for
    // this count with QTRY_COMPARE.
    int reports() const { return server.count(QStringLiteral("/functions/v1/auth/login-failures")); }
    int loginCalls() const { return server.count(QStringLiteral("/functions/v1/auth/login")); }
    std::optional<StoredLogin> stored() { return runTask(credentials->readCredentials()); }
    void storeLogin() { runTask(credentials->saveCredentials(kEmail, kPassword)); }

    bool duvanel = false;
    std::function<void()> referenceData = [] {};
    // Label of the one reset that throws. Empty means that none does, since no label is empty.
    QString failingReset;
};

// The login state holder over the flow's service.
struct Holder {
    LoginFlow& flow;
    // Declared before `auth`, which refers to an object the container provides: members are
    // initialised in this order, so the container is ready when `auth` is read from it.
    ProviderContainer container;
    LoginAuthNotifier& auth;

    // The service stays owned by the flow, so the shared pointer gets a deleter that does nothing.
    // The flow must therefore outlive the holder, which tests ensure by declaring it first.
    explicit Holder(LoginFlow& f)
        : flow(f),
          container({authServiceProvider.overrideWithValue(std::shared_ptr<AuthService>(f.service.get(), [](AuthService*) {})),
                     clientConfigProvider.overrideWith([](Ref&) {
                         ClientConfig config;
                         // Same tenant id as in the flow's network state, and the same client name
                         // that runLogin() passes.
                         config.id = QStringLiteral("mardex");
                         config.name = kClient;
                         return std::make_shared<ValueNotifier<ClientConfig>>(config);
                     }),
                     decryptionEntityStateProvider.overrideWith([](Ref&) {
                         return std::make_shared<DecryptionEntityNotifier>([](QString) { return LoginFlow::bundle(); });
                     })}),
          auth(container.read(loginAuthProvider.key()))
    {
    }
    void submit(const QString& password, bool isAutoLogin)
    {
        runTask(auth.submit({kEmail, password}, isAutoLogin));
    }
};

} // namespace

// A coroutine keeps a reference parameter as a reference, so the holder must live until the task
// ends. The caller waits for it before its own holder goes out of scope.
QCoro::Task<void> triggerForceLogoutThrough(Holder& h)
{
    co_await h.auth.forceLogout();
}

// Each test makes its own flow, with its own server, folder and preferences, and the class holds
// no fields. The tests can therefore run singly or in any order.
class TestLoginFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loginFailureTable_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("wrongCredentials");
        QTest::addColumn<bool>("reported");
        QTest::newRow("403 not approved, any case") << 403 << "Account_NOT_APPROVED"
                                                    << "Your account is not yet approved. Please contact Mardex." << false << true;
        // With status 403 a code that is a sentence is shown as it stands, while the bare word
        // "unknown" in the next row is replaced by a general sentence naming the client.
        QTest::newRow("403 own sentence") << 403 << "Your company is suspended."
                                          << "Your company is suspended." << false << true;
        QTest::newRow("403 unknown") << 403 << "unknown"
                                     << "Your account cannot sign in right now. Please contact Mardex." << false << true;
        QTest::newRow("not provisioned") << 400 << "not_provisioned"
                                         << "This account is not registered for Mardex. Use JOIN to sign up for this organization."
                                         << true << true;
        QTest::newRow("wrong password") << 401 << "invalid_credentials" << "Incorrect username or password." << true
                                        << true;
    }
    // Every row fails, so no user, ready session or stored login may be left. The error kind is
    // set only where the credentials or the account are at fault, not for the 403 rows.
    void loginFailureTable()
    {
        QFETCH(int, status);
        QFETCH(QString, code);
        QFETCH(QString, message);
        QFETCH(bool, wrongCredentials);
        QFETCH(bool, reported);
        LoginFlow flow;
        flow.login = edgeFailure(status, code.toUtf8().constData());
        // The spaces around the address are part of the test: the report further down must carry
        // it trimmed.
        const LoginAuthState s = flow.runLogin(QStringLiteral(" ann@acme.io "));
        QCOMPARE(s.status, LoginAuthStatus::failure);
        QCOMPARE(s.errorMessage, std::optional<QString>(message));
        QCOMPARE(s.errorKind.has_value(), wrongCredentials);
        QVERIFY(!s.user);
        QVERIFY(!s.sessionReady);
        QVERIFY(!flow.stored());
        if (reported) {
            QTRY_COMPARE(flow.reports(), 1);
            // Nothing is sent after the report, so it is the last recorded request once the count
            // has reached 1.
            const Json report = *flow.server.requests().back().json();
            QCOMPARE(report.at("is_manual_login").get<bool>(), true);
            QCOMPARE(report.at("email").get<std::string>(), std::string("ann@acme.io"));
            QVERIFY(fromStd(report.at("error").at("name").get<std::string>()).startsWith("AuthEdgeException("));
        }
    }

    // A 2xx "Success" reply means the app's security hash is stale: no report.
    void staleSecurityHashSendsNoReport()
    {
        LogCapture logs;
        LoginFlow flow;
        flow.login = TestReply::json(Json{{"data", "Success"}});
        const LoginAuthState s = flow.runLogin();
        QCOMPARE(s.errorMessage,
                 std::optional<QString>("This app needs to reload before you can sign in. Please refresh and try again."));
        QCOMPARE(s.errorKind, std::optional(LoginErrorKind::wrongCredentials));
        // A count of 0 could just mean that a report has not arrived yet, so the log is checked
        // for the line that goes with sending one.
        QVERIFY(!logs.contains(QStringLiteral("reporting login failure")));
        // A later failure is reported; the stale one never was.
        flow.login = edgeFailure(401, "invalid_credentials");
        flow.runLogin();
        QTRY_COMPARE(flow.reports(), 1);
    }

    void offlineLoginIsAConnectionFailure()
    {
        LoginFlow flow;
        flow.login = TestReply::dropped();
        const LoginAuthState s = flow.runLogin();
        QCOMPARE(s.errorMessage,
                 std::optional<QString>("Something went wrong. Please check your connection and try again."));
        // Without an error kind the caller can tell a lost connection from a wrong password. The
        // failure is still reported: only the login reply is dropped, and the server answers the
        // report.
        QVERIFY(!s.errorKind);
        QTRY_COMPARE(flow.reports(), 1);
    }

    // Follows one login from the typed address to its traces: the returned state, the shared
    // network state, the credential file and the crash reporter must agree on the same user and
    // token.
    void successfulLoginCompletesTheSessionAndStoresTheLoginTrimmed()
    {
        LogCapture logs;
        LoginFlow flow;
        const LoginAuthState s = flow.runLogin(QStringLiteral("  ann@acme.io "));
        QCOMPARE(s.status, LoginAuthStatus::success);
        QVERIFY(s.sessionReady);
        QCOMPARE(s.user->userId, 7);
        QCOMPARE(s.user->role, std::optional<QString>("buyer"));
        QCOMPARE(s.postLoginRoute, std::optional<QString>("/home"));
        QCOMPARE(s.accessToken, std::optional<QString>("access-1"));
        QCOMPARE(flow.state.accessToken, QStringLiteral("access-1"));
        QCOMPARE(flow.state.authUserId, QStringLiteral("auth-user-1"));
        // The address was typed with spaces on both sides, but the stored login equals the trimmed
        // constant. Automatic sign-in later uses this stored form.
        QCOMPARE(flow.stored(), std::optional(StoredLogin{kEmail, kPassword}));
        QCOMPARE(RaygunService::userEmail(), std::optional<QString>(kEmail));
        // No line shows the address or the password in the clear.
        for (const QString& line : logs.lines()) {
            QVERIFY2(!line.contains(kEmail), qPrintable(line));
            QVERIFY2(!line.contains(kPassword), qPrintable(line));
        }
    }

    void failedCatalogueFailsTheLoginAndTearsDown()
    {
        LoginFlow flow;
        flow.catalogue = [] { throw std::runtime_error("catalogue download failed"); };
        // Stored in advance, so that the credential file exists and its absence below is the work
        // of the teardown.
        flow.storeLogin();
        const LoginAuthState s = flow.runLogin();
        QCOMPARE(s.errorMessage, std::optional<QString>("Unable to complete login. Please try again."));
        QVERIFY(!s.errorKind);
        QVERIFY(!flow.gateway->hasSession());
        QVERIFY(!QFile::exists(flow.files->path()));
        QVERIFY(flow.state.accessToken.isEmpty());
        QVERIFY(!LastLoginEmailStore(flow.preferences).read());
        // The reporter's reset is the final one, so finding it last shows that the teardown ran
        // through to its end and that no feature step followed it.
        QCOMPARE(flow.trace.last(), QStringLiteral("raygunClearUser"));
        // The backend accepted the credentials and a later step failed, so this does not count as
        // a login failure to report.
        QCOMPARE(flow.reports(), 0);
    }

    // Only the catalogue is fatal; the soft steps of the role are joined.
    void bootstrapJoinsTheRoleSteps_data()
    {
        QTest::addColumn<bool>("seller");
        QTest::addColumn<bool>("duvanel");
        QTest::addColumn<QStringList>("joined");
        QTest::addColumn<QStringList>("absent");
        QTest::newRow("buyer") << false << false
                               << QStringList{"referenceData", "productTagMapping", "productCatalog", "buyerSettings",
                                              "savedSearches", "quotes", "deletedItemsReal"}
                               << QStringList{"sellerOrders", "sellerSettings", "pickupLoaded", "adminCheckoutConfig"};
        QTest::newRow("duvanel buyer") << false << true
                                       << QStringList{"referenceData", "productTagMapping", "productCatalog",
                                                      "buyerSettings", "pickupLoaded", "adminCheckoutConfig",
                                                      "savedSearches", "quotes", "deletedItemsReal"}
                                       << QStringList{"sellerOrders"};
        // The client flag is set here as well, to show that a seller gets neither the pickup
        // address nor the checkout configuration even on such a client.
        QTest::newRow("seller") << true << true
                                << QStringList{"referenceData", "productTagMapping", "productCatalog", "sellerOrders",
                                               "sellerSettings"}
                                << QStringList{"buyerSettings", "savedSearches", "quotes", "deletedItemsReal",
                                               "pickupLoaded", "catalogUpdateRealtime", "checkoutConfigRealtime"};
    }
    void bootstrapJoinsTheRoleSteps()
    {
        QFETCH(bool, seller);
        QFETCH(bool, duvanel);
        QFETCH(QStringList, joined);
        QFETCH(QStringList, absent);
        LoginFlow flow;
        flow.duvanel = duvanel;
        // Reference data fails in every row, yet the route is still returned. This is the soft
        // kind of step; a failing catalogue would end the login instead.
        flow.referenceData = [] { throw std::runtime_error("reference data down"); };
        const PostLoginUser user = PostLoginUser::fromJson(seller ? sellerUser() : buyerUser());
        const InitialSessionResult result = runTask(flow.service->runInitialSessionForUser(false, user));
        QCOMPARE(result.postLoginRoute, seller ? QStringLiteral("/preview-order") : QStringLiteral("/home"));
        // The first three start together in this order; the rest are all joined before the route.
        QCOMPARE(flow.trace.mid(0, 3), joined.mid(0, 3));
        // Joined steps must fill the first places of the trace. A plain buyer has seven, so each
        // must have an index from 0 to 6, and realtime connections can only come after them.
        for (const QString& step : joined)
            QVERIFY2(flow.trace.indexOf(step) >= 0 && flow.trace.indexOf(step) < joined.size(), qPrintable(step));
        for (const QString& step : absent)
            QVERIFY2(!flow.trace.contains(step), qPrintable(step));
        QCOMPARE(flow.server.count(QStringLiteral("/functions/v1/buyer/pickup-address")), !seller && duvanel ? 1 : 0);
        // Realtime connections are not waited for by the bootstrap, so the test waits for one to
        // appear before judging whether the catalogue connection was started.
        QTRY_VERIFY(flow.trace.contains(QStringLiteral("notificationRealtime")));
        QCOMPARE(flow.trace.contains(QStringLiteral("catalogUpdateRealtime")), !seller);
    }

    void pickupAddressNotFoundIsNoFailure()
    {
        LoginFlow flow;
        flow.pickup = TestReply::json(Json{{"error", "none"}}, 404);
        // A 404 gives an empty result, meaning that there is no address. The 500 below must throw
        // instead, so that a broken backend is not mistaken for a seller without an address.
        QCOMPARE(runTask(flow.service->fetchSellerPickupAddress()), std::optional<Json>());
        flow.pickup = TestReply::json(Json{{"error", "boom"}}, 500);
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(flow.service->fetchSellerPickupAddress()));
    }

    void resolvePostLoginRoute_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("accepted");
        QTest::addColumn<int>("migrated");
        QTest::addColumn<bool>("impersonating");
        QTest::addColumn<QString>("route");
        // Both the terms (2 against 3) and the password are pending here, and the terms win. The
        // next row has the terms accepted, so the password change comes up.
        QTest::newRow("terms pending first") << "BUYER" << "2" << 0 << false << "/tnc";
        QTest::newRow("password migration") << "BUYER" << "3" << 1 << false << "/change-password";
        QTest::newRow("migration level 0") << "SELLER" << "3" << 0 << false << "/change-password";
        QTest::newRow("seller") << "SELLER" << "3" << 2 << false << "/preview-order";
        // A user without a type is treated as a buyer.
        QTest::newRow("buyer") << "" << "3" << 2 << false << "/home";
        // The accepted version is empty and the level is 0, so both detours would apply to the
        // user's own login. Impersonating goes past them, and only the type decides the route.
        QTest::newRow("impersonating skips terms and password") << "BUYER" << "" << 0 << true << "/home";
        QTest::newRow("impersonated seller") << "seller" << "" << 1 << true << "/preview-order";
    }
    void resolvePostLoginRoute()
    {
        QFETCH(QString, type);
        QFETCH(QString, accepted);
        QFETCH(int, migrated);
        QFETCH(bool, impersonating);
        QFETCH(QString, route);
        Json map = buyerUser(migrated);
        map["type"] = toStd(type);
        map["accepted_tnc_version"] = toStd(accepted);
        QCOMPARE(AuthService::resolvePostLoginRoute(PostLoginUser::fromJson(map), impersonating), route);
    }

    void restoreConfirmsAPersistedSession()
    {
        LoginFlow flow;
        // Both ways back in are prepared, a stored login and a persisted session. One session
        // check and no login call show that the session is tried first and is enough.
        runTask(flow.credentials->saveCredentials(kEmail, kPassword));
        flow.files->update([](CredentialEntries& e) {
            e.set(VelkAuthFileStorage::sessionKey(), persistedSession());
            return true;
        });
        const auto restored = runTask(flow.service->restoreSession(QStringLiteral("mardex"), kClient));
        QVERIFY(restored);
        QCOMPARE(restored->status, LoginAuthStatus::success);
        QCOMPARE(flow.server.count(QStringLiteral("/functions/v1/auth/session")), 1);
        QCOMPARE(flow.loginCalls(), 0);
    }

    // The three roads: session, stored login, nothing.
    void restoreFallsBackToTheStoredLogin_data()
    {
        QTest::addColumn<bool>("storedLogin");
        QTest::addColumn<int>("loginStatus"); // 0: dropped (offline)
        QTest::addColumn<bool>("restoredUser");
        QTest::addColumn<bool>("failureShown");
        QTest::addColumn<bool>("loginKept");
        QTest::addColumn<int>("reports");
        // The status does not matter in this row: with nothing stored, no login is sent.
        QTest::newRow("nothing stored") << false << 200 << false << false << false << 0;
        QTest::newRow("stored login works") << true << 200 << true << false << true << 0;
        // A refused login is removed and nothing is shown, so the user simply gets the login
        // screen. In the offline row the credentials may still be right, so they are kept and the
        // connection message is shown.
        QTest::newRow("stored login rejected") << true << 401 << false << false << false << 1;
        QTest::newRow("offline keeps the stored login") << true << 0 << false << true << true << 1;
    }
    void restoreFallsBackToTheStoredLogin()
    {
        QFETCH(bool, storedLogin);
        QFETCH(int, loginStatus);
        QFETCH(bool, restoredUser);
        QFETCH(bool, failureShown);
        QFETCH(bool, loginKept);
        QFETCH(int, reports);
        LoginFlow flow;
        if (storedLogin)
            flow.storeLogin();
        // A status of 0 cuts the connection, 200 leaves the flow's default success reply in place,
        // and other values become a refusal.
        if (loginStatus == 0)
            flow.login = TestReply::dropped();
        else if (loginStatus != 200)
            flow.login = edgeFailure(loginStatus, "invalid_credentials");
        const auto restored = runTask(flow.service->restoreSession(QStringLiteral("mardex"), kClient));
        // An empty result and a result without a user both compare as false, so one column covers
        // "nothing restored" and "failed with a message".
        QCOMPARE(restored && restored->user.has_value(), restoredUser);
        QCOMPARE(restored && restored->status == LoginAuthStatus::failure, failureShown);
        if (failureShown)
            QCOMPARE(restored->errorMessage,
                     std::optional<QString>("Something went wrong. Please check your connection and try again."));
        QCOMPARE(flow.stored().has_value(), loginKept);
        // No session was persisted in these rows, so there is nothing to ask the session endpoint
        // about.
        QCOMPARE(flow.server.count(QStringLiteral("/functions/v1/auth/session")), 0);
        QTRY_COMPARE(flow.reports(), reports);
        if (reports)
            QCOMPARE(flow.server.requests().back().json()->at("is_manual_login").get<bool>(), false);
    }

    // The session is refused first and the stored login after it, and each refusal sends its own
    // report, hence two.
    void rejectedSessionAndRejectedLoginReportTwiceAndClearTheLogin()
    {
        LoginFlow flow;
        flow.storeLogin();
        flow.files->update([](CredentialEntries& e) {
            e.set(VelkAuthFileStorage::sessionKey(), persistedSession());
            return true;
        });
        flow.sessionCheck = edgeFailure(401, "invalid_token");
        flow.login = edgeFailure(401, "invalid_credentials");
        const auto restored = runTask(flow.service->restoreSession(QStringLiteral("mardex"), kClient));
        QVERIFY(!restored);
        QVERIFY(!flow.stored());
        // Clearing the login takes out the stored login only. The session entry in the same file
        // is still there.
        QVERIFY(runTask(flow.credentials->readSessionJson()));
        QTRY_COMPARE(flow.reports(), 2);
    }

    void switchWithARefusedTokenClearsFeaturesOnly()
    {
        LoginFlow flow;
        flow.storeLogin();
        // Only the token endpoint is replaced; other paths go on to the flow's own answers. The
        // token is thus the single thing that fails in the switch.
        flow.server.setHandler([&flow](const RecordedRequest& r) {
            if (r.path == QLatin1String("/auth/v1/token"))
                return TestReply::json(Json{{"error", "invalid_grant"}}, 400);
            return flow.respond(r);
        });
        const LoginAuthState s =
            runTask(flow.service->switchActiveSession(true, QStringLiteral("bad-token"), QStringLiteral("mardex")));
        QCOMPARE(s.errorMessage, std::optional<QString>("Could not switch session. Please try again."));
        // The feature resets have begun, starting with the catalogue, but the stored login
        // survives. A full teardown would have removed the credential file.
        QCOMPARE(flow.trace.first(), QStringLiteral("onProductCatalogClear"));
        QVERIFY(flow.stored());
    }

    // Every reset runs in the fixed order, past a failing one, the reporter last.
    void teardownRunsEveryResetInOrder()
    {
        LoginFlow flow;
        // One reset in the list throws. The trace must still equal the whole list, which shows
        // that the others ran and that the failing one was reached in its turn.
        flow.failingReset = QStringLiteral("onPushRegistrationClear");
        runTask(flow.service->forceLogoutTeardown());
        QStringList expected;
        // The expected order is read from the registry itself, so the comparison proves that the
        // teardown follows it. The count and the two end labels pin the list against accidental
        // changes.
        for (const auto& [label, reset] : flow.service->registry().resets())
            expected << QString::fromLatin1(label);
        QCOMPARE(expected.size(), 22);
        QCOMPARE(flow.trace, expected);
        QCOMPARE(expected.first(), QStringLiteral("onProductCatalogClear"));
        QCOMPARE(expected.last(), QStringLiteral("raygunClearUser"));
    }

    // A forced logout that arrives while one runs joins it: one sign-out, one reset pass.
    void overlappingTeardownsRunOnce()
    {
        LoginFlow flow;
        QCOMPARE(flow.runLogin().status, LoginAuthStatus::success);
        // Drops what the login traced, so that only the teardown is counted below.
        flow.trace.clear();
        auto first = startTask(flow.service->forceLogoutTeardown());
        // Started while the first teardown is still waiting for the sign-out reply. Without
        // joining, there would be a second logout request and a second reset pass.
        auto second = startTask(flow.service->forceLogoutTeardown());
        QTRY_VERIFY(first->done && second->done);
        QCOMPARE(flow.trace.count(QStringLiteral("raygunClearUser")), 1);
        QCOMPARE(flow.server.count(QStringLiteral("/auth/v1/logout")), 1);
        QVERIFY(!QFile::exists(flow.files->path()));
    }
    void bootstrapRunsOncePerProcess()
    {
        LoginFlow flow;
        flow.storeLogin();
        Holder h(flow);
        auto first = startTask(h.auth.bootstrapSession());
        // Checked without letting the event loop run: the state must turn to loading in the first
        // stretch of the coroutine, before it waits for anything.
        QCOMPARE(h.auth.state().status, LoginAuthStatus::loading);
        auto second = startTask(h.auth.bootstrapSession());
        // The second call returns at once and does not wait for the first, which goes on alone and
        // makes the only login call.
        QVERIFY(second->done);
        QTRY_VERIFY(first->done);
        QCOMPARE(h.auth.state().status, LoginAuthStatus::success);
        QCOMPARE(flow.loginCalls(), 1);

        runTask(h.auth.forceLogout());
        QCOMPARE(h.auth.state(), LoginAuthState::idle());
        // A logout does not open the way for another bootstrap: the state stays idle and the
        // number of login calls stays at 1.
        runTask(h.auth.bootstrapSession());
        QCOMPARE(h.auth.state(), LoginAuthState::idle());
        QCOMPARE(flow.loginCalls(), 1);
    }

    // A logout that ends while the stored session is still being restored wins:
    // the restore's user does not come back afterwards.
    void logoutDuringTheRestoreKeepsTheAppSignedOut()
    {
        LoginFlow flow;
        flow.storeLogin();
        Holder h(flow);
        bool loggedOut = false;
        flow.catalogue = [&] {
            // The sign-in at the end loads the catalogue again. This guard keeps that load from
            // logging out a second time.
            if (loggedOut)
                return;
            loggedOut = true;
            // Runs the logout to its end from inside the catalogue step, so the restore carries on
            // afterwards with results that are already out of date.
            runTask(h.auth.forceLogout());
        };
        runTask(h.auth.bootstrapSession());
        QVERIFY(loggedOut);
        QCOMPARE(h.auth.state(), LoginAuthState::idle());
        QCOMPARE(h.auth.completedLogouts(), std::uint64_t(1));
        // A sign-in after that logout is not undone by the restore either.
        h.submit(kPassword, false);
        QCOMPARE(h.auth.state().status, LoginAuthStatus::success);
    }

    // Starting offline keeps the stored login and says why nobody was signed in.
    void offlineStartKeepsTheStoredLogin()
    {
        LoginFlow flow;
        flow.storeLogin();
        // Only the login reply is cut off. Without a persisted session the restore goes straight
        // to the stored login and fails on the connection.
        flow.login = TestReply::dropped();
        Holder h(flow);
        runTask(h.auth.bootstrapSession());
        QCOMPARE(h.auth.state().status, LoginAuthStatus::failure);
        QCOMPARE(h.auth.state().errorMessage,
                 std::optional<QString>("Something went wrong. Please check your connection and try again."));
        QCOMPARE(flow.stored(), std::optional(StoredLogin{kEmail, kPassword}));
    }

    // The typed password is kept only while a forced change needs it, and handed out once.
    void manualPasswordIsKeptOnlyForTheForcedChange_data()
    {
        QTest::addColumn<int>("migrated");
        QTest::addColumn<bool>("isAutoLogin");
        QTest::addColumn<bool>("fails");
        QTest::addColumn<bool>("kept");
        QTest::newRow("migration due") << 1 << false << false << true;
        QTest::newRow("nothing due") << 2 << false << false << false;
        // Level 0 would call for a change, but this password was not typed by the user, so it is
        // not kept.
        QTest::newRow("automatic login") << 0 << true << false << false;
        QTest::newRow("failed login") << 0 << false << true << false;
    }
    void manualPasswordIsKeptOnlyForTheForcedChange()
    {
        QFETCH(int, migrated);
        QFETCH(bool, isAutoLogin);
        QFETCH(bool, fails);
        QFETCH(bool, kept);
        LoginFlow flow;
        flow.login = loginOk(buyerUser(0));
        Holder h(flow);
        // The first login always needs a change, so "Earlier-1" is being held when the second one
        // starts. Rows that expect nothing therefore prove that the second login also drops the
        // older password, even when it fails.
        h.submit(QStringLiteral("Earlier-1"), false);
        flow.login = fails ? edgeFailure(401, "invalid_credentials") : loginOk(buyerUser(migrated));
        h.submit(kPassword, isAutoLogin);
        QCOMPARE(h.auth.takeManualLoginPassword(), kept ? std::optional(kPassword) : std::nullopt);
        // Taking the password empties the slot, so a second take gets nothing.
        QCOMPARE(h.auth.takeManualLoginPassword(), std::nullopt);
    }

    void queuedAutoLoginIsTakenOnce()
    {
        LoginFlow flow;
        Holder h(flow);
        // The queued login waits in the state until somebody takes it, and the first taker removes
        // it, so it cannot be submitted twice.
        h.auth.queueAutoLogin(kEmail, kPassword);
        QCOMPARE(h.auth.takePendingAutoLogin(), std::optional(LoginSubmission{kEmail, kPassword}));
        QCOMPARE(h.auth.takePendingAutoLogin(), std::nullopt);
    }

    // A forced logout during another one joins it: one teardown, idle at the end.
    void overlappingForcedLogoutsTearDownOnce()
    {
        LoginFlow flow;
        Holder h(flow);
        h.submit(kPassword, false);
        QCOMPARE(h.auth.state().status, LoginAuthStatus::success);
        flow.trace.clear();
        auto user = startTask(performUserLogout(h.container, QStringLiteral("/home")));
        auto again = startTask(performUserLogout(h.container, QStringLiteral("/create-po")));
        // Three logouts from two entry points overlap: two through the user's logout and one
        // directly on the login state. They must share one teardown and one logout record.
        auto forced = startTask(triggerForceLogoutThrough(h));
        QTRY_VERIFY(user->done && again->done && forced->done);
        QCOMPARE(flow.trace.count(QStringLiteral("raygunClearUser")), 1);
        QCOMPARE(flow.server.count(QStringLiteral("/functions/v1/auth/logout")), 1);
        QCOMPARE(h.auth.state(), LoginAuthState::idle());
        // No bootstrap was called in this test. The logout itself marks it as started, so a later
        // call cannot sign the user back in.
        QVERIFY(h.auth.bootstrapStarted());
    }

    void userUpdatesNeedAUser()
    {
        LoginFlow flow;
        Holder h(flow);
        // With nobody signed in, updates are dropped and the state stays exactly idle, so no
        // half-filled user appears.
        h.auth.applyPriceFactor(true, 0.9);
        h.auth.setAcceptedTncVersion(QStringLiteral("4"));
        QCOMPARE(h.auth.state(), LoginAuthState::idle());

        h.submit(kPassword, false);
        h.auth.applyPriceFactor(true, 0.9);
        h.auth.setOnboardSource(QStringLiteral("fair"));
        const PostLoginUser& user = *h.auth.state().user;
        // The price factor is still there after the later change of the onboarding source, so each
        // update builds on the current user.
        QVERIFY(user.discIsDiscounted);
        QCOMPARE(user.discDiscountRate, 0.9);
        QCOMPARE(user.onboardSource, std::optional<QString>("fair"));
        QCOMPARE(h.auth.state().status, LoginAuthStatus::success);
        QCOMPARE(h.container.read(currentUserProvider.key()).state(), h.auth.state().user);
        // The price factor was applied twice, but the call without a user must not count, which
        // leaves 1.
        QCOMPARE(h.container.read(priceFactorChangedProvider.key()).bump(), 1);
    }
    void userLogoutSavesDraftsOnceAndRecordsTheLogout_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("cancelsCreatePo");
        QTest::newRow("create-po") << "/create-po" << true;
        QTest::newRow("under create-po") << "/create-po/draft-3" << true;
        // The match is on whole path parts: "/create-po/draft-3" lies under "/create-po", while
        // "/create-pox" only begins with the same letters.
        QTest::newRow("only the same letters") << "/create-pox" << false;
        QTest::newRow("home") << "/home" << false;
    }
    void userLogoutSavesDraftsOnceAndRecordsTheLogout()
    {
        QFETCH(QString, location);
        QFETCH(bool, cancelsCreatePo);
        LoginFlow flow;
        Holder h(flow);
        h.submit(kPassword, false);
        QStringList steps;
        installUserLogoutSteps({[&steps]() -> QCoro::Task<void> {
                                    steps << QStringLiteral("cancel");
                                    co_return;
                                },
                                [&steps](QString mode) -> QCoro::Task<void> {
                                    steps << mode;
                                    // The quote draft fails here, and "purchase" is still expected
                                    // below, so one failed save must not stop the other.
                                    if (mode == QLatin1String("quote"))
                                        throw std::runtime_error("draft save failed");
                                    co_return;
                                },
                                [&steps] { steps << QStringLiteral("videoLibrary"); },
                                [&steps]() -> QCoro::Task<void> {
                                    steps << QStringLiteral("priceSearch");
                                    throw std::runtime_error("price search save failed");
                                    // Never reached, but the keyword makes this lambda a
                                    // coroutine. The exception is then kept in the returned task
                                    // and appears where that is awaited, not at the call.
                                    co_return;
                                }});
        auto first = startTask(performUserLogout(h.container, location));
        // Joins the first logout, so its own location has no effect: in the "/home" row no
        // "cancel" may appear although this call names "/create-po".
        auto second = startTask(performUserLogout(h.container, QStringLiteral("/create-po")));
        QTRY_VERIFY(first->done && second->done);
        // The steps are installed for the whole process and refer to the local list, so they are
        // removed before that list goes away, and only after both logouts have ended.
        installUserLogoutSteps({});
        QStringList expected{QStringLiteral("quote"), QStringLiteral("purchase"), QStringLiteral("videoLibrary")};
        // Put in front before the price search is, so it ends up second: "/create-po" gives
        // priceSearch, cancel, quote, purchase, videoLibrary, and "/home" the same without cancel.
        if (cancelsCreatePo)
            expected.prepend(QStringLiteral("cancel"));
        // The price search is saved first, and its failure stops nothing.
        expected.prepend(QStringLiteral("priceSearch"));
        QCOMPARE(steps, expected);
        QCOMPARE(flow.server.count(QStringLiteral("/functions/v1/auth/logout")), 1);
        QCOMPARE(h.auth.state(), LoginAuthState::idle());
    }

    void securityLogoutRecordsNothing()
    {
        LoginFlow flow;
        Holder h(flow);
        h.submit(kPassword, false);
        runTask(performSecurityLogout(h.container));
        // Unlike the user's own logout, this one sends no logout record, yet the state and the
        // stored login are cleared in the same way.
        QCOMPARE(flow.server.count(QStringLiteral("/functions/v1/auth/logout")), 0);
        QCOMPARE(h.auth.state(), LoginAuthState::idle());
        QVERIFY(!flow.stored());
    }
    // The registration builds the service with the app's registry and hooks the
    // shared forced-logout trigger (a refused session) to the login state.
    void forcedLogoutTriggerReachesTheLoginState()
    {
        LoginFlow flow;
        ProviderContainer container({
            supabaseAuthGatewayProvider.overrideWithValue(flow.gateway),
            authCredentialStoreProvider.overrideWithValue(flow.credentials),
            preferenceStoreProvider.overrideWith([](Ref&) { return std::make_shared<MemoryPreferenceStore>(); }),
            decryptionEntityStateProvider.overrideWith([](Ref&) {
                return std::make_shared<DecryptionEntityNotifier>([](QString) { return LoginFlow::bundle(); });
            }),
        });
        auto& auth = container.read(loginAuthProvider.key());
        // Providers are built when first read. Reading the service is what hooks the trigger, so
        // this has to come before triggerForceLogout().
        container.read(authServiceProvider.key());
        runTask(triggerForceLogout());
        QVERIFY(auth.bootstrapStarted());
        // The trigger is a session the backend refused: the login screen says so, once.
        QCOMPARE(auth.state(), LoginAuthState::failure(kSessionEndedMessage));
        QCOMPARE(container.read(authServiceProvider.key()).registry().resets().size(), std::size_t(22));
    }

    // The trigger is process-wide: after the app that hooked it is gone (a
    // rebuild, a teardown), a refused session touches nothing of it.
    void forcedLogoutAfterTheAppIsGoneDoesNothing()
    {
        LoginFlow flow;
        {
            // The inner scope destroys the container, and with it the service and login state,
            // before the trigger is pulled. The flow lives on outside, so its server can still
            // count requests.
            ProviderContainer container({
                supabaseAuthGatewayProvider.overrideWithValue(flow.gateway),
                authCredentialStoreProvider.overrideWithValue(flow.credentials),
                preferenceStoreProvider.overrideWith([](Ref&) { return std::make_shared<MemoryPreferenceStore>(); }),
                decryptionEntityStateProvider.overrideWith([](Ref&) {
                    return std::make_shared<DecryptionEntityNotifier>([](QString) { return LoginFlow::bundle(); });
                }),
            });
            container.read(authServiceProvider.key());
        }
        // The task must complete although nothing is hooked any more, and no logout record may
        // reach the server.
        runTask(triggerForceLogout());
        QCOMPARE(flow.server.count(QStringLiteral("/functions/v1/auth/logout")), 0);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestLoginFlow)
#include "tst_login_flow.moc"
