// The create-PO session log and the seller settings. Session records are kept
// per user so they can be read back.

#include "server/backend.h"

#include <QDateTime>

namespace ferrolyn::devbackend {

namespace {

// Per-user lists kept as JSON under a meta key of the list and the user id.
const QString kSessions = QStringLiteral("po_sessions");
constexpr std::size_t kMaxListEntries = 500;

// Appends `row`, keeping the newest entries only.
void appendToUserList(Backend& backend, const QString& list, qint64 userId, const Json& row)
{
    Json stored = userListOf(backend.store(), list, userId);
    stored.push_back(row);
    while (stored.size() > kMaxListEntries)
        stored.erase(stored.begin());
    setUserList(backend.store(), list, userId, stored);
}

Reply logSession(Backend& backend, Request& request)
{
    const Caller caller = backend.sessions().require(request);
    Json body = parseJsonObject(request);
    requiredText(body, "session_id");
    requireKeys(body, {"close_status", "po_number", "internal_po_number", "shipping_details", "freight_term",
                       "delivery_date", "payment_method", "response"});
    requireMemberKeys(body, "shipping_details", {"line1", "line2", "city", "zip", "state_id", "state_code"});
    body["at"] = toStd(nowStoredText());
    appendToUserList(backend, kSessions, caller.userId, body);
    return Reply::json(Json{{"success", true}});
}

// The seller's own user record; company, stocking and funding details are not kept here.
Reply sellerSettings(Backend& backend, Request& request)
{
    const Caller caller = backend.sessions().require(request);
    if (caller.kind != QLatin1String("seller"))
        throw HttpError(403, QStringLiteral("forbidden"), QStringLiteral("Only sellers have seller settings."));
    const std::optional<UserRow> row = backend.store().userById(caller.userId);
    Json user = row && row->user.is_object() ? row->user : Json::object();
    Json settingsUser = Json::object();
    for (const char* key : {"first_name", "last_name", "email_id", "phone"})
        settingsUser[key] = user.contains(key) && user[key].is_string() ? user[key] : Json(nullptr);
    return Reply::json(Json{{"user", settingsUser},
                            {"company", Json::object()},
                            {"shipments", Json::object()},
                            {"payments", Json::object()}});
}

} // namespace

void addPoSessionRoutes(Router& router, Backend& backend)
{
    Backend* b = &backend;
    router.add("POST", kFunctionsPath + QStringLiteral("buyer/po-sessions"), [b](Request& request) { return logSession(*b, request); });
    router.add("GET", kFunctionsPath + QStringLiteral("seller/settings"), [b](Request& request) { return sellerSettings(*b, request); });
}

} // namespace ferrolyn::devbackend
