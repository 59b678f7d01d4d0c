/*
 * Draws three widgets by hand with QPainter: a row of equal segments that reports the option under
 * a press, a switch whose knob slides between NO and YES, and a fixed one-line title. The first
 * two keep an Inputs value and do not change it themselves: a press calls onChanged, and the
 * picture follows when the owner hands new Inputs to setInputs. Measures are written in base units
 * and scaled through a ScaleBinding, whose callback repaints or lays out again. The inner shadow
 * painter gives the selected segment its sunken look and is open to other callers as well.
 */
#include "ui/desktop/primitives/segmented_choice.h"

#include "core/theme/app_tokens.h"
#include "ui/desktop/primitives/focusable_tap_target.h"
#include "ui/shared/blur.h"
#include "ui/shared/focus_handle.h"

#include <QEasingCurve>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>

namespace ferrolyn {

// After the cut, colour is left where the shifted shape does not cover the original one. An offset
// of (3, 5) moves the hole right and down, so the shadow lies along the left and top edges.
void paintShapeInnerShadow(QPainter& painter, const QPainterPath& shape, const QPointF& offset, double sigma,
                           const QColor& color)
{
    const QRectF bounds = shape.boundingRect();
    if (bounds.isEmpty())
        return;
    const qreal dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // A Gaussian has almost faded out after three sigma, so this border keeps the blur from being
    // cut at the image edge. With sigma 2.4 and offset (3, 5) it is ceil(7.2 + 5) + 2 = 15.
    const int margin = int(std::ceil(3 * sigma + std::max(std::abs(offset.x()), std::abs(offset.y())))) + 2;
    const QRectF area = bounds.adjusted(-margin, -margin, margin, margin);
    // The image has device pixels, so the shadow stays sharp on a high-density screen, while the
    // drawing below still uses logical coordinates.
    QImage hole((area.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    hole.setDevicePixelRatio(dpr);
    hole.fill(Qt::transparent);
    {
        QPainter h(&hole);
        h.setRenderHint(QPainter::Antialiasing);
        // Moves the shape from the caller's coordinates into the image and adds the shadow's shift
        // in the same step.
        h.translate(-area.topLeft() + offset);
        h.fillPath(shape, Qt::black);
    }
    // The blur works on the image's own pixels, so sigma grows by the same ratio.
    gaussianBlur(hole, sigma * dpr);
    QImage layer((area.size() * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(dpr);
    layer.fill(Qt::transparent);
    {
        QPainter l(&layer);
        l.setRenderHint(QPainter::Antialiasing);
        l.translate(-area.topLeft());
        l.fillPath(shape, color);
        // Both images cover the same area, so the hole goes to the plain origin. DestinationOut
        // uses just its alpha; the black it was painted with leaves no trace.
        l.resetTransform();
        l.setCompositionMode(QPainter::CompositionMode_DestinationOut);
        l.drawImage(QPointF(0, 0), hole);
    }
    painter.save();
    // Intersecting keeps a clip the caller has set, such as the rounded outline in
    // SegmentedControl::paintEvent.
    painter.setClipPath(shape, Qt::IntersectClip);
    painter.drawImage(area.topLeft(), layer);
    painter.restore();
}

namespace {

// Qt arc angles start at three o'clock and grow counter-clockwise. The first segment is traced
// counter-clockwise from its top right corner, so its arcs sweep +90; the other is traced
// clockwise from its top left corner, so its arcs sweep -90. A wrong sign would turn the corner
// outwards.
QPainterPath segmentShape(const QRectF& r, bool first, double factor)
{
    // The first segment rounds its left corners (12), the other its right corners (10).
    const double rad = (first ? 12 : 10) * factor;
    QPainterPath p;
    if (first) {
        p.moveTo(r.right(), r.top());
        p.lineTo(r.left() + rad, r.top());
        p.arcTo(QRectF(r.left(), r.top(), 2 * rad, 2 * rad), 90, 90);
        p.lineTo(r.left(), r.bottom() - rad);
        p.arcTo(QRectF(r.left(), r.bottom() - 2 * rad, 2 * rad, 2 * rad), 180, 90);
        p.lineTo(r.right(), r.bottom());
    } else {
        p.moveTo(r.left(), r.top());
        p.lineTo(r.right() - rad, r.top());
        p.arcTo(QRectF(r.right() - 2 * rad, r.top(), 2 * rad, 2 * rad), 90, -90);
        p.lineTo(r.right(), r.bottom() - rad);
        p.arcTo(QRectF(r.right() - 2 * rad, r.bottom() - 2 * rad, 2 * rad, 2 * rad), 0, -90);
        p.lineTo(r.left(), r.bottom());
    }
    p.closeSubpath();
    return p;
}

TextStyle segmentLabelStyle(bool selected)
{
    TextStyle s;
    s.family = selected ? QStringLiteral("Syncopate") : QStringLiteral("SyncopateRegular");
    s.weight = selected ? 700 : 400;
    s.color = selected ? QColor(Qt::white) : QColor::fromRgba(0xFF9B9EAC);
    s.pixelSize = 14;
    s.letterSpacing = 0.56;
    s.lineHeight = 15.0 / 14.0;
    return s;
}

} // namespace

SegmentedControl::SegmentedControl(Inputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(m_in.semanticLabel);
    // The scale affects just the painting here; the widget's size is left to its layout.
    m_scale = new ScaleBinding(this, [this] { update(); });
}

void SegmentedControl::setInputs(Inputs inputs)
{
    m_in = std::move(inputs);
    setAccessibleName(m_in.semanticLabel);
    update();
}

// Splits the width evenly and rounds at the end, so rounding errors do not add up: 300 pixels and
// three options give starts at 0, 100 and 200. Painting and hit testing both use this, so they
// agree. With no options the divisor is 1 instead of 0.
QRect SegmentedControl::segmentRect(int index) const
{
    const int n = std::max<int>(1, int(m_in.options.size()));
    const double w = double(width()) / n;
    return QRectF(index * w, 0, w, height()).toRect();
}

// An index outside the options gives false. Options that share a value are all shown as selected.
bool SegmentedControl::segmentSelected(int index) const
{
    return index >= 0 && index < int(m_in.options.size()) && m_in.options[size_t(index)].value == m_in.selectedValue;
}

void SegmentedControl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    // Rounds the outer corners of everything drawn in the loop, including the straight divider
    // strips.
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 13 * f, 13 * f);
    p.setClipPath(clip);
    for (int i = 0; i < int(m_in.options.size()); ++i) {
        const QRectF r = segmentRect(i);
        const bool selected = segmentSelected(i);
        const bool first = i == 0;
        const QPainterPath shape = segmentShape(r, first, f);
        // fromRgba reads alpha first: 0x0A is 10 of 255, about 4% white, and 0x0F about 6%. The
        // selected segment is thus the fainter one, and its shadows make it look pressed in.
        p.fillPath(shape, selected ? QColor::fromRgba(0x0AFFFFFF) : QColor::fromRgba(0x0FFFFFFF));
        if (selected) {
            // The first shadow darkens the right and bottom edges, the second, with its opposite
            // offset, the left and top ones.
            paintShapeInnerShadow(p, shape, QPointF(-2, -1) * f, 2.25 * f, QColor::fromRgba(0x80000000));
            paintShapeInnerShadow(p, shape, QPointF(3, 5) * f, 2.4 * f, QColor::fromRgba(0x6B000000));
        } else if (first) {
            // A nearly black strip 3 units wide that ends at the segment's right edge. With the
            // light strip at the left of the next segment it forms the groove between them; a
            // selected segment draws neither.
            p.fillRect(QRectF(r.right() - 1.5 * f - 1.5 * f, r.top(), 3 * f, r.height()), QColor::fromRgba(0xF2010101));
        } else {
            p.fillRect(QRectF(r.left(), r.top(), 1.5 * f, r.height()), QColor::fromRgba(0x2EFFFFFF));
        }
        const TextStyle st = segmentLabelStyle(selected);
        p.setFont(m_scale->font(st));
        p.setPen(st.color);
        const QRectF text(r.left(), r.top() + 14 * f, r.width(), r.height() - 14 * f);
        p.drawText(text, Qt::AlignHCenter | Qt::AlignTop, m_in.options[size_t(i)].label.toUpper());
    }
    // The error border runs along the outline, where the clip would cut into it.
    p.setClipping(false);
    if (m_in.hasError) {
        p.setPen(QPen(QColor::fromRgba(0xFFF74343), 1));
        p.setBrush(Qt::NoBrush);
        // Half a pixel inwards, a pen of width 1 lies wholly inside the widget.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 13 * f, 13 * f);
    }
}

void SegmentedControl::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    for (int i = 0; i < int(m_in.options.size()); ++i)
        if (segmentRect(i).contains(event->position().toPoint())) {
            if (m_in.onChanged)
                m_in.onChanged(m_in.options[size_t(i)].value); // also when already selected
            return;
        }
}

namespace {
// Base units. The knob is centred in height: (26 - 16.8) / 2 = 4.6.
constexpr double kTrackW = 58, kTrackH = 26, kPadX = 9, kKnob = 16.8, kKnobTop = 4.6;
constexpr double kKnobNo = -4, kKnobYes = 30;
const QColor kDark = QColor::fromRgba(0xFF0F0F14);
const QColor kGrey = QColor::fromRgba(0xFF9B9EAC);

AlignedGradient yesGradient()
{
    return {QPointF(-0.9655, -1.1454), QPointF(0.9655, 1.1454),
            {{0.16, QColor::fromRgba(0xFFF9F9F9)}, {0.77, QColor::fromRgba(0xFFE4E4E6)}}};
}
// Shares its points and stop positions with yesGradient, so blending the two changes just the
// colours. Equal stops give a flat tone of about 10% white.
AlignedGradient noGradient()
{
    const QColor c(255, 255, 255, 26);
    return {QPointF(-0.9655, -1.1454), QPointF(0.9655, 1.1454), {{0.16, c}, {0.77, c}}};
}
} // namespace

YesNoToggle::YesNoToggle(Inputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    m_position = m_in.value ? 1 : 0;
    m_focus = new FocusHandle(this);
    m_focus->setObjectName(QStringLiteral("YesNoToggle"));
    m_target = new FocusableTapTarget(m_focus, this);
    m_target->setKeys({Qt::Key_Return, Qt::Key_Enter});
    m_target->setCursors(QCursor(Qt::PointingHandCursor), QCursor(Qt::ForbiddenCursor));
    connect(m_target, &FocusableTapTarget::focusedChanged, this, qOverload<>(&QWidget::update));
    QEasingCurve ease(QEasingCurve::BezierSpline);
    // These control points are those of the CSS "ease" curve.
    ease.addCubicBezierSegment(QPointF(0.25, 0.1), QPointF(0.25, 1.0), QPointF(1, 1));
    m_anim.setDuration(300);
    m_anim.setEasingCurve(ease);
    connect(&m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_position = v.toDouble();
        update();
    });
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    // The value equals the one already held, so this sets up the target and the opacity without
    // starting a slide.
    setInputs(m_in);
    relayout();
}

void YesNoToggle::setInputs(Inputs inputs)
{
    const bool previous = m_in.value;
    m_in = std::move(inputs);
    const bool enabled = bool(m_in.onChanged);
    m_target->setCursor(enabled ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    // The handler reads m_in when it runs, so it reports the opposite of the value held then: NO
    // sends true.
    if (enabled)
        m_target->setOnActivate([this] {
            if (m_in.onChanged)
                m_in.onChanged(!m_in.value);
        });
    else
        m_target->setOnActivate({});
    m_target->setAccessibleName(m_in.value ? QStringLiteral("YES") : QStringLiteral("NO"));
    if (previous != m_in.value) {
        m_anim.stop();
        // Starts where the knob is now. A change back to NO at position 0.4 slides from 0.4 to 0
        // instead of jumping to 1 first.
        m_anim.setStartValue(m_position);
        m_anim.setEndValue(m_in.value ? 1.0 : 0.0);
        m_anim.start();
    }
    // The effect is created at the first disabling and then kept; enabling again just sets its
    // opacity to 1.
    if (auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect())) {
        effect->setOpacity(enabled ? 1.0 : 0.5);
    } else if (!enabled) {
        auto* e = new QGraphicsOpacityEffect(this);
        e->setOpacity(0.5);
        setGraphicsEffect(e);
    }
    update();
}

bool YesNoToggle::focused() const
{
    return m_focus->hasFocus();
}

// Gives 5 at NO, 22 halfway and 39 at YES.
double YesNoToggle::knobLeft() const
{
    return kPadX + kKnobNo + (kKnobYes - kKnobNo) * m_position;
}

void YesNoToggle::relayout()
{
    const int m = m_scale->px(2); // room for the focus border outside the track
    setFixedSize(m_scale->px(kTrackW) + 2 * m, m_scale->px(kTrackH) + 2 * m);
    m_target->setGeometry(m, m, m_scale->px(kTrackW), m_scale->px(kTrackH));
    update();
}

void YesNoToggle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    // The target's geometry is the track, so the painted pill and the area that takes input
    // coincide.
    const QRectF track = m_target->geometry();
    if (focused()) {
        p.setPen(QPen(QColor::fromRgba(0xFF71737F), 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), 61 * f, 61 * f);
    }
    const AlignedGradient g = AlignedGradient::lerp(noGradient(), yesGradient(), m_position);
    p.setPen(Qt::NoPen);
    p.setBrush(g.toLinearGradient(track));
    p.drawRoundedRect(track, std::min(60 * f, track.height() / 2), std::min(60 * f, track.height() / 2));

