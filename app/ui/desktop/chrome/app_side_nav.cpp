/*
 * Paints the navigation strip and turns mouse input into the callbacks held in its inputs.
 * AppSideNav::setInputs() works out the items for the role, rebuilds the buttons if that list
 * changed, then pushes spec, selection and decorations into them. A SideNavButton reports taps and
 * hover upwards and runs its own reveal: one QVariantAnimation goes forward on hover and backward
 * on leave, and its value drives a RevealPill shown in an overlay entry. Pill and button share
 * layout numbers, so that the pill's glyph covers the strip's glyph.
 */
#include "ui/desktop/chrome/app_side_nav.h"

#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/shared/overlay_entry.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace ferrolyn {

namespace {

const QColor kGrey = QColor::fromRgba(0xFF9B9EAC);

TextStyle letterStyle(const QColor& c) { return chromeText("Syncopate", 24, 700, c, 1.68); }

// The reveal pill: glyph and label tail in the accent colour.
class RevealPill : public QWidget {
public:
    RevealPill(SideNavSpec spec, double factor) : m_spec(std::move(spec)), m_factor(factor)
    {
        // The pill lies over its own button, so it has to let the mouse through; taking the hover
        // would send the button a leave event and start closing the pill.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setObjectName(QStringLiteral("sideNavPill"));
    }
    QSize sizeHint() const override
    {
        // Adds up the same pieces that paintEvent() lays out: an outer margin of 16 at both ends,
        // 14 before the glyph, the gap, the label and 20 after it. At factor 1, an icon of 24 and
        // a label 100 wide give 66 + 24 + 8 + 100 = 198. Change both places together, or the label
        // gets cut off.
        const QFontMetricsF tail(scaledFont(tailStyle(), m_factor));
        double glyph = m_spec.letter.isEmpty() ? m_spec.iconSize * m_factor
                                               : QFontMetricsF(scaledFont(letterStyle(m_spec.accent), m_factor))
                                                     .horizontalAdvance(m_spec.letter);
        const double gap = (m_spec.letter.isEmpty() ? 8 : 2) * m_factor;
        const double w = (16 + 14 + 20 + 16) * m_factor + glyph + gap + tail.horizontalAdvance(m_spec.labelTail);
        const double h = (16 + 8 + 8 + 16) * m_factor + std::max(tail.height(), 24 * 1.2 * m_factor);
        return QSize(int(std::ceil(w)), int(std::ceil(h)));
    }
    QString text() const { return m_spec.letter + m_spec.labelTail; }
    // forwardT is the position on the reveal, so it falls from 1 to 0 on the way back. The curve
    // depends on the direction: at 0.5 the fade is 0.75 going forward and 0.25 going back, the
    // expansion 0.875 and 0.125.
    void setProgress(double forwardT, bool forward)
    {
        // Fade: ease-out forward, ease-in back; expand: ease-out cubic forward, ease-in cubic back.
        const QEasingCurve fade(forward ? QEasingCurve::OutQuad : QEasingCurve::InQuad);
        const QEasingCurve expand(forward ? QEasingCurve::OutCubic : QEasingCurve::InCubic);
        m_fade = fade.valueForProgress(forwardT);
        m_expand = expand.valueForProgress(forwardT);
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setOpacity(m_fade);
        const double f = m_factor;
        // The outer 16 stays unpainted by the pill itself and leaves room for its shadow.
        QRectF pill = QRectF(rect()).adjusted(16 * f, 16 * f, -16 * f, -16 * f);
        // Grows from its leading edge.
        p.setClipRect(QRectF(0, 0, pill.left() + pill.width() * m_expand + 16 * f, height()));
        QPainterPath path;
        path.addRoundedRect(pill, 22 * f, 22 * f);
        // The shadow is the same shape 2 lower, filled first so that the pill covers the rest of
        // it.
        p.fillPath(path.translated(0, 2 * f), QColor(0, 0, 0, 115));
        p.fillPath(path, QColor::fromRgba(0xFF191A20));
        // The glyph starts 16 + 14 = 30 from the widget's left edge. SideNavButton::updatePill()
        // subtracts the same 30 when it places the pill.
        double x = pill.left() + 14 * f;
        const double cy = pill.center().y();
        if (m_spec.letter.isEmpty()) {
            const double s = m_spec.iconSize * f;
            const QRectF box(x, cy - s / 2, s, s);
            // When the icon can't be drawn, a filled square of half its size stands in, and the
            // label keeps its place.
            if (!drawTintedSvg(p, m_spec.iconAsset, box, m_spec.accent))
                p.fillRect(box.adjusted(s / 4, s / 4, -s / 4, -s / 4), m_spec.accent);
            x += s + 8 * f;
        } else {
            const QFont lf = scaledFont(letterStyle(m_spec.accent), f);
            p.setFont(lf);
            p.setPen(m_spec.accent);
            const QFontMetricsF fm(lf);
            // drawText() takes a baseline. With ascent 20 and descent 6 it lies 7 below the
            // centre, so the text spans 13 above to 13 below.
            p.drawText(QPointF(x, cy + fm.ascent() / 2 - fm.descent() / 2), m_spec.letter);
            x += fm.horizontalAdvance(m_spec.letter) + 2 * f;
        }
        const QFont tf = scaledFont(tailStyle(), f);
        p.setFont(tf);
        p.setPen(m_spec.accent);
        const QFontMetricsF tm(tf);
        p.drawText(QPointF(x, cy + tm.ascent() / 2 - tm.descent() / 2), m_spec.labelTail);
    }

private:
    TextStyle tailStyle() const { return chromeText("Syncopate", 15, 700, m_spec.accent, 1.0); }
    SideNavSpec m_spec;
    double m_factor;
    double m_fade = 0;
    double m_expand = 0;
};

class LogoutButton : public QWidget {
public:
    std::function<void()> onTap;
    ScaleBinding* scale;
    explicit LogoutButton(QWidget* parent) : QWidget(parent), scale(new ScaleBinding(this, [this] { update(); }))
    {
        setObjectName(QStringLiteral("sideNav.logout"));
        setAccessibleName(QStringLiteral("Logout"));
        setCursor(Qt::PointingHandCursor);
    }
    QSize sizeHint() const override
    {
        // The additions enlarge the tap area around the centred text: 4 at each side, 8 above and
        // below at scale 1.
        const QFontMetrics fm(scale->font(style()));
        return QSize(fm.horizontalAdvance(QStringLiteral("Logout")) + scale->px(8), fm.height() + scale->px(16));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setFont(scale->font(style()));
        p.setPen(QColor::fromRgba(0xFF71737F));
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Logout"));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && rect().contains(e->position().toPoint()) && onTap)
            onTap();
    }

private:
    static TextStyle style() { return chromeText("Inter", 12, 400, QColor::fromRgba(0xFF71737F)); }
};

} // namespace

