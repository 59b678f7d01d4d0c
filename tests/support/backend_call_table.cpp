#include "support/backend_call_table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

using namespace Qt::StringLiterals;

#include <stdexcept>

namespace ferrolyn::test {

namespace {

QString typeName(const Json& value)
{
    switch (value.type()) {
    case Json::value_t::null:
        return QStringLiteral("null");
    case Json::value_t::boolean:
        return QStringLiteral("boolean");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
        return QStringLiteral("integer");
    case Json::value_t::number_float:
        return QStringLiteral("number");
    case Json::value_t::string:
        return QStringLiteral("text");
    case Json::value_t::array:
        return QStringLiteral("array");
    case Json::value_t::object:
        return QStringLiteral("object");
    default:
        return QStringLiteral("other");
    }
}

// "text|null", "integer?" -> the allowed type names; `optional` when "?" ends it.
QStringList allowedTypes(QString shape, bool* optional)
{
    *optional = shape.endsWith(QLatin1Char('?'));
    if (*optional)
        shape.chop(1);
    QStringList types = shape.split(QLatin1Char('|'));
    if (types.contains(QStringLiteral("number")))
        types << QStringLiteral("integer");
    return types;
}

// A nested object or list may be left out when its key ends with "?" ("order_level?": {...}).
std::string shapeKeyName(const std::string& key)
{
    return !key.empty() && key.back() == '?' ? key.substr(0, key.size() - 1) : key;
}

// Whether the shape entry (`key`: `type`) may be left out of a request.
bool optionalShapeKey(const std::string& key, const Json& type)
{
    bool optional = false;
    if (type.is_string())
        allowedTypes(fromStd(type.get<std::string>()), &optional);
    return optional || (!key.empty() && key.back() == '?');
}

} // namespace

std::vector<BackendCallRow> backendCallTable(const QString& area)
{
    const QDir dir(QStringLiteral(FERROLYN_TEST_DATA_DIR) + QStringLiteral("/backend_calls"));
    const QStringList files = area.isEmpty() ? dir.entryList({QStringLiteral("*.json")}, QDir::Files, QDir::Name)
                                             : QStringList{area + QStringLiteral(".json")};
    std::vector<BackendCallRow> rows;
    for (const QString& name : files) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            throw std::runtime_error("the table of backend calls cannot be read: " + name.toStdString());
        const Json table = Json::parse(file.readAll().toStdString());
        const QString fileArea = QFileInfo(name).completeBaseName();
        for (const Json& r : table.at("calls"))
            rows.push_back({jsonString(r, "name"), jsonString(r, "method"), jsonString(r, "path"), jsonString(r, "as"),
                            r.value("request", Json()), r.value("reply", Json::array()), r.value("sample", Json()),
                            r.value("query", Json::object()), fileArea});
    }
    return rows;
}

const BackendCallRow& backendCallRow(const QString& name)
{
    static const std::vector<BackendCallRow> rows = [] {
        std::vector<BackendCallRow> all = backendCallTable();
        QSet<QString> seen;
        for (const BackendCallRow& row : all)
            if (!seen.contains(row.name))
                seen.insert(row.name);
            else
                throw std::runtime_error("two calls in the table are named " + row.name.toStdString());
        return all;
    }();
    for (const BackendCallRow& row : rows)
        if (row.name == name)
            return row;
    throw std::runtime_error("no such call in the table: " + name.toStdString());
}

Json sampleRequest(const QString& name, const Json& given)
{
    Json body = backendCallRow(name).sample;
    body.update(given);
    return body;
}

namespace {

// The differences of `body` from `shape` (key -> type name, or a nested shape: an
// object for an object, a one-object list for a list of such objects), each
// key named under `prefix`.
void objectMismatches(const Json& shape, const Json& body, const QString& prefix, QStringList& out)
{
    // "*": the type of any further keys the object may hold.
    const auto further = shape.find("*");
    for (auto it = body.begin(); it != body.end(); ++it) {
        if (shape.contains(it.key()) || shape.contains(it.key() + '?'))
            continue;
        bool optional = false;
        if (further == shape.end() || !further->is_string())
            out << QStringLiteral("\"%1%2\" is not the call's").arg(prefix, fromStd(it.key()));
        else if (const QStringList types = allowedTypes(fromStd(further->get<std::string>()), &optional);
                 !types.contains(typeName(it.value())))
            out << QStringLiteral("\"%1%2\" is %3, not %4").arg(prefix, fromStd(it.key()), typeName(it.value()), types.join(u'|'));
    }
    for (auto it = shape.begin(); it != shape.end(); ++it) {
        if (it.key() == "*")
            continue;
        const std::string name = shapeKeyName(it.key());
        const QString key = prefix + fromStd(name);
        const auto given = body.find(name);
        if (it.value().is_object() || it.value().is_array()) {
            const bool list = it.value().is_array();
            if (given == body.end()) {
                if (!optionalShapeKey(it.key(), it.value()))
                    out << QStringLiteral("\"%1\" is missing").arg(key);
            } else if (list && given->is_array()) {
                for (std::size_t i = 0; i < given->size(); ++i) {
                    if ((*given)[i].is_object())
                        objectMismatches(it.value().at(0), (*given)[i], key + QStringLiteral("[%1].").arg(i), out);
                    else
                        out << QStringLiteral("\"%1[%2]\" is %3, not object").arg(key).arg(i).arg(typeName((*given)[i]));
                }
            } else if (!list && given->is_object()) {
                objectMismatches(it.value(), *given, key + u'.', out);
            } else {
                out << QStringLiteral("\"%1\" is %2, not %3").arg(key, typeName(*given), list ? u"array"_s : u"object"_s);
            }
            continue;
        }
        bool optional = false;
        const QStringList types = allowedTypes(fromStd(it.value().get<std::string>()), &optional);
        if (given == body.end()) {
            if (!optional)
                out << QStringLiteral("\"%1\" is missing").arg(key);
        } else if (!types.contains(typeName(*given))) {
            out << QStringLiteral("\"%1\" is %2, not %3").arg(key, typeName(*given), types.join(u'|'));
        }
    }
}

} // namespace

