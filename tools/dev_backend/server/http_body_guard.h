#pragma once

// Follows the bytes of one HTTP/1.1 connection ahead of Qt's parser: request
// heads, Content-Length and chunked bodies. A body over its route's cap (or a
// head that cannot be followed) is answered at once and the rest is dropped.

#include "server/http_server.h"

#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

namespace ferrolyn::devbackend {

class HttpBodyGuard : public QObject {
    Q_OBJECT
public:
    // Watches `socket` (and is its child); must be installed before anything
    // else reads the socket.
    HttpBodyGuard(QTcpSocket* socket, HttpListener::BodyCap cap);

    static constexpr int kMaxHeadBytes = 64 * 1024;
    static constexpr int kLingerMs = 2000;

private:
    // The fuzz target follows bytes through feed() without a connection.
    friend struct HttpBodyGuardProbe;

    enum class State { head, body, chunkSize, chunkData, chunkDataEnd, trailers, refused };

    void onReadyRead();
    // Follows `bytes`; false once the connection has been refused or handed on.
    bool feed(const char* data, qint64 size);
    bool headComplete();
    void refuse(int status, const QString& code, const QString& message);
    void finishRefusal();

    QTcpSocket* m_socket;
    HttpListener::BodyCap m_cap;
    State m_state = State::head;
    QByteArray m_line;        // the head, chunk-size line or trailers seen so far
    qint64 m_remaining = 0;   // body or chunk bytes still to come
    qint64 m_bodyCap = 0;
    qint64 m_bodySoFar = 0;   // chunked: data bytes announced so far
};

// A listening socket whose connections each get an HttpBodyGuard first.
class GuardedTcpServer : public QTcpServer {
    Q_OBJECT
public:
    explicit GuardedTcpServer(HttpListener::BodyCap cap, QObject* parent = nullptr)
        : QTcpServer(parent), m_cap(std::move(cap))
    {
    }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    HttpListener::BodyCap m_cap;
};

} // namespace ferrolyn::devbackend
