#pragma once

// The main window's title bar follows the user's app theme.

#include <windows.h>

#include <optional>

namespace ferrolyn::win32 {

// HKCU\Software\Microsoft\Windows\CurrentVersion\Themes\Personalize,
// "AppsUseLightTheme" as a REG_DWORD; none when absent or of another type.
std::optional<DWORD> ReadAppsUseLightTheme();

// Dark title bar for a value of 0, light for any other; unchanged without one.
void ApplyTitleBarTheme(HWND window);

} // namespace ferrolyn::win32
