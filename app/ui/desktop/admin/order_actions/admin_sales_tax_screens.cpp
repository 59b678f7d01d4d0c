// Sales-tax removal with the exempt-all-users switch, and the nexus report.

#include "ui/desktop/admin/order_actions/admin_order_action_screens.h"

#include "core/async/async.h"
#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_service.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_field.h"
#include "ui/responsive/ui_scale.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrolyn {

namespace admin_sales_tax_screens_detail {

// Sets state, text and colours together so that they cannot disagree. setChecked() does not emit
// clicked(), so calling this from the click handler does not start another click.
void styleSwitch(QPushButton* s, bool on, bool enabled)
{
    const AppTokens& t = AppTokens::dark();
    s->setChecked(on);
    s->setEnabled(enabled);
    s->setText(on ? QStringLiteral("On") : QStringLiteral("Off"));
    // The disabled rule gives one look for both positions, so while the switch is disabled only
    // its text tells On from Off.
    s->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:%2;border:1px solid %3;border-radius:14px;"
                                    "min-width:64px;min-height:28px;font-weight:600;}"
                                    "QPushButton:disabled{color:%4;background:%5;}")
                         .arg(on ? t.accent.name() : t.inputFill.name(), on ? QStringLiteral("#000000") : t.textPrimary.name(),
                              t.border.name(), t.textMuted.name(), t.panel.name()));
}

} // namespace admin_sales_tax_screens_detail

namespace aoa_tax = admin_sales_tax_screens_detail;

RemoveSalesTaxScreen::RemoveSalesTaxScreen(const SalesTaxService& service, QWidget* parent)
    : QWidget(parent), m_service(service)
{
    setObjectName(QStringLiteral("removeSalesTaxScreen"));
    const AppTokens& t = AppTokens::dark();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(new AdminPageTitle(QStringLiteral("Remove Sales Tax"), this));

    auto* exempt = new QWidget(this);
    auto* exemptRow = new QHBoxLayout(exempt);
    exemptRow->setContentsMargins(0, 0, 0, 0);
    auto* texts = new QVBoxLayout();
    auto* title = new QLabel(QStringLiteral("Exempt All Users From Sales Tax"), exempt);
    title->setStyleSheet(QStringLiteral("color:%1;font-size:15px;font-weight:600;").arg(t.textPrimary.name()));
    auto* note = new QLabel(QStringLiteral("When on, no sales tax is charged to any user on this environment. Applies to new "
                                           "orders only \u2014 orders already placed keep the tax they were placed with."),
                            exempt);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:%1;font-size:13px;").arg(t.textMuted.name()));
    texts->addWidget(title);
    texts->addWidget(note);
    exemptRow->addLayout(texts, 1);
    auto* toggle = new QPushButton(exempt);
    toggle->setObjectName(QStringLiteral("exemptAllSwitch"));
    toggle->setCheckable(true);
    // The switch never takes its own new position: the confirmed change does.
    connect(toggle, &QPushButton::clicked, this, [this] {
        // Qt has already flipped the checkable button by the time clicked() arrives. This puts it
        // back to the known value first: a press on Off checks the button, this line unchecks it
        // again, and only then is the user asked.
        refreshSwitch();
        toggleExempt();
    });
    m_switch = toggle;
    exemptRow->addWidget(toggle, 0, Qt::AlignVCenter);
    layout->addWidget(exempt);
    auto* rule = new QFrame(this);
    rule->setFrameShape(QFrame::HLine);
    rule->setStyleSheet(QStringLiteral("color:%1;").arg(t.border.name()));
    layout->addWidget(rule);

    // Holds the picker and the submit button together so that a failed load can hide both at once
    // and show the error label in their place.
    m_formHost = new QWidget(this);
    auto* form = new QHBoxLayout(m_formHost);
    form->setContentsMargins(0, 0, 0, 0);
    form->setSpacing(12);
    AdminDropdownOptions options;
    options.hint = QStringLiteral("Choose PO#");
    // The picker does not write m_chosen itself; choosePo checks the number first.
    options.onChanged = [this](const QString& po) { choosePo(po); };
    auto* picker = new AdminDropdownField(options, m_formHost);
    picker->setObjectName(QStringLiteral("salesTaxPoPicker"));
    picker->setFixedWidth(320);
    m_poHost = picker;
    form->addWidget(picker);
    // Created without a handler. rebuildForm supplies one when the form is ready to be sent.
    auto* submit = new AdminDialogButton(QStringLiteral("Submit"), true, {}, m_formHost);
    submit->setObjectName(QStringLiteral("salesTaxSubmit"));
    m_submit = submit;
    form->addWidget(submit);
    form->addStretch(1);
    layout->addWidget(m_formHost);
    m_formError = new QLabel(this);
    m_formError->setObjectName(QStringLiteral("salesTaxPoError"));
    m_formError->setWordWrap(true);
    m_formError->setStyleSheet(QStringLiteral("color:%1;").arg(t.danger.name()));
    m_formError->hide();
    layout->addWidget(m_formError);
    layout->addStretch(1);

    // These calls need the widgets stored above, so they come after all of them. The two loads
    // also redraw their own part straight away, before any answer has arrived.
    rebuildForm();
    refreshSwitch();
    reloadPos();
    reloadExempt();
}

