// Limits on what the network may make the client do: no credentials follow a
// redirect, reply bodies and whole requests are bounded, nothing waits for ever,
// JSON nesting and decompressed sizes are capped, session numbers are clamped.

#include "core/encryption/crypto_errors.h"
#include "core/encryption/crypto_routines.h"
#include "core/network/http_client.h"
#include "core/supabase/supabase_errors.h"
#include "core/supabase/supabase_http.h"
#include "core/supabase/supabase_realtime.h"
#include "core/supabase/supabase_session.h"
#include "features/app_bootup/key_bundle_errors.h"
#include "features/app_bootup/steg_decoder.h"
#include "features/app_bootup/vozov5_service.h"
#include "support/async_test.h"
#include "support/expect_thrown.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"
#include "support/ws_phoenix_server.h"

#include <QBuffer>
#include <QImage>
#include <QTimer>
#include <QtTest>

#include <zlib.h>

#include <limits>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Answers every request with a 302 to `target`.
TestReply redirectTo(const QString& target)
{
    TestReply reply = TestReply::untyped(302);
    // A client that follows redirects needs this header to know where to go, so a follow would
    // show up in the request log of the target server.
    reply.headers.append({"Location", target.toUtf8()});
    return reply;
}

// A server that announces `length` body bytes and then sends one byte every
// `intervalMs`: never idle, but slow to finish.
class DripServer : public QObject {
public:
    // The port is left out of the listen call, so the system picks a free one and baseUrl() reads
    // it back. Length and interval together set the duration: 100 bytes at 50 ms take about five
    // seconds.
    DripServer(int length, int intervalMs) : m_length(length), m_interval(intervalMs)
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // One newConnection signal may stand for several waiting sockets, so the queue is
            // drained. Each socket is moved under this object, which then owns it.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    // A request can arrive in several pieces and raise readyRead more than once.
                    // The flag keeps the header and the timer to one per connection, as a second
                    // timer would double the drip rate.
                    if (socket->property("started").toBool())
                        return;
                    socket->setProperty("started", true);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: "
                                  + QByteArray::number(m_length) + "\r\n\r\n");
                    // The timer is a child of the socket, so the drip ends when the socket is
                    // destroyed and no tick can write to a dead one.
                    auto* timer = new QTimer(socket);
                    connect(timer, &QTimer::timeout, socket, [socket, timer, this] {
                        const int sent = socket->property("sent").toInt();
                        // With a length of 100, ticks 1 to 100 send a byte and tick 101 stops the
                        // timer. The connection is left open, so the client has to end the reply
                        // by its Content-Length.
                        if (sent >= m_length) {
                            timer->stop();
                            return;
                        }
                        socket->write("x");
                        socket->setProperty("sent", sent + 1);
                    });
                    timer->start(m_interval);
                });
            }
        });
    }
    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()); }

private:
    QTcpServer m_server;
    int m_length;
    int m_interval;
};

// `size` zero bytes deflated as one zlib stream, or as `members` gzip members.
QByteArray compressedZeros(qint64 size, bool gzip, int members = 1)
{
    // Members are written back to back into one buffer, which is how the gzip format allows
    // several streams in one file. A zlib stream has no such rule, so the callers ask for more
    // than one member with gzip alone.
    QByteArray out;
    const QByteArray zeros(1 << 20, '\0');
    const qint64 perMember = size / members;
    for (int m = 0; m < members; ++m) {
        z_stream zs{};
        // The window size also picks the wrapper: MAX_WBITS gives a zlib header, and 16 more gives
        // a gzip header and trailer.
        deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? MAX_WBITS + 16 : MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
        // The last member takes what the division left over. For size 10 and 4 members, perMember
        // is 2 and the last one gets 10 - 2 * 3 = 4, so the total stays exact.
        qint64 left = m == members - 1 ? size - perMember * (members - 1) : perMember;
        QByteArray chunk(1 << 16, Qt::Uninitialized);
        int flush = Z_NO_FLUSH;
        // Input goes in by steps of up to 1 MiB. For 1 MiB + 1 byte, the first round passes the
        // full block with Z_NO_FLUSH and the second passes one byte with Z_FINISH. A size of zero
        // still runs once and yields a valid empty stream.
        do {
            const qint64 take = std::min<qint64>(left, zeros.size());
            left -= take;
            flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
            zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
            zs.avail_in = uInt(take);
            // A completely filled output chunk may mean that deflate holds more, so it is called
            // again until it leaves room. Stopping earlier would cut the stream short.
            do {
                zs.next_out = reinterpret_cast<Bytef*>(chunk.data());
                zs.avail_out = uInt(chunk.size());
                deflate(&zs, flush);
                out.append(chunk.constData(), chunk.size() - qsizetype(zs.avail_out));
            } while (zs.avail_out == 0);
        } while (flush != Z_FINISH);
        deflateEnd(&zs);
    }
    return out;
}

