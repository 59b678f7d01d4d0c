// The local backend's user calls: an account above the caller's role can be
// neither reset nor deactivated; a reset or a deactivation ends the account's
// sessions; edits change only what they send; a created account can sign in
// and its mail is in the outbox without the password.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "core/encryption/crypto_routines.h"
#include "features/app_bootup/vozov5_service.h"
#include "seed/seed_data.h"

#include "support/demo_sign_ins.h"

#include <QFile>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace {

// Takes the id from the seed data, so no listing call is needed. It is returned as text for use in
// paths and for comparison with jsonToText; at() throws if the seeded user has no id.
QString idTextOf(const QString& kind)
{
    return QString::number(demoAccountOfKind(kind).user.at("id").get<qint64>());
}

} // namespace

// The slots talk to one backend process that is started with a known demo password, and they share
// its data in the order they are declared. The buyer's password is changed by resetEndsSessions,
// so later slots sign the buyer in with the new one, and companies and accounts made along the way
// stay. Sealed calls depend on the key that initTestCase reads from a picture served by that same
// backend.
class TstAdminUsersRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    // Empty until initTestCase has read the picture; sealed() must not be used before that.
    DecryptionEntity m_entity;

    // Signs in anew on each call and keeps no token. The default password stops working for an
    // account once a test has reset it.
    QString tokenOf(const QString& kind, const QString& password = kGivenDemoPassword)
    {
        return m_backend->signIn(demoAccountOfKind(kind).email, password);
    }
    RawReply call(const QByteArray& method, const QString& path, const QString& token, const Json& body = nullptr)
    {
        return m_backend->call(method, path, token, body);
    }
    // Writes the record as JSON, encrypts that text with the key from m_entity and wraps it as
    // {"enc": ...}. A password reset is taken only in this form.
    Json sealed(const Json& record) const
    {
        return Json{{"enc", encryptData(QString::fromUtf8(dumpJson(record)), m_entity.decryption_key)}};
    }
    // Used as a probe: 200 means the token's session is alive, 401 that it has ended.
    int sessionStatus(const QString& token) { return call("GET", QStringLiteral("auth/session"), token).status; }
    // Searches one page of 500 rows, the largest the backend gives, so an id further down the list
    // yields null just as an unknown one does.
    Json userRow(const QString& token, const QString& id)
    {
        const RawReply page = call("GET", QStringLiteral("admin/users?page=1&limit=500"), token);
        const Json body = page.json();
        for (const Json& row : body["items"]) {
            if (jsonToText(row["id"]) == id)
                return row;
        }
        return Json();
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        // The picture is fetched from its public path by full address, with no token.
        const RawReply picture = m_backend->send(
            "GET", m_backend->baseUrl() + QStringLiteral("/storage/v1/object/public/tenant-assets/ferrolyn/space_5.png"));
        // Stops the run if the picture is not served; otherwise the bytes of an error reply would
        // be read as the key's source and the sealed calls would fail for no visible reason.
        QCOMPARE(picture.status, 200);
        m_entity = Vozov5Service::entityFromImageBytes(picture.body);
    }
    void cleanupTestCase() { m_backend.reset(); }

    // The row names the call to make: each one is aimed by the staff account at the admin account
    // above it.
    void higherRoleIsRefused_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("reset") << QStringLiteral("reset");
        QTest::newRow("deactivate") << QStringLiteral("deactivate");
        QTest::newRow("spread") << QStringLiteral("spread");
    }
    void higherRoleIsRefused()
    {
        // This local hides the method call(), which is why the requests below go through
        // this->call.
        QFETCH(QString, call);
        const QString staff = tokenOf(QStringLiteral("staff"));
        // Taken before the refused call, so that its session being alive afterwards shows that
        // nothing was ended.
        const QString admin = tokenOf(QStringLiteral("admin"));
        RawReply reply;
        if (call == QLatin1String("reset"))
            reply = this->call("POST", QStringLiteral("admin/users/reset-password"), staff,
                               sealed(Json{{"email_id", toStd(demoAccountOfKind(QStringLiteral("admin")).email)},
                                           {"password", "Other-Pass-1"}}));
        else if (call == QLatin1String("deactivate"))
            reply = this->call("PUT", QStringLiteral("admin/users/%1/status").arg(idTextOf(QStringLiteral("admin"))), staff,
                               Json{{"is_active", false}});
        else
            reply = this->call("PUT", QStringLiteral("admin/users/%1/spread").arg(idTextOf(QStringLiteral("admin"))), staff,
                               Json{{"is_discount", true}, {"discount_percentage", 5}, {"seller_spread_percentage", 0},
                                    {"is_overriden", false}});
        QCOMPARE(reply.status, 403);
        // The super admin is untouched: still signed in with the old password.
        QCOMPARE(sessionStatus(admin), 200);
        QVERIFY(!tokenOf(QStringLiteral("admin")).isEmpty());
    }

    // A password reset only reaches an account below the caller's role: not
    // one of the same role, the caller's own included.
    void sameRoleResetIsRefused()
    {
        const QString staff = tokenOf(QStringLiteral("staff"));
        const RawReply reply = call("POST", QStringLiteral("admin/users/reset-password"), staff,
                                    sealed(Json{{"email_id", toStd(demoAccountOfKind(QStringLiteral("staff")).email)},
                                                {"password", "Other-Pass-1"}}));
        QCOMPARE(reply.status, 403);
        // The code tells this refusal from a 403 that has another cause, such as a caller who may
        // not use the route at all.
        QCOMPARE(jsonString(reply.json(), "error_code"), QStringLiteral("role_not_lower"));
        QCOMPARE(sessionStatus(staff), 200);
        QVERIFY(!tokenOf(QStringLiteral("staff")).isEmpty());
    }

    // Listing pages: both numbers are required and positive, a limit over 500
    // is held to 500, and a page past the first starts where the one before ended.
    void pagingIsCheckedAndHeld_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("limit");
        QTest::newRow("first page") << QStringLiteral("page=1&limit=7") << 200 << 1 << 7;
        QTest::newRow("third page") << QStringLiteral("page=3&limit=7") << 200 << 3 << 7;
        QTest::newRow("limit held") << QStringLiteral("page=2&limit=5000") << 200 << 2 << 500;
        QTest::newRow("page zero") << QStringLiteral("page=0&limit=7") << 400 << 0 << 0;
        QTest::newRow("limit zero") << QStringLiteral("page=1&limit=0") << 400 << 0 << 0;
        QTest::newRow("limit text") << QStringLiteral("page=1&limit=ten") << 400 << 0 << 0;
        QTest::newRow("no page") << QStringLiteral("limit=7") << 400 << 0 << 0;
    }
    void pagingIsCheckedAndHeld()
    {
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(int, page);
        QFETCH(int, limit);
        const QString staff = tokenOf(QStringLiteral("staff"));
        const RawReply reply = call("GET", QStringLiteral("admin/users?") + query, staff);
        QCOMPARE(reply.status, status);
        if (status != 200) {
            QCOMPARE(QString::fromStdString(reply.json().value("error_code", std::string())), QStringLiteral("invalid_paging"));
            return;
        }
        const Json body = reply.json();
        QCOMPARE(body["meta"]["page"].get<int>(), page);
        QCOMPARE(body["meta"]["limit"].get<int>(), limit);
        const Json all = call("GET", QStringLiteral("admin/users?page=1&limit=500"), staff).json();
        const int total = body["meta"]["total"].get<int>();
        // The total counts the users and not the rows of the page, so it is the same for two
        // different limits.
        QCOMPARE(all["meta"]["total"].get<int>(), total);
        // The held row asks for page 2 of 500, which covers offsets 500 to 999. Over 1000 users
        // are needed for that page to be full and for its last row to exist.
        QVERIFY(total > 1000);
        // Pages count from 1: page 3 with limit 7 starts at (3 - 1) * 7 = 14 and ends at 20.
        const int first = (page - 1) * limit;
        QCOMPARE(int(body["items"].size()), std::min(limit, total - first));
        // This page's rows are the rows at its offset in one-row pages.
        for (const int offset : {first, first + limit - 1}) {
            // With one row to a page, the row at offset 14 is page 15. It is compared with item 0
            // of the page under test, and offset 20, page 21, with item 6. This needs the same
            // listing order in each request.
            const Json one = call("GET", QStringLiteral("admin/users?page=%1&limit=1").arg(offset + 1), staff).json();
            QCOMPARE(jsonToText(one["items"][0]["id"]), jsonToText(body["items"][std::size_t(offset - first)]["id"]));
        }
    }

    void resetEndsSessions()
    {
        // Signed in before the reset; this is the session that has to end.
        const QString buyer = tokenOf(QStringLiteral("buyer"));
        QCOMPARE(sessionStatus(buyer), 200);
        const RawReply plain = call("POST", QStringLiteral("admin/users/reset-password"), tokenOf(QStringLiteral("staff")),
                                    Json{{"email_id", "buyer@demo.ferrolyn.test"}, {"password", "New-Pass-77"}});
        QCOMPARE(plain.status, 400); // only sealed
        // The same record as above, now sealed, is accepted, so the 400 was about its form and not
        // its content.
        const RawReply reset = call("POST", QStringLiteral("admin/users/reset-password"), tokenOf(QStringLiteral("staff")),
                                    sealed(Json{{"email_id", "buyer@demo.ferrolyn.test"}, {"password", "New-Pass-77"}}));
        QCOMPARE(reset.status, 200);
        QCOMPARE(sessionStatus(buyer), 401);
        // From here on the buyer signs in with this password, and the later slots that need a
        // buyer token pass it explicitly.
        const QString fresh = tokenOf(QStringLiteral("buyer"), QStringLiteral("New-Pass-77"));
        QVERIFY(!fresh.isEmpty());
        QCOMPARE(sessionStatus(fresh), 200);
        QFile outbox(m_backend->dataDir() + QStringLiteral("/outbox.log"));
        QVERIFY(outbox.open(QIODevice::ReadOnly));
        QVERIFY(!outbox.readAll().contains("New-Pass-77"));
    }

    void deactivateEndsSessions()
    {
        // The token is taken first because the test is about a session that was already open when
        // the account was switched off.
        const QString seller = tokenOf(QStringLiteral("seller"));
        const RawReply off = call("PUT", QStringLiteral("admin/users/%1/status").arg(idTextOf(QStringLiteral("seller"))),
                                  tokenOf(QStringLiteral("staff")), Json{{"is_active", false}});
        QCOMPARE(off.status, 200);
        QCOMPARE(sessionStatus(seller), 401);
    }

    // Staff and admin each change a different field of the same seller. If an edit replaced the
    // whole row, the second would wipe the company name set by the first.
    void editsKeepEachOther()
    {
        const QString staff = tokenOf(QStringLiteral("staff"));
        const QString admin = tokenOf(QStringLiteral("admin"));
        const QString id = idTextOf(QStringLiteral("seller"));
        QCOMPARE(call("PUT", QStringLiteral("admin/users/") + id, staff, Json{{"company_name", "Cobalt Structures"}}).status, 200);
        QCOMPARE(call("PUT", QStringLiteral("admin/users/") + id, admin, Json{{"onboarded_app", "duvanel"}}).status, 200);
        // Read after both accepted edits and before the refused one, so it shows the two changes
        // together.
        const Json row = userRow(admin, id);
        QCOMPARE(row["company_name"], Json("Cobalt Structures"));
        QCOMPARE(row["onboarded_app"], Json("duvanel"));
        QCOMPARE(call("PUT", QStringLiteral("admin/users/") + id, staff, Json{{"company_name", "<b>"}}).status, 422);
    }

    // A user is filed only under one of the tenant's companies: a typo is
    // refused with the name it used, and the row keeps its company.
    void editRefusesAnUnknownCompany()
    {
        const QString admin = tokenOf(QStringLiteral("admin"));
        const QString id = idTextOf(QStringLiteral("buyer"));
        // Kept for the comparison after the refusal, so the test does not depend on which company
        // the buyer has at this point.
        const Json before = userRow(admin, id);
        const RawReply typo = call("PUT", QStringLiteral("admin/users/") + id, admin, Json{{"company_name", "Cobalt Structurs"}});
        QCOMPARE(typo.status, 422);
        QCOMPARE(typo.json().value("message", std::string()), std::string("The company, \"Cobalt Structurs\" does not exist."));
        QCOMPARE(userRow(admin, id)["company_name"], before["company_name"]);
        // Letter case does not matter.
        QCOMPARE(call("PUT", QStringLiteral("admin/users/") + id, admin, Json{{"company_name", "cobalt structures"}}).status, 200);
    }

    void createdAccountSignsIn()
    {
        const Json record{{"email_id", "made@demo.ferrolyn.test"}, {"password", "Made-Pass-1"},
                          {"first_name", "Made"}, {"last_name", "User"}, {"user_type", "BUYER"},
                          {"company_name", "Acme"}, {"client_company", "Houston"}, {"onboard_source", "ferrolyn"}};
        const QString staff = tokenOf(QStringLiteral("staff"));
        QCOMPARE(call("POST", QStringLiteral("admin/onboard/user"), staff, sealed(record)).status, 200);
        // The address is taken by the first call, so sending the record again is a conflict and
        // makes no second account.
        QCOMPARE(call("POST", QStringLiteral("admin/onboard/user"), staff, sealed(record)).status, 409);
        // Signing in with the password from the sealed record shows that the backend opened the
        // record and stored the right password.
        QVERIFY(!m_backend->signIn(QStringLiteral("made@demo.ferrolyn.test"), QStringLiteral("Made-Pass-1")).isEmpty());
        QFile outbox(m_backend->dataDir() + QStringLiteral("/outbox.log"));
        QVERIFY(outbox.open(QIODevice::ReadOnly));
        const QByteArray mail = outbox.readAll();
        // Checked first so that the next line means something: an empty outbox would not contain
        // the password either.
        QVERIFY(mail.contains("account created for made@demo.ferrolyn.test"));
        QVERIFY(!mail.contains("Made-Pass-1"));
    }

    // A seller made in the console belongs to a seller company: the one of
    // that name, else a new one. Two sellers named to one company claim as one;
    // the demo seller's company is another.
    void madeSellersClaimForTheirCompany()
    {
        const QString staff = tokenOf(QStringLiteral("staff"));
        // Makes a seller through the sealed onboarding call and returns the reply's status. Only
        // the address and the company differ between the two sellers.
        const auto make = [&](const char* email, const char* company) {
            const Json record{{"email_id", email}, {"password", "Seller-Pass-1"}, {"first_name", "New"}, {"last_name", "Seller"},
                              {"user_type", "SELLER"}, {"company_name", company}, {"client_company", "Gary"},
                              {"onboard_source", "ferrolyn"}};
            return call("POST", QStringLiteral("admin/onboard/user"), staff, sealed(record)).status;
        };
        QCOMPARE(make("first.ridge@demo.ferrolyn.test", "Ridge Works"), 200);
        // Spaces around the name and letter case are ignored, so "  ridge works " is the same
        // company as "Ridge Works".
        QCOMPARE(make("second.ridge@demo.ferrolyn.test", "  ridge works "), 200);
        const QString first = m_backend->signIn(QStringLiteral("first.ridge@demo.ferrolyn.test"), QStringLiteral("Seller-Pass-1"));
        const QString second = m_backend->signIn(QStringLiteral("second.ridge@demo.ferrolyn.test"), QStringLiteral("Seller-Pass-1"));
        QString po;
        // Takes the first offer that is ready to claim; once po is set, the remaining offers are
        // passed over.
        for (const Json& offer : call("GET", QStringLiteral("orders/seller/available"), first).json())
            if (po.isEmpty() && jsonString(offer, "claimed_by") == QLatin1String("READY_TO_CLAIM"))
                po = jsonString(offer, "buyer_po_number");
        // Without this check, a seed with no claimable order would lead to claims for an empty
        // number and a misleading failure further down.
        QVERIFY2(!po.isEmpty(), "the seed offers a claimable order");
        const Json claim{{"buyer_po_number", toStd(po)}};
        const RawReply won = call("POST", QStringLiteral("orders/seller/claim"), first, claim);
        QCOMPARE(won.status, 200);
        const RawReply colleague = call("POST", QStringLiteral("orders/seller/claim"), second, claim);
        QCOMPARE(colleague.status, 200);
        // The colleague gets the same seller order number and no conflict: the claim is held by
        // the company, so claiming again within it returns what is already there.
        QCOMPARE(jsonString(colleague.json(), "seller_po_number"), jsonString(won.json(), "seller_po_number"));
        const QString demoSeller = tokenOf(QStringLiteral("seller"));
        // The same claim from a seller of another company is a conflict, because the order is
        // taken.
        QCOMPARE(call("POST", QStringLiteral("orders/seller/claim"), demoSeller, claim).status, 409);
    }

    // The console shows the tool to both staff roles, and both may use it.
    void verificationIsForBothStaffRoles()
    {
        const Json body{{"email_id", "Someone@Example.test"}, {"status", "invalid"}};
        // Needs the password set by resetEndsSessions. With the old one there would be no buyer
        // token, and the reply would not be about the role.
        QCOMPARE(call("PUT", QStringLiteral("admin/email-verification-status"), tokenOf(QStringLiteral("buyer"), QStringLiteral("New-Pass-77")),
                      body).status, 403);
        const QString admin = tokenOf(QStringLiteral("admin"));
        // This has to be the first accepted call for the address: it must report "inserted", and
        // staff sending the same body afterwards must get "updated".
        const RawReply first = call("PUT", QStringLiteral("admin/email-verification-status"), admin, body);
        QCOMPARE(first.status, 200);
        QCOMPARE(first.json()["action"], Json("inserted"));
        const QString staff = tokenOf(QStringLiteral("staff"));
        QCOMPARE(call("PUT", QStringLiteral("admin/email-verification-status"), staff, body).json()["action"], Json("updated"));
        // Reads an address that this test has not written, so the answer comes from the seed data.
        const RawReply seeded = call("GET", QStringLiteral("admin/email-verification-status?email_id=bounced.buyer@example.test"), staff);
        QCOMPARE(seeded.json()["status"], Json("invalid"));
    }

    void emailCheck()
    {
        const QString staff = tokenOf(QStringLiteral("staff"));
        // The reply is a bare JSON true or false, not an object. The two addresses differ only in
        // their domain, and .invalid is a reserved ending that no real mail domain has.
        QCOMPARE(call("POST", QStringLiteral("user/check-email"), staff, Json{{"email", "a@b.com"}}).json(), Json(true));
        QCOMPARE(call("POST", QStringLiteral("user/check-email"), staff, Json{{"email", "a@b.invalid"}}).json(), Json(false));
        // The address is one that staff just got an answer for, so the 403 comes from the buyer's
        // role.
        QCOMPARE(call("POST", QStringLiteral("user/check-email"), tokenOf(QStringLiteral("buyer"), QStringLiteral("New-Pass-77")),
                      Json{{"email", "a@b.com"}}).status, 403);
    }
};

FERROLYN_TEST_MAIN(TstAdminUsersRoutes)
#include "tst_admin_users_routes.moc"
