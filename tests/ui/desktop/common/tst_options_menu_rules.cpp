/*
 * Checks the rules of an options menu as plain functions, without building a menu: where an arrow
 * key moves the highlight, whether a row is drawn active, and how wide the panel gets. Each rule
 * has a table of rows and a slot that makes a single call and compares its result. The arrow rule
 * looks for an anchor, the highlighted value or else the selected one, and steps from it to the
 * nearest enabled row. Without a usable anchor it starts from an end of the list.
 */
#include "ui/desktop/common/options_menu_rules.h"

#include <QTest>

using namespace ferrolyn;

using Opt = StandardOption<QString>;
using Options = std::vector<Opt>;
using MaybeText = std::optional<QString>;
// Lets a whole option list be a table column, since QTest stores column values by metatype.
Q_DECLARE_METATYPE(Options)

namespace {
// Enabled and disabled rows alternate and both ends are enabled, so each step has to skip a row:
// a, c, e.
Options abcde()
{
    // B and D are disabled.
    return {{"a", "A", true, {}}, {"b", "B", false, {}}, {"c", "C", true, {}}, {"d", "D", false, {}},
            {"e", "E", true, {}}};
}
} // namespace

class TestOptionsMenuRules : public QObject {
    Q_OBJECT
private slots:
    void highlightAfterArrow_data()
    {
        QTest::addColumn<Options>("options");
        QTest::addColumn<MaybeText>("highlighted");
        QTest::addColumn<MaybeText>("selected");
        QTest::addColumn<bool>("down");
        QTest::addColumn<MaybeText>("expected");
        QTest::addRow("nothing highlighted or selected: Down gives the first enabled")
            << abcde() << MaybeText() << MaybeText() << true << MaybeText("a");
        QTest::addRow("nothing highlighted or selected: Up gives the last enabled")
            << abcde() << MaybeText() << MaybeText() << false << MaybeText("e");
        QTest::addRow("disabled rows in between are skipped")
            << abcde() << MaybeText("a") << MaybeText() << true << MaybeText("c");
        QTest::addRow("last enabled row: Down keeps it (no wrap)")
            << abcde() << MaybeText("e") << MaybeText() << true << MaybeText("e");
        QTest::addRow("first enabled row: Up keeps it (no wrap)")
            << abcde() << MaybeText("a") << MaybeText() << false << MaybeText("a");
        // Up from the selected c skips the disabled b and lands on a. With no anchor, Up would
        // have given e.
        QTest::addRow("without highlight the selected value is the anchor")
            << abcde() << MaybeText() << MaybeText("c") << false << MaybeText("a");
        // Down from the highlighted c gives e, while Down from the selected a would give c, so the
        // result shows which anchor was used.
        QTest::addRow("the highlight wins over the selected value")
            << abcde() << MaybeText("c") << MaybeText("a") << true << MaybeText("e");
        // If d still counted as a position, Down would give e. Treated as not found, it falls back
        // to the first enabled row, a.
        QTest::addRow("a disabled anchor counts as not found")
            << abcde() << MaybeText("d") << MaybeText() << true << MaybeText("a");
        // The fallback follows the direction: Up with no usable anchor starts at the last enabled
        // row.
        QTest::addRow("an unknown anchor counts as not found")
            << abcde() << MaybeText("zz") << MaybeText() << false << MaybeText("e");
        // The result is empty rather than the old highlight, so a disabled row is never handed
        // back.
        QTest::addRow("all options disabled: none")
            << Options{{"x", "X", false, {}}, {"y", "Y", false, {}}} << MaybeText("x") << MaybeText() << true
            << MaybeText();
        QTest::addRow("no options: none") << Options{} << MaybeText() << MaybeText() << true << MaybeText();
    }
    void highlightAfterArrow()
    {
        QFETCH(Options, options);
        QFETCH(MaybeText, highlighted);
        QFETCH(MaybeText, selected);
        QFETCH(bool, down);
        QFETCH(MaybeText, expected);
        QCOMPARE(standardMenuHighlightAfterArrow(options, highlighted, selected, down), expected);
    }

    void activeRow_data()
    {
        QTest::addColumn<bool>("highlightSelected");
        QTest::addColumn<MaybeText>("hovered");
        QTest::addColumn<MaybeText>("highlighted");
        QTest::addColumn<bool>("active");
        QTest::addRow("current value is active when the style highlights it")
            << true << MaybeText() << MaybeText() << true;
        QTest::addRow("current value is inactive when the style does not highlight it")
            << false << MaybeText() << MaybeText() << false;
        QTest::addRow("hover makes it active regardless of the style") << false << MaybeText("v") << MaybeText() << true;
        QTest::addRow("keyboard highlight makes it active") << false << MaybeText() << MaybeText("v") << true;
        QTest::addRow("hover elsewhere leaves it inactive") << false << MaybeText("w") << MaybeText("w") << false;
    }
    void activeRow()
    {
        QFETCH(bool, highlightSelected);
        QFETCH(MaybeText, hovered);
        QFETCH(MaybeText, highlighted);
        QFETCH(bool, active);
        // The row under test and the selected value are both "v", so every case is about the
        // current value's row, and only the style, hover and highlight vary.
        QCOMPARE(standardRowActive(QString("v"), hovered, highlighted, MaybeText("v"), highlightSelected), active);
    }

    void panelWidth_data()
    {
        QTest::addColumn<std::optional<double>>("minWidth");
        QTest::addColumn<std::optional<double>>("maxWidth");
        QTest::addColumn<double>("widestRow");
        QTest::addColumn<double>("width");
        using D = std::optional<double>;
        // Without minWidth neither the cap of 50 nor the widest row of 300 plays a part: the
        // result is the fixed 180 passed in below.
        QTest::addRow("without minWidth the fixed width is used") << D() << D(50.0) << 300.0 << 180.0;
        QTest::addRow("rows narrower than minWidth: minWidth") << D(100.0) << D() << 60.0 << 100.0;
        QTest::addRow("unbounded: widest row") << D(100.0) << D() << 260.0 << 260.0;
        QTest::addRow("capped by maxWidth") << D(100.0) << D(200.0) << 260.0 << 200.0;
        // The cap is applied first and the minimum last: 260 is cut to 80, then raised to 100. The
        // minimum therefore wins when the two limits conflict.
        QTest::addRow("maxWidth below minWidth: exactly minWidth") << D(100.0) << D(80.0) << 260.0 << 100.0;
    }
    void panelWidth()
    {
        QFETCH(std::optional<double>, minWidth);
        QFETCH(std::optional<double>, maxWidth);
        QFETCH(double, widestRow);
        QFETCH(double, width);
        QCOMPARE(standardMenuWidth(180, minWidth, maxWidth, widestRow), width);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestOptionsMenuRules)
#include "tst_options_menu_rules.moc"
