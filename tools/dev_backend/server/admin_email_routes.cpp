// The console's e-mail tools: stored e-mail templates (each with a version, so
// a save over a newer change is refused, and an event key the server assigns),
// test sends and generated e-mails into a local outbox, the broadcast event
// catalogue, and broadcasts that become in-app notifications of each
// recipient. Every route is behind `adminRoute`.

#include "features/admin/email/email_template_naming.h"
#include "seed/admin_email_seed.h"
#include "seed/notification_seed.h"
#include "server/admin_guard.h"
#include "server/admin_invoicing_store.h"
#include "server/backend.h"
#include "server/order_store.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSet>
#include <QUuid>

#include <deque>

namespace ferrolyn::devbackend {

namespace admin_email_routes_detail {

// Counted in UTF-16 units when a template is saved, since the text is a QString there. The test
// route measures UTF-8 bytes and so allows three times this number, 6,291,456, because one UTF-16
// unit needs at most three bytes in UTF-8.
constexpr qsizetype kMaxTemplateChars = 2 * 1024 * 1024;
// Applies to each address field on its own, so a generated e-mail may carry this many in To, in Cc
// and in Bcc.
constexpr int kMaxRecipients = 50;
// One cap for all tenants together, because they share a single outbox queue.
constexpr size_t kMaxOutbox = 500;
// Once this many newer ids have been stored, the oldest is forgotten and a request repeating it
// would be carried out again.
constexpr size_t kMaxRememberedBroadcasts = 1000;

HttpError emailInvalid(const QString& message) { return HttpError(422, QStringLiteral("invalid"), message); }

// The tenant is part of the key, so each tenant edits its own copy of the templates.
QString templatesKey(const QString& tenant) { return QStringLiteral("admin_email_templates:") + tenant; }

// Held in memory only and shared by the handlers that addAdminEmailRoutes registers. Nothing here
// is written to the store, so a restart empties the outbox and forgets the broadcast ids.
struct EmailState {
    std::deque<Json> outbox;                 // newest last, per tenant in "tenant"
    std::deque<QString> broadcastRequestIds; // requests already carried out
};

// The first read for a tenant fills the store with the seed templates. A stored "[]" is not empty
// text, so it stays an empty list and is not seeded again. Text that does not parse, or is not an
// array, is read as an empty list instead of throwing.
Json loadTemplates(Backend& backend, const QString& tenant)
{
    const QString stored = backend.store().meta(templatesKey(tenant));
    if (stored.isEmpty()) {
        Json seeded = adminEmailSeedTemplates(QDateTime::currentDateTimeUtc());
        // Written back at once, so later reads and saves work on this copy and do not seed again
        // with a newer time.
        backend.store().setMeta(templatesKey(tenant), QString::fromUtf8(dumpJson(seeded)));
        return seeded;
    }
    Json list = Json::parse(stored.toStdString(), nullptr, false);
    return list.is_array() ? list : Json::array();
}

void storeTemplates(Backend& backend, const QString& tenant, const Json& list)
{
    backend.store().setMeta(templatesKey(tenant), QString::fromUtf8(dumpJson(list)));
}

bool plausibleEmail(const QString& address)
{
    static const QRegularExpression shape(QStringLiteral("^[^@\\s,;<>\"]+@[^@\\s,;<>\"]+\\.[^@\\s,;<>\"]+$"));
    return shape.match(address).hasMatch();
}

// Takes either a JSON array or one comma-separated string. Any other type, null included, gives an
// empty list, which is an error only when the field is required. Array items that are not strings
// are skipped, and duplicates are kept and count towards the limit. The key is used only in the
// error messages.
QStringList addressList(const Json& value, const char* key, bool required)
{
    QStringList out;
    if (value.is_array()) {
        for (const Json& item : value)
            if (item.is_string())
                out << fromStd(item.get<std::string>()).trimmed();
    } else if (value.is_string()) {
        for (const QString& piece : fromStd(value.get<std::string>()).split(u',', Qt::SkipEmptyParts))
            out << piece.trimmed();
    }
    out.removeAll(QString());
    if (required && out.isEmpty())
        throw emailInvalid(QStringLiteral("Enter at least one e-mail address in %1.").arg(QString::fromLatin1(key)));
    if (out.size() > kMaxRecipients)
        throw emailInvalid(QStringLiteral("At most %1 addresses in %2.").arg(kMaxRecipients).arg(QString::fromLatin1(key)));
    for (const QString& address : out)
        if (!plausibleEmail(address))
            throw emailInvalid(QStringLiteral("\"%1\" is not an e-mail address.").arg(address));
    return out;
}

// Takes the mail by value because it adds fields to it. The tenant written here is what the
// email-outbox route filters on, so every mail must enter the queue through this function.
void toOutbox(EmailState& state, const QString& tenant, Json mail)
{
    mail["tenant"] = tenant;
    mail["sent_at"] = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    state.outbox.push_back(std::move(mail));
    // Trimmed after the push, so the newest mail always stays and the 501st pushes out the oldest.
    while (state.outbox.size() > kMaxOutbox)
        state.outbox.pop_front();
}

Json jsonList(const QStringList& list)
{
    // Starting from an explicit array makes an empty list come out as [] and not as null.
    Json out = Json::array();
    for (const QString& item : list)
        out.push_back(item);
    return out;
}

// A null id creates a template, any other id updates the one that has it. The whole list is
// loaded, changed in memory and written back, and a refused save never reaches that write. The
// event key in the body must be present but is not used: a new template gets a computed key and an
// existing one keeps its own.
Reply saveTemplate(Backend& backend, const Caller& caller, const Json& body)
{
    // "id" and "event" are null for a new template, never left out.
    requireKeys(body, {"id", "event", "subject"});
    const QString display = requiredText(body, "display_event");
    const Json html = body.value("html_template", Json());
    if (!html.is_string())
        throw emailInvalid(QStringLiteral("html_template must be a text."));
    const QString htmlText = fromStd(html.get<std::string>());
    if (htmlText.size() > kMaxTemplateChars)
        throw emailInvalid(QStringLiteral("The template is larger than 2 MB."));
    const QString subject = jsonString(body, "subject");
    const Json id = body.value("id", Json());
    // The version the editor loaded guards against a lost update; a save without it is not checked.
    const Json version = body.value("version", Json());
    if (!version.is_null() && !version.is_number_integer())
        throw emailInvalid(QStringLiteral("version must be a whole number."));
    Json list = loadTemplates(backend, caller.tenant);
    const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs);
    if (id.is_null()) {
        // A new template: the server picks the id and an event key no other template has.
        QSet<QString> events;
        // One above the highest id in use: ids 1, 2 and 7 give 8, and an empty list gives 1.
        qint64 nextId = 1;
        for (const Json& row : list) {
            events.insert(jsonString(row, "event"));
            nextId = std::max(nextId, row.value("id", Json(0)).get<qint64>() + 1);
        }
        const QString base = normalizeEmailTemplateEventName(display);
        QString event = base;
        // The first candidate is the plain name, then numbers from 2 upwards. If both the base and
        // base_2 are taken, the new template gets base_3.
        for (int n = 2; events.contains(event); ++n)
            event = base + u'_' + QString::number(n);
        Json row{{"id", nextId}, {"event", event},          {"display_event", display}, {"subject", subject},
                 {"html_template", htmlText}, {"time_stamp", now}, {"version", 1}};
        list.push_back(row);
        storeTemplates(backend, caller.tenant, list);
        return Reply::json(Json{{"id", nextId}, {"event", event}, {"version", 1}});
    }
    // The id may arrive as a number or as text; 12 and "12" both become the text 12 here.
    const QString wanted = id.is_string() ? fromStd(id.get<std::string>()) : fromStd(id.dump());
    for (Json& row : list) {
        // Dumping a numeric id gives 12, but dumping a text id gives "12" with its quotes, so text
        // ids need the second comparison.
        if (fromStd(row["id"].dump()) != wanted && jsonString(row, "id") != wanted)
            continue;
        // A row without a version counts as version 1, the number a new template starts with. If
        // two editors both loaded version 3, the first save stores 4 and the second, still sending
        // 3, gets the 409.
        const qint64 current = row.value("version", Json(1)).get<qint64>();
        if (!version.is_null() && version.get<qint64>() != current)
            throw HttpError(409, QStringLiteral("conflict"),
                            QStringLiteral("This template was changed by someone else since you opened it. "
                                           "Reopen it before saving."));
        // The id and the event key are left alone, so changing the display name does not change
        // the key of the template.
        row["display_event"] = display;
        row["subject"] = subject;
        row["html_template"] = htmlText;
        row["time_stamp"] = now;
        row["version"] = current + 1;
        // The list is a parsed copy, so the edits to the row take effect only with this write.
        storeTemplates(backend, caller.tenant, list);
        return Reply::json(Json{{"id", row["id"]}, {"event", row["event"]}, {"version", current + 1}});
    }
    throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No such template."));
}

Json poLinesOf(const OrderRow& order)
{
    Json out = Json::array();
    for (const Json& line : order.lines) {
        Json row = Json::object();
        row["purchase_order_line_id"] = line.contains("id") && line["id"].is_string()
            ? line["id"]
            : Json(toStd(order.buyerPoNumber + u'-' + QString::number(line.value("po_line", Json(0)).get<qint64>())));
        row["po_line"] = line.value("po_line", Json(0));
        out.push_back(row);
    }
    return out;
}

// The lookup by number takes no tenant, so the owner is compared here. An order of another tenant
// gives the same empty result as one that does not exist, and callers answer both alike.
std::optional<OrderRow> tenantOrder(Backend& backend, const Caller& caller, const QString& poNumber)
{
    std::optional<OrderRow> order = backend.orders().byPoNumber(poNumber);
    if (!order || order->tenant != caller.tenant)
        return std::nullopt;
    return order;
}

// The line ids and numbers of a purchase order of the tenant: a placed order,
// else one of the orders the invoicing console lists.
std::optional<Json> poLinesFor(Backend& backend, InvoicingData& invoicing, const Caller& caller, const QString& poNumber)
{
    if (const std::optional<OrderRow> order = tenantOrder(backend, caller, poNumber))
        return poLinesOf(*order);
    // Asked only when the tenant has no placed order with this number. Both sources give rows with
    // the same two keys, so callers need not know which one answered. An order without lines gives
    // an empty array, which differs from nullopt, the sign for no such order.
    const Json* invoiced = invoicing.find(caller.tenant, poNumber);
    if (!invoiced)
        return std::nullopt;
    Json out = Json::array();
    for (const Json& line : invoiced->value("lines", Json::array()))
        out.push_back(Json{{"purchase_order_line_id", toStd(InvoicingData::lineIdOf(line))},
                           {"po_line", line.value("po_line", Json(0))}});
    return out;
}

// Builds the mail step by step, with fields that depend on the event, and puts it in the outbox
// only after the addresses have passed too. A request refused at any point therefore leaves no
// mail behind.
Reply generateEmail(Backend& backend, InvoicingData& invoicing, EmailState& state, const Caller& caller, const Json& body)
{
    const QString event = requiredText(body, "event");
    Json mail{{"kind", "generated"}, {"event", event}};
    if (event == QLatin1String("ACCOUNT_STATEMENT")) {
        const Json company = body.value("company_id", Json());
        // Text and numbers are accepted. Anything else becomes an empty id, which the next check
        // refuses.
        const QString companyId = company.is_string() ? fromStd(company.get<std::string>()) : company.is_number() ? fromStd(company.dump()) : QString();
        if (companyId.trimmed().isEmpty())
            throw emailInvalid(QStringLiteral("Choose a company."));
        mail["company_id"] = companyId;
    } else if (event == QLatin1String("WIDGET_SERVICE_SELLER_PO") || event == QLatin1String("WIDGET_SERVICE_BUYER_PO")
               || event == QLatin1String("WIDGET_SERVICE_BUYER_INVOICE_VIA_AD")) {
        const QString po = requiredText(body, "po_number");
        const std::optional<Json> poLines = poLinesFor(backend, invoicing, caller, po);
        if (!poLines)
            throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No purchase order %1.").arg(po));
        mail["po_number"] = po;
        // Optional: without it the mail names just the order. An empty list passes as well, since
        // there is no line to reject.
        if (body.contains("po_lines")) {
            const Json lines = body["po_lines"];
            if (!lines.is_array())
                throw emailInvalid(QStringLiteral("po_lines must be a list."));
            // Built from the same ids that the email-generate-po-details route returns, so a
            // selection made from that answer matches.
            QSet<QString> own;
            for (const Json& line : *poLines)
                own.insert(jsonString(line, "purchase_order_line_id"));
            for (const Json& line : lines)
                if (!line.is_string() || !own.contains(fromStd(line.get<std::string>())))
                    throw emailInvalid(QStringLiteral("A chosen line is not a line of purchase order %1.").arg(po));
            mail["po_lines"] = lines;
        }
    } else {
        throw emailInvalid(QStringLiteral("Unknown e-mail event \"%1\".").arg(event));
    }
    mail["to"] = jsonList(addressList(body.value("to_email", Json()), "To", true));
    mail["cc"] = jsonList(addressList(body.value("cc_email", Json()), "Cc", false));
    mail["bcc"] = jsonList(addressList(body.value("bcc_email", Json()), "Bcc", false));
    toOutbox(state, caller.tenant, std::move(mail));
    return Reply::json(Json("Email Sent to the outbox"));
}

// The users of a broadcast, by audience.
std::vector<UserRow> broadcastAudience(Backend& backend, const Caller& caller, const QString& to, const Json& ids)
{
    // USERS follows the given ids in their order, while the other audiences scan all accounts. The
    // result may be empty, and the caller has to handle that.
    std::vector<UserRow> out;
    if (to == QLatin1String("USERS")) {
        if (!ids.is_array() || ids.empty())
            throw emailInvalid(QStringLiteral("Choose at least one user."));
        // Keeps a repeated id from notifying someone twice: [7, 7, 9] yields users 7 and 9 once
        // each.
        QSet<qint64> seen;
        for (const Json& id : ids) {
            if (!id.is_number_integer())
                throw emailInvalid(QStringLiteral("send_to_users must list user ids."));
            const qint64 userId = id.get<qint64>();
            if (seen.contains(userId))
                continue;
            seen.insert(userId);
            const std::optional<UserRow> user = backend.store().userById(userId);
            // Listed users without an account of this tenant have nobody to notify.
            if (user && user->tenant == caller.tenant)
                out.push_back(*user);
        }
        return out;
    }
    if (to != QLatin1String("ALL") && to != QLatin1String("BUYERS") && to != QLatin1String("SELLERS"))
        throw emailInvalid(QStringLiteral("send_to must be ALL, BUYERS, SELLERS or USERS."));
    // The store returns accounts of every tenant, so the tenant is filtered first. An account that
    // is neither buyer nor seller is reached only by ALL.
    for (const UserRow& row : backend.store().users()) {
        if (row.tenant != caller.tenant)
            continue;
        if (to == QLatin1String("ALL") || (to == QLatin1String("BUYERS") && row.kind == QLatin1String("buyer"))
            || (to == QLatin1String("SELLERS") && row.kind == QLatin1String("seller")))
            out.push_back(row);
    }
    return out;
}

// Stores one notification per user and then pushes it live. The extra fields form the base of each
// row and the fixed fields are written over them, except event and reference_id, which keep a
// value given in extra.
void notifyUsers(Backend& backend, const std::vector<UserRow>& users, const QString& title, const QString& message,
                 const Json& extra)
{
    // Taken once before the loop, so all recipients of one broadcast get the same times.
    const QDateTime now = QDateTime::currentDateTime();
    for (const UserRow& user : users) {
        Json row = extra.is_object() ? extra : Json::object();
        // Also the key under which the row is stored, so each recipient needs a fresh one.
        row["notification_id"] = toStd(QStringLiteral("bc-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
        row["event"] = row.value("event", Json("NOTIFICATION_BROADCAST"));
        row["title"] = title;
        row["body"] = message;
        row["route"] = nullptr;
        row["reference_id"] = row.value("reference_id", Json(nullptr));
        row["sent_date"] = notificationSentDate(now);
        row["created_date"] = now.toUTC().toString(Qt::ISODate);
        row["is_read_in_app"] = false;
        row["is_read"] = false;
        row["custom"] = true;
        // Stored before the live push, so a client that reloads its list on the push finds the row
        // already there.
        backend.store().putRow(QStringLiteral("notifications"), fromStd(row["notification_id"].get<std::string>()), user.id, row);
        // The channel belongs to one user of one tenant, for example "user:t1:7".
        backend.realtime().broadcast(QStringLiteral("user:") + user.tenant + u':' + QString::number(user.id),
                                     QStringLiteral("NOTIFICATION_BROADCAST"), row);
    }
}

// Works in two ways. With notification_event, the title, text and audience come from the
// catalogue; without it, the body supplies the message and the audience. Both ways end in
// notifyUsers, and nothing is sent if there is no recipient.
Reply broadcast(Backend& backend, EmailState& state, const Caller& caller, const Json& body)
{
    // A repeated request (a retry after a lost answer, a second click) is refused, not sent twice.
    const QString requestId = jsonString(body, "request_id").trimmed();
    // The tenant is part of the remembered id, so two tenants may use the same one. A request
    // without an id skips this check.
    if (!requestId.isEmpty() && std::find(state.broadcastRequestIds.begin(), state.broadcastRequestIds.end(),
                                          caller.tenant + u':' + requestId) != state.broadcastRequestIds.end())
        throw HttpError(409, QStringLiteral("duplicate"), QStringLiteral("This broadcast was already sent."));
    std::vector<UserRow> users;
    QString title;
    QString message;
    Json extra = Json::object();
    if (body.contains("notification_event")) {
        const QString code = requiredText(body, "notification_event");
        const Json events = adminEmailSeedBroadcastEvents();
        // Points into the local events list, which must stay alive as long as the pointer is used.
        const Json* event = nullptr;
        for (const Json& e : events)
            if (jsonString(e, "notification_event") == code)
                event = &e;
        // An entry without an is_active flag counts as inactive.
        if (!event || !event->value("is_active", false))
            throw emailInvalid(QStringLiteral("Unknown or inactive notification event \"%1\".").arg(code));
        if (code == QLatin1String("CUSTOM_NOTIFICATION"))
            throw emailInvalid(QStringLiteral("A custom notification needs a message and an audience."));
        const QString role = jsonString(*event, "to_user_type").trimmed().toLower();
        // Searches the dumped JSON, so the parameter is found whether the field holds text, a list
        // or an object.
        const bool needsPo = fromStd(event->value("notification_params", Json("")).dump()).contains(QLatin1String("po_number"));
        title = jsonString(*event, "notification_name");
        message = jsonString(*event, "message");
        if (needsPo) {
            const QString po = jsonString(body, "po_number").trimmed();
            if (po.isEmpty())
                throw emailInvalid(QStringLiteral("Choose a purchase order for this event."));
            const std::optional<OrderRow> order = tenantOrder(backend, caller, po);
            if (!order)
                throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No purchase order %1.").arg(po));
            // An event about an order goes to one person: the seller if the role says so, the
            // buyer for every other role.
            const qint64 userId = role == QLatin1String("seller") ? order->sellerUserId : order->buyerId;
            if (const std::optional<UserRow> user = backend.store().userById(userId))
                users.push_back(*user);
            // With order 4500, "Order {{po_number}} shipped" becomes "Order 4500 shipped".
            message.replace(QLatin1String("{{po_number}}"), po);
            extra["reference_id"] = toStd(po);
        } else if (role == QLatin1String("buyer") || role == QLatin1String("seller") || role == QLatin1String("user")) {
            for (const UserRow& row : backend.store().users())
                if (row.tenant == caller.tenant && (role == QLatin1String("user") || row.kind == role))
                    users.push_back(row);
        }
        // Also catches a catalogue role that is none of the three above and an order whose user
        // has no account.
        if (users.empty())
            throw emailInvalid(QStringLiteral("This event has no recipients."));
    } else {
        message = requiredText(body, "message");
        title = QStringLiteral("Announcement");
        users = broadcastAudience(backend, caller, jsonString(body, "send_to"), body.value("send_to_users", Json()));
        if (users.empty())
            throw emailInvalid(QStringLiteral("None of the chosen users can receive notifications."));
        extra["priority"] = body.value("priority", Json("LOW"));
        extra["action"] = body.value("action", Json("REFRESH"));
        // Copied only when sent, so a notification without an expiry has no such key at all.
        if (body.contains("expiry_date"))
            extra["expiry_date"] = body["expiry_date"];
    }
    notifyUsers(backend, users, title, message, extra);
    // Remembered only after the notifications went out, so a request refused by one of the checks
    // can be corrected and sent again with the same id.
    if (!requestId.isEmpty()) {
        state.broadcastRequestIds.push_back(caller.tenant + u':' + requestId);
        while (state.broadcastRequestIds.size() > kMaxRememberedBroadcasts)
            state.broadcastRequestIds.pop_front();
    }
    backend.store().record(QStringLiteral("admin_broadcast"), caller.userId, body);
    return Reply::json(Json{{"message", "Notification sent successfully!"}, {"recipients", qint64(users.size())}});
}

} // namespace admin_email_routes_detail

void addAdminEmailRoutes(Router& router, Backend& backend, std::shared_ptr<InvoicingData> invoicing)
{
    namespace d = admin_email_routes_detail;
    // The handlers keep this plain pointer, so the backend must outlive the router. The e-mail
    // state and the invoicing data are held by shared pointers and live as long as a handler uses
    // them.
    Backend* b = &backend;
    auto state = std::make_shared<d::EmailState>();

    router.add("GET", adminPath(QStringLiteral("email-templates")),
               adminRoute(backend, AdminAccess::Admin, [b](Request&, const Caller& caller) {
                   return Reply::json(d::loadTemplates(*b, caller.tenant));
               }));
    router.add("POST", adminPath(QStringLiteral("email-templates")),
               adminRoute(backend, AdminAccess::Admin, [b](Request& request, const Caller& caller) {
                   return d::saveTemplate(*b, caller, parseJsonObject(request));
               }));
    router.add("POST", adminPath(QStringLiteral("email-templates/test")),
               adminRoute(backend, AdminAccess::Admin, [state](Request& request, const Caller& caller) {
                   const Json body = parseJsonObject(request);
                   const QStringList to = d::addressList(body.value("email_ids", Json()), "the recipients", true);
                   const Json html = body.value("html", Json());
                   // The size here is in UTF-8 bytes, hence the factor of three on a limit given
                   // in characters.
                   if (!html.is_string() || html.get<std::string>().size() > size_t(d::kMaxTemplateChars) * 3)
                       throw d::emailInvalid(QStringLiteral("html must be a text of at most 2 MB."));
                   requireKeys(body, {"event", "subject"});
                   d::toOutbox(*state, caller.tenant,
                               Json{{"kind", "test"}, {"event", jsonString(body, "event")}, {"subject", jsonString(body, "subject")},
                                    {"html", html}, {"to", d::jsonList(to)}});
                   // Adds the plural ending: "1 recipient" but "3 recipients".
                   return Reply::json(Json{{"message", toStd(QStringLiteral("Test email sent to %1 recipient%2 (local outbox).")
                                                                 .arg(to.size())
                                                                 .arg(to.size() == 1 ? QString() : QStringLiteral("s")))}});
               }));
    // What reached the outbox, newest last (for the console's own checks and tests).
    router.add("GET", adminPath(QStringLiteral("email-outbox")),
               adminRoute(backend, AdminAccess::Admin, [state](Request&, const Caller& caller) {
                   Json list = Json::array();
                   // The queue mixes the mails of all tenants, so each caller gets only the ones
                   // stamped with their own.
                   for (const Json& mail : state->outbox)
                       if (jsonString(mail, "tenant") == caller.tenant)
                           list.push_back(mail);
                   return Reply::json(list);
               }));
    router.add("POST", adminPath(QStringLiteral("email-generate")),
               adminRoute(backend, AdminAccess::Admin, [b, invoicing, state](Request& request, const Caller& caller) {
                   return d::generateEmail(*b, *invoicing, *state, caller, parseJsonObject(request));
               }));
    router.add("GET", adminPath(QStringLiteral("email-generate-po-details/(.+)")),
               adminRoute(backend, AdminAccess::Admin, [b, invoicing](Request& request, const Caller& caller) {
                   // The number is decoded before the lookup, so "4500%2F1" in the path finds
                   // order 4500/1.
                   const QString po = QUrl::fromPercentEncoding(request.params.value(0).toUtf8());
                   const std::optional<Json> lines = d::poLinesFor(*b, *invoicing, caller, po);
                   if (!lines)
                       throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("No purchase order %1.").arg(po));
                   return Reply::json(*lines);
               }));
    router.add("GET", adminPath(QStringLiteral("notifications/events")),
               adminRoute(backend, AdminAccess::Admin, [](Request&, const Caller&) {
                   // The full catalogue, the same for every tenant and not filtered by is_active.
                   // Broadcast checks its event codes against this same list.
                   return Reply::json(adminEmailSeedBroadcastEvents());
               }));
    router.add("GET", adminPath(QStringLiteral("orders/all-pos")),
               adminRoute(backend, AdminAccess::Admin, [b](Request&, const Caller& caller) {
                   Json list = Json::array();
                   // Lists placed orders only; orders known just to the invoicing data do not
                   // appear, although poLinesFor finds them.
                   for (const OrderRow& order : b->orders().list({}))
                       if (order.tenant == caller.tenant)
                           list.push_back(Json{{"buyer_po_number", order.buyerPoNumber},
                                               {"buyer_internal_po", order.header.value("buyer_internal_po", Json(nullptr))}});
                   return Reply::json(list);
               }));
    // The one route here that asks for SuperAdmin, as it writes to the notifications of other
    // users; the rest accept Admin.
    router.add("POST", adminPath(QStringLiteral("notifications/broadcast")),
               adminRoute(backend, AdminAccess::SuperAdmin, [b, state](Request& request, const Caller& caller) {
                   return d::broadcast(*b, *state, caller, parseJsonObject(request));
               }));
}

} // namespace ferrolyn::devbackend
