/*
 * Checks when the no-internet overlay shows, which action it offers and what takes it away again.
 * Four causes feed it: the device being offline, a failed API call, an unreachable boot and a
 * dropped socket. Pure functions combine them first; then the providers are run in a container
 * with a fake connectivity source in place of the platform's. The last tests send real requests
 * over loopback, and they replace the global service settings and reset the session recovery
 * before building the container that depends on them.
 */
#include "core/network/connectivity_signals.h"
#include "core/network/network_providers.h"
#include "core/network/service_config.h"
#include "core/network/session_recovery.h"
#include "support/async_test.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"
#include "core/providers/core_providers.h"

#include <QTest>

using namespace ferrolyn;
using ferrolyn::test::runTask;

namespace {

// Stands in for the platform: a test sets the answer to the first check, can hold that answer
// back, and sends changes by hand.
class FakeConnectivity final : public ConnectivitySource {
public:
    QStringList current{QStringLiteral("wifi")};
    // Null by default, which makes the check answer at once. When set, the check waits until the
    // test completes it.
    std::shared_ptr<Completer<void>> answerGate;
    QCoro::Task<QStringList> checkConnectivity() override
    {
        // The local copy keeps the gate alive during the wait. The answer is read after it, so it
        // is the value of current at that later moment, and the source itself must still exist
        // then.
        if (auto gate = answerGate)
            co_await *gate;
        co_return current;
    }
    // Emits the change only; current keeps its value, so a later check would still give the old
    // answer.
    void send(const QStringList& kinds) { Q_EMIT connectivityChanged(kinds); }
};

} // namespace

