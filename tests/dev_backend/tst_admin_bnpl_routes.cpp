// Terms credit on the local backend: who may call, what each decision needs
// (an undecided application, available credit for an approval, an approved
// account for a status, a positive restrict amount, a positive credit amount
// with a reason, a pending limit request), and that a signing-in buyer's own
// settings follow every change.

#include "dev_backend/function_call.h"
#include "server/backend.h"

#include "seed/seed_data.h"

#include "support/test_metatypes.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

// One backend serves all tests, and what a test changes stays for those after it. Qt Test runs the
// slots in the order they are declared, and some rely on it: decisionRules() needs user 2103
// undecided, and creditThenApproval() then decides that application.
class TstAdminBnplRoutes : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    std::unique_ptr<Backend> m_backend;
    // The plain admin, from the demo account of kind "staff"; m_super comes from the kind "admin".
    QString m_admin;
    QString m_super;
    // The token of the demo buyer, listed as user 1001, whose own settings are compared with the
    // staff's changes.
    QString m_buyer;

    QString tokenFor(const QString& kind) { return demoAccessToken(*m_backend, demoAccountOfKind(kind).email); }

    // Takes a path below the functions path, such as "admin/bnpl", with its query. The body
    // defaults to JSON null.
    Reply call(const QByteArray& method, const QString& pathAndQuery, const QString& token, const Json& body = nullptr)
    {
        return callFunction(*m_backend, {method, pathAndQuery, token, body});
    }

    // A reply that is not JSON reads as null.
    static Json bodyOf(const Reply& reply) { return tryParseJson(reply.body).value_or(Json()); }

    // Reads the list afresh through the plain admin's route, so it shows the state after the
    // latest change. It looks at the first 100 entries and returns null for a user not among them.
    Json rowOf(qint64 userId)
    {
        const Json page = bodyOf(call("GET", QStringLiteral("admin/bnpl?page=1&limit=100"), m_admin));
        for (const Json& r : page.value("items", Json::array()))
            if (r.value("user_id", qint64(0)) == userId)
                return r;
        return Json();
    }

    // The terms as the buyer's own settings route reports them, so the tests see what the buyer's
    // app would get and not what the staff list says.
    Json buyerTerms()
    {
        return bodyOf(call("GET", QStringLiteral("buyer/settings"), m_buyer))["payments"].value("bnpl_settings", Json());
    }

