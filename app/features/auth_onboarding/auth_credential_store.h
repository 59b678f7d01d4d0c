#pragma once

// The stored login and the backend session on top of the credential file.
// Every operation is guarded and logged; none fails its caller.

#include "core/providers/provider.h"
#include "core/storage/preferences.h"
#include "features/auth_onboarding/credential_file_store.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace ferrolyn {

struct StoredLogin {
    QString email;
    QString password;
    bool operator==(const StoredLogin&) const = default;
};

class AuthCredentialStore {
public:
    static QString emailKey() { return QStringLiteral("velk_auth_email"); }
    static QString passwordKey() { return QStringLiteral("velk_auth_password"); }
    static QString sessionKey() { return QStringLiteral("supabase_session"); }

    explicit AuthCredentialStore(std::shared_ptr<CredentialFileStore> files);

    QCoro::Task<void> saveCredentials(QString email, QString password);
    // Present only when both entries exist and are not empty.
    QCoro::Task<std::optional<StoredLogin>> readCredentials();
    // The session entry when it is not blank (returned untrimmed).
    QCoro::Task<std::optional<QString>> readSessionJson();
    QCoro::Task<void> clearCredentials();
    QCoro::Task<void> clearAll();

    // "j***@example.com"; "***" without an "@" or when it comes first.
    static QString maskEmail(const QString& email);

private:
    template <typename T, typename Body>
    std::optional<T> guarded(const QString& label, Body&& body);

    std::shared_ptr<CredentialFileStore> m_files;
};

// The preference "velk_last_login_email": only read and cleared.
class LastLoginEmailStore {
public:
    static QString key() { return QStringLiteral("velk_last_login_email"); }
    explicit LastLoginEmailStore(PreferenceStore& preferences) : m_preferences(preferences) {}
    std::optional<QString> read() const;
    void clear();

private:
    PreferenceStore& m_preferences;
};

// Keyed by the loaded tenant bundle's decryption key (none until it is loaded).
extern const Provider<AuthCredentialStore> authCredentialStoreProvider;

} // namespace ferrolyn
