/*
 * Finds the link and file name of an order document, checks the link against the backend's origin
 * and passes it to the file download. The confirmation and the invoice take their links from the
 * order detail, the W-9 and the resale certificate await theirs from providers. A missing link, a
 * refused one and a thrown failure each end as one message, shown after the download attempt is
 * over.
 */
#include "ui/desktop/order_management/main_panel/order_document_download.h"

#include "core/network/service_config.h"
#include "core/providers/provider.h"
#include "core/services/file_storage_download.h"
#include "features/order_management/order_management_formatters.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/order_management/services/order_management_documents_service.h"
#include "ui/desktop/order_detail/order_menu_rules.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcOmDownload, "ferrolyn.order_management.download")

namespace ferrolyn {

namespace order_document_download_detail {

// Text of spaces alone counts as missing; other text is returned untrimmed.
std::optional<QString> nonEmpty(const std::optional<QString>& text)
{
    if (!text || text->trimmed().isEmpty())
        return std::nullopt;
    return text;
}

// The scheme, host and port of the backend the app talks to.
QUrl storageOrigin()
{
    const QUrl domain(ServiceConfig::domain());
    QUrl origin;
    origin.setScheme(domain.scheme());
    origin.setHost(domain.host());
    // QUrl reports -1 when the domain names no port, and setting -1 leaves the port unset here
    // too.
    origin.setPort(domain.port());
    return origin;
}

} // namespace order_document_download_detail

namespace odd = order_document_download_detail;

QString orderDocumentPreparingText(const QString& kind)
{
    if (kind == OrderDocumentKind::confirmation)
        return kConfirmationPreparingText;
    // The kind is itself the wording shown to the user, here and in the download failure text.
    return kind + QStringLiteral(" doc is being prepared \u2014 check back shortly.");
}

// The kind and detail are taken by value so that the coroutine's frame owns them across the
// awaits; the container is a reference and has to outlive them. An unknown kind matches no branch
// and ends without a link.
QCoro::Task<std::optional<OrderDocumentLink>> resolveOrderDocumentLink(ProviderContainer& container, QString kind,
                                                                       OrderManagementSelectedOrderDetail detail)
{
    std::optional<QString> url;
    std::optional<QString> name;
    if (kind == OrderDocumentKind::confirmation) {
        url = odd::nonEmpty(detail.orderPdfUrl);
        name = detail.orderPdfName;
    } else if (kind == OrderDocumentKind::invoice) {
        url = odd::nonEmpty(detail.invoiceUrl);
        name = detail.invoiceName;
    } else if (kind == OrderDocumentKind::w9) {
        url = odd::nonEmpty(co_await container.read(w9FormUrlProvider).url());
        name = fileNameFromDownloadUrl(url);
    } else if (kind == OrderDocumentKind::resaleCert) {
        url = odd::nonEmpty(co_await container.read(resaleCertUrlProvider).url());
        name = fileNameFromDownloadUrl(url);
    }
    if (!url)
        co_return std::nullopt;
    co_return OrderDocumentLink{*url, orderDocumentSaveName(name.value_or(QString()), kind)};
}

QCoro::Task<void> downloadOrderDocument(QPointer<ProviderContainer> container, QPointer<QObject> context, QString kind,
                                        OrderManagementSelectedOrderDetail detail)
{
    if (!container)
        co_return;
    // Failures are gathered here because C++ does not allow co_await inside a catch handler; the
    // dialog is awaited after the try block.
    std::optional<QString> message;
    try {
        const std::optional<OrderDocumentLink> link =
            co_await resolveOrderDocumentLink(*container, kind, std::move(detail));
        if (!link) {
            message = orderDocumentPreparingText(kind);
        } else if (!isAllowedOrderDocumentUrl(QUrl(link->url), odd::storageOrigin())) {
            // The link itself is a signed credential: only the refusal is logged.
            qCWarning(lcOmDownload).noquote() << "[OM] Download refused: link outside the storage origin for " + kind;
            message = QStringLiteral("This document\u2019s link could not be verified, so it was not downloaded.");
        } else {
            co_await FileDownloadService::downloadFromUrl(link->url, link->fileName);
        }
    } catch (const FileDownloadException& failure) {
        message = failure.message();
    } catch (...) {
        message = orderManagementFailureText(std::current_exception(), QStringLiteral("Could not download ") + kind
                                                                           + QStringLiteral("."));
    }
    // Checked after the awaits, as the context may have been destroyed while the download ran.
    if (message && context)
        co_await showOrderManagementError(context.data(), *message);
}

} // namespace ferrolyn
