/*
 * Fetches the links of two standing documents and holds the rules for opening and naming a
 * document. Both public fetches go through fetchLink, which gets a path and lets
 * omDocumentLinkFromReply pick the link out of the reply. The link is returned as received, so
 * isAllowedOrderDocumentUrl is a separate step for the caller before a download, and
 * orderDocumentSaveName supplies the file name.
 */
#include "features/order_management/services/order_management_documents_service.h"

#include "core/network/service_config.h"
#include "core/services/file_storage_download.h"

#include <QFileInfo>
#include <QHostAddress>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcOmDocuments, "ferrolyn.order_management.documents")

namespace ferrolyn {

// Takes the text as it is, without checking that it is a URL; an empty text still counts as a
// link.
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
    // Missing ports are filled in from the scheme before comparing, so an https link without a
    // port matches an origin that spells out 443.
    if (url.port(defaultPort(scheme)) != storageOrigin.port(defaultPort(storageOrigin.scheme().toLower())))
        return false;
    if (!url.userInfo().isEmpty())
        return false;
    if (scheme == QLatin1String("https"))
        return storageOrigin.scheme().toLower() == QLatin1String("https");
    if (scheme == QLatin1String("http")) {
        // A host name that isn't a numeric address leaves this null, so apart from "localhost"
        // only literal loopback addresses pass.
        const QHostAddress address(url.host());
        const bool loopback = url.host() == QLatin1String("localhost") || (!address.isNull() && address.isLoopback());
        return loopback && storageOrigin.scheme().toLower() == QLatin1String("http");
    }
    return false;
}

QString orderDocumentSaveName(const QString& name, const QString& label)
{
    const auto clean = [](const QString& text) {
        QString kept;
        for (const QChar c : text)
            if (c.category() != QChar::Other_Control)
                kept += c;
        return sanitizeDownloadFileName(kept);
    };
    // A name of blanks counts as missing. The second try below covers a name that had characters
    // but lost them all in cleaning.
    QString out = clean(name.trimmed().isEmpty() ? label : name);
    if (out.isEmpty())
        out = clean(label);
    // The test ignores case, so a name that still ends in ".PDF" wouldn't get a second ending.
    if (!out.toLower().endsWith(QLatin1String(".pdf")))
        out += QStringLiteral(".pdf");
    return out;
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
