/*
 * Builds the buyer settings screens and their dialogs, and registers the screens by route name.
 * Company and user edits go into a controller that knows whether it is dirty, and a registered
 * save handle runs the save. The ship-to and certificate tabs hold no edits: they redraw from
 * buyerSettingsProvider and send changes through buyerSettingsActionsProvider. Errors come back
 * through form error providers that the screens listen to. Longer work runs in coroutines, which
 * hold guarded pointers and test them again after a wait, because the screen or the container may
 * be gone by then.
 */
#include "ui/desktop/buyer_settings/buyer_settings_tabs.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/platform/file_dialogs.h"
#include "core/router/app_router.h"
#include "core/services/file_storage_upload_service.h"
#include "features/account/account_notifiers.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_actions.h"
#include "features/buyer_settings/buyer_settings_data.h"
#include "features/buyer_settings/buyer_settings_documents.h"
#include "features/buyer_settings/buyer_settings_form_state.h"
#include "features/buyer_settings/buyer_settings_provider.h"
#include "features/purchase_order/models/address_input_value.h"
#include "ui/desktop/buyer_settings/notifications_tab.h"
#include "ui/desktop/buyer_settings/payments_tab.h"
#include "features/buyer_settings/receiving_hours.h"
#include "ui/desktop/buyer_settings/settings_dialogs.h"
#include "ui/desktop/change_password/change_password_dialog.h"
#include "ui/desktop/resale_certificate/add_resale_cert_dialog.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/common/email_tag_input.h"
#include "features/seller_settings/seller_settings_models.h"
#include "ui/desktop/seller_settings/seller_settings_tabs.h"
#include "ui/desktop/common/file_upload_input.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>
#include <cmath>

namespace ferrolyn {

namespace buyer_settings_tabs_detail {

// Set on the content of the form tabs and on the action buttons, and appended to the dialogs' own
// styles. The property rules apply only while a widget carries readOnlyBox or error as true.
const QString kFieldStyle = QStringLiteral(
    "QLabel[readOnlyBox=\"true\"]{color:white;padding-left:16px;min-height:40px;}"
    "QComboBox{background:rgba(255,255,255,18);color:white;border:none;border-radius:12px;min-height:40px;padding-left:16px;}"
    "QComboBox[error=\"true\"]{border:1px solid #FF5A5F;}"
    "QComboBox QAbstractItemView{background:#20242B;color:white;selection-background-color:#2F3540;}"
    "QLineEdit{background:rgba(255,255,255,18);color:white;border:none;border-radius:12px;min-height:40px;padding-left:16px;}"
    "QPushButton{background:rgba(255,255,255,18);color:#C9CDD4;border:none;border-radius:18px;min-height:36px;padding:0 18px;}"
    "QPushButton:hover{color:white;} QPushButton:disabled{color:rgba(201,205,212,90);}");

// Wraps a tab's content so that it scrolls when the window is too low. The scroll area takes
// ownership of the content and is itself returned without a parent, so the caller has to place it
// in a widget that owns it.
QWidget* scrollBody(QWidget* content)
{
    auto* scroll = new QScrollArea;
    // Lets the content follow the width of the viewport; without it the form rows would keep their
    // own size when the window changes.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setStyleSheet(QStringLiteral("QScrollArea{background:transparent;} QScrollArea > QWidget > QWidget{background:transparent;}"));
    scroll->setWidget(content);
    return scroll;
}

// An empty state code becomes no value, so the input sees that no state is chosen and not a state
// with empty text. fromInputValue turns it back into an empty string.
AddressInputValue toInputValue(const CompanyAddressValue& a)
{
    return AddressInputValue{a.line1, a.line2, a.city, a.stateCode.isEmpty() ? std::nullopt : std::optional<QString>(a.stateCode), a.zip};
}

// Builds the address anew from what the buyer sees. The input carries only the state code, so the
// id is looked up from the loaded address and the state list, and code and id are set together.
CompanyAddressValue fromInputValue(const AddressInputValue& v, const CompanyAddressValue& loaded, const QList<StateRef>& states)
{
    CompanyAddressValue a;
    a.line1 = v.address1;
    a.line2 = v.address2;
    a.city = v.city;
    a.stateCode = v.state.value_or(QString());
    a.stateId = resolveStateId(loaded, a.stateCode, states);
    a.zip = v.zip;
    return a;
}

QStringList stateCodesOf(const QList<StateRef>& states)
{
    QStringList codes;
    for (const StateRef& s : states)
        codes << s.code;
    return codes;
}

// A key that is present counts as an error even if its text is empty; only a missing key gives no
// value. Callers use that to clear a field's message.
std::optional<QString> errorOf(const FormErrors& errors, const QString& key)
{
    return errors.contains(key) ? std::optional<QString>(errors.value(key)) : std::nullopt;
}

// The e-mail fields have no message line of their own: why a save stopped
// there is said in a dialog; empty when neither has an error.
QString unsavedEmailsReason(const FormErrors& errors)
{
    // Pairs the error key with the label the buyer sees on the form; the order here is the order
    // of the reasons in the dialog.
    const std::pair<QString, QString> fields[] = {
        {QStringLiteral("apContactEmails"), QStringLiteral("AP Contact Email")},
        {QStringLiteral("sendInvoicesTo"), QStringLiteral("Send Invoices To")},
    };
    QStringList reasons;
    // The label is put in front unless the text already begins with it. The text "Invalid address"
    // under apContactEmails gives "Nothing was saved. AP Contact Email: Invalid address."
    for (const auto& [key, label] : fields)
        if (const std::optional<QString> text = errorOf(errors, key))
            reasons << (text->startsWith(label) ? *text : label + QStringLiteral(": ") + *text);
    if (reasons.isEmpty())
        return QString();
    return QStringLiteral("Nothing was saved. ") + reasons.join(QStringLiteral(". ")) + QLatin1Char('.');
}

// The e-mail change's code dialog: the verified address, or none when closed.
QCoro::Task<std::optional<QString>> runOtpDialog(QPointer<QWidget> parent, QPointer<ProviderContainer> container, QString email)
{
    // Both pointers are tested before anything is built, since the caller may have waited for a
    // reply before it came here.
    if (!parent || !container)
        co_return std::nullopt;
    // Guarded because the dialog deletes itself on close and also goes with its parent window,
    // while a verify or resend request may still be running.
    QPointer<QDialog> dialog = new QDialog(parent->window());
    dialog->setModal(true);
    dialog->setWindowTitle(QStringLiteral("CHANGE YOUR EMAIL"));
    dialog->setObjectName(QStringLiteral("user.otpDialog"));
    dialog->setStyleSheet(QStringLiteral("QDialog{background:#171A20;} QLabel{color:white;}") + kFieldStyle);
    dialog->setMaximumWidth(789);
    auto* column = new QVBoxLayout(dialog);
    column->addWidget(new QLabel(QStringLiteral("CHANGE YOUR EMAIL"), dialog));
    column->addWidget(new QLabel(QStringLiteral("ENTER YOUR NEW EMAIL: ") + email, dialog));
    column->addWidget(new QLabel(QStringLiteral("ONE-TIME PASSWORD (OTP)"), dialog));
    auto* code = new QLineEdit(dialog);
    code->setObjectName(QStringLiteral("user.otpCode"));
    code->setMaxLength(6);
    code->setAlignment(Qt::AlignCenter);
    code->setPlaceholderText(QStringLiteral("\u00B7\u00B7\u00B7\u00B7\u00B7\u00B7"));
    // Zero digits must be accepted too, or the field could not be emptied; letters and a seventh
    // digit are refused while typing.
    code->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,6}")), code));
    column->addWidget(code);
    auto* message = new QLabel(dialog);
    message->setObjectName(QStringLiteral("user.otpMessage"));
    column->addWidget(message);
    auto* buttons = new QHBoxLayout;
    auto* resend = new QPushButton(QStringLiteral("Resend OTP"), dialog);
    auto* verify = new QPushButton(QStringLiteral("Continue"), dialog);
    verify->setObjectName(QStringLiteral("user.otpContinue"));
    verify->setEnabled(false);
    buttons->addStretch(1);
    buttons->addWidget(resend);
    buttons->addWidget(verify);
    column->addLayout(buttons);
    // Shared by the verify handler and this coroutine, so it can still be read after the dialog
    // has been deleted. It stays empty unless a code was verified.
    auto result = std::make_shared<std::optional<QString>>();
    // One flag for both buttons: while a verify or a resend is under way, neither can start
    // another request.
    auto busy = std::make_shared<bool>(false);
    QObject::connect(code, &QLineEdit::textChanged, dialog, [verify, message, code, busy](const QString& text) {
        message->setStyleSheet(QString());
        // Only an error text is wiped by typing; the note that a code was resent stays until
        // something replaces it.
        if (message->property("isError").toBool())
            message->clear();
        verify->setEnabled(!text.isEmpty() && !*busy);
        Q_UNUSED(code);
    });
    // Picks the text for a failed request. The reply's own message is used only for a known field
    // error that has one; other cases get a fixed text, and a reply without an error code falls
    // through to the generic one.
    auto textFor = [](const EmailChangeResult& r) {
        if (r.error && isKnownFieldError(*r.error) && r.message)
            return *r.message;
        switch (r.error.value_or(EmailChangeError::unknown)) {
        case EmailChangeError::rateLimited:
            return QStringLiteral("Too many attempts. Please try again in a few minutes.");
        case EmailChangeError::network:
            return QStringLiteral("No internet connection. Please try again.");
        case EmailChangeError::sendFailed:
            return QStringLiteral("We couldn't send the code. Please try again.");
        default:
            return kBuyerSettingsGenericError;
        }
    };
    // Enter in the code field leads here as well as the button, so the conditions are tested again
    // and do not rest on the button being disabled.
    auto doVerify = [dialog, container, email, code, message, verify, busy, result, textFor]() {
        if (*busy || code->text().trimmed().isEmpty() || !container)
            return;
        *busy = true;
        verify->setEnabled(false);
        // Raised before the request goes out. A failed check lowers it below; after a success it
        // stays raised for the caller, and finishEmailChange lowers it just before the logout.
        container->read(selfInitiatedSecurityChangeProvider).set(true);
        launch(QStringLiteral("UserTab.verify"), [dialog, container, email, code, message, verify, busy, result, textFor]() -> QCoro::Task<void> {
            const EmailChangeResult r = co_await container->read(emailChangeProvider).verify(email, code->text().trimmed());
            // If the dialog was closed during the wait, its label, field and button are gone too,
            // so nothing may be touched. The flag is then lowered by the code that waits for the
            // dialog to close.
            if (!dialog || !container)
                co_return;
            *busy = false;
            // The address named in the reply wins over the one asked for. The result must be
            // stored before accept(), because closing the dialog wakes the coroutine that reads
            // it.
            if (r.ok) {
                *result = r.emailId.value_or(email);
                dialog->accept();
                co_return;
            }
            container->read(selfInitiatedSecurityChangeProvider).set(false);
            verify->setEnabled(!code->text().isEmpty());
            // The mark tells the text handler above that the next keystroke should clear this
            // message.
            message->setProperty("isError", true);
            message->setStyleSheet(QStringLiteral("color:#FF5A5F;"));
            message->setText(textFor(r));
        });
    };
    QObject::connect(verify, &QPushButton::clicked, dialog, doVerify);
    QObject::connect(code, &QLineEdit::returnPressed, dialog, doVerify);
    // Asks for a new code for the same address. It shares the busy flag with the verify step.
    QObject::connect(resend, &QPushButton::clicked, dialog, [dialog, container, email, code, message, busy, textFor] {
        if (*busy || !container)
            return;
        *busy = true;
        launch(QStringLiteral("UserTab.resend"), [dialog, container, email, code, message, busy, textFor]() -> QCoro::Task<void> {
            const EmailChangeResult r = co_await container->read(emailChangeProvider).resend(email);
            if (!dialog)
                co_return;
            *busy = false;
            // Cleared before the message is set: clearing runs the text handler, which would
            // otherwise wipe a new error message at once.
            code->clear();
            message->setProperty("isError", !r.ok);
            message->setText(r.ok ? QStringLiteral("Verification code resent.") : textFor(r));
        });
    });
    // Turns the dialog's closing into something to wait for. It is connected before open(), so a
    // close cannot be missed.
    Completer<void> closed;
    QObject::connect(dialog, &QDialog::finished, dialog, [closed]() mutable { closed.complete(); });
    // From here on the dialog may vanish as soon as it closes; after the wait only the shared
    // result and the container are used.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_await closed;
    // A dialog closed while its check ran must not leave the flag raised.
    if (!*result && container)
        container->read(selfInitiatedSecurityChangeProvider).set(false);
    // No value means the dialog was closed without a verified code.
    co_return *result;
}

// A read-only table of a settings list: striped rows, no selection; keys
// `area` + ".table" and `area` + ".tableHeader".
QTableView* makeSettingsTable(QAbstractItemModel* model, const QString& area, int rowHeight, QWidget* parent)
{
    // Belongs to its parent widget. The model does not pass to the view; the tabs create it with
    // themselves as parent.
    auto* table = new QTableView(parent);
    table->setObjectName(area + QStringLiteral(".table"));
    table->setModel(model);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(rowHeight);
    table->horizontalHeader()->setObjectName(area + QStringLiteral(".tableHeader"));
    // The default for all columns. Tabs override single columns after this call, such as the
    // narrow delete column of the certificates.
    table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    table->setAlternatingRowColors(true);
    table->setSelectionMode(QAbstractItemView::NoSelection);
    // Clicks must not open an editor in a cell; the tabs listen to clicked() and decide by column
    // what to do.
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setStyleSheet(QStringLiteral(
        "QTableView{background:#171A20;alternate-background-color:#1D2128;color:#DDE1E7;border:none;gridline-color:rgba(255,255,255,18);}"
        "QHeaderView::section{background:#22262E;color:#9BA1AB;border:none;padding:4px 8px;}"));
    return table;
}

// Only builds the label. The tab that owns it shows or hides it in its refresh().
QLabel* makeSettingsEmptyState(const QString& text, const QString& key, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(key);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumHeight(122);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#9BA1AB;"));
    return label;
}

// Keeps an address input (a card of fixed width) inside its form row's field
// column, which in a dialog is narrower than the card's usual width.
class FitAddressToFormRow : public QObject {
public:
    // The filter is a child of the input and goes with it, so a caller can create it with new and
    // keep no pointer. Qt drops the installed filter when either side is destroyed.
    FitAddressToFormRow(AddressInput* input, QWidget* row, double widest) : QObject(input), m_input(input), m_widest(widest)
    {
        row->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize && m_input)
            fit(static_cast<QWidget*>(watched)->width());
        // The event is only watched: returning true would keep the row from handling its own
        // resize.
        return false;
    }

private:
    // Sets the card to the smaller of its usual width and the field column.
    void fit(int rowWidth)
    {
        const double factor = UiScale::of(m_input);
        // A row that has no width yet, or a factor of zero, gives nothing to compute with; the
        // latter would also divide by zero. The next resize tries again.
        if (rowWidth <= 0 || factor <= 0)
            return;
        // Pixels become unscaled units, rounded down so that the card does not stick out by a
        // fraction. A column of 455 pixels at a factor of 1.5 is 303 units, and with a widest
        // width of 560 the card gets 303.
        const double column = std::floor(SettingsFormRow::columnWidths(rowWidth, 0).second / factor);
        const double wanted = std::min(m_widest, column);
        AddressInputInputs in = m_input->inputs();
        // Setting the same width again would only hand the card new inputs, so differences under
        // one unit are dropped.
        if (in.width && std::abs(*in.width - wanted) < 1)
            return;
        in.width = wanted;
        m_input->setInputs(std::move(in));
    }

