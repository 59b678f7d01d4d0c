/*
 * Parses, prints and reads Json values without throwing on malformed text or missing fields.
 * Parsing first scans the bracket depth, then runs nlohmann's parser, and the QString overloads go
 * through UTF-8 bytes. The field readers look a key up in an object and report absence by a
 * fallback or nullopt.
 */
#include "core/utils/json.h"

#include <cmath>

#include "core/utils/number_text.h"

// Pairs with the extern template declaration in json.h; without this one definition, units using
// those members would fail to link.
template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace ferrolyn {

bool jsonNestingWithin(const char* begin, const char* end, int maxDepth)
{
    int depth = 0;
    bool inString = false;
    for (const char* p = begin; p < end; ++p) {
        const char c = *p;
        if (inString) {
            // Skips the escaped byte, so the quote in \" does not end the string.
            if (c == '\\')
                ++p;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With maxDepth 2, "[[1]]" passes and the third bracket of "[[[" fails. Mismatched
            // brackets are left to the parser.
            if (++depth > maxDepth)
                return false;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return true;
}

std::optional<Json> tryParseJson(const QByteArray& text)
{
    // Runs before the parse, so text nested too deeply never becomes a value.
    if (!jsonNestingWithin(text.constBegin(), text.constEnd()))
        return std::nullopt;
    Json parsed = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
    if (parsed.is_discarded())
        return std::nullopt;
    return parsed;
}

std::optional<Json> tryParseJson(const QString& text)
{
    return tryParseJson(text.toUtf8());
}

QByteArray dumpJson(const Json& value)
{
    const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QString dumpJsonString(const Json& value)
{
    return QString::fromUtf8(dumpJson(value));
}

QString jsonString(const Json& object, const char* key, const QString& fallback)
{
    if (!object.is_object())
        return fallback;
    auto it = object.find(key);
    // No conversion: a number under the key gives the fallback, whereas jsonNumber also accepts
    // numeric text.
    if (it == object.end() || !it->is_string())
        return fallback;
    return fromStd(it->get_ref<const std::string&>());
}

std::optional<double> jsonNumber(const Json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    auto it = object.find(key);
    if (it == object.end())
        return std::nullopt;
    return jsonToNumber(*it);
}

std::optional<bool> jsonBool(const Json& object, const char* key)
{
    if (!object.is_object())
        return std::nullopt;
    auto it = object.find(key);
    if (it == object.end() || !it->is_boolean())
        return std::nullopt;
    return it->get<bool>();
}

QString jsonToText(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::string:
        return fromStd(value.get_ref<const std::string&>());
    case Json::value_t::boolean:
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    case Json::value_t::number_integer:
        // Integers avoid double, so 64-bit values keep every digit.
        return QString::number(value.get<qint64>());
    case Json::value_t::number_unsigned:
        return QString::number(value.get<quint64>());
    case Json::value_t::number_float:
        return realText(value.get<double>());
    case Json::value_t::null:
    case Json::value_t::discarded:
        return QString();
    default:
        return dumpJsonString(value);
    }
}

std::optional<double> jsonToNumber(const Json& value)
{
    if (value.is_number())
        return value.get<double>();
    if (value.is_string()) {
        bool ok = false;
        const double d = fromStd(value.get_ref<const std::string&>()).trimmed().toDouble(&ok);
        if (ok && std::isfinite(d))
            return d;
    }
    return std::nullopt;
}

} // namespace ferrolyn