QString requestMismatch(const BackendCallRow& row, const Json& body)
{
    if (row.request.is_null())
        return body.is_null() ? QString() : QStringLiteral("a body where the call has none");
    bool optional = false;
    if (row.request.size() == 1 && row.request.contains("body")) {
        const QStringList types = allowedTypes(jsonString(row.request, "body"), &optional);
        return types.contains(typeName(body)) ? QString() : QStringLiteral("the body is %1").arg(typeName(body));
    }
    QStringList out;
    if (row.request.is_array()) {
        // A list of objects each with the keys of the row's one object.
        if (!body.is_array())
            return QStringLiteral("the body is %1, not array").arg(typeName(body));
        for (std::size_t i = 0; i < body.size(); ++i)
            if (body[i].is_object())
                objectMismatches(row.request.at(0), body[i], QStringLiteral("[%1].").arg(i), out);
            else
                out << QStringLiteral("\"[%1]\" is %2, not object").arg(i).arg(typeName(body[i]));
        return out.join(QStringLiteral("; "));
    }
    if (!body.is_object())
        return QStringLiteral("the body is %1, not an object").arg(typeName(body));
    objectMismatches(row.request, body, QString(), out);
    return out.join(QStringLiteral("; "));
}

QString replyMismatch(const BackendCallRow& row, const Json& reply)
{
    // "string": a JSON-encoded text that is not empty.
    if (row.reply == Json("string"))
        return reply.is_string() && !reply.get_ref<const std::string&>().empty() ? QString()
                                                                                 : QStringLiteral("the reply is not a JSON text");
    if (row.reply.is_string())
        return typeName(reply) == fromStd(row.reply.get<std::string>()) ? QString()
                                                                          : QStringLiteral("the reply is %1").arg(typeName(reply));
    QStringList out;
    for (const Json& key : row.reply)
        if (!reply.is_object() || !reply.contains(key.get<std::string>()))
            out << QStringLiteral("no \"%1\" in the reply").arg(fromStd(key.get<std::string>()));
    return out.join(QStringLiteral("; "));
}

QString filledPath(QString path, const QHash<QString, QString>& values)
{
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        path.replace(u'{' + it.key() + u'}', it.value());
    return path;
}

QStringList requiredRequestKeys(const BackendCallRow& row)
{
    QStringList keys;
    if (!row.request.is_object() || row.request.contains("body"))
        return keys;
    for (auto it = row.request.begin(); it != row.request.end(); ++it)
        if (!optionalShapeKey(it.key(), it.value()))
            keys << fromStd(it.key());
    return keys;
}

namespace {

// Adds to `out` one request per required key of `shape` within `node`, a part of
// `whole` reached by `place` (a JSON pointer); `name` is the key's shown place.
void withoutEachKey(const Json& shape, const Json& node, const Json& whole, const std::string& place, const QString& name,
                    std::vector<RequestWithoutKey>& out)
{
    if (!shape.is_object() || !node.is_object())
        return;
    for (auto it = shape.begin(); it != shape.end(); ++it) {
        const std::string member = shapeKeyName(it.key());
        const QString key = name + fromStd(member);
        const std::string keyPlace = place + '/' + member;
        if (!optionalShapeKey(it.key(), it.value()) && node.contains(member)) {
            Json without = whole;
            without.at(Json::json_pointer(place)).erase(member);
            out.push_back({key, std::move(without)});
        }
        const auto given = node.find(member);
        if (given == node.end())
            continue;
        if (it.value().is_object())
            withoutEachKey(it.value(), *given, whole, keyPlace, key + u'.', out);
        else if (it.value().is_array() && !it.value().empty() && given->is_array() && !given->empty())
            withoutEachKey(it.value().at(0), given->at(0), whole, keyPlace + "/0", key + QStringLiteral("[0]."), out);
    }
}

} // namespace

std::vector<RequestWithoutKey> requestsWithoutEachKey(const BackendCallRow& row, const Json& body)
{
    std::vector<RequestWithoutKey> out;
    if (row.request.is_array() && !row.request.empty() && body.is_array() && !body.empty())
        withoutEachKey(row.request.at(0), body.at(0), body, "/0", QStringLiteral("[0]."), out);
    if (!row.request.is_object() || row.request.contains("body"))
        return out;
    withoutEachKey(row.request, body, body, std::string(), QString(), out);
    return out;
}

} // namespace ferrolyn::test
