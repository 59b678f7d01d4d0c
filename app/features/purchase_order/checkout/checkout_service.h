#pragma once

// The checkout request (the placed order's PO number comes back as a text)
// and the product suggestion of the no-match popup.

#include "core/async/async.h"
#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QDateTime>

#include <functional>
#include <stdexcept>

namespace ferrolyn {

class CheckoutReplyError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The flat body of "orders/buyer/checkout" from an order map (or {"data": order map}),
// stamped with the local time `now`.
Json checkoutBody(const Json& order, const QDateTime& now);
// "3/5/26" for 5 March 2026.
QString checkoutDeliveryDate(const QDate& date);

class PoCheckoutService {
public:
    // `afterSave` runs after every placed order; never waited for. `scheduler`
    // paces the asks after a reply lost on the way.
    PoCheckoutService(ApiClient client, std::function<void()> afterSave, std::function<QDateTime()> now,
                      Scheduler& scheduler = Scheduler::system());

    // The PO number as received; throws CheckoutReplyError for a reply that is not a non-blank text.
    QCoro::Task<QString> checkout(Json order);
    // Sent under `idempotencyKey`: a reply lost on the way is asked about again
    // under the same key before the call fails, and a later press with the key
    // gets the order placed first instead of a second one.
    QCoro::Task<QString> checkout(Json order, QString idempotencyKey);
    // POST "buyer/product-suggestions" {"suggestion": text}; a failure propagates.
    QCoro::Task<bool> submitProductSuggestion(QString text);

private:
    ApiClient m_client;
    std::function<void()> m_afterSave;
    std::function<QDateTime()> m_now;
    Scheduler* m_scheduler;
    Lifetime m_lifetime; // guards taken by resends: the scheduler is used while this service exists
};

extern const Provider<PoCheckoutService> poCheckoutServiceProvider;

} // namespace ferrolyn
