/*
 * Builds a seller's user form and carries its edits to the server, along with a modal dialog for
 * changing the password. Each edit updates a plain member and registers the save handle again, and
 * dirtiness is judged by comparing those members with the last saved model. Saving takes one of
 * two routes: an unchanged e-mail commits the model directly, while a changed one needs a
 * confirmation, a request and a code before it ends in a logout. The coroutines check their
 * guarded pointers after a wait before they touch the tab or the container again.
 */
#include "ui/desktop/seller_settings/seller_user_tab.h"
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

// ---- User ----------------------------------------------------------------

SellerUserTabScreen::SellerUserTabScreen(ProviderContainer& container, AppRouter& router, QWidget* parent)
    : QWidget(parent), m_container(&container), m_router(router)
{
    // Callbacks and coroutines started here can outlive the tab, so they hold this guarded pointer
    // and test it before use.
    QPointer<SellerUserTabScreen> self(this);
    // The model as it stands now becomes the baseline for isDirty(), and the fields below are
    // filled from it.
    m_initial = container.read(sellerSettingsProvider).state().user;
    m_email = m_initial.emailId;
    // The phone is held as bare digits and formatted just for display, so punctuation in the field
    // plays no part in the comparison with the saved number.
    m_phoneDigits = digitsOnly(m_initial.phone);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* type = new SettingsReadOnlyDisplay(QStringLiteral("Seller"), QStringLiteral("User type"), content);
    type->setObjectName(QStringLiteral("seller.user.userType"));
    rows->addWidget(sellerRow(QStringLiteral("User Type"), type, true, content));
    auto* names = new QWidget(content);
    auto* nameRow = new QHBoxLayout(names);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->setSpacing(8);
    m_first = new SettingsReadOnlyDisplay(m_initial.firstName, QStringLiteral("First name"), names);
    m_first->setObjectName(QStringLiteral("seller.user.firstName"));
    m_last = new SettingsReadOnlyDisplay(m_initial.lastName, QStringLiteral("Last name"), names);
    m_last->setObjectName(QStringLiteral("seller.user.lastName"));
    nameRow->addWidget(m_first, 1);
    nameRow->addWidget(m_last, 1);
    rows->addWidget(sellerRow(QStringLiteral("Your First & Last Name"), names, true, content));

    m_emailText = new TextController(m_email, this);
    m_emailFocus = new FocusHandle(this);
    m_emailField = sellerTextField(m_emailText, m_emailFocus, QStringLiteral("seller.user.email"), QStringLiteral("Email address"),
                                   [self](const QString& text) {
                                       if (!self)
                                           return;
                                       // The text is stored as typed. Trimming waits until save()
                                       // asks for the new address, so a trailing space already
                                       // counts as an edit.
                                       self->m_email = text;
                                       self->reset();
                                   },
                                   content);
    rows->addWidget(sellerRow(QStringLiteral("Your Email Address"), m_emailField, true, content, m_emailFocus));

    m_password = new QPushButton(QStringLiteral("Change Password"), content);
    m_password->setObjectName(QStringLiteral("seller.user.password"));
    m_password->setAccessibleName(QStringLiteral("Change password"));
    m_password->setCursor(Qt::PointingHandCursor);
    connect(m_password, &QPushButton::clicked, this, [self] {
        if (self)
            launchDetached(QStringLiteral("SellerUserTab.changePassword"), self->changePassword());
    });
    rows->addWidget(sellerRow(QStringLiteral("Your Password"), m_password, true, content));

    m_phoneText = new TextController(seller::formatPhone(m_phoneDigits), this);
    m_phoneFocus = new FocusHandle(this);
    m_phone = sellerTextField(m_phoneText, m_phoneFocus, QStringLiteral("seller.user.phone"), QStringLiteral("Phone number"),
                              [self](const QString& text) {
                                  if (!self)
                                      return;
                                  self->m_phoneDigits = digitsOnly(text);
                                  self->reset();
                              },
                              content, InputFormatters{std::make_shared<SellerPhoneFormatter>()});
    rows->addWidget(sellerRow(QStringLiteral("Your Phone Number"), m_phone, false, content, m_phoneFocus));
    rows->addStretch(1);

    m_shell = new SellerSettingsShell(container, router, SellerSettingsTab::user, sellerScrollBody(content), this);
    sellerTabPage(this, m_shell);
    // The baseline moves before the edited copies do, and reset() runs last, so the save handle is
    // registered against a form that is clean again. The read-only names are refreshed here as
    // well, since they have no edited copy of their own.
    m_modelWatch = container.read(sellerSettingsProvider).listen([this](const SellerSettingsModel&, const SellerSettingsModel& next) {
        // Server changes are taken only while nothing is edited.
        if (isDirty() || next.user == m_initial)
            return;
        m_initial = next.user;
        m_first->setValue(next.user.firstName);
        m_last->setValue(next.user.lastName);
        m_email = next.user.emailId;
        m_phoneDigits = digitsOnly(next.user.phone);
        if (!m_emailFocus->hasFocus())
            m_emailText->setText(m_email);
        if (!m_phoneFocus->hasFocus())
            m_phoneText->setText(seller::formatPhone(m_phoneDigits));
        reset();
    });
    m_errorWatch = container.read(sellerUserFormErrorsProvider).listen([this](const auto&, const auto&) { refreshErrors(); });
    // Errors left in the shared provider by an earlier visit are cleared on the next pass of the
    // event loop, after construction has finished. The tab is the timer's context object, so the
    // call is dropped if the tab is destroyed first.
    QTimer::singleShot(0, this, [self] {
        if (self && self->m_container)
            self->m_container->read(sellerUserFormErrorsProvider).set(FormErrors{});
    });
    // The first registration comes last, when the fields and the baseline it depends on are in
    // place.
    reset();
}

