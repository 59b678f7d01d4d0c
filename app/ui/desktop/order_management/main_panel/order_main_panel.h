#pragma once

// The centre pane of order management for each role: it follows the selected
// order's detail and shows the empty state, a loading or failure text, or the
// order detail pane built from the detail. The shown pane stays while the
// detail is fetched again; a new detail of the same order read-only updates it
// in place (rows, tiles, scroll and focus stay) unless its kind of lines changed.
//
// The buyer's panel owns the order's edit controller: Edit Order, the lines
// in edit mode, Undo, Request Changes, Exit Edit Mode, cancellations, the
// answers to the seller's counters and the order-level dispute cards. The
// seller's panel stages line and date answers, answers the buyer's
// cancellation and price-bracket requests at once, and cancels orders.

#include "core/providers/provider.h"
#include "features/order_management/models/order_management_selected_order_detail.h"
#include "features/order_management/providers/seller_dispute_staging.h"
#include "features/order_management/edit/order_edit_state.h"
#include "ui/desktop/order_detail/duplicate_order_flow.h"
#include "ui/desktop/order_detail/order_detail_pane.h"
#include "features/purchase_order/models/po_delivery_address.h"
#include "ui/desktop/order_detail/order_header_edit_binding.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>

class QLabel;
class QStackedWidget;

namespace ferrolyn {

class OrderActionGate;
class OrderEditController;
class OrderManagementDisputeService;
class OrderManagementSelectedOrderDetailNotifier;
class SelectedOrderManagementIdNotifier;
struct SellerLinePrice;

// The pane's inputs for one order of either role (the read-only layout).
// `onDownload` receives the chosen document kind.
OrderDetailPaneInputs orderMainPanelInputs(const OrderManagementSelectedOrderDetail& detail, bool isSeller,
                                           const QSet<QString>& fourDecimalUnits,
                                           std::function<void(const QString&)> onDownload);

// Attention items of an order for the role: the open header disputes first,
// then the lines waiting for this side, ascending. `answered` lines are left out.
struct OrderAttentionItems {
    int headerItems = 0;
    bool deliverByOpen = false;
    std::vector<int> lines;
    int count() const { return headerItems + int(lines.size()); }
};
OrderAttentionItems orderAttentionItems(const OrderManagementSelectedOrderDetail& detail, bool isSeller,
                                        const QSet<int>& answered);

// Month/day/two-digit year without leading zeros (7 March 2025: "3/7/25").
QString orderPanelShortDate(const QDate& date);
// A counter's "delivery_date" in that form; none when absent or unreadable.
std::optional<QString> orderPanelCounterDate(const std::optional<Json>& counter);

// The busy key of a card's button. The answer it sends runs under the order's
// submit guard with its own key, which a button of the same key would block.
QString orderPanelCardKey(const QString& poNumber, const QString& what);

class OrderMainPanel : public QWidget {
    Q_OBJECT
public:
    ~OrderMainPanel() override;

    bool isSeller() const { return m_isSeller; }
    // What the pane shows now: the order, the empty state, loading or the failure text.
    OrderManagementOrderDetail* detailPane() const { return m_pane; }
    OrderManagementEmptyState* emptyState() const { return m_empty; }
    QLabel* statusLabel() const { return m_status; }
    bool showsEmptyState() const;
    bool showsStatus() const;
    OrderActionGate* actionGate() const { return m_gate; }

    // The attention stepper's position.
    int attentionIndex() const { return m_attentionIndex; }

protected:
    OrderMainPanel(ProviderContainer& container, bool isSeller, QWidget* parent);
    // Starts following the selection (the role's constructor calls it last).
    void start();

    // The role's actions and cards on top of the read-only inputs.
    virtual void decorate(OrderDetailPaneInputs& inputs, const std::shared_ptr<const OrderManagementSelectedOrderDetail>& detail) = 0;
    // Another order (or none) was selected.
    virtual void resetPerOrder() {}
    // A new detail of the selected order arrived.
    virtual void detailArrived(const std::shared_ptr<const OrderManagementSelectedOrderDetail>&) {}

