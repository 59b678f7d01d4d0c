// The console's people and access calls: the user list (paged, at most 500
// rows a page whatever the client asks), a user's status and tax exemption,
// pre-approved addresses, cohorts and the reference-data tables. Each tenant's
// directory is kept in the store's meta table and cached in memory.

#include "server/admin_guard.h"
#include "server/backend.h"

#include "seed/admin_companies_seed.h"
#include "seed/admin_directory_seed.h"

#include <map>
#include <memory>

namespace ferrolyn::devbackend {

namespace admin_users_routes_detail {

constexpr int kMaxPageRows = 500;
constexpr int kGeneratedUsers = 60;

struct Directory {
    Json users = Json::array();
    Json preApproved = Json::array();
    Json cohorts = Json::array();
    Json pending = Json::array();
};

class Directories {
public:
    explicit Directories(Backend& backend) : m_backend(backend) {}

    Directory& of(const QString& tenant)
    {
        auto it = m_cache.find(tenant);
        if (it != m_cache.end())
            return it->second;
        Directory d;
        const auto stored = tryParseJson(m_backend.store().meta(key(tenant)).toUtf8());
        if (stored && stored->is_object()) {
            d.users = stored->value("users", Json::array());
            d.preApproved = stored->value("pre_approved", Json::array());
            d.cohorts = stored->value("cohorts", Json::array());
            d.pending = stored->value("pending", Json::array());
        } else {
            d = seeded(tenant);
        }
        auto& out = m_cache[tenant] = std::move(d);
        save(tenant);
        return out;
    }

    void save(const QString& tenant)
    {
        const Directory& d = m_cache.at(tenant);
        m_backend.store().setMeta(
            key(tenant), QString::fromUtf8(dumpJson(Json{{"users", d.users}, {"pre_approved", d.preApproved},
                                                          {"cohorts", d.cohorts}, {"pending", d.pending}})));
    }

private:
    static QString key(const QString& tenant) { return QStringLiteral("admin_directory:") + tenant; }

    Directory seeded(const QString& tenant)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        Directory d;
        qint64 nextId = 1;
        for (const UserRow& row : m_backend.store().users()) {
            if (row.tenant != tenant)
                continue;
            nextId = std::max(nextId, row.id + 1);
            d.users.push_back(Json{{"id", row.id},
                                   {"first_name", jsonString(row.user, "first_name")},
                                   {"last_name", jsonString(row.user, "last_name")},
                                   {"email_id", row.email},
                                   {"company_name", jsonString(row.user, "company_name")},
                                   {"client_company", QString()},
                                   {"created_at", now.addDays(-90).toString(Qt::ISODate)},
                                   {"type", row.kind == QLatin1String("seller") ? "SELLER" : "BUYER"},
                                   {"onboarded_app", "ferrolyn"},
                                   {"is_external_api_company_admin", false},
                                   {"is_sales_tax_exempt", false},
                                   {"is_active", true},
                                   {"is_buyer_spread", false},
                                   {"buyer_spread_rate", 1.0},
                                   {"seller_spread_rate", 1.0},
                                   {"is_buyer_spread_overriden", false}});
        }
        nextId = std::max<qint64>(nextId, 5000);
        for (Json& row : generatedAdminUsers(kGeneratedUsers + bulkAdminUsersRequested(), nextId, now))
            d.users.push_back(std::move(row));
        d.preApproved = seededPreApprovedEmails(now);
        d.cohorts = seededCohorts();
        d.pending = seededPendingSignUps(now);
        return d;
    }

