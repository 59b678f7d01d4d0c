#pragma once

// Loopback HTTP servers for tests, listening on 127.0.0.1 on a free port.
// LoopbackHttpServer records every request and answers it through a handler
// (or leaves it hanging, or drops the connection); SilentTestServer accepts
// connections and never answers.

#include "core/utils/json.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn::test {

struct RecordedRequest {
    QString method; // "GET", "POST", ...
    QByteArray target; // path and query as sent
    QString path;      // decoded, without the query
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers; // names as sent
    QByteArray body;   // empty when the server keeps no bodies
    qsizetype bodySize = 0;

    // Header value (name matched without regard to case); null when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    std::optional<Json> json() const;
};

struct TestReply {
    enum class Delivery { Answer, Silent, Drop };

    TestReply(int status = 200, QByteArray body = QByteArray(), QByteArray contentType = "application/json",
              QList<QPair<QByteArray, QByteArray>> headers = {})
        : status(status), body(std::move(body)), contentType(std::move(contentType)), headers(std::move(headers))
    {
    }

    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json"; // no Content-Type header when empty
    QList<QPair<QByteArray, QByteArray>> headers;
    Delivery delivery = Delivery::Answer;

    static TestReply json(const Json& value, int status = 200);
    static TestReply text(const QByteArray& text, int status = 200);
    // A reply without a Content-Type header.
    static TestReply untyped(int status, const QByteArray& body = QByteArray());
    // Never answers (for time-out tests).
    static TestReply silent();
    // Closes the connection without an answer.
    static TestReply dropped();
};

class LoopbackHttpServer : public QObject {
public:
    using Handler = std::function<TestReply(const RecordedRequest&)>;

    // Starts listening at once; `ok()` says whether it does. Without a handler
    // every request gets 200 with {}.
    explicit LoopbackHttpServer(Handler handler = {});
    bool ok() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    // "http://127.0.0.1:<port>" + prefix.
    QString baseUrl(const QString& prefix = QString()) const;
    QUrl url(const QString& path = QString()) const { return QUrl(baseUrl(path)); }

    void setHandler(Handler handler);
    // With false only the size of each body is recorded (for large uploads).
    void setKeepBodies(bool keep) { m_keepBodies = keep; }

    const QList<RecordedRequest>& requests() const { return m_requests; }
    int count(const QString& path) const;
    void clear() { m_requests.clear(); }

private:
    void onConnection();
    void serve(QTcpSocket* socket, QByteArray& buffer);

    QTcpServer m_server;
    Handler m_handler;
    QList<RecordedRequest> m_requests;
    bool m_keepBodies = true;
};

class SilentTestServer {
public:
    SilentTestServer();
    bool ok() const { return m_server.isListening(); }
    quint16 port() const { return m_server.serverPort(); }
    QString baseUrl() const;
    int connections() const { return static_cast<int>(m_sockets.size()); }
    // Bytes received over all connections.
    QByteArray received() const;

private:
    QTcpServer m_server;
    std::vector<QTcpSocket*> m_sockets;
    std::vector<std::shared_ptr<QByteArray>> m_data;
};

// A loopback port nobody listens on (connections to it are refused).
quint16 unusedLoopbackPort();

struct MultipartPart {
    QString name;
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};

// Splits a multipart/form-data body by the boundary of `contentType`; empty on malformed input.
std::vector<MultipartPart> parseMultipart(const QByteArray& contentType, const QByteArray& body);

} // namespace ferrolyn::test
