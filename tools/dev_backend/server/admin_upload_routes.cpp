// Reference-data uploads of the console: the search sheet in one multipart
// request, the pricing workbook staged in chunks under an upload id and then
// applied or aborted, the stored versions of each sheet, and reverts.

#include "server/admin_guard.h"
#include "server/backend.h"

#include <QUuid>

#include <map>
#include <memory>
#include <set>

namespace ferrolyn::devbackend {

namespace admin_upload_routes_detail {

struct StagedUpload {
    QString tenant;
    std::map<QString, std::set<int>> parts; // stream -> part numbers seen
    std::map<QString, int> totals;          // stream -> total parts
};

QString sheetOf(const QString& text)
{
    if (text != QLatin1String("search") && text != QLatin1String("pricing"))
        throw HttpError(400, QStringLiteral("invalid_file_type"), QStringLiteral("file_type must be search or pricing."));
    return text;
}

QString versionsKey(const QString& tenant, const QString& sheet)
{
    return QStringLiteral("admin_reference_versions:") + tenant + QLatin1Char(':') + sheet;
}

Json versionsOf(Backend& b, const QString& tenant, const QString& sheet)
{
    const auto stored = tryParseJson(b.store().meta(versionsKey(tenant, sheet)).toUtf8());
    return stored && stored->is_array() ? *stored : Json::array();
}

// Adds a version, active, the others not; returns its text.
QString addVersion(Backend& b, const Caller& caller, const QString& sheet)
{
    Json versions = versionsOf(b, caller.tenant, sheet);
    for (Json& v : versions)
        v["is_active"] = false;
    const QString version = QStringLiteral("v%1").arg(versions.size() + 1);
    const auto who = b.store().userById(caller.userId);
    versions.insert(versions.begin(), Json{{"version", version},
                                           {"is_active", true},
                                           {"action_performed_by", who ? who->email : QString()},
                                           {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
    b.store().setMeta(versionsKey(caller.tenant, sheet), QString::fromUtf8(dumpJson(versions)));
    return version;
}

// The value of a plain field of a multipart body, or empty.
QString multipartField(const QByteArray& body, const QByteArray& name)
{
    const QByteArray marker = "name=\"" + name + "\"";
    const qsizetype at = body.indexOf(marker);
    if (at < 0)
        return QString();
    const qsizetype start = body.indexOf("\r\n\r\n", at);
    if (start < 0)
        return QString();
    const qsizetype end = body.indexOf("\r\n--", start + 4);
    return QString::fromUtf8(body.mid(start + 4, end < 0 ? -1 : end - start - 4)).trimmed();
}

} // namespace admin_upload_routes_detail

using namespace admin_upload_routes_detail;

void addAdminUploadRoutes(Router& router, Backend& backend)
{
    auto uploads = std::make_shared<std::map<QString, StagedUpload>>();
    Backend* b = &backend;
    const QString base = QStringLiteral("search-pricing-uploads");

    router.add("GET", adminPath(base + QStringLiteral("/versions")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b](Request& request, const Caller& caller) {
                   const QString sheet = sheetOf(request.query.queryItemValue(QStringLiteral("file_type")));
                   return Reply::json(versionsOf(*b, caller.tenant, sheet));
               }));

    router.add("POST", adminPath(base),
               adminRoute(backend, AdminAccess::SuperAdmin, [b](Request& request, const Caller& caller) {
                   const QString sheet = sheetOf(multipartField(request.body, "file_type"));
                   if (!request.body.contains("name=\"file\""))
                       throw HttpError(400, QStringLiteral("missing_file"), QStringLiteral("Attach the sheet as \"file\"."));
                   return Reply::json(Json{{"version", addVersion(*b, caller, sheet)}});
               }));

    router.add("POST", adminPath(base + QStringLiteral("/init")),
               adminRoute(backend, AdminAccess::SuperAdmin, [uploads](Request& request, const Caller& caller) {
                   if (!request.body.contains("name=\"file\""))
                       throw HttpError(400, QStringLiteral("missing_file"), QStringLiteral("Attach the workbook as \"file\"."));
                   const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
                   (*uploads)[id] = StagedUpload{caller.tenant, {}, {}};
                   return Reply::json(Json{{"upload_id", id}});
               }));

    router.add("POST", adminPath(base + QStringLiteral("/chunks")),
               adminRoute(backend, AdminAccess::SuperAdmin, [uploads](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   const QString id = requiredText(body, "upload_id");
                   auto it = uploads->find(id);
                   if (it == uploads->end() || it->second.tenant != caller.tenant)
                       throw HttpError(404, QStringLiteral("upload_not_found"), QStringLiteral("No such upload."));
                   const QString stream = requiredText(body, "stream");
                   const int part = body.value("part_no", -1);
                   const int total = body.value("total_parts", 0);
                   const auto rows = body.find("rows");
                   if (part < 0 || total < 1 || part >= total || rows == body.end() || !rows->is_array())
                       throw HttpError(400, QStringLiteral("invalid_chunk"), QStringLiteral("A chunk needs part_no, total_parts and rows."));
                   it->second.parts[stream].insert(part);
                   it->second.totals[stream] = total;
                   return Reply::json(Json{{"ok", true}});
               }));

    router.add("POST", adminPath(base + QStringLiteral("/apply")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b, uploads](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   const QString id = requiredText(body, "upload_id");
                   auto it = uploads->find(id);
                   if (it == uploads->end() || it->second.tenant != caller.tenant)
                       throw HttpError(404, QStringLiteral("upload_not_found"), QStringLiteral("No such upload."));
                   if (body.value("abort", false)) {
                       uploads->erase(it);
                       return Reply::json(Json{{"aborted", true}});
                   }
                   for (const auto& [stream, total] : it->second.totals) {
                       if (int(it->second.parts[stream].size()) != total)
                           throw HttpError(422, QStringLiteral("incomplete_upload"),
                                           QStringLiteral("Stream %1 is missing parts.").arg(stream));
                   }
                   uploads->erase(it);
                   return Reply::json(Json{{"version", addVersion(*b, caller, QStringLiteral("pricing"))}});
               }));

    router.add("POST", adminPath(base + QStringLiteral("/revert")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   const QString sheet = sheetOf(jsonString(body, "file_type"));
                   const QString version = requiredText(body, "version");
                   bool known = false;
                   for (const Json& v : versionsOf(*b, caller.tenant, sheet))
                       known = known || jsonString(v, "version") == version;
                   if (!known)
                       throw HttpError(404, QStringLiteral("version_not_found"), QStringLiteral("No such version."));
                   if (sheet == QLatin1String("pricing"))
                       throw HttpError(422, QStringLiteral("no_stored_file"),
                                       QStringLiteral("This server keeps no pricing workbooks to revert to."));
                   return Reply::json(Json{{"version", addVersion(*b, caller, sheet)}, {"reverted_from_version", version}});
               }));
}

} // namespace ferrolyn::devbackend
