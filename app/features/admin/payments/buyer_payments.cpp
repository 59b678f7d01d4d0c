/*
 * Turns server rows into BuyerPaymentRow values, applies the entry form's rules to one of them and
 * sends the resulting payment. BuyerPaymentEntry works out its preview, problem and submit state
 * afresh from the stored row and the amount text, comparing money in whole cents.
 * BuyerPaymentsService keeps no form state and does not consult those rules, so canSubmit() has to
 * be checked before submit(). From there submit() awaits recordPayment(), which posts
 * recordBody(), and turns what is thrown into a failure message.
 */
#include "features/admin/payments/buyer_payments.h"

#include "core/theme/app_tokens.h"
#include "core/utils/number_text.h"
#include "features/admin/frame/admin_format.h"
#include "features/admin/frame/admin_row_reading.h"
#include "features/admin/frame/admin_server_page.h"
#include "features/admin/frame/admin_service.h"

#include <QRegularExpression>

#include <cmath>

namespace ferrolyn {

namespace buyer_payments_detail {

// Rounding to whole cents keeps comparisons free of binary fractions: 0.29 * 100 lies slightly
// below 29 as a double, yet gives 29. A non-finite amount counts as 0, because llround has no
// usable result for it.
qint64 centsOf(double amount)
{
    return std::isfinite(amount) ? qint64(std::llround(amount * 100)) : 0;
}

// An amount as sent: an integral one as an integer.
Json amountJson(double amount)
{
    // The bound keeps the cast inside qint64 and within the range where doubles hold whole numbers
    // exactly. 250.0 goes out as 250, while 250.5 stays a real.
    if (amount == std::trunc(amount) && std::fabs(amount) < 1e15)
        return Json(qint64(amount));
    return Json(amount);
}

// A number as sent, or a text read as an amount; none for a text that does
// not read. Another kind fails the row.
std::optional<double> amountOf(const Json& row, const char* key)
{
    const auto it = row.find(key);
    // A missing or null amount is a readable 0, unlike a text that does not parse, which gives
    // none. BuyerPaymentRow::fromJson relies on that difference to set balanceReadable.
    if (it == row.end() || it->is_null())
        return 0.0;
    if (it->is_string())
        return parseAdminAmount(fromStd(it->get<std::string>()));
    return admin_service_detail::realOf(row, key).value_or(0);
}

} // namespace buyer_payments_detail

BuyerPaymentRow BuyerPaymentRow::fromJson(const Json& row)
{
    using namespace admin_service_detail;
    BuyerPaymentRow r;
    r.poNumber = textOf(row, "po_number");
    namespace d = buyer_payments_detail;
    r.totalAmount = d::amountOf(row, "total_amt").value_or(0);
    r.amountReceived = d::amountOf(row, "amt_received").value_or(0);
    const std::optional<double> balance = d::amountOf(row, "balance_amt");
    r.balanceAmount = balance.value_or(0);
    r.balanceReadable = balance.has_value();
    r.buyerCompany = textOf(row, "buyer_company");
    r.buyerName = textOf(row, "buyer_name");
    r.sellerCompany = textOf(row, "seller_company");
    r.sellerName = textOf(row, "seller_name");
    r.comment = textOf(row, "comment");
    r.status = textOf(row, "status");
    r.cancelled = realOf(row, "is_cancelled").value_or(0) == 1;
    return r;
}

QString buyerPaymentMoney(double amount)
{
    return QStringLiteral("$") + formatAdminMoney(numberText(amount));
}

QColor buyerPaymentStatusColor(const QString& status)
{
    const QString lowered = status.toLower();
    if (lowered == QLatin1String("paid"))
        return QColor(0x32, 0xFF, 0x6C);
    if (lowered == QLatin1String("unpaid"))
        return QColor(0xFF, 0x6B, 0x6B);
    return QColor(0xFF, 0xB0, 0x20);
}

void BuyerPaymentEntry::setAmountText(const QString& text)
{
    // The text is stored first because enteredAmount(), balancePreview() and problem() below all
    // read it.
    m_amountText = text;
    // An order with nothing left to pay is closed by any valid entry.
    const bool settles = enteredAmount() > 0 || buyer_payments_detail::centsOf(m_row.balanceAmount) == 0;
    // With a balance of 100, "100" ticks the box, while "40" leaves 60 and clears it. "150" also
    // previews as 0, but problem() reports it, so the box stays clear.
    if (!m_closeTouched)
        m_close = settles && balancePreview() == 0 && problem().isEmpty();
}

void BuyerPaymentEntry::setClose(bool close)
{
    m_close = close;
    m_closeTouched = true;
}

double BuyerPaymentEntry::enteredAmount() const
{
    static const QRegularExpression shape(QStringLiteral(R"(^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$)"));
    const QString trimmed = m_amountText.trimmed();
    if (!shape.match(trimmed).hasMatch())
        return 0;
    const double value = trimmed.toDouble();
    return std::isfinite(value) ? value : 0;
}

double BuyerPaymentEntry::balancePreview() const
{
    namespace d = buyer_payments_detail;
    // The subtraction is done in cents: 100.10 less 33.37 is 10010 - 3337 = 6673, returned as
    // 66.73.
    const qint64 left = d::centsOf(m_row.balanceAmount) - std::max<qint64>(0, d::centsOf(enteredAmount()));
    return left > 0 ? double(left) / 100 : 0;
}

QString BuyerPaymentEntry::problem() const
{
    namespace d = buyer_payments_detail;
    if (m_row.cancelled)
        return QStringLiteral("This order is cancelled: no payment can be recorded.");
    const double amount = enteredAmount();
    if (amount < 0)
        return QStringLiteral("Enter an amount greater than 0.");
    // This has to come before the comparison with the balance: an unreadable balance is stored as
    // 0, so a positive amount would otherwise be reported as more than a balance of $0.
    if (amount > 0 && !m_row.balanceReadable)
        return QStringLiteral("The balance of this order cannot be read: reload the list before recording a payment.");
    // The tolerance absorbs floating-point noise, so 0.29 passes, while 10.005 is about half a
    // cent off and is refused. It is tested before centsOf() below, which would round the extra
    // fraction away.
    if (std::fabs(amount * 100 - std::round(amount * 100)) > 1e-6)
        return QStringLiteral("Enter the amount in dollars and cents.");
    if (d::centsOf(amount) > d::centsOf(m_row.balanceAmount))
        return QStringLiteral("The amount is more than the balance (") + buyerPaymentMoney(m_row.balanceAmount) +
               QStringLiteral(").");
    return {};
}

bool BuyerPaymentEntry::canSubmit() const
{
    // An amount of 0 can still be submitted when the close box is set; recordBody() then leaves
    // out "amount_paid" and the request just closes the order.
    return problem().isEmpty() && (enteredAmount() > 0 || m_close);
}

QString BuyerPaymentEntry::confirmation() const
{
    return QStringLiteral("Record a payment of ") + buyerPaymentMoney(std::max(0.0, enteredAmount())) +
           QStringLiteral(" for PO ") + m_row.poNumber + (m_close ? QStringLiteral(" and close this PO?") : QStringLiteral("?"));
}

Json BuyerPaymentsService::recordBody(const QString& poNumber, double amount, bool close, const QString& comment)
{
    Json body = Json::object();
    body["po_number"] = toStd(poNumber);
    if (amount > 0)
        body["amount_paid"] = buyer_payments_detail::amountJson(amount);
    body["close_order"] = close;
    if (const QString trimmed = comment.trimmed(); !trimmed.isEmpty())
        body["comment"] = toStd(trimmed);
    return body;
}

QCoro::Task<AdminGridPage<BuyerPaymentRow>> BuyerPaymentsService::getPayments(AdminGridQuery query) const
{
    const HttpResponse reply =
        co_await m_client.transport.get(QStringLiteral("/admin/orders/payments"), adminServerPageRequest(query));
    co_return adminServerPage<BuyerPaymentRow>(reply.data, query, &BuyerPaymentRow::fromJson);
}

QCoro::Task<BuyerPaymentSuccess> BuyerPaymentsService::recordPayment(QString poNumber, double amount, bool close,
                                                                     QString comment) const
{
    HttpResponse reply;
    std::exception_ptr failure;
    try {
        reply = co_await m_client.transport.post(QStringLiteral("/admin/orders/payments"),
                                                 HttpBody(recordBody(poNumber, amount, close, comment)));
    } catch (...) {
        failure = std::current_exception();
    }
    // A server refusal becomes the typed error whose message submit() passes on unchanged. Other
    // failures keep their own type, so that adminFailureMessage() can word them.
    if (failure) {
        if (const ServerApiException* refusal = adminServerRefusalOf(failure))
            throw BuyerPaymentApiError(refusal->message());
        std::rethrow_exception(failure);
    }
    co_return BuyerPaymentSuccess{
        admin_service_detail::messageOr(reply.data, QStringLiteral("Buyer payment added successfully"))};
}

QCoro::Task<BuyerPaymentResult> BuyerPaymentsService::submit(double amount, bool close, QString comment,
                                                             QString poNumber) const
{
    std::exception_ptr failure;
    try {
        // The order number comes last in submit() but first in recordPayment(), so the arguments
        // must not be forwarded in the order received.
        BuyerPaymentSuccess ok = co_await recordPayment(poNumber, amount, close, comment);
        co_return ok;
    } catch (const BuyerPaymentApiError& refused) {
        co_return BuyerPaymentFailure{refused.message()};
    } catch (...) {
        failure = std::current_exception();
    }
    co_return BuyerPaymentFailure{QStringLiteral("Could not record the payment. ") + adminFailureMessage(failure)};
}

} // namespace ferrolyn
