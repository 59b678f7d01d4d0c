#pragma once

// The backend client's session store: the session lives as the
// "supabase_session" entry of the credential file, and persisting can be
// switched off while an admin impersonates a user.

#include "core/supabase/supabase_session.h"
#include "features/auth_onboarding/credential_file_store.h"

#include <memory>
#include <optional>

namespace ferrolyn {

class VelkAuthFileStorage final : public SupabaseSessionStore {
public:
    static QString sessionKey() { return QStringLiteral("supabase_session"); }

    explicit VelkAuthFileStorage(std::shared_ptr<CredentialFileStore> files);

    void initialize() override {}
    // Never restores by itself: the authentication service reads the entry.
    bool hasAccessToken() override { return false; }
    std::optional<QString> accessToken() override { return std::nullopt; }
    void persistSession(const QString& sessionJson) override;
    void removePersistedSession() override;

private:
    std::shared_ptr<CredentialFileStore> m_files;
};

class AppNetworkState;

// The session store the backend client is given at start-up: the credential
// file keyed by the decryption key that `state` holds, behind the suppression switch.
std::shared_ptr<SupabaseSessionStore> makeAppSessionStore(AppNetworkState& state);

// Process-wide switch: while set, sessions are neither persisted nor removed.
bool sessionPersistenceSuppressed();
void setSessionPersistenceSuppressed(bool suppressed);

class SuppressibleLocalStorage final : public SupabaseSessionStore {
public:
    explicit SuppressibleLocalStorage(std::shared_ptr<SupabaseSessionStore> inner);

    void initialize() override { m_inner->initialize(); }
    bool hasAccessToken() override { return m_inner->hasAccessToken(); }
    std::optional<QString> accessToken() override { return m_inner->accessToken(); }
    void persistSession(const QString& sessionJson) override;
    void removePersistedSession() override;

private:
    std::shared_ptr<SupabaseSessionStore> m_inner;
};

} // namespace ferrolyn
