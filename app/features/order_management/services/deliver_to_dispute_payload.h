#pragma once

// The address parts of a seller's answer to a delivery-address change.

#include "core/utils/json.h"
#include "features/order_management/models/order_header_dispute.h"

#include <QString>

#include <optional>
#include <utility>

namespace ferrolyn {

// "line1", "line2", "city", "state_id", "zip" of the counter, each only when present.
Json deliverToAddressFields(const std::optional<Json>& counter);
// ("reject", the first counter's address).
std::pair<QString, Json> deliverToRejectResponse(const OrderHeaderDispute& dispute);
// The first counter's address, then "counter_id" and "action": "reject".
Json deliverToRejectPayload(const OrderHeaderDispute& dispute);

} // namespace ferrolyn
