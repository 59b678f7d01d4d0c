/*
 * Feeds pointer entry and exit into a shared help-video session and shows the result in a floating
 * panel. HoverVideoTarget and the tag from tagHoverVideo write to the session; the overlay listens
 * to the session and the configuration, and sync turns their state into a hidden panel, a
 * placeholder or a player. The player passes its inputs to a controller, which drives playback
 * through the small Media adapter and supplies the caption for a position. Sizes are kept in
 * unscaled units and multiplied by the current UI factor when applied, so a scale change runs the
 * same layout code again.
 */
#include "ui/desktop/hover_video/hover_video_overlay.h"

#include <QEnterEvent>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace ferrolyn {

namespace {

// Unscaled heights of the player's two parts, 450 together. The overlay body around them has its
// own fixed height, kHoverVideoBodyHeight, so check that one when changing these.
constexpr double kVideoHeight = 275;
constexpr double kInfoHeight = 175;

const QString kPlaceholderText = QStringLiteral(
    "Hover over any app feature to watch an informational video. Drag this panel anywhere for optimal viewing.");

// The colour goes through the palette and the font is computed from the factor, so this has to run
// again after each scale change.
void setLabelStyle(QLabel* label, const TextStyle& style, double factor)
{
    label->setFont(scaledFont(style, factor));
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, style.color);
    label->setPalette(pal);
}

class GradientBox : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient g(rect().topLeft(), rect().bottomRight());
        g.setColorAt(0, QColor::fromRgba(0xFF0F0F14));
        g.setColorAt(1, QColor::fromRgba(0xFF393E47));
        p.fillRect(rect(), g);
    }
};

class TitleBar : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        QLinearGradient g(rect().topLeft(), rect().bottomLeft());
        // The opacities round to small alpha values: 255 * 0.04 gives 10 at the top and 255 * 0.02
        // gives 5 at the bottom, a faint shade over the card.
        g.setColorAt(0, QColor(0, 0, 0, qRound(255 * 0.04)));
        g.setColorAt(1, QColor(0, 0, 0, qRound(255 * 0.02)));
        p.fillRect(rect(), g);
    }
};

} // namespace

// ---- target ----

HoverVideoTarget::HoverVideoTarget(ProviderContainer& container, QString elementId, QWidget* child, QWidget* parent)
    : QWidget(parent), m_container(&container), m_id(std::move(elementId))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    if (child)
        layout->addWidget(child);
}

namespace hover_video_overlay_detail {

// Event filter that does for an existing widget what HoverVideoTarget does by wrapping. As a child
// of the watched widget it is deleted with it.
class HoverVideoTag : public QObject {
public:
    HoverVideoTag(QWidget* widget, ProviderContainer* container, QString id)
        : QObject(widget), m_container(container), m_id(std::move(id))
    {
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (m_container && event->type() == QEvent::Enter)
            m_container->read(hoverVideoSessionProvider).onTargetEnter(m_id);
        else if (m_container && event->type() == QEvent::Leave)
            m_container->read(hoverVideoSessionProvider).onTargetExit();
        // The event is only observed; returning true would keep it from the widget and break its
        // own hover handling.
        return false;
    }

private:
    // Becomes null when the container is destroyed first, so late pointer events are ignored.
    QPointer<ProviderContainer> m_container;
    QString m_id;
};

} // namespace hover_video_overlay_detail

// Returns null and installs nothing when the widget or container is null or the id is empty. Each
// call adds another tag and replaces only the property, so to change an id, delete the earlier tag
// first.
QObject* tagHoverVideo(QWidget* widget, ProviderContainer* container, const QString& elementId)
{
    if (!widget || !container || elementId.isEmpty())
        return nullptr;
    widget->setProperty("hoverVideoId", elementId);
    return new hover_video_overlay_detail::HoverVideoTag(widget, container, elementId);
}

// The base class handles the event first. The exit report in leaveEvent carries no id, so the
// session receives just the fact that the pointer left.
void HoverVideoTarget::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (!m_id.isEmpty() && m_container)
        m_container->read(hoverVideoSessionProvider).onTargetEnter(m_id);
}

