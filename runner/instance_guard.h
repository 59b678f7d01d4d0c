#pragma once

// One running instance per executable path (Linux form): a lock file held by
// the running instance and a local socket on which it takes the link of a
// later start. Both live in a folder of this user only (the runtime folder, or
// one under the user's data folder), so the rule is per user; links go only to
// and are taken only from processes of the same user.

#include "instance_names.h"

#include <QLockFile>
#include <QObject>

#include <memory>

class QLocalServer;
class QLocalSocket;

namespace ferrolyn::runner {

class InstanceGuard final : public QObject {
    Q_OBJECT
public:
    enum class Acquire {
        Owned,       // this process is the instance
        HeldByOther, // another live process holds the lock
        Unavailable, // the lock cannot be used at all; run without it
    };

    // An empty `runtimeDir` (no private folder) leaves the rule off: the lock
    // is Unavailable and no link is forwarded.
    InstanceGuard(const QString& executablePath, const QString& runtimeDir, QObject* parent = nullptr);
    ~InstanceGuard() override;

    // A copy started by the app's self-restart: when "MARDEX_RELAUNCH_WAIT_PID"
    // holds 1 to 31 characters it is removed from the environment and the lock
    // is awaited for up to 60 s. True when this process now owns it.
    bool waitForRelaunchPredecessor();

    // Takes the lock at once when it is free (or left by a process that died).
    Acquire tryAcquire();

    // Hands the link to the running instance's socket. False when no instance
    // listens (it has no window yet, or no more): start-up goes on.
    bool forwardToRunningInstance(const QString& link);

    // Once the window exists: takes the links of later starts.
    bool listen();

    // Stops listening and frees the lock.
    void release();

    bool ownsLock() const { return m_lock && m_lock->isLocked(); }
    const InstanceNames& names() const { return m_names; }

signals:
    // A later start handed over its link (empty when it had none).
    void linkForwarded(const QString& link);

private:
    void onNewConnection();
    void readFrame(QLocalSocket* socket);

    bool m_enabled;
    InstanceNames m_names;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};

// Largest link a later start may hand over, in UTF-8 bytes.
inline constexpr quint32 kMaxForwardedLinkBytes = 64 * 1024;

} // namespace ferrolyn::runner
