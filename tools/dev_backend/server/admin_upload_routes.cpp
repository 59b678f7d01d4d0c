// Reference-data uploads of the console: the search sheet in one multipart
// request, the pricing workbook staged in chunks under an upload id and then
// applied or aborted, the stored versions of each sheet, and reverts. A new
// live version tells the tenant's clients through the catalogue-update topic;
// a pricing revert hands out a one-use link to the stored workbook.

#include "server/admin_guard.h"
#include "server/backend.h"

#include <QUuid>

#include <map>
#include <memory>
#include <set>

namespace ferrolyn::devbackend {

namespace admin_upload_routes_detail {

// One pricing upload between init and apply or abort. The tenant is fixed at init and compared on
// each later call. The sets hold part numbers only, not rows, so they track completeness, while
// the bytes that may be kept in the end are the workbook's.
struct StagedUpload {
    QString tenant;
    QByteArray workbook;
    std::map<QString, std::set<int>> parts; // stream -> part numbers seen
    std::map<QString, int> totals;          // stream -> total parts
};

// Returns the text unchanged or ends the request with a 400. The result becomes part of the store
// key, so each tenant has at most two version lists. A missing field arrives here as an empty
// string and is refused too.
QString sheetOf(const QString& text)
{
    if (text != QLatin1String("search") && text != QLatin1String("pricing"))
        throw HttpError(400, QStringLiteral("invalid_file_type"), QStringLiteral("file_type must be search or pricing."));
    return text;
}

// Each stored version keeps the catalogue version it made live, under this key; the console is not shown it.
constexpr const char* kPublished = "catalog_version";

Json versionsOf(Backend& b, const QString& tenant, const QString& sheet)
{
    // A list that was never written, or a stored value that is not an array, reads as an empty
    // list, so callers can loop and count without checking. The result is a copy, and changes
    // reach the store only through setMeta.
    const auto stored = b.store().metaJson(referenceVersionsKey(tenant, sheet));
    return stored && stored->is_array() ? *stored : Json::array();
}

// Adds a version, active, the others not, that made `published` live; returns its text.
QString addVersion(Backend& b, const Caller& caller, const QString& sheet, const QString& published)
{
    Json versions = versionsOf(b, caller.tenant, sheet);
    for (Json& v : versions)
        v["is_active"] = false;
    // The number comes from the list length before the insert: with v1 and v2 stored, the next is
    // v3. This relies on entries never being removed from the list.
    const QString version = QStringLiteral("v%1").arg(versions.size() + 1);
    const auto who = b.store().userById(caller.userId);
    // Inserting at the front keeps the list newest first. If the user is not found, the entry is
    // still written, with an empty email.
    versions.insert(versions.begin(), Json{{"version", version},
                                           {"is_active", true},
                                           {"action_performed_by", who ? who->email : QString()},
                                           {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                                           {kPublished, published}});
    b.store().setMeta(referenceVersionsKey(caller.tenant, sheet), QString::fromUtf8(dumpJson(versions)));
    return version;
}

// The value of a plain field of a multipart body, or empty.
QString multipartField(const QByteArray& body, const QByteArray& name)
{
    // The closing quote is part of the marker, so a search for "file" does not stop at
    // "file_type".
    const QByteArray marker = "name=\"" + name + "\"";
    const qsizetype at = body.indexOf(marker);
    if (at < 0)
        return QString();
    const qsizetype start = body.indexOf("\r\n\r\n", at);
    if (start < 0)
        return QString();
    // A short text value can end at the first line break followed by two dashes, without knowing
    // the boundary. With start at 100 and end at 110, the value is the 6 bytes from 104. If no end
    // is found, the rest of the body is taken.
    const qsizetype end = body.indexOf("\r\n--", start + 4);
    return QString::fromUtf8(body.mid(start + 4, end < 0 ? -1 : end - start - 4)).trimmed();
}

// The bytes of the multipart part named "file", or empty.
QByteArray multipartFile(const Request& request)
{
    // Unlike a plain field, the file is cut at the full boundary from the content-type header,
    // because workbook bytes may themselves contain a line break and two dashes. The bytes are not
    // trimmed either, as that could damage the file.
    const QByteArray type = request.header("content-type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return QByteArray();
    QByteArray boundary = type.mid(at + 9).trimmed();
    // The header may carry the boundary in quotes, but the body uses it bare, so the quotes must
    // go before the delimiter is built.
    if (boundary.startsWith('"') && boundary.endsWith('"') && boundary.size() >= 2)
        boundary = boundary.mid(1, boundary.size() - 2);
    const QByteArray delimiter = "\r\n--" + boundary;
    const qsizetype name = request.body.indexOf("name=\"file\"");
    if (name < 0)
        return QByteArray();
    const qsizetype start = request.body.indexOf("\r\n\r\n", name);
    if (start < 0)
        return QByteArray();
    const qsizetype end = request.body.indexOf(delimiter, start + 4);
    return request.body.mid(start + 4, end < 0 ? -1 : end - start - 4);
}

// The sheet's catalogue version becomes `next` (a new one when empty) and the
// tenant's buyers reload their catalogue; returns the version made live.
QString announceCatalogue(Backend& b, const Caller& caller, const QString& sheet, bool notify, QString next = QString())
{
    // The console's sheet names differ from those sent to clients: "pricing" goes out as "prices"
    // and "search" as "products".
    const bool prices = sheet == QLatin1String("pricing");
    // The UTC time down to the millisecond gives 17 digits, largest unit first, so later versions
    // also sort later as text.
    if (next.isEmpty())
        next = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMddhhmmsszzz"));
    // The version is stored before the broadcast, so a client that reacts at once does not find
    // the old one.
    b.store().setMeta(prices ? QStringLiteral("catalog_pricing_version") : QStringLiteral("catalog_search_version"), next);
    Json payload{{"sheet", prices ? "prices" : "products"}, {"version", toStd(next)}, {"user_type", "BUYER"}};
    // The flag only decides whether the message names a notification event. The broadcast itself
    // goes out either way.
    if (notify)
        payload["notification_event"] = prices ? "notificationPriceChanges" : "notificationProductChanges";
    b.realtime().broadcast(QStringLiteral("catalog-update:") + caller.tenant, QStringLiteral("ui/background-activity/trigger"),
                           payload);
    return next;
}

// Accepts "true" in any case and "1". Everything else is false, including the empty text
// multipartField gives for a missing field, so leaving the field out means no notification.
bool truthy(const QString& text)
{
    return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 || text == QLatin1String("1");
}

} // namespace admin_upload_routes_detail

using namespace admin_upload_routes_detail;

// Both the tenant and the sheet are in the key, so lists never mix. Tenant "t1" with pricing gives
// "admin_reference_versions:t1:pricing".
QString referenceVersionsKey(const QString& tenant, const QString& sheet)
{
    return QStringLiteral("admin_reference_versions:") + tenant + QLatin1Char(':') + sheet;
}

void addAdminUploadRoutes(Router& router, Backend& backend)
{
    // These three maps live in process memory and are shared by the handlers that capture them,
    // which keep them alive after this function returns. A restart empties them, ending staged
    // uploads, open links and the ability to revert to an earlier workbook.
    auto uploads = std::make_shared<std::map<QString, StagedUpload>>();
    // tenant + ":" + version -> the workbook of that pricing version; link token -> that key.
    auto workbooks = std::make_shared<std::map<QString, QByteArray>>();
    auto links = std::make_shared<std::map<QString, QString>>();
    // The handlers keep this plain pointer, so the backend must outlive the router's routes.
    Backend* b = &backend;
    const QString base = QStringLiteral("search-pricing-uploads");

    router.add("GET", adminPath(base + QStringLiteral("/versions")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b](Request& request, const Caller& caller) {
                   const QString sheet = sheetOf(request.query.queryItemValue(QStringLiteral("file_type")));
                   Json versions = versionsOf(*b, caller.tenant, sheet);
                   for (Json& v : versions)
                       v.erase(kPublished);
                   return Reply::json(versions);
               }));

    router.add("POST", adminPath(base),
               adminRoute(backend, AdminAccess::SuperAdmin, [b](Request& request, const Caller& caller) {
                   const QString sheet = sheetOf(multipartField(request.body, "file_type"));
                   if (!request.body.contains("name=\"file\""))
                       throw HttpError(400, QStringLiteral("missing_file"), QStringLiteral("Attach the sheet as \"file\"."));
                   // Announcing comes first because addVersion records the catalogue version that
                   // announceCatalogue returns. A later revert of the search sheet depends on that
                   // recorded value.
                   const QString published =
                       announceCatalogue(*b, caller, sheet, truthy(multipartField(request.body, "send_email_and_notification")));
                   return Reply::json(Json{{"version", addVersion(*b, caller, sheet, published)}});
               }));

    router.add("POST", adminPath(base + QStringLiteral("/init")),
               adminRoute(backend, AdminAccess::SuperAdmin, [uploads](Request& request, const Caller& caller) {
                   if (!request.body.contains("name=\"file\""))
                       throw HttpError(400, QStringLiteral("missing_file"), QStringLiteral("Attach the workbook as \"file\"."));
                   // The random id ties the later chunks and apply calls to this entry. Nothing is
                   // live yet, and no version exists until apply.
                   const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                   (*uploads)[id] = StagedUpload{caller.tenant, multipartFile(request), {}, {}};
                   return Reply::json(Json{{"upload_id", id}});
               }));

    router.add("POST", adminPath(base + QStringLiteral("/chunks")),
               adminRoute(backend, AdminAccess::SuperAdmin, [uploads](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   const QString id = requiredText(body, "upload_id");
                   // An id that belongs to another tenant gets the same 404 as an unknown one, so
                   // the reply does not reveal that it exists.
                   auto it = uploads->find(id);
                   if (it == uploads->end() || it->second.tenant != caller.tenant)
                       throw HttpError(404, QStringLiteral("upload_not_found"), QStringLiteral("No such upload."));
                   const QString stream = requiredText(body, "stream");
                   // The defaults make a missing number fail the check below. Parts count from
                   // zero: with total_parts 3, the numbers 0, 1 and 2 pass and 3 is refused.
                   const int part = body.value("part_no", -1);
                   const int total = body.value("total_parts", 0);
                   const auto rows = body.find("rows");
                   // The client sends each chunk's rows as one array per column.
                   if (part < 0 || total < 1 || part >= total || rows == body.end() || !(rows->is_object() || rows->is_array()))
                       throw HttpError(400, QStringLiteral("invalid_chunk"), QStringLiteral("A chunk needs part_no, total_parts and rows."));
                   // A set is used so that a chunk sent again after a lost reply counts once.
                   it->second.parts[stream].insert(part);
                   it->second.totals[stream] = total;
                   return Reply::json(Json{{"ok", true}});
               }));

    router.add("POST", adminPath(base + QStringLiteral("/apply")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b, uploads, workbooks](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   const QString id = requiredText(body, "upload_id");
                   auto it = uploads->find(id);
                   if (it == uploads->end() || it->second.tenant != caller.tenant)
                       throw HttpError(404, QStringLiteral("upload_not_found"), QStringLiteral("No such upload."));
                   // Abort is handled before the completeness check, so a half-sent upload can be
                   // dropped.
                   if (body.value("abort", false)) {
                       uploads->erase(it);
                       return Reply::json(Json{{"aborted", true}});
                   }
                   // Each stream must have as many distinct parts as its total: parts 0 and 2 of 3
                   // give a count of 2 and a 422. The upload stays staged then, so the client can
                   // send the missing part and apply again.
                   for (const auto& [stream, total] : it->second.totals) {
                       if (int(it->second.parts[stream].size()) != total)
                           throw HttpError(422, QStringLiteral("incomplete_upload"),
                                           QStringLiteral("Stream %1 is missing parts.").arg(stream));
                   }
                   // The workbook is copied out first because erase invalidates the iterator. Once
                   // the entry is gone, a second apply with the same id gets a 404 instead of
                   // adding another version.
                   const QByteArray workbook = it->second.workbook;
                   uploads->erase(it);
                   const QString published = announceCatalogue(*b, caller, QStringLiteral("pricing"),
                                                               body.value("send_email_and_notification", false));
                   const QString version = addVersion(*b, caller, QStringLiteral("pricing"), published);
                   // An empty workbook is not kept. The version is still listed, but a revert to
                   // it answers 422.
                   if (!workbook.isEmpty())
                       (*workbooks)[caller.tenant + QLatin1Char(':') + version] = workbook;
                   return Reply::json(Json{{"version", version}});
               }));

