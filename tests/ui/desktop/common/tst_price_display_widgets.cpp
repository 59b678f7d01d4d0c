/*
 * Exercises the widgets and helpers that show prices: cached digit sizes, the easing curve, the
 * rolling price, an upper-case line edit, a fee note and a badge. The rolling price is checked
 * while its animation runs, so that test depends on real time and on the order of the setText
 * calls.
 */
#include "ui/desktop/common/price_display_widgets.h"

#include "ui/desktop/primitives/kit_line_edit.h"

#include <QTest>

using namespace ferrolyn;

namespace {
TextStyle priceStyle()
{
    TextStyle s;
    s.family = "Inter";
    s.pixelSize = 24;
    s.weight = 300;
    s.lineHeight = 1.1;
    return s;
}
} // namespace

class TestPriceDisplayWidgets : public QObject {
    Q_OBJECT
private slots:
    void metricsKeyAndCache()
    {
        // The key is made of family, size and line height, the last two with one decimal here. The
        // weight of 300 does not appear in it.
        QCOMPARE(digitMetricsKey(priceStyle()), QString("Inter_24.0_1.1"));
        const DigitMetrics a = digitMetrics(priceStyle());
        QVERIFY(a.width > 0);
        // The height comes from the style alone, 24 x 1.1 = 26.4, while the width depends on the
        // font found and is just checked to be positive.
        QCOMPARE(a.height, 24 * 1.1);
        const DigitMetrics b = digitMetrics(priceStyle());
        QCOMPARE(b.width, a.width);
    }

    void easingIsTheStandardCubic()
    {
        const QEasingCurve c = odometerEasing();
        QCOMPARE(c.valueForProgress(0.5), 0.5);
        QVERIFY(c.valueForProgress(0.1) < 0.1); // slow start
        QVERIFY(c.valueForProgress(0.9) > 0.9); // slow end
    }

    void digitsRollToTheNewPrice()
    {
        OdometerPrice price("1,234.56", priceStyle());
        price.show();
        // Positions are indexed by character, separators included: in "1,234.56" index 3 is the
        // digit 3 and index 6 the 5.
        QTRY_COMPARE_WITH_TIMEOUT(price.positionAt(3), 3.0, 3000); // rolled up from 0 on insertion
        QCOMPARE(price.positionAt(0), 1.0);
        price.setText("1,240.00");
        // The wait has to end inside the roll; before it starts or after it ends, the position
        // would be exactly 3 or 4 and the next check would fail.
        QTest::qWait(300);
        const double mid = price.positionAt(3);
        QVERIFY2(mid > 3.0 && mid < 4.0, qPrintable(QString::number(mid)));
        QVERIFY(price.positionAt(4) < 4.0); // the 4 rolls down towards 0
        QCOMPARE(price.positionAt(0), 1.0); // the leading 1 stays still
        // A change during the roll starts from the previous target digit.
        price.setText("1,250.00");
        // Read straight after setText, the position has jumped to the old target 4, not stayed at
        // the fraction reached so far.
        QCOMPARE(price.positionAt(3), 4.0);
        QTRY_COMPARE_WITH_TIMEOUT(price.positionAt(3), 5.0, 3000);
        QTRY_COMPARE_WITH_TIMEOUT(price.positionAt(6), 0.0, 3000);
    }

    void uppercaseDisplayKeepsTheTypedValue()
    {
        UppercaseDisplayController controller;
        KitLineEdit edit(&controller);
        edit.show();
        QTest::keyClicks(&edit, "a36-x");
        QCOMPARE(controller.text(), QString("a36-x"));
        // Capitals come from the font, so the controller's text keeps the case that was typed.
        QCOMPARE(edit.font().capitalization(), QFont::AllUppercase);
        TextController plain;
        KitLineEdit other(&plain);
        QCOMPARE(other.font().capitalization(), QFont::MixedCase);
    }

    void noteAndBadge()
    {
        CanceledLineRestockingFeeNote note(12.5, "Mar 3, 2026");
        QCOMPARE(note.text(), QString("This line was canceled with a\n$12.50 restocking fee on Mar 3, 2026."));
        QCOMPARE(note.sizeHint().width(), 300);
        UsaMadeBadge badge;
        QCOMPARE(badge.size(), QSize(13, 13));
        QCOMPARE(badge.accessibleName(), QString("Domestic (USA) material"));
    }
};

FERROLYN_TEST_MAIN(TestPriceDisplayWidgets)
#include "tst_price_display_widgets.moc"
