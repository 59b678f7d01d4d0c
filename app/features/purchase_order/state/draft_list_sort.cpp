/*
 * Produces one mode's view of the draft list by filtering the shared drafts and sorting the copy.
 * The lookup of a selected draft goes through the same filter and sort, so it can only find what
 * that mode's list shows. The chosen sort option is held separately for quotes and purchase
 * orders.
 */
#include "features/purchase_order/state/draft_list_sort.h"

#include "features/purchase_order/services/draft_service.h"

#include <algorithm>

namespace ferrolyn {

QString recordSortOptionLabel(RecordSortOption option)
{
    switch (option) {
    case RecordSortOption::newestToOldest:
        return QStringLiteral("Newest to Oldest");
    case RecordSortOption::oldestToNewest:
        return QStringLiteral("Oldest to Newest");
    case RecordSortOption::aToZ:
        return QStringLiteral("A to Z");
    case RecordSortOption::zToA:
        return QStringLiteral("Z to A");
    case RecordSortOption::highestToLowest:
        return QStringLiteral("Highest to Lowest");
    case RecordSortOption::lowestToHighest:
        return QStringLiteral("Lowest to Highest");
    }
    return QString();
}

// Works on copies, so the caller's list keeps its order.
std::vector<PoDraftModel> draftsForMode(const std::vector<PoDraftModel>& drafts, PoMode mode, RecordSortOption option)
{
    std::vector<PoDraftModel> out;
    std::copy_if(drafts.begin(), drafts.end(), std::back_inserter(out),
                 [mode](const PoDraftModel& d) { return draftModeOf(d) == mode; });
    // Lower-cased, then compared character by character and not as numbers: "PO-10" comes before
    // "PO-9" in aToZ, because "1" sorts before "9".
    auto name = [](const PoDraftModel& d) { return d.buyerInternalPo.toLower(); };
    // A draft without a valid date counts as 0, the 1970 epoch, so it falls behind later dates in
    // newestToOldest and ahead of them in oldestToNewest.
    auto created = [](const PoDraftModel& d) {
        return d.createdDate.isValid() ? d.createdDate.toMSecsSinceEpoch() : qint64(0);
    };
    std::function<bool(const PoDraftModel&, const PoDraftModel&)> before;
    switch (option) {
    case RecordSortOption::newestToOldest:
        before = [&](const PoDraftModel& a, const PoDraftModel& b) { return created(a) > created(b); };
        break;
    case RecordSortOption::oldestToNewest:
        before = [&](const PoDraftModel& a, const PoDraftModel& b) { return created(a) < created(b); };
        break;
    case RecordSortOption::aToZ:
        before = [&](const PoDraftModel& a, const PoDraftModel& b) { return name(a) < name(b); };
        break;
    // The comparison is turned round instead of the result being reversed, so equal names keep
    // their list order in both directions.
    case RecordSortOption::zToA:
        before = [&](const PoDraftModel& a, const PoDraftModel& b) { return name(a) > name(b); };
        break;
    case RecordSortOption::highestToLowest:
        before = [](const PoDraftModel& a, const PoDraftModel& b) { return a.buyerPoPrice > b.buyerPoPrice; };
        break;
    case RecordSortOption::lowestToHighest:
        before = [](const PoDraftModel& a, const PoDraftModel& b) { return a.buyerPoPrice < b.buyerPoPrice; };
        break;
    }
    // Stable, so ties keep list order: prices 5, 8, 5 sorted highestToLowest give 8, then the
    // first 5, then the second. The comparisons are strict, as the sort requires; >= or <= would
    // break it.
    std::stable_sort(out.begin(), out.end(), before);
    return out;
}

std::optional<PoDraftModel> selectedDraftIn(const std::vector<PoDraftModel>& drafts, PoMode mode,
                                            RecordSortOption option, const std::optional<QString>& selectedId)
{
    if (!selectedId)
        return std::nullopt;
    // A draft selected by id but belonging to the other mode is not found. The result is a copy
    // that does not follow later list changes.
    for (const PoDraftModel& d : draftsForMode(drafts, mode, option)) {
        if (d.id == *selectedId)
            return d;
    }
    return std::nullopt;
}

const Provider<DraftSortNotifier> quoteDraftSortProvider(
    "quoteDraftSort", [](Ref&) { return std::make_shared<DraftSortNotifier>(RecordSortOption::newestToOldest); });
const Provider<DraftSortNotifier> poDraftSortProvider(
    "poDraftSort", [](Ref&) { return std::make_shared<DraftSortNotifier>(RecordSortOption::newestToOldest); });

const Provider<DraftSortNotifier>& draftSortProviderFor(PoMode mode)
{
    // Every mode other than Quote shares the purchase order setting.
    return mode == PoMode::Quote ? quoteDraftSortProvider : poDraftSortProvider;
}

} // namespace ferrolyn
