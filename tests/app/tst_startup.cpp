/*
 * Runs application start-up once against a loopback HTTP server and then checks, test by test,
 * what that single start left installed. The server stands in for both the token endpoint and one
 * function endpoint, and build and service settings are overridden to point at it before start-up
 * runs. The tests share the start-up result, the refresh counter and the AppNetworkState
 * singleton, so their order matters: the crypto check needs an untouched process, and the token
 * tests rely on the counter's value. The last two tests use real widgets and containers of their
 * own.
 */
#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/config/build_settings.h"
#include "core/network/api_client.h"
#include "core/network/app_network_state.h"
#include "core/network/connectivity_signals.h"
#include "core/network/network_seams.h"
#include "core/network/service_config.h"
#include "core/network/session_recovery.h"
#include "core/supabase/supabase_client.h"
#include "features/app_bootup/security_header_initializer.h"

#include "core/realtime/realtime_environment.h"
#include "core/services/file_storage_assets.h"
#include "core/async/async.h"
#include "ui/desktop/shell/restart_flush.h"

#include "support/async_test.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Session body for the fake token endpoint. The caller passes numbered values, so a test can tell
// from a token which refresh produced it.
Json tokens(const QString& access, const QString& refresh)
{
    Json j = Json::object();
    j["access_token"] = access;
    j["token_type"] = "bearer";
    j["expires_in"] = 3600;
    j["refresh_token"] = refresh;
    j["user"] = Json{{"id", "user-1"}};
    return j;
}

// Whether a file whose path contains `part` is mapped into this process.
bool mapped(const char* part)
{
    // The proc file lists the mappings of the running process, so a library counts as loaded once
    // its path appears there. A file that cannot be opened gives false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains(part);
}

// Whether the crypto module (and so libcrypto, for the app) is mapped into
// this process.
bool cryptoModuleLoaded() { return mapped("/libapp_crypto.so"); }

} // namespace

