#include "ui/desktop/primitives/inner_shadow.h"

#include "ui/shared/blur.h"

#include <QCache>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QVBoxLayout>

#include <cmath>

namespace ferrolyn {

namespace {

QPainterPath roundedPath(const QRectF& rect, double radius)
{
    QPainterPath path;
    const double r = std::max(0.0, std::min(radius, std::min(rect.width(), rect.height()) / 2));
    path.addRoundedRect(rect, r, r);
    return path;
}

} // namespace

QImage innerShadowLayer(const QSizeF& size, const InnerShadowSpec& spec, qreal dpr)
{
    static QCache<QString, QImage> cache(96);
    const QString key = QStringLiteral("%1x%2@%3|%4,%5|%6|%7|%8|%9")
                            .arg(size.width())
                            .arg(size.height())
                            .arg(dpr)
                            .arg(spec.offset.x())
                            .arg(spec.offset.y())
                            .arg(spec.blur)
                            .arg(spec.spread)
                            .arg(spec.color.rgba())
                            .arg(spec.radius);
    if (const QImage* hit = cache.object(key))
        return *hit;

    const QSize px(std::max(1, static_cast<int>(std::ceil(size.width() * dpr))),
                   std::max(1, static_cast<int>(std::ceil(size.height() * dpr))));
    const QRectF box(QPointF(0, 0), size);

    QImage layer(px, QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter p(&layer);
        p.setRenderHint(QPainter::Antialiasing);
        QColor opaque = spec.color;
        p.fillPath(roundedPath(box, spec.radius), opaque);
    }

    // The hole is blurred with a margin, so that its soft edge is not cut
    // where it runs past the layer (the far edges must stay clear).
    const int margin = static_cast<int>(std::ceil(3 * spec.blur * dpr)) + 1;
    QImage hole(px + QSize(2 * margin, 2 * margin), QImage::Format_ARGB32_Premultiplied);
    hole.fill(Qt::transparent);
    {
        QPainter p(&hole);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(margin, margin);
        p.scale(dpr, dpr);
        const QRectF h = box.adjusted(spec.spread, spec.spread, -spec.spread, -spec.spread);
        const double holeRadius = std::max(0.0, spec.radius - spec.spread);
        p.translate(spec.offset);
        p.fillPath(roundedPath(h, holeRadius), Qt::black);
    }
    gaussianBlur(hole, spec.blur * dpr, BlurEdges::Transparent);
    {
        QPainter p(&layer);
        p.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        // Pixel for pixel: the layer's device pixel ratio must not rescale the hole.
        p.resetTransform();
        p.scale(1 / dpr, 1 / dpr);
        p.drawImage(QPoint(-margin, -margin), hole);
    }
    cache.insert(key, new QImage(layer));
    return layer;
}

void paintInnerShadow(QPainter& painter, const QRectF& box, const InnerShadowSpec& spec)
{
    if (box.isEmpty())
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    const QImage layer = innerShadowLayer(box.size(), spec, dpr);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipPath(roundedPath(box, spec.radius), Qt::IntersectClip);
    painter.drawImage(box.topLeft(), layer);
    painter.restore();
}

class InnerShadow::Overlay : public QWidget {
public:
    explicit Overlay(InnerShadow* owner) : QWidget(owner), m_owner(owner)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        paintInnerShadow(p, rect(), m_owner->m_spec.scaled(m_owner->m_scale->factor()));
    }

private:
    InnerShadow* m_owner;
};

InnerShadow::InnerShadow(QWidget* child, const InnerShadowSpec& spec, QWidget* parent)
    : QWidget(parent), m_child(child), m_spec(spec)
{
    m_child->setParent(this);
    m_overlay = new Overlay(this);
    m_overlay->raise();
    m_scale = new ScaleBinding(this, [this] { m_overlay->update(); });
}

void InnerShadow::setSpec(const InnerShadowSpec& spec)
{
    if (spec == m_spec)
        return;
    m_spec = spec;
    m_overlay->update();
}

QSize InnerShadow::sizeHint() const { return m_child->sizeHint().expandedTo(m_child->minimumSize()); }
QSize InnerShadow::minimumSizeHint() const { return m_child->minimumSizeHint().expandedTo(m_child->minimumSize()); }

void InnerShadow::resizeEvent(QResizeEvent* event)
{
    m_child->setGeometry(rect());
    m_overlay->setGeometry(rect());
    m_overlay->raise();
    QWidget::resizeEvent(event);
}

} // namespace ferrolyn
