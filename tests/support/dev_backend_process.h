#pragma once

// The real local backend as a child process for end-to-end tests: started on
// a free loopback port with a fresh data folder, stopped (and waited for)
// when the object goes.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace ferrolyn::test {

class DevBackendProcess {
public:
    // `executable` is the built ferrolyn-dev-backend; `extraArgs` go after
    // the port and data folder (e.g. "--token-ttl", "5"). Without `dataDir`
    // the process gets a fresh temporary folder of its own.
    explicit DevBackendProcess(QString executable, QStringList extraArgs = {}, QString dataDir = {});
    ~DevBackendProcess();
    DevBackendProcess(const DevBackendProcess&) = delete;
    DevBackendProcess& operator=(const DevBackendProcess&) = delete;

    // Starts the process and waits for its "listening on" line; false (with
    // `error()`) when it does not come within the time limit.
    // A new data folder is seeded first: under the sanitizers and a full
    // parallel test run that takes more than 20 s.
    bool start(int timeoutMs = 90000);
    // Stops the process; the data folder stays for a restart.
    void stop();
    // Starts again on the same data folder and, if it is free, the same port.
    bool restart(int timeoutMs = 90000);
    // Starts again on the same port with an emptied data folder: a backend
    // reset, with new keys and none of the old sessions.
    bool restartFresh(int timeoutMs = 90000);

    bool isRunning() const;
    // The process id while it runs, else 0.
    qint64 processId() const { return m_process ? m_process->processId() : 0; }
    quint16 port() const { return m_port; }
    QUrl baseUrl() const;
    QString dataDir() const { return m_dataDir; }
    // The backend's publishable key (read from the data folder once it runs).
    QString publishableKey() const { return m_key; }
    QString error() const { return m_error; }
    // Everything the process printed so far (for failure messages).
    QString output() const { return m_output; }

private:
    bool launch(quint16 port, int timeoutMs);

    QString m_executable;
    QStringList m_extraArgs;
    QTemporaryDir m_data;
    QString m_dataDir;
    QString m_key;
    std::unique_ptr<QProcess> m_process;
    quint16 m_port = 0;
    QString m_error;
    QString m_output;
};

} // namespace ferrolyn::test