QString base64Of(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toBase64());
}

// nested(3) gives "[[[]]]". The brackets balance, so the text is valid JSON and depth is the one
// reason to refuse it.
QByteArray nested(int depth)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// An opaque picture carrying `payload`, saved in `format`.
QByteArray pictureCarrying(const QString& payload, const char* format)
{
    QImage image(64, 64, QImage::Format_RGBA8888);
    image.fill(QColor(120, 130, 140, 255));
    // At 4 bytes a pixel a row is 256 bytes, which needs no padding, so the copy is 64 * 256 =
    // 16384 bytes of plain RGBA.
    QByteArray rgba(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes());
    StegDecoder::encodeIntoRgba(rgba, payload);
    // This image borrows the memory of rgba and doesn't copy it, so rgba has to stay alive and
    // unchanged until copy() below has run.
    const QImage carrying(reinterpret_cast<const uchar*>(rgba.constData()), 64, 64, QImage::Format_RGBA8888);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    carrying.copy().save(&buffer, format);
    return bytes;
}

// The subscribe callback appends to statuses and errors together, so errors[i] belongs to
// statuses[i]. An empty optional means that the status came without an error.
struct Seen {
    QList<RealtimeSubscribeStatus> statuses;
    QList<std::optional<RealtimeError>> errors;
    QList<Json> broadcasts;
};

// The callbacks write through a reference to seen, so it has to outlive their last call. The
// broadcast handler is registered before subscribe, so a message right after the join finds it in
// place.
std::shared_ptr<RealtimeChannel> joinChannel(RealtimeClient& client, const QString& topic, Seen& seen)
{
    auto channel = client.channel(topic);
    channel->onBroadcast(QStringLiteral("ping"), [&seen](const Json& payload) { seen.broadcasts.append(payload); });
    channel->subscribe([&seen](RealtimeSubscribeStatus status, std::optional<RealtimeError> error) {
        seen.statuses.append(status);
        seen.errors.append(error);
    });
    return channel;
}

} // namespace

// The slots share no fixture: each test builds its own servers and clients on the stack. A slot
// ending in _data supplies the rows for the slot of the same name, which Qt Test runs once per
// row.
class TestHardeningNetwork : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Redirects
    void restClientDoesNotFollowARedirectWithItsHeaders();
    void keyBundleFetchDoesNotFollowARedirect();

    // Reply size and total time
    void restReplyBodyIsCapped_data();
    void restReplyBodyIsCapped();
    void restRequestHasATotalTimeLimit();
    void transportReplyBodyIsCapped();
    void transportRequestHasATotalTimeLimit();
    void transportHasAnIdleTimeOutWhenTheRequestSetsNone();

    // Realtime socket
    void realtimeMessageAboveTheCapClosesTheSocket();
    void stalledRealtimeHandshakeIsReplaced();

    // JSON depth and decompression
    void jsonNestingIsBounded_data();
    void jsonNestingIsBounded();
    void decompressionOutputIsBounded_data();
    void decompressionOutputIsBounded();
    void decompressionStopsAtTheDefaultCeiling();
    void decompressedJsonNestingIsBounded();

    // Session numbers
    void sessionSecondsAreClamped_data();
    void sessionSecondsAreClamped();

    // Key-bundle picture
    void keyBundleIsDecodedAsPngOnly_data();
    void keyBundleIsDecodedAsPngOnly();
};

