#pragma once

// The floating picker of US state codes: an input strip with a filter box that
// the host lays exactly over its own field, and a grid of up to 51 codes.
// It never closes itself; the host removes it on `onDismiss` and wherever it wants.
// A press outside the strip and the grid calls `onDismiss` (and goes on to
// what lies there), whether or not the host has a barrier of its own.

#include "ui/desktop/common/state_menu_rules.h"
#include "ui/shared/painted_accessible.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/text_controller.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <optional>

namespace ferrolyn {

class KitLineEdit;

struct StateSelectionMenuInputs {
    QStringList states;
    QString value;
    StateSelectionMode mode = StateSelectionMode::Single;
    std::function<void(const QString&)> onSelected;
    std::function<void()> onDismiss;
    std::function<void(const QString&)> onFilterChanged;
    double fieldWidth = 77;
    double inputLeft = 0;
    bool opensAbove = false;
    QString hintText;
    std::function<void(bool forward)> onTab;
};

class StateSelectionMenu : public QWidget {
    Q_OBJECT
public:
    explicit StateSelectionMenu(StateSelectionMenuInputs inputs, QWidget* parent = nullptr);

    // New inputs from the host; the typed text stays unless `value` changed to something else.
    void setInputs(StateSelectionMenuInputs inputs);
    const StateSelectionMenuInputs& inputs() const { return m_in; }

    QString filterText() const { return m_filter->text(); }
    std::optional<QString> selectedCode() const { return m_selected; }
    KitLineEdit* filterEdit() const { return m_edit; }

    // Left edge of this widget relative to the grid's left edge (base units, 0 or negative):
    // hosts place the widget at grid left + this.
    double originOffset() const { return std::min(0.0, m_in.inputLeft); }
    // Size in base units.
    QSizeF logicalSize() const;
    // Widget-coordinate rectangle of a code's cell, empty when not shown.
    QRect cellRect(const QString& code) const;
    // The code under a point, or empty.
    QString codeAt(const QPoint& pos) const;
    bool isHovered(const QString& code) const { return m_hovered.contains(code); }
    // What lies behind the menu, blurred; drawn under the tint of the strip and the grid.
    void setBackdrop(const QImage& backdrop) { m_backdrop = backdrop; update(); }
    bool hasBackdrop() const { return !m_backdrop.isNull(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<AccessibleItem> accessibleItems();
    QRectF chevronRectF() const; // pixels
    void relayout();
    void onCellTap(const QString& code);
    void commit(const QString& code);
    bool onKey(QKeyEvent* event);
    void resetSelectedFromValue();
    QRectF gridRectF() const;   // pixels
    QRectF stripRectF() const;  // pixels

    StateSelectionMenuInputs m_in;
    TextController* m_filter;
    KitLineEdit* m_edit;
    std::optional<QString> m_selected;
    QSet<QString> m_hovered;
    QImage m_backdrop;
    ScaleBinding* m_scale;
    quint64 m_lastOutsidePress = 0;
};

} // namespace ferrolyn
