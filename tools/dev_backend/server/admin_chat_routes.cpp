// Order chat moderation for the console: the tenant's chat channels searched
// by PO number (paged, each with its parties and last message), a channel's
// latest messages, posting as the moderator, removing one message, and
// stopping a buyer or seller from posting. Every route checks the admin role
// and answers only the caller's own tenant's chats (404 for any other).

#include "server/admin_chat_store.h"
#include "server/admin_guard.h"
#include "server/backend.h"
#include "server/chat_store.h"

#include <QDateTime>

#include <algorithm>
#include <memory>

namespace ferrolyn::devbackend {

namespace admin_chat_routes_detail {

// The two row limits cap what a request may ask for, while a text over its limit is refused, not
// cut. Text length is counted in QString's UTF-16 units, so most emoji count as two.
constexpr int kMaxChatRows = 100;
constexpr int kMaxThreadLimit = 200;
constexpr int kMaxModeratorText = 10000;

// One instance is shared by all the chat routes. It owns the two stores but only points to the
// backend.
struct ChatAdminContext {
    Backend* backend = nullptr;
    std::unique_ptr<ChatStore> chats;
    std::unique_ptr<ChatAdminStore> admin;
};

// Built only by tenantChannel after its tenant check, so a handler holding one may act on the
// channel without checking again.
struct TenantChannel {
    ChatChannelRow channel;
    OrderRow order;
};

// Takes milliseconds, in UTC: 0 gives "1970-01-01T00:00:00.000Z".
QString isoMsOf(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// A query number the call cannot go without, kept within [low, high].
int chatQueryInt(const Request& request, const char* name, int low, int high)
{
    // toInt also fails on an absent parameter and on a number too big for an int, so both answer
    // 400. Other out-of-range values are clamped: for the chat list, limit=500 becomes 100 and
    // limit=0 becomes 1.
    bool ok = false;
    const int v = request.query.queryItemValue(QLatin1String(name)).toInt(&ok);
    if (!ok)
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("\"%1\" must be a whole number.").arg(QLatin1String(name)));
    return std::clamp(v, low, high);
}

// The tenant is read from the channel's order, so a channel whose order cannot be found counts as
// not the caller's and is left out.
std::optional<TenantChannel> tenantChannel(ChatAdminContext& ctx, const Caller& caller, const QString& channelId)
{
    const auto channel = ctx.chats->channel(channelId);
    if (!channel)
        return std::nullopt;
    const auto order = ctx.backend->orders().byId(channel->orderId, false);
    if (!order || order->tenant != caller.tenant)
        return std::nullopt;
    return TenantChannel{*channel, *order};
}

// An unknown channel and another tenant's channel give the same 404, so the answer does not reveal
// that the other one exists.
TenantChannel requireChannel(ChatAdminContext& ctx, const Caller& caller, const QString& channelId)
{
    auto found = tenantChannel(ctx, caller, channelId);
    if (!found)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Chat not found."));
    return *found;
}

// Id 0 and an id without a user both give null, so a chat row can still be built when a party is
// missing.
Json participantJson(Backend& backend, qint64 userId)
{
    if (userId == 0)
        return nullptr;
    const auto user = backend.store().userById(userId);
    if (!user)
        return nullptr;
    return Json{{"id", userId},
                {"first_name", toStd(jsonString(user->user, "first_name"))},
                {"last_name", toStd(jsonString(user->user, "last_name"))},
                {"email_id", toStd(user->email)}};
}

Json channelRowJson(ChatAdminContext& ctx, const TenantChannel& c)
{
    // The channel's createdAt is in seconds and needs the factor 1000, while a message's
    // createdAtMs is already in milliseconds. The moderator stays null until one has posted in the
    // channel.
    Json row{{"channel_id", toStd(c.channel.id)},
             {"reference_id", toStd(c.channel.referenceId)},
             {"status", toStd(c.channel.status)},
             {"created_at", toStd(isoMsOf(c.channel.createdAt * 1000))},
             {"buyer", participantJson(*ctx.backend, c.order.buyerId)},
             {"seller", participantJson(*ctx.backend, c.order.sellerUserId)},
             {"moderator", nullptr}};
    if (const auto moderator = ctx.admin->firstModerator(c.channel.id))
        row["moderator"] = participantJson(*ctx.backend, *moderator);
    const auto last = ctx.chats->latest(c.channel.id, 1);
    // For a channel without messages, last_message_at and last_message are absent, not null.
    if (!last.empty()) {
        const ChatMessageRow& m = last.front();
        row["last_message_at"] = toStd(isoMsOf(m.createdAtMs));
        // The sender id is sent as text here, while participantJson sends ids as numbers. The file
        // name depends on filePath, so a message without an attachment gives null whatever
        // fileName holds.
        row["last_message"] = Json{{"text", m.text ? Json(toStd(*m.text)) : Json(nullptr)},
                                   {"sender_user_id", toStd(QString::number(m.senderUserId))},
                                   {"role", toStd(m.role)},
                                   {"file_name", m.filePath.isEmpty() ? Json(nullptr) : Json(toStd(m.fileName))},
                                   {"has_attachment", !m.filePath.isEmpty()},
                                   {"created_at", toStd(isoMsOf(m.createdAtMs))}};
    }
    return row;
}

Reply listChats(ChatAdminContext& ctx, Request& request, const Caller& caller)
{
    const int page = chatQueryInt(request, "page", 1, 1000000);
    const int limit = chatQueryInt(request, "limit", 1, kMaxChatRows);
    const QString search = request.query.queryItemValue(QStringLiteral("search"), QUrl::FullyDecoded).trimmed();
    std::vector<TenantChannel> kept;
    // The search covers the channels of all tenants, so the tenant filter must run before counting
    // and paging; otherwise the total would include foreign chats and pages would come out short.
    // The store's order is kept.
    for (const QString& id : ctx.admin->channelIds(search)) {
        if (auto c = tenantChannel(ctx, caller, id))
            kept.push_back(std::move(*c));
    }
    const int total = int(kept.size());
    Json items = Json::array();
    // With 45 rows and limit 20, page 2 covers indexes 20 to 39 and page 3 covers 40 to 44. Page 4
    // starts at 60, past the end, and gives an empty list. The clamps keep page * limit at
    // 100000000 or less, which fits an int.
    for (int i = (page - 1) * limit; i < std::min(total, page * limit); ++i)
        items.push_back(channelRowJson(ctx, kept[std::size_t(i)]));
    return Reply::json(Json{{"items", items}, {"meta", Json{{"total", total}, {"page", page}, {"limit", limit}}}});
}

Reply threadMessages(ChatAdminContext& ctx, Request& request, const Caller& caller)
{
    const TenantChannel c = requireChannel(ctx, caller, request.params.value(0));
    const int limit = chatQueryInt(request, "limit", 1, kMaxThreadLimit);
    Json out = Json::array();
    for (const ChatMessageRow& m : ctx.chats->latest(c.channel.id, limit))
        out.push_back(chatMessageJson(*ctx.backend, m));
    return Reply::json(out);
}

Reply postAsModerator(ChatAdminContext& ctx, Request& request, const Caller& caller)
{
    const TenantChannel c = requireChannel(ctx, caller, request.params.value(0));
    const Json body = parseJsonObject(request);
    const auto text = body.find("text");
    // Trimming serves only the blank check; the text is stored with its outer spaces. The type
    // test must come before get, which throws on a value that is not a string.
    if (text == body.end() || !text->is_string() || fromStd(text->get<std::string>()).trimmed().isEmpty())
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("A message needs a text."));
    const QString value = fromStd(text->get<std::string>());
    if (value.size() > kMaxModeratorText)
        throw HttpError(413, QStringLiteral("text_too_long"), QStringLiteral("The message is too long."));
    ChatMessageRow row;
    row.channelId = c.channel.id;
    row.senderUserId = caller.userId;
    row.role = QStringLiteral("moderator");
    row.text = value;
    row.createdAtMs = QDateTime::currentMSecsSinceEpoch();
    // The row handed back replaces the local one, so the broadcast and the reply both describe the
    // message as the store returned it. Storing comes first, so listeners do not hear of a message
    // that failed to save.
    row = ctx.chats->addMessage(row);
    const Json message = chatMessageJson(*ctx.backend, row);
    ctx.backend->realtime().broadcast(QStringLiteral("chat:") + c.channel.id, QStringLiteral("new-message"), message);
    return Reply::json(message, 201);
}

Reply deleteThreadMessage(ChatAdminContext& ctx, Request& request, const Caller& caller)
{
    const TenantChannel c = requireChannel(ctx, caller, request.params.value(0));
    bool ok = false;
    const qint64 id = request.params.value(1).toLongLong(&ok);
    // The channel id goes into the delete as well, so a message id from another channel answers
    // 404 and is left alone. The broadcast below is reached only when a row was removed.
    if (!ok || !ctx.admin->deleteMessage(c.channel.id, id))
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Message not found."));
    ctx.backend->realtime().broadcast(QStringLiteral("chat:") + c.channel.id, QStringLiteral("message-deleted"),
                                      Json{{"message_id", id}});
    return Reply::json(Json{{"deleted", true}, {"message_id", id}});
}

Reply banParticipant(ChatAdminContext& ctx, Request& request, const Caller& caller)
{
    const Json body = parseJsonObject(request);
    // The channel comes from the body here, not from the path, but passes the same tenant check.
    const TenantChannel c = requireChannel(ctx, caller, requiredText(body, "channel_id"));
    bool ok = false;
    const qint64 userId = jsonToText(body.value("user_id", Json())).toLongLong(&ok);
    // Zero must be refused here: participantJson treats id 0 as nobody, and an order with such a
    // party would otherwise match it in the comparison below.
    if (!ok || userId <= 0)
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("user_id must name a user."));
    // Only the order's own parties post as buyer or seller; moderators cannot be banned.
    if (userId != c.order.buyerId && userId != c.order.sellerUserId)
        throw HttpError(422, QStringLiteral("not_a_participant"), QStringLiteral("Only the buyer or the seller of this order can be banned."));
    // Repeating a ban still succeeds, with changed set to false.
    const bool changed = ctx.admin->ban(c.channel.id, userId, caller.userId, QDateTime::currentMSecsSinceEpoch());
    return Reply::json(Json{{"changed", changed}, {"channel_id", toStd(c.channel.id)}, {"user_id", userId}});
}

} // namespace admin_chat_routes_detail

