#pragma once

// The add and edit video dialog of the video library console and its parts:
// the video section (drop zone, or a player of the chosen file or the row's
// video), the thumbnail section with frame capture, the caption section, the
// upload progress, and the choose-thumbnails dialog. Everything is gathered
// in memory (the video only as a path) and handed to the app's upload
// controller, which keeps running when the dialog is closed.

#include "features/admin/video/admin_video_form_values.h"
#include "features/admin/video/admin_video_service.h"
#include "features/admin/video/admin_video_upload.h"

#include <QCoroTask>
#include <QFrame>
#include <QImage>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QMediaPlayer;
class QProgressBar;
class QToolButton;
class QScrollArea;
class QVBoxLayout;
class QVideoSink;

namespace ferrolyn {

class AdminDialogButton;
class MediaPlayback;
class AdminFormDialogButtons;
class AdminVideoForm;
class AdminVideoThumbnailSource;
class ProviderContainer;

// Below 1 GiB "<MiB with one decimal> MB", from there "<GiB with two> GB".
QString videoFileSizeText(qint64 bytes);
// mp4, mov, wmv, flv or avi by the text after the last "." (any case).
bool isAcceptedVideoFile(const QString& fileName);
// From this size on a video counts as a large file.
inline constexpr qint64 kLargeVideoBytes = 3'900'000'000;
// "Uploading video" and so on; "" when nothing runs.
QString videoUploadPhaseText(VideoUploadPhase phase);
// Whole percent sent, only while the video itself goes up.
std::optional<int> videoUploadPercent(const VideoUploadState& state);

// A video file chosen in the dialog; it is opened only when sent.
struct ChosenVideoFile {
    QString name;
    qint64 size = 0;
    QString path;
};

// A 300-high player of one video that can hand over the frame it shows.
class AdminVideoClipPlayer : public QWidget {
    Q_OBJECT
public:
    AdminVideoClipPlayer(QUrl source, QWidget* parent = nullptr);
    ~AdminVideoClipPlayer() override;
    // The Qt objects behind the player (null without the media module), for tests.
    QVideoSink* videoSink() const;
    QMediaPlayer* mediaPlayer() const;
    // The shown frame as PNG; none when there is no frame.
    std::optional<QByteArray> captureFrame() const;
    void togglePlay();

signals:
    void ready();
    void firstPlay();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    std::unique_ptr<MediaPlayback> m_player;
    QImage m_frame;
    bool m_announced = false;
    bool m_hasPlayed = false;
};

// The dashed area a video is dropped on or clicked to browse.
class VideoDropZone : public QFrame {
    Q_OBJECT
public:
    explicit VideoDropZone(QWidget* parent = nullptr);
    void setDragging(bool dragging);
    void setEnabledInput(bool enabled);
    bool dragging() const { return m_dragging; }

signals:
    void browse();
    void hover(bool over);
    // The first dropped file's name and local path.
    void dropped(const QString& name, const QString& path);

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    AdminDialogButton* m_browse;
    bool m_dragging = false;
    bool m_enabled = true;
};

// One thumbnail shown from its bytes, or loaded from its URL.
class VideoThumbnailView : public QWidget {
    Q_OBJECT
public:
    VideoThumbnailView(AdminVideoThumbnailSource* images, bool cover, QWidget* parent = nullptr);
    void setThumbnail(std::optional<ThumbnailSource> thumbnail);
    bool showsBroken() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPointer<AdminVideoThumbnailSource> m_images;
    bool m_cover;
    std::optional<ThumbnailSource> m_thumbnail;
    QImage m_decoded;
};

// The six slots, each with a picked image; Submit returns the whole set.
class ChooseThumbnailsForm : public QWidget {
    Q_OBJECT
public:
    ChooseThumbnailsForm(AdminVideoThumbnailSource* images, VideoThumbnails thumbnails, QWidget* parent = nullptr);
    const VideoThumbnails& working() const { return m_working; }
    QString footerText() const;
    AdminFormDialogButtons* buttons() const { return m_buttons; }
    // The "Choose"/"Replace" and "Clear" buttons of a slot.
    AdminDialogButton* pickButton(const QString& key) const;
    QToolButton* clearButton(const QString& key) const;
    QString problem() const;

signals:
    void finished(bool withResult);

private:
    void pick(const QString& key);
    void refresh();

    QPointer<AdminVideoThumbnailSource> m_images;
    VideoThumbnails m_working;
    QScrollArea* m_scroll;
    QVBoxLayout* m_rows;
    QLabel* m_footer;
    QLabel* m_problem;
    AdminFormDialogButtons* m_buttons;
};

// Opens the thumbnail chooser over `context`; the chosen set, or none after Cancel.
QCoro::Task<std::optional<VideoThumbnails>> chooseVideoThumbnails(QWidget* context, AdminVideoThumbnailSource* images,
                                                                  VideoThumbnails thumbnails);

class AddVideoDialog : public QWidget {
    Q_OBJECT
public:
    // `row` is the row to edit; none adds a video. The files go to the storage of `environment`, where `videos` writes.
    AddVideoDialog(ProviderContainer& container, AdminVideoService videos, VideoTagService tags, std::optional<VideoItem> row,
                   ExternalApiKeyEnvironment environment, QWidget* parent = nullptr);
    ~AddVideoDialog() override;

