#pragma once

// Cash-in-advance (ACH credit) orders waiting for a staff decision: the
// server-paged list and the approve / reject call, over the client of the
// environment the screen has chosen.

#include "core/network/api_client.h"
#include "features/admin/frame/admin_grid.h"

#include <QCoroTask>

#include <optional>
#include <stdexcept>
#include <variant>

namespace ferrolyn {

struct AchOrderRow {
    QString buyerPoNumber;
    QString buyerId;
    QString buyerPoPrice;
    QString salesTax;
    QString deliveryDate; // as shown: M/D/YYYY in local time, or the text as sent
    QString buyerInternalPo;
    QString freightTerm;
    qint64 isActive = 0;
    std::optional<qint64> isAchPoApproved; // 1 approved, 0 rejected, none: no decision yet
    bool operator==(const AchOrderRow&) const = default;

    // Throws std::runtime_error when a text member holds another kind or a
    // number member holds a text.
    static AchOrderRow fromJson(const Json& row);
    // "Pending", "Approved", "Rejected" or empty.
    QString statusText() const;
    bool undecided() const { return !isAchPoApproved.has_value(); }
};

// An ISO date-time as the local M/D/YYYY; other text unchanged.
QString formatAchDeliveryDate(const QString& value);

struct AchOrderDecisionMessage {
    QString message;
};
struct AchOrderDecisionFailure {
    QString message;
};
using AchOrderDecisionResult = std::variant<AchOrderDecisionMessage, AchOrderDecisionFailure>;

class AchOrdersApiError : public std::runtime_error {
public:
    explicit AchOrdersApiError(QString message) : std::runtime_error(message.toStdString()), m_message(std::move(message)) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class AchOrdersService {
public:
    explicit AchOrdersService(ApiClient client) : m_client(std::move(client)) {}

    QCoro::Task<AdminGridPage<AchOrderRow>> getOrders(AdminGridQuery query) const;
    // The confirmation text. A refusal throws AchOrdersApiError; other failures pass.
    QCoro::Task<QString> decide(bool approve, QString poNumber, QString userId) const;
    // Never throws: the refusal's message, or "Could not approve the order. " and the error.
    QCoro::Task<AchOrderDecisionResult> submit(bool approve, AchOrderRow row) const;

    static Json decisionBody(bool approve, const QString& poNumber, const QString& userId);

private:
    ApiClient m_client;
};

} // namespace ferrolyn
