#include "ui/desktop/video_library/mobile_video_library_view.h"

#include "core/router/app_router.h"
#include "core/router/app_routes.h"
#include "core/router/router_providers.h"
#include "features/hover_video/hover_video_player_controller.h"
#include "features/video_library/video_library_media.h"
#include "features/video_library/video_library_preview.h"
#include "ui/desktop/chrome/chrome_paint.h"
#include "ui/desktop/video_library/mobile_share_sheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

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

VideoLibraryMobileThumbnail::VideoLibraryMobileThumbnail(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), m_container(&container)
{
}

void VideoLibraryMobileThumbnail::setUrl(const std::optional<QString>& url)
{
    if (url == m_url)
        return;
    m_url = url;
    m_image = QImage();
    const int generation = ++m_generation;
    update();
    if (!url || url->isEmpty() || !isAllowedVideoLibraryMediaUrl(*url) || !m_container)
        return;
    auto fetch = m_container->read(hoverVideoCaptionFetcherProvider);
    if (!fetch)
        return;
    const QPointer<VideoLibraryMobileThumbnail> self(this);
    const QString address = *url;
    launch(QStringLiteral("mobile video thumbnail"), [self, fetch, address, generation]() -> QCoro::Task<void> {
        QByteArray bytes;
        try {
            bytes = co_await fetch(address);
        } catch (...) {
            co_return; // the play icon stays
        }
        if (!self || self->m_generation != generation)
            co_return;
        QImage image = QImage::fromData(bytes);
        if (image.isNull())
            co_return;
        self->m_image = image.scaled(320, 320, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        self->update();
    });
}

void VideoLibraryMobileThumbnail::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath clip;
    clip.addRoundedRect(QRectF(rect()), m_radius, m_radius);
    p.setClipPath(clip);
    p.fillRect(rect(), QColor(0x1a, 0x1d, 0x22));
    if (!m_image.isNull()) {
        const QSize scaled = m_image.size().scaled(size(), Qt::KeepAspectRatioByExpanding);
        const QRect target((width() - scaled.width()) / 2, (height() - scaled.height()) / 2, scaled.width(),
                           scaled.height());
        p.drawImage(target, m_image);
        return;
    }
    const QRectF icon((width() - m_iconSize) / 2.0, (height() - m_iconSize) / 2.0, m_iconSize, m_iconSize);
    if (!drawSvg(p, mlv_detail::kPlayIcon, icon)) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, 200));
        QPolygonF tri;
        tri << icon.topLeft() + QPointF(icon.width() * 0.3, icon.height() * 0.2)
            << icon.topLeft() + QPointF(icon.width() * 0.3, icon.height() * 0.8)
            << icon.topLeft() + QPointF(icon.width() * 0.8, icon.height() * 0.5);
        p.drawPolygon(tri);
    }
}