RemoveSalesTaxScreen::~RemoveSalesTaxScreen() = default;

QWidget* RemoveSalesTaxScreen::exemptSwitch() const
{
    return m_switch;
}

QWidget* RemoveSalesTaxScreen::submitButton() const
{
    return m_submit;
}

// Accepts only a number from the current list, which keeps m_chosen either empty or one of
// m_offered.
void RemoveSalesTaxScreen::choosePo(const QString& po)
{
    if (!m_offered.contains(po))
        return;
    m_chosen = po;
    rebuildForm();
}

// The one place that carries m_offered, m_chosen, m_posLoading and m_removing over to the widgets.
// Call it after changing any of them, or the form keeps showing and doing what it did before.
void RemoveSalesTaxScreen::rebuildForm()
{
    // The cast relies on the constructor having stored an AdminDropdownField in m_poHost; the same
    // goes for m_submit and AdminDialogButton below.
    auto* picker = static_cast<AdminDropdownField*>(m_poHost);
    // A reload can drop the chosen number from the list, and the choice then goes with it. A
    // number that is still offered stays chosen.
    if (!m_offered.contains(m_chosen))
        m_chosen.clear();
    // While loading, the picker gets no options although m_offered still has the old ones. That
    // lets the choice last until the new list arrives.
    picker->setOptions(m_posLoading ? QStringList{} : m_offered);
    picker->setValue(m_chosen.isEmpty() ? std::nullopt : std::optional<QString>(m_chosen));
    picker->setEnabled(!m_posLoading);
    auto* submit = static_cast<AdminDialogButton*>(m_submit);
    submit->setText(m_removing ? QStringLiteral("Submitting\u2026") : QStringLiteral("Submit"));
    // Without a choice, during a load or during a removal, the button gets an empty function and a
    // press sends nothing.
    const bool enabled = !m_chosen.isEmpty() && !m_posLoading && !m_removing;
    QPointer<RemoveSalesTaxScreen> self(this);
    submit->setOnPressed(enabled ? std::function<void()>([self] {
        if (self)
            self->submit();
    })
                                 : std::function<void()>());
}

// m_exempt has no value until a read succeeds. The switch then shows Off but is disabled, so an
// unknown setting cannot be toggled.
void RemoveSalesTaxScreen::refreshSwitch()
{
    aoa_tax::styleSwitch(static_cast<QPushButton*>(m_switch), m_exempt.value_or(false), m_exempt.has_value() && !m_exemptBusy);
}

