#include "features/app_update/app_update_notifier.h"

#include "core/config/build_settings.h"
#include "core/config/runtime_client.h"
#include "core/logging/logging.h"
#include "core/providers/core_providers.h"
#include "features/app_update/app_update_log.h"


#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace {

// Clears an in-flight flag when the check ends, however it ends, unless its holder is gone.
class InFlightMark {
public:
    InFlightMark(bool& flag, AliveGuard alive) : m_flag(flag), m_alive(std::move(alive)) { m_flag = true; }
    ~InFlightMark()
    {
        if (m_alive.alive())
            m_flag = false;
    }
    InFlightMark(const InFlightMark&) = delete;
    InFlightMark& operator=(const InFlightMark&) = delete;

private:
    bool& m_flag;
    AliveGuard m_alive;
};

} // namespace

AppUpdateNotifier::AppUpdateNotifier(Deps deps) : m_deps(std::move(deps))
{
    if (!m_deps.clock)
        m_deps.clock = &Clock::system();
    if (!m_deps.scheduler)
        m_deps.scheduler = &Scheduler::system();
    if (m_deps.lifecycle) {
        m_lifecycleWatch = m_deps.lifecycle->listen([this](AppLifecycleState state) {
            if (state == AppLifecycleState::resumed)
                onAppResumed();
            else if (state == AppLifecycleState::hidden || state == AppLifecycleState::paused)
                onAppHidden();
        });
    }
}

AppUpdateNotifier::~AppUpdateNotifier()
{
    m_lifecycleWatch.reset();
    m_cycleTimer.cancel();
    m_watchdog.cancel();
}

void AppUpdateNotifier::update(const std::function<void(AppUpdateState&)>& change)
{
    AppUpdateState next = state();
    change(next);
    setState(std::move(next));
}

void AppUpdateNotifier::ensureStarted()
{
    if (m_started)
        return;
    m_started = true;
    if (!m_deps.enabled) {
        qCInfo(lcAppUpdate).noquote() << "[app_update] no update feed configured; update checks are off";
        update([](AppUpdateState& s) { s.fullCheckDone = true; });
        return;
    }
    if (m_deps.installer && m_deps.installer->isAvailable())
        launchDetached(QStringLiteral("win-update sweep"), m_deps.installer->sweepStaleDownloads());
    m_watchdog = m_deps.scheduler->callLater(kWatchdogMs, [this] {
        if (state().fullCheckDone)
            return;
        qCInfo(lcAppUpdate).noquote()
            << "[app_update] full-update check did not report within 8s; releasing the patch prompt";
        update([](AppUpdateState& s) { s.fullCheckDone = true; });
    });
    runCycle();
}

void AppUpdateNotifier::onAppHidden()
{
    m_paused = true;
    m_cycleTimer.cancel();
}

void AppUpdateNotifier::onAppResumed()
{
    if (!m_started || !m_deps.enabled)
        return;
    m_paused = false;
    scheduleNext();
}

void AppUpdateNotifier::scheduleNext()
{
    m_cycleTimer.cancel();
    if (m_paused)
        return;
    std::int64_t delay = 0;
    if (m_lastCycleMs)
        delay = std::max<std::int64_t>(0, kCycleMs - (m_deps.clock->monotonicMs() - *m_lastCycleMs));
    m_cycleTimer = m_deps.scheduler->callLater(delay, [this] { runCycle(); });
}

void AppUpdateNotifier::runCycle()
{
    m_lastCycleMs = m_deps.clock->monotonicMs();
    scheduleNext();
    ++m_rounds;

    WindowsUpdateService* installer = m_deps.installer;
    if (installer && installer->isAvailable()) {
        if (!m_installerInFlight)
            launchDetached(QStringLiteral("win-update check"), runInstallerCheck());
    } else {
        if (!m_installerUnavailableLogged) {
            m_installerUnavailableLogged = true;
            qCInfo(lcAppUpdate).noquote() << "[win-update] installer updates are unavailable in this build";
        }
        // Nothing to wait for: the patch prompt need not be held back.
        update([](AppUpdateState& s) { s.fullCheckDone = true; });
    }
    if (!m_patchInFlight)
        launchDetached(QStringLiteral("app_update patch check"), runPatchCheck());
}

