#pragma once

// Readers of the members of an admin reply row, for the rules the payment
// and deposit tools share.

#include "core/utils/json.h"

#include <optional>

namespace ferrolyn {

// The text of `key`, none when missing or null; throws std::runtime_error
// when it holds another kind.
std::optional<QString> adminOptionalText(const Json& row, const char* key);
// As above, the empty text when missing or null.
QString adminStrictText(const Json& row, const char* key);
// True for the JSON true or the number 1.
bool adminFlag(const Json& row, const char* key);

} // namespace ferrolyn
