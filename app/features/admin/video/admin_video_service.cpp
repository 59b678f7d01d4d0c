/*
 * Loads and saves help-video rows and library tags over the client's transport, and turns the
 * loosely typed JSON replies into typed values. The video calls and the tag writes pass through
 * one request helper that converts server refusals into AdminVideoApiError, while the two tag
 * loads call the transport directly. Tag edits form a chain of values: a loaded list becomes a
 * VideoTagsState, each edit yields a new state, and a save sends the tags that differ from the
 * loaded list. The run methods catch what the calls throw and turn it into text for the screen.
 * The closing functions derive display texts without any request.
 */
#include "features/admin/video/admin_video_service.h"

#include "core/network/http_client.h"
#include "core/network/models/api_exception.h"
#include "features/admin/frame/admin_service.h"
#include "features/video_library/video_library_media.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace ferrolyn {

namespace admin_video_service_detail {

// Treats an absent key and an explicit null alike, so callers need a single check. The pointer
// refers into `row` and is valid only while `row` lives and is not changed.
const Json* presentMember(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return nullptr;
    return &*it;
}

// Accepts a boolean or a number: true and 1 give true, 0 gives false. An absent flag or another
// type, such as the text "true", counts as false and does not fail the load.
bool tagFlag(const Json& row, const char* key)
{
    const Json* v = presentMember(row, key);
    if (!v)
        return false;
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_number())
        return v->get<double>() != 0;
    return false;
}

// Stricter than tagFlag: absent or null gives none, but a number or list throws. The exception
// leaves AdminVideoTag::fromJson and so fails the whole list being read.
std::optional<QString> tagText(const Json& row, const char* key)
{
    const Json* v = presentMember(row, key);
    if (!v)
        return std::nullopt;
    if (!v->is_string())
        throw std::runtime_error(std::string("video tag: \"") + key + "\" is not a text");
    return fromStd(v->get<std::string>());
}

// A server refusal becomes AdminVideoApiError; anything else is thrown on.
[[noreturn]] void rethrowAsVideoError(const std::exception_ptr& failure)
{
    // A refusal with status 500 or above shows the generic text in place of the server's own; a
    // 409, for example, keeps the server's message.
    if (const ServerApiException* refusal = adminServerRefusalOf(failure))
        throw AdminVideoApiError(refusal->statusCode() >= 500 ? kAdminGenericFailure : refusal->message());
    std::rethrow_exception(failure);
}

// Absent or null gives `fallback`, while another type throws, so the text "20" fails the page
// load. Fractions are cut toward zero: 2.9 becomes 2.
int metaInt(const Json& meta, const char* key, int fallback)
{
    const Json* v = presentMember(meta, key);
    if (!v)
        return fallback;
    if (!v->is_number())
        throw std::runtime_error(std::string("admin videos: \"meta\".\"") + key + "\" is not a number");
    return int(std::trunc(v->get<double>()));
}

// One request of the video endpoints; a server refusal becomes AdminVideoApiError.
QCoro::Task<Json> sendVideoRequest(const ApiClient& client, HttpMethod method, QString path, Json body, QueryItems query)
{
    // The exception is held in a pointer that outlives the catch block, so it can be examined and
    // translated once the handler has ended.
    std::exception_ptr failure;
    Json data;
    try {
        RequestOptions options;
        options.query = std::move(query);
        // A null Json means a request without a body. An empty array is not null and would still
        // be sent as one.
        HttpRequest request = client.transport.makeRequest(method, path, body.is_null() ? HttpBody() : HttpBody(std::move(body)), options);
        const HttpResponse reply = co_await client.transport.send(std::move(request));
        data = reply.data;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        rethrowAsVideoError(failure);
    co_return data;
}

// The text forms of the reply's "ids" list; none when there is no such list.
QStringList replyIds(const Json& data)
{
    // A reply that is no object, or whose "ids" is missing or no list, gives an empty result and
    // no error, so an empty list does not tell a caller that the request failed.
    QStringList ids;
    if (data.is_object())
        if (const Json* list = presentMember(data, "ids"); list && list->is_array())
            for (const Json& id : *list)
                ids.append(jsonToText(id));
    return ids;
}

} // namespace admin_video_service_detail

namespace avsd = admin_video_service_detail;