    // Builds the pane again at the next event-loop turn (after the press that asked ends).
    void requestRebuild();
    ProviderContainer& container() const { return m_container; }
    QPointer<ProviderContainer> guardedContainer() const { return m_guarded; }
    const std::shared_ptr<const OrderManagementSelectedOrderDetail>& shownDetail() const { return m_shown; }
    // The stepper and its focus of the shown order.
    // What the attention stepper counts: the changes of edit mode, or what waits for the user.
    enum class AttentionKind { changesCreated, needingAttention };
    void fillAttention(OrderDetailPaneInputs& inputs, const OrderAttentionItems& items, AttentionKind kind);
    void goToAttentionItem(int step);
    // Shows the failure in the order-management error dialog.
    void showFailure(const QString& text);

    int m_attentionIndex = 0;
    int m_attentionTick = 0;
    int m_attentionCount = 0;

private:
    void rebuild();
    void onOrderChanged();
    void showDetail(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& detail, bool force);

    ProviderContainer& m_container;
    QPointer<ProviderContainer> m_guarded;
    bool m_isSeller;
    QStackedWidget* m_stack = nullptr;
    OrderManagementEmptyState* m_empty = nullptr;
    QLabel* m_status = nullptr;
    OrderManagementOrderDetail* m_pane = nullptr;
    OrderActionGate* m_gate = nullptr;
    std::shared_ptr<const OrderManagementSelectedOrderDetail> m_shown;
    std::optional<QString> m_lastSelectedId;
    bool m_wasError = false;
    bool m_rebuildQueued = false;
    ProviderSubscription<SelectedOrderManagementIdNotifier> m_selection;
    ProviderSubscription<OrderManagementSelectedOrderDetailNotifier> m_detail;
};

// The buyer's lines read-only with the buyer's documents, and edit mode.
class BuyerMainPanel : public OrderMainPanel {
    Q_OBJECT
public:
    explicit BuyerMainPanel(ProviderContainer& container, QWidget* parent = nullptr);
    ~BuyerMainPanel() override;

    OrderEditController* editController() const { return m_edit; }
    OrderDisputeFilter disputeFilter() const { return m_filter; }

protected:
    void decorate(OrderDetailPaneInputs& inputs,
                  const std::shared_ptr<const OrderManagementSelectedOrderDetail>& detail) override;
    void resetPerOrder() override;
    void detailArrived(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& detail) override;

private:
    void onEditChanged();
    OrderMenuEditModeInputs editMenuInputs(const OrderManagementSelectedOrderDetail& detail) const;
    OrderAttentionItems changesCreated(const OrderManagementSelectedOrderDetail& detail) const;
    std::vector<CreatePoLine> visibleLines(const OrderManagementSelectedOrderDetail& detail) const;
    // The change badges of the lines edited so far (none outside edit mode).
    QMap<int, LineChangeBadge> lineBadges() const;
    LineItemsTableCallbacks lineCallbacks();
    QWidget* cancellationCard(const OrderManagementSelectedOrderDetail& detail);
    QWidget* priceBracketCard(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& detail);
    QWidget* deliverByTrail(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& detail, bool editing);
    void fillLineDisputes(OrderDetailPaneInputs& inputs, const OrderManagementSelectedOrderDetail& detail);
    void exitEditModeAsked();
    static QCoro::Task<void> sendPriceBracket(QPointer<BuyerMainPanel> self, QString po, QString action,
                                              std::optional<double> fee);
    static QCoro::Task<void> askBracketFee(QPointer<BuyerMainPanel> self, QString po, double total, bool isEditing);
    static QCoro::Task<void> sendHeaderDispute(QPointer<BuyerMainPanel> self, QString counterId, QString po,
                                               QString action, std::optional<QString> date);