QCoro::Task<void> AppUpdateNotifier::runPatchCheck()
{
    AppUpdateService* service = m_deps.codePush;
    if (!service || !service->isAvailable()) {
        update([](AppUpdateState& s) { s.phase = AppUpdatePhase::unavailable; });
        co_return;
    }
    const AliveGuard alive = m_lifetime.guard();
    const InFlightMark mark(m_patchInFlight, alive);
    const bool staged = state().phase == AppUpdatePhase::readyToRestart;
    auto setPhase = [this, staged](AppUpdatePhase phase) {
        if (!staged)
            update([phase](AppUpdateState& s) { s.phase = phase; });
    };
    QString failure;
    bool failed = false;
    try {
        if (!staged) {
            const std::optional<int> current = co_await service->currentPatchNumber();
            if (!alive.alive())
                co_return;
            update([current](AppUpdateState& s) {
                s.phase = AppUpdatePhase::checking;
                s.currentPatch = current;
            });
        }
        const CodePushStatus status = co_await service->check();
        if (!alive.alive())
            co_return;
        switch (status) {
        case CodePushStatus::upToDate:
            setPhase(AppUpdatePhase::upToDate);
            break;
        case CodePushStatus::outdated: {
            setPhase(AppUpdatePhase::downloading);
            co_await service->download();
            if (!alive.alive())
                co_return;
            const std::optional<int> next = co_await service->nextPatchNumber();
            if (!alive.alive())
                co_return;
            stage(next);
            break;
        }
        case CodePushStatus::restartRequired: {
            const std::optional<int> next = co_await service->nextPatchNumber();
            if (!alive.alive())
                co_return;
            stage(next);
            break;
        }
        case CodePushStatus::unavailable:
            setPhase(AppUpdatePhase::unavailable);
            break;
        }
    } catch (const CodePushUpdateError& error) {
        failed = true;
        failure = QStringLiteral("[app_update] update failed: ") + QString::fromUtf8(error.what());
    } catch (...) {
        failed = true;
        failure = QStringLiteral("[app_update] unexpected: ") + describeException(std::current_exception());
    }
    if (!alive.alive())
        co_return;
    if (failed) {
        qCInfo(lcAppUpdate).noquote() << failure;
        setPhase(AppUpdatePhase::failed);
    }
}

void AppUpdateNotifier::stage(std::optional<int> patch)
{
    if (m_staged && m_stagedPatch == patch)
        return;
    m_staged = true;
    m_stagedPatch = patch;
    update([patch](AppUpdateState& s) {
        s.phase = AppUpdatePhase::readyToRestart;
        s.nextPatch = patch;
        s.dismissed = false;
        s.notes.reset();
    });
    if (patch && m_deps.fetchNotes)
        launchDetached(QStringLiteral("patch notes"), loadNotes(*patch));
}

// Not awaited by the patch check: a slow notes file never holds the next check back.
QCoro::Task<void> AppUpdateNotifier::loadNotes(int patch)
{
    const AliveGuard alive = m_lifetime.guard();
    const std::optional<QString> notes = co_await m_deps.fetchNotes(patch);
    if (!alive.alive())
        co_return;
    if (notes && m_stagedPatch == patch)
        update([&notes](AppUpdateState& s) { s.notes = notes; });
}

QCoro::Task<void> AppUpdateNotifier::runInstallerCheck()
{
    WindowsUpdateService* installer = m_deps.installer;
    const AliveGuard alive = m_lifetime.guard();
    const InFlightMark mark(m_installerInFlight, alive);
    const std::optional<WindowsUpdate> found = co_await installer->check();
    if (!alive.alive())
        co_return;
    if (!found) {
        update([](AppUpdateState& s) { s.fullCheckDone = true; });
        co_return;
    }
    if (m_installerBuild && *m_installerBuild >= found->build) {
        co_return;
    }
    const bool held = m_installerPath.has_value();
    if (installer->hasGivenUp(found->build)) {
        update([held](AppUpdateState& s) {
            s.fullCheckDone = true;
            s.fullUpdateAvailable = held;
        });
        co_return;
    }
    update([](AppUpdateState& s) {
        s.fullUpdateAvailable = true;
        s.fullCheckDone = true;
    });
    auto lastQuarter = std::make_shared<int>(-1);
    auto progress = [lastQuarter](double fraction) {
        const int quarter = static_cast<int>(std::floor(fraction * 4));
        if (quarter != *lastQuarter) {
            *lastQuarter = quarter;
            qCInfo(lcAppUpdate).noquote() << QStringLiteral("[win-update] download %1%").arg(quarter * 25);
        }
    };
    const std::optional<QString> file = co_await installer->download(*found, progress);
    if (!alive.alive())
        co_return;
    if (!file) {
        qCInfo(lcAppUpdate).noquote() << "[win-update] download failed";
        const bool stillHeld = m_installerPath.has_value();
        update([stillHeld](AppUpdateState& s) { s.fullUpdateAvailable = stillHeld; });
        co_return;
    }
    if (m_installerPath && *m_installerPath != *file)
        installer->discardDownload(*m_installerPath);
    m_installerPath = file;
    m_installerBuild = found->build;
    const WindowsUpdate entry = *found;
    update([&entry](AppUpdateState& s) {
        s.fullUpdateReady = true;
        s.fullUpdateVersion = entry.displayVersion();
        s.fullUpdateNotes = entry.notes.isEmpty() ? std::nullopt : std::optional<QString>(entry.notes);
        s.installError.reset();
    });
}

