/*
 * Carries one save of a library video from the values of a form to the row on the server.
 * createVideo and updateVideo pick a storage for the environment, run the file steps one after the
 * other, and build a JSON row from the URLs that come back, which then goes to the admin video
 * service. A step that fails turns its failure into an error with a message for the user; the save
 * method puts that message into the failed state and throws the failure on. Both saves write the
 * same state member, and the video step's progress callback touches it only during the video
 * phase.
 */
#include "features/admin/video/admin_video_upload.h"

#include "core/config/build_settings.h"
#include "core/network/models/http_types.h"
#include "core/services/file_storage_upload_service.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QImageReader>
#include <QPointer>

namespace ferrolyn {

namespace admin_video_upload_detail {

// Text of white space alone counts as absent: "  " gives none and " a " gives "a". createBody then
// leaves the key out, while updateRow sends a null for it.
std::optional<QString> trimmedOrNone(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

// None becomes a default-built Json instead of a missing key, so a field the user has emptied is
// still named in the row.
Json textOrNull(const std::optional<QString>& text)
{
    return text ? Json(*text) : Json();
}

// A failure of a storage step for the user: HTTP failures stay as they are.
[[noreturn]] void rethrowAsUploadError(const std::exception_ptr& failure, const QString& what)
{
    // Rethrowing is how the type behind an exception_ptr is found. The order of the handlers
    // counts: the specific kinds stand before std::exception, which would otherwise catch
    // AdminVideoUploadError and put a second sentence in front of its message.
    try {
        std::rethrow_exception(failure);
    } catch (const HttpFailure&) {
        throw;
    } catch (const AdminVideoUploadError&) {
        // Already worded for the user, as by the size check in thumbnailAsStoredPng.
        throw;
    } catch (const ResumableUploadException& e) {
        // `what` is the noun of the step, so "video" gives "Could not upload the video." followed
        // by the exception's own text.
        throw AdminVideoUploadError(QStringLiteral("Could not upload the %1. %2").arg(what, e.message()));
    } catch (const std::exception& e) {
        throw AdminVideoUploadError(QStringLiteral("Could not upload the %1. %2").arg(what, QString::fromUtf8(e.what())));
    } catch (...) {
        throw AdminVideoUploadError(QStringLiteral("Could not upload the %1.").arg(what));
    }
}

// The result points into the list that videoThumbnailSlots() returns, so it relies on that list
// living on after the loop. An unknown key gives null, which uploadThumbnail checks.
const VideoThumbnailSlot* slotFor(const QString& key)
{
    for (const VideoThumbnailSlot& slot : videoThumbnailSlots())
        if (key == QLatin1String(slot.key))
            return &slot;
    return nullptr;
}

} // namespace admin_video_upload_detail

// copyWith(nullopt, 5, 10) moves the counts and leaves the phase. A phase given alone carries the
// old counts along, so the thumbnails phase still holds the byte counts of the video.
VideoUploadState VideoUploadState::copyWith(std::optional<VideoUploadPhase> p, std::optional<qint64> s,
                                            std::optional<qint64> t) const
{
    return VideoUploadState{p.value_or(phase), s.value_or(sent), t.value_or(total), std::nullopt};
}

// idle, done and failed are the phases at rest. A new working phase in the enum has to be added
// here, or it counts as not busy.
bool VideoUploadState::busy() const
{
    return phase == VideoUploadPhase::video || phase == VideoUploadPhase::thumbnails || phase == VideoUploadPhase::subtitle
        || phase == VideoUploadPhase::saving;
}

QString videoUploadFailureMessage(const std::exception_ptr& failure, const QString& fallback)
{
    // std::rethrow_exception must not be given a null pointer, so a missing failure goes straight
    // to the general message below, as do failures of other types.
    if (failure) {
        try {
            std::rethrow_exception(failure);
        } catch (const AdminVideoUploadError& e) {
            return e.message();
        } catch (...) {
        }
    }
    return adminVideoFailureMessage(failure, fallback);
}

// The checks run from cheap to costly: the byte count, then the size from the image header, then
// the decoding itself.
QByteArray thumbnailAsStoredPng(const QByteArray& source, const VideoThumbnailSlot& slot)
{
    const QString name = QLatin1String(slot.key);
    // A source of exactly 20 MB still passes. The message turns the limit back into megabytes:
    // 20971520 / 1048576 = 20.
    if (source.size() > kMaxThumbnailSourceBytes)
        throw AdminVideoUploadError(QStringLiteral("The %1 thumbnail is larger than %2 MB.").arg(name).arg(kMaxThumbnailSourceBytes / (1024 * 1024)));
    QBuffer buffer;
    buffer.setData(source);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the file, such as the rotation of a photo, to the decoded
    // pixels that the PNG is written from.
    reader.setAutoTransform(true);
    // Asks for the size without decoding the pixels. A format that can't tell its size gives an
    // invalid one and is refused like a broken file.
    const QSize size = reader.size();
    if (!reader.canRead() || !size.isValid() || size.isEmpty())
        throw AdminVideoUploadError(QStringLiteral("The %1 thumbnail is not an image that can be read.").arg(name));
    // Scaled while decoding, so a huge picture never lands in memory whole.
    const QSize cap(slot.width * 2, slot.height * 2);
    // A slot of 100 x 50 has a cap of 200 x 100, so a 1000 x 400 picture is read as 200 x 80. A
    // very flat one, 1000 x 1, would come out as 200 x 0; expandedTo keeps it at 200 x 1.
    if (size.width() > cap.width() || size.height() > cap.height())
        reader.setScaledSize(size.scaled(cap, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    // A good header can stand before damaged pixel data, so the decoded image is tested again.
    const QImage image = reader.read();
    if (image.isNull())
        throw AdminVideoUploadError(QStringLiteral("The %1 thumbnail is not an image that can be read.").arg(name));
    QByteArray png;
    QBuffer out(&png);
    out.open(QIODevice::WriteOnly);
    if (!image.save(&out, "PNG"))
        throw AdminVideoUploadError(QStringLiteral("The %1 thumbnail could not be stored as PNG.").arg(name));
    return png;
}

QString videoFileExtension(const QString& fileName)
{
    // "Clip.final.MP4" gives "mp4". A name that ends in a dot gives an empty text, just like a
    // name without one.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
}

QString videoContentTypeFor(const QString& extension)
{
    // Lowers the case itself, so a caller may pass an extension that did not come from
    // videoFileExtension.
    const QString ext = extension.toLower();
    if (ext == QLatin1String("mp4"))
        return QStringLiteral("video/mp4");
    if (ext == QLatin1String("mov"))
        return QStringLiteral("video/quicktime");
    if (ext == QLatin1String("webm"))
        return QStringLiteral("video/webm");
    if (ext == QLatin1String("avi"))
        return QStringLiteral("video/x-msvideo");
    if (ext == QLatin1String("wmv"))
        return QStringLiteral("video/x-ms-wmv");
    if (ext == QLatin1String("flv"))
        return QStringLiteral("video/x-flv");
    return QStringLiteral("application/octet-stream");
}

// The two upload lambdas are coroutines that read `target` from their closure. The
// VideoUploadStorage therefore has to live until their tasks end; the save methods keep it as a
// local across their awaits.
VideoUploadStorage VideoUploadStorage::standard(AdminEnvironmentStorage target)
{
    VideoUploadStorage storage;
    storage.clientId = [] { return BuildSettings::current().clientId; };
    storage.uploadResumable = [target](QString bucket, QString contentType, qint64 total, QString objectPath,
                                       ResumableUploadService::Progress progress, ByteBlockStream& stream) -> QCoro::Task<QString> {
        co_return co_await target.uploadResumable(std::move(bucket), std::move(contentType), total, std::move(objectPath),
                                                  std::move(progress), stream);
    };
    storage.uploadFile = [target](QString bucket, QByteArray bytes, QStringList folders, QString fileName,
                                  QString contentType, QString prefix) -> QCoro::Task<QString> {
        // Named locals stay in the coroutine frame until the await is over, even if the call takes
        // them by reference.
        const std::optional<QString> type = contentType;
        const std::optional<QString> filePrefix = prefix;
        const UploadedFileResult stored = co_await target.uploadFile(bucket, bytes, folders, fileName, type, filePrefix);
        co_return stored.publicUrl;
    };
    // The unit is microseconds but the steps are whole milliseconds, so the last three digits are
    // 0.
    storage.nowMicros = [] { return QDateTime::currentMSecsSinceEpoch() * 1000; };
    return storage;
}

VideoUploadController::VideoUploadController(StorageFor storageFor, QObject* parent)
    : QObject(parent), m_storageFor(std::move(storageFor))
{
}

VideoUploadController::VideoUploadController(VideoUploadStorage storage, QObject* parent)
    : VideoUploadController(StorageFor([storage](ExternalApiKeyEnvironment) { return storage; }), parent)
{
}

// An equal state sends no signal, so a repeated progress report does not wake the listeners. The
// member is replaced before the signal, so a slot that reads state() sees the new value.
void VideoUploadController::setState(VideoUploadState next)
{
    if (next == m_state)
        return;
    m_state = std::move(next);
    Q_EMIT stateChanged();
}

void VideoUploadController::fail(const std::exception_ptr& failure, const QString& fallback)
{
    // Built whole because copyWith drops the failure message.
    setState(VideoUploadState{VideoUploadPhase::failed, 0, 0, videoUploadFailureMessage(failure, fallback)});
}

QCoro::Task<QString> VideoUploadController::uploadVideoFile(const VideoUploadStorage& storage, QString clientId,
                                                            VideoUploadFile file)
{
    std::exception_ptr failure;
    try {
        // Tested before the stream is dereferenced for the upload below.
        if (!file.stream)
            throw AdminVideoUploadError(QStringLiteral("Could not upload the video. The file could not be opened."));
        const QString ext = videoFileExtension(file.name);
        // Client "c1", time 1700000000000000 and "Clip.MP4" give
        // "c1/videos/video-1700000000000000.mp4"; without an extension the path ends after the
        // number.
        QString path = clientId + QStringLiteral("/videos/video-") + QString::number(storage.nowMicros());
        if (!ext.isEmpty())
            path += QLatin1Char('.') + ext;
        const QString contentType = videoContentTypeFor(ext);
        // The callback is handed to the upload and may be called once the controller is gone; the
        // QPointer is null by then. The phase test drops a late report, which would otherwise
        // change the counts during a later step.
        QPointer<VideoUploadController> self(this);
        ResumableUploadService::Progress progress = [self](qint64 sent, qint64 total) {
            if (self && self->m_state.phase == VideoUploadPhase::video)
                self->setState(self->m_state.copyWith(std::nullopt, sent, total));
        };
        const QString bucket = kVideoLibraryBucket;
        // The stream goes in by reference. `file` is a by-value parameter in this coroutine's
        // frame, and its shared pointer keeps the stream alive until the upload ends.
        const QString url = co_await storage.uploadResumable(bucket, contentType, file.size, path, progress, *file.stream);
        co_return url;
    } catch (...) {
        failure = std::current_exception();
    }
    // Does not return, so the coroutine needs no co_return on this path.
    admin_video_upload_detail::rethrowAsUploadError(failure, QStringLiteral("video"));
}

// The slot lookup and the re-encoding stand inside the try and before the upload, so an unknown
// key or a bad image fails with its own message and nothing is sent.
QCoro::Task<QString> VideoUploadController::uploadThumbnail(const VideoUploadStorage& storage, QString clientId,
                                                            QString slotKey, QByteArray bytes)
{
    std::exception_ptr failure;
    try {
        const VideoThumbnailSlot* slot = admin_video_upload_detail::slotFor(slotKey);
        if (!slot)
            throw AdminVideoUploadError(QStringLiteral("Unknown thumbnail slot %1.").arg(slotKey));
        const QByteArray png = thumbnailAsStoredPng(bytes, *slot);
        const QString bucket = kVideoLibraryBucket;
        const QStringList folders{clientId, QStringLiteral("thumbnails")};
        const QString fileName = slotKey + QStringLiteral(".png");
        const QString contentType = QStringLiteral("image/png");
        const QString prefix = QStringLiteral("thumbnail");
        const QString url = co_await storage.uploadFile(bucket, png, folders, fileName, contentType, prefix);
        co_return url;
    } catch (...) {
        failure = std::current_exception();
    }
    admin_video_upload_detail::rethrowAsUploadError(failure, QStringLiteral("thumbnail"));
}

QCoro::Task<QString> VideoUploadController::uploadCaption(const VideoUploadStorage& storage, QString clientId,
                                                          CaptionUploadFile file)
{
    std::exception_ptr failure;
    try {
        const QString bucket = kVideoLibraryBucket;
        const QStringList folders{clientId, QStringLiteral("subtitles")};
        // A caption without a name still needs one in the storage, so it gets a fixed one.
        const QString fileName = file.name.isEmpty() ? QStringLiteral("captions.vtt") : file.name;
        const QString contentType = QStringLiteral("text/vtt");
        const QString prefix = QStringLiteral("subtitle");
        const QString url = co_await storage.uploadFile(bucket, file.bytes, folders, fileName, contentType, prefix);
        co_return url;
    } catch (...) {
        failure = std::current_exception();
    }
    admin_video_upload_detail::rethrowAsUploadError(failure, QStringLiteral("subtitle"));
}

// Blank optional texts are left out of the body, where updateRow sends null. The title goes out
// even when trimming leaves it empty.
Json VideoUploadController::createBody(const NewLibraryVideo& video, const QString& videoUrl, const Json& thumbnailMap,
                                       const std::optional<QString>& captionUrl)
{
    using admin_video_upload_detail::trimmedOrNone;
    Json body = Json::object();
    body["title"] = video.title.trimmed();
    body["video_library_url"] = videoUrl;
    body["thumbnail_s3_url_map"] = thumbnailMap;
    body["tags"] = video.sections;
    if (const auto caption = trimmedOrNone(video.caption))
        body["caption"] = *caption;
    if (const auto description = trimmedOrNone(video.description))
        body["description"] = *description;
    if (captionUrl)
        body["subtitle_s3_url"] = *captionUrl;
    if (const auto share = trimmedOrNone(video.shareUrl))
        body["share_video_url"] = *share;
    body["is_large_file"] = video.isLargeFile;
    // The tags travel as one text: "a" and "b" become "a,b".
    if (!video.internalTags.isEmpty())
        body["internal_tags"] = video.internalTags.join(QLatin1Char(','));
    return body;
}

// Blank optional fields are sent as null, so clearing a caption in the form reaches the server as
// a change. The version is different: its key is left out when none was loaded.
Json VideoUploadController::updateRow(const LibraryVideoChange& change, const QString& videoUrl, const Json& thumbnailMap,
                                      const std::optional<QString>& captionUrl)
{
    using admin_video_upload_detail::textOrNull;
    using admin_video_upload_detail::trimmedOrNone;
    Json row = Json::object();
    row["id"] = change.id;
    row["video_id"] = change.videoId;
    row["title"] = change.title.trimmed();
    row["caption"] = textOrNull(trimmedOrNone(change.caption));
    row["description"] = textOrNull(trimmedOrNone(change.description));
    row["video_library_url"] = videoUrl;
    row["thumbnail_s3_url_map"] = thumbnailMap;
    row["subtitle_s3_url"] = textOrNull(captionUrl);
    row["share_video_url"] = textOrNull(trimmedOrNone(change.shareUrl));
    row["internal_tags"] = change.internalTags.isEmpty() ? Json() : Json(change.internalTags.join(QLatin1Char(',')));
    // The section of this row alone: the server refuses more than one.
    row["tags"] = change.sections;
    row["sequence"] = change.sequence;
    row["show_on_ui"] = change.showOnUi;
    row["is_large_file"] = change.isLargeFile;
    if (change.version)
        row["version"] = *change.version;
    return row;
}

// The arguments are taken by value because the coroutine frame has to own them across the awaits;
// the caller's objects may be gone by then.
QCoro::Task<QString> VideoUploadController::createVideo(AdminVideoService service, NewLibraryVideo video,
                                                        ExternalApiKeyEnvironment env)
{
    std::exception_ptr failure;
    QString id;
    try {
        // Chosen once: a switch of the tabs during the save moves none of its files.
        const VideoUploadStorage storage = m_storageFor(env);
        // Read once, so the files of one save share the same client folder.
        const QString clientId = storage.clientId();
        // A state built whole also clears the counts and the message of an earlier save.
        setState(VideoUploadState{VideoUploadPhase::video, 0, video.video.size, std::nullopt});
        const QString videoUrl = co_await uploadVideoFile(storage, clientId, video.video);
        setState(m_state.copyWith(VideoUploadPhase::thumbnails));
        Json thumbnailMap = Json::object();
        // Goes by the slot list and not by the map, so the list sets the order and a key outside
        // it is passed over.
        for (const QString& key : kThumbnailSlots()) {
            const auto it = video.thumbnails.constFind(key);
            if (it == video.thumbnails.cend())
                continue;
            const QString url = co_await uploadThumbnail(storage, clientId, key, *it);
            thumbnailMap[toStd(key)] = url;
        }
        std::optional<QString> captionUrl;
        if (video.captionFile) {
            setState(m_state.copyWith(VideoUploadPhase::subtitle));
            captionUrl = co_await uploadCaption(storage, clientId, *video.captionFile);
        }
        setState(m_state.copyWith(VideoUploadPhase::saving));
        // The body needs the URLs, so it comes after the uploads; a failed upload ends the save
        // before a row is written.
        const Json body = createBody(video, videoUrl, thumbnailMap, captionUrl);
        id = co_await service.saveVideo(body);
        setState(VideoUploadState{VideoUploadPhase::done, 0, 0, std::nullopt});
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        // The state turns to failed before the exception reaches the awaiting caller, so listeners
        // have the message even if nobody handles the throw.
        fail(failure, QStringLiteral("Could not upload the video. Please try again."));
        std::rethrow_exception(failure);
    }
    Q_EMIT videosChanged();
    co_return id;
}

QCoro::Task<QStringList> VideoUploadController::updateVideo(AdminVideoService service, LibraryVideoChange change,
                                                            ExternalApiKeyEnvironment env)
{
    std::exception_ptr failure;
    QStringList ids;
    try {
        const VideoUploadStorage storage = m_storageFor(env);
        const QString clientId = storage.clientId();
        // The current URL goes back into the row unless a new video replaces it. A video without a
        // stream is treated like no video.
        QString videoUrl = change.currentVideoUrl;
        if (change.video && change.video->stream) {
            // A copy, so a missing name can be filled in; the stream itself is shared. The default
            // name also yields the path suffix ".mp4" and the type "video/mp4".
            VideoUploadFile file = *change.video;
            if (file.name.isEmpty())
                file.name = QStringLiteral("video.mp4");
            setState(VideoUploadState{VideoUploadPhase::video, 0, file.size, std::nullopt});
            videoUrl = co_await uploadVideoFile(storage, clientId, file);
        }
        // Without a new video this is the first state of the save, and copyWith clears the message
        // that an earlier failure left.
        setState(m_state.copyWith(VideoUploadPhase::thumbnails));
        Json thumbnailMap = Json::object();
        for (const QString& key : kThumbnailSlots()) {
            const auto it = change.thumbnails.constFind(key);
            if (it == change.thumbnails.cend())
                continue;
            // New bytes win over a stored URL. A slot with neither stays out of the map that is
            // sent.
            if (it->bytes) {
                const QString url = co_await uploadThumbnail(storage, clientId, key, *it->bytes);
                thumbnailMap[toStd(key)] = url;
            } else if (it->url && !it->url->isEmpty()) {
                thumbnailMap[toStd(key)] = *it->url;
            }
        }
        // Starts from the stored caption; with no stored one and no new file, updateRow writes
        // null.
        std::optional<QString> captionUrl = change.currentCaptionUrl;
        if (change.captionFile) {
            setState(m_state.copyWith(VideoUploadPhase::subtitle));
            captionUrl = co_await uploadCaption(storage, clientId, *change.captionFile);
        }
        setState(m_state.copyWith(VideoUploadPhase::saving));
        Json rows = Json::array();
        rows.push_back(updateRow(change, videoUrl, thumbnailMap, captionUrl));
        ids = co_await service.updateVideos(rows);
        setState(VideoUploadState{VideoUploadPhase::done, 0, 0, std::nullopt});
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        fail(failure, QStringLiteral("Could not update the video. Please try again."));
        std::rethrow_exception(failure);
    }
    // Reached after a successful save alone, when the state is already done.
    Q_EMIT videosChanged();
    co_return ids;
}

const Provider<VideoUploadController> videoUploadProvider("videoUploadProvider", [](Ref& ref) {
    // The controller may outlive the container, so the lambda holds a QPointer. It runs inside the
    // try of a save, so this error ends as a failed state like the others.
    const QPointer<ProviderContainer> container = &ref.container();
    VideoUploadController::StorageFor storageFor = [container](ExternalApiKeyEnvironment env) {
        if (!container)
            throw AdminVideoUploadError(QStringLiteral("Could not upload the video. The app was restarted."));
        return VideoUploadStorage::standard(AdminEnvironmentStorage::of(*container, env));
    };
    return std::make_shared<VideoUploadController>(std::move(storageFor));
});

} // namespace ferrolyn
