/*
 * Checks how login entries and a session share one credential file, and how the last login e-mail
 * is kept in preferences. Tests put entries in through the file store, act through the credential
 * store built on the same object, then read back or look for the file on disk. Both stores are
 * rebuilt before each test function and data row, so no case depends on an earlier one.
 */
#include "features/auth_onboarding/auth_credential_store.h"
#include "support/async_test.h"
#include "support/backend_memory_secret_store.h"
#include "support/log_capture.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::runTask;

class TestAuthCredentialStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    // The file store's path callback reads this member through the captured this, so it is set
    // before the stores are built.
    QString m_path;
    std::shared_ptr<CredentialFileStore> m_files;
    std::unique_ptr<AuthCredentialStore> m_store;

    // Writes straight through the file store, so a test can set up states that saveCredentials
    // would not produce, such as a session without a login.
    void seed(std::initializer_list<std::pair<const char*, const char*>> list)
    {
        CredentialEntries entries;
        for (const auto& [k, v] : list)
            entries.set(QString::fromUtf8(k), QString::fromUtf8(v));
        m_files->writeAll(entries);
    }

private Q_SLOTS:
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("velk_auth.dat"));
        // The temporary directory lives as long as the test object, so a file left by the previous
        // case has to be removed here.
        QFile::remove(m_path);
        auto secret = std::make_shared<ferrolyn::test::MemorySecretStore>(QStringLiteral("secret-service"), '\x21');
        m_files = std::make_shared<CredentialFileStore>([] { return std::optional<QString>(QStringLiteral("k")); },
                                                        [this] { return m_path; }, UserSecretStores{secret});
        m_store = std::make_unique<AuthCredentialStore>(m_files);
    }

    void storedLoginNeedsBothEntries_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<bool>("hit");
        QTest::addRow("both present") << QStringLiteral("a@b.co") << QStringLiteral("pw") << true;
        QTest::addRow("only the e-mail") << QStringLiteral("a@b.co") << QString() << false;
        QTest::addRow("an empty e-mail") << QString() << QStringLiteral("pw") << false;
    }
    void storedLoginNeedsBothEntries()
    {
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(bool, hit);
        CredentialEntries entries;
        entries.set(AuthCredentialStore::emailKey(), email);
        // An empty password column means the entry is left out altogether, whereas an empty e-mail
        // is stored as an empty value. The rows therefore cover both a missing entry and a blank
        // one, and both must give no login.
        if (!password.isEmpty())
            entries.set(AuthCredentialStore::passwordKey(), password);
        m_files->writeAll(entries);
        const auto login = runTask(m_store->readCredentials());
        QCOMPARE(login.has_value(), hit);
    }

    void savingTrimsTheEmailOnlyAndKeepsTheSession()
    {
        seed({{"supabase_session", "{\"s\":1}"}});
        ferrolyn::test::LogCapture log;
        // Both values carry outer spaces: the e-mail must come back without them, but the password
        // keeps its own, because a space can be a real part of a password.
        runTask(m_store->saveCredentials(QStringLiteral("  jane.doe@acme.io "), QStringLiteral(" p@ss ")));
        QCOMPARE(runTask(m_store->readCredentials()),
                 std::optional<StoredLogin>(StoredLogin{QStringLiteral("jane.doe@acme.io"), QStringLiteral(" p@ss ")}));
        QCOMPARE(runTask(m_store->readSessionJson()), std::optional<QString>(QStringLiteral("{\"s\":1}")));
        // No log line carries the password or the whole address.
        for (const QString& line : log.lines()) {
            QVERIFY2(!line.contains(QStringLiteral("p@ss")), qPrintable(line));
            QVERIFY2(!line.contains(QStringLiteral("jane.doe@")), qPrintable(line));
        }
        // Requires the masked form to be logged, so the loop above cannot pass merely because
        // nothing was captured.
        QVERIFY(log.contains(QStringLiteral("j***@acme.io")));
    }

    void clearingTheLoginKeepsOrDeletes()
    {
        seed({{"velk_auth_email", "a@b.co"}, {"velk_auth_password", "pw"}, {"supabase_session", "s"}});
        // The session entry is still in use, so only the two login entries may go and the file
        // must stay.
        runTask(m_store->clearCredentials());
        QVERIFY(!runTask(m_store->readCredentials()).has_value());
        QCOMPARE(runTask(m_store->readSessionJson()), std::optional<QString>(QStringLiteral("s")));

        // The file still holds the session from the step above. Expecting deletion here relies on
        // writeAll replacing the whole content: a merge would leave the session behind and keep
        // the file alive.
        seed({{"velk_auth_email", "a@b.co"}, {"velk_auth_password", "pw"}});
        runTask(m_store->clearCredentials());
        QVERIFY(!QFile::exists(m_path));

        // Unlike clearCredentials, clearAll must drop the session too, which leaves nothing to
        // store and removes the file.
        seed({{"supabase_session", "s"}});
        runTask(m_store->clearAll());
        QVERIFY(!QFile::exists(m_path));
    }

    void aBlankSessionIsNone()
    {
        seed({{"supabase_session", "  \n "}});
        QVERIFY(!runTask(m_store->readSessionJson()).has_value());
        // Whitespace matters only when deciding whether the text is blank; a session with content
        // is returned with its outer spaces untouched.
        seed({{"supabase_session", " {\"a\":1} "}});
        QCOMPARE(runTask(m_store->readSessionJson()), std::optional<QString>(QStringLiteral(" {\"a\":1} ")));
    }

    void maskEmail_data()
    {
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("masked");
        QTest::addRow("an address keeps its first letter and domain")
            << QStringLiteral("jane@acme.io") << QStringLiteral("j***@acme.io");
        // Cutting at the first @, index 1, keeps "@b@c" behind the mask; cutting at the last would
        // give "a***@c".
        QTest::addRow("the first @ starts the kept part") << QStringLiteral("a@b@c") << QStringLiteral("a***@b@c");
        QTest::addRow("no @ at all") << QStringLiteral("jane") << QStringLiteral("***");
        // With no letter ahead of the @ there is nothing to keep, so the domain is hidden as well.
        QTest::addRow("an @ first") << QStringLiteral("@acme.io") << QStringLiteral("***");
        QTest::addRow("an empty text") << QString() << QStringLiteral("***");
    }
    void maskEmail()
    {
        QFETCH(QString, email);
        QFETCH(QString, masked);
        QCOMPARE(AuthCredentialStore::maskEmail(email), masked);
    }

    void lastLoginEmailIsOnlyReadAndCleared()
    {
        MemoryPreferenceStore prefs;
        LastLoginEmailStore store(prefs);
        QVERIFY(!store.read().has_value());
        // The value is set in the preferences directly, under the store's own key, and the store
        // is then used only to read and clear it.
        prefs.setString(LastLoginEmailStore::key(), QStringLiteral("a@b.co"));
        QCOMPARE(store.read(), std::optional<QString>(QStringLiteral("a@b.co")));
        store.clear();
        QVERIFY(!prefs.contains(LastLoginEmailStore::key()));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestAuthCredentialStore)
#include "tst_auth_credential_store.moc"
