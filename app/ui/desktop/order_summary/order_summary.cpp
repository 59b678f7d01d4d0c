/*
 * Gathers the order state of one mode into a single inputs value and builds the summary column
 * from it. orderSummaryStateInputs reads the holders; small mapping functions then cut that value
 * into what the pricing bracket, the cost table and the payment row need. On a change, setInputs
 * replaces the value, refreshes the two fixed children and leaves rebuild to create, update or
 * delete the optional ones. The column runs bracket, costs, notes, terms, payment, action, and
 * rebuild counts its insert positions by that order.
 */
#include "ui/desktop/order_summary/order_summary.h"

#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/checkout/checkout_rules.h"
#include "features/purchase_order/checkout/payment_methods.h"
#include "ui/desktop/hover_video/hover_video_overlay.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/models/admin_checkout_config.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "ui/desktop/order_summary/order_cost_details.h"
#include "ui/desktop/order_summary/order_summary_parts.h"
#include "ui/desktop/order_summary/pricing_bracket.h"
#include "ui/responsive/ui_scale.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QVBoxLayout>

#include <cmath>

namespace ferrolyn {

std::vector<WeightBracket> shownWeightBrackets(ProviderContainer& container)
{
    try {
        // Reading and parsing both sit inside the try, so a failure in either gives an empty list
        // and the rest of the summary can still be filled.
        return weightBracketsOf(container.read(referenceDataProvider).state().currentMap());
    } catch (const std::exception&) {
        // Unreadable brackets show as not loaded.
        return {};
    }
}

OrderSummaryInputs orderSummaryStateInputs(ProviderContainer& container, PoMode mode)
{
    // Takes the values as they are at this moment, so it has to be called again after a change.
    // Callbacks, the total override and the flags for the notes and terms are not set here; a
    // caller that needs them fills them in afterwards.
    OrderSummaryInputs in;
    in.config = poModeConfigFor(mode);
    in.committedWeight = container.read(committedWeightProviderFor(mode)).state();
    in.weightBrackets = shownWeightBrackets(container);
    in.materialTotal = container.read(materialTotalProvider(mode)).state();
    const PoOrderCharges& charges = container.read(orderChargesProviderFor(mode)).state();
    in.salesTax = charges.salesTax;
    in.processingFees = charges.processingFees;
    in.deposit = charges.deposit;
    const PoHeaderFormModel& header = container.read(headerFormProviderFor(mode)).state();
    in.paymentMethod = header.paymentMethod;
    // The deposit row follows the chosen payment method, not the amount, so a deposit of 0 is
    // shown for this method too.
    in.showDeposit = header.paymentMethod == QStringLiteral("ach_credit");
    in.termsAccepted = header.isCheckedTnC;
    in.paymentMethodOptions = container.read(paymentMethodOptionsProviderFor(mode)).state();
    // Assigned only when a balance is known; without one, paymentMethodCreditShort reports no
    // shortage.
    if (const std::optional<qint64> credit = container.read(netTermsAvailableBalanceProviderFor(mode)).state())
        in.availableCredit = static_cast<double>(*credit);
    in.showTaxExemptIcon = container.read(taxExemptIconVisibleProvider(mode)).state();
    // Purchase mode has its own rule for enabling the action; the other modes go through the
    // shared provider.
    in.primaryActionEnabled = mode == PoMode::Purchase ? container.read(placeOrderEnabledProviderFor(mode)).state()
                                                       : container.read(poActionEnabledProvider(mode)).state();
    return in;
}

namespace order_summary_detail {
// Declared ahead of its definition because the payment total just below needs it.
OrderCostDetailsInputs costInputs(const OrderSummaryInputs& in);
} // namespace order_summary_detail

double orderSummaryPaymentTotal(const OrderSummaryInputs& in)
{
    // The total the cost table shows: every row it adds.
    return orderCostDetailsTotal(order_summary_detail::costInputs(in));
}

bool paymentMethodCreditShort(const std::optional<QString>& method, double paymentTotal,
                              const std::optional<double>& availableCredit)
{
    // The comparison is strict: with 500 available, a total of 500 passes and 500.01 is short. No
    // method, another method or an unknown credit never counts as short.
    return method == QStringLiteral("mardex_pay") && availableCredit && paymentTotal > *availableCredit;
}

QStringList orderSummaryNotes(const OrderSummaryInputs& in)
{
    QStringList notes;
    // Outside purchase mode the list is empty, which makes rebuild delete the note labels it still
    // has.
    if (in.config.mode != PoMode::Purchase)
        return notes;
    if (in.showEstimateNote)
        notes << QStringLiteral("Total Purchase amount reflects an estimated total.\n"
                                "Final price and delivery date will be sent with order confirmation.");
    notes << QStringLiteral("If you make an error, you will have an opportunity\n"
                            "to change or cancel your order via \u201COrder Management.\u201D");
    return notes;
}

namespace order_summary_detail {

PricingBracketInputs bracketInputs(const OrderSummaryInputs& in)
{
    PricingBracketInputs b;
    // Rounds to the nearest whole number, halves away from zero: 1999.5 becomes 2000.
    b.weightLbs = std::llround(in.committedWeight);
    b.brackets = in.weightBrackets;
    b.orderValue = in.materialTotal;
    b.durationMs = 1000;
    return b;
}

OrderCostDetailsInputs costInputs(const OrderSummaryInputs& in)
{
    OrderCostDetailsInputs c;
    c.materialTotal = in.materialTotal;
    c.salesTax = in.salesTax;
    c.salesTaxTbdWhenZero = in.salesTaxTbdWhenZero;
    c.processingFees = in.processingFees;
    c.deposit = in.deposit;
    c.showDeposit = in.showDeposit;
    c.subscription = in.subscription;
    c.showSubscription = in.showSubscription;
    // Freight is switched off here, so it is neither a row nor part of the total. The restocking
    // fee is left unset, with the same result.
    c.freight = 0;
    c.showFreight = false;
    c.totalOverride = in.totalOverride;
    c.totalLabel = QStringLiteral("Total Purchase");
    c.showTaxExemptIcon = in.showTaxExemptIcon;
    c.onTaxExemptTap = in.onTaxExemptTap;
    return c;
}

MethodOfPaymentInputs paymentInputs(const OrderSummaryInputs& in)
{
    MethodOfPaymentInputs p;
    p.value = in.paymentMethod;
    p.options = in.paymentMethodOptions;
    p.enabled = in.paymentMethodEnabled;
    p.onChanged = in.onPaymentMethodChanged;
    // The same figure the cost table shows, override included, so credit is compared with the
    // total the user sees.
    p.paymentTotal = orderSummaryPaymentTotal(in);
    p.availableCredit = in.availableCredit;
    p.showArrow = in.showPaymentMethodArrow;
    return p;
}

TextStyle noteStyle()
{
    TextStyle s;
    s.pixelSize = 11;
    // Repeated as rgba text in the label style sheet in rebuild; change both together.
    s.color = QColor(255, 255, 255, 150);
    return s;
}

} // namespace order_summary_detail

using namespace order_summary_detail;

OrderSummary::OrderSummary(ProviderContainer& container, OrderSummaryInputs inputs, QWidget* parent)
    : QWidget(parent), m_container(&container), m_in(std::move(inputs))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_bracket = new PricingBracket(container, bracketInputs(m_in), this);
    m_bracket->setObjectName(QStringLiteral("orderSummaryPricingBracket"));
    QString bracketVideo;
    if (m_in.config.mode == PoMode::Quote)
        bracketVideo = QStringLiteral("quoting-pricing-bracket");
    else if (m_in.config.mode == PoMode::Purchase)
        bracketVideo = QStringLiteral("purchase-pricing-bracket");
    tagHoverVideo(m_bracket, m_container, bracketVideo);
    // The bracket fades in once, when the panel is first built.
    auto* fade = new QGraphicsOpacityEffect(m_bracket);
    // Starts at 0 so that the bracket is not seen at full strength before the animation begins.
    fade->setOpacity(0);
    m_bracket->setGraphicsEffect(fade);
    // The bracket owns both the effect and the animation, so neither outlives it. The animation
    // also deletes itself when it stops, so no pointer to it is kept.
    auto* anim = new QPropertyAnimation(fade, "opacity", m_bracket);
    anim->setDuration(500);
    anim->setStartValue(0.0);
    anim->setEndValue(1.0);
    anim->setEasingCurve(QEasingCurve::InOutCubic);
    anim->start(QAbstractAnimation::DeleteWhenStopped);
    m_costs = new OrderCostDetails(costInputs(m_in), this);
    // These two take layout positions 0 and 1, which is why rebuild starts inserting at 2.
    m_layout->addWidget(m_bracket);
    m_layout->addWidget(m_costs);
    // Created before rebuild runs, because new note labels take their font from it.
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    rebuild();
    applyScale();
}

