/*
 * Decides which help video, if any, is showing. The session holds only an element id; the video,
 * caption and texts are looked up in the configuration at each read, so a changed configuration
 * takes effect without touching the session. Hovering sets the id while help mode is on and
 * leaving clears it. The URL functions turn the id into addresses that passed the media check, and
 * give nothing when a step finds none.
 */
#include "features/hover_video/hover_video_session.h"

#include "features/video_library/video_library_media.h"
#include "features/video_library/video_library_session.h"

namespace ferrolyn {

HoverVideoEntry HoverVideoEntry::fromJson(const Json& object)
{
    HoverVideoEntry entry;
    if (!object.is_object())
        return entry;
    // An absent key and a null both read as nullopt, while a string is kept even when empty. Only
    // captionUrl keeps that difference; the other fields turn nullopt into empty text.
    auto text = [&](const char* key) -> std::optional<QString> {
        const auto it = object.find(key);
        if (it == object.end() || it->is_null())
            return std::nullopt;
        if (!it->is_string())
            throw VideoLibraryFormatError(std::string("hover video: \"") + key + "\" is not text");
        return fromStd(it->get<std::string>());
    };
    entry.videoUrl = text("videoUrl").value_or(QString());
    entry.captionUrl = text("captionUrl");
    entry.title = text("title").value_or(QString());
    entry.description = text("description").value_or(QString());
    return entry;
}

HoverVideoConfig hoverVideoConfigFromResponse(const Json& reply)
{
    HoverVideoConfig config;
    if (!reply.is_object())
        return config;
    for (auto it = reply.begin(); it != reply.end(); ++it) {
        if (it.value().is_object())
            config.insert(fromStd(it.key()), HoverVideoEntry::fromJson(it.value()));
    }
    return config;
}

void HoverVideoSessionNotifier::onTargetEnter(const QString& elementId)
{
    if (!state().enabled || elementId.isEmpty() || !m_container)
        return;
    const auto& config = m_container->read(hoverVideoConfigProvider).state();
    const auto it = config.constFind(elementId);
    // An element with no entry or no video leaves the state as it was, including an id set
    // earlier.
    if (it == config.constEnd() || it->videoUrl.isEmpty())
        return;
    setState(HoverVideoSession{true, elementId});
}

void HoverVideoSessionNotifier::onTargetExit()
{
    if (!state().enabled)
        return;
    // Only the id goes; help mode stays on for the next element.
    setState(HoverVideoSession{true, std::nullopt});
}

void HoverVideoSessionNotifier::setEnabled(bool enabled)
{
    if (enabled) {
        if (m_container) {
            const auto& hide = m_container->read(hoverVideoPipHiderProvider);
            // The hider may be an empty function, and calling one would throw
            // std::bad_function_call.
            if (hide)
                hide();
        }
        // Switching on again keeps the element already active, while switching off drops it, so an
        // id is held only while enabled.
        setState(HoverVideoSession{true, state().activeId});
    } else {
        setState(HoverVideoSession{false, std::nullopt});
    }
}

const Provider<HoverVideoConfigNotifier> hoverVideoConfigProvider(
    "hoverVideoConfig", [](Ref&) { return std::make_shared<HoverVideoConfigNotifier>(); });

const Provider<HoverVideoSessionNotifier> hoverVideoSessionProvider(
    "hoverVideoSession", [](Ref& ref) { return std::make_shared<HoverVideoSessionNotifier>(ref.container()); });

const Provider<HoverVideoUrlRewriter> hoverVideoUrlRewriterProvider("hoverVideoUrlRewriter", [](Ref& ref) {
    // The function can outlive the container that made it, so it holds a QPointer; once the
    // container is gone, default flags apply.
    QPointer<ProviderContainer> container = &ref.container();
    return std::make_shared<HoverVideoUrlRewriter>([container](const QString& url) {
        const HomepageMediaFlags flags = container ? container->read(homepageMediaFlagsProvider).state() : HomepageMediaFlags{};
        return transformHoverVideoUrl(url, flags);
    });
});

const Provider<HoverVideoPipHider> hoverVideoPipHiderProvider("hoverVideoPipHider", [](Ref& ref) {
    QPointer<ProviderContainer> container = &ref.container();
    return std::make_shared<HoverVideoPipHider>([container] {
        if (container)
            container->read(videoLibrarySessionProvider).setPipVisible(false);
    });
});

std::optional<HoverVideoEntry> activeHoverVideoEntry(ProviderContainer& container)
{
    const auto& session = container.read(hoverVideoSessionProvider).state();
    if (!session.activeId)
        return std::nullopt;
    const auto& config = container.read(hoverVideoConfigProvider).state();
    const auto it = config.constFind(*session.activeId);
    if (it == config.constEnd())
        return std::nullopt;
    // Returned as a copy, so the caller's entry neither changes nor dangles when the configuration
    // is replaced.
    return *it;
}

std::optional<QString> activeHoverVideoUrl(ProviderContainer& container)
{
    const auto entry = activeHoverVideoEntry(container);
    if (!entry)
        return std::nullopt;
    const auto& rewrite = container.read(hoverVideoUrlRewriterProvider);
    // The check comes after the rewrite because the rewritten address is the one handed out.
    const QString url = rewrite ? rewrite(entry->videoUrl) : entry->videoUrl;
    // Played over https only (plain http from a loopback host).
    if (!isAllowedVideoLibraryMediaUrl(url))
        return std::nullopt;
    return url;
}

std::optional<QString> activeHoverVideoCaptionUrl(ProviderContainer& container)
{
    const auto entry = activeHoverVideoEntry(container);
    // The caption address is checked as configured; it does not go through the rewrite.
    if (!entry || !entry->captionUrl || entry->captionUrl->isEmpty() || !isAllowedVideoLibraryMediaUrl(*entry->captionUrl))
        return std::nullopt;
    return entry->captionUrl;
}

void resetHoverVideoState(ProviderContainer& container)
{
    // The session goes first, so no active id is left pointing into an emptied configuration.
    container.read(hoverVideoSessionProvider).reset();
    container.read(hoverVideoConfigProvider).clear();
}

} // namespace ferrolyn
