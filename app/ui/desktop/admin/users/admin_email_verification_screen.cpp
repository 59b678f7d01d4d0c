/*
 * Builds a form that looks up the stored status of an address and saves a new one. check() fills
 * m_lookup and the status line, save() asks for confirmation, writes the status and then starts
 * another check(). refresh() works out from the text and the state flags which buttons have an
 * action, so it has to run after a change to any of them. Both coroutines hold the view through a
 * QPointer, because it can be destroyed while they wait.
 */
#include "ui/desktop/admin/users/admin_email_verification_screen.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_service.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_field.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace ferrolyn {

// The service is kept by reference and must outlive the view. refresh() reads the field and both
// buttons, so its first call comes after all of them exist.
AdminEmailVerificationView::AdminEmailVerificationView(const EmailVerificationStatusService& service, QWidget* parent)
    : QWidget(parent), m_service(service)
{
    setObjectName(QStringLiteral("adminEmailVerification"));
    const AppTokens& t = AppTokens::dark();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(16);
    outer->addWidget(new AdminPageTitle(QStringLiteral("Email Verification Status"), this));
    auto* card = new QWidget(this);
    card->setMaximumWidth(560);
    auto* layout = new QVBoxLayout(card);
    layout->setSpacing(10);
    auto* note = new QLabel(QStringLiteral("A status set here applies to signup and email delivery for this address in every tenant."), card);
    note->setWordWrap(true);
    note->setStyleSheet(QStringLiteral("color:%1;").arg(t.warning.name()));
    layout->addWidget(note);
    layout->addWidget(new QLabel(QStringLiteral("Email Id"), card));
    auto* row = new QHBoxLayout();
    FormInputField::Options options;
    options.hint = QStringLiteral("Email Id");
    options.keyboardType = KeyboardKind::Email;
    options.onChanged = [this](const QString& text) {
        // Another address drops the shown lookup; a change of letter case keeps it.
        if (m_lookup && m_lookup->emailId.toLower() != text.trimmed().toLower()) {
            m_lookup.reset();
            m_line->clear();
        }
        refresh();
    };
    // Submitting from the keyboard does not go through the Check button, so check() tests the
    // address again itself. It can also start a second lookup while one is running, which the
    // generation counter sorts out.
    options.onSubmitted = [this](const QString&) {
        QPointer<AdminEmailVerificationView> self(this);
        launch(QStringLiteral("[ADMIN] verification check"), [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->check();
        });
    };
    m_email = new FormInputField(new TextController(card), new FocusHandle(card), std::move(options), card);
    row->addWidget(m_email, 1);
    QPointer<AdminEmailVerificationView> self(this);
    m_check = new AdminDialogButton(QStringLiteral("Check"), false, {}, card);
    row->addSpacing(12);
    row->addWidget(m_check);
    layout->addLayout(row);
    m_line = new QLabel(card);
    m_line->setObjectName(QStringLiteral("verificationStatusLine"));
    layout->addWidget(m_line);
    layout->addWidget(new QLabel(QStringLiteral("Status"), card));
    AdminDropdownOptions status;
    status.options = {QStringLiteral("Valid"), QStringLiteral("Invalid")};
    status.hint = QStringLiteral("Choose Status");
    status.onChanged = [this](const QString& label) {
        // Sets both the value that save() will write and the label the dropdown shows; the refresh
        // that follows can then give Save its action.
        m_chosen = emailVerificationFromLabel(label);
        m_status->setValue(label);
        refresh();
    };
    m_status = new AdminDropdownField(status, card);
    layout->addWidget(m_status);
    m_save = new AdminDialogButton(QStringLiteral("Save"), true, {}, card);
    layout->addWidget(m_save, 0, Qt::AlignRight);
    outer->addWidget(card, 0, Qt::AlignTop | Qt::AlignHCenter);
    outer->addStretch(1);
    refresh();
}

// A button gets either a function that starts its task or an empty function, which leaves it
// without an action.
void AdminEmailVerificationView::refresh()
{
    const QString text = m_email->controller()->text();
    const bool ready = emailVerificationReady(text);
    // An empty or blank field is not marked as an error, text that is not yet ready is.
    m_email->setHasError(!text.trimmed().isEmpty() && !ready);
    QPointer<AdminEmailVerificationView> self(this);
    // While a lookup runs the Check button has no action; check() calls refresh() again at its end
    // to give it back.
    m_check->setOnPressed(ready && !m_looking ? [self] {
        launch(QStringLiteral("[ADMIN] verification check"), [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->check();
        });
    } : std::function<void()>());
    // Save needs a ready address, a chosen status and no save under way.
    m_save->setOnPressed(ready && m_chosen && !m_saving ? [self] {
        launch(QStringLiteral("[ADMIN] verification save"), [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->save();
        });
    } : std::function<void()>());
}

