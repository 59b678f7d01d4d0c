#pragma once

// The invoicing console's placed orders of a tenant: about thirty orders of
// two buyers (the second one's prices carry a spread), lines with gaps in
// their numbers, cancelled and closed orders, a tax-exempt one, earlier
// invoice sends, and the extra recipients of the invoice e-mails.

#include "core/utils/json.h"

#include <QDateTime>

namespace ferrolyn::devbackend {

// Orders in the invoicing store's shape, invoice dates before `now`; the
// same input gives the same orders.
Json seededInvoicingOrders(const QString& tenant, const QDate& today);

// "email_extra_recipients" of the admin reference data.
Json seededInvoiceEmailRecipients();

} // namespace ferrolyn::devbackend
