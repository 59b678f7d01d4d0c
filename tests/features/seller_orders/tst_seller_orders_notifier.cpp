/*
 * Drives the seller's order list against fake services, fake channels and a clock moved by hand,
 * so replies, topic events and timers come at the moment a test picks. Notifier tests put a rig's
 * overrides into a ProviderContainer, read the notifier from it and either run its tasks to the
 * end or hold them halfway. The event rules are also tested without a notifier, as a function that
 * takes a list and a message and gives back an optional new list. Fields of the fake service, such
 * as orders or holdFetch, have to be set before the call they are meant to affect.
 */
#include "features/seller_orders/seller_orders_notifier.h"

#include "core/config/runtime_client.h"
#include "support/async_test.h"
#include "seller_orders_fakes.h"

#include <QTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

Json parse(const char* text)
{
    return Json::parse(text);
}

// Keeps list order and duplicates, so one comparison with the expected numbers also catches a row
// that moved or was added twice.
QStringList posOf(const std::vector<SellerOrder>& orders)
{
    QStringList out;
    for (const SellerOrder& o : orders)
        out << o.buyerPoNumber;
    return out;
}

// Lets a held call go on and gives the event loop one pass. The waiting task may need more passes
// than that, which is why callers still wait with QTRY_VERIFY on its done flag.
void release(const std::shared_ptr<HeldCall>& call)
{
    call->release.complete();
    QCoreApplication::processEvents();
}

} // namespace

// Each private slot is a test, and a slot ending in _data fills the rows for the slot of the same
// name. Q_OBJECT stands in a .cpp here, so the .moc include at the end has to stay.
class TestSellerOrdersNotifier : public QObject {
    Q_OBJECT
private slots:
    void loadsAndJoinsBothTopicsAndClearLeavesThem()
    {
        SellerOrdersRig rig;
        rig.service->orders = {offer("1", "S100")};
        ProviderContainer container{rig.overrides()};
        // The second value is the tenant id, and it is the part that shows up in the topic names:
        // tenant t-9 and user 7 give po-claims:t-9 and user:t-9:7.
        container.read(clientConfigProvider).set(ClientConfig{QStringLiteral("acme"), QStringLiteral("t-9")});
        SellerOrdersNotifier& notifier = container.read(sellerOrdersProvider);
        // Before the first fetch the state is already data with an empty list, not loading, and no
        // topic is joined. clear() has to lead back to exactly this state.
        QVERIFY(notifier.state().hasData());
        QVERIFY(notifier.state().orders.empty());
        QVERIFY(rig.channels->tenantTopic.isEmpty());

        runTask(notifier.fetch(7));
        QCOMPARE(posOf(notifier.state().orders), QStringList{"S100"});
        QCOMPARE(rig.channels->tenantTopic, QStringLiteral("po-claims:t-9"));
        QCOMPARE(rig.channels->userTopic, QStringLiteral("user:t-9:7"));

        notifier.clear();
        QVERIFY(notifier.state().hasData());
        QVERIFY(notifier.state().orders.empty());
        QVERIFY(rig.channels->tenantTopic.isEmpty());
        QVERIFY(rig.channels->userTopic.isEmpty());
    }

    void logoutDuringTheFirstLoadKeepsTheLeavingUsersOrdersAndTopicsOut()
    {
        SellerOrdersRig rig;
        rig.service->orders = {offer("1", "S100")};
        rig.service->holdFetch = true;
        ProviderContainer container{rig.overrides()};
        SellerOrdersNotifier& notifier = container.read(sellerOrdersProvider);
        // The task runs up to its first wait as soon as it is started, so the phase is already
        // loading on the next line and the held call is there for front().
        auto run = startTask(notifier.fetch(7));
        QCOMPARE(notifier.state().phase, SellerOrdersState::Phase::loading);
        // The order matters: clear() comes while the reply is still held, so the fetch wakes up
        // after the logout. It must notice that and neither store S100 nor join the topics of user
        // 7.
        notifier.clear();
        release(rig.service->heldFetches.front());
        QTRY_VERIFY(run->done);
        QVERIFY(notifier.state().hasData());
        QVERIFY(notifier.state().orders.empty());
        QVERIFY(rig.channels->tenantTopic.isEmpty());
        QVERIFY(rig.channels->userTopic.isEmpty());
    }

