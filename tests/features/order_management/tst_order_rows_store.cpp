// The order rows store against a loopback backend: the load, the user-topic
// events, the quiet refresh, the selection rules and the selected detail.

#include "features/auth_onboarding/auth_feature_registry.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/order_management/providers/order_management_list_items.h"
#include "features/order_management/providers/order_management_rows.h"
#include "features/order_management/providers/order_management_selection.h"

#include "om_state_rig.h"
#include "support/async_test.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// A row with the fields these tests rely on. The creation date matters where a cancelled selection
// moves to another order; elsewhere the default does.
Json order(int id, const char* po, const char* created = "2026-01-05")
{
    return Json{{"id", id}, {"buyer_po_number", po}, {"created_date", created}, {"total_purchase", 100}};
}

// The ids in list order, so a comparison checks position as well as content. A store without rows
// gives an empty list, the same as a loaded store with none.
QStringList idsOf(OrderManagementRawOrdersNotifier& rows)
{
    QStringList out;
    if (auto list = rows.rows())
        for (const auto& r : *list)
            out << orderRowIdText(*r);
    return out;
}

} // namespace

// Events are handed straight to onBroadcast here, with no realtime server, so a test decides
// exactly when an event lands relative to a fetch. Checks made right after such a call, without a
// wait, also require the change to be synchronous.
class TestOrderRowsStore : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void withoutUserTheListIsEmptyAndNothingIsFetched()
    {
        OmStateRig rig([](const RecordedRequest&) { return TestReply::json(Json::array()); });
        auto& rows = rig.container->read(orderManagementRawOrdersProvider.key());
        // Checked without waiting: with nobody logged in the store must have its empty list as
        // soon as it is read.
        QVERIFY(rows.state().hasData());
        QCOMPARE(rows.rows()->size(), std::size_t(0));
        QVERIFY(!rows.hasRealtime());
        QCOMPARE(rig.server.requests().size(), 0);
    }

    void eventsPatchTheLoadedRows()
    {
        OmStateRig rig([](const RecordedRequest& r) {
            // The third element is a string, not an object. It must be dropped without failing the
            // load, which leaves ids 1 and 2.
            if (r.path == "/buyer/orders")
                return TestReply::json(Json::array({order(1, "P1"), order(2, "P2"), "not a row"}));
            return TestReply::json(Json::object());
        });
        rig.login().logIn(5, QStringLiteral("BUYER"));
        auto& rows = rig.container->read(orderManagementRawOrdersProvider.key());
        QVERIFY(omWaitFor([&] { return rows.state().hasData(); }));
        QCOMPARE(idsOf(rows), (QStringList{"1", "2"}));

        // Upsert: a new id goes first; a known id (sent as text) is replaced whole.
        rows.onBroadcast("updateOrderManagementList", Json{{"payload", order(3, "P3")}});
        // This row comes bare, while the one before was wrapped in "payload"; both shapes are
        // accepted. The text id "1" matches the numeric 1, and the row keeps its place behind the
        // new 3.
        rows.onBroadcast("updateOrderManagementList", Json{{"id", "1"}, {"buyer_po_number", "P1"}});
        QCOMPARE(idsOf(rows), (QStringList{"3", "1", "2"}));
        // The fetched row had a total and the event did not. Its absence shows that the old fields
        // are not merged into the new row.
        QVERIFY(!rows.rowById("1")->contains("total_purchase"));

        // Patch by PO number; an unknown PO changes nothing; no file_url writes null.
        rows.onBroadcast("buyerInvoice", Json{{"po_number", "P2"}, {"file_name", "inv.pdf"}});
        // The event carries no file_url, so the key must exist and hold null rather than be left
        // out.
        QVERIFY(rows.rowById("2")->at("buyer_invoice_url").is_null());
        QCOMPARE(rows.rowById("2")->at("buyer_invoice_name"), Json("inv.pdf"));
        const auto before = rows.rows();
        rows.onBroadcast("orderConfirmation", Json{{"po_number", "NOPE"}, {"file_url", "x"}});
        QCOMPARE(rows.rows(), before);

        // Cancel removes every row carrying the PO number.
        rows.onBroadcast("updateOrderManagementList", Json{{"id", 4}, {"seller_po_number", "P3"}});
        // Order 3 has P3 as its buyer PO number and order 4 as its seller PO number. One cancel
        // takes both, so the match covers either field.
        rows.onBroadcast("cancelPurchasedOrder", Json{{"po_number", "P3"}});
        QCOMPARE(idsOf(rows), (QStringList{"1", "2"}));
    }

    void malformedRealtimeRowIsSkippedAndTheListStays()
    {
        OmStateRig rig([](const RecordedRequest&) { return TestReply::json(Json::array({order(1, "P1")})); });
        rig.login().logIn(5, QStringLiteral("BUYER"));
        auto& rows = rig.container->read(orderManagementRawOrdersProvider.key());
        // Read before the bad event so that the derived card list exists and has to cope with it.
        auto& items = rig.container->read(orderManagementListItemsProvider.key());
        QVERIFY(omWaitFor([&] { return items.state().hasData(); }));

        // The PO number is a number where text is expected. Order 9 is left out as a whole, and
        // neither the rows nor the cards turn into an error.
        rows.onBroadcast("updateOrderManagementList", Json{{"id", 9}, {"buyer_po_number", 42}});
        QCOMPARE(idsOf(rows), QStringList{"1"});
        QVERIFY(items.state().hasData());
        QCOMPARE(items.state().value->size(), std::size_t(1));
    }

    void quietRefreshKeepsEventsThatArrivedDuringTheRequest()
    {
        // Filled in after the rig is built. The handler uses it from the second orders request on,
        // so the first load has to finish before the refresh starts.
        OrderManagementRawOrdersNotifier* store = nullptr;
        int calls = 0;
        OmStateRig rig([&](const RecordedRequest& r) {
            if (r.path != "/buyer/orders")
                return TestReply::json(Json::object());
            ++calls;
            if (calls == 1)
                return TestReply::json(Json::array({order(1, "P1"), order(2, "P2")}));
            // The reply was made before these events: a new order and a cancel.
            store->onBroadcast("updateOrderManagementList", Json{{"payload", order(3, "P3")}});
            // Both events are applied inside the server's handler, when the request has been sent
            // but its reply has not. That is the window in which a plain replacement by the reply
            // would lose them.
            store->onBroadcast("cancelPurchasedOrder", Json{{"po_number", "P2"}});
            return TestReply::json(Json::array({order(1, "P1"), order(2, "P2")}));
        });
        rig.login().logIn(5, QStringLiteral("BUYER"));
        store = &rig.container->read(orderManagementRawOrdersProvider.key());
        QVERIFY(omWaitFor([&] { return store->state().hasData() && store->rows()->size() == 2; }));

        runTask(store->refreshQuietly());
        // The reply lists 1 and 2. With the two events kept, 3 goes to the front and 2 is removed,
        // leaving 3 and 1.
        QCOMPARE(idsOf(*store), (QStringList{"3", "1"}));
    }

    void quietRefreshWithOnlyResignedLinksChangesNoDetail()
    {
        int calls = 0;
        OmStateRig rig([&](const RecordedRequest& r) {
            if (r.path == "/buyer/orders") {
                ++calls;
                Json row = order(1, "P1");
                // The token is the call number, so the first load and the refresh return links
                // that differ in token=1 against token=2 and in nothing else.
                row["buyer_checkout_pdf_url"] = "https://s.example/object/sign/a.pdf?token=" + std::to_string(calls);
                return TestReply::json(Json::array({row}));
            }
            return TestReply::json(Json{{"cart_items", Json::array()}});
        });
        rig.login().logIn(5, QStringLiteral("BUYER"));
        auto& store = rig.container->read(orderManagementRawOrdersProvider.key());
        QVERIFY(omWaitFor([&] { return store.state().hasData() && !store.rows()->empty(); }));
        auto& detailRow = rig.container->read(orderDetailRowProvider(QStringLiteral("1")));
        // The detail must have been fetched once before the refresh, or the count at the end would
        // prove nothing.
        QVERIFY(omWaitFor([&] { return detailRow.state().row.hasData(); }));
        const OrderRow before = store.rowById("1");

        runTask(store.refreshQuietly());
        QCOMPARE(store.rowById("1"), before); // unchanged rows keep their identity
        // Still the one request from before the refresh: a row that keeps its identity does not
        // set off another detail fetch.
        QCOMPARE(rig.requestsTo("/buyer/orders/1"), 1);
    }

    void failedFirstLoadIsRetriedOnResync()
    {
        // Captured by reference; clearing it later makes the same backend answer normally.
        bool down = true;
        OmStateRig rig([&](const RecordedRequest&) {
            return down ? TestReply::json(Json{{"message", "down"}}, 500) : TestReply::json(Json::array({order(1, "P1")}));
        });
        rig.login().logIn(5, QStringLiteral("BUYER"));
        auto& store = rig.container->read(orderManagementRawOrdersProvider.key());
        QVERIFY(omWaitFor([&] { return store.state().hasError(); }));
        store.onBroadcast("updateOrderManagementList", Json{{"payload", order(2, "P2")}});
        // An event must not turn a failed load into a list holding just that one order, which
        // would look complete.
        QVERIFY(store.state().hasError());

        down = false;
        runTask(store.refreshQuietly());
        QVERIFY(store.state().hasData());
        // The list is what the fetch returned. Order 2, announced while the store was in error, is
        // not added to it.
        QCOMPARE(idsOf(store), QStringList{"1"});
    }

    void cancelOfTheSelectedOrderSelectsTheLatestRemaining()
    {
        OmStateRig rig([](const RecordedRequest&) {
            // By creation date the order is 2 (March), 3 (February), 1 (January), which differs
            // from the id order.
            return TestReply::json(Json::array(
                {order(1, "P1", "2026-01-01"), order(2, "P2", "2026-03-01"), order(3, "P3", "2026-02-01")}));
        });
        rig.login().logIn(5, QStringLiteral("BUYER"));
        auto& store = rig.container->read(orderManagementRawOrdersProvider.key());
        auto& selection = rig.container->read(selectedOrderManagementIdProvider.key());
        QVERIFY(omWaitFor([&] { return store.state().hasData(); }));
        bool leftEdit = false;
        auto& hooks = rig.container->read(orderManagementEditHooksProvider.key());
        // Edit mode is reported as on throughout, so leftEdit shows whether a cancel asked to
        // leave it.
        hooks.isEditing = [] { return true; };
        hooks.exitEditMode = [&leftEdit] { leftEdit = true; };

        selection.select(QStringLiteral("2"));
        store.onBroadcast("cancelPurchasedOrder", Json{{"po_number", "P1"}});
        QCOMPARE(selection.state(), std::optional<QString>("2")); // another order went: selection stays
        QVERIFY(!leftEdit);
        store.onBroadcast("cancelPurchasedOrder", Json{{"po_number", "P2"}});
        // Order 1 went with the first cancel, so order 3 is what remains to select. Losing the
        // selected order also ends the edit, which the cancel of another order did not.
        QCOMPARE(selection.state(), std::optional<QString>("3"));
        QVERIFY(leftEdit);
        store.onBroadcast("cancelPurchasedOrder", Json{{"po_number", "P3"}});
        QCOMPARE(selection.state(), std::optional<QString>()); // nothing left
    }

    void poNumberResolvesIgnoringCaseAndWaitsForLaterRows()
    {
        OmStateRig rig([](const RecordedRequest&) { return TestReply::json(Json::array({order(1, "PO-ab")})); });
        rig.login().logIn(5, QStringLiteral("BUYER"));
        auto& store = rig.container->read(orderManagementRawOrdersProvider.key());
        auto& selection = rig.container->read(selectedOrderManagementIdProvider.key());
        // Started right after the login with no wait for the load, so the lookup itself has to
        // wait for the rows. The case differs from the stored "PO-ab".
        QCOMPARE(runTask(selection.resolveIdForPoNumber(QStringLiteral("po-AB"))), std::optional<QString>("1"));

        // Started without blocking, because the row it looks for arrives after the clock has
        // moved.
        auto late = startTask(selection.resolveIdForPoNumber(QStringLiteral("PO-NEW")));
        rig.clock.advance(2000);
        // The lookup must still be waiting after 2000 on the rig's clock and pick up the row from
        // an event, not from a fetch.
        store.onBroadcast("updateOrderManagementList", Json{{"payload", order(7, "PO-NEW")}});
        QVERIFY(omWaitFor([&] { return late->done; }));
        QCOMPARE(*late->value, std::optional<QString>("7"));

        auto never = startTask(selection.resolveIdForPoNumber(QStringLiteral("PO-NONE")));
        // With no such row, 3000 is enough for the lookup to give up. It ends with an empty result
        // rather than an error.
        rig.clock.advance(3000);
        QVERIFY(omWaitFor([&] { return never->done; }));
        QCOMPARE(*never->value, std::optional<QString>());
    }

    // An event that replaces the shown order's row: the shown detail stays as it was while the
    // detail row is fetched again, then is mapped once from the new row and the new detail row.
    void upsertOfTheShownOrderKeepsItsDetailWhileRefetching()
    {
        // The first detail answer has one line and later ones have two, so the number of lines
        // tells which answer the shown detail was mapped from.
        int detailCalls = 0;
        OmStateRig rig([&](const RecordedRequest& r) {
            if (r.path == "/buyer/orders")
                return TestReply::json(Json::array({order(1, "P1")}));
            ++detailCalls;
            Json items = Json::array({Json{{"po_line", 1}, {"description", "Plate"}}});
            if (detailCalls > 1)
                items.push_back(Json{{"po_line", 2}, {"description", "Angle"}});
            return TestReply::json(Json{{"cart_items", items}});
        });
        rig.login().logIn(5, QStringLiteral("BUYER"));
        auto& store = rig.container->read(orderManagementRawOrdersProvider.key());
        QVERIFY(omWaitFor([&] { return store.state().hasData(); }));
        rig.container->read(selectedOrderManagementIdProvider.key()).select(QStringLiteral("1"));
        // Held until the end of the test, so the detail stays watched across the event.
        auto sub = rig.container->watch(orderManagementSelectedOrderDetailProvider.key());
        QVERIFY(omWaitFor([&] { return sub->state().detail.hasData() && sub->state().detail.value; }));
        const auto shown = sub->state().detail.value;

        Json updated = order(1, "P1");
        updated["buyer_internal_po"] = "Job 9";
        store.onBroadcast("updateOrderManagementList", Json{{"payload", updated}});
        // Still the detail that was shown, not yet remapped, while its detail row is fetched again.
        QVERIFY(sub->state().detail.hasData());
        // No wait comes between the event and these checks: at no point may the view fall back to
        // empty or loading.
        QCOMPARE(sub->state().detail.value, shown);
        QVERIFY(sub->state().refetching);
        QVERIFY(omWaitFor([&] { return !sub->state().refetching; }));
        // One fetch for the selection and one for the replaced row.
        QCOMPARE(detailCalls, 2);
        QCOMPARE(sub->state().detail.value->buyerInternalPo, QStringLiteral("Job 9"));
        // "Job 9" comes from the list row and the second line from the detail fetch, so both
        // halves of the new mapping are up to date.
        QCOMPARE(sub->state().detail.value->lines.size(), std::size_t(2));
    }

    void logoutEmptiesRowsAndSelection()
    {
        OmStateRig rig([](const RecordedRequest&) { return TestReply::json(Json::array({order(1, "P1")})); });
        rig.login().logIn(5, QStringLiteral("BUYER"));
        auto& store = rig.container->read(orderManagementRawOrdersProvider.key());
        QVERIFY(omWaitFor([&] { return store.state().hasData() && !store.rows()->empty(); }));
        rig.container->read(selectedOrderManagementIdProvider.key()).select(QStringLiteral("1"));
        AuthFeatureRegistry::forApp(*rig.container).onOrderManagementClear(); // the logout teardown
        // There is no logOut call and no wait here: the clear alone has to empty the store before
        // it returns, even with the user still set.
        QVERIFY(store.rows()->empty());
        QVERIFY(!store.hasRealtime());
        QCOMPARE(rig.container->read(selectedOrderManagementIdProvider.key()).state(), std::optional<QString>());
    }

    // A's cached detail (here a failed fetch) and hand-offs do not reach B, who
    // lists the same order: B's detail is fetched for B; choosing it again fetches anew.
    void theNextUserGetsTheSharedOrderFetchedAfresh()
    {
        // Read by the handler at each detail request. "error" gives a 401; other text becomes the
        // description of the single line sent back.
        QString detailAnswer = QStringLiteral("error");
        int detailCalls = 0;
        OmStateRig rig([&](const RecordedRequest& r) {
            if (r.path == "/buyer/orders")
                return TestReply::json(Json::array({order(1, "P1")}));
            // Counts each request that is not for the order list, so the totals below would also
            // show an unexpected call to another path.
            ++detailCalls;
            if (detailAnswer == QLatin1String("error"))
                return TestReply::json(Json{{"message", "Session expired"}}, 401);
            return TestReply::json(Json{{"cart_items", Json::array({Json{{"po_line", 1}, {"description", detailAnswer.toStdString()}}})}});
        });
        // Watched before the first login and kept across both users, so a leftover from the first
        // would be visible to the second.
        auto detail = rig.container->watch(orderManagementSelectedOrderDetailProvider.key());
        auto& store = rig.container->read(orderManagementRawOrdersProvider.key());
        auto& selection = rig.container->read(selectedOrderManagementIdProvider.key());
        // True when the detail has loaded, is not null and has exactly one line with this text.
        // The steps are in this order because the later ones dereference the earlier.
        const auto showsLine = [&](const char* text) {
            const auto& d = detail->state().detail;
            return d.hasData() && d.value && d.value->lines.size() == 1
                && d.value->lines.front().description == QLatin1String(text);
        };

        rig.login().logIn(5, QStringLiteral("BUYER"));
        // The rows may be null while a load is running or has failed, so that is tested before
        // looking inside.
        QVERIFY(omWaitFor([&] { return store.rows() && !store.rows()->empty(); }));
        selection.select(QStringLiteral("1"));
        QVERIFY(omWaitFor([&] { return detail->state().detail.hasError(); }));
        // A hand-off left behind by the first user; the teardown must clear it along with the
        // cached detail.
        rig.container->read(pendingOpenPoProvider.key()).set(QStringLiteral("P1"));

        AuthFeatureRegistry::forApp(*rig.container).onOrderManagementClear();
        rig.login().logOut();
        QCOMPARE(rig.container->read(pendingOpenPoProvider.key()).state(), std::optional<QString>());

        detailAnswer = QStringLiteral("Plate for B");
        rig.login().logIn(6, QStringLiteral("BUYER"));
        QVERIFY(omWaitFor([&] { return store.rows() && !store.rows()->empty(); }));
        selection.select(QStringLiteral("1"));
        // Checked at once after the selection: the first user's 401 must not show even for a
        // moment while the new fetch is running.
        QVERIFY(!detail->state().detail.hasError());
        QVERIFY(omWaitFor([&] { return showsLine("Plate for B"); }));
        // One failed fetch for the first user and one for the second.
        QCOMPARE(detailCalls, 2);

        // The same order chosen again is fetched again and its new answer shown.
        detailAnswer = QStringLiteral("Plate, revised");
        // The selection does not change here, so the reload itself has to replace the cached
        // answer.
        reloadOrderDetailRow(*rig.container, QStringLiteral("1"));
        QVERIFY(omWaitFor([&] { return showsLine("Plate, revised"); }));
        QCOMPARE(detailCalls, 3);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestOrderRowsStore)
#include "tst_order_rows_store.moc"
