/*
 * Builds the add and edit form for one library video, with its clip player, drop zone, thumbnail
 * views and thumbnail chooser. User actions change the dialog's state (chosen file, thumbnail set,
 * captions, error) and then call refresh(), which brings the widgets in line with that state and
 * rebuilds the player when its source changes. File pickers, tag loading and saving run as
 * coroutines that hold the dialog through a QPointer and check it again after waiting. submit()
 * copies the form into a create or an update request and hands it to the upload controller, whose
 * state changes come back as further refreshes.
 */
#include "ui/desktop/admin/video/admin_video_dialog.h"
#include "ui/desktop/admin/video/video_library_preview_dialog.h"

#include "core/async/async.h"
#include "core/platform/file_dialogs.h"
#include "core/platform/media_playback.h"
#include "core/platform/video_file_picker.h"
#include "core/providers/provider.h"
#include "core/theme/app_tokens.h"
#include "features/admin/frame/admin_service.h"
#include "features/hover_video/hover_video_player_controller.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_form_dialog.h"
#include "ui/desktop/admin/video/admin_video_form.h"
#include "ui/desktop/admin/video/admin_video_screens.h"

#include <QBuffer>
#include <QDragEnterEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace admin_video_dialog_detail {

// Shared by the player, the drop zone, the text panel and the thumbnail picture, so one can take
// another's place without the dialog changing height.
constexpr int kMediaHeight = 300;

// The label is rich text, so the caption is escaped before it goes into the markup: "A & B" has to
// arrive as text and not as an entity. A required section gets a star in the danger colour.
QLabel* sectionLabel(const QString& text, bool required, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::RichText);
    const AppTokens& t = AppTokens::dark();
    label->setText(QStringLiteral("<span style=\"color:%1;font-weight:600\">%2</span>").arg(t.textPrimary.name(), text.toHtmlEscaped())
                   + (required ? QStringLiteral("<span style=\"color:%1\"> *</span>").arg(t.danger.name()) : QString()));
    return label;
}

QLabel* smallText(const QString& text, const QColor& color, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:%1;font-size:12px;").arg(color.name()));
    return label;
}

QToolButton* iconButton(const QString& glyph, const QString& tooltip, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(glyph);
    button->setToolTip(tooltip);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton{color:%1;border:none;font-size:14px;}QToolButton:disabled{color:%2;}")
                              .arg(AppTokens::dark().textPrimary.name(), AppTokens::dark().border.name()));
    return button;
}

QToolButton* textButton(const QString& text, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QToolButton{color:%1;border:none;font-weight:600;}QToolButton:disabled{color:%2;}")
                              .arg(AppTokens::dark().accent.name(), AppTokens::dark().textMuted.name()));
    return button;
}

// A blocked button holds an empty function instead of its action. The action is thereby lost, so
// each refresh has to pass it again along with the new enabled state.
void setAction(AdminDialogButton* button, bool enabled, std::function<void()> action)
{
    button->setOnPressed(enabled ? std::move(action) : std::function<void()>());
}

// A rounded panel with a centred text, in place of media.
QLabel* mediaPanel(const QString& text, QWidget* parent)
{
    auto* panel = new QLabel(text, parent);
    panel->setAlignment(Qt::AlignCenter);
    panel->setWordWrap(true);
    panel->setFixedHeight(kMediaHeight);
    panel->setStyleSheet(QStringLiteral("background:%1;border-radius:10px;color:%2;")
                             .arg(AppTokens::dark().inputFill.name(), AppTokens::dark().textMuted.name()));
    return panel;
}

// Looks for the two preview slots in this order and returns the first whose key is present, even
// if that entry has no content. Callers therefore test hasContent() themselves. Nullopt means
// neither key is in the map.
std::optional<ThumbnailSource> previewThumbnail(const VideoThumbnails& thumbnails)
{
    for (const char* key : {"electron_player", "thumbnail_app"}) {
        const auto it = thumbnails.constFind(QLatin1String(key));
        if (it != thumbnails.cend())
            return *it;
    }
    return std::nullopt;
}

// Walks the known slots, not the map's entries, so an unknown key in the map cannot raise the
// count. A missing key reads as a default source, and an entry without content is not counted
// either.
int thumbnailsWithContent(const VideoThumbnails& thumbnails)
{
    int n = 0;
    for (const QString& key : kThumbnailSlots())
        if (thumbnails.value(key).hasContent())
            ++n;
    return n;
}

} // namespace admin_video_dialog_detail

namespace avd = admin_video_dialog_detail;

// Picks the unit by binary thresholds. 700 gives "700 B", 1536 gives "2 KB" (1.5 rounded),
// 5,242,880 gives "5.0 MB" and 1,610,612,736 gives "1.50 GB". A negative size reads as "0 B".
QString videoFileSizeText(qint64 bytes)
{
    constexpr qint64 kGiB = 1'073'741'824;
    // Below a megabyte a file reads in B or KB: a short clip is not "0.0 MB".
    if (bytes < 1024)
        return QString::number(std::max<qint64>(bytes, 0)) + QStringLiteral(" B");
    if (bytes < 1'048'576)
        return QString::number(std::max<qint64>(1, std::llround(double(bytes) / 1024.0))) + QStringLiteral(" KB");
    if (bytes < kGiB)
        return QString::number(double(bytes) / 1'048'576.0, 'f', 1) + QStringLiteral(" MB");
    return QString::number(double(bytes) / double(kGiB), 'f', 2) + QStringLiteral(" GB");
}

// Compares the part after the last dot in lower case, so "Clip.final.MP4" is accepted through
// "mp4". A name without a dot is compared whole. The file itself is not opened here.
bool isAcceptedVideoFile(const QString& fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString ext = (dot < 0 ? fileName : fileName.mid(dot + 1)).toLower();
    return QStringList{"mp4", "mov", "wmv", "flv", "avi"}.contains(ext);
}

// The text beside the progress bar. Phases without a case of their own give an empty string, so
// the label goes blank.
QString videoUploadPhaseText(VideoUploadPhase phase)
{
    switch (phase) {
    case VideoUploadPhase::video: return QStringLiteral("Uploading video");
    case VideoUploadPhase::thumbnails: return QStringLiteral("Uploading thumbnails");
    case VideoUploadPhase::subtitle: return QStringLiteral("Uploading captions");
    case VideoUploadPhase::saving: return QStringLiteral("Saving");
    default: return QString();
    }
}

// A percentage exists just for the video phase with a known total, which also keeps the division
// away from zero. Halves round up: 2 of 3 bytes gives 67, and 995 of 1000 already gives 100, so
// 100 does not mean the transfer has ended.
std::optional<int> videoUploadPercent(const VideoUploadState& state)
{
    if (state.phase != VideoUploadPhase::video || state.total < 1)
        return std::nullopt;
    return int(std::floor(double(state.sent) * 100.0 / double(state.total) + 0.5));
}

// ---- player ----

