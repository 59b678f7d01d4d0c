/*
 * Draws the labels that mark a change on an order line: a saved pill that is wiped over once, and
 * a tick that slides out a pill while hovered. Both pills draw their text first and then a curtain
 * in front of it, placed from an animation value between 0 and 1 by the offset functions. The
 * saved pill runs its own animation, started by setBadge. The tick owns the hover animation and a
 * close timer, puts the hover pill in an overlay entry and hands it each new curtain position.
 * Sizes are in base units until a ScaleBinding or the factor f turns them into pixels.
 */
#include "ui/desktop/line_items/cells/slide_labels.h"

#include "core/theme/app_theme.h"
#include "ui/shared/overlay_entry.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QSignalBlocker>
#include <QSvgRenderer>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace slide_labels_detail {

const QColor kClosingCurtain = QColor::fromRgb(0x2A2B33);
const QColor kDateFadeGrey = QColor::fromRgb(0x3A3B44);
constexpr double kHoverPillHeight = 18;
constexpr double kHoverPadX = 10;
constexpr double kHoverGap = 8;
constexpr int kOpenMs = 850;
constexpr int kCloseMs = 1000;

QColor titleBlue()
{
    return QColor::fromRgb(0x4FB6FF);
}

TextStyle savedStyle()
{
    TextStyle s;
    s.pixelSize = 10;
    s.color = titleBlue();
    return s;
}

TextStyle hoverStyle(const QColor& color)
{
    TextStyle s;
    s.pixelSize = 12;
    s.color = color;
    return s;
}

} // namespace slide_labels_detail

QString slideLabelSkinName(SlideLabelSkin skin)
{
    return skin == SlideLabelSkin::line ? QStringLiteral("SlideLabelSkin.line")
                                        : QStringLiteral("SlideLabelSkin.headerDeliveryDate");
}

// A missing widget or a factor of 0 or less counts as factor 1. At factor 1.5 the result is 8 base
// units, which scale back to 12 pixels.
double slideLabelTickSize(const QWidget* context)
{
    const double f = context ? UiScale::of(context) : 1.0;
    return 12 / (f > 0 ? f : 1);
}

// At factor 1 this is 12 / 2 + 12 = 18.
double slideLabelHoverNudgeX(const QWidget* context)
{
    return slideLabelTickSize(context) / 2 + 12;
}

// Halfway through the wipe, at v = 0.65, the offset is 140 - 148 * 0.35 / 0.7 = 66. Values above 1
// are held at -8.
double savedPillCurtainOffset(double v)
{
    if (v <= 0.3)
        return 140;
    return 140 - 148 * (std::min(v, 1.0) - 0.3) / 0.7;
}

// Runs from -8 at v = 0, where the curtain covers the whole pill, to 230 at v = 1. A larger offset
// pulls the curtain's right edge to the left, so the pill is uncovered from its right end.
double hoverPillCurtainOffset(double v)
{
    return 238 * v - 8;
}

double hoverPillCurtainOpacity(double v)
{
    return 1 - v;
}

std::optional<QRectF> slideLabelCurtainRect(const QSizeF& size, double offset, double opacity)
{
    // The left edge stays at -8 and only the right edge, at width - offset, moves. For a width of
    // 113, offset 140 gives 113 + 8 - 140 = -19 and so no curtain, while offset -8 gives a reach
    // of 129 and an edge at 121, past the pill's end.
    const double reach = std::max(0.0, size.width() + 8 - offset);
    if (reach <= 0 || opacity <= 0)
        return std::nullopt;
    return QRectF(QPointF(-8, -3), QPointF(reach - 8, size.height() + 3));
}

