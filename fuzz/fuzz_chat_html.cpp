// Chat message text from other users: the rich-text subset and the older
// whole-message markers. Besides surviving, runs written back as HTML read
// back as the same runs, no two neighbouring runs share their styles, no run
// is empty, the runs a bubble paints hold no control or bidirectional
// character (other than LF and tab), and the whole-message markers read back
// what they wrote.

#include "features/chat/chat_rich_text.h"

#include <QList>

#include <cstdint>
#include <cstdlib>

using namespace ferrolyn;

namespace fuzz_chat_html_detail {

bool droppedControl(char32_t u)
{
    if (u == '\n' || u == '\t')
        return false;
    return u < 0x20 || (u >= 0x7F && u < 0xA0) || u == 0x061C || u == 0x200E || u == 0x200F
           || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069);
}

void checkRuns(const std::vector<ChatTextRun>& runs)
{
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].text.isEmpty())
            std::abort();
        if (i > 0 && runs[i - 1].bold == runs[i].bold && runs[i - 1].italic == runs[i].italic
            && runs[i - 1].underline == runs[i].underline)
            std::abort();
    }
}

} // namespace fuzz_chat_html_detail

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    namespace d = fuzz_chat_html_detail;
    if (size < 1 || size > 8192)
        return -1;
    const std::uint8_t flags = data[0];
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    const std::vector<ChatTextRun> runs = parseChatHtml(text);
    d::checkRuns(runs);
    if (parseChatHtml(chatRunsToHtml(runs)) != runs)
        std::abort();

    for (const ChatTextRun& run : chatMessageSpan(text)) {
        if (run.text.isEmpty())
            std::abort();
        for (const char32_t u : run.text.toUcs4())
            if (d::droppedControl(u))
                std::abort();
    }
    for (const char32_t u : stripChatControlChars(text).toUcs4())
        if (d::droppedControl(u))
            std::abort();

    // A body without markers of its own keeps its styles through the markers.
    if (!text.contains(QChar(0x0001))) {
        const bool bold = flags & 1, italic = flags & 2, underline = flags & 4;
        const ChatFormattedText read = parseChatFormatting(applyChatFormatting(text, bold, italic, underline));
        if (read != ChatFormattedText{text, bold, italic, underline})
            std::abort();
    }
    return 0;
}
