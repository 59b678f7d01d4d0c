#pragma once

// A one-line MM/DD/YYYY input with a calendar button. Typing goes through a
// digit mask; the calendar offers the days from today to ten years ahead.

#include "ui/desktop/common/expiration_date_rules.h"
#include "ui/responsive/ui_scale.h"

#include <QPointer>
#include <QWidget>

#include <functional>

namespace ferrolyn {

class Clock;
class CloseOverlayOnRouteCovered;
class FocusHandle;
class KitLineEdit;
class OverlayEntry;
class TextController;

// Formatter of the date mask: digits only, at most eight, slashes put in, caret at the end.
class DateMaskFormatter;

struct ExpirationDateFieldInputs {
    QString value;
    std::function<void(const QString&)> onChanged;
    bool enabled = true;
    bool hasError = false;
    QString hintText = QStringLiteral("MM/DD/YYYY");
    const Clock* clock = nullptr; // the system clock when absent
};

class CalendarPanel;

class ExpirationDateField : public QWidget {
    Q_OBJECT
public:
    explicit ExpirationDateField(ExpirationDateFieldInputs inputs, QWidget* parent = nullptr);
    ~ExpirationDateField() override;

    void setInputs(ExpirationDateFieldInputs inputs);

    bool calendarOpen() const { return !m_overlay.isNull(); }
    CalendarPanel* calendar() const;
    KitLineEdit* editor() const { return m_edit; }
    QRect calendarButtonRect() const;
    QDate viewMonth() const { return m_viewMonth; }
    CalendarView view() const { return m_view; }
    QDate today() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class CalendarPanel;
    void toggle();
    void openCalendar();
    void close();
    void pick(const QDate& date);
    void placePanel();
    void relayout();

    ExpirationDateFieldInputs m_in;
    TextController* m_controller;
    FocusHandle* m_fieldFocus;
    KitLineEdit* m_edit;
    QDate m_viewMonth;
    CalendarView m_view = CalendarView::Days;
    QPointer<OverlayEntry> m_overlay;
    QPointer<QWidget> m_shadow; // under the open panel, in the window
    CloseOverlayOnRouteCovered* m_routeClose;
    ScaleBinding* m_scale;
};

// The floating calendar with its day, month and year views.
class CalendarPanel : public QWidget {
    Q_OBJECT
public:
    explicit CalendarPanel(ExpirationDateField* field);

    QString headerText() const;
    std::vector<CalendarCell> cells() const;
    QRect cellRect(int index) const;
    QRect headerRect() const;
    QRect prevRect() const;
    QRect nextRect() const;
    void relayout();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    int columns() const;
    double cellHeight() const;
    double gridTop() const;

    ExpirationDateField* m_field;
};

} // namespace ferrolyn
