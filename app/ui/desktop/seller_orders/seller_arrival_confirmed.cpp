/*
 * Fills the texts of the order-confirmed dialog and wires its three signals to the caller's
 * callbacks. With a claim reply both PO texts come from it, otherwise from the arrival data. The
 * lambdas hold their own copies of the callbacks, and an unset callback is skipped.
 */
#include "ui/desktop/seller_orders/seller_arrival_confirmed.h"

namespace ferrolyn {

OrderConfirmedTexts sellerArrivalConfirmedTexts(const std::optional<SellerClaimConfirmation>& claim,
                                                const OrderManagementArrival& arrival,
                                                const std::optional<QString>& matchedJob, const QString& email,
                                                bool isZdx)
{
    OrderConfirmedTexts texts;
    if (claim) {
        texts.buyerInternalPo = claim->buyerInternalPo;
        texts.sellerPoNumber = claim->sellerPoNumber;
    } else {
        // The first value present wins, even an empty one: no shapeSummary and a matchedJob of ""
        // give an empty job line, not the PO number.
        texts.buyerInternalPo = arrival.shapeSummary ? *arrival.shapeSummary : matchedJob ? *matchedJob : arrival.poNumber;
        texts.sellerPoNumber = arrival.poNumber;
    }
    texts.emailId = email;
    texts.isZdx = isZdx;
    return texts;
}

OrderConfirmedDialog* sellerArrivalConfirmedDialog(OrderConfirmedTexts texts, SellerArrivalConfirmedActions actions)
{
    // No parent is passed, so the caller must take charge of the dialog's lifetime.
    auto* dialog = new OrderConfirmedDialog(std::move(texts));
    QObject::connect(dialog, &OrderConfirmedDialog::closeRequested, dialog, [close = actions.onClose] {
        if (close)
            close();
    });
    QObject::connect(dialog, &OrderConfirmedDialog::feedbackChosen, dialog,
                     [feedback = actions.onFeedback](SellerConfirmedFeedback chosen) {
                         // A choice of none is not reported; thumbsUp arrives as true, anything
                         // else as false.
                         if (feedback && chosen != SellerConfirmedFeedback::none)
                             feedback(chosen == SellerConfirmedFeedback::thumbsUp);
                     });
    QObject::connect(dialog, &OrderConfirmedDialog::claimAnotherRequested, dialog, [another = actions.onClaimAnother] {
        if (another)
            another();
    });
    return dialog;
}

} // namespace ferrolyn
