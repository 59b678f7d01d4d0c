/*
 * Runs a logo cache, a logo holder and the choice of the branding client against a loopback HTTP
 * server and a temporary folder. The cache tests download through a real request, then look at the
 * image file, the JSON sidecar, the log and the number of GETs. The holder test puts the same
 * cache behind a notifier and follows its state through a first start, a restart with a changed
 * logo and the loss of asset storage. The folder and the static backend URLs are shared between
 * tests, so both are reset before each one.
 */
#include "core/config/runtime_client.h"
#include "core/network/connectivity_signals.h"
#include "core/services/file_storage_assets.h"
#include "features/app_status/app_status.h"
#include "features/client_branding/branding_client.h"
#include "features/client_branding/client_logo.h"
#include "support/async_test.h"
#include "support/log_capture.h"
#include "support/loopback_http_server.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;

namespace {

// The explicit length counts the 0x89 byte as one: 1 + 12 characters make the 13 bytes that a
// later test expects in the log line.
const QByteArray kLogoV1 = QByteArray("\x89PNG-logo-one", 13);
const QByteArray kLogoV2 = QByteArray("\x89PNG-logo-two!", 14);

// Serves one logo at "/logo.png" with an optional ETag; HEAD answers the headers only.
struct LogoServer {
    QByteArray bytes = kLogoV1;
    std::optional<QByteArray> etag = QByteArray("\"v1\"");
    int status = 200;
    // The reply is built from the fields at the time of each request, so a test can change the
    // logo between two calls. The request path is not looked at, so the same logo also answers the
    // longer storage path used by the holder test. The lambda keeps this, so the struct has to
    // stay where it was built, and the fields are declared before the server so that they outlive
    // it.
    LoopbackHttpServer server{[this](const RecordedRequest& request) {
        QList<QPair<QByteArray, QByteArray>> headers;
        if (etag)
            headers.append({"ETag", *etag});
        const bool head = request.method == QLatin1String("HEAD");
        return TestReply(status, head ? QByteArray() : bytes, "image/png", headers);
    }};
    QUrl url() const { return server.url(QStringLiteral("/logo.png")); }
    int gets() const
    {
        // Only GETs count, so a HEAD sent to check the ETag leaves the number unchanged.
        int n = 0;
        for (const auto& r : server.requests())
            n += r.method == QLatin1String("GET") ? 1 : 0;
        return n;
    }
};

// First 16 of the 32 hex digits of the MD5. The quotes of an ETag are part of the input: "v1" with
// and without them gives different names.
QString hash16(const QByteArray& etag)
{
    return QString::fromLatin1(QCryptographicHash::hash(etag, QCryptographicHash::Md5).toHex().left(16));
}

void touch(const QString& path, const QByteArray& bytes = "x")
{
    // QVERIFY returns from the enclosing function, which is why this helper returns void; a
    // failure here is recorded but does not leave the calling test.
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QByteArray readAll(const QString& path)
{
    // A missing file reads as empty, so comparing with a logo's bytes fails cleanly instead of
    // needing a separate existence check.
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

ClientConfig named(const QString& id, const QString& name)
{
    ClientConfig client;
    client.id = id;
    client.name = name;
    return client;
}

} // namespace

class TestClientLogo : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString folder() const { return m_dir.filePath(QStringLiteral("client_logo")); }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. Tests therefore start
    // without the folder, and a download has to cope with its absence.
    void init()
    {
        QDir(folder()).removeRecursively();
        AssetStorageConfig::setBackendUrls(QString(), QString());
    }

    void imageNamesMatchTheWholeClientPart_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QString>("clientId");
        QTest::addColumn<bool>("matches");
        const QString h = QStringLiteral("0123456789abcdef");
        QTest::addRow("own image") << QStringLiteral("C-") + h + ".png" << QStringLiteral("C") << true;
        // Cutting off "C" leaves "-x-" and the hash, so a bare prefix test would wrongly claim the
        // image of client "C-x".
        QTest::addRow("longer id sharing the prefix") << QStringLiteral("C-x-") + h + ".png" << QStringLiteral("C") << false;
        QTest::addRow("the longer id itself") << QStringLiteral("C-x-") + h + ".png" << QStringLiteral("C-x") << true;
        QTest::addRow("id without the dash") << QStringLiteral("CD-") + h + ".png" << QStringLiteral("C") << false;
        QTest::addRow("sidecar") << QStringLiteral("C.json") << QStringLiteral("C") << false;
        QTest::addRow("short hash") << QStringLiteral("C-0123.png") << QStringLiteral("C") << false;
        QTest::addRow("17 digits") << QStringLiteral("C-") + h + "0.png" << QStringLiteral("C") << false;
        QTest::addRow("upper-case hex") << QStringLiteral("C-0123456789ABCDEF.png") << QStringLiteral("C") << false;
        QTest::addRow("letter past f") << QStringLiteral("C-0123456789abcdeg.png") << QStringLiteral("C") << false;
        QTest::addRow("upper-case suffix") << QStringLiteral("C-") + h + ".PNG" << QStringLiteral("C") << false;
        QTest::addRow("other suffix") << QStringLiteral("C-") + h + ".pngx" << QStringLiteral("C") << false;
        QTest::addRow("no dash") << QStringLiteral("C0") + h + ".png" << QStringLiteral("C") << false;
        // In the regular expression "$" also matches just before one final line feed, so the
        // hand-written check has to accept this name; with two line feeds neither does.
        QTest::addRow("one final line feed") << QStringLiteral("C-") + h + ".png\n" << QStringLiteral("C") << true;
        QTest::addRow("two final line feeds") << QStringLiteral("C-") + h + ".png\n\n" << QStringLiteral("C") << false;
        // U+FF10 is a digit to Unicode but lies outside 0-9, so a check based on Unicode digit
        // classes would fail this row.
        QTest::addRow("full-width digit") << QStringLiteral("C-") + QChar(0xFF10) + h.mid(1) + ".png" << QStringLiteral("C") << false;
    }
    void imageNamesMatchTheWholeClientPart()
    {
        QFETCH(QString, fileName);
        QFETCH(QString, clientId);
        QFETCH(bool, matches);
        QCOMPARE(ClientLogoCache::isImageOf(fileName, clientId), matches);
        // The check is written out by hand; the pattern it stands for agrees on every row.
        const QRegularExpression suffix(QStringLiteral("^-[0-9a-f]{16}\\.png$"));
        // The id is cut off by length and not put into the pattern, so no character of it needs
        // escaping.
        QCOMPARE(fileName.startsWith(clientId) && suffix.match(QStringView(fileName).mid(clientId.size())).hasMatch(), matches);
    }

