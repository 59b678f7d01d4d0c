// Bills of materials: registering an uploaded PDF, its OCR text, the drawn
// boxes with the grid, the record with its priced items, and the submission
// of extracted rows. Every record belongs to the user who registered it.

#include "server/backend.h"
#include "server/pdf_ocr.h"
#include "server/storage_objects.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QThreadPool>
#include <QUuid>

#include <algorithm>
#include <atomic>

namespace ferrolyn::devbackend {

namespace {

// Takes a stored PDF, turns it into a bom_uploads record and lets later calls fill that record in.
// The extract route creates the record, with OCR words when asked for; the selection and product
// routes load it through ownUpload, replace some fields and save the row, and the GET routes read
// parts of it back. Each handler resolves the session first, and the user id from it decides which
// records are reachable. OCR runs on a single worker thread, so that route answers through a
// deferred reply, while the others answer at once.
const QString kBomPath = QStringLiteral("/functions/v1/buyer/bom/");
const QString kTable = QStringLiteral("bom_uploads");
const QString kUploadsBucket = QStringLiteral("velk-uploads");

QString nowIsoText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
}

// The caller's own record; another user's record is as missing as none.
Json ownUpload(Backend& backend, const QString& id, const Caller& caller)
{
    // The owner is looked up by id first, then the caller's rows are scanned for that id. An id
    // without an owner, one owned by somebody else and one the scan doesn't find all fall through
    // to the same 404.
    const auto owner = backend.store().rowOwner(kTable, id);
    if (owner && *owner == caller.userId) {
        for (const Json& row : backend.store().rows(kTable, caller.userId)) {
            if (jsonToText(row.value("id", Json())) == id)
                return row;
        }
    }
    throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Bill of materials not found."));
}

// The row must already hold its id: it is const here, so operator[] can't add a missing key.
// Handlers load the full record, change fields in that copy and pass the whole copy back.
void save(Backend& backend, const Caller& caller, const Json& row)
{
    backend.store().putRow(kTable, jsonToText(row["id"]), caller.userId, row);
}

QString uploadIdOf(const Json& body)
{
    return requiredText(body, "bom_upload_id");
}

// One item per submitted row, as submitted, with an id and its line number.
Json itemsOf(const Json& result)
{
    Json items = Json::array();
    int line = 0;
    for (const Json& row : result) {
        // Throwing here leaves the stored record as it was, because the caller saves only after
        // this function has returned.
        if (!row.is_object())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("result rows must be objects."));
        Json item = row;
        item["id"] = QUuid::createUuid().toString(QUuid::WithoutBraces);
        item["line_number"] = ++line;
        items.push_back(std::move(item));
    }
    return items;
}

// OCR jobs run one at a time on their own thread; the route's reply is made
// when its job ends, so the server answers other requests meanwhile.
class OcrRunner {
public:
    // Widened to qint64 before multiplying, so the product is not computed as an int: 120 seconds
    // become 120000 ms.
    explicit OcrRunner(int deadlineSeconds) : m_deadlineMs(qint64(deadlineSeconds) * 1000)
    {
        // With one thread, the pool itself is the queue: a job started while another runs waits
        // for it.
        m_pool.setMaxThreadCount(1);
    }
    // waitForDone also waits for jobs still queued, so the flag is raised first and every job that
    // runs from then on is handed a raised flag.
    ~OcrRunner()
    {
        *m_stopping = true;
        m_pool.waitForDone();
    }

    // `done` gets the outcome on the worker thread.
    void start(QByteArray pdf, std::function<void(OcrOutcome)> done)
    {
        // Waiting behind another job counts against this one's deadline.
        const QDeadlineTimer deadline(m_deadlineMs);
        // The job owns all it uses: the bytes, the deadline, a share of the stop flag and the
        // callback. It doesn't capture the runner. The deadline was started above, before
        // queueing, so with 120 seconds a job that waits 50 has 70 left to read.
        m_pool.start([pdf = std::move(pdf), deadline, stopping = m_stopping, done = std::move(done)] {
            done(readPdfWithOcr(pdf, deadline, *stopping));
        });
    }

private:
    qint64 m_deadlineMs;
    std::shared_ptr<std::atomic<bool>> m_stopping = std::make_shared<std::atomic<bool>>(false);
    QThreadPool m_pool;
};

} // namespace

