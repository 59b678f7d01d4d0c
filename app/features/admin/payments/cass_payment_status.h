#pragma once

// The processor's payment statuses of a date range: rows, their totals by
// state, the status filter and the search texts.

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "features/admin/frame/admin_grid.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QDate>
#include <QObject>
#include <QString>

#include <functional>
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
    // The reply as sent; request failures pass.
    QCoro::Task<Json> getReply(QDate from, QDate to) const;

private:
    ApiClient m_client;
};

// The waits before each retry of a failed load: 200 ms, doubling, at most 6400 ms, ten of them.
std::vector<int> cassPaymentStatusRetryWaits();

// The report for the whole app run: its range, filter, grid query and rows
// stay when the screen is left. Every chosen date starts a new load (a load
// a newer one replaced is dropped); a failed request is retried on its own,
// a reply of the wrong kinds fails at once.
class CassPaymentStatusReport : public QObject {
    Q_OBJECT
public:
    enum class Status { idle, loading, data, error };
    using Fetch = std::function<QCoro::Task<Json>(QDate from, QDate to)>;
    using Wait = std::function<QCoro::Task<void>(int ms)>;
    explicit CassPaymentStatusReport(Fetch fetch, Wait wait = {}, QObject* parent = nullptr);

    void setFromDate(QDate date);
    void setToDate(QDate date);
    // Both at once, one load.
    void setRange(std::optional<QDate> from, std::optional<QDate> to);
    void setFilter(CassPaymentStatusFilter filter);
    void setQuery(const AdminGridQuery& query);

    const std::optional<QDate>& fromDate() const { return m_from; }
    const std::optional<QDate>& toDate() const { return m_to; }
    CassPaymentStatusFilter filter() const { return m_filter; }
    const AdminGridQuery& query() const { return m_query; }
    Status status() const { return m_status; }
    const std::vector<CassPaymentStatusRow>& rows() const { return m_rows; }
    // Requests sent so far, retries included.
    int requests() const { return m_requests; }

signals:
    void changed();

private:
    void reload();
    QCoro::Task<void> load(int generation, QDate from, QDate to);

    Fetch m_fetch;
    Wait m_wait;
    std::optional<QDate> m_from;
    std::optional<QDate> m_to;
    CassPaymentStatusFilter m_filter = CassPaymentStatusFilter::all;
    AdminGridQuery m_query;
    Status m_status = Status::idle;
    std::vector<CassPaymentStatusRow> m_rows;
    int m_generation = 0;
    int m_requests = 0;
};

extern const Provider<CassPaymentStatusReport> cassPaymentStatusReportProvider;

} // namespace ferrolyn
