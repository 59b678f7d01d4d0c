#pragma once

// The REST client of the bill-of-materials endpoints: registering an uploaded
// PDF, reading back OCR text, box geometry and the upload's record, saving the
// geometry with the grid, and submitting rows for product extraction. It keeps
// no state; holders read it from `bomServiceProvider`.

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/utils/json.h"
#include "features/bom_pdf_extractor/models/bom_models.h"
#include "features/purchase_order/models/po_draft_model.h"

#include <QCoroTask>
#include <QDate>

#include <optional>

namespace ferrolyn {

// A local date as the backend reads it: "2025-03-05T00:00:00.000".
QString bomIsoDate(const QDate& date);

struct BomExtractTextRequest {
    QString fileName;
    QString bomName;
    QString bomType; // "PO" or "QUOTE"
    std::optional<QDate> deliveryDate;
    QString deviceId;
    bool isTextract = false;
    PoShippingDetails shippingDetails;
    QString storagePath;
};

class BomService {
public:
    explicit BomService(ApiClient client);

    // The body of extract-text-from-file, keys in the order the backend expects.
    static Json extractTextBody(const BomExtractTextRequest& request);

    // Throws when the reply is not a JSON object.
    QCoro::Task<Json> extractTextFromFile(BomExtractTextRequest request);
    // {"bom_upload_id", "Blocks"}, or null for a reply without a body.
    QCoro::Task<Json> getExtractedText(QString bomUploadId);
    // The stored selection data, or null.
    QCoro::Task<Json> getGeometryData(QString bomUploadId);
    // The upload's record, or null.
    QCoro::Task<Json> getBomData(QString bomUploadId);
    QCoro::Task<Json> saveGeometryData(QString bomUploadId, Json geometryData, Json gridData);
    // Throws when the reply is not a JSON object.
    QCoro::Task<Json> saveExtractedData(BomSubmissionPayload payload);

private:
    ApiClient m_client;
};

// A reply that should have been a JSON object.
class BomReplyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

extern const Provider<BomService> bomServiceProvider;

} // namespace ferrolyn