const AppUpdateState& AppUpdateNotifier::dismiss()
{
    update([](AppUpdateState& s) { s.dismissed = true; });
    return state();
}

const AppUpdateState& AppUpdateNotifier::dismissWindowsUpdate()
{
    update([](AppUpdateState& s) {
        s.fullUpdateReady = false;
        s.installError.reset();
    });
    return state();
}

QCoro::Task<void> AppUpdateNotifier::installWindowsUpdate(std::function<void()> quit)
{
    if (!m_installerPath || !m_deps.installer || m_installing)
        co_return;
    m_installing = true;
    const AliveGuard alive = m_lifetime.guard();
    const QString path = *m_installerPath;
    std::optional<QString> error;
    try {
        co_await m_deps.installer->installAndExit(path, std::move(quit));
    } catch (const InstallerStartError& failure) {
        error = QString::fromUtf8(failure.what());
    }
    if (!alive.alive())
        co_return;
    m_installing = false;
    if (error)
        update([&error](AppUpdateState& s) { s.installError = error; });
}

QCoro::Task<void> AppUpdateNotifier::restartOrQuit(std::function<void()> quit)
{
    // A second press while the new copy is being started is ignored.
    if (m_restarting)
        co_return;
    m_restarting = true;
    if (m_deps.codePush)
        co_await m_deps.codePush->restartOrQuit(std::move(quit));
    else if (quit)
        quit();
}

QString installerFeedUrl(const QString& feedBase, const QString& clientId)
{
    QString base = feedBase.trimmed();
    if (base.isEmpty() || clientId.isEmpty())
        return QString();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base + QLatin1Char('/') + clientId + QStringLiteral("/update-windows.json");
}

const Provider<AppUpdateService> appUpdateServiceProvider("appUpdateService",
                                                          [](Ref&) { return std::make_shared<AppUpdateService>(); });

const Provider<WindowsUpdateService> windowsUpdateServiceProvider("windowsUpdateService", [](Ref& ref) {
    const BuildSettings& settings = BuildSettings::current();
    WindowsUpdateOptions options;
    options.feedUrl = installerFeedUrl(settings.updateFeedUrl, ref.read(clientConfigProvider).state().id);
    options.ownBuild = settings.buildNumber;
    options.requiredSigner = settings.installerSigner;
    options.signerPins = parseSignerPins(settings.installerSignerPins);
    options.installTag = installTag(processAppUserModelId());
    options.verifier = platformAuthenticodeVerifier();
    options.clock = &ref.read(clockProvider);
    options.scheduler = &ref.read(schedulerProvider);
    return std::make_shared<WindowsUpdateService>(options);
});

const Provider<PatchNotesService> patchNotesServiceProvider("patchNotesService", [](Ref&) {
    const BuildSettings& settings = BuildSettings::current();
    const QString base = settings.patchNotesUrl.isEmpty() ? settings.updateFeedUrl : settings.patchNotesUrl;
    return std::make_shared<PatchNotesService>(HttpClient(), base, PatchNotesService::installedReleaseVersion());
});

const Provider<AppUpdateNotifier> appUpdateProvider("appUpdate", [](Ref& ref) {
    AppUpdateNotifier::Deps deps;
    deps.clock = &ref.read(clockProvider);
    deps.scheduler = &ref.read(schedulerProvider);
    deps.lifecycle = &AppLifecycle::instance();
    deps.codePush = &ref.read(appUpdateServiceProvider);
    WindowsUpdateService& installer = ref.read(windowsUpdateServiceProvider);
    // An empty feed turns the cycle off.
    deps.enabled = !installer.options().feedUrl.isEmpty();
    deps.installer = deps.enabled ? &installer : nullptr;
    PatchNotesService* notes = &ref.read(patchNotesServiceProvider);
    auto& client = ref.read(clientConfigProvider);
    deps.fetchNotes = [notes, &client](int patch) { return notes->fetch(client.state().id, patch); };
    return std::make_shared<AppUpdateNotifier>(std::move(deps));
});

AppUpdateNotifier& startUpdateCycle(ProviderContainer& container)
{
    AppUpdateNotifier& notifier = container.read(appUpdateProvider.key());
    notifier.ensureStarted();
    return notifier;
}

} // namespace ferrolyn
