/*
 * Checks what the static crash-report service hands to its client, using a fake client that
 * records the calls and sends nothing. setup() supplies the service with fixed package data, a
 * fake clock, temporary paths and a factory for the fake; a test may change single fields before
 * it runs RaygunService::init(). After that it calls the service and reads the result from
 * m_client, or from the captured log where a failure must not get out. The service is reset before
 * and after each test because its state is shared by the whole process.
 */
#include "core/async/async.h"
#include "core/config/build_settings.h"
#include "core/network/models/api_exception.h"
#include "core/services/raygun_service.h"

#include "support/async_test.h"
#include "support/fake_clock.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace ferrolyn;

namespace {

// One call of send(), kept as copies so that a test can look at it after the caller's arguments
// are gone.
struct Sent {
    CrashError error;
    QStringList tags;
    Json data;
};

// Records what the service asks of the crash-report client.
class FakeCrashClient final : public CrashReportClient {
public:
    // Accepts any path without throwing, so an empty folder in a test means that the service did
    // not get as far as this call.
    void setReportFolder(const QString& path) override { folder = path; }
    void init(const QString& key, const QString& v) override
    {
        apiKey = key;
        version = v;
    }
    // Writes the same field as init(), so a test sees a later update simply as a changed version.
    void setVersion(const QString& v) override { version = v; }
    void setTags(const QStringList& t) override { tags = t; }
    void setCustomData(const Json& d) override { customData = d; }
    void setUser(const std::optional<CrashUser>& u) override
    {
        user = u;
        ++userCalls;
    }
    // Hands out the list itself and not a copy, so the service can shorten it. The fake sets no
    // limit of its own; the cap of 30 has to come from the service.
    QList<Breadcrumb>& breadcrumbs() override { return crumbs; }
    // The newest entry goes to the front, so crumbs.first() is the latest screen.
    void recordBreadcrumb(const Breadcrumb& c) override { crumbs.prepend(c); }
    void send(const CrashError& e, const QStringList& t, const Json& d) override { sent.append({e, t, d}); }

    QString folder, apiKey, version;
    QStringList tags;
    Json customData;
    std::optional<CrashUser> user;
    int userCalls = 0;
    QList<Breadcrumb> crumbs;
    QList<Sent> sent;
};

// An exception that also brings report data: the message comes from runtime_error and the extra
// fields from raygunDetails(), so the service must find the second base in the error it is given.
class DetailedError : public std::runtime_error, public CrashReportDetails {
public:
    DetailedError() : std::runtime_error("ServerApiException: Server error") {}
    Json raygunDetails() const override
    {
        // The null requestId is there to be dropped: the expected data in
        // reportsCarryUserAndDetails has no such key.
        return {{"endpoint", "GET /functions/v1/user/me"}, {"statusCode", 503}, {"backendMessage", "Server error"},
                {"requestId", nullptr}};
    }
};

// Starts from the compiled settings and fixes the two values that end up in the tags, so these do
// not depend on how the tests were built.
BuildSettings productionBuild()
{
    BuildSettings s = BuildSettings::compiled();
    s.clientId = QStringLiteral("ferrolyn");
    s.environment = QStringLiteral("production");
    return s;
}

} // namespace

class TestRaygunService : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    // Not owned. It points into the client that the service holds, and stays null as long as no
    // client has been made.
    FakeCrashClient* m_client = nullptr;
    int m_clientsMade = 0;
    test::FakeClock m_clock;
    std::unique_ptr<ScopedBuildSettingsOverride> m_build;

    // The returned setup refers to this test object through the factory's this pointer and the
    // clock's address.
    RaygunService::Setup setup(const QString& key)
    {
        RaygunService::Setup s;
        s.apiKey = key;
        s.packageInfo = [] { return PackageInfo{QStringLiteral("1.4.0"), QStringLiteral("27")}; };
        s.makeClient = [this]() -> std::unique_ptr<CrashReportClient> {
            ++m_clientsMade;
            auto client = std::make_unique<FakeCrashClient>();
            // The address is noted before the pointer is handed over, as the service is the owner
            // from then on.
            m_client = client.get();
            return client;
        };
        s.paths = AppPaths::under(m_root.path());
        s.clock = &m_clock;
        return s;
    }

