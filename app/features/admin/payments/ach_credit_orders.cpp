/*
 * Turns ACH order rows into display records and carries one approve or reject decision to the
 * backend. Reading runs from the JSON page through the row reader, which keeps amounts as text,
 * cuts flags to whole numbers and formats the date; the status label is then worked out from two
 * flags alone. Deciding has two layers: `decide` posts and separates refusals from other failures,
 * and `submit` wraps it so that both end as a message to show.
 */
#include "features/admin/payments/ach_credit_orders.h"

#include "features/admin/frame/admin_row_reading.h"
#include "features/admin/frame/admin_server_page.h"
#include "features/admin/frame/admin_service.h"

#include <cmath>

namespace ferrolyn {

namespace ach_credit_orders_detail {

using namespace admin_service_detail;

// A number truncated toward zero; a text or other kind fails the row.
std::optional<qint64> wholeOf(const Json& row, const char* key)
{
    const Json* v = memberOf(row, key);
    if (!v)
        return std::nullopt;
    if (!v->is_number())
        wrongKind(key);
    if (v->is_number_integer())
        return v->get<qint64>();
    // Only a number with a fraction or an exponent gets here: 1.9 becomes 1 and -1.9 becomes -1.
    // The finite check comes first because converting NaN or infinity to an integer is undefined.
    const double d = v->get<double>();
    if (!std::isfinite(d))
        wrongKind(key);
    return qint64(std::trunc(d));
}

} // namespace ach_credit_orders_detail

AchOrderRow AchOrderRow::fromJson(const Json& row)
{
    namespace d = ach_credit_orders_detail;
    using namespace admin_service_detail;
    AchOrderRow r;
    r.buyerPoNumber = textOf(row, "buyer_po_number");
    r.buyerId = anyTextOf(row, "buyer_id");
    r.buyerPoPrice = anyTextOf(row, "buyer_po_price");
    r.salesTax = anyTextOf(row, "sales_tax");
    r.deliveryDate = formatAchDeliveryDate(textOf(row, "delivery_date"));
    r.buyerInternalPo = textOf(row, "buyer_internal_po");
    r.freightTerm = textOf(row, "freight_term");
    // A missing is_active counts as 0, but a missing decision stays none, since `statusText` must
    // tell an undecided order from a rejected one.
    r.isActive = d::wholeOf(row, "is_active").value_or(0);
    r.isAchPoApproved = d::wholeOf(row, "is_ach_po_approved");
    return r;
}

QString AchOrderRow::statusText() const
{
    if (isActive == 1) {
        if (!isAchPoApproved)
            return QStringLiteral("Pending");
        if (*isAchPoApproved == 1)
            return QStringLiteral("Approved");
        if (*isAchPoApproved == 0)
            return QStringLiteral("Rejected");
        return {};
    }
    // An empty optional does not equal 0, so an inactive order without a decision falls through to
    // the empty text, as does an inactive approved one.
    if (isActive == 0 && isAchPoApproved == 0)
        return QStringLiteral("Rejected");
    return {};
}

QString formatAchDeliveryDate(const QString& value)
{
    if (value.isEmpty())
        return {};
    QDateTime at = QDateTime::fromString(value.trimmed(), Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(value.trimmed(), Qt::ISODate);
    if (!at.isValid())
        return value;
    // The local conversion can move the day: 02:00 UTC on the 5th shows as the 4th on a machine at
    // UTC-5.
    const QDate day = at.toLocalTime().date();
    return QStringLiteral("%1/%2/%3").arg(day.month()).arg(day.day()).arg(day.year());
}

Json AchOrdersService::decisionBody(bool approve, const QString& poNumber, const QString& userId)
{
    return Json{{"user_id", toStd(userId)},
                {"po_number", toStd(poNumber)},
                {"is_ach_po_approved", approve}};
}

QCoro::Task<AdminGridPage<AchOrderRow>> AchOrdersService::getOrders(AdminGridQuery query) const
{
    const HttpResponse reply =
        co_await m_client.transport.get(QStringLiteral("/admin/ach-orders"), adminServerPageRequest(query));
    co_return adminServerPage<AchOrderRow>(reply.data, query, &AchOrderRow::fromJson);
}

QCoro::Task<QString> AchOrdersService::decide(bool approve, QString poNumber, QString userId) const
{
    HttpResponse reply;
    std::exception_ptr failure;
    try {
        reply = co_await m_client.transport.post(QStringLiteral("/admin/ach-orders/action"),
                                                 HttpBody(decisionBody(approve, poNumber, userId)));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (const ServerApiException* refusal = adminServerRefusalOf(failure))
            throw AchOrdersApiError(refusal->message());
        std::rethrow_exception(failure);
    }
    // Only an object body with a text under "data" supplies the confirmation; an empty body or a
    // bare text gets the fixed wording.
    if (reply.data.is_object())
        if (const auto it = reply.data.find("data"); it != reply.data.end() && it->is_string())
            co_return fromStd(it->get<std::string>());
    co_return approve ? QStringLiteral("Order Successfully Approved") : QStringLiteral("Order Rejected");
}

QCoro::Task<AchOrderDecisionResult> AchOrdersService::submit(bool approve, AchOrderRow row) const
{
    std::exception_ptr failure;
    try {
        QString message = co_await decide(approve, row.buyerPoNumber, row.buyerId);
        co_return AchOrderDecisionMessage{std::move(message)};
    } catch (const AchOrdersApiError& refused) {
        co_return AchOrderDecisionFailure{refused.message()};
    } catch (...) {
        failure = std::current_exception();
    }
    co_return AchOrderDecisionFailure{QStringLiteral("Could not ") +
                                      (approve ? QStringLiteral("approve") : QStringLiteral("reject")) +
                                      QStringLiteral(" the order. ") + adminFailureMessage(failure)};
}

} // namespace ferrolyn
