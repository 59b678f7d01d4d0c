/*
 * Runs the storage helpers end to end where a network is involved: a real transport talks to a
 * loopback server that records the requests, and the tests compare those records with what the
 * caller got back. The pure helpers for object paths, asset URLs and file names are checked by
 * value. Table-driven tests come in pairs, where the slot ending in _data fills the rows that its
 * partner fetches. The download service's transport and save dialog and the asset URLs are static
 * state, so a test that sets them puts them back before it ends.
 */
#include "core/services/file_storage_assets.h"
#include "core/services/file_storage_download.h"
#include "core/services/file_storage_upload_service.h"
#include "core/supabase/supabase_errors.h"

#include "support/async_test.h"
#include "support/loopback_http_server.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

class TestFileStorageServices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void objectPath_data();
    void objectPath();
    void uploadSendsTheObjectWithItsOptions_data();
    void uploadSendsTheObjectWithItsOptions();
    void storageErrorsPassOnUnchanged();
    void downloadReadsTheUploadsBucket();
    void assetUrls();
    void sanitizeDownloadFileName_data();
    void sanitizeDownloadFileName();
    void fileNameFromDownloadUrl_data();
    void fileNameFromDownloadUrl();
    void downloadFromUrl_data();
    void downloadFromUrl();
};

void TestFileStorageServices::objectPath_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("expected");
    // The empty folder must not leave a double slash, so {"u1", "", "w9"} joins to u1/w9. Of
    // "Form.PDF" just the extension survives, in lower case; the base name is dropped for the
    // UUID.
    QTest::addRow("empty folders are skipped and the extension is lower-cased")
        << QStringList{"u1", "", "w9"} << "Form.PDF" << QString() << "u1/w9/UUID.pdf";
    QTest::addRow("a name without extension gives none") << QStringList{"a"} << "README" << QString() << "a/UUID";
    // The name has a dot but nothing behind it, so the result must be "a/UUID" and not "a/UUID.".
    QTest::addRow("a name ending in a dot gives none") << QStringList{"a"} << "notes." << QString() << "a/UUID";
    QTest::addRow("a prefix goes before the uuid")
        << QStringList{"c1", "u1", "resale-certificates"} << "cert.png" << "resalecert"
        << "c1/u1/resale-certificates/resalecert-UUID.png";
    // With all folders empty there must be no leading slash either; the path starts with the
    // prefix.
    QTest::addRow("no folder leaves the object name alone") << QStringList{"", ""} << "t.vtt" << "cc" << "cc-UUID.vtt";
}

void TestFileStorageServices::objectPath()
{
    QFETCH(QStringList, folders);
    QFETCH(QString, fileName);
    QFETCH(QString, prefix);
    QFETCH(QString, expected);
    // An empty cell in the table means no prefix at all, so it is passed as nullopt and not as an
    // empty string.
    const std::optional<QString> p = prefix.isEmpty() ? std::nullopt : std::optional<QString>(prefix);
    // The fixed fourth argument takes the place of a random UUID and makes the whole path
    // comparable; the upload test checks the random form by its shape.
    QCOMPARE(SupabaseFileUploadService::objectPath(folders, fileName, p, "UUID"), expected);
}

void TestFileStorageServices::uploadSendsTheObjectWithItsOptions_data()
{
    QTest::addColumn<QString>("contentType");
    QTest::addRow("with a content type") << "application/pdf";
    QTest::addRow("without a content type none is sent") << QString();
}