    router.add("POST", adminPath(base + QStringLiteral("/revert")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b, workbooks, links](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   const QString sheet = sheetOf(jsonString(body, "file_type"));
                   const QString version = requiredText(body, "version");
                   // Stays null unless a stored entry matches, which is how an unknown version is
                   // told apart below.
                   Json reverted;
                   for (const Json& v : versionsOf(*b, caller.tenant, sheet))
                       if (jsonString(v, "version") == version)
                           reverted = v;
                   if (reverted.is_null())
                       throw HttpError(404, QStringLiteral("version_not_found"), QStringLiteral("No such version."));
                   if (sheet == QLatin1String("pricing")) {
                       // The client downloads the older workbook and uploads it again as a new version.
                       const QString key = caller.tenant + QLatin1Char(':') + version;
                       if (!workbooks->count(key))
                           throw HttpError(422, QStringLiteral("no_stored_file"),
                                           QStringLiteral("The workbook of version %1 is no longer stored.").arg(version));
                       // The Id128 form is 32 lowercase hex digits without dashes, which is what
                       // the pattern of the files route accepts. Another format would produce
                       // links that do not match it.
                       const QString token = QUuid::createUuid().toString(QUuid::Id128);
                       (*links)[token] = key;
                       // This branch changes no version and sends no broadcast. That happens when
                       // the client applies the workbook it uploads again.
                       return Reply::json(Json{{"signed_url", toStd(b->baseUrl() + adminPath(QStringLiteral(
                                                                        "search-pricing-uploads/files/") + token))}});
                   }
                   // The catalogue that version made live is live again, under a new version.
                   const QString published = jsonString(reverted, kPublished);
                   if (published.isEmpty())
                       throw HttpError(422, QStringLiteral("no_stored_file"),
                                       QStringLiteral("The sheet of version %1 is no longer stored.").arg(version));
                   // Passing a non-empty version makes announceCatalogue reuse it instead of
                   // making a new one from the time. Clients still get the broadcast, but without
                   // a notification event.
                   announceCatalogue(*b, caller, sheet, false, published);
                   // A revert adds to the history instead of rewinding it: going back to v1 when
                   // v3 is the latest creates v4, which carries v1's catalogue version.
                   const QString next = addVersion(*b, caller, sheet, published);
                   return Reply::json(Json{{"version", next}, {"reverted_from_version", version}});
               }));

    // The signed link: the token is the permission, and it is used once.
    router.add("GET", adminPath(base + QStringLiteral("/files/([0-9a-f]{32})")), [workbooks, links](Request& request) {
        const auto link = links->find(request.params.value(0));
        if (link == links->end())
            throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("This link has expired."));
        // The key is copied before the erase invalidates the iterator. The link is spent before
        // the workbook is looked up, so even a request that then fails with a 404 uses it up.
        const QString key = link->second;
        links->erase(link);
        const auto file = workbooks->find(key);
        if (file == workbooks->end())
            throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("This link has expired."));
        return Reply::bytes(file->second, "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    });
}

} // namespace ferrolyn::devbackend
