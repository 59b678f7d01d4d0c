/*
 * Puts a password check in front of a page that sends payments for one chosen PO. Once the check
 * succeeds, the screen gives the payment token to the service and builds the view, whose columns
 * each pay one payee, with a further column for ad-hoc payees. Ledger, seller setup and payee list
 * load separately; each load stores its result and calls rebuild(), which redraws from the stored
 * data. Payments run through one action controller and end in afterSubmit(), which reloads.
 * Background tasks hold the view through a QPointer and the service through a shared pointer, so
 * they can outlast the page.
 */
#include "ui/desktop/admin/make_a_payment_screen.h"

#include "core/async/async.h"
#include "core/network/network_providers.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "features/admin/admin_format.h"
#include "features/admin/admin_service.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "ui/desktop/admin/admin_dialog.h"
#include "ui/desktop/admin/admin_display.h"
#include "ui/desktop/admin/admin_field.h"
#include "ui/desktop/admin/admin_payments_screens.h"
#include "ui/desktop/admin/admin_payments_widgets.h"
#include "ui/desktop/admin/admin_shell.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStackedWidget>
#include <QUuid>
#include <QVBoxLayout>

namespace ferrolyn {

namespace make_a_payment_screen_detail {

// These keys identify the columns in column(), select the balance and the block of a PO, and are
// sent as the payment method of a request. Changing one changes what the service receives.
const QString kSeller = QStringLiteral("seller_payout");
const QString kMardex = QStringLiteral("mardex_holdings");
const QString kSalesTax = QStringLiteral("sales_tax");
const QString kBnpl = QStringLiteral("bnpl");

// Fixed notation is needed because the default format of QString::number() turns 1234567.89 into
// "1.23457e+06".
QString moneyText(double value)
{
    return QStringLiteral("$ ") + formatAdminMoney(QString::number(value, 'f', 10));
}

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

// Turns blank text into an absent value, so optional request fields are left out instead of being
// sent as empty strings.
std::optional<QString> nonEmpty(const QString& text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// The text, the focus handle and the input are all created with the same parent. The returned
// struct only points at them, so copies of it refer to the same field.
MakeAPaymentField makeField(const QString& hint, QWidget* parent, bool obscure = false)
{
    MakeAPaymentField f;
    f.text = new TextController(parent);
    f.focus = new FocusHandle(parent);
    FormInputOptions options;
    options.hint = hint;
    options.obscure = obscure;
    f.input = new FormInputField(f.text, f.focus, options, parent);
    return f;
}

// Adding the field to the column makes the box its parent, whatever parent it was created with.
QWidget* labelledBox(const QString& label, QWidget* field, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(new AdminTextLabel(label, adminCaptionStyle(), box));
    column->addWidget(field);
    return box;
}

// With invoice "123" and the PO's descriptor "ACME" the result is "Inv-123 ACME". A blank invoice
// number gives the plain descriptor, and without a PO the base is empty.
QString descriptorFromInvoice(const QString& invoice, const std::optional<MakeAPaymentPo>& po)
{
    const QString base = po ? po->sellerStatementDescriptor.value_or(QString()) : QString();
    const QString trimmed = invoice.trimmed();
    return trimmed.isEmpty() ? base : QStringLiteral("Inv-") + trimmed + QLatin1Char(' ') + base;
}

// A new ad-hoc payee identifier: "ADH" and twelve hexadecimal digits.
QString newAdhocIdentifier()
{
    // The Id128 form has no braces or dashes, so its first twelve characters are all hexadecimal
    // digits. The result is 15 characters long and differs from call to call.
    return QStringLiteral("ADH") + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
}

} // namespace make_a_payment_screen_detail

// ---- gate ----

MakeAPaymentReauthGate::MakeAPaymentReauthGate(MakeAPaymentReauthController* controller, QString email, QWidget* parent)
    : QWidget(parent), m_controller(controller)
{
    // The card sits between equal side stretches, with one part of the free height above it and
    // two below, so it stands a little over the middle.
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
    // Return in the field and a click on the button take the same path, and submit() itself
    // refuses a second run.
    options.onSubmitted = [this](const QString&) { submit(); };
    m_field = new FormInputField(m_password, m_focus, options, card);
    m_field->setObjectName(QStringLiteral("gatePassword"));
    layout->addWidget(m_field);
    m_error = new AdminTextLabel(QString(), adminErrorStyle(), card);
    m_error->setObjectName(QStringLiteral("gateError"));
    m_error->hide();
    layout->addWidget(m_error);
    m_enter = new AdminDialogButton(QStringLiteral("Enter"), true, nullptr, card);
    m_enter->setObjectName(QStringLiteral("gateEnter"));
    layout->addWidget(m_enter);
    row->addWidget(card);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(2);
    // The button is created without an action, so sync() must run once here as well as on each
    // later change; otherwise Enter would do nothing until the controller first reported.
    connect(controller, &MakeAPaymentReauthController::changed, this, [this] { sync(); });
    sync();
}

// Redraws the gate from the controller's state alone. While a check runs the button reads
// "Checking..." and is switched off; an error marks the field and shows its text, and a state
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
    // The task captures the controller through a QPointer and the password by value, so it needs
    // nothing of the gate, which may be closed in the meantime.
    QPointer<MakeAPaymentReauthController> controller = m_controller;
    launch(QStringLiteral("[ADMIN] verify password"), [controller, password]() -> QCoro::Task<void> {
        if (controller)
            co_await controller->submit(password);
    });
}

// ---- payee column ----

MakeAPaymentPayeeColumn::MakeAPaymentPayeeColumn(QString method, QString title, QColor accent, bool withEmail,
                                                 QWidget* parent)
    : QWidget(parent), m_method(std::move(method)), m_accent(std::move(accent))
{
    // Builds one payee's column: title, block banner, figures and input fields, then the problem
    // line and the Submit button. The view fills in the figures later through setRows().
    setObjectName(QStringLiteral("payeeColumn_") + m_method);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    m_title = new AdminTextLabel(title, adminBodyStyle().withWeight(700), this);
    // A label does not paint its palette's window colour by itself, so auto-fill is what makes the
    // accent visible.
    m_title->setAutoFillBackground(true);
    QPalette pal = m_title->palette();
    pal.setColor(QPalette::Window, m_accent);
    m_title->setPalette(pal);
    m_title->setContentsMargins(12, 10, 12, 10);
    m_title->setWordWrap(true);
    layout->addWidget(m_title);
    m_banner = new AdminTextLabel(QString(), adminErrorStyle().withWeight(700), this);
    m_banner->setObjectName(QStringLiteral("payeeBlocked"));
    m_banner->setWordWrap(true);
    m_banner->hide();
    layout->addWidget(m_banner);
    m_rowsBox = new QWidget(this);
    m_rows = new QVBoxLayout(m_rowsBox);
    m_rows->setContentsMargins(0, 0, 0, 0);
    m_rows->setSpacing(0);
    layout->addWidget(m_rowsBox);
    amount = addField(QStringLiteral("Amount"), QStringLiteral("0.00"), this, layout);
    invoice = addField(QStringLiteral("Seller Invoice Number"), QStringLiteral("Invoice number"), this, layout);
    descriptor = addField(QStringLiteral("Bank Statement Descriptor"), QStringLiteral("Descriptor"), this, layout);
    note = addField(QStringLiteral("Internal Note"), QStringLiteral("Note"), this, layout);
    // Without this branch the e-mail pointers and m_emailError stay null. The other methods test
    // for that to tell which kind of column they are in.
    if (withEmail) {
        email = addField(QStringLiteral("Email Addresses"), QStringLiteral("a@b.com; c@d.com"), this, layout);
        m_emailError = new AdminTextLabel(QString(), adminErrorStyle(), this);
        m_emailError->hide();
        layout->addWidget(m_emailError);
    }
    m_problem = new AdminTextLabel(QString(), adminErrorStyle(), this);
    m_problem->setObjectName(QStringLiteral("payeeProblem"));
    m_problem->setWordWrap(true);
    m_problem->hide();
    layout->addWidget(m_problem);
    m_submit = new AdminDialogButton(QStringLiteral("Submit"), true, nullptr, this);
    m_submit->setObjectName(QStringLiteral("payeeSubmit"));
    layout->addWidget(m_submit);
    layout->addStretch(1);
    connect(amount.text, &TextController::valueChanged, this, [this] { refreshButton(); });
    // valueChanged also fires when code writes the text, so the flags keep a reset or a locked
    // column from being reported as an edit by the user.
    connect(invoice.text, &TextController::valueChanged, this, [this] {
        if (!m_resetting && !m_locked)
            emit invoiceEdited(invoice.text->text());
    });
    // This listens to the editor's textEdited, not to valueChanged, because the view itself writes
    // the descriptor while the invoice number is typed. Reporting those writes would make the view
    // take them for a manual change and stop following the invoice number.
    connect(descriptor.input->editor(), &QLineEdit::textEdited, this, [this] {
        if (!m_resetting && !m_locked)
            emit descriptorEdited();
    });
    // The amount is still empty, so this first pass leaves Submit switched off.
    refreshButton();
}

MakeAPaymentField MakeAPaymentPayeeColumn::addField(const QString& label, const QString& hint, QWidget* parent,
                                                    QVBoxLayout* layout)
{
    MakeAPaymentField f = make_a_payment_screen_detail::makeField(hint, parent);
    layout->addWidget(make_a_payment_screen_detail::labelledBox(label, f.input, parent));
    return f;
}

void MakeAPaymentPayeeColumn::setTitle(const QString& title)
{
    m_title->setText(title);
}

void MakeAPaymentPayeeColumn::setRows(const std::vector<Row>& rows)
{
    // takeAt() only removes the item from the layout, so the widget and the item are deleted
    // separately. Deleting at once, not later, also keeps rowValue() from finding rows of the
    // previous set.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const AppTokens& t = AppTokens::dark();
    for (const Row& r : rows) {
        auto* line = new QWidget(m_rowsBox);
        line->setObjectName(QStringLiteral("payeeRow"));
        // rowValue() finds a row by this property, so labels should be unique within a column.
        line->setProperty("rowLabel", r.label);
        if (r.striped) {
            line->setAutoFillBackground(true);
            QPalette pal = line->palette();
            // An alpha of 40 out of 255 leaves about 16 percent of the accent as the stripe.
            QColor tint = m_accent;
            tint.setAlpha(40);
            pal.setColor(QPalette::Window, tint);
            line->setPalette(pal);
        }
        auto* h = new QHBoxLayout(line);
        h->setContentsMargins(12, 6, 12, 6);
        h->addWidget(new AdminTextLabel(r.label, adminCaptionStyle().withWeight(r.bordered ? 700 : 400), line));
        h->addStretch(1);
        QString value = QStringLiteral("-");
        bool negative = false;
        // Ready-made text wins over a number, and a row with neither shows "-". Only a number can
        // turn the value to the danger colour: -12.5 does, 0 does not.
        if (r.text)
            value = *r.text;
        else if (r.value) {
            value = make_a_payment_screen_detail::moneyText(*r.value);
            negative = *r.value < 0;
        }
        auto* v = new AdminTextLabel(value, adminBodyStyle().withColor(negative ? t.danger : t.textPrimary), line);
        v->setObjectName(QStringLiteral("payeeRowValue"));
        h->addWidget(v);
        m_rows->addWidget(line);
    }
}

// Reads back the text on display for the first row with this label, or an empty string when there
// is no such row.
QString MakeAPaymentPayeeColumn::rowValue(const QString& label) const
{
    for (QWidget* line : m_rowsBox->findChildren<QWidget*>(QStringLiteral("payeeRow"), Qt::FindDirectChildrenOnly))
        if (line->property("rowLabel").toString() == label)
            if (auto* v = line->findChild<AdminTextLabel*>(QStringLiteral("payeeRowValue")))
                return v->text();
    return {};
}

// The presence of a message blocks the column, not its content: an empty string still shows the
// banner and stops payments, while nullopt lifts the block.
void MakeAPaymentPayeeColumn::setBlocked(const std::optional<QString>& message)
{
    m_blocked = message.has_value();
    m_banner->setText(message.value_or(QString()));
    m_banner->setVisible(m_blocked);
    refreshButton();
}

// Besides disabling the inputs, a lock silences the invoice and descriptor signals and hides the
// amount problem. The null test is for columns built without an e-mail field.
void MakeAPaymentPayeeColumn::setLocked(bool locked)
{
    m_locked = locked;
    for (const MakeAPaymentField* f : {&amount, &invoice, &descriptor, &note, &email})
        if (f->input)
            f->input->setEnabledInput(!locked);
    refreshButton();
}

// The first flag marks this column's own payment and changes the caption; the second says that
// some payment is running and switches Submit off in this column too. The view passes both to each
// column, so one payment holds back the others.
void MakeAPaymentPayeeColumn::setBusy(bool busy, bool anyInFlight)
{
    m_busy = busy;
    m_anyInFlight = anyInFlight;
    m_submit->setText(busy ? QStringLiteral("Submitting...") : QStringLiteral("Submit"));
    refreshButton();
}

void MakeAPaymentPayeeColumn::resetFields(const QString& descriptorText, const QString& emailText)
{
    // clear() raises valueChanged on the invoice field, and without this flag the view would
    // answer by rewriting the descriptor in the middle of the reset.
    m_resetting = true;
    for (const MakeAPaymentField* f : {&amount, &invoice, &note})
        f->text->clear();
    // The descriptor is set to the given default, not cleared, so the next payment starts with the
    // PO's own text.
    descriptor.text->setText(descriptorText);
    if (email.text)
        email.text->setText(emailText);
    setEmailError(std::nullopt);
    m_resetting = false;
    refreshButton();
}

void MakeAPaymentPayeeColumn::setEmailError(const std::optional<QString>& error)
{
    // The error label and the e-mail field are created together, so past this test email.input is
    // known to exist.
    if (!m_emailError)
        return;
    m_emailError->setText(error.value_or(QString()));
    m_emailError->setVisible(error.has_value());
    email.input->setHasError(error.has_value());
}

// Works out the problem line and whether Submit is live, and must run after each change to the
// amount or to a flag it reads. A block outranks an amount problem. A locked column and an empty
// amount show no message but still keep the button off.
void MakeAPaymentPayeeColumn::refreshButton()
{
    std::optional<QString> problem;
    const QString typed = amount.text->text().trimmed();
    if (m_blocked)
        problem = QStringLiteral("This payee is blocked: no payment can be sent.");
    else if (!m_locked && !typed.isEmpty())
        problem = makeAPaymentAmountProblem(typed, m_balance);
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(problem.has_value());
    const bool ok = !m_locked && !m_blocked && !m_busy && !m_anyInFlight && !typed.isEmpty() && !problem;
    setAdminButtonAction(m_submit, ok, [this] { emit submitRequested(); });
}

// ---- view ----

MakeAPaymentView::MakeAPaymentView(std::shared_ptr<MakeAPaymentService> service, QWidget* parent)
    : QWidget(parent), m_service(std::move(service)),
      m_actions(std::make_shared<MakeAPaymentActionController>(m_service.get()))
{
    namespace d = make_a_payment_screen_detail;
    // Builds all the widgets once; later changes only refill, show, hide or lock them.
    setObjectName(QStringLiteral("makeAPaymentView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(new AdminPageTitle(QStringLiteral("Make A Payment"), this));
    AdminDropdownOptions chooser;
    chooser.hint = QStringLiteral("Choose PO#");
    chooser.onChanged = [this](const QString& po) { choosePo(po); };
    m_chooser = new AdminDropdownField(chooser, this);
    m_chooser->setObjectName(QStringLiteral("poChooser"));
    m_chooser->setFixedWidth(320);
    layout->addWidget(m_chooser);
    m_warnings = new AdminTextLabel(QString(), adminErrorStyle().withWeight(700), this);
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
    // Creates a column, wires its Submit to submitColumn() with that same column, and registers it
    // in m_columns, where column() looks it up.
    const auto add = [&](const QString& method, const QString& title, const char* accent, bool email) {
        auto* c = new MakeAPaymentPayeeColumn(method, title, QColor(QLatin1String(accent)), email, columnsBox);
        connect(c, &MakeAPaymentPayeeColumn::submitRequested, this, [this, c] { submitColumn(c); });
        columns->addWidget(c, 1, Qt::AlignTop);
        m_columns.push_back(c);
        return c;
    };
    MakeAPaymentPayeeColumn* seller = add(d::kSeller, QStringLiteral("Seller Payment"), "#FE753E", true);
    add(d::kMardex, QStringLiteral("Mardex Holdings"), "#626B84", false);
    add(d::kSalesTax, QStringLiteral("Sales Tax"), "#B22234", false);
    add(d::kBnpl, QStringLiteral("BNPL"), "#8BC34A", false);
    // While the link holds, typing an invoice number rewrites the descriptor: "77" with the PO's
    // "ACME" gives "Inv-77 ACME". The first character typed into the descriptor itself ends the
    // link, and resetFields() restores it.
    connect(seller, &MakeAPaymentPayeeColumn::invoiceEdited, this, [this, seller](const QString& text) {
        if (m_descriptorLinked)
            seller->descriptor.text->setText(make_a_payment_screen_detail::descriptorFromInvoice(text, m_po));
    });
    connect(seller, &MakeAPaymentPayeeColumn::descriptorEdited, this, [this] { m_descriptorLinked = false; });

    // Ad-hoc column.
    m_adhoc = new QWidget(columnsBox);
    m_adhoc->setObjectName(QStringLiteral("adhocColumn"));
    auto* adhoc = new QVBoxLayout(m_adhoc);
    adhoc->setContentsMargins(0, 0, 0, 0);
    adhoc->setSpacing(8);
    auto* adhocTitle = new AdminTextLabel(QStringLiteral("Ad Hoc Payment"), adminBodyStyle().withWeight(700), m_adhoc);
    adhocTitle->setAutoFillBackground(true);
    QPalette pal = adhocTitle->palette();
    pal.setColor(QPalette::Window, AppTokens::dark().accent);
    adhocTitle->setPalette(pal);
    adhocTitle->setContentsMargins(12, 10, 12, 10);
    adhoc->addWidget(adhocTitle);
    AdminDropdownOptions picker;
    picker.hint = QStringLiteral("Choose payee");
    // The dropdown reports only a label, so the payee is looked up in m_offered, the list the
    // labels were made from. If two payees share a label, the first one is taken.
    picker.onChanged = [this](const QString& label) {
        for (const auto& p : m_offered)
            if (p.optionLabel() == label) {
                choosePayee(p);
                return;
            }
    };
    m_adhocPicker = new AdminDropdownField(picker, m_adhoc);
    m_adhocPicker->setObjectName(QStringLiteral("adhocPicker"));
    adhoc->addWidget(m_adhocPicker);
    m_adhocError = new AdminTextLabel(QString(), adminErrorStyle(), m_adhoc);
    m_adhocError->hide();
    adhoc->addWidget(m_adhocError);
    // Each ad-hoc field refreshes the buttons on a change, because both Submit and "Create a new
    // account" depend on what is typed in this column.
    const auto field = [&](const QString& label, const QString& hint) {
        MakeAPaymentField f = d::makeField(hint, m_adhoc);
        adhoc->addWidget(d::labelledBox(label, f.input, m_adhoc));
        connect(f.text, &TextController::valueChanged, this, [this] { refreshButtons(); });
        return f;
    };
    adhocAccount = field(QStringLiteral("Disbursement Account Number"), QStringLiteral("Account number"));
    adhocRouting = field(QStringLiteral("Disbursement Routing Number"), QStringLiteral("Routing number"));
    m_createAccount = new AdminDialogButton(QStringLiteral("Create a new account"), false, nullptr, m_adhoc);
    m_createAccount->setObjectName(QStringLiteral("createAccount"));
    adhoc->addWidget(m_createAccount);
    adhocAmount = field(QStringLiteral("Amount"), QStringLiteral("0.00"));
    adhocInvoice = field(QStringLiteral("Seller Invoice Number"), QStringLiteral("Invoice number"));
    adhocDescriptor = field(QStringLiteral("Bank Statement Descriptor"), QStringLiteral("Descriptor"));
    adhocNote = field(QStringLiteral("Internal Note"), QStringLiteral("Note"));
    adhocEmail = field(QStringLiteral("Email Addresses"), QStringLiteral("a@b.com; c@d.com"));
    // No link flag is consulted here: each typed change of the invoice number writes the
    // descriptor anew. Clearing the field from code does not trigger it, so resetFields() can set
    // the descriptor on its own.
    connect(adhocInvoice.input->editor(), &QLineEdit::textEdited, this, [this](const QString& text) {
        adhocDescriptor.text->setText(make_a_payment_screen_detail::descriptorFromInvoice(text, m_po));
    });
    m_defaultBuyer = new QCheckBox(QStringLiteral("Mardex Buyer"), m_adhoc);
    adhoc->addWidget(m_defaultBuyer);
    m_adhocSubmit = new AdminDialogButton(QStringLiteral("Submit"), true, nullptr, m_adhoc);
    m_adhocSubmit->setObjectName(QStringLiteral("adhocSubmit"));
    adhoc->addWidget(m_adhocSubmit);
    adhoc->addStretch(1);
    columns->addWidget(m_adhoc, 1, Qt::AlignTop);
    m_area->setWidget(columnsBox);
    layout->addWidget(m_area, 1);
    // With no PO chosen yet, this puts the page into its "Choose a PO to begin." state before the
    // first answers arrive.
    rebuild();
    reloadLedger();
    reloadPayees();
}

MakeAPaymentView::~MakeAPaymentView() = default;

// Returns null for an unknown key. Callers with the fixed keys use the result untested, so the
// constructor must add all four columns.
MakeAPaymentPayeeColumn* MakeAPaymentView::column(const QString& method) const
{
    for (MakeAPaymentPayeeColumn* c : m_columns)
        if (c->method() == method)
            return c;
    return nullptr;
}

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
        // The view is tested before its counter is read, since it may have been destroyed during
        // the wait.
        if (!self || self->m_ledgerGeneration != generation)
            co_return;
        // A failed load empties the ledger, so rebuild() no longer finds the chosen PO and shows
        // the empty state. m_lastPo is kept, so the next successful load brings the PO back.
        if (failed)
            rows.clear();
        self->m_ledger = std::move(rows);
        QStringList options;
        for (const auto& r : self->m_ledger)
            options << r.poNumber;
        // The chooser gets its options before the redraw, so both reflect the same ledger.
        self->m_chooser->setOptions(options);
        self->rebuild();
    });
}

