/*
 * Builds the video library view: sections of rows on the left, and on the right a search field,
 * section pills, the selected video with its player and buttons, and a rail of cards. Two
 * notifiers hold the state, one for the library data and one for the session (selection, search
 * text, share target, picture-in-picture). Clicks and typing mostly call these notifiers, whose
 * changed signals lead back to sync(), and that brings the widgets in line with both states.
 * sync() compares the state with a remembered copy of what is shown, so the section rows are
 * rebuilt for a new panel, a search or a toggled header, while a moved selection just repaints
 * them. The lists and the rail are painted by delegates that read plain vectors in their models
 * and share one thumbnail cache.
 */
#include "ui/desktop/video_library/video_library_screen.h"

#include "ui/desktop/common/flow_layout.h"

#include "core/async/async.h"
#include "features/auth_onboarding/auth_gate.h"
#include "features/hover_video/hover_video_player_controller.h"
#include "features/hover_video/hover_video_session.h"
#include "features/video_library/video_library_media.h"
#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/desktop/common/fetched_image_cache.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/router/screen_registry.h"
#include "ui/desktop/video_library/video_library_player.h"
#include "ui/desktop/video_library/video_library_share_dialog.h"
#include "ui/responsive/ui_scale.h"

#include <QAbstractListModel>
#include <QPainterPath>
#include <QSet>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QVariantAnimation>
#include <QEasingCurve>
#include <QWheelEvent>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QVBoxLayout>

namespace ferrolyn {

namespace video_library_screen_detail {

// Shown in the left panel and in the error panel on the right, so both sides give the same text on
// a failed load.
const QString kUnableToLoad = QStringLiteral("Unable to load the video library.");
// Used for an empty panel, for a section without rows, and in the main column when no section has
// a visible video.
const QString kNoVideos = QStringLiteral("No videos yet");
const QString kEmptyWatchlist = QStringLiteral(
    "You haven\u2019t saved any videos yet. Add to \u201cMy Watchlist\u201d to build your own playlist.");

// Thumbnails fetched when a row or card is first painted, kept for the view's life
// (at most kMaxImages); a failed or refused address shows the placeholder.
class ThumbnailCache : public QObject {
public:
    static constexpr int kMaxImages = 400;
    ThumbnailCache(HoverVideoCaptionFetcher fetch, std::function<void()> arrived, QObject* parent)
        : QObject(parent), m_fetch(std::move(fetch)),
          m_images(new FetchedImageCache(QSize(320, 180), Qt::KeepAspectRatio, kMaxImages, this))
    {
        // The callback is moved into the connection, which ends with this object. It carries no
        // address, so the receiver has to repaint whatever may show the new image.
        connect(m_images, &FetchedImageCache::arrived, this, [arrived = std::move(arrived)] {
            if (arrived)
                arrived();
        });
    }
    // Null means there is nothing to draw yet or at all, and the delegates then leave their dark
    // box or draw the play icon. They ask again at each paint and use the pointer within that
    // paint, without keeping it.
    const QImage* image(const std::optional<QString>& url)
    {
        if (!url || !isAllowedVideoLibraryMediaUrl(*url))
            return nullptr;
        return m_images->image(*url, m_fetch);
    }

private:
    HoverVideoCaptionFetcher m_fetch;
    FetchedImageCache* m_images;
};

// Fills the box without distorting the image: the size is expanded until both sides cover the box,
// the image is centred, and the rounded clip cuts off what sticks out. A 320 by 180 image in a 48
// by 48 box is drawn at 85 by 48, so about 18 px are lost on each side.
void drawCovered(QPainter* p, const QImage& image, const QRect& box, double radius)
{
    QPainterPath clip;
    clip.addRoundedRect(QRectF(box), radius, radius);
    p->save();
    p->setClipPath(clip);
    const QSize covered = image.size().scaled(box.size(), Qt::KeepAspectRatioByExpanding);
    p->drawImage(QRect(QPoint(box.center().x() - covered.width() / 2, box.center().y() - covered.height() / 2), covered),
                 image);
    // Drops the clip again, since the delegate goes on painting text outside this box with the
    // same painter.
    p->restore();
}

// One section's visible rows; painted by the delegate, so only rows in view cost anything.
class RowModel : public QAbstractListModel {
public:
    // The delegate and the click handler index this vector directly by row. Its length may change
    // only inside reset(), or the view would hold rows that are no longer there.
    std::vector<VideoItem> rows;
    // Key of the highlighted row, empty when the selection lies in another section. sync() writes
    // it without a model reset and then repaints the list itself.
    QString selectedKey;
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.row() < int(rows.size()))
            return rows[std::size_t(index.row())].title;
        return {};
    }
    // The begin and end calls make the view drop its old indexes before the vector is swapped, so
    // a paint cannot ask for a row of the former list.
    void reset(std::vector<VideoItem> next, QString selected)
    {
        beginResetModel();
        rows = std::move(next);
        selectedKey = std::move(selected);
        endResetModel();
    }
};

class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(RowModel* model, ThumbnailCache* thumbnails, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model), m_thumbnails(thumbnails)
    {
    }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override
    {
        // The height of 121 is also used in rebuildSections() to size the list from its row count;
        // the two must change together.
        return {option.rect.width(), 121};
    }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const VideoItem& v = m_model->rows[std::size_t(index.row())];
        const bool selected = v.key() == m_model->selectedKey;
        // Two pixels are left free above and below, which gives a 4 px gap between neighbouring
        // rows. The click handler shrinks the row in the same way before it looks for the share
        // icon.
        const QRect r = option.rect.adjusted(0, 2, 0, -2);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(selected ? QColor(0x3A, 0x3F, 0x47) : QColor(0x23, 0x27, 0x2E));
        p->drawRoundedRect(r, 8, 8);
        QFont title(QStringLiteral("Inter"));
        title.setPixelSize(14);
        title.setBold(true);
        p->setFont(title);
        p->setPen(Qt::white);
        const QString duration = formatVideoDuration(v.duration);
        // The title stops short of the duration: in a row 300 px wide it runs from 12 to 232, and
        // the duration box starts at 235.
        const QRect titleBox(r.left() + 12, r.top() + 8, r.width() - 80, 20);
        p->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, p->fontMetrics().elidedText(v.title, Qt::ElideRight, titleBox.width()));
        QFont small(QStringLiteral("Inter"));
        small.setPixelSize(12);
        p->setFont(small);
        p->setPen(QColor(0xAA, 0xAA, 0xAA));
        p->drawText(QRect(r.right() - 64, r.top() + 8, 52, 20), Qt::AlignRight | Qt::AlignVCenter, duration);
        const QRect thumb(r.left() + 12, r.top() + 36, 48, 48);
        p->setBrush(QColor(0x11, 0x13, 0x17));
        p->drawRoundedRect(thumb, 6, 6);
        if (const QImage* image = m_thumbnails ? m_thumbnails->image(videoLibraryRowThumbnailUrl(v)) : nullptr)
            drawCovered(p, *image, thumb, 6);
        else
            drawSvg(*p, QStringLiteral("assets/video_library/smallWindowVideoPlayButton.svg"),
                    QRectF(thumb.center().x() - 14, thumb.center().y() - 14, 28, 28));
        p->setPen(selected ? Qt::white : QColor(0xAA, 0xAA, 0xAA));
        // The width leaves room for the thumbnail and, when the video can be shared, for the icon.
        // With a 300 px row the caption starts at 71 and is 184 px wide, so it ends at 255, 12 px
        // before the icon at 267. Without the icon it is 32 px wider.
        const QRect captionBox(thumb.right() + 12, thumb.top(), r.width() - 48 - 24 - 12 - (v.canShare() ? 32 : 0), 72);
        p->drawText(captionBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, v.caption.value_or(QString()).trimmed());
        if (v.canShare())
            drawSvg(*p, QStringLiteral("assets/video_library/share-outlined.svg"), shareBox(r));
        p->restore();
    }
    // The one place that knows where the share icon sits. It is static so that the list's click
    // handler can test the same spot that paint() draws; it expects the row already shrunk by 2 px
    // at top and bottom.
    static QRectF shareBox(const QRect& r) { return QRectF(r.right() - 32, r.top() + 40, 20, 20); }

