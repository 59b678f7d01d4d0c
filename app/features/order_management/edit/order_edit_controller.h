#pragma once

// The buyer's side of a placed order in edit mode, without widgets: the
// working copy (the order's lines with the edit state's overrides and the
// quantities being typed), its repricing and charges, the line handlers with
// their undo stack, entering and leaving edit mode, the requested changes,
// cancellations and the buyer's dispute replies. The buyer's main panel owns
// one and hands it the selected order on every change.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "features/order_management/edit/order_edit_ports.h"
#include "features/order_management/edit/order_edit_types.h"

#include <QCoroTask>
#include <QMap>
#include <QObject>
#include <QSet>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

class OrderManagementEditNotifier;
class OrderManagementEditService;
struct OrderManagementEditState;

enum class OrderEditUndoField { qty, qtyUnit, description, domesticOnly, deliveryDate, headerDeliveryDate };

struct OrderEditUndoEntry {
    std::function<void()> undo;
    std::optional<int> lineNumber;
    std::optional<OrderEditUndoField> field;
    std::optional<QDateTime> previousValue;
};

// A saved ship-to address picked in the edit form.
struct OrderEditSavedAddressOption {
    QString id;
    QString address1;
    QString address2;
    QString city;
    QString state;
    QString zip;
};

class OrderEditController : public QObject {
    Q_OBJECT
public:
    static constexpr std::int64_t kChargesDebounceMs = 400;
    static constexpr std::int64_t kUnitCommitDebounceMs = 400;
    static constexpr std::int64_t kJustCommittedMs = 1400;

    explicit OrderEditController(ProviderContainer& container, QObject* parent = nullptr);
    ~OrderEditController() override;

    // The selected order. A new value of the order being edited keeps the
    // working copy and marks the lines the server changed under an override;
    // another order drops the per-order state.
    void setOrder(std::optional<OrderEditOrder> order);
    const std::optional<OrderEditOrder>& order() const { return m_order; }

    bool isEditing() const;
    const OrderManagementEditState& editState() const;

    // Working copy.
    CreatePoLine effectiveLine(const CreatePoLine& line) const;
    std::optional<CreatePoLine> currentLine(int lineNumber) const;
    std::vector<CreatePoLine> addedLines() const;
    std::vector<CreatePoLine> currentLinesForPricing() const;
    double currentTotalWeight() const;
    double currentMaterialTotal() const;
    OrderEditAddress addressInUse() const;
    QString workingInternalPo() const;
    std::optional<QDateTime> workingDeliveryDate() const;
    std::optional<OrderEditSnapshot> editSnapshot() const;
    const std::optional<QString>& zipError() const { return m_zipError; }
    const std::optional<OrderEditSavedAddressOption>& editSavedAddress() const { return m_editSavedAddress; }

    // Header edits of the form.
    void setInternalPo(const QString& text);
    void setDeliveryDate(const QDateTime& date);
    void onAddressReported(const OrderEditAddress& address);
    void onSavedAddressSelected(const OrderEditSavedAddressOption& option);
    // The edit form's hand-backs: a change is applied without an undo step;
    // leaving the field (or the address fields) changed adds one step back
    // to the value it had when focus entered.
    void setInternalPoText(const QString& text);
    void commitInternalPo(const QString& previous);
    void applyEditedAddress(const OrderEditAddress& address);
    void commitEditedAddress(const OrderEditAddress& previous);

    // Pricing and charges.
    QCoro::Task<void> repriceAllPricedLines(OrderEditAddress address);
    QCoro::Task<void> seedOriginalPricesForEditMode();
    void scheduleOrderChargesRecompute();
    QCoro::Task<void> recomputeOrderCharges();
    Json chargesCartItems() const;