    // Cleared by Qt when the input is destroyed, so a late resize of the row does nothing.
    QPointer<AddressInput> m_input;
    // In unscaled units, like the column width it is compared with.
    double m_widest;
};

} // namespace buyer_settings_tabs_detail

// Entry for callers outside the detail namespace. It does not request the first code, so the
// caller has to do that before. On success selfInitiatedSecurityChangeProvider is still raised,
// and the caller has to lower it when its own steps are done.
QCoro::Task<std::optional<QString>> runEmailChangeCodeDialog(QPointer<QWidget> parent, QPointer<ProviderContainer> container,
                                                             QString email)
{
    co_return co_await buyer_settings_tabs_detail::runOtpDialog(parent, container, std::move(email));
}

using namespace buyer_settings_tabs_detail;

// ---- Company ----

CompanyTabScreen::CompanyTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
    const BuyerSettingsState& state = container.read(buyerSettingsProvider).state();
    // Shared ownership lets a running save keep the controller alive after the screen has closed,
    // while the registered handle holds only a weak reference.
    m_controller = std::make_shared<CompanyTabController>(state.model.company);
    // The ZDX tenant gets no W-9, AP contact or invoice rows. Those widgets are then not created,
    // which is why refreshFields, refreshErrors and save test them before use.
    const bool zdx = container.read(clientConfigProvider).state().isZdx();
    const QList<StateRef> states = container.read(refStatesProvider).state();

    auto* content = new QWidget;
    content->setStyleSheet(kFieldStyle);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 8, 0);
    rows->setSpacing(0);
    const CompanyTabValue& v = m_controller->value();

    auto* name = new SettingsReadOnlyDisplay(v.companyName, QStringLiteral("Company name"), content);
    name->setObjectName(QStringLiteral("company.name"));
    rows->addWidget(new SettingsFormRow(QStringLiteral("Company Name"), name, true, content));

    // The inputs are given in two steps: the row needs the field, and the open handler needs the
    // row. The second setInputs below completes them, and the current value is filled in by
    // refreshFields at the end.
    SettingsMenuFieldInputs type;
    for (CompanyType t : allCompanyTypes())
        type.options.push_back(MenuOption{QVariant(int(t)), companyTypeLabel(t), true, QString()});
    type.accessiblePrefix = QStringLiteral("Company type, ");
    m_type = new SettingsMenuField(type, content);
    m_type->setObjectName(QStringLiteral("company.type"));
    auto* typeRow = new SettingsFormRow(QStringLiteral("Company Type"), m_type, true, content);
    type.onOpenChanged = [typeRow](bool open) { typeRow->setActive(open); };
    // Starts from the controller's current value and changes one member, so that edits made in
    // other fields are kept. The other change handlers do the same.
    type.onSelected = [this](const QVariant& chosen) {
        CompanyTabValue next = m_controller->value();
        next.companyType = CompanyType(chosen.toInt());
        edit(next);
    };
    m_type->setInputs(type);
    rows->addWidget(typeRow);

    AddressInputInputs address;
    address.value = toInputValue(v.address);
    address.label = QStringLiteral("Company Address");
    address.semanticsLabel = QStringLiteral("Address input");
    address.stateCodes = stateCodesOf(states);
    QPointer<CompanyTabScreen> self(this);
    address.onChanged = [self](const AddressInputValue& value) {
        if (!self || !self->m_container)
            return;
        // Read at the time of the edit, not taken from the list above, so that a state list that
        // arrived after the screen was built is used.
        const QList<StateRef> refs = self->m_container->read(refStatesProvider).state();
        // Has to be read before edit() overwrites it, because the comparison below needs the
        // address as it was.
        const AddressInputValue previous = toInputValue(self->m_controller->value().address);
        CompanyTabValue next = self->m_controller->value();
        // The id is resolved against the address as loaded, not against the last edit.
        next.address = fromInputValue(value, self->m_controller->loaded().address, refs);
        self->edit(next);
        // State and ZIP are checked against each other only when one of them changed, so typing in
        // the street or city starts no check. The check runs detached and does not hold up the
        // edit.
        if (value.stateOrZipChangedFrom(previous))
            launchDetached(QStringLiteral("CompanyTab.stateZip"),
                           self->m_container->read(buyerSettingsActionsProvider).validateCompanyStateZip(next.address));
    };
    m_address = new AddressInput(address, content);
    m_address->setObjectName(QStringLiteral("company.address"));
    rows->addWidget(new SettingsFormRow(QStringLiteral("Company Address"), m_address, true, content));

    if (!zdx) {
        // The inputs come from w9Inputs(), which refreshFields uses again later, so the tap
        // handler is the same in both cases.
        m_w9 = new FileUploadInput(w9Inputs(), content);
        m_w9->setObjectName(QStringLiteral("company.w9"));
        m_w9View = new FileUploadViewLink(content);
        m_w9View->setObjectName(QStringLiteral("company.w9View"));
        connect(m_w9View, &FileUploadViewLink::clicked, this, [self] {
            if (self)
                launchDetached(QStringLiteral("CompanyTab.viewW9"), self->viewW9());
        });
        SettingsFormRowOptions w9Row;
        w9Row.labelAccessory = m_w9View;
        rows->addWidget(new SettingsFormRow(QStringLiteral("Company W-9"), m_w9, w9Row, content));
        // The link is shown only if there is something to open, by the same rule that
        // refreshFields applies after a change.
        m_w9View->setVisible(canViewW9(v));

        m_apNameText = new TextController(v.apContactName, this);
        m_apNameFocus = new FocusHandle(this);
        FormInputOptions options;
        options.semanticsLabel = QStringLiteral("AP Contact Name");
        options.onChanged = [self](const QString& text) {
            if (!self)
                return;
            CompanyTabValue next = self->m_controller->value();
            next.apContactName = text;
            self->edit(next);
        };
        m_apName = new FormInputField(m_apNameText, m_apNameFocus, options, content);
        m_apName->setObjectName(QStringLiteral("company.apName"));
        auto* apNameRow = new SettingsFormRow(QStringLiteral("AP Contact Name"), m_apName, true, content);
        // The row is highlighted while its field has the focus.
        connect(m_apNameFocus, &FocusHandle::focusChanged, apNameRow, &SettingsFormRow::setActive);
        rows->addWidget(apNameRow);

        EmailTagInputInputs ap;
        // At most five addresses. The invoice field below copies these inputs and so has the same
        // limit.
        ap.maxEmails = 5;
        ap.initialEmails = v.apContactEmails;
        ap.semanticLabel = QStringLiteral("AP contact email");
        ap.onChanged = [self](const QStringList& list) {
            if (!self)
                return;
            CompanyTabValue next = self->m_controller->value();
            next.apContactEmails = list;
            self->edit(next);
        };
        m_apEmails = new EmailTagInput(ap, content);
        m_apEmails->setObjectName(QStringLiteral("company.apEmail"));
        rows->addWidget(new SettingsFormRow(QStringLiteral("AP Contact Email"), m_apEmails, true, content));

        // A copy of the AP inputs. The list, the label and the change handler must all be
        // replaced, or edits here would land in the AP contact list.
        EmailTagInputInputs invoices = ap;
        invoices.initialEmails = v.invoiceEmails;
        invoices.semanticLabel = QStringLiteral("Send invoices to");
        invoices.onChanged = [self](const QStringList& list) {
            if (!self)
                return;
            CompanyTabValue next = self->m_controller->value();
            next.invoiceEmails = list;
            self->edit(next);
        };
        m_invoiceEmails = new EmailTagInput(invoices, content);
        m_invoiceEmails->setObjectName(QStringLiteral("company.invoiceEmail"));
        rows->addWidget(new SettingsFormRow(QStringLiteral("Send Invoices To"), m_invoiceEmails, true, content));
    }
    // Shown for information only: the field is disabled and has no change handler, so it cannot
    // make the form dirty. It is present for all tenants.
    EmailTagInputInputs statements;
    statements.initialEmails = v.statementEmails;
    statements.disabled = true;
    statements.semanticLabel = QStringLiteral("Account statement email");
    m_statementEmails = new EmailTagInput(statements, content);
    m_statementEmails->setObjectName(QStringLiteral("company.statementEmail"));
    rows->addWidget(new SettingsFormRow(QStringLiteral("Account Statement Email"), m_statementEmails, false, content));
    rows->addStretch(1);

    // The shell receives the scrolling form. This tab passes no button of its own, unlike the
    // ship-to and certificate tabs.
    m_shell = new BuyerSettingsShell(container, router, BuyerSettingsTab::company, scrollBody(content), nullptr, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
    // The company type was built without a value; the other fields got theirs from their inputs.
    refreshFields({int(CompanyField::type)});

    // A new model from the provider is merged by the controller, and only the fields it reports as
    // reseeded are redrawn, so what the buyer is typing elsewhere is left alone. If the server
    // changed a value beneath an edit, the shell shows a notice. States that are not loaded yet
    // are skipped, as they would overwrite the form with nothing.
    m_modelWatch = container.read(buyerSettingsProvider).listen([this](const BuyerSettingsState&, const BuyerSettingsState& next) {
        if (!next.loaded)
            return;
        const RemoteApplyOutcome outcome = m_controller->applyRemote(next.model.company);
        refreshFields(outcome.reseeded);
        m_shell->setNotice(m_controller->serverChangedUnderneath() ? kServerChangedNotice : QString());
        scheduleHandle();
    });
    m_errorWatch = container.read(companyFormErrorsProvider).listen([this](const auto&, const auto&) { refreshErrors(); });
    // Messages of an earlier visit are not shown.
    QTimer::singleShot(0, this, [this] {
        // Runs on the next turn of the event loop, after the listener above is in place. With the
        // screen as context object the call is dropped if the screen is destroyed first.
        if (m_container)
            m_container->read(companyFormErrorsProvider).set(FormErrors{});
    });
    scheduleHandle();
}

