/*
 * Builds the company page of the buyer settings and keeps its fields, a CompanyTabController and
 * the save handle in step. A change in a field copies the controller's current value, replaces one
 * part and goes through edit(), which also registers the save handle again. In the other
 * direction, new provider state passes through applyRemote() and refreshFields() writes the
 * affected values into the widgets. Saving runs in the controller, which reaches the check, the
 * save and the W-9 upload through ports set up here. Much of the work is asynchronous, so the
 * screen is tested through a QPointer after a wait before its widgets are touched.
 */
#include "ui/desktop/buyer_settings/company_tab.h"
#include "ui/desktop/buyer_settings/buyer_settings_tabs.h"
#include "ui/desktop/buyer_settings/buyer_settings_tab_parts.h"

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
#include "features/settings_common/settings_form_state.h"
#include "features/buyer_settings/buyer_settings_provider.h"
#include "features/purchase_order/models/address_input_value.h"
#include "ui/desktop/buyer_settings/notifications_tab.h"
#include "ui/desktop/buyer_settings/payments_tab.h"
#include "features/buyer_settings/receiving_hours.h"
#include "ui/desktop/settings_form/settings_dialogs.h"
#include "ui/desktop/settings_form/settings_form_support.h"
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

using namespace buyer_settings_tabs_detail;

namespace {

// The e-mail fields have no message line of their own: why a save stopped
// there is said in a dialog; empty when neither has an error.
QString unsavedEmailsReason(const FormErrors& errors)
{
    // Each pair links an error key to the label the buyer sees; the order here is the order of the
    // reasons in the dialog.
    const std::pair<QString, QString> fields[] = {
        {QStringLiteral("apContactEmails"), QStringLiteral("AP Contact Email")},
        {QStringLiteral("sendInvoicesTo"), QStringLiteral("Send Invoices To")},
    };
    // A message that already starts with its label is used as it is, any other gets the label in
    // front. With "AP Contact Email is invalid" and "Enter an address" for the second key, the
    // result is "Nothing was saved. AP Contact Email is invalid. Send Invoices To: Enter an
    // address."
    QStringList reasons;
    for (const auto& [key, label] : fields)
        if (const std::optional<QString> text = errorOf(errors, key))
            reasons << (text->startsWith(label) ? *text : label + QStringLiteral(": ") + *text);
    // The empty string tells save() that the e-mail fields are not the reason, so it goes on to
    // its next case.
    if (reasons.isEmpty())
        return QString();
    return QStringLiteral("Nothing was saved. ") + reasons.join(QStringLiteral(". ")) + QLatin1Char('.');
}

} // namespace

// ---- Company ----