// Loads the open POs and offers those that carry tax. Signals posLoaded after a failure as well as
// after a success.
void RemoveSalesTaxScreen::reloadPos()
{
    // Each load takes the next number and applies its answer only if no later load has started. If
    // loads 1 and 2 overlap, the answer to 1 finds the counter at 2 and is dropped, and
    // m_posLoading stays set until 2 has answered.
    const int generation = ++m_posGeneration;
    m_posLoading = true;
    rebuildForm();
    QPointer<RemoveSalesTaxScreen> self(this);
    const SalesTaxService* service = &m_service;
    launch(QStringLiteral("[ADMIN] open POs"), [self, service, generation]() -> QCoro::Task<void> {
        std::vector<OpenSalesTaxPo> pos;
        QString error;
        try {
            pos = co_await service->getAllOpenPo();
        } catch (...) {
            // current_exception() is only meaningful inside the handler, so the failure is turned
            // into text here. An empty error means success from here on.
            error = adminFailureMessage(std::current_exception());
        }
        if (!self || self->m_posGeneration != generation)
            co_return;
        self->m_posLoading = false;
        // After a failure pos is empty, so the old list is emptied too and rebuildForm clears the
        // choice.
        self->m_offered.clear();
        // A PO with no tax left has nothing to remove: an amount of 12 is offered, 0 is not.
        for (const auto& po : pos)
            if (po.salesTax > 0)
                self->m_offered << po.buyerPoNumber;
        // Exactly one of the form and the error label is shown. The label's text is set on success
        // too, but it is hidden then.
        self->m_formHost->setVisible(error.isEmpty());
        self->m_formError->setVisible(!error.isEmpty());
        self->m_formError->setText(QStringLiteral("Could not load the open PO list. ") + error);
        self->rebuildForm();
        emit self->posLoaded();
    });
}

// Reads the current exemption setting. The switch is disabled for the whole read, so nobody can
// act on a value that is about to be replaced.
void RemoveSalesTaxScreen::reloadExempt()
{
    m_exemptBusy = true;
    refreshSwitch();
    QPointer<RemoveSalesTaxScreen> self(this);
    const SalesTaxService* service = &m_service;
    launch(QStringLiteral("[ADMIN] exempt all users"), [self, service]() -> QCoro::Task<void> {
        // Stays empty if the call throws. That empty value is then stored over whatever was known
        // before, which leaves the switch disabled instead of showing an outdated position.
        std::optional<bool> value;
        try {
            value = co_await service->getExemptAllUsers();
        } catch (...) {
        }
        if (!self)
            co_return;
        self->m_exempt = value;
        self->m_exemptBusy = false;
        self->refreshSwitch();
        emit self->exemptLoaded();
    });
}

// Confirms and sends the removal for the chosen PO, then brings the form up to date.
void RemoveSalesTaxScreen::submit()
{
    if (m_chosen.isEmpty() || m_removing)
        return;
    QPointer<RemoveSalesTaxScreen> self(this);
    const SalesTaxService* service = &m_service;
    // A copy, because the choice may change while the dialog is open. The PO named in the question
    // is the one sent.
    const QString po = m_chosen;
    launch(QStringLiteral("[ADMIN] remove sales tax"), [self, service, po]() -> QCoro::Task<void> {
        std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
        const std::optional<bool> answer = co_await showAdminDialog<bool>(
            self, std::move(answers), QStringLiteral("Remove sales tax from PO# ") + po + QStringLiteral("? This cannot be undone."),
            QStringLiteral("Remove Sales Tax"));
        if (!self || answer != std::optional<bool>(true))
            co_return;
        // The redraw after this changes the button to "Submitting…" and takes its handler away,
        // which blocks a second press while the request runs.
        self->m_removing = true;
        self->rebuildForm();
        auto call = [service, po]() { return service->removeSalesTax(po); };
        OrderActionOutcome outcome = co_await runOrderAction(call);
        if (!self)
            co_return;
        self->m_removing = false;
        // Only the unknown case needs this lead-in, which is why outcome is not const here. The
        // signal and the dialog below both carry the longer message.
        if (outcome.kind == OrderActionOutcomeKind::Unknown)
            outcome.message = QStringLiteral("Could not remove sales tax. ") + outcome.message;
        // Unless the request was refused, the list is read again; a PO whose tax has become 0 then
        // drops out and the choice is cleared. reloadPos calls rebuildForm itself, so both
        // branches bring the button text back to "Submit".
        if (outcome.kind != OrderActionOutcomeKind::Refused)
            self->reloadPos();
        else
            self->rebuildForm();
        emit self->outcomeShown(outcome);
        co_await showOrderActionOutcome(self, outcome, QStringLiteral("Sales Tax Removed"), QStringLiteral("Action Failed"));
    });
}

