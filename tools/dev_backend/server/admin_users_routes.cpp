// The console's people and access calls: the user list (paged, at most 500
// rows a page whatever the client asks), a user's status and tax exemption,
// pre-approved addresses, cohorts and the reference-data tables. Each tenant's
// directory is kept in the store's meta table and cached in memory.

#include "server/admin_guard.h"
#include "seed/admin_bnpl_seed.h"
#include "server/auth_bodies.h"
#include "server/backend.h"
#include "server/order_rows.h"

#include "seed/admin_companies_seed.h"
#include "seed/admin_directory_seed.h"
#include "seed/admin_invoicing_seed.h"

#include <QFile>
#include <QUuid>

#include <map>
#include <memory>

namespace ferrolyn::devbackend {

namespace admin_users_routes_detail {

// Serves the admin console's calls about people from one JSON directory per tenant. On the first
// call for a tenant, Directories loads that directory from the store's meta table or builds it
// from the tenant's real accounts plus seeded rows. Later calls share the same in-memory copy
// through one shared pointer. A handler that changes a directory validates the request first,
// edits the cached rows in place and then calls save, because the edit alone reaches only memory.
// Sign-in accounts live separately in the store, so a directory row may have no account behind it,
// and the role checks let such rows through.
constexpr int kGeneratedUsers = 2500;

// One tenant's lists, each a JSON array of row objects, so a lookup is a linear scan. The four
// names are repeated in of, save and seeded. A list added here must be added there too, or it is
// lost the next time the directory is loaded.
struct Directory {
    Json users = Json::array();
    Json preApproved = Json::array();
    Json cohorts = Json::array();
    Json pending = Json::array();
};

// Owns the cached directories and is the one place that reads or writes their meta rows. Handlers
// get a mutable reference from of, change it, and call save with the same tenant.
class Directories {
public:
    explicit Directories(Backend& backend) : m_backend(backend) {}

    // Returns the cached directory, loading or seeding it on first use. The reference stays good
    // while other tenants are loaded, because inserting into a std::map does not move its existing
    // elements.
    Directory& of(const QString& tenant)
    {
        auto it = m_cache.find(tenant);
        if (it != m_cache.end())
            return it->second;
        Directory d;
        const auto stored = m_backend.store().metaJson(key(tenant));
        // A missing row and a stored value that is not an object both lead to seeding. Inside a
        // stored object each list is read on its own, so a directory saved without "pending" loads
        // with an empty pending list rather than being seeded again.
        if (stored && stored->is_object()) {
            d.users = stored->value("users", Json::array());
            d.preApproved = stored->value("pre_approved", Json::array());
            d.cohorts = stored->value("cohorts", Json::array());
            d.pending = stored->value("pending", Json::array());
        } else {
            d = seeded(tenant);
        }
        // The directory has to be in the cache before save runs, since save reads it from there.
        // Saving at once also fixes the seeded rows: the next load finds them in the store and
        // keeps their ids and dates instead of generating new ones.
        auto& out = m_cache[tenant] = std::move(d);
        save(tenant);
        return out;
    }

    // Writes the whole directory as one JSON object, not just the changed row, so its cost grows
    // with the user list. The tenant must already have been loaded through of; otherwise at throws
    // std::out_of_range.
    void save(const QString& tenant)
    {
        const Directory& d = m_cache.at(tenant);
        m_backend.store().setMeta(
            key(tenant), QString::fromUtf8(dumpJson(Json{{"users", d.users}, {"pre_approved", d.preApproved},
                                                          {"cohorts", d.cohorts}, {"pending", d.pending}})));
    }

private:
    static QString key(const QString& tenant) { return QStringLiteral("admin_directory:") + tenant; }

    // Builds a first directory in two steps: a row for each real account of the tenant, then
    // generated people. The accounts come first because their ids decide where the generated ids
    // may begin.
    Directory seeded(const QString& tenant)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        Directory d;
        qint64 nextId = 1;
        for (const UserRow& row : m_backend.store().users()) {
            if (row.tenant != tenant)
                continue;
            // Keeps nextId one above the highest account id seen so far. With accounts 3, 12 and 7
            // it goes 4, 13, 13.
            nextId = std::max(nextId, row.id + 1);
            // The row's id is the account's own id, which is what lets accountOf get from a
            // directory row back to the account. Spread rates are factors, so 1.0 means no change
            // to a price.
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
        // Generated ids are given a start of at least 5000, yet still above the accounts of this
        // tenant. A highest account id of 12 gives 13, raised to 5000, while a highest id of 7200
        // gives 7201 and stays.
        nextId = std::max<qint64>(nextId, 5000);
        // The base count is 2500 rows, and whatever bulkAdminUsersRequested returns is added to
        // it. The rows are moved out of the temporary result, which is not used again.
        for (Json& row : generatedAdminUsers(kGeneratedUsers + bulkAdminUsersRequested(), nextId, now))
            d.users.push_back(std::move(row));
        d.preApproved = seededPreApprovedEmails(now);
        d.cohorts = seededCohorts();
        d.pending = seededPendingSignUps(now);
        return d;
    }