    void aDownloadStoresTheLogoAndPrunesOnlyItsOwnOldImages()
    {
        LogoServer logo;
        QVERIFY(QDir().mkpath(folder()));
        const QDir dir(folder());
        // Named after another ETag than the one served, so it stands for an earlier image of the
        // same client.
        const QString oldOwn = dir.filePath(QStringLiteral("C-") + hash16("\"v0\"") + ".png");
        const QString otherClient = dir.filePath(QStringLiteral("C-x-") + hash16("\"v0\"") + ".png");
        const QString otherSidecar = dir.filePath(QStringLiteral("C-x.json"));
        touch(oldOwn);
        touch(otherClient);
        touch(otherSidecar, "{\"url\":\"u\",\"etag\":\"v0\"}");

        ClientLogoCache cache(HttpClient(), folder());
        // Has to exist before the download runs, or the "stored" message would be missed.
        ferrolyn::test::LogCapture log;
        const auto stored = ferrolyn::test::runTask(cache.download(QStringLiteral("C"), logo.url()));
        QVERIFY(stored);
        QCOMPARE(QFileInfo(*stored).fileName(), QStringLiteral("C-") + hash16("\"v1\"") + ".png");
        QCOMPARE(readAll(*stored), kLogoV1);
        const auto sidecar = tryParseJson(readAll(dir.filePath(QStringLiteral("C.json"))));
        QVERIFY(sidecar);
        QCOMPARE(sidecar->at("url").get<std::string>(), logo.url().toString().toStdString());
        // The tag is kept exactly as the header sent it, quotes included.
        QCOMPARE(sidecar->at("etag").get<std::string>(), std::string("\"v1\""));
        QVERIFY(!QFile::exists(oldOwn));
        QVERIFY(QFile::exists(otherClient));
        QVERIFY(QFile::exists(otherSidecar));
        QVERIFY(log.contains(QStringLiteral("[ClientLogoCache] stored \"C\" (13 bytes, etag=\"v1\")")));

        QCOMPARE(cache.cached(QStringLiteral("C"), logo.url()), stored);
        // Client "C-x" has an image and a sidecar, but the sidecar names the url "u", so it does
        // not answer for this one.
        QCOMPARE(cache.cached(QStringLiteral("C-x"), logo.url()), std::nullopt);
    }

