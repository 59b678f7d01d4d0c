/*
 * Paints small fixed drawings and implements two simple widgets, a footer band and a dialog
 * button. The paint functions keep no state between calls and work on the caller's painter; two of
 * them build a glow in an off-screen image, blur it there and then draw the result. The button has
 * its callback as its on/off state: without one it is inactive, which changes its cursor and can
 * change its fill and label colour.
 */
#include "ui/desktop/primitives/small_painters.h"

#include "ui/shared/blur.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

void paintMenuPanelFill(QPainter& p, const QPainterPath& panel, const QImage& backdrop, const QColor& fill,
                        const std::optional<QRectF>& backdropRect)
{
    p.save();
    // Cuts the rectangular backdrop to the panel's outline, within whatever clip the caller
    // already has.
    p.setClipPath(panel, Qt::IntersectClip);
    if (!backdrop.isNull())
        p.drawImage(backdropRect.value_or(panel.boundingRect()), backdrop);
    else if (fill.alpha() < 255)
        p.fillPath(panel, QColor::fromRgba(0xFF0F0F14)); // the page colour
    p.fillPath(panel, fill);
    p.restore();
}

// Points are fractions of the size, so the icon stretches with it while the stroke stays 1.4 wide.
// In a 16 x 16 box the lid runs from (2.88, 4.48) to (13.12, 4.48).
void paintTrashIcon(QPainter& p, const QSizeF& s)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor::fromRgb(0x71, 0x73, 0x7F), 1.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const double w = s.width(), h = s.height();
    auto pt = [&](double x, double y) { return QPointF(x * w, y * h); };
    p.drawLine(pt(0.18, 0.28), pt(0.82, 0.28));
    p.drawPolyline(QPolygonF{pt(0.38, 0.28), pt(0.38, 0.16), pt(0.62, 0.16), pt(0.62, 0.28)});
    // The can is left open at the top, where the lid line closes it.
    p.drawPolyline(QPolygonF{pt(0.26, 0.28), pt(0.30, 0.92), pt(0.70, 0.92), pt(0.74, 0.28)});
    p.drawLine(pt(0.42, 0.42), pt(0.44, 0.82));
    p.drawLine(pt(0.56, 0.42), pt(0.58, 0.82));
    p.restore();
}

// Fills a disc with translucent white and cuts out a blurred disc whose centre lies 2 higher, at y
// 23 instead of 25. What remains is a soft rim, strongest along the bottom.
void paintSplitHandleRim(QPainter& painter)
{
    const double sigma = 6.45;
    // Room for three sigma of blur: ceil(19.35) + 4 = 24, so the layer is 98 x 98 and starts at
    // (-20, -24).
    const int margin = int(std::ceil(3 * sigma)) + 4;
    const QRectF area(29 - 25 - margin, 25 - 25 - margin, 50 + 2 * margin, 50 + 2 * margin);
    QImage layer(area.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter l(&layer);
        l.setRenderHint(QPainter::Antialiasing);
        l.translate(-area.topLeft());
        l.setPen(Qt::NoPen);
        l.setBrush(QColor::fromRgba(0x5EFFFFFF));
        l.drawEllipse(QPointF(29, 25), 25, 25);
        QImage hole(layer.size(), QImage::Format_ARGB32_Premultiplied);
        hole.fill(Qt::transparent);
        {
            QPainter h(&hole);
            h.setRenderHint(QPainter::Antialiasing);
            h.translate(-area.topLeft());
            h.setPen(Qt::NoPen);
            h.setBrush(Qt::black);
            h.drawEllipse(QPointF(29, 23), 25, 25);
        }
        gaussianBlur(hole, sigma);
        // The hole has the layer's size and origin, so it is drawn without the shift used for the
        // discs.
        l.resetTransform();
        l.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        l.drawImage(0, 0, hole);
    }
    painter.save();
    QPainterPath circle;
    circle.addEllipse(QPointF(29, 25), 25, 25);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(circle);
    painter.drawImage(area.topLeft(), layer);
    painter.restore();
}

void paintHeaderTopLight(QPainter& painter, const QPointF& topLeft)
{
    const double sigma = 48;
    // The glow spreads 144 pixels beyond the box on each side, which makes the image 478 x 326.
    const int margin = int(3 * sigma);
    QImage img(190 + 2 * margin, 38 + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        const QRectF box(margin, margin, 190, 38);
        // Three fills lie over one another: flat violet, a light tone that fades out towards the
        // top, and the sweep.
        p.fillRect(box, QColor::fromRgb(0x97, 0x86, 0xFF));
        QLinearGradient g(box.bottomLeft(), box.topLeft());
        g.setColorAt(0, QColor::fromRgb(0xE7, 0xEC, 0xEF));
        g.setColorAt(1, QColor(0xE7, 0xEC, 0xEF, 0));
        p.fillRect(box, g);
        // Qt's conical angles run counter-clockwise; the sweep is turned by 0.64 pi.
        QConicalGradient sweep(box.center(), -115.2);
        const QColor w = Qt::white, t(255, 255, 255, 0);
        const double stops[] = {0, 0.1852, 0.3987, 0.555, 0.7581, 0.9717, 1.0};
        // Writes the stops mirrored, since the list runs the other way round than Qt's angles. For
        // i = 0, stop 1.0 becomes position 0 in white; for i = 1, 0.9717 becomes 0.0283,
        // transparent. Both ends are white, so no seam shows where the circle closes.
        for (int i = 0; i < 7; ++i)
            sweep.setColorAt(1.0 - stops[6 - i], (6 - i) % 2 == 0 ? w : t);
        p.fillRect(box, sweep);
    }
    gaussianBlur(img, sigma);
    // Shifts back by the margin, so that the box and not the image starts at topLeft.
    painter.drawImage(topLeft - QPointF(margin, margin), img);
}

