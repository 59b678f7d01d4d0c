/*
 * Tests how account requests and their failures turn into results, working from plain functions up
 * to whole calls. The table tests feed built exceptions to the error mappers and compare names,
 * texts and flags with the row. The service tests run real calls against a recording backend and
 * inspect the request sent, the fields read from the reply and the log lines, which must keep
 * secrets out and addresses masked. The notifier tests reach the same service through a provider
 * container and add the busy flag and the key bundle check. Handlers and log capture have to be in
 * place before the call they are meant to observe.
 */
#include "features/account/account_notifiers.h"
#include "features/account/account_results.h"
#include "features/account/account_service.h"

#include "account_test_support.h"
#include "support/async_test.h"
#include "support/expect_thrown.h"
#include "support/log_capture.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Lets a test table hold an optional string, which addColumn and QFETCH can only store as a
// registered meta type. The macro specialises a Qt template, so it has to stand at global scope,
// outside the namespaces.
Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A request failure as the error-mapping chain builds it.
std::shared_ptr<ApiException> failureOf(const QString& kind, int status, const QByteArray& body)
{
    // Only this kind reads status and body. The other kinds ignore both, which is why their rows
    // pass 0 and an empty array.
    if (kind == QLatin1String("server")) {
        // An empty body becomes a null Json. Any other body is dereferenced straight after
        // parsing, so a row must hold valid JSON.
        const Json data = body.isEmpty() ? Json() : *tryParseJson(body);
        QString message = QStringLiteral("Server error");
        // The order of the three checks matters: a null or non-object value is ruled out before
        // the member is looked up, and a member that is not text leaves "Server error" standing.
        // For {"error":{"same":true}} the message is therefore "Server error".
        if (data.is_object() && data.contains("error") && data.at("error").is_string())
            message = fromStd(data.at("error").get<std::string>());
        // The raw data travels beside the extracted message, so a mapper can tell a text the
        // server sent from the fallback text.
        return std::make_shared<ServerApiException>(status, data, QStringLiteral("POST /x"), std::nullopt, message);
    }
    if (kind == QLatin1String("rateLimit"))
        return std::make_shared<RateLimitException>();
    if (kind == QLatin1String("timeout"))
        return std::make_shared<TimeoutApiException>();
    if (kind == QLatin1String("network"))
        return std::make_shared<NetworkException>();
    if (kind == QLatin1String("unauthorized"))
        return std::make_shared<UnauthorizedException>();
    // Catches "unknown" and also any kind not named above, so a misspelt kind in a row builds this
    // exception instead of failing.
    return std::make_shared<UnknownApiException>();
}

// Member order counts here: the backend is built before the service that takes its client, and is
// destroyed after it.
struct Rig {
    FunctionsBackend backend;
    AccountService service{backend.client()};
};

} // namespace

