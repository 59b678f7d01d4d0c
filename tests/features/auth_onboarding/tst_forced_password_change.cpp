/*
 * Drives the forced password change from the first login to the place where the user ends up, and
 * checks dialogs, routes, channels, requests and the stored login on the way. LoginStack plays the
 * application around the controller: it answers the requests and records what was shown, visited
 * and connected. A case sets the replies it wants, logs in by hand, builds a controller on the
 * stack's container and runs submit. The login has to come before the controller, because a new
 * controller picks up the password that login left behind.
 */
#include "features/auth_onboarding/forced_password_controller.h"
#include "features/auth_onboarding/forced_password_migration.h"

#include "../account/login_stack_fixture.h"
#include "support/log_capture.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Compared as a whole with the message shown, so a change to the application's wording has to be
// made here too.
const QString kGeneric = QStringLiteral("Something went wrong. Please try again in sometime");

} // namespace

class TestForcedPasswordChange : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The change, the success dialog, the automatic login and where it lands.
    void reloginPath_data()
    {
        // The change itself succeeds in both rows, so both start with the success dialog. The flag
        // decides how the login after it ends.
        QTest::addColumn<bool>("refuseNewLogin");
        QTest::addColumn<QStringList>("dialogs");
        QTest::addColumn<QStringList>("visited");
        QTest::newRow("new login lands on the home route")
            << false << QStringList{"Password Changed Successfully"} << QStringList{"/home"};
        QTest::newRow("new login refused: error, then the login screen")
            << true << QStringList{"Password Changed Successfully", kGeneric} << QStringList{"/login"};
    }
    void reloginPath()
    {
        QFETCH(bool, refuseNewLogin);
        QFETCH(QStringList, dialogs);
        QFETCH(QStringList, visited);
        LoginStack s;
        s.manualLogin();
        // The starting condition for the whole case: the login has to point to the change screen,
        // or the steps below would test something else.
        QCOMPARE(s.auth().state().postLoginRoute, std::optional<QString>("/change-password"));
        QObject view;
        auto* controller = new ForcedPasswordChangeController(s.container(), &view);
        QCOMPARE(controller->lockedCurrentPassword(), std::optional<QString>(kOldPassword));
        // Set after the manual login, which must succeed. From here on it affects just the
        // automatic login that follows the change.
        s.refuseLogin = refuseNewLogin;

        // The arguments are the current password, the new one and its confirmation. The first
        // comes from the controller, as on a form where the user isn't asked for it.
        runTask(controller->submit(*controller->lockedCurrentPassword(), kNewPassword, kNewPassword));

        QStringList shown;
        for (const ShownDialog& d : s.dialogs)
            shown << d.message;
        // Compares texts and their order: in the refused row the success dialog still comes first
        // and the error second.
        QCOMPARE(shown, dialogs);
        QCOMPARE(s.dialogs[0].status, AppDialogStatus::success);
        QCOMPARE(s.dialogs[0].actions, QStringList{"Ok"});
        // Five seconds, compared as 5000 ms. An unset value would fail too, since the expected
        // side is a filled optional.
        QCOMPARE(s.dialogs[0].autoDismiss, std::optional<std::chrono::milliseconds>(std::chrono::seconds(5)));
        QCOMPARE(s.visited, visited);

        // The body travels sealed, so it is opened before its fields are compared.
        const Json change = openSealed(s.backend.only(QStringLiteral("account/password")).body);
        QCOMPARE(change.at("current_password"), Json(kOldPassword));
        QCOMPARE(change.at("new_password"), Json(kNewPassword));
        QCOMPARE(change.at("confirm_password"), Json(kNewPassword));

        // The automatic login sends the new password and says it was not typed.
        const QList<Json> logins = s.loginBodies();
        // Entry 0 is the manual login and entry 1 the automatic one. The size is checked first
        // because the next lines index into the list.
        QCOMPARE(logins.size(), 2);
        QCOMPARE(logins[1].at("password"), Json(kNewPassword));
        QCOMPARE(logins[1].at("is_manual_login"), Json(false));
        // The stored login holds the new password whatever the new login did.
        QCOMPARE(runTask(s.credentials->readCredentials())->password, kNewPassword);

        // The channels are cleared for the change in both rows. The "await" step follows just when
        // the new login succeeds, since a refused one leaves no session to connect for.
        const QStringList expectedChannels = refuseNewLogin ? QStringList{"clear"} : QStringList{"clear", "await"};
        QCOMPARE(s.channels, expectedChannels);
        // The peak proves that a loader was shown at all. The zero below then proves it was taken
        // down again, which a count of zero alone could not.
        QVERIFY(s.loaderPeak >= 1);
        QCOMPARE(s.loaderCount(), 0);
        QVERIFY(!controller->isSubmitting());
        // An automatic login keeps no password for a later change.
        QVERIFY(!s.auth().takeManualLoginPassword());
    }

    // A refused change keeps the user on the form, the message where it belongs,
    // and the notification channels connected again.
    void refusals_data()
    {
        // In each row exactly one of the three text columns is filled: the message must appear in
        // that place and the other two must stay empty.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("currentError");
        QTest::addColumn<QString>("newError");
        QTest::addColumn<QString>("dialog");
        // This row and the next share status 400, so the text of the reply has to decide which
        // field gets the message.
        QTest::newRow("wrong current password") << 400 << QByteArray(R"({"error":"Current password is incorrect."})")
                                                << "Current password is incorrect." << "" << "";
        QTest::newRow("mismatch") << 400 << QByteArray(R"({"error":"Passwords do not match."})") << ""
                                  << "Passwords do not match." << "";
        QTest::newRow("same password") << 422
                                       << QByteArray(R"({"error":"New password must be different from your current password."})")
                                       << "" << "New password must be different from your current password." << "";
        // A 422 without a text still belongs to the new password field, with a fallback message in
        // place of the missing one.
        QTest::newRow("rule without text") << 422 << QByteArray("{}") << "" << "Server error" << "";
        // Neither this nor the server failure concerns a particular field, so both are shown as a
        // dialog.
        QTest::newRow("rate limit") << 429 << QByteArray("{}") << "" << ""
                                    << "Too many attempts. Please try again in a few minutes.";
        QTest::newRow("server failure") << 500 << QByteArray("{}") << "" << "" << kGeneric;
    }
    void refusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, currentError);
        QFETCH(QString, newError);
        QFETCH(QString, dialog);
        LoginStack s;
        s.passwordReply = TestReply{status, reply};
        s.manualLogin();
        QObject view;
        auto* controller = new ForcedPasswordChangeController(s.container(), &view);
        runTask(controller->submit(kOldPassword, kNewPassword, kNewPassword));

        // A missing error and an empty text count as the same here, which lets the table use ""
        // for "no message".
        QCOMPARE(controller->currentPasswordError().value_or(QString()), currentError);
        QCOMPARE(controller->newPasswordError().value_or(QString()), newError);
        QCOMPARE(s.dialogs.size(), dialog.isEmpty() ? 0 : 1);
        if (!dialog.isEmpty()) {
            QCOMPARE(s.dialogs[0].message, dialog);
            QCOMPARE(s.dialogs[0].status, AppDialogStatus::error);
            QCOMPARE(s.dialogs[0].actions, QStringList{"Ok"});
        }
        QVERIFY(s.visited.isEmpty());
        // One login is the manual one. A second would mean that the automatic login ran although
        // the change was refused.
        QCOMPARE(s.loginBodies().size(), 1);
        // The clear comes first and the connect undoes it. Without the second step a refused
        // change would leave the user without notifications.
        QCOMPARE(s.channels, (QStringList{"clear", "connect:buyer:7"}));
        // The stored login must keep the password that the backend still accepts.
        QCOMPARE(runTask(s.credentials->readCredentials())->password, kOldPassword);
        QCOMPARE(s.loaderCount(), 0);

        // The next submit starts without the old messages; editing the current password drops its error.
        controller->clearCurrentPasswordError();
        QVERIFY(!controller->currentPasswordError());
    }

    void withoutKeyBundleNothingIsSent()
    {
        // The false leaves out the key bundle that sealing the request body depends on.
        LoginStack s(false);
        s.manualLogin();
        QObject view;
        auto* controller = new ForcedPasswordChangeController(s.container(), &view);
        runTask(controller->submit(kOldPassword, kNewPassword, kNewPassword));
        // The change gives up before sending anything, so no password leaves in readable form.
        QCOMPARE(s.backend.count(QStringLiteral("account/password")), 0);
        QCOMPARE(s.dialogs.size(), 1);
        QCOMPARE(s.dialogs[0].message, kGeneric);
        QVERIFY(!controller->currentPasswordError() && !controller->newPasswordError());
        // The channels were cleared even though no request went out, so this way out has to
        // connect them again as well.
        QCOMPARE(s.channels, (QStringList{"clear", "connect:buyer:7"}));
        QCOMPARE(s.loaderCount(), 0);
    }

    // The manual login's password is handed over once; a second view asks for it.
    void lockedPasswordIsTakenOnce()
    {
        LoginStack s;
        s.manualLogin();
        QObject view;
        // Building this controller already takes the password. The second one, on the same
        // container, finds none and has to show the field.
        auto* first = new ForcedPasswordChangeController(s.container(), &view);
        QVERIFY(!first->showCurrentPasswordField());
        auto* second = new ForcedPasswordChangeController(s.container(), &view);
        QVERIFY(second->showCurrentPasswordField());
        QVERIFY(!second->lockedCurrentPassword());
    }

    void withoutUserGoesToLogin()
    {
        // There is no manual login here, so the controller starts with neither a user nor a
        // password to pick up.
        LoginStack s;
        QObject view;
        auto* controller = new ForcedPasswordChangeController(s.container(), &view);
        QVERIFY(controller->showCurrentPasswordField());
        runTask(controller->submit(kOldPassword, kNewPassword, kNewPassword));
        QCOMPARE(s.visited, QStringList{"/login"});
        // Counts requests of every kind: the missing user is noticed before the first call, not
        // through a refusal by the backend.
        QCOMPARE(s.backend.server.requests().size(), 0);
    }

    // The view going away during the change: the change completes, nothing is shown or navigated.
    void viewRemovedMeanwhile()
    {
        LoginStack s;
        s.manualLogin();
        // On the heap, unlike in the other cases, because it has to be deleted in the middle of
        // the change.
        auto* view = new QObject;
        auto* controller = new ForcedPasswordChangeController(s.container(), view);
        auto pending = startTask(controller->submit(kOldPassword, kNewPassword, kNewPassword));
        // The change is still under way at this point. After this line the case uses the pending
        // task and the stack, and no longer touches the controller.
        delete view;
        // Waiting runs the event loop, which the reply needs in order to arrive.
        QTRY_VERIFY(pending->done);
        QVERIFY(!pending->error);
        QCOMPARE(s.backend.count(QStringLiteral("account/password")), 1);
        QVERIFY(s.dialogs.isEmpty());
        QVERIFY(s.visited.isEmpty());
        // The loader belongs to the application, not to the view, so it has to be released even
        // when nobody is left to see the result.
        QCOMPARE(s.loaderCount(), 0);
        QVERIFY(!s.container().read(initialPasswordMigrationProvider.key()).state());
    }

    void noPasswordInTheLog()
    {
        // Created before the login, so that lines logged while logging in are covered as well.
        LogCapture log;
        LoginStack s;
        s.manualLogin();
        QObject view;
        auto* controller = new ForcedPasswordChangeController(s.container(), &view);
        runTask(controller->submit(kOldPassword, kNewPassword, kNewPassword));
        // Shows that the whole path ran. Had the change stopped early, a log without passwords
        // would prove little.
        QCOMPARE(s.visited, QStringList{"/home"});
        QVERIFY(!log.contains(kOldPassword));
        QVERIFY(!log.contains(kNewPassword));
        QVERIFY(!log.contains(kUserEmail));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestForcedPasswordChange)
#include "tst_forced_password_change.moc"