    // Line handlers of the lines table.
    void onLineQuantityChanged(int lineNumber, std::optional<double> value);
    QCoro::Task<void> onLineQuantityCommitted(int lineNumber);
    void onLineQuantityUnitChanged(int lineNumber, const QString& unit);
    void onLinePricingUnitChanged(int lineNumber, const QString& unit);
    void onLineProductSelected(int lineNumber, const ProductRow& product);
    void onLineDescriptionCleared(int lineNumber);
    void onLineDomesticToggled(int lineNumber, bool value);
    void onLineDeliveryDateChanged(int lineNumber, const QDate& date);
    void onLineProductTagChanged(int lineNumber, const QString& text);
    QCoro::Task<void> onLineProductTagBlurred(int lineNumber, QString text);
    void onLineBundleQtyOfferAccepted(int lineNumber);
    void onLineBundleQtyOfferUndo(int lineNumber);
    // Keeps the buyer's override of a line the server changed and drops its mark.
    void keepOverrideOf(int lineNumber);
    // Drops the buyer's override of a line the server changed: the server's line shows again.
    void takeServerLine(int lineNumber);

    // Undo stack.
    void undo();
    int undoDepth() const { return int(m_undoStack.size()); }
    const std::vector<OrderEditUndoEntry>& undoStack() const { return m_undoStack; }
    const QSet<int>& justCommittedLines() const { return m_qtyJustCommittedLines; }
    bool canRequestChanges() const;

    // Entering and leaving edit mode.
    QCoro::Task<void> enterEditMode();
    QCoro::Task<void> exitEditMode();
    void clearEditState();
    // The save that releases an unclaimed order held for editing, without questions
    // (quit and restart); a claimed order is only left.
    QCoro::Task<void> exitSaveForShutdown();

    // Requested changes.
    bool isClaimedGearLowerAfterEdits() const;
    std::vector<OrderEditCompareRow> requestChangesCompareRows(double* currentTotal, double* newTotal) const;
    std::vector<OrderEditCompareRow> requestChangesCompareRows(const std::vector<CreatePoLine>& lines,
                                                               double* currentTotal, double* newTotal) const;
    QCoro::Task<void> requestChanges();
    Json addLinePayload() const;
    Json changedLinePayload() const;
    Json unclaimedCartItems() const;

    // Cancellations.
    void setCancelLineSelected(int lineNumber, bool selected);
    const QSet<int>& selectedCancelLines() const { return m_selectedCancelLines; }
    QCoro::Task<void> confirmAndCancelEntireOrder();
    QCoro::Task<void> submitCancelSelectedLines();
    bool isClaimedGearLowerAfterCancel(const QSet<int>& selection) const;

    // Buyer dispute replies.
    QCoro::Task<void> lineDisputeAccept(int lineNumber);
    QCoro::Task<void> lineDisputeCounter(int lineNumber, std::optional<double> qty, QString qtyUnit,
                                         std::optional<QString> deliveryDate);
    QCoro::Task<void> lineDisputeCancelLine(int lineNumber);
    QCoro::Task<void> lineDisputeRevertToOriginal(int lineNumber);
    QCoro::Task<void> lineDisputeAcceptRestockingFee(int lineNumber);
    QCoro::Task<void> lineDisputeRescindRestockingFee(int lineNumber);
    QCoro::Task<void> openLineRestockingFeeCounterDialog(int lineNumber);
    QCoro::Task<void> openBuyerRestockingFeeCounterDialog(bool isEditing);
    QCoro::Task<void> submitBuyerCancellationAction(QString action, std::optional<double> restockingFee);
    const QSet<int>& answeredDisputeLines() const { return m_answeredDisputeLines; }
    bool cancellationActionSubmitted() const { return m_cancellationActionSubmitted; }

    // The submit-guard key of an action on an order.
    static QString submitKey(const QString& action, const QString& poNumber);

Q_SIGNALS:
    // Any panel value changed (working header, undo stack, marks, zip error).
    void changed();

private:
    using DisputeStep = std::function<QCoro::Task<void>(OrderEditDisputeCalls&, QString counterId)>;

    OrderManagementEditNotifier& edit() const;
    OrderEditBackend& backend() const;
    OrderEditUi& ui() const;
    OrderManagementEditService& service() const;
    Scheduler& scheduler() const;

