#pragma once

// What sign-in and sign-out do for seller claiming: load the offered orders
// and join their topics, restore the viewed-orders badge list; at logout
// empty both so the next seller starts from their own.

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QPointer>
#include <QStringList>

#include <optional>

namespace ferrolyn {

QCoro::Task<void> startSellerOrders(QPointer<ProviderContainer> container, qint64 userId);
void clearSellerOrders(ProviderContainer& container);

// The viewed list of the badge as the backend keeps it (JSON text of a list of
// PO numbers); none when it cannot be read.
std::optional<QStringList> viewedOrdersFromUiEvent(const Json& reply);
// GET the kept list; none when the read fails or the reply holds no list.
QCoro::Task<std::optional<QStringList>> readViewedOrdersBadge(ApiClient api);

} // namespace ferrolyn
