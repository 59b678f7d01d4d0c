// The edit controller: repricing against a moving working copy, quantity
// commits, requested changes, cancellations and the buyer's dispute replies.

#include "order_edit_rig.h"

#include "core/network/idempotent_send.h"
#include "features/order_management/edit/order_edit_service.h"
#include "features/purchase_order/utils/create_po_format.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Qt Test runs these slots in the order declared, and runs a slot with a matching _data slot once
// for each row. Tests build their own EditRig, so no order, undo history or recorded call passes
// from one to the next.
class TestOrderEditController : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void repriceReplyKeepsEditsMadeDuringTheRequest();
    void secondCommitWhileOneRunsIsPricedAfterIt();
    void unitChangesOnTwoLinesEachGetACommit();
    void exitSavesTheOrdersOwnDate_data();
    void exitSavesTheOrdersOwnDate();
    void claimedRequestSendsEveryChangedField_data();
    void claimedRequestSendsEveryChangedField();
    void refusedRequestKeepsEditMode();
    void unconfirmedRequestIsSentAgainUnderItsKey_data();
    void unconfirmedRequestIsSentAgainUnderItsKey();
    void theEditHoldIsRenewedWhileEditing();
    void unclaimedRequestAfterZipChangeKeepsChangedLines();
    void secondRequestWhileOneRunsSendsNothing();
    void compareDialogShowsTheCutLinesRepriced_data();
    void compareDialogShowsTheCutLinesRepriced();
    void cancelCompareShowsOnlyRealPriceChanges_data();
    void cancelCompareShowsOnlyRealPriceChanges();
    void lineCancellationKeepsEditModeAndOtherEdits_data();
    void lineCancellationKeepsEditModeAndOtherEdits();
    void aLineAwaitingItsCancellationDoesNotBlockTheRequest();
    void serverChangeUnderAnOverrideIsMarked();
    void disputeRepliesNeedTheLinesDispute();
    void restockingFeeReplyUnit_data();
    void restockingFeeReplyUnit();
    void undoRestoresTheQuantityBeforeTyping();
    void olderChargesReplyIsDropped();
};

void TestOrderEditController::repriceReplyKeepsEditsMadeDuringTheRequest()
{
    EditRig rig;
    rig.enter();
    // Held only after enter(), so that the reprice on entry finishes and the single waiting call
    // below is the one for the new ZIP.
    rig.backend->priceGate.hold = true;
    rig.backend->unitPrice = 7;
    OrderEditAddress moved = rig.controller->addressInUse();
    moved.zip = QStringLiteral("75002");
    rig.controller->onAddressReported(moved); // reprices for the new ZIP, held
    settle();
    QCOMPARE(rig.backend->priceGate.waiting.size(), size_t(1));

    rig.controller->onLineDomesticToggled(2, true);
    rig.controller->onLineQuantityChanged(1, 15);
    rig.backend->priceGate.releaseOne();
    settle();

    const CreatePoLine two = *rig.controller->currentLine(2);
    QVERIFY2(two.domesticOnly, "the reply wrote the line back as it was before the toggle");
    QCOMPARE(two.unitPrice.value_or(0), 7.0);
    QCOMPARE(rig.controller->currentLine(1)->quantity.value_or(0), 15.0);
    // A quantity that is typed but not committed shows up in currentLine() and gets no override.
    // The price reply must not create one for it.
    QVERIFY(!rig.state().linePriceOverrides.contains(1));
    QCOMPARE(rig.controller->currentLine(3)->unitPrice.value_or(0), 7.0);
}

