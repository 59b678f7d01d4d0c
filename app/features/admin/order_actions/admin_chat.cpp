/*
 * Reads order chats from the backend's JSON, turns them into plain values and then into chat
 * bubbles, and holds the state a screen shows while requests run. A request goes from the
 * controller through the service to the transport, and the reply comes back as rows that the
 * fromJson readers parse. Options have to be loaded before a chat can be selected, because
 * selection searches the loaded options and refresh then fetches that channel's messages. Two
 * counters, one for options and one for the thread, let a late reply notice that a newer request
 * has replaced it. Read failures end up as state flags, while failures of a change come back to
 * the caller as text.
 */
#include "features/admin/order_actions/admin_chat.h"

#include "core/network/models/api_exception.h"
#include "features/admin/frame/admin_environment.h"
#include "features/admin/frame/admin_row_reading.h"
#include "features/admin/frame/admin_service.h"

#include <QUrl>

#include <cmath>

namespace ferrolyn {

namespace admin_chat_detail {

using admin_service_detail::anyTextOf;
using admin_service_detail::memberOf;
using admin_service_detail::optionalTextOf;
using admin_service_detail::textOf;

// A missing, non-text or unparseable date all give nullopt, so a bad date never fails the row it
// stands in. A number such as 1700000000 is not taken as a timestamp.
std::optional<QDateTime> chatDateOf(const Json& row, const char* key)
{
    const Json* v = memberOf(row, key);
    if (!v || !v->is_string())
        return std::nullopt;
    const QDateTime at = QDateTime::fromString(fromStd(v->get<std::string>()), Qt::ISODateWithMs);
    if (!at.isValid())
        return std::nullopt;
    return at;
}

// Nullopt means the channel has no such party. A value that is not an object, such as a bare id,
// counts as no party too.
std::optional<ChatParticipant> participantOf(const Json& row, const char* key)
{
    const Json* v = memberOf(row, key);
    if (!v || !v->is_object())
        return std::nullopt;
    return ChatParticipant::fromJson(*v);
}

// Encodes reserved characters as well, so an id stays one path segment: "a/b" becomes "a%2Fb" and
// cannot add a level to the path. The encoded bytes are plain ASCII, so the Latin-1 conversion
// loses nothing.
QString encodedSegment(const QString& segment)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(segment));
}

QString threadPath(const QString& channelId)
{
    return QStringLiteral("/admin/chats/") + encodedSegment(channelId) + QStringLiteral("/messages");
}

} // namespace admin_chat_detail

// The active text stands after the switch, so every path returns a value.
// chatChannelStatusFromWire compares against these texts, which makes this the one place where the
// wire spelling is set.
QString chatChannelStatusWire(ChatChannelStatus status)
{
    switch (status) {
    case ChatChannelStatus::readOnly:
        return QStringLiteral("read_only");
    case ChatChannelStatus::closed:
        return QStringLiteral("closed");
    case ChatChannelStatus::active:
        break;
    }
    return QStringLiteral("active");
}

QString chatChannelStatusLabel(ChatChannelStatus status)
{
    switch (status) {
    case ChatChannelStatus::readOnly:
        return QStringLiteral("Read Only");
    case ChatChannelStatus::closed:
        return QStringLiteral("Closed");
    case ChatChannelStatus::active:
        break;
    }
    return QStringLiteral("Active");
}

// Runs the wire texts backwards by trying each status in turn, so the two directions cannot drift
// apart. A new status must be added to this list too, or it reads as active. The comparison is
// case-sensitive: "CLOSED" reads as active.
ChatChannelStatus chatChannelStatusFromWire(const QString& text)
{
    for (const ChatChannelStatus s : {ChatChannelStatus::active, ChatChannelStatus::readOnly, ChatChannelStatus::closed}) {
        if (chatChannelStatusWire(s) == text)
            return s;
    }
    return ChatChannelStatus::active;
}

QString ChatParticipant::displayName() const
{
    // Trimming the joined text covers a missing half: an empty first name with "Lee" gives " Lee",
    // then "Lee". Two blank names leave nothing and fall through to the e-mail address.
    const QString name = (firstName + QLatin1Char(' ') + lastName).trimmed();
    if (!name.isEmpty())
        return name;
    return emailId.isEmpty() ? id : emailId;
}