    void concurrentDownloadsOfOneUrlShareTheRequest()
    {
        LogoServer logo;
        ClientLogoCache cache(HttpClient(), folder());
        auto first = ferrolyn::test::startTask(cache.download(QStringLiteral("C"), logo.url()));
        // Started before the first download is waited for, with the same id and url; both must
        // finish on a single GET.
        auto second = ferrolyn::test::startTask(cache.download(QStringLiteral("C"), logo.url()));
        QTRY_VERIFY(first->done && second->done);
        QCOMPARE(logo.gets(), 1);
        QCOMPARE(*first->value, *second->value);
    }

    void cachedNeedsAMatchingSidecarAndImage()
    {
        LogoServer logo;
        ClientLogoCache cache(HttpClient(), folder());
        QCOMPARE(cache.cached(QStringLiteral("C"), logo.url()), std::nullopt);
        const auto stored = ferrolyn::test::runTask(cache.download(QStringLiteral("C"), logo.url()));
        QVERIFY(stored);
        // Another storage base: the sidecar no longer matches.
        QCOMPARE(cache.cached(QStringLiteral("C"), QUrl(QStringLiteral("http://elsewhere/logo.png"))), std::nullopt);
        // The sidecar still matches here, so the missing image alone has to turn the answer into
        // nothing.
        QVERIFY(QFile::remove(*stored));
        QCOMPARE(cache.cached(QStringLiteral("C"), logo.url()), std::nullopt);
        // The image is already gone at this point, so the empty result alone would prove little;
        // the logged failure shows that the broken JSON was noticed and did not escape as an
        // error.
        touch(QDir(folder()).filePath(QStringLiteral("C.json")), "{not json");
        ferrolyn::test::LogCapture log;
        QCOMPARE(cache.cached(QStringLiteral("C"), logo.url()), std::nullopt);
        QVERIFY(log.contains(QStringLiteral("[ClientLogoCache] cached(\"C\") failed:")));
    }

    void revalidationFollowsTheEtag()
    {
        LogoServer logo;
        ClientLogoCache cache(HttpClient(), folder());
        const auto first = ferrolyn::test::runTask(cache.download(QStringLiteral("C"), logo.url()));
        QVERIFY(first);
        // An empty result from revalidate means that there is no new file to show; the stored one
        // stays valid.
        QCOMPARE(ferrolyn::test::runTask(cache.revalidate(QStringLiteral("C"), logo.url())), std::nullopt);
        QCOMPARE(logo.gets(), 1);

        logo.bytes = kLogoV2;
        logo.etag = QByteArray("\"v2\"");
        const auto fresh = ferrolyn::test::runTask(cache.revalidate(QStringLiteral("C"), logo.url()));
        QVERIFY(fresh);
        // The name is derived from the ETag, so "v2" yields a new path, and the old image is
        // removed once the new one is stored.
        QVERIFY(*fresh != *first);
        QCOMPARE(readAll(*fresh), kLogoV2);
        QVERIFY(!QFile::exists(*first));
        QCOMPARE(logo.gets(), 2);
    }

