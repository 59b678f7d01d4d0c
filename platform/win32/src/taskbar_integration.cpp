#include "ferrolyn_win32/taskbar_integration.h"

#include "com_ptr.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <propvarutil.h>

#include <cwctype>

namespace ferrolyn::win32 {

const PROPERTYKEY kAppUserModelIdKey = {
    {0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}}, 5};
const PROPERTYKEY kRelaunchDisplayNameResourceKey = {
    {0x9F4C2855, 0x9F79, 0x4B39, {0xA8, 0xD0, 0xE1, 0xD4, 0x2D, 0xE1, 0xD5, 0xF3}}, 4};

namespace {

constexpr DWORD kPathChars = 260;

std::wstring Lower(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towlower(c));
    return text;
}

// The shell link and its file interface, loaded from path; false when any step fails.
struct OpenShortcut {
    ComPtr<IShellLinkW> link;
    ComPtr<IPersistFile> file;
};

bool Open(const std::wstring& path, bool readWrite, OpenShortcut& shortcut)
{
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                shortcut.link.outVoid())))
        return false;
    if (FAILED(shortcut.link->QueryInterface(IID_IPersistFile, shortcut.file.outVoid())))
        return false;
    return SUCCEEDED(shortcut.file->Load(path.c_str(), readWrite ? STGM_READWRITE : STGM_READ));
}

std::optional<std::wstring> IconLocation(IShellLinkW* link)
{
    wchar_t buffer[kPathChars + 1] = {};
    int index = 0;
    if (FAILED(link->GetIconLocation(buffer, kPathChars, &index)) || buffer[0] == L'\0')
        return std::nullopt;
    return std::wstring(buffer);
}

std::optional<std::wstring> ReadStringProperty(IPropertyStore* store, const PROPERTYKEY& key)
{
    PROPVARIANT value;
    PropVariantInit(&value);
    std::optional<std::wstring> result;
    if (SUCCEEDED(store->GetValue(key, &value)) && value.vt == VT_LPWSTR && value.pwszVal)
        result = std::wstring(value.pwszVal);
    PropVariantClear(&value);
    return result;
}

HRESULT WriteStringProperty(IPropertyStore* store, const PROPERTYKEY& key, const std::wstring& text)
{
    PROPVARIANT value;
    PropVariantInit(&value);
    value.vt = VT_LPWSTR;
    value.pwszVal = const_cast<wchar_t*>(text.c_str()); // SetValue copies it
    const HRESULT set = store->SetValue(key, value);
    if (FAILED(set))
        return set;
    return store->Commit();
}

std::optional<std::wstring> ShortcutAppId(IShellLinkW* link)
{
    ComPtr<IPropertyStore> store;
    if (FAILED(link->QueryInterface(IID_IPropertyStore, store.outVoid())))
        return std::nullopt;
    return ReadStringProperty(store.get(), kAppUserModelIdKey);
}

struct WindowSearch {
    DWORD processId;
    const wchar_t* className;
    HWND found;
};

BOOL CALLBACK FindWindowOfProcess(HWND window, LPARAM lparam)
{
    auto* search = reinterpret_cast<WindowSearch*>(lparam);
    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    if (processId != search->processId)
        return TRUE;
    wchar_t name[256] = {};
    if (GetClassNameW(window, name, 256) == 0 || wcscmp(name, search->className) != 0)
        return TRUE;
    search->found = window;
    return FALSE;
}

} // namespace

std::optional<std::wstring> PinnedTaskbarFolder()
{
    PWSTR roaming = nullptr;
    const HRESULT hr = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &roaming);
    std::optional<std::wstring> folder;
    if (SUCCEEDED(hr) && roaming)
        folder = std::wstring(roaming) + L"\\Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\TaskBar";
    CoTaskMemFree(roaming);
    return folder;
}

std::optional<std::wstring> ProcessAppUserModelId()
{
    PWSTR id = nullptr;
    std::optional<std::wstring> result;
    if (SUCCEEDED(GetCurrentProcessExplicitAppUserModelID(&id)) && id && id[0] != L'\0')
        result = std::wstring(id);
    CoTaskMemFree(id);
    return result;
}

std::vector<std::wstring> ShortcutFilesIn(const std::wstring& folder)
{
    std::vector<std::wstring> files;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return files;
    do {
        if (data.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))
            continue;
        const std::wstring name = data.cFileName;
        if (name.size() >= 4 && Lower(name.substr(name.size() - 4)) == L".lnk")
            files.push_back(folder + L"\\" + name);
    } while (FindNextFileW(find, &data));
    FindClose(find);
    return files;
}

