/*
 * Runs a password change in a modal layer and carries its outcome through to logout and
 * navigation. The form calls savePassword or forgotPassword, which reach the account code and the
 * message dialogs only through the Ports functions, and both end in finish, as does dismiss. The
 * finished signal then resumes showChangePasswordDialog, which closes the layer and picks the next
 * route. A shared self-initiated flag is raised before the request, lowered on failure or closing,
 * and left up after a success until the success message has been shown.
 */
#include "ui/desktop/change_password/change_password_dialog.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/router/app_router.h"
#include "features/account/account_notifiers.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "ui/desktop/settings_form/settings_dialog_layer.h"
#include "ui/desktop/settings_form/settings_dialogs.h"
#include "ui/desktop/common/change_password_form.h"
#include "ui/shared/blur.h"
#include "ui/responsive/ui_scale.h"

#include <QCoroSignal>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include <chrono>

namespace ferrolyn {

namespace change_password_dialog_detail {

const QString kPasswordGenericError = QStringLiteral("Something went wrong. Please try again in sometime");

} // namespace change_password_dialog_detail

using namespace change_password_dialog_detail;

TextStyle changePasswordTitleStyle(double size)
{
    TextStyle s;
    s.family = QStringLiteral("Syncopate");
    s.pixelSize = size;
    s.weight = 700;
    return s;
}

// Sorts a result into at most one of three places, and a successful result gives an empty view.
// For example, wrongCurrentPassword with the message "Nope" sets currentPasswordError to "Nope",
// while rateLimited with the same message ignores it and fills dialogText with its fixed sentence.
ChangePasswordFailureView changePasswordFailureView(const ChangePasswordResult& result)
{
    ChangePasswordFailureView view;
    if (result.ok)
        return view;
    // An absent message and an empty one are treated alike, so a field error is never blank and
    // the field still shows that it failed.
    const QString message = result.message && !result.message->isEmpty() ? *result.message : kPasswordGenericError;
    // A failure that carries no error code is handled as unknown and ends in the generic dialog.
    switch (result.error.value_or(ChangePasswordError::unknown)) {
    case ChangePasswordError::wrongCurrentPassword:
        view.currentPasswordError = message;
        break;
    case ChangePasswordError::samePassword:
    case ChangePasswordError::mismatch:
    case ChangePasswordError::passwordRule:
        view.newPasswordError = message;
        break;
    case ChangePasswordError::rateLimited:
        view.dialogText = QStringLiteral("Too many attempts. Please try again in a few minutes.");
        break;
    case ChangePasswordError::network:
        view.dialogText = QStringLiteral("No internet connection. Please try again.");
        break;
    case ChangePasswordError::unknown:
        view.dialogText = kPasswordGenericError;
        break;
    }
    return view;
}

ChangePasswordDialog::ChangePasswordDialog(QString wordmark, Ports ports, QWidget* parent)
    : QWidget(parent), m_ports(std::move(ports))
{
    setObjectName(QStringLiteral("user.changePasswordDialog"));
    m_content = new QWidget;
    auto* column = new QVBoxLayout(m_content);
    m_wordmark = new QLabel(wordmark, m_content);
    m_wordmark->setObjectName(QStringLiteral("changePasswordDialog.wordmark"));
    m_title = new QLabel(QStringLiteral("CHANGE YOUR PASSWORD"), m_content);
    m_title->setObjectName(QStringLiteral("changePasswordDialog.title"));
    for (QLabel* label : {m_wordmark, m_title}) {
        label->setAlignment(Qt::AlignHCenter);
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, Qt::white);
        label->setPalette(p);
    }
    m_form = new ChangePasswordForm(ChangePasswordFormInputs{}, m_content);
    column->addWidget(m_wordmark);
    column->addWidget(m_title);
    column->addWidget(m_form);
    QPointer<ChangePasswordDialog> self(this);
    // The callback holds a guarded pointer, so a call that arrives after the dialog is destroyed
    // does nothing.
    auto* surface = new ChangePasswordDialogSurface(m_content, [self] {
        if (self)
            self->dismiss();
    }, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(surface);
    // The binding has to exist before applyScale runs, because every size and font there is
    // computed through m_scale.
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
    applyInputs();
}

ChangePasswordDialog::~ChangePasswordDialog()
{
    // Closed some other way (the window went): the flow is over.
    if (!m_done && m_ports.setSelfInitiated)
        m_ports.setSelfInitiated(false);
}

void ChangePasswordDialog::applyScale()
{
    // The cast relies on the constructor having given m_content a QVBoxLayout; changing that
    // layout type means changing this line too.
    auto* column = static_cast<QVBoxLayout*>(m_content->layout());
    column->setContentsMargins(m_scale->px(40), m_scale->px(40), m_scale->px(40), m_scale->px(40));
    column->setSpacing(m_scale->px(16));
    m_wordmark->setFont(m_scale->font(changePasswordTitleStyle(22)));
    m_title->setFont(m_scale->font(changePasswordTitleStyle(16)));
}

// Rebuilds the form's complete input set from m_busy and the two error members. Changing one of
// those members shows nothing until this runs again, so each change has to be followed by a call,
// direct or queued.
void ChangePasswordDialog::applyInputs()
{
    QPointer<ChangePasswordDialog> self(this);
    ChangePasswordFormInputs in;
    in.showCurrentPasswordField = true;
    in.isSubmitting = m_busy;
    in.currentPasswordError = m_currentError;
    in.newPasswordError = m_newError;
    in.onCurrentPasswordChanged = [self](const QString&) {
        // With no error showing there is nothing to clear, so ordinary typing does not rebuild the
        // inputs on each keystroke.
        if (!self || !self->m_currentError)
            return;
        self->m_currentError.reset();
        // The form calls back from inside its own handler.
        QTimer::singleShot(0, self, [self] {
            if (self)
                self->applyInputs();
        });
    };
    in.showForgotPasswordLink = true;
    in.onForgotPassword = [self] {
        if (self)
            launchDetached(QStringLiteral("ChangePasswordDialog.forgot"), self->forgotPassword());
    };
    in.submitLabel = QStringLiteral("SAVE PASSWORD");
    in.onSubmit = [self](const QString& current, const QString& next, const QString& confirm) {
        if (self)
            launchDetached(QStringLiteral("ChangePasswordDialog.save"), self->savePassword(current, next, confirm));
    };
    m_form->setInputs(std::move(in));
}

QCoro::Task<void> ChangePasswordDialog::savePassword(QString current, QString next, QString confirm)
{
    // A second submit while one is running, or after the dialog has finished, is dropped. m_busy
    // is cleared only on failure, so a successful change cannot be sent twice.
    if (m_busy || m_done || !m_ports.change)
        co_return;
    QPointer<ChangePasswordDialog> self(this);
    m_busy = true;
    m_currentError.reset();
    m_newError.reset();
    // Raised before the request starts, so that it is already up if news of the change arrives
    // before the reply does.
    if (m_ports.setSelfInitiated)
        m_ports.setSelfInitiated(true);
    // Deferred because this code can still be running inside the form's own submit callback.
    QTimer::singleShot(0, this, [self] {
        if (self)
            self->applyInputs();
    });
    // The copy lives in the coroutine frame, so the functions stay valid if the dialog is deleted
    // during the wait.
    const Ports ports = m_ports;
    const ChangePasswordResult result = co_await ports.change(current, next, confirm);
    // The dialog may have been closed or destroyed in the meantime. In both cases finish or the
    // destructor has already lowered the flag, so nothing is left to do here.
    if (!self || self->m_done)
        co_return;
    if (result.ok) {
        self->finish(true, false);
        co_return;
    }
    if (ports.setSelfInitiated)
        ports.setSelfInitiated(false);
    self->m_busy = false;
    const ChangePasswordFailureView view = changePasswordFailureView(result);
    self->m_currentError = view.currentPasswordError;
    self->m_newError = view.newPasswordError;
    self->applyInputs();
    // Shown last, with the form already usable again, and no member is touched after this wait
    // because the dialog may be gone by then.
    if (view.dialogText && ports.showError)
        co_await ports.showError(*view.dialogText);
}

QCoro::Task<void> ChangePasswordDialog::forgotPassword()
{
    if (m_done || !m_ports.ask)
        co_return;
    QPointer<ChangePasswordDialog> self(this);
    const Ports ports = m_ports;
    const bool yes = co_await ports.ask(QStringLiteral("Are you sure you want to leave and reset your password?"));
    // The question can outlast the dialog, so a yes counts only if the dialog still exists and has
    // not finished another way.
    if (!yes || !self || self->m_done)
        co_return;
    self->finish(false, true);
}

void ChangePasswordDialog::dismiss()
{
    finish(false, false);
}

// The single exit of the dialog: the first call wins and later ones return at once, so finished is
// emitted at most once. dismiss passes (false, false), a confirmed reset (false, true) and a
// successful change (true, false); only the last leaves the flag raised.
void ChangePasswordDialog::finish(bool changed, bool reset)
{
    if (m_done)
        return;
    m_done = true;
    // A change still running when the dialog goes must not leave the flag raised.
    if (!changed && m_ports.setSelfInitiated)
        m_ports.setSelfInitiated(false);
    // Must come before finished: the waiting coroutine resumes on finished and then reads the
    // reset variable that this signal sets.
    if (reset)
        emit leaveForReset();
    emit finished(changed);
}

QCoro::Task<void> showChangePasswordDialog(ProviderContainer& container, AppRouter& router, QWidget* context)
{
    QWidget* window = context ? context->window() : nullptr;
    if (!window)
        co_return;
    QPointer<ProviderContainer> guarded(&container);
    QPointer<QWidget> ctx(context);
    ChangePasswordDialog::Ports ports;
    ports.change = [guarded](QString current, QString next, QString confirm) -> QCoro::Task<ChangePasswordResult> {
        if (!guarded)
            co_return ChangePasswordResult::failure(ChangePasswordError::unknown, QString());
        co_return co_await guarded->read(changePasswordProvider).changePassword(confirm, current, next);
    };
    ports.setSelfInitiated = [guarded](bool on) {
        if (guarded)
            guarded->read(selfInitiatedSecurityChangeProvider).set(on);
    };
    ports.showError = [ctx](QString message) -> QCoro::Task<void> {
        if (ctx)
            co_await showSettingsError(ctx, message);
    };
    ports.ask = [ctx](QString question) -> QCoro::Task<bool> {
        if (!ctx)
            co_return false;
        co_return co_await askSettingsYesNo(ctx, question);
    };
    // Declared ahead of the options so that the outside-click callback can capture it by reference
    // and see the dialog assigned further down; until then it is null and a click does nothing.
    QPointer<ChangePasswordDialog> dialog;
    SettingsDialogLayerOptions options;
    options.dimAlpha = 0x3B;
    options.blurSigma = 3.5;
    options.maxWidth = 789;
    options.onOutside = [&dialog] {
        if (dialog)
            dialog->dismiss();
    };
    auto* layer = new SettingsDialogLayer(window, std::move(options));
    layer->setObjectName(QStringLiteral("changePasswordLayer"));
    UiScale::setScaleSource(layer, context);
    dialog = new ChangePasswordDialog(container.read(clientConfigProvider).state().wordmark(), ports, layer);
    bool reset = false;
    QObject::connect(dialog, &ChangePasswordDialog::leaveForReset, layer, [&reset] { reset = true; });
    layer->present(dialog);
    QPointer<SettingsDialogLayer> guard(layer);
    const bool changed = co_await qCoro(dialog.data(), &ChangePasswordDialog::finished);
    // The layer is a child of the window and may have been destroyed with it, hence the guard.
    if (guard)
        guard->dismiss();
    // The remaining steps need both the page that opened the dialog and the container, so the flow
    // stops if either has gone.
    if (!ctx || !guarded)
        co_return;
    // finished(false) is sent for a reset as well as for a plain close, so this test has to come
    // before the one on changed.
    if (reset) {
        router.go(QStringLiteral("/forgot-password"));
        co_await performSecurityLogout(*guarded);
        co_return;
    }
    if (!changed)
        co_return;
    co_await showSettingsSuccess(ctx, QStringLiteral("Password Changed Successfully"), std::chrono::milliseconds(5000));
    if (!ctx || !guarded)
        co_return;
    // Lowered only after the success message, so the flag covers the whole time the message is up
    // and is down again before this flow runs the logout itself.
    guarded->read(selfInitiatedSecurityChangeProvider).set(false);
    co_await performSecurityLogout(*guarded);
    if (ctx)
        router.go(QStringLiteral("/login"));
}

} // namespace ferrolyn
