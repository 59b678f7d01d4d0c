#pragma once

// The HTTP listener: turns QHttpServerRequest into `Request`, writes `Reply`
// and hands websocket upgrades to the realtime hub. Request bodies are held
// to their route's cap as the bytes arrive: an announced or running size over
// it gets a 413 and the connection closes without the body being kept.

#include "server/http_core.h"

#include <QAbstractHttpServer>
#include <QHash>
#include <QHostAddress>
#include <QHttpServerResponder>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <memory>

namespace ferrolyn::devbackend {

class HttpListener : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<Reply(Request&)>;
    // The largest body a request to (method, normalized path) may carry.
    using BodyCap = std::function<qint64(const QByteArray& method, const QString& path)>;
    HttpListener(Handler handler, BodyCap bodyCap, QObject* parent = nullptr);
    // Waits for the checks still running on worker threads.
    ~HttpListener() override;

    // Binds `address`:`port` (0: a free one) with the body cap in front; the port, 0 on failure.
    quint16 listenCapped(const QHostAddress& address, quint16 port);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    // A reply waiting for its check on a worker thread, or for a route's later work.
    struct Pending {
        std::unique_ptr<QHttpServerResponder> responder;
        QPointer<QTcpSocket> socket;
        Request request;
        std::function<Reply(bool)> finish;
    };
    quint64 addPending(const QHttpServerRequest& incoming, QTcpSocket* socket, const Request& request,
                       std::function<Reply(bool)> finish);
    void finishChecked(quint64 id, bool result);
    void finishLater(quint64 id, const std::function<Reply()>& make);

    Handler m_handler;
    BodyCap m_bodyCap;
    QThreadPool m_workers;
    QHash<quint64, std::shared_ptr<Pending>> m_pending;
    quint64 m_nextPending = 0;
};

// The path a request target names: decoded, repeated slashes collapsed, no trailing slash.
QString normalizedRequestPath(const QUrl& url);

} // namespace ferrolyn::devbackend
