#pragma once

// Help videos: the configuration (element id -> entry), the session (enabled
// flag and the active element id) and what the overlay reads of them. The
// video URL goes through the media-CDN rewrite of the library's media flags,
// and turning help mode on hides the library's picture-in-picture player.

#include "core/providers/provider.h"
#include "core/utils/json.h"

#include <QMap>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

namespace ferrolyn {

struct HoverVideoEntry {
    QString videoUrl;
    std::optional<QString> captionUrl;
    QString title;
    QString description;
    bool operator==(const HoverVideoEntry&) const = default;

    // "videoUrl", "captionUrl", "title", "description"; missing or null give the
    // defaults, a value that is not text throws VideoLibraryFormatError.
    static HoverVideoEntry fromJson(const Json& object);
};

using HoverVideoConfig = QMap<QString, HoverVideoEntry>;

// Each key of the reply whose value is an object becomes an entry; other
// values are skipped; an entry that fails to read fails the whole call.
// Anything but an object gives an empty configuration.
HoverVideoConfig hoverVideoConfigFromResponse(const Json& reply);

class HoverVideoConfigNotifier : public Notifier<HoverVideoConfig> {
public:
    void set(HoverVideoConfig config) { setState(std::move(config)); }
    void clear() { setState({}); }
};

struct HoverVideoSession {
    bool enabled = false;
    std::optional<QString> activeId;
    bool operator==(const HoverVideoSession&) const = default;
};

class HoverVideoSessionNotifier : public Notifier<HoverVideoSession> {
public:
    explicit HoverVideoSessionNotifier(ProviderContainer& container) : m_container(&container) {}

    // Becomes active when enabled and the configuration has a non-empty video for `elementId`.
    void onTargetEnter(const QString& elementId);
    void onTargetExit();
    void setEnabled(bool enabled);
    void reset() { setState({}); }

private:
    QPointer<ProviderContainer> m_container;
};

using HoverVideoUrlRewriter = std::function<QString(const QString& url)>;
using HoverVideoPipHider = std::function<void()>;

extern const Provider<HoverVideoConfigNotifier> hoverVideoConfigProvider;
extern const Provider<HoverVideoSessionNotifier> hoverVideoSessionProvider;
// Media-CDN rewrite of a video URL (the library's media flags).
extern const Provider<HoverVideoUrlRewriter> hoverVideoUrlRewriterProvider;
// Hides the video library's picture-in-picture player.
extern const Provider<HoverVideoPipHider> hoverVideoPipHiderProvider;

std::optional<HoverVideoEntry> activeHoverVideoEntry(ProviderContainer& container);
std::optional<QString> activeHoverVideoUrl(ProviderContainer& container);
std::optional<QString> activeHoverVideoCaptionUrl(ProviderContainer& container);

// Logout: disabled, no active id, empty configuration.
void resetHoverVideoState(ProviderContainer& container);

} // namespace ferrolyn
