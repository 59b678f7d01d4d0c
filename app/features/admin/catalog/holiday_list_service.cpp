/*
 * Sends the holiday requests and turns each reply into records or a message to show. Calendar and
 * preview calls go through the API client's transport, public-holiday calls through a plain HTTP
 * client with a URL built from the base given at construction. Saving, removing and previewing
 * turn a server refusal into HolidayListApiError, whereas the two other reads pass failures on
 * unchanged. The calls keep nothing between them, so a caller that wants the calendar after a save
 * has to load it again.
 */
#include "features/admin/catalog/holiday_list_service.h"

#include "core/network/network_providers.h"
#include "core/network/service_config.h"
#include "core/providers/core_providers.h"
#include "features/admin/frame/admin_service.h"

namespace ferrolyn {

namespace holiday_service_detail {

// A reply that is not an array gives an empty list, and rows that are not objects are skipped. An
// exception from `read` is not caught, so one malformed calendar row fails the whole load.
template <typename T, typename Read>
std::vector<T> rowsOf(const Json& reply, Read read)
{
    std::vector<T> out;
    if (!reply.is_array())
        return out;
    for (const Json& row : reply) {
        if (row.is_object())
            out.push_back(read(row));
    }
    return out;
}

// Does not return: a refusal leaves as HolidayListApiError with the server's message, and any
// other failure is thrown again with its own type.
[[noreturn]] void rethrowRefusal(const std::exception_ptr& failure)
{
    if (const ServerApiException* refusal = adminServerRefusalOf(failure))
        throw HolidayListApiError(refusal->message());
    std::rethrow_exception(failure);
}

RequestOptions jsonRequest()
{
    RequestOptions options;
    options.headers.set(QStringLiteral("content-type"), QStringLiteral("application/json"));
    return options;
}

} // namespace holiday_service_detail

using namespace holiday_service_detail;

HolidayListService::HolidayListService(ApiClient api, QString publicHolidayBaseUrl)
    : m_api(std::move(api)), m_publicBase(std::move(publicHolidayBaseUrl))
{
    // The paths added later begin with "/", so trailing slashes are cut to keep the join to a
    // single one.
    while (m_publicBase.endsWith(QLatin1Char('/')))
        m_publicBase.chop(1);
}

QCoro::Task<std::vector<HolidayEntry>> HolidayListService::getHolidayCalendar() const
{
    const HttpResponse reply = co_await m_api.transport.get(QStringLiteral("/admin/holiday-calendar"));
    co_return rowsOf<HolidayEntry>(reply.data, [](const Json& row) { return HolidayEntry::fromJson(row); });
}

// The list is taken by value so that it lives in the coroutine's own frame and does not depend on
// the caller's copy. An empty list is still posted, as an empty array.
QCoro::Task<QString> HolidayListService::saveHolidays(std::vector<NewHolidayEntry> entries) const
{
    Json body = Json::array();
    for (const NewHolidayEntry& e : entries)
        body.push_back(e.toJson());
    std::exception_ptr failure;
    Json reply;
    try {
        const HttpBody request(body);
        reply = (co_await m_api.transport.post(QStringLiteral("/admin/holiday-calendar"), request, jsonRequest())).data;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        rethrowRefusal(failure);
    // Success means that the post did not throw. The reply only supplies the wording, and one that
    // is not a text gives the fixed sentence.
    co_return reply.is_string() ? jsonToText(reply) : QStringLiteral("Holiday(s) saved successfully.");
}

QCoro::Task<QString> HolidayListService::removeHolidays(QStringList ids) const
{
    Json body = Json::array();
    // Ids go out as JSON strings even if the calendar sent them as numbers, since reading made
    // them text: 7 comes back as "7".
    for (const QString& id : ids)
        body.push_back(toStd(id));
    std::exception_ptr failure;
    Json reply;
    try {
        const HttpBody request(body);
        reply = (co_await m_api.transport.post(QStringLiteral("/admin/holiday-calendar/remove"), request, jsonRequest())).data;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        rethrowRefusal(failure);
    co_return reply.is_string() ? jsonToText(reply) : QStringLiteral("Holiday removed successfully.");
}

QCoro::Task<std::vector<DeliveryDatePreviewRow>> HolidayListService::getDeliveryDatePreview(QString buyerId,
                                                                                           QDateTime checkoutTime) const
{
    RequestOptions options;
    // The timestamp is sent as local time without an offset, for example "2026-12-24T09:05:00".
    options.query = {{QStringLiteral("id"), buyerId}, {QStringLiteral("timestamp"), formatLocalTimestamp(checkoutTime)}};
    std::exception_ptr failure;
    Json reply;
    try {
        reply = (co_await m_api.transport.get(QStringLiteral("/admin/orders/delivery-dates"), options)).data;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        rethrowRefusal(failure);
    co_return rowsOf<DeliveryDatePreviewRow>(reply, [](const Json& row) { return DeliveryDatePreviewRow::fromJson(row); });
}

QCoro::Task<std::vector<PublicHoliday>> HolidayListService::getPublicHolidays(int year) const
{
    const auto path = [this](int y) { return m_publicBase + QStringLiteral("/api/v3/publicholidays/%1/US").arg(y); };
    // Both years are asked at once; the first failure fails the call.
    QCoro::Task<HttpResponse> thisYear = m_plain.get(path(year));
    QCoro::Task<HttpResponse> nextYear = m_plain.get(path(year + 1));
    std::exception_ptr failure;
    std::vector<PublicHoliday> all;
    // The second task is awaited even when the first has failed, so both requests are finished
    // before the call ends. Rows that arrive after a failure are ignored, and a later failure does
    // not replace the first.
    for (QCoro::Task<HttpResponse>* task : {&thisYear, &nextYear}) {
        try {
            const HttpResponse reply = co_await std::move(*task);
            if (!failure) {
                const auto rows = publicHolidaysFromJson(reply.data);
                all.insert(all.end(), rows.begin(), rows.end());
            }
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    // Merging waits until both years are in, so the result is one list in date order across the
    // turn of the year.
    co_return mergePublicHolidays(all);
}

// The client receives pointers to the network state and the scheduler, not copies, so both must
// outlive the service.
const Provider<HolidayListService> holidayListServiceProvider("holidayListService", [](Ref& ref) {
    ApiClientOptions options;
    options.state = &ref.watch(appNetworkStateProvider);
    options.scheduler = &ref.watch(schedulerProvider);
    return std::make_shared<HolidayListService>(ApiClient(std::move(options)), ServiceConfig::domain());
});

} // namespace ferrolyn
