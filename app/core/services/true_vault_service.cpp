/*
 * Fetches an access token through the backend's API client, then posts a JSON document to the
 * vault with that token and returns the new id. Replies of an unexpected shape end in a
 * TrueVaultException.
 */
#include "core/services/true_vault_service.h"

#include <QUrl>

namespace ferrolyn {

// m_what is built from toString(), which reads m_message, so m_message must stay declared first in
// the class.
TrueVaultException::TrueVaultException(QString message)
    : m_message(std::move(message)), m_what(toString().toStdString())
{
}

TrueVaultService::TrueVaultService(QString apiBaseUrl) : m_apiBaseUrl(std::move(apiBaseUrl)) {}

QCoro::Task<QString> TrueVaultService::fetchAccessToken(const ApiClient& api)
{
    // Options passed explicitly: a defaulted temporary inside co_await is destroyed twice by GCC 12.
    const RequestOptions options;
    const HttpResponse reply = co_await api.transport.get(QStringLiteral("/user/truevault-access-token"), options);
    if (reply.data.is_string() && !reply.data.get_ref<const std::string&>().empty())
        co_return fromStd(reply.data.get<std::string>());
    throw TrueVaultException(QStringLiteral("No TrueVault access token returned by the backend"));
}

QCoro::Task<QString> TrueVaultService::createDocument(QString accessToken, Json document, QString vaultId) const
{
    // Checked before the URL is built, so nothing is sent when no vault is configured.
    if (vaultId.isEmpty())
        throw TrueVaultException(QStringLiteral("No TrueVault vault id configured"));
    QString base = m_apiBaseUrl;
    // Trailing slashes go, since the path appended below starts with its own.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The vault id comes from configuration: keep it one path segment.
    const QString url = base + QStringLiteral("/v2/vaults/") + QString::fromLatin1(QUrl::toPercentEncoding(vaultId))
                        + QStringLiteral("/documents");
    HttpClient http;
    RequestOptions options;
    // Basic authentication with the token as user name and an empty password; the colon is
    // required even so. Token "abc" becomes base64 of "abc:", "YWJjOg==".
    options.headers.set(QStringLiteral("authorization"),
                        QStringLiteral("Basic ") + QString::fromLatin1((accessToken + QLatin1Char(':')).toUtf8().toBase64()));
    options.headers.set(QStringLiteral("content-type"), QStringLiteral("application/json"));
    Json body = Json::object();
    body["document"] = document;
    const HttpResponse reply = co_await http.post(url, body, options);
    // Each level is checked before it is read, so a reply of another shape reaches the throw below
    // instead of a JSON type error.
    if (reply.data.is_object()) {
        if (auto doc = reply.data.find("document"); doc != reply.data.end() && doc->is_object()) {
            if (auto id = doc->find("id"); id != doc->end() && id->is_string() && !id->get_ref<const std::string&>().empty())
                co_return fromStd(id->get<std::string>());
        }
    }
    throw TrueVaultException(QStringLiteral("TrueVault createDocument response missing an id"));
}

} // namespace ferrolyn
