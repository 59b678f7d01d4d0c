/*
 * Checks how orders are split into groups, how one is selected by its PO number, and how viewed
 * orders are counted and saved. The first class covers the grouping functions and the pending
 * selection, the second the badge notifier. Both use a faked service that can hold a fetch or a
 * save open, which lets a test act in the middle of the call and then release it. The badge has to
 * be hydrated before it marks anything, and its saves go out one at a time.
 */
#include "features/seller_orders/seller_order_groups.h"
#include "features/seller_orders/viewed_orders_badge.h"

#include "support/async_test.h"
#include "support/ids_of.h"
#include "seller_orders_fakes.h"

#include <QTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Uses one text as both id and PO number, so the expected lists below can name an order by a
// single letter. By default the order is pending and not hidden.
SellerOrder inState(const char* id, int stateId, const QString& claimedBy = kSellerPending, bool hidden = false)
{
    SellerOrder o = offer(id, id, claimedBy);
    o.stateId = stateId;
    o.isOrderHidden = hidden;
    return o;
}

} // namespace

class TestSellerOrderGroups : public QObject {
    Q_OBJECT
private slots:
    void availMinutes_data()
    {
        QTest::addColumn<QByteArray>("reference");
        QTest::addColumn<int>("minutes");
        QTest::addRow("text 30") << QByteArray(R"({"general_settings":{"seller_avail_in_minutes":"30"}})") << 30;
        QTest::addRow("number 30") << QByteArray(R"({"general_settings":{"seller_avail_in_minutes":30}})") << 30;
        // Only whole minutes are accepted. 30.5 is not cut to 30 but treated like a missing
        // setting, which gives 60.
        QTest::addRow("text 30.5") << QByteArray(R"({"general_settings":{"seller_avail_in_minutes":"30.5"}})") << 60;
        QTest::addRow("empty text") << QByteArray(R"({"general_settings":{"seller_avail_in_minutes":""}})") << 60;
        QTest::addRow("missing member") << QByteArray(R"({"general_settings":{}})") << 60;
        QTest::addRow("no settings") << QByteArray(R"({})") << 60;
    }
    void availMinutes()
    {
        QFETCH(QByteArray, reference);
        QFETCH(int, minutes);
        const Json map = Json::parse(reference.toStdString());
        QCOMPARE(sellerAvailInMinutes(&map), minutes);
        // A null pointer, meaning no reference data at all, gives the same default of 60.
        QCOMPARE(sellerAvailInMinutes(nullptr), 60);
    }

    void slicesAndGroups_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("preferences");
        QTest::addColumn<QStringList>("filtered");
        QTest::addColumn<QStringList>("all");
        // Only a and b are pending and visible. State 4 is the preferred one, so a goes to the
        // filtered group and b, in state 9, to the rest.
        QTest::addRow("preview with preferences") << int(SellerOrderMode::preview) << true << QStringList{"a"} << QStringList{"b"};
        // With the preferences switched off the state list is ignored: nothing is filtered and
        // both orders land in the second group.
        QTest::addRow("preview without preferences") << int(SellerOrderMode::preview) << false << QStringList{} << QStringList{"a", "b"};
        QTest::addRow("claim skips hidden claimable") << int(SellerOrderMode::claim) << true << QStringList{"c"} << QStringList{};
        // Hidden orders are taken whatever their claim state: d is claimable and e is pending.
        QTest::addRow("delete keeps every hidden") << int(SellerOrderMode::delete_) << false << QStringList{} << QStringList{"d", "e"};
    }
    void slicesAndGroups()
    {
        QFETCH(int, mode);
        QFETCH(bool, preferences);
        QFETCH(QStringList, filtered);
        QFETCH(QStringList, all);
        const std::vector<SellerOrder> orders{inState("a", 4), inState("b", 9), inState("c", 4, kSellerReadyToClaim),
                                              inState("d", 4, kSellerReadyToClaim, true), inState("e", 9, kSellerPending, true)};
        SellerShipmentPreferences prefs{{4}, preferences};
        const SellerOrderGroups groups = sellerOrderGroups(orders, SellerOrderMode(mode), prefs);
        QCOMPARE(idsOf(groups.filtered), filtered);
        QCOMPARE(idsOf(groups.all), all);
    }

    void prevNextStaysInsideItsGroup()
    {
        SellerOrderGroups groups;
        groups.filtered = {offer("1", "1"), offer("2", "2")};
        groups.all = {offer("3", "3"), offer("4", "4")};
        auto n = sellerOrderPrevNext(groups.filtered[1], groups);
        QCOMPARE(n.previous->id, QStringLiteral("1"));
        QVERIFY(!n.next); // not the first of "All"
        n = sellerOrderPrevNext(groups.all[0], groups);
        QVERIFY(!n.previous);
        QCOMPARE(n.next->id, QStringLiteral("4"));
        // An order that is in neither group has no neighbours, and asking for them is not an
        // error.
        n = sellerOrderPrevNext(offer("9", "9"), groups);
        QVERIFY(!n.previous && !n.next);
    }

    void pendingPoSelectsOnceTheListLoads()
    {
        SellerOrdersRig rig;
        rig.service->orders = {offer("1", "S1"), offer("2", "S2")};
        // Keeps the fetch open so that the selection is requested while the list is still loading.
        rig.service->holdFetch = true;
        ProviderContainer container{rig.overrides()};
        auto selection = container.watch(selectedSellerOrderIdProvider);
        auto fetch = startTask(container.read(sellerOrdersProvider).fetch(7));
        container.read(pendingSellerOrderPoProvider).set(QStringLiteral("S2"));
        // The fetch is already running at this point. Resolving must take the PO number at once
        // but wait for that list before it can turn S2 into an id.
        auto resolve = startTask(resolvePendingSellerOrder(container));
        QVERIFY(!container.read(pendingSellerOrderPoProvider).state()); // consumed at once
        QVERIFY(!selection->state());
        // Ends the held fetch. Both tasks finish afterwards through the event loop, hence the
        // waiting check on the next line.
        rig.service->heldFetches.front()->release.complete();
        QTRY_VERIFY(resolve->done && fetch->done);
        QCOMPARE(selection->state(), std::optional<QString>(QStringLiteral("2")));

        container.read(pendingSellerOrderPoProvider).set(QStringLiteral("S9"));
        runTask(resolvePendingSellerOrder(container));
        // No order has the PO number S9, so the earlier selection stays instead of being cleared.
        QCOMPARE(selection->state(), std::optional<QString>(QStringLiteral("2")));
    }
};

