#include "features/app_bootup/boot_notifier.h"

#include "core/config/client_config.h"
#include "core/config/runtime_client.h"
#include "core/network/connectivity_signals.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/services/backend_crash_reports.h"
#include "core/services/device_info.h"
#include "features/app_bootup/security_header_initializer.h"
#include "features/app_status/app_status.h"
#include "features/client_branding/client_logo.h"

#include <QLoggingCategory>

#include <stdexcept>
#include <utility>

Q_LOGGING_CATEGORY(lcBoot, "ferrolyn.boot")

namespace ferrolyn {

namespace {

class BootMismatchError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace

BootNotifier::BootNotifier(BootSeams seams) : m_seams(std::move(seams))
{
    if (m_seams.appStatus) {
        m_holdWatch = m_seams.appStatus->listen([this](const AppStatusState& previous, const AppStatusState& next) {
            if (previous.bootHeld && !next.bootHeld)
                launchDetached(QStringLiteral("boot retry after maintenance"), retryBoot());
        });
    }
}

BootNotifier::~BootNotifier() { m_holdWatch.reset(); }

void BootNotifier::rememberResume(const std::optional<QString>& location)
{
    if (!isResumableLocation(location) || state().resumeLocation == location)
        return;
    update(BootState::Change().setResume(*location));
}

QString BootNotifier::resolvePostApplyTarget() const
{
    if (state().completedViaSelection)
        return QStringLiteral("/login");
    if (isResumableLocation(state().resumeLocation))
        return *state().resumeLocation;
    return QStringLiteral("/login");
}

QCoro::Task<void> BootNotifier::ensureStarted()
{
    return ensureStarted(std::nullopt);
}

QCoro::Task<void> BootNotifier::ensureStarted(std::optional<QString> resumeLocation)
{
    if (m_seams.runtimeClient && m_seams.runtimeClient->state().applied) {
        if (state().phase != BootPhase::envReady)
            update(BootState::Change().setPhase(BootPhase::envReady));
        rememberResume(resumeLocation);
        co_return;
    }
    const BootPhase phase = state().phase;
    if (phase == BootPhase::loadingClientEnv || phase == BootPhase::error || m_running
        || phase == BootPhase::checking || phase == BootPhase::resolvingDeviceInfo) {
        rememberResume(resumeLocation);
        co_return;
    }
    m_running = true;
    rememberResume(resumeLocation);
    update(BootState::Change().setPhase(BootPhase::resolvingDeviceInfo).withClearError(true));
    co_await run();
}

QCoro::Task<void> BootNotifier::run()
{
    const AliveGuard alive = m_lifetime.guard();
    if (m_seams.awaitDeviceInfo) {
        try {
            co_await m_seams.awaitDeviceInfo();
        } catch (...) {
        }
    }
    if (!alive)
        co_return;
    try {
        update(BootState::Change().setPhase(BootPhase::checking));
        const std::optional<PersistedClient> persisted = m_seams.bootup->readPersistedClient();
        const bool ours = persisted && persisted->clientId == kBootClientId;
        if (persisted && !ours) {
            qCInfo(lcBoot).noquote() << "[boot] discarding the persisted client" << persisted->clientId;
            try {
                m_seams.bootup->clearPersistedEnv();
            } catch (const std::exception& e) {
                qCWarning(lcBoot).noquote() << "[boot] could not clear the foreign persisted env:" << e.what();
            }
        }
        std::optional<QString> appName;
        if (ours)
            appName = persisted->clientName;
        co_await resolveClientEnv(!ours, appName);
    } catch (...) {
        const QString text = bootFailureText(std::current_exception());
        if (alive)
            update(BootState::Change().setPhase(BootPhase::error).setError(QStringLiteral("Boot failed: ") + text));
    }
    if (alive)
        m_running = false;
}

QCoro::Task<void> BootNotifier::resolveClientEnv(bool fresh, std::optional<QString> appName)
{
    const AliveGuard alive = m_lifetime.guard();
    update(BootState::Change().setPhase(BootPhase::loadingClientEnv).withClearError(true));
    if (m_seams.prefetchLogo)
        m_seams.prefetchLogo();
    try {
        co_await m_seams.securityHeader->ensureReadyForClient(kBootClientId, std::exchange(m_reloadKeys, false));
        if (!alive)
            co_return;
        const bool maintenance = co_await m_seams.appStatus->checkForBoot(appName);
        if (!alive)
            co_return;
        if (maintenance)
            throw AppUnderMaintenanceException(kBootClientId);
        const Json env = co_await m_seams.bootup->fetchClientEnv(kBootClientId);
        if (!alive)
            co_return;
        const QStringList mismatches = appConfigMismatches(env);
        if (!mismatches.isEmpty()) {
            const QString joined = mismatches.join(QStringLiteral("; "));
            qCWarning(lcBoot).noquote() << "[boot] app-config disagrees with this build, build wins: " + joined;
            Json list = Json::array();
            for (const QString& m : mismatches)
                list.push_back(toStd(m));
            reportBackendFailure(std::make_exception_ptr(BootMismatchError(
                                     ("app-config disagrees with this build: " + joined).toStdString())),
                                 {QStringLiteral("app-config-mismatch")}, Json{{"mismatches", list}});
        }
        if (!m_seams.runtimeClient->applyFullEnv(env)) {
            rejectClient(QStringLiteral("invalid environment data for ") + kBootClientId);
            co_return;
        }
        m_seams.bootup->saveEnv(env);
        if (m_seams.unreachable)
            m_seams.unreachable->clear();
        update(BootState::Change()
                   .setPhase(BootPhase::envReady)
                   .setCompletedViaSelection(fresh)
                   .withClearError(true)
                   .withClearResume(fresh));
    } catch (...) {
        const std::exception_ptr failure = std::current_exception();
        if (!alive)
            co_return;
        switch (classifyBootFailure(failure)) {
        case BootFailureKind::maintenance:
            qCInfo(lcBoot).noquote() << "[boot] \"" + kBootClientId + "\" is in maintenance, holding";
            break;
        case BootFailureKind::unreachable:
            qCWarning(lcBoot).noquote() << "[boot] backend unreachable (" + bootFailureText(failure) + ") for "
                    + kBootClientId;
            if (m_seams.unreachable)
                m_seams.unreachable->report(appName);
            if (m_seams.scheduler && m_seams.unreachable)
                m_unreachableRetry = m_seams.scheduler->callLater(kBackendProbeIntervalMs, [this, alive] {
                    if (alive && m_seams.unreachable->state().flag && !m_running)
                        launchDetached(QStringLiteral("boot retry while unreachable"), retryBoot());
                });
            break;
        case BootFailureKind::rejected:
            qCWarning(lcBoot).noquote() << "[boot] backend rejected \"" + kBootClientId + "\":" << bootFailureText(failure);
            rejectClient(bootFailureText(failure));
            break;
        }
    }
}

void BootNotifier::rejectClient(const QString& reason)
{
    try {
        m_seams.bootup->clearPersistedEnv();
    } catch (const std::exception& e) {
        qCWarning(lcBoot).noquote() << "[boot] could not clear the rejected persisted env:" << e.what();
    }
    update(BootState::Change().setPhase(BootPhase::error).setError(QStringLiteral("Failed to load client environment: ")
                                                                  + reason));
}

QCoro::Task<void> BootNotifier::retryBoot()
{
    if (m_seams.unreachable)
        m_seams.unreachable->clear();
    if (m_seams.apiFailure)
        m_seams.apiFailure->clear();
    m_reloadKeys = true;
    update(BootState::Change().setPhase(BootPhase::uninitialized).withClearError(true));
    co_await ensureStarted();
}

const Provider<BootNotifier> bootProvider("boot", [](Ref& ref) {
    BootSeams seams;
    seams.runtimeClient = &ref.read(runtimeClientProvider);
    seams.bootup = &ref.read(appBootupServiceProvider);
    seams.securityHeader = &ref.read(securityHeaderInitProvider);
    seams.appStatus = &ref.read(appStatusProvider);
    seams.unreachable = &ref.read(bootUnreachableProvider);
    seams.apiFailure = &ref.read(apiFailureDueToNoInternetProvider);
    DeviceInfoLoader* device = &ref.read(deviceInfoProvider);
    seams.awaitDeviceInfo = [device]() -> QCoro::Task<void> { co_await device->get(); };
    ProviderContainer* container = &ref.container();
    seams.prefetchLogo = [container] { prefetchClientLogo(*container); };
    seams.scheduler = &ref.read(schedulerProvider);
    return std::make_shared<BootNotifier>(std::move(seams));
});

} // namespace ferrolyn
