/*
 * Reads the global and per-user deposit percentages, picks the active ones and posts new values.
 * The two row types share the field readers, listOf() and activeNewestFirst(), so both lists
 * follow the same rules for missing fields, wrong kinds and order. Saving runs through save(),
 * which turns the reply or a request failure into a DepositResult. The save methods send the
 * percentage as given, so typed text should pass through parseDepositPercent() first.
 */
#include "features/admin/payments/deposit_settings_service.h"

#include "core/utils/number_text.h"
#include "features/admin/payments/admin_reply_fields.h"
#include "features/admin/frame/admin_service.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ferrolyn {

namespace deposit_settings_detail {

// Stands in for a creation date that is missing or does not parse. Such a row sorts behind those
// created later than 2000 and is displayed as "01/01/00".
const QDateTime kUndated(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime);

QString idText(const Json& row, const char* key)
{
    // A missing or null value gives an empty text; anything else goes through jsonToText(), so an
    // id need not arrive as a string.
    const auto it = row.find(key);
    return it == row.end() || it->is_null() ? QString() : jsonToText(*it);
}

QString strictText(const Json& row, const char* key)
{
    return adminStrictText(row, key);
}

double percentOf(const Json& row)
{
    const auto it = row.find("deposit_percentage");
    if (it == row.end() || it->is_null())
        return 0;
    // A percentage sent as text is refused rather than parsed, and through listOf() that fails the
    // whole list. Only a missing or null one counts as 0.
    if (!it->is_number())
        throw std::runtime_error("deposit_percentage is not a number");
    return it->get<double>();
}

QDateTime createdOf(const Json& row)
{
    const auto parsed = parseIsoDateTime(idText(row, "created_date"));
    return parsed ? *parsed : kUndated;
}

bool activeOf(const Json& row)
{
    return adminFlag(row, "is_active");
}

template <typename Row>
std::vector<Row> listOf(const Json& data)
{
    // Null stands for an empty list. Entries that are not objects are skipped without an error.
    if (data.is_null())
        return {};
    if (!data.is_array())
        throw std::runtime_error("the deposit list is not a list");
    std::vector<Row> rows;
    for (const Json& e : data)
        if (e.is_object())
            rows.push_back(Row::fromJson(e));
    return rows;
}

template <typename Row>
std::vector<Row> activeNewestFirst(std::vector<Row> rows)
{
    std::erase_if(rows, [](const Row& r) { return !r.isActive; });
    // The sort is stable, so rows with the same creation date, including undated ones, keep the
    // order of the reply. That order then decides which row currentGlobalDeposit() picks.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.createdDate > b.createdDate; });
    return rows;
}

// An integral percentage goes out as an integer.
Json percentJson(double percent)
{
    // The size limit keeps the cast within qint64: 30.0 is sent as 30 and 12.5 stays a real.
    if (percent == std::trunc(percent) && std::fabs(percent) < 1e15)
        return Json(static_cast<qint64>(percent));
    return Json(percent);
}

} // namespace deposit_settings_detail

GlobalDepositHistoryRow GlobalDepositHistoryRow::fromJson(const Json& row)
{
    namespace d = deposit_settings_detail;
    // The values fill the members by position, so this order must match the declaration. Several
    // neighbours are texts, and swapping two of them would still compile.
    return {d::idText(row, "id"), d::percentOf(row), d::idText(row, "applied"), d::createdOf(row),
            d::strictText(row, "note"), d::activeOf(row)};
}

CustomDepositRow CustomDepositRow::fromJson(const Json& row)
{
    namespace d = deposit_settings_detail;
    return {d::idText(row, "id"),        d::idText(row, "user_id"), d::strictText(row, "company_name"),
            d::strictText(row, "user_name"), d::percentOf(row),     d::createdOf(row),
            d::activeOf(row)};
}

