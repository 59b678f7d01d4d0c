// The console's hover-video tooltips: screens (a screenshot with its pixel
// size), hotspots on them named by an element id that is unique across every
// screen, and at most one video mapping per hotspot. The app's hover map is
// built from the enabled mappings of enabled hotspots on active screens.

#include "server/admin_guard.h"
#include "server/admin_tooltip_store.h"
#include "server/admin_video_rules.h"
#include "server/backend.h"
#include "server/storage_objects.h"
#include "server/video_library_store.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>

namespace ferrolyn::devbackend {

namespace admin_tooltip_routes_detail {

// Keeps screens, hotspots and mappings in one JSON document per backend, which dataOf loads or
// seeds once and then holds in memory. Writing handlers check the body, change that document in
// place and call persist, which stores it whole under this key. Replies with screens or hotspots
// are joined from the three lists into copies by screenRow and hotspotRow, so derived members such
// as counts are not stored. Screens and mappings carry a version that is compared before an edit
// and raised after it. tooltipHoverMap reads the same document in memory, so an edit shows in the
// app's map at once.
const QString kMeta = QStringLiteral("video_tooltips");

// Always throws, and is marked so: callers may use an iterator or pointer right after a failed
// check has called it, without an else branch. Only 409 gets the code "conflict"; a 404 is sent
// with "validation_failed" too.
[[noreturn]] void tooltipRefuse(int status, const QString& message)
{
    throw HttpError(status, status == 409 ? QStringLiteral("conflict") : QStringLiteral("validation_failed"), message);
}

// Gives ids as text, so they can be compared with the text taken from a path; a row without an id
// gives an empty one.
QString idOf(const Json& row) { return row.contains("id") ? jsonToText(row["id"]) : QString(); }

// A plain stand-in screenshot: the app's dark page with a panel where each hotspot sits.
QByteArray seededScreenshot(const Json& hotspots, const std::string& screenId)
{
    QImage image(1366, 768, QImage::Format_RGB32);
    image.fill(QColor(0x0F, 0x0F, 0x14));
    QPainter p(&image);
    p.fillRect(0, 0, 1366, 64, QColor(0x19, 0x1A, 0x20));
    for (const Json& h : hotspots)
        if (h.value("screen_id", "") == screenId) {
            const Json& c = h["coords_json"];
            p.fillRect(c.value("x", 0), c.value("y", 0), c.value("width", 0), c.value("height", 0), QColor(0x22, 0x23, 0x29));
        }
    // Painting has to end before the image is saved below.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Builds the first document and writes a screenshot for each screen. One counter numbers all three
// kinds of row, so the ids run scr-1, hs-2, hs-3, hs-4, scr-5, hs-6, hs-7, scr-8, hs-9, hs-10.
// With both videos in the library the mappings become map-11 to map-13 and "next" ends at 14.
Json seeded(Backend& backend)
{
    const std::string now = toStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    Json data{{"screens", Json::array()}, {"hotspots", Json::array()}, {"mappings", Json::array()}, {"next", 1}};
    int next = 1;
    const auto screen = [&](const char* name, const char* slug, bool active) {
        const std::string id = "scr-" + std::to_string(next++);
        data["screens"].push_back(Json{{"id", id}, {"name", name}, {"slug", slug},
                                       {"image_url", std::string("video-tooltips/screens/") + slug + ".png"},
                                       {"natural_width", 1366}, {"natural_height", 768}, {"is_active", active ? 1 : 0},
                                       {"version", 1}, {"created_at", now}, {"updated_at", now}});
        return id;
    };
    const auto hotspot = [&](const std::string& screenId, const char* elementId, int x, int y) {
        const std::string id = "hs-" + std::to_string(next++);
        // "display_order" is the number of hotspots made so far on all screens, so the first
        // hotspot of the second screen gets 3, not 0.
        data["hotspots"].push_back(Json{{"id", id}, {"screen_id", screenId}, {"element_id", elementId}, {"shape_type", "rect"},
                                        {"coords_json", Json{{"x", x}, {"y", y}, {"width", 220}, {"height", 120}}},
                                        {"is_enabled", 1}, {"display_order", int(data["hotspots"].size())}});
        return id;
    };
    const auto mapping = [&](const std::string& hotspotId, const std::string& screenId, const char* elementId, const Json& entry) {
        data["mappings"].push_back(Json{{"id", "map-" + std::to_string(next++)}, {"hotspot_id", hotspotId}, {"screen_id", screenId},
                                        {"element_id", elementId}, {"video_url", entry.value("videoUrl", "")},
                                        {"caption_url", entry.value("captionUrl", "")}, {"title", entry.value("title", "")},
                                        {"description", entry.value("description", "")}, {"is_enabled", 1},
                                        {"is_caption_enabled", 1}});
    };
    const Json& hover = videoLibraryData(backend).hover;
    const std::string buyer = screen("Buyer Settings", "buyer-settings", true);
    const std::string company = hotspot(buyer, "settings-company", 40, 120);
    hotspot(buyer, "settings-payment", 300, 120);
    hotspot(buyer, "settings-shipping", 560, 120);
    const std::string help = screen("Help Entry Points", "help-entry-points", true);
    const std::string library = hotspot(help, "video-library", 1100, 20);
    const std::string search = hotspot(help, "global-search", 420, 20);
    const std::string preview = screen("Order Preview", "order-preview", false);
    hotspot(preview, "preview-order-page", 40, 200);
    hotspot(preview, "claim-order-page", 300, 200);
    // Mappings are seeded only for videos the library has, so without them the hotspots simply
    // stay unmapped.
    if (hover.contains("video-library")) {
        Json entry = hover["video-library"];
        mapping(library, help, "video-library", entry);
        entry["title"] = "Your company details";
        entry["description"] = "Where the company's name, address and tax numbers live.";
        mapping(company, buyer, "settings-company", entry);
    }
    if (hover.contains("global-search"))
        mapping(search, help, "global-search", hover["global-search"]);
    // Replaces the 1 put in at the start. Left at 1, nextId would hand out numbers that the seeded
    // rows already carry.
    data["next"] = next;
    // Runs after all hotspots exist, because each screenshot draws a panel for every hotspot of
    // its screen.
    for (const Json& screenRow : data["screens"])
        writeObject(backend.store(), backend.dataDir(), QStringLiteral("tenant-assets"), fromStd(screenRow.value("image_url", "")),
                    seededScreenshot(data["hotspots"], screenRow.value("id", "")), QStringLiteral("image/png"), 0);
    return data;
}

// The one way to the document. The first call for a backend loads or seeds it, later calls return
// the held copy. References stay valid, since adding to a std::map does not move its other
// entries, so handlers may edit through them. A freshly seeded document is held in memory only
// until some handler calls persist.
Json& dataOf(Backend& backend)
{
    static std::map<const Backend*, Json> held;
    auto it = held.find(&backend);
    if (it != held.end())
        return it->second;
    const auto stored = backend.store().metaJson(kMeta);
    Json data = stored && stored->is_object() ? *stored : seeded(backend);
    return held.emplace(&backend, std::move(data)).first->second;
}

// Writes the held document, so a handler must have put its change into dataOf's object, not into a
// copy, before calling this.
void persist(Backend& backend) { backend.store().setMeta(kMeta, QString::fromUtf8(dumpJson(dataOf(backend)))); }

// Takes a number and moves the counter on. The counter is part of the document and never goes
// back, so the id of a deleted row is not given out again. The new value reaches the store with
// the handler's next persist.
std::string nextId(Json& data, const char* prefix)
{
    const int n = data.value("next", 1);
    data["next"] = n + 1;
    return prefix + std::to_string(n);
}

// The pointer leads into the array and does not survive an insertion into that same array;
// saveHotspots looks its rows up afresh for this reason.
Json* findById(Json& list, const QString& id)
{
    for (Json& row : list)
        if (idOf(row) == id)
            return &row;
    return nullptr;
}

// The first match is enough: createMapping refuses a second mapping for a hotspot.
const Json* mappingOfHotspot(const Json& data, const QString& hotspotId)
{
    for (const Json& m : data["mappings"])
        if (jsonToText(m.value("hotspot_id", Json(""))) == hotspotId)
            return &m;
    return nullptr;
}

// Joins a hotspot with its mapping for a reply. The mapping's own flag and version are renamed to
// "mapping_is_enabled" and "mapping_version", because "is_enabled" in the row is already the
// hotspot's.
Json hotspotRow(const Json& data, const Json& hotspot, const Request& request)
{
    Json row = hotspot;
    const Json* m = mappingOfHotspot(data, idOf(hotspot));
    row["has_video_mapping"] = m ? 1 : 0;
    if (m) {
        row["video_mapping_id"] = (*m)["id"];
        row["video_url"] = videoLibraryMediaAddress(m->value("video_url", Json("")), request);
        row["caption_url"] = videoLibraryMediaAddress(m->value("caption_url", Json("")), request);
        row["title"] = m->value("title", Json());
        row["description"] = m->value("description", Json());
        row["is_caption_enabled"] = m->value("is_caption_enabled", 1);
        row["mapping_is_enabled"] = m->value("is_enabled", 1);
        // Seeded mappings have no version yet and count as version 1.
        row["mapping_version"] = m->value("version", 1);
    }
    return row;
}

Json screenRow(const Json& data, const Json& screen, const Request& request)
{
    Json row = screen;
    row["image_url"] = videoLibraryMediaAddress(screen.value("image_url", Json("")), request);
    Json hotspots = Json::array();
    int mapped = 0;
    for (const Json& h : data["hotspots"])
        if (jsonToText(h.value("screen_id", Json(""))) == idOf(screen)) {
            Json r = hotspotRow(data, h, request);
            // Each row adds its 1 or 0, so a screen with three hotspots of which one has a video
            // reports 3 hotspots, 1 mapped and 2 pending. A disabled mapping counts as mapped too.
            mapped += r.value("has_video_mapping", 0);
            hotspots.push_back(std::move(r));
        }
    row["hotspots_count"] = hotspots.size();
    row["mapped_videos_count"] = mapped;
    row["pending_mappings_count"] = int(hotspots.size()) - mapped;
    row["hotspots"] = hotspots;
    return row;
}

// Returns a reference into the document, so what a handler assigns to it changes the held screen
// itself.
Json& screenOr404(Json& data, const QString& id)
{
    Json* screen = findById(data["screens"], id);
    if (!screen)
        tooltipRefuse(404, QStringLiteral("Screen not found."));
    return *screen;
}

int positiveInt(const Json& body, const char* key, int max)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number())
        tooltipRefuse(422, QStringLiteral("\"%1\" is required.").arg(QLatin1String(key)));
    const double v = it->get<double>();
    // Tests the value as a double before the cast, so a number too large for int is refused and
    // not converted. 1366.0 passes as whole, 1366.5 and 0 do not.
    if (v < 1 || v > max || v != std::floor(v))
        tooltipRefuse(422, QStringLiteral("\"%1\" must be a whole number from 1 to %2.").arg(QLatin1String(key)).arg(max));
    return int(v);
}

// Reads true, false or a number as 1 or 0, with any number but zero giving 1. An absent or null
// flag takes the fallback, which lets updateMapping keep the current value; a text is refused.
int flagOf(const Json& body, const char* key, int fallback)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return fallback;
    if (it->is_boolean())
        return it->get<bool>() ? 1 : 0;
    if (it->is_number())
        return it->get<double>() != 0 ? 1 : 0;
    tooltipRefuse(422, QStringLiteral("\"%1\" must be 1 or 0.").arg(QLatin1String(key)));
}

