#pragma once

// The seller's order-confirmed dialog as order management shows it once it
// has selected a just-claimed order: its texts from the claim reply (or the
// hand-off when no reply is kept), and its three actions.

#include "features/order_management/order_management_arrival.h"
#include "features/seller_orders/seller_orders_notifier.h"
#include "ui/desktop/seller_orders/order_confirmed_dialog.h"

#include <functional>
#include <optional>

namespace ferrolyn {

// The job line is the reply's buyer internal PO (even when empty), else the hand-off's shape
// summary, else `matchedJob` (the selected row's "buyer_internal_po"), else the hand-off's PO
// number; the PO number is the reply's seller PO number (even when empty), else the hand-off's.
OrderConfirmedTexts sellerArrivalConfirmedTexts(const std::optional<SellerClaimConfirmation>& claim,
                                                const OrderManagementArrival& arrival,
                                                const std::optional<QString>& matchedJob, const QString& email,
                                                bool isZdx);

struct SellerArrivalConfirmedActions {
    std::function<void()> onClose;
    std::function<void(bool thumbsUp)> onFeedback;
    std::function<void()> onClaimAnother;
};

// The dialog with its signals wired to `actions`; the caller places it in its layer.
OrderConfirmedDialog* sellerArrivalConfirmedDialog(OrderConfirmedTexts texts, SellerArrivalConfirmedActions actions);

} // namespace ferrolyn
