/*
 * Pure functions that turn window size, environment and unread count into the header's sizes,
 * texts and colours. appHeaderHeight() finds a height for a widget and passes it to
 * appHeaderHeightFor(), which holds the formula and the fallback. The other functions stand alone,
 * and those returning an optional use nullopt for "show nothing".
 */
#include "ui/desktop/chrome/app_header_rules.h"

#include "ui/responsive/ui_scale.h"

#include <algorithm>

namespace ferrolyn {

double appHeaderHeightFor(std::optional<double> windowHeight)
{
    // Written as a negated comparison so that NaN also takes the fallback. A height of 1000 gives
    // 85.9.
    if (!windowHeight || !(*windowHeight > 0))
        return 88;
    return 0.0859 * *windowHeight;
}

double appHeaderHeight(const QWidget* widget)
{
    if (!widget)
        return appHeaderHeightFor(std::nullopt);
    if (UiScale* s = UiScale::find(widget); s && s->host())
        return appHeaderHeightFor(s->viewportHeight());
    const QWidget* area = widget->window();
    return appHeaderHeightFor(area ? std::optional<double>(area->height()) : std::nullopt);
}

HeaderBlockWidths headerBlockWidths(double w)
{
    // For w = 1000: a = 173.6, left = 142.6, right = 826.4 x 0.3328, about 275. Below a width of
    // about 179 the left block stays at 0.
    const double a = 0.1736 * w;
    return {std::max(a - 31, 0.0), (w - a) * 0.3328};
}

std::optional<QString> envBadgeText(const std::optional<QString>& envLabel)
{
    if (!envLabel)
        return std::nullopt;
    const QString t = envLabel->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

std::pair<QColor, QColor> envBadgeGradient(AppEnv env)
{
    switch (env) {
    case AppEnv::qa: return {QColor::fromRgba(0xFF11998E), QColor::fromRgba(0xFF38EF7D)};
    case AppEnv::demo: return {QColor::fromRgba(0xFFEC008C), QColor::fromRgba(0xFFFC6767)};
    default: return {QColor::fromRgba(0xFF00C6FF), QColor::fromRgba(0xFF0072FF)};
    }
}

std::optional<QString> envLabelFor(AppEnv env)
{
    switch (env) {
    case AppEnv::development: return QStringLiteral("Dev");
    case AppEnv::staging: return QStringLiteral("Staging");
    case AppEnv::qa: return QStringLiteral("QA");
    case AppEnv::demo: return QStringLiteral("Demo");
    case AppEnv::production: return std::nullopt;
    }
    return std::nullopt;
}

std::optional<QString> headerCountBadgeText(int count)
{
    if (count <= 0)
        return std::nullopt;
    return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

QString headerButtonAccessibleLabel(const QString& label, int count)
{
    // The count is spelled out in full here: 120 reads "120 unread" while the badge shows "99+".
    if (count >= 1)
        return QStringLiteral("%1, %2 unread").arg(label).arg(count);
    return label;
}

} // namespace ferrolyn
