#pragma once

// What every settings form is made of: a labelled row, a read-only
// value box and the "Change Password" chip. They hold no form data and
// talk to no backend; buyer and seller settings share them.

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;

namespace ferrolyn {

class ScaleBinding;

struct SettingsFormRowOptions {
    // A faint line along the bottom edge; every row but the last of a group.
    bool showDivider = true;
    // Base units. Above 0 the label is indented and the split changes.
    double labelInset = 0;
    // Base units above and below the content.
    double verticalPadding = 11;
    // Drawn at the right end of the label column (a "VIEW" link); owned by the row.
    QWidget* labelAccessory = nullptr;
    // Drawn under the label, in the label column (a checkbox); owned by the row.
    QWidget* labelBelow = nullptr;
};

// One labelled line of a settings form: the label in upper case on the left,
// the field on the right. Without an inset both columns are half the row;
// with one, the label column is (W - inset) / 2 + inset and the field gets
// (W - inset) / 2.
class SettingsFormRow : public QWidget {
    Q_OBJECT
public:
    SettingsFormRow(const QString& label, QWidget* field, SettingsFormRowOptions options, QWidget* parent = nullptr);
    SettingsFormRow(const QString& label, QWidget* field, bool showDivider, QWidget* parent = nullptr);

    QLabel* label() const { return m_label; }
    QWidget* field() const { return m_field; }
    bool isActive() const { return m_active; }
    // The label is drawn white while the row's field is worked on, grey otherwise.
    void setActive(bool active);

    // Label and field column widths (in the same unit as `width`).
    static std::pair<double, double> columnWidths(double width, double labelInset);
    int fieldColumnWidth() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    void applyScale();
    void place();
    int contentHeight(int width) const;

    QLabel* m_label;
    QPointer<QWidget> m_field;
    QPointer<QWidget> m_accessory;
    SettingsFormRowOptions m_options;
    bool m_active = false;
    ScaleBinding* m_scale;
};

// A value the form shows but cannot edit there: a 40-unit box with the value
// on one line, 16 units in, cut with an ellipsis.
class SettingsReadOnlyDisplay : public QWidget {
    Q_OBJECT
public:
    SettingsReadOnlyDisplay(const QString& value, const QString& accessibleLabel, QWidget* parent = nullptr);

    QString value() const { return m_value; }
    void setValue(const QString& value);
    bool muted() const { return m_muted; }
    // The value in the placeholder look.
    void setMuted(bool muted);
    bool filled() const { return m_filled; }
    void setFilled(bool filled);
    // The value as drawn (elided to the box).
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_value;
    bool m_muted = false;
    bool m_filled = false;
    ScaleBinding* m_scale;
};

// The field of a password row: "Change Password" in a chip; a click, Enter or
// Space runs `onTap`.
class SettingsChangePasswordChip : public QWidget {
    Q_OBJECT
public:
    explicit SettingsChangePasswordChip(std::function<void()> onTap, QWidget* parent = nullptr);

    bool hovered() const { return m_hovered; }
    // The text is white while hovered or focused.
    bool highlighted() const { return m_hovered || hasFocus(); }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    std::function<void()> m_onTap;
    bool m_hovered = false;
    ScaleBinding* m_scale;
};

// "VIEW" in a 44 x 40 tap area: the label accessory of a file row.
class FileUploadViewLink : public QWidget {
    Q_OBJECT
public:
    explicit FileUploadViewLink(QWidget* parent = nullptr);
    QSize sizeHint() const override;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    ScaleBinding* m_scale;
};

// Marks a settings tab pill with the property "keyFocus" while it holds focus
// that came from the keyboard (Tab, Backtab, a shortcut), so its style shows
// the focus ring only then: focus handed on by the window or by a control that
// turned inert does not make a second tab look selected.
void markKeyboardFocus(QWidget* pill);

} // namespace ferrolyn
