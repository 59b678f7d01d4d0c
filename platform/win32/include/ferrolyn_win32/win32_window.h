#pragma once

// The runner's top-level window: a plain Win32 window of class
// RUNNER_WIN32_WINDOW with DPI-aware placement, a title bar that follows the
// user's app theme and one child window as its content. A derived window
// hosts the UI (AfterCreate / BeforeDestroy / HandleWindowMessage).

#include <windows.h>

#include <string>

namespace ferrolyn::win32 {

struct WindowPoint {
    int x = 0;
    int y = 0;
};

struct WindowSize {
    int width = 0;
    int height = 0;
};

// A logical length in pixels at a monitor's DPI (96 is 1:1), truncated toward zero.
int ScaledToDpi(int logical, UINT dpi);

// Registers the window class on first use (again after an unregistration).
class WindowClassRegistry {
public:
    static const wchar_t* ClassName();
    static void Unregister();

private:
    static bool s_registered;
};

class Win32Window {
public:
    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the native window, hidden; origin and size are logical pixels,
    // scaled by the DPI of the monitor nearest to the (unscaled) origin. True
    // when the window exists and AfterCreate() succeeded.
    bool Open(const std::wstring& title, WindowPoint origin, WindowSize size);
    // BeforeDestroy(), then the native window is destroyed; the class goes
    // with the last live window object.
    void Close();

    // Makes the child the window's content: it fills the client area and has the focus.
    void SetContent(HWND content);
    RECT ClientRect() const;
    HWND Handle() const { return m_window; }
    // When on, destroying the native window posts WM_QUIT (exit value 0).
    void SetQuitWhenClosed(bool on) { m_quitWhenClosed = on; }

    // The class's window procedure: routes messages to the window's object.
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

protected:
    virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    virtual bool AfterCreate() { return true; }
    virtual void BeforeDestroy() {}

private:
    bool m_quitWhenClosed = false;
    HWND m_window = nullptr;
    HWND m_content = nullptr;
};

} // namespace ferrolyn::win32
