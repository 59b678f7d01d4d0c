/*
 * Runs the life of the app's widget tree through build, fatal error and restart. RestartWidget
 * makes a container and then the content that reads it, and drops them in the reverse order; a
 * static slot lets restartApp() reach the live widget. VelkApp takes such a container and swaps
 * between the routed app and the fallback screen as FatalErrorNotifier changes. A restart marks
 * the rebuild as pending before it lowers the fatal flag, and VelkApp reads that mark.
 */
#include "wiring/app.h"

#include "core/config/runtime_client.h"
#include "core/error_handling/error_fallback_widget.h"
#include "core/error_handling/fatal_error_notifier.h"
#include "core/logging/logging.h"

#include <QStackedLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace {
QPointer<RestartWidget>& liveSlot()
{
    static QPointer<RestartWidget> slot;
    return slot;
}
} // namespace

RestartWidget::RestartWidget(Builder builder, Overrides overrides, QWidget* parent)
    : QWidget(parent), m_builder(std::move(builder)), m_overrides(std::move(overrides))
{
    setObjectName(QStringLiteral("restartWidget"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    liveSlot() = this;
    rebuild();
}

RestartWidget::~RestartWidget()
{
    // A RestartWidget made later has taken the slot over, so an older one must not empty it.
    if (liveSlot() == this)
        liveSlot() = nullptr;
    // QWidget would delete the content only after the members are gone, so the screens would
    // outlive the container they read; deleting by hand keeps the order.
    delete m_content.data();
    m_container.reset();
}

RestartWidget* RestartWidget::live() { return liveSlot().data(); }

void RestartWidget::restartApp()
{
    // Scheduling comes before the reset: the reset lowers the flag, and applyFatal() then has to
    // find the rebuild pending, or it would build a routed app in the old container.
    if (RestartWidget* widget = live())
        widget->scheduleRebuild();
    FatalErrorNotifier::instance().reset();
}

void RestartWidget::scheduleRebuild()
{
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // The call can come from a button inside the content, which must not be deleted while its
    // handler still runs.
    QTimer::singleShot(0, this, [this] {
        // Lowered before rebuild(), because a VelkApp built there calls applyFatal(), which would
        // otherwise return without a routed app.
        m_rebuildPending = false;
        rebuild();
    });
}

void RestartWidget::rebuild()
{
    // Screens go before the holders they read.
    delete m_content.data();
    m_container.reset();
    m_container = std::make_unique<ProviderContainer>(m_overrides ? m_overrides() : std::vector<ProviderOverride>{});
    ++m_generation;
    qCInfo(lcApp).noquote() << "[RestartWidget] building the app, generation" << m_generation;
    m_content = m_builder ? m_builder(*m_container, this) : new QWidget(this);
    layout()->addWidget(m_content);
    m_content->show();
    Q_EMIT rebuilt();
}

VelkApp::VelkApp(ProviderContainer& container, VelkAppParts parts, QWidget* parent)
    : QWidget(parent), m_container(container), m_parts(std::move(parts))
{
    setObjectName(QStringLiteral("velkApp"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);

    if (m_parts.keepAlive)
        m_keepAlive = m_parts.keepAlive(m_container);
    if (m_parts.platformInit)
        m_parts.platformInit(m_container);

    connect(&FatalErrorNotifier::instance(), &FatalErrorNotifier::changed, this, &VelkApp::applyFatal);
    applyFatal(FatalErrorNotifier::instance().value());

    auto& config = m_container.read(clientConfigProvider);
    auto& env = m_container.read(appEnvProvider);
    connect(&config, &NotifierBase::changed, this, &VelkApp::applyTitle);
    connect(&env, &NotifierBase::changed, this, &VelkApp::applyTitle);
}

VelkApp::~VelkApp()
{
    // Both screens go while m_keepAlive and m_parts still exist; left to QWidget, they would be
    // deleted after these members.
    delete m_routed.data();
    delete m_fallback.data();
}

bool VelkApp::showsFatalScreen() const { return m_fallback && m_stack->currentWidget() == m_fallback; }

void VelkApp::applyFatal(bool fatal)
{
    if (fatal) {
        // The routed app goes whole; a restart builds it again.
        delete m_routed.data();
        if (!m_fallback) {
            const QString name = m_container.read(clientConfigProvider).state().name;
            m_fallback = new ErrorFallbackWidget(name, [] { RestartWidget::restartApp(); }, this);
            m_stack->addWidget(m_fallback);
        }
        m_stack->setCurrentWidget(m_fallback);
        return;
    }
    delete m_fallback.data();
    if (RestartWidget* root = RestartWidget::live(); root && root->rebuildPending())
        return; // everything is built anew in a moment
    if (!m_routed) {
        m_routed = buildGuarded(QStringLiteral("the app"), [this]() -> QWidget* {
            return m_parts.routedApp ? m_parts.routedApp(m_container, this) : new QWidget(this);
        }, this);
        m_stack->addWidget(m_routed);
    }
    m_stack->setCurrentWidget(m_routed);
}

void VelkApp::applyTitle()
{
    if (!m_parts.title)
        return;
    if (QWidget* top = window(); top && top != this)
        top->setWindowTitle(m_parts.title(m_container));
}

void VelkApp::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    applyTitle();
    if (m_firstFrameSeen)
        return;
    m_firstFrameSeen = true;
    QTimer::singleShot(0, this, [this] {
        if (m_parts.afterFirstFrame)
            m_parts.afterFirstFrame(m_container);
    });
}

} // namespace ferrolyn
