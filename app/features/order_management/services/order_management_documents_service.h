#pragma once

// The links of the two standing documents of the download menus (the buyer's
// W-9 form, the seller's resale certificate), and the check and save of a
// document link.

#include "core/network/api_client.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QString>
#include <QUrl>

#include <optional>

namespace ferrolyn {

class OrderManagementDocumentsService {
public:
    explicit OrderManagementDocumentsService(ApiClient client);
    // GET "buyer/w9form" / "seller/settings/resale-certificate": a text reply is the
    // link, an object's "data" text is; anything else is none.
    QCoro::Task<std::optional<QString>> fetchW9FormUrl();
    QCoro::Task<std::optional<QString>> fetchResaleCertUrl();

private:
    QCoro::Task<std::optional<QString>> fetchLink(QString path);
    ApiClient m_client;
};

// The link read from a documents reply.
std::optional<QString> omDocumentLinkFromReply(const Json& reply);

// Whether a document link may be fetched: https on the backend's storage origin
// (scheme, host and port), or http on a loopback host of that origin.
bool isAllowedOrderDocumentUrl(const QUrl& url, const QUrl& storageOrigin);
// The name a document is offered under: `name`, else the document's label, with
// a trailing ".pdf" dropped, separators, reserved characters and dots turned
// into "_", controls removed, and ".pdf" added ("Invoice 12/03" -> "Invoice 12_03.pdf").
QString orderDocumentSaveName(const QString& name, const QString& label);

} // namespace ferrolyn
