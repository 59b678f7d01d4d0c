#pragma once

// Raw order rows to order cards. Throws PoRowTypeError when a text key holds
// another type or "dispute_count" is not a number.

#include "core/utils/json.h"
#include "features/order_management/models/order_management_list_item.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ferrolyn {

OrderManagementListItem mapBuyerOrderToListItem(const Json& row, bool isDuvanel);
OrderManagementListItem mapSellerOrderToListItem(const Json& row, bool isDuvanel);
OrderManagementListItem mapOrderToListItem(const Json& row, bool isSeller, bool isDuvanel);

namespace om_list_format {
// "$1,234.50"; the minus before the first digit ("$-1,234.00"); unreadable -> "$0.00".
QString currency(const Json& value);
// The value's text read as a number; 0 when missing or unreadable.
double amount(const Json& value);
// "12,346 LBS" above 0, else "0 LBS".
QString weight(const Json& value);
// ISO 8601 or a leading MM/DD/YYYY; else 1970-01-01 at local midnight.
QDateTime listDate(const std::optional<QString>& text);
// ISO 8601 or a leading M/D/YYYY written as M/DD/YY; unreadable text unchanged.
QString deliverByDate(const QString& text);
} // namespace om_list_format

} // namespace ferrolyn
