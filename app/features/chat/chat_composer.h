#pragma once

// The chat composer's text model: the plain text and selection of a text
// field, a style (bold 1, italic 2, underline 4) for every UTF-16 code unit,
// and a pending style for the caret that the next typed characters take. It
// answers which style buttons are active, toggles a style on the selection or
// at the caret, and writes its content as chat HTML for sending. The input
// bar mirrors it into its text field.

#include "features/chat/chat_rich_text.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace ferrolyn {

enum class ChatInlineStyle { bold = 1, italic = 2, underline = 4 };

// A text field's value: text, selection (base and extent; -1 when invalid) and composing range.
struct ChatTextValue {
    QString text;
    int selectionBase = -1;
    int selectionExtent = -1;
    int composingStart = -1;
    int composingEnd = -1;

    static ChatTextValue collapsed(QString text, int caret) { return {std::move(text), caret, caret, -1, -1}; }
    bool selectionValid() const { return selectionBase >= 0 && selectionExtent >= 0; }
    bool selectionCollapsed() const { return selectionBase == selectionExtent; }
    int selectionStart() const { return std::min(selectionBase, selectionExtent); }
    int selectionEnd() const { return std::max(selectionBase, selectionExtent); }
    bool operator==(const ChatTextValue&) const = default;
};

// One painted run: its text, its style bits, and whether it lies in the composing range.
struct ChatPaintRun {
    QString text;
    int style = 0;
    bool composing = false;
    bool operator==(const ChatPaintRun&) const = default;
};

class ChatComposerController : public QObject {
    Q_OBJECT
public:
    explicit ChatComposerController(QObject* parent = nullptr);

    const ChatTextValue& value() const { return m_value; }
    const QString& text() const { return m_value.text; }
    void setValue(const ChatTextValue& next);
    const std::vector<int>& styles() const { return m_styles; }
    std::optional<int> pendingStyle() const { return m_pendingStyle; }

    bool isActive(ChatInlineStyle style) const;
    void toggle(ChatInlineStyle style);
    void clear();
    QString toHtml() const;
    // The runs the field paints, cut at style changes and the composing range.
    std::vector<ChatPaintRun> paintRuns(bool withComposing = true) const;

Q_SIGNALS:
    void changed();

private:
    int caretOffset() const;
    int inheritedStyle(int offset, std::optional<int> fallbackOffset = std::nullopt) const;
    int caretStyle() const;
    void applyEdit(const QString& oldText, const QString& newText);

    ChatTextValue m_value = ChatTextValue::collapsed(QString(), 0);
    std::vector<int> m_styles;
    std::optional<int> m_pendingStyle;
    int m_pendingOffset = 0;
};

// The value with `insert` replacing the selection (or at the end without a valid
// one) and the caret right after it.
ChatTextValue insertAtCaret(const ChatTextValue& value, const QString& insert);

} // namespace ferrolyn
