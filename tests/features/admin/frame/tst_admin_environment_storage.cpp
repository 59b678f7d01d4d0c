// Where an admin environment's files go. Two loopback servers stand for the
// main backend (the app's own storage, signed in) and a direct sandbox on a
// backend of its own; each answers storage uploads, one-shot and tus.

#include "core/config/client_config.h"
#include "core/config/runtime_client.h"
#include "core/network/api_client.h"
#include "core/network/service_config.h"
#include "core/supabase/supabase_client.h"
#include "features/admin/frame/admin_environment.h"
#include "features/admin/frame/admin_environment_storage.h"
#include "features/admin/video/admin_video_mappings.h"
#include "features/admin/video/admin_video_upload.h"
#include "support/async_test.h"
#include "support/loopback_http_server.h"

#include <QDateTime>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::runTask;
using ferrolyn::test::TestReply;

// Lets the enum be a test data column, whose values travel through Qt's meta-type system. The
// macro specialises a global template, so it has to stand outside any namespace and ahead of the
// first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(ferrolyn::ExternalApiKeyEnvironment)

namespace admin_environment_storage_test {

// A backend's storage: one-shot objects, tus creation and chunks, and the row routes of a video save.
struct StorageBackend {
    // Also returned as the id of a saved video row, which tells a test where the row was stored.
    QString name;
    LoopbackHttpServer server;
    QList<RecordedRequest> uploads;

    // The handler captures this, so the object has to stay at one address while its server runs; a
    // copied or moved backend would still answer through the old one.
    explicit StorageBackend(QString backendName)
        : name(std::move(backendName)), server([this](const RecordedRequest& r) { return answer(r); })
    {
    }

    // Answers from the request alone and keeps no upload state, so any number of uploads can run
    // through it. Recording comes before routing, so a storage request that ends in 404 is counted
    // as well.
    TestReply answer(const RecordedRequest& r)
    {
        // Row calls such as /video are left out, so the count measures file traffic alone.
        if (r.path.startsWith(QLatin1String("/storage/v1/")))
            uploads.append(r);
        // The tus creation step: the reply's Location header tells the client where to send its
        // chunks. Every upload gets the same address, which is enough because nothing is stored
        // under it.
        if (r.method == QLatin1String("POST") && r.path == QLatin1String("/storage/v1/upload/resumable")) {
            TestReply created(201, QByteArray(), QByteArray());
            created.headers.append({"Location", server.baseUrl(QStringLiteral("/storage/v1/upload/resumable/u1")).toUtf8()});
            return created;
        }
        if (r.method == QLatin1String("PATCH")) {
            // A tus server reports the offset reached after each chunk, and the client goes on
            // from there. A first chunk of 2000 bytes at offset 0 is answered with 2000.
            TestReply chunk(204, QByteArray(), QByteArray());
            chunk.headers.append({"Upload-Offset", QByteArray::number(r.header("Upload-Offset").toLongLong() + r.body.size())});
            return chunk;
        }
        // Cuts the 19 characters of "/storage/v1/object/" off the path, so the key for
        // "/storage/v1/object/video-library/c1/en.vtt" is "video-library/c1/en.vtt".
        if (r.path.startsWith(QLatin1String("/storage/v1/object/")))
            return TestReply::json(Json{{"Key", toStd(r.path.mid(19))}});
        if (r.path == QLatin1String("/video"))
            return TestReply::json(Json{{"video_id", toStd(name)}});
        // A request to an unexpected path gets an error, so a wrongly built URL cannot pass for a
        // successful upload.
        return TestReply::json(Json{{"error", "not here"}}, 404);
    }

