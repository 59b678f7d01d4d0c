#pragma once

// The holiday calendar's calls: the calendar itself, saving and removing
// entries, a buyer's delivery dates as the backend computes them, and the
// public holidays of a year and the next.

#include "core/network/api_client.h"
#include "core/network/http_client.h"
#include "core/providers/provider.h"
#include "features/admin/catalog/holiday_list_models.h"

#include <QCoroTask>

namespace ferrolyn {

// The backend refused a holiday call; the message is the server's.
class HolidayListApiError : public std::runtime_error {
public:
    explicit HolidayListApiError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

class HolidayListService {
public:
    // `publicHolidayBaseUrl`: scheme and host (and path prefix) of the public-holiday service.
    HolidayListService(ApiClient api, QString publicHolidayBaseUrl);

    QCoro::Task<std::vector<HolidayEntry>> getHolidayCalendar() const;
    QCoro::Task<QString> saveHolidays(std::vector<NewHolidayEntry> entries) const;
    QCoro::Task<QString> removeHolidays(QStringList ids) const;
    QCoro::Task<std::vector<DeliveryDatePreviewRow>> getDeliveryDatePreview(QString buyerId, QDateTime checkoutTime) const;
    QCoro::Task<std::vector<PublicHoliday>> getPublicHolidays(int year) const;

private:
    ApiClient m_api;
    HttpClient m_plain;
    QString m_publicBase;
};

// The public holidays come from the backend's own stand-in route below the functions base URL.
extern const Provider<HolidayListService> holidayListServiceProvider;

} // namespace ferrolyn