CompanyTabScreen::~CompanyTabScreen()
{
    *m_alive = false;
    // Withdraws the handle that scheduleHandle() registered for this screen.
    unregisterSaveHandleLater(m_container, this);
}

// The way from the field handlers and the W-9 picker into the controller. The save handle is
// registered again after the value is stored, so whoever asks it sees the new state.
void CompanyTabScreen::edit(CompanyTabValue next)
{
    m_controller->edit(std::move(next));
    scheduleHandle();
}

// Copies controller values into the named widgets only. The numbers are CompanyField values, as
// returned by applyRemote or listed by the caller. Widgets that this tenant does not have are
// skipped.
void CompanyTabScreen::refreshFields(const QList<int>& fields)
{
    const CompanyTabValue& v = m_controller->value();
    for (int field : fields) {
        switch (CompanyField(field)) {
        case CompanyField::type:
            m_type->setValue(v.companyType ? std::optional<QVariant>(int(*v.companyType)) : std::nullopt);
            break;
        case CompanyField::address: {
            // Taken from the widget itself, so its error texts, label, state list and change
            // handler survive the new value.
            AddressInputInputs in = m_address->inputs();
            in.value = toInputValue(v.address);
            m_address->setInputs(in);
            break;
        }
        case CompanyField::w9:
            if (m_w9) {
                // The link follows the file: a newly picked or newly loaded W-9 can make it appear
                // or disappear.
                m_w9->setInputs(w9Inputs());
                m_w9View->setVisible(canViewW9(v));
            }
            break;
        case CompanyField::apName:
            // The focused field keeps what the buyer sees.
            if (m_apNameText && !m_apNameFocus->hasFocus() && m_apNameText->text() != v.apContactName)
                m_apNameText->setText(v.apContactName);
            break;
        // From the field's own inputs: its change callback stays, so later edits still count.
        case CompanyField::apEmails:
            if (m_apEmails) {
                EmailTagInputInputs in = m_apEmails->inputs();
                in.initialEmails = v.apContactEmails;
                m_apEmails->setInputs(in);
            }
            break;
        case CompanyField::invoiceEmails:
            if (m_invoiceEmails) {
                EmailTagInputInputs in = m_invoiceEmails->inputs();
                in.initialEmails = v.invoiceEmails;
                m_invoiceEmails->setInputs(in);
            }
            break;
        case CompanyField::statementEmails: {
            // Fresh inputs are enough here because this field has no handler to lose, but it must
            // be disabled again.
            EmailTagInputInputs in;
            in.disabled = true;
            in.initialEmails = v.statementEmails;
            m_statementEmails->setInputs(in);
            break;
        }
        }
    }
}

// Describes the upload field from the controller's value, so a file that is picked but not saved
// already shows its name.
FileUploadInput::Inputs CompanyTabScreen::w9Inputs()
{
    FileUploadInput::Inputs in;
    in.fileName = m_controller->value().w9Filename;
    in.semanticLabel = QStringLiteral("Upload W-9 file");
    QPointer<CompanyTabScreen> self(this);
    in.onTap = [self] {
        if (self)
            launchDetached(QStringLiteral("CompanyTab.pickW9"), self->pickW9());
    };
    return in;
}

// A name alone is not enough; there must also be content to open. A file just picked has bytes and
// may have no address yet, which counts; a name with neither bytes nor address does not.
bool canViewW9(const CompanyTabValue& v)
{
    return v.w9Filename && !v.w9Filename->isEmpty() && (v.w9PendingBytes || !v.w9Url.isEmpty());
}

// Redraws the error marks from the provider. A key that is gone gives no value, which clears the
// mark, so one call covers both setting and clearing. The e-mail lists show nothing here; save()
// reports them in a dialog.
void CompanyTabScreen::refreshErrors()
{
    if (!m_container)
        return;
    const FormErrors errors = m_container->read(companyFormErrorsProvider).state();
    m_type->setHasError(errors.contains(QStringLiteral("companyType")));
    AddressInputInputs in = m_address->inputs();
    in.line1Error = errorOf(errors, QStringLiteral("address.line1"));
    in.cityError = errorOf(errors, QStringLiteral("address.city"));
    in.stateError = errorOf(errors, QStringLiteral("address.state"));
    in.zipError = errorOf(errors, QStringLiteral("address.zip"));
    m_address->setInputs(in);
    if (m_apName)
        m_apName->setHasError(errors.contains(QStringLiteral("apContactName")));
}

// Registers how to ask for unsaved changes and how to save. Both functions may be called after the
// screen is gone: the first then answers false through the weak pointer, the second refuses to
// save.
void CompanyTabScreen::scheduleHandle()
{
    QPointer<CompanyTabScreen> self(this);
    std::weak_ptr<CompanyTabController> controller = m_controller;
    registerSaveHandleLater(
        m_container, this, [controller] { return controller.lock() && controller.lock()->isDirty(); },
        [self]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await self->save();
        });
}

// Runs the controller's save with the outside steps passed in as ports, then shows the outcome.
// Returns whether the save succeeded, even if the screen closed meanwhile.
QCoro::Task<bool> CompanyTabScreen::save()
{
    // Local copies, because the screen may be destroyed during a wait and its members with it. The
    // shared pointer keeps the controller alive until its save has ended.
    QPointer<CompanyTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    std::shared_ptr<CompanyTabController> controller = m_controller;
    if (!container)
        co_return false;
    CompanyTabController::Ports ports;
    // The ports hold the container and not the screen, so a save that has begun can go on without
    // it. A missing container counts as a failed step.
    ports.check = [container](CompanyFormModel m) -> QCoro::Task<bool> {
        if (!container)
            co_return false;
        co_return co_await container->read(buyerSettingsActionsProvider).checkCompany(m);
    };
    ports.save = [container](CompanyFormModel m) -> QCoro::Task<bool> {
        if (!container)
            co_return false;
        co_return co_await container->read(buyerSettingsActionsProvider).saveCompany(m);
    };
    // Returns the public address of the uploaded file, or no value on any failure, so the
    // controller has one case to handle. Nobody signed in is also a failure, as the folder needs
    // the user's id.
    ports.uploadW9 = [container](QByteArray bytes, QString fileName) -> QCoro::Task<std::optional<QString>> {
        if (!container)
            co_return std::nullopt;
        const std::optional<PostLoginUser> user = container->read(currentUserProvider).state();
        if (!user)
            co_return std::nullopt;
        QStringList folders;
        // The path is client id, user id and document kind, which keeps uploads apart by user.
        // Client "c1" and user 42 give the folders c1, 42 and w9.
        folders << container->read(clientConfigProvider).state().id << QString::number(user->userId) << QStringLiteral("w9");
        const QString bucket = SupabaseFileUploadService::kUploadsBucket;
        // Standard exceptions end here: the reason goes to the debug log and the caller sees only
        // that there is no address.
        try {
            const UploadedFileResult uploaded = co_await SupabaseFileUploadService::upload(bucket, bytes, folders, fileName);
            co_return uploaded.publicUrl;
        } catch (const std::exception& error) {
            qDebug().noquote() << "W9 upload failed: " + QString::fromUtf8(error.what());
            co_return std::nullopt;
        }
    };
    const QList<StateRef> states = container->read(refStatesProvider).state();
    const bool ok = co_await controller->save(ports, states);
    // The screen is gone, so the result is passed on and no widget is touched.
    if (!self || !container)
        co_return ok;
    if (ok) {
        // The fields are redrawn from the controller after the save. The statement e-mails are
        // left out because this form cannot change them.
        self->refreshFields({int(CompanyField::type), int(CompanyField::address), int(CompanyField::w9), int(CompanyField::apName),
                             int(CompanyField::apEmails), int(CompanyField::invoiceEmails)});
        self->m_shell->setNotice(QString());
        self->scheduleHandle();
        co_return true;
    }
    // Leads the buyer to one problem at a time, in this order: the company type, the AP contact
    // name, the e-mail lists. Address errors get no dialog, as refreshErrors already marks them in
    // the input. The general message appears only if there is no field error and no W-9 is still
    // waiting to be uploaded.
    const FormErrors errors = container->read(companyFormErrorsProvider).state();
    if (errors.contains(QStringLiteral("companyType"))) {
        self->m_type->setFocus();
        self->m_type->openMenu();
    }
    else if (errors.contains(QStringLiteral("apContactName")) && self->m_apNameFocus)
        self->m_apNameFocus->requestFocus();
    else if (const QString reason = unsavedEmailsReason(errors); !reason.isEmpty())
        co_await showSettingsError(self, reason);
    else if (errors.isEmpty() && !controller->value().w9PendingBytes)
        co_await showSettingsError(self, container->read(buyerSettingsApiErrorProvider).state().value_or(kBuyerSettingsGenericError));
    co_return false;
}