// A 1/0 flag the body cannot go without.
int requiredFlag(const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        tooltipRefuse(422, QStringLiteral("\"%1\" is required.").arg(QLatin1String(key)));
    // The fallback is never used here, since absent and null were refused above.
    return flagOf(body, key, 0);
}

// A text the body cannot go without (ids may come as numbers).
QString requiredBodyText(const Json& body, const char* key)
{
    const auto it = body.find(key);
    const QString text = it == body.end() || !(it->is_string() || it->is_number()) ? QString() : jsonToText(*it);
    if (text.isEmpty())
        tooltipRefuse(422, QStringLiteral("\"%1\" is required.").arg(QLatin1String(key)));
    return text;
}

// Called after checkVersion has compared the body with the old number. A row without a version
// counts as 1 and becomes 2, and an editor who still holds 1 can then be told that the row has
// changed.
void bumpVersion(Json& row) { row["version"] = row.value("version", 1) + 1; }

Reply createScreen(Backend& backend, Request& request)
{
    const Json body = parseJsonObject(request);
    Json& data = dataOf(backend);
    // The is_string test comes first so that a name of another kind turns into an empty one and is
    // refused with the message below.
    const QString name = body.value("name", Json("")).is_string() ? fromStd(body.value("name", std::string())).trimmed() : QString();
    if (name.isEmpty() || name.size() > 120)
        tooltipRefuse(422, QStringLiteral("A screen name of 1 to 120 characters is required."));
    const QString slug = fromStd(body.value("slug", std::string()));
    // Lowercase letters and digits in groups joined by single hyphens: "order-preview" passes,
    // "-order", "order--preview" and an empty slug do not.
    static const QRegularExpression slugForm(QStringLiteral("^[a-z0-9]+(-[a-z0-9]+)*$"));
    if (!slugForm.match(slug).hasMatch())
        tooltipRefuse(422, QStringLiteral("The screen name must contain letters or digits."));
    // Uniqueness goes by the slug, so two differently written names with the same slug clash.
    for (const Json& s : data["screens"])
        if (fromStd(s.value("slug", std::string())) == slug)
            tooltipRefuse(422, QStringLiteral("A screen with this name already exists."));
    const QString image = fromStd(body.value("image_url", std::string()));
    if (!isWebAddress(image))
        tooltipRefuse(422, QStringLiteral("\"image_url\" must be an http or https address."));
    // The pixel size is kept because saveHotspots measures every hotspot against it.
    const int width = positiveInt(body, "natural_width", 20000);
    const int height = positiveInt(body, "natural_height", 20000);
    const std::string now = toStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    Json screen{{"id", nextId(data, "scr-")}, {"name", toStd(name)}, {"slug", toStd(slug)}, {"image_url", toStd(image)},
                {"natural_width", width}, {"natural_height", height}, {"is_active", requiredFlag(body, "is_active")},
                {"version", 1}, {"created_at", now}, {"updated_at", now}};
    data["screens"].push_back(screen);
    persist(backend);
    return Reply::json(screenRow(data, screen, request), 201);
}