void HoverVideoTarget::leaveEvent(QEvent* event)
{
    QWidget::leaveEvent(event);
    if (!m_id.isEmpty() && m_container)
        m_container->read(hoverVideoSessionProvider).onTargetExit();
}

// ---- player ----

class HoverVideoPlayer::Media : public HoverVideoMedia {
public:
    // Keeps a reference, so the playback must outlive this object. The member order in
    // HoverVideoPlayer ensures it: members are destroyed in reverse, the controller first, then
    // this adapter, then the playback.
    explicit Media(MediaPlayback& player) : m_player(player) {}
    void stop() override { m_player.stop(); }
    void play(const QString& url) override
    {
        m_player.setSource(QUrl(url));
        m_player.play();
    }

private:
    MediaPlayback& m_player;
};

HoverVideoPlayer::HoverVideoPlayer(ProviderContainer& container, Inputs inputs, QWidget* parent)
    : QWidget(parent), m_inputs(std::move(inputs))
{
    setObjectName(QStringLiteral("hoverVideoPlayer"));
    MediaPlayback::Events events;
    // The callback reaches the controller and the caption label, which are created further down,
    // so nothing may start playback before they exist.
    events.positionChanged = [this] { updateCaption(); };
    m_player = openMediaPlayback({}, std::move(events));
    m_media = std::make_unique<Media>(*m_player);
    m_controller = std::make_unique<HoverVideoPlayerController>(*m_media, container.read(hoverVideoCaptionFetcherProvider));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_videoBox = new QWidget(this);
    // The box paints itself black, so the area stays black where no video widget covers it.
    m_videoBox->setAutoFillBackground(true);
    QPalette black = m_videoBox->palette();
    black.setColor(QPalette::Window, Qt::black);
    m_videoBox->setPalette(black);
    m_video = m_player->createVideoWidget(m_videoBox);
    // Not in a layout: the caption lies over the video, so layoutVideo has to place it by hand.
    m_caption = new QLabel(m_videoBox);
    m_caption->setObjectName(QStringLiteral("hoverVideoCaption"));
    m_caption->setAlignment(Qt::AlignCenter);
    m_caption->setWordWrap(true);
    // Caption text is shown literally; without this QLabel could take markup-like text for rich
    // text.
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setStyleSheet(QStringLiteral("QLabel{color:white;background:#99000000;padding:2px 6px;}"));
    m_caption->hide();
    column->addWidget(m_videoBox);

    m_info = new GradientBox(this);
    auto* info = new QVBoxLayout(m_info);
    m_title = new QLabel(m_info);
    m_title->setObjectName(QStringLiteral("hoverVideoTitle"));
    m_title->setWordWrap(true);
    m_title->setTextFormat(Qt::PlainText);
    m_description = new QLabel(m_info);
    m_description->setObjectName(QStringLiteral("hoverVideoDescription"));
    m_description->setWordWrap(true);
    m_description->setTextFormat(Qt::PlainText);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    info->addWidget(m_title);
    info->addWidget(m_description, 1);
    column->addWidget(m_info);

    connect(m_controller.get(), &HoverVideoPlayerController::captionsChanged, this, [this] { updateCaption(); });
    m_scale = new ScaleBinding(this, [this] { applyTexts(); });
    applyTexts();
    // Last on purpose: this can start playback, and the events that follow need the controller,
    // the labels and the scale binding.
    m_controller->setInputs(m_inputs.videoId, m_inputs.videoUrl, m_inputs.captionUrl);
}

// The body runs before the members are destroyed, so an event raised while stopping still finds
// the controller and the caption label.
HoverVideoPlayer::~HoverVideoPlayer()
{
    // Playback ends with the player.
    m_player->stop();
}

QMediaPlayer* HoverVideoPlayer::mediaPlayer() const { return m_player->qtPlayer(); }