private Q_SLOTS:
    // The backend has to exist before the tokens, since tokenFor() dereferences it.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        BackendSettings settings;
        settings.dataDir = m_dir.path();
        settings.quiet = true;
        settings.catalogueRows = 50;
        m_backend = std::make_unique<Backend>(settings);
        m_admin = tokenFor(QStringLiteral("staff"));
        m_super = tokenFor(QStringLiteral("admin"));
        m_buyer = tokenFor(QStringLiteral("buyer"));
    }

    void onlyStaffMayCall_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::newRow("list") << QByteArray("GET") << "admin/bnpl";
        QTest::newRow("snapshot") << QByteArray("GET") << "admin/bnpl/2101";
        QTest::newRow("decide") << QByteArray("POST") << "admin/bnpl/action";
        QTest::newRow("requests") << QByteArray("GET") << "admin/bnpl/increase/credit-requests";
        QTest::newRow("decide request") << QByteArray("POST") << "admin/bnpl/increase/credit-requests/action";
    }
    void onlyStaffMayCall()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        // The body is the same for both callers and neither may get through, so user 2101 stays
        // undisturbed.
        const Json body = method == "POST" ? Json{{"user_id", 2101}, {"is_approved", 0}} : Json(nullptr);
        // A missing session is 401, while a known caller without the right is 403.
        QCOMPARE(call(method, path, QString(), body).status, 401);
        QCOMPARE(call(method, path, m_buyer, body).status, 403);
    }

    void listPagesAndSearches()
    {
        const Json first = bodyOf(call("GET", QStringLiteral("admin/bnpl?page=1&limit=5"), m_admin));
        QCOMPARE(first["items"].size(), std::size_t(5));
        // The total counts the whole list and not the page, so it exceeds the five items returned.
        QVERIFY(first["pagination"].value("total", 0) > 10);
        // The term does not occur in the first name of the one match, so the search covers more
        // than that field.
        const Json found = bodyOf(call("GET", QStringLiteral("admin/bnpl?page=1&limit=10&search=ironworks"), m_admin));
        QCOMPARE(found["items"].size(), std::size_t(1));
        QCOMPARE(found["items"][0].value("first_name", std::string()), std::string("Rosa"));
        // Decisions read as 1 / 0 / null and the account status beside them.
        QCOMPARE(rowOf(2107).value("is_approved", Json()), Json(0));
        // Null means not decided yet and must stay distinct from 0, which means refused.
        QVERIFY(rowOf(2102)["is_approved"].is_null());
        QCOMPARE(rowOf(2106).value("bnpl_status", std::string()), std::string("RESTRICTED"));
        QCOMPARE(rowOf(2106).value("max_restricted_amount", Json()), Json(1500));
        // The demo buyer, who signs in, is listed from the buyer's own settings.
        QCOMPARE(rowOf(1001).value("bnpl_status", std::string()), std::string("ENABLED"));
    }

    void decisionRules_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<Json>("body");
        QTest::addColumn<int>("status");
        // The rows are all refusals, so they leave the data as it was and do not depend on one
        // another. In outline, 422 is for unusable input, 409 for an application or request in the
        // wrong state, and 404 for something not found.
        QTest::newRow("approval without available credit")
            << "admin/bnpl/action" << Json{{"user_id", 2102}, {"is_approved", 1}, {"requested_credit_limit", 75000}} << 422;
        QTest::newRow("deciding a decided application") << "admin/bnpl/action" << Json{{"user_id", 2107}, {"is_approved", 1}} << 409;
        // This route wants the number 1 or 0, so a JSON true is turned down, although the limit
        // requests below do take true.
        QTest::newRow("is_approved not 1 or 0") << "admin/bnpl/action" << Json{{"user_id", 2103}, {"is_approved", true}} << 422;
        QTest::newRow("unknown user") << "admin/bnpl/action" << Json{{"user_id", 999999}, {"is_approved", 0}} << 404;
        // Zero cannot be a user id and fails as input with 422, whereas 999999 is well formed and
        // fails on lookup with 404.
        QTest::newRow("user 0") << "admin/bnpl/action" << Json{{"user_id", 0}, {"is_approved", 0}} << 422;
        QTest::newRow("status of an undecided application")
            << "admin/bnpl/status" << Json{{"user_id", 2103}, {"status", "ON HOLD"}} << 409;
        QTest::newRow("restricted without an amount")
            << "admin/bnpl/status" << Json{{"user_id", 2104}, {"status", "RESTRICTED"}, {"restricted_amount", nullptr}} << 422;
        QTest::newRow("restricted with a negative amount")
            << "admin/bnpl/status" << Json{{"user_id", 2104}, {"status", "RESTRICTED"}, {"restricted_amount", -5}} << 422;
        QTest::newRow("unknown status") << "admin/bnpl/status" << Json{{"user_id", 2104}, {"status", "FROZEN"}} << 422;
        // A reason of blanks alone counts as no reason.
        QTest::newRow("credit without a reason")
            << "admin/bnpl/credit-limit" << Json{{"user_id", 2104}, {"mardex_credit_amount", 10}, {"reason", "  "}} << 422;
        QTest::newRow("credit of zero")
            << "admin/bnpl/credit-limit" << Json{{"user_id", 2104}, {"mardex_credit_amount", 0}, {"reason", "x"}} << 422;
        QTest::newRow("decided limit request")
            << "admin/bnpl/increase/credit-requests/action"
            << Json{{"user_id", 2111}, {"is_approved", true}, {"user_request_increase_credit_id", "lir-2111-1"}} << 409;
        // The request exists but belongs to user 2104. Sent with user 2105 it is reported as not
        // found, so the user and the request id have to match.
        QTest::newRow("someone else's limit request")
            << "admin/bnpl/increase/credit-requests/action"
            << Json{{"user_id", 2105}, {"is_approved", true}, {"user_request_increase_credit_id", "lir-2104-1"}} << 404;
    }
    void decisionRules()
    {
        QFETCH(QString, path);
        QFETCH(Json, body);
        QFETCH(int, status);
        // Limit increases are a super admin's screen; the rest is both roles'.
        const Reply reply = call("POST", path, path.contains(QLatin1String("/increase/")) ? m_super : m_admin, body);
        QCOMPARE(reply.status, status);
        // Each refusal also has to carry a non-empty "error" text.
        QVERIFY(!bodyOf(reply).value("error", std::string()).empty());
    }

    // Credit first, then the approval; the decided application cannot be decided again.
    void creditThenApproval()
    {
        // User 2103 has no decision yet, so credit can be granted before the approval. The order
        // matters: an approval without available credit is the 422 case of decisionRules().
        QCOMPARE(call("POST", QStringLiteral("admin/bnpl/credit-limit"), m_admin,
                      Json{{"user_id", 2103}, {"mardex_credit_amount", 20000}, {"reason", "underwritten"}})
                     .status,
                 200);
        QCOMPARE(rowOf(2103).value("mardex_available_credit_limit", Json()), Json(20000));
        const Reply approved = call("POST", QStringLiteral("admin/bnpl/action"), m_admin,
                                    Json{{"user_id", 2103}, {"is_approved", 1}, {"requested_credit_limit", 20000}});
        QCOMPARE(approved.status, 200);
        // The reply is a bare JSON string and not an object.
        QVERIFY(bodyOf(approved).is_string());
        QCOMPARE(rowOf(2103).value("is_approved", Json()), Json(1));
        // The approval itself enables the account; no call to the status route is needed.
        QCOMPARE(rowOf(2103).value("bnpl_status", std::string()), std::string("ENABLED"));
        // A later refusal is rejected as well, so a decision cannot be turned round through this
        // route.
        QCOMPARE(call("POST", QStringLiteral("admin/bnpl/action"), m_admin, Json{{"user_id", 2103}, {"is_approved", 0}}).status, 409);
        const Json snapshot = bodyOf(call("GET", QStringLiteral("admin/bnpl/2103"), m_admin));
        // Nothing has been spent, so the balance equals the 20000 granted. The snapshot calls the
        // field "status" where the list says "bnpl_status".
        QCOMPARE(snapshot.value("balance_credit_limit", Json()), Json(20000));
        QCOMPARE(snapshot.value("status", std::string()), std::string("ENABLED"));
    }

    // The signing-in buyer's settings follow: restricted, a new limit, a limit increase.
    void theBuyersSettingsFollow()
    {
        QCOMPARE(call("POST", QStringLiteral("admin/bnpl/status"), m_admin,
                      Json{{"user_id", 1001}, {"status", "RESTRICTED"}, {"restricted_amount", 2500}})
                     .status,
                 200);
        QCOMPARE(buyerTerms().value("bnpl_status", std::string()), std::string("RESTRICTED"));
        QCOMPARE(buyerTerms().value("max_restricted_amount", Json()), Json(2500));
        QCOMPARE(call("POST", QStringLiteral("admin/bnpl/status"), m_admin, Json{{"user_id", 1001}, {"status", "ENABLED"}}).status, 200);
        // The two sides use different words for one state: staff set ENABLED and the buyer reads
        // APPROVED.
        QCOMPARE(buyerTerms().value("bnpl_status", std::string()), std::string("APPROVED"));
        // Lifting the restriction also takes its amount away, so the 2500 set above must not
        // linger.
        QVERIFY(buyerTerms()["max_restricted_amount"].is_null());

        QCOMPARE(call("POST", QStringLiteral("buyer/settings/credit-increase-requests"), m_buyer,
                      Json{{"request_increase_credit", 40000}})
                     .status,
                 200);
        // The decision needs the request's id, which is looked up in the super admin's list by
        // user and by the state "pending"; decided requests of the same user must not be picked.
        const Json requests = bodyOf(call("GET", QStringLiteral("admin/bnpl/increase/credit-requests?page=1&limit=50"), m_super));
        QString id;
        for (const Json& r : requests.value("items", Json::array()))
            if (r.value("user_id", qint64(0)) == 1001 && r.value("status", std::string()) == "pending")
                id = fromStd(r.value("user_request_increase_credit_id", std::string()));
        QVERIFY(!id.isEmpty());
        const Json decision{{"user_id", 1001}, {"is_approved", true}, {"user_request_increase_credit_id", toStd(id)}};
        QCOMPARE(call("POST", QStringLiteral("admin/bnpl/increase/credit-requests/action"), m_super, decision).status, 200);
        // The limit now reads 40000, the figure the buyer asked for, and the open request has left
        // the buyer's terms.
        QCOMPARE(buyerTerms().value("mardex_credit_limit", Json()), Json(40000));
        QVERIFY(!buyerTerms().contains("credit_increase_request"));
        // Once decided, the same request is refused.
        QCOMPARE(call("POST", QStringLiteral("admin/bnpl/increase/credit-requests/action"), m_super, decision).status, 409);
    }

    // The super admin impersonates a plain admin, a user who may normally change credit, so the
    // refusal at the end can only stem from the impersonation.
    void impersonatedSessionChangesNoCredit()
    {
        const auto staff = m_backend->store().userByEmail(demoAccountOfKind(QStringLiteral("staff")).email);
        const Reply started = call("POST", QStringLiteral("admin/impersonation/start"), m_super, Json{{"user_id", staff->id}});
        QCOMPARE(started.status, 200);
        // Built by hand because the token endpoint lies outside the functions path that call()
        // works with. It needs no bearer token, as the refresh token in the body is the
        // credential.
        Request refresh;
        refresh.method = "POST";
        refresh.path = QStringLiteral("/auth/v1/token");
        refresh.query = QUrlQuery(QStringLiteral("grant_type=refresh_token"));
        refresh.headers.insert("apikey", m_backend->publishableKey().toUtf8());
        refresh.headers.insert("content-type", "application/json");
        refresh.body = dumpJson(Json{{"refresh_token", bodyOf(started).value("refresh_token", std::string())}});
        const Reply session = m_backend->handle(refresh);
        QCOMPARE(session.status, 200);
        const QString token = fromStd(bodyOf(session).value("access_token", std::string()));
        // Reading works, which shows that the session is valid and has the staff user's rights;
        // the 403 below concerns the change alone.
        QCOMPARE(call("GET", QStringLiteral("admin/bnpl?page=1&limit=10"), token).status, 200);
        QCOMPARE(call("POST", QStringLiteral("admin/bnpl/credit-limit"), token,
                      Json{{"user_id", 2104}, {"mardex_credit_amount", 99999}, {"reason", "x"}})
                     .status,
                 403);
    }
};

FERROLYN_TEST_MAIN(TstAdminBnplRoutes)
#include "tst_admin_bnpl_routes.moc"
