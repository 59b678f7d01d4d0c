#pragma once

// Windows toast notifications for an unpackaged desktop app. The shell shows
// a toast only for an AppUserModelID it knows: a Start-menu shortcut that
// starts this executable and carries the id and the COM activator CLSID, and
// the per-user AppUserModelId key with the display name and the icon. A toast
// is then shown from its XML through the Windows Runtime; clicks come back by
// protocol activation (the XML's launch links), not through the activator.
// The runtime interfaces are declared in the source by hand. COM (and the
// Windows Runtime) must be initialised on the calling thread.

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

namespace ferrolyn::win32 {

struct ToastIdentity {
    std::wstring appName;       // shown by the shell, and the shortcut's file name
    std::wstring appUserModelId;
    std::wstring activatorGuid; // canonical text, with or without braces
    std::wstring iconPath;      // an absolute file path
};

// The user's Start-menu Programs folder; none when the shell does not give it.
std::optional<std::wstring> StartMenuProgramsFolder();

// <folder>\<app name>.lnk. Characters a file name cannot hold (and path
// separators) become "_", as do leading and trailing dots and blanks, so the
// name never leaves the folder; an empty result is "Notifications".
std::wstring ToastShortcutPath(const std::wstring& programsFolder, const std::wstring& appName);

// HKCU\Software\Classes\AppUserModelId\<id>.
std::wstring ToastAppKeyPath(const std::wstring& appUserModelId);

// An id the shell takes: 1 to 128 characters, no blanks or backslashes.
bool IsUsableAppUserModelId(const std::wstring& appUserModelId);

enum class ToastRegistration { Unchanged, Registered, Failed };

// Writes what differs from the wanted state, nothing when all is in place:
//   the AppUserModelId key (DisplayName, IconUri, CustomActivator = {GUID}),
//   HKCU\Software\Classes\CLSID\{GUID}\LocalServer32 = "<exe>",
//   the shortcut at shortcutPath (target, icon, id and activator CLSID).
// On failure error (when given) holds the step and its code.
ToastRegistration RegisterToastApp(const ToastIdentity& identity, const std::wstring& executablePath,
                                   const std::wstring& shortcutPath, std::wstring* error = nullptr);

// What a shortcut carries for toasts; none for each value it lacks.
struct ToastShortcutIdentity {
    std::optional<std::wstring> target;
    std::optional<std::wstring> appUserModelId;
    std::optional<GUID> activator;
};
std::optional<ToastShortcutIdentity> ReadToastShortcut(const std::wstring& shortcutPath);

// The runtime classes a toast needs; tests name missing ones.
struct ToastRuntimeClasses {
    const wchar_t* manager = L"Windows.UI.Notifications.ToastNotificationManager";
    const wchar_t* notification = L"Windows.UI.Notifications.ToastNotification";
    const wchar_t* xmlDocument = L"Windows.Data.Xml.Dom.XmlDocument";
};

// Shown: handed to the shell. NoToastPlatform: this Windows offers no toast
// runtime (a class cannot be activated), so nothing is shown. Failed: the
// runtime refused this toast (bad XML, an unknown id); error holds the step.
enum class ToastShowResult { Shown, NoToastPlatform, Failed };

// Shows one toast from its XML, tagged with the toast number so that a toast
// of the same number replaces the earlier one.
ToastShowResult ShowToastXml(const std::wstring& appUserModelId, const std::wstring& xml, std::int32_t toastNumber,
                             std::wstring* error = nullptr, const ToastRuntimeClasses& classes = {});

} // namespace ferrolyn::win32
