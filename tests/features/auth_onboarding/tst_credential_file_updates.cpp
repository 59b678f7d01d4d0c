/*
 * Checks how the credential file copes with overlapping updates, with content that can't be read,
 * and with the set-aside copies such content leaves behind. Apart from the naming case, each case
 * works in its own temporary directory and judges the result both by listing that directory and by
 * reading the file back. Stores made for the same path and secret store stand for separate users
 * of one file, so a fresh store is often built just to see what another one wrote. A file counts
 * as unreadable when its bytes are damaged or when it was written under a different key.
 */
#include "features/auth_onboarding/auth_credential_store.h"
#include "features/auth_onboarding/credential_file_store.h"
#include "features/auth_onboarding/velk_auth_file_storage.h"
#include "support/async_test.h"
#include "support/backend_memory_secret_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <thread>
#include <vector>

using namespace ferrolyn;
using ferrolyn::test::MemorySecretStore;
using ferrolyn::test::runTask;

namespace {

// The key a store gets unless a case passes another one. The tenant case passes "other-tenant" to
// produce a file that this key can't open.
const QString kDecryptionKey = QStringLiteral("tenant-key");

// Each call builds a separate store, so two calls with the same path and secrets have just the
// file and the secret store in common. Both callbacks capture copies, which lets the store outlive
// the arguments of this call.
std::shared_ptr<CredentialFileStore> storeAt(const QString& path, std::shared_ptr<MemorySecretStore> secrets,
                                             QString key = kDecryptionKey)
{
    return std::make_shared<CredentialFileStore>([key]() -> std::optional<QString> { return key; },
                                                 [path] { return path; }, UserSecretStores{secrets});
}

// Gives bare names, so callers join them with the directory before opening one. The pattern needs
// the hyphen after "unreadable": a file called velk_auth.dat.unreadable is not counted, and
// neither is a folder.
QStringList setAside(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList({QStringLiteral("velk_auth.dat.unreadable-*")}, QDir::Files);
}

} // namespace