private:
    RowModel* m_model;
    ThumbnailCache* m_thumbnails;
};

// Works like RowModel for the rail, with the key of the playing video and the view counts the
// session has gathered. All three are replaced in one reset, so a card is never painted with
// counts from another list.
class RailModel : public QAbstractListModel {
public:
    void reset(std::vector<VideoItem> next, QString current, QMap<QString, std::int64_t> interacted)
    {
        beginResetModel();
        rows = std::move(next);
        currentKey = std::move(current);
        counts = std::move(interacted);
        endResetModel();
    }
    std::vector<VideoItem> rows;
    QString currentKey;
    // View counts by string key, handed to videoLibraryDisplayViewCount() together with the item
    // to get the number on the card.
    QMap<QString, std::int64_t> counts;
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : int(rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::DisplayRole && index.row() < int(rows.size()))
            return rows[std::size_t(index.row())].title;
        return {};
    }
};

class CardDelegate : public QStyledItemDelegate {
public:
    CardDelegate(RailModel* model, ThumbnailCache* thumbnails, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model), m_thumbnails(thumbnails)
    {
    }
    // The 12 px beyond the card's 152 are the gap to the next card, since paint() fills just the
    // card.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {152 + 12, 172}; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const VideoItem& v = m_model->rows[std::size_t(index.row())];
        // The card is placed at the left of its cell with a fixed size: 112 px of picture on top
        // and 60 px below for the title and the view count.
        const QRect card(option.rect.left(), option.rect.top(), 152, 172);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        p->setPen(Qt::NoPen);
        p->setBrush(QColor(0x23, 0x27, 0x2E));
        p->drawRoundedRect(card, 8, 8);
        const QRect tile(card.left(), card.top(), 152, 112);
        p->setBrush(QColor(0x11, 0x13, 0x17));
        p->drawRoundedRect(tile, 8, 8);
        if (const QImage* image = m_thumbnails ? m_thumbnails->image(videoLibraryPosterUrl(v)) : nullptr)
            drawCovered(p, *image, tile, 8);
        // The card of the video in the player gets a light veil and a dark band with text in place
        // of the play icon.
        if (v.key() == m_model->currentKey) {
            p->fillRect(tile, QColor(255, 255, 255, 40));
            p->fillRect(QRect(tile.left(), tile.bottom() - 34, tile.width(), 34), QColor(0, 0, 0, 150));
            QFont band(QStringLiteral("Syncopate"));
            band.setPixelSize(10);
            band.setBold(true);
            p->setFont(band);
            p->setPen(Qt::white);
            p->drawText(QRect(tile.left(), tile.bottom() - 34, tile.width(), 34), Qt::AlignCenter,
                        QStringLiteral("NOW\nPLAYING"));
        } else {
            drawSvg(*p, QStringLiteral("assets/video_library/smallWindowVideoPlayButton.svg"),
                    QRectF(tile.center().x() - 20.5, tile.center().y() - 20.5, 41, 41));
        }
        QFont text(QStringLiteral("Inter"));
        text.setPixelSize(12);
        p->setFont(text);
        p->setPen(Qt::white);
        const QRect titleBox(card.left() + 8, tile.bottom() + 6, 136, 18);
        p->drawText(titleBox, Qt::AlignLeft | Qt::AlignVCenter, p->fontMetrics().elidedText(v.title, Qt::ElideRight, 136));
        drawSvg(*p, QStringLiteral("assets/video_library/eyeIconVideoViews.svg"), QRectF(card.left() + 8, titleBox.bottom() + 8, 14, 14));
        p->setPen(QColor(0xAA, 0xAA, 0xAA));
        p->drawText(QRect(card.left() + 28, titleBox.bottom() + 4, 120, 22), Qt::AlignLeft | Qt::AlignVCenter,
                    formatVideoViewCount(videoLibraryDisplayViewCount(v, m_model->counts)));
        p->restore();
    }

private:
    RailModel* m_model;
    ThumbnailCache* m_thumbnails;
};

// Makes a label without text; the callers set it afterwards. The size is in pixels, so it does not
// follow the screen's font DPI, and the colour goes into the palette, which leaves the label
// without a style sheet of its own.
QLabel* label(const QString& family, int size, bool bold, const QColor& color, QWidget* parent)
{
    auto* l = new QLabel(parent);
    QFont f(family);
    f.setPixelSize(size);
    f.setBold(bold);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, color);
    l->setPalette(pal);
    return l;
}

// Sets the shape and cursor only; the colours come from stylePill(). The fixed height of 36 fits
// the 18 px corner radius there, which makes the ends half circles.
QPushButton* pillButton(const QString& text, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedHeight(36);
    return b;
}

// Replaces the whole style sheet, so it can be called again to switch a button between the two
// looks. A disabled look is defined for the plain pill alone, which is the one the watch list
// button uses while an update runs.
void stylePill(QPushButton* b, bool highlighted)
{
    b->setStyleSheet(highlighted ? QStringLiteral("QPushButton{background:#E8E8E8;color:#111;border-radius:18px;padding:0 16px;}")
                                 : QStringLiteral("QPushButton{background:#2A2F37;color:#EEE;border-radius:18px;padding:0 16px;}"
                                                  "QPushButton:disabled{color:rgba(238,238,238,110);background:rgba(42,47,55,128);}"));
}

// The lists' own scrollbars: the thumb 6 px thick, at least 40 px long, dark with a thin grey outline.
void styleVideoLibraryScrollBar(QScrollBar* bar)
{
    // The orientation decides which side each rule speaks of. For a vertical bar the three
    // placeholders become width, min-height and height: 6 px wide, a thumb at least 40 px long,
    // and arrow buttons of height 0. For a horizontal bar they are swapped.
    const bool vertical = bar->orientation() == Qt::Vertical;
    bar->setStyleSheet(QStringLiteral("QScrollBar{background:transparent;%1:6px;margin:0;border:none;}"
                                      "QScrollBar::handle{background:#17191D;border:1px solid #6E727A;border-radius:3px;%2:40px;}"
                                      "QScrollBar::add-line,QScrollBar::sub-line{%3:0;border:none;background:transparent;}"
                                      "QScrollBar::add-page,QScrollBar::sub-page{background:transparent;}")
                           .arg(vertical ? QStringLiteral("width") : QStringLiteral("height"),
                                vertical ? QStringLiteral("min-height") : QStringLiteral("min-width"),
                                vertical ? QStringLiteral("height") : QStringLiteral("width")));
}

