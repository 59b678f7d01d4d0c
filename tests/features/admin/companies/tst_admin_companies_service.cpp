// The companies, certificates and tenants calls against a loopback server:
// row readers, request bodies, outcomes, the external-API switch that must be
// confirmed, and provisioning (key image tries, sealed secrets, slug key).

#include "features/admin/companies/admin_companies_service.h"

#include "core/encryption/crypto_routines.h"
#include "core/logging/logging.h"
#include "features/admin/frame/admin_service_test_rig.h"
#include "features/admin/companies/tenant_key_image.h"
#include "support/async_test.h"
#include "support/test_reply_metatype.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Runs the companies service against a local HTTP server with canned replies, then checks both the
// value returned and the request the server recorded. Most slots build a server, get a service for
// it from serviceOn and drive the returned task to its end with runTask. Reader tests skip the
// server and hand JSON straight to the fromJson style functions. The provisioning slots start from
// sampleRequest, and the key below both seals the secrets and opens them again in the check.
const QString kSealKey = QStringLiteral("seal-key-for-tests-0123456789abcdef");

// The slug is given in mixed case on purpose: the provisioning test expects "contoso-supply" in
// the request body and in the idempotency key.
TenantProvisionRequest sampleRequest()
{
    TenantFormData d;
    d.slug = QStringLiteral("Contoso-Supply");
    d.name = QStringLiteral("Contoso Supply");
    d.adminUserEmail = QStringLiteral("ops@contoso.test");
    d.adminUserPassword = QStringLiteral("hunter2-but-longer");
    d.securitySecretKey = QStringLiteral("S3cretKeyForContoso");
    return d.toRequest();
}

// Captures every log line while alive.
struct LogCapture {
    // The lines live in a static because a Qt message handler is a plain function pointer, so the
    // lambda that fills the list cannot capture an object.
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    QtMessageHandler previous;
    // The list is cleared first, since it outlives the object and would still hold an earlier
    // capture's lines. While this handler is installed, messages are collected and not passed on
    // to the previous one. A second capture inside the first would empty the shared list.
    LogCapture()
    {
        lines().clear();
        previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { lines() << m; });
    }
    // Puts the earlier handler back on any way out of the scope, including the early return of a
    // failed QCOMPARE.
    ~LogCapture() { qInstallMessageHandler(previous); }
};

} // namespace

class TstAdminCompaniesService : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

    // The state is a member of the test class and is passed on to the helper, so the services
    // built here use the same one across slots.
    AdminCompaniesService serviceOn(const LoopbackHttpServer& server)
    {
        return AdminCompaniesService(adminServiceOn(server, m_state, 2000));
    }

