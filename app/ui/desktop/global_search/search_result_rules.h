#pragma once

// Widget-free rules of the search-results panel: which hits are records the
// app holds (cards) and which are plain rows ("Other matches"), the date
// buckets, the six sorts, and the entries the list shows top to bottom.

#include "features/global_search/global_search.h"
#include "features/order_management/models/order_management_list_item.h"
#include "features/purchase_order/models/po_draft_model.h"
#include "features/purchase_order/models/share_quote_summary.h"
#include "features/search_pricing/models/saved_search_model.h"
#include "ui/desktop/seller_orders/preview_order_row.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn {

enum class SearchResultBucket { today, yesterday, thisWeek, lastWeek, thisMonth, lastMonth, thisYear, older };

// "Today", "Yesterday", "This Week", "Last Week", "This Month", "Last Month", "This Year", "Older".
QString searchResultBucketHeader(SearchResultBucket bucket);
// Calendar dates; a date after today is "This Week".
SearchResultBucket searchResultBucketFor(const QDate& date, const QDate& today);

// A hit whose record is loaded: what its card shows and sorts by.
struct SearchResultCard {
    GlobalSearchResultItem hit;
    QString title;
    QString subtitle;
    QString amountText;
    QString dateText;
    QDateTime date;
    std::optional<double> number;
    // The draft list's card of a quote or purchase hit.
    std::optional<RecordItem> draft;
    // A pricing hit's saved search, an order hit's order, a seller hit's row: index into the records.
    int recordIndex = -1;
    bool operator==(const SearchResultCard&) const = default;
};

// The records the app holds, by kind.
struct SearchResultRecords {
    QList<SavedSearchModel> savedSearches;
    std::vector<PoDraftModel> quotes;
    std::vector<PoDraftModel> purchaseOrders;
    std::vector<OrderManagementListItem> orders;
    // The seller's offered orders as the preview and claim rows show them.
    std::vector<PreviewOrder> previewOrders;
    std::vector<PreviewOrder> claimOrders;
};

struct SearchResultRows {
    std::vector<SearchResultCard> cards;
    // Hits without a loaded record, in category order.
    std::vector<GlobalSearchResultItem> others;
};

// Cards in the order pricing, order, quote, purchase, preview, claim (each
// hit's record found by id); every other hit becomes a plain row.
SearchResultRows mergeSearchResultRows(const GlobalSearchResults& results, const SearchResultRecords& records);

struct SearchResultEntry {
    enum class Kind { header, card, other };
    Kind kind = Kind::card;
    // Header: its text in upper case.
    QString text;
    // Index into the cards or the other hits.
    int index = -1;
    // The last card of its group (rounded lower corners, space below).
    bool lastOfGroup = false;
};

// Groups by bucket (reversed for oldest first), each sorted by `sort`, then
// "OTHER MATCHES" and the plain rows. Rows without a number compare equal.
std::vector<SearchResultEntry> searchResultEntries(const SearchResultRows& rows, SavedSearchSortOption sort,
                                                   const QDate& today);

// The entry of the hit with `id` (a card or a plain row); -1 when none.
int searchResultEntryOf(const std::vector<SearchResultEntry>& entries, const SearchResultRows& rows, const QString& id);

} // namespace ferrolyn
