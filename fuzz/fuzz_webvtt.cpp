// Caption files from the video library. The first byte picks the mode:
//   even  the rest is a caption file, read as it is: every cue starts at or
//         after zero and ends at or after its start, holds no carriage
//         return, and the text shown at a cue's start holds that cue's text;
//   odd   the rest becomes cues (a timing pair and a text from each line),
//         written as a caption file with CRLF or LF line ends and read
//         back: every cue comes back, in order, with its times and its text.

#include "features/hover_video/webvtt.h"

#include <QStringList>

#include <charconv>
#include <cstdint>
#include <cstdlib>

using namespace ferrolyn;

namespace fuzz_webvtt_detail {

// "hh:mm:ss.ttt", the hours left out when zero unless `withHours`.
QString timestamp(std::int64_t ms, bool withHours)
{
    char text[32];
    char* p = text;
    const auto digits = [&p](std::int64_t value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            p[i] = char('0' + value % 10);
        p += width;
    };
    if (const std::int64_t h = ms / 3600000; withHours || h > 0) {
        if (h < 10)
            *p++ = '0';
        p = std::to_chars(p, text + 20, h).ptr;
        *p++ = ':';
    }
    digits(ms / 60000 % 60, 2);
    *p++ = ':';
    digits(ms / 1000 % 60, 2);
    *p++ = '.';
    digits(ms % 1000, 3);
    return QString::fromLatin1(text, p - text);
}

// Text as a caption line writes it: markup characters escaped, no line break.
QString escaped(QString text)
{
    text.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    text.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    text.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return text;
}

void readAsItIs(const QByteArray& bytes)
{
    const std::vector<WebVttCue> cues = parseWebVtt(bytes);
    for (const WebVttCue& cue : cues) {
        if (cue.startMs < 0 || cue.endMs < cue.startMs || cue.text.contains(QLatin1Char('\r')))
            std::abort();
        if (cue.endMs > cue.startMs && !cue.text.isEmpty()
            && !webVttTextAt(cues, cue.startMs).split(QLatin1Char('\n')).contains(cue.text.split(QLatin1Char('\n')).first()))
            std::abort();
        if (!webVttTextAt(cues, cue.endMs).isEmpty() && cues.size() == 1)
            std::abort(); // the end is exclusive
    }
}

void roundTrip(const QByteArray& bytes, bool crlf)
{
    std::vector<WebVttCue> written;
    const QString eol = crlf ? QStringLiteral("\r\n") : QStringLiteral("\n");
    QString file = QStringLiteral("WEBVTT") + eol + eol;
    for (const QByteArray& line : bytes.split('\n')) {
        if (line.size() < 4 || written.size() >= 64)
            continue;
        const auto u = [&](int i) { return std::int64_t(std::uint8_t(line[i])); };
        const std::int64_t start = (u(0) << 16 | u(1) << 8) * 7;
        const std::int64_t end = start + u(2) * 997 + u(3);
        // Lines of the text: not blank (a blank line ends a cue), white space kept inside.
        QStringList textLines;
        for (const QString& piece : QString::fromUtf8(line.mid(4)).split(QLatin1Char('|'))) {
            QString clean = piece;
            clean.remove(QLatin1Char('\r'));
            if (!clean.trimmed().isEmpty())
                textLines << clean;
        }
        if (textLines.isEmpty())
            textLines << QStringLiteral("-");
        written.push_back(WebVttCue{start, end, textLines.join(QLatin1Char('\n'))});
        if (u(3) & 1)
            file += QStringLiteral("cue-%1").arg(written.size()) + eol; // an identifier line
        file += timestamp(start, u(3) & 2) + QStringLiteral(" --> ") + timestamp(end, u(3) & 4);
        if (u(3) & 8)
            file += QStringLiteral(" align:start position:10%");
        file += eol;
        for (const QString& t : textLines)
            file += escaped(t) + eol;
        file += eol;
    }
    if (parseWebVtt(file.toUtf8()) != written)
        std::abort();
}

} // namespace fuzz_webvtt_detail

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 16384)
        return -1;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    if (data[0] & 1)
        fuzz_webvtt_detail::roundTrip(rest, data[0] & 2);
    else
        fuzz_webvtt_detail::readAsItIs(rest);
    return 0;
}
