/*
 * Supplies what the order controller calls outside itself: a backend that forwards to the
 * container's services, and a complete set of default hooks. Backend calls check first that the
 * container is alive and fail their task if it is not, whereas the hooks that use the container
 * then do nothing or return an empty value. The default header hooks share one holder per mode, so
 * an update made through one is seen by the next read. Both sets are reached through providers,
 * and the hooks are kept as one shared instance whose members can be replaced in place.
 */
#include "features/purchase_order/controller/po_controller_seams.h"

#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/services/create_po_search_analytics_service.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/controller/po_order_error.h"
#include "features/purchase_order/services/draft_lines.h"
#include "features/purchase_order/services/draft_service.h"
#include "features/purchase_order/state/checkout_config_state.h"
#include "features/search_pricing/services/pricing_service.h"

#include <QPointer>

#include <cmath>
#include <stdexcept>

namespace ferrolyn {

namespace {

// Called from inside coroutines, so the exception arrives where the task is awaited and not at the
// call that creates it.
void requireContainer(const QPointer<ProviderContainer>& container)
{
    if (!container)
        throw std::runtime_error("order backend used after its container ended");
}

// Holds the container without owning it and reads the needed service on every call. Each method
// has to check the container before its first read, since the backend is shared and may outlive
// it.
class AppPoControllerBackend : public PoControllerBackend {
public:
    explicit AppPoControllerBackend(ProviderContainer& container) : m_container(&container) {}

    QCoro::Task<std::vector<WeightBracket>> weightBrackets() override
    {
        requireContainer(m_container);
        // Answers from the reference data already held, with nothing to await; it is a task only
        // to fit the interface.
        co_return weightBracketsOf(m_container->read(referenceDataProvider).state().currentMap());
    }

    QCoro::Task<AdminCheckoutConfig> checkoutConfig() override
    {
        requireContainer(m_container);
        co_return co_await m_container->read(adminCheckoutConfigProvider).value();
    }

    QCoro::Task<ProductPriceMap> calculatePrices(QString key, QList<qint64> productIds, QString zip,
                                                 double weight) override
    {
        requireContainer(m_container);
        const PricingService service = m_container->read(pricingServiceProvider);
        // The service takes a whole-number weight, so it is rounded to the nearest, halves away
        // from zero: 499.4 becomes 499 and 499.5 becomes 500. Note that the weight comes before
        // the ids here, unlike in the interface. The service is a local copy, which stays in the
        // coroutine frame until the prices arrive.
        co_return co_await service.fetchProductPrices(key, static_cast<int>(std::lround(weight)), productIds, zip);
    }

    QCoro::Task<Json> calculateOrderCharges(Json request) override
    {
        requireContainer(m_container);
        co_return co_await m_container->read(purchaseOrderServiceProvider).calculateOrderCharges(std::move(request));
    }

    QCoro::Task<QString> saveDraft(Json record) override
    {
        requireContainer(m_container);
        co_return co_await m_container->read(purchaseOrderServiceProvider).saveDraft(std::move(record));
    }

    QCoro::Task<std::vector<PoDraftLineModel>> fetchDraftLines(QString id, PoMode mode) override
    {
        requireContainer(m_container);
        co_return co_await fetchPoDraftLines(*m_container, id, mode);
    }

    QCoro::Task<void> deleteDrafts(QStringList ids) override
    {
        requireContainer(m_container);
        // Deleting is carried out as one cancel call covering all the ids.
        co_await m_container->read(purchaseOrderServiceProvider).cancelDraftPos(ids);
    }

