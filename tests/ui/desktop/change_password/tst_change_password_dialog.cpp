// The settings' change-password dialog: where each failure is shown, the
// self-change flag raised only while the change runs (and lowered when the
// dialog goes first), and "Forgot Password?" asked before it leaves.

#include "core/async/async.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/change_password/change_password_dialog.h"
#include "ui/desktop/common/change_password_form.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/primitives/kit_line_edit.h"

#include "support/async_test.h"

#include <QSignalSpy>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Registers the result type with Qt's meta-type system, because a test table keeps each cell as a
// typed value and QFETCH reads it back by that type.
Q_DECLARE_METATYPE(ferrolyn::ChangePasswordResult)

namespace change_password_dialog_test {

// Stands in for everything the dialog reaches through its ports and logs what it was told, in
// order. The port lambdas capture this, so a Recorder must neither move nor die while a dialog
// still holds its ports. The tests declare it before the widget tree, since locals are destroyed
// in reverse order.
struct Recorder {
    QList<bool> flags;
    QStringList errors;
    QStringList questions;
    bool answer = true;
    // The pending answer of the change. A test completes it by hand, which lets it look at the
    // dialog while the change is still running.
    std::shared_ptr<Completer<ChangePasswordResult>> reply = std::make_shared<Completer<ChangePasswordResult>>();
    QStringList calls;

    ChangePasswordDialog::Ports ports()
    {
        ChangePasswordDialog::Ports p;
        // A member can't be captured by name, so this local copy lets the lambda share ownership
        // of the completer. Captures live in the lambda object and not in the coroutine's frame,
        // so the lambda has to exist for as long as the body uses them.
        auto reply = this->reply;
        p.change = [this, reply](QString current, QString next, QString confirm) -> QCoro::Task<ChangePasswordResult> {
            // Logged before the await, so a call counts as soon as it starts. Joining the three
            // values with a bar checks their order and content in one comparison.
            calls << current + QLatin1Char('|') + next + QLatin1Char('|') + confirm;
            co_return co_await *reply;
        };
        p.setSelfInitiated = [this](bool on) { flags << on; };
        // Finishes at once, so a message shown this way never holds the dialog up in a test.
        p.showError = [this](QString message) -> QCoro::Task<void> {
            errors << message;
            co_return;
        };
        // The answer is read through this when the question comes, so a test may still change it
        // after handing out the ports.
        p.ask = [this](QString question) -> QCoro::Task<bool> {
            questions << question;
            co_return answer;
        };
        return p;
    }
};

// Resuming a coroutine can post further events, so one pass may not reach the end of the chain.
// Five passes give such follow-up work its turn without a timed wait.
void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

} // namespace change_password_dialog_test

using namespace change_password_dialog_test;

