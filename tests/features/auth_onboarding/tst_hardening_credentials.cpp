// What the credential file keeps, and when it writes: no password under the
// key file alone, the plain older form only before a protected file, a key
// file trusted only as a private file of its own, no write while the file's
// key cannot be had.

#include "core/encryption/crypto_routines.h"
#include "core/utils/json.h"
#include "features/auth_onboarding/auth_credential_store.h"
#include "features/auth_onboarding/credential_file_store.h"
#include "features/auth_onboarding/user_secret_store.h"
#include "features/auth_onboarding/velk_auth_file_storage.h"
#include "support/async_test.h"
#include "support/log_capture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <openssl/evp.h>

using namespace ferrolyn;
using ferrolyn::test::LogCapture;
using ferrolyn::test::runTask;

namespace {

// The tests use this for both sides: files() hands it to each store as the inner key, and
// hand-made contents are encrypted with it. With two different values a read would fail for a
// reason the tests are not about.
const QString kInnerKey = QStringLiteral("tenant-key");

// A keyring that can be locked: then it does not answer, and says so.
class LockableKeyring final : public UserSecretStore {
public:
    // The key is one character repeated kKeySize times. readingAProtectedFileRecordsIt seals with
    // 32 bytes of 0x5A and opens with LockableKeyring('\x5A'), so it needs kKeySize to be 32.
    explicit LockableKeyring(char fill) : m_key(kKeySize, fill) {}
    QString id() const override { return QStringLiteral("secret-service"); }
    // The argument is ignored, since this keyring has its key from the start. The answer is
    // recorded at the moment of the call, so unavailableNow() speaks of the last key() call:
    // setting `locked` alone changes nothing until the key is asked for again.
    std::optional<QByteArray> key(bool) override
    {
        m_unavailable = locked;
        if (locked)
            return std::nullopt;
        return m_key;
    }
    bool unavailableNow() const override { return m_unavailable; }
    // Public so that a test can lock and unlock the keyring between two operations while the
    // stores hold it through the same shared pointer.
    bool locked = false;

private:
    QByteArray m_key;
    bool m_unavailable = false;
};

// A file that cannot be opened reads as empty, the same as an empty file, so a test that looks for
// absent text must first show by other means that the file was written.
QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// QVERIFY needs a void function, and on failure it leaves only this helper: the test is marked as
// failed but goes on with its next line. The file is closed, and so flushed, when `f` goes out of
// scope.
void writeBytes(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// The protected form "v1:<id>:hex(nonce || AES-256-GCM || tag)" of `inner`.
QByteArray sealAs(const QString& id, const QByteArray& key, const QString& inner)
{
    // The header is used twice, as the readable start of the file and as authenticated data below.
    // A file whose id was altered therefore no longer matches its tag.
    const QByteArray header = "v1:" + id.toLatin1();
    // A fixed nonce makes the sealed text the same on each run. Its 12 bytes must agree with the
    // IV length set on the context.
    const QByteArray nonce(12, '\x01');
    const QByteArray plain = inner.toUtf8();
    QByteArray out(plain.size() + 16, '\0');
    QByteArray tag(16, '\0');
    int len = 0, total = 0;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // The cipher is chosen first, without key or nonce, because the IV length has to be set on the
    // context before the nonce is given.
    EVP_EncryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr);
    // AES-256 reads 32 bytes from the key pointer whatever the size of the array, so callers must
    // pass a key of at least that length.
    EVP_EncryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(key.constData()),
                       reinterpret_cast<const unsigned char*>(nonce.constData()));
    // A null output pointer tells OpenSSL that these bytes are authenticated but not encrypted.
    // This has to come before the plain text.
    EVP_EncryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(header.constData()), header.size());
    EVP_EncryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                      reinterpret_cast<const unsigned char*>(plain.constData()), plain.size());
    total = len;
    // GCM adds no bytes here, but this call completes the tag, so the tag can only be fetched
    // after it.
    EVP_EncryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len);
    total += len;
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, 16, tag.data());
    EVP_CIPHER_CTX_free(ctx);
    // Nonce, cipher text and tag are joined before the hex step: 10 bytes of plain text give 12 +
    // 10 + 16 = 38 bytes, which is 76 hex digits after the header and its colon.
    return header + ':' + (nonce + out.left(total) + tag).toHex();
}

QStringList setAside(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("velk_auth.dat.unreadable-*")}, QDir::Files);
}

} // namespace