    void failedLoadIsAnErrorAndEventsWaitForAList()
    {
        SellerOrdersRig rig;
        rig.service->holdFetch = true;
        ProviderContainer container{rig.overrides()};
        SellerOrdersNotifier& notifier = container.read(sellerOrdersProvider);
        auto run = startTask(notifier.fetch(7));
        // Set before the release, because the held call decides between reply and exception when
        // it is let go.
        rig.service->heldFetches.front()->failWith = [] { throw std::runtime_error("offline"); };
        release(rig.service->heldFetches.front());
        QTRY_VERIFY(run->done);
        QCOMPARE(notifier.state().phase, SellerOrdersState::Phase::error);
        QVERIFY(!rig.channels->tenantTopic.isEmpty()); // joined anyway
        // With no loaded list there is nothing to apply an offer to. Taking S200 here would show a
        // one-row list as if it were the whole one.
        rig.channels->handler(SellerOrderTopic::tenant, QStringLiteral("newPoAdded"),
                              parse(R"({"payload":{"po_data":{"id":"2","buyer_po_number":"S200"}}})"));
        QVERIFY(notifier.state().orders.empty());
        // Without a list the claim ends as failure and sends nothing. That differs from a loaded
        // list that lacks the order, where the answer is orderUnavailable.
        QCOMPARE(runTask(notifier.claimOrder(QStringLiteral("2"))), SellerClaimResult::failure);
        QVERIFY(rig.service->claimed.isEmpty());
    }

    void eventsChangeTheList_data()
    {
        QTest::addColumn<int>("topic");
        QTest::addColumn<QString>("event");
        QTest::addColumn<QByteArray>("message");
        QTest::addColumn<QStringList>("expectedPos");
        QTest::addColumn<QStringList>("expectedClaimedBy");
        const int tenant = int(SellerOrderTopic::tenant);
        const int user = int(SellerOrderTopic::user);
        // Both starting rows are pending, so a row expecting these two lists says that the event
        // changed nothing.
        const QStringList both{"S1", "S2"};
        const QStringList pending{"PENDING", "PENDING"};
        QTest::addRow("new offer appended") << tenant << "newPoAdded" << QByteArray(R"({"payload":{"po_data":{"id":"3","buyer_po_number":"S3","claimed_by":"PENDING"}}})")
                                            << QStringList{"S1", "S2", "S3"} << QStringList{"PENDING", "PENDING", "PENDING"};
        // Duplicates are recognised by PO number, not by id: id 9 is new but S2 is listed. The
        // listed row also keeps PENDING, so a repeated offer does not act as an update.
        QTest::addRow("a listed PO is not added again") << tenant << "newPoAdded" << QByteArray(R"({"payload":{"po_data":{"id":"9","buyer_po_number":"S2","claimed_by":"READY_TO_CLAIM"}}})") << both << pending;
        QTest::addRow("without po_data nothing") << tenant << "newPoAdded" << QByteArray(R"({"payload":{}})") << both << pending;
        QTest::addRow("ready to claim") << tenant << "newPoToClaim" << QByteArray(R"({"payload":{"buyer_po_number":"S2"}})") << both << QStringList{"PENDING", "READY_TO_CLAIM"};
        // When the payload key is absent the message itself is read as the payload.
        QTest::addRow("message itself without payload") << tenant << "newPoToClaim" << QByteArray(R"({"buyer_po_number":"S1"})") << both << QStringList{"READY_TO_CLAIM", "PENDING"};
        QTest::addRow("accepted by someone") << tenant << "poAccepted" << QByteArray(R"({"payload":{"buyer_po_number":"S1"}})") << QStringList{"S2"} << QStringList{"PENDING"};
        // A cancel may name its order under po_number instead of buyer_po_number.
        QTest::addRow("cancel by po_number") << tenant << "poCancel" << QByteArray(R"({"payload":{"po_number":"S2"}})") << QStringList{"S1"} << QStringList{"PENDING"};
        QTest::addRow("cancel with empty PO") << tenant << "poCancel" << QByteArray(R"({"payload":{"buyer_po_number":""}})") << both << pending;
        QTest::addRow("update of an unlisted PO") << tenant << "updatePurchaseOrderInfo" << QByteArray(R"({"payload":{"buyer_po_number":"S7","claimed_by":"READY_TO_CLAIM"}})") << both << pending;
        // A payload that is present but not an object does not fall back to the whole message; the
        // event is ignored.
        QTest::addRow("payload as text is dropped") << tenant << "newPoToClaim" << QByteArray(R"({"payload":"S1"})") << both << pending;
        // The number 1 is not turned into text here, unlike the claim reply further down, where a
        // numeric buyer_internal_po is accepted.
        QTest::addRow("numeric PO is dropped") << tenant << "poAccepted" << QByteArray(R"({"payload":{"buyer_po_number":1}})") << both << pending;
        // The same message as in the accepted row, but on the other topic. The topic is part of
        // the rule, so S1 stays listed.
        QTest::addRow("claim events do not come on the user topic") << user << "poAccepted" << QByteArray(R"({"payload":{"buyer_po_number":"S1"}})") << both << pending;
        // The numeric id makes the offer unreadable, and it is left out whole instead of being
        // added with a blank id.
        QTest::addRow("unreadable offer is dropped") << tenant << "newPoAdded" << QByteArray(R"({"payload":{"po_data":{"id":3,"buyer_po_number":"S3"}}})") << both << pending;
    }
    void eventsChangeTheList()
    {
        QFETCH(int, topic);
        QFETCH(QString, event);
        QFETCH(QByteArray, message);
        QFETCH(QStringList, expectedPos);
        QFETCH(QStringList, expectedClaimedBy);
        const std::vector<SellerOrder> list{offer("1", "S1"), offer("2", "S2")};
        const auto next = applySellerOrderEvent(list, SellerOrderTopic(topic), event, Json::parse(message.toStdString()));
        // An empty optional means that the event changed nothing, and the starting list then
        // stands in for the result. Rows that expect no change therefore pass with an empty
        // optional as well as with an equal list.
        const std::vector<SellerOrder>& result = next ? *next : list;
        QCOMPARE(posOf(result), expectedPos);
        QStringList claimed;
        for (const SellerOrder& o : result)
            claimed << o.claimedBy;
        QCOMPARE(claimed, expectedClaimedBy);
    }

