/*
 * Loads and saves the order cancellation hours and reminder times, and supplies the patterns for
 * checking what is typed. The server's reminder text is wrapped in square brackets, which are
 * taken off on reading and put back on saving, so the rest of the program sees a plain list. The
 * version that was read is meant to go back with the save as `baseVersion`. The patterns are not
 * applied by the save itself, so a caller has to check the input first.
 */
#include "features/admin/catalog/order_cancellation_settings.h"

#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "features/admin/frame/admin_service.h"

namespace ferrolyn {

namespace order_cancellation_detail {

// A missing or null field gives an empty text. Other kinds throw, so hours sent as the number 24
// instead of "24" fail the load.
QString textOf(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return QString();
    if (!it->is_string())
        throw std::runtime_error(std::string("order cancellation settings: ") + key + " is not a text");
    return fromStd(it->get<std::string>()).trimmed();
}

} // namespace order_cancellation_detail


OrderCancellationSettings OrderCancellationSettings::fromJson(const Json& object)
{
    OrderCancellationSettings s;
    QString reminder = order_cancellation_detail::textOf(object, "order_cancellation_reminder");
    // "[72, 48]" becomes "72, 48"; a text without both brackets is kept as it is.
    if (reminder.size() >= 2 && reminder.startsWith(QLatin1Char('[')) && reminder.endsWith(QLatin1Char(']')))
        reminder = reminder.mid(1, reminder.size() - 2);
    s.orderCancellationReminder = reminder;
    s.orderCancellationHours = order_cancellation_detail::textOf(object, "order_cancellation_hours");
    if (const auto it = object.find("version"); it != object.end() && it->is_number_integer())
        s.version = it->get<qint64>();
    return s;
}

const QRegularExpression& orderCancellationHoursPattern()
{
    // The pattern is built on the first call and lives until the program ends, so the returned
    // reference stays valid. "24" matches; "0", "024" and "1.5" do not.
    static const QRegularExpression pattern(QStringLiteral("^[1-9]\\d*$"));
    return pattern;
}

const QRegularExpression& orderCancellationReminderPattern()
{
    // One or more whole numbers from 1 up, split by commas with optional blanks: "72, 48,24"
    // matches, while "72," and "0, 24" do not.
    static const QRegularExpression pattern(QStringLiteral("^[1-9]\\d*(\\s*,\\s*[1-9]\\d*)*$"));
    return pattern;
}

Json OrderCancellationSettingsService::saveBody(const std::optional<QString>& hours, const std::optional<QString>& reminder,
                                                const std::optional<qint64>& baseVersion)
{
    Json body = Json::object();
    // A missing or blank value leaves its key out of the body, so emptying a field does not send
    // an empty text.
    if (hours && !hours->trimmed().isEmpty())
        body["order_cancellation_hours"] = toStd(hours->trimmed());
    // Trimming comes before the brackets are added, so " 72, 48 " is sent as "[72, 48]".
    if (reminder && !reminder->trimmed().isEmpty())
        body["order_cancellation_reminder"] = toStd(QLatin1Char('[') + reminder->trimmed() + QLatin1Char(']'));
    if (baseVersion)
        body["version"] = *baseVersion;
    return body;
}

QCoro::Task<OrderCancellationSettings> OrderCancellationSettingsService::getSettings() const
{
    const HttpResponse reply = co_await m_api.transport.get(QStringLiteral("/admin/order-cancellation-settings"));
    // A null reply counts as no settings yet and gives empty texts without a version. An array or
    // a plain text is an error.
    if (!reply.data.is_null() && !reply.data.is_object())
        throw std::runtime_error("order cancellation settings: the reply is not an object");
    co_return OrderCancellationSettings::fromJson(reply.data.is_object() ? reply.data : Json::object());
}

QCoro::Task<OrderCancellationSettingsResult> OrderCancellationSettingsService::save(std::optional<QString> hours,
                                                                                    std::optional<QString> reminder,
                                                                                    std::optional<qint64> baseVersion) const
{
    std::exception_ptr failure;
    try {
        const HttpBody body(saveBody(hours, reminder, baseVersion));
        // The reply's content is not used; a post that does not throw counts as saved.
        co_await m_api.transport.post(QStringLiteral("/admin/order-cancellation-settings"), body);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return OrderCancellationSettingsSaved{};
    // Failures with an API message become a result the form can show. The rest, such as an
    // HttpFailure without an ApiException, leave the coroutine as exceptions.
    try {
        std::rethrow_exception(failure);
    } catch (const HttpFailure& f) {
        if (const ApiException* api = apiExceptionOf(f))
            co_return OrderCancellationSettingsFailure{api->message()};
        throw;
    } catch (const ApiException& e) {
        co_return OrderCancellationSettingsFailure{e.message()};
    }
}

// The watched network state and scheduler are passed on by address, so they have to live at least
// as long as the service.
const Provider<OrderCancellationSettingsService> orderCancellationSettingsServiceProvider(
    "orderCancellationSettingsService", [](Ref& ref) {
        ApiClientOptions options;
        options.state = &ref.watch(appNetworkStateProvider);
        options.scheduler = &ref.watch(schedulerProvider);
        return std::make_shared<OrderCancellationSettingsService>(ApiClient(std::move(options)));
    });

} // namespace ferrolyn
