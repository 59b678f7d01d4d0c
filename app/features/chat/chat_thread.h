#pragma once

// The state holder of one order chat: opens the channel for a reference id,
// loads the latest messages, follows the channel's realtime topic and carries
// out sends, likes and typing signals. A sent text shows at once as a pending
// copy and is matched with its server copy, whichever of the send reply and
// the realtime echo comes first. Messages are indexed by id, so an echo is
// matched and appended without walking the thread.

#include "core/providers/provider.h"
#include "core/utils/clock.h"
#include "features/chat/chat_models.h"

#include <QCoroTask>
#include <QHash>

#include <memory>
#include <optional>

namespace ferrolyn {

class ChatAttachmentUploader;
class ChatService;
class RealtimeChannelManager;

struct ChatThreadState {
    ChatChannel channel;
    ChatMessageList messages;
    std::optional<QString> typingRole;
    bool isSending = false;
    std::optional<QString> error;

    ChatThreadState copyWith(std::optional<ChatChannel> channel = std::nullopt,
                             std::optional<ChatMessageList> messages = std::nullopt,
                             std::optional<QString> typingRole = std::nullopt, std::optional<bool> isSending = std::nullopt,
                             std::optional<QString> error = std::nullopt, bool clearTyping = false,
                             bool clearError = false) const;
    bool operator==(const ChatThreadState&) const = default;
};

enum class ChatThreadStatus { loading, data, error };

struct ChatThreadValue {
    ChatThreadStatus status = ChatThreadStatus::loading;
    ChatThreadState data;
    QString error;
    bool hasData() const { return status == ChatThreadStatus::data; }
    bool operator==(const ChatThreadValue&) const = default;
};

inline const QString kChatSendFailed = QStringLiteral("Could not send message.");
inline const QString kChatAttachmentFailed = QStringLiteral("Could not send attachment.");

// The realtime events a thread follows.
QStringList chatThreadEvents();

class ChatThreadNotifier : public Notifier<ChatThreadValue> {
public:
    struct Deps {
        std::shared_ptr<ChatService> service;
        std::shared_ptr<ChatAttachmentUploader> uploader;
        // The signed-in user's id and seller flag, read at each use.
        std::function<qint64()> userId;
        std::function<bool()> userIsSeller;
        Clock* clock = nullptr;
        Scheduler* scheduler = nullptr;
        // Joins the realtime topic; none in tests that feed events by hand.
        bool joinRealtime = true;
    };

    ChatThreadNotifier(QString referenceId, Deps deps);
    ~ChatThreadNotifier() override;

    const QString& referenceId() const { return m_referenceId; }

    // Each resolves to true once the backend confirmed the send.
    QCoro::Task<bool> sendText(QString text);
    QCoro::Task<bool> sendAttachment(QByteArray bytes, std::optional<QString> caption, QString fileName,
                                     QString mimeType);
    QCoro::Task<void> toggleLike(QString messageId);
    // Sends one typing signal, at most one per 3 s.
    void notifyTyping();
    QCoro::Task<void> refreshQuietly();

    // One realtime event (the topic's handler; tests call it directly).
    void handleEvent(const QString& event, const Json& payload);

    // The position of a message id, or -1.
    qsizetype indexOf(const QString& id) const;

    static constexpr int kTypingIndicatorMs = 5000;
    static constexpr int kTypingThrottleMs = 3000;

private:
    QCoro::Task<void> load();
    QString myId() const;
    // Replaces the data; the id index follows. `appendedOne`: the list only grew by one at the end.
    void writeData(ChatThreadState next, bool appendedOne = false);
    void rebuildIndex();
    qsizetype pendingIndexFor(const ChatMessageList& messages, const ChatMessageModel& incoming) const;
    void markReadQuietly();
    void onNewMessage(const Json& data);
    void onTyping(const Json& data);

    QString m_referenceId;
    Deps m_deps;
    std::unique_ptr<RealtimeChannelManager> m_realtime;
    ListenerHandle m_realtimeStatus;
    TimerHandle m_typingTimer;
    std::optional<std::int64_t> m_lastTypingSentMs;
    QHash<QString, qsizetype> m_index;
    // Ids of pending messages, oldest first (there are few).
    QStringList m_pendingIds;
    // The key of each text sent whose outcome is not known (no answer came):
    // sending the same text again reuses it, so the message is posted once.
    QHash<QString, QString> m_unansweredSends;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// One thread per reference id (a PO number) while something watches it.
extern const ProviderFamily<ChatThreadNotifier, QString> chatThreadProvider;
// The uploader threads use (a plain client); tests override it. Threads share
// ownership, so an upload under way outlives a container that lets it go.
struct ChatUploaderSlot {
    std::shared_ptr<ChatAttachmentUploader> uploader;
};
extern const Provider<ChatUploaderSlot> chatAttachmentUploaderProvider;

} // namespace ferrolyn