    void resetPerOrder();
    void markChangedUnderOverrides(const OrderEditOrder& previous, const OrderEditOrder& next);
    void pushUndo(OrderEditUndoEntry entry);
    void removeUndoForLineField(int lineNumber);
    void purgeUndoForLine(int lineNumber);
    void endLineQuantityEditSession(int lineNumber);
    void markQtyJustCommitted(int lineNumber);
    QCoro::Task<void> commitLineQuantity(int lineNumber);
    QCoro::Task<std::optional<QMap<QString, UnitPriceMap>>> fetchPoLinePrices(OrderEditAddress address,
                                                                             std::vector<CreatePoLine> lines,
                                                                             double totalWeight);
    CreatePoLine priceLine(const CreatePoLine& line, const UnitPriceMap& prices, double fee, double weight) const;
    void applyAddressChange(const OrderEditAddress& previous, const OrderEditAddress& next);
    QCoro::Task<void> validateStateZip(OrderEditAddress address);
    std::optional<qint64> stateIdFor(const QString& code) const;
    bool stillFor(const QString& poNumber) const;
    QString deliveryDateText() const;
    Json orderShippingDetails(const OrderEditAddress& address, const std::optional<QString>& deliveryAddressId,
                              const std::vector<PoSavedAddress>* saved) const;
    QCoro::Task<void> saveOrderBackUnchanged();
    QCoro::Task<void> submitRequestChanges();
    QCoro::Task<std::vector<CreatePoLine>> workingLinesRepricedForCompare();
    QCoro::Task<void> commitCancelLines(QSet<int> selection, bool claimed);
    QCoro::Task<std::vector<OrderEditCompareRow>> cancelCompareRows(QSet<int> selection, bool includeCanceled,
                                                                    double* currentTotal, double* repriceTotal);
    QCoro::Task<void> submitLineDisputeAction(int lineNumber, QString action, DisputeStep step);
    QCoro::Task<void> showFailure(std::exception_ptr failure, QString fallback);
    QString replyUnit(int lineNumber) const;

    QPointer<ProviderContainer> m_container;
    Lifetime m_lifetime;
    std::optional<OrderEditOrder> m_order;

    // Working header.
    std::optional<QString> m_editInternalPo;
    std::optional<QDateTime> m_editDeliveryDate;
    bool m_deliveryDateEdited = false;
    std::optional<OrderEditAddress> m_editAddress;
    std::optional<OrderEditSavedAddressOption> m_editSavedAddress;
    // The key of the Request Changes not yet answered: a new press after a lost reply sends it again.
    QString m_requestChangesKey;
    std::optional<QString> m_zipError;

    // Lines.
    std::vector<OrderEditUndoEntry> m_undoStack;
    QMap<int, std::optional<double>> m_pendingQtyByLine;
    QMap<int, std::optional<double>> m_qtyBeforeEditByLine;
    QMap<int, QString> m_productTagBeforeEditByLine;
    QSet<int> m_qtyCommitsInFlight;
    QSet<int> m_qtyCommitsRequested;
    QSet<int> m_qtyJustCommittedLines;
    QMap<int, std::shared_ptr<TimerHandle>> m_qtyJustCommittedTimers;
    QMap<int, std::shared_ptr<TimerHandle>> m_qtyUnitDebounce;
    QSet<int> m_selectedCancelLines;

    // Charges.
    TimerHandle m_chargesDebounce;
    // Renews the backend's hold of an unclaimed order in edit mode; a hold not
    // renewed (the app killed) lapses and the order is offered again.
    TimerHandle m_editHoldRenewal;
    int m_chargesCounter = 0;

    QSet<int> m_answeredDisputeLines;
    bool m_cancellationActionSubmitted = false;
    bool m_requestCompareOpening = false;

    ListenerHandle m_registration;
    ListenerHandle m_exitFlusher;
};

} // namespace ferrolyn