AdminVideoClipPlayer::AdminVideoClipPlayer(QUrl source, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("adminVideoClipPlayer"));
    setFixedHeight(avd::kMediaHeight);
    setCursor(Qt::PointingHandCursor);
    MediaPlayback::Events events;
    // The latest frame is kept after painting because captureFrame() encodes this same image.
    events.frameChanged = [this](const QImage& frame) {
        m_frame = frame;
        update();
    };
    events.statusChanged = [this] {
        const MediaPlayback::Status status = m_player->status();
        // Either status can come first and both can follow each other, so the flag makes ready()
        // fire once per player.
        if (!m_announced && (status == MediaPlayback::Status::loaded || status == MediaPlayback::Status::buffered)) {
            m_announced = true;
            emit ready();
        }
    };
    events.stateChanged = [this] {
        // Pausing and resuming does not repeat firstPlay(). A new clip gets a new player object,
        // so the signal starts afresh with each source.
        if (m_player->state() == MediaPlayback::State::playing && !m_hasPlayed) {
            m_hasPlayed = true;
            emit firstPlay();
        }
        // The play symbol is drawn from the playback state, and a pause may bring no new frame
        // that would repaint it.
        update();
    };
    // The source is set after m_player is assigned, because the status and state handlers read
    // through m_player and loading a source can set them off.
    m_player = openMediaPlayback({MediaPlayback::Audio::always, true}, std::move(events));
    m_player->setSource(source);
}

AdminVideoClipPlayer::~AdminVideoClipPlayer() = default;

QVideoSink* AdminVideoClipPlayer::videoSink() const { return m_player->qtVideoSink(); }
QMediaPlayer* AdminVideoClipPlayer::mediaPlayer() const { return m_player->qtPlayer(); }

// Encodes the last frame received at its own resolution, without the rounded corners and play
// symbol that paintEvent() adds. Nullopt means that no frame has arrived yet or that the PNG could
// not be written.
std::optional<QByteArray> AdminVideoClipPlayer::captureFrame() const
{
    if (m_frame.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!m_frame.save(&buffer, "PNG"))
        return std::nullopt;
    return png;
}

// Every state other than playing leads to play(), so a click starts a clip that is paused, stopped
// or not yet begun.
void AdminVideoClipPlayer::togglePlay()
{
    if (m_player->state() == MediaPlayback::State::playing)
        m_player->pause();
    else
        m_player->play();
}

void AdminVideoClipPlayer::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        togglePlay();
}

void AdminVideoClipPlayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(rect(), 10, 10);
    p.setClipPath(clip);
    p.fillRect(rect(), Qt::black);
    if (!m_frame.isNull()) {
        // Fits the whole frame into the widget and centres it on the black ground. A 1920x1080
        // frame in a 500x300 widget becomes 500x281 and starts at y = 9, leaving bars above and
        // below.
        const QSize fitted = m_frame.size().scaled(size(), Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint((width() - fitted.width()) / 2, (height() - fitted.height()) / 2), fitted), m_frame);
    }
    // The disc and triangle appear whenever the clip is not playing, including before the first
    // start when there is no frame and the ground is plain black.
    if (m_player->state() != MediaPlayback::State::playing) {
        const QPoint c = rect().center();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 140));
        p.drawEllipse(c, 28, 28);
        p.setBrush(Qt::white);
        // The points lie 9 pixels left and 14 pixels right of the centre, since a triangle exactly
        // centred by its box looks shifted to the left.
        const QPolygon triangle{QPoint(c.x() - 9, c.y() - 13), QPoint(c.x() - 9, c.y() + 13), QPoint(c.x() + 14, c.y())};
        p.drawPolygon(triangle);
    }
}

// ---- drop zone ----

VideoDropZone::VideoDropZone(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("videoDropZone"));
    setAcceptDrops(true);
    setFixedHeight(avd::kMediaHeight);
    setCursor(Qt::PointingHandCursor);
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(8);
    const AppTokens& t = AppTokens::dark();
    auto* icon = new QLabel(QStringLiteral("\u2601"), this);
    icon->setAlignment(Qt::AlignCenter);
    icon->setStyleSheet(QStringLiteral("color:%1;font-size:40px;").arg(t.accent.name()));
    layout->addWidget(icon);
    auto* heading = new QLabel(QStringLiteral("Drag and Drop"), this);
    heading->setAlignment(Qt::AlignCenter);
    heading->setStyleSheet(QStringLiteral("color:%1;font-weight:600;font-size:15px;").arg(t.textPrimary.name()));
    layout->addWidget(heading);
    auto* note = avd::smallText(QStringLiteral("Drag and drop your file here, or"), t.textMuted, this);
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
    m_browse = new AdminDialogButton(QStringLiteral("Click here to browse"), true, [this] { emit browse(); }, this);
    m_browse->setObjectName(QStringLiteral("videoDropBrowse"));
    layout->addWidget(m_browse, 0, Qt::AlignCenter);
}

// The zone does not light itself up: its hover signal sets the dialog's flag, and the dialog's
// refresh() passes the flag back here. Refreshes are frequent, so an unchanged value returns
// without a repaint.
void VideoDropZone::setDragging(bool dragging)
{
    if (m_dragging == dragging)
        return;
    m_dragging = dragging;
    update();
}

// Blocks dropping, clicking and the browse button through a flag of its own instead of
// QWidget::setEnabled(). The event handlers test the same flag, so a new input path has to test it
// too.
void VideoDropZone::setEnabledInput(bool enabled)
{
    m_enabled = enabled;
    setAcceptDrops(enabled);
    setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
    avd::setAction(m_browse, enabled, [this] { emit browse(); });
}

// Qt sends the later leave and drop events to a widget that has accepted the enter event. Anything
// with URLs is let in here; the file type is checked after the drop, where the dialog can show a
// reason for refusing it.
void VideoDropZone::dragEnterEvent(QDragEnterEvent* event)
{
    if (!m_enabled || !event->mimeData()->hasUrls())
        return;
    event->acceptProposedAction();
    emit hover(true);
}

void VideoDropZone::dragLeaveEvent(QDragLeaveEvent*)
{
    if (m_enabled)
        emit hover(false);
}

void VideoDropZone::dropEvent(QDropEvent* event)
{
    if (!m_enabled)
        return;
    // A drop arrives in place of a leave event, so the highlight has to be taken back here. This
    // comes before the URL check, so a drop without URLs clears it as well.
    emit hover(false);
    const QList<QUrl> urls = event->mimeData()->urls();
    if (urls.isEmpty())
        return;
    event->acceptProposedAction();
    // Only the first file counts.
    const QUrl& first = urls.front();
    // A URL that is not a local file keeps its name but gets an empty path. The dialog then
    // answers that the file could not be read, provided the name passed its extension check.
    const QString path = first.isLocalFile() ? first.toLocalFile() : QString();
    emit dropped(QFileInfo(first.path()).fileName(), path);
}

void VideoDropZone::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_enabled && event->button() == Qt::LeftButton)
        emit browse();
}

void VideoDropZone::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppTokens& t = AppTokens::dark();
    // Moved in by half a pixel so that the outline runs along pixel centres and its outer half is
    // not cut off at the widget's edge.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (m_dragging) {
        QColor tint = t.accent;
        tint.setAlphaF(0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        p.drawRoundedRect(r, 10, 10);
    }
    QPen pen(m_dragging ? t.accent : t.border, 1.2, Qt::DashLine);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 10, 10);
}

// ---- thumbnail image ----

VideoThumbnailView::VideoThumbnailView(AdminVideoThumbnailSource* images, bool cover, QWidget* parent)
    : QWidget(parent), m_images(images), m_cover(cover)
{
    // The source may be null, in which case thumbnails known by URL show the placeholder. The
    // arrival of any image repaints every connected view, and paintEvent() then asks again for its
    // own URL.
    if (images)
        connect(images, &AdminVideoThumbnailSource::arrived, this, [this] { update(); });
}

// Bytes are decoded once here and the result is reused by each paint. A thumbnail without bytes
// leaves m_decoded null, and its picture comes from the image source by URL.
void VideoThumbnailView::setThumbnail(std::optional<ThumbnailSource> thumbnail)
{
    m_thumbnail = std::move(thumbnail);
    m_decoded = m_thumbnail && m_thumbnail->bytes ? QImage::fromData(*m_thumbnail->bytes) : QImage();
    update();
}

