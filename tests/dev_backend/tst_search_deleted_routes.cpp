// The header search and the recycle bin against the real local backend,
// driven by the client's own services: the sealed search reply, soft deletes
// of saved searches and drafts, restore with its live announcement, and who
// may reach what.

#include "dev_backend/tst_server_parts/backend_process.h"

#include "core/network/api_client.h"
#include "core/supabase/supabase_realtime.h"
#include "core/utils/clock.h"
#include "features/deleted_items/deleted_items.h"
#include "features/global_search/global_search_service.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/search_pricing/services/search_pricing_service.h"
#include "seed/seed_data.h"
#include "seed/server_crypto.h"
#include "support/async_test.h"
#include "support/bearer_header.h"
#include "support/demo_sign_ins.h"
#include "support/expect_thrown.h"
#include "support/backend_call_table.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;
using namespace ferrolyn::test;

namespace {

// The client is given the address of `network`, so a session must not move once it is set up;
// signIn therefore builds it on the heap and hands out a unique_ptr. `network` is declared before
// `api` so that it is destroyed after the client that points to it. `api` is optional because it
// can be built only when the token is known.
struct SearchSession {
    QString token;
    qint64 userId = 0;
    AppNetworkState network;
    std::optional<ApiClient> api;
};

// A category that is absent from the results gives an empty list, just like one without hits, so a
// check for isEmpty covers both cases.
QStringList labels(const GlobalSearchResults& results, GlobalSearchCategory category)
{
    QStringList out;
    const auto it = results.categories.find(category);
    if (it != results.categories.end()) {
        for (const auto& item : it->second)
            out << item.label;
    }
    return out;
}

// A template because it is used on both saved searches and drafts, which share nothing it needs
// but an `id`.
template <typename List>
bool holdsId(const List& list, const QString& id)
{
    return std::any_of(list.begin(), list.end(), [&](const auto& item) { return item.id == id; });
}

} // namespace

// All tests talk to one backend process, so what one leaves behind is seen by the next. Qt Test
// runs them in the order they are declared. The seeded-bin test counts exactly one item of each
// sort and must therefore stay ahead of any test that leaves something in the bin, as the
// placed-order test does with "Dropped job". Tests that create records look for their ids and not
// for totals.
class TstSearchDeletedRoutes : public QObject {
    Q_OBJECT
    std::unique_ptr<BackendProcess> m_backend;

    std::unique_ptr<SearchSession> signIn(const QString& kind)
    {
        auto session = std::make_unique<SearchSession>();
        session->token = m_backend->signIn(demoAccountOfKind(kind).email, kGivenDemoPassword);
        // The id comes from the demo account's data, not from the sign-in reply. The live topics
        // are named after it, so a wrong id would mean listening on a topic where nothing arrives.
        session->userId = demoAccountOfKind(kind).user.value("id", qint64(0));
        ApiClientOptions options;
        options.baseUrl = m_backend->functionUrl(QString());
        options.state = &session->network;
        ApiClient client(options);
        // The token must be attached before the client is copied into the session, as the services
        // are built from that copy.
        client.transport.addInterceptor(std::make_shared<BearerHeader>(session->token));
        session->api = client;
        return session;
    }

    // Read from the data directory of the running backend, so that the key matches the one its
    // search replies are sealed with.
    QString replyKey() const
    {
        return loadTenantKeys(QDir(m_backend->dataDir()).filePath(QStringLiteral("tenant-keys.json"))).entity.search_res_key;
    }

    // Joins `topic` and collects the broadcasts of `event`.
    struct Listener {
        std::unique_ptr<RealtimeClient> client;
        std::shared_ptr<RealtimeChannel> channel;
        std::vector<Json> messages;
    };
    // Returns null when the channel is not joined within ten seconds, so callers verify the result
    // first. It waits for the join before returning, because a broadcast sent before that would
    // not reach the listener; the action that causes the broadcast has to come after this call.
    std::unique_ptr<Listener> listen(const SearchSession& session, const QString& topic, const QString& event)
    {
        auto listener = std::make_unique<Listener>();
        RealtimeClientOptions options;
        options.endpoint = realtimeEndpointFor(QUrl(m_backend->baseUrl()));
        options.apiKey = m_backend->publishableKey();
        const QString token = session.token;
        listener->client = std::make_unique<RealtimeClient>(options, Scheduler::system(), [token] { return token; });
        auto channel = listener->client->channel(topic, true);
        listener->channel = channel;
        // The handler keeps this plain pointer after the function returns. It stays good because
        // the Listener lives on the heap: moving the unique_ptr to the caller does not move the
        // object.
        Listener* raw = listener.get();
        // The handler is registered before subscribe, so no broadcast can arrive on the joined
        // channel while nobody collects it.
        channel->onBroadcast(event, [raw](const Json& m) { raw->messages.push_back(m); });
        std::optional<RealtimeSubscribeStatus> status;
        channel->subscribe([&](RealtimeSubscribeStatus s, std::optional<RealtimeError>) { status = s; });
        if (!QTest::qWaitFor([&] { return status.has_value(); }, 10000) || *status != RealtimeSubscribeStatus::subscribed)
            return nullptr;
        return listener;
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_backend = std::make_unique<BackendProcess>(QStringList{QStringLiteral("--demo-password"), kGivenDemoPassword});
    }
    void cleanupTestCase() { m_backend.reset(); }