// Puts the chosen file into the form without uploading it; the bytes wait in the controller until
// the save.
QCoro::Task<void> CompanyTabScreen::pickW9()
{
    QPointer<CompanyTabScreen> self(this);
    QStringList extensions;
    extensions << QStringLiteral("pdf");
    const std::optional<PickedFile> picked = co_await FileDialogs::pickFile(extensions);
    // A cancelled dialog leaves the present W-9 as it is.
    if (!picked || !self)
        co_return;
    const QByteArray bytes = co_await picked->readAsBytes();
    // Reading the file is a second wait, so the screen has to be tested once more.
    if (!self)
        co_return;
    // Taken only after both waits, so edits made while the dialog was open are not overwritten by
    // an older copy.
    CompanyTabValue next = self->m_controller->value();
    next.w9Filename = picked->name();
    next.w9PendingBytes = bytes;
    self->edit(next);
    self->refreshFields({int(CompanyField::w9)});
}

// Saves the W-9 to a place on disk. The value is copied first, so later edits do not change what
// is being downloaded.
QCoro::Task<void> CompanyTabScreen::viewW9()
{
    QPointer<CompanyTabScreen> self(this);
    const CompanyTabValue v = m_controller->value();
    const QString name = v.w9Filename.value_or(QString());
    try {
        FileDownloadResult result = FileDownloadResult::cancelled;
        // A file picked but not yet saved wins over the stored one, so the buyer gets the document
        // whose name is on the form.
        if (v.w9PendingBytes)
            result = co_await FileDownloadService::saveLocalBytes(*v.w9PendingBytes, name);
        else
            result = co_await downloadSettingsDocument(v.w9Url, name);
        if (self && result == FileDownloadResult::saved)
            co_await showSettingsSuccess(self, QStringLiteral("File Saved Successfully"));
    } catch (...) {
        // A coroutine cannot wait inside a catch block, so the error dialog is launched on its
        // own.
        if (self)
            launchDetached(QStringLiteral("CompanyTab.viewFailed"),
                           showSettingsError(self, QStringLiteral("Something went wrong downloading the file. Please try again.")));
    }
}

// ---- User ----

UserTabScreen::UserTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container), m_router(router)
{
    // As on the company tab, shared so that a running save can outlive the screen.
    m_controller = std::make_shared<UserTabController>(container.read(buyerSettingsProvider).state().model.user);
    const bool zdx = container.read(clientConfigProvider).state().isZdx();
    const UserTabValue& v = m_controller->value();
    auto* content = new QWidget;
    content->setStyleSheet(kFieldStyle);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 8, 0);
    rows->setSpacing(0);
    auto* type = new SettingsReadOnlyDisplay(QStringLiteral("Buyer"), QStringLiteral("User type"), content);
    type->setObjectName(QStringLiteral("user.userType"));
    rows->addWidget(new SettingsFormRow(QStringLiteral("User Type"), type, true, content));
    // First and last name share one row in equal parts. Both are display only.
    auto* names = new QWidget(content);
    auto* nameRow = new QHBoxLayout(names);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(8);
    auto* first = new SettingsReadOnlyDisplay(v.firstName, QStringLiteral("First name"), names);
    first->setObjectName(QStringLiteral("user.firstName"));
    auto* last = new SettingsReadOnlyDisplay(v.lastName, QStringLiteral("Last name"), names);
    last->setObjectName(QStringLiteral("user.lastName"));
    nameRow->addWidget(first, 1);
    nameRow->addWidget(last, 1);
    rows->addWidget(new SettingsFormRow(QStringLiteral("Your First & Last Name"), names, true, content));

    QPointer<UserTabScreen> self(this);
    m_emailText = new TextController(v.email, this);
    m_emailFocus = new FocusHandle(this);
    FormInputOptions email;
    email.keyboardType = KeyboardKind::Email;
    email.semanticsLabel = QStringLiteral("Email address");
    // Goes straight to the controller and then registers the save handle again. The address takes
    // effect only through the confirmation and code steps wired up as ports below.
    email.onChanged = [self](const QString& text) {
        if (!self)
            return;
        self->m_controller->setEmail(text);
        self->scheduleHandle();
    };
    m_email = new FormInputField(m_emailText, m_emailFocus, email, content);
    m_email->setObjectName(QStringLiteral("user.email"));
    auto* emailRow = new SettingsFormRow(QStringLiteral("Your Email Address"), m_email, true, content);
    connect(m_emailFocus, &FocusHandle::focusChanged, emailRow, &SettingsFormRow::setActive);
    rows->addWidget(emailRow);
    // The click may come after the container is gone, so it is held by a guarded pointer and not
    // by the constructor's reference.
    QPointer<ProviderContainer> owner(&container);
    m_password = new SettingsChangePasswordChip([self, owner] {
        if (self && owner)
            launchDetached(QStringLiteral("UserTab.changePassword"), showChangePasswordDialog(*owner, self->m_router, self));
    }, content);
    m_password->setObjectName(QStringLiteral("user.password"));
    // The last row of the tab gets false here; for the ZDX tenant that is the password row,
    // because no phone row follows.
    rows->addWidget(new SettingsFormRow(QStringLiteral("Your Password"), m_password, !zdx, content));
    if (!zdx) {
        m_phoneText = new TextController(formatPhoneDigits(v.phoneDigits), this);
        m_phoneFocus = new FocusHandle(this);
        FormInputOptions phone;
        phone.keyboardType = KeyboardKind::Phone;
        phone.semanticsLabel = QStringLiteral("Phone number");
        phone.onChanged = [self](const QString& text) {
            if (!self)
                return;
            // The controller is given the text as typed; the formatting below only concerns what
            // the field shows.
            self->m_controller->setPhone(text);
            // The field is rewritten on the next turn of the event loop and not from inside its
            // own change handler. Text that formatting would leave as it is schedules nothing,
            // which ends the cycle.
            const QString formatted = formatPhoneDigits(text);
            if (formatted != text)
                QTimer::singleShot(0, self, [self, formatted] {
                    if (self)
                        self->m_phoneText->setText(formatted);
                });
            self->scheduleHandle();
        };
        m_phone = new FormInputField(m_phoneText, m_phoneFocus, phone, content);
        m_phone->setObjectName(QStringLiteral("user.phone"));
        auto* phoneRow = new SettingsFormRow(QStringLiteral("Phone Number"), m_phone, false, content);
        connect(m_phoneFocus, &FocusHandle::focusChanged, phoneRow, &SettingsFormRow::setActive);
        rows->addWidget(phoneRow);
    }
    rows->addStretch(1);
    m_shell = new BuyerSettingsShell(container, router, BuyerSettingsTab::user, scrollBody(content), nullptr, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);

    QPointer<ProviderContainer> guarded(&container);
    // The ports connect the controller's save to the actions and dialogs, so the controller needs
    // no widgets. They are stored once and copied for each save. Each tests its pointers itself,
    // because the screen may close between two steps.
    m_ports.validate = [guarded](const UserFormModel& m) {
        return guarded && guarded->read(buyerSettingsActionsProvider).validateUser(m);
    };
    m_ports.commit = [guarded](UserFormModel m) -> QCoro::Task<bool> {
        if (!guarded)
            co_return false;
        co_return co_await guarded->read(buyerSettingsActionsProvider).commitUser(m);
    };
    m_ports.showCommitError = [self, guarded]() -> QCoro::Task<void> {
        if (self && guarded)
            co_await showSettingsError(self, guarded->read(buyerSettingsApiErrorProvider).state().value_or(kBuyerSettingsGenericError));
    };
    m_ports.confirmEmailChange = [self]() -> QCoro::Task<bool> {
        if (!self)
            co_return false;
        const bool yes = co_await askSettingsYesNo(
            self, QStringLiteral("Are you sure you want to change your email? You will get logged out from all devices."));
        // A yes that arrives after the screen has closed counts as a no, so no e-mail change is
        // started without a screen to finish it.
        co_return yes && self;
    };
    m_ports.verifyEmailChange = [self, guarded](QString newEmail) -> QCoro::Task<std::optional<QString>> {
        if (!self || !guarded)
            co_return std::nullopt;
        // The server is asked for a code first, and only if that works does the code dialog open.
        // A failure is explained here and ends the change with no value.
        const EmailChangeResult requested = co_await guarded->read(emailChangeProvider).request(newEmail);
        if (!self || !guarded)
            co_return std::nullopt;
        if (!requested.ok) {
            // The same order as in the code dialog: the reply's own text for a known field error,
            // then a fixed text by kind, and otherwise the generic one.
            QString text = kBuyerSettingsGenericError;
            if (requested.error && isKnownFieldError(*requested.error) && requested.message)
                text = *requested.message;
            else if (requested.error == EmailChangeError::rateLimited)
                text = QStringLiteral("Too many attempts. Please try again in a few minutes.");
            else if (requested.error == EmailChangeError::network)
                text = QStringLiteral("No internet connection. Please try again.");
            else if (requested.error == EmailChangeError::sendFailed)
                text = QStringLiteral("We couldn't send the code. Please try again.");
            co_await showSettingsError(self, text);
            co_return std::nullopt;
        }
        // Gives the verified address, or no value if the buyer closed the dialog.
        co_return co_await runOtpDialog(self.data(), guarded, newEmail);
    };
    // Last step of an e-mail change: tell the buyer, lower the flag that the code dialog left
    // raised, log out, and go to the login page.
    m_ports.finishEmailChange = [self, guarded]() -> QCoro::Task<void> {
        if (!self || !guarded)
            co_return;
        co_await showSettingsSuccess(self, QStringLiteral("Email Changed Successfully"), std::chrono::milliseconds(5000));
        if (!self || !guarded)
            co_return;
        // Lowered after the message and before the logout, so the flag does not stay raised into
        // the next session.
        guarded->read(selfInitiatedSecurityChangeProvider).set(false);
        AppRouter* router = &self->m_router;
        co_await performSecurityLogout(*guarded);
        if (self)
            router->go(QStringLiteral("/login"));
    };

    // Merges a model from the provider as the company tab does: only reseeded fields are redrawn,
    // and a change beneath an edit brings up the notice.
    m_modelWatch = container.read(buyerSettingsProvider).listen([this](const BuyerSettingsState&, const BuyerSettingsState& next) {
        if (!next.loaded)
            return;
        refreshFields(m_controller->applyRemote(next.model.user).reseeded);
        m_shell->setNotice(m_controller->serverChangedUnderneath() ? kServerChangedNotice : QString());
        scheduleHandle();
    });
    m_errorWatch = container.read(userFormErrorsProvider).listen([this](const auto&, const auto&) { refreshErrors(); });
    QTimer::singleShot(0, this, [this] {
        if (m_container)
            m_container->read(userFormErrorsProvider).set(FormErrors{});
    });
    scheduleHandle();
}

UserTabScreen::~UserTabScreen()
{
    *m_alive = false;
    // Withdraws the handle registered by scheduleHandle().
    unregisterSaveHandleLater(m_container, this);
}

