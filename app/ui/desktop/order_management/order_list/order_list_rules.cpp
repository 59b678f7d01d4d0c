/*
 * Turns a flat vector of orders into rows a list can show. buildOrderListGroups puts a pointer to
 * each item into the bucket that orderListBucketFor picks and sorts each non-empty bucket;
 * flattenOrderListGroups then lays the groups out as a header followed by its cards. Nothing is
 * stored between calls, and the current time comes in as an argument. Groups and rows hold
 * pointers into the caller's vector, so it must outlive them and must not reallocate meanwhile.
 */
#include "ui/desktop/order_management/order_list/order_list_rules.h"

#include <algorithm>
#include <array>

namespace ferrolyn {

QString orderListSortLabel(OrderListSort sort)
{
    // No default branch: a value outside the enum falls through to the empty string.
    switch (sort) {
    case OrderListSort::newestToOldest: return QStringLiteral("Newest to Oldest");
    case OrderListSort::oldestToNewest: return QStringLiteral("Oldest to Newest");
    case OrderListSort::aToZ: return QStringLiteral("A to Z");
    case OrderListSort::zToA: return QStringLiteral("Z to A");
    case OrderListSort::highestToLowest: return QStringLiteral("Highest to Lowest");
    case OrderListSort::lowestToHighest: return QStringLiteral("Lowest to Highest");
    }
    return QString();
}

QString orderListBucketLabel(OrderListBucket bucket)
{
    switch (bucket) {
    case OrderListBucket::today: return QStringLiteral("Today");
    case OrderListBucket::yesterday: return QStringLiteral("Yesterday");
    case OrderListBucket::thisWeek: return QStringLiteral("This Week");
    case OrderListBucket::lastWeek: return QStringLiteral("Last Week");
    case OrderListBucket::thisMonth: return QStringLiteral("This Month");
    case OrderListBucket::lastMonth: return QStringLiteral("Last Month");
    case OrderListBucket::thisYear: return QStringLiteral("This Year");
    case OrderListBucket::older: return QStringLiteral("Older");
    }
    return QString();
}

// The tests run from narrow to wide and the first match wins, so their order is part of the
// result. With Wednesday 15 May 2024 as `now`, 13 May is This Week, 6 May Last Week and 2 May This
// Month, though all three lie in May. An invalid date matches no test and ends up in Older.
OrderListBucket orderListBucketFor(const QDateTime& date, const QDateTime& now)
{
    // Each value's own calendar fields: a UTC value by its UTC date, a local one by its local date.
    const QDate d = date.date();
    const QDate n = now.date();
    if (d == n)
        return OrderListBucket::today;
    // Calendar days: the day before across a clock change (a 23-hour day) is still yesterday.
    if (d.daysTo(n) == 1)
        return OrderListBucket::yesterday;
    // dayOfWeek runs from 1 for Monday to 7 for Sunday, so % 7 counts the days since Sunday:
    // Wednesday steps back 3, Sunday 0. A date after today also passes the next test.
    const QDate weekStart = n.addDays(-(n.dayOfWeek() % 7));
    if (d >= weekStart)
        return OrderListBucket::thisWeek;
    if (d >= weekStart.addDays(-7))
        return OrderListBucket::lastWeek;
    if (d.year() == n.year() && d.month() == n.month())
        return OrderListBucket::thisMonth;
    // addMonths crosses the year: on 10 January 2024 this is December 2023, so 15 December 2023
    // counts as Last Month although its year differs.
    const QDate previousMonth = QDate(n.year(), n.month(), 1).addMonths(-1);
    if (d.year() == previousMonth.year() && d.month() == previousMonth.month())
        return OrderListBucket::lastMonth;
    if (d.year() == n.year())
        return OrderListBucket::thisYear;
    return OrderListBucket::older;
}

namespace order_list_rules_detail {

// Reorders one bucket in place. The comparisons are strict and the sorts stable, so equal cards
// keep their input order in the descending sorts too; reversing an ascending result would flip
// them.
void sortGroup(std::vector<const OrderManagementListItem*>& items, OrderListSort sort)
{
    using Item = const OrderManagementListItem*;
    switch (sort) {
    case OrderListSort::newestToOldest:
        std::stable_sort(items.begin(), items.end(), [](Item a, Item b) { return a->listDate > b->listDate; });
        return;
    case OrderListSort::oldestToNewest:
        std::stable_sort(items.begin(), items.end(), [](Item a, Item b) { return a->listDate < b->listDate; });
        return;
    case OrderListSort::aToZ:
    case OrderListSort::zToA: {
        // Lower-cased once per card, compared by character code.
        std::vector<std::pair<QString, Item>> keyed;
        keyed.reserve(items.size());
        for (Item i : items)
            keyed.emplace_back(i->buyerInternalPo.toLower(), i);
        const bool ascending = sort == OrderListSort::aToZ;
        std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
            const int c = QString::compare(a.first, b.first, Qt::CaseSensitive);
            return ascending ? c < 0 : c > 0;
        });
        for (std::size_t k = 0; k < keyed.size(); ++k)
            items[k] = keyed[k].second;
        return;
    }
    case OrderListSort::highestToLowest:
        std::stable_sort(items.begin(), items.end(), [](Item a, Item b) { return a->amount > b->amount; });
        return;
    case OrderListSort::lowestToHighest:
        std::stable_sort(items.begin(), items.end(), [](Item a, Item b) { return a->amount < b->amount; });
        return;
    }
}

} // namespace order_list_rules_detail

std::vector<OrderListGroup> buildOrderListGroups(const std::vector<OrderManagementListItem>& items,
                                                 OrderListSort sort, const QDateTime& now)
{
    constexpr int kBuckets = 8;
    // The enum value is the array index, so kBuckets must match the number of OrderListBucket
    // values, and their declared order becomes the order of the groups.
    std::array<std::vector<const OrderManagementListItem*>, kBuckets> buckets;
    for (const OrderManagementListItem& item : items)
        buckets[static_cast<int>(orderListBucketFor(item.listDate, now))].push_back(&item);
    std::vector<OrderListGroup> groups;
    for (int b = 0; b < kBuckets; ++b) {
        if (buckets[b].empty())
            continue;
        order_list_rules_detail::sortGroup(buckets[b], sort);
        groups.push_back({static_cast<OrderListBucket>(b), std::move(buckets[b])});
    }
    // Name and amount sorts keep Today on top as well, since they order cards inside a bucket and
    // not across buckets.
    if (sort == OrderListSort::oldestToNewest)
        std::reverse(groups.begin(), groups.end());
    return groups;
}

std::vector<OrderListRow> flattenOrderListGroups(const std::vector<OrderListGroup>& groups)
{
    std::vector<OrderListRow> rows;
    // One row per header plus one per card: groups of 3 and 1 cards make 6 rows.
    std::size_t total = groups.size();
    for (const auto& g : groups)
        total += g.items.size();
    rows.reserve(total);
    for (std::size_t gi = 0; gi < groups.size(); ++gi) {
        const OrderListGroup& g = groups[gi];
        const bool lastGroup = gi + 1 == groups.size();
        // lastGroup is set on every row of the final group, header included; together with
        // lastInGroup it marks the very last card.
        rows.push_back({OrderListRow::Kind::header, g.bucket, nullptr, false, lastGroup});
        for (std::size_t i = 0; i < g.items.size(); ++i)
            rows.push_back({OrderListRow::Kind::card, g.bucket, g.items[i], i + 1 == g.items.size(), lastGroup});
    }
    return rows;
}

} // namespace ferrolyn