void MakeAPaymentView::reloadSetup()
{
    // Counted up even when no PO is chosen, so that an answer still under way is dropped. If PO A
    // was asked for as number 4 and PO B as number 5, A's late answer finds 5 and stops, and A's
    // bank details do not appear under B.
    const int generation = ++m_setupGeneration;
    if (!m_lastPo) {
        m_setup.reset();
        return;
    }
    QPointer<MakeAPaymentView> self(this);
    std::shared_ptr<MakeAPaymentService> service = m_service;
    // Copied, because the choice can change while the request runs.
    const QString po = *m_lastPo;
    launch(QStringLiteral("[ADMIN] seller setup"), [self, service, generation, po]() -> QCoro::Task<void> {
        std::optional<MakeAPaymentSellerSetup> setup;
        try {
            setup = co_await service->getSellerSetup(po);
        } catch (...) {
            // A failed load counts as no setup: the bank rows show "-" and the PO's own seller is
            // not offered as an ad-hoc payee.
            setup.reset();
        }
        if (!self || self->m_setupGeneration != generation)
            co_return;
        self->m_setup = setup;
        self->rebuild();
    });
}

// A failure gives an empty list, which still leaves the PO's own seller in the picker when its
// setup is loaded. The chosen payee is held apart in m_payee, so a reload does not drop it.
void MakeAPaymentView::reloadPayees()
{
    const int generation = ++m_payeesGeneration;
    QPointer<MakeAPaymentView> self(this);
    std::shared_ptr<MakeAPaymentService> service = m_service;
    launch(QStringLiteral("[ADMIN] ad-hoc payees"), [self, service, generation]() -> QCoro::Task<void> {
        std::vector<MakeAPaymentAdhocSeller> payees;
        try {
            payees = co_await service->getAdhocSellers();
        } catch (...) {
            payees.clear();
        }
        if (!self || self->m_payeesGeneration != generation)
            co_return;
        self->m_payees = std::move(payees);
        self->rebuild();
    });
}

