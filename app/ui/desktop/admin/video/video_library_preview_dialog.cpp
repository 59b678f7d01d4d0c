/*
 * Shows a modal preview of the video library with one unsaved draft merged in, laid out at a fixed
 * device size and scaled to fit the dialog. The dialog watches the app's library; once data is
 * there, sync() merges the draft into it and builds a separate provider container, in which data,
 * session, API, link opener and navigation are replaced while a few providers still read from the
 * app. rebuildCanvas() then puts the desktop view, the mobile list or the mobile detail on top of
 * that container, and runs again after a device switch or mobile navigation. The views refer to
 * the container, so they have to be destroyed before it.
 */
#include "ui/desktop/admin/video/video_library_preview_dialog.h"

#include "core/config/runtime_client.h"
#include "core/network/models/api_exception.h"
#include "core/network/models/http_types.h"
#include "features/admin/video/admin_video_form_values.h"
#include "features/hover_video/hover_video_player_controller.h"
#include "features/hover_video/hover_video_session.h"
#include "ui/desktop/layout/desktop_layout.h"
#include "ui/desktop/video_library/mobile_video_detail.h"
#include "ui/desktop/video_library/mobile_video_library_view.h"
#include "ui/desktop/video_library/mobile_video_player.h"
#include "ui/desktop/video_library/video_library_screen.h"
#include "ui/desktop/video_library/video_library_share_dialog.h"
#include "ui/responsive/ui_scale.h"

#include <QEventLoop>
#include <QGraphicsProxyWidget>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>
#include <QVBoxLayout>

