/*
 * Takes a bill-of-materials PDF from upload to priced draft lines. loadFile publishes the document
 * once it is read, then a detached task uploads it and obtains the upload id;
 * resumeFromBomUploadId rebuilds the same state from stored data. Both fill one cached spatial
 * index, which extractText needs to turn the boxes on the canvas into grid rows. submit rematches
 * those rows, saves them and hands the resulting items to the draft. The steps share canvas, rows
 * and busy flags through the container's providers, and a generation counter keeps an outdated
 * load from publishing its state. Controller or container may vanish during a co_await, hence the
 * repeated checks.
 */
#include "features/bom_pdf_extractor/controllers/bom_extraction_controller.h"

#include "core/config/runtime_client.h"
#include "core/network/models/api_exception.h"
#include "core/providers/core_providers.h"
#include "core/services/device_info.h"
#include "core/services/file_storage_upload_service.h"
#include "core/supabase/supabase_client.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/bom_pdf_extractor/services/bom_page_extraction.h"
#include "features/bom_pdf_extractor/services/bom_service.h"
#include "features/bom_pdf_extractor/services/pdf_text_layer.h"
#include "features/bom_pdf_extractor/state/bom_grid_state.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/draft_list_state.h"

#include <QCoroFuture>
#include <QCoroTimer>
#include <QDateTime>
#include <QLoggingCategory>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

#include <chrono>

Q_LOGGING_CATEGORY(lcBomController, "ferrolyn.bom.controller")

