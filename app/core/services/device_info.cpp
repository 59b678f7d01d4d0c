/*
 * Collects the package version, a stored device id, the system name and a patch number into one
 * record, with a fallback for each source so that one failure does not spoil the rest. The
 * synchronous sources run one after another, while the patch query runs detached against a timer.
 * The loader puts a shared completer in front of this: callers that arrive during the gathering
 * wait for the same result, and later ones get a copy of the kept value.
 */
#include "core/services/device_info.h"

#include "core/providers/core_providers.h"

#include <QLoggingCategory>
#include <QSysInfo>
#include <QUuid>

Q_LOGGING_CATEGORY(lcDeviceInfo, "ferrolyn.device")

namespace ferrolyn {

namespace {

// Changing this key would make existing installations take a new id.
const QString kDeviceIdKey = QStringLiteral("device_id");

// Runs one gathering step; a failure gives the fallback.
template <typename T, typename F>
T guarded(const char* step, F&& fn, T fallback = T())
{
    try {
        return fn();
    } catch (const std::exception& e) {
        qCDebug(lcDeviceInfo).noquote() << QStringLiteral("[DeviceInfo] %1 unavailable: %2")
                                               .arg(QLatin1String(step), QString::fromUtf8(e.what()));
    } catch (...) {
        // Takes exceptions not derived from std::exception, which have no text to log.
        qCDebug(lcDeviceInfo).noquote() << QStringLiteral("[DeviceInfo] %1 unavailable").arg(QLatin1String(step));
    }
    return fallback;
}

// Must answer on failure too, since patchWithin waits on the completer: without the catch it would
// wait for the timer, or for ever when there is no scheduler. The query is a copy because this
// task can outlive patchWithin after a timeout.
QCoro::Task<void> askPatch(PatchNumberQuery query, Completer<std::optional<int>> answer)
{
    try {
        answer.complete(co_await query());
    } catch (...) {
        answer.complete(std::nullopt);
    }
}

// The patch number, or none when the query fails or takes longer than `timeoutMs`.
QCoro::Task<std::optional<int>> patchWithin(const PatchNumberQuery& query, Scheduler* scheduler, int timeoutMs)
{
    if (!query)
        co_return std::nullopt;
    // The timer and the query each hold a copy that answers the same wait. A slow query still
    // calls complete() after the timer has answered, so a second answer must be harmless. Without
    // a scheduler there is no time limit.
    Completer<std::optional<int>> answer;
    TimerHandle timeout;
    if (scheduler)
        timeout = scheduler->callLater(timeoutMs, [answer]() mutable { answer.complete(std::nullopt); });
    launchDetached(QStringLiteral("device-info-patch"), askPatch(query, answer));
    co_return co_await answer;
}

} // namespace

Json DeviceInfo::toJson() const
{
    Json json = Json::object();
    json["device_id"] = toStd(deviceId);
    json["app_version"] = toStd(appVersion);
    json["os_version"] = toStd(osVersion);
    json["ui_version"] = toStd(uiVersion);
    json["release_version"] = toStd(releaseVersion);
    return json;
}

QString releaseVersionLabel(const QString& version, const QString& build)
{
    // A build number without a version is dropped, so "(27)" is never shown alone.
    if (version.isEmpty())
        return QString();
    if (!build.isEmpty())
        return version + QStringLiteral(" (") + build + QLatin1Char(')');
    return version;
}

// Version "1.4.0", build "27" and patch 3 give "1.4.0 (27) patch 3"; with no version the patch is
// dropped as well.
QString uiVersionLabel(const QString& version, const QString& build, std::optional<int> patch)
{
    QString label = releaseVersionLabel(version, build);
    if (!label.isEmpty() && patch)
        label += QStringLiteral(" patch ") + QString::number(*patch);
    return label;
}

QCoro::Task<DeviceInfo> gatherDeviceInfo(DeviceInfoSources sources)
{
    const std::optional<PackageInfo> package =
        guarded<std::optional<PackageInfo>>("package information", [&] { return sources.packageInfo ? sources.packageInfo() : std::nullopt; });
    const QString appVersion = package ? package->version : QString();
    const QString build = package ? package->buildNumber : QString();

    // Without a preference store the id stays empty, as a fresh one could not be kept for the next
    // run. A throw while reading or storing also gives empty text, even if an id was already made.
    const QString deviceId = guarded<QString>("device id", [&]() -> QString {
        if (!sources.preferences)
            return QString();
        const QString stored = sources.preferences->getString(kDeviceIdKey).value_or(QString());
        // A stored empty text counts as missing and is replaced.
        if (!stored.isEmpty())
            return stored;
        const QString made = sources.newDeviceId ? sources.newDeviceId()
                                                 : QUuid::createUuid().toString(QUuid::WithoutBraces);
        sources.preferences->setString(kDeviceIdKey, made);
        return made;
    });

    const QString osVersion =
        guarded<QString>("os version", [&] { return sources.osProductName ? sources.osProductName() : QString(); });

    std::optional<int> patch;
    // askPatch already turns a failing query into none; this covers a throw while the timer or the
    // task is being started.
    try {
        patch = co_await patchWithin(sources.patchNumber, sources.scheduler, sources.patchTimeoutMs);
    } catch (...) {
        patch.reset();
    }

    co_return DeviceInfo{deviceId, appVersion, osVersion, uiVersionLabel(appVersion, build, patch),
                         releaseVersionLabel(appVersion, build)};
}

DeviceInfoLoader::DeviceInfoLoader(DeviceInfoSources sources) : m_sources(std::move(sources)) {}

// Static and working on copies, so the detached task touches no member and may finish after the
// loader is gone.
QCoro::Task<void> DeviceInfoLoader::fill(std::shared_ptr<Completer<DeviceInfo>> pending, DeviceInfoSources sources)
{
    pending->complete(co_await gatherDeviceInfo(std::move(sources)));
}

QCoro::Task<DeviceInfo> DeviceInfoLoader::get()
{
    if (m_value) {
        // A named copy: QCoro's return_value moves from what `co_return` names, which would empty the kept value.
        DeviceInfo kept = *m_value;
        co_return kept;
    }
    // Set before the launch and never cleared, so a call made while the gathering runs joins it
    // and does not start another.
    if (!m_pending) {
        m_pending = std::make_shared<Completer<DeviceInfo>>();
        launchDetached(QStringLiteral("device-info"), fill(m_pending, m_sources));
    }
    // The local pointer keeps the completer alive across the await, and the guard tells afterwards
    // whether the loader still exists. Members may be touched only after that check.
    const std::shared_ptr<Completer<DeviceInfo>> pending = m_pending;
    const AliveGuard guard = m_lifetime.guard();
    DeviceInfo info = co_await *pending;
    if (guard)
        m_value = info;
    co_return info;
}

// newDeviceId is left unset, so new ids are random UUIDs. The loader keeps plain pointers to the
// store and the scheduler, which must outlive it.
const Provider<DeviceInfoLoader> deviceInfoProvider("deviceInfo", [](Ref& ref) {
    DeviceInfoSources sources;
    sources.packageInfo = [] { return installedPackageInfo(); };
    sources.osProductName = [] { return QSysInfo::prettyProductName(); };
    sources.patchNumber = [] { return askCodePushPatch(); };
    sources.preferences = &ref.watch(preferenceStoreProvider);
    sources.scheduler = &ref.watch(schedulerProvider);
    return std::make_shared<DeviceInfoLoader>(std::move(sources));
});

} // namespace ferrolyn