void TestFileStorageServices::uploadSendsTheObjectWithItsOptions()
{
    QFETCH(QString, contentType);
    LoopbackHttpServer server;
    QVERIFY(server.ok());
    // The handler gives this answer whatever it is asked, so a wrong route or method shows up in
    // the checks on the recorded request, not as a failed upload.
    server.setHandler([](const RecordedRequest&) { return TestReply::untyped(200, R"({"Key":"k"})"); });
    NetworkSupabaseTransport transport;
    // The last argument supplies the signed-in user's token. When it yields one, that token and
    // not the "anon" key must reach the Authorization header.
    SupabaseStorageClient storage(server.url(), "anon", transport, [] { return QStringLiteral("user-tok"); });
    const std::optional<QString> type = contentType.isEmpty() ? std::nullopt : std::optional<QString>(contentType);
    const auto result = runTask(SupabaseFileUploadService::upload(storage, "velk-uploads", "PDFDATA",
                                                                  {"u1", "", "w9"}, "Form.PDF", type));

    // The file name is random, so its shape is checked: a lower-case version 4 UUID, whose third
    // group starts with 4 and whose fourth starts with 8, 9, a or b. The anchors also rule out a
    // leading slash and any trace of the original file name.
    static const QRegularExpression shape(
        "^u1/w9/[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}\\.pdf$");
    QVERIFY2(shape.match(result.path).hasMatch(), qPrintable(result.path));
    // The public URL has an extra "public" segment before the bucket, while the POST goes to the
    // same path without it. Both must end in the one random path, so they are built here from
    // result.path.
    QCOMPARE(result.publicUrl,
             server.baseUrl() + "/storage/v1/object/public/velk-uploads/" + result.path);
    const auto& r = server.requests().at(0);
    QCOMPARE(r.method, QStringLiteral("POST"));
    QCOMPARE(r.path, "/storage/v1/object/velk-uploads/" + result.path);
    QCOMPARE(r.body, QByteArray("PDFDATA"));
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer user-tok"));
    QCOMPARE(r.header("cache-control"), QByteArray("max-age=3600"));
    QCOMPARE(r.header("x-upsert"), QByteArray("false"));
    // With no content type the header has to be absent altogether; sending it with an empty value
    // would fail here.
    if (type)
        QCOMPARE(r.header("content-type"), contentType.toUtf8());
    else
        QVERIFY(!r.hasHeader("content-type"));
}

void TestFileStorageServices::storageErrorsPassOnUnchanged()
{
    LoopbackHttpServer server;
    QVERIFY(server.ok());
    // The body carries the status as the text "409", while the exception is expected to give it as
    // the number 409 and to keep the server's message word for word.
    server.setHandler([](const RecordedRequest&) {
        return TestReply::untyped(409, R"({"statusCode":"409","error":"Duplicate","message":"The resource already exists"})");
    });
    NetworkSupabaseTransport transport;
    SupabaseStorageClient storage(server.url(), "anon", transport, {});
    try {
        runTask(SupabaseFileUploadService::upload(storage, "video-library", "x", {"a"}, "t.png"));
        // Reached when the upload returns normally. An exception of another type is not caught
        // below, so it fails the test as well.
        QFAIL("the upload should fail");
    } catch (const SupabaseStorageException& e) {
        QCOMPARE(e.status(), 409);
        QCOMPARE(e.message(), QStringLiteral("The resource already exists"));
    }
    // Without a signed-in user the API key is the bearer.
    QCOMPARE(server.requests().at(0).header("Authorization"), QByteArray("Bearer anon"));
}

void TestFileStorageServices::downloadReadsTheUploadsBucket()
{
    LoopbackHttpServer server;
    QVERIFY(server.ok());
    server.setHandler([](const RecordedRequest&) { return TestReply::untyped(200, "BYTES"); });
    NetworkSupabaseTransport transport;
    SupabaseStorageClient storage(server.url(), "anon", transport, {});
    // No bucket is passed here: unlike upload(), which takes it as an argument, download() picks
    // velk-uploads itself, as the recorded path shows.
    QCOMPARE(runTask(SupabaseFileUploadService::download(storage, "c1/u1/bom/f.pdf")), QByteArray("BYTES"));
    QCOMPARE(server.requests().at(0).method, QStringLiteral("GET"));
    QCOMPARE(server.requests().at(0).path, QStringLiteral("/storage/v1/object/velk-uploads/c1/u1/bom/f.pdf"));
}

