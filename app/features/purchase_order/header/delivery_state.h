#pragma once

// Deliver-to addresses and delivery dates of the order header: the REST calls,
// the buyer's saved addresses, the per-mode delivery-date options, the
// state/zip check and the saved-address id rule of outgoing payloads.

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/utils/json.h"
#include "features/purchase_order/models/po_delivery_address.h"
#include "features/purchase_order/models/po_enums.h"

#include <QCoroTask>
#include <QDateTime>

#include <functional>
#include <optional>
#include <vector>

namespace ferrolyn {

class PoHeaderFormNotifier;

class PoDeliveryService {
public:
    explicit PoDeliveryService(ApiClient client) : m_client(std::move(client)) {}

    // GET "buyer/delivery-address"; anything but a list reads as empty, rows that do not read are skipped.
    QCoro::Task<std::vector<PoDeliveryAddressModel>> fetchDeliveryAddresses();
    // GET "buyer/delivery-dates"; an empty id or term is left out of the query.
    QCoro::Task<std::vector<PoDeliveryDateOptionModel>> getDeliveryDates(QString deliveryAddressId,
                                                                         QString freightTerm,
                                                                         std::optional<QDateTime> timestamp);

private:
    ApiClient m_client;
};

extern const Provider<PoDeliveryService> poDeliveryServiceProvider;

// The buyer's saved delivery addresses, fetched once until marked stale.
class PoDeliveryAddressesHolder {
public:
    using Fetch = std::function<QCoro::Task<std::vector<PoDeliveryAddressModel>>()>;
    explicit PoDeliveryAddressesHolder(Fetch fetch) : m_fetch(std::move(fetch)) {}

    // The cached list, else a fetch; a failure propagates and caches nothing.
    QCoro::Task<std::vector<PoDeliveryAddressModel>> addresses();
    // The list already loaded, none before.
    const std::optional<std::vector<PoDeliveryAddressModel>>& loaded() const { return m_cached; }
    void markStale();

private:
    Fetch m_fetch;
    std::optional<std::vector<PoDeliveryAddressModel>> m_cached;
    quint64 m_generation = 0;
    // Expires with the holder: a fetch that ends after it only hands its list out.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

extern const Provider<PoDeliveryAddressesHolder> deliveryAddressesProvider;

class PoDeliveryDatesNotifier : public Notifier<std::vector<PoDeliveryDateOptionModel>> {
public:
    using Fetch = std::function<QCoro::Task<std::vector<PoDeliveryDateOptionModel>>(QString id, QString term)>;
    explicit PoDeliveryDatesNotifier(Fetch fetch) : m_fetch(std::move(fetch)) {}

    // Replaces the options only while `isCurrent()` holds after the reply; a failure propagates.
    QCoro::Task<void> load(QString deliveryAddressId, QString freightTerm, std::function<bool()> isCurrent);

private:
    Fetch m_fetch;
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

extern const Provider<PoDeliveryDatesNotifier> quoteDeliveryDatesProvider;
extern const Provider<PoDeliveryDatesNotifier> poDeliveryDatesProvider;
ProviderKey<PoDeliveryDatesNotifier> deliveryDatesProviderFor(PoMode mode);

inline const QString kZipNotValid = QStringLiteral("Zip Code is not valid");
inline const QString kStateZipMismatch = QStringLiteral("The State and Zipcode do not match.");

// Checks a header's state and zip and writes the outcome into that header.
class StateZipValidationController {
public:
    // True: they match; false: they do not; none: the check itself failed
    // (the checker has told the buyer).
    using Check = std::function<QCoro::Task<std::optional<bool>>(QString zip, std::optional<QString> stateId)>;

    StateZipValidationController(PoMode mode, std::function<PoHeaderFormNotifier*()> header, Check check);

    PoMode mode() const { return m_mode; }
    QCoro::Task<void> validate(std::optional<qint64> stateId, QString zip);

private:
    PoMode m_mode;
    std::function<PoHeaderFormNotifier*()> m_header;
    Check m_check;
};

extern const ProviderFamily<StateZipValidationController, PoMode> stateZipValidationControllerProvider;

// How the order state reads the raw buyer settings map ("buyer/settings");
// none while not loaded. The buyer-settings feature may replace the loader.
struct PoBuyerSettingsSource {
    std::function<QCoro::Task<std::optional<Json>>()> load;
};
extern const Provider<PoBuyerSettingsSource> poBuyerSettingsSourceProvider;

// The saved addresses of a buyer settings map ("shipments", else "delivery_address").
std::vector<PoSavedAddress> savedAddressesFromSettings(const std::optional<Json>& settings);
// Through the buyer settings source; empty (and logged) when they cannot be read.
QCoro::Task<std::vector<PoSavedAddress>> savedAddressesForPayload(ProviderContainer& container);

// A copy whose "shipping_details"."delivery_address_id" is dropped to null when
// the named saved address no longer matches the payload's fields.
Json withPayloadDeliveryAddressId(const Json& payload, const std::vector<PoSavedAddress>& saved);

// A state id as the buyer settings may hold it: an integer, or a text around one.
std::optional<qint64> savedStateIdOf(const Json& value);

} // namespace ferrolyn
