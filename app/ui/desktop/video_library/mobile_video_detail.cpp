/*
 * Builds the phone-sized page of one library video: player, texts, watchlist and share pills, and
 * a rail of the other videos in its section. The page is drawn from two shared notifiers, the
 * library data and the session, and sync re-reads both whenever either changes, the search text
 * changes or the page gets another key. Clicks mostly write to those notifiers and let the
 * resulting change bring the page up to date. A video is shown once the session's selected key
 * equals the page's own key; until then sync looks the key up and selects it from a queued call.
 * Sharing goes through the session too, and the watcher made in the constructor puts up the sheet.
 */
#include "ui/desktop/video_library/mobile_video_detail.h"

#include "core/router/app_router.h"
#include "core/router/router_providers.h"
#include "features/video_library/video_library_media.h"
#include "features/video_library/video_library_preview.h"
#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/desktop/primitives/small_painters.h"
#include "ui/desktop/video_library/mobile_share_sheet.h"
#include "ui/desktop/video_library/mobile_video_library_view.h"
#include "ui/desktop/video_library/mobile_video_player.h"

#include <QHBoxLayout>
#include <QAbstractListModel>
#include <QLabel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace mobile_video_detail_detail {

// Sizes are in pixels, not points, because the cards and bars around the text have fixed pixel
// sizes. The family must be Latin-1 text.
QFont detailFont(const char* family, int px, bool bold)
{
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

class BackButton : public QPushButton {
public:
    explicit BackButton(QWidget* parent) : QPushButton(parent)
    {
        setObjectName(QStringLiteral("videoLibraryDetailBack"));
        setToolTip(QStringLiteral("Back"));
        setFlat(true);
        setCursor(Qt::PointingHandCursor);
        // The title bar reserves the same 36 px on the other side of the title, so the two widths
        // have to change together. The 20 px icon sits at (36 - 20) / 2 = 8.
        setFixedSize(36, 36);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        paintMobileBackIcon(p, QRectF(8, 8, 20, 20));
    }
};

// One episode card, 152 x 172: picture, the NOW / PLAYING veil or a play mark, title and views.
class EpisodeDelegate : public QStyledItemDelegate {
public:
    EpisodeDelegate(VideoLibraryMobileThumbnailCache* thumbnails, QObject* parent)
        : QStyledItemDelegate(parent), m_thumbnails(thumbnails)
    {
    }
    // The 12 px added to the card width are the gap between cards: a cell is 164 wide and paint
    // fills the left 152. A click in the gap therefore still belongs to the card on its left.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {152 + 12, 172}; }
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    // Borrowed, not owned; the detail body is the cache's parent. With a null cache the paint code
    // leaves the dark fill in place of a picture.
    VideoLibraryMobileThumbnailCache* m_thumbnails;
};

// The 18 px corner radius is half the fixed height of 36, which gives the round ends; change both
// together. Both variants carry a fainter disabled look, which the watchlist pill shows while an
// update is running.
QPushButton* actionPill(const QString& label, const QString& objectName, bool light, QWidget* parent)
{
    auto* pill = new QPushButton(label, parent);
    pill->setObjectName(objectName);
    pill->setFixedHeight(36);
    pill->setCursor(Qt::PointingHandCursor);
    pill->setIconSize(QSize(18, 18));
    pill->setStyleSheet(light ? QStringLiteral("QPushButton{background:#F2F3F5;color:#111;border-radius:18px;"
                                               "padding:0 16px;} QPushButton:disabled{color:rgba(17,17,17,0.5);}")
                              : QStringLiteral("QPushButton{background:rgba(255,255,255,0.10);color:#C8CBD0;"
                                               "border-radius:18px;padding:0 16px;}"
                                               "QPushButton:disabled{color:rgba(200,203,208,0.5);"
                                               "background:rgba(255,255,255,0.05);}"));
    return pill;
}

} // namespace mobile_video_detail_detail

namespace mvd_detail = mobile_video_detail_detail;

