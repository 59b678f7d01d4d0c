// Terms credit (buy now, pay later) of the admin console.
//
// An applicant is either a buyer who signs in, whose terms block lives in the
// buyer's settings (every change is echoed to the buyer as
// "updateBuyerPayment", so the buyer's payments page follows at once), or
// one of the tenant's seeded applicants kept in the meta table. Decisions
// are taken only on undecided applications, an approval needs available
// credit above 0, the account status changes only on approved ones, a
// restricted account needs a positive amount, and a credit change a
// positive amount and a reason. Limit requests of the signing-in buyers are
// taken from their settings when listed; a decided request cannot be decided
// again.

#include "server/admin_guard.h"
#include "server/backend.h"
#include "server/buyer_settings_store.h"

#include "seed/admin_bnpl_seed.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace ferrolyn::devbackend {

namespace admin_bnpl_detail {

// The tenant is appended to each of these prefixes, which keeps the lists of different tenants
// apart.
const QString kApplicantsPrefix = QStringLiteral("bnpl_applicants:");
const QString kRequestsPrefix = QStringLiteral("bnpl_limit_requests:");
const QString kCreditChangesPrefix = QStringLiteral("bnpl_credit_changes:");

// Whole amounts go out as JSON integers: 1500.0 becomes 1500, 12.5 stays a double. The bound keeps
// the cast within qint64 and excludes infinity, which equals its own trunc.
Json amountJson(double value)
{
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return Json(static_cast<qint64>(value));
    return Json(value);
}

// A missing, null or non-numeric field reads as 0, so callers cannot tell "absent" from "zero".
double amountOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : 0;
}

// Null, a number or a missing field reads as an empty text.
QString textOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? fromStd(it->get<std::string>()) : QString();
}

// One shape for both kinds of applicant, so the handlers need not tell them apart. They change
// `bnpl` on a copy and hand it to save(); `person` serves display and search and is not written
// back.
struct Applicant {
    qint64 userId = 0;
    Json person = Json::object(); // first_name, last_name, company_name, client_company
    Json bnpl = Json::object();
    // Tells save() where the block belongs: the buyer's settings when true, the tenant's seeded
    // list otherwise.
    bool signsIn = false;
};

// Seeds the tenant's list on first use, while nothing is stored under its key; from then on the
// stored rows count, with the decisions saved in them.
Json seededApplicants(Backend& backend, const QString& tenant)
{
    const QString key = kApplicantsPrefix + tenant;
    if (backend.store().meta(key).isEmpty())
        setMetaJson(backend, key, seededBnplApplicants());
    return metaJson(backend, key, Json::array());
}

// The signing-in buyers with a terms block, then the seeded applicants.
std::vector<Applicant> applicantsOf(Backend& backend, const QString& tenant)
{
    std::vector<Applicant> out;
    for (const UserRow& user : backend.store().users()) {
        // The store's users may belong to any tenant; without this test an admin would see buyers
        // of others.
        if (user.kind != QLatin1String("buyer") || user.tenant != tenant)
            continue;
        const Json stored = buyer_settings_detail::storedSettings(backend, user.id);
        const Json payments = stored.value("payments", Json::object());
        const Json bnpl = payments.is_object() ? payments.value("bnpl_settings", Json()) : Json();
        // A buyer without a terms block is no applicant: absent from the lists, and a 404 in
        // applicantOf.
        if (!bnpl.is_object())
            continue;
        Applicant a;
        a.userId = user.id;
        a.signsIn = true;
        a.bnpl = bnpl;
        const Json& record = user.user;
        a.person = Json{{"first_name", record.value("first_name", std::string())},
                        {"last_name", record.value("last_name", std::string())},
                        {"company_name", record.value("company_name", std::string())},
                        {"client_company", nullptr}};
        out.push_back(std::move(a));
    }
    // A fixed order keeps rows from moving between pages from one request to the next. The seeded
    // rows follow in stored order and are not sorted in.
    std::sort(out.begin(), out.end(), [](const Applicant& a, const Applicant& b) { return a.userId < b.userId; });
    for (const Json& row : seededApplicants(backend, tenant)) {
        Applicant a;
        a.userId = row.value("user_id", qint64(0));
        a.bnpl = row.value("bnpl", Json::object());
        a.person = Json{{"first_name", row.value("first_name", Json(""))},
                        {"last_name", row.value("last_name", Json(""))},
                        {"company_name", row.value("company_name", Json(""))},
                        {"client_company", row.value("client_company", Json(nullptr))}};
        out.push_back(std::move(a));
    }
    return out;
}

