/*
 * Loads the signed-in user's video library with two dependent requests and keeps the result
 * current from realtime broadcasts and the user's own actions. A change of user goes through
 * rebuild, which drops the old channels, starts a new build number and launches runLoad;
 * broadcasts go through handleRealtime, the parser and applyEvent. Changes to the library are made
 * on a copy of the state that is then published whole. Work that resumes after a suspension first
 * checks that the notifier is alive and that its build is still current, so a late reply cannot
 * overwrite another user's library. The selection and the busy flag live in the separate session
 * notifier, which has to be kept in step with the panel.
 */
#include "features/video_library/video_library_data.h"

#include "core/config/runtime_client.h"
#include "core/loading/global_loader.h"
#include "core/logging/logging.h"
#include "core/network/network_providers.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/video_library/video_library_media.h"

#include <QCoroTimer>
#include <QTimer>

#include <chrono>
#include <cmath>

namespace ferrolyn {

namespace video_library_data_detail {

// Null gives an empty text, so the parser below treats a null id or tag like a missing one.
QString trimmedText(const Json& value)
{
    if (value.is_null())
        return {};
    return jsonToText(value).trimmed();
}

// A null under `first` counts as absent and falls through to `fallback`, but an empty string does
// not: {"video_id": "", "id": "v1"} yields the empty text. The pointer refers into `object` and is
// valid only as long as that is.
const Json* member(const Json& object, const char* first, const char* fallback)
{
    auto it = object.find(first);
    if (it != object.end() && !it->is_null())
        return &*it;
    it = object.find(fallback);
    if (it != object.end() && !it->is_null())
        return &*it;
    return nullptr;
}

// Hides the blocking loader when the load ends, however it ends.
class LoaderShown {
public:
    // The container is held weakly because the load can outlast it; both ends skip the loader once
    // it is gone.
    explicit LoaderShown(QPointer<ProviderContainer> container) : m_container(std::move(container))
    {
        if (m_container)
            m_container->read(globalLoaderProvider).show();
    }
    ~LoaderShown()
    {
        if (m_container)
            m_container->read(globalLoaderProvider).hide();
    }
    // A copy would run the destructor a second time and hide the loader twice for one show.
    LoaderShown(const LoaderShown&) = delete;
    LoaderShown& operator=(const LoaderShown&) = delete;

private:
    QPointer<ProviderContainer> m_container;
};

} // namespace video_library_data_detail

namespace vld_detail = video_library_data_detail;

std::vector<VideoLibraryTag> videoTagsFromReply(const Json& reply)
{
    std::vector<VideoLibraryTag> tags;
    if (!reply.is_array())
        return tags;
    for (const auto& item : reply) {
        if (item.is_object())
            tags.push_back(VideoLibraryTag::fromJson(item));
    }
    return tags;
}

VideoPanel videoPanelFromReply(const Json& reply)
{
    VideoPanel panel;
    if (!reply.is_object())
        return panel;
    panel.reserve(reply.size());
    for (auto it = reply.begin(); it != reply.end(); ++it) {
        // One malformed section fails the whole panel, and during a load the exception ends up in
        // runLoad. An empty list is fine and stays in the panel as a section without videos.
        if (!it.value().is_array())
            throw VideoLibraryFormatError("Expected Video Library section \"" + it.key() + "\" to be a list");
        VideoPanelSection section{fromStd(it.key()), {}};
        section.videos.reserve(it.value().size());
        for (const auto& row : it.value()) {
            if (row.is_object())
                section.videos.push_back(VideoItem::fromJson(row));
        }
        panel.push_back(std::move(section));
    }
    return panel;
}

QCoro::Task<std::vector<VideoLibraryTag>> VideoLibraryService::fetchTags()
{
    // The copy lives in the coroutine frame, so the suspended request does not need this service
    // object to stay alive. The other requests do the same, and take their arguments by value for
    // the same reason.
    ApiClient client = m_client;
    const HttpResponse reply = co_await client.transport.get(QStringLiteral("video/library/tags"));
    co_return videoTagsFromReply(reply.data);
}

QCoro::Task<VideoPanel> VideoLibraryService::fetchVideosByTags(QStringList sectionKeys)
{
    ApiClient client = m_client;
    RequestOptions options;
    // An empty key list still sends the request, with an empty "tags" value.
    options.query.append({QStringLiteral("tags"), sectionKeys.join(QLatin1Char('|'))});
    const HttpResponse reply = co_await client.transport.get(QStringLiteral("video/library"), options);
    co_return videoPanelFromReply(reply.data);
}

QCoro::Task<void> VideoLibraryService::saveViewCount(QString userId, QString videoKey)
{
    ApiClient client = m_client;
    Json body = Json::object();
    body["user_id"] = toStd(userId);
    body["video_id"] = toStd(videoKey);
    co_await client.transport.post(QStringLiteral("video/library/view-count"), HttpBody(std::move(body)));
}

QCoro::Task<void> VideoLibraryService::updateWatchlist(bool member, QString videoKey)
{
    ApiClient client = m_client;
    Json body = Json::object();
    body["video_id"] = toStd(videoKey);
    body["is_in_watch_list"] = member;
    co_await client.transport.post(QStringLiteral("video/library/watchlist"), HttpBody(std::move(body)));
}

QCoro::Task<void> VideoLibraryService::saveShareVideoAnalytics(QString channel, QString videoKey,
                                                               std::optional<QString> receiver)
{
    ApiClient client = m_client;
    Json body = Json::object();
    body["share_via"] = toStd(channel);
    body["video_id"] = toStd(videoKey);
    // Without a receiver the field is left out of the body rather than sent as null.
    if (receiver)
        body["receiver"] = toStd(*receiver);
    co_await client.transport.post(QStringLiteral("video/library/share"), HttpBody(std::move(body)));
}

std::optional<VideoLibraryRealtimeEvent> parseVideoLibraryRealtimeTuple(const QString& event, const Json& payload)
{
    if (!payload.is_object())
        return std::nullopt;
    // Reading fields and building items can throw on unexpected types; the catch turns that into
    // "no event", so a malformed broadcast does not reach the channel callback as an exception.
    try {
        if (event == QLatin1String("video/watchlist")) {
            const Json* id = vld_detail::member(payload, "video_id", "id");
            const QString key = id ? vld_detail::trimmedText(*id) : QString();
            if (key.isEmpty())
                return std::nullopt;
            // Only true or the number 1 means "in the list". A missing flag, 0 or the string "1"
            // is read as removed.
            const auto flag = payload.find("is_in_watch_list");
            const bool member = flag != payload.end()
                                && ((flag->is_boolean() && flag->get<bool>())
                                    || (flag->is_number() && flag->get<double>() == 1.0));
            return WatchlistUpdated{key, member};
        }
        if (event == QLatin1String("notifyVideoViewCount")) {
            const auto tag = payload.find("tag");
            const auto id = payload.find("video_id");
            const auto count = payload.find("view_count");
            const QString section = tag != payload.end() ? vld_detail::trimmedText(*tag) : QString();
            const QString key = id != payload.end() ? vld_detail::trimmedText(*id) : QString();
            if (section.isEmpty() || key.isEmpty() || count == payload.end() || !count->is_number())
                return std::nullopt;
            const double value = count->get<double>();
            // Converting an infinite or NaN double to an integer is undefined, so such counts are
            // dropped before the cast.
            if (!std::isfinite(value))
                return std::nullopt;
            // Rounded rather than truncated: 12.6 becomes 13.
            return VideoViewCountUpdated{section, key, static_cast<std::int64_t>(std::round(value))};
        }
        if (event == QLatin1String("notifyEditVideoTag")) {
            const Json* list = vld_detail::member(payload, "data", "tags");
            if (!list || !list->is_array())
                return std::nullopt;
            auto tags = videoTagsFromReply(*list);
            if (tags.empty())
                return std::nullopt;
            return VideoLibraryTagsUpdated{std::move(tags)};
        }
        if (event == QLatin1String("notifyVideoLibraryUpdate")) {
            const Json* list = vld_detail::member(payload, "data", "videos");
            if (!list || !list->is_array())
                return std::nullopt;
            std::vector<VideoItem> videos;
            for (const auto& row : *list) {
                if (row.is_object())
                    videos.push_back(VideoItem::fromJson(row));
            }
            // A list without a single object is reported as no event, so applyEvent does not get
            // an empty patch.
            if (videos.empty())
                return std::nullopt;
            return VideoLibraryVideosPatched{std::move(videos)};
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return std::nullopt;
}

VideoLibraryDataNotifier::VideoLibraryDataNotifier(ProviderContainer& container, std::shared_ptr<VideoLibraryApi> api)
    : m_container(&container), m_api(std::move(api))
{
    // Only the user id is compared, so edits to other fields of the same user do not reload the
    // library. Login, logout and a switch of user all change the optional id and do.
    m_userListener = container.read(currentUserProvider)
                         .listen([this](const std::optional<PostLoginUser>& before, const std::optional<PostLoginUser>& after) {
                             const auto id = [](const std::optional<PostLoginUser>& u) {
                                 return u ? std::optional<std::int64_t>(u->userId) : std::nullopt;
                             };
                             if (id(before) != id(after))
                                 rebuild();
                         });
    // New flags are put into the loaded library without a request, because the addresses are
    // rewritten from these flags when they are read.
    m_flagsListener = container.read(homepageMediaFlagsProvider)
                          .listen([this](const HomepageMediaFlags& before, const HomepageMediaFlags& after) {
                              if (before == after || !state().hasData())
                                  return;
                              VideoLibraryState next = state();
                              next.data->mediaFlags = after;
                              setState(std::move(next));
                          });
    rebuild();
}

VideoLibraryDataNotifier::VideoLibraryDataNotifier(ProviderContainer& container, VideoLibraryData prebuilt,
                                                   std::shared_ptr<VideoLibraryApi> api)
    : m_container(&container), m_api(std::move(api)), m_prebuilt(true)
{
    // No listeners are registered and no load starts here, so later user or flag changes leave
    // this library alone. The completer is settled at once, otherwise whenLoaded would wait
    // forever.
    setState({VideoLibraryState::Phase::data, std::move(prebuilt), QString()});
    m_loaded->complete();
}

// The channel callbacks capture `this`, so the channels are disposed here while the object is
// still whole.
VideoLibraryDataNotifier::~VideoLibraryDataNotifier()
{
    m_builds.invalidate();
    disconnect();
}

// Dereferences the container unchecked. Code that gets here after a suspension has to test
// m_container first.
VideoLibrarySessionNotifier& VideoLibraryDataNotifier::session()
{
    return m_container->read(videoLibrarySessionProvider);
}

// Can be called repeatedly: after the first call the list is empty and nothing happens.
void VideoLibraryDataNotifier::disconnect()
{
    for (auto& handle : m_handles)
        handle->dispose();
    m_handles.clear();
}

QStringList VideoLibraryDataNotifier::topics() const
{
    QStringList out;
    for (const auto& handle : m_handles) {
        if (auto topic = handle->topic())
            out.push_back(*topic);
    }
    return out;
}

std::optional<RealtimeConnStatus> VideoLibraryDataNotifier::realtimeStatus(const QString& topic) const
{
    for (const auto& handle : m_handles) {
        if (handle->topic() == topic)
            return handle->status();
    }
    return std::nullopt;
}

void VideoLibraryDataNotifier::rebuild()
{
    disconnect();
    // From here on, results of loads started under an earlier number are discarded when they
    // arrive.
    const auto build = m_builds.next();
    // Lets the new user's first view count even if the previous user watched the same video last.
    m_lastCounted.reset();
    m_loaded = std::make_shared<Completer<void>>();
    const auto& user = m_container->read(currentUserProvider).state();
    const HomepageMediaFlags flags = m_container->read(homepageMediaFlagsProvider).state();
    // Signed out is a finished state, not a pending one: an empty library in phase data, no
    // channels, and a settled completer so that waiters go on.
    if (!user) {
        m_userId.reset();
        setState({VideoLibraryState::Phase::data, VideoLibraryData{flags, {}, {}}, QString()});
        m_loaded->complete();
        return;
    }
    m_userId = user->userId;
    connectRealtime(user->userId);
    setState({VideoLibraryState::Phase::loading, std::nullopt, QString()});
    // The launched task captures `this`, so it tests the guard before it touches any member.
    const AliveGuard alive = m_lifetime.guard();
    launch(QStringLiteral("video library load"), [this, alive, build]() -> QCoro::Task<void> {
        if (alive)
            co_await runLoad(build, true);
    });
}

void VideoLibraryDataNotifier::connectRealtime(std::int64_t userId)
{
    const ClientConfig& config = m_container->read(clientConfigProvider).state();
    // An absent or empty tenantId falls back to the config's id. With neither there is no realtime
    // at all, but the library still loads.
    const QString tenant = config.tenantId && !config.tenantId->isEmpty() ? *config.tenantId : config.id;
    if (tenant.isEmpty())
        return;
    disconnect();
    const auto callback = [this](const QString& event, const Json& message) { handleRealtime(event, message); };
    struct Spec {
        const char* label;
        QString topic;
        QStringList events;
    };
    // For tenant "t1" and user 7 the topics are "video-library-tag-update:t1", "video-library:t1"
    // and "user:t1:7". The first two are shared by the tenant; only the watch list topic is tied
    // to the user, which is why a change of user has to reconnect.
    const Spec specs[] = {
        {"VideoLibraryTagRealtime", QStringLiteral("video-library-tag-update:") + tenant,
         {QStringLiteral("notifyEditVideoTag")}},
        {"VideoLibraryViewCountRealtime", QStringLiteral("video-library:") + tenant,
         {QStringLiteral("notifyVideoViewCount"), QStringLiteral("notifyVideoLibraryUpdate")}},
        {"VideoLibraryWatchlistRealtime", QStringLiteral("user:") + tenant + QLatin1Char(':') + QString::number(userId),
         {QStringLiteral("video/watchlist")}},
    };
    for (const auto& spec : specs) {
        auto handle = std::make_unique<RealtimeChannelManager>(spec.events, callback, QString::fromLatin1(spec.label));
        handle->connect(spec.topic);
        m_handles.push_back(std::move(handle));
    }
}

QCoro::Task<VideoLibraryData> VideoLibraryDataNotifier::load()
{
    const AliveGuard alive = m_lifetime.guard();
    // Gives control back to the event loop once, so the loader and the requests start after the
    // caller, possibly the constructor, has returned. The notifier may be destroyed in that gap,
    // hence the check that follows; runLoad catches the exception.
    co_await QCoro::sleepFor(std::chrono::milliseconds(0));
    if (!alive)
        throw std::runtime_error("video library: holder gone");
    // Local copies keep the api alive and the container checkable, so the rest of the coroutine
    // can run without touching members unless `alive` is tested.
    std::shared_ptr<VideoLibraryApi> api = m_api;
    QPointer<ProviderContainer> container = m_container;
    vld_detail::LoaderShown loader(container);
    const HomepageMediaFlags flags = container ? container->read(homepageMediaFlagsProvider).state() : HomepageMediaFlags{};
    const std::vector<VideoLibraryTag> received = co_await api->fetchTags();
    std::vector<VideoLibraryTag> tags;
    for (const auto& tag : received) {
        if (tag.isVisibleSection())
            tags.push_back(tag);
    }
    // Needs the first reply: only the keys of the visible sections are asked for, so the two
    // requests cannot run side by side.
    VideoPanel panel = co_await api->fetchVideosByTags(visibleVideoLibrarySectionKeys(tags));
    // After a reload the video counted last may be counted again.
    if (alive)
        m_lastCounted.reset();
    VideoLibraryData data{flags, std::move(tags), std::move(panel)};
    // Postponed to the event loop so that runLoad can publish the library before a default is
    // selected. The lambda carries its own copy of the panel because `data` is returned below.
    QTimer::singleShot(0, container.data(), [container, panel = data.panel] {
        if (container)
            container->read(videoLibrarySessionProvider).ensureDefaultSelection(panel);
    });
    co_return data;
}

// Publishes the outcome only while the notifier lives and `build` is current. With showErrors
// false a failure is just logged and the library shown before stays in place, which suits a
// background reload.
QCoro::Task<void> VideoLibraryDataNotifier::runLoad(std::uint64_t build, bool showErrors)
{
    const AliveGuard alive = m_lifetime.guard();
    // Taken before the first suspension: a rebuild may replace m_loaded meanwhile, and those
    // waiting on this load must still be released by this load.
    const auto loaded = m_loaded;
    try {
        VideoLibraryData data = co_await load();
        if (alive && m_builds.isCurrent(build))
            setState({VideoLibraryState::Phase::data, std::move(data), QString()});
    } catch (...) {
        const QString error = describeException(std::current_exception());
        qCWarning(lcApp).noquote() << "[VideoLibrary] load failed: " + error;
        if (alive && m_builds.isCurrent(build) && showErrors)
            setState({VideoLibraryState::Phase::error, std::nullopt, error, std::current_exception()});
    }
    // Runs after success, failure and discarded results alike; skipping it on one path would leave
    // whenLoaded hanging.
    loaded->complete();
}

QCoro::Task<void> VideoLibraryDataNotifier::whenLoaded()
{
    const auto loaded = m_loaded;
    co_await loaded->wait();
}

QCoro::Task<void> VideoLibraryDataNotifier::retry()
{
    if (m_prebuilt || !m_userId)
        co_return;
    // Has to be replaced before runLoad starts, since that picks up the completer it will settle.
    // The build number stays the same because the user has not changed, and the realtime channels
    // stay connected.
    m_loaded = std::make_shared<Completer<void>>();
    setState({VideoLibraryState::Phase::loading, std::nullopt, QString()});
    co_await runLoad(m_builds.current(), true);
}

void VideoLibraryDataNotifier::replacePanel(VideoPanel panel)
{
    if (!state().hasData())
        return;
    VideoLibraryState next = state();
    next.data->panel = std::move(panel);
    setState(std::move(next));
}

// The session holds its own copy of the selected video, so patching the panel does not reach it.
// Selecting the patched item again brings the copy in line; a different selection is left alone.
void VideoLibraryDataNotifier::reselectAfterWatchlist(const QString& key)
{
    if (!m_container || !state().hasData())
        return;
    auto& s = session();
    const auto& selected = s.state().selectedVideo;
    if (!selected || selected->key() != key)
        return;
    const QString section = s.state().selectedSection.value_or(kVideoLibraryWatchListKey);
    const auto found = findVideoInPanel(state().data->panel, key);
    // If the panel no longer contains the video, the copy already selected is kept rather than
    // dropped.
    s.selectVideo(section, found ? *found : *selected);
}

QCoro::Task<void> VideoLibraryDataNotifier::recordViewCountForSelection(VideoItem video)
{
    if (m_prebuilt || !state().hasData() || video.key().isEmpty() || !video.hasRenderableMedia())
        co_return;
    const QString key = video.key();
    // Only repeats in a row are skipped: selecting A, A, B, A sends three counts, for A, B and A.
    if (m_lastCounted == key || !m_userId)
        co_return;
    // Set before the request, so a second call for the same video during the wait does not send it
    // twice.
    m_lastCounted = key;
    const AliveGuard alive = m_lifetime.guard();
    const auto build = m_builds.current();
    std::shared_ptr<VideoLibraryApi> api = m_api;
    bool ok = true;
    try {
        co_await api->saveViewCount(QString::number(*m_userId), key);
    } catch (...) {
        ok = false;
        qCWarning(lcApp).noquote() << "[VideoLibrary] view count failed: " + describeException(std::current_exception());
    }
    if (!alive || !m_builds.isCurrent(build) || !m_container)
        co_return;
    if (!ok) {
        // Undone only if no other video was counted meanwhile. Selecting the failed one again then
        // sends a new request.
        if (m_lastCounted == key)
            m_lastCounted.reset();
        co_return;
    }
    // The library and the counts as they are now: a realtime patch that landed meanwhile stays.
    auto& s = session();
    // A displayed count of 41 becomes 42. The new value goes to both the session and the panel so
    // that the two agree.
    const std::int64_t count = videoLibraryDisplayViewCount(video, s.state().interactedViewCounts) + 1;
    s.setInteractedViewCount(key, count);
    if (state().hasData())
        replacePanel(patchVideoViewCountOnPanel(state().data->panel, key, count));
}

QCoro::Task<void> VideoLibraryDataNotifier::toggleWatchlist(bool member, QString videoKey)
{
    const QString key = videoKey.trimmed();
    if (m_prebuilt || !state().hasData() || key.isEmpty())
        co_return;
    const AliveGuard alive = m_lifetime.guard();
    QPointer<ProviderContainer> container = m_container;
    const auto build = m_builds.current();
    std::shared_ptr<VideoLibraryApi> api = m_api;
    session().setWatchlistUpdating(true);
    // The failure is kept instead of thrown on the spot, because the busy flag has to be cleared
    // on both outcomes first.
    std::exception_ptr failure;
    try {
        co_await api->updateWatchlist(member, key);
    } catch (...) {
        failure = std::current_exception();
    }
    if (alive && !failure && m_builds.isCurrent(build) && state().hasData()) {
        // Applied to the library as it is when the reply arrives.
        replacePanel(patchIsInWatchlistOnPanel(state().data->panel, key, member));
        reselectAfterWatchlist(key);
    }
    // Uses the local weak pointer, not the member: the flag has to be cleared even when this
    // notifier was destroyed during the request.
    if (container)
        container->read(videoLibrarySessionProvider).setWatchlistUpdating(false);
    if (failure)
        std::rethrow_exception(failure);
}

void VideoLibraryDataNotifier::handleRealtime(const QString& event, const Json& message)
{
    // Accepts both shapes: {"payload": {"video_id": "v1"}} is unwrapped, while a message without a
    // nested object is read as the payload itself. The pointer refers into `message`, so nothing
    // is copied.
    const Json* payload = &message;
    if (message.is_object()) {
        if (const auto it = message.find("payload"); it != message.end() && it->is_object())
            payload = &*it;
    }
    const auto parsed = parseVideoLibraryRealtimeTuple(event, *payload);
    // Events that arrive while a load is running are dropped, not queued.
    if (parsed && !m_prebuilt && state().hasData())
        applyEvent(*parsed);
}

void VideoLibraryDataNotifier::applyEvent(const VideoLibraryRealtimeEvent& event)
{
    if (m_prebuilt || !state().hasData() || !m_container)
        return;
    // Refers into the current state, so it must not be read any more once replacePanel or setState
    // has run in a branch.
    const VideoLibraryData& library = *state().data;
    if (const auto* views = std::get_if<VideoViewCountUpdated>(&event)) {
        replacePanel(patchVideoViewCountOnPanelByTag(library.panel, views->section, views->videoKey, views->count));
        session().setInteractedViewCount(views->videoKey, views->count);
    } else if (const auto* patched = std::get_if<VideoLibraryVideosPatched>(&event)) {
        VideoPanel next = patchVideosOnPanel(library.panel, patched->videos, visibleVideoLibrarySectionKeys(library.tags));
        // A patch that changes nothing ends here, without a new state or a touched selection.
        if (next == library.panel)
            return;
        replacePanel(next);
        auto& s = session();
        // Worked out before ensureDefaultSelection can change the session, and applied after it,
        // so a reconciled pair wins over a default.
        const auto [section, video] = reconcileVideoLibrarySelection(next, s.state().selectedSection, s.state().selectedVideo);
        s.ensureDefaultSelection(next);
        if (section && video)
            s.selectVideo(section, video);
    } else if (const auto* tags = std::get_if<VideoLibraryTagsUpdated>(&event)) {
        const auto merged = patchVideoLibraryTags(library.tags, tags->tags);
        // A change in which sections are visible, or in their order, needs other videos, so the
        // library is reloaded and the merged tags are not stored. If the visible keys stay equal,
        // as with a changed label, replacing the tags is enough.
        if (visibleVideoLibrarySectionKeys(merged) != visibleVideoLibrarySectionKeys(library.tags)) {
            const AliveGuard alive = m_lifetime.guard();
            // The reload runs under the current build, so a change of user in the meantime
            // discards its result.
            const auto build = m_builds.current();
            launch(QStringLiteral("video library reload"), [this, alive, build]() -> QCoro::Task<void> {
                if (alive)
                    co_await runLoad(build, false);
            });
            return;
        }
        if (merged != library.tags) {
            VideoLibraryState next = state();
            next.data->tags = merged;
            setState(std::move(next));
        }
    } else if (const auto* watch = std::get_if<WatchlistUpdated>(&event)) {
        replacePanel(patchIsInWatchlistOnPanel(library.panel, watch->videoKey, watch->member));
        reselectAfterWatchlist(watch->videoKey);
    }
}

const Provider<VideoLibraryApiHandle> videoLibraryApiProvider("videoLibraryApi", [](Ref& ref) {
    return std::make_shared<VideoLibraryApiHandle>(
        VideoLibraryApiHandle{std::make_shared<VideoLibraryService>(ref.read(apiClientProvider))});
});

const Provider<VideoLibraryDataNotifier> videoLibraryDataProvider("videoLibraryData", [](Ref& ref) {
    return std::make_shared<VideoLibraryDataNotifier>(ref.container(), ref.read(videoLibraryApiProvider).api);
});

std::optional<VideoItem> transformedSelectedVideo(const VideoLibraryState& library, const VideoLibrarySession& session)
{
    if (!library.hasData() || !session.selectedVideo || !session.selectedSection)
        return std::nullopt;
    // The rewritten item is only returned; the session keeps the original, so a change of flags
    // takes effect on the next call.
    return transformSelectedVideoLibraryItem(library.data->mediaFlags, *session.selectedSection, *session.selectedVideo);
}

VideoLibraryLabels videoLibrarySectionLabelsOf(const VideoLibraryState& library)
{
    // Looks at the data alone, not at the phase, and gives empty labels when there is none.
    return library.data ? videoLibrarySectionLabels(library.data->tags) : VideoLibraryLabels{};
}

std::optional<QString> videoLibraryVideoUrlOf(ProviderContainer& container, const QString& key)
{
    const auto& library = container.read(videoLibraryDataProvider).state();
    if (!library.hasData())
        return std::nullopt;
    // The first section in panel order holding this key with a non-empty address wins; a copy
    // without an address is passed over. The section's key also goes into the rewriting, so the
    // result can depend on where the video was found.
    for (const auto& section : library.data->panel) {
        for (const auto& v : section.videos) {
            if (v.key() == key && v.videoS3Url && !v.videoS3Url->isEmpty())
                return transformVideoLibraryVideoUrl(v.videoS3Url, library.data->mediaFlags, v.isLargeFile, section.key);
        }
    }
    return std::nullopt;
}

void resetVideoLibraryState(ProviderContainer& container)
{
    container.read(videoLibrarySessionProvider).reset();
    container.invalidate(videoLibraryDataProvider);
}

} // namespace ferrolyn
