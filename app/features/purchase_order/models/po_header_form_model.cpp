/*
 * Builds new header values instead of editing one in place: fromDraft fills a header from a saved
 * draft, copyWith derives a changed copy, and isOrderInfoFilled judges whether a header is
 * complete. No function here touches shared state, so a caller has to keep the value it gets back.
 */
#include "features/purchase_order/models/po_header_form_model.h"

namespace ferrolyn {

PoHeaderFormModel PoHeaderFormModel::copyWith(const Changes& c) const
{
    // Starting from a full copy keeps each field the changes leave out. A new header field needs
    // its own line below, or copyWith ignores changes to it.
    PoHeaderFormModel n = *this;
    c.id.applyTo(n.id);
    if (c.buyerInternalPo)
        n.buyerInternalPo = *c.buyerInternalPo;
    c.deliveryDate.applyTo(n.deliveryDate);
    c.deliveryDateOffset.applyTo(n.deliveryDateOffset);
    if (c.shippingDetails)
        n.shippingDetails = *c.shippingDetails;
    c.freightTerm.applyTo(n.freightTerm);
    if (c.orderType)
        n.orderType = *c.orderType;
    if (c.pricingExpired)
        n.pricingExpired = *c.pricingExpired;
    if (c.isEdit)
        n.isEdit = *c.isEdit;
    c.zipError.applyTo(n.zipError);
    c.stateError.applyTo(n.stateError);
    if (c.validatingStateZip)
        n.validatingStateZip = *c.validatingStateZip;
    c.userResaleCertUuid.applyTo(n.userResaleCertUuid);
    c.paymentMethod.applyTo(n.paymentMethod);
    if (c.isCheckedTnC)
        n.isCheckedTnC = *c.isCheckedTnC;
    return n;
}

PoHeaderFormModel PoHeaderFormModel::fromDraft(const PoDraftModel& draft,
                                               const std::optional<QString>& defaultFreightTerm,
                                               const std::optional<QDate>& deliveryDate)
{
    // Fields not assigned below, such as the errors, the date offset and the resale certificate,
    // start at their defaults.
    PoHeaderFormModel h;
    h.id = draft.id;
    h.buyerInternalPo = draft.buyerInternalPo;
    h.deliveryDate = deliveryDate;
    h.shippingDetails = draft.shippingDetails;
    // An empty freight term counts as missing and takes the default, which may itself be none.
    h.freightTerm = draft.freightTerm && !draft.freightTerm->isEmpty() ? draft.freightTerm : defaultFreightTerm;
    h.orderType = draft.orderType;
    h.pricingExpired = draft.pricingExpired;
    h.isEdit = !draft.isConverted && !draft.pricingExpired;
    h.paymentMethod = draft.paymentMethod;
    return h;
}

bool isOrderInfoFilled(const PoHeaderFormModel& h)
{
    const auto& s = h.shippingDetails;
    // A quote passes without a delivery date, a PO does not. The second address line is not
    // required, and a zip or state error fails even a complete address.
    return !s.line1.isEmpty() && !s.city.isEmpty() && s.stateId.has_value() && !s.zip.isEmpty() &&
           !h.buyerInternalPo.isEmpty() && (h.orderType == PoDraftOrderType::Quote || h.deliveryDate.has_value()) &&
           !h.zipError && !h.stateError;
}

} // namespace ferrolyn
