#pragma once

// The restocking-fee and compare dialogs as the panels ask them: shown in the order modal
// layer over the panel, it answers with what was entered (or SKIP), or none
// when it was closed. The buyer's edit controller reaches it through its
// dialog seam, which the buyer panel fills while it is shown.

#include "features/order_management/edit/order_edit_ports.h"

#include <QCoroTask>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace ferrolyn {

class OrderActionGate;

struct OrderPanelFeeRequest {
    // The seller's wording (the buyer sees the dollar amount); else the buyer's.
    bool sellerWording = false;
    bool isEditing = false;
    bool orderLevel = true;
    double total = 0;
    bool offerSkip = true;
};

// `gate` drives the SUBMIT button (busy while it runs).
QCoro::Task<std::optional<OrderEditFeeAnswer>> askOrderRestockingFee(QPointer<QWidget> opener, QPointer<OrderActionGate> gate,
                                                                     OrderPanelFeeRequest request);

// The entered amount as a fee; none when it is not a finite number.
std::optional<double> orderFeeAmount(const QString& text);

// Points the edit controller's fee dialog at `opener` while it lives; the
// previous dialog comes back when `opener` goes.
void installOrderEditFeeDialog(ProviderContainer& container, QWidget* opener, OrderActionGate* gate);

// The repriced-order compare table over `opener`: true when YES was chosen,
// false for NO, the close mark or a click outside.
QCoro::Task<bool> askOrderCompare(QPointer<QWidget> opener, QPointer<OrderActionGate> gate, OrderEditCompareDialog dialog);

// Points the edit controller's compare dialog at `opener` while it lives, as
// the fee dialog above.
void installOrderEditCompareDialog(ProviderContainer& container, QWidget* opener, OrderActionGate* gate);

} // namespace ferrolyn
