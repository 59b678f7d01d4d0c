/*
 * Serves Phoenix-style channels over websockets and relays broadcasts between the members of a
 * topic. accept() puts a socket into m_connections; its text and binary frames are brought to one
 * JSON object shape and handled by onMessage, which joins, leaves, renews tokens or relays. Joins
 * and token renewals both pass through joinRefusal. Server code publishes through broadcast(),
 * while a timer runs closeExpired to drop silent sockets and topics whose token ran out. All of
 * these work on m_connections, so code that erases from it or from a connection's topics must mind
 * the loops and references in use.
 */
#include "server/realtime_hub.h"

#include "server/auth_sessions.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QUrlQuery>
#include <QWebSocket>

Q_LOGGING_CATEGORY(lcDevRealtime, "ferrolyn.devbackend.realtime")

namespace ferrolyn::devbackend {

namespace {

const QString kPrefix = QStringLiteral("realtime:");
// Limits one incoming message, not what the hub sends.
constexpr int kMaxMessageBytes = 256 * 1024;

// The user a personal topic belongs to, or -1 for a shared topic.
qint64 personalOwner(const QString& topic)
{
    for (const char* prefix : {"user:", "saved-search:"}) {
        if (!topic.startsWith(QLatin1String(prefix)))
            continue;
        // The id is the last colon-separated field, so "user:t1:42" belongs to user 42. An id that
        // does not parse gives 0, which still counts as personal and so matches no caller with a
        // nonzero id.
        const QString id = topic.section(QLatin1Char(':'), -1);
        bool ok = false;
        const qint64 value = id.toLongLong(&ok);
        return ok ? value : 0;
    }
    return -1;
}

// Topics only the server publishes on, each open to one tenant (and role).
struct TenantTopicRule {
    const char* prefix;
    const char* kind; // nullptr: any role of the tenant
    bool everyKindBut = false; // open to every role except `kind`
};
constexpr TenantTopicRule kTenantTopics[] = {
    {"po-claims:", "seller"},
    {"broadcast-seller:", "seller"},
    // Role broadcasts reach every non-seller here (admins too), as the role scope sends them.
    {"broadcast-buyer:", "seller", true},
    {"broadcast:", nullptr},
    {"catalog-update:", nullptr},
    {"buyer-pickup:", nullptr},
    {"video-library-tag-update:", nullptr},
    {"video-library:", nullptr},
};

// The order of the table does not matter: each prefix ends in a colon, so "broadcast:" does not
// match "broadcast-seller:t1". A new prefix needs that colon too, because joinRefusal takes all
// that follows the prefix as the tenant.
const TenantTopicRule* tenantTopicRule(const QString& topic)
{
    for (const TenantTopicRule& rule : kTenantTopics) {
        if (topic.startsWith(QLatin1String(rule.prefix)))
            return &rule;
    }
    return nullptr;
}

// A 2.0.0 array message as the object the hub works on; an object stays as it is.
std::optional<Json> realtimeMessageObject(const Json& parsed)
{
    if (parsed.is_object())
        return parsed;
    // The shape is judged by the message itself, not by the version the socket asked for; that
    // version decides only how the hub writes.
    if (!parsed.is_array() || parsed.size() != 5)
        return std::nullopt;
    Json message = Json::object();
    message["join_ref"] = parsed[0];
    message["ref"] = parsed[1];
    message["topic"] = parsed[2];
    message["event"] = parsed[3];
    message["payload"] = parsed[4];
    return message;
}

// A 2.0.0 binary client broadcast (kind 3): lengths of join_ref, ref, topic,
// event and metadata, the payload encoding, those texts, then the payload.
std::optional<Json> realtimeBinaryBroadcast(const QByteArray& frame)
{
    // One byte of kind, five of lengths and one of encoding.
    constexpr int kHeader = 7;
    if (frame.size() < kHeader || quint8(frame[0]) != 3)
        return std::nullopt;
    int sizes[5];
    int total = kHeader;
    for (int i = 0; i < 5; ++i) {
        // The casts keep lengths above 127 from turning negative where char is signed.
        sizes[i] = quint8(frame[1 + i]);
        total += sizes[i];
    }
    const quint8 encoding = quint8(frame[6]);
    // The size is checked before any text is sliced. With lengths 1, 1, 10, 1 and 0 the total is 7
    // + 13 = 20, so the frame needs 20 bytes and the payload starts at byte 20.
    if (frame.size() < total || encoding != 1) // only JSON payloads are relayed
        return std::nullopt;
    QString texts[5];
    int offset = kHeader;
    for (int i = 0; i < 5; ++i) {
        texts[i] = QString::fromUtf8(frame.mid(offset, sizes[i]));
        offset += sizes[i];
    }
    const auto inner = tryParseJson(frame.mid(offset));
    if (!inner)
        return std::nullopt;
    // Wrapped in the same envelope a text broadcast carries, so onMessage can relay both alike.
    // The metadata text is stepped over but not passed on.
    Json payload = Json::object();
    payload["type"] = "broadcast";
    payload["event"] = toStd(texts[3]);
    payload["payload"] = *inner;
    Json message = Json::object();
    message["join_ref"] = texts[0].isEmpty() ? Json() : Json(toStd(texts[0]));
    message["ref"] = texts[1].isEmpty() ? Json() : Json(toStd(texts[1]));
    message["topic"] = toStd(texts[2]);
    message["event"] = "broadcast";
    message["payload"] = payload;
    return message;
}

// Chat topics are named here and not in the tenant table because a participant check, not a
// tenant, decides who may join them.
bool isServerTopic(const QString& topic)
{
    return personalOwner(topic) >= 0 || tenantTopicRule(topic) || topic.startsWith(QLatin1String("chat:"));
}

} // namespace

RealtimeHub::RealtimeHub(Sessions& sessions, QObject* parent) : QObject(parent), m_sessions(sessions)
{
    // Expiry is polled, so a topic can outlive its token by about a quarter of a second; the
    // hasExpired checks at each broadcast cover that gap.
    m_expiryTimer.setInterval(250);
    connect(&m_expiryTimer, &QTimer::timeout, this, &RealtimeHub::closeExpired);
    m_expiryTimer.start();
}

RealtimeHub::~RealtimeHub()
{
    for (auto& [raw, connection] : m_connections) {
        // Disconnected first, so that abort() cannot trigger the handler that erases from
        // m_connections while this loop walks it.
        connection.socket->disconnect(this);
        connection.socket->abort();
    }
}

void RealtimeHub::accept(std::unique_ptr<QWebSocket> socket)
{
    if (!socket)
        return;
    if (socket->requestUrl().path() != QStringLiteral("/realtime/v1/websocket")) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("unknown websocket path"));
        // Ownership is released to the event loop; otherwise the unique_ptr would delete the
        // socket on return, right after the close was begun.
        socket.release()->deleteLater();
        return;
    }
    const QString vsn = QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("vsn"));
    if (!vsn.isEmpty() && vsn != QLatin1String("1.0.0") && vsn != QLatin1String("2.0.0")) {
        socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("unsupported vsn"));
        socket.release()->deleteLater();
        return;
    }
    QWebSocket* raw = socket.get();
    socket->setMaxAllowedIncomingMessageSize(kMaxMessageBytes);
    connect(raw, &QWebSocket::textMessageReceived, this, [this, raw](const QString& text) { onText(raw, text); });
    connect(raw, &QWebSocket::binaryMessageReceived, this,
            [this, raw](const QByteArray& frame) { onBinary(raw, frame); });
    connect(raw, &QWebSocket::disconnected, this, [this, raw] {
        // The socket is emitting this signal, so it must not be deleted here. It is released
        // before the erase, which would otherwise destroy it through the unique_ptr.
        auto it = m_connections.find(raw);
        if (it == m_connections.end())
            return;
        it->second.socket.release()->deleteLater();
        m_connections.erase(it);
    });
    Connection& connection = m_connections[raw];
    connection.socket = std::move(socket);
    // Left at 0, this would make the next timer run close the new socket as silent.
    connection.lastHeardMs = QDateTime::currentMSecsSinceEpoch();
    connection.arrays = vsn == QLatin1String("2.0.0");
}

