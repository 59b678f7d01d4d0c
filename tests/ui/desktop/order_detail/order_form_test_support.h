#pragma once

// Shared by the order form tests: letting queued work run, the app's dark
// backdrop, an active window (focus needs one; Xvfb has no window manager
// to give it), and screenshots when FERROLYN_SHOT_DIR is set.

#include <QCoreApplication>
#include <QPalette>
#include <QTest>
#include <QWidget>

namespace ferrolyn::test {

inline void settleForms()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(5);
    }
}

// Dark window, shown and active.
inline bool showFormWindow(QWidget& window)
{
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(0xFF16171C));
    window.setPalette(pal);
    window.setAutoFillBackground(true);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return false;
    window.activateWindow();
    (void)QTest::qWaitForWindowActive(&window);
    settleForms();
    return true;
}

inline void formShot(QWidget& widget, const QString& name)
{
    if (const QByteArray dir = qgetenv("FERROLYN_SHOT_DIR"); !dir.isEmpty())
        widget.grab().save(QString::fromUtf8(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace ferrolyn::test
