#pragma once

// Reading fields of backend replies in tests.

#include "core/utils/json.h"

#include <QString>

namespace ferrolyn::test {

// The field `key` of `object` as text (numbers and booleans written out);
// empty when `object` is no object or has no such field.
inline QString textOf(const Json& object, const char* key)
{
    return object.is_object() ? jsonToText(object.value(key, Json())) : QString();
}

// The number `key` of `object`; 0 when it is no number or absent.
inline double numberOf(const Json& object, const char* key)
{
    const Json value = object.is_object() ? object.value(key, Json()) : Json();
    return value.is_number() ? value.get<double>() : 0;
}

// Whether a catalogue row is marked a safe product code (true or 1).
inline bool marksSafeProductCode(const Json& row)
{
    const auto safe = row.find("is_safe_product_code");
    return safe != row.end() && (safe->is_boolean() ? safe->get<bool>() : (safe->is_number() && safe->get<double>() == 1));
}

} // namespace ferrolyn::test
