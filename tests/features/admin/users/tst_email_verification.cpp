// The e-mail verification status: reading a lookup and a save reply (only an
// exact "updated" or "inserted" confirms a save), the status line, the error
// texts of a failed lookup and save, and when an address is ready.

#include "features/admin/users/email_verification.h"

#include "core/network/app_network_state.h"
#include "support/async_test.h"
#include "support/loopback_http_server.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// The reply readers, the status line and the readiness check are called directly with parsed JSON
// or text. Only failures() goes through a server, because its texts depend on the HTTP status.
class TstEmailVerification : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

    // Builds a service whose client talks to the given server. The options keep a pointer to
    // m_state, so the service must not outlive this test object.
    EmailVerificationStatusService serviceOn(const LoopbackHttpServer& server)
    {
        ApiClientOptions options;
        options.baseUrl = server.baseUrl();
        options.state = &m_state;
        return EmailVerificationStatusService(ApiClient(options));
    }

private Q_SLOTS:
    void saveReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("saved");
        // Holds the expected address when the save succeeded and the expected error message when
        // it didn't; saveReply() picks the side by the "saved" column.
        QTest::addColumn<QString>("emailOrMessage");
        QTest::newRow("inserted") << QByteArray(R"({"action":"inserted","email_id":"a@x.co","status":"VALID"})") << true
                                  << QStringLiteral("a@x.co");
        QTest::newRow("no email: the one sent") << QByteArray(R"({"action":"updated"})") << true << QStringLiteral("sent@x.co");
        // The action is compared with its case. A near match such as "Updated" is not a
        // confirmation and has to be reported as a failure.
        QTest::newRow("Updated with a capital") << QByteArray(R"({"action":"Updated"})") << false
                                                << QStringLiteral("Unexpected response from the server.");
        // The word true is valid JSON, so this gets past the parser and tests the reader's own
        // check of the reply's kind.
        QTest::newRow("not an object") << QByteArray("true") << false << QStringLiteral("Unexpected response from the server.");
    }
    void saveReply()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, saved);
        QFETCH(QString, emailOrMessage);
        const auto result = emailVerificationSaveResultOf(tryParseJson(reply).value_or(Json()), QStringLiteral("sent@x.co"),
                                                          EmailVerificationValue::invalid);
        // Checked before the std::get calls below, which would throw on the wrong alternative
        // instead of giving a readable failure.
        QCOMPARE(std::holds_alternative<EmailVerificationSaved>(result), saved);
        if (saved)
            QCOMPARE(std::get<EmailVerificationSaved>(result).emailId, emailOrMessage);
        else
            QCOMPARE(std::get<EmailVerificationSaveFailure>(result).message, emailOrMessage);
    }

    void statusLine_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("line");
        // The status is matched in any case, unlike the action of a save reply. "soon" can't be
        // read as a date, so the date is left out of the line and the rest of it stays.
        QTest::newRow("capitals read as Valid, source, no date")
            << QByteArray(R"({"email_id":"a@x.co","status":"VALID","source":"admin","updated_at":"soon"})")
            << QStringLiteral("Current status: Valid (set by admin)");
        // A status outside the known values reads as not verified, so the unknown word itself
        // never reaches the screen.
        QTest::newRow("unknown status") << QByteArray(R"({"email_id":"a@x.co","status":"bounced"})")
                                        << QStringLiteral("Current status: not verified yet");
        // With no source the part in brackets disappears completely, leaving no empty "(set by )".
        QTest::newRow("no details") << QByteArray(R"({"status":"invalid"})") << QStringLiteral("Current status: Invalid");
    }
    void statusLine()
    {
        QFETCH(QByteArray, reply);
        // The parse result is dereferenced unchecked, so every reply in the data rows has to be
        // valid JSON.
        QTEST(emailVerificationStatusLine(EmailVerificationLookup::fromReply(*tryParseJson(reply))), "line");
    }

    void failures_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("lookupText");
        QTest::addColumn<QString>("saveText");
        // The server sends the same "Bad address" for both rows. With 400 that message is shown,
        // while with 503 it is replaced by a general text, and lookup and save each have their
        // own.
        QTest::newRow("400 with a message") << 400 << QStringLiteral("Bad address") << QStringLiteral("Bad address");
        QTest::newRow("503") << 503 << QStringLiteral("Could not check this email. Please try again.")
                             << QStringLiteral("Something went wrong. Please try again.");
    }
    void failures()
    {
        QFETCH(int, status);
        LoopbackHttpServer server([status](const RecordedRequest&) { return TestReply::json(Json{{"error", "Bad address"}}, status); });
        EmailVerificationStatusService service = serviceOn(server);
        // A failed lookup throws, and the error text is worked out from the exception pointer. It
        // is kept here so that the checks can run outside the catch block.
        std::exception_ptr failure;
        try {
            runTask(service.lookup(QStringLiteral(" a@x.co ")));
        } catch (...) {
            failure = std::current_exception();
        }
        QVERIFY(failure);
        QTEST(emailVerificationLookupError(failure), "lookupText");
        QCOMPARE(server.requests().at(0).query.queryItemValue(QStringLiteral("email_id"), QUrl::FullyDecoded), QStringLiteral("a@x.co"));
        // Unlike the lookup, a failed save doesn't throw. It returns a failure value that already
        // carries its text.
        const auto saved = runTask(service.save(QStringLiteral("a@x.co"), EmailVerificationValue::valid));
        QTEST(std::get<EmailVerificationSaveFailure>(saved).message, "saveText");
    }

    void ready_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("ready");
        QTest::newRow("blanks around") << QStringLiteral("  a@b.c ") << true;
        // A dot before the @ doesn't count; the part after it needs one of its own.
        QTest::newRow("no dot after at") << QStringLiteral("a.b@c") << false;
        // Blanks at the ends are forgiven, as in the first row, but a blank inside the address is
        // not.
        QTest::newRow("blank inside") << QStringLiteral("a b@c.d") << false;
        QTest::newRow("empty") << QString() << false;
    }
    void ready()
    {
        QFETCH(QString, text);
        QTEST(emailVerificationReady(text), "ready");
    }
};

FERROLYN_TEST_MAIN(TstEmailVerification)
#include "tst_email_verification.moc"
