#pragma once

// Small pieces shared by the payment, credit and deposit screens.

#include "core/theme/app_theme.h"

#include <QFrame>
#include <QLabel>

namespace ferrolyn {

class ScaleBinding;

// A label in the admin text style, scaled with the window.
class AdminTextLabel : public QLabel {
    Q_OBJECT
public:
    AdminTextLabel(const QString& text, TextStyle style, QWidget* parent = nullptr);
    void setStyleColor(const QColor& color);

private:
    void apply();
    TextStyle m_style;
    ScaleBinding* m_scale;
};

// Muted caption, body text, error line.
TextStyle adminCaptionStyle();
TextStyle adminBodyStyle();
TextStyle adminErrorStyle();

// A rounded panel in the panel colour with a border, padded inside.
class AdminPanel : public QFrame {
    Q_OBJECT
public:
    explicit AdminPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
