/*
 * Posts the order data as JSON, receives the PDF as raw bytes and passes them to the given save
 * callback or, without one, to the file download service.
 */
#include "core/services/buyer_pdf_export_service.h"

#include "core/services/file_storage_download.h"

namespace ferrolyn {

QCoro::Task<bool> saveBytesThroughDownloadService(QByteArray bytes, QString fileName)
{
    const FileDownloadResult result = co_await FileDownloadService::saveLocalBytes(std::move(bytes), fileName);
    // Every result other than saved becomes false, so callers cannot tell a cancelled dialog from
    // another outcome.
    co_return result == FileDownloadResult::saved;
}

Json BuyerPdfExportService::requestBody(const Json& details, const Json& items, const BuyerPdfExportOptions& options)
{
    Json body = Json::object();
    // Unset options leave their key out of the body altogether instead of sending null.
    if (options.fileType)
        body["file_type"] = toStd(*options.fileType);
    body["details"] = details;
    body["items"] = items;
    if (options.receivingHours)
        body["receivingHours"] = *options.receivingHours;
    if (options.deliveryApptData)
        body["delivery_appt_data"] = *options.deliveryApptData;
    return body;
}

// The arguments are taken by value so that the coroutine frame owns them while it is suspended.
QCoro::Task<bool> BuyerPdfExportService::exportPdf(ApiClient client, Json details, QString fileName, Json items,
                                                   BuyerPdfExportOptions options, SaveBytesDialog save)
{
    RequestOptions request;
    request.headers.set(QStringLiteral("content-type"), QStringLiteral("application/json"));
    request.responseType = ResponseType::Bytes;
    // Named locals only: temporaries inside a co_await expression are not safe with GCC 12.
    const QString path = QStringLiteral("/buyer-pdf/export-pdf");
    const HttpBody body = requestBody(details, items, options);
    const HttpResponse reply = co_await client.transport.post(path, body, request);
    // An empty reply ends here, before any dialog opens, and gives the same false as an unsaved
    // file.
    if (reply.raw.isEmpty())
        co_return false;
    const QString saveName = fileName + QStringLiteral(".pdf");
    if (save) {
        const bool saved = co_await save(reply.raw, saveName);
        co_return saved;
    }
    const bool saved = co_await saveBytesThroughDownloadService(reply.raw, saveName);
    co_return saved;
}

} // namespace ferrolyn
