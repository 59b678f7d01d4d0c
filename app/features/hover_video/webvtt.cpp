/*
 * Turns caption bytes into timed cues and picks those for a playback position. parseWebVtt evens
 * out the line ends, checks the signature, skips the header and then walks block by block; a block
 * it cannot use is skipped and the walk goes on with the next. parseTimestamp reads the two times
 * of a block and cueText cleans its remaining lines. The cues stay in file order, unsorted and
 * possibly overlapping, which webVttTextAt allows for by testing each one.
 */
#include "features/hover_video/webvtt.h"

#include <QStringList>

#include <algorithm>
#include <optional>

namespace ferrolyn {

namespace {

// QChar::isDigit would also accept digits of other scripts, for which subtracting '0' gives wrong
// numbers.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

// "hh:mm:ss.ttt" or "mm:ss.ttt": hours of one digit or more, minutes and
// seconds of two below 60, three digits of milliseconds.
std::optional<std::int64_t> parseTimestamp(const QString& text)
{
    const qsizetype n = text.size();
    const QChar* c = text.constData();
    // The fixed tail "mm:ss.ttt".
    constexpr qsizetype kTail = 9;
    if (n < kTail)
        return std::nullopt;
    // The tail has a fixed width, so it is read from the end, and whatever stands before it must
    // be hours: in "01:02:03.004" the tail is "02:03.004" and the hours are "01".
    const QChar* tail = c + n - kTail;
    const auto two = [](const QChar* d) { return (d[0].unicode() - '0') * 10 + (d[1].unicode() - '0'); };
    if (!isAsciiDigit(tail[0]) || tail[0] > QLatin1Char('5') || !isAsciiDigit(tail[1]) || tail[2] != QLatin1Char(':')
        || !isAsciiDigit(tail[3]) || tail[3] > QLatin1Char('5') || !isAsciiDigit(tail[4]) || tail[5] != QLatin1Char('.')
        || !isAsciiDigit(tail[6]) || !isAsciiDigit(tail[7]) || !isAsciiDigit(tail[8]))
        return std::nullopt;
    std::int64_t hours = 0;
    if (n > kTail) {
        // Hours and their colon before the tail.
        const qsizetype digits = n - kTail - 1;
        if (digits < 1 || c[digits] != QLatin1Char(':'))
            return std::nullopt;
        for (qsizetype i = 0; i < digits; ++i) {
            if (!isAsciiDigit(c[i]))
                return std::nullopt;
            hours = hours * 10 + (c[i].unicode() - '0');
            // Checked at each digit, so a long run of digits is refused before the 64-bit value
            // can overflow.
            if (hours > 1000000)
                return std::nullopt;
        }
    }
    const int millis = (tail[6].unicode() - '0') * 100 + two(tail + 7);
    // "01:02:03.004" gives ((1 * 60 + 2) * 60 + 3) * 1000 + 4 = 3723004.
    return ((hours * 60 + two(tail)) * 60 + two(tail + 3)) * 1000 + millis;
}

QString cueText(const QStringList& lines)
{
    QStringList out;
    out.reserve(lines.size());
    for (QString line : lines) {
        // Tags: each '<' up to the next '>'; a '<' no '>' follows stays.
        if (qsizetype open = line.indexOf(QLatin1Char('<')); open >= 0) {
            QString kept;
            kept.reserve(line.size());
            qsizetype from = 0;
            // In "1 < 2" the '<' has no '>' after it, so the loop ends with `from` still 0 and the
            // line is copied whole.
            while (open >= 0) {
                const qsizetype close = line.indexOf(QLatin1Char('>'), open + 1);
                if (close < 0)
                    break;
                kept.append(QStringView(line).sliced(from, open - from));
                from = close + 1;
                open = line.indexOf(QLatin1Char('<'), from);
            }
            kept.append(QStringView(line).sliced(from));
            line = std::move(kept);
        }
        // Entities are decoded after the tags are gone, so an escaped "&lt;" becomes a '<' that
        // shows as text instead of opening a tag.
        if (line.contains(QLatin1Char('&'))) {
            line.replace(QLatin1String("&lt;"), QLatin1String("<"));
            line.replace(QLatin1String("&gt;"), QLatin1String(">"));
            line.replace(QLatin1String("&nbsp;"), QString(QChar(0xA0)));
            line.replace(QLatin1String("&lrm;"), QString(QChar(0x200E)));
            line.replace(QLatin1String("&rlm;"), QString(QChar(0x200F)));
            // This one comes last so that "&amp;lt;" ends as "&lt;"; decoded first, it would go on
            // to become "<".
            line.replace(QLatin1String("&amp;"), QLatin1String("&"));
        }
        out.push_back(std::move(line));
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

std::vector<WebVttCue> parseWebVtt(const QByteArray& data)
{
    std::vector<WebVttCue> cues;
    QString text = QString::fromUtf8(data);
    // A byte order mark left at the front would make the signature test fail.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    // Pairs go first; replacing the lone '\r' first would turn each "\r\n" into two line ends, and
    // the blank line between them would split blocks.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.isEmpty())
        return cues;
    const QString& signature = lines.first();
    if (!signature.startsWith(QLatin1String("WEBVTT"))
        || (signature.size() > 6 && signature[6] != QLatin1Char(' ') && signature[6] != QLatin1Char('\t')))
        return cues;

    qsizetype i = 1;
    // Header lines up to the first blank one.
    while (i < lines.size() && !lines[i].trimmed().isEmpty())
        ++i;
    while (i < lines.size()) {
        // One block: lines up to a blank line.
        QStringList block;
        while (i < lines.size() && lines[i].trimmed().isEmpty())
            ++i;
        while (i < lines.size() && !lines[i].trimmed().isEmpty())
            block.push_back(lines[i++]);
        if (block.isEmpty())
            break;
        if (block.first().startsWith(QLatin1String("NOTE")) || block.first().startsWith(QLatin1String("STYLE"))
            || block.first().startsWith(QLatin1String("REGION")))
            continue;
        // The first line may be a cue identifier, with the timing on the second; a lone line
        // without an arrow then fails the size test.
        qsizetype timing = block.first().contains(QLatin1String("-->")) ? 0 : 1;
        if (timing >= block.size() || !block[timing].contains(QLatin1String("-->")))
            continue;
        const QString timingLine = block[timing];
        const qsizetype arrow = timingLine.indexOf(QLatin1String("-->"));
        const QString startText = timingLine.left(arrow).trimmed();
        QString endText = timingLine.mid(arrow + 3).trimmed();
        // Cue settings follow the end time after an ASCII blank (a no-break or
        // other Unicode space does not end it).
        const auto blank = std::find_if(endText.cbegin(), endText.cend(), [](QChar ch) {
            const char16_t u = ch.unicode();
            return u == ' ' || (u >= '\t' && u <= '\r');
        });
        endText.truncate(blank - endText.cbegin());
        const auto start = parseTimestamp(startText);
        const auto end = parseTimestamp(endText);
        // Equal times pass, though such a cue is never shown because its end is exclusive.
        if (!start || !end || *end < *start)
            continue;
        cues.push_back(WebVttCue{*start, *end, cueText(block.mid(timing + 1))});
    }
    return cues;
}

QString webVttTextAt(const std::vector<WebVttCue>& cues, std::int64_t positionMs)
{
    QStringList shown;
    for (const auto& cue : cues) {
        // With cues at 1000-3000 and 2000-4000, position 2500 shows both and 3000 only the second.
        // A cue without text is left out, as it would add an empty line.
        if (positionMs >= cue.startMs && positionMs < cue.endMs && !cue.text.isEmpty())
            shown.push_back(cue.text);
    }
    return shown.join(QLatin1Char('\n'));
}

} // namespace ferrolyn