    // Lists the distinct Authorization values in order of first use. A list with one entry
    // therefore means that all recorded uploads ran under the same session.
    QStringList bearers() const
    {
        QStringList out;
        for (const RecordedRequest& r : uploads)
            out << QString::fromUtf8(r.header("Authorization"));
        out.removeDuplicates();
        return out;
    }
};

// One main backend for the whole run: the app's storage client is process-wide.
StorageBackend& mainBackend()
{
    // Created on the first call and kept until the process ends, so the address given to the
    // storage client in initTestCase() stays valid. Its upload list also lasts from test to test
    // until init() clears it.
    static StorageBackend backend(QStringLiteral("main"));
    return backend;
}

// Lives as long as the main backend, and its upload list likewise carries over unless it is
// cleared.
StorageBackend& sandboxBackend()
{
    static StorageBackend backend(QStringLiteral("sandbox"));
    return backend;
}

// Sets the process-wide service URLs and keys; cleanup() takes them back after the test. Passing
// false gives both environments the main URL, which is the case of a sandbox served by the main
// backend.
void pointAt(bool separateSandbox)
{
    ServiceSettings s;
    s.functionsBaseUrl = mainBackend().server.baseUrl();
    // The configured URL points below /functions/v1/, while the uploads are expected under
    // /storage/v1/ on the same host. The storage address therefore has to be built from the host
    // and not by appending to this path.
    s.sandboxFunctionsBaseUrl = separateSandbox ? sandboxBackend().server.baseUrl(QStringLiteral("/functions/v1/"))
                                                : mainBackend().server.baseUrl();
    s.publishableKey = QStringLiteral("sb_publishable_main");
    s.sandboxPublishableKey = QStringLiteral("sb_publishable_sandbox");
    ServiceConfig::overrideSettings(s);
}

// An empty token gives a source that can be created and passed on as usual but fails when it is
// asked, like a staff user without a stored sandbox login.
AsyncTextSource bearerOf(QString token)
{
    return [token]() -> QCoro::Task<QString> {
        if (token.isEmpty())
            throw std::runtime_error("no stored login");
        co_return token;
    };
}

// The app's container with the direct sandbox asked for and a sandbox session that hands out `token`.
std::vector<ProviderOverride> sandboxAppOverrides(bool direct)
{
    // Replaces the configuration instead of the storage itself, so the code under test still
    // decides from the flags which backend to use.
    return {clientConfigProvider.overrideWith([direct](Ref&) {
                ClientConfig config;
                config.extras = Json{{"external_api_enabled", true}, {"admin_sandbox_from_env", direct}};
                return std::make_shared<ValueNotifier<ClientConfig>>(config);
            }),
            sandboxAdminSessionProvider.overrideWith([](Ref&) {
                // Answers the sign-in without any network, with the same token text the tests pass
                // to bearerOf(), so both ways of getting a session are checked against one
                // expected header.
                SandboxAdminSession::TokenRequest request = [](QString, QString) -> QCoro::Task<Json> {
                    co_return Json{{"access_token", "sandbox-session"}, {"expires_in", 3600}};
                };
                SandboxAdminSession::LoginSource login = [](QString email) -> QCoro::Task<std::optional<SandboxAdminSession::Login>> {
                    co_return SandboxAdminSession::Login{email, QStringLiteral("pw")};
                };
                // The clock is fixed at 1000 and the token lasts 3600 seconds, so it cannot run
                // out in the middle of a test.
                return std::make_shared<SandboxAdminSession>([] { return QStringLiteral("staff@demo.ferrolyn.test"); },
                                                             login, request, [] { return qint64(1000); });
            })};
}

// The declared size has to equal the length of the data. Copies of the result share one stream
// through its shared_ptr, so a second save calls this again to get a fresh one.
VideoUploadFile smallVideo()
{
    return VideoUploadFile{QStringLiteral("clip.mp4"), 3000, std::make_shared<MemoryByteBlockStream>(QByteArray(3000, 'v'), 1024)};
}

// For the database rows of a save only; the files take their own way through the environment's
// storage. The client is given a pointer to the state, so the state has to outlive it.
ApiClient rowsClientOn(StorageBackend& backend, AppNetworkState& state)
{
    ApiClientOptions options;
    options.baseUrl = backend.server.baseUrl();
    options.state = &state;
    return ApiClient(options);
}

} // namespace admin_environment_storage_test

namespace aest = admin_environment_storage_test;