// Qt Test runs the private slots as tests, and a slot ending in _data fills the table for the slot
// of the same name. Q_OBJECT in a .cpp file needs the .moc include at the end.
class TestChangePasswordDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row gives one failure and the text expected in each of three places: under the current
    // password, under the new ones, or in a dialog. An empty cell means nothing is expected there.
    void failuresGoWhereTheBuyerLooks_data()
    {
        QTest::addColumn<ChangePasswordResult>("result");
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("dialog");
        // Used in two places: as the field text when a mismatch arrives with no message, and as
        // the dialog text for an unknown error.
        const QString generic = QStringLiteral("Something went wrong. Please try again in sometime");
        QTest::newRow("wrong current password: under it")
            << ChangePasswordResult::failure(ChangePasswordError::wrongCurrentPassword, "Current password is incorrect")
            << "Current password is incorrect" << "" << "";
        QTest::newRow("same password: under the new ones")
            << ChangePasswordResult::failure(ChangePasswordError::samePassword, "Pick a new one") << "" << "Pick a new one" << "";
        QTest::newRow("mismatch without a message: the generic text")
            << ChangePasswordResult::failure(ChangePasswordError::mismatch, "") << "" << generic << "";
        QTest::newRow("rule") << ChangePasswordResult::failure(ChangePasswordError::passwordRule, "Too short") << ""
                              << "Too short" << "";
        // The "x" sent along must not appear anywhere. For a rate limit, as for the network row
        // below, the text is fixed by the app.
        QTest::newRow("rate limit: a dialog") << ChangePasswordResult::failure(ChangePasswordError::rateLimited, "x") << ""
                                              << "" << "Too many attempts. Please try again in a few minutes.";
        QTest::newRow("network: a dialog") << ChangePasswordResult::failure(ChangePasswordError::network, "x") << "" << ""
                                           << "No internet connection. Please try again.";
        QTest::newRow("unknown: the generic dialog, not the server's words")
            << ChangePasswordResult::failure(ChangePasswordError::unknown, "stack trace") << "" << "" << generic;
    }
    // Checks the mapping from result to view on its own, with no dialog or window involved.
    void failuresGoWhereTheBuyerLooks()
    {
        QFETCH(ChangePasswordResult, result);
        QFETCH(QString, current);
        QFETCH(QString, next);
        QFETCH(QString, dialog);
        const ChangePasswordFailureView view = changePasswordFailureView(result);
        // An absent text turns into an empty string here, which is what lets the table use "" for
        // "nothing in this place".
        QCOMPARE(view.currentPasswordError.value_or(QString()), current);
        QCOMPARE(view.newPasswordError.value_or(QString()), next);
        QCOMPARE(view.dialogText.value_or(QString()), dialog);
    }

    // The flag is up while the change runs; a failure lowers it and keeps the dialog open.
    void aFailedChangeKeepsTheDialogWithItsMessage()
    {
        Recorder rec; // outlives the dialog, which reports to it when it goes
        AppWindowTree tree;
        QVERIFY(tree.show());
        auto* dialog = new ChangePasswordDialog(QStringLiteral("FERROLYN"), rec.ports(), tree.page);
        // Attached before the change starts, so that a signal sent early is counted too.
        QSignalSpy finished(dialog, &ChangePasswordDialog::finished);
        // Started without waiting, because the reply comes only from a later line of this same
        // test. The checks below run with no event pass in between, so the dialog must raise the
        // flag and call the port before savePassword first suspends.
        launchDetached(QStringLiteral("test"), dialog->savePassword("oldpass1", "NewPass!23", "NewPass!23"));
        QVERIFY(dialog->isBusy());
        QCOMPARE(rec.flags, (QList<bool>{true}));
        QCOMPARE(rec.calls, (QStringList{"oldpass1|NewPass!23|NewPass!23"}));
        // A second submit while one runs sends nothing.
        launchDetached(QStringLiteral("test"), dialog->savePassword("oldpass1", "NewPass!23", "NewPass!23"));
        QCOMPARE(rec.calls.size(), 1);
        rec.reply->complete(ChangePasswordResult::failure(ChangePasswordError::wrongCurrentPassword, "Current password is incorrect"));
        settle();
        QCOMPARE(rec.flags, (QList<bool>{true, false}));
        QVERIFY(!dialog->isBusy());
        QCOMPARE(dialog->currentPasswordError(), std::optional<QString>(QStringLiteral("Current password is incorrect")));
        // A wrong current password belongs to its field: the dialog neither finishes nor uses the
        // showError port.
        QCOMPARE(finished.size(), 0);
        QVERIFY(rec.errors.isEmpty());
    }

    void aSuccessfulChangeClosesWithTheFlagStillUp()
    {
        Recorder rec; // outlives the dialog, which reports to it when it goes
        AppWindowTree tree;
        QVERIFY(tree.show());
        auto* dialog = new ChangePasswordDialog(QStringLiteral("FERROLYN"), rec.ports(), tree.page);
        QSignalSpy finished(dialog, &ChangePasswordDialog::finished);
        launchDetached(QStringLiteral("test"), dialog->savePassword("oldpass1", "NewPass!23", "NewPass!23"));
        rec.reply->complete(ChangePasswordResult::success());
        settle();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), true);
        // The flow lowers it after the logout starts; the dialog must not.
        QCOMPARE(rec.flags, (QList<bool>{true}));
        // Deleted by hand while the recorder can still be read, to show that the destructor leaves
        // the flag alone after a success.
        delete dialog;
        QCOMPARE(rec.flags, (QList<bool>{true}));
    }

    // Closed while the change runs: the flag comes down at once and the late answer is dropped.
    void closingDuringTheChangeLowersTheFlag()
    {
        Recorder rec; // outlives the dialog, which reports to it when it goes
        AppWindowTree tree;
        QVERIFY(tree.show());
        auto* dialog = new ChangePasswordDialog(QStringLiteral("FERROLYN"), rec.ports(), tree.page);
        QSignalSpy finished(dialog, &ChangePasswordDialog::finished);
        launchDetached(QStringLiteral("test"), dialog->savePassword("oldpass1", "NewPass!23", "NewPass!23"));
        // Nothing is settled before the next checks, so finished(false) and the lowered flag must
        // both come from within dismiss itself.
        dialog->dismiss();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.first().first().toBool(), false);
        QCOMPARE(rec.flags, (QList<bool>{true, false}));
        // The reply is a success on purpose: if it were still handled, a second finished signal
        // would show up in the count.
        rec.reply->complete(ChangePasswordResult::success());
        settle();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(rec.flags, (QList<bool>{true, false}));
    }

    void forgotPasswordAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes leaves") << true;
        QTest::newRow("no stays") << false;
    }
    void forgotPasswordAsksFirst()
    {
        QFETCH(bool, yes);
        Recorder rec; // outlives the dialog, which reports to it when it goes
        AppWindowTree tree;
        QVERIFY(tree.show());
        rec.answer = yes;
        auto* dialog = new ChangePasswordDialog(QStringLiteral("FERROLYN"), rec.ports(), tree.page);
        QSignalSpy finished(dialog, &ChangePasswordDialog::finished);
        QSignalSpy leaving(dialog, &ChangePasswordDialog::leaveForReset);
        // Can be run to its end here, since the ask port answers without suspending.
        runTask(dialog->forgotPassword());
        QCOMPARE(rec.questions, (QStringList{"Are you sure you want to leave and reset your password?"}));
        // Yes gives one leaveForReset and one finished; no gives neither, so the dialog stays
        // open.
        QCOMPARE(leaving.size(), yes ? 1 : 0);
        QCOMPARE(finished.size(), yes ? 1 : 0);
    }

    // The form's own submit reaches the change with current, new and confirmation in that order.
    void theFormsSubmitRunsTheChange()
    {
        Recorder rec;
        AppWindowTree tree;
        auto* layout = new QVBoxLayout(tree.page);
        auto* dialog = new ChangePasswordDialog(QStringLiteral("FERROLYN"), rec.ports(), tree.page);
        layout->addWidget(dialog);
        QVERIFY(tree.show());
        settle();
        ChangePasswordForm* form = dialog->form();
        QVERIFY(form->currentPasswordField());
        QVERIFY(form->forgotLink());
        QVERIFY(!form->isValid());
        QTest::keyClicks(form->currentPasswordField()->editor(), QStringLiteral("oldpass1"));
        QTest::keyClicks(form->passwordFields()->newField()->editor(), QStringLiteral("NewPass!23"));
        QTest::keyClicks(form->passwordFields()->confirmField()->editor(), QStringLiteral("NewPass!23"));
        settle();
        QVERIFY(form->isValid());
        // The reply is never completed in this test, so the change is still pending when the
        // dialog is destroyed. Only the call that reached the port matters.
        form->submit();
        settle();
        QCOMPARE(rec.calls, (QStringList{"oldpass1|NewPass!23|NewPass!23"}));
    }
};

FERROLYN_TEST_MAIN(TestChangePasswordDialog)
#include "tst_change_password_dialog.moc"