ChatParticipant ChatParticipant::fromJson(const Json& row)
{
    using namespace admin_chat_detail;
    // The values fill the struct in its declaration order. All four are texts, so reordering the
    // fields there would swap them here without a compile error.
    return {anyTextOf(row, "id"), textOf(row, "first_name"), textOf(row, "last_name"), textOf(row, "email_id")};
}

ChatLastMessagePreview ChatLastMessagePreview::fromJson(const Json& row)
{
    using namespace admin_chat_detail;
    ChatLastMessagePreview out;
    out.text = optionalTextOf(row, "text");
    // Presence is tested first so that an absent sender stays nullopt instead of turning into a
    // text.
    out.senderUserId = memberOf(row, "sender_user_id") ? std::optional<QString>(anyTextOf(row, "sender_user_id")) : std::nullopt;
    out.role = optionalTextOf(row, "role");
    out.fileName = optionalTextOf(row, "file_name");
    out.hasAttachment = admin_service_detail::exactlyTrue(row, "has_attachment");
    out.createdAt = chatDateOf(row, "created_at");
    return out;
}

AdminChatChannel AdminChatChannel::fromJson(const Json& row)
{
    using namespace admin_chat_detail;
    AdminChatChannel out;
    out.channelId = anyTextOf(row, "channel_id");
    out.referenceId = textOf(row, "reference_id");
    out.status = chatChannelStatusFromWire(textOf(row, "status"));
    // createdAt is not optional, so a missing or unreadable date becomes midnight on 1 January
    // 2000, local time. lastMessageAt below can stay empty instead.
    out.createdAt = chatDateOf(row, "created_at").value_or(QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::LocalTime));
    out.buyer = participantOf(row, "buyer");
    out.seller = participantOf(row, "seller");
    out.moderator = participantOf(row, "moderator");
    out.lastMessageAt = chatDateOf(row, "last_message_at");
    // A last_message that is not an object leaves the preview empty, and loadOptions then leaves
    // the channel out of the options.
    if (const Json* last = memberOf(row, "last_message"); last && last->is_object())
        out.lastMessage = ChatLastMessagePreview::fromJson(*last);
    return out;
}

ChatThreadMessage ChatThreadMessage::fromJson(const Json& row)
{
    using namespace admin_chat_detail;
    ChatThreadMessage out;
    out.id = anyTextOf(row, "id");
    out.senderUserId = anyTextOf(row, "sender_user_id");
    out.role = textOf(row, "role");
    out.text = optionalTextOf(row, "text");
    out.attachmentUrl = optionalTextOf(row, "attachment_url");
    out.fileName = optionalTextOf(row, "file_name");
    out.createdAt = chatDateOf(row, "created_at");
    return out;
}

ChatModerationResult chatBanResultOf(const Json& reply)
{
    // find is called only on an object; any other reply takes end() and is turned into a failure
    // below. The boolean check must come before get<bool>(), which throws on another kind.
    const auto changed = reply.is_object() ? reply.find("changed") : reply.end();
    if (!reply.is_object() || changed == reply.end() || !changed->is_boolean())
        return ChatModerationFailure{QStringLiteral("Unexpected response from the server.")};
    if (changed->get<bool>())
        return ChatModerationMessage{QStringLiteral("User banned from this chat.")};
    return ChatModerationMessage{QStringLiteral("User was already banned from this chat.")};
}

QString adminChatTimeText(const QDateTime& time)
{
    // QDateTime keeps milliseconds only: the microsecond digits are always zero here.
    return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
}

