/*
 * Boots the app through BootRig and checks where it ends up. Each test scripts the rig's replies
 * and stored values, calls start() to build the container, then boots and compares the boot state,
 * preferences, recorded requests or crash reports. The script fields stay live after start(), so a
 * test can change the backend's answer between two attempts. Time moves only when a test advances
 * the rig's fake clock; the QTRY macros then let the event loop carry out the real loopback
 * traffic that the advance set off.
 */
#include "features/app_bootup/tst_boot_rig.h"
#include "support/loopback_api_client.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;
using namespace ferrolyn::test;

// Has no members: each test builds its own BootRig, so preferences, server and clock start fresh
// for each data row as well.
class TestBootNotifier : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void firstRunAppliesTheEnvironment()
    {
        BootRig rig;
        rig.start();
        QVERIFY(rig.server.ok());
        rig.run(QStringLiteral("/quote"));

        // With no client stored, the boot completes by selecting the build's client. The /quote
        // passed in is not kept, and the target is the login.
        QCOMPARE(rig.state().phase, BootPhase::envReady);
        QVERIFY(rig.state().completedViaSelection);
        QVERIFY(!rig.state().resumeLocation);
        QCOMPARE(rig.boot().resolvePostApplyTarget(), QStringLiteral("/login"));
        QVERIFY(rig.container->read(runtimeClientProvider).state().applied);
        QCOMPARE(rig.container->read(runtimeClientProvider).state().config.name, QStringLiteral("Ferrolyn Steel"));
        // The key bundle hands the token out encrypted. The header is the SHA-256 hex of the plain
        // token, so a match shows that it was decrypted before hashing.
        QCOMPARE(rig.network.securityHeader, sha256Hex(QByteArray("device-token")));
        QCOMPARE(rig.prefs.getString(ClientEnvStore::kClientIdKey), std::optional<QString>(QStringLiteral("ferrolyn")));
        QCOMPARE(rig.prefs.getString(ClientEnvStore::kClientNameKey),
                 std::optional<QString>(QStringLiteral("Ferrolyn Steel")));
        QVERIFY(rig.crashTags.isEmpty());

        // The size is checked first because QCOMPARE leaves the function on a mismatch, which
        // keeps at(1) below within the list. The order matters too: the status is asked before the
        // configuration.
        QCOMPARE(rig.server.requests().size(), 2);
        QCOMPARE(rig.server.requests().at(0).path, kStatusPath);
        const RecordedRequest& config = rig.server.requests().at(1);
        QCOMPARE(config.path, kConfigPath);
        QCOMPARE(config.query.queryItemValue(QStringLiteral("tenant")), QStringLiteral("ferrolyn"));
        // The tenant travels in the query string and must not be repeated as a header.
        QVERIFY(!config.hasHeader("x-tenant-id"));

        // Applied already: a later call only remembers the location; a first
        // run still goes to the login.
        rig.run(QStringLiteral("/orders"));
        QCOMPARE(rig.server.requests().size(), 2);
        QCOMPARE(rig.state().resumeLocation, std::optional<QString>(QStringLiteral("/orders")));
        QCOMPARE(rig.boot().resolvePostApplyTarget(), QStringLiteral("/login"));
    }

    void persistedClientDecidesTheTarget_data()
    {
        // An empty persistedId makes the test store nothing. statusAppName is the name the app
        // status shows afterwards, empty when no stored name was taken over.
        QTest::addColumn<QString>("persistedId");
        QTest::addColumn<QString>("resume");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("viaSelection");
        QTest::addColumn<QString>("statusAppName");
        QTest::addRow("nothing persisted") << QString() << QStringLiteral("/quote") << QStringLiteral("/login") << true
                                           << QString();
        QTest::addRow("ours, resumable") << QStringLiteral("ferrolyn") << QStringLiteral("/quote")
                                         << QStringLiteral("/quote") << false << QStringLiteral("Old Name");
        QTest::addRow("ours, at /boot") << QStringLiteral("ferrolyn") << QStringLiteral("/boot")
                                        << QStringLiteral("/login") << false << QStringLiteral("Old Name");
        // A stored client other than the build's counts as none at all: same target, same
        // selection flag and no name carried over, even though /quote alone would be resumable.
        QTest::addRow("foreign client discarded") << QStringLiteral("kestrom") << QStringLiteral("/quote")
                                                  << QStringLiteral("/login") << true << QString();
    }
    void persistedClientDecidesTheTarget()
    {
        QFETCH(QString, persistedId);
        QFETCH(QString, resume);
        QFETCH(QString, target);
        QFETCH(bool, viaSelection);
        QFETCH(QString, statusAppName);
        BootRig rig;
        // Has to happen before the boot runs, since the stored id decides whether this boot is a
        // selection or a return.
        if (!persistedId.isEmpty())
            rig.persist(persistedId, QStringLiteral("Old Name"));
        rig.start();
        rig.run(resume);
        QCOMPARE(rig.state().phase, BootPhase::envReady);
        QCOMPARE(rig.state().completedViaSelection, viaSelection);
        QCOMPARE(rig.boot().resolvePostApplyTarget(), target);
        // For our own client the name stored earlier is still shown after the boot, although
        // app-config answers with Ferrolyn Steel.
        QCOMPARE(rig.container->read(appStatusProvider).state().appName.value_or(QString()), statusAppName);
        QCOMPARE(rig.prefs.getString(ClientEnvStore::kClientIdKey), std::optional<QString>(QStringLiteral("ferrolyn")));
        // Covers the foreign row above all: the discarded id must not reach the backend in any
        // request, status included.
        for (const RecordedRequest& request : rig.server.requests())
            QCOMPARE(request.query.queryItemValue(QStringLiteral("tenant")), QStringLiteral("ferrolyn"));
    }

    void aServerErrorHoldsAsUnreachableAndRetryRecovers()
    {
        BootRig rig;
        // The first app-config request takes the 500. The second finds one reply left, and that
        // one stays for later requests.
        rig.configReplies = {TestReply::json(Json{{"error", "boom"}}, 500), TestReply::json(appConfig())};
        rig.start();
        rig.run(QStringLiteral("/quote"));
        QCOMPARE(rig.state().phase, BootPhase::loadingClientEnv);
        // Unreachable is a hold and not an error: the phase stays at loading and no message is
        // set. The provider's flag and client id carry the news instead.
        QVERIFY(!rig.state().errorMessage);
        QVERIFY(rig.unreachableRaised());
        QCOMPARE(rig.container->read(bootUnreachableProvider).state().clientId,
                 std::optional<QString>(QStringLiteral("ferrolyn")));
        // Held: another start does nothing.
        rig.run();
        QCOMPARE(rig.server.count(kConfigPath), 1);

        // retryBoot() gets past the hold that ensureStarted() respects, so the count goes from 1
        // to 2 and the flag is lowered.
        ferrolyn::test::runTask(rig.boot().retryBoot());
        QCOMPARE(rig.state().phase, BootPhase::envReady);
        QVERIFY(!rig.unreachableRaised());
        QCOMPARE(rig.server.count(kConfigPath), 2);
    }

    // The backend's keys changed under the app (a reset): app-config is
    // swallowed and the boot fails. Retry fetches the key bundle again, so it
    // recovers once the backend answers; a retry with the held header would
    // be swallowed for good.
    void retryAfterAFailedBootFetchesTheKeysAgain()
    {
        BootRig rig;
        // The rig still hands out device-token, so the header does not match the one the server
        // now accepts and app-config gets the bare Success reply.
        rig.takenToken = QStringLiteral("new-token");
        rig.start();
        rig.run();
        QCOMPARE(rig.state().phase, BootPhase::error);
        QCOMPARE(rig.keyLoads, 1);

        // The loader reads deviceToken on each load, so this reaches the retry without another
        // start().
        rig.deviceToken = QStringLiteral("new-token");
        ferrolyn::test::runTask(rig.boot().retryBoot());
        QCOMPARE(rig.keyLoads, 2);
        QCOMPARE(rig.state().phase, BootPhase::envReady);
        QCOMPARE(rig.network.securityHeader, BootRig::securityHeaderFor(QStringLiteral("new-token")));
    }

    // Held as unreachable, boot tries again by itself every probe interval,
    // so the connection card closes once the backend answers.
    void anUnreachableBootRetriesByItself()
    {
        BootRig rig;
        // One reply for each expected attempt: the first run gets 500, the first probe 503, the
        // second probe the good configuration. The second failure shows that probing goes on after
        // a failed probe.
        rig.configReplies = {TestReply::json(Json{{"error", "boom"}}, 500), TestReply::json(Json{{"error", "boom"}}, 503),
                             TestReply::json(appConfig())};
        rig.start();
        rig.run(QStringLiteral("/quote"));
        QVERIFY(rig.unreachableRaised());
        // One millisecond short of the interval. Processing events gives a probe that fired too
        // early the chance to show up in the count.
        rig.clock.advance(kBackendProbeIntervalMs - 1);
        QCoreApplication::processEvents();
        QCOMPARE(rig.server.count(kConfigPath), 1);
        rig.clock.advance(1);
        QTRY_COMPARE(rig.server.count(kConfigPath), 2);
        // The server counts a request before the boot has dealt with its reply. Waiting for
        // running() to drop makes sure this attempt is over before the clock moves on.
        QTRY_VERIFY(!rig.boot().running());
        QVERIFY(rig.unreachableRaised());
        rig.clock.advance(kBackendProbeIntervalMs);
        QTRY_COMPARE(rig.state().phase, BootPhase::envReady);
        QVERIFY(!rig.unreachableRaised());
        // Three more intervals with no new request show that probing stops once the boot is ready;
        // the count stays at 3.
        rig.clock.advance(3 * kBackendProbeIntervalMs);
        QCoreApplication::processEvents();
        QCOMPARE(rig.server.count(kConfigPath), 3);
    }

    void noBackendAtAllHoldsAsUnreachable()
    {
        BootRig rig;
        // Nothing listens on this port, so the connection itself fails and there is no reply to
        // judge.
        rig.apiPort = ferrolyn::test::unusedLoopbackPort();
        rig.start();
        rig.run();
        QCOMPARE(rig.state().phase, BootPhase::loadingClientEnv);
        QVERIFY(rig.unreachableRaised());
        QVERIFY(!rig.boot().running());
    }

    void aSilentBackendEndsAsUnreachableAfterTheStatusLimit()
    {
        BootRig rig;
        rig.statusSilent = true;
        rig.start();
        // Started without waiting for the end, since the task can finish only after the clock is
        // advanced below.
        auto started = ferrolyn::test::startTask(rig.boot().ensureStarted());
        // The status request must be in flight before time moves, so that the advance runs against
        // its limit.
        QTRY_COMPARE(rig.server.count(kStatusPath), 1);
        // The limit is 10 seconds: at 9999 ms the task must still be waiting, and the one
        // millisecond added below ends it.
        rig.clock.advance(10 * 1000 - 1);
        QCoreApplication::processEvents();
        QVERIFY(!started->done);
        rig.clock.advance(1);
        QTRY_VERIFY(started->done);
        QCOMPARE(rig.state().phase, BootPhase::loadingClientEnv);
        QVERIFY(rig.unreachableRaised());
        // Without an answer on the status the boot does not go on to ask for the configuration.
        QCOMPARE(rig.server.count(kConfigPath), 0);
    }

    void aClientErrorRejectsAndForgetsThePersistedClient_data()
    {
        QTest::addColumn<int>("status");
        QTest::addRow("400") << 400;
        QTest::addRow("404") << 404;
    }
    // A 4xx on app-config is final: the boot ends in error, and the stored id and name are removed
    // so that the next launch does not start from a refused client.
    void aClientErrorRejectsAndForgetsThePersistedClient()
    {
        QFETCH(int, status);
        BootRig rig;
        rig.persist(QStringLiteral("ferrolyn"), QStringLiteral("Ferrolyn"));
        rig.configReplies = {TestReply::json(Json{{"message", "bad tenant"}}, status)};
        rig.start();
        rig.run();
        QCOMPARE(rig.state().phase, BootPhase::error);
        // Only the prefix is compared; what follows it is the text of the wrapped cause.
        QVERIFY(rig.state().errorMessage->startsWith(
            QStringLiteral("Failed to load client environment: EnvFetchException(ferrolyn): ")));
        QVERIFY(!rig.prefs.contains(ClientEnvStore::kClientIdKey));
        QVERIFY(!rig.prefs.contains(ClientEnvStore::kClientNameKey));
        QVERIFY(!rig.unreachableRaised());
        // The error phase holds as well: a plain start sends no second app-config request.
        rig.run();
        QCOMPARE(rig.server.count(kConfigPath), 1);
    }

    void anUnusableConfigurationIsRejected()
    {
        BootRig rig;
        // Valid JSON for the right client, but with only the id of the four fields that
        // appConfig() sends.
        rig.configReplies = {TestReply::json(Json{{"client_id", "ferrolyn"}})};
        rig.start();
        rig.run();
        QCOMPARE(rig.state().phase, BootPhase::error);
        QCOMPARE(*rig.state().errorMessage,
                 QStringLiteral("Failed to load client environment: EnvUnusableException: app-config returned an "
                                "unusable payload for \"ferrolyn\""));
    }

    void keyBundleFailures_data()
    {
        QTest::addColumn<KeyBundle>("keyBundle");
        QTest::addColumn<BootPhase>("phase");
        QTest::addColumn<QString>("message");
        QTest::addRow("image 404") << KeyBundle::imageNotFound << BootPhase::error
                                   << QStringLiteral("Failed to load client environment: Vozov5HttpException(404) "
                                                     "fetching space_5.png for \"ferrolyn\"");
        // A time-out may pass, so it holds the boot as unreachable without a message, while the
        // 404 above ends it in error.
        QTest::addRow("image times out") << KeyBundle::imageTimesOut << BootPhase::loadingClientEnv << QString();
    }
    void keyBundleFailures()
    {
        QFETCH(KeyBundle, keyBundle);
        QFETCH(BootPhase, phase);
        QFETCH(QString, message);
        BootRig rig;
        rig.keyBundle = keyBundle;
        rig.start();
        rig.run();
        QCOMPARE(rig.state().phase, phase);
        QCOMPARE(rig.state().errorMessage.value_or(QString()), message);
        QCOMPARE(rig.unreachableRaised(), phase == BootPhase::loadingClientEnv);
        // The key bundle is loaded before anything is sent, so a failure there leaves the server
        // without even a status request.
        QVERIFY(rig.server.requests().isEmpty());
    }

    void maintenanceHoldsBootUntilItEnds()
    {
        BootRig rig;
        // The handler reads statusReply on each request, which lets the test end the maintenance
        // further down by assigning a new value.
        rig.statusReply = Json{{"status", "maintenance"}, {"title", "Upgrade"}};
        rig.start();
        rig.run();
        QCOMPARE(rig.state().phase, BootPhase::loadingClientEnv);
        QVERIFY(rig.container->read(appStatusProvider).state().bootHeld);
        QCOMPARE(rig.server.count(kConfigPath), 0);
        // Maintenance has its own hold, bootHeld, and must not raise the unreachable flag: the
        // backend did answer.
        QVERIFY(!rig.unreachableRaised());

        rig.statusReply = Json{{"status", "ok"}};
        // After one minute the status is asked again and the boot goes on by itself, with no
        // retryBoot() call.
        rig.clock.advance(60 * 1000);
        QTRY_COMPARE(rig.state().phase, BootPhase::envReady);
        QVERIFY(!rig.container->read(appStatusProvider).state().bootHeld);
        QCOMPARE(rig.server.count(kConfigPath), 1);
    }

    void aMismatchIsReportedButTheBuildWins()
    {
        BootRig rig;
        // The build says staging and this reply says production. The client id agrees, so exactly
        // one mismatch is reported, and the environment in use remains staging.
        rig.configReplies = {TestReply::json(appConfig("production"))};
        rig.start();
        rig.run();
        QCOMPARE(rig.state().phase, BootPhase::envReady);
        QCOMPARE(rig.container->read(runtimeClientProvider).state().env, AppEnv::staging);
        QCOMPARE(rig.crashTags, (QList<QStringList>{{QStringLiteral("app-config-mismatch")}}));
        QVERIFY(rig.crashData.first().at("mismatches").is_array());
        QCOMPARE(rig.crashData.first().at("mismatches").size(), std::size_t(1));
    }

    void resumeLocationsAreFiltered_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("stored");
        QTest::addRow("boot") << QStringLiteral("/boot") << false;
        QTest::addRow("root") << QStringLiteral("/") << false;
        QTest::addRow("login") << QStringLiteral("/login") << false;
        QTest::addRow("empty") << QString() << false;
        QTest::addRow("quote") << QStringLiteral("/quote") << true;
    }
    void resumeLocationsAreFiltered()
    {
        QFETCH(QString, location);
        QFETCH(bool, stored);
        BootRig rig;
        rig.keyBundle = KeyBundle::imageNotFound; // ends at once, in error
        rig.start();
        rig.run();
        // The first run gave no location, so whatever is stored can come only from this call. It
        // also shows that a location is remembered while the boot stands in error, without
        // changing the phase.
        rig.run(location);
        QCOMPARE(rig.state().resumeLocation.has_value(), stored);
        QCOMPARE(rig.state().phase, BootPhase::error);
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included below, after
// the class.
FERROLYN_TEST_GUILESS_MAIN(TestBootNotifier)
#include "tst_boot_notifier.moc"