    // The claim topic is shared by every seller of the tenant; its copy of a
    // row knows nothing of this seller's own removal or viewing.
    void sharedUpdateKeepsTheSellersOwnFlags_data()
    {
        QTest::addColumn<int>("topic");
        QTest::addColumn<QByteArray>("payload");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<bool>("viewed");
        QTest::addRow("tenant copy without flags") << int(SellerOrderTopic::tenant) << QByteArray(R"({"buyer_po_number":"S1","city":"Austin"})") << true << true;
        QTest::addRow("tenant copy with false flags") << int(SellerOrderTopic::tenant) << QByteArray(R"({"buyer_po_number":"S1","city":"Austin","is_order_hidden":false,"is_order_view":false})") << true << true;
        // The seller's own topic is allowed to change the flags, but only those it names: hidden
        // goes from true to false, while viewed is absent from the payload and stays true.
        QTest::addRow("own topic may restore") << int(SellerOrderTopic::user) << QByteArray(R"({"buyer_po_number":"S1","city":"Austin","is_order_hidden":false})") << false << true;
    }
    void sharedUpdateKeepsTheSellersOwnFlags()
    {
        QFETCH(int, topic);
        QFETCH(QByteArray, payload);
        QFETCH(bool, hidden);
        QFETCH(bool, viewed);
        SellerOrder row = offer("1", "S1");
        // Both flags start as true, so a tenant copy that resets them to false, or to a default,
        // is noticed.
        row.isOrderHidden = true;
        row.isOrderView = true;
        row.zip = QStringLiteral("77002");
        Json message = Json::object();
        message["payload"] = Json::parse(payload.toStdString());
        const auto next = applySellerOrderEvent({row}, SellerOrderTopic(topic), QStringLiteral("updatePurchaseOrderInfo"), message);
        QVERIFY(next);
        QCOMPARE(next->at(0).city, QStringLiteral("Austin"));
        QCOMPARE(next->at(0).zip, QStringLiteral("77002")); // what the event leaves out stays
        QCOMPARE(next->at(0).isOrderHidden, hidden);
        QCOMPARE(next->at(0).isOrderView, viewed);
    }

