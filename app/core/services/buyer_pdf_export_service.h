#pragma once

// Asks the backend for a buyer PDF and offers it in the save dialog.

#include "core/network/api_client.h"
#include "core/utils/json.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>

namespace ferrolyn {

// Offers bytes in the save dialog under a file name; true when the user saved them.
using SaveBytesDialog = std::function<QCoro::Task<bool>(QByteArray bytes, QString fileName)>;

// The file download service's save: the platform's save dialog, then the bytes
// written to the chosen path; true when saved, false when cancelled.
QCoro::Task<bool> saveBytesThroughDownloadService(QByteArray bytes, QString fileName);

struct BuyerPdfExportOptions {
    std::optional<QString> fileType;
    std::optional<Json> receivingHours;
    std::optional<Json> deliveryApptData;
};

class BuyerPdfExportService {
public:
    // POST "/buyer-pdf/export-pdf"; an empty reply gives false without a
    // dialog, otherwise true exactly when the user saved "<fileName>.pdf".
    // Without `save` the file download service offers the file.
    static QCoro::Task<bool> exportPdf(ApiClient client, Json details, QString fileName, Json items,
                                       BuyerPdfExportOptions options, SaveBytesDialog save);
    static QCoro::Task<bool> exportPdf(ApiClient client, Json details, QString fileName, Json items,
                                       BuyerPdfExportOptions options)
    {
        return exportPdf(std::move(client), std::move(details), std::move(fileName), std::move(items),
                         std::move(options), SaveBytesDialog{});
    }
    static QCoro::Task<bool> exportPdf(ApiClient client, Json details, QString fileName, Json items)
    {
        return exportPdf(std::move(client), std::move(details), std::move(fileName), std::move(items),
                         BuyerPdfExportOptions{}, SaveBytesDialog{});
    }

    // The request body, keys in the backend's order.
    static Json requestBody(const Json& details, const Json& items, const BuyerPdfExportOptions& options);
};

} // namespace ferrolyn
