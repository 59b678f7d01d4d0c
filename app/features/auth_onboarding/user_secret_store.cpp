/*
 * Supplies the random key that protects the credential file, from a system store where the build
 * has one and from an owner-only file. The stores share one path through `key`: the cached answer,
 * then the stored key, then, with `create`, a fresh key that is cached only once it has been
 * stored. The key file and the keyring hold the key as hex text, while the DPAPI file holds it as
 * a sealed blob. defaultUserSecretStores assembles the list, system store first, unless a factory
 * has been installed.
 */
#include "features/auth_onboarding/user_secret_store.h"

#include "core/encryption/secure_random.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <cctype>
#include <cstdint>
#include <exception>
#include <span>

#if defined(Q_OS_UNIX)
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#if defined(FERROLYN_HAVE_LIBSECRET)
#include "core/platform/app_module.h"
#include "features/auth_onboarding/keyring_module.h"
#endif

#if defined(Q_OS_WIN)
#include <windows.h>
#include <dpapi.h>
#endif

Q_LOGGING_CATEGORY(lcUserSecret, "ferrolyn.auth.secret")

namespace ferrolyn {

namespace {

// The buffer starts as zeros, so a failed fill returns nullopt and never the buffer itself.
std::optional<QByteArray> randomKey()
{
    QByteArray key(UserSecretStore::kKeySize, '\0');
    try {
        secureRandom().fill(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t*>(key.data()), key.size()));
    } catch (const std::exception& e) {
        qCWarning(lcUserSecret).noquote() << "[CRED_FILE] no random source for the per-user key:" << e.what();
        return std::nullopt;
    }
    return key;
}

// Expects 64 hex digits for the 32 bytes; whitespace around them, such as a final newline, is
// accepted.
std::optional<QByteArray> keyFromHex(const QByteArray& text)
{
    const QByteArray trimmed = text.trimmed();
    if (trimmed.size() != UserSecretStore::kKeySize * 2)
        return std::nullopt;
    // QByteArray::fromHex skips characters that are not hex digits, so without this test a damaged
    // text of the right length would give a shorter key.
    for (char c : trimmed) {
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return std::nullopt;
    }
    return QByteArray::fromHex(trimmed);
}

// Writes `content` to a new file readable and writable by its owner only; an
// existing file is replaced.
bool writeOwnerOnly(const QString& path, const QByteArray& content)
{
    // The result is not checked: if the directory is still missing, opening the new file fails.
    QDir().mkpath(QFileInfo(path).absolutePath());
#if defined(Q_OS_UNIX)
    const QByteArray native = QFile::encodeName(path);
    // Placed in the same directory because rename replaces a file atomically only within one file
    // system. A leftover from an interrupted write is unlinked first, as O_EXCL would refuse it.
    const QByteArray temp = native + ".new";
    ::unlink(temp.constData());
    // O_EXCL guarantees a newly made file and does not follow a link at that name. The mode is
    // given at creation, so at no moment do others have access.
    const int fd = ::open(temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    qsizetype written = 0;
    // A write may take only part of the data or be interrupted by a signal; the loop goes on from
    // the bytes already written.
    while (written < content.size()) {
        const ssize_t n = ::write(fd, content.constData() + written, static_cast<size_t>(content.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            ::unlink(temp.constData());
            return false;
        }
        written += n;
    }
    // Flushed before the rename, so that after a crash the final name does not point to an
    // incomplete key.
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    // On failure only the temporary file is removed; a key file already in place stays untouched.
    if (!synced || ::rename(temp.constData(), native.constData()) != 0) {
        ::unlink(temp.constData());
        return false;
    }
    return true;
#else
    // A new file renamed over the old one: a failed write never leaves half a key.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Set before any content is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    if (file.write(content) != content.size())
        return false;
    // Only commit replaces the old file; the earlier returns discard the new one.
    return file.commit();
#endif
}

} // namespace

FileUserSecretStore::FileUserSecretStore(QString path) : m_path(std::move(path)) {}

std::optional<QByteArray> FileUserSecretStore::readKey() const
{
#if defined(Q_OS_UNIX)
    const QByteArray native = QFile::encodeName(m_path);
    // O_NOFOLLOW makes a link fail with ELOOP, and O_NONBLOCK keeps the open from hanging if the
    // path is a named pipe.
    const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ELOOP)
            qCWarning(lcUserSecret).noquote() << "[CRED_FILE] the per-user key file is a link; not trusted";
        return std::nullopt;
    }
    // Checked on the open descriptor and not on the path, so the file examined is the one read
    // even if the path changes meanwhile. Modes 0600 and 0400 pass; 0640 fails on its group bit.
    struct stat info {};
    // A key others could read (or replace) protects nothing.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()
        || (info.st_mode & (S_IRWXG | S_IRWXO)) != 0) {
        ::close(fd);
        qCWarning(lcUserSecret).noquote()
            << "[CRED_FILE] the per-user key file is not a private file of this user; not trusted";
        return std::nullopt;
    }
    // 128 bytes bound the read and leave room for whitespace around the 64 digits.
    QByteArray text(UserSecretStore::kKeySize * 4, '\0');
    qsizetype got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, static_cast<size_t>(text.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        // End of file and a read error both end the loop; keyFromHex then judges what arrived.
        if (n <= 0)
            break;
        got += n;
    }
    ::close(fd);
    // Drops the unused zero bytes, which would otherwise fail the length test in keyFromHex.
    text.truncate(got);
    return keyFromHex(text);
