#pragma once

// A stand-in for the system keyring in tests: the credential file's per-user
// key in a key file inside its own temporary folder, kept apart from the
// credential file like a keyring's, so the stored login (and its password) is
// written as on a desktop with a keyring. Install it through start-up's
// `userSecretStores`.

#include "features/auth_onboarding/user_secret_store.h"

#include <QDir>

#include <memory>

namespace ferrolyn::test {

class TempKeyringSecretStore final : public UserSecretStore {
public:
    explicit TempKeyringSecretStore(const QString& folder) : m_file(QDir(folder).filePath(QStringLiteral("user.key"))) {}
    QString id() const override { return QStringLiteral("test-keyring"); }
    std::optional<QByteArray> key(bool create) override { return m_file.key(create); }
    bool isKeyring() const override { return true; }

private:
    FileUserSecretStore m_file;
};

inline UserSecretStoresFactory tempKeyringStores(const QString& folder)
{
    return [folder](const QString&) {
        return UserSecretStores{std::make_shared<TempKeyringSecretStore>(folder)};
    };
}

} // namespace ferrolyn::test