Reply updateScreen(Backend& backend, Request& request)
{
    const Json body = parseJsonObject(request);
    Json& data = dataOf(backend);
    Json& screen = screenOr404(data, request.params.value(0));
    checkVersion(body, screen, QStringLiteral("This screen was changed by someone else. Reload and try again."));
    // The active flag is the only thing this route changes; other members of the body are not
    // applied. A missing flag throws before the screen is touched.
    screen["is_active"] = requiredFlag(body, "is_active");
    screen["updated_at"] = toStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    bumpVersion(screen);
    persist(backend);
    return Reply::json(screenRow(data, screen, request));
}

Reply deleteScreen(Backend& backend, Request& request)
{
    Json& data = dataOf(backend);
    const QString id = request.params.value(0);
    // Called for its 404 only, so an unknown id changes nothing.
    screenOr404(data, id);
    // Keeps the rows that do not belong to the screen: without a key it compares the row's own id,
    // with a key the id of the parent it names.
    const auto drop = [&id](Json& list, const char* key) {
        Json kept = Json::array();
        for (const Json& row : list)
            if ((key ? jsonToText(row.value(key, Json(""))) : idOf(row)) != id)
                kept.push_back(row);
        list = kept;
    };
    drop(data["screens"], nullptr);
    // Hotspots and mappings go with their screen. Both carry "screen_id", so each list needs one
    // pass, and the element ids become free for other screens.
    drop(data["hotspots"], "screen_id");
    drop(data["mappings"], "screen_id");
    persist(backend);
    return Reply::json(Json("Screen deleted successfully"));
}