void MakeAPaymentView::choosePo(const std::optional<QString>& poNumber)
{
    m_chooser->setValue(poNumber);
    // Choosing the same PO again returns here, which keeps whatever has been typed.
    if (poNumber == m_lastPo)
        return;
    m_lastPo = poNumber;
    // The order matters. The old setup goes first, so that the redraw cannot show the previous
    // seller's bank rows, and rebuild() comes before resetFields(), which takes its defaults from
    // the m_po that rebuild() sets.
    m_setup.reset();
    rebuild();
    resetFields();
    reloadSetup();
}

// Also replaces the e-mail field with the payee's address, or empties it when the payee has none.
// nullopt clears the choice, and both cases remove an earlier "Required" mark.
void MakeAPaymentView::choosePayee(const std::optional<MakeAPaymentAdhocSeller>& payee)
{
    m_payee = payee;
    m_adhocPicker->setValue(payee ? std::optional<QString>(payee->optionLabel()) : std::nullopt);
    adhocEmail.text->setText(payee ? payee->email.value_or(QString()) : QString());
    m_adhocError->hide();
    m_adhocPicker->setHasError(false);
    refreshButtons();
}

// Returns the columns to the defaults of the current PO, or to blanks when there is none. It runs
// after a change of PO and after a successful payment.
void MakeAPaymentView::resetFields()
{
    namespace d = make_a_payment_screen_detail;
    m_descriptorLinked = true;
    const std::optional<MakeAPaymentPo>& po = m_po;
    const auto text = [](const std::optional<QString>& t) { return t.value_or(QString()); };
    column(d::kSeller)->resetFields(po ? text(po->sellerStatementDescriptor) : QString(),
                                    po ? text(po->sellerArEmail) : QString());
    column(d::kMardex)->resetFields(po ? text(po->mardexHoldingStatementDescriptor) : QString(), QString());
    // For PO "1001" of seller "Acme" this reads "1001 - Sales Tax - Acme".
    column(d::kSalesTax)->resetFields(
        po ? po->poNumber + QStringLiteral(" - Sales Tax - ") + text(po->sellerMainCompanyName) : QString(), QString());
    column(d::kBnpl)->resetFields(
        po && po->buyerMethodOfPayment == QLatin1String("BNPL") ? text(po->bnplStatementDescriptor) : QString(), QString());
    for (const MakeAPaymentField* f : {&adhocAmount, &adhocInvoice, &adhocNote, &adhocEmail, &adhocAccount, &adhocRouting})
        f->text->clear();
    adhocDescriptor.text->setText(po ? text(po->sellerStatementDescriptor) : QString());
    m_defaultBuyer->setChecked(false);
    // Comes last, so the next ad-hoc payment starts without a payee and one has to be picked
    // again. It also switches the ad-hoc Submit off.
    choosePayee(std::nullopt);
}

