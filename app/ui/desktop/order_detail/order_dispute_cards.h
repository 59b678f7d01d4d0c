#pragma once

// The order-level negotiation cards: the order-cancellation dispute (buyer
// and seller forms) and the price-bracket or shipping-address dispute (with
// its restocking-fee gate form). Stateless: every text, flag and action comes
// from order management. Buttons that send go through the action gate and
// show busy while in flight; a missing action disables its button.

#include "features/order_management/models/order_header_dispute.h"
#include "ui/desktop/order_detail/order_action_gate.h"

#include <QStringList>
#include <QWidget>

#include <optional>
#include <vector>

namespace ferrolyn {

class OrderPillButton;

// An action of a card: a plain one (opens a dialog) or a guarded one (sends).
struct DisputeCardAction {
    std::function<void()> open;
    GuardedAction send;
    explicit operator bool() const { return bool(open) || bool(send); }
};

struct OrderCancellationDisputeInputs {
    bool isSeller = false;
    std::optional<QString> feeText;
    DisputeCardAction onAccept;
    DisputeCardAction onReject;
    DisputeCardAction onCounter;
    bool hasFee = false;
    bool latestBySeller = false;
    DisputeCardAction onEditCounter;
    std::optional<QString> counterNote;
    bool sellerHasFee = false;
    bool latestByBuyer = false;
    DisputeCardAction onEditFee;
    std::vector<RestockingFeeLedgerRow> feeLedger;
};

struct OrderPriceBracketDisputeInputs {
    DisputeCardAction onPrimary;
    DisputeCardAction onCancelOrder;
    QString title;
    QString message;
    QString primaryLabel;
    bool cancellationGate = false;
    bool isSeller = false;
    std::optional<double> latestFee;
    std::optional<QString> latestCreatedBy;
    std::vector<RestockingFeeLedgerRow> feeLedger;
    DisputeCardAction onAcceptFee;
    DisputeCardAction onCounter;
    DisputeCardAction onRescind;
    DisputeCardAction onEdit;
    DisputeCardAction onAcceptChanges;
};

// What a card shows, without widgets.
struct DisputeCardView {
    QString heading;
    QString message;
    QString messageEmphasis; // shown bold after the message (the fee text)
    struct Button {
        QString label;
        DisputeCardAction action;
    };
    std::vector<Button> buttons;
    std::optional<QString> note; // small italic grey after the buttons
    bool showLedger = false;
    bool alignRight = false;
};
DisputeCardView cancellationDisputeView(const OrderCancellationDisputeInputs& in);
DisputeCardView priceBracketDisputeView(const OrderPriceBracketDisputeInputs& in);
// The fee as a plain number: an integer as it is, else its shortest form with a decimal ("25.5", "25.0").
QString disputePlainFeeNumber(double fee);
// label + "  $" + fee + "  restocking fee".
QString restockingLedgerLineText(const RestockingFeeLedgerRow& row);

class OrderDisputeCard : public QWidget {
    Q_OBJECT
public:
    OrderDisputeCard(DisputeCardView view, OrderActionGate* gate, bool compactHeading, QWidget* parent = nullptr);
    const DisputeCardView& view() const { return m_view; }
    QList<OrderPillButton*> buttons() const { return m_buttons; }
    OrderPillButton* button(const QString& label) const;
    QStringList ledgerLines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void setLedger(const std::vector<RestockingFeeLedgerRow>& ledger);

private:
    DisputeCardView m_view;
    QList<OrderPillButton*> m_buttons;
    QWidget* m_ledger = nullptr;
    QWidget* m_ledgerArea = nullptr;
};

class OrderCancellationDispute : public OrderDisputeCard {
    Q_OBJECT
public:
    OrderCancellationDispute(const OrderCancellationDisputeInputs& inputs, OrderActionGate* gate,
                             QWidget* parent = nullptr);
};

class OrderPriceBracketDispute : public OrderDisputeCard {
    Q_OBJECT
public:
    OrderPriceBracketDispute(const OrderPriceBracketDisputeInputs& inputs, OrderActionGate* gate,
                             QWidget* parent = nullptr);
};

} // namespace ferrolyn
