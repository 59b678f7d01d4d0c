#pragma once

// Derived header values of the price search: brackets, available units and the
// default ZIP. Each follows its sources and keeps no state of its own.

#include "core/providers/provider.h"
#include "features/search_pricing/models/weight_price_bracket.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace ferrolyn {

extern const Provider<ValueNotifier<QList<WeightPriceBracket>>> weightPriceBracketsProvider;
extern const Provider<ValueNotifier<QSet<QString>>> availablePriceUnitsProvider;

// Seams the buyer-settings and draft subsystems set: the raw buyer settings map
// (GET "buyer/settings") and the ZIP of the tenant's seller pickup location.
extern const Provider<ValueNotifier<std::optional<Json>>> priceSearchBuyerSettingsProvider;
extern const Provider<ValueNotifier<std::optional<QString>>> priceSearchPickupZipProvider;

// The seed ZIP of a new price search (see `defaultPriceSearchZipFor`).
extern const Provider<ValueNotifier<QString>> defaultPriceSearchZipProvider;

} // namespace ferrolyn
