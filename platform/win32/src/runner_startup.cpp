#include "ferrolyn_win32/runner_startup.h"

#include "ferrolyn_win32/deep_link_forwarding.h"

#include <objbase.h>
#include <shellapi.h>
#include <shobjidl.h>

#include <cstdio>
#include <io.h>
#include <iostream>

namespace ferrolyn::win32 {

namespace {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "Windows wide text is UTF-16");

std::u16string_view asUtf16(std::wstring_view text)
{
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

std::wstring asWide(std::u16string_view text)
{
    return {reinterpret_cast<const wchar_t*>(text.data()), text.size()};
}

HANDLE g_instanceMutex = nullptr;

void reopenOntoConsole(FILE* stream, int fallbackFd)
{
    FILE* reopened = nullptr;
    if (_wfreopen_s(&reopened, L"CONOUT$", L"w", stream) != 0)
        _dup2(fallbackFd, _fileno(stream));
}

} // namespace

void AttachNewConsole()
{
    if (!AllocConsole())
        return;
    reopenOntoConsole(stdout, _fileno(stdout));
    reopenOntoConsole(stderr, _fileno(stdout));
    std::ios::sync_with_stdio();
}

void AttachParentOrNewConsole()
{
    if (!AttachConsole(ATTACH_PARENT_PROCESS) && IsDebuggerPresent())
        AttachNewConsole();
}

void InitialiseComApartment()
{
    (void)CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
}

void UninitialiseCom()
{
    CoUninitialize();
}

std::wstring OwnExecutablePath()
{
    wchar_t buffer[kPathBufferChars];
    const DWORD length = GetModuleFileNameW(nullptr, buffer, kPathBufferChars);
    // A path cut at the buffer's end is not the executable's path.
    if (length == 0 || length >= kPathBufferChars)
        return {};
    return {buffer, length};
}

std::wstring BuildAppUserModelId()
{
    return asWide(AppUserModelIdForPath(asUtf16(OwnExecutablePath())));
}

void ApplyAppUserModelId()
{
    (void)SetCurrentProcessExplicitAppUserModelID(BuildAppUserModelId().c_str());
}

std::wstring BuildInstanceMutexName()
{
    return asWide(InstanceMutexNameForPath(asUtf16(OwnExecutablePath())));
}

HANDLE InstanceMutex()
{
    return g_instanceMutex;
}

void ReleaseInstanceMutex()
{
    if (!g_instanceMutex)
        return;
    ReleaseMutex(g_instanceMutex);
    CloseHandle(g_instanceMutex);
    g_instanceMutex = nullptr;
}

bool WaitForRelaunchPredecessor()
{
    return WaitForRelaunchPredecessor(BuildInstanceMutexName(), kRelaunchWaitMs);
}

bool WaitForRelaunchPredecessor(const std::wstring& mutexName, DWORD timeoutMs)
{
    const std::wstring variable = asWide(kRelaunchWaitVariable);
    wchar_t value[kRelaunchValueMaxLength + 1];
    const DWORD length = GetEnvironmentVariableW(variable.c_str(), value, DWORD(std::size(value)));
    if (!IsRelaunchValueLength(length))
        return false;
    SetEnvironmentVariableW(variable.c_str(), nullptr);

    HANDLE mutex = CreateMutexW(nullptr, FALSE, mutexName.c_str());
    if (!mutex)
        return false;
    const DWORD waited = WaitForSingleObject(mutex, timeoutMs);
    if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
        ReleaseInstanceMutex();
        g_instanceMutex = mutex;
        return true;
    }
    CloseHandle(mutex);
    return false;
}

BOOL CALLBACK FindInstanceWindow(HWND window, LPARAM lparam)
{
    auto* search = reinterpret_cast<InstanceWindowSearch*>(lparam);
    wchar_t className[kClassNameBufferChars];
    const int classLength = GetClassNameW(window, className, int(kClassNameBufferChars));
    if (classLength <= 0 || std::wstring_view(className, std::size_t(classLength)) != kRunnerWindowClass)
        return TRUE;

    DWORD processId = 0;
    GetWindowThreadProcessId(window, &processId);
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, processId);
    if (!process)
        return TRUE;
    wchar_t imagePath[kPathBufferChars];
    DWORD imageLength = kPathBufferChars;
    const bool matches = QueryFullProcessImageNameW(process, 0, imagePath, &imageLength)
        && std::wstring_view(imagePath, imageLength) == search->executablePath;
    CloseHandle(process);
    if (!matches)
        return TRUE;
    search->found = window;
    return FALSE;
}

bool ForwardToRunningInstance(const std::wstring& link)
{
    return ForwardToRunningInstance(BuildInstanceMutexName(), OwnExecutablePath(), link);
}

bool ForwardToRunningInstance(const std::wstring& mutexName, const std::wstring& executablePath,
                              const std::wstring& link)
{
    HANDLE mutex = CreateMutexW(nullptr, TRUE, mutexName.c_str());
    const DWORD lastError = GetLastError();
    if (lastError != ERROR_ALREADY_EXISTS) {
        ReleaseInstanceMutex();
        g_instanceMutex = mutex;
        return false;
    }
    if (mutex)
        CloseHandle(mutex);

    InstanceWindowSearch search{executablePath, nullptr};
    EnumWindows(&FindInstanceWindow, reinterpret_cast<LPARAM>(&search));
    if (!search.found)
        return false;

    SendLinkToWindow(search.found, link);
    if (IsIconic(search.found))
        ShowWindowAsync(search.found, SW_RESTORE);
    if (!IsWindowVisible(search.found))
        ShowWindowAsync(search.found, SW_SHOW);
    for (int check = 0; check < kVisibleChecks; ++check) {
        if (IsWindowVisible(search.found))
            break;
        Sleep(kVisibleCheckIntervalMs);
    }
    SetForegroundWindow(search.found);
    return true;
}

std::vector<std::string> CommandLineArgumentsUtf8()
{
    return ArgumentsUtf8FromCommandLine(GetCommandLineW());
}

std::vector<std::string> ArgumentsUtf8FromCommandLine(const wchar_t* commandLine)
{
    std::vector<std::string> arguments;
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(commandLine, &count);
    if (!argv)
        return arguments;
    for (int i = 1; i < count; ++i)
        arguments.push_back(Utf8FromWide(argv[i]));
    LocalFree(argv);
    return arguments;
}

std::string Utf8FromWide(const wchar_t* text)
{
    if (!text)
        return {};
    const int size = WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return {};
    std::string utf8(std::size_t(size), '\0');
    if (WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, text, -1, utf8.data(), size, nullptr, nullptr) != size)
        return {};
    utf8.resize(std::size_t(size) - 1); // without the terminator
    return utf8;
}

} // namespace ferrolyn::win32
