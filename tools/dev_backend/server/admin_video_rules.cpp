/*
 * Checks the JSON of the video library's write calls and turns it into normalised values, throwing
 * HttpError at the first thing that fails. Nothing is stored here: the functions read the current
 * tags from an argument and return a row, a list of keys or new tags for the caller to save. Small
 * helpers read one member each, and the public functions combine them. A key is looked up without
 * regard to case, but a row's sections come back in the stored spelling, so callers can compare
 * them exactly.
 */
#include "server/admin_video_rules.h"

#include "server/http_core.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

namespace ferrolyn::devbackend {

namespace admin_video_rules_detail {

// Being noreturn matters to the helpers: optionalFlag ends in this call without returning a value,
// and optionalText reads the member as text right after it.
[[noreturn]] void invalid(const QString& message)
{
    throw HttpError(422, QStringLiteral("validation_failed"), message);
}

// A text member, or none for missing / null; 422 for another kind or too long.
std::optional<QString> optionalText(const Json& body, const char* key, int maxLength)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return std::nullopt;
    if (!it->is_string())
        invalid(QStringLiteral("\"%1\" must be a text.").arg(QLatin1String(key)));
    // Trimming comes before the length test, so blanks at the ends do not count. A text of blanks
    // alone comes back present but empty, which is why callers test for both none and empty.
    const QString text = fromStd(it->get<std::string>()).trimmed();
    if (text.size() > maxLength)
        invalid(QStringLiteral("\"%1\" may be at most %2 characters.").arg(QLatin1String(key)).arg(maxLength));
    return text;
}

// Gives 0 or 1, or none for missing and null, so that a caller can tell "not sent" from "off". Any
// non-zero number is 1, while a text such as "true" is refused.
std::optional<int> optionalFlag(const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || it->is_null())
        return std::nullopt;
    if (it->is_boolean())
        return it->get<bool>() ? 1 : 0;
    if (it->is_number())
        return it->get<double>() != 0 ? 1 : 0;
    invalid(QStringLiteral("\"%1\" must be true or false.").arg(QLatin1String(key)));
}

void putAddress(Json& row, const Json& body, const char* key, bool required)
{
    const std::optional<QString> text = optionalText(body, key, 2048);
    if (!text || text->isEmpty()) {
        if (required)
            invalid(QStringLiteral("\"%1\" is required.").arg(QLatin1String(key)));
        // An address sent as null or blank is written as null, which clears a stored one when the
        // row is merged. A member that was not sent leaves no key at all.
        if (body.contains(key))
            row[key] = nullptr;
        return;
    }
    if (!isWebAddress(*text))
        invalid(QStringLiteral("\"%1\" must be an http or https address.").arg(QLatin1String(key)));
    row[key] = toStd(*text);
}

// The complete set of names a thumbnail map may use; checkedVideoFields refuses a map with any
// other, so a new slot has to be added here first.
const QSet<QString>& thumbnailSlots()
{
    static const QSet<QString> slotKeys{QStringLiteral("thumbnail_app"), QStringLiteral("thumbnail_safe"),
                                     QStringLiteral("intro_mobile"),  QStringLiteral("intro_tablet"),
                                     QStringLiteral("electron_player"), QStringLiteral("intro_desktop")};
    return slotKeys;
}

bool tagKeyIsValid(const QString& key)
{
    // One to 64 characters, starting with a letter or digit: "2-min_reset" passes, while "-intro"
    // and "Sleep" do not.
    static const QRegularExpression pattern(QStringLiteral("^[a-z0-9][a-z0-9_-]{0,63}$"));
    return pattern.match(key).hasMatch();
}

// The result points into `tags`, or is null when no key matches, and holds only as long as that
// list is unchanged.
const Json* tagWithKey(const Json& tags, const QString& key)
{
    for (const Json& tag : tags)
        if (tag.is_object() && fromStd(tag.value("query_param", std::string())).compare(key, Qt::CaseInsensitive) == 0)
            return &tag;
    return nullptr;
}

} // namespace admin_video_rules_detail

namespace avrd = admin_video_rules_detail;

