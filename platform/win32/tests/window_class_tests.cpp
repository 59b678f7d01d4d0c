// The runner's top-level window: placement, content, DPI change, quit and the
// window class's lifetime.

#include "test_runner.h"

#include "ferrolyn_win32/runner_startup.h"
#include "ferrolyn_win32/win32_window.h"

using namespace ferrolyn::win32;

namespace {

bool classRegistered()
{
    WNDCLASSEXW info{};
    info.cbSize = sizeof(info);
    return GetClassInfoExW(GetModuleHandleW(nullptr), kRunnerWindowClass, &info) != 0;
}

bool quitPosted(WPARAM* exitValue)
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            *exitValue = message.wParam;
            return true;
        }
    }
    return false;
}

RECT windowRect(HWND window)
{
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

bool sameRect(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class RefusingWindow : public Win32Window {
protected:
    bool AfterCreate() override { return false; }
};

} // namespace

TEST(logical_pixels_scale_with_the_monitor_dpi)
{
    struct Row {
        const char* sentence;
        UINT dpi;
        int origin;
        int width;
        int height;
    };
    const Row rows[] = {
        {"96 DPI keeps (10, 10) and 1280 x 720", 96, 10, 1280, 720},
        {"120 DPI gives (12, 12) and 1600 x 900", 120, 12, 1600, 900},
        {"144 DPI gives (15, 15) and 1920 x 1080", 144, 15, 1920, 1080},
        {"fractions are cut toward zero", 100, 10, 1333, 750},
    };
    for (const Row& row : rows) {
        CHECK_ROW(row.sentence, ScaledToDpi(10, row.dpi) == row.origin);
        CHECK_ROW(row.sentence, ScaledToDpi(1280, row.dpi) == row.width);
        CHECK_ROW(row.sentence, ScaledToDpi(720, row.dpi) == row.height);
    }
}

TEST(open_creates_a_hidden_window_of_the_runner_class)
{
    Win32Window window;
    // Small enough for the test display (1024 x 768 at 96 DPI), which clamps larger windows.
    CHECK(window.Open(L"MARDEX", {10, 10}, {640, 480}));
    HWND handle = window.Handle();
    CHECK(handle != nullptr);
    if (!handle)
        return;
    wchar_t className[256];
    const int length = GetClassNameW(handle, className, 256);
    CHECK_EQ(std::wstring(className, std::size_t(length > 0 ? length : 0)), std::wstring(kRunnerWindowClass));
    wchar_t title[32];
    GetWindowTextW(handle, title, 32);
    CHECK_EQ(std::wstring(title), std::wstring(L"MARDEX"));
    CHECK(!IsWindowVisible(handle));
    CHECK(sameRect(windowRect(handle), RECT{10, 10, 650, 490}));
}

TEST(open_fails_when_after_create_fails)
{
    RefusingWindow window;
    CHECK(!window.Open(L"MARDEX", {10, 10}, {640, 480}));
}

TEST(content_fills_the_client_area_and_follows_its_size)
{
    Win32Window window;
    CHECK(window.Open(L"MARDEX", {10, 10}, {800, 600}));
    HWND content = CreateWindowExW(0, L"STATIC", L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, window.Handle(), nullptr,
                                   GetModuleHandleW(nullptr), nullptr);
    CHECK(content != nullptr);
    window.SetContent(content);
    RECT inner{};
    GetClientRect(content, &inner);
    CHECK(sameRect(inner, window.ClientRect()));

    SetWindowPos(window.Handle(), nullptr, 0, 0, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    GetClientRect(content, &inner);
    const RECT client = window.ClientRect();
    CHECK(client.right < 500 && client.bottom < 400);
    CHECK(sameRect(inner, client));
}

TEST(dpi_change_moves_to_the_suggested_rectangle)
{
    Win32Window window;
    CHECK(window.Open(L"MARDEX", {10, 10}, {800, 600}));
    RECT suggested{40, 50, 840, 650};
    SendMessageW(window.Handle(), WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&suggested));
    CHECK(sameRect(windowRect(window.Handle()), suggested));
}

TEST(destroying_the_window_posts_quit_only_when_asked)
{
    struct Row {
        const char* sentence;
        bool quitWhenClosed;
    };
    const Row rows[] = {{"quit-when-closed on: WM_QUIT with 0", true}, {"off: no WM_QUIT", false}};
    for (const Row& row : rows) {
        Win32Window window;
        CHECK_ROW(row.sentence, window.Open(L"MARDEX", {10, 10}, {320, 200}));
        window.SetQuitWhenClosed(row.quitWhenClosed);
        DestroyWindow(window.Handle());
        CHECK_ROW(row.sentence, window.Handle() == nullptr);
        WPARAM exitValue = 99;
        CHECK_ROW(row.sentence, quitPosted(&exitValue) == row.quitWhenClosed);
        if (row.quitWhenClosed)
            CHECK_ROW(row.sentence, exitValue == 0);
    }
}

TEST(window_class_goes_with_the_last_window_object)
{
    auto* first = new Win32Window;
    auto* second = new Win32Window;
    CHECK(first->Open(L"one", {10, 10}, {320, 200}));
    CHECK(second->Open(L"two", {20, 20}, {320, 200}));
    CHECK(classRegistered());
    delete first;
    CHECK(classRegistered());
    delete second;
    CHECK(!classRegistered());

    Win32Window again; // registers anew
    CHECK(again.Open(L"again", {10, 10}, {320, 200}));
    CHECK(classRegistered());
}
