/*
 * Runs HttpClient, and once ApiClient through its transport, over real loopback connections and
 * checks what reaches the server and what comes back to the caller. m_server answers with a
 * handler that a test can replace and records the requests it gets; the limit and cancel tests use
 * a SilentTestServer, which takes a request and sends no reply. runTask() waits for a call and
 * lets its HttpFailure out, while startTask() returns a state that the test polls as it moves a
 * FakeClock or cancels. In those tests the request must have reached the server before time moves,
 * or the limit would be measured on a call not yet under way.
 */
#include "core/network/api_client.h"
#include "core/network/http_client.h"
#include "core/network/request_config.h"
#include "support/async_test.h"
#include "support/expect_thrown.h"
#include "support/fake_clock.h"
#include "support/loopback_http_server.h"

#include <QElapsedTimer>
#include <QTest>

using namespace ferrolyn;
using ferrolyn::test::expectThrown;
using ferrolyn::test::FakeClock;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::runTask;
using ferrolyn::test::SilentTestServer;
using ferrolyn::test::startTask;
using ferrolyn::test::TestReply;
using ferrolyn::test::thrownAs;

namespace {

// Records the hooks it sees; optionally resolves failures with a fixed reply.
class RecordingInterceptor : public HttpInterceptor {
public:
    // The log is shared between interceptors and not owned here, so the list must outlive each
    // interceptor that writes to it.
    RecordingInterceptor(QString name, QStringList* log) : m_name(std::move(name)), m_log(log) {}
    // While this is empty, onFailure() leaves the failure unresolved and the next interceptor gets
    // its turn. Once set, it is returned on each failure, as onFailure() copies it and does not
    // clear it.
    std::optional<HttpResponse> resolveWith;