void RealtimeHub::send(Connection& connection, const QString& topic, const QString& event, const Json& payload,
                       const Json& ref, const Json& joinRef)
{
    if (connection.arrays) {
        connection.socket->sendTextMessage(dumpJsonString(Json::array({joinRef, ref, toStd(topic), toStd(event), payload})));
        return;
    }
    Json message = Json::object();
    message["topic"] = topic;
    message["event"] = event;
    message["payload"] = payload;
    message["ref"] = ref;
    message["join_ref"] = joinRef;
    connection.socket->sendTextMessage(dumpJsonString(message));
}

void RealtimeHub::reply(Connection& connection, const Json& message, const QString& status, const Json& response)
{
    Json payload = Json::object();
    payload["status"] = status;
    payload["response"] = response;
    // Both references are echoed so the client can match the answer to its request; an absent one
    // is sent as null.
    const Json ref = message.contains("ref") ? message["ref"] : Json();
    const Json joinRef = message.contains("join_ref") ? message["join_ref"] : Json();
    send(connection, jsonString(message, "topic"), QStringLiteral("phx_reply"), payload, ref, joinRef);
}

// The checks run from token to owner, tenant and role, then chat membership, and the first failure
// is returned. *userId is set once the token verifies, even if a later check refuses. A topic that
// matches no rule is open to any valid token.
QString RealtimeHub::joinRefusal(const QString& topic, const QString& token, qint64* userId)
{
    const auto caller = m_sessions.verify(token);
    if (!caller)
        return QStringLiteral("Unauthorized: a valid access token is required");
    *userId = caller->userId;
    const qint64 owner = personalOwner(topic);
    if (owner >= 0 && owner != caller->userId)
        return QStringLiteral("Unauthorized: this topic belongs to another user");
    if (const TenantTopicRule* rule = tenantTopicRule(topic)) {
        const QString tenant = topic.mid(int(qstrlen(rule->prefix)));
        if (tenant != caller->tenant)
            return QStringLiteral("Unauthorized: this topic belongs to another tenant");
        // Refuses when the role match equals everyKindBut. For "po-claims:" a buyer gives false ==
        // false and is refused; for "broadcast-buyer:" a seller gives true == true and is refused,
        // while an admin gives false == true and passes.
        if (rule->kind && (caller->kind == QLatin1String(rule->kind)) == rule->everyKindBut)
            return QStringLiteral("Unauthorized: this topic is not for your role");
    }
    if (topic.startsWith(QLatin1String("chat:"))) {
        const QString channel = topic.mid(5);
        if (!m_chatParticipant || !m_chatParticipant(channel, *caller))
            return QStringLiteral("Unauthorized: not a participant of this chat");
    }
    return QString();
}

