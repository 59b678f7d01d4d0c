// The local backend's side of the admin console's table of backend calls
// (admin_console.json): each row's request is taken from the demo admin and
// answered with the row's reply keys, and a request that leaves out one of
// the row's keys is refused, not filled in. The tenant provisioning's sealed
// secrets are checked inside their envelope: each one left out is refused too.

#include "dev_backend/tst_server_parts/backend_call_routes.h"

#include "core/encryption/credential_cipher.h"
#include "core/encryption/crypto_routines.h"
#include "features/admin/companies/tenant_key_image.h"
#include "features/app_bootup/vozov5_service.h"
#include "seed/seed_data.h"
#include "support/demo_sign_ins.h"

#include <QDateTime>
#include <QDirIterator>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace backend_calls_routes_admin_console {

// Marks a row that describes the inside of an envelope, not a request of its own. Cutting it off
// gives the name of the row that is sent: "admin tenant provisioned (sealed)" loses its last 9
// characters and becomes "admin tenant provisioned".
const QString kSealedSuffix = QStringLiteral(" (sealed)");
// Must match the row's name in the table, since tenantSecrets looks up its sealed row by this text
// plus the suffix.
const QString kProvisioned = QStringLiteral("admin tenant provisioned");

// The files below `dir` whose bytes hold `text`.
QStringList filesHolding(const QString& dir, const QString& text)
{
    // Each file is read whole and searched as raw bytes, so binary files are covered as well as
    // text ones. The text is found only where it stands as plain UTF-8.
    QStringList out;
    // Hidden files and subfolders are included, so a secret written to a dot file or a nested
    // folder is found too.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        // An empty text would be found in each file that opens, so the caller first checks that it
        // has something to look for.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text.toUtf8()))
            out << file.fileName();
    }
    return out;
}

} // namespace backend_calls_routes_admin_console

// Qt Test runs the slots in the order they are declared, and this class depends on it.
// initTestCase collects real ids from the running backend into m_values, the data-driven test
// sends one request per table row with them, and the last two tests look at what those rows left
// behind. A new test that changes tenants or search sheet versions has to be placed with that in
// mind.
class TstBackendCallsRoutesAdminConsole : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    // Bearer tokens by account name; "admin" is the one name filled in here. The map goes to
    // callRow and rowNotTaken as a whole.
    QHash<QString, QString> m_tokens;
    // Texts by name for filling the table's samples. Filled once in initTestCase and only read by
    // the tests.
    QHash<QString, QString> m_values;
    std::unique_ptr<BackendProcess> m_checkoutBackend;
    // Each backend process gives its own sign-in, so the checkout backend's token is kept apart
    // from m_tokens.
    QHash<QString, QString> m_checkoutTokens;
    // The catalogue version that was live before the rows ran. The last test needs it to see that
    // the revert moved away from it and that a second revert comes back to it.
    QString m_liveCatalogue;
    // The key read out of the tenant's picture, kept after initTestCase because sealedKeyNotNeeded
    // seals a new payload for each key it leaves out.
    QString m_key;

    // Reads as the demo admin and returns the parsed body without looking at the status, so
    // callers check the shape of what they get. It needs the sign-in in initTestCase to have been
    // made.
    Json get(const QString& path)
    {
        return m_backend
            ->send("GET", m_backend->functionUrl(path), {},
                   {{"Authorization", "Bearer " + m_tokens[QStringLiteral("admin")].toUtf8()},
                    {"apikey", m_backend->publishableKey().toUtf8()}})
            .json();
    }
    // Values are stored as text whatever their JSON type, and a second call with the same name
    // replaces the first value.
    void keep(const char* name, const Json& value) { m_values.insert(QString::fromLatin1(name), jsonToText(value)); }

    // The provisioning secrets as the sealed row names them.
    Json tenantSecrets() const
    {
        using namespace backend_calls_routes_admin_console;
        // Filled from m_values at the time of the call, so the values that the sample names have
        // to be inserted first. The sealing, the left-out-key check and the search of the
        // backend's files share this one source and so speak of the same secrets.
        return filledIn(backendCallRow(kProvisioned + kSealedSuffix).sample, m_values);
    }

    // Empty when each key of the sealed row, left out of the sealed secrets of
    // an otherwise whole provisioning body, is refused.
    QString sealedKeyNotNeeded(const BackendCallRow& row)
    {
        using namespace backend_calls_routes_admin_console;
        // The sealed row says which keys are needed inside; the outer row, found by the name
        // without the suffix, says where and how the request is sent.
        const BackendCallRow& outer = backendCallRow(row.name.chopped(kSealedSuffix.size()));
        Json payload = tenantSecrets();
        // The nonce and the time are added by hand because the payload is sealed below with
        // CredentialCipher::seal, while initTestCase leaves this to sealWithNonce.
        payload["nonce"] = "bm9uY2Utb2YtdGhlLXRlc3Q=";
        payload["ts"] = QDateTime::currentMSecsSinceEpoch();
        // The whole payload has to fit the row before anything is taken out of it. Otherwise a
        // refusal below could come from a wrong shape and would say nothing about the missing key.
        if (const QString shape = requestMismatch(row, payload); !shape.isEmpty())
            return QStringLiteral("the table's own payload: ") + shape;
        // Each pass starts again from the whole payload, so exactly one key is missing at a time.
        // A row with four required keys makes four requests.
        for (const QString& left : requiredRequestKeys(row)) {
            Json without = payload;
            without.erase(toStd(left));
            Json body = filledIn(outer.sample, m_values);
            // Replaces the sealed text that the sample brought along. The rest of the body stays
            // as the outer row sends it.
            body["sealed_secrets"] = CredentialCipher::envelope(CredentialCipher::seal(without, m_key));
            const RawReply reply = callRow(*m_backend, outer, body, m_tokens, m_values);
            // The first request that is not refused ends the check. The message names the key and
            // quotes the reply, and becomes the test's failure text.
            if (!refusedReply(reply))
                return QStringLiteral("taken without \"%1\" in the envelope: %2").arg(left, QString::fromUtf8(reply.body));
        }
        // An empty text means success, the same convention as rowNotTaken, so the test can treat
        // both results alike.
        return QString();
    }

