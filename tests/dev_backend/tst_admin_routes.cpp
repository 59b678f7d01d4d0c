// The admin surface of the local backend: every /admin/* data call refuses a
// caller without a session, a buyer, a seller, staff the demo tenant's
// console does not show its screen to, and any admin naming another tenant;
// the lists page with a server cap on the page size.

#include "server/admin_guard.h"
#include "server/backend.h"

#include "seed/seed_data.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

namespace {

// Who the demo tenant's console shows the screen of a call to.
enum class Shown { Both, SuperOnly, Nobody };

// One row of the guard table. An empty body makes call() send no content type, and a body opening
// with "--b" goes out as multipart.
struct Call {
    QByteArray method;
    QString path; // under /functions/v1/admin/
    QByteArray body;
    Shown shown = Shown::Both;
};

// Order matters: aChunkedUploadEndsInANewVersion() takes the upload body from index 9, the
// search-pricing-uploads/init row, so a row inserted above it would hand that test the wrong body.
// Both means staff and super admin get past the guard, SuperOnly means staff get 403, and Nobody
// means even the super admin gets 403.
QList<Call> adminCalls()
{
    return {
        {"GET", QStringLiteral("users?page=1&limit=10"), {}, Shown::Both},
        {"PUT", QStringLiteral("users/1001/status"), R"({"is_active":true})", Shown::Both},
        {"PUT", QStringLiteral("users/1001/tax-exemption"), R"({"is_sales_tax_exempt":true})", Shown::Both},
        {"GET", QStringLiteral("pre-approved-emails?page=1&limit=10"), {}, Shown::Both},
        {"POST", QStringLiteral("pre-approved-emails"), R"({"emails":[{"email_id":"new@x.test","cohort":null}]})", Shown::Both},
        {"GET", QStringLiteral("reference-data"), {}, Shown::Both},
        {"POST", QStringLiteral("cohorts"), R"({"cohort_name":"spring"})", Shown::SuperOnly},
        {"GET", QStringLiteral("tenants"), {}, Shown::Nobody},
        {"GET", QStringLiteral("search-pricing-uploads/versions?file_type=pricing"), {}, Shown::SuperOnly},
        {"POST", QStringLiteral("search-pricing-uploads/init"), "--b\r\nContent-Disposition: form-data; name=\"file\"; filename=\"pricing.xlsx\"\r\n\r\nPK\r\n--b--\r\n", Shown::SuperOnly},
        {"POST", QStringLiteral("search-pricing-uploads/chunks"), R"({"upload_id":"x","stream":"s","part_no":0,"total_parts":1,"rows":[]})", Shown::SuperOnly},
        {"POST", QStringLiteral("search-pricing-uploads/apply"), R"({"upload_id":"x","abort":true})", Shown::SuperOnly},
        {"POST", QStringLiteral("search-pricing-uploads/revert"), R"({"file_type":"search","version":"v1"})", Shown::SuperOnly},
        {"POST", QStringLiteral("search-pricing-uploads"), "--b\r\nContent-Disposition: form-data; name=\"file_type\"\r\n\r\nsearch\r\n--b--\r\n", Shown::SuperOnly},
        {"GET", QStringLiteral("onboard/pending"), {}, Shown::Both},
        {"POST", QStringLiteral("onboard/reject"), R"({"id":"signup-1"})", Shown::Both},
        {"GET", QStringLiteral("users/spread"), {}, Shown::SuperOnly},
        {"GET", QStringLiteral("checkout-config"), {}, Shown::Nobody},
        {"POST", QStringLiteral("checkout-config"), R"({"checkout_cutoff_time":"15:00"})", Shown::Nobody},
        {"POST", QStringLiteral("notifications/broadcast"), R"({"message":"Hi","send_to":"ALL","priority":"LOW","action":"REFRESH"})", Shown::SuperOnly},
        {"GET", QStringLiteral("email-templates"), {}, Shown::SuperOnly},
        {"POST", QStringLiteral("email-templates"), R"({"id":null,"event":null,"display_event":"Guard","html_template":"<p>x</p>","subject":"","version":0})", Shown::SuperOnly},
        {"POST", QStringLiteral("email-templates/test"), R"({"event":"E","subject":"S","html":"<p>x</p>","email_ids":["a@x.test"]})", Shown::SuperOnly},
        {"GET", QStringLiteral("email-outbox"), {}, Shown::SuperOnly},
        {"POST", QStringLiteral("email-generate"), R"({"event":"ACCOUNT_STATEMENT","company_id":"1","to_email":"a@x.test"})", Shown::SuperOnly},
        {"GET", QStringLiteral("email-generate-po-details/PO-1"), {}, Shown::SuperOnly},
        {"GET", QStringLiteral("notifications/events"), {}, Shown::SuperOnly},
        {"GET", QStringLiteral("orders/all-pos"), {}, Shown::SuperOnly},
    };
}

} // namespace