CompanyTabScreen::CompanyTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
    const BuyerSettingsState& state = container.read(buyerSettingsProvider).state();
    m_controller = std::make_shared<CompanyTabController>(state.model.company);
    // Decides which rows exist: with zdx set, the W-9, AP contact and invoice rows are not built,
    // and the code below tests their pointers before using them.
    const bool zdx = container.read(clientConfigProvider).state().isZdx();
    const QList<StateRef> states = container.read(refStatesProvider).state();

    auto* content = new QWidget;
    content->setStyleSheet(kFieldStyle);
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 8, 0);
    rows->setSpacing(0);
    // Used only to seed the widgets during construction. The callbacks ask the controller for its
    // value again, because earlier edits may have replaced it by then.
    const CompanyTabValue& v = m_controller->value();

    auto* name = new SettingsReadOnlyDisplay(v.companyName, QStringLiteral("Company name"), content);
    name->setObjectName(QStringLiteral("company.name"));
    rows->addWidget(new SettingsFormRow(QStringLiteral("Company Name"), name, true, content));

    // Each option carries the enum as an int inside a QVariant. onSelected casts that int back to
    // CompanyType, and refreshFields() passes the same form to setValue(), so the three places
    // must agree.
    SettingsMenuFieldInputs type;
    for (CompanyType t : allCompanyTypes())
        type.options.push_back(MenuOption{QVariant(int(t)), companyTypeLabel(t), true, QString()});
    type.accessiblePrefix = QStringLiteral("Company type, ");
    m_type = new SettingsMenuField(type, content);
    m_type->setObjectName(QStringLiteral("company.type"));
    auto* typeRow = new SettingsFormRow(QStringLiteral("Company Type"), m_type, true, content);
    type.onOpenChanged = [typeRow](bool open) { typeRow->setActive(open); };
    type.onSelected = [this](const QVariant& chosen) {
        CompanyTabValue next = m_controller->value();
        next.companyType = CompanyType(chosen.toInt());
        edit(next);
    };
    // The inputs are set a second time because the callbacks need typeRow, and the row can only be
    // built once the field exists.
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
        const QList<StateRef> refs = self->m_container->read(refStatesProvider).state();
        // The previous address has to be read before edit() stores the new one; afterwards both
        // sides of the comparison below would come from the same value and no state or ZIP change
        // would be seen.
        const AddressInputValue previous = toInputValue(self->m_controller->value().address);
        CompanyTabValue next = self->m_controller->value();
        // The typed value is converted with the loaded address and the state list as further
        // input, and the same converted address goes to both the controller and the state/ZIP
        // check.
        next.address = fromInputValue(value, self->m_controller->loaded().address, refs);
        self->edit(next);
        // The check runs detached, so typing does not wait for it. A change to the street line
        // alone does not start it.
        if (value.stateOrZipChangedFrom(previous))
            launchDetached(QStringLiteral("CompanyTab.stateZip"),
                           self->m_container->read(buyerSettingsActionsProvider).validateCompanyStateZip(next.address));
    };
    m_address = new AddressInput(address, content);
    m_address->setObjectName(QStringLiteral("company.address"));
    rows->addWidget(new SettingsFormRow(QStringLiteral("Company Address"), m_address, true, content));

    if (!zdx) {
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
        m_w9View->setVisible(canViewW9(v));

        // The text and focus objects belong to the screen, not to the field, since refreshFields()
        // and save() use them directly to set text and move the focus.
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
        connect(m_apNameFocus, &FocusHandle::focusChanged, apNameRow, &SettingsFormRow::setActive);
        rows->addWidget(apNameRow);

        EmailTagInputInputs ap;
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

        // Starts as a copy of the AP inputs and so keeps the limit of 5 addresses. The initial
        // list, the label and the callback must all be replaced, or edits here would end up in
        // apContactEmails.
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
    // Built for every client and disabled: it has no change callback, so its addresses reach the
    // page only from the controller's value.
    EmailTagInputInputs statements;
    statements.initialEmails = v.statementEmails;
    statements.disabled = true;
    statements.semanticLabel = QStringLiteral("Account statement email");
    m_statementEmails = new EmailTagInput(statements, content);
    m_statementEmails->setObjectName(QStringLiteral("company.statementEmail"));
    rows->addWidget(new SettingsFormRow(QStringLiteral("Account Statement Email"), m_statementEmails, false, content));
    rows->addStretch(1);

    m_shell = new BuyerSettingsShell(container, router, BuyerSettingsTab::company, scrollBody(content), nullptr, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_shell);
    // The type menu was built without a selection, unlike the other fields, which received their
    // values in their inputs. This call shows the stored type.
    refreshFields({int(CompanyField::type)});

    m_modelWatch = container.read(buyerSettingsProvider).listen([this](const BuyerSettingsState&, const BuyerSettingsState& next) {
        if (!next.loaded)
            return;
        // The controller decides which fields take over the incoming data and returns them in
        // reseeded. Only those widgets are rewritten; the notice is shown or removed according to
        // the controller's state after the merge.
        const RemoteApplyOutcome outcome = m_controller->applyRemote(next.model.company);
        refreshFields(outcome.reseeded);
        m_shell->setNotice(m_controller->serverChangedUnderneath() ? kServerChangedNotice : QString());
        scheduleHandle();
    });
    m_errorWatch = container.read(companyFormErrorsProvider).listen([this](const auto&, const auto&) { refreshErrors(); });
    // Messages of an earlier visit are not shown.
    QTimer::singleShot(0, this, [this] {
        // The zero timer delays this until control is back in the event loop, after the
        // constructor has finished. With the screen as context object, Qt drops the call if the
        // screen is destroyed first.
        if (m_container)
            m_container->read(companyFormErrorsProvider).set(FormErrors{});
    });
    scheduleHandle();
}

