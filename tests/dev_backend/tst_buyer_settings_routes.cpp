// The buyer settings calls of the local backend: resale certificates and
// ship-to locations with their realtime echo, the pickup address, and the
// seeded buyer as the order screens read it.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "core/network/api_client.h"
#include "core/supabase/supabase_realtime.h"
#include "core/utils/clock.h"
#include "features/buyer_settings/buyer_settings_models.h"
#include "features/purchase_order/models/po_delivery_address.h"
#include "features/purchase_order/services/draft_service.h"
#include "seed/seed_data.h"
#include "support/async_test.h"
#include "support/bearer_header.h"
#include "support/demo_sign_ins.h"

#include "support/backend_call_table.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace {

// Events of one name heard on a user's topic.
struct BuyerTopicListener {
    // Members are destroyed in reverse order, so the channel reference is dropped while the client
    // that created it still exists.
    std::unique_ptr<RealtimeClient> client;
    std::shared_ptr<RealtimeChannel> channel;
    // Filled by the handler that listen() installs. Each entry is the whole broadcast message, so
    // the settings document sits under ["payload"]["data"].
    std::vector<Json> heard;
};

} // namespace

// One backend process serves all slots, so whatever a slot saves is still there for the next one.
// Qt Test runs the slots in the order they are declared, and the exact counts rely on that: the
// seeded buyer starts with two locations and no certificates, and the certificate and shipment
// slots delete what they add. Settings are mostly read back through settingsModel(), which uses
// the app's own parser, while listen() supplies the realtime side of the same change.
class TstBuyerSettingsRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;
    // Tokens are fetched once in initTestCase(). The admin serves as the other signed-in user, for
    // whom the buyer's certificates and locations answer 404.
    QString m_buyer;
    QString m_admin;

    QString tokenOf(const QString& kind) { return m_backend->signIn(demoAccountOfKind(kind).email, kGivenDemoPassword); }

    // The body defaults to JSON null, which the GET and DELETE calls leave as it is. An empty
    // token stands for a caller without a session.
    RawReply call(const QByteArray& method, const QString& path, const QString& token, const Json& body = nullptr)
    {
        return m_backend->call(method, path, token, body);
    }

    // Joins the buyer's own topic and returns once the join is confirmed. Call it before the
    // request whose echo is wanted, because an event sent before the join would not be recorded.
    // It throws if the join is refused or takes longer than ten seconds.
    std::unique_ptr<BuyerTopicListener> listen(const QString& event)
    {
        auto listener = std::make_unique<BuyerTopicListener>();
        RealtimeClientOptions options;
        options.endpoint = realtimeEndpointFor(QUrl(m_backend->baseUrl()));
        options.apiKey = m_backend->publishableKey();
        // The token is copied into a local so that the callback holds its own value and does not
        // reach back into the fixture when the client asks for it later.
        const QString token = m_buyer;
        listener->client = std::make_unique<RealtimeClient>(options, Scheduler::system(), [token] { return token; });
        const qint64 userId = demoAccountOfKind(QStringLiteral("buyer")).user.value("id", qint64(0));
        listener->channel = listener->client->channel(QStringLiteral("user:ferrolyn:%1").arg(userId), true);
        // The handler needs a pointer that outlives this function. Returning the unique_ptr moves
        // ownership but leaves the object at the same address, whereas a reference to the local
        // unique_ptr would dangle.
        BuyerTopicListener* raw = listener.get();
        listener->channel->onBroadcast(event, [raw](const Json& m) { raw->heard.push_back(m); });
        std::optional<RealtimeSubscribeStatus> status;
        listener->channel->subscribe([&status](RealtimeSubscribeStatus s, std::optional<RealtimeError>) { status = s; });
        QDeadlineTimer deadline(10000);
        // The join reply is delivered through the Qt event loop, so the wait has to process
        // events. A plain sleep would leave status empty until the deadline.
        while (!status && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        // An empty optional compares unequal to any value, so a timeout and a refused join both
        // end here.
        if (status != RealtimeSubscribeStatus::subscribed)
            throw std::runtime_error("topic not joined");
        return listener;
    }

    // A certificate the backend accepts, without the list the route expects around it. The patch
    // lets a test spoil one field and keep the rest valid.
    static Json certificate(const Json& patch = Json::object())
    {
        Json body{{"file_name", "indiana-st105.pdf"},
                  {"cerificate_url_s3", "ferrolyn/1001/resale-certificates/indiana-st105.pdf"},
                  {"state_id", Json::array({stateIdForCode("IN")})},
                  {"expiration_date", "03/05/2027"},
                  {"resale_cert_apply_scope", "THIS_ORDER_ONLY"}};
        // A JSON merge patch merges objects key by key, replaces arrays whole and removes a key
        // whose patch value is null. Patching state_id with [] therefore leaves an empty list, not
        // the Indiana entry.
        body.merge_patch(patch);
        return body;
    }

    // A complete location without an "id". The missing id makes the save create a record; the edit
    // test adds one to change an existing record.
    static Json shipment(const Json& patch = Json::object())
    {
        // The nulls written here stay in the body as explicit nulls. A null passed through the
        // patch would instead remove its key.
        Json body{{"address_nickname", "South lot"},
                  {"delivery_address", Json{{"line1", "9 Rail Spur Rd"}, {"line2", nullptr}, {"city", "Evansville"},
                                            {"state_id", stateIdForCode("IN")}, {"zip", "47708"}}},
                  {"delivery_appt_required", false},
                  {"delivery_contact_first_name", nullptr},
                  {"delivery_contact_last_name", nullptr},
                  {"delivery_phone", nullptr},
                  {"delivery_email_id", nullptr},
                  {"shipping_docs_to", "docs@demo-fab.test"},
                  {"is_default", false},
                  {"user_delivery_receiving_availability_details",
                   Json::array({Json{{"day", "Monday"}, {"from", "6"}, {"to", "14"}, {"is_user_available", 1},
                                     {"display_name", "Monday"}}})}};
        // Nested objects are merged too: {"delivery_address": {"city": "Newburgh"}} changes the
        // city and keeps line1, the state and ZIP 47708.
        body.merge_patch(patch);
        return body;
    }

    // Every call makes a new request, so the result shows what is stored at that moment. The
    // status is not checked here; tests that care about it use call() directly.
    BuyerSettingsModel settingsModel(const QString& token)
    {
        return BuyerSettingsModel::fromBuyingPreference(call("GET", QStringLiteral("buyer/settings"), token).json(), nullptr);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The password handed to the process is the same constant tokenOf() signs in with, so the
        // two must change together.
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
        m_buyer = tokenOf(QStringLiteral("buyer"));
        m_admin = tokenOf(QStringLiteral("admin"));
    }
    void cleanupTestCase() { m_backend.reset(); }

    // The demo buyer has a phone, a company address, approved net terms and two locations.
    void seededBuyerReadsIntoTheSettingsModel()
    {
        // These counts describe the untouched seed, so this slot has to stay ahead of the ones
        // that add records.
        const BuyerSettingsModel model = settingsModel(m_buyer);
        QVERIFY(!model.user.phone.isEmpty());
        QVERIFY(!model.company.address.line1.isEmpty());
        QCOMPARE(model.payments.bnplStatus, BnplStatus::approved);
        QCOMPARE(model.payments.availableCreditLimit, kSeedAvailableCredit);
        QCOMPARE(model.shipments.items.size(), 2);
        QVERIFY(model.shipments.items[0].isDefault);
        const Json addresses = call("GET", QStringLiteral("buyer/delivery-address"), m_buyer).json();
        QCOMPARE(addresses.size(), std::size_t(2));
        // The order screens read locations from a different route. Comparing the first ids checks
        // that both routes list the same record first, which here is the default one.
        QCOMPARE(PoDeliveryAddressModel::fromJson(addresses[0]).id, model.shipments.items[0].id.value_or(QString()));
        // The seller has a valid session but the wrong kind of account, hence 403 and not the 401
        // of a missing session.
        QCOMPARE(call("GET", QStringLiteral("buyer/settings"), tokenOf(QStringLiteral("seller"))).status, 403);
    }

    // The seeded drafts list through the app's draft service: a converted quote
    // beside its purchase order, and the 500-line draft's lines.
    void seededDraftsListThroughTheDraftService()
    {
        // The options keep a pointer to this object, so it is declared before the client and the
        // service and outlives both.
        AppNetworkState network;
        ApiClientOptions options;
        options.baseUrl = m_backend->functionUrl(QString());
        options.state = &network;
        ApiClient client(options);
        // The interceptor has to be added before the client is moved into the service; after that
        // move the local client is no longer usable.
        client.transport.addInterceptor(std::make_shared<BearerHeader>(m_buyer));
        PurchaseOrderService service(std::move(client), PurchaseOrderService::Hooks{});
        const std::vector<PoDraftModel> drafts = runTask(service.fetchAllDrafts(), 20000);
        QVERIFY(drafts.size() >= 16);
        const auto po = std::find_if(drafts.begin(), drafts.end(), [](const PoDraftModel& d) { return d.isConvertedDraftPo; });
        QVERIFY(po != drafts.end());
        QCOMPARE(po->orderType, PoDraftOrderType::Po);
        // The quote and its purchase order share one id, so an id alone does not identify an entry
        // in this list. The order type tells the two apart.
        const auto quote = std::find_if(drafts.begin(), drafts.end(), [&](const PoDraftModel& d) {
            return d.id == po->id && d.orderType == PoDraftOrderType::Quote;
        });
        QVERIFY(quote != drafts.end());
        QVERIFY(quote->isConverted);
        // The 500-line draft is found as the heaviest one, which ties this test to the seed:
        // another draft with a larger total weight would be picked instead and fail the line
        // count.
        const auto large = std::max_element(drafts.begin(), drafts.end(), [](const PoDraftModel& a, const PoDraftModel& b) {
            return a.totalWeight < b.totalWeight;
        });
        const auto lines = runTask(service.fetchDraftLines(large->id, BuyerDraftLinesSource::Quote), 20000);
        QCOMPARE(lines.size(), std::size_t(500));
        QVERIFY(lines[0].productId && lines[0].buyerPricePerUnit);
    }

    // A certificate is stored, answered with its id, echoed with the new settings,
    // and makes the draft's order charges tax exempt.
    void resaleCertificateIsStoredAndEchoed()
    {
        // Joined before the first save, so heard[0] belongs to the save and heard[1] to the delete
        // further down.
        auto topic = listen(QStringLiteral("updateBuyerResaleCertificate"));
        const RawReply saved = call("POST", QStringLiteral("buyer/settings/resale-certificates"), m_buyer,
                                    Json::array({certificate()}));
        QCOMPARE(saved.status, 200);
        QVERIFY(saved.json().is_array() && saved.json().size() == 1);
        const QString id = jsonToText(saved.json()[0]);
        // The HTTP reply and the broadcast travel on separate connections, so the echo may come
        // later than the reply. The macro keeps processing events until the count matches or ten
        // seconds pass.
        QTRY_COMPARE_WITH_TIMEOUT(topic->heard.size(), std::size_t(1), 10000);
        const Json echoed = topic->heard[0]["payload"]["data"];
        // The echo carries the same document shape as the settings route, so the same parser reads
        // both.
        const BuyerSettingsModel fromEcho = BuyerSettingsModel::fromBuyingPreference(echoed, nullptr);
        QCOMPARE(fromEcho.resaleCerts.items.size(), 1);
        QCOMPARE(fromEcho.resaleCerts.items[0].id, std::optional<QString>(id));
        QCOMPARE(fromEcho.resaleCerts.items[0].stateCodes, QStringList{QStringLiteral("IN")});
        // The date is sent as month/day/year: 03/05/2027 must come back as 5 March. A day-first
        // reading would give 3 May and fail here.
        QCOMPARE(fromEcho.resaleCerts.items[0].expirationDate, std::optional<QDate>(QDate(2027, 3, 5)));
        // A separate read shows that the certificate was stored and not merely broadcast.
        QCOMPARE(settingsModel(m_buyer).resaleCerts.items.size(), 1);

        // The charges refer to the certificate by its id, so this has to run before the delete
        // below.
        const Json charges = call("POST", QStringLiteral("buyer/charges"), m_buyer,
                                  sampleRequest(QStringLiteral("draft charges"),
                                                Json{{"id", nullptr}, {"user_resale_cert_uuid", toStd(id)}}))
                                 .json();
        QCOMPARE(charges["sales_tax"], Json(0.0));

        // Another user cannot remove it; the owner can, and hears the echo.
        QCOMPARE(call("DELETE", QStringLiteral("buyer/settings/resale-certificates/") + id, m_admin).status, 404);
        // This 200 also shows that the admin's refused delete left the certificate in place.
        QCOMPARE(call("DELETE", QStringLiteral("buyer/settings/resale-certificates/") + id, m_buyer).status, 200);
        QTRY_COMPARE_WITH_TIMEOUT(topic->heard.size(), std::size_t(2), 10000);
        // An echo sent for the refused delete would land in this slot with the certificate still
        // listed, and this check would fail.
        QVERIFY(topic->heard[1]["payload"]["data"]["resale_certs"].empty());
        QCOMPARE(call("DELETE", QStringLiteral("buyer/settings/resale-certificates/") + id, m_buyer).status, 404);
    }

    // The rows separate two kinds of refusal. A body that is not a filled list, or a certificate
    // without a file name, gets 400; a list whose certificate holds an unusable state, date or
    // scope gets 422.
    void invalidCertificatesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // The certificate itself is valid here; the missing list around it is the one fault.
        QTest::newRow("not a list") << dumpJson(certificate()) << 400;
        QTest::newRow("empty list") << QByteArray("[]") << 400;
        QTest::newRow("no states") << dumpJson(Json::array({certificate(Json{{"state_id", Json::array()}})})) << 422;
        QTest::newRow("unknown state") << dumpJson(Json::array({certificate(Json{{"state_id", Json::array({999})}})})) << 422;
        // A real calendar day, refused because it is written year first.
        QTest::newRow("bad date") << dumpJson(Json::array({certificate(Json{{"expiration_date", "2027-03-05"}})})) << 422;
        QTest::newRow("bad scope") << dumpJson(Json::array({certificate(Json{{"resale_cert_apply_scope", "ALWAYS"}})})) << 422;
        QTest::newRow("no file") << dumpJson(Json::array({certificate(Json{{"file_name", ""}})})) << 400;
    }
    void invalidCertificatesAreRefused()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // The count is read for each row instead of being assumed, so the check does not depend on
        // what earlier slots left behind.
        const int before = settingsModel(m_buyer).resaleCerts.items.size();
        // The row already holds serialized bytes, so it goes through send(), which takes the full
        // address and needs the bearer header written out.
        const RawReply reply = m_backend->send("POST", m_backend->functionUrl(QStringLiteral("buyer/settings/resale-certificates")),
                                               body, {{"Authorization", "Bearer " + m_buyer.toUtf8()}});
        QCOMPARE(reply.status, status);
        QCOMPARE(settingsModel(m_buyer).resaleCerts.items.size(), before);
    }

    // A new location, an edit in place, a second default and a delete, each echoed.
    void shipmentsAreSavedEditedAndDeleted()
    {
        auto topic = listen(QStringLiteral("updateBuyerShipment"));
        const RawReply added = call("POST", QStringLiteral("buyer/settings/shipments"), m_buyer, shipment());
        QCOMPARE(added.status, 200);
        const QString id = jsonToText(added.json()["id"]);
        QTRY_COMPARE_WITH_TIMEOUT(topic->heard.size(), std::size_t(1), 10000);
        BuyerSettingsModel model = BuyerSettingsModel::fromBuyingPreference(topic->heard[0]["payload"]["data"], nullptr);
        // Two seeded locations plus the new one, which is appended at index 2.
        QCOMPARE(model.shipments.items.size(), 3);
        QCOMPARE(model.shipments.items[2].id, std::optional<QString>(id));
        QCOMPARE(model.shipments.items[2].receivingHours[0].from, QStringLiteral("6"));
        QVERIFY(model.shipments.items[0].isDefault && !model.shipments.items[2].isDefault);

        // Starts again from the full body, so the edit sends every field, with a new city and the
        // default flag set.
        Json edit = shipment(Json{{"is_default", true}, {"delivery_address", Json{{"city", "Newburgh"}}}});
        edit["id"] = toStd(id);
        // Knowing the id is not enough: for a user who does not own the location it answers as not
        // found.
        QCOMPARE(call("POST", QStringLiteral("buyer/settings/shipments"), m_admin, edit).status, 404);
        QCOMPARE(call("POST", QStringLiteral("buyer/settings/shipments"), m_buyer, edit).status, 200);
        model = settingsModel(m_buyer);
        // Still three entries, so the id led to an edit in place and not to a fourth location.
        QCOMPARE(model.shipments.items.size(), 3);
        QCOMPARE(model.shipments.items[2].address.city, QStringLiteral("Newburgh"));
        // Setting the flag on one location clears it on the former default, which keeps a single
        // default.
        QVERIFY(!model.shipments.items[0].isDefault && model.shipments.items[2].isDefault);
        const Json listed = call("GET", QStringLiteral("buyer/delivery-address"), m_buyer).json();
        // The address route must agree with the settings about the new default. Indexing up to 2
        // relies on that route listing all three locations.
        QCOMPARE(defaultDeliveryAddressOf({PoDeliveryAddressModel::fromJson(listed[0]), PoDeliveryAddressModel::fromJson(listed[1]),
                                           PoDeliveryAddressModel::fromJson(listed[2])})
                     ->id,
                 id);

        // The merge keeps the rest of the address, so the three-digit ZIP is the one thing wrong.
        // The count of two after the delete also shows that this body was not stored.
        QCOMPARE(call("POST", QStringLiteral("buyer/settings/shipments"), m_buyer,
                      shipment(Json{{"delivery_address", Json{{"zip", "477"}}}}))
                     .status,
                 422);
        QCOMPARE(call("DELETE", QStringLiteral("buyer/settings/shipments/") + id, m_buyer).status, 200);
        model = settingsModel(m_buyer);
        QCOMPARE(model.shipments.items.size(), 2);
        // The default went with it: the first location is the default again.
        QVERIFY(model.shipments.items[0].isDefault);
        // The add, the edit and the delete were accepted, and each sends an event, so at least
        // three must arrive.
        QTRY_VERIFY_WITH_TIMEOUT(topic->heard.size() >= 3, 10000);
    }

    // A signed-in buyer gets 404 because the tenant under test has no pickup address to give.
    // Without a session the answer is 401, so the session is checked before that.
    void pickupAddressIsOnlyForTheWillCallTenant()
    {
        QCOMPARE(call("GET", QStringLiteral("buyer/pickup-address"), m_buyer).status, 404);
        QCOMPARE(call("GET", QStringLiteral("buyer/pickup-address"), QString()).status, 401);
    }
};

// The moc file included below holds the meta-object code of the Q_OBJECT class. As the class is
// defined in a .cpp file, leaving the include out breaks the link.
FERROLYN_TEST_GUILESS_MAIN(TstBuyerSettingsRoutes)
#include "tst_buyer_settings_routes.moc"
