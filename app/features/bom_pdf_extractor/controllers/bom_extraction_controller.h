#pragma once

// The bill of materials the extractor works on: loading a picked PDF (read
// off the UI thread, then uploaded and registered in the background),
// reopening a stored upload, Extract (boxes to grid rows) and Get Pricing
// (rows re-matched, submitted, priced items handed to the draft).

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/bom_pdf_extractor/models/bom_models.h"
#include "features/bom_pdf_extractor/services/bom_spatial_index.h"
#include "features/bom_pdf_extractor/state/bom_canvas_state.h"
#include "features/bom_pdf_extractor/state/bom_upload_context.h"
#include "features/purchase_order/models/po_draft_model.h"

#include <QCoroTask>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ferrolyn {

struct BomExtractionState {
    enum class Phase { data, loading, error };
    Phase phase = Phase::data;
    // The loaded upload; kept while loading, none after a failure.
    std::optional<BomUploadModel> value;
    std::exception_ptr error;
    QString errorMessage;

    bool isLoading() const { return phase == Phase::loading; }
    bool hasError() const { return phase == Phase::error; }
    // The upload while the state holds data.
    const BomUploadModel* loaded() const { return phase == Phase::data && value ? &*value : nullptr; }
    bool operator==(const BomExtractionState& o) const
    {
        return phase == o.phase && value == o.value && error == o.error && errorMessage == o.errorMessage;
    }
};

// Pages read of the PDF being opened.
struct BomLoadProgress {
    int pagesRead = 0;
    int pageCount = 0;
    bool operator==(const BomLoadProgress&) const = default;
};

// The outside services the controller reaches; the defaults use the backend
// client's storage, the device information and the logged-in user.
struct BomExtractionPorts {
    // Stores the PDF in the uploads bucket under `folders`; gives the object path.
    std::function<QCoro::Task<QString>(QByteArray bytes, QStringList folders, QString storageFileName)> uploadPdf;
    std::function<QCoro::Task<QByteArray>(QString objectPath)> downloadPdf;
    std::function<QCoro::Task<QString>()> deviceId;
    std::function<std::optional<qint64>()> userId;
    std::function<QString()> clientId;
};

// Where the extractor meets the draft state. The two draft operations are
// empty until the app connects them; their callers then fail with
// BomDraftStateUnavailable.
struct BomDraftHandoff {
    // The server id a draft id stands for now (a local draft may have been saved meanwhile).
    std::function<std::optional<QString>(PoMode mode, std::optional<QString> draftId)> resolveDraftId;
    // Adds the priced items of an upload to the open draft of the context's mode,
    // after its own lines unless the buyer chose to replace them (`replacedExisting`:
    // the saved lines were removed on the server first).
    std::function<QCoro::Task<void>(BomUploadContext context, QString bomUploadId, std::vector<Json> items,
                                    bool replacedExisting)>
        addPricedItems;
    // Selects the draft in its mode unless it is selected and saves it locally tied to `bomId`.
    std::function<QCoro::Task<void>(PoMode mode, QString draftId, std::optional<QString> bomId)> reselectAndPersist;
    // Loads a draft into the mode's header form and gives the form back; when
    // empty the header is read from the draft alone.
    std::function<PoHeaderFormModel(PoMode mode, const PoDraftModel& draft)> loadHeaderFromDraft;
};

class BomDraftStateUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Asked before the draft's saved lines are replaced; false keeps them.
using BomConfirmReplaceLines = std::function<QCoro::Task<bool>(int existingLineCount)>;

struct BomSubmitResult {
    std::vector<Json> items;
    // Lines the draft had on the server and that were removed.
    int removedLineCount = 0;
    // The grid's rows sent for pricing, and those of them with no product.
    int rowCount = 0;
    int rowsWithoutProduct = 0;
    bool operator==(const BomSubmitResult&) const = default;
};

// What the buyer is told after Get Pricing when rows found no product; none
// when every row has one.
std::optional<QString> bomRowsWithoutProductMessage(const BomSubmitResult& result);

PoMode bomModeOf(PoDraftOrderType type);

class BomExtractionController : public Notifier<BomExtractionState> {
    Q_OBJECT
public:
    explicit BomExtractionController(ProviderContainer& container);