    QCoro::Task<void> onRequest(HttpRequest& request) override
    {
        *m_log << m_name + QStringLiteral(".request");
        // Appends to the header instead of replacing it, so the value shows the order of the hooks
        // and that each sees the changes of the one before: "a" then "b" arrives as "ab".
        request.headers.set(QStringLiteral("x-seen-by"), request.headers.value(QStringLiteral("x-seen-by")) + m_name);
        co_return;
    }
    QCoro::Task<void> onResponse(HttpResponse&) override
    {
        *m_log << m_name + QStringLiteral(".reply");
        co_return;
    }
    QCoro::Task<std::optional<HttpResponse>> onFailure(HttpFailure&) override
    {
        *m_log << m_name + QStringLiteral(".failure");
        co_return resolveWith;
    }

private:
    QString m_name;
    QStringList* m_log;
};

// On a 409 re-issues the request once through its client with a marker header.
class ReissueInterceptor : public HttpInterceptor {
public:
    // A weak handle, because the client is given this interceptor in turn and a strong one could
    // keep both alive for ever. It must be set, and the client still alive, when a 409 comes in,
    // since the result of lock() is used at once.
    HttpClient::Weak client;
    QCoro::Task<std::optional<HttpResponse>> onFailure(HttpFailure& failure) override
    {
        // A connection failure carries no response, so that is tested before the status is read.
        // The marker header stops a loop: the second send passes through this same hook, and
        // another 409 is then left as a failure.
        if (!failure.response || failure.response->statusCode != 409 || failure.request.headers.contains(QStringLiteral("x-again")))
            co_return std::nullopt;
        // Works on a copy, so the failed request keeps its headers. The copy lives in the
        // coroutine until the awaited send has ended.
        HttpRequest again = failure.request;
        again.headers.set(QStringLiteral("x-again"), QStringLiteral("1"));
        co_return co_await client.lock()->send(again);
    }
};

// Leaves the other options at their defaults, so a test that needs a fake scheduler or its own
// idle limit sets it on the result.
HttpClientOptions optionsFor(const QString& baseUrl)
{
    HttpClientOptions options;
    options.baseUrl = baseUrl;
    return options;
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the rows for the slot of
// the same name, which then runs once per row.
class TestHttpClient : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. The server is shared by them
    // all, so requests and handlers left from the row before have to go: checks such as
    // requests().size() == 1 count from an empty list.
    void init()
    {
        QVERIFY(m_server.ok());
        m_server.clear();
        m_server.setHandler([](const RecordedRequest&) { return TestReply::json(Json::object({{"ok", true}})); });
    }

    void methodsAndBodiesArrive_data()
    {
        // The enum travels as an int and is cast back to HttpMethod in the test. An empty
        // contentType means that the header is not compared for that row.
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("body"); // JSON text, "text:..." or empty
        QTest::addColumn<QString>("wireMethod");
        QTest::addColumn<QByteArray>("wireBody");
        QTest::addColumn<QByteArray>("contentType");

        QTest::addRow("GET without a body") << int(HttpMethod::Get) << "" << "GET" << QByteArray() << QByteArray();
        // "z" stands before "a" so that a JSON type which sorts its keys would fail: the bytes on
        // the wire must match the text of the row.
        QTest::addRow("POST with a JSON map keeps its key order")
            << int(HttpMethod::Post) << R"({"z":1,"a":[1,2]})" << "POST" << QByteArray(R"({"z":1,"a":[1,2]})") << QByteArray("application/json");
        QTest::addRow("PUT with a JSON list") << int(HttpMethod::Put) << "[1,2]" << "PUT" << QByteArray("[1,2]") << QByteArray("application/json");
        QTest::addRow("PATCH with a JSON map") << int(HttpMethod::Patch) << R"({"a":1})" << "PATCH" << QByteArray(R"({"a":1})") << QByteArray("application/json");
        QTest::addRow("DELETE with a JSON body sends the body")
            << int(HttpMethod::Delete) << R"({"ids":[3,4]})" << "DELETE" << QByteArray(R"({"ids":[3,4]})") << QByteArray("application/json");
        QTest::addRow("DELETE without a body") << int(HttpMethod::Delete) << "" << "DELETE" << QByteArray() << QByteArray();
        // The expected body is UTF-8, where the accented letter takes two bytes, c3 a9, so five
        // characters arrive as six bytes.
        QTest::addRow("POST with text") << int(HttpMethod::Post) << "text:héllo" << "POST" << QByteArray("h\xc3\xa9llo") << QByteArray("text/plain; charset=utf-8");
        QTest::addRow("HEAD") << int(HttpMethod::Head) << "" << "HEAD" << QByteArray() << QByteArray();
    }

    void methodsAndBodiesArrive()
    {
        QFETCH(int, method);
        QFETCH(QString, body);
        QFETCH(QString, wireMethod);
        QFETCH(QByteArray, wireBody);
        QFETCH(QByteArray, contentType);

        HttpClient client(optionsFor(m_server.baseUrl()));
        // Stays as constructed when the row's text is empty, which stands for a request without a
        // body.
        HttpBody payload;
        // The prefix selects a text body and mid(5) cuts off its five characters: "text:héllo"
        // sends "héllo". Other text must be valid JSON, as the parse result is dereferenced
        // without a check.
        if (body.startsWith(QLatin1String("text:")))
            payload = body.mid(5);
        else if (!body.isEmpty())
            payload = *tryParseJson(body);
        const HttpResponse reply = runTask(client.send(client.makeRequest(HttpMethod(method), QStringLiteral("/items"), payload, RequestOptions())));
        QCOMPARE(reply.statusCode, 200);
        QCOMPARE(m_server.requests().size(), qsizetype(1));
        const RecordedRequest& got = m_server.requests()[0];
        QCOMPARE(got.method, wireMethod);
        QCOMPARE(got.path, QStringLiteral("/items"));
        QCOMPARE(got.body, wireBody);
        if (!contentType.isEmpty())
            QCOMPARE(got.header("content-type"), contentType);
    }

    void repliesAreDecoded_data()
    {
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("raw");
        QTest::addColumn<int>("responseType");
        // The dump tells a decoded value from text: a decoded map gives {}, while the same
        // characters kept as text give "{}" in quotes.
        QTest::addColumn<QString>("expected"); // dump of the decoded value

        const int json = int(ResponseType::Json), text = int(ResponseType::Text), bytes = int(ResponseType::Bytes);
        QTest::addRow("a JSON map") << QByteArray("application/json") << QByteArray(R"({"b":1,"a":2})") << json << R"({"b":1,"a":2})";
        QTest::addRow("a JSON list with a charset") << QByteArray("application/json; charset=utf-8") << QByteArray("[1]") << json << "[1]";
        QTest::addRow("a vendor JSON type") << QByteArray("application/vnd.api+json") << QByteArray("{}") << json << "{}";
        QTest::addRow("plain text stays text") << QByteArray("text/plain") << QByteArray("Success") << json << "\"Success\"";
        QTest::addRow("JSON text without a JSON type stays text") << QByteArray("text/plain") << QByteArray("{}") << json << "\"{}\"";
        // Bad JSON is not a failure at this level: the call succeeds and data holds the five
        // characters as a string, so a caller cannot take a JSON content type as proof of a
        // decoded value.
        QTest::addRow("broken JSON under a JSON type is delivered as text") << QByteArray("application/json") << QByteArray("{oops") << json << "\"{oops\"";
        QTest::addRow("an empty body is nothing") << QByteArray("application/json") << QByteArray() << json << "null";
        QTest::addRow("text mode keeps JSON as text") << QByteArray("application/json") << QByteArray("[1]") << text << "\"[1]\"";
        // Only data is null here; the bytes are still found in raw, which the test compares for
        // each row.
        QTest::addRow("byte mode decodes nothing") << QByteArray("application/json") << QByteArray("[1]") << bytes << "null";
    }

    void repliesAreDecoded()
    {
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, raw);
        QFETCH(int, responseType);
        QFETCH(QString, expected);

        // The handler captures the row's locals by reference, so it may serve requests only while
        // this function runs. init() replaces it before the next row.
        m_server.setHandler([&](const RecordedRequest&) { return TestReply{200, raw, contentType, {}}; });
        HttpClient client(optionsFor(m_server.baseUrl()));
        RequestOptions options;
        options.responseType = ResponseType(responseType);
        const HttpResponse reply = runTask(client.get(QStringLiteral("/r"), options));
        QCOMPARE(dumpJsonString(reply.data), expected);
        QCOMPARE(reply.raw, raw);
    }

