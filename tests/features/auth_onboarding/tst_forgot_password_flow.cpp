/*
 * Takes the forgotten-password flow through its steps of e-mail, code and new password, and checks
 * the state, the messages and the requests at each one. ForgotFlow connects the pieces: the
 * notifier calls the service, the service sends through the client of a loopback backend, and the
 * backend answers from a table that a case can change. Each step needs what the one before it left
 * in the state, first the address and then the reset token, so cases move forward with toCodeStep
 * and toPasswordStep. Further cases cover overlapping calls, a cancel in mid-call and what reaches
 * the log.
 */
#include "core/loading/submit_guard.h"
#include "core/network/network_seams.h"
#include "core/network/session_recovery.h"
#include "features/auth_onboarding/forgot_password_notifier.h"
#include "features/auth_onboarding/forgot_password_service.h"

#include "../account/account_test_support.h"
#include "support/async_test.h"
#include "support/expect_thrown.h"
#include "support/log_capture.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The fallback for failures that have no message of their own. It is compared as a whole, so the
// wording has to match the application's.
const QString kGenericFailure = QStringLiteral("Something went wrong. Please try again in sometime");

// The flow over a loopback backend; replies are given per function.
struct ForgotFlow {
    // Declared before the container, and so destroyed after it: the service in the container uses
    // this backend's client.
    FunctionsBackend backend;
    QHash<QString, TestReply> replies;
    // Counts calls of the session refresher. Cases expect zero, because a 401 in this flow
    // concerns the code or the reset token and not a login session.
    int refreshes = 0;
    ProviderContainer container;
    // Refers to an object inside the container, so it must stay declared after it: members are
    // initialised in the order of declaration.
    ForgotPasswordNotifier& flow;

    // Passing false gives a container without a key bundle, for the case in which sealing a body
    // is impossible.
    explicit ForgotFlow(bool bundle = true)
        : container({keyBundle(bundle), forgotPasswordServiceProvider.overrideWith([this](Ref&) {
                         return std::make_shared<ForgotPasswordService>(backend.client());
                     })}),
          flow(container.read(forgotPasswordProvider.key()))
    {
        // A function without an entry in the table gets an empty JSON object. That is enough for
        // the code request and the save, but not for the verification, which has to return a
        // token.
        backend.handler = [this](const QString& function, const RecordedRequest&) {
            return replies.value(function, TestReply::json(Json::object()));
        };
        // The token that later expectations name. Inserting again under the same key replaces this
        // reply, which is how a case sets up a refusal.
        replies.insert(QStringLiteral("auth/password-reset/verification"), TestReply::json(Json{{"reset_token", "reset-1"}}));
        // The refresher is set outside this object but captures it, so it must not stay in place
        // once the object is gone. The destructor resets it for that reason.
        configureSessionRefresher([this]() -> QCoro::Task<QString> {
            ++refreshes;
            co_return QStringLiteral("fresh");
        });
        // Lets events that are already queued run before the case begins.
        QCoreApplication::processEvents();
    }
    ~ForgotFlow() { resetSessionRecoveryForTesting(); }

    const ForgotPasswordState& state() const { return flow.state(); }
    int count(const char* function) const { return backend.count(QString::fromLatin1(function)); }
    void toCodeStep() { runTask(flow.submitEmail(QStringLiteral("ann@acme.io"))); }
    // The name gives the goal, not a guarantee: when the verification is refused, the flow stays
    // on the code step, and verification() relies on that.
    void toPasswordStep()
    {
        toCodeStep();
        runTask(flow.submitOtp(QStringLiteral("123456")));
    }
};

} // namespace

class TestForgotPasswordFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One failure can need two texts. When a code is checked, 400 and 401 mean that it was wrong;
    // when a code is requested there is none yet to be wrong, so the same statuses give the
    // general message.
    void errorMap_data()
    {
        QTest::addColumn<int>("status"); // 0: no reply
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("codeRequestText");
        const QString invalid = QStringLiteral("Invalid verification code provided, please try again.");
        const QString rate = QStringLiteral("Too many attempts. Please try again later.");
        const QString network = QStringLiteral("Network error. Please check your connection and try again.");
        QTest::newRow("429") << 429 << "rate" << rate << rate;
        QTest::newRow("401") << 401 << "unauthorized" << invalid << kGenericFailure;
        QTest::newRow("400") << 400 << "server" << invalid << kGenericFailure;
        // The same exception type as in the 400 row, so the status inside it has to make the
        // difference.
        QTest::newRow("404") << 404 << "server" << kGenericFailure << kGenericFailure;
        QTest::newRow("500") << 500 << "server" << kGenericFailure << kGenericFailure;
        QTest::newRow("time-out") << 0 << "timeout" << network << network;
        QTest::newRow("lost connection") << 0 << "network" << network << network;
        QTest::newRow("unknown") << 0 << "unknown" << kGenericFailure << kGenericFailure;
    }
    void errorMap()
    {
        QFETCH(int, status);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        QFETCH(QString, codeRequestText);
        // The status is used for the "server" kind alone. The 429 and 401 rows build exceptions of
        // their own types, and there the number just names the row.
        std::shared_ptr<ApiException> error;
        if (kind == QLatin1String("rate"))
            error = std::make_shared<RateLimitException>();
        else if (kind == QLatin1String("unauthorized"))
            error = std::make_shared<UnauthorizedException>();
        else if (kind == QLatin1String("server"))
            error = std::make_shared<ServerApiException>(status, Json::object(), QStringLiteral("POST /x"), std::nullopt);
        else if (kind == QLatin1String("timeout"))
            error = std::make_shared<TimeoutApiException>();
        else if (kind == QLatin1String("network"))
            error = std::make_shared<NetworkException>();
        else
            error = std::make_shared<UnknownApiException>();
        // This text is found in two steps, from the exception to a kind of error and from there to
        // the words. The one below comes straight from the exception.
        QCOMPARE(forgotPasswordErrorText(forgotPasswordErrorFor(*error)), text);
        QCOMPARE(codeRequestErrorText(*error), codeRequestText);
    }

    // Method, path, body and authorisation of the three calls.
    void callsOnTheWire()
    {
        ForgotFlow f;
        f.toPasswordStep();
        runTask(f.flow.submitNewPassword(QStringLiteral("Newpass1!")));
        QVERIFY(f.state().completed);

        const RecordedRequest request = f.backend.only(QStringLiteral("auth/password-reset"));
        QCOMPARE(request.method, QStringLiteral("POST"));
        // The address goes out as plain JSON, while the bodies of the next two calls are sealed.
        // That is why this step also works without a key bundle.
        QCOMPARE(request.json().value(), (Json{{"email", "ann@acme.io"}}));

        const RecordedRequest verify = f.backend.only(QStringLiteral("auth/password-reset/verification"));
        QCOMPARE(verify.method, QStringLiteral("POST"));
        // Looks at the raw body, before it is opened: the code must not be readable on the wire.
        QVERIFY(!verify.body.contains("123456"));
        Json opened = openSealed(verify.body);
        // Their values can't be known in advance, so they are checked for presence and then
        // erased. What remains is compared as a whole, which would also reveal a field that
        // doesn't belong there.
        QVERIFY(opened.contains("nonce") && opened.contains("ts"));
        opened.erase("nonce");
        opened.erase("ts");
        QCOMPARE(opened, (Json{{"email", "ann@acme.io"}, {"otp", "123456"}}));

        const RecordedRequest save = f.backend.only(QStringLiteral("auth/password-reset/set-password"));
        QCOMPARE(save.method, QStringLiteral("POST"));
        // Authorised by the reset token alone, not by any session.
        QCOMPARE(save.header("authorization"), QByteArray("Bearer reset-1"));
        QVERIFY(!save.body.contains("Newpass1!"));
        opened = openSealed(save.body);
        opened.erase("nonce");
        opened.erase("ts");
        // The body holds neither the address nor the code, so the token in the header is what ties
        // the new password to an account.
        QCOMPARE(opened, (Json{{"new_password", "Newpass1!"}}));
    }

    void emailStep_data()
    {
        // Blanks around the address are forgiven, while a blank inside it is not. The refused rows
        // must be caught before any request is sent.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("blanks around the address") << "  ann@acme.io \t" << true;
        QTest::newRow("shortest address") << "a@b.c" << true;
        QTest::newRow("no dot after the at") << "ann@acme" << false;
        QTest::newRow("blank inside") << "ann @acme.io" << false;
        QTest::newRow("two at signs") << "ann@@acme.io" << false;
        QTest::newRow("empty") << "" << false;
    }
    void emailStep()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        ForgotFlow f;
        runTask(f.flow.submitEmail(typed));
        QCOMPARE(f.count("auth/password-reset"), accepted ? 1 : 0);
        if (accepted) {
            QCOMPARE(f.state().step, ForgotPasswordStep::otp);
            QCOMPARE(f.state().email, typed.trimmed());
            // A code has just been sent, so asking for another stays blocked until the user edits
            // the code field.
            QVERIFY(f.state().resendDisabled);
            QVERIFY(!f.state().emailError);
        } else {
            QCOMPARE(f.state().step, ForgotPasswordStep::email);
            QCOMPARE(f.state().emailError, std::optional<QString>("Please enter valid email"));
        }
        QVERIFY(!f.state().isBusy);
    }

    void codeOfFiveDigitsIsRefusedLocally()
    {
        ForgotFlow f;
        f.toCodeStep();
        // One digit short of the six that the other cases send. The flow has to notice this itself
        // and make no call.
        runTask(f.flow.submitOtp(QStringLiteral("12345")));
        QCOMPARE(f.state().otpError, std::optional<QString>("Incorrect OTP"));
        QCOMPARE(f.count("auth/password-reset/verification"), 0);
    }

    void verification_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("otpError"); // empty: accepted
        const QString invalid = QStringLiteral("Invalid verification code provided, please try again.");
        QTest::newRow("token") << 200 << QByteArray(R"({"reset_token":"reset-1"})") << "";
        // A 200 is not enough. Without a usable token the flow would reach the password step with
        // nothing to authorise the save, so this row and the next two count as failures.
        QTest::newRow("no token") << 200 << QByteArray(R"({"ok":true})") << kGenericFailure;
        QTest::newRow("empty token") << 200 << QByteArray(R"({"reset_token":""})") << kGenericFailure;
        // The number 7 must not be turned into the text "7" and used as a token.
        QTest::newRow("token that is not text") << 200 << QByteArray(R"({"reset_token":7})") << kGenericFailure;
        QTest::newRow("400") << 400 << QByteArray(R"({"error":"bad code"})") << invalid;
        QTest::newRow("401, without a session refresh") << 401 << QByteArray("{}") << invalid;
        QTest::newRow("429") << 429 << QByteArray("{}") << QString("Too many attempts. Please try again later.");
        QTest::newRow("500") << 500 << QByteArray("{}") << kGenericFailure;
    }
    void verification()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(QString, otpError);
        ForgotFlow f;
        f.replies.insert(QStringLiteral("auth/password-reset/verification"), TestReply{status, reply});
        f.toPasswordStep();
        QCOMPARE(f.count("auth/password-reset/verification"), 1);
        // Matters most in the 401 row, where ordinary calls might try to renew the session and
        // send the request again.
        QCOMPARE(f.refreshes, 0);
        QVERIFY(!f.state().isBusy);
        if (otpError.isEmpty()) {
            QCOMPARE(f.state().step, ForgotPasswordStep::password);
            QCOMPARE(f.state().resetToken, std::optional<QString>("reset-1"));
            QCOMPARE(f.state().otp, QStringLiteral("123456"));
        } else {
            QCOMPARE(f.state().step, ForgotPasswordStep::otp);
            QCOMPARE(f.state().otpError, std::optional<QString>(otpError));
            // A token left over from a refused check would let a save go ahead, so the state must
            // hold none.
            QVERIFY(!f.state().resetToken);
        }
    }

    void save_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("flowError"); // empty: saved
        QTest::newRow("saved") << 200 << "";
        QTest::newRow("429") << 429 << "Too many attempts. Please try again later.";
        QTest::newRow("401: the token is spent") << 401 << "Invalid verification code provided, please try again.";
        QTest::newRow("500") << 500 << kGenericFailure;
    }
    void save()
    {
        QFETCH(int, status);
        QFETCH(QString, flowError);
        ForgotFlow f;
        f.replies.insert(QStringLiteral("auth/password-reset/set-password"), TestReply{status, "{}"});
        // The earlier steps use the default replies and succeed, so each row starts with a valid
        // token.
        f.toPasswordStep();
        runTask(f.flow.submitNewPassword(QStringLiteral("Newpass1!")));
        QVERIFY(!f.state().isBusy);
        // Holds for each row: the token is dropped after one attempt, whether the save succeeded
        // or not.
        QVERIFY(!f.state().resetToken);
        QCOMPARE(f.refreshes, 0);
        if (flowError.isEmpty()) {
            QVERIFY(f.state().completed);
            QCOMPARE(f.state().step, ForgotPasswordStep::password);
        } else {
            // A failed save always restarts at the e-mail step.
            QVERIFY(!f.state().completed);
            QCOMPARE(f.state().step, ForgotPasswordStep::email);
            // The old code is cleared too, because the restarted flow will ask for a new one.
            QCOMPARE(f.state().otp, QString());
            QCOMPARE(f.state().resetFlowError, std::optional<QString>(flowError));
        }
    }

    void saveWithoutTokenSendsNothing()
    {
        ForgotFlow f;
        // Called without the earlier steps, so there is no token. The flow returns to the start
        // with a message and does not send a request that can't be authorised.
        runTask(f.flow.submitNewPassword(QStringLiteral("Newpass1!")));
        QCOMPARE(f.state().step, ForgotPasswordStep::email);
        QCOMPARE(f.state().resetFlowError, std::optional<QString>("Your session expired, please try again."));
        QCOMPARE(f.backend.server.requests().size(), 0);
    }

    // Without a key bundle neither the code check nor the save is sent.
    void missingKeyBundle()
    {
        ForgotFlow f(false);
        // Still reaches the code step without the bundle, because the code request is not sealed.
        f.toCodeStep();
        runTask(f.flow.submitOtp(QStringLiteral("123456")));
        QCOMPARE(f.state().step, ForgotPasswordStep::otp);
        // The user sees the general message, since nothing was wrong with the code that was typed.
        QCOMPARE(f.state().otpError, std::optional<QString>(kGenericFailure));
        QVERIFY(!f.state().isBusy);
        QCOMPARE(f.count("auth/password-reset/verification"), 0);
    }

    void resendNeedsAnEditOfTheCode()
    {
        ForgotFlow f;
        f.toCodeStep();
        // Ignored, because sending the first code has blocked the resend. The count stays at 1.
        runTask(f.flow.resendOtp());
        QCOMPARE(f.count("auth/password-reset"), 1);
        // Editing the code lifts the block for one resend: the next call raises the count to 2,
        // and the one after it is ignored again.
        f.flow.onOtpFieldEdited();
        QVERIFY(!f.state().resendDisabled);
        runTask(f.flow.resendOtp());
        QCOMPARE(f.count("auth/password-reset"), 2);
        QVERIFY(f.state().resendDisabled);
        runTask(f.flow.resendOtp());
        QCOMPARE(f.count("auth/password-reset"), 2);
    }

    // Re-sending while the code is being checked would race the check: it waits its turn.
    void resendDoesNothingWhileACallRuns()
    {
        ForgotFlow f;
        f.toCodeStep();
        // Lifts the block on resending first, so that the running check is the one thing left that
        // can stop the resend below.
        f.flow.onOtpFieldEdited();
        auto checking = startTask(f.flow.submitOtp(QStringLiteral("123456")));
        QVERIFY(f.state().isBusy);
        runTask(f.flow.resendOtp());
        // Waits for the check to finish, so that the count below is final and no reply is pending
        // when the flow is destroyed.
        QTRY_VERIFY(checking->done);
        QCOMPARE(f.count("auth/password-reset"), 1);
    }

    void twoQuickSubmitsSendOneVerification()
    {
        ForgotFlow f;
        f.toCodeStep();
        auto first = startTask(f.flow.submitOtp(QStringLiteral("123456")));
        // Sent while the first check is still waiting for its reply, so it has to return without a
        // request of its own.
        runTask(f.flow.submitOtp(QStringLiteral("123456")));
        QTRY_VERIFY(first->done);
        QCOMPARE(f.count("auth/password-reset/verification"), 1);
        QCOMPARE(f.state().step, ForgotPasswordStep::password);
    }

    // A failed code request reaches the caller, leaves the flow idle with a
    // message on the step and frees the submit for another try.
    void failedCodeRequest()
    {
        ForgotFlow f;
        f.replies.insert(QStringLiteral("auth/password-reset"), TestReply{429, "{}"});
        // The exception has to pass through the flow to the caller, and the lines below show that
        // the state was tidied up on the way.
        expectThrown<RateLimitException>([&] { runTask(f.flow.submitEmail(QStringLiteral("ann@acme.io"))); });
        QVERIFY(!f.state().isBusy);
        QCOMPARE(f.state().step, ForgotPasswordStep::email);
        QCOMPARE(f.state().emailError, std::optional<QString>("Too many attempts. Please try again later."));
        // A guard that was still held after the exception would turn away the next attempt, and
        // the user would be stuck on this step.
        QVERIFY(!f.container.read(submitGuardProvider.key()).isSubmitting(QStringLiteral("forgotPassword.email")));

        // Without an entry the backend answers with an empty object again, so the second attempt
        // succeeds and has to remove the old message.
        f.replies.remove(QStringLiteral("auth/password-reset"));
        f.toCodeStep();
        QCOMPARE(f.state().step, ForgotPasswordStep::otp);
        QVERIFY(!f.state().emailError);

        f.replies.insert(QStringLiteral("auth/password-reset"), TestReply{500, "{}"});
        // The successful request has blocked the resend, so the edit is needed for this call to
        // reach the backend and fail there.
        f.flow.onOtpFieldEdited();
        expectThrown<ServerApiException>([&] { runTask(f.flow.resendOtp()); });
        QVERIFY(!f.state().isBusy);
        QCOMPARE(f.state().otpError, std::optional<QString>(kGenericFailure));
        QVERIFY(!f.state().resendDisabled); // the user may try again
    }

    // Cancelling while the code is checked: the late answer does not move the restarted flow.
    void cancelDropsALateResult()
    {
        ForgotFlow f;
        f.toCodeStep();
        auto pending = startTask(f.flow.submitOtp(QStringLiteral("123456")));
        QVERIFY(f.state().isBusy);
        // Resets the flow at once, while the request is left to finish by itself.
        f.flow.cancel();
        QCOMPARE(f.state(), ForgotPasswordState{});
        QTRY_VERIFY(pending->done);
        // The reply carried a valid token, so without the check for a cancelled call the flow
        // would now stand on the password step.
        QCOMPARE(f.state(), ForgotPasswordState{});
    }

    void editedEmailDropsOnlyTheRestartError()
    {
        ForgotFlow f;
        // A save without a token is the quickest way to get the restart message.
        runTask(f.flow.submitNewPassword(QStringLiteral("Newpass1!")));
        QVERIFY(f.state().resetFlowError);
        f.flow.clearResetFlowError();
        QVERIFY(!f.state().resetFlowError);
        // Sets the other kind of message, which concerns the address itself. Clearing the restart
        // message must leave this one alone.
        runTask(f.flow.submitEmail(QStringLiteral("bad")));
        f.flow.clearResetFlowError();
        QCOMPARE(f.state().emailError, std::optional<QString>("Please enter valid email"));
    }

    void noSecretInTheLog()
    {
        // Created before the flow, so that the log is captured from its first step.
        LogCapture log;
        ForgotFlow f;
        f.toPasswordStep();
        runTask(f.flow.submitNewPassword(QStringLiteral("Newpass1!")));
        // The address, the code, the new password and the reset token. The token is on the list
        // because it is enough by itself to set a password.
        for (const char* secret : {"ann@acme.io", "123456", "Newpass1!", "reset-1"})
            QVERIFY2(!log.contains(QString::fromLatin1(secret)), secret);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestForgotPasswordFlow)
#include "tst_forgot_password_flow.moc"