// A section's header: the label cut with an ellipsis and the chevron, drawn as
// is while expanded and a quarter turn counter-clockwise while collapsed; a
// toggle turns it over 180 ms from `from`.
class VideoLibrarySectionHeaderButton : public QPushButton {
public:
    // Headers are made anew at each rebuild, so the button cannot remember its former state and
    // gets it in `from`. With `from` false and `collapsed` true it starts at 0 and turns to -90
    // degrees. Without `from` it takes its final angle at once and no animation is created.
    VideoLibrarySectionHeaderButton(const QString& title, bool collapsed, std::optional<bool> from, QWidget* parent)
        : QPushButton(title, parent)
    {
        const double target = collapsed ? -90.0 : 0.0;
        setAngle(from ? (*from ? -90.0 : 0.0) : target);
        if (m_angle != target) {
            auto* turn = new QVariantAnimation(this);
            turn->setDuration(180);
            turn->setEasingCurve(QEasingCurve::InOutCubic);
            turn->setStartValue(m_angle);
            turn->setEndValue(target);
            connect(turn, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setAngle(v.toDouble()); });
            // The animation deletes itself at the end; if the header goes first, it is deleted as
            // the header's child.
            turn->start(QAbstractAnimation::DeleteWhenStopped);
        }
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Everything is measured from this inset rectangle. A header 300 px wide gives 4 to 296,
        // the chevron takes 280 to 296, and the text gets 4 to 272, which leaves 8 px between
        // them.
        const QRectF r = QRectF(rect()).adjusted(4, 0, -4, 0);
        const double side = 16;
        const QRectF chevron(r.right() - side, r.center().y() - side / 2, side, side);
        p.setFont(font());
        p.setPen(Qt::white);
        const QRectF textBox(r.left(), r.top(), chevron.left() - 8 - r.left(), r.height());
        p.drawText(textBox, Qt::AlignLeft | Qt::AlignVCenter,
                   QFontMetricsF(font()).elidedText(text(), Qt::ElideRight, textBox.width()));
        // Rotation works about the painter's origin, so the origin is moved to the middle of the
        // chevron and back again. Without the two shifts the icon would swing away from its place.
        // The text is drawn before this and stays level.
        p.translate(chevron.center());
        p.rotate(m_angle);
        p.translate(-chevron.center());
        drawTintedSvg(p, QStringLiteral("assets/video_library/section_chevron.svg"), chevron, Qt::white);
    }

private:
    void setAngle(double angle)
    {
        m_angle = angle;
        // The angle is also set as a dynamic property, so it can be read from outside the class
        // while it turns.
        setProperty("chevronAngle", angle);
        update();
    }
    double m_angle = 0;
};

// A section's rows take the height they need, at most 410 px, and scroll inside it.
QListView* makeRowList(QWidget* parent)
{
    auto* list = new QListView(parent);
    list->setFrameShape(QFrame::NoFrame);
    // Lets Qt measure one row and use its size for the rest, which holds because RowDelegate gives
    // each row the same height.
    list->setUniformItemSizes(true);
    list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    list->setMouseTracking(true);
    styleVideoLibraryScrollBar(list->verticalScrollBar());
    return list;
}