// Two commits on one line must not race. The second returns at once without a request of its own,
// and the running commit prices the line again when its reply arrives. Otherwise the line would
// keep a price worked out for 12 pieces while it shows 14.
void TestOrderEditController::secondCommitWhileOneRunsIsPricedAfterIt()
{
    EditRig rig;
    rig.enter();
    // Entering edit mode already made price requests; clearing them lets the counts below cover
    // the commits alone.
    rig.backend->priceCalls.clear();
    rig.backend->priceGate.hold = true;

    rig.controller->onLineQuantityChanged(1, 12);
    auto first = startTask(rig.controller->onLineQuantityCommitted(1));
    settle();
    rig.controller->onLineQuantityChanged(1, 14);
    auto second = startTask(rig.controller->onLineQuantityCommitted(1));
    settle();
    // The second commit is finished although no price reply has been released yet: it left its
    // work to the first one.
    QVERIFY(second->done);
    QCOMPARE(rig.backend->priceCalls.size(), size_t(1));

    rig.backend->priceGate.releaseOne();
    settle();
    // The first reply was for 12 pieces, which is out of date by now, so a second request follows
    // for 14.
    QCOMPARE(rig.backend->priceCalls.size(), size_t(2));
    rig.backend->priceGate.releaseOne();
    settle();
    QVERIFY(first->done);

    const CreatePoLine one = rig.state().linePriceOverrides.value(1);
    QCOMPARE(one.quantity.value_or(0), 14.0);
    // 14 pieces at the fake's default price of 5. A result based on the first commit would be 60.
    QCOMPARE(one.extendedPrice.value_or(0), 70.0);
    // Both quantity changes keep an undo step of their own, even though their commits overlapped.
    QCOMPARE(rig.controller->undoDepth(), 2);
}

void TestOrderEditController::unitChangesOnTwoLinesEachGetACommit()
{
    EditRig rig;
    rig.enter();
    rig.backend->priceCalls.clear();
    rig.backend->unitPrice = 9;
    rig.controller->onLineQuantityChanged(1, 40);
    rig.controller->onLineQuantityChanged(2, 60);
    rig.controller->onLineQuantityUnitChanged(1, QStringLiteral("ft"));
    rig.clock->advance(100);
    rig.controller->onLineQuantityUnitChanged(2, QStringLiteral("ft"));
    rig.clock->advance(300);
    settle();
    QCOMPARE(rig.backend->priceCalls.size(), size_t(1)); // line 1, 400 ms after its change
    rig.clock->advance(100);
    settle();
    QCOMPARE(rig.backend->priceCalls.size(), size_t(2));
    for (int n : {1, 2}) {
        // Reading the overrides shows that both commits were stored with their new unit, not
        // merely that two requests went out.
        const CreatePoLine line = rig.state().linePriceOverrides.value(n);
        QCOMPARE(line.quantityUnit, QStringLiteral("ft"));
        QCOMPARE(line.unitPrice.value_or(0), 9.0);
    }
}

// The first row formats the parsed date 2026-03-05 as 3/5/26. The second has no parsed date, so
// the raw text has to pass through unchanged.
void TestOrderEditController::exitSavesTheOrdersOwnDate_data()
{
    QTest::addColumn<bool>("readable");
    QTest::addColumn<QString>("sent");
    QTest::newRow("a readable date goes as a short date") << true << QStringLiteral("3/5/26");
    QTest::newRow("an unreadable date goes back as the server wrote it") << false << QStringLiteral("ASAP-05");
}

// Leaving edit mode on an unclaimed order sends a save that puts back the order's own values.
// Edits that were never requested must not slip into it.
void TestOrderEditController::exitSavesTheOrdersOwnDate()
{
    QFETCH(bool, readable);
    QFETCH(QString, sent);
    EditRig rig(false);
    OrderEditOrder order = editOrder(false);
    if (!readable) {
        // Both forms are changed together; with the parsed date still set, the raw text would not
        // be put to the test.
        order.deliveryDate.reset();
        order.deliveryDateRaw = QStringLiteral("ASAP-05");
    }
    rig.controller->setOrder(order);
    rig.enter();
    QCOMPARE(rig.service->editModeCalls, std::vector<QString>{QStringLiteral("P100")});
    OrderEditAddress moved = rig.controller->addressInUse();
    // An edit that is then abandoned. The save below must still say Dallas.
    moved.city = QStringLiteral("Austin");
    rig.controller->onAddressReported(moved);
    runTask(rig.controller->exitEditMode());

    QCOMPARE(rig.service->saves.size(), size_t(1));
    const UnclaimedSave& save = rig.service->saves.front();
    QCOMPARE(save.deliveryDate, sent);
    // An empty array, not a missing value: the save is made without any line changes.
    QVERIFY(save.cartItems.is_array() && save.cartItems.empty());
    QCOMPARE(save.shipping["city"], Json("Dallas"));
    // The order holds only the code TX; the number comes from looking it up in the backend's list
    // of states.
    QCOMPARE(save.shipping["state_id"], Json(44));
    QVERIFY(!rig.controller->isEditing());
}