    void searchFindsTheBuyersLiveRecordsSealed()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        GlobalSearchService service(*buyer->api);
        const GlobalSearchResults all = runTask(service.search(QStringLiteral("W8x"), QStringLiteral("all"), replyKey()));
        QVERIFY(labels(all, GlobalSearchCategory::pricing).contains(QStringLiteral("W8x18 canopy framing")));
        QVERIFY(labels(all, GlobalSearchCategory::quote).contains(QStringLiteral("W8x31 dock beams")));
        QVERIFY(labels(all, GlobalSearchCategory::purchase).contains(QStringLiteral("W8x24 mezzanine order")));
        // What sits in the recycle bin is not found.
        for (const auto& item : all.allItems())
            QVERIFY2(!item.label.contains(QLatin1String("(deleted)")), qPrintable(item.label));

        // The term differs in case from the stored "W8x31", which shows that case is ignored. The
        // scope "quote" must leave the pricing category without hits, although the same term could
        // match elsewhere.
        const GlobalSearchResults quotes = runTask(service.search(QStringLiteral("w8X31"), QStringLiteral("quote"), replyKey()));
        QVERIFY(labels(quotes, GlobalSearchCategory::quote).contains(QStringLiteral("W8x31 dock beams")));
        QVERIFY(!labels(quotes, GlobalSearchCategory::quote).contains(QStringLiteral("W8x24 mezzanine order")));
        QVERIFY(labels(quotes, GlobalSearchCategory::pricing).isEmpty());

