// The admin dialog card: answers in order with the first one highlighted,
// dismissal without an answer (outside click, Escape), the form buttons'
// busy state, and an action's outcome shown once its busy state has ended.

#include "ui/desktop/admin/admin_dialog.h"

#include "core/theme/app_theme.h"
#include "features/admin/admin_service.h"
#include "ui/app_window_tree.h"

#include "support/async_test.h"
#include "ui/desktop/admin/admin_card_waits.h"

#include <QLabel>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Searches below the inner card() widget, not the whole dialog widget. The tests index this list
// by answer position, so they depend on the buttons being found in the order of the answers.
QList<AdminDialogButton*> buttonsOf(AdminDialogCard* card)
{
    return card->card()->findChildren<AdminDialogButton*>();
}

} // namespace

// The dialog tests share one pattern: start the dialog's coroutine, poll until its card is open,
// act on the card, then poll until the coroutine is done. Reading a result before that last step
// would look at a value that is not there yet.
class TstAdminDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void answersInOrder_data()
    {
        QTest::addColumn<QStringList>("labels");
        // Zero or more is an index into labels; the negative values select a way of dismissing the
        // card.
        QTest::addColumn<int>("press"); // -1 outside click, -2 Escape
        QTest::addColumn<int>("expected"); // the answer's value, -1 none
        QTest::newRow("yes, no: press yes") << QStringList{QStringLiteral("Yes"), QStringLiteral("No")} << 0 << 1;
        // With the row above, this shows that the result follows the answer pressed and not its
        // position: index 0 there and index 1 here both give 1.
        QTest::newRow("no, yes: press yes") << QStringList{QStringLiteral("No"), QStringLiteral("Yes")} << 1 << 1;
        QTest::newRow("outside click gives nothing") << QStringList{QStringLiteral("Yes"), QStringLiteral("No")} << -1 << -1;
        // "Ok" carries the value 1, so an expected -1 tells Escape apart from a press of the sole
        // button.
        QTest::newRow("Escape gives nothing") << QStringList{QStringLiteral("Ok")} << -2 << -1;
        QTest::newRow("no answers: only dismissal") << QStringList{} << -1 << -1;
    }
    void answersInOrder()
    {
        QFETCH(QStringList, labels);
        QFETCH(int, press);
        AppWindowTree tree;
        QVERIFY(tree.show());
        std::vector<AdminDialogAnswer<int>> answers;
        // "Yes" and "Ok" get the value 1 and other labels get 0. No answer has the value -1, which
        // leaves -1 free to mean dismissed.
        for (const QString& l : labels)
            answers.push_back({l, l == QLatin1String("Yes") || l == QLatin1String("Ok") ? 1 : 0});
        // Started without waiting, because the task ends when the card is answered or dismissed,
        // and that happens further down in this same function.
        auto state = startTask(showAdminDialog<int>(tree.page, answers, QStringLiteral("Do you want to continue ?")));
        QTRY_VERIFY(openAdminCard());
        AdminDialogCard* card = openAdminCard();
        const auto buttons = buttonsOf(card);
        // QCOMPARE leaves the test function on a mismatch, so labels[i] and buttons[press] below
        // stay in range.
        QCOMPARE(buttons.size(), labels.size());
        for (int i = 0; i < buttons.size(); ++i) {
            QCOMPARE(buttons[i]->text(), labels[i]);
            QCOMPARE(buttons[i]->isPrimary(), i == 0);
        }
        // Without a title the message is the card's first line.
        QVERIFY(!card->card()->findChild<QLabel*>(QStringLiteral("adminDialogTitle")));
        QCOMPARE(card->card()->findChildren<QLabel*>().first()->text(), QStringLiteral("Do you want to continue ?"));
        if (press >= 0)
            QTest::mouseClick(buttons[press], Qt::LeftButton);
        else if (press == -1)
            QTest::mouseClick(card, Qt::LeftButton, {}, QPoint(3, 3));
        else
            QTest::keyClick(card, Qt::Key_Escape);
        QTRY_VERIFY(state->done);
        QFETCH(int, expected);
        // Two optionals are nested here: the outer one holds the finished task's result, the inner
        // one the answer. A dismissal leaves the inner one empty and maps to -1; pressing "Yes"
        // gives 1.
        QCOMPARE(state->value->has_value() ? **state->value : -1, expected);
    }

    void formButtons()
    {
        // Both flags are captured by reference, so they are declared before the row whose
        // callbacks write to them.
        bool submitted = false;
        bool cancelled = false;
        AdminFormDialogButtons row(QStringLiteral("Save"), [&] { submitted = true; }, [&] { cancelled = true; });
        // Busy locks the submit button and swaps its text, while Cancel has to keep working so
        // that a user can leave during a slow save.
        row.setBusy(true, QStringLiteral("Saving\u2026"));
        QVERIFY(!row.submitButton()->isEnabled());
        QCOMPARE(row.submitButton()->text(), QStringLiteral("Saving\u2026"));
        QVERIFY(row.cancelButton()->isEnabled());
        QTest::mouseClick(row.cancelButton(), Qt::LeftButton);
        QVERIFY(cancelled);
        // The label is passed again on leaving the busy state. The click that follows would have
        // no effect on a disabled button, so submitted also proves that the button was enabled
        // again.
        row.setBusy(false, QStringLiteral("Save"));
        QTest::mouseClick(row.submitButton(), Qt::LeftButton);
        QVERIFY(submitted);
        // A primary button without an action looks like a disabled secondary one.
        AdminDialogButton primary(QStringLiteral("Go"), true, {});
        AdminDialogButton secondary(QStringLiteral("Go"), false, {});
        // Both buttons have the same text and no action, so the primary flag is the one difference
        // that could show in the style.
        QCOMPARE(primary.styleSheet(), secondary.styleSheet());
        QVERIFY(!primary.isEnabled());
    }

    // A failed action ends its busy state and then shows "Could Not …".
    void outcomeMessageAfterAFailure()
    {
        AppWindowTree tree;
        QVERIFY(tree.show());
        bool busy = false;
        const std::function<QCoro::Task<int>()> action = []() -> QCoro::Task<int> {
            throw std::runtime_error("reply of an unexpected shape");
            // Not reached, but it makes the lambda a coroutine. The exception is then stored in
            // the task and surfaces when the task is awaited; without co_return it would escape
            // from the call itself, before a task exists.
            co_return 0;
        };
        // Would report success for any reply, so the failure checked below can come from nothing
        // but the exception.
        const std::function<AdminActionResult(const int&)> read = [](const int&) { return AdminActionResult{true, {}, {}}; };
        const AdminActionResult result =
            runTask(runAdminAction<int>(action, read, [&busy](bool on) { busy = on; }, QStringLiteral("Add Cohort")));
        // runTask has returned, so the action is over; the busy state is checked here, before the
        // message is opened.
        QVERIFY(!busy);
        auto shown = startTask(showAdminMessage(tree.page, result));
        QTRY_VERIFY(openAdminCard());
        AdminDialogCard* card = openAdminCard();
        QCOMPARE(card->card()->findChild<QLabel*>(QStringLiteral("adminDialogTitle"))->text(),
                 QStringLiteral("Could Not Add Cohort"));
        // The card shows the generic text, not the exception's own "reply of an unexpected shape".
        QCOMPARE(card->card()->findChild<QLabel*>(QStringLiteral("adminDialogMessage"))->text(), kAdminGenericFailure);
        const auto buttons = buttonsOf(card);
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons[0]->text(), QStringLiteral("Ok"));
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        QTRY_VERIFY(shown->done);
    }
};

// The moc include after this line is needed because the Q_OBJECT class is defined in a source file
// and not in a header.
FERROLYN_TEST_MAIN(TstAdminDialog)
#include "tst_admin_dialog.moc"
