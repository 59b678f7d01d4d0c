/*
 * Builds and paints the shared parts of the onboarding pages. OnboardingPageFrame stacks a header
 * over a scroll area and takes over the column it is given. The three clickable widgets paint
 * themselves, keep hover state from enter and leave events, and run a stored callback that may be
 * empty. Each of them owns a ScaleBinding that supplies scaled pixels and fonts and whose callback
 * refreshes the widget when the scale changes, so sizes in the code are unscaled base values.
 */
#include "ui/desktop/onboarding/onboarding_widgets.h"

#include "core/config/runtime_client.h"
#include "ui/desktop/boot/boot_screen.h"
#include "ui/desktop/chrome/app_header.h"
#include "ui/desktop/primitives/circular_spinner.h"

#include <QKeyEvent>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>

#include <cmath>

namespace ferrolyn {

// The choice of which environments carry a badge is left to environmentBadgeText, so change it
// there.
std::optional<QString> onboardingEnvLabel(AppEnv env)
{
    return environmentBadgeText(env);
}

// Changes the painter's antialiasing hint and pen without restoring them. The outline is drawn
// with the painter's current brush, so pass a painter without one, as a fresh QPainter is, or the
// brush will cover the fill.
void paintOnboardingCard(QPainter& p, const QRect& rect, double radius)
{
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // A 1 px pen straddles its path, so the half-pixel inset keeps the line on whole pixels: a
    // card 100 wide gets a path from 0.5 to 99.5 and a stroke covering exactly 0 to 100.
    path.addRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    p.fillPath(path, QColor(0x1A, 0x1B, 0x22));
    p.setPen(QPen(QColor(255, 255, 255, 0x14), 1));
    p.drawPath(path);
}

TextStyle onboardingTitleStyle(double size)
{
    TextStyle s;
    s.family = QStringLiteral("Syncopate");
    s.pixelSize = size;
    s.weight = 700;
    return s;
}

OnboardingPageFrame::OnboardingPageFrame(ProviderContainer& container, const QString& name, QWidget* column,
                                         QWidget* parent)
    : QWidget(parent)
{
    setObjectName(name);
    // Both values are read once here; the frame does not listen for later changes to them.
    const ClientConfig client = container.read(clientConfigProvider).state();
    const AppEnv env = container.read(appEnvProvider).state();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_header = new AppHeader(this);
    AppHeaderInputs header;
    header.envLabel = onboardingEnvLabel(env);
    header.appEnv = env;
    header.showControls = false;
    header.brandName = client.displayName(env);
    header.logoAsset = client.logoAsset();
    // Fills in the last of the header inputs, so it has to come before setInputs receives them.
    bindAppWindowControls(header);
    m_header->setInputs(header);
    layout->addWidget(m_header);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(name + QStringLiteral("Scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    auto* body = new QWidget;
    auto* centre = new QVBoxLayout(body);
    centre->setContentsMargins(0, 24, 0, 24);
    // From here the column belongs to the scroll body and is deleted with the frame, so the caller
    // must not delete it separately or pass null.
    column->setParent(body);
    centre->addWidget(column, 0, Qt::AlignHCenter | Qt::AlignTop);
    // Takes up the spare height, so a short column stays at the top of a tall window.
    centre->addStretch(1);
    scroll->setWidget(body);
    // Must follow setWidget, which switches auto-fill on for the widget it receives; earlier, the
    // setting would be lost and the body would cover the frame's own background.
    body->setAutoFillBackground(false);
    layout->addWidget(scroll, 1);
}

void OnboardingPageFrame::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), QColor::fromRgba(0xFF0F0F14));
}

void OnboardingPageFrame::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // headerHeight() is asked again on each resize, and its fractional result is rounded because
    // widget heights are whole pixels.
    m_header->setFixedHeight(int(std::lround(m_header->headerHeight())));
}

// --- OnboardingActionButton