// Here 0 stands for the e-mail and 1 for the phone. A field with the focus is not overwritten, so
// the cursor and half-typed text stay. The phone field is missing for the ZDX tenant.
void UserTabScreen::refreshFields(const QList<int>& fields)
{
    const UserTabValue& v = m_controller->value();
    if (fields.contains(0) && !m_emailFocus->hasFocus() && m_emailText->text() != v.email)
        m_emailText->setText(v.email);
    if (fields.contains(1) && m_phoneText && !m_phoneFocus->hasFocus())
        m_phoneText->setText(formatPhoneDigits(v.phoneDigits));
}

// Sets and clears the marks in one go, since a key that is absent means no error.
void UserTabScreen::refreshErrors()
{
    if (!m_container)
        return;
    const FormErrors errors = m_container->read(userFormErrorsProvider).state();
    m_email->setHasError(errors.contains(QStringLiteral("email")));
    if (m_phone)
        m_phone->setHasError(errors.contains(QStringLiteral("phone")));
}

void UserTabScreen::scheduleHandle()
{
    QPointer<UserTabScreen> self(this);
    std::weak_ptr<UserTabController> weak = m_controller;
    // The question about unsaved changes holds the controller weakly, so a handle that is still
    // registered does not keep it alive.
    registerSaveHandleLater(
        m_container, this, [weak] { return weak.lock() && weak.lock()->isDirty(); },
        [self]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            // Controller and ports are copied into the coroutine. If the screen closes during the
            // save, its members are destroyed, but the steps that remain still have what they
            // call.
            std::shared_ptr<UserTabController> controller = self->m_controller;
            const UserTabController::Ports ports = self->m_ports;
            const bool ok = co_await controller->save(ports);
            if (self) {
                // Done after a failure as well, so the fields show what the controller now holds.
                self->refreshFields({0, 1});
                self->scheduleHandle();
            }
            co_return ok;
        });
}

// ---- Ship-to locations ----

ShipToTableModel::ShipToTableModel(QObject* parent) : QAbstractTableModel(parent)
{
    // Fills the column list, so columnAt() has columns to work with before the tenant is known.
    setShowStatus(false);
}

// Chooses between two layouts: six columns with the approval status, or eight with appointment,
// contact and documents. A reset is needed because the number and meaning of the columns change.
// The same position differs between them: section 3 is the default mark in one and the appointment
// in the other, so callers have to go through columnAt().
void ShipToTableModel::setShowStatus(bool showStatus)
{
    beginResetModel();
    m_showStatus = showStatus;
    m_columns = showStatus ? QList<Column>{nickname, address, hours, isDefault, status, edit}
                           : QList<Column>{nickname, address, hours, appointment, contact, docs, isDefault, edit};
    endResetModel();
}

// Brings the rows in line with the new list through small changes instead of a reset, so the view
// can keep its scroll position. From A, B, C to C, A, D: B is removed, C moves from row 1 to row
// 0, A already fits, and D is inserted at row 2.
void ShipToTableModel::setLocations(const QList<ShipmentFormModel>& next)
{
    // Same ids in the same order: repaint the rows that changed.
    bool sameIds = next.size() == m_rows.size();
    // Stops at the first id that differs; lists of different length do not enter the loop.
    for (qsizetype i = 0; sameIds && i < next.size(); ++i)
        sameIds = next[i].id == m_rows[i].id;
    if (sameIds) {
        for (qsizetype i = 0; i < next.size(); ++i) {
            // Rows that are equal send no signal, so an unchanged list costs no repaint.
            if (!(next[i] == m_rows[i])) {
                m_rows[i] = next[i];
                emit dataChanged(index(int(i), 0), index(int(i), columnCount() - 1));
            }
        }
        return;
    }
    // Removals and insertions one location at a time, by id.
    for (int i = int(m_rows.size()) - 1; i >= 0; --i) {
        // The loop runs from the end, so a removal does not shift the rows still to be looked at.
        const bool kept = std::any_of(next.begin(), next.end(), [&](const ShipmentFormModel& s) { return s.id == m_rows[i].id; });
        if (!kept) {
            beginRemoveRows({}, i, i);
            m_rows.removeAt(i);
            endRemoveRows();
        }
    }
    // After step i, rows 0 to i match the new list. This relies on ids that are unique within the
    // list.
    for (int i = 0; i < int(next.size()); ++i) {
        if (i < int(m_rows.size()) && m_rows[i].id == next[i].id) {
            if (!(m_rows[i] == next[i])) {
                m_rows[i] = next[i];
                emit dataChanged(index(i, 0), index(i, columnCount() - 1));
            }
            continue;
        }
        // Rows before i are already in place, so the search starts at i. Row i itself did not
        // match, so a hit lies further down and the move goes upwards.
        const auto at = std::find_if(m_rows.begin() + i, m_rows.end(), [&](const ShipmentFormModel& s) { return s.id == next[i].id; });
        if (at != m_rows.end()) {
            const int from = int(at - m_rows.begin());
            // Qt wants the begin call before the list changes, with positions as they are before
            // the move. For an upward move the target is simply i.
            beginMoveRows({}, from, from, {}, i);
            m_rows.move(from, i);
            endMoveRows();
            // A location can move and change at once, so its content is replaced and announced
            // after the move.
            m_rows[i] = next[i];
            emit dataChanged(index(i, 0), index(i, columnCount() - 1));
        } else {
            beginInsertRows({}, i, i);
            m_rows.insert(i, next[i]);
            endInsertRows();
        }
    }
}

QVariant ShipToTableModel::data(const QModelIndex& index, int role) const
{
    // A view may still ask for a row that has since been removed; it gets an empty value.
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ShipmentFormModel& s = m_rows[index.row()];
    const Column column = columnAt(index.column());
    if (role == Qt::TextAlignmentRole)
        return QVariant(int(Qt::AlignLeft | Qt::AlignVCenter));
    if (role == Qt::ForegroundRole && column == status) {
        // A location without an approval is treated as pending, in the colour here and in the text
        // below.
        const ShipmentApproval approval = s.hasApproval ? s.approval : ShipmentApproval::pending;
        return approval == ShipmentApproval::approved ? QColor(0x3D, 0xD6, 0x8C)
               : approval == ShipmentApproval::rejected ? QColor(0xFF, 0x5A, 0x5F)
                                                        : QColor(0xF5, 0xC4, 0x51);
    }
    // Screen readers get the same text as the cell; other roles are left to the view's defaults.
    if (role != Qt::DisplayRole && role != Qt::AccessibleTextRole)
        return {};
    switch (column) {
    case nickname:
        return s.locationNickName;
    // Empty parts are left out so that no blank lines or gaps appear. "1 Main St" without a second
    // line, in Austin, TX, 78701, gives two lines: the street, then "Austin  TX  78701".
    case address: {
        QStringList lines;
        if (!s.address.line1.isEmpty())
            lines << s.address.line1;
        if (!s.address.line2.isEmpty())
            lines << s.address.line2;
        QStringList tail;
        for (const QString& part : {s.address.city, s.address.stateCode, s.address.zip})
            if (!part.isEmpty())
                tail << part;
        if (!tail.isEmpty())
            lines << tail.join(QStringLiteral("  "));
        return lines.join(QLatin1Char('\n'));
    }
    case hours: {
        QStringList lines;
        for (const ReceivingHoursRow& row : s.receivingHours)
            lines << formatHoursRow(row);
        return lines.join(QLatin1Char('\n'));
    }
    case appointment:
        return s.deliveryApptRequired ? QStringLiteral("Yes") : QStringLiteral("No");
    case contact: {
        QStringList lines;
        // The pattern matches any text of at least one character, so an empty first or last name
        // is dropped before joining. With only the last name "Lee" the result is "Lee", without a
        // leading space.
        const QString name = QStringList{s.deliveryContact.firstName, s.deliveryContact.lastName}.filter(QRegularExpression(QStringLiteral("."))).join(QLatin1Char(' '));
        for (const QString& part : {name, s.deliveryContact.email, formatPhoneDigits(s.deliveryContact.phone)})
            if (!part.isEmpty())
                lines << part;
        return lines.join(QLatin1Char('\n'));
    }
    case docs:
        return s.shippingDocsEmails.join(QStringLiteral(", "));
    case isDefault:
        // Only the default location gets a tick; the other cells stay blank.
        return s.isDefault ? QStringLiteral("\u2713") : QString();
    case status:
        switch (s.hasApproval ? s.approval : ShipmentApproval::pending) {
        case ShipmentApproval::approved:
            return QStringLiteral("Approved");
        case ShipmentApproval::rejected:
            return QStringLiteral("Rejected");
        case ShipmentApproval::pending:
            return QStringLiteral("Pending");
        }
        return {};
    case edit:
        return QStringLiteral("Edit");
    default:
        return {};
    }
}

QVariant ShipToTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Looked up by column and not by position, so one list serves both layouts. Its order must
    // follow the Column values; the edit column has no heading.
    static const QStringList labels{QStringLiteral("LOCATION\nNICKNAME"), QStringLiteral("ADDRESS"), QStringLiteral("HOURS"),
                                    QStringLiteral("APPT\nREQ'D"),        QStringLiteral("DELIVERY\nCONTACT"),
                                    QStringLiteral("EMAIL\nDOCS TO"),     QStringLiteral("SET AS\nDEFAULT"),
                                    QStringLiteral("STATUS"),             QString()};
    return labels.value(columnAt(section));
}

ShipmentsTabScreen::ShipmentsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    m_model = new ShipToTableModel(this);
    // The height given here is only the default; the rows are set to fit their contents below.
    m_table = makeSettingsTable(m_model, QStringLiteral("shipment"), 96, body);
    m_table->horizontalHeader()->setFixedHeight(46);
    m_table->setWordWrap(true);
    column->addWidget(m_table, 1);
    m_empty = makeSettingsEmptyState(QStringLiteral("No ship-to addresses yet. Use \"Create New Ship-to\" to add one."),
                                     QStringLiteral("shipment.emptyState"), body);
    column->addWidget(m_empty);
    // This client takes pick-up orders only: no location can be created, and an explanation stands
    // in place of the table.
    const bool willCallOnly = container.read(clientConfigProvider).state().isDuvanel();
    // Must come before the loop below, which asks the model which columns it has.
    m_model->setShowStatus(container.read(clientConfigProvider).state().isZdx());
    // The hours, the contact and the documents' e-mails are read whole: their
    // columns take their widest line, the others share the rest, and a row is
    // as tall as its lines.
    for (int section = 0; section < m_model->columnCount(); ++section) {
        const ShipToTableModel::Column column = m_model->columnAt(section);
        if (column == ShipToTableModel::hours || column == ShipToTableModel::contact || column == ShipToTableModel::docs)
            m_table->horizontalHeader()->setSectionResizeMode(section, QHeaderView::ResizeToContents);
    }
    // A location with a single line still gets a row of at least 61 pixels.
    m_table->verticalHeader()->setMinimumSectionSize(61);
    m_table->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_create = new QPushButton(QStringLiteral("Create New Ship-to  \u2295"));
    m_create->setObjectName(QStringLiteral("shipment.createNew"));
    m_create->setEnabled(!willCallOnly);
    m_create->setStyleSheet(kFieldStyle);
    m_shell = new BuyerSettingsShell(container, router, BuyerSettingsTab::shipments, body, m_create, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
    // refresh() keeps the label visible in this case even if locations exist, so the explanation
    // is not lost on the next update.
    if (willCallOnly) {
        m_table->hide();
        m_empty->setText(QStringLiteral("This application currently supports 'Will Call' orders only. You can enter your company's "
                                        "shipping destinations for 'Delivered' orders once enabled."));
    }
    refresh();
    m_modelWatch = container.read(buyerSettingsProvider).listen([this](const auto&, const auto&) { refresh(); });
    // Opens the editor for a new location when no value is passed, otherwise for a copy of the
    // given one. The dialog deletes itself when closed; changes reach the table through the
    // provider and not through this screen.
    auto openEditor = [this](std::optional<ShipmentFormModel> existing) {
        if (!m_container)
            return;
        auto* dialog = new ShipToEditorDialog(*m_container, std::move(existing), window());
        dialog->setAttribute(Qt::WA_DeleteOnClose);
        dialog->open();
    };
    connect(m_create, &QPushButton::clicked, this, [openEditor] { openEditor(std::nullopt); });
    // Only the edit column reacts to a click. The row is compared with the current list, because
    // it may have become shorter.
    connect(m_table, &QTableView::clicked, this, [this, openEditor](const QModelIndex& index) {
        if (m_model->columnAt(index.column()) == ShipToTableModel::edit && index.row() < m_model->locations().size())
            openEditor(m_model->locations().at(index.row()));
    });
}

