/*
 * Edits the bank details and remittance emails of the seller and saves them through the seller
 * settings notifier. m_value is the form as edited and m_baseline the last version from the store;
 * the tab is dirty while they differ. Bank text goes through bankEdited(), which applies the edit,
 * brings the number fields in line with the result and registers the save handle. m_applying is
 * set while the tab writes to its own fields, so that such writes are not taken for typing. After
 * opening, the tab may prompt for a missing address or phone number and then move the user to
 * another tab.
 */
#include "ui/desktop/seller_settings/seller_payments_tab.h"
#include "ui/desktop/seller_settings/seller_settings_tabs.h"
#include "ui/desktop/seller_settings/seller_settings_tab_parts.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/router/app_router.h"
#include "features/account/account_notifiers.h"
#include "features/account/account_results.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_rules.h"
#include "features/seller_settings/seller_settings.h"
#include "ui/desktop/buyer_settings/buyer_settings_tabs.h"
#include "ui/desktop/settings_form/settings_dialogs.h"
#include "ui/desktop/settings_form/settings_form_support.h"
#include "ui/desktop/settings_form/settings_menu_field.h"
#include "ui/desktop/common/address_input.h"
#include "ui/desktop/common/change_password_form.h"
#include "ui/desktop/common/email_tag_input.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/input_formatters.h"
#include "ui/shared/text_controller.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QMouseEvent>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace ferrolyn {

using namespace seller_settings_tabs_detail;

// ---- Payments ------------------------------------------------------------