OrderSummary::~OrderSummary() = default;

void OrderSummary::setInputs(OrderSummaryInputs inputs)
{
    m_in = std::move(inputs);
    // The bracket and the cost table live as long as the panel, so they are updated in place and
    // the fade does not run again.
    m_bracket->setInputs(bracketInputs(m_in));
    m_costs->setInputs(costInputs(m_in));
    rebuild();
}

QWidget* OrderSummary::primaryButton() const
{
    // Null while no primary action is shown. rebuild may delete the button, so callers should ask
    // again rather than keep the pointer.
    return m_action;
}

QStringList OrderSummary::noteTexts() const
{
    QStringList out;
    for (QLabel* l : m_notes)
        out << l->text();
    return out;
}

// Brings the optional children in line with m_in and reuses those that exist. Each shown section
// moves index past its own widgets, so one that appears later still lands in its place: with two
// notes and the terms shown, the payment row goes to 2 + 2 + 1 = 5.
void OrderSummary::rebuild()
{
    // Notes.
    const QStringList notes = orderSummaryNotes(m_in);
    // Surplus labels go from the end, and the rest get new text below. Deleting a child widget
    // also takes it out of the layout, so the positions counted here stay right.
    while (m_notes.size() > notes.size())
        delete m_notes.takeLast();
    int index = 2;
    for (int i = 0; i < notes.size(); ++i) {
        if (i >= m_notes.size()) {
            auto* label = new QLabel(this);
            label->setWordWrap(true);
            label->setFont(m_scale ? m_scale->font(noteStyle()) : QFont());
            label->setStyleSheet(QStringLiteral("color: rgba(255,255,255,150);"));
            m_layout->insertWidget(index + i, label);
            m_notes.append(label);
        }
        m_notes[i]->setText(notes[i]);
    }
    index += static_cast<int>(notes.size());

    // Terms.
    if (m_in.showTerms) {
        TermsOfSaleRow::Inputs t{m_in.termsAccepted, m_in.onTermsChanged, m_in.termsUrl, {}};
        if (!m_terms) {
            m_terms = new TermsOfSaleRow(std::move(t), this);
            m_layout->insertWidget(index, m_terms);
        } else {
            m_terms->setInputs(std::move(t));
        }
        ++index;
    } else if (m_terms) {
        delete m_terms;
        // Null is what tells a later rebuild to create the row again; the payment row and the
        // button follow the same rule.
        m_terms = nullptr;
    }

    // Method of payment.
    if (m_in.config.showsPaymentMethod) {
        if (!m_payment) {
            m_payment = new MethodOfPaymentRow(paymentInputs(m_in), this);
            tagHoverVideo(m_payment, m_container, QStringLiteral("method-of-payment"));
            m_layout->insertWidget(index, m_payment);
        } else {
            m_payment->setInputs(paymentInputs(m_in));
        }
        ++index;
    } else if (m_payment) {
        delete m_payment;
        m_payment = nullptr;
    }

    // Primary action.
    const QString label = m_in.actionLabelOverride.value_or(m_in.config.primaryActionLabel);
    if (m_in.showPrimaryAction) {
        if (!m_action) {
            m_action = new OrderSummaryActionButton(label, m_in.primaryActionEnabled, m_in.onPrimaryAction, this);
            m_action->setObjectName(QStringLiteral("orderSummaryPrimaryAction"));
            if (m_in.config.mode == PoMode::Quote)
                tagHoverVideo(m_action, m_container, QStringLiteral("quoting-convert"));
            m_layout->insertWidget(index, m_action);
        } else {
            // The button keeps its place, while label, enabled state and action change together,
            // so a click runs the callback of the latest inputs.
            m_action->setState(label, m_in.primaryActionEnabled, m_in.onPrimaryAction);
        }
    } else if (m_action) {
        delete m_action;
        m_action = nullptr;
    }
}

// Called at the end of construction and again through the scale binding. It covers spacing and
// note fonts only.
void OrderSummary::applyScale()
{
    m_layout->setSpacing(m_scale->px(12));
    for (QLabel* l : m_notes)
        l->setFont(m_scale->font(noteStyle()));
}

} // namespace ferrolyn