// Returns a copy, so a change is lost unless it goes through save(). Should an id occur in both
// groups, the signing-in buyer wins, as those come first in the list.
Applicant applicantOf(Backend& backend, const QString& tenant, qint64 userId)
{
    for (Applicant& a : applicantsOf(backend, tenant))
        if (a.userId == userId)
            return a;
    throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No terms application for this user."));
}

// Writes back the terms block alone. For a buyer the settings are read again and only
// "bnpl_settings" is replaced, so the other settings survive.
void save(Backend& backend, const QString& tenant, const Applicant& a)
{
    if (a.signsIn) {
        Json stored = buyer_settings_detail::storedSettings(backend, a.userId);
        Json payments = stored.value("payments", Json::object());
        if (!payments.is_object())
            payments = Json::object();
        payments["bnpl_settings"] = a.bnpl;
        stored["payments"] = payments;
        buyer_settings_detail::setStoredSettings(backend, a.userId, stored);
        // The caller at hand is the admin, so the echo gets a Caller built for the buyer. It goes
        // out after the store is written, so that a buyer's page reloading on it finds the new
        // state.
        Caller buyer;
        buyer.userId = a.userId;
        buyer.kind = QStringLiteral("buyer");
        buyer.role = QStringLiteral("user");
        buyer.tenant = tenant;
        buyer_settings_detail::echo(backend, buyer, QStringLiteral("updateBuyerPayment"));
        return;
    }
    Json rows = seededApplicants(backend, tenant);
    for (Json& row : rows)
        if (row.value("user_id", qint64(0)) == a.userId)
            row["bnpl"] = a.bnpl;
    setMetaJson(backend, kApplicantsPrefix + tenant, rows);
}

// A block without a status gives an empty text, which counts neither as undecided nor as approved.
QString statusOf(const Applicant& a)
{
    return textOf(a.bnpl, "bnpl_status").trimmed();
}

bool undecided(const Applicant& a)
{
    return statusOf(a) == QLatin1String("PENDING");
}

// Defined by exclusion: "APPROVED", "ON HOLD", "RESTRICTED" and whatever other text is stored
// count as approved. A new status that is not an approval must be excluded here.
bool approved(const Applicant& a)
{
    const QString s = statusOf(a);
    return !s.isEmpty() && s != QLatin1String("PENDING") && s != QLatin1String("REJECTED");
}

// "APPROVED" is an enabled account.
QString accountStatusOf(const Applicant& a)
{
    // Pending, rejected and blank applications have no account status; callers get an empty text.
    if (!approved(a))
        return {};
    const QString s = statusOf(a);
    return s == QLatin1String("APPROVED") ? QStringLiteral("ENABLED") : s;
}

// `limit` is the new total, not an addition. What is already used comes off it, down to 0: with
// 300 outstanding, a limit of 1000 leaves 700 available and a limit of 200 leaves 0. The
// outstanding amount itself stays.
void setCredit(Json& bnpl, double limit)
{
    const double outstanding = amountOf(bnpl, "mardex_outstanding_credit_limit");
    bnpl["mardex_credit_limit"] = amountJson(limit);
    bnpl["mardex_available_credit_limit"] = amountJson(std::max(0.0, limit - outstanding));
}

