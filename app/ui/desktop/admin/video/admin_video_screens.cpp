/*
 * Builds the two admin pages of the video library, a grid of videos and a grid of the tags that
 * group them, with their dialogs and route registration. Both views load in a coroutine and drop
 * an answer when the view is gone or a newer load has started. A page is stored in `m_page` first,
 * since the grid's cell callback reads from there, then shown as text, and finally checkboxes,
 * links and buttons are laid over its cells. The video grid asks the backend for each page; the
 * tag grid pages and edits a state held in memory until Save sends it.
 */
#include "ui/desktop/admin/video/admin_video_screens.h"

#include "core/async/async.h"
#include "core/router/app_router.h"
#include "core/theme/app_tokens.h"
#include "features/hover_video/hover_video_player_controller.h"
#include "ui/desktop/admin/frame/admin_page_helpers.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_environment_tabs.h"
#include "ui/desktop/admin/frame/admin_grid.h"
#include "ui/desktop/admin/frame/admin_shell.h"
#include "ui/desktop/admin/video/admin_video_dialog.h"
#include "ui/desktop/common/fetched_image_cache.h"
#include "ui/desktop/primitives/form_input_field.h"
#include "ui/desktop/primitives/snack_bar.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/desktop/video_library/video_library_player.h"
#include "ui/responsive/ui_scale.h"
#include "ui/shared/text_controller.h"

#include "features/admin/frame/admin_service.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIcon>
#include <QPixmap>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <limits>

namespace ferrolyn {

namespace admin_video_screens_detail {

// The font size is scaled by the factor read from `parent`, so pass the widget the note will be
// shown in.
QLabel* mutedNote(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    const double f = UiScale::of(parent);
    label->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;").arg(AppTokens::dark().textMuted.name()).arg(scaledPx(13, f)));
    return label;
}

// A grid cell widget centred (or left-aligned) in its cell; with no
// alignment it takes the cell's whole width.
QWidget* cellHost(QWidget* child, std::optional<Qt::Alignment> align)
{
    // Made without a parent: the table takes ownership in setIndexWidget, and the layout hands
    // `child` to this host, so both go when the cell is replaced.
    auto* host = new QWidget;
    auto* layout = new QHBoxLayout(host);
    layout->setContentsMargins(8, 0, 8, 0);
    // With an alignment the child keeps its own size inside the cell. Without one it gets the
    // stretch and fills the width, which the URL cell needs to cut its text to the column.
    if (align)
        layout->addWidget(child, 0, *align | Qt::AlignVCenter);
    else
        layout->addWidget(child, 1);
    return host;
}

// Two overlapping sheets: the copy picture.
QIcon copyIcon(const QColor& color)
{
    // Drawn at 32 px and shown at 16, so the strokes stay sharp on a high-density display.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color, 2.4));
    p.drawRoundedRect(QRectF(11, 11, 15, 17), 2.5, 2.5);
    // The rear sheet is an open line along its left and top edges, so the front sheet seems to
    // cover the rest of it.
    p.drawPolyline(QPolygonF{QPointF(7, 22), QPointF(7, 6), QPointF(20, 6)});
    return QIcon(pixmap);
}

QString sequenceText(const VideoItem& row) { return videoSequenceListText(row.sequence.value_or(QString())); }

// A JSON string is shown as its bare text, null as an empty cell, and other JSON goes through
// jsonToText.
QString internalTagsText(const VideoItem& row)
{
    if (row.internalTags.is_null())
        return QString();
    return row.internalTags.is_string() ? fromStd(row.internalTags.get<std::string>()) : jsonToText(row.internalTags);
}

AdminGridColumnDef col(const char* label, int flex, std::optional<double> width, double minWidth, Qt::Alignment align)
{
    AdminGridColumnDef c;
    c.label = QString::fromUtf8(label);
    c.flex = flex;
    c.width = width;
    c.minWidth = minWidth;
    c.align = align;
    return c;
}

// The position in this list is the column number used in showRows: flags go to 0 to 2, the text
// callback matches 3 for Title up to 13 for Uploaded on, and the link, thumbnail and edit cells
// use the view's column constants. Moving or inserting a column means renumbering all of these.
std::vector<AdminGridColumnDef> manageColumns()
{
    return {
        col("Show on UI", 1, 100.0, 100, Qt::AlignCenter),
        col("Large Video", 1, 100.0, 100, Qt::AlignCenter),
        col("Subtitles", 1, 100.0, 100, Qt::AlignCenter),
        col("Title", 3, std::nullopt, 180, Qt::AlignLeft),
        col("Description", 3, std::nullopt, 180, Qt::AlignLeft),
        col("Caption", 2, std::nullopt, 140, Qt::AlignLeft),
        col("Sequence", 1, std::nullopt, 90, Qt::AlignCenter),
        col("Video ImageKit URL", 3, std::nullopt, 200, Qt::AlignLeft),
        col("Video", 1, 110.0, 100, Qt::AlignLeft),
        col("Internal Tags", 2, std::nullopt, 130, Qt::AlignLeft),
        col("Tags", 2, std::nullopt, 130, Qt::AlignLeft),
        col("Share Video URL", 2, std::nullopt, 150, Qt::AlignLeft),
        col("View Counts", 1, std::nullopt, 100, Qt::AlignCenter),
        col("Uploaded on", 2, std::nullopt, 150, Qt::AlignLeft),
        col("", 1, 90.0, 0, Qt::AlignLeft),
    };
}

// Positions matter here too: VideoTagsView::showPage puts the name editor in 0, text in 1 and 5,
// and the checkboxes in 2, 3 and 4.
std::vector<AdminGridColumnDef> tagColumns()
{
    return {
        col("Name", 3, std::nullopt, 200, Qt::AlignLeft),
        col("Query Param", 3, std::nullopt, 180, Qt::AlignLeft),
        col("Show On App", 1, 130.0, 100, Qt::AlignCenter),
        col("Add at top", 1, 130.0, 100, Qt::AlignCenter),
        col("Shuffle sequence", 1, 130.0, 100, Qt::AlignCenter),
        col("Created at", 2, std::nullopt, 150, Qt::AlignLeft),
    };
}

QString checkBoxStyle()
{
    const AppTokens& t = AppTokens::dark();
    // The accent colour, %4, serves as both fill and border of a checked box, so it shows as one
    // solid square.
    return QStringLiteral("QCheckBox{color:%1;spacing:8px;}QCheckBox::indicator{width:16px;height:16px;border:1px solid %2;"
                          "border-radius:3px;background:%3;}QCheckBox::indicator:checked{background:%4;border-color:%4;}")
        .arg(t.textPrimary.name(), t.border.name(), t.inputFill.name(), t.accent.name());
}

} // namespace admin_video_screens_detail

namespace avsc = admin_video_screens_detail;

// ---- cells ----

AdminVideoFlagCell::AdminVideoFlagCell(bool on, QWidget* parent) : QWidget(parent), m_on(on)
{
    setFixedSize(18, 18);
    // The mark is painted, not text, so the accessible name is what tells a screen reader the
    // value.
    setAccessibleName(on ? QStringLiteral("Yes") : QStringLiteral("No"));
}

void AdminVideoFlagCell::paintEvent(QPaintEvent*)
{
    const AppTokens& t = AppTokens::dark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The inset leaves room for the 1.5 px outline, which would otherwise be cut at the widget's
    // edge. In the 18 px cell the box runs from 1.5 to 16.5.
    const QRectF box = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    if (m_on) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.accent);
        p.drawRoundedRect(box, 3, 3);
        QPen tick(Qt::black, 2);
        tick.setCapStyle(Qt::RoundCap);
        p.setPen(tick);
        // With the box at 1.5 to 16.5 the tick runs from (5, 9) down to (8, 12.5) and up to (13.5,
        // 5.5).
        p.drawPolyline(QPolygonF{QPointF(box.left() + 3.5, box.center().y()), QPointF(box.center().x() - 1, box.bottom() - 4),
                                 QPointF(box.right() - 3, box.top() + 4)});
    } else {
        p.setPen(QPen(t.textMuted, 1.5));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 3, 3);
    }
}