AdminVideoTag AdminVideoTag::fromJson(const Json& row)
{
    AdminVideoTag tag;
    // A row without an id is still accepted and keeps an empty id.
    if (const Json* id = avsd::presentMember(row, "id"))
        tag.id = jsonToText(*id);
    tag.name = avsd::tagText(row, "name").value_or(QString());
    tag.queryParam = avsd::tagText(row, "query_param").value_or(QString());
    tag.showOnApp = avsd::tagFlag(row, "show_on_app");
    tag.addAtTop = avsd::tagFlag(row, "add_at_top");
    tag.shuffleSequence = avsd::tagFlag(row, "shuffle_sequence");
    tag.isInternal = avsd::tagFlag(row, "is_internal_tag");
    tag.isActive = avsd::tagFlag(row, "is_active");
    tag.createdDate = avsd::tagText(row, "created_date");
    // Only an integer is taken; otherwise the version stays 0. updateTags sends this value back,
    // so it must be carried unchanged from load to save.
    if (const Json* v = avsd::presentMember(row, "version"); v && v->is_number_integer())
        tag.version = v->get<qint64>();
    return tag;
}

Json NewVideoTag::toJson() const
{
    return Json{{"name", toStd(name)},
                {"query_param", toStd(queryParam)},
                {"show_on_app", showOnApp},
                {"add_at_top", addAtTop},
                {"shuffle_sequence", shuffleSequence}};
}

bool isValidVideoTagQueryParam(const QString& key)
{
    // One leading character plus up to 63 more gives the limit of 64. "a-1" matches; "-a" fails on
    // its first character and "Ab" on its capital. The pattern is static, so it is built once.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9][a-z0-9_-]{0,63}$"));
    return pattern.match(key).hasMatch();
}

std::optional<QString> videoTagQueryParamProblem(const QString& key, const std::vector<AdminVideoTag>& existing)
{
    // The form is checked before the duplicates, so a malformed key gets the format message even
    // when it also matches an existing tag.
    if (!isValidVideoTagQueryParam(key))
        return QStringLiteral("Query Param may hold only lower-case letters, digits, \"-\" and \"_\" (at most 64).");
    for (const AdminVideoTag& tag : existing)
        if (tag.queryParam.compare(key, Qt::CaseInsensitive) == 0)
            return QStringLiteral("A tag with this Query Param already exists.");
    return std::nullopt;
}

// Compares whole values, not a record of edits, so switching a flag on and off again leaves the
// tag unchanged and out of the save. An edited tag whose id is missing from `loaded` counts as
// changed.
std::vector<AdminVideoTag> VideoTagsState::changed() const
{
    std::vector<AdminVideoTag> out;
    for (const AdminVideoTag& tag : edited) {
        const bool same = std::any_of(loaded.begin(), loaded.end(),
                                      [&tag](const AdminVideoTag& l) { return l.id == tag.id && l == tag; });
        if (!same)
            out.push_back(tag);
    }
    return out;
}

// A name of spaces only is invalid too. The result is a set, so tags sharing an id appear once.
QSet<QString> VideoTagsState::invalidIds() const
{
    QSet<QString> ids;
    for (const AdminVideoTag& tag : edited)
        if (tag.name.trimmed().isEmpty())
            ids.insert(tag.id);
    return ids;
}

// Works on a copy and leaves this state untouched; an unknown id returns an equal state.
VideoTagsState VideoTagsState::edit(const QString& id, const std::function<AdminVideoTag(AdminVideoTag)>& change) const
{
    VideoTagsState next = *this;
    for (AdminVideoTag& tag : next.edited) {
        if (tag.id != id)
            continue;
        // Only the editable fields may change.
        const AdminVideoTag changedTag = change(tag);
        // Id, key, version and the remaining fields keep their current values whatever `change`
        // returns. This keeps changed() able to pair the tag with its loaded twin, and updateTags
        // sending the loaded version.
        tag.name = changedTag.name;
        tag.showOnApp = changedTag.showOnApp;
        tag.addAtTop = changedTag.addAtTop;
        tag.shuffleSequence = changedTag.shuffleSequence;
    }
    return next;
}

AdminGridPage<AdminVideoTag> videoTagsPage(const VideoTagsState& state, const AdminGridQuery& query)
{
    // Search and paging run over the list in memory without a request, so unsaved edits are
    // visible and searchable in the grid.
    return AdminGridPage<AdminVideoTag>::fromLocal(state.edited, query, [](const AdminVideoTag& tag) {
        return QStringList{tag.name, tag.queryParam};
    });
}