// Flat list behind the episode rail. The delegate reads whole Episode records through rows(),
// since views and the current flag are not offered through any role; data() gives out the title
// alone.
class VideoLibraryDetailBody::EpisodeModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;
    // A valid parent means a row is being asked for children, and a flat list has none.
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= int(m_rows.size()))
            return {};
        if (role == Qt::DisplayRole)
            return m_rows[std::size_t(index.row())].video.title;
        return {};
    }
    void setRows(std::vector<Episode> rows)
    {
        // sync hands over a fresh list on every run, including each search keystroke, so an equal
        // list must stop here. Otherwise the view would be reset and laid out again for nothing.
        if (rows == m_rows)
            return;
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const std::vector<Episode>& rows() const { return m_rows; }

private:
    std::vector<Episode> m_rows;
};

// Defined here and not in the class because it needs the complete EpisodeModel. An index from
// another model, or a row past the end, paints nothing.
void mobile_video_detail_detail::EpisodeDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                                                        const QModelIndex& index) const
{
    // EpisodeModel has no Q_OBJECT macro, so qobject_cast is not available for it and the plain
    // C++ cast does the check.
    const auto* model = dynamic_cast<const VideoLibraryDetailBody::EpisodeModel*>(index.model());
    if (!model || index.row() >= int(model->rows().size()))
        return;
    const auto& episode = model->rows()[std::size_t(index.row())];
    const QRect card(option.rect.topLeft(), QSize(152, 172));
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    const QRect picture(card.topLeft(), QSize(152, 112));
    QPainterPath clip;
    clip.addRoundedRect(QRectF(picture), 8, 8);
    // Rounds the corners of everything painted over the picture area, and also cuts off the parts
    // of a scaled image that stick out of it.
    p->setClipPath(clip);
    p->fillRect(picture, QColor(0x1a, 0x1d, 0x22));
    // A null image means there is nothing to draw yet, and the dark fill stays. The cache's
    // arrived signal repaints the rail later.
    if (const QImage* image = m_thumbnails ? m_thumbnails->image(videoLibraryRowThumbnailUrl(episode.video)) : nullptr) {
        // Scales to cover the 152 x 112 area and centres the excess. A 1920 x 1080 image becomes
        // 199 x 112 and is drawn from x offset (152 - 199) / 2 = -23, so the clip trims both
        // sides.
        const QSize scaled = image->size().scaled(picture.size(), Qt::KeepAspectRatioByExpanding);
        p->drawImage(QRect(picture.x() + (picture.width() - scaled.width()) / 2,
                           picture.y() + (picture.height() - scaled.height()) / 2, scaled.width(), scaled.height()),
                     *image);
    }
    // The veil is mostly opaque (184 of 255), so the picture shows faintly behind the text. The
    // playing card gets no play mark.
    if (episode.current) {
        p->fillRect(picture, QColor(240, 242, 245, 184));
        p->setPen(QColor(0x11, 0x11, 0x11));
        p->setFont(detailFont("Syncopate", 13, true));
        p->drawText(picture, Qt::AlignCenter, QStringLiteral("NOW\nPLAYING"));
    } else {
        paintVideoLibraryPlayMark(*p, QRectF(picture.center().x() - 20.5, picture.center().y() - 20.5, 41, 41));
    }
    // The title and views lie below the picture, so they would be clipped away if the clip stayed
    // on.
    p->setClipping(false);
    p->setPen(Qt::white);
    p->setFont(detailFont("Inter", 13, true));
    // QRect::bottom() is top + height - 1, so with the card at y = 0 the picture ends at 111, the
    // title runs from 121 to 138 and the views text starts at 144. The 14 px eye starts at 146,
    // which puts both middles at 153.
    const QRect title(card.left(), picture.bottom() + 10, 152, 18);
    // Elided with the painter's metrics, so the title font must already be set at this point.
    p->drawText(title, Qt::AlignLeft | Qt::AlignVCenter, p->fontMetrics().elidedText(episode.video.title, Qt::ElideRight, 152));
    const QRectF eye(card.left(), title.bottom() + 8, 14, 14);
    drawSvg(*p, QStringLiteral("assets/video_library/eyeIconVideoViews.svg"), eye);
    p->setPen(QColor(0xA0, 0xA4, 0xAB));
    p->setFont(detailFont("Inter", 11, false));
    p->drawText(QRect(card.left() + 18, title.bottom() + 6, 134, 18), Qt::AlignLeft | Qt::AlignVCenter,
                formatVideoViewCount(episode.views));
    p->restore();
}

