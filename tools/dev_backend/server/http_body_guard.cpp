/*
 * Tracks where each HTTP request on a connection begins and ends by peeking at bytes that the real
 * parser will read afterwards. GuardedTcpServer attaches a guard to a new socket before handing it
 * out, and each readyRead passes the fresh bytes to feed(), a state machine that survives requests
 * split at any point. When a head is whole, headComplete() looks up the route's body cap and picks
 * the next state. A violation goes to refuse(), which cuts off the other readers, writes the error
 * reply itself and closes the connection after a short linger.
 */
#include "server/http_body_guard.h"

#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <limits>

#ifdef Q_OS_UNIX
#include <sys/socket.h>
#endif

namespace ferrolyn::devbackend {

namespace http_body_guard_detail {

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 400:
        return "Bad Request";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    default:
        return "Error";
    }
}

// The head's value of `name` (lower case), or empty; `count` gets how many times it appears.
QByteArray headerOf(const QList<QByteArray>& lines, const QByteArray& name, int* count = nullptr)
{
    QByteArray value;
    int seen = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon <= 0 || lines[i].left(colon).trimmed().toLower() != name)
            continue;
        value = lines[i].mid(colon + 1).trimmed();
        ++seen;
    }
    if (count)
        *count = seen;
    return value;
}

} // namespace http_body_guard_detail

using http_body_guard_detail::headerOf;

HttpBodyGuard::HttpBodyGuard(QTcpSocket* socket, HttpListener::BodyCap cap)
    : QObject(socket), m_socket(socket), m_cap(std::move(cap))
{
    // Qt calls slots in the order they were connected, so connecting first lets the guard see the
    // bytes before a later reader consumes them.
    connect(socket, &QTcpSocket::readyRead, this, &HttpBodyGuard::onReadyRead);
}

void HttpBodyGuard::onReadyRead()
{
    // Refused: nothing more is read, so the client's sending stalls instead
    // of filling memory.
    if (m_state == State::refused)
        return;
    // The parser behind this reads everything each time, so what is available
    // now is what arrived since the last call.
    const qint64 available = m_socket->bytesAvailable();
    if (available <= 0)
        return;
    // Peeking leaves the bytes in the socket for the parser.
    const QByteArray fresh = m_socket->peek(available);
    feed(fresh.constData(), fresh.size());
}

bool HttpBodyGuard::feed(const char* data, qint64 size)
{
    qint64 at = 0;
    while (at < size) {
        switch (m_state) {
        case State::head: {
            // Blank lines between requests are allowed.
            if (m_line.isEmpty() && (data[at] == '\r' || data[at] == '\n')) {
                ++at;
                break;
            }
            const qint64 before = m_line.size();
            // Copies at most enough for the largest allowed head plus its four-byte terminator,
            // however much arrived. This may pull in body bytes too; they are cut off again below.
            m_line.append(data + at, qsizetype(std::min<qint64>(size - at, kMaxHeadBytes + 4 - before)));
            // Backs up three bytes because the blank line may be split between reads, with
            // "\r\n\r" at the end of one and "\n" at the start of the next.
            const qsizetype end = m_line.indexOf("\r\n\r\n", std::max<qsizetype>(0, before - 3));
            if (end < 0) {
                if (m_line.size() > kMaxHeadBytes) {
                    refuse(431, QStringLiteral("headers_too_large"), QStringLiteral("The request head is too large."));
                    return false;
                }
                at = size;
                break;
            }
            // Counts only this read's share of the head. If 10 bytes were held before and the
            // terminator starts at 12, 12 + 4 - 10 = 6 bytes are consumed, and the body is
            // followed from there.
            at += end + 4 - before;
            m_line.truncate(end);
            if (!headComplete())
                return false;
            break;
        }
        case State::body:
        case State::chunkData:
        case State::chunkDataEnd: {
            // Body bytes are only counted down, never buffered, so a large upload costs the guard
            // no extra memory beyond the peeked copy.
            const qint64 take = std::min(m_remaining, size - at);
            m_remaining -= take;
            at += take;
            if (m_remaining > 0)
                break;
            if (m_state == State::chunkData) {
                // The CRLF after a chunk's data.
                m_state = State::chunkDataEnd;
                m_remaining = 2;
            } else {
                // A finished plain body leads to the next request's head, which keeps pipelined
                // and keep-alive requests in step. After a chunk's line end comes another size
                // line.
                m_state = m_state == State::body ? State::head : State::chunkSize;
            }
            break;
        }
        case State::chunkSize:
        case State::trailers: {
            const char c = data[at++];
            m_line.append(c);
            // The limit applies to each line, as m_line is cleared at every newline.
            if (m_line.size() > 4096) {
                refuse(400, QStringLiteral("bad_request"), QStringLiteral("A chunk line is too long."));
                return false;
            }
            if (c != '\n')
                break;
            const QByteArray line = m_line.trimmed();
            m_line.clear();
            if (m_state == State::trailers) {
                // An empty line ends the trailers and with them the request; other trailer lines
                // are ignored.
                if (line.isEmpty())
                    m_state = State::head;
                break;
            }
            bool ok = false;
            // The size is hexadecimal and anything after ';' is an extension to ignore: "1A;x=y"
            // means 26 bytes. A number too large for 64 bits fails the conversion and is refused.
            const qint64 chunk = line.left(line.indexOf(';') < 0 ? line.size() : line.indexOf(';')).trimmed().toLongLong(&ok, 16);
            if (!ok || chunk < 0) {
                refuse(400, QStringLiteral("bad_request"), QStringLiteral("A chunk size is not valid."));
                return false;
            }
            if (chunk == 0) {
                m_state = State::trailers;
                break;
            }
            // Sizes are added when announced, so a body is refused before the offending chunk's
            // data is followed. With a cap of 100, chunks of 60 and 50 fail at the second size
            // line.
            m_bodySoFar += chunk;
            if (m_bodySoFar > m_bodyCap) {
                refuse(413, QStringLiteral("payload_too_large"),
                       QStringLiteral("The request body is larger than %1 bytes.").arg(m_bodyCap));
                return false;
            }
            m_remaining = chunk;
            m_state = State::chunkData;
            break;
        }
        case State::refused:
            return false;
        }
    }
    return true;
}

