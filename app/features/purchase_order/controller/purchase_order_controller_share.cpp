// The order controller's session log, share and export operations.

#include "features/purchase_order/controller/purchase_order_controller.h"

#include "core/config/runtime_client.h"
#include "core/loading/submit_guard.h"
#include "core/loading/submit_keys.h"
#include "core/network/models/api_exception.h"
#include "core/network/network_providers.h"
#include "core/services/raygun_service.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/buyer_settings/buyer_settings_provider.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/controller/po_session_log.h"
#include "features/purchase_order/controller/po_share_compose.h"
#include "features/purchase_order/services/draft_lines.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/services/po_excel_export.h"
#include "features/purchase_order/services/po_pdf_export_payload.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "features/search_pricing/providers/price_search_header_providers.h"

#include <QLoggingCategory>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcPoShareActions, "ferrolyn.purchase_order.share")

namespace ferrolyn {

namespace {

const QString kNoBuyerSettings = QStringLiteral("No buyer settings found. Please add buyer settings.");

// The draft and lines an export writes.
struct ExportSource {
    PoDraftModel draft;
    std::vector<PoDraftLineModel> lines;
};

// Only a non-empty string under "user"."phone" counts. Settings not loaded yet, a missing "user",
// a null or numeric phone and {"user":{"phone":""}} all give false.
bool hasBuyerPhone(const std::optional<Json>& settings)
{
    if (!settings || !settings->is_object())
        return false;
    const auto user = settings->find("user");
    if (user == settings->end() || !user->is_object())
        return false;
    const auto phone = user->find("phone");
    return phone != user->end() && phone->is_string() && !phone->get_ref<const std::string&>().empty();
}

// Both the refresh before a PDF export and `canExportPdf` ask this, so a client exempt from the
// phone rule skips the extra request as well as the message.
bool noSettingsNeeded(const ClientConfig& client)
{
    return client.isZdx() || client.isDuvanel();
}

// GET "buyer/settings" into the raw settings holder while it has no contact phone,
// so a phone added since the last load counts. A failure leaves the holder as it was.
QCoro::Task<void> refreshBuyerSettingsWithoutPhone(QPointer<ProviderContainer> container)
{
    // The null test has to stay first, because the two reads after it go through the pointer.
    if (!container || noSettingsNeeded(container->read(clientConfigProvider).state()) ||
        hasBuyerPhone(container->read(priceSearchBuyerSettingsProvider).state()))
        co_return;
    try {
        co_await fetchBuyerSettings(container);
    } catch (const std::exception& error) {
        // The error ends here on purpose: the caller goes on to `canExportPdf`, which decides from
        // whatever the holder still has.
        qCInfo(lcPoShareActions).noquote() << QStringLiteral("[PO_SHARE] buyer settings load failed: ") +
                                                  QString::fromUtf8(error.what());
    }
}

// A failed request the network layer mapped to one of its kinds.
bool isRequestFailure(std::exception_ptr failure)
{
    // Rethrowing is how the type behind an exception_ptr is found. An `HttpFailure` counts only
    // when `apiExceptionOf` finds a mapped exception for it; an unmapped one is treated like any
    // other error.
    try {
        std::rethrow_exception(failure);
    } catch (const ApiException&) {
        return true;
    } catch (const HttpFailure& transport) {
        return apiExceptionOf(transport) != nullptr;
    } catch (...) {
        return false;
    }
}

// Gathers everything the PDF payload needs in one go, without suspending, so the values belong to
// the same moment. With nobody logged in `context.user` keeps its default.
PdfExportContext pdfContextOf(ProviderContainer& container)
{
    PdfExportContext context;
    if (const std::optional<PostLoginUser>& user = container.read(currentUserProvider).state()) {
        PdfExportUser pdfUser;
        pdfUser.companyName = user->companyName;
        pdfUser.emailId = user->emailId;
        pdfUser.displayName = user->displayName();
        context.user = pdfUser;
    }
    context.fourDecimalUnits = container.read(fourDecimalUnitsProvider).state();
    // Settings that are not loaded become a JSON null here. The ship-to locations on the next line
    // come from a different provider, the parsed settings model, so the two can differ in what
    // they have loaded.
    context.buyerSettingsData = container.read(priceSearchBuyerSettingsProvider).state().value_or(Json());
    context.shipToLocations = shipToLocationsOf(container.read(buyerSettingsProvider).state().model);
    context.clientId = container.read(clientConfigProvider).state().id;
    return context;
}

// Turns a missing member into null instead of failing. Callers that pass the result straight on
// send null, while those that call `get<std::string>()` on it throw.
Json shareMember(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? Json(nullptr) : *it;
}

} // namespace

// The session id comes from the hooks for this controller's mode; without one there is nothing to
// attach the log entry to and the call does nothing.
QCoro::Task<void> PurchaseOrderController::logOpenClose()
{
    const std::optional<QString> session = hooks().sessionId(m_mode);
    if (!session)
        co_return;
    co_await logCreatePoOpenClose(m_container, m_mode, *session);
}

void PurchaseOrderController::onSharePressed(const QString& draftId)
{
    container().read(shareComposeProviderFor(m_mode)).openCompose(draftId);
}

void PurchaseOrderController::shareAgain()
{
    container().read(shareComposeProviderFor(m_mode)).shareAgain();
}

void PurchaseOrderController::closeShareCompose()
{
    container().read(shareComposeProviderFor(m_mode)).close();
}

// Answers from the loaded list only, so it is false until the list has loaded and for an id that
// is not in it. The first entry with both this id and this mode decides.
bool PurchaseOrderController::shareOptionsEnabledFor(const QString& draftId) const
{
    PoDraftsNotifier* list = drafts();
    if (!list || !list->state().loaded)
        return false;
    // A converted quote and its purchase order share an id: only this mode's entry counts.
    for (const PoDraftModel& draft : list->state().drafts) {
        if (draft.id == draftId && draftModeOf(draft) == m_mode)
            return isDraftShareValid(container(), m_mode, draft);
    }
    return false;
}

// Sends the draft in a fixed order: wait for pending edits, flush them, turn the draft id into a
// server id, call the service, then tell the panel. Flushing first matters twice: the server
// shares what it has stored, and a new draft gets its server id only from a flush. True means the
// request succeeded and the panel was told.
QCoro::Task<bool> PurchaseOrderController::sendShare(QString draftId, QString emailContent, QStringList recipients)
{
    // The lambda holds its own copies of the guard, the container pointer and the mode because the
    // controller can be destroyed during an await. After each await in it `alive` and `c` are
    // tested before members or the container are used again.
    const AliveGuard alive = m_lifetime.guard();
    const QPointer<ProviderContainer> c = m_container;
    const PoMode mode = m_mode;
    auto send = [this, alive, c, mode, draftId, emailContent, recipients]() -> QCoro::Task<bool> {
        co_await awaitPendingEdits();
        if (!alive || !c)
            co_return false;
        // A flush that reports false stops the share, since the server would otherwise send out an
        // older draft. No error is shown from this method in that case.
        const bool flushed = co_await flushPendingDraft(false);
        if (!flushed || !alive || !c)
            co_return false;

        // A local id counts only under the server id a flush gave that very id.
        std::optional<QString> id = resolvePromotedDraftId(draftId);
        // For example, a draft opened under a local id that the flush saved as "812" resolves to
        // "812" and goes on, while one that still resolves to a local id is handled like an
        // unknown one.
        if (id && isLocalDraftId(*id))
            id.reset();
        if (!id) {
            const std::runtime_error unresolved("share: could not resolve a real draft id for " + draftId.toStdString());
            // Shown directly and answered with false rather than thrown, so the handler at the end
            // of `sendShare` does not show it a second time.
            hooks().showError(std::make_exception_ptr(unresolved));
            co_return false;
        }

        // Empty text is passed as no content at all, which keeps "no message" apart from a message
        // that happens to be blank.
        const std::optional<QString> content = emailContent.isEmpty() ? std::nullopt
                                                                      : std::optional<QString>(emailContent);
        PurchaseOrderService& service = c->read(purchaseOrderServiceProvider);
        co_await service.shareDraftOrder(*id, content, recipients);
        // The request has already completed here, so false on this path says only that the panel
        // could not be updated, not that the share was refused.
        if (!alive || !c)
            co_return false;
        c->read(shareComposeProviderFor(mode)).onSent();
        co_return true;
    };
    auto busy = [] { return false; };
    std::exception_ptr failure;
    bool sent = false;
    try {
        SubmitGuardNotifier& guard = container().read(submitGuardProvider);
        // The key contains the draft id, so shares of different drafts use different keys. `send`
        // is a coroutine lambda that reads its captures from the closure object; keeping it as a
        // local of this suspended frame keeps those captures alive until `run` ends.
        sent = co_await guard.run(SubmitKeys::shareDraft(draftId), send, busy);
    } catch (const PoContainerGoneError&) {
        // With the container gone there is no panel or message area left to report to.
        co_return false;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && alive && c) {
        // The panel stays in compose so the buyer can send again.
        c->read(poControllerHooksProvider).showError(failure);
    }
    co_return sent;
}

namespace {

// The open draft as the live state holds it, with its unsaved edits; any other
// listed draft with its lines from the server. None when there is no such draft.
QCoro::Task<std::optional<ExportSource>> exportSourceOf(PurchaseOrderController& controller,
                                                        QPointer<ProviderContainer> c, PoMode mode, QString draftId)
{
    // Throwing keeps "the container is gone" apart from the empty result, which means that the
    // draft does not exist. The export methods rely on that difference.
    if (!c)
        throw PoContainerGoneError();
    ExportSource source;
    // This branch never suspends, so the header and the lines are taken from the same state. Only
    // `draft` is used from the built result; the lines are converted one by one from the live
    // lines state.
    if (c->read(selectedDraftIdProviderFor(mode)).state() == std::optional<QString>(draftId)) {
        source.draft = controller.buildDraftAndCartItems(draftId, DraftBuildOptions{}).draft;
        for (const CreatePoLine& line : c->read(poLinesProviderFor(mode)).lines())
            source.lines.push_back(exportLineFromLive(line));
        co_return source;
    }
    const std::optional<PoDraftModel> listed = controller.findDraft(draftId);
    if (!listed)
        co_return std::nullopt;
    // The draft is copied before the fetch, so a list that reloads in the meantime cannot change
    // what is exported.
    source.draft = *listed;
    // The mode comes from the listed draft itself, because a quote and its converted order can
    // share an id. After this await neither `controller` nor the old container reference is
    // touched until `c` has been tested.
    source.lines = co_await fetchPoDraftLines(*c, draftId, draftModeOf(*listed));
    if (!c)
        throw PoContainerGoneError();
    co_return source;
}

} // namespace

// False means either that the draft was not found or that the exporter itself returned false.
// Errors, including a container that went away, are thrown to the caller.
QCoro::Task<bool> PurchaseOrderController::exportExcel(QString draftId)
{
    const QPointer<ProviderContainer> c = m_container;
    const std::optional<ExportSource> source = co_await exportSourceOf(*this, c, m_mode, draftId);
    if (!source)
        co_return false;
    // No null test is needed before this read: `exportSourceOf` throws when the container is gone,
    // so a normal return means `c` is still set.
    const bool zdx = c->read(clientConfigProvider).state().isZdx();
    const bool saved = co_await exportPoDraftToExcel(source->draft, zdx, source->lines);
    co_return saved;
}

// Drops the true or false of `exportExcel`, so a draft that was not found ends without a message;
// only exceptions are shown. The hooks are read through the local `c` so that no member is needed
// after the await.
QCoro::Task<void> PurchaseOrderController::onExportExcelPressed(QString draftId)
{
    const QPointer<ProviderContainer> c = m_container;
    std::exception_ptr failure;
    try {
        co_await exportExcel(draftId);
    } catch (const PoContainerGoneError&) {
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && c)
        c->read(poControllerHooksProvider).showError(failure);
}

// Has a side effect: when it answers false it has also shown the message asking for buyer
// settings. Call it in response to a press, not to decide whether a button is enabled.
bool PurchaseOrderController::canExportPdf() const
{
    if (noSettingsNeeded(container().read(clientConfigProvider).state()))
        return true;
    if (hasBuyerPhone(container().read(priceSearchBuyerSettingsProvider).state()))
        return true;
    hooks().showMessage(kNoBuyerSettings);
    return false;
}

// Builds the payload from the same source as the Excel export, splits it into the request's
// members and hands it to the service. Failures are thrown on after any crash report, so showing
// them is up to the caller.
QCoro::Task<bool> PurchaseOrderController::exportPdf(QString draftId)
{
    const QPointer<ProviderContainer> c = m_container;
    std::exception_ptr failure;
    try {
        const std::optional<ExportSource> source = co_await exportSourceOf(*this, c, m_mode, draftId);
        if (!source)
            co_return false;
        const Json payload = buildPdfExportPayload(pdfContextOf(*c), source->draft, source->lines);
        PoPdfExportRequest request;
        request.deliveryApptData = shareMember(payload, "delivery_appt_data");
        request.details = shareMember(payload, "details");
        // Unlike the members passed on as JSON, the file name and type must be strings. A payload
        // without them throws here and ends in the general handler below.
        request.fileName = fromStd(shareMember(payload, "file_name").get<std::string>());
        request.fileType = fromStd(shareMember(payload, "file_type").get<std::string>());
        request.items = shareMember(payload, "items");
        request.receivingHours = shareMember(payload, "receivingHours");
        PurchaseOrderService& service = c->read(purchaseOrderServiceProvider);
        const bool saved = co_await service.exportPdf(request);
        co_return saved;
    } catch (const PoContainerGoneError&) {
        // Passed through before the general handler can see it, so closing the container during an
        // export is not reported as a PDF error.
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    // Ordinary request failures stay out of the crash reports. What is reported is the rest, such
    // as a type error while the payload is read.
    if (!isRequestFailure(failure))
        RaygunService::dispatchError(failure, QStringList{QStringLiteral("pdf-generation-error")});
    std::rethrow_exception(failure);
}

QCoro::Task<void> PurchaseOrderController::onExportPdfPressed(QString draftId)
{
    const QPointer<ProviderContainer> c = m_container;
    // Has to run before `canExportPdf`, which looks only at the holder and would otherwise turn
    // away a buyer whose phone was just added.
    co_await refreshBuyerSettingsWithoutPhone(c);
    if (!c || !canExportPdf())
        co_return;
    std::exception_ptr failure;
    try {
        co_await exportPdf(draftId);
    } catch (const PoContainerGoneError&) {
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && c)
        c->read(poControllerHooksProvider).showError(failure);
}

} // namespace ferrolyn