SellerPaymentsTabScreen::SellerPaymentsTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container), m_router(router)
{
    QPointer<SellerPaymentsTabScreen> self(this);
    m_value = m_baseline = container.read(sellerSettingsProvider).state().payments;
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("seller.payments.tab"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    const QString client = container.read(clientConfigProvider).state().name;
    // The label renders rich text, so both inserted texts are escaped; a client called "A & B"
    // would otherwise be read as markup. Passing both to one arg() call also keeps a "%2" inside
    // the first from being replaced by the second.
    auto* header = new QLabel(QStringLiteral("Enter your company's bank information to be funded by %1 via ACH Credit. All "
                                             "invoices from your company must be emailed to <b>%2</b> to be recorded for "
                                             "payment. All information will be encrypted immediately upon entry.")
                                  .arg(client.toHtmlEscaped(), marketplaceInvoiceMailbox().toHtmlEscaped()),
                              content);
    header->setWordWrap(true);
    header->setTextFormat(Qt::RichText);
    column->addWidget(header);
    column->addSpacing(24);
    column->addWidget(new QLabel(QStringLiteral("ACH CREDIT"), content));

    m_bankText = new TextController(m_value.bankName1, this);
    m_bankFocus = new FocusHandle(this);
    m_bank = sellerTextField(m_bankText, m_bankFocus, QStringLiteral("seller.payments.bankName"), QStringLiteral("Bank name"),
                             [self](const QString& t) {
                                 if (self)
                                     self->bankEdited(SellerBankField::bankName, t);
                             },
                             content);
    column->addWidget(sellerRow(QStringLiteral("Bank Name"), m_bank, true, content, m_bankFocus));
    m_routingText = new TextController(m_value.routingNo, this);
    m_routingFocus = new FocusHandle(this);
    m_routing = sellerTextField(m_routingText, m_routingFocus, QStringLiteral("seller.payments.routing"),
                                QStringLiteral("Bank routing number"),
                                [self](const QString& t) {
                                    if (self)
                                        self->bankEdited(SellerBankField::routing, t);
                                },
                                content, InputFormatters{std::make_shared<SellerDigitsFormatter>(9)});
    column->addWidget(sellerRow(QStringLiteral("Bank Routing Number"), m_routing, true, content, m_routingFocus));
    m_accountText = new TextController(m_value.accountNo, this);
    m_accountFocus = new FocusHandle(this);
    m_account = sellerTextField(m_accountText, m_accountFocus, QStringLiteral("seller.payments.account"),
                                QStringLiteral("Bank account number"),
                                [self](const QString& t) {
                                    if (self)
                                        self->bankEdited(SellerBankField::account, t);
                                },
                                content, InputFormatters{std::make_shared<SellerDigitsFormatter>(17)});
    column->addWidget(sellerRow(QStringLiteral("Bank Account Number"), m_account, true, content, m_accountFocus));
    // The host keeps its place in the column while rebuildEmails() replaces the input inside it,
    // so it needs its layout before that call.
    m_emailsHost = new QWidget(content);
    new QVBoxLayout(m_emailsHost);
    m_emailsHost->layout()->setContentsMargins(0, 0, 0, 0);
    rebuildEmails();
    column->addWidget(sellerRow(QStringLiteral("Remittance Email"), m_emailsHost, false, content));
    column->addStretch(1);

    m_shell = new SellerSettingsShell(container, router, SellerSettingsTab::payments, sellerScrollBody(content), this);
    sellerTabPage(this, m_shell);
    // Attached only now because both handlers use the field pointers created above.
    m_modelWatch = container.read(sellerSettingsProvider).listen([this](const auto&, const auto&) { reseed(); });
    m_errorWatch = container.read(sellerPaymentsFormErrorsProvider).listen([this](const auto&, const auto&) { refreshErrors(); });
    // Waits for the next turn of the event loop, so the constructor has returned before old errors
    // are cleared and a dialog may open.
    QTimer::singleShot(0, this, [self] {
        if (!self || !self->m_container)
            return;
        self->m_container->read(sellerPaymentsFormErrorsProvider).set(FormErrors{});
        launchDetached(QStringLiteral("SellerPaymentsTab.prompt"), self->promptForMissingDetails());
    });
    // The text equals the stored bank name, so nothing is edited; the call only registers the save
    // handle.
    bankEdited(SellerBankField::bankName, m_value.bankName1);
    m_value = m_baseline;
}

SellerPaymentsTabScreen::~SellerPaymentsTabScreen()
{
    unregisterSellerSaveHandleLater(m_container, this);
}

EmailTagInputInputs SellerPaymentsTabScreen::emailInputs(bool hasError)
{
    QPointer<SellerPaymentsTabScreen> self(this);
    EmailTagInputInputs inputs;
    inputs.maxEmails = 5;
    inputs.initialEmails = m_value.remittanceEmails;
    inputs.semanticLabel = QStringLiteral("Remittance email");
    inputs.onChanged = [self](const QStringList& list) {
        if (!self)
            return;
        // The list is written straight into m_value, and the call with the unchanged bank name
        // merely registers the handle. An email edit therefore leaves the account and routing
        // numbers as they are.
        self->m_value.remittanceEmails = list;
        self->bankEdited(SellerBankField::bankName, self->m_value.bankName1);
    };
    inputs.hasError = hasError;
    return inputs;
}

void SellerPaymentsTabScreen::rebuildEmails()
{
    // The replaced input is deleted once control is back in the event loop, in case it is still
    // handling an event.
    if (m_remittance)
        m_remittance->deleteLater();
    m_remittance = new EmailTagInput(
        emailInputs(m_container && m_container->read(sellerPaymentsFormErrorsProvider).state().contains(QStringLiteral("remittanceEmails"))),
        m_emailsHost);
    m_remittance->setObjectName(QStringLiteral("seller.payments.remittanceEmail"));
    m_emailsHost->layout()->addWidget(m_remittance);
}

void SellerPaymentsTabScreen::bankEdited(SellerBankField field, const QString& text)
{
    // A setText() made by the tab itself can come back through the field callback; without this
    // test it would be handled as a new edit while the first is still being applied.
    if (m_applying)
        return;
    // Picks the stored text of the edited field; a field that is neither the bank name nor the
    // routing number is taken as the account number.
    const QString current = field == SellerBankField::bankName ? m_value.bankName1
                            : field == SellerBankField::routing ? m_value.routingNo
                                                                : m_value.accountNo;
    // Only a real edit clears the other masked numbers (re-registering the handle passes the same text).
    if (text != current) {
        // The result can differ in numbers the user did not touch, so both number fields are
        // compared with it below and rewritten where they no longer match.
        m_value = seller::withBankEdit(m_value, field, text);
        m_applying = true;
        if (m_routingText->text() != m_value.routingNo)
            m_routingText->setText(m_value.routingNo);
        if (m_accountText->text() != m_value.accountNo)
            m_accountText->setText(m_value.accountNo);
        m_applying = false;
    }
    // Runs for unchanged text as well, which the constructor, the email callback, reseed() and
    // save() rely on.
    settings_form::registerTabSaveHandle(&registerSellerSaveHandleLater, m_container, this);
}

void SellerPaymentsTabScreen::reseed()
{
    if (!m_container || isDirty())
        return;
    const seller::PaymentsFormModel fresh = m_container->read(sellerSettingsProvider).state().payments;
    // A change in another part of the seller settings also triggers the listener; with the same
    // payments there is nothing to do.
    if (fresh == m_baseline)
        return;
    m_value = m_baseline = fresh;
    // With the flag set, bankEdited() ignores these writes, so the handle is registered once, by
    // the call at the end.
    m_applying = true;
    // A field that has the focus keeps its text, so it does not change while the user is in it.
    if (!m_bankFocus->hasFocus())
        m_bankText->setText(fresh.bankName1);
    if (!m_routingFocus->hasFocus())
        m_routingText->setText(fresh.routingNo);
    if (!m_accountFocus->hasFocus())
        m_accountText->setText(fresh.accountNo);
    m_applying = false;
    rebuildEmails();
    bankEdited(SellerBankField::bankName, m_value.bankName1);
}

void SellerPaymentsTabScreen::refreshErrors()
{
    if (!m_container)
        return;
    const FormErrors errors = m_container->read(sellerPaymentsFormErrorsProvider).state();
    m_bank->setHasError(errors.contains(QStringLiteral("bankName1")));
    m_routing->setHasError(errors.contains(QStringLiteral("routingNo")));
    m_account->setHasError(errors.contains(QStringLiteral("accountNo")));
    // The inputs are built from m_value, so refreshing the error mark passes on the addresses as
    // edited.
    if (m_remittance)
        m_remittance->setInputs(emailInputs(errors.contains(QStringLiteral("remittanceEmails"))));
}

QCoro::Task<bool> SellerPaymentsTabScreen::save()
{
    // A tab without edits also returns false, so false does not have to mean that a save was tried
    // and failed.
    if (!m_container || !isDirty())
        co_return false;
    // Both are held in the coroutine frame, because the tab or the container may be destroyed
    // during the await and must be tested before any member is used.
    QPointer<SellerPaymentsTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    const bool ok = co_await container->read(sellerSettingsProvider).savePayments(m_value);
    if (!self || !container)
        co_return ok;
    if (ok) {
        // The full numbers are dropped: the fields show the backend's masked ones.
        const seller::PaymentsFormModel fresh = container->read(sellerSettingsProvider).state().payments;
        m_value = m_baseline = fresh;
        m_applying = true;
        // Unlike reseed(), this replaces the text even in a focused field, so a full number just
        // typed does not stay visible.
        m_bankText->setText(fresh.bankName1);
        m_routingText->setText(fresh.routingNo);
        m_accountText->setText(fresh.accountNo);
        m_applying = false;
        bankEdited(SellerBankField::bankName, m_value.bankName1);
        co_return true;
    }
    const std::optional<QString> message = container->read(sellerPaymentsSaveErrorProvider).state();
    if (message) {
        // The message is cleared before the dialog opens, so it is reported once; the local copy
        // keeps the text for the dialog.
        container->read(sellerPaymentsSaveErrorProvider).set(std::nullopt);
        co_await showSettingsError(self, *message);
    }
    co_return false;
}

QCoro::Task<void> SellerPaymentsTabScreen::promptForMissingDetails()
{
    // The prompt appears at most once in the lifetime of this tab object.
    if (m_prompted || !m_container)
        co_return;
    QPointer<SellerPaymentsTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    // A copy is taken, so the decisions below rest on one state of the settings.
    const SellerSettingsModel model = container->read(sellerSettingsProvider).state();
    const bool noAddress = model.company.address.line1.isEmpty();
    const bool noPhone = model.user.phone.isEmpty();
    if (!noAddress && !noPhone)
        co_return;
    // Set before the dialog is awaited, so a second call made while it is open returns at once.
    m_prompted = true;
    // A missing address decides both text and target: with an empty first address line the prompt
    // names address and phone, even if a phone is stored, and leads to the company tab. With only
    // the phone missing it names the phone and leads to the user tab.
    const QString prompt = noAddress ? QStringLiteral("Please update your company address and phone number")
                                     : QStringLiteral("Please update your phone number");
    co_await showSettingsInfo(self, prompt);
    // If the tab was destroyed while the dialog was open, the user is not moved anywhere.
    if (!self)
        co_return;
    // The lambda gets the router's own address, so it does not need to go through the tab to
    // navigate.
    AppRouter* router = &m_router;
    const QString target = noAddress ? QStringLiteral("/seller-settings/company") : QStringLiteral("/seller-settings/user");
    // Navigation can remove this tab, so it starts only after this coroutine has left it. With
    // self as the context object, the call is dropped if the tab is destroyed before then.
    QTimer::singleShot(0, self, [router, target] { router->go(target); });
}

} // namespace ferrolyn
