/*
 * Answers questions about an already mapped order: which lines can be canceled, which to compare,
 * whether canceling lowers the volume bracket, and what the panels show. The methods only read the
 * fields, so their answers depend on how the detail mappers filled them. An empty
 * counterpartyCompanyName stands for an unclaimed order here.
 */
#include "features/order_management/models/order_management_selected_order_detail.h"

#include "features/purchase_order/utils/pricing_engine.h"

namespace ferrolyn {

// The numbers come from createPoLines, which mapCommon fills for a buyer only, so a seller's
// detail gives an empty set.
QSet<int> OrderManagementSelectedOrderDetail::cancelableLineNumbers(bool isEditing) const
{
    QSet<int> out;
    if (isCanceled || isClosed || changesLocked || (isEditing && counterpartyCompanyName.isEmpty()))
        return out;
    for (const CreatePoLine& line : createPoLines)
        if (!canceledLines.contains(line.lineNumber))
            out.insert(line.lineNumber);
    return out;
}

std::optional<QString> OrderManagementSelectedOrderDetail::deliveryDatesFreightTerm(bool isDuvanel) const
{
    if (!isDuvanel)
        return std::nullopt;
    const QString term = freightTerm ? freightTerm->trimmed() : QString();
    return term.isEmpty() ? QStringLiteral("Will Call") : term;
}

std::vector<CreatePoLine> OrderManagementSelectedOrderDetail::cancelCompareLines(
    const std::vector<CreatePoLine>& addedLines, bool includeCanceled) const
{
    std::vector<CreatePoLine> out;
    // The product must be both set and not null. The canceled check goes by line number and so
    // applies to added lines too.
    auto keep = [&](const CreatePoLine& line) {
        return line.product.has_value() && *line.product
            && (includeCanceled || !canceledLines.contains(line.lineNumber));
    };
    for (const CreatePoLine& line : createPoLines)
        if (keep(line))
            out.push_back(line);
    for (const CreatePoLine& line : addedLines)
        if (keep(line))
            out.push_back(line);
    return out;
}

// Brackets count from 1 while findWeightBracketIndex counts from 0. With a current bracket of 3, a
// remaining weight at index 1 is bracket 2, and 2 < 3 gives true; no match counts as bracket 0.
// Without brackets to compare, a claimed order with a current bracket counts as dropping.
bool OrderManagementSelectedOrderDetail::bracketDropsAfterCancel(const std::vector<WeightBracket>& brackets,
                                                                 const QSet<int>& cancelLineNumbers,
                                                                 const std::vector<CreatePoLine>& lines) const
{
    if (!currentVolumeBracket || counterpartyCompanyName.isEmpty())
        return false;
    if (brackets.empty())
        return true;
    std::vector<CreatePoLine> remaining;
    for (const CreatePoLine& line : lines)
        if (!cancelLineNumbers.contains(line.lineNumber) && line.product.has_value() && *line.product)
            remaining.push_back(line);
    const int index = findWeightBracketIndex(calculateTotalWeight(remaining), brackets);
    const int bracket = index < 0 ? 0 : index + 1;
    return bracket < *currentVolumeBracket;
}

QString OrderManagementSelectedOrderDetail::sellerPayloadPoNumber() const
{
    return sellerPoNumber && !sellerPoNumber->isEmpty() ? *sellerPoNumber : buyerPoNumber;
}

// A cancel-line dispute without a status counts as open, since just "RESOLVED" ends it.
bool OrderManagementSelectedOrderDetail::hasLineCancellationDispute() const
{
    for (const DisputeLineInfo& info : lineDisputes)
        if (info.isCancelLineEvent() && info.counterStatus != QLatin1String("RESOLVED"))
            return true;
    return false;
}

bool OrderManagementSelectedOrderDetail::hasPriceBracketCancellationGate() const
{
    return hasLineCancellationDispute() || (cancelLineDispute && !cancelLineDispute->entries.empty());
}

// hasOrderLevelDispute is set by the seller mapper only, so a buyer sees the row just for a fee
// above zero.
bool OrderManagementSelectedOrderDetail::showsRestockingFeeRow() const
{
    return hasOrderLevelDispute || restockingFee.value_or(0) > 0;
}

} // namespace ferrolyn
