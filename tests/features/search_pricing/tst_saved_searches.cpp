/*
 * Drives the saved search list through its notifier, with real HTTP and socket traffic to loopback
 * servers and a clock moved by hand. A Holder wires the notifier to a service, a catalogue
 * mapping, a remote update notifier and a load error, and counts the list changes. Broadcasts are
 * only queued when they arrive, so a test has to run the clock's due work before it looks at the
 * list. Fetches go through the HTTP server, whose handler each test sets first. The last tests
 * cover the stored active listing, whose clearing depends on both an id and a version.
 */
#include "core/network/session_recovery.h"
#include "core/realtime/realtime_channel_manager.h"
#include "features/auth_onboarding/catalogue_realtime_fixture.h"
#include "features/search_pricing/providers/saved_searches_provider.h"
#include "features/search_pricing/services/active_listing_storage.h"
#include "support/async_test.h"
#include "support/ids_of.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QTest>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;
using ferrolyn::test::idsOf;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::RealtimeFixture;
using ferrolyn::test::runTask;
using ferrolyn::test::TestReply;

namespace {

// The id and then the extra keys are laid over a default search with one line for product 12.
// merge_patch lets the extra win and replaces arrays whole, so an extra with its own "products"
// drops the product 12 line instead of adding to it.
Json searchJson(const QString& id, const char* extra = "{}")
{
    Json j = Json::parse(R"({"created_at":"2024-05-01T18:05:09Z","products":[{"product_id":12,"domestic_material_only":0}]})");
    j["id"] = toStd(id);
    j.merge_patch(Json::parse(extra));
    return j;
}

SavedSearchModel search(const QString& id, const char* extra = "{}")
{
    return SavedSearchModel::fromJson(searchJson(id, extra));
}

// A holder with a fake clock for its later merges and a loopback backend.
struct Holder {
    // Clock and server are borrowed: a test declares them before its Holder, so that they are
    // destroyed after it.
    FakeClock& clock;
    LoopbackHttpServer& server;
    AppNetworkState state;
    ProductMapping mapping;
    RemoteSavedSearchUpdateNotifier remote;
    ValueNotifier<QString> loadError{QString()};
    // Read through a callback at each question, not copied into the notifier's dependencies.
    // connect() takes up a topic only for this user id.
    std::optional<qint64> signedIn = 42;
    // Members are destroyed in reverse order: the listener goes first, then the notifier, then the
    // service and the values the notifier points to. Moving the notifier above them would leave it
    // with dangling references during teardown.
    std::unique_ptr<SearchPricingService> service;
    std::unique_ptr<SavedSearchesNotifier> notifier;
    // setAll() counts as a change too, so tests set this back to 0 after their setup.
    int changes = 0;
    ListenerHandle listening;

    Holder(FakeClock& c, LoopbackHttpServer& s) : clock(c), server(s)
    {
        service = std::make_unique<SearchPricingService>(ferrolyn::test::apiClientOn(server, state));
        SavedSearchesNotifier::Deps deps;
        // These callbacks and the pointers below refer to this very Holder, so it must stay where
        // it was built.
        deps.service = [this]() -> const SearchPricingService& { return *service; };
        deps.productMapping = [this] { return mapping; };
        deps.remoteUpdates = &remote;
        deps.loadError = &loadError;
        deps.scheduler = &clock;
        deps.signedInUserId = [this] { return signedIn; };
        notifier = std::make_unique<SavedSearchesNotifier>(std::move(deps));
        listening = notifier->listen([this](const SavedSearchList&, const SavedSearchList&) { ++changes; });
    }
};

} // namespace

