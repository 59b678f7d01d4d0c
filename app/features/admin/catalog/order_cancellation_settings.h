#pragma once

// The order-cancellation setting: the hours within which an order may be
// cancelled and the reminder hours, read and saved as the backend keeps them.

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/utils/json.h"

#include <QCoroTask>
#include <QRegularExpression>

#include <optional>
#include <variant>

namespace ferrolyn {

struct OrderCancellationSettings {
    QString orderCancellationHours;
    QString orderCancellationReminder; // without the brackets the backend keeps
    std::optional<qint64> version;     // the stored revision, sent back with a save
    bool operator==(const OrderCancellationSettings&) const = default;
    // Throws std::runtime_error for a value that is not text.
    static OrderCancellationSettings fromJson(const Json& object);
};

const QRegularExpression& orderCancellationHoursPattern();
const QRegularExpression& orderCancellationReminderPattern();

struct OrderCancellationSettingsSaved {};
struct OrderCancellationSettingsFailure {
    QString message;
};
using OrderCancellationSettingsResult = std::variant<OrderCancellationSettingsSaved, OrderCancellationSettingsFailure>;

class OrderCancellationSettingsService {
public:
    explicit OrderCancellationSettingsService(ApiClient api) : m_api(std::move(api)) {}

    QCoro::Task<OrderCancellationSettings> getSettings() const;
    // Absent values are left out; `baseVersion` lets the server refuse a stale copy.
    QCoro::Task<OrderCancellationSettingsResult> save(std::optional<QString> hours, std::optional<QString> reminder,
                                                      std::optional<qint64> baseVersion) const;
    static Json saveBody(const std::optional<QString>& hours, const std::optional<QString>& reminder,
                         const std::optional<qint64>& baseVersion);

private:
    ApiClient m_api;
};

extern const Provider<OrderCancellationSettingsService> orderCancellationSettingsServiceProvider;

} // namespace ferrolyn
