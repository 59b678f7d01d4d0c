#include "core/services/tab_auth_verdict.h"
#include "features/auth_onboarding/credential_file_store.h"
#include "features/auth_onboarding/velk_auth_file_storage.h"
#include "support/backend_memory_secret_store.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace ferrolyn;

Q_DECLARE_METATYPE(ferrolyn::TabAuthVerdict)
Q_DECLARE_METATYPE(ferrolyn::AuthChangeEvent)

class TestVelkAuthFileStorage : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    QString m_key;
    std::shared_ptr<CredentialFileStore> m_files;

    CredentialEntries entries() { return m_files->readAll().value_or(CredentialEntries{}); }

private Q_SLOTS:
    void init()
    {
        m_path = m_dir.filePath(QStringLiteral("velk_auth.dat"));
        QFile::remove(m_path);
        m_key = QStringLiteral("tenant-key");
        auto secret = std::make_shared<ferrolyn::test::MemorySecretStore>(QStringLiteral("secret-service"), '\x42');
        m_files = std::make_shared<CredentialFileStore>([this] { return std::optional<QString>(m_key); },
                                                        [this] { return m_path; }, UserSecretStores{secret});
        setSessionPersistenceSuppressed(false);
    }

    void theSessionJoinsTheStoredLoginAndNeverRestoresItself()
    {
        CredentialEntries login;
        login.set(QStringLiteral("velk_auth_email"), QStringLiteral("a@b.co"));
        login.set(QStringLiteral("velk_auth_password"), QStringLiteral("pw"));
        m_files->writeAll(login);

        VelkAuthFileStorage storage(m_files);
        storage.persistSession(QStringLiteral("{\"access_token\":\"t1\"}"));
        storage.persistSession(QStringLiteral("{\"access_token\":\"t2\"}"));
        const CredentialEntries stored = entries();
        QCOMPARE(stored.size(), 3);
        QCOMPARE(stored.items().at(0).first, QStringLiteral("velk_auth_email"));
        QCOMPARE(stored.value(QStringLiteral("supabase_session")), QStringLiteral("{\"access_token\":\"t2\"}"));
        QVERIFY(!storage.hasAccessToken());
        QVERIFY(!storage.accessToken().has_value());
    }

    void signOutRemovesOnlyTheSessionAndAnEmptyFileGoes()
    {
        VelkAuthFileStorage storage(m_files);
        CredentialEntries login;
        login.set(QStringLiteral("velk_auth_email"), QStringLiteral("a@b.co"));
        m_files->writeAll(login);
        storage.persistSession(QStringLiteral("s"));
        storage.removePersistedSession();
        QCOMPARE(entries(), login);

        m_files->deleteFile();
        storage.persistSession(QStringLiteral("s"));
        QVERIFY(QFile::exists(m_path));
        storage.removePersistedSession();
        QVERIFY(!QFile::exists(m_path));
        storage.removePersistedSession(); // nothing left to remove
        QVERIFY(!QFile::exists(m_path));
    }

    void beforeTheKeyBundleNothingIsPersisted()
    {
        m_key.clear();
        VelkAuthFileStorage storage(m_files);
        storage.persistSession(QStringLiteral("s"));
        QVERIFY(!QFile::exists(m_path));
    }

    void impersonatedSessionsLeaveTheAdminsSessionOnDisk()
    {
        auto inner = std::make_shared<VelkAuthFileStorage>(m_files);
        SuppressibleLocalStorage storage(inner);
        storage.persistSession(QStringLiteral("admin"));

        setSessionPersistenceSuppressed(true);
        storage.persistSession(QStringLiteral("impersonated"));
        storage.removePersistedSession();
        QCOMPARE(entries().value(QStringLiteral("supabase_session")), QStringLiteral("admin"));

        setSessionPersistenceSuppressed(false);
        storage.persistSession(QStringLiteral("admin-refreshed"));
        QCOMPARE(entries().value(QStringLiteral("supabase_session")), QStringLiteral("admin-refreshed"));
    }

    void tabVerdict_data()
    {
        QTest::addColumn<bool>("fromOtherTab");
        QTest::addColumn<AuthChangeEvent>("event");
        QTest::addColumn<QString>("sessionUser");
        QTest::addColumn<QString>("currentUser");
        QTest::addColumn<TabAuthVerdict>("verdict");
        QTest::addRow("a desktop change is own with nobody logged in")
            << false << AuthChangeEvent::signedIn << QStringLiteral("u1") << QString() << TabAuthVerdict::own;
        QTest::addRow("a desktop sign-out of another user is still own")
            << false << AuthChangeEvent::signedOut << QString() << QStringLiteral("u1") << TabAuthVerdict::own;
        QTest::addRow("a relayed change with nobody logged in")
            << true << AuthChangeEvent::tokenRefreshed << QStringLiteral("u1") << QString() << TabAuthVerdict::notLoggedIn;
        QTest::addRow("a relayed refresh of the same user")
            << true << AuthChangeEvent::tokenRefreshed << QStringLiteral("u1") << QStringLiteral("u1")
            << TabAuthVerdict::sameUser;
        QTest::addRow("a relayed sign-out of the same user is left alone")
            << true << AuthChangeEvent::signedOut << QStringLiteral("u1") << QStringLiteral("u1") << TabAuthVerdict::leave;
        QTest::addRow("a relayed change of another user is left alone")
            << true << AuthChangeEvent::signedIn << QStringLiteral("u2") << QStringLiteral("u1") << TabAuthVerdict::leave;
    }
    void tabVerdict()
    {
        QFETCH(bool, fromOtherTab);
        QFETCH(AuthChangeEvent, event);
        QFETCH(QString, sessionUser);
        QFETCH(QString, currentUser);
        QFETCH(TabAuthVerdict, verdict);
        AuthState state;
        state.event = event;
        state.fromOtherTab = fromOtherTab;
        if (!sessionUser.isEmpty()) {
            SupabaseSession session;
            session.accessToken = QStringLiteral("a");
            session.refreshToken = QStringLiteral("r");
            session.userId = sessionUser;
            state.session = session;
        }
        QCOMPARE(classifyAuthEventForTab(state, currentUser), verdict);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestVelkAuthFileStorage)
#include "tst_velk_auth_file_storage.moc"
