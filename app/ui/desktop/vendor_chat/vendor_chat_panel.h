#pragma once

// The chat box between the buyer and the seller of one placed order: header,
// message list with its new-message pill, typing line, status banner and,
// when the thread accepts messages, the composer (input bar, pending
// attachment chip, emoji grid, toolbar with SEND). The host owns the thread
// and passes messages, flags and actions in; the panel owns the draft, the
// focus, the scroll position and the unread counter. The draft and the
// pending file stay until the host confirms the send.

#include "features/chat/chat_composer.h"
#include "features/chat/chat_models.h"

#include <QCoroTask>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QLabel;

namespace ferrolyn {

class ScaleBinding;
class VendorChatAttachmentChip;
class VendorChatEmojiGrid;
class VendorChatHeader;
class VendorChatInputBar;
class VendorChatMessageList;
class VendorChatNewMessagePill;
class VendorChatStatusBanner;
class VendorChatToolbar;

// A file the picker gave, or why it gave none (empty when cancelled).
struct ChatFilePick {
    std::optional<PickedChatFile> file;
    QString error;
};

struct VendorChatPanelInputs {
    VendorChatParticipant participant;
    std::vector<VendorChatMessage> messages;
    bool isLoading = false;
    std::optional<QString> statusText;
    // Each resolves to true once the send is confirmed.
    std::function<QCoro::Task<bool>(QString html)> onSendText;
    std::function<QCoro::Task<bool>(QString html, PickedChatFile file)> onSendAttachment;
    std::function<QCoro::Task<ChatFilePick>()> pickAttachment;
    std::function<void()> onTyping;
    // The heart beside a message's header: like it, or take the like back.
    std::function<void(QString messageId)> onToggleLike;
    bool canCompose = false;
    std::optional<QString> typingText;
    bool isSending = false;
};

class VendorChatPanel : public QWidget {
    Q_OBJECT
public:
    explicit VendorChatPanel(VendorChatPanelInputs inputs, QWidget* parent = nullptr);
    ~VendorChatPanel() override;

    // New inputs from the host (scrolling, unread count and refocus follow the change).
    void setInputs(VendorChatPanelInputs inputs);
    const VendorChatPanelInputs& inputs() const { return m_in; }

    ChatComposerController* composer() const { return m_composer; }
    VendorChatInputBar* inputBar() const { return m_input; }
    VendorChatToolbar* toolbar() const { return m_toolbar; }
    VendorChatMessageList* messageList() const { return m_list; }
    VendorChatStatusBanner* statusBanner() const { return m_banner; }
    VendorChatHeader* header() const { return m_header; }
    VendorChatNewMessagePill* newMessagePill() const { return m_pill; }
    VendorChatAttachmentChip* attachmentChip() const { return m_chip; }
    VendorChatEmojiGrid* emojiGrid() const { return m_emoji; }
    QLabel* typingLine() const { return m_typing; }
    const std::optional<PickedChatFile>& pendingAttachment() const { return m_pending; }
    int unreadCount() const { return m_unread; }
    bool atBottom() const { return m_atBottom; }
    bool emojiOpen() const { return m_emojiOpen; }

    // The composer's send path (SEND and Shift+Enter).
    void sendFromToolbar();
    static constexpr int kTypingThrottleMs = 2000;

protected:
    void resizeEvent(QResizeEvent* event) override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyInputs(const VendorChatPanelInputs* previous);
    void refreshComposer();
    void refreshToolbar();
    void scrollToBottom(bool animate, int attempt = 0);
    void onScroll();
    void placePill();
    void refocusDraft();
    QCoro::Task<void> runSend(QString html);
    QCoro::Task<void> runPick();
    void insertEmoji(const QString& emoji);
    void toggleStyle(ChatInlineStyle style);

    VendorChatPanelInputs m_in;
    ChatComposerController* m_composer = nullptr;
    VendorChatHeader* m_header = nullptr;
    QWidget* m_messageArea = nullptr;
    VendorChatMessageList* m_list = nullptr;
    VendorChatNewMessagePill* m_pill = nullptr;
    QLabel* m_typing = nullptr;
    VendorChatStatusBanner* m_banner = nullptr;
    QWidget* m_composerBox = nullptr;
    VendorChatInputBar* m_input = nullptr;
    VendorChatAttachmentChip* m_chip = nullptr;
    QLabel* m_pickError = nullptr;
    VendorChatEmojiGrid* m_emoji = nullptr;
    VendorChatToolbar* m_toolbar = nullptr;
    ScaleBinding* m_scale = nullptr;
    QTimer m_typingTimer;
    std::optional<PickedChatFile> m_pending;
    bool m_emojiOpen = false;
    bool m_atBottom = true;
    int m_unread = 0;
    bool m_sendRunning = false;
    bool m_autoScrolling = false;
};

} // namespace ferrolyn
