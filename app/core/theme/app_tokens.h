#pragma once

// Design tokens of the one dark theme. Screens read them from the installed
// theme (`AppTheme::current().tokens()`) instead of hard-coding colours.

#include <QColor>
#include <QGradientStops>
#include <QLinearGradient>
#include <QPointF>
#include <QRectF>

namespace ferrolyn {

// Base of the values a theme carries besides its palette and text styles.
class ThemeExtension {
public:
    virtual ~ThemeExtension() = default;
};

// A linear gradient in normalised box coordinates: -1 is the left/top edge,
// +1 the right/bottom edge, 0 the centre. Clamped at the ends.
struct AlignedGradient {
    QPointF begin;
    QPointF end;
    QGradientStops stops;

    // The gradient laid over `box` in its pixel coordinates.
    QLinearGradient toLinearGradient(const QRectF& box) const;
    static AlignedGradient lerp(const AlignedGradient& a, const AlignedGradient& b, double t);

    bool operator==(const AlignedGradient& o) const
    {
        return begin == o.begin && end == o.end && stops == o.stops;
    }
};

// Per-channel linear interpolation, alpha included.
QColor lerpColor(const QColor& a, const QColor& b, double t);

class AppTokens final : public ThemeExtension {
public:
    QColor surface;
    QColor background;
    QColor accent;
    QColor inputFill;
    QColor border;
    QColor textMuted;
    QColor panel;
    QColor textPrimary;
    QColor success;
    QColor danger;
    QColor warning;
    QColor severityLow;
    QColor severityMedium;
    QColor severityHigh;
    AlignedGradient accentGradient;

    // The constant carried by the dark theme.
    static const AppTokens& dark();

    // Interpolation towards `other`; another kind of extension gives this instance back.
    AppTokens lerp(const ThemeExtension& other, double t) const;

    bool operator==(const AppTokens& o) const;
};

} // namespace ferrolyn