    // The client's headers serve as defaults under those of the request, while the query in the
    // path and the query in the options are joined.
    void queryAndHeadersAreMergedOverTheClientsOwn()
    {
        HttpClientOptions base = optionsFor(m_server.baseUrl());
        base.headers.set(QStringLiteral("x-client"), QStringLiteral("base"));
        base.headers.set(QStringLiteral("x-both"), QStringLiteral("base"));
        HttpClient client(base);
        RequestOptions options;
        // Spelled in another case than the client's "x-both" on purpose: names must match without
        // regard to case, so that the value is replaced and not sent as a second header.
        options.headers.set(QStringLiteral("X-Both"), QStringLiteral("request"));
        // The value holds the query's own separators. Sent without escaping, "a&b c=d" would be
        // split at the "&" and q would read back as "a".
        options.query = {{QStringLiteral("q"), QStringLiteral("a&b c=d")}, {QStringLiteral("tenant"), QStringLiteral("zdx")}};
        runTask(client.get(QStringLiteral("/search?page=2"), options));
        const RecordedRequest& got = m_server.requests().at(0);
        QCOMPARE(got.header("x-client"), QByteArray("base"));
        QCOMPARE(got.header("x-both"), QByteArray("request"));
        QCOMPARE(got.query.queryItemValue(QStringLiteral("q"), QUrl::FullyDecoded), QStringLiteral("a&b c=d"));
        QCOMPARE(got.query.queryItemValue(QStringLiteral("tenant")), QStringLiteral("zdx"));
        QCOMPARE(got.query.queryItemValue(QStringLiteral("page")), QStringLiteral("2"));
    }

