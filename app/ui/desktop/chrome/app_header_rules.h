#pragma once

// Widget-free rules of the application header: its height, the widths of
// its blocks, the environment badge and the picture buttons' texts.

#include "core/config/client_config.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

namespace ferrolyn {

// 0.0859 x the window height when it is known and above 0, otherwise 88.
double appHeaderHeightFor(std::optional<double> windowHeight);
// The same for a widget: the height of the window area holding it (the UI
// scale's host, else the top-level window).
double appHeaderHeight(const QWidget* widget);

struct HeaderBlockWidths {
    double left = 0;
    double right = 0;
};
// a = 0.1736 W; left = max(a - 31, 0), right = (W - a) x 0.3328.
HeaderBlockWidths headerBlockWidths(double windowWidth);

// The badge text: the trimmed label, none when absent or blank.
std::optional<QString> envBadgeText(const std::optional<QString>& envLabel);
// The badge's left-to-right gradient by environment (not by its text).
std::pair<QColor, QColor> envBadgeGradient(AppEnv env);

// "Dev", "Staging", "QA", "Demo"; none in production.
std::optional<QString> envLabelFor(AppEnv env);

// The count badge: decimal below 100, else "99+"; none for 0 or less.
std::optional<QString> headerCountBadgeText(int count);
// "Notifications", or "Notifications, 3 unread".
QString headerButtonAccessibleLabel(const QString& label, int count);

} // namespace ferrolyn
