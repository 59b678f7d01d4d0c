#pragma once

// Widget-free rules of the recycle-bin screen: the filter's options, the
// delivery date of a deleted draft, its lines as the read-only table shows
// them, its summary figures, and the restore failure's message.

#include "core/utils/json.h"
#include "features/deleted_items/deleted_items.h"
#include "features/purchase_order/models/create_po_line.h"

#include <QDate>
#include <QString>

#include <exception>
#include <optional>
#include <vector>

namespace ferrolyn {

// "Instant Price Search" (not for ZDX), "Quoting", "Purchasing".
std::vector<DeletedItemsCategory> deletedItemsFilterOptions(bool isZdx);

// "M/D/YYYY..." at the start of the text, month and day carried over as a
// calendar does (13/1/2025 is 1 January 2026); none for anything else.
std::optional<QDate> parseDeletedDeliveryDate(const std::optional<QString>& text);

// One line row of a deleted draft: "po_line", "description", "qty",
// "qty_unit" ("PC"), "buyer_price_per_unit", "price_unit" ("PC"),
// "product_tag", "buyer_line_total"; unreadable values fall back to 0 or none.
// The order screens' line table shows it with editing off.
CreatePoLine deletedDraftLine(const Json& row);

struct DeletedDraftSummary {
    double materialTotal = 0;
    // None: shown as "TBD".
    std::optional<double> salesTax;
    double deposit = 0;
    // None: the row is not shown.
    std::optional<double> subscription;
    double total = 0;
    bool showPaymentMethod = false;
    QString paymentMethod;
};

// The tenant decides "TBD" (ZDX, Kestrom, or tax-exempt tenants with no tax)
// and the subscription row (Mardex).
DeletedDraftSummary deletedDraftSummary(const PoDraftModel& draft, const QString& clientId, bool tenantTaxExempt);

// The dialog text of a failed restore.
QString deletedItemsRestoreErrorMessage(std::exception_ptr failure);

} // namespace ferrolyn
