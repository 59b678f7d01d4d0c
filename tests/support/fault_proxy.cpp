/*
 * Outside Refuse, pairs each accepted client socket with a backend socket of its own; the handlers
 * connected in accept() then decide what happens to arriving bytes. They read m_mode when they
 * run, so setMode() affects open connections too. forward() moves bytes one way, and cut() ends
 * both sides of a pair. start() has to come first, since it picks the port that later listening
 * reuses.
 */
#include "support/fault_proxy.h"

#include <QHostAddress>

#include <algorithm>

namespace ferrolyn::test {

FaultProxy::FaultProxy(quint16 backendPort, QObject* parent) : QObject(parent), m_backendPort(backendPort)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FaultProxy::accept);
}

FaultProxy::~FaultProxy()
{
    // Cuts while the members still exist, because abort() can emit disconnected() and those
    // handlers use this object.
    m_server.close();
    cutAll();
}

bool FaultProxy::start()
{
    if (!m_server.listen(QHostAddress::LocalHost, 0))
        return false;
    m_port = m_server.serverPort();
    return true;
}

bool FaultProxy::listenOnPort()
{
    return m_server.isListening() || m_server.listen(QHostAddress::LocalHost, m_port);
}

QUrl FaultProxy::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_port));
}

void FaultProxy::setMode(Mode mode)
{
    const Mode before = m_mode;
    // Set before any cutting, since handlers that abort() triggers read m_mode.
    m_mode = mode;
    if (mode == Mode::Refuse) {
        m_server.close();
        cutAll();
        return;
    }
    if (before == Mode::Refuse)
        listenOnPort();
    // Client bytes were read and thrown away in the black hole, so a connection kept open would
    // resume in mid-stream.
    if (before == Mode::BlackHole && mode != Mode::BlackHole)
        cutAll();
}

namespace {

// Whether the request starting in `head` calls a backend function.
bool isFunctionCall(const QByteArray& head)
{
    const qsizetype end = head.indexOf("\r\n");
    const QByteArray line = end < 0 ? head : head.left(end);
    // The leading space ties the match to the start of the request target: "PUT
    // /functions/v1/buyer/drafts HTTP/1.1" matches, "GET /x/functions/v1/y HTTP/1.1" does not.
    return line.contains(" /functions/v1/");
}

} // namespace

void FaultProxy::accept()
{
    // Pairs that cut() emptied in DropReplies stay in the vector until the next connection prunes
    // them here.
    m_links.erase(std::remove_if(m_links.begin(), m_links.end(), [](const Link& l) { return !l.client && !l.backend; }),
                  m_links.end());
    while (QTcpSocket* client = m_server.nextPendingConnection()) {
        ++m_accepted;
        if (m_mode == Mode::Refuse) {
            client->abort();
            client->deleteLater();
            continue;
        }
        auto* backend = new QTcpSocket(this);
        client->setParent(this);
        m_links.push_back(Link{client, backend});
        const QPointer<QTcpSocket> c(client);
        const QPointer<QTcpSocket> b(backend);
        // Searches by socket instead of holding a Link pointer, which would dangle once m_links
        // grows or is pruned.
        auto linkOf = [this, c, b]() -> Link* {
            for (Link& l : m_links) {
                if (l.client == c && l.backend == b)
                    return &l;
            }
            return nullptr;
        };
        connect(client, &QTcpSocket::readyRead, this, [this, c, b] {
            if (!c)
                return;
            if (m_mode == Mode::BlackHole || !b) {
                c->readAll();
                return;
            }
            // As the backend does, only a function call gets the stale-header answer;
            // sign-in, storage and the websocket go through.
            if (m_mode == Mode::StaleHeaderSuccess && isFunctionCall(c->peek(512))
                && (m_staleRequests.isEmpty() || c->peek(512).startsWith(m_staleRequests))) {
                // Discards the request that peek() left in the buffer, so forward() cannot send it
                // on.
                c->readAll();
                const QByteArray body = R"({"data":"Success"})";
                c->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: "
                         + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                c->disconnectFromHost();
                if (b)
                    b->abort();
                return;
            }
            forward(c, b);
        });
        // Bytes the client sent before the backend connected are still in its buffer, because
        // forward() returns without reading until then; this sends them.
        connect(backend, &QTcpSocket::connected, this, [this, c, b] {
            if (c && b && m_mode != Mode::BlackHole)
                forward(c, b);
        });
        connect(backend, &QTcpSocket::readyRead, this, [this, c, b, linkOf] {
            if (!b)
                return;
            if (m_mode == Mode::Pass || m_mode == Mode::StaleHeaderSuccess) {
                if (c)
                    forward(b, c);
                return;
            }
            b->readAll();
            if (m_mode == Mode::DropReplies) {
                ++m_dropped;
                if (Link* l = linkOf())
                    cut(*l);
            }
        });
        connect(backend, &QTcpSocket::disconnected, this, [this, c, b] {
            if (c && b && m_mode == Mode::Pass)
                forward(b, c);
            if (c)
                c->disconnectFromHost();
        });
        connect(client, &QTcpSocket::disconnected, this, [b] {
            if (b)
                b->disconnectFromHost();
        });
        // A refused backend connection never emits disconnected(), so the client is closed from
        // here instead of waiting for an answer.
        connect(backend, &QTcpSocket::errorOccurred, this, [c](QAbstractSocket::SocketError) {
            if (c)
                c->disconnectFromHost();
        });
        // In a black hole the backend side is opened too but never fed.
        backend->connectToHost(QHostAddress::LocalHost, m_backendPort);
    }
}

void FaultProxy::forward(QTcpSocket* from, QTcpSocket* to)
{
    if (!from || !to || to->state() != QAbstractSocket::ConnectedState)
        return;
    const QByteArray bytes = from->readAll();
    if (!bytes.isEmpty())
        to->write(bytes);
}

void FaultProxy::cut(Link& link)
{
    for (QPointer<QTcpSocket>* s : {&link.client, &link.backend}) {
        if (QTcpSocket* socket = s->data()) {
            // deleteLater() instead of delete, because cut() can run inside the backend socket's
            // own readyRead handler.
            socket->abort();
            socket->deleteLater();
        }
        *s = nullptr;
    }
}

void FaultProxy::cutAll()
{
    // abort() runs disconnected() handlers during this loop, so they must not add or erase links.
    for (Link& link : m_links)
        cut(link);
    m_links.clear();
}

} // namespace ferrolyn::test
