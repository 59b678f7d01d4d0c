// Order chats: the eight chat calls, a signed upload URL on the chat bucket
// and signed download links to its objects, live events on "chat:" + channel
// id, and the participant check of those topics. A chat belongs to a claimed
// order: its buyer, the claiming seller company and the tenant's moderators
// take part; anyone else gets 404.

#include "server/admin_chat_store.h"
#include "server/backend.h"
#include "server/user_notifications.h"
#include "server/chat_store.h"
#include "server/order_rows.h"
#include "server/storage_objects.h"

#include <QDateTime>
#include <QFile>
#include <QUrlQuery>
#include <QMessageAuthenticationCode>
#include <QUrl>
#include <QUuid>

#include <memory>

namespace ferrolyn::devbackend {

namespace chat_routes_detail {

// Checked twice: against the size a client declares when it asks for an upload URL, and against
// the real body when the PUT arrives.
constexpr qint64 kMaxAttachmentBytes = 8LL * 1024 * 1024;
constexpr int kMaxTextChars = 10000;
constexpr int kUploadLinkSeconds = 900;
constexpr int kMaxLimit = 200;

// One instance is shared by all route handlers, the realtime participant check and the order
// listener. It owns the ChatStore but only points at the Backend, so the Backend has to outlive
// it.
struct Context {
    Backend* backend = nullptr;
    std::unique_ptr<ChatStore> chats;
};

// Creates the signing key on first use and keeps it in the store's meta table, so links signed
// before a restart still verify after it. Replacing the stored key invalidates every link already
// handed out.
QByteArray linkKey(Backend& backend)
{
    QString key = backend.store().meta(QStringLiteral("chat_link_key"));
    if (key.isEmpty()) {
        key = randomToken(32);
        backend.store().setMeta(QStringLiteral("chat_link_key"), key);
    }
    return key.toUtf8();
}

// Signs purpose, path and expiry joined by newlines, for example put, the object path and
// 1700000900. Because the purpose is part of the message, an upload token does not pass as a
// download token or the other way round. The result is unpadded base64url, which needs no escaping
// inside a query string.
QByteArray signatureOf(Backend& backend, const QString& purpose, const QString& path, qint64 expires)
{
    const QByteArray message = (purpose + QLatin1Char('\n') + path + QLatin1Char('\n') + QString::number(expires)).toUtf8();
    return QMessageAuthenticationCode::hash(message, linkKey(backend), QCryptographicHash::Sha256)
        .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The token is the expiry in seconds, a dot and the signature. The expiry travels in clear text
// but is also signed, so changing it breaks the match. The signature covers the raw path, while
// the URL carries it percent-encoded with its slashes kept.
QString signedLink(Backend& backend, const QString& route, const QString& purpose, const QString& path, int seconds)
{
    const qint64 expires = QDateTime::currentSecsSinceEpoch() + seconds;
    return backend.baseUrl() + route + kChatAttachmentsBucket + QLatin1Char('/')
           + QString::fromUtf8(QUrl::toPercentEncoding(path, "/")) + QStringLiteral("?token=") + QString::number(expires)
           + QLatin1Char('.') + QString::fromLatin1(signatureOf(backend, purpose, path, expires));
}

bool tokenValid(Backend& backend, const QString& purpose, const QString& path, const QString& token)
{
    const qsizetype dot = token.indexOf(QLatin1Char('.'));
    // Rejects a token without a dot (-1) as well as one with nothing before the dot (0).
    if (dot <= 0)
        return false;
    bool ok = false;
    const qint64 expires = token.left(dot).toLongLong(&ok);
    // A link still works during the very second it expires; it is refused from the next one on.
    if (!ok || expires < QDateTime::currentSecsSinceEpoch())
        return false;
    // Recomputes the signature from the path actually requested, so a token issued for one object
    // fails for another.
    const QByteArray expected = signatureOf(backend, purpose, path, expires);
    const QByteArray given = token.mid(dot + 1).toLatin1();
    // Equal lengths are needed before the loop below, which indexes both arrays with the same
    // counter.
    if (expected.size() != given.size())
        return false;
    // Collects the differences of all bytes instead of stopping at the first mismatch, so the
    // running time does not tell how many leading bytes were right.
    char diff = 0;
    for (qsizetype i = 0; i < expected.size(); ++i)
        diff |= char(expected[i] ^ given[i]);
    return diff == 0;
}

QString isoMs(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

// The caller's part in the order's chat, empty when none.
QString participantRole(Backend& backend, const OrderRow& order, const Caller& caller)
{
    // The tenant is compared first, so a moderator of another tenant never gets a role here.
    if (caller.tenant != order.tenant)
        return {};
    // Order matters: a moderator who is also the buyer gets the buyer role, and with it the
    // closed-chat and ban checks that sendMessage skips for moderators.
    if (order.buyerId == caller.userId)
        return QStringLiteral("buyer");
    // Company 0 means that no seller has claimed the order. Without the test for 0, a seller whose
    // company lookup also gave 0 would match every unclaimed order.
    if (caller.kind == QLatin1String("seller") && order.sellerCompanyId != 0
        && companyIdOf(backend, caller.userId) == order.sellerCompanyId)
        return QStringLiteral("seller");
    if (isAdmin(caller))
        return QStringLiteral("moderator");
    return {};
}

// An order counts as ended through either its status or its separate closed flag. The result is
// stored in the channel row, so later order changes reach it only through the listener in
// addChatRoutes.
QString channelStatusFor(const OrderRow& order)
{
    if (order.status == kOrderCancelled || order.closed || order.status == kOrderClosed)
        return QStringLiteral("closed");
    return QStringLiteral("active");
}

// read_only is derived from the status, so any status other than active reads as read-only to
// clients.
Json channelJson(const ChatChannelRow& c)
{
    return Json{{"channel_id", toStd(c.id)},
                {"reference_id", toStd(c.referenceId)},
                {"status", toStd(c.status)},
                {"read_only", c.status != QLatin1String("active")}};
}

// Builds the one JSON shape used for history, live events and chatMessageJson. The download link
// is signed anew on each call and never stored, so a client holding an expired link gets a working
// one by loading the messages again.
Json messageJson(Backend& backend, const ChatMessageRow& m)
{
    // Likes are kept as text user ids in the row but leave as numbers, matching sender_user_id.
    Json likes = Json::array();
    for (const QString& l : m.likes)
        likes.push_back(l.toLongLong());
    Json out{{"id", m.id},
             {"channel_id", toStd(m.channelId)},
             {"sender_user_id", m.senderUserId},
             {"role", toStd(m.role)},
             {"content_type", toStd(m.contentType)},
             {"text", m.text ? Json(toStd(*m.text)) : Json(nullptr)},
             {"likes", likes},
             {"created_at", toStd(isoMs(m.createdAtMs))}};
    if (!m.filePath.isEmpty()) {
        out["attachment_url"] = toStd(signedLink(backend, QStringLiteral("/storage/v1/object/sign/"), QStringLiteral("get"),
                                                 m.filePath, backend.settings().documentLinkSeconds));
        out["file_name"] = toStd(m.fileName);
        out["attachment_size_bytes"] = m.fileSize;
        out["attachment_mime_type"] = toStd(m.mimeType);
    }
    return out;
}

// What a handler needs once the caller is admitted: the channel, its order and a role that is
// never empty.
struct Access {
    ChatChannelRow channel;
    OrderRow order;
    QString role;
};

// Gate for the handlers that work on an existing channel; it either returns a filled Access or
// throws. An unknown channel, a missing order and a caller without a role all give the same 404,
// so the reply does not reveal whether a channel id exists.
Access accessTo(Context& ctx, const Caller& caller, const QString& channelId)
{
    const auto notFound = [] { return HttpError(404, QStringLiteral("not_found"), QStringLiteral("Chat not found.")); };
    const auto channel = ctx.chats->channel(channelId);
    if (!channel)
        throw notFound();
    const auto order = ctx.backend->orders().byId(channel->orderId, false);
    if (!order)
        throw notFound();
    const QString role = participantRole(*ctx.backend, *order, caller);
    if (role.isEmpty())
        throw notFound();
    return {*channel, *order, role};
}

// Turns a client's file name into one plain path segment. For example, ..\docs\.my plan?.pdf is
// cut to .my plan?.pdf, becomes .my plan_.pdf and ends as my plan_.pdf. A name with nothing left
// becomes file, so the result is never empty.
QString safeFileName(const QString& name)
{
    QString base = name;
    // Backslashes become slashes first, so that the cut at the last slash also removes
    // Windows-style folders.
    base.replace(QLatin1Char('\\'), QLatin1Char('/'));
    base = base.section(QLatin1Char('/'), -1);
    QString out;
    for (const QChar c : base) {
        if (c.isLetterOrNumber() || c == QLatin1Char('.') || c == QLatin1Char('-') || c == QLatin1Char('_')
            || c == QLatin1Char(' '))
            out += c;
        else
            out += QLatin1Char('_');
    }
    while (out.startsWith(QLatin1Char('.')))
        out.remove(0, 1);
    out = out.trimmed().left(120);
    return out.isEmpty() ? QStringLiteral("file") : out;
}

void broadcast(Context& ctx, const QString& channelId, const QString& event, const Json& payload)
{
    ctx.backend->realtime().broadcast(QStringLiteral("chat:") + channelId, event, payload);
}

// Can be called repeatedly: the first call for a reference creates the channel and later ones
// return the same row, told apart by reason. The channel is keyed by the PO number exactly as
// looked up here, which is why the order listener checks both PO numbers of an order.
Reply startChat(Context& ctx, Request& request)
{
    const Caller caller = ctx.backend->sessions().require(request);
    const Json body = parseJsonObject(request);
    const QString reference = requiredText(body, "reference_id");
    const auto order = ctx.backend->orders().byPoNumber(reference, false);
    // This comes before the claim check, so that only participants can learn that an order has no
    // seller yet.
    if (!order || participantRole(*ctx.backend, *order, caller).isEmpty())
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Order not found."));
    if (order->sellerCompanyId == 0)
        throw HttpError(409, QStringLiteral("not_claimed"), QStringLiteral("The order has no seller yet."));
    std::optional<ChatChannelRow> channel = ctx.chats->channelForReference(reference);
    Json reply;
    if (!channel) {
        ChatChannelRow row;
        row.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
        row.referenceId = reference;
        row.orderId = order->id;
        // A chat first opened on an order that has already ended starts out closed.
        row.status = channelStatusFor(*order);
        row.createdAt = QDateTime::currentSecsSinceEpoch();
        channel = ctx.chats->createChannel(row);
        reply = channelJson(*channel);
        reply["reason"] = "created";
    } else {
        reply = channelJson(*channel);
        reply["reason"] = "existing";
    }
    return Reply::json(reply);
}

Reply messages(Context& ctx, Request& request)
{
    const Caller caller = ctx.backend->sessions().require(request);
    const Access access = accessTo(ctx, caller, request.params.value(0));
    bool ok = false;
    // A missing or non-numeric limit leaves ok false and is refused like zero or a negative
    // number; there is no default. Larger values are lowered silently, so 500 returns at most 200
    // messages.
    int limit = request.query.queryItemValue(QStringLiteral("limit")).toInt(&ok);
    if (!ok || limit <= 0)
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("\"limit\" is a positive number."));
    limit = std::min(limit, kMaxLimit);
    Json out = Json::array();
    for (const ChatMessageRow& m : ctx.chats->latest(access.channel.id, limit))
        out.push_back(messageJson(*ctx.backend, m));
    return Reply::json(out);
}

// Checks everything before it writes, then stores the message, broadcasts it and raises the
// notice. Storing comes first because the broadcast needs the id that the database assigns.
Reply sendMessage(Context& ctx, Request& request)
{
    const Caller caller = ctx.backend->sessions().require(request);
    const Json body = parseJsonObject(request);
    const Access access = accessTo(ctx, caller, requiredText(body, "channel_id"));
    // Moderators may still write in a closed chat, and the ban check below does not apply to them
    // either.
    if (access.channel.status != QLatin1String("active") && access.role != QLatin1String("moderator"))
        throw HttpError(403, QStringLiteral("read_only"), QStringLiteral("This chat does not accept messages."));
    if (access.role != QLatin1String("moderator") && isBannedFromChat(ctx.backend->store(), access.channel.id, caller.userId))
        throw HttpError(403, QStringLiteral("banned"), QStringLiteral("You can no longer post in this chat."));
    ChatMessageRow row;
    row.channelId = access.channel.id;
    row.senderUserId = caller.userId;
    row.role = access.role;
    if (body.contains("text") && !body["text"].is_null()) {
        if (!body["text"].is_string())
            throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("text must be a text."));
        const QString text = fromStd(body["text"].get<std::string>());
        if (text.size() > kMaxTextChars)
            throw HttpError(413, QStringLiteral("text_too_long"), QStringLiteral("The message is too long."));
        // Text made only of whitespace counts as no text, so it needs a file beside it to pass the
        // check further down. Other text is stored as sent, without trimming.
        if (!text.trimmed().isEmpty())
            row.text = text;
    }
    const QString filePath = jsonString(body, "file_path");
    if (!filePath.isEmpty()) {
        // The object must lie in this channel's own folder, as uploadUrl lays it out. The slash in
        // the prefix keeps an id that merely begins with the same characters from matching, and
        // the check stops a message from exposing a file of another chat.
        if (!filePath.startsWith(access.channel.id + QLatin1Char('/')) || !isValidObjectName(filePath))
            throw HttpError(400, QStringLiteral("invalid_file"), QStringLiteral("The file does not belong to this chat."));
        const auto object = ctx.backend->store().object(kChatAttachmentsBucket, filePath);
        if (!object)
            throw HttpError(400, QStringLiteral("invalid_file"), QStringLiteral("The file has not been uploaded."));
        row.filePath = filePath;
        // The display name is cleaned again because the client sends it anew here; without one,
        // the last segment of the path is used. Size and type come from the stored object, not
        // from the request.
        row.fileName = safeFileName(jsonString(body, "file_name", filePath.section(QLatin1Char('/'), -1)));
        row.fileSize = object->size;
        row.mimeType = object->contentType;
    }
    if (!row.text && row.filePath.isEmpty())
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("A message needs a text or a file."));
    row.createdAtMs = QDateTime::currentMSecsSinceEpoch();
    row = ctx.chats->addMessage(row);
    broadcast(ctx, row.channelId, QStringLiteral("new-message"), messageJson(*ctx.backend, row));
    noticeChatMessage(*ctx.backend, access.order, caller.userId);
    return Reply::json(Json{{"id", row.id}});
}

// Only issues a link and stores nothing. The client PUTs the file to signed_url and then passes
// path as file_path to sendMessage, which checks that the object has arrived.
Reply uploadUrl(Context& ctx, Request& request)
{
    const Caller caller = ctx.backend->sessions().require(request);
    const Json body = parseJsonObject(request);
    const Access access = accessTo(ctx, caller, requiredText(body, "channel_id"));
    // Unlike sendMessage this makes no exception for moderators, so nobody gets a new upload link
    // for a closed chat.
    if (access.channel.status != QLatin1String("active"))
        throw HttpError(403, QStringLiteral("read_only"), QStringLiteral("This chat does not accept messages."));
    const QString name = safeFileName(requiredText(body, "file_name"));
    if (!body.contains("mime_type") || !body["mime_type"].is_string())
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("mime_type must be a text."));
    const auto size = body.find("file_size");
    if (size == body.end() || !size->is_number_integer() || size->get<qint64>() < 0)
        throw HttpError(400, QStringLiteral("validation_failed"), QStringLiteral("file_size must be a whole number."));
    // Tests only the size the client declares, to refuse early; putObject measures the body
    // itself.
    if (size->get<qint64>() > kMaxAttachmentBytes)
        throw HttpError(413, QStringLiteral("file_too_large"), QStringLiteral("The file is larger than 8 MB."));
    // The channel id in front ties the object to its chat, and the random middle part keeps two
    // uploads with the same name apart.
    const QString path = access.channel.id + QLatin1Char('/') + QUuid::createUuid().toString(QUuid::WithoutBraces)
                         + QLatin1Char('/') + name;
    const QString url = signedLink(*ctx.backend, QStringLiteral("/storage/v1/object/upload/sign/"), QStringLiteral("put"),
                                   path, kUploadLinkSeconds);
    // Read back out of the finished URL, so the separate token field cannot differ from the one in
    // the link.
    const QString token = QUrlQuery(QUrl(url)).queryItemValue(QStringLiteral("token"));
    return Reply::json(Json{{"path", toStd(path)}, {"signed_url", toStd(url)}, {"token", toStd(token)}});
}