void TestFileStorageServices::assetUrls()
{
    // The URLs are static, so they are cleared first to start from the unconfigured state whatever
    // ran before.
    AssetStorageConfig::setBackendUrls(QString(), QString());
    QVERIFY(!AssetStorageConfig::isConfigured());
    // One URL ends in a slash and the other does not; both must give a single slash before
    // "storage".
    AssetStorageConfig::setBackendUrls("https://main.example.co/", "https://sandbox.example.co");
    QVERIFY(AssetStorageConfig::isConfigured());
    QCOMPARE(AssetStorageConfig::base(), QStringLiteral("https://main.example.co/storage/v1/object/public/tenant-assets"));
    QCOMPARE(AssetStorageConfig::assetUrl("zdx", AssetStorageConfig::kAppLogo),
             QUrl("https://main.example.co/storage/v1/object/public/tenant-assets/zdx/app/logo.png"));
    // Sandbox assets are built on the second URL, so a mix-up of the two hosts would show here.
    QCOMPARE(AssetStorageConfig::sandboxAssetUrl("zdx"),
             QUrl("https://sandbox.example.co/storage/v1/object/public/tenant-assets/zdx/space_5.png"));
    // One slash is removed, not the whole run: "a//" becomes "a/".
    QCOMPARE(AssetStorageConfig::trimTrailingSlash("a//"), QStringLiteral("a/"));
    AssetStorageConfig::setBackendUrls(QString(), QString());
}

void TestFileStorageServices::sanitizeDownloadFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // The suffix is recognised in any case and cut off, which leaves "Invoice 12/3"; then the
    // slash becomes an underscore.
    QTest::addRow("a slash and the .PDF suffix") << "Invoice 12/3.PDF" << "Invoice 12_3";
    // Just the last ".pdf" goes; the dot left in "a.b" is then replaced.
    QTest::addRow("inner dots become underscores") << "a.b.pdf" << "a_b";
    // Replacement is one for one and runs are not merged: the six characters between z and w give
    // six underscores.
    QTest::addRow("every unsafe character is replaced") << R"(x:y*z?"<>|\w)" << "x_y_z______w";
    // Here the name ends in a space, so ".pdf" is not at the end when the suffix is looked for. It
    // stays, and its dot turns into an underscore: the suffix step comes before the trimming.
    QTest::addRow("surrounding white space is trimmed") << "  report.pdf " << "report_pdf";
}

void TestFileStorageServices::sanitizeDownloadFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    // The namespace is needed: inside this class the plain name finds the test slot, which hides
    // the free function.
    QCOMPARE(ferrolyn::sanitizeDownloadFileName(name), expected);
}

void TestFileStorageServices::fileNameFromDownloadUrl_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected"); // empty: none
    QTest::addRow("the last segment, percent-decoded") << "https://x.co/files/My%20File.pdf" << "My File.pdf";
    QTest::addRow("a URL ending in a slash gives none") << "https://x.co/files/" << QString();
    // A null QString in this column is turned into nullopt by the test, so this row covers a
    // missing URL.
    QTest::addRow("empty text gives none") << QString() << QString();
    QTest::addRow("surrounding spaces are trimmed") << "  https://x.co/a/b.csv  " << "b.csv";
}

void TestFileStorageServices::fileNameFromDownloadUrl()
{
    QFETCH(QString, url);
    QFETCH(QString, expected);
    const auto name = ferrolyn::fileNameFromDownloadUrl(url.isNull() ? std::nullopt : std::optional<QString>(url));
    QCOMPARE(name.value_or(QString()), expected);
}

