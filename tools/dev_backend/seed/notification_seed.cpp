/*
 * Builds the notification demo data as JSON and stores nothing itself; callers get a fresh value
 * from each call. Notification rows come from a fixed table plus a generated run for buyers, and
 * each is dated by counting minutes back from the time passed in. The settings half starts from
 * one reference table of events. A user's default choices are computed from that table, so an
 * event added there reaches the defaults without a second edit.
 */
#include "seed/notification_seed.h"

#include <array>

namespace ferrolyn::devbackend {

namespace notification_seed_detail {

// One template row, turned into JSON by the add lambda in notificationSeedRows(). The order
// reference is not part of the text here, because it depends on the user and is appended to the
// body later.
struct SeedRow {
    const char* event;
    const char* title;
    const char* body;
    const char* route; // empty: no route
    bool withOrder;    // the reference id is one of the user's orders
    qint64 minutesAgo;
    bool custom;
};

// Flags are the integers 0 and 1, not booleans, and notificationSettingsDefaults() compares them
// with 1. Text is fixed as off for every event, and e-mail is the only channel that can be marked
// as required. A toUser of "user" means the event concerns every kind of user.
Json eventDef(const char* column, const char* title, const char* tooltip, const char* toUser, int email, int pusher,
              int emailRequired)
{
    return Json{{"reference_column", column},
                {"display_title", title},
                {"tooltip", tooltip},
                {"to_user_type", toUser},
                {"is_email_enabled", email},
                {"is_text_enabled", 0},
                {"is_pusher_enabled", pusher},
                {"is_email_required", emailRequired},
                {"is_text_required", 0},
                {"is_pusher_required", 0}};
}

} // namespace notification_seed_detail

QString notificationSentDate(const QDateTime& at)
{
    const QDateTime local = at.toLocalTime();
    int hour = local.time().hour() % 12;
    // On a 12-hour clock the remainder 0 is written as 12: 00:05 becomes 12:05 AM, 12:05 becomes
    // 12:05 PM and 13:05 becomes 01:05 PM. The AM or PM is taken from the full 24-hour value,
    // since the remainder no longer tells them apart.
    if (hour == 0)
        hour = 12;
    return QStringLiteral("%1-%2-%3 %4:%5 %6")
        .arg(local.date().year())
        .arg(local.date().month(), 2, 10, QLatin1Char('0'))
        .arg(local.date().day(), 2, 10, QLatin1Char('0'))
        .arg(hour, 2, 10, QLatin1Char('0'))
        .arg(local.time().minute(), 2, 10, QLatin1Char('0'))
        .arg(local.time().hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

// Every kind gets the nine common rows, and a buyer gets 22 more, 31 in all. Rows come out in
// table order, not sorted by date.
Json notificationSeedRows(const QString& kind, qint64 userId, const QStringList& poNumbers, const QDateTime& now)
{
    using notification_seed_detail::SeedRow;
    // The unit is minutes, to match minutesAgo, so an hour is 60 and a day 1440.
    constexpr qint64 hour = 60;
    constexpr qint64 day = 24 * hour;
    // Keep the array size equal to the number of rows. A size that is too large leaves zeroed
    // entries at the end, and add() would then dereference their null route.
    static const std::array<SeedRow, 9> common{{
        {"TOAST_NOTIFICATION", "Order update", "Your order has a new update.", "order-management", true, 2 * hour, false},
        {"NOTIFICATION_BROADCAST", "Holiday schedule", "Deliveries pause on the public holiday; plan orders early.",
         "home", false, 30 * hour, false},
        {"NOTIFICATION_CHAT_USER_MESSAGE_RECEIVED", "New chat message", "You have a new message on your order.",
         "order-management", true, 3 * day, false},
        {"MOBILE_UPDATE", "Mobile app updated", "A new version of the mobile app is available.", "", false,
         10 * day, false},
        {"ORDER_DELIVERY_DATE_CHANGED", "Delivery date changed", "The delivery date of your order moved.",
         "order-management", true, 5 * hour, false},
        {"ORDER_CANCELLED", "Order cancelled", "An order was cancelled.", "order-management", true, 4 * day, false},
        {"CUSTOM_NOTIFICATION", "Price list refreshed", "New prices are in effect from today.", "home", false,
         6 * hour, true},
        {"CUSTOM_NOTIFICATION", "Scheduled maintenance", "The app is offline Sunday 2-3 AM for maintenance.", "",
         false, 20 * hour, true},
        {"TOAST_NOTIFICATION", "Account review", "Your company's credit terms were reviewed.", "", false, 12 * day,
         false},
    }};
    Json out = Json::array();
    int n = 0;
    const auto add = [&](const SeedRow& r) {
        Json row = Json::object();
        // Ids number the rows per user, such as 42-s1 and 42-s2 for user 42, so they repeat from
        // call to call as long as the row order is unchanged. Inserting a row in the middle shifts
        // the ids after it.
        row["notification_id"] = QStringLiteral("%1-s%2").arg(userId).arg(++n);
        row["event"] = r.event;
        QString body = QString::fromUtf8(r.body);
        QString reference;
        // The counter was already raised for the id, so with three orders row 1 takes index 1 and
        // row 3 takes index 0. A user without orders still gets the row, but with a null
        // reference, no suffix in the body and no action.
        if (r.withOrder && !poNumbers.isEmpty()) {
            reference = poNumbers.at(n % poNumbers.size());
            body += QStringLiteral(" (") + reference + QLatin1Char(')');
        }
        row["title"] = r.title;
        row["body"] = body;
        row["route"] = *r.route ? Json(r.route) : Json(nullptr);
        row["reference_id"] = reference.isEmpty() ? Json(nullptr) : Json(reference);
        const QDateTime at = now.addSecs(-60 * r.minutesAgo);
        row["sent_date"] = notificationSentDate(at);
        // Same instant as sent_date, but in UTC and ISO form, while sent_date is local time.
        row["created_date"] = at.toUTC().toString(Qt::ISODate);
        row["is_read_in_app"] = false;
        row["is_read"] = false;
        // The custom and actions keys are left out when they do not apply, rather than written as
        // false or empty.
        if (r.custom)
            row["custom"] = true;
        if (r.withOrder && !reference.isEmpty())
            row["actions"] = Json::array({Json{{"label", "View order"}, {"action_identifier", "view_order"}}});
        out.push_back(std::move(row));
    };
    for (const SeedRow& r : common)
        add(r);
    if (kind == QLatin1String("buyer")) {
        // More than the 20 a login shows: recent rows over the last six days.
        for (int i = 0; i < 22; ++i) {
            // Spaced six hours apart from 40 minutes ago; the last one, i = 21, is 7,600 minutes
            // old, or 5 days, 6 hours and 40 minutes.
            const SeedRow r{"ORDER_STATUS_UPDATE", "Order status update", "An order moved to its next step.",
                            "order-management", true, 40 + static_cast<qint64>(i) * 6 * hour, false};
            add(r);
        }
    }
    return out;
}

// The reference_column of each event becomes its key in the defaults, where the categories are
// dropped. It must therefore be unique across all categories, or a later event would overwrite an
// earlier one.
Json notificationSettingsReference()
{
    using notification_seed_detail::eventDef;
    Json orders = Json::array({
        eventDef("order_claimed", "Order claimed", "A seller claimed your order.", "buyer", 1, 1, 1),
        eventDef("order_ready_to_claim", "Order ready to claim", "A new order can be claimed.", "seller", 1, 1, 0),
        eventDef("order_cancelled", "Order cancelled", "An order or a line was cancelled.", "user", 1, 1, 0),
        eventDef("delivery_date_changed", "Delivery date changed", "The delivery date of an order changed.", "user", 1, 1, 0),
    });
    Json chat = Json::array({
        eventDef("chat_message", "New chat message", "The other party wrote on an order.", "user", 1, 1, 0),
    });
    Json account = Json::array({
        eventDef("password_changed", "Password changed", "Your password was changed.", "user", 1, 0, 1),
        eventDef("price_list_updated", "Price list updated", "New prices are in effect.", "buyer", 1, 1, 0),
    });
    return Json{{"Orders", orders}, {"Chat", chat}, {"Account", account}};
}

Json notificationSettingsDefaults(const QString& kind)
{
    Json out = Json::object();
    // Held in a local because the loop's begin and end must belong to the same object; calling the
    // function for each would compare iterators of two different values.
    const Json reference = notificationSettingsReference();
    for (auto category = reference.begin(); category != reference.end(); ++category) {
        for (const Json& event : category.value()) {
            const std::string toUser = event.value("to_user_type", std::string("user"));
            // Keeps events for everyone plus those of this kind. A buyer ends up with six choices,
            // a seller with five and an admin with the four common ones.
            if (toUser != "user" && toUser != kind.toStdString())
                continue;
            out[event["reference_column"].get<std::string>()] =
                Json{{"email", event.value("is_email_enabled", 0) == 1},
                     {"text", false},
                     {"pusher", event.value("is_pusher_enabled", 0) == 1}};
        }
    }
    return out;
}

} // namespace ferrolyn::devbackend
