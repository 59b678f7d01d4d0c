// The single-instance lock and socket never sit in a shared folder, and a
// link goes only to (and is taken only from) a process of the same user.

#include "../../runner/instance_security.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace ferrolyn::runner;

namespace {

int modeOf(const QString& path)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    return int(info.st_mode & 0777);
}

} // namespace

class TestHardeningRunner : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theRuntimeFolderIsUsedWhenThereIsOne()
    {
        QTemporaryDir data;
        QCOMPARE(privateInstanceFolder(QStringLiteral("/run/user/1000"), data.path()), QStringLiteral("/run/user/1000"));
        QVERIFY(!QFileInfo::exists(data.filePath(QStringLiteral("MARDEX"))));
    }

    void withoutARuntimeFolderAPrivateFolderUnderTheDataFolder()
    {
        QTemporaryDir data;
        const QString folder = privateInstanceFolder(QString(), data.path());
        QCOMPARE(folder, data.filePath(QStringLiteral("MARDEX/instance")));
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(modeOf(folder), 0700);
        QVERIFY(!folder.startsWith(QDir::tempPath() + QStringLiteral("/MARDEX")));
    }

    void anExistingFolderOpenToOthersIsClosed()
    {
        QTemporaryDir data;
        const QString folder = data.filePath(QStringLiteral("MARDEX/instance"));
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(QFile::setPermissions(folder, QFileDevice::Permissions(0x7777)));
        QCOMPARE(privateInstanceFolder(QString(), data.path()), folder);
        QCOMPARE(modeOf(folder), 0700);
    }

    void unusableFoldersGiveNone_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("no data folder") << "none";
        QTest::addRow("the folder is a link") << "link";
        QTest::addRow("the folder is a file") << "file";
    }

    void unusableFoldersGiveNone()
    {
        QFETCH(QString, kind);
        QTemporaryDir data;
        QTemporaryDir elsewhere;
        const QString folder = data.filePath(QStringLiteral("MARDEX/instance"));
        QDir().mkpath(data.filePath(QStringLiteral("MARDEX")));
        if (kind == QLatin1String("link")) {
            QVERIFY(QFile::link(elsewhere.path(), folder));
        } else if (kind == QLatin1String("file")) {
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
        }
        const QString dataDir = kind == QLatin1String("none") ? QString() : data.path();
        QCOMPARE(privateInstanceFolder(QString(), dataDir), QString());
        if (kind == QLatin1String("link"))
            QCOMPARE(modeOf(elsewhere.path()), 0700); // QTemporaryDir's own mode, left as it was
    }

    void peerUidReadsTheOtherEndOfALocalSocket()
    {
        int pair[2] = {-1, -1};
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        const std::optional<uid_t> uid = peerUid(pair[0]);
        ::close(pair[0]);
        ::close(pair[1]);
        QVERIFY(uid);
        QCOMPARE(*uid, ::geteuid());
    }

    void peerUidOfSomethingElseIsUnknown()
    {
        int pipeEnds[2] = {-1, -1};
        QCOMPARE(::pipe(pipeEnds), 0);
        const std::optional<uid_t> ofPipe = peerUid(pipeEnds[0]);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        QVERIFY(!ofPipe);
        QVERIFY(!peerUid(-1));
    }

    void onlyTheSameUserIsTrusted_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<uint>("peer");
        QTest::addColumn<uint>("self");
        QTest::addColumn<bool>("trusted");

        QTest::addRow("the same user") << true << 1000u << 1000u << true;
        QTest::addRow("another user") << true << 1001u << 1000u << false;
        QTest::addRow("root is another user too") << true << 0u << 1000u << false;
        QTest::addRow("unknown peer") << false << 1000u << 1000u << false;
    }

    void onlyTheSameUserIsTrusted()
    {
        QFETCH(bool, known);
        QFETCH(uint, peer);
        QFETCH(uint, self);
        QFETCH(bool, trusted);
        const std::optional<uid_t> peerId = known ? std::optional<uid_t>(uid_t(peer)) : std::nullopt;
        QCOMPARE(isSameUser(peerId, uid_t(self)), trusted);
    }

    void aSocketPairPeerPassesTheCheck()
    {
        int pair[2] = {-1, -1};
        QCOMPARE(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
        const bool trusted = isSameUser(peerUid(pair[1]), ::geteuid());
        const bool other = isSameUser(peerUid(pair[1]), ::geteuid() + 1);
        ::close(pair[0]);
        ::close(pair[1]);
        QVERIFY(trusted);
        QVERIFY(!other);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestHardeningRunner)
#include "tst_hardening_runner.moc"
