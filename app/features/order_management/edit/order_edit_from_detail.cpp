/*
 * Copies a selected order's detail into the separate order value that edit mode works on, and
 * converts addresses in both directions. The address conversions fill their fields by position, so
 * both must follow the member order of the two structs.
 */
#include "features/order_management/edit/order_edit_from_detail.h"

namespace ferrolyn {

OrderEditAddress orderEditAddressOf(const OrderDetailsAddress& a)
{
    return OrderEditAddress{a.line1, a.line2, a.city, a.stateCode, a.zip};
}

OrderDetailsAddress orderDetailsAddressOf(const OrderEditAddress& a)
{
    return OrderDetailsAddress{a.line1, a.line2, a.city, a.stateCode, a.zip};
}

OrderEditOrder orderEditOrderFromDetail(const OrderManagementSelectedOrderDetail& d)
{
    OrderEditOrder o;
    o.orderId = d.id;
    o.buyerPoNumber = d.buyerPoNumber;
    o.buyerInternalPo = d.buyerInternalPo;
    o.deliveryDate = d.deliveryDate;
    // Left unset when empty, so the leave draft writes null and not an empty text as its date.
    if (!d.deliveryDateRaw.isEmpty())
        o.deliveryDateRaw = d.deliveryDateRaw;
    if (d.createdDate.isValid())
        o.createdDate = d.createdDate;
    o.address = orderEditAddressOf(d.address);
    o.deliveryAddressId = d.deliveryAddressId;
    o.counterpartyCompanyName = d.counterpartyCompanyName;
    o.sellerPoNumber = d.sellerPoNumber.value_or(QString());
    o.createPoLines = d.createPoLines;
    // Only the line numbers are kept; the values stored with them are not carried over.
    for (auto it = d.canceledLines.cbegin(); it != d.canceledLines.cend(); ++it)
        o.canceledLines.insert(it.key());
    o.currentVolumeBracket = d.currentVolumeBracket;
    o.freightTerm = d.freightTerm;
    o.paymentMethod = d.paymentMethod;
    o.deposit = d.deposit;
    o.originalAmount = d.originalAmount;
    o.lineDisputes = d.lineDisputes;
    // A missing counter id becomes empty text, and the fee is the latest one at the time of this
    // copy.
    if (d.cancelOrderDispute)
        o.cancelOrderDispute =
            OrderEditCancelDispute{d.cancelOrderDispute->counterId.value_or(QString()), d.cancelOrderDispute->latestFee()};
    return o;
}

} // namespace ferrolyn
