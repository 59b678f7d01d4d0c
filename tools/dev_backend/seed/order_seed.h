#pragma once

// Seeded placed orders of the demo buyer and the demo seller company: every
// state the order screens show, dated relative to the seeding day.

#include "server/order_store.h"

#include <QDateTime>

#include <vector>

namespace ferrolyn::devbackend {

struct OrderSeedParties {
    QString tenant;
    qint64 buyerId = 0;
    qint64 sellerUserId = 0;
    qint64 sellerCompanyId = 0;
};

// Unpriced orders (ids from `firstId`, PO numbers "PO-9xxxxx"); the same `now` gives the same
// orders. Kinds: unclaimed, claimed, each order-level and line dispute in PENDING, COUNTERED,
// REJECTED and RESOLVED, cancelled with a fee, closed, "Will Call"; created dates today,
// yesterday, this week, this month and older. `extra` adds plain orders for load tests.
// Header "seed_documents" says which documents to write: "buyer", "seller", "invoice".
std::vector<OrderRow> seededOrders(const OrderSeedParties& parties, const QDateTime& now, qint64 firstId, int extra = 0);

} // namespace ferrolyn::devbackend
