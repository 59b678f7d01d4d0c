/*
 * Lets a test drive a real edit controller and see exactly what it sends and shows. The sample
 * order goes into the controller, the controller reaches the fakes through the provider container,
 * and the fakes store their arguments and answer from fields the test sets. A closed gate stops a
 * fake call halfway, so the test can act while a request is open. A stored exception makes a call
 * fail. After each action settle() runs the queued work, and only then are the records and the
 * state worth reading. The fakes are shared with the overrides, so changing one mid-test affects
 * the running controller.
 */
#pragma once

// An edit controller over scripted pricing, edit and dispute calls, scripted
// dialogs and fake time, all through container overrides.

#include "core/loading/global_loader.h"
#include "core/loading/submit_guard.h"
#include "core/network/models/api_exception.h"
#include "core/providers/core_providers.h"
#include "features/order_management/edit/order_edit_controller.h"
#include "features/order_management/edit/order_edit_leave.h"
#include "features/order_management/edit/order_edit_ports.h"
#include "features/order_management/edit/order_edit_service.h"
#include "features/order_management/edit/order_edit_state.h"
#include "features/purchase_order/controller/po_controller_rig.h"
#include "support/async_test.h"
#include "support/fake_clock.h"

#include <QCoreApplication>
#include <QtTest>

#include <deque>
#include <memory>
#include <stdexcept>

namespace ferrolyn::test {

// One pass of the event loop may resume a coroutine that queues further work, so a single pass is
// not enough. The count is fixed, which means a longer chain of queued steps would need more
// passes. No fake time passes here; timers need the fake clock to be advanced.
inline void settle()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
}

// The two ids differ on purpose of telling them apart: product 11 has Product_ID 11 but id 1011,
// so a lookup by the wrong one does not match by chance.
inline Json editProductJson(qint64 id)
{
    return Json{{"Product_ID", id},
                {"id", id + 1000},
                {"Key2", "Angle"},
                {"UI_Description", "Angle " + std::to_string(id)},
                {"order_increment_pc", 1},
                {"order_increment_ft", 20},
                {"order_increment_lb", 100},
                {"QUM_Dropdown_Options", "pc,ft,lb"},
                {"PUM_Dropdown_Options", "pc,ft,lb"},
                {"is_safe_product_code", false}};
}

// `quantity` pieces of product 10 + number, 100 lb a piece, at 2 a piece.
inline CreatePoLine editLine(int number, double quantity)
{
    // Starts from an empty line with this number, so fields not set below keep the values that
    // empty() gives them.
    CreatePoLine line = CreatePoLine::empty(number);
    line.product = makeProductRow(editProductJson(10 + number));
    line.description = QStringLiteral("Angle %1").arg(10 + number);
    line.quantity = quantity;
    line.quantityUnit = QStringLiteral("pc");
    line.pricingUnit = QStringLiteral("pc");
    line.unitPrice = 2;
    // Has to agree with the unit price above. Ten pieces give 20, so the three lines of the sample
    // order total 60, a sum the compare dialog test relies on.
    line.extendedPrice = 2 * quantity;
    line.cartItemId = QStringLiteral("c%1").arg(number);
    return line;
}

// The company name is the one field that depends on `claimed`: filled for a claimed order, empty
// for an unclaimed one. The lines, address and dates are the same in both cases, so a test that
// runs both ways compares like with like.
inline OrderEditOrder editOrder(bool claimed)
{
    OrderEditOrder o;
    o.orderId = QStringLiteral("o-1");
    o.buyerPoNumber = QStringLiteral("P100");
    o.buyerInternalPo = QStringLiteral("Job 7");
    // The date is held twice, parsed and as raw text. A test for an unreadable date has to clear
    // this one and replace the raw text as well.
    o.deliveryDate = QDateTime(QDate(2026, 3, 5), QTime(0, 0));
    o.deliveryDateRaw = QStringLiteral("2026-03-05");
    o.address = {QStringLiteral("1 Main St"), std::nullopt, QStringLiteral("Dallas"), QStringLiteral("TX"),
                 QStringLiteral("75001")};
    o.deliveryAddressId = QStringLiteral("addr-1");
    o.counterpartyCompanyName = claimed ? QStringLiteral("Steel Co") : QString();
    // Three equal lines of 10 pieces at 100 lb each make 3,000 lb, the starting weight for the
    // bracket test.
    o.createPoLines = {editLine(1, 10), editLine(2, 10), editLine(3, 10)};
    return o;
}

// What one price request asked for. The two unnamed text arguments of poLinePrices are not kept.
struct EditPriceCall {
    Json items;
    QString zip;
    double weight = 0;
};

