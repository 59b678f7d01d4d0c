#pragma once

// View state of the saved-search list without widgets: sort option,
// selection, shift multi-selection, the bulk delete with its undo window,
// and the searches that arrived in the last update.

#include "core/utils/clock.h"
#include "features/search_pricing/models/saved_search_model.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

inline constexpr std::int64_t kSavedSearchUndoWindowMs = 10'000;

// The catalogue names of a search: trimmed, empties and repeats dropped, ", "-joined; "-" when none.
QString savedSearchProductSummary(const SavedSearch& search);
// "1 Item", "0 Items", "3 Items".
QString savedSearchItemCountText(qsizetype count);
// The ids of an update that slide in: the new ones, unless the update is a first
// load or a wholesale replacement (every id new).
QSet<QString> arrivedIdsOfUpdate(const QSet<QString>& known, const QSet<QString>& ids);

class SavedSearchListController {
public:
    struct Callbacks {
        std::function<void(const QString& id)> onSelect;
        std::function<void()> onDeselect;
        std::function<void(const QString& id)> onDelete;
        // View state changed: the owner redraws.
        std::function<void()> changed;
    };

    SavedSearchListController(Scheduler& scheduler, const QList<SavedSearch>& items,
                              std::optional<QString> selectedId, Callbacks callbacks);
    ~SavedSearchListController();

    void setCallbacks(Callbacks callbacks) { m_cb = std::move(callbacks); }

    // The host rebuilt the panel: takes a changed host selection, then marks new arrivals.
    void hostUpdate(const QList<SavedSearch>& items, const std::optional<QString>& selectedId);
    // The arrived ids are kept for one frame; the owner calls this after it.
    void clearArrived();

    // A tile click; `shift` is the Shift modifier at the click.
    void tap(const QString& id, bool shift);
    // Makes `id` the selected search (calls onSelect) unless it already is.
    void selectIfNeeded(const QString& id);

    // Hides the multi-selection and starts the undo window; ignored when nothing is multi-selected.
    void confirmBulkDelete();
    void undoBulkDelete();
    // The panel leaves the screen: the window ends without deleting.
    void cancelPending();

    void setSort(SavedSearchSortOption sort);
    SavedSearchSortOption sort() const { return m_sort; }

    QList<SavedSearchGroup> groups(const QList<SavedSearch>& items, const QDateTime& now) const;

    const std::optional<QString>& selectedId() const { return m_selected; }
    // In the order the ids were added.
    const QStringList& multiSelection() const { return m_multi; }
    const std::optional<QString>& anchor() const { return m_anchor; }
    const QStringList& pendingDelete() const { return m_pending; }
    bool undoWindowOpen() const { return !m_pending.isEmpty(); }
    const QSet<QString>& arrivedIds() const { return m_arrived; }

private:
    void finalizeBulkDelete();
    void notify();

    Scheduler& m_scheduler;
    Callbacks m_cb;
    SavedSearchSortOption m_sort = SavedSearchSortOption::newestToOldest;
    std::optional<QString> m_selected;
    std::optional<QString> m_hostSelected;
    QStringList m_multi;
    std::optional<QString> m_anchor;
    QStringList m_pending;
    TimerHandle m_undoTimer;
    QSet<QString> m_known;
    QSet<QString> m_arrived;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace ferrolyn