// Redraws the page from the ledger, the setup, the payee list and the chosen PO. Typed text is
// left alone, so an answer that arrives in the background does not disturb a payment being
// entered.
void MakeAPaymentView::rebuild()
{
    namespace d = make_a_payment_screen_detail;
    m_po.reset();
    if (m_lastPo)
        for (const auto& r : m_ledger)
            if (r.poNumber == *m_lastPo) {
                // A copy, not a pointer into m_ledger, because the next load replaces that vector.
                m_po = r;
                break;
            }
    m_empty->setVisible(!m_po);
    m_area->setVisible(m_po.has_value());
    m_method->setVisible(m_po.has_value());
    // The columns keep their old content here, but the area that holds them has just been hidden.
    if (!m_po) {
        m_warnings->hide();
        return;
    }
    const MakeAPaymentPo& po = *m_po;
    QStringList warnings;
    if (po.rcdcPending)
        warnings << QStringLiteral("*There is a pending RCDC for this PO.");
    // The setup warning is tested only for a claimed order; an unclaimed one gets the other line
    // instead.
    if (!po.sellerMainCompanyName)
        warnings << QStringLiteral("*This order is not claimed.");
    else if (po.sellerSetup == 0)
        warnings << QStringLiteral("*Seller hasn't setup their destination account.");
    m_warnings->setText(warnings.join(QLatin1Char('\n')));
    m_warnings->setVisible(!warnings.isEmpty());
    m_method->setText(QStringLiteral("Method of Payment: ") + po.buyerMethodOfPayment);

    using Row = MakeAPaymentPayeeColumn::Row;
    // A missing or empty number becomes "-", and a present one passes through the mask, so the
    // full value is not put into a label.
    const auto mask = [](const std::optional<QString>& v) -> std::optional<QString> {
        if (!v || v->isEmpty())
            return QStringLiteral("-");
        return maskAdhocBankValue(*v);
    };
    MakeAPaymentPayeeColumn* seller = column(d::kSeller);
    seller->setTitle(po.sellerMainCompanyName ? QStringLiteral("Seller - (") + *po.sellerMainCompanyName + QStringLiteral(") Payment")
                                              : QStringLiteral("Seller Payment"));
    seller->setRows({Row{QStringLiteral("Final Gross Sale"), po.extended},
                     Row{QStringLiteral("Sales Tax"), po.totalSellerSalesTax, true},
                     Row{QStringLiteral("Rake"), po.rake},
                     Row{QStringLiteral("Total to Seller"), po.totalToSeller, true, true},
                     Row{QStringLiteral("Total Paid to Seller"), po.totalPaidToSeller},
                     Row{QStringLiteral("Balance due Seller"), po.balanceDueSeller, true, true},
                     Row{QStringLiteral("Routing Number"), std::nullopt, false, false, mask(m_setup ? m_setup->routingNumber : std::nullopt)},
                     Row{QStringLiteral("Account Number"), std::nullopt, false, false, mask(m_setup ? m_setup->accountNumber : std::nullopt)}});
    // The third row of this column depends on the method of payment: "ACH (credit)" shows the Cass
    // fee, any other method the BNPL fee.
    const bool achCredit = po.buyerMethodOfPayment == QLatin1String("ACH (credit)");
    column(d::kMardex)->setRows({Row{QStringLiteral("Final Gross Value"), po.checkoutPrice},
                                 Row{QStringLiteral("Gross Rake"), po.rake, true},
                                 achCredit ? Row{QStringLiteral("Cass Fee"), po.cassFee} : Row{QStringLiteral("BNPL Fee"), po.bnplFee},
                                 Row{QStringLiteral("Total to Mardex"), po.totalToMardex, true, true},
                                 Row{QStringLiteral("Total Paid to Mardex"), po.totalPaidToMardex},
                                 Row{QStringLiteral("Balance due Mardex"), po.balanceDueMardex, true, true}});
    column(d::kSalesTax)->setRows({Row{QStringLiteral("Material Sale"), po.materialSale},
                                   Row{QStringLiteral("Total Sales Tax"), po.totalSalesTax, true},
                                   Row{QStringLiteral("Total Sales Tax Paid"), po.totalSalesTaxPaid},
                                   Row{QStringLiteral("Balance due Sales Tax"), po.balanceDueSalesTax, true, true}});
    // For other methods of payment each figure becomes an absent value, which setRows() shows as
    // "-" instead of an amount.
    const bool bnplShown = po.buyerMethodOfPayment == QLatin1String("BNPL");
    const auto bnplValue = [bnplShown](double v) { return bnplShown ? std::optional<double>(v) : std::nullopt; };
    column(d::kBnpl)->setRows({Row{QStringLiteral("Material Sale"), bnplValue(po.materialSale)},
                               Row{QStringLiteral("Sales Tax"), bnplValue(po.totalSalesTax), true},
                               Row{QStringLiteral("Total to BNPL"), bnplValue(po.checkoutPrice), true, true},
                               Row{QStringLiteral("Total Paid to BNPL"), bnplValue(po.totalPaidToBnpl)},
                               Row{QStringLiteral("Balance due BNPL"), bnplValue(po.balanceDueBnpl), true, true}});
    // Visibility follows isBnpl, while the figures and the lock follow the method of payment.
    // These are separate tests, so the column can be visible and yet locked with dashes.
    column(d::kBnpl)->setVisible(po.isBnpl);
    for (MakeAPaymentPayeeColumn* c : m_columns) {
        // The balance goes in first, because setBlocked() ends in refreshButton(), which checks
        // the typed amount against it.
        c->setBalanceDue(po.balanceDueFor(c->method()));
        // A blocked payee without an overlay message gets an empty string, not nullopt, since
        // nullopt would lift the block.
        c->setBlocked(po.blockedFor(c->method()) ? std::optional<QString>(po.overlayMessage.value_or(QString()))
                                                 : std::nullopt);
    }
    // Only a setup value of 1 unlocks the seller column.
    seller->setLocked(po.sellerSetup != 1);
    column(d::kBnpl)->setLocked(!bnplShown);

    // Payee picker: the PO's own seller first, when its setup is loaded.
    std::vector<MakeAPaymentAdhocSeller> offered;
    // This entry is put together from the PO and its setup. The bank values are masked because
    // they serve for display; a payment names the payee by cassUniqueId, which for seller id "42"
    // is "SELLER-42".
    if (m_setup && po.sellerMainCompanyName) {
        MakeAPaymentAdhocSeller own;
        own.companyName = *po.sellerMainCompanyName;
        own.accountNumber = m_setup->accountNumber ? std::optional<QString>(maskAdhocBankValue(*m_setup->accountNumber)) : std::nullopt;
        own.routingNumber = m_setup->routingNumber ? std::optional<QString>(maskAdhocBankValue(*m_setup->routingNumber)) : std::nullopt;
        own.email = po.sellerArEmail;
        own.isCurrentSeller = true;
        own.sellerId = m_setup->sellerId;
        own.cassUniqueId = m_setup->sellerId ? QStringLiteral("SELLER-") + *m_setup->sellerId : QString();
        offered.push_back(own);
    }
    for (const auto& p : m_payees)
        offered.push_back(p);
    QStringList labels;
    for (const auto& p : offered)
        labels << p.optionLabel();
    m_adhocPicker->setOptions(labels);
    // Must hold the same payees as the labels just given to the picker, since a chosen label is
    // looked up here.
    m_offered = std::move(offered);
    refreshButtons();
}