QString formatCustomDepositDate(const QDateTime& date)
{
    return date.date().toString(QStringLiteral("MM/dd/yy"));
}

std::optional<double> parseDepositPercent(const QString& text)
{
    // Signs and forms such as ".5" or "12." are accepted, but not exponents or a percent sign, so
    // "1e1" and "30%" give none.
    static const QRegularExpression shape(QStringLiteral(R"(^[+-]?(?:\d+\.?\d*|\.\d+)$)"));
    const QString trimmed = text.trimmed();
    if (!shape.match(trimmed).hasMatch())
        return std::nullopt;
    const double value = trimmed.toDouble();
    // Both ends of the range are allowed: "0" and "100" pass, while "100.5" and "-1" are refused.
    if (!std::isfinite(value) || value < 0 || value > 100)
        return std::nullopt;
    return value;
}

QString depositPercentText(double percent)
{
    return numberText(percent);
}

std::vector<GlobalDepositHistoryRow> activeGlobalDeposits(std::vector<GlobalDepositHistoryRow> rows)
{
    return deposit_settings_detail::activeNewestFirst(std::move(rows));
}

std::vector<CustomDepositRow> activeCustomDeposits(std::vector<CustomDepositRow> rows)
{
    return deposit_settings_detail::activeNewestFirst(std::move(rows));
}

std::optional<GlobalDepositHistoryRow> currentGlobalDeposit(const std::vector<GlobalDepositHistoryRow>& rows)
{
    // The rows are copied by this call, so the caller's list keeps its order and its inactive
    // entries. After filtering and sorting, the front is the newest active row.
    const auto active = activeGlobalDeposits(rows);
    if (active.empty())
        return std::nullopt;
    return active.front();
}

DepositSettingsService::DepositSettingsService(ApiClient client) : m_client(std::move(client)) {}

QCoro::Task<std::vector<GlobalDepositHistoryRow>> DepositSettingsService::getGlobalHistory() const
{
    const Json data = (co_await m_client.transport.get(QStringLiteral("/admin/deposit-settings/global"))).data;
    co_return deposit_settings_detail::listOf<GlobalDepositHistoryRow>(data);
}

QCoro::Task<std::vector<CustomDepositRow>> DepositSettingsService::getCustomDeposits() const
{
    const Json data = (co_await m_client.transport.get(QStringLiteral("/admin/deposit-settings/custom"))).data;
    co_return deposit_settings_detail::listOf<CustomDepositRow>(data);
}

QCoro::Task<DepositResult> DepositSettingsService::save(QString path, Json body) const
{
    Json reply;
    std::exception_ptr failure;
    try {
        reply = (co_await m_client.transport.post(path, HttpBody(std::move(body)))).data;
    } catch (...) {
        // The exception is only stored here and is turned into a DepositFailure after the handler,
        // so a failed request reaches the caller as a value.
        failure = std::current_exception();
    }
    if (failure)
        co_return DepositFailure{adminFailureMessage(failure)};
    if (reply.is_string() && !reply.get<std::string>().empty())
        co_return DepositMessage{fromStd(reply.get<std::string>())};
    co_return DepositMessage{QStringLiteral("Deposit updated successfully.")};
}

QCoro::Task<DepositResult> DepositSettingsService::saveGlobal(double percent, QString note) const
{
    // This is a plain function that returns the task of save(). Because save() takes the path and
    // body by value, they live in its coroutine and outlast the temporaries built here.
    return save(QStringLiteral("/admin/deposit-settings/global"),
                Json{{"deposit_percentage", deposit_settings_detail::percentJson(percent)}, {"note", toStd(note)}});
}

QCoro::Task<DepositResult> DepositSettingsService::saveCustom(double percent, qint64 userId) const
{
    return save(QStringLiteral("/admin/deposit-settings/custom"),
                Json{{"user_id", userId}, {"deposit_percentage", deposit_settings_detail::percentJson(percent)}});
}

} // namespace ferrolyn
