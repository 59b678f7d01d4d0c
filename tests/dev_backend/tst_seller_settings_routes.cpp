// The local backend's seller settings: the seeded documents, each save with
// its echo on the seller's topic, the funding save that stores only masked
// numbers, and the payment service's stand-in with its error switch.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "core/supabase/supabase_realtime.h"
#include "core/utils/clock.h"
#include "features/seller_settings/seller_settings.h"
#include "seed/seed_data.h"

#include "support/demo_sign_ins.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace {

// Keeps a joined topic and what arrived on it together: the channel's handlers write into heard
// through a raw pointer, so the struct sits on the heap and must live as long as messages are
// awaited.
struct SellerTopicListener {
    std::unique_ptr<RealtimeClient> client;
    std::shared_ptr<RealtimeChannel> channel;
    std::vector<std::pair<QString, Json>> heard;
};

// The default ZIP lies in Texas and matches the looked-up state id, so a caller that changes the
// ZIP alone gets an address whose parts disagree.
Json address(const char* zip = "77029")
{
    return Json{{"line1", "900 Industrial Blvd"}, {"line2", nullptr}, {"city", "Houston"},
                {"state_id", stateIdForCode("TX")}, {"zip", zip}};
}

} // namespace

// One backend process serves every slot, so what one test saves is there for the next. Qt Test
// runs the slots in declaration order, and seededDocuments has to come first: it expects the first
// seller's address and phone to be empty, and the company and profile saves fill them.
class TstSellerSettingsRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    QString m_seller;
    QString m_second;
    qint64 m_sellerId = 0;

    RawReply call(const QByteArray& method, const QString& path, const QString& token, const Json& body = nullptr)
    {
        return m_backend->call(method, path, token, body);
    }

    // Joins the user's own topic and returns once the join is confirmed. A caller must listen
    // before it saves, because a broadcast sent earlier would find no subscriber. It throws on
    // failure, as QVERIFY cannot be used in a function that returns a value.
    std::unique_ptr<SellerTopicListener> listen(const QString& token, qint64 userId)
    {
        auto listener = std::make_unique<SellerTopicListener>();
        RealtimeClientOptions options;
        options.endpoint = realtimeEndpointFor(QUrl(m_backend->baseUrl()));
        options.apiKey = m_backend->publishableKey();
        listener->client = std::make_unique<RealtimeClient>(options, Scheduler::system(), [token] { return token; });
        listener->channel = listener->client->channel(QStringLiteral("user:ferrolyn:%1").arg(userId), true);
        // The handlers cannot hold the unique_ptr that is about to be returned; the pointer under
        // it stays the same when ownership moves to the caller.
        SellerTopicListener* raw = listener.get();
        for (const char* event : {"updateSellerCompany", "updateSellerUser", "updateSellerShipment", "updateSellerPayment"}) {
            const QString name = QString::fromLatin1(event);
            listener->channel->onBroadcast(name, [raw, name](const Json& m) { raw->heard.emplace_back(name, m); });
        }
        std::optional<RealtimeSubscribeStatus> status;
        listener->channel->subscribe([&status](RealtimeSubscribeStatus s, std::optional<RealtimeError>) { status = s; });
        QDeadlineTimer deadline(10000);
        // The join reply comes in through the event loop, so the loop is pumped here until a
        // status arrives or ten seconds pass.
        while (!status && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        // An empty optional differs from every status, so a timeout throws just as a refused join
        // does.
        if (status != RealtimeSubscribeStatus::subscribed)
            throw std::runtime_error("topic not joined");
        return listener;
    }

    // Takes two steps: the backend hands out a vault token for this user, then the vault stores
    // the document under that token. Whose token is used decides who owns the document. An empty
    // result means the vault did not answer 200.
    QString vaultDocument(const QString& userToken, const Json& document)
    {
        const QString token = fromStd(call("GET", QStringLiteral("user/truevault-access-token"), userToken).json().get<std::string>());
        // The vault token is the user name of HTTP Basic authentication with an empty password,
        // hence the colon appended before the base64 step.
        const RawReply created = m_backend->send(
            "POST", m_backend->baseUrl() + QStringLiteral("/truevault/v2/vaults/seller-vault/documents"),
            dumpJson(Json{{"document", document}}),
            {{"authorization", "Basic " + (token + QLatin1Char(':')).toUtf8().toBase64()}, {"content-type", "application/json"}});
        return created.status == 200 ? fromStd(created.json()["document"]["id"].get<std::string>()) : QString();
    }

    // Fetches a payment token for the user on each call and sends it as a bearer token, so the
    // caller sees the service's own status and validation errors.
    RawReply masterData(const QString& userToken, const Json& body)
    {
        const QString token =
            fromStd(call("GET", QStringLiteral("seller/settings/payments/cass-access-token"), userToken).json().get<std::string>());
        return m_backend->send("POST", m_backend->baseUrl() + QStringLiteral("/cass/v1/master-data"), dumpJson(body),
                               {{"authorization", "Bearer " + token.toUtf8()}, {"content-type", "application/json"}});
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The password is handed to the process at start, so the sign-ins below do not depend on
        // the seed's default.
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        m_seller = m_backend->signIn(demoAccountOfKind(QStringLiteral("seller")).email, kGivenDemoPassword);
        m_second = m_backend->signIn(kDemoSecondSeller, kGivenDemoPassword);
        QVERIFY(!m_seller.isEmpty() && !m_second.isEmpty());
        m_sellerId = demoAccountOfKind(QStringLiteral("seller")).user.value("id", qint64(0));
    }
    void cleanupTestCase() { m_backend.reset(); }

    void seededDocuments()
    {
        const SellerSettingsModel first =
            SellerSettingsModel::fromSellingPreference(call("GET", QStringLiteral("seller/settings"), m_seller).json(), 7);
        QVERIFY(first.company.address.line1.isEmpty());
        QVERIFY(first.user.phone.isEmpty());
        QCOMPARE(first.user.emailId, demoAccountOfKind(QStringLiteral("seller")).email);

        const SellerSettingsModel second =
            SellerSettingsModel::fromSellingPreference(call("GET", QStringLiteral("seller/settings"), m_second).json(), 7);
        QVERIFY(isRequiredSellerSettingsFilled(second));
        QVERIFY(seller::isMaskedBankNumber(second.payments.routingNo));
        QVERIFY(seller::isMaskedBankNumber(second.payments.accountNo));

        const QString buyer = m_backend->signIn(demoAccountOfKind(QStringLiteral("buyer")).email, kGivenDemoPassword);
        QCOMPARE(call("GET", QStringLiteral("seller/settings"), buyer).status, 403);
        QCOMPARE(call("POST", QStringLiteral("seller/settings/company"), buyer, Json{{"company_address", address()}}).status, 403);
    }

    // Each patch is merged into one valid company body by JSON merge patch: a null removes the
    // key, a nested object changes just the keys it names, and "{}" leaves the body as it is.
    void companySaveChecksAndEchoesTheWholeDocument_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<int>("status");
        QTest::newRow("unknown type") << R"({"company_type": "Bakery"})" << 422;
        // Only the ZIP changes here; the state id stays that of Texas, so 60601, a ZIP of
        // Illinois, no longer fits.
        QTest::newRow("zip of another state") << R"({"company_address": {"zip": "60601"}})" << 422;
        QTest::newRow("four-digit zip") << R"({"company_address": {"zip": "7702"}})" << 422;
        QTest::newRow("bad AR e-mail") << R"({"ar_email_id": "ar@"})" << 422;
        QTest::newRow("valid") << "{}" << 200;
        // The claim gate's body: name, address and mailboxes alone.
        QTest::newRow("gate body") << R"({"company_type": null, "ar_contact_name": null, "ar_email_id": null})" << 200;
        // The same as the row above except that company_type stays. Together the two rows pin the
        // rule: without a type the AR fields may be absent, with one they are needed.
        QTest::newRow("type without the AR fields") << R"({"ar_contact_name": null, "ar_email_id": null})" << 422;
        QTest::newRow("no company name") << R"({"company_name": null})" << 422;
        QTest::newRow("no mailboxes") << R"({"send_invoices_to": null, "shipping_docs_to": null})" << 422;
    }
    void companySaveChecksAndEchoesTheWholeDocument()
    {
        QFETCH(QString, patch);
        QFETCH(int, status);
        auto listener = listen(m_seller, m_sellerId);
        Json body{{"company_name", "Demo Steel Supply"}, {"company_type", "Distributor"}, {"company_address", address()},
                  {"ar_contact_name", "Ari"}, {"ar_email_id", "ar@demo.example"},
                  {"send_invoices_to", "inv@demo.example"}, {"shipping_docs_to", "docs@demo.example"}};
        body.merge_patch(Json::parse(patch.toStdString()));
        QCOMPARE(call("POST", QStringLiteral("seller/settings/company"), m_seller, body).status, status);
        if (status != 200)
            return;
        // The save's reply and its echo travel on separate connections, so the echo may come later
        // than the 200 and is waited for.
        QTRY_VERIFY(!listener->heard.empty());
        QCOMPARE(listener->heard.back().first, QStringLiteral("updateSellerCompany"));
        const Json echoed = listener->heard.back().second.value("payload", listener->heard.back().second);
        // The echo must equal the full settings document, not just the part that was saved, so a
        // listener can replace what it holds.
        QCOMPARE(echoed, call("GET", QStringLiteral("seller/settings"), m_seller).json());
        QCOMPARE(echoed["company"]["address"]["state_code"], Json("TX"));
        QCOMPARE(echoed["company"]["send_invoices_to"], Json("inv@demo.example"));
        QCOMPARE(echoed["company"]["shipping_docs_to"], Json("docs@demo.example"));
    }

    // Each row departs from a valid body in one respect, so each 422 has a single cause; 713555
    // has six digits where the valid phone has ten.
    void profileTakesTheUserBodyButNotAnotherEmail_data()
    {
        QTest::addColumn<QString>("patch");
        QTest::addColumn<int>("status");
        QTest::newRow("another e-mail") << R"({"email_id": "other@demo.example"})" << 422;
        QTest::newRow("short phone") << R"({"phone": "713555"})" << 422;
        QTest::newRow("phone alone") << R"({"first_name": null, "last_name": null, "email_id": null})" << 422;
        QTest::newRow("blank last name") << R"({"last_name": " "})" << 422;
        QTest::newRow("the user body") << "{}" << 200;
    }
    void profileTakesTheUserBodyButNotAnotherEmail()
    {
        QFETCH(QString, patch);
        QFETCH(int, status);
        const QString email = demoAccountOfKind(QStringLiteral("seller")).email;
        // Read before the save, since earlier slots and rows may already have changed the user
        // part.
        const Json before = call("GET", QStringLiteral("seller/settings"), m_seller).json()["user"];
        Json body{{"first_name", "Dana"}, {"last_name", "Mills"}, {"email_id", toStd(email)}, {"phone", "7135550100"}};
        body.merge_patch(Json::parse(patch.toStdString()));
        QCOMPARE(call("POST", QStringLiteral("seller/settings/profile"), m_seller, body).status, status);
        const Json user = call("GET", QStringLiteral("seller/settings"), m_seller).json()["user"];
        if (status != 200) {
            QCOMPARE(user, before);
            return;
        }
        // The outer parentheses keep the commas inside the braces from being taken as macro
        // argument separators.
        QCOMPARE(user, (Json{{"first_name", "Dana"}, {"last_name", "Mills"}, {"email_id", toStd(email)}, {"phone", "7135550100"}}));
    }

    // Both forms post to the same route with different keys. The settings are read after the
    // second save, so a pickup save that wiped the stocking data would show up here.
    void shipmentsKeepStockingAndPickupApart()
    {
        const Json stocking{{"stocking_address", address()},
                            {"order_fulfillment_states", Json::array({stateIdForCode("TX"), stateIdForCode("OK")})},
                            {"order_claim_preferences", true}};
        QCOMPARE(call("POST", QStringLiteral("seller/settings/shipments"), m_seller, stocking).status, 200);
        Json pickup{{"location_name", "Houston Yard"}, {"location_address", address()}, {"pickup_appt_required", true},
                    {"pickup_contact_first_name", "Pat"}, {"pickup_contact_last_name", "Dock"},
                    {"pickup_contact_phone", "7135550101"}, {"pickup_contact_email", "dock@demo.example"},
                    {"loading_hours", Json::array()}, {"additional_instructions", nullptr}};
        QCOMPARE(call("POST", QStringLiteral("seller/settings/shipments"), m_seller, pickup).status, 200);
        const SellerSettingsModel m =
            SellerSettingsModel::fromSellingPreference(call("GET", QStringLiteral("seller/settings"), m_seller).json(), 7);
        QCOMPARE(m.shipments.fulfillmentStateIds.size(), 2);
        QVERIFY(m.shipments.orderClaimPreferences);
        QCOMPARE(m.mainStockingLocation.locationName, QStringLiteral("Houston Yard"));
        QVERIFY(m.mainStockingLocation.pickupApptRequired);
        QCOMPARE(call("POST", QStringLiteral("seller/settings/shipments"), m_seller,
                      Json{{"stocking_address", address()}, {"order_fulfillment_states", Json::array({999})}})
                     .status,
                 422);
    }

    // The backend keeps only masked numbers and a vault document of the seller's own.
    void fundingStoresOnlyMaskedNumbers_data()
    {
        QTest::addColumn<QString>("routing");
        QTest::addColumn<QString>("account");
        QTest::addColumn<bool>("ownDocument");
        QTest::addColumn<int>("status");
        // Each refused row breaks one condition. The masks keep the last four digits: 021000021
        // becomes xxxxx0021 and 12345678901 becomes xxxxxxx8901.
        QTest::newRow("full routing refused") << "021000021" << "xxxxxxx8901" << true << 422;
        QTest::newRow("full account refused") << "xxxxx0021" << "12345678901" << true << 422;
        QTest::newRow("another seller's document") << "xxxxx0021" << "xxxxxxx8901" << false << 422;
        QTest::newRow("masked and own document") << "xxxxx0021" << "xxxxxxx8901" << true << 200;
    }
    void fundingStoresOnlyMaskedNumbers()
    {
        QFETCH(QString, routing);
        QFETCH(QString, account);
        QFETCH(bool, ownDocument);
        QFETCH(int, status);
        const Json full{{"routing_number", "021000021"}, {"account_number", "12345678901"}};
        // The vault gets the full numbers in either case; ownDocument decides whose token stores
        // them, and so whether the settings save may refer to the document.
        const QString document = vaultDocument(ownDocument ? m_seller : m_second, full);
        QVERIFY(!document.isEmpty());
        const Json body{{"funding_settings", {{"bank_name", "Lexington"}, {"routing_number", toStd(routing)},
                                              {"account_number", toStd(account)}, {"reference_document_id", toStd(document)},
                                              {"pgpm_mapping_id", 7}}},
                        {"remittance_email", "pay@demo.example"}};
        QCOMPARE(call("POST", QStringLiteral("seller/settings/payments"), m_seller, body).status, status);
        // The raw reply text is searched, so a full number would be found under any key, and
        // refused rows are searched too.
        const QByteArray stored = call("GET", QStringLiteral("seller/settings"), m_seller).body;
        QVERIFY(!stored.contains("021000021"));
        QVERIFY(!stored.contains("12345678901"));
        if (status == 200) {
            // The vault stand-in holds the full numbers, for its owner only.
            const RawReply held = call("GET", QStringLiteral("test/seller-settings/vault/") + document, m_seller);
            QCOMPARE(held.json()["account_number"], Json("12345678901"));
            // The other seller gets 404, the answer for something that does not exist, rather than
            // 403.
            QCOMPARE(call("GET", QStringLiteral("test/seller-settings/vault/") + document, m_second).status, 404);
        }
    }

    // The error list is state kept in the backend between calls, so the order matters: normal
    // calls first, then the switch on, then off again.
    void paymentServiceStandInChecksFieldsAndHasAnErrorSwitch()
    {
        const Json supplier{{"masterDataType", "Supplier"}, {"uniqueIdentifier", "FER-S-1002"},
                            {"disbursementRoutingNumber", "021000021"}, {"disbursementAccountNumber", "12345678901"}};
        RawReply created = masterData(m_seller, supplier);
        QCOMPARE(created.status, 200);
        // The id the service returned, not the one sent, is what the backend is given next;
        // SUP-NONE, which did not come from the service, gets 422.
        const QString id = fromStd(created.json()["uniqueIdentifier"].get<std::string>());
        QCOMPARE(call("POST", QStringLiteral("seller/settings/payments/cass-supplier"), m_seller, Json{{"cass_unique_id", toStd(id)}})
                     .status,
                 200);
        QCOMPARE(call("POST", QStringLiteral("seller/settings/payments/cass-supplier"), m_seller, Json{{"cass_unique_id", "SUP-NONE"}})
                     .status,
                 422);

        // Under the usual routing checksum (weights 3, 7, 1) 021000021 gives 14 + 1 + 14 + 1 = 30,
        // a multiple of ten. Ending in 2 it gives 31, so nine digits alone are not enough.
        Json badRouting = supplier;
        badRouting["disbursementRoutingNumber"] = "021000022";
        created = masterData(m_seller, badRouting);
        QCOMPARE(created.status, 400);
        QCOMPARE(created.json()["validationErrors"][0], Json("disbursementRoutingNumber is not valid"));

        QCOMPARE(call("POST", QStringLiteral("test/seller-settings/cass-errors"), m_seller,
                      Json{{"errors", Json::array({"Supplier name is blocked"})}})
                     .status,
                 200);
        // The same supplier passed a moment ago; now the set list comes back word for word as the
        // validation errors.
        created = masterData(m_seller, supplier);
        QCOMPARE(created.status, 400);
        QCOMPARE(created.json()["validationErrors"], Json::array({"Supplier name is blocked"}));
        QCOMPARE(call("POST", QStringLiteral("test/seller-settings/cass-errors"), m_seller, Json{{"errors", Json::array()}}).status,
                 200);
        QCOMPARE(masterData(m_seller, supplier).status, 200);

        const RawReply noToken = m_backend->send("POST", m_backend->baseUrl() + QStringLiteral("/cass/v1/master-data"),
                                                 dumpJson(supplier), {{"content-type", "application/json"}});
        QCOMPARE(noToken.status, 401);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstSellerSettingsRoutes)
#include "tst_seller_settings_routes.moc"
