#pragma once

// The draft list of the order screens' left column: the action row ("Create
// New", "Back to Review", bulk delete, "Undo Delete"), the heading, the sort
// pill, the drafts as cards in date groups (a list view over a model, so only
// visible cards are painted) and the collapsible "CONVERTED" section. It owns
// only view state; every data change goes to the host through its callbacks.

#include "features/purchase_order/models/share_quote_summary.h"
#include "features/purchase_order/state/draft_list_sort.h"
#include "ui/desktop/draft_records/record_card.h"
#include "ui/desktop/draft_records/record_list_rules.h"

#include <QColor>
#include <QCoroTask>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;
class QListView;
class QVBoxLayout;
class QHBoxLayout;
class QVariantAnimation;

namespace ferrolyn {

class ProviderContainer;
class ScaleBinding;
class SortPillDropdown;
class RecordListModel;
class RecordSharePopover;
class RecordListPill;
class CreateNewButton;
class SavedSearchPillButton;
class RecordCardDelegate;

struct RecordListInputs {
    QString title;
    QColor accentColor = Qt::white;
    std::vector<RecordItem> items;
    std::optional<QString> selectedId;
    bool canCreateNew = false;
    std::function<void()> onCreateNew;
    // Required.
    std::function<void(const QString& id)> onSelect;
    std::function<QCoro::Task<void>(QString id)> onBeforeShare;
    std::function<bool(const QString& id)> shareEnabledFor;
    std::function<void(const QString& id)> onShare;
    std::function<void(const QString& id)> onExportPdf;
    std::function<void(const QString& id)> onExportExcel;
    std::function<void(const QString& id)> onDelete;
    std::function<void(const QStringList& ids)> onDeleteMany;
    std::function<void(RecordSortOption)> onSortChanged;
    bool showBackToReview = false;
    bool canGoBackToReview = false;
    bool backToReviewLoading = false;
    std::function<void()> onBackToReview;
    bool showActionRow = true;
    // Shown instead of the sort pill; the list takes it as a child.
    QPointer<QWidget> headerDropdown;
    bool restoreMode = false;
    std::function<void(const QString& id)> onRestore;
    std::optional<QString> restoringId;
    QString hoverVideoId;
    QString createNewHoverVideoId;
    // Padding (base units) around the action row, heading and sort control;
    // the cards below run to the list's edges.
    double headerInset = 0;
};

class RecordList : public QWidget {
    Q_OBJECT
public:
    // The clock and the undo timer's scheduler come from `container`.
    RecordList(ProviderContainer& container, RecordListInputs inputs, QWidget* parent = nullptr);
    ~RecordList() override;

    void setInputs(RecordListInputs inputs);
    const RecordListInputs& inputs() const { return m_in; }
    // See RecordListController::showHostSelection.
    void showHostSelection() { m_ctrl->showHostSelection(); }

    const RecordListController& controller() const { return *m_ctrl; }
    // The bucket labels shown, top to bottom ("Today" for the empty list).
    QStringList groupLabels() const;
    // Ids of the cards in the grouped list (or in the converted list when expanded), top to bottom.
    QStringList shownIds() const;
    // The card's rectangle in the list view's viewport; empty when not shown.
    QRect cardRect(const QString& id) const;
    QListView* listView() const { return m_view; }
    QWidget* createNewPill() const;
    // Null unless shown.
    QWidget* bulkDeletePill() const;
    QWidget* undoPill() const;
    QWidget* convertedToggle() const;
    // The action row's "Back to Review" pill (hidden unless offered).
    QWidget* backToReviewPill() const;
    RecordSharePopover* sharePopover() const { return m_popover; }
    QString emptyText() const;
    bool isDimmed() const;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void rebuildActionRow();
    void rebuildSort();
    void applyScale();
    void onViewClick(QListView* view, const QPoint& pos, Qt::KeyboardModifiers mods);
    void onViewHover(QListView* view, const QPoint& pos);
    void updateDim();
    void startSlide(const QSet<QString>& ids);
    RecordCardActions actionsFor(const RecordItem& item, bool converted) const;
    friend class RecordCardDelegate;

    QPointer<ProviderContainer> m_container;
    RecordListInputs m_in;
    std::unique_ptr<RecordListController> m_ctrl;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_top = nullptr;
    QWidget* m_actionRow = nullptr;
    QHBoxLayout* m_actionLayout = nullptr;
    CreateNewButton* m_createNew = nullptr;
    RecordListPill* m_backToReview = nullptr;
    QPointer<SavedSearchPillButton> m_bulkDelete;
    QPointer<SavedSearchPillButton> m_undo;
    int m_rightKind = 0;
    int m_rightCount = 0;
    QLabel* m_heading = nullptr;
    QWidget* m_sortSlot = nullptr;
    SortPillDropdown* m_sortPill = nullptr;
    QListView* m_view = nullptr;
    RecordListModel* m_model = nullptr;
    QWidget* m_empty = nullptr;
    QLabel* m_emptyLabel = nullptr;
    RecordListPill* m_convertedToggle = nullptr;
    QListView* m_convertedView = nullptr;
    RecordListModel* m_convertedModel = nullptr;
    RecordCardDelegate* m_delegate = nullptr;
    RecordCardDelegate* m_convertedDelegate = nullptr;
    RecordSharePopover* m_popover = nullptr;
    bool m_pointerInside = false;
    double m_dim = 1.0;
    QVariantAnimation* m_dimAnim = nullptr;
    QVariantAnimation* m_slideAnim = nullptr;
    QSet<QString> m_sliding;
    double m_slide = 1.0;
    ScaleBinding* m_scale = nullptr;
};

} // namespace ferrolyn