bool isWebAddress(const QString& text)
{
    // Strict mode refuses malformed text instead of repairing it. A relative path fails for want
    // of a scheme, and the scheme may be in capitals.
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

// The result holds just the members found in the body and checked here. Id, tags, sequence,
// visibility and version are the caller's to set, so merging this row over a stored one leaves
// those alone.
AdminVideoFields checkedVideoFields(const Json& body, const Json& tags)
{
    AdminVideoFields out;
    Json& row = out.row;
    const std::optional<QString> title = avrd::optionalText(body, "title", kAdminVideoMaxTitle);
    if (!title || title->isEmpty())
        avrd::invalid(QStringLiteral("Title is required."));
    row["title"] = toStd(*title);
    // A blank or null text becomes null and a member that was not sent stays out of the row, the
    // same distinction putAddress makes.
    for (const char* key : {"caption", "description"}) {
        const std::optional<QString> text = avrd::optionalText(body, key, kAdminVideoMaxText);
        if (text && !text->isEmpty())
            row[key] = toStd(*text);
        else if (body.contains(key))
            row[key] = nullptr;
    }
    avrd::putAddress(row, body, "video_library_url", true);
    avrd::putAddress(row, body, "subtitle_s3_url", false);
    avrd::putAddress(row, body, "share_video_url", false);
    // A video names its thumbnails (an empty map for none) and its large-file flag.
    const auto map = body.find("thumbnail_s3_url_map");
    if (map == body.end() || map->is_null())
        avrd::invalid(QStringLiteral("\"thumbnail_s3_url_map\" is required."));
    if (!map->is_object())
        avrd::invalid(QStringLiteral("\"thumbnail_s3_url_map\" must be an object."));
    const std::optional<int> large = avrd::optionalFlag(body, "is_large_file");
    if (!large)
        avrd::invalid(QStringLiteral("\"is_large_file\" is required."));
    // The map is built anew and replaces the stored one whole, so a slot that is null or left out
    // loses its earlier thumbnail.
    Json slotKeys = Json::object();
    for (const auto& [slotName, value] : map->items()) {
        if (!avrd::thumbnailSlots().contains(fromStd(slotName)))
            avrd::invalid(QStringLiteral("Unknown thumbnail slot \"%1\".").arg(fromStd(slotName)));
        if (value.is_null())
            continue;
        if (!value.is_string() || !isWebAddress(fromStd(value.get<std::string>())))
            avrd::invalid(QStringLiteral("Thumbnail \"%1\" must be an http or https address.").arg(fromStd(slotName)));
        slotKeys[slotName] = value;
    }
    row["thumbnail_s3_url_map"] = slotKeys;
    row["is_large_file"] = *large;
    if (const std::optional<QString> internal = avrd::optionalText(body, "internal_tags", kAdminVideoMaxText)) {
        // The keys are separated by commas and empty parts are skipped: "a, b,," looks up "a" and
        // "b". The text is then stored as it was sent, apart from trimming, and not rebuilt from
        // the keys.
        for (const QString& key : internal->split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!avrd::tagWithKey(tags, key.trimmed()))
                avrd::invalid(QStringLiteral("Unknown internal tag \"%1\".").arg(key.trimmed()));
        row["internal_tags"] = internal->isEmpty() ? Json(nullptr) : Json(toStd(*internal));
    } else if (body.contains("internal_tags")) {
        row["internal_tags"] = nullptr;
    }
    return out;
}

// An empty result is not an error here: null, an empty list and blank texts all give one, and each
// caller decides what to do with it. createVideo accepts one or more keys, updateVideos exactly
// one.
QStringList checkedRowSections(const Json& value, const Json& tags)
{
    QStringList keys;
    const auto take = [&](const Json& item) {
        if (!item.is_string())
            avrd::invalid(QStringLiteral("\"tags\" must hold tag keys."));
        const QString key = fromStd(item.get<std::string>()).trimmed();
        if (key.isEmpty())
            return;
        const Json* tag = avrd::tagWithKey(tags, key);
        if (!tag)
            avrd::invalid(QStringLiteral("Unknown tag \"%1\".").arg(key));
        // Taking the stored spelling also removes repeats: with "sleep" stored, the list "Sleep",
        // "sleep" gives the single key "sleep".
        const QString stored = fromStd(tag->value("query_param", std::string()));
        if (!keys.contains(stored))
            keys.append(stored);
    };
    if (value.is_null())
        return keys;
    if (value.is_array()) {
        for (const Json& item : value)
            take(item);
    } else {
        // Any other kind of value goes through the same check, so an object or a number ends in
        // 422.
        take(value);
    }
    return keys;
}

void checkVersion(const Json& incoming, const Json& stored, const QString& message)
{
    const auto it = incoming.find("version");
    // A write without a version skips the comparison and is accepted.
    if (it == incoming.end() || it->is_null())
        return;
    if (!it->is_number_integer())
        avrd::invalid(QStringLiteral("\"version\" must be a whole number."));
    // A stored item without a whole-number version counts as 1, which agrees with how the updates
    // raise it.
    const qint64 current = stored.contains("version") && stored["version"].is_number_integer() ? stored["version"].get<qint64>() : 1;
    // The versions must be equal: with 3 stored, both 2 and 4 are refused.
    if (it->get<qint64>() != current)
        throw HttpError(409, QStringLiteral("conflict"), message);
}

Json checkedNewTag(const Json& body, const Json& tags)
{
    const std::optional<QString> name = avrd::optionalText(body, "name", kAdminVideoTagMaxName);
    if (!name || name->isEmpty())
        avrd::invalid(QStringLiteral("Name is required."));
    const std::optional<QString> key = avrd::optionalText(body, "query_param", 64);
    if (!key || key->isEmpty())
        avrd::invalid(QStringLiteral("Query Param is required."));
    if (!avrd::tagKeyIsValid(*key))
        avrd::invalid(QStringLiteral("Query Param may hold only lower-case letters, digits, \"-\" and \"_\"."));
    if (avrd::tagWithKey(tags, *key))
        avrd::invalid(QStringLiteral("A tag with this Query Param already exists."));
    // The flags are the dialog's choices: each is sent, none is assumed.
    const auto flag = [&body](const char* key) {
        const std::optional<int> value = avrd::optionalFlag(body, key);
        if (!value)
            avrd::invalid(QStringLiteral("\"%1\" is required.").arg(QLatin1String(key)));
        return *value;
    };
    const int showOnApp = flag("show_on_app");
    const int addAtTop = flag("add_at_top");
    const int shuffle = flag("shuffle_sequence");
    // The new id is one above the highest numeric id: "1", "7" and "abc" give "8", because a text
    // that is not a number converts to 0. An empty list gives "1".
    qint64 top = 0;
    for (const Json& tag : tags)
        top = std::max(top, jsonToText(tag.value("id", Json(""))).toLongLong());
    return Json{{"id", std::to_string(top + 1)},
                {"name", toStd(*name)},
                {"display_title", toStd(*name)},
                {"display_subtitle", ""},
                {"query_param", toStd(*key)},
                {"show_on_app", showOnApp},
                {"add_at_top", addAtTop},
                {"shuffle_sequence", shuffle},
                {"is_internal_tag", 0},
                {"is_active", 1},
                {"created_date", toStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))},
                {"version", 1}};
}