    void userTopicMirrorsHideAndRestore()
    {
        const std::vector<SellerOrder> list{offer("1", "S1"), offer("2", "S2")};
        // This event finds its row by id, not by PO number: id 2 hides S2 and leaves S1 visible.
        auto next = applySellerOrderEvent(list, SellerOrderTopic::user, QStringLiteral("poPreviewListRefresh"),
                                          parse(R"({"payload":{"id":"2","hide":true}})"));
        QVERIFY(next);
        QVERIFY(!next->at(0).isOrderHidden);
        QVERIFY(next->at(1).isOrderHidden);
        // Without a hide value the event gives no new list. Reading the missing value as false
        // would restore an order that the seller had hidden.
        QVERIFY(!applySellerOrderEvent(list, SellerOrderTopic::user, QStringLiteral("poPreviewListRefresh"),
                                       parse(R"({"payload":{"id":"2"}})")));
    }

    // The refresh's reply may have been read before an event that arrived
    // while it ran; the event must not be lost.
    void quietRefreshReappliesWhatArrivedMeanwhile()
    {
        SellerOrdersRig rig;
        rig.service->orders = {offer("1", "S1"), offer("2", "S2")};
        ProviderContainer container{rig.overrides()};
        SellerOrdersNotifier& notifier = container.read(sellerOrdersProvider);
        runTask(notifier.fetch(7));

        // Turned on after the first load, so that only the refresh is held and there is already a
        // list on screen for the events to change.
        rig.service->holdFetch = true;
        auto run = startTask(notifier.refreshQuietly());
        QCOMPARE(notifier.state().phase, SellerOrdersState::Phase::data); // never loading
        rig.channels->handler(SellerOrderTopic::tenant, QStringLiteral("poAccepted"), parse(R"({"payload":{"buyer_po_number":"S1"}})"));
        rig.channels->handler(SellerOrderTopic::tenant, QStringLiteral("newPoAdded"),
                              parse(R"({"payload":{"po_data":{"id":"3","buyer_po_number":"S3","claimed_by":"PENDING"}}})"));
        rig.channels->handler(SellerOrderTopic::tenant, QStringLiteral("newPoToClaim"), parse(R"({"payload":{"buyer_po_number":"S2"}})"));
        release(rig.service->heldFetches.front()); // the reply still lists S1 and S2 as pending
        QTRY_VERIFY(run->done);
        // The held reply is S1 and S2, both pending. Putting the three events on top of it removes
        // S1, appends S3 and marks S2 ready. Taking the reply as it came would bring S1 back, lose
        // S3 and set S2 back to pending.
        QCOMPARE(posOf(notifier.state().orders), (QStringList{"S2", "S3"}));
        QVERIFY(notifier.state().orders.at(0).isReadyToClaim());
    }

    void quietRefreshInFlightAtLogoutDoesNotBringTheListBack()
    {
        SellerOrdersRig rig;
        rig.service->orders = {offer("1", "S1")};
        ProviderContainer container{rig.overrides()};
        SellerOrdersNotifier& notifier = container.read(sellerOrdersProvider);
        runTask(notifier.fetch(7));
        rig.service->holdFetch = true;
        auto run = startTask(notifier.refreshQuietly());
        // The logout falls between the request and its reply, as in the first-load test, but here
        // a list was already loaded. The late reply must not fill the emptied state with S1 again.
        notifier.clear();
        release(rig.service->heldFetches.front());
        QTRY_VERIFY(run->done);
        QVERIFY(notifier.state().orders.empty());
    }

