#pragma once

// Realtime broadcast channels of the hosted backend: the Phoenix channel
// protocol (JSON, vsn 1.0.0) over one QWebSocket. Channels join as private
// channels with the signed-in user's access token, receive broadcast events,
// report their subscribe status and take a new access token while joined.
// The client never re-joins by itself: a dropped socket reports a channel error
// to every open channel and the owner decides when to try again.

#include "core/utils/clock.h"
#include "core/utils/json.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class QWebSocket;

namespace ferrolyn {

enum class RealtimeSubscribeStatus { subscribed, channelError, closed, timedOut };

QString realtimeSubscribeStatusName(RealtimeSubscribeStatus status);

struct RealtimeError {
    enum class Kind {
        socket,       // the web socket failed or closed under the channel
        closeEvent,   // the socket's close event
        channelError, // the server's phx_error for the channel
        server,       // an error the server sent: join refused, system error
    };
    Kind kind = Kind::server;
    QString message;

    bool isTransport() const { return kind != Kind::server; }
    QString text() const { return message; }
};

struct RealtimeClientOptions {
    // ws(s)://host/realtime/v1/websocket
    QUrl endpoint;
    QString apiKey;
    std::int64_t heartbeatIntervalMs = 25'000;
    std::int64_t joinTimeoutMs = 10'000;
    // A socket whose handshake has not completed by then is dropped (its
    // channels report a socket error, so their owner tries again).
    std::int64_t connectTimeoutMs = 10'000;
    // Larger incoming messages close the socket.
    qint64 maxIncomingMessageBytes = 1024 * 1024;
    // False makes the socket but never opens it: outgoing frames wait in the
    // outbox and incoming ones arrive only through receiveTextFrame.
    bool openSocket = true;
};

// The realtime endpoint of a project URL: https -> wss, http -> ws.
QUrl realtimeEndpointFor(const QUrl& projectUrl);

class RealtimeClient;

class RealtimeChannel : public std::enable_shared_from_this<RealtimeChannel> {
public:
    using BroadcastListener = std::function<void(const Json& payload)>;
    using StatusCallback = std::function<void(RealtimeSubscribeStatus, std::optional<RealtimeError>)>;

    enum class State { closed, joining, joined, errored };

    const QString& topic() const { return m_topic; }
    State state() const { return m_state; }

    // Registers a listener for a broadcast event; call before `subscribe`.
    void onBroadcast(const QString& event, BroadcastListener listener);
    // Joins the channel; `callback` receives every status until it is left.
    void subscribe(StatusCallback callback);
    // Leaves the channel; reports `closed` once.
    void unsubscribe();

private:
    friend class RealtimeClient;
    RealtimeChannel(RealtimeClient* client, QString topic, bool isPrivate);

    void handle(const QString& event, const Json& payload, const QString& ref);
    void fail(RealtimeSubscribeStatus status, std::optional<RealtimeError> error);
    void report(RealtimeSubscribeStatus status, std::optional<RealtimeError> error);
    void sendJoin();

    QPointer<RealtimeClient> m_client;
    QString m_topic;
    bool m_private;
    State m_state = State::closed;
    QString m_joinRef;
    std::vector<std::pair<QString, BroadcastListener>> m_listeners;
    StatusCallback m_callback;
    TimerHandle m_joinTimer;
};

class RealtimeClient : public QObject {
    Q_OBJECT
public:
    using TokenSource = std::function<QString()>;

    // `accessToken` gives the token a join sends; empty means the API key.
    RealtimeClient(RealtimeClientOptions options, Scheduler& scheduler, TokenSource accessToken,
                   QObject* parent = nullptr);
    ~RealtimeClient() override;

    std::shared_ptr<RealtimeChannel> channel(const QString& topic, bool isPrivate = true);

    // Sends a new access token to every joined channel (and uses it for later joins).
    void setAuth(const QString& token);

    bool isConnected() const;
    // Closes the socket; open channels report a channel error.
    void disconnectSocket();

    const RealtimeClientOptions& options() const { return m_options; }

    // One text frame as the socket delivers it: decoded and handed to its
    // channel. The socket's own handler; the fuzz target feeds frames here.
    void receiveTextFrame(const QString& text) { onTextMessage(text); }

private:
    friend class RealtimeChannel;

    QString nextRef();
    QString currentToken() const;
    void push(const QString& topic, const QString& event, Json payload, const QString& ref,
              const QString& joinRef);
    void ensureSocket();
    void onConnected();
    void onTextMessage(const QString& text);
    void onSocketGone(const QString& reason);
    void sendHeartbeat();
    void forget(RealtimeChannel* channel);

    RealtimeClientOptions m_options;
    Scheduler& m_scheduler;
    TokenSource m_tokenSource;
    std::optional<QString> m_token;
    std::unique_ptr<QWebSocket> m_socket;
    bool m_open = false;
    std::vector<QString> m_outbox;
    std::uint64_t m_ref = 0;
    std::optional<QString> m_pendingHeartbeat;
    TimerHandle m_heartbeatTimer;
    TimerHandle m_connectTimer;
    std::vector<std::weak_ptr<RealtimeChannel>> m_channels;
};

} // namespace ferrolyn
