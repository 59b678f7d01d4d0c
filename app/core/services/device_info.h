#pragma once

// The installation's identity and versions, as the backend records them.
// Every value is best effort: one that cannot be read is empty text.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "core/services/package_info.h"
#include "core/storage/preferences.h"
#include "core/utils/clock.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace ferrolyn {

struct DeviceInfo {
    QString deviceId;
    QString appVersion;
    QString osVersion;
    QString uiVersion;
    QString releaseVersion;

    bool operator==(const DeviceInfo&) const = default;

    // "device_id", "app_version", "os_version", "ui_version", "release_version".
    Json toJson() const;
    // releaseVersion when not empty, else appVersion.
    QString reportedAppVersion() const { return releaseVersion.isEmpty() ? appVersion : releaseVersion; }
};

// "" for no version; "1.4.0 (27)"; "1.4.0" without a build.
QString releaseVersionLabel(const QString& version, const QString& build);
// The release label, followed by " patch 3" when a patch is given.
QString uiVersionLabel(const QString& version, const QString& build, std::optional<int> patch);

// Where the values come from.
struct DeviceInfoSources {
    std::function<std::optional<PackageInfo>()> packageInfo;
    std::function<QString()> osProductName;
    PatchNumberQuery patchNumber;
    PreferenceStore* preferences = nullptr;
    Scheduler* scheduler = nullptr;
    std::function<QString()> newDeviceId;
    // How long the patch number may take before it counts as none.
    int patchTimeoutMs = 3000;
};

// Gathers the values once; never fails.
QCoro::Task<DeviceInfo> gatherDeviceInfo(DeviceInfoSources sources);

// Computes the device information on first request and keeps it.
class DeviceInfoLoader {
public:
    explicit DeviceInfoLoader(DeviceInfoSources sources);
    QCoro::Task<DeviceInfo> get();

private:
    static QCoro::Task<void> fill(std::shared_ptr<Completer<DeviceInfo>> pending, DeviceInfoSources sources);

    DeviceInfoSources m_sources;
    std::shared_ptr<Completer<DeviceInfo>> m_pending;
    std::optional<DeviceInfo> m_value;
    Lifetime m_lifetime;
};

extern const Provider<DeviceInfoLoader> deviceInfoProvider;

} // namespace ferrolyn
