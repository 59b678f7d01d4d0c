// MARDEX on Windows: console, COM apartment and taskbar identity; one running
// instance per executable path, to which a later start hands its link; a
// self-restarted copy waits for its predecessor. Then the main window hosts
// the app from "data" beside the executable until it closes.

#include "app_window.h"

#include "ferrolyn_win32/engine_embedding.h"
#include "ferrolyn_win32/runner_startup.h"

#include <windows.h>

#include <shellapi.h>

#include <memory>

namespace {

// The link a start hands to the running instance: its first argument, or none.
std::wstring forwardedLink()
{
    int count = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!argv)
        return {};
    std::wstring link = count > 1 ? std::wstring(argv[1]) : std::wstring();
    LocalFree(argv);
    return link;
}

} // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int)
{
    using namespace ferrolyn;

    win32::AttachParentOrNewConsole();
    win32::InitialiseComApartment();
    win32::ApplyAppUserModelId();

    if (!win32::WaitForRelaunchPredecessor() && win32::ForwardToRunningInstance(forwardedLink())) {
        win32::UninitialiseCom();
        return 0;
    }

    auto window = std::make_unique<runner::AppWindow>(
        win32::ProjectInFolder(L"data", win32::CommandLineArgumentsUtf8()));
    if (!window->Open(L"MARDEX", {10, 10}, {1280, 720})) {
        window.reset();
        return 1;
    }

    window->SetQuitWhenClosed(true);
    MSG message;
    // -1 is a failure of GetMessageW, not a message: the loop ends there too.
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }

    if (HWND handle = window->Handle())
        ShowWindow(handle, SW_HIDE);
    win32::ReleaseInstanceMutex();
    window.reset();
    win32::UninitialiseCom();
    // Nothing process-wide is unwound: the process ends here with 0.
    TerminateProcess(GetCurrentProcess(), 0);
    return 0;
}
