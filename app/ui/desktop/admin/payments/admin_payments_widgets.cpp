/*
 * Provides the labels, captioned fields, text styles, panel frame and button switch that the
 * payment screens build on. Colours come from the dark tokens, while label fonts and the panel's
 * corner radius go through a ScaleBinding whose callback applies them again.
 */
#include "ui/desktop/admin/payments/admin_payments_widgets.h"

#include "core/theme/app_tokens.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/responsive/ui_scale.h"

#include <QPainter>
#include <QVBoxLayout>

namespace ferrolyn {

void setAdminButtonAction(AdminDialogButton* button, bool enabled, const std::function<void()>& action)
{
    if (!button)
        return;
    // An enabled button without an action is treated as disabled too.
    if (!enabled || !action) {
        button->setOnPressed({});
        return;
    }
    // The action runs from a shared copy, so an action that changes its own
    // button (and so drops this wrapper) stays alive until it returns.
    button->setOnPressed([fn = std::make_shared<const std::function<void()>>(action)] {
        const auto keep = fn;
        (*keep)();
    });
}

AdminTextLabel::AdminTextLabel(const QString& text, TextStyle style, QWidget* parent)
    : QLabel(text, parent), m_style(std::move(style))
{
    // apply() reads m_scale, so the binding must be assigned before the first call.
    m_scale = new ScaleBinding(this, [this] { apply(); });
    apply();
}

void AdminTextLabel::setStyleColor(const QColor& color)
{
    m_style.color = color;
    apply();
}

void AdminTextLabel::apply()
{
    setFont(m_scale->font(m_style));
    QPalette p = palette();
    p.setColor(QPalette::WindowText, m_style.color);
    setPalette(p);
}

QWidget* adminLabelledField(const QString& label, QWidget* field, QWidget* parent)
{
    // Hiding the returned box hides caption and field together, which the restrict amount in the
    // BNPL status popup relies on.
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    column->addWidget(new AdminTextLabel(label, adminCaptionStyle(), box));
    column->addWidget(field);
    return box;
}

TextStyle adminCaptionStyle()
{
    TextStyle s;
    s.pixelSize = 12;
    s.color = AppTokens::dark().textMuted;
    return s;
}

TextStyle adminBodyStyle()
{
    TextStyle s;
    s.pixelSize = 14;
    s.color = AppTokens::dark().textPrimary;
    return s;
}

TextStyle adminErrorStyle()
{
    TextStyle s;
    s.pixelSize = 12;
    s.color = AppTokens::dark().danger;
    return s;
}

AdminPanel::AdminPanel(QWidget* parent) : QFrame(parent)
{
    m_scale = new ScaleBinding(this, [this] { update(); });
}

void AdminPanel::paintEvent(QPaintEvent*)
{
    const AppTokens& t = AppTokens::dark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(t.border, 1));
    p.setBrush(t.panel);
    const double r = m_scale->px(12);
    // Half a pixel inwards keeps the 1-pixel border inside the widget: at width 100 the outline
    // runs from 0.5 to 99.5, and its stroke covers 0 to 100.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), r, r);
}

} // namespace ferrolyn
