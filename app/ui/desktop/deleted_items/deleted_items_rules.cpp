/*
 * Turns the raw data of deleted drafts into values the screen can show, without touching a widget.
 * The two row readers give none for a missing or null field, and deletedDraftLine() then decides
 * which of those become a default and which stay none.
 */
#include "ui/desktop/deleted_items/deleted_items_rules.h"

#include "features/purchase_order/controller/po_order_error.h"

#include <QRegularExpression>

#include <cmath>

namespace ferrolyn {

namespace deleted_items_rules_detail {

std::optional<double> numberIn(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return std::nullopt;
    bool ok = false;
    const double value = jsonToText(*it).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

std::optional<QString> textIn(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return std::nullopt;
    return jsonToText(*it);
}

} // namespace deleted_items_rules_detail

namespace dir = deleted_items_rules_detail;

std::vector<DeletedItemsCategory> deletedItemsFilterOptions(bool isZdx)
{
    std::vector<DeletedItemsCategory> out;
    if (!isZdx)
        out.push_back(DeletedItemsCategory::instantPricing);
    out.push_back(DeletedItemsCategory::quoting);
    out.push_back(DeletedItemsCategory::purchasing);
    return out;
}

std::optional<QDate> parseDeletedDeliveryDate(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // The pattern is open at the end, so a time after the date is ignored.
    static const QRegularExpression pattern(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{4})"));
    const QRegularExpressionMatch m = pattern.match(*text);
    if (!m.hasMatch())
        return std::nullopt;
    const int month = m.captured(1).toInt();
    const int day = m.captured(2).toInt();
    const int year = m.captured(3).toInt();
    // Counting on from 1 January lets days run over as well: 2/30/2025 becomes 1 February plus 29
    // days, which is 2 March 2025.
    return QDate(year, 1, 1).addMonths(month - 1).addDays(day - 1);
}

CreatePoLine deletedDraftLine(const Json& row)
{
    const std::optional<double> number = dir::numberIn(row, "po_line");
    // Only a whole number is taken as the line number: 3 stays 3, while 2.5 or a missing value
    // gives 0.
    CreatePoLine line = CreatePoLine::empty(number && *number == std::floor(*number) ? int(*number) : 0);
    line.description = dir::textIn(row, "description");
    line.quantity = dir::numberIn(row, "qty").value_or(0);
    const QString qtyUnit = dir::textIn(row, "qty_unit").value_or(QString());
    line.quantityUnit = qtyUnit.isEmpty() ? QStringLiteral("PC") : qtyUnit;
    line.unitPrice = dir::numberIn(row, "buyer_price_per_unit");
    const QString priceUnit = dir::textIn(row, "price_unit").value_or(QString());
    line.pricingUnit = priceUnit.isEmpty() ? QStringLiteral("PC") : priceUnit;
    line.productTag = dir::textIn(row, "product_tag");
    line.extendedPrice = dir::numberIn(row, "buyer_line_total");
    return line;
}

DeletedDraftSummary deletedDraftSummary(const PoDraftModel& draft, const QString& clientId, bool tenantTaxExempt)
{
    DeletedDraftSummary s;
    s.materialTotal = draft.buyerPoPrice;
    const bool taxFlag = clientId == QLatin1String("zdx") || clientId == QLatin1String("kestrom") || tenantTaxExempt;
    // A tax of zero is left out only for these tenants; others get a real 0, and a tax other than
    // zero is kept for everyone.
    if (!(draft.salesTax == 0 && taxFlag))
        s.salesTax = draft.salesTax;
    s.deposit = draft.depositAmount;
    if (clientId == QLatin1String("mardex"))
        s.subscription = draft.subscription;
    // A stored total wins. Otherwise it is summed: 1000 + 80 tax + 20 fees + 100 deposit + 0
    // subscription = 1200. The subscription counts here even for tenants whose subscription row is
    // hidden.
    s.total = draft.totalPurchase.value_or(draft.buyerPoPrice + draft.salesTax + draft.processingFees +
                                           draft.depositAmount + draft.subscription);
    s.showPaymentMethod = draft.orderType == PoDraftOrderType::Po;
    s.paymentMethod = draft.paymentMethod.value_or(QString());
    return s;
}

QString deletedItemsRestoreErrorMessage(std::exception_ptr failure)
{
    // The same table as every order action's dialog.
    return purchaseOrderErrorMessage(failure);
}

} // namespace ferrolyn
