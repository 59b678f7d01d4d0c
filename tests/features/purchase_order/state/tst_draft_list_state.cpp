/*
 * Exercises the list of purchase order drafts against a loopback server: the first load, quiet
 * refreshes, realtime events and local edits all end in one shared list. Quotes and purchase
 * orders come from separate replies and may share an id, so entries are told apart by id and type
 * together. Much of the testing concerns timing, such as a draft saved while a reply is on its way
 * or between the load and the joining of the realtime topic. The last part of the path is
 * fetchPoDraftLines, which picks its request's source from the list entry.
 */
#include "core/network/network_providers.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/purchase_order/services/draft_lines.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/draft_list_load_failure.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "core/config/runtime_client.h"
#include "core/realtime/realtime_channel_manager.h"
#include "features/auth_onboarding/catalogue_realtime_fixture.h"
#include "support/async_test.h"
#include "support/log_capture.h"
#include "support/loopback_api_client.h"

#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;

namespace {

// The default stamp is the same for all rows, so a refresh that repeats a row counts as equal and
// not as newer. The name "Job " plus the id tells server data from local edits.
Json row(const std::string& id, const char* type, const char* stamp = "2026-03-01 10:00:00")
{
    return Json{{"id", id}, {"order_type", type}, {"buyer_internal_po", "Job " + id}, {"time_stamp", stamp}};
}

// The server's lambda reads quotes, pos and failLists at the time of each request, so a test
// changes the next reply by assigning to them. They are declared before the server that uses them,
// and the container comes after both the server and the user it refers to.
struct DraftListRig {
    AppNetworkState network;
    Json quotes = Json::array({row("q1", "QUOTE"), row("q2", "QUOTE")});
    Json pos = Json::array({row("p1", "PO")});
    bool failLists = false;
    // Runs while a list request is being answered (a save landing meanwhile).
    std::function<void()> whileAnswering;
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        // The exchange empties the hook before running it, so it fires for one request only,
        // although loading the list takes more than one.
        if (whileAnswering)
            std::exchange(whileAnswering, nullptr)();
        if (failLists)
            return TestReply::json(Json{{"message", "down"}}, 503);
        return TestReply::json(r.path.endsWith(QLatin1String("/pos")) ? pos : quotes);
    }};
    std::shared_ptr<ValueNotifier<std::optional<PostLoginUser>>> user =
        std::make_shared<ValueNotifier<std::optional<PostLoginUser>>>(std::optional<PostLoginUser>(buyer(7)));
    ProviderContainer container{{
        apiClientProvider.overrideWith(
            [this](Ref&) { return std::make_shared<ApiClient>(ferrolyn::test::apiClientOn(server, network)); }),
        currentUserProvider.overrideWithValue(user),
    }};
    std::optional<QString> openQuote;
    std::optional<QString> openPo;
    QStringList reloads;

    static PostLoginUser buyer(std::int64_t id)
    {
        PostLoginUser u;
        u.userId = id;
        u.type = QStringLiteral("BUYER");
        return u;
    }

    // Returns the notifier once its first load has finished. Repeated calls reach the same
    // notifier until the provider is invalidated. Code that runs during that load must read the
    // provider itself, since waiting here would wait for the reply it is holding up.
    PoDraftsNotifier& list()
    {
        PoDraftsNotifier& n = container.read(poDraftsProvider);
        // The open draft is asked for through a callback, so setting openQuote or openPo later
        // takes effect without installing anything again. Reloads are just recorded, as "quote:"
        // or "po:" plus the id.
        n.setOpenDraftAccess({[this](PoMode m) { return m == PoMode::Quote ? openQuote : openPo; },
                              [this](PoMode m, QString id) -> QCoro::Task<void> {
                                  reloads << (m == PoMode::Quote ? QStringLiteral("quote:") : QStringLiteral("po:")) + id;
                                  co_return;
                              }});
        test::runTask(n.loaded());
        return n;
    }
};