OnboardingActionButton::OnboardingActionButton(const QString& label, QSize baseSize, QWidget* parent)
    : QWidget(parent), m_label(label), m_base(baseSize)
{
    setObjectName(QStringLiteral("actionButton"));
    setAccessibleName(label);
    // Created before the scale binding, whose callback positions it.
    m_spinner = new CircularSpinner(20, 2, Qt::white, this);
    m_spinner->hide();
    m_scale = new ScaleBinding(this, [this] {
        setFixedSize(m_scale->px(m_base.width()), m_scale->px(m_base.height()));
        const QSize s = m_spinner->sizeHint();
        m_spinner->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
        update();
    });
    setFixedSize(m_base);
    refresh();
}

void OnboardingActionButton::setActive(bool active)
{
    m_active = active;
    refresh();
}

void OnboardingActionButton::setBusy(bool busy)
{
    m_busy = busy;
    refresh();
}

// Derives the whole interactive state from m_active and m_busy, which are stored separately so
// that neither overwrites the other. With both true the button is disabled, loses its focus policy
// and shows the spinner; a later setBusy(false) enables it again, because m_active was never
// touched.
void OnboardingActionButton::refresh()
{
    const bool enabled = m_active && !m_busy;
    setEnabled(enabled);
    setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    m_spinner->setVisible(m_busy);
    const QSize s = m_spinner->sizeHint();
    m_spinner->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
    update();
}

// Pressed wins over hovered, since the pointer is normally over the button during a press. A
// disabled button stays at 1.0 because its faint fill already marks the state.
double OnboardingActionButton::opacity() const
{
    if (!isEnabled())
        return 1.0;
    if (m_pressed)
        return 0.85;
    return m_hovered ? 0.95 : 1.0;
}

QSize OnboardingActionButton::sizeHint() const
{
    return QSize(m_scale->px(m_base.width()), m_scale->px(m_base.height()));
}

void OnboardingActionButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(opacity());
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = m_scale->pxF(8);
    // Busy counts as enabled for the colours: the widget itself is disabled then, but it keeps the
    // gradient behind the spinner instead of turning grey.
    const bool enabled = isEnabled() || m_busy;
    if (enabled) {
        QLinearGradient g(r.topLeft(), r.topRight());
        g.setColorAt(0, QColor::fromRgba(0xFF1F6BFF));
        g.setColorAt(1, QColor::fromRgba(0xFF1FBBFF));
        p.setBrush(g);
    } else {
        p.setBrush(QColor(255, 255, 255, 0x14));
    }
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(r, radius, radius);
    // The spinner is a child widget in the centre, so the label is left out to avoid overlapping
    // it.
    if (m_busy)
        return;
    TextStyle style = onboardingTitleStyle(14);
    p.setFont(m_scale->font(style));
    p.setPen(enabled ? QColor(Qt::white) : QColor(255, 255, 255, 0x66));
    p.drawText(rect(), Qt::AlignCenter, m_label.toUpper());
}

void OnboardingActionButton::mousePressEvent(QMouseEvent* event)
{
    if (isEnabled() && event->button() == Qt::LeftButton) {
        m_pressed = true;
        update();
    }
}

void OnboardingActionButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The press is cleared before the action runs, and the action comes last, so nothing here
    // touches the button after a callback that may leave the page. Releasing outside the button
    // cancels the click.
    const bool wasPressed = m_pressed;
    m_pressed = false;
    update();
    if (wasPressed && isEnabled() && rect().contains(event->position().toPoint()) && m_action)
        m_action();
}

void OnboardingActionButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void OnboardingActionButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    // Dropping the press here means a release that follows a leave does not trigger the action.
    m_pressed = false;
    update();
}

void OnboardingActionButton::keyPressEvent(QKeyEvent* event)
{
    if (isEnabled() && m_action
        && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)) {
        m_action();
        return;
    }
    // The base class ignores the key, which lets it travel on to the parent; the handled keys
    // return earlier and stop here.
    QWidget::keyPressEvent(event);
}

// --- OnboardingTextLink

OnboardingTextLink::OnboardingTextLink(const QString& prefix, const QString& link, QWidget* parent)
    : QWidget(parent), m_prefix(prefix), m_link(link)
{
    setObjectName(QStringLiteral("textLink"));
    setAccessibleName(prefix + link);
    setCursor(Qt::PointingHandCursor);
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        update();
    });
}

