/*
 * Builds the form that rotates a tenant's security token and runs the rotation as a coroutine.
 * Enter in the field and the Update button both launch submit(), which checks the text, asks for
 * confirmation, calls the service and shows the outcome in a message. m_busy, changed through
 * setBusy(), keeps a second rotation from starting while one is running. The view can be destroyed
 * during a wait, so submit() watches it through a QPointer and tests that before touching members
 * again.
 */
#include "ui/desktop/admin/companies/update_security_screen.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_service.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/focus_handle.h"
#include "ui/shared/text_controller.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace ferrolyn {

UpdateSecurityView::UpdateSecurityView(SecurityTokenService service, QWidget* parent)
    : QWidget(parent), m_service(std::move(service))
{
    setObjectName(QStringLiteral("adminUpdateSecurity"));
    const AppTokens& t = AppTokens::dark();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(16);
    outer->addWidget(new AdminPageTitle(QStringLiteral("Update Security Token"), this));
    auto* card = new QWidget(this);
    card->setObjectName(QStringLiteral("adminUpdateSecurityCard"));
    auto* scale = new ScaleBinding(card, [card] { card->setFixedWidth(scaledPx(520, UiScale::of(card))); });
    Q_UNUSED(scale);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* warning = new QLabel(QStringLiteral("Rotating this token signs out every active session in this tenant until each one "
                                              "reloads. It cannot be undone, and the old token stops working immediately."),
                               card);
    warning->setWordWrap(true);
    warning->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
    layout->addWidget(warning);
    FormInputField::Options options;
    options.hint = QStringLiteral("Enter Security Token");
    // Typing clears an error still on show, such as "Required" after an empty submit. m_error is
    // assigned further down, so this callback must not run before the constructor gets there.
    options.onChanged = [this](const QString&) {
        if (!m_error->isHidden())
            setError(QString());
    };
    // The field keeps this callback during a rotation, while the button loses its handler, so the
    // busy state is tested here.
    options.onSubmitted = [this](const QString&) {
        if (m_busy)
            return;
        QPointer<UpdateSecurityView> self(this);
        launch(QStringLiteral("[ADMIN] security token"), [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->submit();
        });
    };
    m_field = new FormInputField(new TextController(card), new FocusHandle(card), std::move(options), card);
    layout->addWidget(m_field);
    m_error = new QLabel(card);
    m_error->setObjectName(QStringLiteral("adminUpdateSecurityError"));
    m_error->setStyleSheet(QStringLiteral("color:%1; font-size:12px;").arg(t.danger.name()));
    m_error->hide();
    layout->addWidget(m_error);
    m_update = new AdminDialogButton(QStringLiteral("Update"), true, {}, card);
    layout->addWidget(m_update, 0, Qt::AlignLeft);
    // No alignment: the layout then gives the card the height its wrapped text needs at its width.
    outer->addWidget(card);
    outer->addStretch(1);
    // The button was created with an empty handler. This call installs the one that launches
    // submit(), so it must come after m_update is assigned.
    setBusy(false);
}

void UpdateSecurityView::setError(const QString& error)
{
    // The label and the field's error mark change together; an empty text means no error and hides
    // the label.
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    m_field->setHasError(!error.isEmpty());
}

void UpdateSecurityView::setBusy(bool busy)
{
    m_busy = busy;
    m_update->setText(busy ? QStringLiteral("Updating\u2026") : QStringLiteral("Update"));
    QPointer<UpdateSecurityView> self(this);
    // While busy the button gets an empty function, so a press starts nothing. Going idle installs
    // the launching handler again.
    m_update->setOnPressed(busy ? std::function<void()>() : [self] {
        launch(QStringLiteral("[ADMIN] security token"), [self]() -> QCoro::Task<void> {
            if (self)
                co_await self->submit();
        });
    });
}

QCoro::Task<void> UpdateSecurityView::submit()
{
    if (m_busy)
        co_return;
    // Surrounding spaces are dropped before the test, so "  abc " is sent as "abc" and a field of
    // spaces counts as empty.
    const QString token = m_field->controller()->text().trimmed();
    if (token.isEmpty()) {
        setError(QStringLiteral("Required"));
        co_return;
    }
    setError(QString());
    QPointer<UpdateSecurityView> self(this);
    std::vector<AdminDialogAnswer<bool>> answers{{QStringLiteral("No"), false}, {QStringLiteral("Yes"), true}};
    const std::optional<bool> go = co_await showAdminDialog<bool>(this, std::move(answers), QStringLiteral("Do you want to continue ?"),
                                                                  QStringLiteral("Update Security Token"));
    // The pointer is tested first because m_busy belongs to the view, which may be gone after the
    // dialog. An answer of No and a missing answer both stop here. m_busy is read again because
    // another submit() may have started its rotation while this dialog was open.
    if (!self || !go.value_or(false) || m_busy)
        co_return;
    setBusy(true);
    // The copy lives in the coroutine frame, so the call does not depend on m_service if the view
    // is destroyed during the wait.
    const SecurityTokenService service = m_service;
    // Each outcome is only recorded here and shown after the try block, since C++ does not allow
    // co_await inside a catch handler.
    AdminActionResult result;
    try {
        const SecurityTokenRotationOutcome outcome = co_await service.updateSecurityToken(token);
        if (std::holds_alternative<SecurityTokenRotationSuccess>(outcome))
            result = {true, QStringLiteral("Update Security Token"), QStringLiteral("Token Updated Successfully")};
        else
            result = {false, QStringLiteral("Could Not Update Token"), std::get<SecurityTokenRotationError>(outcome).message};
    } catch (...) {
        // No reply at all: the busy state still ends, with the failure's text.
        result = {false, QStringLiteral("Could Not Update Token"), adminFailureMessage(std::current_exception())};
    }
    if (!self)
        co_return;
    // Busy ends before the message is awaited, so the form does not stay locked until the message
    // is closed. After a failure the typed token stays in the field for another try.
    setBusy(false);
    if (result.ok)
        m_field->controller()->clear();
    co_await showAdminMessage(this, result);
}

void registerUpdateSecurityScreen(ScreenRegistry& screens)
{
    screens.registerScreen(QStringLiteral("admin-update-security"), [](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
        ProviderContainer& container = *context.container;
        auto* view = new UpdateSecurityView(container.read(securityTokenServiceProvider));
        return adminShellPage(match, context, view);
    });
}

} // namespace ferrolyn