// A section's body opening or closing: its height runs between 0 and
// `fullHeight` over 180 ms; a closed body is hidden at the end, an opened one
// gets its own height limits back.
void animateSectionBody(QWidget* body, int fullHeight, bool closing)
{
    // Read before they are overwritten below, because an opened body needs them back. A row list
    // has equal limits from its fixed height, while an empty section's label has just a minimum.
    const int minimum = body->minimumHeight();
    const int maximum = body->maximumHeight();
    // The minimum has to go first: it wins over a smaller maximum, so a list of fixed height would
    // not shrink at all.
    body->setMinimumHeight(0);
    body->setMaximumHeight(closing ? fullHeight : 0);
    body->setProperty("sectionBodyClosing", closing);
    auto* grow = new QVariantAnimation(body);
    grow->setDuration(180);
    grow->setEasingCurve(QEasingCurve::InOutCubic);
    grow->setStartValue(closing ? fullHeight : 0);
    grow->setEndValue(closing ? 0 : fullHeight);
    // Moving the maximum is what changes the height. The body is the connection's context and the
    // animation's parent, so a rebuild that deletes the body halfway through ends both.
    QObject::connect(grow, &QVariantAnimation::valueChanged, body,
                     [body](const QVariant& v) { body->setMaximumHeight(v.toInt()); });
    QObject::connect(grow, &QVariantAnimation::finished, body, [body, closing, minimum, maximum] {
        if (closing) {
            // The closed body is hidden but stays in the layout with its height at 0; the next
            // rebuild takes it out and deletes it.
            body->hide();
            return;
        }
        // Without this the body would stay capped at the animated height for good.
        body->setMinimumHeight(minimum);
        body->setMaximumHeight(maximum);
    });
    grow->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace video_library_screen_detail

namespace vls_screen = video_library_screen_detail;

double videoLibraryLeftPanelWidth(double viewportWidth, double viewWidth)
{
    // The window's width picks the share and the view's own width is what it is taken of. A
    // viewport of 1600 with a view of 1500 gives 354.15, while exactly 1400 for both still uses
    // the smaller share and gives 294.
    return viewWidth * (viewportWidth > 1400 ? 0.2361 : 0.21);
}

// Gives the largest 16:9 box that fits the width and the height left after `reserved`, but at
// least 180 high where the width allows it. In fullscreen the width alone counts, so the box may
// be taller than the view.
QSizeF videoLibraryPlayerBox(double w, double height, double reserved, bool fullscreen)
{
    if (fullscreen)
        return {w, w * 9.0 / 16.0};
    // Both sides are measured in units of 16 by 9 and the smaller count wins. With w 1200, height
    // 800 and 227 reserved this is min(75, 63.67), so h is 573 and the box about 1019 wide.
    double h = 9.0 * std::min(w / 16.0, (height - reserved) / 9.0);
    // Negative when the reserved part is taller than the view, as with long texts in a low window.
    // It then goes on to the minimum below.
    if (h < 0)
        h = 0;
    if (h < 180)
        h = 180;
    // The minimum may have made the box too wide, so the width has the last word. With w 240 the
    // height of 135 is raised to 180, which would need 320, and the result goes back to 240 by
    // 135.
    if (h * 16.0 / 9.0 > w)
        return {w, w * 9.0 / 16.0};
    return {h * 16.0 / 9.0, h};
}

// Creates the widgets once, then connects them, then starts watching the two notifiers, and calls
// sync() last because it reads both m_data and m_session. Later changes show, hide or refill these
// widgets; the section rows, the pills, the player and the share dialog are made on demand.
VideoLibraryView::VideoLibraryView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
    using namespace vls_screen;
    setObjectName(QStringLiteral("videoLibraryView"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0x16, 0x19, 0x1E));
    setPalette(pal);

    m_left = new QWidget(this);
    m_left->setObjectName(QStringLiteral("videoLibraryLeftPanel"));
    auto* leftColumn = new QVBoxLayout(m_left);
    leftColumn->setContentsMargins(16, 16, 8, 16);
    auto* heading = label(QStringLiteral("Syncopate"), 18, true, Qt::white, m_left);
    heading->setText(QStringLiteral("VIDEO LIBRARY"));
    leftColumn->addWidget(heading);
    m_leftMessage = label(QStringLiteral("Inter"), 14, false, QColor(0xCC, 0xCC, 0xCC), m_left);
    m_leftMessage->setObjectName(QStringLiteral("videoLibraryLeftMessage"));
    m_leftMessage->setAlignment(Qt::AlignCenter);
    m_leftMessage->setWordWrap(true);
    leftColumn->addWidget(m_leftMessage);
    m_leftRetry = pillButton(QStringLiteral("Retry"), m_left);
    stylePill(m_leftRetry, false);
    leftColumn->addWidget(m_leftRetry, 0, Qt::AlignHCenter);
    m_sectionsScroll = new QScrollArea(m_left);
    m_sectionsScroll->setFrameShape(QFrame::NoFrame);
    m_sectionsScroll->setWidgetResizable(true);
    m_sectionsScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    styleVideoLibraryScrollBar(m_sectionsScroll->verticalScrollBar());
    m_sectionsBox = new QWidget;
    m_sectionsBox->setAutoFillBackground(false);
    m_sectionsLayout = new QVBoxLayout(m_sectionsBox);
    m_sectionsLayout->setContentsMargins(0, 8, 0, 8);
    // The scroll area takes ownership of the box, which was created without a parent. Its layout
    // must be in place before this call for the contents to be shown.
    m_sectionsScroll->setWidget(m_sectionsBox);
    m_sectionsScroll->viewport()->setAutoFillBackground(false);
    leftColumn->addWidget(m_sectionsScroll, 1);

    m_main = new QWidget(this);
    m_main->setObjectName(QStringLiteral("videoLibraryMainPanel"));
    auto* mainColumn = new QVBoxLayout(m_main);
    mainColumn->setContentsMargins(0, 16, 16, 0);
    auto* topRow = new QHBoxLayout;
    m_search = new QLineEdit(m_main);
    m_search->setObjectName(QStringLiteral("videoLibrarySearch"));
    m_search->setPlaceholderText(QStringLiteral("Search Entire Video Library"));
    m_search->setFixedSize(314, 36);
    m_search->setStyleSheet(QStringLiteral("QLineEdit{background:#2A2F37;color:white;border-radius:18px;padding:0 14px;}"));
    topRow->addWidget(m_search, 0, Qt::AlignTop);
    topRow->addSpacing(12);
    // Each pill keeps its whole label; the pills that do not fit on the line
    // go on to the next one, so every section stays in sight.
    m_pillScroll = new QScrollArea(m_main);
    m_pillScroll->setObjectName(QStringLiteral("videoLibraryPillScroll"));
    m_pillScroll->setFrameShape(QFrame::NoFrame);
    m_pillScroll->setWidgetResizable(true);
    m_pillScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pillScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Room for one line of 36 px pills and the layout's bottom margin of 10. fitPillRows()
    // replaces this once the width is known.
    m_pillScroll->setFixedHeight(36 + 10);
    // The number of pill lines depends on this area's width, so eventFilter() listens for its
    // resizes and fits the height again.
    m_pillScroll->installEventFilter(this);
    m_pillRow = new QWidget;
    m_pillRow->setAutoFillBackground(false);
    // The section pills keep their whole labels and go on to another line when the width runs out.
    m_pillLayout = new FlowLayout(m_pillRow, FlowLayout::Options{10, true, 0});
    m_pillLayout->setContentsMargins(0, 0, 0, 10);
    m_pillScroll->setWidget(m_pillRow);
    m_pillScroll->viewport()->setAutoFillBackground(false);
    topRow->addWidget(m_pillScroll, 1, Qt::AlignTop);
    mainColumn->addLayout(topRow);

    m_mainScroll = new QScrollArea(m_main);
    m_mainScroll->setFrameShape(QFrame::NoFrame);
    m_mainScroll->setWidgetResizable(true);
    m_mainScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_mainBox = new QWidget;
    auto* box = new QVBoxLayout(m_mainBox);
    box->setContentsMargins(24, 16, 24, 24);
    m_empty = label(QStringLiteral("Inter"), 16, false, QColor(0xCC, 0xCC, 0xCC), m_mainBox);
    m_empty->setObjectName(QStringLiteral("videoLibraryEmptySelection"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setContentsMargins(0, 80, 0, 80);
    box->addWidget(m_empty);
    m_title = label(QStringLiteral("Inter"), 18, true, Qt::white, m_mainBox);
    m_title->setObjectName(QStringLiteral("videoLibraryTitle"));
    m_title->setWordWrap(true);
    box->addWidget(m_title);
    m_caption = label(QStringLiteral("Inter"), 12, false, QColor(0xBB, 0xBB, 0xBB), m_mainBox);
    m_caption->setWordWrap(true);
    box->addWidget(m_caption);
    // Keeps the player's place in the column. syncMain() creates and deletes the player inside it,
    // and the labels around it need not be touched.
    m_playerBox = new QWidget(m_mainBox);
    new QHBoxLayout(m_playerBox);
    m_playerBox->layout()->setContentsMargins(0, 8, 0, 8);
    box->addWidget(m_playerBox);
    m_description = label(QStringLiteral("Inter"), 14, false, QColor(0xDD, 0xDD, 0xDD), m_mainBox);
    m_description->setWordWrap(true);
    box->addWidget(m_description);
    auto* actions = new QHBoxLayout;
    actions->addStretch(1);
    m_watchButton = pillButton(QStringLiteral("Add to My Watchlist"), m_mainBox);
    m_watchButton->setObjectName(QStringLiteral("videoLibraryWatchlist"));
    m_shareButton = pillButton(QStringLiteral("Share Video"), m_mainBox);
    m_shareButton->setObjectName(QStringLiteral("videoLibraryShareVideo"));
    stylePill(m_watchButton, false);
    stylePill(m_shareButton, false);
    actions->addWidget(m_watchButton);
    actions->addSpacing(10);
    actions->addWidget(m_shareButton);
    box->addLayout(actions);
    m_railTitle = label(QStringLiteral("Syncopate"), 14, true, Qt::white, m_mainBox);
    box->addWidget(m_railTitle);
    m_rail = new QListView(m_mainBox);
    m_rail->setObjectName(QStringLiteral("videoLibraryRail"));
    m_rail->setFlow(QListView::LeftToRight);
    m_rail->setWrapping(false);
    m_rail->setUniformItemSizes(true);
    m_rail->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_rail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The cards are 172 high, which leaves 14 px for the 6 px scrollbar beneath them.
    m_rail->setFixedHeight(186);
    m_rail->setFrameShape(QFrame::NoFrame);
    m_rail->setStyleSheet(QStringLiteral("QListView{background:transparent;}"));
    styleVideoLibraryScrollBar(m_rail->horizontalScrollBar());
    // The rail answers only to sideways scrolling; a vertical wheel scrolls the column.
    m_rail->viewport()->installEventFilter(this);
    auto* railModel = new RailModel;
    // setModel() does not take ownership, so the rail is made the parent and the model is deleted
    // with it.
    railModel->setParent(m_rail);
    m_rail->setModel(railModel);
    // A finished download repaints the row lists and the rail, because the callback does not say
    // whose image came. The delegates then find it in the cache. Lists already deleted by a
    // rebuild are skipped through their guarded pointers.
    m_thumbnails = new ThumbnailCache(container.read(hoverVideoCaptionFetcherProvider), [this] {
        for (const auto& list : m_lists)
            if (list)
                list->viewport()->update();
        m_rail->viewport()->update();
    }, this);
    m_rail->setItemDelegate(new CardDelegate(railModel, static_cast<ThumbnailCache*>(m_thumbnails), m_rail));
    box->addWidget(m_rail);
    box->addStretch(1);
    m_mainScroll->setWidget(m_mainBox);
    mainColumn->addWidget(m_mainScroll, 1);

    // Shares the column with the scroll area. sync() shows exactly one of the two, depending on
    // whether loading failed.
    m_mainError = new QWidget(m_main);
    auto* errorColumn = new QVBoxLayout(m_mainError);
    auto* errorText = label(QStringLiteral("Inter"), 16, false, QColor(0xCC, 0xCC, 0xCC), m_mainError);
    errorText->setText(vls_screen::kUnableToLoad);
    errorText->setAlignment(Qt::AlignCenter);
    auto* mainRetry = pillButton(QStringLiteral("Retry"), m_mainError);
    mainRetry->setObjectName(QStringLiteral("videoLibraryMainRetry"));
    stylePill(mainRetry, false);
    errorColumn->addStretch(1);
    errorColumn->addWidget(errorText);
    errorColumn->addWidget(mainRetry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    mainColumn->addWidget(m_mainError, 1);

    auto retry = [this] {
        if (m_container)
            launchDetached(QStringLiteral("video library retry"), m_container->read(videoLibraryDataProvider).retry());
    };
    connect(m_leftRetry, &QPushButton::clicked, this, retry);
    connect(mainRetry, &QPushButton::clicked, this, retry);
    // textEdited is sent for the user's typing and not for setText(), so when sync() writes the
    // session's text into the field it does not come back here as a new search.
    connect(m_search, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (m_container)
            m_container->read(videoLibrarySessionProvider).setSearchText(text);
    });
    connect(m_watchButton, &QPushButton::clicked, this, [this] {
        if (!m_container || !m_lastShown)
            return;
        auto& data = m_container->read(videoLibraryDataProvider);
        // Membership is looked up at the moment of the click, not read from the button's text. The
        // request is then for the opposite: a video in the watch list is taken out, another is
        // added.
        const bool member = data.state().hasData() && watchlistContainsVideo(data.state().data->panel, *m_lastShown);
        launchDetached(QStringLiteral("video library watch list"), data.toggleWatchlist(!member, m_lastShown->key()));
    });
    connect(m_shareButton, &QPushButton::clicked, this, [this] {
        if (m_container && m_lastShown)
            m_container->read(videoLibrarySessionProvider).openShare(*m_lastShown);
    });
    // A click in the rail keeps the current section and changes just the video, since the cards
    // belong to that section.
    connect(m_rail, &QListView::clicked, this, [this, railModel](const QModelIndex& index) {
        if (!m_container || index.row() >= int(railModel->rows.size()))
            return;
        auto& session = m_container->read(videoLibrarySessionProvider);
        session.selectVideo(session.state().selectedSection, railModel->rows[std::size_t(index.row())]);
    });

    m_scale = new ScaleBinding(this, [this] { layoutColumns(); });
    // The selection is put right before sync(), so the main column does not draw a video from the
    // former panel. The session's own changed signal is tied to sync() as well, so one data change
    // may run it more than once; it has to give the same result each time.
    m_data = container.watch(videoLibraryDataProvider.key(), [this](VideoLibraryDataNotifier& n) {
        connect(&n, &NotifierBase::changed, this, [this] {
            // Keep the selection valid after every change that carries data.
            if (m_container && m_container->read(videoLibraryDataProvider).state().hasData()) {
                // A copy, so the two session calls work on one unchanged panel even if the
                // provider's state moves on while they run.
                const VideoPanel panel = m_container->read(videoLibraryDataProvider).state().data->panel;
                auto& session = m_container->read(videoLibrarySessionProvider);
                session.refreshSelectedVideoFromPanel(panel);
                session.ensureDefaultSelection(panel);
            }
            sync();
        });
    });
    m_session = container.watch(videoLibrarySessionProvider.key(), [this](VideoLibrarySessionNotifier& n) {
        // Stops a second connection if this callback runs again for the same notifier, which would
        // double each sync. Qt supports this flag for member functions but not for lambdas.
        connect(&n, &NotifierBase::changed, this, &VideoLibraryView::sync, Qt::UniqueConnection);
    });
    // Data that was loaded before this view was made sends no signal, so the steps of the data
    // handler are done once by hand.
    if (m_data->state().hasData()) {
        const VideoPanel panel = m_data->state().data->panel;
        m_session->refreshSelectedVideoFromPanel(panel);
        m_session->ensureDefaultSelection(panel);
    }
    sync();
}

VideoLibraryView::~VideoLibraryView() = default;

QList<QPushButton*> VideoLibraryView::sectionHeaders() const
{
    QList<QPushButton*> out;
    for (const auto& h : m_headers)
        if (h)
            out.push_back(h);
    return out;
}

// Holds the lists of open sections that have rows. Collapsed sections, those showing a message and
// a body that is just closing have no entry.
QList<QListView*> VideoLibraryView::sectionLists() const
{
    QList<QListView*> out;
    for (const auto& l : m_lists)
        if (l)
            out.push_back(l);
    return out;
}

// Empties the left column and fills it again from the panel. It reads library.data without a
// check, so it may be called only while there is data; sync() sees to that.
void VideoLibraryView::rebuildSections()
{
    using namespace vls_screen;
    const auto& library = m_data->state();
    const auto& session = m_session->state();
    // A rebuild (a new count, a patch, a search) keeps where the user had scrolled.
    const int outerScroll = m_sectionsScroll->verticalScrollBar()->value();
    QHash<QString, int> listScroll;
    for (const auto& list : m_lists)
        if (list)
            listScroll.insert(list->property("sectionKey").toString(), list->verticalScrollBar()->value());
    // takeAt() hands the layout item over to the caller, so it is deleted here, apart from the
    // widget it held. Spacers have no widget and need the item's deletion alone.
    while (auto* item = m_sectionsLayout->takeAt(0)) {
        if (auto* w = item->widget()) {
            // A row list may be the sender of the click that got here: it goes on the next turn.
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    m_headers.clear();
    m_lists.clear();
    // The sorted rows are kept between rebuilds, so typing in the search field filters them
    // without sorting again. They are made anew for a changed panel, and also after a toggle,
    // which clears m_sectionsBuilt. The test must come before m_shownPanel is overwritten.
    if (!m_sectionsBuilt || m_shownPanel != library.data->panel) {
        m_sorted.clear();
        for (const auto& section : library.data->panel)
            m_sorted.emplace_back(section.key, visibleVideoLibraryItems(section.key, section.videos));
    }
    // From here the m_shown fields record what the left column displays. sync() compares the next
    // state with them to choose between a rebuild and a repaint.
    m_shownPanel = library.data->panel;
    m_shownSearch = session.searchText;
    m_shownSection = session.selectedSection;
    m_shownKey = session.selectedVideo ? session.selectedVideo->key() : QString();
    const auto labels = videoLibrarySectionLabelsOf(library);
    for (const auto& section : m_shownPanel) {
        // Sections start open. What the user closed is remembered in the view alone, so it
        // survives a rebuild but not a new view.
        const bool collapsed = m_collapsed.value(section.key, false);
        // Set for the section whose header was just clicked, as the opposite of its present state.
        // The others get nothing and appear without animation.
        const std::optional<bool> wasCollapsed =
            m_toggledKey == section.key ? std::optional<bool>(!collapsed) : std::nullopt;
        auto* header = new VideoLibrarySectionHeaderButton(videoLibrarySectionTitle(section.key, labels), collapsed,
                                                           wasCollapsed, m_sectionsBox);
        header->setObjectName(QStringLiteral("videoLibrarySectionHeader"));
        header->setFixedHeight(40);
        header->setCursor(Qt::PointingHandCursor);
        header->setStyleSheet(QStringLiteral("QPushButton{text-align:left;color:white;background:transparent;border:none;"
                                             "font-family:Syncopate;font-weight:bold;font-size:13px;}"));
        // A copy for the click handlers, because `section` refers into m_shownPanel, which the
        // next rebuild replaces.
        const QString key = section.key;
        connect(header, &QPushButton::clicked, this, [this, key] {
            m_collapsed[key] = !m_collapsed.value(key, false);
            m_toggledKey = key;
            // A toggle changes neither the panel nor the search text, so without this sync() would
            // see nothing to rebuild.
            m_sectionsBuilt = false;
            sync();
        });
        m_sectionsLayout->addWidget(header);
        m_headers.push_back(header);
        // The body of the section just toggled opens or closes over 180 ms.
        const bool toggled = wasCollapsed.has_value();
        // A closed section needs no rows. One that was just closed still gets its body this once,
        // so that there is something to shrink.
        if (collapsed && !toggled)
            continue;
        // The same as visibleVideoLibraryItems with the search: the order is kept, the titles filtered.
        std::vector<VideoItem> rows;
        // Blanks at the ends do not count: " boat " finds titles with "boat" in upper or lower
        // case, and a search of blanks alone keeps the full list.
        const QString needle = session.searchText.trimmed();
        // Inside this loop `key` is the key of the sorted entry and hides the copy made above,
        // which the click handler captures after the loop.
        for (const auto& [key, sorted] : m_sorted) {
            if (key != section.key)
                continue;
            for (const auto& v : sorted)
                if (needle.isEmpty() || v.title.contains(needle, Qt::CaseInsensitive))
                    rows.push_back(v);
        }
        if (rows.empty()) {
            const bool watch = section.key == kVideoLibraryWatchListKey;
            auto* empty = label(QStringLiteral("Inter"), 13, false, QColor(0xAA, 0xAA, 0xAA), m_sectionsBox);
            empty->setObjectName(QStringLiteral("videoLibrarySectionEmpty"));
            empty->setText(watch ? kEmptyWatchlist : kNoVideos);
            empty->setWordWrap(true);
            empty->setAlignment(watch ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
            // The watch list message takes the height of one video row, the other message a lower
            // line.
            empty->setMinimumHeight(watch ? 121 : 48);
            m_sectionsLayout->addWidget(empty);
            if (toggled)
                animateSectionBody(empty, std::max(empty->minimumHeight(), empty->sizeHint().height()), collapsed);
            continue;
        }
        auto* list = makeRowList(m_sectionsBox);
        list->setObjectName(QStringLiteral("videoLibrarySectionRows"));
        // Ties the list to its section. It is read when the scroll position is saved and restored
        // and when sync() moves the highlight.
        list->setProperty("sectionKey", section.key);
        auto* model = new RowModel;
        model->setParent(list);
        // A video can stand in two sections, such as the watch list and its own. Just the list of
        // the selected section gets the key, so a single row is highlighted.
        const bool here = session.selectedSection == section.key;
        model->reset(std::move(rows), here ? m_shownKey : QString());
        list->setModel(model);
        list->setItemDelegate(new RowDelegate(model, static_cast<ThumbnailCache*>(m_thumbnails), list));
        // Counted from the model, since `rows` has been moved away by now. Three rows give 363 px;
        // four would need 484 and are cut to 410, so the list scrolls.
        list->setFixedHeight(std::min<int>(410, int(model->rows.size()) * 121));
        connect(list, &QListView::clicked, this, [this, model, key](const QModelIndex& index) {
            if (!m_container || index.row() >= int(model->rows.size()))
                return;
            const VideoItem v = model->rows[std::size_t(index.row())];
            auto* view = qobject_cast<QListView*>(sender());
            const QRect r = view ? view->visualRect(index) : QRect();
            // The clicked signal carries an index but no position, so the cursor is read and
            // mapped into the list to tell a click on the icon from one on the row.
            const QPoint at = view ? view->viewport()->mapFromGlobal(QCursor::pos()) : QPoint();
            // The row is shrunk by 2 px as in paint() to get the same icon box, which is then
            // grown by 6 px on each side to a target of 32 by 32. For a video that cannot be
            // shared this spot selects the row like the rest of it.
            if (v.canShare() && RowDelegate::shareBox(r.adjusted(0, 2, 0, -2)).adjusted(-6, -6, 6, 6).contains(at)) {
                m_container->read(videoLibrarySessionProvider).openShare(v);
                return;
            }
            m_container->read(videoLibrarySessionProvider).selectVideo(key, v);
        });
        m_sectionsLayout->addWidget(list);
        // The fixed height set above is both limits of the list, so its maximum is the full height
        // to open to or close from.
        if (toggled)
            animateSectionBody(list, list->maximumHeight(), collapsed);
        // A closing body is on its way out: it is not one of the section's lists.
        if (!collapsed)
            m_lists.push_back(list);
    }
    // Takes up the spare height, so a few sections stay at the top instead of spreading out.
    m_sectionsLayout->addStretch(1);
    m_sectionsBuilt = true;
    // The toggle has been played. If the key stayed, the next rebuild, say for a search, would run
    // the same animation again.
    m_toggledKey.reset();
    // Restored once the new rows are laid out (their ranges are empty until then).
    const QPointer<QScrollArea> scroll(m_sectionsScroll);
    // Guarded pointers, because another rebuild may delete these lists before the timer fires. A
    // section that had no list before starts at the top.
    const QList<QPointer<QListView>> lists = m_lists;
    QTimer::singleShot(0, this, [scroll, outerScroll, lists, listScroll] {
        for (const auto& list : lists)
            if (list)
                list->verticalScrollBar()->setValue(listScroll.value(list->property("sectionKey").toString(), 0));
        if (scroll)
            scroll->verticalScrollBar()->setValue(outerScroll);
    });
}

// Throws the pills away and makes them again at each sync with data, which also moves the
// highlight to the selected section.
void VideoLibraryView::rebuildPills()
{
    using namespace vls_screen;
    const auto& library = m_data->state();
    const auto& session = m_session->state();
    for (auto* pill : m_pills) {
        // Taken out of the layout at once, since deleteLater() leaves the pill alive until the
        // event loop runs and fitPillRows() would still count it. The pill may also be the one
        // whose click led here.
        m_pillLayout->removeWidget(pill);
        pill->hide();
        pill->deleteLater();
    }
    m_pills.clear();
    if (!library.hasData())
        return;
    const auto labels = videoLibrarySectionLabelsOf(library);
    for (const auto& key : videoLibrarySectionPills(library.data->panel)) {
        auto* pill = pillButton(videoLibrarySectionTitle(key, labels), m_pillRow);
        pill->setObjectName(QStringLiteral("videoLibraryPill"));
        stylePill(pill, session.selectedSection == key);
        // The style sheet's padding enters the size hint once the button is polished. Without this
        // the minimum width below could be too small and cut the label.
        pill->ensurePolished();
        pill->setMinimumWidth(pill->sizeHint().width());
        connect(pill, &QPushButton::clicked, this, [this, key] {
            if (!m_container)
                return;
            // The panel is read at the click, so the section is chosen from the present data and
            // not from what was there when the pill was made.
            const auto& state = m_container->read(videoLibraryDataProvider).state();
            if (state.hasData())
                m_container->read(videoLibrarySessionProvider).selectSection(key, state.data->panel);
        });
        m_pillLayout->addWidget(pill);
        m_pills.push_back(pill);
    }
    fitPillRows();
}

// Sets the pill area's height to what its lines need at the present width. It changes the height
// alone, so the resize it causes finds the same width and the same result, and the calls come to
// rest.
void VideoLibraryView::fitPillRows()
{
    const int width = m_pillScroll->width();
    if (width <= 0)
        return;
    const QMargins m = m_pillLayout->contentsMargins();
    // This is a height in pixels, not a count of lines. The margins are taken off the width before
    // the question and added to the height after it: an answer of 36 gives 36 + 0 + 10, or 46.
    const int rows = m_pillLayout->heightForWidth(width - m.left() - m.right());
    m_pillScroll->setFixedHeight(std::max(36, rows) + m.top() + m.bottom());
}

// Brings the whole view in line with the two states and can be called at any time. While loading
// there is neither data nor a failure, and the left panel then shows just its heading.
void VideoLibraryView::sync()
{
    using namespace vls_screen;
    if (!m_container)
        return;
    const auto& library = m_data->state();
    const auto& session = m_session->state();
    const bool failed = library.phase == VideoLibraryState::Phase::error;
    const bool data = library.hasData();
    // One label serves two cases: a failed load, which also gets the Retry button, and a library
    // that loaded without sections.
    m_leftMessage->setVisible(failed || (data && library.data->panel.empty()));
    m_leftMessage->setText(failed ? kUnableToLoad : kNoVideos);
    m_leftRetry->setVisible(failed);
    m_sectionsScroll->setVisible(data && !library.data->panel.empty());
    m_mainError->setVisible(failed);
    m_mainScroll->setVisible(!failed);
    m_pillScroll->setVisible(data);
    m_search->setVisible(!failed);
    if (data) {
        const QString key = session.selectedVideo ? session.selectedVideo->key() : QString();
        // The rows depend on the panel, the search and the open sections, so a change in any of
        // these means a full rebuild. The first sync with data comes this way too, as nothing is
        // built yet.
        if (!m_sectionsBuilt || m_shownPanel != library.data->panel || m_shownSearch != session.searchText) {
            rebuildSections();
        } else if (m_shownSection != session.selectedSection || m_shownKey != key) {
            // Only the highlight moves: the rows stay.
            m_shownSection = session.selectedSection;
            m_shownKey = key;
            for (const auto& list : m_lists) {
                if (!list)
                    continue;
                // The key is written past the model's reset, which keeps the list and its scroll
                // position. The model sends no signal for it, so the repaint below is what makes
                // it visible.
                auto* model = static_cast<RowModel*>(list->model());
                const bool here = session.selectedSection == list->property("sectionKey").toString();
                model->selectedKey = here ? key : QString();
                list->viewport()->update();
            }
        }
        rebuildPills();
    }
    // Left alone when the texts agree, as they do when the session took over what the user just
    // typed. Writing it anyway would throw the cursor to the end in the middle of an edit.
    if (m_search->text() != session.searchText) {
        m_search->setText(session.searchText);
        m_search->setCursorPosition(int(session.searchText.size()));
    }
    syncMain();
    // The share overlay follows the session's target.
    if (session.shareTarget && data) {
        // The dialog stays as it is while the target is the same, so unrelated changes do not
        // close it or start it again. Another target gets a new dialog.
        if (!m_share || m_share->target() != *session.shareTarget) {
            delete m_share;
            // The callback holds a guarded pointer to the container and not the view, and does
            // nothing once the container is gone.
            QPointer<ProviderContainer> c = m_container;
            m_share = new VideoLibraryShareDialog(*m_container, *session.shareTarget, [c] {
                if (c)
                    c->read(videoLibrarySessionProvider).closeShare();
            }, this);
            m_share->setGeometry(rect());
            m_share->show();
            m_share->raise();
        }
    } else if (m_share) {
        // Hidden at once but deleted on the next turn of the event loop, because the dialog's own
        // close callback may be what led here.
        m_share->hide();
        m_share->deleteLater();
        m_share = nullptr;
    }
}

// Fills the main column from the selected video and hands the player its inputs. The texts are set
// before the player is sized, because its height is what they leave over.
void VideoLibraryView::syncMain()
{
    using namespace vls_screen;
    const auto& library = m_data->state();
    const auto& session = m_session->state();
    const auto shown = transformedSelectedVideo(library, session);
    const bool data = library.hasData();
    const bool hasVideo = data && shown.has_value();
    // Decides between two hints when no video is selected: choose one, or there are none to choose
    // from.
    bool anyVisible = false;
    if (data) {
        for (const auto& s : library.data->panel)
            anyVisible = anyVisible || firstVisibleVideoInSection(s.key, s.videos).has_value();
    }
    m_empty->setVisible(data && !hasVideo);
    m_empty->setText(anyVisible ? QStringLiteral("Please select a video to play") : kNoVideos);
    for (QWidget* w : std::initializer_list<QWidget*>{m_title, m_caption, m_playerBox, m_watchButton})
        w->setVisible(hasVideo);
    m_shareButton->setVisible(hasVideo && shown->canShare());
    m_railTitle->setVisible(hasVideo && session.selectedSection.has_value());
    m_rail->setVisible(hasVideo && session.selectedSection.has_value());
    if (!hasVideo) {
        m_description->hide();
        // Without a video the player is deleted, not merely hidden with its box, so nothing plays
        // on unseen.
        if (m_player) {
            delete m_player;
            m_player = nullptr;
        }
        // Clears what the watch list and share buttons act on. It also makes the same video count
        // as a new view when it is selected again.
        m_lastShown.reset();
        return;
    }
    m_title->setText(shown->title);
    const QString caption = shown->caption.value_or(QString());
    // One space stands in for a blank caption, so the label does not hold an empty text, which
    // sizePlayer() would take as height 0.
    m_caption->setText(caption.trimmed().isEmpty() ? QStringLiteral(" ") : caption);
    const QString description = shown->description.value_or(QString()).trimmed();
    m_description->setText(description);
    m_description->setVisible(!description.isEmpty());
    const bool inWatchList = watchlistContainsVideo(library.data->panel, *shown);
    m_watchButton->setIcon(QIcon());
    m_watchButton->setText((inWatchList ? QStringLiteral("\u2212  ") : QStringLiteral("+  ")) + QStringLiteral("Add to My Watchlist"));
    // No second toggle can be sent while one is under way.
    m_watchButton->setEnabled(!session.watchlistUpdating);

    VideoLibraryPlayer::Inputs in;
    in.videoId = shown->key();
    in.videoUrl = shown->videoS3Url;
    in.posterUrl = videoLibraryPosterUrl(*shown);
    in.subtitleUrl = shown->subtitleS3Url;
    in.startPositionMs = session.seekTimeMs;
    // While picture-in-picture has the video, this player is told so and loses its pop-out and
    // fullscreen buttons, and onPopOut below stays unset.
    in.handedToPip = session.showPip;
    in.showPopOutButton = !session.showPip;
    in.hideFullscreenButton = session.showPip;
    // The callbacks are kept by the player, so they capture this guarded pointer by value and
    // check it when they run.
    QPointer<ProviderContainer> c = m_container;
    if (!session.showPip) {
        in.onPopOut = [c](std::int64_t position) {
            // Help mode and picture-in-picture exclude each other.
            if (!c || c->read(hoverVideoSessionProvider).state().enabled)
                return;
            c->read(videoLibrarySessionProvider).openPip(position);
        };
    }
    in.onFullscreenChanged = [c](bool fullscreen) {
        if (c)
            c->read(videoLibrarySessionProvider).setVideoFullscreen(fullscreen);
    };
    // Another video gets a new player, so nothing of the former one carries over. For the same
    // video the widget stays and takes the new inputs, so a sync for a search or a share does not
    // replace a running player.
    if (m_player && m_player->inputs().videoId != in.videoId) {
        delete m_player;
        m_player = nullptr;
    }
    if (!m_player) {
        m_player = new VideoLibraryPlayer(*m_container, in, m_playerBox);
        m_playerBox->layout()->addWidget(m_player);
    } else {
        m_player->setInputs(in);
    }
    sizePlayer();

    auto* railModel = static_cast<RailModel*>(m_rail->model());
    // The section may have left the panel; the rail is then emptied and keeps just its title.
    const auto* section = findPanelSection(library.data->panel, *session.selectedSection);
    railModel->reset(section ? visibleVideoLibraryItems(*session.selectedSection, section->videos) : std::vector<VideoItem>{},
                     shown->key(), session.interactedViewCounts);
    m_railTitle->setText(videoLibrarySectionTitle(*session.selectedSection, videoLibrarySectionLabelsOf(library)));

    // A view is reported each time the shown video changes.
    if (!m_lastShown || !(*m_lastShown == *shown)) {
        // Stored before the view is reported, so the buttons, and any sync() that the report sets
        // off, already see this video as the one shown.
        m_lastShown = shown;
        launchDetached(QStringLiteral("video library view count"),
                       m_container->read(videoLibraryDataProvider).recordViewCountForSelection(*shown));
    }
}

// Gives the player a fixed size from the space in the scroll area. It runs after the texts change
// and after the view is laid out, as both alter the result; without a player there is nothing to
// do.
void VideoLibraryView::sizePlayer()
{
    if (!m_player)
        return;
    // The 48 are the column's side margins of 24 each. The viewport is used and not the scroll
    // area itself, so the width of a visible scrollbar is already taken off.
    const double w = std::max(0, m_mainScroll->viewport()->width() - 48);
    const double H = m_mainScroll->viewport()->height();
    const int textWidth = int(w);
    // Measures the wrapped text itself, since the labels may not have been laid out yet when
    // syncMain() calls this. The 10000 is just a height no text should reach.
    auto textHeight = [textWidth](const QLabel* l) {
        return l->text().isEmpty() ? 0 : l->fontMetrics().boundingRect(QRect(0, 0, textWidth, 10000), Qt::TextWordWrap, l->text()).height();
    };
    // With a title of 22, a caption of 15 and a description of 34 this is 22 + 15 + 34 + 16 + 127,
    // or 214. In a view 700 high that leaves 486, so the player becomes 864 by 486 if the width
    // allows. A missing description also drops its 16 px.
    const double reserved = textHeight(m_title) + textHeight(m_caption)
                            + (m_description->text().isEmpty() ? 0 : textHeight(m_description) + 16) + 127;
    const QSizeF box = videoLibraryPlayerBox(w, H, reserved, m_session->state().isVideoFullscreen);
    m_player->setFixedSize(box.toSize());
}

// The view has no layout of its own, so the two panels are placed by hand here, on a resize and
// when the scale binding calls.
void VideoLibraryView::layoutColumns()
{
    const auto metrics = DesktopLayoutScope::maybeOf(this);
    // Outside a layout scope the view's own width stands in for the window's, with a gap of 16.
    const double viewport = metrics ? metrics->viewportWidth : width();
    const double gap = metrics ? metrics->gapWidth : 16;
    const int leftWidth = qRound(videoLibraryLeftPanelWidth(viewport, width()));
    m_left->setGeometry(0, 0, leftWidth, height());
    // With a viewport of 1600, a view of 1500 and a gap of 20 the left panel is 354 wide, and this
    // one starts at 374 and gets 1126. In a very narrow view the width stops at 0 and does not
    // turn negative.
    m_main->setGeometry(leftWidth + qRound(gap), 0, qMax(0, width() - leftWidth - qRound(gap)), height());
    if (m_share)
        m_share->setGeometry(rect());
    // Comes last, because it measures the scroll area inside the main panel that was just placed.
    sizePlayer();
}

bool VideoLibraryView::eventFilter(QObject* watched, QEvent* event)
{
    // The event goes on to the base class afterwards, so the scroll area still handles its own
    // resize.
    if (watched == m_pillScroll && event->type() == QEvent::Resize)
        fitPillRows();
    // The rail is tested first because this filter is installed on the pill area before the rail
    // has been created.
    if (m_rail && watched == m_rail->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // A wheel event with any sideways part is left to the rail. A purely vertical one is
        // passed to the column's scrollbar, and returning true keeps the rail from handling it as
        // well.
        if (wheel->angleDelta().x() == 0) {
            if (m_mainScroll)
                QCoreApplication::sendEvent(m_mainScroll->verticalScrollBar(), event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void VideoLibraryView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutColumns();
}

QWidget* createVideoLibraryScreen(ProviderContainer& container)
{
    // The view is created by the gate's second callback, for a user whom the first one accepts as
    // buyer or seller. Both the gate and the view use the container by reference, so it must
    // outlive them.
    return new AuthGate(
        container, [](const PostLoginUser& user) { return user.isBuyer() || user.isSeller(); },
        [&container](const PostLoginUser&, const QString&) -> QWidget* { return new VideoLibraryView(container); });
}

void registerVideoLibraryScreens(ScreenRegistry& screens)
{
    // The route's context must carry a container, as it is dereferenced here without a check.
    screens.registerScreen(QStringLiteral("video-library"), [](const RouteMatch&, const ScreenContext& context) -> QWidget* {
        return createVideoLibraryScreen(*context.container);
    });
}

} // namespace ferrolyn
