#pragma once

// When the quantity helpers and the bill-of-materials actions of a line row
// show, and the texts they print. Widget-free.

#include "features/purchase_order/models/create_po_line.h"

#include <QString>

namespace ferrolyn {

// The offered quantity is still within the offer's tolerance of the line's
// quantity; false without an offer, a quantity or a product.
bool offerStillInTolerance(const CreatePoLine& line);

// Quantity-suggestion mode, an editable row, a description, an invalid quantity and a suggestion.
bool showsQtySuggestion(const CreatePoLine& line, bool qtySuggestionsEnabled, bool rowEditable);
// The other mode, an editable row, an offer, a unit price and the offer still in tolerance.
bool showsBundleOfferBanner(const CreatePoLine& line, bool qtySuggestionsEnabled, bool rowEditable);
// The other mode, an editable row, an accepted offer (a pre-bundle quantity),
// no bundle fee and the draft's bundle weight multiplier applying.
bool showsBundleOfferAcceptedBanner(const CreatePoLine& line, bool qtySuggestionsEnabled, bool rowEditable,
                                    bool bundleMultiplierApplies);

enum class BomLineFace {
    row,              // the ordinary row, no line actions
    rowWithActions,   // the row with "Skip line" and "Delete line"
    skippedPlaceholder,
    deletedPlaceholder,
};
// With line actions on: "SKIPPED" / "DELETED" lines are placeholders; an
// "APPROVED" line with a valid quantity gets the actions when a status action exists.
BomLineFace bomLineFace(const CreatePoLine& line, bool bomLineActionsOn, bool hasStatusAction);

inline const QString kLineStatusApproved = QStringLiteral("APPROVED");
inline const QString kLineStatusSkipped = QStringLiteral("SKIPPED");
inline const QString kLineStatusDeleted = QStringLiteral("DELETED");

// Whole numbers without decimals ("24"), others as their plain decimal text ("12.5").
QString formatQtyOfferNum(double value);

// The suggestion's words for a quantity unit: "lbs"/"lb", "pcs"/"pc" (also for
// "ea"), "CWT", "net tons"/"net ton"; any other unit in lower case.
QString qtySuggestionPluralWord(const QString& unit);
QString qtySuggestionSingularWord(const QString& unit);
// 0 for pieces ("pc", "ea"), else the decimals of the line's increment as its
// product row writes it (the increment tooltip counts them the same way).
int qtySuggestionDecimals(const CreatePoLine& line);

struct QtySuggestionTexts {
    QString message;     // "We can offer 1,200 lbs.\nShould we update to that amount?"
    QString buttonLabel; // "Update quantity to 1,200 lbs"
    QString note;        // "Note: Once the order minimum has been met, ... increments."
};
// Suggestion and increment formatted with `decimals` and grouped.
QtySuggestionTexts qtySuggestionTexts(double suggestedQty, double increment, int decimals, const QString& unit);

} // namespace ferrolyn
