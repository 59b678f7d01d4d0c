// Opening the encrypted, compressed product catalogue at sign-in, for 50,000
// rows of the local backend's seed catalogue: hex -> AES-256-CBC (zero IV) ->
// base64 -> zlib -> catalogue rows.
//
//   BM_OpenCatalogue            openCatalogue, the whole open as sign-in runs it
//                               (over the download's UTF-8 hex)
//   BM_ReadCatalogueRows        ProductRows::read of the inflated JSON, its last step
//   BM_DecryptCatalogue         hex + AES-256-CBC into plain bytes (GB/s of ciphertext)
//                               from the UTF-8 hex, as sign-in runs it; from 1 MiB
//                               of ciphertext on a second thread helps (not when
//                               the process is pinned to one processor)
//   BM_DecryptCatalogueUtf16Hex the same from the hex as QString, one thread
//   BM_HexDecodeCatalogue       the hex step from QString alone (hexToBytes)
//   BM_OpensslAesCbcDecrypt1MiB EVP AES-256-CBC over 1 MiB blocks in place, as
//                               `openssl speed -evp aes-256-cbc -decrypt` does:
//                               the anchor of the one above
//   BM_DecryptCataloguePrefix   BM_DecryptCatalogue over a ciphertext of the
//                               first N KiB: at 64 the hex and the output stay in
//                               the level-2 cache
//   BM_StreamCatalogueHex       the memory traffic of BM_DecryptCatalogue alone
//                               (reads the UTF-8 hex, writes half as many bytes,
//                               decodes nothing): the floor it cannot pass, which
//                               falls when other processes take the shared
//                               level-3 cache
//   BM_InflateAndParseCatalogue decompressData: base64 + zlib + the JSON parse
//                               into Json (the fallback path)
//   BM_ParseCatalogueJson       that JSON parse alone, with the same parser

#include "catalogue_fixture.h"
#include "core/encryption/crypto_routines.h"
#include "core/utils/fast_json.h"
#include "core/utils/page_buffer.h"
#include "features/auth_onboarding/catalogue_pipeline.h"
#include "seed/seed_data.h"

#include <benchmark/benchmark.h>

#include <openssl/evp.h>

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

using namespace ferrolyn;

