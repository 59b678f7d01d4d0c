// The user mutations of the admin service: an edit sends only what changed
// (so another admin's edit of another member survives), the reset and the
// creation are sealed under the key, creation refusals are told apart, an
// approval leaves out empty members, and the e-mail check's answer.

#include "features/admin/frame/admin_service.h"

#include "core/encryption/crypto_routines.h"
#include "features/admin/frame/admin_service_test_rig.h"
#include "support/async_test.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The tests pass this key to the service and opened() decrypts with it, so both sides have to use
// the same constant for a sealed body to be readable.
const QString kKey = QStringLiteral("0123456789abcdef0123456789abcdef");

// The row an edit is compared with. The external admin flag is left at its default, and the
// "nothing changed" case relies on that default being false.
AdminUserListItem loadedRow()
{
    AdminUserListItem row;
    row.id = QStringLiteral("42");
    row.companyName = QStringLiteral("Acme");
    row.clientCompany = QStringLiteral("Houston");
    row.onboardSource = QStringLiteral("ferrolyn");
    return row;
}

// Decrypts the "enc" member of a recorded request and parses the plain text. A body that isn't
// JSON, has no "enc", or decrypts to something that isn't JSON gives a null Json, so the caller's
// comparison fails instead of the test crashing.
Json opened(const RecordedRequest& r)
{
    const auto body = r.json();
    if (!body || !body->contains("enc"))
        return Json();
    return tryParseJson(decryptData(fromStd((*body)["enc"].get<std::string>()), kKey, true)).value_or(Json());
}

} // namespace