    Backend& m_backend;
    // The map type matters: of hands out references into it, and a container that relocates its
    // elements when it grows would leave them dangling.
    std::map<QString, Directory> m_cache;
};


// Finds a user by the id text from the request path. The stored id is a number, so it is turned
// into text for the comparison. The pointer refers into d.users, so it must not be used after a
// row is added to or removed from that array. Returns null when nothing matches, which the
// handlers turn into a 404.
Json* userRow(Directory& d, const QString& id)
{
    for (Json& row : d.users) {
        if (jsonToText(row.value("id", Json())) == id)
            return &row;
    }
    return nullptr;
}

// Reads a required flag strictly: a missing member, null, 0, 1 or the string "true" all end in a
// 400, so no value is guessed from a loose type.
bool boolMember(const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_boolean())
        throw HttpError(400, QStringLiteral("invalid_body"), QStringLiteral("\"%1\" must be true or false.").arg(key));
    return it->get<bool>();
}


// The account behind a directory row, when it can sign in.
std::optional<UserRow> accountOf(Backend& backend, const QString& tenant, const QString& userId)
{
    // An id that is not a whole number cannot belong to an account, so it counts as no account
    // rather than as an error.
    bool ok = false;
    const qint64 id = userId.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    auto row = backend.store().userById(id);
    // userById is given no tenant, so the match is checked here. An id belonging to another
    // tenant's account gives the same empty result as an unknown id.
    if (!row || row->tenant != tenant)
        return std::nullopt;
    return row;
}

// A 403 when the target account's role is above the caller's.
void refuseHigherRole(const Caller& caller, const std::optional<UserRow>& target)
{
    if (target && roleRank(target->role) > roleRank(caller.role))
        throw HttpError(403, QStringLiteral("higher_role"),
                        QStringLiteral("You cannot change an account whose role is above yours."));
}

// A 403 unless the target account's role is below the caller's: staff reset
// the password of, or deactivate, only accounts of a lower role.
void refuseUnlessLowerRole(const Caller& caller, const std::optional<UserRow>& target)
{
    if (target && roleRank(target->role) >= roleRank(caller.role))
        throw HttpError(403, QStringLiteral("role_not_lower"),
                        QStringLiteral("You can only do this to an account whose role is below yours."));
}

// Account e-mails go to the data folder's outbox; never a password.
void deliverAccountMail(Backend& backend, const QString& email, const QString& what)
{
    QFile outbox(backend.dataDir().filePath(QStringLiteral("outbox.log")));
    // A failure to open the outbox is ignored on purpose of the flow: the callers have already
    // stored their change by then, and the request still succeeds without the line.
    if (!outbox.open(QIODevice::Append | QIODevice::Text))
        return;
    // The file lists people's addresses, so its permissions are set to reading and writing by the
    // owner alone.
    outbox.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // The three values go into one arg call, which fills all the places in a single pass. With
    // chained calls, a "%2" inside an earlier value could be replaced by a later one.
    outbox.write(QStringLiteral("%1 %2 for %3\n")
                     .arg(QDateTime::currentDateTimeUtc().toString(Qt::ISODate), what, email)
                     .toUtf8());
}

// Reads a percentage, not a factor; the spread handlers convert it. A value of the wrong type is a
// 400 and a number outside the range a 422.
double percentMember(const Json& body, const char* key)
{
    const auto it = body.find(key);
    if (it == body.end() || !it->is_number())
        throw HttpError(400, QStringLiteral("invalid_body"), QStringLiteral("\"%1\" must be a number.").arg(key));
    const double v = it->get<double>();
    // Both ends are allowed, so 0 and 100 pass and 100.5 does not. Writing the test as a negated
    // range also refuses NaN, for which every ordered comparison is false.
    if (!(v >= 0 && v <= 100))
        throw HttpError(422, QStringLiteral("invalid_spread"), QStringLiteral("A spread must be between 0 and 100 percent."));
    return v;
}

bool hasAngleBrackets(const QString& text)
{
    return text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('>'));
}

