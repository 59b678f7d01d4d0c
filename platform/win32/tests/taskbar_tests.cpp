// Pinned shortcuts rewritten to the current icon and AppUserModelID, read
// back from the .lnk files; the relaunch display name of the main window.

#include "test_runner.h"

#include "ferrolyn_win32/runner_startup.h"
#include "ferrolyn_win32/taskbar_integration.h"

#include <shobjidl.h>

#include <cstdio>
#include <cwctype>

using namespace ferrolyn::win32;

namespace {

// A fresh folder under the temporary folder, removed with its files.
class TempFolder {
public:
    TempFolder()
    {
        wchar_t base[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH, base);
        // GetTempPathW ends its result with a backslash, so the name follows directly. The process
        // id keeps parallel runs apart, but tests in one process share the folder name, so each
        // must leave it empty for the next.
        m_path = std::wstring(base) + L"ferrolyn-pins-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~TempFolder()
    {
        // RemoveDirectoryW needs an empty folder. The shortcuts are found by listing, the other
        // two files by name, so a test that writes a file of another name must add it here.
        for (const std::wstring& file : ShortcutFilesIn(m_path))
            DeleteFileW(file.c_str());
        DeleteFileW(file(L"other.txt").c_str());
        DeleteFileW(file(L"icon.ico").c_str());
        RemoveDirectoryW(m_path.c_str());
    }
    std::wstring file(const std::wstring& name) const { return m_path + L"\\" + name; }
    const std::wstring& path() const { return m_path; }

private:
    std::wstring m_path;
};

// Creates an empty file or empties an existing one; the tests need only its presence. The single
// parameter sets it apart from the Windows function of the same name.
void WriteFile(const std::wstring& path)
{
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
}

std::wstring Upper(std::wstring text)
{
    for (wchar_t& c : text)
        c = wchar_t(std::towupper(c));
    return text;
}

// Wine's shell link accepts property values but cannot give them back
// (IPropertyStore::GetValue is E_NOTIMPL there), so identity checks need a shell that can.
bool ShellReadsShortcutProperties()
{
    // The check runs once and its answer is kept, so the note is printed at most once. COM must be
    // initialised before the first call, because a failed creation would be remembered as false.
    static const bool reads = [] {
        IShellLinkW* link = nullptr;
        if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                    reinterpret_cast<void**>(&link))))
            return false;
        IPropertyStore* store = nullptr;
        bool ok = false;
        if (SUCCEEDED(link->QueryInterface(IID_IPropertyStore, reinterpret_cast<void**>(&store)))) {
            PROPVARIANT value;
            PropVariantInit(&value);
            // Only E_NOTIMPL counts as unable to read. A new link has no identity, and the answer
            // for that absent value still shows that reading works.
            ok = store->GetValue(kAppUserModelIdKey, &value) != E_NOTIMPL;
            PropVariantClear(&value);
            store->Release();
        }
        link->Release();
        if (!ok)
            std::printf("  note: this shell cannot read shortcut properties; AppUserModelID checks skipped\n");
        return ok;
    }();
    return reads;
}

} // namespace

TEST(pinned_shortcut_gets_the_current_icon_and_identity)
{
    // The shortcut calls go through COM objects, so the apartment has to be ready first.
    InitialiseComApartment();
    TempFolder pins;
    const std::wstring exe = OwnExecutablePath();
    const std::wstring otherExe = L"C:\\windows\\system32\\notepad.exe";
    const std::wstring oldIcon = L"C:\\old\\tray_on_light.ico";
    const std::wstring newIcon = pins.file(L"icon.ico");
    WriteFile(newIcon);
    const std::wstring appId = L"Mardex.Velk.Wine_Test";

    const std::wstring ours = pins.file(L"MARDEX.lnk");
    const std::wstring upperCase = pins.file(L"Shouting.LNK");
    const std::wstring another = pins.file(L"Notepad.lnk");
    CHECK(CreateShortcut(ours, exe, oldIcon, std::nullopt));
    // The target is the same program in capitals, so the sync further down must compare targets
    // without case.
    CHECK(CreateShortcut(upperCase, Upper(exe), oldIcon, std::nullopt));
    CHECK(CreateShortcut(another, otherExe, oldIcon, std::nullopt));
    WriteFile(pins.file(L"other.txt"));

    const auto files = ShortcutFilesIn(pins.path());
    // other.txt is left out, while Shouting.LNK counts in spite of its capitals.
    CHECK_EQ(files.size(), std::size_t(3));
    CHECK(ShortcutTarget(ours).has_value());

    // True means that the shortcut was changed and saved. The third one points to another program,
    // so it gives false and must keep its old icon.
    CHECK(SyncPinnedShortcut(ours, exe, newIcon, appId));
    CHECK(SyncPinnedShortcut(upperCase, exe, newIcon, appId));
    CHECK(!SyncPinnedShortcut(another, exe, newIcon, appId));

    const bool identities = ShellReadsShortcutProperties();
    const auto updated = ReadShortcutIdentity(ours);
    CHECK(updated.has_value());
    if (updated) {
        CHECK(updated->iconPath == newIcon);
        if (identities)
            CHECK(updated->appUserModelId == appId);
    }
    const auto upper = ReadShortcutIdentity(upperCase);
    CHECK(upper && upper->iconPath == newIcon);
    const auto untouched = ReadShortcutIdentity(another);
    // This holds on every shell: the shortcut was created without an identity, and one that cannot
    // be read is absent too.
    CHECK(untouched && untouched->iconPath == oldIcon && !untouched->appUserModelId);

    // Already current: not saved again. Icons compare without case.
    const std::optional<std::wstring> knownId = identities ? std::optional(appId) : std::nullopt;
    // Where identities cannot be read back, the stored one would look missing and each sync would
    // count as a change. The id is therefore left out there, and only the icon decides.
    CHECK(!SyncPinnedShortcut(ours, exe, Upper(newIcon), knownId));
    // The dark icon is a change again.
    CHECK(SyncPinnedShortcut(ours, exe, pins.file(L"tray_on_dark.ico"), knownId));
    // The dark icon file is never created; the shortcut just stores its path.
    const auto dark = ReadShortcutIdentity(ours);
    CHECK(dark && dark->iconPath == pins.file(L"tray_on_dark.ico"));
    NotifyShellIconsChanged();
}

