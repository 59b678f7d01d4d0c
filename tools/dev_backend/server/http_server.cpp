/*
 * Turns each incoming Qt request into a `Request`, passes it to the handler and writes the `Reply`
 * that comes back, at once or after work done elsewhere. A reply with `check` or `start` is parked
 * in m_pending under a new id; the worker is given that id, and its result is queued back to the
 * event loop, where the entry is taken out, the reply made and the client answered. The client may
 * disconnect in between, so a parked entry holds its socket through a QPointer that is tested
 * before writing.
 */
#include "server/http_server.h"

#include <QCoreApplication>

#include "server/http_body_guard.h"

#include <QCoreApplication>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QMetaEnum>
#include <QTcpSocket>

namespace ferrolyn::devbackend {

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    // Qt's enumerators are spelled like "Get", so the key is upper-cased to give the "GET" form
    // that routes are added with. A value without a key of its own becomes "UNKNOWN".
    const QMetaEnum meta = QMetaEnum::fromType<QHttpServerRequest::Method>();
    const char* key = meta.valueToKey(int(method));
    return key ? QByteArray(key).toUpper() : QByteArray("UNKNOWN");
}

} // namespace

// Collapses repeated slashes so "functions/v1//user" and "functions/v1/user" match alike.
QString normalizedRequestPath(const QUrl& url)
{
    QString path = url.path(QUrl::FullyDecoded);
    // One pass can leave a pair behind: "////" becomes "//" and needs a second pass to become "/".
    while (path.contains(QStringLiteral("//")))
        path.replace(QStringLiteral("//"), QStringLiteral("/"));
    // The size test keeps the root path "/" from being cut to an empty string.
    if (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    return path;
}

namespace http_server_detail {

void writeReplyTo(QHttpServerResponder& responder, const Reply& reply, const QByteArray& method)
{
    responder.writeStatusLine(static_cast<QHttpServerResponder::StatusCode>(reply.status));
    if (!reply.contentType.isEmpty())
        responder.writeHeader("Content-Type", reply.contentType);
    for (const auto& [name, value] : reply.headers)
        responder.writeHeader(name, value);
    // A length set by the route wins, so the header is not sent twice.
    bool hasLength = false;
    for (const auto& header : reply.headers)
        hasLength = hasLength || header.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
    if (!hasLength)
        responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    // A HEAD reply keeps the length of the full body, computed above, but sends none of its bytes.
    responder.writeBody(method == "HEAD" ? QByteArray() : reply.body);
}

} // namespace http_server_detail

HttpListener::HttpListener(Handler handler, BodyCap bodyCap, QObject* parent)
    : QAbstractHttpServer(parent), m_handler(std::move(handler)), m_bodyCap(std::move(bodyCap))
{
    // Password checks: a couple at a time, each on its own thread.
    m_workers.setMaxThreadCount(2);
}

HttpListener::~HttpListener()
{
    // Running checks captured `this` and still use it to queue their result, so the members must
    // outlive them.
    m_workers.waitForDone();
}

quint16 HttpListener::listenCapped(const QHostAddress& address, quint16 port)
{
    // The listener is the parent and so owns the server; a failed listen deletes it at once
    // instead of leaving it until the listener goes.
    auto* server = new GuardedTcpServer(m_bodyCap, this);
    if (!server->listen(address, port)) {
        delete server;
        return 0;
    }
    bind(server);
    return server->serverPort();
}

bool HttpListener::handleRequest(const QHttpServerRequest& incoming, QTcpSocket* socket)
{
    // A websocket upgrade is taken over by the websocket server once it is marked handled;
    // nothing may be written here.
    bool upgrade = false;
    for (const auto& [name, value] : incoming.headers())
        upgrade = upgrade || (name.compare("upgrade", Qt::CaseInsensitive) == 0
                              && value.trimmed().compare("websocket", Qt::CaseInsensitive) == 0);
    if (upgrade && normalizedRequestPath(incoming.url()) == QStringLiteral("/realtime/v1/websocket"))
        return true;
    Request request;
    request.method = methodName(incoming.method());
    request.path = normalizedRequestPath(incoming.url());
    request.query = incoming.query();
    for (const auto& [name, value] : incoming.headers())
        request.headers.insert(name.toLower(), value);
    request.body = incoming.body();
    request.remoteAddress = socket->peerAddress().toString();

    Reply reply = m_handler(request);
    if (reply.check) {
        // The check runs off the event loop; only its result comes back here.
        const quint64 id = addPending(incoming, socket, request, std::move(reply.finish));
        // `finish` stays in the parked entry and only `check` moves to the worker, so the reply
        // itself is made on the event loop.
        m_workers.start([this, id, check = std::move(reply.check)] {
            const bool result = check();
            QMetaObject::invokeMethod(this, [this, id, result] { finishChecked(id, result); }, Qt::QueuedConnection);
        });
        return true;
    }
    if (reply.start) {
        const quint64 id = addPending(incoming, socket, request, {});
        // `done` can be called after the listener is destroyed, so it holds a QPointer and queues
        // onto the application object instead of `this`.
        QPointer<HttpListener> self(this);
        reply.start([self, id](std::function<Reply()> make) {
            // Queued onto the event loop (this may run on a worker thread);
            // dropped there if the listener is gone.
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [self, id, make = std::move(make)] {
                    if (self)
                        self->finishLater(id, make);
                },
                Qt::QueuedConnection);
        });
        return true;
    }
    QHttpServerResponder responder = makeResponder(incoming, socket);
    http_server_detail::writeReplyTo(responder, reply, request.method);
    return true;
}

quint64 HttpListener::addPending(const QHttpServerRequest& incoming, QTcpSocket* socket, const Request& request,
                                 std::function<Reply(bool)> finish)
{
    // Ids count up and are not reused, so a late result cannot reach another request's entry.
    const quint64 id = ++m_nextPending;
    auto pending = std::make_shared<Pending>();
    // The responder is made now and the request copied below, because both sources belong to the
    // handleRequest call that is about to return.
    pending->responder = std::make_unique<QHttpServerResponder>(makeResponder(incoming, socket));
    pending->socket = socket;
    pending->request = request;
    pending->finish = std::move(finish);
    m_pending.insert(id, pending);
    return id;
}

void HttpListener::finishLater(quint64 id, const std::function<Reply()>& make)
{
    // Taking the entry out means a second call with the same id finds nothing and writes nothing.
    const std::shared_ptr<Pending> pending = m_pending.take(id);
    if (!pending)
        return;
    const Reply reply = Router::guarded(pending->request, make);
    if (pending->socket)
        http_server_detail::writeReplyTo(*pending->responder, reply, pending->request.method);
}

void HttpListener::finishChecked(quint64 id, bool result)
{
    const std::shared_ptr<Pending> pending = m_pending.take(id);
    if (!pending)
        return;
    // The reply is made even when the client has gone: it may count an attempt.
    const Reply reply = Router::guarded(pending->request, [&] { return pending->finish(result); });
    if (pending->socket)
        http_server_detail::writeReplyTo(*pending->responder, reply, pending->request.method);
}

void HttpListener::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

} // namespace ferrolyn::devbackend
