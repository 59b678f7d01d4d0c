#pragma once

// A loopback Phoenix channel server for realtime tests, speaking the JSON
// protocol of the hosted backend's realtime service: it answers heartbeats,
// answers joins through a policy, records every message it receives, and can
// broadcast, send errors and drop connections.

#include "core/utils/json.h"

#include <QList>
#include <QObject>
#include <QUrl>
#include <QWebSocketServer>

#include <functional>
#include <optional>

class QWebSocket;

namespace ferrolyn::test {

struct PhoenixJoinAnswer {
    bool reply = true;       // false: never answer the join
    bool ok = true;
    QString reason;          // the error reason when not ok
};

class WsPhoenixServer : public QObject {
public:
    using JoinPolicy = std::function<PhoenixJoinAnswer(const QString& topic, const Json& payload)>;

    explicit WsPhoenixServer(QObject* parent = nullptr);
    ~WsPhoenixServer() override;
    bool start();
    // ws://127.0.0.1:port/realtime/v1/websocket
    QUrl endpoint() const;

    void setJoinPolicy(JoinPolicy policy) { m_policy = std::move(policy); }
    void setAnswerHeartbeats(bool answer) { m_answerHeartbeats = answer; }

    // Every message received, in order, with the connection's index.
    struct Received {
        int connection;
        Json message;
    };
    const QList<Received>& received() const { return m_received; }
    QList<Json> receivedWithEvent(const QString& event) const;
    int connectionCount() const { return m_connectionCount; }
    int openConnections() const;
    // The query of the last connection's URL.
    QString lastQuery() const { return m_lastQuery; }

    // Sends a broadcast on `topic` (without the "realtime:" prefix) to every joined connection.
    void broadcast(const QString& topic, const QString& event, const Json& payload);
    // Sends a raw event (e.g. "system", "phx_error", "phx_close") on a topic.
    void sendEvent(const QString& topic, const QString& event, const Json& payload);
    // Closes every connection.
    void dropConnections();

private:
    void onNewConnection();
    void onMessage(QWebSocket* socket, int index, const QString& text);
    void send(QWebSocket* socket, const QString& topic, const QString& event, const Json& payload,
              const Json& ref, const Json& joinRef);

    struct Peer {
        QWebSocket* socket;
        int index;
        QMap<QString, Json> joined; // topic -> join_ref
    };

    QWebSocketServer m_server;
    JoinPolicy m_policy;
    bool m_answerHeartbeats = true;
    QList<Received> m_received;
    QList<Peer> m_peers;
    int m_connectionCount = 0;
    QString m_lastQuery;
};

} // namespace ferrolyn::test
