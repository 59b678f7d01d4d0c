#pragma once

// Buy-now-pay-later (terms) credit of the admin console: the buyers'
// applications with their decision, account status and credit, the credit
// snapshot of one buyer, and the buyers' requests for a higher limit. Every
// call goes through the client of the screen's environment (which adds
// "env"); reads fail on a member of the wrong JSON kind; actions never throw:
// every failure becomes a failed result with a message to show.

#include "core/network/api_client.h"
#include "core/utils/json.h"
#include "features/admin/frame/admin_grid.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace ferrolyn {

// The three account statuses of an approved buyer, in the order offered.
inline const QStringList kBnplAccountStatuses{QStringLiteral("ENABLED"), QStringLiteral("ON HOLD"),
                                              QStringLiteral("RESTRICTED")};

// Lower-cases the text and upper-cases the first letter of each piece
// between single blanks ("ON HOLD" -> "On Hold"); runs of blanks stay.
QString titleCaseWords(const QString& text);

// An amount as typed: a finite number, else none.
std::optional<double> parseBnplAmount(const QString& text);
// The number as it is written back into a field or a body: 5000 -> "5000", 5000.5 -> "5000.5".
QString bnplPlainNumber(double value);
// Whole amounts go out as JSON integers, others as reals.
Json bnplAmountJson(double value);

// "user_id" read from its text form as a whole number above 0; none when it
// is missing or does not read (such rows are offered no actions).
std::optional<qint64> bnplUserIdOf(const Json& row);

struct BnplApproveRow {
    std::optional<qint64> userId;
    QString firstName;
    QString lastName;
    QString companyName;
    std::optional<QString> clientCompany;
    double requestedCreditLimit = 0;
    double mardexCreditLimit = 0;
    double mardexAvailableCreditLimit = 0;
    // none: undecided, 1: approved, 0: rejected.
    std::optional<int> isApproved;
    QString bnplStatus;
    std::optional<double> maxRestrictedAmount;

    bool operator==(const BnplApproveRow&) const = default;
    QString displayStatus() const { return titleCaseWords(bnplStatus); }
    bool isRestricted() const { return bnplStatus == QLatin1String("RESTRICTED"); }
    bool isUndecided() const { return !isApproved.has_value(); }
    bool approved() const { return isApproved == 1; }
    // Throws std::runtime_error when a member has the wrong kind.
    static BnplApproveRow fromJson(const Json& row);
};

struct BnplCreditSnapshot {
    double balanceCreditLimit = 0;
    double balanceAvailableCreditLimit = 0;
    double outstandingAmount = 0;
    QString status = QStringLiteral("PENDING");
    bool operator==(const BnplCreditSnapshot&) const = default;
    static BnplCreditSnapshot fromJson(const Json& reply);
};

struct BnplLimitIncreaseRow {
    std::optional<qint64> userId;
    QString firstName;
    QString lastName;
    QString companyName;
    std::optional<QString> clientCompany;
    double requestedIncreaseCredit = 0;
    double mardexCreditLimit = 0;
    double mardexAvailableCreditLimit = 0;
    QString userRequestIncreaseCreditId;
    std::optional<QString> status;

    bool operator==(const BnplLimitIncreaseRow&) const = default;
    bool isPending() const { return status.value_or(QString()).toLower() == QLatin1String("pending"); }
    // The status in one letter case: the backend writes "pending" and "Pending" alike.
    QString shownStatus() const { return status.value_or(QString()).trimmed().toLower(); }
    static BnplLimitIncreaseRow fromJson(const Json& row);
};

// The outcome of one action: done with the text to show, or failed with the reason.
struct BnplActionResult {
    bool ok = false;
    QString message;
    bool operator==(const BnplActionResult&) const = default;
};

// One page of a reply: rows under "items", paging under "pagination"
// (total, limit, page; missing ones from the rows and the query).
template <typename Row>
AdminGridPage<Row> bnplPageOf(const Json& reply, const AdminGridQuery& query);

class BnplApproveService {
public:
    explicit BnplApproveService(ApiClient client) : m_client(std::move(client)) {}

    QCoro::Task<AdminGridPage<BnplApproveRow>> listBnpl(AdminGridQuery query) const;
    // Approving sends 1 with the requested limit; rejecting sends 0 alone.
    QCoro::Task<BnplActionResult> decide(bool approve, qint64 userId, double requestedCreditLimit) const;
    // "restricted_amount" goes only with "RESTRICTED".
    QCoro::Task<BnplActionResult> updateBnplStatus(std::optional<double> restrictedAmount, QString status,
                                                   qint64 userId) const;
    QCoro::Task<BnplActionResult> editCreditLimit(double amount, QString reason, qint64 userId) const;
    // The reference data's "bnpl_default_restricted_amount"; 0 when missing or unreadable.
    QCoro::Task<double> getDefaultRestrictedAmount() const;

private:
    ApiClient m_client;
};

class BnplCreditSnapshotService {
public:
    explicit BnplCreditSnapshotService(ApiClient client) : m_client(std::move(client)) {}
    // None when the reply is not an object; failures propagate.
    QCoro::Task<std::optional<BnplCreditSnapshot>> getSnapshot(qint64 userId) const;

private:
    ApiClient m_client;
};

class BnplLimitIncreaseService {
public:
    explicit BnplLimitIncreaseService(ApiClient client) : m_client(std::move(client)) {}

    QCoro::Task<AdminGridPage<BnplLimitIncreaseRow>> listRequests(AdminGridQuery query) const;
    // A reply object with a non-null "error_message" is a refusal, whatever its status.
    QCoro::Task<BnplActionResult> decide(bool isApproved, qint64 userId, QString requestId) const;

private:
    ApiClient m_client;
};

} // namespace ferrolyn
