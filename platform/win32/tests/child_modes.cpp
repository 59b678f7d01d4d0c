#include "child_modes.h"

#include "ferrolyn_win32/deep_link_forwarding.h"
#include "ferrolyn_win32/runner_startup.h"

#include <shellapi.h>

#include <atomic>
#include <cstdio>

namespace ferrolyn::win32::test {

namespace {

constexpr UINT_PTR kSafetyTimer = 1;
constexpr UINT kSafetyTimeoutMs = 30000;

std::wstring g_resultFile;

void writeFile(const std::wstring& path, const std::string& bytes)
{
    const std::wstring partial = path + L".part";
    HANDLE file = CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr);
    CloseHandle(file);
    MoveFileExW(partial.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING);
}

LRESULT CALLBACK serveProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_COPYDATA:
        if (const auto link = LinkFromCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lparam))) {
            writeFile(g_resultFile, Utf8FromWide(link->c_str()));
            return TRUE;
        }
        return FALSE;
    case WM_TIMER:
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

int serve(const std::wstring& mutexName, const std::wstring& resultFile)
{
    g_resultFile = resultFile;
    HANDLE mutex = CreateMutexW(nullptr, TRUE, mutexName.c_str());

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = serveProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kRunnerWindowClass;
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(0, kRunnerWindowClass, L"MARDEX", WS_OVERLAPPEDWINDOW, 10, 10, 320, 200, nullptr,
                                  nullptr, windowClass.hInstance, nullptr);
    if (!window)
        return 3;
    SetTimer(window, kSafetyTimer, kSafetyTimeoutMs, nullptr);
    writeFile(resultFile + L".ready", "ready");

    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    if (mutex) {
        ReleaseMutex(mutex);
        CloseHandle(mutex);
    }
    return 0;
}

} // namespace

int RunChildMode()
{
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv)
        return -1;
    int result = -1;
    if (count == 4 && std::wstring_view(argv[1]) == L"--serve") {
        result = serve(argv[2], argv[3]);
    } else if (count == 3 && std::wstring_view(argv[1]) == L"--hold-and-exit") {
        CreateMutexW(nullptr, TRUE, argv[2]);
        result = 0; // ends with the mutex still owned: abandoned
    } else if (count == 3 && std::wstring_view(argv[1]) == L"--sleep") {
        Sleep(static_cast<DWORD>(_wtoi(argv[2])));
        result = 0;
    }
    LocalFree(argv);
    return result;
}

ChildProcess::ChildProcess(const std::wstring& executable, const std::wstring& arguments)
{
    std::wstring commandLine = L"\"" + executable + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    if (!CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &m_process)) {
        m_process = {};
    }
}

ChildProcess::~ChildProcess()
{
    if (!m_process.hProcess)
        return;
    if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(m_process.hProcess, 9);
        WaitForSingleObject(m_process.hProcess, 5000);
    }
    CloseHandle(m_process.hThread);
    CloseHandle(m_process.hProcess);
}

int ChildProcess::waitForExit(DWORD timeoutMs)
{
    if (!m_process.hProcess || WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0)
        return -1;
    DWORD code = 0;
    GetExitCodeProcess(m_process.hProcess, &code);
    return int(code);
}

std::wstring TempPath(const std::wstring& name)
{
    wchar_t buffer[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, buffer);
    return std::wstring(buffer, length) + name;
}

bool WaitForFile(const std::wstring& path, DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    while (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        if (GetTickCount64() > deadline)
            return false;
        Sleep(20);
    }
    return true;
}

std::string ReadFileBytes(const std::wstring& path)
{
    // Readable while another process appends to it.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes;
    char buffer[4096];
    DWORD read = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &read, nullptr) && read > 0)
        bytes.append(buffer, read);
    CloseHandle(file);
    return bytes;
}

std::wstring UniqueName(const std::wstring& stem)
{
    static std::atomic<unsigned> counter{0};
    return stem + L"_" + std::to_wstring(GetCurrentProcessId()) + L"_" + std::to_wstring(GetTickCount64()) + L"_"
        + std::to_wstring(++counter);
}

bool MutexNameIsFree(const std::wstring& mutexName)
{
    HANDLE probe = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    const bool existed = GetLastError() == ERROR_ALREADY_EXISTS;
    if (probe)
        CloseHandle(probe);
    return probe && !existed;
}

} // namespace ferrolyn::win32::test
