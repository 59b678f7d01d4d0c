/*
 * Accepts WebSocket connections on the loopback address, records each message that parses as JSON,
 * and answers heartbeats, joins and leaves. `m_peers` ties it together: a new connection adds an
 * entry, a disconnect removes it, and joins and leaves change its topics, by which `broadcast` and
 * `sendEvent` choose their receivers. Topics are kept there without the "realtime:" prefix, which
 * is put back on sending. Everything runs on the event loop, so a test must let events run before
 * it looks at the results.
 */
#include "support/ws_phoenix_server.h"

#include <QWebSocket>

namespace ferrolyn::test {

WsPhoenixServer::WsPhoenixServer(QObject* parent)
    : QObject(parent), m_server(QStringLiteral("phoenix-test"), QWebSocketServer::NonSecureMode)
{
    connect(&m_server, &QWebSocketServer::newConnection, this, &WsPhoenixServer::onNewConnection);
}

WsPhoenixServer::~WsPhoenixServer()
{
    // The signals are cut first: `abort` can emit `disconnected`, and its handler would remove
    // entries from `m_peers` during this loop.
    for (auto& peer : m_peers) {
        peer.socket->disconnect(this);
        peer.socket->abort();
    }
}

bool WsPhoenixServer::start()
{
    // Port 0 lets the system pick a free port, so `endpoint` is of use only after this has
    // succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

QUrl WsPhoenixServer::endpoint() const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket").arg(m_server.serverPort()));
}

QList<Json> WsPhoenixServer::receivedWithEvent(const QString& event) const
{
    QList<Json> out;
    for (const auto& r : m_received) {
        if (jsonString(r.message, "event") == event)
            out.append(r.message);
    }
    return out;
}

int WsPhoenixServer::openConnections() const
{
    return static_cast<int>(m_peers.size());
}

void WsPhoenixServer::onNewConnection()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QWebSocket* socket = m_server.nextPendingConnection()) {
        // Indexes start at 0 and are not reused: a client that reconnects goes from 0 to 1, and
        // its messages can be told apart by connection.
        const int index = m_connectionCount++;
        m_lastQuery = socket->requestUrl().query();
        m_peers.append(Peer{socket, index, {}});
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, socket, index](const QString& text) { onMessage(socket, index, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            m_peers.removeIf([socket](const Peer& p) { return p.socket == socket; });
            // Deleted later because the socket is still emitting the signal that led here.
            socket->deleteLater();
        });
    }
}

void WsPhoenixServer::send(QWebSocket* socket, const QString& topic, const QString& event, const Json& payload,
                           const Json& ref, const Json& joinRef)
{
    Json message = Json::object();
    message["topic"] = topic;
    message["event"] = event;
    message["payload"] = payload;
    message["ref"] = ref;
    // A null `joinRef` leaves the field out, while a null `ref` is sent as null.
    if (!joinRef.is_null())
        message["join_ref"] = joinRef;
    socket->sendTextMessage(dumpJsonString(message));
}

void WsPhoenixServer::onMessage(QWebSocket* socket, int index, const QString& text)
{
    auto parsed = tryParseJson(text);
    if (!parsed)
        return;
    // Recorded before any answer is chosen, so heartbeats and joins left unanswered on purpose are
    // in the list too.
    m_received.append(Received{index, *parsed});
    const QString topic = jsonString(*parsed, "topic");
    const QString event = jsonString(*parsed, "event");
    const Json ref = parsed->value("ref", Json());
    const Json joinRef = parsed->value("join_ref", Json());
    Peer* peer = nullptr;
    for (auto& p : m_peers) {
        if (p.socket == socket)
            peer = &p;
    }
    if (!peer)
        return;
    if (topic == QStringLiteral("phoenix") && event == QStringLiteral("heartbeat")) {
        if (m_answerHeartbeats)
            send(socket, topic, QStringLiteral("phx_reply"), Json{{"status", "ok"}, {"response", Json::object()}},
                 ref, Json());
        return;
    }
    // The prefix has 9 characters, so "realtime:orders" becomes "orders". The policy gets the
    // short form; the replies carry the topic as the client sent it.
    const QString plain = topic.startsWith(QStringLiteral("realtime:")) ? topic.mid(9) : topic;
    if (event == QStringLiteral("phx_join")) {
        // Without a policy the default answer accepts every join.
        const PhoenixJoinAnswer answer = m_policy ? m_policy(plain, parsed->value("payload", Json::object()))
                                                  : PhoenixJoinAnswer{};
        // An unanswered join is not noted as joined either, so it brings the connection no
        // broadcasts.
        if (!answer.reply)
            return;
        if (answer.ok) {
            peer->joined.insert(plain, joinRef);
            send(socket, topic, QStringLiteral("phx_reply"),
                 Json{{"status", "ok"}, {"response", Json{{"postgres_changes", Json::array()}}}}, ref, joinRef);
        } else {
            send(socket, topic, QStringLiteral("phx_reply"),
                 Json{{"status", "error"}, {"response", Json{{"reason", answer.reason}}}}, ref, joinRef);
        }
    } else if (event == QStringLiteral("phx_leave")) {
        // Leaving a topic that was not joined is answered with ok as well.
        peer->joined.remove(plain);
        send(socket, topic, QStringLiteral("phx_reply"), Json{{"status", "ok"}, {"response", Json::object()}}, ref,
             joinRef);
    }
}

void WsPhoenixServer::broadcast(const QString& topic, const QString& event, const Json& payload)
{
    // The test's event name goes inside the payload, as the outer event is "broadcast" itself.
    Json body = Json::object();
    body["type"] = "broadcast";
    body["event"] = event;
    body["payload"] = payload;
    for (auto& peer : m_peers) {
        if (peer.joined.contains(topic))
            send(peer.socket, QStringLiteral("realtime:") + topic, QStringLiteral("broadcast"), body, Json(),
                 Json());
    }
}

void WsPhoenixServer::sendEvent(const QString& topic, const QString& event, const Json& payload)
{
    for (auto& peer : m_peers) {
        // Carries the `join_ref` of this connection's own join, so the client can match the event
        // to that join.
        if (peer.joined.contains(topic))
            send(peer.socket, QStringLiteral("realtime:") + topic, event, payload, Json(), peer.joined.value(topic));
    }
}

void WsPhoenixServer::dropConnections()
{
    // Loops over a copy, because closing a socket can lead to the handler that removes its entry
    // from `m_peers`.
    const auto peers = m_peers;
    for (const auto& peer : peers)
        peer.socket->close();
}

} // namespace ferrolyn::test
