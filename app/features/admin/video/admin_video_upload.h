#pragma once

// The save of one library video: the video file goes up in a resumable
// upload (never read whole), the six thumbnails are re-encoded to PNG and
// sent one after the other, then the caption file, and the row is written
// through the admin video service. Progress and the outcome are the
// controller's state, which outlives the dialog that started the save.

#include "core/providers/provider.h"
#include "core/services/file_storage_resumable_upload.h"
#include "features/admin/frame/admin_environment_storage.h"
#include "features/admin/video/admin_video_form_values.h"
#include "features/admin/video/admin_video_service.h"

#include <QCoroTask>
#include <QObject>

#include <memory>
#include <optional>

namespace ferrolyn {

enum class VideoUploadPhase { idle, video, thumbnails, subtitle, saving, done, failed };

struct VideoUploadState {
    VideoUploadPhase phase = VideoUploadPhase::idle;
    qint64 sent = 0;
    qint64 total = 0;
    std::optional<QString> failureMessage;
    bool operator==(const VideoUploadState&) const = default;

    // The other fields kept, and never a failure message.
    VideoUploadState copyWith(std::optional<VideoUploadPhase> phase, std::optional<qint64> sent = std::nullopt,
                              std::optional<qint64> total = std::nullopt) const;
    // A file is being sent or the row written.
    bool busy() const;
};

// An upload step failed for a reason of its own; `message` is for the user.
class AdminVideoUploadError : public std::runtime_error {
public:
    explicit AdminVideoUploadError(QString message)
        : std::runtime_error(message.toStdString()), m_message(std::move(message))
    {
    }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// adminVideoFailureMessage, which also knows an upload step's own failure.
QString videoUploadFailureMessage(const std::exception_ptr& failure, const QString& fallback);

inline const QString kVideoLibraryBucket = QStringLiteral("video-library");
// Thumbnail files larger than this are refused before they are decoded.
inline constexpr qsizetype kMaxThumbnailSourceBytes = 20 * 1024 * 1024;

// A chosen thumbnail as the PNG that is stored: decoded, scaled down to fit
// twice the slot's size (never up), encoded as PNG. Throws
// AdminVideoUploadError when the bytes are no image or too large.
QByteArray thumbnailAsStoredPng(const QByteArray& source, const VideoThumbnailSlot& slot);

// "video/mp4" for "mp4" and so on; "application/octet-stream" for the rest.
QString videoContentTypeFor(const QString& extension);
// The lower-case text after the last "." of a file name; "" without one.
QString videoFileExtension(const QString& fileName);

// Where the files go; the standard one uses an environment's storage.
struct VideoUploadStorage {
    std::function<QString()> clientId;
    std::function<QCoro::Task<QString>(QString bucket, QString contentType, qint64 total, QString objectPath,
                                       ResumableUploadService::Progress progress, ByteBlockStream& stream)>
        uploadResumable;
    // The public URL of the stored object.
    std::function<QCoro::Task<QString>(QString bucket, QByteArray bytes, QStringList folders, QString fileName,
                                       QString contentType, QString prefix)>
        uploadFile;
    std::function<qint64()> nowMicros;

    static VideoUploadStorage standard(AdminEnvironmentStorage target);
};

// A video file to send: its name, length and a stream over the whole file.
struct VideoUploadFile {
    QString name;
    qint64 size = 0;
    std::shared_ptr<ByteBlockStream> stream;
};

struct CaptionUploadFile {
    QByteArray bytes;
    QString name;
};

struct NewLibraryVideo {
    QString title;
    QString description;
    QString caption;
    QString shareUrl;
    QStringList sections;
    QStringList internalTags;
    bool isLargeFile = false;
    // Slot key to image bytes, only slots with bytes.
    QMap<QString, QByteArray> thumbnails;
    std::optional<CaptionUploadFile> captionFile;
    VideoUploadFile video;
};

struct LibraryVideoChange {
    QString id;
    QString videoId;
    // The row's version as loaded; the server refuses a save over a newer one.
    std::optional<qint64> version;
    QString title;
    QString description;
    QString caption;
    QString shareUrl;
    QStringList sections;
    QStringList internalTags;
    double sequence = 1;
    bool showOnUi = true;
    bool isLargeFile = false;
    VideoThumbnails thumbnails;
    std::optional<CaptionUploadFile> captionFile;
    std::optional<QString> currentCaptionUrl;
    QString currentVideoUrl;
    // None keeps the row's video.
    std::optional<VideoUploadFile> video;
};

class VideoUploadController : public QObject {
    Q_OBJECT
public:
    // The storage a save to an environment uses.
    using StorageFor = std::function<VideoUploadStorage(ExternalApiKeyEnvironment env)>;
    explicit VideoUploadController(StorageFor storageFor, QObject* parent = nullptr);
    // Every save uses `storage`, whatever its environment.
    explicit VideoUploadController(VideoUploadStorage storage, QObject* parent = nullptr);

    const VideoUploadState& state() const { return m_state; }

    // Uploads everything, POSTs the video; the new video's id. On failure the
    // state is `failed` with the message and the failure is thrown on.
    // The files go to the storage of `env`, the environment `service` writes to.
    QCoro::Task<QString> createVideo(AdminVideoService service, NewLibraryVideo video, ExternalApiKeyEnvironment env);
    // Uploads what is new, PUTs the one row; the ids the server reports.
    QCoro::Task<QStringList> updateVideo(AdminVideoService service, LibraryVideoChange change, ExternalApiKeyEnvironment env);

    // The row bodies, apart for tests.
    static Json createBody(const NewLibraryVideo& video, const QString& videoUrl, const Json& thumbnailMap,
                           const std::optional<QString>& captionUrl);
    static Json updateRow(const LibraryVideoChange& change, const QString& videoUrl, const Json& thumbnailMap,
                          const std::optional<QString>& captionUrl);

Q_SIGNALS:
    void stateChanged();
    // A save wrote rows: the admin list should load again.
    void videosChanged();

private:
    void setState(VideoUploadState next);
    void fail(const std::exception_ptr& failure, const QString& fallback);
    QCoro::Task<QString> uploadVideoFile(const VideoUploadStorage& storage, QString clientId, VideoUploadFile file);
    QCoro::Task<QString> uploadThumbnail(const VideoUploadStorage& storage, QString clientId, QString slotKey, QByteArray bytes);
    QCoro::Task<QString> uploadCaption(const VideoUploadStorage& storage, QString clientId, CaptionUploadFile file);

    StorageFor m_storageFor;
    VideoUploadState m_state;
};

// The app's one upload controller, so a save outlives its dialog; each save
// goes to the storage of the environment it is made in.
extern const Provider<VideoUploadController> videoUploadProvider;

} // namespace ferrolyn
