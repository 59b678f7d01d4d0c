// A stand-in for the app library, for running MARDEX.exe under wine where no
// Qt for Windows exists. It keeps the engine interface's promises (a view
// window, frames on request, registrars by plug-in name) and writes what the
// runner asked of it, one line each, to the file named by
// FERROLYN_STAND_IN_APP_LOG. FERROLYN_STAND_IN_APP_REFUSE=engine, =view or
// =tray_icon makes it give no engine, no view or no registrar for that plug-in.

#include "ferrolyn_win32/engine_embedding.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

// Messages from WM_APP upwards are left to applications, so this one does not collide with system
// messages.
constexpr UINT kFrameMessage = WM_APP + 1;
const wchar_t kViewClass[] = L"FERROLYN_STAND_IN_VIEW";

std::wstring environment(const wchar_t* name)
{
    // A value that does not fit makes the call return the size it needs, which is at least the
    // buffer size. Such a value counts as unset: 1023 characters fit, 1024 do not. Unset and empty
    // variables look the same to callers.
    wchar_t buffer[1024];
    const DWORD length = GetEnvironmentVariableW(name, buffer, DWORD(std::size(buffer)));
    return length > 0 && length < std::size(buffer) ? std::wstring(buffer, length) : std::wstring();
}

// The file is opened and closed again for each line, so a test can read the log while the app is
// still running. Without a path, or when the file cannot be opened, the line is dropped.
void logLine(const std::string& line)
{
    const std::wstring path = environment(L"FERROLYN_STAND_IN_APP_LOG");
    if (path.empty())
        return;
    HANDLE file = INVALID_HANDLE_VALUE;
    // A reader that does not share writing holds it off for a moment only.
    for (int attempt = 0; attempt < 100 && file == INVALID_HANDLE_VALUE; ++attempt) {
        // With append access alone, each write goes to the end of the file, so no seek is needed.
        // OPEN_ALWAYS creates the file for the first line.
        file = CreateFileW(path.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a sharing violation is worth waiting for, up to 100 times 10 ms or about one
        // second. Success and all other errors leave the loop at once.
        if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_SHARING_VIOLATION)
            Sleep(10);
        else
            break;
    }
    if (file == INVALID_HANDLE_VALUE)
        return;
    const std::string text = line + "\n";
    DWORD written = 0;
    WriteFile(file, text.data(), DWORD(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string narrow(const wchar_t* text)
{
    // A null pointer gives an empty string. Each UTF-16 unit beyond ASCII becomes one question
    // mark, so a character outside the basic plane gives two.
    std::string out;
    for (; text && *text; ++text)
        out.push_back(*text < 128 ? char(*text) : '?');
    return out;
}

} // namespace

struct FerrolynPluginRegistrar {
    std::string name;
};

struct FerrolynEngine {
    HWND view = nullptr;
    bool refuseView = false;
    // Owned by the engine: registrarFor adds to it and destroy deletes the entries.
    std::vector<FerrolynPluginRegistrar*> registrars;
    // There is room for one waiting callback; a later onNextFrame replaces it.
    FerrolynFrameCallback frameCallback = nullptr;
    void* frameContext = nullptr;
};

namespace {

LRESULT CALLBACK viewProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    if (message == kFrameMessage) {
        // The pointer is null until create has stored it, so messages that arrive before that find
        // no engine.
        auto* engine = reinterpret_cast<FerrolynEngine*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        logLine("frame");
        if (engine && engine->frameCallback) {
            // The slot is cleared before the call, so a callback may ask for the next frame from
            // inside; clearing afterwards would wipe that new request.
            const FerrolynFrameCallback callback = engine->frameCallback;
            engine->frameCallback = nullptr;
            callback(engine->frameContext);
        }
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

FerrolynEngine* create(const FerrolynEngineProject* project, int width, int height)
{
    const std::wstring refuse = environment(L"FERROLYN_STAND_IN_APP_REFUSE");
    std::string line = "create " + std::to_string(width) + "x" + std::to_string(height)
        + " app=" + narrow(project->appLibraryPath) + " args=";
    // Arguments are joined with a bar, so "a" and "b" are logged as a|b.
    for (int i = 0; i < project->argumentCount; ++i)
        line += (i ? "|" : "") + std::string(project->arguments[i]);
    logLine(line);
    // The refusal comes after the log line, so a test can tell a refused engine from one that was
    // never asked for.
    if (refuse == L"engine")
        return nullptr;

    auto* engine = new FerrolynEngine;
    // The engine exists but its view stays null, and no window class is registered.
    if (refuse == L"view")
        return engine;
    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = viewProcedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kViewClass;
    RegisterClassW(&windowClass);
    // Parked as a message-only child until the runner adopts it.
    engine->view = CreateWindowExW(0, kViewClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, width, height, HWND_MESSAGE,
                                   nullptr, windowClass.hInstance, nullptr);
    SetWindowLongPtrW(engine->view, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(engine));
    return engine;
}

void destroy(FerrolynEngine* engine)
{
    logLine("destroy");
    // The window goes first, because its class cannot be unregistered while a window uses it and
    // its procedure reads the engine. The engine itself is deleted last.
    if (engine->view)
        DestroyWindow(engine->view);
    UnregisterClassW(kViewClass, GetModuleHandleW(nullptr));
    for (FerrolynPluginRegistrar* registrar : engine->registrars)
        delete registrar;
    delete engine;
}

HWND view(FerrolynEngine* engine)
{
    return engine->view;
}

FerrolynPluginRegistrar* registrarFor(FerrolynEngine* engine, const char* name)
{
    if (environment(L"FERROLYN_STAND_IN_APP_REFUSE") == L"tray_icon" && std::string_view(name) == "tray_icon")
        return nullptr;
    // Each call makes a new registrar, even for a name asked for before. The pointers stay valid
    // until destroy.
    engine->registrars.push_back(new FerrolynPluginRegistrar{name});
    return engine->registrars.back();
}

void sendToApp(FerrolynPluginRegistrar* registrar, const char* utf8)
{
    logLine("message " + registrar->name + " " + utf8);
}

int handleTopLevelMessage(FerrolynEngine*, HWND, UINT, WPARAM, LPARAM, LRESULT*)
{
    // Zero leaves every message to the caller, and the result is not written.
    return 0;
}

void reloadSystemFonts(FerrolynEngine*)
{
    logLine("fonts reloaded");
}

void onNextFrame(FerrolynEngine* engine, FerrolynFrameCallback callback, void* context)
{
    // Nothing runs here: the callback waits until the message posted by forceRedraw reaches the
    // view.
    engine->frameCallback = callback;
    engine->frameContext = context;
}

void forceRedraw(FerrolynEngine* engine)
{
    // Posted, not sent, so the frame callback runs from the message loop after this call has
    // returned, as a real frame would.
    PostMessageW(engine->view, kFrameMessage, 0, 0);
}

// The entries are matched by position, so their order must follow the members of
// FerrolynEngineApi.
const FerrolynEngineApi kApi{ferrolyn::win32::kEngineAbiVersion,
                             create,
                             destroy,
                             view,
                             registrarFor,
                             sendToApp,
                             handleTopLevelMessage,
                             reloadSystemFonts,
                             onNextFrame,
                             forceRedraw};

// The registrar is read without a null check, so a plug-in whose registrar was refused must not be
// registered.
void registered(const char* plugin, FerrolynPluginRegistrar* registrar)
{
    logLine(std::string("plugin ") + plugin + " via " + registrar->name);
}

} // namespace

#define STAND_IN_EXPORT extern "C" __declspec(dllexport)

STAND_IN_EXPORT const FerrolynEngineApi* ferrolyn_engine_api(std::uint32_t version)
{
    // Any version but the exact one gets null instead of a table whose layout the caller might
    // misread.
    return version == ferrolyn::win32::kEngineAbiVersion ? &kApi : nullptr;
}

// The name is both pasted into the function name and turned into text: tray_icon exports
// ferrolyn_plugin_register_tray_icon and logs "plugin tray_icon via" with the registrar's name.
#define STAND_IN_PLUGIN(name)                                                                          \
    STAND_IN_EXPORT void ferrolyn_plugin_register_##name(FerrolynPluginRegistrar* registrar)           \
    {                                                                                                  \
        registered(#name, registrar);                                                                  \
    }

// A plug-in needs its own line here to have an exported registration function.
STAND_IN_PLUGIN(installer_auto_update)
STAND_IN_PLUGIN(network_connectivity)
STAND_IN_PLUGIN(file_drop)
STAND_IN_PLUGIN(file_selector)
STAND_IN_PLUGIN(web_view)
STAND_IN_PLUGIN(video_player_libraries)
STAND_IN_PLUGIN(video_player_output)
STAND_IN_PLUGIN(screen_info)
STAND_IN_PLUGIN(share)
STAND_IN_PLUGIN(tray_icon)
STAND_IN_PLUGIN(url_launcher)
STAND_IN_PLUGIN(window_manager)
