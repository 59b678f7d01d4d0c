/*
 * Carries out the chat's backend calls as coroutines, turning value types into JSON requests and
 * replies back into value types. A call takes its own client, builds a path or body, awaits the
 * transport and checks the shape of the reply before reading from it; exceptions are passed on,
 * not caught here. Parameters are taken by value because a coroutine can run on after its caller's
 * arguments are gone. Sending a file takes two of these calls, requestUploadUrl and then
 * sendMessage, with the transfer of the bytes between them.
 */
#include "features/chat/chat_service.h"

#include "core/network/idempotent_send.h"
#include "core/network/network_providers.h"
#include "core/providers/core_providers.h"
#include "core/utils/number_text.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcChatService, "ferrolyn.chat.service")

namespace ferrolyn {

namespace chat_service_detail {

// Returns a reference into `reply`, so the reply must outlive its use; `call` only names the
// request in the error text.
const Json& requireObject(const HttpResponse& reply, const char* call)
{
    if (!reply.data.is_object())
        throw ChatReplyError(std::string("chat reply of ") + call + " is not an object");
    return reply.data;
}

// Null entries are skipped, and a missing or mistyped "likes" counts as an empty list; only a
// reply that is no object fails.
QStringList likesOf(const HttpResponse& reply, const char* call)
{
    const Json& data = requireObject(reply, call);
    QStringList out;
    const auto likes = data.find("likes");
    if (likes != data.end() && likes->is_array()) {
        for (const Json& item : *likes) {
            if (!item.is_null())
                out << jsonToText(item);
        }
    }
    return out;
}

} // namespace chat_service_detail

namespace csd = chat_service_detail;

ChatService::ChatService(std::optional<ApiClient> client, Scheduler& scheduler)
    : m_client(std::move(client)), m_scheduler(&scheduler)
{
}

// Returned by value, so a call under way holds its own client and does not read m_client again
// after suspending.
ApiClient ChatService::client() const
{
    return m_client ? *m_client : ApiClient();
}

// Encoding keeps the id in one segment: "a/b" becomes "a%2Fb" and cannot add a path level.
QString ChatService::messagesPath(const QString& channelId)
{
    return QStringLiteral("chat/messages/") + QString::fromLatin1(QUrl::toPercentEncoding(channelId));
}

QCoro::Task<ChatChannel> ChatService::startChat(QString referenceId)
{
    qCInfo(lcChatService).noquote() << "[ChatService] POST chat/start-chat referenceId=" + referenceId;
    ApiClient api = client();
    Json body = Json::object();
    body["reference_id"] = toStd(referenceId);
    const HttpResponse reply = co_await api.transport.post(QStringLiteral("chat/start-chat"), HttpBody(std::move(body)));
    co_return ChatChannel::fromJson(csd::requireObject(reply, "start-chat"));
}

QCoro::Task<std::vector<ChatMessageModel>> ChatService::fetchMessages(QString channelId)
{
    qCInfo(lcChatService).noquote() << "[ChatService] GET chat/messages/" + channelId + " limit=50";
    ApiClient api = client();
    RequestOptions options;
    options.query = {{QStringLiteral("limit"), QStringLiteral("50")}};
    const QString path = messagesPath(channelId);
    const HttpResponse reply = co_await api.transport.get(path, options);
    std::vector<ChatMessageModel> out;
    // Unlike the object replies, a reply that is no array gives an empty list instead of an error,
    // and entries that are no objects are left out.
    if (!reply.data.is_array())
        co_return out;
    out.reserve(reply.data.size());
    for (const Json& item : reply.data) {
        if (item.is_object())
            out.push_back(ChatMessageModel::fromJson(item));
    }
    co_return out;
}

QCoro::Task<QString> ChatService::sendMessage(QString channelId, std::optional<QString> text,
                                              std::optional<ChatOutgoingFile> file)
{
    // Passes on to the virtual overload with an empty key, so an override of that one serves both
    // forms.
    return sendMessage(std::move(channelId), std::move(text), std::move(file), QString());
}

QCoro::Task<QString> ChatService::sendMessage(QString channelId, std::optional<QString> text,
                                              std::optional<ChatOutgoingFile> file, QString idempotencyKey)
{
    qCInfo(lcChatService).noquote() << "[ChatService] POST chat/send-message channelId=" + channelId;
    ApiClient api = client();
    Scheduler& scheduler = *m_scheduler;
    // Scheduler and guard are taken before the first suspension, so the resends need not reach
    // through `this` for them later.
    const AliveGuard schedulerOwner = m_lifetime.guard();
    Json body = Json::object();
    body["channel_id"] = toStd(channelId);
    if (text)
        body["text"] = toStd(*text);
    if (file) {
        body["file_path"] = toStd(file->filePath);
        body["file_name"] = toStd(file->fileName);
        body["file_size"] = file->fileSize;
        body["mime_type"] = toStd(file->mimeType);
    }
    const RequestOptions options = withIdempotencyKey(RequestOptions{}, idempotencyKey);
    // Each call of `post` sends the same body under the same options, so a repeat carries the same
    // key. The lambda is a coroutine that reads its captures from the closure, which must stay
    // alive while the call is awaited; as a local of this coroutine it does.
    auto post = [api, body = HttpBody(std::move(body)), options]() -> QCoro::Task<HttpResponse> {
        co_return co_await api.transport.post(QStringLiteral("chat/send-message"), body, options);
    };
    const OutcomeAsks asks{{1000, 3000}, {}};
    // Without a key a repeat could post the message twice, so it is sent just once.
    const HttpResponse reply = idempotencyKey.isEmpty() ? co_await post()
                                                        : co_await sendSettled(post, scheduler, schedulerOwner, asks, {});
    co_return jsonToText(csd::requireObject(reply, "send-message").value("id", Json()));
}

// The target's signedUrl is where the bytes go; its path is what sendMessage later takes as the
// file's filePath.
QCoro::Task<ChatUploadTarget> ChatService::requestUploadUrl(QString channelId, QString fileName, qint64 fileSize,
                                                            QString mimeType)
{
    ApiClient api = client();
    Json body = Json::object();
    body["channel_id"] = toStd(channelId);
    body["file_name"] = toStd(fileName);
    body["mime_type"] = toStd(mimeType);
    body["file_size"] = fileSize;
    const HttpResponse reply =
        co_await api.transport.post(QStringLiteral("chat/file/upload-url"), HttpBody(std::move(body)));
    co_return ChatUploadTarget::fromJson(csd::requireObject(reply, "upload-url"));
}

QCoro::Task<QStringList> ChatService::likeMessage(QString messageId)
{
    ApiClient api = client();
    Json body = Json::object();
    body["message_id"] = toStd(messageId);
    const HttpResponse reply = co_await api.transport.post(QStringLiteral("chat/message/like"), HttpBody(std::move(body)));
    co_return csd::likesOf(reply, "like");
}

QCoro::Task<QStringList> ChatService::unlikeMessage(QString messageId)
{
    ApiClient api = client();
    Json body = Json::object();
    body["message_id"] = toStd(messageId);
    const HttpResponse reply =
        co_await api.transport.post(QStringLiteral("chat/message/unlike"), HttpBody(std::move(body)));
    co_return csd::likesOf(reply, "unlike");
}

QCoro::Task<QDateTime> ChatService::markRead(QString channelId)
{
    ApiClient api = client();
    Json body = Json::object();
    body["channel_id"] = toStd(channelId);
    const HttpResponse reply =
        co_await api.transport.post(QStringLiteral("chat/message/mark-read"), HttpBody(std::move(body)));
    const Json& data = csd::requireObject(reply, "mark-read");
    const auto at = data.find("last_read_at");
    // A missing, mistyped or unreadable time falls back to the local clock, so the caller gets a
    // time whenever the reply is an object.
    if (at != data.end() && at->is_string()) {
        if (const auto parsed = parseIsoDateTime(fromStd(at->get<std::string>())); parsed && parsed->isValid())
            co_return parsed->toLocalTime();
    }
    co_return QDateTime::currentDateTime();
}

// The content of the reply is not looked at; only a failed request matters to the caller.
QCoro::Task<void> ChatService::sendTyping(QString channelId)
{
    ApiClient api = client();
    Json body = Json::object();
    body["channel_id"] = toStd(channelId);
    co_await api.transport.post(QStringLiteral("chat/typing"), HttpBody(std::move(body)));
}

const Provider<ChatService> chatServiceProvider("chatServiceProvider", [](Ref& ref) {
    return std::make_shared<ChatService>(ref.watch(apiClientProvider), ref.watch(schedulerProvider));
});

} // namespace ferrolyn
