/*
 * Runs the life of a mode's open draft: pricing, storing, saving, selecting, resetting, seeding
 * and deleting. A line edit changes the lines, writes a whole record to the mode's storage and
 * often starts a pricing run that writes again; a flush later sends that record and clears it. The
 * operations meet in OpenDraftGuards: pending edits are awaited before the record is read, one
 * flush runs at a time, and a running select is visible to the rest. After a wait the container
 * may be gone or another draft selected, so both are checked again before state is touched.
 */
#include "features/purchase_order/controller/purchase_order_controller.h"

#include "features/purchase_order/controller/po_field_edit_commit.h"

#include "core/config/runtime_client.h"
#include "core/network/connectivity_signals.h"
#include "core/providers/core_providers.h"
#include "features/app_bootup/decryption_entity_notifier.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/purchase_order/controller/po_catalogue_reads.h"
#include "features/purchase_order/controller/po_field_edit_commit.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/controller/po_order_error.h"
#include "features/purchase_order/models/po_delivery_address.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/draft_list_state.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "features/purchase_order/storage/local_draft_storage.h"
#include "features/purchase_order/utils/pricing_engine.h"

#include <QDateTime>
#include <QLoggingCategory>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcPoController, "ferrolyn.purchase_order.controller")

namespace ferrolyn {

namespace {

// Placed after a co_await, this leaves the coroutine before it touches members of a controller
// that may no longer exist. flushPendingDraft and onUpdatePricingPressed catch the thrown type and
// end quietly. The do-while makes the macro a single statement, so it can stand under an if.
#define PO_REQUIRE_ALIVE(guard)                                                                                        \
    do {                                                                                                               \
        if (!(guard))                                                                                                  \
            throw PoContainerGoneError();                                                                              \
    } while (false)

// The quiet time after the last typed character of a part number before the record is written.
constexpr std::int64_t kProductTagDebounceMs = 400;
constexpr PoMode kBothModes[] = {PoMode::Quote, PoMode::Purchase};

bool isFiveDigitZip(const QString& zip)
{
    // "12345" matches, "1234" and "12345-6789" do not. The expression is static, so it is built
    // once and reused by later calls.
    static const QRegularExpression pattern(QStringLiteral("^\\d{5}$"));
    return pattern.match(zip).hasMatch();
}

// The row's "Product_ID" when it is a whole number.
std::optional<qint64> integerProductId(const Json& row)
{
    if (!row.is_object())
        return std::nullopt;
    const auto it = row.find("Product_ID");
    if (it == row.end())
        return std::nullopt;
    if (it->is_number_integer())
        return it->get<qint64>();
    if (it->is_number_float()) {
        // JSON may carry an id as a float: 12345.0 is taken as 12345, while 12.5 is no id. The
        // bound lies just under 2 to the power of 53, up to which a double holds whole numbers
        // exactly, so the cast cannot yield a neighbouring id.
        const double value = it->get<double>();
        if (std::isfinite(value) && std::floor(value) == value && std::fabs(value) < 9.0e15)
            return static_cast<qint64>(value);
    }
    return std::nullopt;
}

// A row that is no object and a row without the key both give null, so request builders can assign
// the result without checking first.
Json rowValue(const Json& row, const char* key)
{
    if (!row.is_object())
        return nullptr;
    const auto it = row.find(key);
    return it == row.end() ? Json(nullptr) : *it;
}

Json controllerTextOrNull(const std::optional<QString>& text)
{
    return text ? Json(toStd(*text)) : Json(nullptr);
}

Json unitList(const Json& value, std::initializer_list<const char*> fallback)
{
    Json out = Json::array();
    // Options are trimmed and lower-cased, so " LB " becomes "lb". When the row offers no usable
    // list the fallback units are sent, so the request does not carry an empty list.
    if (const auto entries = splitDropdownOptions(value); entries && !entries->isEmpty()) {
        for (const QString& entry : *entries)
            out.push_back(toStd(entry.trimmed().toLower()));
        return out;
    }
    for (const char* unit : fallback)
        out.push_back(unit);
    return out;
}

Json quantityUnitList(const Json& row)
{
    return unitList(rowValue(row, "QUM_Dropdown_Options"), {"pc", "lb", "ft"});
}

Json pricingUnitList(const Json& row)
{
    return unitList(rowValue(row, "PUM_Dropdown_Options"), {"pc", "cwt", "lb", "ft"});
}

Json unitPricesJson(const std::optional<UnitPriceMap>& prices)
{
    // An absent price map becomes an empty object, not null.
    Json out = Json::object();
    if (prices)
        for (auto it = prices->constBegin(); it != prices->constEnd(); ++it)
            out[toStd(it.key())] = it.value();
    return out;
}

Json shippingJson(const PoShippingDetails& details)
{
    return Json{{"line1", toStd(details.line1)},
                {"line2", controllerTextOrNull(details.line2)},
                {"city", toStd(details.city)},
                {"zip", toStd(details.zip)},
                {"state_id", details.stateId ? Json(*details.stateId) : Json(nullptr)},
                {"state_code", controllerTextOrNull(details.stateCode)},
                {"delivery_address_id", controllerTextOrNull(details.deliveryAddressId)}};
}

PoPartNumberTags tagMappingOf(ProviderContainer& container)
{
    return rememberedPartNumbers(container);
}

ProductPriceMap spreadPrices(ProviderContainer& container, const ProductPriceMap& reply)
{
    // The pricing run and the bundle offer both pass the raw server reply through here before
    // using it, so an offer and the line it belongs to are priced with the same spread.
    const BuyerSpread spread = buyerSpreadOf(container);
    auto isSafe = [&container](const QString& id) { return isSafeCatalogueProduct(container, id); };
    return applyBuyerSpreadToPriceMap(reply, spread.discounted, isSafe, spread.rate);
}

PoProductRows rowsForDraftLines(ProviderContainer& container, const std::vector<PoDraftLineModel>& lines)
{
    // Lines without a product id are left out of the lookup and so have no row in the result.
    QStringList ids;
    for (const PoDraftLineModel& line : lines)
        if (line.productId)
            ids << QString::number(*line.productId);
    return catalogueRowsFor(container, ids);
}

PoHeaderFormModel::Changes headerIdChange(std::optional<QString> id)
{
    PoHeaderFormModel::Changes changes;
    changes.id = std::move(id);
    return changes;
}

PoHeaderFormModel::Changes pricingExpiredChange(bool expired)
{
    PoHeaderFormModel::Changes changes;
    changes.pricingExpired = expired;
    return changes;
}

PoHeaderFormModel::Changes isEditChange(bool isEdit)
{
    PoHeaderFormModel::Changes changes;
    changes.isEdit = isEdit;
    return changes;
}

QList<qint64> oneId(qint64 id)
{
    QList<qint64> ids;
    ids << id;
    return ids;
}

// A failure the server gave with one of these statuses.
std::optional<int> refusedStatus(std::exception_ptr failure)
{
    // The failure must not be null, since rethrowing a null exception pointer has no defined
    // result; flushBody calls this after its own check. A time-out or network failure carries no
    // status and gives none.
    try {
        std::rethrow_exception(failure);
    } catch (const ServerApiException& server) {
        return server.statusCode();
    } catch (const HttpFailure& transport) {
        if (const auto* server = dynamic_cast<const ServerApiException*>(apiExceptionOf(transport)))
            return server->statusCode();
    } catch (...) {
    }
    return std::nullopt;
}

PurchaseOrderController* controllerIn(const QPointer<ProviderContainer>& container, PoMode mode)
{
    // The pointer is meant for use straight after the lookup; after a suspension the container has
    // to be tested again.
    return container ? &container->read(purchaseOrderControllerProvider(mode)) : nullptr;
}

// Waits for the charges of a run that did not wait for them, then lifts its marks.
QCoro::Task<void> chargesThenUnmark(QPointer<ProviderContainer> container, PoMode mode, QSet<int> marks)
{
    // A failure of the charges is swallowed here because the marks have to go in either case;
    // lines left marked would look as if pricing still ran on them. The container is tested once
    // more since the wait may have outlived it.
    try {
        if (PurchaseOrderController* controller = controllerIn(container, mode))
            co_await controller->refreshOrderCharges();
    } catch (...) {
    }
    if (container)
        container->read(pricingInFlightProviderFor(mode)).clearInFlight(marks);
}

QCoro::Task<void> runTrackedOperation(QPointer<ProviderContainer> container, PoMode mode, QString label,
                                      std::function<QCoro::Task<void>()> operation,
                                      std::shared_ptr<Completer<void>> done)
{
    // Failures stop here and are logged, so those who wait for pending edits learn that the edit
    // has ended, not whether it succeeded.
    try {
        co_await operation();
    } catch (const std::exception& error) {
        qCInfo(lcPoController).noquote()
            << QStringLiteral("[PO_REPRICE] %1 failed (non-fatal): %2").arg(label, QString::fromUtf8(error.what()));
    } catch (...) {
        qCInfo(lcPoController).noquote() << QStringLiteral("[PO_REPRICE] %1 failed (non-fatal)").arg(label);
    }
    if (container) {
        auto& guards = container->read(openDraftGuardsProviderFor(mode));
        // The entry goes before the completer fires, so a waiter that resumes finds the list
        // without it. The saving flag falls with the last entry: of two running edits, the first
        // to end leaves it set.
        std::erase(guards.pendingEdits, done);
        if (guards.pendingEdits.empty())
            container->read(editSavingProviderFor(mode)).set(false);
    }
    // Completed even when the container is gone, otherwise a coroutine waiting on this edit would
    // stay suspended.
    done->complete();
}

QCoro::Task<void> reselect(QPointer<ProviderContainer> container, PoMode mode, QString id)
{
    if (PurchaseOrderController* controller = controllerIn(container, mode))
        co_await controller->selectDraft(id);
}

} // namespace

void PurchaseOrderController::resetOpenDraftState()
{
    // Clears what belongs to the draft on screen but leaves the selected id, the stored record and
    // the no-match mark alone. Callers see to the record and the selection first; calling this
    // with an unsaved record would leave that record behind without its lines on screen.
    hooks().resetHeader(m_mode);
    container().read(poLinesProviderFor(m_mode)).reset();
    container().read(weightGearProviderFor(m_mode)).clear();
    container().read(committedWeightProviderFor(m_mode)).reset();
    container().read(orderChargesProviderFor(m_mode)).reset();
    container().read(chargesCounterProviderFor(m_mode)).reset();
    hooks().clearSession(m_mode);
    hooks().closeShareComposer(m_mode);
}

QString computeDraftSource(PoMode mode, const std::optional<QString>& effectiveBomId,
                           const std::optional<QString>& listedSource, const std::optional<QString>& listedBomId)
{
    const QString modeBase = mode == PoMode::Purchase ? QStringLiteral("PO") : QStringLiteral("QUOTE");
    // An empty listed source counts as none, so the mode decides. Without a BOM id this base is
    // returned as it stands.
    const QString base = listedSource && !listedSource->isEmpty() ? *listedSource : modeBase;
    if (!effectiveBomId || effectiveBomId->isEmpty())
        return base;
    // In quote mode a BOM turns "QUOTE" into "BOM-QUOTE" and leaves other sources, such as
    // "SEARCH", alone.
    if (mode == PoMode::Quote)
        return base == QLatin1String("QUOTE") ? QStringLiteral("BOM-QUOTE") : base;
    if (base == QLatin1String("PO"))
        return QStringLiteral("BOM-PO");
    // From here on the purchase mode holds a draft that was listed as a quote; any other source is
    // kept.
    if (base != QLatin1String("QUOTE") && base != QLatin1String("BOM-QUOTE"))
        return base;
    // A listed "QUOTE" without a BOM that now gets BOM "b1" becomes "BOM-PO". If "b1" was already
    // its listed BOM, nothing new was attached and it stays "QUOTE".
    return effectiveBomId != listedBomId ? QStringLiteral("BOM-PO") : base;
}

Json DraftRecord::toJson() const
{
    Json out = draft.toJson();
    // A draft without lines has no "cart_items" key at all, not an empty list.
    if (!cartItems.empty()) {
        Json items = Json::array();
        for (const Json& item : cartItems)
            items.push_back(item);
        out["cart_items"] = std::move(items);
    }
    return out;
}

PurchaseOrderController::PurchaseOrderController(ProviderContainer& container, PoMode mode)
    : m_container(&container), m_mode(mode)
{
}

// A pending part-number persist is not completed here: its waiters would run
// while the container is being torn down.
PurchaseOrderController::~PurchaseOrderController() = default;

ProviderContainer& PurchaseOrderController::container() const
{
    // State access of the controller goes through here, so use after the container is gone ends in
    // PoContainerGoneError instead of a null dereference.
    ensureAlive();
    return *m_container;
}

void PurchaseOrderController::ensureAlive() const
{
    if (!m_container)
        throw PoContainerGoneError();
}

PoControllerBackend& PurchaseOrderController::backend() const
{
    return container().read(poControllerBackendProvider);
}

const PoControllerHooks& PurchaseOrderController::hooks() const
{
    return container().read(poControllerHooksProvider);
}

PoDraftsNotifier* PurchaseOrderController::drafts() const
{
    // The list is created by the screens that show it; edits before that only touch the record.
    return container().exists(poDraftsProvider) ? &container().read(poDraftsProvider) : nullptr;
}

std::optional<QString> PurchaseOrderController::selectedId() const
{
    return container().read(selectedDraftIdProviderFor(m_mode)).state();
}

void PurchaseOrderController::setSelected(std::optional<QString> id)
{
    container().read(selectedDraftIdProviderFor(m_mode)).set(std::move(id));
}

bool PurchaseOrderController::isDuvanel() const
{
    return container().read(clientConfigProvider).state().isDuvanel();
}

std::optional<PoDraftModel> PurchaseOrderController::findDraft(const QString& id) const
{
    // None means that the draft is not in the loaded list of this mode, not that it does not
    // exist: before the list is loaded this finds nothing. Callers fall back on the header or on
    // defaults.
    PoDraftsNotifier* list = drafts();
    if (!list || !list->state().loaded)
        return std::nullopt;
    for (const PoDraftModel& draft : list->state().drafts)
        if (draft.id == id && draftModeOf(draft) == m_mode)
            return draft;
    return std::nullopt;
}

// ---- Repricing ------------------------------------------------------------------------------------------------

QCoro::Task<std::optional<ProductPriceMap>> PurchaseOrderController::onPriceIntegrationTriggered()
{
    return onPriceIntegrationTriggered(PriceRunOptions{});
}

QCoro::Task<std::optional<ProductPriceMap>> PurchaseOrderController::onPriceIntegrationTriggered(PriceRunOptions options)
{
    // A run works on a snapshot of the lines taken before its first wait and writes back by line
    // number. It returns the prices with the buyer's spread applied, or none when nothing was
    // priced or the draft changed. Lines it works on stay marked as in flight until their charges
    // are done.
    const AliveGuard alive = m_lifetime.guard();
    const QPointer<ProviderContainer> c = m_container;
    const PoMode mode = m_mode;
    const std::optional<QString> draftId = selectedId();
    // Taken before the first wait, so that a logout at any point of the run can be noticed when
    // the price reply arrives.
    const std::uint64_t logoutsBefore = container().read(loginAuthProvider).completedLogouts();
    const std::vector<CreatePoLine> snapshot = container().read(poLinesProviderFor(m_mode)).lines();
    const std::vector<WeightBracket> brackets = co_await backend().weightBrackets();
    PO_REQUIRE_ALIVE(alive);
    const AdminCheckoutConfig config = co_await backend().checkoutConfig();
    PO_REQUIRE_ALIVE(alive);
    // Nothing has been marked yet, so this exit has no marks to lift.
    if (selectedId() != draftId)
        co_return std::nullopt;

    const double totalWeight = calculateTotalWeight(snapshot);
    const double minWeight = getMinWeightFromBrackets(brackets);
    // The committed weight is set before pricing, so the charges request at the end of the run
    // reads the weight this run was priced with.
    container().read(committedWeightProviderFor(m_mode)).set(totalWeight);
    // The comparison needs the bracket of the previous run, so it has to come before the new one
    // is stored further down.
    const bool gearChange = willGearChange(totalWeight, container().read(weightGearProviderFor(m_mode)).state(), brackets);
    const bool singleLine = options.lineNumber.has_value() && !gearChange;

    std::vector<const CreatePoLine*> targets;
    for (const CreatePoLine& line : snapshot) {
        if (!line.product)
            continue;
        if (singleLine && line.lineNumber != *options.lineNumber)
            continue;
        if (options.skipInvalidQuantities && line.qtyInvalid)
            continue;
        // The pointers refer to the snapshot, which lives unchanged in the coroutine's frame, so
        // they stay valid over the waits below even when the notifier's own lines change.
        targets.push_back(&line);
    }
    qCInfo(lcPoController).noquote()
        << QStringLiteral("[PO_REPRICE] onPriceIntegrationTriggered: lineNumber=%1 gearChanged=%2 totalWeight=%3 "
                          "targetList=%4 skipInvalidQuantities=%5")
               .arg(options.lineNumber ? QString::number(*options.lineNumber) : QStringLiteral("null"))
               .arg(gearChange ? QStringLiteral("true") : QStringLiteral("false"))
               .arg(totalWeight)
               .arg(targets.size())
               .arg(options.skipInvalidQuantities ? QStringLiteral("true") : QStringLiteral("false"));

    // With nothing to price the charges are still refreshed: when the last product was removed,
    // refreshOrderCharges is what clears the old charges.
    if (targets.empty()) {
        if (options.awaitCharges)
            co_await refreshOrderCharges();
        else
            launch(QStringLiteral("refreshOrderCharges"), [c, mode]() { return chargesThenUnmark(c, mode, {}); });
        co_return std::nullopt;
    }

    QSet<int> marks;
    for (const CreatePoLine* line : targets)
        marks.insert(line->lineNumber);
    PricingInFlightNotifier& inFlight = container().read(pricingInFlightProviderFor(m_mode));
    inFlight.markInFlight(marks);
    // Captures copies and the guarded container pointer, not the controller, so it can run on
    // exits where the controller no longer exists.
    auto unmark = [c, mode, marks] {
        if (c)
            c->read(pricingInFlightProviderFor(mode)).clearInFlight(marks);
    };
    // The early exits: no pricing happened, so the marks go at once.
    bool chargesAfter = false;
    // Stays empty on the paths that priced nothing; selectBody then has no server prices to
    // compare the saved ones with.
    std::optional<ProductPriceMap> result;
    try {
        QList<qint64> productIds;
        QStringList idTexts;
        for (const CreatePoLine* line : targets)
            if (const auto id = integerProductId(line->productRow())) {
                // Two lines with the same product put its id in twice. The reply is looked up by
                // id, so both lines read the same entry.
                productIds << *id;
                idTexts << QString::number(*id);
            }
        qCInfo(lcPoController).noquote() << "[PO_REPRICE] productIds=[" + idTexts.join(QStringLiteral(", ")) + "]";
        const std::optional<DecryptionEntity> bundle = container().read(decryptionEntityProvider).state();
        const QString zip = hooks().header(m_mode).shippingDetails.zip;
        if (!productIds.isEmpty())
            qCInfo(lcPoController).noquote()
                << QStringLiteral("[PO_REPRICE] decryptionEntity=%1")
                       .arg(bundle ? QStringLiteral("ready") : QStringLiteral("NULL (will skip pricing!)"));
        // Without a product id, the decryption bundle or a five-digit ZIP no price request is
        // made. The lines keep the prices they have and the charges are still refreshed.
        if (productIds.isEmpty() || !bundle || !isFiveDigitZip(zip)) {
            unmark();
            chargesAfter = true;
        } else {
            // The order is priced at no less than the lowest bracket's weight: with a minimum of
            // 500, an order of 120 is requested as 500 and one of 800 as 800.
            const double orderSize = totalWeight <= minWeight ? minWeight : totalWeight;
            ProductPriceMap reply;
            bool fetched = false;
            std::exception_ptr priceFailure;
            try {
                reply = co_await backend().calculatePrices(bundle->excel_decryption_key, productIds, zip, orderSize);
                fetched = true;
            } catch (...) {
                // With the container gone there is nobody to show the failure to; it goes to the
                // outer handler, which lifts the marks and passes it on.
                if (!alive)
                    throw;
                priceFailure = std::current_exception();
            }
            PO_REQUIRE_ALIVE(alive);
            // Tested before the failure is shown, so a request refused because the session ended
            // raises no dialog after logout.
            if (container().read(loginAuthProvider).sessionEndedSince(logoutsBefore)) {
                // Logged out meanwhile: the reply, or the refusal of the ended session, is nobody's to see.
                qCInfo(lcPoController).noquote()
                    << QStringLiteral("[PO_REPRICE] pricing of draft=%1 outlived its session: %2 dropped")
                           .arg(draftId.value_or(QStringLiteral("null")),
                                priceFailure ? describeFailure(priceFailure) : QStringLiteral("reply"));
                unmark();
                co_return std::nullopt;
            }
            // Showing the failure does not end the run: it goes on to the branch below, which
            // deals with amounts that are no longer true.
            if (priceFailure)
                hooks().showError(priceFailure);
            if (!fetched) {
                // A line changed since its price came (its quantity, product or
                // the weight bracket) has no true amount now: it is kept and
                // saved as not priced, never with the old amount, until a
                // pricing run prices it again.
                if (options.lineNumber && !options.compareOnly && selectedId() == draftId)
                    container().read(poLinesProviderFor(m_mode)).updateLines([&](PoLinesBatch& batch) {
                        // This covers all targets, not just the edited line, since a moved weight
                        // bracket may have widened the run to the whole order.
                        for (const CreatePoLine* target : targets)
                            batch.clearPrice(target->lineNumber);
                    });
                unmark();
                chargesAfter = true;
            } else if (selectedId() != draftId) {
                // The notifier now holds another draft's lines, and the line numbers of this run
                // would hit the wrong ones.
                unmark();
                co_return std::nullopt;
            } else {
                const ProductPriceMap priceMap = spreadPrices(container(), reply);
                PoLinesNotifier& lines = container().read(poLinesProviderFor(m_mode));
                const bool feeOn = isDuvanel();
                // Set inside the batch and read after it, so the counter hook runs once and
                // outside the lines change.
                bool pricedSingle = false;
                // One lines change for the whole reply.
                lines.updateLines([&](PoLinesBatch& batch) {
                    for (const CreatePoLine* target : targets) {
                        const auto id = integerProductId(target->productRow());
                        if (!id)
                            continue;
                        // A product the reply does not mention has an empty map here, and its line
                        // keeps its present price.
                        const UnitPriceMap prices = priceMap.value(QString::number(*id));
                        if (prices.isEmpty())
                            continue;
                        // A compare run stores the fresh prices beside the line and leaves its
                        // amounts alone, so opening a draft does not change what was saved.
                        if (options.compareOnly) {
                            batch.cacheOriginalPrices(target->lineNumber, prices);
                        } else if (isRemovedLineStatus(target->lineStatus)) {
                            // A skipped or deleted line is not checked again: that would bring back
                            // the invalid-quantity mark its removal cleared.
                            continue;
                        } else if (batch.validateQuantity(target->lineNumber)) {
                            // Reached only when the quantity passes the check; an invalid line is
                            // marked by that check and gets no new price. The weight passed on is
                            // that of the snapshot, the same one the server was asked with.
                            batch.applyPrice(target->lineNumber, config.brokenBundleFee, feeOn,
                                             config.volumePricingBrackets, prices, totalWeight);
                            pricedSingle = singleLine;
                        }
                    }
                });
                if (pricedSingle)
                    hooks().countProductPriced();
                // The index is forced into the range of the list: with three brackets it ends up
                // between 0 and 2. The empty list is handled apart because clamp needs an upper
                // bound that is not below the lower one.
                const int gear = brackets.empty()
                                     ? 0
                                     : std::clamp(findWeightBracketIndex(totalWeight, brackets), 0,
                                                  static_cast<int>(brackets.size()) - 1);
                container().read(weightGearProviderFor(m_mode)).set(gear);
                if (!options.compareOnly) {
                    // Offers are looked up for all lines of the run, including those the batch
                    // gave no price; the offer step has its own checks for each line.
                    std::vector<int> offerLines;
                    for (const CreatePoLine* target : targets)
                        offerLines.push_back(target->lineNumber);
                    // Holds the guarded container and the draft id, so the offer requests can ask
                    // it after long waits without relying on this controller.
                    std::function<bool()> stillOnDraft = [c, mode, draftId] {
                        return c && c->read(selectedDraftIdProviderFor(mode)).state() == draftId;
                    };
                    // Awaited before the charges start, so the marks also cover the time in which
                    // the offers are fetched.
                    co_await refreshBundleQtyOffers(stillOnDraft, offerLines);
                    PO_REQUIRE_ALIVE(alive);
                }
                result = priceMap;
                chargesAfter = true;
            }
        }
    } catch (...) {
        // Without this an exception would leave the lines marked as being priced for good.
        unmark();
        throw;
    }
    if (chargesAfter) {
        // The marks stay until the charges of this run are applied, so nothing
        // that waits for pricing can go ahead in between.
        if (options.awaitCharges) {
            try {
                co_await refreshOrderCharges();
            } catch (...) {
                unmark();
                throw;
            }
            unmark();
        } else {
            // From here the launched task owns the marks and lifts them when the charges end; the
            // run itself returns without waiting.
            launch(QStringLiteral("refreshOrderCharges"), [c, mode, marks]() { return chargesThenUnmark(c, mode, marks); });
        }
    }
    co_return result;
}

QCoro::Task<void> PurchaseOrderController::refreshBundleQtyOffers(std::function<bool()> stillCurrent,
                                                                  std::vector<int> lineNumbers)
{
    // Bundle offers exist for this one client; for others, and for an empty list, no configuration
    // is fetched.
    if (!isDuvanel() || lineNumbers.empty())
        co_return;
    const AliveGuard alive = m_lifetime.guard();
    const AdminCheckoutConfig config = co_await backend().checkoutConfig();
    PO_REQUIRE_ALIVE(alive);
    // The draft may have changed while the configuration was fetched, and the line numbers belong
    // to the old one.
    if (!stillCurrent())
        co_return;
    const std::optional<DecryptionEntity> bundle = container().read(decryptionEntityProvider).state();
    const QString zip = hooks().header(m_mode).shippingDetails.zip;
    if (!bundle || !isFiveDigitZip(zip))
        co_return;
    // QCoro tasks start when they are created, so the requests of all lines overlap and the loop
    // below merely collects their ends. The list of tasks has to stay alive until each has been
    // awaited.
    std::vector<QCoro::Task<void>> running;
    running.reserve(lineNumbers.size());
    for (int lineNumber : lineNumbers)
        running.push_back(bundleOfferForLine(stillCurrent, lineNumber, bundle->excel_decryption_key, zip, config));
    for (auto& task : running)
        co_await std::move(task);
}

QCoro::Task<void> PurchaseOrderController::bundleOfferForLine(std::function<bool()> stillCurrent, int lineNumber,
                                                              QString key, QString zip, AdminCheckoutConfig config)
{
    // Prices the whole order as if this one line had the offered quantity and stores the result as
    // an offer; the line itself is not changed. Where no offer can be made, an earlier one is
    // removed.
    const AliveGuard alive = m_lifetime.guard();
    const std::vector<CreatePoLine> current = container().read(poLinesProviderFor(m_mode)).lines();
    const auto it = std::find_if(current.begin(), current.end(),
                                 [lineNumber](const CreatePoLine& l) { return l.lineNumber == lineNumber; });
    if (it == current.end())
        co_return;
    const CreatePoLine line = *it;
    // An offer needs a quantity to start from, so an empty, zero or negative one ends here.
    if (!line.product || !line.quantity || *line.quantity <= 0)
        co_return;
    const Json& product = line.productRow();
    const std::optional<double> bundleSize = bundlePerUnitFor(product, line.quantityUnit);
    // No bundle size for this unit means no multiple to offer.
    if (!bundleSize) {
        container().read(poLinesProviderFor(m_mode)).setBundleQtyOffer(lineNumber, std::nullopt);
        co_return;
    }
    const double offered = findClosestBundleMultipleInTolerance(*bundleSize, product, *line.quantity,
                                                                line.quantityUnit, config.bundleBreakingTolerance);
    qCDebug(lcPoController).noquote() << QStringLiteral("[PO_REPRICE] bundle offer line=%1 bundle=%2 offered=%3 qty=%4")
                                             .arg(lineNumber)
                                             .arg(*bundleSize)
                                             .arg(offered)
                                             .arg(*line.quantity);
    // Zero or less stands for no fitting multiple, so any offer left from an earlier quantity is
    // taken away.
    if (offered <= 0) {
        container().read(poLinesProviderFor(m_mode)).setBundleQtyOffer(lineNumber, std::nullopt);
        co_return;
    }
    // The trial is a copy in which this line alone changes. The other lines keep their quantities,
    // so the weight is that of the whole order after accepting the offer.
    std::vector<CreatePoLine> trial = current;
    for (CreatePoLine& l : trial)
        if (l.lineNumber == lineNumber)
            l.quantity = offered;
    const double trialWeight = calculateTotalWeight(trial);
    // The request weight has a fixed floor of 500: a trial order of 320 is priced at 500, one of
    // 740 at 740.
    const double requestWeight = trialWeight <= 500 ? 500 : trialWeight;
    const std::optional<qint64> productId = integerProductId(product);
    if (!productId)
        co_return;
    ProductPriceMap reply;
    try {
        // A failed offer request is logged and not shown, because the buyer did not ask for the
        // offer. The old offer is removed, as it may belong to another quantity.
        reply = co_await backend().calculatePrices(key, oneId(*productId), zip, requestWeight);
    } catch (...) {
        PO_REQUIRE_ALIVE(alive);
        qCInfo(lcPoController).noquote() << "[PO_REPRICE] bundle-offer calculatePrices failed (non-fatal): " +
                                                describeFailure(std::current_exception());
        container().read(poLinesProviderFor(m_mode)).setBundleQtyOffer(lineNumber, std::nullopt);
        co_return;
    }
    PO_REQUIRE_ALIVE(alive);
    // The selection is checked again after the request; otherwise the offer would land on the line
    // with the same number in another draft.
    if (!stillCurrent())
        co_return;
    const ProductPriceMap priced = spreadPrices(container(), reply);
    const UnitPriceMap prices = priced.value(QString::number(*productId));
    if (prices.isEmpty()) {
        container().read(poLinesProviderFor(m_mode)).setBundleQtyOffer(lineNumber, std::nullopt);
        co_return;
    }
    BundleQtyOffer offer;
    offer.offeredQty = offered;
    offer.unit = line.quantityUnit;
    offer.prices = prices;
    // The price map is read with the lower-case unit, and a unit it lacks counts as price 0. An
    // offer of 40 FT at 2.5 per "ft" gives 100.
    offer.offeredExtendedPrice = offered * prices.value(line.quantityUnit.toLower(), 0);
    offer.toleranceRanges = config.bundleBreakingTolerance;
    container().read(poLinesProviderFor(m_mode)).setBundleQtyOffer(lineNumber, offer);
}

Json draftCartItem(const CreatePoLine& line, bool savedDraft)
{
    // The form in which a line is stored and saved. Units go out in upper case, unlike in the
    // charges request, and product fields are null for a line without a product.
    const Json& row = line.productRow();
    const bool hasProduct = line.product.has_value();
    Json item = Json::object();
    // A line without an id of its own leaves the key out instead of sending null.
    // backfillCartItemIds supplies the ids after a save, so later saves can name the line.
    if (line.cartItemId)
        item["id"] = toStd(*line.cartItemId);
    item["line_id"] = line.lineNumber;
    item["description"] = controllerTextOrNull(line.description);
    item["qty"] = line.quantity ? Json(*line.quantity) : Json(nullptr);
    item["qty_unit"] = toStd(line.quantityUnit.toUpper());
    item["product_tag"] = toStd(line.productTag.value_or(QString()));
    // The text in "product_tag" is what the line shows, while the mapping id comes from the
    // catalogue row's field of the same name.
    item["product_tag_mapping_id"] = hasProduct ? rowValue(row, "product_tag") : Json(nullptr);
    item["buyer_price_per_unit"] = line.unitPrice ? Json(*line.unitPrice) : Json(nullptr);
    item["price_unit"] = toStd(line.pricingUnit.toUpper());
    item["buyer_line_total"] = line.extendedPrice ? Json(*line.extendedPrice) : Json(nullptr);
    item["product_id"] = hasProduct ? rowValue(row, "Product_ID") : Json(nullptr);
    item["reference_product_id"] = hasProduct ? rowValue(row, "id") : Json(nullptr);
    item["shape"] = hasProduct ? rowValue(row, "Key2") : Json(nullptr);
    item["domestic_material_only"] = line.domesticOnly;
    item["buyer_calculation_price"] = line.calculationPrice ? Json(*line.calculationPrice) : Json(nullptr);
    item["line_status"] = controllerTextOrNull(line.lineStatus);
    item["prices_list"] = unitPricesJson(line.originalPrices);
    // A missing quantity weighs in as 0, and without a product the weight is 0.
    item["line_weight"] = hasProduct ? calculateLineWeight(row, line.quantity.value_or(0), line.quantityUnit) : 0.0;
    // A draft the server knows may hold this line already, so a line whose product was cleared is
    // reported as removed. For a draft not yet saved the key is left out.
    if (savedDraft)
        item["is_removed"] = !hasProduct;
    return item;
}

Json orderChargesCartItem(const CreatePoLine& line, double committedWeight)
{
    // The form of a line in the charges request. It differs from the saved one: units keep their
    // case, the id is sent as null when missing, and the domestic flag goes out both as 0 or 1 and
    // as a boolean.
    const Json& row = line.productRow();
    Json item = Json::object();
    item["id"] = controllerTextOrNull(line.cartItemId);
    item["line_id"] = line.lineNumber;
    item["description"] = controllerTextOrNull(line.description);
    item["qty"] = line.quantity ? Json(*line.quantity) : Json(nullptr);
    item["qty_unit"] = toStd(line.quantityUnit);
    item["product_tag"] = toStd(line.productTag.value_or(QString()));
    item["price_unit"] = toStd(line.pricingUnit);
    item["product_id"] = rowValue(row, "Product_ID");
    item["shape"] = rowValue(row, "Key2");
    // This is the committed weight of the whole order, the same on each item; the weight of the
    // line itself is in "line_weight".
    item["total_weight"] = committedWeight;
    item["sales_tax"] = nullptr;
    item["domestic_material_only"] = line.domesticOnly ? 1 : 0;
    item["line_history"] = controllerTextOrNull(encodePriceHistory(line.priceHistory));
    item["line_status"] = controllerTextOrNull(line.lineStatus);
    item["qty_um"] = quantityUnitList(row);
    item["price_um"] = pricingUnitList(row);
    item["domesticMaterialOnly"] = line.domesticOnly;
    item["line_session_id"] = controllerTextOrNull(line.lineSessionId);
    item["buyer_price_per_unit"] = line.unitPrice ? Json(*line.unitPrice) : Json(nullptr);
    item["line_weight"] = calculateLineWeight(row, line.quantity.value_or(0), line.quantityUnit);
    return item;
}

QCoro::Task<void> PurchaseOrderController::refreshOrderCharges()
{
    // Asks the server for fees, tax and deposit of the current lines. A failed request is logged
    // and leaves the charges on screen as they were; a reply overtaken by a newer request or
    // another draft is dropped.
    const AliveGuard alive = m_lifetime.guard();
    const std::vector<CreatePoLine> lines = container().read(poLinesProviderFor(m_mode)).lines();
    std::vector<const CreatePoLine*> chargeable;
    for (const CreatePoLine& line : lines)
        if (line.product && !isRemovedLineStatus(line.lineStatus))
            chargeable.push_back(&line);
    // Without a line to charge the old amounts are cleared at once and no request is sent.
    if (chargeable.empty()) {
        container().read(orderChargesProviderFor(m_mode)).reset();
        co_return;
    }
    const std::optional<QString> draftId = selectedId();
    const PoHeaderFormModel header = hooks().header(m_mode);
    const double material = container().read(materialTotalProvider(m_mode)).state();
    const double weight = container().read(committedWeightProviderFor(m_mode)).state();
    const PoOrderCharges charges = container().read(orderChargesProviderFor(m_mode)).state();
    // The number identifies this request. If request 4 is still under way when request 5 starts,
    // the counter reads 5 and the reply to 4 is dropped, whichever arrives first.
    const int counter = container().read(chargesCounterProviderFor(m_mode)).bump();

    // The certificate in the header comes first; the listed draft's one fills in when the header
    // has none.
    std::optional<QString> resaleCert = header.userResaleCertUuid;
    if (!resaleCert && header.id)
        if (const auto listed = findDraft(*header.id))
            resaleCert = listed->userResaleCertUuid;

    Json items = Json::array();
    for (const CreatePoLine* line : chargeable)
        items.push_back(orderChargesCartItem(*line, weight));
    Json request = Json::object();
    request["id"] = controllerTextOrNull(header.id);
    request["buyer_internal_po"] = toStd(header.buyerInternalPo);
    request["delivery_date"] =
        header.deliveryDate ? Json(toStd(header.deliveryDate->toString(Qt::ISODate))) : Json(nullptr);
    request["delivery_date_offset"] = header.deliveryDateOffset ? Json(*header.deliveryDateOffset) : Json(nullptr);
    Json shipping = shippingJson(header.shippingDetails);
    request["shipping_details"] = shipping;
    request["freight_term"] = controllerTextOrNull(header.freightTerm);
    request["order_type"] = header.orderType == PoDraftOrderType::Po ? "PO" : "QUOTE";
    request["pricing_expired"] = header.pricingExpired;
    request["isEdit"] = header.isEdit;
    request["total_weight"] = weight;
    request["buyer_po_price"] = material;
    // The fees and deposit sent along are those of the last applied reply, read before the wait.
    request["processing_fees"] = charges.processingFees;
    request["deposit_amount"] = charges.deposit;
    request["is_draft_po"] = true;
    request["is_order_management"] = false;
    request["counter"] = counter;
    request["payment_method"] = controllerTextOrNull(header.paymentMethod);
    request["isCheckedTnC"] = header.isCheckedTnC;
    request["user_resale_cert_uuid"] = controllerTextOrNull(resaleCert);
    request["subscription"] = "0.00";
    request["restocking_fee"] = "0";
    request["cart_items"] = std::move(items);

    Json reply;
    try {
        reply = co_await backend().calculateOrderCharges(request);
    } catch (...) {
        if (alive)
            qCInfo(lcPoController).noquote() << "[PO_REPRICE] _refreshOrderCharges failed (non-fatal): " +
                                                    describeFailure(std::current_exception());
        co_return;
    }
    // Ends quietly instead of throwing, because the reply no longer has a place to go and several
    // callers run this in the background.
    if (!alive)
        co_return;
    if (container().read(chargesCounterProviderFor(m_mode)).state() != counter || selectedId() != draftId)
        co_return;
    // The payment method is the one the request was made with, even if the buyer has chosen
    // another since.
    container().read(orderChargesProviderFor(m_mode)).apply(reply, header.paymentMethod);
}

void PurchaseOrderController::repriceOpenDraftInPlace()
{
    // Reprices the open draft without selecting it anew, which keeps edits on screen. It does
    // nothing when no draft is open or no line has a product.
    const std::optional<QString> id = selectedId();
    if (!id)
        return;
    const auto& lines = container().read(poLinesProviderFor(m_mode)).lines();
    if (std::none_of(lines.begin(), lines.end(), [](const CreatePoLine& l) { return l.product.has_value(); }))
        return;
    const PoHeaderFormModel header = hooks().header(m_mode);
    // A draft without a complete destination cannot be priced, and one whose prices are marked as
    // expired is left as it is. Just the length of the ZIP is tested here; the pricing run checks
    // for digits.
    if (header.shippingDetails.zip.size() != 5 || !header.shippingDetails.stateId || header.pricingExpired)
        return;
    // A converted draft keeps its prices.
    if (const auto listed = findDraft(*id); listed && listed->isConverted)
        return;
    unawaitedTracked(QStringLiteral("repriceOpenDraftInPlace"),
                     [this]() { return priceThenPersist(PriceRunOptions{}); });
}

void PurchaseOrderController::unawaitedTracked(const QString& label, std::function<QCoro::Task<void>()> operation)
{
    // The completer is registered and the flag set before the operation starts. A flush or select
    // called right after this returns therefore already sees the edit and waits for it.
    auto done = std::make_shared<Completer<void>>();
    trackPendingEdit(done);
    container().read(editSavingProviderFor(m_mode)).set(true);
    const QPointer<ProviderContainer> c = m_container;
    const PoMode mode = m_mode;
    launch(label, [c, mode, label, operation, done]() { return runTrackedOperation(c, mode, label, operation, done); });
}

void PurchaseOrderController::trackPendingEdit(std::shared_ptr<Completer<void>> done)
{
    container().read(openDraftGuardsProviderFor(m_mode)).pendingEdits.push_back(std::move(done));
}

QCoro::Task<void> PurchaseOrderController::awaitPendingEdits()
{
    const AliveGuard alive = m_lifetime.guard();
    // A copy is walked because edits that end remove themselves from the shared list during the
    // waits. Edits started after this point are not waited for.
    const std::vector<std::shared_ptr<Completer<void>>> pending =
        container().read(openDraftGuardsProviderFor(m_mode)).pendingEdits;
    for (const auto& edit : pending)
        co_await *edit;
    PO_REQUIRE_ALIVE(alive);
}

QCoro::Task<void> PurchaseOrderController::priceThenPersist(PriceRunOptions options)
{
    const AliveGuard alive = m_lifetime.guard();
    // The result is not looked at: the record is written also when nothing was priced, so it holds
    // whatever state the run left, cleared prices included.
    co_await onPriceIntegrationTriggered(options);
    PO_REQUIRE_ALIVE(alive);
    co_await persistLocalDraft();
}

// ---- The open draft -------------------------------------------------------------------------------------------

DraftRecord PurchaseOrderController::buildDraftAndCartItems(const QString& id, const DraftBuildOptions& options) const
{
    // Builds the whole record from live state without suspending, so header, lines and totals
    // belong to the same moment. Where the header has no value, several fields fall back on the
    // listed draft, so saving does not wipe what this screen does not hold.
    const PoHeaderFormModel header = hooks().header(m_mode);
    const std::optional<PoDraftModel> listed = findDraft(id);
    const PoOrderCharges charges = container().read(orderChargesProviderFor(m_mode)).state();
    const QDateTime now = QDateTime::currentDateTimeUtc();

    DraftRecord record;
    PoDraftModel& d = record.draft;
    d.id = id;
    d.buyerInternalPo = header.buyerInternalPo.isEmpty() ? QStringLiteral("Untitled") : header.buyerInternalPo;
    // When clearing is asked for, the method stays unset even if the header or the listed draft
    // has one.
    if (!options.clearPaymentMethod)
        d.paymentMethod = header.paymentMethod ? header.paymentMethod : (listed ? listed->paymentMethod : std::nullopt);
    d.depositAmount = charges.deposit;
    // A listed draft keeps its type whatever the mode; the mode decides for a draft that is not
    // listed, and an explicit override beats both.
    d.orderType = options.orderTypeOverride ? *options.orderTypeOverride
                  : listed                  ? listed->orderType
                  : m_mode == PoMode::Purchase ? PoDraftOrderType::Po
                                               : PoDraftOrderType::Quote;
    d.shippingDetails = header.shippingDetails;
    d.freightTerm = header.freightTerm;
    d.totalWeight = container().read(committedWeightProviderFor(m_mode)).state();
    d.buyerPoPrice = container().read(materialTotalProvider(m_mode)).state();
    d.subscription = listed ? listed->subscription : 0;
    d.salesTax = charges.salesTax;
    d.processingFees = charges.processingFees;
    d.totalPurchase = listed ? listed->totalPurchase : std::nullopt;
    const std::optional<QString> listedBomId = listed ? listed->bomId : std::nullopt;
    d.bomId = options.bomIdOverride ? options.bomIdOverride : listedBomId;
    // Needs the BOM id chosen just above together with the listed one, because a newly attached
    // BOM can change the source.
    d.source = computeDraftSource(m_mode, d.bomId, listed ? std::optional<QString>(listed->source) : std::nullopt,
                                  listedBomId);
    d.pricingExpired = header.pricingExpired;
    // A date missing from the header does not erase the listed one.
    d.deliveryDate = header.deliveryDate ? std::optional<QString>(shortDraftDate(*header.deliveryDate))
                     : listed            ? listed->deliveryDate
                                         : std::nullopt;
    d.isConverted = listed && listed->isConverted;
    d.isConvertedDraftPo = options.isConvertedDraftPoOverride ? *options.isConvertedDraftPoOverride
                                                              : listed && listed->isConvertedDraftPo;
    // The creation and price dates are carried over from the listed draft, while the time stamp
    // moves with each build.
    d.createdDate = listed ? listed->createdDate : now;
    d.lastPriceUpdateDate = listed ? listed->lastPriceUpdateDate : now;
    d.timeStamp = now;
    d.userResaleCertUuid = header.userResaleCertUuid ? header.userResaleCertUuid
                                                     : (listed ? listed->userResaleCertUuid : std::nullopt);

    // Both parts are needed: a local id is unknown to the server, and an id that is not listed is
    // not treated as saved either. It decides whether the lines carry "is_removed".
    const bool savedDraft = !isLocalDraftId(id) && listed.has_value();
    for (const CreatePoLine& line : container().read(poLinesProviderFor(m_mode)).lines())
        record.cartItems.push_back(draftCartItem(line, savedDraft));
    return record;
}

QCoro::Task<void> PurchaseOrderController::onLineItemsChanged()
{
    return persistLocalDraft(std::nullopt);
}

QCoro::Task<void> PurchaseOrderController::onLineItemsChanged(std::optional<QString> bomId)
{
    return persistLocalDraft(std::move(bomId));
}

QCoro::Task<void> PurchaseOrderController::persistLocalDraft()
{
    return persistLocalDraft(std::nullopt);
}

QCoro::Task<void> PurchaseOrderController::persistLocalDraft(std::optional<QString> bomId)
{
    const AliveGuard alive = m_lifetime.guard();
    // Uses the selected id, else the header's, else a new local one. The second step keeps a
    // header that already has an id from starting a further draft.
    std::optional<QString> id = selectedId();
    if (!id)
        id = hooks().header(m_mode).id;
    if (!id) {
        id = newLocalDraftId();
        // The new id goes into the header as well as the selection, so the next write finds it and
        // extends the same draft.
        hooks().updateHeader(m_mode, headerIdChange(*id));
    }
    if (!selectedId())
        setSelected(id);
    DraftBuildOptions options;
    options.bomIdOverride = bomId;
    // Built before the wait, so an edit made while the storage writes does not mix into this
    // record; that edit has a write of its own.
    const DraftRecord record = buildDraftAndCartItems(*id, options);
    co_await container().read(draftStorageProvider(m_mode)).write(record.toJson());
    PO_REQUIRE_ALIVE(alive);
    // The list is changed after the record is stored, so the row it shows is backed by a record.
    if (PoDraftsNotifier* list = drafts())
        list->upsertLocal(record.draft);
}

QCoro::Task<void> PurchaseOrderController::awaitRunningFlush()
{
    const AliveGuard alive = m_lifetime.guard();
    // Loops because another flush may have started between the end of the awaited one and the
    // moment this coroutine resumes.
    while (true) {
        const OpenDraftGuards& guards = container().read(openDraftGuardsProviderFor(m_mode));
        if (!guards.flushInFlight || !guards.flushRunning)
            co_return;
        // The own copy keeps the completer alive when the guards get a new one during the wait.
        const std::shared_ptr<Completer<void>> running = guards.flushRunning;
        co_await *running;
        PO_REQUIRE_ALIVE(alive);
    }
}

// Callers ask this after a flush returned false. False can mean that the save failed, but also
// that there is nothing left to lose, as after a draft deleted elsewhere was dropped.
QCoro::Task<bool> PurchaseOrderController::unsavedRecordRemains()
{
    const AliveGuard alive = m_lifetime.guard();
    const std::optional<Json> record = co_await container().read(draftStorageProvider(m_mode)).read();
    PO_REQUIRE_ALIVE(alive);
    co_return record.has_value();
}

void PurchaseOrderController::listKeptRecord(const Json& record, const QString& id)
{
    PoDraftsNotifier* list = drafts();
    if (!list)
        return;
    try {
        // The id is set apart from the record because after a promotion the record still carries
        // the local one. A record that cannot be parsed is logged and skipped; it stays in
        // storage.
        list->upsertLocal(PoDraftModel::fromJson(record).withId(id));
    } catch (const std::exception& error) {
        qCWarning(lcPoController).noquote()
            << QStringLiteral("[PO_REPRICE] the kept record of draft=%1 could not be listed: %2").arg(id, QString::fromUtf8(error.what()));
    }
}

void PurchaseOrderController::forgetOpenDraft(const QString& id)
{
    if (PoDraftsNotifier* list = drafts())
        list->removeById(id, m_mode);
    // Selection and header id are cleared just when they name this draft, so a draft opened
    // meanwhile is not touched. The lines on screen and the stored record are left to the caller.
    if (selectedId() == id) {
        setSelected(std::nullopt);
        if (hooks().header(m_mode).id == id)
            hooks().updateHeader(m_mode, headerIdChange(std::nullopt));
    }
}

// Sends the mode's stored record. True means saved or nothing to save; false means that another
// flush is running, the save failed or was refused, or the controller is gone. Callers who need
// the outcome first wait with awaitRunningFlush.
QCoro::Task<bool> PurchaseOrderController::flushPendingDraft(bool skipBackfill)
{
    // A quantity still being typed is committed and persisted before the record is read.
    if (container().read(poFieldEditCommittersProviderFor(m_mode)).commitAll()) {
        const AliveGuard committing = m_lifetime.guard();
        co_await awaitPendingEdits();
        if (!committing)
            co_return false;
    }
    OpenDraftGuards& guards = container().read(openDraftGuardsProviderFor(m_mode));
    if (guards.flushInFlight)
        co_return false;
    // No suspension lies between the test above and this assignment, so two flushes cannot both
    // get past the test.
    guards.flushInFlight = true;
    auto running = std::make_shared<Completer<void>>();
    guards.flushRunning = running;
    // Cleared at the start, so a value found after this flush tells that this very flush renamed
    // the selected draft.
    guards.lastFlushPromotedSelectionId.reset();
    const QPointer<ProviderContainer> c = m_container;
    const PoMode mode = m_mode;
    bool saved = false;
    std::exception_ptr failure;
    try {
        saved = co_await flushBody(skipBackfill);
    } catch (const PoContainerGoneError& error) {
        qCInfo(lcPoController).noquote()
            << "[PO_REPRICE] _flushPendingDraft: container disposed mid-flight (non-fatal): " +
                   QString::fromUtf8(error.what());
    } catch (...) {
        failure = std::current_exception();
    }
    // Uses the guarded pointer, since container() would throw for a controller that is gone. The
    // flag has to fall on failure too, or later flushes would be turned away.
    if (c)
        c->read(openDraftGuardsProviderFor(mode)).flushInFlight = false;
    // Fires after the flag has fallen, so a resumed awaitRunningFlush sees no running flush and
    // returns.
    running->complete();
    // Rethrown last, once nobody can be left waiting for this flush.
    if (failure)
        std::rethrow_exception(failure);
    co_return saved;
}

QCoro::Task<bool> PurchaseOrderController::flushBody(bool skipBackfill)
{
    // Reads the record, sends it, moves a local draft to its server id and then removes the record
    // if it is still the one sent. The record stays in storage until the server has taken it,
    // except when the server says that the draft no longer exists.
    const AliveGuard alive = m_lifetime.guard();
    DraftStorage& storage = container().read(draftStorageProvider(m_mode));
    const std::optional<Json> record = co_await storage.read();
    PO_REQUIRE_ALIVE(alive);
    // No session could save it now.
    if (record && storage.waitsForItsWriter())
        co_return false;
    // An empty storage counts as saved, and any note or waiting retry of an earlier miss has lost
    // its reason.
    if (!record) {
        container().read(draftSaveRetryProviderFor(m_mode)).pacer.reached();
        container().read(draftSaveNoteProviderFor(m_mode)).set(DraftSaveNote{});
        co_return true;
    }
    std::optional<QString> localId;
    // A record without a text id leaves this empty; promotion and the special handling of refusals
    // are then skipped.
    if (const auto it = record->find("id"); it != record->end() && it->is_string())
        localId = fromStd(it->get<std::string>());

    // The address id goes into a separate payload. The record itself stays as read, because it is
    // compared with the storage after the save.
    const Json payload = co_await hooks().withPayloadDeliveryAddressId(m_mode, *record);
    PO_REQUIRE_ALIVE(alive);
    QString serverId;
    std::exception_ptr failure;
    try {
        serverId = co_await backend().saveDraft(payload);
    } catch (...) {
        failure = std::current_exception();
    }
    PO_REQUIRE_ALIVE(alive);
    const QString noteId = localId.value_or(QString());
    // The pacer is read before the failure is judged, as whether it already waits tells a first
    // miss from a repeated one.
    DraftSaveRetry& retry = container().read(draftSaveRetryProviderFor(m_mode));
    if (failure && isRetryableSaveFailure(failure)) {
        // Kept on disk and sent again by itself; the dialog only for the first miss.
        const bool firstMiss = !retry.pacer.waiting();
        container().read(draftSaveNoteProviderFor(m_mode)).set(DraftSaveNote{noteId, kChangeNotSavedNote});
        QPointer<ProviderContainer> c = m_container;
        const PoMode mode = m_mode;
        // The callback looks the controller up when it fires and does nothing if the container has
        // gone by then.
        retry.pacer.schedule(container().read(schedulerProvider.key()), [c, mode] {
            if (c)
                c->read(purchaseOrderControllerProvider(mode)).retryUnsavedDraftNow();
        });
        qCInfo(lcPoController).noquote()
            << QStringLiteral("[PO_REPRICE] _flushPendingDraft: draft=%1 did not reach the server; next try in %2 ms")
                   .arg(noteId)
                   .arg(retry.pacer.delayMs());
        // A draft never saved stays listed while it waits (a sign-in loads the list anew).
        if (localId && isLocalDraftId(*localId) && !findDraft(*localId))
            listKeptRecord(*record, *localId);
        // Later misses of the same wait change the note but raise no further message.
        if (firstMiss)
            hooks().showMessage(kDraftNotSavedYetMessage);
        co_return false;
    }
    // Reached by a success and by a failure that sending again by itself would not cure; in both
    // cases the automatic retries end.
    retry.pacer.reached();
    if (failure)
        container().read(draftSaveNoteProviderFor(m_mode)).set(DraftSaveNote{noteId, kChangeRefusedNote});
    else
        container().read(draftSaveNoteProviderFor(m_mode)).set(DraftSaveNote{});
    if (failure) {
        const std::optional<int> status = refusedStatus(failure);
        // Counts as a refusal of a known draft just for these statuses and a server id. A 404 for
        // a "local-" id is therefore shown as an ordinary failure and does not drop the record.
        const bool refused = status && (*status == 400 || *status == 404 || *status == 422) && localId &&
                             !localId->isEmpty() && !isLocalDraftId(*localId);
        if (refused && *status == 404) {
            // The draft was deleted elsewhere: no later save can succeed, so its copy goes.
            qCWarning(lcPoController).noquote()
                << QStringLiteral("[PO_REPRICE] _flushPendingDraft: server refused the local copy of draft=%1 "
                                  "status=404 — dropping it")
                       .arg(*localId);
            hooks().showMessage(kDraftDeletedElsewhereMessage);
            // The record goes first: left in storage, it would be sent and refused again by the
            // next flush.
            co_await storage.clear();
            PO_REQUIRE_ALIVE(alive);
            container().read(draftSaveNoteProviderFor(m_mode)).set(DraftSaveNote{});
            forgetOpenDraft(*localId);
            co_return false;
        }
        if (refused) {
            // The buyer's edits are kept: the server's reason is shown and the copy waits for the next flush.
            const QString message = purchaseOrderServerMessage(failure);
            qCWarning(lcPoController).noquote()
                << QStringLiteral("[PO_REPRICE] _flushPendingDraft: server refused the local copy of draft=%1 "
                                  "status=%2 message=%3 — keeping it")
                       .arg(*localId)
                       .arg(*status)
                       .arg(message);
            hooks().showMessage(message);
        } else {
            hooks().showError(failure);
        }
        co_return false;
    }

    // A local draft is promoted when the server answers with an id of its own; saving "local-1"
    // and getting "77" back renames the draft in all places below.
    const bool promoted = localId && *localId != serverId && isLocalDraftId(*localId);
    if (promoted) {
        // Recorded even if the draft is no longer open, so a screen that still holds the local id
        // can translate it.
        recordPromotedDraftId(*localId, serverId);
        PoDraftsNotifier* list = drafts();
        if (const auto row = findDraft(*localId); row && list)
            list->upsertLocal(row->withId(serverId), *localId);
        else if (list && !findDraft(serverId))
            listKeptRecord(*record, serverId); // sent again after the list was loaded anew
        // The selection moves just when this draft is still the open one; the buyer may have left
        // it while the save ran.
        if (selectedId() == localId) {
            setSelected(serverId);
            // Tells a waiting select or reset that the changed id is still the same draft and not
            // a choice of the buyer.
            container().read(openDraftGuardsProviderFor(m_mode)).lastFlushPromotedSelectionId = serverId;
            // A suppression set for the local id is copied to the server id, or the list could
            // reopen under its new name the draft that is being left. Whoever set it has to lift
            // it for both ids.
            if (list && list->isReselectSuppressed(*localId))
                list->suppressReselect(serverId);
        }
        // Checked apart from the selection, since the header can carry the id while nothing is
        // selected.
        if (hooks().header(m_mode).id == localId)
            hooks().updateHeader(m_mode, headerIdChange(serverId));
    }

    if (skipBackfill) {
        qCInfo(lcPoController).noquote()
            << "[PO_LINE_ID_BACKFILL] draft=" + serverId +
                   ": skipped — this flush's caller is about to clear/switch selection, so nothing will read the "
                   "merged id before the next real reselect fetches fresh data anyway";
    } else {
        co_await backfillCartItemIds(serverId);
        PO_REQUIRE_ALIVE(alive);
    }

    // An edit persisted while the save ran wrote a newer record: keep it for the next flush.
    const std::optional<Json> now = co_await storage.read();
    PO_REQUIRE_ALIVE(alive);
    // Equal content means that nothing was written since the read, so the record is done with. A
    // difference is a newer edit, which has to survive.
    if (!now || *now == *record) {
        co_await storage.clear();
    } else if (promoted && now->value("id", Json()) == Json(toStd(*localId))) {
        // The newer edit was written under the local id. Given the server id it updates the draft
        // just saved; otherwise the next flush would send it as one never saved.
        Json renamed = *now;
        renamed["id"] = toStd(serverId);
        co_await storage.write(renamed);
    }
    PO_REQUIRE_ALIVE(alive);
    co_return true;
}

QCoro::Task<void> PurchaseOrderController::backfillCartItemIds(QString id)
{
    // A local draft has no lines on the server to fetch, and for a draft no longer open there are
    // no lines on screen to receive ids.
    if (isLocalDraftId(id) || selectedId() != id)
        co_return;
    if (container().read(openDraftGuardsProviderFor(m_mode)).selectInFlightId == id) {
        qCInfo(lcPoController).noquote() << "[PO_LINE_ID_BACKFILL] draft=" + id +
                                                ": selectDraft() already in flight for this exact draft — skipping "
                                                "redundant fetch";
        co_return;
    }
    const AliveGuard alive = m_lifetime.guard();
    try {
        const std::vector<PoDraftLineModel> fetched = co_await backend().fetchDraftLines(id, m_mode);
        PO_REQUIRE_ALIVE(alive);
        // Asked again after the fetch, because merging into another draft's lines would give them
        // foreign ids.
        if (selectedId() != id)
            co_return;
        container().read(poLinesProviderFor(m_mode)).mergeCartItemIds(fetched);
        qCInfo(lcPoController).noquote()
            << QStringLiteral("[PO_LINE_ID_BACKFILL] draft=%1: merged %2 real line id(s)").arg(id).arg(fetched.size());
    } catch (const PoContainerGoneError&) {
        // Passed on so that the flush ends as it does for a lost container. Other failures are
        // just logged: the save itself has succeeded and the ids can come with a later fetch.
        throw;
    } catch (...) {
        qCInfo(lcPoController).noquote() << "[PO_LINE_ID_BACKFILL] failed for draft=" + id +
                                                " (non-fatal): " + describeFailure(std::current_exception());
    }
}

QCoro::Task<void> PurchaseOrderController::selectDraft(QString id)
{
    // Wraps selectBody with the guards other operations look at. A second call for the draft
    // already being opened returns at once, while a call for a different draft goes ahead.
    OpenDraftGuards& guards = container().read(openDraftGuardsProviderFor(m_mode));
    if (guards.selectInFlightId == id)
        co_return;
    guards.selectInFlightId = id;
    // Kept in a local variable, so this call completes its own signal even when a later select has
    // put another into the guards.
    auto signal = std::make_shared<Completer<void>>();
    guards.selectRunning = signal;
    container().read(draftSelectingProviderFor(m_mode)).set(true);
    qCInfo(lcPoController).noquote()
        << QStringLiteral("[PO_REPRICE] selectDraft(%1): isLocalDraftId=%2 — a true local id skips the lines GET by "
                          "design (nothing saved server-side yet)")
               .arg(id, isLocalDraftId(id) ? QStringLiteral("true") : QStringLiteral("false"));
    const QPointer<ProviderContainer> c = m_container;
    const PoMode mode = m_mode;
    std::exception_ptr failure;
    try {
        co_await selectBody(id);
    } catch (...) {
        failure = std::current_exception();
    }
    if (c) {
        OpenDraftGuards& after = c->read(openDraftGuardsProviderFor(mode));
        c->read(draftSelectingProviderFor(mode)).set(false);
        // Cleared just when it is still this id; a later select of another draft has put its own
        // there.
        if (after.selectInFlightId == id)
            after.selectInFlightId.reset();
        // Taken out of the guards in one step, so a queued reload runs at most once, and just if
        // the draft is still the open one.
        const std::optional<QString> queued = std::exchange(after.reloadQueuedId, std::nullopt);
        if (queued == id && c->read(selectedDraftIdProviderFor(mode)).state() == id)
            launch(QStringLiteral("selectDraft.queuedReload"), [c, mode, id]() { return reselect(c, mode, id); });
    }
    // Fired after the guards are settled and on failure too, because waitForDraftLoad depends on
    // it.
    signal->complete();
    if (failure)
        std::rethrow_exception(failure);
}

QCoro::Task<void> PurchaseOrderController::selectBody(QString id)
{
    // Saves the open draft, fetches the new lines, saves once more if an edit came in, and then
    // switches. Where the open draft cannot be saved it returns without an exception and the
    // selection stays put, so callers have to look at the selected id to know the outcome.
    const AliveGuard alive = m_lifetime.guard();
    co_await awaitPendingEdits();
    PO_REQUIRE_ALIVE(alive);
    const std::optional<QString> previous = selectedId();
    DraftStorage& storage = container().read(draftStorageProvider(m_mode));
    // While the prices of this very draft are being updated, its stored record is dropped, not
    // sent: it holds lines from before the update and saving them would undo the new prices.
    if (container().read(updatePricingInFlightProviderFor(m_mode)).state() && previous == id) {
        co_await storage.clear();
        PO_REQUIRE_ALIVE(alive);
    } else {
        PoDraftsNotifier* list = drafts();
        const bool suppressPrevious = previous && *previous != id;
        // The save below changes the drafts list, and a change event must not reopen the draft
        // being left.
        if (suppressPrevious && list)
            list->suppressReselect(*previous);
        bool saved = false;
        std::exception_ptr failure;
        try {
            // A flush started by someone else is waited for, then this select flushes what is left.
            co_await awaitRunningFlush();
            // The argument skips fetching line ids, as the lines of the old draft are about to be
            // replaced.
            saved = co_await flushPendingDraft(true);
        } catch (...) {
            failure = std::current_exception();
        }
        PO_REQUIRE_ALIVE(alive);
        const std::optional<QString> promotedId =
            container().read(openDraftGuardsProviderFor(m_mode)).lastFlushPromotedSelectionId;
        // The list is looked up again, since it may have come into being during the waits.
        if ((list = drafts())) {
            if (suppressPrevious)
                list->unsuppressReselect(*previous);
            // The flush copied the suppression to the promoted id, so that one has to be lifted as
            // well.
            if (promotedId && *promotedId != id)
                list->unsuppressReselect(*promotedId);
        }
        // Rethrown after the suppressions are lifted, otherwise the old draft would stay barred
        // from being reselected.
        if (failure)
            std::rethrow_exception(failure);
        // The result alone does not decide: false with an empty storage means that nothing can be
        // lost, and the select goes on.
        if (!saved && co_await unsavedRecordRemains()) {
            // Leaving now would let the next edit overwrite the unsaved record of this draft.
            qCWarning(lcPoController).noquote()
                << "[PO_REPRICE] selectDraft(" + id + "): the open draft was not saved — staying on it";
            co_return;
        }
    }

    hooks().resetNoMatch(m_mode);
    // The lines come first: the selection moves only once the new draft's lines are here,
    // so one draft's id is never paired with another draft's lines.
    const std::vector<PoDraftLineModel> draftLines = co_await backend().fetchDraftLines(id, m_mode);
    PO_REQUIRE_ALIVE(alive);
    // The part numbers are used further down to fill the lines' tags, so a refresh under way is
    // let finish first.
    co_await hooks().awaitPartNumberRefresh();
    PO_REQUIRE_ALIVE(alive);
    if (co_await storage.read()) {
        // An edit of the previous draft landed while the lines loaded: save it before leaving.
        PO_REQUIRE_ALIVE(alive);
        co_await awaitRunningFlush();
        // This is a second save, after the one at the start, because the buyer could go on editing
        // the old draft while the new lines were fetched.
        const bool flushed = co_await flushPendingDraft(true);
        PO_REQUIRE_ALIVE(alive); // the controller may be gone once the flush ends
        if (!flushed && co_await unsavedRecordRemains()) {
            PO_REQUIRE_ALIVE(alive);
            qCWarning(lcPoController).noquote()
                << "[PO_REPRICE] selectDraft(" + id + "): a late edit of the open draft was not saved — staying on it";
            co_return;
        }
    }
    PO_REQUIRE_ALIVE(alive);

    const std::optional<PoDraftModel> listed = findDraft(id);
    // From here until the weight is set there is no suspension, so other coroutines do not see the
    // new id with the old header or lines.
    setSelected(id);
    if (listed) {
        const std::optional<QDateTime> parsed = parseDraftListDeliveryDate(listed->deliveryDate);
        hooks().loadHeaderFromDraft(m_mode, *listed, parsed ? std::optional<QDate>(parsed->date()) : std::nullopt);
    } else {
        // A draft missing from the list has no header data here; it starts from an empty header
        // that carries just the id.
        hooks().resetHeader(m_mode);
        hooks().updateHeader(m_mode, headerIdChange(id));
    }
    hooks().startSession(m_mode);
    PoLinesNotifier& lines = container().read(poLinesProviderFor(m_mode));
    // True when loading put a different part number on a line; the draft is then stored again
    // further down.
    const bool replacedTag =
        lines.loadFromDraftLines(draftLines, rowsForDraftLines(container(), draftLines), tagMappingOf(container()));
    container().read(committedWeightProviderFor(m_mode)).set(calculateTotalWeight(lines.lines()));

    co_await hooks().refreshDeliveryDates(m_mode);
    PO_REQUIRE_ALIVE(alive);
    std::optional<ProductPriceMap> kept;
    // Prices are compared for a draft that is listed, not converted, not already expired, has
    // lines and a ZIP. For the others the charges alone are refreshed.
    if (listed && !listed->isConverted && !listed->pricingExpired && !draftLines.empty() &&
        !listed->shippingDetails.zip.isEmpty()) {
        PriceRunOptions compare;
        compare.compareOnly = true;
        // The select does not wait for the charges; the pricing run hands its marks to a
        // background task.
        compare.awaitCharges = false;
        kept = co_await onPriceIntegrationTriggered(compare);
        PO_REQUIRE_ALIVE(alive);
    } else {
        const QPointer<ProviderContainer> c = m_container;
        const PoMode mode = m_mode;
        launch(QStringLiteral("refreshOrderCharges"), [c, mode]() { return chargesThenUnmark(c, mode, {}); });
    }
    // The waits above may have let another select through, whose header must not get this draft's
    // verdict.
    if (listed && selectedId() == id) {
        if (listed->isConverted) {
            // A converted draft opens with editing off and skips the price check.
            hooks().updateHeader(m_mode, isEditChange(false));
        } else {
            DraftPriceCheck check;
            check.draft = *listed;
            check.draftLines = draftLines;
            // Left unset when no run delivered prices, so the check can tell missing prices from
            // an empty reply.
            if (kept) {
                QHash<QString, UnitPriceMap> prices;
                for (auto it = kept->constBegin(); it != kept->constEnd(); ++it)
                    prices.insert(it.key(), it.value());
                check.serverPrices = prices;
            }
            check.isDuvanel = isDuvanel();
            if (check.isDuvanel) {
                check.config = co_await backend().checkoutConfig();
                PO_REQUIRE_ALIVE(alive);
            }
            check.productMapping = rowsForDraftLines(container(), draftLines);
            check.fourDecimalUnits = fourDecimalUnitsOf(container());
            // The check may reach no verdict; the expired mark of the header then stays as it is.
            if (const std::optional<bool> expired = draftPricesExpired(check))
                hooks().updateHeader(m_mode, pricingExpiredChange(*expired));
        }
    }
    // A replaced part number is stored for a draft the server knows. It is held back during a
    // price update, where a stored record with the old lines would get in the way.
    if (replacedTag && !isLocalDraftId(id) && selectedId() == id &&
        !container().read(updatePricingInFlightProviderFor(m_mode)).state())
        persistTracked();

    std::vector<int> withProduct;
    for (const CreatePoLine& line : container().read(poLinesProviderFor(m_mode)).lines())
        if (line.product)
            withProduct.push_back(line.lineNumber);
    const QPointer<ProviderContainer> c = m_container;
    const PoMode mode = m_mode;
    std::function<bool()> stillOnDraft = [c, mode, id] {
        return c && c->read(selectedDraftIdProviderFor(mode)).state() == id;
    };
    // Launched without waiting, so the draft counts as open before its offers arrive. The task
    // looks the controller up when it runs, and the predicate stops it once another draft is
    // selected.
    launch(QStringLiteral("refreshBundleQtyOffers"), [c, mode, stillOnDraft, withProduct]() -> QCoro::Task<void> {
        if (PurchaseOrderController* controller = controllerIn(c, mode))
            return controller->refreshBundleQtyOffers(stillOnDraft, withProduct);
        return []() -> QCoro::Task<void> { co_return; }();
    });
}

QCoro::Task<void> PurchaseOrderController::ensureSelected(QString id)
{
    if (selectedId() == id)
        co_return;
    co_await selectDraft(id);
}

QCoro::Task<void> PurchaseOrderController::reloadOpenDraft(QString id)
{
    OpenDraftGuards& guards = container().read(openDraftGuardsProviderFor(m_mode));
    if (guards.selectInFlightId == id) {
        // A reload asked for while the same draft is opening is remembered, and selectDraft starts
        // it when it ends. Dropping it could leave lines on screen that were fetched before the
        // change.
        guards.reloadQueuedId = id;
        co_return;
    }
    co_await selectDraft(id);
}

QCoro::Task<void> PurchaseOrderController::waitForDraftLoad()
{
    const AliveGuard alive = m_lifetime.guard();
    while (true) {
        OpenDraftGuards& guards = container().read(openDraftGuardsProviderFor(m_mode));
        if (!guards.selectInFlightId || !guards.selectRunning)
            co_return;
        const std::shared_ptr<Completer<void>> running = guards.selectRunning;
        co_await *running;
        PO_REQUIRE_ALIVE(alive);
        // The guards keep the completer of a finished select, so finding the awaited one still
        // there means that no other select has started since. A different one sends the loop round
        // again.
        if (container().read(openDraftGuardsProviderFor(m_mode)).selectRunning == running)
            co_return;
    }
}

bool PurchaseOrderController::selectOfAnotherDraftRunning(const std::optional<QString>& previous,
                                                          const std::optional<QString>& promoted) const
{
    // A select moves the selection only once its lines are in, so a running one counts as a take-over.
    const std::optional<QString> selecting = container().read(openDraftGuardsProviderFor(m_mode)).selectInFlightId;
    // With "local-1" open and promoted to "77", a running select of either is the same draft,
    // while one of "80" counts as another.
    return selecting && selecting != previous && selecting != promoted;
}

QCoro::Task<void> PurchaseOrderController::flushAndReset()
{
    // Saves the open draft and leaves an empty one in its place. It gives way at several points
    // when another draft gets selected and keeps the draft open when it cannot be saved, so a
    // caller has to check the selection and the storage afterwards, as seedFromDuplicatedOrder
    // does.
    const AliveGuard alive = m_lifetime.guard();
    const QString tag = QStringLiteral("[PO_REPRICE] flushAndReset(%1)").arg(poModeName(m_mode));
    co_await awaitPendingEdits();
    PO_REQUIRE_ALIVE(alive);
    qCInfo(lcPoController).noquote() << tag + " start";
    // Read after the pending edits, since the first edit of a new draft is what gives it an id.
    const std::optional<QString> previous = selectedId();
    if (PoDraftsNotifier* list = drafts(); list && previous)
        list->suppressReselect(*previous);
    // Lifts both names of the draft, as a promotion during the flush carries the suppression over
    // to the server id. Each exit after the flush has to call it.
    auto liftSuppression = [this, &previous](const std::optional<QString>& promoted) {
        if (PoDraftsNotifier* list = drafts()) {
            if (previous)
                list->unsuppressReselect(*previous);
            if (promoted)
                list->unsuppressReselect(*promoted);
        }
    };
    bool saved = false;
    std::exception_ptr failure;
    try {
        co_await awaitRunningFlush();
        saved = co_await flushPendingDraft(true);
        // An empty storage counts as saved, which covers a draft that was dropped during the flush
        // because it had been deleted elsewhere.
        if (!saved && !(co_await unsavedRecordRemains()))
            saved = true;
    } catch (...) {
        failure = std::current_exception();
    }
    PO_REQUIRE_ALIVE(alive);
    const std::optional<QString> promoted =
        container().read(openDraftGuardsProviderFor(m_mode)).lastFlushPromotedSelectionId;
    if (failure) {
        liftSuppression(promoted);
        std::rethrow_exception(failure);
    }
    // A selection cleared meanwhile (the draft was deleted) is no take-over.
    const std::optional<QString> selection = selectedId();
    if ((selection && selection != previous && selection != promoted) ||
        selectOfAnotherDraftRunning(previous, promoted)) {
        qCInfo(lcPoController).noquote()
            << tag + ": selection changed to " + selection.value_or(QStringLiteral("null")) +
                   " mid-flush (real selectDraft() in flight) — aborting, not resetting";
        liftSuppression(promoted);
        co_return;
    }
    if (!saved) {
        // Resetting now would leave the unsaved record for the next fresh draft to overwrite.
        qCWarning(lcPoController).noquote() << tag + ": the open draft was not saved — keeping it open";
        liftSuppression(promoted);
        co_return;
    }
    if (promoted && selection == promoted)
        qCInfo(lcPoController).noquote() << tag + ": this flush's own save renamed " +
                                                previous.value_or(QStringLiteral("null")) + " -> " + *promoted +
                                                " (local id promoted to the real one) — same draft, continuing the reset";
    // Cleared before the second flush, so that flush deals with what was still written for the old
    // draft.
    setSelected(std::nullopt);
    liftSuppression(promoted);

    co_await awaitRunningFlush();
    // Catches an edit stored while the first save ran. Resetting over it would lose the edit, as
    // the next fresh draft writes to the same storage.
    const bool savedAgain = co_await flushPendingDraft(true) || !(co_await unsavedRecordRemains());
    PO_REQUIRE_ALIVE(alive);
    // Any selection counts as a take-over here, because this method itself has just cleared it.
    if (const auto now = selectedId(); now || selectOfAnotherDraftRunning(previous, promoted)) {
        qCInfo(lcPoController).noquote()
            << tag + ": a draft got selected mid-flush (" + now.value_or(QStringLiteral("pending")) +
                   ") — aborting reset, not stomping on it";
        co_return;
    }
    if (!savedAgain) {
        qCWarning(lcPoController).noquote() << tag + ": a late edit was not saved — keeping the lines";
        // The selection is already empty at this point, but lines, header and record stay, so the
        // late edit is still there to be saved.
        co_return;
    }

    hooks().resetNoMatch(m_mode);
    resetOpenDraftState();

    const bool duvanel = isDuvanel();
    std::optional<PoShippingDetails> address;
    // For Duvanel no default address is looked up, and the reset ends with fresh delivery dates.
    if (!duvanel) {
        address = co_await hooks().defaultDeliveryAddress(m_mode);
        PO_REQUIRE_ALIVE(alive);
    }
    // The address lookup is one more wait in which a draft can be opened; filling in the default
    // then would overwrite that draft's address.
    if (selectedId() || selectOfAnotherDraftRunning(std::nullopt, std::nullopt)) {
        qCInfo(lcPoController).noquote()
            << tag + ": a draft got selected while fetching delivery addresses — aborting default-address prefill";
        co_return;
    }
    qCInfo(lcPoController).noquote()
        << tag + ": duvanel=" + (duvanel ? QStringLiteral("true") : QStringLiteral("false")) +
               " defaultAddress=" + (address ? address->deliveryAddressId.value_or(QString()) : QStringLiteral("null"));
    if (!address) {
        co_await hooks().refreshDeliveryDates(m_mode);
    } else {
        // A session starts just when a default address is applied; the other branch refreshes the
        // dates and starts none.
        hooks().startSession(m_mode);
        co_await hooks().applyDefaultDeliveryAddress(m_mode, *address);
    }
    PO_REQUIRE_ALIVE(alive);
    qCInfo(lcPoController).noquote() << tag + " done";
}

QCoro::Task<bool> PurchaseOrderController::flushAndCloseForLogout(LogoutSave save)
{
    const AliveGuard alive = m_lifetime.guard();
    // Typed but uncommitted quantities are taken over first, so the persist they start is among
    // the edits awaited next.
    container().read(poFieldEditCommittersProviderFor(m_mode)).commitAll();
    co_await awaitPendingEdits();
    PO_REQUIRE_ALIVE(alive);
    // A select still loading would otherwise fill the screen again after the reset below.
    co_await waitForDraftLoad();
    PO_REQUIRE_ALIVE(alive);
    if (save == LogoutSave::localOnly) {
        // A save under way still lands (it may give the record its server id).
        co_await awaitRunningFlush();
        PO_REQUIRE_ALIVE(alive);
        // Read before the reset and returned the other way round: true means that nothing unsaved
        // stays behind. The record itself is kept in storage, while the screen is cleared in
        // either case.
        const bool kept = co_await unsavedRecordRemains();
        PO_REQUIRE_ALIVE(alive);
        setSelected(std::nullopt);
        hooks().resetNoMatch(m_mode);
        resetOpenDraftState();
        co_return !kept;
    }
    // The save's own change event must not open the draft again behind the reset.
    const std::optional<QString> previous = selectedId();
    if (PoDraftsNotifier* list = drafts(); list && previous)
        list->suppressReselect(*previous);
    bool saved = false;
    std::exception_ptr failure;
    try {
        co_await awaitRunningFlush();
        saved = co_await flushPendingDraft(true) || !(co_await unsavedRecordRemains());
    } catch (...) {
        failure = std::current_exception();
    }
    PO_REQUIRE_ALIVE(alive);
    const std::optional<QString> promoted =
        container().read(openDraftGuardsProviderFor(m_mode)).lastFlushPromotedSelectionId;
    // With an unsaved draft or a failure the screen is left as it is, so the caller can still stop
    // the logout with the edits in place.
    if (saved && !failure) {
        setSelected(std::nullopt);
        hooks().resetNoMatch(m_mode);
        resetOpenDraftState();
    }
    if (PoDraftsNotifier* list = drafts()) {
        // Lifted after the reset, so events caused by the save find the suppression in force until
        // the draft is gone from the screen.
        if (previous)
            list->unsuppressReselect(*previous);
        if (promoted && promoted != previous)
            list->unsuppressReselect(*promoted);
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!saved)
        qCWarning(lcPoController).noquote()
            << QStringLiteral("[PO_REPRICE] logout(%1): the open draft was not saved — keeping it open").arg(poModeName(m_mode));
    co_return saved;
}

QCoro::Task<void> flushAndResetViaContainer(QPointer<ProviderContainer> container, PoMode mode)
{
    if (!container)
        co_return;
    // Does its work through the container, so it does not depend on the calling screen staying
    // alive. Unlike flushAndReset it clears just the selection and leaves header and lines alone.
    PurchaseOrderController& controller = container->read(purchaseOrderControllerProvider(mode));
    const std::optional<QString> selected = container->read(selectedDraftIdProviderFor(mode)).state();
    if (selected && container->exists(poDraftsProvider))
        container->read(poDraftsProvider).suppressReselect(*selected);
    bool saved = false;
    try {
        co_await controller.awaitPendingEdits();
        // The controller is looked up again after the wait, as the earlier reference is good just
        // as long as the container.
        if (container)
            saved = co_await container->read(purchaseOrderControllerProvider(mode)).flushPendingDraft(true);
        // An unsaved draft stays selected, so its record is not overwritten by a fresh one.
        if (container && saved)
            container->read(selectedDraftIdProviderFor(mode)).set(std::nullopt);
    } catch (const PoContainerGoneError& error) {
        qCInfo(lcPoController).noquote()
            << "[PO_REPRICE] flushAndResetViaContainer: container disposed mid-flight (non-fatal): " +
                   QString::fromUtf8(error.what());
    }
    // Without the container the drafts list is gone as well, so there is no suppression left to
    // lift.
    if (!container) {
        qCInfo(lcPoController).noquote()
            << "[PO_REPRICE] flushAndResetViaContainer: unsuppressReselect after container disposed (non-fatal)";
        co_return;
    }
    if (container->exists(poDraftsProvider)) {
        PoDraftsNotifier& list = container->read(poDraftsProvider);
        if (selected)
            list.unsuppressReselect(*selected);
        const auto promoted = container->read(openDraftGuardsProviderFor(mode)).lastFlushPromotedSelectionId;
        if (promoted && promoted != selected)
            list.unsuppressReselect(*promoted);
    }
}

// ---- Line edits -----------------------------------------------------------------------------------------------

void PurchaseOrderController::persistTracked()
{
    // Registered as a pending edit, so a flush, select or reset that follows waits until the
    // record is written.
    unawaitedTracked(QStringLiteral("onLineItemsChanged"), [this]() { return onLineItemsChanged(); });
}

void PurchaseOrderController::repriceTracked(std::optional<int> lineNumber)
{
    // Without a line number the run covers all lines; with one it may still widen when the weight
    // bracket moves.
    PriceRunOptions options;
    options.lineNumber = lineNumber;
    unawaitedTracked(QStringLiteral("priceThenPersist"), [this, options]() { return priceThenPersist(options); });
}

void PurchaseOrderController::onLineProductSelected(int lineNumber, const ProductRow& product)
{
    const std::optional<PoPartNumberTags> tags = tagMappingOf(container());
    // Choosing a product stores the draft but starts no pricing here; a price run follows from
    // events such as a committed quantity.
    if (container().read(poLinesProviderFor(m_mode)).setProduct(lineNumber, product, tags))
        persistTracked();
}

void PurchaseOrderController::onLineDescriptionCleared(int lineNumber)
{
    if (!container().read(poLinesProviderFor(m_mode)).clearLine(lineNumber))
        return;
    // The record is written before the order is repriced, so the removal is kept even if pricing
    // fails. All lines are priced anew because the order weight has changed.
    persistTracked();
    repriceTracked(std::nullopt);
}

void PurchaseOrderController::onLineQuantityChanged(int lineNumber, std::optional<double> quantity)
{
    // Runs while the buyer types, so it changes the line alone; storing and pricing wait for the
    // commit.
    container().read(poLinesProviderFor(m_mode)).setQuantity(lineNumber, quantity);
}

void PurchaseOrderController::onLineQuantityCommitted(int lineNumber)
{
    // An invalid quantity is still stored, then the whole order is run instead of the one line.
    const bool valid = container().read(poLinesProviderFor(m_mode)).validateQuantity(lineNumber);
    persistTracked();
    repriceTracked(valid ? std::optional<int>(lineNumber) : std::nullopt);
}

void PurchaseOrderController::onLineQuantityUnitChanged(int lineNumber, const QString& unit)
{
    if (!container().read(poLinesProviderFor(m_mode)).setQuantityUnit(lineNumber, unit))
        return;
    persistTracked();
    // The commit step checks the quantity against the new unit and starts the pricing.
    onLineQuantityCommitted(lineNumber);
}

void PurchaseOrderController::onLinePricingUnitChanged(int lineNumber, const QString& unit)
{
    if (!container().read(poLinesProviderFor(m_mode)).setPricingUnit(lineNumber, unit))
        return;
    // Another pricing unit needs no new prices from the server; the displayed price is worked out
    // again from what the line holds, with the checkout configuration fetched first.
    unawaitedTracked(QStringLiteral("refreshDisplayPriceThenPersist"),
                     [this, lineNumber]() { return refreshDisplayPriceThenPersist(lineNumber); });
}

QCoro::Task<void> PurchaseOrderController::refreshDisplayPriceThenPersist(int lineNumber)
{
    const AliveGuard alive = m_lifetime.guard();
    const AdminCheckoutConfig config = co_await backend().checkoutConfig();
    PO_REQUIRE_ALIVE(alive);
    container().read(poLinesProviderFor(m_mode)).refreshDisplayPrice(
        lineNumber, config.brokenBundleFee, isDuvanel(), config.volumePricingBrackets,
        container().read(totalWeightProvider(m_mode)).state());
    // Stored after the refresh, so the record carries the price in the new unit.
    co_await onLineItemsChanged();
}

void PurchaseOrderController::onLineProductTagChanged(int lineNumber, const QString& tag)
{
    if (!container().read(poLinesProviderFor(m_mode)).setProductTag(lineNumber, tag))
        return;
    // Each further change restarts the wait: with changes at 0, 200 and 500 ms the record is
    // written at 900 ms.
    m_tagTimer.cancel();
    // One completer stands for a whole burst of typing. It is registered with the first change, so
    // a flush or select in the quiet time waits for the write and does not miss the typed number.
    if (!m_tagPending) {
        m_tagPending = std::make_shared<Completer<void>>();
        const std::shared_ptr<Completer<void>> pending = m_tagPending;
        unawaitedTracked(QStringLiteral("productTagPersist"), [pending]() { return pending->wait(); });
    }
    const AliveGuard alive = m_lifetime.guard();
    m_tagTimer = container().read(schedulerProvider).callLater(kProductTagDebounceMs, [this, alive] {
        if (alive)
            launch(QStringLiteral("flushProductTagPersist"), [this]() { return flushProductTagPersist(); });
    });
}

QCoro::Task<void> PurchaseOrderController::flushProductTagPersist()
{
    m_tagTimer.cancel();
    // Taken out before the write, so a change typed while it runs opens a new pending entry with
    // its own write.
    const std::shared_ptr<Completer<void>> pending = std::exchange(m_tagPending, nullptr);
    if (!pending)
        co_return;
    std::exception_ptr failure;
    try {
        co_await onLineItemsChanged();
    } catch (...) {
        failure = std::current_exception();
    }
    // Completed on failure too, since awaitPendingEdits would otherwise wait without end on a
    // write that has already failed.
    pending->complete();
    if (failure)
        std::rethrow_exception(failure);
}

void PurchaseOrderController::onLineDomesticToggled(int lineNumber, bool domesticOnly)
{
    if (container().read(poLinesProviderFor(m_mode)).setDomesticOnly(lineNumber, domesticOnly))
        persistTracked();
}

void PurchaseOrderController::onLineStatusChanged(int lineNumber, const QString& status)
{
    if (!container().read(poLinesProviderFor(m_mode)).setLineStatus(lineNumber, status))
        return;
    persistTracked();
    // A line that is skipped, deleted or brought back changes what the order is charged for, so
    // the whole order is run again.
    repriceTracked(std::nullopt);
}

void PurchaseOrderController::onBundleQtyOfferAccepted(int lineNumber)
{
    container().read(poLinesProviderFor(m_mode)).acceptBundleQtyOffer(lineNumber);
    // Accepting an offer goes through the same steps as a typed quantity: check, store, price.
    onLineQuantityCommitted(lineNumber);
}

void PurchaseOrderController::onBundleQtyOfferUndo(int lineNumber)
{
    container().read(poLinesProviderFor(m_mode)).undoBundleQtyOffer(lineNumber);
    onLineQuantityCommitted(lineNumber);
}

void PurchaseOrderController::onQtySuggestionAccepted(int lineNumber)
{
    PoLinesNotifier& lines = container().read(poLinesProviderFor(m_mode));
    const auto& current = lines.lines();
    const auto it = std::find_if(current.begin(), current.end(),
                                 [lineNumber](const CreatePoLine& l) { return l.lineNumber == lineNumber; });
    if (it == current.end() || !it->suggestedQty)
        return;
    // The suggested value is read before the call that changes the lines; the iterator points into
    // the live list and is not used afterwards.
    lines.setQuantity(lineNumber, *it->suggestedQty);
    onLineQuantityCommitted(lineNumber);
}

void PurchaseOrderController::onLineSessionIdGenerated(int lineNumber, const QString& searchSessionId)
{
    // Not followed by a write, because the stored form of a line has no such field; the charges
    // request carries it.
    container().read(poLinesProviderFor(m_mode)).setLineSessionId(lineNumber, searchSessionId);
}

QCoro::Task<void> PurchaseOrderController::onProductSearchAnalytic(int lineNumber, QString keyword,
                                                                   std::optional<QString> status)
{
    // Search events are tied to the mode's session, so without one nothing is sent. A failed send
    // is logged and leaves the search alone.
    const std::optional<QString> session = hooks().sessionId(m_mode);
    if (!session)
        co_return;
    std::optional<QString> lineSession;
    for (const CreatePoLine& line : container().read(poLinesProviderFor(m_mode)).lines())
        if (line.lineNumber == lineNumber)
            lineSession = line.lineSessionId;
    try {
        co_await hooks().submitSearchAnalytic(m_mode, keyword, status, lineSession, *session);
    } catch (...) {
        qCInfo(lcPoController).noquote() << "[PO_REPRICE] onProductSearchAnalytic failed (non-fatal): " +
                                                describeFailure(std::current_exception());
    }
}

// ---- Seeding --------------------------------------------------------------------------------------------------

QCoro::Task<bool> PurchaseOrderController::seedFromSearchSelection(std::vector<CreatePoLine> lines, QString title)
{
    // Replaces the open draft by a new local one built from search results. It returns false and
    // changes nothing on screen when the open draft could not be saved.
    const AliveGuard alive = m_lifetime.guard();
    // The open draft is saved first: the seeded draft takes over the mode's record.
    co_await awaitPendingEdits();
    PO_REQUIRE_ALIVE(alive);
    co_await awaitRunningFlush();
    const bool saved = co_await flushPendingDraft(true) || !(co_await unsavedRecordRemains());
    PO_REQUIRE_ALIVE(alive);
    if (!saved) {
        qCWarning(lcPoController).noquote()
            << "[PO_REPRICE] seedFromSearchSelection: the open draft was not saved — not seeding";
        co_return false;
    }

    const bool duvanel = isDuvanel();
    std::optional<PoShippingDetails> shipping;
    if (duvanel) {
        // This client starts from the seller's pickup address; the others from the default
        // delivery address, which may be missing and then leaves the address empty.
        shipping = hooks().sellerPickupShipping();
    } else {
        shipping = co_await hooks().defaultDeliveryAddress(m_mode);
        PO_REQUIRE_ALIVE(alive);
    }
    const QDateTime now = QDateTime::currentDateTimeUtc();
    PoDraftModel draft;
    draft.id = newLocalDraftId();
    draft.buyerInternalPo = title.isEmpty() ? QStringLiteral("Untitled") : title;
    draft.orderType = m_mode == PoMode::Purchase ? PoDraftOrderType::Po : PoDraftOrderType::Quote;
    draft.shippingDetails = shipping.value_or(PoShippingDetails());
    draft.freightTerm = duvanel ? QStringLiteral("Will Call") : QStringLiteral("Delivered");
    draft.source = QStringLiteral("SEARCH");
    draft.createdDate = now;
    draft.lastPriceUpdateDate = now;
    draft.timeStamp = now;

    // Selection, header, lines and weight change without a suspension in between, so the new id
    // does not appear with the lines of the old draft.
    setSelected(draft.id);
    hooks().loadHeaderFromDraft(m_mode, draft, std::nullopt);
    PoLinesNotifier& holder = container().read(poLinesProviderFor(m_mode));
    holder.loadFromLines(lines);
    container().read(committedWeightProviderFor(m_mode)).set(calculateTotalWeight(lines));
    hooks().startSession(m_mode);
    hooks().markHeaderConfirmPending(m_mode);
    if (PoDraftsNotifier* list = drafts())
        list->upsertLocal(draft);

    // Written directly and not through persistLocalDraft, with a shorter form of the lines: no
    // prices or weights, since nothing has been priced yet.
    Json record = draft.toJson();
    if (!lines.empty()) {
        Json items = Json::array();
        for (const CreatePoLine& line : lines) {
            const Json& row = line.productRow();
            Json item = Json::object();
            item["line_id"] = line.lineNumber;
            item["description"] = controllerTextOrNull(line.description);
            item["qty"] = line.quantity ? Json(*line.quantity) : Json(nullptr);
            item["qty_unit"] = toStd(line.quantityUnit);
            item["product_tag"] = toStd(line.productTag.value_or(QString()));
            item["product_id"] = rowValue(row, "Product_ID");
            item["shape"] = rowValue(row, "Key2");
            item["domestic_material_only"] = line.domesticOnly;
            items.push_back(std::move(item));
        }
        record["cart_items"] = std::move(items);
    }
    co_await container().read(draftStorageProvider(m_mode)).write(record);
    PO_REQUIRE_ALIVE(alive);
    co_await hooks().refreshDeliveryDates(m_mode);
    PO_REQUIRE_ALIVE(alive);
    co_return true;
}

void PurchaseOrderController::onBomLinesHydrated()
{
    PoLinesNotifier& lines = container().read(poLinesProviderFor(m_mode));
    // The numbers are collected first because checking a quantity changes the lines that the loop
    // walks over.
    std::vector<int> numbers;
    // A skipped or deleted line keeps no invalid-quantity mark.
    for (const CreatePoLine& line : lines.lines())
        if (line.product && line.quantity && !isRemovedLineStatus(line.lineStatus))
            numbers.push_back(line.lineNumber);
    for (int number : numbers)
        lines.validateQuantity(number);
    PriceRunOptions options;
    // Lines the check above has just marked as invalid are left out of the run, so the valid ones
    // are priced at once.
    options.skipInvalidQuantities = true;
    unawaitedTracked(QStringLiteral("onBomLinesHydrated"), [this, options]() { return priceThenPersist(options); });
}

QCoro::Task<QString> PurchaseOrderController::seedFromDuplicatedOrder(DuplicatedOrderSeed seed)
{
    const AliveGuard alive = m_lifetime.guard();
    // The reset reports no result; whether it succeeded is read from the selection and the storage
    // below, and both have to be empty.
    co_await flushAndReset();
    PO_REQUIRE_ALIVE(alive);
    // A draft that could not be saved stays open; duplicating over it would lose its edits.
    if (selectedId())
        throw std::runtime_error("The open draft could not be saved; the order was not duplicated.");
    if (co_await container().read(draftStorageProvider(m_mode)).read())
        throw std::runtime_error("The open draft could not be saved; the order was not duplicated.");
    PO_REQUIRE_ALIVE(alive);
    const QString id = newLocalDraftId();
    setSelected(id);
    PoHeaderFormModel::Changes header;
    header.id = id;
    header.buyerInternalPo = seed.jobPo.trimmed();
    if (seed.deliveryDate)
        header.deliveryDate = *seed.deliveryDate;
    PoShippingDetails shipping;
    shipping.line1 = seed.line1;
    shipping.line2 = seed.line2;
    shipping.city = seed.city;
    shipping.zip = seed.zip;
    shipping.stateId = hooks().stateIdForCode(seed.stateCode);
    shipping.stateCode = seed.stateCode;
    header.shippingDetails = shipping;
    // A missing freight term or payment method is not set at all, so the header keeps what the
    // reset left there.
    if (seed.freightTerm)
        header.freightTerm = *seed.freightTerm;
    if (seed.paymentMethod && !seed.paymentMethod->isEmpty())
        header.paymentMethod = *seed.paymentMethod;
    hooks().updateHeader(m_mode, header);
    const std::vector<CreatePoLine> lines = duplicatedOrderDraftLines(seed.lines);
    container().read(poLinesProviderFor(m_mode)).loadFromLines(lines);
    container().read(committedWeightProviderFor(m_mode)).set(calculateTotalWeight(lines));
    hooks().startSession(m_mode);
    co_await hooks().refreshDeliveryDates(m_mode);
    PO_REQUIRE_ALIVE(alive);
    // Run with the default options and awaited before the write, so the first stored record
    // already has the new prices.
    co_await onPriceIntegrationTriggered();
    PO_REQUIRE_ALIVE(alive);
    co_await persistLocalDraft();
    co_return id;
}

// ---- Deletion, UPDATE PRICING, sort ---------------------------------------------------------------------------

QCoro::Task<void> PurchaseOrderController::deleteDraft(QString id)
{
    // A failed request is shown and leaves list, selection and record as they are; local state is
    // cleaned up after the server has confirmed the deletion.
    const AliveGuard alive = m_lifetime.guard();
    QString target = id;
    // A local draft is saved first, and the id the server returns is the one deleted. A local id
    // that is neither open nor listed has no content to save, so just its row is removed.
    if (isLocalDraftId(id)) {
        Json record;
        // The open draft is taken from live state, which can be newer than its row in the list.
        if (selectedId() == id) {
            record = buildDraftAndCartItems(id, DraftBuildOptions{}).toJson();
        } else if (const auto listed = findDraft(id)) {
            record = listed->toJson();
        } else {
            if (PoDraftsNotifier* list = drafts())
                list->removeById(id, m_mode);
            co_return;
        }
        const Json payload = co_await hooks().withPayloadDeliveryAddressId(m_mode, record);
        PO_REQUIRE_ALIVE(alive);
        std::exception_ptr failure;
        try {
            target = co_await backend().saveDraft(payload);
        } catch (...) {
            failure = std::current_exception();
        }
        PO_REQUIRE_ALIVE(alive);
        if (failure) {
            hooks().showError(failure);
            co_return;
        }
        recordPromotedDraftId(id, target);
        // The row moves to the server id, so that the removal further down, which uses that id,
        // finds it.
        if (PoDraftsNotifier* list = drafts())
            list->upsertLocal(PoDraftModel::fromJson(record).withId(target), id);
    }
    std::exception_ptr failure;
    try {
        QStringList one;
        one << target;
        co_await backend().deleteDrafts(one);
    } catch (...) {
        failure = std::current_exception();
    }
    PO_REQUIRE_ALIVE(alive);
    if (failure) {
        hooks().showError(failure);
        co_return;
    }
    if (PoDraftsNotifier* list = drafts())
        list->removeById(target, m_mode);
    const std::optional<QString> selection = selectedId();
    // The selection may hold either id: the draft can still be open under its local one, while the
    // list already uses the server's.
    if (selection == id || selection == target) {
        // Nothing may bring the deleted draft back: the next edit starts a new one.
        setSelected(std::nullopt);
        if (const auto headerId = hooks().header(m_mode).id; headerId == id || headerId == target)
            hooks().updateHeader(m_mode, headerIdChange(std::nullopt));
        // The storage belongs to the open draft, so it is cleared here and not when some other
        // draft is deleted.
        co_await container().read(draftStorageProvider(m_mode)).clear();
        PO_REQUIRE_ALIVE(alive);
    }
}

QCoro::Task<void> PurchaseOrderController::deleteDrafts(QStringList ids)
{
    // An empty selection of rows sends no request.
    if (ids.isEmpty())
        co_return;
    const AliveGuard alive = m_lifetime.guard();
    std::exception_ptr failure;
    try {
        co_await backend().deleteDrafts(ids);
    } catch (...) {
        failure = std::current_exception();
    }
    PO_REQUIRE_ALIVE(alive);
    if (failure) {
        hooks().showError(failure);
        co_return;
    }
    // One request covers all ids, so the rows go together after it succeeds or stay together if it
    // fails.
    if (PoDraftsNotifier* list = drafts())
        for (const QString& id : ids)
            list->removeById(id, m_mode);
    if (const auto selection = selectedId(); selection && ids.contains(*selection)) {
        setSelected(std::nullopt);
        if (hooks().header(m_mode).id == selection)
            hooks().updateHeader(m_mode, headerIdChange(std::nullopt));
        co_await container().read(draftStorageProvider(m_mode)).clear();
        PO_REQUIRE_ALIVE(alive);
    }
}

QCoro::Task<void> PurchaseOrderController::onUpdatePricingPressed(QString id)
{
    // Has the server reprice the saved draft and then loads it again. The flag turns away a second
    // press and tells selectBody not to send the old record of this draft.
    ValueNotifier<bool>& flag = container().read(updatePricingInFlightProviderFor(m_mode));
    if (flag.state())
        co_return;
    flag.set(true);
    const AliveGuard alive = m_lifetime.guard();
    const QPointer<ProviderContainer> c = m_container;
    const PoMode mode = m_mode;
    std::exception_ptr failure;
    try {
        co_await awaitPendingEdits();
        PO_REQUIRE_ALIVE(alive);
        // The waiting record is saved without its lines, then dropped: the server reprices the saved lines.
        bool ready = true;
        // A save under way would send the old lines at the same time, so the update is not
        // started; the press ends without repricing.
        if (container().read(openDraftGuardsProviderFor(m_mode)).flushInFlight) {
            ready = false;
        } else if (const auto record = co_await container().read(draftStorageProvider(m_mode)).read()) {
            PO_REQUIRE_ALIVE(alive);
            Json header = *record;
            // Without its lines the record still carries edits of the header, while the lines on
            // the server stay the ones to be repriced.
            header.erase("cart_items");
            const Json payload = co_await hooks().withPayloadDeliveryAddressId(m_mode, header);
            PO_REQUIRE_ALIVE(alive);
            std::exception_ptr saveFailure;
            try {
                co_await backend().saveDraft(payload);
            } catch (...) {
                saveFailure = std::current_exception();
            }
            PO_REQUIRE_ALIVE(alive);
            if (saveFailure) {
                hooks().showError(saveFailure);
                ready = false;
            } else {
                // Dropped after the header is saved: a later flush of this record would put the
                // old lines back over the repriced ones.
                co_await container().read(draftStorageProvider(m_mode)).clear();
            }
        }
        PO_REQUIRE_ALIVE(alive);
        if (ready) {
            co_await backend().updatePricing(id);
            PO_REQUIRE_ALIVE(alive);
            // A select already running is let finish, so the header looked at next belongs to the
            // draft that is really open.
            co_await waitForDraftLoad();
            PO_REQUIRE_ALIVE(alive);
            // The reload is for a draft that is still open and still marked as expired; in other
            // cases what is on screen stays.
            if (selectedId() == id && hooks().header(m_mode).pricingExpired) {
                co_await reloadOpenDraft(id);
                PO_REQUIRE_ALIVE(alive);
                // The reload may just have been queued behind a running select, so its end is
                // awaited here too.
                co_await waitForDraftLoad();
            }
        }
    } catch (const PoContainerGoneError&) {
    } catch (...) {
        failure = std::current_exception();
    }
    if (!c)
        co_return;
    if (failure)
        c->read(poControllerHooksProvider).showError(failure);
    // Lowered last, after the reload, because the reload relies on it to drop the stored record.
    // It falls on failure as well, or the button would stay blocked.
    c->read(updatePricingInFlightProviderFor(mode)).set(false);
}

void PurchaseOrderController::setSort(RecordSortOption option)
{
    container().read(draftSortProviderFor(m_mode)).set(option);
}

// ---- Registration ---------------------------------------------------------------------------------------------

void PurchaseOrderController::retryUnsavedDraftNow()
{
    DraftSaveRetry& retry = container().read(draftSaveRetryProviderFor(m_mode));
    // With no failed save waiting there is nothing to send, so callers may call this at any time.
    if (!retry.pacer.waiting())
        return;
    // Signed out, the kept record waits for its writer's next sign-in.
    if (container().exists(currentUserProvider.key()) && !container().read(currentUserProvider.key()).state()) {
        retry.pacer.cancelTimer();
        return;
    }
    // Requests that come in while a retry runs are folded into one further run after it.
    if (retry.retrying) {
        retry.againWhenDone = true;
        return;
    }
    retry.pacer.cancelTimer();
    retry.retrying = true;
    retry.againWhenDone = false;
    QPointer<ProviderContainer> c = m_container;
    const PoMode mode = m_mode;
    // The container and mode are passed as parameters, which are copied into the coroutine's
    // frame. Captures would live in the temporary lambda and be gone after the first suspension.
    launchDetached(QStringLiteral("po.retryUnsavedDraft"), [](QPointer<ProviderContainer> c, PoMode mode) -> QCoro::Task<void> {
        try {
            if (c)
                co_await c->read(purchaseOrderControllerProvider(mode)).flushPendingDraft(false);
        } catch (const std::exception& error) {
            qCInfo(lcPoController).noquote()
                << QStringLiteral("[PO_REPRICE] retry of the unsaved draft failed: %1").arg(QString::fromUtf8(error.what()));
        }
        if (!c)
            co_return;
        DraftSaveRetry& done = c->read(draftSaveRetryProviderFor(mode));
        done.retrying = false;
        // Reset and tested in one step. The following call looks again at whether a save still
        // waits, so after a success it does nothing.
        if (std::exchange(done.againWhenDone, false))
            c->read(purchaseOrderControllerProvider(mode)).retryUnsavedDraftNow();
    }(c, mode));
}

void PurchaseOrderController::sendKeptDraftAtSignIn()
{
    // A save that is waiting goes through the retry path with its own guards. Otherwise, as after
    // a fresh start of the app, the storage is asked whether a record was kept.
    if (container().read(draftSaveRetryProviderFor(m_mode)).pacer.waiting()) {
        retryUnsavedDraftNow();
        return;
    }
    launchDetached(QStringLiteral("po.sendKeptDraft"), [](QPointer<ProviderContainer> c, PoMode mode) -> QCoro::Task<void> {
        if (!c)
            co_return;
        const std::optional<Json> record = co_await c->read(draftStorageProvider(mode)).read();
        // The container is tested again after the read, as it may have gone in the meantime.
        if (record && c)
            co_await c->read(purchaseOrderControllerProvider(mode)).flushPendingDraft(false);
    }(m_container, m_mode));
}

const ProviderFamily<DraftSaveNoteNotifier, PoMode> draftSaveNoteProviderFor(
    "draftSaveNote", [](Ref&, const PoMode&) { return std::make_shared<DraftSaveNoteNotifier>(DraftSaveNote{}); });

const ProviderFamily<DraftSaveRetry, PoMode> draftSaveRetryProviderFor(
    "draftSaveRetry", [](Ref& ref, const PoMode& mode) {
        auto retry = std::make_shared<DraftSaveRetry>();
        QPointer<ProviderContainer> c = &ref.container();
        // A call answered again after the connection was lost: a waiting save goes now.
        ref.listen(apiFailureDueToNoInternetProvider, [c, mode](bool before, bool after) {
            // Acts on the change from lost to restored, not on each notice of a working
            // connection.
            if (before && !after && c)
                c->read(purchaseOrderControllerProvider(mode)).retryUnsavedDraftNow();
        });
        // So does one kept over a logout, once its writer is signed in again.
        if (ref.container().exists(currentUserProvider))
            ref.listen(currentUserProvider, [c, mode](const std::optional<PostLoginUser>& before,
                                                      const std::optional<PostLoginUser>& after) {
                if (!before && after && c)
                    c->read(purchaseOrderControllerProvider(mode)).sendKeptDraftAtSignIn();
            });
        return retry;
    });

const ProviderFamily<PurchaseOrderController, PoMode> purchaseOrderControllerProvider(
    "purchaseOrderController",
    [](Ref& ref, const PoMode& mode) { return std::make_shared<PurchaseOrderController>(ref.container(), mode); });

void repriceOpenDraftsForSpreadChange(ProviderContainer& container)
{
    // Both modes can have a draft open at once, so each is asked; a mode without one does nothing.
    for (PoMode mode : {PoMode::Quote, PoMode::Purchase})
        container.read(purchaseOrderControllerProvider(mode)).repriceOpenDraftInPlace();
}

QCoro::Task<void> flushOpenDraftsForLogout(QPointer<ProviderContainer> container)
{
    for (PoMode mode : kBothModes) {
        // Tested in each round, because the container can go while the first mode is being saved.
        if (!container)
            co_return;
        try {
            // Sits in a try of its own, so a failure in one mode does not keep the other from
            // being saved.
            co_await container->read(purchaseOrderControllerProvider(mode)).flushPendingDraft(false);
        } catch (...) {
            qCWarning(lcPoController).noquote() << QStringLiteral("[PO_REPRICE] logout flush of %1 failed: %2")
                                                       .arg(poModeName(mode), describeFailure(std::current_exception()));
        }
    }
}

void connectDraftListToControllers(ProviderContainer& container)
{
    // The callbacks outlive this call, so they hold a guarded pointer and not the reference passed
    // in.
    const QPointer<ProviderContainer> c = &container;
    OpenDraftAccess access;
    access.selectedDraftId = [c](PoMode mode) {
        return c ? c->read(selectedDraftIdProviderFor(mode)).state() : std::nullopt;
    };
    access.reloadOpenDraft = [c](PoMode mode, QString id) -> QCoro::Task<void> {
        if (PurchaseOrderController* controller = controllerIn(c, mode))
            return controller->reloadOpenDraft(id);
        // Returns a task that is already done, so the list can await the result whether or not
        // there is a controller.
        return []() -> QCoro::Task<void> { co_return; }();
    };
    // A list built already takes it now; a later one when it is built.
    if (container.exists(poDraftsProvider))
        container.read(poDraftsProvider).setOpenDraftAccess(access);
    container.read(openDraftAccessProvider).set(std::make_shared<const OpenDraftAccess>(std::move(access)));
}

} // namespace ferrolyn