private Q_SLOTS:
    void companiesArePendingFirstThenApproved()
    {
        // The pending path gets two rows and any other path the three approved ones. The rows
        // leave out different fields, so one reply shows both the values read and the defaults.
        LoopbackHttpServer server([](const RecordedRequest& r) {
            if (r.path == QLatin1String("/admin/companies/pending"))
                return TestReply::json(Json::array({Json{{"id", 7}, {"company_name", "P1"}, {"allowed_api_keys_count", 9}},
                                                    Json{{"id", "8"}, {"company_name", "P2"}}}));
            return TestReply::json(Json::array({Json{{"id", 1}, {"company_name", "A1"}, {"buyer_spread_rate", 0.9},
                                                     {"client_company", Json::array({"x", 3})}},
                                                Json{{"id", 2}, {"company_name", "A2"}, {"allowed_api_keys_count", 4.7}},
                                                Json{{"id", 3}, {"company_name", "A3"}}}));
        });
        const std::vector<AdminCompany> rows = runTask(serviceOn(server).getCompanies());
        // Two pending rows come first and three approved ones follow, so indexes 0 and 1 are
        // waiting and 2 to 4 are approved.
        QCOMPARE(rows.size(), std::size_t(5));
        // Ids are text whichever way they arrive: the number 7 reads as "7".
        QCOMPARE(rows[0].id, QStringLiteral("7"));
        QVERIFY(!rows[0].isApproved);
        QCOMPARE(rows[0].allowedApiKeysCount, 0); // a waiting row carries no quota
        // A spread rate missing from the row reads as 1.0, not 0.
        QCOMPARE(rows[1].buyerSpreadRate, 1.0);
        QVERIFY(rows[2].isApproved);
        QCOMPARE(rows[2].buyerSpreadRate, 0.9);
        QCOMPARE(rows[2].sellerSpreadRate, 1.0);
        // List entries that are not text are converted, so the number 3 becomes "3".
        QCOMPARE(rows[2].clientCompanies, (QStringList{QStringLiteral("x"), QStringLiteral("3")}));
        // A fractional count is cut, not rounded: 4.7 gives 4.
        QCOMPARE(rows[3].allowedApiKeysCount, 4);
        QVERIFY(rows[4].clientCompanies.isEmpty());
        // One request for each of the two lists.
        QCOMPARE(server.requests().size(), 2);
    }

    void companiesFailWhenEitherListFails_data()
    {
        QTest::addColumn<QString>("failing");
        QTest::newRow("pending fails") << QStringLiteral("/admin/companies/pending");
        QTest::newRow("approved fails") << QStringLiteral("/user/company");
    }
    void companiesFailWhenEitherListFails()
    {
        QFETCH(QString, failing);
        LoopbackHttpServer server([failing](const RecordedRequest& r) {
            if (r.path == failing)
                return TestReply::json(Json{{"error", "down"}}, 503);
            // The other list still answers with a usable row, so the test shows that half a result
            // is not returned as if it were complete.
            return TestReply::json(Json::array({Json{{"id", 1}}}));
        });
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(serviceOn(server).getCompanies()));
    }

    void rowOfTheWrongKindFailsTheRead()
    {
        LoopbackHttpServer server([](const RecordedRequest&) {
            // A number is accepted for the id but not for the name: 5 as company_name fails the
            // whole read instead of leaving a blank.
            return TestReply::json(Json::array({Json{{"id", 1}, {"company_name", 5}}}));
        });
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(serviceOn(server).getCompanyList()));
    }

    void mutationBodies_data()
    {
        // The number selects a case in the switch of the test body, because a call with its own
        // argument types does not fit in a table cell.
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("body");
        // Ids go out as the text they were given, so "x9" needs no numeric form, and the decision
        // is sent as 1 or 0 instead of a boolean.
        QTest::newRow("approve two") << 0 << "/admin/companies/pending/action" << R"({"ids":["4","x9"],"is_approved":1})";
        QTest::newRow("reject one") << 1 << "/admin/companies/pending/action" << R"({"ids":["4"],"is_approved":0})";
        QTest::newRow("edit, blank statement is null")
            << 2 << "/admin/companies/12" << R"({"company_name":"N","allowed_api_keys_count":3,"sandbox_allowed_api_keys_count":0,"statement_email_id":null})";
        QTest::newRow("edit, statement trimmed")
            << 3 << "/admin/companies/12" << R"({"company_name":"N","allowed_api_keys_count":0,"sandbox_allowed_api_keys_count":5,"statement_email_id":"a@b.co, c@d.co"})";
        // An empty expiry date is sent as an empty text and not left out. The same file may appear
        // twice with different states, and the order of the list is kept.
        QTest::newRow("attach in order")
            << 4 << "/admin/companies/resale-certificates"
            << R"({"company_id":"12","resale_certificate":[{"state_id":14,"expiration_date":"","file_name":"c.pdf","cerificate_url_s3":"p/c.pdf"},{"state_id":44,"expiration_date":"2030-01-31","file_name":"c.pdf","cerificate_url_s3":"p/c.pdf"}]})";
        QTest::newRow("spread") << 5 << "/admin/companies/12/spread"
                                << R"({"is_discount":true,"discount_percentage":5.5,"seller_spread_percentage":-2.0})";
    }
    void mutationBodies()
    {
        QFETCH(int, which);
        // No handler is given, because these rows look at the request and not at the outcome.
        LoopbackHttpServer server;
        const AdminCompaniesService s = serviceOn(server);
        switch (which) {
        case 0:
            runTask(s.companyPendingAction({QStringLiteral("4"), QStringLiteral("x9")}, true));
            break;
        case 1:
            runTask(s.companyPendingAction({QStringLiteral("4")}, false));
            break;
        case 2:
            // The first number is the live key quota and the one after the id the sandbox quota.
            // Here 3 and 0 land in allowed_api_keys_count and sandbox_allowed_api_keys_count; the
            // next case sends 0 and 5 so that a swap would show.
            runTask(s.updateCompany(3, QStringLiteral("N"), QStringLiteral("12"), 0, QStringLiteral("   ")));
            break;
        case 3:
            // Only the outer blanks of the statement addresses are trimmed; the one after the
            // comma stays.
            runTask(s.updateCompany(0, QStringLiteral("N"), QStringLiteral("12"), 5, QStringLiteral(" a@b.co, c@d.co ")));
            break;
        case 4:
            runTask(s.attachResaleCertificates({{QStringLiteral("p/c.pdf"), QString(), QStringLiteral("c.pdf"), 14},
                                                {QStringLiteral("p/c.pdf"), QStringLiteral("2030-01-31"), QStringLiteral("c.pdf"), 44}},
                                               QStringLiteral("12")));
            break;
        case 5:
            // The negative seller value must reach the server unchanged, neither clamped to 0 nor
            // stripped of its sign.
            runTask(s.updateCompanySpread(QStringLiteral("12"), true, 5.5, -2.0));
            break;
        }
        QCOMPARE(server.requests().size(), 1);
        QTEST(server.requests().first().path, "path");
        QFETCH(QString, body);
        // Both sides are compared as parsed JSON, so spacing in the expected text does not matter,
        // but value types do.
        QCOMPARE(*server.requests().first().json(), Json::parse(body.toStdString()));
    }

    void companyOutcomes_data()
    {
        // A TestReply can be a column because the included metatype header makes the type known to
        // Qt's meta-type system.
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::newRow("text reply is the message") << TestReply::json(Json("3 companies approved.")) << true << "3 companies approved.";
        // A reply that is not a JSON text has no message to show, so the approval's default text
        // takes its place.
        QTest::newRow("object reply: default text") << TestReply::json(Json::object()) << true << "Approved Successfully!";
        QTest::newRow("refusal carries the server text") << TestReply::json(Json{{"error", "Company 4 is not waiting."}}, 404)
                                                         << false << "Company 4 is not waiting.";
        // Company actions show the server's text even for a 500. The tenant calls further down
        // replace it with a generic text.
        QTest::newRow("500 keeps the server text") << TestReply::json(Json{{"error", "db down"}}, 500) << false << "db down";
    }
    void companyOutcomes()
    {
        QFETCH(TestReply, reply);
        LoopbackHttpServer server([reply](const RecordedRequest&) { return reply; });
        const AdminCompanyOutcome o = runTask(serviceOn(server).companyPendingAction({QStringLiteral("4")}, true));
        QFETCH(bool, ok);
        // This check must come before the std::get calls below: it ends the test on a mismatch,
        // where std::get on the wrong alternative would throw.
        QCOMPARE(std::holds_alternative<AdminCompanySuccess>(o), ok);
        QTEST(ok ? std::get<AdminCompanySuccess>(o).message : std::get<AdminCompanyError>(o).message, "message");
    }

    void certificatesAreAskedForOneCompany()
    {
        LoopbackHttpServer server([](const RecordedRequest&) {
            return TestReply::json(Json::array({Json{{"id", 1}, {"company_id", 12}, {"state_id", 14}, {"status", "Expired"},
                                                     {"cerificate_url_s3", "resale-certs/12/a.pdf"},
                                                     {"download_url", "http://x/sign/a.pdf?token=1"}}}));
        });
        const std::vector<AdminResaleCert> certs = runTask(serviceOn(server).getResaleCertificates(QStringLiteral("12")));
        // The company is named in the query string of the request, not picked out of a longer list
        // afterwards.
        QCOMPARE(server.requests().first().query.queryItemValue(QStringLiteral("company_id")), QStringLiteral("12"));
        QCOMPARE(certs.size(), std::size_t(1));
        // The reply holds the number 12, and the reader turns it into text like the other ids.
        QCOMPARE(certs[0].companyId, QStringLiteral("12"));
        QVERIFY(certs[0].isExpired());
        // A missing creation time stays without a value instead of becoming some default date.
        QVERIFY(!certs[0].createdAt.has_value());
        QCOMPARE(certs[0].downloadUrl, QStringLiteral("http://x/sign/a.pdf?token=1"));
    }

    void uploadGoesToTheSignedUrlWithoutBackendHeaders()
    {
        LoopbackHttpServer storage;
        const QByteArray bytes("%PDF-1.4 certificate");
        // The upload is a static call with a full address, so it needs neither a service object
        // nor the shared network state.
        runTask(AdminCompaniesService::uploadResaleCertBytes(bytes, QStringLiteral("application/pdf"),
                                                             storage.baseUrl(QStringLiteral("/up/x.pdf?token=abc"))));
        const RecordedRequest& r = storage.requests().first();
        QCOMPARE(r.method, QStringLiteral("PUT"));
        // The token in the query must survive the trip, since a signed address carries its
        // permission there.
        QCOMPARE(r.query.queryItemValue(QStringLiteral("token")), QStringLiteral("abc"));
        QCOMPARE(r.body, bytes);
        QCOMPARE(r.header("content-type"), QByteArray("application/pdf"));
        // The session's headers belong to the backend and must not be sent along to the storage
        // host.
        QVERIFY(!r.hasHeader("authorization"));
        QVERIFY(!r.hasHeader("apikey"));
    }

    void spreadDefaults_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<double>("discount");
        QTest::addColumn<double>("seller");
        QTest::newRow("no rows") << "[]" << 0.0 << 0.0;
        // The stored value is a factor while the result is a percentage: 1.25 gives (1.25 - 1) *
        // 100 = 25. A missing row gives 0 percent, which matches a factor of 1.
        QTest::newRow("seller rate only") << R"([{"key":"DEFAULT_SELLER_SPREAD_RATE","value":"1.25"}])" << 0.0 << 25.0;
        QTest::newRow("later row wins, numbers as values")
            << R"([{"key":"DEFAULT_DISCOUNT_PERCENTAGE","value":"2"},{"key":"DEFAULT_DISCOUNT_PERCENTAGE","value":5}])" << 5.0 << 0.0;
        // An unusable entry leaves the default at 0 and does not fail the read. The three cases
        // are text that is no number, a row without a value and an entry that is not an object.
        QTest::newRow("not a number, incomplete rows skipped")
            << R"([{"key":"DEFAULT_DISCOUNT_PERCENTAGE","value":"abc"},{"key":"DEFAULT_SELLER_SPREAD_RATE"},7])" << 0.0 << 0.0;
    }
    void spreadDefaults()
    {
        QFETCH(QString, rows);
        const AdminSpreadDefaults d = AdminSpreadDefaults::fromReferenceRows(Json::parse(rows.toStdString()));
        QFETCH(double, discount);
        QFETCH(double, seller);
        QCOMPARE(d.defaultDiscountPercent, discount);
        // The percentage comes from floating-point arithmetic on the factor, so an exact match is
        // not asked for. An absolute tolerance also works at 0, where a relative comparison does
        // not.
        QVERIFY(qAbs(d.defaultSellerSpreadPercent - seller) < 1e-9);
    }

    void counts_data()
    {
        QTest::addColumn<QString>("value");
        // The column is qint64 because QTEST needs the fetched type to match the type of the
        // tested expression.
        QTest::addColumn<qint64>("count");
        QTest::newRow("text 42") << R"("42")" << qint64(42);
        QTest::newRow("signed text") << R"("-3")" << qint64(-3);
        // Text must be a whole number to count at all: "4.5" gives 0, while the JSON number 7.9
        // below is cut to 7.
        QTest::newRow("text not whole") << R"("4.5")" << qint64(0);
        QTest::newRow("7.9 truncated") << "7.9" << qint64(7);
        QTest::newRow("null") << "null" << qint64(0);
        QTest::newRow("list") << "[1]" << qint64(0);
        // A boolean is not taken as a number, so true gives 0 and not 1.
        QTest::newRow("boolean") << "true" << qint64(0);
    }
    void counts()
    {
        QFETCH(QString, value);
        // The value is kept in a variable because adminCountOf takes a pointer to it.
        const Json v = Json::parse(value.toStdString());
        QTEST(adminCountOf(&v), "count");
        // The tenant row and the status read counts the same way.
        QTEST(TenantStatus::fromJson(Json{{"email_templates_count", v}}).emailTemplatesCount, "count");
    }

    void tenantRowsAndStatus()
    {
        const TenantListRow row = TenantListRow::fromJson(Json{{"id", "t-1"}, {"slug", "a"}, {"product_count", "42"}});
        // The count arrived as the text "42" and is read as a number.
        QCOMPARE(row.productCount, 42);
        QVERIFY(!row.createdAt.has_value());
        QVERIFY(!row.tenantRef.has_value());
        // A flag that is not a boolean fails the status.
        QVERIFY_THROWS_EXCEPTION(std::exception, TenantStatus::fromJson(Json{{"has_security_key", "yes"}}));
        // A null document is accepted and gives the defaults. The line above shows that a field of
        // the wrong type is still refused.
        const TenantStatus empty = TenantStatus::fromJson(Json());
        QCOMPARE(empty, TenantStatus{});
    }

    void provisionResultDefaults()
    {
        // The reply carries just the id and slug, so what follows are the values used when the
        // server is silent: no email, the role "admin", an empty catalogue and no default seller.
        const TenantProvisionResult r = TenantProvisionResult::fromJson(Json{{"id", "t-9"}, {"slug", "acme"}});
        QCOMPARE(r.adminEmail, QString());
        QCOMPARE(r.adminRole, QStringLiteral("admin"));
        QVERIFY(r.catalogEmpty);
        QVERIFY(!r.defaultSellerIdSet);
    }

    // An unknown switch is an error, not "off".
    void externalApiFlagsMustBeStated_data()
    {
        QTest::addColumn<QString>("rows");
        QTest::addColumn<bool>("fails");
        QTest::newRow("all stated") << R"([{"tenant_id":"t-1","external_api_enabled":false},{"tenant_id":"t-2","external_api_enabled":true}])" << false;
        // One row without the flag fails the whole list, although the other row is complete.
        QTest::newRow("one missing") << R"([{"tenant_id":"t-1","external_api_enabled":true},{"tenant_id":"t-2"}])" << true;
        // The text "true" does not pass for the boolean.
        QTest::newRow("one not a boolean") << R"([{"tenant_id":"t-1","external_api_enabled":"true"}])" << true;
    }
    void externalApiFlagsMustBeStated()
    {
        QFETCH(QString, rows);
        QFETCH(bool, fails);
        const Json list = Json::parse(rows.toStdString());
        LoopbackHttpServer server([list](const RecordedRequest&) { return TestReply::json(list); });
        if (fails) {
            QVERIFY_THROWS_EXCEPTION(std::exception, runTask(serviceOn(server).getTenantExternalApiFlags()));
        } else {
            const auto flags = runTask(serviceOn(server).getTenantExternalApiFlags());
            QCOMPARE(flags.size(), std::size_t(2));
            QVERIFY(flags[1].externalApiEnabled);
        }
    }

    void externalApiSwitchOutcome_data()
    {
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<int>("enabled"); // -1: error
        QTest::addColumn<QString>("message");
        // The call below always asks for true, so a reply of false must come back as off. The
        // outcome reports what the server confirmed, not what was requested.
        QTest::newRow("server's value wins") << TestReply::json(Json{{"external_api_enabled", false}}) << 0 << QString();
        QTest::newRow("on") << TestReply::json(Json{{"external_api_enabled", true}}) << 1 << QString();
        // A successful status alone is not a confirmation: without the flag the outcome is an
        // error with its own message.
        QTest::newRow("reply without the flag is not 'off'") << TestReply::json(Json::object()) << -1 << kTenantFlagUnconfirmed;
        QTest::newRow("409 text") << TestReply::json(Json{{"error", "No such tenant."}}, 404) << -1 << "No such tenant.";
        // The text of a 500 is replaced by the generic message, whereas the 404 text in the row
        // above is shown as received.
        QTest::newRow("500 generic") << TestReply::json(Json{{"error", "stack trace"}}, 500) << -1 << kAdminGenericFailure;
    }
    void externalApiSwitchOutcome()
    {
        QFETCH(TestReply, reply);
        LoopbackHttpServer server([reply](const RecordedRequest&) { return reply; });
        const TenantExternalApiOutcome o = runTask(serviceOn(server).setTenantExternalApiEnabled(QStringLiteral("t-1"), true));
        QCOMPARE(*server.requests().first().json(), (Json{{"external_api_enabled", true}}));
        QCOMPARE(server.requests().first().path, QStringLiteral("/admin/tenants/t-1/external-api"));
        QFETCH(int, enabled);
        if (enabled < 0) {
            QTEST(std::get<TenantExternalApiError>(o).message, "message");
        } else {
            QCOMPARE(std::get<TenantExternalApiSuccess>(o).enabled, enabled == 1);
        }
    }

    void provisionTriesTheKeyImageTwice_data()
    {
        // The first number is how many loads throw before one works, and the second is how many
        // requests the server should then have seen.
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("posts");
        QTest::newRow("first try works") << 0 << 1;
        QTest::newRow("second try works") << 1 << 1;
        QTest::newRow("both fail: nothing sent") << 2 << 0;
    }
    void provisionTriesTheKeyImageTwice()
    {
        QFETCH(int, failures);
        LoopbackHttpServer server([](const RecordedRequest&) {
            return TestReply::json(Json{{"id", "t-6"}, {"slug", "contoso-supply"}, {"name", "Contoso Supply"}}, 201);
        });
        int calls = 0;
        const auto load = [&calls, failures]() -> QByteArray {
            // The count goes up before the throw, so failed loads are counted too. With failures =
            // 1 the first call compares 0 < 1 and throws, and the second compares 1 < 1 and
            // returns the image.
            if (calls++ < failures)
                throw std::runtime_error("template unreadable");
            return loadTenantKeyTemplate();
        };
        // The capture needs a name and must start before the call: an unnamed object would end at
        // once and restore the old handler before anything was logged.
        const LogCapture log;
        const TenantProvisionOutcome o = runTask(serviceOn(server).provisionTenant(sampleRequest(), kSealKey, load));
        QTEST(int(server.requests().size()), "posts");
        // Loading stops at the first success and after two tries at the latest: 0, 1 and 2
        // failures give 1, 2 and 2 calls.
        QCOMPARE(calls, std::min(failures + 1, 2));
        if (failures == 2) {
            // A failed image build has its own outcome type, apart from a server refusal, and
            // carries the text of the exception thrown by the loader.
            QCOMPARE(std::get<TenantProvisionVozov5Failure>(o).message, QStringLiteral("template unreadable"));
            QCOMPARE(LogCapture::lines().filter(QStringLiteral("[VOZOV5] build attempt ")).size(), 2);
        } else {
            QCOMPARE(std::get<TenantProvisionSuccess>(o).result.id, QStringLiteral("t-6"));
        }
        // Neither secret ever reaches the log.
        for (const QString& line : LogCapture::lines()) {
            QVERIFY(!line.contains(QStringLiteral("S3cretKeyForContoso")));
            QVERIFY(!line.contains(QStringLiteral("hunter2")));
        }
    }

    void provisionSealsTheSecretsAndKeysBySlug()
    {
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json{{"id", "t-6"}}, 201); });
        runTask(serviceOn(server).provisionTenant(sampleRequest(), kSealKey, &loadTenantKeyTemplate));
        const RecordedRequest& r = server.requests().first();
        QCOMPARE(r.path, QStringLiteral("/admin/tenants"));
        // The key is built from the lowercased slug, so sending the same tenant again repeats the
        // key and lets the server recognise it as the same request.
        QCOMPARE(r.header("idempotency-key"), QByteArray("tenant:contoso-supply"));
        // The search covers the raw bytes, so a plain secret is found under whatever field name it
        // might appear. The checks further down look at the two expected places.
        QVERIFY(!r.body.contains("S3cretKeyForContoso"));
        QVERIFY(!r.body.contains("hunter2-but-longer"));
        const Json body = *r.json();
        QCOMPARE(body["slug"], Json("contoso-supply"));
        QVERIFY(!body.contains("security_secret_key"));
        QVERIFY(!body["admin_user"].contains("password"));
        const Json sealed = body["sealed_secrets"];
        // Opening the sealed part with the same key shows that both secrets do travel, and under
        // which names; their absence from the plain body alone would not prove that.
        const Json opened = Json::parse(decryptData(fromStd(sealed["enc"].get<std::string>()), kSealKey, true).toStdString());
        QCOMPARE(opened["security_secret_key"], Json("S3cretKeyForContoso"));
        QCOMPARE(opened["admin_password"], Json("hunter2-but-longer"));
        QVERIFY(body["branding"]["files"].contains("space_5_png_base64"));
    }

    void provisionRefusals_data()
    {
        QTest::addColumn<TestReply>("reply");
        QTest::addColumn<QString>("message");
        QTest::newRow("409 keeps the text") << TestReply::json(Json{{"error", "An account with ops@contoso.test already exists."}}, 409)
                                            << "An account with ops@contoso.test already exists.";
        // A 5xx reply to provisioning hides the server's text, while the 409 above keeps it,
        // because it tells the user what to change.
        QTest::newRow("500 generic") << TestReply::json(Json{{"error", "boom"}}, 502) << kAdminGenericFailure;
    }
    void provisionRefusals()
    {
        QFETCH(TestReply, reply);
        LoopbackHttpServer server([reply](const RecordedRequest&) { return reply; });
        const TenantProvisionOutcome o = runTask(serviceOn(server).provisionTenant(sampleRequest(), kSealKey, &loadTenantKeyTemplate));
        QTEST(std::get<TenantProvisionError>(o).message, "message");
    }

    void provisionWithoutSealingKeySendsNothing()
    {
        LoopbackHttpServer server;
        // The loader works and the request is complete, so the missing key is the sole reason for
        // the refusal. It has to come before the request, as the secrets could not be sealed.
        const TenantProvisionOutcome o = runTask(serviceOn(server).provisionTenant(sampleRequest(), QString(), &loadTenantKeyTemplate));
        QCOMPARE(std::get<TenantProvisionError>(o).message, kTenantNoSealingKey);
        QVERIFY(server.requests().isEmpty());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstAdminCompaniesService)
#include "tst_admin_companies_service.moc"
