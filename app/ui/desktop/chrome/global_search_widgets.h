#pragma once

// The header's search parts: the search box, the anchor that shows the
// results drop-down under it, the drop-down itself and the category button
// with its menu. None keeps search state: everything comes in as inputs.

#include "ui/desktop/chrome/global_search_rules.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/overlay_entry.h"

#include <QImage>
#include <QLineEdit>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ferrolyn {

class CloseOverlayOnRouteCovered;

// Parts that count as the search field when deciding whether a press lies
// outside it: a press on a member keeps the field's focus, any other press
// takes it away.
class SearchTapGroup : public QObject {
    Q_OBJECT
public:
    explicit SearchTapGroup(QLineEdit* field);
    ~SearchTapGroup() override;
    void add(QWidget* member);
    bool contains(const QPoint& globalPos) const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // A plain widget pointer: the field's focus-out arrives while it is
    // already past its QLineEdit destructor.
    QPointer<QWidget> m_field;
    std::vector<QPointer<QWidget>> m_members;
    bool m_filtering = false;
};

struct GlobalSearchBoxCallbacks {
    std::function<void(const QString&)> onTextChanged;
    std::function<void(bool)> onFocusChanged;
    std::function<void()> onDown;
    std::function<void()> onUp;
    std::function<void()> onEnter;
    std::function<void()> onEscape;
};

class GlobalSearchBox : public QWidget {
    Q_OBJECT
public:
    explicit GlobalSearchBox(QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    void setCallbacks(GlobalSearchBoxCallbacks callbacks) { m_cb = std::move(callbacks); }
    bool isFocused() const { return m_field->hasFocus(); }
    bool isHovered() const { return m_hovered; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLook();

    QLineEdit* m_field;
    GlobalSearchBoxCallbacks m_cb;
    bool m_hovered = false;
    ScaleBinding* m_scale;
};

struct GlobalSearchDropdownInputs {
    QString query;
    std::optional<GlobalSearchGroups> groups;
    std::optional<std::vector<GlobalSearchResultItem>> flat;
    bool loading = false;
    std::optional<int> selectedIndex;
    std::function<void(const GlobalSearchResultItem&)> onRowTap;
};

class GlobalSearchResultsDropdown : public QWidget {
    Q_OBJECT
public:
    // Sizes in base units at `factor` (the anchor's scale).
    GlobalSearchResultsDropdown(double factor, double width, double maxHeight, QWidget* parent = nullptr);

    void setInputs(GlobalSearchDropdownInputs inputs);
    const std::vector<GlobalSearchDropdownRow>& rows() const { return m_rows; }
    // The rectangle of the hit numbered `hitNumber`, in this widget's coordinates.
    QRect hitRect(int hitNumber) const;
    bool showsEmptyText() const;
    double bodyOpacity() const { return m_opacity; }
    bool isShimmering() const { return m_in.loading; }
    // What lies behind the card, blurred; drawn under its translucent fill.
    void setBackdrop(const QImage& backdrop)
    {
        m_backdrop = backdrop;
        update();
    }
    bool hasBackdrop() const { return !m_backdrop.isNull(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    int rowHeight(GlobalSearchDropdownRow::Kind kind) const;
    int contentHeight() const;
    int hitAt(const QPoint& pos) const;

    double m_factor;
    double m_width;
    double m_maxHeight;
    GlobalSearchDropdownInputs m_in;
    std::vector<GlobalSearchDropdownRow> m_rows;
    int m_scroll = 0;
    int m_hoverHit = -1;
    double m_opacity = 1;
    double m_shimmer = 0;
    QImage m_backdrop;
    QVariantAnimation m_shimmerAnim;
    QVariantAnimation m_fade;
};

struct GlobalSearchAnchorInputs {
    bool open = false;
    bool loading = false;
    QString query;
    std::optional<int> selectedIndex;
    std::optional<GlobalSearchGroups> groups;
    std::optional<std::vector<GlobalSearchResultItem>> flat;
    std::function<void(const GlobalSearchResultItem&)> onRowTap;
    std::function<void()> onClose;
};

class GlobalSearchDropdownAnchor : public QWidget {
    Q_OBJECT
public:
    // `child` (the search box) fills the anchor.
    GlobalSearchDropdownAnchor(QWidget* child, SearchTapGroup* tapGroup, QWidget* parent = nullptr);
    ~GlobalSearchDropdownAnchor() override;

    void setInputs(GlobalSearchAnchorInputs inputs);
    GlobalSearchResultsDropdown* dropdown() const;
    bool hasEntry() const { return !m_entry.isNull(); }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncEntry();
    void removeEntry();
    void placeEntry();

    QWidget* m_child;
    SearchTapGroup* m_tapGroup;
    GlobalSearchAnchorInputs m_in;
    QPointer<OverlayEntry> m_entry;
    QPointer<GlobalSearchResultsDropdown> m_dropdown;
    QRect m_backdropRect;
    CloseOverlayOnRouteCovered* m_routeClose;
    ScaleBinding* m_scale;
};

class GlobalSearchCategoryButton : public QWidget {
    Q_OBJECT
public:
    GlobalSearchCategoryButton(SearchTapGroup* tapGroup, QWidget* parent = nullptr);
    ~GlobalSearchCategoryButton() override;

    void setInputs(QString selectedLabel, QStringList labels, std::function<void(const QString&)> onSelected);
    bool isMenuOpen() const { return !m_entry.isNull(); }
    QWidget* menu() const;
    // An item of the open menu, by label.
    QWidget* menuItem(const QString& label) const;
    void closeMenu();
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void openMenu();

    QString m_selected;
    QStringList m_labels;
    std::function<void(const QString&)> m_onSelected;
    SearchTapGroup* m_tapGroup;
    QPointer<OverlayEntry> m_entry;
    bool m_hovered = false;
    CloseOverlayOnRouteCovered* m_routeClose;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
