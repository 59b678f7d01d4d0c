#pragma once

// What the removal of the older per-client app asks of Windows: the running
// processes with their image paths, ending one, the user's Start menu and
// desktop folders and the shortcut files in them.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace ferrolyn::win32 {

struct RunningProcess {
    std::wstring path;
    DWORD pid = 0;
};

// Every process that can be opened for a limited query, with its full image path.
std::vector<RunningProcess> RunningProcesses();

// A process opened once by id for its image path and its end. While the
// handle is open the id cannot pass to another process, so the path read on
// it belongs to the process Terminate ends.
class OpenedProcess {
public:
    explicit OpenedProcess(DWORD pid);
    ~OpenedProcess();
    OpenedProcess(const OpenedProcess&) = delete;
    OpenedProcess& operator=(const OpenedProcess&) = delete;

    bool IsOpen() const { return m_handle != nullptr; }
    // The full image path; none when closed or unreadable.
    std::optional<std::wstring> ImagePath() const;
    // TerminateProcess(handle, 1); false when closed or it fails.
    bool Terminate();

private:
    HANDLE m_handle = nullptr;
};

// FOLDERID_Programs and FOLDERID_Desktop; none when unavailable.
std::optional<std::wstring> ProgramsFolder();
std::optional<std::wstring> DesktopFolder();

// Every ".lnk" (any case) under `programs`, recursively, then those directly
// in `desktop`. Links and junctions are not followed; unreadable folders give nothing.
std::vector<std::wstring> LegacyShortcutPaths(const std::optional<std::wstring>& programs,
                                              const std::optional<std::wstring>& desktop);

} // namespace ferrolyn::win32