// Writes the list as "id/type" in its own order, so a comparison also checks where an entry was
// placed.
QStringList entries(const PoDraftsNotifier& n)
{
    QStringList out;
    for (const auto& d : n.state().drafts)
        out << d.id + QLatin1Char('/') + poDraftOrderTypeToJson(d.orderType);
    return out;
}

// A local draft with nothing but an id and a type; it carries no time stamp and no name, so tests
// that need to recognise a copy give it a name.
PoDraftModel draft(const QString& id, PoDraftOrderType type = PoDraftOrderType::Quote)
{
    PoDraftModel d;
    d.id = id;
    d.orderType = type;
    return d;
}

} // namespace

class TestDraftListState : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void loadsAndFailedLoadGivesEmptyList()
    {
        DraftListRig rig;
        // Quotes come before purchase orders after a first load, each in the order of its reply.
        QCOMPARE(entries(rig.list()), (QStringList{"q1/QUOTE", "q2/QUOTE", "p1/PO"}));

        DraftListRig failing;
        failing.failLists = true;
        test::LogCapture log;
        PoDraftsNotifier& n = failing.list();
        // A failed load still counts as loaded. The empty list alone does not tell a failure from
        // a user without drafts, which is why the separate flag is checked too.
        QVERIFY(n.state().loaded);
        QVERIFY(n.state().drafts.empty());
        QVERIFY(log.contains(QStringLiteral("fetchAllDrafts() failed (resolving to empty list)")));
        QVERIFY(!rig.container.read(poDraftsLoadFailedProvider).state());
        // The empty list is marked as a failure until a refresh gets through.
        QVERIFY(failing.container.read(poDraftsLoadFailedProvider).state());
        // The lists still fail at this point, so a refresh that does not get through must leave
        // the flag set.
        test::runTask(n.refreshQuietly());
        QVERIFY(failing.container.read(poDraftsLoadFailedProvider).state());
        failing.failLists = false;
        test::runTask(n.refreshQuietly());
        QVERIFY(!failing.container.read(poDraftsLoadFailedProvider).state());
        // Sorted first because only the contents matter here, not where the refresh places rows
        // that are new to an empty list.
        QStringList merged = entries(n);
        merged.sort();
        QCOMPARE(merged, (QStringList{"p1/PO", "q1/QUOTE", "q2/QUOTE"}));

        // One row that is not an object fails the whole reply.
        DraftListRig malformed;
        // The junk sits among the purchase orders, yet the well-formed quotes are not listed
        // either.
        malformed.pos = Json::array({row("p1", "PO"), Json("junk")});
        QVERIFY(malformed.list().state().drafts.empty());
        QVERIFY(malformed.container.read(poDraftsLoadFailedProvider).state());
        // Signing out forgets it.
        malformed.list().clear();
        QVERIFY(!malformed.container.read(poDraftsLoadFailedProvider).state());
    }

    void listEventShapesMerge_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QStringList>("expected");
        const QString n1 = QString::fromStdString(row("n1", "QUOTE").dump());
        // This row has no time stamp and is applied nonetheless: rows from an event are not
        // weighed by age, unlike those of a quiet refresh.
        const QString q1 = QString::fromStdString(Json{{"id", "q1"}, {"order_type", "QUOTE"}, {"buyer_internal_po", "Renamed"}}.dump());
        // An unknown draft goes to the front while a known one is replaced where it stands, so n1
        // leads and q1 stays ahead of q2.
        QTest::addRow("payload _json") << QStringLiteral(R"({"payload":{"_json":[%1,%2]}})").arg(n1, q1)
                                       << QStringList{"n1/QUOTE", "q1/QUOTE", "q2/QUOTE", "p1/PO"};
        QTest::addRow("_json") << QStringLiteral(R"({"_json":[%1]})").arg(n1)
                               << QStringList{"n1/QUOTE", "q1/QUOTE", "q2/QUOTE", "p1/PO"};
        QTest::addRow("payload row") << QStringLiteral(R"({"payload":%1})").arg(q1)
                                     << QStringList{"q1/QUOTE", "q2/QUOTE", "p1/PO"};
        QTest::addRow("bare row") << n1 << QStringList{"n1/QUOTE", "q1/QUOTE", "q2/QUOTE", "p1/PO"};
        QTest::addRow("old small payload") << R"({"payload":{}})" << QStringList{"q1/QUOTE", "q2/QUOTE", "p1/PO"};
        // A number and a row with nothing but a numeric id are passed over one by one, whereas a
        // bad row in a loaded reply rejects the whole reply.
        QTest::addRow("bad rows skipped, good kept")
            << QStringLiteral(R"({"_json":[7,{"id":12},%1]})").arg(n1) << QStringList{"n1/QUOTE", "q1/QUOTE", "q2/QUOTE", "p1/PO"};
    }
    void listEventShapesMerge()
    {
        QFETCH(QString, payload);
        QFETCH(QStringList, expected);
        DraftListRig rig;
        PoDraftsNotifier& n = rig.list();
        // The capture starts after the load, so it holds what handling the event logs.
        test::LogCapture log;
        n.handleEvent(QStringLiteral("updatedDraftOrderList"), Json::parse(toStd(payload)));
        QCOMPARE(entries(n), expected);
        // Row contents stay out of the log.
        QVERIFY(!log.contains(QStringLiteral("Job n1")));
        QVERIFY(!log.contains(QStringLiteral("Renamed")));
        // The comparison above has matched the list with the expected one, so the position of q1
        // in the expected list is also its index among the drafts.
        if (payload.contains(QLatin1String("Renamed")))
            QCOMPARE(n.state().drafts[expected.indexOf(QStringLiteral("q1/QUOTE"))].buyerInternalPo,
                     QStringLiteral("Renamed"));
    }

    // Every list event with rows purges all local-id placeholders, the open one too.
    void listEventPurgesEveryLocalPlaceholder()
    {
        DraftListRig rig;
        PoDraftsNotifier& n = rig.list();
        n.upsertLocal(draft(QStringLiteral("local-open")));
        n.upsertLocal(draft(QStringLiteral("local-stale"), PoDraftOrderType::Po));
        rig.openQuote = QStringLiteral("local-open");
        // The event names only q2, which is already listed, so the placeholders are not replaced
        // by anything; having rows at all is what purges them.
        n.handleEvent(QStringLiteral("updatedDraftOrderList"), Json{{"payload", row("q2", "QUOTE")}});
        QCOMPARE(entries(n), (QStringList{"q1/QUOTE", "q2/QUOTE", "p1/PO"}));

        // An event without rows changes nothing, not even placeholders.
        n.upsertLocal(draft(QStringLiteral("local-new")));
        n.handleEvent(QStringLiteral("updatedDraftOrderList"), Json{{"payload", Json::object()}});
        QVERIFY(entries(n).contains(QStringLiteral("local-new/QUOTE")));
    }

    void unconvertedQuoteDropsItsPoEntryAndReloadsOpenDraft()
    {
        DraftListRig rig;
        // c1 is listed in both modes, the state after a quote was turned into a purchase order.
        rig.quotes = Json::array({row("c1", "QUOTE"), row("q2", "QUOTE")});
        rig.pos = Json::array({row("c1", "PO")});
        PoDraftsNotifier& n = rig.list();
        rig.openQuote = QStringLiteral("c1");
        Json back = row("c1", "QUOTE");
        back["buyer_internal_po"] = "Back to quote";
        // The quote row for c1 drops the purchase order entry of the same id and, as c1 is the
        // open quote, asks for it to be reloaded.
        n.handleEvent(QStringLiteral("updatedDraftOrderList"), back);
        QCOMPARE(entries(n), (QStringList{"c1/QUOTE", "q2/QUOTE"}));
        // The reload may come after handleEvent has returned, hence the retry.
        QTRY_COMPARE(rig.reloads, QStringList{"quote:c1"});

        // Once suppressed, the same event must not reload the open draft. Pending events are run
        // before the count is checked, so that a late reload would be seen.
        n.suppressReselect(QStringLiteral("c1"));
        n.handleEvent(QStringLiteral("updatedDraftOrderList"), back);
        QCoreApplication::processEvents();
        QCOMPARE(rig.reloads.size(), 1);
    }

    void draftDeletedRemovesBothModes_data()
    {
        QTest::addColumn<QString>("payload");
        QTest::addColumn<QStringList>("expected");
        // c1 is removed as quote and as purchase order by the one id, and q2 goes with it, leaving
        // p1.
        QTest::addRow("id list") << R"({"payload":{"id":["c1","q2"]}})" << QStringList{"p1/PO"};
        // The number 404 is accepted but matches no draft, so nothing changes.
        QTest::addRow("numbers as text") << R"({"id":[404]})" << QStringList{"c1/QUOTE", "q2/QUOTE", "c1/PO", "p1/PO"};
        // A bare id outside a list is ignored even though c1 exists.
        QTest::addRow("not a list") << R"({"id":"c1"})" << QStringList{"c1/QUOTE", "q2/QUOTE", "c1/PO", "p1/PO"};
    }
    void draftDeletedRemovesBothModes()
    {
        QFETCH(QString, payload);
        QFETCH(QStringList, expected);
        DraftListRig rig;
        rig.quotes = Json::array({row("c1", "QUOTE"), row("q2", "QUOTE")});
        rig.pos = Json::array({row("c1", "PO"), row("p1", "PO")});
        PoDraftsNotifier& n = rig.list();
        n.handleEvent(QStringLiteral("draft-deleted"), Json::parse(toStd(payload)));
        QCOMPARE(entries(n), expected);
    }

    void upsertLocalPlacesAndPromotes()
    {
        DraftListRig rig;
        PoDraftsNotifier& n = rig.list();
        n.upsertLocal(draft(QStringLiteral("local-a")));
        // A new local quote is placed at the head of the list.
        QCOMPARE(entries(n).first(), QStringLiteral("local-a/QUOTE"));
        PoDraftModel renamed = draft(QStringLiteral("q2"));
        renamed.buyerInternalPo = QStringLiteral("Edited");
        // A known id is updated in place, so q2 keeps its position behind q1.
        n.upsertLocal(renamed);
        QCOMPARE(entries(n), (QStringList{"local-a/QUOTE", "q1/QUOTE", "q2/QUOTE", "p1/PO"}));
        QCOMPARE(n.state().drafts[2].buyerInternalPo, QStringLiteral("Edited"));
        // The second argument names the local id that the saved draft replaces: srv-a takes the
        // place of local-a, and there is no second entry.
        n.upsertLocal(draft(QStringLiteral("srv-a")), QStringLiteral("local-a"));
        QCOMPARE(entries(n), (QStringList{"srv-a/QUOTE", "q1/QUOTE", "q2/QUOTE", "p1/PO"}));
        n.removeById(QStringLiteral("p1"), PoMode::Purchase);
        // Removal needs both id and mode to match. q1 is a quote, so removing it as a purchase
        // order does nothing.
        n.removeById(QStringLiteral("q1"), PoMode::Purchase);
        QCOMPARE(entries(n), (QStringList{"srv-a/QUOTE", "q1/QUOTE", "q2/QUOTE"}));
    }

    // Upserts made while the first load is on its way are kept over it: a row
    // its reply lacks stays (a promoted id in place of its local one), a row
    // the reply has is the server's, and one removed meanwhile stays gone.
    void upsertsBeforeTheFirstLoadAreKeptOverIt()
    {
        DraftListRig rig;
        // Runs while the first request of the load is being answered, so these changes meet a list
        // that has no server rows yet.
        rig.whileAnswering = [&rig] {
            PoDraftsNotifier& n = rig.container.read(poDraftsProvider);
            PoDraftModel saved = draft(QStringLiteral("s9"));
            saved.buyerInternalPo = QStringLiteral("Saved while loading");
            n.upsertLocal(saved);
            PoDraftModel stale = draft(QStringLiteral("q2"));
            stale.buyerInternalPo = QStringLiteral("Stale copy");
            n.upsertLocal(stale);
            n.upsertLocal(draft(QStringLiteral("local-a")));
            n.upsertLocal(draft(QStringLiteral("srv-a")), QStringLiteral("local-a"));
            n.upsertLocal(draft(QStringLiteral("gone")));
            n.removeById(QStringLiteral("gone"), PoMode::Quote);
        };
        PoDraftsNotifier& n = rig.list();
        // srv-a was added after s9 and so stands ahead of it, and both precede the server's rows.
        // The name check below shows that q2 is the server's "Job q2" and not the stale copy.
        QCOMPARE(entries(n), (QStringList{"srv-a/QUOTE", "s9/QUOTE", "q1/QUOTE", "q2/QUOTE", "p1/PO"}));
        QCOMPARE(n.state().drafts[1].buyerInternalPo, QStringLiteral("Saved while loading"));
        QCOMPARE(n.state().drafts[3].buyerInternalPo, QStringLiteral("Job q2"));
    }

    // New rows and rows with a newer time stamp apply; older or equal rows leave the
    // entry alone; gone entries go unless local or suppressed.
    void quietRefreshMergesByTimeStamp()
    {
        DraftListRig rig;
        rig.quotes = Json::array({row("q1", "QUOTE"), row("q2", "QUOTE"), row("q3", "QUOTE")});
        PoDraftsNotifier& n = rig.list();
        n.upsertLocal(draft(QStringLiteral("local-x")));
        // The next reply lacks both q2 and q3; the suppression is what keeps q3 while q2 goes.
        n.suppressReselect(QStringLiteral("q3"));
        rig.openPo = QStringLiteral("p1");

        // Stamped a day after the listed q1, so it applies; the p1 row below is stamped a month
        // before the listed one and must not.
        Json newer = row("q1", "QUOTE", "2026-03-02 09:00:00");
        newer["buyer_internal_po"] = "Newer";
        Json older = row("p1", "PO", "2026-02-01 00:00:00");
        older["buyer_internal_po"] = "Older";
        rig.quotes = Json::array({newer, row("n1", "QUOTE")});
        rig.pos = Json::array({older});
        test::LogCapture log;
        test::runTask(n.refreshQuietly());
        // n1 is new and goes to the front, local-x stays although the server does not know it, q1
        // is updated in place, and q2 is gone.
        QCOMPARE(entries(n), (QStringList{"n1/QUOTE", "local-x/QUOTE", "q1/QUOTE", "q3/QUOTE", "p1/PO"}));
        QCOMPARE(n.state().drafts[2].buyerInternalPo, QStringLiteral("Newer"));
        QCOMPARE(n.state().drafts[4].buyerInternalPo, QStringLiteral("Job p1"));
        // p1 is open, but its older row was not applied, so there is nothing to reload.
        QVERIFY(rig.reloads.isEmpty());
        // The reply holds three rows, q1, n1 and p1. Of these n1 is new and q1 changed, while the
        // one gone is q2; the local and the suppressed entry are not counted as gone.
        QVERIFY(log.contains(QStringLiteral("[PoDraftsResync] 3 drafts: 1 new, 1 changed, 1 gone")));
    }

    // The list the reply was made from predates a draft saved meanwhile: that
    // draft stays, while one listed before the request and missing is gone.
    void quietRefreshKeepsADraftSavedWhileItWasOnTheWay()
    {
        DraftListRig rig;
        PoDraftsNotifier& n = rig.list();
        PoDraftModel saved = draft(QStringLiteral("s9"));
        saved.buyerInternalPo = QStringLiteral("Just saved");
        // The draft is added while the refresh is being answered, so it was not listed when the
        // request went out, and its absence from the reply says nothing about it.
        rig.whileAnswering = [&n, saved] { n.upsertLocal(saved); };
        rig.quotes = Json::array({row("q1", "QUOTE")});
        test::LogCapture log;
        test::runTask(n.refreshQuietly());
        QCOMPARE(entries(n), (QStringList{"s9/QUOTE", "q1/QUOTE", "p1/PO"}));
        // The two drafts are the reply's q1 and p1, and the one gone is q2. s9 is kept without
        // being counted.
        QVERIFY(log.contains(QStringLiteral("[PoDraftsResync] 2 drafts: 0 new, 0 changed, 1 gone")));

        // Listed when the next request goes out and missing from its reply: gone.
        test::runTask(n.refreshQuietly());
        // s9 has an ordinary id, so unlike a local placeholder it is protected for that one
        // refresh only.
        QCOMPARE(entries(n), (QStringList{"q1/QUOTE", "p1/PO"}));
    }

    void quietRefreshSkipsSellersAndKeepsListOnFailure()
    {
        DraftListRig rig;
        PoDraftsNotifier& n = rig.list();
        const int before = rig.server.requests().size();
        // The seller has the same user id as the buyer, so the type alone must stop the request.
        PostLoginUser seller = DraftListRig::buyer(7);
        seller.type = QStringLiteral("SELLER");
        rig.user->set(seller);
        test::runTask(n.refreshQuietly());
        QCOMPARE(rig.server.requests().size(), before);

        rig.user->set(DraftListRig::buyer(7));
        rig.failLists = true;
        // A failed refresh keeps the list as it was, in contrast to a failed first load, which
        // leaves it empty.
        test::runTask(n.refreshQuietly());
        QCOMPARE(entries(n), (QStringList{"q1/QUOTE", "q2/QUOTE", "p1/PO"}));

        // A malformed row fails the refresh too: nothing is dropped as gone.
        rig.failLists = false;
        // The reply also lacks q2. Had the good row been merged by itself, q2 would have been
        // dropped as gone.
        rig.quotes = Json::array({row("q1", "QUOTE"), Json::array()});
        test::runTask(n.refreshQuietly());
        QCOMPARE(entries(n), (QStringList{"q1/QUOTE", "q2/QUOTE", "p1/PO"}));
    }

    void linesSourceComesFromTheListEntry_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("source");
        // The source follows the entry found for both id and mode: PO for a purchase order,
        // QUOTE-ARCHIVED for a converted quote. Without a matching entry it is QUOTE, even when
        // the mode asked for is Purchase.
        QTest::addRow("quote") << "q1" << int(PoMode::Quote) << "QUOTE";
        QTest::addRow("purchase order") << "p1" << int(PoMode::Purchase) << "PO";
        QTest::addRow("converted quote") << "c1" << int(PoMode::Quote) << "QUOTE-ARCHIVED";
        QTest::addRow("entry of the other mode") << "p1" << int(PoMode::Quote) << "QUOTE";
        QTest::addRow("not listed") << "zz" << int(PoMode::Purchase) << "QUOTE";
        // An empty source marks the case where no request may be sent at all.
        QTest::addRow("local id, no request") << "local-9" << int(PoMode::Quote) << "";
    }
    void linesSourceComesFromTheListEntry()
    {
        QFETCH(QString, id);
        QFETCH(int, mode);
        QFETCH(QString, source);
        DraftListRig rig;
        Json converted = row("c1", "QUOTE");
        converted["is_converted"] = true;
        rig.quotes = Json::array({row("q1", "QUOTE"), converted});
        // The entries must be loaded before the lines are fetched, because the source is read from
        // them.
        rig.list();
        // Forgets the requests of the load, so the count and the path below concern the lines
        // request alone.
        rig.server.clear();
        test::runTask(fetchPoDraftLines(rig.container, id, PoMode(mode)));
        if (source.isEmpty()) {
            QVERIFY(rig.server.requests().isEmpty());
            return;
        }
        QCOMPARE(rig.server.requests().size(), 1);
        QCOMPARE(rig.server.requests().front().path, QStringLiteral("/buyer/drafts/%1/lines").arg(id));
        QCOMPARE(rig.server.requests().front().query.queryItemValue(QStringLiteral("source")), source);
    }

    // A draft saved between the first load and the join reaches the list once
    // the topic is joined; the fetch runs once, not on every status.
    void firstJoinFetchesWhatTheLoadMissed()
    {
        // Declared before the rig, so it outlives the rig's container and the list connected to
        // it.
        test::RealtimeFixture rt;
        DraftListRig rig;
        ClientConfig client;
        client.id = QStringLiteral("t1");
        // The tenant id is part of the topic: t1 and user 7 give "user:t1:7", the topic used for
        // the broadcast below.
        rig.container.read(clientConfigProvider).set(client);
        PoDraftsNotifier& n = rig.list();
        // Added after the load has finished, so only a further fetch can bring "gap" into the
        // list.
        rig.quotes = Json::array({row("q1", "QUOTE"), row("q2", "QUOTE"), row("gap", "QUOTE")});
        // Counts requests for the purchase orders alone. Quotes are asked for separately, so
        // counting both would give more than one for a single fetch.
        const auto listFetches = [&] {
            int count = 0;
            for (const RecordedRequest& r : rig.server.requests())
                count += r.path.endsWith(QLatin1String("/pos")) ? 1 : 0;
            return count;
        };
        const int before = listFetches();
        n.connectRealtime(7);
        // Connecting does not change the list by itself; "gap" appears only after the status has
        // become connected.
        QCOMPARE(entries(n), (QStringList{"q1/QUOTE", "q2/QUOTE", "p1/PO"}));
        rt.clock.advance(1500);
        QTRY_COMPARE(n.realtimeStatus(), std::optional(RealtimeConnStatus::connected));
        QTRY_COMPARE(entries(n), (QStringList{"gap/QUOTE", "q1/QUOTE", "q2/QUOTE", "p1/PO"}));
        QCOMPARE(listFetches(), before + 1);

        // An event after the join applies without another fetch.
        rt.server.broadcast(QStringLiteral("user:t1:7"), QStringLiteral("draft-deleted"),
                            Json{{"id", Json::array({"gap"})}});
        QTRY_COMPARE(entries(n), (QStringList{"q1/QUOTE", "q2/QUOTE", "p1/PO"}));
        // Leaves time for an unwanted fetch to show up before the count is compared.
        QTest::qWait(50);
        QCOMPARE(listFetches(), before + 1);

        // The next list finds the topic still joined for the same events (another
        // subscriber holds it): no status comes, so it fetches at once.
        RealtimeChannelManager other({QStringLiteral("updatedDraftOrderList"), QStringLiteral("draft-deleted")},
                                     [](const QString&, const Json&) {}, QStringLiteral("Other"));
        // This second subscriber keeps the topic joined when the list's provider is invalidated on
        // the next line.
        other.connect(QStringLiteral("user:t1:7"));
        rig.container.invalidate(poDraftsProvider);
        PoDraftsNotifier& next = rig.list();
        // Changed after the new list has loaded, so "late" can only come from the fetch made on
        // connecting. q2 is missing from that reply and drops out.
        rig.quotes = Json::array({row("q1", "QUOTE"), row("late", "QUOTE")});
        next.connectRealtime(7);
        QTRY_COMPARE(entries(next), (QStringList{"late/QUOTE", "q1/QUOTE", "p1/PO"}));
    }

    void clearEmptiesTheList()
    {
        DraftListRig rig;
        PoDraftsNotifier& n = rig.list();
        n.clear();
        // A cleared list still counts as loaded, so it reads as empty and not as waiting for its
        // first reply.
        QVERIFY(n.state().loaded);
        QVERIFY(n.state().drafts.empty());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestDraftListState)
#include "tst_draft_list_state.moc"
