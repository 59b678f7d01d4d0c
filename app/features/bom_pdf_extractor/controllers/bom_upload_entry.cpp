/*
 * Carries the user between the order screens and the extractor. Starting an upload or reopening a
 * stored one ends the same way: the upload context is written to its provider, then the hook
 * navigates to the upload route with the PDF as route extra, so the screen that opens finds both.
 * Leaving runs the other way: grid and boxes are saved, the draft is reselected, and only then are
 * context and module state emptied. The routines are coroutines that may outlive the screen that
 * started them, so the screen guard is tested after awaits and before navigating.
 */
#include "features/bom_pdf_extractor/controllers/bom_upload_entry.h"

#include "core/common/app_dialog.h"
#include "core/providers/core_providers.h"
#include "features/bom_pdf_extractor/controllers/bom_extraction_controller.h"
#include "features/bom_pdf_extractor/services/bom_service.h"
#include "features/bom_pdf_extractor/state/bom_canvas_state.h"
#include "features/bom_pdf_extractor/state/bom_grid_state.h"
#include "features/bom_pdf_extractor/state/bom_viewer_scroll.h"
#include "features/purchase_order/models/po_delivery_address.h"
#include "features/purchase_order/state/po_lines_state.h"

namespace ferrolyn {

namespace {

// A missing member and a record that is not an object both read as null, so callers need only one
// test.
Json uploadMember(const Json& object, const char* key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? Json(nullptr) : *it;
}

// Null, numbers and "" all give none; text made of spaces counts as present.
std::optional<QString> nonEmptyText(const Json& value)
{
    if (!value.is_string() || value.get_ref<const std::string&>().empty())
        return std::nullopt;
    return fromStd(value.get<std::string>());
}

// A line the buyer has not matched may hold null or an empty object; both count as no product.
bool hasProduct(const CreatePoLine& line)
{
    const Json& product = line.productRow();
    return !product.is_null() && !product.empty();
}

// Without a context the quote screen is the fallback.
QString homeRouteFor(const std::optional<BomUploadContext>& context)
{
    return context && context->orderType == PoDraftOrderType::Po ? QStringLiteral("/create-po")
                                                                 : QStringLiteral("/quote");
}

// Where Back to Review finds the PDF; throws when the record names none.
struct StoredPdf {
    QString path;
    QString fileName;
};

// The name falls back in steps: "actual_file_name", then "file_name", then "BOM.pdf". An empty
// string counts as absent, so {"actual_file_name": "", "file_name": "a.pdf"} goes on with "a.pdf".
// Only a missing path is an error, because nothing could be downloaded without it.
StoredPdf storedPdfOf(const Json& record)
{
    const std::optional<QString> path = nonEmptyText(uploadMember(record, "s3_url"));
    if (!path)
        throw std::runtime_error("This BOM upload has no stored file to reopen.");
    std::optional<QString> name = nonEmptyText(uploadMember(record, "actual_file_name"));
    if (!name)
        name = nonEmptyText(uploadMember(record, "file_name"));
    return {*path, name ? bomBaseFileName(*name) : QStringLiteral("BOM.pdf")};
}

} // namespace

QCoro::Task<bool> confirmWithAppDialog(QObject* context, QString message)
{
    std::vector<AppDialogAction<bool>> actions{{QStringLiteral("Yes"), true}, {QStringLiteral("No"), false}};
    const std::optional<bool> answer = co_await showAppDialog<bool>(context, std::move(actions), std::move(message));
    // A dialog closed without an answer gives no value and counts as No.
    co_return answer.value_or(false);
}

QCoro::Task<void> triggerBomUpload(ProviderContainer& container, BomScreenHooks hooks, PoHeaderFormModel headerForm,
                                   PoMode mode, std::optional<QString> draftId)
{
    // An incomplete header ends the routine silently, before any question is asked.
    if (!isOrderInfoFilled(headerForm))
        co_return;
    // This reference points into provider state, so it is used only before the first co_await.
    const std::vector<CreatePoLine>& lines = container.read(poLinesProviderFor(mode)).lines();
    const bool anyProduct = std::any_of(lines.begin(), lines.end(), hasProduct);
    if (anyProduct) {
        // Leaving must be agreed to: with no confirm hook the answer stays false and the upload
        // does not start.
        bool leave = false;
        if (hooks.confirm)
            leave = co_await hooks.confirm(kBomLeaveConfirmMessage);
        if (!leave || !hooks.screen)
            co_return;
    }
    std::optional<PickedBomFile> picked;
    if (hooks.pickFile)
        picked = co_await hooks.pickFile();
    else
        picked = co_await pickBomPdfFile();
    // A cancelled file dialog stops here, before the context is written, so the previous context
    // is left as it was.
    if (!picked || !hooks.screen)
        co_return;
    const PoDraftOrderType orderType = mode == PoMode::Purchase ? PoDraftOrderType::Po : PoDraftOrderType::Quote;
    // The mode decides the order type. A header still carrying the other type is corrected here,
    // so that the context and the header inside it agree.
    if (headerForm.orderType != orderType) {
        PoHeaderFormModel::Changes changes;
        changes.orderType = orderType;
        headerForm = headerForm.copyWith(changes);
    }
    container.read(bomUploadContextProvider).set(BomUploadContext{draftId, orderType, headerForm});
    picked->name = bomBaseFileName(picked->name);
    if (hooks.navigate)
        hooks.navigate(kBomUploadRoute, RouteExtra::of(std::move(*picked)));
}

// Failures do not leave this coroutine: they are caught, the loading flag is cleared, and the
// message goes to the snack bar if the screen is still there.
QCoro::Task<void> triggerBackToReview(ProviderContainer& container, BomScreenHooks hooks, PoDraftModel draft,
                                      PoMode mode)
{
    if (!draft.bomId || draft.bomId->isEmpty())
        co_return;
    const QString bomId = *draft.bomId;
    // Emptying comes first, so boxes and rows of an earlier upload are gone before the new context
    // is set and the download starts.
    resetBomModuleState(container);
    auto& loading = container.read(bomBackToReviewLoadingProvider);
    std::optional<BomResumeRequest> request;
    std::exception_ptr error;
    try {
        const BomDraftHandoff handoff = container.read(bomDraftHandoffProvider);
        const std::optional<QDateTime> date = parseDraftListDeliveryDate(draft.deliveryDate);
        // A delivery date that cannot be parsed becomes no day instead of stopping the reopening.
        const std::optional<QDate> day = date ? std::optional<QDate>(date->date()) : std::nullopt;
        PoHeaderFormModel header = handoff.loadHeaderFromDraft ? handoff.loadHeaderFromDraft(mode, draft)
                                                               : PoHeaderFormModel::fromDraft(draft, draft.freightTerm, day);
        container.read(bomUploadContextProvider).set(BomUploadContext{draft.id, draft.orderType, header});
        loading.set(true);
        BomService& service = container.read(bomServiceProvider);
        const Json record = co_await service.getBomData(bomId);
        const StoredPdf stored = storedPdfOf(record);
        // The ports are copied into the coroutine, which keeps the download function alive while
        // it is awaited.
        const BomExtractionPorts ports = container.read(bomExtractionPortsProvider);
        QByteArray bytes = co_await ports.downloadPdf(stored.path);
        request = BomResumeRequest{bomId, std::move(bytes), stored.fileName};
    } catch (...) {
        error = std::current_exception();
    }
    // Placed after the try block and before the screen check, so the flag is cleared on success,
    // on failure and when the screen has gone. The provider is read again because the earlier
    // reference dates from before the awaits.
    container.read(bomBackToReviewLoadingProvider).set(false);
    if (!hooks.screen)
        co_return;
    if (error) {
        if (hooks.showSnackBar)
            hooks.showSnackBar(QStringLiteral("Back to Review failed: ") + bomUserFacingMessage(error));
        co_return;
    }
    if (hooks.navigate)
        hooks.navigate(kBomUploadRoute, RouteExtra::of(std::move(*request)));
}

// The keys are those BomExtractedRow::fromJson reads, including "specification" for steelSpec; a
// key renamed on one side only would come back as its default.
Json bomBackGridRow(const BomExtractedRow& row)
{
    Json o = Json::object();
    o["id"] = row.id;
    o["description"] = row.description;
    o["length"] = row.length;
    o["lengthUm"] = row.lengthUm;
    o["partNumber"] = row.partNumber;
    o["quantity"] = row.quantity;
    o["quantityUm"] = row.quantityUm;
    o["specification"] = row.steelSpec;
    o["grade"] = row.grade;
    o["matchedProduct"] = row.matchedProduct ? Json(*row.matchedProduct) : Json(nullptr);
    o["confidence"] = row.confidence;
    o["status"] = row.status;
    o["searchString"] = row.searchString;
    o["splitString"] = row.splitString;
    o["matchedProductCount"] = row.matchedProductCount;
    o["matchedProducts"] = row.matchedProducts;
    o["selectedProducts"] = row.selectedProducts;
    return o;
}

// Without a loaded upload, for example while loading or after a failure, nothing is saved and no
// draft is reselected, but the module is still emptied and the user still leaves. An exception
// from saving or reselecting ends the routine before the reset, so the boxes and rows stay on
// screen.
QCoro::Task<void> handleBomBack(ProviderContainer& container, BomScreenHooks hooks)
{
    // Extraction, context and canvas are copied before the first await, so later steps work on the
    // state as it was when the user pressed back.
    const BomExtractionState extraction = container.read(bomExtractionProvider).state();
    const std::optional<BomUploadContext> context = container.read(bomUploadContextProvider).state();
    const BomCanvasState canvas = container.read(bomCanvasProvider).state();
    const BomUploadModel* loaded = extraction.loaded();
    const std::optional<BomUploadModel> model = loaded ? std::optional<BomUploadModel>(*loaded) : std::nullopt;
    if (model && model->bomUploadId) {
        Json grid = Json::array();
        for (const BomExtractedRow& row : container.read(bomGridRowsProvider).state())
            grid.push_back(bomBackGridRow(row));
        const Json geometry = buildGeometryPayload(canvas, container.read(clockProvider).nowMs());
        BomService& service = container.read(bomServiceProvider);
        co_await service.saveGeometryData(*model->bomUploadId, geometry, grid);
        // The service is read again after the suspension. The returned record is not used, but a
        // failed fetch still stops the back action.
        BomService& again = container.read(bomServiceProvider);
        co_await again.getBomData(*model->bomUploadId);
    }
    if (model && context && context->draftId) {
        const BomDraftHandoff handoff = container.read(bomDraftHandoffProvider);
        if (!handoff.reselectAndPersist)
            throw BomDraftStateUnavailable("The draft cannot be reopened: the draft is not connected to the extractor.");
        co_await handoff.reselectAndPersist(bomModeOf(context->orderType), *context->draftId, model->bomUploadId);
    }
    // If the screen has gone, the saves above stand, while context and module state are left
    // alone.
    if (!hooks.screen)
        co_return;
    container.read(bomUploadContextProvider).clear();
    resetBomModuleState(container);
    // The route comes from the copied context, since the provider's own was cleared above.
    if (hooks.navigate)
        hooks.navigate(homeRouteFor(context), RouteExtra());
}

// Leaves the upload context alone: handleBomBack clears it itself and triggerBackToReview
// overwrites it. Canvas and grid are emptied through their own methods, while the other providers
// are invalidated.
void resetBomModuleState(ProviderContainer& container)
{
    auto& canvas = container.read(bomCanvasProvider);
    canvas.clearAllBoxes();
    canvas.resetView();
    container.read(bomGridRowsProvider).clear();
    container.read(bomGridColumnTypesProvider).clear();
    container.invalidate(bomExtractionProvider);
    container.invalidate(bomExtractTextPendingProvider);
    container.invalidate(bomLoadProgressProvider);
    container.invalidate(bomPdfViewerControllerProvider);
    container.invalidate(bomCanvasViewportKeyProvider);
    container.invalidate(bomCanvasScrollControllerProvider);
    container.invalidate(bomCanvasHorizontalScrollControllerProvider);
}

} // namespace ferrolyn
