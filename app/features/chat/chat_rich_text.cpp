/*
 * Turns stored chat text into styled plain-text runs for display, and writes runs or whole-message
 * styles back into text. For display, chatMessageSpan peels the marker pairs that
 * applyChatFormatting puts around a message, lets parseChatHtml split the body at its tags, then
 * strips control characters from each run. Entities are decoded only after the tags have been
 * split off, so escaped markup stays text. The functions share no state, and malformed markup is
 * kept as text or dropped rather than reported.
 */
#include "features/chat/chat_rich_text.h"

#include <algorithm>

namespace ferrolyn {

namespace chat_rich_text_detail {

// Begins each half of a marker pair and is followed by the style letter. It is itself a dropped
// control character, so markers must be peeled before the text is stripped.
constexpr QChar kMarker(0x0001);
constexpr int kMaxDepth = 99;

bool isAsciiLetter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

bool isAsciiAlnum(QChar c)
{
    return isAsciiLetter(c) || (c.unicode() >= '0' && c.unicode() <= '9');
}

bool isBidiControl(char32_t u)
{
    return u == 0x061C || u == 0x200E || u == 0x200F || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

// LF and tab are let through; CR is not, so CR LF comes out as LF. DEL and the range up to 0x9F go
// too, along with the bidi controls, which could reorder the text around them.
bool isDroppedControl(char32_t u)
{
    if (u == '\n' || u == '\t')
        return false;
    return u < 0x20 || (u >= 0x7F && u < 0xA0) || isBidiControl(u);
}

bool isHexDigit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

bool isDecDigit(QChar c)
{
    return c.unicode() >= '0' && c.unicode() <= '9';
}

// Appends the character of a numeric reference; false when the value is no character code.
bool appendCodePoint(QString& out, const QString& digits, int base)
{
    // Eight digits hold the largest valid value in either base (10FFFF, 1114111) with room for
    // leading zeros, and keep the number well within 64 bits.
    if (digits.isEmpty() || digits.size() > 8)
        return false;
    bool ok = false;
    const qulonglong value = digits.toULongLong(&ok, base);
    if (!ok || value > 0x10FFFF)
        return false;
    const char32_t code = static_cast<char32_t>(value);
    if (code >= 0xD800 && code <= 0xDFFF)
        return false;
    // A decoded control or bidi character never reaches the text.
    if (isDroppedControl(code) || code == 0)
        return true;
    out += QString::fromUcs4(&code, 1);
    return true;
}

struct NamedEntity {
    const char* name; // without "&" and ";"
    QChar value;
};
constexpr NamedEntity kNamedEntities[] = {
    {"nbsp", QChar(' ')}, {"lt", QChar('<')}, {"gt", QChar('>')}, {"quot", QChar('"')},
    {"apos", QChar('\'')}, {"amp", QChar('&')},
};

// One pass: every reference is read once from the source, so a decoded "&" never starts another.
QString decodeEntities(const QString& in)
{
    if (!in.contains(QLatin1Char('&')))
        return in;
    QString out;
    out.reserve(in.size());
    const qsizetype n = in.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = in[i];
        if (c != QLatin1Char('&')) {
            out += c;
            continue;
        }
        // For "&#65;" at 0 the digits run from 2 up to the ';' at 4; 'A' is appended, i becomes 4
        // and the loop's own step passes the ';'. The digit scan is bounded, at more digits than
        // appendCodePoint accepts.
        if (i + 1 < n && in[i + 1] == QLatin1Char('#')) {
            const bool hex = i + 2 < n && (in[i + 2] == QLatin1Char('x') || in[i + 2] == QLatin1Char('X'));
            qsizetype j = i + (hex ? 3 : 2);
            const qsizetype start = j;
            while (j < n && (hex ? isHexDigit(in[j]) : isDecDigit(in[j])) && j - start <= 16)
                ++j;
            if (j > start && j < n && in[j] == QLatin1Char(';')
                && appendCodePoint(out, in.mid(start, j - start), hex ? 16 : 10)) {
                i = j;
                continue;
            }
            out += c;
            continue;
        }
        bool matched = false;
        for (const NamedEntity& e : kNamedEntities) {
            const QLatin1StringView name(e.name);
            // The ';' is required and case counts: "&lt;" gives '<', while "&lt" and "&LT;" stay
            // as written.
            if (i + 1 + name.size() < n && QStringView(in).mid(i + 1, name.size()) == name
                && in[i + 1 + name.size()] == QLatin1Char(';')) {
                out += e.value;
                i += name.size() + 1;
                matched = true;
                break;
            }
        }
        if (!matched)
            out += c;
    }
    return out;
}

// '&' is escaped too, so text that already looks like a reference survives the way back: "&lt;" is
// written as "&amp;lt;" and decodes to "&lt;" again. Quotes are left alone, as chatRunsToHtml puts
// the result between tags and not in an attribute.
QString escapeHtml(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('&'))
            out += QLatin1String("&amp;");
        else if (c == QLatin1Char('<'))
            out += QLatin1String("&lt;");
        else if (c == QLatin1Char('>'))
            out += QLatin1String("&gt;");
        else
            out += c;
    }
    return out;
}

// Peels one marker pair of `letter` off `text`; true when it was there.
bool peel(QString& text, char letter)
{
    if (text.size() < 4 || text[0] != kMarker || text[1] != QLatin1Char(letter)
        || text[text.size() - 2] != kMarker || text[text.size() - 1] != QLatin1Char(letter))
        return false;
    text = text.mid(2, text.size() - 4);
    return true;
}

} // namespace chat_rich_text_detail

namespace crt = chat_rich_text_detail;