void paintSlideLabelCurtain(QPainter& p, const QSizeF& size, double offset, double opacity, const QColor& color,
                            double f)
{
    // The size arrives in pixels, so it is divided by f for the base-unit rule and the rectangle
    // is multiplied back afterwards; f must not be 0.
    const auto rect = slideLabelCurtainRect(size / f, offset, opacity);
    if (!rect)
        return;
    const QRectF r(rect->topLeft() * f, rect->size() * f);
    // Early in a wipe the curtain is narrower than two radii, so the radius is capped at half of
    // either side.
    const double radius = std::min({10 * f, r.width() / 2, r.height() / 2});
    // Rounded at the left only.
    QPainterPath path;
    path.addRoundedRect(r, radius, radius);
    // A square right half is laid over the rounded rectangle. Winding fill keeps the overlap
    // filled, and simplified() merges the two shapes into one outline.
    path.addRect(QRectF(r.center().x(), r.top(), r.width() / 2, r.height()));
    path.setFillRule(Qt::WindingFill);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(p.opacity() * std::clamp(opacity, 0.0, 1.0));
    p.fillPath(path.simplified(), color);
    p.restore();
}

// A compact pill of width 200 starts to fade at 180 / 200 = 0.9; one narrower than 20 fades from
// its left end.
double slideLabelFadeStop(double width, bool compact)
{
    if (compact && width > 0)
        return std::clamp((width - 20) / width, 0.0, 1.0);
    return 0.8;
}

void paintSlideLabelPillBackground(QPainter& p, const QRectF& rect, SlideLabelSkin skin, bool compact)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    const double r = std::min(500.0, rect.height() / 2);
    QPainterPath path;
    path.addRoundedRect(rect, r, r);
    if (skin == SlideLabelSkin::line) {
        p.fillPath(path, QColor(255, 255, 255, 26));
    } else {
        QLinearGradient g(rect.topLeft(), rect.topRight());
        const double stop = slideLabelFadeStop(rect.width(), compact);
        // The end stop is the same grey with alpha 0, so the fade changes the opacity and not the
        // hue.
        QColor clear = slide_labels_detail::kDateFadeGrey;
        clear.setAlpha(0);
        g.setColorAt(0, slide_labels_detail::kDateFadeGrey);
        g.setColorAt(stop, slide_labels_detail::kDateFadeGrey);
        g.setColorAt(1, clear);
        p.fillPath(path, g);
    }
    p.restore();
}

// ---- SlideLabelSavedPill ----

SlideLabelSavedPill::SlideLabelSavedPill(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("slideLabelSavedPill"));
    // The pill can lie over the tick, so mouse events must pass through it for the tick to notice
    // hovering.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_anim = new QVariantAnimation(this);
    m_anim->setDuration(1000);
    m_anim->setStartValue(0.0);
    m_anim->setEndValue(1.0);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_value = v.toDouble();
        update();
    });
    m_scale = new ScaleBinding(this, [this] {
        setFixedSize(sizeHint());
        update();
    });
    // sizeHint reads m_scale, so this has to follow the creation of the binding.
    setFixedSize(sizeHint());
}

// The key joins both values, as in "3:Quantity Change", so rebinding a row with the same badge
// neither restarts a running wipe nor replays a finished one. The initial key is empty and a built
// key holds a colon, so the first call starts the wipe.
void SlideLabelSavedPill::setBadge(int lineNumber, const QString& title)
{
    const QString key = QString::number(lineNumber) + QLatin1Char(':') + title;
    if (key == m_key)
        return;
    m_key = key;
    m_text = title;
    setAccessibleName(title);
    m_anim->stop();
    m_value = 0;
    m_anim->start();
    update();
}

bool SlideLabelSavedPill::isRunning() const
{
    return m_anim->state() == QAbstractAnimation::Running;
}

QSize SlideLabelSavedPill::sizeHint() const
{
    return {m_scale->px(kWidth), m_scale->px(kHeight)};
}

void SlideLabelSavedPill::paintEvent(QPaintEvent*)
{
    using namespace slide_labels_detail;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const QRectF box(rect());
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 26));
    p.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    p.setFont(m_scale->font(savedStyle()));
    p.setPen(titleBlue());
    const QRectF text = box.adjusted(8 * f, 0, -4 * f, 0);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetricsF(p.font()).elidedText(m_text, Qt::ElideRight, text.width()));
    // Drawn last, over the text. It has the background's colour, so at the end of the wipe the
    // widget is still there but looks empty.
    paintSlideLabelCurtain(p, box.size(), curtainOffset(), 1, appTokens().background, f);
}

// ---- SlideLabelHoverPill ----

