/*
 * Saves a tooltip video, its caption, its details and its enabled state onto a hotspot, one action
 * at a time. Each public action checks its input, then gives `run` a coroutine that uploads where
 * needed and calls the service. `run` holds the busy state in the panel, publishes the outcome
 * and, after a success, asks for a reload, which is expected to come back through `screenLoaded`.
 * Updates carry the mapping version of the hotspot they were given, so callers should pass one
 * from the latest load. The free functions choose the hotspot to show and work out progress,
 * object paths and content types.
 */
#include "features/admin/video/admin_video_mappings.h"

#include "core/async/async.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace admin_video_mappings_detail {

const QString kMappingsBucket = QStringLiteral("video-tooltips");
const QString kMappingSaved = QStringLiteral("Video mapping saved successfully!");
const QString kMappingFallback = QStringLiteral("Could not save the video mapping.");

// Both the flag and a non-empty id are required, because the save actions dereference
// `videoMappingId` once this holds.
bool hasMapping(const Hotspot& h) { return h.hasVideoMapping && h.videoMappingId && !h.videoMappingId->isEmpty(); }

} // namespace admin_video_mappings_detail

namespace avmd = admin_video_mappings_detail;

double MappingUploadProgress::fraction() const
{
    // An unknown or zero total counts as no progress and avoids a division by zero; the clamp
    // below holds the result at 1 if more is reported sent than the total.
    if (totalBytes < 1)
        return 0;
    return std::clamp(double(sentBytes) / double(totalBytes), 0.0, 1.0);
}

int MappingUploadProgress::percent() const { return roundAway(fraction() * 100); }

std::vector<Hotspot> mappableHotspots(const ScreenRecord& screen)
{
    std::vector<Hotspot> out;
    for (const Hotspot& h : screen.hotspots)
        if (!h.elementId.trimmed().isEmpty())
            out.push_back(h);
    return out;
}

// Prefers the remembered hotspot while it is still in the list, then the first with a video, then
// the first of all. With A unmapped, B mapped and a remembered id that has gone, B is chosen.
std::optional<QString> chooseMappedHotspot(const std::vector<Hotspot>& mappable, const std::optional<QString>& remembered)
{
    if (mappable.empty())
        return std::nullopt;
    if (remembered && std::any_of(mappable.begin(), mappable.end(), [&](const Hotspot& h) { return h.id == *remembered; }))
        return remembered;
    const auto mapped = std::find_if(mappable.begin(), mappable.end(), [](const Hotspot& h) { return h.hasVideoMapping; });
    return mapped != mappable.end() ? mapped->id : mappable.front().id;
}

// An unknown selection falls back to the first hotspot, mapped or not, unlike
// `chooseMappedHotspot`. The pointer leads into `mappable`, which must outlive its use.
const Hotspot* shownMappingHotspot(const std::vector<Hotspot>& mappable, const std::optional<QString>& selected)
{
    if (mappable.empty())
        return nullptr;
    if (selected)
        for (const Hotspot& h : mappable)
            if (h.id == *selected)
                return &h;
    return &mappable.front();
}

double MappingProgress::fraction() const
{
    const int total = mapped + pending;
    // 3 mapped and 1 pending give 0.75, shown as 75 percent; an empty list gives 0.
    return total > 0 ? double(mapped) / total : 0;
}

int MappingProgress::percent() const { return roundAway(fraction() * 100); }

MappingProgress mappingProgressOf(const std::vector<Hotspot>& mappable)
{
    MappingProgress p;
    for (const Hotspot& h : mappable)
        ++(h.hasVideoMapping ? p.mapped : p.pending);
    return p;
}

QString mappingPositionText(const HotspotCoords& coords, int naturalWidth, int naturalHeight)
{
    const auto axis = [](int at, int size) {
        // 480 on a width of 1920 reads "25.0%". Without a natural size there is nothing to measure
        // against, and a dash stands in.
        return size > 0 ? QString::number(double(at) / size * 100, 'f', 1) + QLatin1Char('%') : QStringLiteral("\u2014");
    };
    return QStringLiteral("Position: ") + axis(coords.x, naturalWidth) + QStringLiteral(", ") + axis(coords.y, naturalHeight);
}