// Adds and replaces the hotspots of one screen in two passes. The first checks the whole list into
// `checked`, the second writes, so one bad entry refuses the request and leaves the hotspots as
// they were. Hotspots the list does not mention stay; removing one is deleteHotspot's task.
Reply saveHotspots(Backend& backend, Request& request)
{
    const Json body = parseJsonObject(request);
    Json& data = dataOf(backend);
    const QString screenId = request.params.value(0);
    Json& screen = screenOr404(data, screenId);
    checkVersion(body, screen, QStringLiteral("This screen was changed by someone else. Reload and try again."));
    const auto list = body.find("hotspots");
    if (list == body.end() || !list->is_array() || list->size() > 2000)
        tooltipRefuse(400, QStringLiteral("\"hotspots\" must be a list of at most 2000 hotspots."));
    const int width = screen.value("natural_width", 0);
    const int height = screen.value("natural_height", 0);
    static const QRegularExpression idForm(QStringLiteral("^[a-zA-Z0-9_-]{1,120}$"));
    // Collects the element ids taken on other screens once, so each entry needs a single lookup
    // and the refusal can name the screen that has it. Ids of this screen are left out, as a
    // hotspot may be saved again under its own.
    QHash<QString, QString> otherScreens; // element id -> screen name
    for (const Json& h : data["hotspots"])
        if (jsonToText(h.value("screen_id", Json(""))) != screenId) {
            const Json* owner = findById(data["screens"], jsonToText(h.value("screen_id", Json(""))));
            otherScreens.insert(fromStd(h.value("element_id", std::string())),
                                owner ? fromStd(owner->value("name", std::string())) : QString());
        }
    QSet<QString> seen;
    std::vector<Json> checked;
    for (const Json& in : *list) {
        if (!in.is_object())
            tooltipRefuse(400, QStringLiteral("Every hotspot must be an object."));
        const QString elementId = fromStd(in.value("element_id", std::string())).trimmed();
        if (!idForm.match(elementId).hasMatch())
            tooltipRefuse(422, QStringLiteral("Element ID \"%1\" may hold only letters, digits, \"-\" and \"_\".").arg(elementId));
        if (seen.contains(elementId))
            tooltipRefuse(409, QStringLiteral("Element ID \"%1\" is used twice on this screen.").arg(elementId));
        seen.insert(elementId);
        if (otherScreens.contains(elementId))
            tooltipRefuse(409, QStringLiteral("Element ID \"%1\" is already used on the screen \"%2\".")
                                   .arg(elementId, otherScreens.value(elementId)));
        const QString shape = requiredBodyText(in, "shape_type");
        const auto order = in.find("display_order");
        if (order == in.end() || !order->is_number_integer())
            tooltipRefuse(422, QStringLiteral("The hotspot \"%1\" needs a whole \"display_order\".").arg(elementId));
        const auto coords = in.find("coords_json");
        if (coords == in.end() || !coords->is_object())
            tooltipRefuse(422, QStringLiteral("Every hotspot needs its coordinates."));
        // The defaults fail the check below, so an absent coordinate is refused just like a bad
        // one.
        const int x = coords->value("x", -1);
        const int y = coords->value("y", -1);
        const int w = coords->value("width", 0);
        const int h = coords->value("height", 0);
        // A hotspot may touch the edge: on a screenshot 1366 wide, x 1200 with width 166 ends at
        // 1366 and passes, width 167 does not.
        if (x < 0 || y < 0 || w < 1 || h < 1 || x + w > width || y + h > height)
            tooltipRefuse(422, QStringLiteral("The hotspot \"%1\" lies outside the screenshot.").arg(elementId));
        Json row{{"screen_id", toStd(screenId)}, {"element_id", toStd(elementId)}, {"shape_type", toStd(shape)},
                 {"coords_json", Json{{"x", x}, {"y", y}, {"width", w}, {"height", h}}},
                 {"is_enabled", requiredFlag(in, "is_enabled")}, {"display_order", *order}};
        // An entry with an id edits a stored hotspot, which must belong to this screen; otherwise
        // saving one screen could take over another's hotspot. An entry with no id, or a null one,
        // is new.
        if (in.contains("id") && !in["id"].is_null()) {
            const QString id = idOf(in);
            const Json* existing = findById(data["hotspots"], id);
            if (!existing || jsonToText(existing->value("screen_id", Json(""))) != screenId)
                tooltipRefuse(404, QStringLiteral("Hotspot %1 is not on this screen.").arg(id));
            row["id"] = toStd(id);
        }
        checked.push_back(std::move(row));
    }
    Json saved = Json::array();
    for (Json& row : checked) {
        // New ids are drawn only now, after every entry has passed, so a refused list uses up no
        // numbers.
        if (!row.contains("id")) {
            row["id"] = nextId(data, "hs-");
            data["hotspots"].push_back(row);
        } else {
            *findById(data["hotspots"], idOf(row)) = row;
        }
        // A mapping follows its hotspot's element id.
        for (Json& m : data["mappings"])
            if (jsonToText(m.value("hotspot_id", Json(""))) == idOf(row))
                m["element_id"] = row["element_id"];
        // The mapping has its new element id by now, and the reply lists the saved rows in the
        // order of the request, new ids included.
        saved.push_back(hotspotRow(data, row, request));
    }
    // Hotspots carry no version of their own. The screen's version stands for all of them, so two
    // editors saving the same screen's hotspots are told apart by it.
    bumpVersion(screen);
    persist(backend);
    return Reply::json(saved);
}

