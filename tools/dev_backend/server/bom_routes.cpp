// Bills of materials: registering an uploaded PDF, its OCR text, the drawn
// boxes with the grid, the record with its priced items, and the submission
// of extracted rows. Every record belongs to the user who registered it.

#include "server/backend.h"
#include "server/storage_objects.h"

#include <poppler-qt6.h>

#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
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

constexpr int kOcrMaxPages = 50;
constexpr int kOcrDpi = 150;
constexpr int kOcrTimeoutMs = 120000;

Json point(double x, double y)
{
    return Json{{"X", x}, {"Y", y}};
}

// The words tesseract reads on one rendered page, as OCR WORD blocks with
// coordinates in fractions of the page.
void appendWords(Json& blocks, const QString& tsv, int pageNumber, double width, double height)
{
    const QStringList lines = tsv.split(QLatin1Char('\n'));
    for (qsizetype i = 1; i < lines.size(); ++i) { // the first line names the columns
        const QStringList f = lines[i].split(QLatin1Char('\t'));
        if (f.size() < 12 || f[0] != QLatin1String("5") || f[11].trimmed().isEmpty())
            continue;
        const double left = f[6].toDouble() / width;
        const double top = f[7].toDouble() / height;
        const double w = f[8].toDouble() / width;
        const double h = f[9].toDouble() / height;
        Json block = Json::object();
        block["BlockType"] = "WORD";
        block["Id"] = QUuid::createUuid().toString(QUuid::WithoutBraces);
        block["Page"] = pageNumber;
        block["Text"] = f[11].trimmed();
        block["TextType"] = "PRINTED";
        block["Confidence"] = std::max(0.0, f[10].toDouble());
        block["Geometry"] = Json{{"BoundingBox", Json{{"Width", w}, {"Height", h}, {"Left", left}, {"Top", top}}},
                                 {"Polygon", Json::array({point(left, top), point(left + w, top),
                                                          point(left + w, top + h), point(left, top + h)})}};
        blocks.push_back(std::move(block));
    }
}

// Renders every page and reads it with the tesseract command (an argument
// list, no shell); a 503 when tesseract cannot run.
Json ocrBlocks(const QByteArray& pdf)
{
    const std::unique_ptr<Poppler::Document> doc = Poppler::Document::loadFromData(pdf);
    if (!doc || doc->isLocked())
        throw HttpError(422, QStringLiteral("unreadable_pdf"), QStringLiteral("The PDF could not be opened."));
    if (doc->numPages() > kOcrMaxPages)
        throw HttpError(422, QStringLiteral("too_many_pages"), QStringLiteral("The PDF has too many pages to read."));
    QTemporaryDir dir;
    if (!dir.isValid())
        throw std::runtime_error("no temporary folder");
    Json blocks = Json::array();
    for (int i = 0; i < doc->numPages(); ++i) {
        const std::unique_ptr<Poppler::Page> page = doc->page(i);
        const QImage image = page ? page->renderToImage(kOcrDpi, kOcrDpi) : QImage();
        const QString png = dir.filePath(QStringLiteral("page-%1.png").arg(i + 1));
        if (image.isNull() || !image.save(png))
            throw HttpError(422, QStringLiteral("unreadable_pdf"), QStringLiteral("A page of the PDF could not be read."));
        QProcess tesseract;
        tesseract.start(QStringLiteral("tesseract"), {png, QStringLiteral("stdout"), QStringLiteral("tsv")});
        if (!tesseract.waitForStarted(10000))
            throw HttpError(503, QStringLiteral("ocr_unavailable"), QStringLiteral("OCR is not available on this server."));
        if (!tesseract.waitForFinished(kOcrTimeoutMs) || tesseract.exitStatus() != QProcess::NormalExit
            || tesseract.exitCode() != 0) {
            tesseract.kill();
            throw HttpError(503, QStringLiteral("ocr_failed"), QStringLiteral("The PDF could not be read by OCR."));
        }
        appendWords(blocks, QString::fromUtf8(tesseract.readAllStandardOutput()), i + 1, image.width(), image.height());
    }
    return blocks;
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
        Json words = Json::array();
        if (isTextract.get<bool>()) {
            QFile file(objectFilePath(b->dataDir(), kUploadsBucket, path));
            if (!file.open(QIODevice::ReadOnly))
                throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("The uploaded file was not found."));
            words = ocrBlocks(file.readAll());
        }
        row["json_data"] = words;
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
