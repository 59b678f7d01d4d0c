// The whole catalogue download pipeline as the sign-in runs it on the thread
// pool: hex -> AES-256-CBC -> base64 -> zlib -> JSON rows -> row normaliser
// -> product id mapping, for 50,000 rows of the seed catalogue. Reports the time, the page
// faults of one open, the peak resident memory the pipeline adds (VmHWM after resetting it,
// minus VmRSS before) and the resident memory the loaded catalogue keeps (VmRSS with
// the catalogue held, after handing freed heap back, minus VmRSS before).

#include "catalogue_fixture.h"
#include "process_memory.h"
#include "core/encryption/crypto_routines.h"
#include "core/utils/fast_json.h"
#include "core/utils/page_buffer.h"
#include "features/auth_onboarding/catalogue_pipeline.h"
#include "seed/seed_data.h"

#include <benchmark/benchmark.h>

#include <optional>

#include <malloc.h>
#include <sys/resource.h>

using namespace ferrolyn;

namespace {

constexpr int kRows = 50000;

// Page faults of this process so far (minor: memory touched the first time).
long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

const std::string& catalogueText()
{
    static const std::string text = devbackend::catalogueRows(kRows, /*seed=*/7).dump();
    return text;
}

const QString& sealedCatalogue()
{
    static const QString hex =
        bench::sealCatalogue(QByteArray(catalogueText().data(), static_cast<qsizetype>(catalogueText().size())));
    return hex;
}

// The same hex as the download's UTF-8 bytes, as sign-in opens it.
const QByteArray& sealedCatalogueUtf8()
{
    static const QByteArray utf8 = sealedCatalogue().toUtf8();
    return utf8;
}

void BM_CataloguePipeline(benchmark::State& state)
{
    const QString& hex = sealedCatalogue();
    double peakDeltaKiB = 0;
    double retainedKiB = 0;
    bool peakMeasured = true;
    long faults = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const long long rssBefore = bench::procStatusKiB("VmRSS");
        peakMeasured = peakMeasured && bench::resetPeakRss() && rssBefore >= 0;
        const long faultsBefore = minorFaults();
        state.ResumeTiming();

        OpenedCatalogue opened =
            openCatalogue(QByteArrayView(sealedCatalogueUtf8()), bench::kCatalogueKey, CatalogueForm::normalised);
        benchmark::DoNotOptimize(opened);

        state.PauseTiming();
        faults = std::max(faults, minorFaults() - faultsBefore);
        if (opened.rows->size() != kRows || opened.mapping.size() != kRows)
            state.SkipWithError("wrong row or mapping count");
        const long long peak = bench::procStatusKiB("VmHWM");
        if (peakMeasured && peak >= 0)
            peakDeltaKiB = std::max(peakDeltaKiB, static_cast<double>(peak - rssBefore));
        malloc_trim(0);
        const long long held = bench::procStatusKiB("VmRSS");
        if (held >= 0 && rssBefore >= 0)
            retainedKiB = std::max(retainedKiB, static_cast<double>(held - rssBefore));
        opened = {};
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
    state.counters["input_chars"] = static_cast<double>(hex.size());
    state.counters["page_faults"] = static_cast<double>(faults);
    state.counters["catalogue_rss_MiB"] = retainedKiB / 1024.0;
    if (peakMeasured)
        state.counters["peak_rss_delta_MiB"] = peakDeltaKiB / 1024.0;
    else
        state.SetLabel("peak RSS not measurable (no /proc/self/clear_refs)");
}

// The same chain without the normaliser and the mapping: the difference to
// the one above is their share.
void BM_CataloguePipelineRawRows(benchmark::State& state)
{
    const QByteArray& hex = sealedCatalogueUtf8();
    for (auto _ : state) {
        OpenedCatalogue opened = openCatalogue(QByteArrayView(hex), bench::kCatalogueKey, CatalogueForm::raw);
        benchmark::DoNotOptimize(opened);
    }
    state.counters["rows"] = kRows;
}

// The JSON step alone on the decompressed text: nlohmann's parser (0), the
// quick reader into Json (1), and the catalogue reader straight into the
// compact rows with the normaliser (2) and without it (3). Reports the resident memory each
// result keeps.
void BM_CatalogueJson(benchmark::State& state)
{
    const std::string& text = catalogueText();
    const int form = static_cast<int>(state.range(0));
    double retainedKiB = 0;
    for (auto _ : state) {
        state.PauseTiming();
        malloc_trim(0);
        const long long rssBefore = bench::procStatusKiB("VmRSS");
        state.ResumeTiming();
        std::optional<Json> rows;
        std::optional<ProductRows> compact;
        if (form >= 2)
            compact = ProductRows::read(text.data(), text.data() + text.size(), form == 2);
        else
            rows = form == 1 ? parseJsonDocument(text.data(), text.data() + text.size())
                             : Json::parse(text.begin(), text.end(), nullptr, false);
        state.PauseTiming();
        if ((form >= 2 ? (compact ? compact->size() : 0) : rows->size()) != std::size_t(kRows))
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(rows);
        benchmark::DoNotOptimize(compact);
        malloc_trim(0);
        const long long held = bench::procStatusKiB("VmRSS");
        if (held >= 0 && rssBefore >= 0)
            retainedKiB = std::max(retainedKiB, static_cast<double>(held - rssBefore));
        rows.reset();
        compact.reset();
        state.ResumeTiming();
    }
    static const char* const labels[] = {"nlohmann", "quick reader", "catalogue rows", "catalogue rows, raw"};
    state.SetLabel(labels[form]);
    state.counters["json_MiB"] = static_cast<double>(text.size()) / (1 << 20);
    state.counters["kept_rss_MiB"] = retainedKiB / 1024.0;
}

// The steps before the JSON as the open runs them: hex -> AES-256-CBC into
// bytes (0), then base64 from those bytes -> zlib into fresh pages (1).
void BM_CatalogueUnseal(benchmark::State& state)
{
    const QString& hex = sealedCatalogue();
    const QByteArray plain = crypto_detail::decryptZeroIvBytes(hex, bench::kCatalogueKey);
    for (auto _ : state) {
        if (state.range(0) == 0)
            benchmark::DoNotOptimize(
                crypto_detail::decryptZeroIvBytes(QByteArrayView(sealedCatalogueUtf8()), bench::kCatalogueKey));
        else
            benchmark::DoNotOptimize(crypto_detail::inflateTextToPages(QByteArrayView(plain), kMaxDecompressedBytes));
    }
    state.SetLabel(state.range(0) == 0 ? "hex + AES" : "base64 + zlib");
}

// The product id mapping over the read rows.
void BM_CatalogueMapping(benchmark::State& state)
{
    const std::string& text = catalogueText();
    const auto rows =
        std::make_shared<const ProductRows>(*ProductRows::read(text.data(), text.data() + text.size(), true));
    for (auto _ : state)
        benchmark::DoNotOptimize(productMappingFromList(rows));
}

} // namespace

// Real time where a second thread helps to decrypt a long ciphertext.
BENCHMARK(BM_CatalogueUnseal)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CatalogueMapping)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CatalogueJson)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_CataloguePipeline)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_CataloguePipelineRawRows)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

BENCHMARK_MAIN();