    AdminVideoFormMode mode() const { return m_row ? AdminVideoFormMode::edit : AdminVideoFormMode::create; }
    QString title() const;
    AdminVideoForm* form() const { return m_form; }
    const AdminVideoFormValues& values() const { return m_values; }
    const VideoThumbnails& thumbnails() const { return m_thumbnails; }
    const std::optional<ChosenVideoFile>& chosen() const { return m_chosen; }
    const std::optional<QString>& subtitleName() const { return m_subtitleName; }
    std::optional<QString> error() const { return m_error; }
    bool canSubmit() const;
    bool busy() const;
    bool capturePossible() const;
    // The dialog's playable source: the chosen file's path, else the row's video.
    std::optional<QString> playableSource() const;
    VideoLibraryPreviewDraft previewDraft() const;
    // Never below the layout's minimum: the scrolling card would squeeze the sections.
    int heightForWidth(int width) const override;

    AdminFormDialogButtons* buttons() const { return m_buttons; }
    AdminDialogButton* previewButton() const { return m_preview; }
    VideoDropZone* dropZone() const { return m_drop; }
    AdminVideoClipPlayer* player() const { return m_player; }
    AdminDialogButton* captureButton() const { return m_capture; }
    AdminDialogButton* chooseThumbnailsButton() const { return m_chooseThumbs; }
    AdminDialogButton* subtitleButton() const { return m_subtitlePick; }
    QToolButton* undoReplacementButton() const { return m_undo; }
    QLabel* videoNameLabel() const { return m_videoName; }
    QLabel* thumbnailCount() const { return m_thumbCount; }
    QLabel* subtitleLine() const { return m_subtitleLine; }
    QWidget* progressBlock() const { return m_progress; }
    QLabel* progressText() const { return m_progressText; }
    QLabel* progressPercent() const { return m_progressPercent; }
    QLabel* errorLabel() const { return m_errorLabel; }

    // Where the outcome message goes once the dialog itself is closed.
    void setMessageContext(QWidget* context) { m_context = context; }

    // What the sections' controls do.
    void acceptDrop(const QString& name, const QString& path);
    void select(ChosenVideoFile file);
    void undoReplacement();
    void capture();
    void setThumbnails(VideoThumbnails thumbnails);
    void setSubtitle(QByteArray bytes, QString name);
    void submit();

signals:
    void finished(bool withResult);
    // "Preview": the draft of what the dialog holds, for the library preview.
    void previewRequested(const VideoLibraryPreviewDraft& draft);

private:
    void pickVideo();
    void chooseThumbnails();
    void pickSubtitle();
    void loadTagOptions();
    void rebuildPlayer();
    void refresh();

    ProviderContainer& m_container;
    ExternalApiKeyEnvironment m_environment;
    AdminVideoService m_videos;
    VideoTagService m_tags;
    std::optional<VideoItem> m_row;
    QPointer<VideoUploadController> m_upload;
    AdminVideoFormValues m_values;
    VideoThumbnails m_thumbnails;
    std::optional<ChosenVideoFile> m_chosen;
    bool m_dragging = false;
    bool m_hasPlayed = false;
    std::optional<QByteArray> m_subtitleBytes;
    std::optional<QString> m_subtitleName;
    std::optional<QString> m_error;
    std::optional<QString> m_playerSource;
    QPointer<QWidget> m_context;

    AdminVideoThumbnailSource* m_images;
    AdminVideoForm* m_form;
    QVBoxLayout* m_playerHost;
    AdminVideoClipPlayer* m_player = nullptr;
    QLabel* m_noPreview;
    QWidget* m_videoRow;
    QLabel* m_videoName;
    AdminDialogButton* m_replace;
    QToolButton* m_undo;
    VideoDropZone* m_drop;
    VideoThumbnailView* m_thumbImage;
    QWidget* m_thumbCountRow;
    QLabel* m_thumbCount;
    QToolButton* m_thumbClear;
    AdminDialogButton* m_chooseThumbs;
    AdminDialogButton* m_capture;
    QWidget* m_subtitleSection;
    QLabel* m_subtitleLine;
    AdminDialogButton* m_subtitlePick;
    QToolButton* m_subtitleRemove;
    QWidget* m_progress;
    QLabel* m_progressText;
    QLabel* m_progressPercent;
    QProgressBar* m_progressBar;
    QLabel* m_errorLabel;
    AdminDialogButton* m_preview;
    AdminFormDialogButtons* m_buttons;
};

// Opens the dialog as a modal card over `context` that a click outside does not close.
AddVideoDialog* openAddVideoDialog(ProviderContainer& container, QWidget* context, AdminVideoService videos,
                                   VideoTagService tags, std::optional<VideoItem> row, ExternalApiKeyEnvironment environment);

} // namespace ferrolyn

Q_DECLARE_METATYPE(ferrolyn::VideoLibraryPreviewDraft)