class FakeEditBackend : public OrderEditBackend {
public:
    // With `hold` set, price replies queue in the gate's `waiting` list until the test releases
    // them.
    Gate priceGate;
    std::vector<EditPriceCall> priceCalls;
    double unitPrice = 5;
    std::vector<Json> chargeRequests;
    std::vector<Json> savedDrafts;
    std::vector<QString> deletedDrafts;
    // Null means that saving a draft succeeds.
    std::exception_ptr draftFailure;
    // The test owns this list. Giving the same one to the edit service records draft saves and
    // order cancellations in a single sequence, so their order can be checked. It must outlive the
    // calls; null turns the recording off.
    std::vector<QString>* journal = nullptr;
    std::vector<WeightBracket> brackets;
    bool zipKnown = true;

    std::optional<QString> pricingKey() override { return QStringLiteral("key"); }
    bool isDuvanel() override { return false; }
    QString clientName() override { return QStringLiteral("Ferrolyn"); }
    // TX maps to 44, the state id that tests expect in shipping details for the sample Dallas
    // address.
    QList<StateRef> states() override { return {StateRef{44, QStringLiteral("TX"), QStringLiteral("Texas")}, StateRef{5, QStringLiteral("NY"), QStringLiteral("New York")}}; }
    std::vector<WeightBracket> weightBrackets() override { return brackets; }
    PricingOptions buyerSpread() override { return {}; }
    QCoro::Task<double> brokenBundleFee() override { co_return 0.0; }
    std::vector<BundleMultiplierBracket> bundleMultipliers() override { return {}; }
    QCoro::Task<QMap<QString, UnitPriceMap>> poLinePrices(QString, Json items, QString, QString zip, double weight) override
    {
        // Recorded before the gate, so a test can count a request that is still waiting for its
        // reply.
        priceCalls.push_back({items, zip, weight});
        // Copied before the wait: a reply already on its way keeps the price from when it was
        // asked, even if the test changes unitPrice meanwhile.
        const double price = unitPrice;
        co_await priceGate.pass();
        QMap<QString, UnitPriceMap> out;
        // Each requested line gets the same price, keyed by its line number as text. Only "pc" is
        // priced, which fits the sample lines because their pricing unit stays "pc" even when the
        // quantity unit changes.
        for (const Json& item : items)
            out.insert(QString::number(item["po_line"].get<int>()), UnitPriceMap{{QStringLiteral("pc"), price}});
        co_return out;
    }
    Gate chargesGate;
    // Sales tax = the request's counter, so a stale reply shows.
    QCoro::Task<OrderEditCharges> orderCharges(Json request) override
    {
        chargeRequests.push_back(request);
        // Read before the gate, so each held reply carries the number of its own request. The
        // request must hold a numeric counter.
        const double counter = request["counter"].get<double>();
        co_await chargesGate.pass();
        co_return OrderEditCharges{counter, 2, 3};
    }
    QCoro::Task<bool> checkZip(QString, QString) override { co_return zipKnown; }
    QCoro::Task<std::vector<PoSavedAddress>> savedAddresses() override { co_return std::vector<PoSavedAddress>{}; }
    QCoro::Task<QString> saveDraft(Json draft) override
    {
        if (journal)
            journal->push_back(QStringLiteral("saveDraft"));
        // Thrown after the journal entry but before the draft is stored. A failed save therefore
        // appears in the journal and not in savedDrafts.
        if (draftFailure)
            std::rethrow_exception(draftFailure);
        savedDrafts.push_back(draft);
        co_return QStringLiteral("draft-9");
    }
    QCoro::Task<void> deleteDraft(QString id) override
    {
        deletedDrafts.push_back(id);
        co_return;
    }
    QCoro::Task<void> saveProductTag(int, QString, Json, std::optional<QString>) override { co_return; }
};

// The arguments of one save of an unclaimed order, without the two unnamed text arguments.
struct UnclaimedSave {
    Json cartItems;
    QString deliveryDate;
    QString internalPo;
    Json shipping;
};

class FakeEditService : public OrderManagementEditService {
public:
    std::vector<QString> editModeCalls;
    std::vector<UnclaimedSave> saves;
    // One entry for each cancel call. An entry without a value means the call carried no line map;
    // otherwise the map goes from line number to cart item id.
    std::vector<std::optional<QMap<QString, QString>>> cancels;
    std::exception_ptr saveFailure;
    std::exception_ptr cancelFailure;
    std::vector<QString>* journal = nullptr;
    Gate saveGate;

