// The video library: sections (tags), their videos with the caller's watch
// list and the shared view counts, the view count, watch-list and share
// calls, the share outbox, and the hover-video mapping. Media lives in the
// public bucket; addresses are made absolute from the request's own host, so
// they follow whatever port the backend listens on.

#include "server/backend.h"
#include "server/admin_tooltip_store.h"
#include "server/video_library_store.h"
#include "seed/admin_video_seed.h"
#include "seed/video_seed.h"

#include <QDateTime>
#include <QRegularExpression>

namespace ferrolyn::devbackend {

namespace video_routes_detail {

// kSeeded and kViews each name one meta entry for the whole backend, while kWatchList and kOutbox
// are used together with a user id through userListOf and setUserList. Renaming a key leaves the
// data stored under the old name unread; for kSeeded the next start would then seed the library
// again.
const QString kSeeded = QStringLiteral("video_library_seed");
const QString kViews = QStringLiteral("video_library_views");
const QString kWatchList = QStringLiteral("video_watchlist");
const QString kOutbox = QStringLiteral("video_share_outbox");
// Counted per user: share drops entries from the front of that user's outbox until this many are
// left.
constexpr std::size_t kMaxOutbox = 500;

// The in-memory library. The empty array and object defaults let the loops and lookups below run
// without a null check.
struct Library {
    Json tags = Json::array();
    Json videos = Json::array();
    Json hover = Json::object();
};

// Loads the library on the first call for a backend and answers from memory afterwards. The routes
// and the admin functions work on this same object, so a change made through videoLibraryData
// shows in the next list reply at once, but reaches the store only with saveVideoLibraryData.
Library& libraryOf(Backend& backend)
{
    static std::map<const Backend*, Library> libraries;
    auto it = libraries.find(&backend);
    if (it != libraries.end())
        return it->second;
    Library library;
    // A stored JSON object wins over seeding; a missing entry, text that is not JSON or JSON of
    // another type leads to the seed branch.
    const auto stored = backend.store().metaJson(kSeeded);
    if (stored && stored->is_object()) {
        // Each part falls back on its own, so a stored object without "hover" still gives its tags
        // and videos.
        library.tags = stored->value("tags", Json::array());
        library.videos = stored->value("videos", Json::array());
        library.hover = stored->value("hover", Json::object());
    } else {
        const VideoSeedResult seed = seedVideoLibrary(backend.store(), backend.dataDir(), backend.settings().seedVideos);
        if (!seed.note.isEmpty())
            qWarning("[dev-backend] video library: %s", qPrintable(seed.note));
        library.tags = seed.tags;
        library.videos = seed.videos;
        library.hover = seed.hover;
        addAdminVideoSeed(library.tags, library.videos);
        backend.store().setMeta(kSeeded, QString::fromUtf8(dumpJson(
                                             Json{{"tags", seed.tags}, {"videos", seed.videos}, {"hover", seed.hover}})));
    }
    // The elements of a std::map stay where they are when others are added, so the references
    // handed out here and in VideoLibraryData remain valid.
    return libraries.emplace(&backend, std::move(library)).first->second;
}

// Builds the address prefix for stored object names, ending in a slash so that a name can be
// appended directly.
QString mediaBase(const Request& request)
{
    const QString host = QString::fromUtf8(request.header("host"));
    // Only a plain host[:port] becomes part of an address.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9.\\-]+(:[0-9]{1,5})?$|^\\[[0-9A-Fa-f:]+\\](:[0-9]{1,5})?$"));
    // A host such as "localhost:8080" matches and is kept with its port. A missing header, or one
    // holding a slash, a space or a user part, does not match, and the loopback address without a
    // port takes its place.
    const QString safe = plain.match(host).hasMatch() ? host : QStringLiteral("127.0.0.1");
    return QStringLiteral("http://") + safe + QStringLiteral("/storage/v1/object/public/tenant-assets/");
}

// Turns a stored object name into a full address.
Json absolute(const Json& value, const QString& base)
{
    // Null, other non-text values and empty text go back unchanged, so a row without a subtitle
    // does not end up with the bare prefix as its address.
    if (!value.is_string() || value.get<std::string>().empty())
        return value;
    // Rows the console saved hold whole addresses already.
    const std::string& text = value.get_ref<const std::string&>();
    // rfind with position 0 tests only the start of the text, which makes it a "starts with"
    // check.
    if (text.rfind("http://", 0) == 0 || text.rfind("https://", 0) == 0)
        return value;
    return toStd(base + fromStd(value.get<std::string>()));
}

// Maps video ids to counts. Anything but a stored object is read as an empty one, because value()
// in viewCount throws on other JSON types.
Json viewCounts(Backend& backend)
{
    const auto stored = backend.store().metaJson(kViews);
    return stored && stored->is_object() ? *stored : Json::object();
}

// The caller's list as a set, for the membership test made on every row. The set loses the order,
// so list and watchList read the stored list itself where order matters.
QSet<QString> watchListOf(Backend& backend, qint64 userId)
{
    QSet<QString> ids;
    for (const Json& id : userListOf(backend.store(), kWatchList, userId))
        if (id.is_string())
            ids.insert(fromStd(id.get<std::string>()));
    return ids;
}

// Builds the row a client sees from a copy; the stored row keeps its relative names and its
// original count.
Json rowFor(const Json& stored, const QString& base, const Json& views, const QSet<QString>& watch)
{
    Json row = stored;
    for (const char* key : {"video_library_url", "thumbnail_s3_url", "subtitle_s3_url"})
        if (row.contains(key))
            row[key] = absolute(row[key], base);
    if (row.contains("thumbnail_s3_url_map") && row["thumbnail_s3_url_map"].is_object())
        for (auto& [slot, value] : row["thumbnail_s3_url_map"].items())
            value = absolute(value, base);
    const std::string id = row.value("video_id", "");
    // The shared count replaces the row's own view_count only once the video has been counted;
    // until then the row's value stands.
    if (views.contains(id))
        row["view_count"] = views[id];
    row["is_in_watch_list"] = watch.contains(fromStd(id));
    return row;
}

// Scans in stored order and returns the first match, so for a video listed in several sections the
// first row stands for it. The pointer leads into library.videos and is good only until that array
// changes.
const Json* findVideo(const Library& library, const QString& videoId)
{
    for (const Json& row : library.videos)
        if (fromStd(row.value("video_id", "")) == videoId)
            return &row;
    return nullptr;
}

Reply list(Backend& backend, Request& request)
{
    const Caller caller = backend.sessions().require(request);
    const Library& library = libraryOf(backend);
    if (!request.query.hasQueryItem(QStringLiteral("tags")))
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("\"tags\" is required."));
    // Section keys are separated by "|" and empty parts are dropped: "a||b" asks for a and b, and
    // an empty value gives a reply with the watch list alone.
    const QStringList wanted = request.query.queryItemValue(QStringLiteral("tags"), QUrl::FullyDecoded)
                                   .split(QLatin1Char('|'), Qt::SkipEmptyParts);
    const QString base = mediaBase(request);
    const Json views = viewCounts(backend);
    const QSet<QString> watch = watchListOf(backend, caller.userId);
    Json reply = Json::object();
    Json watchRows = Json::array();
    // Follows the stored order, newest first. Ids that no longer match a video are left out of the
    // reply but stay in the stored list.
    for (const Json& id : userListOf(backend.store(), kWatchList, caller.userId))
        if (id.is_string())
            if (const Json* row = findVideo(library, fromStd(id.get<std::string>())))
                watchRows.push_back(rowFor(*row, base, views, watch));
    reply["watchList"] = watchRows;
    for (const QString& key : wanted) {
        Json rows = Json::array();
        for (const Json& row : library.videos)
            if (fromStd(row.value("tags", "")) == key)
                rows.push_back(rowFor(row, base, views, watch));
        // An unknown section gets an empty array instead of an error.
        reply[toStd(key)] = rows;
    }
    return Reply::json(reply);
}

// Reads the video id shared by the three POST calls and checks it against the library. Callers may
// therefore use findVideo's result for this id without a null test.
QString videoIdOf(const Json& body, const Library& library)
{
    const QString id = requiredText(body, "video_id").trimmed();
    if (!findVideo(library, id))
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Video not found."));
    return id;
}

Reply viewCount(Backend& backend, Request& request)
{
    const Caller caller = backend.sessions().require(request);
    const Json body = parseJsonObject(request);
    requiredText(body, "user_id");
    const Library& library = libraryOf(backend);
    const QString id = videoIdOf(body, library);
    Json views = viewCounts(backend);
    const Json* row = findVideo(library, id);
    // The first view starts from the row's own count, later ones from the stored count: a row with
    // 12 and no stored entry gives 13, then 14.
    const qint64 count = views.value(toStd(id), row->value("view_count", qint64(0))) + 1;
    views[toStd(id)] = count;
    backend.store().setMeta(kViews, QString::fromUtf8(dumpJson(views)));
    backend.realtime().broadcast(QStringLiteral("video-library:") + caller.tenant, QStringLiteral("notifyVideoViewCount"),
                                 Json{{"tag", row->value("tags", "")}, {"video_id", toStd(id)}, {"view_count", count}});
    return Reply::json(Json{{"success", true}, {"view_count", count}});
}

Reply watchList(Backend& backend, Request& request)
{
    const Caller caller = backend.sessions().require(request);
    const Json body = parseJsonObject(request);
    const QString id = videoIdOf(body, libraryOf(backend));
    const auto member = body.find("is_in_watch_list");
    // Only a JSON boolean is accepted; the text "true" or the number 1 gets a 400 before anything
    // is written.
    if (member == body.end() || !member->is_boolean())
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("is_in_watch_list must be true or false."));
    // Rebuilds the list with the id at the front or absent, never twice. With A, B, C stored,
    // adding C gives C, A, B, and removing B gives A, C; removing an id that is not there changes
    // nothing.
    Json ids = Json::array();
    if (member->get<bool>())
        ids.push_back(toStd(id)); // newest first
    for (const Json& existing : userListOf(backend.store(), kWatchList, caller.userId))
        if (existing.is_string() && fromStd(existing.get<std::string>()) != id)
            ids.push_back(existing);
    setUserList(backend.store(), kWatchList, caller.userId, ids);
    backend.realtime().broadcast(userTopicOf(caller), QStringLiteral("video/watchlist"),
                                 Json{{"video_id", toStd(id)}, {"is_in_watch_list", member->get<bool>()}});
    return Reply::json(Json{{"success", true}});
}

