/*
 * Draws the phone-sized video library as a scrolling column of folding sections and turns taps
 * into session changes and navigation. A data change runs the page's `sync`, which shows a message
 * or builds the accordions from the panel; a session change runs `refresh` on the accordions
 * already there. An accordion filters its own videos by the search text and hands row states to
 * its model, and the delegate paints straight from that model. Thumbnails come from one cache
 * shared by the sections, whose arrival signal makes the row lists repaint. The pill strip, the
 * header band and the play mark stand apart from that flow and take what they show from their
 * callers.
 */
#include "ui/desktop/video_library/mobile_video_library_view.h"

#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/router/router_providers.h"
#include "features/hover_video/hover_video_player_controller.h"
#include "features/video_library/video_library_media.h"
#include "features/video_library/video_library_preview.h"
#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/desktop/common/fetched_image_cache.h"
#include "ui/desktop/video_library/mobile_share_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QTextLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>
#include <limits>

namespace ferrolyn {

namespace mobile_library_view_detail {

const QString kPlayIcon = QStringLiteral("assets/common_assets/VideoPlay-Icon.svg");
const QString kEmptyWatchList = QStringLiteral(
    "You haven\u2019t saved any videos yet. Add to \u201cMy Watchlist\u201d to build your own playlist.");

QFont syncopate(int px)
{
    QFont f(QStringLiteral("Syncopate"));
    f.setPixelSize(px);
    f.setBold(true);
    return f;
}

QFont inter(int px, bool bold = false)
{
    QFont f(QStringLiteral("Inter"));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

} // namespace mobile_library_view_detail

namespace mlv_detail = mobile_library_view_detail;

// A preview navigator, when the container has one, takes the request before the router is read,
// and `replace` then has no effect. Otherwise `replace` picks `go` over `push` for the same route.
void openVideoLibraryMobileDetail(ProviderContainer& container, const QString& videoKey, bool replace)
{
    if (auto* navigator = videoLibraryPreviewNavigatorOf(container)) {
        navigator->openDetail(videoKey);
        return;
    }
    auto& router = container.read(appRouterProvider);
    if (replace)
        router.go(AppRoutes::videoLibraryDetail(videoKey));
    else
        router.push(AppRoutes::videoLibraryDetail(videoKey));
}

QVariant VideoLibraryItemRowModel::data(const QModelIndex& index, int role) const
{
    // A view may ask with an index from before the rows shrank, so the row is checked against the
    // present size.
    if (!index.isValid() || index.row() >= int(m_rows.size()))
        return {};
    const auto& row = m_rows[std::size_t(index.row())];
    if (role == Qt::DisplayRole)
        return row.video.title;
    if (role == Qt::UserRole)
        return row.video.key();
    return {};
}

// Takes the full list of rows and tells the view as little as it can. If the selection moves from
// row 2 to row 5 of 8, two `dataChanged` signals go out and the other six rows are left alone. A
// different length resets the model, and an empty list set over an empty one signals nothing.
void VideoLibraryItemRowModel::setRows(std::vector<VideoLibraryItemRowState> rows)
{
    // Decides what counts as a visible change. A field added to the row state that affects
    // painting must be compared here too, or an update of the same length would drop it.
    const auto same = [](const VideoLibraryItemRowState& a, const VideoLibraryItemRowState& b) {
        return a.video == b.video && a.selected == b.selected && a.canShare == b.canShare;
    };
    if (rows.size() == m_rows.size()) {
        // Same length: only the rows that differ are redrawn (a selection change).
        for (std::size_t i = 0; i < rows.size(); ++i) {
            if (!same(rows[i], m_rows[i])) {
                m_rows[i] = rows[i];
                const QModelIndex at = index(int(i));
                emit dataChanged(at, at);
            }
        }
        return;
    }
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

// Pictures are asked for at 160 by 160, twice the 80 pixel square the row delegate paints them in.
VideoLibraryMobileThumbnailCache::VideoLibraryMobileThumbnailCache(ProviderContainer& container, QObject* parent)
    : QObject(parent), m_container(&container),
      m_images(new FetchedImageCache(QSize(160, 160), Qt::KeepAspectRatioByExpanding, std::numeric_limits<int>::max(), this))
{
    // A failed picture leaves the play icon in its place: nothing to repaint.
    connect(m_images, &FetchedImageCache::arrived, this, [this] { emit arrived(); });
}

// Null means "paint the placeholder". The address is checked before the fetcher is read, so one
// that fails the check is never handed to the image cache.
const QImage* VideoLibraryMobileThumbnailCache::image(const std::optional<QString>& url)
{
    if (!url || !m_container || !isAllowedVideoLibraryMediaUrl(*url))
        return nullptr;
    return m_images->image(*url, m_container->read(hoverVideoCaptionFetcherProvider));
}

// Falls back to a plain triangle when the SVG can't be drawn. The corners are fractions of the
// icon box: at 28 by 28 they fall at (8.4, 5.6), (8.4, 22.4) and (22.4, 14). The fallback changes
// the painter's pen and brush and does not restore them, so that is left to the caller.
void paintVideoLibraryPlayMark(QPainter& p, const QRectF& icon)
{
    if (drawSvg(p, mlv_detail::kPlayIcon, icon))
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 200));
    QPolygonF tri;
    tri << icon.topLeft() + QPointF(icon.width() * 0.3, icon.height() * 0.2)
        << icon.topLeft() + QPointF(icon.width() * 0.3, icon.height() * 0.8)
        << icon.topLeft() + QPointF(icon.width() * 0.8, icon.height() * 0.5);
    p.drawPolygon(tri);
}

namespace mobile_library_view_detail {

// Fills the box without distorting the picture: it is scaled until both sides cover the box,
// centred, and the excess is cut by the rounded clip. A 160 by 90 picture in an 80 by 80 box
// becomes 142 by 80 and is drawn from 31 pixels left of the box.
void paintCovered(QPainter& p, const QImage& image, const QRect& box, double radius)
{
    p.save();
    QPainterPath clip;
    clip.addRoundedRect(QRectF(box), radius, radius);
    p.setClipPath(clip);
    // Just the target size is computed here; `drawImage` does the scaling, so no scaled copy is
    // made.
    const QSize scaled = image.size().scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    p.drawImage(QRect(box.x() + (box.width() - scaled.width()) / 2, box.y() + (box.height() - scaled.height()) / 2,
                      scaled.width(), scaled.height()),
                image);
    p.restore();
}

} // namespace mobile_library_view_detail

VideoLibraryItemRowDelegate::VideoLibraryItemRowDelegate(VideoLibraryMobileThumbnailCache* thumbnails, QObject* parent)
    : QStyledItemDelegate(parent), m_thumbnails(thumbnails)
{
}

// The height must stay the same for all rows: the list is set to uniform item sizes, and the
// accordion makes it exactly row count times `kRowHeight` tall with its scroll bars off.
QSize VideoLibraryItemRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return {option.rect.width(), kRowHeight};
}

