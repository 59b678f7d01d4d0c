#pragma once

// View state of the draft list without widgets: date groups, sort, the
// shift multi-selection, the bulk delete with its 10-second undo window, the
// converted section and the drafts that arrived in the last update.

#include "core/utils/clock.h"
#include "features/purchase_order/models/share_quote_summary.h"
#include "features/purchase_order/state/draft_list_sort.h"
#include "features/search_pricing/models/saved_search_model.h"

#include <QList>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

inline constexpr std::int64_t kRecordListUndoWindowMs = 10'000;

// The date groups are the saved-search list's calendar-day buckets.
using RecordBucket = SavedSearchBucket;

struct RecordGroup {
    RecordBucket bucket = RecordBucket::today;
    std::vector<const RecordItem*> items;
};

struct RecordListLayout {
    std::vector<RecordGroup> groups;
    std::vector<const RecordItem*> converted;
};

// Sorted copy by `sort`; the amount options keep the host's order.
std::vector<const RecordItem*> sortRecordItems(std::vector<const RecordItem*> items, RecordSortOption sort);
// Live items in date groups (reversed for oldest first) and the converted ones
// apart; `pending` ids are left out. Points into `items`.
RecordListLayout buildRecordListLayout(const std::vector<RecordItem>& items, RecordSortOption sort,
                                       const QSet<QString>& pending, const QDateTime& now);

class RecordListController {
public:
    struct Callbacks {
        std::function<void(const QString& id)> onSelect;
        std::function<void(const QStringList& ids)> onDeleteMany;
        std::function<void(RecordSortOption)> onSortChanged;
        // View state changed: the owner redraws.
        std::function<void()> changed;
    };

    RecordListController(Scheduler& scheduler, const std::vector<RecordItem>& items,
                         std::optional<QString> selectedId, Callbacks callbacks);
    ~RecordListController();

    void setCallbacks(Callbacks callbacks) { m_cb = std::move(callbacks); }

    // New inputs from the host: takes a changed host selection, then marks arrivals.
    void hostUpdate(const std::vector<RecordItem>& items, const std::optional<QString>& selectedId);
    // A tapped card the host did not open (its save failed): the host's
    // selection is shown again.
    void showHostSelection();
    // Arrivals are shown for one frame; the owner calls this after it.
    void clearArrived();

    // A card tap with the Shift state at the tap.
    void tap(const QString& id, bool shift);

    // Needs two or more selected ids; hides them and starts the undo window.
    void confirmBulkDelete();
    void undoBulkDelete();
    // The list leaves the screen: the window ends without deleting.
    void cancelPending();

    void setSort(RecordSortOption sort);
    RecordSortOption sort() const { return m_sort; }

    void toggleConverted();
    bool showConverted() const { return m_showConverted; }

    RecordListLayout layout(const QDateTime& now) const;

    const std::optional<QString>& selectedId() const { return m_selected; }
    // In the order the ids were added.
    const QStringList& selection() const { return m_selection; }
    bool isMultiSelected(const QString& id) const { return m_selection.size() >= 2 && m_selection.contains(id); }
    const QStringList& pendingDelete() const { return m_pending; }
    bool undoWindowOpen() const { return !m_pending.isEmpty(); }
    const QSet<QString>& arrivedIds() const { return m_arrived; }
    const std::vector<RecordItem>& items() const { return m_items; }

private:
    void select(const QString& id);
    void onSelectionChanged(const std::optional<QString>& id);
    const RecordItem* find(const QString& id) const;
    void finalizeBulkDelete(QStringList ids);
    void notify();

    Scheduler& m_scheduler;
    Callbacks m_cb;
    std::vector<RecordItem> m_items;
    RecordSortOption m_sort = RecordSortOption::newestToOldest;
    std::optional<QString> m_selected;
    std::optional<QString> m_hostSelected;
    QStringList m_selection;
    QStringList m_pending;
    TimerHandle m_undoTimer;
    QSet<QString> m_known;
    QSet<QString> m_arrived;
    bool m_showConverted = false;
    bool m_suppressAutoExpand = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace ferrolyn
