/*
 * Tests a text input that shares its text with a controller and its focus with a handle, both
 * supplied from outside. Form builds a window of such fields and owns the controllers and handles;
 * a test adds fields, shows the window, then drives the inner editor with keys or clicks. Text is
 * checked in both directions: typing passes through the formatters to the controller and
 * onChanged, while controller writes reach the editor silently. Other tests read grabbed pixels or
 * the chrome state to see how focus, error and window scale change the look.
 */
#include "ui/desktop/primitives/form_input_field.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace ferrolyn;

namespace {

// A window with one or more fields, each with a controller and focus handle owned here.
struct Form {
    QWidget window;
    std::vector<std::unique_ptr<TextController>> controllers;
    std::vector<std::unique_ptr<FocusHandle>> focus;
    std::vector<FormInputField*> fields;

    // Takes the focus when the window opens, so that no field starts focused.
    QPushButton* start = nullptr;

    Form()
    {
        new QVBoxLayout(&window);
        // The window gets the dark theme's palette and paints its own background, so the pixel
        // tests compare field colours on a fixed theme and not on the desktop's.
        window.setPalette(AppTheme::dark().palette());
        window.setAutoFillBackground(true);
        start = new QPushButton("start", &window);
        // StrongFocus lets the button take focus by setFocus, click and Tab on platforms whose
        // buttons are not tab stops by default.
        start->setFocusPolicy(Qt::StrongFocus);
        window.layout()->addWidget(start);
    }

    FormInputField* add(FormInputField::Options options = {})
    {
        // The field gets raw pointers to the controller and handle. Holding each in a unique_ptr
        // keeps its address fixed when the vectors grow, so fields added earlier stay valid after
        // later add() calls.
        controllers.push_back(std::make_unique<TextController>());
        focus.push_back(std::make_unique<FocusHandle>());
        auto* f = new FormInputField(controllers.back().get(), focus.back().get(), std::move(options), &window);
        window.layout()->addWidget(f);
        fields.push_back(f);
        return f;
    }
    bool show()
    {
        window.resize(400, 300);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            return false;
        // This waits for the exposed window, and it must run before a test requests focus for a
        // field, or it would take that focus away again.
        start->setFocus();
        return true;
    }
};

// Options built by assignment, field by field.
template <typename F>
FormInputField::Options opts(F&& set)
{
    // Starting from the defaults means a test names just the options it depends on.
    FormInputField::Options o;
    set(o);
    return o;
}

// grab() paints the widget anew into a pixmap, so the result shows its present state without
// waiting for a screen repaint. The point indexes image pixels, which match widget coordinates at
// a device pixel ratio of 1.
QColor pixelAt(QWidget* w, QPoint p) { return w->grab().toImage().pixelColor(p); }

} // namespace

