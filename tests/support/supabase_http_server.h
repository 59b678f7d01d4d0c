#pragma once

// A loopback HTTP/1.1 server for protocol tests: every request is recorded and
// answered by a handler. Each response closes its connection.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QTcpServer>
#include <QUrl>

#include <functional>
#include <optional>

namespace ferrolyn::test {

struct LoopbackHttpRequest {
    QByteArray method;
    QByteArray target; // path and query as sent
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    std::optional<QByteArray> header(const QByteArray& name) const;
    QString path() const;
    QString query() const;
};

struct LoopbackHttpResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
};

class LoopbackHttpServer : public QObject {
public:
    using Handler = std::function<LoopbackHttpResponse(const LoopbackHttpRequest&)>;

    explicit LoopbackHttpServer(QObject* parent = nullptr);
    bool start();
    QUrl baseUrl() const;
    void setHandler(Handler handler) { m_handler = std::move(handler); }

    // Every request received so far (bodies included).
    const QList<LoopbackHttpRequest>& requests() const { return m_requests; }
    // Keeps only metadata of received bodies (their size), for large uploads.
    void setKeepBodies(bool keep) { m_keepBodies = keep; }
    QList<qsizetype> bodySizes() const { return m_bodySizes; }

private:
    void onConnection();

    QTcpServer m_server;
    Handler m_handler;
    QList<LoopbackHttpRequest> m_requests;
    QList<qsizetype> m_bodySizes;
    bool m_keepBodies = true;
};

} // namespace ferrolyn::test
