#include "core/network/app_network_state.h"
#include "features/auth_onboarding/reference_data_notifier.h"

#include "support/async_test.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

Json parsed(const char* text) { return Json::parse(text); }

QStringList codesOf(const QList<StateRef>& states)
{
    QStringList codes;
    for (const StateRef& s : states)
        codes << s.code;
    return codes;
}

struct ReferenceDataFixture {
    LoopbackHttpServer server;
    AppNetworkState state;
    ProviderContainer container;

    ReferenceDataFixture()
        : container({referenceDataProvider.overrideWith([this](Ref&) {
              return std::make_shared<ReferenceDataNotifier>(apiClientOn(server, state), nullptr);
          })})
    {
    }
    ReferenceDataNotifier& data() { return container.read(referenceDataProvider.key()); }
    void serve(const Json& body, int status = 200)
    {
        server.setHandler([body, status](const RecordedRequest&) { return TestReply::json(body, status); });
    }
};

const char* kReference = R"({
  "states": [
    {"id": 4, "code": "az", "value": "Arizona", "is_checkout_available": "0"},
    {"id": 1.9, "code": "AL", "value": "Alabama"},
    "not a state",
    {"id": null, "code": "CA", "value": null, "is_checkout_available": 1}
  ],
  "general_settings": {"four_decimal_units": ["CWT", " lb "]},
  "sales_tax_exempt_all_users": true,
  "volume_pricing_brackets": [{"min": 1}]
})";

} // namespace

class TestReferenceData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void checkoutAvailability_data();
    void checkoutAvailability();
    void stateRefsAreSortedUpperCasedAndSkipNonMaps();
    void stateListsEmptyWithoutStates_data();
    void stateListsEmptyWithoutStates();
    void malformedStateFailsParsingButNotTheDerivedList();
    void fourDecimalUnits_data();
    void fourDecimalUnits();
    void salesTaxExempt_data();
    void salesTaxExempt();
    void fetchLoadsAndDerivedValuesFollow();
    void failedFirstFetchShowsErrorAndFallbacks_data();
    void failedFirstFetchShowsErrorAndFallbacks();
    void failedRefetchKeepsTheShownData();
    void applyVolumePricingBrackets();
};

void TestReferenceData::checkoutAvailability_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("available");
    QTest::newRow("absent") << QByteArray(R"({"code":"TX"})") << true;
    QTest::newRow("text 0") << QByteArray(R"({"is_checkout_available":"0"})") << false;
    QTest::newRow("text False") << QByteArray(R"({"is_checkout_available":"False"})") << false;
    QTest::newRow("number 0") << QByteArray(R"({"is_checkout_available":0})") << false;
    QTest::newRow("null") << QByteArray(R"({"is_checkout_available":null})") << false;
    QTest::newRow("empty text") << QByteArray(R"({"is_checkout_available":""})") << false;
    QTest::newRow("list") << QByteArray(R"({"is_checkout_available":[1]})") << false;
    QTest::newRow("text yes") << QByteArray(R"({"is_checkout_available":"yes"})") << true;
    QTest::newRow("number 1") << QByteArray(R"({"is_checkout_available":1})") << true;
    QTest::newRow("number 0.5") << QByteArray(R"({"is_checkout_available":0.5})") << true;
    QTest::newRow("boolean false") << QByteArray(R"({"is_checkout_available":false})") << false;
}

void TestReferenceData::checkoutAvailability()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, available);
    QCOMPARE(stateRefFromJson(Json::parse(entry.toStdString())).isCheckoutAvailable, available);
}

void TestReferenceData::stateRefsAreSortedUpperCasedAndSkipNonMaps()
{
    const QList<StateRef> states = parseStateRefs(parsed(kReference));
    QCOMPARE(codesOf(states), QStringList({"AL", "AZ", "CA"}));
    QCOMPARE(states[0], (StateRef{1, "AL", "Alabama", true})); // 1.9 truncated
    QCOMPARE(states[1], (StateRef{4, "AZ", "Arizona", false}));
    QCOMPARE(states[2], (StateRef{0, "CA", "", true}));
    QCOMPARE(codesOf(checkoutAvailableStates(states)), QStringList({"AL", "CA"}));
}