class TestViewedOrdersBadge : public QObject {
    Q_OBJECT
private slots:
    void beforeHydrationNothingIsMarkedAndEverythingCounts()
    {
        SellerOrdersRig rig;
        ProviderContainer container{rig.overrides()};
        ViewedOrdersBadgeNotifier& badge = container.read(viewedOrdersBadgeProvider);
        const std::vector<SellerOrder> orders{offer("1", "S1"), offer("2", "S2", kSellerReadyToClaim)};
        // No hydrate came before this call, so the stored list is unknown. Marking now must
        // neither change the state nor send a save that would replace that list.
        badge.markViewed(SellerOrderMode::preview, orders);
        QVERIFY(badge.state().viewed.isEmpty());
        QVERIFY(rig.service->saves.empty());
        QCOMPARE(sellerBadgeCounts(orders, badge.state().viewed), (SellerBadgeCounts{1, 1}));
    }

    void marksOnlyTheModesClaimStateAndPrunesGoneOrders()
    {
        SellerOrdersRig rig;
        ProviderContainer container{rig.overrides()};
        ViewedOrdersBadgeNotifier& badge = container.read(viewedOrdersBadgeProvider);
        // GONE matches none of the orders below and must be pruned. S1 is pending, so claim mode
        // does not mark it, but it stays because its order still exists.
        badge.hydrate(QStringList{"GONE", "S1"});
        SellerOrder hiddenPending = offer("3", "S3");
        hiddenPending.isOrderHidden = true;
        const std::vector<SellerOrder> orders{offer("1", "S1"), offer("2", "S2", kSellerReadyToClaim), hiddenPending};
        badge.markViewed(SellerOrderMode::claim, orders);
        // S2 is the only claimable order, so it is the one that claim mode adds.
        QCOMPARE(badge.state().viewed, (QStringList{"S1", "S2"}));
        QCOMPARE(sellerBadgeCounts(orders, badge.state().viewed), (SellerBadgeCounts{1, 0})); // hidden S3 still counts
        runTask(badge.idle());
        QCOMPARE(rig.service->saves.back(), (QStringList{"S1", "S2"}));

        // An order that turns claimable after being seen in preview is not new.
        std::vector<SellerOrder> later = orders;
        later[0].claimedBy = kSellerReadyToClaim;
        // Viewed entries are PO numbers without a mode. S1 therefore stays seen when its claim
        // state changes, and the claim count remains 0.
        QCOMPARE(sellerBadgeCounts(later, badge.state().viewed).claim, 0);
        badge.markViewed(SellerOrderMode::delete_, orders);
        // Delete mode marks nothing, so the single save from the claim call is still the only one.
        QCOMPARE(rig.service->saves.size(), std::size_t(1));
    }

