#pragma once

// The taskbar's view of the app: pinned shortcuts that start this executable
// get the current icon and the process's AppUserModelID, and the main window
// carries the relaunch display name. COM must be initialised on the calling
// thread (the runner does so on the UI thread). Every interface obtained is
// released and every buffer freed on all paths.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include <propsys.h>

namespace ferrolyn::win32 {

// {9F4C2855-9F79-4B39-A8D0-E1D42DE1D5F3}, 5 and 4.
extern const PROPERTYKEY kAppUserModelIdKey;
extern const PROPERTYKEY kRelaunchDisplayNameResourceKey;

// Roaming AppData + "\Microsoft\Internet Explorer\Quick Launch\User Pinned\TaskBar";
// none when the known folder cannot be obtained.
std::optional<std::wstring> PinnedTaskbarFolder();

// The process's explicit AppUserModelID; none when unset or empty.
std::optional<std::wstring> ProcessAppUserModelId();

// The ".lnk" files (any case) directly inside the folder; empty when it cannot be listed.
std::vector<std::wstring> ShortcutFilesIn(const std::wstring& folder);

// The shortcut's raw target path; none when it cannot be read or is empty.
std::optional<std::wstring> ShortcutTarget(const std::wstring& shortcutPath);

// The shortcut's icon location and AppUserModelID as stored; none for each
// that is missing or unreadable.
struct ShortcutIdentity {
    std::optional<std::wstring> iconPath;
    std::optional<std::wstring> appUserModelId;
};
std::optional<ShortcutIdentity> ReadShortcutIdentity(const std::wstring& shortcutPath);

// Updates one shortcut whose target is executablePath (compared in lower case):
// the icon when it differs (in lower case) from iconPath, the AppUserModelID
// when appId is given and differs exactly; saved only when something differs.
// True when the file was saved.
bool SyncPinnedShortcut(const std::wstring& shortcutPath, const std::wstring& executablePath,
                        const std::wstring& iconPath, const std::optional<std::wstring>& appId);

// Tells the shell to redraw taskbar icons (SHCNE_ASSOCCHANGED, SHCNF_FLUSHNOWAIT).
void NotifyShellIconsChanged();

// Creates a shortcut (for tests and installers): target, icon, optional AppUserModelID.
bool CreateShortcut(const std::wstring& shortcutPath, const std::wstring& target, const std::wstring& iconPath,
                    const std::optional<std::wstring>& appId);

// The first top-level window of this process whose class is the runner's.
HWND FindOwnMainWindow(const wchar_t* className);

enum class DisplayNameResult { Set, EmptyName, NoWindow, StoreUnavailable, Failed };
// Trims the name and stores it as the window's relaunch display name.
DisplayNameResult SetRelaunchDisplayName(HWND window, const std::wstring& name);
// The stored relaunch display name of a window, if the shell gives one.
std::optional<std::wstring> ReadRelaunchDisplayName(HWND window);

} // namespace ferrolyn::win32
