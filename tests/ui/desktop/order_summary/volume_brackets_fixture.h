#pragma once

// The weight brackets the order summary tests price against.

#include "features/purchase_order/models/create_po_line.h"

#include <optional>
#include <vector>

namespace ferrolyn::test {

inline std::vector<WeightBracket> volumeBrackets()
{
    return {{500, 1999}, {2000, 4999}, {5000, 9999}, {10000, 19999}, {20000, 39999}, {40000, std::nullopt}};
}

} // namespace ferrolyn::test
