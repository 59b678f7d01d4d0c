/*
 * Turns the bytes read from loopback sockets into recorded requests and writes back what a handler
 * returns. All of it runs from Qt signals, so nothing is served unless an event loop runs. Every
 * connection has its own buffer, from whose front complete requests are taken, recorded and then
 * answered. A second server only gathers what it receives, and free functions find an unused port
 * and split multipart bodies.
 */
#include "support/loopback_http_server.h"

#include <QRegularExpression>

namespace ferrolyn::test {

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers) {
        // When a name was sent more than once, the first value wins.
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return QByteArray();
}

bool RecordedRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& [n, v] : headers) {
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

std::optional<Json> RecordedRequest::json() const { return tryParseJson(body); }

TestReply TestReply::json(const Json& value, int status)
{
    return TestReply{status, dumpJson(value), "application/json", {}};
}

TestReply TestReply::text(const QByteArray& text, int status)
{
    return TestReply{status, text, "text/plain; charset=utf-8", {}};
}

TestReply TestReply::untyped(int status, const QByteArray& body) { return TestReply{status, body, {}, {}}; }

TestReply TestReply::silent()
{
    // Status 0 does not reach the wire, since serve() returns before it builds a status line for
    // this delivery.
    TestReply reply(0);
    reply.delivery = Delivery::Silent;
    return reply;
}

TestReply TestReply::dropped()
{
    TestReply reply(0);
    reply.delivery = Delivery::Drop;
    return reply;
}

namespace {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 409: return "Conflict";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

} // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handler)
{
    setHandler(std::move(handler));
    connect(&m_server, &QTcpServer::newConnection, this, &LoopbackHttpServer::onConnection);
    // Port 0 lets the system pick a free port, which baseUrl() then reads back from the server.
    m_server.listen(QHostAddress::LocalHost, 0);
}

QString LoopbackHttpServer::baseUrl(const QString& prefix) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + prefix;
}

void LoopbackHttpServer::setHandler(Handler handler)
{
    // Calling an empty std::function throws, so an empty handler is replaced by the default
    // answer.
    if (handler)
        m_handler = std::move(handler);
    else
        m_handler = [](const RecordedRequest&) { return TestReply::json(Json::object()); };
}

int LoopbackHttpServer::count(const QString& path) const
{
    int n = 0;
    for (const auto& r : m_requests)
        n += r.path == path ? 1 : 0;
    return n;
}

void LoopbackHttpServer::onConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        // Pending sockets start as children of the QTcpServer. From here this object owns them,
        // and a disconnect deletes one earlier.
        socket->setParent(this);
        // The readyRead lambda shares ownership of the buffer, so a half-received request survives
        // until the next read on the same connection.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, buffer] {
            buffer->append(socket->readAll());
            serve(socket, *buffer);
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