QCoro::Task<void> AdminEmailVerificationView::check()
{
    const QString email = m_email->controller()->text().trimmed();
    if (!emailVerificationReady(email))
        co_return;
    QPointer<AdminEmailVerificationView> self(this);
    // Numbers the lookups so that the latest wins. If lookup 1 is still running when lookup 2
    // starts, the counter is 2 and the answer to 1 is dropped, even when it arrives last.
    const int generation = ++m_lookupGeneration;
    m_looking = true;
    m_line->setText(QStringLiteral("Checking\u2026"));
    refresh();
    std::optional<EmailVerificationLookup> found;
    QString error;
    try {
        found = co_await m_service.lookup(email);
    } catch (...) {
        // The failure is kept as text and shown after the handler, where the checks on the view
        // and the generation have been made.
        error = emailVerificationLookupError(std::current_exception());
    }
    // The view is tested first, since reading the counter of a destroyed view would be invalid. An
    // overtaken lookup leaves m_looking set, because the newer one is still running and clears it.
    if (!self || generation != m_lookupGeneration)
        co_return;
    m_looking = false;
    const AppTokens& t = AppTokens::dark();
    if (found) {
        m_lookup = found;
        m_line->setStyleSheet(QStringLiteral("color:%1;").arg(found->status ? t.textPrimary.name() : t.textMuted.name()));
        m_line->setText(emailVerificationStatusLine(*found));
        // A found status fills the dropdown when nothing is chosen yet; a choice already made is
        // kept.
        if (found->status && !m_chosen) {
            m_chosen = found->status;
            m_status->setValue(emailVerificationLabel(*found->status));
        }
    } else {
        m_line->setStyleSheet(QStringLiteral("color:%1;").arg(t.danger.name()));
        m_line->setText(error);
    }
    refresh();
}

QCoro::Task<void> AdminEmailVerificationView::save()
{
    const QString email = m_email->controller()->text().trimmed();
    // Repeats the conditions refresh() applies to the button, since this method is public and can
    // be called without it.
    if (!emailVerificationReady(email) || !m_chosen || m_saving)
        co_return;
    QPointer<AdminEmailVerificationView> self(this);
    // Address and status are copied before the dialog opens, so what gets saved is what the
    // question named, whatever the form holds by then.
    const EmailVerificationValue status = *m_chosen;
    const QString label = emailVerificationLabel(status);
    std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
    const std::optional<bool> go = co_await showAdminDialog<bool>(
        this, std::move(answers),
        QStringLiteral("Mark %1 as %2? This applies to signup and email delivery for every tenant.\n\nDo you want to continue ?")
            .arg(email, label.toLower()),
        QStringLiteral("Mark Email ") + label);
    // A dialog closed without an answer counts as "No".
    if (!self || !go.value_or(false))
        co_return;
    // Set after the confirmation, so a declined question leaves no flag to reset; the refresh
    // takes the action away from Save during the request.
    m_saving = true;
    refresh();
    AdminActionResult result;
    try {
        const EmailVerificationSaveResult saved = co_await m_service.save(email, status);
        // The message is built from the address, status and action in the reply, not from what was
        // sent.
        if (const auto* ok = std::get_if<EmailVerificationSaved>(&saved))
            result = {true, QStringLiteral("Saved"),
                      QStringLiteral("%1 is now marked %2 (%3).")
                          .arg(ok->emailId, emailVerificationLabel(ok->status).toLower(),
                               ok->action == EmailVerificationSaveAction::inserted ? QStringLiteral("new record added")
                                                                                    : QStringLiteral("existing record updated"))};
        else
            result = {false, QStringLiteral("Could Not Save"), std::get<EmailVerificationSaveFailure>(saved).message};
    } catch (...) {
        result = {false, QStringLiteral("Could Not Save"), adminFailureMessage(std::current_exception())};
    }
    if (!self)
        co_return;
    m_saving = false;
    refresh();
    // The new lookup runs as a task of its own, so the status line does not have to wait until the
    // message below is closed.
    if (result.ok)
        launch(QStringLiteral("[ADMIN] verification refresh"), [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->check();
        });
    co_await showAdminMessage(this, result);
}

void registerAdminEmailVerificationScreen(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-user-email-verification-status"),
                           [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
                               ProviderContainer& container = *context.container;
                               auto* view = new AdminEmailVerificationView(container.read(emailVerificationStatusServiceProvider));
                               return adminShellPage(match, context, view);
                           });
}

} // namespace ferrolyn
