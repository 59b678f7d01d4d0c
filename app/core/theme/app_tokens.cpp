/*
 * Holds the dark theme's token values and the arithmetic that blends token sets. AppTokens::lerp
 * mixes colours with lerpColor and leaves the gradient to AlignedGradient::lerp, which samples
 * both stop lists through colorAt. Gradients stay relative to a box until toLinearGradient maps
 * them to pixels, so one gradient fits boxes of different sizes. The token fields are listed
 * separately in dark(), operator== and lerp, so a new token has to be added to each of them.
 */
#include "core/theme/app_tokens.h"

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace {

// `t` is not limited to 0..1: values outside it extrapolate, which moves gradient points beyond
// their ends, while colour channels are clamped in lerpChannel.
double lerpValue(double a, double b, double t) { return a + (b - a) * t; }

int lerpChannel(int a, int b, double t)
{
    // Rounds to nearest, so halfway from 0 to 255 is 128. The clamp is needed for extrapolation:
    // 200 towards 250 at t = 2 would give 300, which is no valid QColor channel.
    return std::clamp(static_cast<int>(std::lround(lerpValue(a, b, t))), 0, 255);
}

QPointF lerpPoint(const QPointF& a, const QPointF& b, double t)
{
    return {lerpValue(a.x(), b.x(), t), lerpValue(a.y(), b.y(), t)};
}

// Colour of a stop list at position `pos`, interpolating between neighbours.
QColor colorAt(const QGradientStops& stops, double pos)
{
    // A list without stops has no colour to offer and yields an invalid QColor.
    if (stops.isEmpty())
        return {};
    // Outside the stops the nearest end colour holds, matching the PadSpread used for painting.
    if (pos <= stops.front().first)
        return stops.front().second;
    // Expects stops in ascending order and takes the first one at or after `pos`. With stops at
    // 0.0 and 1.0, position 0.25 gives span 1 and local 0.25, a quarter of the way between the two
    // colours.
    for (int i = 1; i < stops.size(); ++i) {
        if (pos <= stops[i].first) {
            const double span = stops[i].first - stops[i - 1].first;
            const double local = span > 0 ? (pos - stops[i - 1].first) / span : 0.0;
            return lerpColor(stops[i - 1].second, stops[i].second, local);
        }
    }
    return stops.back().second;
}

} // namespace

QColor lerpColor(const QColor& a, const QColor& b, double t)
{
    return QColor(lerpChannel(a.red(), b.red(), t), lerpChannel(a.green(), b.green(), t),
                  lerpChannel(a.blue(), b.blue(), t), lerpChannel(a.alpha(), b.alpha(), t));
}

QLinearGradient AlignedGradient::toLinearGradient(const QRectF& box) const
{
    // Measured from the box centre in half-widths and half-heights. In a 200 x 100 box at the
    // origin, (-0.97, -0.24) lands on x = 100 - 97 = 3 and y = 50 - 12 = 38.
    auto toPixel = [&](const QPointF& p) {
        return QPointF(box.center().x() + p.x() * box.width() / 2.0,
                       box.center().y() + p.y() * box.height() / 2.0);
    };
    QLinearGradient g(toPixel(begin), toPixel(end));
    g.setStops(stops);
    g.setSpread(QGradient::PadSpread);
    return g;
}

// Stops at {0, 1} and {0, 0.5, 1} merge to {0, 0.5, 1}; at 0.5 the first gradient contributes the
// colour it shows there. The result can therefore hold more stops than `a` even at t = 0, and then
// compares unequal to it.
AlignedGradient AlignedGradient::lerp(const AlignedGradient& a, const AlignedGradient& b, double t)
{
    // Merge both stop positions so that neither gradient loses a stop.
    QList<double> positions;
    for (const auto& s : a.stops)
        positions.append(s.first);
    for (const auto& s : b.stops)
        positions.append(s.first);
    // std::unique removes only neighbouring duplicates, so the sort has to come first. Equality is
    // exact: positions that differ by a rounding error both stay.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());

    AlignedGradient out;
    out.begin = lerpPoint(a.begin, b.begin, t);
    out.end = lerpPoint(a.end, b.end, t);
    for (double pos : positions)
        out.stops.append({pos, lerpColor(colorAt(a.stops, pos), colorAt(b.stops, pos), t)});
    return out;
}

