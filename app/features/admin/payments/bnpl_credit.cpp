/*
 * Reads the terms-credit lists and the credit snapshot, and sends the staff actions on them. List
 * replies pass through `bnplPageOf`, which builds the rows with their own `fromJson` and fills
 * gaps in the paging from the query. Each action builds a JSON body, wraps it in a POST request
 * and hands it to `sendAction` with a reader that turns the reply into a result. Transport
 * failures of the reads propagate, while those of the actions become failed results. The services
 * hold nothing but their client, so calls depend on no earlier call.
 */
#include "features/admin/payments/bnpl_credit.h"

#include "core/network/models/api_exception.h"
#include "core/utils/number_text.h"
#include "features/admin/frame/admin_service.h"

#include <cmath>
#include <stdexcept>

namespace ferrolyn {

namespace bnpl_credit_detail {

// The pointer refers into `row` and holds only while that object lives unchanged. A `row` that is
// not an object finds nothing, so its members read as missing.
const Json* present(const Json& row, const char* key)
{
    const auto it = row.find(key);
    if (it == row.end() || it->is_null())
        return nullptr;
    return &*it;
}

[[noreturn]] void wrongKind(const char* key, const char* kind)
{
    throw std::runtime_error(std::string("bnpl: \"") + key + "\" is not " + kind);
}

QString text(const Json& row, const char* key)
{
    const Json* v = present(row, key);
    if (!v)
        return {};
    if (!v->is_string())
        wrongKind(key, "a text");
    return fromStd(v->get<std::string>());
}

// Keeps a missing or null member apart from an empty text, which `text` alone folds together.
std::optional<QString> optionalText(const Json& row, const char* key)
{
    if (!present(row, key))
        return std::nullopt;
    return text(row, key);
}

std::optional<double> optionalNumber(const Json& row, const char* key)
{
    const Json* v = present(row, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        wrongKind(key, "a number");
    return v->get<double>();
}

double number(const Json& row, const char* key)
{
    return optionalNumber(row, key).value_or(0);
}

std::optional<int> pagingInt(const Json& paging, const char* key)
{
    const std::optional<double> v = optionalNumber(paging, key);
    if (!v)
        return std::nullopt;
    return int(std::trunc(*v));
}

HttpRequest postRequest(const ApiClient& client, const QString& path, Json body)
{
    return client.transport.makeRequest(HttpMethod::Post, path, HttpBody(std::move(body)), RequestOptions{});
}

// Sends `request`; a server refusal carries the server's text, any other
// failure the reason it did not arrive, so the screen always has something to say.
QCoro::Task<BnplActionResult> sendAction(const ApiClient& client, HttpRequest request,
                                         std::function<BnplActionResult(const Json&)> read)
{
    // `client` is held by reference until the transport answers. The callers pass their own
    // member, so a service must outlive the tasks it returns.
    Json reply;
    std::exception_ptr failure;
    try {
        reply = (co_await client.transport.send(std::move(request))).data;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (const ServerApiException* refusal = adminServerRefusalOf(failure))
            co_return BnplActionResult{false, refusal->message()};
        co_return BnplActionResult{false, QStringLiteral("The request did not complete: ") + adminFailureMessage(failure)};
    }
    // `read` runs only on a reply that arrived, and may still make it a failure, as the
    // limit-increase decision does.
    co_return read(reply);
}

std::function<BnplActionResult(const Json&)> textOr(const QString& fallback)
{
    // The fallback is captured by copy because the reader is called after this function has
    // returned.
    return [fallback](const Json& reply) {
        if (reply.is_string())
            return BnplActionResult{true, fromStd(reply.get<std::string>())};
        return BnplActionResult{true, fallback};
    };
}

QueryItems pageQuery(const AdminGridQuery& query)
{
    QueryItems items{{QStringLiteral("page"), QString::number(query.page)},
                     {QStringLiteral("limit"), QString::number(query.limit)}};
    if (!query.search.isEmpty())
        items.append({QStringLiteral("search"), query.search});
    return items;
}

} // namespace bnpl_credit_detail

QString titleCaseWords(const QString& text)
{
    // Splitting keeps an empty piece for each extra blank, so the join restores runs of blanks.
    // Those pieces have no first letter, hence the check before indexing.
    QStringList pieces = text.toLower().split(QLatin1Char(' '));
    for (QString& piece : pieces)
        if (!piece.isEmpty())
            piece[0] = piece[0].toUpper();
    return pieces.join(QLatin1Char(' '));
}

std::optional<double> parseBnplAmount(const QString& text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

QString bnplPlainNumber(double value)
{
    return numberText(value);
}

Json bnplAmountJson(double value)
{
    // Below 1e15 a whole double is exact and fits a qint64, so 5000.0 goes out as 5000. The bound
    // also keeps infinity, which equals its own truncation, away from the cast.
    if (value == std::trunc(value) && std::fabs(value) < 1e15)
        return Json(static_cast<qint64>(value));
    return Json(value);
}

// Answers none instead of throwing, so one odd id does not fail the whole page. 42 and "42" both
// give 42; 42.0, "42.0", 0 and -3 give none.
std::optional<qint64> bnplUserIdOf(const Json& row)
{
    const Json* v = bnpl_credit_detail::present(row, "user_id");
    if (!v)
        return std::nullopt;
    qint64 id = 0;
    if (v->is_number_integer()) {
        id = v->get<qint64>();
    } else if (v->is_string()) {
        bool ok = false;
        id = fromStd(v->get<std::string>()).toLongLong(&ok);
        if (!ok)
            return std::nullopt;
    } else {
        // A decimal point or an exponent: not a whole number as written.
        return std::nullopt;
    }
    if (id <= 0)
        return std::nullopt;
    return id;
}

namespace bnpl_credit_detail {

// The buyer and the credit every row of the terms lists carries.
template <typename Row>
void readBuyerCredit(Row& r, const Json& row)
{
    // A bad id only leaves the row without one; a wrong kind in the members below throws.
    r.userId = bnplUserIdOf(row);
    r.firstName = text(row, "first_name");
    r.lastName = text(row, "last_name");
    r.companyName = text(row, "company_name");
    r.clientCompany = optionalText(row, "client_company");
    r.mardexCreditLimit = number(row, "mardex_credit_limit");
    r.mardexAvailableCreditLimit = number(row, "mardex_available_credit_limit");
}

} // namespace bnpl_credit_detail

BnplApproveRow BnplApproveRow::fromJson(const Json& row)
{
    namespace d = bnpl_credit_detail;
    BnplApproveRow r;
    d::readBuyerCredit(r, row);
    r.requestedCreditLimit = d::number(row, "requested_credit_limit");
    // Left unset when missing or null, because 0 already means rejected and would hide that the
    // application is still open.
    if (const auto approved = d::optionalNumber(row, "is_approved"))
        r.isApproved = int(std::trunc(*approved));
    r.bnplStatus = d::text(row, "bnpl_status");
    r.maxRestrictedAmount = d::optionalNumber(row, "max_restricted_amount");
    return r;
}

BnplCreditSnapshot BnplCreditSnapshot::fromJson(const Json& reply)
{
    namespace d = bnpl_credit_detail;
    BnplCreditSnapshot s;
    s.balanceCreditLimit = d::number(reply, "balance_credit_limit");
    s.balanceAvailableCreditLimit = d::number(reply, "balance_available_credit_limit");
    s.outstandingAmount = d::number(reply, "outstanding_amount");
    // Without this test a missing status would replace the default "PENDING" with an empty text.
    if (d::present(reply, "status"))
        s.status = d::text(reply, "status");
    return s;
}

BnplLimitIncreaseRow BnplLimitIncreaseRow::fromJson(const Json& row)
{
    namespace d = bnpl_credit_detail;
    BnplLimitIncreaseRow r;
    d::readBuyerCredit(r, row);
    r.requestedIncreaseCredit = d::number(row, "requested_increase_credit");
    r.userRequestIncreaseCreditId = d::text(row, "user_request_increase_credit_id");
    r.status = d::optionalText(row, "status");
    return r;
}

template <typename Row>
AdminGridPage<Row> bnplPageOf(const Json& reply, const AdminGridQuery& query)
{
    namespace d = bnpl_credit_detail;
    // A null reply counts as an empty page; a list or a text is an error. `items` below points
    // into this copy, so it must stay in scope.
    const Json body = reply.is_null() ? Json::object() : reply;
    if (!body.is_object())
        throw std::runtime_error("bnpl: the page is not an object");
    AdminGridPage<Row> page;
    if (const Json* items = d::present(body, "items")) {
        if (!items->is_array())
            d::wrongKind("items", "a list");
        // Entries that are not objects are skipped, but a wrong kind inside an object entry throws
        // and fails the page.
        for (const Json& item : *items)
            if (item.is_object())
                page.items.push_back(Row::fromJson(item));
    }
    Json paging = Json::object();
    if (const Json* p = d::present(body, "pagination")) {
        if (!p->is_object())
            d::wrongKind("pagination", "an object");
        paging = *p;
    }
    // Without a total, the rows kept on this page are counted, so skipped entries do not count.
    page.total = d::pagingInt(paging, "total").value_or(int(page.items.size()));
    const int limit = d::pagingInt(paging, "limit").value_or(query.limit);
    page.page = d::pagingInt(paging, "page").value_or(query.page);
    // Rounds up: 45 rows at 20 a page give (45 + 19) / 20 = 3, and 40 give 2. A limit of 0 or less
    // gives no pages and avoids the division by zero.
    page.totalPages = limit <= 0 ? 0 : (page.total + limit - 1) / limit;
    return page;
}

// The header only declares the template, so another row type needs its own line here or its
// callers will not link.
template AdminGridPage<BnplApproveRow> bnplPageOf<BnplApproveRow>(const Json&, const AdminGridQuery&);
template AdminGridPage<BnplLimitIncreaseRow> bnplPageOf<BnplLimitIncreaseRow>(const Json&, const AdminGridQuery&);

QCoro::Task<AdminGridPage<BnplApproveRow>> BnplApproveService::listBnpl(AdminGridQuery query) const
{
    RequestOptions options;
    options.query = bnpl_credit_detail::pageQuery(query);
    const Json data = (co_await m_client.transport.get(QStringLiteral("/admin/bnpl"), options)).data;
    co_return bnplPageOf<BnplApproveRow>(data, query);
}

QCoro::Task<BnplActionResult> BnplApproveService::decide(bool approve, qint64 userId, double requestedCreditLimit) const
{
    Json body{{"user_id", userId}, {"is_approved", approve ? 1 : 0}};
    if (approve)
        body["requested_credit_limit"] = bnplAmountJson(requestedCreditLimit);
    HttpRequest request = bnpl_credit_detail::postRequest(m_client, QStringLiteral("/admin/bnpl/action"), std::move(body));
    auto read = bnpl_credit_detail::textOr(QStringLiteral("Successfully updated"));
    co_return co_await bnpl_credit_detail::sendAction(m_client, std::move(request), std::move(read));
}

QCoro::Task<BnplActionResult> BnplApproveService::updateBnplStatus(std::optional<double> restrictedAmount, QString status,
                                                                   qint64 userId) const
{
    Json body{{"user_id", userId}, {"status", toStd(status)}};
    // The comparison is exact and case-sensitive. A restricted account without an amount sends an
    // explicit null; for other statuses the amount passed in is ignored.
    if (status == QLatin1String("RESTRICTED"))
        body["restricted_amount"] = restrictedAmount ? bnplAmountJson(*restrictedAmount) : Json(nullptr);
    HttpRequest request = bnpl_credit_detail::postRequest(m_client, QStringLiteral("/admin/bnpl/status"), std::move(body));
    auto read = bnpl_credit_detail::textOr(QStringLiteral("Successfully updated"));
    co_return co_await bnpl_credit_detail::sendAction(m_client, std::move(request), std::move(read));
}

QCoro::Task<BnplActionResult> BnplApproveService::editCreditLimit(double amount, QString reason, qint64 userId) const
{
    Json body{{"user_id", userId}, {"mardex_credit_amount", bnplAmountJson(amount)}, {"reason", toStd(reason)}};
    HttpRequest request =
        bnpl_credit_detail::postRequest(m_client, QStringLiteral("/admin/bnpl/credit-limit"), std::move(body));
    auto read = bnpl_credit_detail::textOr(QStringLiteral("Successfully Updated"));
    co_return co_await bnpl_credit_detail::sendAction(m_client, std::move(request), std::move(read));
}

QCoro::Task<double> BnplApproveService::getDefaultRestrictedAmount() const
{
    const Json data = (co_await m_client.transport.get(QStringLiteral("/admin/reference-data"))).data;
    if (!data.is_object())
        co_return 0.0;
    const Json* value = bnpl_credit_detail::present(data, "bnpl_default_restricted_amount");
    if (!value)
        co_return 0.0;
    // Going through the text form lets 2500 and "2500" read alike. Only the content of a reply
    // falls back to 0; a failed request still throws.
    co_return parseBnplAmount(jsonToText(*value)).value_or(0.0);
}

QCoro::Task<std::optional<BnplCreditSnapshot>> BnplCreditSnapshotService::getSnapshot(qint64 userId) const
{
    const Json data = (co_await m_client.transport.get(QStringLiteral("/admin/bnpl/") + QString::number(userId))).data;
    if (!data.is_object())
        co_return std::nullopt;
    co_return BnplCreditSnapshot::fromJson(data);
}

QCoro::Task<AdminGridPage<BnplLimitIncreaseRow>> BnplLimitIncreaseService::listRequests(AdminGridQuery query) const
{
    RequestOptions options;
    options.query = bnpl_credit_detail::pageQuery(query);
    const Json data =
        (co_await m_client.transport.get(QStringLiteral("/admin/bnpl/increase/credit-requests"), options)).data;
    co_return bnplPageOf<BnplLimitIncreaseRow>(data, query);
}

QCoro::Task<BnplActionResult> BnplLimitIncreaseService::decide(bool isApproved, qint64 userId, QString requestId) const
{
    Json body{{"user_id", userId}, {"is_approved", isApproved}, {"user_request_increase_credit_id", toStd(requestId)}};
    HttpRequest request = bnpl_credit_detail::postRequest(
        m_client, QStringLiteral("/admin/bnpl/increase/credit-requests/action"), std::move(body));
    // `textOr` would report any object as success, so this reader looks for "error_message" first.
    // A null one counts as absent, and other objects get the fixed success text.
    std::function<BnplActionResult(const Json&)> read = [](const Json& reply) {
        if (reply.is_object())
            if (const Json* refusal = bnpl_credit_detail::present(reply, "error_message"))
                return BnplActionResult{false, jsonToText(*refusal)};
        if (reply.is_string())
            return BnplActionResult{true, fromStd(reply.get<std::string>())};
        return BnplActionResult{true, QStringLiteral("Successfully updated")};
    };
    co_return co_await bnpl_credit_detail::sendAction(m_client, std::move(request), std::move(read));
}

} // namespace ferrolyn
