#pragma once

// A field's error state: `FieldErrorTooltip` shows a dark bubble with the
// error text above a hover area while the mouse is over it (clicks still reach
// the area); `ErrorInputChrome` is the red frame drawn behind an input.

#include "ui/responsive/ui_scale.h"
#include "ui/shared/close_overlay_on_route_covered.h"
#include "ui/shared/overlay_entry.h"

#include <QLabel>
#include <QPointer>
#include <QWidget>

#include <optional>

namespace ferrolyn {

// Where the bubble goes: its bottom centre `gap` above the top centre of `area`.
QRect errorBubbleGeometry(const QRect& area, const QSize& bubble, int gap);

class FieldErrorTooltip : public QObject {
    Q_OBJECT
public:
    // Watches `area` (usually the input) for the mouse entering and leaving.
    explicit FieldErrorTooltip(QWidget* area, std::optional<QString> message = std::nullopt);

    void setMessage(const std::optional<QString>& message);
    const std::optional<QString>& message() const { return m_message; }

    bool isShown() const { return !m_entry.isNull(); }
    QLabel* bubble() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void show();
    void hide();
    void rebuild();
    void place();

    QPointer<QWidget> m_area;
    std::optional<QString> m_message;
    QPointer<OverlayEntry> m_entry;
    ScaleBinding* m_scale;
};

class ErrorInputChrome : public QWidget {
    Q_OBJECT
public:
    // `radius` in base units; `child` is laid over the whole box.
    ErrorInputChrome(QWidget* child, double radius = 12, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    QSize sizeHint() const override { return m_child->sizeHint().expandedTo(m_child->minimumSize()); }
    QSize minimumSizeHint() const override { return m_child->minimumSizeHint().expandedTo(m_child->minimumSize()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_child;
    double m_radius;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
