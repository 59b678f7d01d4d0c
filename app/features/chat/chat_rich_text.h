#pragma once

// The chat's rich-text forms: runs of bold, italic and underlined text written
// as a small HTML subset, and the older whole-message markers (U+0001 and a
// letter around the text). Display runs are plain text with flags: nothing a
// chat message holds is ever handed to a rich-text renderer.

#include <QString>

#include <vector>

namespace ferrolyn {

struct ChatTextRun {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const ChatTextRun&) const = default;
    // "ChatTextRun(bi \"text\")" for diagnostics.
    QString toString() const;
};

struct ChatFormattedText {
    QString text;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const ChatFormattedText&) const = default;
};

QString chatRunsToHtml(const std::vector<ChatTextRun>& runs);
// Linear in the input, whatever it holds.
std::vector<ChatTextRun> parseChatHtml(const QString& html);
QString applyChatFormatting(const QString& text, bool bold, bool italic, bool underline);
ChatFormattedText parseChatFormatting(const QString& text);

// The runs a bubble paints for a stored message text: the whole-message styles
// merged into each run of the body. Control characters (other than LF and tab)
// and bidirectional controls are dropped from the run texts.
std::vector<ChatTextRun> chatMessageSpan(const QString& text);

// Drops control characters other than LF and tab, and bidirectional controls.
QString stripChatControlChars(const QString& text);

} // namespace ferrolyn