SellerUserTabScreen::~SellerUserTabScreen()
{
    // The handle refers to this tab, so it has to be withdrawn when the tab goes away.
    unregisterSellerSaveHandleLater(m_container, this);
}

bool SellerUserTabScreen::isDirty() const
{
    // Both phone values are compared as digits, so a saved number that merely carries other
    // punctuation does not make the form dirty. The e-mail is compared exactly, including case and
    // spaces.
    return m_email != m_initial.emailId || m_phoneDigits != digitsOnly(m_initial.phone);
}

void SellerUserTabScreen::reset()
{
    // Leaves the values alone and just registers the save handle anew. Call it after each change
    // to the edited members or to m_initial, because either can change the answer of isDirty().
    settings_form::registerTabSaveHandle(&registerSellerSaveHandleLater, m_container, this);
}

void SellerUserTabScreen::refreshErrors()
{
    // Both fields are set on each call, so an error that has left the map is also removed from its
    // field. The keys "email" and "phone" must match those used by the code that fills the
    // provider.
    if (!m_container)
        return;
    const FormErrors errors = m_container->read(sellerUserFormErrorsProvider).state();
    m_emailField->setHasError(errors.contains(QStringLiteral("email")));
    m_phone->setHasError(errors.contains(QStringLiteral("phone")));
}