    QCoro::Task<void> submitEditMode(QString po) override
    {
        editModeCalls.push_back(po);
        co_return;
    }
    QCoro::Task<void> submitEditUnclaimedOrder(Json cartItems, QString date, QString internalPo, QString,
                                               Json shipping, QString) override
    {
        // Stored before the gate and the failure check, so held and refused saves count too. The
        // failure is read only after the gate opens, which lets a test set it while the save is
        // held.
        saves.push_back({cartItems, date, internalPo, shipping});
        co_await saveGate.pass();
        if (saveFailure)
            std::rethrow_exception(saveFailure);
    }
    QCoro::Task<void> submitCancelOrder(QString, QString, QString, std::optional<QMap<QString, QString>> lines) override
    {
        if (journal)
            journal->push_back(QStringLiteral("cancelOrder"));
        cancels.push_back(lines);
        if (cancelFailure)
            std::rethrow_exception(cancelFailure);
        co_return;
    }
};

// An empty field means that the request left that part out, which is how tests tell an unchanged
// field from one that was sent.
struct ChangesCall {
    std::optional<Json> deliverBy;
    std::optional<Json> deliverTo;
    std::optional<Json> lines;
    std::optional<QString> poName;
};

class FakeDisputeCalls : public OrderEditDisputeCalls {
public:
    std::vector<QString> calls;
    std::vector<ChangesCall> changes;
    std::vector<std::vector<OrderEditCancelLineEntry>> cancelLines;
    std::vector<QString> keys; // of each request for changes
    std::exception_ptr failure;
    Gate gate;

    // The shared path of the dispute calls: note the call, wait at the gate, then fail if a
    // failure is set. `what` is taken by value so that it lives in the coroutine frame across the
    // wait.
    QCoro::Task<void> record(QString what)
    {
        calls.push_back(what);
        co_await gate.pass();
        if (failure)
            std::rethrow_exception(failure);
    }
    QCoro::Task<void> submitLineAccept(QString id, int line, QString) override
    {
        co_await record(QStringLiteral("accept %1 %2").arg(line).arg(id));
    }
    QCoro::Task<void> submitLineCounter(QString id, std::optional<QString>, int line, QString, std::optional<double> qty,
                                        QString unit) override
    {
        // A missing quantity is written as -1, so it stays distinct from a counter at quantity 0.
        co_await record(QStringLiteral("counter %1 %2 %3 %4").arg(line).arg(id).arg(qty.value_or(-1)).arg(unit));
    }
    QCoro::Task<void> submitLineCancel(QString id, int line, QString) override
    {
        co_await record(QStringLiteral("cancel_line %1 %2").arg(line).arg(id));
    }
    QCoro::Task<void> submitLineRevertToOriginal(QString id, int line, QString) override
    {
        co_await record(QStringLiteral("revert %1 %2").arg(line).arg(id));
    }
    QCoro::Task<void> submitLineAcceptRestockingFee(QString id, int line, QString, QString unit) override
    {
        co_await record(QStringLiteral("accept_fee %1 %2 %3").arg(line).arg(id, unit));
    }
    QCoro::Task<void> submitLineRescindRestockingFee(QString id, int line, QString, QString unit) override
    {
        co_await record(QStringLiteral("rescind_fee %1 %2 %3").arg(line).arg(id, unit));
    }
    QCoro::Task<void> submitLineAcceptCancelWithRestockingFee(QString id, int line, QString, QString unit,
                                                              double fee) override
    {
        co_await record(QStringLiteral("counter_fee %1 %2 %3 %4").arg(line).arg(id, unit).arg(fee));
    }
    QCoro::Task<void> submitOrderCancellationDispute(QString, std::optional<QString> action, std::optional<QString>,
                                                     std::optional<double> fee) override
    {
        // A dash stands for a missing action or fee. The id is left out of the record, so a call
        // with neither reads "order_cancel - -".
        co_await record(QStringLiteral("order_cancel %1 %2")
                            .arg(action.value_or(QStringLiteral("-")), fee ? QString::number(*fee) : QStringLiteral("-")));
    }
    QCoro::Task<void> submitClaimedRequestChanges(std::optional<Json> deliverBy, std::optional<Json> deliverTo,
                                                  std::optional<Json> lines, std::optional<QString> poName,
                                                  QString, QString key) override
    {
        // The arguments and the key are stored before record() can throw. A failed attempt thus
        // leaves its key behind for comparison with the next attempt.
        changes.push_back({deliverBy, deliverTo, lines, poName});
        keys.push_back(key);
        co_await record(QStringLiteral("changes"));
    }
    QCoro::Task<void> submitClaimedCancelLines(std::vector<OrderEditCancelLineEntry> lines, QString) override
    {
        cancelLines.push_back(lines);
        co_await record(QStringLiteral("cancel_lines"));
    }
};

