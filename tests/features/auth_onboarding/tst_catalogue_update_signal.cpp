/*
 * Checks how catalogue changes are noticed, either by a broadcast or by comparing version numbers
 * after a gap in the connection. Table tests cover the parsing and comparison of the value types,
 * and a loopback server covers the service that reads them. The notifier tests use a scripted
 * reader whose answers the test releases one at a time, so a clear or a second check can fall in
 * the middle of a read. A detected change shows up as one step of a shared counter. The last two
 * tests use the realtime fixture and the providers for the full path.
 */
#include "core/network/app_network_state.h"
#include "core/network/network_providers.h"
#include "core/network/service_config.h"
#include "core/realtime/resync_signal.h"
#include "features/auth_onboarding/catalogue_update_signal.h"

#include "catalogue_realtime_fixture.h"
#include "support/async_test.h"
#include "support/log_capture.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QtTest>

#include <cmath>
#include <deque>
#include <limits>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Lets the optional text type be a column in the test tables, which store their values through
// Qt's meta type system. The macro specialises a Qt template, so it has to stand outside the
// test's own namespaces.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

using OptText = std::optional<QString>;

// Version reads the test answers one by one.
struct ScriptedReads {
    std::deque<Completer<CatalogVersions>> pending;
    int calls = 0;
    CatalogUpdateRealtimeNotifier::VersionReader reader()
    {
        // The read is counted and queued as soon as the reader is called. Tests depend on this,
        // because they settle the entry right after starting the check.
        return [this] {
            ++calls;
            pending.emplace_back();
            return pending.back().wait();
        };
    }
    // There must be an open read, since taking the front of an empty deque is undefined.
    void answer(OptText search, OptText pricing)
    {
        // The entry is copied out and removed before it is completed. Completing may resume the
        // waiting coroutine, and if that starts another read, the queue already holds just the
        // reads still open.
        Completer<CatalogVersions> next = pending.front();
        pending.pop_front();
        next.complete(CatalogVersions{std::move(search), std::move(pricing)});
        // Lets the resumed coroutine finish its work, so the test can check the counter and
        // remembered versions directly afterwards.
        QCoreApplication::processEvents();
    }
    // Settles the oldest read with an error, in the same order of steps as answer().
    void fail()
    {
        Completer<CatalogVersions> next = pending.front();
        pending.pop_front();
        next.completeError(std::make_exception_ptr(CatalogChangeCheckError("catalog-version: unexpected response")));
        QCoreApplication::processEvents();
    }
};

// The notifier is declared last and so destroyed first, before the counter and the scripted reads
// that it refers to. The tenant id "t1" set below becomes the end of the topic name.
struct SignalFixture {
    RealtimeFixture rt;
    ReferenceDataUpdatedNotifier counter;
    ScriptedReads reads;
    std::unique_ptr<CatalogUpdateRealtimeNotifier> notifier;

    SignalFixture()
    {
        notifier = std::make_unique<CatalogUpdateRealtimeNotifier>(
            counter,
            [] {
                ClientConfig client;
                client.id = QStringLiteral("mardex");
                client.tenantId = QStringLiteral("t1");
                return client;
            },
            reads.reader());
    }
    // Connected, with the first read answered.
    void connectWith(OptText search, OptText pricing)
    {
        // connect() starts a version read by itself. Its answer becomes the baseline that later
        // gap checks are compared with.
        notifier->connect();
        reads.answer(std::move(search), std::move(pricing));
    }
    void gapWith(OptText search, OptText pricing)
    {
        // The check is started detached because it waits for a read that the next line answers.
        // Waiting for the check here would block before that answer could be given.
        launchDetached(QStringLiteral("gap"), notifier->checkAfterGap());
        reads.answer(std::move(search), std::move(pricing));
    }
};

} // namespace

