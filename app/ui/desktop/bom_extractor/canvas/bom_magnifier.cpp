/*
 * Shows an enlarged piece of the page around a target position, with a red cross at its centre.
 * setTarget stores the target and starts a short timer; render then turns the target into a crop
 * and asks the renderer for it. The reply is matched by ticket and kept as the image that
 * paintEvent draws, and dispose ends the cycle and hides the widget.
 */
#include "ui/desktop/bom_extractor/canvas/bom_magnifier.h"

#include "ui/desktop/bom_extractor/canvas/bom_pdf_renderer.h"
#include "ui/responsive/ui_scale.h"

#include <QPainter>

namespace ferrolyn {

namespace bom_magnifier_detail {
constexpr int kRenderDelayMs = 16;
// Room for the shadow around the 80 × 59 area.
constexpr double kShadowMargin = 4;
} // namespace bom_magnifier_detail

BomMagnifier::BomMagnifier(BomPdfRenderer* renderer, QWidget* parent) : QWidget(parent), m_renderer(renderer)
{
    // Mouse events pass through to the widget beneath, so the magnifier does not interrupt a drag
    // it happens to cover.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    m_timer.setSingleShot(true);
    m_timer.setInterval(bom_magnifier_detail::kRenderDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &BomMagnifier::render);
    if (renderer) {
        connect(renderer, &BomPdfRenderer::regionRendered, this, [this](std::uint64_t ticket, QImage image) {
            // A ticket of 0 means no request is pending. Replies to replaced requests carry
            // another ticket and are dropped, so an old crop cannot overwrite a newer one.
            if (ticket != m_ticket || !m_target)
                return;
            m_ticket = 0;
            if (image.isNull())
                return; // a failed render keeps what is shown
            m_image = std::move(image);
            update();
            Q_EMIT imageChanged();
        });
    }
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
    hide();
}

BomMagnifier::~BomMagnifier()
{
    dispose();
}

void BomMagnifier::applyScale()
{
    const double s = m_scale ? m_scale->factor() : UiScale::of(this);
    const double m = bom_magnifier_detail::kShadowMargin;
    // The shadow margin counts on both sides: 88 × 67 at scale 1, 176 × 134 at scale 2.
    setFixedSize(scaledPx(kBomMagnifierWidth + 2 * m, s), scaledPx(kBomMagnifierHeight + 2 * m, s));
}

void BomMagnifier::setTarget(const BomMagnifierTarget& target)
{
    const bool changed = !m_target || *m_target != target;
    // The first target starts blank; later ones keep the previous image until the new one arrives,
    // which avoids a white flash.
    if (!m_target) {
        m_image = QImage();
    }
    m_target = target;
    if (!isVisible())
        show();
    // Starting a running timer restarts it, so a burst of changes leads to one render, 16 ms after
    // the last.
    if (changed)
        m_timer.start();
}

void BomMagnifier::dispose()
{
    m_timer.stop();
    if (m_renderer && m_ticket)
        m_renderer->cancelRegion(m_ticket);
    m_ticket = 0;
    m_target.reset();
    m_image = QImage();
    hide();
}

void BomMagnifier::render()
{
    if (!m_target || !m_renderer)
        return;
    // At most one request is pending: the older one is cancelled before its ticket is overwritten.
    if (m_ticket)
        m_renderer->cancelRegion(m_ticket);
    m_ticket = 0;
    const auto crop = bomMagnifierCrop(m_target->displayedPoints, m_target->pageSize, m_target->position);
    // A page without area requests nothing and leaves the current image in place.
    if (!crop)
        return;
    m_lastCrop = crop;
    m_ticket = m_renderer->requestRegion(m_target->pageIndex, m_target->rotation, crop->fullSize, crop->crop);
}

void BomMagnifier::paintEvent(QPaintEvent*)
{
    const double s = m_scale->factor();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(s, s);
    const double m = bom_magnifier_detail::kShadowMargin;
    const QRectF area(m, m, kBomMagnifierWidth, kBomMagnifierHeight);
    // A soft shadow (black at 45 %, 4 of blur) under a 1-wide border at 87 %.
    for (int i = 4; i >= 1; --i) {
        p.setPen(Qt::NoPen);
        // Each fill has alpha 28, about 11 %. The four overlap, so the shadow is about 37 % next
        // to the area and fades to a single fill at the rim.
        p.setBrush(QColor(0, 0, 0, static_cast<int>(255 * 0.45 / 4)));
        p.drawRoundedRect(area.adjusted(-i, -i, i, i), i, i);
    }
    // The clip holds the image and cross inside the area and is lifted before the border, which
    // lies just outside it.
    p.save();
    p.setClipRect(area);
    p.fillRect(area, Qt::white);
    if (!m_image.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(area, m_image);
    }
    const QPointF c = area.center();
    p.setPen(QPen(Qt::red, 1.0));
    p.drawLine(QPointF(c.x() - 5, c.y()), QPointF(c.x() + 5, c.y()));
    p.drawLine(QPointF(c.x(), c.y() - 5), QPointF(c.x(), c.y() + 5));
    p.restore();
    p.setPen(QPen(QColor(0, 0, 0, static_cast<int>(255 * 0.87)), 1.0));
    p.setBrush(Qt::NoBrush);
    p.drawRect(area.adjusted(-0.5, -0.5, 0.5, 0.5));
}

} // namespace ferrolyn
