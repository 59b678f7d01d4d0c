// The credential file as the app finds it on disk. The first byte picks:
//   0  the rest is the file itself, read as it is: the protected
//      "v1:<store>:<hex>" form, the older plain form or neither;
//   1  the rest is the JSON map of the older plain form, encrypted under the
//      tenant key as that form is: a read takes it, stores it again
//      protected, and a second read gives the same entries;
//   2  the rest is cut into keys and values at NUL bytes and written: a read
//      gives them back unchanged (what the keyring may not hold aside).
// Higher bits: a protected file was written before (the plain form is then
// refused), and only the non-keyring key store answers. Every mode ends in
// an update that adds an entry, over whatever the file held. Reads never
// throw and never report entries for a file they refused.

#include "core/encryption/crypto_routines.h"
#include "core/encryption/secure_random.h"
#include "core/storage/preferences.h"
#include "features/auth_onboarding/credential_file_store.h"
#include "features/auth_onboarding/user_secret_store.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <span>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

using namespace ferrolyn;

namespace {

const QString kTenantKey = QStringLiteral("fuzz-tenant-key");

// A store that always hands out the same key, kept in memory.
class FixedKeyStore final : public UserSecretStore {
public:
    FixedKeyStore(QString id, char fill, bool keyring) : m_id(std::move(id)), m_key(kKeySize, fill), m_keyring(keyring)
    {
    }
    QString id() const override { return m_id; }
    std::optional<QByteArray> key(bool) override { return m_key; }
    bool isKeyring() const override { return m_keyring; }

private:
    QString m_id;
    QByteArray m_key;
    bool m_keyring;
};

// Nonces and IVs from a generator restarted on every input, so that an input
// writes the same bytes whenever it runs: the system generator looked its
// parameters up by name through the sanitizers' string hooks on every call
// (about 4% of the time), and no check here depends on the bytes being
// unpredictable.
class RepeatableRandom final : public SecureRandom {
public:
    void restart() { m_state = 0; }
    void fill(std::span<std::uint8_t> out) override
    {
        for (std::uint8_t& byte : out) {
            m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
            byte = std::uint8_t(m_state >> 56);
        }
    }

private:
    std::uint64_t m_state = 0;
};

RepeatableRandom& repeatableRandom()
{
    static RepeatableRandom random;
    return random;
}

// In memory where the system has a RAM disk: every update syncs its file,
// which on a real disk costs more than the whole input.
QTemporaryDir& folder()
{
    static QTemporaryDir dir = QDir(QStringLiteral("/dev/shm")).exists()
                                   ? QTemporaryDir(QStringLiteral("/dev/shm/ferrolyn-fuzz-XXXXXX"))
                                   : QTemporaryDir();
    return dir;
}

// Straight system calls: a QDir listing on every input cost more than the
// store's own work. The folder stays open and is read again from its start.
void clearFolder()
{
    static DIR* const dir = opendir(QFile::encodeName(folder().path()).constData());
    if (!dir)
        std::abort();
    rewinddir(dir);
    while (const dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            unlinkat(dirfd(dir), entry->d_name, 0);
    }
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::write(fd, bytes.constData(), size_t(bytes.size())) != bytes.size())
        std::abort();
    ::close(fd);
}

// Pieces between NUL bytes taken in pairs, a key and its value; the last
// value may run to the end. Walked in place: a split copied every piece
// into a list first.
CredentialEntries entriesOf(const QByteArray& bytes)
{
    CredentialEntries entries;
    const char* const data = bytes.constData();
    qsizetype at = 0;
    for (;;) {
        const qsizetype keyEnd = bytes.indexOf('\0', at);
        if (keyEnd < 0)
            break;
        const qsizetype valueEnd = bytes.indexOf('\0', keyEnd + 1);
        const qsizetype end = valueEnd < 0 ? bytes.size() : valueEnd;
        entries.set(QString::fromUtf8(data + at, keyEnd - at), QString::fromUtf8(data + keyEnd + 1, end - keyEnd - 1));
        if (valueEnd < 0)
            break;
        at = valueEnd + 1;
    }
    return entries;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // A set-aside copy is named by the local time, which reads /etc/localtime
    // again on every call unless TZ names a zone.
    setenv("TZ", "UTC", 1);
    tzset();
    static QCoreApplication app(*argc, *argv);
    static ScopedSecureRandomOverride random(repeatableRandom());
    // The store logs every refused file; keep the run quiet.
    QLoggingCategory::setFilterRules(QStringLiteral("ferrolyn.*=false"));
    if (!folder().isValid())
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > 8192)
        return -1;
    const std::uint8_t mode = data[0] % 3;
    const bool protectedBefore = data[0] & 0x10;
    const bool keyFileOnly = data[0] & 0x20;
    // The input's own bytes, not a copy of them.
    const QByteArray rest = QByteArray::fromRawData(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    clearFolder();
    repeatableRandom().restart();
    static const QString path = folder().filePath(CredentialFileStore::fileName());
    // The stores keep nothing of an input's but the preference, set here
    // again: built once (a store looks its file's lock up on first use).
    static const auto preferences = std::make_shared<MemoryPreferenceStore>();
    if (protectedBefore)
        preferences->setBool(CredentialFileStore::protectedWrittenKey(), true);
    else
        preferences->remove(CredentialFileStore::protectedWrittenKey());
    static const UserSecretStores both{std::make_shared<FixedKeyStore>(QStringLiteral("secret-service"), 'k', true),
                                       std::make_shared<FixedKeyStore>(QStringLiteral("file"), 'f', false)};
    static const UserSecretStores fileOnly{both.back()};
    const auto makeStore = [](const UserSecretStores& stores) {
        return CredentialFileStore([] { return std::optional<QString>(kTenantKey); }, [] { return path; }, stores,
                                   preferences);
    };
    static CredentialFileStore withKeyring = makeStore(both);
    static CredentialFileStore withKeyFile = makeStore(fileOnly);
    CredentialFileStore& store = keyFileOnly ? withKeyFile : withKeyring;

    switch (mode) {
    case 0:
        writeFile(path, rest);
        (void)store.readAll();
        break;
    case 1: {
        writeFile(path, encryptData(QString::fromUtf8(rest), kTenantKey).toLatin1());
        const auto first = store.readAll();
        if (first && protectedBefore)
            std::abort(); // the older form after a protected one is refused
        if (first && !first->isEmpty()) {
            const auto again = store.readAll();
            CredentialEntries expected = *first;
            if (keyFileOnly)
                expected.remove(CredentialFileStore::keyringOnlyKey());
            if (!again || *again != expected)
                std::abort();
        }
        break;
    }
    default: {
        CredentialEntries written = entriesOf(rest);
        if (written.isEmpty())
            break;
        store.writeAll(written);
        if (keyFileOnly)
            written.remove(CredentialFileStore::keyringOnlyKey());
        const auto read = store.readAll();
        if (written.isEmpty() ? read && !read->isEmpty() : (!read || *read != written))
            std::abort();
        break;
    }
    }
    const bool updated = store.update([](CredentialEntries& entries) {
        entries.set(QStringLiteral("fuzz"), QStringLiteral("1"));
        return true;
    });
    if (updated) {
        const auto after = store.readAll();
        if (!after || after->value(QStringLiteral("fuzz")) != QStringLiteral("1"))
            std::abort();
    }
    return 0;
}
