// Opening the encrypted, compressed product catalogue at sign-in: hex ->
// AES-256-CBC (zero IV) -> base64 -> zlib -> JSON, for 50,000 product rows.

#include "catalogue_fixture.h"
#include "core/encryption/crypto_routines.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

using namespace ferrolyn;

namespace {

const QString kKey = bench::kCatalogueKey;
constexpr int kRows = 50000;

struct Payload {
    QByteArray json;
    QString base64;
    QString cipherHex;
    qsizetype jsonBytes = 0;
};

const Payload& payload()
{
    static const Payload p = [] {
        Payload made;
        const QByteArray json = bench::catalogueJson(kRows);
        made.json = json;
        made.jsonBytes = json.size();
        made.base64 = QString::fromLatin1(bench::zlibCompress(json).toBase64());
        made.cipherHex = encryptDataZeroIv(made.base64, kKey);
        return made;
    }();
    return p;
}

void setCounters(benchmark::State& state, qsizetype inputChars)
{
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * inputChars);
    state.counters["input_chars"] = static_cast<double>(inputChars);
    state.counters["json_bytes"] = static_cast<double>(payload().jsonBytes);
}

void BM_OpenCatalogue(benchmark::State& state)
{
    const Payload& p = payload();
    for (auto _ : state) {
        const DecompressedData value = decompressData(decryptData(p.cipherHex, kKey));
        benchmark::DoNotOptimize(value);
        if (std::get<Json>(value).size() != kRows)
            state.SkipWithError("wrong row count");
    }
    setCounters(state, p.cipherHex.size());
}

void BM_DecryptCatalogue(benchmark::State& state)
{
    const Payload& p = payload();
    for (auto _ : state) {
        QString base64 = decryptData(p.cipherHex, kKey);
        benchmark::DoNotOptimize(base64);
    }
    setCounters(state, p.cipherHex.size());
}

void BM_DecompressCatalogue(benchmark::State& state)
{
    const Payload& p = payload();
    for (auto _ : state) {
        DecompressedData value = decompressData(p.base64);
        benchmark::DoNotOptimize(value);
    }
    setCounters(state, p.base64.size());
}

// Baseline: parsing the same JSON text alone, to show the share of the parse.
void BM_ParseCatalogueJsonOnly(benchmark::State& state)
{
    const Payload& p = payload();
    for (auto _ : state) {
        Json value = Json::parse(p.json.cbegin(), p.json.cend());
        benchmark::DoNotOptimize(value);
    }
    setCounters(state, p.json.size());
}

} // namespace

BENCHMARK(BM_OpenCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecompressCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCatalogueJsonOnly)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