// The columns "reachable" and "cancel" steer the server address and the dialog's answer. In the
// failing rows "suggested" is empty because the dialog must not be opened until the file has
// arrived.
void TestFileStorageServices::downloadFromUrl_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("reachable");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("suggested");
    QTest::addColumn<QString>("failure");
    QTest::addRow("a percent-encoded last segment is the suggested name")
        << "/docs/My%20File.pdf" << 200 << true << false << "My File.pdf" << QString();
    // The address goes out as a%20b.pdf, yet the dialog is offered the readable name "a b.pdf".
    QTest::addRow("a URL with spaces is encoded before it is fetched")
        << "/docs/a b.pdf" << 200 << true << false << "a b.pdf" << QString();
    QTest::addRow("a URL without a path suggests download") << "" << 200 << true << false << "download" << QString();
    QTest::addRow("a URL ending in a slash names no file: download")
        << "/docs/report.pdf/" << 200 << true << false << "download" << QString();
    // The name is still suggested, since the user cancels in a dialog that is already open.
    QTest::addRow("closing the dialog cancels") << "/f.pdf" << 200 << true << true << "f.pdf" << QString();
    QTest::addRow("a status other than 200 fails")
        << "/f.pdf" << 404 << true << false << QString() << "Could not download the file. Please try again.";
    QTest::addRow("an unreachable server fails")
        << "/f.pdf" << 200 << false << false << QString() << "Could not reach the file. Please try again.";
}

void TestFileStorageServices::downloadFromUrl()
{
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(bool, reachable);
    QFETCH(bool, cancel);
    QFETCH(QString, suggested);
    QFETCH(QString, failure);

    LoopbackHttpServer server;
    QVERIFY(server.ok());
    server.setHandler([&](const RecordedRequest&) { return TestReply::untyped(status, "FILE"); });
    QString base = server.baseUrl();
    // The base is pointed at a port where nothing listens, so the connection itself fails; the
    // row's status of 200 plays no part.
    if (!reachable) {
        base = QStringLiteral("http://127.0.0.1:%1").arg(unusedLoopbackPort());
    }
    NetworkSupabaseTransport transport;
    // The service is handed the address of a local, so it has to be reset before this function
    // ends.
    FileDownloadService::setTransport(&transport);
    QTemporaryDir dir;
    QString asked;
    // The dialog is replaced by a lambda that notes the suggested name and answers at once. It
    // holds references to locals and must be removed again for the same reason as the transport.
    FileDownloadService::setSaveDialog([&](const QString& name) -> std::optional<QString> {
        asked = name;
        if (cancel)
            return std::nullopt;
        return dir.filePath("saved.bin");
    });

    QString error;
    std::optional<FileDownloadResult> result;
    try {
        result = runTask(FileDownloadService::downloadFromUrl(base + path));
    } catch (const FileDownloadException& e) {
        error = e.message();
    }
    // Both resets come before the first comparison, because a failing QCOMPARE returns from the
    // function and would leave the static state pointing at dead locals.
    FileDownloadService::setTransport(nullptr);
    FileDownloadService::setSaveDialog({});

    QCOMPARE(error, failure);
    QCOMPARE(asked, suggested);
    // With an empty failure the comparison above has shown that nothing was caught, so result
    // holds a value and may be dereferenced.
    if (failure.isEmpty()) {
        QCOMPARE(*result, cancel ? FileDownloadResult::cancelled : FileDownloadResult::saved);
        QFile saved(dir.filePath("saved.bin"));
        // A cancelled download must leave no file behind, not even an empty one.
        QCOMPARE(saved.exists(), !cancel);
        if (!cancel) {
            QVERIFY(saved.open(QIODevice::ReadOnly));
            QCOMPARE(saved.readAll(), QByteArray("FILE"));
        }
    }
    // Applies to the one row with a space in its path and looks at the request target as it was
    // sent, still encoded.
    if (path.contains(' '))
        QCOMPARE(server.requests().at(0).target, QByteArray("/docs/a%20b.pdf"));
}

FERROLYN_TEST_GUILESS_MAIN(TestFileStorageServices)
#include "tst_file_storage_services.moc"
