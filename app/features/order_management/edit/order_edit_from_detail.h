#pragma once

// The order edit mode works on, read from the selected order's detail.

#include "features/order_management/edit/order_edit_types.h"
#include "features/order_management/models/order_management_selected_order_detail.h"

namespace ferrolyn {

OrderEditAddress orderEditAddressOf(const OrderDetailsAddress& address);
OrderDetailsAddress orderDetailsAddressOf(const OrderEditAddress& address);

// The raw delivery date goes along so an unreadable one is sent back untouched.
OrderEditOrder orderEditOrderFromDetail(const OrderManagementSelectedOrderDetail& detail);

} // namespace ferrolyn