// Serves both like and unlike. Repeating either call leaves the list as it is: a second like adds
// no duplicate and an unlike without a like removes nothing. The list is still saved and broadcast
// each time.
Reply likeMessage(Context& ctx, Request& request, bool like)
{
    const Caller caller = ctx.backend->sessions().require(request);
    const Json body = parseJsonObject(request);
    bool ok = false;
    const qint64 id = jsonToText(body.value("message_id", Json())).toLongLong(&ok);
    const auto message = ok ? ctx.chats->message(id) : std::nullopt;
    if (!message)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Message not found."));
    // Called only for its exception: the request names a message, so the channel to check comes
    // from the stored row.
    accessTo(ctx, caller, message->channelId);
    QStringList likes = message->likes;
    const QString me = QString::number(caller.userId);
    if (like && !likes.contains(me))
        likes << me;
    if (!like)
        likes.removeAll(me);
    ctx.chats->setLikes(id, likes);
    Json list = Json::array();
    for (const QString& l : likes)
        list.push_back(l.toLongLong());
    // Sends the complete list rather than the change, so a client can replace its copy and
    // recovers from an event it missed.
    broadcast(ctx, message->channelId, QStringLiteral("message-liked"), Json{{"message_id", id}, {"likes", list}});
    return Reply::json(Json{{"likes", list}});
}