void addAdminChatRoutes(Router& router, Backend& backend)
{
    using namespace admin_chat_routes_detail;
    // The handlers hold copies of this pointer, which keep the stores alive after this function
    // returns.
    auto ctx = std::make_shared<ChatAdminContext>();
    ctx->backend = &backend;
    ctx->chats = std::make_unique<ChatStore>(backend.store());
    ctx->admin = std::make_unique<ChatAdminStore>(backend.store());
    // Wraps a plain handler function in the admin check, so a route registered through it cannot
    // miss that check.
    const auto on = [&backend, ctx](Reply (*fn)(ChatAdminContext&, Request&, const Caller&)) {
        return adminRoute(backend, AdminAccess::Admin,
                          [ctx, fn](Request& request, const Caller& caller) { return fn(*ctx, request, caller); });
    };
    router.add("GET", adminPath(QStringLiteral("chats")), on(&listChats));
    // The capture groups fill request.params in order: 0 is the channel id and, in the delete
    // route, 1 is the message id.
    router.add("GET", adminPath(QStringLiteral("chats/([^/]+)/messages")), on(&threadMessages));
    router.add("POST", adminPath(QStringLiteral("chats/([^/]+)/messages")), on(&postAsModerator));
    router.add("DELETE", adminPath(QStringLiteral("chats/([^/]+)/messages/([^/]+)")), on(&deleteThreadMessage));
    router.add("POST", QStringLiteral("/functions/v1/chat/participant/ban"), on(&banParticipant));
}

} // namespace ferrolyn::devbackend