    // The buyer's saved ship-to addresses for the header's Address list, when
    // no screen has read them yet this session.
    static QCoro::Task<void> loadSavedAddresses(QPointer<BuyerMainPanel> self);
    static QCoro::Task<void> fetchDeliveryDates(QPointer<BuyerMainPanel> self, QString orderId,
                                                std::optional<QString> addressId, QString freightTerm,
                                                std::optional<QDateTime> createdDate, bool forNewLines = false);
    OrderHeaderEditContext headerContext(const OrderManagementSelectedOrderDetail& detail);
    // The date pickers of the lines added in edit mode.
    void fillNewLineDates(LineItemsTableInputs& lines, const OrderManagementSelectedOrderDetail& detail) const;

    OrderEditController* m_edit = nullptr;
    ProviderSubscription<OrderManagementEditNotifier> m_editState;
    std::optional<DuplicateOrderDates> m_dates;
    // The days a line added in edit mode may be delivered (counted from today).
    QSet<QDate> m_newLineDates;
    // The saved ship-to addresses this panel read itself (none read yet this session).
    std::optional<std::vector<PoDeliveryAddressModel>> m_savedAddresses;
    std::optional<QString> m_datesRequestedFor;
    bool m_paneEditing = false;
    bool m_priceBracketSubmitted = false;
    OrderDisputeFilter m_filter = OrderDisputeFilter::allLines;
};

// The seller: the preview lines with the seller's documents, staged answers
// and the order-level replies.
class SellerMainPanel : public OrderMainPanel {
    Q_OBJECT
public:
    explicit SellerMainPanel(ProviderContainer& container, QWidget* parent = nullptr);
    ~SellerMainPanel() override;

    const QSet<int>& answeredDisputeLines() const { return m_answered; }

protected:
    void decorate(OrderDetailPaneInputs& inputs,
                  const std::shared_ptr<const OrderManagementSelectedOrderDetail>& detail) override;
    void resetPerOrder() override;

private:
    void stageLine(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& detail, int line, QString action,
                   std::optional<QString> deliveryDate, std::optional<double> qty, std::optional<QString> qtyUnit,
                   std::optional<double> restockingFee);
    QCoro::Task<bool> counterLine(std::shared_ptr<const OrderManagementSelectedOrderDetail> detail, int line, double qty,
                                  QString unit, std::optional<QString> deliveryDate);
    QCoro::Task<void> openLineFeeDialog(std::shared_ptr<const OrderManagementSelectedOrderDetail> detail, int line);
    QCoro::Task<void> openOrderFeeDialog(std::shared_ptr<const OrderManagementSelectedOrderDetail> detail, bool isEditing,
                                         bool cancellation);
    QCoro::Task<void> confirmAndCancelOrder(std::shared_ptr<const OrderManagementSelectedOrderDetail> detail);
    QWidget* cancellationCard(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& detail);
    QWidget* lockedChangesCard(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& detail);
    QWidget* deliverByTrail(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& detail);
    QWidget* deliverToTrail(const std::shared_ptr<const OrderManagementSelectedOrderDetail>& detail);
    static QCoro::Task<void> sendCancellation(QPointer<SellerMainPanel> self, QString po, QString counterId,
                                              QString action, std::optional<double> fee);
    static QCoro::Task<void> sendLocked(QPointer<SellerMainPanel> self,
                                        std::function<QCoro::Task<bool>(OrderManagementDisputeService&)> call,
                                        QString fallback);
    static QCoro::Task<bool> counterLineFor(QPointer<SellerMainPanel> self,
                                            std::shared_ptr<const OrderManagementSelectedOrderDetail> detail, int line,
                                            double qty, QString unit, std::optional<QString> date);

    ProviderSubscription<SellerDisputeStagingNotifier> m_staging;
    QSet<int> m_answered;
    QMap<int, std::pair<double, double>> m_linePrices; // line → (total, unit)
};

} // namespace ferrolyn