// The cell shows `label`, or the address itself when the label is empty; the tooltip and the copy
// button use the address in both cases.
AdminCopyableUrlCell::AdminCopyableUrlCell(QString url, QString label, QWidget* parent)
    : QWidget(parent), m_url(std::move(url))
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    m_text = new QLabel(this);
    m_text->setToolTip(m_url);
    m_text->setStyleSheet(QStringLiteral("color:%1;").arg(AppTokens::dark().accent.name()));
    const QString shown = label.isEmpty() ? m_url : label;
    m_text->setMinimumWidth(24);
    // Ignored keeps the label's size hint out of the layout. The hint changes whenever the text is
    // cut, so following it would let the cut text decide the width it is cut to.
    m_text->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // The label's own text gets overwritten by the shortened form, so the whole text is kept in
    // this property and each cut starts from it.
    m_text->setProperty("fullText", shown);
    // The label has no text yet; its first resize event fills it through eventFilter.
    m_text->installEventFilter(this);
    layout->addWidget(m_text, 1);
    m_copy = new QToolButton(this);
    m_copy->setObjectName(QStringLiteral("adminCopyUrl"));
    m_copy->setIcon(avsc::copyIcon(AppTokens::dark().textMuted));
    m_copy->setIconSize(QSize(16, 16));
    m_copy->setToolTip(QStringLiteral("Copy"));
    m_copy->setAutoRaise(true);
    m_copy->setCursor(Qt::PointingHandCursor);
    m_copy->setStyleSheet(QStringLiteral("QToolButton{color:%1;border:none;}").arg(AppTokens::dark().textMuted.name()));
    layout->addWidget(m_copy);
    connect(m_copy, &QToolButton::clicked, this, [this] {
        QApplication::clipboard()->setText(m_url);
        if (window())
            SnackBar::show(this, QStringLiteral("Copied"), std::chrono::milliseconds(1000));
    });
}

// Gives the uncut text, whatever the label shows at its current width.
QString AdminCopyableUrlCell::shownText() const { return m_text->property("fullText").toString(); }

bool AdminCopyableUrlCell::eventFilter(QObject* watched, QEvent* event)
{
    // One line, cut with an ellipsis to the width it gets.
    if (watched == m_text && event->type() == QEvent::Resize)
        m_text->setText(m_text->fontMetrics().elidedText(shownText(), Qt::ElideRight, m_text->width()));
    // The event is passed on after the text is set, so the label still handles its own resize.
    return QWidget::eventFilter(watched, event);
}

AdminVideoThumbnailSource::AdminVideoThumbnailSource(Fetch fetch, QObject* parent)
    : QObject(parent), m_fetch(std::move(fetch)),
      m_images(new FetchedImageCache(QSize(168, 96), Qt::KeepAspectRatioByExpanding, std::numeric_limits<int>::max(), this))
{
    // A failure is news too: the cell shows its broken look.
    connect(m_images, &FetchedImageCache::arrived, this, &AdminVideoThumbnailSource::arrived);
    // Both outcomes leave as the same `arrived` signal, so a cell needs one connection and tells
    // them apart while painting, by asking image() and then failed().
    connect(m_images, &FetchedImageCache::refused, this, &AdminVideoThumbnailSource::arrived);
}

