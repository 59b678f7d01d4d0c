/*
 * Checks the column arithmetic of the purchase order line table as pure numbers, with no widget
 * involved. Each data row hands forWidth a table width and a window width, and its expected widths
 * are worked out from the same column shares, so they sum to the table width. The window width
 * picks the shares and the compact flag, while the table width decides whether the description is
 * held at its minimum. Later tests cover unusable widths and the place of the quantity group
 * inside its column.
 */
#include "ui/desktop/line_items/create_po_columns.h"

#include <QtTest>

#include <cmath>
#include <limits>

using namespace ferrolyn;

class TestCreatePoColumns : public QObject {
    Q_OBJECT
private slots:
    void widthsFollowTheWindow_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("viewport");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<double>("ln");
        QTest::addColumn<double>("desc");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("ext");
        QTest::addColumn<double>("inset");
        // Divisors for the three sets of shares: 0.90 with the narrow price column, 0.99 with the
        // wide one and 0.87 when compact. Dividing by the sum makes the columns fill the width
        // although the shares don't add up to 1.
        const double f15 = 0.13 + 0.25 + 0.20 + 0.15 + 0.17;
        const double f24 = 0.13 + 0.25 + 0.20 + 0.24 + 0.17;
        const double fc = 0.12 + 0.25 + 0.18 + 0.17 + 0.15;
        QTest::addRow("proportional without a window width")
            << 1200.0 << 0.0 << false << 0.13 * 1200 / f15 << 0.25 * 1200 / f15 << 0.20 * 1200 / f15
            << 0.15 * 1200 / f15 << 0.17 * 1200 / f15 << 22.0;
        // At 400 the description's plain share would be 0.25 * 400 / 0.90, about 111, so it is
        // held at 292. The other four divide the remaining 108 by their own sum of 0.65, which
        // gives the line number column 0.13 * 108 / 0.65 = 21.6.
        const double rest = 400.0 - 292;
        const double others = 0.13 + 0.20 + 0.15 + 0.17;
        QTest::addRow("description held at its minimum shares the rest")
            << 400.0 << 0.0 << false << 0.13 * rest / others << 292.0 << 0.20 * rest / others
            << 0.15 * rest / others << 0.17 * rest / others << 22.0;
        QTest::addRow("1300 wide window is compact")
            << 1200.0 << 1300.0 << true << 0.12 * 1200 / fc << 0.25 * 1200 / fc << 0.18 * 1200 / fc
            << 0.17 * 1200 / fc << 0.15 * 1200 / fc << 10.0;
        QTest::addRow("1301 wide window uses the wider price column")
            << 1200.0 << 1301.0 << false << 0.13 * 1200 / f24 << 0.25 * 1200 / f24 << 0.20 * 1200 / f24
            << 0.24 * 1200 / f24 << 0.17 * 1200 / f24 << 22.0;
        QTest::addRow("above 1600 the narrow price column again")
            << 1200.0 << 1601.0 << false << 0.13 * 1200 / f15 << 0.25 * 1200 / f15 << 0.20 * 1200 / f15
            << 0.15 * 1200 / f15 << 0.17 * 1200 / f15 << 22.0;
        const double restc = 300.0 - 265;
        const double othersc = 0.12 + 0.18 + 0.17 + 0.15;
        QTest::addRow("compact minimum is 265")
            << 300.0 << 1000.0 << true << 0.12 * restc / othersc << 265.0 << 0.18 * restc / othersc
            << 0.17 * restc / othersc << 0.15 * restc / othersc << 10.0;
    }
    void widthsFollowTheWindow()
    {
        QFETCH(double, width);
        QFETCH(double, viewport);
        // A viewport of 0 stands for an unknown window width and gives the non-compact layout with
        // the narrow price column.
        const CreatePoColumns c = CreatePoColumns::forWidth(width, viewport);
        QTEST(c.compact, "compact");
        QFETCH(double, ln);
        QFETCH(double, desc);
        QFETCH(double, qty);
        QFETCH(double, price);
        QFETCH(double, ext);
        QFETCH(double, inset);
        // qFuzzyCompare allows for rounding relative to the values compared. It is of no use
        // against zero, so the expected widths must stay above it.
        QVERIFY(qFuzzyCompare(c.lnWidth, ln));
        QVERIFY(qFuzzyCompare(c.descWidth, desc));
        QVERIFY(qFuzzyCompare(c.qtyWidth, qty));
        QVERIFY(qFuzzyCompare(c.priceWidth, price));
        QVERIFY(qFuzzyCompare(c.extWidth, ext));
        QCOMPARE(c.extRightInset, inset);
        // Columns abut from 0.
        QCOMPARE(c.lnLeft, 0.0);
        QCOMPARE(c.descLeft, c.lnWidth);
        QCOMPARE(c.qtyLeft, c.descLeft + c.descWidth);
        QCOMPARE(c.priceLeft, c.qtyLeft + c.qtyWidth);
        QCOMPARE(c.extLeft, c.priceLeft + c.priceWidth);
    }

    void badWidthsCountAs708_data()
    {
        QTest::addColumn<double>("width");
        QTest::addRow("zero") << 0.0;
        QTest::addRow("negative") << -5.0;
        QTest::addRow("infinite") << std::numeric_limits<double>::infinity();
        QTest::addRow("not a number") << std::numeric_limits<double>::quiet_NaN();
    }
    void badWidthsCountAs708()
    {
        QFETCH(double, width);
        // Without a usable width the result must equal the nominal columns in full, not just in
        // their total.
        QVERIFY(CreatePoColumns::forWidth(width) == nominalCreatePoColumns());
        QVERIFY(qFuzzyCompare(nominalCreatePoColumns().totalWidth(), 708.0));
    }

    void quantityGroupStartsCentredForItsWidth()
    {
        const CreatePoColumns wide = CreatePoColumns::forWidth(1200, 1920);
        // The group is 80 wide here and 95 when compact. At 1200 the wide quantity column is about
        // 266.67, so the group starts about 93.33 into it.
        QCOMPARE(wide.qtyGroupLeft(), wide.qtyLeft + (wide.qtyWidth - 80) / 2);
        const CreatePoColumns compact = CreatePoColumns::forWidth(1200, 1280);
        QCOMPARE(compact.qtyGroupLeft(), compact.qtyLeft + (compact.qtyWidth - 95) / 2);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestCreatePoColumns)
#include "tst_create_po_columns.moc"
