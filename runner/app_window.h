#pragma once

// The main window of MARDEX (Linux form): hosts the app loaded from the
// engine project's folder, hands it the native plug-ins and shows itself
// maximised once its first frame is ready.

#include "deep_link_plugin.h"

#include "core/platform/app_engine.h"

#include <QLibrary>
#include <QPoint>
#include <QSize>
#include <QWidget>

#include <memory>

class QVBoxLayout;

namespace ferrolyn::runner {

// What the runner needs to start the app: the folder that holds the app
// library ("data" beside the executable) and the app's arguments.
struct AppProject {
    QString dataDir;
    QStringList arguments;
};

class AppWindow final : public QWidget {
public:
    explicit AppWindow(AppProject project, QWidget* parent = nullptr);
    ~AppWindow() override;

    // Places the window at origin with size (logical pixels; Qt scales them to
    // the screen nearest the origin), loads the app, registers the plug-ins,
    // adopts the app's view and schedules the maximised show. False when the
    // app cannot be loaded or gives no engine or view.
    bool open(const QString& title, QPoint origin, QSize size);

    // When on, closing the window ends the event loop with code 0.
    void setQuitWhenClosed(bool on) { m_quitWhenClosed = on; }

    // A later start's link: delivered to the app, then the window is restored
    // if minimised, shown if hidden and brought to the front.
    void takeForwardedLink(const QString& link);

    DeepLinkPlugin& deepLinks() { return m_deepLinks; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void stopApp();

    AppProject m_project;
    QLibrary m_library;
    // Declared before the engine: the app's subscriptions end before the plug-in goes.
    DeepLinkPlugin m_deepLinks;
    std::unique_ptr<platform::AppEngine> m_engine;
    QVBoxLayout* m_layout = nullptr;
    bool m_quitWhenClosed = false;
};

// Loads the app library of the project and resolves its entry; null (with the
// reason in error) when the library or its entry is missing.
platform::AppEntryFunction loadAppEntry(QLibrary& library, const QString& dataDir, QString* error);

} // namespace ferrolyn::runner
