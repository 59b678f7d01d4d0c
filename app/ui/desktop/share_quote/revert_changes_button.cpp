/*
 * Draws a small clickable icon from an SVG resource whose fills are recoloured once and then kept
 * for every later paint. The first paint fetches the icon through the cached loader, which reads
 * the resource and hands it to the recolouring; a left-button release inside the widget runs the
 * caller's callback.
 */
#include "ui/desktop/share_quote/revert_changes_button.h"

#include "ui/responsive/ui_scale.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

namespace ferrolyn {

// Only six-digit hex fills match, written as an attribute (fill="#333333") or a style property
// (fill:#333333); other text is copied through unchanged.
QByteArray recolourRevertIcon(const QByteArray& svg)
{
    QString text = QString::fromUtf8(svg);
    // Light greys (#C0C0C0 and lighter) lose their fill; dark greys turn white.
    static const QRegularExpression fill(QStringLiteral("fill\\s*[=:]\\s*\"?#([0-9A-Fa-f]{6})\"?"));
    QString out;
    qsizetype last = 0;
    for (auto it = fill.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        const QString hex = m.captured(1);
        const int r = hex.mid(0, 2).toInt(nullptr, 16), g = hex.mid(2, 2).toInt(nullptr, 16),
                  b = hex.mid(4, 2).toInt(nullptr, 16);
        // Channels less than 16 apart count as grey. #30343A gives 48, 52 and 58, so it turns
        // white; #D0D0D0 has r = 208, at least 192, and becomes none; #C8102E has r and g 184
        // apart and keeps its colour.
        const bool grey = std::abs(r - g) < 16 && std::abs(g - b) < 16;
        out += text.mid(last, m.capturedStart() - last);
        QString replaced = m.captured(0);
        if (grey && r >= 0xC0)
            replaced.replace(QLatin1Char('#') + hex, QStringLiteral("none"));
        else if (grey)
            replaced.replace(QLatin1Char('#') + hex, QStringLiteral("#FFFFFF"));
        out += replaced;
        last = m.capturedEnd();
    }
    out += text.mid(last);
    return out.toUtf8();
}

const QByteArray& revertChangesIconSvg()
{
    // A failed open is kept as well, so the resource is not tried again during the run.
    static const QByteArray icon = [] {
        QFile file(QStringLiteral(":/assets/common_assets/icon-reset1.svg"));
        if (!file.open(QIODevice::ReadOnly))
            return QByteArray();
        return recolourRevertIcon(file.readAll());
    }();
    return icon;
}

RevertChangesButton::RevertChangesButton(std::function<void()> onPressed, QWidget* parent)
    : QWidget(parent), m_onPressed(std::move(onPressed)), m_scale(new ScaleBinding(this, [this] {
          // 28 px on screen whatever the factor.
          setFixedSize(28, 28);
          updateGeometry();
      }))
{
    setFixedSize(28, 28);
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Revert Changes"));
    setAccessibleName(QStringLiteral("Revert Changes"));
}

QSize RevertChangesButton::sizeHint() const
{
    return {28, 28};
}

void RevertChangesButton::paintEvent(QPaintEvent*)
{
    const QByteArray& svg = revertChangesIconSvg();
    if (svg.isEmpty())
        return;
    QSvgRenderer renderer(svg);
    if (!renderer.isValid())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    renderer.render(&p, QRectF(rect()));
}

void RevertChangesButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && m_onPressed)
        m_onPressed();
}

} // namespace ferrolyn
