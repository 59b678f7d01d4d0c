#pragma once

// The box of the order forms' compact inputs: the field laid inside with
// insets, a faint fill at rest, the blue focus gradient with an inner shadow
// while focused (when the look has one), or the error red.

#include "ui/responsive/ui_scale.h"

#include <QWidget>

class QPainter;

namespace ferrolyn {

struct OrderFieldBoxLook {
    double radius = 4;
    double insetX = 8;
    double insetY = 0;
    bool focusGradient = false;
};

class OrderFieldBox : public QWidget {
    Q_OBJECT
public:
    // Takes `field` as its child.
    OrderFieldBox(QWidget* field, OrderFieldBoxLook look, QWidget* parent = nullptr);

    void setFocused(bool focused);
    bool focused() const { return m_focused; }
    void setError(bool error);
    bool error() const { return m_error; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void relayout();
    QWidget* m_field;
    OrderFieldBoxLook m_look;
    bool m_focused = false;
    bool m_error = false;
    ScaleBinding* m_scale;
};

// White at 4 % in a rounded box (`radius` in pixels).
void paintOrderFaintBox(QPainter& p, const QRectF& box, double radius);

} // namespace ferrolyn
