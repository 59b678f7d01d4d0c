#pragma once

// A loupe showing the page around the pointer, enlarged 3 pixels per point
// and crossed by a red crosshair. It renders only a 53 × 39 pixel region of
// the page through the canvas's renderer, 16 ms after the pointer came to
// rest; while a render is pending the last image stays. It takes no pointer
// input. Hiding it (`dispose`) stops the timer, drops a pending render and
// the image.

#include "ui/desktop/bom_extractor/canvas/bom_canvas_geometry.h"

#include <QImage>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdint>
#include <optional>

namespace ferrolyn {

class BomPdfRenderer;
class ScaleBinding;

struct BomMagnifierTarget {
    int pageIndex = 0;
    QSizeF displayedPoints; // the page as displayed, PDF points
    QSizeF pageSize;        // its size on the canvas, layout units
    QPointF position;       // page-local pointer
    int rotation = 0;       // view rotation
    bool operator==(const BomMagnifierTarget&) const = default;
};

class BomMagnifier : public QWidget {
    Q_OBJECT
public:
    BomMagnifier(BomPdfRenderer* renderer, QWidget* parent = nullptr);
    ~BomMagnifier() override;

    // Shows the magnifier for `target`, rendering anew after the pointer rests.
    void setTarget(const BomMagnifierTarget& target);
    void dispose();
    std::optional<BomMagnifierTarget> target() const { return m_target; }
    // The region of the last render asked for.
    std::optional<BomMagnifierCrop> lastCrop() const { return m_lastCrop; }
    const QImage& image() const { return m_image; }
    bool renderPending() const { return m_ticket != 0 || m_timer.isActive(); }

Q_SIGNALS:
    void imageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();
    void applyScale();

    QPointer<BomPdfRenderer> m_renderer;
    std::optional<BomMagnifierTarget> m_target;
    std::optional<BomMagnifierCrop> m_lastCrop;
    QImage m_image;
    QTimer m_timer;
    std::uint64_t m_ticket = 0;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
