/*
 * Turns the text an admin types into checked draft rows, and reference data into multiplier
 * brackets. A cell is first parsed into a value, a refusal or neither; the validators then take
 * the whole list of drafts and return one error map per row, in the same order, where an empty map
 * means the row has no errors. Cell messages must be written before the range check, because that
 * check reads them. The bracket and cutoff time helpers do not depend on the validators.
 */
#include "features/admin/catalog/checkout_config_rules.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace ferrolyn::admin_checkout {

namespace checkout_rules_detail {

// A missing key gives the fallback. With nullIsFallback set, null and text that is not a number
// give it too; without it such text gives 0. A number sent as text, such as " 12.5 ", is read as
// 12.5.
double numberOf(const Json& object, const char* key, double fallback, bool nullIsFallback)
{
    const auto it = object.find(key);
    if (it == object.end() || (nullIsFallback && it->is_null()))
        return fallback;
    if (it->is_number())
        return it->get<double>();
    bool ok = false;
    const double value = jsonToText(*it).trimmed().toDouble(&ok);
    return ok ? value : (nullIsFallback ? fallback : 0);
}

// Needs out to hold one entry per draft, with the cell errors already in it. Bounds are whole
// numbers and inclusive, so each row must start exactly one above the maximum of the row before:
// after 1-100 the next minimum is 101, and both 100 (overlap) and 105 (gap) get "Value should be
// 101".
template <typename Draft, typename MinOf, typename MaxOf>
void checkRange(std::vector<RowErrors>& out, const std::vector<Draft>& drafts, const QString& minKey, const QString& maxKey,
                MinOf minOf, MaxOf maxOf)
{
    for (size_t i = 0; i < drafts.size(); ++i) {
        RowErrors& errors = out[i];
        const std::optional<qint64> min = minOf(drafts[i]).value;
        const std::optional<qint64> max = maxOf(drafts[i]).value;
        bool rangeWrong = false;
        // Equal bounds are refused as well. A missing bound skips this test, which is what lets an
        // open last bracket pass.
        if (min && max && *min >= *max) {
            errors[minKey] = QStringLiteral("Min must be less than Max");
            errors[maxKey] = QStringLiteral("Max must be greater than Min");
            rangeWrong = true;
        }
        // A minimum that already carries a message keeps it, so the neighbour check never replaces
        // the more direct error. The lookup uses count because operator[] would insert an empty
        // entry, and hasAnyRowError counts entries, not texts.
        if (i > 0 && !rangeWrong && min && !errors.count(minKey)) {
            const std::optional<qint64> previousMax = maxOf(drafts[i - 1]).value;
            if (previousMax && *min != *previousMax + 1)
                errors[minKey] = QStringLiteral("Value should be ") + QString::number(*previousMax + 1);
        }
    }
}

// The cell's refusal, else "required" when it is empty and must not be.
void cellError(RowErrors& errors, const QString& key, const QString& refusal, bool empty, bool required)
{
    // A refused cell has no value either, so the refusal is tested first; otherwise "12.5" in a
    // whole-number cell would be reported as a missing field.
    if (!refusal.isEmpty())
        errors[key] = refusal;
    else if (empty && required)
        errors[key] = kRequired;
}

} // namespace checkout_rules_detail

using namespace checkout_rules_detail;

IntCell parseIntCell(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Commas must split the number into full groups of three: "1,250" and "12,500" pass, "12,50"
    // and "1250,000" do not.
    static const QRegularExpression plain(QStringLiteral("^\\d+$"));
    static const QRegularExpression grouped(QStringLiteral("^\\d{1,3}(,\\d{3})+$"));
    if (!plain.match(trimmed).hasMatch() && !grouped.match(trimmed).hasMatch())
        return {std::nullopt, kWholeNumberOnly};
    bool ok = false;
    // The pattern does not limit the length, so digits beyond the 64-bit range only fail here and
    // get the same refusal.
    const qint64 value = QString(trimmed).remove(QLatin1Char(',')).toLongLong(&ok);
    if (!ok)
        return {std::nullopt, kWholeNumberOnly};
    return {value, QString()};
}

DecimalCell parseDecimalCell(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return {};
    // Allows a point at either end, so "2." and ".5" are values, while a lone ".", a sign, a comma
    // or an exponent is refused.
    static const QRegularExpression decimal(QStringLiteral("^(\\d+(\\.\\d*)?|\\.\\d+)$"));
    if (!decimal.match(trimmed).hasMatch())
        return {std::nullopt, kDecimalOnly};
    // Several hundred digits match the pattern but overflow to infinity, which the next test turns
    // into a refusal.
    const double value = trimmed.toDouble();
    if (!std::isfinite(value))
        return {std::nullopt, kDecimalOnly};
    return {value, QString()};
}

