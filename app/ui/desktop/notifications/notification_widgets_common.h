#pragma once

// Small pieces shared by the notification panel and the toast: a layer that
// covers its host and takes every click, a hover-and-tap control, and the
// painted cross icon.

#include <QColor>
#include <QWidget>

#include <functional>

class QPainter;

namespace ferrolyn {

// Covers its parent's whole rectangle; every press is taken (it never reaches
// what lies beneath) and runs `onPress` when set. Painted in `fill`.
class CoveringClickLayer : public QWidget {
public:
    CoveringClickLayer(QWidget* parent, QColor fill, std::function<void()> onPress);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_fill;
    std::function<void()> m_onPress;
};

// A small pointing-hand control that tracks the hover and runs `onTap` when a
// press is released inside it; subclasses paint it (reading `isHovered()`).
class HoverTapWidget : public QWidget {
public:
    HoverTapWidget(std::function<void()> onTap, QWidget* parent);

    bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::function<void()> m_onTap;
    bool m_hovered = false;
};

// A standard cross inside `box`, stroked in `color`.
void paintCloseCross(QPainter& painter, const QRectF& box, const QColor& color, double stroke);

} // namespace ferrolyn
