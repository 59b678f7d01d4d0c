/*
 * Walks the password-reset screen through its e-mail, code and new-password steps with key and
 * mouse events, against a backend that answers from a table. Screen sets up the window, the
 * providers and the service over that backend, and its helpers advance the flow by filling in each
 * form. Tests tell the current step by the type of the step view, count requests by function name
 * and read navigations from `visited`. Replies take event-loop turns, so a change of step is
 * polled for. The flow's state is held in the container and can outlast a screen widget.
 */
#include "core/config/runtime_client.h"
#include "features/auth_onboarding/auth_navigation.h"
#include "features/auth_onboarding/forgot_password_notifier.h"
#include "features/auth_onboarding/forgot_password_service.h"
#include "features/onboarding/create_password_controller.h"
#include "ui/desktop/chrome/app_header.h"
#include "ui/desktop/common/change_password_form.h"
#include "ui/desktop/forgot_password/account_screens.h"
#include "ui/desktop/forgot_password/forgot_password_screen.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/responsive/ui_scale.h"

#include "../../../features/account/account_test_support.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The window as the app builds it: a top-level window holding the "appRoot" view with its UiScale.
struct Screen {
    // Declaration order is relied on: the container's service gets its client from `backend`, and
    // the window, with the screen in it, is destroyed before the container.
    FunctionsBackend backend;
    QHash<QString, TestReply> replies;
    QStringList visited;
    ProviderContainer container;
    QWidget window;
    QWidget* root;
    ForgotPasswordScreen* screen = nullptr;

    explicit Screen(AppEnv env = AppEnv::production)
        : container({keyBundle(true),
                     forgotPasswordServiceProvider.overrideWith(
                         [this](Ref&) { return std::make_shared<ForgotPasswordService>(backend.client()); }),
                     clientConfigProvider.overrideWith([](Ref&) {
                         ClientConfig config;
                         config.id = QStringLiteral("mardex");
                         config.name = QStringLiteral("Mardex");
                         return std::make_shared<ValueNotifier<ClientConfig>>(config);
                     }),
                     appEnvProvider.overrideWith([env](Ref&) { return std::make_shared<ValueNotifier<AppEnv>>(env); })})
    {
        // The table is read when a request comes in, so a test can still add its own reply after
        // construction. A function without an entry gets an empty JSON object, which counts as
        // success when the password is saved.
        backend.handler = [this](const QString& function, const RecordedRequest&) {
            return replies.value(function, TestReply::json(Json::object()));
        };
        // The default answer for a code; a test replaces it by inserting under the same key before
        // the code is submitted.
        replies.insert(QStringLiteral("auth/password-reset/verification"), TestReply::json(Json{{"reset_token", "reset-1"}}));
        setAuthNavigator([this](const QString& location) { visited << location; });
        window.resize(1440, 900);
        root = new QWidget(&window);
        root->setObjectName(QStringLiteral("appRoot"));
        // The window has no layout, so the root keeps the size it gets here. That is why the
        // resize comes first.
        root->setGeometry(window.rect());
        new UiScale(root);
        new QVBoxLayout(root);
        root->layout()->setContentsMargins(0, 0, 0, 0);
        open();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // The navigator is set through a free function and captures `this`. Left in place, it would
    // write to a destroyed Screen on the next navigation.
    ~Screen() { setAuthNavigator({}); }

    // A new screen in place of the old one, as the router builds it.
    void open()
    {
        // Deleting a widget also takes it out of its layout, so the new screen does not share the
        // root with the old one.
        if (screen)
            delete screen;
        // The registry serves only to check that both names get registered; the screen is
        // constructed directly.
        ScreenRegistry registry;
        registerAccountScreens(registry);
        QVERIFY(registry.hasScreen(QStringLiteral("forgot-password")));
        QVERIFY(registry.hasScreen(QStringLiteral("change-password")));
        screen = new ForgotPasswordScreen(container, root);
        root->layout()->addWidget(screen);
        screen->show();
    }

    ForgotPasswordNotifier& flow() { return container.read(forgotPasswordProvider.key()); }
    int count(const char* function) const { return backend.count(QString::fromLatin1(function)); }
    // Null when a step of another type is showing, which is how the tests tell the steps apart and
    // wait for a change.
    template <typename Step>
    Step* step() const
    {
        return qobject_cast<Step*>(screen->stepView());
    }
    static QLineEdit* editorOf(FormInputField* field) { return field->editor(); }

    // Expects the e-mail step to be showing. A failed QVERIFY returns from this helper alone, so
    // the calling test still goes on.
    void toCodeStep()
    {
        auto* email = step<EmailStepView>();
        QVERIFY(email);
        QTest::keyClicks(editorOf(email->field()), QStringLiteral("ann@acme.io"));
        QTest::mouseClick(email->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(step<OtpStepView>());
    }
    // Also starts at the e-mail step, since it calls toCodeStep() first. The verification reply
    // must be a success, or the last wait runs out.
    void toPasswordStep()
    {
        toCodeStep();
        auto* otp = step<OtpStepView>();
        QTest::keyClicks(editorOf(otp->field()), QStringLiteral("123456"));
        QTest::mouseClick(otp->submitButton(), Qt::LeftButton);
        QTRY_VERIFY(step<NewPasswordStepView>());
    }
};

} // namespace

class TestForgotPasswordScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emailStep()
    {
        Screen s;
        auto* email = s.step<EmailStepView>();
        QVERIFY(email);
        QCOMPARE(email->objectName(), QStringLiteral("forgot-password-email"));
        QVERIFY(email->helpText().contains(QStringLiteral("you will receive an email from Mardex. That email")));
        QTRY_VERIFY(s.editorOf(email->field())->hasFocus());

