// Leaving order management while an order is edited, the quit and restart
// exit save, the leave draft and the edit service's bodies.

#include "features/purchase_order/controller/po_order_error.h"
#include "order_edit_rig.h"

#include "ui/desktop/shell/restart_flush.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Here a true result from confirmLeaveOrderManagementEditFor() means the caller may go on leaving,
// and false means the order stays in edit mode. An unclaimed order, built with EditRig(false),
// already asks one question on entry, so the tests queue the leave answer after enter().
class TestOrderEditLeave : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void leaveWithoutEditingOrOnAClaimedOrderAsksNothing();
    void leavingAnUnclaimedOrderSavesTheDraftBeforeCancelling();
    void failedDraftSaveCancelsNothing();
    void failedCancellationRemovesTheDraft();
    void answeringNoStays();
    void twoCallersShareOneDialog();
    void restartFlushReleasesTheHeldOrder_data();
    void restartFlushReleasesTheHeldOrder();
    void olderPanelDoesNotUnregisterANewerOne();
    void leaveDraftRenumbersKeptLines();
    void serviceBodies_data();
    void serviceBodies();
};

// Covers the two ways to get a true result without a dialog: no edit in progress, and an edit of a
// claimed order. In the second case the call itself ends edit mode.
void TestOrderEditLeave::leaveWithoutEditingOrOnAClaimedOrderAsksNothing()
{
    EditRig rig;
    QVERIFY(runTask(confirmLeaveOrderManagementEditFor(*rig.container)));
    rig.enter();
    QVERIFY(runTask(confirmLeaveOrderManagementEditFor(*rig.container)));
    QVERIFY(rig.uiScript.confirms.empty());
    QVERIFY(!rig.controller->isEditing());
}

void TestOrderEditLeave::leavingAnUnclaimedOrderSavesTheDraftBeforeCancelling()
{
    EditRig rig(false);
    // Both fakes write to one journal. Separate lists would show that each call happened but not
    // which came first.
    std::vector<QString> journal;
    rig.backend->journal = &journal;
    rig.service->journal = &journal;
    rig.enter();
    // Changes the working value before leaving, so the draft check below proves that the edits are
    // saved and not the order as it was loaded.
    rig.controller->setInternalPo(QStringLiteral("Job 8"));
    rig.uiScript.confirmAnswers.push_back(true);
    QVERIFY(runTask(confirmLeaveOrderManagementEditFor(*rig.container)));

    QCOMPARE(journal, (std::vector<QString>{QStringLiteral("saveDraft"), QStringLiteral("cancelOrder")}));
    // The entry question is also in the list, so the leave question is the last one.
    QCOMPARE(rig.uiScript.confirms.back(), kLeaveEditMessage);
    QCOMPARE(rig.backend->savedDrafts.front()["buyer_internal_po"], Json("Job 8"));
    QCOMPARE(rig.backend->savedDrafts.front()["cart_items"].size(), size_t(3));
    // No value means the whole order is cancelled; a line cancellation would carry a map of line
    // numbers.
    QVERIFY(!rig.service->cancels.front().has_value());
    QVERIFY(!rig.controller->isEditing());
    // Back at 0, so the loader does not stay up after a successful leave.
    QCOMPARE(rig.container->read(globalLoaderProvider).state(), 0);
}

// The draft is the only copy of the edits once the order is cancelled. A failed save therefore has
// to stop the sequence before the cancellation and keep edit mode on.
void TestOrderEditLeave::failedDraftSaveCancelsNothing()
{
    EditRig rig(false);
    rig.enter();
    rig.backend->draftFailure = std::make_exception_ptr(NetworkException(QStringLiteral("No connection")));
    rig.uiScript.confirmAnswers.push_back(true);
    QVERIFY(!runTask(confirmLeaveOrderManagementEditFor(*rig.container)));
    QVERIFY(rig.service->cancels.empty());
    QVERIFY(rig.controller->isEditing());
    // What did not happen, not the transport's words.
    QCOMPARE(rig.uiScript.errors, std::vector<QString>{kServerUnreachableMessage});
}

