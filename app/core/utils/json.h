#pragma once

// The app's one JSON type. Key order is kept: it is observable in payloads,
// files and row comparisons. QString converts to and from JSON strings here.

#include <nlohmann/json.hpp>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>
#include <string>

// The JSON type's own (non-template) members are compiled once, in json.cpp,
// instead of in every unit that uses them.
extern template class nlohmann::basic_json<nlohmann::ordered_map>;

namespace ferrolyn {

using Json = nlohmann::ordered_json;

inline std::string toStd(const QString& s)
{
    const QByteArray utf8 = s.toUtf8();
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

inline QString fromStd(const std::string& s)
{
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Deepest nesting of arrays and objects that parsing accepts: the JSON type
// copies and compares recursively, so deeper input could exhaust the stack.
inline constexpr int kMaxJsonDepth = 64;

// True when no array or object in `text` sits deeper than `maxDepth`
// (brackets inside strings do not count). A scan; it does not validate.
bool jsonNestingWithin(const char* begin, const char* end, int maxDepth = kMaxJsonDepth);

// Parses JSON text; nullopt when it is not valid JSON or nests deeper than
// kMaxJsonDepth.
std::optional<Json> tryParseJson(const QByteArray& text);
std::optional<Json> tryParseJson(const QString& text);

// Compact JSON text. Invalid UTF-8 inside strings is replaced, never thrown.
QByteArray dumpJson(const Json& value);
QString dumpJsonString(const Json& value);

// Field access on raw maps: a missing key, null or wrong type gives the fallback.
QString jsonString(const Json& object, const char* key, const QString& fallback = QString());
std::optional<double> jsonNumber(const Json& object, const char* key);
std::optional<bool> jsonBool(const Json& object, const char* key);

// A value's text as the backend's clients print it: strings as they are,
// numbers and booleans as text, null or missing as empty.
QString jsonToText(const Json& value);

// A number that may arrive as a number or as numeric text ("12.5").
std::optional<double> jsonToNumber(const Json& value);

} // namespace ferrolyn

namespace nlohmann {
template <>
struct adl_serializer<QString> {
    static void to_json(ordered_json& j, const QString& s) { j = ferrolyn::toStd(s); }
    static void to_json(json& j, const QString& s) { j = ferrolyn::toStd(s); }
    template <typename BasicJson>
    static void from_json(const BasicJson& j, QString& s)
    {
        s = ferrolyn::fromStd(j.template get<std::string>());
    }
};
template <>
struct adl_serializer<QStringList> {
    template <typename BasicJson>
    static void to_json(BasicJson& j, const QStringList& list)
    {
        j = BasicJson::array();
        for (const auto& s : list)
            j.push_back(ferrolyn::toStd(s));
    }
    template <typename BasicJson>
    static void from_json(const BasicJson& j, QStringList& list)
    {
        list.clear();
        for (const auto& item : j)
            list.push_back(ferrolyn::fromStd(item.template get<std::string>()));
    }
};
} // namespace nlohmann