void MakeAPaymentView::refreshButtons()
{
    const bool inFlight = m_actions->inFlight();
    // submittingMethod() names the column whose payment is running. No value there while a payment
    // is in flight means an ad-hoc one, which is how the caption of the ad-hoc button is chosen
    // below.
    for (MakeAPaymentPayeeColumn* c : m_columns)
        c->setBusy(m_actions->submittingMethod() == c->method(), inFlight);
    const QString amountText = adhocAmount.text->text().trimmed();
    bool ok = false;
    // Text that is not a number leaves ok false, and the test below also asks for more than zero,
    // so "abc", "0" and "-5" all keep Submit off.
    const double amount = amountText.toDouble(&ok);
    m_adhocSubmit->setText(inFlight && !m_actions->submittingMethod() ? QStringLiteral("Submitting...") : QStringLiteral("Submit"));
    // An ad-hoc payee has no balance due, so the amount itself is passed where the columns pass
    // their balance.
    setAdminButtonAction(m_adhocSubmit,
                         m_po && m_payee && ok && amount > 0 && !inFlight && !makeAPaymentAmountProblem(amountText, amount),
                         [this] { submitAdhoc(); });
    // Needs an account number, a descriptor and a routing number of at least nine characters after
    // trimming, so "12345678" keeps the button off.
    setAdminButtonAction(m_createAccount,
                         m_po && !adhocAccount.text->text().trimmed().isEmpty() &&
                             adhocRouting.text->text().trimmed().size() >= 9 &&
                             !adhocDescriptor.text->text().trimmed().isEmpty(),
                         [this] { openCreateAccount(); });
}

