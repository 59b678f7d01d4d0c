/*
 * Maps the purchase order enums to fixed texts and reads the draft order type back from its text.
 * The value functions and the label function are separate, so the wording of a label can change
 * without touching the value.
 */
#include "features/purchase_order/models/po_enums.h"

namespace ferrolyn {

QString poModeName(PoMode mode)
{
    return mode == PoMode::Quote ? QStringLiteral("quote") : QStringLiteral("purchase");
}

// The match is exact and case-sensitive: "PO" gives Po, while "po", an unknown text or nullopt
// gives Quote.
PoDraftOrderType poDraftOrderTypeFromJson(const std::optional<QString>& text)
{
    return text && *text == QLatin1String("PO") ? PoDraftOrderType::Po : PoDraftOrderType::Quote;
}

QString poDraftOrderTypeToJson(PoDraftOrderType type)
{
    return type == PoDraftOrderType::Po ? QStringLiteral("PO") : QStringLiteral("QUOTE");
}

QString buyerDraftLinesSourceValue(BuyerDraftLinesSource source)
{
    switch (source) {
    case BuyerDraftLinesSource::Quote:
        return QStringLiteral("QUOTE");
    case BuyerDraftLinesSource::Po:
        return QStringLiteral("PO");
    case BuyerDraftLinesSource::QuoteArchived:
        return QStringLiteral("QUOTE-ARCHIVED");
    case BuyerDraftLinesSource::PoArchived:
        return QStringLiteral("PO-ARCHIVED");
    }
    // Reached only by a value outside the four enumerators; with no default case, compilers can
    // warn when a new one is left out.
    return QString();
}

QString resaleCertApplyOptionValue(ResaleCertApplyOption option)
{
    return option == ResaleCertApplyOption::AllFutureOrders ? QStringLiteral("ALL_FUTURE_ORDER")
                                                            : QStringLiteral("THIS_ORDER_ONLY");
}

QString resaleCertApplyOptionLabel(ResaleCertApplyOption option)
{
    return option == ResaleCertApplyOption::AllFutureOrders
               ? QStringLiteral("All Future Purchases Delivering to these States")
               : QStringLiteral("This Order Only");
}

} // namespace ferrolyn
