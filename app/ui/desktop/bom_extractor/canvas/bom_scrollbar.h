#pragma once

// A thin scroll bar bound to a scroll controller: a thumb whose length and
// place follow the controller, dragged to scroll, and a track that pages by
// one viewport when pressed beside the thumb. The track is not painted; with
// nothing to scroll the bar shows nothing and ignores presses, keeping its space.

#include "features/bom_pdf_extractor/state/bom_viewer_scroll.h"
#include "ui/desktop/bom_extractor/canvas/bom_canvas_geometry.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace ferrolyn {

class ScaleBinding;

class BomScrollBar : public QWidget {
    Q_OBJECT
public:
    // `thickness` in layout units.
    BomScrollBar(Qt::Orientation orientation, double thickness, QWidget* parent = nullptr);

    void setController(BomScrollController* controller);
    BomScrollController* controller() const { return m_controller; }
    Qt::Orientation orientation() const { return m_orientation; }
    // Thickness in pixels at the current scale.
    int thicknessPx() const;
    // The thumb along the bar, in pixels; none when nothing scrolls.
    std::optional<BomScrollThumb> thumb() const;
    QRectF thumbRect() const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void thicknessChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    double along(const QPointF& p) const;
    double track() const;

    Qt::Orientation m_orientation;
    double m_thickness;
    QPointer<BomScrollController> m_controller;
    QMetaObject::Connection m_connection;
    std::optional<double> m_dragStartAlong;
    double m_dragStartPixels = 0;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