void MakeAPaymentView::submitColumn(MakeAPaymentPayeeColumn* c)
{
    namespace d = make_a_payment_screen_detail;
    // The button is already off in these cases; testing again here also covers a request that
    // arrives while a payment is running.
    if (!m_po || m_actions->inFlight())
        return;
    // Only a column with an e-mail field is checked. A bad address stops the payment before a
    // request is built, and a good one clears the earlier error.
    if (c->email.text) {
        if (!d::validSemicolonEmails(c->email.text->text())) {
            c->setEmailError(QStringLiteral("Enter valid email"));
            return;
        }
        c->setEmailError(std::nullopt);
    }
    MakeAPaymentRequest request;
    request.amount = c->amount.text->text().trimmed().toDouble();
    request.internalNote = c->note.text->text();
    request.paymentMethod = c->method();
    request.poNumber = m_po->poNumber;
    request.sellerInvoiceNumber = d::nonEmpty(c->invoice.text->text());
    // Without a loaded setup the method is left unset and the payment still goes ahead.
    request.sellerPaymentMethod = m_setup ? m_setup->paymentMethod : std::nullopt;
    request.statementDescriptor = c->descriptor.text->text();
    request.toEmail = c->email.text ? d::nonEmpty(c->email.text->text()) : std::nullopt;
    QPointer<MakeAPaymentView> self(this);
    const MakeAPaymentPo row = *m_po;
    // The action controller was built with a bare pointer to the service, so the task must hold
    // both until the answer comes, even if the view is gone by then.
    std::shared_ptr<MakeAPaymentActionController> actions = m_actions;
    std::shared_ptr<MakeAPaymentService> service = m_service;
    // The payment is started before the buttons are refreshed, so the refresh reads the state this
    // call leaves in the controller.
    auto task = actions->submit(row, std::move(request));
    refreshButtons();
    // The task is moved in because it cannot be copied, and awaiting it by move is why the lambda
    // is mutable.
    launch(QStringLiteral("[ADMIN] payment"), [self, actions, service, task = std::move(task)]() mutable -> QCoro::Task<void> {
        const MakeAPaymentResult result = co_await std::move(task);
        if (self)
            self->afterSubmit(result);
    });
}