void RealtimeHub::onText(QWebSocket* socket, const QString& text)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    // Set before parsing, so even a malformed message counts as a sign of life.
    it->second.lastHeardMs = QDateTime::currentMSecsSinceEpoch();
    const auto parsed = tryParseJson(text);
    const auto message = parsed ? realtimeMessageObject(*parsed) : std::nullopt;
    if (!message || !(*message)["payload"].is_object()) {
        qCDebug(lcDevRealtime) << "dropped a malformed message";
        return;
    }
    onMessage(it->second, *message);
}

void RealtimeHub::onBinary(QWebSocket* socket, const QByteArray& frame)
{
    auto it = m_connections.find(socket);
    if (it == m_connections.end())
        return;
    it->second.lastHeardMs = QDateTime::currentMSecsSinceEpoch();
    const auto message = realtimeBinaryBroadcast(frame);
    if (!message) {
        qCDebug(lcDevRealtime) << "dropped a binary frame that is not a JSON broadcast";
        return;
    }
    onMessage(it->second, *message);
}

// Ends one membership from the server's side: a system error with the reason, then phx_close.
// `fullTopic` must not refer to the map's own key, because the erase destroys that key before the
// two sends use it.
void RealtimeHub::closeTopic(Connection& connection, const QString& fullTopic, const QString& reason)
{
    auto member = connection.topics.find(fullTopic);
    if (member == connection.topics.end())
        return;
    // Copied out because the erase invalidates the member.
    const Json joinRef = toStd(member->second.joinRef);
    connection.topics.erase(member);
    send(connection, fullTopic, QStringLiteral("system"),
         Json{{"status", "error"}, {"extension", "system"}, {"message", toStd(reason)}}, Json(), joinRef);
    send(connection, fullTopic, QStringLiteral("phx_close"), Json::object(), Json(), joinRef);
}

bool RealtimeHub::hasExpired(const Member& member)
{
    // Compared in seconds; a token counts as expired from its "exp" second on, and 0 means it does
    // not expire.
    return member.expiresAt > 0 && member.expiresAt <= QDateTime::currentSecsSinceEpoch();
}

void RealtimeHub::closeExpired()
{
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 now = nowMs / 1000;
    for (auto& [raw, connection] : m_connections) {
        // The entry stays until the socket reports its disconnect, and the flag keeps later runs
        // from closing it again.
        if (connection.closing)
            continue;
        if (nowMs - connection.lastHeardMs > m_heartbeatTimeoutMs) {
            // The disconnected signal removes the connection later.
            connection.closing = true;
            // With no topics left, the closing connection is passed over by broadcasts.
            connection.topics.clear();
            connection.socket->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("heartbeat timeout"));
            continue;
        }
        // Collected first, because closeTopic erases from the map this loop walks.
        QStringList expired;
        for (const auto& [fullTopic, member] : connection.topics) {
            if (member.expiresAt > 0 && member.expiresAt <= now)
                expired << fullTopic;
        }
        for (const QString& fullTopic : expired) {
            // Read before closeTopic removes the member: an expiry of 1000 seen at 1003 reports 3
            // seconds.
            const qint64 ago = now - connection.topics[fullTopic].expiresAt;
            closeTopic(connection, fullTopic, QStringLiteral("Token has expired %1 seconds ago").arg(ago));
        }
    }
}

