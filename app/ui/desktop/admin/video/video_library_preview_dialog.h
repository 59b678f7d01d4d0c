#pragma once

// "Preview" of the add / edit video dialog: the user library's own views at
// the size of a desktop window (1512 x 900) or a phone (390 x 844), scaled to
// fit, over a copy of the loaded library with the unsaved video merged in.
// The views run in a container of their own (library, session, labels,
// player, navigator, and an API and link opener that send nothing), so
// nothing done inside reaches the app's library or the backend.

#include "features/video_library/video_library_preview.h"

#include <QDialog>
#include <QImage>
#include <QPointer>

#include <memory>

class QGraphicsScene;
class QGraphicsView;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace ferrolyn {

struct VideoLibraryPreviewDraft;

// What the library merge reads of the admin form's draft.
VideoLibraryPreviewSource videoLibraryPreviewSourceOf(const VideoLibraryPreviewDraft& draft);

enum class VideoPreviewDevice { desktop, mobile };
QString videoPreviewDeviceLabel(VideoPreviewDevice device);
QSize videoPreviewDeviceSize(VideoPreviewDevice device);

// The preview's own container over the app's: the library providers replaced,
// the media flags, caption fetcher, help-mode state and client configuration
// read from the app; `localVideoFile`, the draft's chosen file, may be played from disk.
std::unique_ptr<ProviderContainer> createVideoLibraryPreviewScope(ProviderContainer& app, VideoLibraryData merged,
                                                                  VideoLibraryPreviewNavigator* navigator,
                                                                  const std::optional<QString>& localVideoFile = std::nullopt);

// The words for a failed library load: an API failure's own message, else a fixed one.
QString videoLibraryPreviewLoadError(const VideoLibraryState& state);

class VideoLibraryPreviewDialog : public QDialog, public VideoLibraryPreviewNavigator {
    Q_OBJECT
public:
    // The alpha of the black laid over the window under the dialog.
    static constexpr int kBackdropTint = 150;
    VideoLibraryPreviewDialog(QWidget* parent, ProviderContainer& app, VideoLibraryPreviewSource draft);
    ~VideoLibraryPreviewDialog() override;

    using QDialog::open;
    using QDialog::show;
    // Modal; a click outside the card closes it. Returns when it has closed.
    static void show(QWidget* parent, ProviderContainer& app, const VideoLibraryPreviewDraft& draft);
    static void show(QWidget* parent, ProviderContainer& app, VideoLibraryPreviewSource draft);
    // The same without waiting: shown modal over `parent`'s window, deleted when closed.
    static VideoLibraryPreviewDialog* open(QWidget* parent, ProviderContainer& app, const VideoLibraryPreviewDraft& draft);

    void openDetail(const QString& videoKey) override;
    void closeDetail() override;

    void selectDevice(VideoPreviewDevice device);
    VideoPreviewDevice device() const { return m_device; }
    const std::optional<QString>& openDetailKey() const { return m_detail; }
    QPushButton* deviceButton(VideoPreviewDevice device) const;
    QPushButton* closeButton() const { return m_close; }
    // The canvas's root (device size) and the preview's container, once the library is loaded.
    QWidget* canvas() const { return m_canvas; }
    ProviderContainer* scope() const { return m_scope.get(); }
    QLabel* message() const { return m_message; }
    QGraphicsView* canvasView() const { return m_view; }
    // The scale the canvas is drawn at.
    double canvasScale() const;
    QWidget* body() const { return m_body; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void rebuildCanvas();
    void fitCanvas();
    void syncDeviceButtons();

    QPointer<ProviderContainer> m_app;
    VideoLibraryPreviewSource m_draft;
    ProviderSubscription<VideoLibraryDataNotifier> m_library;
    VideoPreviewDevice m_device = VideoPreviewDevice::desktop;
    std::optional<QString> m_detail;
    QWidget* m_card;
    QImage m_backdrop;
    QWidget* m_body;
    QPushButton* m_desktop;
    QPushButton* m_mobile;
    QPushButton* m_close;
    QLabel* m_message;
    QWidget* m_spinner;
    QGraphicsScene* m_scene;
    QGraphicsView* m_view;
    std::unique_ptr<ProviderContainer> m_scope;
    QPointer<QWidget> m_canvas;
    // Canvases taken off the scene, deleted on the next turn (or with the dialog, before its container).
    QList<QPointer<QWidget>> m_retired;
    bool m_hasScope = false;
};

} // namespace ferrolyn
