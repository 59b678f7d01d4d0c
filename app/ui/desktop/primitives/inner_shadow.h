#pragma once

// A shadow painted on the inside edges of a rounded box: the box is filled in
// a layer and a shifted, blurred copy of the (spread-shrunk) box is cut out of
// it, leaving a soft band along the edges opposite to the offset.

#include "ui/responsive/ui_scale.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QWidget>

class QPainter;

namespace ferrolyn {

struct InnerShadowSpec {
    QPointF offset;
    double blur = 0; // Gaussian sigma
    double spread = 0; // the hole is the box shrunk by this much on every side
    QColor color = Qt::black;
    double radius = 0;

    InnerShadowSpec scaled(double factor) const
    {
        return {offset * factor, blur * factor, spread * factor, color, radius * factor};
    }
    bool operator==(const InnerShadowSpec&) const = default;
};

// Paints the shadow over `box` (painter coordinates, values in pixels),
// clipped to the rounded box.
void paintInnerShadow(QPainter& painter, const QRectF& box, const InnerShadowSpec& spec);

// The shadow layer alone, as an image of `size` at `dpr` (cached).
QImage innerShadowLayer(const QSizeF& size, const InnerShadowSpec& spec, qreal dpr);

// Lays `child` over its whole box and paints the shadow above it. The spec is
// in base units and follows the UI scale. Clicks reach the child.
class InnerShadow : public QWidget {
    Q_OBJECT
public:
    InnerShadow(QWidget* child, const InnerShadowSpec& spec, QWidget* parent = nullptr);

    QWidget* child() const { return m_child; }
    const InnerShadowSpec& spec() const { return m_spec; }
    void setSpec(const InnerShadowSpec& spec);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    class Overlay;
    QWidget* m_child;
    Overlay* m_overlay;
    InnerShadowSpec m_spec;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
