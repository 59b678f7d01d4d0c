/*
 * Lists open purchase orders and asks the server to convert one of them. getAllOpenPo() returns
 * the parsed list unfiltered, and convertiblePos() is a separate step that narrows it. submit()
 * wraps convert() so that its outcome arrives as a message or a failure value instead of an
 * exception.
 */
#include "features/admin/payments/convert_ach_to_bnpl.h"

#include "features/admin/frame/admin_row_reading.h"
#include "features/admin/frame/admin_service.h"

#include <QUrl>

namespace ferrolyn {

std::vector<OpenConvertPo> parseOpenConvertPos(const Json& reply)
{
    using namespace admin_service_detail;
    // A null reply means no open orders, whereas any other reply that is not a list is an error.
    if (reply.is_null())
        return {};
    if (!reply.is_array())
        throw std::runtime_error("open POs: the reply is not a list");
    std::vector<OpenConvertPo> out;
    for (const Json& row : reply)
        if (row.is_object())
            out.push_back({textOf(row, "buyer_po_number"), optionalTextOf(row, "payment_method")});
    return out;
}

std::vector<OpenConvertPo> convertiblePos(std::vector<OpenConvertPo> pos)
{
    // An order without a payment method is dropped too, because an empty optional never equals
    // "ach_credit".
    std::erase_if(pos, [](const OpenConvertPo& po) { return !po.isConvertible(); });
    return pos;
}

QString ConvertAchToBnplService::convertPath(const QString& poNumber)
{
    // Encoding keeps the number within one path segment: "PO 12/7" becomes "PO%2012%2F7", where a
    // bare slash would split the path.
    return QStringLiteral("/admin/orders/") + QString::fromLatin1(QUrl::toPercentEncoding(poNumber)) +
           QStringLiteral("/convert-ach-to-bnpl");
}

QCoro::Task<std::vector<OpenConvertPo>> ConvertAchToBnplService::getAllOpenPo() const
{
    const HttpResponse reply = co_await m_client.transport.get(QStringLiteral("/admin/orders/open-pos"));
    co_return parseOpenConvertPos(reply.data);
}

QCoro::Task<QString> ConvertAchToBnplService::convert(QString poNumber) const
{
    HttpResponse reply;
    std::exception_ptr failure;
    try {
        reply = co_await m_client.transport.post(convertPath(poNumber));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (const ServerApiException* refusal = adminServerRefusalOf(failure))
            throw ConvertAchToBnplApiError(refusal->message());
        std::rethrow_exception(failure);
    }
    // Only a non-empty text reply is used as the message; any other successful reply gets the
    // fixed one below.
    if (reply.data.is_string() && !reply.data.get<std::string>().empty())
        co_return fromStd(reply.data.get<std::string>());
    co_return QStringLiteral("Transaction successful!");
}

QCoro::Task<ConvertAchToBnplResult> ConvertAchToBnplService::submit(QString poNumber) const
{
    std::exception_ptr failure;
    try {
        QString message = co_await convert(poNumber);
        co_return ConvertAchToBnplMessage{std::move(message)};
    } catch (const ConvertAchToBnplApiError& refused) {
        // A refusal is shown in the server's own words, while other failures get the prefix below.
        co_return ConvertAchToBnplFailure{refused.message()};
    } catch (...) {
        failure = std::current_exception();
    }
    co_return ConvertAchToBnplFailure{QStringLiteral("Could not convert this order. ") + adminFailureMessage(failure)};
}

} // namespace ferrolyn
