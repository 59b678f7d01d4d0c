#pragma once

// A quick reader for whole JSON documents that builds the same Json value
// (same types, same key order, a later duplicate key's value at the first
// one's place) as nlohmann's parser. It gives up (nullopt) on anything it
// does not take exactly as nlohmann does: a syntax error, a byte-order mark,
// invalid UTF-8, an unpaired surrogate escape, a number out of double range
// or very deep nesting. The caller then hands the text to nlohmann's parser,
// which decides; `parseJsonDocument` does both.

#include "core/utils/json.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace ferrolyn {

// A number as nlohmann's parser types it.
struct JsonNumber {
    enum class Kind { integer, unsignedInteger, real };
    Kind kind = Kind::integer;
    std::int64_t integer = 0;
    std::uint64_t unsignedInteger = 0;
    double real = 0;
};

// A cursor over JSON text with readers of its parts that accept exactly what
// nlohmann's parser accepts (each returns false otherwise, leaving the cursor
// anywhere).
class JsonScanner {
public:
    JsonScanner(const char* begin, const char* end) : m_p(begin), m_end(end) {}

    void skipSpace()
    {
        // Most values follow their separator at once.
        if (m_p < m_end && static_cast<unsigned char>(*m_p) > ' ')
            return;
        skipMoreSpace();
    }
    bool literal(const char* word, std::size_t size);
    // The text after an opening quote, up to and past the closing one.
    bool string(std::string& out);
    bool number(JsonNumber& out);
    // Any one value (the value of a list item's member, for the nesting limit).
    bool value(Json& out);

    const char* m_p;
    const char* m_end;

private:
    void skipMoreSpace();
    long hex4();
    static void appendUtf8(std::string& out, std::uint32_t cp);
    std::size_t utf8Sequence() const;
    bool escape(std::string& out);
};

// Called with each item of a top-level list as soon as it is read, so that
// work on an item (normalising a row) runs while its memory is fresh.
using JsonItemHook = std::function<void(Json&)>;

std::optional<Json> parseJsonFast(const char* begin, const char* end, const JsonItemHook& onTopLevelItem = {});

// parseJsonFast, else nlohmann's parser; a discarded value when the text is
// not JSON (as Json::parse(begin, end, nullptr, false)). The hook sees every
// item of a top-level list either way.
Json parseJsonDocument(const char* begin, const char* end, const JsonItemHook& onTopLevelItem = {});

} // namespace ferrolyn