class TestCatalogueUpdateSignal : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void changedSince_data();
    void changedSince();
    void versionsFromReply_data();
    void versionsFromReply();
    void buyerSpread_data();
    void buyerSpread();
    void serviceReadsVersionsAndSpread();
    void triggerEvents_data();
    void triggerEvents();
    void gapAfterVersionChangeBumpsOnce_data();
    void gapAfterVersionChangeBumpsOnce();
    void gapChecksThatBumpNothing();
    void clearDropsAPendingRead();
    void connectJoinsTheTenantTopic();
    void resyncRunsTheGapCheckThroughTheProviders();
};

// The columns hold the remembered pair and the newly read pair. A search change means "products"
// and a pricing change means "prices", with products winning when both differ.
void TestCatalogueUpdateSignal::changedSince_data()
{
    QTest::addColumn<OptText>("beforeSearch");
    QTest::addColumn<OptText>("beforePricing");
    QTest::addColumn<OptText>("nowSearch");
    QTest::addColumn<OptText>("nowPricing");
    QTest::addColumn<QString>("expected");
    const OptText none;
    QTest::newRow("search 7 -> 8") << OptText("7") << OptText("3") << OptText("8") << OptText("3") << "products";
    QTest::newRow("pricing 3 -> 4") << OptText("7") << OptText("3") << OptText("7") << OptText("4") << "prices";
    QTest::newRow("both changed: products only") << OptText("7") << OptText("3") << OptText("8") << OptText("4")
                                                 << "products";
    QTest::newRow("nothing changed") << OptText("7") << OptText("3") << OptText("7") << OptText("3") << "none";
    // A version missing from the new read is not evidence of a change. The reverse case in the
    // next row does count: a version that was unknown and is now "1" reports products.
    QTest::newRow("search now unknown is no change") << OptText("7") << OptText("3") << none << OptText("3") << "none";
    QTest::newRow("unknown before, known now") << none << none << OptText("1") << none << "products";
    QTest::newRow("both unknown now") << OptText("7") << OptText("3") << none << none << "none";
}

void TestCatalogueUpdateSignal::changedSince()
{
    QFETCH(OptText, beforeSearch);
    QFETCH(OptText, beforePricing);
    QFETCH(OptText, nowSearch);
    QFETCH(OptText, nowPricing);
    QFETCH(QString, expected);
    // The new versions are the object and the old ones the argument. Swapping them would turn the
    // unknown cases around, since a missing value is treated differently on each side.
    const auto sheet = CatalogVersions{nowSearch, nowPricing}.changedSince({beforeSearch, beforePricing});
    QCOMPARE(sheet ? catalogSheetName(*sheet) : QStringLiteral("none"), expected);
}

// The two parts are read independently, so a malformed search part leaves a good pricing version
// usable. Odd input gives an unknown version rather than an error.
void TestCatalogueUpdateSignal::versionsFromReply_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<OptText>("search");
    QTest::addColumn<OptText>("pricing");
    QTest::newRow("both") << QByteArray(R"({"search":{"version":"7"},"pricing":{"version":"3"}})") << OptText("7")
                          << OptText("3");
    QTest::newRow("part not a map") << QByteArray(R"({"search":"7","pricing":{"version":"3"}})") << OptText()
                                    << OptText("3");
    // An empty text and the number 3 both count as unknown, so a version has to be non-empty text.
    QTest::newRow("empty and numeric versions") << QByteArray(R"({"search":{"version":""},"pricing":{"version":3}})")
                                                << OptText() << OptText();
    QTest::newRow("empty map") << QByteArray("{}") << OptText() << OptText();
}

void TestCatalogueUpdateSignal::versionsFromReply()
{
    QFETCH(QByteArray, reply);
    QFETCH(OptText, search);
    QFETCH(OptText, pricing);
    QCOMPARE(CatalogVersions::fromJson(Json::parse(reply.toStdString())), (CatalogVersions{search, pricing}));
}