class TestAdminEnvironmentStorage : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test, because the storage client is set up for the whole process
    // and cannot be made anew for each case.
    void initTestCase()
    {
        QVERIFY(aest::mainBackend().server.ok());
        QVERIFY(aest::sandboxBackend().server.ok());
        // The app's storage, signed in to the main backend.
        SupabaseClientOptions options;
        options.projectUrl = aest::mainBackend().server.url();
        options.apiKey = QStringLiteral("sb_publishable_main");
        // The loopback backend has no sign-in route and would answer a token refresh with 404.
        options.autoRefresh = false;
        SupabaseClient& client = SupabaseClient::initialize(options);
        // An hour ahead of the real clock in seconds, so the recovered session is still valid
        // while the tests run.
        const qint64 later = QDateTime::currentSecsSinceEpoch() + 3600;
        const Json session{{"access_token", "main-session"}, {"refresh_token", "r1"}, {"expires_at", later},
                           {"user", Json{{"id", "u1"}}}};
        // Puts the app in the signed-in state without a login request. This is where the "Bearer
        // main-session" header expected further down comes from.
        QVERIFY(runTask(client.auth().recoverSession(QString::fromStdString(session.dump()))));
    }

    // Runs before each test and each data row. The backends are shared, so uploads left from an
    // earlier row would break the checks for zero uploads.
    void init()
    {
        aest::mainBackend().uploads.clear();
        aest::sandboxBackend().uploads.clear();
    }

    // Runs after a failed test too, so settings from pointAt() do not leak into the next one.
    void cleanup() { ServiceConfig::resetSettings(); }

    // Both kinds of upload land on one backend, under its own session, and
    // the public URL names that backend; the other backend sees nothing.
    void filesGoToTheChosenEnvironmentsStorage_data()
    {
        QTest::addColumn<ExternalApiKeyEnvironment>("env");
        QTest::addColumn<bool>("direct");
        QTest::addColumn<bool>("separateSandbox");
        QTest::addColumn<bool>("toSandbox");
        // The sandbox backend is used when three things hold together: the sandbox environment,
        // the direct flag and a host of its own. Each of the other rows takes away exactly one of
        // them and lands on the main backend.
        QTest::newRow("sandbox on its own backend") << ExternalApiKeyEnvironment::sandbox << true << true << true;
        QTest::newRow("prod with a sandbox backend") << ExternalApiKeyEnvironment::prod << true << true << false;
        QTest::newRow("sandbox served by the main backend") << ExternalApiKeyEnvironment::sandbox << true << false << false;
        QTest::newRow("sandbox without the direct flag") << ExternalApiKeyEnvironment::sandbox << false << true << false;
    }

    void filesGoToTheChosenEnvironmentsStorage()
    {
        QFETCH(ExternalApiKeyEnvironment, env);
        QFETCH(bool, direct);
        QFETCH(bool, separateSandbox);
        QFETCH(bool, toSandbox);
        // Has to come before the storage is created, which is given no URL and depends on these
        // settings.
        aest::pointAt(separateSandbox);
        // The sandbox token is handed over in all rows, so those that end on the main backend also
        // show that it is not used there.
        const AdminEnvironmentStorage storage = AdminEnvironmentStorage::of(env, direct, aest::bearerOf(QStringLiteral("sandbox-session")));
        QCOMPARE(storage.isSandboxBackend(), toSandbox);

        // The 2000 bytes have to match the size passed to uploadResumable below, which is
        // announced to the server before the data is sent.
        MemoryByteBlockStream stream(QByteArray(2000, 'v'), 512);
        const QString videoUrl = runTask(storage.uploadResumable(kVideoLibraryBucket, QStringLiteral("video/mp4"), 2000,
                                                                 QStringLiteral("c1/videos/video-1.mp4"), {}, stream));
        const UploadedFileResult caption = runTask(storage.uploadFile(kVideoLibraryBucket, "WEBVTT\n",
                                                                      {QStringLiteral("c1"), QStringLiteral("subtitles")},
                                                                      QStringLiteral("en.vtt"), QStringLiteral("text/vtt"),
                                                                      QStringLiteral("subtitle")));

        aest::StorageBackend& used = toSandbox ? aest::sandboxBackend() : aest::mainBackend();
        aest::StorageBackend& other = toSandbox ? aest::mainBackend() : aest::sandboxBackend();
        QCOMPARE(other.uploads.size(), 0);
        // A lower bound, since the uploader decides how many chunks the data is cut into.
        QVERIFY(used.uploads.size() >= 3); // tus creation, its chunk, the caption
        QCOMPARE(used.bearers(), QStringList{toSandbox ? QStringLiteral("Bearer sandbox-session") : QStringLiteral("Bearer main-session")});
        QVERIFY2(videoUrl.startsWith(used.server.baseUrl() + QStringLiteral("/storage/v1/object/public/video-library/")), qPrintable(videoUrl));
        QVERIFY2(caption.publicUrl.startsWith(used.server.baseUrl()), qPrintable(caption.publicUrl));
        // The caption is uploaded after the resumable upload has finished, so its request is the
        // last one recorded.
        const RecordedRequest& captionPost = used.uploads.last();
        QCOMPARE(captionPost.header("apikey"), toSandbox ? QByteArray("sb_publishable_sandbox") : QByteArray("sb_publishable_main"));
    }

    // Without a sandbox session nothing is sent anywhere, and the main
    // backend's session is never used in its place.
    void noSandboxSessionSendsNothing()
    {
        // The sandbox is fully configured, so the missing session is the one thing that can stop
        // the upload.
        aest::pointAt(true);
        const AdminEnvironmentStorage storage = AdminEnvironmentStorage::of(ExternalApiKeyEnvironment::sandbox, true, aest::bearerOf(QString()));
        MemoryByteBlockStream stream(QByteArray(100, 'v'));
        // The token has to be fetched before the tus creation request; asking for it later would
        // leave an upload on the sandbox backend and break the count below.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runTask(storage.uploadResumable(kVideoLibraryBucket, QStringLiteral("video/mp4"), 100,
                                                                 QStringLiteral("c1/videos/v.mp4"), {}, stream)));
        QVERIFY_THROWS_EXCEPTION(std::runtime_error,
                                 runTask(storage.uploadFile(kVideoLibraryBucket, "x", {QStringLiteral("c1")}, QStringLiteral("a.png"),
                                                            QStringLiteral("image/png"), std::nullopt)));
        QCOMPARE(aest::sandboxBackend().uploads.size(), 0);
        QCOMPARE(aest::mainBackend().uploads.size(), 0);
    }

    // The app's upload controller puts a save made on SANDBOX in the sandbox's
    // storage, and the next save, made on PROD, in the main backend's again.
    void theAppsUploadControllerFollowsEachSavesEnvironment()
    {
        aest::pointAt(true);
        ProviderContainer container(aest::sandboxAppOverrides(true));
        // The same controller handles both saves, so an environment remembered from the first
        // would send the second one's files to the wrong backend.
        VideoUploadController& upload = container.read(videoUploadProvider);
        AppNetworkState network;

        NewLibraryVideo video;
        video.title = QStringLiteral("Sandbox clip");
        video.sections = {QStringLiteral("steel")};
        video.video = aest::smallVideo();
        video.captionFile = CaptionUploadFile{"WEBVTT\n", QStringLiteral("en.vtt")};
        // The backend of the rows is fixed by the service passed in, while the files follow the
        // environment argument. The tests keep the two in step, and the returned id is the name of
        // the backend that answered the row request.
        const QString sandboxId = runTask(upload.createVideo(
            AdminVideoService(aest::rowsClientOn(aest::sandboxBackend(), network)), video, ExternalApiKeyEnvironment::sandbox));
        QCOMPARE(sandboxId, QStringLiteral("sandbox"));
        QVERIFY(aest::sandboxBackend().uploads.size() >= 3);
        QCOMPARE(aest::mainBackend().uploads.size(), 0);

        // Starts the count again, so that the zero expected after the prod save speaks for that
        // save alone.
        aest::sandboxBackend().uploads.clear();
        video.video = aest::smallVideo();
        const QString mainId = runTask(upload.createVideo(AdminVideoService(aest::rowsClientOn(aest::mainBackend(), network)),
                                                          video, ExternalApiKeyEnvironment::prod));
        QCOMPARE(mainId, QStringLiteral("main"));
        QVERIFY(aest::mainBackend().uploads.size() >= 3);
        QCOMPARE(aest::sandboxBackend().uploads.size(), 0);
    }

    // A mapping's video and caption follow the same rule.
    void mappingFilesGoToTheSandboxStorage()
    {
        aest::pointAt(true);
        ProviderContainer container(aest::sandboxAppOverrides(true));
        // This form of of() takes the container and gets the direct flag and the sandbox session
        // from its providers, where the other tests pass them in by hand.
        const MappingUploaders uploads =
            MappingUploaders::storage(AdminEnvironmentStorage::of(container, ExternalApiKeyEnvironment::sandbox));
        MemoryByteBlockStream stream(QByteArray(700, 'v'));
        const QString url = runTask(uploads.video(QStringLiteral("video-tooltips"), QStringLiteral("video/mp4"), 700,
                                                  QStringLiteral("c1/videos/video-2.mp4"), {}, stream));
        const UploadedFileResult caption = runTask(uploads.caption(QStringLiteral("video-tooltips"), "WEBVTT\n",
                                                                   {QStringLiteral("c1")}, QStringLiteral("cap.vtt"),
                                                                   QStringLiteral("text/vtt"), QStringLiteral("subtitle")));
        QVERIFY(url.startsWith(aest::sandboxBackend().server.baseUrl()));
        QVERIFY(caption.publicUrl.startsWith(aest::sandboxBackend().server.baseUrl()));
        // One entry for two uploads: the resumable video and the one-shot caption use the same
        // session.
        QCOMPARE(aest::sandboxBackend().bearers(), QStringList{QStringLiteral("Bearer sandbox-session")});
        QCOMPARE(aest::mainBackend().uploads.size(), 0);
    }
};

FERROLYN_TEST_MAIN(TestAdminEnvironmentStorage)
#include "tst_admin_environment_storage.moc"