    void withoutAnEtagTheBytesKeyTheImageAndRevalidationKeepsIt()
    {
        LogoServer logo;
        logo.etag.reset();
        ClientLogoCache cache(HttpClient(), folder());
        const auto stored = ferrolyn::test::runTask(cache.download(QStringLiteral("C"), logo.url()));
        QVERIFY(stored);
        const QString md5 = QString::fromLatin1(QCryptographicHash::hash(kLogoV1, QCryptographicHash::Md5).toHex());
        // Without a tag, the MD5 of the content takes its place as the key of the name. Going
        // through imageName keeps the test independent of how the key is shortened.
        QCOMPARE(QFileInfo(*stored).fileName(), ClientLogoCache::imageName(QStringLiteral("C"), md5));
        logo.bytes = kLogoV2;
        // With no ETag to compare, the changed bytes go unnoticed: nothing new is returned and no
        // second GET is made.
        QCOMPARE(ferrolyn::test::runTask(cache.revalidate(QStringLiteral("C"), logo.url())), std::nullopt);
        QCOMPARE(logo.gets(), 1);
    }

    void aFailedDownloadGivesNothing()
    {
        LogoServer logo;
        // The server still sends the logo bytes with the 404, so the status has to decide, not the
        // presence of a body.
        logo.status = 404;
        ClientLogoCache cache(HttpClient(), folder());
        ferrolyn::test::LogCapture log;
        QCOMPARE(ferrolyn::test::runTask(cache.download(QStringLiteral("C"), logo.url())), std::nullopt);
        QVERIFY(log.contains(QStringLiteral("[ClientLogoCache] download(\"C\") failed:")));
        QVERIFY(!QFile::exists(QDir(folder()).filePath(QStringLiteral("C.json"))));
    }

    void brandingClientSources_data()
    {
        QTest::addColumn<bool>("applied");
        QTest::addColumn<bool>("held");
        QTest::addColumn<QString>("heldId");
        QTest::addColumn<QString>("heldName");
        QTest::addColumn<bool>("unreachable");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        // The rows fix the order of precedence: applied configuration, held client, unreachable
        // client, then the build's configuration. Here all three flags are set and the applied one
        // wins.
        QTest::addRow("applied wins") << true << true << "zdx" << "Z" << true << "ferrolyn" << "Applied";
        // Both id and name come back trimmed.
        QTest::addRow("held, own name") << false << true << " zdx " << " Zed " << true << "zdx" << "Zed";
        // A name of only spaces counts as missing; a known id then supplies its own display name,
        // while the unknown "acme" below falls back to the id itself.
        QTest::addRow("held, known id") << false << true << "zdx" << "  " << false << "zdx" << "ZDX";
        QTest::addRow("held, unknown id") << false << true << "acme" << "" << false << "acme" << "acme";
        QTest::addRow("held, blank id falls through") << false << true << " " << "X" << false << "ferrolyn" << "Build";
        QTest::addRow("unreachable") << false << false << "duvanel" << "" << true << "duvanel" << "Duvanel";
        QTest::addRow("nothing") << false << false << "" << "" << false << "ferrolyn" << "Build";
    }
    void brandingClientSources()
    {
        QFETCH(bool, applied);
        QFETCH(bool, held);
        QFETCH(QString, heldId);
        QFETCH(QString, heldName);
        QFETCH(bool, unreachable);
        QFETCH(QString, id);
        QFETCH(QString, name);
        RuntimeClientState runtime;
        runtime.applied = applied;
        runtime.config = named(QStringLiteral("ferrolyn"), applied ? QStringLiteral("Applied") : QStringLiteral("Build"));
        AppStatusState status;
        status.bootHeld = held;
        status.clientId = heldId;
        status.appName = heldName;
        // The same id and name feed both the status and the report, so a row selects the source
        // through its flags alone.
        BootUnreachable report{unreachable, heldId, heldName};
        const ClientConfig branded = brandingClientOf(runtime, status, report);
        QCOMPARE(branded.id, id);
        QCOMPARE(branded.name, name);
        // A client taken from the held status or the report carries only id and name; settings of
        // the build's configuration must not leak into it.
        if (!applied && branded.id != QLatin1String("ferrolyn")) {
            QVERIFY(!branded.quoteMode);
            QVERIFY(!branded.tenantId);
        }
    }