// The flag is accepted as text "1", true or the number 1. The rate may be text or a number, and
// becomes 1.0 when it is absent or cannot be read.
void TestCatalogueUpdateSignal::buyerSpread_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("discounted");
    QTest::addColumn<double>("rate");
    QTest::newRow("text 1 and text rate") << QByteArray(R"({"is_buyer_spread":"1","buyer_spread_rate":"0.97"})")
                                          << true << 0.97;
    QTest::newRow("boolean and number") << QByteArray(R"({"is_buyer_spread":true,"buyer_spread_rate":0.9})") << true
                                        << 0.9;
    QTest::newRow("number 1") << QByteArray(R"({"is_buyer_spread":1})") << true << 1.0;
    // The word "true" as text does not set the flag, although the JSON value true does.
    QTest::newRow("text true is not discounted, bad rate is 1.0")
        << QByteArray(R"({"is_buyer_spread":"true","buyer_spread_rate":"abc"})") << false << 1.0;
    QTest::newRow("absent") << QByteArray("{}") << false << 1.0;
}

void TestCatalogueUpdateSignal::buyerSpread()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, discounted);
    QFETCH(double, rate);
    const BuyerSpread spread = BuyerSpread::fromJson(Json::parse(reply.toStdString()));
    QCOMPARE(spread.isDiscounted, discounted);
    QCOMPARE(spread.discountRate, rate);

    // Rates are compared with a tolerance. A difference of 0.0000000001 still matches and one of
    // 0.0001 does not, so the limit lies between them. The flag must be equal as well, and NaN
    // matches nothing.
    const BuyerSpread s{true, 0.97};
    QVERIFY(s.matches(true, 0.9700000001));
    QVERIFY(!s.matches(true, 0.9701));
    QVERIFY(!s.matches(false, 0.97));
    QVERIFY(!s.matches(true, std::numeric_limits<double>::quiet_NaN()));
}

void TestCatalogueUpdateSignal::serviceReadsVersionsAndSpread()
{
    Json versionsReply = Json::parse(R"({"search":{"version":"12"},"pricing":{"version":"5"}})");
    Json spreadReply = Json::parse(R"({"is_buyer_spread":"1","buyer_spread_rate":"0.95"})");
    // The handler refers to the two reply variables, so assigning new values further down changes
    // what the server sends without a new handler.
    LoopbackHttpServer server([&](const RecordedRequest& r) {
        return TestReply::json(r.path.endsWith(QStringLiteral("catalog-version")) ? versionsReply : spreadReply);
    });
    ServiceSettings settings = ServiceSettings::fromBuild();
    // The base address includes a path prefix, and the request checks below confirm that it is
    // kept in front of each endpoint.
    settings.functionsBaseUrl = server.baseUrl(QStringLiteral("/functions/v1"));
    // The settings are static, so they apply beyond this function until resetSettings() is called
    // at the end.
    ServiceConfig::overrideSettings(settings);
    AppNetworkState state;
    ApiClientOptions options;
    options.state = &state;
    const CatalogChangeCheckService service{ApiClient(options)};

    LogCapture log;
    QCOMPARE(runTask(service.fetchCatalogVersions()), (CatalogVersions{QStringLiteral("12"), QStringLiteral("5")}));
    QVERIFY(log.contains(QStringLiteral("[CatalogChangeCheck] catalog versions: search=12 pricing=5")));
    QCOMPARE(server.requests()[0].path, QStringLiteral("/functions/v1/reference-data/catalog-version"));
    QCOMPARE(runTask(service.fetchBuyerSpread()), (BuyerSpread{true, 0.95}));
    QCOMPARE(server.requests()[1].path, QStringLiteral("/functions/v1/buyer/spread"));

    // Both replies are valid JSON but not objects. The service must report them as errors naming
    // the endpoint, instead of returning unknown versions or a default spread.
    versionsReply = Json::array();
    spreadReply = Json("text");
    try {
        runTask(service.fetchCatalogVersions());
        // Reached when nothing was thrown. Without it, a service that accepted the bad reply would
        // pass unnoticed.
        QFAIL("expected a failure");
    } catch (const CatalogChangeCheckError& e) {
        QCOMPARE(e.message(), QStringLiteral("catalog-version: unexpected response"));
    }
    try {
        runTask(service.fetchBuyerSpread());
        QFAIL("expected a failure");
    } catch (const CatalogChangeCheckError& e) {
        QCOMPARE(e.message(), QStringLiteral("buyer/spread: unexpected response"));
    }
    ServiceConfig::resetSettings();
}

