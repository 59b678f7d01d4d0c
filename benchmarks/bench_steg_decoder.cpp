// Reading a key-bundle carrier: the marker search and character decoding over
// pictures of growing size (the bundle near the start, as the writer puts it).

#include "features/app_bootup/steg_decoder.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

namespace {

QByteArray carrier(int pixels, bool withPayload)
{
    QByteArray rgba(qsizetype(pixels) * 4, '\0');
    for (qsizetype i = 0; i < rgba.size(); ++i)
        rgba[i] = static_cast<char>(i % 4 == 3 ? 255 : (i * 131) & 0xFE);
    if (withPayload)
        ferrolyn::StegDecoder::encodeIntoRgba(rgba, QString(600, QLatin1Char('k')));
    return rgba;
}

void BM_DecodeWithMarker(benchmark::State& state)
{
    const QByteArray rgba = carrier(int(state.range(0)), true);
    for (auto _ : state)
        benchmark::DoNotOptimize(ferrolyn::StegDecoder::decodeFromRgba(rgba));
    state.SetBytesProcessed(state.iterations() * rgba.size());
}

// No marker anywhere: the whole picture is read.
void BM_DecodeWithoutMarker(benchmark::State& state)
{
    const QByteArray rgba = carrier(int(state.range(0)), false);
    for (auto _ : state)
        benchmark::DoNotOptimize(ferrolyn::StegDecoder::decodeFromRgba(rgba));
    state.SetBytesProcessed(state.iterations() * rgba.size());
}

} // namespace

BENCHMARK(BM_DecodeWithMarker)->Arg(256 * 256)->Arg(1024 * 1024)->Arg(2048 * 2048)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeWithoutMarker)->Arg(256 * 256)->Arg(1024 * 1024)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