    void rejoinsWithin500msRefreshOnce()
    {
        SellerOrdersRig rig;
        ProviderContainer container{rig.overrides()};
        SellerOrdersNotifier& notifier = container.read(sellerOrdersProvider);
        runTask(notifier.fetch(7));
        QCOMPARE(rig.service->fetchCount, 1);
        // The first connected status of each topic is the join that belongs to the fetch, whose
        // list is fresh. Only a connect after a disconnect counts as a rejoin and asks for a
        // refresh.
        rig.channels->emitStatus(SellerOrderTopic::tenant, RealtimeConnStatus::connected); // first join
        rig.channels->emitStatus(SellerOrderTopic::user, RealtimeConnStatus::connected);
        rig.clock->advance(1000);
        QCOMPARE(rig.service->fetchCount, 1);

        for (auto topic : {SellerOrderTopic::tenant, SellerOrderTopic::user})
            rig.channels->emitStatus(topic, RealtimeConnStatus::disconnected);
        rig.channels->emitStatus(SellerOrderTopic::tenant, RealtimeConnStatus::connected);
        rig.clock->advance(300);
        rig.channels->emitStatus(SellerOrderTopic::user, RealtimeConnStatus::connected);
        // The second rejoin restarts the 500 ms wait. The tenant topic is back at 0 and the user
        // topic at 300, so the refresh is due at 800; this step ends at 799, well past the 500
        // that the first rejoin alone would have given.
        rig.clock->advance(499);
        // Gives a fetch that was started too early the chance to run and be counted before the
        // comparison.
        QCoreApplication::processEvents();
        QCOMPARE(rig.service->fetchCount, 1);
        rig.clock->advance(1);
        QTRY_COMPARE(rig.service->fetchCount, 2);
        // A second timer left over from the first rejoin would show up here as a third fetch.
        rig.clock->advance(2000);
        QCoreApplication::processEvents();
        QCOMPARE(rig.service->fetchCount, 2);
    }

