#pragma once

// Operating-system notifications on Windows: toasts of the app's
// AppUserModelID. The set-up (the shortcut and registry entries the shell
// needs) runs once, before the first toast; when it failed, every later toast
// fails with the same error. Each toast is its XML with protocol activation
// (clicks come back as links of the app's URL scheme) and a stable number per
// notification id. A Windows without a toast runtime shows nothing.

#include "features/notifications/notification_presenter.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace ferrolyn {

struct WindowsToastIdentity {
    QString appName;
    QString appUserModelId;
    QString activatorGuid;
    // Absolute, in Windows form.
    QString iconPath;
    bool operator==(const WindowsToastIdentity&) const = default;
};

// The identity of `appName`: the process's AppUserModelID when it has one,
// else "Velk." + the app name's letters and digits; the activator GUID of that id.
WindowsToastIdentity windowsToastIdentity(const QString& appName, const QString& processAumid, const QString& iconPath);

// The platform's toast calls (platform/win32 on Windows; fakes in tests).
class WindowsToastPlatform {
public:
    enum class Shown { shown, noToastPlatform, failed };
    struct ShowResult {
        Shown shown = Shown::shown;
        QString error;
    };
    virtual ~WindowsToastPlatform() = default;
    // None when the app is registered; else why not.
    virtual std::optional<QString> registerApp(const WindowsToastIdentity& identity) = 0;
    virtual ShowResult show(const QString& appUserModelId, const QString& xml, std::int32_t toastNumber) = 0;
};

class WindowsToastSurface final : public OsNotificationSurface {
public:
    WindowsToastSurface(std::shared_ptr<WindowsToastPlatform> platform, WindowsToastIdentity identity, QString scheme);

    // Throws when the set-up failed or the platform refused the toast.
    QCoro::Task<void> show(AppNotification notification) override;

private:
    std::shared_ptr<WindowsToastPlatform> m_platform;
    WindowsToastIdentity m_identity;
    QString m_scheme;
    QString m_iconUri;
    bool m_setUpDone = false;
    std::optional<QString> m_setUpError;
};

// The platform/win32 calls; null on other platforms.
std::shared_ptr<WindowsToastPlatform> makeNativeWindowsToastPlatform();

} // namespace ferrolyn
