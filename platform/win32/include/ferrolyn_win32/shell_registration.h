#pragma once

// Per-user registrations with the Windows shell, all under HKEY_CURRENT_USER:
// the app's URL scheme (Software\Classes\<scheme>) and the start-at-login
// entry (the Run value and its StartupApproved\Run flag).

#include <windows.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace ferrolyn::win32 {

inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kStartupApprovedRunKey[] =
    L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";
inline constexpr wchar_t kClassesKey[] = L"Software\\Classes\\";

// The REG_SZ (or REG_EXPAND_SZ, unexpanded) value, or none when the key or
// value is missing, of another type or unreadable. An empty name is the default value.
std::optional<std::wstring> ReadRegistryString(HKEY root, const std::wstring& subKey, const std::wstring& valueName);
std::optional<std::vector<BYTE>> ReadRegistryBinary(HKEY root, const std::wstring& subKey, const std::wstring& valueName);

// Creates HKCU\<subKey> when missing and sets each REG_SZ value (an empty
// name is the default value). False (with the step and code) on the first failure.
bool WriteRegistryStrings(const std::wstring& subKey, const std::vector<std::pair<const wchar_t*, std::wstring>>& values,
                          std::wstring* error = nullptr);

// The scheme's open command: the executable in double quotes, a blank, "%1" in double quotes.
std::wstring UrlSchemeCommand(const std::wstring& executablePath);

enum class SchemeRegistration { Unchanged, Registered, Failed };

// Nothing is written when the stored command already equals this one.
// Otherwise the scheme key gets "URL:<scheme> Protocol" and an empty
// "URL Protocol" value, and shell\open\command gets the command.
// On failure error (when given) holds the step and its code.
SchemeRegistration RegisterUrlScheme(const std::wstring& scheme, const std::wstring& executablePath,
                                     std::wstring* error = nullptr);

// The entry enabled in StartupApproved: 0x02 followed by eleven 0x00.
std::vector<BYTE> StartupApprovedEnabledValue();

// Writes the Run value (REG_SZ = command) and the StartupApproved flag; each
// key is closed before the next step. False (with the reason) on the first failure.
bool RegisterStartupEntry(const std::wstring& name, const std::wstring& command, std::wstring* error = nullptr);

// The product name from the executable's version resource (first translation,
// else US English Unicode); none when there is none or it is blank.
std::optional<std::wstring> ProductNameOf(const std::wstring& executablePath);

// The product name, or the file name without a trailing ".exe" (any case).
std::wstring StartupEntryName(const std::optional<std::wstring>& productName, const std::wstring& executablePath);

// The executable in double quotes, no arguments.
std::wstring StartupCommand(const std::wstring& executablePath);

} // namespace ferrolyn::win32
