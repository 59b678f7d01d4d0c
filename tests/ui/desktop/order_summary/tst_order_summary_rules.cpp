/*
 * Checks the plain functions behind the order summary: how amounts and pounds are written, which
 * cost rows appear and what they add up to, and how a weight turns into bracket, segments and
 * minimum label. No widget is built; each test passes values in and compares the returned text,
 * number or PricingBracketView. The bracket tests share volumeBrackets(), so a change to that
 * table moves their expected numbers. Most tables sit on both sides of a limit, which is where a
 * change to the rules would show first.
 */
#include "core/utils/number_text.h"
#include "ui/desktop/order_summary/order_cost_details.h"
#include "ui/desktop/order_summary/pricing_bracket.h"
#include "ui/desktop/order_summary/volume_brackets_fixture.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::volumeBrackets;

class TestOrderSummaryRules : public QObject {
    Q_OBJECT

private slots:
    // The streamed values must have exactly the column's type, so amounts are written as 0.0 and
    // not 0. Plain string literals are accepted for QString columns.
    void formatsAmounts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::addRow("zero") << 0.0 << "$ 0.00";
        QTest::addRow("grouped with a trailing zero") << 1234.5 << "$ 1,234.50";
        QTest::addRow("a million") << 1000000.0 << "$ 1,000,000.00";
        // The minus sign stands before the currency sign, and the digits are rounded as for a
        // positive amount.
        QTest::addRow("negative") << -45.678 << "-$ 45.68";
        QTest::addRow("negative that rounds to zero keeps its sign") << -0.004 << "-$ 0.00";
        // The line prices round half up on the decimal text; the binary value of 1.005 is below the half.
        QTest::addRow("half up on the decimal text (1.005)") << 1.005 << "$ 1.01";
        QTest::addRow("half up on the decimal text (2.675)") << 2.675 << "$ 2.68";
        QTest::addRow("half up in a large amount") << 10468.345 << "$ 10,468.35";
    }
    void formatsAmounts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatOrderCostDetailsAmount(value), text);
    }

    // The unscaled height is 95 for two rows and grows by 24 with each further one: 119 for three,
    // and 95 + 5 * 24 = 215 for seven.
    void rowsTotalAndHeight_data()
    {
        QTest::addColumn<std::optional<double>>("restocking");
        QTest::addColumn<double>("processingFees");
        QTest::addColumn<bool>("allOptional");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("height");
        const QStringList fixed{"Material Total", "Sales Tax"};
        QTest::addRow("two fixed rows") << std::optional<double>() << 0.0 << false << fixed << 110.0 << 95.0;
        QTest::addRow("a zero fee adds no row") << std::optional<double>(0) << 0.0 << false << fixed << 110.0 << 95.0;
        // Were the -5 merely hidden, the total would be 105. The expected 110 shows that a fee of
        // zero or less is left out of the sum as well.
        QTest::addRow("a negative fee adds no row") << std::optional<double>(-5) << 0.0 << false << fixed << 110.0 << 95.0;
        QTest::addRow("a fee of 25 adds its row")
            << std::optional<double>(25) << 0.0 << false << (fixed + QStringList{"Restocking Fee"}) << 135.0 << 119.0;
        // The net-terms fee is charged: its own row, and in the total.
        QTest::addRow("a processing fee adds its row")
            << std::optional<double>() << 2.2 << false << (fixed + QStringList{"Processing Fee"}) << 112.2 << 119.0;
        // 100 + 10 + 25 + 2.2 + 30 + 7 + 40 = 214.2. The labels also fix the order of the rows,
        // which differs from the order of the columns above.
        QTest::addRow("all seven rows")
            << std::optional<double>(25) << 2.2 << true
            << (fixed + QStringList{"Processing Fee", "Deposit", "Restocking Fee", "Subscription", "Freight"})
            << 135.0 + 2.2 + 30 + 7 + 40 << 215.0;
    }
    // The expected total is rounded to cents first, because a sum of doubles such as 135.0 + 2.2 +
    // 77 can miss the decimal value in its last bits. After that, plain equality is stricter than
    // QCOMPARE, which compares doubles with a tolerance.
    void rowsTotalAndHeight()
    {
        QFETCH(std::optional<double>, restocking);
        QFETCH(double, processingFees);
        QFETCH(bool, allOptional);
        QFETCH(QStringList, labels);
        QFETCH(double, total);
        QFETCH(double, height);
        OrderCostDetailsInputs in;
        in.materialTotal = 100;
        in.salesTax = 10;
        in.restockingFee = restocking;
        in.processingFees = processingFees;
        // These three amounts are set in each data row, and only the flags decide whether they
        // count. A total of 110 therefore proves that a charge without its row is not added.
        in.deposit = 30;
        in.subscription = 7;
        in.freight = 40;
        in.showDeposit = in.showSubscription = in.showFreight = allOptional;
        QStringList shown;
        for (const OrderCostRow& r : orderCostDetailsRows(in))
            shown << r.label;
        QCOMPARE(shown, labels);
        // The shown rows add up to the shown total, to the cent.
        QVERIFY(orderCostDetailsTotal(in) == roundHalfUp(total, 2));
        QCOMPARE(orderCostDetailsHeight(static_cast<int>(shown.size())), height);
    }

    void salesTaxTbdAndOverride()
    {
        OrderCostDetailsInputs in;
        in.materialTotal = 1234.5;
        in.salesTaxTbdWhenZero = true;
        in.showDeposit = true;
        in.deposit = 100;
        // Index 1 is the sales tax row. The tax is still zero, so the flag turns its amount into
        // TBD.
        QCOMPARE(orderCostDetailsRows(in)[1].amount, QStringLiteral("TBD"));
        // The unknown tax adds nothing: 1234.50 + 100.00 = 1334.50. The sentence follows the order
        // of the rows.
        QCOMPARE(orderCostDetailsSpokenSummary(in),
                 QStringLiteral("Order cost details. Material total $ 1,234.50. Sales tax TBD. Deposit $ 100.00. "
                                "Total Purchase $ 1,334.50."));
        // The fee is spoken before the deposit, as in the rows, and raises the total to 1359.19.
        in.processingFees = 24.69;
        QCOMPARE(orderCostDetailsSpokenSummary(in),
                 QStringLiteral("Order cost details. Material total $ 1,234.50. Sales tax TBD. Processing fee $ 24.69. "
                                "Deposit $ 100.00. Total Purchase $ 1,359.19."));
        // A single cent of tax is enough to replace TBD with the amount.
        in.salesTax = 0.01;
        QCOMPARE(orderCostDetailsRows(in)[1].amount, QStringLiteral("$ 0.01"));
        // The rows now add up to 1359.20, yet the override is returned as it is.
        in.totalOverride = 5;
        QCOMPARE(orderCostDetailsTotal(in), 5.0);
    }

    void formatsPounds()
    {
        // 999 and 1000 are the two sides of the first separator, and the negative value shows that
        // the sign does not upset the grouping.
        QCOMPARE(formatPricingBracketLbs(12345), QStringLiteral("12,345"));
        QCOMPARE(formatPricingBracketLbs(1000), QStringLiteral("1,000"));
        QCOMPARE(formatPricingBracketLbs(999), QStringLiteral("999"));
        QCOMPARE(formatPricingBracketLbs(-1234567), QStringLiteral("-1,234,567"));
    }

    // The segment count starts again in each bracket: 1999 fills 120 and 2000 goes back to 1.
    // Badges are numbered from 1, and a weight below the first bracket has no active badge and no
    // segments.
    void segmentsAndBadges_data()
    {
        QTest::addColumn<qint64>("weight");
        QTest::addColumn<int>("segments");
        QTest::addColumn<std::optional<int>>("active");
        QTest::addRow("below the first bracket") << qint64(400) << 0 << std::optional<int>();
        QTest::addRow("low bound of the first") << qint64(500) << 1 << std::optional<int>(1);
        QTest::addRow("inside the first") << qint64(1250) << 61 << std::optional<int>(1);
        QTest::addRow("top of the first") << qint64(1999) << 120 << std::optional<int>(1);
        QTest::addRow("start of the second") << qint64(2000) << 1 << std::optional<int>(2);
        // The last bracket starts at 40000 and has no upper bound to measure against. 100000 is
        // past 80000, twice its low bound, and the fill stands at 60.
        QTest::addRow("open bracket beyond twice its low") << qint64(100000) << 60 << std::optional<int>(6);
    }
    void segmentsAndBadges()
    {
        QFETCH(qint64, weight);
        QFETCH(int, segments);
        QFETCH(std::optional<int>, active);
        QCOMPARE(segmentsFilledFor(weight, volumeBrackets()), segments);
        // The empty config selects weight mode, so the order value of 0 has no bearing on the
        // bracket.
        const PricingBracketView v = pricingBracketViewFor(weight, 0, volumeBrackets(), {});
        QCOMPARE(v.activeBracket, active);
        QCOMPARE(v.badgeCount, 6);
    }

    void belowMinimumInWeightAndDollarMode()
    {
        // 400 is under the first bracket's 500. The order value of 5000 does not help, because
        // weight mode ignores it.
        const PricingBracketView light = pricingBracketViewFor(400, 5000, volumeBrackets(), {});
        QVERIFY(light.belowMinimum);
        QCOMPARE(light.minimumLabel, QStringLiteral("500 LB MIN\nORDER"));
        QVERIFY(light.accessibleLabel.endsWith(QStringLiteral("none — below 500 lb minimum")));

        // With no brackets at all the view still has six badges, fills nothing and counts as below
        // the minimum.
        const PricingBracketView none = pricingBracketViewFor(0, 0, {}, {});
        QVERIFY(none.belowMinimum);
        QCOMPARE(none.badgeCount, 6);
        QCOMPARE(none.segments, 0);

        // Only the pickup tenant with a loaded "dollar" unit compares the order value.
        PricingBracketConfig dollar{std::nullopt, QStringLiteral("dollar"), QStringLiteral("duvanel")};
        // 900 is under the 1000 minimum although 12000 lb would satisfy the weight rule. The
        // segments still follow the weight. The visible label groups the thousands, while the
        // accessible one does not.
        const PricingBracketView heavy = pricingBracketViewFor(12000, 900, volumeBrackets(), dollar);
        QVERIFY(heavy.dollarMode);
        QVERIFY(heavy.belowMinimum);
        QCOMPARE(heavy.minimumLabel, QStringLiteral("$1,000 MIN\nORDER"));
        QCOMPARE(heavy.segments, segmentsFilledFor(12000, volumeBrackets()));
        QVERIFY(heavy.accessibleLabel.endsWith(QStringLiteral("none — below $1000 minimum order")));
        // Exactly 1000 is enough, and the 100 lb, far under the first bracket, no longer matters
        // in dollar mode.
        QVERIFY(!pricingBracketViewFor(100, 1000, volumeBrackets(), dollar).belowMinimum);

        // The unit is the same but the tenant is not, so the view stays in weight mode.
        PricingBracketConfig other{2000.0, QStringLiteral("dollar"), QStringLiteral("zdx")};
        QVERIFY(!pricingBracketViewFor(12000, 900, volumeBrackets(), other).dollarMode);
        const PricingBracketView lit = pricingBracketViewFor(2500, 0, volumeBrackets(), {});
        QVERIFY(lit.accessibleLabel.endsWith(QStringLiteral("pricing bracket 2 of 6")));
    }

    // The values fit the argument plus 17 with a floor of 76: 40 would give 57 and is raised, 59
    // meets the floor exactly, and 80 gives 97.
    void minimumLabelPlacement()
    {
        QCOMPARE(minOrderLeftFor(40), 76.0);
        QCOMPARE(minOrderLeftFor(59), 76.0);
        QCOMPARE(minOrderLeftFor(80), 97.0);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestOrderSummaryRules)
#include "tst_order_summary_rules.moc"