    Backend& m_backend;
    std::map<QString, Directory> m_cache;
};

// {"items": rows of the page, "meta": {"total", "page", "limit"}}.
Reply pageOf(const Json& rows, const Request& request)
{
    bool okPage = false;
    bool okLimit = false;
    const int page = request.query.queryItemValue(QStringLiteral("page")).toInt(&okPage);
    const int asked = request.query.queryItemValue(QStringLiteral("limit")).toInt(&okLimit);
    if (!okPage || page < 1 || !okLimit || asked < 1)
        throw HttpError(400, QStringLiteral("invalid_paging"), QStringLiteral("page and limit must be positive numbers."));
    const int limit = std::min(asked, kMaxPageRows);
    Json items = Json::array();
    const qint64 first = qint64(page - 1) * limit;
    for (qint64 i = first; i < qint64(rows.size()) && i < first + limit; ++i)
        items.push_back(rows[std::size_t(i)]);
    return Reply::json(Json{{"items", items}, {"meta", Json{{"total", rows.size()}, {"page", page}, {"limit", limit}}}});
}

Json* userRow(Directory& d, const QString& id)
{
    for (Json& row : d.users) {
        if (jsonToText(row.value("id", Json())) == id)
            return &row;
    }
    return nullptr;
}

bool boolMember(const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_boolean())
        throw HttpError(400, QStringLiteral("invalid_body"), QStringLiteral("\"%1\" must be true or false.").arg(key));
    return it->get<bool>();
}

} // namespace admin_users_routes_detail

using namespace admin_users_routes_detail;

