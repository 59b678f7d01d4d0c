/*
 * Turns backend JSON into the broadcast choices an admin can pick from, and carries one send from
 * its input to an outcome someone sees. Both kinds of send build a callable holding their own
 * request id and hand it to run(), which publishes loading, awaits the call and sorts the ending
 * into a returned result or error text. Where that ending goes depends on the viewer count at
 * completion: the published state if a screen is present, otherwise the late callback, which the
 * provider wires to a toast.
 */
#include "features/admin/email/broadcast_notifications.h"

#include "features/notifications/notification_presenter.h"

#include <QUuid>

namespace ferrolyn {

namespace broadcast_notifications_detail {

// A missing key is looked up as a JSON null, so absent and null fields give the same text. The
// lookup throws unless `object` is a JSON object, which is why the list readers below skip other
// elements.
QString textOr(const Json& object, const char* key) { return jsonToText(object.value(key, Json())); }

std::optional<QString> optionalText(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return std::nullopt;
    return textOr(object, key);
}

// Accepts a boolean, a number or text: true, 1 and "TRUE" are on, while 0, "yes", null and a
// missing key are off.
bool flag(const Json& object, const char* key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    if (it->is_number())
        return it->get<double>() != 0;
    const QString text = textOr(object, key);
    return text == QLatin1String("1") || text.toLower() == QLatin1String("true");
}

} // namespace broadcast_notifications_detail

BroadcastNotificationEvent BroadcastNotificationEvent::fromJson(const Json& object)
{
    namespace d = broadcast_notifications_detail;
    BroadcastNotificationEvent e;
    e.notificationEvent = d::textOr(object, "notification_event");
    e.notificationName = d::textOr(object, "notification_name");
    e.notificationType = d::optionalText(object, "notification_type");
    e.toUserType = d::optionalText(object, "to_user_type");
    // The parameters may come as an array or as one comma-separated string: "po_number, ,name"
    // gives two entries, po_number and name. Trimming matters because needsPoNumber() looks for an
    // exact match.
    if (const auto it = object.find("notification_params"); it != object.end()) {
        if (it->is_array()) {
            for (const Json& p : *it) {
                // Array items that are not strings are kept as their JSON text, so the number 5
                // becomes "5".
                const QString text = (p.is_string() ? fromStd(p.get<std::string>()) : fromStd(p.dump())).trimmed();
                if (!text.isEmpty())
                    e.notificationParams << text;
            }
        } else if (it->is_string()) {
            for (const QString& piece : fromStd(it->get<std::string>()).split(u','))
                if (!piece.trimmed().isEmpty())
                    e.notificationParams << piece.trimmed();
        }
    }
    e.isActive = d::flag(object, "is_active");
    return e;
}

QString BroadcastNotificationEvent::displayName() const
{
    return notificationName == QLatin1String("Announcement") ? QStringLiteral("Custom Notification") : notificationName;
}

// Normalizes the role for comparison: " Buyer " becomes "buyer". A role of blanks only gives an
// empty string, which differs from no role at all.
std::optional<QString> BroadcastNotificationEvent::audienceRole() const
{
    if (!toUserType)
        return std::nullopt;
    return toUserType->trimmed().toLower();
}

BroadcastPoOption BroadcastPoOption::fromJson(const Json& object)
{
    return {broadcast_notifications_detail::textOr(object, "buyer_po_number"),
            broadcast_notifications_detail::optionalText(object, "buyer_internal_po")};
}

std::vector<BroadcastNotificationEvent> offeredBroadcastEvents(const std::vector<BroadcastNotificationEvent>& events)
{
    std::vector<BroadcastNotificationEvent> out;
    for (const BroadcastNotificationEvent& e : events)
        if (e.isActive)
            out.push_back(e);
    return out;
}

// A reply that is not an array gives an empty list, and elements that are not objects are dropped.
// An exception from the request is not caught here, so it reaches the awaiting caller.
QCoro::Task<std::vector<BroadcastNotificationEvent>> AdminBroadcastReads::getBroadcastNotificationEvents() const
{
    const HttpResponse reply = co_await m_service.client().transport.get(QStringLiteral("/admin/notifications/events"));
    std::vector<BroadcastNotificationEvent> out;
    if (reply.data.is_array())
        for (const Json& e : reply.data)
            if (e.is_object())
                out.push_back(BroadcastNotificationEvent::fromJson(e));
    co_return out;
}

QCoro::Task<std::vector<BroadcastPoOption>> AdminBroadcastReads::getBroadcastPoOptions() const
{
    const HttpResponse reply = co_await m_service.client().transport.get(QStringLiteral("/admin/orders/all-pos"));
    std::vector<BroadcastPoOption> out;
    if (reply.data.is_array())
        for (const Json& e : reply.data)
            if (e.is_object())
                out.push_back(BroadcastPoOption::fromJson(e));
    co_return out;
}

QString broadcastSeverityLabel(BroadcastSeverity severity)
{
    switch (severity) {
    case BroadcastSeverity::Low:
        return QStringLiteral("Yellow");
    case BroadcastSeverity::Medium:
        return QStringLiteral("Orange");
    case BroadcastSeverity::High:
        // High leaves the switch and takes the final return, which also gives a value outside the
        // enumerators a label.
        break;
    }
    return QStringLiteral("Red");
}

QString broadcastActionLabel(BroadcastAction action)
{
    return action == BroadcastAction::Close ? QStringLiteral("Close") : QStringLiteral("Refresh");
}

QString broadcastSendToLabel(BroadcastSendTo to)
{
    switch (to) {
    case BroadcastSendTo::All:
        return QStringLiteral("All");
    case BroadcastSendTo::Buyers:
        return QStringLiteral("Buyers");
    case BroadcastSendTo::Sellers:
        return QStringLiteral("Sellers");
    case BroadcastSendTo::Users:
        break;
    }
    return QStringLiteral("Users");
}

// Compares results by content in an order that keeps the std::get calls valid: presence first,
// then the alternative held, then its fields. Two successes with the same message but 3 and 4
// recipients are therefore different states.
bool BroadcastSendState::operator==(const BroadcastSendState& other) const
{
    auto same = [](const std::optional<BroadcastSendResult>& a, const std::optional<BroadcastSendResult>& b) {
        if (a.has_value() != b.has_value())
            return false;
        if (!a)
            return true;
        if (a->index() != b->index())
            return false;
        if (const auto* s = std::get_if<BroadcastSendSuccess>(&*a)) {
            const auto& t = std::get<BroadcastSendSuccess>(*b);
            return s->message == t.message && s->recipients == t.recipients;
        }
        return std::get<BroadcastSendFailure>(*a).message == std::get<BroadcastSendFailure>(*b).message;
    };
    return loading == other.loading && error == other.error && same(result, other.result);
}

// The message is checked first, so a blank message with no users chosen reports the message. An
// empty user list matters only when the target is Users.
std::optional<QString> broadcastSendRefusal(BroadcastSendTo to, const std::vector<qint64>& userIds, const QString& message)
{
    if (message.trimmed().isEmpty())
        return QStringLiteral("Enter a message.");
    if (to == BroadcastSendTo::Users && userIds.empty())
        return QStringLiteral("Choose at least one user.");
    return std::nullopt;
}

// Chooses between the exception's own message and a general sentence. `failure` must not be null,
// because std::rethrow_exception requires an exception; run() meets this by calling from inside
// its catch block.
QString broadcastSendFailureText(const std::exception_ptr& failure)
{
    const QString fallback = QStringLiteral("Failed to send notification.");
    auto shown = [&fallback](const ApiException* error) {
        if (!error)
            return fallback;
        // Of the plain server errors only status 422 shows its own text; a 500 gives the fallback
        // unless it is also one of the other listed types. A null pointer, meaning no mapped error
        // was found, was already answered above.
        const auto* server = dynamic_cast<const ServerApiException*>(error);
        if ((server && server->statusCode() == 422) || dynamic_cast<const BusinessFailureException*>(error)
            || dynamic_cast<const RateLimitException*>(error) || dynamic_cast<const UnauthorizedException*>(error)
            || dynamic_cast<const TimeoutApiException*>(error) || dynamic_cast<const NetworkException*>(error))
            return error->message();
        return fallback;
    };
    // A transport failure carries the mapped error; that is what is judged.
    try {
        std::rethrow_exception(failure);
    } catch (const HttpFailure& f) {
        return shown(apiExceptionOf(f));
    } catch (const ApiException& e) {
        return shown(&e);
    } catch (...) {
    }
    return fallback;
}

BroadcastSendNotifier::BroadcastSendNotifier(const AdminService& service,
                                             std::function<void(const QString&, const QString&)> showLate)
    : m_catalog(service), m_showLate(std::move(showLate))
{
}

// Counts viewers instead of storing a flag, so when a new screen registers before the old one
// leaves (1, 2, 1) the notifier still counts as watched. Calls must come in pairs; an extra false
// stops at 0.
void BroadcastSendNotifier::setViewerPresent(bool present) { m_viewers = std::max(0, m_viewers + (present ? 1 : -1)); }

QCoro::Task<void> BroadcastSendNotifier::send(BroadcastMessage message)
{
    if (const std::optional<QString> refusal = broadcastSendRefusal(message.sendTo, message.userIds, message.message)) {
        // A refused send never reaches the network: it is published as a finished failure, in the
        // same form as one returned by the server.
        setState({false, BroadcastSendResult(BroadcastSendFailure{*refusal}), std::nullopt});
        co_return;
    }
    message.message = message.message.trimmed();
    // A new id replaces whatever the message carried. It must be set before the lambda copies the
    // message, or the call would go out without it.
    message.requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    // The lambda points at the catalog member inside this notifier, so the notifier has to outlive
    // the send.
    const AdminCatalogService* catalog = &m_catalog;
    std::function<QCoro::Task<BroadcastSendResult>()> call = [catalog, message]() { return catalog->sendBroadcast(message); };
    co_await run(std::move(call));
}

// Does no checks of its own: the event code and order number go out as given, so the caller must
// have validated them.
QCoro::Task<void> BroadcastSendNotifier::sendTemplated(QString eventCode, QString poNumber)
{
    const AdminCatalogService* catalog = &m_catalog;
    const QString requestId = QUuid::createUuid().toString(QUuid::WithoutBraces);
    std::function<QCoro::Task<BroadcastSendResult>()> call = [catalog, eventCode, poNumber, requestId]() {
        return catalog->sendTemplatedBroadcast(eventCode, poNumber, requestId);
    };
    co_await run(std::move(call));
}

QCoro::Task<void> BroadcastSendNotifier::run(std::function<QCoro::Task<BroadcastSendResult>()> call)
{
    setState({true, std::nullopt, std::nullopt});
    // `loading` is false by default, so publishing `done` also ends the loading state.
    BroadcastSendState done;
    try {
        done.result = co_await call();
    } catch (...) {
        // A thrown failure fills `error` and leaves `result` empty, whereas a failure the service
        // returns stays in `result`.
        done.error = broadcastSendFailureText(std::current_exception());
    }
    // Checked after the await, so what counts is who is watching when the outcome arrives, not who
    // was when the send began.
    if (m_viewers == 0 && m_showLate) {
        // Nobody is looking: say it where the admin is, and leave nothing to show later.
        QString body;
        QString title;
        if (done.result && std::holds_alternative<BroadcastSendSuccess>(*done.result)) {
            const auto& success = std::get<BroadcastSendSuccess>(*done.result);
            title = QStringLiteral("Broadcast sent");
            // The placeholders are filled in the literal before it is joined to the message, so a
            // "%1" in the server's text stays untouched. One recipient reads "1 recipient.", three
            // read "3 recipients."
            body = success.message + QStringLiteral(" Delivered to %1 recipient%2.")
                                         .arg(success.recipients)
                                         .arg(success.recipients == 1 ? QString() : QStringLiteral("s"));
        } else {
            title = QStringLiteral("Broadcast not sent");
            body = done.result ? std::get<BroadcastSendFailure>(*done.result).message : done.error.value_or(QString());
        }
        m_showLate(title, body);
        setState({});
        co_return;
    }
    setState(std::move(done));
}

void BroadcastSendNotifier::acknowledge() { setState({}); }

const Provider<BroadcastSendNotifier> broadcastSendProvider("broadcastSend", [](Ref& ref) {
    // The callback outlives this builder, so it captures the container and looks up the presenter
    // only when there is a late outcome to show.
    ProviderContainer* container = &ref.container();
    return std::make_shared<BroadcastSendNotifier>(ref.watch(adminServiceProvider), [container](const QString& title, const QString& body) {
        AppNotification n;
        n.notificationId = QStringLiteral("broadcast-result-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        n.event = QStringLiteral("TOAST_NOTIFICATION");
        n.title = title;
        n.body = body;
        container->read(notificationPresenterProvider).showToast(n);
    });
});

} // namespace ferrolyn
