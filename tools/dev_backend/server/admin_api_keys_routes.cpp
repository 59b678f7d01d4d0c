// Partner API keys of the caller's tenant, for its super admin: the paged list per environment (only
// the last four characters of a key ever leave the server) and the endpoint
// mapping, saved only against the version it was read at.

#include "server/admin_guard.h"
#include "server/backend.h"

#include "seed/admin_companies_seed.h"

#include <QSet>

#include <algorithm>

namespace ferrolyn::devbackend {

namespace admin_api_keys_routes_detail {

// The demo tenant's meta key as it stands, and the prefix of the others: tenant "acme" reads and
// writes "admin_external_api_keys:acme". With another text here the lists already stored would no
// longer be found.
const QString kKeysKey = QStringLiteral("admin_external_api_keys");
// A larger "limit" is cut to this, not refused: limit=500 gives pages of 100.
constexpr int kMaxKeyRows = 100;
// Inclusive. The 422 message of the PUT route spells the number out, so the two change together.
constexpr qint64 kMaxSeats = 10000;

// Each tenant's keys under a key of its own; the demo tenant's were seeded
// before keys were kept per tenant and stay where they are.
QString keysKey(const QString& tenant)
{
    return tenant == demoTenant() ? kKeysKey : kKeysKey + QLatin1Char(':') + tenant;
}

// Even a GET can write here: a missing or non-array list is replaced by the seed (demo tenant) or
// an empty list and stored at once, so later reads and saves work on the same rows. The caller
// gets a copy; edits reach the store only through setMeta.
Json storedKeys(Backend& b, const QString& tenant)
{
    auto stored = b.store().metaJson(keysKey(tenant));
    if (!stored || !stored->is_array()) {
        stored = tenant == demoTenant() ? seededExternalApiKeys(QDateTime::currentDateTimeUtc()) : Json::array();
        b.store().setMeta(keysKey(tenant), QString::fromUtf8(dumpJson(*stored)));
    }
    return *stored;
}

// The match is exact, so "PROD" and a missing "env" parameter are both refused with 400.
QString checkedEnv(const QString& env)
{
    if (env != QLatin1String("sandbox") && env != QLatin1String("prod"))
        throw HttpError(400, QStringLiteral("invalid_env"), QStringLiteral("\"env\" must be sandbox or prod."));
    return env;
}

// Works by removal: each stored field not erased here goes to the client, so a new confidential
// field needs its own erase.
Json listRow(const Json& key)
{
    Json row = key;
    const QString whole = jsonString(key, "api_key");
    row.erase("api_key");
    row.erase("env");
    // A key of four characters or fewer yields an empty text, because its last four would be the
    // whole key: "abcd1234" gives "1234", "abcd" gives "".
    row["api_key_last4"] = whole.size() > 4 ? whole.right(4) : QString();
    return row;
}

// Only text that is not an int takes the fallback; a number out of range is clamped. For page,
// "abc" gives the fallback 1 and "-5" gives the low bound 1; for limit, "abc" gives 10 and "0"
// gives 1.
int queryInt(const Request& request, const char* name, int fallback, int low, int high)
{
    bool ok = false;
    const int v = request.query.queryItemValue(QLatin1String(name)).toInt(&ok);
    return ok ? std::clamp(v, low, high) : fallback;
}

} // namespace admin_api_keys_routes_detail

// Both routes take the tenant from the caller, never from the request, so an admin reaches only
// the keys of their own tenant. The handlers keep a pointer to the backend, which must outlive the
// router.
void addAdminApiKeysRoutes(Router& router, Backend& backend)
{
    using namespace admin_api_keys_routes_detail;
    router.add("GET", adminPath(QStringLiteral("external-api-keys")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b = &backend](Request& request, const Caller& caller) {
                   const QString env = checkedEnv(request.query.queryItemValue(QStringLiteral("env")));
                   // Checks presence only: "limit=" without a value passes here and gets the
                   // fallback below.
                   for (const QString name : {QStringLiteral("page"), QStringLiteral("limit")})
                       if (!request.query.hasQueryItem(name))
                           throw HttpError(400, QStringLiteral("invalid_query"), QStringLiteral("\"%1\" is required.").arg(name));
                   const int page = queryInt(request, "page", 1, 1, 1000000);
                   const int limit = queryInt(request, "limit", 10, 1, kMaxKeyRows);
                   const QString search = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed().toLower();
                   std::vector<Json> kept;
                   for (const Json& key : storedKeys(*b, caller.tenant)) {
                       if (jsonString(key, "env") != env)
                           continue;
                       if (!search.isEmpty() && !jsonString(key, "api_key_name").toLower().contains(search)
                           && !jsonString(key, "company_name").toLower().contains(search))
                           continue;
                       kept.push_back(key);
                   }
                   // Counted after the filters, so the totals describe the matches and not the
                   // whole list.
                   const int total = int(kept.size());
                   // Rounds up: 23 rows at limit 10 give (23 + 9) / 10 = 3 pages, and no rows give
                   // 0.
                   const int pages = (total + limit - 1) / limit;
                   Json items = Json::array();
                   // Page 3 of 23 rows at limit 10 covers indexes 20 to 22; a page past the end
                   // gives an empty list, not an error. The clamps keep page * limit at
                   // 100,000,000 or less, within int.
                   for (int i = (page - 1) * limit; i < std::min(total, page * limit); ++i)
                       items.push_back(listRow(kept[std::size_t(i)]));
                   return Reply::json(Json{{"items", items},
                                           {"meta", Json{{"totalItems", total}, {"totalPages", pages}, {"currentPage", page}}}});
               }));
    router.add("PUT", adminPath(QStringLiteral("external-api-keys/([^/]+)/mapping")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b = &backend](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   const QString id = request.params.value(0);
                   if (requiredText(body, "api_key_id") != id)
                       throw HttpError(400, QStringLiteral("invalid_body"), QStringLiteral("\"api_key_id\" is not the key of the path."));
                   const QString env = checkedEnv(jsonString(body, "env"));
                   const auto endpoints = body.find("endpoint");
                   const auto seats = body.find("user_slots");
                   const auto version = body.find("version");
                   if (endpoints == body.end() || !endpoints->is_array())
                       throw HttpError(400, QStringLiteral("invalid_endpoints"), QStringLiteral("\"endpoint\" must be a list."));
                   if (seats == body.end() || !seats->is_number_integer() || seats->get<qint64>() < 0 || seats->get<qint64>() > kMaxSeats)
                       throw HttpError(422, QStringLiteral("invalid_seats"), QStringLiteral("Seats must be a whole number from 0 to 10000."));
                   // The version read, when sent, guards against saving over another admin's change.
                   if (version != body.end() && !version->is_number_integer())
                       throw HttpError(400, QStringLiteral("invalid_version"), QStringLiteral("\"version\" is a whole number."));
                   Json keys = storedKeys(*b, caller.tenant);
                   // By reference, so the edits below land in `keys`. Id and environment must both
                   // match; a key asked for under the other environment ends in the 404.
                   for (Json& key : keys) {
                       if (jsonString(key, "api_key_id") != id || jsonString(key, "env") != env)
                           continue;
                       // A row without a version counts as 1, so its first save stores 2.
                       const qint64 current = key.value("version", qint64(1));
                       // A client that read version 3 while 4 is stored gets the 409 and nothing
                       // is written. A body without "version" skips this check.
                       if (version != body.end() && current != version->get<qint64>())
                           return Reply::json(Json{{"error", "This key was changed meanwhile. Reload and try again."},
                                                   {"error_code", "version_conflict"},
                                                   {"message", "This key was changed meanwhile. Reload and try again."}},
                                              409);
                       // The sent list replaces the old mapping, in the order sent and without
                       // repeats: ["a","b","a"] is stored as ["a","b"], and an empty list clears
                       // it. A non-text entry throws before the key is touched.
                       Json unique = Json::array();
                       QSet<QString> seen;
                       for (const Json& e : *endpoints) {
                           if (!e.is_string())
                               throw HttpError(400, QStringLiteral("invalid_endpoints"), QStringLiteral("Endpoints are texts."));
                           const QString v = fromStd(e.get<std::string>());
                           if (!seen.contains(v)) {
                               seen.insert(v);
                               unique.push_back(e);
                           }
                       }
                       key["endpoint"] = unique;
                       key["user_slots"] = seats->get<qint64>();
                       key["version"] = current + 1;
                       // Writes the tenant's whole list, so `keys` must still hold the rows of
                       // both environments here.
                       b->store().setMeta(keysKey(caller.tenant), QString::fromUtf8(dumpJson(keys)));
                       return Reply::json(Json(QStringLiteral("Seats and endpoints of %1 saved.").arg(jsonString(key, "api_key_name"))));
                   }
                   throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such API key in %1.").arg(env));
               }));
}

} // namespace ferrolyn::devbackend
