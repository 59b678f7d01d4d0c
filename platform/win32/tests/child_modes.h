#pragma once

// The test executable doubles as the "other instance" the tests talk to:
//   --serve <mutex> <result file>   holds the mutex, opens a hidden window of the
//                                   runner's class, writes each received link to
//                                   the result file (and "<result file>.ready"
//                                   once the window exists)
//   --hold-and-exit <mutex>         takes the mutex and ends without releasing it
//   --sleep <ms>                    waits, then ends with 0

#include <windows.h>

#include <string>

namespace ferrolyn::win32::test {

// Runs a child mode named on the command line; -1 when there is none.
int RunChildMode();

// A child process of this test executable (or a copy of it), ended when it goes.
class ChildProcess {
public:
    ChildProcess(const std::wstring& executable, const std::wstring& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return m_process.hProcess != nullptr; }
    // Waits for the child to end; its exit code, or -1 on time-out.
    int waitForExit(DWORD timeoutMs);

private:
    PROCESS_INFORMATION m_process{};
};

std::wstring TempPath(const std::wstring& name);
bool WaitForFile(const std::wstring& path, DWORD timeoutMs);
std::string ReadFileBytes(const std::wstring& path);
std::wstring UniqueName(const std::wstring& stem);
// True when no process holds a mutex of that name (probed by opening it).
bool MutexNameIsFree(const std::wstring& mutexName);

} // namespace ferrolyn::win32::test
