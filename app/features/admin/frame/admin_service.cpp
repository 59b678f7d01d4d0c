/*
 * Reads rows out of JSON replies and sends the admin changes. List reads fetch through getJson or
 * getAllPages, then objectRows or readRows hands each object element to the row type's fromJson,
 * which picks its members with the small helpers on top of memberOf. Those helpers differ in
 * strictness: some throw on a wrong kind, others fall back quietly, and one throw fails the whole
 * list. Changes build their request first and pass it to adminMutation, except
 * addPreApprovedEmails, which does the same steps itself because it needs more of the refusal than
 * its message. The service holds no state but its client.
 */
#include "features/admin/frame/admin_service.h"

#include "core/network/http_client.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/utils/number_text.h"

#include <QRegularExpression>
#include <QSet>

#include <functional>
#include <stdexcept>

namespace ferrolyn {

namespace admin_service_detail {

// Being noreturn, it lets a helper check the kind, call this, and read the value on the next line
// without an else branch. The key goes into the text, as in: admin row: "email_id" has the wrong
// kind.
[[noreturn]] void wrongKind(const char* key)
{
    throw std::runtime_error(std::string("admin row: \"") + key + "\" has the wrong kind");
}

// Treats an absent member and a JSON null alike, so the helpers below need a single null check.
// The pointer leads into `row` and is valid only while that object lives unchanged; callers that
// fetch a reply must keep it in a local first.
const Json* memberOf(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return nullptr;
    return &*it;
}

// Absent or null gives an empty text, but a number or another kind throws. Use optionalTextOf
// where a missing text must stay distinguishable from an empty one.
QString textOf(const Json& row, const char* key)
{
    const Json* v = memberOf(row, key);
    if (!v)
        return QString();
    if (!v->is_string())
        wrongKind(key);
    return fromStd(v->get<std::string>());
}

std::optional<QString> optionalTextOf(const Json& row, const char* key)
{
    if (!memberOf(row, key))
        return std::nullopt;
    return textOf(row, key);
}

// Accepts a member of another kind than text too, which suits ids that may come as a number or as
// a string. It does not go through wrongKind.
QString anyTextOf(const Json& row, const char* key)
{
    const Json* v = memberOf(row, key);
    return v ? jsonToText(*v) : QString();
}

bool flagOf(const Json& row, const char* key, bool fallback)
{
    const Json* v = memberOf(row, key);
    if (!v)
        return fallback;
    if (!v->is_boolean())
        wrongKind(key);
    return v->get<bool>();
}

// Unlike flagOf it does not throw: the text "true", the number 1, null and a missing member all
// count as false.
bool exactlyTrue(const Json& row, const char* key)
{
    const Json* v = memberOf(row, key);
    return v && v->is_boolean() && v->get<bool>();
}

// Integers pass as well as fractions, so a rate sent as 1 reads as 1.0. A numeric text such as
// "0.9" throws.
std::optional<double> realOf(const Json& row, const char* key)
{
    const Json* v = memberOf(row, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        wrongKind(key);
    return v->get<double>();
}

// A missing, non-text or unparsable time does not fail the row: it becomes local midnight on the
// first day of the year 2000. The result is therefore a valid QDateTime even without a usable
// value, and that placeholder is not a real creation time.
QDateTime createdOf(const Json& row, const char* key)
{
    const Json* v = memberOf(row, key);
    if (v && v->is_string()) {
        if (auto parsed = parseIsoDateTime(fromStd(v->get<std::string>())))
            return *parsed;
    }
    return QDateTime(QDate(2000, 1, 1), QTime(0, 0));
}

// Each object of `list` read as a Row; other elements are skipped.
template <typename Row, typename List>
std::vector<Row> objectRows(const List& list)
{
    std::vector<Row> out;
    out.reserve(list.size());
    for (const Json& element : list) {
        if (element.is_object())
            out.push_back(Row::fromJson(element));
    }
    return out;
}

// A reply that is not a list yields no rows instead of an error, so callers cannot tell it from an
// empty list.
template <typename Row>
std::vector<Row> readRows(const Json& list)
{
    return list.is_array() ? objectRows<Row>(list) : std::vector<Row>{};
}

// The reply's "message" text, else `fallback`.
QString messageOr(const Json& reply, const QString& fallback)
{
    if (reply.is_object()) {
        const auto it = reply.find("message");
        if (it != reply.end() && it->is_string())
            return fromStd(it->get<std::string>());
    }
    return fallback;
}

// Lets callers look members up without checking the reply's kind: null, a list or a bare text
// becomes an object without members.
Json objectOrEmpty(const Json& reply)
{
    return reply.is_object() ? reply : Json::object();
}

} // namespace admin_service_detail

using namespace admin_service_detail;

qint64 adminCountOf(const Json* value)
{
    if (!value)
        return 0;
    if (value->is_number_integer())
        return value->get<qint64>();
    if (value->is_number_float()) {
        const double v = value->get<double>();
        return std::isfinite(v) ? qint64(std::trunc(v)) : 0;
    }
    if (value->is_string()) {
        static const QRegularExpression integer(QStringLiteral("^[+-]?\\d+$"));
        const QString text = fromStd(value->get<std::string>()).trimmed();
        if (!integer.match(text).hasMatch())
            return 0;
        bool ok = false;
        // The pattern does not bound the length, so a text of digits too large for 64 bits still
        // gets here; `ok` is then false and the count is 0.
        const qint64 v = text.toLongLong(&ok);
        return ok ? v : 0;
    }
    return 0;
}

// Letter case does not matter, and whatever is not the text "seller" counts as a buyer, including
// a value that is not text. A new user type would thus show up as Buyer until it is handled here.
AdminUserType adminUserTypeOf(const Json& value)
{
    if (value.is_string() && fromStd(value.get<std::string>()).toUpper() == QLatin1String("SELLER"))
        return AdminUserType::Seller;
    return AdminUserType::Buyer;
}

QString adminUserTypeWire(AdminUserType type)
{
    return type == AdminUserType::Seller ? QStringLiteral("SELLER") : QStringLiteral("BUYER");
}

AdminUserListItem AdminUserListItem::fromJson(const Json& row)
{
    AdminUserListItem u;
    u.id = anyTextOf(row, "id");
    u.firstName = textOf(row, "first_name");
    u.lastName = textOf(row, "last_name");
    u.email = textOf(row, "email_id");
    u.companyName = textOf(row, "company_name");
    u.clientCompany = textOf(row, "client_company");
    u.created = createdOf(row, "created_at");
    const Json* type = memberOf(row, "type");
    u.type = type ? adminUserTypeOf(*type) : AdminUserType::Buyer;
    // The choice depends on "onboarded_app" being present, not on its being filled: an empty text
    // there still wins over "onboard_source".
    u.onboardSource = memberOf(row, "onboarded_app") ? textOf(row, "onboarded_app") : textOf(row, "onboard_source");
    u.isExternalApiCompanyAdmin = flagOf(row, "is_external_api_company_admin", false);
    u.isSalesTaxExempt = flagOf(row, "is_sales_tax_exempt", false);
    u.isActive = flagOf(row, "is_active", true);
    u.isSpreadApplied = flagOf(row, "is_buyer_spread", false);
    const auto buyerRate = realOf(row, "buyer_spread_rate");
    const auto sellerRate = realOf(row, "seller_spread_rate");
    // Rates are factors around 1, and the two sides run in opposite directions. A buyer rate of
    // 0.75 is a discount of (1 - 0.75) * 100 = 25 percent; a seller rate of 1.25 is a markup of
    // (1.25 - 1) * 100 = 25 percent. The buyer side stays 0 unless "is_buyer_spread" is true,
    // whatever rate the row carries; the seller side has no such switch.
    u.buyerSpreadPercent = u.isSpreadApplied && buyerRate ? (1 - *buyerRate) * 100 : 0;
    u.sellerSpreadPercent = sellerRate ? (*sellerRate - 1) * 100 : 0;
    // The key must keep this spelling: another one would not be found in such a row, and the flag
    // would silently read false.
    u.isSpreadOverridden = flagOf(row, "is_buyer_spread_overriden", false);
    return u;
}

AdminPreApprovedEmail AdminPreApprovedEmail::fromJson(const Json& row)
{
    AdminPreApprovedEmail e;
    e.id = anyTextOf(row, "id");
    e.email = textOf(row, "email_id");
    e.cohort = textOf(row, "cohort");
    e.isSignedUp = exactlyTrue(row, "is_signed_up");
    e.addedBy = textOf(row, "added_by");
    e.createdAt = optionalTextOf(row, "created_at");
    return e;
}

AdminCohort AdminCohort::fromJson(const Json& row)
{
    AdminCohort c;
    c.id = anyTextOf(row, "id");
    c.name = textOf(row, "onboarded_app");
    // A missing rate becomes 1, the neutral factor, which means 0 percent in the formulas of
    // AdminUserListItem::fromJson.
    c.buyerSpreadRate = realOf(row, "buyer_spread_rate").value_or(1);
    c.sellerSpreadRate = realOf(row, "seller_spread_rate").value_or(1);
    return c;
}

AdminPendingUser AdminPendingUser::fromJson(const Json& row)
{
    AdminPendingUser u;
    // Read strictly, unlike the ids read with anyTextOf: a numeric id throws here.
    u.id = textOf(row, "id");
    const Json* type = memberOf(row, "user_type");
    u.type = type ? adminUserTypeOf(*type) : AdminUserType::Buyer;
    u.firstName = textOf(row, "first_name");
    u.lastName = textOf(row, "last_name");
    u.companyName = textOf(row, "company_name");
    u.clientCompany = optionalTextOf(row, "client_company");
    u.email = textOf(row, "email_id");
    u.zipCode = optionalTextOf(row, "zip_code");
    u.created = createdOf(row, "created_at");
    // The check keeps the default from the struct when the row has no source; textOf alone would
    // overwrite it with an empty text. A source that is present but empty does replace the
    // default.
    if (memberOf(row, "source"))
        u.source = textOf(row, "source");
    u.showPassword = flagOf(row, "show_password", false);
    return u;
}

AdminSpreadUser AdminSpreadUser::fromJson(const Json& row)
{
    AdminSpreadUser u;
    u.id = anyTextOf(row, "id");
    u.firstName = textOf(row, "first_name");
    u.lastName = textOf(row, "last_name");
    u.email = textOf(row, "email_id");
    u.buyerSpreadRate = realOf(row, "buyer_spread_rate").value_or(1);
    u.sellerSpreadRate = realOf(row, "seller_spread_rate").value_or(1);
    u.isBuyerSpreadOverridden = flagOf(row, "is_buyer_spread_overriden", false);
    return u;
}

TenantListRow TenantListRow::fromJson(const Json& row)
{
    TenantListRow t;
    t.id = textOf(row, "id");
    t.slug = textOf(row, "slug");
    t.name = textOf(row, "name");
    t.tenantRef = optionalTextOf(row, "tenant_ref");
    // No placeholder here, unlike createdOf: a missing or unparsable time leaves createdAt without
    // a value.
    if (const Json* created = memberOf(row, "created_at"))
        t.createdAt = parseIsoDateTime(jsonToText(*created));
    t.hasCatalogSchema = flagOf(row, "has_catalog_schema", false);
    t.hasSecurityKey = flagOf(row, "has_security_key", false);
    t.defaultSellerIdSet = flagOf(row, "default_seller_id_set", false);
    t.productsLoaded = flagOf(row, "products_loaded", false);
    t.productCount = adminCountOf(memberOf(row, "product_count"));
    return t;
}

// Rethrowing is how the type behind an exception_ptr can be examined. Only an HttpFailure is
// looked into, so a ServerApiException thrown directly gives null too. The returned pointer refers
// to the error held by the failure, so the caller must keep `failure` while using it.
const ServerApiException* adminServerRefusalOf(const std::exception_ptr& failure)
{
    if (!failure)
        return nullptr;
    try {
        std::rethrow_exception(failure);
    } catch (const HttpFailure& f) {
        return dynamic_cast<const ServerApiException*>(f.error.get());
    } catch (...) {
    }
    return nullptr;
}

// Needs a non-null failure, as runAdminAction passes it; unlike adminServerRefusalOf it does not
// check for null. An ApiException counts whether it comes inside an HttpFailure or on its own, and
// an empty message falls through to the generic text so that a dialog is not left blank.
QString adminFailureMessage(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const HttpFailure& f) {
        if (const ApiException* api = apiExceptionOf(f); api && !api->message().isEmpty())
            return api->message();
    } catch (const ApiException& e) {
        if (!e.message().isEmpty())
            return e.message();
    } catch (...) {
    }
    return kAdminGenericFailure;
}

AdminService::AdminService(ApiClient client) : m_client(std::move(client)) {}

QCoro::Task<Json> AdminService::getJson(QString path) const
{
    const HttpResponse reply = co_await m_client.transport.get(path);
    co_return reply.data;
}

// Uses m_client again for each page, so the service object must live until the task ends. A
// failure on a later page discards the rows read so far, because the exception leaves the
// coroutine before anything is returned.
QCoro::Task<std::vector<Json>> AdminService::getAllPages(QString path) const
{
    std::vector<Json> rows;
    // Starts as JSON null, which equals no array, so the first page can never be taken for a
    // repeat.
    Json previous;
    for (int page = 1; page <= kAdminMaxPages; ++page) {
        RequestOptions options;
        options.query = {{QStringLiteral("page"), QString::number(page)},
                         {QStringLiteral("limit"), QString::number(kAdminPageLimit)}};
        const HttpResponse reply = co_await m_client.transport.get(path, options);
        const Json& data = reply.data;
        const Json* items = data.is_object() ? memberOf(data, "items") : nullptr;
        // Missing or null "items" ends the list quietly, but a value of another kind throws, so
        // that a malformed reply is not mistaken for the end.
        if (items && !items->is_array())
            throw std::runtime_error("admin list: \"items\" is not an array");
        if (!items || items->empty())
            break;
        // A server that ignores "page" sends the same rows again: they are not new.
        if (*items == previous)
            break;
        previous = *items;
        for (const Json& item : *items)
            rows.push_back(item);
        std::optional<double> total;
        if (const Json* meta = memberOf(data, "meta"); meta && meta->is_object())
            total = jsonNumber(*meta, "total");
        // Compares rows received, not pages: with a total of 2500 and full pages the sum reaches
        // 1000, 2000, then 2500, and page 4 is not requested. Without a total the loop relies on
        // an empty or repeated page, or on the page cap.
        if (total && double(rows.size()) >= *total)
            break;
    }
    co_return rows;
}

QCoro::Task<std::vector<AdminUserListItem>> AdminService::getUserList() const
{
    co_return objectRows<AdminUserListItem>(co_await getAllPages(QStringLiteral("/admin/users")));
}

QCoro::Task<std::vector<AdminPreApprovedEmail>> AdminService::getPreApprovedEmails() const
{
    co_return objectRows<AdminPreApprovedEmail>(co_await getAllPages(QStringLiteral("/admin/pre-approved-emails")));
}

QCoro::Task<std::vector<AdminCohort>> AdminService::getCohorts() const
{
    // The reply must stay in a local, because `rows` points into it.
    const Json data = objectOrEmpty(co_await getJson(QStringLiteral("/admin/reference-data")));
    const Json* rows = memberOf(data, "onboard_source");
    co_return rows ? readRows<AdminCohort>(*rows) : std::vector<AdminCohort>{};
}

QCoro::Task<std::vector<AdminPendingUser>> AdminService::getPendingUsers() const
{
    const Json data = objectOrEmpty(co_await getJson(QStringLiteral("/admin/onboard/pending")));
    const Json* rows = memberOf(data, "data");
    co_return rows ? readRows<AdminPendingUser>(*rows) : std::vector<AdminPendingUser>{};
}

QCoro::Task<std::vector<AdminSpreadUser>> AdminService::getSpreadUsers() const
{
    const Json data = co_await getJson(QStringLiteral("/admin/users/spread"));
    co_return readRows<AdminSpreadUser>(data);
}

// Success does not depend on the shape of the reply: a bare text or an object's "message" becomes
// the message, and anything else is a success without one.
QCoro::Task<PendingUserActionOutcome> AdminService::rejectPendingUser(QString signUpId, QString reason) const
{
    Json body{{"id", signUpId}};
    if (!reason.isEmpty())
        body["hide_reason"] = reason;
    const HttpRequest request = m_client.transport.makeRequest(HttpMethod::Post, QStringLiteral("/admin/onboard/reject"),
                                                               HttpBody(std::move(body)), RequestOptions{});
    return adminMutation<PendingUserActionOutcome, PendingUserActionError>(
        m_client.transport, request, [](const Json& reply) -> PendingUserActionOutcome {
            if (reply.is_string())
                return PendingUserActionSuccess{fromStd(reply.get<std::string>())};
            if (reply.is_object()) {
                const auto it = reply.find("message");
                if (it != reply.end() && it->is_string())
                    return PendingUserActionSuccess{fromStd(it->get<std::string>())};
            }
            return PendingUserActionSuccess{std::nullopt};
        });
}

// Reads the same member as getCohorts but is stricter: an element that is no object throws instead
// of being skipped. Empty names are dropped and repeats are kept once, at their first place; names
// differing only in letter case count as different.
QCoro::Task<QStringList> AdminService::getOnboardSources() const
{
    const Json data = objectOrEmpty(co_await getJson(QStringLiteral("/admin/reference-data")));
    QStringList out;
    if (const Json* rows = memberOf(data, "onboard_source"); rows && rows->is_array()) {
        for (const Json& row : *rows) {
            if (!row.is_object())
                throw std::runtime_error("admin reference data: an onboard source is not an object");
            const QString name = textOf(row, "onboarded_app");
            if (!name.isEmpty() && !out.contains(name))
                out << name;
        }
    }
    co_return out;
}

QCoro::Task<std::vector<TenantListRow>> AdminService::getTenants() const
{
    const Json data = co_await getJson(QStringLiteral("/admin/tenants"));
    co_return readRows<TenantListRow>(data);
}

// Not a coroutine itself: the request is built during the call, and the returned task works on its
// own copy of the client, so it does not need this service object.
QCoro::Task<AdminUserActionOutcome> AdminService::userAction(QString path, Json body, QString defaultText) const
{
    const HttpRequest request = m_client.transport.makeRequest(HttpMethod::Put, path, HttpBody(std::move(body)), RequestOptions{});
    // `defaultText` is captured by value because the lambda runs when the reply arrives, after
    // this function has returned.
    return adminMutation<AdminUserActionOutcome, AdminUserActionError>(
        m_client.transport, request, [defaultText](const Json& reply) -> AdminUserActionOutcome {
            // `reply` in the success member is an object whatever the server sent, so readers can
            // look members up directly.
            return AdminUserActionSuccess{messageOr(reply, defaultText), objectOrEmpty(reply)};
        });
}

QCoro::Task<AdminUserActionOutcome> AdminService::updateUserStatus(QString userId, bool active) const
{
    return userAction(QStringLiteral("/admin/users/") + userId + QStringLiteral("/status"), Json{{"is_active", active}},
                      QStringLiteral("Successfully updated"));
}

QCoro::Task<AdminUserActionOutcome> AdminService::updateTaxExemption(QString userId, bool exempt) const
{
    return userAction(QStringLiteral("/admin/users/") + userId + QStringLiteral("/tax-exemption"),
                      Json{{"is_sales_tax_exempt", exempt}}, QStringLiteral("Updated"));
}

// Compares whole words, not substrings, so a sent address that is merely the tail of a longer
// named one does not match. The result follows the order and spelling of `sent`; an exact repeat
// is listed once, while two spellings differing in case both stay.
QStringList adminAddressesNamedIn(const Json& reply, const QString& message, const QStringList& sent)
{
    // Every address-like word of the message and of the reply's texts,
    // without the punctuation a sentence or a list puts around it.
    static const QRegularExpression word(QStringLiteral("[^\\s,;:\"'<>()\\[\\]{}]+@[^\\s,;:\"'<>()\\[\\]{}]+"));
    QSet<QString> named;
    const auto collect = [&](const QString& text) {
        for (auto it = word.globalMatch(text); it.hasNext();) {
            QString found = it.next().captured(0);
            // The pattern allows dots, since addresses contain them, so the full stop of a
            // sentence sticks to the last word and has to be cut off.
            while (found.endsWith(QLatin1Char('.')))
                found.chop(1);
            named.insert(found.toLower());
        }
    };
    collect(message);
    // Descends into lists and objects at any depth, but looks at an object's values only, not at
    // its keys. It is a std::function because the lambda has to call itself by name.
    std::function<void(const Json&)> walk = [&](const Json& value) {
        if (value.is_string())
            collect(value.get<QString>());
        else if (value.is_array() || value.is_object())
            for (const Json& inner : value)
                walk(inner);
    };
    walk(reply);
    QStringList out;
    for (const QString& address : sent)
        if (named.contains(address.trimmed().toLower()) && !out.contains(address))
            out << address;
    return out;
}

QCoro::Task<AdminPreApprovedAddOutcome> AdminService::addPreApprovedEmails(std::vector<AdminPreApprovedEntry> entries) const
{
    Json emails = Json::array();
    // An entry without a cohort is sent with an explicit null, not with the member left out.
    for (const AdminPreApprovedEntry& entry : entries)
        emails.push_back(Json{{"email_id", entry.email}, {"cohort", entry.cohort ? Json(*entry.cohort) : Json()}});
    const HttpRequest request = m_client.transport.makeRequest(
        HttpMethod::Post, QStringLiteral("/admin/pre-approved-emails"), HttpBody(Json{{"emails", emails}}), RequestOptions{});
    // Copied: the task may outlive this service object.
    const HttpClient http = m_client.transport;
    std::exception_ptr failure;
    try {
        const HttpResponse reply = co_await http.send(request);
        co_return AdminPreApprovedAddSuccess{messageOr(reply.data, QStringLiteral("Emails inserted successfully"))};
    } catch (...) {
        failure = std::current_exception();
    }
    // `refusal` points into the error held by `failure`, which is why that local has to stay until
    // the end.
    const ServerApiException* refusal = adminServerRefusalOf(failure);
    if (!refusal)
        std::rethrow_exception(failure);
    AdminPreApprovedAddError error{refusal->message()};
    // Only a 409 is searched for addresses; other refusals carry just the message. `entries` is a
    // by-value parameter, so the coroutine still has it after the wait.
    if (refusal->statusCode() == 409) {
        error.conflict = true;
        QStringList sent;
        for (const AdminPreApprovedEntry& entry : entries)
            sent << entry.email;
        error.alreadyApproved = adminAddressesNamedIn(refusal->data(), refusal->message(), sent);
    }
    co_return error;
}

QCoro::Task<AdminCohortAddOutcome> AdminService::addCohort(QString name) const
{
    const HttpRequest request = m_client.transport.makeRequest(
        HttpMethod::Post, QStringLiteral("/admin/cohorts"), HttpBody(Json{{"cohort_name", name}}), RequestOptions{});
    return adminMutation<AdminCohortAddOutcome, AdminCohortAddError>(
        m_client.transport, request, [](const Json& reply) -> AdminCohortAddOutcome {
            return AdminCohortAddSuccess{messageOr(reply, QStringLiteral("Added Successfully!"))};
        });
}

// Pads with zeros, so month 3 and day 7 come out as 03-07 and the texts sort by date for
// four-digit years. An invalid QDate has zero for each part and gives "0000-00-00".
QString AdminService::dateOnly(const QDate& date)
{
    return QStringLiteral("%1-%2-%3")
        .arg(date.year(), 4, 10, QLatin1Char('0'))
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(date.day(), 2, 10, QLatin1Char('0'));
}

QCoro::Task<QByteArray> AdminService::downloadSignedFile(QString url)
{
    const HttpClient plain;
    RequestOptions options;
    // Asks for bytes because the result is taken from `raw`, not from the parsed `data` the other
    // reads use.
    options.responseType = ResponseType::Bytes;
    const HttpResponse reply = co_await plain.get(url, options);
    co_return reply.raw;
}

// The options take the addresses of the network state and the scheduler, not copies, so both must
// outlive the client's use of them.
const Provider<AdminService> adminServiceProvider("adminService", [](Ref& ref) {
    ApiClientOptions options;
    options.state = &ref.watch(appNetworkStateProvider);
    options.scheduler = &ref.watch(schedulerProvider);
    return std::make_shared<AdminService>(ApiClient(std::move(options)));
});

} // namespace ferrolyn