void RealtimeHub::onMessage(Connection& connection, const Json& message)
{
    QWebSocket* socket = connection.socket.get();
    const QString fullTopic = jsonString(message, "topic");
    const QString event = jsonString(message, "event");
    const Json& payload = message["payload"];

    // The heartbeat has its own topic and needs no join. The time last heard was already set by
    // the caller, so the reply is all that is left to do.
    if (fullTopic == QStringLiteral("phoenix")) {
        if (event == QStringLiteral("heartbeat"))
            reply(connection, message, QStringLiteral("ok"), Json::object());
        return;
    }
    if (!fullTopic.startsWith(kPrefix) || fullTopic.size() == kPrefix.size()) {
        reply(connection, message, QStringLiteral("error"), Json{{"reason", "unknown topic"}});
        return;
    }
    const QString topic = fullTopic.mid(kPrefix.size());

    if (event == QStringLiteral("phx_join")) {
        qint64 userId = 0;
        const QString refusal = joinRefusal(topic, jsonString(payload, "access_token"), &userId);
        if (!refusal.isEmpty()) {
            reply(connection, message, QStringLiteral("error"), Json{{"reason", refusal}});
            return;
        }
        const QString token = jsonString(payload, "access_token");
        // Joining again replaces the member, with its new join reference and expiry. A refused
        // join returns earlier and leaves an existing membership as it was.
        connection.topics[fullTopic] =
            Member{jsonString(message, "join_ref", jsonString(message, "ref")), userId, m_sessions.expiryOf(token)};
        reply(connection, message, QStringLiteral("ok"), Json{{"postgres_changes", Json::array()}});
        return;
    }
    auto member = connection.topics.find(fullTopic);
    if (member == connection.topics.end()) {
        reply(connection, message, QStringLiteral("error"), Json{{"reason", "not joined"}});
        return;
    }
    if (event == QStringLiteral("phx_leave")) {
        connection.topics.erase(member);
        reply(connection, message, QStringLiteral("ok"), Json::object());
        return;
    }
    if (event == QStringLiteral("access_token")) {
        qint64 userId = 0;
        // A pushed token goes through the full join check again, so a changed role or tenant takes
        // effect here. It must also belong to the user who joined. Success sends no reply; failure
        // closes the topic.
        const QString refusal = joinRefusal(topic, jsonString(payload, "access_token"), &userId);
        if (refusal.isEmpty() && userId == member->second.userId) {
            member->second.expiresAt = m_sessions.expiryOf(jsonString(payload, "access_token"));
            return;
        }
        closeTopic(connection, fullTopic, refusal.isEmpty() ? QStringLiteral("token belongs to another user") : refusal);
        return;
    }
    if (event == QStringLiteral("broadcast")) {
        if (isServerTopic(topic)) {
            reply(connection, message, QStringLiteral("error"), Json{{"reason", "clients cannot broadcast on this topic"}});
            return;
        }
        if (hasExpired(member->second)) {
            // Closes the sender's topic at once instead of waiting for the timer, and drops the
            // message. This may erase `member`, so it must not be used afterwards.
            closeExpired();
            return;
        }
        for (auto& [raw, other] : m_connections) {
            // The sender gets no copy of its own message and no reply. The others receive the
            // payload unchanged, each with the join reference of its own membership.
            if (raw == socket)
                continue;
            if (auto joined = other.topics.find(fullTopic); joined != other.topics.end() && !hasExpired(joined->second))
                send(other, fullTopic, QStringLiteral("broadcast"), payload, Json(), toStd(joined->second.joinRef));
        }
        return;
    }
    reply(connection, message, QStringLiteral("error"), Json{{"reason", "unknown event"}});
}

void RealtimeHub::broadcast(const QString& topic, const QString& event, const Json& payload)
{
    const QString fullTopic = kPrefix + topic;
    // The same envelope a client broadcast carries, so members read both alike.
    Json envelope = Json::object();
    envelope["type"] = "broadcast";
    envelope["event"] = event;
    envelope["payload"] = payload;
    int members = 0;
    for (auto& [raw, connection] : m_connections) {
        // A member whose token ran out hears nothing more; the expiry timer closes its topic.
        if (auto joined = connection.topics.find(fullTopic); joined != connection.topics.end() && !hasExpired(joined->second)) {
            send(connection, fullTopic, QStringLiteral("broadcast"), envelope, Json(), toStd(joined->second.joinRef));
            ++members;
        }
    }
    // Traced after the loop, so the time follows the last send; a topic without members is still
    // recorded, with a count of 0.
    if (m_trace)
        m_trace(QByteArray::number(monotonicNanoseconds()) + " ws-send " + topic.toUtf8() + ' ' + event.toUtf8() + ' '
                + QByteArray::number(members));
}

} // namespace ferrolyn::devbackend
