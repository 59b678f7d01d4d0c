#pragma once

// The order summary at the foot of the order screens' right column: pricing
// bracket, cost details, purchase notes, terms of sale, method of payment and
// the primary action. It holds no order state: values come in through the
// inputs and every action goes out through their callbacks.

#include "features/purchase_order/models/create_po_line.h"
#include "features/purchase_order/models/share_quote_summary.h"
#include "ui/desktop/order_summary/po_mode_config.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QVBoxLayout;
class QLabel;

namespace ferrolyn {

class ProviderContainer;
class ScaleBinding;
class PricingBracket;
class OrderCostDetails;
class MethodOfPaymentRow;
class OrderSummaryActionButton;
class TermsOfSaleRow;

struct OrderSummaryInputs {
    PoModeConfig config = poModeConfigFor(PoMode::Purchase);
    double committedWeight = 0;
    std::vector<WeightBracket> weightBrackets;
    double materialTotal = 0;
    double salesTax = 0;
    bool salesTaxTbdWhenZero = false;
    double processingFees = 0;
    double deposit = 0;
    bool showDeposit = false;
    double subscription = 0;
    bool showSubscription = false;
    std::optional<double> totalOverride;
    std::optional<double> availableCredit;
    std::optional<QString> paymentMethod;
    std::vector<PaymentMethodOption> paymentMethodOptions;
    bool paymentMethodEnabled = false;
    bool showTaxExemptIcon = false;
    std::function<void()> onTaxExemptTap;
    bool primaryActionEnabled = false;
    bool showPrimaryAction = true;
    std::function<void(const QString& method)> onPaymentMethodChanged;
    std::function<void()> onPrimaryAction;
    std::optional<QString> actionLabelOverride;
    bool showTerms = false;
    bool showEstimateNote = false;
    bool showPaymentMethodArrow = true;
    bool termsAccepted = false;
    // Absent: the checkbox is disabled.
    std::function<void(bool)> onTermsChanged;
    std::optional<QString> termsUrl;
};

// The volume pricing brackets the gauges show: none while the reference data is
// not loaded or its brackets cannot be read.
std::vector<WeightBracket> shownWeightBrackets(ProviderContainer& container);

// The order's values as the mode's holders have them now: committed weight,
// brackets, material total, sales tax and deposit, the header's payment method,
// the options, the available credit, the place-order and tax-exempt flags. The
// host adds its tenant rules and the actions.
OrderSummaryInputs orderSummaryStateInputs(ProviderContainer& container, PoMode mode);

// Payment total of the method row: the total of the cost table (the override, else every row it shows).
double orderSummaryPaymentTotal(const OrderSummaryInputs& in);
// "mardex_pay" chosen with a known credit below the payment total.
bool paymentMethodCreditShort(const std::optional<QString>& method, double paymentTotal,
                              const std::optional<double>& availableCredit);
// The purchase-mode notes, each a two-line text.
QStringList orderSummaryNotes(const OrderSummaryInputs& in);

class OrderSummary : public QWidget {
    Q_OBJECT
public:
    OrderSummary(ProviderContainer& container, OrderSummaryInputs inputs, QWidget* parent = nullptr);
    ~OrderSummary() override;

    void setInputs(OrderSummaryInputs inputs);
    const OrderSummaryInputs& inputs() const { return m_in; }

    PricingBracket* pricingBracket() const { return m_bracket; }
    OrderCostDetails* costDetails() const { return m_costs; }
    // Null when the mode shows no payment method.
    MethodOfPaymentRow* paymentRow() const { return m_payment; }
    // Null when the primary action is hidden.
    QWidget* primaryButton() const;
    QStringList noteTexts() const;
    // Null when the terms row is hidden.
    TermsOfSaleRow* termsRow() const { return m_terms; }

private:
    void rebuild();
    void applyScale();

    QPointer<ProviderContainer> m_container;
    OrderSummaryInputs m_in;
    QVBoxLayout* m_layout = nullptr;
    PricingBracket* m_bracket = nullptr;
    OrderCostDetails* m_costs = nullptr;
    QList<QLabel*> m_notes;
    TermsOfSaleRow* m_terms = nullptr;
    MethodOfPaymentRow* m_payment = nullptr;
    OrderSummaryActionButton* m_action = nullptr;
    ScaleBinding* m_scale = nullptr;
};

} // namespace ferrolyn