#else
    QFile file(m_path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return keyFromHex(file.read(UserSecretStore::kKeySize * 4));
#endif
}

// A miss is not cached, so a later call reads the file again. With `create`, a file that readKey
// rejects is replaced just like a missing one.
std::optional<QByteArray> FileUserSecretStore::key(bool create)
{
    if (m_cached)
        return m_cached;
    if (auto existing = readKey()) {
        m_cached = existing;
        return m_cached;
    }
    if (!create)
        return std::nullopt;
    const auto fresh = randomKey();
    if (!fresh)
        return std::nullopt;
    // A key that could not be stored is not handed out: it would be lost at exit, together with
    // whatever it protects.
    if (!writeOwnerOnly(m_path, fresh->toHex())) {
        qCWarning(lcUserSecret).noquote() << "[CRED_FILE] could not write the per-user key file";
        return std::nullopt;
    }
    m_cached = fresh;
    return m_cached;
}

#if defined(FERROLYN_HAVE_LIBSECRET)
namespace {

// Reaches the keyring through two functions resolved from a module at run time. m_unavailable
// separates a service that gave no answer from one that holds no key.
class LibsecretUserSecretStore final : public UserSecretStore {
public:
    explicit LibsecretUserSecretStore(QString scope) : m_scope(std::move(scope)) {}
    QString id() const override { return QStringLiteral("secret-service"); }

    bool unavailableNow() const override { return m_unavailable; }

    std::optional<QByteArray> key(bool create) override
    {
        if (m_cached)
            return m_cached;
        // Cleared on each uncached call, so an earlier outage does not outlast the next answer.
        m_unavailable = false;
        QString error;
        // The casts hold only while the module's functions keep exactly these signatures.
        const auto lookup = reinterpret_cast<KeyringLookupFunction>(
            resolveAppModuleEntry(kKeyringModule, kKeyringLookupSymbol, &error));
        const auto store = reinterpret_cast<KeyringStoreFunction>(
            resolveAppModuleEntry(kKeyringModule, kKeyringStoreSymbol, &error));
        if (!lookup || !store) {
            // Without the module the service counts as not answering, as when it is down.
            qCWarning(lcUserSecret).noquote() << "[CRED_FILE] the keyring module could not be loaded:" << error;
            m_unavailable = true;
            return std::nullopt;
        }
        const QByteArray scope = m_scope.toUtf8();
        QByteArray found;
        const KeyringAnswer answer = lookup(&scope, &found, &error);
        // Returns even with `create`: a key may exist behind a service that is silent for now, and
        // a new one must not take its place.
        if (answer == KeyringAnswer::unavailable) {
            qCDebug(lcUserSecret).noquote() << "[CRED_FILE] Secret Service does not answer:" << error;
            m_unavailable = true;
            return std::nullopt;
        }
        if (answer == KeyringAnswer::found) {
            // An entry that is not 64 hex digits is treated like none, so `create` goes on to make
            // a new key.
            if (const auto key = keyFromHex(found)) {
                m_cached = key;
                return m_cached;
            }
        }
        if (!create)
            return std::nullopt;
        const auto fresh = randomKey();
        if (!fresh)
            return std::nullopt;
        const QByteArray hex = fresh->toHex();
        const QByteArray label("Ferrolyn credential file key");
        // `found` doubles as the success answer of a store call; after any other answer the fresh
        // key is dropped.
        if (store(&scope, &label, &hex, &error) != KeyringAnswer::found) {
            qCDebug(lcUserSecret).noquote() << "[CRED_FILE] Secret Service refused the key:" << error;
            m_unavailable = true;
            return std::nullopt;
        }
        m_cached = fresh;
        return m_cached;
    }

private:
    QString m_scope;
    std::optional<QByteArray> m_cached;
    bool m_unavailable = false;
};

} // namespace
#endif

