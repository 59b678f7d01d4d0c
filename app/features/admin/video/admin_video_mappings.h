#pragma once

// The video mapping of each hotspot on one tooltip screen, apart from its
// widgets: which hotspots can be mapped, which one is shown, the panel's busy
// section and upload progress, and the actions that check a chosen video or
// caption, store it, create or change the one mapping of the hotspot (with
// the version it was loaded at) and publish the outcome once.

#include "core/services/file_storage_resumable_upload.h"
#include "core/services/file_storage_upload_service.h"
#include "features/admin/frame/admin_environment_storage.h"
#include "features/admin/video/admin_video_tooltips.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

enum class MappingSection { video, caption, details };

struct MappingUploadProgress {
    qint64 sentBytes = 0;
    qint64 totalBytes = 0;
    double fraction() const;
    int percent() const;
    bool operator==(const MappingUploadProgress&) const = default;
};

struct MappingPanelState {
    std::optional<QString> selectedHotspotId;
    std::optional<MappingSection> busySection;
    std::optional<MappingUploadProgress> upload;
    bool busy() const { return busySection.has_value(); }
    bool operator==(const MappingPanelState&) const = default;
};

// The outcome of a mapping action, shown once.
struct VideoTooltipActionResult {
    bool ok = false;
    QString message;
    bool operator==(const VideoTooltipActionResult&) const = default;
};

inline constexpr qint64 kMaxMappingVideoBytes = 104857600;
inline constexpr qint64 kMaxMappingCaptionBytes = 1048576;
inline const QString kMappingVideoFormats = QStringLiteral("MP4, AVI, MOV, WMV, or WebM files, max 100MB");

// The hotspots with an element id, in the screen's order.
std::vector<Hotspot> mappableHotspots(const ScreenRecord& screen);
// The remembered id when it is still mappable, else the first mapped
// hotspot, else the first; none without mappable hotspots.
std::optional<QString> chooseMappedHotspot(const std::vector<Hotspot>& mappable, const std::optional<QString>& remembered);
// The shown hotspot: the selected one, or the first when it is gone.
const Hotspot* shownMappingHotspot(const std::vector<Hotspot>& mappable, const std::optional<QString>& selected);

struct MappingProgress {
    int mapped = 0;
    int pending = 0;
    double fraction() const;
    // Whole percent, halves away from zero.
    int percent() const;
};
MappingProgress mappingProgressOf(const std::vector<Hotspot>& mappable);

// "Position: 50.0%, 0.0%"; "—" for an axis without a size.
QString mappingPositionText(const HotspotCoords& coords, int naturalWidth, int naturalHeight);

// "video/mp4" ... by lower-cased extension; "application/octet-stream" otherwise.
QString mappingVideoContentType(const QString& extension);
// <client>/videos/video-<micros>.<ext>
QString mappingVideoObjectPath(const QString& clientId, const QString& extension, qint64 nowMicros);
// Why a chosen video is refused, or none.
std::optional<QString> mappingVideoProblem(const QString& extension, qint64 size);

// The storage calls of the actions (real ones unless a test gives its own):
// those of `storage` put the files in one environment's storage.
struct MappingUploaders {
    std::function<QCoro::Task<QString>(QString bucket, QString contentType, qint64 size, QString path,
                                       ResumableUploadService::Progress progress, ByteBlockStream& stream)>
        video;
    std::function<QCoro::Task<UploadedFileResult>(QString bucket, QByteArray bytes, QStringList folders, QString fileName,
                                                  std::optional<QString> contentType, std::optional<QString> prefix)>
        caption;
    static MappingUploaders storage(AdminEnvironmentStorage target);
};

class MappingActionController : public QObject {
    Q_OBJECT
public:
    MappingActionController(VideoTooltipService service, QString screenId, QString clientId, MappingUploaders uploads,
                            QObject* parent = nullptr);

    const MappingPanelState& panel() const { return m_panel; }
    const std::optional<VideoTooltipActionResult>& result() const { return m_result; }
    bool running() const { return m_running; }

    // The screen (re)loaded: busy state cleared, selection kept when it can be.
    void screenLoaded(const ScreenRecord& screen);
    void select(const QString& hotspotId);
    void clear();

    // Each checks first (a refusal is published without sending) and then
    // runs with its section busy. A stream is read only while uploading.
    void saveVideo(QString extension, Hotspot hotspot, qint64 size, std::shared_ptr<ByteBlockStream> stream);
    void saveCaption(Hotspot hotspot, bool captionEnabled, std::optional<QByteArray> bytes, std::optional<QString> fileName,
                     bool remove = false);
    void saveDetails(QString description, Hotspot hotspot, QString title);
    // Nothing at all for a hotspot without a mapping.
    void setEnabled(bool enabled, Hotspot hotspot);

Q_SIGNALS:
    void panelChanged();
    void resultChanged();
    // A save went through: the screen should be loaded again.
    void reloadRequested();

private:
    using Work = std::function<QCoro::Task<void>(const VideoTooltipService& service)>;
    void run(MappingSection section, QString success, Work work);
    void publish(bool ok, QString message);
    void setPanel(MappingPanelState next);

    std::shared_ptr<const VideoTooltipService> m_service;
    QString m_screenId;
    QString m_clientId;
    MappingUploaders m_uploads;
    MappingPanelState m_panel;
    std::optional<QString> m_remembered;
    std::optional<VideoTooltipActionResult> m_result;
    bool m_running = false;
};

} // namespace ferrolyn