Reply markRead(Context& ctx, Request& request)
{
    const Caller caller = ctx.backend->sessions().require(request);
    const Json body = parseJsonObject(request);
    const Access access = accessTo(ctx, caller, requiredText(body, "channel_id"));
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // The time is the server's clock in milliseconds, the same unit and source as the creation
    // time of sent messages, so the two can be compared.
    ctx.chats->setLastRead(access.channel.id, caller.userId, now);
    return Reply::json(Json{{"last_read_at", toStd(isoMs(now))}});
}

// Passes the event on to the channel's topic and stores nothing.
Reply typing(Context& ctx, Request& request)
{
    const Caller caller = ctx.backend->sessions().require(request);
    const Json body = parseJsonObject(request);
    const Access access = accessTo(ctx, caller, requiredText(body, "channel_id"));
    broadcast(ctx, access.channel.id, QStringLiteral("typing"),
              Json{{"channel_id", toStd(access.channel.id)}, {"sender_user_id", caller.userId}, {"role", toStd(access.role)}});
    return Reply::json(Json{{"success", true}});
}

// PUT to a signed upload URL: no session, the token names the object; each URL writes once.
Reply putObject(Context& ctx, Request& request)
{
    const QString path = request.params.value(0);
    // The token was signed over the raw path, so the path parameter has to equal the one uploadUrl
    // returned for the signature to match.
    const QString token = request.query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    if (!isValidObjectName(path))
        throw HttpError(400, QStringLiteral("invalid_link"), QStringLiteral("Not a signed upload link."));
    if (!tokenValid(*ctx.backend, QStringLiteral("put"), path, token))
        throw HttpError(403, QStringLiteral("invalid_signature"), QStringLiteral("The link has expired or is not valid."));
    if (request.body.size() > kMaxAttachmentBytes)
        throw HttpError(413, QStringLiteral("file_too_large"), QStringLiteral("The file is larger than 8 MB."));
    // The token stays valid until it expires, so this lookup is what turns down a second PUT with
    // the same link.
    if (ctx.backend->store().object(kChatAttachmentsBucket, path))
        throw HttpError(409, QStringLiteral("Duplicate"), QStringLiteral("The file was already uploaded."));
    // Drops parameters after the semicolon: text/plain; charset=utf-8 is stored as text/plain.
    // This stored type is what sendMessage copies into the message and getObject serves.
    QString type = QString::fromUtf8(request.header("content-type")).section(QLatin1Char(';'), 0, 0).trimmed();
    if (type.isEmpty())
        type = QStringLiteral("application/octet-stream");
    writeObject(ctx.backend->store(), ctx.backend->dataDir(), kChatAttachmentsBucket, path, request.body, type, 0);
    return Reply::json(Json{{"Key", toStd(kChatAttachmentsBucket + QLatin1Char('/') + path)}});
}