void TestHardeningNetwork::restClientDoesNotFollowARedirectWithItsHeaders()
{
    LoopbackHttpServer elsewhere;
    // The handler refers to elsewhere, which is declared first and therefore outlives this server.
    LoopbackHttpServer origin([&](const RecordedRequest&) { return redirectTo(elsewhere.baseUrl("/steal")); });
    HttpClientOptions options;
    options.baseUrl = origin.baseUrl();
    options.headers.set(QStringLiteral("authorization"), QStringLiteral("Bearer secret-token"));
    options.headers.set(QStringLiteral("apikey"), QStringLiteral("anon"));
    HttpClient client(options);

    // The 302 is not passed back as a result but thrown as a failure that still carries the
    // response, so a caller can read the status.
    const auto failure = expectThrown<HttpFailure>([&] { runTask(client.get(QStringLiteral("/items"))); });
    QCOMPARE(failure.kind, HttpFailureKind::BadResponse);
    QVERIFY(failure.response);
    QCOMPARE(failure.response->statusCode, 302);
    // One request at the origin shows that the redirect wasn't retried either. None at the other
    // server shows that the bearer token and the apikey went no further.
    QCOMPARE(origin.requests().size(), qsizetype(1));
    QCOMPARE(elsewhere.requests().size(), qsizetype(0));
}

void TestHardeningNetwork::keyBundleFetchDoesNotFollowARedirect()
{
    // The second server offers a real picture with a payload, so a followed redirect would not end
    // in the 302 checked below.
    const QByteArray png = pictureCarrying(QStringLiteral(R"({"k":"v"})"), "PNG");
    LoopbackHttpServer elsewhere([&](const RecordedRequest&) { return TestReply(200, png, "image/png"); });
    LoopbackHttpServer origin([&](const RecordedRequest&) { return redirectTo(elsewhere.baseUrl("/space_5.png")); });
    // The resolver ignores both arguments and points at the origin server, which keeps the test
    // off the network.
    Vozov5Service service([&](const QString&, bool) { return std::optional<QUrl>(origin.url("/space_5.png")); });

    const auto failure =
        expectThrown<Vozov5HttpException>([&] { runTask(service.loadDecryptionEntity(QStringLiteral("zdx"))); });
    QCOMPARE(failure.statusCode(), 302);
    QCOMPARE(elsewhere.requests().size(), qsizetype(0));
}

void TestHardeningNetwork::restReplyBodyIsCapped_data()
{
    // The enum travels as an int, because a type of its own would have to be registered as a
    // metatype for the data table. The test casts it back.
    QTest::addColumn<int>("responseType");
    QTest::addColumn<int>("bodySize");
    QTest::addColumn<bool>("fails");

    // The client below caps text and JSON at 1000 bytes and downloads at 4000.
    QTest::addRow("JSON within the cap") << int(ResponseType::Json) << 1000 << false;
    QTest::addRow("JSON above the cap") << int(ResponseType::Json) << 1001 << true;
    // 3000 bytes are over the text cap and under the download cap, so this row fails if one limit
    // is used for both.
    QTest::addRow("a download may be larger") << int(ResponseType::Bytes) << 3000 << false;
    QTest::addRow("a download above its own cap") << int(ResponseType::Bytes) << 5000 << true;
}

void TestHardeningNetwork::restReplyBodyIsCapped()
{
    QFETCH(int, responseType);
    QFETCH(int, bodySize);
    QFETCH(bool, fails);

    // The body is a run of letters and no valid JSON, so the accepted rows compare the raw bytes
    // and not a parsed value.
    const QByteArray body(bodySize, 'a');
    LoopbackHttpServer server([&](const RecordedRequest&) { return TestReply(200, body, "text/plain"); });
    HttpClientOptions options;
    options.baseUrl = server.baseUrl();
    options.maxBodyBytes = 1000;
    options.maxDownloadBytes = 4000;
    HttpClient client(options);
    RequestOptions request;
    request.responseType = ResponseType(responseType);

    if (!fails) {
        QCOMPARE(runTask(client.get(QStringLiteral("/r"), request)).raw, body);
        return;
    }
    const auto failure = expectThrown<HttpFailure>([&] { runTask(client.get(QStringLiteral("/r"), request)); });
    // The kind is the general one, so the message is what tells an oversized reply from other
    // unknown failures.
    QCOMPARE(failure.kind, HttpFailureKind::Unknown);
    QCOMPARE(failure.message, QString::fromLatin1(kReplyTooLargeMessage));
}