// Shared by painting and by the tap test, so the icon and its target move together. `right()` is
// the last pixel inside the row: for a row 343 wide starting at 0 it is 342, which puts the icon
// at x 310. The 38 from the top lines it up with the thumbnail, 10 of padding plus 28 for the
// title line.
QRect VideoLibraryItemRowDelegate::shareRect(const QRect& row)
{
    return {row.right() - 12 - 20, row.top() + 38, 20, 20};
}

void VideoLibraryItemRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The row state, with its selected and share flags, is not offered through `data()`, so the
    // delegate needs this concrete model and paints nothing for another one, such as a proxy.
    const auto* model = qobject_cast<const VideoLibraryItemRowModel*>(index.model());
    if (!model || index.row() >= int(model->rows().size()))
        return;
    const auto& row = model->rows()[std::size_t(index.row())];
    const VideoItem& v = row.video;
    const QRect r = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The fill stops one pixel short of the bottom, which leaves a thin line of the background
    // between rows.
    p->fillRect(r.adjusted(0, 0, 0, -1), row.selected ? QColor(255, 255, 255, 41) : QColor(255, 255, 255, 10));
    const QRect content = r.adjusted(12, 10, -12, -10);
    const QString duration = formatVideoDuration(v.duration);
    QFont titleFont = mlv_detail::inter(14, true);
    p->setFont(titleFont);
    int titleRight = content.right();
    // The duration is measured and drawn first because the title gets the width that remains. With
    // the content ending at 330 and a duration 30 wide, the title ends at 292. Without a duration
    // it may use the whole line.
    if (!duration.isEmpty()) {
        QFont small = mlv_detail::inter(12);
        const int w = QFontMetrics(small).horizontalAdvance(duration);
        p->setFont(small);
        p->setPen(QColor(0xA0, 0xA4, 0xAB));
        p->drawText(QRect(content.right() - w, content.top(), w, 20), Qt::AlignRight | Qt::AlignVCenter, duration);
        titleRight -= w + 8;
        // The title's ellipsis is worked out from the painter's current font, so the bold font has
        // to be back before that.
        p->setFont(titleFont);
    }
    p->setPen(Qt::white);
    const QRect titleBox(content.left(), content.top(), titleRight - content.left(), 20);
    p->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, p->fontMetrics().elidedText(v.title, Qt::ElideRight, titleBox.width()));
    const QRect thumb(content.left(), content.top() + 28, 80, 80);
    // Asked again on each paint: a row showing the play mark picks up its picture on the repaint
    // that follows the cache's `arrived` signal.
    const QImage* image = m_thumbnails ? m_thumbnails->image(videoLibraryRowThumbnailUrl(v)) : nullptr;
    if (image) {
        mlv_detail::paintCovered(*p, *image, thumb, 4);
    } else {
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0x1a, 0x1d, 0x22));
        p->drawRoundedRect(QRectF(thumb), 4, 4);
        paintVideoLibraryPlayMark(*p, QRectF(thumb.center().x() - 14, thumb.center().y() - 14, 28, 28));
    }
    // The caption ends 8 pixels before the share icon, or runs to the content edge when the video
    // can't be shared.
    const int captionRight = row.canShare ? shareRect(r).left() - 8 : content.right();
    const QRect captionBox(thumb.right() + 11, thumb.top(), captionRight - thumb.right() - 11, 80);
    QFont captionFont = mlv_detail::inter(12);
    p->setFont(captionFont);
    p->setPen(row.selected ? QColor(Qt::white) : QColor(0xA0, 0xA4, 0xAB));
    const QFontMetrics fm(captionFont);
    // Up to four lines; the last one ends in an ellipsis when more is left.
    const QString caption = v.caption.value_or(QString()).trimmed();
    // The layout object is used just to find the line breaks; the text itself is drawn below with
    // `drawText`, one line at a time, spaced by the font metrics.
    QTextLayout layout(caption, captionFont);
    layout.beginLayout();
    int y = captionBox.top();
    for (int line = 0; line < 4; ++line) {
        QTextLine l = layout.createLine();
        if (!l.isValid())
            break;
        l.setLineWidth(captionBox.width());
        // True for the fourth line when text is left beyond it. If that line covers characters 120
        // to 159 of 200, everything from 120 on is passed to the elision, which cuts it to the box
        // width; passing the line alone would fit and show no ellipsis.
        const bool last = line == 3 && l.textStart() + l.textLength() < caption.size();
        // `simplified` turns line breaks in the remaining text into spaces, so that it stays on
        // the one line being elided.
        const QString text = last ? fm.elidedText(caption.mid(l.textStart()).simplified(), Qt::ElideRight, captionBox.width())
                                  : caption.mid(l.textStart(), l.textLength());
        p->drawText(QRect(captionBox.left(), y, captionBox.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignTop, text);
        y += fm.lineSpacing();
    }
    layout.endLayout();
    // The icon is drawn inside the condition itself: nothing is painted for a video that can't be
    // shared, and the circle stands in when the SVG fails.
    if (row.canShare && !drawSvg(*p, QStringLiteral("assets/video_library/share-outlined.svg"), shareRect(r))) {
        p->setPen(QPen(Qt::white, 1.5));
        const QRectF s = shareRect(r);
        p->drawEllipse(s.adjusted(2, 2, -2, -2));
    }
    p->restore();
}

