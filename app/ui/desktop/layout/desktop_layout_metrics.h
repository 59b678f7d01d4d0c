#pragma once

// The column grid of every logged-in desktop screen: side navigation, a
// module's left panel, a gap, the centre, a second gap and the right window,
// all derived from the window width alone.

namespace ferrolyn {

struct DesktopLayoutMetrics {
    double viewportWidth = 0;
    double sideNavWidth = 0;
    double leftPanelWidth = 0;
    double centerWidth = 0;
    // Includes the right window's own right inset.
    double rightPanelWidth = 0;
    double gapWidth = 0;

    static DesktopLayoutMetrics fromViewport(double width);

    // The right inset of the right window's content (gap + 10 + 6).
    double rightWindowChrome() const { return gapWidth + 10 + 6; }
    double rightWindowContentWidth() const { return rightPanelWidth - rightWindowChrome(); }

    bool operator==(const DesktopLayoutMetrics&) const = default;
};

// Dependants of a scope follow a new grid only when the width changed; a NaN
// width always counts as a change.
bool layoutWidthChanged(const DesktopLayoutMetrics& before, const DesktopLayoutMetrics& after);

// The width or height a layout pass uses: the offered size, or the window's
// when the offer is not finite or not above 0.
double usableExtent(double offered, double window);

} // namespace ferrolyn
