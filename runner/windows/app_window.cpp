/*
 * Hosts the engine in the native window and routes window messages to it. AfterCreate builds the
 * controller, registers the plug-ins and only then adopts the view; a false at any step reports
 * the creation as failed. From then on messages go to the engine first, then to the cases here,
 * then to the base class. BeforeDestroy takes the engine down while the later members of the
 * window still exist.
 */
#include "app_window.h"

#include "ferrolyn_win32/deep_link_forwarding.h"
#include "ferrolyn_win32/runner_startup.h"

namespace ferrolyn::runner {

AppWindow::AppWindow(win32::EngineProject project) : m_project(std::move(project)) {}

AppWindow::~AppWindow()
{
    m_controller.reset();
}

bool AppWindow::AfterCreate()
{
    if (!Win32Window::AfterCreate())
        return false;
    const RECT frame = ClientRect();
    m_deepLinks = nullptr;
    m_controller = win32::EngineViewController::Create(m_project, frame.right - frame.left, frame.bottom - frame.top);
    if (!m_controller || !m_controller->HasEngine() || !m_controller->View())
        return false;
    if (!registerPlugins())
        return false;
    SetContent(m_controller->View());
    // Shown only with content: maximised at the first frame.
    m_controller->OnNextFrame([this] { ShowWindow(Handle(), SW_SHOWMAXIMIZED); });
    m_controller->ForceRedraw();
    return true;
}

bool AppWindow::registerPlugins()
{
    for (const char* name : kPluginRegistrationOrder) {
        FerrolynPluginRegistrar* registrar = m_controller->RegistrarFor(name);
        if (!registrar)
            return false;
        // Compares pointers, not text: it holds because name is copied from this same array. This
        // entry only supplies the registrar and has no PluginEntry lookup.
        if (name == kPluginRegistrationOrder[0]) {
            m_deepLinks = registrar;
            continue;
        }
        // A plug-in missing from the app library is a broken install, not a
        // window without it.
        const FerrolynPluginRegisterEntry entry = m_controller->PluginEntry(name);
        if (!entry)
            return false;
        entry(registrar);
    }
    return true;
}

LRESULT AppWindow::HandleWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam)
{
    // A result from the engine ends the message here, so the cases below see only what it leaves
    // unanswered.
    if (m_controller) {
        if (const std::optional<LRESULT> result = m_controller->HandleTopLevelMessage(window, message, wparam, lparam))
            return *result;
    }
    switch (message) {
    case WM_FONTCHANGE:
        if (m_controller)
            m_controller->ReloadSystemFonts();
        break;
    case WM_COPYDATA:
        // A later start's link; other senders' data is not taken.
        if (const auto link = win32::LinkFromCopyData(reinterpret_cast<const COPYDATASTRUCT*>(lparam))) {
            // An empty link is still answered with TRUE but not sent to the app.
            if (m_controller && m_deepLinks && !link->empty())
                m_controller->SendToApp(m_deepLinks, win32::Utf8FromWide(link->c_str()));
            return TRUE;
        }
        break;
    default:
        break;
    }
    return Win32Window::HandleWindowMessage(window, message, wparam, lparam);
}

void AppWindow::BeforeDestroy()
{
    m_deepLinks = nullptr;
    // m_controller is null before the engine starts to go, so a message handled meanwhile skips
    // it.
    if (auto controller = std::move(m_controller))
        controller.reset();
}

} // namespace ferrolyn::runner