void TestOrderEditController::claimedRequestSendsEveryChangedField_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("expectedLines");
    QTest::newRow("only the PO name") << "name" << "";
    QTest::newRow("a quantity") << "qty" << R"([{"po_line":1,"qty":15.0,"qty_unit":"PC"}])";
    QTest::newRow("a line's delivery date")
        << "date" << R"([{"po_line":2,"qty":10.0,"qty_unit":"PC","delivery_date":"4/1/26"}])";
    QTest::newRow("the domestic-only choice")
        << "domestic" << R"([{"po_line":3,"qty":10.0,"qty_unit":"PC","domestic_material_only":true}])";
}

void TestOrderEditController::claimedRequestSendsEveryChangedField()
{
    QFETCH(QString, change);
    QFETCH(QString, expectedLines);
    EditRig rig;
    rig.enter();
    if (change == QLatin1String("name")) {
        rig.controller->setInternalPo(QStringLiteral("Job 8"));
    } else if (change == QLatin1String("qty")) {
        rig.controller->onLineQuantityChanged(1, 15);
        // Only the quantity needs a commit, because a new quantity has to be priced. The date and
        // the domestic choice count as changes as soon as they are set.
        rig.commit(1);
    } else if (change == QLatin1String("date")) {
        rig.controller->onLineDeliveryDateChanged(2, QDate(2026, 4, 1));
    } else {
        rig.controller->onLineDomesticToggled(3, true);
    }
    settle();
    QVERIFY(rig.controller->canRequestChanges());
    runTask(rig.controller->requestChanges());

    QCOMPARE(rig.disputes->changes.size(), size_t(1));
    const ChangesCall& call = rig.disputes->changes.front();
    // A request without lines becomes an empty string here, which is what the row for the PO name
    // expects.
    QCOMPARE(call.lines ? fromStd(call.lines->dump()) : QString(), expectedLines);
    QCOMPARE(call.poName.has_value(), change == QLatin1String("name"));
    // The delivery date and address of the order were not touched in any row, so sending them
    // would ask the seller for changes the buyer never made.
    QVERIFY(!call.deliverBy && !call.deliverTo);
    QVERIFY(!rig.controller->isEditing());
}

// The uncommitted row covers a buyer who presses the button while still typing. Both rows must
// give the same dialog.
void TestOrderEditController::compareDialogShowsTheCutLinesRepriced_data()
{
    QTest::addColumn<bool>("committed");
    QTest::newRow("quantity committed and priced") << true;
    QTest::newRow("quantity still being typed") << false;
}

// Line 1 cut from 10 to 1 piece takes the order from 3,000 lb (bracket 3) to
// 2,100 lb (bracket 2): the dialog prices the cut line at its new quantity.
void TestOrderEditController::compareDialogShowsTheCutLinesRepriced()
{
    QFETCH(bool, committed);
    EditRig rig;
    OrderEditOrder order = editOrder(true);
    order.currentVolumeBracket = 3;
    rig.controller->setOrder(order);
    // Set before entering, so the controller has them from its first reprice. The weight of 2,100
    // lb falls between 1,000 and 2,500, the second bracket.
    rig.backend->brackets = {{0, 1000}, {1000, 2500}, {2500, std::nullopt}};
    // The same price as the order's own, so any difference in the dialog comes from the quantity
    // alone.
    rig.backend->unitPrice = 2;
    rig.enter();
    rig.controller->onLineQuantityChanged(1, 1);
    if (committed)
        rig.commit(1);
    settle();
    QVERIFY(rig.controller->isClaimedGearLowerAfterEdits());
    // The buyer turns the comparison down, which must stop the request and leave edit mode on, as
    // the last two checks show.
    rig.uiScript.compareAnswers.push_back(false);
    runTask(rig.controller->requestChanges());

    QCOMPARE(rig.uiScript.compareDialogs.size(), size_t(1));
    const OrderEditCompareDialog& dialog = rig.uiScript.compareDialogs.front();
    QCOMPARE(dialog.rows.size(), size_t(3));
    QCOMPARE(dialog.rows[0].repriceQty, QStringLiteral("1 PC"));
    QCOMPARE(dialog.rows[0].repriceExtended, QStringLiteral("$ ") + formatCreatePoMoney(2));
    QVERIFY2(dialog.rows[0].variance.startsWith(QStringLiteral("- ")), qPrintable(dialog.rows[0].variance));
    QCOMPARE(dialog.rows[1].repriceExtended, QStringLiteral("$ ") + formatCreatePoMoney(20));
    QCOMPARE(dialog.currentTotal, QStringLiteral("$") + formatCreatePoMoney(60));
    // 2 for the cut line plus 20 for each of the other two gives 42, against 60 before the cut.
    QCOMPARE(dialog.repriceTotal, QStringLiteral("$") + formatCreatePoMoney(42));
    QVERIFY(rig.disputes->changes.empty());
    QVERIFY(rig.controller->isEditing());
}

