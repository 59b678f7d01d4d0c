// The order rows store joined to the user's topic on a loopback Phoenix
// server: a broadcast upsert reaches the rows and the cards.

#include "core/config/runtime_client.h"
#include "core/realtime/realtime_channel_manager.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/order_management/providers/order_management_list_items.h"
#include "features/order_management/providers/order_management_rows.h"

#include "features/auth_onboarding/catalogue_realtime_fixture.h"
#include "om_state_rig.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Both sides run against loopback servers: the RealtimeFixture carries the topic, the OmStateRig
// answers the HTTP fetches. Keeping them apart lets a test tell a row that came by event from one
// that came by fetch, by counting the rig's requests.
class TestOrderRowsRealtime : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void upsertOnTheUserTopicReachesTheCards()
    {
        // Declared before the rig, so it is destroyed after it: the container that owns the store
        // goes away while the realtime side still exists.
        RealtimeFixture rt;
        OmStateRig rig([](const RecordedRequest&) {
            return TestReply::json(Json::array({Json{{"id", 1}, {"buyer_po_number", "P1"}}}));
        });
        ClientConfig client;
        client.id = QStringLiteral("t1");
        // The topic name is built from this id and the login's user id, here "t1" and 42, giving
        // user:t1:42. It is set before the login so both halves are known when the store is read.
        rig.container->read(clientConfigProvider.key()).set(client);
        rig.login().logIn(42, QStringLiteral("BUYER"));
        auto& store = rig.container->read(orderManagementRawOrdersProvider.key());
        auto cards = rig.container->watch(orderManagementListItemsProvider.key());
        QVERIFY(omWaitFor([&] { return store.state().hasData(); }));
        QVERIFY(store.hasRealtime());

        const QString topic = QStringLiteral("user:t1:42");
        rt.clock.advance(1500);
        QTRY_VERIFY(!rt.server.receivedWithEvent("phx_join").isEmpty());
        // Phoenix delivers to joined channels, so the broadcast has to wait until the topic is
        // open; sent sooner, it could be lost.
        QTRY_VERIFY(realtimeTopicIsOpen(topic));
        rt.server.broadcast(topic, QStringLiteral("updateOrderManagementList"),
                            Json{{"id", 2}, {"buyer_po_number", "P2"}, {"total_purchase", 10}});
        QTRY_COMPARE(store.rows()->size(), std::size_t(2));
        // A new id goes to the front, so the first card is order 2. Its total of 10 becomes
        // "$10.00"; order 1 was sent without a total.
        QCOMPARE(cards->state().value->front().amountText, QStringLiteral("$10.00"));

        // Logout leaves the topic.
        clearOrderManagementState(*rig.container);
        QTRY_VERIFY(!realtimeTopicIsOpen(topic));
    }

    // An order placed after the first fetch but before the join is fetched
    // once the topic is joined; later statuses fetch nothing more.
    void theFirstJoinFetchesWhatTheLoadMissed()
    {
        RealtimeFixture rt;
        Json orders = Json::array({Json{{"id", 1}, {"buyer_po_number", "P1"}}});
        // The reply is built from the captured reference, so the later push_back changes what the
        // next fetch returns.
        OmStateRig rig([&orders](const RecordedRequest&) { return TestReply::json(orders); });
        ClientConfig client;
        client.id = QStringLiteral("t1");
        rig.container->read(clientConfigProvider.key()).set(client);
        rig.login().logIn(42, QStringLiteral("BUYER"));
        auto& store = rig.container->read(orderManagementRawOrdersProvider.key());
        QVERIFY(omWaitFor([&] { return store.state().hasData(); }));
        // The baseline after the first load; the checks below count from here.
        const int fetches = static_cast<int>(rig.server.requests().size());
        orders.push_back(Json{{"id", 2}, {"buyer_po_number", "P2"}});

        rt.clock.advance(1500);
        QTRY_VERIFY(realtimeTopicIsOpen(QStringLiteral("user:t1:42")));
        QTRY_COMPARE(store.rows()->size(), std::size_t(2));
        // No event has been sent yet, so row 2 can have come just from this one extra fetch.
        QCOMPARE(static_cast<int>(rig.server.requests().size()), fetches + 1);
        rt.server.broadcast(QStringLiteral("user:t1:42"), QStringLiteral("updateOrderManagementList"),
                            Json{{"id", 3}, {"buyer_po_number", "P3"}});
        QTRY_COMPARE(store.rows()->size(), std::size_t(3));
        QCOMPARE(static_cast<int>(rig.server.requests().size()), fetches + 1);
    }

    // The draft list shares the user topic: when it has joined already, the
    // topic is live before the fetch is sent, so each load fetches once and
    // events still apply.
    void aTopicJoinedAlreadyNeedsNoSecondFetch()
    {
        RealtimeFixture rt;
        // A second manager with a handler that ignores its events. It is there to hold the topic
        // open before the store exists.
        RealtimeChannelManager other(OrderManagementRawOrdersNotifier::realtimeEvents(),
                                     [](const QString&, const Json&) {}, QStringLiteral("Other"));
        other.connect(QStringLiteral("user:t1:42"));
        rt.clock.advance(1500);
        QTRY_COMPARE(other.status(), std::optional(RealtimeConnStatus::connected));

        OmStateRig rig([](const RecordedRequest&) {
            return TestReply::json(Json::array({Json{{"id", 1}, {"buyer_po_number", "P1"}}}));
        });
        ClientConfig client;
        client.id = QStringLiteral("t1");
        rig.container->read(clientConfigProvider.key()).set(client);
        auto& store = rig.container->read(orderManagementRawOrdersProvider.key());
        const auto fetches = [&rig] { return static_cast<int>(rig.server.requests().size()); };
        // Login n must bring the total to n fetches: 1 after the first round, 2 after the second.
        for (int login = 1; login <= 2; ++login) {
            rig.login().logIn(42, QStringLiteral("BUYER"));
            QVERIFY(omWaitFor([&] { return store.state().hasData() && store.rows()->size() == 1; }));
            // Gives an unwanted second fetch time to arrive; without the pause the count below
            // could pass too early.
            QTest::qWait(50);
            QCOMPARE(fetches(), login);
            rig.login().logOut();
            // Waits until the old row is gone, or the next round's wait for one row would be met
            // by the previous login's data.
            QVERIFY(omWaitFor([&] { return store.state().hasData() && store.rows()->empty(); }));
        }
        rig.login().logIn(42, QStringLiteral("BUYER"));
        QVERIFY(omWaitFor([&] { return store.state().hasData() && store.rows()->size() == 1; }));
        rt.server.broadcast(QStringLiteral("user:t1:42"), QStringLiteral("updateOrderManagementList"),
                            Json{{"id", 2}, {"buyer_po_number", "P2"}});
        QTRY_COMPARE(store.rows()->size(), std::size_t(2));
        // Two rounds plus this login make three; the broadcast row added none.
        QCOMPARE(fetches(), 3);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestOrderRowsRealtime)
#include "tst_order_rows_realtime.moc"
