/*
 * Keeps two tenant-wide inputs of the order screens current: the checkout configuration and the
 * seller pickup address. The configuration is fetched on first demand, cached without the
 * reference data and merged with it again on each read. A realtime configuration event drops that
 * cache and then either patches the brackets into the reference data or refetches it. A pickup
 * event carries no address that is used here; it only starts a request whose reply becomes the new
 * state. Work that resumes after a wait first checks that its container or session still exists.
 */
#include "features/purchase_order/state/checkout_config_state.h"

#include "core/async/async.h"
#include "core/config/runtime_client.h"
#include "core/network/network_providers.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/auth_onboarding/reference_data_notifier.h"
#include "features/purchase_order/services/draft_service.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcCheckoutConfig, "ferrolyn.purchase_order.checkout_config")

namespace ferrolyn {

namespace {
const QString kConfigEvent = QStringLiteral("adminCheckoutConfig");
const QString kPickupEvent = QStringLiteral("updatePickupAddress");

// A JSON null counts as absent, so a row may carry the key with no value.
bool numberOrAbsent(const Json& row, const char* key)
{
    const auto it = row.find(key);
    return it == row.end() || it->is_null() || it->is_number();
}
// The multiplier brackets come from reference data: a read while it loads
// waits for the load to end (with data or an error, or the container's end).
QCoro::Task<void> referenceDataSettled(QPointer<ProviderContainer> container)
{
    if (!container)
        co_return;
    ReferenceDataNotifier& refData = container->read(referenceDataProvider);
    // Without this return, data that has already settled would leave the caller waiting for a
    // further state change.
    if (refData.state().status != ReferenceDataStatus::loading)
        co_return;
    // Shared because the state listener and the destroyed handler both complete it, and either may
    // come first.
    auto settled = std::make_shared<Completer<void>>();
    const ListenerHandle listening = refData.listen([settled](const ReferenceDataState&, const ReferenceDataState& next) {
        if (next.status != ReferenceDataStatus::loading)
            settled->complete();
    });
    const QMetaObject::Connection ended =
        QObject::connect(container.data(), &QObject::destroyed, [settled] { settled->complete(); });
    co_await *settled;
    // Drops the handler when the container outlives the wait; otherwise each read made during
    // loading would leave one more connection on it.
    QObject::disconnect(ended);
}
} // namespace

AdminCheckoutConfigHolder::AdminCheckoutConfigHolder(ProviderContainer& container) : m_container(&container) {}

// Both branches wait for the reference data and merge only into the returned copy, so later
// brackets show up without a new configuration request. An error from the fetch goes to the
// awaiting caller and leaves the cache empty, so the next call asks again.
QCoro::Task<AdminCheckoutConfig> AdminCheckoutConfigHolder::value()
{
    if (!m_container)
        throw std::runtime_error("checkout configuration read after its container ended");
    // A local copy, so the checks after each wait need no member of a holder that may have gone
    // with its container.
    QPointer<ProviderContainer> container = m_container;
    if (!m_fetched) {
        // Taken before the request to detect a discard during it. If the fetch starts at
        // generation 3 and discard() makes it 4, the caller still gets the reply, but it is not
        // cached and the next call fetches again.
        const quint64 generation = m_generation;
        AdminCheckoutConfig fetched = co_await container->read(purchaseOrderServiceProvider).fetchAdminCheckoutConfig();
        if (!container)
            co_return fetched;
        // A discard while the fetch ran leaves nothing cached.
        if (generation == m_generation)
            m_fetched = fetched;
        co_await referenceDataSettled(container);
        if (!container)
            co_return fetched;
        // Read only after the wait, so the merge sees the settled data. With no map to merge, the
        // configuration is returned as fetched.
        const Json* refData = container->read(referenceDataProvider).state().currentMap();
        co_return refData ? mergeCheckoutConfigWithReferenceData(fetched, *refData) : fetched;
    }
    // Copied before the wait, because discard() may empty m_fetched while this call is suspended.
    const AdminCheckoutConfig cached = *m_fetched;
    co_await referenceDataSettled(container);
    if (!container)
        co_return cached;
    const Json* refData = container->read(referenceDataProvider).state().currentMap();
    co_return refData ? mergeCheckoutConfigWithReferenceData(cached, *refData) : cached;
}

// Resetting alone would not be enough: a fetch already running would store its older reply
// afterwards. Raising the generation prevents that.
void AdminCheckoutConfigHolder::discard()
{
    m_fetched.reset();
    ++m_generation;
}

const Provider<AdminCheckoutConfigHolder> adminCheckoutConfigProvider(
    "adminCheckoutConfig", [](Ref& ref) { return std::make_shared<AdminCheckoutConfigHolder>(ref.container()); });

// An empty array passes, since no row breaks the rule. One bad row rejects the whole list, so
// brackets are never applied in part.
bool volumePricingBracketsWellFormed(const Json& rows)
{
    if (!rows.is_array())
        return false;
    for (const Json& row : rows) {
        // Each contains() must come before its lookup: operator[] on a const JSON object requires
        // the key to exist.
        if (!row.is_object() || !row.contains("bracket") || !row["bracket"].is_number() || !row.contains("low_value_lbs")
            || !row["low_value_lbs"].is_number() || !numberOrAbsent(row, "high_value_lbs")
            || !numberOrAbsent(row, "breaking_bundle_multiplier"))
            return false;
    }
    return true;
}

CheckoutConfigRealtimeNotifier::CheckoutConfigRealtimeNotifier(ProviderContainer& container)
    : m_container(&container),
      m_realtime(std::make_unique<RealtimeChannelManager>(
          QStringList{kConfigEvent}, [this](const QString& event, const Json& payload) { handleEvent(event, payload); },
          QStringLiteral("CheckoutConfigRealtime")))
{
}

CheckoutConfigRealtimeNotifier::~CheckoutConfigRealtimeNotifier()
{
    m_realtime->dispose();
}

void CheckoutConfigRealtimeNotifier::connect(qint64 userId)
{
    if (!m_container)
        return;
    const QString topic = userTopicFor(m_container->read(clientConfigProvider).state(), QString::number(userId));
    qCInfo(lcCheckoutConfig).noquote() << "[CheckoutConfigRealtime] connecting to topic=" + topic + " for events=" + kConfigEvent;
    m_realtime->connect(topic);
}

// The manager object is kept, because connect() and the destructor use it without a null check.
void CheckoutConfigRealtimeNotifier::clear()
{
    m_realtime->dispose();
}

void CheckoutConfigRealtimeNotifier::handleEvent(const QString& event, const Json& raw)
{
    qCInfo(lcCheckoutConfig).noquote() << "[CheckoutConfigRealtime] event=" + event;
    if (event != kConfigEvent || !m_container)
        return;
    const Json* payload = &raw;
    if (raw.is_object()) {
        if (const auto it = raw.find("payload"); it != raw.end() && it->is_object())
            payload = &*it;
    }
    // Null when the event names no brackets. That is not malformed: such an event still drops the
    // cached configuration and can lead to a refetch, while an array with a bad row is ignored
    // before anything changes.
    const Json brackets =
        payload->is_object() && payload->contains("volume_pricing_brackets") ? (*payload)["volume_pricing_brackets"] : Json();
    // Rows of the wrong shape would reach the pricing engine unchecked: drop the event.
    if (!payload->is_object() || (brackets.is_array() && !volumePricingBracketsWellFormed(brackets))) {
        qCWarning(lcCheckoutConfig).noquote() << "[CheckoutConfigRealtime] malformed event ignored";
        return;
    }
    // Comes before the isDuvanel() test, so the cached configuration is dropped for every
    // well-formed event, even where the brackets are left alone.
    m_container->read(adminCheckoutConfigProvider).discard();
    if (!m_container->read(clientConfigProvider).state().isDuvanel())
        return;
    ReferenceDataNotifier& refData = m_container->read(referenceDataProvider);
    // A false result from the patch falls through to the refetch, just as a missing or non-array
    // value does.
    if (brackets.is_array() && refData.applyVolumePricingBrackets(brackets)) {
        qCInfo(lcCheckoutConfig).noquote() << QStringLiteral("[CheckoutConfigRealtime] patched %1 bracket(s) from the event — no request needed")
                                                  .arg(brackets.size());
        return;
    }
    qCInfo(lcCheckoutConfig).noquote() << "[CheckoutConfigRealtime] no usable brackets in the event — refetching reference data";
    // fetch() never raises: a failure keeps the old data.
    launchDetached(QStringLiteral("CheckoutConfigRealtime.refetch"), refData.fetch());
}

const Provider<CheckoutConfigRealtimeNotifier> checkoutConfigRealtimeProvider(
    "checkoutConfigRealtime", [](Ref& ref) { return std::make_shared<CheckoutConfigRealtimeNotifier>(ref.container()); });

SellerPickupAddressNotifier::SellerPickupAddressNotifier(ProviderContainer& container) : m_container(&container) {}

SellerPickupAddressNotifier::~SellerPickupAddressNotifier()
{
    if (m_realtime)
        m_realtime->dispose();
}

void SellerPickupAddressNotifier::connectRealtime(const QString& tenant)
{
    // Created on the first join and again after clear(), which destroys it; a second call without
    // a clear() reuses the same manager.
    if (!m_realtime) {
        m_realtime = std::make_unique<RealtimeChannelManager>(
            QStringList{kPickupEvent}, [this](const QString& event, const Json& payload) { handleEvent(event, payload); },
            QStringLiteral("SellerPickupAddressRealtime"));
    }
    const QString topic = QStringLiteral("buyer-pickup:") + tenant;
    qCInfo(lcCheckoutConfig).noquote() << "[SellerPickupAddressRealtime] connecting to topic=" + topic + " for events=" + kPickupEvent;
    m_realtime->connect(topic);
}

bool SellerPickupAddressNotifier::setSellerPickupAddress(const Json& json)
{
    try {
        // The model is parsed before setState() runs, so a parse error leaves the previous address
        // in place.
        setState(SellerPickupAddressModel::fromJson(json));
        return true;
    } catch (const std::exception& error) {
        qCWarning(lcCheckoutConfig).noquote() << "[SellerPickupAddressRealtime] unreadable pickup address ignored: "
                + QString::fromUtf8(error.what());
        return false;
    }
}

// Replacing m_alive releases the only lasting owner of the old token, so the weak pointers held by
// running refetches expire and their replies are dropped. The same happens when the notifier is
// destroyed.
void SellerPickupAddressNotifier::clear()
{
    setState(std::nullopt);
    if (m_realtime)
        m_realtime->dispose();
    m_realtime.reset();
    // Refetches still running belong to the old session.
    m_alive = std::make_shared<int>(0);
}

void SellerPickupAddressNotifier::handleEvent(const QString& event, const Json&)
{
    qCInfo(lcCheckoutConfig).noquote() << "[SellerPickupAddressRealtime] event=" + event;
    if (event != kPickupEvent)
        return;
    launchDetached(QStringLiteral("SellerPickupAddressRealtime.refetch"), refetch());
}

QCoro::Task<void> SellerPickupAddressNotifier::refetch()
{
    if (!m_container)
        co_return;
    // Must be taken before the wait. After it, this token is tested before any member is touched,
    // on the error path too.
    const std::weak_ptr<int> alive = m_alive;
    const ApiClient client = m_container->read(apiClientProvider);
    try {
        const HttpResponse reply = co_await client.transport.get(QStringLiteral("buyer/pickup-address"));
        if (alive.expired())
            co_return;
        // A reply that is not an object is ignored and the current address stays.
        if (reply.data.is_object())
            setSellerPickupAddress(reply.data);
    } catch (const std::exception& error) {
        if (!alive.expired())
            qCWarning(lcCheckoutConfig).noquote() << "[SellerPickupAddressRealtime] refetch failed (non-fatal): "
                    + QString::fromUtf8(error.what());
    }
}

const Provider<SellerPickupAddressNotifier> sellerPickupAddressProvider(
    "sellerPickupAddress", [](Ref& ref) { return std::make_shared<SellerPickupAddressNotifier>(ref.container()); });

} // namespace ferrolyn