Json rowOf(const Applicant& a)
{
    Json row = a.person;
    row["user_id"] = a.userId;
    row["requested_credit_limit"] = amountJson(amountOf(a.bnpl, "requested_credit_limit"));
    row["mardex_credit_limit"] = amountJson(amountOf(a.bnpl, "mardex_credit_limit"));
    row["mardex_available_credit_limit"] = amountJson(amountOf(a.bnpl, "mardex_available_credit_limit"));
    // Three states: null while pending, 1 when approved, 0 when rejected or without a status.
    row["is_approved"] = undecided(a) ? Json(nullptr) : Json(approved(a) ? 1 : 0);
    // Despite its key this carries the account status: a stored "APPROVED" goes out as "ENABLED",
    // a pending or rejected one as an empty text.
    row["bnpl_status"] = toStd(accountStatusOf(a));
    const Json restricted = a.bnpl.value("max_restricted_amount", Json(nullptr));
    row["max_restricted_amount"] = restricted.is_number() ? restricted : Json(nullptr);
    return row;
}

// The needle must lie within a single field: "lee" finds Ann Lee, "ann lee" does not when the
// names are stored apart. A null client_company reads as empty and matches no needle.
bool matches(const Json& person, const QString& needle)
{
    if (needle.isEmpty())
        return true;
    for (const char* key : {"first_name", "last_name", "company_name", "client_company"})
        if (textOf(person, key).contains(needle, Qt::CaseInsensitive))
            return true;
    return false;
}

// Expects rows already filtered, so "total" counts the matches. Page 2 at limit 20 starts at index
// 20; a page past the end gives no items. The factors are widened before the multiplication, so a
// large page number does not overflow int.
Reply pageReply(const Request& request, const std::vector<Json>& rows)
{
    const auto [page, limit] = requiredPaging(request, 1000);
    Json items = Json::array();
    for (std::size_t i = std::size_t(page - 1) * std::size_t(limit); i < rows.size() && items.size() < std::size_t(limit); ++i)
        items.push_back(rows[i]);
    return Reply::json(Json{{"items", items}, {"pagination", {{"total", rows.size()}, {"limit", limit}, {"page", page}}}});
}

QString needleOf(const Request& request)
{
    return request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
}

// Takes 42 as well as "42". Text that is not a number turns into 0 and is refused with the
// missing, zero and negative ids; so is 42.0, which is not a JSON integer.
qint64 userIdOf(const Json& body)
{
    const Json id = body.value("user_id", Json());
    qint64 value = 0;
    if (id.is_number_integer())
        value = id.get<qint64>();
    else if (id.is_string())
        value = fromStd(id.get<std::string>()).toLongLong();
    if (value <= 0)
        throw validationFailed(QStringLiteral("user_id must name a user."));
    return value;
}

// Empty for a missing field, a text such as "100", zero and negative numbers, so each caller can
// throw its own message.
std::optional<double> positiveAmount(const Json& body, const char* key)
{
    const Json v = body.value(key, Json());
    if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() <= 0)
        return std::nullopt;
    return v.get<double>();
}

// ---- applications ----

Reply listApplications(Backend& backend, Request& request, const Caller& caller)
{
    const QString needle = needleOf(request);
    std::vector<Json> rows;
    for (const Applicant& a : applicantsOf(backend, caller.tenant))
        if (matches(a.person, needle))
            rows.push_back(rowOf(a));
    return pageReply(request, rows);
}

Reply snapshot(Backend& backend, Request& request, const Caller& caller)
{
    const Applicant a = applicantOf(backend, caller.tenant, request.params.value(0).toLongLong());
    const QString account = accountStatusOf(a);
    // An approved account shows its account status; otherwise the application's own status is
    // shown, such as PENDING or REJECTED.
    return Reply::json(Json{{"balance_credit_limit", amountJson(amountOf(a.bnpl, "mardex_credit_limit"))},
                            {"balance_available_credit_limit", amountJson(amountOf(a.bnpl, "mardex_available_credit_limit"))},
                            {"outstanding_amount", amountJson(amountOf(a.bnpl, "mardex_outstanding_credit_limit"))},
                            {"status", toStd(account.isEmpty() ? statusOf(a) : account)}});
}

