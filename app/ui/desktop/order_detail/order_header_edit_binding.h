#pragma once

// Wires the header edit form to the edit controller: the pane's header
// values become the controller's working values and every hand-back of the
// form goes to the controller (typed text without undo steps, one undo step
// per visit of a field). The panel supplies what the controller does not
// keep: the delivery days, the saved addresses, the locks.

#include "ui/desktop/order_detail/order_detail_pane.h"

#include <QPointer>

#include <functional>

namespace ferrolyn {

class OrderEditController;
class ProviderContainer;

struct OrderHeaderEditContext {
    QDate firstDeliveryDate;
    QSet<QDate> allowedDeliveryDates;
    bool noDeliveryDatesAvailable = false;
    std::vector<AddressSavedOption> savedAddresses;
    std::optional<QStringList> availableStateCodes;
    bool addressLockedForTenant = false;
    bool lineLevelChangesLock = false;
    std::optional<SlideLabelContent> headerDeliveryDateBadge;
    // After the controller took a picked saved address (the panel fetches its delivery days).
    std::function<void(const AddressSavedOption&)> onSavedAddressPicked;
    std::function<void()> onNoDeliveryDates;
};

// Sets the pane's PO name, date and address from the controller's working
// copy, and `in.editHeader` from `context` and the controller.
void bindOrderHeaderEdit(OrderDetailPaneInputs& in, OrderEditController& controller, OrderHeaderEditContext context);

struct PoDeliveryAddressModel;

// The buyer's saved delivery addresses as the form offers them (state codes
// from the reference states); empty before they are loaded.
std::vector<AddressSavedOption> orderEditSavedAddressOptions(ProviderContainer& container);
// The same for a list read by the caller.
std::vector<AddressSavedOption> orderEditSavedAddressOptions(ProviderContainer& container,
                                                             const std::vector<PoDeliveryAddressModel>& addresses);

// "You have no available delivery days … contact <client> Support for assistance."
QString orderNoDeliveryDaysMessage(const QString& clientName);

} // namespace ferrolyn