Reply deleteHotspot(Backend& backend, Request& request)
{
    Json& data = dataOf(backend);
    const QString id = request.params.value(0);
    if (!findById(data["hotspots"], id))
        tooltipRefuse(404, QStringLiteral("Hotspot not found."));
    Json kept = Json::array();
    for (const Json& h : data["hotspots"])
        if (idOf(h) != id)
            kept.push_back(h);
    data["hotspots"] = kept;
    // The hotspot's mapping goes with it, so no mapping is left pointing to a missing hotspot.
    Json mappings = Json::array();
    for (const Json& m : data["mappings"])
        if (jsonToText(m.value("hotspot_id", Json(""))) != id)
            mappings.push_back(m);
    data["mappings"] = mappings;
    persist(backend);
    return Reply::json(Json("Hotspot deleted successfully"));
}

// Tells three cases apart: an absent key leaves the mapping as it is, null clears the address, and
// a web address replaces it. Because absent keys are skipped, seeded storage paths, which are not
// web addresses, survive an edit that does not mention them.
void putMediaAddress(Json& mapping, const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end())
        return;
    if (it->is_null()) {
        mapping[key] = nullptr;
        return;
    }
    if (!it->is_string() || !isWebAddress(fromStd(it->get<std::string>())))
        tooltipRefuse(422, QStringLiteral("\"%1\" must be an http or https address.").arg(QLatin1String(key)));
    mapping[key] = *it;
}

