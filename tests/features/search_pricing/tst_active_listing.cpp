/*
 * Runs the listing controller, its storage and the saved search list against a loopback HTTP
 * server and checks what is sent, stored and shown. The first two tests call plain functions that
 * build a snapshot and merge it into the list; the flow tests build a Page, a provider container
 * wired to that server. A typical flow records a priced listing, reaches a save point or leaves
 * the page, then compares the recorded requests with the preference store and the controller
 * state. Server handlers often change the page while a request is open, which is how overlapping
 * saves, renames and deletes are produced. Retries run on the system scheduler, so those tests
 * wait in real time.
 */
#include "core/network/network_providers.h"
#include "core/network/session_recovery.h"
#include "core/providers/core_providers.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/search_pricing/providers/active_listing_controller.h"
#include "features/search_pricing/services/active_listing_storage.h"
#include "support/async_test.h"
#include "support/fake_clock.h"
#include "support/ids_of.h"
#include "support/log_capture.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QTest>
#include <QTimeZone>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;
using ferrolyn::test::idsOf;
using ferrolyn::test::LogCapture;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::runTask;
using ferrolyn::test::TestReply;

namespace {

// The empty deleter lets the container hold a shared_ptr to an object it does not own. The object
// has to outlive each copy of the pointer, since nothing keeps it alive.
template <typename T>
std::shared_ptr<T> unowned(T& value)
{
    return std::shared_ptr<T>(&value, [](T*) {});
}

// The header used by nearly all tests. It reaches the request as text: the number 5000 is sent as
// order_size "5000".
const PriceSearchContext kCtx{QStringLiteral("63105"), 5000, PricingUnit::lb, false};

// The description is "P" plus the id, so row("5", 1) is product P5 at price 1. The id may be
// non-numeric, which the snapshot test uses to show what such a product becomes.
ActiveListingRow row(const char* id, double price, bool domestic = false)
{
    return ActiveListingRow{PriceSearchProduct{QString::fromLatin1(id), QStringLiteral("P") + id, domestic, {}}, price};
}

// An entry starts inactive, deleted and with expired prices. A test that needs live prices must
// therefore pass pricing_expired 0 in `extra`, and a test that sees these flags cleared knows the
// code under test did it.
SavedSearchModel saved(const QString& id, const char* extra = "{}")
{
    Json j = Json::parse(R"({"created_at":"2024-05-01T18:05:09Z","title":"T","user_id":"3","user_type":"BUYER",
                             "search_date_time":"sdt","updated_at":"2024-05-02T00:00:00Z","is_active":0,"is_deleted":1,
                             "pricing_expired":1})");
    j["id"] = toStd(id);
    // A merge patch overwrites the keys it names and keeps the rest; a key set to null would be
    // removed.
    j.merge_patch(Json::parse(extra));
    return SavedSearchModel::fromJson(j);
}

// Keeps only creates and updates of searches, in the order they arrived, so last() is the newest
// save. List loads, deletes and the expiry call fall out through the method or the path.
QList<RecordedRequest> savesOf(const QList<RecordedRequest>& requests)
{
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : requests)
        if (r.method == QLatin1String("POST") && r.path.endsWith(QLatin1String("saved-searches")))
            out.append(r);
    return out;
}

// One signed-in session of the app. The container is declared after the clock, store and network
// state it borrows, so it is destroyed before them. Both the client options and the error sink
// hold addresses inside this object, so it must stay where it was built.
struct Page {
    FakeClock clock;
    MemoryPreferenceStore prefs;
    AppNetworkState state;
    std::unique_ptr<ProviderContainer> container;
    // Texts of the exceptions the controller handed to its error sink, in order. Tests use the
    // size to check that a failure is reported once and that a background retry adds nothing.
    QList<QString> errors;

    // `shared` stands for the preference file a restarted app reads again.
    explicit Page(LoopbackHttpServer& server, qint64 userId = 42, MemoryPreferenceStore* shared = nullptr,
                  int idleTimeoutMs = 30000)
    {
        // A test that has to see a call time out passes a short idle timeout; the others keep 30
        // seconds, far longer than they run.
        ApiClientOptions options;
        options.baseUrl = server.baseUrl();
        // The client and the container share this one state object, so a test that sets
        // impersonatorId on the page changes it for both.
        options.state = &state;
        options.idleTimeoutMs = idleTimeoutMs;
        const ApiClient api(options);
        // With a shared store, what one Page writes is there for the next one, as after a restart.
        // Without it the store lives and dies with this Page.
        PreferenceStore& store = shared ? static_cast<PreferenceStore&>(*shared) : prefs;
        PostLoginUser user;
        user.userId = userId;
        user.type = QStringLiteral("BUYER");
        // The overrides must be in place before the first read of the controller, further down in
        // this constructor. The clock is a fake but the scheduler is the system one, so moving the
        // fake clock would not shorten a retry pause.
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            clockProvider.overrideWithValue(unowned<Clock>(clock)),
            schedulerProvider.overrideWithValue(unowned<Scheduler>(Scheduler::system())),
            preferenceStoreProvider.overrideWithValue(unowned<PreferenceStore>(store)),
            appNetworkStateProvider.overrideWithValue(unowned<AppNetworkState>(state)),
            searchPricingServiceProvider.overrideWith([api](Ref&) { return std::make_shared<SearchPricingService>(api); }),
            currentUserProvider.overrideWith([user](Ref&) {
                // 0: signing in, the user not published yet.
                return std::make_shared<ValueNotifier<std::optional<PostLoginUser>>>(
                    user.userId ? std::optional<PostLoginUser>(user) : std::nullopt);
            }),
            fourDecimalUnitsProvider.overrideWith(
                [](Ref&) { return std::make_shared<ValueNotifier<QSet<QString>>>(QSet<QString>{"lb"}); }),
        });
        // The mapping names product 9 alone. Other ids, such as the 5 used by most tests, are
        // unknown to it.
        auto rows = std::make_shared<ProductRows>();
        rows->push_back(Json::parse(R"({"Product_ID":"9","is_safe_product_code":1})"));
        container->read(productMappingProvider.key()).setProductMapping(productMappingFromList(rows));
        // An exception_ptr can only be read by rethrowing it, hence the throw and catch just to
        // get its text.
        controller().setErrorSink([this](std::exception_ptr e) {
            try {
                std::rethrow_exception(e);
            } catch (const std::exception& x) {
                errors << QString::fromUtf8(x.what());
            }
        });
    }

    // These accessors look the object up in the container on each call. They must not be used once
    // a test has reset the container, which is why such tests go on with the log, the server or a
    // new Page.
    ActiveListingController& controller() { return container->read(activeListingControllerProvider.key()); }
    SavedSearchesNotifier& searches() { return container->read(savedSearchesProvider.key()); }
    ActiveListingStorage& storage() { return container->read(activeListingStorageProvider.key()); }
};

