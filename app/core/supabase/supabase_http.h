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
    // Transfer time-out; 0 leaves the transport's default.
    int timeoutMs = 0;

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
// followed unless asked for (then only those that keep the security level).
class NetworkSupabaseTransport final : public SupabaseHttpTransport {
public:
    // Without a manager the transport makes (and owns) its own.
    explicit NetworkSupabaseTransport(QNetworkAccessManager* manager = nullptr, bool followSafeRedirects = false);
    ~NetworkSupabaseTransport() override;

    QCoro::Task<SupabaseHttpResponse> send(SupabaseHttpRequest request) override;

private:
    std::unique_ptr<QNetworkAccessManager> m_owned;
    QPointer<QNetworkAccessManager> m_manager;
    bool m_followRedirects;
};

} // namespace ferrolyn
