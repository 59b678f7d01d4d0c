/*
 * Checks the pricing rules as plain functions, mostly in tables of input and expected result. A
 * line gets its unit, calculation and extended prices from a price map, the buyer's or a claimed
 * order's spread, and the broken-bundle fee scaled by a weight multiplier. Further tables cover
 * order increments, bundle offers, weight brackets, line weights and material totals. Small text
 * formats for brackets, prices and claims keep each row readable, and helpers turn them into the
 * real types.
 */
#include "features/purchase_order/utils/pricing_engine.h"
#include "features/purchase_order/state/po_lines_state.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace ferrolyn;

namespace {

Json parse(const char* text)
{
    return Json::parse(text);
}

CreatePoLine pricedLine(const char* product, double quantity, const QString& qtyUnit = "PC",
                        const QString& priceUnit = "PC")
{
    CreatePoLine line = CreatePoLine::empty(1);
    line.description = "Flat bar";
    line.product = makeProductRow(parse(product));
    line.quantity = quantity;
    line.quantityUnit = qtyUnit;
    line.pricingUnit = priceUnit;
    return line;
}

// "500:1000:3;1001::1" gives 500 to 1000 with multiplier 3 and 1001 upwards with 1. Each part
// needs both colons, because the third field is read by index. An empty spec gives no brackets.
std::vector<BundleMultiplierBracket> brackets(const QString& spec)
{
    // "low:high:multiplier;..." with an empty high for an open bracket.
    std::vector<BundleMultiplierBracket> out;
    for (const QString& part : spec.split(';', Qt::SkipEmptyParts)) {
        const QStringList f = part.split(':');
        BundleMultiplierBracket b{f[0].toDouble(), std::nullopt, f[2].toDouble()};
        if (!f[1].isEmpty())
            b.highValueLbs = f[1].toDouble();
        out.push_back(b);
    }
    return out;
}

// "ft:2;pc:40" gives 2 per ft and 40 per pc. Keys are inserted as written, so specs use the
// lower-case units under which prices are looked up.
UnitPriceMap prices(const QString& spec)
{
    UnitPriceMap out;
    for (const QString& part : spec.split(';', Qt::SkipEmptyParts))
        out.insert(part.section(':', 0, 0), part.section(':', 1, 1).toDouble());
    return out;
}

// Whole-number limits leave a gap between 2000 and 2001; the gear rows use 2000.5 to fall into it.
const std::vector<WeightBracket> kGears{{0, 2000}, {2001, 5000}, {5001, std::nullopt}};

} // namespace

class TestPricingEngine : public QObject {
    Q_OBJECT
private slots:
    void linePricing_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("qtyUnit");
        QTest::addColumn<QString>("priceUnit");
        QTest::addColumn<bool>("feeOn");
        QTest::addColumn<QString>("multipliers");
        QTest::addColumn<double>("weight");
        QTest::addColumn<QString>("priceMap");
        QTest::addColumn<QString>("claim"); // "", or "rate:storedFee:storedFlag" for a claimed line
        QTest::addColumn<double>("discountRate"); // 1 = not discounted
        // The unit price is per pricing unit and the calculation price per quantity unit. They
        // differ when the units do: in the FT/PC row 550 / 12.5 pc = 44 and 550 / 250 ft = 2.2.
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<double>("calculationPrice");
        QTest::addColumn<double>("extended");
        QTest::addColumn<bool>("feeApplied");