void TestReferenceData::stateListsEmptyWithoutStates_data()
{
    QTest::addColumn<QByteArray>("map");
    QTest::newRow("no states key") << QByteArray(R"({"general_settings":{}})");
    QTest::newRow("states not a list") << QByteArray(R"({"states":{"code":"AL"}})");
    QTest::newRow("states null") << QByteArray(R"({"states":null})");
}

void TestReferenceData::stateListsEmptyWithoutStates()
{
    QFETCH(QByteArray, map);
    QVERIFY(parseStateRefs(Json::parse(map.toStdString())).isEmpty());
    QVERIFY(parseStateRefs(std::nullopt).isEmpty());
}

void TestReferenceData::malformedStateFailsParsingButNotTheDerivedList()
{
    const Json bad = parsed(R"({"states":[{"code":"AL"},{"id":"seven","code":"AZ"}]})");
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, parseStateRefs(bad));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, stateRefFromJson(parsed(R"({"code":5})")));
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, stateRefFromJson(parsed(R"({"value":true})")));

    ReferenceDataFixture f;
    f.serve(bad);
    runTask(f.data().fetch());
    QVERIFY(f.container.read(refStatesProvider.key()).state().isEmpty());
    QVERIFY(f.container.read(checkoutAvailableStatesProvider.key()).state().isEmpty());
}

void TestReferenceData::fourDecimalUnits_data()
{
    QTest::addColumn<QByteArray>("map");
    QTest::addColumn<QStringList>("units");
    QTest::newRow("general_settings not a map") << QByteArray(R"({"general_settings":"x"})") << QStringList{"lb"};
    QTest::newRow("no four_decimal_units") << QByteArray(R"({"general_settings":{}})") << QStringList{"lb"};
    QTest::newRow("null units") << QByteArray(R"({"general_settings":{"four_decimal_units":null}})")
                                << QStringList{"lb"};
    QTest::newRow("list trimmed, lower-cased, null and empty dropped")
        << QByteArray(R"({"general_settings":{"four_decimal_units":[" LB ",null,"","Cwt",7]}})")
        << QStringList{"7", "cwt", "lb"};
    QTest::newRow("empty list") << QByteArray(R"({"general_settings":{"four_decimal_units":[]}})") << QStringList{};
    QTest::newRow("bracketed text") << QByteArray(R"({"general_settings":{"four_decimal_units":"[FT, lb,,]"}})")
                                    << QStringList{"ft", "lb"};
}

void TestReferenceData::fourDecimalUnits()
{
    QFETCH(QByteArray, map);
    QFETCH(QStringList, units);
    const Json json = Json::parse(map.toStdString());
    QStringList got = fourDecimalUnitsOf(&json).values();
    got.sort();
    QCOMPARE(got, units);
}

void TestReferenceData::salesTaxExempt_data()
{
    QTest::addColumn<QByteArray>("map");
    QTest::addColumn<bool>("exempt");
    QTest::newRow("boolean true") << QByteArray(R"({"sales_tax_exempt_all_users":true})") << true;
    QTest::newRow("text true") << QByteArray(R"({"sales_tax_exempt_all_users":"true"})") << false;
    QTest::newRow("number 1") << QByteArray(R"({"sales_tax_exempt_all_users":1})") << false;
    QTest::newRow("absent") << QByteArray(R"({})") << false;
}

void TestReferenceData::salesTaxExempt()
{
    QFETCH(QByteArray, map);
    QFETCH(bool, exempt);
    const Json json = Json::parse(map.toStdString());
    QCOMPARE(tenantSalesTaxExemptOf(&json), exempt);
}

