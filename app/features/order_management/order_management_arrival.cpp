/*
 * Defines the provider whose factory makes the notifier that holds a pending arrival.
 */
#include "features/order_management/order_management_arrival.h"

namespace ferrolyn {

const Provider<OrderManagementArrivalNotifier> orderManagementArrivalProvider(
    "orderManagementArrival", [](Ref&) { return std::make_shared<OrderManagementArrivalNotifier>(); });

} // namespace ferrolyn