// Builds the replacements without touching `tags`, so a throw at any entry leaves the whole list
// as it was. The indexes refer to the list passed in; the caller must apply them before adding or
// removing tags.
std::vector<std::pair<std::size_t, Json>> checkedTagUpdates(const Json& body, const Json& tags)
{
    if (!body.is_array() || body.empty() || body.size() > 1000)
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("The body must be a list of 1 to 1000 tags."));
    std::vector<std::pair<std::size_t, Json>> out;
    QSet<QString> seen;
    for (const Json& in : body) {
        if (!in.is_object())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("Every tag must be an object."));
        const QString id = in.contains("id") ? jsonToText(in["id"]) : QString();
        // Each replacement is built from the stored tag, so a second entry for the same id would
        // undo the first while passing the same version check.
        if (seen.contains(id))
            avrd::invalid(QStringLiteral("Tag %1 is listed twice.").arg(id));
        seen.insert(id);
        // The list's size stands for "not found", since no element has that index.
        std::size_t index = tags.size();
        for (std::size_t i = 0; i < tags.size(); ++i)
            if (jsonToText(tags[i].value("id", Json(""))) == id)
                index = i;
        if (id.isEmpty() || index == tags.size())
            throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Tag %1 was not found.").arg(id));
        const Json& stored = tags[index];
        checkVersion(in, stored, QStringLiteral("This tag was changed by someone else. Reload the tags and try again."));
        // Each tag is sent whole; nothing is kept from the stored one.
        Json tag = stored;
        const auto key = in.find("query_param");
        // The key must be sent and match exactly, case included. Video rows name their section by
        // this key, so a changed one would leave them pointing at no tag.
        if (key == in.end() || !key->is_string() || fromStd(key->get<std::string>()) != fromStd(stored.value("query_param", std::string())))
            avrd::invalid(QStringLiteral("The Query Param of a tag cannot be changed."));
        const auto name = in.find("name");
        if (name == in.end() || !name->is_string() || fromStd(name->get<std::string>()).trimmed().isEmpty())
            avrd::invalid(QStringLiteral("Name is required."));
        // The length is measured with the blanks at the ends, because the name is stored
        // untrimmed.
        if (fromStd(name->get<std::string>()).size() > kAdminVideoTagMaxName)
            avrd::invalid(QStringLiteral("Name may be at most %1 characters.").arg(kAdminVideoTagMaxName));
        tag["name"] = *name; // kept as typed
        for (const char* flag : {"show_on_app", "add_at_top", "shuffle_sequence"}) {
            const std::optional<int> value = avrd::optionalFlag(in, flag);
            if (!value)
                avrd::invalid(QStringLiteral("\"%1\" is required.").arg(QLatin1String(flag)));
            tag[flag] = *value;
        }
        // Raised by one so that a client still holding the previous version is refused by
        // checkVersion on its next write.
        tag["version"] = (stored.contains("version") && stored["version"].is_number_integer() ? stored["version"].get<qint64>() : 1) + 1;
        out.emplace_back(index, std::move(tag));
    }
    return out;
}

} // namespace ferrolyn::devbackend
