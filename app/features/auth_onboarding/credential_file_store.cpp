#include "features/auth_onboarding/credential_file_store.h"

#include "core/encryption/crypto_routines.h"
#include "core/encryption/openssl_api.h"
#include "core/encryption/secure_random.h"
#include "core/providers/core_providers.h"
#include "core/storage/app_paths.h"
#include "core/utils/json.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSaveFile>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcCredFile, "ferrolyn.auth.credfile")

namespace ferrolyn {

namespace {

constexpr int kNonceSize = 12;
constexpr int kTagSize = 16;
constexpr QByteArrayView kProtectedPrefix("v1:");

// An AES-256-GCM context with the nonce's size, one a thread for each
// direction: made once, a message sets only its key and nonce instead of
// making and freeing the cipher's state each time, and only its nonce under
// the key the context already holds.
class GcmContext {
public:
    explicit GcmContext(bool encrypt) : m_encrypt(encrypt) {}
    GcmContext(const GcmContext&) = delete;
    GcmContext& operator=(const GcmContext&) = delete;
    ~GcmContext()
    {
        if (m_ctx)
            openssl().EVP_CIPHER_CTX_free(m_ctx);
    }

    // The context ready for the message under `key` and `nonce`, or null.
    EVP_CIPHER_CTX* begin(const QByteArray& key, const unsigned char* nonce)
    {
        if (!m_ctx) {
            EVP_CIPHER_CTX* ctx = openssl().EVP_CIPHER_CTX_new();
            if (!ctx || init(ctx, openssl().EVP_aes_256_gcm(), nullptr, nullptr) != 1
                || openssl().EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1) {
                if (ctx)
                    openssl().EVP_CIPHER_CTX_free(ctx);
                return nullptr;
            }
            m_ctx = ctx;
        }
        // Forgotten first: a failed start leaves the key unknown.
        const bool sameKey = !m_key.isEmpty() && m_key == key;
        m_key.clear();
        if (init(m_ctx, nullptr, sameKey ? nullptr : reinterpret_cast<const unsigned char*>(key.constData()), nonce) != 1)
            return nullptr;
        m_key = key;
        return m_ctx;
    }

private:
    int init(EVP_CIPHER_CTX* ctx, const EVP_CIPHER* cipher, const unsigned char* key, const unsigned char* nonce)
    {
        return m_encrypt ? openssl().EVP_EncryptInit_ex(ctx, cipher, nullptr, key, nonce)
                         : openssl().EVP_DecryptInit_ex(ctx, cipher, nullptr, key, nonce);
    }