// Each test starts its own loopback server with a canned reply, runs one service call to its end,
// then looks at the outcome and at what the server recorded. m_state is shared by the services of
// all the tests.
class TstAdminUsersService : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void editSendsChangedMembersOnly_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("externalAdmin");
        QTest::addColumn<QByteArray>("body"); // empty: no request
        // All values equal those of loadedRow(), so there is nothing to send and the server must
        // see no request.
        QTest::newRow("nothing changed") << QStringLiteral("Acme") << QStringLiteral("ferrolyn") << false << QByteArray();
        QTest::newRow("company only") << QStringLiteral("Birch") << QStringLiteral("ferrolyn") << false
                                      << QByteArray(R"({"company_name":"Birch"})");
        // The company is still "Acme" and is therefore left out, while the flag goes from its
        // default of false to true and is sent together with the source.
        QTest::newRow("source and flag") << QStringLiteral("Acme") << QStringLiteral("duvanel") << true
                                         << QByteArray(R"({"onboarded_app":"duvanel","is_external_api_company_admin":true})");
    }
    void editSendsChangedMembersOnly()
    {
        QFETCH(QString, company);
        QFETCH(QString, source);
        QFETCH(bool, externalAdmin);
        QFETCH(QByteArray, body);
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json{{"message", "Saved"}}); });
        AdminService service = adminServiceOn(server, m_state);
        // "Houston" is the client company of loadedRow() in every case, so no expected body
        // mentions it.
        const AdminUserEdit edit{company, QStringLiteral("Houston"), source, externalAdmin};
        const AdminUserActionOutcome outcome = runTask(service.editUser(loadedRow(), edit));
        // An edit without changes also counts as a success, although nothing went to the server.
        QVERIFY(std::holds_alternative<AdminUserActionSuccess>(outcome));
        if (body.isEmpty()) {
            QCOMPARE(server.requests().size(), 0);
            return;
        }
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests()[0].method, QStringLiteral("PUT"));
        QVERIFY(server.requests()[0].path.endsWith(QStringLiteral("/admin/users/42")));
        // The whole body is compared, so an unchanged member sent by mistake fails the test just
        // as a missing one does. That is what protects another admin's edit of a different member.
        QCOMPARE(*server.requests()[0].json(), tryParseJson(body).value_or(Json()));
    }

    void resetPasswordIsSealed()
    {
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json::object()); });
        AdminService service = adminServiceOn(server, m_state);
        // The blanks around the password are deliberate input: they must arrive unchanged, since
        // trimming would set a password other than the one typed.
        const auto outcome = runTask(service.resetPassword(QStringLiteral("a@x.test"), kKey, QStringLiteral("  six  ")));
        QVERIFY(std::holds_alternative<AdminResetPasswordSuccess>(outcome));
        const RecordedRequest& r = server.requests().at(0);
        // The raw body is searched for the plain password first. The next check then decrypts the
        // same body and proves that the right members were sealed in it.
        QVERIFY(!r.body.contains("six"));
        QCOMPARE(opened(r), (Json{{"email_id", "a@x.test"}, {"password", "  six  "}}));
    }

    void createRefusals_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        // The numbers are positions in CreateUserOutcome: 0 is the success, 2 the company that
        // isn't approved and 3 the generic error, as the get_if checks below show. Reordering the
        // variant's alternatives means renumbering these rows.
        QTest::addColumn<int>("kind"); // variant index
        QTest::addColumn<QString>("text");
        // The reply is a bare JSON string, not an object, and its outer blanks are removed before
        // it becomes the message.
        QTest::newRow("success text trimmed") << 200 << QByteArray(R"(" User Created ")") << 0 << QStringLiteral("User Created");
        // This outcome is compared by index alone, so the text column stays empty.
        QTest::newRow("duplicate by message") << 409 << QByteArray(R"({"error":"User Already Exists"})") << 1 << QString();
        // The error_code decides this case. The expected text is the company name the caller sent,
        // with its blanks trimmed, and not the server's "No company".
        QTest::newRow("company not approved") << 400
                                              << QByteArray(R"({"error":"No company","error_code":"COMPANY_NOT_APPROVED"})")
                                              << 2 << QStringLiteral("Acme Steel");
        QTest::newRow("other refusal") << 422 << QByteArray(R"({"error":"Bad name"})") << 3 << QStringLiteral("Bad name");
    }
    void createRefusals()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        QFETCH(int, kind);
        QFETCH(QString, text);
        LoopbackHttpServer server([=](const RecordedRequest&) { return TestReply(status, reply); });
        AdminService service = adminServiceOn(server, m_state);
        AdminNewUser user;
        user.email = QStringLiteral("new@x.test");
        user.password = QStringLiteral("secret1");
        user.companyName = QStringLiteral("  Acme Steel ");
        user.type = AdminUserType::Seller;
        const CreateUserOutcome outcome = runTask(service.createUser(user, kKey));
        QCOMPARE(int(outcome.index()), kind);
        // At most one of these three branches runs, the one for the alternative held. The index
        // check above has already made sure that it is the expected one.
        if (const auto* ok = std::get_if<CreateUserSuccess>(&outcome))
            QCOMPARE(ok->message, text);
        if (const auto* company = std::get_if<CreateUserCompanyNotApproved>(&outcome))
            QCOMPARE(company->companyName, text);
        if (const auto* other = std::get_if<CreateUserGenericError>(&outcome))
            QCOMPARE(other->message, text);
        // The request is checked for the refused cases too, since what is sent doesn't depend on
        // the reply. The enum value Seller has to travel as the text "SELLER".
        const Json sent = opened(server.requests().at(0));
        QCOMPARE(sent["user_type"], Json("SELLER"));
        QCOMPARE(sent["password"], Json("secret1"));
        QVERIFY(!server.requests().at(0).body.contains("secret1"));
    }

    void approvalLeavesOutEmptyMembers()
    {
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json{{"message", "ok"}}); });
        AdminService service = adminServiceOn(server, m_state);
        AdminSignUpApproval a;
        a.signUpId = QStringLiteral("s1");
        a.email = QStringLiteral("p@x.test");
        a.firstName = QStringLiteral("P");
        a.lastName = QStringLiteral("Q");
        a.companyName = QStringLiteral("Acme");
        const CreateUserOutcome outcome = runTask(service.approveOnboardUser(a));
        // The server answered "ok", yet the success carries "User Created": the reply's message
        // member isn't passed on here.
        QCOMPARE(std::get<CreateUserSuccess>(outcome).message, QStringLiteral("User Created"));
        const Json body = *server.requests().at(0).json();
        // The exact count catches any empty member that slips into the body, including those not
        // named in the two checks below.
        QCOMPARE(body.size(), std::size_t(6));
        QVERIFY(!body.contains("zip_code"));
        QVERIFY(!body.contains("password"));
    }

    void emailCheck_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("valid");
        QTest::newRow("true") << QByteArray("true") << true;
        QTest::newRow("false") << QByteArray("false") << false;
        // An object is neither true nor false. The check then lets the address through, so an
        // unclear answer doesn't block the admin.
        QTest::newRow("no answer counts as valid") << QByteArray("{}") << true;
    }
    void emailCheck()
    {
        QFETCH(QByteArray, reply);
        LoopbackHttpServer server([=](const RecordedRequest&) { return TestReply(200, reply); });
        AdminService service = adminServiceOn(server, m_state);
        // The bare JSON words true and false are the entire reply body, so the service has to
        // accept a reply that isn't an object.
        QTEST(runTask(service.checkEmailValid(QStringLiteral("a@x.test"))), "valid");
    }
};

FERROLYN_TEST_MAIN(TstAdminUsersService)
#include "tst_admin_users_service.moc"
