/*
 * Decides from an order line's state which quantity helper or placeholder its row shows, and
 * builds the wording of the quantity suggestion. The functions read the line and return a value
 * without changing it. The suggestion needs qtySuggestionsEnabled on and both bundle banners need
 * it off, so for one setting a suggestion and a banner cannot appear together.
 */
#include "ui/desktop/line_items/cells/line_cell_rules.h"

#include "core/utils/number_text.h"
#include "features/purchase_order/utils/pricing_engine.h"

#include <cmath>

namespace ferrolyn {

bool offerStillInTolerance(const CreatePoLine& line)
{
    // These tests must come first, since the call below dereferences the offer and the quantity.
    if (!line.bundleQtyOffer || !line.quantity || !line.product)
        return false;
    return isCurrentQtyInThresholdTolerance(line.bundleQtyOffer->offeredQty, line.productRow(), *line.quantity,
                                            line.quantityUnit, line.bundleQtyOffer->toleranceRanges);
}

bool showsQtySuggestion(const CreatePoLine& line, bool qtySuggestionsEnabled, bool rowEditable)
{
    return qtySuggestionsEnabled && rowEditable && line.description && line.qtyInvalid && line.suggestedQty;
}

bool showsBundleOfferBanner(const CreatePoLine& line, bool qtySuggestionsEnabled, bool rowEditable)
{
    // The tolerance check comes last, so it is worked out just for rows that pass the simpler
    // tests.
    return !qtySuggestionsEnabled && rowEditable && line.bundleQtyOffer && line.unitPrice
        && offerStillInTolerance(line);
}

bool showsBundleOfferAcceptedBanner(const CreatePoLine& line, bool qtySuggestionsEnabled, bool rowEditable,
                                    bool bundleMultiplierApplies)
{
    return !qtySuggestionsEnabled && rowEditable && line.preBundleQty && !line.isBundleFeeApplied
        && bundleMultiplierApplies;
}

BomLineFace bomLineFace(const CreatePoLine& line, bool bomLineActionsOn, bool hasStatusAction)
{
    // With actions off, even a skipped or deleted line keeps its ordinary row.
    if (!bomLineActionsOn)
        return BomLineFace::row;
    // A missing status becomes empty text and ends as an ordinary row; " skipped " still matches
    // after trimming and upper-casing.
    const QString status = line.lineStatus.value_or(QString()).trimmed().toUpper();
    if (status == kLineStatusSkipped)
        return BomLineFace::skippedPlaceholder;
    if (status == kLineStatusDeleted)
        return BomLineFace::deletedPlaceholder;
    const bool validQty = line.quantity && !line.qtyInvalid;
    // An approved line that lacks a valid quantity or a status action falls through to the plain
    // row.
    if (status == kLineStatusApproved && validQty && hasStatusAction)
        return BomLineFace::rowWithActions;
    return BomLineFace::row;
}

QString formatQtyOfferNum(double value)
{
    // The limit keeps the cast well within long long, and the finite test keeps infinity out of
    // it. So 24.0 prints as "24", while 12.5 and 1e15 go to realText.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e15)
        return QString::number(static_cast<long long>(value));
    return realText(value);
}

namespace line_cell_rules_detail {

// Expects a trimmed, lower-case unit, which each caller prepares; "PC" would not match.
bool isPieceUnit(const QString& u)
{
    return u == QLatin1String("pc") || u == QLatin1String("ea");
}

} // namespace line_cell_rules_detail

QString qtySuggestionPluralWord(const QString& unit)
{
    const QString u = unit.trimmed().toLower();
    if (u == QLatin1String("lb"))
        return QStringLiteral("lbs");
    if (line_cell_rules_detail::isPieceUnit(u))
        return QStringLiteral("pcs");
    if (u == QLatin1String("cwt"))
        return QStringLiteral("CWT");
    if (u == QLatin1String("net_ton"))
        return QStringLiteral("net tons");
    return u;
}

QString qtySuggestionSingularWord(const QString& unit)
{
    const QString u = unit.trimmed().toLower();
    if (u == QLatin1String("lb"))
        return QStringLiteral("lb");
    if (line_cell_rules_detail::isPieceUnit(u))
        return QStringLiteral("pc");
    if (u == QLatin1String("cwt"))
        return QStringLiteral("CWT");
    if (u == QLatin1String("net_ton"))
        return QStringLiteral("net ton");
    return u;
}

int qtySuggestionDecimals(const CreatePoLine& line)
{
    // Tested before the product row, so an increment with decimals has no effect on pieces.
    if (line_cell_rules_detail::isPieceUnit(line.quantityUnit.trimmed().toLower()))
        return 0;
    const Json& row = line.productRow();
    if (!row.is_object())
        return 0;
    const auto it = row.find((QStringLiteral("order_increment_") + normalizedUnit(line.quantityUnit)).toStdString());
    // A missing or non-numeric increment gives whole numbers.
    if (it == row.end() || !asNumber(*it))
        return 0;
    // Passes the stored value rather than the parsed number, so that the decimals as written can
    // be counted.
    return qtyDecimalPlaces(*it);
}

QtySuggestionTexts qtySuggestionTexts(double suggestedQty, double increment, int decimals, const QString& unit)
{
    const QString suggestion = formatQtyGrouped(suggestedQty, decimals);
    const QString plural = qtySuggestionPluralWord(unit);
    QtySuggestionTexts t;
    t.message = QStringLiteral("We can offer ") + suggestion + QLatin1Char(' ') + plural
        + QStringLiteral(".\nShould we update to that amount?");
    t.buttonLabel = QStringLiteral("Update quantity to ") + suggestion + QLatin1Char(' ') + plural;
    // The increment shares the suggestion's decimals but takes the singular word: "1,200 lbs" in
    // the message, "100 lb increments" here.
    t.note = QStringLiteral("Note:") + QStringLiteral(" Once the order minimum has been met, this product is available in ")
        + formatQtyGrouped(increment, decimals) + QLatin1Char(' ') + qtySuggestionSingularWord(unit)
        + QStringLiteral(" increments") + QStringLiteral(".");
    return t;
}

} // namespace ferrolyn