// Null means there is no picture to draw at the moment; a cell repaints on `arrived` and asks
// again.
const QImage* AdminVideoThumbnailSource::image(const QString& url) { return m_images->image(url, m_fetch); }

bool AdminVideoThumbnailSource::failed(const QString& url) const { return m_images->failed(url); }

// Takes the first address that is set and not empty: electronPlayer, then thumbnailApp, then the
// row's single thumbnail field. An empty electronPlayer with a thumbnailApp of "a.jpg" gives
// "a.jpg". With none of them the result is empty, which the cell draws as a struck-out frame.
QString adminVideoThumbnailUrl(const VideoItem& row)
{
    if (row.thumbnailS3UrlMap) {
        if (row.thumbnailS3UrlMap->electronPlayer && !row.thumbnailS3UrlMap->electronPlayer->isEmpty())
            return *row.thumbnailS3UrlMap->electronPlayer;
        if (row.thumbnailS3UrlMap->thumbnailApp && !row.thumbnailS3UrlMap->thumbnailApp->isEmpty())
            return *row.thumbnailS3UrlMap->thumbnailApp;
    }
    return row.thumbnailS3Url.value_or(QString());
}

AdminVideoThumbnailCell::AdminVideoThumbnailCell(AdminVideoThumbnailSource* source, QString imageUrl, bool playable,
                                                 std::function<void()> onOpen, QWidget* parent)
    : QWidget(parent), m_source(source), m_imageUrl(std::move(imageUrl)), m_playable(playable), m_onOpen(std::move(onOpen))
{
    setFixedSize(84, 40);
    if (m_playable)
        setCursor(Qt::PointingHandCursor);
    // The source may be null; the cell then keeps its drawn icon and asks for no picture.
    if (m_source)
        connect(m_source, &AdminVideoThumbnailSource::arrived, this, [this](const QString& url) {
            // The source is shared by the cells of the grid, so each one picks out its own
            // address. A video listed once per tag repaints in all its rows from one signal.
            if (url == m_imageUrl)
                update();
        });
}

void AdminVideoThumbnailCell::paintEvent(QPaintEvent*)
{
    const AppTokens& t = AppTokens::dark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), 4, 4);
    p.setClipPath(clip);
    p.fillRect(rect(), t.inputFill);
    // The picture is requested while painting, so a cell that has not been painted yet has not
    // asked for its thumbnail.
    const QImage* image = m_source ? m_source->image(m_imageUrl) : nullptr;
    if (image) {
        // Scaled to cover the cell and centred, with the overhang cut by the clip path. A 168x96
        // picture in the 84x40 cell becomes 84x48 and starts at y = -4, losing 4 px at the top and
        // at the bottom.
        const QSize scaled = image->size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target(QPoint((width() - scaled.width()) / 2, (height() - scaled.height()) / 2), scaled);
        p.drawImage(target, *image);
    } else {
        // Camera-off without an address, broken picture after a failed load.
        const bool broken = !m_imageUrl.isEmpty() && m_source && m_source->failed(m_imageUrl);
        p.setPen(QPen(t.textMuted, 1.5));
        const QRectF icon(width() / 2.0 - 8, height() / 2.0 - 6, 16, 12);
        p.drawRoundedRect(icon, 2, 2);
        // While a load is still running there is an address and no failure, so the frame is drawn
        // without the stroke.
        if (broken || m_imageUrl.isEmpty())
            p.drawLine(icon.topLeft() + QPointF(-2, -2), icon.bottomRight() + QPointF(2, 2));
    }
    // Painted last so that the badge lies over the picture as well as over the placeholder icon.
    if (m_playable) {
        const QRectF badge(width() / 2.0 - 13, height() / 2.0 - 13, 26, 26);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 0, 0, 140));
        p.drawEllipse(badge);
        p.setBrush(Qt::white);
        const QPointF c = badge.center();
        // The triangle reaches 6 px to the right of the centre but 4 px to the left, which
        // balances its heavy left side within the circle.
        p.drawPolygon(QPolygonF{c + QPointF(-4, -6), c + QPointF(-4, 6), c + QPointF(6, 0)});
    }
}

void AdminVideoThumbnailCell::mouseReleaseEvent(QMouseEvent* event)
{
    // The click counts on release inside the cell, so pressing and then dragging off cancels it.
    if (m_playable && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onOpen)
        m_onOpen();
}

// ---- preview ----

