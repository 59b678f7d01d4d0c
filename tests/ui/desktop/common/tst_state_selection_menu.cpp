/*
 * Runs the state picker inside a shown window and checks taps, typing, leaving keys, layout,
 * accessibility and presses outside it. The menu keeps its text in a filter edit, which takes the
 * focus by itself, so keys are sent there while taps go to cell rectangles. Single mode reports a
 * pick through onSelected; multi mode rewrites the filter and reports through onFilterChanged. New
 * inputs can be set on a live menu, and the typed text survives as long as the value is unchanged.
 */
#include "ui/desktop/common/state_selection_menu.h"
#include "ui/desktop/common/us_states.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/accessible_search.h"
#include "support/widget_clicks.h"

#include <QSignalSpy>
#include <QTest>

using namespace ferrolyn;

namespace {

// Puts one menu in a window and logs each callback in its own member, so a test can also see which
// callback did not fire. The callbacks capture this, so the object must not move while the menu
// lives.
struct Host {
    QWidget window;
    StateSelectionMenu* menu = nullptr;
    QStringList selected;
    QStringList filters;
    int dismissed = 0;
    QList<bool> tabs;

    explicit Host(StateSelectionMode mode, const QString& value, bool withTab)
    {
        window.resize(900, 400);
        StateSelectionMenuInputs in;
        in.states = usStateCodes();
        in.value = value;
        in.mode = mode;
        in.onSelected = [this](const QString& c) { selected << c; };
        in.onFilterChanged = [this](const QString& t) { filters << t; };
        in.onDismiss = [this] { ++dismissed; };
        // Whether onTab is set decides what Tab does, so it stays empty unless the test asks for
        // it.
        if (withTab)
            in.onTab = [this](bool f) { tabs << f; };
        in.hintText = "STATE";
        menu = new StateSelectionMenu(in, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // The menu gives its filter edit the focus, possibly after a delay. Key tests rely on that
        // having happened before they type.
        QTRY_VERIFY(menu->filterEdit()->hasFocus());
    }
    // cellRect is in the menu's own coordinates, and so is the click. The cell must be one that is
    // shown, since other codes have an empty rectangle.
    void tap(const QString& code) { QTest::mouseClick(menu, Qt::LeftButton, {}, menu->cellRect(code).center()); }
};

} // namespace

class TestStateSelectionMenu : public QObject {
    Q_OBJECT
private slots:
    void singleTapTogglesTheSelection()
    {
        Host h(StateSelectionMode::Single, "tx", false);
        QCOMPARE(h.menu->filterText(), QString("tx"));
        // The filter shows the value as given, in lower case, while the selected code is
        // upper-cased.
        QCOMPARE(h.menu->selectedCode(), std::optional<QString>("TX"));
        h.tap("TX");
        // Tapping the selected cell clears the choice, which is reported as an empty string and
        // not left silent.
        QCOMPARE(h.selected, QStringList{""});
        QCOMPARE(h.menu->filterText(), QString());
        h.tap("TX");
        QCOMPARE(h.selected, (QStringList{"", "TX"}));
        QVERIFY(h.filters.isEmpty()); // single-mode picks report no filter text
    }

    void typingIsUpperCasedAndFiltered()
    {
        Host h(StateSelectionMode::Single, "", false);
        QTest::keyClicks(h.menu->filterEdit(), "n1;");
        QCOMPARE(h.menu->filterText(), QString("N"));
        QCOMPARE(h.filters.last(), QString("N"));
        // Several codes start with N: Enter is passed on, nothing is picked.
        QTest::keyClick(h.menu->filterEdit(), Qt::Key_Return);
        QVERIFY(h.selected.isEmpty());
        // The N has to go first, otherwise the text would be "NU" and match no state. With "U"
        // alone, UT is the one match and Enter picks it.
        QTest::keyClick(h.menu->filterEdit(), Qt::Key_Backspace);
        QTest::keyClicks(h.menu->filterEdit(), "u");
        QTest::keyClick(h.menu->filterEdit(), Qt::Key_Enter);
        QCOMPARE(h.selected, QStringList{"UT"});
    }

