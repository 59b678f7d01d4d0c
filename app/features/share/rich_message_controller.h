#pragma once

// The share message's text with bold, italic and underline per UTF-16 code
// unit. Every change of the text goes through `setValue`, which carries the
// formats of the untouched head and tail over and gives inserted text the
// pending formats (chosen on the toolbar at a collapsed caret) or those of
// the character before it. `toHtml` is the small e-mail body the callers send.

#include "ui/shared/text_controller.h"

#include <QFlags>
#include <QList>
#include <QObject>

#include <optional>
#include <vector>

namespace ferrolyn {

enum class MessageFormat : quint8 { bold = 1, italic = 2, underline = 4 };
Q_DECLARE_FLAGS(MessageFormats, MessageFormat)
Q_DECLARE_OPERATORS_FOR_FLAGS(MessageFormats)

struct StyledMessagePiece {
    int start = 0;
    int length = 0;
    MessageFormats formats;
    bool operator==(const StyledMessagePiece&) const = default;
};

class RichMessageController : public QObject {
    Q_OBJECT
public:
    // The text starts unformatted and without a selection.
    explicit RichMessageController(const QString& initialText = QString(), QObject* parent = nullptr);

    const TextEditingValue& value() const { return m_value; }
    QString text() const { return m_value.text; }
    const std::vector<MessageFormats>& runs() const { return m_runs; }
    std::optional<MessageFormats> pendingFormats() const { return m_pending; }

    // The field's new value (keystroke, paste, cut, deletion, caret move).
    void setValue(const TextEditingValue& value);
    MessageFormats activeFormats() const;
    // Flips `format` on the selected range, or on the pending formats at a collapsed caret.
    void toggle(MessageFormat format);
    // Replaces the selection by `text` (appends without one); the caret ends after it.
    void insertText(const QString& text);

    // Consecutive code units with equal formats, in order; empty for an empty
    // text or formats out of step with it.
    QList<StyledMessagePiece> styledPieces() const;
    QString toHtml() const;

signals:
    void changed();

private:
    MessageFormats formatsBefore(qsizetype k) const;
    MessageFormats sharedFormats(qsizetype s, qsizetype e) const;
    QString lineToHtml(qsizetype from, qsizetype to) const;

    TextEditingValue m_value;
    std::vector<MessageFormats> m_runs;
    std::optional<MessageFormats> m_pending;
};

} // namespace ferrolyn
