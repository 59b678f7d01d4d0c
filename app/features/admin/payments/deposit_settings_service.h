#pragma once

// The deposit percentages of cash-in-advance orders: the marketplace-wide
// setting with its history, and the buyers who have one of their own.

#include "core/network/api_client.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <optional>
#include <variant>
#include <vector>

namespace ferrolyn {

struct GlobalDepositHistoryRow {
    QString id;
    double depositPercentage = 0;
    QString applied;
    QDateTime createdDate;
    QString note;
    bool isActive = false;
    bool operator==(const GlobalDepositHistoryRow&) const = default;
    // Throws std::runtime_error when the percentage or the note has another kind.
    static GlobalDepositHistoryRow fromJson(const Json& row);
};

struct CustomDepositRow {
    QString id;
    QString userId;
    QString companyName;
    QString userName;
    double depositPercentage = 0;
    QDateTime createdDate;
    bool isActive = false;
    bool operator==(const CustomDepositRow&) const = default;
    static CustomDepositRow fromJson(const Json& row);
};

struct DepositMessage {
    QString message;
};
struct DepositFailure {
    QString message;
};
using DepositResult = std::variant<DepositMessage, DepositFailure>;

// "MM/dd/yy" from the date's own fields (5 March 2024 -> "03/05/24").
QString formatCustomDepositDate(const QDateTime& date);

// The percentage as typed: a number from 0 to 100, else none.
std::optional<double> parseDepositPercent(const QString& text);

// The decimal text of a percentage: 25 -> "25", 7.5 -> "7.5".
QString depositPercentText(double percent);

// The active rows, newest first (undated rows last).
std::vector<GlobalDepositHistoryRow> activeGlobalDeposits(std::vector<GlobalDepositHistoryRow> rows);
std::vector<CustomDepositRow> activeCustomDeposits(std::vector<CustomDepositRow> rows);

// The deposit in force: the newest active row of the whole list, or none.
std::optional<GlobalDepositHistoryRow> currentGlobalDeposit(const std::vector<GlobalDepositHistoryRow>& rows);

class DepositSettingsService {
public:
    explicit DepositSettingsService(ApiClient client);

    QCoro::Task<std::vector<GlobalDepositHistoryRow>> getGlobalHistory() const;
    QCoro::Task<std::vector<CustomDepositRow>> getCustomDeposits() const;
    // A refusal or any other failure of the request becomes a DepositFailure.
    QCoro::Task<DepositResult> saveGlobal(double percent, QString note) const;
    QCoro::Task<DepositResult> saveCustom(double percent, qint64 userId) const;

private:
    QCoro::Task<DepositResult> save(QString path, Json body) const;
    ApiClient m_client;
};

} // namespace ferrolyn
