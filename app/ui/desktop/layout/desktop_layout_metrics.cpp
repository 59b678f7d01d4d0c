/*
 * Splits a window width into the grid's columns, and holds two small tests: whether the width
 * changed and whether an offered extent is usable.
 */
#include "ui/desktop/layout/desktop_layout_metrics.h"

#include <cmath>

namespace ferrolyn {

DesktopLayoutMetrics DesktopLayoutMetrics::fromViewport(double width)
{
    DesktopLayoutMetrics m;
    m.viewportWidth = width;
    m.sideNavWidth = width * 0.03888888888888889;
    const double rest = width - m.sideNavWidth;
    m.leftPanelWidth = rest * 0.2361;
    m.rightPanelWidth = rest * 0.2292;
    m.gapWidth = rest * 0.0111;
    // The centre takes the remainder, so the parts add up to the width: 1440 gives 56 for
    // navigation and about 709 here.
    m.centerWidth = rest - m.leftPanelWidth - m.rightPanelWidth - 2 * m.gapWidth;
    return m;
}

bool layoutWidthChanged(const DesktopLayoutMetrics& before, const DesktopLayoutMetrics& after)
{
    return !(before.viewportWidth == after.viewportWidth);
}

double usableExtent(double offered, double window)
{
    if (!std::isfinite(offered) || offered <= 0)
        return window;
    return offered;
}

} // namespace ferrolyn
