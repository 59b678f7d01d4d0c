/*
 * Runs a credential store against real files in a temporary folder and checks both the bytes on
 * disk and the entries read back. Each case builds stores over the same fixture state: a path, a
 * tenant key, an in-memory system secret store and in-memory preferences, which the set-up step
 * renews before every case and data row. Content is either saved through a store and then
 * inspected, or encrypted by hand and put in place for a store to read. The sealed form has two
 * layers, so a small independent decryptor removes the outer one and the project's own routine
 * opens the inner one.
 */
#include "core/encryption/crypto_routines.h"
#include "core/utils/json.h"
#include "features/auth_onboarding/credential_file_store.h"
#include "features/auth_onboarding/user_secret_store.h"
#include "support/backend_memory_secret_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <openssl/evp.h>

#if defined(Q_OS_UNIX)
#include <sys/stat.h>
#endif

using namespace ferrolyn;
using ferrolyn::test::MemorySecretStore;

namespace {

// Set-up hands this to the stores, and cases that encrypt content by hand must use the same value,
// or the store under test could not open it.
const QString kTenantKey = QStringLiteral("tenant-decryption-key");

// A missing file and an empty one both give an empty array, so callers that care about the
// difference check for existence separately.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

// Creates no folders, so callers make the parent first. The file is closed when f goes out of
// scope, so the content can be read through another handle as soon as this returns.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// Opens the outer AES-256-GCM layer the way a reader of the format would.
QString openOuterLayer(const QByteArray& content, const QByteArray& userKey)
{
    // The search starts at 3 to pass the colon in "v1:". For "v1:secret-service:..." it finds
    // index 17, so the header is "v1:secret-service" without its closing colon. Exactly those
    // bytes are authenticated below, and including the colon would make the tag check fail.
    const qsizetype split = content.indexOf(':', 3);
    const QByteArray header = content.left(split);
    const QByteArray sealed = QByteArray::fromHex(content.mid(split + 1));
    // The unhexed body is a 12-byte nonce, the ciphertext and a 16-byte tag. Nonce and tag
    // together are the 28 bytes taken off to get the ciphertext length.
    const QByteArray nonce = sealed.left(12), tag = sealed.right(16);
    const QByteArray body = sealed.mid(12, sealed.size() - 28);
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    QByteArray out(body.size() + 16, '\0');
    int len = 0, total = 0;
    // The order matters: the cipher is chosen first, then the nonce length, and only then are key
    // and nonce given, since the context must know the length before it takes the nonce.
    EVP_DecryptInit_ex(ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr);
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, 12, nullptr);
    EVP_DecryptInit_ex(ctx, nullptr, nullptr, reinterpret_cast<const unsigned char*>(userKey.constData()),
                       reinterpret_cast<const unsigned char*>(nonce.constData()));
    // A null output buffer makes OpenSSL take the header as additional authenticated data: it is
    // covered by the tag but yields no plaintext. It has to go in before any ciphertext.
    EVP_DecryptUpdate(ctx, nullptr, &len, reinterpret_cast<const unsigned char*>(header.constData()), header.size());
    EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len,
                      reinterpret_cast<const unsigned char*>(body.constData()), body.size());
    total = len;
    // The tag must be set before the final call, because that call compares it and reports success
    // only on a match. Until then the bytes in out are unverified.
    EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, 16, const_cast<char*>(tag.constData()));
    const bool ok = EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) == 1;
    EVP_CIPHER_CTX_free(ctx);
    // A failed tag check gives an empty string, which callers test with isEmpty(). Latin-1 is
    // enough because the opened text is itself the hex of the inner layer.
    return ok ? QString::fromLatin1(out.left(total + len)) : QString();
}

// Entries are set in the order listed, which matters where a case compares the exact JSON written.
CredentialEntries entriesOf(std::initializer_list<std::pair<const char*, const char*>> list)
{
    CredentialEntries e;
    for (const auto& [k, v] : list)
        e.set(QString::fromUtf8(k), QString::fromUtf8(v));
    return e;
}