// Each format that `mappingVideoProblem` allows has a branch here; one added there alone would be
// uploaded with the general type at the end.
QString mappingVideoContentType(const QString& extension)
{
    const QString e = extension.toLower();
    if (e == QLatin1String("mp4"))
        return QStringLiteral("video/mp4");
    if (e == QLatin1String("webm"))
        return QStringLiteral("video/webm");
    if (e == QLatin1String("mov"))
        return QStringLiteral("video/quicktime");
    if (e == QLatin1String("avi"))
        return QStringLiteral("video/x-msvideo");
    if (e == QLatin1String("wmv"))
        return QStringLiteral("video/x-ms-wmv");
    return QStringLiteral("application/octet-stream");
}

QString mappingVideoObjectPath(const QString& clientId, const QString& extension, qint64 nowMicros)
{
    // Client "c1", extension "MP4" and time 1700000000000000 give
    // "c1/videos/video-1700000000000000.mp4". The extension comes without its dot.
    return clientId + QStringLiteral("/videos/video-") + QString::number(nowMicros) + QLatin1Char('.') + extension.toLower();
}

std::optional<QString> mappingVideoProblem(const QString& extension, qint64 size)
{
    // Size is tested first, so a file that is both too large and of a wrong format is refused for
    // its size.
    if (size > kMaxMappingVideoBytes)
        return QStringLiteral("File size must be less than 100MB.");
    static const QStringList allowed{QStringLiteral("mp4"), QStringLiteral("avi"), QStringLiteral("mov"), QStringLiteral("wmv"),
                                     QStringLiteral("webm")};
    if (!allowed.contains(extension.toLower()))
        return kMappingVideoFormats;
    return std::nullopt;
}

MappingUploaders MappingUploaders::storage(AdminEnvironmentStorage target)
{
    MappingUploaders u;
    // The target is captured by value, so the uploader does not depend on the caller's object. The
    // stream is passed by reference and has to live until the upload ends.
    u.video = [target](QString bucket, QString contentType, qint64 size, QString path, ResumableUploadService::Progress progress,
                       ByteBlockStream& stream) -> QCoro::Task<QString> {
        co_return co_await target.uploadResumable(std::move(bucket), std::move(contentType), size, std::move(path),
                                                  std::move(progress), stream);
    };
    u.caption = [target](QString bucket, QByteArray bytes, QStringList folders, QString fileName,
                         std::optional<QString> contentType, std::optional<QString> prefix) -> QCoro::Task<UploadedFileResult> {
        co_return co_await target.uploadFile(std::move(bucket), std::move(bytes), std::move(folders), std::move(fileName),
                                             std::move(contentType), std::move(prefix));
    };
    return u;
}

MappingActionController::MappingActionController(VideoTooltipService service, QString screenId, QString clientId,
                                                 MappingUploaders uploads, QObject* parent)
    : QObject(parent),
      m_service(std::make_shared<const VideoTooltipService>(std::move(service))),
      m_screenId(std::move(screenId)),
      m_clientId(std::move(clientId)),
      m_uploads(std::move(uploads))
{
}

void MappingActionController::setPanel(MappingPanelState next)
{
    // An equal state raises no signal. A changed one is stored before the signal, so listeners
    // read the new panel.
    if (next == m_panel)
        return;
    m_panel = std::move(next);
    Q_EMIT panelChanged();
}

void MappingActionController::screenLoaded(const ScreenRecord& screen)
{
    const std::optional<QString> chosen = chooseMappedHotspot(mappableHotspots(screen), m_remembered);
    // A screen without a mappable hotspot leaves the remembered choice alone, so a later load can
    // return to it.
    if (chosen)
        m_remembered = chosen;
    MappingPanelState next;
    next.selectedHotspotId = chosen;
    // A reload while an action runs keeps that action's busy state.
    if (m_running) {
        next.busySection = m_panel.busySection;
        next.upload = m_panel.upload;
    }
    setPanel(std::move(next));
}

