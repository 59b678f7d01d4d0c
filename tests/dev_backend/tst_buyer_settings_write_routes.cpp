// The local backend's settings saves: company and profile checks, the
// net-terms application through the vault stand-in, its withdrawal and
// approval, and the settings buyer's seeded document.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "features/buyer_settings/buyer_settings_documents.h"
#include "features/buyer_settings/buyer_settings_models.h"
#include "features/buyer_settings/buyer_settings_rules.h"
#include "seed/buyer_settings_seed.h"
#include "seed/seed_data.h"

#include "support/demo_sign_ins.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace {

// A company form that passes every check, so each patched copy fails for the field it changes and
// nothing else.
Json companyBody(const Json& patch = Json::object())
{
    // State and ZIP belong together here: 46204 is an Indiana ZIP. Changing one without the other
    // turns the body into a refused one.
    Json body{{"company_name", "ignored"},
              {"company_type", "Mill"},
              {"company_address", Json{{"line1", "1 Main"}, {"line2", nullptr}, {"city", "Indianapolis"},
                                       {"state_id", stateIdForCode("IN")}, {"zip", "46204"}}},
              {"company_w9_pdf_name", nullptr},
              {"company_w9_pdf_url", nullptr},
              {"ap_contact_name", "Pat"},
              {"ap_email_id", "ap@x.io"},
              {"send_invoices_to", "inv@x.io"},
              {"send_remittances_to", "ar@ferrolyn.com"}};
    // Nested keys are merged, so {"company_address": {"zip": "60601"}} keeps the Indiana state_id
    // and the street.
    body.merge_patch(patch);
    return body;
}

} // namespace

