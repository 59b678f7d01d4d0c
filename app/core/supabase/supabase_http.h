#pragma once

// The HTTP road of the hosted backend's client. Every request of the client
// (auth, storage, uploads) goes through a `SupabaseHttpTransport`, so the app can
// wrap it (extra headers) and tests can point it at a loopback server.

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>

class QNetworkAccessManager;

namespace ferrolyn {

using HttpHeaderList = QList<QPair<QByteArray, QByteArray>>;

struct SupabaseHttpRequest {
    QByteArray method = "GET";
    QUrl url;
    HttpHeaderList headers;
    QByteArray body;
    // Transfer time-out (longest time without progress); 0 leaves the
    // transport's default.
    int timeoutMs = 0;
    // Longest time for the whole request; 0 leaves the transport's default.
    int totalTimeoutMs = 0;
    // Largest reply body; 0 leaves the transport's default.
    qint64 maxBodyBytes = 0;

    bool hasHeader(const QByteArray& name) const;
    // Sets the header unless one of that name (any letter case) is present.
    void putHeaderIfAbsent(const QByteArray& name, const QByteArray& value);
};

struct SupabaseHttpResponse {
    int status = 0;
    HttpHeaderList headers;
    QByteArray body;

    // The first header of that name, any letter case.
    std::optional<QByteArray> header(const QByteArray& name) const;
};

class SupabaseHttpTransport {
public:
    virtual ~SupabaseHttpTransport() = default;
    // Answers every HTTP status as a response; throws SupabaseTransportException
    // when no response arrived and SupabaseCancelledException on cancellation.
    virtual QCoro::Task<SupabaseHttpResponse> send(SupabaseHttpRequest request) = 0;
};

// The plain transport over a QNetworkAccessManager. Redirects are not
// followed unless asked for (then only those that keep the security level;
// for requests that carry no credentials). Every request has an idle
// time-out, a total time limit and a cap on the reply body; passing any of
// them fails like a transport error.
class NetworkSupabaseTransport final : public SupabaseHttpTransport {
public:
    // The REST client's idle time-out.
    static constexpr int kDefaultIdleTimeoutMs = 30000;
    static constexpr int kDefaultTotalTimeoutMs = 600000;
    static constexpr qint64 kDefaultMaxBodyBytes = 32 * 1024 * 1024;
    // For requests that download files.
    static constexpr qint64 kDownloadMaxBodyBytes = 512 * 1024 * 1024;
    static constexpr int kDownloadTotalTimeoutMs = 3'600'000;

    // Without a manager the transport makes (and owns) its own.
    explicit NetworkSupabaseTransport(QNetworkAccessManager* manager = nullptr, bool followSafeRedirects = false);
    ~NetworkSupabaseTransport() override;

    QCoro::Task<SupabaseHttpResponse> send(SupabaseHttpRequest request) override;

    // The defaults for requests that set none.
    void setIdleTimeoutMs(int ms) { m_idleTimeoutMs = ms; }
    int idleTimeoutMs() const { return m_idleTimeoutMs; }
    void setTotalTimeoutMs(int ms) { m_totalTimeoutMs = ms; }

private:
    std::unique_ptr<QNetworkAccessManager> m_owned;
    QPointer<QNetworkAccessManager> m_manager;
    bool m_followRedirects;
    int m_idleTimeoutMs = kDefaultIdleTimeoutMs;
    int m_totalTimeoutMs = kDefaultTotalTimeoutMs;
};

} // namespace ferrolyn
