#pragma once

// How MARDEX hosts the app on Windows. The app library ("data\app.so" beside
// the executable, a DLL whatever its name) exports a C interface, so the
// runner and the app need not share a compiler or a C++ runtime:
//   ferrolyn_engine_api(version)           the engine's function table
//   ferrolyn_plugin_register_<plug-in>     each plug-in's registration entry
// The runner loads the library, creates the engine with the project and the
// window's client size, registers the plug-ins through the registrars the
// engine hands out, adopts the engine's view window as its content and
// forwards its top-level window messages to the engine first.

#include <windows.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

extern "C" {

struct FerrolynEngine;
struct FerrolynPluginRegistrar;

struct FerrolynEngineProject {
    const wchar_t* assetsPath;
    const wchar_t* icuDataPath;
    const wchar_t* appLibraryPath;
    // The app's entry-point arguments, UTF-8, in command-line order.
    int argumentCount;
    const char* const* arguments;
};

typedef void (*FerrolynFrameCallback)(void* context);

struct FerrolynEngineApi {
    std::uint32_t abiVersion;
    // Starts the engine and the app; null when the engine cannot be created.
    FerrolynEngine* (*create)(const FerrolynEngineProject* project, int width, int height);
    // Stops the app and the engine and destroys the view window.
    void (*destroy)(FerrolynEngine* engine);
    // The engine's view as a native window; null when it has none.
    HWND (*view)(FerrolynEngine* engine);
    // The registrar of one plug-in, by its registration name; null when the engine refuses it.
    FerrolynPluginRegistrar* (*registrarFor)(FerrolynEngine* engine, const char* pluginName);
    // A UTF-8 message from a plug-in's native side to its side in the app.
    void (*sendToApp)(FerrolynPluginRegistrar* registrar, const char* utf8);
    // The top-level window's messages, before the window's own handling:
    // non-zero when the engine took it (its result in *result).
    int (*handleTopLevelMessage)(FerrolynEngine* engine, HWND window, UINT message, WPARAM wparam, LPARAM lparam,
                                 LRESULT* result);
    void (*reloadSystemFonts)(FerrolynEngine* engine);
    // Called once, on the UI thread, after the engine's next frame.
    void (*onNextFrame)(FerrolynEngine* engine, FerrolynFrameCallback callback, void* context);
    // Draws a frame as soon as possible.
    void (*forceRedraw)(FerrolynEngine* engine);
};

typedef const FerrolynEngineApi* (*FerrolynEngineApiEntry)(std::uint32_t abiVersion);
typedef void (*FerrolynPluginRegisterEntry)(FerrolynPluginRegistrar* registrar);

} // extern "C"

namespace ferrolyn::win32 {

// Raised whenever the shape of FerrolynEngineApi changes.
inline constexpr std::uint32_t kEngineAbiVersion = 1;
inline constexpr char kEngineApiSymbol[] = "ferrolyn_engine_api";
inline constexpr char kPluginEntryPrefix[] = "ferrolyn_plugin_register_";

// What the engine needs to start the app.
struct EngineProject {
    std::wstring assetsPath;
    std::wstring icuDataPath;
    std::wstring appLibraryPath;
    std::vector<std::string> entrypointArguments;
};

// The project of a folder (relative: beside the executable) holding the
// asset folder "assets", "icudtl.dat" and the app "app.so".
EngineProject ProjectInFolder(const std::wstring& folder, std::vector<std::string> arguments);

// Owns the app library and the engine in it. Destroying it stops the app,
// then unloads the library.
class EngineViewController {
public:
    // Loads the app library and creates the engine at width x height. Null
    // when the library or its interface is missing or of another version;
    // otherwise a controller, which may still have no engine or no view.
    static std::unique_ptr<EngineViewController> Create(const EngineProject& project, int width, int height);
    ~EngineViewController();
    EngineViewController(const EngineViewController&) = delete;
    EngineViewController& operator=(const EngineViewController&) = delete;

    bool HasEngine() const { return m_engine != nullptr; }
    HWND View() const;

    FerrolynPluginRegistrar* RegistrarFor(const char* pluginName) const;
    // The plug-in's registration entry in the app library, or null.
    FerrolynPluginRegisterEntry PluginEntry(const char* pluginName) const;
    void SendToApp(FerrolynPluginRegistrar* registrar, const std::string& utf8) const;

    std::optional<LRESULT> HandleTopLevelMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
    void ReloadSystemFonts();
    // Replaces a callback not yet called.
    void OnNextFrame(std::function<void()> callback);
    void ForceRedraw();

private:
    EngineViewController(HMODULE library, const FerrolynEngineApi* api);
    static void frameReady(void* context);

    HMODULE m_library = nullptr;
    const FerrolynEngineApi* m_api = nullptr;
    FerrolynEngine* m_engine = nullptr;
    std::function<void()> m_nextFrame;
};

} // namespace ferrolyn::win32
