#pragma once

// Names that identify an installed copy of MARDEX: the process AppUserModelID
// and the single-instance name. Pure string rules on UTF-16 text, without
// windows.h, so the Linux runner and its tests use the same code.

#include <cstddef>
#include <string>
#include <string_view>

namespace ferrolyn::win32 {

inline constexpr std::u16string_view kAppUserModelIdPrefix = u"Mardex.Velk.";
inline constexpr std::u16string_view kAppUserModelIdFallback = u"App";
inline constexpr std::u16string_view kInstanceMutexPrefix = u"mardex_velk_deeplink_";
inline constexpr std::u16string_view kRelaunchWaitVariable = u"MARDEX_RELAUNCH_WAIT_PID";
inline constexpr std::size_t kRelaunchValueMaxLength = 31;
inline constexpr unsigned kRelaunchWaitMs = 60000;

// Folder name with ASCII letters and digits kept, each run of other characters
// turned into one "_" (none at the start or end), "App" when nothing is left.
std::u16string SanitizedFolderName(std::u16string_view folderName);

// "Mardex.Velk." + the sanitised name of the folder that holds the executable.
// The separator is "\"; a path without one has an empty folder.
std::u16string AppUserModelIdForPath(std::u16string_view executablePath);

// "mardex_velk_deeplink_" + the executable path with every "\" and ":" made "_".
std::u16string InstanceMutexNameForPath(std::u16string_view executablePath);

// True when a relaunch value of this length (in UTF-16 units) asks for the wait.
constexpr bool IsRelaunchValueLength(std::size_t length)
{
    return length >= 1 && length <= kRelaunchValueMaxLength;
}

// UTF-8 form of UTF-16 text; text that is not valid UTF-16 (an unpaired
// surrogate) gives empty text.
std::string Utf8FromUtf16(std::u16string_view text);

} // namespace ferrolyn::win32
