#pragma once

// The REST calls of admin invoicing: the invoice order list and its e-mail,
// one order's invoice data, the sales tax of a document, the split save and
// the extra recipients of the invoice e-mails. A server refusal becomes an
// `InvoicingApiError` with the server's message; every other failure
// propagates unchanged.

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "features/admin/frame/admin_grid.h"
#include "features/admin/invoicing/split_invoice_models.h"

#include <QCoroTask>

#include <optional>
#include <stdexcept>

namespace ferrolyn {

class InvoicingApiError : public std::runtime_error {
public:
    explicit InvoicingApiError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// "/admin/orders/" + one percent-encoded segment + `rest`.
QString invoicingOrderPath(const QString& poNumber, const QString& rest);

// The body of "/admin/orders/sales-tax-calculate": the material total as its
// shortest number text and one {"extended": number} per line amount.
Json invoiceSalesTaxBody(const QString& poNumber, const QString& buyerId, int counter, const QStringList& lineExtendeds,
                         qint64 materialCents, const SplitInvoiceAddress& shipping);

class SplitInvoiceService {
public:
    explicit SplitInvoiceService(ApiClient client);

    // GET "/admin/orders" with "page", "limit" and the trimmed "search" when not empty.
    QCoro::Task<AdminGridPage<InvoiceOrderRow>> getOrders(AdminGridQuery query) const;
    // POST ".../invoice-email"; the reply text, else "Email sent!".
    QCoro::Task<QString> sendInvoiceEmail(QString poNumber) const;

    QCoro::Task<SplitInvoicePoData> getPoData(QString poNumber) const;
    // GET "/admin/users/<id>/spread"; a failed call or a reply that is not an
    // object gives no spread, a rate that is not a number throws.
    QCoro::Task<InvoiceBuyerSpread> getBuyerSpread(QString buyerId) const;
    // The tax of one document in cents: its material total and one cart item
    // per line amount (unreadable amounts count 0). Failures propagate: a
    // document whose tax is unknown is never sent with a tax of 0.
    QCoro::Task<qint64> calculateSalesTax(QString poNumber, QString buyerId, int counter, QStringList lineExtendeds,
                                          qint64 materialCents, SplitInvoiceAddress shipping) const;
    // The same, never throwing: the tax, or the error to show in its place.
    struct SalesTaxOutcome {
        std::optional<qint64> cents;
        QString error;
    };
    QCoro::Task<SalesTaxOutcome> trySalesTax(QString poNumber, QString buyerId, int counter, QStringList lineExtendeds,
                                             qint64 materialCents, SplitInvoiceAddress shipping) const;
    // POST "/admin/split-invoices"; the reply text, else "Split invoice saved".
    QCoro::Task<QString> saveSplit(SplitInvoiceSaveRequest request) const;

    // PUT (edit) or POST (add) ".../lines" with {"cart_items"}; the reply text,
    // else "Data updated successfully".
    QCoro::Task<QString> saveOrderLines(QString poNumber, bool isEdit, Json body) const;

    // "email_extra_recipients" of "/admin/reference-data".
    QCoro::Task<InvoiceEmailRecipients> getInvoiceEmailRecipients() const;
    QCoro::Task<SplitInvoiceRecipients> getSplitInvoiceRecipients() const;

private:
    QCoro::Task<HttpResponse> sendChecked(HttpRequest request) const;
    QCoro::Task<Json> recipientsObject() const;

    ApiClient m_client;
};

// The service over a client of its own on the app's own backend.
extern const Provider<SplitInvoiceService> splitInvoiceServiceProvider;

} // namespace ferrolyn
