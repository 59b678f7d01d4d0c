/*
 * Paints the status card, places such a layer over a child below the app header, and shows the
 * banner for an impersonated user. Free functions turn connection or maintenance facts into
 * StatusCardInputs, and setInputs hands these to the card. The card paints its texts and picture
 * itself, while the button and its spinner are child widgets whose place relayout sets.
 * ChromeLayer decides just where and whether a layer shows. Both card and banner measure through a
 * ScaleBinding, so sizes in the code are unscaled units.
 */
#include "ui/desktop/chrome/status_overlays.h"

#include "ui/desktop/chrome/app_header_rules.h"
#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/desktop/primitives/circular_spinner.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

namespace {

const QColor kPage = QColor::fromRgba(0xFF0F0F14);

// The fields are public because StatusCard::setInputs writes them directly. StatusCard keeps a
// plain QWidget pointer to this button and casts it back.
class CardButton : public QWidget {
public:
    QString label;
    bool busy = false;
    std::function<void()> onTap;
    ScaleBinding* scale;
    explicit CardButton(QWidget* parent) : QWidget(parent), scale(new ScaleBinding(this, [this] { update(); }))
    {
        setObjectName(QStringLiteral("statusCardButton"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const AppTokens& t = AppTheme::current().tokens();
        p.setPen(Qt::NoPen);
        // The busy fill is white so that the spinner, which is given the dark page colour, stands
        // out on it.
        p.setBrush(busy ? QColor(Qt::white) : t.accent);
        p.drawRoundedRect(rect(), scale->pxF(6), scale->pxF(6));
        if (busy)
            return; // the spinner shows instead of the label
        p.setFont(scale->font(chromeText("Syncopate", 18, 700, Qt::white)));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, label);
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        // The release must still be inside the button, so dragging off before letting go cancels
        // the tap. A busy button ignores taps.
        if (!busy && onTap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
            // Runs a copy, because the callback may lead to setInputs, which replaces onTap while
            // it would still be running.
            auto tap = onTap;
            tap();
        }
    }
};

void paintNoSignal(QPainter& p, const QRectF& box)
{
    // The arcs share a centre 72% down the box. In a box 104 wide their radii are 18.72, 33.28 and
    // 47.84, and the outer ones are more opaque.
    const QPointF c(box.center().x(), box.top() + box.height() * 0.72);
    const double opacities[] = {0.3, 0.6, 0.8};
    for (int i = 0; i < 3; ++i) {
        const double r = box.width() * (0.18 + 0.14 * i);
        QColor col(Qt::white);
        col.setAlphaF(opacities[i]);
        p.setPen(QPen(col, box.width() * 0.06, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock, so
        // this draws from 45 to 135 degrees: the upper quarter of the circle.
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 45 * 16, 90 * 16);
    }
    p.setPen(QPen(QColor::fromRgba(0xFFFF0000), box.width() * 0.06, Qt::SolidLine, Qt::RoundCap));
    const double s = box.width() * 0.09;
    const QPointF x(box.center().x(), box.bottom() - s * 1.2);
    p.drawLine(x + QPointF(-s, -s), x + QPointF(s, s));
    p.drawLine(x + QPointF(s, -s), x + QPointF(-s, s));
}

// Lengths are fractions of the box, so the drawing scales with it. The translucent screwdriver
// goes first and the white tool crosses over it.
void paintTools(QPainter& p, const QRectF& box)
{
    QColor screwdriver(Qt::white);
    screwdriver.setAlphaF(0.6);
    const double w = box.width() * 0.08;
    p.setPen(QPen(screwdriver, w, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(box.topLeft() + QPointF(box.width() * 0.2, box.height() * 0.2),
               box.bottomRight() - QPointF(box.width() * 0.2, box.height() * 0.2));
    p.setPen(QPen(Qt::white, w, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(box.topRight() + QPointF(-box.width() * 0.2, box.height() * 0.25),
               box.bottomLeft() + QPointF(box.width() * 0.25, -box.height() * 0.2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(box.right() - box.width() * 0.34, box.top() + box.height() * 0.1, box.width() * 0.22,
                         box.height() * 0.22));
}

} // namespace

// --- status card

StatusCard::StatusCard(QWidget* parent)
    : QWidget(parent), m_button(new CardButton(this)),
      m_spinner(new CircularSpinner(20, 2.5, kPage, m_button)), m_scale(new ScaleBinding(this, [this] { relayout(); }))
{
    setObjectName(QStringLiteral("statusCard"));
    // Promises Qt that paintEvent covers the whole widget. Its first fill of the full rectangle
    // keeps that promise; without it old pixels could stay around the card.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_spinner->hide();
}

void StatusCard::setInputs(StatusCardInputs inputs)
{
    m_in = std::move(inputs);
    // The cast holds because the constructor creates m_button as a CardButton.
    auto* b = static_cast<CardButton*>(m_button);
    b->label = m_in.buttonLabel;
    b->busy = m_in.busy;
    b->onTap = m_in.onButton;
    b->setAccessibleName(m_in.buttonLabel);
    b->setCursor(m_in.busy ? Qt::ArrowCursor : Qt::PointingHandCursor);
    // The spinner is a child of the button, so it appears where the label is left out.
    m_spinner->setVisible(m_in.busy);
    relayout();
    update();
}

QRect StatusCard::cardRect() const
{
    // The card shrinks with a small widget. At factor 1 a width of 800 gives a card of 560
    // starting at x 120, and a width of 500 gives a card of 500 starting at 0.
    const QSize s(std::min(width(), m_scale->px(560)), std::min(height(), m_scale->px(563)));
    return QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s);
}

void StatusCard::resizeEvent(QResizeEvent*) { relayout(); }

void StatusCard::relayout()
{
    const QRect card = cardRect();
    const QSize bs(m_scale->px(220), m_scale->px(52));
    // Hangs the button from the card's lower edge. At factor 1 a card with top 0 and height 563
    // has its bottom at 562, so the button's top is 562 - 70 - 52 = 440.
    m_button->setGeometry(card.center().x() - bs.width() / 2, card.bottom() - m_scale->px(70) - bs.height(), bs.width(),
                          bs.height());
    const QSize ss = m_spinner->sizeHint();
    // These coordinates are relative to the button, the spinner's parent, not to the card.
    m_spinner->setGeometry((bs.width() - ss.width()) / 2, (bs.height() - ss.height()) / 2, ss.width(), ss.height());
}

void StatusCard::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), kPage);
    const QRectF card = cardRect();
    const double f = m_scale->factor();
    QPainterPath path;
    path.addRoundedRect(card, 24 * f, 24 * f);
    p.fillPath(path, QColor::fromRgba(0xFF191A20));
    p.save();
    // The clip keeps the glow inside the rounded corners. The restore below lifts it again, so the
    // outline is not cut to half its width.
    p.setClipPath(path);
    QRadialGradient glow(card.topLeft(), card.width() * 0.7);
    glow.setColorAt(0, QColor(0x7B, 0x4D, 0xFF, 110));
    glow.setColorAt(1, QColor(0x7B, 0x4D, 0xFF, 0));
    p.fillRect(card, glow);
    p.restore();
    QLinearGradient outline(card.topLeft(), card.bottomRight());
    outline.setColorAt(0, QColor(255, 255, 255, 90));
    outline.setColorAt(1, QColor(255, 255, 255, 0));
    p.setPen(QPen(QBrush(outline), 1));
    p.drawPath(path);

    // Column from the top: title, picture, heading, message (the button is a child).
    double y = card.top() + 60 * f;
    // Without a title nothing is reserved for it, and the picture moves up to the start of the
    // column.
    if (m_in.title) {
        const QFont tf = m_scale->font(chromeText("Syncopate", 28, 700, Qt::white));
        p.setFont(tf);
        p.setPen(Qt::white);
        const double th = QFontMetricsF(tf).height();
        p.drawText(QRectF(card.left(), y, card.width(), th), Qt::AlignCenter, *m_in.title);
        y += th + 36 * f;
    }
    const QRectF pic(card.center().x() - 52 * f, y, 104 * f, 104 * f);
    if (m_in.picture == StatusCardInputs::Picture::noSignal)
        paintNoSignal(p, pic);
    else
        paintTools(p, pic);
    y += 104 * f + 24 * f;
    const QFont hf = m_scale->font(chromeText("Syncopate", 24, 700, Qt::white));
    p.setFont(hf);
    p.setPen(Qt::white);
    // Leaves room for two heading lines, but the next step down uses the measured height, so a
    // one-line heading leaves no empty second line.
    const QRectF headingBox(card.left() + 40 * f, y, card.width() - 80 * f, QFontMetricsF(hf).height() * 2);
    p.drawText(headingBox, Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_in.heading);
    y += QFontMetricsF(hf).boundingRect(headingBox, Qt::AlignHCenter | Qt::TextWordWrap, m_in.heading).height() + 16 * f;
    p.setFont(m_scale->font(chromeText("Inter", 18, 400, Qt::white)));
    QColor soft(Qt::white);
    soft.setAlphaF(0.8);
    p.setPen(soft);
    // The message ends 8 units above the button. The button's y is usable here because the button
    // is a direct child of this widget, so both share one coordinate system.
    p.drawText(QRectF(card.left() + 40 * f, y, card.width() - 80 * f, m_button->y() - y - 8 * f),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, m_in.message);
}

void StatusCard::mousePressEvent(QMouseEvent* e) { e->accept(); } // nothing beneath can be used

// --- layer

ChromeLayer::ChromeLayer(QWidget* child, QWidget* layer, QWidget* parent) : QWidget(parent), m_child(child), m_layer(layer)
{
    // The child is optional. Setting the parent makes this widget the owner of both parts.
    if (child)
        child->setParent(this);
    layer->setParent(this);
    layer->hide();
}

void ChromeLayer::setLayerShown(bool shown)
{
    m_shown = shown;
    m_layer->setVisible(shown);
    // Raised on each showing so that the layer covers the child whatever the stacking was before.
    if (shown)
        m_layer->raise();
    relayout();
}

QRect ChromeLayer::layerRect() const
{
    // A widget shorter than the header gives a layer of height 0 rather than a negative one.
    const int top = int(std::lround(appHeaderHeight(this)));
    return QRect(0, top, width(), std::max(0, height() - top));
}

void ChromeLayer::resizeEvent(QResizeEvent*) { relayout(); }

void ChromeLayer::relayout()
{
    // The child is held by a QPointer, so one deleted elsewhere is skipped.
    if (m_child)
        m_child->setGeometry(rect());
    m_layer->setGeometry(layerRect());
}

// --- card inputs

std::optional<QString> noInternetCardTitle(const std::optional<QString>& clientName)
{
    // A missing or blank name gives no title at all, and " north " gives "NORTH".
    if (!clientName)
        return std::nullopt;
    const QString t = clientName->trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t.toUpper();
}

StatusCardInputs noInternetCardInputs(const std::optional<QString>& clientName, NoInternetAction action,
                                      bool deviceOnline, std::function<void()> onButton)
{
    StatusCardInputs in;
    in.title = noInternetCardTitle(clientName);
    in.picture = StatusCardInputs::Picture::noSignal;
    in.heading = QStringLiteral("CONNECTION LOST");
    // deviceOnline selects the message and action selects the button label, independently of each
    // other.
    in.message = deviceOnline
        ? QStringLiteral("Ferrolyn's servers cannot be reached right now. Your internet connection is working; this "
                         "message closes by itself as soon as the servers answer again.")
        : QStringLiteral(
              "Looks like your internet was disconnected earlier. Please reload the app to refresh your connection.");
    in.buttonLabel = action == NoInternetAction::reconnect ? QStringLiteral("RECONNECT") : QStringLiteral("REFRESH");
    in.onButton = std::move(onButton);
    in.busy = false;
    return in;
}

StatusCardInputs maintenanceCardInputs(const std::optional<QString>& title, const std::optional<QString>& message,
                                       bool checking, std::function<void()> onRecheck)
{
    StatusCardInputs in;
    in.picture = StatusCardInputs::Picture::maintenance;
    // The default stands in for an absent title only; one that is present but empty is used as it
    // is. The message below follows the same rule.
    in.heading = title ? title->toUpper() : QStringLiteral("UNDER MAINTENANCE");
    in.message = message ? *message
                         : QStringLiteral("We're doing some work on the app right now. Please check back shortly.");
    in.buttonLabel = QStringLiteral("TRY AGAIN");
    in.onButton = std::move(onRecheck);
    // While a check runs the button shows its spinner and ignores taps, until the caller sets
    // inputs with checking false.
    in.busy = checking;
    return in;
}

QString impersonationBannerText(const QString& email, bool needsTnc)
{
    QString text = QStringLiteral("IMPERSONATED USER -  ") + email;
    if (needsTnc)
        text += QStringLiteral(" (TnC not accepted)");
    return text;
}

// --- impersonation banner

namespace {
class ExitPill : public QWidget {
public:
    std::function<void()> onTap;
    ScaleBinding* scale;
    explicit ExitPill(QWidget* parent) : QWidget(parent), scale(new ScaleBinding(this, [this] { update(); }))
    {
        setObjectName(QStringLiteral("impersonationExit"));
        setAccessibleName(QStringLiteral("Exit"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(255, 255, 255, 200), 1));
        p.setBrush(QColor::fromRgba(0xFFA75D53));
        // The half-pixel inset keeps the one-pixel outline inside the widget, and a radius of half
        // the height rounds the ends fully.
        p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), height() / 2.0, height() / 2.0);
        p.setFont(scale->font(chromeText("Inter", 12, 400, Qt::white)));
        p.setPen(Qt::white);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Exit"));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (onTap && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint())) {
            // A copy, since the callback may call setState, which replaces onTap.
            auto tap = onTap;
            tap();
        }
    }
};

TextStyle bannerStyle() { return chromeText("Inter", 12, 600, QColor::fromRgba(0xFFFF9800)); }
} // namespace

