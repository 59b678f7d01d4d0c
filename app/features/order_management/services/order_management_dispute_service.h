#pragma once

// Dispute answers, requested changes and cancellations of claimed orders: one
// POST "orders/dispute" each, naming the order by PO number, plus the seller's
// price of a countered line. A reply object with a non-null "error_message"
// fails with a 422 ServerApiException. Every submit runs under the order's
// submit guard: a second call for the same order and action while one is in
// flight throws OrderSubmitBusy without sending.

#include "core/async/async.h"
#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "core/utils/json.h"
#include "features/order_management/services/deliver_to_dispute_payload.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace ferrolyn {

class SubmitGuardNotifier;

struct SellerLinePrice {
    double sellerLineTotal = 0;
    double sellerPricePerUnit = 0;
    bool operator==(const SellerLinePrice&) const = default;
};

struct ClaimedCancelLine {
    int poLine = 0;
    QString qtyUnit;
};

// The staged answers of the seller, in staging order.
using OrderedAnswers = std::vector<std::pair<QString, Json>>;
using OrderedLineAnswers = std::vector<std::pair<int, Json>>;

class OrderManagementDisputeService {
public:
    // Without a guard the calls are not guarded (tests of bodies only).
    // `scheduler` paces the asks after a reply lost on the way.
    explicit OrderManagementDisputeService(ApiClient client, SubmitGuardNotifier* guard = nullptr,
                                           Scheduler& scheduler = Scheduler::system());

    QCoro::Task<bool> submitHeaderDispute(QString counterId, std::optional<QString> deliveryDate, QString action,
                                          QString poNumber);
    QCoro::Task<bool> submitPriceBracketDispute(QString action, QString poNumber, std::optional<double> restockingFee);
    QCoro::Task<bool> submitStateZipDispute(QString action, std::optional<QString> city, QString counterId,
                                            std::optional<QString> line1, std::optional<QString> line2,
                                            QString poNumber, std::optional<int> stateId, std::optional<QString> zip);
    QCoro::Task<bool> submitOrderCancellationDispute(QString poNumber, std::optional<QString> action,
                                                     std::optional<QString> counterId,
                                                     std::optional<double> restockingFee);
    // Sent under `idempotencyKey`; a lost reply is asked about again under it.
    QCoro::Task<bool> submitClaimedRequestChanges(std::optional<Json> deliverBy, std::optional<Json> deliverTo,
                                                  std::vector<Json> lines, std::optional<QString> poName,
                                                  QString poNumber, QString idempotencyKey);
    QCoro::Task<bool> submitSellerReply(OrderedAnswers orderLevel, OrderedLineAnswers lineLevel, QString poNumber);

    QCoro::Task<bool> submitLineAccept(QString counterId, int poLine, QString poNumber);
    QCoro::Task<bool> submitLineCounter(QString counterId, std::optional<QString> deliveryDate, int poLine,
                                        QString poNumber, double qty, QString qtyUnit);
    QCoro::Task<bool> submitLineCancel(QString counterId, int poLine, QString poNumber);
    QCoro::Task<bool> submitLineRevertToOriginal(QString counterId, int poLine, QString poNumber);
    QCoro::Task<bool> submitLineAcceptRestockingFee(QString counterId, int poLine, QString poNumber, QString qtyUnit);
    QCoro::Task<bool> submitLineRescindRestockingFee(QString counterId, int poLine, QString poNumber,
                                                     QString qtyUnit);
    QCoro::Task<bool> submitLineAcceptCancelWithRestockingFee(QString counterId, int poLine, QString poNumber,
                                                              QString qtyUnit, double restockingFee);
    QCoro::Task<bool> submitClaimedCancelLines(std::vector<ClaimedCancelLine> lines, QString poNumber);

    QCoro::Task<std::optional<SellerLinePrice>> calculateSellerLinePrice(std::optional<bool> isBundleFeeApplied,
                                                                         int poLine, QString poNumber,
                                                                         QString priceUnit, qint64 productId,
                                                                         double qty, QString qtyUnit);

private:
    // Sends under the guard key of (PO number, `guardAction`).
    QCoro::Task<bool> postDisputeOrder(QString label, QString guardAction, Json body);
    QCoro::Task<bool> postDisputeOrder(QString label, QString guardAction, Json body, QString idempotencyKey);
    QCoro::Task<bool> send(QString label, Json body, QString idempotencyKey);
    ApiClient m_client;
    SubmitGuardNotifier* m_guard;
    Scheduler* m_scheduler;
    Lifetime m_lifetime; // guards taken by resends: the scheduler is used while this service exists
};

// Shared over the app's client and submit guard. Submits are guarded by the
// PO number they send and an OrderSubmitAction: every answer of one order
// shares `disputeAnswer`; the seller's batch, requested changes, line and
// order cancellations have their own.
extern const Provider<OrderManagementDisputeService> orderManagementDisputeServiceProvider;

} // namespace ferrolyn