void TestHardeningNetwork::restRequestHasATotalTimeLimit()
{
    // 100 bytes at one per 50 ms: never idle for the 2 s idle limit, but
    // five seconds in all; the 600 ms total limit ends it.
    DripServer server(100, 50);
    HttpClientOptions options;
    options.baseUrl = server.baseUrl();
    options.idleTimeoutMs = 2000;
    options.totalTimeoutMs = 600;
    HttpClient client(options);

    // The bound of 3000 ms lies well above the 600 ms limit, to allow for a slow machine, and well
    // below the five seconds that the whole reply would take.
    QElapsedTimer elapsed;
    elapsed.start();
    const auto failure = expectThrown<HttpFailure>([&] { runTask(client.get(QStringLiteral("/slow")), 4000); });
    QCOMPARE(failure.kind, HttpFailureKind::ReceiveTimeout);
    QVERIFY2(elapsed.elapsed() < 3000, qPrintable(QString::number(elapsed.elapsed())));
}

void TestHardeningNetwork::transportReplyBodyIsCapped()
{
    LoopbackHttpServer server([](const RecordedRequest&) { return TestReply(200, QByteArray(5000, 'b'), "text/plain"); });
    NetworkSupabaseTransport transport;
    SupabaseHttpRequest request;
    request.url = server.url("/auth/v1/user");
    // The same request is sent twice with a different cap. A 5000-byte body fails at 1000 and
    // passes at exactly 5000, so the limit is inclusive.
    request.maxBodyBytes = 1000;
    expectThrown<SupabaseTransportException>([&] { runTask(transport.send(request)); });

    request.maxBodyBytes = 5000;
    QCOMPARE(runTask(transport.send(request)).body.size(), qsizetype(5000));
}

void TestHardeningNetwork::transportRequestHasATotalTimeLimit()
{
    DripServer server(100, 50);
    NetworkSupabaseTransport transport;
    SupabaseHttpRequest request;
    request.url = QUrl(server.baseUrl() + QStringLiteral("/auth/v1/token"));
    // Bytes come every 50 ms, so the 2000 ms idle limit can't fire and the failure has to come
    // from the 600 ms total.
    request.timeoutMs = 2000;
    request.totalTimeoutMs = 600;
    QElapsedTimer elapsed;
    elapsed.start();
    expectThrown<SupabaseTransportException>([&] { runTask(transport.send(request), 4000); });
    QVERIFY2(elapsed.elapsed() < 3000, qPrintable(QString::number(elapsed.elapsed())));
}

void TestHardeningNetwork::transportHasAnIdleTimeOutWhenTheRequestSetsNone()
{
    // The same idle limit as the REST client, so a stalled token refresh ends.
    QCOMPARE(NetworkSupabaseTransport().idleTimeoutMs(), HttpClientOptions().idleTimeoutMs);

    SilentTestServer silent;
    NetworkSupabaseTransport transport;
    // The default is lowered to keep the test short. The request sets no time-out of its own, so
    // this transport-wide value is the one that applies.
    transport.setIdleTimeoutMs(300);
    SupabaseHttpRequest request;
    request.method = "POST";
    request.url = QUrl(silent.baseUrl() + QStringLiteral("/auth/v1/token?grant_type=refresh_token"));
    expectThrown<SupabaseTransportException>([&] { runTask(transport.send(request), 5000); });
}