    void multipartUploadArrivesWhole()
    {
        HttpClient client(optionsFor(m_server.baseUrl()));
        MultipartBody form;
        form.addField(QStringLiteral("ocr"), QStringLiteral("true"));
        // The length is passed because the data holds a zero byte, at which a length taken from
        // the C string would stop. The line starting with two dashes looks like a part delimiter
        // and must come through as content.
        QByteArray pdf("%PDF-1.4\r\n--not-a-boundary\r\n\x00\x01\x02", 30);
        form.addFile(QStringLiteral("file"), QStringLiteral("bill of materials.pdf"), pdf, QStringLiteral("application/pdf"));
        runTask(client.post(QStringLiteral("/upload"), form));

        const RecordedRequest& got = m_server.requests().at(0);
        QVERIFY(got.header("content-type").startsWith("multipart/form-data; boundary="));
        // The boundary is chosen by the sender, so the parser takes it from the content-type
        // header. The parts are then checked in the order in which they were added.
        const auto parts = ferrolyn::test::parseMultipart(got.header("content-type"), got.body);
        QCOMPARE(parts.size(), std::size_t(2));
        QCOMPARE(parts[0].name, QStringLiteral("ocr"));
        QCOMPARE(parts[0].data, QByteArray("true"));
        QCOMPARE(parts[1].name, QStringLiteral("file"));
        QCOMPARE(parts[1].fileName, QStringLiteral("bill of materials.pdf"));
        QCOMPARE(parts[1].contentType, QByteArray("application/pdf"));
        QCOMPARE(parts[1].data, pdf);
    }

    void hooksRunInOrder()
    {
        // Declared before the client and the interceptors, so it is destroyed after them; they
        // hold a pointer to it.
        QStringList log;
        HttpClient client(optionsFor(m_server.baseUrl()));
        auto first = std::make_shared<RecordingInterceptor>(QStringLiteral("a"), &log);
        auto second = std::make_shared<RecordingInterceptor>(QStringLiteral("b"), &log);
        client.addInterceptor(first);
        client.addInterceptor(second);

        runTask(client.get(QStringLiteral("/ok")));
        // Replies pass through the hooks in the order of registration too, not in reverse as in
        // nested middleware.
        QCOMPARE(log, QStringList({"a.request", "b.request", "a.reply", "b.reply"}));
        QCOMPARE(m_server.requests().at(0).header("x-seen-by"), QByteArray("ab"));

        log.clear();
        // A 404 is a failure for the client: the failure hooks run in place of the reply hooks,
        // and the caller gets an HttpFailure with the decoded body attached.
        m_server.setHandler([](const RecordedRequest&) { return TestReply::json(Json::object({{"error", "no"}}), 404); });
        const HttpFailure failure = expectThrown<HttpFailure>([&] { runTask(client.get(QStringLiteral("/missing"))); });
        QCOMPARE(log, QStringList({"a.request", "b.request", "a.failure", "b.failure"}));
        QCOMPARE(failure.kind, HttpFailureKind::BadResponse);
        QVERIFY(failure.response);
        QCOMPARE(failure.response->statusCode, 404);
        QCOMPARE(dumpJsonString(failure.response->data), QStringLiteral(R"({"error":"no"})"));

        log.clear();
        HttpResponse substitute;
        substitute.statusCode = 200;
        substitute.data = "from hook";
        // Only the first interceptor resolves. Its substitute ends the chain, so "b.failure" is
        // missing from the log, no reply hook runs, and the caller gets a normal result although
        // the server said 404.
        first->resolveWith = substitute;
        const HttpResponse resolved = runTask(client.get(QStringLiteral("/missing")));
        QCOMPARE(log, QStringList({"a.request", "b.request", "a.failure"}));
        QCOMPARE(dumpJsonString(resolved.data), QStringLiteral("\"from hook\""));
    }

