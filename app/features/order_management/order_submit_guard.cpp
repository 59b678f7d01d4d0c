/*
 * Names the guard slot for an order and action, such as "order.17.rating", and provides the guard
 * that runs submits under those names.
 */
#include "features/order_management/order_submit_guard.h"

namespace ferrolyn {

QString OrderSubmitGuard::keyFor(const QString& orderId, const QString& action)
{
    return QStringLiteral("order.") + orderId + QLatin1Char('.') + action;
}

const Provider<OrderSubmitGuard> orderSubmitGuardProvider(
    "orderSubmitGuard", [](Ref& ref) { return std::make_shared<OrderSubmitGuard>(ref.read(submitGuardProvider)); });

} // namespace ferrolyn