// The role decides everything: which of the channel's parties is named, the label, and the side of
// the bubble. An unknown role gets neither name nor label but still shows its text. The channel
// must be the one the message came from, since the names are taken from it.
VendorChatMessage adminChatDisplayMessage(const ChatThreadMessage& message, const AdminChatChannel& channel)
{
    const QString& role = message.role;
    std::optional<ChatParticipant> participant;
    if (role == QLatin1String("buyer"))
        participant = channel.buyer;
    else if (role == QLatin1String("seller"))
        participant = channel.seller;
    else if (role == QLatin1String("moderator") && channel.moderator && channel.moderator->id == message.senderUserId)
        participant = channel.moderator;

    // The label depends on the role alone, so it is present even when the channel does not carry
    // the matching party.
    std::optional<QString> roleLabel;
    if (role == QLatin1String("buyer"))
        roleLabel = QStringLiteral("Buyer");
    else if (role == QLatin1String("seller"))
        roleLabel = QStringLiteral("Seller");
    else if (role == QLatin1String("moderator"))
        roleLabel = QStringLiteral("Admin");
    else if (role == QLatin1String("system"))
        roleLabel = QStringLiteral("System");

    // A moderator message whose sender is not the channel's current moderator has no participant,
    // so it is signed "Admin" rather than with the wrong person's name. A buyer or seller missing
    // from the channel leaves the name empty.
    std::optional<QString> senderName;
    if (role != QLatin1String("system")) {
        if (participant)
            senderName = participant->displayName();
        else if (role == QLatin1String("moderator"))
            senderName = QStringLiteral("Admin");
    }

    VendorChatMessage out;
    out.id = message.id;
    out.text = message.text.value_or(QString());
    // Every moderator message counts as the console's own side, whichever moderator wrote it.
    out.isMine = out.isModerator = role == QLatin1String("moderator");
    out.isSystem = role == QLatin1String("system");
    if (message.createdAt)
        out.timeLabel = adminChatTimeText(*message.createdAt);
    out.attachmentUrl = message.attachmentUrl;
    out.fileName = message.fileName;
    out.senderName = senderName;
    out.roleLabel = roleLabel;
    // Always set here, though possibly to an empty text, which is why canBan tests for both an
    // absent and an empty id.
    out.senderUserId = message.senderUserId;
    return out;
}

// The search text is taken by value so that it lives in the coroutine's frame across the wait.
// Transport errors and rows that fail to read are thrown to the caller; a reply without an items
// array gives an empty page instead.
QCoro::Task<AdminGridPage<AdminChatChannel>> ChatAdminService::getChats(QString search) const
{
    RequestOptions options;
    options.query = {{QStringLiteral("page"), QStringLiteral("1")}, {QStringLiteral("limit"), QString::number(kChannelPageLimit)}};
    if (!search.trimmed().isEmpty())
        options.query.push_back({QStringLiteral("search"), search.trimmed()});
    const HttpResponse reply = co_await m_client.transport.get(QStringLiteral("/admin/chats"), options);
    const Json& data = reply.data;
    AdminGridPage<AdminChatChannel> out;
    if (data.is_object()) {
        if (const auto items = data.find("items"); items != data.end() && items->is_array()) {
            for (const Json& row : *items) {
                if (row.is_object())
                    out.items.push_back(AdminChatChannel::fromJson(row));
            }
        }
        // value() supplies the empty object only when the key is absent. A null or otherwise odd
        // meta comes through as it is, so the lambda checks for an object again before it looks up
        // a key.
        const Json meta = data.value("meta", Json::object());
        const auto whole = [&meta](const char* key, int fallback) {
            const auto it = meta.is_object() ? meta.find(key) : meta.end();
            return it != meta.end() && it->is_number() ? int(it->get<double>()) : fallback;
        };
        out.total = whole("total", 0);
        out.page = whole("page", 1);
        const int limit = whole("limit", kChannelPageLimit);
        // Rounds up: 250 channels at 100 a page give (250 + 99) / 100 = 3. A total of 0 gives 99 /
        // 100 = 0 pages, and a limit of 0 or less skips the division.
        out.totalPages = limit > 0 ? (out.total + limit - 1) / limit : 0;
    }
    co_return out;
}

// Asks for one batch of at most kThreadLimit messages and keeps the order of the reply. A reply
// that is not an array gives an empty list, which refresh shows as a ready but empty thread, not
// as a failure.
QCoro::Task<std::vector<ChatThreadMessage>> ChatAdminService::getThreadMessages(QString channelId) const
{
    RequestOptions options;
    options.query = {{QStringLiteral("limit"), QString::number(kThreadLimit)}};
    const HttpResponse reply = co_await m_client.transport.get(admin_chat_detail::threadPath(channelId), options);
    std::vector<ChatThreadMessage> out;
    if (reply.data.is_array()) {
        for (const Json& row : reply.data) {
            if (row.is_object())
                out.push_back(ChatThreadMessage::fromJson(row));
        }
    }
    co_return out;
}

