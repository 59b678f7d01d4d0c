/*
 * Shows the current entry of the notification queue as a toast centred below the header, over a
 * dimmed window. The overlay watches the queue notifier, and each change runs a sync that compares
 * the shown toast with the queue's state, then drops, keeps or builds widgets to match. Clicks
 * travel the other way: the toast calls back into the overlay's controller with the notification
 * it was built for. Sizes are kept in base units and recomputed when the scale binding reports a
 * new factor.
 */
#include "ui/desktop/notifications/notification_toast.h"

#include "features/notifications/in_app_notifications.h"
#include "ui/desktop/notifications/notification_widgets_common.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrolyn {

namespace {

// In base units; applyScale derives both the widget's width and the room left for text from it.
constexpr double kToastWidth = 570;

class ToastCloseButton : public HoverTapWidget {
public:
    ToastCloseButton(std::function<void()> onTap, QWidget* parent) : HoverTapWidget(std::move(onTap), parent)
    {
        setObjectName(QStringLiteral("toastClose"));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The widget is 29 by 24 at factor 1, so the circle starts at x = 5 and the spare strip
        // still takes clicks.
        const qreal room = width() - height(); // 5 units of room on the left
        const QRectF circle(room, 0, height(), height());
        if (isHovered()) {
            p.setPen(Qt::NoPen);
            p.setBrush(Qt::white);
            p.drawEllipse(circle);
        }
        // The cross fills 20/24 of the circle: a 24 px circle gives a 20 px icon and a 2 px
        // stroke, and small scales never go below 1.5 px.
        const qreal icon = circle.width() * 20.0 / 24.0;
        const QRectF iconBox(circle.center().x() - icon / 2, circle.center().y() - icon / 2, icon, icon);
        paintCloseCross(p, iconBox, isHovered() ? QColor(0xFFFF0000) : QColor(Qt::white), qMax(1.5, icon / 10));
    }
};

class ToastText : public QLabel {
public:
    ToastText(std::function<void()> onTap, QWidget* parent) : QLabel(parent), m_onTap(std::move(onTap))
    {
        setObjectName(QStringLiteral("toastText"));
        setCursor(Qt::PointingHandCursor);
        setWordWrap(true);
        setTextFormat(Qt::PlainText);
    }

protected:
    // Accepting the press makes this label the mouse grabber, so the matching release arrives here
    // instead of going to the parent.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        e->accept();
        // Dragging off the text before releasing cancels the tap.
        if (rect().contains(e->position().toPoint()) && m_onTap)
            m_onTap();
    }

private:
    std::function<void()> m_onTap;
};

