// A library video of 4 GiB sent as the upload controller sends it: through
// the resumable upload, from a stream that generates its blocks (nothing on
// disk), to a tus endpoint that confirms each chunk. Reports the growth of
// the resident peak, which must stay near one chunk, not near the file.

#include "features/admin/video/admin_video_upload.h"

#include "process_memory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <benchmark/benchmark.h>

using namespace ferrolyn;

namespace bench_admin_video_upload_detail {

// The bytes of a file read block by block: a fresh block each time, as a disk read makes.
class GeneratedVideoStream final : public ByteBlockStream {
public:
    GeneratedVideoStream(qint64 size, qsizetype block) : m_left(size), m_block(block) {}
    QCoro::Task<std::optional<QByteArray>> next() override
    {
        if (m_left <= 0)
            co_return std::nullopt;
        const qsizetype n = qsizetype(std::min<qint64>(m_left, m_block));
        m_left -= n;
        QByteArray bytes(n, char(m_left & 0x7f));
        co_return bytes;
    }

private:
    qint64 m_left;
    qsizetype m_block;
};

// A tus endpoint that keeps nothing: the create answers a location, every
// PATCH confirms its offset plus its length.
class DiscardingTusTransport final : public SupabaseHttpTransport {
public:
    QCoro::Task<SupabaseHttpResponse> send(SupabaseHttpRequest request) override
    {
        SupabaseHttpResponse response;
        if (request.method == "POST") {
            response.status = 201;
            response.headers.append(qMakePair(QByteArray("Location"), QByteArray("https://storage.bench/storage/v1/upload/resumable/up-1")));
            co_return response;
        }
        qint64 offset = 0;
        for (const auto& header : request.headers)
            if (header.first.compare("Upload-Offset", Qt::CaseInsensitive) == 0)
                offset = header.second.toLongLong();
        response.status = 204;
        response.headers.append(qMakePair(QByteArray("Upload-Offset"), QByteArray::number(offset + request.body.size())));
        response.headers.append(qMakePair(QByteArray("Tus-Resumable"), QByteArray("1.0.0")));
        co_return response;
    }
};

template <typename T>
T runToEnd(QCoro::Task<T> task)
{
    std::optional<T> value;
    std::exception_ptr failure;
    bool done = false;
    auto drive = [&]() -> QCoro::Task<void> {
        try {
            value = co_await task;
        } catch (...) {
            failure = std::current_exception();
        }
        done = true;
    };
    auto driver = drive();
    QDeadlineTimer deadline(600'000);
    while (!done && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (failure)
        std::rethrow_exception(failure);
    return *value;
}

} // namespace bench_admin_video_upload_detail

namespace bavu = bench_admin_video_upload_detail;

static void BM_ResumableVideoUploadMemory(benchmark::State& state)
{
    const qint64 size = state.range(0) * 1024 * 1024;
    bavu::DiscardingTusTransport transport;
    ResumableUploadContext context;
    context.accessToken = QStringLiteral("bench-token");
    context.storageUrl = QStringLiteral("https://storage.bench/storage/v1");
    context.publicUrl = [](const QString& bucket, const QString& path) { return bucket + QLatin1Char('/') + path; };
    context.transport = &transport;
    long long peakGrowthKiB = 0;
    qint64 lastConfirmed = 0;
    for (auto _ : state) {
        bench::resetPeakRss();
        const long long before = bench::procStatusKiB("VmHWM");
        bavu::GeneratedVideoStream stream(size, 1024 * 1024);
        // The controller's own step: path, content type and progress as it sends them.
        const QString path = QStringLiteral("c1/videos/video-1.") + videoFileExtension(QStringLiteral("Plant tour.MP4"));
        const QString url = bavu::runToEnd(ResumableUploadService::upload(
            context, kVideoLibraryBucket, videoContentTypeFor(QStringLiteral("mp4")), size, path,
            [&lastConfirmed](qint64 confirmed, qint64) { lastConfirmed = confirmed; }, stream));
        benchmark::DoNotOptimize(url);
        peakGrowthKiB = std::max(peakGrowthKiB, bench::procStatusKiB("VmHWM") - before);
    }
    if (lastConfirmed != size)
        state.SkipWithError("the upload did not confirm every byte");
    state.SetBytesProcessed(state.iterations() * size);
    state.counters["peak_growth_MiB"] = double(peakGrowthKiB) / 1024.0;
    state.counters["chunk_MiB"] = double(ResumableUploadService::kChunkSize) / (1024.0 * 1024.0);
}
// 64 MiB and 4 GiB: the peak must not follow the size.
BENCHMARK(BM_ResumableVideoUploadMemory)->Arg(64)->Arg(4096)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
