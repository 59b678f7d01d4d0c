#include "app_window.h"

#include "core/platform/plugin_registrar.h"
#include "core/platform/relocation_pages.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrolyn::runner {

namespace {

constexpr char kAppLibraryName[] = "app"; // libapp.so

} // namespace

platform::AppEntryFunction loadAppEntry(QLibrary& library, const QString& dataDir, QString* error)
{
    library.setFileName(QDir(dataDir).filePath(QString::fromLatin1(kAppLibraryName)));
    if (!library.load()) {
        if (error)
            *error = library.errorString();
        return nullptr;
    }
    // Every library in the process (the runner's, the app and those it
    // brought in) is relocated by now.
    releaseRelocationPages(loadedObjects());
    auto entry = reinterpret_cast<platform::AppEntryFunction>(library.resolve(platform::kAppEntrySymbol));
    if (!entry && error)
        *error = library.errorString();
    return entry;
}

AppWindow::AppWindow(AppProject project, QWidget* parent) : QWidget(parent), m_project(std::move(project))
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
}

AppWindow::~AppWindow()
{
    stopApp();
}

bool AppWindow::open(const QString& title, QPoint origin, QSize size)
{
    stopApp();
    setWindowTitle(title);
    if (QScreen* screen = QGuiApplication::screenAt(origin))
        setScreen(screen);
    move(origin);
    resize(size);

    QString error;
    const platform::AppEntryFunction entry = loadAppEntry(m_library, m_project.dataDir, &error);
    if (!entry) {
        qWarning().noquote() << "[runner] cannot load the app:" << error;
        return false;
    }
    m_engine.reset(entry(platform::kAppAbiVersion, &m_project.arguments));
    if (!m_engine || !m_engine->view()) {
        qWarning().noquote() << "[runner] the app gave no engine or no view";
        m_engine.reset();
        return false;
    }

    m_deepLinks.holdStartupLink(m_project.arguments.value(0));
    m_engine->registrar().registerDeepLinks(&m_deepLinks);
    m_layout->addWidget(m_engine->view());
    m_engine->view()->setFocus();
    m_engine->start();

    // Show only with content: the window appears maximised at the event
    // loop's first turn, with the app's view in place.
    QTimer::singleShot(0, this, [this] { showMaximized(); });
    return true;
}

void AppWindow::takeForwardedLink(const QString& link)
{
    m_deepLinks.deliver(link);
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    if (!isVisible())
        show();
    raise();
    activateWindow();
}

void AppWindow::closeEvent(QCloseEvent* event)
{
    stopApp();
    event->accept();
    if (m_quitWhenClosed)
        QCoreApplication::exit(0);
}

void AppWindow::stopApp()
{
    m_engine.reset();
}

} // namespace ferrolyn::runner
