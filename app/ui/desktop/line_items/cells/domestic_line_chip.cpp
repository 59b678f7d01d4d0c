/*
 * Draws an order line's number on a small flag or in an outlined box, and wraps that picture in a
 * button with a fading focus ring and a hint picture laid over the row. New inputs pass through
 * applyInputs, which brings the checked state, spoken label, cursor, focus policy and hint into
 * step. A click runs the caller's action without flipping the checked state itself, so the look
 * changes once the caller hands back new inputs. Measures are in base units and get multiplied by
 * the scale factor when painting or placing.
 */
#include "ui/desktop/line_items/cells/domestic_line_chip.h"

#include "ui/shared/focus_handle.h"

#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSvgRenderer>
#include <QVariantAnimation>

#include <algorithm>

namespace ferrolyn {

namespace domestic_chip_detail {

const QColor kFlagBlue = QColor::fromRgb(0x1F3A93);
const QColor kFlagRed = QColor::fromRgb(0xD7263D);
const QColor kRingBlue = QColor::fromRgb(0x0095FF);
const QColor kNumberDark = QColor::fromRgb(0x15161C);
const QColor kNumberGrey = QColor::fromRgb(0x9B9EAC);
constexpr double kCaptionGap = 5;
constexpr double kCaptionHeight = 26.48;

TextStyle numberStyle(const QColor& color)
{
    TextStyle s;
    s.pixelSize = 10;
    s.weight = 700;
    s.color = color;
    return s;
}

TextStyle captionStyle()
{
    TextStyle s;
    s.pixelSize = 9;
    s.weight = 700;
    s.lineHeight = 1.1;
    s.letterSpacing = 0.4;
    return s;
}

// The call-to-action picture beside a chip; lets the pointer through.
class DomesticHint : public QWidget {
public:
    explicit DomesticHint(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setObjectName(QStringLiteral("domesticHint"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QSvgRenderer svg(QStringLiteral(":/assets/order_ui/domestic_check_text.svg"));
        if (!svg.isValid())
            return;
        // Fitted inside the box, keeping the picture's proportions.
        QSizeF s = svg.defaultSize();
        s.scale(QSizeF(size()), Qt::KeepAspectRatio);
        // Centred across the widget but held to its top edge, so any spare height is left below
        // the picture.
        svg.render(&p, QRectF(QPointF((width() - s.width()) / 2, 0), s));
    }
};

} // namespace domestic_chip_detail

QString domesticChipAccessibleLabel(int lineNumber, bool domesticOnly)
{
    return QStringLiteral("Line %1, domestic only %2")
        .arg(lineNumber)
        .arg(domesticOnly ? QStringLiteral("on, tap to disable") : QStringLiteral("off, tap to enable"));
}

double domesticHintWidth(double factor, double viewportWidth, std::optional<double> columnWidth)
{
    // Dividing by the factor cancels the multiplication in syncHint, so an uncapped hint is about
    // 100 pixels wide at any scale: factor 1.25 gives 80 units, and 80 * 1.25 is 100 again. A
    // factor of zero or less counts as 1.
    const double w0 = 100 / (factor > 0 ? factor : 1);
    // The cap matters for narrow columns: with a column of 80 units it is 68, so the 80 units of
    // factor 1.25 shrink to 68, or 85 pixels.
    if (viewportWidth <= 1600 && columnWidth)
        return std::min(w0, 0.85 * *columnWidth);
    return w0;
}

double domesticHintTop(double viewportWidth)
{
    return viewportWidth > 1600 ? 44 : 38;
}

void paintFlagTopBand(QPainter& p, const QRectF& band, double f)
{
    using namespace domestic_chip_detail;
    // Just the two top corners are rounded; the bottom edge stays square so that it meets the
    // stripes without a notch.
    const double r = 2 * f;
    QPainterPath path;
    path.moveTo(band.left(), band.bottom());
    path.lineTo(band.left(), band.top() + r);
    path.quadTo(band.topLeft(), QPointF(band.left() + r, band.top()));
    path.lineTo(band.right() - r, band.top());
    path.quadTo(band.topRight(), QPointF(band.right(), band.top() + r));
    path.lineTo(band.bottomRight());
    path.closeSubpath();
    p.fillPath(path, kFlagBlue);
    // Offsets are fixed for a chip 30 units wide and do not follow the band's width. The last mark
    // covers 24 to 28, and the rows cover 1 to 4 and 6 to 9 of the band's 11 units of height.
    for (double x : {2.0, 8.0, 13.0, 19.0, 24.0}) {
        p.fillRect(QRectF(band.left() + x * f, band.top() + 1 * f, 4 * f, 3 * f), Qt::white);
        p.fillRect(QRectF(band.left() + x * f, band.top() + 6 * f, 4 * f, 3 * f), Qt::white);
    }
}

void paintFlagStripes(QPainter& p, const QRectF& area, double f)
{
    using namespace domestic_chip_detail;
    // Gaps are left unpainted, so the caller must have filled the area white first. The last bar
    // covers 28 to 30 and ends flush with a 30-unit chip.
    for (double x : {0.0, 4.0, 8.0, 12.0, 16.0, 20.0, 24.0, 28.0})
        p.fillRect(QRectF(area.left() + x * f, area.top(), 2 * f, area.height()), kFlagRed);
}

void paintFlagChip(QPainter& p, const QRectF& box, int lineNumber, double f)
{
    using namespace domestic_chip_detail;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(box, 2 * f, 2 * f);
    // The stripes are plain rectangles, so this clip is what rounds the chip's lower corners.
    p.setClipPath(clip);
    p.fillRect(box, Qt::white);
    paintFlagTopBand(p, QRectF(box.left(), box.top(), box.width(), 11 * f), f);
    paintFlagStripes(p, QRectF(box.left(), box.top() + 11 * f, box.width(), 19 * f), f);
    p.setClipping(false);
    // 6 + 18 + 6 makes 30, which centres the badge on the chip.
    const QRectF badge(box.left() + 6 * f, box.top() + 6 * f, 18 * f, 18 * f);
    // A soft dark glow under the badge.
    for (int i = 3; i >= 1; --i) {
        // Three faint layers, 2.4, 1.6 and 0.8 units larger than the badge, overlap so that the
        // shade is deepest at its edge; the 0.5 shift lets it fall slightly downwards.
        QColor glow(0, 0, 0, 28);
        const double grow = i * 0.8 * f;
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawRoundedRect(badge.adjusted(-grow, -grow + 0.5 * f, grow, grow + 0.5 * f), 2 * f + grow, 2 * f + grow);
    }
    // The pen is still off from the glow loop, so the badge gets no outline.
    p.setBrush(Qt::white);
    p.drawRoundedRect(badge, 2 * f, 2 * f);
    p.setFont(scaledFont(numberStyle(kNumberDark), f));
    p.setPen(kNumberDark);
    p.drawText(badge, Qt::AlignCenter, QString::number(lineNumber));
    p.restore();
}

void paintOutlinedChip(QPainter& p, const QRectF& box, int lineNumber, double f)
{
    using namespace domestic_chip_detail;
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double w = 0.5 * f;
    p.setPen(QPen(QColor(255, 255, 255, 90), w));
    p.setBrush(Qt::NoBrush);
    // A stroke is centred on its path, so the box is inset by half the pen width to keep the whole
    // line inside it.
    p.drawRoundedRect(box.adjusted(w / 2, w / 2, -w / 2, -w / 2), 5 * f, 5 * f);
    p.setFont(scaledFont(numberStyle(kNumberGrey), f));
    p.setPen(kNumberGrey);
    p.drawText(box, Qt::AlignCenter, QString::number(lineNumber));
    p.restore();
}

DomesticLineChip::DomesticLineChip(DomesticLineChipInputs inputs, FocusHandle* focus, QWidget* parent)
    : QAbstractButton(parent), m_in(std::move(inputs)), m_focus(focus)
{
    setObjectName(QStringLiteral("domesticLineChip"));
    setCheckable(true);
    m_ring = new QVariantAnimation(this);
    m_ring->setDuration(200);
    connect(m_ring, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_ringOpacity = v.toDouble();
        update();
    });
    connect(this, &QAbstractButton::clicked, this, [this] {
        // A copy: the toggle may give this chip new inputs.
        const auto onToggle = m_in.onToggle;
        if (onToggle)
            onToggle();
    });
    m_scale = new ScaleBinding(this, [this] {
        setFixedSize(sizeHint());
        syncHint();
        update();
    });
    // Must follow the creation of m_scale, which sizeHint reads.
    setFixedSize(sizeHint());
    applyInputs();
}

DomesticLineChip::~DomesticLineChip()
{
    if (m_focus)
        m_focus->detach(this);
    // The hint is a child of the chip's parent, so it would outlive the chip if not deleted here.
    // If the parent has already destroyed it, the QPointer is null and the delete does nothing.
    delete m_hint.data();
}

QSize DomesticLineChip::sizeHint() const
{
    return {m_scale->px(kWidth), m_scale->px(kHeight)};
}

void DomesticLineChip::setInputs(DomesticLineChipInputs inputs)
{
    m_in = std::move(inputs);
    applyInputs();
}

void DomesticLineChip::setFocusHandle(FocusHandle* focus)
{
    if (m_focus == focus)
        return;
    // The old handle has to release the chip before it is replaced; applyFocusPolicy then attaches
    // the new one if the chip can be toggled.
    if (m_focus)
        m_focus->detach(this);
    m_focus = focus;
    applyFocusPolicy();
}

void DomesticLineChip::setToggleFocusPolicy(Qt::FocusPolicy policy)
{
    m_toggleFocusPolicy = policy;
    applyFocusPolicy();
}

void DomesticLineChip::applyInputs()
{
    // This can emit toggled but not clicked, so taking new inputs does not run onToggle again.
    setChecked(m_in.domesticOnly);
    setAccessibleName(domesticChipAccessibleLabel(m_in.lineNumber, m_in.domesticOnly));
    setCursor(isToggleable() ? Qt::PointingHandCursor : Qt::ForbiddenCursor);
    applyFocusPolicy();
    syncHint();
    update();
}

void DomesticLineChip::applyFocusPolicy()
{
    if (isToggleable()) {
        setFocusPolicy(m_toggleFocusPolicy);
        // Reached on every input change while toggleable, so the same chip may be attached
        // repeatedly.
        if (m_focus)
            m_focus->attach(this);
    } else {
        if (m_focus)
            m_focus->detach(this);
        // Changing the policy does not take focus from a widget that already holds it, so focus is
        // dropped explicitly.
        if (hasFocus())
            clearFocus();
        setFocusPolicy(Qt::NoFocus);
    }
}

bool DomesticLineChip::isHintShown() const
{
    return m_hint && !m_hint->isHidden();
}

void DomesticLineChip::syncHint()
{
    // A child widget counts as hidden until it is first shown, so the constructor's call makes no
    // hint; the Show event brings the chip back here.
    const bool wanted = m_in.rowActive && m_in.interactive && !m_in.domesticOnly && parentWidget() && !isHidden();
    if (!wanted) {
        if (m_hint)
            m_hint->hide();
        return;
    }
    // The geometry below uses pos(), which is relative to the parent, so the hint must share the
    // chip's current parent and is rebuilt after a move to another one.
    if (!m_hint || m_hint->parentWidget() != parentWidget()) {
        delete m_hint.data();
        m_hint = new domestic_chip_detail::DomesticHint(parentWidget());
    }
    const double f = m_scale->factor();
    const double viewport = UiScale::viewportWidthOf(this);
    const double w = domesticHintWidth(f, viewport, m_in.columnWidth);
    // Centres the hint on the chip. It is usually wider, so the x offset is negative: 80 units at
    // factor 1.25 gives (38.69 - 80) / 2 * 1.25, about -26 pixels.
    const QPointF offset((kWidth - w) / 2 * f, domesticHintTop(viewport) * f);
    const QPoint topLeft = pos() + offset.toPoint();
    m_hint->setGeometry(QRect(topLeft, QSize(qRound(w * f), qRound(1.05 * w * f))));
    m_hint->show();
    // Repeated on each sync because siblings added later would otherwise cover the hint.
    m_hint->raise();
}

bool DomesticLineChip::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
        // As a sibling, the hint does not follow the chip by itself when it moves, hides or
        // changes parent.
        syncHint();
        break;
    default:
        break;
    }
    return QAbstractButton::event(event);
}