void MappingActionController::select(const QString& hotspotId)
{
    // The id is not checked here; the next `screenLoaded` replaces it if that hotspot is no longer
    // mappable.
    m_remembered = hotspotId;
    MappingPanelState next = m_panel;
    next.selectedHotspotId = hotspotId;
    setPanel(std::move(next));
}

void MappingActionController::clear()
{
    if (!m_result)
        return;
    m_result.reset();
    Q_EMIT resultChanged();
}

// Signals even when the outcome equals the last one, so a repeated failure is announced again.
void MappingActionController::publish(bool ok, QString message)
{
    m_result = VideoTooltipActionResult{ok, std::move(message)};
    Q_EMIT resultChanged();
}

void MappingActionController::run(MappingSection section, QString success, Work work)
{
    if (m_running)
        return;
    // Set before the coroutine is launched, so a second action started from a `panelChanged`
    // listener is already turned away.
    m_running = true;
    MappingPanelState busy = m_panel;
    busy.busySection = section;
    busy.upload.reset();
    setPanel(std::move(busy));
    QPointer<MappingActionController> self(this);
    // The coroutine holds its own share of the service, which therefore outlives the controller if
    // that is destroyed during the wait.
    std::shared_ptr<const VideoTooltipService> service = m_service;
    launch(QStringLiteral("[ADMIN] video mapping"), [self, service, success, work]() -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            co_await work(*service);
        } catch (...) {
            // Kept rather than handled here, so that the busy state below is cleared in the same
            // way after success and failure.
            failure = std::current_exception();
        }
        // The controller may be gone by now. The work itself has still run to its end; only the
        // reporting is dropped.
        if (!self)
            co_return;
        // Cleared before any signal goes out, so a listener may start the next action or reload
        // without finding this one still running.
        self->m_running = false;
        // Starts from the present panel, not the one at launch, so a hotspot selected during the
        // action stays selected.
        MappingPanelState done = self->m_panel;
        done.busySection.reset();
        done.upload.reset();
        self->setPanel(std::move(done));
        if (failure) {
            self->publish(false, videoTooltipFailureMessage(failure, avmd::kMappingFallback));
            co_return;
        }
        self->publish(true, success);
        Q_EMIT self->reloadRequested();
    });
}

void MappingActionController::saveVideo(QString extension, Hotspot hotspot, qint64 size, std::shared_ptr<ByteBlockStream> stream)
{
    // `run` makes this test too, but without it here a refused file would publish its message over
    // an action still in progress.
    if (m_running)
        return;
    if (const std::optional<QString> problem = mappingVideoProblem(extension, size)) {
        publish(false, *problem);
        return;
    }
    // The clock gives milliseconds and the path wants microseconds, so the last three digits are
    // always 0.
    const QString path = mappingVideoObjectPath(m_clientId, extension, QDateTime::currentMSecsSinceEpoch() * 1000);
    const QString type = mappingVideoContentType(extension);
    QPointer<MappingActionController> self(this);
    // The uploader and the ids are copied out of the members because the coroutine may go on after
    // the controller is destroyed.
    const auto upload = m_uploads.video;
    const QString screenId = m_screenId;
    run(MappingSection::video, avmd::kMappingSaved,
        [self, upload, path, type, size, stream, hotspot, screenId](const VideoTooltipService& service) -> QCoro::Task<void> {
            const ResumableUploadService::Progress progress = [self](qint64 sent, qint64 total) {
                // A report arriving after the action has ended would put an upload back into an
                // idle panel, so it is ignored.
                if (!self || !self->m_running)
                    return;
                MappingPanelState next = self->m_panel;
                next.upload = MappingUploadProgress{sent, total};
                self->setPanel(std::move(next));
            };
            // The upload comes first because the mapping stores its URL; if it throws, no mapping
            // is created or changed. The captured shared pointer keeps the stream alive meanwhile,
            // and it must not be null.
            const QString url = co_await upload(avmd::kMappingsBucket, type, size, path, progress, *stream);
            if (avmd::hasMapping(hotspot)) {
                // An existing mapping gets only the new URL and the version it was loaded with;
                // its title, description and caption are not set here.
                VideoMappingUpdate update;
                update.videoUrl = url;
                update.version = hotspot.mappingVersion;
                co_await service.updateMapping(*hotspot.videoMappingId, update);
            } else {
                co_await service.createMapping(hotspot.elementId, hotspot.id, screenId, url);
            }
        });
}

