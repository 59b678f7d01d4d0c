/*
 * Checks how the checkout configuration and the seller's pickup address are fetched, cached and
 * kept current by realtime events, with a loopback server answering the requests. The
 * configuration joins two sources, its own request for the fee and the reference data for the
 * volume brackets, so a read has to be ordered after a running reference data load. Events are
 * handed straight to handleEvent, and the tests then look at the cache flag, the state and the
 * number of requests per path. The tenant set in the rig decides whether the server is asked at
 * all.
 */
#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/state/checkout_config_state.h"
#include "support/async_test.h"
#include "support/loopback_api_client.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;

namespace {

// The second row has neither an upper bound nor a multiplier. It passes the row check and stays in
// the reference data, but the configuration built from these two rows holds one bracket, the one
// with 1.5.
const Json kBrackets = Json::parse(R"([{"bracket":1,"low_value_lbs":0,"high_value_lbs":5000,"breaking_bundle_multiplier":1.5},
                                       {"bracket":2,"low_value_lbs":5000}])");

// Member order matters: the container's overrides use the network state, the server and the client
// configuration, so it is declared last and destroyed first. The lambdas capture this, so a rig
// must stay where it was built.
struct Rig {
    explicit Rig(const char* tenant)
    {
        ClientConfig client;
        client.id = QString::fromLatin1(tenant);
        // The constructor body runs once the members exist, so the tenant is in place before a
        // test reads its first provider.
        clientConfig->set(client);
    }
    AppNetworkState network;
    // The server looks this function up again for each request, so a test can swap the replies
    // after the rig is built. Paths other than the two named here get a pickup address.
    std::function<TestReply(const RecordedRequest&)> handler = [](const RecordedRequest& r) {
        if (r.path == QLatin1String("/reference-data"))
            return TestReply::json(Json{{"volume_pricing_brackets", kBrackets}, {"states", Json::array()}});
        if (r.path == QLatin1String("/buyer/checkout-config"))
            return TestReply::json(Json{{"broken_bundle_fee", 40}});
        return TestReply::json(Json{{"seller_company_name", "Mill A"}, {"location_name", "Yard 2"}});
    };
    LoopbackHttpServer server{[this](const RecordedRequest& r) { return handler(r); }};
    std::shared_ptr<ValueNotifier<ClientConfig>> clientConfig = std::make_shared<ValueNotifier<ClientConfig>>();
    ProviderContainer container{{
        apiClientProvider.overrideWith(
            [this](Ref&) { return std::make_shared<ApiClient>(ferrolyn::test::apiClientOn(server, network)); }),
        clientConfigProvider.overrideWithValue(clientConfig),
    }};

    int requestsTo(const char* path) const { return server.count(QString::fromLatin1(path)); }
};

} // namespace

