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
// The offered ones (status PENDING or READY, no seller) come last before the load-test extras:
// `sellerOfferSeed` with the reference data's minutes and FERROLYN_DEV_SELLER_OFFERS offers when set.
// The lines name products of `catalogue` and carry their descriptions.
std::vector<OrderRow> seededOrders(const OrderSeedParties& parties, const QDateTime& now, qint64 firstId,
                                   const Json& catalogue, int extra = 0);

// The demo buyer's orders offered to the tenant's sellers (ids from `firstId`): 14, or `stressCount`
// when above 0. Pending ones become claimable `availMinutes` after their creation, 40 s apart
// from a minute after `now`; the others are claimable already. Each line names a product of
// `catalogue` of its shape (the one of its size where the catalogue has it) in whole pieces.
std::vector<OrderRow> sellerOfferSeed(const OrderSeedParties& parties, const QDateTime& now, qint64 firstId,
                                      int availMinutes, int stressCount, const Json& catalogue);

// Header mark of a seeded offer that the demo seller has removed from their lists; the seller
// routes turn it into that seller's hidden flag at start-up and drop it.
inline constexpr char kSeedHiddenForFirstSeller[] = "seed_hidden_for_seller";

} // namespace ferrolyn::devbackend
