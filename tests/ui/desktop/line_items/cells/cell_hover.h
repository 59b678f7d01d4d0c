#pragma once

// Pointer enter and leave sent straight to a widget, as the window system
// would on a hover: the offscreen platform has no pointer to move.

#include <QCoreApplication>
#include <QEnterEvent>
#include <QWidget>

namespace ferrolyn::test {

inline void hover(QWidget* w)
{
    const QPointF local(2, 2);
    QEnterEvent e(local, w->mapTo(w->window(), local), w->mapToGlobal(local));
    QCoreApplication::sendEvent(w, &e);
}

inline void unhover(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace ferrolyn::test
