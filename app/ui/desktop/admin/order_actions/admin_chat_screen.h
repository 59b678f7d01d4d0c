#pragma once

// The console's Chats screen: choose an order chat by its PO number (searched
// on the backend), read its latest messages, post as the moderator with the
// whole-message styles, and delete a message or stop a sender from posting
// from the message's menu. A failed send keeps the composer's text and says
// why; a delete and a ban each ask first.

#include "features/admin/order_actions/admin_chat.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QMenu;
class QStackedWidget;
class QTimer;
class QToolButton;

namespace ferrolyn {

class AdminOptionsPopup;
class ChatComposerController;
class CircularSpinner;
class FocusHandle;
class FormInputField;
class ScreenRegistry;
class TextController;
class VendorChatInputBar;
class VendorChatMessageList;
class VendorChatToolbar;

class AdminChatThreadView : public QWidget {
    Q_OBJECT
public:
    explicit AdminChatThreadView(ChatAdminService service, QWidget* parent = nullptr);

    AdminChatController* controller() const { return m_controller; }
    FormInputField* poField() const { return m_poField; }
    AdminOptionsPopup* suggestions() const { return m_popup; }
    // The centred hint shown instead of a thread ("Select a PO Number to open chat." and the like).
    QLabel* hintLabel() const { return m_hint; }
    QLabel* heading() const { return m_heading; }
    QLabel* sendError() const { return m_sendError; }
    VendorChatMessageList* messageList() const { return m_list; }
    VendorChatInputBar* inputBar() const { return m_input; }
    ChatComposerController* composer() const { return m_composer; }
    VendorChatToolbar* toolbar() const { return m_toolbar; }
    QToolButton* moreButton() const { return m_more; }
    bool isBold() const { return m_bold; }
    bool isItalic() const { return m_italic; }
    bool isUnderline() const { return m_underline; }
    // True while the thread itself (not a hint or the spinner) is shown.
    bool isShowingThread() const;
    bool isShowingSpinner() const;

    // The action menu of one message (none for system messages); the "more" button opens it.
    QMenu* menuFor(const QString& messageId);

    QCoro::Task<void> handleSend();
    QCoro::Task<void> handleDelete(QString messageId);
    QCoro::Task<void> handleBan(VendorChatMessage message);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void onPoEdited(const QString& text);
    void choose(const QString& poNumber);
    void showSuggestions();
    void renderOptions();
    void renderThread();
    void renderStyles();
    void placeMoreButton(const QPoint& at);
    void setSending(bool sending);

    AdminChatController* m_controller;
    TextController* m_poText;
    FocusHandle* m_poFocus;
    FormInputField* m_poField;
    AdminOptionsPopup* m_popup;
    QTimer* m_searchDelay;
    QStackedWidget* m_area;
    QLabel* m_hint;
    CircularSpinner* m_spinner;
    QWidget* m_thread;
    QLabel* m_heading;
    VendorChatMessageList* m_list;
    ChatComposerController* m_composer;
    VendorChatInputBar* m_input;
    QLabel* m_sendError;
    VendorChatToolbar* m_toolbar;
    QToolButton* m_more;
    QMenu* m_menu = nullptr;
    QString m_moreMessageId;
    bool m_bold = false;
    bool m_italic = false;
    bool m_underline = false;
    bool m_sending = false;
    bool m_syncingPo = false;
};

// The page: "Chats" above the thread view.
class AdminChatsView : public QWidget {
    Q_OBJECT
public:
    explicit AdminChatsView(ChatAdminService service, QWidget* parent = nullptr);
    AdminChatThreadView* threadView() const { return m_thread; }

private:
    AdminChatThreadView* m_thread;
};

void registerAdminChatScreens(ScreenRegistry& screens);

} // namespace ferrolyn