VideoLibraryItemRow::VideoLibraryItemRow(ProviderContainer& container, const VideoItem& video, bool selected,
                                         std::function<void()> onTap, std::function<void()> onShare, QWidget* parent)
    : QWidget(parent), m_video(video), m_selected(selected), m_onTap(std::move(onTap))
{
    setObjectName(QStringLiteral("videoLibraryItemRow"));
    setFixedHeight(132);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(selected ? QStringLiteral("#videoLibraryItemRow{background:rgba(255,255,255,0.16);}")
                           : QStringLiteral("#videoLibraryItemRow{background:rgba(255,255,255,0.04);}"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 10);
    column->setSpacing(8);
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("videoLibraryRowTitle"));
    title->setFont(mlv_detail::inter(14, true));
    title->setStyleSheet(QStringLiteral("color:white;"));
    title->setText(title->fontMetrics().elidedText(video.title, Qt::ElideRight, 260));
    title->setToolTip(video.title);
    top->addWidget(title, 1);
    m_duration = new QLabel(formatVideoDuration(video.duration), this);
    m_duration->setObjectName(QStringLiteral("videoLibraryRowDuration"));
    m_duration->setFont(mlv_detail::inter(12));
    m_duration->setStyleSheet(QStringLiteral("color:#A0A4AB;"));
    m_duration->setVisible(!m_duration->text().isEmpty());
    top->addWidget(m_duration, 0, Qt::AlignRight);
    column->addLayout(top);
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(10);
    m_thumb = new VideoLibraryMobileThumbnail(container, this);
    m_thumb->setFixedSize(80, 80);
    m_thumb->setUrl(videoLibraryRowThumbnailUrl(video));
    bottom->addWidget(m_thumb, 0, Qt::AlignTop);
    auto* caption = new QLabel(video.caption.value_or(QString()).trimmed(), this);
    caption->setObjectName(QStringLiteral("videoLibraryRowCaption"));
    caption->setWordWrap(true);
    caption->setFont(mlv_detail::inter(12));
    caption->setMaximumHeight(caption->fontMetrics().lineSpacing() * 4);
    caption->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    caption->setStyleSheet(selected ? QStringLiteral("color:white;") : QStringLiteral("color:#A0A4AB;"));
    bottom->addWidget(caption, 1);
    if (onShare) {
        m_share = new QPushButton(this);
        m_share->setObjectName(QStringLiteral("videoLibraryRowShare"));
        m_share->setFlat(true);
        m_share->setFixedSize(24, 24);
        m_share->setIcon(QIcon(QStringLiteral(":/assets/video_library/share-outlined.svg")));
        m_share->setIconSize(QSize(20, 20));
        m_share->setToolTip(QStringLiteral("Share"));
        connect(m_share, &QPushButton::clicked, this, [onShare] { onShare(); });
        bottom->addWidget(m_share, 0, Qt::AlignTop);
    }
    column->addLayout(bottom, 1);
}

void VideoLibraryItemRow::mousePressEvent(QMouseEvent* event)
{
    // Taken, so the release comes here (also through the preview's scaled canvas).
    event->setAccepted(event->button() == Qt::LeftButton);
}

void VideoLibraryItemRow::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_onTap) {
        const auto tap = m_onTap; // the tap may rebuild the list that owns this row
        tap();
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

namespace mobile_library_view_detail {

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
            setFixedHeight(int(std::lround(48 - 8 * m_progress)));
            update();
        });
        setFixedHeight(48);
    }
    // Height 48 -> 40, corners 6 -> 0, chevron a quarter turn, over 180 ms.
    void setExpanded(bool expanded)
    {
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

VideoLibraryTagAccordion::VideoLibraryTagAccordion(ProviderContainer& container, QString sectionKey,
                                                   std::vector<VideoItem> videos, QWidget* parent)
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
    m_bodyLayout = new QVBoxLayout(m_body);
    m_bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_bodyLayout->setSpacing(1);
    m_empty = new QLabel(m_body);
    m_empty->setObjectName(QStringLiteral("videoLibraryAccordionEmpty"));
    m_empty->setWordWrap(true);
    m_empty->setFont(mlv_detail::inter(13));
    m_empty->setStyleSheet(QStringLiteral("color:#A0A4AB;padding:0 16px;"));
    m_bodyLayout->addWidget(m_empty);
    column->addWidget(m_body);
    m_body->hide();
    connect(m_header, &QPushButton::clicked, this, [this, header] {
        m_expanded = !m_expanded;
        header->setExpanded(m_expanded);
        refresh();
    });
    refresh();
}

QList<VideoLibraryItemRow*> VideoLibraryTagAccordion::rows() const
{
    QList<VideoLibraryItemRow*> out;
    for (auto* row : m_body->findChildren<VideoLibraryItemRow*>(QString(), Qt::FindDirectChildrenOnly))
        if (!row->property("retired").toBool()) // rows of the last build go on the next turn
            out << row;
    return out;
}

QString VideoLibraryTagAccordion::emptyText() const
{
    return m_expanded && !m_empty->isHidden() ? m_empty->text() : QString();
}

