#include "ferrolyn_win32/engine_embedding.h"

#include "ferrolyn_win32/runner_startup.h"

#include <utility>

namespace ferrolyn::win32 {

namespace {

bool isAbsolute(const std::wstring& path)
{
    return (path.size() >= 2 && path[1] == L':') || (path.size() >= 2 && path[0] == L'\\' && path[1] == L'\\');
}

std::wstring besideExecutable(const std::wstring& folder)
{
    if (isAbsolute(folder))
        return folder;
    const std::wstring executable = OwnExecutablePath();
    const auto slash = executable.rfind(L'\\');
    if (slash == std::wstring::npos)
        return folder;
    return executable.substr(0, slash + 1) + folder;
}

template <typename Function>
Function resolve(HMODULE library, const char* name)
{
    return reinterpret_cast<Function>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

} // namespace

EngineProject ProjectInFolder(const std::wstring& folder, std::vector<std::string> arguments)
{
    const std::wstring base = besideExecutable(folder);
    return EngineProject{base + L"\\assets", base + L"\\icudtl.dat", base + L"\\app.so", std::move(arguments)};
}

std::unique_ptr<EngineViewController> EngineViewController::Create(const EngineProject& project, int width,
                                                                   int height)
{
    // The full path, and the app's own folder first for the DLLs it needs.
    HMODULE library = LoadLibraryExW(project.appLibraryPath.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!library)
        return nullptr;
    const auto entry = resolve<FerrolynEngineApiEntry>(library, kEngineApiSymbol);
    const FerrolynEngineApi* api = entry ? entry(kEngineAbiVersion) : nullptr;
    if (!api || api->abiVersion != kEngineAbiVersion) {
        FreeLibrary(library);
        return nullptr;
    }
    std::unique_ptr<EngineViewController> controller(new EngineViewController(library, api));

    std::vector<const char*> arguments;
    arguments.reserve(project.entrypointArguments.size());
    for (const std::string& argument : project.entrypointArguments)
        arguments.push_back(argument.c_str());
    const FerrolynEngineProject start{project.assetsPath.c_str(), project.icuDataPath.c_str(),
                                      project.appLibraryPath.c_str(), int(arguments.size()), arguments.data()};
    controller->m_engine = api->create(&start, width, height);
    return controller;
}

EngineViewController::EngineViewController(HMODULE library, const FerrolynEngineApi* api)
    : m_library(library), m_api(api)
{
}

EngineViewController::~EngineViewController()
{
    if (m_engine)
        m_api->destroy(m_engine);
    m_engine = nullptr;
    FreeLibrary(m_library);
}

HWND EngineViewController::View() const
{
    return m_engine ? m_api->view(m_engine) : nullptr;
}

FerrolynPluginRegistrar* EngineViewController::RegistrarFor(const char* pluginName) const
{
    return m_engine ? m_api->registrarFor(m_engine, pluginName) : nullptr;
}

FerrolynPluginRegisterEntry EngineViewController::PluginEntry(const char* pluginName) const
{
    return resolve<FerrolynPluginRegisterEntry>(m_library, (std::string(kPluginEntryPrefix) + pluginName).c_str());
}

void EngineViewController::SendToApp(FerrolynPluginRegistrar* registrar, const std::string& utf8) const
{
    if (m_engine && registrar)
        m_api->sendToApp(registrar, utf8.c_str());
}

std::optional<LRESULT> EngineViewController::HandleTopLevelMessage(HWND window, UINT message, WPARAM wparam,
                                                                   LPARAM lparam)
{
    if (!m_engine)
        return std::nullopt;
    LRESULT result = 0;
    if (m_api->handleTopLevelMessage(m_engine, window, message, wparam, lparam, &result))
        return result;
    return std::nullopt;
}

void EngineViewController::ReloadSystemFonts()
{
    if (m_engine)
        m_api->reloadSystemFonts(m_engine);
}

void EngineViewController::OnNextFrame(std::function<void()> callback)
{
    if (!m_engine)
        return;
    m_nextFrame = std::move(callback);
    m_api->onNextFrame(m_engine, &EngineViewController::frameReady, this);
}

void EngineViewController::ForceRedraw()
{
    if (m_engine)
        m_api->forceRedraw(m_engine);
}

void EngineViewController::frameReady(void* context)
{
    auto* self = static_cast<EngineViewController*>(context);
    if (auto callback = std::exchange(self->m_nextFrame, nullptr))
        callback();
}

} // namespace ferrolyn::win32