// The user type may be at the top level or inside "payload", and its case does not matter. A
// missing type counts as a match, while another type is ignored.
void TestCatalogueUpdateSignal::triggerEvents_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QByteArray>("payload");
    QTest::addColumn<int>("bumps");
    const QString trigger = QStringLiteral("ui/background-activity/trigger");
    QTest::newRow("no user_type counts") << trigger << QByteArray(R"({"notification_event":"x"})") << 1;
    QTest::newRow("buyer in any case, nested") << trigger << QByteArray(R"({"payload":{"user_type":"bUyEr"}})") << 1;
    QTest::newRow("buyer at the top level") << trigger << QByteArray(R"({"user_type":"BUYER"})") << 1;
    QTest::newRow("seller ignored, nested") << trigger << QByteArray(R"({"payload":{"user_type":"SELLER"}})") << 0;
    QTest::newRow("seller ignored, top level") << trigger << QByteArray(R"({"user_type":"seller"})") << 0;
    // There is no user type here either, but a payload that is not a map makes the whole message
    // unusable, so it is not counted.
    QTest::newRow("payload not a map") << trigger << QByteArray(R"({"payload":[1]})") << 0;
    QTest::newRow("other event") << "somethingElse" << QByteArray("{}") << 0;
}

void TestCatalogueUpdateSignal::triggerEvents()
{
    QFETCH(QString, event);
    QFETCH(QByteArray, payload);
    QFETCH(int, bumps);
    SignalFixture f;
    f.connectWith(QStringLiteral("1"), QStringLiteral("1"));
    // The connect read has been counted already, so later reads are measured from this number.
    const int readsBefore = f.reads.calls;
    LogCapture log;
    f.notifier->handleBroadcast(event, Json::parse(payload.toStdString()));
    QCOMPARE(f.counter.state(), bumps);
    // A counted upload re-reads the versions, so a later gap starts from them.
    QCOMPARE(f.reads.calls, readsBefore + bumps);
    // The broadcast's payload must not be copied into the log, and the field name serves as the
    // marker for it.
    QVERIFY(!log.contains(QStringLiteral("user_type")));
    // A counted event has left one read open. Answering it with search "2" must replace the "1"
    // from connecting, otherwise the next gap check would report the same upload again. For
    // ignored events the loop has nothing to do.
    while (!f.reads.pending.empty())
        f.reads.answer(QStringLiteral("2"), QStringLiteral("1"));
    if (bumps)
        QCOMPARE(f.notifier->rememberedVersions()->search, OptText("2"));
}

// Each row is compared with the 7/3 pair from connecting. The log text shows search before pricing
// on both sides of the arrow, so 7/3 -> 8/3 is a search change.
void TestCatalogueUpdateSignal::gapAfterVersionChangeBumpsOnce_data()
{
    QTest::addColumn<OptText>("search");
    QTest::addColumn<OptText>("pricing");
    QTest::addColumn<int>("bumps");
    QTest::addColumn<QString>("line");
    QTest::newRow("search 7 -> 8") << OptText("8") << OptText("3") << 1
                                   << "[CatalogUpdateRealtime] products changed while away (7/3 -> 8/3)";
    QTest::newRow("pricing 3 -> 4") << OptText("7") << OptText("4") << 1
                                    << "[CatalogUpdateRealtime] prices changed while away (7/3 -> 7/4)";
    QTest::newRow("both: products only") << OptText("8") << OptText("4") << 1 << "products changed while away";
    // Losing the search version gives no bump, in line with the comparison rule that an unknown
    // new value is no change. The empty text means that no log line is looked for.
    QTest::newRow("search lost") << OptText() << OptText("3") << 0 << "";
    QTest::newRow("unchanged") << OptText("7") << OptText("3") << 0 << "";
}