void addBomRoutes(Router& router, Backend& backend)
{
    // The handlers keep this pointer, so the backend must outlive the routes.
    Backend* b = &backend;
    // Shared by the route and by each deferred reply, so the runner lives until the last of them
    // lets go of it.
    auto ocr = std::make_shared<OcrRunner>(backend.settings().ocrDeadlineSeconds);
    router.add("POST", kBomPath + QStringLiteral("extract-text-from-file"), [b, ocr](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = parseJsonObject(request);
        requireKeys(body, {"actual_file_name", "storage_path", "device_id", "bom_name", "bom_type", "shipping_details",
                           "is_textract"});
        requireMemberKeys(body, "shipping_details", kAddressKeys);
        const QString path = requiredText(body, "storage_path");
        // Only the caller's own stored PDF can be registered.
        const auto object = b->store().object(kUploadsBucket, path);
        // A path with no object and a path to another user's object give the same 404.
        if (!object || object->ownerId != caller.userId)
            throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("The uploaded file was not found."));
        const QString bomType = requiredText(body, "bom_type");
        if (bomType != QLatin1String("PO") && bomType != QLatin1String("QUOTE"))
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("bom_type must be PO or QUOTE."));
        // Checked here because get<bool>() below throws a JSON type error on anything but a
        // boolean.
        const Json isTextract = body["is_textract"];
        if (!isTextract.is_boolean())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("is_textract must be a boolean."));
        const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        Json row = Json::object();
        row["id"] = id;
        // The last path segment is the stored name: "a/b/c.pdf" gives "c.pdf". The name sent by
        // the client is kept apart in actual_file_name.
        row["file_name"] = path.section(QLatin1Char('/'), -1);
        row["actual_file_name"] = requiredText(body, "actual_file_name");
        row["s3_url"] = path;
        row["bom_name"] = body["bom_name"];
        row["bom_type"] = bomType;
        row["shipping_details"] = body["shipping_details"];
        // Not among the required keys, so a missing date is stored as null.
        row["delivery_date"] = body.value("delivery_date", Json(nullptr));
        row["is_textract"] = isTextract;
        // The empty values make these keys exist from the start. The text route reads json_data
        // from a const row, where the key has to be present.
        row["json_data"] = Json::array();
        row["selection_data"] = nullptr;
        row["items"] = Json::array();
        // Stores the upload with the words read (none without OCR) and answers.
        const auto registered = [b, caller, row, id](Json words, bool withBlocks) {
            Json stored = row;
            stored["json_data"] = std::move(words);
            // Set when the record is stored, which with OCR is after the reading has ended.
            stored["created_date"] = nowIsoText();
            save(*b, caller, stored);
            Json reply{{"bom_upload_id", id}};
            if (withBlocks)
                reply["Blocks"] = stored["json_data"];
            return Reply::json(reply);
        };
        if (!isTextract.get<bool>())
            return registered(Json::array(), false);
        // The file is read before the job is queued, so the worker gets bytes and needs neither
        // the store nor the data folder.
        QFile file(objectFilePath(b->dataDir(), kUploadsBucket, path));
        if (!file.open(QIODevice::ReadOnly))
            throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("The uploaded file was not found."));
        QByteArray pdf = file.readAll();
        // The worker passes `done` a function instead of a finished reply. Calling that function
        // either throws the outcome's error or stores the record, so a failed OCR (status other
        // than 0) leaves no record behind.
        return Reply::later([ocr, pdf = std::move(pdf), registered](Reply::Done done) mutable {
            ocr->start(std::move(pdf), [done = std::move(done), registered](OcrOutcome outcome) mutable {
                done([outcome = std::move(outcome), registered]() mutable {
                    if (outcome.status != 0)
                        throw HttpError(outcome.status, outcome.code, outcome.message);
                    return registered(std::move(outcome.blocks), true);
                });
            });
        });
    });
    router.add("GET", kBomPath + QStringLiteral("pdf-extracted-text/([^/]+)"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json row = ownUpload(*b, request.params.value(0), caller);
        return Reply::json(Json{{"bom_upload_id", row["id"]}, {"json_data", row["json_data"]}});
    });
    router.add("GET", kBomPath + QStringLiteral("selection-box-details/([^/]+)"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json row = ownUpload(*b, request.params.value(0), caller);
        // Stored as JSON text, as the hosted backend keeps it.
        const Json selection = row.value("selection_data", Json(nullptr));
        // The selection is kept as JSON in the row and becomes text only for this reply. Without a
        // saved selection the answer is a real null, not the text "null".
        return Reply::json(Json{{"bom_upload_id", row["id"]},
                                {"selection_data", selection.is_null() ? Json(nullptr) : Json(selection.dump())}});
    });
    router.add("POST", kBomPath + QStringLiteral("selection-box-details"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = parseJsonObject(request);
        Json row = ownUpload(*b, uploadIdOf(body), caller);
        requireMemberKeys(body, "selection_data", {"geometryData", "customBoxTypes", "gridData"});
        const Json selection = body["selection_data"];
        // The new selection replaces the earlier one as a whole; nothing is merged.
        row["selection_data"] = selection;
        save(*b, caller, row);
        return Reply::json(Json{{"message", "Selection saved"}});
    });
    router.add("POST", kBomPath + QStringLiteral("product-extract"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        const Json body = parseJsonObject(request);
        // Of these keys, bom_upload_id finds the record and result, status, review_status and
        // total_pages are stored. The others only have to be present: names, type and address stay
        // as registered.
        requireKeys(body, {"file_name", "actual_file_name", "status", "s3_url", "bom_upload_id", "total_pages",
                           "material_total", "sales_tax", "total_weight", "total_purchase", "deposit", "subscription",
                           "review_status", "line1", "line2", "city", "state_id", "zip", "bom_name", "bom_type",
                           "delivery_date", "result"});
        requireKeysOfEach(body, "result",
                          {"original_line_status", "status", "confidence", "product_tag", "description", "specification",
                           "grade", "length", "search_string", "pdf_string", "split_string", "shape", "qty", "qty_unit",
                           "price_per_unit", "price_unit", "weight_per_quantity", "matched_product_count",
                           "matched_products", "selected_products", "current_page", "total_pages", "product_index",
                           "domestic_material_only", "buyer_line_total", "last_updated_product", "line_weight"});
        Json row = ownUpload(*b, uploadIdOf(body), caller);
        const Json result = body["result"];
        // Replaces the items of an earlier submission, so item_count below is the number of rows
        // in this one.
        row["items"] = itemsOf(result);
        row["status"] = body["status"];
        row["review_status"] = body["review_status"];
        row["total_pages"] = body["total_pages"];
        save(*b, caller, row);
        return Reply::json(Json{{"bom_upload_id", row["id"]}, {"item_count", row["items"].size()}});
    });
    router.add("GET", kBomPath + QStringLiteral("([^/]+)"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        Json row = ownUpload(*b, request.params.value(0), caller);
        // Erased from the local copy only; the stored record keeps both, and each has its own
        // route above.
        row.erase("json_data");
        row.erase("selection_data");
        return Reply::json(row);
    });
}

} // namespace ferrolyn::devbackend
