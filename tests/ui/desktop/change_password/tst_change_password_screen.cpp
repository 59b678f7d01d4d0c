/*
 * Drives the forced password change from key presses and mouse clicks down to the request the
 * backend receives. A fixture first logs in, either by hand or as a restored session, then builds
 * the screen over that login and shows it in a window. The tests then read the outcome from the
 * login stack: the opened request body, the routes visited and the dialogs shown. The backend's
 * answer is chosen when the fixture is built, before the form is submitted, and results are
 * awaited because they arrive through the event loop.
 */
#include "features/auth_onboarding/forced_password_controller.h"
#include "features/onboarding/create_password_controller.h"
#include "ui/desktop/change_password/change_password_screen.h"
#include "ui/desktop/chrome/app_header.h"
#include "ui/desktop/common/change_password_form.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/responsive/ui_scale.h"

#include "../../../features/account/login_stack_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Decides whether the login left a typed password behind. After manualLogin the form hides the
// current password field; after restoredSession it has to ask for it.
enum class Arrival { manualLogin, restoredSession };

// The forced change screen in the app's widget tree, over the real login holder.
struct Screen {
    // Declared first so that it is destroyed last: the screen is built from its container and
    // lives inside the window below.
    LoginStack stack;
    QWidget window;
    QWidget* root;
    ChangePasswordScreen* screen = nullptr;

    // The status and body are the backend's answer to the password change. The defaults let it
    // succeed.
    explicit Screen(Arrival arrival, int passwordStatus = 200, QByteArray passwordReply = "{}")
    {
        // Set before the login and the screen, so the answer is in place whatever they start.
        stack.passwordReply = TestReply{passwordStatus, passwordReply};
        if (arrival == Arrival::manualLogin)
            stack.manualLogin();
        else // the session came back without typing: an automatic login keeps no password
            runTask(stack.auth().submit(LoginSubmission{kUserEmail, kOldPassword}, true));
        window.resize(1440, 900);
        root = new QWidget(&window);
        root->setObjectName(QStringLiteral("appRoot"));
        root->setGeometry(window.rect());
        new UiScale(root);
        auto* layout = new QVBoxLayout(root);
        layout->setContentsMargins(0, 0, 0, 0);
        // Built only after the login, so the screen finds the session in the state the test asked
        // for.
        screen = new ChangePasswordScreen(stack.container(), root);
        layout->addWidget(screen);
        // isVisible is true only when all parents are shown too, so the visibility checks in the
        // tests depend on this.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    ChangePasswordForm* form() const { return screen->view()->form(); }
    // Focus moves before each text is typed, so the first field is left the way a user leaves it.
    // The two texts may differ, as the form has to compare them.
    void typeNew(const QString& password, const QString& confirm)
    {
        KitLineEdit* first = form()->passwordFields()->newField()->editor();
        KitLineEdit* second = form()->passwordFields()->confirmField()->editor();
        first->setFocus();
        QTest::keyClicks(first, password);
        second->setFocus();
        QTest::keyClicks(second, confirm);
    }
    // Adds to what the field already holds: "12345" followed by "6" gives "123456".
    void typeCurrent(const QString& text)
    {
        QLineEdit* editor = form()->currentPasswordField()->editor();
        editor->setFocus();
        QTest::keyClicks(editor, text);
    }
    // The visible red message and whether it sits above the new-password fields.
    std::optional<std::pair<QString, bool>> shownError() const
    {
        for (QLabel* label : form()->findChildren<QLabel*>()) {
            // An error is recognised by its look: a visible label with text in a colour other than
            // white. Only direct children of the form count, so labels inside the input fields are
            // passed over. Restyling the form's plain labels away from white would make this pick
            // the wrong one.
            if (label->isVisible() && !label->text().isEmpty() && label->palette().color(QPalette::WindowText) != Qt::white
                && label->parentWidget() == form()) {
                // y() is relative to the parent widget, so this comparison relies on the password
                // fields sitting directly in the form as well.
                const bool aboveNewFields = label->y() < form()->passwordFields()->y();
                return std::make_pair(label->text(), aboveNewFields);
            }
        }
        return std::nullopt;
    }
};

} // namespace

class TestChangePasswordScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // After a manual login the current password is not asked again: the typed one is sent.
    void afterManualLogin()
    {
        Screen s(Arrival::manualLogin);
        QVERIFY(!s.form()->currentPasswordField()->isVisible());
        QVERIFY(!s.screen->view()->header()->badgeText());
        QVERIFY(!s.screen->view()->header()->isFullForm());
        s.typeNew(kNewPassword, kNewPassword);
        QVERIFY(s.form()->submitButton()->isEnabled());
        QTest::mouseClick(s.form()->submitButton(), Qt::LeftButton);
        // The route changes only after the reply has gone through the event loop, so this polls.
        // The request is looked up afterwards, when it has surely been sent.
        QTRY_COMPARE(s.stack.visited, QStringList{"/home"});
        const Json change = openSealed(s.stack.backend.only(QStringLiteral("account/password")).body);
        // No current password was typed into the form, so this value can only come from the login.
        QCOMPARE(change.at("current_password"), Json(kOldPassword));
        QCOMPARE(change.at("new_password"), Json(kNewPassword));
        QCOMPARE(s.stack.dialogs.size(), 1);
        QCOMPARE(s.stack.dialogs[0].message, QStringLiteral("Password Changed Successfully"));
    }

    // Without a typed login the current password is asked for and needs 6 characters.
    void afterRestoredSession()
    {
        Screen s(Arrival::restoredSession);
        QVERIFY(s.form()->currentPasswordField()->isVisible());
        // The new passwords are filled in first, which leaves the length of the current one as the
        // only thing that holds the button back: five characters keep it disabled, the sixth
        // enables it.
        s.typeNew(kNewPassword, kNewPassword);
        s.typeCurrent(QStringLiteral("12345"));
        QVERIFY(!s.form()->submitButton()->isEnabled());
        s.typeCurrent(QStringLiteral("6"));
        QVERIFY(s.form()->submitButton()->isEnabled());
        QTest::mouseClick(s.form()->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(s.stack.visited, QStringList{"/home"});
        const Json change = openSealed(s.stack.backend.only(QStringLiteral("account/password")).body);
        QCOMPARE(change.at("current_password"), Json("123456"));
    }

    // Both rows are sent with status 400, so the text in the body is all that tells the two
    // refusals apart.
    void refusalShowsBesideTheRightField_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("underCurrent");
        QTest::newRow("wrong current password") << QByteArray(R"({"error":"Current password is incorrect."})")
                                                << "Current password is incorrect." << true;
        QTest::newRow("mismatch") << QByteArray(R"({"error":"Passwords do not match."})") << "Passwords do not match."
                                  << false;
    }
    void refusalShowsBesideTheRightField()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QString, message);
        QFETCH(bool, underCurrent);
        // A restored session is needed, because only then is the current password field on screen
        // to show an error under.
        Screen s(Arrival::restoredSession, 400, reply);
        s.typeNew(kNewPassword, kNewPassword);
        s.typeCurrent(QStringLiteral("old-secret"));
        QTest::mouseClick(s.form()->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(s.shownError().has_value());
        QCOMPARE(s.shownError()->first, message);
        QCOMPARE(s.shownError()->second, underCurrent);
        QVERIFY(s.stack.dialogs.isEmpty());
        QVERIFY(s.stack.visited.isEmpty());
        if (underCurrent) {
            // Editing the current password takes its error away.
            s.typeCurrent(QStringLiteral("x"));
            QTRY_VERIFY(!s.shownError().has_value());
        }
    }

    // Too many attempts: the dialog, and the form as it was.
    void rateLimitKeepsTheForm()
    {
        // The body stays the default "{}", so the text expected in the dialog can't come from the
        // server.
        Screen s(Arrival::manualLogin, 429);
        s.typeNew(kNewPassword, kNewPassword);
        QTest::mouseClick(s.form()->submitButton(), Qt::LeftButton);
        QTRY_COMPARE(s.stack.dialogs.size(), 1);
        QCOMPARE(s.stack.dialogs[0].message, QStringLiteral("Too many attempts. Please try again in a few minutes."));
        // Polled because the button may come back only after the dialog was recorded. The typed
        // password must still be there, so the user can try again without retyping.
        QTRY_VERIFY(s.form()->submitButton()->isEnabled());
        QCOMPARE(s.form()->passwordController()->password(), kNewPassword);
        QVERIFY(!s.shownError());
        QVERIFY(s.stack.visited.isEmpty());
    }
};

FERROLYN_TEST_MAIN(TestChangePasswordScreen)
#include "tst_change_password_screen.moc"
