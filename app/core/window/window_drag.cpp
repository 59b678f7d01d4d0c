/*
 * Turns mouse events on a wrapper widget into window operations: a left press arms a drag, enough
 * movement starts one native move, and a double click toggles maximise. Each handler also passes
 * its event on to QWidget.
 */
#include "core/window/window_drag.h"

#include "core/window/window_controls.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace ferrolyn {

WindowDragRegion::WindowDragRegion(QWidget* child, QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    if (child)
        layout->addWidget(child);
}

void WindowDragRegion::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_moving = false;
        m_pressAt = event->position().toPoint();
    }
    QWidget::mousePressEvent(event);
}

void WindowDragRegion::mouseMoveEvent(QMouseEvent* event)
{
    // The distance is |dx| + |dy|: with a threshold of 10, a move by (6, 4) starts the drag and
    // (5, 4) does not. Checking the held button ignores a press whose release never arrived here.
    if (m_pressed && !m_moving && (event->buttons() & Qt::LeftButton)
        && (event->position().toPoint() - m_pressAt).manhattanLength() >= QApplication::startDragDistance()) {
        // Limits each press to one move request.
        m_moving = true;
        startAppWindowMove();
    }
    QWidget::mouseMoveEvent(event);
}

void WindowDragRegion::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    m_moving = false;
    QWidget::mouseReleaseEvent(event);
}

void WindowDragRegion::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        toggleMaximizeAppWindow();
    QWidget::mouseDoubleClickEvent(event);
}

WindowDragRegion* windowDragRegion(QWidget* child)
{
    return new WindowDragRegion(child);
}

} // namespace ferrolyn