// Prices count as equal when they match to four decimals. 2.00004 rounds to 2.0000 and shows no
// variance, while 1.999 differs and gives 10 x 1.999 = 19.99, one cent less. In the second row the
// stored 20.10 must win over 10 x 2 = 20.00, or a rounding difference would look like a price
// change.
void TestOrderEditController::cancelCompareShowsOnlyRealPriceChanges_data()
{
    QTest::addColumn<double>("newUnitPrice"); // what the price request gives line 1 (it had 2)
    QTest::addColumn<double>("storedTotal");  // line 1's total as the order holds it (10 pieces)
    QTest::addColumn<QString>("extended");
    QTest::addColumn<QString>("variance");
    QTest::newRow("a price within the fourth decimal is the same price")
        << 2.00004 << 20.0 << QStringLiteral("$ 20.00") << QStringLiteral("$ 0.00");
    QTest::newRow("the same price keeps the order's own rounded total")
        << 2.0 << 20.1 << QStringLiteral("$ 20.10") << QStringLiteral("$ 0.00");
    QTest::newRow("a new price shows its difference") << 2.5 << 20.0 << QStringLiteral("$ 25.00") << QStringLiteral("+ $ 5.00");
    QTest::newRow("a lower price") << 1.999 << 20.0 << QStringLiteral("$ 19.99") << QStringLiteral("- $ 0.01");
}

// Cancelling line 3 of an unclaimed order reprices lines 1 and 2; only a line
// whose price changes shows a variance.
void TestOrderEditController::cancelCompareShowsOnlyRealPriceChanges()
{
    QFETCH(double, newUnitPrice);
    QFETCH(double, storedTotal);
    QFETCH(QString, extended);
    QFETCH(QString, variance);
    EditRig rig(false);
    OrderEditOrder order = editOrder(false);
    order.createPoLines[0].extendedPrice = storedTotal;
    rig.controller->setOrder(order);
    rig.enter();
    // Set after entry, so it reaches only the price requests made from here on. The variance is
    // still measured against the total stored in the order.
    rig.backend->unitPrice = newUnitPrice;
    rig.controller->setCancelLineSelected(3, true);
    rig.uiScript.compareAnswers.push_back(false);
    runTask(rig.controller->submitCancelSelectedLines());

    QCOMPARE(rig.uiScript.compareDialogs.size(), size_t(1));
    const OrderEditCompareDialog& dialog = rig.uiScript.compareDialogs.front();
    QCOMPARE(dialog.rows.size(), size_t(3));
    QCOMPARE(dialog.rows[0].repriceExtended, extended);
    QCOMPARE(dialog.rows[0].variance, variance);
    QCOMPARE(dialog.rows[2].variance, QStringLiteral("- $ 20.00")); // the cancelled line
    // The cancelled line stays in the table, muted, with its whole total of 20 as the loss.
    QVERIFY(dialog.rows[2].muted);
    // The buyer answered no to the comparison, so no cancellation may go out.
    QVERIFY(rig.service->cancels.empty());
}