bool plausibleEmail(const QString& address)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\\.[A-Za-z]{2,}$"));
    return address.size() <= 254 && pattern.match(address).hasMatch();
}

// Records a share in the caller's outbox. Only the e-mail channel needs a receiver, and its entry
// also carries a subject and link taken from the video's row.
Reply share(Backend& backend, Request& request)
{
    const Caller caller = backend.sessions().require(request);
    const Json body = parseJsonObject(request);
    const QString id = videoIdOf(body, libraryOf(backend));
    const QString via = requiredText(body, "share_via");
    static const QStringList channels = {QStringLiteral("linkedIn"), QStringLiteral("facebook"), QStringLiteral("x"),
                                         QStringLiteral("whatsApp"), QStringLiteral("email")};
    if (!channels.contains(via))
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("Unknown share channel."));
    Json entry{{"share_via", toStd(via)}, {"video_id", toStd(id)}, {"user_id", caller.userId},
               {"at", toStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))}};
    if (via == QLatin1String("email")) {
        const QString receiver = requiredText(body, "receiver").trimmed();
        if (!plausibleEmail(receiver))
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("receiver must be an e-mail address."));
        entry["receiver"] = toStd(receiver);
        // Not null here, since videoIdOf has already found the id in this same library.
        const Json* row = findVideo(libraryOf(backend), id);
        entry["subject"] = "A video for you: " + row->value("title", std::string());
        entry["link"] = row->value("share_video_url", std::string());
    }
    Json outbox = userListOf(backend.store(), kOutbox, caller.userId);
    outbox.push_back(entry);
    // Entries are appended at the end, so the first one is the oldest: a 501st share pushes out
    // the first.
    while (outbox.size() > kMaxOutbox)
        outbox.erase(outbox.begin());
    setUserList(backend.store(), kOutbox, caller.userId, outbox);
    return Reply::json(Json{{"success", true}});
}

} // namespace video_routes_detail

