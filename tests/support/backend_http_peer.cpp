#include "support/backend_http_peer.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>

namespace ferrolyn::test {

namespace backend_http_peer_detail {
constexpr int kReplyWaitMs = 30000;
}

BackendHttpPeer::BackendHttpPeer(QUrl base, QString publishableKey) : m_base(std::move(base)), m_key(std::move(publishableKey))
{
}

bool BackendHttpPeer::signIn(const QString& email, const QString& password)
{
    const QByteArray body = dumpJson(Json{{"email", toStd(email)}, {"password", toStd(password)}});
    const auto [status, reply] = send("POST", m_base.toString() + "/auth/v1/token?grant_type=password", body);
    m_token = reply.is_object() ? jsonToText(reply.value("access_token", Json())) : QString();
    return status == 200 && !m_token.isEmpty();
}

std::pair<int, Json> BackendHttpPeer::get(const QString& path)
{
    return send("GET", m_base.toString() + "/functions/v1/" + path, QByteArray());
}

std::pair<int, Json> BackendHttpPeer::post(const QString& path, const Json& body)
{
    return send("POST", m_base.toString() + "/functions/v1/" + path, dumpJson(body));
}

std::pair<int, Json> BackendHttpPeer::send(const QByteArray& verb, const QString& url, const QByteArray& body)
{
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    request.setRawHeader("apikey", m_key.toUtf8());
    if (!m_token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_token.toUtf8());
    QNetworkReply* reply = m_net.sendCustomRequest(request, verb, body);
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!reply->isFinished())
        done.wait(backend_http_peer_detail::kReplyWaitMs);
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const Json json = tryParseJson(reply->readAll()).value_or(Json());
    reply->deleteLater();
    return {status, json};
}

} // namespace ferrolyn::test
