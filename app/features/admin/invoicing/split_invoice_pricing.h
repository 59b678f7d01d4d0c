#pragma once

// The invoice arithmetic shared by the split workspace, its documents and the
// local backend that checks them. Quantities and prices are exact decimals
// with six places (`InvoiceDecimal`), amounts are integer cents, and every
// rounding to cents goes half away from zero, once per line. A line or an
// amount shared by the two documents of a split is rounded once for the
// split side; the active side gets the whole minus it, so the two always add
// up to the whole in cents.

#include "core/utils/json.h"

#include <QDate>
#include <QString>
#include <QStringView>

#include <map>
#include <optional>
#include <vector>

namespace ferrolyn {

// A decimal in millionths: 1.5 is 1'500'000.
using InvoiceDecimal = qint64;
inline constexpr InvoiceDecimal kInvoiceDecimalOne = 1'000'000;

// Reads "12", "-0.5", " 3.25 " exactly; more than six decimals round half
// up. No exponents, no grouping. None for anything else (also out of range).
std::optional<InvoiceDecimal> parseInvoiceDecimal(QStringView text);
// The same after every "$" and "," is removed.
std::optional<InvoiceDecimal> parseInvoiceAmount(const QString& text);

// Half away from zero to whole cents.
qint64 invoiceDecimalToCents(InvoiceDecimal value);
// Cents of an amount text; none when unreadable.
std::optional<qint64> invoiceAmountCents(const QString& text);
// "1234.50", "-0.05", "0.00".
QString invoiceCentsText(qint64 cents);
// The decimal with `decimals` places (0..6), half away from zero: "0.5000", "3".
QString invoiceDecimalText(InvoiceDecimal value, int decimals);
// The shortest text: "3", "2.5", "0.125".
QString invoiceQuantityText(InvoiceDecimal value);

// Order increments of a product by lower-case unit ("lb", "ft", "pc"): how
// much of that unit one increment is. "ea" is read as "pc".
using InvoiceIncrements = std::map<QString, InvoiceDecimal>;
QString invoiceUnitKey(const QString& unit);

// The "order_increment_<unit>" members (any case) of a weight-parameter
// object or catalogue row; texts
// with "$" or "," are read as amounts, unreadable ones are left out.
InvoiceIncrements invoiceIncrementsFrom(const Json& weightParameter);

// How many `to` units one `from` unit is, as a ratio of increments; none
// when either increment is missing or 0. The same unit gives 1/1; "cwt" is
// 100 lb.
struct InvoiceUnitRatio {
    InvoiceDecimal numerator = kInvoiceDecimalOne;
    InvoiceDecimal denominator = kInvoiceDecimalOne;
};
std::optional<InvoiceUnitRatio> invoiceUnitRatio(const InvoiceIncrements& increments, const QString& from,
                                                 const QString& to);

// The line amount: quantity (in `qtyUnit`) times the price of one
// `priceUnit`, in cents, rounded once. None when the units cannot be related.
std::optional<qint64> invoiceLineCents(InvoiceDecimal quantity, const QString& qtyUnit, InvoiceDecimal price,
                                       const QString& priceUnit, const InvoiceIncrements& increments);
// One line shared by the two documents: `moved` of `ordered` on the split
// side, rounded on its own, and the rest of the whole line on the active side.
struct InvoiceSplitCents {
    qint64 kept = 0;
    qint64 moved = 0;
};
std::optional<InvoiceSplitCents> invoiceSplitLineCents(InvoiceDecimal ordered, InvoiceDecimal moved,
                                                       const QString& qtyUnit, InvoiceDecimal price,
                                                       const QString& priceUnit, const InvoiceIncrements& increments);
// The active side's share of a whole amount (tax of the whole order) once the
// split side's own share is known.
inline qint64 invoiceKeptShareCents(qint64 wholeCents, qint64 movedCents) { return wholeCents - movedCents; }

// Pounds of `quantity` units, two decimals half up; none without the increments.
std::optional<InvoiceDecimal> invoiceLineWeight(InvoiceDecimal quantity, const QString& qtyUnit,
                                                const InvoiceIncrements& increments);

// Decimals of a price per unit: 4 for "lb", else 2.
int invoicePricePrecision(const QString& priceUnit);

// Sales tax of a material total at `rateBasisPoints` (700 is 7 %), half up.
qint64 invoiceSalesTaxCents(qint64 materialCents, int rateBasisPoints);

// Why a split quantity cannot stand; empty when it can. The quantity must
// read as a number, lie in 0..ordered and, for pieces, be whole.
QString invoiceSplitQuantityProblem(const QString& typed, InvoiceDecimal ordered, const QString& qtyUnit);

// Invoice dates. Accepts M/D/YYYY, M/D/YY and ISO "YYYY-MM-DD" (a time after
// it is ignored); a month or day outside its range is refused, never rolled.
std::optional<QDate> parseInvoiceDate(const QString& text);
// Thirty calendar days after the invoice date.
QDate invoiceDueDate(const QDate& invoiceDate);
// "January 5, 2025".
QString invoiceLongDate(const QDate& date);
// "1/5/25".
QString invoiceShortDate(const QDate& date);

// Lines per page of a printed invoice: [2], [2, n-2], then [4, 8, ..., ≤7].
std::vector<int> invoicePageSchedule(int lineCount);

// Lines numbered after the highest one present: an order with lines 1, 2
// and 5 gets 6 next.
int nextInvoiceLineNumber(const std::vector<int>& lineNumbers);

} // namespace ferrolyn
