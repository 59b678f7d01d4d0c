#pragma once

// The realtime endpoint: Phoenix channel protocol over websocket. Joins need a
// valid access token; a personal topic ("user:", "saved-search:" + tenant + ":"
// + user id) only that user's; the offer, broadcast and role-broadcast topics
// ("po-claims:", "broadcast:", "broadcast-seller:", "broadcast-buyer:",
// "catalog-update:", "buyer-pickup:", "video-library:" + tenant) only the
// tenant's users (of that role, where one is named); a chat topic ("chat:" +
// channel) only its participants. Server topics take no client broadcasts.
// Both serializer versions are spoken, chosen by the socket's "vsn": 1.0.0
// (JSON objects) and 2.0.0 (JSON arrays [join_ref, ref, topic, event,
// payload], client broadcasts as binary frames). A joined topic closes when
// the member's access token expires, unless a fresh token was pushed.

#include "core/utils/json.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

class QWebSocket;

namespace ferrolyn::devbackend {

class Sessions;
struct Caller;

class RealtimeHub : public QObject {
    Q_OBJECT
public:
    explicit RealtimeHub(Sessions& sessions, QObject* parent = nullptr);
    ~RealtimeHub() override;

    // Takes an upgraded connection; one not on the realtime path is closed.
    void accept(std::unique_ptr<QWebSocket> socket);
    // Sends a server broadcast to every member of the topic (without "realtime:").
    void broadcast(const QString& topic, const QString& event, const Json& payload);
    // Who may join "chat:" + channel; without a check nobody may.
    using ChatParticipantCheck = std::function<bool(const QString& channel, const Caller& caller)>;
    void setChatParticipantCheck(ChatParticipantCheck check) { m_chatParticipant = std::move(check); }
    // A socket silent for this long (no heartbeat, no message) is closed.
    void setHeartbeatTimeout(int seconds) { m_heartbeatTimeoutMs = qint64(seconds) * 1000; }
    // Receives a line for each server broadcast sent ("<ns> ws-send <topic> <event> <members>").
    using Trace = std::function<void(const QByteArray& line)>;
    void setTrace(Trace trace) { m_trace = std::move(trace); }

private:
    struct Member {
        QString joinRef;
        qint64 userId = 0;
        qint64 expiresAt = 0; // the access token's "exp"
    };
    struct Connection {
        std::unique_ptr<QWebSocket> socket;
        bool arrays = false; // serializer 2.0.0
        qint64 lastHeardMs = 0;
        bool closing = false;
        std::map<QString, Member> topics; // full topic ("realtime:...") -> member
    };

    void onText(QWebSocket* socket, const QString& text);
    void onBinary(QWebSocket* socket, const QByteArray& frame);
    void onMessage(Connection& connection, const Json& message);
    // Closes every joined topic whose token has expired, and silent sockets.
    void closeExpired();
    static bool hasExpired(const Member& member);
    void closeTopic(Connection& connection, const QString& fullTopic, const QString& reason);
    void reply(Connection& connection, const Json& message, const QString& status, const Json& response);
    void send(Connection& connection, const QString& topic, const QString& event, const Json& payload,
              const Json& ref, const Json& joinRef);
    // Empty when the user may join the topic, else the reason.
    QString joinRefusal(const QString& topic, const QString& token, qint64* userId);

    Sessions& m_sessions;
    std::map<QWebSocket*, Connection> m_connections;
    QTimer m_expiryTimer;
    qint64 m_heartbeatTimeoutMs = 60 * 1000;
    ChatParticipantCheck m_chatParticipant;
    Trace m_trace;
};

} // namespace ferrolyn::devbackend