class TestConnectivitySignals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void derivedValues_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<bool>("api");
        QTest::addColumn<bool>("boot");
        QTest::addColumn<bool>("socket");
        QTest::addColumn<bool>("visible");
        QTest::addColumn<int>("action");

        // The actions are stored as int so they fit a plain test column without registering the
        // enum with Qt.
        const int refresh = int(NoInternetAction::refresh), retryBoot = int(NoInternetAction::retryBoot),
                  reconnect = int(NoInternetAction::reconnect);
        // With no cause at all the action is still refresh, the fallback value, though nothing
        // shows it.
        QTest::addRow("all clear hides the overlay") << true << false << false << false << false << refresh;
        QTest::addRow("offline alone") << false << false << false << false << true << refresh;
        // Being offline outranks the boot flag: with both set the action is refresh, not
        // retryBoot.
        QTest::addRow("offline comes before an unreachable boot") << false << false << true << false << true << refresh;
        QTest::addRow("an API failure comes before an unreachable boot") << true << true << true << true << true << refresh;
        // The socket flag is set too, so this row also proves that the boot cause comes before the
        // socket. Only the last row, with the socket alone, gives reconnect.
        QTest::addRow("an unreachable boot offers a boot retry") << true << false << true << true << true << retryBoot;
        QTest::addRow("a dropped socket offers a reconnect") << true << false << false << true << true << reconnect;
    }

    void derivedValues()
    {
        QFETCH(bool, online);
        QFETCH(bool, api);
        QFETCH(bool, boot);
        QFETCH(bool, socket);
        QFETCH(bool, visible);
        QFETCH(int, action);
        QCOMPARE(noInternetVisible(online, api, boot, socket), visible);
        QCOMPARE(int(noInternetAction(online, api, boot, socket)), action);
    }

    void onlineStatusFollowsTheConnectivity()
    {
        FakeConnectivity source;
        source.current = {QStringLiteral("none")};
        // The gate holds back the first answer so that the state before it can be seen.
        source.answerGate = std::make_shared<Completer<void>>();
        OnlineStatusNotifier status(source);
        QCOMPARE(status.state(), true); // until the first answer
        source.answerGate->complete();
        // The answer arrives through a resumed coroutine, so the test polls for it. The changes
        // sent below act at once and are compared directly.
        QTRY_COMPARE(status.state(), false);

        // One kind other than "none" is enough to be online. A list with "none" alone, or an empty
        // list, means offline.
        source.send({QStringLiteral("none"), QStringLiteral("ethernet")});
        QCOMPARE(status.state(), true);
        source.send({QStringLiteral("none")});
        QCOMPARE(status.state(), false);
        source.send({});
        QCOMPARE(status.state(), false);

        // After dispose the holder no longer follows the source: "wifi" would otherwise turn the
        // state to true.
        status.dispose();
        source.send({QStringLiteral("wifi")});
        QCOMPARE(status.state(), false);
    }

    void anAnswerAfterTheHolderIsGoneIsDropped()
    {
        FakeConnectivity source;
        source.answerGate = std::make_shared<Completer<void>>();
        {
            // The holder starts its check and is destroyed at the end of this scope, while the
            // check still waits at the gate.
            OnlineStatusNotifier status(source);
        }
        source.answerGate->complete(); // must not touch the destroyed holder
        // Gives a late resumption the chance to run. There is nothing to compare; the test passes
        // if this does not crash.
        QCoreApplication::processEvents();
    }

    void overlayFollowsEveryCause()
    {
        auto source = std::make_shared<FakeConnectivity>();
        source->current = {QStringLiteral("none")};
        ProviderContainer container({connectivitySourceProvider.overrideWithValue(source)});
        auto visible = container.watch(noInternetVisibleProvider);
        auto action = container.watch(noInternetActionProvider);
        QTRY_COMPARE(visible->state(), true);
        QCOMPARE(action->state(), NoInternetAction::refresh);

        // Reporting without details still yields a client id, "ferrolyn", but no display name. The
        // device is offline at this point, so the action below stays refresh.
        const BootUnreachable reported = container.read(bootUnreachableProvider).report(std::nullopt);
        QVERIFY(reported.flag);
        QCOMPARE(reported.clientId.value_or(QString()), QStringLiteral("ferrolyn"));
        QVERIFY(!reported.displayName);
        QCOMPARE(action->state(), NoInternetAction::refresh);

        // Going online removes the higher cause and uncovers the boot flag set earlier: the
        // overlay stays, and its action changes to retryBoot.
        source->send({QStringLiteral("wifi")});
        QCOMPARE(visible->state(), true);
        QCOMPARE(action->state(), NoInternetAction::retryBoot);

        container.read(bootUnreachableProvider).clear();
        QCOMPARE(container.read(bootUnreachableProvider).state(), BootUnreachable{});
        QCOMPARE(visible->state(), false);

        container.read(apiFailureDueToNoInternetProvider).reportConnectionError();
        QCOMPARE(visible->state(), true);
        source->send({QStringLiteral("none")});
        source->send({QStringLiteral("ethernet")});
        QCOMPARE(visible->state(), true); // going online does not clear an API failure
        container.read(apiFailureDueToNoInternetProvider).clear();
        QCOMPARE(visible->state(), false);
    }

    void socketFlagIsClearedByItsButton()
    {
        auto source = std::make_shared<FakeConnectivity>();
        // The notifier starts with its flag already raised, and the source is online by default,
        // so the socket is the one cause here.
        auto socket = std::make_shared<SocketDisconnectNotifier>(true);
        ProviderContainer container({connectivitySourceProvider.overrideWithValue(source),
                                     socketDisconnectAfterMaxRetriesProvider.overrideWithValue(socket)});
        auto action = container.watch(noInternetActionProvider);
        auto visible = container.watch(noInternetVisibleProvider);
        QTRY_COMPARE(action->state(), NoInternetAction::reconnect);
        socket->clear();
        QCOMPARE(visible->state(), false);
    }

    // The connection-lost state ends by itself once the backend answers: a
    // call that got any answer, or the probe the state runs meanwhile.
    void theOverlayClearsOnceTheBackendAnswers_data()
    {
        QTest::addColumn<int>("callStatus"); // 0: no call, only the probe
        QTest::newRow("a call answered") << 200;
        QTest::newRow("a call answered with a server error") << 500;
        QTest::newRow("no call: the probe's answer") << 0;
    }
    void theOverlayClearsOnceTheBackendAnswers()
    {
        QFETCH(int, callStatus);
        ferrolyn::test::LoopbackHttpServer server;
        QVERIFY(server.ok());
        // In the probe case the server answers 404. Even that ends the state, since it proves the
        // backend can be reached.
        int status = callStatus == 0 ? 404 : callStatus;
        server.setHandler([&status](const ferrolyn::test::RecordedRequest&) {
            return ferrolyn::test::TestReply(status, "{}");
        });
        ServiceSettings settings;
        settings.functionsBaseUrl = server.baseUrl(QStringLiteral("/functions/v1"));
        ServiceConfig::overrideSettings(settings);
        resetSessionRecoveryForTesting();
        ferrolyn::test::FakeClock clock;
        auto source = std::make_shared<FakeConnectivity>();
        // The clock lives on the stack, so the shared pointer gets a deleter that does nothing.
        // The clock is declared before the container and therefore outlives it.
        ProviderContainer container({connectivitySourceProvider.overrideWithValue(source),
                                     schedulerProvider.overrideWithValue(std::shared_ptr<Scheduler>(&clock, [](Scheduler*) {}))});
        const ApiClient client = container.read(apiClientProvider);
        auto& failure = container.read(apiFailureDueToNoInternetProvider);
        // Probes are told apart from the test's own call to "/x" by their path ending in
        // "/health".
        auto probes = [&server] {
            int n = 0;
            for (const auto& r : server.requests())
                n += r.path.endsWith(QStringLiteral("/health")) ? 1 : 0;
            return n;
        };

        clock.advance(3 * kBackendProbeIntervalMs);
        QCOMPARE(probes(), 0); // nothing is probed while all is well
        failure.reportConnectionError();
        QVERIFY(container.read(noInternetVisibleProvider).state());

        if (callStatus != 0) {
            try {
                runTask(client.transport.get(QStringLiteral("/x")));
            } catch (const HttpFailure& f) {
                // An error status arrives as an exception that carries the response, which is how
                // a server that answered 500 differs from one that could not be reached.
                QVERIFY(f.response && f.response->statusCode == callStatus);
            }
            QCOMPARE(failure.state(), false);
        } else {
            // The fake clock makes the probe due, but its request travels over a real socket, so
            // the result has to be polled for.
            clock.advance(kBackendProbeIntervalMs);
            QTRY_COMPARE(failure.state(), false);
            QCOMPARE(probes(), 1);
        }
        QCOMPARE(container.read(noInternetVisibleProvider).state(), false);
        const int after = probes();
        clock.advance(3 * kBackendProbeIntervalMs);
        // Real time, not the fake clock: a probe sent by mistake needs a moment to reach the
        // server and be counted.
        QTest::qWait(50);
        QCOMPARE(probes(), after); // the probe stops with the state
        ServiceConfig::resetSettings();
    }

    void onlyTheSharedClientRaisesTheOverlay()
    {
        ServiceSettings settings;
        // Nothing listens on this port, so the calls fail to connect and get no answer at all.
        settings.functionsBaseUrl = QStringLiteral("http://127.0.0.1:%1/functions/v1").arg(ferrolyn::test::unusedLoopbackPort());
        ServiceConfig::overrideSettings(settings);
        resetSessionRecoveryForTesting();
        auto source = std::make_shared<FakeConnectivity>();
        ProviderContainer container({connectivitySourceProvider.overrideWithValue(source)});

        // Built directly and not read from the container, so its failure has no way to reach the
        // container's flag.
        ApiClient own; // a feature's own client
        try {
            runTask(own.transport.get(QStringLiteral("/x")));
            // Without this line a call that unexpectedly succeeded would skip the catch block and
            // its check unnoticed.
            QFAIL("expected a connection failure");
        } catch (const HttpFailure& failure) {
            QVERIFY(failure.errorAs<NetworkException>());
        }
        QCOMPARE(container.read(apiFailureDueToNoInternetProvider).state(), false);

        try {
            // The same request through the container's client fails in the same way, but this time
            // the flag must be raised.
            runTask(container.read(apiClientProvider).transport.get(QStringLiteral("/x")));
            QFAIL("expected a connection failure");
        } catch (const HttpFailure& failure) {
            QVERIFY(failure.errorAs<NetworkException>());
        }
        QCOMPARE(container.read(apiFailureDueToNoInternetProvider).state(), true);
        // The settings are global to the process, so they are put back for whatever runs next.
        ServiceConfig::resetSettings();
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestConnectivitySignals)
#include "tst_connectivity_signals.moc"