    // Completes when the PDF is read and shown; the upload goes on in the background.
    QCoro::Task<void> loadFile(QByteArray bytes, QString fileName);
    QCoro::Task<void> resumeFromBomUploadId(QString bomUploadId, QByteArray bytes, QString fileName);
    // Extract: the boxes of every page become the grid rows; the geometry is saved.
    QCoro::Task<void> extractText();
    // Get Pricing. The draft's saved lines are removed only after the priced
    // items are in hand and `confirmReplace` said yes; the items then go to
    // the draft through the handoff.
    QCoro::Task<BomSubmitResult> submit(BomConfirmReplaceLines confirmReplace);

    // The cached index, when it belongs to `bomUploadId`.
    const SpatialIndex* cachedIndexFor(const QString& bomUploadId) const;

private:
    struct PdfRead;
    // The text items and the pages to read from OCR come back through the pointers.
    QCoro::Task<BomUploadModel> load(QByteArray bytes, QString fileName, QList<PdfTextItem>* textItems,
                                     QList<int>* ocrPages);
    QCoro::Task<BomUploadModel> resume(QString bomUploadId, QByteArray bytes, QString fileName);
    QCoro::Task<PdfRead> readPdf(QByteArray bytes);
    // OCR is asked for when `ocrPages` (1-based) names any page.
    QCoro::Task<void> extractInBackground(QByteArray bytes, QString fileName, std::uint64_t generation,
                                          QList<int> ocrPages, QList<PdfTextItem> textItems);
    // The pages of `ocrPages` from the OCR words, the others from `textItems`.
    void cacheSpatialIndex(const QString& bomUploadId, const QList<int>& ocrPages, const std::optional<Json>& ocr,
                           const QList<PdfTextItem>& textItems);
    void commit(std::uint64_t generation, std::optional<BomUploadModel> model, std::exception_ptr error);
    void setPending(bool pending);

    ProviderContainer& m_container;
    LoadGeneration m_generation;
    std::shared_ptr<const SpatialIndex> m_cachedIndex;
    std::optional<QString> m_cachedIndexUploadId;
    Lifetime m_lifetime;
};

// The rotation the boxes were drawn at relative to the page's own frame, in
// 0..359: the page is shown turned by its own rotation, and the canvas turns
// it further by its own.
int bomDrawingRotation(int canvasRotation, int ownRotation);

// The "geometryData" of the selection data: one list per page index up to the
// highest page with an entry.
Json buildGeometryPayload(const BomCanvasState& canvas, qint64 timeStampMs);

// Boxes from stored "geometryData"; throws std::invalid_argument for an
// unknown type or a rectangle value that is not a number.
BomPageBoxes boxesFromGeometryData(const Json& geometryData);
// A stored grid row: the current form, or the older one.
BomExtractedRow bomRowFromResumeJson(const Json& map);

// The saved lines of a server draft, read with the draft's own lines source
// (from the loaded list, else from the header's order type).
QCoro::Task<std::vector<PoDraftLineModel>> fetchExistingDraftLines(ProviderContainer& container, QString draftId,
                                                                   PoHeaderFormModel headerForm);
// Saves the draft with every one of `lines` marked removed.
QCoro::Task<void> saveDraftWithoutLines(ProviderContainer& container, QString draftId, PoHeaderFormModel headerForm,
                                        std::optional<QString> bomId, std::vector<PoDraftLineModel> lines);
// Both: the number of lines removed (0 sends no save).
QCoro::Task<int> removeAllExistingDraftLines(ProviderContainer& container, QString draftId,
                                             PoHeaderFormModel headerForm, std::optional<QString> bomId);

// The text of a failure for the user (snack bars and error states).
QString bomFailureMessage(std::exception_ptr error);
// The user-facing text: the message of the kinds a user can act on, otherwise
// "Something went wrong. Please try again.".
QString bomUserFacingMessage(std::exception_ptr error);

extern const Provider<BomExtractionController> bomExtractionProvider;
extern const Provider<ValueNotifier<BomLoadProgress>> bomLoadProgressProvider;
extern const Provider<BomExtractionPorts> bomExtractionPortsProvider;
extern const Provider<BomDraftHandoff> bomDraftHandoffProvider;

} // namespace ferrolyn
