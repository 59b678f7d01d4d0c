#include "ferrolyn_win32/win32_window.h"

#include "ferrolyn_win32/runner_startup.h"
#include "ferrolyn_win32/title_bar_theme.h"

#include <shellscalingapi.h>

namespace ferrolyn::win32 {

namespace {

constexpr UINT kDefaultDpi = 96;
constexpr WORD kWindowIconResource = 101;

int g_liveWindows = 0;

UINT dpiOfMonitorNear(POINT point)
{
    HMONITOR monitor = MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST);
    UINT dpiX = 0;
    UINT dpiY = 0;
    if (monitor && SUCCEEDED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)) && dpiX > 0)
        return dpiX;
    return kDefaultDpi;
}

void enableNonClientDpiScaling(HWND window)
{
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    using EnableFunction = BOOL(WINAPI*)(HWND);
    if (auto enable = reinterpret_cast<EnableFunction>(
            reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
    FreeLibrary(user32);
}

} // namespace

int ScaledToDpi(int logical, UINT dpi)
{
    return int(double(logical) * (double(dpi) / double(kDefaultDpi)));
}

bool WindowClassRegistry::s_registered = false;

const wchar_t* WindowClassRegistry::ClassName()
{
    if (!s_registered) {
        WNDCLASSW windowClass{};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = &Win32Window::WindowProcedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(kWindowIconResource));
        windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        windowClass.lpszClassName = kRunnerWindowClass;
        RegisterClassW(&windowClass);
        s_registered = true;
    }
    return kRunnerWindowClass;
}

void WindowClassRegistry::Unregister()
{
    UnregisterClassW(kRunnerWindowClass, GetModuleHandleW(nullptr));
    s_registered = false;
}

Win32Window::Win32Window()
{
    ++g_liveWindows;
}

Win32Window::~Win32Window()
{
    --g_liveWindows;
    Close();
}

bool Win32Window::Open(const std::wstring& title, WindowPoint origin, WindowSize size)
{
    Close();
    const wchar_t* className = WindowClassRegistry::ClassName();
    const UINT dpi = dpiOfMonitorNear(POINT{origin.x, origin.y});
    HWND window = CreateWindowExW(0, className, title.c_str(), WS_OVERLAPPEDWINDOW, ScaledToDpi(origin.x, dpi),
                                  ScaledToDpi(origin.y, dpi), ScaledToDpi(size.width, dpi),
                                  ScaledToDpi(size.height, dpi), nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplyTitleBarTheme(window);
    return AfterCreate();
}

void Win32Window::Close()
{
    BeforeDestroy();
    if (m_window) {
        HWND window = m_window;
        m_window = nullptr;
        DestroyWindow(window);
    }
    if (g_liveWindows == 0)
        WindowClassRegistry::Unregister();
}

void Win32Window::SetContent(HWND content)
{
    m_content = content;
    SetParent(content, m_window);
    const RECT client = ClientRect();
    MoveWindow(content, client.left, client.top, client.right - client.left, client.bottom - client.top, TRUE);
    SetFocus(content);
}

RECT Win32Window::ClientRect() const
{
    RECT client{};
    GetClientRect(m_window, &client);
    return client;
}

LRESULT Win32Window::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    switch (message) {
    case WM_DESTROY:
        m_window = nullptr;
        m_content = nullptr; // destroyed with its parent
        Close();
        if (m_quitWhenClosed)
            PostQuitMessage(0);
        return 0;
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lparam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        return 0;
    }
    case WM_SIZE:
        if (m_content) {
            const RECT client = ClientRect();
            MoveWindow(m_content, client.left, client.top, client.right - client.left, client.bottom - client.top,
                       TRUE);
        }
        return 0;
    case WM_ACTIVATE:
        if (m_content)
            SetFocus(m_content);
        return 0;
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyTitleBarTheme(window);
        return 0;
    default:
        // The message's own handle: after WM_DESTROY the object no longer has one.
        return DefWindowProcW(window, message, wparam, lparam);
    }
}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lparam);
        auto* self = static_cast<Win32Window*>(create->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        if (self)
            self->m_window = window;
        return DefWindowProcW(window, message, wparam, lparam);
    }
    auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
        // The object may be deleted once its window is gone.
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
        return DefWindowProcW(window, message, wparam, lparam);
    }
    if (self)
        return self->HandleWindowMessage(window, message, wparam, lparam);
    return DefWindowProcW(window, message, wparam, lparam);
}

} // namespace ferrolyn::win32