bool looksLikeEmail(const QString& email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return at > 0 && email.indexOf(QLatin1Char('.'), at + 2) > 0 && !email.contains(QLatin1Char(' '));
}

// A new account that can sign in, and its row in the directory.
qint64 createAccount(Backend& backend, Directory& d, const QString& tenant, const Json& fields, const QString& password)
{
    const QString email = jsonString(fields, "email_id").trimmed();
    const QString kind = jsonString(fields, "user_type").toUpper() == QLatin1String("SELLER") ? QStringLiteral("seller")
                                                                                             : QStringLiteral("buyer");
    UserRow row;
    // This one identifier is also stored in the user JSON as both "unique_key" and
    // "cognito_user_name", so the three must stay equal.
    row.authId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    row.email = email;
    row.passwordHash = hashPassword(password);
    row.kind = kind;
    // The role is fixed here and not read from the fields, so a request cannot create an account
    // with a higher role.
    row.role = QStringLiteral("user");
    row.tenant = tenant;
    row.user = Json{{"email_id", email},
                    {"first_name", jsonString(fields, "first_name")},
                    {"last_name", jsonString(fields, "last_name")},
                    {"type", kind.toUpper()},
                    {"company_name", jsonString(fields, "company_name")},
                    {"role", "user"},
                    {"unique_key", row.authId},
                    {"cognito_user_name", row.authId},
                    {"is_email_verified", 1},
                    {"is_active", 1},
                    {"current_tnc_version", "3"},
                    {"accepted_tnc_version", "3"},
                    {"is_migrated_to_password", 2},
                    {"is_buyer_spread", false},
                    {"buyer_spread_rate", 1.0},
                    {"onboard_source", jsonString(fields, "onboard_source")},
                    {"can_impersonate", false}};
    // Sellers alone get a company id. It is set before the insert, so the first stored form of the
    // user JSON already has it.
    if (kind == QLatin1String("seller"))
        row.user["company_id"] = sellerCompanyFor(backend, tenant, jsonString(fields, "company_name"));
    // The id is known only after the insert, but the user JSON has to contain it as well. The
    // account is therefore written twice: once to obtain the id, and again through setEmail with
    // the completed JSON.
    row.id = backend.store().insertUser(row);
    row.user["id"] = row.id;
    backend.store().setEmail(row.id, email, row.user);
    // Uses the same member names as the rows from seeded, so paging, the spread list and edits
    // treat both kinds alike. The id must be the account's, or accountOf would not find it.
    d.users.push_back(Json{{"id", row.id},
                           {"first_name", jsonString(fields, "first_name")},
                           {"last_name", jsonString(fields, "last_name")},
                           {"email_id", email},
                           {"company_name", jsonString(fields, "company_name")},
                           {"client_company", jsonString(fields, "client_company")},
                           {"created_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                           {"type", kind.toUpper()},
                           {"onboarded_app", jsonString(fields, "onboard_source")},
                           {"is_external_api_company_admin", false},
                           {"is_sales_tax_exempt", false},
                           {"is_active", true},
                           {"is_buyer_spread", false},
                           {"buyer_spread_rate", 1.0},
                           {"seller_spread_rate", 1.0},
                           {"is_buyer_spread_overriden", false}});
    return row.id;
}

// 409 when the address already belongs to an account or a directory row.
void refuseTakenEmail(Backend& backend, const Directory& d, const QString& email)
{
    bool taken = bool(backend.store().userByEmail(email));
    for (const Json& u : d.users)
        taken = taken || jsonString(u, "email_id").compare(email, Qt::CaseInsensitive) == 0;
    if (taken)
        throw HttpError(409, QStringLiteral("duplicate_email"), QStringLiteral("User already exists with this e-mail."));
}

// Checks the fields that both ways of creating an account share, before anything is written. A
// value made up only of spaces counts as missing, because the text is trimmed first.
void requireAccountFields(const Json& fields)
{
    for (const char* key : {"email_id", "first_name", "last_name", "company_name"}) {
        const QString v = jsonString(fields, key).trimmed();
        if (v.isEmpty() || hasAngleBrackets(v))
            throw HttpError(422, QStringLiteral("invalid_body"), QStringLiteral("\"%1\" is missing or invalid.").arg(key));
    }
    if (!looksLikeEmail(jsonString(fields, "email_id").trimmed()))
        throw HttpError(422, QStringLiteral("invalid_email"), QStringLiteral("The e-mail address is not valid."));
    // Upper-casing accepts "seller" as well as "SELLER". createAccount treats anything other than
    // SELLER as a buyer, so a misspelt type has to be stopped here.
    const QString type = jsonString(fields, "user_type").toUpper();
    if (type != QLatin1String("BUYER") && type != QLatin1String("SELLER"))
        throw HttpError(422, QStringLiteral("invalid_body"), QStringLiteral("\"user_type\" is missing or invalid."));
}

} // namespace admin_users_routes_detail

