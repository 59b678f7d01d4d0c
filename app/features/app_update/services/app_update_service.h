#pragma once

// The facade over the code-push updater and the self-restart. This build has
// no code-push updater: it reports itself unavailable and has no patches.

#include <QCoroTask>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <stdexcept>

namespace ferrolyn {

enum class CodePushStatus { upToDate, outdated, restartRequired, unavailable };

// A failure of the updater's download.
class CodePushUpdateError : public std::runtime_error {
public:
    explicit CodePushUpdateError(const QString& message) : std::runtime_error(message.toStdString()) {}
};

class AppUpdateService {
public:
    // Starts a program detached with an environment; false (with `error`) when it did not start.
    using Relauncher = std::function<bool(const QString& program, const QProcessEnvironment& environment, QString* error)>;

    static constexpr const char* kRelaunchWaitVariable = "MARDEX_RELAUNCH_WAIT_PID";

    AppUpdateService();
    explicit AppUpdateService(Relauncher relauncher);
    virtual ~AppUpdateService() = default;

    virtual bool isAvailable() const { return false; }
    virtual QCoro::Task<std::optional<int>> currentPatchNumber();
    virtual QCoro::Task<std::optional<int>> nextPatchNumber();
    virtual QCoro::Task<CodePushStatus> check();
    virtual QCoro::Task<void> download();

    // Starts this executable again with "MARDEX_RELAUNCH_WAIT_PID" set to this
    // process's id, then runs `quit` (also when the start failed).
    QCoro::Task<void> restartOrQuit(std::function<void()> quit);

private:
    Relauncher m_relaunch;
};

// Whether the app can start itself again; always on this build.
inline bool canSelfRestart() { return true; }

} // namespace ferrolyn