ImpersonationBanner::ImpersonationBanner(QWidget* parent)
    : QWidget(parent), m_exit(new ExitPill(this)), m_scale(new ScaleBinding(this, [this] { updateGeometry(); }))
{
    setObjectName(QStringLiteral("impersonationBanner"));
    hide();
}

void ImpersonationBanner::setState(std::optional<QString> email, bool needsTnc, std::function<void()> onExit)
{
    // Replaced before the check for an e-mail, so hiding the banner also drops the previous
    // callback.
    static_cast<ExitPill*>(m_exit)->onTap = std::move(onExit);
    if (!email) {
        m_text.clear();
        hide();
        return;
    }
    m_text = impersonationBannerText(*email, needsTnc);
    setAccessibleName(m_text);
    // Resizing to the new text makes resizeEvent place the exit pill. The update below covers a
    // new text that happens to need the same size.
    resize(sizeHint());
    show();
    update();
}

QSize ImpersonationBanner::sizeHint() const
{
    if (m_text.isEmpty())
        return QSize(0, 0);
    const QFontMetrics fm(m_scale->font(bannerStyle()));
    // The pill is its text plus 20 units of padding. This must match the sum in resizeEvent, or
    // the pill would cover the text or leave a gap.
    const int exitW = QFontMetrics(m_scale->font(chromeText("Inter", 12, 400, Qt::white))).horizontalAdvance("Exit") +
                      m_scale->px(20);
    // If the text is 200 wide and "Exit" 22, factor 1 gives 200 + 8 + 42 = 250. The pill then
    // starts at 208 and the text has the 8 units before it as a gap.
    return QSize(fm.horizontalAdvance(m_text) + m_scale->px(8) + exitW, std::max(fm.height(), m_scale->px(20)));
}

void ImpersonationBanner::resizeEvent(QResizeEvent*)
{
    const int exitW = QFontMetrics(m_scale->font(chromeText("Inter", 12, 400, Qt::white))).horizontalAdvance("Exit") +
                      m_scale->px(20);
    const int h = m_scale->px(20);
    m_exit->setGeometry(width() - exitW, (height() - h) / 2, exitW, h);
}

void ImpersonationBanner::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setFont(m_scale->font(bannerStyle()));
    p.setPen(QColor::fromRgba(0xFFFF9800));
    // The text area stops at the pill's left edge, so the two do not overlap.
    p.drawText(QRect(0, 0, m_exit->x(), height()), Qt::AlignVCenter | Qt::AlignLeft, m_text);
}

} // namespace ferrolyn