namespace mobile_library_view_detail {

// A section's title bar, painted by hand. One value, `m_progress`, runs from 0 when folded to 1
// when open, and the height, the corner radius and the chevron's angle are all worked out from it,
// so they stay in step.
class AccordionHeader : public QPushButton {
public:
    explicit AccordionHeader(QWidget* parent) : QPushButton(parent)
    {
        setObjectName(QStringLiteral("videoLibraryAccordionHeader"));
        setCursor(Qt::PointingHandCursor);
        setFlat(true);
        m_animation.setDuration(180);
        m_animation.setEasingCurve(QEasingCurve::InOutCubic);
        QObject::connect(&m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
            m_progress = v.toDouble();
            // Halfway through, the bar is 44 pixels high. Changing the fixed height makes the
            // parent layout move what lies below along with the animation.
            setFixedHeight(int(std::lround(48 - 8 * m_progress)));
            update();
        });
        setFixedHeight(48);
    }
    // Height 48 -> 40, corners 6 -> 0, chevron a quarter turn, over 180 ms.
    void setExpanded(bool expanded)
    {
        // Starts from the present progress and not from 0 or 1, so a second tap during the
        // animation turns it round without a jump.
        m_animation.stop();
        m_animation.setStartValue(m_progress);
        m_animation.setEndValue(expanded ? 1.0 : 0.0);
        m_animation.start();
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 28));
        const double r = 6 * (1 - m_progress);
        p.drawRoundedRect(QRectF(rect()), r, r);
        p.setFont(syncopate(12));
        p.setPen(Qt::white);
        const QRect textBox = rect().adjusted(14, 0, -40, 0);
        p.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(text().toUpper(), Qt::ElideRight, textBox.width()));
        const QRectF chevron(width() - 30, (height() - 16) / 2.0, 16, 16);
        p.save();
        // Moving the origin to the icon's centre and back makes it turn in place. The drawing
        // points down: at progress 0 it is turned by -90 degrees and points right, at 1 it is
        // unturned.
        p.translate(chevron.center());
        p.rotate(-90 * (1 - m_progress));
        p.translate(-chevron.center());
        if (!drawSvg(p, QStringLiteral("assets/video_library/section_chevron.svg"), chevron)) {
            p.setPen(QPen(Qt::white, 2));
            p.drawLine(chevron.topLeft() + QPointF(2, 5), chevron.center() + QPointF(0, 3));
            p.drawLine(chevron.center() + QPointF(0, 3), chevron.topRight() + QPointF(-2, 5));
        }
        p.restore();
    }

