/*
 * Declares a fixed-size widget whose animation follows its visibility and whose measures go
 * through a scale binding.
 */
#pragma once

// A small indeterminate circular progress spinner; size and stroke in base units.

#include "ui/responsive/ui_scale.h"

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace ferrolyn {

class CircularSpinner : public QWidget {
    Q_OBJECT
public:
    CircularSpinner(double size, double stroke, const QColor& color, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Follows the timer, so it turns true on show and false on hide.
    bool isSpinning() const { return m_timer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void applyScale();
    double m_size;
    double m_stroke;
    QColor m_color;
    // In degrees, 0 to 359; negated for drawing because Qt counts angles counter-clockwise.
    int m_angle = 0;
    QTimer m_timer;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
