#pragma once

// How a later start hands its link to the running instance's window: one
// WM_COPYDATA message carrying the link as UTF-16 text, tagged so that other
// senders' data is not taken for a link.

#include <windows.h>

#include <optional>
#include <string>

namespace ferrolyn::win32 {

inline constexpr ULONG_PTR kDeepLinkCopyDataTag = 0x4D444C4B; // "MDLK"
inline constexpr std::size_t kMaxDeepLinkChars = 32 * 1024;
inline constexpr UINT kDeepLinkSendTimeoutMs = 5000;

// Sends the link (empty: only the hand-over) to the window; false when the
// window does not take it in time.
bool SendLinkToWindow(HWND window, const std::wstring& link);

// The link carried by a WM_COPYDATA message, or none when the data is not a
// deep link (another tag, an odd byte count, too long).
std::optional<std::wstring> LinkFromCopyData(const COPYDATASTRUCT* data);

} // namespace ferrolyn::win32
