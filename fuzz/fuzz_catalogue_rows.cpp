// The catalogue row reader against the general path the app falls back to.
// The input is the decompressed text itself, read in place (no copy, no
// terminator), so a read past its end is caught. Whenever ProductRows::read
// takes the text, raw or normalised, its rows must be those of the nesting
// check, parseJsonDocument and ProductRows::fromJson (objects only, in
// order, same keys in the same order, same values of the same kinds), and
// the parse must be nlohmann's own. A declined text needs nothing.

#include "features/auth_onboarding/catalogue_row.h"

#include "core/utils/fast_json.h"
#include "core/utils/json.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

using namespace ferrolyn;

namespace {

const char* kindName(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::number_integer: return "integer";
    case Json::value_t::number_unsigned: return "unsigned";
    case Json::value_t::number_float: return "float";
    default: return value.type_name();
    }
}

std::string text(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Where `got` first differs from `want`, with the two values there; none when
// they are the same (types and key order included, -0.0 apart from 0.0).
std::optional<std::string> difference(const Json& got, const Json& want, const std::string& at = "$")
{
    const auto here = [&](const std::string& what) {
        return at + ": " + what + "\n  got  " + text(got) + "\n  want " + text(want);
    };
    if (got.type() != want.type())
        return here(std::string(kindName(got)) + " vs " + kindName(want));
    switch (got.type()) {
    case Json::value_t::object: {
        if (got.size() != want.size())
            return here("member count " + std::to_string(got.size()) + " vs " + std::to_string(want.size()));
        auto g = got.begin();
        auto w = want.begin();
        for (; g != got.end(); ++g, ++w) {
            const std::string inner = at + "." + Json(g.key()).dump(-1, ' ', false, Json::error_handler_t::replace);
            if (g.key() != w.key())
                return here("key " + inner + " vs " + Json(w.key()).dump(-1, ' ', false, Json::error_handler_t::replace));
            if (auto d = difference(g.value(), w.value(), inner))
                return d;
        }
        return std::nullopt;
    }
    case Json::value_t::array: {
        if (got.size() != want.size())
            return here("item count " + std::to_string(got.size()) + " vs " + std::to_string(want.size()));
        for (std::size_t i = 0; i < got.size(); ++i) {
            if (auto d = difference(got[i], want[i], at + "[" + std::to_string(i) + "]"))
                return d;
        }
        return std::nullopt;
    }
    case Json::value_t::number_float:
        if (got != want || std::signbit(got.get<double>()) != std::signbit(want.get<double>()))
            return here("value");
        return std::nullopt;
    default:
        if (got != want)
            return here("value");
        return std::nullopt;
    }
}

[[noreturn]] void fail(const std::string& what)
{
    std::fprintf(stderr, "catalogue rows: %s\n", what.c_str());
    std::abort();
}

void check(const std::optional<std::string>& diff, const std::string& what)
{
    if (diff)
        fail(what + " differ at " + *diff);
}

// The reader's rows against the general path's objects; `perRow` holds each
// row as parsed, or normalised on its own (free of state carried between
// rows).
void compareRows(const ProductRows& got, const ProductRows& general, const std::vector<Json>& perRow,
                 const char* form)
{
    if (got.size() != general.size())
        fail(std::string(form) + " rows: " + std::to_string(got.size()) + " read, "
             + std::to_string(general.size()) + " on the general path");
    for (std::size_t i = 0; i < got.size(); ++i) {
        const CatalogueRow& row = got[i];
        const Json json = row.toJson();
        const std::string name = std::string(form) + " row " + std::to_string(i);
        check(difference(json, general[i].toJson()), name + " and the general path");
        check(difference(json, perRow[i]), name + " and the row on its own");
        for (std::size_t j = 0; j < row.size(); ++j) {
            if (row.textAt(j) != jsonToText(row.valueAt(j)) || row.isNullAt(j) != row.valueAt(j).is_null())
                fail(name + ": the text or null test of member " + std::string(row.keyAt(j))
                     + " is not that of its value " + text(row.valueAt(j)));
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 65536)
        return -1;
    const char* begin = reinterpret_cast<const char*>(data);
    const char* end = begin + size;
    const std::optional<ProductRows> raw = ProductRows::read(begin, end, false);
    const std::optional<ProductRows> normalised = ProductRows::read(begin, end, true);
    if (raw.has_value() != normalised.has_value())
        fail(raw ? "read takes the text raw but declines it normalised" : "read takes the text only normalised");
    if (!raw)
        return 0;

    // The general path, as the catalogue pipeline takes it.
    if (!jsonNestingWithin(begin, end))
        fail("read took a text the general path rejects as nested too deep");
    Json document = parseJsonDocument(begin, end);
    if (document.is_discarded())
        fail("read took a text the general path does not read as JSON");
    if (!document.is_array())
        fail(std::string("read took a ") + kindName(document) + ", not a list");
    // Both readers must agree with nlohmann's own parse.
    check(difference(document, Json::parse(begin, end, nullptr, false)), "parseJsonDocument and nlohmann's parse");
    std::vector<Json> rows;
    for (Json& item : document) {
        if (item.is_object())
            rows.push_back(std::move(item));
    }

    compareRows(*raw, ProductRows::fromJson(rows, false), rows, "raw");
    std::vector<Json> alone;
    alone.reserve(rows.size());
    for (const Json& row : rows)
        alone.push_back(ProductRows::fromJson({row}, true)[0].toJson());
    compareRows(*normalised, ProductRows::fromJson(rows, true), alone, "normalised");
    return 0;
}
