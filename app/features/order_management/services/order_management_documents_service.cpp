#include "features/order_management/services/order_management_documents_service.h"

#include "core/network/service_config.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOmDocuments, "ferrolyn.order_management.documents")

namespace ferrolyn {

std::optional<QString> omDocumentLinkFromReply(const Json& reply)
{
    if (reply.is_string())
        return fromStd(reply.get<std::string>());
    if (reply.is_object()) {
        auto it = reply.find("data");
        if (it != reply.end() && it->is_string())
            return fromStd(it->get<std::string>());
    }
    return std::nullopt;
}

bool isAllowedOrderDocumentUrl(const QUrl& url, const QUrl& storageOrigin)
{
    if (!url.isValid() || url.host().isEmpty() || !storageOrigin.isValid())
        return false;
    if (url.host().compare(storageOrigin.host(), Qt::CaseInsensitive) != 0)
        return false;
    const QString scheme = url.scheme().toLower();
    const auto defaultPort = [](const QString& s) { return s == QLatin1String("https") ? 443 : 80; };
    if (url.port(defaultPort(scheme)) != storageOrigin.port(defaultPort(storageOrigin.scheme().toLower())))
        return false;
    if (!url.userInfo().isEmpty())
        return false;
    if (scheme == QLatin1String("https"))
        return storageOrigin.scheme().toLower() == QLatin1String("https");
    if (scheme == QLatin1String("http")) {
        const QHostAddress address(url.host());
        const bool loopback = url.host() == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
        return loopback && storageOrigin.scheme().toLower() == QLatin1String("http");
    }
    return false;
}

QString safeOrderDocumentFileName(const QString& name, const QString& fallback)
{
    QString base = name;
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.section(QLatin1Char('/'), -1);
    QString out;
    for (const QChar c : base) {
        if (c.category() == QChar::Other_Control || c == QLatin1Char(':') || c == QLatin1Char('*')
            || c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>')
            || c == QLatin1Char('|'))
            continue;
        out += c;
    }
    out = out.trimmed();
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    out = out.trimmed();
    return out.isEmpty() ? fallback : out;
}

OrderManagementDocumentsService::OrderManagementDocumentsService(ApiClient client) : m_client(std::move(client)) {}

QCoro::Task<std::optional<QString>> OrderManagementDocumentsService::fetchW9FormUrl()
{
    co_return co_await fetchLink(QStringLiteral("buyer/w9form"));
}

QCoro::Task<std::optional<QString>> OrderManagementDocumentsService::fetchResaleCertUrl()
{
    co_return co_await fetchLink(QStringLiteral("seller/settings/resale-certificate"));
}

QCoro::Task<std::optional<QString>> OrderManagementDocumentsService::fetchLink(QString path)
{
    qCInfo(lcOmDocuments).noquote() << "[OrderManagementDocumentsService] GET " + path;
    const HttpResponse reply = co_await m_client.transport.get(path);
    std::optional<QString> link = omDocumentLinkFromReply(reply.data);
    // A signed link is a credential: only whether one came back is logged.
    qCInfo(lcOmDocuments).noquote() << "[OrderManagementDocumentsService] response: "
            + (link ? QStringLiteral("a link") : QStringLiteral("no link"));
    co_return link;
}

} // namespace ferrolyn