SlideLabelHoverPill::SlideLabelHoverPill(SlideLabelContent content, SlideLabelSkin skin, QWidget* parent)
    : QWidget(parent), m_content(std::move(content)), m_skin(skin)
{
    setObjectName(QStringLiteral("slideLabel.hoverPill"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName((m_content.detail ? *m_content.detail + QLatin1Char(' ') : QString()) + m_content.title);
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        update();
    });
}

// Only stores the state and repaints; the timing belongs to the tick.
void SlideLabelHoverPill::setCurtain(double offset, double opacity, bool closing)
{
    m_offset = offset;
    m_opacity = opacity;
    m_closing = closing;
    update();
}

QColor SlideLabelHoverPill::curtainColor() const
{
    return m_closing ? slide_labels_detail::kClosingCurtain : appTokens().background;
}

// At factor 1, a 90 wide title with a 30 wide detail needs 90 + 30 + 8 for the texts, 20 for the
// padding and 18 for the part over the tick, 166 in all.
QSize SlideLabelHoverPill::sizeHint() const
{
    using namespace slide_labels_detail;
    const QFontMetricsF fm(m_scale->font(hoverStyle(Qt::white)));
    double w = fm.horizontalAdvance(m_content.title);
    if (m_content.detail && !m_content.detail->isEmpty())
        w += fm.horizontalAdvance(*m_content.detail) + m_scale->pxF(kHoverGap);
    // The pill's right end lies over the tick: the texts stop short of it.
    return {int(std::ceil(w + 2 * m_scale->pxF(kHoverPadX) + m_scale->pxF(slideLabelHoverNudgeX(this)))),
            m_scale->px(kHoverPillHeight)};
}

void SlideLabelHoverPill::paintEvent(QPaintEvent*)
{
    using namespace slide_labels_detail;
    QPainter p(this);
    const double f = m_scale->factor();
    const bool compact = UiScale::viewportWidthOf(this) <= 1600;
    paintSlideLabelPillBackground(p, QRectF(rect()), m_skin, compact);
    const QFont font = m_scale->font(hoverStyle(Qt::white));
    p.setFont(font);
    const QFontMetricsF fm(font);
    double x = m_scale->pxF(kHoverPadX);
    if (m_content.detail && !m_content.detail->isEmpty()) {
        p.setPen(Qt::white);
        const double w = fm.horizontalAdvance(*m_content.detail);
        // The extra pixel leaves room for a fractional text width.
        p.drawText(QRectF(x, 0, w + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   *m_content.detail);
        x += w + m_scale->pxF(kHoverGap);
    }
    p.setPen(titleBlue());
    p.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               m_content.title);
    paintSlideLabelCurtain(p, QSizeF(size()), m_offset, m_opacity, curtainColor(), f);
}

// ---- SlideLabelTick ----

SlideLabelTick::SlideLabelTick(SlideLabelContent content, SlideLabelSkin skin, QWidget* parent)
    : QWidget(parent), m_content(std::move(content)), m_skin(skin)
{
    setObjectName(QStringLiteral("slideLabelTick"));
    setAccessibleName(m_content.title);
    // No duration or end values yet: runTo sets them before each run.
    m_anim = new QVariantAnimation(this);
    connect(m_anim, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { applyValue(v.toDouble()); });
    m_closeTimer = new QTimer(this);
    m_closeTimer->setSingleShot(true);
    m_closeTimer->setInterval(slide_labels_detail::kCloseMs);
    connect(m_closeTimer, &QTimer::timeout, this, [this] { hidePill(); });
    m_scale = new ScaleBinding(this, [this] {
        setFixedSize(sizeHint());
        placePill();
    });
    setFixedSize(sizeHint());
}

// The entry is held by a QPointer, so if it is already gone this deletes null, which does nothing.
SlideLabelTick::~SlideLabelTick()
{
    m_closeTimer->stop();
    delete m_entry.data();
}

void SlideLabelTick::setContent(SlideLabelContent content)
{
    if (content == m_content)
        return;
    m_content = std::move(content);
    setAccessibleName(m_content.title);
    if (m_entry) {
        // The shown pill takes the new texts.
        const double v = m_value;
        // A hover pill takes its texts in the constructor, so it is replaced. A new one starts
        // fully covered, hence the progress is applied again afterwards.
        hidePill();
        showPill();
        applyValue(v);
    }
}

