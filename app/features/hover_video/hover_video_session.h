#pragma once

// Help videos: the configuration (element id -> entry), the session (enabled
// flag and the active element id) and what the overlay reads of them. The
// media-CDN rewrite and hiding the video library's picture-in-picture player
// are seams the app fills.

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

    // "videoUrl", "captionUrl", "title", "description"; wrong types count as absent.
    static HoverVideoEntry fromJson(const Json& object);
};

using HoverVideoConfig = QMap<QString, HoverVideoEntry>;

// Each key of the reply whose value is an object becomes an entry; other
// values are skipped. Anything but an object gives an empty configuration.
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
// Media-CDN rewrite of a video URL; unchanged by default.
extern const Provider<HoverVideoUrlRewriter> hoverVideoUrlRewriterProvider;
// Hides the video library's picture-in-picture player; nothing by default.
extern const Provider<HoverVideoPipHider> hoverVideoPipHiderProvider;

std::optional<HoverVideoEntry> activeHoverVideoEntry(ProviderContainer& container);
std::optional<QString> activeHoverVideoUrl(ProviderContainer& container);
std::optional<QString> activeHoverVideoCaptionUrl(ProviderContainer& container);

// Logout: disabled, no active id, empty configuration.
void resetHoverVideoState(ProviderContainer& container);

} // namespace ferrolyn