    void claimOutcomes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("expected");
        QTest::addColumn<bool>("orderKept");
        QTest::addColumn<bool>("asTransport");
        // Status 0 makes the fake service accept the claim. The enum values travel through the
        // table as plain ints and are compared as ints below.
        QTest::addRow("success removes") << 0 << int(SellerClaimResult::success) << false << false;
        QTest::addRow("409 is taken and removed") << 409 << int(SellerClaimResult::orderUnavailable) << false << false;
        QTest::addRow("404 is gone and removed") << 404 << int(SellerClaimResult::orderUnavailable) << false << false;
        // A server error says nothing about who holds the order, so the row stays and the seller
        // can try again. With 409 and 404 the order is no longer to be had, and it leaves the
        // list.
        QTest::addRow("500 fails and keeps it") << 500 << int(SellerClaimResult::failure) << true << false;
        // What the real HTTP client raises: an HttpFailure carrying the server's answer.
        QTest::addRow("transport's 409 is taken and removed") << 409 << int(SellerClaimResult::orderUnavailable) << false << true;
        QTest::addRow("transport's 404 is gone and removed") << 404 << int(SellerClaimResult::orderUnavailable) << false << true;
        QTest::addRow("transport's 500 fails and keeps it") << 500 << int(SellerClaimResult::failure) << true << true;
    }
    void claimOutcomes()
    {
        QFETCH(int, status);
        QFETCH(int, expected);
        QFETCH(bool, orderKept);
        QFETCH(bool, asTransport);
        SellerOrdersRig rig;
        rig.service->orders = {offer("1", "S1", kSellerReadyToClaim), offer("2", "S2", kSellerReadyToClaim)};
        rig.service->claimStatus = status;
        rig.service->claimFailsAsTransport = asTransport;
        rig.service->claimReply = parse(R"({"buyer_internal_po":1234,"seller_po_number":"P1-7"})");
        ProviderContainer container{rig.overrides()};
        SellerOrdersNotifier& notifier = container.read(sellerOrdersProvider);
        runTask(notifier.fetch(7));
        QCOMPARE(int(runTask(notifier.claimOrder(QStringLiteral("1")))), expected);
        // The claim is asked for by id 1, but the service is given the PO number S1. The request
        // goes out in each of these rows, so the outcomes differ by the answer alone.
        QCOMPARE(rig.service->claimed, QStringList{"S1"});
        QCOMPARE(posOf(notifier.state().orders).contains("S1"), orderKept);
        const auto& confirmation = container.read(lastClaimConfirmationProvider).state();
        if (expected == int(SellerClaimResult::success)) {
            QVERIFY(confirmation);
            QCOMPARE(confirmation->buyerInternalPo, QStringLiteral("1234")); // a number is still read
            QCOMPARE(confirmation->sellerPoNumber, QStringLiteral("P1-7"));
        } else {
            // A refused or failed claim leaves no confirmation behind, so nothing can be shown as
            // confirmed for an order the seller did not get.
            QVERIFY(!confirmation);
        }
    }

    void claimOfAnUnlistedOrderSendsNothing()
    {
        SellerOrdersRig rig;
        ProviderContainer container{rig.overrides()};
        SellerOrdersNotifier& notifier = container.read(sellerOrdersProvider);
        // The fake service has no orders set, so this is a list that loaded and is empty. The
        // unknown id is answered locally as orderUnavailable.
        runTask(notifier.fetch(7));
        QCOMPARE(runTask(notifier.claimOrder(QStringLiteral("x"))), SellerClaimResult::orderUnavailable);
        QVERIFY(rig.service->claimed.isEmpty());
    }

    void arrivalNumberPrefersTheReply_data()
    {
        QTest::addColumn<QString>("buyerPo");
        QTest::addColumn<QString>("replyPo");
        QTest::addColumn<QString>("expected");
        QTest::addRow("reply's own number") << "S123-S1" << "P777-2" << "P777-2";
        // Only the first S is replaced: S123-S1 becomes P123-S1, not P123-P1.
        QTest::addRow("no reply number: first S only") << "S123-S1" << "" << "P123-S1";
        QTest::addRow("blank reply number") << "S9" << "  " << "P9";
        QTest::addRow("no S at all") << "123" << "" << "123";
    }
    void arrivalNumberPrefersTheReply()
    {
        QFETCH(QString, buyerPo);
        QFETCH(QString, replyPo);
        QFETCH(QString, expected);
        QCOMPARE(sellerArrivalPoNumber(buyerPo, SellerClaimConfirmation{QStringLiteral("JOB"), replyPo}), expected);
        // No confirmation at all must give the same number as a confirmation with a blank one, so
        // blank rows are checked both ways.
        if (replyPo.trimmed().isEmpty())
            QCOMPARE(sellerArrivalPoNumber(buyerPo, std::nullopt), expected);
    }

    void hideAndViewActions()
    {
        SellerOrdersRig rig;
        SellerOrder hidden = offer("2", "S2");
        hidden.isOrderHidden = true;
        rig.service->orders = {offer("1", "S1"), hidden};
        ProviderContainer container{rig.overrides()};
        SellerOrdersNotifier& notifier = container.read(sellerOrdersProvider);
        runTask(notifier.fetch(7));

        // Order 2 is hidden, and viewing a hidden order sends nothing to the service.
        runTask(notifier.markOrderViewed(QStringLiteral("2")));
        QVERIFY(rig.service->viewedCalls.isEmpty());
        runTask(notifier.markOrderViewed(QStringLiteral("1")));
        QCOMPARE(rig.service->viewedCalls, QStringList{"1"});
        QVERIFY(notifier.state().orders.at(0).isOrderView);
        // The order is already marked as viewed, so the second call is not sent again and the
        // count stays at one.
        runTask(notifier.markOrderViewed(QStringLiteral("1")));
        QCOMPARE(rig.service->viewedCalls.size(), 1);

        QVERIFY(runTask(notifier.setOrderHidden(QStringLiteral("1"), true)));
        QVERIFY(notifier.state().orders.at(0).isOrderHidden);
        // From here on the service refuses to change the flag. The call returns false and the
        // order stays hidden, so the list keeps agreeing with what the service last accepted.
        rig.service->hideFails = true;
        QVERIFY(!runTask(notifier.setOrderHidden(QStringLiteral("1"), false)));
        QVERIFY(notifier.state().orders.at(0).isOrderHidden);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestSellerOrdersNotifier)
#include "tst_seller_orders_notifier.moc"
