/*
 * Tests two choice widgets whose value belongs to the host: a segmented control and a yes/no
 * toggle. A click or key calls the change callback with the wanted value, but the widget keeps
 * showing the old one until the host supplies new inputs. The tests therefore check the reported
 * changes and the displayed state separately.
 */
#include "ui/desktop/primitives/segmented_choice.h"

#include "ui/desktop/primitives/focusable_tap_target.h"
#include "ui/shared/focus_handle.h"

#include <QLineEdit>
#include <QTest>

using namespace ferrolyn;

class TestSegmentedChoice : public QObject {
    Q_OBJECT
private slots:
    void segmentedControl_data()
    {
        QTest::addColumn<QString>("selected");
        QTest::addColumn<int>("clicked");
        QTest::addColumn<bool>("firstSelected");
        QTest::addColumn<bool>("secondSelected");
        QTest::addRow("clicking the other segment") << "BUYER" << 1 << true << false;
        // A click on the selected segment is not filtered out, so a host must accept being told
        // the value it already has.
        QTest::addRow("clicking the selected segment reports it again") << "BUYER" << 0 << true << false;
        // An unknown value leaves both segments unselected, yet the control still works: clicking
        // segment 0 reports BUYER.
        QTest::addRow("a value matching no option selects nothing") << "ADMIN" << 0 << false << false;
    }
    void segmentedControl()
    {
        QFETCH(QString, selected);
        QFETCH(int, clicked);
        QFETCH(bool, firstSelected);
        QFETCH(bool, secondSelected);
        // Declared before the control, whose callback keeps a reference to it.
        QStringList changes;
        SegmentedControl c({{{"BUYER", "BUYER"}, {"SELLER", "SELLER"}}, selected,
                            [&](const QString& v) { changes << v; }, true, "User type"});
        c.resize(300, 48);
        c.show();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        QCOMPARE(c.segmentSelected(0), firstSelected);
        QCOMPARE(c.segmentSelected(1), secondSelected);
        QCOMPARE(c.segmentRect(0).width(), c.segmentRect(1).width());
        QTest::mouseClick(&c, Qt::LeftButton, {}, c.segmentRect(clicked).center());
        QCOMPARE(changes, QStringList{clicked == 0 ? "BUYER" : "SELLER"});
        QCOMPARE(c.accessibleName(), QString("User type"));
    }

    void toggleFlipsOnlyThroughItsHost()
    {
        QWidget window;
        window.resize(300, 200);
        QList<bool> changes;
        auto* toggle = new YesNoToggle({false, [&](bool v) { changes << v; }}, &window);
        auto* other = new QLineEdit(&window);
        other->move(100, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(toggle->target(), Qt::LeftButton);
        QCOMPARE(changes, QList<bool>{true});
        QVERIFY(toggle->focused());
        // The report of true did not move the knob, which stays at 0 because the input value is
        // still false.
        QCOMPARE(toggle->position(), 0.0); // the host has not rebuilt it: no change
        QTest::keyClick(toggle->target(), Qt::Key_Enter);
        QTest::keyClick(toggle->target(), Qt::Key_Space); // not an activation key
        // Two entries come from the click and Enter. Both are true, because each asks for the
        // opposite of the unchanged false, and Space adds none.
        QCOMPARE(changes, (QList<bool>{true, true}));
        // This plays the host's part: the accepted value comes back as an input, and only then
        // does the knob start to move.
        toggle->setInputs({true, [&](bool v) { changes << v; }});
        QTRY_COMPARE(toggle->position(), 1.0); // the knob slides over 300 ms
        QCOMPARE(toggle->knobLeft(), 39.0);
        QTest::mouseClick(other, Qt::LeftButton);
        QVERIFY(!toggle->focused());
    }

    void disabledToggleTakesFocusButNeverChanges()
    {
        QWidget window;
        // The empty callback is what disables the toggle; there is no separate flag. It can still
        // be focused, but Return leaves the knob at 1.
        auto* toggle = new YesNoToggle({true, {}}, &window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QTest::mouseClick(toggle->target(), Qt::LeftButton);
        QVERIFY(toggle->focused());
        QTest::keyClick(toggle->target(), Qt::Key_Return);
        QCOMPARE(toggle->position(), 1.0);
        QCOMPARE(toggle->target()->cursor().shape(), Qt::ForbiddenCursor);
        QVERIFY(!toggle->enabledToggle());
    }
};

FERROLYN_TEST_MAIN(TestSegmentedChoice)
#include "tst_segmented_choice.moc"
