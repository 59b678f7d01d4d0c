#pragma once

// The attention stepper: a previous cap, a light box with the count and its
// label, and a next cap. The caller keeps the position.

#include "ui/responsive/ui_scale.h"

#include <QWidget>

#include <functional>

namespace ferrolyn {

struct OrderItemAttentionNavInputs {
    int count = 0;
    QString label;
    bool compact = false;
    bool hasPrevious = false;
    bool hasNext = false;
    std::function<void()> onPrevious;
    std::function<void()> onNext;
};

class OrderItemAttentionNav : public QWidget {
    Q_OBJECT
public:
    explicit OrderItemAttentionNav(OrderItemAttentionNavInputs inputs, QWidget* parent = nullptr);
    // New count and actions in place (the compact look stays as built).
    void setInputs(OrderItemAttentionNavInputs inputs);
    const OrderItemAttentionNavInputs& inputs() const { return m_in; }

    bool previousActive() const { return m_in.hasPrevious && m_in.count > 0; }
    bool nextActive() const { return m_in.hasNext && m_in.count >= 1; }
    // Widths inside the centre box, in pixels: the count's box and the label's.
    double countBoxWidth() const;
    double labelWidth() const;
    QRect previousRect() const;
    QRect nextRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    double innerWidth() const;
    double labelMinimum() const;
    OrderItemAttentionNavInputs m_in;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