void TestCatalogueUpdateSignal::gapAfterVersionChangeBumpsOnce()
{
    QFETCH(OptText, search);
    QFETCH(OptText, pricing);
    QFETCH(int, bumps);
    QFETCH(QString, line);
    SignalFixture f;
    f.connectWith(QStringLiteral("7"), QStringLiteral("3"));
    LogCapture log;
    f.gapWith(search, pricing);
    QCOMPARE(f.counter.state(), bumps);
    if (!line.isEmpty())
        QVERIFY2(log.contains(line), qPrintable(log.lines().join('\n')));
    // The new pair is remembered exactly as read, also when it caused no bump and when a part is
    // unknown. In the "search lost" row this leaves no search version and pricing 3.
    QCOMPARE(f.notifier->rememberedVersions(), std::optional<CatalogVersions>(CatalogVersions{search, pricing}));
}

void TestCatalogueUpdateSignal::gapChecksThatBumpNothing()
{
    SignalFixture f;
    // Not connected: nothing is read.
    runTask(f.notifier->checkAfterGap());
    QCOMPARE(f.reads.calls, 0);

    // Before the first read after connecting has finished: no comparison.
    f.notifier->connect();
    launchDetached(QStringLiteral("gap"), f.notifier->checkAfterGap());
    // Both reads are now open, with the connect read at the front of the queue. The order of the
    // two answers below depends on that.
    QCOMPARE(f.reads.calls, 2);
    f.reads.answer(QStringLiteral("7"), QStringLiteral("3")); // the connect read
    f.reads.answer(QStringLiteral("8"), QStringLiteral("3")); // the gap read
    // Although 7 became 8, no bump is made, because there was no baseline when the gap check
    // began. The 8 is still remembered, as the last line of this test shows.
    QCOMPARE(f.counter.state(), 0);

    // A failed read ends the check quietly.
    LogCapture log;
    launchDetached(QStringLiteral("gap"), f.notifier->checkAfterGap());
    f.reads.fail();
    QCOMPARE(f.counter.state(), 0);
    QVERIFY(log.contains(QStringLiteral("[CatalogUpdateRealtime] catalog-version check failed: ")));
    // A failed read leaves the remembered versions as they were, so the next gap check can still
    // compare with them.
    QCOMPARE(f.notifier->rememberedVersions()->search, OptText("8"));
}

// Covers three ways for a read to finish too late: after a clear, after a clear during a gap
// check, and after the notifier is gone. In each case the read is answered, so its continuation
// does run and has to notice that it is out of date.
void TestCatalogueUpdateSignal::clearDropsAPendingRead()
{
    SignalFixture f;
    f.notifier->connect();
    f.notifier->clear();
    QVERIFY(!f.notifier->connected());
    f.reads.answer(QStringLiteral("7"), QStringLiteral("3")); // arrives after clear
    QVERIFY(!f.notifier->rememberedVersions());

    f.notifier->connect(); // starts afresh
    // The read belonging to the new connection is accepted as usual, so an earlier clear does not
    // block later ones.
    f.reads.answer(QStringLiteral("9"), QStringLiteral("1"));
    QCOMPARE(f.notifier->rememberedVersions()->search, OptText("9"));

    // A gap check started before a clear drops its result as well.
    launchDetached(QStringLiteral("gap"), f.notifier->checkAfterGap());
    f.notifier->clear();
    f.reads.answer(QStringLiteral("10"), QStringLiteral("1"));
    // The answer 10 differs from the remembered 9 and would have bumped the counter without the
    // clear.
    QCOMPARE(f.counter.state(), 0);
    QVERIFY(!f.notifier->rememberedVersions());

    // Released while a read runs: nothing is touched afterwards.
    f.notifier->connect();
    // Destroys the notifier with its read still open. No check follows, as the test consists of
    // the continuation running without touching the destroyed object.
    f.notifier.reset();
    f.reads.answer(QStringLiteral("11"), QStringLiteral("1"));
}

