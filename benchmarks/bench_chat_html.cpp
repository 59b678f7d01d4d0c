// Reading 64 KB of chat HTML: a long message of styled runs, line breaks and
// entities as the composer writes them, and hostile input of unclosed "<".

#include "features/chat/chat_rich_text.h"

#include <benchmark/benchmark.h>

namespace {

using namespace ferrolyn;

// Appends the piece until the text holds at least that many characters, then cuts it to the exact
// count, so the end may fall inside a tag or an entity.
QString realistic(qsizetype bytes)
{
    const QString piece = QStringLiteral(
        "Hi, can you confirm the <b>delivery date</b> for lines 3&amp;4?<br>We need the plates <i>cut to "
        "length</i> &lt;= 20 ft, <u><b>A36</b></u> only.<div>Thanks &#x1F44D;</div>");
    QString out;
    while (out.size() < bytes)
        out += piece;
    return out.left(bytes);
}

void BM_ParseChatHtml64k(benchmark::State& state)
{
    const QString html = realistic(64 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(parseChatHtml(html));
    // A QChar takes two bytes, so the 65,536 characters of one pass count as 131,072 bytes.
    state.SetBytesProcessed(state.iterations() * html.size() * 2);
}
BENCHMARK(BM_ParseChatHtml64k)->Unit(benchmark::kMillisecond);

void BM_ParseChatHtmlHostile64k(benchmark::State& state)
{
    // Two characters repeated 32,768 times give 65,536, the same length as the realistic text. No
    // ">" occurs, so none of the tags ever closes.
    const QString html = QString(QStringLiteral("<a")).repeated(32 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(parseChatHtml(html));
}
BENCHMARK(BM_ParseChatHtmlHostile64k)->Unit(benchmark::kMillisecond);

void BM_MessageSpan64k(benchmark::State& state)
{
    const QString html = realistic(64 * 1024);
    for (auto _ : state)
        benchmark::DoNotOptimize(chatMessageSpan(html));
}
BENCHMARK(BM_MessageSpan64k)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
