/*
 * Covers a window with a child widget that paints a dimmed, optionally blurred picture and centres
 * a dialog above it. The picture is taken once at construction, before the layer is visible. A
 * resize of the window reaches the layer through an event filter, and the layer's own resize then
 * places the dialog again.
 */
#include "ui/desktop/settings_form/settings_dialog_layer.h"

#include "ui/responsive/ui_scale.h"
#include "ui/shared/blur.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

namespace ferrolyn {

SettingsDialogLayer::SettingsDialogLayer(QWidget* window, SettingsDialogLayerOptions options)
    : QWidget(window), m_options(std::move(options))
{
    setObjectName(QStringLiteral("settingsDialogLayer"));
    if (m_options.blurSigma > 0)
        m_backdrop = grabBlurred(window, window->rect(), m_options.blurSigma);
    setGeometry(window->rect());
    window->installEventFilter(this);
}

void SettingsDialogLayer::present(QWidget* dialog)
{
    m_dialog = dialog;
    show();
    raise();
    place();
    dialog->show();
}

void SettingsDialogLayer::dismiss()
{
    hide();
    deleteLater();
}

void SettingsDialogLayer::place()
{
    if (!m_dialog)
        return;
    // Leaves at least 10 pixels on each side. The dialog's minimum width is applied after maxWidth
    // and wins over it: in an 800 pixel layer with a hint of 1000, a scaled maximum of 500 and a
    // minimum of 600, the width goes 780, 500, 600.
    int w = std::min(width() - 20, m_dialog->sizeHint().width());
    if (m_options.maxWidth)
        w = std::min(w, scaledPx(*m_options.maxWidth, UiScale::of(this)));
    w = std::max(w, std::min(width() - 20, m_dialog->minimumWidth()));
    // Qt returns -1 here when the height does not depend on the width, and the size hint is used
    // then.
    const int hfw = m_dialog->heightForWidth(w);
    const int h = std::min(height() - 20, hfw > 0 ? hfw : m_dialog->sizeHint().height());
    m_dialog->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
}

void SettingsDialogLayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_backdrop.isNull())
        p.drawImage(rect(), m_backdrop);
    p.fillRect(rect(), QColor(0, 0, 0, m_options.dimAlpha));
}

void SettingsDialogLayer::mousePressEvent(QMouseEvent* event)
{
    if (m_dialog && !m_dialog->geometry().contains(event->position().toPoint()) && m_options.onOutside)
        m_options.onOutside();
}

void SettingsDialogLayer::resizeEvent(QResizeEvent*)
{
    place();
}

bool SettingsDialogLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return false;
}

} // namespace ferrolyn
