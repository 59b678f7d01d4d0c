#pragma once

// The search results as the left panel of "/search-result" and of the feature
// screen a hit opens: the disabled "Create new search" button, "SEARCH
// RESULTS", the sort pill and the hits as cards in date groups, then "Other
// matches". A list view over a model: only the cards in view are painted, so
// thousands of hits cost one row each. While a hit is selected and the mouse
// is elsewhere, everything but the selected card is dimmed.

#include "features/search_pricing/models/saved_search_model.h"
#include "ui/desktop/global_search/search_result_rules.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListView;

namespace ferrolyn {

class ProviderContainer;
class ProviderSubscriptionBase;
class ScaleBinding;
class SortPillDropdown;
class CreateNewButton;
class SearchResultListModel;

class GlobalSearchLeftPanel : public QWidget {
    Q_OBJECT
public:
    using OpenHit = std::function<void(const GlobalSearchResultItem&)>;
    // Reads the search, the selection and the record lists of `container`; `openHit` runs on a tap.
    GlobalSearchLeftPanel(ProviderContainer& container, OpenHit openHit, QWidget* parent = nullptr);
    ~GlobalSearchLeftPanel() override;

    // For tests and the host.
    const SearchResultRows& rows() const { return m_rows; }
    const std::vector<SearchResultEntry>& entries() const { return m_entries; }
    SavedSearchSortOption sortOption() const { return m_sort; }
    void setSortOption(SavedSearchSortOption option);
    QListView* listView() const { return m_view; }
    QString emptyText() const;
    bool isDimmed() const { return m_dimmed; }
    // The rectangle of the entry with the hit `id` in the list's viewport; empty when not shown.
    QRect entryRect(const QString& id) const;

    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void rebuild();
    void applyScale();
    void updateDim();
    void scrollSelectedIntoView();
    std::optional<QString> selectedId() const;

    ProviderContainer& m_container;
    OpenHit m_open;
    SavedSearchSortOption m_sort = SavedSearchSortOption::newestToOldest;
    SearchResultRows m_rows;
    std::vector<SearchResultEntry> m_entries;
    CreateNewButton* m_createNew = nullptr;
    QLabel* m_title = nullptr;
    SortPillDropdown* m_sortPill = nullptr;
    QListView* m_view = nullptr;
    SearchResultListModel* m_model = nullptr;
    QLabel* m_empty = nullptr;
    ScaleBinding* m_scale = nullptr;
    std::vector<std::shared_ptr<void>> m_watches;
    bool m_followsSearches = false;
    bool m_followsOrders = false;
    bool m_followsDrafts = false;
    bool m_hovered = false;
    bool m_dimmed = false;
    std::optional<QString> m_lastScrolledId;
    int m_lastScrolledIndex = -1;
};

} // namespace ferrolyn