ShipmentsTabScreen::~ShipmentsTabScreen() = default;

// Runs once in the constructor and then on provider changes. An empty list shows the label below
// the table, whose headings stay; the table itself is hidden only for the pick-up client.
void ShipmentsTabScreen::refresh()
{
    if (!m_container)
        return;
    const auto& items = m_container->read(buyerSettingsProvider).state().model.shipments.items;
    m_model->setLocations(items);
    const bool willCallOnly = m_container->read(clientConfigProvider).state().isDuvanel();
    m_empty->setVisible(willCallOnly || items.isEmpty());
}

// ---- Ship-to editor ----



ShipToEditorDialog::ShipToEditorDialog(ProviderContainer& container, std::optional<ShipmentFormModel> existing, QWidget* parent,
                                       std::optional<CompanyAddressValue> prefill)
    : QDialog(parent), m_container(&container), m_existing(std::move(existing))
{
    // The dialog edits its own copy of the location. A change in the list while it is open does
    // not reach the fields.
    setObjectName(QStringLiteral("shipment.editor"));
    setModal(true);
    setWindowTitle(m_existing ? QStringLiteral("Edit Ship-to") : QStringLiteral("Create New Ship-to"));
    setStyleSheet(QStringLiteral("QDialog{background:#171A20;} QLabel{color:white;}") + kFieldStyle);
    setMinimumWidth(760);
    const BuyerSettingsModel& settings = container.read(buyerSettingsProvider).state().model;
    // Counted once when the dialog opens; it decides below whether the default can be changed and
    // whether deleting is allowed.
    const int locationCount = int(settings.shipments.items.size());
    const bool zdx = container.read(clientConfigProvider).state().isZdx();
    // The company address the checkbox copies: only one with a first line.
    if (!settings.company.address.line1.isEmpty())
        m_company = settings.company.address;
    // An existing location is the starting point if there is one, otherwise an empty form. The
    // prefilled address applies only to a new location.
    ShipmentFormModel m = m_existing.value_or(ShipmentFormModel{});
    if (!m_existing && prefill)
        m.address = *prefill;
    m_addressValue = m.address;
    auto* column = new QVBoxLayout(this);
    auto line = [this](const QString& text, const QString& key) {
        auto* edit = new QLineEdit(text, this);
        edit->setObjectName(key);
        return edit;
    };
    // The approval is shown only to the ZDX tenant and only if the location has one. Whether this
    // label exists also decides where the default row goes further down.
    if (zdx && m_existing && m_existing->hasApproval) {
        const ShipmentApproval approval = m_existing->approval;
        m_status = new QLabel(approval == ShipmentApproval::approved   ? QStringLiteral("Approved")
                              : approval == ShipmentApproval::rejected ? QStringLiteral("Rejected")
                                                                       : QStringLiteral("Pending"),
                              this);
        m_status->setObjectName(QStringLiteral("shipment.status"));
        m_status->setStyleSheet(QStringLiteral("color:%1;").arg(approval == ShipmentApproval::approved   ? QStringLiteral("#32D583")
                                                                 : approval == ShipmentApproval::rejected ? QStringLiteral("#FF5A5F")
                                                                                                          : QStringLiteral("#FDB022")));
        column->addWidget(new SettingsFormRow(QStringLiteral("Status"), m_status, true, this));
    }
    m_nickname = line(m.locationNickName, QStringLiteral("shipment.nickname"));
    column->addWidget(new SettingsFormRow(QStringLiteral("Location Nickname"), m_nickname, true, this));
    AddressInputInputs address;
    address.value = toInputValue(m.address);
    address.label = QStringLiteral("Ship-to Address");
    address.semanticsLabel = QStringLiteral("Address input");
    address.stateCodes = stateCodesOf(container.read(refStatesProvider).state());
    QPointer<ShipToEditorDialog> self(this);
    address.onChanged = [self](const AddressInputValue& value) {
        if (!self || !self->m_container)
            return;
        // Read before m_addressValue is replaced, since the check below asks whether state or ZIP
        // differ from it.
        const AddressInputValue previous = toInputValue(self->m_addressValue);
        // The address held so far serves as the reference for the state id, including one copied
        // from the company.
        self->m_addressValue = fromInputValue(value, self->m_addressValue, self->m_container->read(refStatesProvider).state());
        if (value.stateOrZipChangedFrom(previous))
            launchDetached(QStringLiteral("ShipToEditor.stateZip"),
                           self->m_container->read(buyerSettingsActionsProvider).validateShipmentStateZip(self->m_addressValue));
    };
    m_address = new AddressInput(address, this);
    m_address->setObjectName(QStringLiteral("shipment.address"));
    m_sameAsCompany = new SameAsCompanyAddressCheckbox(this);
    m_sameAsCompany->setObjectName(QStringLiteral("shipment.sameAsCompany"));
    // Without a company address to copy, the box is shown but cannot be used.
    m_sameAsCompany->setState(false, m_company.has_value());
    connect(m_sameAsCompany, &SameAsCompanyAddressCheckbox::toggleRequested, this, &ShipToEditorDialog::toggleSameAsCompany);
    SettingsFormRowOptions addressOptions;
    addressOptions.labelBelow = m_sameAsCompany;
    auto* addressRow = new SettingsFormRow(QStringLiteral("Address"), m_address, addressOptions, this);
    // No pointer is kept: the filter belongs to the address input. In this dialog the field column
    // can be narrower than 560, and the card then shrinks with the row.
    new buyer_settings_tabs_detail::FitAddressToFormRow(m_address, addressRow, 560);
    column->addWidget(addressRow);

    auto* hours = new QWidget(this);
    auto* grid = new QHBoxLayout(hours);
    grid->setContentsMargins(0, 0, 0, 0);
    // The code below reads days 0 to 4, so a location that does not have exactly five rows starts
    // from the rows that an empty list yields.
    m_hours = m.receivingHours.size() == 5 ? m.receivingHours : parseReceivingHours(Json::array());
    for (int d = 0; d < 5; ++d) {
        auto* day = new QVBoxLayout;
        day->addWidget(new QLabel(m_hours[d].displayName, hours));
        for (bool isFrom : {true, false}) {
            SettingsMenuFieldInputs in;
            in.centred = true;
            in.height = 30;
            in.radius = 4;
            in.placeholder = QStringLiteral("Closed");
            // Both menus of the day are rebuilt after a choice, because what one side may offer
            // depends on the other. The day and side are captured by value, as the loop variables
            // are gone when the buyer chooses.
            in.onSelected = [this, d, isFrom](const QVariant& v) {
                m_hours[d] = applyReceivingHourSelection(m_hours[d], isFrom, v.toString());
                refreshHours(d);
            };
            auto* field = new SettingsMenuField(in, hours);
            // The first day gives "shipment.hours.0.from" and "shipment.hours.0.to".
            field->setObjectName(QStringLiteral("shipment.hours.%1.%2").arg(d).arg(isFrom ? QStringLiteral("from") : QStringLiteral("to")));
            field->setAccessibleName(m_hours[d].displayName + (isFrom ? QStringLiteral(" from") : QStringLiteral(" to")));
            (isFrom ? m_from : m_to)[d] = field;
            day->addWidget(field);
        }
        // The menus are created without options; this fills them, and it needs both fields of the
        // day to exist.
        refreshHours(d);
        grid->addLayout(day);
    }
    column->addWidget(new SettingsFormRow(QStringLiteral("Receiving Hours"), hours, true, this));

    // The documents' recipients, the appointment and its contact are not asked of the ZDX tenant.
    m_apptRequired = m.deliveryApptRequired;
    // For the ZDX tenant these widgets are not created. value() then leaves the location's own
    // contact, appointment and documents' e-mails as they were.
    if (!zdx) {
        m_docsEmails = m.shippingDocsEmails;
        EmailTagInputInputs docs;
        docs.maxEmails = 5;
        docs.initialEmails = m_docsEmails;
        docs.semanticLabel = QStringLiteral("Email shipping docs to");
        docs.onChanged = [self](const QStringList& list) {
            if (self)
                self->m_docsEmails = list;
        };
        m_docs = new EmailTagInput(docs, this);
        m_docs->setObjectName(QStringLiteral("shipment.docsEmail"));
        column->addWidget(new SettingsFormRow(QStringLiteral("Email Docs To"), m_docs, true, this));

        SettingsMenuFieldInputs appt;
        appt.options = {MenuOption{QVariant(true), QStringLiteral("Yes"), true, QString()},
                        MenuOption{QVariant(false), QStringLiteral("No"), true, QString()}};
        appt.value = QVariant(m.deliveryApptRequired);
        appt.accessiblePrefix = QStringLiteral("Delivery appointment required, ");
        // Goes through the setter and not straight to the member, because choosing No also has to
        // empty the contact fields.
        appt.onSelected = [this](const QVariant& v) { setAppointmentRequired(v.toBool()); };
        m_appointment = new SettingsMenuField(appt, this);
        m_appointment->setObjectName(QStringLiteral("shipment.apptRequired"));
        column->addWidget(new SettingsFormRow(QStringLiteral("Delivery Appt Required?"), m_appointment, true, this));
        const QString contactKeys[] = {QStringLiteral("firstName"), QStringLiteral("lastName"), QStringLiteral("phone")};
        const QString contactTexts[] = {m.deliveryContact.firstName, m.deliveryContact.lastName, m.deliveryContact.phone};
        const QString contactLabels[] = {QStringLiteral("Contact First Name"), QStringLiteral("Contact Last Name"),
                                         QStringLiteral("Contact Phone")};
        for (int i = 0; i < 3; ++i) {
            m_contact[i] = line(contactTexts[i], QStringLiteral("shipment.contact.") + contactKeys[i]);
            column->addWidget(new SettingsFormRow(contactLabels[i], m_contact[i], true, this));
        }
        // The contact's addresses are stored as one string and edited as a list; value() joins
        // them again.
        m_contactEmails = seller::splitContactEmails(m.deliveryContact.email);
        EmailTagInputInputs contactEmail;
        contactEmail.maxEmails = 5;
        contactEmail.initialEmails = m_contactEmails;
        contactEmail.semanticLabel = QStringLiteral("Delivery contact email");
        contactEmail.onChanged = [self](const QStringList& list) {
            if (self)
                self->m_contactEmails = list;
        };
        m_contactEmail = new EmailTagInput(contactEmail, this);
        m_contactEmail->setObjectName(QStringLiteral("shipment.contact.email"));
        column->addWidget(new SettingsFormRow(QStringLiteral("Contact Email"), m_contactEmail, true, this));
    }
    m_default = new QComboBox(this);
    m_default->setObjectName(QStringLiteral("shipment.isDefault"));
    m_default->addItems({QStringLiteral("No"), QStringLiteral("Yes")});
    // The first location, and the default itself, are the default: shown as Yes, not to be changed here.
    const bool defaultLocked = (!m_existing && locationCount == 0) || (m_existing && m_existing->isDefault);
    // value() reads this box even when it is locked, so the first location is saved as the default
    // without the buyer choosing it.
    m_default->setCurrentIndex(m.isDefault || defaultLocked ? 1 : 0);
    m_default->setEnabled(!defaultLocked);
    // Put at the top of the form, or right below the status if that row exists.
    column->insertWidget(m_status ? 1 : 0, new SettingsFormRow(QStringLiteral("Set as Default"), m_default, true, this));
    m_errors = new QLabel(this);
    m_errors->setObjectName(QStringLiteral("shipment.errors"));
    m_errors->setStyleSheet(QStringLiteral("color:#FF5A5F;"));
    m_errors->setWordWrap(true);
    column->addWidget(m_errors);
    auto* buttons = new QHBoxLayout;
    m_delete = new QPushButton(QStringLiteral("Delete"), this);
    m_delete->setObjectName(QStringLiteral("shipment.delete"));
    // The button appears for any saved location, but it is active only under the rule below. An
    // inactive one is dimmed rather than disabled, and its click handler does nothing. With two
    // locations, the one that is not the default can be deleted; a single one cannot.
    m_delete->setVisible(m_existing && m_existing->id);
    // Only one of several locations, and not the default, can be deleted.
    m_deleteActive = m_existing && m_existing->id && locationCount >= 2 && !m_existing->isDefault;
    if (!m_deleteActive)
        m_delete->setStyleSheet(QStringLiteral("QPushButton{color:rgba(255,255,255,77);}"));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_save = new QPushButton(QStringLiteral("Save"), this);
    m_save->setObjectName(QStringLiteral("shipment.save"));
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog is tested again inside the task, as it may be closed before the task runs.
    connect(m_save, &QPushButton::clicked, this, [self] {
        if (self)
            launch(QStringLiteral("ShipToEditor.save"), [self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->save();
            });
    });
    connect(m_delete, &QPushButton::clicked, this, [self] {
        if (self && self->m_deleteActive)
            launch(QStringLiteral("ShipToEditor.delete"), [self]() -> QCoro::Task<void> {
                if (self)
                    co_await self->remove();
            });
    });
    // Connected after the fields are built, since refreshErrors() uses the error label and the
    // address input. Clearing the provider then removes messages left by an earlier editor.
    m_errorWatch = container.read(shipmentFormErrorsProvider).listen([this](const auto&, const auto&) { refreshErrors(); });
    container.read(shipmentFormErrorsProvider).set(FormErrors{});
}

