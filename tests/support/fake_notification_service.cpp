/*
 * Starts dbus-daemon as a child process, takes the bus address from the first line it prints, and
 * ends the daemon in the destructor.
 */
#include "support/fake_notification_service.h"

#include <QStandardPaths>
#include <QDeadlineTimer>

namespace ferrolyn::test {

bool PrivateSessionBus::start()
{
    const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (daemon.isEmpty()) {
        m_error = QStringLiteral("dbus-daemon is not installed");
        return false;
    }
    // With --nofork the daemon stays this QProcess's own child, so the destructor can terminate
    // it.
    m_daemon.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address")});
    // Blocking waits: this may run before the application object exists.
    QDeadlineTimer deadline(5000);
    bool started = m_daemon.waitForStarted(5000);
    // canReadLine() needs a whole line, so the wait repeats; a time-out or an exit makes
    // waitForReadyRead() return false and ends the loop.
    while (started && !m_daemon.canReadLine() && !deadline.hasExpired())
        started = m_daemon.waitForReadyRead(static_cast<int>(qMax<qint64>(1, deadline.remainingTime())));
    if (!started || !m_daemon.canReadLine()) {
        m_error = QStringLiteral("dbus-daemon did not start");
        return false;
    }
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    return !m_address.isEmpty();
}

PrivateSessionBus::~PrivateSessionBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        m_daemon.waitForFinished(3000);
    }
}

} // namespace ferrolyn::test
