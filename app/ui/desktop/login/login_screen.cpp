#include "ui/desktop/login/login_screen.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/loading/global_loader.h"
#include "core/logging/logging.h"
#include "core/providers/core_providers.h"
#include "features/app_bootup/security_header_initializer.h"
#include "features/auth_onboarding/auth_gate.h"
#include "features/auth_onboarding/auth_navigation.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "ui/desktop/common/centred_scroll_page.h"
#include "ui/desktop/login/login_dialog.h"
#include "ui/responsive/ui_scale.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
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

namespace login_detail {

// The application header in its reduced form: logo, environment badge and the
// window's minimise and close buttons.
class HeaderBar final : public QWidget {
public:
    HeaderBar(const QString& clientName, QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("loginHeader"));
        m_logo = new QLabel(clientName.toUpper(), this);
        m_logo->setObjectName(QStringLiteral("headerLogo"));
        m_badge = new QLabel(this);
        m_badge->setObjectName(QStringLiteral("environmentBadge"));
        m_badge->hide();
        m_minimize = new QLabel(QStringLiteral("\u2013"), this);
        m_minimize->setObjectName(QStringLiteral("minimizeButton"));
        m_minimize->setAccessibleName(QStringLiteral("Minimise"));
        m_close = new QLabel(QStringLiteral("\u2715"), this);
        m_close->setObjectName(QStringLiteral("closeButton"));
        m_close->setAccessibleName(QStringLiteral("Close"));
        for (QLabel* l : {m_logo, m_badge, m_minimize, m_close}) {
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, Qt::white);
            l->setPalette(p);
        }
        m_minimize->setCursor(Qt::PointingHandCursor);
        m_close->setCursor(Qt::PointingHandCursor);
        m_minimize->installEventFilter(this);
        m_close->installEventFilter(this);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(24, 0, 16, 0);
        row->setSpacing(12);
        row->addWidget(m_logo);
        row->addWidget(m_badge);
        row->addStretch(1);
        row->addWidget(m_minimize);
        row->addWidget(m_close);
        setFixedHeight(64);
    }
    void setLabel(const std::optional<QString>& label)
    {
        const QString text = label ? label->trimmed() : QString();
        m_badge->setText(text);
        m_badge->setVisible(!text.isEmpty());
    }
    QLabel* badge() const { return m_badge; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
            if (watched == m_minimize)
                window()->showMinimized();
            else if (watched == m_close)
                window()->close();
        }
        return QWidget::eventFilter(watched, event);
    }

private:
    QLabel* m_logo;
    QLabel* m_badge;
    QLabel* m_minimize;
    QLabel* m_close;
};

} // namespace login_detail

LoginView::LoginView(QString clientName, std::optional<QString> environmentLabel, Scheduler* scheduler,
                     QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("loginView"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_header = new login_detail::HeaderBar(clientName, this);
    column->addWidget(m_header);

    auto makeCard = [&](QWidget* body) { return m_dialog = new LoginDialog(clientName, scheduler, body); };
    column->addWidget(makeCentredScrollPage(this, QStringLiteral("loginScroll"), makeCard), 1);
    setEnvironmentLabel(environmentLabel);
}

void LoginView::setEnvironmentLabel(const std::optional<QString>& label)
{
    m_environmentLabel = label;
    m_header->setLabel(label);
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

    m_view->dialog()->setJoinAction([] { authGo(QStringLiteral("/onboarding-details")); });
    m_view->dialog()->setForgotPasswordAction([] { authGo(QStringLiteral("/forgot-password")); });

    m_loader = &container.read(globalLoaderProvider.key());
    LoginAuthNotifier& auth = container.read(loginAuthProvider.key());
    m_stateListener = auth.listen([this](const LoginAuthState& previous, const LoginAuthState& next) {
        apply(previous, next, false);
    });
    m_envListener = env.listen([this](const AppEnv&, const AppEnv& next) {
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