QString ChatTextRun::toString() const
{
    QString flags;
    if (bold)
        flags += QLatin1Char('b');
    if (italic)
        flags += QLatin1Char('i');
    if (underline)
        flags += QLatin1Char('u');
    return QStringLiteral("ChatTextRun(") + flags + QStringLiteral(" \"") + text + QStringLiteral("\")");
}

QString chatRunsToHtml(const std::vector<ChatTextRun>& runs)
{
    QString out;
    for (const ChatTextRun& run : runs) {
        if (run.text.isEmpty())
            continue;
        QString piece = crt::escapeHtml(run.text);
        if (run.bold)
            piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
        if (run.italic)
            piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
        if (run.underline)
            piece = QStringLiteral("<u>") + piece + QStringLiteral("</u>");
        out += piece;
    }
    return out;
}

// Collects plain characters in `buffer` and counts the open tags of each style. A run takes its
// flags from the counters when it is flushed, so text must be flushed before a counter changes.
// Unknown tags vanish while their content stays, and nesting is not checked: a closing tag just
// lowers its own counter.
std::vector<ChatTextRun> parseChatHtml(const QString& html)
{
    std::vector<ChatTextRun> runs;
    QString buffer;
    int bold = 0, italic = 0, underline = 0;
    // Neighbouring runs of equal style are merged, so an empty pair of b tags between "a" and "c"
    // still gives the single run "ac".
    const auto flush = [&] {
        if (buffer.isEmpty())
            return;
        ChatTextRun run{crt::decodeEntities(buffer), bold > 0, italic > 0, underline > 0};
        buffer.clear();
        if (run.text.isEmpty())
            return;
        if (!runs.empty() && runs.back().bold == run.bold && runs.back().italic == run.italic
            && runs.back().underline == run.underline)
            runs.back().text += run.text;
        else
            runs.push_back(std::move(run));
    };
    const qsizetype n = html.size();
    // Index of the next '>' at or after a position; it only moves forward, so
    // a run of unclosed '<' costs one scan in all.
    qsizetype nextClose = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = html[i];
        if (c != QLatin1Char('<')) {
            buffer += c;
            ++i;
            continue;
        }
        qsizetype j = i + 1;
        const bool closing = j < n && html[j] == QLatin1Char('/');
        if (closing)
            ++j;
        const qsizetype nameStart = j;
        if (j < n && crt::isAsciiLetter(html[j])) {
            ++j;
            while (j < n && crt::isAsciiAlnum(html[j]))
                ++j;
        }
        // The name must end at a word boundary: '_' would continue the word.
        const bool named = j > nameStart && (j >= n || html[j] != QLatin1Char('_'));
        if (nextClose < j)
            nextClose = j;
        while (nextClose < n && html[nextClose] != QLatin1Char('>'))
            ++nextClose;
        // A '<' that opens no tag is text, as in "3 < 4" or when no '>' follows. Only this one
        // character is consumed, so what comes after it is still examined.
        if (!named || nextClose >= n) {
            buffer += c;
            ++i;
            continue;
        }
        const QString name = html.mid(nameStart, j - nameStart).toLower();
        i = nextClose + 1;
        int* depth = nullptr;
        if (name == QLatin1String("b") || name == QLatin1String("strong"))
            depth = &bold;
        else if (name == QLatin1String("i") || name == QLatin1String("em"))
            depth = &italic;
        else if (name == QLatin1String("u"))
            depth = &underline;
        if (depth) {
            flush();
            *depth = std::clamp(*depth + (closing ? -1 : 1), 0, crt::kMaxDepth);
        } else if (name == QLatin1String("br")) {
            buffer += QLatin1Char('\n');
        } else if (name == QLatin1String("div") || name == QLatin1String("p")) {
            // An opening block starts a new line unless nothing came before it: two div blocks
            // holding "a" and "b" give "a", LF, "b". The closing tag adds nothing.
            if (!closing && !(buffer.isEmpty() && runs.empty()))
                buffer += QLatin1Char('\n');
        }
    }
    flush();
    return runs;
}

// Wraps from the inside out, bold first and underline last. parseChatFormatting peels in the
// reverse order, so the two must change together.
QString applyChatFormatting(const QString& text, bool bold, bool italic, bool underline)
{
    QString out = text;
    const auto wrap = [&out](char letter) {
        const QString marker = QString(crt::kMarker) + QLatin1Char(letter);
        out = marker + out + marker;
    };
    if (bold)
        wrap('b');
    if (italic)
        wrap('i');
    if (underline)
        wrap('u');
    return out;
}

ChatFormattedText parseChatFormatting(const QString& text)
{
    ChatFormattedText f;
    f.text = text;
    f.underline = crt::peel(f.text, 'u');
    f.italic = crt::peel(f.text, 'i');
    f.bold = crt::peel(f.text, 'b');
    return f;
}

QString stripChatControlChars(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (!crt::isDroppedControl(c.unicode()))
            out += c;
    }
    return out;
}

std::vector<ChatTextRun> chatMessageSpan(const QString& text)
{
    const ChatFormattedText whole = parseChatFormatting(text);
    std::vector<ChatTextRun> runs;
    for (ChatTextRun run : parseChatHtml(whole.text)) {
        // Stripping comes after peeling, since it would remove the U+0001 by which the markers are
        // found. It can leave a run empty, which is then skipped.
        run.text = stripChatControlChars(run.text);
        if (run.text.isEmpty())
            continue;
        // Styles are only added. The runs are not merged again, so "a" followed by a bold "b" in a
        // bold message gives two bold runs.
        run.bold = run.bold || whole.bold;
        run.italic = run.italic || whole.italic;
        run.underline = run.underline || whole.underline;
        runs.push_back(std::move(run));
    }
    return runs;
}

} // namespace ferrolyn
