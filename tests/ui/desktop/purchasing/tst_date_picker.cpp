/*
 * Tests the purchasing date picker at two levels. The rule functions behind it (which days can be
 * picked, the five-week grid, the arrow-key walk, opening above or below) are called directly with
 * plain values and no window. The widget tests build a PickerRig, show its window, send mouse and
 * key events, and read the outcome from the picker and from the rig's lists of picked dates and
 * menu changes. The current day is handed in by each rig or call, so results do not depend on the
 * day of the run.
 */
#include "ui/desktop/purchasing/date_picker.h"
#include "ui/desktop/purchasing/date_picker_rules.h"

#include "support/widget_clicks.h"
#include "ui/app_window_tree.h"

#include <QLineEdit>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Wednesday 4 March 2026: the grid runs from Sunday 1 March to Saturday 4 April.
const QDate kToday(2026, 3, 4);

struct PickerRig {
    // Declared before the tree: a picker closing its menu as it goes still reports.
    QList<QDate> picked;
    // Gets true for an opening and false for a closing, in order, so a list of just {true} also
    // proves that the menu did not close and reopen in between.
    QList<bool> openChanges;
    AppWindowTree tree{1366, 768};
    DatePicker* picker = nullptr;

    // The inputs come by value and three of their functions are overwritten here: today, onChanged
    // and onMenuOpenChanged. A test that sets one of these itself loses it. Two of the lambdas
    // capture this, so the rig has to stay at the address where it was built.
    explicit PickerRig(DatePickerInputs in = {}, QDate today = kToday)
    {
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(20, 20, 20, 20);
        // The lambda keeps its own copy of the date, because the picker may ask for it long after
        // the constructor argument is gone.
        in.today = [today] { return today; };
        in.onChanged = [this](const QDate& d) { picked << d; };
        in.onMenuOpenChanged = [this](bool open) { openChanges << open; };
        picker = new DatePicker(in, tree.page);
        layout->addWidget(picker);
        // Soaks up the spare height so that the picker stays at the top of the page.
        layout->addStretch(1);
    }
    bool show() { return tree.show(); }
};

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data supplies the rows for
// the slot of the same name without the ending, which then runs once per row.
class TestDatePicker : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The rows pin an order of precedence. A set with days in it decides alone, even against
    // weekends, today and the first date. An empty set falls back to weekdays after today if
    // businessOnly is on, and otherwise offers nothing. With no set at all, the first date is the
    // lower limit.
    void pickableDays_data()
    {
        // The values streamed into a row must have exactly the column's type, so an absent value
        // is written as a typed empty optional and not as std::nullopt.
        QTest::addColumn<std::optional<QSet<QDate>>>("allowed");
        QTest::addColumn<bool>("businessOnly");
        QTest::addColumn<std::optional<QDate>>("first");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("pickable");
        const QSet<QDate> sat{QDate(2026, 3, 7), kToday};
        QTest::newRow("a Saturday in the set is pickable") << std::optional(sat) << true << std::optional<QDate>()
                                                            << QDate(2026, 3, 7) << true;
        QTest::newRow("today in the set is pickable") << std::optional(sat) << true << std::optional<QDate>() << kToday
                                                       << true;
        QTest::newRow("a set ignores the first date")
            << std::optional(sat) << false << std::optional(QDate(2026, 3, 20)) << QDate(2026, 3, 7) << true;
        QTest::newRow("a weekday outside the set is not") << std::optional(sat) << true << std::optional<QDate>()
                                                           << QDate(2026, 3, 9) << false;
        // With today on Wednesday 4 March, Thursday the 5th is the earliest day this fallback
        // allows; today itself and Saturday the 7th are refused in the next two rows.
        QTest::newRow("empty set with business days: weekday after today")
            << std::optional(QSet<QDate>()) << true << std::optional<QDate>() << QDate(2026, 3, 5) << true;
        QTest::newRow("empty set with business days: today") << std::optional(QSet<QDate>()) << true
                                                             << std::optional<QDate>() << kToday << false;
        QTest::newRow("empty set with business days: Saturday")
            << std::optional(QSet<QDate>()) << true << std::optional<QDate>() << QDate(2026, 3, 7) << false;
        QTest::newRow("empty set without business days: nothing")
            << std::optional(QSet<QDate>()) << false << std::optional<QDate>() << QDate(2026, 3, 5) << false;
        // The limit is inclusive: with a first date of 10 March, the 9th is refused and the 10th,
        // in the next row, is accepted.
        QTest::newRow("no set: before the first date")
            << std::optional<QSet<QDate>>() << false << std::optional(QDate(2026, 3, 10)) << QDate(2026, 3, 9)
            << false;
        QTest::newRow("no set: on the first date") << std::optional<QSet<QDate>>() << false
                                                   << std::optional(QDate(2026, 3, 10)) << QDate(2026, 3, 10) << true;
    }

    void pickableDays()
    {
        QFETCH(std::optional<QSet<QDate>>, allowed);
        QFETCH(bool, businessOnly);
        QFETCH(std::optional<QDate>, first);
        QFETCH(QDate, day);
        QFETCH(bool, pickable);
        QCOMPARE(isPickableDay({allowed, businessOnly, first}, day, kToday), pickable);
    }

    void gridAndTexts()
    {
        // A Saturday: the grid starts on the Sunday six days before.
        const QList<QDate> grid = datePickerGrid(QDate(2026, 3, 7));
        QCOMPARE(grid.size(), 35);
        QCOMPARE(grid.front(), QDate(2026, 3, 1));
        QCOMPARE(grid.back(), QDate(2026, 4, 4));
        // Qt numbers Sunday as day 7, so stepping back by dayOfWeek() would give 22 February. A
        // Sunday has to be the start of its own week.
        QCOMPARE(firstGridDayOfWeek(QDate(2026, 3, 1)), QDate(2026, 3, 1));
        QCOMPARE(formatNewLineSelectedDate(QDate(2024, 3, 5)), QStringLiteral("Tue, Mar 05, 2024"));
        QCOMPARE(formatLongDate(QDate(2024, 3, 5)), QStringLiteral("March 5, 2024"));
        QCOMPARE(formatWeekdayAbbrev(QDate(2024, 3, 3)), QStringLiteral("Sun"));
    }

    void focusWalk()
    {
        // Index 0 is 1 March, so grid[30] is Tuesday 31 March. A step of 7 from there gives 37,
        // which wraps past the 35 cells to index 2, Tuesday 3 March, keeping the weekday.
        const QList<QDate> grid = datePickerGrid(kToday);
        auto businessDays = [](const QDate& d) { return isBusinessDayFromTomorrow(d, kToday); };
        // The first move lands on the first pickable day, whatever the step.
        QCOMPARE(moveFocusedDay(grid, std::nullopt, -7, businessDays), std::optional(QDate(2026, 3, 5)));
        // From the last grid day, +1 wraps to the first pickable day.
        auto all = [](const QDate&) { return true; };
        QCOMPARE(moveFocusedDay(grid, grid.back(), 1, all), std::optional(grid.front()));
        // Down from the last week wraps into the first.
        QCOMPARE(moveFocusedDay(grid, grid[30], 7, all), std::optional(grid[2]));
        // One pickable day: the arrows leave it where it is.
        auto only = [&grid](const QDate& d) { return d == grid[10]; };
        // Coming back round to the starting day counts as no move and gives nullopt, the same
        // answer as for a grid without a pickable day.
        QCOMPARE(moveFocusedDay(grid, grid[10], 1, only), std::nullopt);
        QCOMPARE(moveFocusedDay(grid, std::nullopt, 1, [](const QDate&) { return false; }), std::nullopt);
    }

    // Below is preferred whenever it has enough room. Above is chosen if the room below is too
    // small and there is more room above, even if that is only slightly more, as with 160 against
    // 150.
    void openingDirection_data()
    {
        QTest::addColumn<int>("top");
        QTest::addColumn<int>("bottomGap");
        QTest::addColumn<bool>("above");
        // Window 800 high, trigger 40 high.
        QTest::newRow("150 below, 610 above: above") << 610 << 150 << true;
        QTest::newRow("150 below, 100 above: below") << 100 << 150 << false;
        // 196 below is enough, so the much larger 564 above does not matter.
        QTest::newRow("196 below: below") << 564 << 196 << false;
        QTest::newRow("150 below, 160 above: above") << 160 << 150 << true;
    }

    void openingDirection()
    {
        QFETCH(int, top);
        QFETCH(int, bottomGap);
        QFETCH(bool, above);
        const int windowHeight = 800;
        // The trigger fills whatever the two gaps leave: 800 - 610 - 150 = 40 in the first row,
        // but 800 - 100 - 150 = 550 in the second.
        const QRect trigger(10, top, 200, windowHeight - top - bottomGap);
        QCOMPARE(datePickerOpensAbove(trigger, windowHeight, kDatePickerMenuRoom), above);
        // Without a known trigger position the menu opens below.
        QVERIFY(!datePickerOpensAbove(std::nullopt, windowHeight, kDatePickerMenuRoom));
    }

    void keyboardOpensMovesAndPicks()
    {
        DatePickerInputs in;
        in.label = QStringLiteral("Deliver By");
        in.businessDaysOnly = true;
        // These two days lie 23 days apart in the same grid, so a move between them shows that the
        // arrows skip days that cannot be picked.
        in.allowedDates = QSet<QDate>{QDate(2026, 3, 10), QDate(2026, 4, 2)};
        PickerRig rig(in);
        QVERIFY(rig.show());
        QVERIFY(QTest::qWaitForWindowActive(&rig.tree.window));
        // Focus restored by the window's activation does not pop the menu open.
        QTRY_VERIFY(rig.picker->hasFocus());
        QVERIFY(!rig.picker->isMenuOpen());
        // Setting the focus on a widget that already has it sends no focus event, so it must be
        // dropped first for the Tab focus to count as a gain.
        rig.picker->clearFocus();
        rig.picker->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(rig.picker->isMenuOpen()); // focus gain opens it
        QCOMPARE(rig.openChanges, QList<bool>{true});

        // Enter with nothing highlighted keeps it open.
        QTest::keyClick(rig.picker, Qt::Key_Return);
        QVERIFY(rig.picker->isMenuOpen());
        QVERIFY(rig.picked.isEmpty());

        // Nothing is highlighted yet, so even an upward step lands on the first pickable day
        // instead of moving back a week.
        QTest::keyClick(rig.picker, Qt::Key_Up);
        QCOMPARE(rig.picker->focusedDay(), std::optional(QDate(2026, 3, 10)));
        QTest::keyClick(rig.picker, Qt::Key_Right);
        QCOMPARE(rig.picker->focusedDay(), std::optional(QDate(2026, 4, 2)));
        QTest::keyClick(rig.picker, Qt::Key_Space);
        QCOMPARE(rig.picked, QList<QDate>{QDate(2026, 4, 2)});
        QVERIFY(!rig.picker->isMenuOpen());
        // The extra parentheses keep the preprocessor from splitting the braced list at its comma
        // into two macro arguments.
        QCOMPARE(rig.openChanges, (QList<bool>{true, false}));
        // The caption follows the pick; the grid stays on the current week.
        QCOMPARE(rig.picker->menuMonth(), QDate(2026, 4, 1));
        QCOMPARE(rig.picker->gridDays().front(), QDate(2026, 3, 1));

        // Closed: an arrow opens it again; Escape closes it.
        QTest::keyClick(rig.picker, Qt::Key_Down);
        QVERIFY(rig.picker->isMenuOpen());
        QTest::keyClick(rig.picker, Qt::Key_Escape);
        QVERIFY(!rig.picker->isMenuOpen());
    }

    // The grid runs five weeks from this week; its caption names the month of
    // the chosen day, else of the first day that can be picked.
    void captionNamesTheMonthOfTheDaysOffered_data()
    {
        QTest::addColumn<std::optional<QDate>>("value");
        QTest::addColumn<QSet<QDate>>("allowed");
        QTest::addColumn<QString>("caption");
        const QSet<QDate> january{QDate(2027, 1, 6), QDate(2027, 1, 7), QDate(2027, 1, 8)};
        // Qt Test stores a plain string literal in a row as a QString, which matches the caption
        // column.
        QTest::newRow("only January days offered") << std::optional<QDate>() << january << "JANUARY";
        QTest::newRow("a January day chosen") << std::optional(QDate(2027, 1, 7)) << january << "JANUARY";
        QTest::newRow("the last December day offered first")
            << std::optional<QDate>() << (january + QSet<QDate>{QDate(2026, 12, 31)}) << "DECEMBER";
        // The chosen day wins over the offered ones, even though it is not among them.
        QTest::newRow("chosen in December, January offered")
            << std::optional(QDate(2026, 12, 31)) << january << "DECEMBER";
        QTest::newRow("nothing offered: this month") << std::optional<QDate>() << QSet<QDate>() << "DECEMBER";
    }
    void captionNamesTheMonthOfTheDaysOffered()
    {
        QFETCH(std::optional<QDate>, value);
        QFETCH(QSet<QDate>, allowed);
        QFETCH(QString, caption);
        DatePickerInputs in;
        in.label = QStringLiteral("Deliver By");
        in.value = value;
        in.allowedDates = allowed;
        // Wednesday 30 December 2026: the grid runs from Sunday 27 December to Saturday 30 January.
        PickerRig rig(in, QDate(2026, 12, 30));
        QVERIFY(rig.show());
        QTest::mouseClick(rig.picker, Qt::LeftButton);
        QTRY_VERIFY(rig.picker->isMenuOpen());
        QCOMPARE(rig.picker->menu()->captionText(), caption);
        QCOMPARE(rig.picker->gridDays().front(), QDate(2026, 12, 27));
    }

    void pointerPicksOnlyActiveUnselectedDays()
    {
        DatePickerInputs in;
        in.label = QStringLiteral("Deliver By");
        in.value = QDate(2026, 3, 10);
        in.allowedDates = QSet<QDate>{QDate(2026, 3, 10), QDate(2026, 3, 12)};
        in.businessDaysOnly = true;
        PickerRig rig(in);
        QVERIFY(rig.show());
        QTest::mouseClick(rig.picker, Qt::LeftButton);
        QTRY_VERIFY(rig.picker->isMenuOpen());
        // cellRect gives positions in the menu's own coordinates, so the clicks below are sent to
        // the menu and not to the picker.
        DatePickerMenu* menu = rig.picker->menu();
        QVERIFY(menu);
        QCOMPARE(menu->captionText(), QStringLiteral("MARCH"));

        // The selected day and a day outside the set do nothing.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->cellRect(QDate(2026, 3, 10)).center());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->cellRect(QDate(2026, 3, 11)).center());
        QVERIFY(rig.picked.isEmpty());
        QVERIFY(rig.picker->isMenuOpen());

        // The 12th is in the set and not yet selected, so this third click is the first to report
        // a date and to close the menu.
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->cellRect(QDate(2026, 3, 12)).center());
        QCOMPARE(rig.picked, QList<QDate>{QDate(2026, 3, 12)});
        QVERIFY(!rig.picker->isMenuOpen());
    }

    void clickFromAnotherFieldOpensAndKeepsTheMenu()
    {
        PickerRig rig;
        auto* other = new QLineEdit(rig.tree.page);
        rig.tree.page->layout()->addWidget(other);
        QVERIFY(rig.show());
        // The focus must start elsewhere, or the click would bring no focus gain and the test
        // would miss the case of two triggers, focus and press, arriving from one click.
        other->setFocus();
        QTRY_VERIFY(other->hasFocus());
        QVERIFY(!rig.picker->hasFocus());
        // The press gives the focus first, then reaches the picker: one click opens.
        QTest::mouseClick(rig.picker, Qt::LeftButton);
        QTRY_VERIFY(rig.picker->isMenuOpen());
        // Leaves time for a late close: a press handled as a toggle after the focus gain would
        // shut the menu again.
        QTest::qWait(50);
        QVERIFY(rig.picker->isMenuOpen());
        QVERIFY(rig.picker->hasFocus());
        QCOMPARE(rig.openChanges, QList<bool>{true});
    }

    void outsideClickCloses()
    {
        PickerRig rig({.label = QStringLiteral("Deliver By"), .businessDaysOnly = true});
        QVERIFY(rig.show());
        QTest::mouseClick(rig.picker, Qt::LeftButton);
        QTRY_VERIFY(rig.picker->isMenuOpen());
        // A point 5 pixels in from the bottom right corner lies outside the trigger, which the 20
        // pixel page margins keep away from the edge.
        clickAt(&rig.tree.window, QPoint(rig.tree.window.width() - 5, rig.tree.window.height() - 5));
        QVERIFY(!rig.picker->isMenuOpen());
        QVERIFY(rig.picked.isEmpty());
    }

    void disabledIgnoresEverything()
    {
        PickerRig rig({.label = QStringLiteral("Deliver By"), .businessDaysOnly = true, .enabled = false});
        QVERIFY(rig.show());
        QTest::mouseClick(rig.picker, Qt::LeftButton);
        // The key is sent straight to the picker whether or not it has the focus, so the missing
        // focus policy alone would not keep it out.
        QTest::keyClick(rig.picker, Qt::Key_Down);
        QVERIFY(!rig.picker->isMenuOpen());
        QCOMPARE(rig.picker->cursor().shape(), Qt::ForbiddenCursor);
        QCOMPARE(rig.picker->focusPolicy(), Qt::NoFocus);
    }
};

// Q_OBJECT is used inside a .cpp here, so the moc output has to be included after the class
// definition it refers to.
FERROLYN_TEST_MAIN(TestDatePicker)
#include "tst_date_picker.moc"
