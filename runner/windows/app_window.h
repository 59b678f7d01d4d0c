#pragma once

// The main window of MARDEX on Windows: a Win32Window that hosts the app's
// engine. Once the native window exists it starts the engine, registers the
// native plug-ins, adopts the engine's view and shows itself maximised at the
// engine's first frame.

#include "ferrolyn_win32/engine_embedding.h"
#include "ferrolyn_win32/win32_window.h"

#include <memory>

namespace ferrolyn::runner {

// The plug-ins' registration names, in registration order. The first is the
// runner's own deep-link plug-in; the others' entries are the app library's.
inline constexpr const char* kPluginRegistrationOrder[] = {
    "deep_links",         "installer_auto_update", "network_connectivity", "file_drop",
    "file_selector",      "web_view",              "video_player_libraries", "video_player_output",
    "screen_info",        "share",                 "tray_icon",            "url_launcher",
    "window_manager",
};

class AppWindow final : public win32::Win32Window {
public:
    explicit AppWindow(win32::EngineProject project);
    ~AppWindow() override;

protected:
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam) override;
    bool AfterCreate() override;
    void BeforeDestroy() override;

private:
    bool registerPlugins();

    win32::EngineProject m_project;
    std::unique_ptr<win32::EngineViewController> m_controller;
    // The deep-link plug-in's registrar: links forwarded by later starts go to the app through it.
    FerrolynPluginRegistrar* m_deepLinks = nullptr;
};

} // namespace ferrolyn::runner
