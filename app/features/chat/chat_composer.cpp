/*
 * Keeps one style value per UTF-16 code unit in step with the text while a field reports whole new
 * values. Each text change is compared with the old text to find the replaced middle, and only
 * that part gets a new style. A style toggled without a selection waits as pending, tied to the
 * caret's offset, until the next edit uses it or the caret leaves. Sending and painting both group
 * neighbouring units of equal style into runs.
 */
#include "features/chat/chat_composer.h"

#include "features/chat/chat_models.h"

#include <algorithm>

namespace ferrolyn {

ChatComposerController::ChatComposerController(QObject* parent) : QObject(parent) {}

int ChatComposerController::caretOffset() const
{
    return m_value.selectionValid() ? m_value.selectionBase : int(m_value.text.size());
}

int ChatComposerController::inheritedStyle(int offset, std::optional<int> fallbackOffset) const
{
    // The character before the offset decides, so typing continues its style. At the start of the
    // text there is none, and the character at the fallback position is used.
    const int count = int(m_styles.size());
    if (offset > 0 && offset <= count)
        return m_styles[size_t(offset - 1)];
    const int at = fallbackOffset.value_or(offset);
    if (at >= 0 && at < count)
        return m_styles[size_t(at)];
    return 0;
}

int ChatComposerController::caretStyle() const
{
    if (m_pendingStyle && caretOffset() == m_pendingOffset)
        return *m_pendingStyle;
    return inheritedStyle(caretOffset());
}

void ChatComposerController::applyEdit(const QString& oldText, const QString& newText)
{
    // An emptied text also drops the pending style, so the next message starts plain.
    if (newText.isEmpty()) {
        m_styles.clear();
        m_pendingStyle.reset();
        return;
    }
    const int oldLen = int(oldText.size());
    const int newLen = int(newText.size());
    const int shorter = std::min(oldLen, newLen);
    int p = 0;
    while (p < shorter && oldText[p] == newText[p])
        ++p;
    int s = 0;
    // The suffix may not reach into the prefix. For "aa" to "aaa" the prefix takes 2 and the
    // suffix 0, leaving one inserted unit; an overlap would make the inserted count negative.
    while (s < shorter - p && oldText[oldLen - 1 - s] == newText[newLen - 1 - s])
        ++s;
    // The fallback is the first kept character after the replaced part. In "abc" to "xbc", p is 0
    // and s is 2, so "x" takes the style of "b" and not of the replaced "a".
    const int inserted = m_pendingStyle && m_pendingOffset == p ? *m_pendingStyle : inheritedStyle(p, oldLen - s);
    m_pendingStyle.reset();
    std::vector<int> next;
    next.reserve(size_t(newLen));
    next.insert(next.end(), m_styles.begin(), m_styles.begin() + std::min<int>(p, int(m_styles.size())));
    next.insert(next.end(), size_t(newLen - p - s), inserted);
    const int suffixFrom = std::max(0, int(m_styles.size()) - s);
    next.insert(next.end(), m_styles.begin() + suffixFrom, m_styles.end());
    next.resize(size_t(newLen), inserted); // never shorter than the text
    m_styles = std::move(next);
}

void ChatComposerController::setValue(const ChatTextValue& next)
{
    if (next.text != m_value.text) {
        // This must run before m_value is replaced, since the styles still belong to the old text.
        applyEdit(m_value.text, next.text);
    } else if (m_pendingStyle) {
        // The pending style survives a lost selection or a caret that stayed put. Moving the caret
        // or selecting a range drops it.
        const bool keep = !next.selectionValid() || (next.selectionCollapsed() && next.selectionBase == m_pendingOffset);
        if (!keep)
            m_pendingStyle.reset();
    }
    // An equal value sends no signal, so a listener that writes the same value back does not start
    // a loop.
    if (next == m_value)
        return;
    m_value = next;
    Q_EMIT changed();
}

bool ChatComposerController::isActive(ChatInlineStyle style) const
{
    const int bit = int(style);
    if (m_value.selectionValid() && !m_value.selectionCollapsed()) {
        const int from = std::clamp(m_value.selectionStart(), 0, int(m_styles.size()));
        const int to = std::clamp(m_value.selectionEnd(), 0, int(m_styles.size()));
        // A style counts as active only when every selected unit has it; a mixed selection is
        // inactive.
        for (int i = from; i < to; ++i) {
            if (!(m_styles[size_t(i)] & bit))
                return false;
        }
        return from < to;
    }
    return caretStyle() & bit;
}

void ChatComposerController::toggle(ChatInlineStyle style)
{
    const int bit = int(style);
    if (m_value.selectionValid() && !m_value.selectionCollapsed()) {
        // Read once before the loop, because the loop changes the styles it depends on. A half
        // bold selection first becomes all bold, and the next toggle clears it.
        const bool active = isActive(style);
        const int from = std::clamp(m_value.selectionStart(), 0, int(m_styles.size()));
        const int to = std::clamp(m_value.selectionEnd(), 0, int(m_styles.size()));
        for (int i = from; i < to; ++i)
            m_styles[size_t(i)] = active ? (m_styles[size_t(i)] & ~bit) : (m_styles[size_t(i)] | bit);
    } else {
        m_pendingOffset = caretOffset();
        // The bit is flipped on top of an earlier pending style, so toggles add up: bold then
        // italic gives 3, and bold again leaves 2.
        m_pendingStyle = caretStyle() ^ bit;
    }
    Q_EMIT changed();
}

void ChatComposerController::clear()
{
    // Needed when the text is already empty: setValue would see an unchanged caret at 0 and keep
    // the pending style.
    m_pendingStyle.reset();
    setValue(ChatTextValue::collapsed(QString(), 0));
}

QString ChatComposerController::toHtml() const
{
    struct Pair {
        QChar c;
        int style;
    };
    // Each character travels with its style, so dropping some of them below cannot shift the
    // styles of the rest.
    std::vector<Pair> pairs;
    const QString& text = m_value.text;
    pairs.reserve(size_t(text.size()));
    for (qsizetype i = 0; i < text.size(); ++i) {
        QChar c = text[i];
        if (isInvisibleChatChar(c))
            continue;
        if (c == QLatin1Char('\r')) {
            if (i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
                continue;
            c = QLatin1Char('\n');
        }
        // At most two line breaks in a row are kept, which leaves one blank line.
        if (c == QLatin1Char('\n') && pairs.size() >= 2 && pairs[pairs.size() - 1].c == QLatin1Char('\n')
            && pairs[pairs.size() - 2].c == QLatin1Char('\n'))
            continue;
        pairs.push_back({c, i < qsizetype(m_styles.size()) ? m_styles[size_t(i)] : 0});
    }
    size_t begin = 0, end = pairs.size();
    while (begin < end && pairs[begin].c.isSpace())
        ++begin;
    while (end > begin && pairs[end - 1].c.isSpace())
        --end;
    std::vector<ChatTextRun> runs;
    for (size_t i = begin; i < end; ++i) {
        const int st = pairs[i].style;
        // Runs are cut where the style differs from the unit before. The bits 1, 2 and 4 become
        // the run's three flags.
        if (runs.empty() || i == begin || pairs[i - 1].style != st)
            runs.push_back(ChatTextRun{QString(), bool(st & 1), bool(st & 2), bool(st & 4)});
        runs.back().text += pairs[i].c;
    }
    return chatRunsToHtml(runs);
}

std::vector<ChatPaintRun> ChatComposerController::paintRuns(bool withComposing) const
{
    const bool useComposing = withComposing && m_value.composingStart >= 0 && m_value.composingEnd >= m_value.composingStart;
    const int cs = useComposing ? m_value.composingStart : -1;
    const int ce = useComposing ? m_value.composingEnd : -1;
    std::vector<ChatPaintRun> runs;
    const QString& text = m_value.text;
    for (int i = 0; i < int(text.size()); ++i) {
        const int st = i < int(m_styles.size()) ? m_styles[size_t(i)] : 0;
        const bool inComposing = useComposing && i >= cs && i < ce;
        // Cutting at both composing ends lets one flag hold for a whole run. Plain "abcd"
        // composing from 1 to 3 gives "a", "bc" and "d".
        const bool cut = runs.empty() || runs.back().style != st || i == cs || i == ce;
        if (cut)
            runs.push_back(ChatPaintRun{QString(), st, inComposing});
        runs.back().text += text[i];
    }
    return runs;
}

ChatTextValue insertAtCaret(const ChatTextValue& value, const QString& insert)
{
    const int length = int(value.text.size());
    int start = length, end = length;
    if (value.selectionValid()) {
        // Clamping keeps a selection that outruns the text within it. In "hello" with 1 to 3
        // selected, inserting "XY" gives "hXYlo" with the caret at 3.
        start = std::clamp(value.selectionStart(), 0, length);
        end = std::clamp(value.selectionEnd(), 0, length);
    }
    QString text = value.text.left(start) + insert + value.text.mid(end);
    return ChatTextValue::collapsed(std::move(text), start + int(insert.size()));
}

} // namespace ferrolyn