// Counts the changes asked of it: a file-backed store writes its file for each.
class CountingPreferences final : public PreferenceStore {
public:
    // Reads go straight through and are not counted; only the two changing calls below are.
    std::optional<QVariant> value(const QString& key) const override { return values.value(key); }
    void setValue(const QString& key, const QVariant& value) override
    {
        // Counts the call itself, even if the value set equals the one already held, so a
        // redundant write shows up in the total.
        ++changes;
        values.setValue(key, value);
    }
    void remove(const QString& key) override
    {
        ++changes;
        values.remove(key);
    }
    bool contains(const QString& key) const override { return values.contains(key); }

    // Public so that a case can seed a value here directly without raising the count.
    MemoryPreferenceStore values;
    int changes = 0;
};

} // namespace

// The temporary folder lives as long as the test object, so whatever one case leaves in it is
// still there for the next. The other members are replaced by init().
class TestCredentialFileStore : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_path;
    // Shared with the stores built from it, so switching its answers flag in a case also affects
    // stores that already exist.
    std::shared_ptr<MemorySecretStore> m_system;
    // Two states count as having no key here: an empty optional and, as one case sets it, an
    // optional holding an empty string.
    std::optional<QString> m_tenantKey;
    std::shared_ptr<MemoryPreferenceStore> m_preferences;

    // Builds a new store over the fixture, with m_system as the only secret store unless others
    // are passed. Key and path are handed over as callbacks that read the members when called, not
    // as values fixed at construction. Separate calls give separate store objects over the same
    // file, which is how cases show that data came from disk.
    CredentialFileStore store(UserSecretStores stores = {})
    {
        if (stores.empty())
            stores = {m_system};
        return CredentialFileStore([this] { return m_tenantKey; }, [this] { return m_path; }, stores, m_preferences);
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and each data row. The credential file has to be
    // removed by hand because the folder is shared; the new secret store and preferences drop
    // flags and records set by the case before.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_path = m_dir.filePath(QStringLiteral("support/velk_auth.dat"));
        QFile::remove(m_path);
        m_system = std::make_shared<MemorySecretStore>(QStringLiteral("secret-service"), '\x5A');
        m_tenantKey = kTenantKey;
        m_preferences = std::make_shared<MemoryPreferenceStore>();
    }

    void writesTheSpecifiedFormSealedWithTheUserKey()
    {
        auto files = store();
        const auto entries = entriesOf({{"velk_auth_email", "a@b.co"}, {"velk_auth_password", " pw "},
                                        {"supabase_session", "{\"refresh_token\":\"r\"}"}});
        files.writeAll(entries);
        const QByteArray content = readFile(m_path);
        QVERIFY(content.startsWith("v1:secret-service:"));
        QVERIFY(!content.contains("velk_auth"));
        // Masking with the group and other read bits must leave nothing, whatever the remaining
        // bits are.
        QCOMPARE(QFile(m_path).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

        // Inside the user's seal: hex(IV || AES-256-CBC) of the JSON map under the tenant key.
        const QString inner = openOuterLayer(content, QByteArray(32, '\x5A'));
        QVERIFY(!inner.isEmpty());
        // The comparison is on exact text: compact JSON, the blanks around "pw" kept, and keys in
        // the order they were set. A writer that sorted keys would put supabase_session first and
        // fail here.
        QCOMPARE(decryptData(inner, kTenantKey, true),
                 QStringLiteral("{\"velk_auth_email\":\"a@b.co\",\"velk_auth_password\":\" pw \","
                                "\"supabase_session\":\"{\\\"refresh_token\\\":\\\"r\\\"}\"}"));
        QCOMPARE(files.readAll(), std::optional<CredentialEntries>(entries));
    }

    // A file is read as Latin-1 text and trimmed as such; the store's name in
    // its header is sealed in as UTF-8.
    void aSavedFileReadsBackWhateverSurroundsIt_data()
    {
        QTest::addColumn<QString>("storeId");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("after");
        const QString system = QStringLiteral("secret-service");
        QTest::addRow("as written") << system << QByteArray() << QByteArray();
        QTest::addRow("a line break after it") << system << QByteArray() << QByteArray("\r\n");
        QTest::addRow("blanks and tabs around it") << system << QByteArray(" \t") << QByteArray("\t ");
        QTest::addRow("vertical tab and form feed") << system << QByteArray("\v") << QByteArray("\f");
        // Alone, neither byte is valid UTF-8, and trimming only ASCII blanks would leave both in
        // place. The row passes only if the content is treated as Latin-1 characters, where both
        // count as white space.
        QTest::addRow("Latin-1 no-break space and next line") << system << QByteArray("\xa0") << QByteArray("\x85");
        // The é is one byte in the file's header but two in the UTF-8 form that is authenticated,
        // so a reader that reused the raw header bytes would fail the tag check.
        QTest::addRow("a store named outside ASCII") << QStringLiteral("caf\u00e9-store") << QByteArray()
                                                     << QByteArray("\n");
    }
    void aSavedFileReadsBackWhateverSurroundsIt()
    {
        QFETCH(QString, storeId);
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, after);
        auto secrets = std::make_shared<MemorySecretStore>(storeId, '\x5A');
        const auto entries = entriesOf({{"velk_auth_email", "a@b.co"}, {"supabase_session", "s"}});
        QVERIFY(store({secrets}).writeAll(entries));
        const QByteArray content = readFile(m_path);
        // Pins the header to Latin-1 on disk; for the last row that means the single byte E9 for
        // é.
        QVERIFY(content.startsWith("v1:" + storeId.toLatin1() + ':'));
        // The padding is added after sealing, so it is not covered by the tag and has to be
        // stripped before the header and hex are parsed.
        writeFile(m_path, before + content + after);
        QCOMPARE(store({secrets}).readAll(), std::optional<CredentialEntries>(entries));
    }

    // The file is about four times the JSON (two hex layers): these sizes
    // put it below, across and well past one 16 KB write.
    void aSessionOfAnySizeIsWrittenWholeAndReadBack_data()
    {
        QTest::addColumn<int>("length");
        QTest::addRow("one character") << 1;
        QTest::addRow("a file of about 16 KB") << 4090;
        QTest::addRow("a file of about 1 MB") << 250000;
    }

    void aSessionOfAnySizeIsWrittenWholeAndReadBack()
    {
        QFETCH(int, length);
        QString session(length, QLatin1Char('s'));
        // Starts at 0, so even the one-character session is non-ASCII. For 4090 characters it
        // changes 43 of them, giving 4133 bytes in UTF-8; a size taken from the character count
        // would come out short.
        for (int i = 0; i < length; i += 97)
            session[i] = QChar(u'\u00e9'); // two bytes in UTF-8
        auto written = entriesOf({{"velk_auth_email", "a@b.co"}});
        written.set(QStringLiteral("supabase_session"), session);
        auto files = store();
        QVERIFY(files.writeAll(written));
        const QByteArray content = readFile(m_path);
        QVERIFY(content.startsWith("v1:secret-service:"));
        // Checks the tag over the whole body with the independent decryptor, so a truncated file
        // is caught even apart from the store's own reader.
        QVERIFY(!openOuterLayer(content, QByteArray(32, '\x5A')).isEmpty());
        // Read through a new store, so the result cannot come from anything the writing object
        // kept in memory.
        QCOMPARE(store().readAll(), std::optional<CredentialEntries>(written));
    }

    void aFileInThePlainFormIsReadOnceAndRewrittenProtected()
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        // The plain form is the inner encryption alone, with no "v1:" header and no user key. The
        // number under "n" is there to show that a value other than text does not become an entry.
        writeFile(m_path, encryptData(QStringLiteral("{\"velk_auth_email\":\"x@y.io\",\"n\":5,\"supabase_session\":\"s\"}"),
                                      kTenantKey)
                              .toLatin1());
        auto files = store();
        const auto expected = entriesOf({{"velk_auth_email", "x@y.io"}, {"supabase_session", "s"}});
        QCOMPARE(files.readAll(), std::optional<CredentialEntries>(expected));
        // The read itself converted the file; nothing here asked for a save. The second read then
        // goes through the protected form and must give the same entries.
        QVERIFY(readFile(m_path).startsWith("v1:secret-service:"));
        QCOMPARE(files.readAll(), std::optional<CredentialEntries>(expected));
    }

    // The entries of a map are its keys with text values, in the order the
    // keys first appear; a key given again takes its last value.
    void aMapGivesItsTextValuesInOrder_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QStringList>("expected"); // keys and values in turn
        QTest::addRow("values other than text are left out")
            << QStringLiteral("{\"a\":\"1\",\"n\":5,\"t\":true,\"z\":null,\"f\":1.5,\"o\":{\"k\":\"v\"},\"l\":[\"x\"],\"b\":\"2\"}")
            << QStringList{"a", "1", "b", "2"};
        QTest::addRow("a key given again keeps its place") << QStringLiteral("{\"a\":\"1\",\"b\":\"2\",\"a\":\"3\"}")
                                                           << QStringList{"a", "3", "b", "2"};
        // The last value decides even when it is not text: "a" disappears instead of falling back
        // to "1", and the inner "c" does not take its place.
        QTest::addRow("a key whose last value is not text is left out")
            << QStringLiteral("{\"a\":\"1\",\"b\":\"2\",\"a\":{\"c\":\"4\"}}") << QStringList{"b", "2"};
        // The key's place is set by its first appearance, though that value was a list, so "a"
        // comes before "b".
        QTest::addRow("text again after a value that was not") << QStringLiteral("{\"a\":[],\"b\":\"2\",\"a\":\"5\"}")
                                                               << QStringList{"a", "5", "b", "2"};
        QTest::addRow("keys of inner maps are not entries") << QStringLiteral("{\"o\":{\"a\":\"1\",\"b\":[{\"c\":\"2\"}]},\"d\":\"3\"}")
                                                            << QStringList{"d", "3"};
        // Escapes are decoded in keys as well as values, and the surrogate pair d83d, de00 must
        // join into the one character U+1F600.
        QTest::addRow("escapes and text beyond ASCII")
            << QStringLiteral("{\"k\\\"1\":\"caf\\u00e9 \\ud83d\\ude00\",\"\\u00e9\":\"\\n\"}")
            << QStringList{QStringLiteral("k\"1"), QStringLiteral("caf\u00e9 \U0001F600"), QStringLiteral("\u00e9"),
                           QStringLiteral("\n")};
        QTest::addRow("an empty map") << QStringLiteral("{}") << QStringList{};
    }
    void aMapGivesItsTextValuesInOrder()
    {
        QFETCH(QString, json);
        QFETCH(QStringList, expected);
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        writeFile(m_path, encryptData(json, kTenantKey).toLatin1());
        CredentialEntries entries;
        // Takes the list two at a time, key then value; the bound i + 1 < size also lets the empty
        // list through without a step.
        for (qsizetype i = 0; i + 1 < expected.size(); i += 2)
            entries.set(expected[i], expected[i + 1]);
        QCOMPARE(store().readAll(), std::optional<CredentialEntries>(entries));
    }

    void unreadableContentReadsAsEmpty_data()
    {
        QTest::addColumn<QByteArray>("content");
        // 32 hex digits decode to 16 bytes, which the IV uses up, leaving no ciphertext to
        // decrypt.
        QTest::addRow("sixteen bytes are only an IV") << QByteArray(32, 'a');
        QTest::addRow("an odd number of hex digits") << QByteArray(65, 'b');
        QTest::addRow("blank content") << QByteArray("  \n");
        QTest::addRow("another tenant's key")
            << encryptData(QStringLiteral("{\"a\":\"b\"}"), QStringLiteral("other tenant")).toLatin1();
        QTest::addRow("a JSON array, not a map") << encryptData(QStringLiteral("[1]"), kTenantKey).toLatin1();
        QTest::addRow("a text, not a map") << encryptData(QStringLiteral("\"{}\""), kTenantKey).toLatin1();
        QTest::addRow("more after the map")
            << encryptData(QStringLiteral("{\"a\":\"b\"} {}"), kTenantKey).toLatin1();
        QTest::addRow("a map cut short") << encryptData(QStringLiteral("{\"a\":\"b\","), kTenantKey).toLatin1();
        // The map and 64 lists make 65 levels. The brackets balance, so depth is the only reason
        // for this text to be refused.
        QTest::addRow("a value nested too deep")
            << encryptData(QStringLiteral("{\"a\":") + QString(64, u'[') + QString(64, u']') + u'}', kTenantKey).toLatin1();
        // The fixture's only store is called secret-service, so no store matches this header and
        // no key can be chosen.
        QTest::addRow("a protected form naming an unknown store") << QByteArray("v1:keychain:00ff");
        QTest::addRow("a protected form without its body") << QByteArray("v1:secret-service");
    }
    void unreadableContentReadsAsEmpty()
    {
        QFETCH(QByteArray, content);
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        writeFile(m_path, content);
        auto files = store();
        // Failure shows as no value at all, which differs from the empty set of entries that a
        // readable "{}" gives.
        QVERIFY(!files.readAll().has_value());
        QCOMPARE(readFile(m_path), content); // a read never rewrites what it could not open
    }

    // One store read again and again sees what is on disk each time, also
    // after a read that found no file, a folder in its place or content it
    // could not open.
    void oneStoreReadsTheFileAsItIsNow()
    {
        QDir().mkpath(QFileInfo(m_path).absolutePath());
        auto reader = store();
        auto writer = store();
        const auto first = entriesOf({{"velk_auth_email", "a@b.co"}});
        const auto second = entriesOf({{"velk_auth_email", "c@d.io"}, {"supabase_session", "s"}});
        const std::optional<CredentialEntries> none;

        QCOMPARE(reader.readAll(), none);
        // Puts a folder where the file belongs, so the path exists but cannot be read as a file.
        // It must be removed again before the writer can save there.
        QVERIFY(QDir().mkpath(m_path));
        QCOMPARE(reader.readAll(), none);
        QVERIFY(QDir().rmdir(m_path));
        QVERIFY(writer.writeAll(first));
        QCOMPARE(reader.readAll(), std::optional<CredentialEntries>(first));
        QVERIFY(writer.writeAll(second)); // a new file over the one read
        QCOMPARE(reader.readAll(), std::optional<CredentialEntries>(second));
        // The header is valid and names a known store, but two bytes of body cannot hold even the
        // 28 bytes of nonce and tag.
        writeFile(m_path, "v1:secret-service:00ff");
        QCOMPARE(reader.readAll(), none);
        QVERIFY(writer.writeAll(first));
        QCOMPARE(reader.readAll(), std::optional<CredentialEntries>(first));
        QVERIFY(writer.deleteFile());
        QCOMPARE(reader.readAll(), none);
        // The file was just deleted, so this also shows that update() works with no file to start
        // from: the callback fills the entries and its true result has them saved.
        QVERIFY(reader.update([&](CredentialEntries& entries) {
            entries = second;
            return true;
        }));
        QCOMPARE(writer.readAll(), std::optional<CredentialEntries>(second));
        QCOMPARE(reader.readAll(), std::optional<CredentialEntries>(second));
    }

    void anotherUsersKeyOrATamperedFileOpensNothing()
    {
        store().writeAll(entriesOf({{"velk_auth_password", "secret"}}));
        // Same name but a different key byte, so the header does select this store and the refusal
        // comes from the key, not from an unknown name.
        auto stranger = std::make_shared<MemorySecretStore>(QStringLiteral("secret-service"), '\x11');
        stranger->created = true;
        QVERIFY(!store({stranger}).readAll().has_value());

        QByteArray content = readFile(m_path);
        // The third digit from the end lies in the tag, which is the last 32 hex digits. The swap
        // always changes it and always leaves a valid hex digit, so authentication has to catch
        // the change, not hex parsing.
        content[content.size() - 3] = content[content.size() - 3] == '0' ? '1' : '0';
        writeFile(m_path, content);
        QVERIFY(!store().readAll().has_value());
    }

    void theStoreThatSealedTheFileIsTheOneThatOpensIt()
    {
        auto fileStore = std::make_shared<FileUserSecretStore>(m_dir.filePath(QStringLiteral("support/velk_auth.dat.key")));
        // With the first store in the list not answering, the save falls to the next one, and the
        // header records that choice as "file".
        m_system->answers = false;
        auto files = store({m_system, fileStore});
        files.writeAll(entriesOf({{"supabase_session", "s1"}}));
        QVERIFY(readFile(m_path).startsWith("v1:file:"));

        // The system store answers again later: the file still opens with the key file.
        m_system->answers = true;
        // A new key-file store over the same path has to load the key from disk. Although the
        // system store comes first in the list and now answers, the name in the header must decide
        // which one opens the file.
        auto later = store({m_system, std::make_shared<FileUserSecretStore>(fileStore->path())});
        QCOMPARE(later.readAll(), std::optional<CredentialEntries>(entriesOf({{"supabase_session", "s1"}})));
    }

    void withoutAnyUserSecretNothingIsWritten()
    {
        auto files = store();
        files.writeAll(entriesOf({{"a", "1"}}));
        const QByteArray before = readFile(m_path);
        // A save with no secret store to answer must leave the earlier file byte for byte as it
        // was, neither emptied nor written in the plain form.
        m_system->answers = false;
        files = store();
        files.writeAll(entriesOf({{"a", "2"}}));
        QCOMPARE(readFile(m_path), before);
    }

    void withoutATenantKeyNothingIsReadOrWritten()
    {
        store().writeAll(entriesOf({{"a", "1"}}));
        const QByteArray before = readFile(m_path);
        // An optional that holds an empty string, not an empty optional: an empty key has to be
        // treated as no key.
        m_tenantKey = QString();
        auto files = store();
        QVERIFY(!files.readAll().has_value());
        files.writeAll(entriesOf({{"a", "2"}}));
        QCOMPARE(readFile(m_path), before);
        files.deleteFile(); // needs no key
        QVERIFY(!QFile::exists(m_path));
    }

    void updateKeepsOtherEntriesAndDeletesAnEmptyFile()
    {
        auto files = store();
        files.writeAll(entriesOf({{"velk_auth_email", "e"}, {"supabase_session", "s"}}));
        QVERIFY(files.update([](CredentialEntries& e) { e.set(QStringLiteral("velk_auth_email"), QStringLiteral("f")); return true; }));
        QCOMPARE(files.readAll(),
                 std::optional<CredentialEntries>(entriesOf({{"velk_auth_email", "f"}, {"supabase_session", "s"}})));
        // The first removal leaves the session entry, so the file stays; the second leaves
        // nothing, and update() then deletes the file instead of saving an empty map.
        files.update([](CredentialEntries& e) { e.remove(QStringLiteral("velk_auth_email")); return true; });
        files.update([](CredentialEntries& e) { e.remove(QStringLiteral("supabase_session")); return true; });
        QVERIFY(!QFile::exists(m_path));
    }

    // A write that cannot reach the disk is reported as failed, not as done.
    void aFailedWriteIsReportedAsFailed()
    {
        // The file's folder is taken by a plain file, so it cannot be created.
        writeFile(m_dir.filePath(QStringLiteral("blocked")), "not a folder");
        // Stores built after this use the new path; init() restores the usual one for the next
        // case.
        m_path = m_dir.filePath(QStringLiteral("blocked/velk_auth.dat"));
        auto files = store();
        QVERIFY(!files.writeAll(entriesOf({{"velk_auth_email", "e"}})));
        QVERIFY(!files.update([](CredentialEntries& e) { e.set(QStringLiteral("supabase_session"), QStringLiteral("s")); return true; }));
        QVERIFY(!QFile::exists(m_path));
    }

    // A save replaces the file in one step: nothing is left beside it, a link
    // stays a link and the file it names is replaced, and the file is its
    // owner's alone whatever it was before and whatever the umask.
    void aSaveReplacesTheFileWhole_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("mask");
        QTest::newRow("into a missing folder") << QStringLiteral("nothing") << 022;
        QTest::newRow("over a file others may read") << QStringLiteral("file") << 022;
        QTest::newRow("with no umask") << QStringLiteral("file") << 0;
        // A umask of 0277 would turn a requested mode of 0600 into 0400, so the expected owner
        // read and write holds only if the permissions are set explicitly. At the other end, a
        // mask of 0 removes nothing from the mode requested.
        QTest::newRow("with a umask taking the owner's write") << QStringLiteral("file") << 0277;
        QTest::newRow("through a link") << QStringLiteral("link") << 022;
    }

    void aSaveReplacesTheFileWhole()
    {
        QFETCH(QString, before);
        QFETCH(int, mask);
        // Uses its own folder, since the shared one may hold files from other cases, such as a key
        // file in support, and the listings below expect exactly one name.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        m_path = dir.filePath(QStringLiteral("support/velk_auth.dat"));
        const QString linked = dir.filePath(QStringLiteral("elsewhere/velk_auth.dat"));
        // The real file behind m_path: the link's target in the link row, otherwise m_path itself.
        // Content and permissions are checked on this one.
        const QString written = before == QStringLiteral("link") ? linked : m_path;
        if (before != QStringLiteral("nothing")) {
            QVERIFY(QDir().mkpath(QFileInfo(m_path).absolutePath()) && QDir().mkpath(QFileInfo(linked).absolutePath()));
            writeFile(written, "old");
            // Starts from a file that group and others may read, so a save that carried over the
            // old permissions would fail the check below.
            QVERIFY(QFile::setPermissions(written, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                                       | QFileDevice::ReadOther));
            if (written == linked)
                QVERIFY(QFile::link(linked, m_path));
        }
        const auto last = entriesOf({{"velk_auth_email", "b"}, {"supabase_session", "s"}});
        auto files = store();
#if defined(Q_OS_UNIX)
        // The umask belongs to the whole process, so it is changed only around the saves. Their
        // result is kept in a variable and checked after the mask is restored, because a failing
        // QVERIFY returns at once and would leave the mask set for later cases.
        const mode_t previous = ::umask(mode_t(mask));
#endif
        // Two saves, so the second one replaces a file that the store itself wrote, also in the
        // row that starts with nothing.
        const bool saved = files.writeAll(entriesOf({{"velk_auth_email", "a"}})) && files.writeAll(last);
#if defined(Q_OS_UNIX)
        ::umask(previous);
#endif
        QVERIFY(saved);
        QCOMPARE(files.readAll(), std::optional<CredentialEntries>(last));
        QCOMPARE(QFileInfo(m_path).isSymLink(), written == linked);
        QVERIFY(readFile(written).startsWith("v1:secret-service:"));
        // Qt reports the current user's rights in separate User flags beside the Owner ones; they
        // are masked out so the comparison sees only owner, group and others.
        QCOMPARE(QFile::permissions(written) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
                 QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        // Hidden and system entries are included so that a leftover temporary file with a leading
        // dot would show up too.
        const auto everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        QCOMPARE(QDir(QFileInfo(m_path).absolutePath()).entryList(everything), QStringList{QStringLiteral("velk_auth.dat")});
        if (written == linked)
            QCOMPARE(QDir(QFileInfo(linked).absolutePath()).entryList(everything), QStringList{QStringLiteral("velk_auth.dat")});
    }

    // Reads and saves of a protected file record it once, not each time; a
    // record read back from a preference file is the text "true".
    void aProtectedFileIsRecordedOnlyWhenNotYetRecorded_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QVariant>("recorded");
        for (const char* name : {"read", "save", "update"}) {
            const QString action = QString::fromLatin1(name);
            // An invalid QVariant stands for a key that is absent, and the test then seeds
            // nothing.
            QTest::addRow("%s, not recorded", name) << action << QVariant();
            QTest::addRow("%s, recorded", name) << action << QVariant(true);
            QTest::addRow("%s, recorded as text", name) << action << QVariant(QStringLiteral("true"));
            QTest::addRow("%s, recorded as false", name) << action << QVariant(false);
        }
    }

    void aProtectedFileIsRecordedOnlyWhenNotYetRecorded()
    {
        QFETCH(QString, action);
        QFETCH(QVariant, recorded);
        const auto entries = entriesOf({{"velk_auth_email", "a@b.co"}});
        // This first save goes through the fixture's own preferences, so the record it makes does
        // not reach the counting ones created next.
        QVERIFY(store().writeAll(entries));
        const auto preferences = std::make_shared<CountingPreferences>();
        if (recorded.isValid())
            preferences->values.setValue(CredentialFileStore::protectedWrittenKey(), recorded);
        CredentialFileStore files([this] { return m_tenantKey; }, [this] { return m_path; }, {{m_system}}, preferences);
        // One store object repeats the action three times, so recording on each call would give 3
        // changes where at most 1 is expected.
        for (int i = 0; i < 3; ++i) {
            if (action == QStringLiteral("read"))
                QCOMPARE(files.readAll(), std::optional<CredentialEntries>(entries));
            else if (action == QStringLiteral("save"))
                QVERIFY(files.writeAll(entries));
            else
                QVERIFY(files.update([](CredentialEntries& e) {
                    e.set(QStringLiteral("supabase_session"), QStringLiteral("s"));
                    return true;
                }));
        }
        // QVariant turns the text "true" into true, so that row expects 0 changes like the boolean
        // one. An absent or false record expects exactly 1, which sets it to true.
        const bool wasRecorded = recorded.isValid() && recorded.toBool();
        QCOMPARE(preferences->changes, wasRecorded ? 0 : 1);
        QCOMPARE(preferences->getBool(CredentialFileStore::protectedWrittenKey()), std::optional<bool>(true));
    }

    void theKeyFileIsTheOwnersAlone()
    {
        const QString keyPath = m_dir.filePath(QStringLiteral("keys/velk_auth.dat.key"));
        FileUserSecretStore first(keyPath);
        // With false, key() only looks for an existing key and creates nothing; with true it makes
        // one if needed.
        QVERIFY(!first.key(false).has_value());
        const auto key = first.key(true);
        QVERIFY(key && key->size() == 32);
        QCOMPARE(QFile(keyPath).permissions() & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadOwner | QFileDevice::WriteOwner),
                 QFileDevice::Permissions());
        // A second object over the same path gives the same key, so the key was stored on disk and
        // not just held by the first object.
        QCOMPARE(FileUserSecretStore(keyPath).key(false), key);

        // A key others could read is not trusted: a new one replaces it.
        QFile(keyPath).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadOther);
        // The same loosened file gives nothing when only looking, and is replaced when creation is
        // allowed. The new key must differ from the old one, not be the same bytes with tighter
        // permissions.
        QVERIFY(!FileUserSecretStore(keyPath).key(false).has_value());
        const auto replaced = FileUserSecretStore(keyPath).key(true);
        QVERIFY(replaced && replaced->size() == 32 && replaced != key);
        QVERIFY(!(QFile(keyPath).permissions() & QFileDevice::ReadOther));
        QCOMPARE(FileUserSecretStore(keyPath).key(false), replaced);

        // Truncating an existing file keeps its permissions, so it is still the owner's alone and
        // the refusal comes from the content, 9 bytes instead of a key.
        writeFile(keyPath, "not a key");
        QVERIFY(!FileUserSecretStore(keyPath).key(false).has_value());
    }
};

// The .moc include that follows is needed because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
FERROLYN_TEST_GUILESS_MAIN(TestCredentialFileStore)
#include "tst_credential_file_store.moc"