// Takes PENDING to APPROVED or REJECTED, once: afterwards undecided() is false and a second call
// ends in the conflict. The checks come before save(), so a refused call leaves the store as it
// was.
Reply decide(Backend& backend, Request& request, const Caller& caller)
{
    const Json body = parseJsonObject(request);
    Applicant a = applicantOf(backend, caller.tenant, userIdOf(body));
    const Json decision = body.value("is_approved", Json());
    // The integers 1 and 0 are meant here; true and false are refused, the reverse of
    // decideRequest.
    if (!decision.is_number_integer() || (decision.get<qint64>() != 0 && decision.get<qint64>() != 1))
        throw validationFailed(QStringLiteral("is_approved must be 1 or 0."));
    if (!undecided(a))
        throw conflictError(QStringLiteral("This application has already been decided."));
    if (decision.get<qint64>() == 1) {
        // Credit is not set by the approval itself. An applicant without any needs editCredit
        // first, which therefore works on pending applications too. A rejection skips this check.
        if (amountOf(a.bnpl, "mardex_available_credit_limit") <= 0)
            throw validationFailed(QStringLiteral("An approval needs available credit above 0. Set the credit amount first."));
        a.bnpl["bnpl_status"] = "APPROVED";
        a.bnpl["credit_status"] = "Active";
        // An outstanding amount already on record is kept; only a missing one starts at 0.
        if (!a.bnpl.contains("mardex_outstanding_credit_limit"))
            a.bnpl["mardex_outstanding_credit_limit"] = 0;
        a.bnpl["max_restricted_amount"] = nullptr;
    } else {
        a.bnpl["bnpl_status"] = "REJECTED";
        a.bnpl["credit_status"] = nullptr;
    }
    save(backend, caller.tenant, a);
    return Reply::json(Json(decision.get<qint64>() == 1 ? "The application is approved." : "The application is rejected."));
}

// Moves an approved account between its three states, in any direction and as often as wanted.
// Pending and rejected applications end in the conflict.
Reply setStatus(Backend& backend, Request& request, const Caller& caller)
{
    const Json body = parseJsonObject(request);
    Applicant a = applicantOf(backend, caller.tenant, userIdOf(body));
    const QString status = textOf(body, "status");
    if (status != QLatin1String("ENABLED") && status != QLatin1String("ON HOLD") && status != QLatin1String("RESTRICTED"))
        throw validationFailed(QStringLiteral("status must be ENABLED, ON HOLD or RESTRICTED."));
    if (!approved(a))
        throw conflictError(QStringLiteral("Only an approved account has a status."));
    if (status == QLatin1String("RESTRICTED")) {
        const std::optional<double> amount = positiveAmount(body, "restricted_amount");
        if (!amount)
            throw validationFailed(QStringLiteral("A restricted account needs a restrict amount above 0."));
        a.bnpl["max_restricted_amount"] = amountJson(*amount);
        a.bnpl["bnpl_status"] = "RESTRICTED";
    } else {
        // Leaving RESTRICTED drops the old amount; otherwise rowOf would still report it for an
        // enabled account.
        a.bnpl["max_restricted_amount"] = nullptr;
        // The reverse of accountStatusOf: ENABLED is stored as "APPROVED", so both names stand for
        // one state.
        a.bnpl["bnpl_status"] = status == QLatin1String("ENABLED") ? "APPROVED" : "ON HOLD";
    }
    save(backend, caller.tenant, a);
    return Reply::json(Json(toStd(QStringLiteral("The account is now %1.").arg(status.toLower()))));
}