void MakeAPaymentView::submitAdhoc()
{
    namespace d = make_a_payment_screen_detail;
    if (!m_po || m_actions->inFlight())
        return;
    // Submit stays off without a payee, so this is a second check, and it marks the picker as well
    // as showing the text.
    if (!m_payee) {
        m_adhocError->setText(QStringLiteral("Required"));
        m_adhocError->show();
        m_adhocPicker->setHasError(true);
        return;
    }
    if (!d::validSemicolonEmails(adhocEmail.text->text())) {
        adhocEmail.input->setHasError(true);
        return;
    }
    // Clears the mark left by an earlier attempt, since typing in the field does not remove it
    // here.
    adhocEmail.input->setHasError(false);
    MakeAPaymentAdhocRequest request;
    request.amount = adhocAmount.text->text().trimmed().toDouble();
    // The payee is named by this identifier alone; the account and routing fields of the column
    // serve only to create a new payee and are not sent.
    request.cassUniqueId = m_payee->cassUniqueId;
    request.internalNote = adhocNote.text->text();
    request.isCassDefaultBuyer = m_defaultBuyer->isChecked();
    request.poNumber = m_po->poNumber;
    request.sellerInvoiceNumber = d::nonEmpty(adhocInvoice.text->text());
    request.statementDescriptor = adhocDescriptor.text->text();
    request.toEmail = d::nonEmpty(adhocEmail.text->text());
    QPointer<MakeAPaymentView> self(this);
    std::shared_ptr<MakeAPaymentActionController> actions = m_actions;
    std::shared_ptr<MakeAPaymentService> service = m_service;
    auto task = actions->submitAdhoc(std::move(request));
    refreshButtons();
    launch(QStringLiteral("[ADMIN] ad-hoc payment"), [self, actions, service, task = std::move(task)]() mutable -> QCoro::Task<void> {
        const MakeAPaymentResult result = co_await std::move(task);
        if (self)
            self->afterSubmit(result);
    });
}

// Common end of both kinds of payment. The balances on the page are not recalculated here but come
// from the reload, which follows a failure as well as a success.
void MakeAPaymentView::afterSubmit(const MakeAPaymentResult& result)
{
    const bool ok = std::holds_alternative<MakeAPaymentSuccess>(result);
    // After a failure the fields keep their text, so the payment can be corrected and sent again
    // without retyping.
    if (ok)
        resetFields();
    refreshButtons();
    reloadSetup();
    reloadLedger();
    // Copied out of the result, which belongs to the calling task and may be gone while the dialog
    // is still open.
    const QString message = ok ? std::get<MakeAPaymentSuccess>(result).message : std::get<MakeAPaymentFailure>(result).message;
    QPointer<MakeAPaymentView> self(this);
    launch(QStringLiteral("[ADMIN] payment result"), [self, message]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        std::vector<AdminDialogAnswer<bool>> ok{{QStringLiteral("Ok"), true}};
        co_await showAdminDialog<bool>(self, std::move(ok), message);
    });
}