void MappingActionController::saveCaption(Hotspot hotspot, bool captionEnabled, std::optional<QByteArray> bytes,
                                          std::optional<QString> fileName, bool remove)
{
    if (m_running)
        return;
    if (bytes && bytes->size() > kMaxMappingCaptionBytes) {
        publish(false, QStringLiteral("Caption file size must be less than 1MB."));
        return;
    }
    // A caption is stored on the mapping, so one must exist first; the same holds for the details.
    if (!avmd::hasMapping(hotspot)) {
        publish(false, QStringLiteral("Upload a video before adding a caption."));
        return;
    }
    const auto upload = m_uploads.caption;
    const QString clientId = m_clientId;
    run(MappingSection::caption, avmd::kMappingSaved,
        [upload, clientId, hotspot, captionEnabled, bytes, fileName, remove](const VideoTooltipService& service) -> QCoro::Task<void> {
            VideoMappingUpdate update;
            // Removal wins over a chosen file, which is then not uploaded. With neither, the
            // update carries just the caption switch and the version.
            if (bytes && fileName && !remove) {
                const QStringList folders{clientId, QStringLiteral("captions")};
                const std::optional<QString> type = QStringLiteral("text/vtt");
                const std::optional<QString> prefix = QStringLiteral("cc");
                const UploadedFileResult stored = co_await upload(avmd::kMappingsBucket, *bytes, folders, *fileName, type, prefix);
                update.captionUrl = stored.publicUrl;
            }
            update.clearCaption = remove;
            update.isCaptionEnabled = captionEnabled;
            update.version = hotspot.mappingVersion;
            co_await service.updateMapping(*hotspot.videoMappingId, update);
        });
}

void MappingActionController::saveDetails(QString description, Hotspot hotspot, QString title)
{
    if (m_running)
        return;
    if (!avmd::hasMapping(hotspot)) {
        publish(false, QStringLiteral("Upload a video first \u2014 a title and description are saved onto the video mapping, which "
                                      "does not exist yet for this hotspot."));
        return;
    }
    run(MappingSection::details, avmd::kMappingSaved,
        [hotspot, title, description](const VideoTooltipService& service) -> QCoro::Task<void> {
            VideoMappingUpdate update;
            // Both texts are sent as given, empty ones included.
            update.title = title;
            update.description = description;
            update.version = hotspot.mappingVersion;
            co_await service.updateMapping(*hotspot.videoMappingId, update);
        });
}

void MappingActionController::setEnabled(bool enabled, Hotspot hotspot)
{
    // Returns without a message when there is no mapping to switch, unlike the other actions. The
    // details section shows as busy while this runs.
    if (m_running || !hotspot.videoMappingId || hotspot.videoMappingId->isEmpty())
        return;
    run(MappingSection::details,
        enabled ? QStringLiteral("Tooltip enabled.") : QStringLiteral("Tooltip disabled \u2014 it is no longer shown to users."),
        [hotspot, enabled](const VideoTooltipService& service) -> QCoro::Task<void> {
            VideoMappingUpdate update;
            update.isEnabled = enabled;
            update.version = hotspot.mappingVersion;
            co_await service.updateMapping(*hotspot.videoMappingId, update);
        });
}

} // namespace ferrolyn
