/*
 * Sends requests through the header interceptors to a loopback server and checks which headers
 * arrive, who wins when the caller set the same header, and what the skip flags leave out. Header
 * values come from two places: an AppNetworkState that each test owns and hands to the client by
 * pointer, and the process-wide ServiceConfig, which init() sets again before every test. Override
 * interceptors are added on top of a finished client, and their failing lookups have to stop the
 * request before it is sent. The placement of the env parameter is tested by calling its
 * interceptor directly, and the URL rules by calling ServiceConfig alone, both without sending a
 * request.
 */
#include "core/network/api_client.h"
#include "core/network/interceptors/header_interceptors.h"
#include "core/network/request_config.h"
#include "core/network/service_config.h"
#include "support/async_test.h"
#include "support/loopback_http_server.h"

#include <QTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::runTask;

namespace {

// The main and sandbox keys differ, so a check can tell which one was sent. The sandbox URL stays
// empty unless a test passes one.
ServiceSettings testSettings(const QString& base, const QString& sandbox = QString())
{
    ServiceSettings s;
    s.functionsBaseUrl = base;
    s.sandboxFunctionsBaseUrl = sandbox;
    s.webOrigin = QStringLiteral("https://app.example.test");
    s.publishableKey = QStringLiteral("pk_main");
    s.sandboxPublishableKey = QStringLiteral("pk_sandbox");
    s.region = QStringLiteral("us-east-1");
    return s;
}

// An empty table cell stands for "no flags" and becomes an empty object. Other text has to be
// valid JSON, because the result of the parse is used without a check.
Json parseOrEmpty(const QString& text)
{
    if (text.isEmpty())
        return Json::object();
    return *tryParseJson(text);
}

// "a=1;b=2;!c": headers that must arrive with these values, and "!name" ones that must not.
void checkHeaders(const ferrolyn::test::RecordedRequest& got, const QString& expected)
{
    // A failed check returns from this helper alone. The test is marked as failed, but its caller
    // carries on with the next line.
    for (const QString& item : expected.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (item.startsWith(QLatin1Char('!'))) {
            const QByteArray name = item.mid(1).toLatin1();
            QVERIFY2(!got.hasHeader(name), qPrintable(QStringLiteral("unexpected header ") + item.mid(1)));
        } else {
            // The split is at the first equals sign, so a value may contain more of them. It can't
            // contain a semicolon, which separates the items.
            const qsizetype eq = item.indexOf(QLatin1Char('='));
            const QByteArray name = item.left(eq).toLatin1();
            QVERIFY2(got.hasHeader(name), qPrintable(QStringLiteral("missing header ") + item.left(eq)));
            QCOMPARE(QString::fromUtf8(got.header(name)), item.mid(eq + 1));
        }
    }
}

// Stands in for an asynchronous lookup that can be switched from failing to working. The call
// count shows whether the interceptor asked at all.
class FailingSource {
public:
    int calls = 0;
    bool fail = true;
    QCoro::Task<QString> next()
    {
        // Counted before the throw, so failed lookups are included.
        ++calls;
        if (fail)
            throw std::runtime_error("lookup failed");
        co_return QStringLiteral("sandbox-tenant");
    }
};

// A failure type of the lookup's own, with a field beyond its text.
class LookupFailure : public std::runtime_error {
public:
    LookupFailure(const char* text, int status) : std::runtime_error(text), status(status) {}
    int status;
};

} // namespace

