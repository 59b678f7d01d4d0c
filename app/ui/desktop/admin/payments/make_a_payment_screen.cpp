/*
 * Runs the admin page that pays the parties of a purchase order, behind a password gate. The
 * screen shows the gate first and builds the view once the reauth controller reports verified, so
 * no ledger, payee or bank data is requested before that. In the view, the chosen PO number,
 * ledger, seller setup and payee list are the shared state; loads write into them and then call
 * rebuild(), which derives m_po and refills the columns. Payments go through one shared action
 * controller whose in-flight state blocks a second one, and afterSubmit() reloads the ledger and
 * setup. Coroutines hold QPointers to widgets and check them after each wait, because the page may
 * be closed meanwhile.
 */
#include "ui/desktop/admin/payments/make_a_payment_screen.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_format.h"
#include "features/admin/frame/admin_service.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_field.h"
#include "ui/desktop/admin/frame/admin_form_fields.h"
#include "ui/desktop/admin/payments/admin_payments_screens.h"
#include "ui/desktop/admin/payments/admin_payments_widgets.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QHBoxLayout>
#include <QImage>
#include <QLineEdit>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace ferrolyn {

namespace make_a_payment_screen_detail {

// These keys do double duty: column() finds a column by them, and submitColumn() sends the same
// text as the request's paymentMethod. balanceDueFor() and blockedFor() are asked with them too,
// so a changed key has to change in all those places.
const QString kSeller = QStringLiteral("seller_payout");
const QString kMardex = QStringLiteral("mardex_holdings");
const QString kSalesTax = QStringLiteral("sales_tax");
const QString kBnpl = QStringLiteral("bnpl");

// Lower-case addresses joined by ";"; empty is fine.
bool validSemicolonEmails(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral(R"(^[a-z0-9._%+-]+@[a-z0-9.-]+\.[a-z]{2,4}$)"));
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return true;
    for (const QString& piece : trimmed.split(QLatin1Char(';'))) {
        const QString address = piece.trimmed();
        if (address.isEmpty() || !pattern.match(address).hasMatch())
            return false;
    }
    return true;
}

// Turns blank input into "no value" for the optional request fields: "  " gives nullopt and " 12 "
// gives "12".
std::optional<QString> nonEmpty(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

QWidget* labelledBox(const QString& label, QWidget* field, QWidget* parent)
{
    // The caller gets a box owned by `parent`; adding the field to the layout moves the field
    // under the box, so both are deleted together.
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new AdminTextLabel(label, adminCaptionStyle(), box));
    column->addWidget(field);
    return box;
}

// Builds the statement descriptor that follows the invoice number. With the seller's descriptor
// "ACME", invoice " 77 " gives "Inv-77 ACME", and a blank invoice gives plain "ACME" again, so
// erasing the number undoes the prefix. Without a PO or a descriptor the base is empty.
QString descriptorFromInvoice(const QString& invoice, const std::optional<MakeAPaymentPo>& po)
{
    const QString base = po ? po->sellerStatementDescriptor.value_or(QString()) : QString();
    const QString trimmed = invoice.trimmed();
    return trimmed.isEmpty() ? base : QStringLiteral("Inv-") + trimmed + QLatin1Char(' ') + base;
}

} // namespace make_a_payment_screen_detail

// ---- gate ----

MakeAPaymentReauthGate::MakeAPaymentReauthGate(MakeAPaymentReauthController* controller, QString email, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    // The stretches of 1 above and 2 below keep the fixed-width card a little above the middle of
    // the page, and the equal ones at its sides center it.
    setObjectName(QStringLiteral("makeAPaymentGate"));
    auto* outer = new QVBoxLayout(this);
    outer->addStretch(1);
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    auto* card = new AdminPanel(this);
    card->setFixedWidth(380);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(10);
    layout->addWidget(new AdminTextLabel(QStringLiteral("Confirm Your Password"), adminBodyStyle().withSize(18).withWeight(700), card));
    auto* explain = new AdminTextLabel(QStringLiteral("This page moves real money — re-enter your password to continue."),
                                       adminCaptionStyle(), card);
    explain->setWordWrap(true);
    layout->addWidget(explain);
    layout->addWidget(new AdminTextLabel(QStringLiteral("Email Address"), adminCaptionStyle(), card));
    auto* mail = new AdminTextLabel(email, adminBodyStyle(), card);
    mail->setObjectName(QStringLiteral("gateEmail"));
    layout->addWidget(mail);
    layout->addWidget(new AdminTextLabel(QStringLiteral("Password"), adminCaptionStyle(), card));
    m_password = new TextController(this);
    m_focus = new FocusHandle(this);
    FormInputOptions options;
    options.hint = QStringLiteral("Enter Password");
    options.obscure = true;
    // Enter in the password field and a click on the button both end in submit(), which does the
    // check for a running request, so neither path needs its own.
    options.onSubmitted = [this](const QString&) { submit(); };
    m_field = new FormInputField(m_password, m_focus, options, card);
    m_field->setObjectName(QStringLiteral("gatePassword"));
    layout->addWidget(m_field);
    m_error = new AdminTextLabel(QString(), adminErrorStyle(), card);
    m_error->setObjectName(QStringLiteral("gateError"));
    m_error->hide();
    layout->addWidget(m_error);
    // Created without an action; the sync() call at the end of the constructor gives the button
    // its first one.
    m_enter = new AdminDialogButton(QStringLiteral("Enter"), true, nullptr, card);
    m_enter->setObjectName(QStringLiteral("gateEnter"));
    layout->addWidget(m_enter);
    row->addWidget(card);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(2);
    // The gate draws nothing from its own memory of the request: submit() changes the controller,
    // the controller signals, and sync() redraws from its state. The call right after covers the
    // state that exists before any signal.
    connect(controller, &MakeAPaymentReauthController::changed, this, [this] { sync(); });
    sync();
}