QCoro::Task<ChatThreadMessage> ChatAdminService::sendThreadMessage(QString channelId, QString text) const
{
    Json body = Json::object();
    body["text"] = text;
    const HttpResponse reply = co_await m_client.transport.post(admin_chat_detail::threadPath(channelId), HttpBody(body));
    // The post has gone through by now, so a reply without an object is read as an empty message
    // rather than raised as an error.
    co_return ChatThreadMessage::fromJson(reply.data.is_object() ? reply.data : Json::object());
}

QCoro::Task<void> ChatAdminService::deleteThreadMessage(QString channelId, QString messageId) const
{
    // Both ids are encoded one by one: channel "c 1" and message "m/2" give
    // "/admin/chats/c%201/messages/m%2F2".
    co_await m_client.transport.del(admin_chat_detail::threadPath(channelId) + QLatin1Char('/')
                                    + admin_chat_detail::encodedSegment(messageId));
}

// Unlike the other calls, this one does not throw for a failed request: the exception is kept as a
// pointer, which must be taken inside the handler, and its text becomes the failure result.
// banSender relies on that to reach its cleanup.
QCoro::Task<ChatModerationResult> ChatAdminService::setBanned(QString channelId, QString userId) const
{
    std::exception_ptr failure;
    try {
        Json body = Json::object();
        body["channel_id"] = channelId;
        body["user_id"] = userId;
        const HttpResponse reply = co_await m_client.transport.post(QStringLiteral("/chat/participant/ban"), HttpBody(body));
        co_return chatBanResultOf(reply.data);
    } catch (...) {
        failure = std::current_exception();
    }
    co_return ChatModerationFailure{adminChatFailureText(failure)};
}

QString adminChatFailureText(const std::exception_ptr& failure)
{
    return adminFailureMessage(failure);
}

// The service takes its client by value, so it holds an ApiClient of its own and can be copied
// into a running coroutine.
const Provider<ChatAdminService> chatAdminServiceProvider("chatAdminService", [](Ref& ref) {
    // The backend the app itself uses: the chats screen has no environment tabs.
    return std::make_shared<ChatAdminService>(*adminApiClient(ref, ExternalApiKeyEnvironment::prod));
});

AdminChatController::AdminChatController(ChatAdminService service, QObject* parent)
    : QObject(parent), m_service(std::move(service))
{
}

// Replaces the options with the reply to the latest search. A failed search empties the list and
// sets optionsFailed, so options from an earlier search do not remain under a new text.
QCoro::Task<void> AdminChatController::loadOptions(QString search)
{
    QPointer<AdminChatController> self(this);
    // The copy lives in this coroutine's frame, so the request does not depend on the controller,
    // which may be destroyed during the wait.
    const ChatAdminService service = m_service;
    const int generation = ++m_optionsGeneration;
    m_optionsLoading = true;
    Q_EMIT optionsChanged();
    std::optional<AdminGridPage<AdminChatChannel>> page;
    try {
        page = co_await service.getChats(search);
    } catch (...) {
    }
    // self is tested first, because the counter is a member and cannot be read once the controller
    // is gone. If search "12" took number 4 and "123" took 5, the reply to "12" finds 5 and leaves
    // everything, the loading flag included, to the newer call.
    if (!self || generation != m_optionsGeneration)
        co_return;
    m_optionsLoading = false;
    m_optionsFailed = !page;
    m_options.clear();
    if (page) {
        for (AdminChatChannel& row : page->items) {
            if (row.lastMessage)
                m_options.push_back(std::move(row));
        }
    }
    Q_EMIT optionsChanged();
}

QStringList AdminChatController::optionNumbers() const
{
    QStringList out;
    for (const AdminChatChannel& row : m_options)
        out << row.referenceId;
    return out;
}

