/*
 * Runs the resumable upload service against a scripted tus server on the loopback interface and
 * checks the requests it sends, the progress it reports and the errors it raises. An upload first
 * creates a session with a POST, then sends chunks by PATCH to the returned location, each at the
 * offset the server last confirmed. Retry waits run on a fake clock that drive() moves forward
 * while real socket events are processed. Each test builds its own clock, server and stream, so no
 * state passes between them.
 */
#include "core/services/file_storage_resumable_upload.h"

#include "support/async_test.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"

#include <QTemporaryFile>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Six mebibytes, 6 x 1,048,576 bytes. It has to equal the chunk size the service uses, because the
// expected offsets and sizes are computed from it.
constexpr qint64 kChunk = 6'291'456;

// A tus server: answers the create request, then PATCHes from a script of
// statuses (204 once the script is used up), confirming offsets.
struct TusServer {
    LoopbackHttpServer http;
    int createStatus = 201;
    QByteArray createBody;
    // An empty optional makes the server leave the Location header out of its reply to the create
    // request.
    std::optional<QByteArray> location = QByteArray("/storage/v1/upload/resumable/up-1");
    QList<int> patchScript;
    // Gives the offset reported back after a chunk, from its start and length. By default
    // 6,291,456 bytes at offset 0 confirm 6,291,456; a test may return less to act as a server
    // that kept only part.
    std::function<qint64(qint64 offset, qint64 length)> confirm = [](qint64 o, qint64 l) { return o + l; };
    QList<qint64> patchOffsets;
    QList<qint64> patchTimesMs;
    FakeClock* clock = nullptr;

    TusServer()
    {
        // Recorded requests are kept without their bodies, so patchSizes() reads bodySize. The
        // handler below still measures the body it is given.
        http.setKeepBodies(false);
        // The handler captures this, so the server object must stay where it was built and not be
        // copied or moved.
        http.setHandler([this](const RecordedRequest& r) {
            if (r.method == "POST") {
                TestReply response = TestReply::untyped(createStatus, createBody);
                if (location)
                    response.headers.append({"Location", *location});
                return response;
            }
            // A missing header is recorded as -1, which no real offset can equal, so the offset
            // comparisons fail on it.
            patchOffsets.append(r.hasHeader("Upload-Offset") ? r.header("Upload-Offset").toLongLong() : -1);
            patchTimesMs.append(clock ? clock->monotonicMs() : 0);
            // Each PATCH uses up one scripted status, retries included, so {500, 503} means the
            // third attempt is the first to succeed.
            const int status = patchScript.isEmpty() ? 204 : patchScript.takeFirst();
            TestReply response = TestReply::untyped(status);
            // Only an accepted chunk confirms an offset; an error reply carries none, and the
            // client has to go on from the last one it knows.
            if (status == 204)
                response.headers.append(
                    {"Upload-Offset", QByteArray::number(confirm(patchOffsets.last(), r.body.size()))});
            return response;
        });
    }
    QString storageUrl() const { return http.baseUrl("/storage/v1"); }
    QList<qsizetype> patchSizes() const
    {
        QList<qsizetype> sizes;
        // The first request is taken to be the create POST and is skipped; the rest count as
        // chunks.
        for (const RecordedRequest& r : http.requests().mid(1))
            sizes.append(r.bodySize);
        return sizes;
    }
};

// An empty token stands for nobody being signed in. The context points at the clock, which must
// therefore outlive the upload.
ResumableUploadContext contextFor(const TusServer& server, FakeClock& clock, const QString& token = "tok")
{
    ResumableUploadContext context;
    context.accessToken = token;
    context.storageUrl = server.storageUrl();
    context.publicUrl = [](const QString& b, const QString& p) { return "public:" + b + "/" + p; };
    context.scheduler = &clock;
    return context;
}