// A refusal must cost the buyer nothing. The server's own message is shown, the new PO name stays
// in the working copy, and its undo step is still there.
void TestOrderEditController::refusedRequestKeepsEditMode()
{
    EditRig rig;
    rig.enter();
    rig.controller->setInternalPo(QStringLiteral("Job 8"));
    rig.disputes->failure = std::make_exception_ptr(editServerError(422, "Order is locked"));
    runTask(rig.controller->requestChanges());
    QCOMPARE(rig.uiScript.errors, std::vector<QString>{QStringLiteral("Order is locked")});
    QVERIFY(rig.controller->isEditing());
    QCOMPARE(rig.controller->workingInternalPo(), QStringLiteral("Job 8"));
    QCOMPARE(rig.controller->undoDepth(), 1);
}

// No answer to a request for changes, even to the asks: the buyer is told it
// is not confirmed, stays in edit mode, and the next press goes under the same
// key, so the seller is asked once. A refusal lets the next press be new.
void TestOrderEditController::unconfirmedRequestIsSentAgainUnderItsKey_data()
{
    // `unconfirmed` picks the kind of failure and is also the expected answer to whether both
    // attempts share a key.
    QTest::addColumn<bool>("unconfirmed");
    QTest::addColumn<QString>("told");
    QTest::newRow("no answer") << true << kChangesUnconfirmedMessage;
    QTest::newRow("refused") << false << QStringLiteral("Order is locked");
}

void TestOrderEditController::unconfirmedRequestIsSentAgainUnderItsKey()
{
    QFETCH(bool, unconfirmed);
    QFETCH(QString, told);
    EditRig rig;
    rig.enter();
    rig.controller->setInternalPo(QStringLiteral("Job 9"));
    rig.disputes->failure = unconfirmed ? std::make_exception_ptr(UnconfirmedChangeError(kChangesUnconfirmedMessage))
                                        : std::make_exception_ptr(editServerError(422, "Order is locked"));
    runTask(rig.controller->requestChanges());
    QCOMPARE(rig.uiScript.errors, std::vector<QString>{told});
    QVERIFY(rig.controller->isEditing());
    // The second press is allowed to succeed, so edit mode ends after it.
    rig.disputes->failure = nullptr;
    runTask(rig.controller->requestChanges());
    QVERIFY(!rig.controller->isEditing());
    // The fake stores the key before it fails, so the failed attempt is counted as well.
    QCOMPARE(rig.disputes->keys.size(), size_t(2));
    // Checked apart from the comparison below, since two empty keys would also be equal.
    QVERIFY(!rig.disputes->keys[0].isEmpty());
    QCOMPARE(rig.disputes->keys[1] == rig.disputes->keys[0], unconfirmed);
}

// An unclaimed order in edit mode: the backend's hold is renewed while the
// buyer edits and no more once edit mode ends.
void TestOrderEditController::theEditHoldIsRenewedWhileEditing()
{
    EditRig rig(false);
    rig.controller->setOrder(editOrder(false));
    rig.enter();
    // Entry itself takes the hold, which is the first of the calls counted here.
    QCOMPARE(rig.service->editModeCalls.size(), size_t(1));
    // Time moves one interval at a time, with the queued work run after each step. Two renewals on
    // top of the entry call make three.
    rig.clock->advance(kEditHoldRenewalMs);
    settle();
    rig.clock->advance(kEditHoldRenewalMs);
    settle();
    QCOMPARE(rig.service->editModeCalls.size(), size_t(3));
    runTask(rig.controller->exitEditMode());
    // Three full intervals pass after leaving. A timer that was still running would push the count
    // beyond three.
    rig.clock->advance(3 * kEditHoldRenewalMs);
    settle();
    QCOMPARE(rig.service->editModeCalls.size(), size_t(3));
}

