/*
 * Drives the unit picker through real key presses, mouse clicks, a route push and changed inputs,
 * and checks which units it reports and whether its menu is open. Each test builds its own Rig,
 * which shows an active window with the picker between two line edits and collects reported units
 * in one list. Most keyboard tests start with tabIn(), so focus arrives along the tab order and
 * not by a direct call. Comparing the whole list, not just its last entry, also catches a choice
 * reported twice or one that should not have come.
 */
#include "ui/desktop/line_items/product_search/create_po_unit_dropdown.h"

#include "core/router/popup_route_observer.h"
#include "shots.h"
#include "support/widget_clicks.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/common/options_menu_standard.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

using namespace ferrolyn;

namespace {

// A field before the picker and one after it, so Tab runs through the picker.
struct Rig {
    // The raw widget pointers below are children of tree.page, so Qt's parent ownership deletes
    // them and the rig must not.
    test::AppWindowTree tree;
    QLineEdit* before;
    CreatePoUnitDropdown* picker;
    QLineEdit* after;
    QStringList chosen;

    // The comma expression runs themeForShots() before the tree is built and then yields the
    // width, so no widget exists yet when the theme is installed.
    explicit Rig(CreatePoUnitDropdown::Inputs in, int width = 1366) : tree((test::themeForShots(), width), 700)
    {
        // Qt's default tab order follows creation order, so before, picker and after must be
        // created in this sequence for Tab to run through them.
        before = new QLineEdit(tree.page);
        before->setGeometry(10, 10, 100, 24);
        picker = new CreatePoUnitDropdown(std::move(in), tree.page);
        picker->setGeometry(200, 100, 40, 20);
        after = new QLineEdit(tree.page);
        after->setGeometry(300, 10, 100, 24);
        QObject::connect(picker, &CreatePoUnitDropdown::unitChosen, picker, [this](const QString& u) { chosen << u; });
        // A QVERIFY here would only leave the constructor and let the test go on with a half-ready
        // rig, so a failure ends the run.
        if (!tree.show())
            qFatal("window not shown");
        // hasFocus() is true only in the active window, so every focus check below depends on this
        // wait.
        tree.window.activateWindow();
        if (!QTest::qWaitForWindowActive(&tree.window))
            qFatal("window not active");
    }

    // The options are always pc, ft, cwt in that order, so row 2 is cwt in the tests that use an
    // index. The value need not be one of them: the keyboard test passes kg.
    static CreatePoUnitDropdown::Inputs units(const QString& value, bool enabled = true)
    {
        return {value, {QStringLiteral("pc"), QStringLiteral("ft"), QStringLiteral("cwt")}, QStringLiteral("Quantity unit"),
                enabled, false};
    }