void paintMobileBackIcon(QPainter& painter, const QRectF& box)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor::fromRgb(0xC3, 0xC4, 0xCA), 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // The shorter side sets the size, so the chevron is not distorted. In a 24 x 40 box at the
    // origin its points are (16.8, 11.6), (7.2, 20) and (16.8, 28.4).
    const double s = std::min(box.width(), box.height());
    const QPointF c = box.center();
    painter.drawPolyline(QPolygonF{c + QPointF(s * 0.2, -s * 0.35), c + QPointF(-s * 0.2, 0), c + QPointF(s * 0.2, s * 0.35)});
    painter.restore();
}

QColor actionButtonLabelColor(bool hovered, const std::optional<QColor>& ownerColor)
{
    // The owner's colour wins even while hovered.
    if (ownerColor)
        return *ownerColor;
    return hovered ? QColor(Qt::white) : QColor(255, 255, 255, 128);
}

FooterBand::FooterBand(double bottomRadius, QWidget* parent) : QWidget(parent), m_radius(bottomRadius) {}

void FooterBand::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QPainterPath path;
    path.addRoundedRect(r, m_radius, m_radius);
    // Squares the top corners by covering the rounded ones. With radius 12 the strip is 13 high,
    // one more than the arcs, and it is never higher than the band.
    path.addRect(QRectF(r.left(), r.top(), r.width(), std::min(r.height(), m_radius + 1)));
    // With the default odd-even rule the area where both shapes overlap would become a hole.
    path.setFillRule(Qt::WindingFill);
    p.fillPath(path.simplified(), Qt::black);
}

RestockingDialogButton::RestockingDialogButton(QString label, double width, bool gradient,
                                               std::optional<QColor> disabledFill, std::function<void()> onPressed,
                                               QWidget* parent)
    : QWidget(parent), m_label(std::move(label)), m_width(width), m_gradient(gradient), m_disabledFill(disabledFill)
{
    setAccessibleName(m_label);
    m_scale = new ScaleBinding(this, [this] {
        setFixedSize(m_scale->px(m_width), m_scale->px(40));
        update();
    });
    // Sets the first size; the callback above repeats it after a change of scale.
    setFixedSize(m_scale->px(m_width), m_scale->px(40));
    setOnPressed(std::move(onPressed));
}

RestockingDialogButton* RestockingDialogButton::submit(std::function<void()> onPressed, QWidget* parent)
{
    return new RestockingDialogButton(QStringLiteral("SUBMIT"), 160, true, QColor::fromRgba(0x0FFFFFFF),
                                      std::move(onPressed), parent);
}

// Without a fill of its own it falls back to the default in disabledFill(), which equals the
// active fill. Together with the fixed label colour this makes it look the same active or not,
// apart from the cursor.
RestockingDialogButton* RestockingDialogButton::skip(std::function<void()> onPressed, QWidget* parent)
{
    return new RestockingDialogButton(QStringLiteral("SKIP"), 96, false, std::nullopt, std::move(onPressed), parent);
}

// An empty function switches the button off; a later call with a callback switches it on again.
void RestockingDialogButton::setOnPressed(std::function<void()> onPressed)
{
    m_onPressed = std::move(onPressed);
    setCursor(m_onPressed ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

QColor RestockingDialogButton::labelColor() const
{
    // Recognised by its text, so a changed label would lose this colour.
    if (m_label == QLatin1String("SKIP"))
        return QColor::fromRgba(0x4DFFFFFF);
    return isActive() ? QColor(Qt::white) : QColor::fromRgba(0x47FFFFFF);
}

QColor RestockingDialogButton::disabledFill() const
{
    return m_disabledFill.value_or(QColor::fromRgba(0x0AFFFFFF));
}

void RestockingDialogButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const QRectF r = rect();
    p.setPen(Qt::NoPen);
    // Tested before the gradient, so a gradient button without a callback shows its flat disabled
    // fill.
    if (!isActive()) {
        p.setBrush(disabledFill());
    } else if (m_gradient) {
        QLinearGradient g(r.topLeft(), r.bottomLeft());
        g.setColorAt(0, QColor::fromRgb(0x1C, 0x40, 0xE7));
        g.setColorAt(1, QColor::fromRgb(0x16, 0xB9, 0xFF));
        p.setBrush(g);
    } else {
        p.setBrush(QColor::fromRgba(0x0AFFFFFF));
    }
    p.drawRoundedRect(r, 10 * f, 10 * f);
    TextStyle st;
    st.family = QStringLiteral("Syncopate");
    st.pixelSize = 16;
    st.weight = 700;
    st.letterSpacing = -0.64;
    st.lineHeight = 1.3;
    p.setFont(m_scale->font(st));
    p.setPen(labelColor());
    p.drawText(r, Qt::AlignCenter, m_label);
}

void RestockingDialogButton::mousePressEvent(QMouseEvent* event)
{
    // Accepted even when inactive, so the press does not go on to the widget behind.
    event->accept();
    if (m_onPressed)
        m_onPressed();
}

// Hides the bars and nothing more; the wheel and calls from code still scroll the area.
void hideScrollbars(QAbstractScrollArea* area)
{
    area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
}

} // namespace ferrolyn