QString adminVideoFailureMessage(const std::exception_ptr& failure, const QString& fallback)
{
    const auto fromApi = [&fallback](const ApiException* api) -> QString {
        if (!api)
            return fallback;
        // Server failures are settled before the other types: only a 422 shows its message.
        // Refusals already converted by sendVideoRequest arrive as AdminVideoApiError and show
        // theirs whatever the status.
        if (const auto* server = dynamic_cast<const ServerApiException*>(api))
            return server->statusCode() == 422 ? server->message() : fallback;
        if (dynamic_cast<const BusinessFailureException*>(api) || dynamic_cast<const RateLimitException*>(api)
            || dynamic_cast<const UnauthorizedException*>(api) || dynamic_cast<const TimeoutApiException*>(api)
            || dynamic_cast<const NetworkException*>(api))
            return api->message();
        return fallback;
    };
    // Rethrowing a null exception pointer is undefined behaviour, so it is answered here.
    if (!failure)
        return fallback;
    try {
        // An exception pointer does not reveal its type; rethrowing it lets the handlers below
        // pick by type. The final catch-all keeps this function from passing on a failure it does
        // not know.
        std::rethrow_exception(failure);
    } catch (const AdminVideoApiError& e) {
        return e.message();
    } catch (const HttpFailure& f) {
        return fromApi(apiExceptionOf(f));
    } catch (const ApiException& e) {
        return fromApi(&e);
    } catch (...) {
    }
    return fallback;
}

AdminGridPage<VideoItem> AdminVideoService::pageOf(const Json& reply, const AdminGridQuery& query)
{
    // A reply that is no object is read as an empty one and gives an empty page, as does an
    // "items" that is no list.
    const Json data = reply.is_object() ? reply : Json::object();
    AdminGridPage<VideoItem> page;
    if (const Json* items = avsd::presentMember(data, "items"); items && items->is_array()) {
        for (const Json& item : *items)
            if (item.is_object())
                page.items.push_back(VideoItem::fromJson(item));
    }
    Json meta = Json::object();
    if (const Json* m = avsd::presentMember(data, "meta")) {
        if (!m->is_object())
            throw std::runtime_error("admin videos: \"meta\" is not an object");
        meta = *m;
    }
    // Without a total from the server, the rows read here are the total; limit and page fall back
    // to what was asked for.
    page.total = avsd::metaInt(meta, "total", int(page.items.size()));
    const int limit = avsd::metaInt(meta, "limit", query.limit);
    page.page = avsd::metaInt(meta, "page", query.page);
    // Rounds up: 41 rows at 20 a page give (41 + 19) / 20 = 3 pages, and 40 give 2. The guard
    // gives 0 pages for no rows and avoids a division by a zero limit.
    page.totalPages = page.total <= 0 || limit <= 0 ? 0 : (page.total + limit - 1) / limit;
    return page;
}

QCoro::Task<AdminGridPage<VideoItem>> AdminVideoService::getVideos(AdminGridQuery query) const
{
    QueryItems items{{QStringLiteral("page"), QString::number(query.page)}, {QStringLiteral("limit"), QString::number(query.limit)}};
    // A blank search is left out of the query altogether.
    const QString search = query.search.trimmed();
    if (!search.isEmpty())
        items.append({QStringLiteral("search"), search});
    Json noBody;
    const Json data = co_await avsd::sendVideoRequest(m_client, HttpMethod::Get, QStringLiteral("/admin/videos"), std::move(noBody), items);
    co_return pageOf(data, query);
}

QCoro::Task<QStringList> AdminVideoService::updateVideos(Json rows) const
{
    QueryItems none;
    const Json data = co_await avsd::sendVideoRequest(m_client, HttpMethod::Put, QStringLiteral("/admin/videos"), std::move(rows), none);
    co_return avsd::replyIds(data);
}

QCoro::Task<QString> AdminVideoService::saveVideo(Json body) const
{
    QueryItems none;
    const Json data = co_await avsd::sendVideoRequest(m_client, HttpMethod::Post, QStringLiteral("/video"), std::move(body), none);
    QString id;
    if (data.is_object())
        if (const Json* v = avsd::presentMember(data, "video_id"))
            id = jsonToText(*v);
    co_return id;
}

// A reply that is no list gives no tags, and entries that are not objects are skipped, but an
// object with a wrongly typed text field throws and no tags are returned.
std::vector<AdminVideoTag> VideoTagService::tagsOf(const Json& reply)
{
    std::vector<AdminVideoTag> tags;
    if (!reply.is_array())
        return tags;
    for (const Json& row : reply)
        if (row.is_object())
            tags.push_back(AdminVideoTag::fromJson(row));
    return tags;
}

QCoro::Task<std::vector<AdminVideoTag>> VideoTagService::getTags() const
{
    // Bypasses sendVideoRequest, so a failure leaves here as the transport threw it, not as
    // AdminVideoApiError.
    const HttpResponse reply = co_await m_client.transport.get(QStringLiteral("/video/library/tags"));
    co_return tagsOf(reply.data);
}

QCoro::Task<std::vector<AdminVideoTag>> VideoTagService::getInternalTags() const
{
    const HttpResponse reply = co_await m_client.transport.get(QStringLiteral("/video/library/tags/internal"));
    co_return tagsOf(reply.data);
}

