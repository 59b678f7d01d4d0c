#pragma once

// With FERROLYN_SHOT_DIR set, tests save what the buyer sees (in the app's
// dark theme) for a person to look at; without it they do nothing extra.

#include "core/theme/app_theme.h"

#include <QApplication>
#include <QDir>
#include <QWidget>

namespace ferrolyn::test {

inline bool shotsWanted() { return !qEnvironmentVariableIsEmpty("FERROLYN_SHOT_DIR"); }

// Call before building widgets, so they take the theme.
inline void themeForShots()
{
    static bool installed = false;
    if (!shotsWanted() || installed)
        return;
    installed = true;
    AppTheme::install(*qApp, AppTheme::dark());
}

inline void saveShot(QWidget* window, const QString& name)
{
    if (!shotsWanted())
        return;
    const QDir dir(qEnvironmentVariable("FERROLYN_SHOT_DIR"));
    dir.mkpath(QStringLiteral("."));
    QCoreApplication::processEvents();
    window->grab().save(dir.filePath(name + QStringLiteral(".png")));
}

} // namespace ferrolyn::test
