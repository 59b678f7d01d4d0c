// Opening the encrypted, compressed product catalogue at sign-in: hex ->
// AES-256-CBC (zero IV) -> base64 -> zlib -> JSON, for 50,000 product rows.

#include "core/encryption/crypto_routines.h"

#include <benchmark/benchmark.h>

#include <QByteArray>
#include <QString>

#include <zlib.h>

#include <stdexcept>

using namespace ferrolyn;

namespace {

const QString kKey = QStringLiteral("bench-catalogue-key");
constexpr int kRows = 50000;

QByteArray catalogueJson()
{
    Json rows = Json::array();
    for (int i = 0; i < kRows; ++i) {
        const QString sku = QStringLiteral("A36-PL-%1").arg(i);
        const QString name = QStringLiteral("Plate A36 hot-rolled %1 x %2").arg(i % 97).arg(i % 13);
        rows.push_back({{"id", i},
                        {"sku", toStd(sku)},
                        {"name", toStd(name)},
                        {"grade", i % 3 == 0 ? "A36" : "A572-50"},
                        {"thickness_in", 0.25 + (i % 16) * 0.125},
                        {"price", 240.0 + (i % 1000) * 0.5},
                        {"in_stock", i % 5 != 0},
                        {"tags", Json::array({"plate", i % 2 ? "cut-to-size" : "mill"})}});
    }
    const std::string text = rows.dump();
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

QByteArray zlibCompress(const QByteArray& plain)
{
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    QByteArray out(static_cast<qsizetype>(size), Qt::Uninitialized);
    if (compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(plain.constData()),
                  static_cast<uLong>(plain.size()), 6) != Z_OK)
        throw std::runtime_error("compress2 failed");
    out.truncate(static_cast<qsizetype>(size));
    return out;
}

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
        const QByteArray json = catalogueJson();
        made.json = json;
        made.jsonBytes = json.size();
        made.base64 = QString::fromLatin1(zlibCompress(json).toBase64());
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
