/*
 * Adapts the line editor's chip and filled description card for dispute tiles. Two private
 * builders translate the dispute's values into the widgets' inputs, and creation and update both
 * go through them, so a refreshed widget gets the same fixed settings as a new one. The
 * description card is found again among the children of its host widget, so callers keep only the
 * host.
 */
#include "ui/desktop/line_items/dispute/dispute_description_card.h"

#include "ui/desktop/line_items/cells/domestic_line_chip.h"
#include "ui/desktop/line_items/product_search/purchasing_auto_complete_filled.h"

namespace ferrolyn {

namespace dispute_description_card_detail {

DomesticLineChipInputs chipInputs(int lineNumber, bool domesticOnly, double columnWidth)
{
    DomesticLineChipInputs in;
    in.columnWidth = columnWidth;
    in.lineNumber = lineNumber;
    in.domesticOnly = domesticOnly;
    in.label = QStringLiteral("USA\nONLY");
    in.interactive = false;
    in.rowActive = false;
    return in;
}

// Only the tag callbacks are forwarded. No onTap is set, so the card is given no action for
// opening a search.
PurchasingAutoCompleteFilledInputs cardInputs(const DisputeDescriptionCardInputs& in)
{
    PurchasingAutoCompleteFilledInputs out;
    out.description = in.description;
    out.productTag = in.productTag;
    out.onTagChanged = in.onTagChanged;
    out.onTagCommitted = in.onTagCommitted;
    out.tagEnabled = in.tagEnabled;
    out.covered = false;
    out.hideTagField = in.hideTagField;
    out.showSameTagWarning = false;
    out.hoverVideoId = QString();
    out.boldFirstLine = false;
    out.topLabel = in.topLabel;
    return out;
}

} // namespace dispute_description_card_detail

QWidget* makeDisputeLineChip(int lineNumber, bool domesticOnly, double columnWidth, QWidget* parent)
{
    auto* chip = new DomesticLineChip(
        dispute_description_card_detail::chipInputs(lineNumber, domesticOnly, columnWidth), nullptr, parent);
    chip->setObjectName(QStringLiteral("dispute.lineChip"));
    return chip;
}

// Does nothing when the widget is null or not a DomesticLineChip, as the cast then gives null.
void updateDisputeLineChip(QWidget* chip, int lineNumber, bool domesticOnly, double columnWidth)
{
    if (auto* c = qobject_cast<DomesticLineChip*>(chip)) {
        const DomesticLineChipInputs next =
            dispute_description_card_detail::chipInputs(lineNumber, domesticOnly, columnWidth);
        const DomesticLineChipInputs& now = c->inputs();
        // Compares just the three values chipInputs() takes as parameters, the rest being
        // constants. A further varying input must be added here too, or its changes would not
        // reach the chip.
        if (now.lineNumber != next.lineNumber || now.domesticOnly != next.domesticOnly
            || now.columnWidth != next.columnWidth)
            c->setInputs(next);
    }
}

// Creates the content on the first call and refills it later. No layout or resize handler follows
// the host here, so call it again when the card's size changes.
void updateDisputeDescriptionCard(QWidget* card, const DisputeDescriptionCardInputs& inputs, int leftInset)
{
    auto* content = card->findChild<PurchasingAutoCompleteFilled*>(QString(), Qt::FindDirectChildrenOnly);
    if (!content) {
        content = new PurchasingAutoCompleteFilled(dispute_description_card_detail::cardInputs(inputs), card);
        content->setObjectName(QStringLiteral("dispute.description"));
        // A child added to a parent that is already visible stays hidden until shown.
        content->show();
    } else {
        content->setInputs(dispute_description_card_detail::cardInputs(inputs));
    }
    // The inset narrows the content as well as moving it: a card 400 wide with an inset of 30
    // gives x 30 and width 370.
    content->setGeometry(leftInset, 0, card->width() - leftInset, card->height());
    // Keeps the content beneath the card's other children, which it would otherwise cover when
    // created after them.
    content->lower();
}

// Finds the content by the object name given at creation, so the two strings must stay equal.
// Returns null before the first update.
QWidget* disputeDescriptionContent(QWidget* card)
{
    return card->findChild<QWidget*>(QStringLiteral("dispute.description"), Qt::FindDirectChildrenOnly);
}

} // namespace ferrolyn