void VideoLibraryTagAccordion::refresh()
{
    if (!m_container)
        return;
    const auto& session = m_container->read(videoLibrarySessionProvider).state();
    const auto labels = videoLibrarySectionLabelsOf(m_container->read(videoLibraryDataProvider).state());
    m_header->setText(videoLibrarySectionTitle(m_key, labels));
    for (auto* row : rows()) {
        row->setProperty("retired", true);
        row->hide();
        row->deleteLater();
    }
    m_body->setVisible(m_expanded);
    if (!m_expanded)
        return;
    const auto visible = visibleVideoLibraryItems(m_key, m_videos, session.searchText);
    const bool watch = m_key == kVideoLibraryWatchListKey;
    m_empty->setVisible(visible.empty());
    if (visible.empty()) {
        m_empty->setText(watch ? mlv_detail::kEmptyWatchList : QStringLiteral("No videos yet"));
        m_empty->setAlignment(watch ? Qt::AlignCenter : (Qt::AlignLeft | Qt::AlignVCenter));
        m_empty->setMinimumHeight(watch ? 121 : 48);
        return;
    }
    const QPointer<ProviderContainer> container = m_container;
    const QString key = m_key;
    for (const auto& video : visible) {
        const bool selected = session.selectedSection == m_key && session.selectedVideo &&
                              session.selectedVideo->key() == video.key();
        std::function<void()> onShare;
        if (video.canShare())
            onShare = [container, video] {
                if (container)
                    container->read(videoLibrarySessionProvider).openShare(video);
            };
        auto* row = new VideoLibraryItemRow(
            *m_container, video, selected,
            [container, key, video] {
                if (!container)
                    return;
                container->read(videoLibrarySessionProvider).selectVideo(key, video);
                openVideoLibraryMobileDetail(*container, video.key(), false);
            },
            onShare, m_body);
        m_bodyLayout->addWidget(row);
    }
}

VideoLibraryTagPillList::VideoLibraryTagPillList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("videoLibraryTagPills"));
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

void VideoLibraryTagPillList::setPills(const QStringList& keys, const VideoLibraryLabels& labels,
                                       const std::optional<QString>& selected)
{
    if (keys == m_keys && labels == m_labels && selected == m_selected && !m_pills.isEmpty())
        return;
    m_keys = keys;
    m_labels = labels;
    m_selected = selected;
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
            if (auto select = m_onSelect)
                select(key);
        });
        m_layout->addWidget(pill);
        m_pills.push_back(pill);
    }
    m_layout->addStretch(1);
}

MobileHeaderSurface::MobileHeaderSurface(QWidget* child, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("mobileHeaderSurface"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 6);
    layout->addWidget(child);
}

void MobileHeaderSurface::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRect band = rect().adjusted(0, 0, 0, -6);
    // The shadow below the band.
    QLinearGradient shadow(0, band.bottom(), 0, height());
    shadow.setColorAt(0, QColor(0, 0, 0, 232));
    shadow.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRect(0, band.bottom(), width(), height() - band.bottom()), shadow);
    p.setClipRect(band);
    p.fillRect(band, QColor(255, 255, 255, 31));
    // The light patch, 35 above the top and 25 from the right.
    QRadialGradient glow(QPointF(width() - 25, -35), 140);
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
    column->addStretch(1);
    column->addWidget(m_message);
    column->addSpacing(14);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addWidget(m_scroll, 100);
    connect(m_retry, &QPushButton::clicked, this, [this] {
        if (m_container)
            launchDetached(QStringLiteral("mobile video library retry"), m_container->read(videoLibraryDataProvider).retry());
    });
    m_data = container.watch(videoLibraryDataProvider.key(), [this](VideoLibraryDataNotifier& n) {
        connect(&n, &NotifierBase::changed, this, &VideoLibraryMobileView::sync, Qt::UniqueConnection);
    });
    m_session = container.watch(videoLibrarySessionProvider.key(), [this](VideoLibrarySessionNotifier& n) {
        connect(&n, &NotifierBase::changed, this, [this] {
            for (const auto& section : m_sections)
                if (section)
                    section->refresh();
        });
    });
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
    if (!loaded || empty)
        return;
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
        auto* accordion = new VideoLibraryTagAccordion(*m_container, section.key, section.videos, m_list);
        m_listLayout->insertWidget(at++, accordion);
        m_sections.push_back(accordion);
    }
}

} // namespace ferrolyn