void TestOrderEditController::unclaimedRequestAfterZipChangeKeepsChangedLines()
{
    EditRig rig(false);
    rig.enter();
    rig.controller->onLineQuantityChanged(2, 15);
    rig.commit(2);
    OrderEditAddress moved = rig.controller->addressInUse();
    moved.zip = QStringLiteral("75002");
    rig.controller->onAddressReported(moved);
    settle();
    runTask(rig.controller->requestChanges());

    QCOMPARE(rig.service->saves.size(), size_t(1));
    const Json& items = rig.service->saves.front().cartItems;
    QCOMPARE(items.size(), size_t(1));
    QCOMPARE(items[0]["line_id"], Json(2));
    QCOMPARE(items[0]["qty"], Json(15.0));
    QCOMPARE(items[0]["id"], Json("c2"));
    // Unlike leaving edit mode, a request sends the working address, so the new ZIP has to be in
    // it.
    QCOMPARE(rig.service->saves.front().shipping["zip"], Json("75002"));
    QVERIFY(!rig.controller->isEditing());
}

// A double press must not ask the seller twice. The first request is held at the gate, so it is
// surely still running when the second one starts.
void TestOrderEditController::secondRequestWhileOneRunsSendsNothing()
{
    EditRig rig;
    rig.enter();
    rig.controller->setInternalPo(QStringLiteral("Job 8"));
    rig.disputes->gate.hold = true;
    auto first = startTask(rig.controller->requestChanges());
    auto second = startTask(rig.controller->requestChanges());
    settle();
    QVERIFY(second->done);
    rig.disputes->gate.releaseOne();
    settle();
    QVERIFY(first->done);
    // The fake notes a request before it waits, so a second one would show here even if it never
    // got an answer.
    QCOMPARE(rig.disputes->changes.size(), size_t(1));
}

void TestOrderEditController::lineCancellationKeepsEditModeAndOtherEdits_data()
{
    QTest::addColumn<bool>("claimed");
    QTest::newRow("claimed order") << true;
    QTest::newRow("unclaimed order") << false;
}

// The two kinds of order cancel a line by different routes. A claimed order asks for confirmation
// and goes through the dispute calls; an unclaimed one shows the price comparison and goes through
// the edit service. Either way the rest of the edit has to survive.
void TestOrderEditController::lineCancellationKeepsEditModeAndOtherEdits()
{
    QFETCH(bool, claimed);
    EditRig rig(claimed);
    rig.enter();
    rig.controller->setInternalPo(QStringLiteral("Job 8"));
    rig.controller->setCancelLineSelected(3, true);
    // Each route reads its own queue of answers. Without a yes in the right one the dialog answers
    // no and nothing is sent.
    if (claimed)
        rig.uiScript.confirmAnswers.push_back(true);
    else
        rig.uiScript.compareAnswers.push_back(true);
    runTask(rig.controller->submitCancelSelectedLines());

    if (claimed) {
        QCOMPARE(rig.disputes->cancelLines.size(), size_t(1));
        QCOMPARE(rig.disputes->cancelLines.front().front().poLine, 3);
        QCOMPARE(rig.disputes->cancelLines.front().front().qtyUnit, QStringLiteral("pc"));
        QCOMPARE(rig.uiScript.compares, 0);
    } else {
        QCOMPARE(rig.service->cancels.size(), size_t(1));
        QCOMPARE(rig.service->cancels.front()->value(QStringLiteral("3")), QStringLiteral("c3"));
        QCOMPARE(rig.uiScript.compares, 1);
    }
    QVERIFY(rig.controller->isEditing());
    QCOMPARE(rig.controller->workingInternalPo(), QStringLiteral("Job 8"));
    QVERIFY(rig.controller->selectedCancelLines().isEmpty());
}

