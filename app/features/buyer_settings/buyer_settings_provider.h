#pragma once

// The typed buyer settings, rebuilt from the raw settings map and the
// reference data whenever either changes.

#include "core/providers/provider.h"
#include "features/buyer_settings/buyer_settings_models.h"

#include <QString>

namespace ferrolyn {

struct BuyerSettingsState {
    // The empty model while no map is held or when the map cannot be read.
    BuyerSettingsModel model;
    // Why the held map could not be read; empty otherwise.
    QString error;
    // A map is held and could be read: saves are allowed only then.
    bool loaded = false;

    bool operator==(const BuyerSettingsState&) const = default;
};

// The state for a raw map (none before it is loaded) and the reference map (or null).
BuyerSettingsState buyerSettingsStateFor(const std::optional<Json>& settings, const Json* referenceData);

extern const Provider<ValueNotifier<BuyerSettingsState>> buyerSettingsProvider;

} // namespace ferrolyn
