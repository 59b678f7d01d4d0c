#include "ui/desktop/login/login_screen.h"

#include "ui/desktop/chrome/header_client_logo.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/loading/global_loader.h"
#include "core/logging/logging.h"
#include "core/providers/core_providers.h"
#include "features/app_bootup/security_header_initializer.h"
#include "features/auth_onboarding/auth_gate.h"
#include "features/auth_onboarding/auth_navigation.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "ui/desktop/chrome/app_header.h"
#include "ui/desktop/common/centred_scroll_page.h"
#include "ui/desktop/login/login_dialog.h"
#include "ui/responsive/ui_scale.h"

#include <QLoggingCategory>
#include <QPainter>

#include <cmath>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

Q_LOGGING_CATEGORY(lcLoginScreen, "ferrolyn.auth.screen")

namespace ferrolyn {

namespace {

void flow(const QString& message)
{
    qCInfo(lcLoginScreen).noquote() << "[AUTH_FLOW] " + message;
}

QCoro::Task<void> loginEntry(QPointer<LoginScreen> screen, ProviderContainer* container)
{
    const ClientConfig config = container->read(clientConfigProvider.key()).state();
    if (!config.id.isEmpty()) {
        try {
            co_await container->read(securityHeaderInitProvider.key()).ensureReadyForClient(config.id);
        } catch (...) {
            flow(QStringLiteral("ensureReadyForClient safety-net failed: ") + describeException(std::current_exception()));
        }
    }
    if (!screen)
        co_return;
    LoginAuthNotifier& auth = container->read(loginAuthProvider.key());
    const std::optional<LoginSubmission> pending = auth.takePendingAutoLogin();
    flow(pending ? QStringLiteral("login screen — pending auto-login found")
                 : QStringLiteral("login screen — no pending auto-login"));
    if (pending)
        co_await auth.submit(*pending, true);
    else
        co_await auth.bootstrapSession();
}

} // namespace

std::optional<QString> loginEnvironmentLabel(AppEnv env)
{
    const QString label = environmentLabel(env);
    return label.isEmpty() ? std::nullopt : std::optional<QString>(label);
}


LoginView::LoginView(QString clientName, std::optional<QString> environmentLabel, Scheduler* scheduler,
                     QWidget* parent)
    : QWidget(parent), m_clientName(std::move(clientName))
{
    setObjectName(QStringLiteral("loginView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new AppHeader(this);
    m_header->setObjectName(QStringLiteral("loginHeader"));
    column->addWidget(m_header);

    auto makeCard = [&](QWidget* body) { return m_dialog = new LoginDialog(m_clientName, scheduler, body); };
    column->addWidget(makeCentredScrollPage(this, QStringLiteral("loginScroll"), makeCard), 1);
    setEnvironmentLabel(environmentLabel);
}

void LoginView::setEnvironmentLabel(const std::optional<QString>& label)
{
    m_environmentLabel = label;
    AppHeaderInputs in;
    in.envLabel = label;
    in.appEnv = m_appEnv;
    in.showControls = false;
    in.brandName = m_clientName;
    bindAppWindowControls(in);
    m_header->setInputs(std::move(in));
}

void LoginView::setAppEnv(AppEnv env)
{
    m_appEnv = env;
    setEnvironmentLabel(m_environmentLabel);
}

void LoginView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_header->setFixedHeight(int(std::lround(m_header->headerHeight())));
}

void LoginView::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor(0x0F, 0x0F, 0x14));
}

LoginScreen::LoginScreen(ProviderContainer& container, QWidget* parent) : QWidget(parent), m_container(container)
{
    setObjectName(QStringLiteral("loginScreen"));
    const ClientConfig config = container.read(clientConfigProvider.key()).state();
    auto& env = container.read(appEnvProvider.key());
    m_view = new LoginView(config.name, loginEnvironmentLabel(env.state()), &container.read(schedulerProvider.key()), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    followClientLogo(*m_view->header(), container);

    m_view->dialog()->setJoinAction([] { authGo(QStringLiteral("/onboarding-details")); });
    m_view->dialog()->setForgotPasswordAction([] { authGo(QStringLiteral("/forgot-password")); });

    m_loader = &container.read(globalLoaderProvider.key());
    LoginAuthNotifier& auth = container.read(loginAuthProvider.key());
    m_stateListener = auth.listen([this](const LoginAuthState& previous, const LoginAuthState& next) {
        apply(previous, next, false);
    });
    m_view->setAppEnv(env.state());
    m_envListener = env.listen([this](const AppEnv&, const AppEnv& next) {
        m_view->setAppEnv(next);
        m_view->setEnvironmentLabel(loginEnvironmentLabel(next));
    });
    apply(auth.state(), auth.state(), true);

    QTimer::singleShot(0, this, [this] { runEntry(); });
}

LoginScreen::~LoginScreen()
{
    m_stateListener.reset();
    m_envListener.reset();
    if (m_holdsLoader && m_loader) {
        m_holdsLoader = false;
        QPointer<GlobalLoaderNotifier> loader = m_loader;
        QMetaObject::invokeMethod(
            loader.data(),
            [loader] {
                if (loader)
                    loader->hide();
            },
            Qt::QueuedConnection);
    }
}

LoginDialog* LoginScreen::dialog() const
{
    return m_view->dialog();
}

void LoginScreen::runEntry()
{
    launchDetached(QStringLiteral("login screen entry"), loginEntry(QPointer<LoginScreen>(this), &m_container));
}

void LoginScreen::apply(const LoginAuthState& previous, const LoginAuthState& next, bool first)
{
    LoginDialog* dialog = m_view->dialog();
    const bool failed = next.status == LoginAuthStatus::failure;
    dialog->setErrorMessage(failed ? next.errorMessage : std::nullopt);
    dialog->setCredentialError(failed && next.errorKind.has_value());
    if (next.status == LoginAuthStatus::loading) {
        dialog->setSubmitAction(std::nullopt);
    } else {
        ProviderContainer* c = &m_container;
        dialog->setSubmitAction([c](const LoginSubmission& submission) {
            launchDetached(QStringLiteral("login submit"), c->read(loginAuthProvider.key()).submit(submission, false));
        });
    }

    const bool wasLoading = !first && previous.status == LoginAuthStatus::loading;
    if (next.status == LoginAuthStatus::loading && (first || !wasLoading)) {
        if (m_loader)
            m_loader->show();
        m_holdsLoader = true;
    } else if (wasLoading && next.status != LoginAuthStatus::loading && next.status != LoginAuthStatus::success) {
        if (m_loader && m_holdsLoader)
            m_loader->hide();
        m_holdsLoader = false;
    }
}

} // namespace ferrolyn