std::optional<std::wstring> ShortcutTarget(const std::wstring& shortcutPath)
{
    OpenShortcut shortcut;
    if (!Open(shortcutPath, false, shortcut))
        return std::nullopt;
    wchar_t buffer[kPathChars + 1] = {};
    if (FAILED(shortcut.link->GetPath(buffer, kPathChars, nullptr, SLGP_RAWPATH)) || buffer[0] == L'\0')
        return std::nullopt;
    return std::wstring(buffer);
}

std::optional<ShortcutIdentity> ReadShortcutIdentity(const std::wstring& shortcutPath)
{
    OpenShortcut shortcut;
    if (!Open(shortcutPath, false, shortcut))
        return std::nullopt;
    return ShortcutIdentity{IconLocation(shortcut.link.get()), ShortcutAppId(shortcut.link.get())};
}

bool SyncPinnedShortcut(const std::wstring& shortcutPath, const std::wstring& executablePath,
                        const std::wstring& iconPath, const std::optional<std::wstring>& appId)
{
    const auto target = ShortcutTarget(shortcutPath);
    if (!target || Lower(*target) != Lower(executablePath))
        return false;

    OpenShortcut shortcut;
    if (!Open(shortcutPath, true, shortcut))
        return false;
    const auto currentIcon = IconLocation(shortcut.link.get());
    const bool iconMatches = currentIcon && Lower(*currentIcon) == Lower(iconPath);
    const bool appIdMatches = !appId || ShortcutAppId(shortcut.link.get()) == appId;
    if (iconMatches && appIdMatches)
        return false;
    if (!iconMatches && FAILED(shortcut.link->SetIconLocation(iconPath.c_str(), 0)))
        return false;
    if (!appIdMatches) {
        // A failed stamp does not stop the icon update.
        ComPtr<IPropertyStore> store;
        if (SUCCEEDED(shortcut.link->QueryInterface(IID_IPropertyStore, store.outVoid())))
            WriteStringProperty(store.get(), kAppUserModelIdKey, *appId);
    }
    return SUCCEEDED(shortcut.file->Save(shortcutPath.c_str(), TRUE));
}

void NotifyShellIconsChanged()
{
    SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_FLUSHNOWAIT, nullptr, nullptr);
}

bool CreateShortcut(const std::wstring& shortcutPath, const std::wstring& target, const std::wstring& iconPath,
                    const std::optional<std::wstring>& appId)
{
    ComPtr<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, link.outVoid())))
        return false;
    if (FAILED(link->SetPath(target.c_str())) || FAILED(link->SetIconLocation(iconPath.c_str(), 0)))
        return false;
    if (appId) {
        ComPtr<IPropertyStore> store;
        if (FAILED(link->QueryInterface(IID_IPropertyStore, store.outVoid()))
            || FAILED(WriteStringProperty(store.get(), kAppUserModelIdKey, *appId)))
            return false;
    }
    ComPtr<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.outVoid())))
        return false;
    return SUCCEEDED(file->Save(shortcutPath.c_str(), TRUE));
}

HWND FindOwnMainWindow(const wchar_t* className)
{
    WindowSearch search{GetCurrentProcessId(), className, nullptr};
    EnumWindows(FindWindowOfProcess, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

DisplayNameResult SetRelaunchDisplayName(HWND window, const std::wstring& name)
{
    const auto first = name.find_first_not_of(L" \t\r\n");
    if (first == std::wstring::npos)
        return DisplayNameResult::EmptyName;
    const std::wstring trimmed = name.substr(first, name.find_last_not_of(L" \t\r\n") - first + 1);
    if (!window)
        return DisplayNameResult::NoWindow;
    ComPtr<IPropertyStore> store;
    if (FAILED(SHGetPropertyStoreForWindow(window, IID_IPropertyStore, store.outVoid())) || !store)
        return DisplayNameResult::StoreUnavailable;
    return SUCCEEDED(WriteStringProperty(store.get(), kRelaunchDisplayNameResourceKey, trimmed))
        ? DisplayNameResult::Set
        : DisplayNameResult::Failed;
}

std::optional<std::wstring> ReadRelaunchDisplayName(HWND window)
{
    ComPtr<IPropertyStore> store;
    if (!window || FAILED(SHGetPropertyStoreForWindow(window, IID_IPropertyStore, store.outVoid())) || !store)
        return std::nullopt;
    return ReadStringProperty(store.get(), kRelaunchDisplayNameResourceKey);
}

} // namespace ferrolyn::win32