// Answers every complete request in `buffer`; keeps the connection open.
void LoopbackHttpServer::serve(QTcpSocket* socket, QByteArray& buffer)
{
    // One read may bring several requests or only a piece of one. The loop goes on until the
    // buffer holds no complete request, and the rest waits for the next readyRead.
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes.
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        RecordedRequest request;
        // For "GET /a?x=1 HTTP/1.1" the method is "GET", the target "/a?x=1", the path "/a" and
        // the query x=1. value() gives an empty piece instead of failing when the line is too
        // short.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = QString::fromLatin1(first.value(0));
        request.target = first.value(1);
        const QUrl target(QString::fromLatin1(request.target));
        request.path = target.path();
        request.query = QUrlQuery(target);
        // Stays 0 without a Content-Length header, so such a request is taken as having no body.
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = lines[i].left(colon).trimmed();
            const QByteArray value = lines[i].mid(colon + 1).trimmed();
            request.headers.append({name, value});
            if (name.compare("content-length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // The 4 bytes are the blank line that ends the headers. With headerEnd 60 and length 10
        // the request needs 74 bytes. Until they are there nothing is removed or recorded, and the
        // headers are parsed again on the next read.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        request.bodySize = request.body.size();
        buffer.remove(0, headerEnd + 4 + length);

        // Recording comes before the handler call, so a handler that asks for count() finds the
        // current request included.
        m_requests.append(request);
        // Only the recorded copy loses its body. The handler still gets the full one, and bodySize
        // keeps the length.
        if (!m_keepBodies)
            m_requests.last().body = QByteArray();
        const TestReply reply = m_handler(request);
        // The request stays recorded and the connection open, with no bytes written.
        if (reply.delivery == TestReply::Delivery::Silent)
            return;
        if (reply.delivery == TestReply::Delivery::Drop) {
            // abort() closes at once without flushing. The socket is deleted later through its
            // disconnected signal, not inside this call.
            socket->abort();
            return;
        }
        QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
        if (!reply.contentType.isEmpty())
            out += "Content-Type: " + reply.contentType + "\r\n";
        for (const auto& [name, value] : reply.headers)
            out += name + ": " + value + "\r\n";
        // On a connection that stays open, this length tells the client where the reply ends. A
        // HEAD reply states it too, though its body is left out below.
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
        out += "Connection: keep-alive\r\n\r\n";
        if (request.method != QLatin1String("HEAD"))
            out += reply.body;
        socket->write(out);
    }
}

SilentTestServer::SilentTestServer()
{
    // This class is not a QObject, so the server member serves as the context that ends the
    // connection when it is destroyed. The accepted sockets remain its children and are freed with
    // it.
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            m_sockets.push_back(socket);
            auto data = std::make_shared<QByteArray>();
            m_data.push_back(data);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, data] { data->append(socket->readAll()); });
        }
    });
    m_server.listen(QHostAddress::LocalHost, 0);
}

QString SilentTestServer::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

QByteArray SilentTestServer::received() const
{
    QByteArray all;
    // Joined connection by connection in the order of acceptance, not in the order the bytes
    // arrived.
    for (const auto& d : m_data)
        all += *d;
    return all;
}

quint16 unusedLoopbackPort()
{
    // The probe listens just long enough to be given a port number, and stops when it is destroyed
    // on return.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

std::vector<MultipartPart> parseMultipart(const QByteArray& contentType, const QByteArray& body)
{
    // Takes the boundary with or without quotes, up to a quote or semicolon: boundary=abc gives
    // the delimiter "--abc".
    static const QRegularExpression boundaryRe(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const auto match = boundaryRe.match(QString::fromLatin1(contentType));
    if (!match.hasMatch())
        return {};
    const QByteArray delimiter = "--" + match.captured(1).toLatin1();
    std::vector<MultipartPart> parts;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after a delimiter mark the closing one, so no part follows.
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF after the delimiter
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        const qsizetype next = body.indexOf(delimiter, pos);
        // A part needs its blank line before the next delimiter. Otherwise the parts already read
        // are discarded as well.
        if (headerEnd < 0 || next < 0 || headerEnd > next)
            return {};
        MultipartPart part;
        const QList<QByteArray> lines = body.mid(pos, headerEnd - pos).split('\n');
        for (QByteArray line : lines) {
            line = line.trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon < 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (name == "content-type") {
                part.contentType = value;
            } else if (name == "content-disposition") {
                // The name must follow a semicolon or the start, so that the end of
                // filename="a.txt" is not taken for it.
                static const QRegularExpression nameRe(QStringLiteral("(?:^|;)\\s*name=\"([^\"]*)\""));
                static const QRegularExpression fileRe(QStringLiteral("filename=\"([^\"]*)\""));
                const QString text = QString::fromUtf8(value);
                part.name = nameRe.match(text).captured(1);
                part.fileName = fileRe.match(text).captured(1);
            }
        }
        // With headerEnd 50 and next 66 the data starts at 54 and is 66 - 54 - 2 = 10 bytes long.
        part.data = body.mid(headerEnd + 4, next - (headerEnd + 4) - 2); // minus the CRLF before the delimiter
        parts.push_back(part);
        pos = next;
    }
    return parts;
}

} // namespace ferrolyn::test
