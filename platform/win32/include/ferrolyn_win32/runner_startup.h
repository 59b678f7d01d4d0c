#pragma once

// Start-up of MARDEX on Windows: console, COM apartment, taskbar identity,
// the single-instance mutex with the relaunch wait, and handing a later
// start's link to the running instance's window.

#include "ferrolyn_win32/instance_identity.h"

#include <windows.h>

#include <string>
#include <vector>

namespace ferrolyn::win32 {

inline constexpr wchar_t kRunnerWindowClass[] = L"RUNNER_WIN32_WINDOW";
inline constexpr DWORD kPathBufferChars = 260;
inline constexpr DWORD kClassNameBufferChars = 256;
inline constexpr int kVisibleChecks = 50;
inline constexpr DWORD kVisibleCheckIntervalMs = 10;

// Attaches to the parent's console; under a debugger without one, opens a console.
void AttachParentOrNewConsole();
// AllocConsole, then standard output and error reopened onto it.
void AttachNewConsole();

// Single-threaded COM apartment on this (the UI) thread; failures are ignored.
void InitialiseComApartment();
void UninitialiseCom();

// The executable's own path (GetModuleFileNameW, 260 characters); empty on failure.
std::wstring OwnExecutablePath();

std::wstring BuildAppUserModelId();
// SetCurrentProcessExplicitAppUserModelID(BuildAppUserModelId()); failures are ignored.
void ApplyAppUserModelId();

std::wstring BuildInstanceMutexName();

// The one handle to the instance mutex this process holds (null when none).
HANDLE InstanceMutex();
// Releases and closes the instance mutex, if held.
void ReleaseInstanceMutex();

// The relaunch wait: when "MARDEX_RELAUNCH_WAIT_PID" holds 1 to 31 characters
// it is removed from the environment and the mutex is awaited; true when this
// process now owns it (an abandoned mutex counts), which skips the check below.
bool WaitForRelaunchPredecessor();
bool WaitForRelaunchPredecessor(const std::wstring& mutexName, DWORD timeoutMs);

// What FindInstanceWindow looks for and what it found.
struct InstanceWindowSearch {
    std::wstring executablePath;
    HWND found = nullptr;
};

// EnumWindows callback: a top-level window of class RUNNER_WIN32_WINDOW whose
// process runs executablePath (both compared exactly). lparam: InstanceWindowSearch*.
BOOL CALLBACK FindInstanceWindow(HWND window, LPARAM search);

// The single-instance check. True when another instance of the same path
// holds the mutex, its window was found and the link was handed to it (the
// window is then restored, shown and brought to the front). False: start-up
// goes on, holding the mutex unless another instance holds it.
bool ForwardToRunningInstance(const std::wstring& link);
bool ForwardToRunningInstance(const std::wstring& mutexName, const std::wstring& executablePath,
                              const std::wstring& link);

// The arguments after the program name, as UTF-8 (an argument that is not
// valid UTF-16 becomes empty text); empty when the command line cannot be split.
std::vector<std::string> CommandLineArgumentsUtf8();
std::vector<std::string> ArgumentsUtf8FromCommandLine(const wchar_t* commandLine);

// UTF-8 form of one argument; null or invalid UTF-16 gives empty text.
std::string Utf8FromWide(const wchar_t* text);

} // namespace ferrolyn::win32
