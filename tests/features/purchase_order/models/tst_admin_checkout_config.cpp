/*
 * Checks how checkout settings are read from a server reply, completed with brackets from
 * reference data, and used to pick a gear from an order weight. Missing reply fields fall back to
 * defaults, while wrongly typed ones throw PoRowTypeError. Two parsers read the same reference
 * rows under different rules, and the merge takes its brackets from those rows while keeping what
 * was fetched.
 */
#include "features/purchase_order/models/admin_checkout_config.h"
#include "features/purchase_order/utils/po_json_read.h"

#include <QTest>

using namespace ferrolyn;

namespace {

// The rows are out of order, one lacks an upper bound, one lacks a multiplier and the last is no
// object, so a single sample covers sorting, open ends and skipping.
const char* kReferenceRows = R"([
    {"bracket":3,"low_value_lbs":5001,"breaking_bundle_multiplier":0},
    {"bracket":1,"low_value_lbs":0,"high_value_lbs":2000,"breaking_bundle_multiplier":2},
    {"bracket":2,"low_value_lbs":2001,"high_value_lbs":5000},
    "not a row"])";

} // namespace

class TestAdminCheckoutConfig : public QObject {
    Q_OBJECT
private slots:
    void emptyReplyGivesDefaults()
    {
        const auto c = AdminCheckoutConfig::fromJson(Json::object());
        QCOMPARE(c.brokenBundleFee, 0.0);
        QCOMPARE(c.maxOrderValueToRemoveBbFee, 10000.0);
        QCOMPARE(c.minimumOrderValueCheckout, 1000.0);
        QCOMPARE(c.pricingBracketOrderUnit, QString("dollar"));
        QVERIFY(c.bundleBreakingTolerance.empty() && c.volumePricingBrackets.empty());
    }

    void replyFields()
    {
        const auto c = AdminCheckoutConfig::fromJson(Json::parse(
            R"({"broken_bundle_fee":45,"bundle_breaking_tolerance":[{"product_id_min_pc_per_bundle":1,
                "product_id_max_pc_per_bundle":50,"config_pcs_tolerance":3},{}],"pricing_bracket_order_unit":"lbs"})"));
        QCOMPARE(c.brokenBundleFee, 45.0);
        QCOMPARE(c.bundleBreakingTolerance.size(), std::size_t(2));
        QCOMPARE(c.bundleBreakingTolerance[0], (BundleToleranceRange{1, 50, 3}));
        // An empty element is kept as an all-zero range, so the list keeps its length and
        // positions.
        QCOMPARE(c.bundleBreakingTolerance[1], (BundleToleranceRange{0, 0, 0}));
        QCOMPARE(c.pricingBracketOrderUnit, QString("lbs"));
    }

    // A present value of the wrong type is an error, not a reason to use the default; even the
    // numeric text "45" is not converted.
    void badlyTypedReplies_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addRow("fee as text") << R"({"broken_bundle_fee":"45"})";
        QTest::addRow("tolerance not a list") << R"({"bundle_breaking_tolerance":{}})";
        QTest::addRow("tolerance element not an object") << R"({"bundle_breaking_tolerance":[3]})";
        QTest::addRow("tolerance bound as text") << R"({"bundle_breaking_tolerance":[{"config_pcs_tolerance":"3"}]})";
        QTest::addRow("bracket unit as number") << R"({"pricing_bracket_order_unit":2})";
    }
    void badlyTypedReplies()
    {
        QFETCH(QString, json);
        QVERIFY_THROWS_EXCEPTION(PoRowTypeError, AdminCheckoutConfig::fromJson(Json::parse(toStd(json))));
    }

    void bracketsFromReferenceData()
    {
        const Json rows = Json::parse(kReferenceRows);
        // The row without a multiplier and the text row drop out, leaving two. The bracket from 0
        // comes first although 5001 leads the reference, and a multiplier of 0 counts as present.
        const auto multipliers = parseVolumePricingBrackets(rows);
        QCOMPARE(multipliers.size(), std::size_t(2));
        QCOMPARE(multipliers[0], (BundleMultiplierBracket{0, 2000, 2}));
        QCOMPARE(multipliers[1], (BundleMultiplierBracket{5001, std::nullopt, 0}));

        const auto weights = parseWeightBrackets(rows);
        // Weight brackets need no multiplier, so all three object rows remain.
        QCOMPARE(weights.size(), std::size_t(3));
        QCOMPARE(weights[0], (WeightBracket{5001, std::nullopt})); // reference order kept
        QCOMPARE(weights[1], (WeightBracket{0, 2000}));

        // The multiplier parser answers a non-list with an empty result. The weight parser accepts
        // null that way, but throws on an object or on a bound given as text.
        QVERIFY(parseVolumePricingBrackets(Json("x")).empty());
        QVERIFY(parseVolumePricingBrackets(Json::parse(R"([{"breaking_bundle_multiplier":null}])")).empty());
        QVERIFY(parseWeightBrackets(Json()).empty());
        QVERIFY_THROWS_EXCEPTION(PoRowTypeError, parseWeightBrackets(Json::object()));
        QVERIFY_THROWS_EXCEPTION(PoRowTypeError, parseWeightBrackets(Json::parse(R"([{"low_value_lbs":"0"}])")));
    }

    void mergeKeepsFetchedFields()
    {
        AdminCheckoutConfig fetched;
        fetched.brokenBundleFee = 45;
        const auto merged = mergeCheckoutConfigWithReferenceData(
            fetched, Json{{"volume_pricing_brackets", Json::parse(kReferenceRows)}});
        QCOMPARE(merged.brokenBundleFee, 45.0);
        QCOMPARE(merged.volumePricingBrackets.size(), std::size_t(2));
        // Null reference data must return the fetched settings unchanged.
        QCOMPARE(mergeCheckoutConfigWithReferenceData(fetched, Json()), fetched);
    }

    // The gear is the 1-based position of the matching bracket, which leaves 0 free to mean none
    // in the table.
    void activeGear_data()
    {
        QTest::addColumn<qint64>("weight");
        QTest::addColumn<int>("firstLow");
        QTest::addColumn<int>("gear"); // 0 = none
        QTest::addRow("0 with a first bracket from 0") << qint64(0) << 0 << 1;
        QTest::addRow("499 below a first bracket from 500") << qint64(499) << 500 << 0;
        QTest::addRow("second bracket") << qint64(3000) << 0 << 2;
        // 2000 lies between the upper bound 1999 and the next lower bound 2001. A weight that
        // matches no bracket but is not below the first gets the last gear, here 3.
        QTest::addRow("gap between brackets: last gear") << qint64(2000) << 0 << 3;
        QTest::addRow("open last bracket") << qint64(90000) << 0 << 3;
    }
    void activeGear()
    {
        QFETCH(qint64, weight);
        QFETCH(int, firstLow);
        QFETCH(int, gear);
        // The cast is required: turning a non-constant int into a double inside braces is a
        // narrowing error.
        const std::vector<WeightBracket> brackets{{double(firstLow), 1999}, {2001, 5000}, {5001, std::nullopt}};
        QCOMPARE(activeGearFor(weight, brackets), gear == 0 ? std::nullopt : std::optional<int>(gear));
        QCOMPARE(activeGearFor(weight, {}), std::nullopt);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestAdminCheckoutConfig)
#include "tst_admin_checkout_config.moc"