void TestReferenceData::fetchLoadsAndDerivedValuesFollow()
{
    ReferenceDataFixture f;
    f.serve(parsed(kReference));
    // Derived values read before the load show their fallbacks, then follow.
    auto& states = f.container.read(refStatesProvider.key());
    auto& units = f.container.read(fourDecimalUnitsProvider.key());
    auto& exempt = f.container.read(tenantSalesTaxExemptProvider.key());
    QVERIFY(states.state().isEmpty());
    QCOMPARE(units.state(), QSet<QString>({"lb"}));
    QVERIFY(!exempt.state());
    QCOMPARE(f.data().state().status, ReferenceDataStatus::data); // starts as data with none
    QVERIFY(!f.data().state().map);

    QList<ReferenceDataStatus> seen;
    const ListenerHandle watch = f.data().listen(
        [&seen](const ReferenceDataState&, const ReferenceDataState& next) { seen << next.status; });
    runTask(f.data().fetch());
    QCOMPARE(seen, (QList<ReferenceDataStatus>{ReferenceDataStatus::loading, ReferenceDataStatus::data}));
    QCOMPARE(f.server.requests()[0].path, QStringLiteral("/reference-data"));
    QCOMPARE(codesOf(states.state()), QStringList({"AL", "AZ", "CA"}));
    QCOMPARE(codesOf(f.container.read(checkoutAvailableStatesProvider.key()).state()), QStringList({"AL", "CA"}));
    QCOMPARE(units.state(), QSet<QString>({"cwt", "lb"}));
    QVERIFY(exempt.state());

    // A re-fetch with data shown does not pass through loading.
    seen.clear();
    runTask(f.data().fetch());
    QVERIFY(!seen.contains(ReferenceDataStatus::loading));
}

void TestReferenceData::failedFirstFetchShowsErrorAndFallbacks_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("server error") << 500 << QByteArray(R"({"error":"down"})");
    QTest::newRow("reply is a list") << 200 << QByteArray(R"([1,2])");
}

void TestReferenceData::failedFirstFetchShowsErrorAndFallbacks()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    ReferenceDataFixture f;
    f.server.setHandler([&](const RecordedRequest&) { return TestReply(status, body); });
    runTask(f.data().fetch()); // never raises
    QCOMPARE(f.data().state().status, ReferenceDataStatus::error);
    QVERIFY(f.data().state().error);
    QVERIFY(!f.data().state().errorMessage.isEmpty());
    QVERIFY(f.container.read(refStatesProvider.key()).state().isEmpty());
    QCOMPARE(f.container.read(fourDecimalUnitsProvider.key()).state(), QSet<QString>({"lb"}));
    QVERIFY(!f.container.read(tenantSalesTaxExemptProvider.key()).state());
}

void TestReferenceData::failedRefetchKeepsTheShownData()
{
    ReferenceDataFixture f;
    f.serve(parsed(kReference));
    runTask(f.data().fetch());
    const ReferenceDataState before = f.data().state();
    int changes = 0;
    const ListenerHandle watch =
        f.data().listen([&changes](const ReferenceDataState&, const ReferenceDataState&) { ++changes; });
    f.serve(Json{{"error", "down"}}, 503);
    runTask(f.data().fetch());
    QCOMPARE(changes, 0);
    QVERIFY(f.data().state() == before);
    QCOMPARE(codesOf(f.container.read(refStatesProvider.key()).state()), QStringList({"AL", "AZ", "CA"}));
}

void TestReferenceData::applyVolumePricingBrackets()
{
    ReferenceDataFixture f;
    const Json brackets = parsed(R"([{"min":10,"discount":0.05}])");
    QVERIFY(!f.data().applyVolumePricingBrackets(brackets)); // nothing loaded
    QVERIFY(!f.data().state().map);

    f.serve(parsed(kReference));
    runTask(f.data().fetch());
    QVERIFY(!f.data().applyVolumePricingBrackets(Json::array()));
    QCOMPARE((*f.data().state().map)["volume_pricing_brackets"], parsed(R"([{"min":1}])"));

    QVERIFY(f.data().applyVolumePricingBrackets(brackets));
    QCOMPARE((*f.data().state().map)["volume_pricing_brackets"], brackets);
    QCOMPARE((*f.data().state().map)["sales_tax_exempt_all_users"], Json(true)); // the rest stays
    QCOMPARE(f.server.requests().size(), 1);
}

FERROLYN_TEST_GUILESS_MAIN(TestReferenceData)
#include "tst_reference_data.moc"