void TestHardeningNetwork::realtimeMessageAboveTheCapClosesTheSocket()
{
    FakeClock clock;
    WsPhoenixServer server;
    QVERIFY(server.start());
    RealtimeClientOptions options;
    options.endpoint = server.endpoint();
    options.apiKey = QStringLiteral("anon-key");
    // An hour between heartbeats, on a fake clock that this test doesn't advance, keeps heartbeat
    // traffic out of the picture.
    options.heartbeatIntervalMs = 3'600'000;
    options.maxIncomingMessageBytes = 64 * 1024;
    RealtimeClient client(options, clock, [] { return QStringLiteral("user-token"); });
    Seen seen;
    auto channel = joinChannel(client, QStringLiteral("orders:7"), seen);
    QTRY_COMPARE(seen.statuses.size(), 1);
    QCOMPARE(seen.statuses[0], RealtimeSubscribeStatus::subscribed);

    // A small message goes first to prove that delivery works. Without it, the unchanged broadcast
    // count at the end would say nothing about the cap.
    server.broadcast(QStringLiteral("orders:7"), QStringLiteral("ping"), Json{{"blob", std::string(1000, 'x')}});
    QTRY_COMPARE(seen.broadcasts.size(), 1);

    // The text alone is 102400 bytes against a cap of 65536. The message is not handed on; the
    // channel reports a socket error and the client is disconnected.
    server.broadcast(QStringLiteral("orders:7"), QStringLiteral("ping"), Json{{"blob", std::string(100 * 1024, 'x')}});
    QTRY_COMPARE(seen.statuses.size(), 2);
    QCOMPARE(seen.statuses[1], RealtimeSubscribeStatus::channelError);
    QVERIFY(seen.errors[1] && seen.errors[1]->kind == RealtimeError::Kind::socket);
    QCOMPARE(seen.broadcasts.size(), 1);
    QVERIFY(!client.isConnected());
}

void TestHardeningNetwork::stalledRealtimeHandshakeIsReplaced()
{
    FakeClock clock;
    SilentTestServer silent; // takes the connection, never answers the handshake
    QVERIFY(silent.ok());
    RealtimeClientOptions options;
    options.endpoint = QUrl(QStringLiteral("ws://127.0.0.1:%1/realtime/v1/websocket").arg(silent.port()));
    options.apiKey = QStringLiteral("anon-key");
    // The join limit is set far above the connect limit, so at 5000 ms the handshake time-out is
    // the one that can fire.
    options.joinTimeoutMs = 60'000;
    options.connectTimeoutMs = 5'000;
    RealtimeClient client(options, clock, [] { return QStringLiteral("user-token"); });

    Seen seen;
    auto channel = joinChannel(client, QStringLiteral("orders:7"), seen);
    // The connection is real while the time is fake, so the clock is moved only after the server
    // has taken the connection.
    QTRY_COMPARE(silent.connections(), 1);
    clock.advance(4'999);
    QCOMPARE(seen.statuses.size(), 0);
    // 4999 + 1 reaches the limit exactly. The checks after it don't wait, so the time-out has to
    // be delivered inside advance().
    clock.advance(1);
    QCOMPARE(seen.statuses.size(), 1);
    QCOMPARE(seen.statuses[0], RealtimeSubscribeStatus::channelError);
    QVERIFY(seen.errors[0] && seen.errors[0]->kind == RealtimeError::Kind::socket);

    // The owner's next attempt opens a new socket instead of queueing behind the stalled one.
    Seen again;
    auto retry = joinChannel(client, QStringLiteral("orders:7"), again);
    QTRY_COMPARE(silent.connections(), 2);
}

void TestHardeningNetwork::jsonNestingIsBounded_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("accepted");

    // The limit is inclusive: 64 levels pass and 65 fail.
    QTest::addRow("64 levels") << nested(kMaxJsonDepth) << true;
    QTest::addRow("65 levels") << nested(kMaxJsonDepth + 1) << false;
    QTest::addRow("objects count as levels")
        << QByteArray(R"({"a":)").repeated(kMaxJsonDepth + 1) + "1" + QByteArray(kMaxJsonDepth + 1, '}') << false;
    // A recursive parser uses stack for each level, so this text has to be refused before it can
    // exhaust the stack.
    QTest::addRow("a very deep list") << nested(200000) << false;
    // The real depth here is 1. A scan that counts brackets without tracking strings would see 501
    // and refuse valid text.
    QTest::addRow("brackets inside a string do not count")
        << QByteArray("[\"") + QByteArray(500, '[') + QByteArray("\"]") << true;
    // The quote after the backslash is part of the string. A scan that took it for the end would
    // count the 504 brackets behind it.
    QTest::addRow("an escaped quote does not end the string")
        << QByteArray(R"(["\"[[[[)") + QByteArray(500, '[') + QByteArray(R"("])") << true;
}