bool HttpBodyGuard::headComplete()
{
    const QList<QByteArray> lines = m_line.split('\n');
    // Emptied now because the same buffer next collects chunk lines or the following head.
    m_line.clear();
    QList<QByteArray> head;
    head.reserve(lines.size());
    for (const QByteArray& line : lines)
        head.append(line.endsWith('\r') ? line.chopped(1) : line);
    const QList<QByteArray> requestLine = head.value(0).split(' ');
    if (requestLine.size() != 3) {
        // Qt's parser answers what it cannot read; there is nothing more to follow.
        disconnect(m_socket, &QTcpSocket::readyRead, this, nullptr);
        // Deferred deletion, because feed() is still running on this object further up the stack.
        deleteLater();
        return false;
    }
    const QByteArray method = requestLine[0].toUpper();
    const QString path = normalizedRequestPath(QUrl::fromEncoded(requestLine[1]));

    // The realtime websocket takes the connection over: its frames are not HTTP.
    if (headerOf(head, "upgrade").toLower() == "websocket" && headerOf(head, "connection").toLower().contains("upgrade")
        && path == QLatin1String("/realtime/v1/websocket")) {
        disconnect(m_socket, &QTcpSocket::readyRead, this, nullptr);
        deleteLater();
        return false;
    }
    // Without a cap callback the body size is unlimited. The cap is looked up afresh for each
    // request, since one connection may visit several routes.
    m_bodyCap = m_cap ? m_cap(method, path) : std::numeric_limits<qint64>::max();
    m_bodySoFar = 0;
    // Chunked encoding is tested first, and Content-Length is then not consulted.
    if (headerOf(head, "transfer-encoding").toLower().contains("chunked")) {
        m_state = State::chunkSize;
        return true;
    }
    int lengths = 0;
    const QByteArray lengthText = headerOf(head, "content-length", &lengths);
    if (lengths == 0) {
        m_state = State::head;
        return true;
    }
    bool ok = false;
    const qint64 length = lengthText.toLongLong(&ok);
    // Repeated lengths are refused even when they agree.
    if (!ok || length < 0 || lengths > 1) {
        refuse(400, QStringLiteral("bad_request"), QStringLiteral("The Content-Length is not valid."));
        return false;
    }
    if (length > m_bodyCap) {
        refuse(413, QStringLiteral("payload_too_large"),
               QStringLiteral("The request body is larger than %1 bytes.").arg(m_bodyCap));
        return false;
    }
    m_remaining = length;
    m_state = length > 0 ? State::body : State::head;
    return true;
}

void HttpBodyGuard::refuse(int status, const QString& code, const QString& message)
{
    m_state = State::refused;
    // Nothing else reads this connection again, and what it sent is let go.
    disconnect(m_socket, &QTcpSocket::readyRead, nullptr, nullptr);
    // An open read transaction would keep bytes already read for a rollback; committing releases
    // them before the rest is skipped.
    if (m_socket->isTransactionStarted())
        m_socket->commitTransaction();
    m_socket->skip(m_socket->bytesAvailable());
    // Set after draining, this limits what Qt buffers from now on to one byte, so further data
    // backs up towards the sender.
    m_socket->setReadBufferSize(1);

    const Reply reply = Reply::error(status, code, message);
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + http_body_guard_detail::reasonPhrase(status)
                     + "\r\nContent-Type: " + reply.contentType + "\r\nContent-Length: "
                     + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body;
    m_socket->write(out);
    m_socket->flush();
    // If flush() already sent everything, no further bytesWritten would come, so the finish is
    // called directly.
    if (m_socket->bytesToWrite() == 0)
        finishRefusal();
    else
        connect(m_socket, &QTcpSocket::bytesWritten, this, [this] {
            if (m_socket->bytesToWrite() == 0)
                finishRefusal();
        });
}

void HttpBodyGuard::finishRefusal()
{
    // Disconnected first so that the linger timer is started only once.
    disconnect(m_socket, &QTcpSocket::bytesWritten, this, nullptr);
#ifdef Q_OS_UNIX
    // The reply is out: say so, and keep the connection a moment so the
    // client reads the reply before the reset that unread bytes cause.
    ::shutdown(int(m_socket->socketDescriptor()), SHUT_WR);
#endif
    // The guard is the timer's context and the socket's child, so if the socket is destroyed
    // sooner the callback does not run.
    QTimer::singleShot(kLingerMs, this, [this] { m_socket->abort(); });
}

void GuardedTcpServer::incomingConnection(qintptr descriptor)
{
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    // Owned by the socket. It must exist before addPendingConnection() makes the socket available
    // to other readers.
    new HttpBodyGuard(socket, m_cap);
    addPendingConnection(socket);
}

} // namespace ferrolyn::devbackend
