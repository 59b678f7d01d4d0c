#pragma once

// Texts and input rules of the order and price screens: compare formats, the
// restocking-fee note, the part-number emoji filter and the odometer's digit rolls.

#include "ui/shared/input_formatters.h"

#include <QSet>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

// "$ " + two decimals with thousands separators.
QString formatCompareMoney(double amount);
// "$ " + the unit price (0 when absent) in the unit's precision + " " + the unit in capitals.
QString formatCompareUnitPrice(std::optional<double> price, const QString& unit, const QSet<QString>& fourDecimalUnits);

// "This line was canceled with a\n$12.50 restocking fee on <date>."
QString restockingFeeNoteText(double fee, const QString& dateLabel);

// Removes (c), (R), U+2000..U+3300 and U+1F000..U+1FBFF, whole code points at a time.
class PartNumberEmojiFilter final : public TextInputFormatter {
public:
    TextEditingValue formatEditUpdate(const TextEditingValue& oldValue, const TextEditingValue& newValue) const override;
    static QString strip(const QString& text);
};
const std::shared_ptr<const TextInputFormatter>& partNumberEmojiFilter();

// How one place of an odometer text moves when the text changes.
struct OdometerPlace {
    QChar character;
    bool digit = false;
    int from = 0; // digit places: where the roll starts
    int to = 0;   // and where it ends; from == to: still
    bool operator==(const OdometerPlace&) const = default;
};
// Places are matched by position; a place that newly holds a digit rolls from 0.
std::vector<OdometerPlace> odometerPlaces(const QString& previous, const QString& next);

} // namespace ferrolyn
