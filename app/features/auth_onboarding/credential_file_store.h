#pragma once

// The credential file "velk_auth.dat" in the app support folder: a flat JSON
// map of texts (stored login, backend session), encrypted with encryptData
// under the tenant's decryption key and then sealed once more (AES-256-GCM)
// with a per-user key from the system secret store or a 0600 key file.
// Nothing here ever fails its caller: failures are logged and read as empty.
//
// When only the key file answers (no keyring), the stored password is left
// out: the key would sit beside the file it opens. A file in the older plain
// form is accepted only until a protected file has been written (recorded in
// the preferences). When the key of an existing file cannot be had now (a
// keyring locked for a moment), updates write nothing.

#include "core/storage/preferences.h"
#include "features/auth_onboarding/user_secret_store.h"

#include <QByteArrayView>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace ferrolyn {

// The file's entries in insertion order; an update keeps what it does not touch.
class CredentialEntries {
public:
    std::optional<QString> value(const QString& key) const;
    bool contains(const QString& key) const { return value(key).has_value(); }
    void set(const QString& key, const QString& value);
    bool remove(const QString& key);
    qsizetype size() const { return m_items.size(); }
    bool isEmpty() const { return m_items.isEmpty(); }
    void reserve(qsizetype size) { m_items.reserve(size); }
    const QList<QPair<QString, QString>>& items() const { return m_items; }
    bool operator==(const CredentialEntries&) const = default;

private:
    QList<QPair<QString, QString>> m_items;
};

class CredentialFileStore {
public:
    using KeyProvider = std::function<std::optional<QString>()>;
    using PathProvider = std::function<QString()>;

    static QString fileName() { return QStringLiteral("velk_auth.dat"); }

    // The preference recording that a protected file has been written.
    static QString protectedWrittenKey() { return QStringLiteral("velk_auth_protected_written"); }
    // The entry that is stored only under a keyring's key.
    static QString keyringOnlyKey() { return QStringLiteral("velk_auth_password"); }

    // `filePath` is asked once, on first use; the default is the support folder's
    // "velk_auth.dat". `secretStores` default to defaultUserSecretStores(path).
    // `preferences` default to the "preferences.ini" beside the file (the app's
    // preference file when the file is in the support folder).
    explicit CredentialFileStore(KeyProvider keyProvider, PathProvider filePath = {},
                                 std::optional<UserSecretStores> secretStores = std::nullopt,
                                 std::shared_ptr<PreferenceStore> preferences = nullptr);

    std::optional<CredentialEntries> readAll();
    // False when nothing could be written (or removed); the reason is logged.
    bool writeAll(const CredentialEntries& entries);
    bool deleteFile();
    // Removes the copies of unreadable files set aside beside this one (they
    // may still hold a password); deleteFile does it too.
    void removeUnreadableCopies();

    // Reads, lets `change` edit the entries (none counts as empty) and writes the
    // result back in one step; with no entry left the file is deleted. Updates of
    // the same file are serialised across stores and threads. A file that exists
    // but cannot be read is renamed aside (see unreadableCopyPath) before the write.
    // Returns false when `change` declined (returned false), the unreadable file
    // could not be set aside, the file's per-user key cannot be had now, or the
    // write or removal itself failed.
    bool update(const std::function<bool(CredentialEntries&)>& change);

    // Where an unreadable file is moved: "<file>.unreadable-<yyyyMMdd-HHmmss-zzz>".
    static QString unreadableCopyPath(const QString& filePath);

    QString path();

private:
    enum class ReadOutcome { Missing, Unreadable, KeyUnavailable, Read };
    std::optional<CredentialEntries> readWith(const QString& tenantKey, ReadOutcome* outcome = nullptr);
    bool setAsideUnreadable();
    struct Sealer {
        std::shared_ptr<UserSecretStore> store;
        QByteArray key;
    };
    std::optional<Sealer> sealer();
    QString unprotect(QByteArrayView content, bool* byKeyring);
    std::optional<QString> currentKey() const;
    UserSecretStores& stores();
    PreferenceStore& preferences();
    void recordProtectedWritten();
    std::recursive_mutex& fileLock();
    QFile& readDevice();

    KeyProvider m_keyProvider;
    PathProvider m_pathProvider;
    std::optional<QString> m_path;
    std::optional<UserSecretStores> m_stores;
    std::shared_ptr<PreferenceStore> m_preferences;
    std::recursive_mutex* m_lock = nullptr; // lockFor(path()), looked up once
    // The file opened for reads, under fileLock(); copies of a store share it.
    std::shared_ptr<QFile> m_readDevice;
};

} // namespace ferrolyn
