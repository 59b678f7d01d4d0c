/*
 * Builds a reject answer by copying a fixed set of address keys out of the dispute's original
 * counter, leaving its other keys behind.
 */
#include "features/order_management/services/deliver_to_dispute_payload.h"

namespace ferrolyn {

Json deliverToAddressFields(const std::optional<Json>& counter)
{
    Json out = Json::object();
    if (!counter || !counter->is_object())
        return out;
    // A key that is present with a null value is copied as null.
    for (const char* key : {"line1", "line2", "city", "state_id", "zip"}) {
        auto it = counter->find(key);
        if (it != counter->end())
            out[key] = *it;
    }
    return out;
}

std::pair<QString, Json> deliverToRejectResponse(const OrderHeaderDispute& dispute)
{
    return {QStringLiteral("reject"), deliverToAddressFields(dispute.originalCounter)};
}

Json deliverToRejectPayload(const OrderHeaderDispute& dispute)
{
    Json out = deliverToRejectResponse(dispute).second;
    // Without a counter id the key is still present, as null.
    out["counter_id"] = dispute.counterId ? Json(*dispute.counterId) : Json();
    out["action"] = "reject";
    return out;
}

} // namespace ferrolyn