// All slots act as one signed-in buyer on one backend process, and their changes add up. The slot
// that checks the seeded document has to run first: later ones add a location, change the profile
// and the company, and move net terms from not applied to approved. Saves go through call(), and
// model() reads the stored result back.
class TstBuyerSettingsWriteRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    // Sent by call() on every request and put by hand into the storage request headers.
    QString m_bulk;

    RawReply call(const QByteArray& method, const QString& path, const Json& body = nullptr)
    {
        return m_backend->call(method, path, m_bulk, body);
    }

    // Fetches the settings anew each time, so an assertion on model() checks stored data and not
    // the reply to the save.
    BuyerSettingsModel model()
    {
        return BuyerSettingsModel::fromBuyingPreference(call("GET", QStringLiteral("buyer/settings")).json(), nullptr);
    }

    // A vault document for the caller; its id.
    QString vaultDocument(const QString& token)
    {
        // The vault lies outside the function routes and takes Basic authentication, with the
        // token as user name and an empty password. The colon is part of the encoded text even
        // though nothing follows it.
        const RawReply created = m_backend->send(
            "POST", m_backend->baseUrl() + QStringLiteral("/truevault/v2/vaults/buyer-vault/documents"),
            dumpJson(Json{{"document", {{"net_30_ein", "987654321"}}}}),
            {{"authorization", "Basic " + (token + QLatin1Char(':')).toUtf8().toBase64()},
             {"content-type", "application/json"}});
        // Any refusal becomes an empty id, which lets the net-terms test use this helper for both
        // the accepted and the refused token.
        if (created.status != 200)
            return {};
        return fromStd(created.json()["document"]["id"].get<std::string>());
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        m_bulk = m_backend->signIn(kSettingsBuyerEmail, kGivenDemoPassword);
        // A failure here makes Qt Test skip the remaining slots, so they do not all fail for want
        // of a token.
        QVERIFY(!m_bulk.isEmpty());
    }
    void cleanupTestCase() { m_backend.reset(); }

    void theSettingsBuyerHasAFullDocumentAndFiveHundredLocations()
    {
        const BuyerSettingsModel m = model();
        QCOMPARE(m.shipments.items.size(), kSettingsBuyerLocations);
        QVERIFY(m.shipments.items.front().isDefault);
        QCOMPARE(m.company.w9PdfName, QStringLiteral("bulk-steel-w9.pdf"));
        QCOMPARE(m.company.statementEmails, QStringList{QStringLiteral("statements@bulk-steel.test")});
        QCOMPARE(m.payments.bankName, QStringLiteral("First Prairie Bank"));
        // The starting point of the net-terms slot further down, which applies, withdraws and
        // applies again.
        QCOMPARE(m.payments.bnplStatus, BnplStatus::notApplied);
    }


    // The seeded W-9 and certificates name stored files: the owner reads them
    // with the user's token, nobody reads them by their public address.
    void theSeededW9AndCertificatesAreStoredFiles()
    {
        const BuyerSettingsModel m = model();
        QStringList urls{m.company.w9PdfUrl};
        QStringList statuses;
        for (const ResaleCertRecord& c : m.resaleCerts.items) {
            // The url is optional. QVERIFY leaves the slot when it fails, so the dereference below
            // is reached with a value present.
            QVERIFY(c.certificateUrl);
            urls << *c.certificateUrl;
            // Collected as text so that one list comparison checks the number, the order and the
            // value of the statuses and prints them on failure.
            statuses << QString::number(int(c.status));
        }
        QCOMPARE(m.resaleCerts.items.size(), 4);
        QCOMPARE(statuses, (QStringList{QString::number(int(ResaleCertStatus::approved)), QString::number(int(ResaleCertStatus::approved)),
                                        QString::number(int(ResaleCertStatus::pending)), QString::number(int(ResaleCertStatus::rejected))}));
        QVERIFY(m.resaleCerts.items[0].neverExpires);
        // Compared with the day of the run, so the seeded expiry date has to stay ahead of the
        // current date.
        QVERIFY(m.resaleCerts.items[1].expirationDate && *m.resaleCerts.items[1].expirationDate > QDate::currentDate());
        for (const QString& url : urls) {
            // The stored address is reduced to the object's path inside the bucket. The same
            // object can then be requested through the authenticated route and the public one.
            const std::optional<QString> path = storageObjectPathOf(url, QStringLiteral("velk-uploads"));
            QVERIFY2(path, qPrintable(url));
            const RawReply owner = m_backend->send("GET", m_backend->baseUrl() + QStringLiteral("/storage/v1/object/authenticated/velk-uploads/") + *path,
                                                   {}, {{"Authorization", "Bearer " + m_bulk.toUtf8()}});
            QCOMPARE(owner.status, 200);
            // A 200 alone could carry an empty or unrelated body; a PDF file starts with these
            // bytes.
            QVERIFY(owner.body.startsWith("%PDF"));
            const RawReply anyone = m_backend->send("GET", m_backend->baseUrl() + QStringLiteral("/storage/v1/object/public/velk-uploads/") + *path);
            // Any status other than 200 passes, as the test does not fix which refusal the public
            // route gives.
            QVERIFY2(anyone.status != 200, qPrintable(url));
        }
    }


    // A seeded location sent back as the client builds it is taken (the editor's save of an unchanged row).
    void aSeededLocationSavedAsTheClientSendsItIsTaken()
    {
        // Index 1 is used because index 0 holds the default flag, which the last check expects to
        // find unmoved.
        const BuyerSettingsModel m = model();
        ShipmentFormModel location = m.shipments.items.at(1);
        location.receivingHours[0].from = QStringLiteral("8");
        const RawReply reply = call("POST", QStringLiteral("buyer/settings/shipments"), shipmentSaveBody(location));
        QVERIFY2(reply.status == 200, reply.body.constData());
        // The row is found at the same index, so saving with an id edits in place and keeps the
        // order.
        QCOMPARE(model().shipments.items.at(1).receivingHours[0].from, QStringLiteral("8"));
        // A new one next to the seeded rows, whose flags are stored as numbers.
        location.id.reset();
        location.locationNickName = QStringLiteral("East gate");
        // Counted after the edit and before the create, so the difference of one belongs to the
        // new location alone.
        const qsizetype before = model().shipments.items.size();
        const RawReply created = call("POST", QStringLiteral("buyer/settings/shipments"), shipmentSaveBody(location));
        QVERIFY2(created.status == 200, created.body.constData());
        QCOMPARE(model().shipments.items.size(), before + 1);
        // New locations go to the end of the list.
        QCOMPARE(model().shipments.items.last().locationNickName, QStringLiteral("East gate"));
        QVERIFY(model().shipments.items.front().isDefault);
    }

    // Each row holds a patch for companyBody() as JSON text. "{}" changes nothing and stands for
    // the accepted form.
    void companyChecks_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<int>("status");
        QTest::newRow("valid") << "{}" << 200;
        QTest::newRow("unknown type") << R"({"company_type": "Bakery"})" << 422;
        // 60601 is an Illinois ZIP while the body still names Indiana. Each value is valid alone;
        // the pair is refused.
        QTest::newRow("ZIP in another state")
            << R"({"company_address": {"zip": "60601"}})" << 422;
        QTest::newRow("bad invoice address") << R"({"send_invoices_to": "nope"})" << 422;
        QTest::newRow("W-9 outside the user's uploads")
            << R"({"company_w9_pdf_url": "https://evil.example/w9.pdf"})" << 422;
    }
    void companyChecks()
    {
        QFETCH(QString, patch);
        QFETCH(int, status);
        const RawReply reply = call("POST", QStringLiteral("buyer/settings/company"), companyBody(Json::parse(patch.toStdString())));
        QCOMPARE(reply.status, status);
        // The stored company is compared for the accepted row; refused rows check the status
        // alone.
        if (status == 200)
            QCOMPARE(model().company.companyType, QStringLiteral("Mill"));
    }

    void theProfileRefusesAnEmailChangeButTakesThePhoneAndTheNames()
    {
        // The body repeats the current email address. The field may be present as long as its
        // value does not change.
        const Json user{{"first_name", "Beatrix"}, {"last_name", "Bulk-Hale"}, {"email_id", toStd(kSettingsBuyerEmail)}, {"phone", "3175550100"}};
        QCOMPARE(call("POST", QStringLiteral("buyer/settings/profile"), user).status, 200);
        QCOMPARE(model().user.phone, QStringLiteral("3175550100"));
        QCOMPARE(model().user.firstName, QStringLiteral("Beatrix"));
        QCOMPARE(model().user.lastName, QStringLiteral("Bulk-Hale"));
        Json other = user;
        other["email_id"] = "someone@else.test";
        QCOMPARE(call("POST", QStringLiteral("buyer/settings/profile"), other).status, 422);
        // Goes back to the accepted body first. Otherwise the changed email would still be there
        // and could cause the 422 meant for the phone.
        other = user;
        other["phone"] = "12345";
        QCOMPARE(call("POST", QStringLiteral("buyer/settings/profile"), other).status, 422);
    }

    // The steps build on each other: a vault document is created, an application naming it becomes
    // pending, a withdrawal clears it, and a second application is approved. Reordering them
    // changes which status each call should give.
    void aNetTermsApplicationNeedsTheCallersVaultDocumentAndCanBeWithdrawnAndApproved()
    {
        const RawReply token = call("GET", QStringLiteral("user/truevault-access-token"));
        QCOMPARE(token.status, 200);
        // The token route answers with a bare JSON string, not an object.
        const QString documentId = vaultDocument(fromStd(token.json().get<std::string>()));
        QVERIFY(!documentId.isEmpty());
        // A made-up token gets no document, so the vault checks the token's value and not just
        // that one was sent.
        QVERIFY(vaultDocument(QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef")).isEmpty());

        // The application carries the EIN masked to its last two digits: 987654321 in the vault
        // document appears here as xxxxxxx21. The full number is reached through the document id.
        Json application{{"payment_method", "mardex_pay"},
                         {"payment_details", {{"ein_number", "xxxxxxx21"}, {"duns_number", "123456789"},
                                              {"desired_credit_limit", 50000}, {"reference_document_id", "forged"}}}};
        QCOMPARE(call("POST", QStringLiteral("buyer/settings/payments"), application).status, 422);
        // The id is the one field that changes between the refused and the accepted request, so
        // the 422 above was about the document.
        application["payment_details"]["reference_document_id"] = toStd(documentId);
        QCOMPARE(call("POST", QStringLiteral("buyer/settings/payments"), application).status, 200);
        QCOMPARE(model().payments.bnplStatus, BnplStatus::pending);
        // One application at a time: a repeat while the first is pending conflicts with it.
        QCOMPARE(call("POST", QStringLiteral("buyer/settings/payments"), application).status, 409);

        QCOMPARE(call("DELETE", QStringLiteral("buyer/settings/payments/bnpl-request")).status, 200);
        QCOMPARE(model().payments.bnplStatus, BnplStatus::notApplied);
        // Approval needs a pending application, and the withdrawal has just removed it.
        QCOMPARE(call("POST", QStringLiteral("test/buyer-settings/net-terms/approve")).status, 409);

        // The same vault document can be used again after a withdrawal.
        QCOMPARE(call("POST", QStringLiteral("buyer/settings/payments"), application).status, 200);
        QCOMPARE(call("POST", QStringLiteral("test/buyer-settings/net-terms/approve")).status, 200);
        const PaymentsFormModel approved = model().payments;
        QCOMPARE(approved.bnplStatus, BnplStatus::approved);
        // The desired limit of 50000 from the application becomes the available credit in full.
        QCOMPARE(approved.availableCreditLimit, qint64(50000));

        // Zero is refused as an amount and 60000 is accepted. The first delete withdraws that
        // request, so the second finds nothing and answers 404.
        QCOMPARE(call("POST", QStringLiteral("buyer/settings/credit-increase-requests"), Json{{"request_increase_credit", 0}}).status, 422);
        QCOMPARE(call("POST", QStringLiteral("buyer/settings/credit-increase-requests"), Json{{"request_increase_credit", 60000}}).status, 200);
        QCOMPARE(call("DELETE", QStringLiteral("buyer/settings/credit-increase-requests")).status, 200);
        QCOMPARE(call("DELETE", QStringLiteral("buyer/settings/credit-increase-requests")).status, 404);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstBuyerSettingsWriteRoutes)
#include "tst_buyer_settings_write_routes.moc"
