#pragma once

// Loopback HTTP servers for tests, started inside the test on a free port.
// NetworkTestServer answers every request through a handler and records what
// arrived; SilentTestServer accepts connections and never answers.

#include "core/utils/json.h"

#include <QByteArray>
#include <QHttpServer>
#include <QList>
#include <QPair>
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
    QString path;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // Header value (name matched without regard to case); null when absent.
    QByteArray header(const QByteArray& name) const;
    bool hasHeader(const QByteArray& name) const;
    std::optional<Json> json() const;
};

struct TestReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    QList<QPair<QByteArray, QByteArray>> headers;

    static TestReply json(const Json& value, int status = 200);
    static TestReply text(const QByteArray& text, int status = 200);
};

class NetworkTestServer {
public:
    using Handler = std::function<TestReply(const RecordedRequest&)>;

    // Starts listening on 127.0.0.1; `ok()` says whether it did.
    NetworkTestServer();
    bool ok() const { return m_port != 0; }
    quint16 port() const { return m_port; }
    // "http://127.0.0.1:<port>" + prefix.
    QString baseUrl(const QString& prefix = QString()) const;

    // Answers every request (default: 200 with {}).
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    const std::vector<RecordedRequest>& requests() const { return m_requests; }
    int count(const QString& path) const;
    void clear() { m_requests.clear(); }

private:
    std::unique_ptr<QHttpServer> m_server;
    quint16 m_port = 0;
    Handler m_handler;
    std::vector<RecordedRequest> m_requests;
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

struct MultipartPart {
    QString name;
    QString fileName;
    QByteArray contentType;
    QByteArray data;
};

// Splits a multipart/form-data body by the boundary of `contentType`; empty on malformed input.
std::vector<MultipartPart> parseMultipart(const QByteArray& contentType, const QByteArray& body);

} // namespace ferrolyn::test