// Built once on the first call and shared read-only afterwards; AppTheme::dark() puts a copy into
// the theme.
const AppTokens& AppTokens::dark()
{
    static const AppTokens tokens = [] {
        AppTokens t;
        t.surface = QColor::fromRgba(0xFF222329);
        t.background = QColor::fromRgba(0xFF0F0F14);
        t.accent = QColor::fromRgba(0xFF0095FF);
        t.inputFill = QColor::fromRgba(0xFF303136);
        t.border = QColor::fromRgba(0xFF393E47);
        t.textMuted = QColor::fromRgba(0xFF9B9EAC);
        t.panel = QColor::fromRgba(0xFF191A20);
        t.textPrimary = QColor::fromRgba(0xFFFFFFFF);
        t.success = QColor::fromRgba(0xFF32FF6C);
        t.danger = QColor::fromRgba(0xFFFF6B6B);
        t.warning = QColor::fromRgba(0xFFFFB020);
        t.severityLow = QColor::fromRgba(0xFFFFD24C);
        t.severityMedium = QColor::fromRgba(0xFFFF9F45);
        t.severityHigh = QColor::fromRgba(0xFFFF6B6B);
        t.accentGradient.begin = QPointF(-0.97, -0.24);
        t.accentGradient.end = QPointF(0.97, 0.24);
        t.accentGradient.stops = {{0.0, QColor::fromRgba(0xFF1C40E7)}, {1.0, QColor::fromRgba(0xFF16B9FF)}};
        return t;
    }();
    return tokens;
}

bool AppTokens::operator==(const AppTokens& o) const
{
    return surface == o.surface && background == o.background && accent == o.accent && inputFill == o.inputFill
        && border == o.border && textMuted == o.textMuted && panel == o.panel && textPrimary == o.textPrimary
        && success == o.success && danger == o.danger && warning == o.warning && severityLow == o.severityLow
        && severityMedium == o.severityMedium && severityHigh == o.severityHigh
        && accentGradient == o.accentGradient;
}

AppTokens AppTokens::lerp(const ThemeExtension& other, double t) const
{
    // The pointer form of dynamic_cast gives null for another kind of extension instead of
    // throwing.
    const auto* o = dynamic_cast<const AppTokens*>(&other);
    if (!o)
        return *this;
    // Starts with invalid colours, so a token left out below would come out invalid rather than
    // unchanged.
    AppTokens r;
    r.surface = lerpColor(surface, o->surface, t);
    r.background = lerpColor(background, o->background, t);
    r.accent = lerpColor(accent, o->accent, t);
    r.inputFill = lerpColor(inputFill, o->inputFill, t);
    r.border = lerpColor(border, o->border, t);
    r.textMuted = lerpColor(textMuted, o->textMuted, t);
    r.panel = lerpColor(panel, o->panel, t);
    r.textPrimary = lerpColor(textPrimary, o->textPrimary, t);
    r.success = lerpColor(success, o->success, t);
    r.danger = lerpColor(danger, o->danger, t);
    r.warning = lerpColor(warning, o->warning, t);
    r.severityLow = lerpColor(severityLow, o->severityLow, t);
    r.severityMedium = lerpColor(severityMedium, o->severityMedium, t);
    r.severityHigh = lerpColor(severityHigh, o->severityHigh, t);
    r.accentGradient = AlignedGradient::lerp(accentGradient, o->accentGradient, t);
    return r;
}

} // namespace ferrolyn
