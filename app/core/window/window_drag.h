#pragma once

// A drag area for the custom title bar: pressing and moving the pointer moves
// the window natively; a double click maximises it or restores it.

#include <QPoint>
#include <QWidget>

namespace ferrolyn {

class WindowDragRegion : public QWidget {
public:
    explicit WindowDragRegion(QWidget* child, QWidget* parent = nullptr);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    bool m_pressed = false;
    bool m_moving = false;
    QPoint m_pressAt;
};

// Wraps `child` (it becomes the region's only content).
WindowDragRegion* windowDragRegion(QWidget* child);

} // namespace ferrolyn