CompanyTabScreen::~CompanyTabScreen()
{
    *m_alive = false;
    // Counterpart of the registration in scheduleHandle(); the screen pointer identifies whose
    // handle is to be removed.
    unregisterSaveHandleLater(m_container, this);
}

void CompanyTabScreen::edit(CompanyTabValue next)
{
    // Replaces the whole value, so callers must start from the controller's current value and
    // change only their own part. Widgets are not refreshed here; a caller whose widget does not
    // yet show the change has to do that, as pickW9() does.
    m_controller->edit(std::move(next));
    scheduleHandle();
}

void CompanyTabScreen::refreshFields(const QList<int>& fields)
{
    // Copies values from the controller into the widgets, never back. The ints are CompanyField
    // values, and fields that are not listed stay untouched.
    const CompanyTabValue& v = m_controller->value();
    for (int field : fields) {
        switch (CompanyField(field)) {
        case CompanyField::type:
            // A company without a type gives nullopt, which leaves the menu with no chosen value.
            m_type->setValue(v.companyType ? std::optional<QVariant>(int(*v.companyType)) : std::nullopt);
            break;
        case CompanyField::address: {
            // Starting from the current inputs keeps the change callback and the error texts set
            // by refreshErrors(); only the value is exchanged.
            AddressInputInputs in = m_address->inputs();
            in.value = toInputValue(v.address);
            m_address->setInputs(in);
            break;
        }
        case CompanyField::w9:
            if (m_w9) {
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
            EmailTagInputInputs in;
            in.disabled = true;
            in.initialEmails = v.statementEmails;
            m_statementEmails->setInputs(in);
            break;
        }
        }
    }
}

