#pragma once

// Widget-free rules of the price feedback panel: text formatting on focus
// changes, the submit check, the submission and the saved-feedback line.

#include <QSet>
#include <QString>

#include <optional>

namespace ferrolyn {

// One price feedback.
struct PriceSearchEditPriceSubmission {
    double price = 0;
    QString zip;
    // The chosen unit label as shown (upper case).
    QString unit;
    // Absent when the quantity text is empty, not a number, or 0.
    std::optional<double> quantity;
    bool operator==(const PriceSearchEditPriceSubmission&) const = default;
};

// Two decimals with a trailing ".00" dropped: 5 -> "5", 5.5 -> "5.50".
QString priceEditFormatPlain(double value);
// "," every three digits from the end, a leading "-" kept: "1234567" -> "1,234,567".
QString priceEditWithThousands(const QString& digits);
// Leaving the price field: "$" and "," removed; not a number -> ""; whole -> grouped
// digits; else `decimals` decimals with trailing zeros dropped, grouped.
QString priceEditFormatOnBlur(const QString& text, int decimals);
// Decimals used on leaving the price field: 4 for "lb", else 2.
int priceEditBlurDecimals(const QString& unit);
// Leaving the quantity field: "$" and "," removed, the part before "." grouped; not read as a number.
QString priceEditFormatQuantityOnBlur(const QString& text);
// "$" and "," removed (the field gained focus).
QString priceEditStripForEditing(const QString& text);

// The trimmed price text is not empty.
bool priceEditIsDirty(const QString& priceText);
// Dirty, and a number once "," is removed.
bool priceEditCanSubmit(const QString& priceText);
// The submission of the texts, or none when the price cannot be submitted.
std::optional<PriceSearchEditPriceSubmission> priceEditSubmission(const QString& priceText, const QString& zipText,
                                                                  const QString& quantityText, const QString& unit,
                                                                  const QString& defaultZip);

// Whole numbers as integer digits, others in their shortest form; no grouping.
QString priceEditTrimZeros(double value);
// "$12.5 / CWT to 77001 for 200 PCs"; without a quantity the " for … PCs" part is left out.
QString feedbackDetailLine(const PriceSearchEditPriceSubmission& submission);

} // namespace ferrolyn
