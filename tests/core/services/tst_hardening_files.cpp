// Crash reports live in a folder of this user only, as 0600 files; only the
// client's own report files are ever posted; the key never follows a redirect.

#include "core/services/raygun_http_client.h"

#include "support/fake_clock.h"
#include "support/loopback_http_server.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using namespace ferrolyn;
using ferrolyn::test::LoopbackHttpServer;
using ferrolyn::test::RecordedRequest;
using ferrolyn::test::TestReply;

namespace {

constexpr char kKey[] = "k3yFromTheBuild0000ab";
const CrashError kError{"StateError", "Bad state", {}};

// Gives the permission bits alone, without the file type, so they compare directly with octal
// values such as 0600. lstat looks at a link itself and not at its target. A missing path gives
// -1, which equals no mode.
int modeOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

// QVERIFY returns from the enclosing function, so the helper must return void; a failed open marks
// the test as failed but the caller goes on. The file is closed on leaving, so its bytes are on
// disk for whoever reads next.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

class TestHardeningFiles : public QObject {
    Q_OBJECT

    test::FakeClock m_clock;

private Q_SLOTS:
    void withoutAFolderNothingIsWrittenAndTheReportStillGoes()
    {
        LoopbackHttpServer server;
        RaygunHttpClient client(server.baseUrl(QStringLiteral("/entries")), m_clock);
        // setReportFolder() is deliberately not called, so the report has nowhere to be stored and
        // must be posted straight from memory.
        QVERIFY(client.reportFolder().isEmpty());
        client.init(QString::fromLatin1(kKey), QStringLiteral("1.0"));
        client.send(kError, {}, Json::object());
        // send() does not wait for the answer; the macro keeps the event loop running until the
        // request has arrived.
        QTRY_COMPARE(server.requests().size(), qsizetype(1));
        QCOMPARE(server.requests()[0].header("x-apikey"), QByteArray(kKey));
    }

    void folderAndReportsAreOwnerOnly()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("raygun_reports"));
        // The folder exists beforehand with mode 0755, so the client has to tighten a folder it
        // finds and not merely create its own with the right mode.
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                          | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther);
        // Under this mask a file created in the usual way gets 0666 & ~022 = 0644, so a result of
        // 0600 must be the client's own doing. The mask belongs to the whole process and is put
        // back before the first check that could leave the function.
        const mode_t before = ::umask(022);
        RaygunHttpClient client(QStringLiteral("http://127.0.0.1:9/entries"), m_clock);
        client.setReportFolder(folder);
        client.send(kError, {}, Json::object()); // not started: stored only
        ::umask(before);

        QCOMPARE(modeOf(folder), 0700);
        const QStringList names = QDir(folder).entryList({QStringLiteral("*.json")}, QDir::Files);
        QCOMPARE(names.size(), qsizetype(1));
        QCOMPARE(modeOf(QDir(folder).filePath(names[0])), 0600);
    }

    void aFolderThatIsALinkOrAFileIsRefused_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("a link to a folder") << "link";
        QTest::addRow("a plain file") << "file";
    }

    void aFolderThatIsALinkOrAFileIsRefused()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("elsewhere"));
        const QString folder = dir.filePath(QStringLiteral("raygun_reports"));
        // The link's target is a real folder, so a check that follows links would find nothing
        // wrong with it.
        if (kind == QLatin1String("link")) {
            QDir().mkpath(target);
            QVERIFY(QFile::link(target, folder));
        } else {
            writeFile(folder, "x");
        }
        RaygunHttpClient client(QStringLiteral("http://127.0.0.1:9/entries"), m_clock);
        // The refusal must also leave the folder unset, the same state as if none had been given.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, client.setReportFolder(folder));
        QVERIFY(client.reportFolder().isEmpty());
    }

    void onlyTheClientsOwnReportFilesArePosted()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath(QStringLiteral("raygun_reports"));
        QDir().mkpath(folder);
        // The form of a report's own name: fifteen digits, a dash, a UUID and ".json". The link
        // and the oversized file below copy this form, so their names alone do not give them away.
        const QString own = QStringLiteral("000001700000000-0f0e0d0c-0b0a-4908-8706-050403020100.json");
        writeFile(QDir(folder).filePath(own), R"({"details":{"error":{"message":"own"}}})");
        writeFile(QDir(folder).filePath(QStringLiteral("dropped-by-someone.json")), R"({"planted":true})");
        // A link with a report's name pointing at another file of the user.
        writeFile(dir.filePath(QStringLiteral("private.json")), R"({"secret":true})");
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("private.json")),
                            QDir(folder).filePath(QStringLiteral("000001700000001-0f0e0d0c-0b0a-4908-8706-050403020101.json"))));
        // A file with a report's name far larger than any report.
        writeFile(QDir(folder).filePath(QStringLiteral("000001700000002-0f0e0d0c-0b0a-4908-8706-050403020102.json")),
                  QByteArray(RaygunHttpClient::kMaxStoredReportBytes + 1, ' '));

        LoopbackHttpServer server;
        RaygunHttpClient client(server.baseUrl(QStringLiteral("/entries")), m_clock);
        client.setReportFolder(folder);
        // The spy must be in place before init(), since init() is what starts sending the stored
        // files.
        QSignalSpy finished(&client, &RaygunHttpClient::reportFinished);
        client.init(QString::fromLatin1(kKey), QStringLiteral("1.0"));
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished[0][0].toString(), own);
        // Four entries lie in the folder and one is posted. The others fail on one point each: the
        // name, being a link, and a size one byte above the limit.
        QCOMPARE(server.requests().size(), qsizetype(1));
        QVERIFY(server.requests()[0].body.contains("own"));
        // Whatever becomes of the link, the file it points at must still be there.
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("private.json"))));
    }

    void theKeyDoesNotFollowARedirect()
    {
        // Declared before origin, whose handler refers to it, so that it is destroyed after it.
        LoopbackHttpServer elsewhere;
        LoopbackHttpServer origin([&](const RecordedRequest&) {
            // A 307 asks for the same method and body at the new address, so a client that
            // followed it would repeat the whole POST there.
            TestReply reply = TestReply::untyped(307);
            reply.headers.append({"Location", elsewhere.baseUrl(QStringLiteral("/entries")).toUtf8()});
            return reply;
        });
        QTemporaryDir dir;
        RaygunHttpClient client(origin.baseUrl(QStringLiteral("/entries")), m_clock);
        client.setReportFolder(dir.filePath(QStringLiteral("raygun_reports")));
        // The client's network manager is reached as its QObject child. Its finished signal marks
        // the end of the exchange even when the report is not accepted.
        auto* network = client.findChild<QNetworkAccessManager*>();
        QVERIFY(network);
        QSignalSpy done(network, &QNetworkAccessManager::finished);
        client.init(QString::fromLatin1(kKey), QStringLiteral("1.0"));
        client.send(kError, {}, Json::object());
        QTRY_COMPARE(done.size(), 1);
        QCOMPARE(origin.requests().size(), qsizetype(1));
        // The exchange is over by now, so zero requests here means the redirect was not followed,
        // not that it is still on its way.
        QCOMPARE(elsewhere.requests().size(), qsizetype(0));
        // Not accepted: the report stays for a later try.
        QCOMPARE(QDir(client.reportFolder()).entryList({QStringLiteral("*.json")}, QDir::Files).size(), qsizetype(1));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestHardeningFiles)
#include "tst_hardening_files.moc"