// Attaches a video to a hotspot that has none. Caption address, title and description are not read
// here; they are added through updateMapping.
Reply createMapping(Backend& backend, Request& request)
{
    const Json body = parseJsonObject(request);
    Json& data = dataOf(backend);
    const QString hotspotId = requiredBodyText(body, "hotspot_id");
    const QString screenId = requiredBodyText(body, "screen_id");
    const QString elementId = requiredBodyText(body, "element_id");
    const int enabled = requiredFlag(body, "is_enabled");
    const int captionEnabled = requiredFlag(body, "is_caption_enabled");
    const Json* hotspot = findById(data["hotspots"], hotspotId);
    if (!hotspot)
        tooltipRefuse(404, QStringLiteral("Hotspot not found."));
    // The mapping follows its hotspot; a body naming another screen or element is stale.
    if (jsonToText(hotspot->value("screen_id", Json(""))) != screenId || fromStd(hotspot->value("element_id", std::string())) != elementId)
        tooltipRefuse(409, QStringLiteral("The hotspot has changed. Reload and try again."));
    if (mappingOfHotspot(data, hotspotId))
        tooltipRefuse(409, QStringLiteral("This hotspot already has a video. Edit its mapping instead."));
    // Screen and element id are copied from the hotspot, not from the body, so they keep the
    // stored form even when the body sent an id as a number.
    Json mapping{{"id", nextId(data, "map-")}, {"hotspot_id", toStd(hotspotId)}, {"screen_id", (*hotspot)["screen_id"]},
                 {"element_id", (*hotspot)["element_id"]}, {"is_enabled", enabled},
                 {"is_caption_enabled", captionEnabled}, {"version", 1}};
    // Only the key itself is required. putMediaAddress takes null as well, which gives a mapping
    // whose video is still to be set.
    if (!body.contains("video_url"))
        tooltipRefuse(422, QStringLiteral("\"video_url\" is required."));
    putMediaAddress(mapping, body, "video_url");
    data["mappings"].push_back(mapping);
    persist(backend);
    return Reply::json(mapping, 201);
}