// The order's update after a claimed line's cancel request carries the line at
// quantity 0 until the seller answers; the other edits can still be sent.
void TestOrderEditController::aLineAwaitingItsCancellationDoesNotBlockTheRequest()
{
    EditRig rig;
    rig.enter();
    rig.controller->onLineQuantityChanged(1, 15);
    rig.commit(1);
    OrderEditOrder updated = editOrder(true);
    updated.createPoLines[2].quantity = 0;
    DisputeLineInfo request;
    request.event = QStringLiteral("cancel_line");
    request.createdBy = QStringLiteral("BUYER");
    request.counterStatus = QStringLiteral("PENDING");
    request.counterId = QStringLiteral("c9");
    updated.lineDisputes.insert(3, request);
    rig.controller->setOrder(updated);
    settle();
    QVERIFY(rig.controller->isEditing());
    QVERIFY(rig.controller->canRequestChanges());
    runTask(rig.controller->requestChanges());
    QCOMPARE(rig.disputes->changes.size(), size_t(1));
    QCOMPARE(fromStd(rig.disputes->changes.front().lines->dump()), QStringLiteral(R"([{"po_line":1,"qty":15.0,"qty_unit":"PC"}])"));

    // Any other line at quantity 0 still holds the request back.
    EditRig other;
    other.enter();
    other.controller->onLineQuantityChanged(1, 15);
    other.commit(1);
    // The same zero quantity with no dispute entry. The pending cancellation is therefore what
    // makes the difference, not the zero alone.
    OrderEditOrder zero = editOrder(true);
    zero.createPoLines[2].quantity = 0;
    other.controller->setOrder(zero);
    settle();
    QVERIFY(!other.controller->canRequestChanges());
}

void TestOrderEditController::serverChangeUnderAnOverrideIsMarked()
{
    EditRig rig;
    rig.enter();
    rig.controller->onLineQuantityChanged(1, 15);
    rig.commit(1);
    OrderEditOrder upserted = editOrder(true);
    upserted.createPoLines[0] = editLine(1, 30); // the seller's counter landed
    upserted.createPoLines[1] = editLine(2, 20); // no buyer change on line 2
    rig.controller->setOrder(upserted);

    QCOMPARE(rig.state().linesChangedUnderOverride, QSet<int>{1});
    QVERIFY(rig.controller->isEditing());
    QCOMPARE(rig.controller->currentLine(1)->quantity.value_or(0), 15.0);
    // Drops the buyer's override in favour of the order's line: the mark goes and the quantity
    // becomes 30.
    rig.controller->takeServerLine(1);
    QVERIFY(rig.state().linesChangedUnderOverride.isEmpty());
    QCOMPARE(rig.controller->currentLine(1)->quantity.value_or(0), 30.0);
}

// Covers three cases: a line without a dispute is ignored silently, a double press sends one
// reply, and a failed reply shows an error.
void TestOrderEditController::disputeRepliesNeedTheLinesDispute()
{
    EditRig rig;
    OrderEditOrder order = editOrder(true);
    DisputeLineInfo info;
    info.counterId = QStringLiteral("k-2");
    order.lineDisputes.insert(2, info);
    rig.controller->setOrder(order);

    runTask(rig.controller->lineDisputeAccept(1));
    QVERIFY(rig.disputes->calls.empty());
    QVERIFY(rig.uiScript.errors.empty());

    rig.disputes->gate.hold = true;
    auto first = startTask(rig.controller->lineDisputeAccept(2));
    // Started while the first reply waits at the gate. It has to end by itself, because only one
    // waiting call is released below.
    auto second = startTask(rig.controller->lineDisputeAccept(2));
    settle();
    rig.disputes->gate.releaseOne();
    settle();
    QVERIFY(first->done && second->done);
    QCOMPARE(rig.disputes->calls, std::vector<QString>{QStringLiteral("accept 2 k-2")});
    QCOMPARE(rig.controller->answeredDisputeLines(), QSet<int>{2});

    // Opens the gate again, so the next reply runs straight on to the failure instead of waiting.
    rig.disputes->gate.hold = false;
    rig.disputes->failure = std::make_exception_ptr(std::runtime_error("boom"));
    runTask(rig.controller->lineDisputeRevertToOriginal(2));
    // The failure is not a server error, so the buyer gets the general text and never sees "boom".
    QCOMPARE(rig.uiScript.errors, std::vector<QString>{QStringLiteral("Could not submit that response — please try again.")});
}

// The unit is chosen in order: the latest counter's, then the original one, then pieces. An empty
// string in a row means that the field is left unset.
void TestOrderEditController::restockingFeeReplyUnit_data()
{
    QTest::addColumn<QString>("latest");
    QTest::addColumn<QString>("original");
    QTest::addColumn<QString>("sent");
    QTest::newRow("latest counter's unit, upper-cased") << "ft" << "lb" << "FT";
    QTest::newRow("first counter's unit without a latest") << "" << "lb" << "LB";
    QTest::newRow("pieces without either") << "" << "" << "PC";
}

