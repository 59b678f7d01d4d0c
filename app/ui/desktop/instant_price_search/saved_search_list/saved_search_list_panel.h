#pragma once

// The saved-search list: "Create New" and bulk-delete row, heading, sort
// control, and the saved searches as tiles grouped by creation date. The
// panel keeps only view state; every data change goes to the host through
// its callbacks, and the host rebuilds it with `setInputs`.

#include "features/search_pricing/models/saved_search_model.h"
#include "ui/desktop/instant_price_search/saved_search_list/saved_search_list_controller.h"

#include <QColor>
#include <QHash>
#include <QMap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QScrollArea;
class QVBoxLayout;
class QLabel;
class QGraphicsOpacityEffect;
class QVariantAnimation;

namespace ferrolyn {

class ProviderContainer;
class ScaleBinding;
class SavedSearchItemTile;
class CreateNewButton;
class SortPillDropdown;
class SavedSearchListHeaderRow;

struct SavedSearchListInputs {
    QList<SavedSearch> items;
    std::optional<QString> selectedId;
    bool createNewEnabled = false;
    // What Create New started is on its way.
    bool createNewBusy = false;
    double width = 281;
    std::function<void()> onCreateNew;
    // Non-empty while the list could not be loaded: an empty list then shows
    // this with "Retry" instead of the "nothing here yet" message.
    QString loadError;
    std::function<void()> onRetryLoad;
    // By search id: the note shown on a search whose change the server has not taken.
    QMap<QString, QString> unsavedNotes;
    // Required.
    std::function<void(const QString& id)> onSelect;
    std::function<void()> onDeselect;
    std::function<void(const QString& id, const QString& title)> onTitleEdited;
    std::function<void(const QString& id)> onShare;
    std::function<void(const QString& id)> onDelete;
    QString title;
    QColor titleColor = Qt::white;
    bool showHeaderRow = true;
    // Shown instead of the built-in sort pill; the panel takes it as a child.
    QPointer<QWidget> sortControl;
    bool restoreMode = false;
    // The host runs the restore; the panel does not wait for it.
    std::function<void(const QString& id)> onRestore;
    bool dimWhenSelected = false;
    std::optional<QString> restoringId;
    // Hover-video element ids, read when the panel is made; empty for none.
    QString hoverVideoId;
    QString createNewHoverVideoId;
};

class SavedSearchListPanel : public QWidget {
    Q_OBJECT
public:
    // The clock and the undo-timer scheduler come from `container`.
    SavedSearchListPanel(ProviderContainer& container, SavedSearchListInputs inputs, QWidget* parent = nullptr);
    ~SavedSearchListPanel() override;

    // New inputs from the host (new items, selection, enabled flags).
    void setInputs(SavedSearchListInputs inputs);
    const SavedSearchListInputs& inputs() const { return m_in; }

    // View state, for the host's and tests' inspection.
    const SavedSearchListController& controller() const { return *m_ctrl; }
    // The tile of a search currently in the list, or null.
    SavedSearchItemTile* tileFor(const QString& id) const;
    // The bucket labels shown, top to bottom ("Today" for the empty list).
    QStringList groupLabels() const;
    bool isDimmed() const { return m_dimmed; }

    QSize sizeHint() const override;

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void rebuild();
    void rebuildHeader();
    void rebuildSort();
    void rebuildList();
    QWidget* loadFailedBox();
    void applyDim();
    void paintDim();
    void applyScale();

    QPointer<ProviderContainer> m_container;
    SavedSearchListInputs m_in;
    std::unique_ptr<SavedSearchListController> m_ctrl;
    QVBoxLayout* m_outer = nullptr;
    QWidget* m_body = nullptr;
    QVBoxLayout* m_layout = nullptr;
    SavedSearchListHeaderRow* m_header = nullptr;
    QLabel* m_heading = nullptr;
    QWidget* m_sortSlot = nullptr;
    SortPillDropdown* m_sortPill = nullptr;
    QPointer<QWidget> m_customSort;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_listHost = nullptr;
    QHash<QString, QPointer<SavedSearchItemTile>> m_tiles;
    QStringList m_groupLabels;
    QList<QGraphicsOpacityEffect*> m_dimEffects;
    QVariantAnimation* m_dimAnim = nullptr;
    double m_dimOpacity = 1.0;
    bool m_dimmed = false;
    bool m_hovered = false;
    ScaleBinding* m_scale = nullptr;
};

} // namespace ferrolyn