// A slot ending in _data fills the table for the slot of the same name, which then runs once per
// row with a new temporary directory each time.
class TestCredentialFileUpdates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The session store and the stored login update the same file through two
    // stores; overlapping updates must keep every entry.
    void overlappingUpdatesFromTwoStoresLoseNothing()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("velk_auth.dat"));
        auto secrets = std::make_shared<MemorySecretStore>(QStringLiteral("memory"), 'k');
        auto first = storeAt(path, secrets);
        auto second = storeAt(path, secrets);
        constexpr int kEach = 40;
        // Runs on both threads, each with its own store and prefix. The keys session-0 to
        // session-39 and login-0 to login-39 never coincide, so an entry lost by one thread can't
        // be hidden by the other.
        auto writer = [](std::shared_ptr<CredentialFileStore> store, QString prefix) {
            for (int i = 0; i < kEach; ++i) {
                // One entry per update, to give the two stores many chances to overlap. If one
                // store wrote between the other's read and write, the later write would drop the
                // earlier entry.
                store->update([&](CredentialEntries& entries) {
                    entries.set(prefix + QString::number(i), QStringLiteral("v"));
                    return true;
                });
            }
        };
        std::thread a(writer, first, QStringLiteral("session-"));
        std::thread b(writer, second, QStringLiteral("login-"));
        // Both threads have to finish before the file is read, and destroying a thread that was
        // not joined would end the program.
        a.join();
        b.join();
        // A third store reads the result, so the count comes from the file and not from anything
        // the two writers may still hold.
        const auto entries = storeAt(path, secrets)->readAll();
        QVERIFY(entries);
        // 40 entries from each writer make 80. A smaller number means that an update was
        // overwritten.
        QCOMPARE(entries->size(), qsizetype(2 * kEach));
    }

    void unreadableFileIsSetAsideBeforeAWrite_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("damaged hex") << QByteArray("zz-not-hex");
        // Valid hex this time: 32 digits give 16 bytes, which is still not enough to be read.
        QTest::newRow("too short") << QByteArray("00112233445566778899aabbccddeeff");
        // The middle part equals the name given to the secret store below, and the row still
        // expects the file to count as unreadable.
        QTest::newRow("another user's seal") << QByteArray("v1:memory:00ff");
    }
    void unreadableFileIsSetAsideBeforeAWrite()
    {
        QFETCH(QByteArray, content);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("velk_auth.dat"));
        {
            // The block closes the file, and so flushes the bytes, before the store looks at it.
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        auto secrets = std::make_shared<MemorySecretStore>(QStringLiteral("memory"), 'k');
        AuthCredentialStore credentials(storeAt(path, secrets));
        // The blanks around the address are there on purpose: the login read back below has to
        // hold it trimmed.
        runTask(credentials.saveCredentials(QStringLiteral(" ann@acme.io "), QStringLiteral("secret1")));

        const QStringList aside = setAside(dir);
        QCOMPARE(aside.size(), 1);
        QFile kept(dir.filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The copy must match byte for byte, since it is the one remaining trace of what the file
        // held.
        QCOMPARE(kept.readAll(), content);
        // Reading through the same path shows that the save went on to write a usable file after
        // moving the old one away.
        const auto login = runTask(credentials.readCredentials());
        QVERIFY(login);
        QCOMPARE(login->email, QStringLiteral("ann@acme.io"));
    }

    // A folder in the file's place is not a file that could not be read: a
    // read gives nothing, and an update fails without moving it aside.
    void aFolderInTheFilesPlaceIsLeftAlone()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("velk_auth.dat"));
        // Creates a folder under the very name the store will try to open as a file.
        QVERIFY(QDir().mkpath(path));
        auto store = storeAt(path, std::make_shared<MemorySecretStore>(QStringLiteral("memory"), 'k'));
        QVERIFY(!store->readAll().has_value());
        // The callback accepts the change by returning true, so the failure has to come from the
        // update itself and not from a callback that declined.
        QVERIFY(!store->update([](CredentialEntries& entries) {
            entries.set(QStringLiteral("supabase_session"), QStringLiteral("s"));
            return true;
        }));
        QVERIFY(QFileInfo(path).isDir());
        // This listing includes folders, unlike setAside, so a folder moved to a set-aside name
        // would show up here.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{QStringLiteral("velk_auth.dat")});
    }

    // A copy is named by the local time, to the millisecond.
    void aCopyIsNamedByTheLocalTime()
    {
        const QString file = QStringLiteral("/support/velk_auth.dat");
        // The name is made between two clock readings, and the time parsed from it must lie
        // between them, ends included. Times in the name and in the readings both go down to the
        // millisecond, so no rounding can push it outside.
        const QDateTime before = QDateTime::currentDateTime();
        const QString copy = CredentialFileStore::unreadableCopyPath(file);
        const QDateTime after = QDateTime::currentDateTime();
        const QString prefix = file + QStringLiteral(".unreadable-");
        QVERIFY2(copy.startsWith(prefix), qPrintable(copy));
        // The text after the prefix is read as local time: 094512-007 at its end means 9:45:12 and
        // 7 ms. A name made from UTC would miss the range wherever the local offset isn't zero.
        const QDateTime named = QDateTime::fromString(copy.mid(prefix.size()), QStringLiteral("yyyyMMdd-HHmmss-zzz"));
        QVERIFY2(named.isValid(), qPrintable(copy));
        QVERIFY(before <= named && named <= after);
    }

    // Set-aside copies may hold a password: at most one is kept, and logout's
    // credential clear and the full clear remove it.
    void setAsideCopiesAreBoundedAndCleared_data()
    {
        QTest::addColumn<bool>("clearAll"); // else the logout's clearCredentials
        QTest::newRow("logout") << false;
        QTest::newRow("tenant clear") << true;
    }
    void setAsideCopiesAreBoundedAndCleared()
    {
        QFETCH(bool, clearAll);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("velk_auth.dat"));
        auto secrets = std::make_shared<MemorySecretStore>(QStringLiteral("memory"), 'k');
        AuthCredentialStore credentials(storeAt(path, secrets));
        // Neighbours whose names only resemble a set-aside copy are not the store's to remove.
        const QStringList neighbours{QStringLiteral("velk_auth.dat.unreadable"), QStringLiteral("other.dat.unreadable-1"),
                                     QStringLiteral("x-velk_auth.dat.unreadable-1")};
        // The first name lacks the hyphen and what follows it, the second belongs to another file,
        // and the third has extra text in front. A loose match on "unreadable" would remove them.
        for (const QString& name : neighbours) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        // Each round damages the file again, so each save finds it unreadable and has to set it
        // aside, although the round before left it readable.
        for (const char* damaged : {"zz-first", "zz-second", "zz-third"}) {
            {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                f.write(damaged);
            }
            runTask(credentials.saveCredentials(QStringLiteral("ann@acme.io"), QStringLiteral("secret1")));
            // Without the pause, two rounds could fall within the same millisecond and produce the
            // same name.
            QTest::qWait(2); // copies are named by the time
        }
        const QStringList aside = setAside(dir);
        // Three copies were made and one is left. The content check below shows it is the latest,
        // so the older ones are the ones dropped.
        QCOMPARE(aside.size(), 1);
        QFile newest(dir.filePath(aside.first()));
        QVERIFY(newest.open(QIODevice::ReadOnly));
        QCOMPARE(newest.readAll(), QByteArray("zz-third"));
        // Some platforms refuse to remove a file that is still open, which would make the clear
        // below fail.
        newest.close();

        if (clearAll)
            runTask(credentials.clearAll());
        else
            runTask(credentials.clearCredentials());
        QCOMPARE(setAside(dir), QStringList());
        QVERIFY(!runTask(credentials.readCredentials()));
        for (const QString& name : neighbours)
            QVERIFY2(QFile::exists(dir.filePath(name)), qPrintable(name));
    }

    // What counts as a set-aside copy when copies are removed: files (or
    // links to files) whose names start like one in any case. Folders, broken
    // links and what a link leads to are left alone.
    void onlyFilesNamedLikeACopyAreRemoved()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("support/velk_auth.dat.unreadable-folder")));
        const QString support = dir.filePath(QStringLiteral("support"));
        // Lies outside the support folder and serves as the target of a link in it. It must
        // survive when the link is removed.
        const QString elsewhere = dir.filePath(QStringLiteral("elsewhere.dat"));
        for (const QString& file : {support + QStringLiteral("/velk_auth.dat.unreadable-1"),
                                    support + QStringLiteral("/VELK_AUTH.DAT.Unreadable-2"), elsewhere}) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
        }
        QVERIFY(QFile::link(elsewhere, support + QStringLiteral("/velk_auth.dat.unreadable-link")));
        // Nothing called "gone" is ever created, so this link leads nowhere.
        QVERIFY(QFile::link(dir.filePath(QStringLiteral("gone")), support + QStringLiteral("/velk_auth.dat.unreadable-broken")));

        auto secrets = std::make_shared<MemorySecretStore>(QStringLiteral("memory"), 'k');
        // No velk_auth.dat exists here, yet the call has to report success and still remove the
        // copies.
        QVERIFY(storeAt(support + QStringLiteral("/velk_auth.dat"), secrets)->deleteFile());
        // The System filter matters: without it QDir leaves broken links out of the list, and the
        // one expected to stay would seem to be gone.
        QCOMPARE(QDir(support).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
                 (QStringList{QStringLiteral("velk_auth.dat.unreadable-broken"), QStringLiteral("velk_auth.dat.unreadable-folder")}));
        QVERIFY(QFile::exists(elsewhere));
    }

    // A file under another tenant's key is kept aside, not replaced.
    void fileOfAnotherTenantIsKeptWhenTheSessionIsPersisted()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("velk_auth.dat"));
        auto secrets = std::make_shared<MemorySecretStore>(QStringLiteral("memory"), 'k');
        // Same path and same secret store as below. The key alone differs, so the key alone makes
        // the file unreadable to the second store.
        AuthCredentialStore other(storeAt(path, secrets, QStringLiteral("other-tenant")));
        runTask(other.saveCredentials(QStringLiteral("bob@acme.io"), QStringLiteral("secret2")));

        VelkAuthFileStorage sessions(storeAt(path, secrets));
        sessions.persistSession(QStringLiteral("{\"access_token\":\"a\"}"));

        QCOMPARE(setAside(dir).size(), 1);
        // Gives the copy a name outside the set-aside pattern, then opens it with its own key to
        // show that the other login is still intact.
        QFile::rename(dir.filePath(setAside(dir).first()), path + QStringLiteral(".other"));
        auto otherAgain = storeAt(path + QStringLiteral(".other"), secrets, QStringLiteral("other-tenant"));
        QCOMPARE(otherAgain->readAll()->value(AuthCredentialStore::emailKey()), QStringLiteral("bob@acme.io"));
        QCOMPARE(storeAt(path, secrets)->readAll()->value(VelkAuthFileStorage::sessionKey()),
                 QStringLiteral("{\"access_token\":\"a\"}"));
    }

    // Missing and readable files are written in place, with nothing set aside.
    void readableAndMissingFilesAreNotSetAside()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("velk_auth.dat"));
        auto secrets = std::make_shared<MemorySecretStore>(QStringLiteral("memory"), 'k');
        AuthCredentialStore credentials(storeAt(path, secrets));
        // This save meets a missing file and the session below a readable one, which covers both
        // situations in the slot's name.
        runTask(credentials.saveCredentials(QStringLiteral("ann@acme.io"), QStringLiteral("secret1")));
        VelkAuthFileStorage(storeAt(path, secrets)).persistSession(QStringLiteral("{}x"));
        QVERIFY(setAside(dir).isEmpty());
        // The session entry has joined those of the login instead of replacing them, which makes
        // three in total.
        QCOMPARE(storeAt(path, secrets)->readAll()->size(), qsizetype(3));
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included here,
// after the class.
FERROLYN_TEST_GUILESS_MAIN(TestCredentialFileUpdates)
#include "tst_credential_file_updates.moc"