class TestFormInputField : public QObject {
    Q_OBJECT
private slots:
    void chromeRadius_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<bool>("error");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("expected");
        QTest::addRow("focused without an override uses 10") << true << false << -1.0 << 10.0;
        QTest::addRow("unfocused without an override uses 13") << false << false << -1.0 << 13.0;
        // Error beats focus, and the override in the last three rows beats both: focused and in
        // error gives 12, not the 10 of plain focus.
        QTest::addRow("in error uses 12 whatever the focus") << true << true << -1.0 << 12.0;
        QTest::addRow("an override of 12 holds when focused") << true << false << 12.0 << 12.0;
        QTest::addRow("an override of 12 holds when unfocused") << false << false << 12.0 << 12.0;
        QTest::addRow("an override of 12 holds in error") << false << true << 12.0 << 12.0;
    }
    void chromeRadius()
    {
        QFETCH(bool, focused);
        QFETCH(bool, error);
        QFETCH(double, radius);
        QFETCH(double, expected);
        // The table uses a negative radius for "no override", because a plain double column cannot
        // be empty; here it becomes nullopt.
        const InputChromeState state{focused, error, radius < 0 ? std::nullopt : std::optional<double>(radius)};
        QCOMPARE(inputChromeRadius(state), expected);
    }

    void hintFollowsTheText()
    {
        Form form;
        auto* f = form.add(opts([&](auto& o) { o.hint = QStringLiteral("Company"); }));
        QVERIFY(form.show());
        QVERIFY(f->placeholderShown());
        f->editor()->setFocus();
        QTest::keyClick(f->editor(), Qt::Key_A);
        QVERIFY(!f->placeholderShown());
        QTest::keyClick(f->editor(), Qt::Key_Backspace);
        QVERIFY(f->placeholderShown());
    }

    void typingRunsFormattersThenOnChanged()
    {
        // Declared before the form so that it outlives the field, whose callback keeps a reference
        // to it.
        QStringList changes;
        Form form;
        auto* f = form.add(opts([&](auto& o) { o.inputFormatters = {std::make_shared<UsaZipFormatter>()}; o.onChanged = [&](const QString& t) { changes << t; }; }));
        QVERIFY(form.show());
        f->editor()->setFocus();
        // Six keystrokes: at "a" the candidate "7501a" is filtered back to "7501", then "3"
        // completes "75013".
        QTest::keyClicks(f->editor(), "7501a3");
        QCOMPARE(form.controllers[0]->text(), QStringLiteral("75013"));
        QCOMPARE(f->editor()->text(), QStringLiteral("75013"));
        // The rejected letter changed nothing, so it raised no change.
        QCOMPARE(changes, QStringList({"7", "75", "750", "7501", "75013"}));
        // Typing in the middle of a full zip keeps five digits, caret at the end.
        f->editor()->setCursorPosition(2);
        // Inserting 9 after "75" gives "759013", and cutting that to five digits leaves "75901".
        // The old last digit is lost, not the new one.
        QTest::keyClick(f->editor(), Qt::Key_9);
        QCOMPARE(f->editor()->text(), QStringLiteral("75901"));
        QCOMPARE(f->editor()->cursorPosition(), 5);
    }

    void enterSubmitsTheText()
    {
        QString submitted;
        Form form;
        auto* f = form.add(opts([&](auto& o) { o.onSubmitted = [&](const QString& t) { submitted = t; }; }));
        QVERIFY(form.show());
        f->editor()->setFocus();
        QTest::keyClicks(f->editor(), "abc");
        QTest::keyClick(f->editor(), Qt::Key_Return);
        QCOMPARE(submitted, QStringLiteral("abc"));
    }

    void controllerWritesReachTheEditorWithoutOnChanged()
    {
        int changes = 0;
        Form form;
        auto* f = form.add(opts([&](auto& o) { o.hint = QStringLiteral("Zip"); o.onChanged = [&](const QString&) { ++changes; }; }));
        // The window is never shown here, so the write must reach the editor directly, without
        // focus or an event loop. The caret lands after the fifth letter, and the change count
        // stays 0 because onChanged reports typing, not writes by the program.
        form.controllers[0]->setText("hello");
        QCOMPARE(f->editor()->text(), QStringLiteral("hello"));
        QCOMPARE(f->editor()->cursorPosition(), 5);
        QVERIFY(!f->placeholderShown());
        QCOMPARE(changes, 0);
    }

    void caretMovesReachTheController()
    {
        Form form;
        auto* f = form.add();
        QVERIFY(form.show());
        f->editor()->setFocus();
        QTest::keyClicks(f->editor(), "abcd");
        // Shift+Left from the end of "abcd" keeps the anchor at 4 and moves the caret to 3. The
        // controller must keep that direction: base 4 and extent 3, not a sorted 3 to 4.
        QTest::keyClick(f->editor(), Qt::Key_Left, Qt::ShiftModifier);
        const TextEditingValue v = form.controllers[0]->value();
        QCOMPARE(v.selectionBase, 4);
        QCOMPARE(v.selectionExtent, 3);
    }

    void obscuredTextShowsBullets()
    {
        Form form;
        auto* f = form.add(opts([&](auto& o) { o.obscure = true; }));
        form.controllers[0]->setText("secret");
        QCOMPARE(f->editor()->echoMode(), QLineEdit::Password);
        // Obscuring affects the display alone: text() still returns the six letters, while
        // displayText() returns six bullets.
        QCOMPARE(f->editor()->text(), QStringLiteral("secret"));
        QCOMPARE(f->editor()->displayText(), QString(6, QChar(0x2022)));
    }

    void clickInThePaddingFocusesTheField()
    {
        Form form;
        auto* f = form.add();
        QVERIFY(form.show());
        QVERIFY(!form.focus[0]->hasFocus());
        // x = 4 is meant to hit the field's own padding, left of the editor, so the field has to
        // pass the focus on itself.
        QTest::mouseClick(f, Qt::LeftButton, {}, QPoint(4, f->height() / 2));
        QVERIFY(form.focus[0]->hasFocus());
        QVERIFY(f->chromeState().focused);
    }

    void clickOnATrailingButtonStaysWithTheButton()
    {
        int clicks = 0;
        auto* button = new QPushButton("x");
        QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
        // Without this the button could take focus by the click, and the test is about the field
        // not taking it either.
        button->setFocusPolicy(Qt::NoFocus);
        Form form;
        auto* f = form.add(opts([&](auto& o) { o.trailing = button; }));
        QVERIFY(form.show());
        QVERIFY(button->geometry().right() < f->width());
        // From left to right come the editor, the button and the field's edge, with no overlap, so
        // typed text cannot run under the button.
        QVERIFY(f->editor()->geometry().right() < button->geometry().left());
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QVERIFY(!form.focus[0]->hasFocus());
    }

    void tabMovesThroughTheFieldsInOrder()
    {
        Form form;
        auto* a = form.add();
        auto* b = form.add();
        auto* c = form.add();
        QVERIFY(form.show());
        form.focus[0]->requestFocus();
        QVERIFY(form.focus[0]->hasFocus());
        // The key goes to whichever widget has focus, as a real key press would, because the
        // focused widget is the inner one and not the field.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(form.focus[1]->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(form.focus[2]->hasFocus());
        QVERIFY(c->chromeState().focused && !a->chromeState().focused && !b->chromeState().focused);
    }

    void aHandleThatCannotFocusIsSkipped()
    {
        Form form;
        form.add();
        form.add();
        form.add();
        form.focus[1]->setCanRequestFocus(false);
        QVERIFY(form.show());
        form.focus[0]->requestFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QVERIFY(form.focus[2]->hasFocus());
        // Tab has already skipped field 1; a click in its padding must respect the handle's
        // refusal too.
        QTest::mouseClick(form.fields[1], Qt::LeftButton, {}, QPoint(4, 10));
        QVERIFY(!form.focus[1]->hasFocus());
    }

    void errorChromeIsRedWithAWhiteHintAndIgnoresFocus()
    {
        Form form;
        auto* f = form.add(opts([&](auto& o) { o.hint = QStringLiteral("Zip"); o.hasError = true; o.hintColor = QColor(0xFF616575); }));
        QVERIFY(form.show());
        QCOMPARE(f->placeholderColor(), QColor(Qt::white));
        // Near the right end and the bottom, away from the hint text, so the pixel shows the
        // chrome's fill.
        const QPoint probe(f->width() - 20, f->height() - 8);
        const QColor idle = pixelAt(f, probe);
        QVERIFY2(idle.red() > 200 && idle.green() < 120, qPrintable(idle.name()));
        form.focus[0]->requestFocus();
        // The same pixel must have exactly the same colour with focus, since error chrome has no
        // focused variant.
        QCOMPARE(pixelAt(f, probe), idle);
        // Leaving the error state brings back the configured hint colour, so the white must not
        // overwrite the stored option.
        f->setHasError(false);
        QCOMPARE(f->placeholderColor(), QColor(0xFF616575));
    }

    void focusedChromeDrawsTheOutline()
    {
        Form form;
        auto* f = form.add();
        QVERIFY(form.show());
        // A point on the bottom edge, under the outline when focused.
        const QPoint edge(f->width() / 2, f->height() - 1);
        const int idle = pixelAt(f, edge).lightness();
        form.focus[0]->requestFocus();
        // The test asks for a lighter pixel than before, not an exact colour, so it holds for any
        // outline brighter than the idle edge.
        QVERIFY(pixelAt(f, edge).lightness() > idle);
    }

    void metricsFollowTheWindowScale()
    {
        QWidget window;
        new UiScale(&window);
        auto* layout = new QVBoxLayout(&window);
        TextController controller;
        FocusHandle focus;
        auto* f = new FormInputField(&controller, &focus, opts([](auto& o) { o.fontSize = 16; }), &window);
        layout->addWidget(f);
        layout->addStretch();
        window.resize(1200, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // At this width the scale works out at 0.75: a base height of 40 gives 30 and a font size
        // of 16 gives 12.
        QCOMPARE(f->height(), 30);
        QCOMPARE(f->editor()->font().pixelSize(), 12);
        window.resize(1461, 600);
        // The resize may take effect later, so the height is polled. 36.25 rounds to 36. The font
        // is then checked at once, so it must change together with the height, and 14.5 rounds up
        // to 15.
        QTRY_COMPARE(f->height(), 36); // 40 * 0.90625
        QCOMPARE(f->editor()->font().pixelSize(), 15); // 16 * 0.90625 = 14.5
    }
};

FERROLYN_TEST_MAIN(TestFormInputField)
#include "tst_form_input_field.moc"
