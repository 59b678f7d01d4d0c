#pragma once

// Where the floating "HOW IT WORKS" panel sits in the page area: its width,
// its default place over the right window, the clamp that keeps it inside
// the page area, and dragging from the shown (clamped) place.

#include <QPointF>
#include <QSizeF>

#include <optional>

namespace ferrolyn {

// The desktop layout's widths (base units) as the page area sees them.
struct HoverVideoLayoutMetrics {
    double leftPanelWidth = 0;
    double gapWidth = 0;
    double centerWidth = 0;
    double rightPanelWidth = 0;
};

inline constexpr double kHoverVideoTitleBarHeight = 56;
inline constexpr double kHoverVideoBodyHeight = 450;
inline constexpr double kHoverVideoPanelHeight = kHoverVideoTitleBarHeight + kHoverVideoBodyHeight;

double hoverVideoPanelWidth(const std::optional<HoverVideoLayoutMetrics>& metrics, double availableWidth);
QPointF hoverVideoDefaultPosition(const std::optional<HoverVideoLayoutMetrics>& metrics);

class HoverVideoPanelPosition {
public:
    // The shown place; the default is taken (and stored) when none is stored.
    QPointF shown(const std::optional<HoverVideoLayoutMetrics>& metrics, const QSizeF& available);
    // Stores the shown place moved by `delta`.
    void dragBy(const QPointF& delta, const std::optional<HoverVideoLayoutMetrics>& metrics, const QSizeF& available);
    // Help videos switched off: back to the default next time.
    void forget() { m_stored.reset(); }
    const std::optional<QPointF>& stored() const { return m_stored; }

private:
    std::optional<QPointF> m_stored;
};

} // namespace ferrolyn