// At most `lines` lines of `width`, the last one elided.
QString clampLines(const QString& text, const QFont& font, int width, int lines)
{
    const QFontMetrics fm(font);
    QStringList out;
    QString rest = text;
    while (!rest.isEmpty() && out.size() < lines) {
        // The last permitted line takes all the remaining text, with line breaks and runs of
        // spaces collapsed, and elides it to the width.
        if (out.size() == lines - 1) {
            out.push_back(fm.elidedText(rest.simplified(), Qt::ElideRight, width));
            break;
        }
        int cut = static_cast<int>(rest.size());
        // Backs up one word at a time: "alpha beta gamma" is tried whole, then as "alpha beta",
        // then as "alpha". A word too wide by itself has no space to back up to and is shortened
        // one character at a time.
        while (cut > 0 && fm.horizontalAdvance(rest.left(cut)) > width) {
            const int space = static_cast<int>(rest.lastIndexOf(QLatin1Char(' '), cut - 1));
            cut = space > 0 ? space : cut - 1;
        }
        // Takes at least one character even when none fits, since the loop ends only if the
        // remaining text keeps shrinking.
        if (cut <= 0)
            cut = 1;
        out.push_back(rest.left(cut).trimmed());
        rest = rest.mid(cut).trimmed();
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

QColor notificationToastColor(const std::optional<QString>& priority)
{
    if (priority == QStringLiteral("LOW"))
        return QColor::fromRgba(0xFFFFD47B);
    if (priority == QStringLiteral("HIGH"))
        return QColor::fromRgba(0xFFFF594A);
    // An absent priority equals neither string above, so it lands here along with every other
    // value.
    return QColor::fromRgba(0xFFF5AD4F);
}

QString notificationToastText(const AppNotification& notification)
{
    // A body of only whitespace counts as missing and gives way to the title; a real body is
    // returned untrimmed.
    if (notification.body && !notification.body->trimmed().isEmpty())
        return *notification.body;
    return notification.title;
}

NotificationToast::NotificationToast(AppNotification notification, Callbacks callbacks, QWidget* parent)
    : QWidget(parent), m_notification(std::move(notification)), m_callbacks(std::move(callbacks))
{
    setObjectName(QStringLiteral("notificationToast"));
    setAttribute(Qt::WA_NoSystemBackground);
    auto* row = new QHBoxLayout(this);
    m_text = new ToastText([this] { if (m_callbacks.onTap) m_callbacks.onTap(); }, this);
    row->addWidget(m_text, 1);
    // The row gets either the refresh pill or the close button, never both, and applyScale sizes
    // the text around whichever exists.
    if (m_notification.action == QStringLiteral("REFRESH")) {
        auto* pill = new QPushButton(QStringLiteral("REFRESH"), this);
        pill->setObjectName(QStringLiteral("toastRefresh"));
        pill->setCursor(Qt::PointingHandCursor);
        connect(pill, &QPushButton::clicked, this, [this] {
            if (m_callbacks.onRefresh)
                m_callbacks.onRefresh();
        });
        m_refresh = pill;
        row->addSpacing(0);
        row->addWidget(pill, 0, Qt::AlignVCenter);
    } else {
        m_close = new ToastCloseButton([this] { if (m_callbacks.onClose) m_callbacks.onClose(); }, this);
        row->addWidget(m_close, 0, Qt::AlignVCenter);
    }
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setColor(QColor::fromRgba(0xCC000000));
    shadow->setOffset(0, 8);
    shadow->setBlurRadius(30);
    setGraphicsEffect(shadow);
    // Created after the child widgets because applyScale uses them; the explicit first call
    // follows the assignment because it reads the factor through m_scale.
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    applyScale();
}

void NotificationToast::applyScale()
{
    const double f = m_scale->factor();
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->setContentsMargins(scaledPx(10, f), scaledPx(9, f), scaledPx(10, f), scaledPx(9, f));
    row->setSpacing(m_refresh ? scaledPx(16, f) : 0);
    setFixedWidth(scaledPx(kToastWidth, f));
    const QFont font = scaledFont(TextStyle{QStringLiteral("Inter"), 14}, f);
    m_text->setFont(font);
    QPalette pal = m_text->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    m_text->setPalette(pal);
    // The text gets what the margins and control leave. At factor 1 that is 570 - 20 - 88 = 462 px
    // beside the pill, or 570 - 20 - 29 = 521 px beside the close button.
    const int controlWidth = m_refresh ? scaledPx(72 + 16, f) : scaledPx(5 + 24, f);
    const int textWidth = scaledPx(kToastWidth - 20, f) - controlWidth;
    // Clamped again from the full notification text on each scale change, because the line breaks
    // depend on the font and width just computed.
    m_text->setText(clampLines(notificationToastText(m_notification), font, textWidth, 4));
    if (m_refresh) {
        m_refresh->setFixedSize(scaledPx(72, f), scaledPx(24, f));
        m_refresh->setFont(scaledFont(TextStyle{QStringLiteral("Inter"), 12}, f));
        m_refresh->setStyleSheet(
            QStringLiteral("QPushButton{background:white;color:black;border:none;padding:0;border-radius:%1px;}")
                .arg(scaledPx(3, f)));
    }
    if (m_close)
        m_close->setFixedSize(scaledPx(5 + 24, f), scaledPx(24, f));
    // The width is fixed, so this fits the height to the one to four lines of text.
    adjustSize();
}

void NotificationToast::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(background());
    p.drawRoundedRect(QRectF(rect()), m_scale->pxF(4), m_scale->pxF(4));
}

NotificationToastOverlay::NotificationToastOverlay(ProviderContainer& container, QWidget* child,
                                                   AppRestartCallback restart, std::function<double()> headerHeight,
                                                   QWidget* parent)
    : QWidget(parent), m_container(&container),
      m_controller(std::make_shared<NotificationToastController>(container, std::move(restart))),
      m_headerHeight(std::move(headerHeight))
{
    setObjectName(QStringLiteral("notificationToastOverlay"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
    // Must exist before sync runs, since place reads the factor from it.
    m_scale = new ScaleBinding(this, [this] { place(); });
    m_slot = container.watch(notificationToastQueueProvider.key(), [this](NotificationToastQueueNotifier& n) {
        // The unique connection keeps sync from running twice per change if the same notifier is
        // handed over again.
        connect(&n, &NotifierBase::changed, this, &NotificationToastOverlay::sync, Qt::UniqueConnection);
    });
    // Picks up a notification that was already queued before the overlay existed.
    sync();
}

QWidget* NotificationToastOverlay::dimLayer() const { return m_dim; }

void NotificationToastOverlay::sync()
{
    const std::optional<AppNotification> shown = m_slot ? m_slot->state() : std::nullopt;
    // A change that leaves the same notification in front keeps its widget; only a different or
    // absent one removes it.
    if (m_toast && (!shown || m_toast->notification() != *shown)) {
        m_toast->hide();
        // Deletion is deferred because a click inside this toast can lead here while its own event
        // handler is still on the stack. Hiding first makes it vanish at once.
        m_toast->deleteLater();
        m_toast = nullptr;
    }
    if (!shown) {
        // The dim layer goes only when nothing is left to show, so it stays up while one toast
        // replaces another.
        if (m_dim) {
            m_dim->hide();
            m_dim->deleteLater();
            m_dim = nullptr;
        }
        return;
    }
    if (!m_dim) {
        // Modal: clicks on the dimmed window do nothing.
        m_dim = new CoveringClickLayer(this, QColor::fromRgba(0x80000000), {});
        m_dim->setObjectName(QStringLiteral("toastDimLayer"));
        m_dim->show();
    }
    // Raised above the content first; place then raises the toast above it, and the reverse order
    // would leave the toast covered.
    m_dim->raise();
    if (!m_toast) {
        // The callbacks capture this copy, so a click acts on the notification the toast displays
        // even if the queue has moved on. The weak pointer lets them do nothing once the
        // controller is gone.
        const AppNotification n = *shown;
        std::weak_ptr<NotificationToastController> weak = m_controller;
        NotificationToast::Callbacks callbacks;
        callbacks.onClose = [weak, n] {
            if (auto c = weak.lock())
                c->dismiss(n);
        };
        callbacks.onTap = [weak, n] {
            if (auto c = weak.lock())
                c->tap(n);
        };
        callbacks.onRefresh = [weak, n] {
            if (auto c = weak.lock())
                launchDetached(QStringLiteral("toast refresh"), c->refresh(n));
        };
        m_toast = new NotificationToast(n, std::move(callbacks), this);
        // A child created after its parent became visible stays hidden until shown explicitly.
        m_toast->show();
    }
    place();
}

void NotificationToastOverlay::place()
{
    // Scale and resize events also arrive while no toast is up.
    if (!m_toast)
        return;
    const double f = m_scale->factor();
    m_toast->adjustSize();
    // Header height and gap are added in base units and scaled together: a header of 64 at factor
    // 1.5 gives (64 + 16) * 1.5 = 120 px. Without a height function the header counts as 0.
    const int top = scaledPx((m_headerHeight ? m_headerHeight() : 0) + 16, f);
    m_toast->move((width() - m_toast->width()) / 2, top);
    m_toast->raise();
}

void NotificationToastOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The layout manages only the wrapped child, so the toast has to be centred again by hand.
    place();
}

} // namespace ferrolyn
