#pragma once

// Starts the real ferrolyn-dev-backend on a free port with a fresh data folder
// and stops it again; plus blocking HTTP helpers for raw requests.

#include "core/utils/json.h"
#include "support/dev_backend_process.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>

#include <memory>
#include <stdexcept>


namespace ferrolyn::test {

struct RawReply {
    int status = 0;
    QByteArray body;
    QHash<QByteArray, QByteArray> headers; // lower-case names
    Json json() const { return tryParseJson(body).value_or(Json()); }
};

// A signed-in session's access and refresh tokens.
struct SessionTokens {
    QString access;
    QString refresh;
};

class BackendProcess {
public:
    // `dataDir` empty: a fresh temporary folder of its own. Throws when the
    // backend does not start.
    explicit BackendProcess(QStringList extraArgs = {}, QString dataDir = {})
        : m_backend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), QStringList{QStringLiteral("--quiet")} + extraArgs,
                    std::move(dataDir))
    {
        if (!m_backend.start(60000))
            throw std::runtime_error(m_backend.error().toStdString());
        if (m_backend.publishableKey().isEmpty())
            throw std::runtime_error("no publishable key in the data folder");
    }

    QString baseUrl() const { return m_backend.baseUrl().toString(); }
    QString functionUrl(const QString& path) const { return baseUrl() + QStringLiteral("/functions/v1/") + path; }
    QString publishableKey() const { return m_backend.publishableKey(); }
    QString dataDir() const { return m_backend.dataDir(); }
    DevBackendProcess& process() { return m_backend; }

    // One request, waited for; status 0 when there was no HTTP answer.
    RawReply send(const QByteArray& method, const QString& url, const QByteArray& body = {},
                  const QList<QPair<QByteArray, QByteArray>>& headers = {})
    {
        QNetworkRequest request{QUrl(url)};
        for (const auto& [name, value] : headers)
            request.setRawHeader(name, value);
        if (!body.isEmpty() && !request.hasRawHeader("Content-Type"))
            request.setRawHeader("Content-Type", "application/json");
        // A custom "HEAD" would wait for the body its Content-Length announces.
        QNetworkReply* reply = method == "HEAD" ? m_network.head(request) : m_network.sendCustomRequest(request, method, body);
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

    // The access token of a password sign-in; throws when the sign-in fails.
    QString signIn(const QString& email, const QString& password)
    {
        const RawReply login = send("POST", baseUrl() + QStringLiteral("/auth/v1/token?grant_type=password"),
                                    dumpJson(Json{{"email", toStd(email)}, {"password", toStd(password)}}),
                                    {{"apikey", publishableKey().toUtf8()}});
        if (login.status != 200)
            throw std::runtime_error("login failed");
        return fromStd(login.json().value("access_token", std::string()));
    }

    // A function call with a JSON body (none for null), bearing `token` when there is one.
    RawReply call(const QByteArray& method, const QString& path, const QString& token, const Json& body = nullptr)
    {
        QList<QPair<QByteArray, QByteArray>> headers;
        if (!token.isEmpty())
            headers.append({"Authorization", "Bearer " + token.toUtf8()});
        return send(method, functionUrl(path), body.is_null() ? QByteArray() : dumpJson(body), headers);
    }

    RawReply authed(const QByteArray& method, const QString& path, const QString& token, const QByteArray& body = {})
    {
        return send(method, functionUrl(path), body, {{"Authorization", "Bearer " + token.toUtf8()}});
    }

private:
    DevBackendProcess m_backend;
    QNetworkAccessManager m_network;
};

} // namespace ferrolyn::test
