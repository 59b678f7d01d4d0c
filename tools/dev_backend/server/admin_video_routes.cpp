// The console's video library calls: the rows page by page, creating a
// video (one row per section), updating rows, and adding and updating
// sections. Every call is an admin's; every write broadcasts on the library's
// topics so open libraries follow. A row's "tags" names that row's one
// section: a video in two sections is two rows, and an update of one row
// never moves or drops the other. Rows and sections carry a version; a write
// that names an older one is refused with 409.

#include "server/admin_guard.h"
#include "server/admin_video_rules.h"
#include "server/backend.h"
#include "server/realtime_hub.h"
#include "server/video_library_store.h"

#include <QDateTime>

#include <algorithm>

namespace ferrolyn::devbackend {

namespace admin_video_routes_detail {

[[noreturn]] void refuse(int status, const QString& message)
{
    // Only 409 has a code of its own; the 400, 404 and 422 refusals raised in this file share
    // "validation_failed", so a client tells them apart by the status.
    throw HttpError(status, status == 409 ? QStringLiteral("conflict") : QStringLiteral("validation_failed"), message);
}

// A query number the list cannot go without.
int intParam(const Request& request, const QString& name, int low, int high)
{
    const QString text = request.query.queryItemValue(name);
    // A parameter that is missing and one sent without a value both read as empty text, and both
    // are refused here.
    if (text.isEmpty())
        refuse(400, QStringLiteral("\"%1\" is required.").arg(name));
    bool ok = false;
    const int value = text.toInt(&ok);
    // toInt also clears ok for a number too big for an int, so such input is refused instead of
    // wrapping into the range.
    if (!ok || value < low || value > high)
        refuse(400, QStringLiteral("\"%1\" must be a whole number from %2 to %3.").arg(name).arg(low).arg(high));
    return value;
}

// Gives empty text for a missing, null or non-text member, so callers can compare and search
// without testing the kind first.
QString textOf(const Json& row, const char* key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_string() ? fromStd(it->get<std::string>()) : QString();
}

// A stored 0/1 or true/false flag of a section.
bool flagOf(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    // A text such as "1" counts as off; only a boolean or a number can switch the flag on.
    return it->is_number() && it->get<double>() != 0;
}

// A case-insensitive substring search: "SLE" finds a row whose "tags" is "sleep". An empty needle
// keeps every row, which is how a list call without a search gets the whole library.
bool rowMatches(const Json& row, const QString& needle)
{
    if (needle.isEmpty())
        return true;
    for (const char* key : {"title", "description", "caption", "tags", "video_id"})
        if (textOf(row, key).contains(needle, Qt::CaseInsensitive))
            return true;
    return false;
}

void broadcastVideos(Backend& backend, const Caller& caller, const Request& request, const std::vector<Json>& rows)
{
    // The rows go to every user of the tenant, so none carries one user's watch-list flag:
    // each client keeps its own.
    Json list = Json::array();
    for (const Json& row : rows) {
        // This is a value of its own, so erasing the flag below leaves the caller's row as it was.
        Json shared = videoLibraryRowForRequest(backend, row, request);
        shared.erase("is_in_watch_list");
        list.push_back(std::move(shared));
    }
    // The topic ends in the caller's tenant, so the update is addressed to that tenant's listeners
    // alone.
    backend.realtime().broadcast(QStringLiteral("video-library:") + caller.tenant, QStringLiteral("notifyVideoLibraryUpdate"),
                                 Json{{"data", list}});
}

// Both callers pass the full tag list, unlike broadcastVideos, which gets just the rows a write
// touched.
void broadcastTags(Backend& backend, const Caller& caller, const Json& tags)
{
    backend.realtime().broadcast(QStringLiteral("video-library-tag-update:") + caller.tenant,
                                 QStringLiteral("notifyEditVideoTag"), Json{{"data", tags}});
}

Reply listVideos(Backend& backend, Request& request)
{
    const int page = intParam(request, QStringLiteral("page"), 1, 1000000);
    const int limit = intParam(request, QStringLiteral("limit"), 1, kAdminVideoMaxPageSize);
    // Decoding comes before trimming, so an encoded space at either end is dropped too and a
    // search of blanks alone lists everything.
    const QString needle = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
    const VideoLibraryData library = videoLibraryData(backend);
    // The pointers lead into library.videos, which must stay alive and unchanged until the page is
    // built.
    std::vector<const Json*> kept;
    for (const Json& row : library.videos)
        if (rowMatches(row, needle))
            kept.push_back(&row);
    Json items = Json::array();
    // Page 3 with a limit of 20 starts at index 40 and ends before 60. A page past the end skips
    // the loop and gives an empty list, not an error.
    const std::size_t first = std::size_t(page - 1) * std::size_t(limit);
    for (std::size_t i = first; i < kept.size() && i < first + std::size_t(limit); ++i)
        items.push_back(videoLibraryRowForRequest(backend, *kept[i], request));
    // "total" counts the matches before paging, so a client can work out the number of pages from
    // it.
    return Reply::json(Json{{"items", items}, {"meta", Json{{"total", kept.size()}, {"page", page}, {"limit", limit}}}});
}

Reply createVideo(Backend& backend, Request& request, const Caller& caller)
{
    const Json body = parseJsonObject(request);
    VideoLibraryData library = videoLibraryData(backend);
    // The checks come before the first push_back, so a refused body leaves the library untouched.
    const AdminVideoFields fields = checkedVideoFields(body, library.tags);
    const auto tagsIt = body.find("tags");
    // A body without "tags" is passed on as null, which gives an empty list and is refused just
    // below with the same message as an empty choice.
    const QStringList sections = checkedRowSections(tagsIt == body.end() ? Json() : *tagsIt, library.tags);
    if (sections.isEmpty())
        refuse(422, QStringLiteral("Pick at least one tag."));
    // The counter keeps the row ids apart when several are made in one millisecond: with 10 rows
    // stored, two sections give ids ending in -11 and -12.
    int next = int(library.videos.size()) + 1;
    // Made once, outside the loop: the shared video_id is what lets updateVideos find the other
    // rows of the same video.
    const QString videoId = QStringLiteral("vid-n%1").arg(QDateTime::currentMSecsSinceEpoch());
    const std::string now = toStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    std::vector<Json> made;
    for (const QString& section : sections) {
        // The new row goes to the end of its section: stored sequences 1, 2 and 5 give 6, and a
        // section with no rows yet starts at 1. Rows without a numeric sequence are passed over.
        double top = 0;
        for (const Json& row : library.videos)
            if (textOf(row, "tags") == section && row.contains("sequence") && row["sequence"].is_number())
                top = std::max(top, row["sequence"].get<double>());
        Json row = fields.row;
        row["id"] = toStd(QStringLiteral("row-n%1-%2").arg(QDateTime::currentMSecsSinceEpoch()).arg(next++));
        row["video_id"] = toStd(videoId);
        row["tags"] = toStd(section);
        row["sequence"] = top + 1;
        row["show_on_ui"] = 1;
        row["is_active"] = 1;
        row["view_count"] = 0;
        row["created_date"] = now;
        row["version"] = 1;
        library.videos.push_back(row);
        made.push_back(row);
    }
    saveVideoLibraryData(backend);
    // The broadcast follows the save, so nothing is announced if saving throws.
    broadcastVideos(backend, caller, request, made);
    return Reply::json(Json{{"success", true}, {"video_id", toStd(videoId)}});
}

// Works in two passes. The first checks each row of the body and builds its full replacement in
// `changes`; the second stores them and carries the shared members over to the video's other rows.
// A throw in the first pass drops the whole batch, even if just the last row is bad.
Reply updateVideos(Backend& backend, Request& request, const Caller& caller)
{
    const Json body = parseJsonBody(request);
    if (!body.is_array() || body.empty() || body.size() > std::size_t(kAdminVideoMaxPageSize))
        refuse(400, QStringLiteral("The body must be a list of 1 to %1 rows.").arg(kAdminVideoMaxPageSize));
    VideoLibraryData library = videoLibraryData(backend);
    // Everything is checked before anything is written.
    struct Change {
        std::size_t index;
        Json row;
    };
    std::vector<Change> changes;
    for (const Json& in : body) {
        if (!in.is_object())
            refuse(400, QStringLiteral("Every row must be an object."));
        // A row comes whole: nothing of the stored row stands in for a member left out.
        requireKeys(in, {"id", "video_id", "title", "caption", "description", "video_library_url", "thumbnail_s3_url_map",
                         "subtitle_s3_url", "share_video_url", "internal_tags", "tags", "sequence", "show_on_ui",
                         "is_large_file"});
        const QString id = jsonToText(in["id"]);
        const auto found = std::find_if(library.videos.begin(), library.videos.end(),
                                        [&id](const Json& row) { return jsonToText(row.value("id", Json(""))) == id; });
        // An empty id is refused by its own test, because a stored row without an id could
        // otherwise match it.
        if (id.isEmpty() || found == library.videos.end())
            refuse(404, QStringLiteral("Video row %1 was not found.").arg(id));
        // Runs before the field checks, so a stale row is answered with 409 rather than with a
        // complaint about its content. A row that names no version passes.
        checkVersion(in, *found, QStringLiteral("This video was changed by someone else. Reload the list and try again."));
        const AdminVideoFields fields = checkedVideoFields(in, library.tags);
        const QStringList sections = checkedRowSections(in["tags"], library.tags);
        if (sections.size() != 1)
            refuse(422, sections.isEmpty() ? QStringLiteral("Pick the row's tag.")
                                           : QStringLiteral("A row holds one tag. Add the video to another tag as a new video row."));
        if (!in["sequence"].is_number())
            refuse(422, QStringLiteral("\"sequence\" must be a number."));
        const Json shown = in["show_on_ui"];
        if (!shown.is_boolean() && !shown.is_number())
            refuse(422, QStringLiteral("\"show_on_ui\" must be true or false."));
        // Starting from the stored row keeps the members that an update does not set, such as the
        // id, view_count and created_date.
        Json row = *found;
        for (auto& [key, value] : fields.row.items())
            row[key] = value;
        // This is the stored video_id. The one in the body must be present but is not copied, so
        // an update cannot attach a row to another video.
        const QString videoId = textOf(row, "video_id");
        // The row itself is left out by address; otherwise an update that keeps its tag would be
        // refused as a duplicate.
        for (const Json& other : library.videos)
            if (&other != &*found && textOf(other, "video_id") == videoId && textOf(other, "tags") == sections.front())
                refuse(422, QStringLiteral("The video is already in this tag."));
        row["tags"] = toStd(sections.front());
        row["sequence"] = in["sequence"];
        // Stored as 0 or 1 whatever was sent: true and 2 both become 1.
        row["show_on_ui"] = shown.is_boolean() ? int(shown.get<bool>()) : int(shown.get<double>() != 0);
        // A row without a version counts as version 1, as in checkVersion, so its first update
        // stores 2.
        row["version"] = row.value("version", 1) + 1;
        changes.push_back(Change{std::size_t(found - library.videos.begin()), std::move(row)});
    }
    Json ids = Json::array();
    std::vector<Json> touched;
    for (const Change& change : changes) {
        Json& stored = library.videos[change.index];
        stored = change.row;
        ids.push_back(stored["id"]);
        touched.push_back(stored);
        // What belongs to the video, not the row, follows on its other rows.
        const QString videoId = textOf(stored, "video_id");
        // A title changed on the row in one section also reaches the video's row in another, while
        // that row keeps its own tags, sequence and show_on_ui.
        for (Json& other : library.videos)
            if (&other != &stored && textOf(other, "video_id") == videoId) {
                for (const char* key : kAdminVideoSharedKeys)
                    if (stored.contains(key))
                        other[key] = stored[key];
                // The follower's content changed as well, so its version rises and a client still
                // holding the older copy gets a 409.
                other["version"] = other.value("version", 1) + 1;
                touched.push_back(other);
            }
    }
    saveVideoLibraryData(backend);
    broadcastVideos(backend, caller, request, touched);
    // The reply names the rows sent in the body; the other rows that followed are reported through
    // the broadcast.
    return Reply::json(Json{{"success", true}, {"ids", ids}});
}

Reply addTag(Backend& backend, Request& request, const Caller& caller)
{
    const Json body = parseJsonObject(request);
    VideoLibraryData library = videoLibraryData(backend);
    // Throws before anything is added, so the list and its listeners see complete tags only.
    const Json tag = checkedNewTag(body, library.tags);
    library.tags.push_back(tag);
    saveVideoLibraryData(backend);
    broadcastTags(backend, caller, library.tags);
    return Reply::json(Json{{"success", true}, {"id", tag["id"]}}, 201);
}

Reply updateTags(Backend& backend, Request& request, const Caller& caller)
{
    const Json body = parseJsonBody(request);
    VideoLibraryData library = videoLibraryData(backend);
    const std::vector<std::pair<std::size_t, Json>> changes = checkedTagUpdates(body, library.tags);
    Json ids = Json::array();
    // The indexes were taken from this same list and the loop only replaces elements, so they stay
    // valid throughout.
    for (const auto& [index, tag] : changes) {
        library.tags[index] = tag;
        ids.push_back(tag["id"]);
    }
    saveVideoLibraryData(backend);
    broadcastTags(backend, caller, library.tags);
    return Reply::json(Json{{"success", true}, {"ids", ids}});
}

} // namespace admin_video_routes_detail

void addAdminVideoRoutes(Router& router, Backend& backend)
{
    namespace d = admin_video_routes_detail;
    // The handlers keep this pointer and run later, so the backend must outlive the router.
    Backend* b = &backend;
    // The console offers the video library to super admins only; so does the backend.
    constexpr AdminAccess kAccess = AdminAccess::SuperAdmin;
    // GET and PUT share this path: one lists the rows, the other updates a batch of them.
    router.add("GET", adminPath(QStringLiteral("videos")),
               adminRoute(backend, kAccess, [b](Request& request, const Caller&) { return d::listVideos(*b, request); }));
    router.add("PUT", adminPath(QStringLiteral("videos")),
               adminRoute(backend, kAccess,
                          [b](Request& request, const Caller& caller) { return d::updateVideos(*b, request, caller); }));
    router.add("POST", kFunctionsPath + QStringLiteral("video"),
               adminRoute(backend, kAccess,
                          [b](Request& request, const Caller& caller) { return d::createVideo(*b, request, caller); }));
    router.add("POST", kFunctionsPath + QStringLiteral("video/library/tags"),
               adminRoute(backend, kAccess,
                          [b](Request& request, const Caller& caller) { return d::addTag(*b, request, caller); }));
    router.add("PUT", kFunctionsPath + QStringLiteral("video/library/tags"),
               adminRoute(backend, kAccess,
                          [b](Request& request, const Caller& caller) { return d::updateTags(*b, request, caller); }));
    router.add("GET", kFunctionsPath + QStringLiteral("video/library/tags/internal"),
               adminRoute(backend, kAccess, [b](Request&, const Caller&) {
                   // The reply is a bare array. Tags made by addTag do not show up here, since
                   // they are stored with is_internal_tag 0 and updateTags leaves that flag alone.
                   Json internal = Json::array();
                   for (const Json& tag : videoLibraryData(*b).tags)
                       if (d::flagOf(tag, "is_internal_tag"))
                           internal.push_back(tag);
                   return Reply::json(internal);
               }));
}

} // namespace ferrolyn::devbackend