Reply editCredit(Backend& backend, Request& request, const Caller& caller)
{
    const Json body = parseJsonObject(request);
    Applicant a = applicantOf(backend, caller.tenant, userIdOf(body));
    const std::optional<double> amount = positiveAmount(body, "mardex_credit_amount");
    if (!amount)
        throw validationFailed(QStringLiteral("The credit amount must be a number above 0."));
    // Trimmed first, so a reason made of blanks is refused too.
    const QString reason = textOf(body, "reason").trimmed();
    if (reason.isEmpty())
        throw validationFailed(QStringLiteral("Enter a reason for the change."));
    // The amount replaces the limit: 500 sent for an account with 2000 leaves a limit of 500.
    setCredit(a.bnpl, *amount);
    save(backend, caller.tenant, a);
    // Logged after the save, so refused changes leave no entry. "user_id" is the applicant, "by"
    // the admin who made the change, and "amount" the new limit, not the difference.
    Json changes = metaJson(backend, kCreditChangesPrefix + caller.tenant, Json::array());
    changes.push_back(Json{{"user_id", a.userId},
                           {"amount", amountJson(*amount)},
                           {"reason", toStd(reason)},
                           {"by", caller.userId},
                           {"at", toStd(QDateTime::currentDateTimeUtc().toString(Qt::ISODate))}});
    setMetaJson(backend, kCreditChangesPrefix + caller.tenant, changes);
    return Reply::json(Json("The credit amount is updated."));
}

// ---- limit increases ----

// The stored requests, with the signing-in buyers' open requests added and
// their withdrawn ones marked.
Json requestsOf(Backend& backend, const QString& tenant, const std::vector<Applicant>& applicants)
{
    const QString key = kRequestsPrefix + tenant;
    if (backend.store().meta(key).isEmpty())
        setMetaJson(backend, key, seededBnplLimitRequests());
    Json rows = metaJson(backend, key, Json::array());
    bool changed = false;
    for (const Applicant& a : applicants) {
        if (!a.signsIn)
            continue;
        // A number in the buyer's block means the buyer is asking; null or no entry means there is
        // no open wish.
        const Json asked = a.bnpl.value("credit_increase_request", Json());
        // Points into `rows`, where push_back may move the elements. It holds because a row is
        // added only when `open` is null, and the pointer starts afresh for each applicant.
        Json* open = nullptr;
        int count = 0;
        for (Json& r : rows) {
            if (r.value("user_id", qint64(0)) != a.userId)
                continue;
            // Counts closed requests as well, so a new id does not repeat an earlier one: a buyer
            // with id 7 and two past requests gets "lir-7-3".
            ++count;
            if (textOf(r, "status").toLower() == QLatin1String("pending"))
                open = &r;
        }
        // Adds a row only when none is pending, so listing again does not pile up copies of one
        // wish.
        if (asked.is_number() && !open) {
            rows.push_back(Json{{"id", toStd(QStringLiteral("lir-%1-%2").arg(a.userId).arg(count + 1))},
                                {"user_id", a.userId},
                                {"requested_increase_credit", asked},
                                {"status", "pending"}});
            changed = true;
        } else if (!asked.is_number() && open) {
            (*open)["status"] = "withdrawn";
            changed = true;
        }
    }
    // Listing without news from the buyers writes nothing.
    if (changed)
        setMetaJson(backend, key, rows);
    return rows;
}

Reply listRequests(Backend& backend, Request& request, const Caller& caller)
{
    const std::vector<Applicant> applicants = applicantsOf(backend, caller.tenant);
    // The same applicants serve the sync and the lookup below, so both see one state of the
    // buyers' settings.
    const Json requests = requestsOf(backend, caller.tenant, applicants);
    const QString needle = needleOf(request);
    std::vector<Json> rows;
    for (const Json& r : requests) {
        const qint64 userId = r.value("user_id", qint64(0));
        const auto a = std::find_if(applicants.begin(), applicants.end(), [userId](const Applicant& x) { return x.userId == userId; });
        // A request whose user is no longer an applicant of this tenant is left out, as there is
        // no name or credit to show for it.
        if (a == applicants.end() || !matches(a->person, needle))
            continue;
        Json row = a->person;
        row["user_id"] = userId;
        row["requested_increase_credit"] = r.value("requested_increase_credit", Json(0));
        row["mardex_credit_limit"] = amountJson(amountOf(a->bnpl, "mardex_credit_limit"));
        row["mardex_available_credit_limit"] = amountJson(amountOf(a->bnpl, "mardex_available_credit_limit"));
        row["user_request_increase_credit_id"] = r.value("id", Json(""));
        row["status"] = r.value("status", Json(nullptr));
        rows.push_back(std::move(row));
    }
    return pageReply(request, rows);
}