// Text that is cut to maxLines with a More / Less button below it. The label holds whatever is
// currently displayed, while m_text keeps the full text that measuring and cutting start from.
VideoLibraryExpandableText::VideoLibraryExpandableText(const QFont& font, const QColor& colour, int maxLines,
                                                       QWidget* parent)
    : QWidget(parent), m_maxLines(maxLines)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(2);
    m_label = new QLabel(this);
    m_label->setFont(font);
    m_label->setWordWrap(true);
    m_label->setStyleSheet(QStringLiteral("color:%1;").arg(colour.name()));
    m_label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    m_toggle = new QPushButton(QStringLiteral("More"), this);
    m_toggle->setObjectName(QStringLiteral("videoLibraryMoreLess"));
    m_toggle->setFlat(true);
    m_toggle->setCursor(Qt::PointingHandCursor);
    m_toggle->setStyleSheet(QStringLiteral("QPushButton{color:white;font-weight:bold;border:none;text-align:left;"
                                           "padding:0;}"));
    column->addWidget(m_label);
    column->addWidget(m_toggle, 0, Qt::AlignLeft);
    connect(m_toggle, &QPushButton::clicked, this, [this] {
        m_expanded = !m_expanded;
        relayout();
    });
}

void VideoLibraryExpandableText::setText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    relayout();
}

// Measures the full m_text and not the label, which may hold the shortened version and would then
// seem to fit. With a line spacing of 16 and a limit of 2 lines, the bound is 33: two lines of 32
// fit, three of 48 do not. The width is at least 1, so a widget without a size can still be
// measured.
bool VideoLibraryExpandableText::overflows() const
{
    const int w = std::max(1, width());
    const QRect full = m_label->fontMetrics().boundingRect(QRect(0, 0, w, 100000), Qt::TextWordWrap, m_text);
    return full.height() > m_label->fontMetrics().lineSpacing() * m_maxLines + 1;
}

// Run after a new text, a toggle and a resize, since the text, the expanded flag and the width
// together decide what the label shows.
void VideoLibraryExpandableText::relayout()
{
    const int w = std::max(1, width());
    const QFontMetrics fm = m_label->fontMetrics();
    const bool over = overflows();
    if (!over || m_expanded) {
        m_label->setText(m_text);
        // Lifts the cap that an earlier collapsed layout may have left; without this the expanded
        // text would stay cut at the old height.
        m_label->setMaximumHeight(QWIDGETSIZE_MAX);
    } else {
        // Lines up to the limit, the last one ending in an ellipsis.
        QTextLayout layout(m_text, m_label->font());
        layout.beginLayout();
        QString shown;
        for (int line = 0; line < m_maxLines; ++line) {
            QTextLine l = layout.createLine();
            if (!l.isValid())
                break;
            l.setLineWidth(w);
            // Earlier lines keep their own characters, trailing spaces included, so the joined
            // text can be wrapped again by the label.
            const QString part = m_text.mid(l.textStart(), l.textLength());
            if (line == m_maxLines - 1)
                shown += fm.elidedText(m_text.mid(l.textStart()).simplified(), Qt::ElideRight, w);
            else
                shown += part;
        }
        layout.endLayout();
        m_label->setText(shown);
        m_label->setMaximumHeight(fm.lineSpacing() * m_maxLines + 2);
    }
    // Depends on the overflow and not on the expanded flag, so an expanded text keeps its Less
    // button.
    m_toggle->setVisible(over);
    m_toggle->setText(m_expanded ? QStringLiteral("Less") : QStringLiteral("More"));
}

// A new width can change the number of lines: a text that fits the limit on a wide page may need
// More on a narrower one.
void VideoLibraryExpandableText::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

