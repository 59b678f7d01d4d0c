// The console's holiday calendar: the list, saving and removing entries, the
// delivery dates a buyer would be offered, and a local stand-in for the
// public-holiday service (the US federal holidays of a year).

#include "server/admin_guard.h"
#include "server/backend.h"
#include "server/holiday_calendar.h"

#include <QRegularExpression>
#include <QSet>
#include <QUuid>

namespace ferrolyn::devbackend {

namespace admin_holiday_routes_detail {

// Returned rather than thrown, so the call sites write the `throw` themselves; inside an
// adminRoute handler it ends as a 422 JSON reply.
HttpError invalidHoliday(const QString& message)
{
    return HttpError(422, QStringLiteral("validation_failed"), message);
}

// One new entry checked: a name, an ISO date, at least one day to skip, a time of day.
Json checkedEntry(const Json& in, const QString& addedBy)
{
    // The member lookups below need an object, so this check has to come first.
    if (!in.is_object())
        throw invalidHoliday(QStringLiteral("Each holiday must be an object."));
    const QString description = jsonString(in, "description").trimmed();
    if (description.isEmpty())
        throw invalidHoliday(QStringLiteral("A holiday needs a description."));
    // An empty text or an impossible day such as 2025-02-30 parses to an invalid date and is
    // refused.
    const QDate day = QDate::fromString(jsonString(in, "holiday_date"), Qt::ISODate);
    if (!day.isValid())
        throw invalidHoliday(QStringLiteral("holiday_date must be a date (YYYY-MM-DD)."));
    // The value has to be a JSON integer: "1" as text and 1.5 are both refused, as is 0.
    const auto skip = in.find("days_to_skip");
    if (skip == in.end() || !skip->is_number_integer() || skip->get<qint64>() < 1)
        throw invalidHoliday(QStringLiteral("days_to_skip must be 1 or more."));
    // Compiled once and reused. It takes 23:59:59 but not 24:00:00 or 9:00:00; a start time left
    // out becomes midnight.
    static const QRegularExpression time(QStringLiteral("^([01]\\d|2[0-3]):[0-5]\\d:[0-5]\\d$"));
    const QString start = jsonString(in, "holiday_start_time", QStringLiteral("00:00:00"));
    if (!time.match(start).hasMatch())
        throw invalidHoliday(QStringLiteral("holiday_start_time must be HH:MM:SS."));
    // The id is made here and one sent by the client is ignored. The remove route finds entries by
    // this id, so it must be stored with the entry.
    return Json{{"id", toStd(QUuid::createUuid().toString(QUuid::WithoutBraces))},
                {"description", toStd(description)},
                {"holiday_date", toStd(day.toString(Qt::ISODate))},
                {"days_to_skip", skip->get<qint64>()},
                {"holiday_start_time", toStd(start)},
                {"is_day_before", in.value("is_day_before", false)},
                {"is_day_after", in.value("is_day_after", false)},
                {"added_by", toStd(addedBy)}};
}

} // namespace admin_holiday_routes_detail

using namespace admin_holiday_routes_detail;

void addAdminHolidayRoutes(Router& router, Backend& backend)
{
    Backend* b = &backend;
    router.add("GET", adminPath(QStringLiteral("holiday-calendar")),
               adminRoute(backend, AdminAccess::Admin, [b](Request&, const Caller& caller) {
                   return Reply::json(holidayCalendar(*b, caller.tenant));
               }));
    router.add("POST", adminPath(QStringLiteral("holiday-calendar")),
               adminRoute(backend, AdminAccess::Admin, [b](Request& request, const Caller& caller) {
                   const auto body = tryParseJson(request.body);
                   // A body that is not JSON, is not a list or is an empty list gets the same
                   // refusal.
                   if (!body || !body->is_array() || body->empty())
                       throw invalidHoliday(QStringLiteral("Send a list of holidays."));
                   // The user may no longer be found; the entries are then saved with an empty
                   // "added_by".
                   const auto who = b->store().userById(caller.userId);
                   Json calendar = holidayCalendar(*b, caller.tenant);
                   // Checked entries gather in their own list, and the store is written after the
                   // loop. If the third of three entries is bad, the first two are not saved
                   // either.
                   Json added = Json::array();
                   for (const Json& in : *body)
                       added.push_back(checkedEntry(in, who ? who->email : QString())); // all or none
                   for (Json& e : added)
                       calendar.push_back(std::move(e));
                   storeHolidayCalendar(*b, caller.tenant, calendar);
                   return Reply::json(Json(toStd(QStringLiteral("%1 holiday(s) saved.").arg(body->size()))));
               }));
    router.add("POST", adminPath(QStringLiteral("holiday-calendar/remove")),
               adminRoute(backend, AdminAccess::Admin, [b](Request& request, const Caller& caller) {
                   const auto body = tryParseJson(request.body);
                   // An empty list passes this check but matches nothing, so it ends in the 404
                   // further down.
                   if (!body || !body->is_array())
                       throw invalidHoliday(QStringLiteral("Send a list of holiday ids."));
                   // A set, so an id sent twice counts once, and the calendar is walked a single
                   // time however many ids arrive.
                   QSet<QString> ids;
                   for (const Json& id : *body)
                       ids.insert(jsonToText(id));
                   Json kept = Json::array();
                   int removed = 0;
                   for (const Json& e : holidayCalendar(*b, caller.tenant)) {
                       if (ids.contains(jsonString(e, "id")))
                           ++removed;
                       else
                           kept.push_back(e);
                   }
                   // Unknown ids are ignored as long as one id matches. With no match the request
                   // is refused before the calendar is written.
                   if (removed == 0)
                       throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such holiday."));
                   storeHolidayCalendar(*b, caller.tenant, kept);
                   return Reply::json(Json("Holiday removed successfully."));
               }));
    router.add("GET", adminPath(QStringLiteral("orders/delivery-dates")),
               adminRoute(backend, AdminAccess::Admin, [b](Request& request, const Caller& caller) {
                   // A missing or non-numeric id leaves `ok` false, which skips the lookup and
                   // gives the same 404 as an unknown buyer.
                   bool ok = false;
                   const qint64 id = request.query.queryItemValue(QStringLiteral("id")).toLongLong(&ok);
                   const auto buyer = ok ? b->store().userById(id) : std::nullopt;
                   // A user of another tenant and a user who is not a buyer get the same answer as
                   // an unknown id, so the reply does not tell them apart.
                   if (!buyer || buyer->tenant != caller.tenant || buyer->kind != QLatin1String("buyer"))
                       throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such buyer."));
                   // Full decoding turns an encoded time such as 12%3A00%3A00 back into 12:00:00,
                   // which the ISO parser needs.
                   const QString stamp = request.query.queryItemValue(QStringLiteral("timestamp"), QUrl::FullyDecoded);
                   const QDateTime at = QDateTime::fromString(stamp, Qt::ISODate);
                   if (!at.isValid())
                       throw invalidHoliday(QStringLiteral("timestamp must be YYYY-MM-DDTHH:MM:SS."));
                   return Reply::json(deliveryDateOptions(holidayCalendar(*b, caller.tenant), at, false));
               }));
    // Stand-in for the public-holiday web service: no session, like the real one.
    router.add("GET", QStringLiteral("/functions/v1/api/v3/publicholidays/(\\d{4})/US"), [](Request& request) {
        // The route pattern has already ensured four digits; the range check then accepts 1971 to
        // 2200 inclusive. This handler is not wrapped by adminRoute, so its HttpError leaves the
        // lambda as it is.
        const int year = request.params.value(0).toInt();
        if (year < 1971 || year > 2200)
            throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No holidays for that year."));
        return Reply::json(usFederalHolidays(year));
    });
}

} // namespace ferrolyn::devbackend
