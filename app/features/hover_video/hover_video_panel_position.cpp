/*
 * Works out the panel's width and top-left corner from the layout widths, or from the page area
 * alone when there are none. The stored corner may lie outside the page; shown() clamps what it
 * returns and leaves the stored value alone.
 */
#include "features/hover_video/hover_video_panel_position.h"

#include <algorithm>

namespace ferrolyn {

double hoverVideoPanelWidth(const std::optional<HoverVideoLayoutMetrics>& metrics, double availableWidth)
{
    if (metrics)
        return std::max(240.0, metrics->rightPanelWidth - 20);
    return std::min(360.0, availableWidth - 48);
}

QPointF hoverVideoDefaultPosition(const std::optional<HoverVideoLayoutMetrics>& metrics)
{
    if (metrics)
        return QPointF(metrics->leftPanelWidth + metrics->gapWidth + metrics->centerWidth + metrics->gapWidth, 10);
    return QPointF(24, 10);
}

QPointF HoverVideoPanelPosition::shown(const std::optional<HoverVideoLayoutMetrics>& metrics, const QSizeF& available)
{
    if (!m_stored)
        m_stored = hoverVideoDefaultPosition(metrics);
    const double width = hoverVideoPanelWidth(metrics, available.width());
    // std::clamp needs an upper bound not below the lower one, so a page smaller than the panel
    // pins it at 0.
    const double maxX = std::max(0.0, available.width() - width);
    const double maxY = std::max(0.0, available.height() - kHoverVideoPanelHeight);
    return QPointF(std::clamp(m_stored->x(), 0.0, maxX), std::clamp(m_stored->y(), 0.0, maxY));
}

void HoverVideoPanelPosition::dragBy(const QPointF& delta, const std::optional<HoverVideoLayoutMetrics>& metrics,
                                     const QSizeF& available)
{
    // Starting from the clamped place lets a drag back from an edge move the panel at once.
    m_stored = shown(metrics, available) + delta;
}

} // namespace ferrolyn