    bool m_encrypt;
    EVP_CIPHER_CTX* m_ctx = nullptr;
    QByteArray m_key; // empty until a key is set
};

const unsigned char* bytes(const QByteArray& b) { return reinterpret_cast<const unsigned char*>(b.constData()); }

// AES-256-GCM: nonce || ciphertext || tag, the header bound in as associated data.
QByteArray seal(const QByteArray& key, const QByteArray& header, const QByteArray& plain)
{
    // Built in place: the nonce, then the ciphertext (GCM adds no padding,
    // the 16 bytes spare are the final call's room), then the tag.
    QByteArray sealed(kNonceSize + plain.size() + 16 + kTagSize, '\0');
    auto* nonce = reinterpret_cast<unsigned char*>(sealed.data());
    secureRandom().fill(std::span<std::uint8_t>(nonce, kNonceSize));
    unsigned char* out = nonce + kNonceSize;
    thread_local GcmContext sealing(true);
    EVP_CIPHER_CTX* const ctx = sealing.begin(key, nonce);
    int len = 0;
    int total = 0;
    if (!ctx || openssl().EVP_EncryptUpdate(ctx, nullptr, &len, bytes(header), int(header.size())) != 1
        || openssl().EVP_EncryptUpdate(ctx, out, &len, bytes(plain), int(plain.size())) != 1)
        throw std::runtime_error("per-user sealing failed");
    total = len;
    if (openssl().EVP_EncryptFinal_ex(ctx, out + total, &len) != 1)
        throw std::runtime_error("per-user sealing failed");
    total += len;
    if (openssl().EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_GET_TAG, kTagSize, out + total) != 1)
        throw std::runtime_error("per-user sealing failed");
    sealed.resize(kNonceSize + total + kTagSize);
    return sealed;
}

QByteArray open(const QByteArray& key, const QByteArray& header, const QByteArray& sealed)
{
    if (sealed.size() < kNonceSize + kTagSize)
        throw std::runtime_error("protected content too short");
    // Read where they lie; only the tag is copied (the cipher takes it as writable).
    const unsigned char* nonce = bytes(sealed);
    const unsigned char* body = nonce + kNonceSize;
    const int bodySize = int(sealed.size() - kNonceSize - kTagSize);
    unsigned char tag[kTagSize];
    std::memcpy(tag, body + bodySize, kTagSize);
    thread_local GcmContext opening(false);
    EVP_CIPHER_CTX* const ctx = opening.begin(key, nonce);
    QByteArray out(bodySize + 16, '\0');
    int len = 0;
    int total = 0;
    if (!ctx || openssl().EVP_DecryptUpdate(ctx, nullptr, &len, bytes(header), int(header.size())) != 1
        || openssl().EVP_DecryptUpdate(ctx, reinterpret_cast<unsigned char*>(out.data()), &len, body, bodySize) != 1)
        throw std::runtime_error("protected content could not be opened");
    total = len;
    if (openssl().EVP_CIPHER_CTX_ctrl(ctx, EVP_CTRL_GCM_SET_TAG, kTagSize, tag) != 1
        || openssl().EVP_DecryptFinal_ex(ctx, reinterpret_cast<unsigned char*>(out.data()) + total, &len) != 1)
        throw std::runtime_error("protected content does not match this user's key");
    total += len;
    out.resize(total);
    return out;
}

QString describe(const std::exception& e) { return QString::fromUtf8(e.what()); }

// What QString::trimmed drops from a text read as Latin-1: ASCII white
// space, NEL and the no-break space.
bool isLatin1Space(char c)
{
    const auto u = static_cast<unsigned char>(c);
    return u == ' ' || (u >= '\t' && u <= '\r') || u == 0x85 || u == 0xa0;
}

QByteArrayView trimmedLatin1(QByteArrayView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isLatin1Space(text[begin]))
        ++begin;
    while (end > begin && isLatin1Space(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

// The UTF-8 form of Latin-1 bytes; ASCII ones are their own and are not copied.
QByteArray latin1AsUtf8(QByteArrayView latin1)
{
    for (const char c : latin1) {
        if (static_cast<unsigned char>(c) >= 0x80)
            return QString::fromLatin1(latin1).toUtf8();
    }
    return QByteArray::fromRawData(latin1.data(), latin1.size());
}

// The file's JSON map read straight into entries, as they come out of the
// parsed object: a key given more than once keeps its first place and takes
// its last value, and only text values are kept. Anything but an object, or
// text that is not JSON, reads as nothing.
class EntriesReader {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    bool null() { return value(std::nullopt); }
    bool boolean(bool) { return value(std::nullopt); }
    bool number_integer(number_integer_t) { return value(std::nullopt); }
    bool number_unsigned(number_unsigned_t) { return value(std::nullopt); }
    bool number_float(number_float_t, const string_t&) { return value(std::nullopt); }
    bool string(string_t& text) { return value(fromStd(text)); }
    bool binary(binary_t&) { return value(std::nullopt); }
    bool start_object(std::size_t) { return open(); }
    bool start_array(std::size_t) { return m_depth > 0 && open(); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool key(string_t& name)
    {
        if (m_depth != 1)
            return true;
        const QString key = fromStd(name);
        for (m_current = 0; m_current < m_values.size(); ++m_current) {
            if (m_values[m_current].first == key)
                return true;
        }
        m_values.append({key, std::nullopt});
        return true;
    }
    template <typename Exception>
    bool parse_error(std::size_t, const std::string&, const Exception&)
    {
        return false;
    }

    CredentialEntries entries() const
    {
        CredentialEntries entries;
        entries.reserve(m_values.size());
        for (const auto& [key, text] : m_values) {
            if (text)
                entries.set(key, *text);
        }
        return entries;
    }

private:
    // A value at the top is not a map; one inside a map's value is skipped.
    bool value(std::optional<QString> text)
    {
        if (m_depth == 1)
            m_values[m_current].second = std::move(text);
        return m_depth > 0;
    }
    bool open()
    {
        if (m_depth == 1)
            m_values[m_current].second.reset();
        ++m_depth;
        return true;
    }
    bool close()
    {
        --m_depth;
        return true;
    }

    int m_depth = 0;
    qsizetype m_current = 0;
    QList<QPair<QString, std::optional<QString>>> m_values;
};

std::optional<CredentialEntries> readEntries(const QString& json)
{
    const QByteArray text = json.toUtf8();
    if (!jsonNestingWithin(text.constBegin(), text.constEnd()))
        return std::nullopt;
    EntriesReader reader;
    if (!Json::sax_parse(text.constBegin(), text.constEnd(), &reader))
        return std::nullopt;
    return reader.entries();
}

// A listed file's name as QDir gives it.
QString nameOf(const std::filesystem::path& path)
{
#if defined(Q_OS_WIN)
    return QString::fromStdWString(path.filename().native());
#else
    return QFile::decodeName(path.filename().c_str());
#endif
}

// The file's per-user key cannot be had now; the store may answer later.
class KeyUnavailableNow : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One lock per file path for the whole process: every store of the same file
// takes it around reads, writes and read-modify-write updates.
std::recursive_mutex& lockFor(const QString& path)
{
    static std::mutex guard;
    static std::map<QString, std::unique_ptr<std::recursive_mutex>> locks;
    const QString key = QFileInfo(path).absoluteFilePath();
    std::lock_guard<std::mutex> hold(guard);
    auto& slot = locks[key];
    if (!slot)
        slot = std::make_unique<std::recursive_mutex>();
    return *slot;
}

} // namespace

std::optional<QString> CredentialEntries::value(const QString& key) const
{
    for (const auto& [k, v] : m_items) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

void CredentialEntries::set(const QString& key, const QString& value)
{
    for (auto& item : m_items) {
        if (item.first == key) {
            item.second = value;
            return;
        }
    }
    m_items.append({key, value});
}

bool CredentialEntries::remove(const QString& key)
{
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        if (m_items[i].first == key) {
            m_items.removeAt(i);
            return true;
        }
    }
    return false;
}

CredentialFileStore::CredentialFileStore(KeyProvider keyProvider, PathProvider filePath,
                                         std::optional<UserSecretStores> secretStores,
                                         std::shared_ptr<PreferenceStore> preferences)
    : m_keyProvider(std::move(keyProvider)), m_pathProvider(std::move(filePath)), m_stores(std::move(secretStores)),
      m_preferences(std::move(preferences))
{
}

PreferenceStore& CredentialFileStore::preferences()
{
    if (!m_preferences)
        m_preferences = std::make_shared<FilePreferenceStore>(
            QFileInfo(path()).dir().filePath(QStringLiteral("preferences.ini")));
    return *m_preferences;
}

// Set only when it is not set yet: a preference file is written whole on
// every change, and every read of a protected file would rewrite it.
void CredentialFileStore::recordProtectedWritten()
{
    PreferenceStore& store = preferences();
    if (!store.getBool(protectedWrittenKey()).value_or(false))
        store.setBool(protectedWrittenKey(), true);
}

QString CredentialFileStore::path()
{
    if (!m_path) {
        m_path = m_pathProvider ? m_pathProvider() : AppPaths::standard().supportFile(fileName());
    }
    return *m_path;
}

QFile& CredentialFileStore::readDevice()
{
    if (!m_readDevice)
        m_readDevice = std::make_shared<QFile>(path());
    return *m_readDevice;
}

std::recursive_mutex& CredentialFileStore::fileLock()
{
    if (!m_lock)
        m_lock = &lockFor(path());
    return *m_lock;
}

UserSecretStores& CredentialFileStore::stores()
{
    if (!m_stores)
        m_stores = defaultUserSecretStores(path());
    return *m_stores;
}

std::optional<QString> CredentialFileStore::currentKey() const
{
    std::optional<QString> key = m_keyProvider ? m_keyProvider() : std::nullopt;
    if (!key || key->isEmpty())
        return std::nullopt;
    return key;
}

std::optional<CredentialFileStore::Sealer> CredentialFileStore::sealer()
{
    for (const auto& store : stores()) {
        if (!store)
            continue;
        const auto userKey = store->key(true);
        if (!userKey || userKey->size() != UserSecretStore::kKeySize)
            continue;
        return Sealer{store, *userKey};
    }
    return std::nullopt;
}

QString CredentialFileStore::unprotect(QByteArrayView content, bool* byKeyring)
{
    const qsizetype split = content.indexOf(':', kProtectedPrefix.size());
    if (split < 0)
        throw std::runtime_error("malformed protected content");
    const QByteArrayView header = content.first(split);
    const QLatin1String storeId(header.sliced(kProtectedPrefix.size()));
    for (const auto& store : stores()) {
        if (!store || store->id() != storeId)
            continue;
        const auto userKey = store->key(false);
        if (!userKey && store->unavailableNow())
            throw KeyUnavailableNow("the per-user key of " + QString(storeId).toStdString() + " cannot be had now");
        if (!userKey)
            throw std::runtime_error("the per-user key of " + QString(storeId).toStdString() + " is not available");
        const QByteArrayView hex = content.sliced(split + 1);
        const QByteArray sealed = QByteArray::fromHex(QByteArray::fromRawData(hex.data(), hex.size()));
        *byKeyring = store->isKeyring();
        return QString::fromUtf8(open(*userKey, latin1AsUtf8(header), sealed));
    }
    throw std::runtime_error("no per-user store named " + QString(storeId).toStdString());
}

std::optional<CredentialEntries> CredentialFileStore::readAll()
{
    std::lock_guard<std::recursive_mutex> hold(fileLock());
    const auto key = currentKey();
    if (!key) {
        qCDebug(lcCredFile) << "[CRED_FILE] read skipped — no decryption key yet";
        return std::nullopt;
    }
    return readWith(*key);
}

std::optional<CredentialEntries> CredentialFileStore::readWith(const QString& tenantKey, ReadOutcome* outcome)
{
    ReadOutcome ignored;
    ReadOutcome& result = outcome ? *outcome : ignored;
    result = ReadOutcome::Missing;
    try {
        // Opened first: whether it exists is asked only when it cannot be
        // opened. Read whole, it needs no buffer of its own. The same QFile
        // every time: a new one set up its engine and the path's native
        // form again for each read.
        QFile& file = readDevice();
        if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            if (!file.exists())
                return std::nullopt;
            throw std::runtime_error(file.errorString().toStdString());
        }
        struct Closer {
            QFile& file;
            ~Closer() { file.close(); }
        };
        // Its bytes are Latin-1 text; read as bytes, only the older plain
        // form is made a QString.
        const QByteArray raw = [&] {
            const Closer closer{file};
            return file.readAll();
        }();
        const QByteArrayView content = trimmedLatin1(raw);
        if (content.isEmpty())
            return std::nullopt;
        result = ReadOutcome::Unreadable;

        const bool isProtected = content.startsWith(kProtectedPrefix);
        if (!isProtected && preferences().getBool(protectedWrittenKey()).value_or(false))
            throw std::runtime_error("a file in the older plain form after a protected one was written is not accepted");
        bool byKeyring = false;
        const QString inner = isProtected ? unprotect(content, &byKeyring) : QString::fromLatin1(content);
        std::optional<CredentialEntries> read = readEntries(decryptData(inner, tenantKey, true));
        if (!read)
            return std::nullopt;
        result = ReadOutcome::Read;
        CredentialEntries& entries = *read;
        if (!isProtected) {
            // Written before the per-user protection: store it again, protected.
            qCDebug(lcCredFile) << "[CRED_FILE] upgrading the file to per-user protection";
            writeAll(entries);
        } else {
            recordProtectedWritten();
            if (!byKeyring && entries.contains(keyringOnlyKey())) {
                qCWarning(lcCredFile) << "[CRED_FILE] no keyring holds this file's key: dropping the stored password";
                entries.remove(keyringOnlyKey());
                writeAll(entries);
            }
        }
        return read;
    } catch (const KeyUnavailableNow& e) {
        result = ReadOutcome::KeyUnavailable;
        qCWarning(lcCredFile).noquote() << "[CRED_FILE] read failed, treating as empty:" << describe(e);
        return std::nullopt;
    } catch (const std::exception& e) {
        qCWarning(lcCredFile).noquote() << "[CRED_FILE] read failed, treating as empty:" << describe(e);
        return std::nullopt;
    }
}

bool CredentialFileStore::writeAll(const CredentialEntries& entries)
{
    std::lock_guard<std::recursive_mutex> hold(fileLock());
    const auto key = currentKey();
    if (!key) {
        qCDebug(lcCredFile) << "[CRED_FILE] write skipped — no decryption key yet";
        return false;
    }
    try {
        const auto chosen = sealer();
        if (!chosen)
            throw std::runtime_error("no per-user secret store answers; nothing written");
        // Room for every entry up front: each time an ordered object grows
        // it copies all it holds.
        Json object = Json::object();
        object.get_ref<Json::object_t&>().reserve(std::size_t(entries.size()));
        bool dropped = false;
        for (const auto& [k, v] : entries.items()) {
            if (k == keyringOnlyKey() && !chosen->store->isKeyring()) {
                dropped = true;
                continue;
            }
            object[toStd(k)] = toStd(v);
        }
        if (dropped)
            qCWarning(lcCredFile) << "[CRED_FILE] the keyring is unavailable: the password is not stored, only the session";
        const QString header = QLatin1String(kProtectedPrefix) + chosen->store->id();
        // The dump is valid UTF-8 (invalid bytes are replaced), which is what
        // encryptData would make of it as text: it is encrypted as it is.
        const QByteArray sealed = seal(chosen->key, header.toUtf8(),
                                       crypto_detail::encryptUtf8WithRandomIv(dumpJson(object), *key).toUtf8());
        // The hex goes to the file as it is, not through a QString and back.
        const QByteArray bytes = header.toLatin1() + ':' + sealed.toHex();

        const QString target = path();
        // Written in one call: a buffered device would take a 16 KB buffer
        // for each save. The folder is made only when the file cannot be
        // opened without it.
        constexpr QIODevice::OpenMode mode = QIODevice::WriteOnly | QIODevice::Unbuffered;
        std::optional<QSaveFile> file(std::in_place, target);
        if (!file->open(mode)) {
            if (!QDir().mkpath(QFileInfo(target).absolutePath()))
                throw std::runtime_error("could not create the folder of the credential file");
            file.emplace(target);
            if (!file->open(mode))
                throw std::runtime_error(file->errorString().toStdString());
        }
        file->setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (file->write(bytes) != bytes.size() || !file->commit())
            throw std::runtime_error(file->errorString().toStdString());
        recordProtectedWritten();
        qCDebug(lcCredFile).noquote() << "[CRED_FILE] wrote" << object.size() << "value(s)";
        return true;
    } catch (const std::exception& e) {
        qCWarning(lcCredFile).noquote() << "[CRED_FILE] write failed:" << describe(e);
        return false;
    }
}

void CredentialFileStore::removeUnreadableCopies()
{
    std::lock_guard<std::recursive_mutex> hold(fileLock());
    const QFileInfo info(path());
    // The name filter "<file>.unreadable-*" as a prefix test: a filter
    // compiles a pattern on every call, which cost more than the listing.
    // Listed by std::filesystem: QDir::entryList sorts by name even when
    // asked not to, and a QDirIterator took longer to set up than the
    // listing. Files and links to files are taken, as QDir::Files takes
    // them, hidden or not. The copies are removed once the listing is done.
    const QString prefix = info.fileName() + QStringLiteral(".unreadable-");
    const QString folder = info.path() + u'/';
    QStringList copies;
    std::error_code error;
    for (std::filesystem::directory_iterator it(info.filesystemPath(), error), end; !error && it != end;
         it.increment(error)) {
        const QString name = nameOf(it->path());
        if (name.startsWith(prefix, Qt::CaseInsensitive) && it->is_regular_file(error))
            copies.append(folder + name);
        error.clear();
    }
    for (const QString& copy : copies)
        if (!QFile::remove(copy))
            qCWarning(lcCredFile) << "[CRED_FILE] a set-aside copy could not be removed";
}

bool CredentialFileStore::deleteFile()
{
    std::lock_guard<std::recursive_mutex> hold(fileLock());
    removeUnreadableCopies();
    QFile file(path());
    if (!file.exists())
        return true;
    if (file.remove()) {
        qCDebug(lcCredFile) << "[CRED_FILE] deleted";
        return true;
    }
    qCWarning(lcCredFile).noquote() << "[CRED_FILE] delete failed:" << file.errorString();
    return false;
}

QString CredentialFileStore::unreadableCopyPath(const QString& filePath)
{
    // yyyyMMdd-HHmmss-zzz, written out here: QDateTime::toString parses its
    // format on every call.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate date = now.date();
    const QTime time = now.time();
    char stamp[40];
    const int length = std::snprintf(stamp, sizeof stamp, "%04d%02d%02d-%02d%02d%02d-%03d", date.year(), date.month(),
                                     date.day(), time.hour(), time.minute(), time.second(), time.msec());
    return filePath + QLatin1String(".unreadable-") + QLatin1String(stamp, length);
}

bool CredentialFileStore::setAsideUnreadable()
{
    // At most one copy is kept: the newest unreadable file.
    removeUnreadableCopies();
    const QString target = unreadableCopyPath(path());
    if (!QFile::rename(path(), target)) {
        qCWarning(lcCredFile) << "[CRED_FILE] unreadable file could not be set aside; not overwriting it";
        return false;
    }
    qCWarning(lcCredFile).noquote() << "[CRED_FILE] unreadable file set aside as" << QFileInfo(target).fileName();
    return true;
}

bool CredentialFileStore::update(const std::function<bool(CredentialEntries&)>& change)
{
    std::lock_guard<std::recursive_mutex> hold(fileLock());
    const auto key = currentKey();
    if (!key) {
        qCDebug(lcCredFile) << "[CRED_FILE] write skipped — no decryption key yet";
        return false;
    }
    ReadOutcome outcome = ReadOutcome::Missing;
    CredentialEntries entries = readWith(*key, &outcome).value_or(CredentialEntries{});
    if (outcome == ReadOutcome::KeyUnavailable) {
        // Writing now would replace the stored login with whatever this update holds.
        qCWarning(lcCredFile) << "[CRED_FILE] the file's per-user key cannot be had now; not writing";
        return false;
    }
    if (!change(entries))
        return false;
    if (outcome == ReadOutcome::Unreadable && !setAsideUnreadable())
        return false;
    return entries.isEmpty() ? deleteFile() : writeAll(entries);
}

} // namespace ferrolyn