// Start-up installs what backend access leaves open; checked through the
// real services the app uses.
class TestStartup : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this once before the test slots. The order inside is needed: server, then
    // overrides built from its address, then start-up, which connects the backend client to
    // whatever is configured by then.
    void initTestCase()
    {
        QVERIFY(m_server.ok());
        m_server.setHandler([this](const RecordedRequest& r) -> TestReply {
            if (r.path == QLatin1String("/auth/v1/token")) {
                // Counted before the reply is built, so the first refresh hands out access-1 and
                // refresh-1, the second access-2 and refresh-2.
                ++m_refreshes;
                return TestReply::json(tokens(QStringLiteral("access-%1").arg(m_refreshes),
                                              QStringLiteral("refresh-%1").arg(m_refreshes)));
            }
            if (r.path == QLatin1String("/functions/v1/buyer/thing")) {
                // Only the token of the second refresh is accepted. A caller still holding
                // access-1 gets a 401 and succeeds only after exactly one further refresh.
                if (r.header("authorization") != QByteArray("Bearer access-2"))
                    return TestReply::json(Json{{"error", "expired"}}, 401);
                return TestReply::json(Json{{"ok", true}});
            }
            return TestReply::json(Json::object(), 404);
        });

        // Starts from the current settings and replaces three fields, so the rest keep their usual
        // values.
        BuildSettings settings = BuildSettings::current();
        settings.backendUrl = m_server.baseUrl();
        settings.backendAnonKey = QStringLiteral("anon-key");
        settings.webOrigin = QStringLiteral("https://app.example.test");
        m_build.emplace(settings);
        // Read after the build override is in place. The functions address and origin are then set
        // explicitly, which sends function calls to the loopback server.
        ServiceSettings service = ServiceSettings::fromBuild();
        service.functionsBaseUrl = m_server.baseUrl(QStringLiteral("/functions/v1"));
        service.webOrigin = settings.webOrigin;
        ServiceConfig::overrideSettings(service);

        StartupOptions options;
        options.initCrashReporting = false;
        // Blocks until start-up has finished; the result is kept because later tests inspect it
        // instead of starting again.
        m_result = runTask(runStartup(options));
    }

    // Undoes the set-up in reverse: start-up state first, then the service settings, then the
    // build settings it was based on.
    void cleanupTestCase()
    {
        resetStartupForTesting();
        ServiceConfig::resetSettings();
        m_build.reset();
    }

    // First: any digest or cipher before it would open the module. The start
    // opens none; the boot's security header is the first to need one.
    void theCryptoModuleOpensWithTheFirstSecurityHeader()
    {
        // Shows that start-up really got as far as the backend client, so the missing crypto
        // module below is not just the sign of a start that did nothing.
        QVERIFY(m_result.backendClientInitialized);
        QVERIFY(!cryptoModuleLoaded());

        // "device-attestation-token" under AES-256-CBC, zero IV, key SHA-256("tenant-key").
        const QString token = QStringLiteral("7181871ff84012c82f383ba2b5dc45cbad127e03f8cdd9fdc2fcf279ad79ab1a");
        const QString key = QStringLiteral("tenant-key");
        // The lambda is a coroutine that reads key and token by reference, so both must outlive
        // the runTask call below; as locals of this test they do.
        DecryptionEntityNotifier entities([&](QString) -> QCoro::Task<DecryptionEntity> {
            co_return DecryptionEntity{QStringLiteral("aes"), key, QStringLiteral("xl"), QStringLiteral("aes"),
                                       QStringLiteral("st"), QStringLiteral("sr"), token};
        });
        // A local state instead of the shared instance, so the header computed here does not leak
        // into the later tests.
        AppNetworkState state;
        SecurityHeaderInitializer header(entities, state);
        // Constructing the initializer must not load the module either; only the request for a
        // ready header may.
        QVERIFY(!cryptoModuleLoaded());
        runTask(header.ensureReadyForClient(QStringLiteral("ferrolyn")));
        QVERIFY(cryptoModuleLoaded());
        // The header is the lower-case hex SHA-256 of the decrypted token. The expected digest is
        // computed only now, because doing it before the module checks could itself load the
        // module.
        QCOMPARE(state.securityHeader,
                 QString::fromLatin1(
                     QCryptographicHash::hash("device-attestation-token", QCryptographicHash::Sha256).toHex()));
    }

    void seamsAreInstalled()
    {
        QVERIFY(m_result.backendClientInitialized);
        QVERIFY(SupabaseClient::isInitialized());
        QVERIFY(appDialogHost());
        QVERIFY(networkCrashReporter());
        QVERIFY(m_result.keyHandler);
        // Asset URLs follow the same backend as the client.
        QVERIFY(AssetStorageConfig::isConfigured());
        QVERIFY(AssetStorageConfig::assetUrl(QStringLiteral("ferrolyn"), AssetStorageConfig::kKeyBundleImage)
                    .toString()
                    .startsWith(m_server.baseUrl() + QStringLiteral("/storage/v1/object/public/")));
        // Channel errors reach crash reporting under their own tags.
        {
            // The capture lives in its own block, so it ends before the second start-up logs
            // anything.
            LogCapture log;
            realtimeEnvironment().reportError(QStringLiteral("join refused"), {QStringLiteral("socket-invalid-token")},
                                              Json::object());
            QVERIFY(log.contains(QStringLiteral("[RaygunService]")));
            QVERIFY(log.contains(QStringLiteral("[socket-invalid-token]")));
            QVERIFY(!log.contains(QStringLiteral("unreported channel error")));
        }
        // A second start-up is the first one.
        const StartupResult again = runTask(runStartup(StartupOptions{}));
        QCOMPARE(again.keyHandler, m_result.keyHandler);
    }

    // The backend client's own requests leave through the header adapter.
    void backendClientSendsTheAdapterHeaders()
    {
        // Set directly on the shared state, so this test does not depend on a header having been
        // decrypted earlier.
        AppNetworkState::instance().securityHeader = QStringLiteral("sec-1");
        // Drops requests recorded so far, so the count of one below covers this call alone.
        m_server.clear();
        // The server ignores the value r0 and answers with the next numbered pair. Getting
        // access-1 therefore also proves that nothing refreshed the session before this point.
        const SupabaseSession session = runTask(SupabaseClient::instance().auth().setSession(QStringLiteral("r0")));
        QCOMPARE(session.accessToken, QStringLiteral("access-1"));
        QCOMPARE(m_server.requests().size(), 1);
        const RecordedRequest& r = m_server.requests().first();
        QCOMPARE(r.header("security"), QByteArray("sec-1"));
        QCOMPARE(r.header("origin"), QByteArray("https://app.example.test"));
        QCOMPARE(r.header("x-region"), QByteArray("us-east-1"));
    }

    // A 401 is answered by one refresh of the backend session and one retry.
    void unauthorizedRefreshesThroughTheBackendClient()
    {
        AppNetworkState& state = AppNetworkState::instance();
        // Puts the token the server rejects into the shared state. The first GET gets a 401, the
        // refresh moves the counter from 1 to 2 and yields access-2, and the retry gets a 200.
        // This needs the session set by the previous test.
        state.accessToken = QStringLiteral("access-1");
        m_server.clear();
        const int before = m_refreshes;

        ApiClientOptions options;
        // The base address already ends in /functions/v1, so the short path below reaches the
        // handler as /functions/v1/buyer/thing.
        options.baseUrl = ServiceConfig::functionsBaseUrl();
        options.state = &state;
        ApiClient client(options);
        const HttpResponse reply = runTask(client.transport.get(QStringLiteral("/buyer/thing")));
        QCOMPARE(reply.statusCode, 200);
        QCOMPARE(m_refreshes, before + 1);
        QCOMPARE(state.accessToken, QStringLiteral("access-2"));
        QCOMPARE(m_server.count(QStringLiteral("/functions/v1/buyer/thing")), 2);
    }

    // The app follows the system's connectivity through its own reading,
    // which loads no network-information plug-in (and with it gio).
    void connectivityIsTheSystemsOwnReading()
    {
        ProviderContainer container;
        // The cast gives null if the provider supplies another implementation. The source is only
        // borrowed from the container, which must outlive it.
        auto* source = qobject_cast<SystemConnectivitySource*>(&container.read(connectivitySourceProvider));
        QVERIFY(source);
        // It loads after the first frame.
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Gives work deferred until after the first frame time to run; without it, the check for
        // the plug-in could pass merely because nothing had loaded yet.
        QTest::qWait(50);
        QVERIFY(!mapped("/networkinformation/"));
        QCOMPARE(runTask(source->checkConnectivity()).size(), 1);
    }

    // The restart chord reaches the live app through the installed handler.
    void restartChordRebuildsTheApp()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        // The builder runs once per generation, so a restart replaces the line edit with a new
        // one.
        auto* root = new RestartWidget([](ProviderContainer&, QWidget* parent) -> QWidget* {
            return new QLineEdit(parent);
        });
        layout->addWidget(root);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // This pointer belongs to the first generation and is not used after the key press, since
        // the rebuild may destroy the widget.
        auto* field = qobject_cast<QLineEdit*>(root->content());
        QVERIFY(field);
        field->setFocus();
        // An open editor saves before the app is built again.
        Completer<void> saved;
        bool flushed = false;
        // The flusher suspends on the completer, which holds the restart open for as long as the
        // test wants. The handle is kept in a local until the test ends.
        ListenerHandle flusher = root->container().read(restartFlushRegistryProvider).registerFlusher(
            QStringLiteral("editor"), [&]() -> QCoro::Task<void> {
                co_await saved;
                flushed = true;
            });
        QTest::keyClick(field, Qt::Key_R, Qt::ControlModifier);
        QTest::qWait(50);
        // The chord has been handled, but the flusher is still waiting, so the generation must not
        // have moved yet.
        QCOMPARE(root->generation(), 1);
        saved.complete();
        // The rebuild follows the completed flush asynchronously, so the new generation is polled
        // for.
        QTRY_COMPARE(root->generation(), 2);
        QVERIFY(flushed);
    }

private:
    LoopbackHttpServer m_server;
    // Optional because the override can only begin once the server's address is known, and must
    // end in cleanupTestCase.
    std::optional<ScopedBuildSettingsOverride> m_build;
    StartupResult m_result;
    // Token requests answered so far; it also numbers the tokens handed out.
    int m_refreshes = 0;
};

FERROLYN_TEST_MAIN(TestStartup)
#include "tst_startup.moc"