        // Bundles of 10 pieces, sold by the piece: 25 pieces are 2.5 bundles and break one, 30 are
        // exactly 3.
        const QString bundle10 = R"({"pc_bdl":10,"order_increment_pc":1})";
        QTest::addRow("broken bundle: (4 x 25 + 50 x 2) / 25 = 8, extended 200")
            << bundle10 << 25.0 << "PC" << "PC" << true << "0::2" << 100.0 << "pc:4" << "" << 1.0 << 8.0 << 8.0
            << 200.0 << true;
        QTest::addRow("whole bundles: no fee, price stays 4")
            << bundle10 << 30.0 << "PC" << "PC" << true << "0::2" << 100.0 << "pc:4" << "" << 1.0 << 4.0 << 4.0
            << 120.0 << false;
        QTest::addRow("fee switch off: plain map prices")
            << bundle10 << 25.0 << "PC" << "PC" << false << "0::2" << 100.0 << "pc:4" << "" << 1.0 << 4.0 << 4.0
            << 100.0 << false;
        // 4 x 0.9 = 3.6 for a piece, and 25 x 3.6 = 90.
        QTest::addRow("discounted buyer: every price spread")
            << bundle10 << 25.0 << "PC" << "PC" << false << "" << 0.0 << "pc:4" << "" << 0.9 << 3.6 << 3.6 << 90.0
            << false;
        QTest::addRow("safe product is never spread")
            << R"({"pc_bdl":10,"order_increment_pc":1,"is_safe_product_code":1})" << 25.0 << "PC" << "PC" << false
            << "" << 0.0 << "pc:4" << "" << 0.9 << 4.0 << 4.0 << 100.0 << false;
        // The rate stored on the line wins: 4 x 1.5 = 6 and 25 x 6 = 150. The buyer's own 0.5
        // would have given 2.
        QTest::addRow("claimed line: snapshot spread, not the buyer's")
            << bundle10 << 25.0 << "PC" << "PC" << false << "" << 0.0 << "pc:4" << "1.5::" << 0.5 << 6.0 << 6.0
            << 150.0 << false;
        // A stored rate of 0 would make the line free of charge, so it is taken as "no spread" and
        // the price stays 4.
        QTest::addRow("claimed line: snapshot rate 0 read as 1")
            << bundle10 << 25.0 << "PC" << "PC" << false << "" << 0.0 << "pc:4" << "0::" << 0.5 << 4.0 << 4.0
            << 100.0 << false;
        // 25 pieces do break a bundle and the fee switch is on, but a claimed line follows its
        // stored flag and not a new calculation.
        QTest::addRow("claimed line, stored flag false: never the fee")
            << bundle10 << 25.0 << "PC" << "PC" << true << "0::2" << 100.0 << "pc:4" << "1:30:false" << 1.0 << 4.0
            << 4.0 << 100.0 << false;
        // (4 x 30 + 30 x 1) / 30 = 5. The stored fee of 30 replaces the configured 50, and the
        // bracket's multiplier 2 is ignored.
        QTest::addRow("claimed line, stored flag true: stored fee x 1 even for whole bundles")
            << bundle10 << 30.0 << "PC" << "PC" << true << "0::2" << 100.0 << "pc:4" << "1:30:true" << 1.0 << 5.0
            << 5.0 << 150.0 << true;
        QTest::addRow("multiplier 0 switches the fee off")
            << bundle10 << 25.0 << "PC" << "PC" << true << "0::0" << 100.0 << "pc:4" << "" << 1.0 << 4.0 << 4.0
            << 100.0 << false;
        // 100 lb lies below the first bracket, which starts at 500, so its multiplier 3 applies:
        // 50 x 3 = 150 on top of 4 x 25 = 100.
        QTest::addRow("weight below the first bracket takes its multiplier: (100 + 150) / 25")
            << bundle10 << 25.0 << "PC" << "PC" << true << "500:1000:3;1001::1" << 100.0 << "pc:4" << "" << 1.0
            << 10.0 << 10.0 << 250.0 << true;
        // 1500 lb lies in neither bracket, so the fee counts once: (100 + 50) / 25 = 6.
        QTest::addRow("weight in a gap between brackets: multiplier 1")
            << bundle10 << 25.0 << "PC" << "PC" << true << "0:1000:3;2000::5" << 1500.0 << "pc:4" << "" << 1.0
            << 6.0 << 6.0 << 150.0 << true;
        QTest::addRow("no multiplier brackets: multiplier 1")
            << bundle10 << 25.0 << "PC" << "PC" << true << "" << 0.0 << "pc:4" << "" << 1.0 << 6.0 << 6.0 << 150.0
            << true;
        // 250 ft = 12.5 pc; total 2 x 250 + 50 = 550 spread over 12.5 pc and over 250 ft.
        QTest::addRow("fee divisor converted to the pricing unit")
            << R"({"ft_bdl":200,"order_increment_ft":20,"order_increment_pc":1})" << 250.0 << "FT" << "PC" << true
            << "" << 0.0 << "ft:2;pc:40" << "" << 1.0 << 44.0 << 2.2 << 550.0 << true;
        // Without a CWT increment the spread total cannot be converted to that unit, so the unit
        // price keeps the map's 90. The calculation price still includes the fee: 550 / 250 ft =
        // 2.2.
        QTest::addRow("pricing unit without increment: map price kept")
            << R"({"ft_bdl":200,"order_increment_ft":20})" << 250.0 << "FT" << "CWT" << true << "" << 0.0
            << "ft:2;cwt:90" << "" << 1.0 << 90.0 << 2.2 << 550.0 << true;
        // The line's amount is stored in cents, rounded once, half up on its decimal text.
        QTest::addRow("amount rounded to cents: 50 ft x 18.2262 = 911.31")
            << R"({"order_increment_ft":1})" << 50.0 << "FT" << "FT" << false << "" << 0.0 << "ft:18.2262" << ""
            << 1.0 << 18.2262 << 18.2262 << 911.31 << false;
        // 3 x 0.335 = 1.005 is exactly half a cent in decimal digits and goes up. The price itself
        // keeps its three decimals.
        QTest::addRow("half a cent rounds up: 3 pc x 0.335 = 1.01")
            << R"({"order_increment_pc":1})" << 3.0 << "PC" << "PC" << false << "" << 0.0 << "pc:0.335" << ""
            << 1.0 << 0.335 << 0.335 << 1.01 << false;
        // 2.575 x 0.9 = 2.3175 and 7 x 2.3175 = 16.2225, stored as 16.22. Rounding the price to
        // 2.32 first would have given 16.24.
        QTest::addRow("spread price rounded once at the amount: 7 ft x 2.575 x 0.9 = 16.22")
            << R"({"order_increment_ft":1})" << 7.0 << "FT" << "FT" << false << "" << 0.0 << "ft:2.575" << ""
            << 0.9 << 2.3175 << 2.3175 << 16.22 << false;
    }
    void linePricing()
    {
        QFETCH(QString, product);
        QFETCH(double, quantity);
        QFETCH(QString, qtyUnit);
        QFETCH(QString, priceUnit);
        QFETCH(bool, feeOn);
        QFETCH(QString, multipliers);
        QFETCH(double, weight);
        QFETCH(QString, priceMap);
        QFETCH(QString, claim);
        QFETCH(double, discountRate);
        QFETCH(double, unitPrice);
        QFETCH(double, calculationPrice);
        QFETCH(double, extended);
        QFETCH(bool, feeApplied);

        CreatePoLine line = pricedLine(product.toUtf8().constData(), quantity, qtyUnit, priceUnit);
        // The discount flag follows from the rate, so a row with rate 1 is priced as for a buyer
        // without a discount.
        PricingOptions options{discountRate, discountRate != 1.0, false};
        // split() keeps empty parts, so "1.5::" still has three fields. An empty second or third
        // field leaves the stored fee or flag unset, which is a different case from 0 or false.
        if (!claim.isEmpty()) {
            const QStringList f = claim.split(':');
            options.isClaimedOrder = true;
            line.cartItemId = "cart-1";
            line.buyerSpreadRate = f[0].toDouble();
            if (!f[1].isEmpty())
                line.storedBundleFee = f[1].toDouble();
            if (!f[2].isEmpty())
                line.storedIsBundleFeeApplied = f[2] == "true";
        }
        // The fee is fixed at 50 here; the sums in the row names rely on it.
        const CreatePoLine out =
            applyPriceToLine(50, feeOn, line, brackets(multipliers), prices(priceMap), weight, options);
        // Stops the test before the optionals are dereferenced below.
        QVERIFY(out.unitPrice && out.calculationPrice && out.extendedPrice);
        // For doubles QCOMPARE allows a tiny relative difference, so a last-digit rounding error
        // in a spread price does not fail a row.
        QCOMPARE(*out.unitPrice, unitPrice);
        QCOMPARE(*out.calculationPrice, calculationPrice);
        QCOMPARE(*out.extendedPrice, extended);
        QCOMPARE(out.isBundleFeeApplied, feeApplied);
        // The price map is kept on the line because refreshDisplayPrice takes no map of its own
        // and has to find the other units' prices there.
        QVERIFY(out.originalPrices.has_value());
    }

    // Without a product there are no increments or bundle sizes to price with: the line comes back
    // without prices, with its quantity intact, and no error is raised.
    void lineWithoutProductIsUnchanged()
    {
        CreatePoLine line = CreatePoLine::empty(3);
        line.quantity = 5;
        const CreatePoLine out = applyPriceToLine(50, true, line, {}, prices("pc:4"), 0);
        QVERIFY(!out.unitPrice && !out.extendedPrice);
        QCOMPARE(out.quantity, std::optional<double>(5));
    }

    void refreshDisplayPriceUsesSpreadPricesOnce()
    {
        CreatePoLine line = pricedLine(R"({"pc_bdl":10,"order_increment_pc":1,"order_increment_ft":20})", 25);
        // Rate 0.5 turns 4 per pc into 2 and 0.3 per ft into 0.15; the extended price is 25 x 2 =
        // 50.
        line = applyPriceToLine(50, false, line, {}, prices("pc:4;ft:0.3"), 0, {0.5, true, false});
        line.pricingUnit = "FT";
        const CreatePoLine out = refreshDisplayPrice(50, false, line, {}, 0);
        // The prices kept on the line are already spread. Applying the rate again on a change of
        // pricing unit would show 0.075.
        QCOMPARE(*out.unitPrice, 0.15); // spread once, not twice
        QCOMPARE(*out.extendedPrice, 50.0); // calculation and extended prices stay
    }

    // Covers both places where a product of finite numbers leaves the double range, quantity times
    // price and price times rate, and then input that was not finite to begin with.
    void unrepresentableAmountsAreRefused_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("rate");
        QTest::addRow("extended price overflows") << 1e308 << 4.0 << 1.0;
        QTest::addRow("spread price overflows") << 2.0 << 1e308 << 10.0;
        QTest::addRow("infinite quantity") << std::numeric_limits<double>::infinity() << 4.0 << 1.0;
        QTest::addRow("not-a-number price") << 2.0 << std::numeric_limits<double>::quiet_NaN() << 1.0;
    }
    void unrepresentableAmountsAreRefused()
    {
        QFETCH(double, quantity);
        QFETCH(double, price);
        QFETCH(double, rate);
        const CreatePoLine line = pricedLine(R"({"order_increment_pc":1})", quantity);
        UnitPriceMap map{{"pc", price}};
        // An explicit try block, because the message is checked as well: it must name the line
        // that was refused.
        try {
            applyPriceToLine(0, false, line, {}, map, 0, {rate, rate != 1.0, false});
            QFAIL("an unrepresentable amount was priced");
        } catch (const PoPricingError& e) {
            QVERIFY2(e.message().startsWith("Line 1 cannot be priced"), qPrintable(e.message()));
        }
    }

    void brokenBundleFraction_data()
    {
        QTest::addColumn<double>("bundle");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("applies");
        // 20.00005 / 10 is 2.000005 bundles, close enough to 2 to count as whole. In the next row
        // 20.002 / 10 = 2.0002 is off by more than 0.0001 and breaks a bundle.
        QTest::addRow("within a ten-thousandth above whole: whole") << 10.0 << 20.00005 << false;
        QTest::addRow("just beyond: broken") << 10.0 << 20.002 << true;
        QTest::addRow("exactly whole") << 10.0 << 20.0 << false;
        QTest::addRow("half a bundle") << 10.0 << 25.0 << true;
        // The tolerance works on both sides. 1.999995 bundles has a fraction near 1, which a test
        // of the fraction alone would read as an almost complete broken bundle.
        QTest::addRow("within a ten-thousandth below whole: whole") << 10.0 << 19.99995 << false;
        QTest::addRow("bundle size 0: never") << 0.0 << 25.0 << false;
    }
    void brokenBundleFraction()
    {
        QFETCH(double, bundle);
        QFETCH(double, quantity);
        QFETCH(bool, applies);
        // No brackets means multiplier 1, so the result depends on the bundle fraction alone.
        QCOMPARE(isBundleBrokenFeeApplied(bundle, {}, quantity, 0), applies);
    }

    void multiplierLookup_data()
    {
        QTest::addColumn<QString>("brackets");
        QTest::addColumn<double>("weight");
        QTest::addColumn<double>("multiplier");
        QTest::addRow("no brackets") << "" << 700.0 << 1.0;
        QTest::addRow("below the first bracket: first multiplier") << "500:1000:3;1001::2" << 10.0 << 3.0;
        QTest::addRow("inside a bounded bracket") << "500:1000:3;1001:2000:2;2001::0" << 1500.0 << 2.0;
        // The upper limit of the last bracket is not enforced: 9000 lb lies beyond 2000 and still
        // gets its multiplier 2.
        QTest::addRow("last bracket holds everything above its low") << "500:1000:3;1001:2000:2" << 9000.0 << 2.0;
        QTest::addRow("gap between brackets: 1") << "0:1000:3;2000::5" << 1500.0 << 1.0;
        // 0 must stay distinct from the fallback 1, since it is the value that switches the fee
        // off.
        QTest::addRow("multiplier 0 is returned as 0") << "0:1000:0;1001::4" << 200.0 << 0.0;
    }
    void multiplierLookup()
    {
        QFETCH(QString, brackets);
        QFETCH(double, weight);
        QFETCH(double, multiplier);
        // The fetched column is a local variable that hides the helper of the same name, so the
        // helper has to be called with a leading "::".
        const auto list = ::brackets(brackets);
        QCOMPARE(findMultiplierForWeightBracket(weight, list), multiplier);
        QCOMPARE(shouldApplyWeightBracketBundleMultiplier(weight, list), multiplier != 0);
    }

    // Three outcomes are kept apart: valid, invalid with or without a suggestion, and refused
    // because the numbers cannot be compared exactly. A refusal is also not valid, but has an
    // error text.
    void quantityChecks_data()
    {
        QTest::addColumn<double>("increment"); // NaN = absent
        QTest::addColumn<double>("quantity");  // NaN = absent
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<double>("suggestion"); // NaN = none
        QTest::addColumn<bool>("refused");
        const double none = std::numeric_limits<double>::quiet_NaN();
        // In binary 0.3 / 0.1 falls just short of 3. Scaled to whole digits it becomes 3 by 1,
        // with no remainder.
        QTest::addRow("0.3 is a multiple of 0.1 on decimal digits") << 0.1 << 0.3 << "ft" << true << none << false;
        // 1.3 / 0.25 = 5.2, rounded to 5 increments, gives 1.25.
        QTest::addRow("1.3 by 0.25: nearest multiple 1.25") << 0.25 << 1.3 << "ft" << false << 1.25 << false;
        // 0.1 / 0.25 = 0.4 would round to 0, and a suggestion of 0 could not be ordered, so it is
        // raised to one increment.
        QTest::addRow("0.1 by 0.25: never below one increment") << 0.25 << 0.1 << "ft" << false << 0.25 << false;
        QTest::addRow("50 by 20: 2.5 rounds up to 60") << 20.0 << 50.0 << "ft" << false << 60.0 << false;
        QTest::addRow("40 by 20 is valid") << 20.0 << 40.0 << "ft" << true << none << false;
        QTest::addRow("pc line 2.5 by 1: whole suggestion 3") << 1.0 << 2.5 << "pc" << false << 3.0 << false;
        QTest::addRow("missing quantity: one increment") << 20.0 << none << "ft" << false << 20.0 << false;
        // An increment of 0 is treated like a missing one: it restricts nothing, and a positive
        // quantity passes.
        QTest::addRow("no increment: any positive quantity") << 0.0 << 7.3 << "pc" << true << none << false;
        QTest::addRow("no increment, no quantity") << none << none << "pc" << false << none << false;
        QTest::addRow("suggestion keeps the increment's decimals") << 0.125 << 1.0 << "lb" << true << none << false;
        // A number whose shortest text has an exponent offers no plain decimal digits to scale, so
        // it is refused rather than judged on a rounded value.
        QTest::addRow("quantity in exponent form is refused") << 0.1 << 1e-7 << "ft" << false << none << true;
        QTest::addRow("quantity from 1e21 is refused") << 1.0 << 1e21 << "pc" << false << none << true;
        QTest::addRow("increment in exponent form is refused") << 1e-7 << 3.0 << "ft" << false << none << true;
        // Five decimals scale the quantity to about 9.88e18, above the signed 64-bit limit of
        // about 9.22e18. The row after next needs four decimals and reaches about 1.23e17, which
        // fits.
        QTest::addRow("scaled digits beyond 64 bits are refused")
            << 0.00001 << 98765432109876.54 << "ft" << false << none << true;
        QTest::addRow("18 scaled digits still fit") << 0.0001 << 12345678901234.5 << "ft" << true << none << false;
    }
    void quantityChecks()
    {
        QFETCH(double, increment);
        QFETCH(double, quantity);
        QFETCH(QString, unit);
        QFETCH(bool, valid);
        QFETCH(double, suggestion);
        QFETCH(bool, refused);
        // Table columns hold plain doubles, so NaN stands for "absent" and is turned into an empty
        // optional here. It could not be compared directly, as NaN is unequal to itself.
        auto opt = [](double v) { return std::isnan(v) ? std::nullopt : std::optional<double>(v); };
        const QtyValidationResult r = validateLineQuantity(opt(increment), opt(quantity), unit);
        QCOMPARE(r.isValid, valid);
        QCOMPARE(r.suggestedQty, opt(suggestion));
        QCOMPARE(r.error.has_value(), refused);
        if (refused)
            QVERIFY(r.error->contains("cannot be checked against the order increment"));
    }

    void floatRemainder_data()
    {
        QTest::addColumn<double>("a");
        QTest::addColumn<double>("b");
        QTest::addColumn<double>("remainder"); // NaN = none
        const double none = std::numeric_limits<double>::quiet_NaN();
        QTest::addRow("0.3 by 0.1 is exactly 0") << 0.3 << 0.1 << 0.0;
        // Five times 0.25 is 1.25, which leaves 0.05.
        QTest::addRow("1.3 by 0.25") << 1.3 << 0.25 << 0.05;
        QTest::addRow("50 by 20") << 50.0 << 20.0 << 10.0;
        // The remainder is lifted into the range from 0 up to b: -0.3 + 2 x 0.25 = 0.2.
        QTest::addRow("negative a gives a non-negative remainder") << -0.3 << 0.25 << 0.2;
        // No remainder exists for a divisor of 0, so the result is empty. It is not 0, which would
        // read as "is a multiple".
        QTest::addRow("b of 0 never divides") << 5.0 << 0.0 << none;
        QTest::addRow("exponent form") << 1e-7 << 0.1 << none;
    }
    void floatRemainder()
    {
        QFETCH(double, a);
        QFETCH(double, b);
        QFETCH(double, remainder);
        const auto r = getFloatRemainder(a, b);
        // A mismatch returns from the test here, so the value below is compared only when both
        // sides agree that there is one.
        QCOMPARE(r.has_value(), !std::isnan(remainder));
        if (r)
            QCOMPARE(*r, remainder);
    }

    void applyInvalidQuantityClearsPrices()
    {
        CreatePoLine line = pricedLine(R"({"pc_bdl":10,"order_increment_pc":1})", 25);
        // Priced with the fee first, (4 x 25 + 50) / 25 = 6, so that there are prices and a fee
        // mark to remove.
        line = applyPriceToLine(50, true, line, {}, prices("pc:4"), 0);
        QVERIFY(line.isBundleFeeApplied);
        const CreatePoLine out = applyInvalidQuantity(line, 30.0);
        QVERIFY(out.qtyInvalid);
        QCOMPARE(out.suggestedQty, std::optional<double>(30));
        QVERIFY(!out.unitPrice && !out.calculationPrice && !out.extendedPrice && !out.originalPrices);
        QVERIFY(!out.isBundleFeeApplied);
        // The suggestion is stored beside the quantity and does not replace it: the typed 25
        // stays.
        QCOMPARE(out.quantity, std::optional<double>(25));
    }

    void orderEditIssues()
    {
        CreatePoLine noProduct = CreatePoLine::empty(1);
        // Has no cart id, so it counts as a new line, and no delivery date yet. Its quantity of 3
        // by 1 is valid.
        CreatePoLine newLine = pricedLine(R"({"order_increment_pc":1})", 3);
        CreatePoLine invalid = pricedLine(R"({"order_increment_pc":5})", 3);
        // The cart id makes this an existing line, so its missing date is no issue; its 3 by 5 is
        // an invalid quantity.
        invalid.cartItemId = "c-2";
        QCOMPARE(findOrderEditLineIssue({noProduct, newLine, invalid}, true),
                 std::optional(OrderEditLineIssue::MissingNewLineDeliveryDate));
        // With the date check off, the same lines report the invalid quantity. The line without a
        // product raises no issue of its own here.
        QCOMPARE(findOrderEditLineIssue({noProduct, newLine, invalid}, false),
                 std::optional(OrderEditLineIssue::InvalidQuantity));
        newLine.deliveryDate = QDate(2026, 6, 1);
        QCOMPARE(findOrderEditLineIssue({newLine}, true), std::nullopt);
    }

    void bundleOffers_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<double>("bundle");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("rangeMin");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<double>("offer");
        const QString pc = R"({"order_increment_pc":1})";
        // The candidates are the whole multiples on either side, 10 and 20. From 14 the lower one
        // is 4 away and the upper one 6, so tolerance 5 admits only 10. An expected offer of 0
        // means that there is none.
        QTest::addRow("14 lies within 10 +/- 5 only") << pc << 10.0 << 14.0 << "pc" << 1.0 << 5.0 << 10.0;
        QTest::addRow("15 is a tie: the lower candidate") << pc << 10.0 << 15.0 << "pc" << 1.0 << 5.0 << 10.0;
        // Tolerance 0 does not demand an exact match. It lifts the distance limit, and the nearer
        // candidate inside the range wins.
        QTest::addRow("tolerance 0: whole range, nearer candidate") << pc << 10.0 << 14.0 << "pc" << 1.0 << 0.0
                                                                    << 10.0;
        QTest::addRow("tolerance 0: nearer upper candidate") << pc << 10.0 << 17.0 << "pc" << 1.0 << 0.0 << 20.0;
        QTest::addRow("already whole bundles: no offer") << pc << 10.0 << 20.0 << "pc" << 1.0 << 5.0 << 0.0;
        // Below one bundle the lower multiple would be 0, which is not offered, so 10 is the only
        // candidate and is exactly 5 away. In the next row but one above zero, 3 is 7 away and
        // gets none.
        QTest::addRow("below one bundle: only one bundle") << pc << 10.0 << 5.0 << "pc" << 1.0 << 5.0 << 10.0;
        QTest::addRow("outside every tolerance: no offer") << pc << 10.0 << 3.0 << "pc" << 1.0 << 5.0 << 0.0;
        // The range starts at 50, so neither 10 nor 20 falls within it, although 10 is near
        // enough.
        QTest::addRow("no range covers the candidates") << pc << 10.0 << 14.0 << "pc" << 50.0 << 5.0 << 0.0;
        // 280 ft / 20 = 14 pc and a bundle of 200 ft is 10 pc, 4 pieces apart. Range and tolerance
        // are applied in pieces: in feet, 200 would lie outside the range that ends at 100.
        QTest::addRow("feet converted to pieces, offer in feet")
            << R"({"order_increment_ft":20})" << 200.0 << 280.0 << "ft" << 1.0 << 5.0 << 200.0;
        // Without an "ft" increment the quantity cannot be converted to pieces, so no offer is
        // made.
        QTest::addRow("unit without increment: no offer") << pc << 200.0 << 280.0 << "ft" << 1.0 << 5.0 << 0.0;
    }
    void bundleOffers()
    {
        QFETCH(QString, product);
        QFETCH(double, bundle);
        QFETCH(double, quantity);
        QFETCH(QString, unit);
        QFETCH(double, rangeMin);
        QFETCH(double, tolerance);
        QFETCH(double, offer);
        const std::vector<BundleToleranceRange> ranges{{rangeMin, 100, tolerance}};
        QCOMPARE(findClosestBundleMultipleInTolerance(bundle, Json::parse(toStd(product)), quantity, unit, ranges),
                 offer);
    }

    void offerTolerance_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<double>("tolerance");
        QTest::addColumn<bool>("inside");
        QTest::addRow("changed but within the offer's tolerance") << 12.0 << 5.0 << true;
        // A quantity equal to the offer reports false: there is no difference left for the
        // tolerance to cover.
        QTest::addRow("equal to the offer") << 10.0 << 5.0 << false;
        QTest::addRow("beyond the tolerance") << 16.0 << 5.0 << false;
        // 60 is 50 away from the offered 10, but with tolerance 0 anything inside the range of 1
        // to 100 counts as near.
        QTest::addRow("tolerance 0: the whole range") << 60.0 << 0.0 << true;
    }
    void offerTolerance()
    {
        QFETCH(double, quantity);
        QFETCH(double, tolerance);
        QFETCH(bool, inside);
        const std::vector<BundleToleranceRange> ranges{{1, 100, tolerance}};
        QCOMPARE(isCurrentQtyInThresholdTolerance(10, Json::parse(R"({"order_increment_pc":1})"), quantity, "PC",
                                                  ranges),
                 inside);
    }

    void gears_data()
    {
        QTest::addColumn<double>("weight");
        QTest::addColumn<int>("gear"); // -1 = absent
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("changes");
        QTest::addRow("weight 0 in gear 0") << 0.0 << 0 << 0 << false;
        QTest::addRow("absent gear is gear 0") << 1500.0 << -1 << 0 << false;
        // A weight in a gap takes the last index, 2, and not a neighbouring one, so gears 0 and 1
        // both report a change.
        QTest::addRow("gap 2000.5: last index, gear 0 changes") << 2000.5 << 0 << 2 << true;
        QTest::addRow("gap 2000.5: gear 1 changes too") << 2000.5 << 1 << 2 << true;
        QTest::addRow("second bracket from gear 0") << 3000.0 << 0 << 1 << true;
        QTest::addRow("second bracket in gear 1") << 3000.0 << 1 << 1 << false;
        QTest::addRow("open last bracket") << 1e9 << 2 << 2 << false;
        // Gear 7 is cut down to the last index, 2. That is where 9000 lb belongs, so nothing
        // changes.
        QTest::addRow("gear beyond the list is clamped") << 9000.0 << 7 << 2 << false;
    }
    void gears()
    {
        QFETCH(double, weight);
        QFETCH(int, gear);
        QFETCH(int, index);
        QFETCH(bool, changes);
        QCOMPARE(findWeightBracketIndex(weight, kGears), index);
        // A table cell cannot be empty, so -1 stands for an absent gear, which is then treated as
        // gear 0.
        QCOMPARE(willGearChange(weight, gear < 0 ? std::nullopt : std::optional<int>(gear), kGears), changes);
    }

    void gearEdges()
    {
        QCOMPARE(findWeightBracketIndex(100, {}), -1);
        QCOMPARE(willGearChange(100, 0, {}), false);
        // Below the first bracket there is no index at all, unlike a gap between brackets. Callers
        // have to handle -1 before using it as an index.
        QCOMPARE(findWeightBracketIndex(100, {{500, 1000}, {1001, std::nullopt}}), -1);
        // Without brackets the minimum weight falls back to 500. With them it is the smallest
        // lower limit, whatever their order in the list.
        QCOMPARE(getMinWeightFromBrackets({}), 500.0);
        QCOMPARE(getMinWeightFromBrackets({{300, 1000}, {100, 200}}), 100.0);
    }

    void weights()
    {
        const Json product = Json::parse(R"({"order_increment_ft":20,"order_increment_lb":40,"order_increment_pc":1})");
        QCOMPARE(calculateLineWeight(product, 2, "PC"), 80.0);
        QCOMPARE(calculateLineWeight(product, 2, "ea"), 80.0);
        // 40 ft are two pieces of 20 ft at 40 lb each, the same 80 lb as 2 PC above.
        QCOMPARE(calculateLineWeight(product, 40, "ft"), 80.0);
        // The 40 lb increment is not enough by itself: with neither an "ft" increment nor a weight
        // per piece, the line weighs 0.
        QCOMPARE(calculateLineWeight(Json::parse(R"({"order_increment_lb":40,"order_increment_pc":1})"), 2, "pc"),
                 0.0);
        QCOMPARE(calculateLineWeight(product, 2, "cwt"), 0.0);

        CreatePoLine counted = pricedLine(product.dump().c_str(), 2);
        CreatePoLine skipped = counted;
        skipped.lineStatus = "SKIPPED";
        CreatePoLine zero = counted;
        zero.quantity = 0;
        CreatePoLine lowerCaseStatus = counted;
        lowerCaseStatus.lineStatus = "skipped";
        // Two lines of 80 lb count. The status is compared exactly, so "SKIPPED" is left out while
        // "skipped" is still counted; the zero quantity and the empty line add nothing.
        QCOMPARE(calculateTotalWeight({counted, skipped, zero, CreatePoLine::empty(5), lowerCaseStatus}), 160.0);
    }

    void lineWeightByProductKind_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("weight");
        // A W8x18 beam in 20 ft pieces (360 lb), as the catalogue rows carry it.
        const QString beam = R"({"order_increment_ft":20,"order_increment_pc":1,"order_increment_lb":360,)"
                             R"("Weight_Per_Ft":18,"Weight_Per_Piece":360})";
        // A 1/2 in plate, 96 x 240 in: sold by the piece, no "ft" increment.
        const QString plate = R"({"order_increment_pc":1,"order_increment_lb":3267,"Weight_Per_Piece":3267})";
        // 50 ft x 18 lb = 900. By the piece it is 3 x 360 = 1080, and a quantity in LB is already
        // the weight.
        QTest::addRow("per-foot product in FT") << beam << 50.0 << "FT" << 900.0;
        QTest::addRow("per-foot product in PC") << beam << 3.0 << "PC" << 1080.0;
        QTest::addRow("per-foot product in LB") << beam << 720.0 << "LB" << 720.0;
        QTest::addRow("plate by the piece") << plate << 2.0 << "PC" << 6534.0;
        QTest::addRow("plate by the piece, EA") << plate << 2.0 << "ea" << 6534.0;
        QTest::addRow("plate in LB") << plate << 3267.0 << "LB" << 3267.0;
        // The weight per piece may arrive as text and is then read as a number.
        QTest::addRow("sheet with a text weight per piece")
            << R"({"order_increment_pc":1,"Weight_Per_Piece":"81.68"})" << 3.0 << "PC" << 3 * 81.68;
        QTest::addRow("plate in a unit it has no increment for") << plate << 2.0 << "FT" << 0.0;
        QTest::addRow("neither weight") << R"({"order_increment_pc":1})" << 2.0 << "PC" << 0.0;
        // A weight per piece of 0 gives 0 for the line; the 40 lb increment beside it is not used
        // in its place.
        QTest::addRow("weight per piece not positive")
            << R"({"order_increment_pc":1,"Weight_Per_Piece":0,"order_increment_lb":40})" << 2.0 << "PC" << 0.0;
        QTest::addRow("weight per piece not a number")
            << R"({"order_increment_pc":1,"Weight_Per_Piece":"heavy"})" << 2.0 << "PC" << 0.0;
    }

    void lineWeightByProductKind()
    {
        QFETCH(QString, product);
        QFETCH(double, quantity);
        QFETCH(QString, unit);
        QFETCH(double, weight);
        const Json row = Json::parse(product.toStdString());
        QCOMPARE(calculateLineWeight(row, quantity, unit), weight);

        // The order's weight, from which its bracket is chosen, counts the same line.
        CreatePoLine line = pricedLine(product.toUtf8().constData(), quantity, unit);
        // The same line twice must give exactly double, so the total adds line weights and applies
        // no rule of its own to these products.
        QCOMPARE(calculateTotalWeight({line, line}), 2 * weight);
    }

    void materialTotalCountsEveryGivenLine()
    {
        CreatePoLine a = CreatePoLine::empty(1);
        a.extendedPrice = 10.5;
        CreatePoLine b = CreatePoLine::empty(2);
        b.extendedPrice = 4.5;
        // The status is not looked at in this sum: 10.5 + 4.5 = 15 includes the DELETED line.
        // Callers that want lines left out have to filter them first. The empty third line has no
        // price and adds nothing.
        b.lineStatus = "DELETED";
        QCOMPARE(calculateMaterialTotalPrice({a, b, CreatePoLine::empty(3)}).materialTotal, 15.0);
    }

    // The material total adds the lines' stored cent amounts: three lines of
    // 3 pc at 0.335 are 1.01 each, 3.03 in all (the unrounded 3.015 would give
    // 3.02), as the backend adds its stored line totals.
    void materialTotalAddsTheRoundedLineAmounts()
    {
        std::vector<CreatePoLine> lines;
        for (int n = 1; n <= 3; ++n) {
            CreatePoLine line = pricedLine(R"({"order_increment_pc":1})", 3, "PC", "PC");
            line.lineNumber = n;
            // Fee 0 and rate 1 leave the price at 0.335, so the cents come from the rounding of
            // the amount alone.
            lines.push_back(applyPriceToLine(0, false, line, {}, prices("pc:0.335"), 0, PricingOptions{1, false, false}));
        }
        QCOMPARE(calculateMaterialTotalPrice(lines).materialTotal, 3.03);
        // Both functions that add up the material must agree on the same lines.
        QCOMPARE(poMaterialTotal(lines), 3.03);
        // Sums of cent amounts carry no binary remainder: 0.1 + 0.2 is 0.3.
        CreatePoLine a = CreatePoLine::empty(1);
        a.extendedPrice = 0.1;
        CreatePoLine b = CreatePoLine::empty(2);
        b.extendedPrice = 0.2;
        // Compared with == on purpose: QCOMPARE would accept 0.30000000000000004, the plain binary
        // sum of 0.1 and 0.2, as equal to 0.3.
        QVERIFY(calculateMaterialTotalPrice({a, b}).materialTotal == 0.3);
        QVERIFY(poMaterialTotal({a, b}) == 0.3);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestPricingEngine)
#include "tst_pricing_engine.moc"
