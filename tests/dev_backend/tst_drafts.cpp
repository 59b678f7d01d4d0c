// The draft calls against the real local backend, driven by the client's own
// draft service and realtime client.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "core/network/api_client.h"
#include "core/supabase/supabase_realtime.h"
#include "core/utils/clock.h"
#include "features/purchase_order/services/draft_service.h"
#include "seed/seed_data.h"
#include "support/async_test.h"
#include "support/backend_call_table.h"
#include "support/bearer_header.h"
#include "support/demo_sign_ins.h"
#include "support/expect_thrown.h"
#include "support/test_metatypes.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace {

// Starts one backend process for the whole class and checks draft saving, listing, updating,
// cancelling, line validation, ownership, live announcements and checkout settings through it. A
// test signs in to get a DraftSession, then runs the session's service against the backend, or
// sends a raw call where the reply body itself matters. The process and its stored drafts are
// shared between tests, so drafts are usually looked up by the id their own save returned rather
// than by position. The session must stay alive while its service is in use, because the service's
// client was given a pointer to the session's network state.
struct DraftSession {
    QString token;
    qint64 userId = 0;
    // Declared before the service so that it is destroyed after it: the service's client was built
    // with a pointer to this member.
    AppNetworkState network;
    std::unique_ptr<PurchaseOrderService> service;
};

} // namespace