// Runs the upload, moving fake time forward whenever it waits for a retry.
template <typename T>
T drive(QCoro::Task<T> task, FakeClock& clock)
{
    auto state = startTask(std::move(task));
    // This limit is in real time, so an upload that never finishes fails the test instead of
    // hanging it, however far the fake clock has moved.
    QDeadlineTimer deadline(60'000);
    while (!state->done && !deadline.hasExpired()) {
        // The loopback requests need the event loop to make progress. The wait is kept to 10 ms so
        // that the timers are looked at again soon.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        // Jumps exactly to the next due timer, so a retry wait of two seconds takes no real time
        // and the recorded times stay exact.
        if (clock.pendingTimers() > 0)
            clock.advance(clock.nextDueInMs());
    }
    if (!state->done)
        throw std::runtime_error("upload did not finish");
    // The original exception is rethrown with its own type, which lets the tests tell upload
    // errors from stream errors.
    if (state->error)
        std::rethrow_exception(state->error);
    return std::move(*state->value);
}

// Byte i is i * 31 modulo 251, for example 279 % 251 = 28 for i = 9. As 251 is prime, the values
// repeat only every 251 bytes and do not line up with block or chunk borders.
QByteArray pattern(qint64 size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        bytes[i] = char(i * 31 % 251);
    return bytes;
}

// Checks how far the upload reads ahead of what the server confirmed.
class WatchedStream final : public ByteBlockStream {
public:
    // Both arguments are kept by reference. The confirmed count belongs to the test, whose
    // progress callback raises it while the upload runs, and must outlive this stream.
    WatchedStream(ByteBlockStream& inner, const qint64& confirmed) : m_inner(inner), m_confirmed(confirmed) {}
    QCoro::Task<std::optional<QByteArray>> next() override
    {
        auto block = co_await m_inner.next();
        // No value marks the end of the stream; it is passed on without being counted.
        if (block) {
            m_read += block->size();
            // Measured right after each read, when the gap is widest, since confirmations only
            // shrink it.
            maxAhead = std::max(maxAhead, m_read - m_confirmed);
        }
        co_return block;
    }
    qint64 maxAhead = 0;

private:
    ByteBlockStream& m_inner;
    const qint64& m_confirmed;
    qint64 m_read = 0;
};

} // namespace

// The slots run in the order declared here, and each _data slot supplies the rows for the slot
// whose name it extends.
class TestResumableUpload : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void uploadsAFileInSixMebibyteChunks();
    void failures_data();
    void failures();
    void serverErrorsAreRetriedAfterOneThenTwoSeconds();
    void nextChunkUsesTheOffsetTheServerConfirmed();
    void emptyStream_data();
    void emptyStream();
    void streamErrorsPassOn();
    void theTokenGoesOnlyToTheProjectsLocation_data();
    void theTokenGoesOnlyToTheProjectsLocation();
    void aRefusedCreateKeepsTheReplyOutOfWhat();
};