class TestSavedSearches : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The server is shared by all
    // of them and the recovery state lives outside the class, so both are reset here to keep one
    // test's leftovers out of the next.
    void init()
    {
        QVERIFY(m_server.ok());
        m_server.clear();
        resetSessionRecoveryForTesting();
    }

    void onlyTheBuyersOwnTopicChangesTheList()
    {
        RealtimeFixture rt;
        Holder h(rt.clock, m_server);
        h.notifier->setAll({search("7"), search("8")});

        // The signed-in id is 42, so a connect for 99 must leave the topic unset; the same call
        // with 42 then gives "saved-search:t1:42".
        h.notifier->connect(99, QStringLiteral("t1")); // not the signed-in buyer
        QVERIFY(!h.notifier->topic());
        h.notifier->connect(42, QStringLiteral("t1"));
        QCOMPARE(h.notifier->topic(), std::optional<QString>(QStringLiteral("saved-search:t1:42")));
        // Time stands still in the fixture unless it is moved, while the socket traffic is real.
        // Hence the step by hand first and the QTRY polling after it.
        rt.clock.advance(1500);
        QTRY_VERIFY(rt.server.receivedWithEvent("phx_join").size() == 1);
        QTRY_VERIFY(realtimeTopicIsOpen(QStringLiteral("saved-search:t1:42")));
        QTRY_COMPARE(h.notifier->status(), std::optional<RealtimeConnStatus>(RealtimeConnStatus::connected));

        // Another user's topic and another user's search on the own topic change nothing.
        rt.server.broadcast(QStringLiteral("saved-search:t1:99"), QStringLiteral("removedSavedSearchProducts"),
                            Json::parse(R"({"removed_ids":["7","8"]})"));
        // The topic is the buyer's own, but the payload's user_id "99" is not 42, so the topic
        // alone does not make an update acceptable.
        rt.server.broadcast(QStringLiteral("saved-search:t1:42"), QStringLiteral("updatedSavedSearchProducts"),
                            searchJson("7", R"({"title":"FOREIGN","user_id":"99"})"));
        // Sent last, it marks the end: once its title shows up, the removal sent before it has had
        // its turn, and finding both ids still there means something.
        rt.server.broadcast(QStringLiteral("saved-search:t1:42"), QStringLiteral("updatedSavedSearchProducts"),
                            searchJson("7", R"({"title":"Mine","user_id":42})"));
        QTRY_VERIFY([&] {
            // The message arrives at an unknown real moment and its merge then waits on the fake
            // clock, so due work is run at each poll and not once beforehand.
            rt.clock.runDue();
            return !h.notifier->state().isEmpty() && h.notifier->state().at(0).title == QLatin1String("Mine");
        }());
        QCOMPARE(idsOf(h.notifier->state()), (QStringList{"7", "8"}));
        QCOMPARE(h.remote.state()->id, QStringLiteral("7"));

        h.notifier->clear();
        QVERIFY(!h.notifier->topic());
        QVERIFY(h.notifier->state().isEmpty());
    }

    void mergesRunLaterInOrder()
    {
        FakeClock clock;
        Holder h(clock, m_server);
        h.notifier->connect(42, QStringLiteral("t1"));
        h.notifier->setAll({search("12"), search("15"), search("20")});
        h.changes = 0;
        // One id is a number and one a text, and both must match the list's text ids. The ids sit
        // inside a "payload" envelope here, while the next broadcast has them at the top level.
        h.notifier->onBroadcast(QStringLiteral("removedSavedSearchProducts"),
                                Json::parse(R"({"event":"x","payload":{"removed_ids":[12,"15"]}})"));
        h.notifier->onBroadcast(QStringLiteral("updatedSearchList"), Json::parse(R"({"updated_ids":[20]})"));
        QCOMPARE(h.changes, 0); // never inside the callback
        // The removal leaves only "20", then the second merge marks that one as expired: two
        // merges, two changes.
        clock.runDue();
        QCOMPARE(idsOf(h.notifier->state()), (QStringList{"20"}));
        QVERIFY(h.notifier->state().at(0).pricingExpired);
        QCOMPARE(h.changes, 2);

        // Already expired: no new list.
        h.notifier->onBroadcast(QStringLiteral("updatedSearchList"), Json::parse(R"({"updated_ids":["20"]})"));
        clock.runDue();
        QCOMPARE(h.changes, 2);
    }

    // Payloads that cannot be used leave the list as it is.
    void unusablePayloadsAreSkipped_data()
    {
        QTest::addColumn<QString>("event");
        QTest::addColumn<QByteArray>("message");
        // An update needs its id as text, unlike the id lists above, where the number 12 is
        // accepted.
        QTest::newRow("update without a text id") << "updatedSavedSearchProducts" << QByteArray(R"({"id":12})");
        QTest::newRow("update that cannot be read") << "updatedSavedSearchProducts" << QByteArray(R"({"id":"12","products":5})");
        QTest::newRow("removed ids not a list") << "removedSavedSearchProducts" << QByteArray(R"({"removed_ids":"12"})");
        QTest::newRow("updated ids a text") << "updatedSearchList" << QByteArray(R"({"updated_ids":"12"})");
        // The body would be a valid removal of "12"; only the event name keeps it from being
        // applied.
        QTest::newRow("another event") << "somethingElse" << QByteArray(R"({"removed_ids":["12"]})");
    }
    void unusablePayloadsAreSkipped()
    {
        QFETCH(QString, event);
        QFETCH(QByteArray, message);
        FakeClock clock;
        Holder h(clock, m_server);
        h.notifier->connect(42, QStringLiteral("t1"));
        // The list holds "12", the id used in the rows, so a payload applied by mistake would show
        // as a difference.
        const SavedSearchList before{search("no-id-Price-search-5"), search("12")};
        h.notifier->setAll(before);
        h.changes = 0;
        h.notifier->onBroadcast(event, Json::parse(message.toStdString()));
        clock.runDue();
        QCOMPARE(h.notifier->state(), before);
        QCOMPARE(h.changes, 0);
        QVERIFY(!h.remote.state());
    }

    // Saved by another client of the buyer: put first; it never takes the
    // place of the unsaved listing being worked on, and the page is not told.
    void anUnknownIdIsPutFirst()
    {
        FakeClock clock;
        Holder h(clock, m_server);
        h.notifier->connect(42, QStringLiteral("t1"));
        h.notifier->setAll({search("no-id-Price-search-5"), search("12")});
        h.notifier->onBroadcast(QStringLiteral("updatedSavedSearchProducts"),
                                Json{{"payload", searchJson("999", R"({"title":"From B"})")}});
        clock.runDue();
        // The unsaved listing moves from index 0 to 1 but stays in the list.
        QCOMPARE(idsOf(h.notifier->state()), (QStringList{"999", "no-id-Price-search-5", "12"}));
        QCOMPARE(h.notifier->state().at(0).title, QStringLiteral("From B"));
        QVERIFY(!h.remote.state());
    }

    void everyReplacementNotifiesAnew()
    {
        FakeClock clock;
        Holder h(clock, m_server);
        h.notifier->connect(42, QStringLiteral("t1"));
        h.notifier->setAll({search("a"), search("b")});
        int notes = 0;
        auto handle = h.remote.listen([&](const auto&, const auto&) { ++notes; });
        // Both broadcasts carry the same content and are queued before the clock runs. The second
        // replacement changes nothing in the search, yet its listeners must hear of it again, so
        // two notes are expected.
        for (int i = 0; i < 2; ++i)
            h.notifier->onBroadcast(QStringLiteral("updatedSavedSearchProducts"), Json{{"payload", searchJson("b", R"({"title":"new"})")}});
        clock.runDue();
        QCOMPARE(notes, 2);
        QCOMPARE(h.notifier->state().at(1).title, QStringLiteral("new"));
        // A replacement keeps its place: "b" is still second.
        QCOMPARE(idsOf(h.notifier->state()), (QStringList{"a", "b"}));
    }

    void nothingIsMergedBeforeConnect()
    {
        FakeClock clock;
        Holder h(clock, m_server);
        // There is no connect() here, so a removal that names an id in the list must have no
        // effect.
        h.notifier->setAll({search("12")});
        h.notifier->onBroadcast(QStringLiteral("removedSavedSearchProducts"), Json::parse(R"({"removed_ids":["12"]})"));
        clock.runDue();
        QCOMPARE(idsOf(h.notifier->state()), (QStringList{"12"}));
    }

    void linesFollowTheCataloguesDomesticFlag()
    {
        FakeClock clock;
        Holder h(clock, m_server);
        // Product 77 gets no catalogue row below, and its flag of 1 differs from the default 0, so
        // a reset would be noticed.
        const SavedSearchModel other = search("o", R"({"products":[{"product_id":77,"domestic_material_only":1}]})");
        h.notifier->setAll({search("s"), other});
        QVERIFY(!h.notifier->state().at(0).products.at(0).domesticMaterialOnly);

        auto rows = std::make_shared<ProductRows>();
        // The flag comes as the text "1" and the key is spelled "Product_ID", unlike in the
        // search's own lines; both forms have to be understood.
        rows->push_back(Json::parse(R"({"Product_ID":12,"domestic_material_only":"1"})"));
        h.mapping = productMappingFromList(rows);
        // Assigning the mapping tells nobody. This call makes the notifier apply it, turning the
        // line for product 12 from false to true.
        h.notifier->catalogueChanged();
        QVERIFY(h.notifier->state().at(0).products.at(0).domesticMaterialOnly);
        QCOMPARE(h.notifier->state().at(1), other); // no catalogue row: its own flag stays
    }

    void fetchReplacesOrKeeps()
    {
        FakeClock clock;
        Holder h(clock, m_server);
        h.notifier->setAll({search("old")});
        m_server.setHandler([](const RecordedRequest&) { return TestReply::json(Json{{"data", Json::array({searchJson("n1")})}}); });
        runTask(h.notifier->fetch());
        QCOMPARE(idsOf(h.notifier->state()), (QStringList{"n1"}));
        m_server.setHandler([](const RecordedRequest&) { return TestReply(500, "{}"); });
        // The failure reaches the caller, and the list from the last good load stays.
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(h.notifier->fetch()));
        QCOMPARE(idsOf(h.notifier->state()), (QStringList{"n1"}));
    }

    // A failed load is told (the list on screen may be empty only because of it),
    // and the next good load or a sign-out takes the message away.
    void aFailedLoadIsReportedUntilALoadSucceeds()
    {
        FakeClock clock;
        Holder h(clock, m_server);
        // The handler holds this by reference, so assigning a new value changes the next reply
        // without setting a handler again.
        int status = 500;
        m_server.setHandler([&status](const RecordedRequest&) {
            return status == 200 ? TestReply::json(Json{{"data", Json::array({searchJson("n1")})}}) : TestReply(status, "{}");
        });
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(h.notifier->fetch()));
        QVERIFY(h.notifier->state().isEmpty());
        QCOMPARE(h.loadError.state(), kSavedSearchLoadFailedMessage);

        status = 200;
        runTask(h.notifier->fetch());
        QCOMPARE(idsOf(h.notifier->state()), (QStringList{"n1"}));
        QVERIFY(h.loadError.state().isEmpty());

        status = 503;
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(h.notifier->fetch()));
        QCOMPARE(h.loadError.state(), kSavedSearchLoadFailedMessage);
        // Clearing stands for the sign-out: it removes the message without any successful load.
        h.notifier->clear();
        QVERIFY(h.loadError.state().isEmpty());
    }

    void signInFetchesThenJoinsEvenAfterAFailedFetch()
    {
        RealtimeFixture rt;
        Holder h(rt.clock, m_server);
        m_server.setHandler([](const RecordedRequest&) { return TestReply(500, "{}"); });
        h.notifier->setAll({search("kept")});
        // The 500 still comes out of the task, but the topic is set by then. A failed first load
        // must not cost the buyer the live updates.
        QVERIFY_THROWS_EXCEPTION(std::exception, runTask(startSavedSearchSync(*h.notifier, 42, QStringLiteral("t1"))));
        QCOMPARE(h.notifier->topic(), std::optional<QString>(QStringLiteral("saved-search:t1:42")));
        QCOMPARE(idsOf(h.notifier->state()), (QStringList{"kept"}));
        ClientConfig client;
        client.id = QStringLiteral("mardex");
        // Without a tenant id the client's id is the key, here "mardex"; once tenantId is "t-9",
        // that one wins.
        QCOMPARE(savedSearchTenantKey(client), QStringLiteral("mardex"));
        client.tenantId = QStringLiteral("t-9");
        QCOMPARE(savedSearchTenantKey(client), QStringLiteral("t-9"));
        h.notifier->clear();
    }

    void removeAndDeleted()
    {
        FakeClock clock;
        Holder h(clock, m_server);
        h.notifier->setAll({search("a"), search("b")});
        h.changes = 0;
        // An unknown id gives an empty result and no notification, while a known one hands back
        // the search that was taken out.
        QVERIFY(!h.notifier->remove(QStringLiteral("zz")));
        QCOMPARE(h.changes, 0);
        QCOMPARE(h.notifier->remove(QStringLiteral("a"))->id, QStringLiteral("a"));
        QCOMPARE(idsOf(h.notifier->state()), (QStringList{"b"}));

        DeletedSearchesNotifier deleted;
        deleted.add(search("a").asDeleted());
        QVERIFY(deleted.state().at(0).isDeleted);
        deleted.clear();
        QVERIFY(deleted.state().isEmpty());
    }

    void storageReads_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("present");
        QTest::newRow("an object") << R"({"id":"x"})" << true;
        QTest::newRow("a list") << "[1,2]" << false;
        QTest::newRow("blank") << "  " << false;
        QTest::newRow("not JSON") << "{oops" << false;
    }
    void storageReads()
    {
        QFETCH(QString, stored);
        QFETCH(bool, present);
        MemoryPreferenceStore prefs;
        // Written straight to the preference store, past the storage's own write(), because that
        // takes JSON and could not produce the broken texts.
        prefs.setString(kActiveListingPreferenceKey, stored);
        ActiveListingStorage storage(prefs);
        QCOMPARE(storage.read().has_value(), present);
    }

    // Clearing needs both the id and the version from a read. The version guards against a write
    // that came in between, the id against clearing another listing.
    void compareAndClearKeepsANewerSnapshot()
    {
        MemoryPreferenceStore prefs;
        ActiveListingStorage storage(prefs);
        storage.write(Json{{"id", "a"}});
        const auto read = storage.readVersioned();
        storage.write(Json{{"id", "b"}});
        // The version was read before "b" was written, so it is out of date and the newer snapshot
        // has to survive.
        QVERIFY(!storage.clearIfUnchanged(QStringLiteral("a"), read->version));
        QCOMPARE(storage.read()->value("id", ""), "b");
        const auto again = storage.readVersioned();
        QVERIFY(!storage.clearIfUnchanged(QStringLiteral("a"), again->version)); // another listing's snapshot
        // Now id and version both match what is stored, so the clear goes through and nothing is
        // left to read.
        QVERIFY(storage.clearIfUnchanged(QStringLiteral("b"), again->version));
        QVERIFY(!storage.read());
    }

private:
    LoopbackHttpServer m_server;
};

FERROLYN_TEST_MAIN(TestSavedSearches)
#include "tst_saved_searches.moc"
