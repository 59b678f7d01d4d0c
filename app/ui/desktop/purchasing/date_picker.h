#pragma once

// The date field of the order screens: a face (or the owner's trigger) that
// opens a small calendar menu in the window overlay, driven by the pointer
// and the keyboard. The owner keeps the value; a pick is only reported.

#include "ui/desktop/purchasing/date_picker_rules.h"

#include <QDate>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace ferrolyn {

class CloseOverlayOnRouteCovered;
class OverlayEntry;
class ScaleBinding;
class DatePicker;

struct DatePickerInputs {
    std::optional<QDate> value;
    QString label;
    std::optional<QDate> firstDate;
    std::optional<QSet<QDate>> allowedDates;
    bool businessDaysOnly = false;
    std::function<void(const QDate&)> onChanged;
    bool centerMenu = false;
    bool invalid = false;
    bool enabled = true;
    // Width of the default faces (base units); none means 247, zero fills the slot.
    std::optional<double> width;
    // Shown instead of the default faces; the picker takes it.
    QWidget* trigger = nullptr;
    std::function<void(bool open)> onMenuOpenChanged;
    // Today's date; the local date when empty.
    std::function<QDate()> today;
};

// The open calendar: caption, weekday header and five weeks of day cells.
class DatePickerMenu : public QWidget {
    Q_OBJECT
public:
    explicit DatePickerMenu(DatePicker* picker);

    // Widget-coordinate box of a grid day's cell, empty outside the grid.
    QRect cellRect(const QDate& day) const;
    QString captionText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    std::optional<QDate> dayAt(const QPoint& pos) const;
    bool tappable(const QDate& day) const;

    QPointer<DatePicker> m_picker;
    ScaleBinding* m_scale;
};

class DatePicker : public QWidget {
    Q_OBJECT
public:
    explicit DatePicker(DatePickerInputs inputs, QWidget* parent = nullptr);
    ~DatePicker() override;

    void setInputs(DatePickerInputs inputs);
    const DatePickerInputs& inputs() const { return m_in; }

    bool isMenuOpen() const { return m_menu != nullptr; }
    DatePickerMenu* menu() const;
    bool menuOpensAbove() const { return m_above; }
    std::optional<QDate> focusedDay() const { return m_focusedDay; }
    // First day of the month named in the caption.
    QDate menuMonth() const { return m_menuMonth; }
    QDate today() const;
    QList<QDate> gridDays() const { return datePickerGrid(today()); }
    bool isPickable(const QDate& day) const;
    // The accessible value: the long date, or "no date selected".
    QString valueText() const;

    void openMenu();
    void closeMenu();
    void toggleMenu();
    // A pick from the menu (pointer): caption, report, close.
    void pickFromMenu(const QDate& day);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void applyEnabled();
    void applyScale();
    void placeMenu();
    void moveFocus(int step);
    double faceWidth() const;

    DatePickerInputs m_in;
    QPointer<QWidget> m_trigger;
    std::unique_ptr<OverlayEntry> m_menu;
    QPointer<DatePickerMenu> m_menuContent;
    std::optional<QDate> m_focusedDay;
    QDate m_menuMonth;
    bool m_above = false;
    bool m_suppressFocusOpen = false;
    CloseOverlayOnRouteCovered* m_routeClose = nullptr;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
