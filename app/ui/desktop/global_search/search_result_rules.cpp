/*
 * Turns raw search hits and the loaded records into the flat list that the panel shows. Merging
 * joins hits to records by id, giving cards for those found and plain rows for the rest; a second
 * step groups the cards by local day, sorts inside each group and puts a header before it. Entries
 * refer to cards and plain rows by index, so they are valid only with the rows they were built
 * from and must be rebuilt when those change. A last lookup leads from a hit's id back to its
 * entry.
 */
#include "ui/desktop/global_search/search_result_rules.h"

#include "features/purchase_order/models/share_quote_summary.h"

#include <QHash>

#include <algorithm>
#include <array>

namespace ferrolyn {

namespace search_result_rules_detail {

// Indexes a list by id, so that each hit is found without a scan. The values point into the list
// itself, which must stay alive and unchanged while the hash is in use. When an id occurs twice,
// the later record wins.
template <typename Record, typename Key>
QHash<QString, const Record*> byId(const Key& list)
{
    QHash<QString, const Record*> out;
    for (const Record& r : list)
        out.insert(r.id, &r);
    return out;
}

const std::vector<GlobalSearchResultItem>& hitsOf(const GlobalSearchResults& results, GlobalSearchCategory category)
{
    // The static empty list gives the returned reference something lasting to refer to when the
    // category has no entry.
    static const std::vector<GlobalSearchResultItem> kNone;
    const auto it = results.categories.find(category);
    return it == results.categories.end() ? kNone : it->second;
}

// Joins the first three descriptions that are not empty: "A", "", "B", "C", "D" gives "A, B, C".
QString productKeys(const SavedSearchModel& search)
{
    QStringList parts;
    for (const SavedSearchProductModel& p : search.products) {
        if (!p.productDescription.isEmpty())
            parts << p.productDescription;
        if (parts.size() == 3)
            break;
    }
    return parts.join(QStringLiteral(", "));
}

// Keeps the whole converted record item in the card, and sets neither a number nor a record index,
// unlike the other card kinds.
SearchResultCard draftCard(const GlobalSearchResultItem& hit, const PoDraftModel& draft)
{
    const RecordItem item = poDraftToRecordItem(draft);
    SearchResultCard card;
    card.hit = hit;
    card.title = draft.buyerInternalPo;
    card.subtitle = item.location.value_or(QString());
    card.amountText = item.amount;
    card.dateText = item.dateLabel;
    card.date = draft.createdDate;
    card.draft = item;
    return card;
}

// Tells whether a comes strictly before b. Equal dates or titles give false both ways, which
// leaves their order to the stable sort.
bool before(const SearchResultCard& a, const SearchResultCard& b, SavedSearchSortOption sort)
{
    switch (sort) {
    case SavedSearchSortOption::newestToOldest: return a.date > b.date;
    case SavedSearchSortOption::oldestToNewest: return a.date < b.date;
    case SavedSearchSortOption::aToZ: return a.title.compare(b.title, Qt::CaseInsensitive) < 0;
    case SavedSearchSortOption::zToA: return a.title.compare(b.title, Qt::CaseInsensitive) > 0;
    case SavedSearchSortOption::highestToLowest: return a.number && b.number && *a.number > *b.number;
    case SavedSearchSortOption::lowestToHighest: return a.number && b.number && *a.number < *b.number;
    }
    return false;
}

} // namespace search_result_rules_detail

namespace srd = search_result_rules_detail;

QString searchResultBucketHeader(SearchResultBucket bucket)
{
    switch (bucket) {
    case SearchResultBucket::today: return QStringLiteral("Today");
    case SearchResultBucket::yesterday: return QStringLiteral("Yesterday");
    case SearchResultBucket::thisWeek: return QStringLiteral("This Week");
    case SearchResultBucket::lastWeek: return QStringLiteral("Last Week");
    case SearchResultBucket::thisMonth: return QStringLiteral("This Month");
    case SearchResultBucket::lastMonth: return QStringLiteral("Last Month");
    case SearchResultBucket::thisYear: return QStringLiteral("This Year");
    case SearchResultBucket::older: return QStringLiteral("Older");
    }
    return {};
}

SearchResultBucket searchResultBucketFor(const QDate& date, const QDate& today)
{
    // Positive for past dates. Today and yesterday are tested before the week, so on a Monday the
    // day before is "Yesterday" and not "Last Week".
    const qint64 days = date.daysTo(today);
    if (days == 0)
        return SearchResultBucket::today;
    if (days == 1)
        return SearchResultBucket::yesterday;
    // Qt counts Monday as 1 and Sunday as 7. On Thursday the 2nd this goes back three days, into
    // the previous month, and a date two days ago is still "This Week", because the week is tested
    // before the month. Dates after today also pass this test.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    if (date >= monday)
        return SearchResultBucket::thisWeek;
    if (date >= monday.addDays(-7))
        return SearchResultBucket::lastWeek;
    const QDate firstOfMonth(today.year(), today.month(), 1);
    if (date >= firstOfMonth)
        return SearchResultBucket::thisMonth;
    // Tested before the year, so in January a date in December counts as "Last Month" although its
    // year differs.
    if (date >= firstOfMonth.addMonths(-1))
        return SearchResultBucket::lastMonth;
    if (date >= QDate(today.year(), 1, 1))
        return SearchResultBucket::thisYear;
    return SearchResultBucket::older;
}

// Cards are appended category by category, in the order of the hits; that order later decides
// between cards that sort as equal. The records are only read, and a category without hits builds
// no index.
SearchResultRows mergeSearchResultRows(const GlobalSearchResults& results, const SearchResultRecords& records)
{
    using C = GlobalSearchCategory;
    SearchResultRows out;
    // One list per category, indexed by the enum's value, so the values must stay within 0 to 5; a
    // new category needs a larger array and a place in the loop that fills the plain rows.
    std::vector<GlobalSearchResultItem> unmatched[6];
    const auto keep = [&unmatched](const GlobalSearchResultItem& hit) { unmatched[int(hit.category)].push_back(hit); };

    if (const auto& hits = srd::hitsOf(results, C::pricing); !hits.empty()) {
        const auto searches = srd::byId<SavedSearchModel>(records.savedSearches);
        for (const auto& hit : hits) {
            const SavedSearchModel* s = searches.value(hit.id);
            if (!s) {
                keep(hit);
                continue;
            }
            SearchResultCard card;
            card.hit = hit;
            card.title = s->title.isEmpty() ? QStringLiteral("Untitled") : s->title;
            card.subtitle = srd::productKeys(*s);
            card.dateText = formatSavedSearchLocalTime(s->createdAt);
            card.date = s->createdAt;
            // Sorting by highest or lowest compares saved searches by their number of products,
            // where orders use their amount.
            card.number = double(s->products.size());
            // The pointer leads into the record list, so the subtraction gives the record's
            // position: the third search gets 2. This holds only while the hash points at the
            // elements themselves and not at copies.
            card.recordIndex = int(s - records.savedSearches.constData());
            out.cards.push_back(std::move(card));
        }
    }
    if (const auto& hits = srd::hitsOf(results, C::order); !hits.empty()) {
        const auto orders = srd::byId<OrderManagementListItem>(records.orders);
        for (const auto& hit : hits) {
            const OrderManagementListItem* o = orders.value(hit.id);
            if (!o) {
                keep(hit);
                continue;
            }
            SearchResultCard card;
            card.hit = hit;
            card.title = o->buyerInternalPo;
            card.subtitle = o->poNumber;
            card.amountText = o->amountText;
            card.dateText = o->listDate.toLocalTime().toString(QStringLiteral("M/d/yyyy"));
            card.date = o->listDate;
            card.number = o->amount;
            card.recordIndex = int(o - records.orders.data());
            out.cards.push_back(std::move(card));
        }
    }
    // The pairs carry pointers to the two draft lists, so the lists are not copied for the loop.
    for (const auto& [category, list] : {std::pair{C::quote, &records.quotes}, std::pair{C::purchase, &records.purchaseOrders}}) {
        const auto& hits = srd::hitsOf(results, category);
        if (hits.empty())
            continue;
        const auto drafts = srd::byId<PoDraftModel>(*list);
        for (const auto& hit : hits) {
            if (const PoDraftModel* d = drafts.value(hit.id))
                out.cards.push_back(srd::draftCard(hit, *d));
            else
                keep(hit);
        }
    }
    for (const auto& [category, list] :
         {std::pair{C::previewOrder, &records.previewOrders}, std::pair{C::claimOrder, &records.claimOrders}}) {
        const auto& hits = srd::hitsOf(results, category);
        if (hits.empty())
            continue;
        const auto rows = srd::byId<PreviewOrder>(*list);
        for (const auto& hit : hits) {
            const PreviewOrder* o = rows.value(hit.id);
            if (!o) {
                keep(hit);
                continue;
            }
            SearchResultCard card;
            card.hit = hit;
            card.title = o->title;
            card.subtitle = o->city;
            card.date = o->availabilityBasisDate;
            card.number = o->totalValue;
            card.recordIndex = int(o - list->data());
            out.cards.push_back(std::move(card));
        }
    }
    // Plain rows in the order of the cards' categories, the seller's last.
    for (C c : {C::pricing, C::order, C::quote, C::purchase, C::previewOrder, C::claimOrder})
        out.others.insert(out.others.end(), unmatched[int(c)].begin(), unmatched[int(c)].end());
    return out;
}

std::vector<SearchResultEntry> searchResultEntries(const SearchResultRows& rows, SavedSearchSortOption sort,
                                                   const QDate& today)
{
    std::array<std::vector<int>, 8> buckets;
    for (int i = 0; i < int(rows.cards.size()); ++i) {
        // The group follows the user's local day, so a moment late in the evening in UTC may
        // already belong to the next day.
        const QDate date = rows.cards[std::size_t(i)].date.toLocalTime().date();
        // Uses the enum's value as the position, which relies on the eight groups being numbered 0
        // to 7 from "Today" to "Older".
        buckets[std::size_t(searchResultBucketFor(date, today))].push_back(i);
    }
    std::vector<int> order(8);
    // Only oldest-first turns the groups round, so that "Older" (7) comes first and "Today" (0)
    // last. Every other sort keeps the newest group on top and orders cards only within their
    // group, so A to Z starts again under each header.
    for (int b = 0; b < 8; ++b)
        order[std::size_t(b)] = sort == SavedSearchSortOption::oldestToNewest ? 7 - b : b;

    std::vector<SearchResultEntry> entries;
    // Room for every row plus at most nine headers: eight date groups and "OTHER MATCHES".
    entries.reserve(rows.cards.size() + rows.others.size() + 9);
    for (int b : order) {
        std::vector<int>& group = buckets[std::size_t(b)];
        if (group.empty())
            continue;
        std::stable_sort(group.begin(), group.end(), [&rows, sort](int x, int y) {
            return srd::before(rows.cards[std::size_t(x)], rows.cards[std::size_t(y)], sort);
        });
        entries.push_back({SearchResultEntry::Kind::header, searchResultBucketHeader(SearchResultBucket(b)).toUpper(), -1, false});
        for (int index : group)
            entries.push_back({SearchResultEntry::Kind::card, QString(), index, false});
        // The group is not empty here, so the last entry is one of its cards and never the header.
        entries.back().lastOfGroup = true;
    }
    // Plain rows have no record to take a date or number from, so they stay in merge order
    // whatever the sort, and none is marked as last of its group.
    if (!rows.others.empty()) {
        entries.push_back({SearchResultEntry::Kind::header, QStringLiteral("OTHER MATCHES"), -1, false});
        for (int i = 0; i < int(rows.others.size()); ++i)
            entries.push_back({SearchResultEntry::Kind::other, QString(), i, false});
    }
    return entries;
}

// Returns the first entry in display order whose hit has this id, or -1. Headers carry index -1,
// so the kind is checked before the index is used.
int searchResultEntryOf(const std::vector<SearchResultEntry>& entries, const SearchResultRows& rows, const QString& id)
{
    for (int i = 0; i < int(entries.size()); ++i) {
        const SearchResultEntry& e = entries[std::size_t(i)];
        if (e.kind == SearchResultEntry::Kind::card && rows.cards[std::size_t(e.index)].hit.id == id)
            return i;
        if (e.kind == SearchResultEntry::Kind::other && rows.others[std::size_t(e.index)].id == id)
            return i;
    }
    return -1;
}

} // namespace ferrolyn
