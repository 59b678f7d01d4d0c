#pragma once

// A quick reader for whole JSON documents that builds the same Json value
// (same types, same key order, a later duplicate key's value at the first
// one's place) as nlohmann's parser. It gives up (nullopt) on anything it
// does not take exactly as nlohmann does: a syntax error, a byte-order mark,
// invalid UTF-8, an unpaired surrogate escape, a number out of double range
// or very deep nesting. The caller then hands the text to nlohmann's parser,
// which decides; `parseJsonDocument` does both.

#include "core/utils/json.h"

#include <functional>
#include <optional>

namespace ferrolyn {

// Called with each item of a top-level list as soon as it is read, so that
// work on an item (normalising a row) runs while its memory is fresh.
using JsonItemHook = std::function<void(Json&)>;

std::optional<Json> parseJsonFast(const char* begin, const char* end, const JsonItemHook& onTopLevelItem = {});

// parseJsonFast, else nlohmann's parser; a discarded value when the text is
// not JSON (as Json::parse(begin, end, nullptr, false)). The hook sees every
// item of a top-level list either way.
Json parseJsonDocument(const char* begin, const char* end, const JsonItemHook& onTopLevelItem = {});

} // namespace ferrolyn
