/*
 * Turns server replies about screens, hotspots and video mappings into records, sends changes
 * back, and holds the checks and pixel arithmetic for editing hotspots. Each service call goes
 * through one private send step, which returns the reply's JSON or throws; the fromJson readers
 * then build records from it. Flags, numbers and optional texts are read leniently, while a few
 * text fields throw on the wrong kind. Validation needs an index of the other screens' element ids
 * first, and its error table then decides whether a save is blocked. The geometry and image header
 * functions use only their arguments and touch no service state.
 */
#include "features/admin/video/admin_video_tooltips.h"

#include "core/network/http_client.h"
#include "core/network/models/api_exception.h"
#include "features/admin/frame/admin_service.h"
#include "features/admin/video/admin_video_service.h"

#include <QRegularExpression>

#include <QUrl>

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace admin_video_tooltips_detail {

// Treats an absent key and an explicit null alike. The pointer refers into `object`, so it may be
// used only while that object is alive and unchanged.
const Json* tooltipMember(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// A missing or null text gives the fallback, but a number, flag or object throws. The exception
// leaves the enclosing fromJson, so one bad field rejects the whole reply and not just its record.
QString strictText(const Json& object, const char* key, const QString& fallback = QString())
{
    const Json* v = tooltipMember(object, key);
    if (!v)
        return fallback;
    if (!v->is_string())
        throw std::runtime_error(std::string("tooltip record: \"") + key + "\" is not a text");
    return fromStd(v->get<std::string>());
}

// Used for ids, which may arrive as a number or as a text; both end up as a QString.
QString anyText(const Json& object, const char* key)
{
    const Json* v = tooltipMember(object, key);
    return v ? jsonToText(*v) : QString();
}

// Returns a copy, with null standing for an absent key, so the lenient readers need only one rule
// for "no value".
Json memberOr(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? Json() : *it;
}

// A date that does not parse as ISO counts as no date and does not fail the record.
std::optional<QDateTime> tooltipDate(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(jsonToText(value), Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

// Expects a non-null failure. A server refusal becomes a VideoTooltipApiError: status 500 and
// above shows the generic text, while a lower one such as 409 keeps the server's own message. Any
// other exception continues with its type unchanged.
[[noreturn]] void rethrowTooltipFailure(const std::exception_ptr& failure)
{
    if (const ServerApiException* refusal = adminServerRefusalOf(failure))
        throw VideoTooltipApiError(refusal->statusCode() >= 500 ? kAdminGenericFailure : refusal->message());
    std::rethrow_exception(failure);
}

} // namespace admin_video_tooltips_detail

namespace avtd = admin_video_tooltips_detail;

int roundAway(double x) { return int(std::round(x)); }

// std::clamp has undefined behaviour when hi is below lo, which happens when a hotspot is larger
// than its image. Here lo wins: safeClamp(5, 0, -20) gives 0.
int safeClamp(int value, int lo, int hi)
{
    if (hi < lo)
        return lo;
    return std::clamp(value, lo, hi);
}

int tooltipInt(const Json& value)
{
    // Integers are tested first because is_number() is also true for them, and going through
    // double could lose digits.
    if (value.is_number_integer())
        return int(value.get<qint64>());
    if (value.is_number())
        return roundAway(value.get<double>());
    if (value.is_null())
        return 0;
    bool ok = false;
    // Text must be a whole number once trimmed: " 12 " gives 12, while "12px" and "2.7" give 0. A
    // JSON number 2.7 is rounded to 3 instead.
    const int parsed = jsonToText(value).trimmed().toInt(&ok);
    return ok ? parsed : 0;
}

// The fallback applies only when there is no value: null, an empty text or the text "null". Any
// other unrecognised text is false whatever the fallback, so "yes" gives false even where the
// fallback is true.
bool tooltipBool(const Json& value, bool fallback)
{
    if (value.is_boolean())
        return value.get<bool>();
    if (value.is_number())
        return value.get<double>() != 0;
    if (value.is_null())
        return fallback;
    const QString text = jsonToText(value).toLower();
    if (text.isEmpty() || text == QLatin1String("null"))
        return fallback;
    return text == QLatin1String("1") || text == QLatin1String("true");
}

// Folds null and empty text into one "none", so callers need not test for an empty string as well.
std::optional<QString> tooltipOptionalText(const Json& value)
{
    if (value.is_null())
        return std::nullopt;
    const QString text = jsonToText(value);
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

HotspotCoords HotspotCoords::fromJson(const Json& object)
{
    return HotspotCoords{tooltipInt(avtd::memberOr(object, "x")), tooltipInt(avtd::memberOr(object, "y")),
                         tooltipInt(avtd::memberOr(object, "width")), tooltipInt(avtd::memberOr(object, "height"))};
}

Json HotspotCoords::toJson() const { return Json{{"x", x}, {"y", y}, {"width", width}, {"height", height}}; }

// Ids accept any JSON kind, element_id and shape_type must be texts, and the remaining fields fall
// back quietly. Absent flags default to true, except has_video_mapping, which needs a positive
// statement from the server.
Hotspot Hotspot::fromJson(const Json& o)
{
    Hotspot h;
    h.id = avtd::anyText(o, "id");
    h.screenId = avtd::anyText(o, "screen_id");
    h.elementId = avtd::strictText(o, "element_id");
    h.shapeType = avtd::strictText(o, "shape_type", QStringLiteral("rect"));
    // Without coords_json the rectangle stays at its all-zero default; any kind other than an
    // object is an error, so a malformed rectangle is not mistaken for an empty one.
    if (const Json* coords = avtd::tooltipMember(o, "coords_json")) {
        if (!coords->is_object())
            throw std::runtime_error("tooltip record: \"coords_json\" is not an object");
        h.coords = HotspotCoords::fromJson(*coords);
    }
    h.isEnabled = tooltipBool(avtd::memberOr(o, "is_enabled"), true);
    h.isActive = tooltipBool(avtd::memberOr(o, "is_active"), true);
    h.hasVideoMapping = tooltipBool(avtd::memberOr(o, "has_video_mapping"), false);
    h.videoMappingId = tooltipOptionalText(avtd::memberOr(o, "video_mapping_id"));
    h.videoUrl = tooltipOptionalText(avtd::memberOr(o, "video_url"));
    // Left unset when absent, so a real priority of 0 can be told from none.
    if (const Json* p = avtd::tooltipMember(o, "mapping_priority"))
        h.mappingPriority = tooltipInt(*p);
    h.displayOrder = tooltipInt(avtd::memberOr(o, "display_order"));
    h.title = tooltipOptionalText(avtd::memberOr(o, "title"));
    h.description = tooltipOptionalText(avtd::memberOr(o, "description"));
    h.captionUrl = tooltipOptionalText(avtd::memberOr(o, "caption_url"));
    h.isCaptionEnabled = tooltipBool(avtd::memberOr(o, "is_caption_enabled"), true);
    h.mappingIsEnabled = tooltipBool(avtd::memberOr(o, "mapping_is_enabled"), true);
    // tooltipInt would turn a missing version into 0; the test keeps the default of 1.
    if (avtd::tooltipMember(o, "mapping_version"))
        h.mappingVersion = tooltipInt(o["mapping_version"]);
    return h;
}

// Carries only the hotspot's own fields. Video, title and caption belong to the mapping and are
// changed through VideoMappingUpdate.
Json Hotspot::toBulkSaveJson() const
{
    Json out = Json::object();
    // An id starting with "new_" exists only in the editor, so it is left out and the entry goes
    // to the server without an id.
    if (!isNew())
        out["id"] = toStd(id);
    out["element_id"] = toStd(elementId);
    out["shape_type"] = toStd(shapeType);
    out["coords_json"] = coords.toJson();
    out["is_enabled"] = isEnabled ? 1 : 0;
    out["display_order"] = displayOrder;
    return out;
}

ScreenRecord ScreenRecord::fromJson(const Json& o)
{
    ScreenRecord s;
    s.id = avtd::anyText(o, "id");
    s.name = avtd::strictText(o, "name");
    s.slug = avtd::strictText(o, "slug");
    s.imageUrl = avtd::strictText(o, "image_url");
    s.naturalWidth = tooltipInt(avtd::memberOr(o, "natural_width"));
    s.naturalHeight = tooltipInt(avtd::memberOr(o, "natural_height"));
    s.version = avtd::tooltipMember(o, "version") ? tooltipInt(o["version"]) : 1;
    s.hotspotsCount = tooltipInt(avtd::memberOr(o, "hotspots_count"));
    s.mappedVideosCount = tooltipInt(avtd::memberOr(o, "mapped_videos_count"));
    s.pendingMappingsCount = tooltipInt(avtd::memberOr(o, "pending_mappings_count"));
    // Normalised to exactly 1 or 0 because active() compares with 1; a reply of 2 would otherwise
    // read as inactive.
    s.isActive = tooltipBool(avtd::memberOr(o, "is_active"), true) ? 1 : 0;
    s.description = tooltipOptionalText(avtd::memberOr(o, "description"));
    if (const Json* tags = avtd::tooltipMember(o, "tags"); tags && tags->is_array())
        for (const Json& t : *tags)
            s.tags.append(jsonToText(t));
    s.createdAt = avtd::tooltipDate(avtd::memberOr(o, "created_at"));
    s.updatedAt = avtd::tooltipDate(avtd::memberOr(o, "updated_at"));
    // Entries that are not objects are skipped, but an object that Hotspot::fromJson rejects makes
    // the whole screen fail.
    if (const Json* list = avtd::tooltipMember(o, "hotspots"); list && list->is_array())
        for (const Json& h : *list)
            if (h.is_object())
                s.hotspots.push_back(Hotspot::fromJson(h));
    return s;
}

// Example: " My Screen -- 2!" is lowered and trimmed, loses the "!", becomes "my-screen---2" and
// ends as "my-screen-2". A name with no usable character gives an empty slug.
QString ScreenRecord::slugFromName(const QString& name)
{
    QString kept;
    for (const QChar c : name.toLower().trimmed()) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-' || c.isSpace())
            kept.append(c);
    }
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    static const QRegularExpression dashes(QStringLiteral("-+"));
    // Spaces must be replaced before hyphens are merged: "a - b" first becomes "a---b" and then
    // "a-b". The reverse order would leave three hyphens.
    QString slug = kept.replace(spaces, QStringLiteral("-")).replace(dashes, QStringLiteral("-"));
    // Runs are already merged, so at most one hyphen is left at either end and a single removal is
    // enough.
    if (slug.startsWith(QLatin1Char('-')))
        slug.remove(0, 1);
    if (slug.endsWith(QLatin1Char('-')))
        slug.chop(1);
    return slug;
}

// A null pointer gives the fallback, since rethrowing it is not allowed. The failure is rethrown
// only to learn its type: a VideoTooltipApiError already carries display text, and everything else
// goes to the shared admin video wording.
QString videoTooltipFailureMessage(const std::exception_ptr& failure, const QString& fallback)
{
    if (!failure)
        return fallback;
    try {
        std::rethrow_exception(failure);
    } catch (const VideoTooltipApiError& e) {
        return e.message();
    } catch (...) {
    }
    return adminVideoFailureMessage(failure, fallback);
}

// Adds up the counts stored in each record, not the length of its hotspots list, so the totals are
// right even when the screens were loaded without their hotspots.
ScreensSummary ScreensSummary::from(const std::vector<ScreenRecord>& screens)
{
    ScreensSummary s;
    s.screenCount = int(screens.size());
    for (const ScreenRecord& r : screens) {
        s.hotspotCount += r.hotspotsCount;
        s.mappedVideoCount += r.mappedVideosCount;
        s.pendingCount += r.pendingMappingsCount;
    }
    return s;
}

// The common path of all the requests below. Path and body are taken by value because a coroutine
// may suspend, and references to a caller's temporaries could dangle by the time it resumes.
QCoro::Task<Json> VideoTooltipService::send(HttpMethod method, QString path, Json body) const
{
    std::exception_ptr failure;
    Json data;
    try {
        // A null body means a request without one, which is how the GET and DELETE calls use it.
        // An empty object would still be sent as a body.
        HttpRequest request = m_client.transport.makeRequest(
            method, path, body.is_null() ? HttpBody() : HttpBody(std::move(body)), RequestOptions{});
        const HttpResponse reply = co_await m_client.transport.send(std::move(request));
        data = reply.data;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        avtd::rethrowTooltipFailure(failure);
    co_return data;
}

// A reply that is not an array gives an empty list, and rows that are not objects are dropped, so
// an empty result does not prove that the server has no screens.
QCoro::Task<std::vector<ScreenRecord>> VideoTooltipService::getScreens() const
{
    Json noBody;
    const Json data = co_await send(HttpMethod::Get, QStringLiteral("/admin/screens"), noBody);
    std::vector<ScreenRecord> screens;
    if (data.is_array())
        for (const Json& row : data)
            if (row.is_object())
                screens.push_back(ScreenRecord::fromJson(row));
    co_return screens;
}

QCoro::Task<ScreenRecord> VideoTooltipService::getScreen(QString id) const
{
    Json noBody;
    // Percent-encoding also covers slashes, so an id stays one path segment: "a/b" is sent as
    // "a%2Fb".
    const Json data = co_await send(HttpMethod::Get, QStringLiteral("/admin/screens/") + QString::fromLatin1(QUrl::toPercentEncoding(id)),
                                    noBody);
    if (!data.is_null() && !data.is_object())
        throw std::runtime_error("tooltip screen: the reply is not an object");
    // A null reply yields a default record with an empty id and version 1; callers that need a
    // real screen should look at the id.
    co_return ScreenRecord::fromJson(data.is_object() ? data : Json::object());
}

// Height comes before width in the parameters. Both are int, so swapped arguments still compile.
QCoro::Task<ScreenRecord> VideoTooltipService::createScreen(QString imageUrl, bool isActive, QString name, int naturalHeight,
                                                            int naturalWidth, QString slug) const
{
    Json body{{"name", toStd(name)},           {"slug", toStd(slug)},
              {"image_url", toStd(imageUrl)},  {"natural_width", naturalWidth},
              {"natural_height", naturalHeight}, {"is_active", isActive ? 1 : 0}};
    const Json data = co_await send(HttpMethod::Post, QStringLiteral("/admin/screens"), std::move(body));
    co_return ScreenRecord::fromJson(data.is_object() ? data : Json::object());
}

QCoro::Task<ScreenRecord> VideoTooltipService::updateScreen(QString id, bool isActive, int version) const
{
    Json body{{"is_active", isActive ? 1 : 0}, {"version", version}};
    const Json data = co_await send(HttpMethod::Put, QStringLiteral("/admin/screens/") + QString::fromLatin1(QUrl::toPercentEncoding(id)),
                                    std::move(body));
    // The record is built from the reply, so its version is the one the server sent back, or 1 if
    // the reply held none.
    co_return ScreenRecord::fromJson(data.is_object() ? data : Json::object());
}

QCoro::Task<QString> VideoTooltipService::deleteScreen(QString id) const
{
    Json noBody;
    const Json data = co_await send(HttpMethod::Delete,
                                    QStringLiteral("/admin/screens/") + QString::fromLatin1(QUrl::toPercentEncoding(id)), noBody);
    // The server's own reply text is preferred; the fixed sentence stands in when the reply is
    // null.
    co_return data.is_null() ? QStringLiteral("Screen deleted successfully") : jsonToText(data);
}

// The list goes out as one request with the screen's version, not a version per hotspot. The
// result holds the hotspots as the server returned them, and is empty if the reply is not an
// array.
QCoro::Task<std::vector<Hotspot>> VideoTooltipService::saveHotspots(std::vector<Hotspot> hotspots, QString screenId, int version) const
{
    Json list = Json::array();
    for (const Hotspot& h : hotspots)
        list.push_back(h.toBulkSaveJson());
    Json body{{"hotspots", list}, {"version", version}};
    const Json data = co_await send(
        HttpMethod::Put, QStringLiteral("/admin/screens/") + QString::fromLatin1(QUrl::toPercentEncoding(screenId)) + QStringLiteral("/hotspots"),
        std::move(body));
    std::vector<Hotspot> saved;
    if (data.is_array())
        for (const Json& h : data)
            if (h.is_object())
                saved.push_back(Hotspot::fromJson(h));
    co_return saved;
}

QCoro::Task<QString> VideoTooltipService::deleteHotspot(QString id) const
{
    Json noBody;
    const Json data = co_await send(HttpMethod::Delete,
                                    QStringLiteral("/admin/hotspots/") + QString::fromLatin1(QUrl::toPercentEncoding(id)), noBody);
    co_return data.is_null() ? QStringLiteral("Hotspot deleted successfully") : jsonToText(data);
}

// Absent fields are left out of the object altogether. An empty but present text is still sent, so
// "set to empty" and "not given" stay distinct.
Json VideoMappingUpdate::toJson() const
{
    Json out = Json::object();
    if (videoUrl)
        out["video_url"] = toStd(*videoUrl);
    if (title)
        out["title"] = toStd(*title);
    if (description)
        out["description"] = toStd(*description);
    // Clearing needs an explicit null, since leaving the key out would say nothing about the
    // caption. It wins over captionUrl when both are set.
    if (clearCaption)
        out["caption_url"] = nullptr;
    else if (captionUrl)
        out["caption_url"] = toStd(*captionUrl);
    if (isCaptionEnabled)
        out["is_caption_enabled"] = *isCaptionEnabled ? 1 : 0;
    if (isEnabled)
        out["is_enabled"] = *isEnabled ? 1 : 0;
    if (version)
        out["version"] = *version;
    return out;
}

// All four parameters are QString, so a wrong order compiles; element id and hotspot id are the
// easiest to swap. A new mapping is sent as enabled, with captions on.
QCoro::Task<Json> VideoTooltipService::createMapping(QString elementId, QString hotspotId, QString screenId, QString videoUrl) const
{
    Json body{{"element_id", toStd(elementId)}, {"screen_id", toStd(screenId)}, {"hotspot_id", toStd(hotspotId)},
              {"video_url", toStd(videoUrl)},   {"is_enabled", 1},            {"is_caption_enabled", 1}};
    const Json data = co_await send(HttpMethod::Post, QStringLiteral("/admin/video-mappings"), std::move(body));
    co_return data.is_null() ? Json::object() : data;
}

QCoro::Task<Json> VideoTooltipService::updateMapping(QString mappingId, VideoMappingUpdate update) const
{
    const Json data = co_await send(HttpMethod::Put,
                                    QStringLiteral("/admin/video-mappings/") + QString::fromLatin1(QUrl::toPercentEncoding(mappingId)),
                                    update.toJson());
    co_return data.is_null() ? Json::object() : data;
}

QString hotspotValidationText(HotspotValidationError error)
{
    switch (error) {
    case HotspotValidationError::required: return QStringLiteral("Element ID is required");
    case HotspotValidationError::format:
        return QStringLiteral("Element ID can only contain letters, numbers, hyphens, and underscores");
    case HotspotValidationError::duplicateOnScreen: return QStringLiteral("Element ID must be unique within this screen");
    case HotspotValidationError::duplicateAcrossScreens: return QStringLiteral("Element ID must be unique across all screens");
    }
    // Reached only for a value outside the enum. The switch has no default, so compilers that
    // check enum switches can point out a newly added error.
    return QString();
}

// Only screens whose hotspots list is filled contribute ids; a count alone adds nothing.
HotspotElementIdIndex::HotspotElementIdIndex(const std::vector<ScreenRecord>& screens, const QString& exceptScreenId)
{
    for (const ScreenRecord& screen : screens) {
        // The edited screen is left out, or its own saved ids would be reported as clashes with
        // another screen.
        if (screen.id == exceptScreenId)
            continue;
        for (const Hotspot& h : screen.hotspots) {
            // Trimmed the same way as in validateHotspots; the two must agree for the lookup to
            // match.
            const QString id = h.elementId.trimmed();
            if (!id.isEmpty())
                m_ids.insert(id);
        }
    }
}

// Each hotspot gets at most one error, the first that applies in the order below. The result is
// keyed by hotspot id, so hotspots sharing an id would overwrite each other's entry. Element ids
// are compared case-sensitively: "Play" and "play" are different.
QHash<QString, HotspotValidationError> validateHotspots(const std::vector<Hotspot>& hotspots,
                                                        const HotspotElementIdIndex& otherScreens)
{
    static const QRegularExpression format(QStringLiteral("^[a-zA-Z0-9_-]+$"));
    QHash<QString, int> counts;
    // Counting comes first so that every copy is flagged, not just the later ones. For "a", "a "
    // and "b" the count of "a" is 2, and both of its hotspots get duplicateOnScreen.
    for (const Hotspot& h : hotspots) {
        const QString k = h.elementId.trimmed();
        if (!k.isEmpty())
            ++counts[k];
    }
    QHash<QString, HotspotValidationError> errors;
    for (const Hotspot& h : hotspots) {
        const QString k = h.elementId.trimmed();
        if (k.isEmpty())
            errors.insert(h.id, HotspotValidationError::required);
        else if (!format.match(k).hasMatch())
            errors.insert(h.id, HotspotValidationError::format);
        else if (counts.value(k) > 1)
            errors.insert(h.id, HotspotValidationError::duplicateOnScreen);
        else if (otherScreens.contains(k))
            errors.insert(h.id, HotspotValidationError::duplicateAcrossScreens);
    }
    return errors;
}

// Expects the errors that validateHotspots made for the same hotspots. One message is chosen for
// the whole list: missing ids first, then duplicates, then a general one that covers format
// errors.
std::optional<QString> hotspotSaveBlockedMessage(const std::vector<Hotspot>& hotspots,
                                                 const QHash<QString, HotspotValidationError>& errors)
{
    if (errors.isEmpty())
        return std::nullopt;
    // Counted from the hotspots and not from the errors, to put a number in the text: 1 gives "1
    // hotspot is missing", 2 gives "2 hotspots are missing".
    const int missing = int(std::count_if(hotspots.begin(), hotspots.end(),
                                          [](const Hotspot& h) { return h.elementId.trimmed().isEmpty(); }));
    if (missing > 0)
        return QStringLiteral("Cannot save: %1 hotspot%2 %3 missing an Element ID. Please add Element IDs to all hotspots before saving.")
            .arg(missing)
            .arg(missing > 1 ? QStringLiteral("s") : QString())
            .arg(missing > 1 ? QStringLiteral("are") : QStringLiteral("is"));
    for (const HotspotValidationError e : errors)
        if (e == HotspotValidationError::duplicateOnScreen || e == HotspotValidationError::duplicateAcrossScreens)
            return QStringLiteral("Duplicate Element IDs found. Each hotspot must have a unique Element ID.");
    return QStringLiteral("Cannot save: Please fix all validation errors before saving.");
}

// Refusing sizes of zero or less keeps the ranges in rectFrom valid, since its upper limits are
// the image size minus 1.
std::optional<HotspotGeometry> HotspotGeometry::of(int width, int height)
{
    if (width <= 0 || height <= 0)
        return std::nullopt;
    return HotspotGeometry{width, height};
}

// The points may come in any order, so a drag up or to the left works too. On an image 100 wide,
// points at x 90 and 120 give x 90 and width 10: the span of 30 is cut to the 10 pixels left.
HotspotCoords HotspotGeometry::rectFrom(double ax, double ay, double bx, double by) const
{
    const double left = std::min(ax, bx);
    const double right = std::max(ax, bx);
    const double top = std::min(ay, by);
    const double bottom = std::max(ay, by);
    // The limit is the last pixel, not the image size, so at least one pixel of width remains to
    // the right of x.
    const int x = safeClamp(roundAway(left), 0, imageWidth - 1);
    const int y = safeClamp(roundAway(top), 0, imageHeight - 1);
    // Trimmed at the right and bottom edges, so every rectangle lies on the image.
    return HotspotCoords{x, y, std::max(1, std::min(roundAway(right - left), imageWidth - x)),
                         std::max(1, std::min(roundAway(bottom - top), imageHeight - y))};
}

// The size never changes; only the position is limited. With an image 100 wide and a hotspot 30
// wide, x stops at 70.
HotspotCoords HotspotGeometry::moved(const HotspotCoords& origin, double dx, double dy) const
{
    HotspotCoords out = origin;
    out.x = safeClamp(origin.x + roundAway(dx), 0, imageWidth - origin.width);
    out.y = safeClamp(origin.y + roundAway(dy), 0, imageHeight - origin.height);
    return out;
}

// `dx` and `dy` are applied to `origin`, so a drag should pass the total offset from its start and
// not the step since the last call. A corner handle moves two edges, a side handle one.
HotspotCoords HotspotGeometry::resized(const HotspotCoords& origin, Handle handle, double dx, double dy) const
{
    double left = origin.x;
    double top = origin.y;
    double right = origin.x + origin.width;
    double bottom = origin.y + origin.height;
    const bool west = handle == Handle::nw || handle == Handle::w || handle == Handle::sw;
    const bool east = handle == Handle::ne || handle == Handle::e || handle == Handle::se;
    const bool north = handle == Handle::nw || handle == Handle::n || handle == Handle::ne;
    const bool south = handle == Handle::sw || handle == Handle::s || handle == Handle::se;
    if (west)
        left += dx;
    if (east)
        right += dx;
    if (north)
        top += dy;
    if (south)
        bottom += dy;
    // Edges are limited before rectFrom, which takes the width from the raw distance between the
    // points. With x 5, width 20 and the west edge moved by -10, left becomes 0 and the width 25;
    // unlimited it would be 30 and push the right edge out.
    const auto clampTo = [](double v, double hi) { return std::clamp(v, 0.0, hi); };
    // An edge dragged past its opposite flips the rectangle, because rectFrom sorts the points: x
    // 10 and width 20 with west moved by 30 gives x 30 and width 10.
    return rectFrom(clampTo(left, imageWidth), clampTo(top, imageHeight), clampTo(right, imageWidth), clampTo(bottom, imageHeight));
}

std::optional<QSize> imageHeaderSize(const QByteArray& head)
{
    // Neither reader checks bounds, so the size tests before each call are required. The uchar
    // casts stop bytes of 0x80 and above from being sign-extended.
    const auto be16 = [&head](qsizetype at) { return (uchar(head[at]) << 8) | uchar(head[at + 1]); };
    const auto be32 = [&head](qsizetype at) {
        return (quint32(uchar(head[at])) << 24) | (quint32(uchar(head[at + 1])) << 16) | (quint32(uchar(head[at + 2])) << 8)
               | quint32(uchar(head[at + 3]));
    };
    // The length is given explicitly so that exactly these 8 signature bytes are compared.
    static const QByteArray png("\x89PNG\r\n\x1a\n", 8);
    if (head.startsWith(png)) {
        // The signature takes 8 bytes and the chunk length 4, so the type is at 12, the width at
        // 16 and the height at 20, ending at 24. IHDR must be the first chunk of a PNG.
        if (head.size() < 24 || head.mid(12, 4) != "IHDR")
            return std::nullopt;
        const quint32 w = be32(16);
        const quint32 h = be32(20);
        // The upper limit also keeps both values well inside int for the casts below.
        if (w == 0 || h == 0 || w > 100000 || h > 100000)
            return std::nullopt;
        return QSize(int(w), int(h));
    }
    if (head.size() >= 4 && uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8) {
        qsizetype at = 2;
        // Walks the JPEG segments until a frame header appears. Four bytes are needed for a marker
        // and its length; if the data ends sooner, the result is none, so a large metadata segment
        // may call for a longer head.
        while (at + 4 <= head.size()) {
            if (uchar(head[at]) != 0xFF)
                return std::nullopt;
            const uchar marker = uchar(head[at + 1]);
            if (marker == 0xFF) { // fill byte
                ++at;
                continue;
            }
            // These markers stand alone with no length field, so only their two bytes are skipped.
            if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
                at += 2;
                continue;
            }
            const int length = be16(at + 2);
            // The length counts its own two bytes, so anything smaller is damaged.
            if (length < 2)
                return std::nullopt;
            // Frame headers lie in 0xC0 to 0xCF, but 0xC4, 0xC8 and 0xCC in that range are not
            // frames, and reading a size from them would give nonsense.
            const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
            if (frame) {
                // After the marker and length comes one precision byte, then height at offset 5
                // and width at offset 7, so the last byte read is at offset 8. Height comes before
                // width.
                if (at + 9 > head.size())
                    return std::nullopt;
                const int h = be16(at + 5);
                const int w = be16(at + 7);
                if (w == 0 || h == 0)
                    return std::nullopt;
                return QSize(w, h);
            }
            // At the end of the image or the start of the scan no frame header was found, and what
            // follows a scan start is compressed data, not a chain of segments.
            if (marker == 0xD9 || marker == 0xDA)
                return std::nullopt;
            // Adds the marker's two bytes to the length: a segment at 2 with length 16 leads to
            // the next marker at 20.
            at += 2 + length;
        }
    }
    return std::nullopt;
}

} // namespace ferrolyn
