/*
 * Loads payment statuses for a date range, reads them into rows and offers the totals, filter test
 * and texts a grid needs. CassPaymentStatusReport holds the state: a date change goes through
 * reload(), which clears the rows and launches load(), and load() fetches with retries, then
 * parses. Since loads can overlap, m_generation marks the current one, and an older load stops at
 * its next check without touching the state. Changes reach listeners through changed(), after the
 * fields are set.
 */
#include "features/admin/payments/cass_payment_status.h"

#include "core/async/async.h"
#include "core/utils/number_text.h"
#include "features/admin/frame/admin_format.h"
#include "features/admin/payments/admin_reply_fields.h"
#include "features/admin/frame/admin_service.h"

#include <QCoroTimer>
#include <QPointer>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace ferrolyn {

CassPaymentStatusRow CassPaymentStatusRow::fromJson(const Json& row)
{
    CassPaymentStatusRow out;
    // A boolean or a number settles the state, so 1 is a success and 0 a failure. A missing, null
    // or otherwise typed value leaves the optional empty, which the rest of the code treats as
    // pending.
    if (const auto it = row.find("is_transaction_success"); it != row.end()) {
        if (it->is_boolean())
            out.isTransactionSuccess = it->get<bool>();
        else if (it->is_number())
            out.isTransactionSuccess = it->get<double>() != 0;
    }
    out.dateOfPaymentSubmission = adminStrictText(row, "date_of_payment_submission");
    out.poNumber = adminStrictText(row, "po_number");
    out.sellerCompanyName = adminStrictText(row, "seller_company_name");
    out.transferType = adminStrictText(row, "transfer_type");
    if (const auto it = row.find("amount_paid"); it != row.end() && !it->is_null()) {
        if (!it->is_number())
            throw std::runtime_error("amount_paid is not a number");
        out.amountPaid = it->get<double>();
    }
    out.uniqueIdentifier = adminStrictText(row, "unique_identifier");
    return out;
}

CassPaymentStatusSummary CassPaymentStatusSummary::from(const std::vector<CassPaymentStatusRow>& rows)
{
    CassPaymentStatusSummary s;
    for (const auto& r : rows) {
        ++s.allCount;
        s.totalAmount += r.amountPaid;
        // The three branches exclude one another, so the success, failed and pending counts add up
        // to allCount. The empty optional must be ruled out before it is dereferenced.
        if (!r.isTransactionSuccess) {
            ++s.pendingCount;
            s.pendingAmount += r.amountPaid;
        } else if (*r.isTransactionSuccess) {
            ++s.successCount;
            s.successAmount += r.amountPaid;
        } else {
            ++s.failedCount;
            s.failedAmount += r.amountPaid;
        }
    }
    return s;
}

QString cassPaymentStateText(const CassPaymentStatusRow& row)
{
    if (!row.isTransactionSuccess)
        return QStringLiteral("Pending");
    return *row.isTransactionSuccess ? QStringLiteral("Success") : QStringLiteral("Failed");
}

bool cassPaymentStatusKeeps(CassPaymentStatusFilter filter, const CassPaymentStatusRow& row)
{
    switch (filter) {
    case CassPaymentStatusFilter::all:
        return true;
    case CassPaymentStatusFilter::success:
        // An empty optional equals neither true nor false, so pending rows fail both this test and
        // the one for failed.
        return row.isTransactionSuccess == true;
    case CassPaymentStatusFilter::failed:
        return row.isTransactionSuccess == false;
    case CassPaymentStatusFilter::pending:
        return !row.isTransactionSuccess;
    }
    return true;
}

QStringList cassPaymentStatusSearchTexts(const CassPaymentStatusRow& row)
{
    // The amount is given as plain number text, without the "$" that cassPaymentMoneyText() adds.
    return {row.poNumber, row.sellerCompanyName, numberText(row.amountPaid), row.uniqueIdentifier};
}

QString cassPaymentMoneyText(double amount)
{
    return QStringLiteral("$") + formatAdminMoney(numberText(amount));
}

std::vector<CassPaymentStatusRow> cassPaymentStatusRowsOf(const Json& reply)
{
    const Json* list = nullptr;
    if (reply.is_array())
        list = &reply;
    else if (reply.is_object()) {
        // "items" wins over "data" when both hold lists; an "items" of another kind is passed over
        // and "data" is tried. A reply with no list gives no rows rather than an error.
        for (const char* key : {"items", "data"})
            if (const auto it = reply.find(key); it != reply.end() && it->is_array()) {
                list = &*it;
                break;
            }
    }
    std::vector<CassPaymentStatusRow> rows;
    if (!list)
        return rows;
    rows.reserve(list->size());
    // Entries that are not objects are skipped, but one object with a field of the wrong kind
    // throws and fails the whole reply.
    for (const Json& e : *list)
        if (e.is_object())
            rows.push_back(CassPaymentStatusRow::fromJson(e));
    return rows;
}

CassPaymentStatusService::CassPaymentStatusService(ApiClient client) : m_client(std::move(client)) {}

