/*
 * Checks a tap target that takes focus and reports activation through a callback, and a select
 * field that is still loading and must refuse input. The target tests build a TapTargetScreen, a
 * window with a line edit above and below the target, which gives Tab and Backtab somewhere to
 * come from and go to. Events go in through QTest or sendEvent, and results are read from the
 * activation counter, the focus handle and the focus flags passed to the painter. State that must
 * hold from the first paint is set before show(), since the painter can run as soon as the window
 * appears.
 */
#include "ui/desktop/primitives/focusable_tap_target.h"

#include "ui/desktop/primitives/circular_spinner.h"
#include "ui/desktop/primitives/loading_select_field.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace ferrolyn;

namespace {

struct TapTargetScreen {
    QWidget window;
    QLineEdit* before;
    FocusHandle focus;
    FocusableTapTarget* target;
    QLineEdit* after;
    int activations = 0;
    QList<bool> focusedSeen;

    TapTargetScreen()
    {
        auto* layout = new QVBoxLayout(&window);
        before = new QLineEdit(&window);
        target = new FocusableTapTarget(&focus, &window);
        target->setMinimumSize(120, 40);
        target->setOnActivate([this] { ++activations; });
        // Each paint appends the flag it was given, so the list is a history: one focused paint
        // stays visible to a test even after the focus has moved on.
        target->setPainter([this](QPainter&, const QRect&, bool focused) { focusedSeen << focused; });
        after = new QLineEdit(&window);
        layout->addWidget(before);
        layout->addWidget(target);
        layout->addWidget(after);
    }
    bool show()
    {
        window.resize(300, 200);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        // Starting from the upper edit means the target has no focus yet, so focus found on it
        // later came from the test's own action.
        before->setFocus();
        return true;
    }
};

} // namespace

class TestFocusableTapTarget : public QObject {
    Q_OBJECT
private slots:
    void aClickFocusesAndActivatesOnce()
    {
        TapTargetScreen s;
        QVERIFY(s.show());
        QTest::mouseClick(s.target, Qt::LeftButton);
        QVERIFY(s.focus.hasFocus());
        QVERIFY(s.target->isFocused());
        QCOMPARE(s.activations, 1);
    }

    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
        QTest::addColumn<int>("activations");
        QTest::addRow("Enter activates") << int(Qt::Key_Return) << Qt::KeyboardModifiers() << 1;
        // The keypad key has its own code and arrives with KeypadModifier set, so a check that
        // demands no modifiers at all would miss it.
        QTest::addRow("keypad Enter activates") << int(Qt::Key_Enter) << Qt::KeyboardModifiers(Qt::KeypadModifier) << 1;
        QTest::addRow("Space activates") << int(Qt::Key_Space) << Qt::KeyboardModifiers() << 1;
        QTest::addRow("Arrow Down activates") << int(Qt::Key_Down) << Qt::KeyboardModifiers() << 1;
        QTest::addRow("Arrow Up activates") << int(Qt::Key_Up) << Qt::KeyboardModifiers() << 1;
        QTest::addRow("another key passes through") << int(Qt::Key_A) << Qt::KeyboardModifiers() << 0;
    }
    void keys()
    {
        QFETCH(int, key);
        QFETCH(Qt::KeyboardModifiers, modifiers);
        QFETCH(int, activations);
        TapTargetScreen s;
        QVERIFY(s.show());
        s.focus.requestFocus();
        QTest::keyClick(s.target, Qt::Key(key), modifiers);
        QCOMPARE(s.activations, activations);
    }

    void holdingAKeyDoesNotRepeat()
    {
        TapTargetScreen s;
        QVERIFY(s.show());
        s.focus.requestFocus();
        QTest::keyPress(s.target, Qt::Key_Space);
        // The last argument marks the event as auto-repeat. The real press counts one activation
        // and the two repeats add none, so the total stays 1.
        QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ", true);
        QApplication::sendEvent(s.target, &repeat);
        QApplication::sendEvent(s.target, &repeat);
        QTest::keyRelease(s.target, Qt::Key_Space);
        QCOMPARE(s.activations, 1);
    }

    void aDisabledTargetIgnoresClicksKeysAndTab()
    {
        TapTargetScreen s;
        s.target->setTargetEnabled(false);
        QVERIFY(s.show());
        QCOMPARE(s.target->cursor().shape(), Qt::ArrowCursor);
        QTest::mouseClick(s.target, Qt::LeftButton);
        QCOMPARE(s.activations, 0);
        QVERIFY(!s.focus.hasFocus());
        // Tab from the upper edit must skip the disabled target and land on the lower edit.
        QTest::keyClick(s.before, Qt::Key_Tab);
        QVERIFY(s.after->hasFocus());
        // No recorded paint saw focus, not even one between the click and the Tab.
        QVERIFY(!s.focusedSeen.contains(true));
        s.target->setTargetEnabled(true);
        QCOMPARE(s.target->cursor().shape(), Qt::PointingHandCursor);
        // Enabling must bring back the tab stop as well as the cursor, so going backwards from the
        // lower edit now reaches the target.
        QTest::keyClick(s.after, Qt::Key_Backtab);
        QVERIFY(s.focus.hasFocus());
    }

    void aPressElsewhereTakesTheFocusAway()
    {
        TapTargetScreen s;
        auto* menu = new QPushButton("menu item", &s.window); // say, a menu the target opened
        menu->setFocusPolicy(Qt::NoFocus);
        s.window.layout()->addWidget(menu);
        // The button's policy keeps it from taking focus, but a press outside the target would
        // still drop the target's focus. Registering the button as a tap region exempts it.
        s.target->addTapRegion(menu);
        QVERIFY(s.show());
        s.focus.requestFocus();
        QTest::mouseClick(menu, Qt::LeftButton);
        QVERIFY(s.focus.hasFocus());
        // An empty spot of the window takes no focus itself, yet the target loses it.
        QTest::mouseClick(&s.window, Qt::LeftButton, {}, QPoint(2, 2));
        QVERIFY(!s.focus.hasFocus());
        QVERIFY(!s.target->isFocused());
    }

    void loadingSelectFieldCannotBeFocusedOrTyped()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* other = new QLineEdit(&window);
        auto* field = new LoadingSelectField("Company", 240, &window);
        layout->addWidget(other);
        layout->addWidget(field);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(field->field()->options().hint, std::optional<QString>(QStringLiteral("Company \u2014 loading\u2026")));
        QCOMPARE(field->width(), 240);
        QVERIFY(field->spinner()->isSpinning());
        QCOMPARE(field->spinner()->size(), QSize(16, 16));
        // The spinner sits at the right end of the field.
        const QRect spin = field->spinner()->geometry();
        // For a field 240 wide, the spinner's right edge must lie at 240 - 16 - 2 = 222 or beyond.
        QVERIFY(spin.right() >= field->field()->width() - 16 - 2);
        other->setFocus();
        QTest::mouseClick(field, Qt::LeftButton, {}, QPoint(20, 20));
        QTest::keyClick(other, Qt::Key_Tab);
        QVERIFY(!field->field()->editor()->hasFocus());
        // The keys go straight to the editor, which has no focus, so this shows that the editor
        // itself refuses text and not just that clicks and Tab fail to reach it.
        QTest::keyClicks(field->field()->editor(), "abc");
        QVERIFY(field->field()->editor()->text().isEmpty());
    }
};

FERROLYN_TEST_MAIN(TestFocusableTapTarget)
#include "tst_focusable_tap_target.moc"
