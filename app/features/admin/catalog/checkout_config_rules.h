#pragma once

// The checkout configuration as the console's table editors hold it while the
// admin types: cell parsing, the draft rows, their validation messages, the
// volume brackets of the reference data and the cutoff time in two parts.

#include "core/utils/json.h"
#include "features/admin/catalog/admin_catalog_service.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>
#include <vector>

namespace ferrolyn::admin_checkout {

// One cell read: a value, nothing (an empty cell), or the reason it was refused.
struct IntCell {
    std::optional<qint64> value;
    QString error; // set when the text holds anything but a whole number
};

inline const QString kWholeNumberOnly = QStringLiteral("Enter a whole number (digits only)");
inline const QString kDecimalOnly = QStringLiteral("Enter a number of 0 or more, such as 1.25");
inline const QString kRequired = QStringLiteral("This field is required");

// Digits, optionally grouped by commas ("1,250"); "12.5", "-4" and "4x" are refused, not rewritten.
IntCell parseIntCell(const QString& text);

struct DecimalCell {
    std::optional<double> value;
    QString error;
};
// A non-negative decimal ("1.25", "2"); refused otherwise.
DecimalCell parseDecimalCell(const QString& text);

struct ToleranceDraft {
    IntCell min;
    IntCell max;
    IntCell tolerance;
};

struct MultiplierDraft {
    qint64 bracket = 0;
    IntCell minWeight;
    IntCell maxWeight;  // the last bracket may stay open: no maximum
    DecimalCell multiplier;
};

using RowErrors = std::map<QString, QString>;

std::vector<RowErrors> validateToleranceRows(const std::vector<ToleranceDraft>& drafts);
std::vector<RowErrors> validateMultiplierRows(const std::vector<MultiplierDraft>& drafts);
bool hasAnyRowError(const std::vector<RowErrors>& rows);

// One volume pricing bracket of the reference data, as the multiplier editor sees it.
struct VolumeBracketMultiplier {
    qint64 bracket = 0;
    double lowValueLbs = 0;
    double highValueLbs = 0;
    std::optional<double> breakingBundleMultiplier;
    bool operator==(const VolumeBracketMultiplier&) const = default;

    static VolumeBracketMultiplier fromJson(const Json& object);
    // The rows of "volume_pricing_brackets", sorted by bracket; anything but a list gives none.
    static std::vector<VolumeBracketMultiplier> parseList(const Json& value);
};

// The brackets that carry a multiplier, unrounded.
std::vector<BreakingBundleMultiplierBracket> toMultiplierMatrix(const std::vector<VolumeBracketMultiplier>& rows);

// "9:05" -> ("09", "05"); none unless hour 0-23 and minute 0-59.
std::optional<std::pair<QString, QString>> splitCutoffTime(const QString& text);
QString joinCutoffTime(const QString& hour, const QString& minute);
const QStringList& cutoffMinutes();

} // namespace ferrolyn::admin_checkout