void MakeAPaymentView::openCreateAccount()
{
    if (!m_po)
        return;
    // Both numbers are taken when the dialog opens, so later changes in the column do not alter
    // what is created.
    const QString account = adhocAccount.text->text().trimmed();
    const QString routing = adhocRouting.text->text().trimmed();
    auto* card = new AdminDialogCard(this, 420, QStringLiteral("Create New Account"));
    card->setObjectName(QStringLiteral("createAccountPopup"));
    // The dialog deletes itself on closing, which is why the code below watches it through a
    // QPointer.
    card->setAttribute(Qt::WA_DeleteOnClose);
    auto* companyText = new TextController(card);
    auto* companyFocus = new FocusHandle(card);
    FormInputOptions options;
    options.hint = QStringLiteral("Company name");
    auto* company = new FormInputField(companyText, companyFocus, options, card->card());
    company->setObjectName(QStringLiteral("createAccountCompany"));
    card->body()->addWidget(make_a_payment_screen_detail::labelledBox(QStringLiteral("Company Name:"), company, card->card()));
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
    std::shared_ptr<MakeAPaymentService> service = m_service;
    // The button's action, kept by the dialog; the refresh only looks it up.
    auto onCreate = std::make_shared<std::function<void()>>();
    // Shared by the action, the refresh and the running request, so all three see the same flag.
    auto busy = std::make_shared<bool>(false);
    // The action holds the refresh, so a strong pointer back from the refresh would form a cycle
    // and neither would be freed.
    const std::weak_ptr<std::function<void()>> action = onCreate;
    // Sets the button live only while the action exists, no request runs and the company name is
    // not blank. If the action is gone, the button gets an empty function and stays off.
    const auto refresh = [create, companyText, busy, action] {
        const auto fn = action.lock();
        setAdminButtonAction(create, fn && !*busy && !companyText->text().trimmed().isEmpty(),
                             fn ? *fn : std::function<void()>());
    };
    *onCreate = [self, guard, create, companyText, service, account, routing, busy, refresh] {
        if (!guard || *busy || companyText->text().trimmed().isEmpty())
            return;
        *busy = true;
        create->setText(QStringLiteral("Creating..."));
        // Runs after busy is set, which is what turns the button off for the length of the
        // request.
        refresh();
        // Read before the request starts, because the text controller goes away with the dialog.
        const QString name = companyText->text().trimmed();
        launch(QStringLiteral("[ADMIN] create payee"),
               [self, guard, create, service, account, routing, name, busy, refresh]() -> QCoro::Task<void> {
            std::optional<MakeAPaymentAdhocSeller> created;
            QString failure;
            try {
                created = co_await service->createAdhocSeller(account, make_a_payment_screen_detail::newAdhocIdentifier(), routing, name);
            } catch (const MakeAPaymentApiError& e) {
                // An error from the service is shown in its own words; any other failure gets a
                // general sentence with the reason added.
                failure = e.message();
            } catch (...) {
                failure = QStringLiteral("Could not create the new account. ") + adminFailureMessage(std::current_exception());
            }
            // If the dialog was closed during the request, the button and the card no longer
            // exist, so nothing further may touch them.
            if (!guard)
                co_return;
            if (!created) {
                *busy = false;
                create->setText(QStringLiteral("Create"));
                // busy has just been reset, so this makes the button live again for another try.
                // The dialog stays open under the message with the company name still in it.
                refresh();
                std::vector<AdminDialogAnswer<bool>> ok{{QStringLiteral("Ok"), true}};
                co_await showAdminDialog<bool>(guard, std::move(ok), failure);
                co_return;
            }
            guard->accept();
            // The dialog and the view are tested separately, since the view may be gone although
            // the dialog was still there.
            if (!self)
                co_return;
            self->adhocAccount.text->clear();
            self->adhocRouting.text->clear();
            // The new payee joins the list before rebuild(), so its label is among the picker's
            // options when choosePayee() selects it. The reload afterwards replaces the local list
            // with the one from the service.
            self->m_payees.push_back(*created);
            self->rebuild();
            self->choosePayee(*created);
            self->reloadPayees();
        });
    };
    // The empty function exists only to hold the shared pointer. The connection lasts as long as
    // the card, so the action does too; without it the action would be freed when this method
    // returns.
    connect(card, &QObject::destroyed, card, [onCreate] {});
    connect(companyText, &TextController::valueChanged, create, refresh);
    // The name is still empty, so this first pass leaves Create switched off.
    refresh();
    card->open();
}

// ---- screen ----

MakeAPaymentScreen::MakeAPaymentScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("makeAPaymentScreen"));
    // One service instance serves the whole page, so the token set on it later applies to the
    // requests the view makes.
    m_service = std::make_shared<MakeAPaymentService>(container.read(adminServiceProvider).client());
    // The functions below keep this pointer and read from it when called, so the container must
    // outlive the screen.
    ProviderContainer* c = &container;
    const auto email = [c]() -> std::optional<QString> {
        const auto& user = c->read(currentUserProvider).state();
        if (!user)
            return std::nullopt;
        return user->emailId;
    };
    m_reauth = new MakeAPaymentReauthController(
        container.read(apiClientProvider),
        [c]() -> QCoro::Task<std::optional<QString>> {
            // Waits until the entity has loaded before answering; if there is none, the controller
            // receives no key.
            const std::optional<DecryptionEntity> entity = co_await c->read(decryptionEntityStateProvider).awaitLoaded();
            if (!entity)
                co_return std::nullopt;
            co_return entity->decryption_key;
        },
        email, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    // The address is read once, when the gate is built, and is blank if no user is signed in.
    m_gate = new MakeAPaymentReauthGate(m_reauth, email().value_or(QString()), m_stack);
    m_stack->addWidget(m_gate);
    layout->addWidget(m_stack);
    // The controller can report more than once after a success, and the test of m_view keeps a
    // second view from being built.
    connect(m_reauth, &MakeAPaymentReauthController::changed, this, [this] {
        if (m_reauth->state().verified && !m_view)
            onVerified();
    });
}

void MakeAPaymentScreen::onVerified()
{
    // The token must be set before the view exists, because the view's constructor starts loading
    // at once through this service.
    m_service->setPaymentToken(m_reauth->paymentToken());
    m_view = new MakeAPaymentView(m_service, m_stack);
    m_stack->addWidget(m_view);
    m_stack->setCurrentWidget(m_view);
}

// Makes the screen reachable under its route name. The factory builds a new screen on each call,
// so each one begins at the password gate, and it needs a context whose container is set.
void registerMakeAPaymentScreen(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-pay-make-a-payment"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               return adminPaymentsShell(match, context, new MakeAPaymentScreen(*context.container));
                           });
}

} // namespace ferrolyn
