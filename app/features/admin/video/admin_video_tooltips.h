#pragma once

// The hover-video tooltips as the console keeps them: screens (a screenshot
// with its pixel size), the rectangular hotspots on them named by an element
// id, the video mapped to each hotspot, the REST client of those records,
// and the rules the editor applies: element-id validation against the ids of
// every other screen, the rectangle geometry in image pixels, and the pixel
// size of a screenshot read from its header.

#include "core/network/api_client.h"

#include <QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSize>
#include <QString>
#include <QStringList>

#include <exception>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ferrolyn {

// Lenient readers of tooltip replies.
int tooltipInt(const Json& value);
bool tooltipBool(const Json& value, bool fallback);
std::optional<QString> tooltipOptionalText(const Json& value);

struct HotspotCoords {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const HotspotCoords&) const = default;
    static HotspotCoords fromJson(const Json& object);
    Json toJson() const;
};

struct Hotspot {
    QString id;
    QString screenId;
    QString elementId;
    QString shapeType = QStringLiteral("rect");
    HotspotCoords coords;
    bool isEnabled = true;
    bool isActive = true;
    bool hasVideoMapping = false;
    std::optional<QString> videoMappingId;
    std::optional<QString> videoUrl;
    std::optional<int> mappingPriority;
    int displayOrder = 0;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> captionUrl;
    bool isCaptionEnabled = true;
    bool mappingIsEnabled = true;
    // The mapping's version as loaded, sent back with each change of it.
    int mappingVersion = 1;
    bool operator==(const Hotspot&) const = default;

    bool isNew() const { return id.startsWith(QLatin1String("new_")); }
    // Throws std::runtime_error when a text or "coords_json" has the wrong kind.
    static Hotspot fromJson(const Json& object);
    Json toBulkSaveJson() const;
};

struct ScreenRecord {
    QString id;
    QString name;
    QString slug;
    QString imageUrl;
    int naturalWidth = 0;
    int naturalHeight = 0;
    int version = 1;
    int hotspotsCount = 0;
    int mappedVideosCount = 0;
    int pendingMappingsCount = 0;
    int isActive = 1;
    std::optional<QString> description;
    QStringList tags;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> updatedAt;
    std::vector<Hotspot> hotspots;
    bool operator==(const ScreenRecord&) const = default;

    bool active() const { return isActive == 1; }
    static ScreenRecord fromJson(const Json& object);
    // Lower-case ASCII letters, digits and single hyphens.
    static QString slugFromName(const QString& name);
};

class VideoTooltipApiError : public std::runtime_error {
public:
    explicit VideoTooltipApiError(QString message) : std::runtime_error(message.toStdString()), m_message(std::move(message)) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// The text a failed tooltip action shows.
QString videoTooltipFailureMessage(const std::exception_ptr& failure, const QString& fallback);

struct ScreensSummary {
    int screenCount = 0;
    int hotspotCount = 0;
    int mappedVideoCount = 0;
    int pendingCount = 0;
    bool operator==(const ScreensSummary&) const = default;
    static ScreensSummary from(const std::vector<ScreenRecord>& screens);
};

// The fields of one mapping change; only those given are sent.
struct VideoMappingUpdate {
    std::optional<QString> videoUrl;
    std::optional<QString> title;
    std::optional<QString> description;
    std::optional<QString> captionUrl;
    bool clearCaption = false;
    std::optional<bool> isCaptionEnabled;
    std::optional<bool> isEnabled;
    // The version the mapping was loaded at; an older one is refused.
    std::optional<int> version;
    Json toJson() const;
};

class VideoTooltipService {
public:
    explicit VideoTooltipService(ApiClient client) : m_client(std::move(client)) {}

    QCoro::Task<std::vector<ScreenRecord>> getScreens() const;
    QCoro::Task<ScreenRecord> getScreen(QString id) const;
    QCoro::Task<ScreenRecord> createScreen(QString imageUrl, bool isActive, QString name, int naturalHeight, int naturalWidth,
                                           QString slug) const;
    // Sends the version the screen was loaded at; an older one is refused.
    QCoro::Task<ScreenRecord> updateScreen(QString id, bool isActive, int version) const;
    QCoro::Task<QString> deleteScreen(QString id) const;
    QCoro::Task<std::vector<Hotspot>> saveHotspots(std::vector<Hotspot> hotspots, QString screenId, int version) const;
    QCoro::Task<QString> deleteHotspot(QString id) const;
    QCoro::Task<Json> createMapping(QString elementId, QString hotspotId, QString screenId, QString videoUrl) const;
    QCoro::Task<Json> updateMapping(QString mappingId, VideoMappingUpdate update) const;

private:
    QCoro::Task<Json> send(HttpMethod method, QString path, Json body) const;
    ApiClient m_client;
};

enum class HotspotValidationError { required, format, duplicateOnScreen, duplicateAcrossScreens };
QString hotspotValidationText(HotspotValidationError error);

// The element ids of every screen but one, held as a set: built once when the
// screens are loaded, so each edit checks against it without going through
// every hotspot again.
class HotspotElementIdIndex {
public:
    HotspotElementIdIndex() = default;
    HotspotElementIdIndex(const std::vector<ScreenRecord>& screens, const QString& exceptScreenId);
    bool contains(const QString& elementId) const { return m_ids.contains(elementId); }
    int size() const { return int(m_ids.size()); }

private:
    QSet<QString> m_ids;
};

// Errors by hotspot id.
QHash<QString, HotspotValidationError> validateHotspots(const std::vector<Hotspot>& hotspots,
                                                        const HotspotElementIdIndex& otherScreens);
// Why a save is refused, or none.
std::optional<QString> hotspotSaveBlockedMessage(const std::vector<Hotspot>& hotspots,
                                                 const QHash<QString, HotspotValidationError>& errors);

// Rectangle geometry in image pixels of a W x H screenshot. A natural size
// of 0 has no geometry: `HotspotGeometry::of` gives none for it.
struct HotspotGeometry {
    int imageWidth = 0;
    int imageHeight = 0;
    static std::optional<HotspotGeometry> of(int width, int height);

    // The rectangle spanned by two points, trimmed to the image, size at least 1.
    HotspotCoords rectFrom(double ax, double ay, double bx, double by) const;
    // `origin` moved by (dx, dy), kept inside the image (a hotspot larger than
    // the image sits at 0).
    HotspotCoords moved(const HotspotCoords& origin, double dx, double dy) const;
    enum class Handle { n, s, e, w, ne, nw, se, sw };
    HotspotCoords resized(const HotspotCoords& origin, Handle handle, double dx, double dy) const;
};
// x rounded half away from zero.
int roundAway(double x);
// min(lo, hi) .. hi without asserting when hi < lo.
int safeClamp(int value, int lo, int hi);

// The pixel size of a PNG or JPEG from its first bytes, without decoding
// the picture; none for anything else or a damaged header.
std::optional<QSize> imageHeaderSize(const QByteArray& head);

} // namespace ferrolyn
