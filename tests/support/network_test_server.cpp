/*
 * Serves loopback requests through QHttpServer: each one is copied into a record, stored, passed
 * to the current handler and answered from the reply it returns. Tests read the stored records
 * afterwards, and an event loop must run for requests to arrive. The silent server works on plain
 * sockets instead and keeps the raw bytes it gets. Multipart parsing is a separate step that a
 * test applies to a recorded body.
 */
#include "network_test_server.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QRegularExpression>

namespace ferrolyn::test {

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    for (const auto& [n, v] : headers) {
        // The earliest header wins when a name is repeated.
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return QByteArray();
}

// Tells a header sent with an empty value from one that was not sent, without a null check on
// header().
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

namespace {
QString methodText(QHttpServerRequest::Method method)
{
    // Gives the method word that tests compare with. Values not listed here become "UNKNOWN".
    switch (method) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    default: return QStringLiteral("UNKNOWN");
    }
}
} // namespace

NetworkTestServer::NetworkTestServer() : m_server(std::make_unique<QHttpServer>())
{
    // Set before listening, so a request finds a handler even when the test installs none.
    m_handler = [](const RecordedRequest&) { return TestReply::json(Json::object()); };
    // No routes are registered, so every request falls through to the missing handler. The lambda
    // keeps this pointer, so the object must stay at the same address while the server runs.
    m_server->setMissingHandler([this](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        RecordedRequest recorded;
        recorded.method = methodText(request.method());
        recorded.path = request.url().path();
        recorded.query = QUrlQuery(request.url());
        recorded.headers = request.headers();
        recorded.body = request.body();
        // Stored before the handler runs: during the first request to a path, count() for it
        // already gives 1.
        m_requests.push_back(recorded);
        const TestReply reply = m_handler(recorded);
        // The cast passes the number on unchecked, so a test can also use a status the enum does
        // not name.
        responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
        // The responder writes in call order, so the status line comes first, then the headers,
        // then the body.
        if (!reply.contentType.isEmpty())
            responder.writeHeader("Content-Type", reply.contentType);
        for (const auto& [name, value] : reply.headers)
            responder.writeHeader(name, value);
        responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
        responder.writeBody(reply.body);
    });
    // Port 0 asks for any free port. The result is the port chosen, or 0 on failure, which is what
    // ok() tests.
    m_port = m_server->listen(QHostAddress::LocalHost, 0);
}

QString NetworkTestServer::baseUrl(const QString& prefix) const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port) + prefix;
}

int NetworkTestServer::count(const QString& path) const
{
    int n = 0;
    for (const auto& r : m_requests) {
        if (r.path == path)
            ++n;
    }
    return n;
}

SilentTestServer::SilentTestServer()
{
    QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
        while (QTcpSocket* socket = m_server.nextPendingConnection()) {
            m_sockets.push_back(socket);
            auto data = std::make_shared<QByteArray>();
            // The list and the lambda below share the buffer, so received() sees bytes that arrive
            // later.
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
    for (const auto& d : m_data)
        all += *d;
    return all;
}

std::vector<MultipartPart> parseMultipart(const QByteArray& contentType, const QByteArray& body)
{
    static const QRegularExpression boundaryRe(QStringLiteral("boundary=\"?([^\";]+)\"?"));
    const auto match = boundaryRe.match(QString::fromLatin1(contentType));
    if (!match.hasMatch())
        return {};
    // The body puts two dashes before the boundary named in the header, so boundary="xyz" is
    // searched for as "--xyz".
    const QByteArray delimiter = "--" + match.captured(1).toLatin1();
    std::vector<MultipartPart> parts;
    qsizetype pos = body.indexOf(delimiter);
    // Each pass starts at a delimiter. A body without one gives an empty list.
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF after the delimiter
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        const qsizetype next = body.indexOf(delimiter, pos);
        // Without a later delimiter the part is cut short, and a blank line found beyond it
        // belongs to another part. Both give an empty result.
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
                // Anchored to the start or a semicolon: in form-data; filename="a.txt"; name="doc"
                // it finds doc, not a.txt.
                static const QRegularExpression nameRe(QStringLiteral("(?:^|;)\\s*name=\"([^\"]*)\""));
                static const QRegularExpression fileRe(QStringLiteral("filename=\"([^\"]*)\""));
                const QString text = QString::fromUtf8(value);
                part.name = nameRe.match(text).captured(1);
                part.fileName = fileRe.match(text).captured(1);
            }
        }
        // With headerEnd 100 and next 125 the data begins at 104 and has 125 - 104 - 2 = 19 bytes.
        part.data = body.mid(headerEnd + 4, next - (headerEnd + 4) - 2); // minus the CRLF before the delimiter
        parts.push_back(part);
        // The delimiter that ends this part also opens the next one.
        pos = next;
    }
    return parts;
}

} // namespace ferrolyn::test
