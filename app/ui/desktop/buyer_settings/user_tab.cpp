/*
 * Builds the buyer's user page and the dialog that confirms a new e-mail address with a one-time
 * code. Typing goes into a `UserTabController`, and `scheduleHandle` registers a dirty check and a
 * save routine for it. That save runs through `m_ports`, the callbacks that validate, commit, ask,
 * verify and log out, so the controller needs no widgets. An e-mail change has a fixed order:
 * confirm, request a code, run the dialog, show success, log out. The flag in
 * `selfInitiatedSecurityChangeProvider` spans part of it: raised when a code is checked, lowered
 * on failure, on closing without a result, or just before the logout.
 */
#include "ui/desktop/buyer_settings/user_tab.h"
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

namespace buyer_settings_tabs_detail {

// The e-mail change's code dialog: the verified address, or none when closed.
QCoro::Task<std::optional<QString>> runOtpDialog(QPointer<QWidget> parent, QPointer<ProviderContainer> container, QString email)
{
    // A missing parent or container gives the same result as a cancelled dialog, so callers have
    // one case to handle.
    if (!parent || !container)
        co_return std::nullopt;
    // Guarded, because the dialog deletes itself on close and the replies awaited below may arrive
    // after that.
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
    // Zero to six digits are accepted, so an incomplete code such as "123" can be submitted too;
    // the empty case is caught by the handlers below.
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
    // Shared ownership, because the button handlers and the coroutines they launch hold these as
    // well and can still be running when this function has returned.
    auto result = std::make_shared<std::optional<QString>>();
    auto busy = std::make_shared<bool>(false);
    QObject::connect(code, &QLineEdit::textChanged, dialog, [verify, message, code, busy](const QString& text) {
        message->setStyleSheet(QString());
        // Typing wipes an error but leaves a notice such as "Verification code resent." in place;
        // the `isError` property tells the two apart.
        if (message->property("isError").toBool())
            message->clear();
        verify->setEnabled(!text.isEmpty() && !*busy);
        Q_UNUSED(code);
    });
    auto textFor = [](const EmailChangeResult& r) {
        // The backend's own message wins for known field errors; the rest map to fixed texts, and
        // a result without an error code ends up at the generic one.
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
    auto doVerify = [dialog, container, email, code, message, verify, busy, result, textFor]() {
        // Disabling the button is not enough, since the Enter key reaches this handler directly.
        // The busy check keeps a second Enter from sending the code twice.
        if (*busy || code->text().trimmed().isEmpty() || !container)
            return;
        *busy = true;
        verify->setEnabled(false);
        // Raised before the request goes out, so it is already set while the backend works on the
        // change. On success it stays raised until `finishEmailChange`.
        container->read(selfInitiatedSecurityChangeProvider).set(true);
        launch(QStringLiteral("UserTab.verify"), [dialog, container, email, code, message, verify, busy, result, textFor]() -> QCoro::Task<void> {
            const EmailChangeResult r = co_await container->read(emailChangeProvider).verify(email, code->text().trimmed());
            // `code`, `message` and `verify` are plain pointers to children of the dialog, so the
            // dialog has to be checked after the wait and before touching them.
            if (!dialog || !container)
                co_return;
            *busy = false;
            // The result is stored before `accept`, because closing completes `closed`, and the
            // code waiting on it reads the result. If the reply names no address, the one the
            // dialog was opened with is used.
            if (r.ok) {
                *result = r.emailId.value_or(email);
                dialog->accept();
                co_return;
            }
            container->read(selfInitiatedSecurityChangeProvider).set(false);
            // The field stays editable during the check, so the button follows the text as it is
            // now.
            verify->setEnabled(!code->text().isEmpty());
            message->setProperty("isError", true);
            message->setStyleSheet(QStringLiteral("color:#FF5A5F;"));
            message->setText(textFor(r));
        });
    };
    QObject::connect(verify, &QPushButton::clicked, dialog, doVerify);
    QObject::connect(code, &QLineEdit::returnPressed, dialog, doVerify);
    QObject::connect(resend, &QPushButton::clicked, dialog, [dialog, container, email, code, message, busy, textFor] {
        // Resending and checking share one busy flag, so neither starts while the other is waiting
        // for its reply.
        if (*busy || !container)
            return;
        *busy = true;
        launch(QStringLiteral("UserTab.resend"), [dialog, container, email, code, message, busy, textFor]() -> QCoro::Task<void> {
            const EmailChangeResult r = co_await container->read(emailChangeProvider).resend(email);
            if (!dialog)
                co_return;
            *busy = false;
            // Cleared before the message is set: clearing fires the text handler above, which
            // would erase an error text that was already marked as one.
            code->clear();
            message->setProperty("isError", !r.ok);
            message->setText(r.ok ? QStringLiteral("Verification code resent.") : textFor(r));
        });
    });
    Completer<void> closed;
    // `finished` is emitted for accepting and rejecting alike, so the wait below ends either way,
    // and `result` tells the two outcomes apart.
    QObject::connect(dialog, &QDialog::finished, dialog, [closed]() mutable { closed.complete(); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    co_await closed;
    // A dialog closed while its check ran must not leave the flag raised.
    if (!*result && container)
        container->read(selfInitiatedSecurityChangeProvider).set(false);
    co_return *result;
}

} // namespace buyer_settings_tabs_detail

// Makes the dialog available outside the detail namespace. It checks and resends codes but doesn't
// request the first one, so the caller has to do that beforehand, as `verifyEmailChange` below
// does.
QCoro::Task<std::optional<QString>> runEmailChangeCodeDialog(QPointer<QWidget> parent, QPointer<ProviderContainer> container,
                                                             QString email)
{
    co_return co_await buyer_settings_tabs_detail::runOtpDialog(parent, container, std::move(email));
}

using namespace buyer_settings_tabs_detail;

// ---- User ----

UserTabScreen::UserTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container), m_router(router)
{
    // Held by a shared pointer so that a running save can keep the controller alive after the page
    // is gone. It starts from the settings as they are in the provider now.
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

    // The callbacks below capture this guarded pointer rather than `this`, since several of them
    // continue after a wait during which the page may have been closed.
    QPointer<UserTabScreen> self(this);
    m_emailText = new TextController(v.email, this);
    m_emailFocus = new FocusHandle(this);
    FormInputOptions email;
    email.keyboardType = KeyboardKind::Email;
    email.semanticsLabel = QStringLiteral("Email address");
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
    QPointer<ProviderContainer> owner(&container);
    m_password = new SettingsChangePasswordChip([self, owner] {
        if (self && owner)
            launchDetached(QStringLiteral("UserTab.changePassword"), showChangePasswordDialog(*owner, self->m_router, self));
    }, content);
    m_password->setObjectName(QStringLiteral("user.password"));
    // The third argument is true for each row except the last. Without the phone row the password
    // row is the last one, hence `!zdx`.
    rows->addWidget(new SettingsFormRow(QStringLiteral("Your Password"), m_password, !zdx, content));
    // For this tenant the phone members stay null, which is why `refreshFields` and
    // `refreshErrors` test them first.
    if (!zdx) {
        m_phoneText = new TextController(formatPhoneDigits(v.phoneDigits), this);
        m_phoneFocus = new FocusHandle(this);
        FormInputOptions phone;
        phone.keyboardType = KeyboardKind::Phone;
        phone.semanticsLabel = QStringLiteral("Phone number");
        phone.onChanged = [self](const QString& text) {
            if (!self)
                return;
            // The controller gets the text as typed, ahead of the reformatting, so the dirty state
            // doesn't wait for the rewrite.
            self->m_controller->setPhone(text);
            const QString formatted = formatPhoneDigits(text);
            // The rewrite is put off to the next event loop turn, because this code runs inside
            // the field's own change callback. Text that already has its formatted shape is left
            // alone, which also keeps a rewrite from triggering another one.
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
    // The ports hold a guarded container; once it is gone, validation and commit both report
    // false, and the save can't pass.
    m_ports.validate = [guarded](const UserFormModel& m) {
        return guarded && guarded->read(buyerSettingsActionsProvider).validateUser(m);
    };
    // The model is taken by value, so the coroutine owns its copy for as long as the commit is
    // waiting.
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
        // The page may be closed while the question is open; a yes then no longer counts.
        co_return yes && self;
    };
    // Requests the code first and opens the dialog only if the backend accepted the request. Each
    // early exit returns no address, the same as a cancelled dialog.
    m_ports.verifyEmailChange = [self, guarded](QString newEmail) -> QCoro::Task<std::optional<QString>> {
        if (!self || !guarded)
            co_return std::nullopt;
        const EmailChangeResult requested = co_await guarded->read(emailChangeProvider).request(newEmail);
        // Checked again after the wait, as both the page and the container may have gone in the
        // meantime.
        if (!self || !guarded)
            co_return std::nullopt;
        if (!requested.ok) {
            const QString text = settings_form::emailChangeRequestMessage(requested, kBuyerSettingsGenericError);
            // Awaited, so the save doesn't end until the user has been shown why no code was sent.
            co_await showSettingsError(self, text);
            co_return std::nullopt;
        }
        co_return co_await runOtpDialog(self.data(), guarded, newEmail);
    };
    // The order matters: the success message gets its five seconds first, then the flag is
    // lowered, and the logout and the move to the login page come last.
    m_ports.finishEmailChange = [self, guarded]() -> QCoro::Task<void> {
        if (!self || !guarded)
            co_return;
        co_await showSettingsSuccess(self, QStringLiteral("Email Changed Successfully"), std::chrono::milliseconds(5000));
        if (!self || !guarded)
            co_return;
        guarded->read(selfInitiatedSecurityChangeProvider).set(false);
        AppRouter* router = &self->m_router;
        co_await performSecurityLogout(*guarded);
        // Navigation happens only if the page has survived the logout.
        if (self)
            router->go(QStringLiteral("/login"));
    };

    m_modelWatch = container.read(buyerSettingsProvider).listen([this](const BuyerSettingsState&, const BuyerSettingsState& next) {
        // A state that isn't loaded yet is skipped, so its placeholder values can't replace what
        // the form holds.
        if (!next.loaded)
            return;
        // `applyRemote` reports which fields took a new server value, and just those are
        // rewritten. The notice is set or cleared on each update, so it disappears once the
        // controller no longer sees a conflict.
        refreshFields(m_controller->applyRemote(next.model.user).reseeded);
        m_shell->setNotice(m_controller->serverChangedUnderneath() ? kServerChangedNotice : QString());
        scheduleHandle();
    });
    m_errorWatch = container.read(userFormErrorsProvider).listen([this](const auto&, const auto&) { refreshErrors(); });
    // Clears errors left in the provider by an earlier visit, after construction has finished.
    // With `this` as context the call is dropped if the page is destroyed first.
    QTimer::singleShot(0, this, [this] {
        if (m_container)
            m_container->read(userFormErrorsProvider).set(FormErrors{});
    });
    scheduleHandle();
}

UserTabScreen::~UserTabScreen()
{
    *m_alive = false;
    // Uses `this` as the key, the same one `scheduleHandle` registers under, so the registration
    // can be matched to this page.
    unregisterSaveHandleLater(m_container, this);
}

// The numbers name the fields: 0 is the e-mail, 1 the phone. A field that has the focus is
// skipped, so an update from the server can't replace text or move the cursor while the user is
// typing.
void UserTabScreen::refreshFields(const QList<int>& fields)
{
    const UserTabValue& v = m_controller->value();
    if (fields.contains(0) && !m_emailFocus->hasFocus() && m_emailText->text() != v.email)
        m_emailText->setText(v.email);
    if (fields.contains(1) && m_phoneText && !m_phoneFocus->hasFocus())
        m_phoneText->setText(formatPhoneDigits(v.phoneDigits));
}

void UserTabScreen::refreshErrors()
{
    if (!m_container)
        return;
    const FormErrors errors = m_container->read(userFormErrorsProvider).state();
    // Sets the mark both ways, so an error that has left the provider also disappears from the
    // field.
    m_email->setHasError(errors.contains(QStringLiteral("email")));
    if (m_phone)
        m_phone->setHasError(errors.contains(QStringLiteral("phone")));
}

// Called after construction, after edits, after server updates and after a save, so that the
// registered dirty state keeps up with the controller.
void UserTabScreen::scheduleHandle()
{
    QPointer<UserTabScreen> self(this);
    // Weak, so that the registered check doesn't keep the controller alive; once it is gone the
    // page counts as unchanged.
    std::weak_ptr<UserTabController> weak = m_controller;
    registerSaveHandleLater(
        m_container, this, [weak] { return weak.lock() && weak.lock()->isDirty(); },
        [self]() -> QCoro::Task<bool> {
            if (!self)
                co_return false;
            // The controller and a copy of the ports are held locally, because the page that owns
            // them may be destroyed while the save is waiting.
            std::shared_ptr<UserTabController> controller = self->m_controller;
            const UserTabController::Ports ports = self->m_ports;
            const bool ok = co_await controller->save(ports);
            if (self) {
                // A save can change the stored values, so both fields are brought in line with the
                // controller before the handle is registered anew.
                self->refreshFields({0, 1});
                self->scheduleHandle();
            }
            co_return ok;
        });
}

} // namespace ferrolyn
