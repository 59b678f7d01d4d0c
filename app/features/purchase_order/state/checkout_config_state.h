#pragma once

// Tenant-wide inputs of the order screens kept current over realtime: the
// buyer checkout configuration (with the reference data's brackets) and the
// seller pickup address.

#include "core/providers/provider.h"
#include "core/realtime/realtime_channel_manager.h"
#include "core/utils/json.h"
#include "features/purchase_order/models/admin_checkout_config.h"
#include "features/purchase_order/models/po_delivery_address.h"

#include <QCoroTask>
#include <QPointer>

#include <memory>
#include <optional>

namespace ferrolyn {

// The buyer checkout configuration: fetched once through the draft service,
// merged with the reference data's brackets on every read, until discarded.
class AdminCheckoutConfigHolder {
public:
    explicit AdminCheckoutConfigHolder(ProviderContainer& container);

    QCoro::Task<AdminCheckoutConfig> value();
    // The next `value()` fetches anew.
    void discard();
    bool hasFetched() const { return m_fetched.has_value(); }
    // The configuration fetched so far, none before the first fetch.
    const std::optional<AdminCheckoutConfig>& fetched() const { return m_fetched; }

private:
    QPointer<ProviderContainer> m_container;
    std::optional<AdminCheckoutConfig> m_fetched;
    quint64 m_generation = 0;
};

extern const Provider<AdminCheckoutConfigHolder> adminCheckoutConfigProvider;

// True when every row is an object with a numeric "bracket" and "low_value_lbs",
// a numeric or absent "high_value_lbs" and "breaking_bundle_multiplier".
bool volumePricingBracketsWellFormed(const Json& rows);

class CheckoutConfigRealtimeNotifier {
public:
    explicit CheckoutConfigRealtimeNotifier(ProviderContainer& container);
    ~CheckoutConfigRealtimeNotifier();

    void connect(qint64 userId);
    void clear();
    void handleEvent(const QString& event, const Json& payload);

private:
    QPointer<ProviderContainer> m_container;
    std::unique_ptr<RealtimeChannelManager> m_realtime;
};

extern const Provider<CheckoutConfigRealtimeNotifier> checkoutConfigRealtimeProvider;

class SellerPickupAddressNotifier : public Notifier<std::optional<SellerPickupAddressModel>> {
public:
    explicit SellerPickupAddressNotifier(ProviderContainer& container);
    ~SellerPickupAddressNotifier() override;

    // Joins "buyer-pickup:" + tenant.
    void connectRealtime(const QString& tenant);
    // An unreadable address leaves the state as it was (and says so).
    bool setSellerPickupAddress(const Json& json);
    void clear();
    void handleEvent(const QString& event, const Json& payload);

private:
    QCoro::Task<void> refetch();

    QPointer<ProviderContainer> m_container;
    std::unique_ptr<RealtimeChannelManager> m_realtime;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

extern const Provider<SellerPickupAddressNotifier> sellerPickupAddressProvider;

} // namespace ferrolyn