std::vector<RowErrors> validateToleranceRows(const std::vector<ToleranceDraft>& drafts)
{
    std::vector<RowErrors> out(drafts.size());
    for (size_t i = 0; i < drafts.size(); ++i) {
        const ToleranceDraft& d = drafts[i];
        cellError(out[i], QStringLiteral("min"), d.min.error, !d.min.value, true);
        cellError(out[i], QStringLiteral("max"), d.max.error, !d.max.value, true);
        // The first row may leave its tolerance empty.
        cellError(out[i], QStringLiteral("tolerance"), d.tolerance.error, !d.tolerance.value, i > 0);
    }
    // Runs after the loop, since it looks at the messages the loop has stored and at the previous
    // row.
    checkRange(out, drafts, QStringLiteral("min"), QStringLiteral("max"), [](const ToleranceDraft& d) { return d.min; },
               [](const ToleranceDraft& d) { return d.max; });
    return out;
}

std::vector<RowErrors> validateMultiplierRows(const std::vector<MultiplierDraft>& drafts)
{
    std::vector<RowErrors> out(drafts.size());
    for (size_t i = 0; i < drafts.size(); ++i) {
        const MultiplierDraft& d = drafts[i];
        // A single row is both first and last, so it may leave its maximum empty too.
        const bool last = i + 1 == drafts.size();
        cellError(out[i], QStringLiteral("min_weight"), d.minWeight.error, !d.minWeight.value, true);
        // The last bracket is open upwards when its maximum is left empty.
        cellError(out[i], QStringLiteral("max_weight"), d.maxWeight.error, !d.maxWeight.value, !last);
        cellError(out[i], QStringLiteral("multiplier"), d.multiplier.error, !d.multiplier.value, true);
    }
    checkRange(out, drafts, QStringLiteral("min_weight"), QStringLiteral("max_weight"),
               [](const MultiplierDraft& d) { return d.minWeight; }, [](const MultiplierDraft& d) { return d.maxWeight; });
    return out;
}

// The presence of a key makes a row wrong, whatever its text, so validators must not store empty
// messages.
bool hasAnyRowError(const std::vector<RowErrors>& rows)
{
    return std::any_of(rows.begin(), rows.end(), [](const RowErrors& r) { return !r.empty(); });
}

VolumeBracketMultiplier VolumeBracketMultiplier::fromJson(const Json& object)
{
    VolumeBracketMultiplier v;
    // Rounded to the nearest whole number, so 2.6 becomes bracket 3.
    v.bracket = qint64(std::llround(numberOf(object, "bracket", 0, true)));
    v.lowValueLbs = numberOf(object, "low_value_lbs", 0, false);
    v.highValueLbs = numberOf(object, "high_value_lbs", 0, false);
    // A missing or null multiplier stays empty, which differs from 0: toMultiplierMatrix leaves
    // out the empty one but passes on a 0.
    const auto it = object.find("breaking_bundle_multiplier");
    if (it != object.end() && !it->is_null())
        v.breakingBundleMultiplier = numberOf(object, "breaking_bundle_multiplier", 0, false);
    return v;
}

std::vector<VolumeBracketMultiplier> VolumeBracketMultiplier::parseList(const Json& value)
{
    std::vector<VolumeBracketMultiplier> out;
    if (!value.is_array())
        return out;
    // Entries that are not objects are skipped without an error.
    for (const Json& row : value) {
        if (row.is_object())
            out.push_back(fromJson(row));
    }
    // Stable, so rows with the same bracket number keep the order of the reply.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.bracket < b.bracket; });
    return out;
}

std::vector<BreakingBundleMultiplierBracket> toMultiplierMatrix(const std::vector<VolumeBracketMultiplier>& rows)
{
    std::vector<BreakingBundleMultiplierBracket> out;
    for (const VolumeBracketMultiplier& r : rows) {
        if (r.breakingBundleMultiplier)
            out.push_back({int(r.bracket), r.lowValueLbs, r.highValueLbs, *r.breakingBundleMultiplier});
    }
    return out;
}

std::optional<std::pair<QString, QString>> splitCutoffTime(const QString& text)
{
    // The hour may have one digit but the minute needs two, so "9:5" gives none. Signs cannot
    // match, which is why only the upper limits are tested below.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2}):(\\d{2})$"));
    const QRegularExpressionMatch m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int hour = m.captured(1).toInt();
    const int minute = m.captured(2).toInt();
    if (hour > 23 || minute > 59)
        return std::nullopt;
    return std::make_pair(QStringLiteral("%1").arg(hour, 2, 10, QLatin1Char('0')),
                          QStringLiteral("%1").arg(minute, 2, 10, QLatin1Char('0')));
}

// Joins without checking or padding; with the padded parts from splitCutoffTime, "09" and "05"
// give "09:05".
QString joinCutoffTime(const QString& hour, const QString& minute)
{
    return hour + QLatin1Char(':') + minute;
}

// "00" to "59", padded as in splitCutoffTime so that its minute part equals one of these entries.
// Built on first use and kept for the life of the program, so the reference stays valid.
const QStringList& cutoffMinutes()
{
    static const QStringList minutes = [] {
        QStringList out;
        for (int m = 0; m < 60; ++m)
            out << QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0'));
        return out;
    }();
    return minutes;
}

} // namespace ferrolyn::admin_checkout
