#pragma once

// A line of a placed order as the read-only lines table shows it, and the
// texts of its cells.

#include <QSet>
#include <QString>

#include <optional>

namespace ferrolyn {

struct OrderPreviewLine {
    std::optional<int> poLineNumber;
    QString description; // lines separated by "\n"
    double quantity = 0;
    QString quantityUnit;
    double unitPrice = 0;
    QString priceUnit; // may be empty
    double extended = 0;
    std::optional<QString> productId;
    std::optional<QString> productTag;
    int counterCount = 0; // counters after the first
    std::optional<QString> latestCounterStatus;
    QString deliveryDateText;
    bool domesticOnly = false;

    bool operator==(const OrderPreviewLine&) const = default;
};

// Whole numbers without decimals ("12"), others as their plain decimal text ("12.5").
QString formatOrderPreviewQuantity(double quantity);
// "$", "-" when negative, the grouped absolute value with two decimals ("$-1,234.50").
QString formatOrderPreviewExtended(double amount);
// The unit price with two or four decimals, then " " and the unit when it is not empty.
QString formatOrderPreviewUnitPriceCell(double price, const QString& priceUnit, const QSet<QString>& fourDecimalUnits);

} // namespace ferrolyn