private Q_SLOTS:
    // Runs before each test function. The service is reset first, so that the cleared pointer and
    // count describe a service without a client.
    void init()
    {
        RaygunService::resetForTesting();
        m_client = nullptr;
        m_clientsMade = 0;
        m_build = std::make_unique<ScopedBuildSettingsOverride>(productionBuild());
    }
    // Qt Test runs this after a failed test too. The service is reset while the overridden build
    // settings are still in force.
    void cleanup()
    {
        RaygunService::resetForTesting();
        m_build.reset();
    }

    void withoutAKeyNothingIsStoredOrSent()
    {
        test::LogCapture log;
        // An empty key switches reporting off. No client is made, so m_client is null throughout
        // this test and the calls below have to cope without one.
        test::runTask(RaygunService::init(setup(QString())));
        QVERIFY(!RaygunService::isInitialized());
        QVERIFY(log.contains(QStringLiteral("reporting is disabled")));

        RaygunService::dispatchError(std::runtime_error("boom"), {QStringLiteral("unhandled-error")});
        RaygunService::setUser(QStringLiteral("jane@example.com"), QStringLiteral("Jane"), QStringLiteral(" Jane Doe "),
                               QStringLiteral("17"), QStringLiteral("ferrolyn"));
        RaygunService::recordScreen(QStringLiteral("/orders/12"));
        QCOMPARE(m_clientsMade, 0);
        // The temporary root is shared by all tests of the class, so this holds because the test
        // is declared ahead of those that create the folder; Qt Test runs them in that order.
        QVERIFY(!QDir(m_root.filePath(QStringLiteral("support/raygun_reports"))).exists());
        QVERIFY(log.contains(QStringLiteral("[RaygunService] (not initialized, skipping) [unhandled-error]: boom")));
        // The user is still remembered for later reports.
        QCOMPARE(RaygunService::userEmail(), std::optional<QString>(QStringLiteral("jane@example.com")));
        QCOMPARE(RaygunService::userTenant(), std::optional<QString>(QStringLiteral("ferrolyn")));
    }

    void initTagsTheInstallation()
    {
        test::runTask(RaygunService::init(setup(QStringLiteral("k3yFromTheBuild0000ab"))));
        QVERIFY(RaygunService::isInitialized());
        QCOMPARE(m_client->apiKey, QStringLiteral("k3yFromTheBuild0000ab"));
        // Made from version "1.4.0" and build "27"; no patch part is added while the number is
        // unknown.
        QCOMPARE(m_client->version, QStringLiteral("1.4.0 (27)"));
        QCOMPARE(m_client->tags,
                 (QStringList{QStringLiteral("client:ferrolyn"), QStringLiteral("env:production"),
                              QStringLiteral("platform:windows")}));
        // The comparison is on the text, so the order of the keys counts as well as their values.
        // "patch" reads "none" as long as no number has arrived.
        const std::string expected = "{\"client\":\"ferrolyn\",\"env\":\"production\",\"app\":\"Ferrolyn\","
                                     "\"version\":\"1.4.0\",\"build\":\"27\",\"patch\":\"none\",\"platform\":\"windows\"}";
        QCOMPARE(m_client->customData.dump(), expected);
        QCOMPARE(QDir::fromNativeSeparators(m_client->folder), m_root.filePath(QStringLiteral("support/raygun_reports")));
        QVERIFY(QDir(m_client->folder).exists());
    }

    void missingPackageInformationGivesUnknown()
    {
        auto s = setup(QStringLiteral("key"));
        // Without package data the label is the single word "unknown", not the usual pattern of
        // version and build filled with it.
        s.packageInfo = [] { return std::optional<PackageInfo>(); };
        test::runTask(RaygunService::init(s));
        QCOMPARE(m_client->version, QStringLiteral("unknown"));
        QVERIFY(m_client->customData["build"] == Json("unknown"));
        QVERIFY(m_client->customData["version"] == Json("unknown"));
    }

    void aPatchNumberArrivingLaterUpdatesVersionAndData()
    {
        Completer<std::optional<int>> patch;
        auto s = setup(QStringLiteral("key"));
        // The query waits on the Completer until complete() is called. That the init task below
        // still finishes shows that it does not wait for the patch number.
        s.patchNumber = [&patch]() -> QCoro::Task<std::optional<int>> { co_return co_await patch; };
        test::runTask(RaygunService::init(s));
        QCOMPARE(m_client->version, QStringLiteral("1.4.0 (27)"));
        patch.complete(3);
        // The number arrives through a waiting coroutine, so the check allows time for it to
        // resume. The label grows from "1.4.0 (27)" to "1.4.0 (27) | 3".
        QTRY_COMPARE(m_client->version, QStringLiteral("1.4.0 (27) | 3"));
        // The text "none" is replaced by the number 3, not by the string "3".
        QVERIFY(m_client->customData["patch"] == Json(3));
        QCOMPARE(RaygunService::versionLabel(), QStringLiteral("1.4.0 (27) | 3"));
    }

    void aFailingPatchQueryIsOnlyLogged()
    {
        test::LogCapture log;
        auto s = setup(QStringLiteral("key"));
        // The co_return that is not reached is what makes this lambda a coroutine. Without it the
        // exception would be thrown at the call itself, not when the task is awaited.
        s.patchNumber = []() -> QCoro::Task<std::optional<int>> {
            throw std::runtime_error("updater not ready");
            co_return std::nullopt;
        };
        test::runTask(RaygunService::init(s));
        // The failure may be logged after init() has finished, hence the wait.
        QTRY_VERIFY(log.contains(QStringLiteral("[RaygunService] could not read the patch number: updater not ready")));
        QVERIFY(RaygunService::isInitialized());
        QCOMPARE(m_client->version, QStringLiteral("1.4.0 (27)"));
    }

    void anUnusableReportFolderIsOnlyLogged()
    {
        // The support "folder" is a file, so the report folder cannot be made.
        QFile blocker(m_root.filePath(QStringLiteral("blocked")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        test::LogCapture log;
        auto s = setup(QStringLiteral("key"));
        s.paths = AppPaths(blocker.fileName(), m_root.path());
        test::runTask(RaygunService::init(s));
        QVERIFY(log.contains(QStringLiteral("[RaygunService] could not set the report folder: ")));
        // The folder was not set on the client, yet the service counts as initialized: reports can
        // go out even if they cannot be stored.
        QVERIFY(m_client->folder.isEmpty());
        QVERIFY(RaygunService::isInitialized());
    }

    void reportsCarryUserAndDetails()
    {
        test::runTask(RaygunService::init(setup(QStringLiteral("key"))));
        RaygunService::setUser(QStringLiteral("jane@example.com"), QStringLiteral("Jane"), QStringLiteral(" Jane Doe "),
                               QStringLiteral("17"), QStringLiteral("t-1"));
        // The full name arrives trimmed, and the order differs from setUser(): id first, e-mail
        // last. The tenant is no part of CrashUser; it appears in the data of each report instead.
        QCOMPARE(m_client->user, (std::optional<CrashUser>(CrashUser{"17", "Jane", "Jane Doe", "jane@example.com"})));

        RaygunService::dispatchError(DetailedError(), {QStringLiteral("has-response")},
                                     {{"endpoint", "caller's endpoint"}, {"url", "https://x.example/a"}},
                                     {QStringLiteral("#0 main")});
        QCOMPARE(m_client->sent.size(), 1);
        const Sent& report = m_client->sent.first();
        QCOMPARE(report.tags, QStringList{QStringLiteral("has-response")});
        QCOMPARE(report.error.message, QStringLiteral("ServerApiException: Server error"));
        QCOMPARE(report.error.stackTrace, QStringList{QStringLiteral("#0 main")});
        QVERIFY(report.error.className.contains(QStringLiteral("DetailedError")));
        // The order shows how the data is put together: e-mail and tenant, then the exception's
        // details, then the caller's. The caller's "endpoint" replaces the value but keeps its
        // place, the null requestId is left out, and the new key "url" goes to the end.
        const std::string expected = "{\"email\":\"jane@example.com\",\"tenant\":\"t-1\","
                                     "\"endpoint\":\"caller's endpoint\",\"statusCode\":503,"
                                     "\"backendMessage\":\"Server error\",\"url\":\"https://x.example/a\"}";
        QCOMPARE(report.data.dump(), expected);

        RaygunService::clearUser();
        QCOMPARE(m_client->user, std::optional<CrashUser>());
        // The same call also takes an exception_ptr and still finds the message "plain" in it.
        RaygunService::dispatchError(std::make_exception_ptr(std::logic_error("plain")), {QStringLiteral("t")});
        // After clearUser() the two keys stay in the report with the value "unknown".
        const std::string anonymous = "{\"email\":\"unknown\",\"tenant\":\"unknown\"}";
        QCOMPARE(m_client->sent.last().data.dump(), anonymous);
        QCOMPARE(m_client->sent.last().error.message, QStringLiteral("plain"));
    }

    void serverFailuresAddTheirDetailsAndTheCallerWins()
    {
        test::runTask(RaygunService::init(setup(QStringLiteral("key"))));
        const ServerApiException error(503, Json("down"), QStringLiteral("POST /functions/v1/buyer/x"), std::nullopt);
        RaygunService::dispatchError(error, {QStringLiteral("has-response")}, {{"endpoint", "mine"}});
        const Json& data = m_client->sent.last().data;
        QVERIFY(data["endpoint"] == Json("mine"));
        QVERIFY(data["statusCode"] == Json(503));
        // The body was the bare text "down", but for this 503 the error's details give "Server
        // error" as the message.
        QVERIFY(data["backendMessage"] == Json("Server error"));
        // The error was made without a request id, so the key is absent and not null.
        QVERIFY(!data.contains("requestId"));

        // The failure mapping reports through the installed network reporter.
        installRaygunNetworkCrashReporter();
        HttpRequest request;
        request.path = QStringLiteral("/user/me");
        // Goes through the global reporter, not the service, yet must end at the same client: the
        // tag arrives as a list of one, and the extra data is merged in.
        networkCrashReporter()->report(HttpFailure(request, HttpFailureKind::Unknown, QStringLiteral("socket closed")),
                                       QStringLiteral("no-request/response"), {{"url", "http://h/user/me"}});
        QCOMPARE(m_client->sent.last().tags, QStringList{QStringLiteral("no-request/response")});
        QVERIFY(m_client->sent.last().data["url"] == Json("http://h/user/me"));
        // The reporter is shared by the whole process, so it is taken out again for the tests that
        // follow.
        setNetworkCrashReporter(nullptr);
    }

    void breadcrumbsSkipRepeatsAndKeepTheNewest30()
    {
        test::runTask(RaygunService::init(setup(QStringLiteral("key"))));
        RaygunService::recordScreen(QStringLiteral("/orders/12"));
        RaygunService::recordScreen(QStringLiteral("/orders/13"));
        // Both locations become "/orders/:id", so the second is a repeat of the newest breadcrumb
        // and is skipped.
        QCOMPARE(m_client->crumbs.size(), 1);
        QCOMPARE(m_client->crumbs.first().message, QStringLiteral("/orders/:id"));
        QCOMPARE(m_client->crumbs.first().category, QStringLiteral("navigation"));
        QCOMPARE(m_client->crumbs.first().time, m_clock.now());

        // None of the names holds a digit; a part with one would turn into ":id" and make
        // different screens look the same.
        const QStringList names{"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf"};
        // Gives 35 different screens, as the first part runs through the seven names while the
        // second changes every seven steps. With the breadcrumb from above that makes 36, so the
        // six oldest must go. The last step, i = 34, gives names[6] and names[4], which is
        // "/golf/echo".
        for (int i = 0; i < 35; ++i)
            RaygunService::recordScreen(QStringLiteral("/%1/%2").arg(names[i % 7], names[(i / 7) % 7]));
        QCOMPARE(m_client->crumbs.size(), 30);
        QCOMPARE(m_client->crumbs.first().message, QStringLiteral("/golf/echo"));
    }

    void screenText_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("screen");
        // The part "1234" becomes ":id", and everything from the "?" on is dropped.
        QTest::newRow("ids and the query go") << "/orders/1234/detail?tab=2" << "/orders/:id/detail";
        QTest::newRow("the root stays") << "/" << "/";
        QTest::newRow("empty parts are dropped") << "/settings///profile/" << "/settings/profile";
        // One digit anywhere is enough: "PO-77a" is replaced as a whole, while "po" stays.
        QTest::newRow("any part holding a digit is an id") << "/po/PO-77a/lines" << "/po/:id/lines";
        QTest::newRow("a fragment is not part of the path") << "/mail/abc#top" << "/mail/abc";
        // "%zz" is no valid percent escape, so the location cannot be parsed as a URL; the
        // fallback cuts the raw text at the "?" and leaves the rest as it is.
        QTest::newRow("an unparsable location keeps the text before '?'") << "/a b/%zz/x?y=1" << "/a b/%zz/x";
    }

    void screenText()
    {
        QFETCH(QString, location);
        QFETCH(QString, screen);
        QCOMPARE(screenForBreadcrumb(location), screen);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestRaygunService)
#include "tst_raygun_service.moc"
