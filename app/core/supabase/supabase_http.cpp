/*
 * Sends one request through Qt's network manager and hands back any HTTP status as a response,
 * while a reply without a status becomes a SupabaseTransportException. The send coroutine sets the
 * time and size limits, suspends until the reply has finished, and only then looks at limits,
 * status and body in that order.
 */
#include "core/supabase/supabase_http.h"

#include "core/network/http_client.h"
#include "core/supabase/supabase_errors.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>

namespace ferrolyn {

bool SupabaseHttpRequest::hasHeader(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

void SupabaseHttpRequest::putHeaderIfAbsent(const QByteArray& name, const QByteArray& value)
{
    if (!hasHeader(name))
        headers.append({name, value});
}

std::optional<QByteArray> SupabaseHttpResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return std::nullopt;
}

NetworkSupabaseTransport::NetworkSupabaseTransport(QNetworkAccessManager* manager, bool followSafeRedirects)
    : m_followRedirects(followSafeRedirects)
{
    if (!manager) {
        m_owned = std::make_unique<QNetworkAccessManager>();
        manager = m_owned.get();
    }
    m_manager = manager;
}

NetworkSupabaseTransport::~NetworkSupabaseTransport() = default;

QCoro::Task<SupabaseHttpResponse> NetworkSupabaseTransport::send(SupabaseHttpRequest request)
{
    // m_manager is a QPointer, so a borrowed manager that has been destroyed reads as null here.
    if (!m_manager)
        throw SupabaseTransportException(QStringLiteral("HTTP client is closed"));
    QNetworkRequest req(request.url);
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     m_followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy
                                       : QNetworkRequest::ManualRedirectPolicy);
    // A stalled request must end: one that never does holds up every caller
    // waiting behind it (a single-flight token refresh, realtime joins).
    req.setTransferTimeout(request.timeoutMs > 0 ? request.timeoutMs : m_idleTimeoutMs);
    for (const auto& [name, value] : request.headers)
        req.setRawHeader(name, value);

    QNetworkReply* reply = m_manager->sendCustomRequest(req, request.method, request.body);
    // The owner releases the reply on every throw below. It uses deleteLater because the coroutine
    // may resume inside one of the reply's own signals, where a direct delete is not allowed.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> owner(reply, [](QNetworkReply* r) { r->deleteLater(); });
    // A request that leaves maxBodyBytes at 0 gets 32 * 1024 * 1024 = 33554432 bytes.
    capReplyBody(reply, request.maxBodyBytes > 0 ? request.maxBodyBytes : kDefaultMaxBodyBytes);
    bool overTime = false;
    // The transfer time-out starts over with each bit of progress, so a slow but steady reply
    // needs this second limit, by default 600000 ms or 10 minutes. The timer is declared after
    // overTime and owner and so is destroyed before them.
    QTimer total;
    total.setSingleShot(true);
    QObject::connect(&total, &QTimer::timeout, reply, [reply, &overTime] {
        overTime = true;
        reply->abort();
    });
    total.start(request.totalTimeoutMs > 0 ? request.totalTimeoutMs : m_totalTimeoutMs);
    if (!reply->isFinished())
        co_await qCoro(reply).waitForFinished();
    total.stop();

    // Size and total time are tested before the status, because the headers may have arrived
    // before the abort: a 200 with half its body would otherwise count as a full response.
    if (replyWasTooLarge(reply))
        throw SupabaseTransportException(QString::fromLatin1(kReplyTooLargeMessage));
    if (overTime)
        throw SupabaseTransportException(QStringLiteral("Request timed out"));
    // A refused connection leaves this attribute unset; a 404 sets it and goes back to the caller
    // as a response.
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttr.isValid()) {
        // A transfer time-out also ends as OperationCanceledError: a transport failure too.
        throw SupabaseTransportException(reply->errorString());
    }
    SupabaseHttpResponse response;
    response.status = statusAttr.toInt();
    for (const auto& pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    response.body = reply->readAll();
    co_return response;
}

} // namespace ferrolyn
