// Bills of materials: registering an uploaded PDF, its OCR text, the drawn
// boxes with the grid, the record with its priced items, and the submission
// of extracted rows. Every record belongs to the user who registered it.

#include "server/backend.h"

#include <QDateTime>
#include <QUuid>

namespace ferrolyn::devbackend {

namespace {

const QString kFn = QStringLiteral("/functions/v1/buyer/bom/");
const QString kTable = QStringLiteral("bom_uploads");
const QString kUploadsBucket = QStringLiteral("velk-uploads");

QString nowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// The caller's own record; another user's record is as missing as none.
Json ownUpload(Backend& backend, const QString& id, const Caller& caller)
{
    const auto owner = backend.store().rowOwner(kTable, id);
    if (owner && *owner == caller.userId) {
        for (const Json& row : backend.store().rows(kTable, caller.userId)) {
            if (jsonToText(row.value("id", Json())) == id)
                return row;
        }
    }
    throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Bill of materials not found."));
}

void save(Backend& backend, const Caller& caller, const Json& row)
{
    backend.store().putRow(kTable, jsonToText(row["id"]), caller.userId, row);
}

QString uploadIdOf(const Json& body)
{
    return requiredText(body, "bom_upload_id");
}

// One priced item per submitted row; the product is the row's selected one.
Json itemsOf(const Json& result)
{
    Json items = Json::array();
    int line = 0;
    for (const Json& row : result) {
        if (!row.is_object())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("result rows must be objects."));
        Json item = row;
        item["id"] = QUuid::createUuid().toString(QUuid::WithoutBraces);
        item["line_number"] = ++line;
        const Json selected = row.value("selected_products", Json::array());
        item["product_id"] = selected.is_array() && !selected.empty() ? selected.front() : Json(nullptr);
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

void addBomRoutes(Router& router, Backend& backend)
{
    Backend* b = &backend;
    router.add("POST", kFn + QStringLiteral("extract-text-from-file"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = parseJsonObject(request);
        const QString path = requiredText(body, "storage_path");
        // Only the caller's own stored PDF can be registered.
        const auto object = b->store().object(kUploadsBucket, path);
        if (!object || object->ownerId != caller.userId)
            throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("The uploaded file was not found."));
        const QString bomType = requiredText(body, "bom_type");
        if (bomType != QLatin1String("PO") && bomType != QLatin1String("QUOTE"))
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("bom_type must be PO or QUOTE."));
        const Json isTextract = body.value("is_textract", Json(false));
        if (!isTextract.is_boolean())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("is_textract must be a boolean."));
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        Json row = Json::object();
        row["id"] = id;
        row["file_name"] = path.section(QLatin1Char('/'), -1);
        row["actual_file_name"] = requiredText(body, "actual_file_name");
        row["s3_url"] = path;
        row["bom_name"] = body.value("bom_name", Json(nullptr));
        row["bom_type"] = bomType;
        row["shipping_details"] = body.value("shipping_details", Json(nullptr));
        row["delivery_date"] = body.value("delivery_date", Json(nullptr));
        row["is_textract"] = isTextract;
        // No OCR engine runs here: an image PDF is registered with no words.
        row["json_data"] = Json::array();
        row["selection_data"] = nullptr;
        row["items"] = Json::array();
        row["created_date"] = nowText();
        save(*b, caller, row);
        Json reply{{"bom_upload_id", id}};
        if (isTextract.get<bool>())
            reply["Blocks"] = row["json_data"];
        return Reply::json(reply);
    });
    router.add("GET", kFn + QStringLiteral("pdf-extracted-text/([^/]+)"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json row = ownUpload(*b, request.params.value(0), caller);
        return Reply::json(Json{{"bom_upload_id", row["id"]}, {"json_data", row["json_data"]}});
    });
    router.add("GET", kFn + QStringLiteral("selection-box-details/([^/]+)"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json row = ownUpload(*b, request.params.value(0), caller);
        // Stored as JSON text, as the hosted backend keeps it.
        const Json selection = row.value("selection_data", Json(nullptr));
        return Reply::json(Json{{"bom_upload_id", row["id"]},
                                {"selection_data", selection.is_null() ? Json(nullptr) : Json(selection.dump())}});
    });
    router.add("POST", kFn + QStringLiteral("selection-box-details"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = parseJsonObject(request);
        Json row = ownUpload(*b, uploadIdOf(body), caller);
        const Json selection = body.value("selection_data", Json());
        if (!selection.is_object())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("selection_data must be an object."));
        row["selection_data"] = selection;
        save(*b, caller, row);
        return Reply::json(Json{{"message", "Selection saved"}});
    });
    router.add("POST", kFn + QStringLiteral("product-extract"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = parseJsonObject(request);
        Json row = ownUpload(*b, uploadIdOf(body), caller);
        const Json result = body.value("result", Json());
        if (!result.is_array())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("result must be a list."));
        row["items"] = itemsOf(result);
        row["status"] = body.value("status", Json(nullptr));
        row["review_status"] = body.value("review_status", Json(nullptr));
        row["total_pages"] = body.value("total_pages", Json(nullptr));
        save(*b, caller, row);
        return Reply::json(Json{{"bom_upload_id", row["id"]}, {"item_count", row["items"].size()}});
    });
    router.add("GET", kFn + QStringLiteral("([^/]+)"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        Json row = ownUpload(*b, request.params.value(0), caller);
        row.erase("json_data");
        row.erase("selection_data");
        return Reply::json(row);
    });
}

} // namespace ferrolyn::devbackend