SideNavButton::SideNavButton(AppSideNavItem item, QWidget* parent)
    : QWidget(parent), m_item(item), m_scale(new ScaleBinding(this, [this] { update(); }))
{
    setObjectName(QStringLiteral("sideNav.") + sideNavItemName(item));
    setCursor(Qt::PointingHandCursor);
    setMouseTracking(true);
    // The animation keeps its default linear curve; RevealPill::setProgress() does the easing. The
    // value is therefore a plain share of the duration, which lets updatePill() convert a position
    // back into a time.
    m_reveal.setStartValue(0.0);
    m_reveal.setEndValue(1.0);
    m_reveal.setDuration(380);
    connect(&m_reveal, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        m_progress = v.toDouble();
        // The cast holds because updatePill() is where m_pill is made, with a RevealPill as
        // content. The pill may be absent here, hence the null check.
        if (auto* pill = m_pill ? static_cast<RevealPill*>(m_pill->content()) : nullptr)
            pill->setProgress(m_progress, m_reveal.direction() == QAbstractAnimation::Forward);
    });
    connect(&m_reveal, &QVariantAnimation::finished, this, [this] {
        // The end of a forward run leaves the pill open. After a backward run the hover state is
        // asked again before the pill is deleted.
        if (m_reveal.direction() == QAbstractAnimation::Backward && !shouldReveal())
            delete m_pill.data();
    });
}

