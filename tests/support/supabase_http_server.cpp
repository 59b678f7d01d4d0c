/*
 * Collects each connection's bytes until one whole request is there, passes it to the handler,
 * records it and writes the reply. Everything runs from socket signals, so a test must keep the
 * event loop turning while it waits. Call start() before baseUrl(), since the port is known only
 * once the server listens.
 */
#include "support/supabase_http_server.h"

#include <QTcpSocket>
#include <QUrlQuery>

#include <memory>

namespace ferrolyn::test {

// The first match wins, whatever its case; a header sent with an empty value differs from an
// absent one, which gives nullopt.
std::optional<QByteArray> LoopbackHttpRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

// Cuts the target at the first '?', without percent-decoding: "/a%20b?x=1" gives "/a%20b".
QString LoopbackHttpRequest::path() const
{
    const auto q = target.indexOf('?');
    return QString::fromUtf8(q < 0 ? target : target.left(q));
}

QString LoopbackHttpRequest::query() const
{
    const auto q = target.indexOf('?');
    return q < 0 ? QString() : QString::fromUtf8(target.mid(q + 1));
}

LoopbackHttpServer::LoopbackHttpServer(QObject* parent) : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
}

bool LoopbackHttpServer::start()
{
    // Port 0 lets the system pick a free port, so servers running side by side don't collide.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl LoopbackHttpServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

namespace {
QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    // The handler's number is still sent: 418 becomes "418 Status".
    default: return "Status";
    }
}
} // namespace

void LoopbackHttpServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Shared with the lambda, so partial data survives from one readyRead to the next.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            const auto headerEnd = buffer->indexOf("\r\n\r\n");
            if (headerEnd < 0)
                return;
            const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
            LoopbackHttpRequest request;
            // value() gives an empty array for a missing part, so a short request line leaves the
            // method or target empty instead of reading out of range.
            const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
            request.method = first.value(0);
            request.target = first.value(1);
            qsizetype length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const auto colon = lines[i].indexOf(':');
                if (colon <= 0)
                    continue;
                const QByteArray name = lines[i].left(colon).trimmed();
                const QByteArray value = lines[i].mid(colon + 1).trimmed();
                request.headers.append({name, value});
                if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                    length = value.toLongLong();
            }
            // The 4 is the blank line's "\r\n\r\n": with headerEnd 60 and length 10, parsing waits
            // for 74 bytes. Without a Content-Length, length stays 0.
            if (buffer->size() < headerEnd + 4 + length)
                return;
            request.body = buffer->mid(headerEnd + 4, length);
            buffer->clear();
            m_bodySizes.append(request.body.size());
            // The request joins m_requests only after the handler returns, so a handler that looks
            // at requests() sees just the earlier ones.
            LoopbackHttpResponse response = m_handler ? m_handler(request) : LoopbackHttpResponse{404, {}, {}};
            if (!m_keepBodies)
                request.body = QByteArray();
            m_requests.append(request);

            QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status)
                             + "\r\n";
            for (const auto& [name, value] : response.headers)
                out += name + ": " + value + "\r\n";
            // Taken from the body itself; a handler that also sets this header would send it
            // twice.
            out += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
            out += "Connection: close\r\n\r\n";
            out += response.body;
            socket->write(out);
            // Closes only after the pending bytes are written, so the reply isn't cut off.
            socket->disconnectFromHost();
        });
    }
}

} // namespace ferrolyn::test