    // The invoice logo lives in the client's own folder of the public asset
    // bucket; without an asset storage, or without a client id, there is none.
    void invoiceLogoUrlOfTheClientsFolder()
    {
        const ClientConfig zdx = named(QStringLiteral("zdx"), QStringLiteral("ZDX"));
        AssetStorageConfig::setBackendUrls(QString(), QString());
        QVERIFY(!invoiceLogoUrl(zdx));
        // The base ends in a slash, and the expected address has just one between host and path.
        AssetStorageConfig::setBackendUrls(QStringLiteral("http://127.0.0.1:8123/"), QString());
        QCOMPARE(invoiceLogoUrl(zdx).value_or(QUrl()),
                 QUrl(QStringLiteral("http://127.0.0.1:8123/storage/v1/object/public/tenant-assets/zdx/logo/logo.png")));
        // The backend is still set, so only the empty configuration can be the reason for getting
        // nothing.
        QVERIFY(!invoiceLogoUrl(ClientConfig()));
    }

    void theLogoHolderShowsTheCachedCopyAndSwapsInAChangedOne()
    {
        LogoServer logo;
        AssetStorageConfig::setBackendUrls(logo.server.baseUrl(), QString());
        ValueNotifier<ClientConfig> branding(named(QStringLiteral("ferrolyn"), QStringLiteral("Ferrolyn")));
        const QUrl url = *clientLogoUrl(branding.state());
        QCOMPARE(url.path(), QStringLiteral("/storage/v1/object/public/tenant-assets/ferrolyn/app/logo.png"));
        ClientLogoCache cache(HttpClient(), folder());
        {
            // The inner scope ends this holder before the next one is made, which imitates a
            // restart over the same stored files.
            ClientLogoNotifier holder(cache, branding);
            QVERIFY(holder.state().loading);
            QTRY_VERIFY(!holder.state().loading);
            QVERIFY(holder.state().file);
            QCOMPARE(readAll(*holder.state().file), kLogoV1);
        }
        // Next start: the stored copy at once, then the changed logo from the revalidation.
        logo.bytes = kLogoV2;
        logo.etag = QByteArray("\"v2\"");
        ClientLogoNotifier holder(cache, branding);
        // No event loop has run since construction, so the first logo must come from the stored
        // copy, although the server already offers the second.
        QVERIFY(!holder.state().loading);
        QCOMPARE(readAll(*holder.state().file), kLogoV1);
        // While polling, an absent path reads as empty bytes and simply leads to another try.
        QTRY_COMPARE(readAll(holder.state().file.value_or(QString())), kLogoV2);

        // Without asset storage there is no logo and no request.
        AssetStorageConfig::setBackendUrls(QString(), QString());
        // Taken after the swap has finished, and counting every method, so even a single HEAD for
        // the new client would show up.
        const auto before = logo.server.requests().size();
        branding.set(named(QStringLiteral("zdx"), QStringLiteral("ZDX")));
        QTRY_VERIFY(!holder.state().file);
        QCOMPARE(logo.server.requests().size(), before);
    }
};

// The Q_OBJECT class is defined in this source file, so its moc output has to be included below
// it.
FERROLYN_TEST_GUILESS_MAIN(TestClientLogo)
#include "tst_client_logo.moc"
