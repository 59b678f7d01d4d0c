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

// TerminateProcess(pid, 1); false when the process cannot be opened or ended.
bool TerminateProcessById(DWORD pid);

// FOLDERID_Programs and FOLDERID_Desktop; none when unavailable.
std::optional<std::wstring> ProgramsFolder();
std::optional<std::wstring> DesktopFolder();

// Every ".lnk" (any case) under `programs`, recursively, then those directly
// in `desktop`. Links and junctions are not followed; unreadable folders give nothing.
std::vector<std::wstring> LegacyShortcutPaths(const std::optional<std::wstring>& programs,
                                              const std::optional<std::wstring>& desktop);

} // namespace ferrolyn::win32