void HoverVideoPlayer::setInputs(Inputs inputs)
{
    m_inputs = std::move(inputs);
    applyTexts();
    m_controller->setInputs(m_inputs.videoId, m_inputs.videoUrl, m_inputs.captionUrl);
}

// Asks for visibility relative to the player, so the answer is right even while the player or its
// window is not on screen.
QString HoverVideoPlayer::shownCaption() const { return m_caption->isVisibleTo(this) ? m_caption->text() : QString(); }

void HoverVideoPlayer::updateCaption() { showCaptionAt(m_player->position()); }

// An empty text means no caption at this position and hides the label. The layout follows the new
// text because its height depends on how the text wraps.
void HoverVideoPlayer::showCaptionAt(std::int64_t positionMs)
{
    const QString text = m_controller->captionAt(positionMs);
    m_caption->setText(text);
    m_caption->setVisible(!text.isEmpty());
    layoutVideo();
}

// Applies texts and sizes together, as both new inputs and a scale change need them. The order
// inside matters little except for layoutVideo, which comes last since it uses the new box height
// and caption font.
void HoverVideoPlayer::applyTexts()
{
    const double f = m_scale->factor();
    m_videoBox->setFixedHeight(scaledPx(kVideoHeight, f));
    m_info->setFixedHeight(scaledPx(kInfoHeight, f));
    static_cast<QVBoxLayout*>(m_info->layout())
        ->setContentsMargins(scaledPx(20, f), scaledPx(24, f), scaledPx(22, f), scaledPx(50, f));
    // Trimmed before the empty check, so a title of spaces only is hidden like an empty one.
    const QString title = m_inputs.title.trimmed().toUpper();
    const QString description = m_inputs.description.trimmed();
    m_title->setText(title);
    m_title->setVisible(!title.isEmpty());
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
    // The gap of 12 units is used only when both texts are shown; a single text gets no extra
    // space.
    static_cast<QVBoxLayout*>(m_info->layout())->setSpacing(!title.isEmpty() && !description.isEmpty() ? scaledPx(12, f) : 0);
    setLabelStyle(m_title, TextStyle{QStringLiteral("Syncopate"), 16, 700, 1.12, 1.2, QColor(255, 255, 255, 204)}, f);
    setLabelStyle(m_description, TextStyle{QStringLiteral("Inter"), 14, 300, 0, 1.15, QColor(255, 255, 255, 204)}, f);
    // The caption's style sheet sets no font, so the size given here takes effect.
    QFont captionFont = m_caption->font();
    captionFont.setPixelSize(scaledPx(14, f));
    m_caption->setFont(captionFont);
    layoutVideo();
}

// Fills the box with the video and puts the caption near its lower edge. In a box of 480 by 275 at
// factor 1 the caption is 480 - 2 * 16 = 448 wide; if its text needs 21 in height, its top is at
// 275 - 24 - 21 = 230.
void HoverVideoPlayer::layoutVideo()
{
    const double f = m_scale ? m_scale->factor() : 1.0;
    if (m_video)
        m_video->setGeometry(m_videoBox->rect());
    const int side = scaledPx(16, f);
    const int bottom = scaledPx(24, f);
    // A box narrower than both side margins gives 0 instead of a negative width.
    const int width = qMax(0, m_videoBox->width() - 2 * side);
    // The wrapped height for this width is preferred; the size hint steps in when the label
    // reports no positive height.
    const int height = m_caption->heightForWidth(width) > 0 ? m_caption->heightForWidth(width) : m_caption->sizeHint().height();
    m_caption->setGeometry(side, m_videoBox->height() - bottom - height, width, height);
    // Keeps the caption above the video widget, its sibling in the box.
    m_caption->raise();
}

void HoverVideoPlayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutVideo();
}

// ---- overlay ----

