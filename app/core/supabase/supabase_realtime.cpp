/*
 * Speaks the Phoenix channel protocol over one web socket shared by all channels of a client. A
 * join goes out through push, which opens the socket on demand and queues frames until onConnected
 * flushes them. Incoming frames pass through onTextMessage, which picks channels by topic and join
 * reference and calls their handle. The client holds its channels weakly, so whoever asked for one
 * has to keep it alive. A lost or timed-out socket ends in onSocketGone, which fails the open
 * channels; the next push then opens a new socket.
 */
#include "core/supabase/supabase_realtime.h"

#include "core/supabase/supabase_log.h"

#include <QUrlQuery>
#include <QWebSocket>

#include <algorithm>

namespace ferrolyn {

namespace {
// Used on the wire only: a channel with topic "room" sends "realtime:room", and onTextMessage cuts
// the prefix off again before comparing.
const QString kTopicPrefix = QStringLiteral("realtime:");

// An object with room for its members: each time an ordered object grows it
// copies the members it holds, nested objects and all.
Json objectWithRoomFor(std::size_t members)
{
    Json object = Json::object();
    object.get_ref<Json::object_t&>().reserve(members);
    return object;
}
}

QString realtimeSubscribeStatusName(RealtimeSubscribeStatus status)
{
    switch (status) {
    case RealtimeSubscribeStatus::subscribed: return QStringLiteral("SUBSCRIBED");
    case RealtimeSubscribeStatus::channelError: return QStringLiteral("CHANNEL_ERROR");
    case RealtimeSubscribeStatus::closed: return QStringLiteral("CLOSED");
    case RealtimeSubscribeStatus::timedOut: return QStringLiteral("TIMED_OUT");
    }
    return QString();
}

QUrl realtimeEndpointFor(const QUrl& projectUrl)
{
    QUrl url = projectUrl;
    // Any scheme other than http, even an empty one, becomes wss.
    url.setScheme(projectUrl.scheme() == QStringLiteral("http") ? QStringLiteral("ws") : QStringLiteral("wss"));
    QString base = url.path();
    // Trailing slashes go first to avoid a double one: "/base/" becomes
    // "/base/realtime/v1/websocket".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    url.setPath(base + QStringLiteral("/realtime/v1/websocket"));
    return url;
}

// ---- channel ---------------------------------------------------------------

RealtimeChannel::RealtimeChannel(RealtimeClient* client, QString topic, bool isPrivate)
    : m_client(client), m_topic(std::move(topic)), m_private(isPrivate)
{
}

// Several listeners may share an event name; they run in the order they were added.
void RealtimeChannel::onBroadcast(const QString& event, BroadcastListener listener)
{
    m_listeners.emplace_back(event, std::move(listener));
}

void RealtimeChannel::subscribe(StatusCallback callback)
{
    m_callback = std::move(callback);
    if (!m_client) {
        fail(RealtimeSubscribeStatus::channelError, RealtimeError{RealtimeError::Kind::socket, "client is gone"});
        return;
    }
    // State and reference are set before the join goes out, because handle accepts a reply only
    // while joining and only with this reference. A fresh reference for each join also tells late
    // answers to an earlier join apart.
    m_state = State::joining;
    m_joinRef = m_client->nextRef();
    // A weak pointer keeps a pending timer from prolonging the channel's life.
    std::weak_ptr<RealtimeChannel> weak = weak_from_this();
    m_joinTimer = m_client->m_scheduler.callLater(m_client->options().joinTimeoutMs, [weak] {
        if (auto self = weak.lock(); self && self->m_state == State::joining) {
            // The server may still complete a join the client has given up on, so it is told to
            // leave under the same join reference.
            if (self->m_client)
                self->m_client->push(kTopicPrefix + self->m_topic, "phx_leave", Json::object(),
                                     self->m_client->nextRef(), self->m_joinRef);
            self->fail(RealtimeSubscribeStatus::timedOut, std::nullopt);
        }
    });
    sendJoin();
}

void RealtimeChannel::sendJoin()
{
    Json config = objectWithRoomFor(4);
    // With both flags false the server neither acknowledges this client's broadcasts nor echoes
    // them back.
    config["broadcast"] = Json{{"ack", false}, {"self", false}};
    config["presence"] = Json{{"key", ""}, {"enabled", false}};
    config["postgres_changes"] = Json::array();
    config["private"] = m_private;
    Json payload = objectWithRoomFor(2);
    payload["config"] = std::move(config);
    // Read at every join, so joining again after a failure picks up the current token.
    payload["access_token"] = m_client->currentToken();
    // The join reference is sent both as ref and as join_ref, since the reply echoes ref and
    // handle compares that with m_joinRef.
    m_client->push(kTopicPrefix + m_topic, "phx_join", std::move(payload), m_joinRef, m_joinRef);
}

void RealtimeChannel::unsubscribe()
{
    // Only an open channel has something to leave on the server; a closed or errored one is just
    // forgotten.
    const bool open = m_state == State::joining || m_state == State::joined;
    m_joinTimer.cancel();
    if (open && m_client)
        m_client->push(kTopicPrefix + m_topic, "phx_leave", Json::object(), m_client->nextRef(), m_joinRef);
    // Only RealtimeClient::channel adds to the client's list, so joining again after this needs a
    // new channel object.
    if (m_client)
        m_client->forget(this);
    const bool hadCallback = static_cast<bool>(m_callback);
    m_state = State::closed;
    if (hadCallback) {
        // The callback is taken out before it runs, so a nested unsubscribe finds none and closed
        // is reported once.
        auto callback = std::exchange(m_callback, {});
        callback(RealtimeSubscribeStatus::closed, std::nullopt);
    }
}

// Unlike unsubscribe, this keeps the callback and the place in the client's list, so the owner can
// call subscribe again on the same object. The state is set before the report, so the callback may
// do that right away.
void RealtimeChannel::fail(RealtimeSubscribeStatus status, std::optional<RealtimeError> error)
{
    m_joinTimer.cancel();
    m_state = status == RealtimeSubscribeStatus::closed ? State::closed : State::errored;
    report(status, std::move(error));
}

void RealtimeChannel::report(RealtimeSubscribeStatus status, std::optional<RealtimeError> error)
{
    if (m_callback) {
        auto callback = m_callback; // the callback may unsubscribe this channel
        callback(status, std::move(error));
    }
}

void RealtimeChannel::handle(const QString& event, const Json& payload, const QString& ref)
{
    // A callback may drop the owner's last reference, so this one keeps the object alive until the
    // method returns.
    auto keepAlive = shared_from_this();
    if (event == QStringLiteral("phx_reply")) {
        // Only the answer to the current join matters. With a join reference of "1", a reply to a
        // token push with ref "2" is ignored, and so is a join reply that comes after the
        // time-out.
        if (m_state != State::joining || ref != m_joinRef)
            return;
        const QString status = jsonString(payload, "status");
        m_joinTimer.cancel();
        if (status == QStringLiteral("ok")) {
            m_state = State::joined;
            report(RealtimeSubscribeStatus::subscribed, std::nullopt);
            return;
        }
        // The text is taken from "reason", then from "message"; with neither, a status of "error"
        // gives "join refused (error)".
        QString reason;
        if (auto it = payload.find("response"); it != payload.end() && it->is_object())
            reason = jsonString(*it, "reason", jsonString(*it, "message"));
        if (reason.isEmpty())
            reason = QStringLiteral("join refused (%1)").arg(status);
        fail(RealtimeSubscribeStatus::channelError, RealtimeError{RealtimeError::Kind::server, reason});
        return;
    }
    // Late frames after a failure or a leave stop here, so an ended channel does not report a
    // second error.
    if (m_state != State::joined && m_state != State::joining)
        return;
    if (event == QStringLiteral("broadcast")) {
        if (m_state != State::joined)
            return;
        const QString name = jsonString(payload, "event");
        // Walks a copy, because a listener may call onBroadcast and reallocate the vector. One
        // added that way first hears the next event.
        const auto listeners = m_listeners;
        for (const auto& [wanted, listener] : listeners) {
            if (wanted == name)
                listener(payload);
        }
    } else if (event == QStringLiteral("system")) {
        if (jsonString(payload, "status") == QStringLiteral("error"))
            fail(RealtimeSubscribeStatus::channelError,
                 RealtimeError{RealtimeError::Kind::server, jsonString(payload, "message")});
    } else if (event == QStringLiteral("phx_error")) {
        fail(RealtimeSubscribeStatus::channelError,
             RealtimeError{RealtimeError::Kind::channelError, QStringLiteral("channel error")});
    } else if (event == QStringLiteral("phx_close")) {
        fail(RealtimeSubscribeStatus::closed, std::nullopt);
    }
}

// ---- client ----------------------------------------------------------------

RealtimeClient::RealtimeClient(RealtimeClientOptions options, Scheduler& scheduler, TokenSource accessToken,
                               QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_scheduler(scheduler), m_tokenSource(std::move(accessToken))
{
}

RealtimeClient::~RealtimeClient()
{
    // Timers and signals are cut before the abort: their handlers use this object, and abort can
    // emit disconnected. Channels get no report; their QPointer to the client turns null.
    m_heartbeatTimer.cancel();
    m_connectTimer.cancel();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

// Two calls with the same topic give two independent channels, each with its own join.
std::shared_ptr<RealtimeChannel> RealtimeClient::channel(const QString& topic, bool isPrivate)
{
    std::shared_ptr<RealtimeChannel> channel(new RealtimeChannel(this, topic, isPrivate));
    // A channel can be dropped without unsubscribe, so expired entries are also cleared here.
    std::erase_if(m_channels, [](const auto& w) { return w.expired(); });
    m_channels.push_back(channel);
    return channel;
}

// Joins, leaves, token pushes and heartbeats share this counter, which starts at "1" and is not
// reset with a new socket, so a reference is not reused within a client.
QString RealtimeClient::nextRef()
{
    return QString::number(++m_ref);
}

QString RealtimeClient::currentToken() const
{
    // A token from setAuth wins over the token source, and the API key comes last. An empty string
    // counts as no token at each step.
    if (m_token && !m_token->isEmpty())
        return *m_token;
    if (m_tokenSource) {
        const QString token = m_tokenSource();
        if (!token.isEmpty())
            return token;
    }
    return m_options.apiKey;
}

void RealtimeClient::setAuth(const QString& token)
{
    m_token = token;
    const auto channels = m_channels;
    for (const auto& weak : channels) {
        auto channel = weak.lock();
        if (!channel || channel->state() != RealtimeChannel::State::joined)
            continue;
        Json payload = Json::object();
        payload["access_token"] = currentToken();
        push(kTopicPrefix + channel->topic(), "access_token", std::move(payload), nextRef(), channel->m_joinRef);
    }
}

bool RealtimeClient::isConnected() const
{
    return m_open;
}

void RealtimeClient::disconnectSocket()
{
    if (m_socket)
        onSocketGone(QStringLiteral("socket closed by the client"));
}

void RealtimeClient::push(const QString& topic, const QString& event, Json payload, const QString& ref,
                          const QString& joinRef)
{
    Json message = objectWithRoomFor(5);
    message["topic"] = topic;
    message["event"] = event;
    message["payload"] = std::move(payload);
    message["ref"] = ref;
    // Heartbeats belong to no channel and pass an empty reference, which leaves the field out.
    if (!joinRef.isEmpty())
        message["join_ref"] = joinRef;
    const QString text = dumpJsonString(message);
    ensureSocket();
    if (m_open)
        m_socket->sendTextMessage(text);
    else
        m_outbox.push_back(text);
}

void RealtimeClient::ensureSocket()
{
    // A socket that is still connecting counts too, so several joins share one handshake.
    if (m_socket)
        return;
    m_socket = std::make_unique<QWebSocket>();
    m_socket->setMaxAllowedIncomingMessageSize(quint64(m_options.maxIncomingMessageBytes));
    m_socket->setMaxAllowedIncomingFrameSize(quint64(m_options.maxIncomingMessageBytes));
    connect(m_socket.get(), &QWebSocket::connected, this, &RealtimeClient::onConnected);
    connect(m_socket.get(), &QWebSocket::textMessageReceived, this, &RealtimeClient::onTextMessage);
    connect(m_socket.get(), &QWebSocket::disconnected, this,
            [this] { onSocketGone(QStringLiteral("socket closed")); });
    // One failure can raise both error and disconnected; the first to arrive runs onSocketGone,
    // which cuts these connections, so the second has no effect.
    connect(m_socket.get(), qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            [this](QAbstractSocket::SocketError) { onSocketGone(m_socket ? m_socket->errorString() : QString()); });
    m_connectTimer = m_scheduler.callLater(m_options.connectTimeoutMs, [this] {
        if (m_socket && !m_open)
            onSocketGone(QStringLiteral("connect timed out"));
    });
    if (!m_options.openSocket)
        return;
    QUrl url = m_options.endpoint;
    QUrlQuery query(url);
    query.addQueryItem(QStringLiteral("apikey"), m_options.apiKey);
    query.addQueryItem(QStringLiteral("vsn"), QStringLiteral("1.0.0"));
    url.setQuery(query);
    m_socket->open(url);
}

void RealtimeClient::onConnected()
{
    m_connectTimer.cancel();
    m_open = true;
    m_pendingHeartbeat.reset();
    // Emptied before sending, so no frame goes out twice. The order of the pushes is kept, which
    // puts a join ahead of its own leave.
    auto outbox = std::exchange(m_outbox, {});
    for (const auto& text : outbox)
        m_socket->sendTextMessage(text);
    m_heartbeatTimer = m_scheduler.callEvery(m_options.heartbeatIntervalMs, [this] { sendHeartbeat(); });
}

void RealtimeClient::sendHeartbeat()
{
    if (!m_open)
        return;
    // The previous heartbeat had one whole interval to be answered. At 25000 ms, one sent at 25 s
    // and still open at 50 s closes the socket.
    if (m_pendingHeartbeat) {
        qCDebug(lcSupabase).noquote() << "[REALTIME] heartbeat not answered, closing the socket";
        onSocketGone(QStringLiteral("heartbeat timeout"));
        return;
    }
    m_pendingHeartbeat = nextRef();
    push(QStringLiteral("phoenix"), QStringLiteral("heartbeat"), Json::object(), *m_pendingHeartbeat, QString());
}

void RealtimeClient::onTextMessage(const QString& text)
{
    // Text that is not a JSON object is dropped and the socket stays open.
    const auto parsed = tryParseJson(text);
    if (!parsed || !parsed->is_object())
        return;
    const Json& message = *parsed;
    const QString topic = jsonString(message, "topic");
    const QString event = jsonString(message, "event");
    const QString ref = jsonToText(message.value("ref", Json()));
    const QString joinRef = jsonToText(message.value("join_ref", Json()));
    // Read where it is: a copy would duplicate the whole payload of every frame.
    static const Json noPayload = Json::object();
    const auto found = message.find("payload");
    const Json& payload = found != message.end() ? *found : noPayload;

    // Only a reply with the pending reference clears the heartbeat; other frames on this topic are
    // ignored.
    if (topic == QStringLiteral("phoenix")) {
        if (event == QStringLiteral("phx_reply") && m_pendingHeartbeat && ref == *m_pendingHeartbeat)
            m_pendingHeartbeat.reset();
        return;
    }
    if (!topic.startsWith(kTopicPrefix))
        return;
    const QString plain = topic.mid(kTopicPrefix.size());
    // Walks a copy, because handle runs callbacks that may add or forget channels.
    const auto channels = m_channels;
    for (const auto& weak : channels) {
        auto channel = weak.lock();
        if (!channel || channel->topic() != plain)
            continue;
        // After a new join has moved the reference from "1" to "5", a late phx_close for "1" must
        // not close the channel. Frames without a join reference reach every channel of the topic.
        if (!joinRef.isEmpty() && channel->m_joinRef != joinRef)
            continue;
        channel->handle(event, payload, ref);
    }
}

void RealtimeClient::onSocketGone(const QString& reason)
{
    if (!m_socket)
        return;
    m_heartbeatTimer.cancel();
    m_connectTimer.cancel();
    m_pendingHeartbeat.reset();
    m_open = false;
    // Queued frames belong to joins that fail below; on the next socket they would join channels
    // nobody waits for.
    m_outbox.clear();
    // Drop the socket first: channel callbacks may open a new one.
    QWebSocket* socket = m_socket.release();
    // Signals are cut before abort, which could otherwise re-enter this method. deleteLater is
    // needed because the call may come from one of the socket's own signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
    qCDebug(lcSupabase).noquote() << "[REALTIME] socket gone:" << reason;

    const auto channels = m_channels;
    for (const auto& weak : channels) {
        auto channel = weak.lock();
        if (!channel)
            continue;
        // The state is read at each turn, so a channel that an earlier callback has unsubscribed
        // is passed over.
        if (channel->state() == RealtimeChannel::State::joining || channel->state() == RealtimeChannel::State::joined)
            channel->fail(RealtimeSubscribeStatus::channelError, RealtimeError{RealtimeError::Kind::socket, reason});
    }
}

void RealtimeClient::forget(RealtimeChannel* channel)
{
    std::erase_if(m_channels, [channel](const auto& w) {
        auto locked = w.lock();
        return !locked || locked.get() == channel;
    });
}

} // namespace ferrolyn