// Repaints button, field and error line from the controller's state. While a check runs the button
// reads "Checking..." and is disabled; an error marks the field and shows its text, and a state
// without an error clears both.
void MakeAPaymentReauthGate::sync()
{
    if (!m_controller)
        return;
    const MakeAPaymentReauthState& s = m_controller->state();
    m_enter->setText(s.submitting ? QStringLiteral("Checking...") : QStringLiteral("Enter"));
    setAdminButtonAction(m_enter, !s.submitting, [this] { submit(); });
    m_field->setHasError(s.error.has_value());
    m_error->setText(s.error.value_or(QString()));
    m_error->setVisible(s.error.has_value());
}

void MakeAPaymentReauthGate::submit()
{
    // One check at a time: Enter while a check runs does nothing.
    if (!m_controller || m_controller->state().submitting)
        return;
    const QString password = m_password->text();
    // The controller belongs to the screen, not to this task, so it is held weakly and tested
    // again inside the coroutine. The password is copied at this point, so later typing does not
    // alter the check.
    QPointer<MakeAPaymentReauthController> controller = m_controller;
    launch(QStringLiteral("[ADMIN] verify password"), [controller, password]() -> QCoro::Task<void> {
        if (controller)
            co_await controller->submit(password);
    });
}

// ---- view ----