TEST(without_a_process_identity_only_the_icon_counts)
{
    InitialiseComApartment();
    TempFolder pins;
    const std::wstring exe = OwnExecutablePath();
    const std::wstring icon = pins.file(L"icon.ico");
    const std::wstring shortcut = pins.file(L"MARDEX.lnk");
    CHECK(CreateShortcut(shortcut, exe, icon, std::wstring(L"Someone.Else")));
    // Without an identity to stamp, the foreign one is no reason to save, and the icon is current
    // already, so nothing changes.
    CHECK(!SyncPinnedShortcut(shortcut, exe, icon, std::nullopt));
    // What follows compares stored identities, which has no meaning on a shell that cannot read
    // them.
    if (!ShellReadsShortcutProperties())
        return;
    const auto identity = ReadShortcutIdentity(shortcut);
    CHECK(identity && identity->appUserModelId == std::wstring(L"Someone.Else"));
    // With an identity the differing one is stamped.
    CHECK(SyncPinnedShortcut(shortcut, exe, icon, std::wstring(L"Mardex.Velk.App")));
    const auto stamped = ReadShortcutIdentity(shortcut);
    CHECK(stamped && stamped->appUserModelId == std::wstring(L"Mardex.Velk.App"));
}

TEST(unreadable_shortcuts_are_left_alone)
{
    InitialiseComApartment();
    TempFolder pins;
    const std::wstring broken = pins.file(L"broken.lnk");
    // An empty file has the right extension but no link data, so it cannot be loaded as a
    // shortcut. Target, identity and sync must all report that without a crash.
    WriteFile(broken);
    CHECK(!ShortcutTarget(broken));
    CHECK(!ReadShortcutIdentity(broken));
    CHECK(!SyncPinnedShortcut(broken, OwnExecutablePath(), pins.file(L"icon.ico"), std::nullopt));
    // A missing folder gives an empty list.
    CHECK(ShortcutFilesIn(pins.file(L"missing")).empty());
}

TEST(pins_folder_and_process_identity)
{
    const auto folder = PinnedTaskbarFolder();
    CHECK(folder.has_value());
    if (folder)
        CHECK(folder->find(L"\\Microsoft\\Internet Explorer\\Quick Launch\\User Pinned\\TaskBar") != std::wstring::npos);
    // The identity belongs to the whole process, so it stays set for tests that run after this
    // one.
    CHECK(SUCCEEDED(SetCurrentProcessExplicitAppUserModelID(L"Mardex.Velk.Wine_Test")));
    PWSTR probe = nullptr;
    const HRESULT readable = GetCurrentProcessExplicitAppUserModelID(&probe);
    // The pointer is still null if the call failed, and CoTaskMemFree accepts null.
    CoTaskMemFree(probe);
    if (readable == E_NOTIMPL) {
        // Wine stores the identity but cannot give it back: none, not a failure.
        std::printf("  note: GetCurrentProcessExplicitAppUserModelID is not implemented here\n");
        CHECK(!ProcessAppUserModelId());
    } else {
        CHECK(ProcessAppUserModelId() == std::wstring(L"Mardex.Velk.Wine_Test"));
    }
}

TEST(relaunch_display_name_of_the_main_window)
{
    InitialiseComApartment();
    // The blank name is reported even though the window is null as well, so the name is checked
    // before the window.
    CHECK(SetRelaunchDisplayName(nullptr, L"   ") == DisplayNameResult::EmptyName);
    CHECK(SetRelaunchDisplayName(nullptr, L"Ferrolyn") == DisplayNameResult::NoWindow);

    const wchar_t className[] = L"FERROLYN_TASKBAR_TEST_WINDOW";
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    // The class exists but has no window yet, so the search must come back empty.
    CHECK(!FindOwnMainWindow(className));
    // The window is never shown, so the search may not depend on its being visible.
    HWND window = CreateWindowExW(0, className, L"main", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    CHECK(window != nullptr);
    CHECK(FindOwnMainWindow(className) == window);

    const DisplayNameResult result = SetRelaunchDisplayName(window, L"  Ferrolyn (QA) ");
    // A window without a usable property store is an accepted outcome, since not every shell
    // offers one.
    CHECK(result == DisplayNameResult::Set || result == DisplayNameResult::StoreUnavailable);
    // The spaces around the name are trimmed and the one inside is kept: "  Ferrolyn (QA) " is
    // stored as "Ferrolyn (QA)".
    if (result == DisplayNameResult::Set && ShellReadsShortcutProperties())
        CHECK(ReadRelaunchDisplayName(window) == std::wstring(L"Ferrolyn (QA)"));
    else
        std::printf("  note: window property values cannot be read back here\n");
    // The window has to go before its class, which cannot be unregistered while in use.
    DestroyWindow(window);
    UnregisterClassW(className, windowClass.hInstance);
}
