// The local backend's side of the admin console's table of backend calls
// (admin_console.json): each row's request is taken from the demo admin and
// answered with the row's reply keys, and a request that leaves out one of
// the row's keys is refused, not filled in.

#include "dev_backend/tst_server_parts/backend_call_routes.h"

#include "core/encryption/crypto_routines.h"
#include "features/app_bootup/vozov5_service.h"
#include "seed/seed_data.h"
#include "support/demo_sign_ins.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

class TstBackendCallsRoutesAdminConsole : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    QHash<QString, QString> m_tokens;
    QHash<QString, QString> m_values;
    std::unique_ptr<BackendProcess> m_checkoutBackend;
    QHash<QString, QString> m_checkoutTokens;
    QString m_liveCatalogue;

    Json get(const QString& path)
    {
        return m_backend
            ->send("GET", m_backend->functionUrl(path), {},
                   {{"Authorization", "Bearer " + m_tokens[QStringLiteral("admin")].toUtf8()},
                    {"apikey", m_backend->publishableKey().toUtf8()}})
            .json();
    }
    void keep(const char* name, const Json& value) { m_values.insert(QString::fromLatin1(name), jsonToText(value)); }

private Q_SLOTS:
    void initTestCase()
    {
        // The partner API keys screen shows only where the external API is on,
        // the tenants screen only in the console of the client that makes tenants.
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword,
                                                                 QStringLiteral("--external-api"), QStringLiteral("--client"),
                                                                 QStringLiteral("mardex")});
        m_tokens.insert(QStringLiteral("admin"), m_backend->signIn(kDemoAdmin, kGivenDemoPassword));
        QVERIFY(!m_tokens[QStringLiteral("admin")].isEmpty());
        const RawReply picture = m_backend->send(
            "GET", m_backend->baseUrl() + QStringLiteral("/storage/v1/object/public/tenant-assets/ferrolyn/space_5.png"));
        QCOMPARE(picture.status, 200);
        const QString key = Vozov5Service::entityFromImageBytes(picture.body).decryption_key;
        const auto sealed = [&key](const Json& record) { return encryptData(QString::fromUtf8(dumpJson(record)), key); };

        // The demo buyer is the user the user rows change.
        const DemoAccount buyer = demoAccountOfKind(QStringLiteral("buyer"));
        keep("user_id", buyer.user.at("id"));
        keep("user_email", toStd(buyer.email));
        const Json users = get(QStringLiteral("admin/users?page=1&limit=500"));
        for (const Json& row : users["items"])
            if (jsonToText(row["id"]) == m_values[QStringLiteral("user_id")]) {
                keep("user_first_name", row["first_name"]);
                keep("user_last_name", row["last_name"]);
                keep("user_company", row["company_name"]);
            }
        QVERIFY(m_values.contains(QStringLiteral("user_company")));
        m_values.insert(QStringLiteral("sealed_reset"),
                        sealed(Json{{"email_id", toStd(demoAccountOfKind(QStringLiteral("seller")).email)},
                                    {"password", "Other-Pass-1"}}));
        m_values.insert(QStringLiteral("sealed_new_user"),
                        sealed(Json{{"email_id", "made.by.admin@mill.example"}, {"password", "Made-Pass-1"},
                                    {"first_name", "Ana"}, {"last_name", "Mill"}, {"user_type", "BUYER"},
                                    {"company_name", toStd(m_values[QStringLiteral("user_company")])},
                                    {"client_company", ""}, {"onboard_source", ""}}));

        const Json cohorts = get(QStringLiteral("admin/reference-data")).value("onboard_source", Json::array());
        QVERIFY(!cohorts.empty());
        keep("cohort_id", cohorts[0]["id"]);
        // Two sign-ups: one to reject, one to approve.
        const Json pending = get(QStringLiteral("admin/onboard/pending")).value("data", Json::array());
        QVERIFY(pending.size() >= 2);
        keep("rejected_sign_up", pending[0]["id"]);
        keep("approved_sign_up", pending[1]["id"]);
        keep("approved_sign_up_email", pending[1]["email_id"]);
        m_values.insert(QStringLiteral("approved_company"), m_values[QStringLiteral("user_company")]);

        const Json keys = get(QStringLiteral("admin/external-api-keys?env=sandbox&page=1&limit=10")).value("items", Json::array());
        QVERIFY(!keys.empty());
        keep("api_key_id", keys[0]["api_key_id"]);
        m_values.insert(QStringLiteral("api_key_endpoint"), QStringLiteral("orders.read"));

        // A company, one of its certificate files and a certificate to delete.
        const Json companies = get(QStringLiteral("user/company"));
        QVERIFY(!companies.empty());
        keep("company_id", companies[0]["id"]);
        keep("company_name", companies[0]["company_name"]);
        const Json waiting = get(QStringLiteral("admin/companies/pending"));
        QVERIFY(!waiting.empty());
        keep("pending_company_id", waiting[0]["id"]);
        const RawReply slot = m_backend->call("POST", QStringLiteral("admin/companies/resale-certificates/upload-url"),
                                              m_tokens[QStringLiteral("admin")],
                                              Json{{"file_name", "texas-cert.pdf"}, {"company_id", toStd(m_values["company_id"])}});
        QCOMPARE(slot.status, 200);
        keep("certificate_path", slot.json()["path"]);
        const RawReply upload = m_backend->send("PUT", jsonString(slot.json(), "signed_url"), "%PDF-1.4 cert",
                                                {{"Content-Type", "application/pdf"}});
        QCOMPARE(upload.status, 200);
        const RawReply attached = m_backend->call(
            "POST", QStringLiteral("admin/companies/resale-certificates"), m_tokens[QStringLiteral("admin")],
            Json{{"company_id", toStd(m_values["company_id"])},
                 {"resale_certificate", Json::array({Json{{"state_id", 51}, {"expiration_date", "2027-01-31"},
                                                          {"file_name", "texas-cert.pdf"},
                                                          {"cerificate_url_s3", toStd(m_values["certificate_path"])}}})}});
        QVERIFY2(attached.status == 200, attached.body.constData());
        const Json certs = get(QStringLiteral("admin/companies/resale-certificates?company_id=") + m_values["company_id"]);
        for (const Json& cert : certs)
            if (cert.value("state_id", 0) == 51)
                keep("certificate_id", cert["id"]);
        QVERIFY(m_values.contains(QStringLiteral("certificate_id")));

        const Json tenants = get(QStringLiteral("admin/tenants"));
        QVERIFY2(tenants.is_array() && !tenants.empty(), dumpJson(tenants).constData());
        keep("tenant_id", tenants[0]["id"]);

        const Json holidays = get(QStringLiteral("admin/holiday-calendar"));
        QVERIFY2(holidays.is_array() && !holidays.empty(), dumpJson(holidays).constData());
        keep("holiday_id", holidays[0]["id"]);
        const Json flags = get(QStringLiteral("reference-data/imagekit-flags"));
        for (const Json& flag : flags)
            if (jsonString(flag, "config_key") == QLatin1String("USE_IMAGEKIT"))
                keep("image_kit_flag_id", flag["id"]);
        QVERIFY2(m_values.contains(QStringLiteral("image_kit_flag_id")), dumpJson(flags).constData());
        // A search sheet version before the live one, and the catalogue version live now.
        for (const Json& version : get(QStringLiteral("admin/search-pricing-uploads/versions?file_type=search")))
            if (version.value("is_active", Json(false)) != Json(true) && !m_values.contains(QStringLiteral("earlier_search_version")))
                keep("earlier_search_version", version["version"]);
        QVERIFY(m_values.contains(QStringLiteral("earlier_search_version")));
        m_liveCatalogue = jsonString(get(QStringLiteral("reference-data/catalog-version")).value("search", Json::object()), "version");

        // The checkout configuration screens show only in the console of the client that has them.
        m_checkoutBackend = std::make_unique<BackendProcess>(
            QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword, QStringLiteral("--client"), QStringLiteral("duvanel")});
        m_checkoutTokens.insert(QStringLiteral("admin"), m_checkoutBackend->signIn(kDemoAdmin, kGivenDemoPassword));
    }
    void cleanupTestCase()
    {
        m_backend.reset();
        m_checkoutBackend.reset();
    }

    void theBackendTakesTheRowsRequest_data()
    {
        QTest::addColumn<QString>("name");
        for (const BackendCallRow& row : backendCallTable(QStringLiteral("admin_console")))
            QTest::newRow(qPrintable(row.name)) << row.name;
    }
    void theBackendTakesTheRowsRequest()
    {
        QFETCH(QString, name);
        const BackendCallRow& row = backendCallRow(name);
        const bool checkout = row.path.startsWith(QLatin1String("admin/checkout-config"));
        const QString wrong = checkout ? rowNotTaken(*m_checkoutBackend, row, m_checkoutTokens, m_values)
                                       : rowNotTaken(*m_backend, row, m_tokens, m_values);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // After the rows ran: the revert made the earlier version's catalogue live
    // again, under a new version that is the only active one.
    void theRevertedSearchSheetIsLiveAgain()
    {
        const Json versions = get(QStringLiteral("admin/search-pricing-uploads/versions?file_type=search"));
        QVERIFY2(versions.is_array() && versions.size() >= 3, dumpJson(versions).constData());
        int active = 0;
        for (const Json& version : versions) {
            active += version.value("is_active", Json(false)) == Json(true) ? 1 : 0;
            QVERIFY2(!version.contains("catalog_version"), dumpJson(version).constData());
        }
        QCOMPARE(active, 1);
        QCOMPARE(versions[0].value("is_active", Json(false)), Json(true));
        const QString live = jsonString(get(QStringLiteral("reference-data/catalog-version")).value("search", Json::object()), "version");
        QVERIFY(!live.isEmpty());
        QVERIFY2(live != m_liveCatalogue, qPrintable(live));
        // Reverting to the version that was live before goes back to its catalogue.
        const RawReply back = m_backend->call("POST", QStringLiteral("admin/search-pricing-uploads/revert"),
                                              m_tokens[QStringLiteral("admin")],
                                              Json{{"file_type", "search"}, {"version", versions[1]["version"]}});
        QCOMPARE(back.status, 200);
        QCOMPARE(jsonString(get(QStringLiteral("reference-data/catalog-version")).value("search", Json::object()), "version"),
                 m_liveCatalogue);
        QCOMPARE(m_backend->call("POST", QStringLiteral("admin/search-pricing-uploads/revert"), m_tokens[QStringLiteral("admin")],
                                 Json{{"file_type", "search"}, {"version", "v99"}})
                     .status,
                 404);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstBackendCallsRoutesAdminConsole)
#include "tst_backend_calls_routes_admin_console.moc"