void TestOrderEditController::restockingFeeReplyUnit()
{
    QFETCH(QString, latest);
    QFETCH(QString, original);
    QFETCH(QString, sent);
    EditRig rig;
    OrderEditOrder order = editOrder(true);
    DisputeLineInfo info;
    info.counterId = QStringLiteral("k-1");
    // Left without a value when the row is empty, so the controller meets a missing unit and not
    // an empty one.
    if (!latest.isEmpty())
        info.latestQtyUnit = latest;
    if (!original.isEmpty())
        info.originalQtyUnit = original;
    order.lineDisputes.insert(1, info);
    rig.controller->setOrder(order);
    runTask(rig.controller->lineDisputeAcceptRestockingFee(1));
    QCOMPARE(rig.disputes->calls, std::vector<QString>{QStringLiteral("accept_fee 1 k-1 ") + sent});
}

// Undo goes back to the quantity from before the typing began, here from 12 to 10, and uses up the
// step. The test also checks that the "just committed" mark goes away after its time.
void TestOrderEditController::undoRestoresTheQuantityBeforeTyping()
{
    EditRig rig;
    rig.enter();
    rig.controller->onLineQuantityChanged(1, 12);
    rig.commit(1);
    QVERIFY(rig.controller->justCommittedLines().contains(1));
    QCOMPARE(rig.controller->undoDepth(), 1);
    rig.controller->undo();
    settle();
    QCOMPARE(rig.controller->currentLine(1)->quantity.value_or(0), 10.0);
    QCOMPARE(rig.controller->undoDepth(), 0);
    rig.clock->advance(OrderEditController::kJustCommittedMs);
    QVERIFY(!rig.controller->justCommittedLines().contains(1));

    // Typing the order's own quantity back removes the line's quantity steps.
    rig.controller->onLineQuantityChanged(2, 15);
    rig.commit(2);
    rig.controller->onLineQuantityChanged(2, 10);
    rig.commit(2);
    QCOMPARE(rig.controller->undoDepth(), 0);
}

// Charges replies may arrive out of order, and only the newest request may set the state. The fake
// returns each request's counter as the sales tax, so the number in the state tells whose reply
// was used.
void TestOrderEditController::olderChargesReplyIsDropped()
{
    EditRig rig;
    rig.enter();
    // Held before the clock moves, so the first request is still open when the second is sent.
    rig.backend->chargesGate.hold = true;
    rig.clock->advance(OrderEditController::kChargesDebounceMs); // the entry's reprice scheduled one
    settle();
    QCOMPARE(rig.backend->chargeRequests.size(), size_t(1));
    rig.controller->scheduleOrderChargesRecompute();
    rig.clock->advance(100);
    rig.controller->scheduleOrderChargesRecompute(); // restarts the debounce
    // Two calls 100 ms apart must lead to one request, since the second restarts the wait. Two
    // separate timers would bring the total to three.
    rig.clock->advance(OrderEditController::kChargesDebounceMs);
    settle();
    QCOMPARE(rig.backend->chargeRequests.size(), size_t(2));
    const Json first = rig.backend->chargeRequests[0];
    QCOMPARE(first["shipping_details"]["state_id"], Json(44));
    // Charges depend on the whole order, so all three lines are sent although none was edited.
    QCOMPARE(first["cart_items"].size(), size_t(3));

    // Completed by index, because releasing in turn would deliver the replies in the order sent
    // and never show the problem.
    rig.backend->chargesGate.waiting[1]->complete(); // the newer reply first
    settle();
    rig.backend->chargesGate.waiting[0]->complete();
    settle();
    // The late first reply must leave the second request's counter in place.
    QCOMPARE(rig.state().salesTax.value_or(0), rig.backend->chargeRequests[1]["counter"].get<double>());
}

// The moc include has to come after this class: Q_OBJECT in a .cpp file needs its generated code
// in the same unit, where the class is already defined.
FERROLYN_TEST_GUILESS_MAIN(TestOrderEditController)
#include "tst_order_edit_controller.moc"
