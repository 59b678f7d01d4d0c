/*
 * Edits a message's text together with its formats and renders both as HTML. `m_runs` holds one
 * entry per code unit of `m_value.text`, and the two must stay equally long. `setValue` finds an
 * edit by comparing old and new text, so `insertText` just builds a whole new value and hands it
 * over. `toggle` touches formats only: the runs under a selection, or `m_pending` for text still
 * to come.
 */
#include "features/share/rich_message_controller.h"

#include "features/share/share_submission.h"

#include <algorithm>

namespace ferrolyn {

namespace rich_message_detail {

// A selection dragged backwards has its base after its extent: base 7 and extent 3 give {3, 7}.
// Offsets of -1 pass through, so callers also ask `hasSelection`.
std::pair<int, int> orderedSelection(const TextEditingValue& v)
{
    return {std::min(v.selectionBase, v.selectionExtent), std::max(v.selectionBase, v.selectionExtent)};
}

// Wraps from the inside out, so the tags nest the same way each time: bold and underlined x
// becomes <b><u>x</u></b>. `html` must be escaped already.
QString wrapFormats(QString html, MessageFormats f)
{
    if (f.testFlag(MessageFormat::underline))
        html = QStringLiteral("<u>") + html + QStringLiteral("</u>");
    if (f.testFlag(MessageFormat::italic))
        html = QStringLiteral("<i>") + html + QStringLiteral("</i>");
    if (f.testFlag(MessageFormat::bold))
        html = QStringLiteral("<b>") + html + QStringLiteral("</b>");
    return html;
}

} // namespace rich_message_detail

namespace rmd = rich_message_detail;

RichMessageController::RichMessageController(const QString& initialText, QObject* parent)
    : QObject(parent), m_value{initialText, -1, -1, -1, -1}, m_runs(std::size_t(initialText.size()))
{
}

// `k` is a caret position, so the unit before it is `k - 1`. Position 0 has none and gives no
// formats.
MessageFormats RichMessageController::formatsBefore(qsizetype k) const
{
    if (k > 0 && k <= qsizetype(m_runs.size()))
        return m_runs[std::size_t(k - 1)];
    return {};
}

// Intersects the formats over [s, e): a bold unit beside a bold italic one shares bold alone. It
// stops early once nothing is left in common.
MessageFormats RichMessageController::sharedFormats(qsizetype s, qsizetype e) const
{
    const qsizetype n = qsizetype(m_runs.size());
    s = std::clamp<qsizetype>(s, 0, n);
    e = std::clamp<qsizetype>(e, 0, n);
    if (s >= e)
        return {};
    MessageFormats shared = m_runs[std::size_t(s)];
    for (qsizetype i = s + 1; i < e && shared; ++i)
        shared &= m_runs[std::size_t(i)];
    return shared;
}

void RichMessageController::setValue(const TextEditingValue& value)
{
    const QString& before = m_value.text;
    const QString& after = value.text;
    if (before == after) {
        // A repeated value with the same selection keeps the pending formats; moving the caret
        // drops them.
        if (value.selectionBase != m_value.selectionBase || value.selectionExtent != m_value.selectionExtent)
            m_pending.reset();
    } else {
        const qsizetype a = before.size();
        const qsizetype b = after.size();
        const qsizetype limit = std::min(a, b);
        qsizetype i = 0;
        while (i < limit && before.at(i) == after.at(i))
            ++i;
        qsizetype j = 0;
        // The tail may not overlap the head, hence `limit - i`. For "aa" to "aaa" the head takes 2
        // and the tail 0, leaving one inserted unit; without the bound the tail would take 2 and
        // the inserted count would be -1.
        while (j < limit - i && before.at(a - 1 - j) == after.at(b - 1 - j))
            ++j;
        // Read while `m_runs` still matches the old text. For "abc" to "abXc", i is 2 and j is 1,
        // so X takes the pending formats or else those of b.
        const MessageFormats inherited = m_pending.value_or(formatsBefore(i));
        std::vector<MessageFormats> runs;
        runs.reserve(std::size_t(b));
        runs.insert(runs.end(), m_runs.begin(), m_runs.begin() + i);
        runs.insert(runs.end(), std::size_t(b - i - j), inherited);
        runs.insert(runs.end(), m_runs.end() - j, m_runs.end());
        m_runs = std::move(runs);
        // An edit that only deletes ends the pending choice; after an insertion it stays, so the
        // following keystrokes get it too.
        if (b - i - j == 0)
            m_pending.reset();
    }
    // Assigned last, because `before` refers to the text inside `m_value`.
    m_value = value;
    emit changed();
}

MessageFormats RichMessageController::activeFormats() const
{
    if (!m_value.hasSelection())
        return m_pending.value_or(MessageFormats());
    const auto [start, end] = rmd::orderedSelection(m_value);
    if (start != end)
        return sharedFormats(start, end);
    return m_pending.value_or(formatsBefore(start));
}

void RichMessageController::toggle(MessageFormat format)
{
    const auto [start, end] = rmd::orderedSelection(m_value);
    if (m_value.hasSelection() && start != end) {
        const qsizetype n = qsizetype(m_runs.size());
        const qsizetype s = std::clamp<qsizetype>(start, 0, n);
        const qsizetype e = std::clamp<qsizetype>(end, 0, n);
        // A mixed range is first made uniform: with only a bold in "ab", one toggle makes both
        // bold and the next clears both.
        const bool everyHasIt = sharedFormats(s, e).testFlag(format);
        for (qsizetype k = s; k < e; ++k)
            m_runs[std::size_t(k)].setFlag(format, !everyHasIt);
        m_pending.reset();
    } else {
        const int caret = m_value.hasSelection() ? start : 0;
        // Starts from what the caret would inherit. Switching bold off after bold text leaves an
        // empty set pending, which unlike nullopt makes the next typed text plain.
        MessageFormats next = m_pending.value_or(formatsBefore(caret));
        next.setFlag(format, !next.testFlag(format));
        m_pending = next;
    }
    emit changed();
}

void RichMessageController::insertText(const QString& text)
{
    TextEditingValue next = m_value;
    if (m_value.hasSelection()) {
        const qsizetype n = m_value.text.size();
        const auto [rawStart, rawEnd] = rmd::orderedSelection(m_value);
        const int start = int(std::clamp<qsizetype>(rawStart, 0, n));
        const int end = int(std::clamp<qsizetype>(rawEnd, 0, n));
        // With "hello", selection 1 to 3 and text "XY", this gives "hXYlo" and the caret lands at
        // 3.
        next.text = m_value.text.left(start) + text + m_value.text.mid(end);
        next.selectionBase = next.selectionExtent = start + int(text.size());
    } else {
        next.text = m_value.text + text;
        next.selectionBase = next.selectionExtent = int(next.text.size());
    }
    // The old composing offsets belong to the previous text, so they are cleared.
    next.composingStart = next.composingEnd = -1;
    setValue(next);
}

QList<StyledMessagePiece> RichMessageController::styledPieces() const
{
    QList<StyledMessagePiece> out;
    const qsizetype n = m_value.text.size();
    if (n == 0 || qsizetype(m_runs.size()) != n)
        return out;
    qsizetype from = 0;
    for (qsizetype k = 1; k <= n; ++k) {
        // `k == n` is tested first: it closes the last piece and keeps the index inside `m_runs`.
        if (k == n || m_runs[std::size_t(k)] != m_runs[std::size_t(from)]) {
            out.append({int(from), int(k - from), m_runs[std::size_t(from)]});
            from = k;
        }
    }
    return out;
}

// Renders [from, to), which must hold no line break. An empty line never enters the loop and
// returns an empty string, which `toHtml` relies on to spot blank lines.
QString RichMessageController::lineToHtml(qsizetype from, qsizetype to) const
{
    QString html;
    qsizetype chunk = from;
    for (qsizetype k = from + 1; k <= to; ++k) {
        if (k == to || m_runs[std::size_t(k)] != m_runs[std::size_t(chunk)]) {
            html += rmd::wrapFormats(ShareSubmission::escapeHtmlText(m_value.text.mid(chunk, k - chunk)),
                                m_runs[std::size_t(chunk)]);
            chunk = k;
        }
    }
    return html;
}

QString RichMessageController::toHtml() const
{
    const QString& text = m_value.text;
    if (text.isEmpty())
        return QString();
    // Out-of-step formats cannot happen through this class; fall back to plain text anyway.
    if (qsizetype(m_runs.size()) != text.size())
        return ShareSubmission::plainTextToHtml(text);
    QString out;
    qsizetype lineStart = 0;
    bool first = true;
    // Runs one step past the last unit so that the final line, which has no line break after it,
    // is written too.
    for (qsizetype k = 0; k <= text.size(); ++k) {
        if (k < text.size() && text.at(k) != QLatin1Char('\n'))
            continue;
        const QString line = lineToHtml(lineStart, k);
        // The first line stays bare and later ones get a div, so "a\n\nb" becomes
        // a<div><br></div><div>b</div>. The br stands in for a blank line's content.
        if (first)
            out += line;
        else
            out += line.isEmpty() ? QStringLiteral("<div><br></div>") : QStringLiteral("<div>") + line + QStringLiteral("</div>");
        first = false;
        lineStart = k + 1;
    }
    return out;
}

} // namespace ferrolyn
