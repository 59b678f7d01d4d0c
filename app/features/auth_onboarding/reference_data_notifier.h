#pragma once

// The tenant's reference data ("/reference-data": states, general settings,
// pricing brackets, ...), its holder, and the typed values several features
// read from it. A failed re-fetch keeps the data already shown.

#include "core/async/async.h"
#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QList>
#include <QSet>
#include <QString>

#include <exception>
#include <optional>

namespace ferrolyn {

struct StateRef {
    qint64 id = 0;
    QString code;
    QString value;
    bool isCheckoutAvailable = true;

    bool operator==(const StateRef&) const = default;
};

// Throws std::invalid_argument for a malformed entry
// ("id", "code" or "value" of the wrong kind).
StateRef stateRefFromJson(const Json& map);

// The truth test of "is_checkout_available".
bool checkoutAvailableTruth(const Json& value);

// The entries of "states" that are maps, sorted by code; empty without data
// or when "states" is not a list.
QList<StateRef> parseStateRefs(const std::optional<Json>& data);

// Unit codes priced with four decimals; {"lb"} for null.
QSet<QString> fourDecimalUnitsOrDefault(const Json& value);

enum class ReferenceDataStatus { loading, data, error };

struct ReferenceDataState {
    ReferenceDataStatus status = ReferenceDataStatus::data;
    // The loaded map (only with `data`; none before the first load).
    std::optional<Json> map;
    // The failure (only with `error`), and its text.
    std::exception_ptr error;
    QString errorMessage;

    // The map of a data state; none while loading or in error.
    const Json* currentMap() const { return status == ReferenceDataStatus::data && map ? &*map : nullptr; }
    bool operator==(const ReferenceDataState& other) const
    {
        return status == other.status && map == other.map && error == other.error;
    }
};

class ReferenceDataNotifier : public Notifier<ReferenceDataState> {
public:
    // Without a client every fetch reads `fallbackClient` (the shared one).
    ReferenceDataNotifier(std::optional<ApiClient> apiClient, std::function<ApiClient()> fallbackClient);

    // Loads anew; never raises. A failure after a good load keeps the old map.
    QCoro::Task<void> fetch();

    // Replaces "volume_pricing_brackets" of the loaded map without a request;
    // false (nothing changes) for an empty list or before a map is loaded.
    bool applyVolumePricingBrackets(const Json& brackets);

private:
    std::optional<ApiClient> m_client;
    std::function<ApiClient()> m_fallbackClient;
    LoadGeneration m_generation;
    Lifetime m_lifetime;
};

extern const Provider<ReferenceDataNotifier> referenceDataProvider;

// Derived values, recomputed on every change of the reference data.
extern const Provider<ValueNotifier<QList<StateRef>>> refStatesProvider;
extern const Provider<ValueNotifier<QList<StateRef>>> checkoutAvailableStatesProvider;
extern const Provider<ValueNotifier<QSet<QString>>> fourDecimalUnitsProvider;
extern const Provider<ValueNotifier<bool>> tenantSalesTaxExemptProvider;

// The rules behind the derived values, for a map or none.
QList<StateRef> checkoutAvailableStates(const QList<StateRef>& states);
QSet<QString> fourDecimalUnitsOf(const Json* map);
bool tenantSalesTaxExemptOf(const Json* map);

} // namespace ferrolyn
