#pragma once

// Clicks in a window the way a user would: the event goes to the topmost
// child under the point (overlay barriers included), not to the window itself.

#include <QTest>
#include <QWidget>

namespace ferrolyn::test {

inline QWidget* widgetAt(QWidget* window, const QPoint& windowPos)
{
    QWidget* w = window->childAt(windowPos);
    return w ? w : window;
}

inline void clickAt(QWidget* window, const QPoint& windowPos)
{
    QWidget* w = widgetAt(window, windowPos);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->mapFrom(window, windowPos));
}

} // namespace ferrolyn::test
