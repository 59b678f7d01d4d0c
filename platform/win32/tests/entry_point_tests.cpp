// MARDEX.exe itself, started as a process from a fresh install folder with
// the stand-in app library: the instance lock, a second start's link, the
// window shown maximised at the first frame, and the exit codes.

#include "child_modes.h"
#include "test_runner.h"

#include "ferrolyn_win32/instance_identity.h"
#include "ferrolyn_win32/runner_startup.h"
#include "ferrolyn_win32/shell_registration.h"

#include <memory>
#include <string_view>
#include <vector>

using namespace ferrolyn::win32;
using namespace ferrolyn::win32::test;

namespace {

constexpr DWORD kStartMs = 20000;

std::wstring bundleFolder()
{
    const std::wstring self = OwnExecutablePath();
    return self.substr(0, self.rfind(L'\\')) + L"\\bundle";
}

// Sets an environment variable for the processes started while it lives.
class ScopedVariable {
public:
    ScopedVariable(const wchar_t* name, const std::wstring& value) : m_name(name)
    {
        SetEnvironmentVariableW(name, value.c_str());
    }
    ~ScopedVariable() { SetEnvironmentVariableW(m_name, nullptr); }

private:
    const wchar_t* m_name;
};

// MARDEX.exe and (unless left out) data\app.so copied into a folder of their
// own, so that each test has its own instance mutex; the stand-in's log is
// kept in the same folder.
class Install {
public:
    explicit Install(bool withApp = true) : m_folder(TempPath(UniqueName(L"mardex_install")))
    {
        CreateDirectoryW(m_folder.c_str(), nullptr);
        CreateDirectoryW((m_folder + L"\\data").c_str(), nullptr);
        m_copied = CopyFileW((bundleFolder() + L"\\MARDEX.exe").c_str(), executable().c_str(), FALSE)
            && (!withApp
                || CopyFileW((bundleFolder() + L"\\data\\app.so").c_str(), (m_folder + L"\\data\\app.so").c_str(),
                             FALSE));
    }
    ~Install()
    {
        for (const wchar_t* file : {L"\\MARDEX.exe", L"\\data\\app.so", L"\\app.log"})
            DeleteFileW((m_folder + file).c_str());
        RemoveDirectoryW((m_folder + L"\\data").c_str());
        RemoveDirectoryW(m_folder.c_str());
    }

    bool ready() const { return m_copied; }
    std::wstring executable() const { return m_folder + L"\\MARDEX.exe"; }
    std::wstring logPath() const { return m_folder + L"\\app.log"; }
    std::string log() const { return ReadFileBytes(logPath()); }
    std::wstring mutexName() const
    {
        const std::wstring path = executable();
        const std::u16string name =
            InstanceMutexNameForPath(std::u16string_view(reinterpret_cast<const char16_t*>(path.data()), path.size()));
        return std::wstring(reinterpret_cast<const wchar_t*>(name.data()), name.size());
    }

    bool waitForLog(const std::string& line, DWORD timeoutMs) const
    {
        const ULONGLONG deadline = GetTickCount64() + timeoutMs;
        while (log().find(line + "\n") == std::string::npos) {
            if (GetTickCount64() > deadline)
                return false;
            Sleep(20);
        }
        return true;
    }