// Looks only among the options loaded now, and the first match wins when two channels share a
// number. A number that is not found stays selected without a channel, which refresh shows as
// ready with no messages. The row is copied, so reloading the options does not disturb the open
// chat.
QCoro::Task<void> AdminChatController::select(QString poNumber)
{
    m_selected = poNumber;
    m_channel.reset();
    for (const AdminChatChannel& row : m_options) {
        if (row.referenceId == poNumber) {
            m_channel = row;
            break;
        }
    }
    co_await refresh();
}

QCoro::Task<void> AdminChatController::refresh()
{
    QPointer<AdminChatController> self(this);
    // Raised before the early return as well, so clearing the selection also discards a load still
    // under way.
    const int generation = ++m_threadGeneration;
    if (!m_selected || !m_channel) {
        m_messages.clear();
        m_threadState = m_selected ? ThreadState::ready : ThreadState::none;
        Q_EMIT threadChanged();
        co_return;
    }
    // The selection may change during the wait; the copy makes sure the messages are shown with
    // the parties of the channel they were asked for.
    const AdminChatChannel channel = *m_channel;
    const ChatAdminService service = m_service;
    m_threadState = ThreadState::loading;
    Q_EMIT threadChanged();
    std::optional<std::vector<ChatThreadMessage>> rows;
    try {
        rows = co_await service.getThreadMessages(channel.channelId);
    } catch (...) {
    }
    if (!self || generation != m_threadGeneration)
        co_return;
    m_messages.clear();
    if (rows) {
        for (const ChatThreadMessage& m : *rows)
            m_messages.push_back(adminChatDisplayMessage(m, channel));
    }
    // An empty optional means the request threw, whereas an empty list is a chat without messages,
    // so only the first is a failure.
    m_threadState = rows ? ThreadState::ready : ThreadState::failed;
    Q_EMIT threadChanged();
}

// Shared course of sending and deleting: run the call against the channel selected at the start,
// then reload. call is a by-value parameter so that the function object stays alive until its task
// has finished.
QCoro::Task<std::optional<QString>> AdminChatController::changeThread(ThreadCall call)
{
    if (!m_channel)
        co_return QStringLiteral("Choose a chat first.");
    QPointer<AdminChatController> self(this);
    const QString channelId = m_channel->channelId;
    const ChatAdminService service = m_service;
    std::exception_ptr failure;
    try {
        co_await call(service, channelId);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure)
        co_return adminChatFailureText(failure);
    // The thread shown may be another one by now; reload only the one changed.
    if (self && m_channel && m_channel->channelId == channelId)
        co_await refresh();
    // The change itself succeeded, so this reports success even if the reload failed; that failure
    // shows in threadState.
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> AdminChatController::sendMessage(QString text)
{
    // The inner coroutine reads text through the lambda object, not from its own frame, so the
    // lambda must outlive the task. Moving it into changeThread's parameter ensures that.
    ThreadCall send = [text](const ChatAdminService& service, QString channelId) -> QCoro::Task<void> {
        co_await service.sendThreadMessage(std::move(channelId), text);
    };
    co_return co_await changeThread(std::move(send));
}

QCoro::Task<std::optional<QString>> AdminChatController::deleteMessage(QString messageId)
{
    ThreadCall remove = [messageId](const ChatAdminService& service, QString channelId) -> QCoro::Task<void> {
        co_await service.deleteThreadMessage(std::move(channelId), messageId);
    };
    co_return co_await changeThread(std::move(remove));
}

// Works on the ids it is given, not on the selection, so choosing another chat meanwhile does not
// redirect the ban. The flag is reset only if the controller still exists.
QCoro::Task<ChatModerationResult> AdminChatController::banSender(QString channelId, QString userId)
{
    QPointer<AdminChatController> self(this);
    const ChatAdminService service = m_service;
    m_banning = true;
    const ChatModerationResult result = co_await service.setBanned(channelId, userId);
    if (self)
        m_banning = false;
    co_return result;
}

bool AdminChatController::canBan(const VendorChatMessage& message) const
{
    if (message.isSystem || !message.senderUserId || message.senderUserId->isEmpty())
        return false;
    // Without a known moderator there is nobody to exempt, so any message with a sender id that is
    // not a system message can lead to a ban.
    return !(m_channel && m_channel->moderator && m_channel->moderator->id == *message.senderUserId);
}

} // namespace ferrolyn
