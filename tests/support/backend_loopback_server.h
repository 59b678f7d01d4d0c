#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for protocol tests: each request is
// recorded and answered by the test's handler (or left hanging).

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <optional>

namespace ferrolyn::test {

struct BackendRequest {
    QByteArray method;
    QString path;  // without the query
    QUrlQuery query;
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;
};

struct BackendResponse {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;
    bool hang = false; // never answer (for time-out tests)
    bool drop = false; // close the connection without an answer

    static BackendResponse json(int status, const QByteArray& body) { return {status, body, "application/json", {}, false, false}; }
    static BackendResponse never() { return {0, {}, {}, {}, true, false}; }
    static BackendResponse typed(int status, const QByteArray& body, const QByteArray& contentType)
    {
        return {status, body, contentType, {}, false, false};
    }
    static BackendResponse dropped() { return {0, {}, {}, {}, false, true}; }
};

class BackendLoopbackServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<BackendResponse(const BackendRequest&)>;

    explicit BackendLoopbackServer(Handler handler = {}, QObject* parent = nullptr);

    void setHandler(Handler handler) { m_handler = std::move(handler); }
    // "http://127.0.0.1:<port>" without a trailing slash.
    QString baseUrl() const;
    QUrl url(const QString& path) const { return QUrl(baseUrl() + path); }

    const QList<BackendRequest>& requests() const { return m_requests; }
    int count(const QString& path) const;

private:
    void onConnection();

    QTcpServer m_server;
    Handler m_handler;
    QList<BackendRequest> m_requests;
};

} // namespace ferrolyn::test