QCoro::Task<void> VideoTagService::addTag(NewVideoTag tag) const
{
    Json body = tag.toJson();
    QueryItems none;
    // The reply is dropped; returning without an exception is the only sign of success.
    co_await avsd::sendVideoRequest(m_client, HttpMethod::Post, QStringLiteral("/video/library/tags"), std::move(body), none);
}

QCoro::Task<QStringList> VideoTagService::updateTags(std::vector<AdminVideoTag> tags) const
{
    // Goes out as one array, even for a single tag. The internal and active flags and the created
    // date are not sent.
    Json body = Json::array();
    for (const AdminVideoTag& tag : tags)
        body.push_back(Json{{"id", toStd(tag.id)},
                            {"name", toStd(tag.name)},
                            {"query_param", toStd(tag.queryParam)},
                            {"show_on_app", tag.showOnApp},
                            {"add_at_top", tag.addAtTop},
                            {"shuffle_sequence", tag.shuffleSequence},
                            {"version", tag.version}});
    QueryItems none;
    const Json data = co_await avsd::sendVideoRequest(m_client, HttpMethod::Put, QStringLiteral("/video/library/tags"), std::move(body), none);
    co_return avsd::replyIds(data);
}

QCoro::Task<VideoTagActionResult> VideoTagService::runAdd(NewVideoTag tag) const
{
    std::exception_ptr failure;
    try {
        co_await addTag(std::move(tag));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return VideoTagActionResult{adminVideoFailureMessage(failure, QStringLiteral("Could not add the tag. Please try again.")),
                                       false};
    co_return VideoTagActionResult{QStringLiteral("Tag added successfully"), true};
}

QCoro::Task<VideoTagActionResult> VideoTagService::runSave(VideoTagsState state) const
{
    // Either case ends without a request. Past this point changed() holds at least one tag and no
    // edited name is blank.
    if (!state.isDirty() || !state.isValid())
        co_return VideoTagActionResult{QStringLiteral("Nothing to save."), false};
    std::exception_ptr failure;
    try {
        co_await updateTags(state.changed());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return VideoTagActionResult{
            adminVideoFailureMessage(failure, QStringLiteral("Could not save the tag(s). Please try again.")), false};
    co_return VideoTagActionResult{QStringLiteral("Tag updated successfully"), true};
}

QString adminVideoCdnUrl(const VideoItem& row, const QString& endpoint)
{
    const QString url = row.videoS3Url.value_or(QString());
    if (url.isEmpty())
        return QString();
    // Supabase storage addresses and other hosts need different ways to find the path. When none
    // is found, the stored address is returned as it is.
    const std::optional<QString> path = videoLibraryIsSupabaseStorageUrl(url) ? videoLibrarySupabaseStoragePath(url)
                                                                              : videoLibraryPathAfterHost(url);
    if (!path)
        return url;
    // No separator is added before the path: "/a.mp4" becomes the endpoint followed by
    // "/video-library/a.mp4".
    QString out = endpoint + QStringLiteral("/video-library") + *path;
    // A large file also gets "tr=orig", joined with "?" or, when the address already has a query,
    // with "&".
    if (row.isLargeFile == 1)
        out += (out.contains(QLatin1Char('?')) ? QStringLiteral("&") : QStringLiteral("?")) + QStringLiteral("tr=orig");
    return out;
}

QString formatAdminVideoUploaded(const std::optional<QString>& created)
{
    if (!created || created->isEmpty())
        return QString();
    QDateTime at = QDateTime::fromString(*created, Qt::ISODateWithMs);
    // The ISO form is tried first, then the form with a space between date and time; a text
    // matching neither is shown as it came.
    if (!at.isValid())
        at = QDateTime::fromString(*created, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!at.isValid())
        return *created;
    // A fixed shift without daylight saving. 03:15 UTC on January 1 becomes 21:15 on December 31,
    // so the year below must come from the shifted value too.
    const QDateTime shifted = at.toUTC().addSecs(-6 * 3600);
    return shifted.toString(QStringLiteral("MM/dd/")) + QString::number(shifted.date().year())
           + shifted.toString(QStringLiteral(" HH:mm"));
}

// When two tags share a key, the later one's name replaces the earlier.
QHash<QString, QString> adminVideoSectionLabels(const std::vector<AdminVideoTag>& tags)
{
    QHash<QString, QString> labels;
    for (const AdminVideoTag& tag : tags)
        if (!tag.queryParam.isEmpty() && !tag.name.trimmed().isEmpty())
            labels.insert(tag.queryParam, tag.name.trimmed());
    return labels;
}

} // namespace ferrolyn
