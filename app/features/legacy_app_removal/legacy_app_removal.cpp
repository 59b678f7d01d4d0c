/*
 * Runs the offer to remove the older app, from detection to the final result. The notifier asks
 * the service for live install folders, consults the memory of earlier answers and shows the
 * offer; the user's answer then either counts a decline or starts the removal. The phase moves
 * from idle to offer, then to closed or through removing to removed or failed, and each entry
 * point checks it before acting. Detection is guarded by a flag shared by the whole process, while
 * declines and failures persist in the preference store.
 */
#include "features/legacy_app_removal/legacy_app_removal.h"

#include "core/config/build_settings.h"
#include "core/config/runtime_client.h"
#include "core/logging/logging.h"
#include "core/providers/core_providers.h"
#include "features/legacy_app_removal/legacy_app_install.h"
#include "features/legacy_app_removal/legacy_removal_log.h"

#include <QDir>
#include <QProcessEnvironment>

namespace ferrolyn {

namespace {

const QString kFailedKey = QStringLiteral("legacy_app_removal_failed");
const QString kKeptKey = QStringLiteral("legacy_app_removal_kept_count");

// One flag for all notifiers of the process, so a notifier that is built anew does not detect or
// ask again.
bool& startGuard()
{
    static bool started = false;
    return started;
}

} // namespace

// A recorded failure ends the asking whatever the count is. Otherwise kept counts of 0, 1 and 2
// still ask and 3 does not.
bool LegacyAppRemovalMemory::shouldAsk()
{
    try {
        if (m_store.getBool(kFailedKey).value_or(false))
            return false;
        return m_store.getInt(kKeptKey).value_or(0) < kMaxDeclines;
    } catch (...) {
        // An unreadable store leads to asking, so a storage error does not hide the offer.
        qCInfo(lcLegacyRemoval).noquote() << "[LegacyAppRemovalMemory] read failed, asking:"
                                          << describeException(std::current_exception());
        return true;
    }
}

// Called when no install is found and after a successful removal, so an install that turns up
// later starts again with no declines.
void LegacyAppRemovalMemory::reset()
{
    try {
        m_store.remove(kFailedKey);
        m_store.remove(kKeptKey);
    } catch (...) {
        qCInfo(lcLegacyRemoval).noquote() << "[LegacyAppRemovalMemory] reset failed:"
                                          << describeException(std::current_exception());
    }
}

void LegacyAppRemovalMemory::recordFailed()
{
    try {
        m_store.setBool(kFailedKey, true);
    } catch (...) {
        qCInfo(lcLegacyRemoval).noquote() << "[LegacyAppRemovalMemory] recordFailed failed:"
                                          << describeException(std::current_exception());
    }
}

void LegacyAppRemovalMemory::recordKept()
{
    try {
        // A missing count is read as 0, so the first decline stores 1.
        m_store.setInt(kKeptKey, m_store.getInt(kKeptKey).value_or(0) + 1);
    } catch (...) {
        qCInfo(lcLegacyRemoval).noquote() << "[LegacyAppRemovalMemory] recordKept failed:"
                                          << describeException(std::current_exception());
    }
}

WindowsLegacyAppRemovalService::WindowsLegacyAppRemovalService(QString localAppData, std::shared_ptr<LegacyRemovalOs> os,
                                                               Scheduler& scheduler, LegacyRemovalOptions options)
    : m_localAppData(std::move(localAppData)), m_os(std::move(os)), m_scheduler(scheduler), m_options(std::move(options))
{
}

QStringList WindowsLegacyAppRemovalService::findInstalls(const QStringList& folderNames)
{
    QStringList live;
    if (m_localAppData.isEmpty())
        return live;
    // Taken from the path before trimming, because a root such as "C:\" loses its only backslash
    // in the loop below.
    const QString sep = folderSeparator(m_localAppData);
    QString base = m_localAppData;
    while (base.endsWith(QLatin1Char('\\')) || base.endsWith(QLatin1Char('/')))
        base.chop(1);
    for (const QString& name : folderNames) {
        const QString folder = base + sep + name;
        if (isLiveInstall(folder))
            live.append(folder);
    }
    return live;
}

QCoro::Task<bool> WindowsLegacyAppRemovalService::remove(QStringList installDirs)
{
    // False here is treated by the notifier like any other unsuccessful removal and is recorded as
    // a failure.
    if (installDirs.isEmpty() || !m_os)
        co_return false;
    const std::shared_ptr<LegacyRemovalOs> os = m_os;
    for (const QString& dir : installDirs)
        co_await removeLegacyInstall(dir, *os, m_scheduler, m_options);
    // The result is judged by what is on disk once the steps have run for every folder. One folder
    // that is still live makes the whole removal fail.
    for (const QString& dir : installDirs) {
        if (isLiveInstall(dir))
            co_return false;
    }
    co_return true;
}

LegacyAppRemovalNotifier::LegacyAppRemovalNotifier(QStringList folderNames, LegacyAppRemovalService& service,
                                                   LegacyAppRemovalMemory& memory)
    : m_folderNames(std::move(folderNames)), m_service(service), m_memory(memory)
{
}

void LegacyAppRemovalNotifier::resetStartGuardForTests() { startGuard() = false; }

QCoro::Task<void> LegacyAppRemovalNotifier::ensureStarted()
{
    if (startGuard())
        co_return;
    // Set before any work, so an empty name list or a detection that throws also uses up the one
    // run.
    startGuard() = true;
    if (m_folderNames.isEmpty())
        co_return;
    try {
        const QStringList dirs = m_service.findInstalls(m_folderNames);
        if (dirs.isEmpty()) {
            m_memory.reset();
            co_return;
        }
        // The memory is asked only once an install is found. The phase test keeps a state that has
        // already moved on from being overwritten by the offer.
        if (!m_memory.shouldAsk() || state().phase != LegacyAppRemovalPhase::idle)
            co_return;
        setState({LegacyAppRemovalPhase::offer, dirs});
    } catch (...) {
        qCInfo(lcLegacyRemoval).noquote() << "[LegacyAppRemoval] detection failed:"
                                          << describeException(std::current_exception());
    }
}

// Only an open offer can be answered, so a repeated answer does nothing.
QCoro::Task<void> LegacyAppRemovalNotifier::answer(bool remove)
{
    if (state().phase != LegacyAppRemovalPhase::offer)
        co_return;
    if (!remove) {
        setState(state().copyWith(LegacyAppRemovalPhase::closed));
        m_memory.recordKept();
        co_return;
    }
    // Leaving the offer phase before the await is what turns away a second answer while the
    // removal runs.
    setState(state().copyWith(LegacyAppRemovalPhase::removing));
    // The guard and the memory reference are taken before the await because the notifier may be
    // gone after it. The memory is a separate object, so the outcome is recorded even then; only
    // the state change needs the notifier.
    const AliveGuard alive = m_lifetime.guard();
    LegacyAppRemovalMemory& memory = m_memory;
    bool ok = false;
    try {
        ok = co_await m_service.remove(state().installDirs);
    } catch (...) {
        qCInfo(lcLegacyRemoval).noquote() << "[LegacyAppRemoval] removal failed:"
                                          << describeException(std::current_exception());
        // A removal that throws is remembered and shown just like one that returns false.
        ok = false;
    }
    if (ok)
        memory.reset();
    else
        memory.recordFailed();
    if (!alive.alive())
        co_return;
    setState(state().copyWith(ok ? LegacyAppRemovalPhase::removed : LegacyAppRemovalPhase::failed));
}

// Dismisses a final result only. An open offer is closed through answer(false), which counts the
// decline, and a running removal cannot be dismissed.
void LegacyAppRemovalNotifier::close()
{
    const LegacyAppRemovalPhase phase = state().phase;
    if (phase == LegacyAppRemovalPhase::removed || phase == LegacyAppRemovalPhase::failed)
        setState(state().copyWith(LegacyAppRemovalPhase::closed));
}

const Provider<LegacyAppRemovalMemory> legacyAppRemovalMemoryProvider("legacyAppRemovalMemory", [](Ref& ref) {
    return std::make_shared<LegacyAppRemovalMemory>(ref.read(preferenceStoreProvider));
});

const Provider<LegacyAppRemovalService> legacyAppRemovalServiceProvider("legacyAppRemovalService", [](Ref& ref) {
    const BuildSettings& settings = BuildSettings::current();
    LegacyRemovalOptions options;
    // Signer and pins come from the same source. Without a signer for the older app, both are the
    // installer's, and pins set for the older app alone are not used.
    const bool ownSigner = !settings.legacyAppSigner.isEmpty();
    options.updaterSigner = ownSigner ? settings.legacyAppSigner : settings.installerSigner;
    options.updaterSignerPins = parseSignerPins(ownSigner ? settings.legacyAppSignerPins : settings.installerSignerPins);
    std::shared_ptr<LegacyRemovalOs> os = makePlatformLegacyRemovalOs();
    // Read before the OS object is moved into the service. Without that object the path stays
    // empty, so no install is found.
    const QString localAppData =
        os ? QProcessEnvironment::systemEnvironment().value(QStringLiteral("LOCALAPPDATA")) : QString();
    return std::make_shared<WindowsLegacyAppRemovalService>(localAppData, std::move(os), ref.read(schedulerProvider),
                                                            options);
});

// The folder names are worked out when the notifier is built, from the client and environment of
// that moment, and the notifier keeps that list.
const Provider<LegacyAppRemovalNotifier> legacyAppRemovalProvider("legacyAppRemoval", [](Ref& ref) {
    const auto& client = ref.read(clientConfigProvider).state();
    const AppEnv env = ref.read(appEnvProvider).state();
    return std::make_shared<LegacyAppRemovalNotifier>(installFolderNamesFor(legacyInstallFolderNames(), client.id, env),
                                                      ref.read(legacyAppRemovalServiceProvider),
                                                      ref.read(legacyAppRemovalMemoryProvider));
});

} // namespace ferrolyn