private:
    QVariantAnimation m_animation;
    double m_progress = 0;
};

} // namespace mobile_library_view_detail

// Keeps its own list of the section's videos, so a changed panel needs a new accordion. It starts
// folded, and the `refresh` at the end sets the title. `thumbnails` may be null, in which case the
// rows show the play mark.
VideoLibraryTagAccordion::VideoLibraryTagAccordion(ProviderContainer& container, QString sectionKey,
                                                   std::vector<VideoItem> videos,
                                                   VideoLibraryMobileThumbnailCache* thumbnails, QWidget* parent)
    : QWidget(parent), m_container(&container), m_key(std::move(sectionKey)), m_videos(std::move(videos))
{
    setObjectName(QStringLiteral("videoLibraryAccordion"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* header = new mlv_detail::AccordionHeader(this);
    m_header = header;
    column->addWidget(m_header);
    m_body = new QWidget(this);
    m_body->setObjectName(QStringLiteral("videoLibraryAccordionBody"));
    m_body->setAttribute(Qt::WA_StyledBackground);
    m_body->setStyleSheet(QStringLiteral("#videoLibraryAccordionBody{background:rgba(255,255,255,0.04);}"));
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(0);
    m_empty = new QLabel(m_body);
    m_empty->setObjectName(QStringLiteral("videoLibraryAccordionEmpty"));
    m_empty->setWordWrap(true);
    m_empty->setFont(mlv_detail::inter(13));
    m_empty->setStyleSheet(QStringLiteral("color:#A0A4AB;padding:0 16px;"));
    bodyLayout->addWidget(m_empty);
    m_model = new VideoLibraryItemRowModel(this);
    m_list = new QListView(m_body);
    m_list->setObjectName(QStringLiteral("videoLibraryAccordionRows"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new VideoLibraryItemRowDelegate(thumbnails, m_list));
    m_list->setUniformItemSizes(true);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    m_list->viewport()->setCursor(Qt::PointingHandCursor);
    // Mouse events of an item view arrive at its viewport and not at the list, so the filter has
    // to sit there.
    m_list->viewport()->installEventFilter(this);
    // The signal does not say which picture came, so the whole viewport is repainted. Using the
    // viewport as the context ends the connection with it.
    if (thumbnails)
        connect(thumbnails, &VideoLibraryMobileThumbnailCache::arrived, m_list->viewport(), [this] { m_list->viewport()->update(); });
    bodyLayout->addWidget(m_list);
    column->addWidget(m_body);
    m_body->hide();
    connect(m_header, &QPushButton::clicked, this, [this, header] {
        // Flipped before `refresh`, which reads the flag to choose between filling the rows and
        // dropping them.
        m_expanded = !m_expanded;
        header->setExpanded(m_expanded);
        refresh();
    });
    refresh();
}

// In the list viewport's coordinates, the same as the positions the event filter passes on.
QRect VideoLibraryTagAccordion::rowRect(int row) const
{
    return m_list->visualRect(m_model->index(row));
}

bool VideoLibraryTagAccordion::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            // Taken, so the release comes here (also through the preview's scaled canvas).
            auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() == Qt::LeftButton)
                return true;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto* release = static_cast<QMouseEvent*>(event);
            const QPoint at = release->position().toPoint();
            // The row is looked up where the button is released. A release that hits no row, or of
            // another button than the left, is swallowed without effect.
            const QModelIndex index = m_list->indexAt(at);
            if (release->button() == Qt::LeftButton && index.isValid())
                tapRow(index.row(), at);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// A tap on the share icon opens sharing and stops there; one elsewhere on the row selects the
// video and then opens its page.
void VideoLibraryTagAccordion::tapRow(int row, const QPoint& at)
{
    if (!m_container || row < 0 || row >= int(m_model->rows().size()))
        return;
    // A copy, not a reference: the session calls below can trigger `refresh`, which replaces the
    // model's rows while this function is still running. The container pointer is copied too, so
    // that nothing after the selection relies on this widget's members.
    const VideoLibraryItemRowState state = m_model->rows()[std::size_t(row)];
    const QPointer<ProviderContainer> container = m_container;
    // The target is grown by 6 pixels on each side, from 20 by 20 to 32 by 32, to suit a finger.
    if (state.canShare && VideoLibraryItemRowDelegate::shareRect(rowRect(row)).adjusted(-6, -6, 6, 6).contains(at)) {
        container->read(videoLibrarySessionProvider).openShare(state.video);
        return;
    }
    // Selected before the page opens because the detail page shows what the session selects. The
    // container is checked again afterwards, as the selection may have set off other work.
    container->read(videoLibrarySessionProvider).selectVideo(m_key, state.video);
    if (container)
        openVideoLibraryMobileDetail(*container, state.video.key(), false);
}

QString VideoLibraryTagAccordion::emptyText() const
{
    // `isHidden` asks whether the label was hidden explicitly, so the answer holds even while the
    // page itself is not on screen.
    return m_expanded && !m_empty->isHidden() ? m_empty->text() : QString();
}

// Brings title, rows and empty text in line with the data and session state. It is called for
// session changes, for data changes that leave the panel equal, and for folding.
void VideoLibraryTagAccordion::refresh()
{
    if (!m_container)
        return;
    const auto& session = m_container->read(videoLibrarySessionProvider).state();
    const auto labels = videoLibrarySectionLabelsOf(m_container->read(videoLibraryDataProvider).state());
    // Set before the folded case returns, so closed sections follow label changes too.
    m_header->setText(videoLibrarySectionTitle(m_key, labels));
    m_body->setVisible(m_expanded);
    if (!m_expanded) {
        // A folded section holds no rows; they are worked out afresh when it opens.
        m_model->setRows({});
        return;
    }
    const auto visible = visibleVideoLibraryItems(m_key, m_videos, session.searchText);
    const bool watch = m_key == kVideoLibraryWatchListKey;
    m_empty->setVisible(visible.empty());
    m_list->setVisible(!visible.empty());
    if (visible.empty()) {
        m_empty->setText(watch ? mlv_detail::kEmptyWatchList : QStringLiteral("No videos yet"));
        m_empty->setAlignment(watch ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
        m_empty->setMinimumHeight(watch ? 121 : 48);
        m_model->setRows({});
        return;
    }
    std::vector<VideoLibraryItemRowState> rows;
    rows.reserve(visible.size());
    for (const auto& video : visible) {
        // Both the section and the video must match. A video listed in two sections is highlighted
        // just in the one it was chosen from.
        const bool selected = session.selectedSection == m_key && session.selectedVideo &&
                              session.selectedVideo->key() == video.key();
        rows.push_back({video, selected, video.canShare()});
    }
    // The list is as tall as its rows; the page scrolls, and only rows in sight are painted.
    m_list->setFixedHeight(int(rows.size()) * VideoLibraryItemRowDelegate::kRowHeight);
    m_model->setRows(std::move(rows));
}

VideoLibraryTagPillList::VideoLibraryTagPillList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("videoLibraryTagPills"));
    // 16 above and 16 below the 36 pixel pills.
    setFixedHeight(68);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setWidgetResizable(true);
    m_scroll->setStyleSheet(QStringLiteral("background:transparent;"));
    m_row = new QWidget;
    m_layout = new QHBoxLayout(m_row);
    m_layout->setContentsMargins(16, 16, 16, 16);
    m_layout->setSpacing(8);
    m_scroll->setWidget(m_row);
    outer->addWidget(m_scroll);
}

// Rebuilds all the pills when the keys, the labels or the selection differ from the last call, and
// otherwise returns at once. Labels count because the pill texts are made from them. With no pills
// the shortcut is not taken, as there is nothing to keep.
void VideoLibraryTagPillList::setPills(const QStringList& keys, const VideoLibraryLabels& labels,
                                       const std::optional<QString>& selected)
{
    if (keys == m_keys && labels == m_labels && selected == m_selected && !m_pills.isEmpty())
        return;
    m_keys = keys;
    m_labels = labels;
    m_selected = selected;
    // Deleting a pill also takes it out of the layout. The loop after that clears what remains,
    // such as the trailing stretch, which would otherwise pile up with each rebuild.
    qDeleteAll(m_pills);
    m_pills.clear();
    while (auto* item = m_layout->takeAt(0))
        delete item;
    for (const QString& key : keys) {
        auto* pill = new QPushButton(videoLibrarySectionTitle(key, labels), m_row);
        pill->setObjectName(QStringLiteral("videoLibraryPill"));
        pill->setProperty("sectionKey", key);
        pill->setCursor(Qt::PointingHandCursor);
        pill->setFixedHeight(36);
        pill->setFont(mlv_detail::inter(14));
        const bool on = selected && *selected == key;
        pill->setProperty("selected", on);
        pill->setStyleSheet(on ? QStringLiteral("QPushButton{background:#F2F3F5;color:#111;border-radius:18px;"
                                                "padding:0 16px;}")
                               : QStringLiteral("QPushButton{background:rgba(255,255,255,0.10);color:#A0A4AB;"
                                                "border-radius:18px;padding:0 16px;}"));
        connect(pill, &QPushButton::clicked, this, [this, key] {
            // Runs a local copy, so the callback stays alive if `m_onSelect` is replaced during
            // the call. With none set, a tap does nothing.
            if (auto select = m_onSelect)
                select(key);
        });
        m_layout->addWidget(pill);
        m_pills.push_back(pill);
    }
    // Takes up the spare width, so that a few pills stay at the left and are not spread out.
    m_layout->addStretch(1);
}

MobileHeaderSurface::MobileHeaderSurface(QWidget* child, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mobileHeaderSurface"));
    auto* layout = new QVBoxLayout(this);
    // The 6 pixels at the bottom are the shadow strip that `paintEvent` leaves below the band; the
    // two numbers must agree or the child would cover the shadow.
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(child);
}

void MobileHeaderSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // For a height of 70 the band's last line is 63, and the shadow runs from there to the bottom
    // edge.
    const QRect band = rect().adjusted(0, 0, 0, -6);
    // The shadow below the band.
    QLinearGradient shadow(0, band.bottom(), 0, height());
    shadow.setColorAt(0, QColor(0, 0, 0, 232));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRect(0, band.bottom(), width(), height() - band.bottom()), shadow);
    // Clipped after the shadow is drawn, so the two fills that follow can't spill onto it.
    p.setClipRect(band);
    p.fillRect(band, QColor(255, 255, 255, 31));
    // The light patch, 35 above the top and 25 from the right.
    QRadialGradient glow(QPointF(width() - 25, -35), 140);
    // The centre lies outside the widget and the radius is 140, so the light fades out 105 pixels
    // below the top edge.
    glow.setColorAt(0, QColor(255, 255, 255, 70));
    glow.setColorAt(1, QColor(255, 255, 255, 0));
    p.fillRect(band, glow);
}

