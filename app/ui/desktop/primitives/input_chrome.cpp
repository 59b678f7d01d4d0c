#include "ui/desktop/primitives/input_chrome.h"

#include "ui/desktop/primitives/inner_shadow.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

namespace {

constexpr QRgb kErrorRed = 0xFFFF4859;
constexpr QRgb kFocusedFill = 0x0AFFFFFF;
constexpr QRgb kIdleFill = 0x0FFFFFFF;
constexpr double kOutlineWidth = 1.5;

void fillRounded(QPainter& p, const QRectF& r, double radius, const QColor& color)
{
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    p.fillPath(path, color);
}

} // namespace

double inputChromeRadius(const InputChromeState& state)
{
    if (state.radius)
        return *state.radius;
    if (state.error)
        return 12;
    return state.focused ? 10 : 13;
}

void paintErrorChrome(QPainter& painter, const QRectF& rect, double radius, double factor)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    fillRounded(painter, rect, radius * factor, QColor::fromRgba(kErrorRed));
    paintInnerShadow(painter, rect, InnerShadowSpec{QPointF(2.21, 2.21), 1.1, 0, Qt::black, radius}.scaled(factor));
    painter.restore();
}

void paintInputChrome(QPainter& painter, const QRectF& rect, const InputChromeState& state, double factor)
{
    const double radius = inputChromeRadius(state);
    if (state.error) {
        paintErrorChrome(painter, rect, radius, factor);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const double r = radius * factor;
    fillRounded(painter, rect, r, QColor::fromRgba(state.focused ? kFocusedFill : kIdleFill));
    if (state.focused) {
        const double w = kOutlineWidth * factor;
        const QRectF inner = rect.adjusted(w / 2, w / 2, -w / 2, -w / 2);
        QLinearGradient g(QPointF(rect.center().x(), rect.top()), QPointF(rect.center().x(), rect.bottom()));
        g.setColorAt(0, QColor::fromRgba(0x80FFFFFF));
        g.setColorAt(1, QColor::fromRgba(0x26FFFFFF));
        QPen pen(QBrush(g), w);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        const double innerRadius = std::max(0.0, r - w / 2);
        painter.drawRoundedRect(inner, innerRadius, innerRadius);
        paintInnerShadow(painter, rect, InnerShadowSpec{QPointF(4, 5), 1.1, 0, Qt::black, radius}.scaled(factor));
    }
    painter.restore();
}

} // namespace ferrolyn