// One server lives as long as the test object and is shared by the tests, while clients and state
// are local to each. The shared parts, the request log and ServiceConfig, are put back in init().
class TestHeaderChain : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test and each data row. Clearing the log makes requests()[0] the first
    // request of the current row, and setting the configuration undoes what the URL tests left
    // there.
    void init()
    {
        QVERIFY(m_server.ok());
        m_server.clear();
        ServiceConfig::overrideSettings(testSettings(m_server.baseUrl(QStringLiteral("/functions/v1"))));
    }
    // The override is process-wide, so it is taken back once the last test has run.
    void cleanupTestCase() { ServiceConfig::resetSettings(); }

    void chainPutsAndSetsHeaders_data()
    {
        QTest::addColumn<QString>("state"); // tenant,security,token,impersonator ("-" = absent)
        QTest::addColumn<QString>("baseExtra");
        QTest::addColumn<QString>("extra");
        QTest::addColumn<QString>("callerHeaders");
        QTest::addColumn<QString>("expected");

        // Tenant, security value and token are present and nobody is impersonated.
        const QString full = QStringLiteral("ten,sec,tok,-");
        // The referer is the web origin with a slash added, while the origin header has none.
        QTest::addRow("with the whole state and no flags every header is added")
            << full << "" << "" << ""
            << "security=sec;origin=https://app.example.test;referer=https://app.example.test/;apikey=pk_main;"
               "x-region=us-east-1;x-tenant-id=ten;authorization=Bearer tok;!x-impersonator";
        QTest::addRow("a caller's authorization is kept without skipAuth")
            << full << "" << "" << "authorization=Bearer pk_main" << "authorization=Bearer pk_main";
        // The caller's name has a capital letter and the check a small one. Header names ignore
        // case, so the two are the same header.
        QTest::addRow("a caller's authorization is kept with skipAuth")
            << full << "" << R"({"skipAuth": true})" << "Authorization=Bearer pk_main" << "authorization=Bearer pk_main";
        QTest::addRow("skipAuth leaves the bearer token out")
            << full << "" << R"({"skipAuth": true})" << "" << "!authorization;x-tenant-id=ten";
        // A flag counts only as the JSON boolean true. This row and the next one keep text and
        // numbers from switching off the bearer token by accident.
        QTest::addRow("skipAuth given as the text true is not set")
            << full << "" << R"({"skipAuth": "true"})" << "" << "authorization=Bearer tok";
        QTest::addRow("skipAuth given as 1 is not set")
            << full << "" << R"({"skipAuth": 1})" << "" << "authorization=Bearer tok";
        // This flag covers five headers: security, origin, referer, apikey and x-region. The three
        // that depend on the session or the tenant are still sent.
        QTest::addRow("skipCommonHeaders keeps tenant, bearer and impersonator only")
            << "ten,sec,tok,42" << "" << R"({"skipCommonHeaders": true})" << ""
            << "!security;!origin;!referer;!apikey;!x-region;x-tenant-id=ten;authorization=Bearer tok;x-impersonator=42";
        QTest::addRow("skipApiKey leaves out only the apikey")
            << full << "" << R"({"skipApiKey": true})" << "" << "!apikey;security=sec;x-region=us-east-1";
        QTest::addRow("skipTenant leaves out the tenant")
            << full << "" << R"({"skipTenant": true})" << "" << "!x-tenant-id;authorization=Bearer tok";
        // Values from the caller win one header at a time: the referer wasn't given, so it still
        // comes from the configuration and doesn't follow the caller's origin.
        QTest::addRow("a caller's tenant, security, origin and region win")
            << full << "" << ""
            << "x-tenant-id=mine;security=own;origin=https://other.test;x-region=eu-west-1"
            << "x-tenant-id=mine;security=own;origin=https://other.test;referer=https://app.example.test/;x-region=eu-west-1";
        // This header is set and not just filled in when absent, unlike the others. A caller can't
        // replace the id 42 of the running impersonation.
        QTest::addRow("x-impersonator is overwritten while impersonating")
            << "ten,sec,tok,42" << "" << "" << "x-impersonator=7" << "x-impersonator=42";
        QTest::addRow("a caller's x-impersonator stays when nobody is impersonated")
            << full << "" << "" << "x-impersonator=7" << "x-impersonator=7";
        // Three commas give four empty parts. An empty value drops its header altogether and
        // doesn't send it blank, while the configured headers are unaffected.
        QTest::addRow("empty state values leave their headers out")
            << ",,," << "" << "" << ""
            << "!security;!x-tenant-id;!authorization;!x-impersonator;origin=https://app.example.test;apikey=pk_main;x-region=us-east-1";
        QTest::addRow("a client-wide flag applies to every request")
            << full << R"({"skipTenant": true})" << "" << "" << "!x-tenant-id";
        // The request's false replaces the client's true, so a single request can opt back in.
        QTest::addRow("a request's flag is merged over the client-wide one")
            << full << R"({"skipTenant": true})" << R"({"skipTenant": false})" << "" << "x-tenant-id=ten";
        // The word requestConfig is no JSON but a marker for the test, which then takes its
        // options from RequestConfig::build(). The client-wide skipAuth is lost in the merge, so
        // the token is sent.
        QTest::addRow("long-running request options clear every skip flag")
            << full << R"({"skipAuth": true})" << "requestConfig" << "" << "authorization=Bearer tok;x-tenant-id=ten";
    }

    void chainPutsAndSetsHeaders()
    {
        QFETCH(QString, state);
        QFETCH(QString, baseExtra);
        QFETCH(QString, extra);
        QFETCH(QString, callerHeaders);
        QFETCH(QString, expected);

        AppNetworkState values;
        const QStringList parts = state.split(QLatin1Char(','));
        // A dash and an empty part both end as an empty string. The fourth part of "ten,sec,tok,-"
        // therefore means no impersonation.
        auto field = [&](int i) { return parts.value(i) == QLatin1String("-") ? QString() : parts.value(i); };
        values.tenantId = field(0);
        values.securityHeader = field(1);
        values.accessToken = field(2);
        values.impersonatorId = field(3);

        ApiClientOptions clientOptions;
        // The client gets a pointer and not a copy, so the state has to outlive it. Declaring
        // values first sees to that.
        clientOptions.state = &values;
        clientOptions.extra = parseOrEmpty(baseExtra);
        ApiClient client(clientOptions);

        RequestOptions options = extra == QLatin1String("requestConfig") ? RequestConfig::build() : RequestOptions{};
        // Options from build() bring their own extra, which must not be overwritten here, or the
        // row would test nothing.
        if (extra != QLatin1String("requestConfig"))
            options.extra = parseOrEmpty(extra);
        for (const QString& h : callerHeaders.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const qsizetype eq = h.indexOf(QLatin1Char('='));
            options.headers.set(h.left(eq), h.mid(eq + 1));
        }
        runTask(client.transport.get(QStringLiteral("/buyer/drafts"), options));
        // Exactly one request also rules out a silent retry.
        QCOMPARE(m_server.requests().size(), qsizetype(1));
        QCOMPARE(m_server.requests()[0].path, QStringLiteral("/functions/v1/buyer/drafts"));
        checkHeaders(m_server.requests()[0], expected);
    }

    // Two clients share one state that changes between requests. A header value stored when a
    // client was built would show up here as an outdated token.
    void stateIsReadWhenEachRequestLeaves()
    {
        AppNetworkState values;
        values.tenantId = QStringLiteral("ten");
        values.securityHeader = QStringLiteral("sec");
        values.accessToken = QStringLiteral("old");
        values.impersonatorId = QStringLiteral("42");
        ApiClientOptions o;
        o.state = &values;
        ApiClient first(o);
        ApiClient second(o);

        runTask(first.transport.get(QStringLiteral("/a")));
        values.accessToken = QStringLiteral("new");
        runTask(second.transport.get(QStringLiteral("/b")));
        // Drops the token and the impersonation but keeps the tenant and the security value, as
        // the third request shows.
        values.clearSession();
        runTask(first.transport.get(QStringLiteral("/c")));
        // Also drops the tenant and the security value. What is left in the fourth request comes
        // from ServiceConfig and not from the state.
        values.clearAll();
        runTask(first.transport.get(QStringLiteral("/d")));

        const auto& r = m_server.requests();
        QCOMPARE(r.size(), qsizetype(4));
        checkHeaders(r[0], QStringLiteral("authorization=Bearer old;x-impersonator=42"));
        checkHeaders(r[1], QStringLiteral("authorization=Bearer new"));
        checkHeaders(r[2], QStringLiteral("!authorization;!x-impersonator;x-tenant-id=ten;security=sec"));
        checkHeaders(r[3], QStringLiteral("!authorization;!x-impersonator;!x-tenant-id;!security;origin=https://app.example.test;"
                                          "referer=https://app.example.test/;apikey=pk_main;x-region=us-east-1"));
    }

    void pathAndFunctionUrlReachTheSameFunction()
    {
        AppNetworkState values;
        ApiClientOptions o;
        o.state = &values;
        ApiClient client(o);
        // A path is joined to the base URL by the client, while a full URL is already complete and
        // must not be prefixed again. Both have to arrive at the same server path, hence the count
        // of 2.
        runTask(client.transport.get(QStringLiteral("/user/truevault-access-token")));
        runTask(client.transport.get(ServiceConfig::url(QStringLiteral("user/truevault-access-token")).toString()));
        QCOMPARE(m_server.count(QStringLiteral("/functions/v1/user/truevault-access-token")), 2);
    }

    void sandboxOverridesReplaceKeySecurityAndTenant()
    {
        AppNetworkState values;
        values.tenantId = QStringLiteral("ten");
        values.securityHeader = QStringLiteral("sec");
        values.accessToken = QStringLiteral("tok");
        ApiClientOptions o;
        o.state = &values;
        ApiClient client(o);
        // The overrides are added after the client's own interceptors and replace what those have
        // set, such as pk_main with pk_sandbox.
        client.transport.addInterceptor(std::make_shared<ApiKeyOverrideInterceptor>(QStringLiteral("pk_sandbox")));
        client.transport.addInterceptor(std::make_shared<SecurityOverrideInterceptor>([]() -> QCoro::Task<QString> {
            co_return QStringLiteral("sandbox-sec");
        }));
        client.transport.addInterceptor(std::make_shared<TenantOverrideInterceptor>([]() -> QCoro::Task<QString> {
            co_return QStringLiteral("sandbox-tenant");
        }));

        // A caller's tenant beats the normal chain, but not the override: "mine" has to arrive as
        // sandbox-tenant.
        RequestOptions own;
        own.headers.set(QStringLiteral("x-tenant-id"), QStringLiteral("mine"));
        runTask(client.transport.get(QStringLiteral("/admin/users"), own));
        checkHeaders(m_server.requests().back(),
                     QStringLiteral("apikey=pk_sandbox;security=sandbox-sec;x-tenant-id=sandbox-tenant;"
                                    "authorization=Bearer tok;origin=https://app.example.test;x-region=us-east-1"));

        RequestOptions skipping;
        // The overrides obey the same flags as the headers they replace: skipCommonHeaders covers
        // key and security, skipTenant the tenant. Without that, a skipped header would come back
        // through the override.
        skipping.extra = Json::object({{"skipCommonHeaders", true}, {"skipTenant", true}});
        runTask(client.transport.get(QStringLiteral("/admin/users"), skipping));
        checkHeaders(m_server.requests().back(), QStringLiteral("!apikey;!security;!x-tenant-id"));
    }

    void failingTenantLookupFailsOnlyTheRequestsThatNeedIt()
    {
        AppNetworkState values;
        ApiClientOptions o;
        o.state = &values;
        ApiClient client(o);
        auto source = std::make_shared<FailingSource>();
        // The lambda holds its own shared pointer, so the source lives as long as the interceptor
        // that calls it.
        client.transport.addInterceptor(std::make_shared<TenantOverrideInterceptor>([source] { return source->next(); }));

        try {
            runTask(client.transport.get(QStringLiteral("/admin/a")));
            // QFAIL returns from the test, so a request that wrongly succeeds doesn't reach the
            // checks further down.
            QFAIL("the request should have been rejected");
        } catch (const HttpFailure& failure) {
            QCOMPARE(failure.message, QStringLiteral("sandbox tenant id unavailable"));
            QVERIFY(failure.error);
            // The lookup's error is no API exception, so the strict accessor finds nothing and the
            // lenient one below falls back to the unknown kind.
            QVERIFY(!apiExceptionOf(failure));
            QCOMPARE(QString::fromUtf8(failure.error->what()), QStringLiteral("lookup failed"));
            QCOMPARE(apiExceptionOrUnknown(failure)->toString(), QStringLiteral("UnknownApiException: Unknown network error"));
        }
        // The lookup runs before sending, so its failure leaves the server without a request.
        QVERIFY(m_server.requests().empty());

        RequestOptions skipTenant;
        skipTenant.extra = Json::object({{"skipTenant", true}});
        runTask(client.transport.get(QStringLiteral("/admin/b"), skipTenant));
        // Still 1 after the second request: with skipTenant the lookup isn't called, so its
        // failure can't harm requests that don't need a tenant.
        QCOMPARE(source->calls, 1);

        // The earlier failure isn't remembered. The next request asks again, which raises the
        // count to 2, and gets the tenant.
        source->fail = false;
        runTask(client.transport.get(QStringLiteral("/admin/c")));
        QCOMPARE(source->calls, 2);
        checkHeaders(m_server.requests().back(), QStringLiteral("x-tenant-id=sandbox-tenant"));
    }

    void overrideFailureKeepsTheOriginalError_data()
    {
        QTest::addColumn<bool>("tenant");
        QTest::addColumn<QString>("message");
        QTest::addRow("security override") << false << "sandbox security header unavailable";
        QTest::addRow("tenant override") << true << "sandbox tenant id unavailable";
    }
    void overrideFailureKeepsTheOriginalError()
    {
        QFETCH(bool, tenant);
        QFETCH(QString, message);
        AppNetworkState values;
        ApiClientOptions o;
        o.state = &values;
        ApiClient client(o);
        auto failing = []() -> QCoro::Task<QString> {
            throw LookupFailure("bundle not loaded", 503);
            // This line isn't reached, but it makes the lambda a coroutine. The exception then
            // travels inside the task and comes out where the task is awaited, not at the call.
            co_return QString();
        };
        if (tenant)
            client.transport.addInterceptor(std::make_shared<TenantOverrideInterceptor>(failing));
        else
            client.transport.addInterceptor(std::make_shared<SecurityOverrideInterceptor>(failing));
        try {
            runTask(client.transport.get(QStringLiteral("/admin/a")));
            QFAIL("the request should have been rejected");
        } catch (const HttpFailure& failure) {
            QCOMPARE(failure.message, message);
            // The caller sees the lookup's own failure, type and fields included.
            const auto* original = failure.errorAs<LookupFailure>();
            // The typed accessor returns a pointer, which is tested before its fields are read.
            QVERIFY(original);
            // The status would be lost if the error were copied as its base class
            // std::runtime_error, so the number shows that the whole object came through.
            QCOMPARE(original->status, 503);
            QCOMPARE(QString::fromUtf8(original->what()), QStringLiteral("bundle not loaded"));
        }
        QVERIFY(m_server.requests().empty());
    }

    void backendLibraryAdapterAddsOnlyItsThreeHeaders()
    {
        AppNetworkState values;
        values.tenantId = QStringLiteral("ten");
        values.securityHeader = QStringLiteral("sec");
        values.accessToken = QStringLiteral("tok");
        values.impersonatorId = QStringLiteral("42");
        HttpClientOptions o;
        o.baseUrl = m_server.baseUrl();
        HttpClient library(o);
        // This client has no other header interceptor, so the headers checked below come from the
        // adapter or from the caller.
        library.addInterceptor(std::make_shared<SupabaseAdapterInterceptor>(values));

        RequestOptions own;
        own.headers.set(QStringLiteral("apikey"), QStringLiteral("lib-key"));
        own.headers.set(QStringLiteral("x-region"), QStringLiteral("eu-west-1"));
        // The adapter takes no notice of this flag: security, origin and referer still have to
        // arrive.
        own.extra = Json::object({{"skipCommonHeaders", true}});
        runTask(library.post(QStringLiteral("/auth/v1/token"), Json::object(), own));
        // The caller's x-region and apikey arrive unchanged. Tenant, token and impersonator are
        // set in the state, yet the adapter doesn't send them.
        checkHeaders(m_server.requests().back(),
                     QStringLiteral("security=sec;origin=https://app.example.test;referer=https://app.example.test/;x-region=eu-west-1;"
                                    "apikey=lib-key;!x-tenant-id;!authorization;!x-impersonator"));

        // An empty security value leaves the header out. With no headers from the caller, x-region
        // is filled from the configuration, while apikey is not added.
        values.securityHeader = QString();
        runTask(library.get(QStringLiteral("/storage/v1/object")));
        checkHeaders(m_server.requests().back(), QStringLiteral("!security;!apikey;x-region=us-east-1"));
    }

    void envParamPlacement_data()
    {
        QTest::addColumn<int>("method");
        QTest::addColumn<QString>("body"); // "none", "form", "form-env", or JSON text
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expectedBody");
        QTest::addColumn<QString>("expectedQuery");

        const int get = int(HttpMethod::Get), post = int(HttpMethod::Post), del = int(HttpMethod::Delete);
        // A GET carries the parameter in its query. Other methods carry it in the body, where an
        // empty body becomes an object with env as its single key.
        QTest::addRow("a GET gets the query parameter") << get << "none" << "" << "none" << "env=prod";
        QTest::addRow("a GET that has env in its query keeps it") << get << "none" << "env=sandbox" << "none" << "env=sandbox";
        QTest::addRow("a POST without a body gets the body {env}") << post << "none" << "" << R"({"env":"prod"})" << "";
        QTest::addRow("a DELETE without a body gets the body {env}") << del << "none" << "" << R"({"env":"prod"})" << "";
        // The order of the keys matters here: b stays before a, and env comes last. The comparison
        // is on the dumped text, so sorted keys would fail it.
        QTest::addRow("a map without env gets env last") << post << R"({"b":1,"a":2})" << "" << R"({"b":1,"a":2,"env":"prod"})" << "";
        QTest::addRow("a map with env is left alone") << post << R"({"env":"x","a":2})" << "" << R"({"env":"x","a":2})" << "";
        // A list has no place for a named key, so the parameter moves to the query even for a
        // POST.
        QTest::addRow("a list body gets the query parameter") << post << R"([1,2])" << "" << "[1,2]" << "env=prod";
        QTest::addRow("a form without env gets the field") << post << "form" << "" << "form:file,env" << "";
        // The list of names would read file,env,env if a second field were added.
        QTest::addRow("a form with env is left alone") << post << "form-env" << "" << "form:file,env" << "";
    }

    void envParamPlacement()
    {
        QFETCH(int, method);
        QFETCH(QString, body);
        QFETCH(QString, query);
        QFETCH(QString, expectedBody);
        QFETCH(QString, expectedQuery);

        // The request is put together by hand and not sent, so the host name is never looked up.
        HttpRequest request;
        request.method = HttpMethod(method);
        request.baseUrl = QStringLiteral("https://fn.example.test");
        request.path = QStringLiteral("/admin/x");
        // The text is cut at its first equals sign: "env=sandbox" gives the name env and the value
        // sandbox.
        if (!query.isEmpty())
            request.query.append({query.section(QLatin1Char('='), 0, 0), query.section(QLatin1Char('='), 1)});
        // Both form cells start with the same word, so one branch builds the form and adds the env
        // field just for form-env.
        if (body.startsWith(QLatin1String("form"))) {
            MultipartBody form;
            form.addFile(QStringLiteral("file"), QStringLiteral("a.csv"), "x");
            if (body == QLatin1String("form-env"))
                form.addField(QStringLiteral("env"), QStringLiteral("sandbox"));
            request.body = form;
        } else if (body != QLatin1String("none")) {
            request.body = *tryParseJson(body);
        }

        // The interceptor changes the request in place, and the checks read it afterwards. The
        // temporary interceptor lives until the end of this statement, which covers the whole run
        // of its task.
        runTask(EnvParamInterceptor(QStringLiteral("prod")).onRequest(request));

        if (expectedBody == QLatin1String("none")) {
            QVERIFY(std::holds_alternative<std::monostate>(request.body));
        } else if (expectedBody.startsWith(QLatin1String("form:"))) {
            QStringList names;
            for (const auto& f : std::get<MultipartBody>(request.body).fields())
                names << f.name;
            QCOMPARE(names.join(QLatin1Char(',')), expectedBody.mid(5));
        } else {
            QCOMPARE(dumpJsonString(std::get<Json>(request.body)), expectedBody);
        }
        // The pairs are joined again in their order, so an extra or doubled parameter shows up in
        // the comparison.
        QStringList q;
        for (const auto& [k, v] : request.query)
            q << k + QLatin1Char('=') + v;
        QCOMPARE(q.join(QLatin1Char('&')), expectedQuery);
    }

    void serviceConfigUrls_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::addRow("a path without a leading slash") << "https://p.test/functions/v1" << "buyer/drafts" << "https://p.test/functions/v1/buyer/drafts";
        QTest::addRow("a path with one leading slash") << "https://p.test/functions/v1" << "/buyer/drafts" << "https://p.test/functions/v1/buyer/drafts";
        // One leading slash is removed at most, so "//buyer" keeps one and the joining slash makes
        // two.
        QTest::addRow("a path with two leading slashes keeps one doubled") << "https://p.test/functions/v1" << "//buyer/drafts" << "https://p.test/functions/v1//buyer/drafts";
        QTest::addRow("a base with a trailing slash") << "https://p.test/functions/v1/" << "/buyer/drafts" << "https://p.test/functions/v1/buyer/drafts";
    }

    void serviceConfigUrls()
    {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QString, expected);
        // Replaces the settings made by init(), which puts them back before the next row.
        ServiceConfig::overrideSettings(testSettings(base));
        QCOMPARE(ServiceConfig::url(path).toString(), expected);
        QVERIFY(ServiceConfig::isConfigured());
    }

    void sandboxIsSeparateBackend_data()
    {
        QTest::addColumn<QString>("sandbox");
        QTest::addColumn<bool>("separate");
        // No sandbox URL means that there is no second backend, not that there is a broken one.
        QTest::addRow("an empty sandbox URL") << "" << false;
        QTest::addRow("the main URL") << "https://p.test/functions/v1" << false;
        // The comparison ignores a trailing slash, so a difference in spelling alone doesn't count
        // as another backend.
        QTest::addRow("the main URL with a trailing slash") << "https://p.test/functions/v1/" << false;
        QTest::addRow("another project") << "https://s.test/functions/v1" << true;
    }

    void sandboxIsSeparateBackend()
    {
        QFETCH(QString, sandbox);
        QFETCH(bool, separate);
        ServiceConfig::overrideSettings(testSettings(QStringLiteral("https://p.test/functions/v1"), sandbox));
        QCOMPARE(ServiceConfig::sandboxIsSeparateBackend(), separate);
    }

private:
    LoopbackHttpServer m_server;
};

FERROLYN_TEST_GUILESS_MAIN(TestHeaderChain)
#include "tst_header_chain.moc"
