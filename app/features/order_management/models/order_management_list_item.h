#pragma once

// One order card of the order list, and the two badge counts of the side
// navigation derived from the cards.

#include "core/utils/json.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn {

struct OrderManagementListItem {
    QString id;
    QString buyerInternalPo;
    QString poNumber;
    QString amountText;
    double amount = 0;
    QDateTime listDate;
    QString weightText;
    std::optional<QString> location;
    QString counterpartyLine;
    QString deliverByLine;
    std::optional<QString> statusLabel;
    std::optional<int> disputeCount;
    bool hasUnreadChat = false;

    bool operator==(const OrderManagementListItem&) const = default;
};

struct OrderManagementSideNavCounts {
    int ordersInDispute = 0;
    int ordersWithUnreadChat = 0;
    bool operator==(const OrderManagementSideNavCounts&) const = default;
};

OrderManagementSideNavCounts sideNavCountsOf(const std::vector<OrderManagementListItem>& items);

} // namespace ferrolyn