// The save succeeds here and the second step fails. The saved draft is then deleted again,
// otherwise the order would exist both as a live order and as a draft.
void TestOrderEditLeave::failedCancellationRemovesTheDraft()
{
    EditRig rig(false);
    rig.enter();
    rig.service->cancelFailure = std::make_exception_ptr(editServerError(422, "Order already shipped"));
    rig.uiScript.confirmAnswers.push_back(true);
    QVERIFY(!runTask(confirmLeaveOrderManagementEditFor(*rig.container)));
    QCOMPARE(rig.backend->deletedDrafts, std::vector<QString>{QStringLiteral("draft-9")});
    QVERIFY(rig.controller->isEditing());
    // An answer from the server is shown in its own words, unlike a lost connection, which gets
    // the fixed text.
    QCOMPARE(rig.uiScript.errors, std::vector<QString>{QStringLiteral("Order already shipped")});
}

// Declining must come before the side effects: no draft is saved, nothing is cancelled and the
// edit goes on.
void TestOrderEditLeave::answeringNoStays()
{
    EditRig rig(false);
    rig.enter();
    rig.uiScript.confirmAnswers.push_back(false);
    QVERIFY(!runTask(confirmLeaveOrderManagementEditFor(*rig.container)));
    QVERIFY(rig.backend->savedDrafts.empty());
    QVERIFY(rig.service->cancels.empty());
    QVERIFY(rig.controller->isEditing());
}

void TestOrderEditLeave::twoCallersShareOneDialog()
{
    EditRig rig(false);
    rig.enter();
    // Counts the entry question, so the check below measures only what leaving adds.
    const size_t before = rig.uiScript.confirms.size();
    // Holding the gate keeps the first dialog unanswered while the second caller arrives. Without
    // it the first call could finish before the two overlap.
    rig.uiScript.confirmGate.hold = true;
    rig.uiScript.confirmAnswers.push_back(true);
    auto routeExit = startTask(confirmLeaveOrderManagementEditFor(*rig.container));
    auto logout = startTask(confirmLeaveOrderManagementEditFor(*rig.container));
    settle();
    QCOMPARE(rig.uiScript.confirms.size(), before + 1);
    rig.uiScript.confirmGate.releaseOne();
    settle();
    QVERIFY(routeExit->done && logout->done);
    // The single answer reaches both callers, and the order is cancelled once, not once for each
    // of them.
    QVERIFY(*routeExit->value && *logout->value);
    QCOMPARE(rig.service->cancels.size(), size_t(1));
}

void TestOrderEditLeave::restartFlushReleasesTheHeldOrder_data()
{
    QTest::addColumn<bool>("claimed");
    QTest::addColumn<int>("saves");
    QTest::newRow("an unclaimed order is saved back unchanged") << false << 1;
    QTest::newRow("a claimed order is only left") << true << 0;
}

// Flushing at restart asks no question. An unclaimed order is released by a save, while a claimed
// one needs no request and edit mode simply ends.
void TestOrderEditLeave::restartFlushReleasesTheHeldOrder()
{
    QFETCH(bool, claimed);
    QFETCH(int, saves);
    EditRig rig(claimed);
    rig.enter();
    // Leaves an unsaved quantity change behind, so the empty cart item list below shows that the
    // flush drops edits and does not submit them.
    rig.controller->onLineQuantityChanged(1, 12);
    const bool allDone = runTask(rig.container->read(restartFlushRegistryProvider).flushAll(*rig.clock, 3000));
    QVERIFY(allDone);
    QCOMPARE(int(rig.service->saves.size()), saves);
    if (saves)
        QVERIFY(rig.service->saves.front().cartItems.empty());
    QVERIFY(!rig.controller->isEditing());
    // A claimed order is entered without a question and an unclaimed one with one, so a higher
    // count would mean that the flush had opened a dialog.
    QVERIFY(rig.uiScript.confirms.size() == (claimed ? 0u : 1u)); // only the entry question
}