bool DomesticLineChip::hitButton(const QPoint& pos) const
{
    return rect().contains(pos);
}

void DomesticLineChip::keyPressEvent(QKeyEvent* event)
{
    // Auto-repeat is left out so that holding Enter toggles the line once.
    if (!event->isAutoRepeat() && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        if (isToggleable()) {
            click();
            event->accept();
            return;
        }
    }
    // Without an action, Space is passed on to the parent instead of pressing the button.
    if (event->key() == Qt::Key_Space && !isToggleable()) {
        event->ignore();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void DomesticLineChip::focusInEvent(QFocusEvent* event)
{
    QAbstractButton::focusInEvent(event);
    animateRing(true);
}

void DomesticLineChip::focusOutEvent(QFocusEvent* event)
{
    QAbstractButton::focusOutEvent(event);
    animateRing(false);
}

void DomesticLineChip::animateRing(bool lit)
{
    // Starting from the present opacity avoids a jump when focus changes mid-fade: losing it at
    // 0.6 fades from 0.6 to 0.
    const double from = m_ringOpacity;
    m_ring->stop();
    {
        // A stopped animation re-evaluates at its old time when reconfigured: not a value to show.
        const QSignalBlocker quiet(m_ring);
        m_ring->setStartValue(from);
        m_ring->setEndValue(lit ? 1.0 : 0.0);
    }
    m_ring->start();
}

void DomesticLineChip::paintEvent(QPaintEvent*)
{
    using namespace domestic_chip_detail;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const QRectF chip((width() - kChipSize * f) / 2, 0, kChipSize * f, kChipSize * f);
    if (m_in.domesticOnly)
        paintFlagChip(p, chip, m_in.lineNumber, f);
    else
        paintOutlinedChip(p, chip, m_in.lineNumber, f);
    if (m_ringOpacity > 0) {
        p.save();
        p.setOpacity(m_ringOpacity);
        p.setBrush(Qt::NoBrush);
        for (int i = 3; i >= 1; --i) {
            QColor glow = kRingBlue;
            glow.setAlpha(40);
            // Widths of 4, 3 and 2 units on one outline overlap into a glow that is strongest near
            // the solid line drawn last.
            p.setPen(QPen(glow, (1 + i) * f));
            p.drawRoundedRect(chip.adjusted(-1.5 * f, -1.5 * f, 1.5 * f, 1.5 * f), 4 * f, 4 * f);
        }
        p.setPen(QPen(kRingBlue, 1 * f));
        p.drawRoundedRect(chip.adjusted(-1.5 * f, -1.5 * f, 1.5 * f, 1.5 * f), 4 * f, 4 * f);
        p.restore();
    }
    if (m_in.domesticOnly) {
        // Starts at 30 + 5 = 35 units; with its height of 26.48 it ends at 61.48, exactly kHeight.
        // Changing one of these constants means adjusting the others.
        const QRectF caption(0, (kChipSize + kCaptionGap) * f, width(), kCaptionHeight * f);
        p.setFont(scaledFont(captionStyle(), f));
        p.setPen(Qt::white);
        p.drawText(caption, Qt::AlignHCenter | Qt::AlignTop, m_in.label);
    }
}

} // namespace ferrolyn
