#pragma once

// Starts the real ferrolyn-dev-backend on a free port with a fresh data folder
// and stops it again; plus blocking HTTP helpers for raw requests.

#include "core/utils/json.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>
#include <stdexcept>

#ifdef Q_OS_LINUX
#include <csignal>
#include <sys/prctl.h>
#endif

namespace ferrolyn::test {

struct RawReply {
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    Json json() const { return tryParseJson(body).value_or(Json()); }
};

class BackendProcess {
public:
    // `dataDir` empty: a fresh temporary folder of its own.
    explicit BackendProcess(QStringList extraArgs = {}, QString dataDir = {})
        : m_data(dataDir.isEmpty() ? m_dir.path() : dataDir)
    {
        if (!m_dir.isValid())
            throw std::runtime_error("no temporary folder");
        m_process.setProgram(QStringLiteral(FERROLYN_DEV_BACKEND_EXE));
        m_process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data"),
                                           m_data, QStringLiteral("--quiet")}
                               + extraArgs);
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
#ifdef Q_OS_LINUX
        // A test that dies leaves no backend behind.
        m_process.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
#endif
        m_process.start();
        if (!m_process.waitForStarted(10000))
            throw std::runtime_error("the backend did not start");
        static const QRegularExpression line(QStringLiteral("^listening on http://127\\.0\\.0\\.1:(\\d+)$"));
        QByteArray out;
        QDeadlineTimer deadline(60000);
        while (!deadline.hasExpired()) {
            if (!m_process.canReadLine() && !m_process.waitForReadyRead(int(deadline.remainingTime())))
                break;
            while (m_process.canReadLine()) {
                const QString text = QString::fromUtf8(m_process.readLine()).trimmed();
                const auto match = line.match(text);
                if (match.hasMatch()) {
                    m_port = match.captured(1).toUShort();
                    break;
                }
            }
            if (m_port)
                break;
        }
        if (!m_port)
            throw std::runtime_error(("the backend printed no port: " + m_process.readAllStandardError()).toStdString());
        QFile key(m_data + QStringLiteral("/publishable-key"));
        if (!key.open(QIODevice::ReadOnly))
            throw std::runtime_error("no publishable key in the data folder");
        m_key = QString::fromUtf8(key.readAll()).trimmed();
    }

    ~BackendProcess()
    {
        m_process.kill();
        m_process.waitForFinished(10000);
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_port); }
    QString functionUrl(const QString& path) const { return baseUrl() + QStringLiteral("/functions/v1/") + path; }
    const QString& publishableKey() const { return m_key; }
    QString dataDir() const { return m_data; }
    QProcess& process() { return m_process; }

    // One request, waited for; status 0 when there was no HTTP answer.
    RawReply send(const QByteArray& method, const QString& url, const QByteArray& body = {},
                  const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        QNetworkRequest request{QUrl(url)};
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        if (!body.isEmpty() && !request.hasRawHeader("Content-Type"))
            request.setRawHeader("Content-Type", "application/json");
        QNetworkReply* reply = m_network.sendCustomRequest(request, method, body);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QTimer::singleShot(20000, &loop, &QEventLoop::quit);
        loop.exec();
        RawReply out;
        out.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        out.body = reply->readAll();
        for (const auto& [name, value] : reply->rawHeaderPairs())
            out.headers.insert(name.toLower(), value);
        reply->deleteLater();
        return out;
    }

    RawReply authed(const QByteArray& method, const QString& path, const QString& token, const QByteArray& body = {})
    {
        return send(method, functionUrl(path), body, {{"Authorization", "Bearer " + token.toUtf8()}});
    }

private:
    QTemporaryDir m_dir;
    QString m_data;
    QProcess m_process;
    quint16 m_port = 0;
    QString m_key;
    QNetworkAccessManager m_network;
};

} // namespace ferrolyn::test