    QCoro::Task<void> updatePricing(QString id) override
    {
        requireContainer(m_container);
        co_await m_container->read(purchaseOrderServiceProvider).updatePricing(id);
    }

private:
    QPointer<ProviderContainer> m_container;
};

// This and the next three stand in for awaited hooks without a holder. They return finished tasks,
// so a caller can await the hook without checking whether anything is connected.
QCoro::Task<void> nothing(PoMode)
{
    co_return;
}

QCoro::Task<std::optional<PoShippingDetails>> noAddress(PoMode)
{
    co_return std::nullopt;
}

QCoro::Task<void> noAddressApplied(PoMode, PoShippingDetails)
{
    co_return;
}

// Hands the record back as it came, so a save goes on without an address id being filled in.
QCoro::Task<Json> unchangedRecord(PoMode, Json record)
{
    co_return record;
}

// With the container ended there is nothing to wait for, and the task finishes at once.
QCoro::Task<void> awaitPartNumberRefreshIn(QPointer<ProviderContainer> c)
{
    if (!c)
        co_return;
    co_await c->read(partNumberRefreshProvider).wait(c->read(schedulerProvider), kPartNumberRefreshWaitMs);
}

// Taking everything by value matters here: the arguments are copied into the coroutine frame and
// outlast the hook call that passed them.
QCoro::Task<void> submitAnalytic(QPointer<ProviderContainer> c, PoMode mode, QString keyword,
                                 std::optional<QString> status, std::optional<QString> lineSessionId, QString sessionId)
{
    if (!c)
        co_return;
    CreatePoSearchRecord record;
    record.keyword = keyword;
    record.lineSessionId = lineSessionId;
    record.sessionId = sessionId;
    // Only Quote is reported as "quote"; any other mode counts as "purchasing".
    record.source = mode == PoMode::Quote ? QStringLiteral("quote") : QStringLiteral("purchasing");
    record.status = status.value_or(QString());
    const ApiClient client = c->read(apiClientProvider);
    // Client and record are locals of this coroutine, so they stay valid until the submit has
    // finished, even if the container ends meanwhile.
    co_await CreatePoSearchAnalyticsService::submit(client, record);
}

} // namespace

std::shared_ptr<PoControllerBackend> makeAppPoControllerBackend(ProviderContainer& container)
{
    return std::make_shared<AppPoControllerBackend>(container);
}

const Provider<PoControllerBackend> poControllerBackendProvider(
    "poControllerBackend", [](Ref& ref) { return makeAppPoControllerBackend(ref.container()); });

const ProviderFamily<ValueNotifier<PoHeaderFormModel>, PoMode> poHeaderFallbackProviderFor(
    "poHeaderFallback", [](Ref&, const PoMode& mode) {
        PoHeaderFormModel header;
        // Purchase starts as a Po, any other mode as a Quote. The resetHeader default below builds
        // the same header, so the two must be changed together.
        header.orderType = mode == PoMode::Purchase ? PoDraftOrderType::Po : PoDraftOrderType::Quote;
        return std::make_shared<ValueNotifier<PoHeaderFormModel>>(header);
    });

// Fills every member, which lets callers invoke hooks without testing each one. Those that need
// the container capture a guarded pointer and check it when called.
PoControllerHooks defaultPoControllerHooks(ProviderContainer& container)
{
    QPointer<ProviderContainer> c = &container;
    PoControllerHooks hooks;
    hooks.header = [c](PoMode mode) {
        return c ? c->read(poHeaderFallbackProviderFor(mode)).state() : PoHeaderFormModel();
    };
    hooks.updateHeader = [c](PoMode mode, const PoHeaderFormModel::Changes& changes) {
        if (!c)
            return;
        auto& holder = c->read(poHeaderFallbackProviderFor(mode));
        // Builds a new header from the held one plus the changes and stores it through set,
        // instead of editing the held value in place.
        holder.set(holder.state().copyWith(changes));
    };
    hooks.loadHeaderFromDraft = [c](PoMode mode, const PoDraftModel& draft, std::optional<QDate> deliveryDate) {
        // Replaces the whole header, so values typed before the load do not carry over.
        if (c)
            c->read(poHeaderFallbackProviderFor(mode)).set(PoHeaderFormModel::fromDraft(draft, std::nullopt, deliveryDate));
    };
    hooks.resetHeader = [c](PoMode mode) {
        if (!c)
            return;
        PoHeaderFormModel header;
        header.orderType = mode == PoMode::Purchase ? PoDraftOrderType::Po : PoDraftOrderType::Quote;
        c->read(poHeaderFallbackProviderFor(mode)).set(header);
    };
    hooks.resetNoMatch = [](PoMode) {};
    hooks.closeShareComposer = [](PoMode) {};
    hooks.markHeaderConfirmPending = [](PoMode) {};
    hooks.startSession = [](PoMode) {};
    hooks.clearSession = [](PoMode) {};
    // No session is tracked by default, so this stays none even after startSession.
    hooks.sessionId = [](PoMode) { return std::optional<QString>(); };
    hooks.refreshDeliveryDates = nothing;
    hooks.defaultDeliveryAddress = noAddress;
    hooks.applyDefaultDeliveryAddress = noAddressApplied;
    hooks.sellerPickupShipping = [] { return std::optional<PoShippingDetails>(); };
    hooks.withPayloadDeliveryAddressId = unchangedRecord;
    hooks.stateIdForCode = [](QString) { return std::optional<qint64>(); };
    hooks.awaitPartNumberRefresh = [c]() { return awaitPartNumberRefreshIn(c); };
    hooks.countProductPriced = [] {};
    hooks.submitSearchAnalytic = [c](PoMode mode, QString keyword, std::optional<QString> status,
                                     std::optional<QString> lineSessionId, QString sessionId) {
        return submitAnalytic(c, mode, keyword, status, lineSessionId, sessionId);
    };
    hooks.showError = [](std::exception_ptr failure) { showPurchaseOrderError(failure); };
    hooks.showMessage = [](const QString& message) { showPurchaseOrderMessage(message); };
    return hooks;
}

// The hooks are built once and then shared, so replacing a member reaches everyone who reads the
// provider, while copies taken earlier keep the old member.
const Provider<PoControllerHooks> poControllerHooksProvider("poControllerHooks", [](Ref& ref) {
    return std::make_shared<PoControllerHooks>(defaultPoControllerHooks(ref.container()));
});

} // namespace ferrolyn