// Dialog answers in order; every dialog shown is recorded.
struct ScriptedUi {
    // Answers are used from the front. When none is left the dialog answers no, so a test that
    // expects a yes must queue it first.
    std::deque<bool> confirmAnswers;
    std::deque<bool> compareAnswers;
    std::vector<QString> confirms;
    std::vector<QString> errors;
    int compares = 0;
    std::vector<OrderEditCompareDialog> compareDialogs;
    Gate confirmGate;

    // The callbacks keep a pointer to this object, so it must outlive the returned dialogs. The
    // callbacks must themselves stay alive while a dialog is held, because a lambda's captures are
    // not copied into its coroutine frame.
    std::shared_ptr<OrderEditUi> make()
    {
        auto ui = std::make_shared<OrderEditUi>();
        ui->confirm = [this](QString message, QString, QString, std::optional<QString>) -> QCoro::Task<bool> {
            confirms.push_back(message);
            // The answer is taken after this wait, so a test may still queue it while the dialog
            // is open.
            co_await confirmGate.pass();
            bool answer = false;
            if (!confirmAnswers.empty()) {
                answer = confirmAnswers.front();
                confirmAnswers.pop_front();
            }
            co_return answer;
        };
        ui->showError = [this](QString message) -> QCoro::Task<void> {
            errors.push_back(message);
            co_return;
        };
        ui->compare = [this](OrderEditCompareDialog dialog) -> QCoro::Task<bool> {
            ++compares;
            compareDialogs.push_back(std::move(dialog));
            bool answer = false;
            if (!compareAnswers.empty()) {
                answer = compareAnswers.front();
                compareAnswers.pop_front();
            }
            co_return answer;
        };
        // Answers as if the buyer closed the fee dialog without choosing a fee.
        ui->restockingFee = [](OrderEditFeeDialog) -> QCoro::Task<std::optional<OrderEditFeeAnswer>> {
            co_return std::nullopt;
        };
        return ui;
    }
};

class EditRig {
public:
    // The fakes already exist here, since member initialisers run before the constructor body. The
    // casts give each override the interface type, while the rig keeps the concrete pointers for
    // reading the records.
    explicit EditRig(bool claimed = true)
    {
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            orderEditBackendProvider.overrideWithValue(std::static_pointer_cast<OrderEditBackend>(backend)),
            orderManagementEditServiceProvider.overrideWithValue(std::static_pointer_cast<OrderManagementEditService>(service)),
            orderEditDisputeCallsProvider.overrideWithValue(std::static_pointer_cast<OrderEditDisputeCalls>(disputes)),
            orderEditUiProvider.overrideWithValue(uiScript.make()),
            schedulerProvider.overrideWithValue(std::static_pointer_cast<Scheduler>(clock)),
        });
        controller = std::make_unique<OrderEditController>(*container);
        controller->setOrder(editOrder(claimed));
    }
    // The controller was built on the container, so it has to go first.
    ~EditRig()
    {
        controller.reset();
        container.reset();
    }

    // Enters edit mode; an unclaimed order's question is answered yes.
    void enter()
    {
        // Added at the back of the queue, so an answer left there earlier would be used for this
        // question instead.
        if (controller->order() && !controller->order()->isClaimed())
            uiScript.confirmAnswers.push_back(true);
        runTask(controller->enterEditMode());
        settle();
        // A failed check returns from enter() only. The test is marked as failed, but its body
        // goes on.
        QVERIFY(controller->isEditing());
    }
    const OrderManagementEditState& state() const { return container->read(orderManagementEditProvider).state(); }
    // Does not type anything: set the quantity with onLineQuantityChanged first. Settling
    // afterwards lets the price reply reach the state, unless the price gate is held.
    void commit(int line)
    {
        runTask(controller->onLineQuantityCommitted(line));
        settle();
    }

    std::shared_ptr<FakeEditBackend> backend = std::make_shared<FakeEditBackend>();
    std::shared_ptr<FakeEditService> service = std::make_shared<FakeEditService>();
    std::shared_ptr<FakeDisputeCalls> disputes = std::make_shared<FakeDisputeCalls>();
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    ScriptedUi uiScript;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<OrderEditController> controller;
};

// The message goes in both the response body and the exception text, so a test sees the same words
// whichever one the controller shows.
inline ServerApiException editServerError(int status, const char* message)
{
    return ServerApiException(status, Json{{"message", message}}, QStringLiteral("orders"), std::nullopt,
                              QString::fromUtf8(message));
}

} // namespace ferrolyn::test
