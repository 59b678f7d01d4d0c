#pragma once

// The search results as the left panel of "/search-result" and of the feature
// screen a hit opens: the disabled "Create new search" button, "SEARCH
// RESULTS", the sort pill and the hits as cards in date groups, then "Other
// matches". A list view over a model: only the cards in view are painted, so
// thousands of hits cost one row each. While a hit is selected and the mouse
// is elsewhere, everything but the selected card is dimmed.

#include "features/search_pricing/models/saved_search_model.h"
#include "ui/desktop/global_search/search_result_rules.h"

#include <QCoroTask>

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListView;
class QPainter;
class QVariantAnimation;

namespace ferrolyn {

class ProviderContainer;
class ProviderSubscriptionBase;
class ScaleBinding;
class SortPillDropdown;
class CreateNewButton;
class SearchResultListModel;
class SavedSearchItemTile;
class PreviewOrderRow;
struct RecordCardActions;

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
    // Whether the panel is dimmed or fading to it; the opacity drawn now (0.3 to 1).
    bool isDimmed() const { return m_dimmed; }
    double dimOpacity() const { return m_dimOpacity; }
    std::optional<QString> selectedHitId() const;
    // A card's height in base units, and its painting by the feature screen's own painter.
    double cardHeight(const SearchResultCard& card) const;
    void paintCard(QPainter& p, const QRectF& box, const SearchResultCard& card, bool selected, bool lastInGroup,
                   bool hovered = false) const;
    // The list entry under the pointer when it is a card, else -1; drawn with its screen's hover look.
    int hoveredEntry() const { return m_hoveredEntry; }
    // The rectangle of the entry with the hit `id` in the list's viewport; empty when not shown.
    QRect entryRect(const QString& id) const;

    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void applyScale();
    void updateDim();
    void scrollSelectedIntoView();
    void applyDimOpacity();
    void tapAt(const QPoint& pos);
    void deletePricingRow(const QString& id);
    QCoro::Task<void> deletePricingRowBody(QString id);
    SavedSearchItemTile* stampTile(const SearchResultCard& card, const QSize& size, bool selected, bool lastInGroup,
                                   bool hovered) const;
    void setHoveredEntry(int entry);
    RecordCardActions draftActions() const;

    ProviderContainer& m_container;
    OpenHit m_open;
    SavedSearchSortOption m_sort = SavedSearchSortOption::newestToOldest;
    SearchResultRecords m_records;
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
    int m_hoveredEntry = -1;
    bool m_dimmed = false;
    double m_dimOpacity = 1.0;
    QVariantAnimation* m_dimFade = nullptr;
    SavedSearchItemTile* m_tileStamp = nullptr;
    // The seller's rows, one per mode, made on first use (the panel's children).
    mutable std::unique_ptr<PreviewOrderRow> m_previewStamp;
    mutable std::unique_ptr<PreviewOrderRow> m_claimStamp;
    mutable bool m_stampDuvanel = false;
    bool m_followsSellerOrders = false;
    std::optional<QString> m_lastScrolledId;
    int m_lastScrolledIndex = -1;
};

} // namespace ferrolyn
