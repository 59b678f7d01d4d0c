/*
 * Starts the running program again as a detached process and answers the code-push calls with
 * fixed results: no patch numbers, an unavailable status and a failing download. The start goes
 * through a replaceable function, with relaunchDetached as the default.
 */
#include "features/app_update/services/app_update_service.h"

#include "features/app_update/app_update_log.h"

#include <QCoreApplication>
#include <QProcess>

namespace ferrolyn {

namespace {

bool relaunchDetached(const QString& program, const QProcessEnvironment& environment, QString* error)
{
    QProcess process;
    process.setProgram(program);
    process.setProcessEnvironment(environment);
    // The detached process does not depend on the local QProcess object, which is destroyed on
    // return.
    if (process.startDetached())
        return true;
    if (error)
        *error = process.errorString();
    return false;
}

} // namespace

AppUpdateService::AppUpdateService() : m_relaunch(relaunchDetached) {}

AppUpdateService::AppUpdateService(Relauncher relauncher) : m_relaunch(std::move(relauncher)) {}

QCoro::Task<std::optional<int>> AppUpdateService::currentPatchNumber() { co_return std::nullopt; }

QCoro::Task<std::optional<int>> AppUpdateService::nextPatchNumber() { co_return std::nullopt; }

QCoro::Task<CodePushStatus> AppUpdateService::check() { co_return CodePushStatus::unavailable; }

QCoro::Task<void> AppUpdateService::download()
{
    throw CodePushUpdateError(QStringLiteral("code push is not available in this build"));
    // Never reached, but the keyword makes this a coroutine, so the exception is kept in the task
    // and surfaces where it is awaited.
    co_return;
}

QCoro::Task<void> AppUpdateService::restartOrQuit(std::function<void()> quit)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The new process starts while this one is still running, so it receives this id on top of the
    // copied environment.
    environment.insert(QString::fromLatin1(kRelaunchWaitVariable), QString::number(QCoreApplication::applicationPid()));
    QString error;
    if (!m_relaunch || !m_relaunch(QCoreApplication::applicationFilePath(), environment, &error))
        qCWarning(lcAppUpdate).noquote() << "[app_update] relaunch failed to start:" << error;
    if (quit)
        quit();
    co_return;
}

} // namespace ferrolyn