namespace ferrolyn {

namespace video_library_preview_dialog_detail {

// The app's own holder, seen from the preview's container (not owned by it).
template <typename T>
ProviderOverride forwardToApp(const Provider<T>& provider, ProviderContainer& app)
{
    // The override runs later, when the preview first reads the provider, so the app's container
    // is held weakly and checked then. The provider itself is captured by reference and must
    // outlive the override.
    QPointer<ProviderContainer> guarded(&app);
    return provider.overrideWith([guarded, &provider](Ref&) -> std::shared_ptr<T> {
        if (!guarded)
            throw std::logic_error("the app's container is gone");
        // Aliasing constructor with an empty owner: the pointer is usable but has no reference
        // count, so destroying the preview's container never deletes the app's object. It stays
        // valid only as long as the app keeps that object.
        return std::shared_ptr<T>(std::shared_ptr<void>(), &guarded->read(provider));
    });
}

// Kept free on each side of the canvas, which is why fitCanvas() takes it off twice per axis.
constexpr int kCanvasMargin = 16;

} // namespace video_library_preview_dialog_detail

namespace vlpd_detail = video_library_preview_dialog_detail;

QString videoPreviewDeviceLabel(VideoPreviewDevice device)
{
    return device == VideoPreviewDevice::desktop ? QStringLiteral("Desktop") : QStringLiteral("Mobile");
}

// The size the previewed views are laid out at. It does not follow the dialog; fitCanvas() only
// scales the finished picture.
QSize videoPreviewDeviceSize(VideoPreviewDevice device)
{
    return device == VideoPreviewDevice::desktop ? QSize(1512, 900) : QSize(390, 844);
}

// Builds the container the previewed views run on, so that what they change stays inside the
// preview. `navigator` is stored as a raw pointer and has to outlive the returned container.
std::unique_ptr<ProviderContainer> createVideoLibraryPreviewScope(ProviderContainer& app, VideoLibraryData merged,
                                                                  VideoLibraryPreviewNavigator* navigator,
                                                                  const std::optional<QString>& localVideoFile)
{
    // Shared, because the factory lambda below outlives this call and needs the merged library
    // whenever the notifier is built.
    auto library = std::make_shared<VideoLibraryData>(std::move(merged));
    auto localMedia = std::make_shared<VideoLibraryPreviewLocalMedia>();
    // Without a local file the list stays empty, but the provider is overridden either way.
    if (localVideoFile)
        localMedia->files << *localVideoFile;
    std::vector<ProviderOverride> overrides{
        videoLibraryDataProvider.overrideWith([library](Ref& ref) {
            return std::make_shared<PreviewVideoLibraryDataNotifier>(ref.container(), *library);
        }),
        videoLibrarySessionProvider.overrideWith([](Ref&) { return std::make_shared<VideoLibrarySessionNotifier>(); }),
        videoLibraryApiProvider.overrideWithValue(
            std::make_shared<VideoLibraryApiHandle>(VideoLibraryApiHandle{std::make_shared<VideoLibraryPreviewApi>()})),
        // Share pages, the WhatsApp app and SMS stay closed in the preview.
        videoLibraryUrlOpenerProvider.overrideWithValue(
            std::make_shared<VideoLibraryUrlOpener>([](const QString&) { return false; })),
        videoLibraryPreviewNavigatorProvider.overrideWithValue(
            std::make_shared<VideoLibraryPreviewNavigatorHandle>(VideoLibraryPreviewNavigatorHandle{navigator})),
        videoLibraryMobilePlayerProvider.overrideWith(&createVideoLibraryMobilePlayer),
        videoLibraryPreviewLocalMediaProvider.overrideWithValue(localMedia),
        vlpd_detail::forwardToApp(homepageMediaFlagsProvider, app),
        vlpd_detail::forwardToApp(hoverVideoCaptionFetcherProvider, app),
        vlpd_detail::forwardToApp(hoverVideoSessionProvider, app),
        vlpd_detail::forwardToApp(clientConfigProvider, app),
    };
    return std::make_unique<ProviderContainer>(std::move(overrides));
}

// Turns the stored failure into text for the dialog. Only chosen exception types show their own
// message; a server error does so only with status 422, so a 422 shows its message while a 500
// gives the general sentence.
QString videoLibraryPreviewLoadError(const VideoLibraryState& state)
{
    const QString fallback = QStringLiteral("Could not load the library to preview against.");
    if (!state.failure)
        return fallback;
    const auto worded = [&](const ApiException& e) -> QString {
        if (const auto* server = dynamic_cast<const ServerApiException*>(&e))
            return server->statusCode() == 422 ? e.message() : fallback;
        if (dynamic_cast<const BusinessFailureException*>(&e) || dynamic_cast<const RateLimitException*>(&e) ||
            dynamic_cast<const UnauthorizedException*>(&e) || dynamic_cast<const TimeoutApiException*>(&e) ||
            dynamic_cast<const NetworkException*>(&e))
            return e.message();
        return fallback;
    };
    try {
        // A stored exception can only be examined by throwing it again. An HttpFailure that
        // carries no API exception, and any foreign type, fall through to the general sentence.
        std::rethrow_exception(state.failure);
    } catch (const HttpFailure& failure) {
        if (const auto* api = apiExceptionOf(failure))
            return worded(*api);
    } catch (const ApiException& e) {
        return worded(e);
    } catch (...) {
    }
    return fallback;
}

// Builds the whole dialog first and subscribes to the library last, because sync() already touches
// the spinner, message and canvas.
VideoLibraryPreviewDialog::VideoLibraryPreviewDialog(QWidget* parent, ProviderContainer& app,
                                                     VideoLibraryPreviewSource draft)
    : QDialog(parent ? parent->window() : nullptr, Qt::FramelessWindowHint), m_app(&app), m_draft(std::move(draft))
{
    setObjectName(QStringLiteral("videoLibraryPreviewDialog"));
    setModal(true);
    setAttribute(Qt::WA_TranslucentBackground);
    if (parent)
        UiScale::setScaleSource(this, parent);
    m_card = new QWidget(this);
    m_card->setObjectName(QStringLiteral("videoLibraryPreviewCard"));
    m_card->setAttribute(Qt::WA_StyledBackground);
    m_card->setStyleSheet(QStringLiteral("#videoLibraryPreviewCard{background:#15181D;border:1px solid #2A2F37;"
                                         "border-radius:12px;} QLabel{color:white;}"));
    auto* column = new QVBoxLayout(m_card);
    column->setContentsMargins(20, 16, 20, 16);
    column->setSpacing(12);
    auto* header = new QHBoxLayout;
    header->setSpacing(12);
    auto* title = new QLabel(QStringLiteral("Preview"), m_card);
    QFont titleFont = title->font();
    titleFont.setPixelSize(20);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    auto* note = new QLabel(QStringLiteral("How this will look to users once saved. Nothing is saved from here."), m_card);
    note->setObjectName(QStringLiteral("videoLibraryPreviewNote"));
    QFont noteFont = note->font();
    noteFont.setPixelSize(12);
    note->setFont(noteFont);
    note->setStyleSheet(QStringLiteral("color:#8A9099;"));
    header->addWidget(title);
    header->addWidget(note, 1);
    m_desktop = new QPushButton(videoPreviewDeviceLabel(VideoPreviewDevice::desktop), m_card);
    m_desktop->setObjectName(QStringLiteral("videoPreviewDevice-desktop"));
    m_mobile = new QPushButton(videoPreviewDeviceLabel(VideoPreviewDevice::mobile), m_card);
    m_mobile->setObjectName(QStringLiteral("videoPreviewDevice-mobile"));
    for (auto* b : {m_desktop, m_mobile}) {
        b->setCursor(Qt::PointingHandCursor);
        b->setFixedHeight(32);
        header->addWidget(b);
    }
    m_close = new QPushButton(QStringLiteral("\u2715"), m_card);
    m_close->setObjectName(QStringLiteral("videoLibraryPreviewClose"));
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setFlat(true);
    m_close->setCursor(Qt::PointingHandCursor);
    m_close->setStyleSheet(QStringLiteral("QPushButton{color:white;border:none;font-size:16px;padding:4px 8px;}"));
    header->addWidget(m_close);
    column->addLayout(header);
    m_body = new QWidget(m_card);
    m_body->setObjectName(QStringLiteral("videoLibraryPreviewBody"));
    auto* bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    m_message = new QLabel(m_body);
    m_message->setObjectName(QStringLiteral("videoLibraryPreviewMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    m_spinner = new QLabel(QStringLiteral("\u25CC"), m_body);
    m_spinner->setObjectName(QStringLiteral("videoLibraryPreviewSpinner"));
    m_spinner->setFixedSize(22, 22);
    // The previewed widgets live in a graphics scene, so they keep their full device size in
    // layout while the view's transform alone shrinks or enlarges them.
    m_scene = new QGraphicsScene(this);
    m_view = new QGraphicsView(m_scene, m_body);
    m_view->setObjectName(QStringLiteral("videoLibraryPreviewCanvas"));
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_view->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
    m_view->setBackgroundBrush(QColor(0x0E, 0x10, 0x13));
    m_view->setAlignment(Qt::AlignCenter);
    bodyLayout->addWidget(m_message);
    bodyLayout->addWidget(m_spinner, 0, Qt::AlignCenter);
    bodyLayout->addWidget(m_view, 1);
    column->addWidget(m_body, 1);

    connect(m_desktop, &QPushButton::clicked, this, [this] { selectDevice(VideoPreviewDevice::desktop); });
    connect(m_mobile, &QPushButton::clicked, this, [this] { selectDevice(VideoPreviewDevice::mobile); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    syncDeviceButtons();
    // UniqueConnection keeps a repeated callback for the same notifier from connecting sync()
    // twice. It works with a member function like this one, not with a lambda.
    m_library = app.watch(videoLibraryDataProvider.key(), [this](VideoLibraryDataNotifier& n) {
        connect(&n, &NotifierBase::changed, this, &VideoLibraryPreviewDialog::sync, Qt::UniqueConnection);
    });
    // The library may already be loaded, in which case no change signal would come to start the
    // preview.
    sync();
}

VideoLibraryPreviewDialog::~VideoLibraryPreviewDialog()
{
    // The views go before the container they read.
    m_scene->clear();
    // Replaced canvases were only scheduled for deletion, and that may not have happened yet. They
    // are deleted here so that none outlives the container; entries already gone are null, which
    // delete ignores.
    for (const auto& old : m_retired)
        delete old.data();
    m_scope.reset();
}

VideoLibraryPreviewSource videoLibraryPreviewSourceOf(const VideoLibraryPreviewDraft& draft)
{
    VideoLibraryPreviewSource source;
    source.videoId = draft.videoId;
    source.sectionKeys = draft.tags;
    source.showInLibrary = draft.showOnUi;
    source.localVideoFile = videoLibraryLocalFileOf(draft.videoUrl);
    // The draft is captured by value, so the source still works after the caller's draft is gone,
    // as can happen with the non-blocking open().
    source.toVideoItem = [draft](const QString& section, std::optional<std::int64_t> viewCount) {
        return draft.toVideoItem(section, viewCount);
    };
    return source;
}

void VideoLibraryPreviewDialog::show(QWidget* parent, ProviderContainer& app, const VideoLibraryPreviewDraft& draft)
{
    show(parent, app, videoLibraryPreviewSourceOf(draft));
}

// Returns at once, unlike show(). The dialog deletes itself on closing, so a caller that keeps the
// pointer needs a guarded one.
VideoLibraryPreviewDialog* VideoLibraryPreviewDialog::open(QWidget* parent, ProviderContainer& app,
                                                           const VideoLibraryPreviewDraft& draft)
{
    auto* dialog = new VideoLibraryPreviewDialog(parent, app, videoLibraryPreviewSourceOf(draft));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Qualified because the static open() of this class hides the one from QDialog.
    dialog->QDialog::open();
    return dialog;
}

void VideoLibraryPreviewDialog::show(QWidget* parent, ProviderContainer& app, VideoLibraryPreviewSource draft)
{
    auto* dialog = new VideoLibraryPreviewDialog(parent, app, std::move(draft));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Blocks in a nested event loop. With WA_DeleteOnClose the dialog is already deleted when
    // exec() returns, so it must not be used after this line.
    dialog->exec();
}

QPushButton* VideoLibraryPreviewDialog::deviceButton(VideoPreviewDevice device) const
{
    return device == VideoPreviewDevice::desktop ? m_desktop : m_mobile;
}

void VideoLibraryPreviewDialog::syncDeviceButtons()
{
    for (auto* b : {m_desktop, m_mobile}) {
        // True when the button and the chosen device agree. With mobile chosen, the mobile button
        // compares false == false and is on, while the desktop button compares true == false and
        // is off.
        const bool on = (b == m_desktop) == (m_device == VideoPreviewDevice::desktop);
        b->setProperty("selected", on);
        b->setStyleSheet(on ? QStringLiteral("QPushButton{border:1px solid #C8F169;background:rgba(200,241,105,0.16);"
                                             "color:#C8F169;font-weight:600;border-radius:8px;padding:0 14px;}")
                            : QStringLiteral("QPushButton{border:1px solid #3A3F47;background:transparent;"
                                             "color:#8A9099;border-radius:8px;padding:0 14px;}"));
    }
}

// Starts the chosen device from its first page: an open detail is dropped, so going back to mobile
// shows the list again. Clicking the device already shown rebuilds it too.
void VideoLibraryPreviewDialog::selectDevice(VideoPreviewDevice device)
{
    m_device = device;
    m_detail.reset();
    // A share left open on the other device would keep its target and block the next one.
    if (m_scope)
        m_scope->read(videoLibrarySessionProvider).closeShare();
    syncDeviceButtons();
    rebuildCanvas();
}

void VideoLibraryPreviewDialog::openDetail(const QString& videoKey)
{
    const bool wasOpen = m_detail.has_value();
    // Remembered on either device, but only the mobile canvas draws a detail page, so on desktop
    // nothing more happens.
    m_detail = videoKey;
    if (m_device != VideoPreviewDevice::mobile)
        return;
    if (wasOpen && m_canvas) {
        // Going from one detail to another reuses the page in place. If the swap from the list is
        // still queued, no detail body is found and another rebuild is queued; both then use the
        // latest key.
        if (auto* body = m_canvas->findChild<VideoLibraryDetailBody*>()) {
            body->setVideoKey(videoKey);
            return;
        }
    }
    // Called from inside the list: swap once its click has finished.
    QTimer::singleShot(0, this, [self = QPointer<VideoLibraryPreviewDialog>(this)] {
        if (self)
            self->rebuildCanvas();
    });
}

void VideoLibraryPreviewDialog::closeDetail()
{
    m_detail.reset();
    // Deferred for the same reason as in openDetail(): the rebuild takes away the page the call
    // may have come from.
    QTimer::singleShot(0, this, [self = QPointer<VideoLibraryPreviewDialog>(this)] {
        if (self)
            self->rebuildCanvas();
    });
}

// Runs once from the constructor and then on each change of the app's library. It updates spinner,
// message and canvas every time, but builds the preview's container only on the first call that
// finds data.
void VideoLibraryPreviewDialog::sync()
{
    if (!m_app)
        return;
    const auto& state = m_app->read(videoLibraryDataProvider).state();
    const bool loading = state.phase == VideoLibraryState::Phase::loading;
    const bool failed = state.phase == VideoLibraryState::Phase::error;
    m_spinner->setVisible(loading);
    m_message->setVisible(failed);
    m_message->setText(failed ? videoLibraryPreviewLoadError(state) : QString());
    // Asked separately from the phase, so the canvas stays visible during a reload or after a
    // failure if the state still holds data.
    m_view->setVisible(state.hasData());
    // The merged library is taken once; later changes of the app's library do not reach an open preview.
    if (!state.hasData() || m_hasScope)
        return;
    // Set before the build, so a sync() triggered while it runs cannot create a second container.
    m_hasScope = true;
    m_scope = createVideoLibraryPreviewScope(*m_app, buildVideoLibraryPreview(*state.data, m_draft), this,
                                             m_draft.localVideoFile);
    // With data already loaded this happens inside the constructor, before the body has its final
    // size; resizeEvent() and showEvent() fit the canvas again.
    rebuildCanvas();
}

// Replaces the canvas with a new one for the current device and detail key. Does nothing until
// sync() has built the container.
void VideoLibraryPreviewDialog::rebuildCanvas()
{
    if (!m_scope)
        return;
    if (m_canvas) {
        m_canvas->hide();
        // Taking the widget out of its proxy gives up the scene's ownership. Otherwise clear()
        // below would delete the canvas at once, perhaps while one of its own handlers is still
        // running.
        if (auto* proxy = m_canvas->graphicsProxyWidget())
            proxy->setWidget(nullptr);
        m_canvas->deleteLater();
        // Drops entries whose widgets are gone by now, then keeps the old canvas on record for the
        // destructor in case its deferred deletion has not run.
        m_retired.removeAll(nullptr);
        m_retired.push_back(m_canvas);
        m_canvas = nullptr;
    }
    m_scene->clear();
    const QSize size = videoPreviewDeviceSize(m_device);
    // Created without a parent, since a scene accepts only top-level widgets; addWidget() below
    // hands it to a proxy that owns it.
    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("videoLibraryPreviewDevice"));
    root->setAttribute(Qt::WA_StyledBackground);
    root->setStyleSheet(QStringLiteral("#videoLibraryPreviewDevice{background:black;}"));
    root->setFixedSize(size);
    new UiScale(root, m_scope->read(clientConfigProvider).state().isZdx());
    auto* layout = new QVBoxLayout(root);
    layout->setContentsMargins(0, 0, 0, 0);
    if (m_device == VideoPreviewDevice::desktop) {
        auto* scope = new DesktopLayoutScope(root);
        // Taken from the device's width of 1512, not the dialog's, so a small dialog still shows
        // the layout of a full desktop window.
        scope->setMetrics(DesktopLayoutMetrics::fromViewport(size.width()));
        auto* view = new VideoLibraryView(*m_scope, root);
        layout->addWidget(view);
        // The canvas is resized once only, before the view's inner areas have
        // their sizes: let the view measure its player again once they do.
        QTimer::singleShot(0, view, [view] {
            // Activating the layout gives the inner areas their sizes; the event with equal old
            // and new size then makes the view measure again although its own size has not
            // changed. The view is the timer's context, so the call is dropped if the view is
            // deleted first.
            view->layout() ? view->layout()->activate() : false;
            QResizeEvent again(view->size(), view->size());
            QCoreApplication::sendEvent(view, &again);
        });
    } else if (m_detail) {
        layout->addWidget(new VideoLibraryDetailBody(*m_scope, *m_detail, root));
    } else {
        layout->addWidget(new VideoLibraryMobileView(*m_scope, root));
    }
    m_canvas = root;
    m_scene->addWidget(root);
    // Fixed to the device frame, so items reaching beyond it cannot enlarge the scene and move the
    // centre.
    m_scene->setSceneRect(QRectF(QPointF(0, 0), QSizeF(size)));
    fitCanvas();
}

double VideoLibraryPreviewDialog::canvasScale() const
{
    // The horizontal factor is enough, because fitCanvas() uses the same one for both axes.
    return m_view->transform().m11();
}

// Picks the largest scale at which the whole device fits. A body of 1000 x 700 leaves 968 x 668:
// desktop gets min(0.64, 0.74) = 0.64 and mobile min(2.48, 0.79) = 0.79. Nothing caps it at 1, so
// a large body enlarges the mobile canvas.
void VideoLibraryPreviewDialog::fitCanvas()
{
    const QSize size = videoPreviewDeviceSize(m_device);
    // The lower bound of 1 keeps the scale above zero while the body has no real size yet; a zero
    // scale could not be inverted for mouse positions.
    const QSizeF room(std::max(1, m_body->width() - 2 * vlpd_detail::kCanvasMargin),
                      std::max(1, m_body->height() - 2 * vlpd_detail::kCanvasMargin));
    const double scale = std::min(room.width() / size.width(), room.height() / size.height());
    m_view->setTransform(QTransform::fromScale(scale, scale));
    m_view->centerOn(QPointF(size.width() / 2.0, size.height() / 2.0));
}

void VideoLibraryPreviewDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    const QSize s = size();
    // The card takes 90% of the dialog but leaves at least 48 pixels in total per axis; the two
    // rules meet at 480. A width of 1280 gives 1152 with 64 on each side, a width of 400 gives 352
    // instead of 360.
    const int w = std::min(s.width() - 48, static_cast<int>(s.width() * 0.9));
    const int h = std::min(s.height() - 48, static_cast<int>(s.height() * 0.9));
    m_card->setGeometry((s.width() - w) / 2, (s.height() - h) / 2, w, h);
    // Applied now rather than at the next layout request, because fitCanvas() reads the body's
    // size straight away.
    m_card->layout()->activate();
    fitCanvas();
}

void VideoLibraryPreviewDialog::showEvent(QShowEvent* event)
{
    if (auto* host = parentWidget()) {
        // Covers the host window exactly, in screen coordinates. Without a host the dialog keeps
        // its own geometry and has no backdrop.
        setGeometry(QRect(host->mapToGlobal(QPoint(0, 0)), host->size()));
        // What the window shows, painted under the tint: a translucent
        // top-level has nothing under it without a compositor.
        if (host->isVisible())
            m_backdrop = host->grab().toImage();
    }
    QDialog::showEvent(event);
    // Fits once more after the show has been processed, when the body has settled to its final
    // size.
    QTimer::singleShot(0, this, [self = QPointer<VideoLibraryPreviewDialog>(this)] {
        if (self)
            self->fitCanvas();
    });
}

void VideoLibraryPreviewDialog::mousePressEvent(QMouseEvent* event)
{
    // A press on the tinted area around the card closes the dialog. Presses that the card's
    // widgets leave unhandled also arrive here, so the position has to be tested.
    if (!m_card->geometry().contains(event->position().toPoint())) {
        reject();
        return;
    }
    QDialog::mousePressEvent(event);
}

void VideoLibraryPreviewDialog::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_backdrop.isNull()) {
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // Drawn into the full rectangle, so a grab with more pixels than the dialog's logical
        // size, as on a high-density screen, still lines up.
        p.drawImage(QRectF(rect()), m_backdrop);
    }
    p.fillRect(rect(), QColor(0, 0, 0, kBackdropTint));
}

} // namespace ferrolyn