#if defined(Q_OS_WIN)
namespace {

// The key, sealed by DPAPI for the current user, in a file beside the credential file.
class DpapiUserSecretStore final : public UserSecretStore {
public:
    explicit DpapiUserSecretStore(QString path) : m_path(std::move(path)) {}
    QString id() const override { return QStringLiteral("dpapi"); }

    std::optional<QByteArray> key(bool create) override
    {
        if (m_cached)
            return m_cached;
        QFile file(m_path);
        if (file.open(QIODevice::ReadOnly)) {
            QByteArray sealed = file.readAll();
            file.close();
            DATA_BLOB in{static_cast<DWORD>(sealed.size()), reinterpret_cast<BYTE*>(sealed.data())};
            DATA_BLOB out{0, nullptr};
            // CRYPTPROTECT_UI_FORBIDDEN makes the call fail where it would otherwise show a
            // prompt.
            if (CryptUnprotectData(&in, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &out)) {
                QByteArray key(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
                // The system allocated this buffer with the plain key in it: it is wiped first,
                // then released with LocalFree.
                SecureZeroMemory(out.pbData, out.cbData);
                LocalFree(out.pbData);
                // A blob that cannot be unsealed or has the wrong size falls through, and `create`
                // then overwrites it.
                if (key.size() == kKeySize) {
                    m_cached = key;
                    return m_cached;
                }
            }
        }
        if (!create)
            return std::nullopt;
        auto fresh = randomKey();
        if (!fresh)
            return std::nullopt;
        DATA_BLOB in{static_cast<DWORD>(fresh->size()), reinterpret_cast<BYTE*>(fresh->data())};
        DATA_BLOB out{0, nullptr};
        if (!CryptProtectData(&in, L"Ferrolyn credential file key", nullptr, nullptr, nullptr,
                              CRYPTPROTECT_UI_FORBIDDEN, &out))
            return std::nullopt;
        const QByteArray sealed(reinterpret_cast<const char*>(out.pbData), static_cast<qsizetype>(out.cbData));
        LocalFree(out.pbData);
        if (!writeOwnerOnly(m_path, sealed))
            return std::nullopt;
        m_cached = fresh;
        return m_cached;
    }

private:
    QString m_path;
    std::optional<QByteArray> m_cached;
};

} // namespace
#endif

// Returns null where the build has no system store; defaultUserSecretStores then leaves it out.
std::shared_ptr<UserSecretStore> makeSystemUserSecretStore(const QString& scope)
{
#if defined(Q_OS_WIN)
    return std::make_shared<DpapiUserSecretStore>(scope + QStringLiteral(".dpapi"));
#elif defined(FERROLYN_HAVE_LIBSECRET)
    return std::make_shared<LibsecretUserSecretStore>(scope);
#else
    Q_UNUSED(scope);
    return nullptr;
#endif
}

namespace user_secret_store_detail {
// A function-local static is built on first use, so a factory can be installed at any point of
// start-up.
UserSecretStoresFactory& installedFactory()
{
    static UserSecretStoresFactory factory;
    return factory;
}
} // namespace user_secret_store_detail

void setUserSecretStoresFactory(UserSecretStoresFactory factory)
{
    user_secret_store_detail::installedFactory() = std::move(factory);
}

// An installed factory decides the whole list. Otherwise the order matters to callers that take
// the first store that answers; for the path "cred" the key file is "cred.key".
UserSecretStores defaultUserSecretStores(const QString& credentialFilePath)
{
    if (const UserSecretStoresFactory& factory = user_secret_store_detail::installedFactory())
        return factory(credentialFilePath);
    UserSecretStores stores;
    if (auto system = makeSystemUserSecretStore(credentialFilePath))
        stores.push_back(std::move(system));
    stores.push_back(std::make_shared<FileUserSecretStore>(credentialFilePath + QStringLiteral(".key")));
    return stores;
}

} // namespace ferrolyn