MakeAPaymentView::MakeAPaymentView(std::shared_ptr<MakeAPaymentService> service, MakeAPaymentViewPorts ports, QWidget* parent)
    : QWidget(parent), m_service(std::move(service)), m_ports(std::move(ports)),
      m_actions(std::make_shared<MakeAPaymentActionController>(m_service.get()))
{
    namespace d = make_a_payment_screen_detail;
    // Builds the fixed widgets once; later changes go through rebuild(), resetFields() and
    // refreshButtons(). The action controller was made from a raw pointer to m_service, which is
    // why the submit methods hold the service as well as the controller while a payment runs.
    setObjectName(QStringLiteral("makeAPaymentView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(new AdminPageTitle(QStringLiteral("Make A Payment"), this));
    AdminStrictAutocompleteOptions chooser;
    chooser.hint = QStringLiteral("Choose PO#");
    chooser.loading = true;
    chooser.width = 320;
    // Choosing a PO goes through choosePo(), which also handles clearing the choice: no value
    // means no PO.
    chooser.onSelected = [this](const std::optional<QString>& po) { choosePo(po); };
    m_chooser = new AdminStrictAutocomplete(chooser, this);
    m_chooser->setObjectName(QStringLiteral("poChooser"));
    layout->addWidget(m_chooser, 0, Qt::AlignLeft);
    m_warnings = new AdminTextLabel(QString(), adminErrorStyle().withSize(12).withWeight(700), this);
    m_warnings->setObjectName(QStringLiteral("poWarnings"));
    m_warnings->hide();
    layout->addWidget(m_warnings);
    m_method = new AdminTextLabel(QString(), adminCaptionStyle().withSize(13), this);
    m_method->hide();
    layout->addWidget(m_method);
    m_empty = new AdminTextLabel(QStringLiteral("Choose a PO to begin."), adminCaptionStyle().withSize(13), this);
    m_empty->setAlignment(Qt::AlignCenter);
    layout->addWidget(m_empty, 1);

    m_area = new QScrollArea(this);
    m_area->setWidgetResizable(true);
    m_area->setFrameShape(QFrame::NoFrame);
    auto* columnsBox = new QWidget(m_area);
    auto* columns = new QHBoxLayout(columnsBox);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(16);
    // Creates a payee column, wires its signals and records it in m_columns, which is what
    // column(), rebuild() and refreshButtons() walk. A column left out of that list would never be
    // filled or enabled. Confirming the blocked banner reloads the seller setup rather than the
    // ledger.
    const auto add = [&](MakeAPaymentPayeeColumn::Look look) {
        auto* c = new MakeAPaymentPayeeColumn(std::move(look), columnsBox);
        connect(c, &MakeAPaymentPayeeColumn::submitRequested, this, [this, c] { submitColumn(c); });
        connect(c, &MakeAPaymentPayeeColumn::overlayConfirmed, this, [this] { reloadSetup(); });
        columns->addWidget(c, 1, Qt::AlignTop);
        m_columns.push_back(c);
        return c;
    };
    // The three flags are withEmail, highlightInvoice and showTaxArt, in that order. The seller's
    // column is the one asking for an email field, so submitColumn() tests email.text before
    // reading it. The keys must match the constants used with column(), whose result is used
    // without a null check.
    MakeAPaymentPayeeColumn* seller = add({d::kSeller, QStringLiteral("Seller Payment"), QColor(0xFE, 0x75, 0x3E), true, true, false});
    add({d::kMardex, QStringLiteral("Mardex Holdings"), QColor(0x62, 0x6B, 0x84), false, false, false});
    add({d::kSalesTax, QStringLiteral("Sales Tax"), QColor(0xB2, 0x22, 0x34), false, false, true});
    add({d::kBnpl, QStringLiteral("BNPL"), QColor(0x8B, 0xC3, 0x4A), false, false, false});
    // While m_descriptorLinked is true, typing an invoice number rewrites the seller's descriptor.
    // Once the admin edits the descriptor by hand the link is dropped, so that later invoice edits
    // keep the custom text; resetFields() restores the link.
    connect(seller, &MakeAPaymentPayeeColumn::invoiceEdited, this, [this, seller](const QString& text) {
        if (m_descriptorLinked)
            seller->descriptor.text->setText(make_a_payment_screen_detail::descriptorFromInvoice(text, m_po));
    });
    connect(seller, &MakeAPaymentPayeeColumn::descriptorEdited, this, [this] { m_descriptorLinked = false; });

    m_adhoc = new MakeAPaymentAdhocColumn([this](const std::optional<MakeAPaymentAdhocSeller>& payee) { choosePayee(payee); },
                                          columnsBox);
    // Account, routing, amount and descriptor all take part in the conditions of refreshButtons(),
    // so a change to one has to re-run it. Note and email do not affect the buttons and are left
    // out.
    for (const MakeAPaymentField* f : {&m_adhoc->account, &m_adhoc->routing, &m_adhoc->amount, &m_adhoc->invoice,
                                       &m_adhoc->descriptor})
        connect(f->text, &TextController::valueChanged, this, [this] { refreshButtons(); });
    // textEdited fires for typing and not for text set by code, so clearing the invoice in
    // resetFields() does not rewrite the descriptor from here. There is no link flag in this
    // column: each typed invoice change replaces the descriptor.
    connect(m_adhoc->invoice.input->editor(), &QLineEdit::textEdited, this, [this](const QString& text) {
        m_adhoc->descriptor.text->setText(make_a_payment_screen_detail::descriptorFromInvoice(text, m_po));
    });
    columns->addWidget(m_adhoc, 1, Qt::AlignTop);
    m_area->setWidget(columnsBox);
    layout->addWidget(m_area, 1);
    // The first rebuild runs with no PO and shows the "Choose a PO" hint while the loads below are
    // still on their way. Each of the ledger and payee loads rebuilds again when it is done.
    rebuild();
    reloadLedger();
    reloadPayees();
    loadTaxArt();
}

MakeAPaymentView::~MakeAPaymentView() = default;

// Finds a column by its payment method, or gives nullptr for a key that was never added. Callers
// in this class pass the four constants added in the constructor.
MakeAPaymentPayeeColumn* MakeAPaymentView::column(const QString& method) const
{
    for (MakeAPaymentPayeeColumn* c : m_columns)
        if (c->method() == method)
            return c;
    return nullptr;
}

// Loads all POs, refills the chooser and rebuilds. A failed load counts as an empty ledger with
// m_ledgerLoaded false: rebuild() then finds no row and hides the columns, while m_lastPo stays,
// so the same PO reappears after a load that succeeds.
void MakeAPaymentView::reloadLedger()
{
    // Only the newest load writes: a slow earlier answer never replaces a later one.
    const int generation = ++m_ledgerGeneration;
    QPointer<MakeAPaymentView> self(this);
    std::shared_ptr<MakeAPaymentService> service = m_service;
    launch(QStringLiteral("[ADMIN] payment ledger"), [self, service, generation]() -> QCoro::Task<void> {
        std::vector<MakeAPaymentPo> rows;
        bool failed = false;
        try {
            rows = co_await service->getTransactions();
        } catch (...) {
            failed = true;
        }
        // The null test has to come first: the view may have been destroyed during the wait, and
        // reading the generation would then touch freed memory.
        if (!self || self->m_ledgerGeneration != generation)
            co_return;
        if (failed)
            rows.clear();
        self->m_ledger = std::move(rows);
        self->m_ledgerLoaded = !failed;
        QStringList options;
        for (const auto& r : self->m_ledger)
            options << r.poNumber;
        self->m_chooser->setOptions(options, false);
        self->rebuild();
    });
}

void MakeAPaymentView::reloadSetup()
{
    // Counted up before the test for a PO, so clearing the choice also cancels an answer still on
    // its way. Otherwise the setup of the previous PO could arrive afterwards and be stored with
    // no PO chosen.
    const int generation = ++m_setupGeneration;
    if (!m_lastPo) {
        m_setup.reset();
        return;
    }
    QPointer<MakeAPaymentView> self(this);
    std::shared_ptr<MakeAPaymentService> service = m_service;
    const QString po = *m_lastPo;
    launch(QStringLiteral("[ADMIN] seller setup"), [self, service, generation, po]() -> QCoro::Task<void> {
        std::optional<MakeAPaymentSellerSetup> setup;
        try {
            setup = co_await service->getSellerSetup(po);
        } catch (...) {
            // A failed load is treated like a seller without a setup: both bank rows then show
            // "-".
            setup.reset();
        }
        if (!self || self->m_setupGeneration != generation)
            co_return;
        self->m_setup = setup;
        self->rebuild();
    });
}

// Loads the ad-hoc payees and finishes once the picker has them, so the create-account flow can
// await it. After the wait it uses `self` instead of its own members, because the view may be
// gone. A load overtaken by a newer one returns without touching m_payeesLoading, which by then
// belongs to the newer load.
QCoro::Task<void> MakeAPaymentView::loadPayees()
{
    const int generation = ++m_payeesGeneration;
    m_payeesLoading = true;
    // Passes the loading state on to the picker before the request starts; with no PO chosen this
    // changes nothing visible.
    rebuild();
    QPointer<MakeAPaymentView> self(this);
    std::shared_ptr<MakeAPaymentService> service = m_service;
    std::vector<MakeAPaymentAdhocSeller> payees;
    try {
        payees = co_await service->getAdhocSellers();
    } catch (...) {
        payees.clear();
    }
    if (!self || self->m_payeesGeneration != generation)
        co_return;
    self->m_payees = std::move(payees);
    self->m_payeesLoading = false;
    self->rebuild();
}

// Starts loadPayees() without waiting for it, for callers that are not coroutines, such as the
// constructor.
void MakeAPaymentView::reloadPayees()
{
    QPointer<MakeAPaymentView> self(this);
    launch(QStringLiteral("[ADMIN] ad-hoc payees"), [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->loadPayees();
    });
}

// Runs once, from the constructor, and does nothing when the client settings gave no picture
// address. The address is copied into the task, so the load does not depend on the view's ports
// staying alive.
void MakeAPaymentView::loadTaxArt()
{
    if (!m_ports.taxArt)
        return;
    QPointer<MakeAPaymentView> self(this);
    const QString address = m_ports.taxArt->toString();
    launch(QStringLiteral("[ADMIN] tax picture"), [self, address]() -> QCoro::Task<void> {
        // A failed load draws nothing.
        const QImage image = co_await loadPublicAdminImage(address, 4 * 1024 * 1024);
        if (self && !image.isNull())
            self->column(make_a_payment_screen_detail::kSalesTax)->setTaxPicture(image);
    });
}

// Switches the whole page to another PO. The order matters: m_lastPo is set first because
// rebuild() derives m_po from it, resetFields() then fills the descriptors and emails from m_po,
// and reloadSetup() asks for the setup of m_lastPo.
void MakeAPaymentView::choosePo(const std::optional<QString>& poNumber)
{
    if (m_chooser->value() != poNumber)
        m_chooser->setValue(poNumber);
    // Choosing the current PO again is a no-op, so amounts and notes already typed are not wiped.
    if (poNumber == m_lastPo)
        return;
    m_lastPo = poNumber;
    // Dropped before the rebuild so the masked bank numbers of the previous seller never appear
    // under the new PO; they show "-" until the new setup arrives.
    m_setup.reset();
    rebuild();
    resetFields();
    reloadSetup();
}

// Central place for the ad-hoc payee, whether picked, just created or cleared by resetFields(). It
// keeps m_payee, the picker and the email box in step; the email is replaced by the payee's own or
// emptied. Buttons are refreshed because a payment needs a payee.
void MakeAPaymentView::choosePayee(const std::optional<MakeAPaymentAdhocSeller>& payee)
{
    m_payee = payee;
    m_adhoc->picker()->setChosen(payee);
    m_adhoc->email.text->setText(payee ? payee->email.value_or(QString()) : QString());
    m_adhoc->setSellerError(std::nullopt);
    refreshButtons();
}

// Puts each form back to the defaults of the current PO, so m_po must be up to date before the
// call. It is used after a PO change and after a successful payment, not on plain reloads, where
// typed text should survive.
void MakeAPaymentView::resetFields()
{
    namespace d = make_a_payment_screen_detail;
    m_descriptorLinked = true;
    const std::optional<MakeAPaymentPo>& po = m_po;
    const auto text = [](const std::optional<QString>& t) { return t.value_or(QString()); };
    column(d::kSeller)->resetFields(po ? text(po->sellerStatementDescriptor) : QString(),
                                    po ? text(po->sellerArEmail) : QString());
    column(d::kMardex)->resetFields(po ? text(po->mardexHoldingStatementDescriptor) : QString(), QString());
    // For PO "1001" of seller "Acme" this reads "1001 - Sales Tax - Acme". An unclaimed PO simply
    // ends after the last dash.
    column(d::kSalesTax)->resetFields(
        po ? po->poNumber + QStringLiteral(" - Sales Tax - ") + text(po->sellerMainCompanyName) : QString(), QString());
    column(d::kBnpl)->resetFields(
        po && po->buyerMethodOfPayment == QLatin1String("BNPL") ? text(po->bnplStatementDescriptor) : QString(), QString());
    for (const MakeAPaymentField* f : {&m_adhoc->amount, &m_adhoc->invoice, &m_adhoc->note, &m_adhoc->email,
                                       &m_adhoc->account, &m_adhoc->routing})
        f->text->clear();
    m_adhoc->descriptor.text->setText(po ? text(po->sellerStatementDescriptor) : QString());
    m_adhoc->setDefaultBuyer(false);
    m_adhoc->setEmailError(std::nullopt);
    // Comes last and goes through choosePayee(), so the picker, the seller error and the buttons
    // are reset by the same path as a choice made by hand.
    choosePayee(std::nullopt);
}

// Derives everything shown from m_lastPo, m_ledger, m_setup and m_payees, and can be called after
// any of them changes. It leaves the form texts to resetFields(), so a background reload does not
// disturb typing.
void MakeAPaymentView::rebuild()
{
    namespace d = make_a_payment_screen_detail;
    m_po.reset();
    if (m_lastPo)
        for (const auto& r : m_ledger)
            if (r.poNumber == *m_lastPo) {
                // A copy, not a pointer into m_ledger: the next reload replaces that vector. If a
                // PO number occurred twice, the first row would be used.
                m_po = r;
                break;
            }
    m_empty->setVisible(!m_po);
    m_area->setVisible(m_po.has_value());
    m_method->setVisible(m_po.has_value());
    // Nothing below may run without a PO, since it all reads the row. The columns keep their old
    // contents, but their scroll area is hidden.
    if (!m_po) {
        m_warnings->hide();
        return;
    }
    const MakeAPaymentPo& po = *m_po;
    QStringList warnings;
    if (po.rcdcPending)
        warnings << QStringLiteral("*There is a pending RCDC for this PO.");
    // An unclaimed order has no seller who could set up an account, so the setup warning is tested
    // only when a company name exists. A pending RCDC is independent and can appear together with
    // either.
    if (!po.sellerMainCompanyName)
        warnings << QStringLiteral("*This order is not claimed.");
    else if (po.sellerSetup == 0)
        warnings << QStringLiteral("*Seller hasn't setup their destination account.");
    m_warnings->setText(warnings.join(QLatin1Char('\n')));
    m_warnings->setVisible(!warnings.isEmpty());
    m_method->setText(QStringLiteral("Method of Payment: ") + po.buyerMethodOfPayment);

    // Bank numbers leave this method masked. Missing and empty values both become nullopt, which
    // the text row shows as "-".
    const auto mask = [](const std::optional<QString>& v) -> std::optional<QString> {
        if (!v || v->isEmpty())
            return std::nullopt;
        return maskAdhocBankValue(*v);
    };
    const auto row = [](const char* label, std::optional<double> value, bool striped = false, bool bordered = false) {
        return makeAPaymentMoneyRow(QString::fromLatin1(label), value, striped, bordered);
    };
    MakeAPaymentPayeeColumn* seller = column(d::kSeller);
    seller->setTitle(po.sellerMainCompanyName ? QStringLiteral("Seller - (") + *po.sellerMainCompanyName + QStringLiteral(") Payment")
                                              : QStringLiteral("Seller Payment"));
    seller->setRows({row("Final Gross Sale", po.extended), row("Sales Tax", po.totalSellerSalesTax, true),
                     row("Rake", po.rake), row("Total to Seller", po.totalToSeller, true, true),
                     row("Total Paid to Seller", po.totalPaidToSeller), row("Balance due Seller", po.balanceDueSeller, true, true)});
    seller->setBankRows(makeAPaymentTextRow(QStringLiteral("Routing Number"), mask(m_setup ? m_setup->routingNumber : std::nullopt)),
                        makeAPaymentTextRow(QStringLiteral("Account Number"), mask(m_setup ? m_setup->accountNumber : std::nullopt)));
    // The third row depends on how the buyer paid: "ACH (credit)" shows the Cass fee, any other
    // method shows the BNPL fee.
    const bool achCredit = po.buyerMethodOfPayment == QLatin1String("ACH (credit)");
    column(d::kMardex)->setRows({row("Final Gross Value", po.checkoutPrice), row("Gross Rake", po.rake, true),
                                 achCredit ? row("Cass Fee", po.cassFee) : row("BNPL Fee", po.bnplFee),
                                 row("Total to Mardex", po.totalToMardex, true, true), row("Total Paid to Mardex", po.totalPaidToMardex),
                                 row("Balance due Mardex", po.balanceDueMardex, true, true)});
    column(d::kSalesTax)->setRows({row("Material Sale", po.materialSale), row("Total Sales Tax", po.totalSalesTax, true),
                                   row("Total Sales Tax Paid", po.totalSalesTaxPaid),
                                   row("Balance due Sales Tax", po.balanceDueSalesTax, true, true)});
    column(d::kSalesTax)->setNoTaxesDue(po.balanceDueSalesTax == 0);
    // Two different tests govern the BNPL column: isBnpl decides whether it is visible, while the
    // buyer's payment method decides whether its amounts show and its form is unlocked. A PO with
    // isBnpl set but another method therefore shows a locked column of "-" values.
    const bool bnplShown = po.buyerMethodOfPayment == QLatin1String("BNPL");
    const auto bnplValue = [bnplShown](double v) { return bnplShown ? std::optional<double>(v) : std::nullopt; };
    column(d::kBnpl)->setRows({row("Material Sale", bnplValue(po.materialSale)), row("Sales Tax", bnplValue(po.totalSalesTax), true),
                               row("Total to BNPL", bnplValue(po.checkoutPrice), true, true),
                               row("Total Paid to BNPL", bnplValue(po.totalPaidToBnpl)),
                               row("Balance due BNPL", bnplValue(po.balanceDueBnpl), true, true)});
    column(d::kBnpl)->setVisible(po.isBnpl);
    for (MakeAPaymentPayeeColumn* c : m_columns) {
        c->setBalanceDue(po.balanceDueFor(c->method()));
        // A blocked payee without a message still gets a banner, with empty text; nullopt is what
        // means "not blocked".
        c->setBlocked(po.blockedFor(c->method()) ? std::optional<QString>(po.overlayMessage.value_or(QString()))
                                                 : std::nullopt);
    }
    // Any setup value other than 1 locks the seller's form, whereas the warning above appears for
    // 0 alone.
    seller->setLocked(po.sellerSetup != 1);
    column(d::kBnpl)->setLocked(!bnplShown);

    // Payee picker: the PO's own seller first, when its setup is loaded.
    std::vector<MakeAPaymentAdhocSeller> offered;
    // Built anew on each rebuild, because the PO's own seller depends on both the row and the
    // setup, and the setup arrives later than the row. m_payees is copied from, so it stays
    // complete for the next PO.
    if (const auto own = makeAPaymentOwnSeller(po, m_setup))
        offered.push_back(*own);
    offered.insert(offered.end(), m_payees.begin(), m_payees.end());
    m_adhoc->picker()->setPayees(std::move(offered), m_payeesLoading);
    m_adhoc->setTotalPaidToAdhoc(po.totalPaidToAdhoc);
    refreshButtons();
}

// Recomputes which buttons can be pressed. It must run after each change of the ad-hoc fields, the
// payee, the PO or the in-flight state, as none of them updates the buttons by itself.
void MakeAPaymentView::refreshButtons()
{
    const bool inFlight = m_actions->inFlight();
    // Tells each column whether it is the one paying and whether any payment runs at all.
    for (MakeAPaymentPayeeColumn* c : m_columns)
        c->setBusy(m_actions->submittingMethod() == c->method(), inFlight);
    const QString amountText = m_adhoc->amount.text->text().trimmed();
    const std::optional<double> amount = parseAdminAmount(amountText);
    AdminDialogButton* submit = m_adhoc->submitButton();
    // The action controller names a method only for column payments, so "in flight with no method"
    // means that the ad-hoc payment is the one running.
    submit->setText(inFlight && !m_actions->submittingMethod() ? QStringLiteral("Submitting...") : QStringLiteral("Submit Payment"));
    // The order of the tests matters: `amount` is checked before it is dereferenced, so text that
    // does not parse disables the button. Zero and negative amounts do the same, as does any
    // problem reported by makeAPaymentAmountProblem().
    setAdminButtonAction(submit,
                         m_po && m_payee && amount && *amount > 0 && !inFlight && !makeAPaymentAmountProblem(amountText, *amount),
                         [this] { submitAdhoc(); });
    // Opening the account dialog needs a routing number of at least 9 characters after trimming,
    // so " 12345678 " with its 8 digits is not enough. No payee is required, since the dialog is
    // there to create one.
    setAdminButtonAction(m_adhoc->createAccountButton(),
                         m_po && !m_adhoc->account.text->text().trimmed().isEmpty() &&
                             m_adhoc->routing.text->text().trimmed().size() >= 9 &&
                             !m_adhoc->descriptor.text->text().trimmed().isEmpty(),
                         [this] { openCreateAccount(); });
}

void MakeAPaymentView::submitColumn(MakeAPaymentPayeeColumn* c)
{
    namespace d = make_a_payment_screen_detail;
    // Checked here as well as through the buttons, so a submit signal that arrives while a payment
    // runs has no effect.
    if (!m_po || m_actions->inFlight())
        return;
    // Columns without an email field skip the check. A bad address stops the payment before a
    // request is built; a good one clears an error left by an earlier try.
    if (c->email.text) {
        if (!d::validSemicolonEmails(c->email.text->text())) {
            c->setEmailError(QStringLiteral("Enter valid email"));
            return;
        }
        c->setEmailError(std::nullopt);
    }
    MakeAPaymentRequest request;
    // Text that does not parse is handed on as 0.
    request.amount = parseAdminAmount(c->amount.text->text()).value_or(0);
    request.internalNote = c->note.text->text();
    request.paymentMethod = c->method();
    request.poNumber = m_po->poNumber;
    request.sellerInvoiceNumber = d::nonEmpty(c->invoice.text->text());
    request.sellerPaymentMethod = m_setup ? m_setup->paymentMethod : std::nullopt;
    request.statementDescriptor = c->descriptor.text->text();
    request.toEmail = c->email.text ? d::nonEmpty(c->email.text->text()) : std::nullopt;
    QPointer<MakeAPaymentView> self(this);
    // m_po can be reset or replaced by a rebuild while the payment is running, so the payment
    // works with the row as it was at the click.
    const MakeAPaymentPo row = *m_po;
    std::shared_ptr<MakeAPaymentActionController> actions = m_actions;
    std::shared_ptr<MakeAPaymentService> service = m_service;
    // QCoro tasks start running when created, so submit() has already reached its first wait
    // before the next line reads the in-flight state. Refreshing the buttons before this call
    // would show the state from before the payment.
    auto task = actions->submit(row, std::move(request));
    refreshButtons();
    // The lambda is mutable because awaiting moves the captured task, which cannot be copied.
    // `service` is captured without being used in the body: it keeps alive the object behind the
    // controller's raw pointer. If the page closes, the payment carries on and just its result
    // goes unshown.
    launch(QStringLiteral("[ADMIN] payment"), [self, actions, service, task = std::move(task)]() mutable -> QCoro::Task<void> {
        const MakeAPaymentResult result = co_await std::move(task);
        if (self)
            self->afterSubmit(result);
    });
}

// The ad-hoc counterpart of submitColumn(), with the same guard and lifetime handling. It checks
// the payee before the emails, so just one error is raised per try, and it also passes the general
// settings the view was given.
void MakeAPaymentView::submitAdhoc()
{
    namespace d = make_a_payment_screen_detail;
    if (!m_po || m_actions->inFlight())
        return;
    if (!m_payee) {
        m_adhoc->setSellerError(QStringLiteral("Required"));
        return;
    }
    if (!d::validSemicolonEmails(m_adhoc->email.text->text())) {
        m_adhoc->setEmailError(QStringLiteral("Enter valid email"));
        return;
    }
    m_adhoc->setEmailError(std::nullopt);
    MakeAPaymentAdhocRequest request;
    request.amount = parseAdminAmount(m_adhoc->amount.text->text()).value_or(0);
    request.internalNote = m_adhoc->note.text->text();
    request.isCassDefaultBuyer = m_adhoc->defaultBuyer();
    request.poNumber = m_po->poNumber;
    request.sellerInvoiceNumber = d::nonEmpty(m_adhoc->invoice.text->text());
    request.statementDescriptor = m_adhoc->descriptor.text->text();
    request.toEmail = d::nonEmpty(m_adhoc->email.text->text());
    QPointer<MakeAPaymentView> self(this);
    std::shared_ptr<MakeAPaymentActionController> actions = m_actions;
    std::shared_ptr<MakeAPaymentService> service = m_service;
    auto task = actions->submitAdhoc(*m_payee, std::move(request), m_ports.settings);
    refreshButtons();
    launch(QStringLiteral("[ADMIN] ad-hoc payment"), [self, actions, service, task = std::move(task)]() mutable -> QCoro::Task<void> {
        const MakeAPaymentResult result = co_await std::move(task);
        if (self)
            self->afterSubmit(result);
    });
}

// Handles the end of both kinds of payment. Success resets the forms; failure leaves them as
// typed, so the admin can correct and retry. The setup and ledger are reloaded in either case, and
// the dialog opens without holding up those loads.
void MakeAPaymentView::afterSubmit(const MakeAPaymentResult& result)
{
    const bool ok = std::holds_alternative<MakeAPaymentSuccess>(result);
    if (ok)
        resetFields();
    refreshButtons();
    reloadSetup();
    reloadLedger();
    // Copied out of the result, because the dialog task outlives the reference passed in.
    const QString message = ok ? std::get<MakeAPaymentSuccess>(result).message : std::get<MakeAPaymentFailure>(result).message;
    QPointer<MakeAPaymentView> self(this);
    launch(QStringLiteral("[ADMIN] payment result"), [self, message]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        std::vector<AdminDialogAnswer<bool>> ok{{QStringLiteral("Ok"), true}};
        co_await showAdminDialog<bool>(self, std::move(ok), message);
    });
}

// Opens the dialog that creates an ad-hoc payee from the account and routing numbers typed in the
// column. Both numbers are read once here, so what the dialog shows is what gets sent. The payee
// is chosen after the service reports success.
void MakeAPaymentView::openCreateAccount()
{
    if (!m_po)
        return;
    const QString account = m_adhoc->account.text->text().trimmed();
    const QString routing = m_adhoc->routing.text->text().trimmed();
    auto* card = new AdminDialogCard(this, 420, QStringLiteral("Create New Account"));
    card->setObjectName(QStringLiteral("createAccountPopup"));
    card->setAttribute(Qt::WA_DeleteOnClose);
    // The text controller, focus handle and fields are children of the dialog, which deletes
    // itself on closing, so they need no cleanup of their own.
    auto* companyText = new TextController(card);
    auto* companyFocus = new FocusHandle(card);
    auto* company = new FormInputField(companyText, companyFocus, FormInputOptions{}, card->card());
    company->setObjectName(QStringLiteral("createAccountCompany"));
    card->body()->addWidget(make_a_payment_screen_detail::labelledBox(QStringLiteral("Company Name:"), company, card->card()));
    // The numbers typed are shown masked: the dialog never paints them whole.
    card->body()->addWidget(new AdminTextLabel(QStringLiteral("Disbursement Account Number: ") +
                                                   (account.isEmpty() ? QStringLiteral("-") : maskAdhocBankValue(account)),
                                               adminCaptionStyle(), card->card()));
    card->body()->addWidget(new AdminTextLabel(QStringLiteral("Disbursement Routing Number: ") +
                                                   (routing.isEmpty() ? QStringLiteral("-") : maskAdhocBankValue(routing)),
                                               adminCaptionStyle(), card->card()));
    auto* create = new AdminDialogButton(QStringLiteral("Create"), true, nullptr, card->card());
    create->setObjectName(QStringLiteral("createAccountSubmit"));
    card->body()->addWidget(create);
    QPointer<MakeAPaymentView> self(this);
    QPointer<AdminDialogCard> guard(card);
    // The ports are copied and the copy's reload step is pointed at this view, so account creation
    // can wait until the picker's list has been loaded again.
    AdhocAccountPorts ports = m_ports.account;
    ports.reloadPayees = [self]() -> QCoro::Task<void> {
        if (self)
            co_await self->loadPayees();
    };
    // The button's action, kept by the dialog; the refresh only looks it up.
    auto onCreate = std::make_shared<std::function<void()>>();
    // Shared by the click handler and the refresh, which are separate lambdas and must see the
    // same flag.
    auto busy = std::make_shared<bool>(false);
    // Weak on purpose: the action holds the refresh, so a strong pointer back would form a cycle
    // and neither would ever be freed.
    const std::weak_ptr<std::function<void()>> action = onCreate;
    // Enables the button when the name is not blank and no request runs. It is called on typing,
    // on start and on failure, so the rule lives in one place.
    const auto refresh = [create, companyText, busy, action] {
        const auto fn = action.lock();
        setAdminButtonAction(create, fn && !*busy && !companyText->text().trimmed().isEmpty(),
                             fn ? *fn : std::function<void()>());
    };
    *onCreate = [self, guard, create, companyText, ports, account, routing, busy, refresh] {
        // Repeats the button's own conditions, so a second click that slips in before the button
        // is disabled cannot create the account twice.
        if (!guard || *busy || companyText->text().trimmed().isEmpty())
            return;
        *busy = true;
        create->setText(QStringLiteral("Creating..."));
        refresh();
        const QString name = companyText->text().trimmed();
        launch(QStringLiteral("[ADMIN] create payee"),
               [self, guard, create, ports, account, routing, name, busy, refresh]() -> QCoro::Task<void> {
            const CreateAdhocAccountResult result = co_await createAdhocAccount(ports, account, name, routing);
            // The button and the text controller are owned by the dialog, so a closed dialog makes
            // their raw pointers invalid. In that case the new payee is not chosen automatically.
            if (!guard)
                co_return;
            // On failure the dialog stays open with its name intact and the button usable again,
            // and the message appears over it.
            if (const auto* failure = std::get_if<CreateAdhocAccountFailure>(&result)) {
                *busy = false;
                create->setText(QStringLiteral("Create"));
                refresh();
                std::vector<AdminDialogAnswer<bool>> ok{{QStringLiteral("Ok"), true}};
                co_await showAdminDialog<bool>(guard, std::move(ok), failure->message);
                co_return;
            }
            // The dialog is closed before the view is tested, since closing it does not depend on
            // the view, while choosing the payee does.
            guard->accept();
            if (!self)
                co_return;
            self->choosePayee(std::get<CreateAdhocAccountSuccess>(result).seller);
            // The numbers now belong to the created payee; clearing them also disables the create
            // button through the valueChanged connections.
            self->m_adhoc->account.text->clear();
            self->m_adhoc->routing.text->clear();
        });
    };
    // The empty slot exists for its capture: the connection owns the one lasting strong pointer to
    // the action and releases it when the dialog is destroyed. Without it the action would be
    // freed when this method returns, and the weak lookup would find nothing.
    connect(card, &QObject::destroyed, card, [onCreate] {});
    connect(companyText, &TextController::valueChanged, create, refresh);
    refresh();
    card->open();
}

// ---- screen ----

MakeAPaymentScreen::MakeAPaymentScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(&container)
{
    setObjectName(QStringLiteral("makeAPaymentScreen"));
    m_service = std::make_shared<MakeAPaymentService>(container.read(adminServiceProvider).client());
    // The lambdas below keep this raw pointer, so the container has to outlive the screen and its
    // reauth controller.
    ProviderContainer* c = &container;
    // Read on demand, so the controller gets the user signed in at that moment; the gate's label
    // takes the value once, when the screen is built.
    const auto email = [c]() -> std::optional<QString> {
        const auto& user = c->read(currentUserProvider).state();
        if (!user)
            return std::nullopt;
        return user->emailId;
    };
    m_reauth = new MakeAPaymentReauthController(
        container.read(apiClientProvider),
        [c]() -> QCoro::Task<std::optional<QString>> {
            // Waits for the stored entity instead of reading it at once, so a password entered
            // early is not refused just because loading has not finished.
            const std::optional<DecryptionEntity> entity = co_await c->read(decryptionEntityStateProvider).awaitLoaded();
            if (!entity)
                co_return std::nullopt;
            co_return entity->decryption_key;
        },
        email, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    m_gate = new MakeAPaymentReauthGate(m_reauth, email().value_or(QString()), m_stack);
    m_stack->addWidget(m_gate);
    layout->addWidget(m_stack);
    // `changed` also fires for starting and failed checks, so the verified state is tested. The
    // test of m_view makes sure the payment view is built at most once.
    connect(m_reauth, &MakeAPaymentReauthController::changed, this, [this] {
        if (m_reauth->state().verified && !m_view)
            onVerified();
    });
}

// Builds the payment view with its settings, account ports and picture address, and shows it in
// place of the gate. The view's constructor starts its loads, which is why it is created here and
// not along with the screen.
void MakeAPaymentScreen::onVerified()
{
    MakeAPaymentViewPorts ports;
    ports.settings = makeAPaymentGeneralSettings(*m_container);
    // The reload step is supplied later, by openCreateAccount() on its own copy, because the view
    // it refers to does not exist yet.
    ports.account = defaultAdhocAccountPorts(*m_container, m_service, {});
    ports.taxArt = makeAPaymentTaxArtUrl(m_container->read(clientConfigProvider).state());
    m_view = new MakeAPaymentView(m_service, std::move(ports), m_stack);
    m_stack->addWidget(m_view);
    m_stack->setCurrentWidget(m_view);
}

// Ties the route name to a builder that makes a new screen on each call, wrapped in the admin
// shell. Each screen has its own reauth controller and starts at the gate.
void registerMakeAPaymentScreen(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-pay-make-a-payment"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               return adminShellPage(match, context, new MakeAPaymentScreen(*context.container));
                           });
}

} // namespace ferrolyn
