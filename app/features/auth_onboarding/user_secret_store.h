#pragma once

// Per-user secrets that protect the credential file beyond the tenant key
// (which every installation of the tenant can read). A store hands out one
// random 32-byte key for this user and installation.

#include <QByteArray>
#include <QString>

#include <functional>

#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

class UserSecretStore {
public:
    static constexpr int kKeySize = 32;

    virtual ~UserSecretStore() = default;

    // Short stable name written into the protected file ("secret-service", "dpapi", "file").
    virtual QString id() const = 0;

    // The key of this store; with `create` one is made and stored when there is none.
    // nullopt when the store does not answer (or holds no key and `create` is false).
    virtual std::optional<QByteArray> key(bool create) = 0;

    // A key kept apart from the files it protects (a system keyring). The key
    // file is not: it sits beside the credential file.
    virtual bool isKeyring() const { return true; }

    // True when the last `key` call found no key because the store did not
    // answer (a keyring locked for a moment), not because it holds none.
    virtual bool unavailableNow() const { return false; }
};

using UserSecretStores = std::vector<std::shared_ptr<UserSecretStore>>;

// A random key in a file that only its owner may read or write (0600). The
// file is opened without following links; a key file that is not a plain
// file of this user with mode 0600 (or stricter) is not trusted, and `create`
// replaces it with a new key. Writes go to a new file renamed into place.
class FileUserSecretStore final : public UserSecretStore {
public:
    explicit FileUserSecretStore(QString path);
    QString id() const override { return QStringLiteral("file"); }
    std::optional<QByteArray> key(bool create) override;
    bool isKeyring() const override { return false; }
    const QString& path() const { return m_path; }

private:
    std::optional<QByteArray> readKey() const;
    QString m_path;
    std::optional<QByteArray> m_cached;
};

// The Secret Service (libsecret) on Linux desktops; DPAPI on Windows.
// `scope` tells installations apart (the credential file's path).
std::shared_ptr<UserSecretStore> makeSystemUserSecretStore(const QString& scope);

// The system store where this build has one, then the 0600 key file beside the
// credential file. Keys are cached after the first answer. An installed
// factory (start-up's `userSecretStores`, for tests) answers instead.
UserSecretStores defaultUserSecretStores(const QString& credentialFilePath);

using UserSecretStoresFactory = std::function<UserSecretStores(const QString& credentialFilePath)>;
// An empty factory restores the default.
void setUserSecretStoresFactory(UserSecretStoresFactory factory);

} // namespace ferrolyn
