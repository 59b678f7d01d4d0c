#pragma once

// A postal address of five texts; `state` may be absent and an empty
// `address2` counts as none.

#include "core/utils/json.h"

#include <QString>

#include <optional>

namespace ferrolyn {

struct AddressInputValue {
    QString address1;
    QString address2;
    QString city;
    std::optional<QString> state;
    QString zip;

    // Address 1 and city not empty, a state, and a zip of exactly five ASCII digits.
    bool isValid() const;
    bool stateOrZipChangedFrom(const AddressInputValue& other) const;
    // {"address1", "address2", "city", "state", "zip"}; none as null.
    Json toJson() const;

    bool operator==(const AddressInputValue&) const = default;
};

} // namespace ferrolyn