    void overlappingSavesSendTheNewestListLast()
    {
        SellerOrdersRig rig;
        rig.service->holdSaves = true;
        ProviderContainer container{rig.overrides()};
        ViewedOrdersBadgeNotifier& badge = container.read(viewedOrdersBadgeProvider);
        // No stored list still counts as hydrated; without this call the marks below would be
        // ignored.
        badge.hydrate(std::nullopt);
        badge.markViewed(SellerOrderMode::preview, {offer("1", "S1")});
        badge.markViewed(SellerOrderMode::preview, {offer("1", "S1"), offer("2", "S2")});
        badge.markViewed(SellerOrderMode::preview, {offer("1", "S1"), offer("2", "S2"), offer("3", "S3")});
        // The first save is held, so the second and third marks have to wait behind it.
        QCOMPARE(rig.service->saves.size(), std::size_t(1)); // one in flight
        rig.service->heldSaves.front()->release.complete();
        QTRY_COMPARE(rig.service->saves.size(), std::size_t(2));
        // The two waiting marks become one save with the newest list; the list of just S1 and S2
        // is never sent.
        QCOMPARE(rig.service->saves.back(), (QStringList{"S1", "S2", "S3"}));
        rig.service->heldSaves.back()->release.complete();
        runTask(badge.idle());
        QCOMPARE(rig.service->saves.size(), std::size_t(2));
    }

    void logoutForgetsTheListAndItsPendingSave()
    {
        SellerOrdersRig rig;
        rig.service->holdSaves = true;
        ProviderContainer container{rig.overrides()};
        ViewedOrdersBadgeNotifier& badge = container.read(viewedOrdersBadgeProvider);
        badge.hydrate(std::nullopt);
        badge.markViewed(SellerOrderMode::preview, {offer("1", "A1")});
        // The first save, with A1, is in flight and held, so this longer list is waiting when
        // clear is called.
        badge.markViewed(SellerOrderMode::preview, {offer("1", "A1"), offer("2", "A2")});
        badge.clear();
        QVERIFY(badge.state().viewed.isEmpty());
        QVERIFY(!badge.state().hydrated);
        // The save in flight cannot be taken back and has to end before the notifier can become
        // idle.
        rig.service->heldSaves.front()->release.complete();
        runTask(badge.idle());
        QCOMPARE(rig.service->saves.size(), std::size_t(1)); // the leaving user's later list is not sent

        // The next seller's first save holds only their own orders.
        rig.service->holdSaves = false;
        // Hydrating again starts the next user's list. New marks are added after the stored ones,
        // which gives B9 and then B8, with no trace of A1 or A2.
        badge.hydrate(QStringList{"B9"});
        badge.markViewed(SellerOrderMode::preview, {offer("9", "B9"), offer("8", "B8")});
        runTask(badge.idle());
        QCOMPARE(rig.service->saves.back(), (QStringList{"B9", "B8"}));
    }

    void countsFollowTheLiveList()
    {
        SellerOrdersRig rig;
        rig.service->orders = {offer("1", "S1"), offer("2", "S2", kSellerReadyToClaim)};
        ProviderContainer container{rig.overrides()};
        // Watching starts before the fetch, so the counts must update themselves when the orders
        // arrive.
        auto counts = container.watch(sellerBadgeCountsProvider);
        runTask(container.read(sellerOrdersProvider).fetch(7));
        QCOMPARE(counts->state(), (SellerBadgeCounts{1, 1}));
        container.read(viewedOrdersBadgeProvider).hydrate(QStringList{"S2"});
        // S2 is the claimable order. Hydrating alone brings the claim count from 1 to 0, with no
        // new fetch.
        QCOMPARE(counts->state(), (SellerBadgeCounts{1, 0}));
    }
};

// One program runs both test classes, one after the other, on a single application object that
// must exist first because the tests rely on its event loop. Each class object lives in its own
// block and is gone before the next one starts.
FERROLYN_TEST_OWN_MAIN(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int status = 0;
    {
        TestSellerOrderGroups t;
        // qExec returns a non-zero value when tests fail. Combining the results with OR keeps a
        // failure of the first class even if the second passes.
        status |= QTest::qExec(&t, argc, argv);
    }
    {
        TestViewedOrdersBadge t;
        status |= QTest::qExec(&t, argc, argv);
    }
    return status;
}
#include "tst_seller_order_groups.moc"
