#pragma once

// Small display parts that give the admin screens one look: the status pill,
// the screen heading, the row action button and its fixed slot, the footer of
// the editable configuration tables, and the dashed frame of drop zones.

#include <QColor>
#include <QLabel>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

namespace ferrolyn {

class AdminDialogButton;
class ScaleBinding;

// The label cut with an ellipsis, in `color`, on a pill tinted and bordered with it.
class AdminStatusPill : public QWidget {
    Q_OBJECT
public:
    AdminStatusPill(QString label, QColor color, QWidget* parent = nullptr);
    QString label() const { return m_label; }
    // The text as painted at the current width.
    QString shownText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    QColor m_color;
    ScaleBinding* m_scale;
};

// The screen heading: upper case, bold, in the heading font.
class AdminPageTitle : public QLabel {
    Q_OBJECT
public:
    explicit AdminPageTitle(const QString& title, QWidget* parent = nullptr);

private:
    ScaleBinding* m_scale;
};

// A small framed button of a grid row; without an action it is muted, shows
// the arrow cursor and ignores clicks.
class AdminRowActionButton : public QWidget {
    Q_OBJECT
public:
    AdminRowActionButton(QString label, std::function<void()> onTap, QString tooltip = {}, QWidget* parent = nullptr);
    bool isActive() const { return bool(m_onTap); }
    QString label() const { return m_label; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QString m_label;
    std::function<void()> m_onTap;
    ScaleBinding* m_scale;
};

// A box of exactly `width` base units that centres its button, or stays empty.
class AdminRowActionSlot : public QWidget {
    Q_OBJECT
public:
    AdminRowActionSlot(double width, AdminRowActionButton* button, QWidget* parent = nullptr);

private:
    double m_width;
    ScaleBinding* m_scale;
};

// Below a configuration table: "+ Add row" and the primary "Save" ("Saving…" while saving).
class ConfigTableActions : public QWidget {
    Q_OBJECT
public:
    ConfigTableActions(std::function<void()> onAddRow, std::function<void()> onSave, bool saving,
                       QWidget* parent = nullptr);
    AdminRowActionButton* addRowButton() const { return m_add; }
    AdminDialogButton* saveButton() const { return m_save; }

private:
    AdminRowActionButton* m_add;
    AdminDialogButton* m_save;
};

// The dashes along a contour of `length`: [d, min(d + 5, length)] for d = 0, 9, 18, ….
std::vector<std::pair<double, double>> adminDashSegments(double length);

// A dashed rounded frame (radius 10, 1 px) painted under its child.
class DottedBorderBox : public QWidget {
    Q_OBJECT
public:
    DottedBorderBox(QColor color, QWidget* child, QWidget* parent = nullptr);
    void setColor(const QColor& color);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

} // namespace ferrolyn