// Needs a known setting and no read or change in progress, since the new value is worked out from
// the current one.
void RemoveSalesTaxScreen::toggleExempt()
{
    if (m_exemptBusy || !m_exempt)
        return;
    // Fixed before the dialog opens, so the question, the request and the stored result all refer
    // to the same value.
    const bool target = !*m_exempt;
    QPointer<RemoveSalesTaxScreen> self(this);
    const SalesTaxService* service = &m_service;
    launch(QStringLiteral("[ADMIN] set exempt all users"), [self, service, target]() -> QCoro::Task<void> {
        std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
        const QString title = target ? QStringLiteral("Exempt All Users") : QStringLiteral("Remove Exemption");
        const QString text = target ? QStringLiteral("Stop charging sales tax to every user on this environment? This takes "
                                                     "effect on the next order.")
                                    : QStringLiteral("Start charging sales tax again on this environment? This takes effect "
                                                     "on the next order.");
        const std::optional<bool> answer = co_await showAdminDialog<bool>(self, std::move(answers), text, title);
        if (!self || answer != std::optional<bool>(true))
            co_return;
        // The switch is locked but still shows the old position, because m_exempt changes only
        // once the outcome is Done.
        self->m_exemptBusy = true;
        self->refreshSwitch();
        auto call = [service, target]() { return service->setExemptAllUsers(target); };
        const OrderActionOutcome outcome = co_await runOrderAction(call);
        if (!self)
            co_return;
        self->m_exemptBusy = false;
        // On success the target becomes the known value without another read. No dialog or
        // outcomeShown signal follows; the switch moving is the confirmation.
        if (outcome.kind == OrderActionOutcomeKind::Done) {
            self->m_exempt = target;
            self->refreshSwitch();
            co_return;
        }
        // Unlocks the switch at its old position, since m_exempt was not touched.
        self->refreshSwitch();
        QString message = outcome.message;
        if (outcome.kind == OrderActionOutcomeKind::Unknown) {
            // The change may have landed: read the rule again.
            message = QStringLiteral("Could not update the sales-tax exemption setting. ") + message;
            // Locks the switch again until the read has answered. It starts before the dialog
            // below is awaited, so it does not wait for the user to press Ok.
            self->reloadExempt();
        }
        // outcome is const, so a new one is built to pass on the kind together with the extended
        // message.
        emit self->outcomeShown(OrderActionOutcome{outcome.kind, message});
        std::vector<AdminDialogAnswer<bool>> ok{{QStringLiteral("Ok"), true}};
        co_await showAdminDialog<bool>(self, std::move(ok), message, QStringLiteral("Could Not Update"));
    });
}

// ---- Nexus ---------------------------------------------------------------