void TestHardeningNetwork::jsonNestingIsBounded()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, accepted);
    const auto parsed = tryParseJson(text);
    QCOMPARE(parsed.has_value(), accepted);
}

void TestHardeningNetwork::decompressionOutputIsBounded_data()
{
    QTest::addColumn<QByteArray>("compressed");
    QTest::addColumn<qsizetype>("limit");
    QTest::addColumn<bool>("accepted");

    constexpr qsizetype kLimit = 1 << 20;
    QTest::addRow("zlib at the limit") << compressedZeros(kLimit, false) << kLimit << true;
    QTest::addRow("zlib one byte past the limit") << compressedZeros(kLimit + 1, false) << kLimit << false;
    // Runs of zeros shrink by about a thousand to one, so the packed size gives no hint of the 64
    // MiB inside. The limit has to apply to the output.
    QTest::addRow("a zlib bomb") << compressedZeros(64 << 20, false) << kLimit << false;
    // Four members of 256 KiB add up to exactly 1 MiB, which is still accepted.
    QTest::addRow("gzip members within the limit together") << compressedZeros(kLimit, true, 4) << kLimit << true;
    // Each of the three members holds 1 MiB and would pass alone. The row fails if the count
    // starts again at every member.
    QTest::addRow("gzip members past the limit together") << compressedZeros(3 * kLimit, true, 3) << kLimit << false;
}

void TestHardeningNetwork::decompressionOutputIsBounded()
{
    QFETCH(QByteArray, compressed);
    QFETCH(qsizetype, limit);
    QFETCH(bool, accepted);

    if (accepted) {
        const DecompressedData data = crypto_detail::decompressData(base64Of(compressed), limit);
        // The output is a run of NUL bytes, which is no JSON document, so the text alternative of
        // the result is expected.
        QVERIFY(std::holds_alternative<QString>(data));
        return;
    }
    expectThrown<DecompressionError>([&] { crypto_detail::decompressData(base64Of(compressed), limit); });
}

void TestHardeningNetwork::decompressionStopsAtTheDefaultCeiling()
{
    const QString bomb = base64Of(compressedZeros(kMaxDecompressedBytes + 1, false));
    // This keeps the input itself small, so the refusal can't be put down to a large argument.
    QVERIFY(bomb.size() < 2 * 1024 * 1024);
    const auto failure = expectThrown<DecompressionError>([&] { decompressData(bomb); });
    // The same exception type also reports JSON that is nested too deeply, so the wording is
    // checked to pin down the size limit.
    QVERIFY2(failure.message().contains(QStringLiteral("exceeds")), qPrintable(failure.message()));
}

void TestHardeningNetwork::decompressedJsonNestingIsBounded()
{
    const QByteArray deep = nested(100000);
    // compressBound gives the worst-case size. compress() then stores the real length in size, and
    // the unused tail has to be cut off before encoding.
    QByteArray packed(int(compressBound(uLong(deep.size()))), Qt::Uninitialized);
    uLongf size = uLongf(packed.size());
    QCOMPARE(compress(reinterpret_cast<Bytef*>(packed.data()), &size,
                      reinterpret_cast<const Bytef*>(deep.constData()), uLong(deep.size())),
             Z_OK);
    packed.truncate(qsizetype(size));
    expectThrown<DecompressionError>([&] { decompressData(base64Of(packed)); });
}