HoverVideoOverlay::HoverVideoOverlay(ProviderContainer& container,
                                     std::function<std::optional<HoverVideoLayoutMetrics>()> metrics, QWidget* parent)
    : QWidget(parent), m_container(&container), m_metrics(std::move(metrics))
{
    setObjectName(QStringLiteral("hoverVideoOverlay"));
    // The corners outside the rounded card must not be filled; paintEvent draws the background
    // itself.
    setAttribute(Qt::WA_NoSystemBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_titleBar = new TitleBar(this);
    m_titleBar->setObjectName(QStringLiteral("hoverVideoTitleBar"));
    m_titleBar->setCursor(Qt::OpenHandCursor);
    m_titleBar->installEventFilter(this);
    auto* titleLayout = new QVBoxLayout(m_titleBar);
    auto* title = new QLabel(QStringLiteral("HOW IT WORKS"), m_titleBar);
    title->setAlignment(Qt::AlignCenter);
    // Presses on the text pass through to the title bar, where the event filter sees them;
    // otherwise dragging would fail on the words.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    titleLayout->addWidget(title);
    column->addWidget(m_titleBar);
    m_body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* placeholderBox = new GradientBox(m_body);
    auto* placeholderLayout = new QVBoxLayout(placeholderBox);
    m_placeholder = new QLabel(kPlaceholderText, placeholderBox);
    m_placeholder->setObjectName(QStringLiteral("hoverVideoPlaceholder"));
    m_placeholder->setAlignment(Qt::AlignCenter);
    m_placeholder->setWordWrap(true);
    placeholderLayout->addWidget(m_placeholder);
    bodyLayout->addWidget(placeholderBox);
    column->addWidget(m_body);

    // The overlay is in no layout of the parent, so it watches the parent's resize events to place
    // itself again.
    if (parent)
        parent->installEventFilter(this);
    m_scale = new ScaleBinding(this, [this] { applyScale(); });
    m_session = container.watch(hoverVideoSessionProvider.key(), [this](HoverVideoSessionNotifier& n) {
        // UniqueConnection keeps sync from being connected twice to the same notifier if the
        // callback runs again.
        connect(&n, &NotifierBase::changed, this, &HoverVideoOverlay::sync, Qt::UniqueConnection);
    });
    m_config = container.watch(hoverVideoConfigProvider.key(), [this](HoverVideoConfigNotifier& n) {
        connect(&n, &NotifierBase::changed, this, &HoverVideoOverlay::sync, Qt::UniqueConnection);
    });
    applyScale();
}

// Ends in sync, which also places the panel, so a scale change updates position and size as well.
void HoverVideoOverlay::applyScale()
{
    const double f = m_scale->factor();
    m_titleBar->setFixedHeight(scaledPx(kHoverVideoTitleBarHeight, f));
    m_titleBar->layout()->setContentsMargins(scaledPx(20, f), 0, scaledPx(20, f), 0);
    // Takes the first label found; the bar holds just one, and a second would make this lookup
    // ambiguous.
    if (auto* title = m_titleBar->findChild<QLabel*>()) {
        setLabelStyle(title, TextStyle{QStringLiteral("Inter"), 14, 600, 0.5, 0, QColor(255, 255, 255, 230)}, f);
    }
    m_body->setFixedHeight(scaledPx(kHoverVideoBodyHeight, f));
    m_placeholder->parentWidget()->layout()->setContentsMargins(scaledPx(20, f), scaledPx(20, f), scaledPx(20, f),
                                                                 scaledPx(20, f));
    setLabelStyle(m_placeholder, TextStyle{QStringLiteral("Inter"), 16, 300, 0, 1.15, QColor(255, 255, 255, 204)}, f);
    sync();
}

// Brings the panel in line with the session and can be called at any time. Switched off, it
// deletes the player and hides. Switched on, it shows a player only if there is an entry, a URL
// and an active id; when one is missing, the placeholder comes back.
void HoverVideoOverlay::sync()
{
    // The container may be gone, and the scale binding exists before the session subscription
    // does.
    if (!m_container || !m_session)
        return;
    const auto& session = m_session->state();
    if (!session.enabled) {
        // The position is dropped once, on the change from on to off, and not on each later sync
        // while help stays off.
        if (m_wasEnabled)
            m_position.forget();
        m_wasEnabled = false;
        if (m_player) {
            delete m_player.data();
            m_player = nullptr;
        }
        hide();
        return;
    }
    m_wasEnabled = true;
    const auto entry = activeHoverVideoEntry(*m_container);
    const auto url = activeHoverVideoUrl(*m_container);
    if (entry && url && session.activeId) {
        HoverVideoPlayer::Inputs inputs{*session.activeId, *url, activeHoverVideoCaptionUrl(*m_container),
                                        entry->title, entry->description};
        // One player per element id.
        if (m_player && m_player->inputs().videoId != inputs.videoId) {
            // Deleted at once, so its playback stops before the player for the new id is created.
            delete m_player.data();
            m_player = nullptr;
        }
        if (m_player) {
            // Same id: the widget is kept, and a change of title or description alone does not
            // open the video again.
            m_player->setInputs(std::move(inputs));
        } else {
            m_player = new HoverVideoPlayer(*m_container, std::move(inputs), m_body);
            m_body->layout()->addWidget(m_player);
            m_player->show();
        }
        // Hides the gradient box around the label, not just the label, so the player gets the
        // whole body.
        m_placeholder->parentWidget()->hide();
    } else {
        if (m_player) {
            delete m_player.data();
            m_player = nullptr;
        }
        m_placeholder->parentWidget()->show();
    }
    // Shown before it is placed, because place returns early while the panel is hidden.
    show();
    raise();
    place();
}

// Works in unscaled units and scales at the end: at factor 1.25 a parent 1500 pixels wide counts
// as 1200. The metrics are read anew on each call, so a changed desktop layout counts from the
// next placement.
void HoverVideoOverlay::place()
{
    if (!parentWidget() || isHidden())
        return;
    const double f = m_scale->factor();
    const auto metrics = m_metrics ? m_metrics() : std::nullopt;
    const QSizeF available(parentWidget()->width() / f, parentWidget()->height() / f);
    const QPointF shown = m_position.shown(metrics, available);
    const double width = hoverVideoPanelWidth(metrics, available.width());
    setGeometry(scaledPx(shown.x(), f), scaledPx(shown.y(), f), scaledPx(width, f),
                scaledPx(kHoverVideoPanelHeight, f));
}

void HoverVideoOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    // The same radius as the mask in resizeEvent; if they differ, the painted corners and the
    // clipped corners no longer match.
    const qreal r = m_scale->pxF(16);
    path.addRoundedRect(QRectF(rect()), r, r);
    p.fillPath(path, QColor::fromRgba(0xFF222329));
}

void HoverVideoOverlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Content clipped to the rounded card.
    QPainterPath path;
    const qreal r = m_scale->pxF(16);
    path.addRoundedRect(QRectF(rect()), r, r);
    // The mask also clips child widgets, which paintEvent cannot do: the body's square gradient
    // boxes would otherwise cover the round corners.
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

// Serves two watched objects: a resize of the parent places the panel again, and left-button
// presses and moves on the title bar drag it. Those drag events are consumed; the rest go on to
// the base class.
bool HoverVideoOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    } else if (watched == m_titleBar && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseMove
                                         || event->type() == QEvent::MouseButtonRelease)) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (mouse->button() == Qt::LeftButton) {
                m_dragFrom = mouse->globalPosition();
                return true;
            }
            break;
        case QEvent::MouseMove:
            // Empty unless a left press began on the bar, so moves without a drag are passed on.
            if (m_dragFrom) {
                const double f = m_scale->factor();
                // Global positions are used because the bar moves with the panel, which would
                // distort local ones. Pixels become unscaled units: 30 pixels at factor 1.5 move
                // the panel by 20.
                const QPointF delta = (mouse->globalPosition() - *m_dragFrom) / f;
                // The start point moves along, so each event adds only the distance since the last
                // one.
                m_dragFrom = mouse->globalPosition();
                const auto metrics = m_metrics ? m_metrics() : std::nullopt;
                m_position.dragBy(delta, metrics, QSizeF(parentWidget()->width() / f, parentWidget()->height() / f));
                place();
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            m_dragFrom.reset();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace ferrolyn
