// The instance mutex, the relaunch wait and handing a link to the running
// instance, across real processes (this executable started as the other one).

#include "child_modes.h"
#include "test_runner.h"

#include "ferrolyn_win32/runner_startup.h"

using namespace ferrolyn::win32;
using namespace ferrolyn::win32::test;

namespace {

constexpr DWORD kChildReadyMs = 15000;
const wchar_t kRelaunchVariable[] = L"MARDEX_RELAUNCH_WAIT_PID";

bool variablePresent()
{
    wchar_t value[64];
    return GetEnvironmentVariableW(kRelaunchVariable, value, 64) > 0;
}

struct Server {
    std::wstring resultFile;
    ChildProcess process;
    Server(const std::wstring& executable, const std::wstring& mutexName, const std::wstring& result)
        : resultFile(result), process(executable, L"--serve \"" + mutexName + L"\" \"" + result + L"\"")
    {
    }
    bool ready() { return process.started() && WaitForFile(resultFile + L".ready", kChildReadyMs); }
};

} // namespace

TEST(first_start_takes_the_mutex_and_frees_it_at_the_end)
{
    const std::wstring name = UniqueName(L"mardex_velk_deeplink_first");
    CHECK(!ForwardToRunningInstance(name, OwnExecutablePath(), L"velk-ferrolyn://x"));
    CHECK(InstanceMutex() != nullptr);
    CHECK(!MutexNameIsFree(name));
    ReleaseInstanceMutex();
    CHECK(InstanceMutex() == nullptr);
    CHECK(MutexNameIsFree(name));
}

TEST(relaunch_value_length_decides_the_wait)
{
    struct Row {
        const char* sentence;
        std::size_t length;
        bool waits;
    };
    const Row rows[] = {
        {"31 characters: waits, owns the free mutex and drops the variable", 31, true},
        {"1 character is enough", 1, true},
        {"32 characters: no wait, the variable stays", 32, false},
    };
    for (const Row& row : rows) {
        const std::wstring name = UniqueName(L"mardex_velk_deeplink_relaunch");
        SetEnvironmentVariableW(kRelaunchVariable, std::wstring(row.length, L'7').c_str());
        const bool owned = WaitForRelaunchPredecessor(name, 2000);
        CHECK_ROW(row.sentence, owned == row.waits);
        CHECK_ROW(row.sentence, (InstanceMutex() != nullptr) == row.waits);
        CHECK_ROW(row.sentence, variablePresent() != row.waits);
        ReleaseInstanceMutex();
        SetEnvironmentVariableW(kRelaunchVariable, nullptr);
    }
    // Absent: nothing to wait for.
    CHECK(!WaitForRelaunchPredecessor(UniqueName(L"mardex_velk_deeplink_absent"), 2000));
    CHECK(InstanceMutex() == nullptr);
}

TEST(relaunch_wait_takes_a_mutex_left_by_a_dead_predecessor)
{
    const std::wstring name = UniqueName(L"mardex_velk_deeplink_abandoned");
    ChildProcess predecessor(OwnExecutablePath(), L"--hold-and-exit \"" + name + L"\"");
    CHECK_EQ(predecessor.waitForExit(kChildReadyMs), 0);

    SetEnvironmentVariableW(kRelaunchVariable, L"4242");
    CHECK(WaitForRelaunchPredecessor(name, 5000));
    CHECK(InstanceMutex() != nullptr);
    ReleaseInstanceMutex();
    SetEnvironmentVariableW(kRelaunchVariable, nullptr);
}

TEST(relaunch_wait_gives_up_while_the_predecessor_runs)
{
    const std::wstring name = UniqueName(L"mardex_velk_deeplink_busy");
    Server predecessor(OwnExecutablePath(), name, TempPath(UniqueName(L"busy") + L".txt"));
    CHECK(predecessor.ready());

    SetEnvironmentVariableW(kRelaunchVariable, L"4242");
    CHECK(!WaitForRelaunchPredecessor(name, 300));
    CHECK(InstanceMutex() == nullptr);
    CHECK(!variablePresent());
}

TEST(second_start_hands_its_link_to_the_running_window)
{
    const std::wstring name = UniqueName(L"mardex_velk_deeplink_forward");
    Server running(OwnExecutablePath(), name, TempPath(UniqueName(L"forward") + L".txt"));
    CHECK(running.ready());

    const std::wstring link = L"velk-ferrolyn://open?a=1&r=Tr\u00e4ger 12";
    CHECK(ForwardToRunningInstance(name, OwnExecutablePath(), link));
    CHECK(InstanceMutex() == nullptr);
    CHECK(WaitForFile(running.resultFile, kChildReadyMs));
    CHECK_EQ(ReadFileBytes(running.resultFile), std::string("velk-ferrolyn://open?a=1&r=Tr\xc3\xa4ger 12"));

    // The hidden window of the running instance was shown.
    InstanceWindowSearch search{OwnExecutablePath(), nullptr};
    EnumWindows(&FindInstanceWindow, reinterpret_cast<LPARAM>(&search));
    CHECK(search.found != nullptr);
    CHECK(search.found && IsWindowVisible(search.found));
}

TEST(window_of_a_copy_at_another_path_is_not_the_instance)
{
    // A copy of this executable in another folder holds the mutex of our path
    // and shows a window of the runner's class: it must not take our link.
    const std::wstring folder = TempPath(UniqueName(L"other_install"));
    CHECK(CreateDirectoryW(folder.c_str(), nullptr));
    const std::wstring copy = folder + L"\\ferrolyn_win32_tests.exe";
    CHECK(CopyFileW(OwnExecutablePath().c_str(), copy.c_str(), FALSE));

    const std::wstring name = UniqueName(L"mardex_velk_deeplink_copy");
    {
        Server other(copy, name, folder + L"\\received.txt");
        CHECK(other.ready());
        CHECK(!ForwardToRunningInstance(name, OwnExecutablePath(), L"velk-ferrolyn://mine"));
        CHECK(InstanceMutex() == nullptr); // the other holds it; this start runs without it
        Sleep(200);
        CHECK(GetFileAttributesW((folder + L"\\received.txt").c_str()) == INVALID_FILE_ATTRIBUTES);
    }
    DeleteFileW((folder + L"\\received.txt.ready").c_str());
    DeleteFileW(copy.c_str());
    RemoveDirectoryW(folder.c_str());
}
