#pragma once

// Texts of the order header and the pane's banner, without widgets. Dates
// are read as they are (no zone is converted).

#include "features/order_management/models/order_management_selected_order_detail.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

namespace ferrolyn {

// "Monday, January 5, 2026".
QString formatOrderDetailsDeliveryDate(const QDate& date);
// "Mon, Jan 05, 2026"; "-" for an unreadable date.
QString formatOrderDetailsPoCreateDate(const QDateTime& date);
// "09:05PM"; hours 0 and 12 read 12; empty for an unreadable date.
QString formatOrderDetailsPoCreateTime(const QDateTime& date);
// Street line and city line ("City, ST ZIP"), the empty one dropped; nothing trimmed.
QString formatOrderDetailsAddress(const OrderDetailsAddress& address);
// One line of the trimmed non-empty parts joined by ", "; "-" when none is left.
QString formatSellerHeaderAddress(const OrderDetailsAddress& address);
// "Mon, January 05, 2026".
QString formatSellerHeaderDeliveryDate(const QDate& date);
// The weight rounded and grouped, "0" for zero.
QString formatOrderHeaderWeight(double pounds);

// Exactly "Will Call" (case-sensitive) is a pickup order.
bool isPickupFreightTerm(const QString& freightTerm);
// "Pickup New Line by:" or "Deliver New Line by:".
QString orderNewLineLabel(const QString& freightTerm);

// The canceled or closed banner; empty while the order is neither.
QString orderStateBannerText(bool isSeller, bool isCanceled, bool isClosed, const std::optional<QString>& cancelDate,
                             std::optional<double> restockingFee);

// Height of the buyer's lines box: 600 in edit mode, else rows x 162 + 52 +
// (rows - 1) x 24 + 16 with rows = max(visible lines, 1).
double orderLinesBoxHeight(bool isEditMode, int visibleLines);

} // namespace ferrolyn