bool SlideLabelTick::closeTimerActive() const
{
    return m_closeTimer->isActive();
}

QSize SlideLabelTick::sizeHint() const
{
    // 12 pixels whatever the scale.
    const int s = m_scale->px(slideLabelTickSize(this));
    return {s, s};
}

void SlideLabelTick::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QSvgRenderer svg(QStringLiteral(":/assets/order_management/feedback_arrow.svg"));
    if (svg.isValid())
        svg.render(&p, QRectF(rect()));
}

void SlideLabelTick::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    open();
}

void SlideLabelTick::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    close();
}

// A hidden tick must not leave its pill behind in the overlay, so the pill goes at once, without
// the closing run.
bool SlideLabelTick::event(QEvent* event)
{
    if (event->type() == QEvent::Hide) {
        m_closeTimer->stop();
        hidePill();
    }
    return QWidget::event(event);
}

void SlideLabelTick::open()
{
    // Entering again during a close must cancel the timer, or it would remove the pill while it is
    // opening.
    m_closeTimer->stop();
    m_closing = false;
    showPill();
    runTo(1.0, slide_labels_detail::kOpenMs);
}

void SlideLabelTick::close()
{
    m_closing = true;
    runTo(0.0, slide_labels_detail::kCloseMs);
    // The timer runs the full 1000 ms even when the animation is shorter. Leaving at progress 0.4
    // covers the pill in 400 ms, and it is removed after 1000.
    m_closeTimer->start();
}

void SlideLabelTick::runTo(double target, int fullMs)
{
    // From where the value is now, taking the share of the full duration that is left.
    const double from = m_value;
    m_anim->stop();
    {
        // Reconfiguring a stopped animation re-evaluates it at its old time: not a value to show.
        const QSignalBlocker quiet(m_anim);
        // Opening from 0.4 takes 850 * 0.6 = 510 ms. The floor of 1 ms covers a value that is
        // already at its target.
        m_anim->setDuration(std::max(1, int(std::lround(fullMs * std::abs(target - from)))));
        m_anim->setStartValue(from);
        m_anim->setEndValue(target);
    }
    m_anim->start();
    // Gives a pill that was just created its curtain right away, and passes on a changed m_closing
    // without waiting for the next animation step.
    applyValue(from);
}

void SlideLabelTick::applyValue(double v)
{
    m_value = v;
    if (m_pill)
        m_pill->setCurtain(hoverPillCurtainOffset(v), hoverPillCurtainOpacity(v), m_closing);
}

void SlideLabelTick::showPill()
{
    // One pill at a time, and none for a tick that has no window around it. The animation still
    // runs then, as applyValue skips a missing pill.
    if (m_entry || !window() || window() == this)
        return;
    auto* pill = new SlideLabelHoverPill(m_content, m_skin);
    m_pill = pill;
    OverlayEntryOptions options;
    // The pill reaches over the tick. If it took the pointer, the tick would get a leave event and
    // start closing.
    options.ignoresPointer = true;
    m_entry = new OverlayEntry(this, pill, options);
    connect(m_entry, &OverlayEntry::anchorMoved, this, [this] { placePill(); });
    placePill();
}

void SlideLabelTick::hidePill()
{
    if (!m_entry)
        return;
    // Only the entry is deleted here; the pill's lifetime rests with it.
    delete m_entry.data();
    m_entry = nullptr;
    m_pill = nullptr;
}

void SlideLabelTick::placePill()
{
    if (!m_entry || !m_pill)
        return;
    const double f = m_scale->factor();
    const QRect anchor = m_entry->anchorRect();
    const QSize s = m_pill->sizeHint();
    // The right end is fixed and the pill grows to the left. At factor 1, with the anchor's left
    // at 500 and a 166 wide pill, it spans 352 to 518.
    const int right = anchor.left() + qRound(slideLabelHoverNudgeX(this) * f);
    const int top = anchor.top() + qRound(-2.5 * f);
    m_entry->setContentGeometry(QRect(right - s.width(), top, s.width(), s.height()));
}

} // namespace ferrolyn
