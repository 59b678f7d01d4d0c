/*
 * Turns clicks, host updates and a timer into view state, and reports changes through notify() so
 * that the owner can redraw. tap() and selectIfNeeded() move the selection. confirmBulkDelete()
 * moves the multi-selection into a pending list, which undoBulkDelete() empties or
 * finalizeBulkDelete() hands to the host id by id. hostUpdate() and cancelPending() do not notify,
 * so a caller that needs a redraw must do it itself.
 */
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_controller.h"

#include <memory>

namespace ferrolyn {

QString savedSearchProductSummary(const SavedSearch& search)
{
    QStringList names;
    for (const SavedSearchProduct& p : search.products) {
        const QString name = p.key2.trimmed();
        // The comparison is case-sensitive and follows the trim: " Lamp", "Lamp" and "lamp" give
        // "Lamp, lamp", in order of first appearance.
        if (!name.isEmpty() && !names.contains(name))
            names.append(name);
    }
    return names.isEmpty() ? QStringLiteral("-") : names.join(QStringLiteral(", "));
}

QString savedSearchItemCountText(qsizetype count)
{
    return QString::number(count) + (count == 1 ? QStringLiteral(" Item") : QStringLiteral(" Items"));
}

QSet<QString> arrivedIdsOfUpdate(const QSet<QString>& known, const QSet<QString>& ids)
{
    QSet<QString> fresh = ids;
    fresh.subtract(known);
    // Equal sizes mean that no id was known before. Known {a, b} with update {a, b, c} gives {c};
    // known {} with {a, b} gives nothing.
    if (fresh.isEmpty() || fresh.size() == ids.size())
        return {};
    return fresh;
}

namespace {

QSet<QString> idsOf(const QList<SavedSearch>& items)
{
    QSet<QString> ids;
    for (const SavedSearch& s : items)
        ids.insert(s.id);
    return ids;
}

} // namespace

// m_selected must copy selectedId before m_hostSelected moves from it, which holds because it is
// declared first. Seeding m_known keeps the initial items from counting as arrivals.
SavedSearchListController::SavedSearchListController(Scheduler& scheduler, const QList<SavedSearch>& items,
                                                     std::optional<QString> selectedId, Callbacks callbacks)
    : m_scheduler(scheduler), m_cb(std::move(callbacks)), m_selected(selectedId), m_hostSelected(std::move(selectedId)),
      m_known(idsOf(items))
{
}

SavedSearchListController::~SavedSearchListController()
{
    *m_alive = false;
}

void SavedSearchListController::notify()
{
    if (m_cb.changed)
        m_cb.changed();
}

void SavedSearchListController::hostUpdate(const QList<SavedSearch>& items, const std::optional<QString>& selectedId)
{
    // Compared with the host's previous value, not with m_selected: if the user picked B while the
    // host still passes A, B stays selected.
    if (selectedId != m_hostSelected) {
        m_hostSelected = selectedId;
        m_selected = selectedId;
    }
    const QSet<QString> ids = idsOf(items);
    if (QSet<QString> fresh = arrivedIdsOfUpdate(m_known, ids); !fresh.isEmpty())
        m_arrived = std::move(fresh);
    m_known = ids;
}

void SavedSearchListController::clearArrived()
{
    if (m_arrived.isEmpty())
        return;
    m_arrived.clear();
    notify();
}

void SavedSearchListController::selectIfNeeded(const QString& id)
{
    if (m_selected == id)
        return;
    m_selected = id;
    notify();
    if (m_cb.onSelect)
        m_cb.onSelect(id);
}

void SavedSearchListController::tap(const QString& id, bool shift)
{
    if (!shift) {
        if (!m_multi.isEmpty())
            m_multi.clear();
        m_anchor.reset();
        if (m_selected != id) {
            selectIfNeeded(id);
            return;
        }
        notify();
        return;
    }
    if (m_multi.isEmpty() && m_selected) {
        m_multi.append(*m_selected);
        m_anchor = m_selected;
    }
    bool deselected = false;
    // With A selected, Shift-clicking B gives [A, B] with A as anchor. Shift-clicking A then
    // leaves [B] and deselects A, because removing the anchor also drops the selection.
    if (m_multi.contains(id)) {
        m_multi.removeAll(id);
        if (m_anchor == id) {
            m_selected.reset();
            m_anchor.reset();
            deselected = true;
        }
    } else {
        m_multi.append(id);
    }
    if (m_multi.isEmpty())
        m_anchor.reset();
    notify();
    if (deselected && m_cb.onDeselect)
        m_cb.onDeselect();
}

void SavedSearchListController::confirmBulkDelete()
{
    if (m_multi.isEmpty())
        return;
    for (const QString& id : std::as_const(m_multi))
        if (!m_pending.contains(id))
            m_pending.append(id);
    m_multi.clear();
    m_anchor.reset();
    // Confirming again during an open window restarts it for the ids already pending as well.
    m_undoTimer.cancel();
    m_undoTimer = m_scheduler.callLater(kSavedSearchUndoWindowMs, [this] { finalizeBulkDelete(); });
    notify();
}

void SavedSearchListController::undoBulkDelete()
{
    m_undoTimer.cancel();
    if (m_pending.isEmpty())
        return;
    m_pending.clear();
    notify();
}

void SavedSearchListController::cancelPending()
{
    m_undoTimer.cancel();
}

void SavedSearchListController::finalizeBulkDelete()
{
    m_undoTimer = TimerHandle();
    // A copy, because callbacks may change m_pending during the loop. The list itself is cleared
    // only afterwards, so redraws in between still leave these searches out.
    const QStringList ids = m_pending;
    // onDelete may make the host rebuild or drop the panel: hold the callback, not `this`.
    const auto onDelete = m_cb.onDelete;
    const std::shared_ptr<bool> alive = m_alive;
    if (onDelete) {
        for (const QString& id : ids)
            onDelete(id);
    }
    if (!*alive)
        return;
    m_pending.clear();
    notify();
}

void SavedSearchListController::setSort(SavedSearchSortOption sort)
{
    if (sort == m_sort)
        return;
    m_sort = sort;
    notify();
}

QList<SavedSearchGroup> SavedSearchListController::groups(const QList<SavedSearch>& items, const QDateTime& now) const
{
    return buildSavedSearchGroups(items, m_sort, QSet<QString>(m_pending.begin(), m_pending.end()), now);
}

} // namespace ferrolyn