VideoPreviewDialog::VideoPreviewDialog(ProviderContainer& container, QWidget* context, const VideoItem& row)
    : AdminDialogCard(context, 900, std::nullopt)
{
    setObjectName(QStringLiteral("adminVideoPreview"));
    const AppTokens& t = AppTokens::dark();
    // Without a context widget there is nothing to read the scale from, so sizes stay unscaled.
    const double f = context ? UiScale::of(context) : 1;
    auto* header = new QHBoxLayout();
    m_heading = new QLabel(row.title.isEmpty() ? QStringLiteral("Video") : row.title, card());
    m_heading->setStyleSheet(QStringLiteral("color:%1;font-size:%2px;font-weight:600;").arg(t.textPrimary.name()).arg(scaledPx(18, f)));
    // A long title must not widen the card or push the close button out, so its size hint is
    // ignored.
    m_heading->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    header->addWidget(m_heading, 1);
    auto* close = new QToolButton(card());
    close->setObjectName(QStringLiteral("adminVideoPreviewClose"));
    close->setText(QStringLiteral("\u2715"));
    close->setToolTip(QStringLiteral("Close"));
    close->setAutoRaise(true);
    close->setStyleSheet(QStringLiteral("QToolButton{color:%1;border:none;font-size:%2px;}").arg(t.textPrimary.name()).arg(scaledPx(16, f)));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    header->addWidget(close);
    body()->addLayout(header);
    const QString video = row.videoS3Url.value_or(QString());
    // The grid makes a thumbnail clickable when the row has a video address, but the dialog
    // accepts any row: without an address it shows a note and `m_player` is not set.
    if (!video.isEmpty()) {
        VideoLibraryPlayer::Inputs inputs;
        inputs.videoId = row.key();
        inputs.videoUrl = video;
        // The optional address is handed on as it is, so a row without subtitles needs no branch
        // here.
        inputs.subtitleUrl = row.subtitleS3Url;
        inputs.autoPlay = true;
        inputs.hideFullscreenButton = true;
        m_player = new VideoLibraryPlayer(container, inputs, card());
        m_player->setFixedHeight(scaledPx(460, f));
        body()->addWidget(m_player);
    } else {
        auto* none = new QLabel(QStringLiteral("This row has no video file."), card());
        none->setObjectName(QStringLiteral("adminVideoPreviewEmpty"));
        none->setAlignment(Qt::AlignCenter);
        none->setFixedHeight(scaledPx(200, f));
        none->setStyleSheet(QStringLiteral("color:%1;").arg(t.textMuted.name()));
        body()->addWidget(none);
    }
    if (row.caption && !row.caption->isEmpty())
        body()->addWidget(avsc::mutedNote(*row.caption, card()));
}

QString VideoPreviewDialog::heading() const { return m_heading->text(); }

// ---- manage video library ----

