#pragma once

// The canvas and the grid side by side with a draggable divider and a round
// handle over it. Starts at 70 : 30, moves by itself to 20 : 80 when the
// first rows appear, and snaps near 100 units from either edge.

#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace ferrolyn {

class ScaleBinding;

inline constexpr double kBomSplitDivider = 8;

// The new canvas flex for a drag of `dx` (base units) in a section `width`
// wide, or none when the drag changes nothing or is ignored.
std::optional<double> bomSplitDraggedCanvasFlex(double canvasFlex, double gridFlex, double dx, double width);

class BomSplitHandleIcon : public QWidget {
    Q_OBJECT
public:
    explicit BomSplitHandleIcon(QWidget* parent = nullptr);
    void setDragging(bool dragging);
    bool isActive() const { return m_hovered || m_dragging; }
    double shownScale() const { return m_scaleValue; }

Q_SIGNALS:
    void dragStarted();
    void dragMoved(double dxPixels);
    void dragEnded();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void animateScale();

    bool m_hovered = false;
    bool m_dragging = false;
    double m_scaleValue = 1.0;
    std::optional<double> m_lastX;
    QVariantAnimation m_grow;
};

class BomSplitSection : public QWidget {
    Q_OBJECT
public:
    BomSplitSection(QWidget* canvas, QWidget* grid, bool hasRows, QWidget* parent = nullptr);

    void setHasRows(bool hasRows);
    double canvasFlex() const { return m_canvasFlex; }
    double gridFlex() const { return m_gridFlex; }
    bool isDragging() const { return m_dragging; }
    bool isAnimating() const { return m_animation.state() == QAbstractAnimation::Running; }
    QWidget* divider() const { return m_divider; }
    BomSplitHandleIcon* handle() const { return m_handle; }
    // Drives a drag of `dx` base units, as the divider and the handle do.
    void dragBy(double dx);
    void setDragging(bool dragging);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setCanvasFlex(double flex);
    void relayout();

    QPointer<QWidget> m_canvas;
    QPointer<QWidget> m_grid;
    bool m_hasRows;
    double m_canvasFlex = 70;
    double m_gridFlex = 30;
    double m_animFrom = 70;
    double m_animTo = 70;
    bool m_dragging = false;
    QVariantAnimation m_animation;
    QWidget* m_divider;
    BomSplitHandleIcon* m_handle;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
