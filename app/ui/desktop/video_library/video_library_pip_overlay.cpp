/*
 * Shows the selected video in a small card that floats over its host widget. Changes in the
 * session or the library data run sync, which creates, updates or deletes the player, fills in the
 * texts and calls place; place computes the geometry from the host size, the panel metrics and
 * m_offset. Dragging and host resizing arrive through eventFilter and end in place as well.
 * m_offset is empty until the user drags the card, and is forgotten once showPip goes off.
 */
#include "ui/desktop/video_library/video_library_pip_overlay.h"

#include "features/video_library/video_library_media.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace ferrolyn {

namespace video_library_pip_detail {

constexpr double kVideoHeight = 275;

// Breaks text into at most the given number of lines, greedily, and elides the last. Each line
// starts from the whole rest and gives up words from the end until it fits: if only "one two" of
// "one two three" fits, the cut falls on the second space and "three" goes on. A word wider than
// the line is cut by characters.
QString elidedLines(const QString& text, const QFont& font, int width, int lines)
{
    const QFontMetrics fm(font);
    QStringList out;
    QString rest = text.simplified();
    for (int i = 0; i < lines && !rest.isEmpty(); ++i) {
        if (i == lines - 1) {
            out << fm.elidedText(rest, Qt::ElideRight, width);
            break;
        }
        int cut = int(rest.size());
        while (cut > 0 && fm.horizontalAdvance(rest.left(cut)) > width) {
            const auto space = rest.lastIndexOf(QLatin1Char(' '), cut - 1);
            cut = space > 0 ? int(space) : cut - 1;
        }
        // At least one character is taken even when none fits, so the rest shrinks on every pass.
        if (cut <= 0)
            cut = 1;
        out << rest.left(cut);
        rest = rest.mid(cut).trimmed();
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace video_library_pip_detail

namespace vlpip_detail = video_library_pip_detail;

// Without metrics an area of 1400 x 900 gives a width of 322 and the place x = 1400 - 322 - 24 =
// 1054, y = 900 - 418 = 482, which leaves 10 below the 408 high card. With metrics the card starts
// where the right panel does and is 20 narrower than it, but at least 240 wide.
VideoLibraryPipPlacement videoLibraryPipPlacement(QSizeF area, const std::optional<VideoLibraryPipMetrics>& metrics,
                                                  const std::optional<QPointF>& stored)
{
    const double w = area.width();
    const double h = area.height();
    VideoLibraryPipPlacement out;
    out.width = metrics ? std::max(240.0, metrics->rightPanelWidth - 20) : std::min(322.0, w - 48);
    const double maxX = std::max(0.0, w - out.width);
    const double maxY = std::max(0.0, h - kVideoLibraryPipHeight);
    QPointF at;
    if (stored) {
        at = *stored;
    } else {
        const double x = metrics ? metrics->leftPanelWidth + metrics->gapWidth + metrics->centerWidth + metrics->gapWidth
                                 : w - out.width - 24;
        at = QPointF(std::clamp(x, 0.0, maxX), std::clamp(h - 418, 0.0, maxY));
    }
    // A dragged position is clamped here too, so a card left near the edge stays inside when the
    // area shrinks.
    out.position = QPointF(std::clamp(at.x(), 0.0, maxX), std::clamp(at.y(), 0.0, maxY));
    return out;
}

VideoLibraryPipOverlay::VideoLibraryPipOverlay(ProviderContainer& container,
                                               std::function<std::optional<VideoLibraryPipMetrics>()> metrics,
                                               QWidget* host)
    : QWidget(host), m_container(&container), m_metrics(std::move(metrics))
{
    setObjectName(QStringLiteral("videoLibraryPipOverlay"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 12);
    column->setSpacing(8);
    m_videoArea = new QWidget(this);
    m_videoArea->setFixedHeight(int(vlpip_detail::kVideoHeight));
    new QVBoxLayout(m_videoArea);
    m_videoArea->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_videoArea);
    // The close button is not in the layout; place positions it by hand and raises it above the
    // player, which is added later.
    m_close = new QPushButton(m_videoArea);
    m_close->setObjectName(QStringLiteral("videoLibraryPipClose"));
    m_close->setFixedSize(28, 28);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setText(QStringLiteral("\u2715"));
    m_close->setStyleSheet(QStringLiteral("QPushButton{background:rgba(0,0,0,170);border-radius:14px;color:white;font-size:14px;}"));
    connect(m_close, &QPushButton::clicked, this, &VideoLibraryPipOverlay::closeCard);
    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("videoLibraryPipTitle"));
    QFont title(QStringLiteral("Syncopate"));
    title.setPixelSize(14);
    title.setBold(true);
    m_title->setFont(title);
    m_title->setStyleSheet(QStringLiteral("color:white;"));
    m_title->setContentsMargins(16, 0, 16, 0);
    m_description = new QLabel(this);
    QFont body(QStringLiteral("Inter"));
    body.setPixelSize(13);
    m_description->setFont(body);
    m_description->setStyleSheet(QStringLiteral("color:#CCCCCC;"));
    m_description->setContentsMargins(16, 0, 16, 0);
    m_description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(m_title);
    column->addWidget(m_description, 1);
    if (host)
        host->installEventFilter(this);
    // The unique connection keeps sync from being connected twice if the same notifier is handed
    // over again. Both subscriptions must exist before the first sync, which reads both.
    m_session = container.watch(videoLibrarySessionProvider.key(), [this](VideoLibrarySessionNotifier& n) {
        connect(&n, &NotifierBase::changed, this, &VideoLibraryPipOverlay::sync, Qt::UniqueConnection);
    });
    m_data = container.watch(videoLibraryDataProvider.key(), [this](VideoLibraryDataNotifier& n) {
        connect(&n, &NotifierBase::changed, this, &VideoLibraryPipOverlay::sync, Qt::UniqueConnection);
    });
    sync();
}

void VideoLibraryPipOverlay::closeCard()
{
    // Read before the session is told to close, because a sync that hides the card deletes the
    // player and its position with it.
    const std::int64_t position = m_player ? m_player->playbackPosition() : 0;
    if (m_container)
        m_container->read(videoLibrarySessionProvider).closePip(position);
}

void VideoLibraryPipOverlay::sync()
{
    if (!m_container)
        return;
    const auto& session = m_session->state();
    const auto shown = transformedSelectedVideo(m_data->state(), session);
    const bool visible = session.showPip && shown.has_value();
    if (!session.showPip && m_wasShown)
        m_offset.reset(); // every opening starts at the default place
    m_wasShown = session.showPip;
    if (!visible) {
        // The player is deleted, not just hidden, so the next opening builds a new one from the
        // session's seek time.
        if (m_player) {
            delete m_player;
            m_player = nullptr;
        }
        hide();
        return;
    }
    VideoLibraryPlayer::Inputs in;
    in.videoId = shown->key();
    in.videoUrl = shown->videoS3Url;
    in.posterUrl = videoLibraryPosterUrl(*shown);
    in.subtitleUrl = shown->subtitleS3Url;
    in.startPositionMs = session.seekTimeMs;
    in.isPipDockMode = true;
    in.autoPlay = true;
    // One player for as long as the card is shown: another video only changes its inputs.
    if (!m_player) {
        m_player = new VideoLibraryPlayer(*m_container, in, m_videoArea);
        m_videoArea->layout()->addWidget(m_player);
        m_player->installEventFilter(this);
        // Mouse events go to the innermost widget, so the filter has to sit on the player's
        // children for a drag to be noticed.
        for (auto* child : m_player->findChildren<QWidget*>())
            child->installEventFilter(this);
    } else {
        // Repeated syncs with equal inputs do not restart the video, as setInputs compares them
        // with the previous ones.
        m_player->setInputs(in);
    }
    // Must come before place, which does nothing while the card is hidden. The texts follow
    // because their line breaks depend on the width that place sets.
    show();
    raise();
    place();
    // The labels have 16 px margins on both sides.
    const int textWidth = std::max(0, width() - 32);
    m_title->setText(vlpip_detail::elidedLines(shown->title.toUpper(), m_title->font(), textWidth, 2));
    const QString description = shown->description.value_or(QString()).trimmed();
    m_description->setText(vlpip_detail::elidedLines(description, m_description->font(), textWidth, 3));
    m_description->setVisible(!description.isEmpty());
}

void VideoLibraryPipOverlay::place()
{
    QWidget* host = parentWidget();
    if (!host || !isVisible())
        return;
    const auto placement = videoLibraryPipPlacement(QSizeF(host->size()), m_metrics ? m_metrics() : std::nullopt, m_offset);
    setGeometry(QRect(placement.position.toPoint(), QSize(int(placement.width), int(kVideoLibraryPipHeight))));
    m_close->move(m_videoArea->width() - m_close->width() - 4, 4);
    m_close->raise();
}

bool VideoLibraryPipOverlay::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget()) {
        if (event->type() == QEvent::Resize)
            place();
        return false;
    }
    // A drag that starts on the video area moves the card.
    auto* mouse = dynamic_cast<QMouseEvent*>(event);
    if (!mouse || watched == m_close)
        return false;
    if (event->type() == QEvent::MouseButtonPress && mouse->button() == Qt::LeftButton) {
        m_dragFrom = mouse->globalPosition();
    } else if (event->type() == QEvent::MouseMove && m_dragFrom && (mouse->buttons() & Qt::LeftButton)) {
        const QPointF delta = mouse->globalPosition() - *m_dragFrom;
        // Distances add up across and down: 3 + 1 px moves the card, 2 + 1 does not. Smaller moves
        // are not lost, since m_dragFrom stays put until a step is taken. Presses and releases
        // pass through, so the player still receives them.
        if (delta.manhattanLength() >= 4) {
            // pos() is the clamped place, so pushing against an edge does not pile up an offset
            // that must be undone first.
            m_offset = QPointF(pos()) + delta;
            m_dragFrom = mouse->globalPosition();
            place();
            return true;
        }
    } else if (event->type() == QEvent::MouseButtonRelease) {
        m_dragFrom.reset();
    }
    return false;
}

void VideoLibraryPipOverlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The half pixel inset keeps the 1 px outline whole inside the widget.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 20, 20);
    p.fillPath(card, QColor(0x1E, 0x22, 0x29));
    p.setPen(QColor(255, 255, 255, 40));
    p.drawPath(card);
}

} // namespace ferrolyn
