#pragma once

// Moderation of order chats from the console: the channel, participant,
// preview and message values read from the backend's replies, the client of
// the chat admin calls, and the controller behind the Chats screen (channel
// options searched on the backend, the selected chat's messages, posting as
// the moderator, deleting a message, banning a sender).

#include "core/network/api_client.h"
#include "core/providers/provider.h"
#include "core/utils/json.h"
#include "features/admin/frame/admin_grid.h"
#include "features/chat/chat_models.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace ferrolyn {

enum class ChatChannelStatus { active, readOnly, closed };
QString chatChannelStatusWire(ChatChannelStatus status);
QString chatChannelStatusLabel(ChatChannelStatus status);
// Any text other than the three wire values reads as active.
ChatChannelStatus chatChannelStatusFromWire(const QString& text);

struct ChatParticipant {
    QString id;
    QString firstName;
    QString lastName;
    QString emailId;
    // "First Last" trimmed, else the e-mail address, else the id.
    QString displayName() const;
    bool operator==(const ChatParticipant&) const = default;
    static ChatParticipant fromJson(const Json& row);
};

struct ChatLastMessagePreview {
    std::optional<QString> text;
    std::optional<QString> senderUserId;
    std::optional<QString> role;
    std::optional<QString> fileName;
    bool hasAttachment = false;
    std::optional<QDateTime> createdAt;
    bool operator==(const ChatLastMessagePreview&) const = default;
    static ChatLastMessagePreview fromJson(const Json& row);
};

// Lenient like every admin row: absent members take their defaults, while a
// member of the wrong kind fails the read (std::runtime_error).
struct AdminChatChannel {
    QString channelId;
    QString referenceId;
    ChatChannelStatus status = ChatChannelStatus::active;
    QDateTime createdAt;
    std::optional<ChatParticipant> buyer;
    std::optional<ChatParticipant> seller;
    std::optional<ChatParticipant> moderator;
    std::optional<QDateTime> lastMessageAt;
    std::optional<ChatLastMessagePreview> lastMessage;
    bool operator==(const AdminChatChannel&) const = default;
    static AdminChatChannel fromJson(const Json& row);
};

struct ChatThreadMessage {
    QString id;
    QString senderUserId;
    QString role;
    std::optional<QString> text;
    std::optional<QString> attachmentUrl;
    std::optional<QString> fileName;
    std::optional<QDateTime> createdAt;
    bool operator==(const ChatThreadMessage&) const = default;
    static ChatThreadMessage fromJson(const Json& row);
};

struct ChatModerationMessage {
    QString message;
};
struct ChatModerationFailure {
    QString message;
};
using ChatModerationResult = std::variant<ChatModerationMessage, ChatModerationFailure>;

// The ban reply: "changed" true is a new ban, false one made before; any other
// reply is a failure (it confirms nothing).
ChatModerationResult chatBanResultOf(const Json& reply);

// "2025-03-05 15:07:09.000" in local time, with three more digits when the
// microseconds are not zero.
QString adminChatTimeText(const QDateTime& time);
// One thread message as a bubble of the channel's chat.
VendorChatMessage adminChatDisplayMessage(const ChatThreadMessage& message, const AdminChatChannel& channel);

class ChatAdminService {
public:
    explicit ChatAdminService(ApiClient client) : m_client(std::move(client)) {}

    // The first page of the channels whose PO number contains `search` (all for an empty one).
    QCoro::Task<AdminGridPage<AdminChatChannel>> getChats(QString search) const;
    QCoro::Task<std::vector<ChatThreadMessage>> getThreadMessages(QString channelId) const;
    QCoro::Task<ChatThreadMessage> sendThreadMessage(QString channelId, QString text) const;
    QCoro::Task<void> deleteThreadMessage(QString channelId, QString messageId) const;
    // Refusals and transport failures become a failure result.
    QCoro::Task<ChatModerationResult> setBanned(QString channelId, QString userId) const;

    static constexpr int kChannelPageLimit = 100;
    static constexpr int kThreadLimit = 50;

private:
    ApiClient m_client;
};

extern const Provider<ChatAdminService> chatAdminServiceProvider;

// The text of a failed chat call for the screen.
QString adminChatFailureText(const std::exception_ptr& failure);

// The Chats screen's state. The channel options follow the search text (the
// backend searches every channel, not only a first page); channels without a
// message are never offered. A send keeps nothing itself: the caller empties
// its composer only when the send succeeded.
class AdminChatController : public QObject {
    Q_OBJECT
public:
    enum class ThreadState { none, loading, failed, ready };

    explicit AdminChatController(ChatAdminService service, QObject* parent = nullptr);

    // Options
    QCoro::Task<void> loadOptions(QString search);
    bool optionsLoading() const { return m_optionsLoading; }
    bool optionsFailed() const { return m_optionsFailed; }
    const std::vector<AdminChatChannel>& options() const { return m_options; }
    // The options' PO numbers, in order.
    QStringList optionNumbers() const;

    // Selection and thread
    QCoro::Task<void> select(QString poNumber);
    const std::optional<QString>& selectedPo() const { return m_selected; }
    const std::optional<AdminChatChannel>& currentChannel() const { return m_channel; }
    ThreadState threadState() const { return m_threadState; }
    const std::vector<VendorChatMessage>& messages() const { return m_messages; }
    QCoro::Task<void> refresh();

    // None on success, else the failure's text. The thread reloads after a success.
    QCoro::Task<std::optional<QString>> sendMessage(QString text);
    QCoro::Task<std::optional<QString>> deleteMessage(QString messageId);
    QCoro::Task<ChatModerationResult> banSender(QString channelId, QString userId);
    bool banRunning() const { return m_banning; }

    // Whether "Ban User" applies: not on the channel's own moderator's messages.
    bool canBan(const VendorChatMessage& message) const;

Q_SIGNALS:
    void optionsChanged();
    void threadChanged();

private:
    using ThreadCall = std::function<QCoro::Task<void>(const ChatAdminService&, QString channelId)>;
    // Runs a change of the current thread, then reloads it; the failure's text, or none.
    QCoro::Task<std::optional<QString>> changeThread(ThreadCall call);

    ChatAdminService m_service;
    std::vector<AdminChatChannel> m_options;
    bool m_optionsLoading = false;
    bool m_optionsFailed = false;
    int m_optionsGeneration = 0;
    std::optional<QString> m_selected;
    std::optional<AdminChatChannel> m_channel;
    ThreadState m_threadState = ThreadState::none;
    std::vector<VendorChatMessage> m_messages;
    int m_threadGeneration = 0;
    bool m_banning = false;
};

} // namespace ferrolyn
