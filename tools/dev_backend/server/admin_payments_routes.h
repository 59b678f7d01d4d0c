#pragma once

// Payments and deposits of the admin console: the password check that opens
// the payment screen, the disbursement ledger built from the orders, the
// payment processor and vault stand-ins behind it, the status report, and
// the deposit percentages that order charges read.

#include "server/http_core.h"

namespace ferrolyn::devbackend {

class Backend;

// The deposit a cash-in-advance order of `buyerId` pays, in percent (0..100):
// the buyer's own setting, else the tenant's global one, else 10.
double depositPercentFor(Backend& backend, const QString& tenant, qint64 buyerId);

void addAdminPaymentsRoutes(Router& router, Backend& backend);

} // namespace ferrolyn::devbackend
