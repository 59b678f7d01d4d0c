#pragma once

// Cash-in-advance approvals and buyer payments of the admin console.

#include "server/http_core.h"

namespace ferrolyn::devbackend {

class Backend;

// GET/POST admin/ach-orders (kept per tenant and environment) and GET/POST
// admin/orders/payments (the tenant's orders with what their buyers paid).
void addAdminCreditRoutes(Router& router, Backend& backend);

} // namespace ferrolyn::devbackend
