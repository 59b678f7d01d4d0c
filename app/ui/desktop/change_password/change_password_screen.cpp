/*
 * Builds the full-page form that makes a user set a new password before going on, under a header
 * without the usual controls. The view holds no password state of its own: typing and submitting
 * go to a ForcedPasswordChangeController, whose changed signal makes applyInputs read everything
 * back into the form. The outer screen only hosts that view and paints the background. Title fonts
 * come from the same style function as the settings dialog, so a change there alters both.
 */
#include "ui/desktop/change_password/change_password_screen.h"

#include "ui/desktop/chrome/header_client_logo.h"

#include "ui/desktop/change_password/change_password_dialog.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "features/auth_onboarding/forced_password_controller.h"
#include "ui/desktop/chrome/app_header.h"
#include "ui/desktop/common/auth_surface_card.h"
#include "ui/desktop/common/centred_scroll_page.h"
#include "ui/desktop/common/change_password_form.h"
#include "ui/responsive/ui_scale.h"

#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace ferrolyn {

namespace {

// Makes a wrapping, centred label whose colour is set through its palette. The name is read as
// Latin-1, so it should stay plain ASCII.
QLabel* centredLabel(const QString& text, const char* name, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setAlignment(Qt::AlignHCenter);
    label->setWordWrap(true);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, color);
    label->setPalette(p);
    return label;
}

} // namespace

ChangePasswordView::ChangePasswordView(ProviderContainer& container, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("changePasswordView"));
    m_controller = new ForcedPasswordChangeController(container, this);
    // Both values are read once, at construction; the wordmark label made from them is not set
    // again in later code here.
    const ClientConfig client = container.read(clientConfigProvider.key()).state();
    const AppEnv env = container.read(appEnvProvider.key()).state();

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new AppHeader(this);
    m_header->setObjectName(QStringLiteral("changePasswordHeader"));
    AppHeaderInputs header;
    header.appEnv = env;
    header.showControls = false;
    header.brandName = client.displayName(env);
    header.logoAsset = client.logoAsset();
    bindAppWindowControls(header);
    // Takes the struct as it stands, so every header field has to be filled in before this call.
    m_header->setInputs(header);
    followClientLogo(*m_header, container);
    column->addWidget(m_header);

    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("changePasswordContent"));
    auto* inner = new QVBoxLayout(m_content);
    m_wordmark = centredLabel(client.wordmark(), "brandWordmark", Qt::white, m_content);
    m_wordmark->setAccessibleName(client.wordmark());
    m_title = centredLabel(QStringLiteral("CHANGE YOUR PASSWORD"), "changePasswordTitle", Qt::white, m_content);
    m_subtitle = centredLabel(QStringLiteral("For your security, please set a new password before continuing."),
                              "changePasswordSubtitle", QColor(255, 255, 255, 0x80), m_content);
    // Only a starting set with the button label; applyInputs replaces it at the end of the
    // constructor.
    ChangePasswordFormInputs in;
    in.submitLabel = QStringLiteral("CHANGE PASSWORD");
    m_form = new ChangePasswordForm(in, m_content);
    inner->addWidget(m_wordmark);
    inner->addWidget(m_title);
    inner->addWidget(m_subtitle);
    inner->addWidget(m_form);

    // The assignment doubles as the return value, so the card is kept in m_card while also being
    // handed to the page builder.
    auto makeCard = [&](QWidget* body) { return m_card = new AuthSurfaceCard(m_content, 560, std::nullopt, body); };
    // The stretch of 1 gives the page all the height the header leaves over.
    column->addWidget(makeCentredScrollPage(this, QStringLiteral("changePasswordScroll"), makeCard), 1);

    // Queued: the form calls back from inside its own handlers.
    connect(m_controller, &ForcedPasswordChangeController::changed, this, [this] { applyInputs(); },
            Qt::QueuedConnection);
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
    // Called once directly so that the form shows the controller's present state without waiting
    // for a first changed signal.
    applyInputs();
}

void ChangePasswordView::applyScale()
{
    auto* inner = static_cast<QVBoxLayout*>(m_content->layout());
    inner->setContentsMargins(m_scale->px(40), m_scale->px(48), m_scale->px(40), m_scale->px(48));
    inner->setSpacing(m_scale->px(16));
    m_wordmark->setFont(m_scale->font(changePasswordTitleStyle(22)));
    m_title->setFont(m_scale->font(changePasswordTitleStyle(16)));
    TextStyle sub;
    sub.pixelSize = 14;
    m_subtitle->setFont(m_scale->font(sub));
}

// Copies the controller's whole state into a fresh input set. The callbacks may call the
// controller straight away, since its changed signal is queued and the form is therefore not
// rebuilt inside its own handler.
void ChangePasswordView::applyInputs()
{
    ForcedPasswordChangeController* controller = m_controller;
    ChangePasswordFormInputs in;
    in.showCurrentPasswordField = controller->showCurrentPasswordField();
    in.lockedCurrentPassword = controller->lockedCurrentPassword();
    in.isSubmitting = controller->isSubmitting();
    in.currentPasswordError = controller->currentPasswordError();
    in.newPasswordError = controller->newPasswordError();
    in.onCurrentPasswordChanged = [controller](const QString&) { controller->clearCurrentPasswordError(); };
    in.showForgotPasswordLink = false;
    // Repeated from the constructor because the new struct replaces the old one entirely; leaving
    // it out would lose the label.
    in.submitLabel = QStringLiteral("CHANGE PASSWORD");
    in.onSubmit = [controller](const QString& current, const QString& password, const QString& confirm) {
        launchDetached(QStringLiteral("forced password change"), controller->submit(current, password, confirm));
    };
    m_form->setInputs(std::move(in));
}

void ChangePasswordView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The height is fixed again on each resize and rounded to the nearest pixel: 71.6 becomes 72,
    // where a bare int cast would give 71.
    m_header->setFixedHeight(int(std::lround(m_header->headerHeight())));
}

ChangePasswordScreen::ChangePasswordScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("changePasswordScreen"));
    m_view = new ChangePasswordView(container, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
}

void ChangePasswordScreen::paintEvent(QPaintEvent*)
{
    // The value is read as ARGB, so the leading FF makes the fill opaque and the colour is red 15,
    // green 15, blue 20.
    QPainter(this).fillRect(rect(), QColor::fromRgba(0xFF0F0F14));
}

} // namespace ferrolyn