void TestHardeningNetwork::sessionSecondsAreClamped_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<qint64>("expiresAt");
    QTest::addColumn<qint64>("expiresIn");

    const qint64 max = SupabaseSession::kMaxSessionSeconds;
    // This is 1705320000 and has to match the time that the test passes to fromJson. The ordinary
    // row expires 3600 seconds later, at 1705323600.
    const qint64 now = QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC).toSecsSinceEpoch();
    QTest::addRow("an ordinary reply") << QByteArray(R"({"expires_at":1705323600,"expires_in":3600})")
                                       << qint64(1705323600) << qint64(3600);
    // Converting a double outside the int64 range is undefined in C++, so the clamp has to come
    // before the conversion, for both signs.
    QTest::addRow("a huge float") << QByteArray(R"({"expires_at":1e300,"expires_in":-1e300})") << max << -max;
    // This is 2^64 - 1, which a plain cast to a signed 64-bit integer would turn into -1.
    QTest::addRow("an unsigned above int64") << QByteArray(R"({"expires_at":18446744073709551615})") << max << qint64(0);
    // The value fits int64, but multiplying it by 1000 for milliseconds would overflow, hence a
    // clamp below the type's own maximum.
    QTest::addRow("an integer above the clamp") << QByteArray(R"({"expires_at":9223372036854775807})") << max << qint64(0);
    QTest::addRow("numeric text above the clamp") << QByteArray(R"({"expires_at":"9223372036854775807"})") << max
                                                  << qint64(0);
    // expires_in is clamped first, and adding the current time to it would pass the maximum again,
    // so the sum is clamped too.
    QTest::addRow("a huge expires_in without expires_at")
        << QByteArray(R"({"expires_in":9223372036854775807})") << max << max;
    // Without expires_at the expiry is counted from the given time: 1705320000 + 60 = 1705320060.
    QTest::addRow("expires_in fills expires_at") << QByteArray(R"({"expires_in":60})") << now + 60 << qint64(60);
}

void TestHardeningNetwork::sessionSecondsAreClamped()
{
    QFETCH(QByteArray, reply);
    QFETCH(qint64, expiresAt);
    QFETCH(qint64, expiresIn);

    Json json = *tryParseJson(reply);
    // The rows hold just the time fields; both tokens are added here to make the reply a complete
    // session.
    json["access_token"] = "a";
    json["refresh_token"] = "r";
    const auto session = SupabaseSession::fromJson(json, QDateTime(QDate(2024, 1, 15), QTime(12, 0), Qt::UTC));
    QVERIFY(session);
    QCOMPARE(session->expiresAt, expiresAt);
    QCOMPARE(session->expiresIn, expiresIn);
    // Milliseconds of the expiry still fit.
    QVERIFY(session->expiresAt <= std::numeric_limits<std::int64_t>::max() / 1000);
}

void TestHardeningNetwork::keyBundleIsDecodedAsPngOnly_data()
{
    QTest::addColumn<QByteArray>("format");
    QTest::addColumn<bool>("accepted");

    QTest::addRow("PNG") << QByteArray("PNG") << true;
    // BMP and PPM store colours without loss, unlike JPEG, so a refusal is down to the format and
    // not to a payload damaged by saving.
    QTest::addRow("BMP") << QByteArray("BMP") << false;
    QTest::addRow("PPM") << QByteArray("PPM") << false;
}

void TestHardeningNetwork::keyBundleIsDecodedAsPngOnly()
{
    QFETCH(QByteArray, format);
    QFETCH(bool, accepted);

    const QString payload = QStringLiteral(R"({"key":"value"})");
    const QByteArray bytes = pictureCarrying(payload, format.constData());
    // pictureCarrying() doesn't check the result of save(). An image format that can't be written
    // leaves the buffer empty, and the refusal rows would then pass for the wrong reason.
    QVERIFY(!bytes.isEmpty());
    if (accepted) {
        QCOMPARE(StegDecoder::decodeImageBytes(bytes), payload);
        return;
    }
    expectThrown<KeyBundleFormatError>([&] { StegDecoder::decodeImageBytes(bytes); });
}

FERROLYN_TEST_GUILESS_MAIN(TestHardeningNetwork)
#include "tst_hardening_network.moc"
