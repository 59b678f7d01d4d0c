// Moving the open draft between the modes: a quote saved as a purchase order
// and opened in the purchase mode, or a purchase order saved back as a quote.

#include "features/purchase_order/controller/purchase_order_controller.h"

#include "core/loading/submit_guard.h"
#include "core/services/backend_crash_reports.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/header/header_gate.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "features/purchase_order/storage/local_draft_storage.h"
#include "features/purchase_order/utils/pricing_engine.h"

#include <QLoggingCategory>

#include <stdexcept>

// Both directions share one path: save the target mode's own open draft, post the moving draft
// under a new order type, seed the target controller with the result, then empty the source mode.
// The id returned by the server is the one the target opens. A shared list collects the draft ids
// whose reselection is held back during the move, and the entry points lift that hold on success
// and on failure. State lives in the per-mode holders of the container, so after a suspension the
// code checks that the controller still exists before touching them.
Q_DECLARE_LOGGING_CATEGORY(lcPoController)

namespace ferrolyn {

namespace {

const QString kConvertSubmitKey = QStringLiteral("po.convertToPo");
const QString kNothingToUnconvert = QStringLiteral("This draft has not been saved yet — nothing to un-convert.");

// Called after a co_await, because the controller can be destroyed while the coroutine is
// suspended. The guard is a local copy in the coroutine frame, so it can be tested without reading
// a member of a destroyed object.
void requireAlive(const AliveGuard& alive)
{
    if (!alive)
        throw PoContainerGoneError();
}

PoMode otherMode(PoMode mode)
{
    return mode == PoMode::Quote ? PoMode::Purchase : PoMode::Quote;
}

QString moveTag(bool converting)
{
    return converting ? QStringLiteral("[PO_REPRICE] [convertToPo]") : QStringLiteral("[PO_REPRICE] [unconvertToQuote]");
}

// Takes the container pointer instead of using a controller, since it also runs after a move that
// failed because the controller went away. The exists() test keeps this cleanup from creating the
// draft list merely to lift holds on it.
void liftSuppression(const QPointer<ProviderContainer>& container, const QStringList& ids)
{
    if (!container || !container->exists(poDraftsProvider))
        return;
    PoDraftsNotifier& list = container->read(poDraftsProvider);
    for (const QString& id : ids)
        list.unsuppressReselect(id);
}

} // namespace

QCoro::Task<QString> PurchaseOrderController::convertToPo()
{
    SubmitGuardNotifier& guard = container().read(submitGuardProvider);
    auto action = [this]() { return convertBody(); };
    auto whenBusy = [] {
        qCInfo(lcPoController).noquote() << "[PO_REPRICE] [convertToPo] already running — ignored";
        return QString();
    };
    // A second call while the first runs gets an empty text, not an error, so callers must treat
    // an empty id as "nothing converted here".
    co_return co_await guard.run(kConvertSubmitKey, action, whenBusy);
}

QCoro::Task<QString> PurchaseOrderController::convertBody()
{
    const AliveGuard alive = m_lifetime.guard();
    // Copied before the first suspension: the cleanup after the catch needs the container even
    // when the controller, and m_container with it, is gone.
    const QPointer<ProviderContainer> c = m_container;
    co_await awaitPendingEdits();
    requireAlive(alive);
    // The id comes from the selection, else from the header, else it is a new local one. A quote
    // that was never saved can therefore be converted, unlike the way back, which demands a saved
    // draft.
    std::optional<QString> chosen = selectedId();
    if (!chosen || chosen->isEmpty())
        chosen = hooks().header(m_mode).id;
    const QString draftId = chosen && !chosen->isEmpty() ? *chosen : newLocalDraftId();
    qCInfo(lcPoController).noquote() << QStringLiteral("[PO_REPRICE] [convertToPo] start: draft=%1 lines=%2")
                                            .arg(draftId)
                                            .arg(container().read(poLinesProviderFor(m_mode)).lines().size());

    // Shared with the purchase controller, which adds its own ids. Ids added before an exception
    // stay in the list, so they are still lifted below.
    auto suppressed = std::make_shared<QStringList>();
    QString savedId;
    // The failure is held, not thrown on at once, so that the suppression is lifted on both paths
    // before the caller sees the error.
    std::exception_ptr failure;
    try {
        // Comes before anything is sent for the quote: if the purchase mode's open order cannot be
        // saved, this throws and the quote stays as it was.
        co_await container().read(purchaseOrderControllerProvider(PoMode::Purchase)).saveOpenDraftBeforeMove(suppressed);
        requireAlive(alive);
        DraftBuildOptions options;
        options.orderTypeOverride = PoDraftOrderType::Po;
        options.isConvertedDraftPoOverride = true;
        savedId = co_await moveOpenDraft(draftId, options, true, suppressed);
    } catch (...) {
        failure = std::current_exception();
    }
    liftSuppression(c, *suppressed);
    if (failure)
        std::rethrow_exception(failure);
    co_return savedId;
}

QCoro::Task<QString> PurchaseOrderController::unconvertToQuote()
{
    const AliveGuard alive = m_lifetime.guard();
    const std::optional<QString> id = selectedId();
    // A missing, empty or local id is turned down before any state changes, so this exit has no
    // flag or suppression to undo.
    if (!id || id->isEmpty() || isLocalDraftId(*id)) {
        qCInfo(lcPoController).noquote() << "[PO_REPRICE] [unconvertToQuote] no saved draft selected (" +
                                                id.value_or(QStringLiteral("null")) + ") — nothing to do";
        hooks().showMessage(kNothingToUnconvert);
        throw std::runtime_error("unconvertToQuote(): no saved draft selected");
    }
    qCInfo(lcPoController).noquote() << QStringLiteral("[PO_REPRICE] [unconvertToQuote] start: draft=%1 lines=%2")
                                            .arg(*id)
                                            .arg(container().read(poLinesProviderFor(m_mode)).lines().size());
    const QPointer<ProviderContainer> c = m_container;
    const PoMode mode = m_mode;
    // Stays set for the whole move. From here every exit must pass the reset after the catch,
    // which is why exceptions are caught and rethrown later.
    container().read(draftSelectingProviderFor(m_mode)).set(true);
    auto suppressed = std::make_shared<QStringList>();
    QString savedId;
    std::exception_ptr failure;
    try {
        co_await awaitPendingEdits();
        requireAlive(alive);
        // Persisted before anything is sent. The record is cleared only at the end of a successful
        // move, so a failure in between does not remove it.
        co_await persistLocalDraft();
        requireAlive(alive);
        co_await container().read(purchaseOrderControllerProvider(PoMode::Quote)).saveOpenDraftBeforeMove(suppressed);
        requireAlive(alive);
        DraftBuildOptions options;
        options.clearPaymentMethod = true;
        options.orderTypeOverride = PoDraftOrderType::Quote;
        options.isConvertedDraftPoOverride = false;
        savedId = co_await moveOpenDraft(*id, options, false, suppressed);
    } catch (...) {
        failure = std::current_exception();
    }
    if (c)
        c->read(draftSelectingProviderFor(mode)).set(false);
    liftSuppression(c, *suppressed);
    if (failure)
        std::rethrow_exception(failure);
    co_return savedId;
}

// Keeps each id in the list once, so one suppression is matched by one lift. With the same id
// arriving as selection and as promoted id, the second call does nothing.
void PurchaseOrderController::suppressDuringMove(const QString& id, QStringList& suppressed)
{
    if (suppressed.contains(id))
        return;
    if (PoDraftsNotifier* list = drafts())
        list->suppressReselect(id);
    suppressed << id;
}

QCoro::Task<void> PurchaseOrderController::saveOpenDraftBeforeMove(std::shared_ptr<QStringList> suppressed)
{
    // The moved draft takes over this mode: its own unsaved record is saved first, and its
    // list echo must not reopen it over the moved draft.
    const AliveGuard alive = m_lifetime.guard();
    co_await awaitPendingEdits();
    requireAlive(alive);
    const std::optional<Json> record = co_await container().read(draftStorageProvider(m_mode)).read();
    requireAlive(alive);
    // No local record means no unsaved edits, so the mode can be taken over without a flush or a
    // suppression.
    if (!record)
        co_return;
    // Read before the flush, which can replace a local id by a server id. The id from before is
    // suppressed here and the promoted one after the flush, since a list update may carry either.
    if (const std::optional<QString> open = selectedId())
        suppressDuringMove(*open, *suppressed);
    // A flush already under way must end first, so that the one below and its result belong to
    // this move.
    co_await awaitRunningFlush();
    requireAlive(alive);
    const bool saved = co_await flushPendingDraft(true);
    requireAlive(alive);
    if (const auto promoted = container().read(openDraftGuardsProviderFor(m_mode)).lastFlushPromotedSelectionId)
        suppressDuringMove(*promoted, *suppressed);
    // A copy dropped because its draft was deleted elsewhere leaves nothing to save.
    if (!saved && co_await unsavedRecordRemains())
        throw std::runtime_error(m_mode == PoMode::Purchase
                                     ? "The open purchase order could not be saved; the quote was not converted."
                                     : "The open quote could not be saved; the purchase order was not un-converted.");
}

QCoro::Task<QString> PurchaseOrderController::moveOpenDraft(QString draftId, DraftBuildOptions options, bool converting,
                                                            std::shared_ptr<QStringList> suppressed)
{
    const AliveGuard alive = m_lifetime.guard();
    const QString tag = moveTag(converting);
    const PoMode target = otherMode(m_mode);
    // Must precede the save, as the list can report the draft while the request is still running.
    suppressDuringMove(draftId, *suppressed);

    // One snapshot serves both the request and the list entry below, so the two agree even if the
    // draft is edited during the save.
    const DraftRecord built = buildDraftAndCartItems(draftId, options);
    Json payload = built.toJson();
    if (converting)
        payload["is_converting_po"] = true;
    QString savedId;
    std::exception_ptr failure;
    try {
        const Json checked = co_await hooks().withPayloadDeliveryAddressId(m_mode, payload);
        requireAlive(alive);
        savedId = co_await backend().saveDraft(checked);
    } catch (const PoContainerGoneError&) {
        throw;
    } catch (...) {
        failure = std::current_exception();
    }
    requireAlive(alive);
    if (failure) {
        qCWarning(lcPoController).noquote() << tag + " save of draft=" + draftId +
                                                   " failed: " + describeFailure(failure);
        hooks().showError(failure);
        std::rethrow_exception(failure);
    }
    qCInfo(lcPoController).noquote() << tag + " saved draft=" + draftId + " as " + savedId;

    // Example: a local draft saved as "42" has both ids suppressed and the promotion from local id
    // to "42" recorded. A draft saved under its own id skips this block.
    if (savedId != draftId) {
        suppressDuringMove(savedId, *suppressed);
        if (isLocalDraftId(draftId))
            recordPromotedDraftId(draftId, savedId);
    }
    const PoDraftModel draft = built.draft.id == savedId ? built.draft : built.draft.withId(savedId);
    if (PoDraftsNotifier* list = drafts())
        list->upsertLocal(draft, draftId);

    const std::optional<QDate> deliveryDate = hooks().header(m_mode).deliveryDate;
    const std::vector<CreatePoLine> lines = container().read(poLinesProviderFor(m_mode)).lines();
    qCInfo(lcPoController).noquote() << QStringLiteral("%1 seeding %2 mode with draft=%3 and %4 line(s)")
                                            .arg(tag, target == PoMode::Purchase ? QStringLiteral("purchase")
                                                                                 : QStringLiteral("quote"))
                                            .arg(savedId)
                                            .arg(lines.size());
    PurchaseOrderController& next = container().read(purchaseOrderControllerProvider(target));
    // The target is seeded before the source is cleared, so an exception while seeding leaves the
    // source mode's lines and record in place.
    if (converting)
        co_await next.seedFromConvertedDraft(deliveryDate, draft, lines);
    else
        co_await next.seedFromUnconvertedDraft(deliveryDate, draft, lines);
    requireAlive(alive);
    // Runs on the target controller, because the moved lines now live in that mode, and only after
    // seeding has put them there.
    co_await next.backfillCartItemIds(savedId);
    requireAlive(alive);
    co_await clearAfterMove();
    co_return savedId;
}

void PurchaseOrderController::loadMovedDraft(std::optional<QDate> deliveryDate, const PoDraftModel& draft,
                                             const std::vector<CreatePoLine>& lines)
{
    setSelected(draft.id);
    hooks().loadHeaderFromDraft(m_mode, draft, deliveryDate);
    container().read(poLinesProviderFor(m_mode)).loadFromLines(lines);
    // Computed from the same lines just loaded, so the committed weight does not remain that of
    // the draft this mode held before.
    container().read(committedWeightProviderFor(m_mode)).set(calculateTotalWeight(lines));
    hooks().startSession(m_mode);
}

QCoro::Task<void> PurchaseOrderController::seedFromConvertedDraft(std::optional<QDate> deliveryDate, PoDraftModel draft,
                                                                  std::vector<CreatePoLine> lines)
{
    const AliveGuard alive = m_lifetime.guard();
    loadMovedDraft(deliveryDate, draft, lines);
    // The one step that sets this apart from the way back: the converted order waits for its
    // header to be confirmed.
    container().read(headerConfirmPendingProviderFor(m_mode)).set(HeaderConfirmReason::quoteConversion);
    co_await hooks().refreshDeliveryDates(m_mode);
    requireAlive(alive);
}

QCoro::Task<void> PurchaseOrderController::seedFromUnconvertedDraft(std::optional<QDate> deliveryDate,
                                                                    PoDraftModel draft, std::vector<CreatePoLine> lines)
{
    const AliveGuard alive = m_lifetime.guard();
    loadMovedDraft(deliveryDate, draft, lines);
    co_await hooks().refreshDeliveryDates(m_mode);
    requireAlive(alive);
}

// The stored record goes first. If clearing it throws, the selection and the lines are still
// there; once it is gone, the selection and the open state are dropped without another suspension
// between them.
QCoro::Task<void> PurchaseOrderController::clearAfterMove()
{
    const AliveGuard alive = m_lifetime.guard();
    co_await container().read(draftStorageProvider(m_mode)).clear();
    requireAlive(alive);
    setSelected(std::nullopt);
    resetOpenDraftState();
}

} // namespace ferrolyn