Reply updateMapping(Backend& backend, Request& request)
{
    const Json body = parseJsonObject(request);
    Json& data = dataOf(backend);
    Json* mapping = findById(data["mappings"], request.params.value(0));
    if (!mapping)
        tooltipRefuse(404, QStringLiteral("Mapping not found."));
    checkVersion(body, *mapping, QStringLiteral("This video mapping was changed by someone else. Reload and try again."));
    // Edits a copy and puts it back only after every member has passed. A refusal halfway, say for
    // a bad title after a good video address, thus leaves the stored mapping unchanged.
    Json next = *mapping;
    putMediaAddress(next, body, "video_url");
    putMediaAddress(next, body, "caption_url");
    for (const char* key : {"title", "description"})
        if (body.contains(key)) {
            if (!body[key].is_null() && (!body[key].is_string() || body[key].get<std::string>().size() > 4000))
                tooltipRefuse(422, QStringLiteral("\"%1\" must be a text of at most 4000 characters.").arg(QLatin1String(key)));
            next[key] = body[key];
        }
    // An absent or null flag keeps the mapping's current value, or 1 if it has none stored.
    next["is_caption_enabled"] = flagOf(body, "is_caption_enabled", next.value("is_caption_enabled", 1));
    next["is_enabled"] = flagOf(body, "is_enabled", next.value("is_enabled", 1));
    bumpVersion(next);
    *mapping = next;
    persist(backend);
    return Reply::json(next);
}

} // namespace admin_tooltip_routes_detail

