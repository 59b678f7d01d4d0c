// The tenant key image built from the shipped template and read back (the
// build itself proves the image by reading it back once more).

#include "features/admin/companies/tenant_key_image.h"
#include "features/app_bootup/decryption_entity.h"
#include "features/app_bootup/steg_decoder.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

using namespace ferrolyn;

namespace {

void BM_TenantKeyImageBuildAndRead(benchmark::State& state)
{
    const QByteArray templatePng = loadTenantKeyTemplate();
    qint64 bytes = 0;
    for (auto _ : state) {
        const Vozov5Payload out = TenantVozov5Builder::buildSync(QStringLiteral("tenant-security-secret-0123456789"), templatePng);
        const DecryptionEntity entity = DecryptionEntity::fromJson(StegDecoder::parseJsonPayload(StegDecoder::decodeImageBytes(out.png)));
        benchmark::DoNotOptimize(entity.security_token);
        bytes = out.png.size();
    }
    state.counters["png_bytes"] = double(bytes);
}
BENCHMARK(BM_TenantKeyImageBuildAndRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
