#pragma once

// Derived header values of the price search: brackets, available units and the
// default ZIP. Each follows its sources and keeps no state of its own.

#include "core/providers/provider.h"
#include "features/search_pricing/models/weight_price_bracket.h"

#include <QCoroTask>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <optional>

namespace ferrolyn {

extern const Provider<ValueNotifier<QList<WeightPriceBracket>>> weightPriceBracketsProvider;
extern const Provider<ValueNotifier<QSet<QString>>> availablePriceUnitsProvider;

// The raw buyer settings map (GET "buyer/settings"); none until loaded.
extern const Provider<ValueNotifier<std::optional<Json>>> priceSearchBuyerSettingsProvider;
// The ZIP of the tenant's seller pickup location; follows the pickup address holder.
extern const Provider<ValueNotifier<std::optional<QString>>> priceSearchPickupZipProvider;

// Loads the buyer settings into `priceSearchBuyerSettingsProvider`. A failed
// request passes on and leaves the holder as it was.
QCoro::Task<void> fetchBuyerSettings(QPointer<ProviderContainer> container);

// The seed ZIP of a new price search (see `defaultPriceSearchZipFor`).
extern const Provider<ValueNotifier<QString>> defaultPriceSearchZipProvider;

} // namespace ferrolyn
