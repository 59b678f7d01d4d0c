#pragma once

// The painted frame of the desktop text inputs: translucent fill, a gradient
// outline and an inner rim shadow when focused, and the red error frame.

#include <QRectF>

#include <optional>

class QPainter;

namespace ferrolyn {

struct InputChromeState {
    bool focused = false;
    bool error = false;
    std::optional<double> radius; // overrides the state's own radius
    bool operator==(const InputChromeState&) const = default;
};

// Corner radius in base units: the override, else 12 in error, 10 focused, 13 otherwise.
double inputChromeRadius(const InputChromeState& state);

// Paints the chrome over `rect`; `factor` is the UI scale.
void paintInputChrome(QPainter& painter, const QRectF& rect, const InputChromeState& state, double factor);

// The red error frame with its rim shadow; `radius` in base units.
void paintErrorChrome(QPainter& painter, const QRectF& rect, double radius, double factor);

} // namespace ferrolyn