void TestCatalogueUpdateSignal::connectJoinsTheTenantTopic()
{
    SignalFixture f;
    f.connectWith(QStringLiteral("1"), QStringLiteral("1"));
    QCOMPARE(f.notifier->topic(), OptText("catalog-update:t1"));
    // Moves the fixture's clock forward instead of sleeping. The waits below then leave time for
    // the socket traffic.
    f.rt.clock.advance(1500);
    QTRY_VERIFY(realtimeTopicIsOpen(QStringLiteral("catalog-update:t1")));
    QTRY_COMPARE(f.rt.server.receivedWithEvent("phx_join").size(), 1);
    // This message travels through the realtime server, so it also proves that the joined topic is
    // connected to the notifier's handler. The trigger table calls that handler directly.
    f.rt.server.broadcast(QStringLiteral("catalog-update:t1"), QStringLiteral("ui/background-activity/trigger"),
                          Json::parse(R"({"user_type":"BUYER","notification_event":"notificationPriceChanges"})"));
    QTRY_COMPARE(f.counter.state(), 1);
    f.notifier->clear();
    QVERIFY(!f.notifier->topic());
    // The counted trigger started another version read. Answering it after the clear leaves no
    // read open at the end of the test.
    while (!f.reads.pending.empty())
        f.reads.answer(QStringLiteral("1"), QStringLiteral("1"));
}

void TestCatalogueUpdateSignal::resyncRunsTheGapCheckThroughTheProviders()
{
    RealtimeFixture rt;
    QString search = QStringLiteral("7");
    // The version is read from the variable on each request, so changing it later acts like a new
    // catalogue on the server.
    LoopbackHttpServer server([&search](const RecordedRequest&) {
        return TestReply::json(Json{{"search", {{"version", toStd(search)}}}, {"pricing", {{"version", "3"}}}});
    });
    ServiceSettings settings = ServiceSettings::fromBuild();
    settings.functionsBaseUrl = server.baseUrl();
    ServiceConfig::overrideSettings(settings);
    AppNetworkState state;
    ResyncHub hub(rt.clock, rt.clock);
    {
        ProviderContainer container({
            apiClientProvider.overrideWith([&](Ref&) { return std::make_shared<ApiClient>(apiClientOn(server, state)); }),
            resyncSignalProvider.overrideWith([&](Ref&) { return std::make_shared<ResyncSignal>(hub); }),
        });
        auto& notifier = container.read(catalogUpdateRealtimeProvider.key());
        auto& counter = container.read(referenceDataUpdatedProvider.key());
        notifier.connect();
        // The baseline has to be in place before the resync. A gap check that starts without one
        // compares nothing and would leave the counter at 0.
        QTRY_VERIFY(notifier.rememberedVersions().has_value());

        search = QStringLiteral("8");
        hub.notify(ResyncReason::reconnect);
        rt.clock.advance(2000);
        QTRY_COMPARE(counter.state(), 1);
        // One read came from connecting and one from the resync.
        QCOMPARE(server.count(QStringLiteral("/reference-data/catalog-version")), 2);

        // After clear a resync reads nothing.
        notifier.clear();
        hub.notify(ResyncReason::backgroundReturn);
        rt.clock.advance(2000);
        // The absence of a request cannot be waited for directly. The clock has already been moved
        // on, so this short real pause gives an unwanted request time to arrive before the count
        // is checked.
        QTest::qWait(20);
        QCOMPARE(server.count(QStringLiteral("/reference-data/catalog-version")), 2);
    }
    ServiceConfig::resetSettings();
}

FERROLYN_TEST_GUILESS_MAIN(TestCatalogueUpdateSignal)
#include "tst_catalogue_update_signal.moc"
