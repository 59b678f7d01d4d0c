/*
 * Reads notifications from outside JSON and converts sent-date text to and from local time. Both
 * row readers share the same text and action helpers but fail differently: a broadcast payload is
 * rejected with the name of the bad key, while a list row falls back to the empty row. A live
 * notification becomes a list row through formatSentDate, whose text parseSentDate must be able to
 * read back when the relative label is made.
 */
#include "features/notifications/notification_models.h"

#include <QRegularExpression>

namespace ferrolyn {

namespace {

// A text field: absent or null gives none; any other non-text type is a fault.
bool readOptionalText(const Json& object, const char* key, std::optional<QString>& out)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null()) {
        // Clearing matters because callers reuse one variable for several keys: without it, an
        // action lacking "action_identifier" would take over its label's text.
        out.reset();
        return true;
    }
    if (!it->is_string())
        return false;
    out = fromStd(it->get<std::string>());
    return true;
}

// Folds absent and null into the empty text, so callers cannot tell a missing field from an empty
// one. On a wrong type it returns false and leaves `out` as it was.
bool readText(const Json& object, const char* key, QString& out)
{
    std::optional<QString> value;
    if (!readOptionalText(object, key, value))
        return false;
    out = value.value_or(QString());
    return true;
}

// Hours 0 and 12 both show as 12: 00:07 gives "12:07 AM" and 13:05 gives "1:05 PM". The hour is
// not padded here, unlike in formatSentDate.
QString twelveHourTime(const QTime& time)
{
    int hour = time.hour() % 12;
    if (hour == 0)
        hour = 12;
    return QStringLiteral("%1:%2 %3")
        .arg(hour)
        .arg(time.minute(), 2, 10, QLatin1Char('0'))
        .arg(time.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

} // namespace

// Each field is read on its own and a failed read is ignored, so a label of 5 beside an identifier
// "open" gives an empty label and keeps "open". A bad button therefore does not reject the
// notification that carries it.
AppNotificationAction AppNotificationAction::fromJson(const Json& object)
{
    AppNotificationAction a;
    if (!object.is_object())
        return a;
    std::optional<QString> value;
    if (readOptionalText(object, "label", value))
        a.label = value.value_or(QString());
    if (readOptionalText(object, "action_identifier", value))
        a.actionIdentifier = value.value_or(QString());
    return a;
}

namespace {

// Keeps the array's order but may return fewer items than it holds: an object followed by the
// number 3 gives one action.
std::vector<AppNotificationAction> actionsOfArray(const Json& array)
{
    std::vector<AppNotificationAction> out;
    for (const auto& item : array) {
        if (item.is_object())
            out.push_back(AppNotificationAction::fromJson(item));
    }
    return out;
}

// "actions" as an array or as a text holding one; false on anything else.
bool readActions(const Json& object, std::vector<AppNotificationAction>& out)
{
    // Emptied first, so the early returns with true below mean "no actions" whatever the vector
    // held before.
    out.clear();
    const auto it = object.find("actions");
    if (it == object.end() || it->is_null())
        return true;
    if (it->is_array()) {
        out = actionsOfArray(*it);
        return true;
    }
    if (!it->is_string())
        return false;
    const QString text = fromStd(it->get<std::string>()).trimmed();
    if (text.isEmpty())
        return true;
    const auto parsed = tryParseJson(text);
    // A text that parses to something else, such as "{}", is as much a fault as broken JSON, and
    // the caller then drops the whole payload.
    if (!parsed || !parsed->is_array())
        return false;
    out = actionsOfArray(*parsed);
    return true;
}

} // namespace

std::optional<AppNotification> AppNotification::fromBroadcastPayload(const QString& source, const Json& payload,
                                                                      QString* problem)
{
    // Writes `problem` only on failure; after a success the caller's string still holds what it
    // held before.
    const auto fail = [problem](const char* key) -> std::optional<AppNotification> {
        if (problem)
            *problem = QString::fromLatin1(key);
        return std::nullopt;
    };
    if (!payload.is_object())
        return fail("payload");
    AppNotification n;
    n.source = source;
    // Exactly one of the two pointers is set in each row. The loop tests `text` first and
    // otherwise dereferences `optional`, so a row with both null would crash.
    struct Field {
        const char* key;
        QString* text;
        std::optional<QString>* optional;
    };
    const Field fields[] = {
        {"notification_id", &n.notificationId, nullptr}, {"event", &n.event, nullptr},
        {"title", &n.title, nullptr},                    {"body", nullptr, &n.body},
        {"priority", nullptr, &n.priority},              {"action", nullptr, &n.action},
        {"route", nullptr, &n.route},                    {"reference_id", nullptr, &n.referenceId},
        {"sent_date", nullptr, &n.sentDate},             {"created_date", nullptr, &n.createdDate},
    };
    // Reading stops at the first fault in table order: if "title" and "route" are both numbers,
    // "title" is reported. A missing "notification_id" is no fault; it gives an empty id.
    for (const Field& f : fields) {
        const bool ok = f.text ? readText(payload, f.key, *f.text) : readOptionalText(payload, f.key, *f.optional);
        if (!ok)
            return fail(f.key);
    }
    if (!readActions(payload, n.actions))
        return fail("actions");
    return n;
}

InAppNotification InAppNotification::fromJson(const Json& item)
{
    if (!item.is_object())
        return {};
    InAppNotification n;
    const bool ok = readText(item, "notification_id", n.notificationId) && readText(item, "event", n.event)
                    && readText(item, "title", n.title) && readText(item, "body", n.body)
                    && readText(item, "sent_date", n.sentDate) && readOptionalText(item, "priority", n.priority)
                    && readOptionalText(item, "action", n.action) && readOptionalText(item, "route", n.route)
                    && readOptionalText(item, "reference_id", n.referenceId);
    if (!ok)
        return {};
    // Stricter than the broadcast reader: an "actions" text, even one holding a valid array, turns
    // the whole row into the empty row.
    if (const auto it = item.find("actions"); it != item.end() && !it->is_null()) {
        if (!it->is_array())
            return {};
        n.actions = actionsOfArray(*it);
    }
    // A value of another type or number does not spoil the row; 2, null or "1" simply leave it
    // unread.
    if (const auto it = item.find("is_read_in_app"); it != item.end()) {
        if (it->is_boolean())
            n.isRead = it->get<bool>();
        else if (it->is_number())
            n.isRead = it->get<double>() == 1.0;
    }
    return n;
}

// The notification's own sent and created dates are not used; the row is stamped with `now`. It is
// converted to local time first because parseSentDate reads the text as local. An absent body
// becomes empty text.
InAppNotification InAppNotification::fromAppNotification(const AppNotification& notification, const QDateTime& now)
{
    InAppNotification n;
    n.notificationId = notification.notificationId;
    n.event = notification.event;
    n.title = notification.title;
    n.body = notification.body.value_or(QString());
    n.priority = notification.priority;
    n.action = notification.action;
    n.route = notification.route;
    n.referenceId = notification.referenceId;
    n.actions = notification.actions;
    n.isRead = false;
    n.sentDate = formatSentDate(now.toLocalTime());
    return n;
}

std::optional<QDateTime> parseSentDate(const QString& text)
{
    // The hour may have one or two digits, so both "9:07 PM" and the padded "09:07 PM" from
    // formatSentDate match. The pattern checks digits only, not ranges.
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2}) (\\d{1,2}):(\\d{2}) (AM|PM)$"));
    const auto m = pattern.match(text.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    const int year = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const int day = m.captured(3).toInt();
    int hour = m.captured(4).toInt();
    const int minute = m.captured(5).toInt();
    const bool pm = m.captured(6) == QLatin1String("PM");
    // 12 is the special case on both sides: 12 PM stays 12, 12 AM becomes 0, and 9 PM becomes 21.
    if (pm && hour != 12)
        hour += 12;
    else if (!pm && hour == 12)
        hour = 0;
    // Out-of-range fields carry over, as calendar arithmetic does.
    const QDate first(year, 1, 1);
    // QDate has no year 0, so a text starting with "0000" ends here.
    if (!first.isValid())
        return std::nullopt;
    // Counting from the first of January keeps addMonths from clamping the day to a short month.
    // "2026-02-30" goes to 1 February, then 29 days on to 2 March; month 13 gives January 2027.
    const QDate date = first.addMonths(month - 1).addDays(day - 1);
    QDateTime result(date, QTime(0, 0), Qt::LocalTime);
    result = result.addSecs(static_cast<qint64>(hour) * 3600 + static_cast<qint64>(minute) * 60);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

// Prints the date and time as they stand without converting zones, so the caller must pass local
// time. 21:07 on 5 January 2026 gives "2026-01-05 09:07 PM"; seconds are lost.
QString formatSentDate(const QDateTime& local)
{
    const QDate d = local.date();
    int hour = local.time().hour() % 12;
    if (hour == 0)
        hour = 12;
    return QStringLiteral("%1-%2-%3 %4:%5 %6")
        .arg(d.year())
        .arg(d.month(), 2, 10, QLatin1Char('0'))
        .arg(d.day(), 2, 10, QLatin1Char('0'))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(local.time().hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

QString formatInAppNotificationRelativeLabel(const QString& sentDate, const QDateTime& now)
{
    const QDateTime localNow = now.toLocalTime();
    // An unreadable text counts as sent now, which makes the day distance 0 and the label the
    // current time.
    const QDateTime sent = parseSentDate(sentDate).value_or(localNow);
    // Truncated division of the two local midnights' distance, not a count
    // of calendar days (a day with a clock change is shorter or longer).
    const QDateTime todayMidnight(localNow.date(), QTime(0, 0), Qt::LocalTime);
    const QDateTime sentMidnight(sent.date(), QTime(0, 0), Qt::LocalTime);
    const qint64 days = (todayMidnight.toMSecsSinceEpoch() - sentMidnight.toMSecsSinceEpoch()) / 86'400'000;
    // Negative values, from a row dated after today, also show the time.
    if (days <= 0)
        return twelveHourTime(sent.time());
    if (days == 1)
        return QStringLiteral("Yesterday");
    static const char* const weekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                           "Friday", "Saturday", "Sunday"};
    // Only 2 to 6 remain here; at 7 the weekday name would be the same as today's, so the date is
    // used instead. dayOfWeek runs from 1 for Monday to 7 for Sunday, hence the minus one.
    if (days < 7)
        return QString::fromLatin1(weekdays[sent.date().dayOfWeek() - 1]);
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The year is not shown, so 5 January of any earlier year reads "Jan 5".
    return QStringLiteral("%1 %2").arg(QString::fromLatin1(months[sent.date().month() - 1])).arg(sent.date().day());
}

// Reads the clock on each call; pass `now` explicitly to label several rows against the same
// moment.
QString formatInAppNotificationRelativeLabel(const QString& sentDate)
{
    return formatInAppNotificationRelativeLabel(sentDate, QDateTime::currentDateTime());
}

} // namespace ferrolyn
