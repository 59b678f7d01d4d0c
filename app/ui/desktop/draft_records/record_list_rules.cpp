/*
 * Turns a flat list of items into sorted date groups plus a converted section, and keeps the
 * selection, deletion and arrival state around it. The two free functions hold no state and work
 * on pointers into the caller's items; the controller passes them its own copy, so a layout is
 * valid only until the next hostUpdate. Host data enters through hostUpdate and user actions
 * through calls such as tap or setSort; results leave through the callbacks. A bulk delete first
 * hides its ids in m_pending, and finalizeBulkDelete passes them to the host when the timer fires.
 */
#include "ui/desktop/draft_records/record_list_rules.h"

#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_controller.h"

#include <algorithm>

namespace ferrolyn {

namespace record_list_rules_detail {

// Sizes the array that buildRecordListLayout indexes with the bucket's enum value, so it must stay
// larger than the highest value savedSearchBucketFor returns.
constexpr int kBucketCount = 8;

QSet<QString> idsOf(const std::vector<RecordItem>& items)
{
    QSet<QString> ids;
    ids.reserve(static_cast<qsizetype>(items.size()));
    for (const RecordItem& r : items)
        ids.insert(r.id);
    return ids;
}

} // namespace record_list_rules_detail

using namespace record_list_rules_detail;

std::vector<const RecordItem*> sortRecordItems(std::vector<const RecordItem*> items, RecordSortOption sort)
{
    switch (sort) {
    case RecordSortOption::newestToOldest:
        // The sort is stable, so items with equal dates keep the order the host gave them.
        std::stable_sort(items.begin(), items.end(),
                         [](const RecordItem* a, const RecordItem* b) { return b->date < a->date; });
        break;
    case RecordSortOption::oldestToNewest:
        std::stable_sort(items.begin(), items.end(),
                         [](const RecordItem* a, const RecordItem* b) { return a->date < b->date; });
        break;
    case RecordSortOption::aToZ:
    case RecordSortOption::zToA: {
        // Lower-cased once per item rather than once per comparison.
        std::vector<std::pair<QString, const RecordItem*>> keyed;
        keyed.reserve(items.size());
        for (const RecordItem* r : items)
            keyed.emplace_back(r->title.toLower(), r);
        const bool ascending = sort == RecordSortOption::aToZ;
        // Descending order swaps the operands instead of negating the result, which keeps the
        // comparison strict as std::stable_sort requires. Equal titles keep their incoming order
        // both ways.
        std::stable_sort(keyed.begin(), keyed.end(), [ascending](const auto& a, const auto& b) {
            return ascending ? a.first < b.first : b.first < a.first;
        });
        for (std::size_t i = 0; i < keyed.size(); ++i)
            items[i] = keyed[i].second;
        break;
    }
    case RecordSortOption::highestToLowest:
    case RecordSortOption::lowestToHighest:
        // The host orders by amount.
        break;
    }
    return items;
}

RecordListLayout buildRecordListLayout(const std::vector<RecordItem>& items, RecordSortOption sort,
                                       const QSet<QString>& pending, const QDateTime& now)
{
    RecordListLayout out;
    std::vector<const RecordItem*> buckets[kBucketCount];
    // Must bind by reference: the layout stores &r, and a copy would leave it pointing at a dead
    // loop variable.
    for (const RecordItem& r : items) {
        // Tested before the converted check, so a pending id is missing from both the groups and
        // the converted section.
        if (pending.contains(r.id))
            continue;
        if (r.isConverted) {
            out.converted.push_back(&r);
            continue;
        }
        // Calendar days, as the saved-search list counts them, so a clock change moves nothing.
        buckets[static_cast<int>(savedSearchBucketFor(r.date, now))].push_back(&r);
    }
    for (int i = 0; i < kBucketCount; ++i) {
        // With oldestToNewest, i = 0 reads bucket 7 and i = 7 reads bucket 0. The other sorts,
        // titles included, keep the bucket order and sort only inside each group.
        const int index = sort == RecordSortOption::oldestToNewest ? kBucketCount - 1 - i : i;
        if (buckets[index].empty())
            continue;
        out.groups.push_back({static_cast<RecordBucket>(index), sortRecordItems(std::move(buckets[index]), sort)});
    }
    out.converted = sortRecordItems(std::move(out.converted), sort);
    return out;
}

// m_known starts with the first items' ids, so the opening list is the baseline for arrivals and
// not itself new.
RecordListController::RecordListController(Scheduler& scheduler, const std::vector<RecordItem>& items,
                                           std::optional<QString> selectedId, Callbacks callbacks)
    : m_scheduler(scheduler), m_cb(std::move(callbacks)), m_items(items), m_selected(selectedId),
      m_hostSelected(selectedId), m_known(idsOf(items))
{
    if (selectedId)
        m_selection.append(*selectedId);
}

RecordListController::~RecordListController()
{
    *m_alive = false;
    // The timer's lambda captures this, so it must not fire after destruction.
    m_undoTimer.cancel();
}

void RecordListController::notify()
{
    if (m_cb.changed)
        m_cb.changed();
}

const RecordItem* RecordListController::find(const QString& id) const
{
    for (const RecordItem& r : m_items)
        if (r.id == id)
            return &r;
    return nullptr;
}

void RecordListController::hostUpdate(const std::vector<RecordItem>& items, const std::optional<QString>& selectedId)
{
    m_items = items;
    // Compared with the host's last value, not with m_selected: after a local tap, an update that
    // repeats the old host selection leaves the tapped card selected.
    if (selectedId != m_hostSelected) {
        m_hostSelected = selectedId;
        m_selected = selectedId;
        m_selection.clear();
        if (selectedId)
            m_selection.append(*selectedId);
        // Runs after m_items is replaced, because it looks the id up in the new list.
        onSelectionChanged(selectedId);
    }
    const QSet<QString> ids = idsOf(items);
    // An empty result leaves m_arrived alone, so a second quick update does not wipe arrivals
    // still waiting for clearArrived.
    if (QSet<QString> fresh = arrivedIdsOfUpdate(m_known, ids); !fresh.isEmpty())
        m_arrived = std::move(fresh);
    m_known = ids;
}

void RecordListController::showHostSelection()
{
    if (m_selected == m_hostSelected)
        return;
    m_selected = m_hostSelected;
    m_selection.clear();
    if (m_hostSelected)
        m_selection.append(*m_hostSelected);
    notify();
}

void RecordListController::clearArrived()
{
    if (m_arrived.isEmpty())
        return;
    m_arrived.clear();
    notify();
}

void RecordListController::onSelectionChanged(const std::optional<QString>& id)
{
    // The flag works once: the next selection change uses it up, whether or not that item is
    // converted.
    const bool suppressed = m_suppressAutoExpand;
    m_suppressAutoExpand = false;
    if (!id || m_showConverted || suppressed)
        return;
    const RecordItem* item = find(*id);
    if (item && item->isConverted)
        m_showConverted = true;
}

void RecordListController::select(const QString& id)
{
    m_selected = id;
    onSelectionChanged(id);
    notify();
    if (m_cb.onSelect)
        m_cb.onSelect(id);
}

void RecordListController::tap(const QString& id, bool shift)
{
    if (!shift) {
        m_selection = QStringList{id};
        select(id);
        return;
    }
    const RecordItem* item = find(id);
    if (item && item->isConverted)
        return;
    if (m_selection.contains(id))
        m_selection.removeAll(id);
    else
        m_selection.append(id);
    // If A and B are marked and A is selected, a shift tap on A leaves only B, which then becomes
    // the selected item and is reported to the host.
    if (m_selection.size() == 1 && m_selection.front() != m_selected) {
        select(m_selection.front());
        return;
    }
    notify();
}

void RecordListController::confirmBulkDelete()
{
    if (m_selection.size() < 2)
        return;
    m_pending = m_selection;
    m_selection.clear();
    m_undoTimer.cancel();
    const QStringList ids = m_pending;
    m_undoTimer = m_scheduler.callLater(kRecordListUndoWindowMs, [this, ids] { finalizeBulkDelete(ids); });
    notify();
}

void RecordListController::finalizeBulkDelete(QStringList ids)
{
    m_undoTimer = TimerHandle();
    // The host may rebuild or drop the list: hold the callback, not `this`.
    const auto onDeleteMany = m_cb.onDeleteMany;
    // The callback may destroy this controller; the shared flag outlives it and tells whether
    // members may still be touched.
    const std::shared_ptr<bool> alive = m_alive;
    if (onDeleteMany)
        onDeleteMany(ids);
    if (!*alive)
        return;
    // Cleared only after the callback, so items the host removes during it do not reappear in
    // between.
    m_pending.clear();
    notify();
}

void RecordListController::undoBulkDelete()
{
    m_undoTimer.cancel();
    m_undoTimer = TimerHandle();
    if (m_pending.isEmpty())
        return;
    m_pending.clear();
    notify();
}

void RecordListController::cancelPending()
{
    m_undoTimer.cancel();
}

void RecordListController::setSort(RecordSortOption sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    notify();
    if (m_cb.onSortChanged)
        m_cb.onSortChanged(sort);
}

void RecordListController::toggleConverted()
{
    // Closing the section by hand must not be undone by the next selection of a converted item.
    if (m_showConverted)
        m_suppressAutoExpand = true;
    m_showConverted = !m_showConverted;
    notify();
}

RecordListLayout RecordListController::layout(const QDateTime& now) const
{
    return buildRecordListLayout(m_items, m_sort, QSet<QString>(m_pending.begin(), m_pending.end()), now);
}

} // namespace ferrolyn
