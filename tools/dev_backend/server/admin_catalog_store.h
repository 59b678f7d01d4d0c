#pragma once

// The tenant's checkout configuration as the console saved it, for the buyer's
// checkout calls.

#include "core/utils/json.h"

#include <QString>

#include <optional>

namespace ferrolyn::devbackend {

class Backend;

// None until an admin of the tenant saved one.
std::optional<Json> savedCheckoutConfig(Backend& backend, const QString& tenant);
// What "buyer/checkout-config" answers: the saved configuration, else the defaults.
Json buyerCheckoutConfigReply(Backend& backend, const QString& tenant);

} // namespace ferrolyn::devbackend