QCoro::Task<bool> SellerUserTabScreen::save()
{
    // Returns true once the change has gone through, and false when it was rejected, declined or
    // abandoned. The tab may be destroyed at each wait below.
    if (!m_container)
        co_return false;
    // Both pointers are copied into the coroutine frame before the first wait, because reading
    // m_container after the tab is gone would touch freed memory.
    QPointer<SellerUserTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    SellerSettingsNotifier& settings = container->read(sellerSettingsProvider);
    // Starts from the notifier's current model so that fields this form does not edit, such as the
    // names, keep their values.
    seller::UserFormModel model = settings.state().user;
    model.emailId = m_email;
    model.phone = m_phoneDigits;
    // Validation comes before both routes, so an invalid form opens no question and sends no
    // request.
    if (!settings.validateUser(model))
        co_return false;
    // An untouched e-mail needs neither a code nor a logout, so the model is committed in one
    // step.
    if (m_email == m_initial.emailId) {
        const bool ok = co_await settings.commitUser(model);
        // The commit has been decided by now, so its result is still reported when the tab has
        // closed. Just the update of the form is skipped.
        if (!self || !container)
            co_return ok;
        if (ok) {
            // The baseline is read back from the notifier instead of being copied from the form,
            // so it matches what the notifier holds after the commit.
            m_initial = container->read(sellerSettingsProvider).state().user;
            m_email = m_initial.emailId;
            m_phoneDigits = digitsOnly(m_initial.phone);
            reset();
        } else {
            co_await showSellerSaveError(self.data(), container);
        }
        co_return ok;
    }
    // From here on the e-mail differs from the saved one, and going ahead ends the session, so the
    // user is asked first.
    const bool yes = co_await askSettingsYesNo(
        self, QStringLiteral("Are you sure you want to change your email? You will get logged out from all devices."));
    if (!self || !container)
        co_return false;
    if (!yes) {
        // The notifier has to drop its edits before its state is read, or the rejected values
        // would become the new baseline. Members and visible text are then both put back, which
        // leaves the form clean.
        container->read(sellerSettingsProvider).discardUserToSaved();
        m_initial = container->read(sellerSettingsProvider).state().user;
        m_email = m_initial.emailId;
        m_phoneDigits = digitsOnly(m_initial.phone);
        m_emailText->setText(m_email);
        m_phoneText->setText(seller::formatPhone(m_phoneDigits));
        reset();
        co_return false;
    }
    // The trimmed address goes to both the request and the code dialog, so they refer to the same
    // string even if the field changes during the waits.
    const QString newEmail = m_email.trimmed();
    const EmailChangeResult requested = co_await container->read(emailChangeProvider).request(newEmail);
    if (!self || !container)
        co_return false;
    if (!requested.ok) {
        const QString text = settings_form::emailChangeRequestMessage(requested, kSellerSettingsGenericError);
        co_await showSettingsError(self, text);
        co_return false;
    }
    // The address changes hands here: the dialog yields the verified one, or nothing if the user
    // gives up, in which case the form keeps its edit and stays dirty.
    const std::optional<QString> verified = co_await runEmailChangeCodeDialog(self.data(), container, newEmail);
    if (!verified || !self || !container)
        co_return false;
    // Baseline and edited value both take the verified address, so the e-mail no longer counts as
    // an edit.
    m_initial.emailId = *verified;
    m_email = *verified;
    reset();
    // The message closes by itself after 5000 ms, or sooner with "Ok", and the logout waits for
    // it.
    co_await showSettingsSuccess(self, QStringLiteral("Email Changed Successfully"), std::chrono::milliseconds(5000));
    // The e-mail has already been changed at this point, so a vanished tab still reports success.
    if (!self || !container)
        co_return true;
    container->read(selfInitiatedSecurityChangeProvider).set(false);
    // The router's address is taken before the logout wait, so that reaching it later does not go
    // through a member of the tab.
    AppRouter* router = &m_router;
    co_await performSecurityLogout(*container);
    if (self)
        router->go(QStringLiteral("/login"));
    co_return true;
}