QCoro::Task<Json> CassPaymentStatusService::getReply(QDate from, QDate to) const
{
    RequestOptions options;
    options.query = {{QStringLiteral("from_date"), from.toString(QStringLiteral("yyyy-MM-dd"))},
                     {QStringLiteral("to_date"), to.toString(QStringLiteral("yyyy-MM-dd"))}};
    co_return (co_await m_client.transport.get(QStringLiteral("/admin/cass/payment-statuses"), options)).data;
}

QCoro::Task<std::vector<CassPaymentStatusRow>> CassPaymentStatusService::getPaymentStatuses(QDate from, QDate to) const
{
    co_return cassPaymentStatusRowsOf(co_await getReply(from, to));
}

std::vector<int> cassPaymentStatusRetryWaits()
{
    // Gives 200, 400, 800, 1600, 3200 and then 6400 five times, 38.2 seconds in all. With the
    // first attempt, which has no wait, load() sends at most eleven requests.
    std::vector<int> waits;
    for (int i = 0, wait = 200; i < 10; ++i, wait = std::min(wait * 2, 6400))
        waits.push_back(wait);
    return waits;
}

CassPaymentStatusReport::CassPaymentStatusReport(Fetch fetch, Wait wait, QObject* parent)
    : QObject(parent), m_fetch(std::move(fetch)), m_wait(std::move(wait))
{
    if (!m_wait)
        m_wait = [](int ms) -> QCoro::Task<void> { co_await QCoro::sleepFor(std::chrono::milliseconds(ms)); };
}

void CassPaymentStatusReport::setFromDate(QDate date)
{
    m_from = date;
    reload();
}

void CassPaymentStatusReport::setToDate(QDate date)
{
    m_to = date;
    reload();
}

void CassPaymentStatusReport::setRange(std::optional<QDate> from, std::optional<QDate> to)
{
    m_from = from;
    m_to = to;
    reload();
}

void CassPaymentStatusReport::setFilter(CassPaymentStatusFilter filter)
{
    // The filter only affects which loaded rows are shown, so listeners are told but no request is
    // sent.
    m_filter = filter;
    emit changed();
}

void CassPaymentStatusReport::setQuery(const AdminGridQuery& query)
{
    m_query = query;
    emit changed();
}

void CassPaymentStatusReport::reload()
{
    // The number is raised before the range is checked, so that clearing a date also makes a
    // running load obsolete.
    const int generation = ++m_generation;
    m_rows.clear();
    if (!m_from || !m_to) {
        m_status = Status::idle;
        emit changed();
        return;
    }
    m_status = Status::loading;
    emit changed();
    // The guarded pointer lets the launched task notice that the report was destroyed before it
    // ran. The dates are captured by value, so later changes to the range do not alter this load.
    QPointer<CassPaymentStatusReport> self(this);
    launch(QStringLiteral("[ADMIN] payment statuses"), [self, generation, from = *m_from, to = *m_to]() -> QCoro::Task<void> {
        if (self)
            co_await self->load(generation, from, to);
    });
}

QCoro::Task<void> CassPaymentStatusReport::load(int generation, QDate from, QDate to)
{
    QPointer<CassPaymentStatusReport> self(this);
    const std::vector<int> waits = cassPaymentStatusRetryWaits();
    std::optional<Json> reply;
    for (std::size_t attempt = 0; attempt <= waits.size(); ++attempt) {
        if (attempt > 0) {
            co_await m_wait(waits[attempt - 1]);
            // The report may be gone or a newer load started after any suspension, hence the same
            // check after the wait and after the fetch. self is tested first, because reading
            // m_generation needs a living report.
            if (!self || m_generation != generation)
                co_return;
        }
        ++m_requests;
        try {
            reply = co_await m_fetch(from, to);
        } catch (...) {
            // The exception is swallowed here: an empty reply is what sends the loop on to the
            // next attempt.
            reply.reset();
        }
        if (!self || m_generation != generation)
            co_return;
        if (reply)
            break;
    }
    if (!reply) {
        m_status = Status::error;
        emit changed();
        co_return;
    }
    // Parsing stays outside the retry loop, since asking again is meant for failed requests and
    // not for a reply that arrived with the wrong kinds.
    try {
        m_rows = cassPaymentStatusRowsOf(*reply);
        m_status = Status::data;
    } catch (...) {
        m_rows.clear();
        m_status = Status::error;
    }
    emit changed();
}

const Provider<CassPaymentStatusReport> cassPaymentStatusReportProvider("cassPaymentStatusReport", [](Ref& ref) {
    // The fetch function shares ownership of the service, which keeps it alive as long as the
    // report. It hands over getReply() and not getPaymentStatuses(), whose parse errors would be
    // caught as failed requests and retried.
    const auto service = std::make_shared<CassPaymentStatusService>(ref.read(adminServiceProvider).client());
    return std::make_shared<CassPaymentStatusReport>(
        [service](QDate from, QDate to) { return service->getReply(from, to); });
});

} // namespace ferrolyn
