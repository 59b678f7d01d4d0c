#pragma once

// "Duplicate" of the buyer's order menu: picks the delivery address for the
// new draft, fetches its delivery dates for the order's freight term, shows
// the duplicate dialog and, on VIEW or the close glyph, seeds a new
// purchase draft from the order (under the global loader) and goes to
// "/create-po". UNDO closes the dialog and nothing else.

#include "features/order_management/models/order_management_selected_order_detail.h"
#include "features/purchase_order/models/create_po_line.h"
#include "features/purchase_order/models/po_delivery_address.h"

#include <QCoroTask>
#include <QDate>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>
#include <vector>

namespace ferrolyn {

class ProviderContainer;

// The saved address whose dates the dialog offers: the order's own when it
// is still saved, else the default one, else the first; none without any.
std::optional<QString> duplicateOrderAddressId(const std::vector<PoDeliveryAddressModel>& saved,
                                               const std::optional<QString>& orderAddressId);

struct DuplicateOrderDates {
    QSet<QDate> allowed;
    // Every option is disabled (also when there are none).
    bool noneAvailable = true;
};
DuplicateOrderDates duplicateOrderDates(const std::vector<PoDeliveryDateOptionModel>& options);

// Runs the whole action from `host` (the buyer's panel). `lines` are the
// order's current lines (edit-mode changes included). Failures are shown to
// the buyer; the loader is always lowered.
QCoro::Task<void> runDuplicateOrder(QPointer<QWidget> host, ProviderContainer& container,
                                    OrderManagementSelectedOrderDetail detail, std::vector<CreatePoLine> lines);

} // namespace ferrolyn
