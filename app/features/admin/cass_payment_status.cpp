/*
 * Turns the reply of the payment status endpoint into rows and derives what a list of them needs:
 * totals by state, state text, filter match and search texts. The service asks for a date range,
 * and its reply runs through cassPaymentStatusRowsOf and, for each object in the list,
 * CassPaymentStatusRow::fromJson. The state is an optional boolean whose empty value means
 * pending, so the summary, the filter and the state text keep empty apart from false.
 */
#include "features/admin/cass_payment_status.h"

#include "core/utils/number_text.h"
#include "features/admin/admin_format.h"
#include "features/admin/admin_reply_fields.h"

#include <stdexcept>

namespace ferrolyn {

CassPaymentStatusRow CassPaymentStatusRow::fromJson(const Json& row)
{
    CassPaymentStatusRow out;
    // A boolean is taken as it is, and a number counts as true unless it is 0. Null, a text or a
    // missing key leaves the state empty, so the row reads as pending.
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
    // A missing or null amount stays 0, while one sent as text throws, which ends the reading of
    // the whole list and not just of this row.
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
        // Empty is tested first because the next branch reads the value. A success of 100, a
        // pending 50 and a failed 25 give a count of 3 and a total of 175.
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
        // An empty optional equals neither true nor false, so pending rows match neither this
        // filter nor the failed one.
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
        // A key whose value is not a list is passed over, so a null "items" still lets "data" be
        // used.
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
    for (const Json& e : *list)
        if (e.is_object())
            rows.push_back(CassPaymentStatusRow::fromJson(e));
    return rows;
}

CassPaymentStatusService::CassPaymentStatusService(ApiClient client) : m_client(std::move(client)) {}

QCoro::Task<std::vector<CassPaymentStatusRow>> CassPaymentStatusService::getPaymentStatuses(QDate from, QDate to) const
{
    RequestOptions options;
    options.query = {{QStringLiteral("from_date"), from.toString(QStringLiteral("yyyy-MM-dd"))},
                     {QStringLiteral("to_date"), to.toString(QStringLiteral("yyyy-MM-dd"))}};
    const Json data = (co_await m_client.transport.get(QStringLiteral("/admin/cass/payment-statuses"), options)).data;
    co_return cassPaymentStatusRowsOf(data);
}

} // namespace ferrolyn