    void multiModeRewritesTheFilter()
    {
        Host h(StateSelectionMode::Multi, "TX, C", false);
        h.tap("CA");
        // The tap completes the unfinished "C". The next tap finds TX already listed and takes it
        // out, leaving "CA".
        QCOMPARE(h.menu->filterText(), QString("TX, CA"));
        QCOMPARE(h.filters.last(), QString("TX, CA"));
        h.tap("TX");
        QCOMPARE(h.menu->filterText(), QString("CA"));
        // Multi-mode picks travel through onFilterChanged alone, so a host listening to onSelected
        // hears nothing.
        QVERIFY(h.selected.isEmpty());
        // Enter with the only match already listed takes it out again.
        h.menu->filterEdit()->setCursorPosition(2);
        QTest::keyClick(h.menu->filterEdit(), Qt::Key_Enter);
        QCOMPARE(h.menu->filterText(), QString());
    }

    void keysThatLeaveTheMenu_data()
    {
        QTest::addColumn<bool>("withTab");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<int>("dismissed");
        QTest::addColumn<QList<bool>>("tabs");
        QTest::addRow("Escape dismisses") << true << int(Qt::Key_Escape) << 0 << 1 << QList<bool>{};
        QTest::addRow("Tab without onTab dismisses") << false << int(Qt::Key_Tab) << 0 << 1 << QList<bool>{};
        QTest::addRow("Tab with onTab reports forward") << true << int(Qt::Key_Tab) << 0 << 0 << QList<bool>{true};
        // Qt delivers Shift+Tab as its own key, Key_Backtab, so handling Key_Tab alone would miss
        // the backward case.
        QTest::addRow("Shift+Tab with onTab reports backward")
            << true << int(Qt::Key_Backtab) << int(Qt::ShiftModifier) << 0 << QList<bool>{false};
    }
    void keysThatLeaveTheMenu()
    {
        QFETCH(bool, withTab);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(int, dismissed);
        QFETCH(QList<bool>, tabs);
        Host h(StateSelectionMode::Single, "", withTab);
        QTest::keyClick(h.menu->filterEdit(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(h.dismissed, dismissed);
        QCOMPARE(h.tabs, tabs);
        // Moving the focus is left to the host, which learns of the key through onDismiss or
        // onTab.
        QVERIFY(h.menu->filterEdit()->hasFocus()); // the menu itself moves no focus
    }

    void newInputsKeepTheTypedText()
    {
        Host h(StateSelectionMode::Single, "T", false);
        QTest::keyClicks(h.menu->filterEdit(), "X");
        StateSelectionMenuInputs in = h.menu->inputs();
        h.menu->setInputs(in); // same value: the typed text stays
        QCOMPARE(h.menu->filterText(), QString("TX"));
        in.value = "ca";
        h.menu->setInputs(in);
        // A changed value replaces what was typed, again without changing its case.
        QCOMPARE(h.menu->filterText(), QString("ca"));
        QCOMPARE(h.menu->selectedCode(), std::optional<QString>("CA"));
    }

    void opensAboveLaysTheStripUnderTheGrid()
    {
        Host h(StateSelectionMode::Single, "", false);
        StateSelectionMenuInputs in = h.menu->inputs();
        QVERIFY(h.menu->filterEdit()->y() < h.menu->cellRect("AK").y()); // below: strip first
        in.opensAbove = true;
        h.menu->setInputs(in);
        // WY is the last cell and sits in the bottom row, so being below it means being below the
        // whole grid.
        QVERIFY(h.menu->filterEdit()->y() > h.menu->cellRect("WY").bottom()); // above: grid first
        QCOMPARE(h.menu->cellRect("AK").top(), 4);
    }

    void cellsAndChevronAreAccessible()
    {
        Host h(StateSelectionMode::Single, "tx", false);
        // Qt's accessibility cache owns this interface, so the test must not delete it.
        QAccessibleInterface* menu = QAccessible::queryAccessibleInterface(h.menu);
        QCOMPARE(menu->text(QAccessible::Name), QString("State picker"));
        QCOMPARE(menu->role(), QAccessible::Grouping);
        QVERIFY(test::findAccessible(menu, "State filter", QAccessible::EditableText));
        const QStringList buttons = test::accessibleNames(menu, QAccessible::Button);
        // One button per cell: the filter box and the chevron have other roles and do not add to
        // the count.
        QCOMPARE(buttons.size(), 51);
        QVERIFY(buttons.contains("District of Columbia"));
        QVERIFY(!buttons.contains("TX")); // cells are named by the state

        QAccessibleInterface* texas = test::findAccessible(menu, "Texas", QAccessible::Button);
        QVERIFY(texas);
        QVERIFY(texas->state().selected); // the exact code
        // Accessible rectangles are in screen coordinates, so the cell's rectangle has to be
        // mapped before comparing.
        QCOMPARE(texas->rect(), QRect(h.menu->mapToGlobal(h.menu->cellRect("TX").topLeft()), h.menu->cellRect("TX").size()));
        QAccessibleInterface* utah = test::findAccessible(menu, "Utah", QAccessible::Button);
        QVERIFY(!utah->state().selected);
        // The reverse lookup must agree: the screen point at the middle of Texas leads back to the
        // same interface.
        QCOMPARE(menu->childAt(texas->rect().center().x(), texas->rect().center().y()), texas);

        QAccessibleInterface* chevron = test::findAccessible(menu, "State", QAccessible::Graphic);
        QVERIFY(chevron);
        QVERIFY(!chevron->rect().isEmpty());

        // A press through assistive technology is a tap on the cell.
        QVERIFY(test::pressAccessible(utah));
        QCOMPARE(h.selected, QStringList{"UT"});
    }

    void aPressOutsideDismissesWhateverTheHost_data()
    {
        QTest::addColumn<QPoint>("where"); // window coordinates; the menu sits at (0, 0), scale 1
        QTest::addColumn<int>("dismissals");
        QTest::addRow("far outside the menu") << QPoint(800, 350) << 1;
        // The menu's widget is 605 wide but the strip is narrower, so this point is on the widget
        // and still counts as outside.
        QTest::addRow("beside the strip, inside the menu's box") << QPoint(300, 18) << 1;
        QTest::addRow("on the strip beside the filter box") << QPoint(70, 18) << 0;
        // The point (-1, -1) is a marker. A cell's place is known only once the menu exists, so
        // the test body swaps in the centre of CA.
        QTest::addRow("on a cell") << QPoint(-1, -1) << 0;
    }
    void aPressOutsideDismissesWhateverTheHost()
    {
        QFETCH(QPoint, where);
        QFETCH(int, dismissals);
        Host h(StateSelectionMode::Single, "", false);
        // It covers the point (800, 350), so that press is delivered to a widget that knows
        // nothing of the menu. The menu has to notice it all the same.
        auto* other = new QWidget(&h.window); // something of the host's, no barrier
        other->setGeometry(700, 300, 150, 80);
        other->show();
        if (where == QPoint(-1, -1))
            where = h.menu->cellRect("CA").center();
        test::clickAt(&h.window, where);
        QCOMPARE(h.dismissed, dismissals);
        // Just the press on the cell may pick something; a press that dismisses, or one on the
        // strip, must select nothing.
        QCOMPARE(h.selected.size(), where == h.menu->cellRect("CA").center() ? 1 : 0);
    }

    void onlyFiftyOneCodesAreShown()
    {
        Host h(StateSelectionMode::Single, "", false);
        StateSelectionMenuInputs in = h.menu->inputs();
        in.states << "PR";
        h.menu->setInputs(in);
        QVERIFY(!h.menu->cellRect("WY").isEmpty());
        // A code that is not shown has an empty rectangle. PR is added after the 51 codes and so
        // gets no cell.
        QVERIFY(h.menu->cellRect("PR").isEmpty());
        // Both sizes are rounded up, as 120.3 to 121 shows; rounding to the nearest pixel would
        // make the widget smaller than its content.
        QCOMPARE(h.menu->size(), QSize(605, 121)); // 604.4 x 120.3 at scale 1
    }
};

FERROLYN_TEST_MAIN(TestStateSelectionMenu)
#include "tst_state_selection_menu.moc"
