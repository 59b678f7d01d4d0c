// The admin dialog card: answers in order with the first one highlighted,
// dismissal without an answer (outside click, Escape), the form buttons'
// busy state, an action's outcome shown once its busy state has ended, the
// backdrop (the window dimmed, never black), and the form dialog's first
// input focused when it opens.

#include "ui/desktop/admin/frame/admin_dialog.h"

#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_service.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/admin/users/admin_user_actions.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include "support/async_test.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Buttons come back in the order they were added as children, and the tests index this list as if
// it were the list of answers. It searches only the inner card, not the surrounding backdrop.
QList<AdminDialogButton*> buttonsOf(AdminDialogCard* card)
{
    return card->card()->findChildren<AdminDialogButton*>();
}

// A page of one known colour.
class Swatch : public QWidget {
public:
    explicit Swatch(QColor colour) : m_colour(colour) {}

protected:
    // Fills the whole rectangle, so a pixel anywhere in the widget has exactly this colour and the
    // backdrop test can compute what its dimmed form must be.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), m_colour); }

private:
    QColor m_colour;
};

// The form of a one-field dialog (as "Hide Request" builds it): the field, then its buttons.
QWidget* oneFieldForm(QLineEdit** editor)
{
    // Created without a parent: the caller hands it to an AdminFormDialog as the form. The editor
    // goes back through the out parameter so that the test can compare it with the focus widget.
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    FormInputField::Options options;
    options.hint = QStringLiteral("Reason");
    auto* field = new FormInputField(new TextController(body), new FocusHandle(body), std::move(options), body);
    layout->addWidget(field);
    layout->addWidget(new AdminFormDialogButtons(QStringLiteral("Hide"), [] {}, [] {}, body));
    *editor = field->editor();
    return body;
}

// A read-only line before the one to type in.
QWidget* readOnlyThenEditable(QLineEdit** editor)
{
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    // Both the read-only line and the button stand before the real input, so taking the first line
    // edit, or the first child in the layout, would give the wrong widget.
    auto* shown = new QLineEdit(QStringLiteral("ORD-1001"), body);
    shown->setReadOnly(true);
    layout->addWidget(shown);
    layout->addWidget(new AdminDialogButton(QStringLiteral("Copy"), false, [] {}, body));
    *editor = new QLineEdit(body);
    layout->addWidget(*editor);
    return body;
}

QWidget* resetPasswordForm(QLineEdit** editor)
{
    // The action completes at once with a default outcome. The focus test only needs it to
    // construct the form and never submits. The lambda captures nothing, so its coroutine depends
    // on no closure that could be gone by the time it runs.
    auto* form = new AdminResetPasswordForm([](QString) -> QCoro::Task<AdminResetPasswordOutcome> {
        co_return AdminResetPasswordOutcome{};
    });
    *editor = form->field()->editor();
    return form;
}

} // namespace

class TstAdminDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the test functions, so the theme is in place before any widget here is
    // created.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void answersInOrder_data()
    {
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<int>("press"); // -1 outside click, -2 Escape
        QTest::addColumn<int>("expected"); // the answer's value, -1 none
        QTest::newRow("yes, no: press yes") << QStringList{QStringLiteral("Yes"), QStringLiteral("No")} << 0 << 1;
        // Swaps the labels: "Yes" is now at index 1 and must still give 1, so the result follows
        // the answer's value and not its position.
        QTest::newRow("no, yes: press yes") << QStringList{QStringLiteral("No"), QStringLiteral("Yes")} << 1 << 1;
        QTest::newRow("outside click gives nothing") << QStringList{QStringLiteral("Yes"), QStringLiteral("No")} << -1 << -1;
        QTest::newRow("Escape gives nothing") << QStringList{QStringLiteral("Ok")} << -2 << -1;
        // With no labels the button loop below has nothing to check, and the outside click must
        // still end the dialog.
        QTest::newRow("no answers: only dismissal") << QStringList{} << -1 << -1;
    }
    void answersInOrder()
    {
        QFETCH(QStringList, labels);
        QFETCH(int, press);
        AppWindowTree tree;
        QVERIFY(tree.show());
        std::vector<AdminDialogAnswer<int>> answers;
        // "Yes" and "Ok" carry 1 and the other labels 0. No answer carries -1, which the final
        // comparison keeps for a dismissal.
        for (const QString& l : labels)
            answers.push_back({l, l == QLatin1String("Yes") || l == QLatin1String("Ok") ? 1 : 0});
        // The dialog runs as a task while the test goes on, so the test can press its buttons. The
        // returned state tells when the task is done and holds its value.
        auto state = startTask(showAdminDialog<int>(tree.page, answers, QStringLiteral("Do you want to continue ?")));
        // The card need not be up when startTask returns, so the event loop is run until it is the
        // active modal widget.
        QTRY_VERIFY(openAdminCard());
        AdminDialogCard* card = openAdminCard();
        const auto buttons = buttonsOf(card);
        // Must come before the loop, which indexes labels by the number of buttons. A failed
        // QCOMPARE leaves the function, so the loop never reads past the labels.
        QCOMPARE(buttons.size(), labels.size());
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons[i]->text(), labels[i]);
            // Only the position decides the highlight: in the "no, yes" row it is "No" that is
            // primary.
            QCOMPARE(buttons[i]->isPrimary(), i == 0);
        }
        // Without a title the message is the card's first line.
        QVERIFY(!card->card()->findChild<QLabel*>(QStringLiteral("adminDialogTitle")));
        QCOMPARE(card->card()->findChildren<QLabel*>().first()->text(), QStringLiteral("Do you want to continue ?"));
        // Zero or more is an index into the buttons, -1 clicks the point (3, 3) of the backdrop,
        // outside the inner card, and -2 sends Escape to the card.
        if (press >= 0)
            QTest::mouseClick(buttons[press], Qt::LeftButton);
        else if (press == -1)
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(3, 3));
        else
            QTest::keyClick(card, Qt::Key_Escape);
        QTRY_VERIFY(state->done);
        QFETCH(int, expected);
        // Two levels are unwrapped: the task's value, and inside it the answer, which is empty
        // after a dismissal. For "no, yes: press yes" this gives 1, for Escape the substitute -1.
        QCOMPARE(state->value->has_value() ? **state->value : -1, expected);
    }

    void formButtons()
    {
        bool submitted = false;
        bool cancelled = false;
        AdminFormDialogButtons row(QStringLiteral("Save"), [&] { submitted = true; }, [&] { cancelled = true; });
        // Busy blocks only the submit button. Cancel has to keep working, so that the user can
        // leave while the action is still running.
        row.setBusy(true, QStringLiteral("Saving\u2026"));
        QVERIFY(!row.submitButton()->isEnabled());
        QCOMPARE(row.submitButton()->text(), QStringLiteral("Saving\u2026"));
        QVERIFY(row.cancelButton()->isEnabled());
        QTest::mouseClick(row.cancelButton(), Qt::LeftButton);
        QVERIFY(cancelled);
        // Ending the busy state takes the label again, and the submit button must then accept
        // clicks and run its callback.
        row.setBusy(false, QStringLiteral("Save"));
        QTest::mouseClick(row.submitButton(), Qt::LeftButton);
        QVERIFY(submitted);
        // A primary button without an action looks like a disabled secondary one.
        AdminDialogButton primary(QStringLiteral("Go"), true, {});
        AdminDialogButton secondary(QStringLiteral("Go"), false, {});
        // Both buttons have an empty action, so the primary flag must make no difference to the
        // style.
        QCOMPARE(primary.styleSheet(), secondary.styleSheet());
        QVERIFY(!primary.isEnabled());
    }

    // A failed action ends its busy state and then shows "Could Not …".
    void outcomeMessageAfterAFailure()
    {
        AppWindowTree tree;
        QVERIFY(tree.show());
        bool busy = false;
        // The co_return after the throw is what makes this lambda a coroutine. Without it the
        // exception would leave the plain call instead of coming out of the task, where
        // runAdminAction has to deal with it.
        const std::function<QCoro::Task<int>()> action = []() -> QCoro::Task<int> {
            throw std::runtime_error("reply of an unexpected shape");
            co_return 0;
        };
        // Would report success for any reply. As the action throws before giving an int, a failure
        // shown below can only come from the exception.
        const std::function<AdminActionResult(const int&)> read = [](const int&) { return AdminActionResult{true, {}, {}}; };
        const AdminActionResult result =
            runTask(runAdminAction<int>(action, read, [&busy](bool on) { busy = on; }, QStringLiteral("Add Cohort")));
        // Checked before the message is opened: by the time the result is available, the busy
        // callback's last call must not have been true.
        QVERIFY(!busy);
        auto shown = startTask(showAdminMessage(tree.page, result));
        QTRY_VERIFY(openAdminCard());
        AdminDialogCard* card = openAdminCard();
        // The title is put together from the action's name: "Add Cohort" becomes "Could Not Add
        // Cohort".
        QCOMPARE(card->card()->findChild<QLabel*>(QStringLiteral("adminDialogTitle"))->text(),
                 QStringLiteral("Could Not Add Cohort"));
        // The user sees the generic text, not the exception's own "reply of an unexpected shape".
        QCOMPARE(card->card()->findChild<QLabel*>(QStringLiteral("adminDialogMessage"))->text(), kAdminGenericFailure);
        const auto buttons = buttonsOf(card);
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons[0]->text(), QStringLiteral("Ok"));
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        // Lets the task finish while the window tree still exists. The tree is a local of this
        // function, and the task was started on its page.
        QTRY_VERIFY(shown->done);
    }

    // The card paints the window under it, dimmed: a translucent window has
    // nothing under it without a compositor, so a tint alone shows black.
    void backdropIsTheWindowDimmed()
    {
        AppWindowTree tree;
        // The three channels differ clearly, so a mix-up of red, green and blue would not pass for
        // the right colour.
        const QColor under(200, 120, 40);
        auto* layout = new QVBoxLayout(tree.page);
        // Without margins the swatch reaches the window's edges, where the samples below are
        // taken.
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(new Swatch(under));
        QVERIFY(tree.show());
        std::vector<AdminDialogAnswer<bool>> ok{{QStringLiteral("Ok"), true}};
        auto shown = startTask(showAdminDialog<bool>(tree.page, std::move(ok), QStringLiteral("User created"),
                                                     QStringLiteral("User Created")));
        QTRY_VERIFY(openAdminCard());
        AdminDialogCard* card = openAdminCard();
        QVERIFY(QTest::qWaitForWindowExposed(card));
        // ARGB32 is not premultiplied, so the alpha and the colour channels can be read
        // separately.
        const QImage shot = card->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        // A grab is measured in device pixels. Divided by the pixel ratio it must equal the
        // window's size, which shows that the backdrop covers the whole window.
        QCOMPARE(shot.size() / shot.devicePixelRatio(), tree.window.size());
        // Corners (the top one where a header sits) and the middle of an edge, all outside the card.
        const QPoint outside[] = {{4, 4}, {shot.width() - 5, 4}, {4, shot.height() / 2}, {shot.width() - 5, shot.height() - 5}};
        for (const QPoint& at : outside) {
            // The sample point is in device pixels and the geometry in logical ones, hence the
            // division. At a ratio of 2 the point (4, 4) is the logical point (2, 2).
            QVERIFY(!card->card()->geometry().contains(at / shot.devicePixelRatio()));
            const QColor seen = shot.pixelColor(at);
            // Each channel keeps 115/255 of its value, rounded down: 200 becomes 90, 120 becomes
            // 54 and 40 becomes 18.
            const auto dimmed = [](int c) { return c * (255 - 140) / 255; };
            // Full opacity is required as well as the colour, since a see-through pixel would
            // depend on what lies behind the window. The tolerance of 2 per channel absorbs
            // rounding when painting.
            QVERIFY2(seen.alpha() == 255 && qAbs(seen.red() - dimmed(under.red())) <= 2
                         && qAbs(seen.green() - dimmed(under.green())) <= 2 && qAbs(seen.blue() - dimmed(under.blue())) <= 2,
                     qPrintable(QStringLiteral("at %1,%2: %3 alpha %4").arg(at.x()).arg(at.y()).arg(seen.name()).arg(seen.alpha())));
        }
        QTest::mouseClick(buttonsOf(card)[0], Qt::LeftButton);
        QTRY_VERIFY(shown->done);
    }

    void formDialogFocusesItsFirstInput_data()
    {
        QTest::addColumn<int>("form");
        QTest::newRow("reset password (field with a trailing button)") << 0;
        QTest::newRow("one field, then its buttons") << 1;
        QTest::newRow("a read-only line and a button before the input") << 2;
    }
    void formDialogFocusesItsFirstInput()
    {
        QFETCH(int, form);
        AppWindowTree tree;
        QVERIFY(tree.show());
        QLineEdit* expected = nullptr;
        // Each builder also stores the input that should receive the focus in `expected`.
        QWidget* body = form == 0 ? resetPasswordForm(&expected) : form == 1 ? oneFieldForm(&expected) : readOnlyThenEditable(&expected);
        // A QPointer turns null if the dialog is destroyed on closing, so the delete at the end
        // then does nothing instead of deleting twice.
        QPointer<AdminFormDialog> dialog = new AdminFormDialog(tree.page, QStringLiteral("Reset Password"), 420, body);
        dialog->open();
        // A widget has the keyboard focus only in the active window, so the focus cannot be
        // checked before this.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // The cast gives both sides the same type, which the comparison macro needs.
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(expected));
        // Typed text goes straight into it.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("abc123"));
        QCOMPARE(expected->text(), QStringLiteral("abc123"));
        dialog->finishWith(false);
        delete dialog;
    }

    // An edit form of several filled inputs takes no focus by itself: what the
    // user then types into a field goes after its text, not over it.
    void formWithSeveralInputsKeepsTheirText()
    {
        AppWindowTree tree;
        QVERIFY(tree.show());
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        auto* title = new QLineEdit(QStringLiteral("Welcome to Ferrolyn"));
        auto* caption = new QLineEdit(QStringLiteral("A first look"));
        column->addWidget(title);
        column->addWidget(caption);
        QPointer<AdminFormDialog> dialog = new AdminFormDialog(tree.page, QStringLiteral("Edit Video"), 420, body);
        dialog->open();
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        // Gives a focus change that is queued behind the activation time to happen. Checked at
        // once, the next line could pass too early.
        QTest::qWait(50);
        QVERIFY(QApplication::focusWidget() != title && QApplication::focusWidget() != caption);
        // setFocus without a reason does not select the text, unlike arriving by Tab, and the
        // cursor stands at the end of the text given to the constructor. The typed characters are
        // therefore appended.
        title->setFocus();
        QTest::keyClicks(title, QStringLiteral(" (revised)"));
        QCOMPARE(title->text(), QStringLiteral("Welcome to Ferrolyn (revised)"));
        dialog->finishWith(false);
        delete dialog;
    }
};

FERROLYN_TEST_MAIN(TstAdminDialog)
#include "tst_admin_dialog.moc"
