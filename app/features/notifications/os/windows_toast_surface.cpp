/*
 * Turns an app notification into toast XML and passes it to a platform object, whose Windows
 * implementation is also here. The first show() registers the app identity and keeps the outcome;
 * later calls read that outcome instead of registering again. Failures travel from the platform as
 * an optional string or a result enum, and show() turns them into exceptions.
 */
#include "features/notifications/os/windows_toast_surface.h"

#include "features/notifications/in_app_notification_service.h"
#include "features/notifications/os/notification_toast_form.h"

#include <QUrl>

#include <stdexcept>

#if defined(Q_OS_WIN)
#include "ferrolyn_win32/runner_startup.h"
#include "ferrolyn_win32/toast_notifications.h"
#endif

namespace ferrolyn {

// The GUID is derived from the resolved id, not from the raw processAumid, so the two still match
// when the id had to be built from the app name.
WindowsToastIdentity windowsToastIdentity(const QString& appName, const QString& processAumid, const QString& iconPath)
{
    const QString aumid = windowsAumidFor(appName, processAumid);
    return WindowsToastIdentity{appName, aumid, windowsActivatorGuid(aumid), iconPath};
}

// m_iconUri is computed from m_identity, not from the moved-from parameter, so m_identity must
// stay declared before it in the class.
WindowsToastSurface::WindowsToastSurface(std::shared_ptr<WindowsToastPlatform> platform, WindowsToastIdentity identity,
                                         QString scheme)
    : m_platform(std::move(platform))
    , m_identity(std::move(identity))
    , m_scheme(std::move(scheme))
    , m_iconUri(QUrl::fromLocalFile(m_identity.iconPath).toString())
{
}

QCoro::Task<void> WindowsToastSurface::show(AppNotification notification)
{
    if (!m_setUpDone) {
        // Set before the outcome is known, so a failed registration is not tried again; its text
        // stays in m_setUpError for every later toast.
        m_setUpDone = true;
        m_setUpError = m_platform->registerApp(m_identity);
        if (m_setUpError)
            qCWarning(lcInAppNotifications).noquote() << "[WindowsToast] set-up failed:" << *m_setUpError;
    }
    if (m_setUpError)
        throw std::runtime_error("toast set-up failed: " + m_setUpError->toStdString());
    const QString xml = buildToastXml(m_scheme, notification, m_iconUri);
    const WindowsToastPlatform::ShowResult result =
        m_platform->show(m_identity.appUserModelId, xml, toastNumberFor(notification.notificationId));
    // Only failed throws. With noToastPlatform the call ends normally and the error text is
    // dropped.
    if (result.shown == WindowsToastPlatform::Shown::failed)
        throw std::runtime_error("toast refused: " + result.error.toStdString());
    co_return;
}

#if defined(Q_OS_WIN)

namespace windows_toast_detail {

class NativeWindowsToastPlatform final : public WindowsToastPlatform {
public:
    std::optional<QString> registerApp(const WindowsToastIdentity& identity) override
    {
        const std::optional<std::wstring> programs = win32::StartMenuProgramsFolder();
        if (!programs)
            return QStringLiteral("no Start-menu folder");
        const win32::ToastIdentity native{identity.appName.toStdWString(), identity.appUserModelId.toStdWString(),
                                          identity.activatorGuid.toStdWString(), identity.iconPath.toStdWString()};
        std::wstring error;
        // Any result other than Failed counts as registered.
        if (win32::RegisterToastApp(native, win32::OwnExecutablePath(),
                                    win32::ToastShortcutPath(*programs, native.appName), &error)
            == win32::ToastRegistration::Failed)
            return QString::fromStdWString(error);
        return std::nullopt;
    }
    ShowResult show(const QString& appUserModelId, const QString& xml, std::int32_t toastNumber) override
    {
        std::wstring error;
        switch (win32::ShowToastXml(appUserModelId.toStdWString(), xml.toStdWString(), toastNumber, &error)) {
        case win32::ToastShowResult::Shown:
            return {Shown::shown, {}};
        case win32::ToastShowResult::NoToastPlatform:
            return {Shown::noToastPlatform, QString::fromStdWString(error)};
        case win32::ToastShowResult::Failed:
            // Leaves the switch for the shared failure return, which also catches a value without
            // a case.
            break;
        }
        return {Shown::failed, QString::fromStdWString(error)};
    }
};

} // namespace windows_toast_detail

std::shared_ptr<WindowsToastPlatform> makeNativeWindowsToastPlatform()
{
    return std::make_shared<windows_toast_detail::NativeWindowsToastPlatform>();
}

#else

std::shared_ptr<WindowsToastPlatform> makeNativeWindowsToastPlatform()
{
    // show() calls through this pointer without a test, so no surface may be built on the null.
    return nullptr;
}

#endif

} // namespace ferrolyn