namespace catalogue_decrypt_bench {

const QString kKey = bench::kCatalogueKey;
constexpr int kRows = 50000;

struct Payload {
    QByteArray json;
    QString base64;
    QString cipherHex;
    QByteArray cipherHexUtf8; // as the download holds it
    qsizetype cipherBytes = 0;
};

const Payload& payload()
{
    static const Payload p = [] {
        Payload made;
        const std::string text = devbackend::catalogueRows(kRows, /*seed=*/7).dump();
        made.json = QByteArray(text.data(), static_cast<qsizetype>(text.size()));
        made.base64 = QString::fromLatin1(bench::zlibCompress(made.json).toBase64());
        made.cipherHex = encryptDataZeroIv(made.base64, kKey);
        made.cipherHexUtf8 = made.cipherHex.toUtf8();
        made.cipherBytes = made.cipherHex.size() / 2;
        return made;
    }();
    return p;
}

void countJsonBytes(benchmark::State& state)
{
    state.counters["json_MiB"] = static_cast<double>(payload().json.size()) / (1 << 20);
}

void BM_OpenCatalogue(benchmark::State& state)
{
    const Payload& p = payload();
    for (auto _ : state) {
        OpenedCatalogue opened = openCatalogue(QByteArrayView(p.cipherHexUtf8), kKey, CatalogueForm::normalised);
        if (opened.rows->size() != kRows || opened.mapping.size() != kRows)
            state.SkipWithError("wrong row or mapping count");
        benchmark::DoNotOptimize(opened);
    }
    state.counters["rows"] = kRows;
    countJsonBytes(state);
}

void BM_ReadCatalogueRows(benchmark::State& state)
{
    const Payload& p = payload();
    for (auto _ : state) {
        auto rows = ProductRows::read(p.json.cbegin(), p.json.cend(), /*normalise=*/true);
        if (!rows || rows->size() != kRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * p.json.size());
    countJsonBytes(state);
}

// Times `decrypt` (payload -> plain bytes) over the whole ciphertext.
template <typename Decrypt>
void timeDecrypt(benchmark::State& state, const Decrypt& decrypt)
{
    const Payload& p = payload();
    for (auto _ : state) {
        QByteArray plain = decrypt(p);
        if (plain.size() != p.base64.size())
            state.SkipWithError("wrong plain size");
        benchmark::DoNotOptimize(plain);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * p.cipherBytes);
    state.counters["cipher_MiB"] = static_cast<double>(p.cipherBytes) / (1 << 20);
}

void BM_DecryptCatalogue(benchmark::State& state)
{
    timeDecrypt(state, [](const Payload& p) {
        return crypto_detail::decryptZeroIvBytes(QByteArrayView(p.cipherHexUtf8), kKey);
    });
}

void BM_DecryptCatalogueUtf16Hex(benchmark::State& state)
{
    timeDecrypt(state,
                [](const Payload& p) { return crypto_detail::decryptZeroIvBytes(QStringView(p.cipherHex), kKey); });
}

void BM_HexDecodeCatalogue(benchmark::State& state)
{
    const Payload& p = payload();
    for (auto _ : state) {
        QByteArray bytes = hexToBytes(p.cipherHex);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * p.cipherBytes);
}

void BM_OpensslAesCbcDecrypt1MiB(benchmark::State& state)
{
    constexpr int kBlockBytes = 1 << 20;
    std::vector<unsigned char> buffer(kBlockBytes, 0x5a);
    const std::vector<unsigned char> key(32, 7);
    const std::vector<unsigned char> iv(16, 0);
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key.data(), iv.data()) != 1) {
        state.SkipWithError("no AES-256-CBC");
        return;
    }
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    for (auto _ : state) {
        int n = 0;
        if (EVP_DecryptUpdate(ctx.get(), buffer.data(), &n, buffer.data(), kBlockBytes) != 1 || n != kBlockBytes)
            state.SkipWithError("decrypt failed");
        benchmark::DoNotOptimize(buffer.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kBlockBytes);
}

// The UTF-8 hex of the catalogue's first `kib` KiB of ciphertext (its last
// block the padding), made once per size.
const QByteArray& prefixHex(qsizetype kib)
{
    static std::map<qsizetype, QByteArray> made;
    auto it = made.find(kib);
    if (it == made.end())
        it = made.emplace(kib, encryptDataZeroIv(payload().base64.left(kib * 1024 - 1), kKey).toUtf8()).first;
    return it->second;
}

void BM_DecryptCataloguePrefix(benchmark::State& state)
{
    const QByteArray& hex = prefixHex(state.range(0));
    const qsizetype cipherBytes = hex.size() / 2;
    for (auto _ : state) {
        QByteArray plain = crypto_detail::decryptZeroIvBytes(QByteArrayView(hex), kKey);
        if (plain.size() != cipherBytes - 1)
            state.SkipWithError("wrong plain size");
        benchmark::DoNotOptimize(plain);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * cipherBytes);
}

void BM_StreamCatalogueHex(benchmark::State& state)
{
    const Payload& p = payload();
    const char* hex = p.cipherHexUtf8.constData();
    for (auto _ : state) {
        QByteArray out(p.cipherBytes, Qt::Uninitialized);
        char* dst = out.data();
        for (qsizetype i = 0; i + 8 <= p.cipherBytes; i += 8) {
            std::uint64_t a, b;
            std::memcpy(&a, hex + 2 * i, 8);
            std::memcpy(&b, hex + 2 * i + 8, 8);
            a ^= b;
            std::memcpy(dst + i, &a, 8);
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * p.cipherBytes);
}

void BM_InflateAndParseCatalogue(benchmark::State& state)
{
    const Payload& p = payload();
    for (auto _ : state) {
        DecompressedData value = decompressData(p.base64);
        if (std::get<Json>(value).size() != kRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(value);
    }
    countJsonBytes(state);
}

void BM_ParseCatalogueJson(benchmark::State& state)
{
    const Payload& p = payload();
    for (auto _ : state) {
        Json value = parseJsonDocument(p.json.cbegin(), p.json.cend());
        if (value.size() != kRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(value);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * p.json.size());
    countJsonBytes(state);
}

} // namespace catalogue_decrypt_bench

using namespace catalogue_decrypt_bench;
// Real time where the decrypt takes a second thread.
BENCHMARK(BM_OpenCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReadCatalogueRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecryptCatalogue)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DecryptCatalogueUtf16Hex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HexDecodeCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpensslAesCbcDecrypt1MiB)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_DecryptCataloguePrefix)->Arg(64)->Arg(1024)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(BM_StreamCatalogueHex)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InflateAndParseCatalogue)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ParseCatalogueJson)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
