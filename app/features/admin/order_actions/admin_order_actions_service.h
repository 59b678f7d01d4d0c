#pragma once

// The REST calls of the admin order-action tools. Closing, cancelling and the
// sales-tax tools each have a service over a client of their own on the
// build's backend; shipment approval and certificate review go through an
// AdminService (the certificate one of the environment its tabs choose).
//
// Mutations answer an OrderActionOutcome: done (with the text to show) or
// refused (the server's message). Any other failure propagates; the caller
// runs the mutation through `runOrderAction`, which turns it into an unknown
// result: the request may have been applied, so the screen reloads its list
// before anything is tried again. Each mutation carries a fresh "request_id"
// the backend uses to answer a repeat with the first reply.

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "features/admin/frame/admin_grid.h"
#include "features/admin/order_actions/admin_order_actions_models.h"

#include <QCoroTask>

#include <functional>

namespace ferrolyn {

class AdminService;

enum class OrderActionOutcomeKind { Done, Refused, Unknown };

struct OrderActionOutcome {
    OrderActionOutcomeKind kind = OrderActionOutcomeKind::Done;
    QString message;
    bool operator==(const OrderActionOutcome&) const = default;
};

// The outcome of a failure that is no server reply: the result is unknown.
OrderActionOutcome unknownOrderActionOutcome(const std::exception_ptr& failure);

// Awaits the mutation; a failure other than a server refusal becomes the
// unknown outcome.
QCoro::Task<OrderActionOutcome> runOrderAction(std::function<QCoro::Task<OrderActionOutcome>()> action);

// The reply text of a success: a text body, or the text "message" of an
// object body, else `fallback`.
QString orderActionReplyText(const Json& reply, const QString& fallback);

// A fresh id for one mutation.
QString newOrderActionRequestId();

class AchCloseOrderService {
public:
    explicit AchCloseOrderService(ApiClient client) : m_client(std::move(client)) {}
    QCoro::Task<std::vector<AchCloseOrderRow>> listOrders() const;
    QCoro::Task<OrderActionOutcome> closeOrder(std::vector<AchCloseOrderLineInput> lines, QString buyerPoNumber) const;
    static Json closeBody(const std::vector<AchCloseOrderLineInput>& lines, const QString& buyerPoNumber,
                          const QString& requestId);

private:
    ApiClient m_client;
};

class BnplCloseOrderService {
public:
    explicit BnplCloseOrderService(ApiClient client) : m_client(std::move(client)) {}
    QCoro::Task<std::vector<BnplCloseOrderRow>> listOrders() const;
    QCoro::Task<OrderActionOutcome> closeOrder(std::vector<BnplCloseOrderLine> lines, QString poNumber) const;
    // Failures propagate.
    QCoro::Task<BnplBatchCloseResult> closeBatch(QStringList poNumbers) const;

private:
    ApiClient m_client;
};

class CancelOrderService {
public:
    explicit CancelOrderService(ApiClient client) : m_client(std::move(client)) {}
    QCoro::Task<AdminGridPage<CancelOrderRow>> getOrders(AdminGridQuery query) const;
    // Cancels the chosen lines, named by their line ids.
    QCoro::Task<OrderActionOutcome> cancelOrder(CancelOrderAction action, std::vector<CancelOrderLine> lines,
                                                QString orderId, QString poNumber) const;
    // Closes the chosen lines for the seller.
    QCoro::Task<OrderActionOutcome> closeOrder(std::vector<CancelOrderLine> lines, QString poNumber) const;
    // "/admin/cancel-orders/" + the id as one encoded segment + "/cancel".
    static QString cancelPath(const QString& orderId);
    static Json cancelBody(CancelOrderAction action, const std::vector<CancelOrderLine>& lines, const QString& requestId);
    // The message of a cancel reply.
    static QString cancelMessage(const Json& reply, const QString& poNumber);

private:
    ApiClient m_client;
};

class SalesTaxService {
public:
    explicit SalesTaxService(ApiClient client) : m_client(std::move(client)) {}
    QCoro::Task<std::vector<OpenSalesTaxPo>> getAllOpenPo() const;
    QCoro::Task<OrderActionOutcome> removeSalesTax(QString po) const;
    QCoro::Task<bool> getExemptAllUsers() const;
    QCoro::Task<OrderActionOutcome> setExemptAllUsers(bool exempt) const;
    QCoro::Task<std::vector<SalesTaxNexusRow>> getNexusStatus() const;
    static QString removePath(const QString& po);

private:
    ApiClient m_client;
};

// Shipment addresses and certificates through the console's service.
QCoro::Task<std::vector<AdminShipmentAddress>> getAdminShipmentAddresses(const AdminService& service);
// Status 500 and more reads "Something went wrong. Please try again.".
QCoro::Task<OrderActionOutcome> adminShipmentAddressAction(const AdminService& service, QStringList ids, bool approve);
QCoro::Task<std::vector<AdminResaleCertReview>> getAdminResaleCertQueue(const AdminService& service);
QCoro::Task<OrderActionOutcome> decideAdminResaleCert(const AdminService& service, bool approve, QString id);

extern const Provider<AchCloseOrderService> achCloseOrderServiceProvider;
extern const Provider<BnplCloseOrderService> bnplCloseOrderServiceProvider;
extern const Provider<CancelOrderService> cancelOrderServiceProvider;
extern const Provider<SalesTaxService> salesTaxServiceProvider;

} // namespace ferrolyn