VideoLibraryMobileView::VideoLibraryMobileView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
    setObjectName(QStringLiteral("videoLibraryMobileView"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#videoLibraryMobileView{background:black;}"));
    m_watcher = watchVideoLibraryShareTarget(container, this);
    m_thumbnails = new VideoLibraryMobileThumbnailCache(container, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_message = new QLabel(this);
    m_message->setObjectName(QStringLiteral("videoLibraryMobileMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_message->setStyleSheet(QStringLiteral("color:#D0D3D8;"));
    m_message->setFont(mlv_detail::inter(14));
    m_retry = new QPushButton(QStringLiteral("Retry"), this);
    m_retry->setObjectName(QStringLiteral("videoLibraryMobileRetry"));
    m_retry->setStyleSheet(QStringLiteral("QPushButton{color:white;border:1px solid #A0A4AB;border-radius:6px;"
                                          "padding:6px 18px;background:transparent;}"));
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea{background:black;}"));
    m_list = new QWidget;
    m_list->setObjectName(QStringLiteral("videoLibraryMobileList"));
    m_list->setStyleSheet(QStringLiteral("#videoLibraryMobileList{background:black;}"));
    m_listLayout = new QVBoxLayout(m_list);
    m_listLayout->setContentsMargins(16, 16, 16, 16);
    m_listLayout->setSpacing(8);
    m_listLayout->addStretch(1);
    m_scroll->setWidget(m_list);
    // With the scroll area hidden, the two equal stretches centre the message and the button. Once
    // it is shown, its factor of 100 gives it nearly all the height.
    column->addStretch(1);
    column->addWidget(m_message);
    column->addSpacing(14);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addWidget(m_scroll, 100);
    // The outcome is not awaited here; the page follows it through the data notifier's change
    // signal.
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_container)
            launchDetached(QStringLiteral("mobile video library retry"), m_container->read(videoLibraryDataProvider).retry());
    });
    m_data = container.watch(videoLibraryDataProvider.key(), [this](VideoLibraryDataNotifier& n) {
        // The unique connection keeps `sync` from running twice per change if this callback is
        // given the same notifier again.
        connect(&n, &NotifierBase::changed, this, &VideoLibraryMobileView::sync, Qt::UniqueConnection);
    });
    // Session changes, such as a new search text or selection, refresh the sections in place, so
    // those that are open stay open.
    m_session = container.watch(videoLibrarySessionProvider.key(), [this](VideoLibrarySessionNotifier& n) {
        connect(&n, &NotifierBase::changed, this, [this] {
            for (const auto& section : m_sections)
                if (section)
                    section->refresh();
        });
    });
    // Shows the state as it is now, without waiting for the first change.
    sync();
}

VideoLibraryMobileView::~VideoLibraryMobileView() = default;

QList<VideoLibraryTagAccordion*> VideoLibraryMobileView::sections() const
{
    QList<VideoLibraryTagAccordion*> out;
    for (const auto& s : m_sections)
        if (s)
            out << s;
    return out;
}

QString VideoLibraryMobileView::messageText() const
{
    return m_message->isHidden() ? QString() : m_message->text();
}

// Chooses between error, empty and list. With neither an error nor data, as while loading, the
// message, the button and the list are all hidden and the page is plain black.
void VideoLibraryMobileView::sync()
{
    if (!m_container)
        return;
    const auto& state = m_container->read(videoLibraryDataProvider).state();
    const bool failed = state.phase == VideoLibraryState::Phase::error;
    const bool loaded = state.hasData();
    const bool empty = loaded && state.data->panel.empty();
    m_message->setVisible(failed || empty);
    m_message->setText(failed ? QStringLiteral("Unable to load the video library.")
                              : (empty ? QStringLiteral("No videos yet") : QString()));
    m_retry->setVisible(failed);
    m_scroll->setVisible(loaded && !empty);
    // The accordions already built are kept, merely hidden. If the same panel comes back, they
    // reappear with their folding unchanged.
    if (!loaded || empty)
        return;
    // An equal panel means the same sections and videos, so a refresh is enough; it also picks up
    // changed labels. Rebuilding here would fold every open section.
    if (m_built && m_shownPanel == state.data->panel) {
        for (const auto& section : m_sections)
            if (section)
                section->refresh();
        return;
    }
    m_built = true;
    m_shownPanel = state.data->panel;
    for (const auto& section : m_sections)
        if (section)
            delete section.data();
    m_sections.clear();
    int at = 0;
    for (const auto& section : m_shownPanel) {
        auto* accordion = new VideoLibraryTagAccordion(*m_container, section.key, section.videos, m_thumbnails, m_list);
        // Inserted by index to stay ahead of the stretch added in the constructor: three sections
        // take places 0 to 2 and the stretch ends at 3, which keeps short lists at the top.
        m_listLayout->insertWidget(at++, accordion);
        m_sections.push_back(accordion);
    }
}

} // namespace ferrolyn