class TestCheckoutConfigState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bracketRowsAreChecked_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("ok");
        // Passing this row shows that the upper bound and the multiplier may be missing, whereas
        // the rows below show that they must be numbers when present and that the lower bound is
        // required.
        QTest::addRow("good") << QString::fromStdString(kBrackets.dump()) << true;
        QTest::addRow("empty list") << "[]" << true;
        QTest::addRow("row not an object") << "[1]" << false;
        QTest::addRow("bracket as text") << R"([{"bracket":"1","low_value_lbs":0}])" << false;
        QTest::addRow("missing low bound") << R"([{"bracket":1}])" << false;
        QTest::addRow("high bound as text") << R"([{"bracket":1,"low_value_lbs":0,"high_value_lbs":"9"}])" << false;
        QTest::addRow("multiplier as object") << R"([{"bracket":1,"low_value_lbs":0,"breaking_bundle_multiplier":{}}])" << false;
        QTest::addRow("not a list") << R"({"bracket":1})" << false;
    }
    void bracketRowsAreChecked()
    {
        QFETCH(QString, rows);
        QFETCH(bool, ok);
        QCOMPARE(volumePricingBracketsWellFormed(Json::parse(toStd(rows))), ok);
    }

    // A read while the reference data loads waits for it, so the multiplier
    // brackets are in the configuration (without them every weight prices a
    // broken bundle at 1x).
    void readDuringTheReferenceDataLoadWaitsForIt_data()
    {
        QTest::addColumn<bool>("cachedFirst"); // the configuration itself fetched before the load
        QTest::newRow("first read") << false;
        QTest::newRow("cached configuration") << true;
    }
    void readDuringTheReferenceDataLoadWaitsForIt()
    {
        QFETCH(bool, cachedFirst);
        Rig rig("duvanel");
        AdminCheckoutConfigHolder& holder = rig.container.read(adminCheckoutConfigProvider);
        // Here the configuration is cached before there is any reference data, so its brackets are
        // empty. The later read must not hand out this cached copy unchanged.
        if (cachedFirst)
            QVERIFY(test::runTask(holder.value()).volumePricingBrackets.empty());
        // The load is started but not awaited, and the loading status is checked next, because the
        // read below proves nothing unless the load is still under way.
        auto load = test::startTask(rig.container.read(referenceDataProvider).fetch());
        QCOMPARE(rig.container.read(referenceDataProvider).state().status, ReferenceDataStatus::loading);
        const AdminCheckoutConfig config = test::runTask(holder.value());
        // The load being finished by the time the read returns is what shows the waiting; the fee
        // of 40 comes from the configuration's own request and the 1.5 from the reference data.
        QVERIFY(load->done);
        QCOMPARE(config.brokenBundleFee, 40.0);
        QCOMPARE(config.volumePricingBrackets.size(), std::size_t(1));
        QCOMPARE(config.volumePricingBrackets.front().breakingBundleMultiplier, 1.5);
    }

    void duvanelEventPatchesRefetchesOrIsIgnored_data()
    {
        // discarded tells whether the cached configuration is dropped, refetches counts the
        // further reference data requests, and bracketsAfter is the number of bracket rows held
        // afterwards: 1 when the event's row was patched in, 2 when the server's rows stand.
        QTest::addColumn<QString>("payload");
        QTest::addColumn<bool>("discarded");
        QTest::addColumn<int>("refetches");
        QTest::addColumn<int>("bracketsAfter");
        const QString one = R"([{"bracket":1,"low_value_lbs":0,"breaking_bundle_multiplier":2}])";
        QTest::addRow("usable brackets patched") << QStringLiteral(R"({"volume_pricing_brackets":%1})").arg(one) << true << 0 << 1;
        QTest::addRow("under payload") << QStringLiteral(R"({"payload":{"volume_pricing_brackets":%1}})").arg(one) << true << 0 << 1;
        QTest::addRow("empty list refetches") << R"({"volume_pricing_brackets":[]})" << true << 1 << 2;
        QTest::addRow("missing brackets refetch") << R"({})" << true << 1 << 2;
        QTest::addRow("malformed rows ignored") << R"({"volume_pricing_brackets":[{"bracket":"high"}]})" << false << 0 << 2;
        // The inner quotes belong to the JSON, so this parses as a text value and not as a parse
        // error.
        QTest::addRow("payload not an object ignored") << R"("changed")" << false << 0 << 2;
    }
    void duvanelEventPatchesRefetchesOrIsIgnored()
    {
        QFETCH(QString, payload);
        QFETCH(bool, discarded);
        QFETCH(int, refetches);
        QFETCH(int, bracketsAfter);
        Rig rig("duvanel");
        ReferenceDataNotifier& refData = rig.container.read(referenceDataProvider);
        test::runTask(refData.fetch());
        AdminCheckoutConfigHolder& config = rig.container.read(adminCheckoutConfigProvider);
        QCOMPARE(test::runTask(config.value()).brokenBundleFee, 40.0);
        QVERIFY(config.hasFetched());

        rig.container.read(checkoutConfigRealtimeProvider)
            .handleEvent(QStringLiteral("adminCheckoutConfig"), Json::parse(toStd(payload)));
        // Compared without waiting, so the cached configuration has to be dropped within
        // handleEvent itself. A malformed event must leave it cached.
        QCOMPARE(config.hasFetched(), !discarded);
        // The first fetch above already counts as one request, so an empty bracket list ends at 1
        // + 1 = 2.
        QTRY_COMPARE(rig.requestsTo("/reference-data"), 1 + refetches);
        // 99 stands in while there is no map; no row expects it, so the comparison keeps retrying
        // until the data is back.
        QTRY_COMPARE(refData.state().currentMap() ? (*refData.state().currentMap())["volume_pricing_brackets"].size()
                                                  : std::size_t(99),
                     std::size_t(bracketsAfter));
    }

    void otherTenantOnlyDiscards()
    {
        Rig rig("zdx");
        AdminCheckoutConfigHolder& config = rig.container.read(adminCheckoutConfigProvider);
        // For this tenant the fee is 0 and not the server's 40, and the value still counts as
        // fetched.
        QCOMPARE(test::runTask(config.value()).brokenBundleFee, 0.0);
        QVERIFY(config.hasFetched());
        // The same empty list makes the other tenant refetch its reference data; here it may only
        // drop the cached value.
        rig.container.read(checkoutConfigRealtimeProvider)
            .handleEvent(QStringLiteral("adminCheckoutConfig"), Json{{"volume_pricing_brackets", Json::array()}});
        QVERIFY(!config.hasFetched());
        // Lets a queued request go out before the count is taken. The check then covers the first
        // read as well as the event.
        QCoreApplication::processEvents();
        QVERIFY(rig.server.requests().isEmpty());
    }

    void pickupRefetchKeepsAddressOnMissOrJunk_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("company");
        QTest::addRow("new address") << 200 << QByteArray(R"({"seller_company_name":"Mill B"})") << "Mill B";
        QTest::addRow("404") << 404 << QByteArray(R"({"message":"none"})") << "Mill A";
        QTest::addRow("not an object") << 200 << QByteArray("[]") << "Mill A";
        QTest::addRow("server error") << 500 << QByteArray("{}") << "Mill A";
    }
    void pickupRefetchKeepsAddressOnMissOrJunk()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, company);
        Rig rig("duvanel");
        SellerPickupAddressNotifier& pickup = rig.container.read(sellerPickupAddressProvider);
        // An address is put in place first, so that the failing replies have something to keep.
        QVERIFY(pickup.setSellerPickupAddress(Json{{"seller_company_name", "Mill A"}}));
        rig.handler = [status, body](const RecordedRequest&) { return TestReply(status, body); };
        // The event serves only as a signal: the new company name comes from the request it sets
        // off, not from this payload.
        pickup.handleEvent(QStringLiteral("updatePickupAddress"), Json{{"ignored", true}});
        QTRY_COMPARE(rig.server.count(QStringLiteral("/buyer/pickup-address")), 1);
        QTRY_COMPARE(pickup.state().value().sellerCompanyName, company);
        // Where "Mill A" is expected, the comparison above can succeed before the reply has been
        // handled, so pending events are run and the name is compared once more.
        QCoreApplication::processEvents();
        QCOMPARE(pickup.state().value().sellerCompanyName, company);

        pickup.clear();
        QVERIFY(!pickup.state());
    }

    void otherEventsAreIgnored()
    {
        Rig rig("duvanel");
        rig.container.read(sellerPickupAddressProvider).handleEvent(QStringLiteral("somethingElse"), Json::object());
        rig.container.read(checkoutConfigRealtimeProvider).handleEvent(QStringLiteral("somethingElse"), Json::object());
        QCoreApplication::processEvents();
        QVERIFY(rig.server.requests().isEmpty());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestCheckoutConfigState)
#include "tst_checkout_config_state.moc"
