#include "features/auth_onboarding/auth_gate.h"

#include "core/config/runtime_client.h"
#include "features/auth_onboarding/auth_navigation.h"
#include "features/auth_onboarding/login_auth_notifier.h"

#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace {

// A centred circular progress indicator.
class GateSpinner final : public QWidget {
public:
    explicit GateSpinner(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("authGateSpinner"));
        auto* timer = new QTimer(this);
        connect(timer, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 30) % 360;
            update();
        });
        timer->start(80);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const int d = 36;
        const QRectF box(width() / 2.0 - d / 2.0, height() / 2.0 - d / 2.0, d, d);
        p.setPen(QPen(palette().color(QPalette::Highlight), 4, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(box, -m_angle * 16, 270 * 16);
    }

private:
    int m_angle = 0;
};

} // namespace

QString environmentLabel(AppEnv env)
{
    switch (env) {
    case AppEnv::development: return QStringLiteral("Dev");
    case AppEnv::staging: return QStringLiteral("Staging");
    case AppEnv::qa: return QStringLiteral("QA");
    case AppEnv::demo: return QStringLiteral("Demo");
    case AppEnv::production: return QString();
    }
    return QString();
}

AuthGate::AuthGate(ProviderContainer& container, CanEnter canEnter, Builder builder, QWidget* parent)
    : QWidget(parent), m_container(container), m_canEnter(std::move(canEnter)), m_builder(std::move(builder))
{
    setObjectName(QStringLiteral("authGate"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stateListener = container.read(loginAuthProvider.key()).listen([this](const auto&, const auto&) { rebuild(); });
    m_envListener = container.read(appEnvProvider.key()).listen([this](const auto&, const auto&) { rebuild(); });
    rebuild();
}

void AuthGate::rebuild()
{
    const auto& user = m_container.read(loginAuthProvider.key()).state().user;
    const QString label = environmentLabel(m_container.read(appEnvProvider.key()).state());
    if (user && m_canEnter && m_canEnter(*user)) {
        // Only another account or environment builds anew: a change to the
        // same user's details (a profile save, an onboarding source) keeps the
        // screen and whatever is being worked on in it.
        if (m_screen && m_builtFor && m_builtFor->userId == user->userId && m_builtFor->isSeller() == user->isSeller()
            && m_builtLabel == label) {
            m_builtFor = user;
            return;
        }
        delete m_screen;
        delete m_spinner;
        m_spinner = nullptr;
        m_screen = m_builder ? m_builder(*user, label) : nullptr;
        m_builtFor = user;
        m_builtLabel = label;
        if (m_screen) {
            m_screen->setParent(this);
            layout()->addWidget(m_screen);
            m_screen->show();
        }
        return;
    }
    delete m_screen;
    m_screen = nullptr;
    m_builtFor.reset();
    if (!m_spinner) {
        m_spinner = new GateSpinner(this);
        layout()->addWidget(m_spinner);
        m_spinner->show();
    }
    // After this frame, once however often the state changed meanwhile, and
    // only while the gate is still shown without a user: a gate the navigator
    // has let go (hidden, deleted later) must not undo where the user went.
    if (m_leavePending)
        return;
    m_leavePending = true;
    QTimer::singleShot(0, this, [this] {
        m_leavePending = false;
        if (m_screen || letGo())
            return;
        authGo(QStringLiteral("/login"));
    });
}

bool AuthGate::letGo() const
{
    return m_wasShown && !isVisible();
}

void AuthGate::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    m_wasShown = true;
}

} // namespace ferrolyn