// The slots run in declaration order against one backend, so what one test writes is still there
// for the next; statusChangeIsKept(), for instance, leaves user 1002 inactive.
class TstAdminRoutes : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Built in initTestCase(), because its settings need the path of m_dir. Being declared after
    // m_dir, it is destroyed first, so the backend is gone before its data directory is removed.
    std::unique_ptr<Backend> m_backend;
    QMap<QString, QString> m_tokens; // who -> access token

    // Issues a session straight from the store's user, without going through a sign-in request. An
    // unknown email throws, because QVERIFY expands to a bare return that a function with a return
    // value cannot use.
    QString tokenFor(const QString& email)
    {
        const auto user = m_backend->store().userByEmail(email);
        if (!user)
            throw std::runtime_error("no such account");
        // A reply without access_token gives an empty string here, which call() would then treat
        // as a caller with no session.
        return fromStd(m_backend->sessions().issue(*user).value("access_token", std::string()));
    }

    // Builds a request by hand and passes it directly to the backend's handler. An empty token or
    // tenant leaves the matching header out altogether, which is how the tests express "no
    // session" and "no tenant named".
    Reply call(const QByteArray& method, const QString& pathAndQuery, const QString& token, const QByteArray& body = {},
               const QByteArray& tenant = {})
    {
        Request request;
        request.method = method;
        // The host is only filler to make the URL parse. "users?page=1&limit=10" becomes the path
        // /functions/v1/admin/users and the query page=1&limit=10, which the request carries
        // separately.
        const QUrl url(QStringLiteral("http://x/functions/v1/admin/") + pathAndQuery);
        request.path = url.path();
        request.query = QUrlQuery(url.query());
        if (!token.isEmpty())
            request.headers.insert("authorization", "Bearer " + token.toUtf8());
        // Sent with or without a token, so a call without a session differs from a signed-in one
        // only by the missing authorization header.
        request.headers.insert("apikey", m_backend->publishableKey().toUtf8());
        if (!tenant.isEmpty())
            request.headers.insert("x-tenant-id", tenant);
        // The prefix decides the type: "--b" is the opening delimiter for boundary=b, so a new
        // multipart body has to use b as its boundary too.
        if (body.startsWith("--b"))
            request.headers.insert("content-type", "multipart/form-data; boundary=b");
        else if (!body.isEmpty())
            request.headers.insert("content-type", "application/json");
        request.body = body;
        return m_backend->handle(request);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        BackendSettings settings;
        settings.dataDir = m_dir.path();
        settings.quiet = true;
        settings.catalogueRows = 50;
        m_backend = std::make_unique<Backend>(settings);
        const DemoAccount admin = demoAccountOfKind(QStringLiteral("admin"));
        const DemoAccount staff = demoAccountOfKind(QStringLiteral("staff"));
        // Pins what the guard test relies on: the staff account must be a plain admin, or the
        // SuperOnly rows would not tell the two roles apart.
        QCOMPARE(staff.role, QStringLiteral("admin"));
        m_tokens[QStringLiteral("buyer")] = tokenFor(demoAccountOfKind(QStringLiteral("buyer")).email);
        m_tokens[QStringLiteral("seller")] = tokenFor(demoAccountOfKind(QStringLiteral("seller")).email);
        // The keys differ from the account kinds: "super" is the demo account of kind admin, while
        // "admin" is the one of kind staff.
        m_tokens[QStringLiteral("super")] = tokenFor(admin.email);
        m_tokens[QStringLiteral("admin")] = tokenFor(staff.email);
    }

    void roleRule_data()
    {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<bool>("superAdmin");
        QTest::newRow("super_admin reaches both") << QStringLiteral("super_admin") << true << true;
        QTest::newRow("admin reaches admin only") << QStringLiteral("admin") << true << false;
        QTest::newRow("user reaches neither") << QStringLiteral("user") << false << false;
        QTest::newRow("roles are case-sensitive") << QStringLiteral("Admin") << false << false;
        QTest::newRow("empty role") << QString() << false << false;
    }
    void roleRule()
    {
        QFETCH(QString, role);
        // QTEST compares the result with the current row's value in the named column, so the
        // expected values need no QFETCH.
        QTEST(adminRoleAllows(role, AdminAccess::Admin), "admin");
        QTEST(adminRoleAllows(role, AdminAccess::SuperAdmin), "superAdmin");
    }

    void everyCallIsGuarded_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("shown");
        // The row name is the method plus the path up to the query, such as "GET users". The
        // method keeps rows apart that share a path, like the GET and POST of checkout-config. The
        // enum travels as an int and is cast back in the test.
        for (const Call& c : adminCalls())
            QTest::newRow(qPrintable(c.method + ' ' + c.path.section(QLatin1Char('?'), 0, 0))) << c.method << c.path << c.body << int(c.shown);
    }
    void everyCallIsGuarded()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, shown);
        // No session must give 401, while a valid session with too little access gives 403 below.
        QCOMPARE(call(method, path, QString(), body).status, 401);
        for (const QString& who : {QStringLiteral("buyer"), QStringLiteral("seller")}) {
            const Reply r = call(method, path, m_tokens[who], body);
            QVERIFY2(r.status == 403, qPrintable(who + QStringLiteral(": ") + QString::number(r.status)));
            QVERIFY(tryParseJson(r.body)->value("error", std::string()).size() > 0);
        }
        // Without a tenant header. For a Both row any status other than 401 and 403 passes, so a
        // 400 or 404 from a placeholder id still counts as getting past the guard.
        const Reply plain = call(method, path, m_tokens[QStringLiteral("admin")], body);
        if (Shown(shown) != Shown::Both)
            QCOMPARE(plain.status, 403);
        else
            QVERIFY2(plain.status != 401 && plain.status != 403, qPrintable(QString::number(plain.status)));
        // Any admin naming another tenant is refused before the call runs.
        QCOMPARE(call(method, path, m_tokens[QStringLiteral("super")], body, "mardex").status, 403);
        // The same super admin and body as the refused call, now naming ferrolyn, so only the
        // tenant differs between the two.
        const Reply super = call(method, path, m_tokens[QStringLiteral("super")], body, "ferrolyn");
        if (Shown(shown) == Shown::Nobody)
            QCOMPARE(super.status, 403);
        else
            QVERIFY2(super.status != 401 && super.status != 403, qPrintable(QString::number(super.status) + super.body));
    }

    // Pages are capped at 500 rows whatever the client asks; the total tells
    // how many there are.
    void usersArePagedWithACap()
    {
        const QString token = m_tokens[QStringLiteral("super")];
        const Reply first = call("GET", QStringLiteral("users?page=1&limit=1000"), token);
        QCOMPARE(first.status, 200);
        const Json page = *tryParseJson(first.body);
        const int total = page["meta"]["total"].get<int>();
        QVERIFY(total >= 60);
        // Asks for 1000 rows: with a total of 60 the page must hold 60, with 700 it must hold 500.
        QCOMPARE(int(page["items"].size()), std::min(total, 500));
        QVERIFY(page["items"][0].contains("email_id"));
        QCOMPARE(call("GET", QStringLiteral("users?page=0&limit=10"), token).status, 400);
        // Adding 2 lands past the end even when the last page is partly filled: a total of 61
        // fills pages 1 to 7 and this asks for page 8, whereas adding 1 would hit page 7 with its
        // single row. Such a page is an empty list, not an error.
        const Reply past = call("GET", QStringLiteral("users?page=%1&limit=10").arg(total / 10 + 2), token);
        QCOMPARE(tryParseJson(past.body)->at("items").size(), std::size_t(0));
    }

    void statusChangeIsKept()
    {
        const QString token = m_tokens[QStringLiteral("admin")];
        const Reply r = call("PUT", QStringLiteral("users/1002/status"), token, R"({"is_active":false})");
        QCOMPARE(r.status, 200);
        // The default is the opposite of the expected value, so a reply lacking is_active fails
        // instead of passing by accident.
        QCOMPARE(tryParseJson(r.body)->value("is_active", true), false);
        bool found = false;
        // Copied into a named value because the parsed reply is a temporary; looping over a
        // reference into it would read freed memory.
        const Json items = tryParseJson(call("GET", QStringLiteral("users?page=1&limit=500"), token).body)->at("items");
        for (const Json& row : items) {
            if (row.value("id", qint64(0)) == 1002) {
                found = true;
                QCOMPARE(row.value("is_active", true), false);
            }
        }
        // Without this the test would pass when user 1002 is not on the page at all, as the
        // comparison inside the loop would never run.
        QVERIFY(found);
        QCOMPARE(call("PUT", QStringLiteral("users/999999/status"), token, R"({"is_active":false})").status, 404);
        QCOMPARE(call("PUT", QStringLiteral("users/1002/status"), token, R"({"is_active":"no"})").status, 400);
    }

    void aChunkedUploadEndsInANewVersion()
    {
        const QString token = m_tokens[QStringLiteral("super")];
        // Runs init, chunks and apply under the id that init returned. The upload declares two
        // parts, and complete decides whether the second is sent before apply.
        const auto upload = [&](bool complete) {
            const Reply init = call("POST", QStringLiteral("search-pricing-uploads/init"), token, adminCalls()[9].body);
            const QString id = fromStd(tryParseJson(init.body)->value("upload_id", std::string()));
            // Ends in a comma on purpose: the callers append part_no and rows and close the
            // object.
            const QByteArray head = "{\"upload_id\":\"" + id.toUtf8() + "\",\"stream\":\"s\",\"total_parts\":2,";
            call("POST", QStringLiteral("search-pricing-uploads/chunks"), token, head + "\"part_no\":0,\"rows\":[]}");
            if (complete)
                call("POST", QStringLiteral("search-pricing-uploads/chunks"), token, head + "\"part_no\":1,\"rows\":[]}");
            return call("POST", QStringLiteral("search-pricing-uploads/apply"), token,
                        "{\"upload_id\":\"" + id.toUtf8() + "\",\"tiers_per_state\":[],\"volume_pricing_brackets\":[],\"abort\":false}");
        };
        // One part of two has arrived, so apply must refuse with 422. The next run starts from a
        // fresh init.
        QCOMPARE(upload(false).status, 422);
        const Reply applied = upload(true);
        QCOMPARE(applied.status, 200);
        const QString version = fromStd(tryParseJson(applied.body)->value("version", std::string()));
        const Json versions = *tryParseJson(call("GET", QStringLiteral("search-pricing-uploads/versions?file_type=pricing"), token).body);
        // The version just applied must head the list and be the active one.
        QCOMPARE(fromStd(versions[0].value("version", std::string())), version);
        QCOMPARE(versions[0].value("is_active", false), true);
    }
};

// Because the Q_OBJECT class is defined in a .cpp, its moc output has to be included after the
// class, or the link fails on missing meta-object symbols.
FERROLYN_TEST_GUILESS_MAIN(TstAdminRoutes)
#include "tst_admin_routes.moc"