// Checking copies the company address whole and locks the address input; unchecking leaves the copy editable.
void ShipToEditorDialog::toggleSameAsCompany()
{
    if (!m_company)
        return;
    // The checkbox only asks for the change; the state is kept here and pushed back into it.
    m_sameAsCompanyChecked = !m_sameAsCompanyChecked;
    if (m_sameAsCompanyChecked)
        m_addressValue = *m_company;
    m_sameAsCompany->setState(m_sameAsCompanyChecked, true);
    // The current inputs are reused, so the error texts and the change handler stay while value
    // and lock are replaced.
    AddressInputInputs in = m_address->inputs();
    in.value = toInputValue(m_addressValue);
    in.locked = m_sameAsCompanyChecked;
    m_address->setInputs(in);
}

// Opens the editor for a new location, with the company address filled in, and returns when it has
// closed. It does not tell whether something was saved; the caller can see that in the provider.
QCoro::Task<void> showShipmentEditorDialog(QPointer<ProviderContainer> container, QPointer<QWidget> opener)
{
    if (!container)
        co_return;
    std::optional<CompanyAddressValue> company = container->read(buyerSettingsProvider).state().model.company.address;
    // An address whose first line is only blanks is not offered.
    if (company->line1.trimmed().isEmpty())
        company.reset();
    auto* dialog = new ShipToEditorDialog(*container, std::nullopt, opener ? opener->window() : nullptr, std::move(company));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    Completer<void> closed;
    // Two signals can end the wait. A normal close sends finished and then destroyed, so the
    // second must find the wait already completed and do nothing. If the parent window destroys
    // the dialog without closing it, only destroyed arrives, and without it the wait would not
    // end.
    QObject::connect(dialog, &QDialog::finished, [closed]() mutable {
        if (!closed.isCompleted())
            closed.complete();
    });
    QObject::connect(dialog, &QObject::destroyed, [closed]() mutable {
        if (!closed.isCompleted())
            closed.complete();
    });
    dialog->open();
    co_await closed;
}

ShipmentFormModel ShipToEditorDialog::value() const
{
    // Starts from the existing location, so its id, its approval and whatever else this form does
    // not show are carried through to the save.
    ShipmentFormModel m = m_existing.value_or(ShipmentFormModel{});
    m.locationNickName = m_nickname->text();
    m.address = m_addressValue;
    // Without these widgets there is nothing to read, and the existing values stand. The phone is
    // stored as digits only: "(512) 555-0100" becomes 5125550100.
    if (m_appointment) {
        m.deliveryApptRequired = m_apptRequired;
        m.deliveryContact = DeliveryContact{m_contact[0]->text(), m_contact[1]->text(), digitsOnly(m_contact[2]->text()),
                                            seller::joinContactEmails(m_contactEmails)};
        m.shippingDocsEmails = m_docsEmails;
    }
    m.isDefault = m_default->currentIndex() == 1;
    m.receivingHours = m_hours;
    return m;
}

// Sets the answer and, for No, empties the whole contact. The change cannot be undone by choosing
// Yes again: the fields stay empty then.
void ShipToEditorDialog::setAppointmentRequired(bool required)
{
    if (!m_appointment)
        return;
    m_apptRequired = required;
    m_appointment->setValue(QVariant(required));
    // Without an appointment there is no contact to keep.
    if (!required) {
        for (QLineEdit* field : m_contact)
            field->clear();
        m_contactEmails.clear();
        // The e-mail list is emptied by putting a new, empty input in its place. It needs the same
        // limit, label, handler and object name as the first one, so that edits still reach
        // m_contactEmails.
        EmailTagInputInputs in;
        in.maxEmails = 5;
        in.semanticLabel = QStringLiteral("Delivery contact email");
        QPointer<ShipToEditorDialog> self(this);
        in.onChanged = [self](const QStringList& list) {
            if (self)
                self->m_contactEmails = list;
        };
        auto* fresh = new EmailTagInput(in, this);
        fresh->setObjectName(QStringLiteral("shipment.contact.email"));
        // The row was built around the old input, so the whole row is exchanged at the same place
        // in the layout. The old one is deleted later and takes the old input with it.
        if (auto* row = qobject_cast<SettingsFormRow*>(m_contactEmail->parentWidget())) {
            auto* replacement = new SettingsFormRow(QStringLiteral("Contact Email"), fresh, true, this);
            layout()->replaceWidget(row, replacement);
            row->deleteLater();
        }
        m_contactEmail = fresh;
    }
    // Also updates the contact placeholders, which depend on the answer just given.
    refreshErrors();
}

// Rebuilds the options of one day from its row. Hours that do not go with the other side are
// listed but cannot be chosen, and a day that is not available shows "closed" on both sides.
void ShipToEditorDialog::refreshHours(int day)
{
    const ReceivingHoursRow& row = m_hours[day];
    for (bool isFrom : {true, false}) {
        SettingsMenuField* field = (isFrom ? m_from : m_to)[day];
        // Based on the field's own inputs, so its size, placeholder and handler are kept.
        SettingsMenuFieldInputs in = field->inputs();
        in.options.clear();
        for (const QString& value : receivingHourChoices(isFrom))
            in.options.push_back(MenuOption{QVariant(value), formatShipmentHour(value), isReceivingHourSelectable(row, isFrom, value), QString()});
        in.value = row.isAvailable ? QVariant(isFrom ? row.from : row.to) : QVariant(QStringLiteral("closed"));
        field->setInputs(in);
    }
}

// Lists all messages in one label and also marks the address fields. As the text is built anew
// each time, messages that are gone disappear by themselves.
void ShipToEditorDialog::refreshErrors()
{
    if (!m_container)
        return;
    const FormErrors errors = m_container->read(shipmentFormErrorsProvider).state();
    QStringList lines;
    for (const QString& key : errors.keys())
        lines << errors.value(key);
    m_errors->setText(lines.join(QLatin1Char('\n')));
    AddressInputInputs in = m_address->inputs();
    in.line1Error = errorOf(errors, QStringLiteral("address.line1"));
    in.cityError = errorOf(errors, QStringLiteral("address.city"));
    in.stateError = errorOf(errors, QStringLiteral("address.state"));
    in.zipError = errorOf(errors, QStringLiteral("address.zip"));
    m_address->setInputs(in);
    // The hint follows the appointment answer. The contact fields are null for the ZDX tenant,
    // hence the test in the loop.
    const bool contactRequired = m_apptRequired;
    for (QLineEdit* field : m_contact)
        if (field)
            field->setPlaceholderText(contactRequired ? QStringLiteral("Required") : QString());
}

// Blocks both requests while one is running, so a save and a delete cannot overlap. Cancel stays
// usable, and so the dialog can disappear during the wait.
void ShipToEditorDialog::setBusy(bool busy)
{
    m_save->setEnabled(!busy);
    m_delete->setEnabled(!busy);
}

QCoro::Task<bool> ShipToEditorDialog::save()
{
    if (!m_container)
        co_return false;
    QPointer<ShipToEditorDialog> self(this);
    QPointer<ProviderContainer> container = m_container;
    setBusy(true);
    // The form is read before the wait; later typing does not change what is being saved.
    const bool ok = co_await container->read(buyerSettingsActionsProvider).saveShipment(value());
    if (!self || !container)
        co_return ok;
    setBusy(false);
    if (ok) {
        accept();
        co_return true;
    }
    // Field errors are already listed in the dialog by refreshErrors(), so the message box is kept
    // for failures that have none.
    if (container->read(shipmentFormErrorsProvider).state().isEmpty())
        co_await showSettingsError(self, container->read(buyerSettingsApiErrorProvider).state().value_or(kBuyerSettingsGenericError));
    co_return false;
}

