#include "ui/desktop/common/auth_surface_card.h"

#include "core/theme/app_theme.h"
#include "features/app_update/app_version_label.h"
#include "ui/shared/blur.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

namespace ferrolyn {

namespace {

// The oval of `authGlowImage` before the blur.
QImage glowOval(const QSizeF& size, double sigma)
{
    const int margin = int(std::ceil(3 * sigma));
    QImage img((size + QSizeF(2 * margin, 2 * margin)).toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF oval(margin, margin, size.width(), size.height());
        QPainterPath clip;
        clip.addEllipse(oval);
        p.setClipPath(clip);
        p.fillRect(oval, QColor::fromRgba(0xFF9786FF));
        QLinearGradient lin(oval.topLeft(), oval.bottomRight());
        lin.setColorAt(0, QColor::fromRgba(0xFFE7ECEF));
        lin.setColorAt(1, QColor::fromRgba(0x00E7ECEF));
        p.fillRect(oval, lin);
        QConicalGradient sweep(oval.center(), 0);
        const QColor w = Qt::white, t(255, 255, 255, 0);
        sweep.setColorAt(0.0, w);
        sweep.setColorAt(0.19, t);
        sweep.setColorAt(0.4, w);
        sweep.setColorAt(0.55, t);
        sweep.setColorAt(0.76, w);
        sweep.setColorAt(0.97, t);
        p.fillRect(oval, sweep);
    }
    return img;
}

} // namespace

QImage authGlowImage(const QSizeF& size, double sigma)
{
    QImage img = glowOval(size, sigma);
    gaussianBlur(img, sigma);
    return img;
}

void drawAuthGlowImage(QPainter& painter, const QRectF& box, const QImage& glow, double sigma, double opacity)
{
    const int margin = int(std::ceil(3 * sigma));
    painter.save();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(box.topLeft() - QPointF(margin, margin), glow);
    painter.restore();
}

void paintAuthGlowEllipse(QPainter& painter, const QRectF& box, double sigma, double opacity)
{
    drawAuthGlowImage(painter, box, authGlowImage(box.size(), sigma), sigma, opacity);
}

AuthGlowPart authGlowPartFrom(const QRectF& box, double sigma, QPointF from)
{
    // The card keeps the part: the cache of painted blurs would hold the whole
    // image and its pixels besides.
    QImage full = glowOval(box.size(), sigma);
    gaussianBlurUncached(full, sigma);
    const int margin = int(std::ceil(3 * sigma));
    const QPointF at = box.topLeft() - QPointF(margin, margin);
    // Whole pixels only, so the part lands on the same device pixels as the whole image.
    const QPoint skip(std::clamp(int(std::floor(from.x() - at.x())), 0, full.width()),
                      std::clamp(int(std::floor(from.y() - at.y())), 0, full.height()));
    if (skip.isNull())
        return {full, at};
    return {full.copy(QRect(skip, QPoint(full.width() - 1, full.height() - 1))), at + QPointF(skip)};
}

AuthSurfaceCard::AuthSurfaceCard(QWidget* content, double width, std::optional<double> height, QWidget* parent)
    : QWidget(parent), m_content(content), m_width(width), m_height(height)
{
    m_content->setParent(this);
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    relayout();
}

bool AuthSurfaceCard::event(QEvent* event)
{
    // A card without a fixed height follows its content's size changes.
    if (event->type() == QEvent::LayoutRequest && !m_height)
        relayout();
    return QWidget::event(event);
}

QSize AuthSurfaceCard::sizeHint() const
{
    const int w = m_scale->px(m_width);
    const int natural = m_content->hasHeightForWidth()
        ? m_content->heightForWidth(w)
        : std::max({m_content->sizeHint().height(), m_content->minimumSizeHint().height(), m_content->minimumHeight(), 0});
    const int h = m_height ? m_scale->px(*m_height) : natural;
    return {w, h};
}

void AuthSurfaceCard::relayout()
{
    setFixedSize(sizeHint());
    m_content->setGeometry(rect());
    // The rounded edge clips what lies outside it.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 20 * m_scale->factor(), 20 * m_scale->factor());
    m_content->setMask(QRegion(clip.toFillPolygon().toPolygon()));
    update();
}

void AuthSurfaceCard::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_content->setGeometry(rect());
}

void AuthSurfaceCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    QPainterPath card;
    card.addRoundedRect(QRectF(rect()), 20 * f, 20 * f);
    p.setClipPath(card);
    p.fillPath(card, QColor::fromRgba(0xFF191A20));
    // The blur is rendered once per scale: a caret blink or a spinner over
    // the card repaints it many times a second. Only the part inside the card
    // is kept (about a fifth of the blurred image).
    const QRectF box(0, -200 * f, 200 * f, 200 * f);
    const double sigma = 50 * f;
    if (m_glow.image.isNull() || m_glowSigma != sigma) {
        m_glow = authGlowPartFrom(box, sigma, QPointF(0, 0));
        m_glowSigma = sigma;
    }
    p.drawImage(m_glow.at, m_glow.image);
}

AppVersionLabel::AppVersionLabel(ProviderContainer& container, QWidget* parent) : QWidget(parent)
{
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        update();
    });
    m_sub = container.watch(appVersionLabelProvider);
    auto& holder = container.read(appVersionLabelProvider);
    m_listener = holder.listen([this](const auto&, const std::optional<QString>& next) { apply(next); }, true);
}

void AppVersionLabel::apply(const std::optional<QString>& text)
{
    m_text = text;
    setVisible(text.has_value());
    updateGeometry();
    update();
}

static TextStyle versionStyle()
{
    TextStyle s;
    s.pixelSize = 12;
    s.weight = 400;
    s.lineHeight = 1.0;
    s.color = AppTheme::current().tokens().textPrimary;
    return s;
}

QSize AppVersionLabel::sizeHint() const
{
    if (!m_text)
        return {0, 0};
    const QFontMetrics fm(m_scale->font(versionStyle()));
    return {fm.horizontalAdvance(*m_text), m_scale->px(12)};
}

void AppVersionLabel::paintEvent(QPaintEvent*)
{
    if (!m_text)
        return;
    QPainter p(this);
    const TextStyle st = versionStyle();
    p.setFont(m_scale->font(st));
    p.setPen(st.color);
    p.drawText(rect(), Qt::AlignCenter, *m_text);
}

} // namespace ferrolyn