// QPointer turns null if the entry is already gone, and deleting null does nothing.
SideNavButton::~SideNavButton() { delete m_pill.data(); }

void SideNavButton::setState(const SideNavSpec& spec, bool selected, SideNavDecorations decorations)
{
    // Compared before m_selected is overwritten. The pill is touched just on the change to
    // selected, so repeated updates with the same selection leave it alone.
    const bool becameSelected = selected && !m_selected;
    m_spec = spec;
    m_selected = selected;
    m_decorations = std::move(decorations);
    setAccessibleName(spec.letter + spec.labelTail);
    if (becameSelected)
        updatePill(); // a pill never stays open over the selected item
    update();
}

QColor SideNavButton::glyphColor() const { return (m_selected || m_hovered) ? m_spec.accent : kGrey; }

double SideNavButton::iconSize() const { return sideNavIconSize(m_spec, m_scale->factor()); }

// Centres the glyph in the button: an icon of 24 in a button of 64 x 48 at factor 1 starts at (20,
// 12). Painting, the decorations and the pill's position all start from this rectangle, so moving
// the glyph moves them along.
QRectF SideNavButton::glyphRect() const
{
    const double f = m_scale->factor();
    QSizeF size;
    if (m_spec.letter.isEmpty()) {
        const double s = iconSize() * f;
        size = QSizeF(s, s);
    } else {
        const QFontMetricsF fm(m_scale->font(letterStyle(kGrey)));
        size = QSizeF(fm.horizontalAdvance(m_spec.letter), 24 * 1.2 * f);
    }
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

void SideNavButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double f = m_scale->factor();
    const QRectF g = glyphRect();
    const QColor colour = glyphColor();
    if (m_spec.letter.isEmpty()) {
        // If the icon can't be drawn, an outlined rounded square inset by a fifth keeps the
        // destination visible.
        if (!drawTintedSvg(p, m_spec.iconAsset, g, colour)) {
            p.setPen(QPen(colour, 2 * f));
            p.drawRoundedRect(g.adjusted(g.width() / 5, g.height() / 5, -g.width() / 5, -g.height() / 5), 3 * f, 3 * f);
        }
    } else {
        p.setFont(m_scale->font(letterStyle(colour)));
        p.setPen(colour);
        p.drawText(g, Qt::AlignCenter, m_spec.letter);
    }
    // The anchor is the centre of the pill, not its corner: the rectangle extends w/2 and h/2
    // around it. With a minimum width of 17 and insets of 5, a text 30 wide gives w = 40, growing
    // equally to both sides. The radius of h/2 makes a circle when w equals h.
    auto pillAt = [&](const QPointF& topRightAnchor, const QString& text, const QColor& fill, const QColor& ink,
                      double minW, double minH, double hInset, double vInset, double size) {
        QFont font = scaledFont(chromeText("Inter", size, 400, ink), f);
        const QFontMetricsF fm(font);
        const double w = std::max(minW * f, fm.horizontalAdvance(text) + 2 * hInset * f);
        const double h = std::max(minH * f, fm.height() + 2 * vInset * f);
        const QRectF r(topRightAnchor.x() - w / 2, topRightAnchor.y() - h / 2, w, h);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(r, h / 2, h / 2);
        p.setFont(font);
        p.setPen(ink);
        p.drawText(r, Qt::AlignCenter, text);
    };
    using Chat = SideNavDecorations::Chat;
    if (m_decorations.chat != Chat::none) {
        const bool tab = m_decorations.chat == Chat::topLeftTab;
        // The tab ends 8 left of the glyph and 4 above it. The other form is 20 x 20 around the
        // point 10 right of the glyph's right edge and 6 above its top, which is also the centre
        // used for badgeText below.
        const QRectF box = tab ? QRectF(g.left() - 8 * f - 20 * f, g.top() - 4 * f - 20 * f, 20 * f, 20 * f)
                               : QRectF(g.right() + 10 * f - 10 * f, g.top() - 6 * f - 10 * f, 20 * f, 20 * f);
        const QString asset = tab ? QStringLiteral("assets/side_nav/chat_route_tab.svg")
                                  : QStringLiteral("assets/side_nav/chat_notification.svg");
        if (!drawSvg(p, asset, box)) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor::fromRgba(0xFF32CCFF));
            p.drawEllipse(box);
        }
        p.setFont(scaledFont(chromeText("Inter", 10, 400, Qt::white, 0.5), f));
        p.setPen(Qt::white);
        p.drawText(box.translated(0, -3 * f), Qt::AlignCenter, m_decorations.chatText);
    }
    // Painting order decides the overlap: the dispute pill covers the chat mark, and the count
    // badge covers both.
    if (m_decorations.disputeText)
        pillAt(QPointF(g.right() + 7 * f, g.top() - 5 * f), *m_decorations.disputeText, QColor::fromRgba(0xFFFFB800),
               QColor::fromRgba(0xFF0F0F14), 16, 16, 3, 2, 12);
    if (m_decorations.badgeText)
        pillAt(QPointF(g.right() + 10 * f, g.top() - 6 * f), *m_decorations.badgeText, QColor::fromRgba(0xFFFF4848),
               Qt::white, 17, 17, 5, 0, 12);
}