void TestOrderEditLeave::olderPanelDoesNotUnregisterANewerOne()
{
    EditRig rig;
    // A second controller on the same container takes over the registry, as when a new panel is
    // built before the old one is destroyed.
    auto newer = std::make_unique<OrderEditController>(*rig.container);
    auto& registry = rig.container->read(orderManagementEditSnapshotRegistryProvider);
    QCOMPARE(registry.owner(), newer.get());
    // Destroying the older controller must leave the registration alone, because it is no longer
    // the owner. Clearing it regardless would cut off the newer panel.
    rig.controller.reset();
    QCOMPARE(registry.owner(), newer.get());
    QVERIFY(registry.editSnapshotProvider);
    newer.reset();
    // Once the owner itself goes, the callback has to go too, or the registry would call into a
    // destroyed controller.
    QVERIFY(!registry.editSnapshotProvider);
}

void TestOrderEditLeave::leaveDraftRenumbersKeptLines()
{
    OrderEditOrder order = editOrder(false);
    OrderEditSnapshot snapshot;
    snapshot.address = order.address;
    snapshot.deliveryDate = order.deliveryDate;
    CreatePoLine noQty = editLine(5, 1);
    // A line without a quantity is left out of the draft, so three lines go in and two come out.
    noQty.quantity.reset();
    snapshot.lines = {editLine(2, 3), noQty, editLine(9, 4)};
    const Json draft = buildOrderManagementLeaveDraft(order, snapshot, 44);
    // The snapshot has no internal PO set, and the draft falls back to a placeholder name.
    QCOMPARE(draft["buyer_internal_po"], Json("Untitled"));
    QCOMPARE(draft["cart_items"].size(), size_t(2));
    QCOMPARE(draft["cart_items"][0]["line_id"], Json(1));
    QCOMPARE(draft["cart_items"][1]["line_id"], Json(2));
    QCOMPARE(draft["cart_items"][1]["product_id"], Json(19));
    QCOMPARE(draft["total_weight"], Json(700.0));
    QCOMPARE(draft["buyer_po_price"], Json(14.0));
    QCOMPARE(draft["freight_term"], Json("Delivered"));
    // The state id is the last argument of the builder; it is passed in separately from the
    // snapshot's address.
    QCOMPARE(draft["shipping_details"]["state_id"], Json(44));
}

void TestOrderEditLeave::serviceBodies_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("expected");
    // A null Json stands for "no cart items" and must be written as an empty list, not as null and
    // not left out.
    QTest::newRow("a save without cart items sends an empty list")
        << fromStd(OrderManagementEditService::unclaimedOrderBody(Json(), QStringLiteral("3/5/26"), QStringLiteral("Job"),
                                                                  QStringLiteral("P1"), Json::object())
                       .dump())
        << R"({"po_number":"P1","internal_po_number":"Job","delivery_date":"3/5/26","shipping_details":{},"cart_items":[]})";
    // Without a map the key is absent altogether, which sets a whole-order cancellation apart from
    // one that names lines.
    QTest::newRow("a whole-order cancellation has no line map")
        << fromStd(OrderManagementEditService::cancelOrderBody(QStringLiteral("P1"), kBuyerOrderCancel, std::nullopt).dump())
        << R"({"po_number":"P1","type":"BUYER_ORDER_CANCEL"})";
    QTest::newRow("a line cancellation maps line numbers to cart items")
        << fromStd(OrderManagementEditService::cancelOrderBody(
                       QStringLiteral("P1"), kBuyerOrderCancel,
                       QMap<QString, QString>{{QStringLiteral("2"), QStringLiteral("c2")}, {QStringLiteral("4"), QString()}})
                       .dump())
        << R"({"po_number":"P1","type":"BUYER_ORDER_CANCEL","purchase_order_line_id":{"2":"c2","4":""}})";
}

void TestOrderEditLeave::serviceBodies()
{
    QFETCH(QString, body);
    QFETCH(QString, expected);
    // Comparing the dumped text pins the order of the keys as well as their values.
    QCOMPARE(body, expected);
}

FERROLYN_TEST_GUILESS_MAIN(TestOrderEditLeave)
#include "tst_order_edit_leave.moc"