// Qt Test runs the private slots by itself. A slot whose name ends in _data fills the table for
// the slot of the same name, which then runs once per row, and the row's text names the case in a
// failure.
class TestAccountService : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void emailErrorMap_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("besideInput");
        // Together with the next row this shows that the word is found anywhere in the text and in
        // any case: "Same" under 422 and "UNCHANGED" under 400 both give unchanged.
        QTest::newRow("422 with 'Same' in the text is unchanged")
            << "server" << 422 << QByteArray(R"({"error":"That is the Same address"})") << "unchanged"
            << "That is the Same address" << true;
        QTest::newRow("400 with 'UNCHANGED' is unchanged")
            << "server" << 400 << QByteArray(R"({"error":"Email UNCHANGED"})") << "unchanged" << "Email UNCHANGED" << true;
        // The status is weighed before the words: the text that means unchanged under 422 means
        // conflict under 409.
        QTest::newRow("the same text under 409 is a conflict")
            << "server" << 409 << QByteArray(R"({"error":"That is the Same address"})") << "conflict"
            << "That is the Same address" << true;
        QTest::newRow("no change in progress")
            << "server" << 400 << QByteArray(R"({"error":"No email change is in progress."})") << "noChangeInProgress"
            << "No email change is in progress." << true;
        QTest::newRow("wrong code")
            << "server" << 422 << QByteArray(R"({"error":"Wrong OTP. Please try again."})") << "wrongOtp"
            << "Wrong OTP. Please try again." << true;
        // The raw string needs its own delimiter x, because the text contains a closing bracket
        // followed by a quote, which would end a plain raw string early. The added "(2 left)" is
        // enough to lose the wrongOtp match, and the 400 then falls back to invalidFormat.
        QTest::newRow("the exact texts only: a longer one is a format error")
            << "server" << 400 << QByteArray(R"x({"error":"Wrong OTP. Please try again. (2 left)"})x") << "invalidFormat"
            << "Wrong OTP. Please try again. (2 left)" << true;
        QTest::newRow("400 without error text: the exception's message")
            << "server" << 400 << QByteArray("{}") << "invalidFormat" << "Server error" << true;
        // The nested key "same" must not be taken for the word in an error text, so this is a
        // format error and not unchanged.
        QTest::newRow("error that is not text counts as none")
            << "server" << 422 << QByteArray(R"({"error":{"same":true}})") << "invalidFormat" << "Server error" << true;
        // A sending failure keeps the server's own text but is not shown beside the input, since
        // the address typed is not what failed.
        QTest::newRow("502: sending failed")
            << "server" << 502 << QByteArray(R"({"error":"mailer down"})") << "sendFailed" << "mailer down" << false;
        QTest::newRow("500: unknown") << "server" << 500 << QByteArray("{}") << "unknown" << "Server error" << false;
        QTest::newRow("rate limit") << "rateLimit" << 0 << QByteArray() << "rateLimited"
                                    << "Too many attempts. Please try again later." << false;
        // A time-out and a lost connection share the error name "network" and differ only in their
        // message.
        QTest::newRow("time-out") << "timeout" << 0 << QByteArray() << "network" << "Request timed out" << false;
        QTest::newRow("lost connection") << "network" << 0 << QByteArray() << "network" << "Connection error" << false;
        QTest::newRow("401 is unknown") << "unauthorized" << 0 << QByteArray() << "unknown" << "Unauthorized" << false;
        QTest::newRow("no mapped failure") << "unknown" << 0 << QByteArray() << "unknown" << "Unknown network error"
                                           << false;
    }
    void emailErrorMap()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QString, message);
        QFETCH(bool, besideInput);
        // The exception lives only until the end of this statement, so the result has to own its
        // message to be compared further down.
        const EmailChangeResult result = emailChangeFailure(*failureOf(kind, status, body));
        QVERIFY(!result.ok);
        QVERIFY(result.error.has_value());
        // The error is compared by name, which lets the rows hold plain strings. The has_value
        // check before it guards the dereference.
        QCOMPARE(emailChangeErrorName(*result.error), error);
        QCOMPARE(result.message, std::optional<QString>(message));
        QCOMPARE(isKnownFieldError(*result.error), besideInput);
    }

    void passwordErrorMap_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong current password")
            << "server" << 400 << QByteArray(R"({"error":"Current password is incorrect."})") << "wrongCurrentPassword"
            << "Current password is incorrect.";
        QTest::newRow("same password")
            << "server" << 422
            << QByteArray(R"({"error":"New password must be different from your current password."})") << "samePassword"
            << "New password must be different from your current password.";
        QTest::newRow("mismatch") << "server" << 400 << QByteArray(R"({"error":"Passwords do not match."})")
                                  << "mismatch" << "Passwords do not match.";
        // Under 400 the known sentences are matched first and whatever is left counts as a
        // password rule, so the server can add rules and their text still reaches the user.
        QTest::newRow("any other 400 text is a rule") << "server" << 400
                                                      << QByteArray(R"({"error":"Password is too weak"})")
                                                      << "passwordRule" << "Password is too weak";
        QTest::newRow("422 without text") << "server" << 422 << QByteArray("{}") << "passwordRule" << "Server error";
        // The mismatch sentence counts only under the right status. Under 409 the error is
        // unknown, though the text is still passed on.
        QTest::newRow("409 is unknown") << "server" << 409 << QByteArray(R"({"error":"Passwords do not match."})")
                                        << "unknown" << "Passwords do not match.";
        QTest::newRow("rate limit") << "rateLimit" << 0 << QByteArray() << "rateLimited"
                                    << "Too many attempts. Please try again later.";
        QTest::newRow("time-out") << "timeout" << 0 << QByteArray() << "network" << "Request timed out";
        QTest::newRow("401") << "unauthorized" << 0 << QByteArray() << "unknown" << "Unauthorized";
    }
    void passwordErrorMap()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, error);
        QFETCH(QString, message);
        const ChangePasswordResult result = changePasswordFailure(*failureOf(kind, status, body));
        QVERIFY(!result.ok);
        // value() throws when no error was set, so a failure without an error kind fails the test
        // here.
        QCOMPARE(changePasswordErrorName(result.error.value()), error);
        QCOMPARE(result.message, std::optional<QString>(message));
    }

    void selfSecurityChange_data()
    {
        QTest::addColumn<std::optional<QString>>("current");
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("self");
        QTest::newRow("blanks and capitals around the same address")
            << std::optional<QString>("  Ann@Acme.IO ") << "ann@acme.io" << true;
        QTest::newRow("another address") << std::optional<QString>("ann@acme.io") << "bob@acme.io" << false;
        // Once trimmed, the current address equals the empty target, yet the answer must be no: a
        // blank address identifies nobody.
        QTest::newRow("blank current address") << std::optional<QString>("   ") << "" << false;
        QTest::newRow("no current address") << std::optional<QString>() << "ann@acme.io" << false;
    }
    void selfSecurityChange()
    {
        QFETCH(std::optional<QString>, current);
        QFETCH(QString, target);
        QFETCH(bool, self);
        QCOMPARE(isSelfSecurityChange(current, target), self);
    }

    // Method, path and body of every call; the secret-bearing ones are sealed under the tenant key.
    void requestsOnTheWire_data()
    {
        // The payload column holds the plain JSON even for sealed calls; the test opens the sealed
        // body before comparing. The operation picks the service method, and the function is the
        // path expected on the backend.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("function");
        QTest::addColumn<bool>("sealed");
        QTest::addColumn<QByteArray>("payload");
        QTest::newRow("code for a new address") << "request" << "account/email-change" << false
                                                << QByteArray(R"({"new_email":"new@acme.io"})");
        QTest::newRow("code check") << "verify" << "account/email-change/verification" << true
                                    << QByteArray(R"({"new_email":"new@acme.io","otp":"123456"})");
        QTest::newRow("new code") << "resend" << "account/email-change/otp" << false
                                  << QByteArray(R"({"new_email":"new@acme.io"})");
        // The new password and its confirmation differ by one character, so mixing up the two
        // members would fail the comparison. It also shows that the service sends unequal values
        // and leaves the verdict to the server.
        QTest::newRow("password")
            << "password" << "account/password" << true
            << QByteArray(R"({"current_password":"Old-pass1","new_password":"New-pass22","confirm_password":"New-pass2"})");
    }
    void requestsOnTheWire()
    {
        QFETCH(QString, operation);
        QFETCH(QString, function);
        QFETCH(bool, sealed);
        QFETCH(QByteArray, payload);
        Rig rig;
        // Has to exist before the call, since the checks at the end read the lines logged while it
        // ran.
        LogCapture log;
        if (operation == QLatin1String("request"))
            QVERIFY(runTask(rig.service.requestEmailChange(QStringLiteral("new@acme.io"))).ok);
        else if (operation == QLatin1String("verify"))
            QVERIFY(runTask(rig.service.verifyEmailChange(kTenantKey, QStringLiteral("new@acme.io"), QStringLiteral("123456"))).ok);
        else if (operation == QLatin1String("resend"))
            QVERIFY(runTask(rig.service.resendEmailChangeOtp(QStringLiteral("new@acme.io"))).ok);
        else
            QVERIFY(runTask(rig.service.changePassword(QStringLiteral("New-pass2"), QStringLiteral("Old-pass1"), kTenantKey,
                                                       QStringLiteral("New-pass22"))).ok);

        const RecordedRequest r = rig.backend.only(function);
        QCOMPARE(r.method, QStringLiteral("POST"));
        QCOMPARE(r.header("authorization"), QByteArray("Bearer session-token"));
        const Json expected = *tryParseJson(payload);
        // The whole body is compared, so an additional member fails the test as surely as a
        // missing one.
        if (!sealed) {
            QCOMPARE(r.json().value(), expected);
        } else {
            // Not even the member names may be readable in a sealed body, so the raw bytes are
            // searched before anything is opened.
            QVERIFY(!r.body.contains("new_email") && !r.body.contains("password"));
            Json opened = openSealed(r.body);
            QVERIFY(opened.at("nonce").is_string());
            QVERIFY(opened.at("ts").is_number_integer());
            // The expected payload holds neither of these two members, so they are checked for
            // their type and then taken out. What remains must match exactly.
            opened.erase("nonce");
            opened.erase("ts");
            QCOMPARE(opened, expected);
        }
        QVERIFY(log.contains(QStringLiteral("[ACCOUNT_API] POST ") + function + QStringLiteral(" ok")));
        // Searching for "New-pass2" also covers "New-pass22", which begins with it. The second
        // argument of QVERIFY2 names the value that leaked.
        for (const char* secret : {"Old-pass1", "New-pass2", "123456", "new@acme.io"})
            QVERIFY2(!log.contains(QString::fromLatin1(secret)), secret);
    }

    void replyFields_data()
    {
        // The value column is text for both operations: "600" is a lifetime in seconds, and an
        // empty value means that the field was absent or null.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("value");
        QTest::newRow("lifetime of the code") << "request" << QByteArray(R"({"expires_in_seconds":600})") << false << "600";
        QTest::newRow("lifetime null") << "request" << QByteArray(R"({"expires_in_seconds":null})") << false << "";
        // A success without a body is accepted and simply carries no lifetime.
        QTest::newRow("empty reply") << "request" << QByteArray("") << false << "";
        // A member of the wrong type is not converted, even when its text reads as a number: "600"
        // throws where 600 is accepted.
        QTest::newRow("lifetime as text is refused") << "request" << QByteArray(R"({"expires_in_seconds":"600"})")
                                                     << true << "";
        QTest::newRow("confirmed address") << "verify" << QByteArray(R"({"email_id":"new@acme.io"})") << false
                                           << "new@acme.io";
        QTest::newRow("address null") << "verify" << QByteArray(R"({"email_id":null})") << false << "";
        QTest::newRow("address as a number is refused") << "verify" << QByteArray(R"({"email_id":7})") << true << "";
    }
    void replyFields()
    {
        QFETCH(QString, operation);
        QFETCH(QByteArray, reply);
        QFETCH(bool, refused);
        QFETCH(QString, value);
        Rig rig;
        rig.backend.handler = [reply](const QString&, const RecordedRequest&) {
            return reply.isEmpty() ? TestReply{200, QByteArray()} : TestReply{200, reply};
        };
        // Wrapping the call defers it, so expectThrown can run it inside its own guard while the
        // accepted rows run the same call directly.
        const auto run = [&] {
            return operation == QLatin1String("request")
                ? runTask(rig.service.requestEmailChange(QStringLiteral("new@acme.io")))
                : runTask(rig.service.verifyEmailChange(kTenantKey, QStringLiteral("new@acme.io"), QStringLiteral("123456")));
        };
        // A refused reply surfaces as an exception and not as a result with ok set to false, so
        // there is nothing further to compare.
        if (refused) {
            expectThrown<AccountReplyError>(run);
            return;
        }
        LogCapture log;
        const EmailChangeResult result = run();
        QVERIFY(result.ok);
        if (operation == QLatin1String("request")) {
            // A missing lifetime becomes a null QString, which Qt treats as equal to the empty
            // value in the row.
            QCOMPARE(result.expiresInSeconds ? QString::number(*result.expiresInSeconds) : QString(), value);
        } else {
            QCOMPARE(result.emailId.value_or(QString()), value);
            // The confirmed address is logged masked.
            QVERIFY(log.contains(value.isEmpty() ? QStringLiteral("email_id=null") : QStringLiteral("email_id=n***@acme.io")));
        }
    }

    // A refusal from the server arrives as a result; its log line names status, kind and masked text.
    void serverRefusalBecomesAResult()
    {
        Rig rig;
        rig.backend.handler = [](const QString&, const RecordedRequest&) {
            // The text contains both the word that maps to unchanged and the full address, so one
            // reply tests the mapping and the masking.
            return TestReply::json(Json{{"error", "new@acme.io is the same as before"}}, 422);
        };
        LogCapture log;
        const EmailChangeResult result = runTask(rig.service.requestEmailChange(QStringLiteral("new@acme.io")));
        QCOMPARE(result.error, std::optional<EmailChangeError>(EmailChangeError::unchanged));
        // Only the log masks the address. The result keeps the server's text as it came, because
        // it is meant for the user.
        QCOMPARE(result.message, std::optional<QString>("new@acme.io is the same as before"));
        QVERIFY(log.contains(QStringLiteral("[ACCOUNT_API] POST account/email-change failed — status=422 "
                                            "type=ServerApiException message=\"n***@acme.io is the same as before\"")));
        QVERIFY(!log.contains(QStringLiteral("new@acme.io")));
    }

    void serverWithoutAnswerIsANetworkFailure()
    {
        Rig rig;
        // Nothing listens on this port, so the connection is refused by the machine itself and the
        // test needs no outside network.
        const quint16 port = unusedLoopbackPort();
        ServiceSettings settings;
        settings.functionsBaseUrl = QStringLiteral("http://127.0.0.1:%1/functions/v1/").arg(port);
        // Set after the rig is built, so the new address must take effect for calls made from here
        // on. Otherwise the request would reach the rig's backend and succeed.
        ServiceConfig::overrideSettings(settings);
        const ChangePasswordResult result = runTask(
            rig.service.changePassword(QStringLiteral("Abcdefg1"), QStringLiteral("old-pass"), kTenantKey, QStringLiteral("Abcdefg1")));
        QCOMPARE(result.error, std::optional<ChangePasswordError>(ChangePasswordError::network));
    }

    // The busy flags rise around one call; without a key bundle nothing that needs it is sent.
    void notifiersFlagsAndKeyBundle_data()
    {
        // The sent column doubles as the expected success: a call that is sent gets a good reply,
        // and one that is not sent must fail.
        QTest::addColumn<QString>("operation");
        QTest::addColumn<bool>("bundle");
        QTest::addColumn<bool>("sent");
        QTest::newRow("request needs no bundle") << "request" << false << true;
        QTest::newRow("resend needs no bundle") << "resend" << false << true;
        QTest::newRow("verify with a bundle") << "verify" << true << true;
        QTest::newRow("verify without a bundle") << "verify" << false << false;
        QTest::newRow("password with a bundle") << "password" << true << true;
        QTest::newRow("password without a bundle") << "password" << false << false;
    }
    void notifiersFlagsAndKeyBundle()
    {
        QFETCH(QString, operation);
        QFETCH(bool, bundle);
        QFETCH(bool, sent);
        FunctionsBackend backend;
        ProviderContainer container({keyBundle(bundle), accountServiceProvider.overrideWithValue(
                                                            std::make_shared<AccountService>(backend.client()))});
        // Handles events already queued by the set-up before a listener is attached, so they
        // cannot add to the recorded flags.
        QCoreApplication::processEvents();
        QList<bool> flags;
        bool ok = false;
        std::optional<QString> message;
        // Declared after flags, so it is destroyed before the list that its listener writes to.
        ListenerHandle listening;
        if (operation == QLatin1String("password")) {
            ChangePasswordNotifier& n = container.read(changePasswordProvider.key());
            listening = n.listen([&](const bool&, const bool& v) { flags << v; });
            const ChangePasswordResult r =
                runTask(n.changePassword(QStringLiteral("Abcdefg1"), QStringLiteral("old-pass"), QStringLiteral("Abcdefg1")));
            ok = r.ok;
            message = r.message;
        } else {
            EmailChangeNotifier& n = container.read(emailChangeProvider.key());
            listening = n.listen([&](const bool&, const bool& v) { flags << v; });
            const EmailChangeResult r = operation == QLatin1String("request")
                ? runTask(n.request(QStringLiteral("new@acme.io")))
                : operation == QLatin1String("resend") ? runTask(n.resend(QStringLiteral("new@acme.io")))
                                                       : runTask(n.verify(QStringLiteral("new@acme.io"), QStringLiteral("123456")));
            ok = r.ok;
            message = r.message;
        }
        // Exactly one rise and one fall, also in the rows without a bundle: the flag goes up
        // before the bundle is missed and must come down on that path too.
        QCOMPARE(flags, (QList<bool>{true, false}));
        // Tells a call stopped in the client from one the server refused: without the bundle the
        // backend sees no request at all.
        QCOMPARE(backend.server.requests().size(), sent ? 1 : 0);
        QCOMPARE(ok, sent);
        if (!sent)
            QCOMPARE(message, std::optional<QString>("Something went wrong. Please try again in sometime"));
    }

    // A reply the client cannot read reaches the caller, and the flag still comes down.
    void unreadableReplyReachesTheCaller()
    {
        FunctionsBackend backend;
        backend.handler = [](const QString&, const RecordedRequest&) {
            return TestReply::json(Json{{"expires_in_seconds", "soon"}});
        };
        // No key bundle is set up, because requesting a code does not need one.
        ProviderContainer container(
            {accountServiceProvider.overrideWithValue(std::make_shared<AccountService>(backend.client()))});
        EmailChangeNotifier& n = container.read(emailChangeProvider.key());
        expectThrown<AccountReplyError>([&] { runTask(n.request(QStringLiteral("new@acme.io"))); });
        // By now the exception has passed through the notifier, so a flag lowered only after a
        // normal return would still be true.
        QCOMPARE(n.state(), false);
    }
};

// The generated moc file is included after this line because the Q_OBJECT class is defined in a
// .cpp file, where no header brings in its meta-object code.
FERROLYN_TEST_GUILESS_MAIN(TestAccountService)
#include "tst_account_service.moc"