void SideNavButton::enterEvent(QEnterEvent*) { setHovered(true); }

void SideNavButton::leaveEvent(QEvent*) { setHovered(false); }

void SideNavButton::setHovered(bool hovered)
{
    // Repeated events with an unchanged state end here, so onHover reports changes and a running
    // reveal isn't restarted.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    update();
    if (onHover)
        onHover(hovered);
    updatePill();
}

// An item without a label tail has nothing to reveal, and hovering just changes its glyph colour.
// A selected item gets no pill either.
bool SideNavButton::shouldReveal() const { return m_hovered && !m_spec.labelTail.isEmpty() && !m_selected; }

// Brings the pill in line with shouldReveal(), from whatever point the reveal has reached. The
// same pill is turned round when the hover changes midway, so m_progress, and not the animation,
// is the record of where it stands.
void SideNavButton::updatePill()
{
    if (!shouldReveal()) {
        // Runs back (260 ms); the pill goes when that ends and no new hover came.
        if (m_pill && !(m_reveal.state() == QAbstractAnimation::Running && m_reveal.direction() == QAbstractAnimation::Backward)) {
            // Read before the restart, because start() jumps to an end of the range and the
            // valueChanged handler would overwrite m_progress. Leaving at 0.4 sets the time to 0.4
            // x 260 = 104 ms, which is also the time left to run.
            const double at = m_progress;
            m_reveal.stop();
            m_reveal.setDirection(QAbstractAnimation::Backward);
            m_reveal.setDuration(260);
            m_reveal.start(); // a stopped animation starts from its end: move to where the pill is
            m_reveal.setCurrentTime(int(at * 260));
        }
        return;
    }
    const double f = m_scale->factor();
    // A pill that is still running back is kept and turned forward again.
    if (!m_pill) {
        auto* pill = new RevealPill(m_spec, f);
        OverlayEntryOptions options;
        options.ignoresPointer = true;
        m_pill = new OverlayEntry(this, pill, options);
        // The pill's glyph lands on the strip's glyph: left edge 30 to the left of it, centred on it.
        const QRectF g = glyphRect();
        // Example at factor 1: with the anchor at (0, 100), a glyph starting at 20 with its centre
        // at 24 and a pill 77 high, left = 20 - 30 = -10 and top = 100 + 24 - 38 = 86. The pill's
        // own glyph then starts at -10 + 30 = 20, on top of the strip's.
        const QRect anchor = m_pill->anchorRect();
        const QSize size = pill->sizeHint();
        const int left = anchor.x() + int(std::lround(g.left() - 30 * f));
        const int top = anchor.y() + int(std::lround(g.center().y())) - size.height() / 2;
        m_pill->setContentGeometry(QRect(QPoint(left, top), size));
    }
    // Same order as in the backward case. From 0.4 the clock is set to 152 of 380 ms, leaving 228
    // ms.
    const double at = m_progress;
    m_reveal.stop();
    m_reveal.setDirection(QAbstractAnimation::Forward);
    m_reveal.setDuration(380);
    m_reveal.start();
    m_reveal.setCurrentTime(int(at * 380));
}

