/*
 * Runs the backend as a QProcess and learns its port from what it prints. start(), restart() and
 * restartFresh() all go through launch(), which returns true once the port line has been seen and
 * m_port is set. The port and the data folder outlive stop(), and both restarts build on that.
 * m_output keeps growing across launches, while m_process is null before the first launch and
 * after stop().
 */
#include "support/dev_backend_process.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace ferrolyn::test {

// m_data is declared before m_dataDir in the class, so its path exists when it is read here.
DevBackendProcess::DevBackendProcess(QString executable, QStringList extraArgs, QString dataDir)
    : m_executable(std::move(executable)), m_extraArgs(std::move(extraArgs)),
      m_dataDir(dataDir.isEmpty() ? m_data.path() : std::move(dataDir))
{
}

DevBackendProcess::~DevBackendProcess() { stop(); }

bool DevBackendProcess::start(int timeoutMs) { return launch(0, timeoutMs); }

bool DevBackendProcess::restart(int timeoutMs)
{
    const quint16 previous = m_port;
    stop();
    // If the old port fails, the second try passes 0 and may come up elsewhere, so baseUrl() must
    // be read again after a restart. Each try gets the full timeoutMs.
    return launch(previous, timeoutMs) || launch(0, timeoutMs);
}

bool DevBackendProcess::restartFresh(int timeoutMs)
{
    const quint16 previous = m_port;
    stop();
    QDir data(m_dataDir);
    // This wipes a folder given by the caller just as it does the temporary one; the path stays
    // the same.
    if (!data.removeRecursively() || !QDir().mkpath(m_dataDir)) {
        m_error = QStringLiteral("could not empty the data folder %1").arg(m_dataDir);
        return false;
    }
    // launch() leaves m_key alone when the key file cannot be read, so without this the old key
    // could survive the reset.
    m_key.clear();
    return launch(previous, timeoutMs);
}

bool DevBackendProcess::isRunning() const { return m_process && m_process->state() == QProcess::Running; }

QUrl DevBackendProcess::baseUrl() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port)); }

bool DevBackendProcess::launch(quint16 port, int timeoutMs)
{
    if (m_dataDir.isEmpty()) {
        m_error = QStringLiteral("no temporary data folder");
        return false;
    }
    m_process = std::make_unique<QProcess>();
    m_process->setProcessChannelMode(QProcess::MergedChannels);
#ifdef Q_OS_LINUX
    // A test that dies leaves no backend behind.
    m_process->setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
    QStringList args{QStringLiteral("--port"), QString::number(port), QStringLiteral("--data"), m_dataDir};
    args << m_extraArgs;
    m_process->start(m_executable, args);
    if (!m_process->waitForStarted(timeoutMs)) {
        m_error = QStringLiteral("could not start %1: %2").arg(m_executable, m_process->errorString());
        m_process.reset();
        return false;
    }
    static const QRegularExpression listening(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)"));
    QDeadlineTimer deadline(timeoutMs);
    QString seen;
    while (!deadline.hasExpired() && m_process->state() == QProcess::Running) {
        // Short waits let the loop notice a process that exits early, instead of sitting out the
        // whole time limit.
        m_process->waitForReadyRead(100);
        seen += QString::fromUtf8(m_process->readAll());
        const auto match = listening.match(seen);
        if (match.hasMatch()) {
            m_port = static_cast<quint16>(match.captured(1).toUInt());
            m_output += seen;
            QFile key(QDir(m_dataDir).filePath(QStringLiteral("publishable-key")));
            if (key.open(QIODevice::ReadOnly))
                m_key = QString::fromUtf8(key.readAll()).trimmed();
            // Keep draining what it prints so its pipe never fills.
            QObject::connect(m_process.get(), &QProcess::readyRead, m_process.get(), [this] {
                m_output += QString::fromUtf8(m_process->readAll());
            });
            return true;
        }
    }
    m_output += seen;
    m_error = QStringLiteral("the backend did not report its port; it printed: ") + seen;
    stop();
    return false;
}

void DevBackendProcess::stop()
{
    if (!m_process)
        return;
    if (m_process->state() != QProcess::NotRunning) {
        m_process->terminate();
        if (!m_process->waitForFinished(5000)) {
            m_process->kill();
            m_process->waitForFinished(5000);
        }
    }
    // Collects what was printed during shutdown, before the QProcess and its buffer are destroyed.
    m_output += QString::fromUtf8(m_process->readAll());
    m_process.reset();
}

} // namespace ferrolyn::test
