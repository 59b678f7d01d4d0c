#pragma once

// A TCP proxy between the app and the local backend for end-to-end tests of a
// bad connection: it passes bytes both ways, refuses connections, swallows
// everything (a black hole), or lets requests through and drops the backend's
// replies (the change is made, the app never hears of it), or answers as the
// backend does a stale security header. Works on bytes, so
// HTTP and the realtime websocket alike.

#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

#include <vector>

namespace ferrolyn::test {

class FaultProxy final : public QObject {
    Q_OBJECT

public:
    enum class Mode {
        Pass,        // bytes go through both ways
        Refuse,      // nothing listens: connections are refused, open ones cut
        BlackHole,   // connections are taken, nothing goes anywhere, nothing answers
        DropReplies, // requests reach the backend; its first reply byte cuts the connection
        // A function call does not reach the backend: each connection's first
        // one gets the backend's answer to a stale security header (200,
        // {"data":"Success"}); other requests pass.
        StaleHeaderSuccess,
    };

    explicit FaultProxy(quint16 backendPort, QObject* parent = nullptr);
    ~FaultProxy() override;

    // Listens on a free loopback port; false when it cannot.
    bool start();
    quint16 port() const { return m_port; }
    QUrl baseUrl() const;

    // Applies to open connections at once: leaving a black hole or entering
    // Refuse cuts them (what they held is gone).
    void setMode(Mode mode);
    // In StaleHeaderSuccess, only function calls whose request line starts
    // with `requestLine` (e.g. "PUT /functions/v1/buyer/drafts ") get the
    // stale answer; empty (the default): every function call.
    void setStaleHeaderRequests(const QByteArray& requestLine) { m_staleRequests = requestLine; }
    Mode mode() const { return m_mode; }

    // Backend replies dropped so far in DropReplies.
    int droppedReplies() const { return m_dropped; }
    // Connections accepted so far.
    int connections() const { return m_accepted; }

private:
    struct Link {
        QPointer<QTcpSocket> client;
        QPointer<QTcpSocket> backend;
    };

    bool listenOnPort();
    void accept();
    void cut(Link& link);
    void cutAll();
    void forward(QTcpSocket* from, QTcpSocket* to);

    quint16 m_backendPort;
    quint16 m_port = 0;
    QTcpServer m_server;
    Mode m_mode = Mode::Pass;
    QByteArray m_staleRequests;
    std::vector<Link> m_links;
    int m_dropped = 0;
    int m_accepted = 0;
};

} // namespace ferrolyn::test
