/*
 * Turns backend JSON into the library's values and makes changed copies of them. Each row builder
 * first checks that it was given an object, then pulls its fields through the small readers, which
 * treat a missing key and a null alike. Most readers throw on a value of the wrong kind, so one
 * bad field fails the row, while a few fields are read leniently. Config entries take a softer
 * route: malformed ones are skipped without throwing.
 */
#include "features/video_library/video_library_models.h"

#include <cmath>

namespace ferrolyn {

namespace video_library_models_detail {

// The readers rely on this not returning: right after the call they read the value as the very
// kind that was just ruled out.
[[noreturn]] void wrongKind(const char* key)
{
    throw VideoLibraryFormatError(std::string("video library: unexpected type for \"") + key + "\"");
}

// The pointer leads into the given object and is good only while that object lives unchanged.
const Json* present(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

std::optional<QString> optText(const Json& object, const char* key)
{
    const Json* value = present(object, key);
    if (!value)
        return std::nullopt;
    if (!value->is_string())
        wrongKind(key);
    return fromStd(value->get<std::string>());
}

QString text(const Json& object, const char* key) { return optText(object, key).value_or(QString()); }

std::int64_t integer(const Json& object, const char* key)
{
    const Json* value = present(object, key);
    if (!value)
        return 0;
    // A boolean is not a number here, so true for "is_active" fails the row instead of counting as
    // 1.
    if (!value->is_number())
        wrongKind(key);
    if (value->is_number_integer())
        return value->get<std::int64_t>();
    // Fractions are cut toward zero: 2.9 gives 2 and -2.9 gives -2. NaN and infinity are sorted
    // out before the cast, which is undefined for them.
    const double d = value->get<double>();
    if (!std::isfinite(d))
        return 0;
    return static_cast<std::int64_t>(std::trunc(d));
}

// Copies the value whatever its kind, so a field read this way cannot fail the row; its users must
// check the kind themselves, as inWatchListFlag does.
Json raw(const Json& object, const char* key)
{
    const Json* value = present(object, key);
    return value ? *value : Json();
}

void requireObject(const Json& object)
{
    if (!object.is_object())
        throw VideoLibraryFormatError("video library: a row is not an object");
}

// Accepts a flag as boolean, number or text. Text counts only as exactly "true" or "1", so "True"
// and "yes" are false, as are null, lists and objects.
bool truthy(const Json& value)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0.0;
    if (value.is_string()) {
        const std::string s = value.get<std::string>();
        return s == "true" || s == "1";
    }
    return false;
}

} // namespace video_library_models_detail

namespace vlm_detail = video_library_models_detail;

VideoThumbnailMap VideoThumbnailMap::fromJson(const Json& object)
{
    vlm_detail::requireObject(object);
    VideoThumbnailMap map;
    map.introMobile = vlm_detail::optText(object, "intro_mobile");
    map.introTablet = vlm_detail::optText(object, "intro_tablet");
    map.introDesktop = vlm_detail::optText(object, "intro_desktop");
    map.thumbnailApp = vlm_detail::optText(object, "thumbnail_app");
    map.thumbnailSafe = vlm_detail::optText(object, "thumbnail_safe");
    map.electronPlayer = vlm_detail::optText(object, "electron_player");
    return map;
}

VideoItem VideoItem::fromJson(const Json& object)
{
    vlm_detail::requireObject(object);
    VideoItem v;
    v.id = vlm_detail::text(object, "id");
    v.videoId = vlm_detail::text(object, "video_id");
    v.title = vlm_detail::text(object, "title");
    v.caption = vlm_detail::optText(object, "caption");
    v.description = vlm_detail::optText(object, "description");
    v.videoS3Url = vlm_detail::optText(object, "video_library_url");
    // A map that is not an object is ignored, but inside an object a slot that is not text throws
    // and takes the whole video with it.
    if (const Json* map = vlm_detail::present(object, "thumbnail_s3_url_map"); map && map->is_object())
        v.thumbnailS3UrlMap = VideoThumbnailMap::fromJson(*map);
    v.thumbnailS3Url = vlm_detail::optText(object, "thumbnail_s3_url");
    v.subtitleS3Url = vlm_detail::optText(object, "subtitle_s3_url");
    v.shareVideoUrl = vlm_detail::optText(object, "share_video_url");
    v.showOnUi = vlm_detail::integer(object, "show_on_ui");
    v.isActive = vlm_detail::integer(object, "is_active");
    if (const Json* seq = vlm_detail::present(object, "sequence"))
        v.sequence = jsonToText(*seq);
    v.createdDate = vlm_detail::optText(object, "created_date");
    v.duration = vlm_detail::raw(object, "duration");
    v.viewCount = vlm_detail::integer(object, "view_count");
    v.isLargeFile = vlm_detail::integer(object, "is_large_file");
    v.isInWatchList = vlm_detail::raw(object, "is_in_watch_list");
    v.tags = vlm_detail::optText(object, "tags");
    v.internalTags = vlm_detail::raw(object, "internal_tags");
    // A version of another kind, 3.0 included, is left as none instead of throwing.
    if (const Json* version = vlm_detail::present(object, "version"); version && version->is_number_integer())
        v.version = version->get<std::int64_t>();
    return v;
}

bool VideoItem::hasRenderableMedia() const
{
    if (videoS3Url && !videoS3Url->trimmed().isEmpty())
        return true;
    // The map counts by being there, even when its slots are all empty.
    if (thumbnailS3UrlMap)
        return true;
    return thumbnailS3Url && !thumbnailS3Url->trimmed().isEmpty();
}

VideoItem VideoItem::copyWith(const Changes& changes) const
{
    VideoItem copy = *this;
    // The outer optional says whether to change the field, the inner one is the new value: an
    // outer value that holds none clears the address, an empty outer one leaves it.
    if (changes.videoS3Url)
        copy.videoS3Url = *changes.videoS3Url;
    if (changes.thumbnailS3UrlMap)
        copy.thumbnailS3UrlMap = *changes.thumbnailS3UrlMap;
    if (changes.thumbnailS3Url)
        copy.thumbnailS3Url = *changes.thumbnailS3Url;
    if (changes.isInWatchList)
        copy.isInWatchList = *changes.isInWatchList;
    return copy;
}

VideoLibraryTag VideoLibraryTag::fromJson(const Json& object)
{
    vlm_detail::requireObject(object);
    VideoLibraryTag t;
    t.id = vlm_detail::text(object, "id");
    t.name = vlm_detail::text(object, "name");
    t.displayTitle = vlm_detail::text(object, "display_title");
    t.displaySubtitle = vlm_detail::text(object, "display_subtitle");
    t.queryParam = vlm_detail::text(object, "query_param");
    t.isActive = vlm_detail::integer(object, "is_active");
    t.showOnApp = vlm_detail::integer(object, "show_on_app");
    return t;
}

// Returns the first match as a pointer into the panel, so it must not be kept across a change to
// the panel.
const VideoPanelSection* findPanelSection(const VideoPanel& panel, const QString& key)
{
    for (const auto& section : panel) {
        if (section.key == key)
            return &section;
    }
    return nullptr;
}

HomepageMediaFlags homepageMediaFlagsFromConfigEntries(const Json& entries)
{
    if (!entries.is_array())
        return {};
    for (const auto& entry : entries) {
        if (!entry.is_object())
            continue;
        const auto key = entry.find("config_key");
        if (key == entry.end() || !key->is_string() || key->get<std::string>() != "USE_IMAGEKIT")
            continue;
        const auto active = entry.find("is_active");
        // Inactive entries are passed over, but the first active one ends the search even if its
        // value is missing or false: inactive "1", active "0", active "1" gives false.
        if (active == entry.end() || !vlm_detail::truthy(*active))
            continue;
        const auto value = entry.find("config_value");
        return {value != entry.end() && vlm_detail::truthy(*value)};
    }
    return {};
}

const Provider<HomepageMediaFlagsNotifier> homepageMediaFlagsProvider(
    "homepageMediaFlags", [](Ref&) { return std::make_shared<HomepageMediaFlagsNotifier>(); });

} // namespace ferrolyn