// Asks first, then deletes and closes. The conditions are tested again here, so the dimmed button
// is not the only thing that holds back a delete.
QCoro::Task<bool> ShipToEditorDialog::remove()
{
    if (!m_container || !m_existing || !m_existing->id || !m_deleteActive)
        co_return false;
    QPointer<ShipToEditorDialog> self(this);
    QPointer<ProviderContainer> container = m_container;
    // The id is taken now: the list may change while the question is open.
    const QString id = *m_existing->id;
    const bool yes = co_await askSettingsYesNo(self, QStringLiteral("Are you sure you want to delete?"));
    if (!yes || !self || !container)
        co_return false;
    // Set only after the answer; until then nothing is running, and a no leaves the buttons as
    // they were.
    setBusy(true);
    const bool ok = co_await container->read(buyerSettingsActionsProvider).deleteShipment(id);
    if (!self || !container)
        co_return ok;
    setBusy(false);
    if (ok) {
        accept();
        co_return true;
    }
    co_await showSettingsError(self, container->read(buyerSettingsApiErrorProvider).state().value_or(kBuyerSettingsGenericError));
    co_return false;
}

// ---- Resale certificates ----

void ResaleCertTableModel::setRecords(const QList<ResaleCertRecord>& records)
{
    // An equal list is dropped, because a reset would make the view forget its scroll position for
    // nothing.
    if (records == m_rows)
        return;
    beginResetModel();
    m_rows = records;
    endResetModel();
}

// Only an approved certificate that has an id and is marked deletable qualifies. The table uses
// this to show the cross and confirmDelete() to refuse; the latter reads the id without a further
// test and relies on it.
bool ResaleCertTableModel::canDelete(const ResaleCertRecord& r)
{
    return r.id.has_value() && r.isDeletable && r.status == ResaleCertStatus::approved;
}

QVariant ResaleCertTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const ResaleCertRecord& r = m_rows[index.row()];
    // Only the status column is coloured: rejected and expired share red.
    if (role == Qt::ForegroundRole && index.column() == status) {
        switch (r.status) {
        case ResaleCertStatus::pending:
            return QColor(0xF5, 0xC4, 0x51);
        case ResaleCertStatus::approved:
            return QColor(0x3D, 0xD6, 0x8C);
        case ResaleCertStatus::rejected:
        case ResaleCertStatus::expired:
            return QColor(0xFF, 0x5A, 0x5F);
        }
    }
    if (role != Qt::DisplayRole)
        return {};
    switch (index.column()) {
    case certificate:
        return r.certificateUrl ? QStringLiteral("View Certificate") : QString();
    case states:
        return r.stateCodes.join(QStringLiteral(", "));
    case expiration:
        // Tested before the date, so a certificate that never expires shows no date even if one is
        // stored.
        if (r.neverExpires)
            return QStringLiteral("Never expires");
        // Month and day are padded to two digits: 7 March 2026 is shown as 03/07/2026. No date
        // gives an empty cell.
        return r.expirationDate ? QStringLiteral("%1/%2/%3")
                                      .arg(r.expirationDate->month(), 2, 10, QLatin1Char('0'))
                                      .arg(r.expirationDate->day(), 2, 10, QLatin1Char('0'))
                                      .arg(r.expirationDate->year())
                                : QString();
    case status:
        switch (r.status) {
        case ResaleCertStatus::pending:
            return QStringLiteral("Pending Review");
        case ResaleCertStatus::approved:
            return QStringLiteral("Approved");
        case ResaleCertStatus::rejected:
            return QStringLiteral("Rejected");
        case ResaleCertStatus::expired:
            return QStringLiteral("Expired");
        }
        return {};
    case remove:
        return canDelete(r) ? QStringLiteral("\u2715") : QString();
    default:
        return {};
    }
}

QVariant ResaleCertTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    // Indexed by position, so the order must match the column values used in data(). The last
    // column, with the delete cross, has no heading.
    static const QStringList labels{QStringLiteral("CERTIFICATE"), QStringLiteral("STATE"), QStringLiteral("EXPIRATION"),
                                    QStringLiteral("STATUS"), QString()};
    return labels.value(section);
}

ResaleCertsTabScreen::ResaleCertsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
    auto* body = new QWidget;
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    m_model = new ResaleCertTableModel(this);
    m_table = makeSettingsTable(m_model, QStringLiteral("resale"), 61, body);
    // The cross needs little room: its column leaves the shared stretching and stays 40 pixels
    // wide.
    m_table->horizontalHeader()->setSectionResizeMode(ResaleCertTableModel::remove, QHeaderView::Fixed);
    m_table->horizontalHeader()->resizeSection(ResaleCertTableModel::remove, 40);
    column->addWidget(m_table, 1);
    m_empty = makeSettingsEmptyState(QStringLiteral("No resale certificates on file. Use \"Add New Cert\" to add one."),
                                     QStringLiteral("resale.emptyState"), body);
    column->addWidget(m_empty);
    m_add = new QPushButton(QStringLiteral("Add New Cert  \u2295"));
    m_add->setObjectName(QStringLiteral("resale.addButton"));
    m_add->setAccessibleName(QStringLiteral("Add New Cert"));
    m_add->setCursor(Qt::PointingHandCursor);
    m_add->setStyleSheet(kFieldStyle);
    connect(m_add, &QPushButton::clicked, this, [this] {
        QPointer<ResaleCertsTabScreen> self(this);
        launch(QStringLiteral("ResaleCertsTab.add"), [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->addCertificate();
        });
    });
    m_shell = new BuyerSettingsShell(container, router, BuyerSettingsTab::resaleCerts, body, m_add, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
    // Two columns act as buttons. The row number is taken at the click and checked again by the
    // method called, since the list may change before the task runs.
    connect(m_table, &QTableView::clicked, this, [this](const QModelIndex& index) {
        QPointer<ResaleCertsTabScreen> self(this);
        const int row = index.row();
        if (index.column() == ResaleCertTableModel::remove)
            launch(QStringLiteral("ResaleCertsTab.delete"), [self, row]() -> QCoro::Task<void> {
                if (self)
                    co_await self->confirmDelete(row);
            });
        else if (index.column() == ResaleCertTableModel::certificate)
            launch(QStringLiteral("ResaleCertsTab.view"), [self, row]() -> QCoro::Task<void> {
                if (self)
                    co_await self->view(row);
            });
    });
    refresh();
    m_modelWatch = container.read(buyerSettingsProvider).listen([this](const auto&, const auto&) { refresh(); });
}

ResaleCertsTabScreen::~ResaleCertsTabScreen() = default;

// Label and table take turns here, so an empty list also hides the headings, unlike on the ship-to
// tab.
void ResaleCertsTabScreen::refresh()
{
    if (!m_container)
        return;
    const auto& items = m_container->read(buyerSettingsProvider).state().model.resaleCerts.items;
    m_model->setRecords(items);
    m_empty->setVisible(items.isEmpty());
    m_table->setVisible(!items.isEmpty());
}

// Deletes the certificate of a row after a question. A row that is out of range, a change still
// running or a certificate that must stay ends it before the question is asked.
QCoro::Task<bool> ResaleCertsTabScreen::confirmDelete(int row)
{
    if (!m_container || m_busy || row < 0 || row >= m_model->records().size())
        co_return false;
    // A copy and not a reference, because a refresh during the wait replaces the model's rows.
    const ResaleCertRecord record = m_model->records().at(row);
    if (!ResaleCertTableModel::canDelete(record))
        co_return false;
    QPointer<ResaleCertsTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    // Taken at the tap: an echo while the question is open cannot change which one goes.
    const QString id = *record.id;
    const bool yes = co_await askSettingsYesNo(self, QStringLiteral("Are you sure you want to delete?"));
    if (!yes || !self || !container)
        co_return false;
    // Only describes the request; runListChange() starts it once the table is blocked.
    const std::function<QCoro::Task<bool>()> call = [container, id]() -> QCoro::Task<bool> {
        if (!container)
            co_return false;
        co_return co_await container->read(buyerSettingsActionsProvider).deleteResaleCertificate(id);
    };
    co_return co_await runListChange(call);
}

// Common frame for adding and deleting: block the table, run the request, release the table and
// report a failure. The function is taken by value, so it and what it has captured stay alive in
// this coroutine while the request runs.
QCoro::Task<bool> ResaleCertsTabScreen::runListChange(std::function<QCoro::Task<bool>()> call)
{
    QPointer<ResaleCertsTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    m_busy = true;
    m_table->setEnabled(false);
    const bool ok = co_await call();
    // Without the screen there is no table to release and nobody to tell; the result is still
    // returned.
    if (!self || !container)
        co_return ok;
    m_busy = false;
    m_table->setEnabled(true);
    if (!ok)
        co_await showSettingsError(self, container->read(buyerSettingsApiErrorProvider).state().value_or(kBuyerSettingsGenericError));
    co_return ok;
}

// Collects the record in a dialog, then saves it through runListChange(). The new row appears when
// the provider announces the changed list, not by an insertion here.
QCoro::Task<bool> ResaleCertsTabScreen::addCertificate()
{
    if (!m_container)
        co_return false;
    QPointer<ResaleCertsTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    const std::optional<ResaleCertRecord> record = co_await showSettingsResaleCertDialog(*container, this);
    if (!record || !self || !container)
        co_return false;
    const ResaleCertRecord toSave = *record;
    const std::function<QCoro::Task<bool>()> call = [container, toSave]() -> QCoro::Task<bool> {
        if (!container)
            co_return false;
        co_return co_await container->read(buyerSettingsActionsProvider).addResaleCertificate(toSave);
    };
    co_return co_await runListChange(call);
}

// Downloads the certificate of a row. A row without an address is ignored; its cell is either
// blank or has nothing behind it.
QCoro::Task<void> ResaleCertsTabScreen::view(int row)
{
    if (row < 0 || row >= m_model->records().size())
        co_return;
    QPointer<ResaleCertsTabScreen> self(this);
    const ResaleCertRecord record = m_model->records().at(row);
    if (!record.certificateUrl || record.certificateUrl->isEmpty())
        co_return;
    // Remembers the failure, because a coroutine cannot wait inside a catch block; the dialog
    // follows after it. A cancelled download is not a failure and shows nothing.
    bool failed = false;
    try {
        const FileDownloadResult result = co_await downloadSettingsDocument(*record.certificateUrl, record.fileName);
        if (self && result == FileDownloadResult::saved)
            co_await showSettingsSuccess(self, QStringLiteral("File Saved Successfully"));
    } catch (...) {
        failed = true;
    }
    if (failed && self)
        co_await showSettingsError(self, QStringLiteral("Something went wrong downloading the file. Please try again."));
}

// Ties the route names to the screens. Each function builds a new screen without a parent, so
// whoever calls it has to take ownership. The context must hold a container, as it is dereferenced
// without a test.
void registerBuyerSettingsScreens(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("buyer-settings-company"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        return new CompanyTabScreen(*c.container, c.router);
    });
    screens.registerScreen(QStringLiteral("buyer-settings-user"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        return new UserTabScreen(*c.container, c.router);
    });
    screens.registerScreen(QStringLiteral("buyer-settings-shipments"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        return new ShipmentsTabScreen(*c.container, c.router);
    });
    screens.registerScreen(QStringLiteral("buyer-settings-notifications"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        return new NotificationsTabScreen(*c.container, c.router);
    });
    screens.registerScreen(QStringLiteral("buyer-settings-resale-certs"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        return new ResaleCertsTabScreen(*c.container, c.router);
    });
    screens.registerScreen(QStringLiteral("buyer-settings-payments"), [](const RouteMatch&, const ScreenContext& c) -> QWidget* {
        return new PaymentsTabScreen(*c.container, c.router);
    });
}

} // namespace ferrolyn
