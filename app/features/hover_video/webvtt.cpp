#include "features/hover_video/webvtt.h"

#include <QRegularExpression>
#include <QStringList>

#include <optional>

namespace ferrolyn {

namespace {

// "hh:mm:ss.ttt" or "mm:ss.ttt".
std::optional<std::int64_t> parseTimestamp(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(?:(\\d{1,}):)?([0-5]\\d):([0-5]\\d)\\.(\\d{3})$"));
    const auto m = pattern.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = true;
    const std::int64_t hours = m.captured(1).isEmpty() ? 0 : m.captured(1).toLongLong(&ok);
    if (!ok || hours > 1000000)
        return std::nullopt;
    return ((hours * 60 + m.captured(2).toInt()) * 60 + m.captured(3).toInt()) * 1000 + m.captured(4).toInt();
}

QString cueText(const QStringList& lines)
{
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    QStringList out;
    for (QString line : lines) {
        line.remove(tags);
        line.replace(QLatin1String("&lt;"), QLatin1String("<"));
        line.replace(QLatin1String("&gt;"), QLatin1String(">"));
        line.replace(QLatin1String("&nbsp;"), QString(QChar(0xA0)));
        line.replace(QLatin1String("&lrm;"), QString(QChar(0x200E)));
        line.replace(QLatin1String("&rlm;"), QString(QChar(0x200F)));
        line.replace(QLatin1String("&amp;"), QLatin1String("&"));
        out.push_back(line);
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

std::vector<WebVttCue> parseWebVtt(const QByteArray& data)
{
    std::vector<WebVttCue> cues;
    QString text = QString::fromUtf8(data);
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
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
        qsizetype timing = block.first().contains(QLatin1String("-->")) ? 0 : 1;
        if (timing >= block.size() || !block[timing].contains(QLatin1String("-->")))
            continue;
        const QString timingLine = block[timing];
        const qsizetype arrow = timingLine.indexOf(QLatin1String("-->"));
        const QString startText = timingLine.left(arrow).trimmed();
        QString endText = timingLine.mid(arrow + 3).trimmed();
        // Cue settings follow the end time.
        if (const qsizetype blank = endText.indexOf(QRegularExpression(QStringLiteral("\\s"))); blank >= 0)
            endText = endText.left(blank);
        const auto start = parseTimestamp(startText);
        const auto end = parseTimestamp(endText);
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
        if (positionMs >= cue.startMs && positionMs < cue.endMs && !cue.text.isEmpty())
            shown.push_back(cue.text);
    }
    return shown.join(QLatin1Char('\n'));
}

} // namespace ferrolyn
