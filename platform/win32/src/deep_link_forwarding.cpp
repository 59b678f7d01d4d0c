#include "ferrolyn_win32/deep_link_forwarding.h"

namespace ferrolyn::win32 {

bool SendLinkToWindow(HWND window, const std::wstring& link)
{
    const std::wstring text = link.size() > kMaxDeepLinkChars ? std::wstring() : link;
    COPYDATASTRUCT data{};
    data.dwData = kDeepLinkCopyDataTag;
    data.cbData = DWORD(text.size() * sizeof(wchar_t));
    data.lpData = const_cast<wchar_t*>(text.data());
    DWORD_PTR result = 0;
    // A hung instance must not hang this start: the wait is bounded.
    return SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                               SMTO_ABORTIFHUNG | SMTO_BLOCK, kDeepLinkSendTimeoutMs, &result)
        != 0;
}

std::optional<std::wstring> LinkFromCopyData(const COPYDATASTRUCT* data)
{
    if (!data || data->dwData != kDeepLinkCopyDataTag)
        return std::nullopt;
    if (data->cbData % sizeof(wchar_t) != 0 || data->cbData / sizeof(wchar_t) > kMaxDeepLinkChars)
        return std::nullopt;
    if (data->cbData == 0)
        return std::wstring();
    if (!data->lpData)
        return std::nullopt;
    return std::wstring(static_cast<const wchar_t*>(data->lpData), data->cbData / sizeof(wchar_t));
}

} // namespace ferrolyn::win32
