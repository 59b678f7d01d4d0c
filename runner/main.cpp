// MARDEX: one running instance per executable path, a later start hands its
// link to that instance, a self-restarted copy waits for its predecessor; then
// the main window loads the app from "data" beside the executable.

#include "app_window.h"
#include "command_line.h"
#include "instance_guard.h"
#include "instance_security.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>

#include <memory>

namespace {

// Never a shared folder: another user could take the names there first.
QString runtimeFolder()
{
    return ferrolyn::runner::privateInstanceFolder(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation),
                                 QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation));
}

} // namespace

int main(int argc, char** argv)
{
    using namespace ferrolyn::runner;

    // Read before Qt takes its own options out of argv: the app gets them all.
    const QStringList arguments = argumentsAfterProgram(argc, argv);

    QApplication application(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    const QString executablePath = QCoreApplication::applicationFilePath();
    InstanceGuard guard(executablePath, runtimeFolder());

    if (!guard.waitForRelaunchPredecessor()) {
        if (guard.tryAcquire() == InstanceGuard::Acquire::HeldByOther
            && guard.forwardToRunningInstance(forwardedLink(arguments))) {
            return 0;
        }
        // Otherwise this start goes on: as the instance, or (when the other
        // instance shows no window) as a further one that holds no lock.
    }

    AppProject project{QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("data")), arguments};
    auto window = std::make_unique<AppWindow>(std::move(project));
    if (!window->open(QStringLiteral("MARDEX"), QPoint(10, 10), QSize(1280, 720)))
        return 1;

    QObject::connect(&guard, &InstanceGuard::linkForwarded, window.get(), &AppWindow::takeForwardedLink);
    guard.listen();

    window->setQuitWhenClosed(true);
    QApplication::exec();

    window->hide();
    guard.release();
    window.reset();
    return 0;
}
