#pragma once

// The HTTP listener: turns QHttpServerRequest into `Request`, writes `Reply`
// and hands websocket upgrades to the realtime hub.

#include "server/http_core.h"

#include <QAbstractHttpServer>

#include <functional>

namespace ferrolyn::devbackend {

class HttpListener : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Handler = std::function<Reply(Request&)>;
    explicit HttpListener(Handler handler, QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    Handler m_handler;
};

} // namespace ferrolyn::devbackend