using namespace admin_users_routes_detail;

// Registers the handlers once. They keep a pointer or reference to the backend, so the backend
// must outlive the router; the directories live as long as a handler holds the shared pointer.
void addAdminUsersRoutes(Router& router, Backend& backend)
{
    auto dirs = std::make_shared<Directories>(backend);
    // Matches one path segment and captures it as the handler's first parameter. It stops at a
    // slash, so the id in "users/12/status" is "12" and does not swallow the rest.
    const QString id = QStringLiteral("([^/]+)");
    // A few stored verification statuses.
    for (const auto& [email, status] : {std::pair{"bounced.buyer@example.test", "invalid"}, std::pair{"verified.seller@example.test", "valid"}}) {
        const QString key = QStringLiteral("email_verification:") + QString::fromLatin1(email);
        // Written only when no status is stored yet, so a status an admin has set for one of these
        // addresses survives a restart.
        if (backend.store().meta(key).isEmpty())
            backend.store().setMeta(key, QString::fromUtf8(dumpJson(Json{{"email_id", email}, {"status", status}, {"source", "seed"},
                                                                         {"updated_at", "2026-03-07T15:05:00Z"}})));
    }

    // The tenant comes from the signed-in caller and not from the request, here and in the other
    // directory calls, so a client has no way to name another tenant's list.
    router.add("GET", adminPath(QStringLiteral("users")),
               adminRoute(backend, AdminAccess::Admin, [dirs](Request& request, const Caller& caller) {
                   return pagedReply(dirs->of(caller.tenant).users, request);
               }));

    // Makes a handler that sets one true-or-false member of a user row. The handler keeps the
    // member name as a bare pointer for as long as it is registered, so pass a string literal and
    // not a temporary buffer.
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
    // Deactivating ends the account's sessions; only an account below the caller's role changes.
    router.add("PUT", adminPath(QStringLiteral("users/") + id + QStringLiteral("/status")),
               adminRoute(backend, AdminAccess::Admin, [dirs, b = &backend](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   const bool active = boolMember(body, "is_active");
                   Directory& d = dirs->of(caller.tenant);
                   Json* row = userRow(d, request.params.value(0));
                   if (!row)
                       throw HttpError(404, QStringLiteral("user_not_found"), QStringLiteral("No such user."));
                   const auto account = accountOf(*b, caller.tenant, request.params.value(0));
                   // This test comes before the role check so that the caller gets the specific
                   // message. The role check would refuse them as well, since their rank equals
                   // their own, but with a general 403.
                   if (!active && account && account->id == caller.userId)
                       throw HttpError(422, QStringLiteral("self_deactivate"), QStringLiteral("You cannot deactivate yourself."));
                   refuseUnlessLowerRole(caller, account);
                   (*row)["is_active"] = active;
                   dirs->save(caller.tenant);
                   // Sessions are ended only on deactivation and only when an account exists. For
                   // a row without one, the change is just the flag in the directory.
                   if (!active && account)
                       b->sessions().revokeAll(account->id);
                   return Reply::json(Json{{"message", "User status updated"}, {"id", (*row)["id"]}, {"is_active", active}});
               }));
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
                           // Erasing invalidates the loop's iterator, so the handler must return
                           // from inside the loop and not go on to the next element.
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
                       // Lists a user when the buyer spread is on or the seller factor differs
                       // from 1.0. The exact comparison works because a seller percentage of 0 is
                       // stored as 1.0 + 0 / 100, which is exactly 1.0.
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
                   return pagedReply(dirs->of(caller.tenant).preApproved, request);
               }));
    router.add("POST", adminPath(QStringLiteral("pre-approved-emails")),
               adminRoute(backend, AdminAccess::Admin, [dirs, b = &backend](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   const auto emails = body.find("emails");
                   if (emails == body.end() || !emails->is_array() || emails->empty())
                       throw HttpError(400, QStringLiteral("invalid_body"), QStringLiteral("Add at least one e-mail address."));
                   // Each entry names its cohort, null for none.
                   requireKeysOfEach(body, "emails", {"email_id", "cohort"});
                   Directory& d = dirs->of(caller.tenant);
                   // New ids follow the highest one in use: rows 3 and 9 give 10, and an empty
                   // list gives 1. Counting the rows instead could repeat an id.
                   qint64 nextId = 1;
                   for (const Json& row : d.preApproved)
                       nextId = std::max<qint64>(nextId, row.value("id", qint64(0)) + 1);
                   const auto adder = b->store().userById(caller.userId);
                   // New rows are gathered here first and join the directory only after the whole
                   // batch has passed. A bad third address therefore throws with the first two not
                   // added either.
                   Json added = Json::array();
                   for (const Json& entry : *emails) {
                       // An entry that is not an object gives an empty address, which the next
                       // test refuses, so the code below it deals with objects only.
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
                       // A null cohort is stored as an empty string, so "cohort" is text in each
                       // row added here.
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
                   // Only the cohorts belong to the tenant and can change through these calls. The
                   // other four tables are produced afresh from the seed functions for each
                   // request and are not saved in the directory.
                   return Reply::json(Json{{"onboard_source", dirs->of(caller.tenant).cohorts},
                                           {"discount_default_values", seededSpreadDefaults()},
                                            {"email_extra_recipients", seededInvoiceEmailRecipients()},
                                            {"external_api_endpoint", seededExternalApiEndpointGroups()},
                                            {"bnpl_default_restricted_amount", seededBnplDefaultRestrictedAmount()}});
               }));
    router.add("POST", adminPath(QStringLiteral("cohorts")),
               adminRoute(backend, AdminAccess::SuperAdmin, [dirs](Request& request, const Caller& caller) {
                   const QString name = requiredText(parseJsonObject(request), "cohort_name");
                   if (name.contains(QLatin1Char('<')) || name.contains(QLatin1Char('>')))
                       throw HttpError(422, QStringLiteral("invalid_name"), QStringLiteral("A cohort name cannot hold < or >."));
                   Directory& d = dirs->of(caller.tenant);
                   qint64 nextId = 1;
                   // One pass does two jobs: it looks for the name, ignoring case, and finds the
                   // next free id. A duplicate throws before anything is added.
                   for (const Json& row : d.cohorts) {
                       if (jsonString(row, "onboarded_app").compare(name, Qt::CaseInsensitive) == 0)
                           throw HttpError(409, QStringLiteral("duplicate_cohort"), QStringLiteral("That cohort exists."));
                       nextId = std::max<qint64>(nextId, row.value("id", qint64(0)) + 1);
                   }
                   // Both factors start at 1.0, which leaves prices unchanged until the cohort's
                   // spread is set.
                   d.cohorts.push_back(Json{{"id", nextId}, {"onboarded_app", name},
                                            {"buyer_spread_rate", 1.0}, {"seller_spread_rate", 1.0}});
                   dirs->save(caller.tenant);
                   return Reply::json(Json{{"message", QStringLiteral("Added Successfully!")}});
               }));

    // One user's spread, as invoicing prices the lines added to that buyer's orders.
    router.add("GET", adminPath(QStringLiteral("users/") + id + QStringLiteral("/spread")),
               adminRoute(backend, AdminAccess::Admin, [dirs](Request& request, const Caller& caller) {
                   Json* row = userRow(dirs->of(caller.tenant), request.params.value(0));
                   if (!row)
                       throw HttpError(404, QStringLiteral("user_not_found"), QStringLiteral("No such user."));
                   return Reply::json(Json{{"is_buyer_spread", row->value("is_buyer_spread", false)},
                                           {"buyer_spread_rate", row->value("buyer_spread_rate", 1.0)},
                                           {"seller_spread_rate", row->value("seller_spread_rate", 1.0)}});
               }));
    router.add("PUT", adminPath(QStringLiteral("users/") + id + QStringLiteral("/spread")),
               adminRoute(backend, AdminAccess::Admin, [dirs, b = &backend](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   const bool discount = boolMember(body, "is_discount");
                   const bool overridden = boolMember(body, "is_overriden");
                   // Percentages come in and factors are stored. A discount of 5 becomes 1.0 - 5 /
                   // 100 = 0.95, and a seller spread of 3 becomes 1.0 + 3 / 100 = 1.03. With the
                   // discount switched off, the buyer percentage must still be present and in
                   // range, but 1.0 is stored and the reply reports 0.
                   const double buyer = percentMember(body, "discount_percentage");
                   const double seller = percentMember(body, "seller_spread_percentage");
                   Directory& d = dirs->of(caller.tenant);
                   Json* row = userRow(d, request.params.value(0));
                   if (!row)
                       throw HttpError(404, QStringLiteral("user_not_found"), QStringLiteral("No such user."));
                   // Has to run before the row is touched: the row is the live cached copy, so a
                   // refusal after the first assignment would leave a half-made change in memory.
                   refuseHigherRole(caller, accountOf(*b, caller.tenant, request.params.value(0)));
                   (*row)["is_buyer_spread"] = discount;
                   (*row)["buyer_spread_rate"] = discount ? 1.0 - buyer / 100.0 : 1.0;
                   (*row)["seller_spread_rate"] = 1.0 + seller / 100.0;
                   (*row)["is_buyer_spread_overriden"] = overridden;
                   dirs->save(caller.tenant);
                   return Reply::json(Json{{"message", "The user spread data has been updated successfully"},
                                           {"is_buyer_spread", discount},
                                           {"buyer_spread_percentage", discount ? buyer : 0.0},
                                           {"seller_spread_percentage", seller},
                                           {"is_buyer_spread_overriden", overridden}});
               }));

    // Only the members sent change, so two admins editing different fields keep both edits.
    router.add("PUT", adminPath(QStringLiteral("users/") + id),
               adminRoute(backend, AdminAccess::Admin, [dirs, b = &backend](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   Directory& d = dirs->of(caller.tenant);
                   Json* row = userRow(d, request.params.value(0));
                   if (!row)
                       throw HttpError(404, QStringLiteral("user_not_found"), QStringLiteral("No such user."));
                   refuseHigherRole(caller, accountOf(*b, caller.tenant, request.params.value(0)));
                   // The text members a client may edit. Others, such as "id" or the spread rates,
                   // are ignored without an error; the spread has its own call with its own
                   // checks.
                   static const char* const texts[] = {"first_name", "last_name", "company_name", "client_company",
                                                       "email_id", "type", "onboarded_app"};
                   // Accepted values collect here, and the row is changed only after all the
                   // checks have passed. If the company turns out not to be approved, a valid
                   // first name sent with it is not applied either.
                   Json patch = Json::object();
                   for (const char* key : texts) {
                       const auto it = body.find(key);
                       if (it == body.end())
                           continue;
                       // Null is refused because it is not a string. To clear a text, a client
                       // sends an empty string.
                       if (!it->is_string() || hasAngleBrackets(jsonString(body, key)))
                           throw HttpError(422, QStringLiteral("invalid_body"), QStringLiteral("\"%1\" is not valid.").arg(key));
                       patch[key] = *it;
                   }
                   if (const auto it = body.find("is_external_api_company_admin"); it != body.end())
                       patch["is_external_api_company_admin"] = boolMember(body, "is_external_api_company_admin");
                   // A user is filed only under a company the tenant has approved.
                   if (patch.contains("company_name") && !adminCompanyApproved(*b, caller.tenant, jsonString(patch, "company_name")))
                       throw HttpError(422, QStringLiteral("COMPANY_NOT_APPROVED"),
                                       QStringLiteral("The company, \"%1\" does not exist.").arg(jsonString(patch, "company_name").trimmed()));
                   // The type is tested only when it was sent, since a request that leaves it out
                   // keeps the stored one.
                   if (patch.contains("type")) {
                       const QString type = jsonString(patch, "type").toUpper();
                       if (type != QLatin1String("BUYER") && type != QLatin1String("SELLER"))
                           throw HttpError(422, QStringLiteral("invalid_body"), QStringLiteral("\"type\" is not valid."));
                   }
                   // Copies just the collected members, so the rest of the row keeps its values.
                   // An empty patch changes nothing and still gets the success reply.
                   for (auto it = patch.begin(); it != patch.end(); ++it)
                       (*row)[it.key()] = it.value();
                   dirs->save(caller.tenant);
                   return Reply::json(Json{{"message", "User details updated successfully"},
                                           {"onboarded_app", row->value("onboarded_app", "")},
                                           {"is_buyer_spread", row->value("is_buyer_spread", false)},
                                           {"is_buyer_spread_overriden", row->value("is_buyer_spread_overriden", false)}});
               }));

    // Sealed {"email_id", "password"}; the account's sessions end.
    router.add("POST", adminPath(QStringLiteral("users/reset-password")),
               adminRoute(backend, AdminAccess::Admin, [b = &backend](Request& request, const Caller& caller) {
                   const Json body = openBody(request, b->keys(), true);
                   const QString email = jsonString(body, "email_id").trimmed();
                   const QString password = jsonString(body, "password");
                   if (password.size() < 6)
                       throw HttpError(422, QStringLiteral("weak_password"), QStringLiteral("The password needs at least 6 characters."));
                   auto account = b->store().userByEmail(email);
                   // An account in another tenant gets the same 404 as an unknown address, so the
                   // reply does not tell an admin that the address is in use elsewhere.
                   if (!account || account->tenant != caller.tenant)
                       throw HttpError(404, QStringLiteral("user_not_found"), QStringLiteral("No account uses this e-mail."));
                   refuseUnlessLowerRole(caller, account);
                   // The new hash is stored before the sessions are ended. In the other order,
                   // someone could sign in with the old password between the two steps and keep
                   // that session.
                   b->store().setPassword(account->id, hashPassword(password));
                   b->sessions().revokeAll(account->id);
                   deliverAccountMail(*b, account->email, QStringLiteral("password reset by an admin"));
                   return Reply::json(Json{{"message", "Password reset"}});
               }));

    // Sealed account fields; the new account's e-mail goes to the outbox.
    router.add("POST", adminPath(QStringLiteral("onboard/user")),
               adminRoute(backend, AdminAccess::Admin, [dirs, b = &backend](Request& request, const Caller& caller) {
                   const Json body = openBody(request, b->keys(), true);
                   requireAccountFields(body);
                   const QString password = jsonString(body, "password");
                   // Checked with the other input, before createAccount, because that call writes
                   // to the store straight away and nothing here would take the account back.
                   if (password.size() < 6)
                       throw HttpError(422, QStringLiteral("weak_password"), QStringLiteral("The password needs at least 6 characters."));
                   Directory& d = dirs->of(caller.tenant);
                   const QString email = jsonString(body, "email_id").trimmed();
                   refuseTakenEmail(*b, d, email);
                   createAccount(*b, d, caller.tenant, body, password);
                   // createAccount has added the row in memory only; this puts it in the store
                   // next to the account.
                   dirs->save(caller.tenant);
                   deliverAccountMail(*b, email, QStringLiteral("account created"));
                   // The reply is a bare JSON string, whereas approving a sign-up wraps the same
                   // text in an object under "message". Clients of the two calls read them
                   // differently.
                   return Reply::json(Json("User Created"));
               }));

    // A pending sign-up becomes an account; it sets its password through the reset-password mail.
    router.add("POST", adminPath(QStringLiteral("onboard/approve")),
               adminRoute(backend, AdminAccess::Admin, [dirs, b = &backend](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   // The account is built from the fields in the request and not from the stored
                   // sign-up, which is used only for its id. An admin can thus correct a name or
                   // address while approving.
                   requireAccountFields(body);
                   const QString signUp = requiredText(body, "id");
                   Directory& d = dirs->of(caller.tenant);
                   // The end iterator stands for "not found" until a sign-up matches.
                   auto pending = d.pending.end();
                   for (auto it = d.pending.begin(); it != d.pending.end(); ++it) {
                       if (jsonString(*it, "id") == signUp)
                           pending = it;
                   }
                   if (pending == d.pending.end())
                       throw HttpError(404, QStringLiteral("signup_not_found"), QStringLiteral("No such sign-up."));
                   const QString email = jsonString(body, "email_id").trimmed();
                   refuseTakenEmail(*b, d, email);
                   // The random password is neither returned nor mailed, so nobody knows it and
                   // the account cannot be entered until a password is set.
                   createAccount(*b, d, caller.tenant, body, randomToken(24));
                   // The sign-up is removed only once the account exists, so a taken address
                   // leaves it pending. The iterator is still good here because createAccount
                   // appends to d.users and leaves d.pending alone.
                   d.pending.erase(pending);
                   dirs->save(caller.tenant);
                   deliverAccountMail(*b, email, QStringLiteral("sign-up approved"));
                   return Reply::json(Json{{"message", "User Created"}});
               }));

    // Whether an address may receive mail: not for ".invalid" domains.
    router.add("POST", QStringLiteral("/functions/v1/user/check-email"),
               adminRoute(backend, AdminAccess::Admin, [](Request& request, const Caller&) {
                   const QString email = requiredText(parseJsonObject(request), "email").trimmed().toLower();
                   return Reply::json(Json(looksLikeEmail(email) && !email.endsWith(QLatin1String(".invalid"))));
               }));

    router.add("PUT", adminPath(QStringLiteral("cohorts/") + id + QStringLiteral("/spread")),
               adminRoute(backend, AdminAccess::SuperAdmin, [dirs](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   const bool discount = boolMember(body, "is_discount");
                   const double buyer = percentMember(body, "discount_percentage");
                   const double seller = percentMember(body, "seller_spread_percentage");
                   Directory& d = dirs->of(caller.tenant);
                   // Cohort ids are numbers in the row and text in the path, so they are compared
                   // as text, as in userRow. The loop returns at the match, and reaching its end
                   // means there is no such cohort.
                   for (Json& row : d.cohorts) {
                       if (jsonToText(row.value("id", Json())) != request.params.value(0))
                           continue;
                       // Same conversion as for a single user: a discount of 10 is stored as 0.9
                       // and a seller spread of 4 as 1.04. Only the cohort row changes; the users'
                       // own rates stay as they are.
                       row["buyer_spread_rate"] = discount ? 1.0 - buyer / 100.0 : 1.0;
                       row["seller_spread_rate"] = 1.0 + seller / 100.0;
                       dirs->save(caller.tenant);
                       return Reply::json(Json{{"message", "Cohort spread details updated successfully"}});
                   }
                   throw HttpError(404, QStringLiteral("cohort_not_found"), QStringLiteral("No such cohort."));
               }));
    // The verification status of an address applies in every tenant: super admins only.
    router.add("GET", adminPath(QStringLiteral("email-verification-status")),
               adminRoute(backend, AdminAccess::Admin, [b = &backend](Request& request, const Caller&) {
                   // Full decoding turns "%40" back into "@". Trimming and lower-casing must match
                   // what the PUT call does to the address, because the result is part of the meta
                   // key and a difference would miss the stored status.
                   const QString email =
                       request.query.queryItemValue(QStringLiteral("email_id"), QUrl::FullyDecoded).trimmed().toLower();
                   if (email.isEmpty())
                       throw HttpError(400, QStringLiteral("invalid_query"), QStringLiteral("\"email_id\" is required."));
                   const auto stored = b->store().metaJson(QStringLiteral("email_verification:") + email);
                   // An address with no stored status is a normal answer, not a 404: the reply
                   // repeats the address with a null status.
                   if (!stored || !stored->is_object())
                       return Reply::json(Json{{"email_id", email}, {"status", nullptr}});
                   return Reply::json(*stored);
               }));
    router.add("PUT", adminPath(QStringLiteral("email-verification-status")),
               adminRoute(backend, AdminAccess::Admin, [b = &backend](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   const QString email = requiredText(body, "email_id").trimmed().toLower();
                   const QString status = requiredText(body, "status");
                   // The comparison is exact, so "Valid" with a capital is refused and the stored
                   // statuses keep one spelling.
                   if (status != QLatin1String("valid") && status != QLatin1String("invalid"))
                       throw HttpError(422, QStringLiteral("invalid_status"), QStringLiteral("The status must be valid or invalid."));
                   const QString key = QStringLiteral("email_verification:") + email;
                   // Must be read before setMeta. Afterwards the key would exist in either case
                   // and the reply would say "updated" even for a new address.
                   const bool existed = !b->store().meta(key).isEmpty();
                   const auto adder = b->store().userById(caller.userId);
                   const Json row{{"email_id", email}, {"status", status},
                                  {"source", adder ? adder->email : QStringLiteral("admin")},
                                  {"updated_at", QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}};
                   b->store().setMeta(key, QString::fromUtf8(dumpJson(row)));
                   // "action" is added to a copy, so it appears in the reply but not in the stored
                   // row.
                   Json reply = row;
                   reply["action"] = existed ? "updated" : "inserted";
                   return Reply::json(reply);
               }));
}

} // namespace ferrolyn::devbackend
