#pragma once

// The lenient readers every admin row uses (defined in admin_service.cpp):
// an absent or null member reads as its fallback, a member of the wrong kind
// fails the whole read with std::runtime_error.

#include "core/utils/json.h"

#include <optional>

namespace ferrolyn::admin_service_detail {

[[noreturn]] void wrongKind(const char* key);
const Json* memberOf(const Json& row, const char* key);
QString textOf(const Json& row, const char* key);
std::optional<QString> optionalTextOf(const Json& row, const char* key);
// Any JSON kind as its text.
QString anyTextOf(const Json& row, const char* key);
bool flagOf(const Json& row, const char* key, bool fallback);
bool exactlyTrue(const Json& row, const char* key);
std::optional<double> realOf(const Json& row, const char* key);
// The reply's "message" text, else `fallback`.
QString messageOr(const Json& reply, const QString& fallback);
Json objectOrEmpty(const Json& reply);

} // namespace ferrolyn::admin_service_detail