// Needs no session either: the token from messageJson is the whole permission, so anyone holding
// the link can download until it expires.
Reply getObject(Context& ctx, Request& request)
{
    const QString path = request.params.value(0);
    const QString token = request.query.queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
    if (!isValidObjectName(path) || !tokenValid(*ctx.backend, QStringLiteral("get"), path, token))
        throw HttpError(403, QStringLiteral("invalid_signature"), QStringLiteral("The link has expired or is not valid."));
    const auto object = ctx.backend->store().object(kChatAttachmentsBucket, path);
    if (!object)
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Object not found."));
    // The database row and the file on disk are separate, so a row whose file cannot be opened
    // also answers 404.
    QFile file(objectFilePath(ctx.backend->dataDir(), kChatAttachmentsBucket, path));
    if (!file.open(QIODevice::ReadOnly))
        throw HttpError(404, QStringLiteral("not_found"), QStringLiteral("Object not found."));
    Reply reply = Reply::bytes(file.readAll(), object->contentType.toUtf8());
    // Makes browsers save the file instead of showing it, and keeps them from guessing another
    // type than the one the uploader gave.
    reply.headers = {{"Content-Disposition", "attachment"}, {"X-Content-Type-Options", "nosniff"}};
    return reply;
}

} // namespace chat_routes_detail

