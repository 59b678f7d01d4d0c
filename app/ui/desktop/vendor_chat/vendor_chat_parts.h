#pragma once

// The parts of the order chat panel: header, status banner, input bar (a text
// field mirroring a `ChatComposerController`), formatting toolbar with its
// icon buttons, SEND button, new-message pill, pending attachment chip and
// emoji grid. None keeps data beyond hover state.

#include "features/chat/chat_composer.h"
#include "features/chat/chat_models.h"

#include <QAbstractButton>
#include <QTextEdit>
#include <QWidget>

#include <functional>

class QLabel;
class QHBoxLayout;

namespace ferrolyn {

class ScaleBinding;

class VendorChatHeader : public QWidget {
    Q_OBJECT
public:
    QSize sizeHint() const override;
    explicit VendorChatHeader(QWidget* parent = nullptr);
    void setParticipant(const VendorChatParticipant& participant);
    QString titleText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    VendorChatParticipant m_participant;
    ScaleBinding* m_scale = nullptr;
};

// Nothing (no height) for an empty text.
class VendorChatStatusBanner : public QWidget {
    Q_OBJECT
public:
    QSize sizeHint() const override;
    explicit VendorChatStatusBanner(QWidget* parent = nullptr);
    void setText(const std::optional<QString>& text);
    QString text() const { return m_text; }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

private:
    QString m_text;
    ScaleBinding* m_scale = nullptr;
};

// A multi-line field of fixed height 70; Enter inserts a line break,
// Shift+Enter asks to send. While sending, edits are refused but the caret moves.
class VendorChatInputBar : public QTextEdit {
    Q_OBJECT
public:
    VendorChatInputBar(ChatComposerController* composer, QWidget* parent = nullptr);
    void setSending(bool sending, const QString& hint);
    bool isSending() const { return m_sending; }

Q_SIGNALS:
    // A change of the text made by the user.
    void userEdited(const QString& text);
    void sendRequested();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void pullFromEditor();
    void pushToEditor();
    ChatComposerController* m_composer;
    ScaleBinding* m_scale = nullptr;
    bool m_syncing = false;
    bool m_sending = false;
};

class ChatToolbarIconButton : public QAbstractButton {
    Q_OBJECT
public:
    QSize sizeHint() const override;
    ChatToolbarIconButton(QString icon, QString label, QWidget* parent = nullptr);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(m_action); }
    const QString& icon() const { return m_icon; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_icon;
    bool m_active = false;
    bool m_hovered = false;
    std::function<void()> m_action;
    ScaleBinding* m_scale = nullptr;
};

class VendorChatSendButton : public QAbstractButton {
    Q_OBJECT
public:
    QSize sizeHint() const override;
    explicit VendorChatSendButton(QWidget* parent = nullptr);
    void setAction(std::function<void()> action);
    bool hasAction() const { return bool(m_action); }
    double paintedOpacity() const { return m_action ? 1.0 : 0.35; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> m_action;
    ScaleBinding* m_scale = nullptr;
};

struct VendorChatToolbarInputs {
    std::function<void()> onEmoji, onBold, onItalic, onUnderline, onAttach;
    bool isBold = false, isItalic = false, isUnderline = false;
    bool showEmoji = true, showAttachment = true;
    std::function<void()> onSend;
};

class VendorChatToolbar : public QWidget {
    Q_OBJECT
public:
    explicit VendorChatToolbar(QWidget* parent = nullptr);
    void setInputs(const VendorChatToolbarInputs& inputs);
    ChatToolbarIconButton* button(const QString& icon) const;
    VendorChatSendButton* sendButton() const { return m_send; }

private:
    ChatToolbarIconButton* m_emoji;
    ChatToolbarIconButton* m_bold;
    ChatToolbarIconButton* m_italic;
    ChatToolbarIconButton* m_underline;
    ChatToolbarIconButton* m_attach;
    VendorChatSendButton* m_send;
};

// "1 new message" / "N new messages".
QString newMessagePillText(int count);
// A name longer than 22 characters: its first 10, "...", its last 8.
QString pendingAttachmentLabel(const QString& fileName);
// The emoji of the grid, in order.
QStringList chatEmojiList();

class VendorChatNewMessagePill : public QAbstractButton {
    Q_OBJECT
public:
    QSize sizeHint() const override;
    explicit VendorChatNewMessagePill(QWidget* parent = nullptr);
    void setCount(int count);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    int m_count = 0;
    bool m_hovered = false;
    ScaleBinding* m_scale = nullptr;
};

class VendorChatAttachmentChip : public QWidget {
    Q_OBJECT
public:
    explicit VendorChatAttachmentChip(QWidget* parent = nullptr);
    void setFile(const QString& fileName, bool removable);
    QString label() const;
    // The name as drawn: cut to the room the chip has.
    QString shownName() const;
    bool isRemovable() const;

Q_SIGNALS:
    void removeClicked();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void elideName();

    QLabel* m_name;
    QAbstractButton* m_close;
    QString m_full;
};

class VendorChatEmojiGrid : public QWidget {
    Q_OBJECT
public:
    explicit VendorChatEmojiGrid(QWidget* parent = nullptr);

Q_SIGNALS:
    void picked(const QString& emoji);
};

} // namespace ferrolyn