private Q_SLOTS:
    // Runs once before the rows. A failed check leaves the method at once, and Qt Test then skips
    // the tests, so a row never runs with a value missing that was checked for here.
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
        // The sealing key is not configured in the test; it is read from the bytes of the public
        // picture that the backend serves.
        const QString key = Vozov5Service::entityFromImageBytes(picture.body).decryption_key;
        m_key = key;
        // For the user rows the record is written out as JSON text and encrypted as one string.
        // The tenant's secrets take another way, through CredentialCipher.
        const auto sealed = [&key](const Json& record) { return encryptData(QString::fromUtf8(dumpJson(record)), key); };

        // The demo buyer is the user the user rows change.
        const DemoAccount buyer = demoAccountOfKind(QStringLiteral("buyer"));
        // at() throws when the demo account has no id, so a broken seed shows here and not in a
        // later row.
        keep("user_id", buyer.user.at("id"));
        keep("user_email", toStd(buyer.email));
        // The large page is meant to hold the demo buyer without paging; the check after the loop
        // fails if it does not.
        const Json users = get(QStringLiteral("admin/users?page=1&limit=500"));
        // Ids are compared as text, because m_values holds the buyer's id as text while the list
        // may give a number.
        for (const Json& row : users["items"])
            if (jsonToText(row["id"]) == m_values[QStringLiteral("user_id")]) {
                keep("user_first_name", row["first_name"]);
                keep("user_last_name", row["last_name"]);
                keep("user_company", row["company_name"]);
            }
        // user_company is stored last in the loop, so finding it proves that the buyer was met and
        // that the names were stored too.
        QVERIFY(m_values.contains(QStringLiteral("user_company")));
        // The reset is made for the demo seller, so the admin's sign-in and the buyer that the
        // other user rows work on are left alone.
        m_values.insert(QStringLiteral("sealed_reset"),
                        sealed(Json{{"email_id", toStd(demoAccountOfKind(QStringLiteral("seller")).email)},
                                    {"password", "Other-Pass-1"}}));
        // The new user is put into the demo buyer's company, a name that the backend already
        // knows.
        m_values.insert(QStringLiteral("sealed_new_user"),
                        sealed(Json{{"email_id", "made.by.admin@mill.example"}, {"password", "Made-Pass-1"},
                                    {"first_name", "Ana"}, {"last_name", "Mill"}, {"user_type", "BUYER"},
                                    {"company_name", toStd(m_values[QStringLiteral("user_company")])},
                                    {"client_company", ""}, {"onboard_source", ""}}));

        // A reply without the key gives an empty array here, so the next check fails cleanly
        // before element 0 is read.
        const Json cohorts = get(QStringLiteral("admin/reference-data")).value("onboard_source", Json::array());
        QVERIFY(!cohorts.empty());
        keep("cohort_id", cohorts[0]["id"]);
        // Two sign-ups: one to reject, one to approve.
        const Json pending = get(QStringLiteral("admin/onboard/pending")).value("data", Json::array());
        // Rejecting and approving each use up a sign-up, so one entry could not serve both rows.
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
        // Filing a certificate takes three steps in this order: ask for an upload slot, put the
        // file there, then attach a record that names the slot's path.
        const RawReply slot = m_backend->call("POST", QStringLiteral("admin/companies/resale-certificates/upload-url"),
                                              m_tokens[QStringLiteral("admin")],
                                              Json{{"file_name", "texas-cert.pdf"}, {"company_id", toStd(m_values["company_id"])}});
        QCOMPARE(slot.status, 200);
        keep("certificate_path", slot.json()["path"]);
        // No bearer token goes with the upload; the signed address is enough for the backend to
        // answer 200.
        const RawReply upload = m_backend->send("PUT", jsonString(slot.json(), "signed_url"), "%PDF-1.4 cert",
                                                {{"Content-Type", "application/pdf"}});
        QCOMPARE(upload.status, 200);
        // The path from the slot goes in as cerificate_url_s3, which ties the record to the file
        // just uploaded. State 51 is what the loop below looks for.
        const RawReply attached = m_backend->call(
            "POST", QStringLiteral("admin/companies/resale-certificates"), m_tokens[QStringLiteral("admin")],
            Json{{"company_id", toStd(m_values["company_id"])},
                 {"resale_certificate", Json::array({Json{{"state_id", 51}, {"expiration_date", "2027-01-31"},
                                                          {"file_name", "texas-cert.pdf"},
                                                          {"cerificate_url_s3", toStd(m_values["certificate_path"])}}})}});
        QVERIFY2(attached.status == 200, attached.body.constData());
        // The id is read back from the company's list by its state. If several entries had state
        // 51, the last one would be kept, because keep replaces.
        const Json certs = get(QStringLiteral("admin/companies/resale-certificates?company_id=") + m_values["company_id"]);
        for (const Json& cert : certs)
            if (cert.value("state_id", 0) == 51)
                keep("certificate_id", cert["id"]);
        QVERIFY(m_values.contains(QStringLiteral("certificate_id")));

        const Json tenants = get(QStringLiteral("admin/tenants"));
        QVERIFY2(tenants.is_array() && !tenants.empty(), dumpJson(tenants).constData());
        keep("tenant_id", tenants[0]["id"]);
        // A new tenant: its key image carries the token of its secret, and the
        // secret and the first admin's password go sealed with the app's key.
        m_values.insert(QStringLiteral("tenant_secret"), QStringLiteral("north-mill-secret-7f3a"));
        const Vozov5Payload image =
            TenantVozov5Builder::buildSync(m_values[QStringLiteral("tenant_secret")], loadTenantKeyTemplate());
        m_values.insert(QStringLiteral("tenant_key_image"), QString::fromLatin1(image.png.toBase64()));
        m_values.insert(QStringLiteral("sealed_tenant_secrets"), CredentialCipher::sealWithNonce(tenantSecrets(), key));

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
        // Has to be read before the rows run, since the revert row changes which catalogue is
        // live.
        m_liveCatalogue = jsonString(get(QStringLiteral("reference-data/catalog-version")).value("search", Json::object()), "version");

        // The checkout configuration screens show only in the console of the client that has them.
        m_checkoutBackend = std::make_unique<BackendProcess>(
            QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword, QStringLiteral("--client"), QStringLiteral("duvanel")});
        m_checkoutTokens.insert(QStringLiteral("admin"), m_checkoutBackend->signIn(kDemoAdmin, kGivenDemoPassword));
    }
    void cleanupTestCase()
    {
        // Resetting is harmless for a backend that was not started because initTestCase failed
        // early.
        m_backend.reset();
        m_checkoutBackend.reset();
    }

    void theBackendTakesTheRowsRequest_data()
    {
        QTest::addColumn<QString>("name");
        // Only the name travels as test data; the test looks the row up again. The name also
        // labels the run, so a failure points at its row.
        for (const BackendCallRow& row : backendCallTable(QStringLiteral("admin_console")))
            QTest::newRow(qPrintable(row.name)) << row.name;
    }
    void theBackendTakesTheRowsRequest()
    {
        QFETCH(QString, name);
        const BackendCallRow& row = backendCallRow(name);
        // The path, not the row's name, decides which backend gets the request, so a new
        // checkout-config row is sent to the right one without a change here.
        const bool checkout = row.path.startsWith(QLatin1String("admin/checkout-config"));
        // The suffix is tested first because a sealed row describes an envelope's content and is
        // not sent by itself.
        const QString wrong = name.endsWith(backend_calls_routes_admin_console::kSealedSuffix) ? sealedKeyNotNeeded(row)
                              : checkout ? rowNotTaken(*m_checkoutBackend, row, m_checkoutTokens, m_values)
                                         : rowNotTaken(*m_backend, row, m_tokens, m_values);
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
    }

    // After the rows ran: the tenant is listed, and neither its secret nor its
    // first admin's password is kept anywhere in the backend's files.
    void theProvisionedTenantKeepsNoSecretInTheClear()
    {
        using namespace backend_calls_routes_admin_console;
        bool listed = false;
        // A row without a slug gives null, which does not equal "north-mill", so it is passed
        // over.
        for (const Json& row : get(QStringLiteral("admin/tenants")))
            listed = listed || row.value("slug", Json()) == Json("north-mill");
        QVERIFY(listed);
        const Json secrets = tenantSecrets();
        for (const char* key : {"security_secret_key", "admin_password"}) {
            const QString text = jsonString(secrets, key);
            QVERIFY(!text.isEmpty());
            // The search runs while the backend is still up, over the data folder that the rows
            // have just written to.
            const QStringList holding = filesHolding(m_backend->dataDir(), text);
            QVERIFY2(holding.isEmpty(), qPrintable(QLatin1String(key) + QStringLiteral(" in ") + holding.join(u' ')));
        }
    }

    // After the rows ran: the revert made the earlier version's catalogue live
    // again, under a new version that is the only active one.
    void theRevertedSearchSheetIsLiveAgain()
    {
        const Json versions = get(QStringLiteral("admin/search-pricing-uploads/versions?file_type=search"));
        // Three at least: the version live at the start, the earlier one that initTestCase found,
        // and the one that the revert added.
        QVERIFY2(versions.is_array() && versions.size() >= 3, dumpJson(versions).constData());
        int active = 0;
        for (const Json& version : versions) {
            // Only a JSON true counts as active; the number 1 would not compare equal to it.
            active += version.value("is_active", Json(false)) == Json(true) ? 1 : 0;
            QVERIFY2(!version.contains("catalog_version"), dumpJson(version).constData());
        }
        QCOMPARE(active, 1);
        // The list has the newest version first, so the active one has to be at the top.
        QCOMPARE(versions[0].value("is_active", Json(false)), Json(true));
        const QString live = jsonString(get(QStringLiteral("reference-data/catalog-version")).value("search", Json::object()), "version");
        QVERIFY(!live.isEmpty());
        // A changed version shows that the revert reached the catalogue the app reads, not just
        // the list of sheets.
        QVERIFY2(live != m_liveCatalogue, qPrintable(live));
        // Reverting to the version that was live before goes back to its catalogue.
        const RawReply back = m_backend->call("POST", QStringLiteral("admin/search-pricing-uploads/revert"),
                                              m_tokens[QStringLiteral("admin")],
                                              Json{{"file_type", "search"}, {"version", versions[1]["version"]}});
        QCOMPARE(back.status, 200);
        QCOMPARE(jsonString(get(QStringLiteral("reference-data/catalog-version")).value("search", Json::object()), "version"),
                 m_liveCatalogue);
        // A version that does not exist is answered with 404 and is not taken for another one.
        QCOMPARE(m_backend->call("POST", QStringLiteral("admin/search-pricing-uploads/revert"), m_tokens[QStringLiteral("admin")],
                                 Json{{"file_type", "search"}, {"version", "v99"}})
                     .status,
                 404);
    }
};

// The macro supplies main. The .moc include has to follow the class, because a Q_OBJECT class
// defined in a .cpp file gets its meta-object code that way.
FERROLYN_TEST_GUILESS_MAIN(TstBackendCallsRoutesAdminConsole)
#include "tst_backend_calls_routes_admin_console.moc"