std::vector<AdminGridColumn<SalesTaxNexusRow>> salesTaxNexusColumns()
{
    using N = SalesTaxNexusRow;
    // A missing threshold shows as "-", while a threshold of 0 is a value and is formatted with
    // its prefix. The column lambdas capture this by copy because they are used after the function
    // has returned.
    const auto optional = [](const std::optional<qint64>& v, const QString& prefix) {
        return v ? prefix + formatNexusInteger(*v) : QStringLiteral("-");
    };
    // Amounts and counts are compared as numbers, not as the text shown, so 9 sorts before 10. A
    // missing threshold counts as -1 and comes before 0. In the last column No sorts before Yes,
    // as false becomes 0 and true 1.
    return {
        {{QStringLiteral("State Name"), 2, std::nullopt, 150}, [](const N& r) { return AdminGridCell{r.stateName}; },
         [](const N& a, const N& b) { return a.stateName < b.stateName; }},
        {{QStringLiteral("Economic Nexus Threshold"), 2, std::nullopt, 200},
         [optional](const N& r) { return AdminGridCell{optional(r.economicNexusThreshold, QStringLiteral("$"))}; },
         [](const N& a, const N& b) { return a.economicNexusThreshold.value_or(-1) < b.economicNexusThreshold.value_or(-1); }},
        {{QStringLiteral("Economic Nexus Threshold (Number of Transactions)"), 2, std::nullopt, 220},
         [optional](const N& r) { return AdminGridCell{optional(r.economicNexusThresholdNumberTransactions, QString())}; },
         [](const N& a, const N& b) {
             return a.economicNexusThresholdNumberTransactions.value_or(-1) < b.economicNexusThresholdNumberTransactions.value_or(-1);
         }},
        {{QStringLiteral("Total Orders"), 1, std::nullopt, 130},
         [](const N& r) { return AdminGridCell{formatNexusInteger(r.totalClosedOrders)}; },
         [](const N& a, const N& b) { return a.totalClosedOrders < b.totalClosedOrders; }},
        {{QStringLiteral("Total Orders Sum"), 2, std::nullopt, 160},
         [](const N& r) { return AdminGridCell{QStringLiteral("$") + formatNexusAmount(r.totalClosedOrdersAmount)}; },
         [](const N& a, const N& b) { return a.totalClosedOrdersAmount < b.totalClosedOrdersAmount; }},
        {{QStringLiteral("Nexus Threshold Exceeded"), 1, std::nullopt, 160},
         [](const N& r) { return AdminGridCell{r.nexusThresholdExceeded ? QStringLiteral("Yes") : QStringLiteral("No")}; },
         [](const N& a, const N& b) { return int(a.nexusThresholdExceeded) < int(b.nexusThresholdExceeded); }},
    };
}

ViewNexusThresholdScreen::ViewNexusThresholdScreen(const SalesTaxService& service, QWidget* parent)
    : QWidget(parent), m_service(service)
{
    setObjectName(QStringLiteral("nexusThresholdScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(16);
    layout->addWidget(new AdminPageTitle(QStringLiteral("View Nexus Threshold"), this));
    auto columns = salesTaxNexusColumns();
    AdminGridOptions options;
    options.errorText = QStringLiteral("Could not load the nexus report.");
    // Reads the columns before the move into m_local two statements below, so this order has to
    // stay.
    m_grid = new AdminDataGrid(AdminLocalGrid<SalesTaxNexusRow>::definitionsOf(columns), options, this);
    layout->addWidget(m_grid, 1);
    m_local = std::make_unique<AdminLocalGrid<SalesTaxNexusRow>>(m_grid, std::move(columns), salesTaxNexusSearchTexts);
    reload();
}

ViewNexusThresholdScreen::~ViewNexusThresholdScreen() = default;

// Shows the loading state at once and then fetches the whole report. The fetch holds only a
// pointer to the service, which therefore has to outlive the load.
void ViewNexusThresholdScreen::reload()
{
    m_grid->showLoading();
    const SalesTaxService* service = &m_service;
    loadOrderActionRows<SalesTaxNexusRow>(this, &ViewNexusThresholdScreen::m_generation, m_local.get(),
                                          [service] { return service->getNexusStatus(); });
}

} // namespace ferrolyn