    // The main window of this install's running MARDEX, once visible; null on time-out.
    HWND waitForVisibleWindow(DWORD timeoutMs) const
    {
        const ULONGLONG deadline = GetTickCount64() + timeoutMs;
        for (;;) {
            InstanceWindowSearch search{executable(), nullptr};
            EnumWindows(&FindInstanceWindow, reinterpret_cast<LPARAM>(&search));
            if (search.found && IsWindowVisible(search.found))
                return search.found;
            if (GetTickCount64() > deadline)
                return nullptr;
            Sleep(20);
        }
    }

private:
    std::wstring m_folder;
    bool m_copied = false;
};

std::size_t occurrences(const std::string& text, const std::string& line)
{
    std::size_t count = 0;
    for (auto at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++count;
    return count;
}

} // namespace

TEST(entry_point_runs_the_instance_forwards_a_second_start_and_ends_with_zero)
{
    Install install;
    CHECK(install.ready());
    ScopedVariable log(L"FERROLYN_STAND_IN_APP_LOG", install.logPath());

    ChildProcess first(install.executable(), L"\"velk-ferrolyn://open?po=12\" \"Tr\u00e4ger 2\"");
    HWND window = install.waitForVisibleWindow(kStartMs);
    CHECK(window != nullptr);
    if (!window)
        return;

    // Shown maximised, only once the engine's first frame was there.
    CHECK(IsZoomed(window));
    const std::string started = install.log();
    CHECK(started.find("frame\n") != std::string::npos);
    // The app got the arguments after the program, as UTF-8, in order, from data\app.so.
    CHECK(started.find("args=velk-ferrolyn://open?po=12|Tr\xc3\xa4ger 2\n") != std::string::npos);
    CHECK(started.find("\\data\\app.so args=") != std::string::npos);
    // The plug-ins, in order, each through the registrar of its own name.
    std::string plugins;
    for (std::size_t at = started.find("plugin "); at != std::string::npos; at = started.find("plugin ", at + 1))
        plugins += started.substr(at, started.find('\n', at) - at) + ";";
    CHECK_EQ(plugins, std::string("plugin installer_auto_update via installer_auto_update;"
                                  "plugin network_connectivity via network_connectivity;"
                                  "plugin file_drop via file_drop;plugin file_selector via file_selector;"
                                  "plugin web_view via web_view;"
                                  "plugin video_player_libraries via video_player_libraries;"
                                  "plugin video_player_output via video_player_output;"
                                  "plugin screen_info via screen_info;plugin share via share;"
                                  "plugin tray_icon via tray_icon;plugin url_launcher via url_launcher;"
                                  "plugin window_manager via window_manager;"));
    // The running instance holds the lock of its path.
    CHECK(!MutexNameIsFree(install.mutexName()));

    // The system's fonts changed: the engine reloads them.
    PostMessageW(window, WM_FONTCHANGE, 0, 0);
    CHECK(install.waitForLog("fonts reloaded", kStartMs));

    // A second start hands its link over and ends with 0, without loading the app.
    ShowWindow(window, SW_MINIMIZE);
    ChildProcess second(install.executable(), L"velk-ferrolyn://open?po=99");
    CHECK_EQ(second.waitForExit(kStartMs), 0);
    CHECK(install.waitForLog("message deep_links velk-ferrolyn://open?po=99", kStartMs));
    CHECK_EQ(occurrences(install.log(), "create "), std::size_t(1));
    CHECK(!IsIconic(window));

    // Closing the window ends the first with 0 and frees the lock at once.
    PostMessageW(window, WM_CLOSE, 0, 0);
    CHECK_EQ(first.waitForExit(kStartMs), 0);
    CHECK(install.waitForLog("destroy", 0));
    CHECK(MutexNameIsFree(install.mutexName()));
}

TEST(relaunched_copy_waits_for_its_predecessor_then_runs_as_the_instance)
{
    Install install;
    CHECK(install.ready());
    ScopedVariable log(L"FERROLYN_STAND_IN_APP_LOG", install.logPath());
    ChildProcess predecessor(install.executable(), L"");
    HWND first = install.waitForVisibleWindow(kStartMs);
    CHECK(first != nullptr);
    if (!first)
        return;

    std::unique_ptr<ChildProcess> relaunched;
    {
        ScopedVariable wait(L"MARDEX_RELAUNCH_WAIT_PID", L"4242");
        relaunched = std::make_unique<ChildProcess>(install.executable(), L"velk-ferrolyn://after-update");
    }
    // It waits for the lock instead of handing its link over.
    Sleep(500);
    CHECK_EQ(relaunched->waitForExit(0), -1);
    CHECK(install.log().find("message deep_links") == std::string::npos);

    PostMessageW(first, WM_CLOSE, 0, 0);
    CHECK_EQ(predecessor.waitForExit(kStartMs), 0);
    // Once the predecessor is gone the copy holds the lock and opens its own window.
    HWND second = install.waitForVisibleWindow(kStartMs);
    CHECK(second != nullptr && second != first);
    CHECK(install.waitForLog("args=velk-ferrolyn://after-update", 0));
    CHECK(!MutexNameIsFree(install.mutexName()));
    if (second)
        PostMessageW(second, WM_CLOSE, 0, 0);
    CHECK_EQ(relaunched->waitForExit(kStartMs), 0);
}

TEST(entry_point_exits_with_one_without_an_engine_a_view_or_a_plugin)
{
    struct Row {
        const char* sentence;
        bool withApp;
        const wchar_t* refuse;
    };
    const Row rows[] = {
        {"no app library in data", false, L""},
        {"the app gives no engine", true, L"engine"},
        {"the engine gives no view", true, L"view"},
        {"the engine refuses a plug-in's registrar", true, L"tray_icon"},
    };
    for (const Row& row : rows) {
        Install install(row.withApp);
        CHECK_ROW(row.sentence, install.ready());
        ScopedVariable log(L"FERROLYN_STAND_IN_APP_LOG", install.logPath());
        ScopedVariable refuse(L"FERROLYN_STAND_IN_APP_REFUSE", row.refuse);
        ChildProcess start(install.executable(), L"velk-ferrolyn://open");
        CHECK_ROW(row.sentence, start.waitForExit(kStartMs) == 1);
        CHECK_ROW(row.sentence, install.log().find("frame\n") == std::string::npos);
        // The next start is the instance again.
        CHECK_ROW(row.sentence, MutexNameIsFree(install.mutexName()));
    }
}

namespace {

// A resource of the executable, loaded as data; empty when missing.
std::string resourceBytes(HMODULE module, const wchar_t* name, const wchar_t* type)
{
    HRSRC found = FindResourceW(module, name, type);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const void* bytes = loaded ? LockResource(loaded) : nullptr;
    return bytes ? std::string(static_cast<const char*>(bytes), SizeofResource(module, found)) : std::string();
}

std::wstring versionString(const std::vector<BYTE>& block, const wchar_t* name)
{
    wchar_t* text = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040904b0\\") + name;
    if (!VerQueryValueW(block.data(), path.c_str(), reinterpret_cast<void**>(&text), &length) || !text)
        return {};
    return text;
}

} // namespace

TEST(executable_resources)
{
    const std::wstring executable = bundleFolder() + L"\\MARDEX.exe";
    HMODULE module = LoadLibraryExW(executable.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    CHECK(module != nullptr);
    if (!module)
        return;

    const std::string manifest = resourceBytes(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    for (const char* part : {"level=\"asInvoker\"", "uiAccess=\"false\"", ">PerMonitorV2<",
                             "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"})
        CHECK_ROW(part, manifest.find(part) != std::string::npos);

    // Icon group 101: seven 32-bit images, 256 (stored as 0) down to 16 pixels.
    const std::string group = resourceBytes(module, MAKEINTRESOURCEW(101), MAKEINTRESOURCEW(14));
    CHECK(group.size() == 6 + 7 * 14);
    if (group.size() == 6 + 7 * 14) {
        const unsigned char widths[] = {0, 128, 64, 48, 32, 24, 16};
        for (int i = 0; i < 7; ++i) {
            const auto* entry = reinterpret_cast<const unsigned char*>(group.data() + 6 + i * 14);
            CHECK_EQ(int(entry[0]), int(widths[i]));
            CHECK_EQ(int(entry[6]), 32); // bits per pixel
        }
    }

    // The window class's icon loads from it (its images are PNG).
    for (int size : {16, 32, 256}) {
        HICON icon = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(101), IMAGE_ICON, size, size, 0));
        CHECK_EQ(icon != nullptr, true);
        if (icon)
            DestroyIcon(icon);
    }

    const std::string key = resourceBytes(module, L"DSAPUB", L"DSAPEM");
    CHECK(key.rfind("-----BEGIN PUBLIC KEY-----", 0) == 0);
    CHECK(key.find("-----END PUBLIC KEY-----") != std::string::npos);
    FreeLibrary(module);

    DWORD handle = 0;
    std::vector<BYTE> block(GetFileVersionInfoSizeW(executable.c_str(), &handle));
    CHECK(!block.empty() && GetFileVersionInfoW(executable.c_str(), 0, DWORD(block.size()), block.data()));
    if (block.empty())
        return;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    CHECK(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize) && fixed);
    if (fixed) {
        CHECK_EQ(fixed->dwFileVersionMS, DWORD(MAKELONG(2, 2)));
        CHECK_EQ(fixed->dwFileVersionLS, DWORD(MAKELONG(62, 2)));
        CHECK_EQ(fixed->dwProductVersionMS, DWORD(MAKELONG(2, 2)));
        CHECK_EQ(fixed->dwProductVersionLS, DWORD(MAKELONG(62, 2)));
    }
    struct Row {
        const wchar_t* name;
        const wchar_t* value;
    };
    const Row rows[] = {{L"FileVersion", L"2.2.2+62"},    {L"ProductVersion", L"2.2.2+62"},
                        {L"InternalName", L"MARDEX"},    {L"OriginalFilename", L"MARDEX.exe"},
                        {L"ProductName", L"Ferrolyn"},    {L"FileDescription", L"Ferrolyn"}};
    for (const Row& row : rows)
        CHECK_EQ(versionString(block, row.name), std::wstring(row.value));
    // What the start-at-login entry is named after.
    CHECK(ProductNameOf(executable) == std::optional<std::wstring>(L"Ferrolyn"));
}
