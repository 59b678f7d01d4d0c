/*
 * Reads single values out of backend JSON rows. The keyed readers look their value up through
 * find(), so an absent key, a null and a row that is no object look the same to them. They then
 * part ways on a wrong type: text, integer and number readers throw PoRowTypeError, while the
 * lenient, flag and date readers fall back to 0, false or the epoch.
 */
#include "features/purchase_order/utils/po_json_read.h"

#include "core/utils/number_text.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>
#include <string>

namespace ferrolyn {

PoRowTypeError::PoRowTypeError(const char* key, const char* expected)
    : std::invalid_argument(std::string("\"") + key + "\" must be " + expected)
{
}

namespace po_read {

namespace {

// The pointer refers into `row` and is valid only as long as that row lives unchanged.
const Json* find(const Json& row, const char* key)
{
    if (!row.is_object())
        return nullptr;
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return nullptr;
    return &*it;
}

} // namespace

QString shortestText(const Json& value)
{
    if (value.is_string())
        return fromStd(value.get<std::string>());
    if (value.is_number_integer())
        return QString::number(value.get<qint64>());
    if (value.is_number_unsigned())
        return QString::number(value.get<quint64>());
    if (value.is_number_float())
        return realText(value.get<double>());
    if (value.is_boolean())
        return value.get<bool>() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.is_null())
        return QString();
    return dumpJsonString(value);
}

QString text(const Json& row, const char* key, const QString& fallback)
{
    const Json* v = find(row, key);
    if (!v)
        return fallback;
    if (!v->is_string())
        throw PoRowTypeError(key, "a text");
    return fromStd(v->get<std::string>());
}

// The lookup here only tells "none" from "present"; a present value of another type still throws,
// from text().
std::optional<QString> optText(const Json& row, const char* key)
{
    if (!find(row, key))
        return std::nullopt;
    return text(row, key);
}

QString textForm(const Json& row, const char* key, const QString& fallback)
{
    const Json* v = find(row, key);
    return v ? shortestText(*v) : fallback;
}

std::optional<QString> optTextForm(const Json& row, const char* key)
{
    const Json* v = find(row, key);
    if (!v)
        return std::nullopt;
    return shortestText(*v);
}

std::optional<qint64> optInt(const Json& row, const char* key)
{
    const Json* v = find(row, key);
    if (!v)
        return std::nullopt;
    // The test is on the stored JSON type, not on the value: 3 passes, but 3.0 is parsed as a
    // float and throws.
    if (v->is_number_integer() || v->is_number_unsigned())
        return v->get<qint64>();
    throw PoRowTypeError(key, "an integer");
}

std::optional<double> optNumber(const Json& row, const char* key)
{
    const Json* v = find(row, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        throw PoRowTypeError(key, "a number");
    return v->get<double>();
}

double lenientNumber(const Json& value)
{
    if (value.is_number())
        return std::isfinite(value.get<double>()) ? value.get<double>() : 0.0;
    if (!value.is_string())
        return 0.0;
    // The whole text must be a number: " 12.", ".5" and "1e3" pass, while "1,200", "12 ft" and
    // "nan" give 0.
    static const QRegularExpression re(QStringLiteral(R"(^\s*[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?\s*$)"));
    const QString s = fromStd(value.get<std::string>());
    if (!re.match(s).hasMatch())
        return 0.0;
    bool ok = false;
    const double d = s.trimmed().toDouble(&ok);
    // A text can fit the pattern and still be too large for a double, such as "1e999"; that gives
    // 0 too.
    return ok && std::isfinite(d) ? d : 0.0;
}

double lenientNumber(const Json& row, const char* key)
{
    const Json* v = find(row, key);
    return v ? lenientNumber(*v) : 0.0;
}

bool flag(const Json& row, const char* key)
{
    const Json* v = find(row, key);
    if (!v)
        return false;
    if (v->is_boolean())
        return v->get<bool>();
    // Numbers other than 1 are false, and so is the text "1".
    return v->is_number() && v->get<double>() == 1.0;
}

bool strictTrue(const Json& row, const char* key)
{
    const Json* v = find(row, key);
    return v && v->is_boolean() && v->get<bool>();
}

QDateTime draftDate(const Json& value)
{
    const QDateTime epoch = QDateTime::fromSecsSinceEpoch(0, Qt::UTC).toLocalTime();
    if (!value.is_string())
        return epoch;
    QString s = fromStd(value.get<std::string>());
    if (s.isEmpty())
        return epoch;
    // Only the first blank is replaced, so "2026-06-01 14:30:00" becomes "2026-06-01T14:30:00"
    // and, having no zone, gets a "Z" below.
    const auto blank = s.indexOf(QLatin1Char(' '));
    if (blank >= 0)
        s[blank] = QLatin1Char('T');
    static const QRegularExpression zone(QStringLiteral(R"((Z|[+-]\d{2}:?\d{2})$)"));
    // A zone can only follow a time: a bare date stays local midnight.
    const bool hasTime = s.contains(QLatin1Char('T'));
    const QString withZone = zone.match(s).hasMatch() || !hasTime ? s : s + QLatin1Char('Z');
    if (auto parsed = parseIsoDateTime(withZone))
        return *parsed;
    // Second chance for a text that the added "Z" made unreadable: it is tried again without it.
    if (auto parsed = parseIsoDateTime(s))
        return *parsed;
    return epoch;
}

// The text carries no zone, which draftDate() reads as UTC, so a written value comes back as the
// same instant, less any fraction of a second.
QString draftDateText(const QDateTime& value)
{
    return value.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

} // namespace po_read

} // namespace ferrolyn