// Walks from each mapping to its hotspot and on to its screen, and leaves the mapping out if any
// of the three is switched off or cannot be found. A flag that is not stored counts as on.
Json tooltipHoverMap(Backend& backend)
{
    namespace d = admin_tooltip_routes_detail;
    Json& data = d::dataOf(backend);
    Json out = Json::object();
    for (const Json& m : data["mappings"]) {
        if (m.value("is_enabled", 1) != 1)
            continue;
        const Json* hotspot = d::findById(data["hotspots"], jsonToText(m.value("hotspot_id", Json(""))));
        const Json* screen = hotspot ? d::findById(data["screens"], jsonToText(hotspot->value("screen_id", Json("")))) : nullptr;
        if (!hotspot || !screen || hotspot->value("is_enabled", 1) != 1 || screen->value("is_active", 1) != 1)
            continue;
        const std::string elementId = hotspot->value("element_id", "");
        // Keyed by the hotspot's element id, which is why that id has to be unique across screens:
        // a second one would overwrite the first. With captions off the caption address is sent as
        // an empty text and the stored one is kept.
        out[elementId] = Json{{"videoUrl", m.value("video_url", Json(""))},
                              {"captionUrl", m.value("is_caption_enabled", 1) == 1 ? m.value("caption_url", Json("")) : Json("")},
                              {"title", m.value("title", Json(""))},
                              {"description", m.value("description", Json(""))}};
    }
    return out;
}

// Every route here asks for admin access and captures the backend's address, so the backend must
// outlive the router. The group in each path pattern matches one segment without a slash and
// reaches the handler as request.params.value(0).
void addAdminTooltipRoutes(Router& router, Backend& backend)
{
    namespace d = admin_tooltip_routes_detail;
    Backend* b = &backend;
    const QString one = QStringLiteral("screens/([^/]+)");
    router.add("GET", adminPath(QStringLiteral("screens")), adminRoute(backend, AdminAccess::Admin, [b](Request& request, const Caller&) {
                   Json& data = d::dataOf(*b);
                   Json list = Json::array();
                   // Inactive screens are listed too, so that an admin can switch them on again;
                   // only the hover map leaves them out.
                   for (const Json& s : data["screens"])
                       list.push_back(d::screenRow(data, s, request));
                   return Reply::json(list);
               }));
    router.add("POST", adminPath(QStringLiteral("screens")),
               adminRoute(backend, AdminAccess::Admin, [b](Request& request, const Caller&) { return d::createScreen(*b, request); }));
    router.add("GET", adminPath(one), adminRoute(backend, AdminAccess::Admin, [b](Request& request, const Caller&) {
                   Json& data = d::dataOf(*b);
                   return Reply::json(d::screenRow(data, d::screenOr404(data, request.params.value(0)), request));
               }));
    router.add("PUT", adminPath(one),
               adminRoute(backend, AdminAccess::Admin, [b](Request& request, const Caller&) { return d::updateScreen(*b, request); }));
    router.add("DELETE", adminPath(one),
               adminRoute(backend, AdminAccess::Admin, [b](Request& request, const Caller&) { return d::deleteScreen(*b, request); }));
    router.add("PUT", adminPath(one + QStringLiteral("/hotspots")),
               adminRoute(backend, AdminAccess::Admin, [b](Request& request, const Caller&) { return d::saveHotspots(*b, request); }));
    router.add("DELETE", adminPath(QStringLiteral("hotspots/([^/]+)")),
               adminRoute(backend, AdminAccess::Admin, [b](Request& request, const Caller&) { return d::deleteHotspot(*b, request); }));
    router.add("POST", adminPath(QStringLiteral("video-mappings")),
               adminRoute(backend, AdminAccess::Admin, [b](Request& request, const Caller&) { return d::createMapping(*b, request); }));
    router.add("PUT", adminPath(QStringLiteral("video-mappings/([^/]+)")),
               adminRoute(backend, AdminAccess::Admin, [b](Request& request, const Caller&) { return d::updateMapping(*b, request); }));
}

} // namespace ferrolyn::devbackend
