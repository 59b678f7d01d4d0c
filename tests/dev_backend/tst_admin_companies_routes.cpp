// The local backend's companies, certificates, tenants and partner keys:
// every call behind the admin guard, bulk approval that states its count,
// quotas that must be whole numbers, certificates asked for per company with
// signed links, provisioning keyed by slug with sealed secrets, and keys that
// leave only as their last four characters with a versioned mapping.

#include "server/admin_guard.h"
#include "server/backend.h"

#include "features/admin/companies/admin_companies_service.h"
#include "features/admin/companies/tenant_key_image.h"
#include "seed/seed_data.h"

#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

// Each case runs against one in-process Backend over a temporary directory: call() builds a
// Request, hands it to handle(), and the case checks the Reply's status and JSON. initTestCase
// creates the backend first and then fills m_tokens, from which call() picks the bearer token by
// role name. Qt Test runs the slots in declaration order and nothing resets the backend between
// them, so what one slot stores is still there for the next. Counts such as the 14 pending
// companies therefore depend on what earlier slots left behind. Changes are mostly confirmed by
// reading the list again through the routes.
class TstAdminCompaniesRoutes : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    // Declared after m_dir, so it is destroyed first and the backend is gone before its data
    // directory is removed.
    std::unique_ptr<Backend> m_backend;
    // Keyed by the role names the cases use, not by account kind. A name that is not in the map
    // yields an empty token, so a misspelt role goes out as a bearer header with nothing after it.
    QMap<QString, QString> m_tokens;

    // Needs m_backend to exist. A missing account throws here instead of dereferencing an empty
    // result, while a session without an access_token gives an empty string.
    QString tokenFor(const QString& email)
    {
        const auto user = m_backend->store().userByEmail(email);
        if (!user)
            throw std::runtime_error("no such account");
        return fromStd(m_backend->sessions().issue(*user).value("access_token", std::string()));
    }

    // `path` under the functions base, or absolute when it starts with "/".
    Reply call(const QByteArray& method, const QString& path, const QString& who, const QByteArray& body = {},
               const QByteArray& tenant = {})
    {
        Request request;
        request.method = method;
        // The host is a placeholder that lets QUrl split path from query. "admin/companies/1"
        // becomes /functions/v1/admin/companies/1, while a path with a leading slash, such as a
        // signed link, keeps its own root.
        const QUrl url(path.startsWith(QLatin1Char('/')) ? QStringLiteral("http://x") + path
                                                           : QStringLiteral("http://x/functions/v1/") + path);
        // QUrl::path() decodes percent escapes by default, so the backend receives the path in
        // decoded form.
        request.path = url.path();
        request.query = QUrlQuery(url.query());
        // An empty `who` leaves the header out altogether, which is how the anonymous and
        // signed-link calls are made. The apikey header below is sent either way.
        if (!who.isEmpty())
            request.headers.insert("authorization", "Bearer " + m_tokens.value(who).toUtf8());
        request.headers.insert("apikey", m_backend->publishableKey().toUtf8());
        if (!tenant.isEmpty())
            request.headers.insert("x-tenant-id", tenant);
        if (!body.isEmpty())
            request.headers.insert("content-type", "application/json");
        request.body = body;
        return m_backend->handle(request);
    }
    // A body that does not parse becomes a null Json. Its size is 0, so the count checks fail on
    // it instead of passing by accident.
    Json jsonOf(const Reply& r) { return tryParseJson(r.body).value_or(Json()); }

    // A signed URL of the backend, as a path and query.
    static QString localPart(const QString& url)
    {
        // Scheme and host are dropped, so the result starts with "/" and call() takes it as
        // absolute. Keeping both parts fully encoded means the token survives being parsed a
        // second time.
        const QUrl u(url);
        return u.path(QUrl::FullyEncoded) + QLatin1Char('?') + u.query(QUrl::FullyEncoded);
    }

    // Goes through the form type, key image builder and body writer of the admin feature, so the
    // route is tested with what those produce. Only slug, secret and email vary. Two calls with
    // equal arguments must count as the same request, which the retry case relies on.
    QByteArray provisionBody(const QString& slug, const QString& secret, const QString& email)
    {
        TenantFormData d;
        d.slug = slug;
        d.name = QStringLiteral("New Tenant");
        d.adminUserEmail = email;
        d.adminUserPassword = QStringLiteral("a-long-password");
        d.adminUserRole = QStringLiteral("admin");
        d.securitySecretKey = secret;
        d.adminEmails = QStringLiteral("ops@new.test");
        d.pdfLogoSvg = d.emailLogo = d.widgetLogo = d.adminLogo = QByteArray("img");
        d.buyerTncPdf = d.buyerTncHtml = d.sellerTncPdf = d.sellerTncHtml = QByteArray("doc");
        const TenantProvisionRequest r = d.toRequest();
        // The image is built from the same secret that goes into the form.
        // keyImageMustCarryTheSecret breaks exactly this pairing.
        const Vozov5Payload image = TenantVozov5Builder::buildSync(secret, loadTenantKeyTemplate());
        return dumpJson(AdminCompaniesService::provisionBody(r, QString::fromLatin1(image.png.toBase64()),
                                                             m_backend->keys().entity.decryption_key));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        BackendSettings settings;
        settings.dataDir = m_dir.path();
        settings.quiet = true;
        settings.catalogueRows = 50;
        // The tenants screen is the marketplace's own client's.
        settings.consoleClient = QStringLiteral("mardex");
        // The partner keys' screen is offered with the external API on.
        settings.externalApi = true;
        // The settings have to be complete before this line, and the tokens below can only be
        // issued once the backend exists.
        m_backend = std::make_unique<Backend>(settings);
        // The names shift by one step here: "super" is the demo account of kind "admin", and
        // "admin" is the one of kind "staff". Swapping them would turn the superOnly expectations
        // around.
        m_tokens[QStringLiteral("buyer")] = tokenFor(demoAccountOfKind(QStringLiteral("buyer")).email);
        m_tokens[QStringLiteral("super")] = tokenFor(demoAccountOfKind(QStringLiteral("admin")).email);
        m_tokens[QStringLiteral("admin")] = tokenFor(demoAccountOfKind(QStringLiteral("staff")).email);
    }

    // superOnly marks the routes where a plain admin must also get 403. A new admin route needs a
    // row here to have its guard checked.
    void everyCallIsGuarded_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("superOnly");
        // The row name is the method plus the path, so a failure names the route directly. Two
        // rows may share a path as long as their methods differ.
        const auto row = [](const char* m, const char* p, bool s) { QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(QLatin1String(m), QLatin1String(p)))) << QByteArray(m) << QString::fromLatin1(p) << s; };
        row("GET", "admin/companies/pending", false);
        row("POST", "admin/companies/pending/action", false);
        row("POST", "admin/companies", false);
        row("PUT", "admin/companies/1", false);
        row("PUT", "admin/companies/1/spread", false);
        row("GET", "admin/companies/resale-certificates?company_id=1", false);
        row("POST", "admin/companies/resale-certificates/upload-url", false);
        row("POST", "admin/companies/resale-certificates", false);
        row("POST", "admin/companies/resale-certificates/delete", false);
        row("POST", "admin/tenants", true);
        row("GET", "admin/tenants/external-api", true);
        row("PUT", "admin/tenants/t-1/external-api", true);
        row("GET", "admin/tenants/t-1/status", true);
        row("GET", "admin/external-api-keys?env=sandbox", true);
        row("PUT", "admin/external-api-keys/key-1/mapping", true);
    }
    // Each row is called four times: without a token, as a buyer, as a plain admin, and as a super
    // admin naming a tenant. No body is sent, so only the guard is of interest. Accepted calls
    // must also leave the pending list alone, because the approval case later expects all 14
    // companies.
    void everyCallIsGuarded()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, superOnly);
        QCOMPARE(call(method, path, QString()).status, 401);
        QCOMPARE(call(method, path, QStringLiteral("buyer")).status, 403);
        const int plain = call(method, path, QStringLiteral("admin")).status;
        // On an open route any status but 401 and 403 passes, since the missing body or an unknown
        // id may well be refused further on. The conditional binds last, so the two inequalities
        // together form its second branch.
        QVERIFY2(superOnly ? plain == 403 : plain != 403 && plain != 401, qPrintable(QString::number(plain)));
        // The most privileged token is still refused once the request carries this x-tenant-id, on
        // the routes open to plain admins as well.
        QCOMPARE(call(method, path, QStringLiteral("super"), {}, "mardex").status, 403);
    }

    void companyListServesAdminsTheConsoleRows()
    {
        // The sign-up picker still gets names; an admin gets the console's rows.
        const Json publicList = jsonOf(call("GET", QStringLiteral("user/company"), QString()));
        QVERIFY(!publicList.empty());
        // allowed_api_keys_count serves as the marker: its presence tells the console's row from
        // the public one on the same path.
        QVERIFY(!publicList[0].contains("allowed_api_keys_count"));
        const Json adminList = jsonOf(call("GET", QStringLiteral("user/company"), QStringLiteral("admin")));
        QVERIFY(adminList[0].contains("allowed_api_keys_count"));
        QCOMPARE(call("GET", QStringLiteral("user/company"), QStringLiteral("admin"), {}, "mardex").status, 403);
    }

    void bulkApprovalStatesItsCountAndIsAllOrNothing()
    {
        // 101 is a pending company and 9999 is not. The 404 alone would not show that 101 was left
        // untouched, so the list is counted again and must still hold 14.
        const Reply unknown = call("POST", QStringLiteral("admin/companies/pending/action"), QStringLiteral("admin"),
                                   R"({"ids":["101","9999"],"is_approved":1})");
        QCOMPARE(unknown.status, 404);
        QCOMPARE(jsonOf(call("GET", QStringLiteral("admin/companies/pending"), QStringLiteral("admin"))).size(), std::size_t(14));

        // Ids may come as text or as numbers, even mixed in one request. Three approvals take the
        // pending list from 14 to 11.
        const Reply ok = call("POST", QStringLiteral("admin/companies/pending/action"), QStringLiteral("admin"),
                              R"({"ids":["101","102",113],"is_approved":1})");
        QCOMPARE(ok.status, 200);
        QCOMPARE(jsonOf(ok), Json("3 companies approved."));
        QCOMPARE(jsonOf(call("GET", QStringLiteral("admin/companies/pending"), QStringLiteral("admin"))).size(), std::size_t(11));
        const Json approved = jsonOf(call("GET", QStringLiteral("user/company"), QStringLiteral("admin")));
        // 113 was the last id in the request and must now be the last row of the company list, so
        // approved companies are added at its end in request order.
        QCOMPARE(approved.back()["id"], Json(113));
    }

    void quotasMustBeWholeNumbers_data()
    {
        // The quota is kept as raw JSON text, so 4 and "4" stay different types when the request
        // body is put together.
        QTest::addColumn<QByteArray>("quota");
        QTest::addColumn<int>("status");
        QTest::newRow("whole") << QByteArray("4") << 200;
        QTest::newRow("text") << QByteArray(R"("4")") << 422;
        QTest::newRow("fraction") << QByteArray("2.5") << 422;
        QTest::newRow("negative") << QByteArray("-1") << 422;
        // This is the largest signed 64-bit integer. It is a whole number that parses, so the
        // expected 422 has to come from a limit on its size.
        QTest::newRow("huge") << QByteArray("9223372036854775807") << 422;
        QTest::newRow("missing is not 0") << QByteArray("null") << 422;
    }
    void quotasMustBeWholeNumbers()
    {
        QFETCH(QByteArray, quota);
        const QByteArray body = R"({"company_name":"Acme Steel Buyers","allowed_api_keys_count":)" + quota
                                + R"(,"sandbox_allowed_api_keys_count":1,"statement_email_id":null})";
        // QTEST compares the reply with the "status" column of the current row. Only the first
        // quota varies; the other fields hold the same values in each row.
        QTEST(call("PUT", QStringLiteral("admin/companies/1"), QStringLiteral("admin"), body).status, "status");
    }

    void certificatesAreAskedPerCompanyWithSignedLinks()
    {
        // Without company_id the request is an error, not a listing across companies.
        QCOMPARE(call("GET", QStringLiteral("admin/companies/resale-certificates"), QStringLiteral("admin")).status, 400);
        const Json certs = jsonOf(call("GET", QStringLiteral("admin/companies/resale-certificates?company_id=1"), QStringLiteral("admin")));
        QCOMPARE(certs.size(), std::size_t(3));
        int expired = 0;
        for (const Json& c : certs) {
            QCOMPARE(c["company_id"], Json(1));
            // The comparison adds 1 for each expired certificate, so exactly one of the three must
            // be in that state.
            expired += c["status"] == Json("Expired");
            // The link is followed without a bearer token: what is in its query has to be enough
            // to fetch the file.
            const Reply file = call("GET", localPart(fromStd(c["download_url"].get<std::string>())), QString());
            QCOMPARE(file.status, 200);
            QVERIFY(file.body.startsWith("%PDF"));
        }
        QCOMPARE(expired, 1);
    }

    // Follows one file through its whole life: ask for a slot, fail to attach, upload, attach,
    // download, delete. The order matters, since the same attach request must fail before the
    // upload and succeed after it.
    void uploadAttachDownloadDelete()
    {
        // The file name tries to climb out of its folder. The path handed back must stay under the
        // company's own prefix and hold no "..".
        const Json slot = jsonOf(call("POST", QStringLiteral("admin/companies/resale-certificates/upload-url"), QStringLiteral("admin"),
                                      R"({"file_name":"../../etc/passwd cert.pdf","company_id":"2"})"));
        const QString path = fromStd(slot["path"].get<std::string>());
        QVERIFY2(path.startsWith(QStringLiteral("resale-certs/ferrolyn/2/")) && !path.contains(QStringLiteral("..")), qPrintable(path));
        const QString upload = localPart(fromStd(slot["signed_url"].get<std::string>()));
        // Attaching before the file is there is refused.
        const QByteArray entry = R"({"company_id":"2","resale_certificate":[)"
                                 + dumpJson(Json{{"state_id", 14}, {"expiration_date", nullptr}, {"file_name", "cert.pdf"}, {"cerificate_url_s3", path}})
                                 + "," + dumpJson(Json{{"state_id", 44}, {"expiration_date", "2031-01-01"}, {"file_name", "cert.pdf"}, {"cerificate_url_s3", path}})
                                 + "]}";
        QCOMPARE(call("POST", QStringLiteral("admin/companies/resale-certificates"), QStringLiteral("admin"), entry).status, 422);
        // A forged token does not write.
        QCOMPARE(call("PUT", upload.section(QLatin1Char('?'), 0, 0) + QStringLiteral("?token=1.abc"), QString(), "%PDF-x").status, 403);
        QCOMPARE(call("PUT", upload, QString(), "%PDF-1.4 uploaded").status, 200);
        QCOMPARE(call("POST", QStringLiteral("admin/companies/resale-certificates"), QStringLiteral("admin"), entry).status, 200);

        const Json certs = jsonOf(call("GET", QStringLiteral("admin/companies/resale-certificates?company_id=2"), QStringLiteral("admin")));
        // Company 2 had two certificates and the attach adds two. Had the refused attempt stored
        // anything, the count would be higher.
        QCOMPARE(certs.size(), std::size_t(4));
        // Entries are stored in the order sent, so the last row is the one for state 44.
        const Json mine = certs.back();
        QCOMPARE(mine["state_id"], Json(44));
        const QString download = localPart(fromStd(mine["download_url"].get<std::string>()));
        QCOMPARE(call("GET", download, QString()).body, QByteArray("%PDF-1.4 uploaded"));
        // The download link cannot be used to overwrite the file.
        QCOMPARE(call("PUT", QString(download).replace(QStringLiteral("/object/sign/"), QStringLiteral("/upload/sign/")), QString(), "evil").status, 403);

        QCOMPARE(call("POST", QStringLiteral("admin/companies/resale-certificates/delete"), QStringLiteral("admin"),
                      dumpJson(Json{{"cert_ids", Json::array({jsonToText(mine["id"])})}})).status, 200);
        QCOMPARE(jsonOf(call("GET", QStringLiteral("admin/companies/resale-certificates?company_id=2"), QStringLiteral("admin"))).size(),
                 std::size_t(3));
    }

    void provisioningIsKeyedBySlugWithSealedSecrets()
    {
        // Secrets in clear are refused outright.
        Json clear = Json::parse(provisionBody(QStringLiteral("acme-west"), QStringLiteral("sek"), QStringLiteral("op1@acme.test")).toStdString());
        // Overwrites the field after the body is built, leaving the rest valid. The refusal must
        // not claim the slug either, because the next request for "acme-west" expects 201.
        clear["security_secret_key"] = "sek";
        QCOMPARE(call("POST", QStringLiteral("admin/tenants"), QStringLiteral("super"), dumpJson(clear)).status, 400);

        const QByteArray body = provisionBody(QStringLiteral("acme-west"), QStringLiteral("sek"), QStringLiteral("op1@acme.test"));
        const Reply first = call("POST", QStringLiteral("admin/tenants"), QStringLiteral("super"), body);
        QCOMPARE(first.status, 201);
        const Json made = jsonOf(first);
        QCOMPARE(made["slug"], Json("acme-west"));
        QCOMPARE(made["admin_user"]["email"], Json("op1@acme.test"));

        // A retry after a lost reply gets the same tenant, not a second one.
        const Reply again = call("POST", QStringLiteral("admin/tenants"), QStringLiteral("super"),
                                 provisionBody(QStringLiteral("acme-west"), QStringLiteral("sek"), QStringLiteral("op1@acme.test")));
        QCOMPARE(again.status, 200);
        QCOMPARE(jsonOf(again), made);
        const Json list = jsonOf(call("GET", QStringLiteral("admin/tenants"), QStringLiteral("super")));
        int count = 0;
        for (const Json& t : list) {
            count += t["slug"] == Json("acme-west");
            // The fingerprint must not show up in any listed tenant.
            QVERIFY(!t.contains("request_fingerprint"));
        }
        QCOMPARE(count, 1);
        // Another request for the taken slug is refused.
        QCOMPARE(call("POST", QStringLiteral("admin/tenants"), QStringLiteral("super"),
                      provisionBody(QStringLiteral("acme-west"), QStringLiteral("other"), QStringLiteral("op2@acme.test"))).status,
                 409);

        const QString id = fromStd(made["id"].get<std::string>());
        const Json status = jsonOf(call("GET", QStringLiteral("admin/tenants/%1/status").arg(id), QStringLiteral("super")));
        QCOMPARE(status["email_settings_count"], Json(14));
        // One recipient, from the single address that provisionBody puts in adminEmails.
        QCOMPARE(status["admin_recipients_count"], Json(1));
        QCOMPARE(status["products_loaded"], Json(false));
    }

    void keyImageMustCarryTheSecret()
    {
        Json body = Json::parse(provisionBody(QStringLiteral("acme-east"), QStringLiteral("right"), QStringLiteral("op3@acme.test")).toStdString());
        const Vozov5Payload wrong = TenantVozov5Builder::buildSync(QStringLiteral("wrong"), loadTenantKeyTemplate());
        // Only the image is exchanged. The sealed secret is still "right", so the request is well
        // formed and fails because the two disagree.
        body["branding"]["files"]["space_5_png_base64"] = wrong.png.toBase64().toStdString();
        QCOMPARE(call("POST", QStringLiteral("admin/tenants"), QStringLiteral("super"), dumpJson(body)).status, 422);
    }

    void externalApiSwitch()
    {
        // Reads the list anew on each call, so it shows what was stored and not what the PUT
        // answered. An unknown id gives null, which equals neither true nor false and fails the
        // check.
        const auto flagOf = [this](const char* id) {
            for (const Json& row : jsonOf(call("GET", QStringLiteral("admin/tenants/external-api"), QStringLiteral("super")))) {
                if (row["tenant_id"] == Json(id))
                    return row["external_api_enabled"];
            }
            return Json();
        };
        QCOMPARE(flagOf("t-2"), Json(false));
        const Reply set = call("PUT", QStringLiteral("admin/tenants/t-2/external-api"), QStringLiteral("super"), R"({"external_api_enabled":true})");
        QCOMPARE(jsonOf(set)["external_api_enabled"], Json(true));
        QCOMPARE(flagOf("t-2"), Json(true));
        QCOMPARE(call("PUT", QStringLiteral("admin/tenants/t-2/external-api"), QStringLiteral("super"), R"({"external_api_enabled":"yes"})").status, 400);
        QCOMPARE(call("PUT", QStringLiteral("admin/tenants/nope/external-api"), QStringLiteral("super"), R"({"external_api_enabled":true})").status, 404);
    }

    void apiKeysLeaveAsLastFourAndSaveAgainstTheirVersion()
    {
        QCOMPARE(call("GET", QStringLiteral("admin/external-api-keys?env=staging"), QStringLiteral("super")).status, 400);
        // With 12 keys at 5 a page, page 2 holds the sixth to the tenth, so it must be full.
        const Json page = jsonOf(call("GET", QStringLiteral("admin/external-api-keys?env=sandbox&page=2&limit=5"), QStringLiteral("super")));
        QCOMPARE(page["meta"]["totalItems"], Json(12));
        QCOMPARE(page["meta"]["currentPage"], Json(2));
        QCOMPARE(page["items"].size(), std::size_t(5));
        for (const Json& k : page["items"]) {
            QVERIFY(!k.contains("api_key"));
            QCOMPARE(k["api_key_last4"].get<std::string>().size(), std::size_t(4));
        }
        // The version is the one the edit was based on. The first save moves it from 1 to 2, so
        // repeating the same body conflicts with 409 instead of being applied twice.
        const QByteArray save = R"({"api_key_id":"key-1","endpoint":["orders.read","legacy.invoices","orders.read"],"user_slots":6,"env":"sandbox","version":1})";
        const Reply saved = call("PUT", QStringLiteral("admin/external-api-keys/key-1/mapping"), QStringLiteral("super"), save);
        QCOMPARE(saved.status, 200);
        // The same save again is stale now.
        QCOMPARE(call("PUT", QStringLiteral("admin/external-api-keys/key-1/mapping"), QStringLiteral("super"), save).status, 409);
        const Json first = jsonOf(call("GET", QStringLiteral("admin/external-api-keys?env=sandbox&page=1&limit=1"), QStringLiteral("super")))["items"][0];
        QCOMPARE(first["user_slots"], Json(6));
        QCOMPARE(first["version"], Json(2));
        // The repeated "orders.read" is stored once, at its first position, and the order of the
        // rest is kept.
        QCOMPARE(first["endpoint"], Json::array({"orders.read", "legacy.invoices"}));
        // A key of the other environment is not found there.
        QCOMPARE(call("PUT", QStringLiteral("admin/external-api-keys/key-1/mapping"), QStringLiteral("super"),
                      R"({"api_key_id":"key-1","endpoint":[],"user_slots":1,"env":"prod","version":1})").status, 404);
    }
};

// The class uses Q_OBJECT inside a source file, so the moc output has to be included after its
// definition.
FERROLYN_TEST_GUILESS_MAIN(TstAdminCompaniesRoutes)
#include "tst_admin_companies_routes.moc"
