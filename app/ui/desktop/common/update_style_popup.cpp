/*
 * Builds the modal popup layer with its centred panel, and the button meant to sit in it. The
 * constructor blurs a picture of the window, stacks the panel, the caller's body and an optional
 * close cross over it, and then follows the window's size through an event filter. Both window
 * resizes and scale changes end in relayout(), which hands the current scale factor to the panel
 * before it is painted. Mouse presses are accepted at each level, so none reaches the window
 * behind.
 */
#include "ui/desktop/common/update_style_popup.h"

#include "ui/shared/blur.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QVBoxLayout>

namespace ferrolyn {

TextStyle updateStylePopupTitleStyle()
{
    TextStyle s;
    s.family = QStringLiteral("Syncopate");
    s.pixelSize = 28;
    s.weight = 700;
    s.letterSpacing = -1.12;
    s.lineHeight = 1.0;
    return s;
}

TextStyle updateStylePopupSubtitleStyle()
{
    TextStyle s;
    s.pixelSize = 18;
    s.weight = 400;
    s.lineHeight = 1.3;
    s.color = QColor(255, 255, 255, 204);
    return s;
}

namespace {

const QString kBackground = QStringLiteral(":/assets/app_update/update_popup_background.svg");

// The rounded picture frame around the body. relayout() writes factor, so the corner radius of 20
// base units follows the scale.
class Panel : public QWidget {
public:
    explicit Panel(QWidget* parent) : QWidget(parent) {}
    double factor = 1;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(rect()), 20 * factor, 20 * factor);
        p.setClipPath(clip);
        QSvgRenderer svg(kBackground);
        if (svg.isValid()) {
            // Scaled to cover the whole panel.
            const QSizeF s = svg.defaultSize();
            // Taking the larger ratio covers the panel and lets the excess hang over evenly. A
            // 280x100 picture in a 560x400 panel gives max(2, 4) = 4, so it is drawn 1120x400
            // starting at x = -280, and the clip cuts both sides.
            const double k = std::max(width() / s.width(), height() / s.height());
            const QSizeF out = s * k;
            svg.render(&p, QRectF((width() - out.width()) / 2, (height() - out.height()) / 2, out.width(), out.height()));
        } else {
            p.fillPath(clip, QColor::fromRgba(0xFF191A20));
        }
    }
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
};

class CloseCross : public QWidget {
public:
    CloseCross(std::function<void()> onClose, QWidget* parent) : QWidget(parent), m_onClose(std::move(onClose))
    {
        setCursor(Qt::PointingHandCursor);
        setAccessibleName(QStringLiteral("Close"));
        // The size is in plain pixels and does not follow the scale; the 8 pixel inset in
        // paintEvent leaves a 10x10 square for the two strokes.
        setFixedSize(26, 26);
    }
    bool hovered = false;

protected:
    void enterEvent(QEnterEvent*) override { hovered = true; update(); }
    void leaveEvent(QEvent*) override { hovered = false; update(); }
    void mousePressEvent(QMouseEvent* e) override
    {
        e->accept();
        // Acts on the press, not the release, and is the last step here, so nothing touches the
        // widget after the callback returns.
        if (m_onClose)
            m_onClose();
    }
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        if (hovered) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(255, 255, 255, 26));
            p.drawRoundedRect(QRectF(rect()), 4, 4);
        }
        p.setPen(QPen(hovered ? QColor(Qt::white) : QColor::fromRgb(0x88, 0x88, 0x88), 1.8, Qt::SolidLine, Qt::RoundCap));
        const QRectF c = QRectF(rect()).adjusted(8, 8, -8, -8);
        p.drawLine(c.topLeft(), c.bottomRight());
        p.drawLine(c.topRight(), c.bottomLeft());
    }

private:
    std::function<void()> m_onClose;
};

} // namespace

UpdateStylePopup::UpdateStylePopup(QWidget* window, QWidget* body, std::function<void()> onClose)
    : QWidget(window), m_body(body)
{
    // What lies behind, blurred, taken before the layer shows.
    m_backdrop = grabBlurred(window, window->rect(), 7);
    m_panel = new Panel(this);
    // The panel becomes the body's parent and so deletes it together with the popup.
    body->setParent(m_panel);
    if (onClose)
        m_close = new CloseCross(std::move(onClose), m_panel);
    window->installEventFilter(this);
    m_scale = new ScaleBinding(this, [this] { relayout(); });
    setGeometry(window->rect());
    // Qt holds back the resize event of a hidden widget until it is shown, so the first layout is
    // done by hand.
    relayout();
    show();
    raise();
}