    void failureHookCanReissueTheRequest()
    {
        // Answers 409 until the marker header is present. The first send fails, the hook sends
        // again with x-again, and the second reply becomes the result of the one post() call,
        // which makes two requests on the server.
        m_server.setHandler([](const RecordedRequest& r) {
            return r.hasHeader("x-again") ? TestReply::json(Json::object({{"second", true}})) : TestReply::json(Json::object(), 409);
        });
        HttpClient client(optionsFor(m_server.baseUrl()));
        auto reissue = std::make_shared<ReissueInterceptor>();
        reissue->client = client.weak();
        client.addInterceptor(reissue);
        const HttpResponse reply = runTask(client.post(QStringLiteral("/once"), Json::object({{"n", 1}})));
        QCOMPARE(dumpJsonString(reply.data), QStringLiteral(R"({"second":true})"));
        QCOMPARE(m_server.count(QStringLiteral("/once")), 2);
        // The copied request must still carry its body, so the second send has the same bytes as
        // the first.
        QCOMPARE(m_server.requests()[1].body, QByteArray(R"({"n":1})"));
    }

    void refusedConnectionIsAConnectionError()
    {
        const quint16 port = ferrolyn::test::unusedLoopbackPort();
        QVERIFY(port != 0);
        HttpClient client(optionsFor(QStringLiteral("http://127.0.0.1:%1").arg(port)));
        const HttpFailure failure = expectThrown<HttpFailure>([&] { runTask(client.get(QStringLiteral("/x"))); });
        QCOMPARE(failure.kind, HttpFailureKind::ConnectionError);
        // No HTTP reply was received, so code handling this kind must not read failure.response.
        QVERIFY(!failure.response);
    }

    void cancellingEndsTheRequest()
    {
        SilentTestServer silent;
        QVERIFY(silent.ok());
        HttpClient client(optionsFor(silent.baseUrl()));

        // Cancelled before the call starts, so the request has to end without opening a
        // connection.
        CancelToken early;
        early.cancel();
        RequestOptions before;
        before.cancelToken = early;
        QCOMPARE(expectThrown<HttpFailure>([&] { runTask(client.get(QStringLiteral("/x"), before)); }).kind, HttpFailureKind::Cancelled);
        QCOMPARE(silent.connections(), 0);

        CancelToken late;
        RequestOptions during;
        // The token is handed over before cancel() is called, so the copy in the options has to
        // share its state with the one kept here.
        during.cancelToken = late;
        auto state = startTask(client.get(QStringLiteral("/x"), during));
        // The blank line ends the request's headers. Waiting for it makes sure that the cancel
        // hits a request already on the wire, not one still being set up.
        QTRY_VERIFY(silent.received().contains("\r\n\r\n"));
        late.cancel();
        QTRY_VERIFY(state->done);
        const HttpFailure failure = thrownAs<HttpFailure>(state->error);
        QCOMPARE(failure.kind, HttpFailureKind::Cancelled);
    }

    // A server that accepts the connection and then says nothing must not hang the caller.
    void silentServerTimesOut()
    {
        SilentTestServer silent;
        QVERIFY(silent.ok());
        // Clock and state are declared before the client that gets pointers to them, so they
        // outlive it.
        FakeClock clock;
        AppNetworkState state;
        ApiClientOptions options;
        options.baseUrl = silent.baseUrl();
        options.state = &state;
        options.scheduler = &clock;
        options.idleTimeoutMs = 30000;
        ApiClient client(options);

        auto pending = startTask(client.transport.get(QStringLiteral("/reference-data/app-config")));
        QTRY_VERIFY(silent.received().contains("\r\n\r\n"));
        // Stops one millisecond short of the 30000 limit. Events are then processed so that a
        // limit firing too early would show in done; the last millisecond must end the call.
        clock.advance(29999);
        QCoreApplication::processEvents();
        QVERIFY(!pending->done);
        clock.advance(1);
        QTRY_VERIFY(pending->done);
        const HttpFailure failure = thrownAs<HttpFailure>(pending->error);
        QCOMPARE(failure.kind, HttpFailureKind::ReceiveTimeout);
        // ApiClient attaches its own exception to the transport failure, so a caller can read
        // either the kind or the typed error with its message.
        auto* timeout = failure.errorAs<TimeoutApiException>();
        QVERIFY(timeout);
        QCOMPARE(timeout->message(), QStringLiteral("Request timed out"));
    }