// Tests build a new store for nearly every step, so what one step knows of another comes through
// the credential file, the key file and m_preferences, as it would after a restart.
class TestHardeningCredentials : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_path;
    std::shared_ptr<MemoryPreferenceStore> m_preferences;

    // The path is read through `this` at each call, while the preferences are shared by pointer.
    // All stores made within one test therefore see the same file and the same record of a
    // protected write.
    std::shared_ptr<CredentialFileStore> files(UserSecretStores stores)
    {
        return std::make_shared<CredentialFileStore>([]() -> std::optional<QString> { return kInnerKey; },
                                                     [this] { return m_path; }, std::move(stores), m_preferences);
    }
    QString keyFilePath() const { return m_path + QStringLiteral(".key"); }

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row. Replacing the directory
    // object deletes the former folder, so no row inherits a credential file, a key file or a
    // preference.
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
        m_path = m_dir->filePath(QStringLiteral("velk_auth.dat"));
        m_preferences = std::make_shared<MemoryPreferenceStore>();
    }

    // --- the password needs a keyring ---

    void thePasswordIsStoredOnlyUnderAKeyring_data()
    {
        QTest::addColumn<bool>("keyringAnswers");
        QTest::addRow("a keyring answers") << true;
        QTest::addRow("only the key file answers") << false;
    }

    void thePasswordIsStoredOnlyUnderAKeyring()
    {
        QFETCH(bool, keyringAnswers);
        auto keyring = std::make_shared<LockableKeyring>('\x5A');
        keyring->locked = !keyringAnswers;
        // The keyring comes first and the key file second. With the keyring locked, the key file
        // is the one that answers, which is the second row.
        const UserSecretStores stores{keyring, std::make_shared<FileUserSecretStore>(keyFilePath())};
        LogCapture log;
        AuthCredentialStore credentials(files(stores));
        runTask(credentials.saveCredentials(QStringLiteral("ann@acme.io"), QStringLiteral("secret1")));
        VelkAuthFileStorage(files(stores)).persistSession(QStringLiteral("{\"access_token\":\"a\"}"));

        // A newly built store has to read the file, so the entries compared here are the ones that
        // were written. Session and address survive in both rows; the password depends on the
        // keyring.
        const auto entries = files(stores)->readAll();
        QVERIFY(entries);
        QCOMPARE(entries->value(AuthCredentialStore::sessionKey()), QStringLiteral("{\"access_token\":\"a\"}"));
        QCOMPARE(entries->value(AuthCredentialStore::emailKey()), QStringLiteral("ann@acme.io"));
        QCOMPARE(entries->contains(AuthCredentialStore::passwordKey()), keyringAnswers);
        QCOMPARE(runTask(credentials.readCredentials()).has_value(), keyringAnswers);
        QCOMPARE(log.contains(QStringLiteral("keyring is unavailable")), !keyringAnswers);
        QVERIFY(!readBytes(m_path).contains("secret1"));
    }

    void aPasswordSealedByTheKeyFileAloneIsDroppedOnRead()
    {
        // A file an earlier version wrote: password sealed under the key file only.
        auto keyFile = std::make_shared<FileUserSecretStore>(keyFilePath());
        // Passing true creates the key file. Stores built later on the same path then find this
        // same key, which is what lets them open the hand-sealed content.
        const auto fileKey = keyFile->key(true);
        QVERIFY(fileKey);
        const QString inner = encryptData(
            QStringLiteral("{\"velk_auth_email\":\"ann@acme.io\",\"velk_auth_password\":\"secret1\",\"supabase_session\":\"s\"}"),
            kInnerKey);
        writeBytes(m_path, sealAs(QStringLiteral("file"), *fileKey, inner));

        const UserSecretStores stores{keyFile};
        const auto entries = files(stores)->readAll();
        QVERIFY(entries);
        QVERIFY(!entries->contains(AuthCredentialStore::passwordKey()));
        QCOMPARE(entries->value(AuthCredentialStore::sessionKey()), QStringLiteral("s"));
        // Rewritten without it.
        const auto again = files({std::make_shared<FileUserSecretStore>(keyFilePath())})->readAll();
        QVERIFY(again && !again->contains(AuthCredentialStore::passwordKey()));
    }

    // --- the plain older form ---

    void thePlainFormIsAcceptedOnlyBeforeAProtectedWrite_data()
    {
        QTest::addColumn<bool>("protectedWritten");
        QTest::addRow("no protected file yet") << false;
        QTest::addRow("after a protected file was written") << true;
    }

    void thePlainFormIsAcceptedOnlyBeforeAProtectedWrite()
    {
        QFETCH(bool, protectedWritten);
        auto keyring = std::make_shared<LockableKeyring>('\x5A');
        if (protectedWritten) {
            files({keyring})->writeAll(CredentialEntries());
            QCOMPARE(m_preferences->getBool(CredentialFileStore::protectedWrittenKey()), std::optional<bool>(true));
        }
        // The text from encryptData is written as it is, without the "v1:" header and outer seal.
        // That is what makes it the plain form.
        const QByteArray plain =
            encryptData(QStringLiteral("{\"velk_auth_email\":\"eve@evil.io\",\"supabase_session\":\"planted\"}"),
                        kInnerKey)
                .toLatin1();
        writeBytes(m_path, plain);

        const auto entries = files({keyring})->readAll();
        QCOMPARE(entries.has_value(), !protectedWritten);
        if (!protectedWritten) {
            QCOMPARE(entries->value(AuthCredentialStore::sessionKey()), QStringLiteral("planted"));
            // Reading alone converts the file: nothing was written through the store in this row,
            // yet the file now starts with the protected header.
            QVERIFY(readBytes(m_path).startsWith("v1:secret-service:"));
            QCOMPARE(m_preferences->getBool(CredentialFileStore::protectedWrittenKey()), std::optional<bool>(true));
            return;
        }
        // The next write sets the planted file aside instead of building on it.
        VelkAuthFileStorage(files({keyring})).persistSession(QStringLiteral("{}"));
        QCOMPARE(setAside(m_dir->path()).size(), qsizetype(1));
        // The planted content held two entries, an address and a session. A count of 1 shows that
        // only the newly written session is there.
        QCOMPARE(files({keyring})->readAll()->size(), qsizetype(1));
    }

    void readingAProtectedFileRecordsIt()
    {
        auto keyring = std::make_shared<LockableKeyring>('\x5A');
        const QString inner = encryptData(QStringLiteral("{\"supabase_session\":\"s\"}"), kInnerKey);
        // Id and key must both match what the keyring gives. No store writes in this test, so the
        // preference checked below can come only from the read.
        writeBytes(m_path, sealAs(QStringLiteral("secret-service"), QByteArray(32, '\x5A'), inner));
        QVERIFY(files({keyring})->readAll());
        QCOMPARE(m_preferences->getBool(CredentialFileStore::protectedWrittenKey()), std::optional<bool>(true));
    }

    // --- the key file ---

    void anUntrustedKeyFileIsReplaced_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addRow("a link to a key file") << "link";
        QTest::addRow("readable by the group") << "group";
        QTest::addRow("writable by others") << "others";
    }

    void anUntrustedKeyFileIsReplaced()
    {
        QFETCH(QString, kind);
        const QString elsewhere = m_dir->filePath(QStringLiteral("elsewhere.key"));
        const QByteArray keyText = QByteArray(32, '\x33').toHex();
        if (kind == QLatin1String("link")) {
            writeBytes(elsewhere, keyText);
            // The target has private permissions, so the link itself is the only thing that can
            // make the key file unacceptable in this row.
            QFile::setPermissions(elsewhere, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            QVERIFY(QFile::link(elsewhere, keyFilePath()));
        } else {
            writeBytes(keyFilePath(), keyText);
            QFile::setPermissions(keyFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                     | (kind == QLatin1String("group") ? QFileDevice::ReadGroup
                                                                                       : QFileDevice::WriteOther));
        }

        // With false the store gives no key for such a file; with true it makes a new one. The
        // comparison with 0x33 shows that the old key was not taken over.
        QVERIFY(!FileUserSecretStore(keyFilePath()).key(false).has_value());
        const auto fresh = FileUserSecretStore(keyFilePath()).key(true);
        QVERIFY(fresh && fresh->size() == 32);
        QVERIFY(*fresh != QByteArray(32, '\x33'));
        const QFileInfo info(keyFilePath());
        QVERIFY(!info.isSymLink());
        QCOMPARE(info.permissions() & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ReadOther
                                       | QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        if (kind == QLatin1String("link"))
            QCOMPARE(readBytes(elsewhere), keyText); // the link's target is never written
        // A new store accepts the replaced file without creating anything and gets the same key,
        // so the key was saved and its file passes the checks.
        QCOMPARE(FileUserSecretStore(keyFilePath()).key(false), fresh);
    }

    // --- a keyring locked for a moment ---

    void whileTheKeyCannotBeHadNothingIsWritten()
    {
        auto keyring = std::make_shared<LockableKeyring>('\x5A');
        // The key file is in the list as a possible second choice, yet a file sealed by the
        // keyring must not be rewritten under it while the keyring is locked.
        const UserSecretStores stores{keyring, std::make_shared<FileUserSecretStore>(keyFilePath())};
        AuthCredentialStore credentials(files(stores));
        runTask(credentials.saveCredentials(QStringLiteral("ann@acme.io"), QStringLiteral("secret1")));
        const QByteArray before = readBytes(m_path);
        QVERIFY(before.startsWith("v1:secret-service:"));

        keyring->locked = true;
        VelkAuthFileStorage(files(stores)).persistSession(QStringLiteral("{\"access_token\":\"refreshed\"}"));
        QCOMPARE(readBytes(m_path), before);
        // A locked keyring is not taken for an unreadable file. Setting the file aside here would
        // lose the login that the unlocked keyring can still open.
        QVERIFY(setAside(m_dir->path()).isEmpty());

        keyring->locked = false;
        const auto login = runTask(credentials.readCredentials());
        QVERIFY(login);
        QCOMPARE(login->password, QStringLiteral("secret1"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestHardeningCredentials)
#include "tst_hardening_credentials.moc"
