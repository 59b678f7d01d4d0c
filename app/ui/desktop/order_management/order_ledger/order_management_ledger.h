#pragma once

// The money summary of the selected order in the right pane: the buyer's
// bracket bar over the cost lines, and the seller's material, pending,
// restocking, tax and total rows with the button that submits staged replies.

#include "features/purchase_order/models/admin_checkout_config.h"
#include "ui/responsive/ui_scale.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;

namespace ferrolyn {

class OrderCostDetails;
class PricingBracket;
class ProviderContainer;

struct OrderManagementLedgerInputs {
    qint64 totalWeight = 0;
    std::vector<WeightBracket> weightBrackets;
    double materialTotal = 0;
    double salesTax = 0;
    bool salesTaxTbd = false;
    double processingFees = 0;
    double deposit = 0;
    bool showDeposit = false;
    std::optional<double> restockingFee;
    double subscription = 0;
    bool showSubscription = false;
    double freight = 0;
    bool showFreight = false;
    std::optional<double> totalOverride;
};

class OrderManagementLedger : public QWidget {
    Q_OBJECT
public:
    OrderManagementLedger(ProviderContainer& container, OrderManagementLedgerInputs inputs, QWidget* parent = nullptr);
    void setInputs(OrderManagementLedgerInputs inputs);
    const OrderManagementLedgerInputs& inputs() const { return m_in; }
    OrderCostDetails* costDetails() const { return m_costs; }
    PricingBracket* bracket() const { return m_bracket; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void applyScale();

    OrderManagementLedgerInputs m_in;
    PricingBracket* m_bracket;
    OrderCostDetails* m_costs;
    ScaleBinding* m_scale;
};

struct SellerLedgerInputs {
    QString materialTotal;
    std::optional<QString> pendingChangeOrders;
    std::optional<QString> restockingFee;
    QString salesTax;
    QString totalSale;
    bool hasPendingChanges = false;
    int replyCount = 0;
    // None while nothing is staged.
    std::function<void()> onSubmitReply;
};

// One label and value of the seller ledger, as shown.
struct SellerLedgerRow {
    QString label;
    QString value;
    bool dimmed = false;
    bool operator==(const SellerLedgerRow&) const = default;
};
// The upper box's rows, then the total row, in order.
std::vector<SellerLedgerRow> sellerLedgerRows(const SellerLedgerInputs& in);
// "SUBMIT 1 REPLY", "SUBMIT 3 REPLIES".
QString submitReplyLabel(int count);

class SellerSubmitReplyButton : public QWidget {
    Q_OBJECT
public:
    SellerSubmitReplyButton(int count, std::function<void()> onTap, QWidget* parent = nullptr);
    QString label() const { return submitReplyLabel(m_count); }
    bool isEnabledForTap() const { return bool(m_onTap); }
    // Busy: the label reads as disabled and taps do nothing.
    void setBusy(bool busy);
    bool isBusy() const { return m_busy; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    int m_count;
    std::function<void()> m_onTap;
    bool m_hovered = false;
    bool m_busy = false;
    ScaleBinding* m_scale;
};

class SellerOrderManagementLedger : public QWidget {
    Q_OBJECT
public:
    explicit SellerOrderManagementLedger(SellerLedgerInputs inputs, QWidget* parent = nullptr);
    void setInputs(SellerLedgerInputs inputs);
    const SellerLedgerInputs& inputs() const { return m_in; }
    // Null while nothing is staged.
    SellerSubmitReplyButton* submitButton() const { return m_submit; }
    void setSubmitBusy(bool busy);

private:
    void rebuild();
    void applyScale();

    SellerLedgerInputs m_in;
    QWidget* m_upper = nullptr;
    QWidget* m_lower = nullptr;
    QLabel* m_note = nullptr;
    SellerSubmitReplyButton* m_submit = nullptr;
    bool m_busy = false;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
