#pragma once

// Loading the signed-in user's library (sections and their videos), keeping
// it current over the realtime topics, counting views and changing the watch
// list. `VideoLibraryApi` is the REST seam; `VideoLibraryDataNotifier` holds
// the loaded library and rebuilds whenever the logged-in user changes.

#include "core/async/async.h"
#include "core/network/api_client.h"
#include "core/realtime/realtime_channel_manager.h"
#include "features/video_library/video_library_session.h"

#include <QCoroTask>

#include <memory>
#include <variant>

namespace ferrolyn {

class VideoLibraryApi {
public:
    virtual ~VideoLibraryApi() = default;
    // GET "video/library/tags": tag objects; other items skipped; not a list gives none.
    virtual QCoro::Task<std::vector<VideoLibraryTag>> fetchTags() = 0;
    // GET "video/library?tags=a|b": section key -> rows; a section that is
    // not a list throws VideoLibraryFormatError.
    virtual QCoro::Task<VideoPanel> fetchVideosByTags(QStringList sectionKeys) = 0;
    virtual QCoro::Task<void> saveViewCount(QString userId, QString videoKey) = 0;
    virtual QCoro::Task<void> updateWatchlist(bool member, QString videoKey) = 0;
    // "email" with the receiver, or a social channel without one.
    virtual QCoro::Task<void> saveShareVideoAnalytics(QString channel, QString videoKey,
                                                      std::optional<QString> receiver) = 0;
};

class VideoLibraryService : public VideoLibraryApi {
public:
    explicit VideoLibraryService(ApiClient client) : m_client(std::move(client)) {}
    QCoro::Task<std::vector<VideoLibraryTag>> fetchTags() override;
    QCoro::Task<VideoPanel> fetchVideosByTags(QStringList sectionKeys) override;
    QCoro::Task<void> saveViewCount(QString userId, QString videoKey) override;
    QCoro::Task<void> updateWatchlist(bool member, QString videoKey) override;
    QCoro::Task<void> saveShareVideoAnalytics(QString channel, QString videoKey,
                                              std::optional<QString> receiver) override;

private:
    ApiClient m_client;
};

// The videos reply read into a panel (exposed for the benchmark and tests).
VideoPanel videoPanelFromReply(const Json& reply);
std::vector<VideoLibraryTag> videoTagsFromReply(const Json& reply);

struct VideoLibraryVideosPatched {
    std::vector<VideoItem> videos;
};
struct VideoLibraryTagsUpdated {
    std::vector<VideoLibraryTag> tags;
};
struct VideoViewCountUpdated {
    QString section;
    QString videoKey;
    std::int64_t count = 0;
};
struct WatchlistUpdated {
    QString videoKey;
    bool member = false;
};
using VideoLibraryRealtimeEvent =
    std::variant<VideoLibraryVideosPatched, VideoLibraryTagsUpdated, VideoViewCountUpdated, WatchlistUpdated>;

// None for an unknown event or a payload that cannot be read.
std::optional<VideoLibraryRealtimeEvent> parseVideoLibraryRealtimeTuple(const QString& event, const Json& payload);

struct VideoLibraryState {
    enum class Phase { loading, data, error };
    Phase phase = Phase::loading;
    // The library; kept while a reload runs.
    std::optional<VideoLibraryData> data;
    QString error;
    // The load's failure as thrown, for callers that word it by kind.
    std::exception_ptr failure;
    bool operator==(const VideoLibraryState&) const = default;
    bool hasData() const { return phase == Phase::data && data.has_value(); }
};

class VideoLibraryDataNotifier : public Notifier<VideoLibraryState> {
public:
    // Follows the logged-in user; `api` may be replaced by tests.
    VideoLibraryDataNotifier(ProviderContainer& container, std::shared_ptr<VideoLibraryApi> api);
    ~VideoLibraryDataNotifier() override;

    QCoro::Task<void> retry();
    QCoro::Task<void> recordViewCountForSelection(VideoItem video);
    // Throws the request's failure after the busy flag is cleared.
    QCoro::Task<void> toggleWatchlist(bool member, QString videoKey);
    VideoLibraryApi& api() { return *m_api; }

    // One broadcast (event name and message), as the topics deliver it.
    void handleRealtime(const QString& event, const Json& message);
    void applyEvent(const VideoLibraryRealtimeEvent& event);
    QStringList topics() const;
    // The shared channel's status on that topic; none when it is not subscribed.
    std::optional<RealtimeConnStatus> realtimeStatus(const QString& topic) const;
    // Settles when the load started by the last rebuild or retry has ended.
    QCoro::Task<void> whenLoaded();
    // Serves a prebuilt library: no load, no realtime, no counting.
    bool isPrebuilt() const { return m_prebuilt; }

protected:
    // A fixed library that never loads or changes through the backend.
    VideoLibraryDataNotifier(ProviderContainer& container, VideoLibraryData prebuilt, std::shared_ptr<VideoLibraryApi> api);

private:
    void rebuild();
    void disconnect();
    void connectRealtime(std::int64_t userId);
    QCoro::Task<VideoLibraryData> load();
    QCoro::Task<void> runLoad(std::uint64_t build, bool showErrors);
    void replacePanel(VideoPanel panel);
    void reselectAfterWatchlist(const QString& key);
    VideoLibrarySessionNotifier& session();

    QPointer<ProviderContainer> m_container;
    std::shared_ptr<VideoLibraryApi> m_api;
    std::optional<std::int64_t> m_userId;
    std::optional<QString> m_lastCounted;
    std::vector<std::unique_ptr<RealtimeChannelManager>> m_handles;
    LoadGeneration m_builds;
    std::shared_ptr<Completer<void>> m_loaded = std::make_shared<Completer<void>>();
    ListenerHandle m_userListener;
    ListenerHandle m_flagsListener;
    Lifetime m_lifetime;
    bool m_prebuilt = false;
};

struct VideoLibraryApiHandle {
    std::shared_ptr<VideoLibraryApi> api;
};
// The REST client over the app's ApiClient; tests put a fake in its place.
extern const Provider<VideoLibraryApiHandle> videoLibraryApiProvider;
extern const Provider<VideoLibraryDataNotifier> videoLibraryDataProvider;

// Selected video with its media rewritten; none without data, video or section.
std::optional<VideoItem> transformedSelectedVideo(const VideoLibraryState& library, const VideoLibrarySession& session);
VideoLibraryLabels videoLibrarySectionLabelsOf(const VideoLibraryState& library);

// The played address of the loaded library's video with `key` (any section, shown or not).
std::optional<QString> videoLibraryVideoUrlOf(ProviderContainer& container, const QString& key);

// Logout: the session back to its start, the library built anew on next read.
void resetVideoLibraryState(ProviderContainer& container);

} // namespace ferrolyn