    const bool enabled = bool(m_in.onChanged);
    const QRectF knob(track.left() + knobLeft() * f, track.top() + kKnobTop * f, kKnob * f, kKnob * f);
    // Colours and word change at once with the value, while the knob's place and the track's tone
    // follow m_position.
    p.setBrush(m_in.value && enabled ? kDark : kGrey);
    p.drawEllipse(knob);

    TextStyle st;
    st.pixelSize = 12;
    st.lineHeight = 1.0;
    st.weight = m_in.value ? 600 : 700;
    st.color = !enabled ? kGrey : (m_in.value ? kDark : QColor(Qt::white));
    p.setFont(m_scale->font(st));
    p.setPen(st.color);
    const QRectF padded = track.adjusted(kPadX * f, 0, -kPadX * f, 0);
    // The word stands on the side the knob leaves free.
    if (m_in.value)
        p.drawText(padded, Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("YES"));
    else
        p.drawText(padded, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("NO"));
}

TermsScreenTitle::TermsScreenTitle(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Terms and Conditions"));
    m_scale = new ScaleBinding(this, [this] {
        // The size hint depends on the scaled font, so the layout has to ask again.
        updateGeometry();
        update();
    });
}

static TextStyle titleStyle()
{
    TextStyle s;
    s.family = QStringLiteral("Syncopate");
    s.pixelSize = 28;
    s.weight = 700;
    s.letterSpacing = -1.0;
    s.lineHeight = 1.0;
    return s;
}

QSize TermsScreenTitle::sizeHint() const
{
    const QFontMetrics fm(m_scale->font(titleStyle()));
    return {fm.horizontalAdvance(QStringLiteral("TERMS AND CONDITIONS")), m_scale->px(28)};
}

void TermsScreenTitle::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(m_scale->font(titleStyle()));
    p.setPen(Qt::white);
    p.setClipRect(rect());
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("TERMS AND CONDITIONS"));
}

} // namespace ferrolyn
