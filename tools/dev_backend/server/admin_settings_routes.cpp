// The console's small settings: the order-cancellation hours and reminders,
// saved only from the revision they were read at; and the download page's
// request log, served from generated records in place of the log service.

#include "server/admin_guard.h"
#include "server/admin_settings_store.h"
#include "server/backend.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace ferrolyn::devbackend {

namespace admin_settings_routes_detail {

// Settings are stored as one metadata entry per tenant. The read and the save both go through this
// key, so changing the prefix would orphan saved values and bring the defaults back.
QString cancellationKey(const QString& tenant)
{
    return QStringLiteral("admin_order_cancellation:") + tenant;
}

// Falls back to the defaults when nothing is stored or the stored value is not an object. The
// defaults carry version 0, so a first save that sends the version it read sends 0 and is stored
// as 1.
Json cancellationOf(Backend& b, const QString& tenant)
{
    const auto stored = b.store().metaJson(cancellationKey(tenant));
    if (stored && stored->is_object())
        return *stored;
    // Both settings are strings, the reminder being a list written out as text. The save handler
    // accepts only strings of these shapes, so values read here can be posted back unchanged.
    return Json{{"order_cancellation_hours", "48"}, {"order_cancellation_reminder", "[24,48]"}, {"version", 0}};
}

// A fixed set of served requests, newest first, the same on every start.
const Json& downloadLogRecords()
{
    // Built once, on the first call, and kept for the life of the process, which is why a
    // reference can be returned.
    static const Json records = [] {
        static const char* const paths[] = {"/", "/download/ferrolyn-setup.exe", "/download/ferrolyn.dmg", "/release-notes",
                                            "/download/ferrolyn.AppImage", "/favicon.ico"};
        static const char* const agents[] = {"Mozilla/5.0 (Windows NT 10.0; Win64; x64) Chrome/131.0",
                                             "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_2) Safari/605.1.15",
                                             "Mozilla/5.0 (X11; Linux x86_64) Firefox/133.0", "curl/8.5.0"};
        static const char* const countries[] = {"US", "US", "CA", "MX", "US", "DE"};
        Json out = Json::array();
        const QDateTime newest(QDate(2026, 12, 26), QTime(23, 58, 11), Qt::UTC);
        for (int i = 0; i < 240; ++i) {
            // Each record is 517 seconds older than the one before: i = 0 is 23:58:11, i = 1 is
            // 23:49:34, and i = 239 falls on the previous day at 13:38:48.
            const QDateTime at = newest.addSecs(-i * 517);
            // Ids fall from 240 to 1 as the records get older. Path and country both cycle on i %
            // 6, so a given path always comes with the same country, while host, status and agent
            // run on other cycles.
            Json row{{"id", 240 - i},
                     {"ts", toStd(at.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ")))},
                     {"host", i % 7 == 0 ? "get.ferrolyn.test" : "downloads.ferrolyn.test"},
                     {"ip", toStd(QStringLiteral("203.0.113.%1").arg(i % 250 + 1))},
                     {"country", countries[i % 6]},
                     {"method", "GET"},
                     {"path", paths[i % 6]},
                     {"status", i % 23 == 0 ? 404 : 200},
                     {"ua", agents[i % 4]}};
            // Rows outside every fifth one have no "query" key at all, rather than an empty one.
            if (i % 5 == 0)
                row["query"] = "?utm_source=newsletter";
            out.push_back(row);
        }
        return out;
    }();
    return records;
}

QString imageKitKey(const QString& tenant)
{
    return QStringLiteral("admin_imagekit_flags:") + tenant;
}

} // namespace admin_settings_routes_detail

using namespace admin_settings_routes_detail;

// Compares the revision the client read with the stored one and returns the stored one, so that
// the caller can save current + 1. A body without "version" skips the comparison. On success the
// body is changed: its "version" is removed.
qint64 checkedRevision(Json& body, const Json& stored, const QString& what)
{
    const qint64 current = stored.value("version", qint64(0));
    if (const auto sent = body.find("version"); sent != body.end()) {
        // The type is tested first, so a version sent as the text "3" is answered with the 409
        // conflict and never reaches the integer conversion.
        if (!sent->is_number_integer() || sent->get<qint64>() != current)
            throw HttpError(409, QStringLiteral("version_conflict"),
                            QStringLiteral("Another admin changed the %1 after you opened it. Reload the page to see their "
                                           "change, then save again.")
                                .arg(what));
        // What remains is only settings. The order-cancellation loop rejects keys it does not
        // know, so a "version" left in place would fail the save.
        body.erase("version");
    }
    return current;
}

Json imageKitFlagRows(Backend& backend, const QString& tenant)
{
    const auto stored = backend.store().metaJson(imageKitKey(tenant));
    if (stored && stored->is_array())
        return *stored;
    return Json::array({Json{{"id", "1"}, {"config_key", "USE_IMAGEKIT"}, {"config_value", false}, {"is_active", true}, {"version", 0}}});
}

void addAdminSettingsRoutes(Router& router, Backend& backend)
{
    // The handlers capture this pointer by value, so the backend must outlive the router.
    Backend* b = &backend;
    // A stand-in for the download page's own request-log service (the app configuration's
    // "DOWNLOADS_PAGE_URL" names it): it takes a staff access token of those who may see the
    // console's download-page logs screen.
    router.add("GET", QStringLiteral("/downloads/admin/logs"), [b](Request& request) {
        // The access check runs on a copy carrying the console screen's path, so this address
        // follows that screen's rules. The original request still supplies the query below.
        Request asScreen = request;
        asScreen.path = adminPath(QStringLiteral("download-page-logs"));
        try {
            requireAdmin(*b, asScreen, AdminAccess::Admin);
        } catch (const HttpError& e) {
            return Reply::json(Json{{"error", e.message()}, {"error_code", e.code()}, {"message", e.message()}}, e.status());
        }
        // A missing or non-numeric limit converts to 0 and is raised to 1, so such a request gets
        // a single row; 500 is cut to 100.
        const int limit = std::clamp(request.query.queryItemValue(QStringLiteral("limit")).toInt(), 1, 100);
        const int offset = std::max(0, request.query.queryItemValue(QStringLiteral("offset")).toInt());
        const QString q = request.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded).trimmed();
        Json matching = Json::array();
        for (const Json& row : downloadLogRecords()) {
            // The fields are joined by spaces into one text, so a search can run across
            // neighbouring fields. Country, method and status are not searched.
            const QString hay = jsonString(row, "path") + QLatin1Char(' ') + jsonString(row, "query") + QLatin1Char(' ') +
                                jsonString(row, "host") + QLatin1Char(' ') + jsonString(row, "ip") + QLatin1Char(' ') +
                                jsonString(row, "ua");
            if (q.isEmpty() || hay.contains(q, Qt::CaseInsensitive))
                matching.push_back(row);
        }
        Json rows = Json::array();
        // "total" counts the matches before paging. With 240 matches, offset 230 and limit 20 give
        // 10 rows, and an offset past the end gives an empty list.
        for (int i = offset; i < int(matching.size()) && i < offset + limit; ++i)
            rows.push_back(matching[size_t(i)]);
        return Reply::json(Json{{"rows", rows}, {"total", matching.size()}});
    });
    router.add("POST", adminPath(QStringLiteral("imagekit-flags")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b](Request& request, const Caller& caller) {
                   const auto body = tryParseJson(request.body);
                   if (!body || !body->is_array() || body->empty())
                       throw HttpError(422, QStringLiteral("validation_failed"), QStringLiteral("Send a list of flags."));
                   // A working copy: changes gather here and are stored only after the whole list
                   // has passed, so one bad entry leaves every flag as it was.
                   Json rows = imageKitFlagRows(*b, caller.tenant);
                   for (Json change : *body) {
                       if (!change.is_object() || !change.contains("value") || !change["value"].is_boolean())
                           throw HttpError(422, QStringLiteral("validation_failed"), QStringLiteral("Each flag needs an id and a true or false value."));
                       const QString id = jsonToText(change.value("id", Json()));
                       Json* row = nullptr;
                       for (Json& r : rows)
                           if (jsonToText(r.value("id", Json())) == id)
                               row = &r;
                       if (!row)
                           throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such flag."));
                       // The row's version rises within the loop, so a flag listed twice is
                       // checked against its own earlier change: from version 0, the first entry
                       // sends 0 and the second must send 1.
                       const qint64 current = checkedRevision(change, *row, QStringLiteral("ImageKit flag"));
                       (*row)["config_value"] = change["value"];
                       (*row)["version"] = current + 1;
                   }
                   b->store().setMeta(imageKitKey(caller.tenant), QString::fromUtf8(dumpJson(rows)));
                   return Reply::json(Json("Successfully updated"));
               }));
    router.add("GET", adminPath(QStringLiteral("order-cancellation-settings")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b](Request&, const Caller& caller) {
                   return Reply::json(cancellationOf(*b, caller.tenant));
               }));
    router.add("POST", adminPath(QStringLiteral("order-cancellation-settings")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b](Request& request, const Caller& caller) {
                   Json body = parseJsonObject(request);
                   Json stored = cancellationOf(*b, caller.tenant);
                   // Runs before the empty check because it removes "version": a body holding only
                   // a current version is then empty and gets 422. A stale version gets 409 before
                   // any value is looked at.
                   const qint64 current = checkedRevision(body, stored, QStringLiteral("order-cancellation settings"));
                   // Hours are a whole number without a leading zero: "48" passes, "0" and "048"
                   // do not. The reminder is a bracketed list of such numbers, as in "[24, 48]";
                   // "[]" fails.
                   static const QRegularExpression hours(QStringLiteral("^[1-9]\\d*$"));
                   static const QRegularExpression reminder(QStringLiteral("^\\[[1-9]\\d*(\\s*,\\s*[1-9]\\d*)*\\]$"));
                   if (body.empty())
                       throw HttpError(422, QStringLiteral("validation_failed"), QStringLiteral("Send at least one setting."));
                   for (auto it = body.begin(); it != body.end(); ++it) {
                       // Anything but a string becomes empty text, which neither pattern matches,
                       // so the number 48 is refused where "48" is accepted.
                       const QString value = it->is_string() ? fromStd(it->get<std::string>()) : QString();
                       if (it.key() == "order_cancellation_hours" && hours.match(value).hasMatch())
                           stored[it.key()] = *it;
                       else if (it.key() == "order_cancellation_reminder" && reminder.match(value).hasMatch())
                           stored[it.key()] = *it;
                       else
                           throw HttpError(422, QStringLiteral("validation_failed"),
                                           QStringLiteral("%1 is not valid.").arg(fromStd(it.key())));
                   }
                   // Settings the body left out keep their stored values, since only the sent keys
                   // were overwritten in this copy.
                   stored["version"] = current + 1;
                   b->store().setMeta(cancellationKey(caller.tenant), QString::fromUtf8(dumpJson(stored)));
                   return Reply::json(Json{{"message", "Order cancellation settings saved."}});
               }));
}

} // namespace ferrolyn::devbackend