class TstDrafts : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;

    // Logs in with a raw request, then builds a service whose transport carries the bearer token.
    // A refused login throws, because Qt's check macros return without a value, which a function
    // with a result cannot do.
    std::unique_ptr<DraftSession> signIn(const QString& kind)
    {
        const RawReply login =
            m_backend->send("POST", m_backend->baseUrl() + QStringLiteral("/auth/v1/token?grant_type=password"),
                            dumpJson(Json{{"email", toStd(demoAccountOfKind(kind).email)}, {"password", toStd(kGivenDemoPassword)}}),
                            {{"apikey", m_backend->publishableKey().toUtf8()}});
        if (login.status != 200)
            throw std::runtime_error("login failed");
        auto session = std::make_unique<DraftSession>();
        session->token = fromStd(login.json().value("access_token", std::string()));
        // The id comes from the demo account data, not from the login reply. The realtime test
        // needs it to name the user's topic.
        session->userId = demoAccountOfKind(kind).user.value("id", qint64(0));
        ApiClientOptions options;
        options.baseUrl = m_backend->functionUrl(QString());
        // The address stays valid after the return: the session lives on the heap and only its
        // unique_ptr moves.
        options.state = &session->network;
        ApiClient client(options);
        // The interceptor has to be added before the client is moved into the service; afterwards
        // this local object is no longer the one that sends.
        client.transport.addInterceptor(std::make_shared<BearerHeader>(session->token));
        session->service = std::make_unique<PurchaseOrderService>(std::move(client), PurchaseOrderService::Hooks{});
        return session;
    }

    // A cart line in its whole form, with the keys of `given` put over it.
    static Json cartLine(const Json& given = Json::object())
    {
        // The base is the first cart item of the sample request. update() replaces top-level keys,
        // so cartLine({{"qty", 4}}) changes the quantity and keeps the rest, and a null value
        // stays in the line as a present key.
        Json line = sampleRequest(QStringLiteral("draft created"))["cart_items"][0];
        line.update(given);
        return line;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
    }
    void cleanupTestCase() { m_backend.reset(); }

    void savedDraftIsListedWithItsLinesAndUpdatedInPlace()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        // The document goes out with a local id. The backend must answer with an id of its own,
        // which the isLocalDraftId check after the save confirms.
        const Json document{{"id", "local-0c5e"},
                            {"buyer_internal_po", "Yard beams"},
                            {"order_type", "QUOTE"},
                            {"shipping_details", Json{{"city", "Gary"}, {"zip", "46402"}, {"state_id", stateIdForCode("IN")}}},
                            {"cart_items", Json::array({cartLine({{"description", "W8x10 beam"}, {"qty", 4}, {"qty_unit", "pc"}}),
                                                        cartLine({{"line_id", 2}, {"description", "Flat bar"}, {"qty", 2}})})}};
        const QString id = runTask(buyer->service->saveDraft(document));
        QVERIFY(!id.isEmpty());
        QVERIFY(!isLocalDraftId(id));

        auto drafts = runTask(buyer->service->fetchAllDrafts());
        auto it = std::find_if(drafts.begin(), drafts.end(), [&](const PoDraftModel& d) { return d.id == id; });
        QVERIFY(it != drafts.end());
        QCOMPARE(it->buyerInternalPo, QStringLiteral("Yard beams"));
        QCOMPARE(it->orderType, PoDraftOrderType::Quote);
        // The save sends the state's id only; the row names the state as well.
        QCOMPARE(it->shippingDetails.stateId, std::optional<qint64>(stateIdForCode("IN")));
        QCOMPARE(it->shippingDetails.stateCode, std::optional<QString>(QStringLiteral("IN")));

        // The list row was checked above; the lines are fetched separately, and the first line
        // saved must come back first.
        const auto lines = runTask(buyer->service->fetchDraftLines(id, BuyerDraftLinesSource::Quote));
        QCOMPARE(lines.size(), std::size_t(2));
        QCOMPARE(lines[0].description, QStringLiteral("W8x10 beam"));
        QCOMPARE(lines[0].qty, 4.0);

        // The update is the same document under the id the backend gave, with a new order name and
        // another state. That id is what makes the save an update instead of a second draft.
        Json update = document;
        update["id"] = toStd(id);
        update["buyer_internal_po"] = "Yard beams rev 2";
        update["shipping_details"]["state_id"] = stateIdForCode("OH");
        QCOMPARE(runTask(buyer->service->saveDraft(update)), id);
        drafts = runTask(buyer->service->fetchAllDrafts());
        // Exactly one row may carry the id: two would mean the update had added a row, none that
        // it had lost the draft.
        QCOMPARE(std::count_if(drafts.begin(), drafts.end(), [&](const PoDraftModel& d) { return d.id == id; }), 1);
        it = std::find_if(drafts.begin(), drafts.end(), [&](const PoDraftModel& d) { return d.id == id; });
        QCOMPARE(it->shippingDetails.stateCode, std::optional<QString>(QStringLiteral("OH")));

        QVERIFY(runTask(buyer->service->cancelDraftPo(id)));
        drafts = runTask(buyer->service->fetchAllDrafts());
        QVERIFY(std::none_of(drafts.begin(), drafts.end(), [&](const PoDraftModel& d) { return d.id == id; }));
    }

    // Every line of a save is checked, not only the first. A line is whole, or
    // short as a price search seeds it, or, when removed, its id alone.
    void eachLineOfASaveCarriesItsKeys_data()
    {
        // The rows vary only the cart items. Array positions in the expected text count from zero,
        // so the second line is cart_items[1].
        QTest::addColumn<Json>("items");
        QTest::addColumn<QString>("refused"); // the key the refusal names; empty when taken
        const Json whole = cartLine();
        Json noUnit = whole;
        noUnit.erase("qty_unit");
        QTest::addRow("whole lines") << Json::array({whole, cartLine({{"line_id", 2}})}) << QString();
        QTest::addRow("a removed line by its id") << Json::array({whole, Json{{"id", "line-7"}, {"is_removed", true}}})
                                                  << QString();
        // A null product_id still counts as given: the key is present, so the line remains whole
        // and needs no id to be marked removed.
        QTest::addRow("a whole line marked removed, without an id")
            << Json::array({cartLine({{"product_id", nullptr}, {"is_removed", true}})}) << QString();
        // The removal mark does not excuse a missing key once a line carries more than its id.
        Json removedNoUnit = noUnit;
        removedNoUnit["is_removed"] = true;
        QTest::addRow("a line marked removed, without its unit") << Json::array({whole, removedNoUnit})
                                                                  << "cart_items[1].qty_unit";
        // The short form is built by copying the listed keys from the whole line, so its values
        // stay valid and only the set of keys differs.
        Json seeded = Json::object();
        for (const char* key : {"line_id", "description", "qty", "qty_unit", "product_tag", "product_id", "shape",
                                "domestic_material_only"})
            seeded[key] = whole[key];
        // One key beyond the short form makes the line count as an incomplete whole one, and the
        // refusal then names a whole-form key that is absent.
        Json seededWithPrice = seeded;
        seededWithPrice["price_unit"] = "LB";
        QTest::addRow("second line without its unit") << Json::array({whole, noUnit}) << "cart_items[1].qty_unit";
        QTest::addRow("a line as a price search seeds it") << Json::array({seeded}) << QString();
        QTest::addRow("a seeded line with part of the whole form") << Json::array({seededWithPrice})
                                                                   << "cart_items[0].product_tag_mapping_id";
        // An id alone is enough only with is_removed set to true; with false the line is checked
        // like a kept one and its line_id is missed.
        QTest::addRow("a kept line by its id alone") << Json::array({Json{{"id", "line-7"}, {"is_removed", false}}})
                                                     << "cart_items[0].line_id";
        QTest::addRow("a removed line without its id") << Json::array({Json{{"is_removed", true}}}) << "cart_items[0].id";
        // The number 3 has no keys to miss, so the refusal names the array element itself.
        QTest::addRow("a line that is no object") << Json::array({whole, 3}) << "cart_items[1]";
    }
    void eachLineOfASaveCarriesItsKeys()
    {
        QFETCH(Json, items);
        QFETCH(QString, refused);
        auto buyer = signIn(QStringLiteral("buyer"));
        // The draft is first saved without lines, so the PUT below changes an existing draft and
        // its outcome depends on the items of the row.
        const QString id = runTask(buyer->service->saveDraft(Json{{"buyer_internal_po", "Checked lines"}, {"order_type", "QUOTE"}}));
        // A raw call is used because the test reads the status and the message text of the
        // refusal.
        const RawReply reply = m_backend->call("PUT", QStringLiteral("buyer/drafts"), buyer->token,
                                               sampleRequest(QStringLiteral("draft saved"), Json{{"id", toStd(id)}, {"cart_items", items}}));
        if (refused.isEmpty()) {
            QCOMPARE(reply.status, 200);
            return;
        }
        QCOMPARE(reply.status, 400);
        // The key is searched with its quotation marks, so an expected "cart_items[1]" is not
        // satisfied by a message naming "cart_items[1].qty_unit".
        QVERIFY2(jsonString(reply.json(), "message").contains(u'"' + refused + u'"'), reply.body.constData());
    }

    // The seller tries to list, read, overwrite and delete the buyer's draft. Reading and
    // overwriting answer 404 as if it did not exist, while deleting answers 403.
    void anotherUserCannotReadChangeOrDeleteTheDraft()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        auto other = signIn(QStringLiteral("seller"));
        const QString id = runTask(buyer->service->saveDraft(Json{{"buyer_internal_po", "Private job"}, {"order_type", "QUOTE"},
                                                                   {"cart_items", Json::array({cartLine({{"qty", 1}})})}}));

        const auto theirs = runTask(other->service->fetchAllDrafts());
        QVERIFY(std::none_of(theirs.begin(), theirs.end(), [&](const PoDraftModel& d) { return d.id == id; }));

        // Gives 0 when the failure has no response, so a broken connection cannot pass for an
        // expected refusal.
        auto statusOf = [](const std::exception_ptr& error) {
            const auto failure = thrownAs<HttpFailure>(error);
            return failure.response ? failure.response->statusCode : 0;
        };
        // startTask keeps the error for inspection, which suits calls that are expected to fail.
        auto lines = startTask(other->service->fetchDraftLines(id, BuyerDraftLinesSource::Quote));
        QTRY_VERIFY_WITH_TIMEOUT(lines->done, 10000);
        QCOMPARE(statusOf(lines->error), 404);

        auto overwrite = startTask(other->service->saveDraft(Json{{"id", toStd(id)}, {"buyer_internal_po", "Taken"}, {"order_type", "QUOTE"}}));
        QTRY_VERIFY_WITH_TIMEOUT(overwrite->done, 10000);
        QCOMPARE(statusOf(overwrite->error), 404);

        auto removal = startTask(other->service->cancelDraftPo(id));
        QTRY_VERIFY_WITH_TIMEOUT(removal->done, 10000);
        QCOMPARE(statusOf(removal->error), 403);

        // The owner reads the draft again, since a refusal status alone would not show that the
        // name and the row were left as they were.
        const auto mine = runTask(buyer->service->fetchAllDrafts());
        auto it = std::find_if(mine.begin(), mine.end(), [&](const PoDraftModel& d) { return d.id == id; });
        QVERIFY(it != mine.end());
        QCOMPARE(it->buyerInternalPo, QStringLiteral("Private job"));
    }

    void saveAndDeleteAreAnnouncedOnTheUserTopic()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        RealtimeClientOptions options;
        options.endpoint = realtimeEndpointFor(QUrl(m_backend->baseUrl()));
        options.apiKey = m_backend->publishableKey();
        // The token callback captures buyer by reference, so the session is declared before the
        // client and outlives it.
        RealtimeClient client(options, Scheduler::system(), [&buyer] { return buyer->token; });
        auto channel = client.channel(QStringLiteral("user:%1:%2").arg(kDemoTenant).arg(buyer->userId), true);
        std::vector<Json> listed;
        std::vector<Json> deleted;
        channel->onBroadcast(QStringLiteral("updatedDraftOrderList"), [&listed](const Json& m) { listed.push_back(m); });
        channel->onBroadcast(QStringLiteral("draft-deleted"), [&deleted](const Json& m) { deleted.push_back(m); });
        std::optional<RealtimeSubscribeStatus> status;
        channel->subscribe([&](RealtimeSubscribeStatus s, std::optional<RealtimeError>) { status = s; });
        // The save waits until the join is answered; an announcement sent earlier could be missed
        // and the count below would never reach one.
        QTRY_VERIFY_WITH_TIMEOUT(status.has_value(), 10000);
        QCOMPARE(*status, RealtimeSubscribeStatus::subscribed);

        const QString id = runTask(buyer->service->saveDraft(Json{{"buyer_internal_po", "Live draft"}, {"order_type", "QUOTE"}}));
        QTRY_COMPARE_WITH_TIMEOUT(listed.size(), std::size_t(1), 10000);
        // The announced rows are an array under payload._json, and the draft just saved is
        // expected in the first row.
        const Json rows = listed[0]["payload"]["_json"];
        QVERIFY(rows.is_array());
        QCOMPARE(PoDraftModel::fromJson(rows[0]).id, id);

        runTask(buyer->service->cancelDraftPo(id));
        QTRY_COMPARE_WITH_TIMEOUT(deleted.size(), std::size_t(1), 10000);
        // The deletion names its drafts as an array of ids, even for a single one.
        QCOMPARE(deleted[0]["payload"]["id"], Json::array({toStd(id)}));
    }

    void checkoutConfigComesFromTheBackend()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        // Builds a second service by hand because signIn passes default hooks. It borrows the
        // session's network state, so buyer has to outlive it.
        ApiClientOptions options;
        options.baseUrl = m_backend->functionUrl(QString());
        options.state = &buyer->network;
        ApiClient client(options);
        client.transport.addInterceptor(std::make_shared<BearerHeader>(buyer->token));
        // The first hook is left empty and the second answers true; this is what sets it apart
        // from the service signIn makes.
        PurchaseOrderService duvanel(std::move(client), {{}, [] { return true; }});
        const AdminCheckoutConfig config = runTask(duvanel.fetchAdminCheckoutConfig());
        QCOMPARE(config.brokenBundleFee, 35.0);
        QCOMPARE(config.minimumOrderValueCheckout, 1000.0);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstDrafts)
#include "tst_drafts.moc"
