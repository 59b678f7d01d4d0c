/*
 * Ties the quote and purchase order controllers to the features around them, mostly by handing out
 * callbacks that look the controller up when they run. Those callbacks hold the container through
 * a QPointer, since a restart can destroy it while a callback is stored or a coroutine is
 * suspended. Bill-of-materials items go into the lines of the mode's draft, are merged with the
 * lines already there, and are then saved locally. installOrderWiring() returns the listener and
 * flusher handles, and the caller has to keep them for as long as the wiring should work.
 */
#include "wiring/app_order_wiring.h"

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "core/services/backend_crash_reports.h"
#include "features/video_library/video_library_data.h"
#include "features/auth_onboarding/catalogue_service.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/purchase_order/controller/po_catalogue_reads.h"
#include "features/purchase_order/controller/po_controller_app_hooks.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/controller/po_session_log.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/purchase_order/state/bom_item_lines.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "features/search_pricing/providers/active_listing_controller.h"
#include "ui/desktop/instant_price_search/instant_price_search_page_state.h"
#include "ui/desktop/shell/restart_flush.h"

#include <QDebug>
#include <QPointer>

namespace ferrolyn {

namespace {

PurchaseOrderController& controllerOf(ProviderContainer& container, PoMode mode)
{
    return container.read(purchaseOrderControllerProvider(mode));
}

QCoro::Task<void> addBomItems(QPointer<ProviderContainer> container, BomUploadContext context, QString bomUploadId,
                              std::vector<Json> items, bool replacedExisting)
{
    // The container is tested again after each await in this coroutine, because a restart may have
    // replaced it in the meantime.
    if (!container)
        co_return;
    const PoMode mode = bomModeOf(context.orderType);
    PurchaseOrderController& controller = controllerOf(*container, mode);
    // Without a resolved id no draft is selected here, and the items go into the lines the mode
    // holds now.
    if (const std::optional<QString> draftId = resolvePromotedDraftId(context.draftId)) {
        co_await controller.ensureSelected(*draftId);
        if (!container)
            co_return;
    }
    PoLinesNotifier& lineState = container->read(poLinesProviderFor(mode));
    // Unless the buyer chose to replace them, the draft keeps its own lines
    // and the bill's lines follow them.
    std::vector<CreatePoLine> kept;
    // The copy has to be taken before bomItemsIntoLines() fills the same line state. Empty lines
    // are dropped, and with no items to add nothing is copied or merged.
    if (!replacedExisting && !items.empty())
        for (const CreatePoLine& line : lineState.lines())
            if (!line.isEmpty())
                kept.push_back(line);
    bomItemsIntoLines(lineState, items, catalogueRowsFor(*container, bomItemProductIds(items)),
                      rememberedPartNumbers(*container));
    if (!kept.empty()) {
        std::vector<CreatePoLine> merged = std::move(kept);
        merged.reserve(merged.size() + lineState.lines().size());
        for (const CreatePoLine& line : lineState.lines()) {
            merged.push_back(line);
            // The size already counts the line just added, so numbering starts at 1: after two
            // kept lines, the first line of the bill gets number 3. The kept lines hold on to
            // their own numbers.
            merged.back().lineNumber = static_cast<int>(merged.size());
        }
        lineState.loadFromLines(merged);
    }
    // The merged lines must be in place by now, as this saves the draft together with its upload
    // id; the controller hears of the new lines only after the save has finished.
    co_await controller.persistLocalDraft(bomUploadId);
    if (!container)
        co_return;
    controller.onBomLinesHydrated();
}

QCoro::Task<void> reselectBomDraft(QPointer<ProviderContainer> container, PoMode mode, QString draftId,
                                   std::optional<QString> bomId)
{
    if (!container)
        co_return;
    PurchaseOrderController& controller = controllerOf(*container, mode);
    // Saving before the selection has finished would put the bill's id on whichever draft was open
    // before.
    co_await controller.ensureSelected(draftId);
    if (!container)
        co_return;
    co_await controller.persistLocalDraft(bomId);
}

} // namespace

std::shared_ptr<BomDraftHandoff> appBomDraftHandoff(ProviderContainer& container)
{
    const QPointer<ProviderContainer> c = &container;
    auto handoff = std::make_shared<BomDraftHandoff>();
    // This one needs no container, since the id is resolved by a free function and the mode plays
    // no part.
    handoff->resolveDraftId = [](PoMode, std::optional<QString> draftId) { return resolvePromotedDraftId(draftId); };
    handoff->addPricedItems = [c](BomUploadContext context, QString bomUploadId, std::vector<Json> items,
                                  bool replacedExisting) {
        return addBomItems(c, std::move(context), std::move(bomUploadId), std::move(items), replacedExisting);
    };
    handoff->reselectAndPersist = [c](PoMode mode, QString draftId, std::optional<QString> bomId) {
        return reselectBomDraft(c, mode, std::move(draftId), std::move(bomId));
    };
    handoff->loadHeaderFromDraft = [c](PoMode mode, const PoDraftModel& draft) {
        PoHeaderFormNotifier& form = c->read(headerFormProviderFor(mode));
        // Only the day is passed on. A delivery date that cannot be parsed reaches the form as no
        // date.
        const std::optional<QDateTime> date = parseDraftListDeliveryDate(draft.deliveryDate);
        form.loadFromDraft(draft, date ? std::optional<QDate>(date->date()) : std::nullopt);
        return form.state();
    };
    return handoff;
}

std::vector<std::shared_ptr<void>> installOrderWiring(ProviderContainer& container)
{
    std::vector<std::shared_ptr<void>> held;
    const QPointer<ProviderContainer> c = &container;

    installPoControllerHooks(container);
    connectDraftListToControllers(container);
    // Built before any sign-in, so a draft kept from the last run goes at the first one.
    container.read(currentUserProvider);
    // Reading is done for its effect alone: it brings the retry holder of each mode into being
    // now, not at first use.
    for (const PoMode mode : {PoMode::Quote, PoMode::Purchase})
        container.read(draftSaveRetryProviderFor(mode));

    UserLogoutSteps steps;
    steps.cancelCreatePoSession = [c] { return cancelPurchaseSessionForLogout(c); };
    steps.flushPendingDraft = [c](QString mode) -> QCoro::Task<void> {
        if (!c)
            co_return;
        // Only the exact text "purchase" selects the purchase controller; any other text means the
        // quote.
        const PoMode which = mode == QLatin1String("purchase") ? PoMode::Purchase : PoMode::Quote;
        co_await controllerOf(*c, which).flushAndCloseForLogout();
    };
    steps.closeOpenDrafts = [c]() -> QCoro::Task<void> {
        for (const PoMode mode : {PoMode::Quote, PoMode::Purchase}) {
            if (!c)
                co_return;
            // Each mode has its own try block, so a quote draft that fails to close does not keep
            // the purchase draft from being closed. The save is local only here, unlike in
            // flushPendingDraft.
            try {
                co_await controllerOf(*c, mode).flushAndCloseForLogout(PurchaseOrderController::LogoutSave::localOnly);
            } catch (...) {
                qWarning().noquote() << QStringLiteral("[AUTH_FLOW] closing the open %1 draft at logout failed: %2")
                                            .arg(poModeName(mode), describeFailure(std::current_exception()));
            }
        }
    };
    // A price search being built is saved while the session still holds;
    // without an open price search there is nothing to save.
    steps.flushPriceSearch = [c]() -> QCoro::Task<void> {
        // The exists() test comes first because a plain read would create the controller during
        // logout just to find nothing to save.
        if (!c || !c->exists(activeListingControllerProvider))
            co_return;
        co_await c->read(activeListingControllerProvider).saveActiveListingIfPending();
    };
    steps.resetVideoLibraryState = [c] {
        if (c)
            resetVideoLibraryState(*c);
    };
    installUserLogoutSteps(std::move(steps));

    // A restart rebuilds the container: the open drafts reach the server first, so a
    // fresh draft in the next build cannot overwrite their local records.
    RestartFlushRegistry::Flusher flushDrafts = [c]() { return flushOpenDraftsForLogout(c); };
    // The registration lasts as long as its handle, so the handle joins the returned list.
    held.push_back(std::make_shared<ListenerHandle>(
        container.read(restartFlushRegistryProvider).registerFlusher(QStringLiteral("orderDrafts"), flushDrafts)));

    // The price search's "Add to PO" and "Add to Quote" seed a new draft of the mode.
    container.read(searchSelectionDraftSeamProvider)
        .set([c](PoMode mode, QList<CreatePoLine> lines, QString title) -> QCoro::Task<bool> {
            // False tells the price search that no draft was seeded; here the container went
            // before the call ran.
            if (!c)
                co_return false;
            std::vector<CreatePoLine> seed(lines.cbegin(), lines.cend());
            co_return co_await controllerOf(*c, mode).seedFromSearchSelection(std::move(seed), std::move(title));
        });

    // The quote and the purchase draft get separate callbacks, so a caller can reprice one and
    // leave the other alone. Both do nothing once the container is gone.
    auto repricer = std::make_shared<OpenDraftRepricer>();
    repricer->repriceQuoteDraft = [c] {
        if (c)
            controllerOf(*c, PoMode::Quote).repriceOpenDraftInPlace();
    };
    repricer->repricePurchaseDraft = [c] {
        if (c)
            controllerOf(*c, PoMode::Purchase).repriceOpenDraftInPlace();
    };
    container.read(openDraftRepricerProvider).set(repricer);

    // A new spread for the same buyer reprices the open drafts.
    LoginAuthNotifier& login = container.read(loginAuthProvider);
    held.push_back(std::make_shared<ListenerHandle>(
        login.listen([c](const LoginAuthState& before, const LoginAuthState& now) {
            // Signing in, signing out and switching accounts all end here, because they lack a
            // user on one side or have two different ids. Only a change within one account goes
            // on.
            if (!c || !before.user || !now.user || before.user->userId != now.user->userId)
                return;
            // Either field is enough: a rate going from 5 to 7 reprices the drafts, while a new
            // name on the same account does not.
            if (before.user->discIsDiscounted != now.user->discIsDiscounted ||
                before.user->discDiscountRate != now.user->discDiscountRate)
                repriceOpenDraftsForSpreadChange(*c);
        })));
    return held;
}

} // namespace ferrolyn
