#include "ferrolyn_win32/legacy_removal.h"

#include <psapi.h>
#include <shlobj.h>

#include <cwctype>

namespace ferrolyn::win32 {

namespace {

std::optional<std::wstring> KnownFolder(REFKNOWNFOLDERID id)
{
    PWSTR path = nullptr;
    std::optional<std::wstring> result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path)) && path && *path)
        result = std::wstring(path);
    CoTaskMemFree(path);
    return result;
}

bool IsShortcutName(const wchar_t* name)
{
    std::wstring lower(name);
    for (wchar_t& c : lower)
        c = static_cast<wchar_t>(std::towlower(c));
    return lower.size() > 4 && lower.compare(lower.size() - 4, 4, L".lnk") == 0;
}

void CollectShortcuts(const std::wstring& folder, bool recursive, std::vector<std::wstring>& out)
{
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..")
            continue;
        const std::wstring path = folder + L"\\" + name;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)
            continue; // never follow a link
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (recursive)
                CollectShortcuts(path, true, out);
        } else if (IsShortcutName(found.cFileName)) {
            out.push_back(path);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
}

} // namespace

std::vector<RunningProcess> RunningProcesses()
{
    std::vector<DWORD> ids(2048);
    DWORD bytes = 0;
    for (;;) {
        const DWORD size = static_cast<DWORD>(ids.size() * sizeof(DWORD));
        if (!EnumProcesses(ids.data(), size, &bytes))
            return {};
        if (bytes < size)
            break;
        ids.resize(ids.size() * 2);
    }
    ids.resize(bytes / sizeof(DWORD));

    std::vector<RunningProcess> processes;
    std::wstring buffer(32768, L'\0');
    for (DWORD pid : ids) {
        if (pid == 0)
            continue;
        HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
        if (!process)
            continue;
        DWORD length = static_cast<DWORD>(buffer.size());
        if (QueryFullProcessImageNameW(process, 0, buffer.data(), &length))
            processes.push_back({std::wstring(buffer.data(), length), pid});
        CloseHandle(process);
    }
    return processes;
}

OpenedProcess::OpenedProcess(DWORD pid)
    : m_handle(OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid))
{
}

OpenedProcess::~OpenedProcess()
{
    if (m_handle)
        CloseHandle(m_handle);
}

std::optional<std::wstring> OpenedProcess::ImagePath() const
{
    if (!m_handle)
        return std::nullopt;
    std::wstring buffer(32768, L'\0');
    DWORD length = static_cast<DWORD>(buffer.size());
    if (!QueryFullProcessImageNameW(m_handle, 0, buffer.data(), &length))
        return std::nullopt;
    buffer.resize(length);
    return buffer;
}

bool OpenedProcess::Terminate()
{
    return m_handle && TerminateProcess(m_handle, 1) != FALSE;
}

std::optional<std::wstring> ProgramsFolder() { return KnownFolder(FOLDERID_Programs); }

std::optional<std::wstring> DesktopFolder() { return KnownFolder(FOLDERID_Desktop); }

std::vector<std::wstring> LegacyShortcutPaths(const std::optional<std::wstring>& programs,
                                              const std::optional<std::wstring>& desktop)
{
    std::vector<std::wstring> paths;
    if (programs)
        CollectShortcuts(*programs, true, paths);
    if (desktop)
        CollectShortcuts(*desktop, false, paths);
    return paths;
}

} // namespace ferrolyn::win32