// Gives code outside this namespace the same message JSON as the routes.
Json chatMessageJson(Backend& backend, const ChatMessageRow& m)
{
    return chat_routes_detail::messageJson(backend, m);
}

// Sets up the shared context, seeds once, then registers the participant check, the order listener
// and the routes. The lambdas hold the context by shared pointer, which keeps it alive after this
// function returns.
void addChatRoutes(Router& router, Backend& backend)
{
    using namespace chat_routes_detail;
    auto ctx = std::make_shared<Context>();
    ctx->backend = &backend;
    ctx->chats = std::make_unique<ChatStore>(backend.store());
    // With no orders yet the flag stays unset, so a later start can still seed. It is set only
    // after seedChats returns, so an exception there leaves it unset too.
    if (backend.store().meta(QStringLiteral("chat_seeded")).isEmpty() && backend.orders().count() > 0) {
        seedChats(backend, *ctx->chats);
        backend.store().setMeta(QStringLiteral("chat_seeded"), QStringLiteral("1"));
    }
    // Applies the same participant rule as accessTo, but answers with false where that throws.
    backend.realtime().setChatParticipantCheck([ctx](const QString& channelId, const Caller& caller) {
        const auto channel = ctx->chats->channel(channelId);
        if (!channel)
            return false;
        const auto order = ctx->backend->orders().byId(channel->orderId, false);
        return order && !participantRole(*ctx->backend, *order, caller).isEmpty();
    });
    // A closed or cancelled order's chat stops taking messages.
    backend.addOrderListener([ctx](const OrderRow& order, const QString&) {
        const QString status = channelStatusFor(order);
        // Each PO number of the order may have its own channel, because startChat keys channels by
        // the reference it was given.
        for (const QString& reference : {order.buyerPoNumber, order.sellerPoNumber}) {
            if (reference.isEmpty())
                continue;
            const auto channel = ctx->chats->channelForReference(reference);
            // Skipping active makes this one-way: an order that becomes active again does not
            // reopen its chat. Skipping an unchanged status avoids repeating the event on every
            // further order update.
            if (!channel || channel->status == status || status == QLatin1String("active"))
                continue;
            ctx->chats->setStatus(channel->id, status);
            ctx->backend->realtime().broadcast(QStringLiteral("chat:") + channel->id, QStringLiteral("channel-status-changed"),
                                               Json{{"status", toStd(status)}});
        }
    });
    // Adapts a plain handler function to the one-argument callable the router takes; like and
    // unlike need their extra flag and therefore use their own lambdas.
    const auto on = [ctx](Reply (*fn)(Context&, Request&)) {
        return [ctx, fn](Request& request) { return fn(*ctx, request); };
    };
    router.add("POST", kFunctionsPath + QStringLiteral("chat/start-chat"), on(&startChat));
    router.add("GET", kFunctionsPath + QStringLiteral("chat/messages/([^/]+)"), on(&messages));
    router.add("POST", kFunctionsPath + QStringLiteral("chat/send-message"), on(&sendMessage));
    router.add("POST", kFunctionsPath + QStringLiteral("chat/file/upload-url"), on(&uploadUrl));
    router.add("POST", kFunctionsPath + QStringLiteral("chat/message/like"), [ctx](Request& r) { return likeMessage(*ctx, r, true); });
    router.add("POST", kFunctionsPath + QStringLiteral("chat/message/unlike"), [ctx](Request& r) { return likeMessage(*ctx, r, false); });
    router.add("POST", kFunctionsPath + QStringLiteral("chat/message/mark-read"), on(&markRead));
    router.add("POST", kFunctionsPath + QStringLiteral("chat/typing"), on(&typing));
    // The pattern takes slashes too, since object paths have three segments. The bucket name
    // written out here must equal kChatAttachmentsBucket, from which signedLink builds its URLs.
    router.add("PUT", QStringLiteral("/storage/v1/object/upload/sign/chat-attachments/(.+)"), on(&putObject));
    router.add("GET", QStringLiteral("/storage/v1/object/sign/chat-attachments/(.+)"), on(&getObject));
}

} // namespace ferrolyn::devbackend
