/*
 * Turns the invoicing calls into HTTP requests and their replies into typed values. Requests built
 * with makeRequest go through sendChecked, which rewraps a server refusal as InvoicingApiError,
 * while the plain reads use the transport's get directly and do not get that rewrapping. The
 * coroutines take their arguments by value, so nothing the caller passed has to outlive a
 * suspension, but they use m_client, so the service itself must live until they finish.
 */
#include "features/admin/invoicing/split_invoice_service.h"

#include "features/admin/frame/admin_server_page.h"

#include "core/network/http_client.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/utils/number_text.h"
#include "features/admin/frame/admin_service.h"
#include "features/admin/invoicing/split_invoice_pricing.h"

#include <QUrl>

#include <cmath>
#include <stdexcept>

namespace ferrolyn {

namespace split_invoice_service_detail {

// The text comes back untrimmed. A blank string, an object, a number or null gives the fallback,
// so an unexpected reply body does not turn a completed call into a failure.
QString replyText(const Json& data, const QString& fallback)
{
    if (data.is_string()) {
        const QString text = QString::fromStdString(data.get<std::string>());
        if (!text.trimmed().isEmpty())
            return text;
    }
    return fallback;
}

// A missing or null entry means no extra recipients. Any other type that is not an object throws,
// so a malformed list is not mistaken for an empty one.
InvoiceEmailRecipients recipientsOf(const Json& extra, const char* event)
{
    const auto it = extra.find(event);
    if (it == extra.end() || it->is_null())
        return {};
    if (!it->is_object())
        throw std::runtime_error(std::string("reference data: recipients of ") + event + " are not an object");
    return InvoiceEmailRecipients::fromJson(*it);
}

} // namespace split_invoice_service_detail

QString invoicingOrderPath(const QString& poNumber, const QString& rest)
{
    // The encoding also covers "/", so a PO number "A/1" becomes "A%2F1" and stays one path
    // segment.
    return QStringLiteral("/admin/orders/") + QString::fromLatin1(QUrl::toPercentEncoding(poNumber)) + rest;
}

SplitInvoiceService::SplitInvoiceService(ApiClient client) : m_client(std::move(client)) {}

QCoro::Task<HttpResponse> SplitInvoiceService::sendChecked(HttpRequest request) const
{
    // The exception is stored so that it can be examined after the handler and, when it is not a
    // server refusal, rethrown with its original type.
    std::exception_ptr failure;
    try {
        HttpResponse reply = co_await m_client.transport.send(std::move(request));
        co_return reply;
    } catch (...) {
        failure = std::current_exception();
    }
    if (const ServerApiException* refusal = adminServerRefusalOf(failure))
        throw InvoicingApiError(refusal->message());
    std::rethrow_exception(failure);
}

QCoro::Task<AdminGridPage<InvoiceOrderRow>> SplitInvoiceService::getOrders(AdminGridQuery query) const
{
    // The same query shapes the request and is needed again to read the reply as a page.
    const HttpResponse reply = co_await m_client.transport.get(QStringLiteral("/admin/orders"), adminServerPageRequest(query));
    co_return adminServerPage<InvoiceOrderRow>(reply.data, query, &InvoiceOrderRow::fromJson);
}

QCoro::Task<QString> SplitInvoiceService::sendInvoiceEmail(QString poNumber) const
{
    HttpRequest request = m_client.transport.makeRequest(HttpMethod::Post, invoicingOrderPath(poNumber, QStringLiteral("/invoice-email")),
                                                         HttpBody(Json::object()), RequestOptions{});
    const HttpResponse reply = co_await sendChecked(std::move(request));
    co_return split_invoice_service_detail::replyText(reply.data, QStringLiteral("Email sent!"));
}

QCoro::Task<SplitInvoicePoData> SplitInvoiceService::getPoData(QString poNumber) const
{
    const QString path = QStringLiteral("/admin/split-invoices/") + QString::fromLatin1(QUrl::toPercentEncoding(poNumber)) +
                         QStringLiteral("/po-data");
    HttpRequest request = m_client.transport.makeRequest(HttpMethod::Get, path, HttpBody(), RequestOptions{});
    const HttpResponse reply = co_await sendChecked(std::move(request));
    // Checked before fromJson, so that a reply of the wrong shape reaches the caller as a readable
    // message.
    if (!reply.data.is_object())
        throw InvoicingApiError(QStringLiteral("Unexpected response loading the invoice."));
    co_return SplitInvoicePoData::fromJson(reply.data);
}

QCoro::Task<InvoiceBuyerSpread> SplitInvoiceService::getBuyerSpread(QString buyerId) const
{
    const QString path = QStringLiteral("/admin/users/") + QString::fromLatin1(QUrl::toPercentEncoding(buyerId)) +
                         QStringLiteral("/spread");
    Json reply;
    // Only the request sits inside the try. Parsing stays outside, so a malformed spread still
    // throws instead of passing for a buyer without one.
    try {
        const HttpResponse response = co_await m_client.transport.get(path);
        reply = response.data;
    } catch (...) {
        co_return InvoiceBuyerSpread{};
    }
    if (!reply.is_object())
        co_return InvoiceBuyerSpread{};
    co_return InvoiceBuyerSpread::fromJson(reply);
}

Json invoiceSalesTaxBody(const QString& poNumber, const QString& buyerId, int counter, const QStringList& lineExtendeds,
                         qint64 materialCents, const SplitInvoiceAddress& shipping)
{
    Json cart = Json::array();
    for (const QString& extended : lineExtendeds) {
        // An unreadable amount still adds an item, with 0, so the cart keeps one item per text
        // passed in. "$1,234.50" is read as 1234500000 millionths and sent as the number 1234.5.
        const InvoiceDecimal amount = parseInvoiceAmount(extended).value_or(0);
        cart.push_back(Json{{"extended", double(amount) / double(kInvoiceDecimalOne)}});
    }
    // The price is sent as text but the cart amounts as numbers: 123450 cents become the text of
    // 1234.5. A shipping address without a state sends null for it.
    return Json{{"po_number", poNumber},
                {"freight_term", "Delivered"},
                {"shipping_details",
                 {{"line1", shipping.line1},
                  {"line2", shipping.line2},
                  {"city", shipping.city},
                  {"state_id", shipping.stateId ? Json(*shipping.stateId) : Json(nullptr)},
                  {"zip", shipping.zip}}},
                {"price", realText(double(materialCents) / 100.0)},
                {"sales_tax_counter", counter},
                {"buyer_id", buyerId},
                {"cart_items", std::move(cart)}};
}

QCoro::Task<qint64> SplitInvoiceService::calculateSalesTax(QString poNumber, QString buyerId, int counter,
                                                           QStringList lineExtendeds, qint64 materialCents,
                                                           SplitInvoiceAddress shipping) const
{
    Json body = invoiceSalesTaxBody(poNumber, buyerId, counter, lineExtendeds, materialCents, shipping);
    HttpRequest request = m_client.transport.makeRequest(HttpMethod::Post, QStringLiteral("/admin/orders/sales-tax-calculate"),
                                                         HttpBody(std::move(body)), RequestOptions{});
    const HttpResponse reply = co_await sendChecked(std::move(request));
    if (!reply.data.is_object())
        throw InvoicingApiError(QStringLiteral("The sales tax reply could not be read."));
    const auto tax = reply.data.find("tax");
    if (tax == reply.data.end() || !tax->is_number())
        throw InvoicingApiError(QStringLiteral("The sales tax reply carries no tax."));
    // The number goes through its decimal text to avoid binary rounding errors. A tax of 1.005
    // reads as exactly 1005000 millionths and rounds to 101 cents, whereas 1.005 times 100 in
    // floating point is just below 100.5 and would give 100.
    const auto cents = parseInvoiceDecimal(realText(tax->get<double>()));
    if (!cents)
        throw InvoicingApiError(QStringLiteral("The sales tax reply carries no tax."));
    co_return invoiceDecimalToCents(*cents);
}

QCoro::Task<SplitInvoiceService::SalesTaxOutcome> SplitInvoiceService::trySalesTax(
    QString poNumber, QString buyerId, int counter, QStringList lineExtendeds, qint64 materialCents,
    SplitInvoiceAddress shipping) const
{
    // On failure cents stays empty, which is what tells an unknown tax from a tax of 0. An
    // InvoicingApiError already carries a message fit to show; other exceptions get theirs from
    // adminFailureMessage.
    SalesTaxOutcome outcome;
    try {
        outcome.cents = co_await calculateSalesTax(poNumber, buyerId, counter, lineExtendeds, materialCents, shipping);
    } catch (const InvoicingApiError& e) {
        outcome.error = e.message();
    } catch (...) {
        outcome.error = adminFailureMessage(std::current_exception());
    }
    co_return outcome;
}

QCoro::Task<QString> SplitInvoiceService::saveSplit(SplitInvoiceSaveRequest request) const
{
    HttpRequest http = m_client.transport.makeRequest(HttpMethod::Post, QStringLiteral("/admin/split-invoices"),
                                                      HttpBody(request.toJson()), RequestOptions{});
    const HttpResponse reply = co_await sendChecked(std::move(http));
    co_return split_invoice_service_detail::replyText(reply.data, QStringLiteral("Split invoice saved"));
}

QCoro::Task<QString> SplitInvoiceService::saveOrderLines(QString poNumber, bool isEdit, Json body) const
{
    HttpRequest request = m_client.transport.makeRequest(isEdit ? HttpMethod::Put : HttpMethod::Post,
                                                         invoicingOrderPath(poNumber, QStringLiteral("/lines")),
                                                         HttpBody(std::move(body)), RequestOptions{});
    const HttpResponse reply = co_await sendChecked(std::move(request));
    co_return split_invoice_service_detail::replyText(reply.data, QStringLiteral("Data updated successfully"));
}

// A missing or null member gives an empty object, in which recipientsOf then finds no entry.
// Nothing is cached here, so each call fetches the reference data again.
QCoro::Task<Json> SplitInvoiceService::recipientsObject() const
{
    const HttpResponse reply = co_await m_client.transport.get(QStringLiteral("/admin/reference-data"));
    if (!reply.data.is_object())
        co_return Json::object();
    const auto it = reply.data.find("email_extra_recipients");
    if (it == reply.data.end() || it->is_null())
        co_return Json::object();
    if (!it->is_object())
        throw std::runtime_error("reference data: \"email_extra_recipients\" is not an object");
    // Copied out because the iterator points into reply, which is destroyed when the coroutine
    // ends.
    Json extra = *it;
    co_return extra;
}

QCoro::Task<InvoiceEmailRecipients> SplitInvoiceService::getInvoiceEmailRecipients() const
{
    const Json extra = co_await recipientsObject();
    co_return split_invoice_service_detail::recipientsOf(extra, "WIDGET_SERVICE_BUYER_INVOICE");
}

QCoro::Task<SplitInvoiceRecipients> SplitInvoiceService::getSplitInvoiceRecipients() const
{
    // One fetch serves both events, so the two lists come from the same state of the reference
    // data.
    const Json extra = co_await recipientsObject();
    co_return SplitInvoiceRecipients{split_invoice_service_detail::recipientsOf(extra, "ADMIN_SPLIT_INVOICE"),
                                     split_invoice_service_detail::recipientsOf(extra, "ADMIN_SPLIT_INVOICE_COMPLETE")};
}

const Provider<SplitInvoiceService> splitInvoiceServiceProvider("splitInvoiceService", [](Ref& ref) {
    ApiClientOptions options;
    // The options receive plain pointers, not ownership: the network state and the scheduler
    // belong to their providers.
    options.state = &ref.watch(appNetworkStateProvider);
    options.scheduler = &ref.watch(schedulerProvider);
    return std::make_shared<SplitInvoiceService>(ApiClient(std::move(options)));
});

} // namespace ferrolyn