void TestResumableUpload::uploadsAFileInSixMebibyteChunks()
{
    FakeClock clock;
    TusServer server;
    QTemporaryFile file;
    QVERIFY(file.open());
    file.write(pattern(13'000'000));
    // The stream opens the file again by name, so buffered bytes have to be written out first or
    // it would see a shorter file.
    file.flush();

    FileByteBlockStream fileStream(file.fileName(), 1024 * 1024);
    // Links the two sides of the read-ahead check: the progress callback writes it and the watched
    // stream reads it.
    qint64 confirmed = 0;
    WatchedStream stream(fileStream, confirmed);
    QList<QPair<qint64, qint64>> progress;
    const QString url = drive(ResumableUploadService::upload(contextFor(server, clock), "video-library", "video/mp4",
                                                             13'000'000, "clips/a.mp4",
                                                             [&](qint64 c, qint64 t) {
                                                                 confirmed = c;
                                                                 progress.append({c, t});
                                                             },
                                                             stream),
                              clock);
    QCOMPARE(url, QStringLiteral("public:video-library/clips/a.mp4"));
    // Two full chunks take 12,582,912 bytes, which leaves 13,000,000 - 12,582,912 = 417,088 for
    // the last one.
    QCOMPARE(server.patchSizes(), (QList<qsizetype>{kChunk, kChunk, 417'088}));
    QCOMPARE(server.patchOffsets, (QList<qint64>{0, kChunk, 2 * kChunk}));
    // Progress is reported once per confirmed chunk with the running total, not once per block
    // read.
    QCOMPARE(progress, (QList<QPair<qint64, qint64>>{{kChunk, 13'000'000}, {2 * kChunk, 13'000'000},
                                                     {13'000'000, 13'000'000}}));
    // Never more than one chunk plus one block is held before the server confirms it.
    QVERIFY2(stream.maxAhead <= kChunk + 1024 * 1024, QByteArray::number(stream.maxAhead));

    const auto& create = server.http.requests()[0];
    QCOMPARE(create.path, QStringLiteral("/storage/v1/upload/resumable"));
    QCOMPARE(create.header("Authorization"), QByteArray("Bearer tok"));
    QCOMPARE(create.header("Tus-Resumable"), QByteArray("1.0.0"));
    QCOMPARE(create.header("Upload-Length"), QByteArray("13000000"));
    // The metadata is a comma-separated list of names, each followed by a space and its value in
    // Base64. The comparison also fixes the order of the pairs.
    QCOMPARE(create.header("Upload-Metadata"),
             "bucketName " + QByteArray("video-library").toBase64() + ",objectName "
                 + QByteArray("clips/a.mp4").toBase64() + ",contentType " + QByteArray("video/mp4").toBase64()
                 + ",cacheControl " + QByteArray("3600").toBase64());
    // The relative location is joined to the project URL.
    const auto& patch = server.http.requests()[1];
    QCOMPARE(patch.method, QStringLiteral("PATCH"));
    QCOMPARE(patch.path, QStringLiteral("/storage/v1/upload/resumable/up-1"));
    QCOMPARE(patch.header("Content-Type"), QByteArray("application/offset+octet-stream"));
    QCOMPARE(patch.header("Tus-Resumable"), QByteArray("1.0.0"));
}

void TestResumableUpload::failures_data()
{
    QTest::addColumn<QString>("token");
    QTest::addColumn<int>("createStatus");
    QTest::addColumn<QByteArray>("createBody");
    QTest::addColumn<bool>("withLocation");
    QTest::addColumn<QList<int>>("patchScript");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("patches");
    // The last column counts the PATCH requests that may reach the server; 0 means that the
    // failure comes before any file data is sent.
    QTest::addRow("nobody signed in") << QString() << 201 << QByteArray() << true << QList<int>{}
                                      << "Not signed in — cannot upload." << 0;
    QTest::addRow("a refused create names the status and the body")
        << "tok" << 400 << QByteArray("bucket not found") << true << QList<int>{}
        << "Could not start upload (HTTP 400): bucket not found" << 0;
    QTest::addRow("a refused create without a body names the status only")
        << "tok" << 403 << QByteArray() << true << QList<int>{} << "Could not start upload (HTTP 403)" << 0;
    QTest::addRow("a create without a location")
        << "tok" << 201 << QByteArray() << false << QList<int>{}
        << "Upload started but the server returned no location." << 0;
    // A client error is not retried: one 409 gives one PATCH and then the failure.
    QTest::addRow("a 4xx on a chunk stops at once")
        << "tok" << 201 << QByteArray() << true << QList<int>{409} << "Chunk rejected (HTTP 409)." << 1;
    // Three attempts are the limit for a chunk. The position reads 0.0 MB because nothing was
    // confirmed before the first chunk failed.
    QTest::addRow("three server errors on a chunk give up")
        << "tok" << 201 << QByteArray() << true << QList<int>{503, 503, 503}
        << "Upload failed at 0.0 MB. HTTP 503" << 3;
}

void TestResumableUpload::failures()
{
    QFETCH(QString, token);
    QFETCH(int, createStatus);
    QFETCH(QByteArray, createBody);
    QFETCH(bool, withLocation);
    QFETCH(QList<int>, patchScript);
    QFETCH(QString, message);
    QFETCH(int, patches);

    FakeClock clock;
    TusServer server;
    server.createStatus = createStatus;
    server.createBody = createBody;
    if (!withLocation)
        server.location.reset();
    server.patchScript = patchScript;
    // 1000 bytes fit into one chunk, so any further PATCH in these rows is a retry.
    MemoryByteBlockStream stream(pattern(1000));
    try {
        drive(ResumableUploadService::upload(contextFor(server, clock, token), "video-library", "video/mp4", 1000,
                                             "a.mp4", {}, stream),
              clock);
        QFAIL("the upload should fail");
    } catch (const ResumableUploadException& e) {
        QCOMPARE(e.message(), message);
    }
    QCOMPARE(server.patchOffsets.size(), patches);
}

void TestResumableUpload::serverErrorsAreRetriedAfterOneThenTwoSeconds()
{
    FakeClock clock;
    TusServer server;
    server.clock = &clock;
    server.patchScript = {500, 503};
    // Blocks of half a chunk make the service gather two of them for each PATCH.
    MemoryByteBlockStream stream(pattern(2 * kChunk), kChunk / 2);
    drive(ResumableUploadService::upload(contextFor(server, clock), "b", "video/mp4", 2 * kChunk, "x", {}, stream),
          clock);
    // The first try at 0 ms gets 500, the second after one second gets 503, and the third after
    // two more seconds succeeds at 3000 ms. The next chunk follows without a wait.
    QCOMPARE(server.patchTimesMs, (QList<qint64>{0, 1000, 3000, 3000}));
    // Both retries repeat offset 0; only the accepted third attempt moves the upload on to the
    // second chunk.
    QCOMPARE(server.patchOffsets, (QList<qint64>{0, 0, 0, kChunk}));
}

void TestResumableUpload::nextChunkUsesTheOffsetTheServerConfirmed()
{
    FakeClock clock;
    TusServer server;
    // The server confirms one byte less than it got for the first chunk.
    server.confirm = [](qint64 o, qint64 l) { return o == 0 ? l - 1 : o + l; };
    // The first chunk is confirmed up to kChunk - 1, and the remaining 10 bytes then end at kChunk
    // + 9, one short of the total. The byte left unconfirmed is not sent again, so the final
    // length check raises the error.
    MemoryByteBlockStream stream(pattern(kChunk + 10));
    try {
        drive(ResumableUploadService::upload(contextFor(server, clock), "b", "video/mp4", kChunk + 10, "x", {}, stream),
              clock);
        QFAIL("the offsets do not add up");
    } catch (const ResumableUploadException& e) {
        QCOMPARE(e.message(), QStringLiteral("Upload finished at %1 of %2 bytes.").arg(kChunk + 9).arg(kChunk + 10));
    }
    QCOMPARE(server.patchOffsets, (QList<qint64>{0, kChunk - 1}));
}

void TestResumableUpload::emptyStream_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QString>("message");
    QTest::addRow("an empty file of length 0 succeeds without a chunk") << qint64(0) << QString();
    // The announced length is checked once the stream has ended, so 0 bytes read against 5
    // announced is an error even though no chunk was refused.
    QTest::addRow("an empty stream announced as 5 bytes fails") << qint64(5) << "Upload finished at 0 of 5 bytes.";
}

void TestResumableUpload::emptyStream()
{
    QFETCH(qint64, total);
    QFETCH(QString, message);
    FakeClock clock;
    TusServer server;
    // The braces matter: with parentheses this line would declare a function instead of a stream.
    MemoryByteBlockStream stream{QByteArray()};
    // Stays empty when nothing is thrown, so an empty expected message stands for success.
    QString outcome;
    try {
        drive(ResumableUploadService::upload(contextFor(server, clock), "b", "video/mp4", total, "x", {}, stream), clock);
    } catch (const ResumableUploadException& e) {
        outcome = e.message();
    }
    QCOMPARE(outcome, message);
    QVERIFY(server.patchOffsets.isEmpty());
}

void TestResumableUpload::streamErrorsPassOn()
{
    FakeClock clock;
    TusServer server;
    FileByteBlockStream missing(QStringLiteral("/nonexistent/dir/video.mp4"));
    try {
        drive(ResumableUploadService::upload(contextFor(server, clock), "b", "video/mp4", 10, "x", {}, missing), clock);
        // The upload's own exception type must be caught before runtime_error, or a wrapped stream
        // error could pass for the plain one this test expects.
        QFAIL("a missing file must fail the upload");
    } catch (const ResumableUploadException&) {
        QFAIL("a stream error keeps its own form");
    } catch (const std::runtime_error& e) {
        QVERIFY(QString::fromUtf8(e.what()).startsWith("Could not read the file"));
    }
    QVERIFY(server.patchOffsets.isEmpty());
}


void TestResumableUpload::theTokenGoesOnlyToTheProjectsLocation_data()
{
    // "{port}" is the project's port, "{other}" another loopback server's.
    QTest::addColumn<QString>("location");
    QTest::addColumn<bool>("accepted");

    QTest::addRow("relative") << "/storage/v1/upload/resumable/up-1" << true;
    QTest::addRow("absolute on the project's scheme, host and port")
        << "http://127.0.0.1:{port}/storage/v1/upload/resumable/up-1" << true;
    QTest::addRow("another host over https") << "https://uploads.example.net/up-1" << false;
    QTest::addRow("the project's host on another port") << "http://127.0.0.1:{other}/up-1" << false;
    // Both names can reach the same machine, but the host is compared as written, so localhost
    // does not stand in for 127.0.0.1.
    QTest::addRow("another host over the project's scheme") << "http://localhost:{port}/up-1" << false;
    // Host and port agree with the project here; the user part alone is enough to have the
    // location refused.
    QTest::addRow("user info in the location") << "http://user@127.0.0.1:{port}/up-1" << false;
    QTest::addRow("not a URL with a host") << "http:/up-1" << false;
}

void TestResumableUpload::theTokenGoesOnlyToTheProjectsLocation()
{
    QFETCH(QString, location);
    QFETCH(bool, accepted);

    FakeClock clock;
    TusServer server;
    LoopbackHttpServer other;
    // The ports are known only once both servers exist, so the placeholders are filled in here and
    // not in the table.
    location.replace(QStringLiteral("{port}"), QString::number(server.http.port()));
    location.replace(QStringLiteral("{other}"), QString::number(other.port()));
    server.location = location.toUtf8();
    MemoryByteBlockStream stream(pattern(1000));
    auto run = [&] {
        return drive(ResumableUploadService::upload(contextFor(server, clock), "b", "video/mp4", 1000, "a.mp4", {},
                                                    stream),
                     clock);
    };
    if (accepted) {
        QCOMPARE(run(), QStringLiteral("public:b/a.mp4"));
        // An accepted location is really used: the 1000 bytes arrive at the project's server in a
        // single PATCH.
        QCOMPARE(server.patchOffsets.size(), 1);
        return;
    }
    try {
        run();
        QFAIL("the upload should fail");
    } catch (const ResumableUploadException& e) {
        QCOMPARE(e.message(), QStringLiteral("Upload started but the server returned an unexpected location."));
    }
    QCOMPARE(server.patchOffsets.size(), 0);
    // The second server has to stay untouched, which shows that neither the token nor file data
    // went to the other port.
    QCOMPARE(other.requests().size(), qsizetype(0));
}

void TestResumableUpload::aRefusedCreateKeepsTheReplyOutOfWhat()
{
    FakeClock clock;
    TusServer server;
    server.createStatus = 400;
    // The reply includes something that looks like a credential, so the test would notice if any
    // of it got into what().
    server.createBody = "bucket not found; token=abc";
    MemoryByteBlockStream stream(pattern(10));
    try {
        drive(ResumableUploadService::upload(contextFor(server, clock), "b", "video/mp4", 10, "a.mp4", {}, stream),
              clock);
        QFAIL("the upload should fail");
    } catch (const ResumableUploadException& e) {
        // Shown to the user with the reply; crash reports take what().
        QCOMPARE(e.message(), QStringLiteral("Could not start upload (HTTP 400): bucket not found; token=abc"));
        // what() ends after the status, while message() adds the server's reply after a colon.
        QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("Could not start upload (HTTP 400)"));
    }
}

FERROLYN_TEST_GUILESS_MAIN(TestResumableUpload)
#include "tst_file_storage_resumable_upload.moc"
