#pragma once

// The share window's message: the multi-line field over a
// `RichMessageController` (formats shown by a highlighter, so the document
// holds plain text), the formatting toolbar and the emoji picker.

#include "features/share/rich_message_controller.h"
#include "ui/responsive/ui_scale.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QTextEdit>

#include <functional>

class QLabel;
class QScrollArea;
class QSyntaxHighlighter;

namespace ferrolyn {

class ShareMessageBody : public QTextEdit {
    Q_OBJECT
public:
    ShareMessageBody(RichMessageController& controller, QString placeholder, QWidget* parent = nullptr);

    RichMessageController& controller() const { return m_ctrl; }
    QLabel* placeholder() const { return m_placeholder; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pushToController();
    void pullFromController();
    void applyScale();
    void fitHeight();
    void syncPlaceholder();

    RichMessageController& m_ctrl;
    QSyntaxHighlighter* m_highlighter;
    QLabel* m_placeholder;
    ScaleBinding* m_scale;
    bool m_syncing = false;
};

// One 27.7 px square toolbar button drawing "assets/share_pricing/<icon>.svg",
// or its "_hover" image while hovered or active.
class ShareToolbarButton : public QAbstractButton {
    Q_OBJECT
public:
    ShareToolbarButton(QString icon, QString label, QWidget* parent = nullptr);
    void setActive(bool active);
    bool isActive() const { return m_active; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    QString m_icon;
    QPixmap m_overlay;
    bool m_active = false;
    bool m_hovered = false;
    ScaleBinding* m_scale;
};

class ShareFormattingToolbar : public QWidget {
    Q_OBJECT
public:
    ShareFormattingToolbar(std::function<void()> onEmoji, std::function<void(MessageFormat)> onFormat,
                           QWidget* parent = nullptr);
    // The active looks: the picker's state and the message's active formats.
    void sync(bool emojiOpen, MessageFormats active);
    ShareToolbarButton* emojiButton() const { return m_emoji; }
    ShareToolbarButton* formatButton(MessageFormat format) const;

private:
    ShareToolbarButton* m_emoji;
    ShareToolbarButton* m_bold;
    ShareToolbarButton* m_italic;
    ShareToolbarButton* m_underline;
};

// The 40 emoji options, wrapped, at most 70 px high and scrolling.
class ShareEmojiPicker : public QWidget {
    Q_OBJECT
public:
    explicit ShareEmojiPicker(std::function<void(const QString&)> onPick, QWidget* parent = nullptr);
    static const QStringList& options();
    QList<QAbstractButton*> optionButtons() const { return m_buttons; }
    int heightForWidth(int width) const override;
    bool hasHeightForWidth() const override { return true; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void relayout();

    QWidget* m_content;
    QScrollArea* m_scroll;
    QList<QAbstractButton*> m_buttons;
    ScaleBinding* m_scale;
};

} // namespace ferrolyn