void SideNavButton::mousePressEvent(QMouseEvent* e)
{
    if (e->button() == Qt::LeftButton)
        m_pressed = true;
}

void SideNavButton::mouseReleaseEvent(QMouseEvent* e)
{
    // A tap needs a left press that began on this button and a left release inside it. Dragging
    // off before the release cancels it.
    const bool tap = m_pressed && e->button() == Qt::LeftButton && rect().contains(e->position().toPoint());
    m_pressed = false;
    if (tap && onTap)
        onTap();
}

AppSideNav::AppSideNav(QWidget* parent) : QWidget(parent), m_scale(new ScaleBinding(this, [this] { relayout(); }))
{
    setObjectName(QStringLiteral("appSideNav"));
    auto* logout = new LogoutButton(this);
    // Looks up onLogout at the moment of the tap, so setInputs() can replace the callback without
    // touching the button.
    logout->onTap = [this] {
        if (m_in.onLogout)
            m_in.onLogout();
    };
    m_logout = logout;
}

// Replaces the inputs as a whole. The order matters: store, rebuild if needed, set the state of
// the buttons, then lay them out, since new buttons have neither state nor geometry.
void AppSideNav::setInputs(AppSideNavInputs inputs)
{
    m_in = std::move(inputs);
    const auto items = sideNavItems(m_in.role, m_in.flags);
    // Buttons survive when the items and their order are unchanged, so a new count or selection
    // doesn't break off a hover or a running reveal.
    if (items != shownItems()) {
        for (auto* b : m_buttons)
            delete b;
        m_buttons.clear();
        for (auto item : items) {
            auto* b = new SideNavButton(item, this);
            b->onTap = [this, item] {
                if (m_in.onSelect)
                    m_in.onSelect(item);
            };
            b->onHover = [this, b](bool entered) {
                // The spec is looked up on hover with the current role. Items with an empty
                // hoverVideoId report neither enter nor exit.
                const QString id = sideNavSpecFor(b->item(), m_in.role).hoverVideoId;
                if (id.isEmpty())
                    return;
                if (entered && m_in.onHoverEnter)
                    m_in.onHoverEnter(id);
                else if (!entered && m_in.onHoverExit)
                    m_in.onHoverExit();
            };
            // A child added to a parent that is already visible stays hidden until it is shown.
            b->show();
            m_buttons.push_back(b);
        }
    }
    // Runs for kept and new buttons alike. An empty m_in.selected compares unequal to any item, so
    // then no button is selected.
    for (auto* b : m_buttons)
        b->setState(sideNavSpecFor(b->item(), m_in.role), m_in.selected == b->item(),
                    sideNavDecorationsFor(b->item(), m_in.counts));
    relayout();
}

std::vector<AppSideNavItem> AppSideNav::shownItems() const
{
    std::vector<AppSideNavItem> items;
    for (auto* b : m_buttons)
        items.push_back(b->item());
    return items;
}

// Returns null when the current role and flags don't show the item.
SideNavButton* AppSideNav::button(AppSideNavItem item) const
{
    for (auto* b : m_buttons) {
        if (b->item() == item)
            return b;
    }
    return nullptr;
}

void AppSideNav::resizeEvent(QResizeEvent*) { relayout(); }

// Stacks the rows from the top and hangs "Logout" from the bottom. At scale 1 the rows start at
// 12, 60, 108 and so on; in a strip 800 high, a logout button 31 high gets y = 800 - 20 - 31 =
// 749.
void AppSideNav::relayout()
{
    int y = m_scale->px(12);
    const int rowH = m_scale->px(48);
    for (auto* b : m_buttons) {
        b->setGeometry(0, y, width(), rowH);
        y += rowH;
    }
    const QSize ls = m_logout->sizeHint();
    m_logout->setGeometry((width() - ls.width()) / 2, height() - m_scale->px(20) - ls.height(), ls.width(), ls.height());
    update();
}

void AppSideNav::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor::fromRgba(0xFF222329));
    // The dividing line stays one logical pixel wide at any scale. It is translucent white, so it
    // must come after the background.
    p.fillRect(QRect(width() - 1, 0, 1, height()), QColor::fromRgba(0x4AFFFFFF));
}

} // namespace ferrolyn
