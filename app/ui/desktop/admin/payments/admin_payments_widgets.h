#pragma once

// Small pieces shared by the payment, credit and deposit screens.

#include "core/theme/app_theme.h"

#include <QFrame>
#include <QLabel>

#include <functional>

namespace ferrolyn {

class AdminDialogButton;
class ScaleBinding;

// Enables the button by giving it `action`, disables it by taking the action
// away, so that it also looks disabled.
void setAdminButtonAction(AdminDialogButton* button, bool enabled, const std::function<void()>& action);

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

// `field` under a muted caption `label`, in one box owned by `parent`.
QWidget* adminLabelledField(const QString& label, QWidget* field, QWidget* parent);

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
