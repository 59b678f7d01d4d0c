/*
 * Builds the request bodies and paths of the bill-of-materials endpoints and checks the shape of
 * what comes back. Each call is a coroutine that posts or gets through the client's transport and
 * then either passes the reply on, reshapes it, or throws BomReplyError. The readers turn a reply
 * without a body into a JSON null, so callers must tell null from an object.
 */
#include "features/bom_pdf_extractor/services/bom_service.h"

#include "core/network/network_providers.h"
#include "core/network/request_config.h"
#include "core/providers/core_providers.h"
#include "core/router/app_routes.h"

namespace ferrolyn {

namespace {

const QString kBom = QStringLiteral("buyer/bom/");

// A missing key, a stored null and a reply that is no object all give null, so callers can read a
// member without checking the reply first.
Json member(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? Json(nullptr) : *it;
}

bool noBody(const HttpResponse& reply)
{
    // An empty string counts as no body as well as a JSON null.
    return reply.data.is_null() || (reply.data.is_string() && reply.data.get_ref<const std::string&>().empty());
}

Json requireObject(const HttpResponse& reply, const char* what)
{
    if (!reply.data.is_object())
        throw BomReplyError(std::string("The ") + what + " reply is not a JSON object");
    return reply.data;
}

// An id as one path segment; one that would name no record or another path is refused.
QString segment(const QString& id)
{
    // Thrown inside the calling coroutine before any request goes out, so the caller meets it when
    // awaiting the task.
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw std::invalid_argument("Not a bill-of-materials upload id");
    return encodePathSegment(id);
}

} // namespace

QString bomIsoDate(const QDate& date)
{
    // The date must be valid: QDate formats an invalid one as empty text, which would leave only
    // the time part.
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00.000");
}

BomService::BomService(ApiClient client) : m_client(std::move(client)) {}

Json BomService::extractTextBody(const BomExtractTextRequest& r)
{
    Json body = Json::object();
    body["actual_file_name"] = r.fileName;
    body["storage_path"] = r.storagePath;
    body["device_id"] = r.deviceId;
    body["bom_name"] = r.bomName;
    body["bom_type"] = r.bomType;
    const PoShippingDetails& s = r.shippingDetails;
    // An absent second line or state is sent as an explicit null, whereas an absent delivery date
    // leaves its key out altogether.
    body["shipping_details"] = Json{{"line1", s.line1},
                                    {"line2", s.line2 ? Json(*s.line2) : Json(nullptr)},
                                    {"city", s.city},
                                    {"state_id", s.stateId ? Json(*s.stateId) : Json(nullptr)},
                                    {"zip", s.zip}};
    if (r.deliveryDate)
        body["delivery_date"] = bomIsoDate(*r.deliveryDate);
    body["is_textract"] = r.isTextract;
    return body;
}

QCoro::Task<Json> BomService::extractTextFromFile(BomExtractTextRequest request)
{
    const Json body = extractTextBody(request);
    // The coroutine frame holds its own copy of the client, and the parameters come by value, so
    // nothing here refers to the service once the call is suspended.
    const ApiClient client = m_client;
    const QString path = kBom + QStringLiteral("extract-text-from-file");
    HttpResponse reply;
    // Only the textract variant passes options from RequestConfig; the other post goes out without
    // any.
    if (request.isTextract) {
        const RequestOptions options = RequestConfig::build();
        reply = co_await client.transport.post(path, HttpBody(body), options);
    } else {
        reply = co_await client.transport.post(path, HttpBody(body));
    }
    co_return requireObject(reply, "extract-text-from-file");
}

QCoro::Task<Json> BomService::getExtractedText(QString bomUploadId)
{
    const ApiClient client = m_client;
    const HttpResponse reply = co_await client.transport.get(kBom + QStringLiteral("pdf-extracted-text/") + segment(bomUploadId));
    if (noBody(reply))
        co_return Json(nullptr);
    // The stored `json_data` is handed on under the name `Blocks`. Either member is null when the
    // reply lacks it.
    co_return Json{{"bom_upload_id", member(reply.data, "bom_upload_id")}, {"Blocks", member(reply.data, "json_data")}};
}

QCoro::Task<Json> BomService::getGeometryData(QString bomUploadId)
{
    const ApiClient client = m_client;
    const HttpResponse reply =
        co_await client.transport.get(kBom + QStringLiteral("selection-box-details/") + segment(bomUploadId));
    if (noBody(reply))
        co_return Json(nullptr);
    const Json selection = member(reply.data, "selection_data");
    // The selection may arrive as JSON text inside the reply and is then parsed here. Text that
    // does not parse, or that holds something else such as an array, throws.
    if (selection.is_string()) {
        const std::optional<Json> decoded = tryParseJson(QByteArray::fromStdString(selection.get_ref<const std::string&>()));
        if (!decoded || !decoded->is_object())
            throw BomReplyError("The stored selection data is not a JSON object");
        co_return *decoded;
    }
    // Null also covers a reply that has no `selection_data`, so an upload without a stored
    // selection is not an error.
    if (selection.is_null() || selection.is_object())
        co_return selection;
    throw BomReplyError("The stored selection data is not a JSON object");
}

QCoro::Task<Json> BomService::getBomData(QString bomUploadId)
{
    const ApiClient client = m_client;
    const HttpResponse reply = co_await client.transport.get(kBom + segment(bomUploadId));
    if (noBody(reply))
        co_return Json(nullptr);
    co_return requireObject(reply, "bill-of-materials record");
}

QCoro::Task<Json> BomService::saveGeometryData(QString bomUploadId, Json geometryData, Json gridData)
{
    Json body = Json::object();
    body["bom_upload_id"] = bomUploadId;
    Json selection = Json::object();
    // getGeometryData gives back the stored selection, so readers of its result depend on these
    // key names.
    selection["geometryData"] = std::move(geometryData);
    selection["customBoxTypes"] = Json::array();
    selection["gridData"] = std::move(gridData);
    body["selection_data"] = std::move(selection);
    const ApiClient client = m_client;
    const HttpResponse reply =
        co_await client.transport.post(kBom + QStringLiteral("selection-box-details"), HttpBody(body));
    // Unlike the other posts, this one accepts a reply of another shape and wraps it: the text
    // "saved" becomes an object whose `message` is "saved".
    if (reply.data.is_object())
        co_return reply.data;
    co_return Json{{"message", reply.data}};
}

QCoro::Task<Json> BomService::saveExtractedData(BomSubmissionPayload payload)
{
    const Json body = payload.toJson();
    const ApiClient client = m_client;
    const HttpResponse reply = co_await client.transport.post(kBom + QStringLiteral("product-extract"), HttpBody(body));
    co_return requireObject(reply, "product-extract");
}

// Its own client: these calls do not raise the no-internet overlay.
const Provider<BomService> bomServiceProvider("bomService", [](Ref& ref) {
    ApiClientOptions options;
    // The options take the addresses of the watched objects, not copies, so these must outlive the
    // client.
    options.state = &ref.watch(appNetworkStateProvider);
    options.scheduler = &ref.watch(schedulerProvider);
    return std::make_shared<BomService>(ApiClient(std::move(options)));
});

} // namespace ferrolyn
