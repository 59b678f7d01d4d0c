#pragma once

// The starting data of the admin order-action tools for one tenant:
// cash-in-advance orders with amounts due (one partly paid), terms orders
// with open lines, orders offered for cancellation (claimed and unclaimed,
// line numbers with gaps), shipment addresses waiting for approval, resale
// certificates in every status, open POs with and without tax, and the
// nexus figures of the 50 states and DC.

#include "core/utils/json.h"

#include <QDateTime>

namespace ferrolyn::devbackend {

// {"ach", "bnpl", "cancel", "shipments", "certificates", "open_pos", "nexus",
//  "exempt_all_users": false, "audit": [], "outbox": [], "replies": {}}
Json seededAdminOrderActions(const QDateTime& now);

} // namespace ferrolyn::devbackend