        // A wrong key cannot open the reply; an empty term is refused with the server's message.
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(service.search("W8x", "all", QStringLiteral("not the key"))));
        try {
            // The term is one space. Its length would satisfy the limit of 1 to 100 characters,
            // yet it is refused, so blanks alone do not count as a term.
            runTask(service.search(QStringLiteral(" "), QStringLiteral("all"), replyKey()));
            QFAIL("an empty term should be refused");
        } catch (const GlobalSearchServiceException& e) {
            QCOMPARE(e.errorMessage, QStringLiteral("search_term must be 1 to 100 characters."));
        }
    }

    void theBinHoldsTheSeededDeletedItemsWithLines()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        DeletedItemsService bin(*buyer->api);
        const DeletedItemsResult items = runTask(bin.getDeletedItems());
        // Exact counts hold here only while the bin contains nothing but seeded items, one of each
        // sort.
        QCOMPARE(items.savedSearches.size(), 1);
        QCOMPARE(items.savedSearches.front().title, QStringLiteral("Roof W8x repairs (deleted)"));
        QCOMPARE(items.quotes.size(), std::size_t(1));
        QCOMPARE(items.purchaseOrders.size(), std::size_t(1));
        QCOMPARE(items.purchaseOrders.front().orderType, PoDraftOrderType::Po);
        // Restored drafts can be converted as they are: their titles fit the Job/PO field.
        for (const PoDraftModel& d : {items.quotes.front(), items.purchaseOrders.front()})
            QVERIFY2(!d.buyerInternalPo.isEmpty() && d.buyerInternalPo.size() <= 20, qPrintable(d.buyerInternalPo));
        const auto lines = runTask(bin.getDraftLines(items.quotes.front().id));
        QVERIFY(!lines.empty());
        // Only the presence of each key is asked for, so a field that is null still passes. The
        // check above for at least one line is needed because front() is not defined on an empty
        // list.
        for (const char* key : {"po_line", "description", "qty", "qty_unit", "buyer_price_per_unit", "price_unit"})
            QVERIFY2(lines.front().contains(key), key);
        // A live draft's lines are not the bin's.
        auto live = startTask(bin.getDraftLines(QStringLiteral("no-such-draft")));
        // runTask throws when a task fails, so calls that are expected to fail go through
        // startTask, which keeps the failure in `error`. That field means something only after
        // `done` is set, hence the wait first. The same pattern is used for the other refusals in
        // these tests.
        QTRY_VERIFY_WITH_TIMEOUT(live->done, 10000);
        QVERIFY(live->error);
    }

    void aDeletedSearchCanBeRestoredAndIsAnnouncedLive()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        SearchPricingService searches(*buyer->api);
        DeletedItemsService bin(*buyer->api);
        SaveSearchRequest request;
        request.title = QStringLiteral("Temporary W8x list");
        request.zipcode = QStringLiteral("63105");
        request.orderSize = QStringLiteral("5000");
        const SavedSearchProductModel line{5, QStringLiteral("W8x10"), QStringLiteral("1.00"), QStringLiteral("cwt"), false};
        request.products = Json::array({SaveSearchRequest::productLine(line, false)});
        const QString id = runTask(searches.saveSearch(request));
        runTask(searches.deleteSearch({id}));
        // The pair of checks shows a move and not a loss: the id has left the normal list and
        // turned up in the bin. After the restore the same pair is checked the other way round.
        QVERIFY(!holdsId(runTask(searches.getSavedSearches()), id));
        QVERIFY(holdsId(runTask(bin.getDeletedItems()).savedSearches, id));

        // The listener joins after the save and the delete, so the message counted below belongs
        // to the restore. The topic carries the tenant and the user id, and saved searches have a
        // topic of their own, apart from the "user:" topic used for drafts.
        auto listener = listen(*buyer, QStringLiteral("saved-search:%1:%2").arg(kDemoTenant).arg(buyer->userId),
                               QStringLiteral("updatedSavedSearchProducts"));
        QVERIFY(listener);
        runTask(bin.restore(DeletedItemsCategory::instantPricing, id));
        // The wait keeps the event loop running, which the live connection needs to deliver the
        // message, and ends as soon as one has arrived.
        QTRY_COMPARE_WITH_TIMEOUT(listener->messages.size(), std::size_t(1), 10000);
        // The payload is the whole saved search, so a client can put it back in its list without
        // asking the server again. Its deleted flag must already be cleared.
        const SavedSearchModel announced = SavedSearchModel::fromJson(listener->messages[0]["payload"]);
        QCOMPARE(announced.id, id);
        QVERIFY(!announced.isDeleted);
        QVERIFY(holdsId(runTask(searches.getSavedSearches()), id));
        QVERIFY(!holdsId(runTask(bin.getDeletedItems()).savedSearches, id));

        // Restoring again: nothing deleted under that id.
        auto again = startTask(bin.restore(DeletedItemsCategory::instantPricing, id));
        QTRY_VERIFY_WITH_TIMEOUT(again->done, 10000);
        QVERIFY(again->error);
    }

    void aDeletedDraftCanBeRestoredAndIsAnnouncedLive()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        PurchaseOrderService drafts(*buyer->api, PurchaseOrderService::Hooks{});
        DeletedItemsService bin(*buyer->api);
        const QString id = runTask(drafts.saveDraft(Json{{"buyer_internal_po", "Bin round trip"}, {"order_type", "PO"},
                                                         {"cart_items", sampleRequest(QStringLiteral("draft created"))["cart_items"]}}));
        // Despite its name this is the soft delete: the draft disappears from fetchAllDrafts and
        // appears in the bin.
        runTask(drafts.cancelDraftPo(id));
        QVERIFY(!holdsId(runTask(drafts.fetchAllDrafts()), id));
        const DeletedItemsResult items = runTask(bin.getDeletedItems());
        QVERIFY(holdsId(items.purchaseOrders, id));
        // The order type decides the section: a draft of type PO is filed under purchase orders
        // and must not show up under quotes too.
        QVERIFY(!holdsId(items.quotes, id));
        // Saving a draft that sits in the bin finds nothing to save.
        auto save = startTask(drafts.saveDraft(Json{{"id", toStd(id)}, {"buyer_internal_po", "Edited"}, {"order_type", "PO"}}));
        // The request names an existing id, so the refusal comes from the draft being in the bin.
        // Were it accepted, a draft that the buyer's list no longer shows would change.
        QTRY_VERIFY_WITH_TIMEOUT(save->done, 10000);
        QVERIFY(save->error);

        // The wrong kind does not restore it.
        auto wrongKind = startTask(bin.restore(DeletedItemsCategory::quoting, id));
        // The category has to fit the draft's type. The refused attempt must also leave the draft
        // in the bin, which the later restore under `purchasing` depends on.
        QTRY_VERIFY_WITH_TIMEOUT(wrongKind->done, 10000);
        QVERIFY(wrongKind->error);

        auto listener = listen(*buyer, QStringLiteral("user:%1:%2").arg(kDemoTenant).arg(buyer->userId),
                               QStringLiteral("updatedDraftOrderList"));
        QVERIFY(listener);
        runTask(bin.restore(DeletedItemsCategory::purchasing, id));
        QTRY_COMPARE_WITH_TIMEOUT(listener->messages.size(), std::size_t(1), 10000);
        // The draft event is shaped differently from the saved-search one: its payload holds a
        // list under "_json", and the restored draft is the first element, whereas the saved
        // search is the payload itself.
        QCOMPARE(PoDraftModel::fromJson(listener->messages[0]["payload"]["_json"][0]).id, id);
        QVERIFY(holdsId(runTask(drafts.fetchAllDrafts()), id));
        QVERIFY(!holdsId(runTask(bin.getDeletedItems()).purchaseOrders, id));
    }

    // Ordering takes a draft out of the list as deleting does; only the delete files it in the bin.
    void aPlacedOrdersDraftIsNotInTheBin()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        PurchaseOrderService drafts(*buyer->api, PurchaseOrderService::Hooks{});
        // Two drafts of the same type are made, and they differ in how they leave the list: one is
        // ordered, the other deleted.
        const QString ordered = runTask(drafts.saveDraft(Json{{"buyer_internal_po", "Ordered job"}, {"order_type", "PO"}}));
        const QString deleted = runTask(drafts.saveDraft(Json{{"buyer_internal_po", "Dropped job"}, {"order_type", "PO"}}));
        Json order = Json::parse(R"({"internal_po_number":"Job 12","delivery_date":"3/10/26","payment_method":"ach_credit",
            "freight_term":"Delivered","checkout_local_timestamp":"2026-03-05T09:00:00.000",
            "shipping_details":{"line1":"1200 Industrial Pkwy","line2":null,"city":"Indianapolis","state_id":14,
                                "zip":"46204","address_nickname":null,"delivery_address_id":null},
            "cart_items":[{"line_id":1,"product_id":501,"qty":4,"qty_unit":"PC","price_unit":"LB","shape":"FLAT",
                           "description":"Flat bar","domestic_material_only":false,"product_tag":"",
                           "product_tag_mapping_id":"","reference_product_id":"","line_status":"",
                           "total_weight":null,"actual_total_weight":null}],
            "user_resale_cert_uuid":null,"delivery_date_offset":null,"order_type":"PO"})");
        // In this request the draft_id is the one link to the draft; the order's own number, "Job
        // 12", is not the draft's title. It is added after parsing because the id is known only at
        // run time.
        order["draft_id"] = toStd(ordered);
        const RawReply placed = m_backend->call("POST", QStringLiteral("orders/buyer/checkout"), buyer->token, order);
        QCOMPARE(placed.status, 200);
        runTask(drafts.cancelDraftPo(deleted));
        // Finding the deleted draft shows that the bin does fill up, so the missing ordered one is
        // not just a sign of an empty bin. Both sections are searched for it, in case it had been
        // filed under the wrong type.
        const DeletedItemsResult bin = runTask(DeletedItemsService(*buyer->api).getDeletedItems());
        QVERIFY(holdsId(bin.purchaseOrders, deleted));
        QVERIFY(!holdsId(bin.purchaseOrders, ordered));
        QVERIFY(!holdsId(bin.quotes, ordered));
    }

    void onlyTheOwnerReachesTheBin()
    {
        auto buyer = signIn(QStringLiteral("buyer"));
        auto seller = signIn(QStringLiteral("seller"));
        const DeletedItemsResult items = runTask(DeletedItemsService(*buyer->api).getDeletedItems());
        // The first quote's id is used below, so the buyer's bin must hold one; the seeded quote
        // provides it.
        QVERIFY(!items.quotes.empty());
        DeletedItemsService sellers(*seller->api);
        // The seller gets an error and not an empty list: the route itself is closed to this
        // account.
        auto list = startTask(sellers.getDeletedItems());
        QTRY_VERIFY_WITH_TIMEOUT(list->done, 10000);
        QVERIFY(list->error);
        // The id is a real one from the buyer's bin, so the failure cannot be blamed on an unknown
        // item.
        auto restore = startTask(sellers.restore(DeletedItemsCategory::quoting, items.quotes.front().id));
        QTRY_VERIFY_WITH_TIMEOUT(restore->done, 10000);
        QVERIFY(restore->error);
        // The owner reads the bin again to prove that the refused restore did nothing, since an
        // error alone would not rule that out.
        QVERIFY(holdsId(runTask(DeletedItemsService(*buyer->api).getDeletedItems()).quotes, items.quotes.front().id));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstSearchDeletedRoutes)
#include "tst_search_deleted_routes.moc"
