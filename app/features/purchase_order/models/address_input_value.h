#pragma once

// A postal address of five texts; `state` may be absent.

#include <QString>

#include <optional>

namespace ferrolyn {

struct AddressInputValue {
    QString address1;
    QString address2;
    QString city;
    std::optional<QString> state;
    QString zip;

    bool operator==(const AddressInputValue&) const = default;
};

} // namespace ferrolyn