FileUploadInput::Inputs CompanyTabScreen::w9Inputs()
{
    // Builds the complete inputs each time, tap handler included, so the constructor and
    // refreshFields() can both use it and the field still reacts to taps after a refresh.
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

bool canViewW9(const CompanyTabValue& v)
{
    // Needs a file name plus a source for the content. "w9.pdf" with freshly picked bytes counts
    // even while the URL is empty; "w9.pdf" with neither bytes nor URL does not.
    return v.w9Filename && !v.w9Filename->isEmpty() && (v.w9PendingBytes || !v.w9Url.isEmpty());
}

void CompanyTabScreen::refreshErrors()
{
    if (!m_container)
        return;
    // Every address error is written on each run, including the absent ones, so a message
    // disappears once its key is gone from the errors.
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

void CompanyTabScreen::scheduleHandle()
{
    QPointer<CompanyTabScreen> self(this);
    // The dirty check holds the controller weakly, so a registered handle does not keep it alive.
    // Once the controller is gone the check answers false, meaning nothing is left to save.
    std::weak_ptr<CompanyTabController> controller = m_controller;
    registerSaveHandleLater(
        m_container, this, [controller] { return controller.lock() && controller.lock()->isDirty(); },
        [self]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            co_return co_await self->save();
        });
}

QCoro::Task<bool> CompanyTabScreen::save()
{
    QPointer<CompanyTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    // Local copies outlive the screen: if it is closed while the save is waiting, the shared
    // pointer keeps the controller alive until its coroutine has finished.
    std::shared_ptr<CompanyTabController> controller = m_controller;
    if (!container)
        co_return false;
    // The ports test the container again because the controller may call them after a wait, when
    // it could be gone. They then report failure, as false or nullopt.
    CompanyTabController::Ports ports;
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
    ports.uploadW9 = [container](QByteArray bytes, QString fileName) -> QCoro::Task<std::optional<QString>> {
        if (!container)
            co_return std::nullopt;
        const std::optional<PostLoginUser> user = container->read(currentUserProvider).state();
        if (!user)
            co_return std::nullopt;
        // The path is made of client id, user id and a fixed part: client "abc" and user 42 give
        // abc, 42, w9.
        QStringList folders;
        folders << container->read(clientConfigProvider).state().id << QString::number(user->userId) << QStringLiteral("w9");
        const QString bucket = SupabaseFileUploadService::kUploadsBucket;
        try {
            const UploadedFileResult uploaded = co_await SupabaseFileUploadService::upload(bucket, bytes, folders, fileName);
            co_return uploaded.publicUrl;
        } catch (const std::exception& error) {
            // A failed upload is logged and passed on as nullopt, so the controller handles it as
            // a result and not as an exception.
            qDebug().noquote() << "W9 upload failed: " + QString::fromUtf8(error.what());
            co_return std::nullopt;
        }
    };
    const QList<StateRef> states = container->read(refStatesProvider).state();
    const bool ok = co_await controller->save(ports, states);
    // Without the screen there is nothing to refresh, but the caller still gets the real outcome
    // of the save.
    if (!self || !container)
        co_return ok;
    if (ok) {
        // Shows what the controller holds after the save. Statement e-mails are left out, since
        // they cannot be edited here.
        self->refreshFields({int(CompanyField::type), int(CompanyField::address), int(CompanyField::w9), int(CompanyField::apName),
                             int(CompanyField::apEmails), int(CompanyField::invoiceEmails)});
        self->m_shell->setNotice(QString());
        self->scheduleHandle();
        co_return true;
    }
    // One reaction per failed save, in a fixed order: the company type opens its menu, then the AP
    // name takes the focus, then the e-mail reasons appear in a dialog. Address errors need no
    // case because refreshErrors() puts them into the address field.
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

QCoro::Task<void> CompanyTabScreen::pickW9()
{
    QPointer<CompanyTabScreen> self(this);
    QStringList extensions;
    extensions << QStringLiteral("pdf");
    const std::optional<PickedFile> picked = co_await FileDialogs::pickFile(extensions);
    // Leaving the dialog without a file keeps the current W-9 as it was.
    if (!picked || !self)
        co_return;
    const QByteArray bytes = co_await picked->readAsBytes();
    if (!self)
        co_return;
    // The value is read after both waits, so edits made while the dialog was open or the file was
    // being read are kept.
    CompanyTabValue next = self->m_controller->value();
    next.w9Filename = picked->name();
    // Picking only stores the bytes; the upload belongs to save(), through its uploadW9 port.
    next.w9PendingBytes = bytes;
    self->edit(next);
    self->refreshFields({int(CompanyField::w9)});
}

QCoro::Task<void> CompanyTabScreen::viewW9()
{
    QPointer<CompanyTabScreen> self(this);
    // A copy, so the name, URL and bytes stay valid during the waits even if the buyer edits the
    // page or closes it.
    const CompanyTabValue v = m_controller->value();
    const QString name = v.w9Filename.value_or(QString());
    try {
        FileDownloadResult result = FileDownloadResult::cancelled;
        // Bytes picked but not yet uploaded take precedence over the stored document, so the link
        // opens the file whose name is displayed.
        if (v.w9PendingBytes)
            result = co_await FileDownloadService::saveLocalBytes(*v.w9PendingBytes, name);
        else
            result = co_await downloadSettingsDocument(v.w9Url, name);
        // Only a saved file is confirmed; a cancelled download ends without a message.
        if (self && result == FileDownloadResult::saved)
            co_await showSettingsSuccess(self, QStringLiteral("File Saved Successfully"));
    } catch (...) {
        // C++ does not allow co_await inside a catch handler, so the error dialog is launched
        // detached.
        if (self)
            launchDetached(QStringLiteral("CompanyTab.viewFailed"),
                           showSettingsError(self, QStringLiteral("Something went wrong downloading the file. Please try again.")));
    }
}

} // namespace ferrolyn
