#pragma once

// The pressed-in look of a focused input: a dark translucent fill, a soft
// shadow along the top and left inner edges and a faint light rim at the
// bottom that fades out toward the top.

#include "ui/responsive/ui_scale.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

#include <optional>

class QPainter;

namespace ferrolyn {

struct PoCornerRadii {
    double topLeft = 0;
    double topRight = 0;
    double bottomRight = 0;
    double bottomLeft = 0;
    static PoCornerRadii all(double r) { return {r, r, r, r}; }
    bool operator==(const PoCornerRadii&) const = default;
};

// Translucent dark grey over the dark panel.
QColor poRecessedFill();

// Paints over `box` (pixels); `radii` and the shadow in base units times `factor`.
void paintPoRecessedSurface(QPainter& painter, const QRectF& box, const PoCornerRadii& radii, double factor);

// Paints the recessed look behind its child while `recessed` is set; the
// child covers the whole box.
class PoRecessedSurface : public QWidget {
    Q_OBJECT
public:
    PoRecessedSurface(double radius, std::optional<PoCornerRadii> borderRadius, bool recessed,
                      QWidget* child = nullptr, QWidget* parent = nullptr);

    void setRecessed(bool recessed);
    bool isRecessed() const { return m_recessed; }
    PoCornerRadii radii() const { return m_borderRadius.value_or(PoCornerRadii::all(m_radius)); }
    QWidget* child() const { return m_child; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    double m_radius;
    std::optional<PoCornerRadii> m_borderRadius;
    bool m_recessed;
    QWidget* m_child;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