// Syncs with the buyers' settings before it looks the request up, so one withdrawn since the admin
// loaded the list is already "withdrawn" and ends in the conflict instead of being approved.
Reply decideRequest(Backend& backend, Request& request, const Caller& caller)
{
    const Json body = parseJsonObject(request);
    const qint64 userId = userIdOf(body);
    const Json decision = body.value("is_approved", Json());
    if (!decision.is_boolean())
        throw validationFailed(QStringLiteral("is_approved must be true or false."));
    const QString id = textOf(body, "user_request_increase_credit_id");
    const std::vector<Applicant> applicants = applicantsOf(backend, caller.tenant);
    Json rows = requestsOf(backend, caller.tenant, applicants);
    Json* found = nullptr;
    // The id alone is not enough: it must belong to the user named in the body. `found` points
    // into `rows`, so nothing may be added to `rows` until the status is written.
    for (Json& r : rows)
        if (textOf(r, "id") == id && r.value("user_id", qint64(0)) == userId)
            found = &r;
    if (!found)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such limit request for this user."));
    if (textOf(*found, "status").toLower() != QLatin1String("pending"))
        throw conflictError(QStringLiteral("This request has already been decided."));
    Applicant a = applicantOf(backend, caller.tenant, userId);
    if (decision.get<bool>()) {
        // Only an approval needs an approved account; a rejection goes through whatever the
        // account's state.
        if (!approved(a))
            throw conflictError(QStringLiteral("Only an approved account can get a higher limit."));
        // The requested number becomes the whole limit: a request for 5000 on a limit of 3000
        // gives 5000.
        setCredit(a.bnpl, amountOf(*found, "requested_increase_credit"));
    }
    (*found)["status"] = decision.get<bool>() ? "approved" : "rejected";
    // Takes the wish out of the buyer's block. Left in, the next requestsOf would find a number
    // without a pending row and open the decided request again under a new id.
    a.bnpl.erase("credit_increase_request");
    setMetaJson(backend, kRequestsPrefix + caller.tenant, rows);
    save(backend, caller.tenant, a);
    return Reply::json(Json(decision.get<bool>() ? "The limit increase is approved." : "The limit increase is rejected."));
}

} // namespace admin_bnpl_detail

void addAdminBnplRoutes(Router& router, Backend& backend)
{
    using namespace admin_bnpl_detail;
    // The handlers run long after this function returns, so they hold a pointer to the backend,
    // which must outlive the router.
    Backend* b = &backend;
    // Puts the same Admin check around each handler, so a route added through it cannot miss the
    // check.
    const auto admin = [b](Reply (*handler)(Backend&, Request&, const Caller&)) {
        return adminRoute(*b, AdminAccess::Admin, [b, handler](Request& r, const Caller& c) { return handler(*b, r, c); });
    };
    router.add("GET", adminPath(QStringLiteral("bnpl")), admin(&listApplications));
    // Digits only, so words such as "action" or "status" are not taken for a user id.
    router.add("GET", adminPath(QStringLiteral("bnpl/([0-9]+)")), admin(&snapshot));
    router.add("POST", adminPath(QStringLiteral("bnpl/action")), admin(&decide));
    router.add("POST", adminPath(QStringLiteral("bnpl/status")), admin(&setStatus));
    router.add("POST", adminPath(QStringLiteral("bnpl/credit-limit")), admin(&editCredit));
    router.add("GET", adminPath(QStringLiteral("bnpl/increase/credit-requests")), admin(&listRequests));
    router.add("POST", adminPath(QStringLiteral("bnpl/increase/credit-requests/action")), admin(&decideRequest));
}

} // namespace ferrolyn::devbackend