// Separates "cannot be shown" from "nothing here yet". Bytes count as broken when they did not
// decode, and a URL when the image source reports a failure. An unset thumbnail or a URL still
// loading is not broken and gets the plain outline.
bool VideoThumbnailView::showsBroken() const
{
    if (!m_thumbnail)
        return false;
    if (m_thumbnail->bytes)
        return m_decoded.isNull();
    return m_thumbnail->url && m_images && m_images->failed(*m_thumbnail->url);
}

void VideoThumbnailView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const AppTokens& t = AppTokens::dark();
    QPainterPath clip;
    clip.addRoundedRect(rect(), 8, 8);
    p.setClipPath(clip);
    p.fillRect(rect(), t.inputFill);
    // Bytes take precedence over the URL. Bytes that do not decode leave the pointer null and do
    // not fall back to the URL, so the broken picture is shown in that case.
    const QImage* image = nullptr;
    if (m_thumbnail && m_thumbnail->bytes)
        image = m_decoded.isNull() ? nullptr : &m_decoded;
    else if (m_thumbnail && m_thumbnail->url && !m_thumbnail->url->isEmpty() && m_images)
        image = m_images->image(*m_thumbnail->url);
    if (image && !image->isNull()) {
        // Cover fills the widget and lets the clip path cut the overflow; otherwise the whole
        // image is fitted. For a 1000x500 image in a 132x132 view, cover draws 264x132 from x =
        // -66, while fitting draws 132x66 from y = 33.
        const QSize s = image->size().scaled(size(), m_cover ? Qt::KeepAspectRatioByExpanding : Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint((width() - s.width()) / 2, (height() - s.height()) / 2), s), *image);
        return;
    }
    // Empty: an outline picture; unreadable: a broken one.
    p.setPen(QPen(t.textMuted, 1.5));
    const QRect icon(rect().center() - QPoint(14, 11), QSize(28, 22));
    p.drawRoundedRect(icon, 3, 3);
    if (showsBroken())
        p.drawLine(icon.topLeft(), icon.bottomRight());
    else
        p.drawLine(icon.left() + 4, icon.bottom() - 4, icon.center().x(), icon.center().y());
}

// ---- choose thumbnails ----

ChooseThumbnailsForm::ChooseThumbnailsForm(AdminVideoThumbnailSource* images, VideoThumbnails thumbnails, QWidget* parent)
    : QWidget(parent), m_images(images), m_working(std::move(thumbnails))
{
    // The form edits m_working, its own copy of the set. The caller's thumbnails stay as they were
    // until the form ends with finished(true) and the copy is read back.
    setObjectName(QStringLiteral("chooseThumbnailsForm"));
    const AppTokens& t = AppTokens::dark();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addWidget(avd::smallText(QStringLiteral("Each image has its own size because each is used somewhere different. "
                                                    "Sizes are the ones the apps expect."),
                                     t.textMuted, this));
    auto* scroll = new QScrollArea(this);
    m_scroll = scroll;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Equal minimum and maximum heights fix the list at 420 pixels, so the rows scroll and the
    // footer with its buttons keeps its place whatever the rows contain.
    scroll->setMaximumHeight(420);
    scroll->setMinimumHeight(420);
    auto* rowsHost = new QWidget;
    rowsHost->setObjectName(QStringLiteral("chooseThumbnailsRows"));
    rowsHost->setStyleSheet(QStringLiteral("#chooseThumbnailsRows{background:transparent;}"));
    m_rows = new QVBoxLayout(rowsHost);
    m_rows->setContentsMargins(0, 0, 6, 0);
    m_rows->setSpacing(10);
    scroll->setWidget(rowsHost);
    layout->addWidget(scroll);
    m_problem = avd::smallText(QString(), t.danger, this);
    m_problem->hide();
    layout->addWidget(m_problem);
    auto* footer = new QHBoxLayout;
    m_footer = new QLabel(this);
    m_footer->setObjectName(QStringLiteral("chooseThumbnailsFooter"));
    footer->addWidget(m_footer, 1);
    m_buttons = new AdminFormDialogButtons(QStringLiteral("Submit"), [this] { emit finished(true); }, [this] { emit finished(false); }, this);
    footer->addWidget(m_buttons);
    layout->addLayout(footer);
    refresh();
}

