/*
 * Checks, compares and writes out one postal address without changing it.
 */
#include "features/purchase_order/models/address_input_value.h"

#include "features/purchase_order/models/po_delivery_address.h"

namespace ferrolyn {

bool AddressInputValue::isValid() const
{
    return !address1.isEmpty() && !city.isEmpty() && state && !state->isEmpty() && kUsaZipRegex().match(zip).hasMatch();
}

bool AddressInputValue::stateOrZipChangedFrom(const AddressInputValue& other) const
{
    // An absent state and an empty one count as different here, although isValid refuses both.
    return state != other.state || zip != other.zip;
}

Json AddressInputValue::toJson() const
{
    Json o = Json::object();
    o["address1"] = address1;
    // Only address2 turns an empty text into null; an empty city stays an empty string.
    o["address2"] = address2.isEmpty() ? Json(nullptr) : Json(address2);
    o["city"] = city;
    o["state"] = state ? Json(*state) : Json(nullptr);
    o["zip"] = zip;
    return o;
}

} // namespace ferrolyn