    // Sends a real Tab, so the picker gets focus only if its focus policy allows it; otherwise
    // focus lands on the field after it.
    void tabIn()
    {
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
    }
};

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot of the same name.
class TestCreatePoUnitDropdown : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Keys after tabbing into the picker: d/u arrows, e Enter, s Space, x Escape, o open again with Down.
    void keyboard_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("chosen");
        QTest::addColumn<bool>("openAfter");
        // Enter without any arrow key still reports the current value, so the list holds ft and is
        // not empty.
        QTest::addRow("enter at once keeps the value") << "ft" << "e" << QStringList{"ft"} << false;
        QTest::addRow("down then enter") << "pc" << "de" << QStringList{"ft"} << false;
        // From ft the first Down reaches cwt, the next two stay there, and Space chooses it just
        // as Enter would.
        QTest::addRow("down stops at the last") << "ft" << "ddds" << QStringList{"cwt"} << false;
        QTest::addRow("up stops at the first") << "ft" << "uuue" << QStringList{"pc"} << false;
        QTest::addRow("unknown value, down: the first") << "kg" << "de" << QStringList{"pc"} << false;
        QTest::addRow("unknown value, up: the last") << "kg" << "ue" << QStringList{"cwt"} << false;
        QTest::addRow("escape closes without a choice") << "pc" << "dx" << QStringList{} << false;
        QTest::addRow("closed, down opens again") << "pc" << "xd" << QStringList{} << true;
        // From pc two Downs reach cwt and Escape drops that highlight. The next Down only reopens
        // the menu, so Enter reports pc.
        QTest::addRow("a reopened menu starts from the value") << "pc" << "ddxde" << QStringList{"pc"} << false;
    }
    void keyboard()
    {
        QFETCH(QString, value);
        QFETCH(QString, keys);
        QFETCH(QStringList, chosen);
        QFETCH(bool, openAfter);
        Rig rig(Rig::units(value));
        rig.tabIn();
        QVERIFY(rig.picker->hasFocus());
        QVERIFY(!rig.picker->isOpen()); // Tab alone leaves the menu shut
        QTest::keyClick(rig.picker, Qt::Key_Down);
        QVERIFY(rig.picker->isOpen());
        QCOMPARE(rig.picker->highlighted(), std::nullopt); // the opening key moves nothing
        for (QChar c : keys) {
            const Qt::Key k = c == u'd' || c == u'o' ? Qt::Key_Down
                : c == u'u'                       ? Qt::Key_Up
                : c == u'e'                       ? Qt::Key_Return
                : c == u's'                       ? Qt::Key_Space
                                                  : Qt::Key_Escape;
            // Keys go to the picker, not to the menu, because the picker keeps the focus while its
            // menu is open, as the last check confirms.
            QTest::keyClick(rig.picker, k);
        }
        QCOMPARE(rig.chosen, chosen);
        QCOMPARE(rig.picker->isOpen(), openAfter);
        QVERIFY(rig.picker->hasFocus());
    }

    void highlightShowsInTheMenu()
    {
        Rig rig(Rig::units(QStringLiteral("pc")));
        rig.tabIn();
        QTest::keyClick(rig.picker, Qt::Key_Down); // opens
        QTest::keyClick(rig.picker, Qt::Key_Down);
        // The first Down only opened the menu; the second moved from the value pc to the next
        // option, ft.
        QCOMPARE(rig.picker->highlighted(), std::optional<QString>(QStringLiteral("ft")));
        QCOMPARE(rig.picker->menu()->inputs().highlighted, std::optional<QVariant>(QVariant(QStringLiteral("ft"))));
        // Labels are shown in capitals while the reported value keeps its own case, as the cwt
        // choice in mouse() shows.
        QCOMPARE(rig.picker->menu()->inputs().options.at(2).label, QStringLiteral("CWT"));
        test::saveShot(&rig.tree.window, QStringLiteral("unit_dropdown_open"));
    }

    void tabOutClosesWithoutAChoice()
    {
        Rig rig(Rig::units(QStringLiteral("pc")));
        rig.tabIn();
        QTest::keyClick(rig.picker, Qt::Key_Down);
        QTest::keyClick(rig.picker, Qt::Key_Down);
        QVERIFY(rig.picker->highlighted());
        QTest::keyClick(rig.picker, Qt::Key_Tab);
        QVERIFY(rig.after->hasFocus());
        QVERIFY(!rig.picker->isOpen());
        QVERIFY(rig.chosen.isEmpty());
        // Leaving also drops the highlight, so ft is neither reported nor remembered.
        QVERIFY(!rig.picker->highlighted());
    }

    void mouse_data()
    {
        QTest::addColumn<int>("width");
        QTest::addRow("1366") << 1366;
        QTest::addRow("1920") << 1920;
    }
    void mouse()
    {
        QFETCH(int, width);
        Rig rig(Rig::units(QStringLiteral("pc")), width);
        QTest::mouseClick(rig.picker, Qt::LeftButton);
        QVERIFY(rig.picker->hasFocus());
        QVERIFY(rig.picker->isOpen());
        // The menu hangs from the picker's bottom-left corner, at least 56 wide.
        auto* menu = rig.picker->menu();
        // y = height() is the first pixel below the picker. Both sides are compared in window
        // coordinates, since geometry() is relative to the menu's parent.
        const QPoint pickerBottomLeft = rig.picker->mapTo(&rig.tree.window, QPoint(0, rig.picker->height()));
        QCOMPARE(menu->geometry().topLeft(), pickerBottomLeft);
        QVERIFY(menu->width() >= qRound(56 * rig.tree.scale->factor()));
        // A row click chooses.
        const QRect row = menu->rowRect(2);
        // rowRect() is in the menu's own coordinates, so the click is sent to the menu itself.
        QTest::mouseClick(menu, Qt::LeftButton, {}, row.center());
        QCOMPARE(rig.chosen, QStringList{QStringLiteral("cwt")});
        QVERIFY(!rig.picker->isOpen());
        // A click on the picker opens, another closes; a click outside closes.
        QTest::mouseClick(rig.picker, Qt::LeftButton);
        QVERIFY(rig.picker->isOpen());
        QTest::mouseClick(rig.picker, Qt::LeftButton);
        QVERIFY(!rig.picker->isOpen());
        QTest::mouseClick(rig.picker, Qt::LeftButton);
        // Far from both the picker at (200, 100) and the menu below it.
        test::clickAt(&rig.tree.window, QPoint(width - 20, 600));
        QVERIFY(!rig.picker->isOpen());
        // Still only the cwt from the row click: none of the later openings and closings reported
        // anything.
        QCOMPARE(rig.chosen.size(), 1);
    }

    void disabledIgnoresEverything()
    {
        Rig rig(Rig::units(QStringLiteral("pc"), false));
        QCOMPARE(rig.picker->focusPolicy(), Qt::NoFocus);
        rig.tabIn();
        QVERIFY(rig.after->hasFocus()); // passed over
        // These events are sent straight to the picker although it has no focus, so it must ignore
        // them by itself.
        QTest::mouseClick(rig.picker, Qt::LeftButton);
        QTest::keyClick(rig.picker, Qt::Key_Down);
        QVERIFY(!rig.picker->isOpen());
        QVERIFY(rig.chosen.isEmpty());
        // No triangle: only the value's width.
        CreatePoUnitDropdown enabled(Rig::units(QStringLiteral("pc")));
        // Same value and options on both sides, so the difference in width comes from the enabled
        // flag alone.
        QVERIFY(rig.picker->sizeHint().width() < enabled.sizeHint().width());
        // Turning it off while open closes the menu.
        rig.picker->setInputs(Rig::units(QStringLiteral("pc")));
        QTest::mouseClick(rig.picker, Qt::LeftButton);
        QVERIFY(rig.picker->isOpen());
        rig.picker->setInputs(Rig::units(QStringLiteral("pc"), false));
        QVERIFY(!rig.picker->isOpen());
    }

    void routePushClosesTheMenu()
    {
        Rig rig(Rig::units(QStringLiteral("pc")));
        rig.tabIn();
        QTest::keyClick(rig.picker, Qt::Key_Space);
        QVERIFY(rig.picker->isOpen());
        // This observer is a temporary with no link to the rig, so the push has to reach the menu
        // through something shared. The check below retries because closing may need the event
        // loop.
        PopupRouteObserver().didPush();
        QTRY_VERIFY(!rig.picker->isOpen());
        QVERIFY(rig.chosen.isEmpty());
    }

    void skipTraversalPassesTabOver()
    {
        auto in = Rig::units(QStringLiteral("pc"));
        // Only Tab is affected: focus goes from before straight to after, while a click must work
        // as usual.
        in.skipTraversal = true;
        Rig rig(in);
        rig.tabIn();
        QVERIFY(rig.after->hasFocus());
        QVERIFY(!rig.picker->isOpen());
        // A click still opens it.
        QTest::mouseClick(rig.picker, Qt::LeftButton);
        QVERIFY(rig.picker->isOpen());
    }

    void focusPolicySetFromOutsideIsKept()
    {
        Rig rig(Rig::units(QStringLiteral("pc")));
        rig.picker->setFocusPolicy(Qt::TabFocus);
        // New inputs must update the value without resetting the policy a caller has set; the
        // checks below cover both.
        rig.picker->setInputs(Rig::units(QStringLiteral("ft")));
        QCOMPARE(rig.picker->focusPolicy(), Qt::TabFocus);
        QVERIFY(!rig.picker->skipTraversal());
        QCOMPARE(rig.picker->value(), QStringLiteral("ft"));
        QCOMPARE(rig.picker->accessibleName(), QStringLiteral("Quantity unit"));
    }
};

// The .moc include that follows is needed because a Q_OBJECT class is declared in this .cpp file.
FERROLYN_TEST_MAIN(TestCreatePoUnitDropdown)
#include "tst_create_po_unit_dropdown.moc"
