#pragma once

// The order list's date groups and sorts, without widgets: cards go into
// calendar buckets (the week starts on Sunday), each bucket is sorted on its
// own, and the groups become header and card rows.

#include "features/order_management/models/order_management_list_item.h"

#include <QDateTime>
#include <QString>

#include <vector>

namespace ferrolyn {

enum class OrderListSort { newestToOldest, oldestToNewest, aToZ, zToA, highestToLowest, lowestToHighest };
inline constexpr int kOrderListSortCount = 6;
QString orderListSortLabel(OrderListSort sort);

enum class OrderListBucket { today, yesterday, thisWeek, lastWeek, thisMonth, lastMonth, thisYear, older };
QString orderListBucketLabel(OrderListBucket bucket);

// The bucket of `date` seen at `now`; a UTC date is read by its UTC calendar fields.
OrderListBucket orderListBucketFor(const QDateTime& date, const QDateTime& now);

struct OrderListGroup {
    OrderListBucket bucket = OrderListBucket::today;
    std::vector<const OrderManagementListItem*> items;
};

// Groups in bucket order (reversed for oldest first), empty buckets left out,
// each sorted by `sort`; equal cards keep the given order. Points into `items`.
std::vector<OrderListGroup> buildOrderListGroups(const std::vector<OrderManagementListItem>& items,
                                                 OrderListSort sort, const QDateTime& now);

struct OrderListRow {
    enum class Kind { header, card } kind = Kind::header;
    OrderListBucket bucket = OrderListBucket::today;
    const OrderManagementListItem* item = nullptr;
    bool lastInGroup = false; // cards only
    bool lastGroup = false;
};

// One header row per group, then its cards.
std::vector<OrderListRow> flattenOrderListGroups(const std::vector<OrderListGroup>& groups);

} // namespace ferrolyn