void addAdminUsersRoutes(Router& router, Backend& backend)
{
    auto dirs = std::make_shared<Directories>(backend);
    const QString id = QStringLiteral("([^/]+)");

    router.add("GET", adminPath(QStringLiteral("users")),
               adminRoute(backend, AdminAccess::Admin, [dirs](Request& request, const Caller& caller) {
                   return pageOf(dirs->of(caller.tenant).users, request);
               }));

    const auto flagRoute = [dirs](const char* member, const QString& message) {
        return [dirs, member, message](Request& request, const Caller& caller) {
            const Json body = parseJsonObject(request);
            const bool value = boolMember(body, member);
            Directory& d = dirs->of(caller.tenant);
            Json* row = userRow(d, request.params.value(0));
            if (!row)
                throw HttpError(404, QStringLiteral("user_not_found"), QStringLiteral("No such user."));
            (*row)[member] = value;
            dirs->save(caller.tenant);
            return Reply::json(Json{{"message", message}, {"id", (*row)["id"]}, {member, value}});
        };
    };
    router.add("PUT", adminPath(QStringLiteral("users/") + id + QStringLiteral("/status")),
               adminRoute(backend, AdminAccess::Admin, flagRoute("is_active", QStringLiteral("User status updated"))));
    router.add("PUT", adminPath(QStringLiteral("users/") + id + QStringLiteral("/tax-exemption")),
               adminRoute(backend, AdminAccess::Admin,
                          flagRoute("is_sales_tax_exempt", QStringLiteral("Tax exemption updated"))));

    router.add("GET", adminPath(QStringLiteral("onboard/pending")),
               adminRoute(backend, AdminAccess::Admin, [dirs](Request&, const Caller& caller) {
                   return Reply::json(Json{{"data", dirs->of(caller.tenant).pending}});
               }));
    router.add("POST", adminPath(QStringLiteral("onboard/reject")),
               adminRoute(backend, AdminAccess::Admin, [dirs](Request& request, const Caller& caller) {
                   const QString signUp = requiredText(parseJsonObject(request), "id");
                   Directory& d = dirs->of(caller.tenant);
                   for (auto it = d.pending.begin(); it != d.pending.end(); ++it) {
                       if (jsonString(*it, "id") == signUp) {
                           d.pending.erase(it);
                           dirs->save(caller.tenant);
                           return Reply::json(Json{{"message", "Sign-up rejected"}});
                       }
                   }
                   throw HttpError(404, QStringLiteral("signup_not_found"), QStringLiteral("No such sign-up."));
               }));
    router.add("GET", adminPath(QStringLiteral("users/spread")),
               adminRoute(backend, AdminAccess::SuperAdmin, [dirs](Request&, const Caller& caller) {
                   Json rows = Json::array();
                   for (const Json& u : dirs->of(caller.tenant).users) {
                       const bool buyer = u.value("is_buyer_spread", false);
                       const double seller = u.value("seller_spread_rate", 1.0);
                       if (!buyer && seller == 1.0)
                           continue;
                       rows.push_back(Json{{"id", u["id"]}, {"first_name", u.value("first_name", "")},
                                           {"last_name", u.value("last_name", "")}, {"email_id", u.value("email_id", "")},
                                           {"buyer_spread_rate", u.value("buyer_spread_rate", 1.0)},
                                           {"seller_spread_rate", seller},
                                           {"is_buyer_spread_overriden", u.value("is_buyer_spread_overriden", false)}});
                   }
                   return Reply::json(rows);
               }));

    router.add("GET", adminPath(QStringLiteral("pre-approved-emails")),
               adminRoute(backend, AdminAccess::Admin, [dirs](Request& request, const Caller& caller) {
                   return pageOf(dirs->of(caller.tenant).preApproved, request);
               }));
    router.add("POST", adminPath(QStringLiteral("pre-approved-emails")),
               adminRoute(backend, AdminAccess::Admin, [dirs, b = &backend](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   const auto emails = body.find("emails");
                   if (emails == body.end() || !emails->is_array() || emails->empty())
                       throw HttpError(400, QStringLiteral("invalid_body"), QStringLiteral("Add at least one e-mail address."));
                   Directory& d = dirs->of(caller.tenant);
                   qint64 nextId = 1;
                   for (const Json& row : d.preApproved)
                       nextId = std::max<qint64>(nextId, row.value("id", qint64(0)) + 1);
                   const auto adder = b->store().userById(caller.userId);
                   Json added = Json::array();
                   for (const Json& entry : *emails) {
                       const QString email = entry.is_object() ? jsonString(entry, "email_id").trimmed() : QString();
                       if (!email.contains(QLatin1Char('@')))
                           throw HttpError(422, QStringLiteral("invalid_email"),
                                           QStringLiteral("\"%1\" is not an e-mail address.").arg(email));
                       for (const Json& row : d.preApproved) {
                           if (jsonString(row, "email_id").compare(email, Qt::CaseInsensitive) == 0)
                               throw HttpError(409, QStringLiteral("duplicate_email"),
                                               QStringLiteral("%1 is already pre-approved.").arg(email));
                       }
                       const auto cohort = entry.find("cohort");
                       added.push_back(Json{{"id", nextId++},
                                            {"email_id", email},
                                            {"cohort", cohort != entry.end() && cohort->is_string() ? *cohort : Json("")},
                                            {"is_signed_up", false},
                                            {"added_by", adder ? adder->email : QString()},
                                            {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
                   }
                   for (Json& row : added)
                       d.preApproved.push_back(row);
                   dirs->save(caller.tenant);
                   return Reply::json(Json{{"message", QStringLiteral("%1 e-mail(s) added").arg(added.size())}});
               }));

    router.add("GET", adminPath(QStringLiteral("reference-data")),
               adminRoute(backend, AdminAccess::Admin, [dirs](Request&, const Caller& caller) {
                   return Reply::json(Json{{"onboard_source", dirs->of(caller.tenant).cohorts},
                                           {"discount_default_values", seededSpreadDefaults()},
                                           {"email_extra_recipients", Json::array()},
                                           {"external_api_endpoint", seededExternalApiEndpointGroups()}});
               }));
    router.add("POST", adminPath(QStringLiteral("cohorts")),
               adminRoute(backend, AdminAccess::SuperAdmin, [dirs](Request& request, const Caller& caller) {
                   const QString name = requiredText(parseJsonObject(request), "cohort_name");
                   if (name.contains(QLatin1Char('<')) || name.contains(QLatin1Char('>')))
                       throw HttpError(422, QStringLiteral("invalid_name"), QStringLiteral("A cohort name cannot hold < or >."));
                   Directory& d = dirs->of(caller.tenant);
                   qint64 nextId = 1;
                   for (const Json& row : d.cohorts) {
                       if (jsonString(row, "onboarded_app").compare(name, Qt::CaseInsensitive) == 0)
                           throw HttpError(409, QStringLiteral("duplicate_cohort"), QStringLiteral("That cohort exists."));
                       nextId = std::max<qint64>(nextId, row.value("id", qint64(0)) + 1);
                   }
                   d.cohorts.push_back(Json{{"id", nextId}, {"onboarded_app", name},
                                            {"buyer_spread_rate", 1.0}, {"seller_spread_rate", 1.0}});
                   dirs->save(caller.tenant);
                   return Reply::json(Json{{"message", QStringLiteral("Added Successfully!")}});
               }));
}

} // namespace ferrolyn::devbackend