// Rebuilds every row from m_working instead of patching the changed one. Button text, border
// colour, footer and the Submit state thus come from the same data after each pick or clear.
void ChooseThumbnailsForm::refresh()
{
    const AppTokens& t = AppTokens::dark();
    // refresh() can be running inside the click of a Clear button that sits in one of these cards.
    // Deleting the card at once would destroy the button in the middle of its own signal, so it is
    // hidden now and deleted once control is back in the event loop. Deleting the layout item does
    // not delete the widget.
    while (QLayoutItem* item = m_rows->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    for (const VideoThumbnailSlot& slot : videoThumbnailSlots()) {
        const QString key = QLatin1String(slot.key);
        const ThumbnailSource source = m_working.value(key);
        const bool has = m_working.contains(key) && source.hasContent();
        auto* card = new QFrame;
        card->setObjectName(QStringLiteral("thumbSlot_") + key);
        // The rule names the card by its object name, so the border belongs to the card alone;
        // labels inherit the text colour and are told to draw no border.
        card->setStyleSheet(QStringLiteral("#thumbSlot_%1{border:1px solid %2;border-radius:10px;background:%3;}QLabel{color:%4;border:none;}")
                                .arg(key, (has ? t.accent : t.border).name(), t.surface.name(), t.textPrimary.name()));
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(14);
        auto* image = new VideoThumbnailView(m_images, true, card);
        // The picture is 132 wide in each row and takes the slot's own proportions for its height:
        // a 1280x720 slot gives 74.25, rounded to 74. Extremely flat slots still get one pixel.
        image->setFixedSize(132, std::max(1, int(std::lround(132.0 * slot.height / slot.width))));
        if (m_working.contains(key))
            image->setThumbnail(source);
        row->addWidget(image, 0, Qt::AlignTop);
        auto* column = new QVBoxLayout;
        column->setSpacing(4);
        column->addWidget(avd::sectionLabel(QStringLiteral("Resolution (%1)").arg(slot.resolution()), true, card));
        // One line each, so the rows keep their height in the scrolling list.
        const auto line = [&](const QString& text) {
            QLabel* label = avd::smallText(text, t.textMuted, card);
            label->setWordWrap(false);
            column->addWidget(label);
        };
        line(QStringLiteral("Used at:"));
        for (const QString& use : slot.usedAt)
            line(QStringLiteral("\u2022  ") + use);
        auto* buttons = new QHBoxLayout;
        auto* pickButton = new AdminDialogButton(has ? QStringLiteral("Replace") : QStringLiteral("Choose"), false,
                                                 [this, key] { pick(key); }, card);
        pickButton->setObjectName(QStringLiteral("thumbPick_") + key);
        buttons->addWidget(pickButton);
        if (has) {
            auto* clear = avd::textButton(QStringLiteral("Clear"), card);
            clear->setObjectName(QStringLiteral("thumbClear_") + key);
            // The key is captured by value because the click comes long after this loop has moved
            // on. The entry is removed rather than emptied, so the slot counts as missing again.
            connect(clear, &QToolButton::clicked, this, [this, key] {
                m_working.remove(key);
                refresh();
            });
            buttons->addWidget(clear);
        }
        buttons->addStretch(1);
        column->addLayout(buttons);
        row->addLayout(column, 1);
        m_rows->addWidget(card);
    }
    m_rows->addStretch(1);
    // The literal six has to match the number of keys in kThumbnailSlots(), here as well as in
    // canSubmit() and the count shown in the dialog. With four slots filled the footer reads "2
    // still needed".
    const int missing = 6 - avd::thumbnailsWithContent(m_working);
    m_footer->setText(missing == 0 ? QStringLiteral("All six chosen") : QStringLiteral("%1 still needed").arg(missing));
    m_footer->setStyleSheet(QStringLiteral("color:%1;").arg((missing == 0 ? t.accent : t.textMuted).name()));
    // Submit works just when no slot is missing. This replaces the action given in the
    // constructor, so an incomplete set cannot be submitted from the button.
    avd::setAction(m_buttons->submitButton(), missing == 0, [this] { emit finished(true); });
    // Runs after the event loop has turned, when the new cards have been laid out. Setting the
    // resizable flag again makes the scroll area size its content anew although the value is
    // unchanged. With this as the context object, the call is dropped if the form is destroyed
    // first.
    QTimer::singleShot(0, this, [this] {
        m_rows->activate();
        m_scroll->setWidgetResizable(true);
    });
}

QString ChooseThumbnailsForm::footerText() const { return m_footer->text(); }
// isVisible() is also false while a parent is hidden, so a form that is not on screen reports no
// problem even if the label has a text.
QString ChooseThumbnailsForm::problem() const { return m_problem->isVisible() ? m_problem->text() : QString(); }

AdminDialogButton* ChooseThumbnailsForm::pickButton(const QString& key) const
{
    return findChild<AdminDialogButton*>(QStringLiteral("thumbPick_") + key);
}

// After a refresh the replaced cards remain children until their delayed deletion, so two buttons
// can share one name for a moment. The old card is hidden, and the visibility test picks the
// button of the current one. Null means that the slot has no image to clear.
QToolButton* ChooseThumbnailsForm::clearButton(const QString& key) const
{
    for (QToolButton* b : findChildren<QToolButton*>(QStringLiteral("thumbClear_") + key))
        if (b->isVisibleTo(this))
            return b;
    return nullptr;
}

void ChooseThumbnailsForm::pick(const QString& key)
{
    // The form can be closed while the file dialog is open or the file is being read, so self is
    // tested again after each wait before a member is touched.
    QPointer<ChooseThumbnailsForm> self(this);
    launch(QStringLiteral("[ADMIN] choose thumbnail"), [self, key]() -> QCoro::Task<void> {
        const QStringList images{QStringLiteral("bmp"), QStringLiteral("gif"), QStringLiteral("jpeg"),
                                 QStringLiteral("jpg"), QStringLiteral("png"), QStringLiteral("webp")};
        const std::optional<PickedFile> picked = co_await FileDialogs::pickFile(images, true);
        if (!picked || !self)
            co_return;
        QByteArray bytes;
        QString problem;
        try {
            bytes = co_await picked->readAsBytes();
        } catch (const std::exception&) {
            problem = QStringLiteral("Could not read %1.").arg(picked->name());
        }
        if (!self)
            co_return;
        // Refused here already, rather than at upload, when it cannot become the stored PNG.
        if (problem.isEmpty() && (bytes.size() > kMaxThumbnailSourceBytes || QImage::fromData(bytes).isNull()))
            problem = QStringLiteral("%1 is not an image that can be used (up to 20 MB).").arg(picked->name());
        // Done on success too: an empty text hides the note that an earlier refused file left
        // behind. A refused file returns below without touching the slot, so its former image
        // stays.
        self->m_problem->setText(problem);
        self->m_problem->setVisible(!problem.isEmpty());
        if (!problem.isEmpty())
            co_return;
        self->m_working.insert(key, ThumbnailSource::ofBytes(bytes));
        self->refresh();
    });
}

// Shows the chooser on a copy of the set and returns the edited copy. Nullopt covers a cancelled
// form and a form that was destroyed before its result could be read, so the caller has one case
// for "keep what you have".
QCoro::Task<std::optional<VideoThumbnails>> chooseVideoThumbnails(QWidget* context, AdminVideoThumbnailSource* images,
                                                                  VideoThumbnails thumbnails)
{
    QPointer<ChooseThumbnailsForm> form = new ChooseThumbnailsForm(images, std::move(thumbnails));
    const bool chosen = co_await showAdminForm(context, QStringLiteral("Choose Thumbnails"), 760, form.data(), true);
    if (!chosen || !form)
        co_return std::nullopt;
    co_return form->working();
}

// ---- add and edit video ----

AddVideoDialog::AddVideoDialog(ProviderContainer& container, AdminVideoService videos, VideoTagService tags,
                               std::optional<VideoItem> row, ExternalApiKeyEnvironment environment, QWidget* parent)
    : QWidget(parent), m_container(container), m_environment(environment), m_videos(std::move(videos)), m_tags(std::move(tags)), m_row(std::move(row))
{
    setObjectName(QStringLiteral("addVideoDialog"));
    // The controller belongs to the container and not to the dialog, which is why submit() can
    // follow an upload to its end even if the dialog is closed meanwhile.
    m_upload = &container.read(videoUploadProvider);
    // The values and thumbnails are seeded before any widget is built, since the form below
    // receives the address of m_values. A null row stands for a new video.
    m_values = AdminVideoFormValues::seededFrom(m_row ? &*m_row : nullptr);
    m_thumbnails = seedVideoThumbnails(m_row ? &*m_row : nullptr);
    m_images = new AdminVideoThumbnailSource(container.read(hoverVideoCaptionFetcherProvider), this);
    const AppTokens& t = AppTokens::dark();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(18);
    // The form shares m_values with the dialog, so canSubmit(), previewDraft() and submit() read
    // the fields from there. The change callback runs refresh(), which uses widgets created
    // further down; it must not be called before the constructor has built them.
    m_form = new AdminVideoForm(mode(), &m_values, [this] { refresh(); }, false, this);
    layout->addWidget(m_form);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(20);
    auto* videoColumn = new QVBoxLayout;
    videoColumn->setSpacing(8);
    videoColumn->addWidget(avd::sectionLabel(QStringLiteral("Video"), true, this));
    // Starts as an empty layout that keeps the player's place in the column. rebuildPlayer() can
    // then swap players without working out a position.
    m_playerHost = new QVBoxLayout;
    videoColumn->addLayout(m_playerHost);
    m_noPreview = avd::mediaPanel(QStringLiteral("Preview unavailable \u2014 choose thumbnails manually."), this);
    m_noPreview->setObjectName(QStringLiteral("videoNoPreview"));
    videoColumn->addWidget(m_noPreview);
    m_videoRow = new QWidget(this);
    auto* videoRow = new QHBoxLayout(m_videoRow);
    videoRow->setContentsMargins(0, 0, 0, 0);
    m_videoName = new QLabel(m_videoRow);
    m_videoName->setObjectName(QStringLiteral("videoChosenName"));
    m_videoName->setStyleSheet(QStringLiteral("color:%1;").arg(t.textPrimary.name()));
    m_videoName->setMinimumWidth(40);
    // The ignored width keeps a long file name from widening the dialog. refresh() shortens the
    // text to the width the label actually gets.
    m_videoName->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    videoRow->addWidget(m_videoName, 1);
    m_replace = new AdminDialogButton(QStringLiteral("Replace"), false, [this] { pickVideo(); }, m_videoRow);
    m_replace->setObjectName(QStringLiteral("videoReplace"));
    videoRow->addWidget(m_replace);
    m_undo = avd::iconButton(QStringLiteral("\u2715"), QStringLiteral("Undo replacement"), m_videoRow);
    m_undo->setObjectName(QStringLiteral("videoUndoReplacement"));
    connect(m_undo, &QToolButton::clicked, this, [this] { undoReplacement(); });
    videoRow->addWidget(m_undo);
    videoColumn->addWidget(m_videoRow);
    m_drop = new VideoDropZone(this);
    connect(m_drop, &VideoDropZone::browse, this, [this] { pickVideo(); });
    connect(m_drop, &VideoDropZone::hover, this, [this](bool over) {
        m_dragging = over;
        refresh();
    });
    connect(m_drop, &VideoDropZone::dropped, this, [this](const QString& name, const QString& path) { acceptDrop(name, path); });
    videoColumn->addWidget(m_drop);
    videoColumn->addWidget(avd::smallText(QStringLiteral("Please upload videos in MP4 format. MOV files may not work on some devices."),
                                          t.danger, this));
    videoColumn->addStretch(1);
    columns->addLayout(videoColumn, 1);

    auto* thumbColumn = new QVBoxLayout;
    thumbColumn->setSpacing(8);
    thumbColumn->addWidget(avd::sectionLabel(QStringLiteral("Thumbnail"), true, this));
    m_thumbImage = new VideoThumbnailView(m_images, false, this);
    m_thumbImage->setObjectName(QStringLiteral("videoThumbnailImage"));
    m_thumbImage->setFixedHeight(avd::kMediaHeight);
    thumbColumn->addWidget(m_thumbImage);
    m_thumbCountRow = new QWidget(this);
    auto* countRow = new QHBoxLayout(m_thumbCountRow);
    countRow->setContentsMargins(0, 0, 0, 0);
    m_thumbCount = new QLabel(m_thumbCountRow);
    m_thumbCount->setObjectName(QStringLiteral("videoThumbnailCount"));
    countRow->addWidget(m_thumbCount, 1);
    m_thumbClear = avd::textButton(QStringLiteral("Clear"), m_thumbCountRow);
    m_thumbClear->setObjectName(QStringLiteral("videoThumbnailClear"));
    // Empties the whole set, not just the picture shown, so all six have to be supplied again
    // before the dialog can be submitted.
    connect(m_thumbClear, &QToolButton::clicked, this, [this] { setThumbnails({}); });
    countRow->addWidget(m_thumbClear);
    thumbColumn->addWidget(m_thumbCountRow);
    m_chooseThumbs = new AdminDialogButton(QStringLiteral("Choose Thumbnails"), false, [this] { chooseThumbnails(); }, this);
    m_chooseThumbs->setObjectName(QStringLiteral("videoChooseThumbnails"));
    thumbColumn->addWidget(m_chooseThumbs, 0, Qt::AlignHCenter);
    auto* orLabel = avd::smallText(QStringLiteral("OR"), t.textMuted, this);
    orLabel->setAlignment(Qt::AlignCenter);
    thumbColumn->addWidget(orLabel);
    m_capture = new AdminDialogButton(QStringLiteral("Capture for Thumbnail"), false, [this] { capture(); }, this);
    m_capture->setObjectName(QStringLiteral("videoCaptureThumbnail"));
    thumbColumn->addWidget(m_capture, 0, Qt::AlignHCenter);
    thumbColumn->addStretch(1);
    columns->addLayout(thumbColumn, 1);
    layout->addLayout(columns);

    m_subtitleSection = new QWidget(this);
    auto* subtitle = new QVBoxLayout(m_subtitleSection);
    subtitle->setContentsMargins(0, 0, 0, 0);
    auto* subtitleHead = new QHBoxLayout;
    subtitleHead->addWidget(avd::sectionLabel(QStringLiteral("Closed Captioning"), false, m_subtitleSection));
    subtitleHead->addWidget(avd::smallText(QStringLiteral("Please upload *.vtt file only."), t.textMuted, m_subtitleSection));
    subtitleHead->addStretch(1);
    subtitle->addLayout(subtitleHead);
    auto* subtitleRow = new QHBoxLayout;
    m_subtitleLine = new QLabel(m_subtitleSection);
    m_subtitleLine->setObjectName(QStringLiteral("videoSubtitleLine"));
    m_subtitleLine->setStyleSheet(QStringLiteral("color:%1;").arg(t.textPrimary.name()));
    subtitleRow->addWidget(m_subtitleLine);
    m_subtitlePick = new AdminDialogButton(QStringLiteral("Upload File"), false, [this] { pickSubtitle(); }, m_subtitleSection);
    m_subtitlePick->setObjectName(QStringLiteral("videoSubtitlePick"));
    subtitleRow->addWidget(m_subtitlePick);
    m_subtitleRemove = avd::iconButton(QStringLiteral("\u2715"), QStringLiteral("Remove captions"), m_subtitleSection);
    m_subtitleRemove->setObjectName(QStringLiteral("videoSubtitleRemove"));
    // Drops the newly picked file and nothing else. For a video that has captions stored, the line
    // goes back to "Captions already uploaded" and a save sends no new caption file.
    connect(m_subtitleRemove, &QToolButton::clicked, this, [this] {
        m_subtitleBytes.reset();
        m_subtitleName.reset();
        refresh();
    });
    subtitleRow->addWidget(m_subtitleRemove);
    subtitleRow->addStretch(1);
    subtitle->addLayout(subtitleRow);
    layout->addWidget(m_subtitleSection);

    m_progress = new QWidget(this);
    m_progress->setObjectName(QStringLiteral("videoUploadProgress"));
    auto* progress = new QVBoxLayout(m_progress);
    progress->setContentsMargins(0, 0, 0, 0);
    progress->setSpacing(6);
    auto* progressHead = new QHBoxLayout;
    m_progressText = new QLabel(m_progress);
    m_progressText->setStyleSheet(QStringLiteral("color:%1;").arg(t.textPrimary.name()));
    m_progressPercent = new QLabel(m_progress);
    m_progressPercent->setStyleSheet(QStringLiteral("color:%1;").arg(t.textPrimary.name()));
    progressHead->addWidget(m_progressText, 1);
    progressHead->addWidget(m_progressPercent);
    progress->addLayout(progressHead);
    m_progressBar = new QProgressBar(m_progress);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(6);
    m_progressBar->setStyleSheet(QStringLiteral("QProgressBar{background:%1;border:none;border-radius:3px;}"
                                                "QProgressBar::chunk{background:%2;border-radius:3px;}")
                                     .arg(t.inputFill.name(), t.accent.name()));
    progress->addWidget(m_progressBar);
    progress->addWidget(avd::smallText(QStringLiteral("Keep this window open until the upload finishes."), t.textMuted, m_progress));
    layout->addWidget(m_progress);

    m_errorLabel = avd::smallText(QString(), t.danger, this);
    m_errorLabel->setObjectName(QStringLiteral("videoDialogError"));
    layout->addWidget(m_errorLabel);

    auto* bottom = new QHBoxLayout;
    m_preview = new AdminDialogButton(QStringLiteral("Preview"), false, [this] { emit previewRequested(previewDraft()); }, this);
    m_preview->setObjectName(QStringLiteral("videoDialogPreview"));
    bottom->addWidget(m_preview);
    bottom->addStretch(1);
    m_buttons = new AdminFormDialogButtons(m_row ? QStringLiteral("Save") : QStringLiteral("Submit"), [this] { submit(); },
                                           [this] { emit finished(false); }, this);
    bottom->addWidget(m_buttons);
    layout->addLayout(bottom);

    // Progress and busy state are held by the controller. Each change there redraws the dialog,
    // which locks and unlocks the inputs without flags of its own.
    if (m_upload)
        connect(m_upload, &VideoUploadController::stateChanged, this, [this] { refresh(); });
    rebuildPlayer();
    loadTagOptions();
    refresh();
}

AddVideoDialog::~AddVideoDialog() = default;

QString AddVideoDialog::title() const { return m_row ? QStringLiteral("Edit Video") : QStringLiteral("Upload Video"); }

bool AddVideoDialog::busy() const { return m_upload && m_upload->state().busy(); }

// Requires that the current player has started at least once, so there is a frame worth taking.
// rebuildPlayer() clears m_hasPlayed, so a replaced clip must be played before it can be captured.
bool AddVideoDialog::capturePossible() const { return m_player && m_hasPlayed && !busy(); }

// A chosen file takes precedence over the stored video even when it has no path. In that case the
// result is nullopt, so the old clip is not shown as if it were the new one. The row's URL is used
// when no file is chosen.
std::optional<QString> AddVideoDialog::playableSource() const
{
    if (m_chosen && !m_chosen->path.isEmpty())
        return m_chosen->path;
    if (m_chosen)
        return std::nullopt;
    if (m_row && m_row->videoS3Url && !m_row->videoS3Url->isEmpty())
        return *m_row->videoS3Url;
    return std::nullopt;
}

// Asks whether there is a video, not whether it can be played, so a chosen file without a preview
// still counts. An edit with a stored video but five thumbnails is refused until the sixth is set.
bool AddVideoDialog::canSubmit() const
{
    const bool hasVideo = m_chosen || (m_row && m_row->videoS3Url && !m_row->videoS3Url->isEmpty());
    return hasVideo && avd::thumbnailsWithContent(m_thumbnails) == 6 && m_values.isValid(mode());
}

VideoLibraryPreviewDraft AddVideoDialog::previewDraft() const
{
    return VideoLibraryPreviewDraft::of(m_values, m_row ? &*m_row : nullptr, playableSource(), m_thumbnails);
}

// The two lists are fetched one after the other and fail separately: if one request throws, its
// options stay empty and the other list is still shown. Failures are not reported in the dialog.
// The service is copied so that the requests do not depend on the dialog's member.
void AddVideoDialog::loadTagOptions()
{
    QPointer<AddVideoDialog> self(this);
    const VideoTagService tags = m_tags;
    launch(QStringLiteral("[ADMIN] video form tags"), [self, tags]() -> QCoro::Task<void> {
        std::vector<AdminVideoTag> sections;
        std::vector<AdminVideoTag> internal;
        try {
            sections = co_await tags.getTags();
        } catch (...) {
        }
        try {
            internal = co_await tags.getInternalTags();
        } catch (...) {
        }
        if (!self)
            co_return;
        self->m_form->setTagOptions(videoTagPickerOptions(sections));
        self->m_form->setInternalTagOptions(videoTagPickerOptions(internal));
    });
}

void AddVideoDialog::rebuildPlayer()
{
    const std::optional<QString> source = playableSource();
    // refresh() comes through here on every change, even a keystroke in the form. Without this
    // early return the clip would be reloaded each time. The second half makes sure that a player
    // exists exactly when there is something to play.
    if (source == m_playerSource && (m_player != nullptr) == source.has_value())
        return;
    m_playerSource = source;
    // The call may come from within one of this player's own signals, because ready() leads to
    // refresh() and back here. Hence it is hidden and deleted later instead of at once.
    if (m_player) {
        m_player->hide();
        m_player->deleteLater();
        m_player = nullptr;
    }
    m_hasPlayed = false;
    if (!source)
        return;
    // A chosen file is a plain path, a stored video is a URL. Parsed as a URL, a Windows path such
    // as C:/clips/a.mp4 would have "c" as its scheme, so absolute paths without "://" are
    // converted as local files.
    const QUrl url = QFileInfo(*source).isAbsolute() && !source->contains(QStringLiteral("://")) ? QUrl::fromLocalFile(*source)
                                                                                                : QUrl(*source);
    auto* player = new AdminVideoClipPlayer(url, this);
    m_playerHost->addWidget(player);
    // A replaced player lives on until its delayed deletion and can still send signals. Comparing
    // it with m_player keeps a late signal from refreshing the dialog or, in the handler below,
    // from unlocking capture for a clip that has not been played.
    connect(player, &AdminVideoClipPlayer::ready, this, [this, player] {
        if (player == m_player)
            refresh();
    });
    connect(player, &AdminVideoClipPlayer::firstPlay, this, [this, player] {
        if (player != m_player)
            return;
        m_hasPlayed = true;
        refresh();
    });
    m_player = player;
}

// The one place where widgets are set from state; code that changes the state calls it afterwards.
// The large-file switch is set before the form refreshes, so the form draws with the new value.
void AddVideoDialog::refresh()
{
    const AppTokens& t = AppTokens::dark();
    const bool isBusy = busy();
    const bool enabled = !isBusy;
    const bool hasVideo = m_chosen || (m_row && m_row->videoS3Url && !m_row->videoS3Url->isEmpty());
    m_form->setShowLargeFile(hasVideo);
    m_form->refresh();

    // Must come before the lines that use m_player and capturePossible(), since it can replace the
    // player and clear m_hasPlayed.
    rebuildPlayer();
    m_drop->setVisible(!hasVideo);
    m_drop->setDragging(m_dragging);
    m_drop->setEnabledInput(enabled);
    if (m_player)
        m_player->setVisible(hasVideo);
    // This is the case of a chosen file with an empty path: there is a video to speak of but
    // nothing to play, so the panel takes the player's place.
    m_noPreview->setVisible(hasVideo && !playableSource());
    m_videoRow->setVisible(hasVideo);
    const QString nameText = m_chosen ? m_chosen->name + QStringLiteral("  (") + videoFileSizeText(m_chosen->size) + QLatin1Char(')')
                                      : QStringLiteral("Current video");
    // Before the first layout the label may have no useful width, so the text is cut to at least
    // the 40 pixels of its minimum. The full name stays available in the tooltip and in the
    // "fullText" property.
    m_videoName->setText(m_videoName->fontMetrics().elidedText(nameText, Qt::ElideRight, std::max(40, m_videoName->width())));
    m_videoName->setToolTip(nameText);
    m_videoName->setProperty("fullText", nameText);
    avd::setAction(m_replace, enabled, [this] { pickVideo(); });
    m_undo->setVisible(m_chosen.has_value());
    m_undo->setEnabled(enabled);

    const std::optional<ThumbnailSource> shown = avd::previewThumbnail(m_thumbnails);
    const bool shownHas = shown && shown->hasContent();
    m_thumbImage->setThumbnail(shown);
    m_thumbImage->setVisible(shownHas);
    m_thumbCountRow->setVisible(shownHas);
    const int count = avd::thumbnailsWithContent(m_thumbnails);
    m_thumbCount->setText(QStringLiteral("%1 of 6 set").arg(count));
    m_thumbCount->setStyleSheet(QStringLiteral("color:%1;").arg((count == 6 ? t.accent : t.textMuted).name()));
    m_thumbClear->setEnabled(enabled);
    m_chooseThumbs->setText(shownHas ? QStringLiteral("Edit Thumbnails") : QStringLiteral("Choose Thumbnails"));
    avd::setAction(m_chooseThumbs, enabled, [this] { chooseThumbnails(); });
    const bool canCapture = capturePossible();
    avd::setAction(m_capture, canCapture, [this] { capture(); });
    m_capture->setToolTip(canCapture ? QStringLiteral("Use the frame currently showing for all six thumbnails")
                                     : QStringLiteral("Play the video first \u2014 there is no frame to capture yet"));

    m_subtitleSection->setVisible(hasVideo);
    // Stored captions count just while no new file is picked. This gives three displays: the new
    // file's name with a remove button, the stored captions with "Replace", or no line and "Upload
    // File".
    const bool hasExisting = !m_subtitleName && m_row && m_row->subtitleS3Url && !m_row->subtitleS3Url->isEmpty();
    if (m_subtitleName) {
        m_subtitleLine->setText(*m_subtitleName);
        m_subtitleLine->show();
        m_subtitlePick->hide();
        m_subtitleRemove->show();
    } else {
        m_subtitleLine->setText(QStringLiteral("Captions already uploaded"));
        m_subtitleLine->setVisible(hasExisting);
        m_subtitlePick->setText(hasExisting ? QStringLiteral("Replace") : QStringLiteral("Upload File"));
        m_subtitlePick->show();
        m_subtitleRemove->hide();
    }
    avd::setAction(m_subtitlePick, enabled, [this] { pickSubtitle(); });
    m_subtitleRemove->setEnabled(enabled);

    m_progress->setVisible(isBusy);
    if (m_upload) {
        const VideoUploadState& state = m_upload->state();
        m_progressText->setText(videoUploadPhaseText(state.phase));
        const std::optional<int> percent = videoUploadPercent(state);
        m_progressPercent->setText(percent ? QString::number(*percent) + QLatin1Char('%') : QString());
        // QProgressBar takes int values, which the byte counts of a large video would exceed, so
        // progress is scaled to thousandths: a quarter sent sets 250. The other phases, and a
        // total not yet known, get the range 0 to 0, which Qt draws as a busy bar.
        if (state.phase == VideoUploadPhase::video && state.total >= 1) {
            m_progressBar->setRange(0, 1000);
            m_progressBar->setValue(int(double(state.sent) * 1000.0 / double(state.total)));
        } else {
            m_progressBar->setRange(0, 0);
        }
    }

    m_errorLabel->setText(m_error.value_or(QString()));
    m_errorLabel->setVisible(m_error.has_value());
    avd::setAction(m_preview, enabled, [this] { emit previewRequested(previewDraft()); });
    avd::setAction(m_buttons->submitButton(), canSubmit() && enabled, [this] { submit(); });

    // Sections come and go: once the layout has settled, the card's scroll
    // area sizes the body again.
    QTimer::singleShot(0, this, [this] {
        if (layout())
            layout()->activate();
        // The scroll area's viewport lies between it and this widget, so the parents are walked
        // upwards. Comparing widget() with this skips any scroll area further out that merely
        // contains the dialog.
        for (QWidget* w = parentWidget(); w; w = w->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(w); scroll && scroll->widget() == this) {
                scroll->setWidgetResizable(true);
                break;
            }
    });
}

// QWidget gives -1 when the layout has no height that depends on the width, and the maximum turns
// that into the minimum height. The body is thus never reported shorter than its visible sections
// need.
int AddVideoDialog::heightForWidth(int width) const
{
    return std::max(QWidget::heightForWidth(width), minimumSizeHint().height());
}

void AddVideoDialog::pickVideo()
{
    if (busy())
        return;
    QPointer<AddVideoDialog> self(this);
    launch(QStringLiteral("[ADMIN] pick video"), [self]() -> QCoro::Task<void> {
        const std::optional<PickedVideoFile> picked = co_await pickVideoFileImpl();
        // A cancelled picker leaves the current choice, the player and any error text as they
        // were.
        if (!picked || !self)
            co_return;
        self->select(ChosenVideoFile{picked->name, picked->size, picked->path});
    });
}

// The name is checked before the file, so "notes.txt" is reported as not supported even if it
// could not be read either. A refused drop sets the error and keeps the video chosen before.
void AddVideoDialog::acceptDrop(const QString& name, const QString& path)
{
    if (busy())
        return;
    if (!isAcceptedVideoFile(name)) {
        m_error = name + QStringLiteral(" is not supported.");
        refresh();
        return;
    }
    const QFileInfo info(path);
    // An empty path stands for a drop that was not a local file. isFile() also refuses a folder
    // whose name ends in an accepted extension.
    if (path.isEmpty() || !info.isFile() || !info.isReadable()) {
        m_error = QStringLiteral("%1 could not be read.").arg(name);
        refresh();
        return;
    }
    select(ChosenVideoFile{name, info.size(), path});
}

void AddVideoDialog::select(ChosenVideoFile file)
{
    // The size decides the large-file value on each selection and overwrites what the form held
    // before. A file of exactly kLargeVideoBytes counts as large.
    m_values.isLargeFile = file.size >= kLargeVideoBytes;
    m_chosen = std::move(file);
    m_error.reset();
    m_hasPlayed = false;
    // Forgetting the source forces a new player even when the same path is chosen again, since the
    // content behind that path may have changed.
    m_playerSource.reset();
    if (m_player) {
        m_player->hide();
        m_player->deleteLater();
        m_player = nullptr;
    }
    refresh();
}

// An edited video returns to its stored clip and a new one to the drop zone, as refresh() finds a
// different source and rebuilds the player. Thumbnails and captions picked in the meantime are
// kept.
void AddVideoDialog::undoReplacement()
{
    m_chosen.reset();
    m_values.isLargeFile = false;
    m_hasPlayed = false;
    refresh();
}

// Puts the one frame into every slot and replaces the whole set, including images chosen by hand.
// If no frame can be had, the error is shown and the existing thumbnails stay.
void AddVideoDialog::capture()
{
    if (!m_player)
        return;
    const std::optional<QByteArray> frame = m_player->captureFrame();
    if (!frame) {
        m_error = QStringLiteral("Could not capture a frame. Play the video briefly, then try again.");
        refresh();
        return;
    }
    VideoThumbnails all;
    for (const QString& key : kThumbnailSlots())
        all.insert(key, ThumbnailSource::ofBytes(*frame));
    m_thumbnails = all;
    m_error.reset();
    refresh();
}

void AddVideoDialog::setThumbnails(VideoThumbnails thumbnails)
{
    m_thumbnails = std::move(thumbnails);
    refresh();
}

// Bytes and name must be set and reset together: refresh() decides by the name what to show, while
// submit() decides by the bytes whether to send a file.
void AddVideoDialog::setSubtitle(QByteArray bytes, QString name)
{
    m_subtitleBytes = std::move(bytes);
    m_subtitleName = std::move(name);
    refresh();
}

void AddVideoDialog::chooseThumbnails()
{
    if (busy())
        return;
    QPointer<AddVideoDialog> self(this);
    // The chooser works on a copy, so a cancel leaves m_thumbnails unchanged. On submit the result
    // replaces the whole set through setThumbnails(), which also refreshes.
    const VideoThumbnails current = m_thumbnails;
    AdminVideoThumbnailSource* images = m_images;
    launch(QStringLiteral("[ADMIN] choose thumbnails"), [self, current, images]() -> QCoro::Task<void> {
        QWidget* context = self.data();
        std::optional<VideoThumbnails> chosen = co_await chooseVideoThumbnails(context, images, current);
        if (!chosen || !self)
            co_return;
        self->setThumbnails(std::move(*chosen));
    });
}

void AddVideoDialog::pickSubtitle()
{
    if (busy())
        return;
    QPointer<AddVideoDialog> self(this);
    launch(QStringLiteral("[ADMIN] pick captions"), [self]() -> QCoro::Task<void> {
        const QStringList types{QStringLiteral("vtt")};
        const std::optional<PickedFile> picked = co_await FileDialogs::pickFile(types);
        if (!picked || !self)
            co_return;
        QByteArray bytes;
        bool failed = false;
        try {
            bytes = co_await picked->readAsBytes();
        } catch (const std::exception&) {
            // The failure is noted and handled after the handler, where self is tested before the
            // error is shown. Captions picked earlier stay in place when the new file cannot be
            // read.
            failed = true;
        }
        if (!self)
            co_return;
        if (failed) {
            self->m_error = QStringLiteral("Could not read %1.").arg(picked->name());
            self->refresh();
            co_return;
        }
        self->setSubtitle(bytes, picked->name());
    });
}

void AddVideoDialog::submit()
{
    // Tested again even though refresh() blocks the button, because submit() can be called
    // directly and the code below relies on it, for example when it dereferences m_chosen.
    if (busy() || !canSubmit() || !m_upload)
        return;
    m_error.reset();
    QPointer<AddVideoDialog> self(this);
    // The dialog, the controller and the widget for messages can each go away at a different time
    // during the save, so each has its own guarded pointer.
    QPointer<VideoUploadController> upload = m_upload;
    QPointer<QWidget> context = m_context;
    const bool editing = m_row.has_value();
    const QString fallback = editing ? QStringLiteral("Could not update the video. Please try again.")
                                     : QStringLiteral("Could not upload the video. Please try again.");
    // The stream is held by a shared pointer because the request is copied into the coroutine, and
    // every copy has to refer to the same stream.
    const auto fileOf = [](const ChosenVideoFile& chosen) {
        return VideoUploadFile{chosen.name, chosen.size, std::make_shared<FileByteBlockStream>(chosen.path)};
    };
    // The values as they are now; later edits in the form do not reach this save.
    std::optional<NewLibraryVideo> created;
    // Exactly one of the two requests is filled, by whether a row is being edited. The coroutine
    // relies on this: without created it dereferences changed.
    std::optional<LibraryVideoChange> changed;
    if (!editing) {
        NewLibraryVideo v;
        v.title = m_values.title;
        v.description = m_values.description;
        v.caption = m_values.caption;
        v.shareUrl = m_values.shareUrl;
        v.sections = m_values.tags;
        v.internalTags = m_values.internalTags;
        v.isLargeFile = m_values.isLargeFile;
        // A new video passes on the slots that carry bytes and skips those that have just a URL.
        // An update passes the whole map instead, so slots that still point to their stored image
        // are included.
        for (auto it = m_thumbnails.cbegin(); it != m_thumbnails.cend(); ++it)
            if (it->bytes)
                v.thumbnails.insert(it.key(), *it->bytes);
        if (m_subtitleBytes)
            v.captionFile = CaptionUploadFile{*m_subtitleBytes, m_subtitleName.value_or(QString())};
        // Without a row, canSubmit() can be true just when a file is chosen, so m_chosen has a
        // value here.
        v.video = fileOf(*m_chosen);
        created = std::move(v);
    } else {
        LibraryVideoChange c;
        c.id = m_row->id;
        c.videoId = m_row->videoId;
        c.version = m_row->version;
        c.title = m_values.title;
        c.description = m_values.description;
        c.caption = m_values.caption;
        c.shareUrl = m_values.shareUrl;
        c.sections = m_values.tags;
        c.internalTags = m_values.internalTags;
        // Text that does not parse as a sequence is sent as 1.
        c.sequence = parseVideoSequence(m_values.sequence).value_or(1);
        c.showOnUi = m_values.showOnUi;
        c.isLargeFile = m_values.isLargeFile;
        c.thumbnails = m_thumbnails;
        if (m_subtitleBytes)
            c.captionFile = CaptionUploadFile{*m_subtitleBytes, m_subtitleName.value_or(QString())};
        // The stored caption and video URLs go along in every update. The caption file and the
        // video stay unset unless new ones were picked, which tells a replacement from a change of
        // the text fields alone.
        c.currentCaptionUrl = m_row->subtitleS3Url;
        c.currentVideoUrl = m_row->videoS3Url.value_or(QString());
        if (m_chosen)
            c.video = fileOf(*m_chosen);
        changed = std::move(c);
    }
    // Copied out of the dialog so that the coroutine needs no member of it and can finish after
    // the dialog is closed.
    const AdminVideoService videos = m_videos;
    const ExternalApiKeyEnvironment env = m_environment;
    launch(editing ? QStringLiteral("[ADMIN] update video") : QStringLiteral("[ADMIN] upload video"),
           [self, upload, context, editing, fallback, created, changed, videos, env]() -> QCoro::Task<void> {
               // C++ does not allow co_await inside a catch block, so the exception is stored and
               // turned into a message afterwards, where the message dialog can be awaited.
               std::exception_ptr failure;
               try {
                   if (!upload)
                       co_return;
                   if (created)
                       co_await upload->createVideo(videos, *created, env);
                   else
                       co_await upload->updateVideo(videos, *changed, env);
               } catch (...) {
                   failure = std::current_exception();
               }
               const QString message = failure ? videoUploadFailureMessage(failure, fallback) : QString();
               // With the dialog still open, a failure appears inside it and the input stays for
               // another try. If the dialog is gone, a success ends without a message.
               if (self) {
                   if (failure) {
                       self->m_error = message;
                       self->refresh();
                       co_return;
                   }
                   // finished(true) is sent before the message is shown and may bring the dialog
                   // to its end. From here on the code uses its captured values and context, not
                   // self.
                   emit self->finished(true);
                   const AdminActionResult done{true, QStringLiteral("Video Library"),
                                                editing ? QStringLiteral("Video updated successfully")
                                                        : QStringLiteral("Video uploaded successfully")};
                   if (context)
                       co_await showAdminMessage(context, done);
                   co_return;
               }
               // Closed while the save ran: a failure is still told, not lost.
               if (failure && context) {
                   const AdminActionResult failed{false, QStringLiteral("Video Library"), message};
                   co_await showAdminMessage(context, failed);
               }
           });
    // Shows at once that the old error was cleared, and locks the inputs if the controller is
    // already busy.
    refresh();
}

AddVideoDialog* openAddVideoDialog(ProviderContainer& container, QWidget* context, AdminVideoService videos, VideoTagService tags,
                                   std::optional<VideoItem> row, ExternalApiKeyEnvironment environment)
{
    auto* form = new AddVideoDialog(container, std::move(videos), std::move(tags), std::move(row), environment);
    // Results are shown over the widget that opened the dialog, because by then the dialog itself
    // may be closed.
    form->setMessageContext(context);
    // The preview opens over the form with the draft as it stood at the click. The form is the
    // connection's context object, so the connection ends with it, and the container is guarded
    // because it may be gone by then.
    QObject::connect(form, &AddVideoDialog::previewRequested, form, [c = QPointer<ProviderContainer>(&container), form](
                                                                     const VideoLibraryPreviewDraft& draft) {
        if (c)
            VideoLibraryPreviewDialog::open(form, *c, draft);
    });
    const QString title = form->title();
    QPointer<QWidget> anchor = context;
    // Showing the form runs as its own coroutine, so the function returns the form without waiting
    // for the user. A caller can connect to its signals right away. If the opening widget is gone
    // by the time this runs, nothing is shown.
    launch(QStringLiteral("[ADMIN] video dialog"), [anchor, title, form]() -> QCoro::Task<void> {
        if (!anchor)
            co_return;
        co_await showAdminForm(anchor.data(), title, 900, form, false);
    });
    return form;
}

} // namespace ferrolyn