// Builds the error box and the page side by side in one column; sync decides which of them is
// visible. The subscriptions come last, when the widgets that sync touches exist.
VideoLibraryDetailBody::VideoLibraryDetailBody(ProviderContainer& container, QString videoKey, QWidget* parent)
    : QWidget(parent), m_container(&container), m_key(std::move(videoKey))
{
    setObjectName(QStringLiteral("videoLibraryDetailBody"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#videoLibraryDetailBody{background:#0B0D10;}"));
    // The share pill does not open anything itself. This watcher, a child of the body, reacts to
    // the session's share target.
    m_watcher = watchVideoLibraryShareTarget(container, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    m_errorBox = new QWidget(this);
    auto* errorColumn = new QVBoxLayout(m_errorBox);
    m_error = new QLabel(QStringLiteral("Unable to load the video library."), m_errorBox);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setStyleSheet(QStringLiteral("color:#D0D3D8;"));
    auto* retry = new QPushButton(QStringLiteral("Retry"), m_errorBox);
    retry->setObjectName(QStringLiteral("videoLibraryDetailRetry"));
    retry->setStyleSheet(QStringLiteral("QPushButton{color:white;border:1px solid #A0A4AB;border-radius:6px;"
                                        "padding:6px 18px;background:transparent;}"));
    errorColumn->addStretch(1);
    errorColumn->addWidget(m_error);
    errorColumn->addSpacing(14);
    errorColumn->addWidget(retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(1);
    connect(retry, &QPushButton::clicked, this, [this] {
        if (m_container)
            launchDetached(QStringLiteral("mobile video detail retry"), m_container->read(videoLibraryDataProvider).retry());
    });
    outer->addWidget(m_errorBox);

    m_page = new QWidget(this);
    auto* page = new QVBoxLayout(m_page);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);
    auto* headerBox = new QWidget;
    auto* headerColumn = new QVBoxLayout(headerBox);
    headerColumn->setContentsMargins(16, 8, 16, 12);
    headerColumn->setSpacing(8);
    auto* bar = new QWidget(headerBox);
    bar->setFixedHeight(44);
    auto* barRow = new QHBoxLayout(bar);
    barRow->setContentsMargins(0, 0, 0, 0);
    m_back = new mvd_detail::BackButton(bar);
    m_title = new QLabel(bar);
    m_title->setObjectName(QStringLiteral("videoLibraryDetailTitle"));
    m_title->setAlignment(Qt::AlignCenter);
    m_title->setFont(mvd_detail::detailFont("Syncopate", 14, true));
    m_title->setStyleSheet(QStringLiteral("color:white;"));
    barRow->addWidget(m_back);
    barRow->addWidget(m_title, 1);
    barRow->addSpacing(36); // keeps the title centred clear of Back
    headerColumn->addWidget(bar);
    m_search = new QLineEdit(headerBox);
    m_search->setObjectName(QStringLiteral("videoLibraryDetailSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search"));
    m_search->setFixedHeight(36);
    m_search->addAction(QIcon(QStringLiteral(":/assets/video_library/Search.svg")), QLineEdit::LeadingPosition);
    m_search->setStyleSheet(QStringLiteral("QLineEdit{background:rgba(255,255,255,0.10);color:white;border:none;"
                                           "border-radius:10px;padding:0 8px;}"));
    headerColumn->addWidget(m_search);
    page->addWidget(new MobileHeaderSurface(headerBox, m_page));
    m_pills = new VideoLibraryTagPillList(m_page);
    m_pills->setOnSelect([this](const QString& key) { selectPill(key); });
    page->addWidget(m_pills);

    m_scroll = new QScrollArea(m_page);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // Lets the content follow the viewport's width, which is what makes the texts wrap and cut
    // themselves again when the window is resized.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setStyleSheet(QStringLiteral(
        "QScrollArea{background:transparent;} QScrollBar:vertical{width:4px;background:transparent;}"
        "QScrollBar::handle:vertical{background:#3A3F47;border-radius:2px;min-height:40px;}"
        "QScrollBar::add-line,QScrollBar::sub-line{height:0;}"));
    m_content = new QWidget;
    m_content->setObjectName(QStringLiteral("videoLibraryDetailContent"));
    m_content->setStyleSheet(QStringLiteral("#videoLibraryDetailContent{background:#0B0D10;}"));
    auto* column = new QVBoxLayout(m_content);
    column->setContentsMargins(16, 16, 16, 24);
    column->setSpacing(0);
    m_player = new VideoLibraryMobilePlayer(container, m_content);
    column->addWidget(m_player);
    column->addSpacing(16);
    m_metaTitle = new VideoLibraryExpandableText(mvd_detail::detailFont("Inter", 20, true), Qt::white, 2, m_content);
    m_metaTitle->setObjectName(QStringLiteral("videoLibraryDetailMetaTitle"));
    column->addWidget(m_metaTitle);
    m_metaCaption = new VideoLibraryExpandableText(mvd_detail::detailFont("Inter", 13, false), QColor(0xC8CBD0), 2,
                                                   m_content);
    column->addSpacing(7);
    column->addWidget(m_metaCaption);
    m_metaDescription = new VideoLibraryExpandableText(mvd_detail::detailFont("Inter", 13, false), QColor(0xC8CBD0), 3,
                                                       m_content);
    column->addSpacing(16);
    column->addWidget(m_metaDescription);
    column->addSpacing(16);
    auto* actions = new QHBoxLayout;
    actions->setSpacing(12);
    m_watchPill = mvd_detail::actionPill(QStringLiteral("Add to My Watchlist"),
                                         QStringLiteral("videoLibraryDetailWatchlist"), false, m_content);
    m_sharePill = mvd_detail::actionPill(QStringLiteral("Share Video"), QStringLiteral("videoLibraryDetailShare"), true,
                                         m_content);
    actions->addWidget(m_watchPill);
    actions->addWidget(m_sharePill);
    actions->addStretch(1);
    column->addLayout(actions);
    column->addSpacing(28);
    m_episodes = new QWidget(m_content);
    auto* episodes = new QVBoxLayout(m_episodes);
    episodes->setContentsMargins(0, 0, 0, 0);
    episodes->setSpacing(13);
    m_episodesTitle = new QLabel(m_episodes);
    m_episodesTitle->setObjectName(QStringLiteral("videoLibraryEpisodesTitle"));
    m_episodesTitle->setFont(mvd_detail::detailFont("Syncopate", 13, true));
    m_episodesTitle->setStyleSheet(QStringLiteral("color:white;"));
    episodes->addWidget(m_episodesTitle);
    m_episodesEmpty = new QLabel(QStringLiteral("No videos found"), m_episodes);
    m_episodesEmpty->setObjectName(QStringLiteral("videoLibraryEpisodesEmpty"));
    m_episodesEmpty->setStyleSheet(QStringLiteral("color:#A0A4AB;"));
    episodes->addWidget(m_episodesEmpty);
    m_railModel = new EpisodeModel(this);
    auto* railThumbnails = new VideoLibraryMobileThumbnailCache(container, this);
    m_rail = new QListView(m_episodes);
    m_rail->setObjectName(QStringLiteral("videoLibraryEpisodeRail"));
    m_rail->setModel(m_railModel);
    // The view does not take ownership of a delegate, so the rail is passed as its parent. The
    // model is owned by the body in the same way.
    m_rail->setItemDelegate(new mvd_detail::EpisodeDelegate(railThumbnails, m_rail));
    m_rail->setFlow(QListView::LeftToRight);
    m_rail->setWrapping(false);
    // Holds because the delegate's size hint ignores the index. Cards of differing sizes would
    // need this turned off.
    m_rail->setUniformItemSizes(true);
    m_rail->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_rail->setSelectionMode(QAbstractItemView::NoSelection);
    m_rail->setFocusPolicy(Qt::NoFocus);
    m_rail->setFrameShape(QFrame::NoFrame);
    m_rail->setFixedHeight(196);
    m_rail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_rail->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_rail->setStyleSheet(QStringLiteral(
        "QListView{background:transparent;} QScrollBar:horizontal{height:6px;background:transparent;}"
        "QScrollBar::handle:horizontal{background:#5A5F68;border-radius:3px;min-width:40px;}"
        "QScrollBar::add-line,QScrollBar::sub-line{width:0;}"));
    m_rail->viewport()->setCursor(Qt::PointingHandCursor);
    // Clicks are handled in eventFilter on the viewport, which is where an item view receives its
    // mouse events.
    m_rail->viewport()->installEventFilter(this);
    // A repaint is enough, since an arriving picture does not change a card's size. The viewport
    // is the context object, so the connection ends with it.
    connect(railThumbnails, &VideoLibraryMobileThumbnailCache::arrived, m_rail->viewport(),
            [this] { m_rail->viewport()->update(); });
    episodes->addWidget(m_rail);
    column->addWidget(m_episodes);
    column->addStretch(1);
    // The layout has to be on the content before it is handed to the scroll area, which takes
    // ownership of the widget here.
    m_scroll->setWidget(m_content);
    page->addWidget(m_scroll, 1);
    outer->addWidget(m_page);

    connect(m_back, &QPushButton::clicked, this, &VideoLibraryDetailBody::back);
    connect(m_search, &QLineEdit::textChanged, this, &VideoLibraryDetailBody::sync);
    connect(m_watchPill, &QPushButton::clicked, this, [this] {
        if (!m_container || !m_shown)
            return;
        auto& data = m_container->read(videoLibraryDataProvider);
        // Membership is worked out from the data at the moment of the click, and the request is
        // its opposite: a video already in the list is removed.
        const bool member = data.state().hasData() && watchlistContainsVideo(data.state().data->panel, *m_shown);
        // The coroutine lambda captures nothing and takes its values as parameters, because
        // parameters are copied into the coroutine frame. Captures would live in the temporary
        // lambda, which is gone once this statement ends, while the task may still be waiting. The
        // container is a QPointer as it may be destroyed before the body runs.
        launchDetached(QStringLiteral("mobile watch list"), [](QPointer<ProviderContainer> c, bool add,
                                                               QString key) -> QCoro::Task<void> {
            if (!c)
                co_return;
            try {
                co_await c->read(videoLibraryDataProvider).toggleWatchlist(add, key);
            } catch (...) {
                // the holder logs and clears the busy flag
            }
        }(m_container, !member, m_shown->key()));
    });
    connect(m_sharePill, &QPushButton::clicked, this, [this] {
        if (m_container && m_shown)
            m_container->read(videoLibrarySessionProvider).openShare(*m_shown);
    });
    m_data = container.watch(videoLibraryDataProvider.key(), [this](VideoLibraryDataNotifier& n) {
        // The unique connection keeps sync from running twice per change if the same notifier is
        // handed over again.
        connect(&n, &NotifierBase::changed, this, &VideoLibraryDetailBody::sync, Qt::UniqueConnection);
    });
    m_session = container.watch(videoLibrarySessionProvider.key(), [this](VideoLibrarySessionNotifier& n) {
        connect(&n, &NotifierBase::changed, this, &VideoLibraryDetailBody::sync, Qt::UniqueConnection);
    });
    // Draws the current state at once, without waiting for the next change.
    sync();
}

VideoLibraryDetailBody::~VideoLibraryDetailBody() = default;

// A new key does not make either notifier report a change, so the page has to sync itself. The
// same key is ignored.
void VideoLibraryDetailBody::setVideoKey(const QString& key)
{
    if (key == m_key)
        return;
    m_key = key;
    sync();
}

// The reference is to the model's own rows, which the next differing list replaces, so copy what
// must outlive a sync.
const std::vector<VideoLibraryDetailBody::Episode>& VideoLibraryDetailBody::episodes() const
{
    return m_railModel->rows();
}

bool VideoLibraryDetailBody::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_rail->viewport()) {
        const auto type = event->type();
        if (type == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
            return true; // taken, so the release comes here
        if (type == QEvent::MouseButtonRelease) {
            auto* release = static_cast<QMouseEvent*>(event);
            // The card is chosen by where the button is released, not where it was pressed. Other
            // buttons and empty space open nothing, but the release is still taken.
            const QModelIndex index = m_rail->indexAt(release->position().toPoint());
            if (release->button() == Qt::LeftButton && index.isValid() && index.row() < int(m_railModel->rows().size())) {
                // Copied, because opening the episode changes the session, and the sync that
                // follows may replace the model's rows while the video is still in use.
                const VideoItem video = m_railModel->rows()[std::size_t(index.row())].video;
                openEpisode(video);
            }
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The preview has its own navigator and must not touch the app's router, so it is asked first.
// Outside it, a page with nothing beneath it, such as one opened directly by its address, goes to
// the library instead of popping.
void VideoLibraryDetailBody::back()
{
    if (!m_container)
        return;
    if (auto* navigator = videoLibraryPreviewNavigatorOf(*m_container)) {
        navigator->closeDetail();
        return;
    }
    auto& router = m_container->read(appRouterProvider);
    if (router.canPop())
        router.pop();
    else
        router.go(QStringLiteral("/video-library"));
}

// A pill opens the first visible video of its section. An unknown or empty section yields no
// video, and the page stays as it is.
void VideoLibraryDetailBody::selectPill(const QString& section)
{
    if (!m_container)
        return;
    const auto& state = m_container->read(videoLibraryDataProvider).state();
    if (!state.hasData())
        return;
    const auto* found = findPanelSection(state.data->panel, section);
    const auto first = firstVisibleVideoInSection(section, found ? found->videos : std::vector<VideoItem>{});
    if (!first)
        return;
    // The session's selection and the opened key must name the same video, because sync shows a
    // video only when the two agree.
    m_container->read(videoLibrarySessionProvider).selectVideo(section, *first);
    openVideoLibraryMobileDetail(*m_container, first->key(), true);
}

void VideoLibraryDetailBody::openEpisode(const VideoItem& video)
{
    if (!m_container)
        return;
    // An episode stays within the section already selected, so the rail keeps listing the same
    // section.
    const auto section = m_container->read(videoLibrarySessionProvider).state().selectedSection;
    m_container->read(videoLibrarySessionProvider).selectVideo(section, video);
    openVideoLibraryMobileDetail(*m_container, video.key(), true);
}

// Turns the section's videos into rows with the view count to display and a flag on the one being
// watched. The model drops the result if nothing differs.
void VideoLibraryDetailBody::rebuildRail(const std::vector<VideoItem>& episodes, const QString& currentKey,
                                         const QMap<QString, std::int64_t>& interacted)
{
    std::vector<Episode> rows;
    rows.reserve(episodes.size());
    for (const auto& video : episodes)
        rows.push_back({video, videoLibraryDisplayViewCount(video, interacted), video.key() == currentKey});
    m_railModel->setRows(std::move(rows));
}

// Brings the whole page in line with the data and the session. It may run at any time and often,
// so each step sets a complete value and does not build on the previous run. While there is
// neither an error nor a video to show, both the error box and the page are hidden.
void VideoLibraryDetailBody::sync()
{
    if (!m_container)
        return;
    const auto& state = m_container->read(videoLibraryDataProvider).state();
    const auto& session = m_container->read(videoLibrarySessionProvider).state();
    const bool failed = state.phase == VideoLibraryState::Phase::error;
    m_errorBox->setVisible(failed);
    std::optional<VideoItem> shown;
    if (state.hasData()) {
        if (session.selectedSection && session.selectedVideo && session.selectedVideo->key() == m_key) {
            // The transformed copy is what gets displayed, and its key is checked again so that
            // the page cannot show a different video than its own.
            const auto transformed = transformedSelectedVideo(state, session);
            if (transformed && transformed->key() == m_key)
                shown = transformed;
        } else if (!m_resolving) {
            // Not selected yet: pick it in the selected section, else the first that holds it.
            const auto found = resolveVideoUnderTag(state.data->panel, session.selectedSection,
                                                    videoLibraryDeepLinkPlaceholder(m_key));
            if (found) {
                // Set while a selection is queued, so that further syncs before it runs do not
                // queue another.
                m_resolving = true;
                const QPointer<VideoLibraryDetailBody> self(this);
                const auto selection = *found;
                // Deferred because selecting changes the session, which would call sync again from
                // within itself while it still holds references to the state.
                QTimer::singleShot(0, this, [self, selection] {
                    if (!self || !self->m_container)
                        return;
                    // Cleared before selecting, since the change that follows runs sync again and
                    // must find the flag down.
                    self->m_resolving = false;
                    self->m_container->read(videoLibrarySessionProvider).selectVideo(selection.section, selection.video);
                });
            }
        }
    }
    m_page->setVisible(!failed && shown.has_value());
    // Both comparisons need the old m_shown, so they come before it is overwritten.
    const bool changed = shown != m_shown;
    const bool newKey = shown && (!m_shown || m_shown->key() != shown->key());
    // Stored before the rest runs, so a nested sync compares with the new video and does not count
    // its view a second time.
    m_shown = shown;
    if (!shown)
        return;
    const VideoItem& video = *shown;
    const QString section = session.selectedSection.value_or(QString());
    const auto labels = videoLibrarySectionLabelsOf(state);
    const QString sectionTitle = videoLibrarySectionTitle(section, labels);
    // Cut to a fixed 260 px, because a label without word wrap asks for the width of its whole
    // text and a long title would push the bar wider.
    m_title->setText(m_title->fontMetrics().elidedText(sectionTitle.toUpper(), Qt::ElideRight, 260));
    QStringList keys;
    // The data is present here: a video is only found above when hasData() holds.
    for (const auto& s : state.data->panel)
        keys << s.key;
    m_pills->setPills(keys, labels, session.selectedSection);
    VideoLibraryMobileOpenRequest request;
    request.videoKey = video.key();
    request.mediaUrl = video.videoS3Url;
    request.posterUrl = videoLibraryPosterUrl(video);
    request.captionUrl = video.subtitleS3Url;
    // Sent on each sync that has a video, even for a search keystroke, so the player repeatedly
    // receives the same request for the same video.
    m_player->show(request);
    m_metaTitle->setText(video.title);
    const QString caption = video.caption.value_or(QString()).trimmed();
    const QString description = video.description.value_or(QString()).trimmed();
    m_metaCaption->setVisible(!caption.isEmpty());
    m_metaCaption->setText(caption);
    m_metaDescription->setVisible(!description.isEmpty());
    m_metaDescription->setText(description);
    const bool member = watchlistContainsVideo(state.data->panel, video);
    m_watchPill->setIcon(QIcon(member ? QStringLiteral(":/assets/video_library/watchlistMinus.svg")
                                      : QStringLiteral(":/assets/video_library/createNewPluse.svg")));
    m_watchPill->setProperty("inWatchList", member);
    // Keeps a second toggle from being started while the first is still being carried out.
    m_watchPill->setEnabled(!session.watchlistUpdating);
    m_sharePill->setVisible(video.canShare());
    const auto* sectionVideos = findPanelSection(state.data->panel, section);
    const QString searchText = m_search->text();
    const auto episodes = visibleVideoLibraryItems(section, sectionVideos ? sectionVideos->videos : std::vector<VideoItem>{},
                                                   searchText);
    const bool searching = !searchText.trimmed().isEmpty();
    // An empty section hides the whole block, unless a search is active. If a search leaves none
    // of five videos, the heading and "No videos found" stay and just the rail goes. A search of
    // blanks alone does not count as searching.
    m_episodes->setVisible(!episodes.empty() || searching);
    m_episodesTitle->setText(sectionTitle.toUpper());
    m_episodesEmpty->setVisible(episodes.empty() && searching);
    m_rail->setVisible(!episodes.empty());
    rebuildRail(episodes, video.key(), session.interactedViewCounts);
    // Counts a view when the page starts showing a video, not when the same one is refreshed:
    // nothing to A counts, A with new data does not, A to B does.
    if (changed && newKey)
        launchDetached(QStringLiteral("mobile video view count"),
                       m_container->read(videoLibraryDataProvider).recordViewCountForSelection(video));
}

} // namespace ferrolyn