// Gives references to the live library, not copies; whatever the caller writes takes effect
// immediately.
VideoLibraryData videoLibraryData(Backend& backend)
{
    video_routes_detail::Library& library = video_routes_detail::libraryOf(backend);
    return VideoLibraryData{library.tags, library.videos, library.hover};
}

void saveVideoLibraryData(Backend& backend)
{
    // Writes all three parts under the key libraryOf reads, so the next start takes its stored
    // branch and does not seed.
    const video_routes_detail::Library& library = video_routes_detail::libraryOf(backend);
    backend.store().setMeta(video_routes_detail::kSeeded,
                            QString::fromUtf8(dumpJson(Json{{"tags", library.tags}, {"videos", library.videos}, {"hover", library.hover}})));
}

Json videoLibraryRowForRequest(Backend& backend, const Json& stored, const Request& request)
{
    // The empty set stands for the watch list, so is_in_watch_list is false in the result whoever
    // asks.
    return video_routes_detail::rowFor(stored, video_routes_detail::mediaBase(request),
                                       video_routes_detail::viewCounts(backend), {});
}

Json videoLibraryMediaAddress(const Json& value, const Request& request)
{
    return video_routes_detail::absolute(value, video_routes_detail::mediaBase(request));
}

void addVideoRoutes(Router& router, Backend& backend)
{
    namespace d = video_routes_detail;
    // The handlers copy this pointer, so the backend must live as long as the router can call
    // them.
    Backend* b = &backend;
    router.add("GET", kFunctionsPath + QStringLiteral("video/library/tags"), [b](Request& request) {
        // The returned caller is not needed; the call is made for its session check alone.
        b->sessions().require(request);
        return Reply::json(d::libraryOf(*b).tags);
    });
    router.add("GET", kFunctionsPath + QStringLiteral("video/library"), [b](Request& request) { return d::list(*b, request); });
    router.add("POST", kFunctionsPath + QStringLiteral("video/library/view-count"),
               [b](Request& request) { return d::viewCount(*b, request); });
    router.add("POST", kFunctionsPath + QStringLiteral("video/library/watchlist"),
               [b](Request& request) { return d::watchList(*b, request); });
    router.add("POST", kFunctionsPath + QStringLiteral("video/library/share"), [b](Request& request) { return d::share(*b, request); });
    // The caller's share outbox (what the share function would have mailed).
    router.add("GET", kFunctionsPath + QStringLiteral("video/library/share"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        return Reply::json(Json{{"data", userListOf(b->store(), d::kOutbox, caller.userId)}});
    });
    router.add("GET", kFunctionsPath + QStringLiteral("video/tooltips/hover"), [b](Request& request) {
        b->sessions().require(request);
        const QString base = d::mediaBase(request);
        // Built from the console's tooltip mappings.
        Json reply = tooltipHoverMap(*b);
        // A missing address is read as empty text, which absolute leaves alone, so both keys are
        // present in every entry of the reply.
        for (auto& [id, entry] : reply.items()) {
            entry["videoUrl"] = d::absolute(entry.value("videoUrl", Json("")), base);
            entry["captionUrl"] = d::absolute(entry.value("captionUrl", Json("")), base);
        }
        return Reply::json(reply);
    });
}

} // namespace ferrolyn::devbackend
