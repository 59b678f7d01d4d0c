#pragma once

// "/buyer-deleted-items": the buyer's recycle bin. Left, the deleted items of
// the chosen category in the saved-search or draft list in restore mode, with
// the category filter in place of the sort pill; centre, the selected item
// read-only (a deleted price search frozen as an expired one, a deleted draft's
// header and lines); right, UNDELETE or the draft's summary with it. A restore
// takes the item out of the bin; the live list gets it back from the backend.

#include "features/deleted_items/deleted_items.h"
#include "ui/desktop/order_summary/order_summary_parts.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QPushButton;
class QVBoxLayout;

namespace ferrolyn {

class ProviderContainer;
class ScreenRegistry;
class SavedSearchListPanel;
class RecordList;
class OrderSummaryActionButton;
class ScaleBinding;
class DesktopLayoutScope;

class DeletedItemsView : public QWidget {
    Q_OBJECT
public:
    explicit DeletedItemsView(ProviderContainer& container, QWidget* parent = nullptr);
    ~DeletedItemsView() override;

    // For tests and the host.
    std::optional<QString> restoringId() const { return m_restoringId; }
    SavedSearchListPanel* searchList() const;
    RecordList* draftList() const;
    QWidget* centrePane() const { return m_centrePane; }
    // The UNDELETE button of a deleted saved search; null otherwise.
    QPushButton* undeleteButton() const;
    // A deleted draft's UNDELETE: its summary's action button; null otherwise.
    OrderSummaryActionButton* draftUndeleteButton() const { return m_draftUndelete; }
    QWidget* filterPill() const { return m_filter; }

    // The restore of one item, as a row's control or UNDELETE runs it.
    void restore(const QString& id, DeletedItemsCategory category);

protected:
    bool event(QEvent* event) override;

private:
    void rebuildLeft();
    void applyLeftInsets();
    void rebuildCentre();
    void refreshRestoring();
    QWidget* makeFilterPill();

    ProviderContainer& m_container;
    ScaleBinding* m_scale = nullptr;
    QPointer<SelectedDeletedItemNotifier> m_selection;
    std::optional<QString> m_restoringId;
    std::optional<DeletedItemsCategory> m_leftCategory;
    QWidget* m_left = nullptr;
    QVBoxLayout* m_leftLayout = nullptr;
    QWidget* m_centre = nullptr;
    QVBoxLayout* m_centreLayout = nullptr;
    QWidget* m_right = nullptr;
    QVBoxLayout* m_rightLayout = nullptr;
    QPointer<SavedSearchListPanel> m_searchList;
    QPointer<RecordList> m_draftList;
    QPointer<QWidget> m_centrePane;
    QPointer<QWidget> m_rightPane;
    QPointer<QPushButton> m_undelete;
    QPointer<OrderSummaryActionButton> m_draftUndelete;
    QPointer<QWidget> m_filter;
    QPointer<DesktopLayoutScope> m_layoutScope;
    DeletedItemModel m_shownModel;
    std::vector<std::shared_ptr<void>> m_watches;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Only a signed-in buyer sees the view.
class BuyerDeletedItemsScreen : public QWidget {
    Q_OBJECT
public:
    explicit BuyerDeletedItemsScreen(ProviderContainer& container, QWidget* parent = nullptr);
    DeletedItemsView* view() const;

private:
    QWidget* m_gate = nullptr;
};

// "This is the viewing pane.\nSelect from the list on the left to review deleted item."
QString deletedItemsEmptyPaneText();

void registerDeletedItemsScreen(ScreenRegistry& screens);

} // namespace ferrolyn