        // The domain has no dot yet, so the form does not accept the address. Enter and the button
        // are both tried because each can submit, and the event pass lets a queued request go out
        // before zero is counted.
        QTest::keyClicks(s.editorOf(email->field()), QStringLiteral("ann@acme"));
        QVERIFY(!email->submitButton()->isEnabled());
        QTest::keyClick(s.editorOf(email->field()), Qt::Key_Return);
        QTest::mouseClick(email->submitButton(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(s.count("auth/password-reset"), 0);

        QTest::keyClicks(s.editorOf(email->field()), QStringLiteral(".io"));
        QVERIFY(email->submitButton()->isEnabled());
        // Enter reaches the field and the step: one request all the same.
        QTest::keyClick(s.editorOf(email->field()), Qt::Key_Return);
        QTRY_VERIFY(s.step<OtpStepView>());
        QCOMPARE(s.count("auth/password-reset"), 1);
        QCOMPARE(s.backend.only(QStringLiteral("auth/password-reset")).json().value(), (Json{{"email", "ann@acme.io"}}));
    }

    void codeStep()
    {
        Screen s;
        s.toCodeStep();
        auto* otp = s.step<OtpStepView>();
        QCOMPARE(otp->objectName(), QStringLiteral("forgot-password-otp"));
        QVERIFY(otp->helpText().contains(QStringLiteral("emailed to ann@acme.io. Enter the OTP")));
        QTRY_VERIFY(s.editorOf(otp->field())->hasFocus());
        // A code has just been mailed, so the link starts with its "sent" text and not with the
        // offer to send again.
        QCOMPARE(otp->resendLabel(), QStringLiteral("Code re-sent. Please check your email."));
        // The link has room for its whole text.
        QCOMPARE(qobject_cast<QLabel*>(otp->resendLink())->text(), QStringLiteral("Code re-sent. Please check your email."));

        // Letters are dropped: 1a2b3c4d5 leaves 12345, one digit short of a full code, so the
        // button stays off. The edit also brings back the label that offers a new code.
        QTest::keyClicks(s.editorOf(otp->field()), QStringLiteral("1a2b3c4d5"));
        QCOMPARE(s.editorOf(otp->field())->text(), QStringLiteral("12345"));
        QVERIFY(!otp->submitButton()->isEnabled());
        QCOMPARE(otp->resendLabel(), QStringLiteral("Re-Send Code"));

        QTest::mouseClick(otp->resendLink(), Qt::LeftButton);
        // The first request came from the e-mail step, the second from this press. While the link
        // shows its "sent" text, a further press must leave the count at two.
        QTRY_COMPARE(s.count("auth/password-reset"), 2);
        QTRY_COMPARE(otp->resendLabel(), QStringLiteral("Code re-sent. Please check your email."));
        QTest::mouseClick(otp->resendLink(), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(s.count("auth/password-reset"), 2);

        // The 6 completes the code, and the 7 is cut off by the six-digit limit.
        QTest::keyClicks(s.editorOf(otp->field()), QStringLiteral("67"));
        QCOMPARE(s.editorOf(otp->field())->text(), QStringLiteral("123456"));
        QVERIFY(otp->submitButton()->isEnabled());
        QCOMPARE(s.step<OtpStepView>(), otp); // the same component: nothing typed was lost
    }

    void wrongCodeStaysOnTheCodeStep()
    {
        Screen s;
        s.replies.insert(QStringLiteral("auth/password-reset/verification"), TestReply{400, R"({"error":"bad"})"});
        s.toCodeStep();
        auto* otp = s.step<OtpStepView>();
        QTest::keyClicks(s.editorOf(otp->field()), QStringLiteral("123456"));
        // Key_Enter is the keypad key, whereas the e-mail test uses Key_Return. It too must lead
        // to a single request.
        QTest::keyClick(s.editorOf(otp->field()), Qt::Key_Enter);
        QTRY_COMPARE(otp->errorText(), QStringLiteral("Invalid verification code provided, please try again."));
        QVERIFY(otp->field()->hasError());
        QCOMPARE(s.count("auth/password-reset/verification"), 1);
    }

    // A failed save: the e-mail step again, with the error under an empty field until the first edit.
    void failedSaveRestartsAtTheEmailStep()
    {
        Screen s;
        // Inserted before the flow starts, so it is in place when the password is saved. The 429
        // status leads to the "too many attempts" text checked below.
        s.replies.insert(QStringLiteral("auth/password-reset/set-password"), TestReply{429, "{}"});
        s.toPasswordStep();
        auto* password = s.step<NewPasswordStepView>();
        QCOMPARE(password->objectName(), QStringLiteral("forgot-password-password"));
        QVERIFY(!password->submitButton()->isEnabled());
        KitLineEdit* first = password->fields()->newField()->editor();
        KitLineEdit* second = password->fields()->confirmField()->editor();
        first->setFocus();
        QTest::keyClicks(first, QStringLiteral("Newpass1!"));
        second->setFocus();
        // One character short of the first entry, so the two differ and the button stays off until
        // the "!" is added.
        QTest::keyClicks(second, QStringLiteral("Newpass1"));
        QVERIFY(!password->submitButton()->isEnabled());
        QTest::keyClicks(second, QStringLiteral("!"));
        QVERIFY(password->submitButton()->isEnabled());
        QTest::mouseClick(password->submitButton(), Qt::LeftButton);

        QTRY_VERIFY(s.step<EmailStepView>());
        auto* email = s.step<EmailStepView>();
        QCOMPARE(s.editorOf(email->field())->text(), QString());
        QCOMPARE(email->errorText(), QStringLiteral("Too many attempts. Please try again later."));
        QTRY_VERIFY(s.editorOf(email->field())->hasFocus());
        QTest::keyClicks(s.editorOf(email->field()), QStringLiteral("a"));
        QCOMPARE(email->errorText(), QString());
        QVERIFY(s.visited.isEmpty());
    }

    // Saving leaves for the login screen; the next visit starts afresh.
    void savedPasswordLeavesForLogin()
    {
        Screen s;
        s.toPasswordStep();
        auto* password = s.step<NewPasswordStepView>();
        KitLineEdit* first = password->fields()->newField()->editor();
        KitLineEdit* second = password->fields()->confirmField()->editor();
        first->setFocus();
        QTest::keyClicks(first, QStringLiteral("Newpass1!"));
        second->setFocus();
        QTest::keyClicks(second, QStringLiteral("Newpass1!"));
        // Return in the second field submits the form without the button. The exact comparison of
        // `visited` shows that the screen navigates once and nowhere else.
        QTest::keyClick(second, Qt::Key_Return);
        QTRY_COMPARE(s.visited, QStringList{"/login"});
        QCOMPARE(s.count("auth/password-reset/set-password"), 1);
        // The next screen reads the same container, so the flow has to be back at its default
        // state, or the old step would show up again.
        QCOMPARE(s.flow().state(), ForgotPasswordState{});

        s.open();
        auto* email = s.step<EmailStepView>();
        QVERIFY(email);
        QCOMPARE(s.editorOf(email->field())->text(), QString());
    }

    void cancelResetOnEveryStep_data()
    {
        QTest::addColumn<int>("step");
        QTest::newRow("e-mail") << 0;
        QTest::newRow("code") << 1;
        QTest::newRow("new password") << 2;
    }
    void cancelResetOnEveryStep()
    {
        QFETCH(int, step);
        Screen s;
        // Step 0 needs no preparation, because a new Screen opens on the e-mail step.
        if (step == 1)
            s.toCodeStep();
        if (step == 2)
            s.toPasswordStep();
        QWidget* link = step == 0 ? s.step<EmailStepView>()->cancelLink()
            : step == 1           ? s.step<OtpStepView>()->cancelLink()
                                  : s.step<NewPasswordStepView>()->cancelLink();
        QTest::mouseClick(link, Qt::LeftButton);
        // Checked without polling: cancelling has to navigate and reset the flow within the click
        // itself.
        QCOMPARE(s.visited, QStringList{"/login"});
        QCOMPARE(s.flow().state(), ForgotPasswordState{});
    }

    void environmentBadge_data()
    {
        QTest::addColumn<AppEnv>("env");
        QTest::addColumn<QString>("badge");
        QTest::newRow("production: none") << AppEnv::production << "";
        QTest::newRow("demo") << AppEnv::demo << "Demo";
        QTest::newRow("staging") << AppEnv::staging << "Staging";
    }
    void environmentBadge()
    {
        QFETCH(AppEnv, env);
        QFETCH(QString, badge);
        // The provider override captures the environment by value, so it has to be passed in at
        // construction.
        Screen s(env);
        QCOMPARE(s.screen->view()->header()->badgeText().value_or(QString()), badge);
        QVERIFY(!s.screen->view()->header()->isFullForm());
    }
};

FERROLYN_TEST_MAIN(TestForgotPasswordScreen)
#include "tst_forgot_password_screen.moc"