// The smallest reply that counts as a successful save: an object with the id. An object without
// one is treated as a failure, as failedSavesKeepTheSnapshot shows.
TestReply savedAs(const char* id)
{
    return TestReply::json(Json{{"id", id}});
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus _data. The Q_OBJECT class sits in a .cpp file, so its moc output has to be included at the
// end.
class TestActiveListing : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and before each data row. The handler is replaced as well as the
    // requests cleared, because the previous one may hold references to locals that no longer
    // exist. Session recovery keeps state outside the Page and needs its own reset.
    void init()
    {
        QVERIFY(m_server.ok());
        m_server.clear();
        m_server.setHandler({});
        resetSessionRecoveryForTesting();
    }

    // The snapshot is compared as text, so key order, number formatting and the text or number
    // type of each field are all part of what is checked.
    void snapshotForm()
    {
        auto rows = std::make_shared<ProductRows>();
        rows->push_back(Json::parse(R"({"Product_ID":"9","is_safe_product_code":1})"));
        const ProductMapping mapping = productMappingFromList(rows);
        // The same price takes two forms in lb. Product 5 gets four decimals, 12.34567 to
        // "12.3457", while product 9, flagged in the mapping, gets two, "12.35". The id "x1" is no
        // number and is sent as product_id 0, its price 1 as "1.0000".
        const QList<ActiveListingRow> list{row("5", 12.34567, true), row("9", 12.34567), row("x1", 1)};
        // domestic_material_only follows the product, so it is 1 for P5 only, whereas
        // domestic_required follows the context and is false on all three lines.
        const Json lb = snapshotActiveListing(kCtx, {"lb"}, "no-id-Price-search-1", mapping, list, "Yard");
        QCOMPARE(dumpJsonString(lb),
                 QStringLiteral(R"({"id":"no-id-Price-search-1","title":"Yard","zipcode":"63105","order_size":"5000","source":"search","products":[)"
                                R"({"product_id":5,"product_description":"P5","price":"12.3457","price_unit":"lb","domestic_material_only":1,"domestic_required":false},)"
                                R"({"product_id":9,"product_description":"P9","price":"12.35","price_unit":"lb","domestic_material_only":0,"domestic_required":false},)"
                                R"({"product_id":0,"product_description":"Px1","price":"1.0000","price_unit":"lb","domestic_material_only":0,"domestic_required":false}]})"));
        // Four decimals depend on the unit being in the given set. The set holds only lb, so
        // product 5 priced in ft drops from "12.3457" to "12.35".
        const Json ft = snapshotActiveListing(kCtx.withUnit(PricingUnit::ft), {"lb"}, "a", mapping, {row("5", 12.34567)}, "");
        QVERIFY(ft["products"][0]["price"] == Json("12.35"));

        // "Untitled" is for an id that is not in the list. An entry that is there with an empty
        // title keeps it empty.
        QCOMPARE(titleFor("zz", {saved("a")}), QStringLiteral("Untitled"));
        QCOMPARE(titleFor("a", {saved("a", R"({"title":""})")}), QString());
    }

    void upsertNewAndExisting()
    {
        PostLoginUser user;
        user.userId = 42;
        user.type = QStringLiteral("BUYER");
        const QDateTime now(QDate(2024, 6, 1), QTime(10, 0), QTimeZone::utc());
        const Json empty = snapshotActiveListing(kCtx, {}, "new", {}, {}, "N");
        // An unknown id goes to the front of the list, and its owner and creation time come from
        // the user and the time passed in.
        SavedSearchList list = upsertLeftPanelEntry("new", empty, {saved("a")}, user, now);
        QCOMPARE(idsOf(list), (QStringList{"new", "a"}));
        QCOMPARE(list.at(0).userId, QStringLiteral("42"));
        QCOMPARE(list.at(0).createdAt, now);
        QVERIFY(!list.at(0).domesticRequired);

        // The model derives its own domesticRequired from the product line, which gives the next
        // step a true flag that an empty snapshot could wrongly clear.
        const SavedSearchModel before = saved("a", R"({"products":[{"product_id":1,"domestic_required":true}]})");
        QVERIFY(before.domesticRequired);
        // No products: the entry's own flag stays.
        list = upsertLeftPanelEntry("a", snapshotActiveListing(kCtx, {}, "a", {}, {}, "A2"), {saved("b"), before}, user, now);
        QCOMPARE(idsOf(list), (QStringList{"b", "a"}));
        const SavedSearchModel& e = list.at(1);
        // An existing entry keeps its place, its owner ("3", not the signed-in 42), its search
        // date and its creation time. Only a new entry takes these from the caller.
        QCOMPARE(e.userId, QStringLiteral("3"));
        QCOMPARE(e.userType, QStringLiteral("BUYER"));
        QCOMPARE(e.searchDateTime, QStringLiteral("sdt"));
        QCOMPARE(e.createdAt, before.createdAt);
        // The local change makes the server's update time out of date, so it is dropped. The three
        // flags started as inactive, deleted and expired, and recording a listing turns all of
        // them round.
        QVERIFY(!e.updatedAt);
        QVERIFY(e.isActive && !e.isDeleted && !e.pricingExpired);
        QVERIFY(e.domesticRequired);
        QCOMPARE(e.title, QStringLiteral("A2"));
        // With products the flag comes from the first line.
        PriceSearchContext domestic = kCtx;
        // The flag travels from the context into each product line of the snapshot and from the
        // first line into the entry, which starts without it.
        domestic.domesticRequired = true;
        list = upsertLeftPanelEntry("a", snapshotActiveListing(domestic, {}, "a", {}, {row("1", 2)}, "A"), {saved("a")}, user, now);
        QVERIFY(list.at(0).domesticRequired);
        QCOMPARE(list.at(0).itemCount, qint64(1));
    }

    // A placeholder id exists only on this side. The save leaves it out of the body, the server
    // creates the search, and the id in the reply replaces the placeholder in the list and as the
    // active listing.
    void savingAnUnsavedListingPromotesItsId()
    {
        Page page(m_server);
        m_server.setHandler([](const RecordedRequest&) { return savedAs("srv-1"); });
        const QString placeholder = newUnsavedListingId();
        QVERIFY(isPlaceholderPriceSearchId(placeholder));
        page.controller().setActiveListingId(placeholder);
        page.controller().setSelectedId(placeholder);
        page.controller().recordActiveListing(placeholder, kCtx, {row("5", 1.5)});
        QCOMPARE(idsOf(page.searches().state()), (QStringList{placeholder}));

        // The result is the server's id. The second call below yields nullopt because the first
        // one emptied the storage.
        QCOMPARE(runTask(page.controller().saveActiveListingIfPending()), std::optional<QString>("srv-1"));
        const Json body = *m_server.requests().at(0).json();
        QVERIFY(!body.contains("id"));
        QVERIFY(body["title"] == Json("Untitled"));
        QCOMPARE(idsOf(page.searches().state()), (QStringList{"srv-1"}));
        QCOMPARE(page.controller().state().activeListingId, std::optional<QString>("srv-1"));
        // Only the active id is promoted; the selected id still holds the placeholder after the
        // save.
        QCOMPARE(page.controller().state().selectedId, std::optional<QString>(placeholder));
        QVERIFY(!page.storage().read());
        QVERIFY(!page.controller().state().isSaving);
        // Nothing stored: nothing sent.
        QCOMPARE(runTask(page.controller().saveActiveListingIfPending()), std::nullopt);
        QCOMPARE(m_server.requests().size(), 1);
    }

    // The stored listing outlives a logout: a save point of the next user
    // leaves it alone (never stored under that account); its owner saves it.
    void aListingIsSavedOnlyForTheUserWhoBuiltIt()
    {
        Page page(m_server);
        m_server.setHandler([](const RecordedRequest&) { return savedAs("srv-7"); });
        const QString placeholder = newUnsavedListingId();
        page.controller().recordActiveListing(placeholder, kCtx, {row("5", 1.5)});
        // Recording stores the id of the current user beside the snapshot. Later save points
        // compare against it.
        QCOMPARE(page.storage().owner(), std::optional<qint64>(42));

        // The reference is to the notifier in the container, so set() switches the account under
        // the same controller and storage, like a logout and a new login without a restart.
        auto& user = page.container->read(currentUserProvider.key());
        PostLoginUser next;
        next.userId = 77;
        next.type = QStringLiteral("BUYER");
        // Two cases must hold the listing back: another user, 77, and nobody signed in. In both,
        // nothing is sent and the snapshot stays.
        for (const std::optional<PostLoginUser>& other : {std::optional<PostLoginUser>(next), std::optional<PostLoginUser>()}) {
            user.set(other);
            QCOMPARE(runTask(page.controller().saveActiveListingIfPending()), std::nullopt);
            QCOMPARE(m_server.requests().size(), 0);
            QVERIFY(page.storage().read());
        }

        PostLoginUser owner;
        owner.userId = 42;
        owner.type = QStringLiteral("BUYER");
        user.set(owner);
        QCOMPARE(runTask(page.controller().saveActiveListingIfPending()), std::optional<QString>("srv-7"));
        QCOMPARE(m_server.requests().size(), 1);
        QVERIFY(!page.storage().read());
        // The owner is cleared together with the snapshot, so a stale owner cannot be matched with
        // a later listing.
        QCOMPARE(page.storage().owner(), std::nullopt);
    }

    // The save's realtime copy merged ahead of its reply: one entry, in the listing's place.
    void aRealtimeCopyBeforeTheReplyLeavesOneEntry()
    {
        Page page(m_server);
        page.searches().setAll({saved("old")});
        // The handler runs while the save waits for its reply, so srv-1 is already in the list
        // when the controller comes to rename the placeholder. The list is then srv-1,
        // placeholder, old.
        m_server.setHandler([&page](const RecordedRequest&) {
            SavedSearchList list = page.searches().state();
            list.prepend(saved("srv-1"));
            page.searches().setAll(list);
            return savedAs("srv-1");
        });
        const QString placeholder = newUnsavedListingId();
        page.controller().setActiveListingId(placeholder);
        page.controller().recordActiveListing(placeholder, kCtx, {row("5", 1.5)});
        QCOMPARE(idsOf(page.searches().state()), (QStringList{placeholder, "old"}));

        QCOMPARE(runTask(page.controller().saveActiveListingIfPending()), std::optional<QString>("srv-1"));
        // Renaming the placeholder without removing the early copy would leave srv-1 in the list
        // twice.
        QCOMPARE(idsOf(page.searches().state()), (QStringList{"srv-1", "old"}));
        // The copy put in by the handler has no products, so a count of 1 shows that the listing's
        // own content survived.
        QCOMPARE(page.searches().state().at(0).itemCount, qint64(1));
        QCOMPARE(page.controller().state().activeListingId, std::optional<QString>("srv-1"));
    }

    // A server id is sent in the body, unlike a placeholder, and so the request updates s7 instead
    // of creating a search.
    void savingASelectedSearchUpdatesIt()
    {
        Page page(m_server);
        m_server.setHandler([](const RecordedRequest&) { return savedAs("s7"); });
        page.searches().setAll({saved("s7", R"({"title":"Renamed later"})")});
        page.controller().setActiveListingId(QStringLiteral("s7"));
        page.controller().recordActiveListing("s7", kCtx, {row("5", 1)});
        // The title changes after the snapshot was stored with "Renamed later". The save has to
        // look it up again in the list, or it would undo the newer name on the server.
        page.searches().setAll({saved("s7", R"({"title":"Newest title"})")});
        QCOMPARE(runTask(page.controller().saveActiveListingIfPending()), std::optional<QString>("s7"));
        const Json body = *m_server.requests().at(0).json();
        QVERIFY(body["id"] == Json("s7"));
        QVERIFY(body["title"] == Json("Newest title")); // the list's title wins
        QCOMPARE(page.controller().state().activeListingId, std::optional<QString>("s7"));
    }

    void snapshotWithoutAnIdIsCreatedAndChangesNothing()
    {
        Page page(m_server);
        m_server.setHandler([](const RecordedRequest&) { return savedAs("srv-2"); });
        page.searches().setAll({saved("a")});
        // Written straight to storage, past the controller, so there is neither an id nor a list
        // entry for it. The bare 1 among the products stands for damaged data.
        page.storage().write(Json{{"title", "Loose"}, {"products", Json::array({1, Json{{"product_id", 3}}})}});
        QCOMPARE(runTask(page.controller().saveActiveListingIfPending()), std::optional<QString>("srv-2"));
        const Json body = *m_server.requests().at(0).json();
        QVERIFY(!body.contains("id"));
        QVERIFY(body["products"] == Json::array({Json{{"product_id", 3}}})); // non-objects left out
        // With no id there is no entry to promote, so the list stays as it was, though the search
        // is created and the storage emptied.
        QCOMPARE(idsOf(page.searches().state()), (QStringList{"a"}));
        QVERIFY(!page.storage().read());
    }

    void failedSavesKeepTheSnapshot_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("reply");
        QTest::newRow("server error") << 500 << QByteArray(R"({"message":"down"})");
        QTest::newRow("a reply without an id is not a save") << 200 << QByteArray("{}");
    }
    // A failure must leave the state from before the save, so that a later save point can send the
    // same listing. Only the saving flag goes back, since leaving it set would make the page look
    // busy for good.
    void failedSavesKeepTheSnapshot()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, reply);
        Page page(m_server);
        m_server.setHandler([status, reply](const RecordedRequest&) { return TestReply(status, reply); });
        const QString placeholder = newUnsavedListingId();
        page.controller().setActiveListingId(placeholder);
        page.controller().recordActiveListing(placeholder, kCtx, {row("5", 1)});
        QCOMPARE(runTask(page.controller().saveActiveListingIfPending()), std::nullopt);
        QCOMPARE(page.errors.size(), 1);
        QVERIFY(page.storage().read());
        QCOMPARE(idsOf(page.searches().state()), (QStringList{placeholder}));
        QCOMPARE(page.controller().state().activeListingId, std::optional<QString>(placeholder));
        QVERIFY(!page.controller().state().isSaving);
    }

    // The buyer records a newer snapshot while the server is answering the save.
    void aSnapshotRecordedDuringTheSaveIsNotLost()
    {
        Page page(m_server);
        const QString first = newUnsavedListingId();
        page.searches().setAll({saved("s9")});
        page.controller().setActiveListingId(first);
        page.controller().recordActiveListing(first, kCtx, {row("5", 1)});
        int calls = 0;
        // The first reply arrives for a listing that is no longer the stored one, so finishing the
        // save must not clear the storage or move the active id.
        m_server.setHandler([&](const RecordedRequest&) {
            if (++calls == 1) {
                // Meanwhile the buyer opened s9 and priced a product in it.
                page.controller().setActiveListingId(QStringLiteral("s9"));
                page.controller().recordActiveListing("s9", kCtx, {row("6", 2)});
                return savedAs("srv-first");
            }
            return savedAs("s9");
        });
        // The call still reports the id of what it sent, not of the snapshot that took its place.
        QCOMPARE(runTask(page.controller().saveActiveListingIfPending()), std::optional<QString>("srv-first"));
        const auto kept = page.storage().read();
        QVERIFY(kept);
        QVERIFY((*kept)["id"] == Json("s9"));
        QCOMPARE(page.controller().state().activeListingId, std::optional<QString>("s9")); // not promoted
        QCOMPARE(idsOf(page.searches().state()), (QStringList{"srv-first", "s9"}));
        // The next save point sends it.
        QCOMPARE(runTask(page.controller().saveActiveListingIfPending()), std::optional<QString>("s9"));
        QVERIFY((*m_server.requests().at(1).json())["id"] == Json("s9"));
    }

    // Edits of an unsaved listing during its first save update the new search, never create a second.
    void editsDuringTheFirstSaveUpdateTheNewSearch()
    {
        Page page(m_server);
        const QString id = newUnsavedListingId();
        page.controller().setActiveListingId(id);
        page.controller().recordActiveListing(id, kCtx, {row("5", 1)});
        int calls = 0;
        m_server.setHandler([&](const RecordedRequest&) {
            // The second recording uses the placeholder, because the server's id is not known yet.
            // Its list of two products replaces the one already on its way.
            if (++calls == 1)
                page.controller().recordActiveListing(id, kCtx, {row("5", 1), row("6", 2)});
            return savedAs("srv-3");
        });
        runTask(page.controller().saveActiveListingIfPending());
        // When the reply comes, the newer snapshot is kept but its id is rewritten from the
        // placeholder to srv-3. Left as a placeholder, the next save would go out without an id
        // and create a second search.
        QVERIFY((*page.storage().read())["id"] == Json("srv-3"));
        runTask(page.controller().saveActiveListingIfPending());
        const Json second = *m_server.requests().at(1).json();
        QVERIFY(second["id"] == Json("srv-3"));
        QCOMPARE(second["products"].size(), std::size_t(2));
    }

    // A save point that finds a save running waits for it and then saves what is stored.
    void aSavePointDuringASaveIsQueued()
    {
        Page page(m_server);
        page.searches().setAll({saved("s1"), saved("s2")});
        page.controller().setActiveListingId(QStringLiteral("s1"));
        page.controller().recordActiveListing("s1", kCtx, {row("5", 1)});
        // Holds the state of the second save outside the handler, which returns long before that
        // save is done.
        std::shared_ptr<ferrolyn::test::detail::RunState<std::optional<QString>>> queued;
        LogCapture log;
        m_server.setHandler([&](const RecordedRequest& r) {
            const Json body = *r.json();
            // Only the request for s1 starts another save. The request for s2 passes straight
            // through, so the handler does not go on queuing saves.
            if (body["id"] == Json("s1")) {
                page.controller().recordActiveListing("s2", kCtx, {row("7", 3)});
                queued = ferrolyn::test::startTask(page.controller().saveActiveListingIfPending());
            }
            return TestReply::json(Json{{"id", body["id"]}});
        });
        QCOMPARE(runTask(page.controller().saveActiveListingIfPending()), std::optional<QString>("s1"));
        QVERIFY(queued);
        // The first call returns as soon as s1 is saved; the queued one needs another round trip,
        // so it is polled for.
        QTRY_VERIFY(queued->done);
        QCOMPARE(*queued->value, std::optional<QString>("s2"));
        QCOMPARE(m_server.requests().size(), 2);
        // Two requests alone would also fit two saves running side by side. The log line shows
        // that the second one waited.
        QVERIFY(log.contains(QStringLiteral("QUEUED")));
        QVERIFY(!page.storage().read());
    }

    void resetSavesThenClears()
    {
        Page page(m_server);
        m_server.setHandler([](const RecordedRequest&) { return savedAs("srv-4"); });
        const QString id = newUnsavedListingId();
        page.controller().setActiveListingId(id);
        page.controller().setSelectedId(id);
        page.controller().recordActiveListing(id, kCtx, {row("5", 1)});
        bool cleared = false;
        runTask(page.controller().resetToInitial(true, [&] { cleared = true; }));
        QVERIFY(cleared);
        QVERIFY(!page.controller().state().activeListingId);
        QVERIFY(!page.controller().state().selectedId);
        // The list is polled because the placeholder may be replaced after resetToInitial has
        // returned. Clearing the ids must not stop that replacement.
        QTRY_COMPARE(idsOf(page.searches().state()), (QStringList{"srv-4"})); // kept under its server id
    }

    // The last column is the price expected in storage after a refresh from 1 to 2.5. It stays
    // "1.0000" when the page is gone or the search has expired, and is empty where the stored
    // snapshot has no products.
    void refreshFollowsTheShownPrices_data()
    {
        QTest::addColumn<bool>("onScreen");
        QTest::addColumn<bool>("otherListingStored");
        QTest::addColumn<bool>("expired");
        QTest::addColumn<QString>("storedPrice");
        QTest::newRow("on screen") << true << false << false << "2.5000";
        QTest::newRow("page gone") << false << false << false << "1.0000";
        QTest::newRow("another listing's snapshot") << true << true << false << "";
        QTest::newRow("an expired saved search") << true << false << true << "1.0000";
    }
    void refreshFollowsTheShownPrices()
    {
        QFETCH(bool, onScreen);
        QFETCH(bool, otherListingStored);
        QFETCH(bool, expired);
        QFETCH(QString, storedPrice);
        Page page(m_server);
        page.controller().setPageOnScreen(onScreen);
        page.controller().setHeaderContext(kCtx);
        page.controller().setActiveListingId(QStringLiteral("s1"));
        page.controller().recordActiveListing("s1", kCtx, {row("5", 1)});
        if (expired) {
            SavedSearchList list = page.searches().state();
            // withPricingExpired returns a changed copy, which must be put back in the list and
            // the list set again for the controller to see it.
            list[0] = list[0].withPricingExpired();
            page.searches().setAll(list);
        }
        // Replaces the snapshot recorded for s1, so the active listing and the stored one no
        // longer match. The refresh must then touch neither.
        if (otherListingStored)
            page.storage().write(Json{{"id", "other"}});
        runTask(page.controller().refreshPendingSnapshotPrices({row("5", 2.5)}));
        const Json stored = *page.storage().read();
        QCOMPARE(stored.contains("products") ? jsonToText(stored["products"][0]["price"]) : QString(), storedPrice);
        // The list entry moves only when all three conditions hold, the same ones that govern the
        // stored price. Otherwise the list and the snapshot could show different prices for one
        // listing.
        QCOMPARE(page.searches().state().at(0).products.at(0).price, onScreen && !expired && !otherListingStored
                                                                            ? QStringLiteral("2.5000")
                                                                            : QStringLiteral("1.0000"));
    }

    void flushOnLeavingSavesRenamesThenExpires()
    {
        Page page(m_server);
        // An update gets its own id back, while the create, which has none in its body, is given
        // srv-5.
        m_server.setHandler([](const RecordedRequest& r) {
            if (r.path.endsWith(QLatin1String("saved-searches"))) {
                const Json body = *r.json();
                return TestReply::json(Json{{"id", body.value("id", Json("srv-5"))}});
            }
            return TestReply::json(Json::object());
        });
        const QString id = newUnsavedListingId();
        // r1 and live have valid prices; old takes the helper's default and is already expired.
        // That difference decides which ids the expiry call names.
        page.searches().setAll({saved("r1", R"({"pricing_expired":0,"title":"Renamed"})"), saved("old"),
                                saved("live", R"({"pricing_expired":0})")});
        page.controller().setActiveListingId(id);
        page.controller().recordActiveListing(id, kCtx, {row("5", 1)});
        page.controller().markRenamed("r1");
        // A placeholder is unknown to the server, so this mark must not lead to a request of its
        // own. That keeps the total at three: the create, the rename of r1 and the expiry.
        page.controller().markRenamed("no-id-Price-search-x");
        runTask(ActiveListingController::disposeFlush(*page.container));

        const auto& r = m_server.requests();
        QCOMPARE(r.size(), 3);
        QVERIFY(!r.at(0).json()->contains("id"));
        QVERIFY((*r.at(1).json())["id"] == Json("r1"));
        QVERIFY((*r.at(1).json())["title"] == Json("Renamed"));
        QCOMPARE(r.at(2).path, QStringLiteral("/buyer/expire-pricing"));
        // The new listing appears here as srv-5, which is possible only because its save came
        // first. Sent earlier, the expiry would have no server id for it. The already expired
        // "old" is left out.
        QCOMPARE(r.at(2).body, QByteArray(R"(["srv-5","r1","live"])"));
        for (const auto& s : page.searches().state())
            QVERIFY(s.pricingExpired);
        QVERIFY(page.controller().state().renamedSearchIds.isEmpty());
    }

    // Staff impersonating the buyer leave the page: the buyer's live prices are not expired.
    void leavingWhileImpersonatingKeepsTheBuyersPrices()
    {
        Page page(m_server);
        m_server.setHandler([](const RecordedRequest&) { return TestReply::json(Json::object()); });
        // Set on the network state the container shares. Both the request and the local expired
        // flag have to be held back, or the list would disagree with the server.
        page.state.impersonatorId = QStringLiteral("1003");
        page.searches().setAll({saved("live", R"({"pricing_expired":0})")});
        runTask(ActiveListingController::disposeFlush(*page.container));
        // Checks each path rather than an empty request list, so other calls made on leaving do
        // not fail the test.
        for (const RecordedRequest& r : m_server.requests())
            QVERIFY2(r.path != QLatin1String("/buyer/expire-pricing"), "expired the buyer's prices");
        QVERIFY(!page.searches().state().first().pricingExpired);
    }

    // A rename is on disk from the moment it is made; leaving the page sends
    // it, and only the server's acceptance takes it off the disk. The list
    // marks one that did not get there.
    void aRenameStaysOnDiskUntilTheServerHasIt_data()
    {
        QTest::addColumn<int>("reply"); // 0: the connection is dropped
        QTest::addColumn<bool>("kept");
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("retries");
        QTest::newRow("accepted") << 200 << false << QString() << false;
        QTest::newRow("no connection") << 0 << true << kSearchNotSavedNote << true;
        QTest::newRow("server error") << 503 << true << kSearchNotSavedNote << true;
        // A refusal would be repeated for the same title, so the rename is kept and marked but no
        // retry is planned. With 404 the search is gone, so there is nothing left to rename and
        // the change is dropped.
        QTest::newRow("refused") << 422 << true << kSearchRefusedNote << false;
        QTest::newRow("deleted elsewhere") << 404 << false << QString() << false;
    }
    void aRenameStaysOnDiskUntilTheServerHasIt()
    {
        QFETCH(int, reply);
        QFETCH(bool, kept);
        QFETCH(QString, note);
        QFETCH(bool, retries);
        Page page(m_server);
        // Requests other than saves are answered normally, so the expiry can succeed in each row
        // even when the rename fails.
        m_server.setHandler([reply](const RecordedRequest& r) {
            if (!r.path.endsWith(QLatin1String("saved-searches")))
                return TestReply::json(Json::object());
            if (reply == 0)
                return TestReply::dropped();
            return reply == 200 ? savedAs("r1") : TestReply(reply, R"({"message":"no"})");
        });
        page.searches().setAll({saved("r1", R"({"title":"Yard","pricing_expired":0})")});
        SavedSearchList list = page.searches().state();
        // The title must be changed in the list before recordRename, which is given only the id
        // and has to find the new name there.
        list[0].title = QStringLiteral("North yard");
        page.searches().setAll(list);
        page.controller().recordRename("r1");
        // On disk before anything is sent, tied to the user.
        QCOMPARE(page.storage().pendingChanges().size(), 1);
        QCOMPARE(page.storage().pendingChanges().first().userId, 42);
        QVERIFY(m_server.requests().isEmpty());

        runTask(ActiveListingController::disposeFlush(*page.container));
        // (The network layer itself may send a dropped request twice.)
        const QList<RecordedRequest> saves = savesOf(m_server.requests());
        QVERIFY(!saves.isEmpty());
        QVERIFY((*saves.last().json())["title"] == Json("North yard"));
        QCOMPARE(page.storage().pendingChanges().size(), kept ? 1 : 0);
        QCOMPARE(page.controller().state().unsavedNotes.value("r1"), note);
        // A delay above 0 means a retry is planned; 0 means there is none.
        QCOMPARE(page.controller().retryDelayMs() > 0, retries);
        // The expiry after the renames still ran.
        QVERIFY(page.searches().state().first().pricingExpired);
    }

    // The server comes back: the kept rename goes on the next try, which
    // waits longer after each failure, and the mark goes with it.
    void aKeptRenameGoesOnceTheServerIsBack()
    {
        Page page(m_server);
        bool down = true;
        m_server.setHandler([&down](const RecordedRequest& r) {
            if (down)
                return TestReply::dropped();
            return r.path.endsWith(QLatin1String("saved-searches")) ? savedAs("r1") : TestReply::json(Json::object());
        });
        page.searches().setAll({saved("r1", R"({"title":"North yard"})")});
        page.controller().recordRename("r1");
        runTask(ActiveListingController::disposeFlush(*page.container));
        // The pause doubles from 2 to 4 seconds over the two failures here and falls back to 0
        // once the rename is accepted.
        QCOMPARE(page.controller().retryDelayMs(), 2000);
        runTask(page.controller().sendPendingChanges());
        QCOMPARE(page.controller().retryDelayMs(), 4000); // longer after each failure
        QCOMPARE(page.controller().state().unsavedNotes.value("r1"), kSearchNotSavedNote);

        down = false;
        // Drops the requests recorded during the outage, so the count of one below covers only
        // what was sent after the server came back. The handler stays in place.
        m_server.clear();
        page.controller().retryNowIfWaiting(); // as when calls are answered again
        QTRY_VERIFY(page.storage().pendingChanges().isEmpty());
        QCOMPARE(savesOf(m_server.requests()).size(), 1);
        QVERIFY(page.controller().state().unsavedNotes.isEmpty());
        QCOMPARE(page.controller().retryDelayMs(), 0);
    }

    // The connection comes back while a retry still waits on a call sent
    // into the outage: once that call fails, the kept rename goes at once,
    // not after the next, longer pause.
    void aRetryAskedForDuringAStuckPassRunsRightAfterIt()
    {
        // User 42 and a private store are the defaults; they are spelled out only to reach the
        // last argument, an idle timeout of 800 ms.
        Page page(m_server, 42, nullptr, 800);
        enum { down, silent, up } link = down;
        m_server.setHandler([&link](const RecordedRequest& r) {
            if (link == down)
                return TestReply::dropped();
            // The request is received but never answered, so the pass hangs until the timeout. A
            // dropped connection would fail at once and leave no time to ask for another retry.
            if (link == silent)
                return TestReply::silent();
            return r.path.endsWith(QLatin1String("saved-searches")) ? savedAs("r1") : TestReply::json(Json::object());
        });
        page.searches().setAll({saved("r1", R"({"title":"North yard"})")});
        page.controller().recordRename("r1");
        runTask(ActiveListingController::disposeFlush(*page.container));
        QCOMPARE(page.controller().retryDelayMs(), 2000);

        link = silent;
        m_server.clear();
        page.controller().retryNowIfWaiting();
        // The second retry request must come while the first pass is stuck. Waiting for the save
        // to show up on the server makes sure of that.
        QTRY_COMPARE(savesOf(m_server.requests()).size(), 1); // on its way, unanswered
        link = up;
        // This call finds a pass already running and must be remembered, not lost. The limit of
        // 2.5 s below tells the two apart: the timeout at 0.8 s plus a resend fits in it, a pause
        // of 4 s does not.
        page.controller().retryNowIfWaiting(); // as when calls are answered again
        // The stuck call times out after 0.8 s; the next pause would be 4 s.
        QTRY_VERIFY_WITH_TIMEOUT(page.storage().pendingChanges().isEmpty(), 2500);
        QVERIFY(page.controller().state().unsavedNotes.isEmpty());
        QCOMPARE(page.controller().retryDelayMs(), 0);
    }

    // The app is killed before the rename was sent: after the restart the
    // same user's list shows the new name and the server gets it; another
    // user signing in neither sees it nor sends it.
    void aRenameBeforeAKillReachesOnlyItsOwnAccount()
    {
        // Shared by all three pages below, so the rename recorded by the first is what the other
        // two find.
        MemoryPreferenceStore disk;
        // The server still has the old title. A list that shows "North yard" can therefore only
        // have got it from the pending change on disk.
        const Json serverList = Json::array({Json{{"id", "r1"}, {"title", "Yard"}, {"user_id", "42"},
                                                  {"created_at", "2024-05-01T18:05:09Z"}, {"is_active", 1}}});
        m_server.setHandler([&serverList](const RecordedRequest& r) {
            if (r.method == QLatin1String("GET"))
                return TestReply::json(serverList);
            return savedAs("r1");
        });
        {
            // The first session is destroyed without a flush, so the stored change is the only
            // trace of the rename.
            auto killed = std::make_unique<Page>(m_server, 42, &disk);
            killed->searches().setAll({saved("r1", R"({"title":"North yard"})")});
            killed->controller().recordRename("r1");
            killed->container.reset(); // no save point ran
        }
        QVERIFY(m_server.requests().isEmpty());

        Page other(m_server, 43, &disk);
        runTask(other.searches().fetch());
        QCOMPARE(other.searches().state().first().title, QStringLiteral("Yard"));
        // A send started by the load would run in the background, so the test gives it a moment
        // before checking that there was none.
        QTest::qWait(50);
        QVERIFY(savesOf(m_server.requests()).isEmpty());
        // The other account leaves the change where it is. Dropping it here would lose the rename
        // for its owner.
        QCOMPARE(other.storage().pendingChanges().size(), 1);

        // The owner's sign-in loads the list before the user is published.
        Page owner(m_server, 0, &disk);
        // This Page has no current user, so the id passed to fetch is the only thing that ties the
        // load to the stored rename. The load both applies the new title and starts the send.
        runTask(owner.searches().fetch(42));
        QCOMPARE(owner.searches().state().first().title, QStringLiteral("North yard"));
        QTRY_COMPARE(savesOf(m_server.requests()).size(), 1);
        QVERIFY((*savesOf(m_server.requests()).first().json())["title"] == Json("North yard"));
        QTRY_VERIFY(owner.storage().pendingChanges().isEmpty());
    }

    // A delete the server could not take is kept and the search stays out of
    // a reloaded list until it is sent; a refused one is said and dropped.
    void aDeleteIsKeptUntilTheServerHasIt()
    {
        Page page(m_server);
        // 0 drops the connection and other values are used as the status of the delete. List loads
        // always succeed and still contain both searches.
        int deleteReply = 0;
        m_server.setHandler([&deleteReply](const RecordedRequest& r) {
            if (r.method == QLatin1String("GET"))
                return TestReply::json(Json::array({Json{{"id", "d1"}, {"title", "Gone"}, {"created_at", "2024-05-01T18:05:09Z"}},
                                                    Json{{"id", "d2"}, {"title", "Kept"}, {"created_at", "2024-05-01T18:05:09Z"}}}));
            if (deleteReply == 0)
                return TestReply::dropped();
            return TestReply(deleteReply, deleteReply == 200 ? QByteArray("{}") : QByteArray(R"({"message":"no"})"));
        });
        // True although the connection was dropped: a delete that could not be sent is accepted
        // and kept, not reported as an error.
        QVERIFY(runTask(page.controller().deleteSearchKept("d1")));
        QCOMPARE(page.storage().pendingChanges().size(), 1);
        deleteReply = 503; // the reload's own send fails too
        runTask(page.searches().fetch());
        // The server still returns d1. The list leaves it out because its delete is pending;
        // otherwise the search would come back before the user's eyes.
        QCOMPARE(idsOf(page.searches().state()), QStringList{"d2"});
        // The delete itself was the first failure and the send started by the reload the second,
        // so the pause has gone from 2 to 4 seconds.
        QTRY_COMPARE(page.controller().retryDelayMs(), 4000);

        deleteReply = 200;
        page.controller().retryNowIfWaiting();
        QTRY_VERIFY(page.storage().pendingChanges().isEmpty());

        deleteReply = 400;
        // A refusal, here 400, is thrown to the caller and not stored, since sending it again
        // would bring the same answer.
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(page.controller().deleteSearchKept("d2")));
        QVERIFY(page.storage().pendingChanges().isEmpty());
    }

    // A pass that starts while a delete is on its way (a reload of the list
    // does that) leaves it to the send that has it: sent twice, the second
    // could arrive after an undelete and delete the search again.
    void aChangeOnItsWayIsNotSentAgain()
    {
        Page page(m_server);
        int deletes = 0;
        // Holds the task begun inside the handler, so that it lives on after the handler returns
        // and can be awaited once the delete is done.
        std::optional<QCoro::Task<void>> pass;
        m_server.setHandler([&](const RecordedRequest& r) {
            if (r.method != QLatin1String("DELETE"))
                return TestReply::json(Json::array());
            // The pass starts while the first delete is still unanswered, so the change is on disk
            // and being sent at the same time. Reading only the disk, the pass would send it a
            // second time.
            if (++deletes == 1)
                pass.emplace(page.controller().sendPendingChanges());
            return TestReply::json(Json::object());
        });
        QVERIFY(runTask(page.controller().deleteSearchKept("d1")));
        QVERIFY(pass);
        // The pass has to finish before the count is checked, or a late second delete would be
        // missed.
        runTask(std::move(*pass));
        QCOMPARE(deletes, 1);
        QVERIFY(page.storage().pendingChanges().isEmpty());

        // A change still waiting after a failed send is the pass's to send.
        deletes = 0;
        bool down = true;
        m_server.setHandler([&](const RecordedRequest& r) {
            if (r.method != QLatin1String("DELETE"))
                return TestReply::json(Json::array());
            ++deletes;
            return down ? TestReply(503, QByteArray(R"({"message":"busy"})")) : TestReply::json(Json::object());
        });
        // The 503 ends this send, so the change is no longer on its way and the next pass may take
        // it.
        QVERIFY(runTask(page.controller().deleteSearchKept("d2")));
        QCOMPARE(page.storage().pendingChanges().size(), 1);
        down = false;
        runTask(page.controller().sendPendingChanges());
        // One delete is the failed send and the other the pass. A mark left over from the failed
        // send would keep the count at 1.
        QCOMPARE(deletes, 2);
        QVERIFY(page.storage().pendingChanges().isEmpty());
    }

    // A new search whose save point could not reach the server is marked and
    // saved by the retry, which says nothing more.
    void anUnreachedNewSearchIsSavedByTheRetry()
    {
        Page page(m_server);
        bool down = true;
        // `down` is captured by reference, so clearing it later brings the server back without a
        // new handler.
        m_server.setHandler([&down](const RecordedRequest&) { return down ? TestReply::dropped() : savedAs("srv-9"); });
        const QString placeholder = newUnsavedListingId();
        page.controller().setActiveListingId(placeholder);
        page.controller().recordActiveListing(placeholder, kCtx, {row("5", 1)});
        QCOMPARE(runTask(page.controller().saveActiveListingIfPending()), std::nullopt);
        // The mark is filed under the placeholder, the only id the listing has so far, and must go
        // once the listing has a server id.
        QCOMPARE(page.controller().state().unsavedNotes.value(placeholder), kSearchNotSavedNote);
        QCOMPARE(page.errors.size(), 1);

        down = false;
        page.controller().retryNowIfWaiting();
        QTRY_COMPARE(page.controller().state().activeListingId, std::optional<QString>("srv-9"));
        QVERIFY(page.controller().state().unsavedNotes.isEmpty());
        QVERIFY(!page.storage().read());
        // Still the one error from the save point: the retry does its work without a further
        // report.
        QCOMPARE(page.errors.size(), 1);
    }

    // A rename of a new listing typed while its create is on its way, or
    // between a create that went unanswered and its retry, is sent to the
    // server's id once the create lands; without one nothing more is sent.
    void aRenameTypedDuringACreateIsSentAfterIt_data()
    {
        QTest::addColumn<QString>("when");
        QTest::newRow("while the create is on its way") << QStringLiteral("in flight");
        QTest::newRow("before the retry of an unanswered create") << QStringLiteral("before retry");
        QTest::newRow("not renamed") << QString();
    }
    void aRenameTypedDuringACreateIsSentAfterIt()
    {
        QFETCH(QString, when);
        Page page(m_server);
        const QString placeholder = newUnsavedListingId();
        const QString typed = QStringLiteral("Typed meanwhile");
        // Does what typing a name does: sets the title in the list, then records the rename by id.
        // At this point the id is still the placeholder, so the stored change has to be moved to
        // srv-7 once the create is answered.
        auto rename = [&page, placeholder, typed] {
            SavedSearchList list = page.searches().state();
            for (SavedSearchModel& s : list)
                if (s.id == placeholder)
                    s.title = typed;
            page.searches().setAll(list);
            page.controller().recordRename(placeholder);
        };
        // Only the "before retry" row starts with the server down; in the other two the first
        // create gets an answer.
        bool down = when == QLatin1String("before retry");
        m_server.setHandler([&](const RecordedRequest&) {
            if (down)
                return TestReply::dropped();
            // The request being answered is already recorded, so a count of 1 means the first
            // create. Later saves do not type the name again.
            if (when == QLatin1String("in flight") && savesOf(m_server.requests()).size() == 1)
                rename();
            return savedAs("srv-7");
        });
        page.controller().setActiveListingId(placeholder);
        page.controller().recordActiveListing(placeholder, kCtx, {row("5", 1)});
        if (down) {
            QCOMPARE(runTask(page.controller().saveActiveListingIfPending()), std::nullopt);
            rename();
            QCOMPARE(page.searches().state().first().title, typed);
            down = false;
            page.controller().retryNowIfWaiting();
        } else {
            QCOMPARE(runTask(page.controller().saveActiveListingIfPending()), std::optional<QString>("srv-7"));
        }
        QTRY_COMPARE(page.controller().state().activeListingId, std::optional<QString>("srv-7"));
        if (when.isEmpty()) {
            // Gives an unwanted second save time to arrive before the count is checked.
            QTest::qWait(100);
            QCOMPARE(savesOf(m_server.requests()).size(), 1);
            return;
        }
        // An empty pending list is not enough, as the last request could still be the create. A
        // create has no id in its body, so value() gives null there and the wait goes on until a
        // save names srv-7.
        QTRY_VERIFY(page.storage().pendingChanges().isEmpty() &&
                    (*savesOf(m_server.requests()).last().json()).value("id", Json()) == Json("srv-7"));
        const Json last = *savesOf(m_server.requests()).last().json();
        QVERIFY(last["title"] == Json(toStd(typed)));
        QCOMPARE(idsOf(page.searches().state()), (QStringList{"srv-7"}));
        QCOMPARE(page.searches().state().first().title, typed);
        // The number of saves differs between rows, since dropped creates count too. The test
        // therefore only checks that it stops growing.
        const int sent = savesOf(m_server.requests()).size();
        QTest::qWait(100);
        QCOMPARE(savesOf(m_server.requests()).size(), sent);
    }

    // A new listing left stored by a logout or a restart whose save did not
    // get through: its owner's next list load shows it as not saved yet and
    // sends it, after which it is listed under the server's id; another
    // user's load neither shows nor sends it.
    void aListingLeftFromBeforeIsListedAndSentForItsOwner_data()
    {
        QTest::addColumn<qint64>("loadedFor");
        QTest::newRow("its owner") << qint64(42);
        QTest::newRow("another user") << qint64(43);
    }
    void aListingLeftFromBeforeIsListedAndSentForItsOwner()
    {
        QFETCH(qint64, loadedFor);
        MemoryPreferenceStore disk;
        const QString placeholder = newUnsavedListingId();
        {
            // This session records the listing for user 42 and ends without a save, leaving the
            // snapshot and its owner on the shared store.
            Page before(m_server, 42, &disk);
            before.controller().recordActiveListing(placeholder, kCtx, {row("5", 1)});
            before.container.reset(); // no save point ran
        }
        m_server.setHandler([](const RecordedRequest& r) {
            if (r.method == QLatin1String("GET"))
                return TestReply::json(Json::array({Json{{"id", "r1"}, {"title", "Yard"}, {"user_id", "42"},
                                                         {"created_at", "2024-05-01T18:05:09Z"}, {"is_active", 1}}}));
            return savedAs("srv-5");
        });
        Page page(m_server, loadedFor, &disk);
        runTask(page.searches().fetch());
        // For user 43 the snapshot stays on disk untouched, so its owner can still get it later.
        if (loadedFor != 42) {
            QCOMPARE(idsOf(page.searches().state()), (QStringList{"r1"}));
            QVERIFY(page.controller().state().unsavedNotes.isEmpty());
            QTest::qWait(2500); // past the retry's first pause
            QVERIFY(savesOf(m_server.requests()).isEmpty());
            QVERIFY(page.storage().read());
            return;
        }
        // The load puts the stored listing ahead of the server's entries, under its placeholder
        // and with the mark, so the owner sees it before it is sent.
        QCOMPARE(idsOf(page.searches().state()), (QStringList{placeholder, "r1"}));
        QCOMPARE(page.controller().state().unsavedNotes.value(placeholder), kSearchNotSavedNote);
        // Polled because the send follows the load in the background. After it the entry keeps its
        // place at the front and only its id changes.
        QTRY_COMPARE(idsOf(page.searches().state()), (QStringList{"srv-5", "r1"}));
        QCOMPARE(savesOf(m_server.requests()).size(), 1);
        QVERIFY(page.controller().state().unsavedNotes.isEmpty());
        QVERIFY(!page.storage().read());
    }

    void pendingChangesReadBackAndSkipUnreadableEntries()
    {
        MemoryPreferenceStore prefs;
        // Of the five entries two can be read. b has no request, c has a kind that is not known,
        // and d gives user_id as text. Each is skipped alone, without losing a and e. The stored
        // kind "delete" is read as Kind::remove.
        prefs.setString(kPendingSearchChangesPreferenceKey,
                        QStringLiteral(R"([{"kind":"rename","id":"a","user_id":1,"request":{"title":"A"},"outcome":"refused"},)"
                                       R"({"kind":"rename","id":"b","user_id":1},{"kind":"move","id":"c","user_id":1},)"
                                       R"({"kind":"delete","id":"d","user_id":"1"},{"kind":"delete","id":"e","user_id":2}])"));
        ActiveListingStorage storage(prefs);
        const QList<PendingSearchChange> all = storage.pendingChanges();
        QCOMPARE(all.size(), 2);
        QCOMPARE(all.at(0).outcome, PendingSearchChange::Outcome::refused);
        QCOMPARE(all.at(1).kind, PendingSearchChange::Kind::remove);
        // The list of all changes spans accounts; this one is limited to a user, and only e
        // belongs to user 2.
        QCOMPARE(storage.pendingChangesOf(2).size(), 1);
        // A delete replaces the rename of the same search.
        PendingSearchChange del;
        del.kind = PendingSearchChange::Kind::remove;
        del.searchId = QStringLiteral("a");
        del.userId = 1;
        // A change is put in place of the one for the same user and search, so user 1 still has
        // one entry afterwards. Keeping both would send a rename for a search that is to be
        // deleted.
        storage.putPendingChange(del);
        QCOMPARE(storage.pendingChangesOf(1).size(), 1);
        QCOMPARE(storage.pendingChangesOf(1).first().kind, PendingSearchChange::Kind::remove);
        // Text that does not parse gives an empty list, not an exception, so a damaged store does
        // not stop the page.
        prefs.setString(kPendingSearchChangesPreferenceKey, QStringLiteral("not json"));
        QVERIFY(storage.pendingChanges().isEmpty());
    }

    // The entry is expired by the helper's default and no listing is stored, so leaving the page
    // has nothing to save and no id to expire.
    void flushWithNothingLiveSendsNoExpiry()
    {
        Page page(m_server);
        page.searches().setAll({saved("old")});
        runTask(ActiveListingController::disposeFlush(*page.container));
        QVERIFY(m_server.requests().isEmpty());
    }

    void flushEndsQuietlyWhenTheContainerGoes()
    {
        // Held by pointer and reset only in part: the container goes during the test, while the
        // clock, store and network state it borrowed stay until the end.
        auto page = std::make_unique<Page>(m_server);
        const QString id = newUnsavedListingId();
        page->controller().recordActiveListing(id, kCtx, {row("5", 1)});
        m_server.setHandler([&](const RecordedRequest&) {
            // Destroys the container while the flush waits for this very reply. When the flush
            // resumes, it must notice this before it reads a provider.
            page->container.reset();
            return savedAs("srv-6");
        });
        LogCapture log;
        runTask(ActiveListingController::disposeFlush(*page->container));
        // runTask passes on exceptions, so reaching this line already shows that the flush ended
        // normally. The log line shows that it took the path for a container that is gone.
        QVERIFY(log.contains(QStringLiteral("[IPS-SAVE] dispose(): container disposed mid-flight (non-fatal): ")));
        // The save is the only request. With the container gone, the flush does not go on to the
        // expiry.
        QCOMPARE(m_server.requests().size(), 1);
    }

private:
    // One server for the whole run; init() clears what the tests leave in it. A Page takes the
    // base address from it when it is built.
    LoopbackHttpServer m_server;
};

FERROLYN_TEST_GUILESS_MAIN(TestActiveListing)
#include "tst_active_listing.moc"
