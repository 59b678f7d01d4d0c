#pragma once

// The pointer entering or leaving a widget, as the window system reports it.

#include <QApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QWidget>

namespace ferrolyn::test {

// Sends `w` an enter event (at 5,5) when `on`, else a leave event.
inline void hover(QWidget* w, bool on)
{
    if (on) {
        QEnterEvent e(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(w, &e);
    } else {
        QEvent e(QEvent::Leave);
        QApplication::sendEvent(w, &e);
    }
}

} // namespace ferrolyn::test