// The change-password dialog: true once the password was changed.
QCoro::Task<bool> runSellerPasswordDialog(QPointer<QWidget> parent, QPointer<ProviderContainer> container, AppRouter* router)
{
    // Without a window to sit on or a container to read from, no dialog opens and the caller sees
    // an unchanged password.
    if (!parent || !container)
        co_return false;
    // The dialog deletes itself on close, so this pointer and its copies in the callbacks become
    // null instead of dangling.
    QPointer<QDialog> dialog = new QDialog(parent->window());
    dialog->setModal(true);
    dialog->setObjectName(QStringLiteral("seller.user.passwordDialog"));
    dialog->setStyleSheet(QStringLiteral("QDialog{background:#171A20;} QLabel{color:white;}"));
    dialog->setMaximumWidth(789);
    auto* column = new QVBoxLayout(dialog);
    column->setContentsMargins(40, 56, 40, 56);
    column->addWidget(new QLabel(container->read(clientConfigProvider).state().name.toUpper(), dialog), 0, Qt::AlignHCenter);
    column->addWidget(new QLabel(QStringLiteral("CHANGE YOUR PASSWORD"), dialog), 0, Qt::AlignHCenter);
    // These two flags are shared because the submit coroutine can still be running after the
    // dialog has closed and this function has returned. The first blocks a second submit, the
    // second carries the outcome out.
    auto busy = std::make_shared<bool>(false);
    auto changed = std::make_shared<bool>(false);
    ChangePasswordForm* form = nullptr;
    auto inputs = std::make_shared<ChangePasswordFormInputs>();
    inputs->showCurrentPasswordField = true;
    inputs->showForgotPasswordLink = true;
    inputs->submitLabel = QStringLiteral("SAVE PASSWORD");
    // The form needs inputs to be constructed, but the callbacks need a pointer to the form. It is
    // therefore built from a first set of inputs and given the complete set by setInputs() further
    // down.
    form = new ChangePasswordForm(*inputs, dialog);
    QPointer<ChangePasswordForm> guardedForm(form);
    // The form's callbacks hold the inputs weakly: the inputs own those callbacks.
    const std::weak_ptr<ChangePasswordFormInputs> weakInputs = inputs;
    // Typing in the current-password field clears its old error. The form receives the changed
    // inputs on the next pass of the event loop, after this callback has returned to it.
    inputs->onCurrentPasswordChanged = [weakInputs, guardedForm](const QString&) {
        const std::shared_ptr<ChangePasswordFormInputs> inputs = weakInputs.lock();
        if (inputs && guardedForm && inputs->currentPasswordError) {
            inputs->currentPasswordError.reset();
            QTimer::singleShot(0, guardedForm, [inputs, guardedForm] {
                if (guardedForm)
                    guardedForm->setInputs(*inputs);
            });
        }
    };
    inputs->onForgotPassword = [dialog, container, router] {
        // The values are passed as parameters and not captured. A coroutine copies its parameters
        // into its frame, whereas captures live in the lambda object, which is destroyed when this
        // callback returns while the coroutine may still be suspended.
        auto leave = [](QPointer<QDialog> d, QPointer<ProviderContainer> c, AppRouter* r) -> QCoro::Task<void> {
            const bool yes = co_await askSettingsYesNo(d, QStringLiteral("Are you sure you want to leave and reset your password?"));
            if (!yes || !d || !c)
                co_return;
            // The dialog is closed as rejected, so the outer coroutine ends with false and shows
            // no success message. Navigation comes before the logout wait.
            d->reject();
            r->go(QStringLiteral("/forgot-password"));
            co_await performSecurityLogout(*c);
        };
        launchDetached(QStringLiteral("SellerUserTab.forgotPassword"), leave(dialog, container, router));
    };
    inputs->onSubmit = [dialog, container, busy, changed, weakInputs, guardedForm](const QString& current, const QString& password,
                                                                                   const QString& confirm) {
        const std::shared_ptr<ChangePasswordFormInputs> inputs = weakInputs.lock();
        // A second press while a change is running is dropped, so one dialog has at most one
        // request under way.
        if (*busy || !container || !inputs)
            return;
        // Parameters replace captures for the same lifetime reason as in the forgot-password
        // handler.
        auto run = [](QPointer<QDialog> d, QPointer<ProviderContainer> c, std::shared_ptr<bool> isBusy,
                      std::shared_ptr<bool> done, std::shared_ptr<ChangePasswordFormInputs> in,
                      QPointer<ChangePasswordForm> f, QString cur, QString pw, QString conf) -> QCoro::Task<void> {
            *isBusy = true;
            // Errors from the previous attempt are removed and the form is told it is submitting
            // before the request starts.
            in->isSubmitting = true;
            in->currentPasswordError.reset();
            in->newPasswordError.reset();
            if (f)
                f->setInputs(*in);
            // Raised before the request, so that the flag is already set if news of the change
            // arrives ahead of the reply. A failure lowers it below, while a success leaves it up
            // for changePassword() to lower.
            c->read(selfInitiatedSecurityChangeProvider).set(true);
            // The argument order differs from that of onSubmit: the confirmation comes first, then
            // the current password, then the new one. All three are strings, so the compiler would
            // not notice a swap.
            const ChangePasswordResult r = co_await c->read(changePasswordProvider).changePassword(conf, cur, pw);
            // When the dialog was closed during the request, the end of the outer function deals
            // with the flag.
            if (!d || !c)
                co_return;
            // The outcome is recorded before accept(), because closing the dialog wakes the outer
            // coroutine, which reads it.
            if (r.ok) {
                *done = true;
                d->accept();
                co_return;
            }
            c->read(selfInitiatedSecurityChangeProvider).set(false);
            *isBusy = false;
            in->isSubmitting = false;
            // Errors about one password go to the matching field. A wrong current password marks
            // the first field; a repeated, mismatched or rule-breaking new one marks the second.
            // The rest have no field and fall through to the dialog below.
            const QString text = r.message.value_or(kSellerSettingsGenericError);
            if (r.error == ChangePasswordError::wrongCurrentPassword)
                in->currentPasswordError = text;
            else if (r.error == ChangePasswordError::samePassword || r.error == ChangePasswordError::mismatch
                     || r.error == ChangePasswordError::passwordRule)
                in->newPasswordError = text;
            if (f)
                f->setInputs(*in);
            // Reached with both fields unmarked, for example after a rate limit or a lost
            // connection. These have fixed texts, and other errors show the generic one instead of
            // the message from the result.
            if (!in->currentPasswordError && !in->newPasswordError) {
                const QString shown = r.error == ChangePasswordError::rateLimited
                                          ? QStringLiteral("Too many attempts. Please try again in a few minutes.")
                                      : r.error == ChangePasswordError::network
                                          ? QStringLiteral("No internet connection. Please try again.")
                                          : kSellerSettingsGenericError;
                co_await showSettingsError(d, shown);
            }
        };
        launchDetached(QStringLiteral("SellerUserTab.savePassword"),
                       run(dialog, container, busy, changed, inputs, guardedForm, current, password, confirm));
    };
    form->setInputs(*inputs);
    column->addWidget(form);
    Completer<void> closed;
    // QDialog emits finished for accept and reject alike, so the wait below ends however the
    // dialog is closed.
    QObject::connect(dialog, &QDialog::finished, dialog, [closed]() mutable { closed.complete(); });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, unlike exec(), so no nested event loop runs and the coroutine simply
    // suspends until the dialog has finished.
    dialog->open();
    co_await closed;
    // A dialog closed while its change ran must not leave the flag raised.
    if (!*changed && container)
        container->read(selfInitiatedSecurityChangeProvider).set(false);
    co_return *changed;
}

QCoro::Task<void> SellerUserTabScreen::changePassword()
{
    // The same precaution as in save(): everything needed after a wait is copied into the frame
    // first.
    QPointer<SellerUserTabScreen> self(this);
    QPointer<ProviderContainer> container = m_container;
    AppRouter* router = &m_router;
    const bool changed = co_await runSellerPasswordDialog(self.data(), container, router);
    if (!changed || !self || !container)
        co_return;
    // The user gets up to 5 seconds to read the message before being logged out.
    co_await showSettingsSuccess(self, QStringLiteral("Password Changed Successfully"), std::chrono::milliseconds(5000));
    if (!self || !container)
        co_return;
    // The flag, still raised from the successful submit, is lowered once the message has closed
    // and before the logout begins.
    container->read(selfInitiatedSecurityChangeProvider).set(false);
    co_await performSecurityLogout(*container);
    if (self)
        router->go(QStringLiteral("/login"));
}

} // namespace ferrolyn