    // Sets no scheduler, so the limit runs in real time; 150 ms keeps the test short.
    void idleTimeOutRunsOnTheSystemScheduler()
    {
        SilentTestServer silent;
        QVERIFY(silent.ok());
        HttpClientOptions options = optionsFor(silent.baseUrl());
        options.idleTimeoutMs = 150;
        HttpClient client(options);
        QElapsedTimer elapsed;
        elapsed.start();
        const HttpFailure failure = expectThrown<HttpFailure>([&] { runTask(client.post(QStringLiteral("/x"), Json::object({{"a", 1}}))); });
        // Which kind is reported depends on whether the limit counts as met while sending or while
        // waiting for the reply, so both are accepted.
        QVERIFY(failure.kind == HttpFailureKind::ReceiveTimeout || failure.kind == HttpFailureKind::SendTimeout);
        QVERIFY(elapsed.elapsed() >= 150);
        // A timed-out post must not be sent again by itself: one connection in all.
        QCOMPARE(silent.connections(), 1);
    }

    void longRunningOptionsKeepTheirHourLimits()
    {
        SilentTestServer silent;
        QVERIFY(silent.ok());
        FakeClock clock;
        HttpClientOptions options = optionsFor(silent.baseUrl());
        options.scheduler = &clock;
        options.idleTimeoutMs = 30000;
        HttpClient client(options);

        MultipartBody form;
        form.addFile(QStringLiteral("file"), QStringLiteral("a.pdf"), QByteArray(2048, 'x'));
        // The options from RequestConfig::build() must win over the client's 30000 ms idle limit.
        // After 10 minutes, or 600000 ms, the call is still pending; one more hour, 70 minutes in
        // total, ends it.
        auto pending = startTask(client.post(QStringLiteral("/buyer/bom/extract-text-from-file"), form, RequestConfig::build()));
        // More bytes than the file holds, headers included, show that the upload is well under way
        // before the clock moves.
        QTRY_VERIFY(silent.received().size() > 2048);
        QCoreApplication::processEvents();
        clock.advance(10 * 60 * 1000);
        QCoreApplication::processEvents();
        QVERIFY(!pending->done);
        clock.advance(3600 * 1000);
        QTRY_VERIFY(pending->done);
        const HttpFailure failure = thrownAs<HttpFailure>(pending->error);
        QVERIFY(failure.kind == HttpFailureKind::ReceiveTimeout || failure.kind == HttpFailureKind::SendTimeout);
    }

    void connectTimeoutBoundsTheWaitForAnyProgress()
    {
        SilentTestServer silent;
        QVERIFY(silent.ok());
        FakeClock clock;
        HttpClientOptions options = optionsFor(silent.baseUrl());
        options.scheduler = &clock;
        HttpClient client(options);
        RequestOptions request;
        // The server does accept the connection and receives the request, yet the call ends as
        // ConnectionTimeout: this limit also covers the wait for a first sign of a reply.
        request.connectTimeoutMs = 5000;
        auto pending = startTask(client.get(QStringLiteral("/x"), request));
        QTRY_VERIFY(silent.received().contains("\r\n\r\n"));
        clock.advance(5000);
        QTRY_VERIFY(pending->done);
        const HttpFailure failure = thrownAs<HttpFailure>(pending->error);
        QCOMPARE(failure.kind, HttpFailureKind::ConnectionTimeout);
    }

private:
    // One instance serves all tests of the class; init() resets it between them.
    LoopbackHttpServer m_server;
};

FERROLYN_TEST_GUILESS_MAIN(TestHttpClient)
#include "tst_http_client.moc"