namespace ferrolyn {

namespace {

// Shortest time in milliseconds that the extracting and submitting flags stay set, so that a quick
// run still shows its busy state.
constexpr std::int64_t kMinBusyMs = 400;

// Thrown by both load and extractInBackground. The hex escapes are UTF-8 bytes, which
// bomFailureMessage decodes with fromUtf8. Keep a character that is not a hex digit after the last
// escape, or the compiler takes it as part of the escape.
const char kNoContext[] =
    "BOM upload started without a bomUploadContext (bom_name/shipping/delivery_date) \xE2\x80\x94 the real backend "
    "requires these on extract-text-from-file. Upload BOM must be triggered via triggerBomUpload(), not by loading "
    "this screen directly.";
const char kLoggedOut[] = "BOM upload attempted while logged out (no user id).";
// Raised while the model is loaded but still has no upload id, which is the span between
// loadFile's commit and the backend's reply.
const char kExtractTooEarly[] =
    "extractText() called before extractTextFromFile finished \xE2\x80\x94 the Extract button must stay disabled while "
    "bomExtractTextPendingProvider is true.";
const char kSubmitTooEarly[] =
    "submit() (Get Pricing) called before extractTextFromFile finished \xE2\x80\x94 Get Pricing is only reachable "
    "after Extract, which is itself gated on bomExtractTextPendingProvider being false.";

// Lenient lookup: a missing key, a null member and a value that is not an object all give JSON
// null, so callers need a single is_null or type test. The member is returned as a copy and does
// not depend on the reply staying alive.
Json replyMember(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? Json(nullptr) : *it;
}

// A string is taken as it is, because dump() would put quotes around it; other values, such as an
// error object, come out as their JSON text.
QString jsonText(const Json& value)
{
    if (value.is_string())
        return fromStd(value.get<std::string>());
    return fromStd(value.dump());
}

// Strict where replyMember is lenient: a missing or non-numeric coordinate throws, so a damaged
// stored box stops the resume instead of landing at zero.
double rectNumber(const Json& rect, const char* key)
{
    const Json v = replyMember(rect, key);
    if (!v.is_number())
        throw std::invalid_argument(std::string("box rectangle value \"") + key + "\" is not a number");
    return v.get<double>();
}

} // namespace

// Every order type other than Po counts as a quote, the same split that the request and draft
// bodies below make for "PO" and "QUOTE".
PoMode bomModeOf(PoDraftOrderType type)
{
    return type == PoDraftOrderType::Po ? PoMode::Purchase : PoMode::Quote;
}

// Plain values copied out of the PdfTextLayer on the worker thread; the layer itself is destroyed
// there and does not reach the UI thread.
struct BomExtractionController::PdfRead {
    int pageCount = 0;
    QList<QSizeF> pageSizes;
    QList<int> pageRotations;
    bool isImageBased = false;
    // 1-based pages without a text layer, read through OCR.
    QList<int> ocrPages;
    QList<PdfTextItem> textItems;
};

BomExtractionController::BomExtractionController(ProviderContainer& container) : m_container(container) {}

// One index is kept at a time, so the id is compared to avoid answering with another upload's
// text. Gives nullptr on a mismatch or before the first load. The pointer is borrowed: do not hold
// it across a co_await, since cacheSpatialIndex may replace the index meanwhile.
const SpatialIndex* BomExtractionController::cachedIndexFor(const QString& bomUploadId) const
{
    return m_cachedIndex && m_cachedIndexUploadId == bomUploadId ? m_cachedIndex.get() : nullptr;
}

void BomExtractionController::setPending(bool pending)
{
    m_container.read(bomExtractTextPendingProvider).set(pending);
}

// Publishes the outcome of a load or resume, unless a newer one has started since. An error takes
// precedence over the model, and because the state is built afresh, a failure also drops the
// previously shown document.
void BomExtractionController::commit(std::uint64_t generation, std::optional<BomUploadModel> model,
                                     std::exception_ptr error)
{
    if (!m_generation.isCurrent(generation))
        return;
    BomExtractionState next;
    if (error) {
        next.phase = BomExtractionState::Phase::error;
        next.error = error;
        next.errorMessage = bomFailureMessage(error);
    } else {
        next.value = std::move(model);
    }
    setState(std::move(next));
}

QCoro::Task<BomExtractionController::PdfRead> BomExtractionController::readPdf(QByteArray bytes)
{
    // Every page is read and its glyphs merged on a worker thread; progress
    // comes back to the UI thread, and only while this controller lives.
    QPointer<BomExtractionController> self(this);
    // Dereferenced only inside the posted lambda, after the check that the controller still lives.
    ProviderContainer* container = &m_container;
    // Lives until the worker has finished; posted reports die with it.
    const auto relay = std::make_unique<QObject>();
    QObject* target = relay.get();
    auto report = [target, self, container](int done, int total) {
        // Runs on the worker, so it merely posts: a report of 3 out of 10 pages becomes a queued
        // call that sets BomLoadProgress{3, 10} on the thread where relay was created. The self
        // check sits inside the posted lambda because the controller is deleted on that thread,
        // and testing it on the worker would race with the deletion.
        QMetaObject::invokeMethod(
            target,
            [self, container, done, total] {
                if (self)
                    container->read(bomLoadProgressProvider).set(BomLoadProgress{done, total});
            },
            Qt::QueuedConnection);
    };
    auto work = [bytes, report]() -> PdfRead {
        const PdfTextLayer layer = readPdfTextLayer(bytes, report);
        PdfRead read;
        read.pageCount = static_cast<int>(layer.pages.size());
        read.pageSizes = layer.pageSizes();
        read.pageRotations = layer.pageRotations();
        read.isImageBased = layer.isImageBased();
        read.ocrPages = layer.ocrPages();
        read.textItems = layer.textItems();
        return read;
    };
    QFuture<PdfRead> future = QtConcurrent::run(work);
    co_await future;
    co_return future.result(); // rethrows the worker's failure
}

// Shows the PDF first and leaves upload and backend text extraction to a detached task. A failure
// to read is stored in the state and does not reach the caller as an exception.
QCoro::Task<void> BomExtractionController::loadFile(QByteArray bytes, QString fileName)
{
    // Taking a new number outdates any load or resume still running, whose commit then does
    // nothing.
    const std::uint64_t generation = m_generation.next();
    auto& canvas = m_container.read(bomCanvasProvider);
    // Boxes belong to the previous PDF, so they go before the first wait and cannot show up on the
    // new pages.
    canvas.clearAllBoxes();
    canvas.resetView();
    // Starts from a copy of the current state, so the earlier value stays available while loading;
    // the phase and the error are what change.
    BomExtractionState loading = state();
    loading.phase = BomExtractionState::Phase::loading;
    loading.error = nullptr;
    loading.errorMessage.clear();
    setState(std::move(loading));
    // Taken before the first co_await and kept in the coroutine frame, so it can still be asked
    // after the controller is gone.
    const AliveGuard alive = m_lifetime.guard();
    std::optional<BomUploadModel> model;
    std::exception_ptr error;
    QList<PdfTextItem> textItems;
    QList<int> ocrPages;
    try {
        model = co_await load(bytes, fileName, &textItems, &ocrPages);
    } catch (...) {
        error = std::current_exception();
    }
    // The order matters: m_generation is a member, so it may be touched only once alive has
    // confirmed that the controller exists.
    if (!alive || !m_generation.isCurrent(generation))
        co_return;
    commit(generation, std::move(model), error);
    // Started once the PDF is shown, so its outcome always lands after it.
    if (!error)
        launchDetached(QStringLiteral("bomExtractTextFromFile"),
                       extractInBackground(bytes, fileName, generation, ocrPages, textItems));
}

// The two output lists live in loadFile's frame, which waits for this coroutine and so outlives
// it. They are filled only when the PDF was read and an upload context exists.
QCoro::Task<BomUploadModel> BomExtractionController::load(QByteArray bytes, QString fileName,
                                                          QList<PdfTextItem>* textItems, QList<int>* ocrPages)
{
    const AliveGuard alive = m_lifetime.guard();
    PdfRead read = co_await readPdf(bytes);
    // Throws instead of returning, since there is no model to give back; loadFile then sees its
    // own guard expired and stops without publishing.
    if (!alive)
        throw std::runtime_error("The extractor was closed");
    // Checked here as well as in the background task, so that a missing context fails the load
    // before the document is shown and before anything is uploaded.
    if (!m_container.read(bomUploadContextProvider).state())
        throw std::runtime_error(kNoContext);
    *textItems = read.textItems;
    *ocrPages = read.ocrPages;
    // bomUploadId stays unset at this point. extractInBackground fills it in later, and until then
    // extractText and submit refuse to run.
    BomUploadModel model;
    model.fileName = fileName;
    model.bytes = bytes;
    model.pageCount = read.pageCount;
    model.isImageBased = read.isImageBased;
    model.pageSizes = read.pageSizes;
    model.pageRotations = read.pageRotations;
    co_return model;
}

// Runs detached after loadFile has moved on, so all parameters are taken by value and owned by
// this coroutine's frame. Failures end up in the state, as nobody awaits the result.
QCoro::Task<void> BomExtractionController::extractInBackground(QByteArray bytes, QString fileName,
                                                               std::uint64_t generation, QList<int> ocrPages,
                                                               QList<PdfTextItem> textItems)
{
    setPending(true);
    const AliveGuard alive = m_lifetime.guard();
    try {
        // Copied, so that the form values sent below stay the same even if the provider's context
        // changes during the waits.
        const std::optional<BomUploadContext> context = m_container.read(bomUploadContextProvider).state();
        if (!context)
            throw std::runtime_error(kNoContext);
        // Copied into the frame on purpose: the port lambdas can be coroutines, whose captures
        // live in the closure, so the closure has to survive until the awaited call has finished.
        const BomExtractionPorts ports = m_container.read(bomExtractionPortsProvider);
        const std::optional<qint64> userId = ports.userId();
        if (!userId)
            throw std::runtime_error(kLoggedOut);
        const QString clientId = ports.clientId();
        const QString deviceId = co_await ports.deviceId();
        if (!alive)
            co_return;
        // Client 'c1' and user 42 give the folders c1, 42 and bom, which keeps uploads of
        // different clients and users apart.
        const QStringList folders{clientId, QString::number(*userId), QStringLiteral("bom")};
        const QString objectPath = co_await ports.uploadPdf(bytes, folders, bomStorageFileName(fileName));
        if (!alive)
            co_return;
        BomExtractTextRequest request;
        request.fileName = bomBaseFileName(fileName);
        request.bomName = context->headerForm.buyerInternalPo;
        request.bomType = context->headerForm.orderType == PoDraftOrderType::Po ? QStringLiteral("PO")
                                                                                : QStringLiteral("QUOTE");
        request.deliveryDate = context->headerForm.deliveryDate;
        request.deviceId = deviceId;
        // A single page without a text layer is enough: with ocrPages {2} in a five-page PDF the
        // request asks for OCR.
        const bool withOcr = !ocrPages.isEmpty();
        request.isTextract = withOcr;
        request.shippingDetails = context->headerForm.shippingDetails;
        request.storagePath = objectPath;
        BomService& service = m_container.read(bomServiceProvider);
        const Json reply = co_await service.extractTextFromFile(request);
        if (!alive)
            co_return;
        // The backend can report a failure inside a reply that arrived normally, so this member is
        // looked at before the id.
        const Json errorMessage = replyMember(reply, "error_message");
        if (!errorMessage.is_null())
            throw BusinessFailureException(jsonText(errorMessage));
        // An empty string or a numeric id is refused too, because the id keys the cached index and
        // all later requests.
        const Json id = replyMember(reply, "bom_upload_id");
        if (!id.is_string() || id.get_ref<const std::string&>().empty())
            throw BusinessFailureException(QStringLiteral("The backend did not return an upload id for this PDF."));
        const QString bomUploadId = fromStd(id.get<std::string>());
        // The whole reply is kept as the OCR result; cacheSpatialIndex picks "Blocks" out of it.
        const std::optional<Json> ocr = withOcr ? std::optional<Json>(reply) : std::nullopt;
        cacheSpatialIndex(bomUploadId, ocrPages, ocr, textItems);
        if (!m_generation.isCurrent(generation))
            co_return;
        // The id and OCR result are merged into the document on show. Without one there is nothing
        // to complete, and only the pending flag is cleared.
        if (state().phase == BomExtractionState::Phase::data && state().value) {
            BomExtractionState next = state();
            next.value = next.value->copyWith(bomUploadId, ocr);
            setState(std::move(next));
        }
        setPending(false);
    } catch (...) {
        // The guard comes first because m_generation belongs to the controller. An outdated run
        // ends here without touching the state or the pending flag, both of which concern the
        // newer load by now.
        if (!alive || !m_generation.isCurrent(generation))
            co_return;
        BomExtractionState failed;
        failed.phase = BomExtractionState::Phase::error;
        failed.error = std::current_exception();
        failed.errorMessage = bomFailureMessage(failed.error);
        // The error is published before the flag is cleared, so whoever reacts to the flag already
        // finds the failed state and not a document lacking its id.
        setState(std::move(failed));
        setPending(false);
    }
}

// Builds the lookup from text items and, for pages that needed OCR, from the reply's blocks.
// Without OCR pages, or if "Blocks" is missing or not a list, the block list stays empty and the
// text items alone feed the index.
void BomExtractionController::cacheSpatialIndex(const QString& bomUploadId, const QList<int>& ocrPages,
                                                const std::optional<Json>& ocr, const QList<PdfTextItem>& textItems)
{
    QList<TextractBlock> blocks;
    const Json list = ocr ? replyMember(*ocr, "Blocks") : Json(nullptr);
    if (!ocrPages.isEmpty() && list.is_array()) {
        for (const Json& block : list)
            blocks.append(TextractBlock::fromJson(block));
    }
    // Index and upload id must change together, as cachedIndexFor trusts the id to describe the
    // index.
    m_cachedIndex = std::make_shared<PageWiseSpatialIndex>(ocrPages, blocks, textItems);
    m_cachedIndexUploadId = bomUploadId;
}

// Reopens a stored upload. Unlike loadFile it does not clear the canvas at the start: resume
// replaces boxes and rows once everything has been fetched and parsed, so a failed request leaves
// them as they were.
QCoro::Task<void> BomExtractionController::resumeFromBomUploadId(QString bomUploadId, QByteArray bytes,
                                                                 QString fileName)
{
    const std::uint64_t generation = m_generation.next();
    BomExtractionState loading = state();
    loading.phase = BomExtractionState::Phase::loading;
    loading.error = nullptr;
    loading.errorMessage.clear();
    setState(std::move(loading));
    const AliveGuard alive = m_lifetime.guard();
    std::optional<BomUploadModel> model;
    std::exception_ptr error;
    try {
        model = co_await resume(std::move(bomUploadId), std::move(bytes), std::move(fileName));
    } catch (...) {
        error = std::current_exception();
    }
    // commit is a member function that tests the generation itself, so only the controller's
    // existence has to be settled here.
    if (!alive)
        co_return;
    commit(generation, std::move(model), error);
}

QCoro::Task<BomUploadModel> BomExtractionController::resume(QString bomUploadId, QByteArray bytes, QString fileName)
{
    const AliveGuard alive = m_lifetime.guard();
    BomService& service = m_container.read(bomServiceProvider);
    // The reply is not used, but an exception from this request ends the resume before the
    // geometry is asked for.
    co_await service.getBomData(bomUploadId);
    if (!alive)
        throw std::runtime_error("The extractor was closed");
    const Json selection = co_await service.getGeometryData(bomUploadId);
    if (!alive)
        throw std::runtime_error("The extractor was closed");
    PdfRead read = co_await readPdf(bytes);
    if (!alive)
        throw std::runtime_error("The extractor was closed");
    // Stored OCR text is fetched only if the PDF has pages without a text layer. A null answer
    // leaves ocr unset, and the index then gets no blocks.
    std::optional<Json> ocr;
    if (!read.ocrPages.isEmpty()) {
        BomService& again = m_container.read(bomServiceProvider);
        Json text = co_await again.getExtractedText(bomUploadId);
        if (!alive)
            throw std::runtime_error("The extractor was closed");
        if (!text.is_null())
            ocr = std::move(text);
    }
    cacheSpatialIndex(bomUploadId, read.ocrPages, ocr, read.textItems);

    // Boxes and rows are parsed completely before any provider is written, because both parsers
    // can meet malformed data and throw.
    const BomPageBoxes boxes = boxesFromGeometryData(replyMember(selection, "geometryData"));
    QList<BomExtractedRow> rows;
    const Json grid = replyMember(selection, "gridData");
    if (grid.is_array()) {
        for (const Json& row : grid)
            rows.append(bomRowFromResumeJson(row));
    }
    // No co_await separates these three writes, so boxes, rows and column types switch to the
    // stored upload together.
    m_container.read(bomCanvasProvider).loadBoxes(boxes);
    m_container.read(bomGridRowsProvider).setRows(rows);
    m_container.read(bomGridColumnTypesProvider).setFromBoxes(boxes);

    // The upload id is known from the start here, so extraction and submission are possible as
    // soon as this model is committed.
    BomUploadModel model;
    model.bomUploadId = bomUploadId;
    model.fileName = fileName;
    model.bytes = bytes;
    model.pageCount = read.pageCount;
    model.isImageBased = read.isImageBased;
    model.textractResponse = ocr;
    model.pageSizes = read.pageSizes;
    model.pageRotations = read.pageRotations;
    co_return model;
}

// Counterpart of buildGeometryPayload: the position in the outer list is the zero-based page
// index. For example [null, [box]] gives page 0 with no boxes and page 1 with one. Null as a whole
// means nothing was stored and yields an empty map; other malformed shapes throw.
BomPageBoxes boxesFromGeometryData(const Json& geometryData)
{
    BomPageBoxes pages;
    if (geometryData.is_null())
        return pages;
    if (!geometryData.is_array())
        throw std::invalid_argument("geometryData is not a list");
    for (std::size_t i = 0; i < geometryData.size(); ++i) {
        const int pageIndex = static_cast<int>(i);
        QList<BomBox> list;
        const Json& page = geometryData[i];
        if (!page.is_null()) {
            if (!page.is_array())
                throw std::invalid_argument("a page of geometryData is not a list");
            for (const Json& box : page) {
                const Json type = replyMember(box, "type");
                const std::optional<BomBoxType> t =
                    type.is_string() ? bomBoxTypeFromName(fromStd(type.get<std::string>())) : std::nullopt;
                // One unknown type name rejects the whole geometry; skipping the box would lose it
                // at the next save.
                if (!t)
                    throw std::invalid_argument("a stored box names no box type");
                const Json rect = replyMember(box, "rect");
                const Json id = replyMember(box, "id");
                // A missing id is tolerated and becomes an empty string, while type and rectangle
                // are mandatory.
                list.append(BomBox{id.is_string() ? fromStd(id.get<std::string>()) : QString(), *t,
                                   NormalizedRect{rectNumber(rect, "x"), rectNumber(rect, "y"),
                                                  rectNumber(rect, "width"), rectNumber(rect, "height")},
                                   pageIndex});
            }
        }
        // Pages without boxes are inserted as well, so every stored page keeps its entry in the
        // map.
        pages.insert(pageIndex, list);
    }
    return pages;
}

// Accepts two row shapes. An object with "searchString" or "confidence" goes to fromJson whole;
// anything else is rebuilt from its description and product name, with missing parts left empty
// instead of raising an error.
BomExtractedRow bomRowFromResumeJson(const Json& map)
{
    if (map.is_object() && (map.contains("searchString") || map.contains("confidence")))
        return BomExtractedRow::fromJson(map);
    const Json description = replyMember(map, "description");
    const Json product = replyMember(map, "ProductDescription");
    std::optional<QString> matched;
    // An empty product name counts as no match, the same as a missing one.
    if (product.is_string() && !product.get_ref<const std::string&>().empty())
        matched = fromStd(product.get<std::string>());
    const Json ids = replyMember(map, "productIds");
    // Just one listed product counts: ["a"] gives 1, while ["a", "b"], an empty list or no list
    // gives 0.
    const int count = ids.is_array() && ids.size() == 1 ? 1 : 0;
    return BomExtractedRow::create(description.is_string() ? fromStd(description.get<std::string>()) : QString(),
                                   matched, count);
}

// Brings the sum into 0 to 359. The remainder keeps the sign of its left side in C++, hence the
// added 360: -90 + 0 becomes 270, and 270 + 180 becomes 90.
int bomDrawingRotation(int canvasRotation, int ownRotation)
{
    return ((canvasRotation + ownRotation) % 360 + 360) % 360;
}

// Writes a gapless list in which position equals page index. Boxes on pages 0 and 3 give four
// entries, with empty lists for 1 and 2, which boxesFromGeometryData relies on when reading them
// back. All boxes get the same time stamp.
Json buildGeometryPayload(const BomCanvasState& canvas, qint64 timeStampMs)
{
    Json pages = Json::array();
    // lastKey() must not be called on an empty map, so that case is handled first and gives an
    // empty list.
    const int n = canvas.allBoxes.isEmpty() ? 0 : canvas.allBoxes.lastKey() + 1;
    for (int i = 0; i < n; ++i) {
        Json list = Json::array();
        for (const BomBox& box : canvas.boxesForPage(i)) {
            Json b = Json::object();
            b["type"] = bomBoxTypeInfo(box.type).name;
            b["id"] = box.id;
            b["rect"] = Json{{"x", box.rect.x}, {"y", box.rect.y}, {"width", box.rect.width}, {"height", box.rect.height}};
            b["timeStamp"] = timeStampMs;
            list.push_back(std::move(b));
        }
        pages.push_back(std::move(list));
    }
    return pages;
}

// Turns the boxes on each page into rows, shows them in the grid and then saves geometry and rows.
// Returns quietly if no document is loaded or a run is in progress; other failures are rethrown to
// the caller after the busy flag has been cleared.
QCoro::Task<void> BomExtractionController::extractText()
{
    const BomUploadModel* loaded = state().loaded();
    auto& extracting = m_container.read(bomExtractingProvider);
    if (!loaded || extracting.state())
        co_return;
    // Thrown before the busy flag is set, so there is nothing to clean up on this path.
    if (!loaded->bomUploadId)
        throw std::logic_error(kExtractTooEarly);
    // loaded points into the state, which another load can replace during the waits below, so the
    // work continues on a copy.
    const BomUploadModel model = *loaded;
    extracting.set(true);
    // The container may go (logout, restart, the window closed) while this waits.
    const QPointer<ProviderContainer> container(&m_container);
    const AliveGuard alive = m_lifetime.guard();
    co_await QCoro::sleepFor(std::chrono::milliseconds(0)); // let the busy state paint
    if (!container)
        co_return;
    // Monotonic time, so a change of the system clock cannot stretch or cut the minimum busy time.
    const std::int64_t started = container->read(clockProvider).monotonicMs();
    std::exception_ptr error;
    try {
        // Thrown, not returned, so that the code after the handler still clears the flag.
        // m_container is a member and may be used only after this test.
        if (!alive)
            throw std::runtime_error("The extractor was closed");
        const BomCanvasState canvas = m_container.read(bomCanvasProvider).state();
        const ProductSearcher& searcher = m_container.read(productSearcherProvider);
        // Borrowed from the cache; its last use comes before the next co_await, so no other load
        // can replace the index in between.
        const SpatialIndex* index = cachedIndexFor(*model.bomUploadId);
        if (!index)
            throw std::logic_error(("No cached spatial index for bomUploadId=" + *model.bomUploadId
                                    + QStringLiteral(" \u2014 extractText() must not be reachable before load/resume "
                                                     "finishes."))
                                       .toStdString());
        QList<BomExtractedRow> rows;
        for (int i = 0; i < model.pageCount; ++i) {
            const QList<BomBox> boxes = canvas.boxesForPage(i);
            if (boxes.isEmpty())
                continue;
            // If sizes are missing for later pages, the last known one stands in: with two sizes,
            // the third page uses the second. With none at all, extractPage gets an invalid
            // QSizeF.
            const QSizeF size = i < model.pageSizes.size() ? model.pageSizes[i]
                                                           : (model.pageSizes.isEmpty() ? QSizeF() : model.pageSizes.last());
            const int own = i < model.pageRotations.size() ? model.pageRotations[i] : 0;
            const int rotation = bomDrawingRotation(canvas.pageRotation, own);
            // Page indexes count from 0 here, while extractPage is given page numbers that count
            // from 1.
            rows.append(extractPage(boxes, i + 1, rotation, size, searcher, *index).rows);
        }
        // The grid is filled before the save, so the extracted rows stay visible even if the
        // backend request fails.
        m_container.read(bomGridRowsProvider).setRows(rows);
        m_container.read(bomGridColumnTypesProvider).setFromBoxes(canvas.allBoxes);
        Json grid = Json::array();
        for (const BomExtractedRow& row : rows)
            grid.push_back(row.toJson());
        const Json geometry = buildGeometryPayload(canvas, m_container.read(clockProvider).nowMs());
        BomService& service = m_container.read(bomServiceProvider);
        co_await service.saveGeometryData(*model.bomUploadId, geometry, grid);
    } catch (...) {
        error = std::current_exception();
    }
    // The flag lives in the container, so it is cleared even when this controller went away.
    if (container) {
        // A run that took 150 ms waits another 250; one that took 900 gives -500 and does not
        // wait.
        const std::int64_t left = kMinBusyMs - (container->read(clockProvider).monotonicMs() - started);
        if (left > 0)
            co_await container->read(schedulerProvider).sleep(left);
    }
    // Tested again because the container may have gone during the sleep.
    if (container)
        container->read(bomExtractingProvider).set(false);
    if (error)
        std::rethrow_exception(error);
}

// The noun follows the total and the verb the missing count: 2 of 5 gives "2 of 5 rows found no
// product and were not priced.", 1 of 5 gives "1 of 5 rows found no product and was not priced."
// Nothing is returned when every row has a product.
std::optional<QString> bomRowsWithoutProductMessage(const BomSubmitResult& result)
{
    if (result.rowsWithoutProduct <= 0)
        return std::nullopt;
    return QStringLiteral("%1 of %2 %3 found no product and %4 not priced.")
        .arg(result.rowsWithoutProduct)
        .arg(result.rowCount)
        .arg(result.rowCount == 1 ? QStringLiteral("row") : QStringLiteral("rows"))
        .arg(result.rowsWithoutProduct == 1 ? QStringLiteral("was") : QStringLiteral("were"));
}

// Rematches and saves the rows, saves the geometry, reads the record back and passes its items to
// the draft. Later steps depend on earlier ones, and a failure does not undo what was already
// saved. With nothing loaded or a submission in progress, an empty result comes back.
QCoro::Task<BomSubmitResult> BomExtractionController::submit(BomConfirmReplaceLines confirmReplace)
{
    const BomUploadModel* loaded = state().loaded();
    auto& submitting = m_container.read(bomSubmittingProvider);
    if (submitting.state() || !loaded)
        co_return BomSubmitResult{};
    if (!loaded->bomUploadId)
        throw std::logic_error(kSubmitTooEarly);
    const BomUploadModel model = *loaded;
    const QString bomUploadId = *model.bomUploadId;
    submitting.set(true);
    // The container may go (logout, restart, the window closed) while this waits.
    const QPointer<ProviderContainer> container(&m_container);
    // Every access to the container inside the try block goes through this check, because any wait
    // may outlast it. The exception leads to the cleanup below, which tests the pointer itself.
    auto live = [&container]() -> ProviderContainer& {
        if (!container)
            throw std::runtime_error("The app closed while the bill of materials was priced");
        return *container;
    };
    const std::int64_t started = container->read(clockProvider).monotonicMs();
    const AliveGuard alive = m_lifetime.guard();
    BomSubmitResult result;
    std::exception_ptr error;
    try {
        // Copied before the first wait. Without a context the rows are still saved and priced, but
        // no draft receives the items.
        const std::optional<BomUploadContext> context = live().read(bomUploadContextProvider).state();
        // The loaded matcher's view: safe products left out, nothing loaded again.
        const ProductSearcher matcher = live().read(productSearcherProvider).withoutSafeProducts();
        // Rows are collected in a new list and written back afterwards, since setRows must not
        // replace the list that the loop is walking through.
        QList<BomExtractedRow> rows;
        for (const BomExtractedRow& row : live().read(bomGridRowsProvider).state())
            rows.append(rematchBomRow(row, matcher));
        live().read(bomGridRowsProvider).setRows(rows);
        result.rowCount = int(rows.size());
        // Counted after rematching, so the message built from this result reflects the products
        // chosen for this submission.
        result.rowsWithoutProduct = int(std::count_if(rows.begin(), rows.end(), [](const BomExtractedRow& row) {
            return row.selectedProducts.empty();
        }));

        BomSubmissionPayload payload;
        payload.fileName = model.fileName;
        payload.actualFileName = model.fileName;
        payload.status = QStringLiteral("COMPLETED");
        payload.s3Url = QString();
        payload.bomUploadId = bomUploadId;
        payload.totalPages = model.pageCount;
        payload.materialTotal = QStringLiteral("0.0000");
        // Iterates over addresses so that the payload's own fields are assigned; a list of the
        // values would hold copies.
        for (auto* money : {&payload.salesTax, &payload.totalWeight, &payload.totalPurchase, &payload.deposit,
                            &payload.subscription})
            *money = QStringLiteral("0.00");
        payload.reviewStatus = QStringLiteral("PENDING REVIEW");
        payload.rows = rows;
        BomService& service = live().read(bomServiceProvider);
        // Has to succeed before the record is read back below, as the draft's new lines are taken
        // from that record and not from the local rows.
        const Json reply = co_await service.saveExtractedData(payload);
        const Json errorMessage = replyMember(reply, "error_message");
        if (!errorMessage.is_null())
            throw BusinessFailureException(jsonText(errorMessage));

        Json grid = Json::array();
        for (const BomExtractedRow& row : rows)
            grid.push_back(row.toJson());
        const Json geometry =
            buildGeometryPayload(live().read(bomCanvasProvider).state(), live().read(clockProvider).nowMs());
        BomService& geometryService = live().read(bomServiceProvider);
        co_await geometryService.saveGeometryData(bomUploadId, geometry, grid);

        BomService& recordService = live().read(bomServiceProvider);
        const Json record = co_await recordService.getBomData(bomUploadId);
        const Json items = replyMember(record, "items");
        // Missing or null items simply mean no lines. A wrong type, or one item that is not an
        // object, stops the submission before the draft is touched.
        if (!items.is_null() && !items.is_array())
            throw BomReplyError("The bill-of-materials record's items are not a list");
        if (items.is_array()) {
            for (const Json& item : items) {
                if (!item.is_object())
                    throw BomReplyError("An item of the bill-of-materials record is not a JSON object");
                result.items.push_back(item);
            }
        }

        // The new lines are in hand: only now may the draft's saved lines go,
        // and only with the buyer's consent.
        if (context) {
            // Copied into the frame, so its callbacks stay valid across the waits that follow.
            const BomDraftHandoff handoff = live().read(bomDraftHandoffProvider);
            // Checked before any old line goes, so a draft is never left empty.
            if (!handoff.addPricedItems)
                throw BomDraftStateUnavailable(
                    "The priced bill-of-materials lines cannot be added: the draft is not connected to the extractor.");
            const PoMode mode = bomModeOf(context->orderType);
            const std::optional<QString> draftId =
                handoff.resolveDraftId ? handoff.resolveDraftId(mode, context->draftId) : context->draftId;
            bool replaced = false;
            // A draft with no id, an empty id or a local id is not asked for existing lines, so
            // the new items are added without a question.
            if (draftId && !draftId->isEmpty() && !isLocalDraftId(*draftId)) {
                std::vector<PoDraftLineModel> existing =
                    co_await fetchExistingDraftLines(live(), *draftId, context->headerForm);
                // Without a confirmation callback, or if the buyer declines, the old lines stay
                // and the new items are added beside them with replaced set to false.
                if (!existing.empty() && confirmReplace) {
                    // Taken now because existing is moved into the save call, after which its size
                    // means nothing.
                    const int count = static_cast<int>(existing.size());
                    const bool replace = co_await confirmReplace(count);
                    if (replace) {
                        co_await saveDraftWithoutLines(live(), *draftId, context->headerForm, bomUploadId,
                                                       std::move(existing));
                        // Recorded only after the save succeeded, so the result does not report
                        // lines as removed when the request failed.
                        result.removedLineCount = count;
                        replaced = true;
                    }
                }
            }
            co_await handoff.addPricedItems(*context, bomUploadId, result.items, replaced);
        }
    } catch (...) {
        // co_await is not allowed inside a handler, so the error is kept here and rethrown after
        // the waiting time and the flag reset.
        error = std::current_exception();
    }
    if (container) {
        const std::int64_t left = kMinBusyMs - (container->read(clockProvider).monotonicMs() - started);
        if (left > 0)
            co_await container->read(schedulerProvider).sleep(left);
    }
    if (container)
        container->read(bomSubmittingProvider).set(false);
    if (error)
        std::rethrow_exception(error);
    co_return result;
}

// Chooses which source to read a draft's lines from and fetches them. The container reference is
// not used after the co_await, but it has to be valid when the call is made.
QCoro::Task<std::vector<PoDraftLineModel>> fetchExistingDraftLines(ProviderContainer& container, QString draftId,
                                                                   PoHeaderFormModel headerForm)
{
    // A draft missing from the loaded list is read with its own order type's source.
    BuyerDraftLinesSource source =
        headerForm.orderType == PoDraftOrderType::Po ? BuyerDraftLinesSource::Po : BuyerDraftLinesSource::Quote;
    // Consults the draft list only if it already exists, so this lookup does not create it.
    if (container.exists(poDraftsProvider)) {
        const PoMode mode = bomModeOf(headerForm.orderType);
        const PoDraftModel* found = nullptr;
        for (const PoDraftModel& draft : container.read(poDraftsProvider).state().drafts) {
            if (draft.id != draftId)
                continue;
            // The first draft with this id serves as a fallback, and one whose mode also matches
            // overrides it. If a purchase draft and a quote share an id and the header says quote,
            // the quote wins regardless of order.
            if (!found || draftModeOf(draft) == mode)
                found = &draft;
        }
        if (found)
            source = getBuyerDraftLinesSourceFromDraft(*found);
    }
    co_return co_await container.read(purchaseOrderServiceProvider).fetchDraftLines(draftId, source);
}

// Saves the draft's header again and marks each given line as removed, for example {"id": 7,
// "is_removed": true}. The header values come from the caller's form, so they should be the
// current ones. An unset date or freight term is sent as null, whereas an absent bomId leaves its
// key out.
QCoro::Task<void> saveDraftWithoutLines(ProviderContainer& container, QString draftId, PoHeaderFormModel headerForm,
                                        std::optional<QString> bomId, std::vector<PoDraftLineModel> lines)
{
    Json body = Json::object();
    body["id"] = draftId;
    body["buyer_internal_po"] = headerForm.buyerInternalPo;
    body["delivery_date"] = headerForm.deliveryDate ? Json(bomIsoDate(*headerForm.deliveryDate)) : Json(nullptr);
    body["shipping_details"] = headerForm.shippingDetails.toJson();
    body["order_type"] = headerForm.orderType == PoDraftOrderType::Po ? "PO" : "QUOTE";
    body["freight_term"] = headerForm.freightTerm ? Json(*headerForm.freightTerm) : Json(nullptr);
    if (bomId)
        body["bom_id"] = *bomId;
    Json items = Json::array();
    for (const PoDraftLineModel& line : lines) {
        // Thrown while the body is still being built, so no request goes out and no line is
        // removed.
        if (!line.id)
            throw DraftSaveError("A saved line without an id cannot be removed");
        items.push_back(Json{{"id", *line.id}, {"is_removed", true}});
    }
    body["cart_items"] = std::move(items);
    co_await container.read(purchaseOrderServiceProvider).saveDraft(body);
}

// Fetch and removal in one call, without asking for confirmation. Returns how many lines were
// removed; a draft without lines gives 0 and is not saved.
QCoro::Task<int> removeAllExistingDraftLines(ProviderContainer& container, QString draftId,
                                             PoHeaderFormModel headerForm, std::optional<QString> bomId)
{
    std::vector<PoDraftLineModel> lines = co_await fetchExistingDraftLines(container, draftId, headerForm);
    if (lines.empty())
        co_return 0;
    const int count = static_cast<int>(lines.size());
    co_await saveDraftWithoutLines(container, draftId, headerForm, bomId, std::move(lines));
    co_return count;
}

// Rethrows the stored exception in order to sort it by type, with the specific handlers ahead of
// std::exception. The pointer must not be null, since std::rethrow_exception requires a real
// exception.
QString bomFailureMessage(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HttpFailure& failure) {
        // An HTTP failure may carry an ApiException, whose message is preferred to the failure's
        // own text.
        if (const ApiException* api = apiExceptionOf(failure))
            return api->message();
        return failure.message;
    } catch (const ApiException& api) {
        return api.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

// Narrower than bomFailureMessage: only listed error types show their own text, and the rest get
// the generic sentence. Internal errors such as the "called before" logic errors therefore stay
// out of the interface.
QString bomUserFacingMessage(std::exception_ptr error)
{
    const QString generic = QStringLiteral("Something went wrong. Please try again.");
    auto of = [&](const ApiException& e) -> QString {
        if (dynamic_cast<const BusinessFailureException*>(&e) || dynamic_cast<const RateLimitException*>(&e)
            || dynamic_cast<const UnauthorizedException*>(&e) || dynamic_cast<const TimeoutApiException*>(&e)
            || dynamic_cast<const NetworkException*>(&e))
            return e.message();
        // A server error with status 422 shows its message, whereas one with 500 falls through to
        // the generic text.
        if (const auto* server = dynamic_cast<const ServerApiException*>(&e); server && server->statusCode() == 422)
            return e.message();
        return generic;
    };
    try {
        std::rethrow_exception(error);
    } catch (const HttpFailure& failure) {
        const ApiException* api = apiExceptionOf(failure);
        return api ? of(*api) : generic;
    } catch (const ApiException& api) {
        return of(api);
    } catch (const PdfLimitExceeded& limit) {
        return QString::fromUtf8(limit.what());
    } catch (...) {
        return generic;
    }
}

const Provider<BomExtractionController> bomExtractionProvider("bomExtraction", [](Ref& ref) {
    return std::make_shared<BomExtractionController>(ref.container());
});

const Provider<ValueNotifier<BomLoadProgress>> bomLoadProgressProvider(
    "bomLoadProgress", [](Ref&) { return std::make_shared<ValueNotifier<BomLoadProgress>>(); });

// Bundles the controller's outside dependencies as replaceable functions. The container is
// captured as a pointer, so the ports must not be called after it is gone.
const Provider<BomExtractionPorts> bomExtractionPortsProvider("bomExtractionPorts", [](Ref& ref) {
    ProviderContainer* container = &ref.container();
    auto ports = std::make_shared<BomExtractionPorts>();
    // The returned path is what extractInBackground sends on as storagePath, so it must name the
    // stored object and not the local file.
    ports->uploadPdf = [](QByteArray bytes, QStringList folders, QString storageFileName) -> QCoro::Task<QString> {
        const UploadedFileResult stored =
            co_await SupabaseFileUploadService::upload(SupabaseFileUploadService::kUploadsBucket, std::move(bytes),
                                                       std::move(folders), std::move(storageFileName),
                                                       QStringLiteral("application/pdf"));
        co_return stored.path;
    };
    ports->downloadPdf = [](QString objectPath) { return SupabaseFileUploadService::download(std::move(objectPath)); };
    // A coroutine lambda keeps its captures in the closure, not in the coroutine frame, so callers
    // hold on to the ports object while awaiting.
    ports->deviceId = [container]() -> QCoro::Task<QString> {
        DeviceInfoLoader& loader = container->read(deviceInfoProvider);
        const DeviceInfo info = co_await loader.get();
        co_return info.deviceId;
    };
    // No signed-in user gives an empty value, which extractInBackground turns into an error before
    // any upload starts.
    ports->userId = [container]() -> std::optional<qint64> {
        const auto& user = container->read(currentUserProvider).state();
        if (!user)
            return std::nullopt;
        return user->userId;
    };
    ports->clientId = [container] { return container->read(clientConfigProvider).state().id; };
    return ports;
});

const Provider<BomDraftHandoff> bomDraftHandoffProvider("bomDraftHandoff", [](Ref&) {
    auto handoff = std::make_shared<BomDraftHandoff>();
    // By default the draft id passes through unchanged, including an empty one, and the order mode
    // is ignored.
    handoff->resolveDraftId = [](PoMode, std::optional<QString> draftId) { return draftId; };
    // Without loadHeaderFromDraft the header is read from the draft itself.
    // addPricedItems and reselectAndPersist stay empty until the draft state
    // connects them; their callers then fail with BomDraftStateUnavailable.
    return handoff;
});

} // namespace ferrolyn