bool UpdateStylePopup::eventFilter(QObject* watched, QEvent* event)
{
    // The resize event arrives after the window has its new size, so rect() is already current.
    // The event is passed on, as the window still needs it.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void UpdateStylePopup::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void UpdateStylePopup::relayout()
{
    if (!m_scale || !m_panel)
        return; // the grab of the backdrop may lay the layer out before it is built
    const double f = m_scale->factor();
    static_cast<Panel*>(m_panel)->factor = f;
    const int pad = m_scale->px(55);
    const int w = std::min(m_scale->px(560), width());
    // The padding comes off both sides: 560 leaves 450 for the body, while a window only 100 wide
    // would give -10 and is held at 0.
    const int inner = std::max(0, w - 2 * pad);
    // Wrapped text needs its height computed for the real inner width. Otherwise the largest hint
    // wins, and the 0 covers widgets whose size hints are -1 because they have none.
    const int bodyH = m_body->hasHeightForWidth()
        ? m_body->heightForWidth(inner)
        : std::max({m_body->sizeHint().height(), m_body->minimumSizeHint().height(), m_body->minimumHeight(), 0});
    const int h = bodyH + 2 * pad;
    m_panel->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    m_body->setGeometry(pad, pad, inner, bodyH);
    if (m_close) {
        m_close->move(w - m_scale->px(16) - m_close->width(), m_scale->px(16));
        // The cross keeps its 26 pixels when the padding shrinks. At a factor of 0.5 it ends about
        // 34 pixels from the panel's edge while the body begins at about 28, so it has to stay on
        // top.
        m_close->raise();
    }
}

void UpdateStylePopup::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_backdrop.isNull())
        p.drawImage(QRectF(rect()), m_backdrop);
    QColor tint = QColor::fromRgba(0xFF0F0F14);
    tint.setAlphaF(0.72);
    p.fillRect(rect(), tint);
}

void UpdateStylePopup::mousePressEvent(QMouseEvent* event)
{
    // Nothing happens outside the panel, and nothing reaches the screen behind.
    event->accept();
}

UpdateStylePopupButton::UpdateStylePopupButton(Inputs inputs, QWidget* parent) : QWidget(parent), m_in(std::move(inputs))
{
    setAttribute(Qt::WA_Hover);
    setAccessibleName(m_in.label);
    setCursor(m_in.onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // Without an action the button only looks disabled: the whole widget fades to 60 percent, but
    // it still receives hover and mouse events, which the handlers below check for themselves.
    if (!m_in.onTap) {
        auto* e = new QGraphicsOpacityEffect(this);
        e->setOpacity(0.6);
        setGraphicsEffect(e);
    }
    // The size hint and the font both depend on the scale, so a change must reach the parent
    // layout as well as the painting.
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        update();
    });
}

QSize UpdateStylePopupButton::sizeHint() const
{
    return {m_scale->px(200), m_scale->px(50)};
}

QColor UpdateStylePopupButton::labelColor() const
{
    // The hover colour needs an action too, because m_hovered is also set on a button without one.
    if (m_hovered && m_in.onTap && m_in.hoverTextColor)
        return *m_in.hoverTextColor;
    return m_in.textColor;
}

void UpdateStylePopupButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    p.setPen(Qt::NoPen);
    p.setBrush(m_in.fill);
    p.drawRoundedRect(QRectF(rect()), 10 * f, 10 * f);
    TextStyle st;
    st.family = QStringLiteral("Syncopate");
    st.pixelSize = 18;
    st.weight = 700;
    st.letterSpacing = -0.72;
    st.lineHeight = 1.3;
    p.setFont(m_scale->font(st));
    p.setPen(labelColor());
    p.drawText(rect(), Qt::AlignCenter, m_in.label);
}

void UpdateStylePopupButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void UpdateStylePopupButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

void UpdateStylePopupButton::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    if (m_in.onTap)
        m_in.onTap();
}

} // namespace ferrolyn
