#pragma once

// The processor's payment statuses of a date range: rows, their totals by
// state, the status filter and the search texts.

#include "core/network/api_client.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QDate>
#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn {

struct CassPaymentStatusRow {
    std::optional<bool> isTransactionSuccess; // none: pending
    QString dateOfPaymentSubmission;
    QString poNumber;
    QString sellerCompanyName;
    QString transferType;
    double amountPaid = 0;
    QString uniqueIdentifier;
    bool operator==(const CassPaymentStatusRow&) const = default;
    // Throws std::runtime_error when a text or the amount has another kind.
    static CassPaymentStatusRow fromJson(const Json& row);
};

enum class CassPaymentStatusFilter { all, success, failed, pending };

struct CassPaymentStatusSummary {
    int allCount = 0;
    int successCount = 0;
    int failedCount = 0;
    int pendingCount = 0;
    double totalAmount = 0;
    double successAmount = 0;
    double failedAmount = 0;
    double pendingAmount = 0;
    static CassPaymentStatusSummary from(const std::vector<CassPaymentStatusRow>& rows);
};

// "Success", "Failed" or "Pending".
QString cassPaymentStateText(const CassPaymentStatusRow& row);
bool cassPaymentStatusKeeps(CassPaymentStatusFilter filter, const CassPaymentStatusRow& row);
QStringList cassPaymentStatusSearchTexts(const CassPaymentStatusRow& row);
// "$" + the admin amount text, a minus after the "$".
QString cassPaymentMoneyText(double amount);

// A reply as a list of rows: a list, or a list under "items" or "data".
std::vector<CassPaymentStatusRow> cassPaymentStatusRowsOf(const Json& reply);

class CassPaymentStatusService {
public:
    explicit CassPaymentStatusService(ApiClient client);
    QCoro::Task<std::vector<CassPaymentStatusRow>> getPaymentStatuses(QDate from, QDate to) const;

private:
    ApiClient m_client;
};

} // namespace ferrolyn