// Measures with the same 14 px style that paintEvent uses; change both together or the link will
// be clipped.
QSize OnboardingTextLink::sizeHint() const
{
    TextStyle s;
    s.pixelSize = 14;
    const QFontMetrics fm(m_scale->font(s));
    return QSize(fm.horizontalAdvance(m_prefix + m_link) + m_scale->px(2), fm.height() + m_scale->px(4));
}

void OnboardingTextLink::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    TextStyle s;
    s.pixelSize = 14;
    QFont font = m_scale->font(s);
    p.setFont(font);
    const QFontMetrics fm(font);
    // Centres the text box vertically: with height 20, ascent 13 and descent 3 the baseline is (20
    // + 13 - 3) / 2 = 15, so the text spans 2 to 18.
    const int baseline = (height() + fm.ascent() - fm.descent()) / 2;
    p.setPen(QColor::fromRgba(0xFF8C8B99));
    p.drawText(0, baseline, m_prefix);
    font.setUnderline(m_hovered);
    p.setFont(font);
    p.setPen(Qt::white);
    // The link starts right where the prefix ends, so any space between them has to be part of the
    // prefix.
    p.drawText(fm.horizontalAdvance(m_prefix), baseline, m_link);
}

void OnboardingTextLink::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action)
        m_action();
}

void OnboardingTextLink::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void OnboardingTextLink::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

// --- OnboardingIconTextButton

OnboardingIconTextButton::OnboardingIconTextButton(Glyph glyph, const QString& text, QWidget* parent)
    : QWidget(parent), m_glyph(glyph), m_text(text)
{
    // Any glyph other than the cross gets the Back name here, while paintEvent draws anything
    // other than the chevron as a cross; a new glyph needs a case in both.
    setObjectName(glyph == Glyph::cross ? QStringLiteral("disagreeButton") : QStringLiteral("backButton"));
    setAccessibleName(text);
    setCursor(Qt::PointingHandCursor);
    m_scale = new ScaleBinding(this, [this] {
        updateGeometry();
        update();
    });
}

QSize OnboardingIconTextButton::sizeHint() const
{
    TextStyle s;
    s.pixelSize = 14;
    const QFontMetrics fm(m_scale->font(s));
    // Square, gap and text in a row: at scale 1 a text 40 wide gives 38 + 40 + 2 = 80 by 28. The
    // 28 and 10 must match those in paintEvent.
    return QSize(m_scale->px(28 + 10) + fm.horizontalAdvance(m_text) + m_scale->px(2), m_scale->px(28));
}

void OnboardingIconTextButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(m_hovered ? 0.92 : 1.0);
    const double box = m_scale->pxF(28);
    const QRectF square(0, (height() - box) / 2, box, box);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 0x1A));
    p.drawRoundedRect(square, m_scale->pxF(6), m_scale->pxF(6));
    QPen pen(Qt::white, m_scale->pxF(1.6));
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QPointF c = square.center();
    const double d = m_scale->pxF(4);
    if (m_glyph == Glyph::chevronLeft) {
        // With d = 4 the strokes run from (+2, -4) to (-2, 0) and on to (+2, +4) around the
        // centre, so the tip points left.
        p.drawLine(QPointF(c.x() + d / 2, c.y() - d), QPointF(c.x() - d / 2, c.y()));
        p.drawLine(QPointF(c.x() - d / 2, c.y()), QPointF(c.x() + d / 2, c.y() + d));
    } else {
        p.drawLine(QPointF(c.x() - d, c.y() - d), QPointF(c.x() + d, c.y() + d));
        p.drawLine(QPointF(c.x() + d, c.y() - d), QPointF(c.x() - d, c.y() + d));
    }
    TextStyle s;
    s.pixelSize = 14;
    p.setFont(m_scale->font(s));
    p.setPen(Qt::white);
    p.drawText(QRectF(box + m_scale->pxF(10), 0, width(), height()), Qt::AlignLeft | Qt::AlignVCenter, m_text);
}

void OnboardingIconTextButton::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_action)
        m_action();
}

void OnboardingIconTextButton::enterEvent(QEnterEvent*)
{
    m_hovered = true;
    update();
}

void OnboardingIconTextButton::leaveEvent(QEvent*)
{
    m_hovered = false;
    update();
}

} // namespace ferrolyn
