/*
 * Draws a small check mark at the lower right of a row, with either a "Feedback Saved" toast or a
 * stripe showing the saved feedback and an "Edit" link. FeedbackSavedBadge owns the state:
 * refresh() compares the inputs and the open and closing flags with the child widgets that exist,
 * creates or removes them, then calls layoutParts() to place them and rebuild the mask. Hovering
 * the check or the stripe leads to openStripe(), and leaving either leads to scheduleClose(),
 * which starts the closing wipe and a timer that removes the stripe. Both children read inputs and
 * row colour back from the badge when they paint, so a change of inputs has to be followed by a
 * repaint.
 */
#include "ui/desktop/instant_price_search/price_search_edit_price/feedback_saved_badge.h"

#include "core/providers/core_providers.h"
#include "ui/responsive/ui_scale.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVariantAnimation>

namespace ferrolyn {

namespace {

// Sizes in unscaled units; every use multiplies them by the ScaleBinding factor.
constexpr double kPartHeight = 16.6;
constexpr double kToastWidth = 113;
constexpr double kCheckSize = 12;

// Selection wins over hover. The covers are painted in this colour to look like bare row, so it
// has to match what the row itself paints. QColor built from a plain number ignores the alpha byte
// and is opaque, which is why translucent fills elsewhere go through QColor::fromRgba.
QColor rowBackgroundFor(bool selected, bool hovered)
{
    if (selected)
        return QColor(0xFF434449);
    if (hovered)
        return QColor(0xFF303036);
    return QColor(0xFF191A20);
}

TextStyle badgeText(const QColor& c)
{
    TextStyle s;
    s.pixelSize = 10;
    s.weight = 300;
    s.letterSpacing = 0.7;
    s.lineHeight = 1;
    s.color = c;
    return s;
}

// A cover in the row's colour, rounded on its left corners, 8 left of and 3 above and below the part.
void paintCover(QPainter& p, const QRectF& part, double rightFromPartRight, const QColor& colour, double px)
{
    const double left = part.left() - 8 * px;
    const double right = part.right() - rightFromPartRight;
    // A gap as wide as the part plus its 8-unit overhang leaves nothing to cover. The toast relies
    // on this before its wipe begins.
    if (right <= left)
        return;
    const QRectF r(left, part.top() - 3 * px, right - left, part.height() + 6 * px);
    const double radius = 10 * px;
    QPainterPath path;
    // The rounded rectangle and the square right half overlap. With the default odd-even rule the
    // overlap would become a hole, whereas winding fill joins them.
    path.setFillRule(Qt::WindingFill);
    path.addRoundedRect(r, radius, radius);
    path.addRect(r.adjusted(r.width() / 2, 0, 0, 0)); // square right corners
    p.fillPath(path, colour);
}

} // namespace

// "Feedback Saved", wiped away by a cover over 1 s.
class FeedbackSavedToast : public QWidget {
public:
    // The wipe starts on construction and runs once. The toast does not remove itself at the end;
    // it stays, fully covered, until refresh() deletes it.
    explicit FeedbackSavedToast(FeedbackSavedBadge* badge)
        : QWidget(badge), m_badge(badge), m_wipe(new QVariantAnimation(this)), m_scale(new ScaleBinding(this, [this] { update(); }))
    {
        // Keeps the toast from taking hover or clicks itself.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        m_wipe->setDuration(1000);
        m_wipe->setStartValue(0.0);
        m_wipe->setEndValue(1.0);
        connect(m_wipe, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_v = v.toDouble();
            update();
        });
        m_wipe->start();
    }
    double wipe() const { return m_v; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double px = m_scale->factor();
        // The widget leaves room for the cover around the pill.
        const QRectF pill(8 * px, 3 * px, kToastWidth * px, kPartHeight * px);
        QPainterPath path;
        path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        p.fillPath(path, QColor::fromRgba(0x1AFFFFFF));
        p.setFont(m_scale->font(badgeText(QColor(0xFF10BBFF))));
        p.setPen(QColor(0xFF10BBFF));
        p.drawText(pill.adjusted(8 * px, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Feedback Saved"));
        // The first 30% of the second is a pause for reading. At m_v = 0.65, t is 0.35 / 0.7 =
        // 0.5.
        const double t = std::clamp((m_v - 0.3) / 0.7, 0.0, 1.0);
        // The gap runs from the pill's right edge to the cover's right edge. At t = 0 the 140 is
        // capped to 121, which is 113 + 8, so no cover is drawn; at t = 0.5 it is 66 and the cover
        // spans x 0 to 55; at t = 1 it is -8 and the whole pill is hidden.
        const double rightGap = std::clamp(140 - 148 * t, -8.0, 121.0) * px;
        paintCover(p, pill, rightGap, m_badge->rowBackground(), px);
    }

private:
    FeedbackSavedBadge* m_badge;
    QVariantAnimation* m_wipe;
    double m_v = 0;
    ScaleBinding* m_scale;
};

// The saved feedback and "Edit", uncovered from the right while opening.
class FeedbackStripe : public QWidget {
public:
    // onHover reports enter and leave to the badge, so the pointer resting on the stripe keeps it
    // open just as the check does.
    FeedbackStripe(FeedbackSavedBadge* badge, std::function<void(bool)> onHover)
        : QWidget(badge), m_badge(badge), m_onHover(std::move(onHover)), m_wipe(new QVariantAnimation(this)),
          m_scale(new ScaleBinding(this, [this] { updateGeometry(); update(); }))
    {
        // Without tracking, move events arrive only while a button is held, and the cursor would
        // not change over "Edit".
        setMouseTracking(true);
        setAttribute(Qt::WA_Hover);
        m_wipe->setStartValue(0.0);
        connect(m_wipe, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_v = v.toDouble();
            update();
        });
        runForward();
    }

    // refresh() calls this every time, so an unchanged flag must return early or each refresh
    // would restart the animation.
    void setClosing(bool closing)
    {
        if (closing == m_closing)
            return;
        m_closing = closing;
        if (closing) {
            m_wipe->stop();
            // Starting from the current value avoids a jump when the direction turns midway.
            // Leaving at m_v = 0.4 runs from 0.4 to 0, still over the full 1000 ms.
            m_wipe->setStartValue(m_v);
            m_wipe->setEndValue(0.0);
            m_wipe->setDuration(1000);
            m_wipe->start();
        } else {
            runForward();
        }
    }

    QString text() const { return feedbackDetailLine(m_badge->inputs().submission); }
    double wipe() const { return m_v; }

    // Left pad 5.5, the text, a gap of 8, "Edit", then 24 on the right, where the check sits over
    // the last 12. With text 100 and "Edit" 18 wide at factor 1, the pill is 155.5 wide.
    QSizeF pillSize() const
    {
        const QFontMetricsF fm(m_scale->font(badgeText(Qt::white)));
        const double px = m_scale->factor();
        return {5.5 * px + fm.horizontalAdvance(text()) + 8 * px + fm.horizontalAdvance(QStringLiteral("Edit")) + 24 * px,
                kPartHeight * px};
    }
    QRectF pillRect() const
    {
        const double px = m_scale->factor();
        return QRectF(QPointF(8 * px, 3 * px), pillSize());
    }
    // Measured back from the right edge and used for both drawing and hit testing. In the same
    // example the pill spans 8 to 163.5, so "Edit" starts at 121.5, which is 8 past the text's end
    // at 113.5. Change this together with pillSize().
    QRectF editRect() const
    {
        const QFontMetricsF fm(m_scale->font(badgeText(Qt::white)));
        const QRectF pill = pillRect();
        const double w = fm.horizontalAdvance(QStringLiteral("Edit"));
        return QRectF(pill.right() - 24 * m_scale->factor() - w, pill.top(), w, pill.height());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const double px = m_scale->factor();
        const QRectF pill = pillRect();
        const bool selected = m_badge->inputs().selected;
        QPainterPath path;
        path.addRoundedRect(pill, pill.height() / 2, pill.height() / 2);
        p.fillPath(path, selected ? QColor::fromRgba(0xB319191D) : QColor::fromRgba(0x1AFFFFFF));
        const QFont f = m_scale->font(badgeText(Qt::white));
        p.setFont(f);
        p.setPen(Qt::white);
        p.drawText(pill.adjusted(5.5 * px, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, text());
        p.setPen(QColor(0xFF10BBFF));
        p.drawText(editRect(), Qt::AlignVCenter | Qt::AlignLeft, QStringLiteral("Edit"));
        // The cover fades as it retreats. At m_v = 0 it is opaque and reaches 8 past the pill; at
        // 0.5 it is half transparent with a gap of 111; at 1 it is invisible, so a pill wider than
        // the 230 gap still shows in full.
        p.setOpacity(std::clamp(1.0 - m_v, 0.0, 1.0));
        paintCover(p, pill, 238 * m_v * px - 8 * px, m_badge->rowBackground(), px);
    }
    void enterEvent(QEnterEvent* e) override
    {
        QWidget::enterEvent(e);
        if (m_onHover)
            m_onHover(true);
    }
    void leaveEvent(QEvent* e) override
    {
        QWidget::leaveEvent(e);
        if (m_onHover)
            m_onHover(false);
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        setCursor(editRect().contains(e->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }
    void mousePressEvent(QMouseEvent* e) override { m_pressed = e->button() == Qt::LeftButton && editRect().contains(e->position()); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // A click needs both press and release of the left button inside "Edit", so dragging in or
        // out does nothing.
        const bool click = m_pressed && e->button() == Qt::LeftButton && editRect().contains(e->position());
        m_pressed = false;
        if (click && m_badge->inputs().onEdit) {
            // Called through a copy because the callback may lead to setInputs(), which overwrites
            // the stored function while it is still running.
            auto edit = m_badge->inputs().onEdit;
            edit();
        }
    }

private:
    // Also used to reopen during a close, so it continues from the current wipe value instead of
    // from 0.
    void runForward()
    {
        m_wipe->stop();
        m_wipe->setStartValue(m_v);
        m_wipe->setEndValue(1.0);
        m_wipe->setDuration(850);
        m_wipe->start();
    }

    FeedbackSavedBadge* m_badge;
    std::function<void(bool)> m_onHover;
    QVariantAnimation* m_wipe;
    double m_v = 0;
    bool m_closing = false;
    bool m_pressed = false;
    ScaleBinding* m_scale;
};

// The 12 x 12 check: a light disc with a dark tick.
class FeedbackCheckBadge : public QWidget {
public:
    explicit FeedbackCheckBadge(QWidget* parent) : QWidget(parent), m_scale(new ScaleBinding(this, [this] { update(); }))
    {
        setAttribute(Qt::WA_Hover);
        setCursor(Qt::ArrowCursor);
        setAccessibleName(QStringLiteral("Feedback saved"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The tick is laid out on a 12-unit grid and scaled by the real width. At 18 pixels wide s
        // is 1.5, so the tick starts at x 5.625.
        const double s = width() / 12.0;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xB3FFFFFF));
        p.drawEllipse(QRectF(0, 0, width(), width()));
        QPainterPath tick;
        tick.moveTo(3.75 * s, 5.929 * s);
        tick.lineTo(5.297 * s, 7.5 * s);
        tick.lineTo(8.25 * s, 4.5 * s);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0xFF0F0F14), 0.9 * s, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(tick);
    }

private:
    ScaleBinding* m_scale;
};

FeedbackSavedBadge::FeedbackSavedBadge(ProviderContainer& container, FeedbackSavedBadgeInputs inputs, QWidget* parent)
    : QWidget(parent), m_scheduler(container.read(schedulerProvider)), m_in(std::move(inputs)),
      m_scale(new ScaleBinding(this, [this] { layoutParts(); }))
{
    setAttribute(Qt::WA_TranslucentBackground);
    // The check must exist before refresh(), which raises it and reads its geometry in
    // layoutParts().
    m_check = new FeedbackCheckBadge(this);
    m_check->installEventFilter(this);
    refresh();
}

FeedbackSavedBadge::~FeedbackSavedBadge()
{
    m_closeTimer.cancel();
}

// Inputs are stored first because refresh() measures the stripe's new text. The explicit updates
// are needed because a child whose geometry stays the same would not otherwise repaint with the
// new colour or text.
void FeedbackSavedBadge::setInputs(FeedbackSavedBadgeInputs inputs)
{
    m_in = std::move(inputs);
    refresh();
    if (m_toast)
        m_toast->update();
    if (m_stripe)
        m_stripe->update();
}

QColor FeedbackSavedBadge::rowBackground() const
{
    return rowBackgroundFor(m_in.selected, m_in.hovered);
}

bool FeedbackSavedBadge::toastShown() const
{
    return m_toast != nullptr;
}

QWidget* FeedbackSavedBadge::check() const { return m_check; }
QWidget* FeedbackSavedBadge::stripe() const { return m_stripe; }
QWidget* FeedbackSavedBadge::toast() const { return m_toast; }

void FeedbackSavedBadge::refresh()
{
    // An open stripe replaces the toast. If showConfirmation is still set when the stripe goes
    // away, a new toast is created and its wipe plays again.
    const bool wantToast = m_in.showConfirmation && !m_open;
    if (wantToast && !m_toast) {
        m_toast = new FeedbackSavedToast(this);
        m_toast->show();
    } else if (!wantToast && m_toast) {
        delete m_toast;
        m_toast = nullptr;
    }
    if (m_open && !m_stripe) {
        m_stripe = new FeedbackStripe(this, [this](bool in) {
            if (in)
                openStripe();
            else
                scheduleClose();
        });
        m_stripe->show();
    } else if (!m_open && m_stripe) {
        m_stripe->hide();
        // Deletion is deferred because the edit callback runs inside the stripe's release handler.
        // If that callback spins an event loop, the close timer can arrive here with the handler
        // still on the stack.
        m_stripe->deleteLater();
        m_stripe = nullptr;
    }
    if (m_stripe)
        m_stripe->setClosing(m_closing);
    // A new stripe is stacked on top by default and would take the pointer from the check, causing
    // a leave event right after opening.
    m_check->raise();
    layoutParts();
}

void FeedbackSavedBadge::resizeEvent(QResizeEvent* e)
{
    QWidget::resizeEvent(e);
    layoutParts();
}

void FeedbackSavedBadge::layoutParts()
{
    const double px = m_scale->factor();
    const double w = width();
    const double h = height();
    const double inset = m_in.rightInset * px;
    const int check = qRound(kCheckSize * px);
    // Anchored to the bottom right. For a 400 x 60 badge at factor 1 with a right inset of 20, the
    // check lands at x 368, y 29.
    m_check->setGeometry(qRound(w - inset - check), qRound(h - 19 * px - check), check, check);
    QRegion input(m_check->geometry());
    // The toast and stripe widgets carry an 8-unit margin left and 3 above and below for their covers.
    if (m_toast) {
        const QSizeF size((kToastWidth + 8) * px, (kPartHeight + 6) * px);
        // Offsets subtract the cover margins so that the pill, not the widget, lines up. With the
        // same numbers the widget starts at x 262.3 and the pill spans 270.3 to 383.3, ending 3.3
        // beyond the inset.
        const QPointF topLeft(w - (m_in.rightInset - 3.3) * px - kToastWidth * px - 8 * px,
                              h - 16.55 * px - kPartHeight * px - 3 * px);
        // toAlignedRect() rounds outwards, so fractional positions do not cut off an edge.
        m_toast->setGeometry(QRectF(topLeft, size).toAlignedRect());
        m_toast->lower();
    }
    if (m_stripe) {
        const QSizeF pill = m_stripe->pillSize();
        // The pill's right edge lands exactly on the inset, level with the check's right edge.
        const QPointF topLeft(w - inset - pill.width() - 8 * px, h - 16.9 * px - pill.height() - 3 * px);
        m_stripe->setGeometry(QRectF(topLeft, QSizeF(pill.width() + 8 * px, pill.height() + 6 * px)).toAlignedRect());
        input += m_stripe->geometry();
    }
    // The rest of the row stays reachable under the badge.
    QRegion visible = input;
    if (m_toast)
        visible += m_toast->geometry();
    // A widget mask limits painting as well as mouse input, so a part left out of the region would
    // not be drawn. It is rebuilt here because each move or resize of a part changes it.
    setMask(visible);
}

bool FeedbackSavedBadge::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_check) {
        if (event->type() == QEvent::Enter) {
            if (m_in.onDismiss) {
                // Copied for the same reason as the edit callback: dismissing may replace m_in
                // during the call.
                auto dismiss = m_in.onDismiss;
                dismiss();
            }
            openStripe();
        } else if (event->type() == QEvent::Leave) {
            scheduleClose();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FeedbackSavedBadge::openStripe()
{
    // The timer is cancelled before the early return. When the pointer moves from the check to the
    // stripe, the leave has already scheduled a close, and this call undoes it and turns the wipe
    // forward again.
    m_closeTimer.cancel();
    if (m_open && !m_closing)
        return;
    m_open = true;
    m_closing = false;
    refresh();
}

void FeedbackSavedBadge::scheduleClose()
{
    // A second leave during a close returns here, so it does not push the removal further back.
    if (!m_open || m_closing)
        return;
    m_closeTimer.cancel();
    // m_open stays true for now, so refresh() keeps the stripe alive and starts its closing wipe.
    // Only the timer clears m_open, and that refresh removes the stripe.
    m_closing = true;
    refresh();
    // The guarded pointer turns null if the badge is destroyed, so a late callback returns without
    // touching it.
    QPointer<FeedbackSavedBadge> self(this);
    m_closeTimer = m_scheduler.callLater(kFeedbackStripeCloseMs, [self] {
        if (!self)
            return;
        self->m_open = false;
        self->m_closing = false;
        self->refresh();
    });
}

} // namespace ferrolyn