ManageVideoLibraryView::ManageVideoLibraryView(ProviderContainer& container, ApiClient client,
                                               ExternalApiKeyEnvironment environment, QWidget* parent)
    : QWidget(parent), m_container(container), m_environment(environment), m_videos(client), m_tags(client)
{
    setObjectName(QStringLiteral("manageVideoLibrary"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(new AdminPageTitle(QStringLiteral("Manage Video Library"), this));
    layout->addWidget(avsc::mutedNote(QStringLiteral("Every video, one row per tag. A video in more than one section appears "
                                                     "once per section, each with its own sequence."),
                                      this));
    AdminGridOptions options;
    // A changed query here costs a backend request, unlike in the tag grid, which filters in
    // memory and keeps the default delay.
    options.searchDebounceMs = 1000;
    options.errorText = QStringLiteral("Could not load videos.");
    m_grid = new AdminDataGrid(avsc::manageColumns(), options, this);
    // The button's parent is the grid, so the grid has to exist first. Opening the dialog with no
    // row means a new video; the Edit buttons pass theirs.
    m_upload = new AdminDialogButton(QStringLiteral("Upload Video"), true, [this] { openVideoDialog(std::nullopt); }, m_grid);
    m_upload->setObjectName(QStringLiteral("manageVideoUpload"));
    m_grid->addAction(m_upload);
    layout->addWidget(m_grid, 1);
    // A save of the video dialog writes rows: show them.
    connect(&container.read(videoUploadProvider), &VideoUploadController::videosChanged, this, [this] { reload(); });
    // Needed before the first load, because showRows hands it to each thumbnail cell. It belongs
    // to the view and not to the rows, so its pictures outlast a page change.
    m_thumbnails = new AdminVideoThumbnailSource(container.read(hoverVideoCaptionFetcherProvider), this);
    connect(m_grid, &AdminDataGrid::queryChanged, this, [this](const AdminGridQuery& query) { load(query); });
    // The two loads run side by side and may end in either order: rows that come first show raw
    // tag keys until the labels arrive.
    loadTags();
    load(m_query);
}

ManageVideoLibraryView::~ManageVideoLibraryView()
{
    // The grid's cell callback reads `m_page` through this view. Members are destroyed before the
    // child widgets, so the rows must go now, while the page still exists.
    m_grid->clearRows();
}

// Repeats the last query, so the user stays on the same page and search after a save.
void ManageVideoLibraryView::reload() { load(m_query); }

void ManageVideoLibraryView::loadTags()
{
    QPointer<ManageVideoLibraryView> self(this);
    const VideoTagService* tags = &m_tags;
    launch(QStringLiteral("[ADMIN] video tags"), [self, tags]() -> QCoro::Task<void> {
        std::vector<AdminVideoTag> loaded;
        try {
            loaded = co_await tags->getTags();
        } catch (...) {
            co_return; // the keys are shown as they are
        }
        if (!self)
            co_return;
        self->m_labels = adminVideoSectionLabels(loaded);
        // Rows on display are rebuilt to pick up the labels. During a load that is not needed, as
        // showRows will read them when it ends, and after a failure it would replace the error
        // with an old page.
        if (self->m_grid->status() == AdminDataGrid::Status::Data)
            self->showRows();
    });
}

void ManageVideoLibraryView::load(const AdminGridQuery& query)
{
    // Kept so that reload() can ask the same again.
    m_query = query;
    m_grid->setQuery(query);
    // Each load takes a new number, and an answer counts while its number is the latest. If page 2
    // is asked for as 5 and page 3 as 6, a late answer for page 2 finds 6 and is dropped.
    const int generation = ++m_generation;
    m_grid->showLoading();
    QPointer<ManageVideoLibraryView> self(this);
    const AdminVideoService* videos = &m_videos;
    launch(QStringLiteral("[ADMIN] videos"), [self, videos, query, generation]() -> QCoro::Task<void> {
        AdminGridPage<VideoItem> page;
        bool failed = false;
        try {
            page = co_await videos->getVideos(query);
        } catch (...) {
            // Handled after the check below, so that the failure of an outdated request does not
            // wipe the rows of a newer one.
            failed = true;
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (failed) {
            self->m_grid->clearRows();
            self->m_grid->showFailed();
            co_return;
        }
        // The page must be in place before showRows, whose callback looks its rows up there.
        self->m_page = std::move(page);
        self->showRows();
    });
}

void ManageVideoLibraryView::showRows()
{
    const std::vector<VideoItem>& rows = m_page.items;
    // The callback gets its own copy of the labels, so labels that arrive later need another
    // showRows to appear.
    const QHash<QString, QString> labels = m_labels;
    m_grid->showPage(int(rows.size()), m_page.total, m_page.totalPages, m_page.page,
                     [this, labels](int r, int c) -> AdminGridCell {
                         const VideoItem& v = m_page.items[std::size_t(r)];
                         // Columns missing from this switch get empty text, because a widget
                         // covers them or they have nothing to show.
                         switch (c) {
                         case 3: return {v.title};
                         case 4: return {v.description.value_or(QString())};
                         case 5: return {v.caption.value_or(QString())};
                         case 6: return {avsc::sequenceText(v)};
                         case 9: return {avsc::internalTagsText(v)};
                         case 10: {
                             const QString key = v.tags.value_or(QString());
                             // A tag without a known label is shown by its key, which also covers
                             // a failed or unfinished label load.
                             return {labels.value(key, key)};
                         }
                         case 12: return {QString::number(v.viewCount)};
                         case 13: return {formatAdminVideoUploaded(v.createdDate)};
                         default: return {};
                         }
                     });
    // The widgets attach to the model's indexes, so they are set after showPage has given the
    // model its new rows.
    QTableView* table = m_grid->table();
    for (int r = 0; r < int(rows.size()); ++r) {
        const VideoItem& v = rows[std::size_t(r)];
        const auto flag = [&](int column, bool on) {
            table->setIndexWidget(table->model()->index(r, column), avsc::cellHost(new AdminVideoFlagCell(on), Qt::Alignment(Qt::AlignHCenter)));
        };
        // A flag is on for exactly 1; 0, any other number or a missing value draws the empty box.
        flag(0, v.showOnUi == 1);
        flag(1, v.isLargeFile == 1);
        flag(2, v.subtitleS3Url && !v.subtitleS3Url->isEmpty());
        const QString cdn = adminVideoCdnUrl(v, kAdminVideoCdnEndpoint);
        // Without a CDN address the cell stays blank instead of offering an empty link to copy.
        if (!cdn.isEmpty())
            table->setIndexWidget(table->model()->index(r, kUrlColumn), avsc::cellHost(new AdminCopyableUrlCell(cdn, {}), std::nullopt));
        const bool playable = v.videoS3Url && !v.videoS3Url->isEmpty();
        QPointer<ManageVideoLibraryView> self(this);
        // The handlers keep the row by value: `m_page` is replaced by the next load, while a
        // dialog opened from here still needs the row it was clicked on.
        const VideoItem copy = v;
        table->setIndexWidget(table->model()->index(r, kThumbnailColumn),
                              avsc::cellHost(new AdminVideoThumbnailCell(m_thumbnails, adminVideoThumbnailUrl(v), playable,
                                                                         [self, copy] {
                                                                             if (self)
                                                                                 self->openPreview(copy);
                                                                         }),
                                             Qt::Alignment(Qt::AlignLeft)));
        if (v.shareVideoUrl && !v.shareVideoUrl->isEmpty())
            table->setIndexWidget(table->model()->index(r, kShareColumn),
                                  avsc::cellHost(new AdminCopyableUrlCell(*v.shareVideoUrl, QStringLiteral("Click here")), std::nullopt));
        auto* edit = new AdminDialogButton(QStringLiteral("Edit"), false, [self, copy] {
            if (self)
                self->openVideoDialog(copy);
        });
        edit->setObjectName(QStringLiteral("manageVideoEdit"));
        table->setIndexWidget(table->model()->index(r, kEditColumn), avsc::cellHost(edit, Qt::Alignment(Qt::AlignLeft)));
    }
}

// An empty `row` opens the dialog for a new video, a filled one for editing it. The environment
// goes along so the dialog works on the same backend as the grid.
AddVideoDialog* ManageVideoLibraryView::openVideoDialog(std::optional<VideoItem> row)
{
    return openAddVideoDialog(m_container, this, m_videos, m_tags, std::move(row), m_environment);
}

void ManageVideoLibraryView::openPreview(const VideoItem& row)
{
    auto* dialog = new VideoPreviewDialog(m_container, this, row);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once and the dialog deletes itself on closing, so no pointer to it is
    // kept.
    dialog->open();
}

// ---- tags ----

AddVideoTagDialog::AddVideoTagDialog(QWidget* context, VideoTagService service, std::vector<AdminVideoTag> existing,
                                     std::function<void(bool)> onBusy, std::function<void(VideoTagActionResult)> onDone)
    : AdminDialogCard(context, 460, QStringLiteral("Add Tag")), m_service(std::move(service)), m_existing(std::move(existing)),
      m_onBusy(std::move(onBusy)), m_onDone(std::move(onDone))
{
    setObjectName(QStringLiteral("addVideoTagDialog"));
    const AppTokens& t = AppTokens::dark();
    const auto label = [&](const QString& text) {
        auto* l = new QLabel(text, card());
        l->setStyleSheet(QStringLiteral("color:%1;").arg(t.textPrimary.name()));
        body()->addWidget(l);
    };
    // The text controllers belong to the dialog and are made before the fields that use them.
    m_nameText = new TextController(QString(), this);
    m_keyText = new TextController(QString(), this);
    label(QStringLiteral("Name"));
    FormInputOptions nameOptions;
    nameOptions.hint = QStringLiteral("Shown as the section heading");
    // Both fields trigger the same check on each change, since the submit button depends on the
    // two together.
    nameOptions.onChanged = [this](const QString&) { reevaluate(); };
    m_name = new FormInputField(m_nameText, nullptr, nameOptions, card());
    m_name->setObjectName(QStringLiteral("addTagName"));
    body()->addWidget(m_name);
    label(QStringLiteral("Query Param"));
    FormInputOptions keyOptions;
    keyOptions.hint = QStringLiteral("Internal key \u2014 not shown to users");
    keyOptions.onChanged = [this](const QString&) { reevaluate(); };
    m_key = new FormInputField(m_keyText, nullptr, keyOptions, card());
    m_key->setObjectName(QStringLiteral("addTagKey"));
    body()->addWidget(m_key);
    // Starts hidden and is shown by reevaluate() when the typed key has a problem.
    m_problem = new QLabel(card());
    m_problem->setObjectName(QStringLiteral("addTagKeyProblem"));
    m_problem->setWordWrap(true);
    m_problem->setStyleSheet(QStringLiteral("color:%1;").arg(t.danger.name()));
    m_problem->hide();
    body()->addWidget(m_problem);
    body()->addWidget(avsc::mutedNote(QStringLiteral("Name is what the app shows as the section heading, and you can change it any "
                                                     "time. Query Param is the internal key videos are tagged with \u2014 it is "
                                                     "never shown to users and cannot be changed later."),
                                      card()));
    const auto check = [&](const QString& text) {
        auto* box = new QCheckBox(text, card());
        box->setStyleSheet(avsc::checkBoxStyle());
        body()->addWidget(box);
        return box;
    };
    m_showOnApp = check(QStringLiteral("Show on app"));
    m_addAtTop = check(QStringLiteral("Add at top"));
    m_shuffle = check(QStringLiteral("Shuffle sequence"));
    m_buttons = new AdminFormDialogButtons(QStringLiteral("Submit"), [this] { submit(); }, [this] { reject(); }, card());
    body()->addWidget(m_buttons);
    // Has to come last, as it touches the problem label, the key field and the buttons. With both
    // texts still empty it takes the handler off Submit.
    reevaluate();
}

// Derives the error look and the submit button from the current texts and `m_submitting`, so it
// has to run after each change to either.
void AddVideoTagDialog::reevaluate()
{
    const QString name = m_nameText->text().trimmed();
    const QString key = m_keyText->text().trimmed();
    std::optional<QString> problem;
    // An empty key blocks submitting but shows no error, so a freshly opened dialog does not start
    // in red.
    if (!key.isEmpty())
        problem = videoTagQueryParamProblem(key, m_existing);
    m_problem->setText(problem.value_or(QString()));
    m_problem->setVisible(problem.has_value());
    m_key->setHasError(problem.has_value());
    const bool ready = !name.isEmpty() && !key.isEmpty() && !problem && !m_submitting;
    // Submit is switched off by giving it an empty handler. A name of just spaces counts as empty,
    // because both texts are trimmed first.
    m_buttons->submitButton()->setOnPressed(ready ? std::function<void()>([this] { submit(); }) : std::function<void()>());
}

void AddVideoTagDialog::submit()
{
    // The form buttons also hold a direct submit callback, so a second call is stopped here and
    // not just by removing the handler.
    if (m_submitting)
        return;
    m_submitting = true;
    // Runs after the flag is set, so that the button loses its handler before the request starts.
    reevaluate();
    if (m_onBusy)
        m_onBusy(true);
    // Filled by position: name, key, show on app, add at top, shuffle. The last three are all
    // bools, so a swapped pair would compile without a word.
    NewVideoTag tag{m_nameText->text().trimmed(), m_keyText->text().trimmed(), m_showOnApp->isChecked(), m_addAtTop->isChecked(),
                    m_shuffle->isChecked()};
    QPointer<AddVideoTagDialog> self(this);
    // The service and both callbacks are copied into the coroutine, because the dialog may be
    // cancelled and deleted while the request runs.
    const VideoTagService service = m_service;
    const auto onBusy = m_onBusy;
    const auto onDone = m_onDone;
    launch(QStringLiteral("[ADMIN] add video tag"), [self, service, tag, onBusy, onDone]() -> QCoro::Task<void> {
        const VideoTagActionResult result = co_await service.runAdd(tag);
        // The outcome is reported even when the dialog was cancelled meanwhile.
        if (onBusy)
            onBusy(false);
        // The dialog closes on failure too; the reason then reaches the user through `onDone`.
        if (self) {
            self->m_submitting = false;
            self->accept();
        }
        // Called after the dialog has closed, so the message appears over the page and not behind
        // the dialog.
        if (onDone)
            onDone(result);
    });
}

VideoTagsView::VideoTagsView(ApiClient client, QWidget* parent) : QWidget(parent), m_service(std::move(client))
{
    setObjectName(QStringLiteral("videoTags"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(12);
    layout->addWidget(new AdminPageTitle(QStringLiteral("Video Tags"), this));
    layout->addWidget(avsc::mutedNote(QStringLiteral("Sections of the Video Library. Name is the heading the app displays and can be "
                                                     "edited any time. Query Param is the internal key videos are tagged with \u2014 "
                                                     "set once, at creation, and never shown to users."),
                                      this));
    AdminGridOptions options;
    options.errorText = QStringLiteral("Could not load video tags.");
    m_grid = new AdminDataGrid(avsc::tagColumns(), options, this);
    m_save = new AdminDialogButton(QStringLiteral("Save"), true, [this] { save(); }, m_grid);
    m_save->setObjectName(QStringLiteral("videoTagsSave"));
    m_add = new AdminDialogButton(QStringLiteral("Add Tag"), false, [this] { openAddDialog(); }, m_grid);
    m_add->setObjectName(QStringLiteral("videoTagsAdd"));
    m_grid->addAction(m_save);
    m_grid->addAction(m_add);
    layout->addWidget(m_grid, 1);
    // The tags are all in memory, so paging, sorting and search redraw from the state without a
    // request, and unsaved edits stay.
    connect(m_grid, &AdminDataGrid::queryChanged, this, [this](const AdminGridQuery& query) {
        m_query = query;
        m_grid->setQuery(query);
        showPage();
    });
    m_grid->setQuery(m_query);
    // No tags are loaded at this point, which hides Save until there is something to save.
    refreshToolbar();
    reload();
}

// The same order as in the video grid: the cell callback reads `m_page`, so the rows go before the
// members do.
VideoTagsView::~VideoTagsView() { m_grid->clearRows(); }

void VideoTagsView::reload()
{
    // A later reload outdates this one, so of two overlapping requests just the newer answer
    // reaches the grid.
    const int generation = ++m_generation;
    m_grid->showLoading();
    QPointer<VideoTagsView> self(this);
    const VideoTagService* service = &m_service;
    launch(QStringLiteral("[ADMIN] video tags"), [self, service, generation]() -> QCoro::Task<void> {
        std::vector<AdminVideoTag> tags;
        bool failed = false;
        try {
            tags = co_await service->getTags();
        } catch (...) {
            failed = true;
        }
        if (!self || self->m_generation != generation)
            co_return;
        if (failed) {
            // Without a state, showPage() and edit() do nothing and Save is hidden, so the error
            // text is not replaced by a change of page.
            self->m_state.reset();
            self->m_grid->clearRows();
            self->m_grid->showFailed();
        } else {
            // The fresh list replaces the whole state and becomes the new base that edits are
            // compared with.
            self->m_state = VideoTagsState::of(std::move(tags));
            self->showPage();
        }
        self->refreshToolbar();
    });
}

void VideoTagsView::showPage()
{
    if (!m_state)
        return;
    // Cut from the edited state, so a name changed on page 1 is still changed after a visit to
    // page 2.
    m_page = videoTagsPage(*m_state, m_query);
    m_grid->showPage(int(m_page.items.size()), m_page.total, m_page.totalPages, m_page.page, [this](int r, int c) -> AdminGridCell {
        const AdminVideoTag& tag = m_page.items[std::size_t(r)];
        if (c == 1)
            return {tag.queryParam};
        if (c == 5)
            return {formatAdminVideoUploaded(tag.createdDate)};
        return {};
    });
    // The editors of the previous page are about to be replaced, so the lookup is rebuilt together
    // with the rows.
    m_nameEditors.clear();
    QTableView* table = m_grid->table();
    const QSet<QString> invalid = m_state->invalidIds();
    for (int r = 0; r < int(m_page.items.size()); ++r) {
        const AdminVideoTag& tag = m_page.items[std::size_t(r)];
        const QString id = tag.id;
        auto* text = new TextController(tag.name);
        FormInputOptions options;
        options.height = 32;
        options.hasError = invalid.contains(id);
        // The handler holds the tag's id and not its row number, since a search or another page
        // puts a different tag in the same row.
        options.onChanged = [this, id](const QString& value) {
            edit(id, [value](AdminVideoTag t) {
                t.name = value;
                return t;
            });
        };
        auto* field = new FormInputField(text, nullptr, options);
        // The controller had to exist before its field; from here on the field owns it, and both
        // are deleted with the cell.
        text->setParent(field);
        field->setObjectName(QStringLiteral("videoTagName"));
        field->setToolTip(options.hasError ? QStringLiteral("Name is required") : QString());
        m_nameEditors.insert(id, field);
        auto* host = new QWidget;
        auto* hostLayout = new QHBoxLayout(host);
        hostLayout->setContentsMargins(8, 4, 8, 4);
        hostLayout->addWidget(field);
        table->setIndexWidget(table->model()->index(r, 0), host);
        // The pointer to member says which bool a column edits, so one lambda serves all three
        // checkbox columns.
        const auto flag = [&](int column, bool value, bool AdminVideoTag::*member) {
            auto* box = new QCheckBox;
            // Set before the signal is connected, otherwise building a row with a checked box
            // would count as an edit.
            box->setChecked(value);
            box->setStyleSheet(avsc::checkBoxStyle());
            box->setObjectName(QStringLiteral("videoTagFlag%1").arg(column));
            connect(box, &QCheckBox::toggled, this, [this, id, member](bool on) {
                edit(id, [member, on](AdminVideoTag t) {
                    t.*member = on;
                    return t;
                });
            });
            table->setIndexWidget(table->model()->index(r, column), avsc::cellHost(box, Qt::Alignment(Qt::AlignHCenter)));
        };
        flag(2, tag.showOnApp, &AdminVideoTag::showOnApp);
        flag(3, tag.addAtTop, &AdminVideoTag::addAtTop);
        flag(4, tag.shuffleSequence, &AdminVideoTag::shuffleSequence);
    }
}

// `change` gets a copy of the tag and returns the new one, and the state as a whole is replaced by
// the result. The grid is not redrawn, as that would delete the very widget whose signal is being
// handled.
void VideoTagsView::edit(const QString& id, const std::function<AdminVideoTag(AdminVideoTag)>& change)
{
    if (!m_state)
        return;
    m_state = m_state->edit(id, change);
    // The row being typed in keeps its editor; only its error look follows.
    const bool invalid = m_state->invalidIds().contains(id);
    // A checkbox change passes through here as well; it sets the name's error look again to the
    // same value.
    if (FormInputField* field = nameEditor(id)) {
        field->setHasError(invalid);
        field->setToolTip(invalid ? QStringLiteral("Name is required") : QString());
    }
    refreshToolbar();
}

// Gives null for a tag that has no row on the shown page.
FormInputField* VideoTagsView::nameEditor(const QString& tagId) const { return m_nameEditors.value(tagId).data(); }

void VideoTagsView::refreshToolbar()
{
    const bool canSave = m_state && m_state->canSave();
    // Save is visible when there is something to save, and stays visible during a save so that
    // "Saving..." can be read. Adding a tag while nothing is edited also sets busy but leaves the
    // button hidden.
    m_save->setVisible(canSave || (m_busy && m_state && m_state->isDirty()));
    m_save->setText(m_busy ? QStringLiteral("Saving...") : QStringLiteral("Save"));
    // Busy removes the handler, so a second press cannot start another save.
    m_save->setOnPressed(canSave && !m_busy ? std::function<void()>([this] { save(); }) : std::function<void()>());
}

// Shared by saving and by the add dialog, so Save is blocked while a new tag is on its way.
void VideoTagsView::setBusy(bool busy)
{
    m_busy = busy;
    refreshToolbar();
}

void VideoTagsView::report(const VideoTagActionResult& result)
{
    // After a failure nothing is reloaded: the edits stay in the state and can be saved again.
    if (result.success)
        reload();
    QPointer<VideoTagsView> self(this);
    launch(QStringLiteral("[ADMIN] video tags message"), [self, result]() -> QCoro::Task<void> {
        if (!self)
            co_return;
        AdminActionResult shown{result.success, result.success ? QStringLiteral("Video Tags") : QStringLiteral("Action Failed"),
                                result.message};
        // Awaited in its own coroutine, so report() returns at once and the reload goes on behind
        // the message.
        co_await showAdminMessage(self.data(), shown);
    });
}

void VideoTagsView::save()
{
    if (!m_state || !m_state->canSave() || m_busy)
        return;
    setBusy(true);
    QPointer<VideoTagsView> self(this);
    const VideoTagService* service = &m_service;
    // A copy is sent, so typing during the save does not change what the request contains.
    const VideoTagsState state = *m_state;
    launch(QStringLiteral("[ADMIN] save video tags"), [self, service, state]() -> QCoro::Task<void> {
        const VideoTagActionResult result = co_await service->runSave(state);
        if (!self)
            co_return;
        // Busy ends before the result is reported, so Save is usable again while the message is
        // still open.
        self->setBusy(false);
        self->report(result);
    });
}

AddVideoTagDialog* VideoTagsView::openAddDialog()
{
    // The dialog's request can outlive this view, for example after leaving the page, so both
    // callbacks check it first.
    QPointer<VideoTagsView> self(this);
    auto* dialog = new AddVideoTagDialog(
        this, m_service, m_state ? m_state->loaded : std::vector<AdminVideoTag>{},
        [self](bool busy) {
            if (self)
                self->setBusy(busy);
        },
        [self](VideoTagActionResult result) {
            if (self)
                self->report(result);
        });
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // The pointer is good until the dialog closes, when it deletes itself.
    return dialog;
}

// ---- registration ----

QWidget* createAdminVideoPageBody(ProviderContainer& container, AdminVideoPage page)
{
    // SANDBOX / PROD for a super admin of a tenant with the external API; the calls go where it says.
    return new AdminEnvironmentBody(container, AdminEnvironmentScreen::videoLibrary,
                                    [&container, page](AdminService& service) -> QWidget* {
                                        // This runs when the environment frame builds its content,
                                        // with the service of the chosen environment; both views
                                        // take their client from it.
                                        if (page == AdminVideoPage::manage) {
                                            // The body is built for the choice it was made on.
                                            const ExternalApiKeyEnvironment env =
                                                container.read(adminScreenEnvironmentProvider(AdminEnvironmentScreen::videoLibrary)).state();
                                            // The video page needs the environment as well as the
                                            // client, because it passes it on to the video dialog;
                                            // the tag page does without.
                                            return new ManageVideoLibraryView(container, service.client(), env);
                                        }
                                        return new VideoTagsView(service.client());
                                    });
}

void registerAdminVideoScreens(ScreenRegistry& screens)
{
    // The outer function fixes the page, and the inner one is what the registry keeps and calls
    // for a matched route, so one body serves both screens.
    const auto screen = [](AdminVideoPage page) {
        return [page](const RouteMatch& match, const ScreenContext& context) -> QWidget* {
            // The context must carry a container here; it is dereferenced without a check.
            ProviderContainer& container = *context.container;
            return adminShellPage(match, context, createAdminVideoPageBody(container, page));
        };
    };
    screens.registerScreen(QStringLiteral("admin-video-library-manage"), screen(AdminVideoPage::manage));
    screens.registerScreen(QStringLiteral("admin-video-library-tags"), screen(AdminVideoPage::tags));
}

} // namespace ferrolyn
