#pragma once

// One saved search as a card: title with rename, item count, share and
// delete (or restore) icons, and three detail lines.

#include "features/search_pricing/models/saved_search_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QVariantAnimation;

namespace ferrolyn {

class KitLineEdit;
class TextController;
class ScaleBinding;
class SavedSearchIconHitArea;
class SavedSearchRestoreHitArea;

// The tile's height in base units.
inline constexpr double kSavedSearchTileHeight = 122.7;

struct SavedSearchItemTileInputs {
    SavedSearch search;
    bool selected = false;
    bool multiSelected = false;
    // Receives whether Shift was held.
    std::function<void(bool shift)> onTap;
    std::function<void()> onShare;
    std::function<void()> onDelete;
    std::function<void(const QString& title)> onTitleEdited;
    std::function<void()> onEditStart;
    bool restoreMode = false;
    bool restoring = false;
    std::function<void()> onRestore;
    bool showCategoryIcon = false;
    bool slideIn = false;
    bool lastInGroup = false;
    // Non-empty while the search's change has not reached the server ("Not saved yet").
    QString unsavedNote;
};

class SavedSearchItemTile : public QWidget {
    Q_OBJECT
public:
    explicit SavedSearchItemTile(SavedSearchItemTileInputs inputs, QWidget* parent = nullptr);
    ~SavedSearchItemTile() override;

    void setInputs(SavedSearchItemTileInputs inputs);
    const SavedSearchItemTileInputs& inputs() const { return m_in; }

    bool isEditing() const { return m_editing; }
    bool isHovered() const { return m_hovered; }
    bool slideHasRun() const { return m_slideRan; }
    // Starts renaming, as the pencil icon does.
    void startRename();
    KitLineEdit* titleEditor() const { return m_editor; }
    // Texts as drawn.
    QString titleText() const;
    QString countText() const;
    QStringList detailLines() const;
    QString unsavedNoteText() const { return m_in.unsavedNote; }
    QColor backgroundColor() const;
    // The icons, for tests and accessibility: "Rename search", "Share search", "Delete search", "Restore".
    QWidget* iconArea(const QString& label) const;

    // Drawn at this opacity while the list is dimmed (1 = normal).
    void setDimOpacity(double opacity);
    double dimOpacity() const { return m_dim; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildContent();
    void applyColours();
    void applyScale();
    void layoutContent();
    void commitEdit();
    void cancelEdit();
    void maybeStartSlide();
    QColor targetBackground() const;

    SavedSearchItemTileInputs m_in;
    bool m_hovered = false;
    bool m_editing = false;
    bool m_pressed = false;
    bool m_pressEndedEdit = false;
    double m_dim = 1.0;
    QString m_editStartTitle;
    TextController* m_titleCtrl = nullptr;
    KitLineEdit* m_editor = nullptr;
    SavedSearchIconHitArea* m_rename = nullptr;
    SavedSearchIconHitArea* m_share = nullptr;
    SavedSearchIconHitArea* m_delete = nullptr;
    SavedSearchRestoreHitArea* m_restore = nullptr;
    QWidget* m_categoryIcon = nullptr;
    QColor m_background;
    QVariantAnimation* m_bgAnim = nullptr;
    QVariantAnimation* m_slide = nullptr;
    double m_slideT = 1.0;
    bool m_slideRan = false;
    ScaleBinding* m_scale = nullptr;
};

} // namespace ferrolyn
