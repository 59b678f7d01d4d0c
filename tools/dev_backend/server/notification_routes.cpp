// The notification calls beside the in-app list: the login catch-up lists
// (unread rows and per-device custom toasts), the notification settings with
// their reference data (a save is echoed on the user's topic), the push
// service's token for the signed-in user, the notifications raised from order
// and chat events, and, with --test-faults only, a call that emits a live
// event on a user's or the tenant's topics.

#include "server/backend.h"
#include "server/user_notifications.h"
#include "seed/notification_seed.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QUuid>

namespace ferrolyn::devbackend {

namespace notification_routes_detail {

// seedNotificationRows spells this table name out as a literal, so a rename has to change both
// places.
const QString kTable = QStringLiteral("notifications");

// A missing, null or non-boolean member counts as false, so a row with "is_read": 1 is still
// listed as unread.
bool flagOf(const Json& row, const char* key)
{
    const auto it = row.find(key);
    return it != row.end() && it->is_boolean() && it->get<bool>();
}

QString settingsKey(qint64 userId)
{
    return QStringLiteral("notification_settings:") + QString::number(userId);
}

Json storedSettings(Backend& backend, const Caller& caller)
{
    // Until a user has saved an object, the defaults for their kind stand in. The first save is
    // therefore merged into those defaults and stores the merged result, not just the events that
    // were sent.
    const auto parsed = backend.store().metaJson(settingsKey(caller.userId));
    if (parsed && parsed->is_object())
        return *parsed;
    return notificationSettingsDefaults(caller.kind);
}

// The reference event of a column, or null.
const Json* referenceEvent(const Json& reference, const std::string& column)
{
    // `reference` maps each category to a list of events, and the first event with this column
    // wins. The returned pointer points into `reference`, so the caller must keep that object
    // alive while using it.
    for (auto category = reference.begin(); category != reference.end(); ++category) {
        for (const Json& event : category.value()) {
            if (event.value("reference_column", std::string()) == column)
                return &event;
        }
    }
    return nullptr;
}

// Checks a settings change and rebuilds it from the known channels, throwing at the first bad
// event so that the caller stores nothing of it. Each event sent must carry all three channels as
// booleans; other members inside it are dropped, so {"email": true, "text": false, "pusher": true,
// "x": 1} comes out without "x". An empty object passes and changes nothing.
Json validatedSettings(const Json& body)
{
    // Built once and kept, which also keeps the pointers from referenceEvent valid through the
    // loop.
    static const Json reference = notificationSettingsReference();
    if (!body.is_object())
        throw validationFailed(QStringLiteral("The settings are an object of event columns."));
    Json out = Json::object();
    for (auto it = body.begin(); it != body.end(); ++it) {
        const Json* event = referenceEvent(reference, it.key());
        if (!event)
            throw validationFailed(QStringLiteral("Unknown notification event \"%1\".").arg(fromStd(it.key())));
        if (!it.value().is_object())
            throw validationFailed(QStringLiteral("\"%1\" needs {\"email\", \"text\", \"pusher\"}.").arg(fromStd(it.key())));
        Json channels = Json::object();
        for (const char* channel : {"email", "text", "pusher"}) {
            const auto value = it.value().find(channel);
            if (value == it.value().end() || !value->is_boolean())
                throw validationFailed(QStringLiteral("\"%1\".%2 must be true or false.").arg(fromStd(it.key()), channel));
            const bool on = value->get<bool>();
            // For "email" this reads the event's "is_email_required". The value 1 locks the
            // channel on, so false is refused; a missing member counts as 0 and leaves the choice
            // free.
            const std::string required = std::string("is_") + channel + "_required";
            if (!on && event->value(required, 0) == 1)
                throw validationFailed(QStringLiteral("\"%1\" cannot be switched off for %2.").arg(channel, fromStd(it.key())));
            channels[channel] = on;
        }
        out[it.key()] = channels;
    }
    return out;
}

// The URL-safe alphabet without "=" padding is what a JWT requires for each of its three parts.
QByteArray base64Url(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// A token in the push service's format: a signed JWT naming the identity.
QByteArray pushToken(const QString& identity)
{
    // Made on the first call and kept for the life of the process, so a token signed before a
    // restart does not match the secret used after it.
    static const QByteArray secret = QUuid::createUuid().toByteArray() + QUuid::createUuid().toByteArray();
    // Both times are in whole seconds and the token lasts a day: an "iat" of 1000000 gives an
    // "exp" of 1086400.
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QByteArray header = base64Url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray claims = base64Url(dumpJson(Json{{"sub", identity}, {"iat", now}, {"exp", now + 86400}}));
    // The signature covers the encoded header and claims joined by a dot, exactly the bytes
    // returned below; encoding them differently in one place would break verification.
    const QByteArray signature = base64Url(
        QMessageAuthenticationCode::hash(header + '.' + claims, secret, QCryptographicHash::Sha256));
    return header + '.' + claims + '.' + signature;
}

// Any kind other than "seller" falls to the buyer topic, an admin included. A seller of tenant
// "t1" gives "broadcast-seller:t1".
QString roleTopicOf(const UserRow& user)
{
    return (user.kind == QLatin1String("seller") ? QStringLiteral("broadcast-seller:")
                                                 : QStringLiteral("broadcast-buyer:"))
           + user.tenant;
}

// The events whose payload emitLive may also store as a notification row; others are just
// broadcast.
bool isNotificationEvent(const QString& event)
{
    return event == QLatin1String("NOTIFICATION_BROADCAST") || event == QLatin1String("TOAST_NOTIFICATION")
           || event == QLatin1String("NOTIFICATION_CHAT_USER_MESSAGE_RECEIVED");
}

// Stores a row where the event calls for it, then broadcasts the payload and answers with the
// topic used. The switch is tested before the body is read, so with it off even a malformed
// request gets the 404. The user is looked up for every scope, because the tenant in each topic
// comes from that user.
Reply emitLive(Backend& backend, Request& request)
{
    if (!backend.settings().testFaults)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such route."));
    const Json body = parseJsonObject(request);
    const QString email = requiredText(body, "email");
    const QString event = requiredText(body, "event");
    const std::optional<UserRow> user = backend.store().userByEmail(email);
    if (!user)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No user with that e-mail."));
    // A missing payload becomes an empty object, while an explicit null is kept as null and
    // refused by the next test.
    Json payload = body.value("payload", Json::object());
    if (!payload.is_object())
        throw validationFailed(QStringLiteral("\"payload\" must be an object."));
    const QString scope = fromStd(body.value("scope", std::string("user")));
    QString topic;
    if (scope == QLatin1String("user"))
        topic = QStringLiteral("user:") + user->tenant + QLatin1Char(':') + QString::number(user->id);
    else if (scope == QLatin1String("broadcast"))
        topic = QStringLiteral("broadcast:") + user->tenant;
    else if (scope == QLatin1String("role"))
        topic = roleTopicOf(*user);
    else
        throw validationFailed(QStringLiteral("\"scope\" is user, broadcast or role."));
    // A row needs a text id as its key; without one the event is still broadcast but nothing is
    // stored.
    if (isNotificationEvent(event) && payload.contains("notification_id") && payload["notification_id"].is_string()) {
        // The row is a copy, so the read flags and filled-in dates below do not appear in the
        // broadcast payload.
        Json row = payload;
        row["is_read_in_app"] = false;
        row["is_read"] = false;
        // Dates are filled in only when absent, so a caller can send a payload with dates of its
        // own choosing.
        if (!row.contains("sent_date"))
            row["sent_date"] = notificationSentDate(QDateTime::currentDateTime());
        if (!row.contains("created_date"))
            row["created_date"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        // The row belongs to the named user alone, even when the topic reaches the whole tenant.
        // It is stored before the broadcast, so a client that reloads its list on the event finds
        // it.
        backend.store().putRow(kTable, fromStd(payload["notification_id"].get<std::string>()), user->id, row);
    }
    backend.realtime().broadcast(topic, event, payload);
    return Reply::json(Json{{"topic", topic}, {"event", event}});
}

} // namespace notification_routes_detail

// Stores an unread notification for one user and then sends it live on that user's topic. An id of
// 0 or of an unknown user ends quietly, which lets the notice functions below pass an order's ids
// on without checking them.
void raiseUserNotification(Backend& backend, qint64 userId, const UserNotice& notice, const QString& liveEvent)
{
    if (userId == 0)
        return;
    const std::optional<UserRow> user = backend.store().userById(userId);
    if (!user)
        return;
    // One moment feeds both dates, so "sent_date" and the UTC "created_date" describe the same
    // instant.
    const QDateTime now = QDateTime::currentDateTime();
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // An empty route or reference is sent as JSON null, not as an empty string.
    Json payload{{"notification_id", toStd(id)},
                 {"event", toStd(notice.event)},
                 {"title", toStd(notice.title)},
                 {"body", toStd(notice.body)},
                 {"route", notice.route.isEmpty() ? Json(nullptr) : Json(toStd(notice.route))},
                 {"reference_id", notice.referenceId.isEmpty() ? Json(nullptr) : Json(toStd(notice.referenceId))},
                 {"actions", Json::array()},
                 {"sent_date", toStd(notificationSentDate(now))},
                 {"created_date", toStd(now.toUTC().toString(Qt::ISODate))}};
    // The read flags go into the stored copy only; the live payload is sent without them.
    Json row = payload;
    row["is_read_in_app"] = false;
    row["is_read"] = false;
    backend.store().putRow(notification_routes_detail::kTable, id, userId, row);
    backend.realtime().broadcast(QStringLiteral("user:") + user->tenant + QLatin1Char(':') + QString::number(userId),
                                 liveEvent, payload);
}

void noticeOrderPlaced(Backend& backend, const OrderRow& order)
{
    raiseUserNotification(backend, order.buyerId,
                          {QStringLiteral("ORDER_PLACED"), QStringLiteral("Order placed"),
                           QStringLiteral("Your order %1 was placed.").arg(order.buyerPoNumber), order.buyerPoNumber});
}

void noticeOrderClaimed(Backend& backend, const OrderRow& order)
{
    // Each side has its own number for the same order, so every notice must pair the recipient's
    // id with that recipient's number.
    raiseUserNotification(backend, order.buyerId,
                          {QStringLiteral("ORDER_CLAIMED"), QStringLiteral("Order claimed"),
                           QStringLiteral("A seller claimed your order %1.").arg(order.buyerPoNumber), order.buyerPoNumber});
    raiseUserNotification(backend, order.sellerUserId,
                          {QStringLiteral("ORDER_CLAIMED"), QStringLiteral("Order claimed"),
                           QStringLiteral("You claimed order %1.").arg(order.sellerPoNumber), order.sellerPoNumber});
}

// Tells the side that did not act. A seller's release goes to the buyer as a released order, and a
// buyer's answer that releases the claim goes to the seller as a cancellation. With the claim
// kept, a buyer's request goes to the seller and a seller's answer to the buyer.
void noticeOrderDisputed(Backend& backend, const OrderRow& order, bool byBuyer, bool claimReleased)
{
    if (claimReleased && !byBuyer) {
        noticeOrderReleased(backend, order);
        return;
    }
    // After the return above, a released claim here means the buyer acted. The seller's id and
    // number are read from `order`, so it must still carry them; with a sellerUserId of 0 nobody
    // is told.
    if (claimReleased)
        raiseUserNotification(backend, order.sellerUserId,
                              {QStringLiteral("ORDER_CANCELLED"), QStringLiteral("Order cancelled"),
                               QStringLiteral("Order %1 was cancelled on the buyer's answer.").arg(order.sellerPoNumber),
                               order.sellerPoNumber});
    else if (byBuyer)
        raiseUserNotification(backend, order.sellerUserId,
                              {QStringLiteral("ORDER_CHANGE_REQUEST"), QStringLiteral("Order change request"),
                               QStringLiteral("The buyer sent a change or cancellation request on order %1.")
                                   .arg(order.sellerPoNumber),
                               order.sellerPoNumber});
    else
        raiseUserNotification(backend, order.buyerId,
                              {QStringLiteral("ORDER_CHANGE_ANSWER"), QStringLiteral("Order change answered"),
                               QStringLiteral("The seller answered on order %1.").arg(order.buyerPoNumber),
                               order.buyerPoNumber});
}

void noticeOrderReleased(Backend& backend, const OrderRow& order)
{
    // Shares the ORDER_CANCELLED event with the notice a seller gets for a cancellation, so the
    // title and text are what tell the two apart.
    raiseUserNotification(backend, order.buyerId,
                          {QStringLiteral("ORDER_CANCELLED"), QStringLiteral("Order released"),
                           QStringLiteral("The seller gave up order %1; it is offered to sellers again.").arg(order.buyerPoNumber),
                           order.buyerPoNumber});
}

void noticeChatMessage(Backend& backend, const OrderRow& order, qint64 senderUserId)
{
    const auto notice = [](const QString& po) {
        return UserNotice{QStringLiteral("CHAT_MESSAGE"), QStringLiteral("New chat message"),
                          QStringLiteral("New message on order %1.").arg(po), po};
    };
    // The two sides are tested separately: with buyer 7 and seller 9, a message from 7 notifies 9
    // alone, and one from a third user notifies both.
    if (order.buyerId != senderUserId)
        raiseUserNotification(backend, order.buyerId, notice(order.buyerPoNumber), kChatNoticeEvent);
    if (order.sellerUserId != senderUserId)
        raiseUserNotification(backend, order.sellerUserId, notice(order.sellerPoNumber), kChatNoticeEvent);
}

void addNotificationServiceRoutes(Router& router, Backend& backend)
{
    namespace d = notification_routes_detail;
    // The handlers outlive this call and copy the pointer, so the backend must live as long as the
    // router can dispatch to them.
    Backend* b = &backend;
    router.add("GET", kFunctionsPath + QStringLiteral("notifications/unread"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        Json list = Json::array();
        // Custom rows are left out here because the custom list below serves them; a cleared row
        // is left out even if it was never read.
        for (const Json& row : b->store().rows(d::kTable, caller.userId)) {
            if (!d::flagOf(row, "is_read") && !d::flagOf(row, "cleared") && !d::flagOf(row, "custom"))
                list.push_back(row);
        }
        // The viewed-orders list as saved (kept with the seller's offers), a JSON text.
        Request saved = request;
        // Starting from a copy keeps the caller's headers, so the inner call is made with the same
        // sign-in. The body and captures belong to the outer route and are emptied before the
        // saved data is asked for through the backend's own handling.
        saved.method = "GET";
        saved.path = kFunctionsPath + QStringLiteral("notifications/ui-event-data");
        saved.body.clear();
        saved.params.clear();
        const Reply badge = b->handle(saved);
        // A failed inner call, unreadable JSON or a missing member all end in the same default, so
        // trouble with the badge data does not cost the caller the unread list. That default is
        // the text "[]", not an array.
        const Json stored = badge.status == 200 ? tryParseJson(badge.body).value_or(Json::object()) : Json::object();
        const Json viewed = stored.is_object() ? stored.value("viewedOrdersListForBadgeCount", Json("[]")) : Json("[]");
        return Reply::json(Json{{"notificationList", list}, {"viewedOrdersListForBadgeCount", viewed}});
    });
    router.add("GET", kFunctionsPath + QStringLiteral("notifications/custom"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        if (request.query.queryItemValue(QStringLiteral("device_id")).trimmed().isEmpty())
            throw validationFailed(QStringLiteral("device_id is required."));
        Json list = Json::array();
        for (const Json& row : b->store().rows(d::kTable, caller.userId)) {
            if (d::flagOf(row, "custom") && !d::flagOf(row, "is_read"))
                list.push_back(row);
        }
        return Reply::json(list);
    });
    router.add("GET", kFunctionsPath + QStringLiteral("reference-data/notifications/settings"), [b](Request& request) {
        // Called for its sign-in check alone; the reference data is the same for every caller.
        b->sessions().require(request);
        return Reply::json(notificationSettingsReference());
    });
    router.add("GET", kFunctionsPath + QStringLiteral("notifications/settings"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        return Reply::json(d::storedSettings(*b, caller));
    });
    router.add("POST", kFunctionsPath + QStringLiteral("notifications/settings"), [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        // Events that were not sent keep their stored channels, and a sent event replaces its
        // stored entry whole. Validation throws before setMeta is reached, so a refused change
        // leaves the saved settings as they were.
        Json merged = d::storedSettings(*b, caller);
        const Json changed = d::validatedSettings(parseJsonObject(request));
        for (auto it = changed.begin(); it != changed.end(); ++it)
            merged[it.key()] = it.value();
        b->store().setMeta(d::settingsKey(caller.userId), dumpJsonString(merged));
        const QString event = caller.kind == QLatin1String("seller") ? QStringLiteral("updateSellerNotification")
                                                                     : QStringLiteral("updateBuyerNotification");
        // The whole merged set is sent, not just the change, so a listener can replace its copy
        // without merging.
        b->realtime().broadcast(userTopicOf(caller), event, merged);
        return Reply::json(Json{{"data", merged}});
    });
    const auto beamsAuth = [b](Request& request) {
        const Caller caller = b->sessions().require(request);
        // The form is tenant, colon, user id: user 42 of tenant "t1" is "t1:42". The token always
        // names this identity; "user_id" may be left out, but when given it must match exactly.
        const QString identity = caller.tenant + QLatin1Char(':') + QString::number(caller.userId);
        const QString asked = request.query.queryItemValue(QStringLiteral("user_id"));
        if (!asked.isEmpty() && asked != identity)
            throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("A token only for your own identity."));
        return Reply::json(Json{{"token", QString::fromLatin1(d::pushToken(identity))}});
    };
    // Both methods share one handler, which reads "user_id" from the query even for a POST.
    router.add("GET", kFunctionsPath + QStringLiteral("notifications/beams-auth"), beamsAuth);
    router.add("POST", kFunctionsPath + QStringLiteral("notifications/beams-auth"), beamsAuth);
    // The route is added regardless of settings; emitLive itself answers 404 when the switch is
    // off.
    router.add("POST", QStringLiteral("/__dev/notifications/emit"), [b](Request& request) { return d::emitLive(*b, request); });
}

void seedNotificationRows(Backend& backend)
{
    // Taken once, so the buyer's and the seller's rows are dated from the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    for (const QString& kind : {QStringLiteral("buyer"), QStringLiteral("seller")}) {
        const auto user = backend.store().userByEmail(demoAccountOfKind(kind).email);
        // A missing demo account skips its own kind and leaves the other to be seeded.
        if (!user)
            continue;
        QStringList poNumbers;
        // The buyer's orders come already narrowed to that user. The seller's start from the
        // unfiltered list, and the loop keeps those claimed by this seller that have a seller
        // number.
        const auto orders = kind == QLatin1String("buyer") ? backend.orders().listForBuyer(user->id)
                                                           : backend.orders().list({{}, {}, {}, {}});
        for (const OrderRow& order : orders) {
            if (kind == QLatin1String("buyer"))
                poNumbers << order.buyerPoNumber;
            else if (order.sellerUserId == user->id && !order.sellerPoNumber.isEmpty())
                poNumbers << order.sellerPoNumber;
            // Tested after each order, so at most six numbers are passed on; with no matching
            // orders the list is empty and the seed rows are still requested.
            if (poNumbers.size() == 6)
                break;
        }
        for (const Json& row : notificationSeedRows(kind, user->id, poNumbers, now))
            backend.store().putRow(QStringLiteral("notifications"), fromStd(row["notification_id"].get<std::string>()),
                                   user->id, row);
    }
}

} // namespace ferrolyn::devbackend
