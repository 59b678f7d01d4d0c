#pragma once

// One submit at a time per order and action: a second press while the first
// request runs does nothing. Observable, so a button can show busy.

#include "core/loading/submit_guard.h"
#include "core/providers/provider.h"

#include <QString>

namespace ferrolyn {

// Actions guarded per order.
namespace OrderSubmitAction {
inline const QString disputeAnswer = QStringLiteral("dispute");
inline const QString sellerReply = QStringLiteral("seller_reply");
inline const QString requestChanges = QStringLiteral("request_changes");
inline const QString cancelLines = QStringLiteral("cancel_lines");
inline const QString cancelOrder = QStringLiteral("cancel_order");
inline const QString editMode = QStringLiteral("edit_mode");
inline const QString rating = QStringLiteral("rating");
} // namespace OrderSubmitAction

class OrderSubmitGuard {
public:
    explicit OrderSubmitGuard(SubmitGuardNotifier& guard) : m_guard(guard) {}

    // "order." + order (its id, or the PO number a request sends) + "." + action.
    static QString keyFor(const QString& orderId, const QString& action);

    bool isBusy(const QString& orderId, const QString& action) const
    {
        return m_guard.isSubmitting(keyFor(orderId, action));
    }

    // Runs `action()` unless the same order and action is in flight; then
    // returns `whenBusy()` at once. Failures reach the caller.
    template <typename Action, typename WhenBusy>
    auto run(const QString& orderId, const QString& actionName, Action action, WhenBusy whenBusy)
    {
        return m_guard.run(keyFor(orderId, actionName), std::move(action), std::move(whenBusy));
    }

    SubmitGuardNotifier& notifier() { return m_guard; }

private:
    SubmitGuardNotifier& m_guard;
};

// Over the app's submit guard.
extern const Provider<OrderSubmitGuard> orderSubmitGuardProvider;
// True while that order's action is in flight (key from OrderSubmitGuard::keyFor).
inline ProviderKey<ValueNotifier<bool>> orderSubmitBusyProvider(const QString& orderId, const QString& action)
{
    return isSubmittingProvider(OrderSubmitGuard::keyFor(orderId, action));
}

// Thrown by a guarded call while the same order and action is in flight.
class OrderSubmitBusy : public std::runtime_error {
public:
    OrderSubmitBusy() : std::runtime_error("order action already in flight") {}
};

} // namespace ferrolyn
