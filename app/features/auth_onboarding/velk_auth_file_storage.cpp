/*
 * Keeps the login session as one entry of the credential file. makeAppSessionStore nests two
 * stores: the outer one drops saves and removals while a process-wide flag is set, and otherwise
 * passes them to the inner one, which edits the entries through CredentialFileStore::update.
 */
#include "features/auth_onboarding/velk_auth_file_storage.h"

#include "core/network/app_network_state.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAuthFile, "ferrolyn.auth.file")

namespace ferrolyn {

namespace {
bool& suppressedFlag()
{
    static bool suppressed = false;
    return suppressed;
}
} // namespace

bool sessionPersistenceSuppressed()
{
    return suppressedFlag();
}

void setSessionPersistenceSuppressed(bool suppressed)
{
    suppressedFlag() = suppressed;
}

VelkAuthFileStorage::VelkAuthFileStorage(std::shared_ptr<CredentialFileStore> files) : m_files(std::move(files)) {}

void VelkAuthFileStorage::persistSession(const QString& sessionJson)
{
    m_files->update([&](CredentialEntries& entries) {
        entries.set(sessionKey(), sessionJson);
        return true;
    });
    qCDebug(lcAuthFile) << "[AUTH_FILE] session persisted";
}

void VelkAuthFileStorage::removePersistedSession()
{
    // The callback hands back the result of `remove`, while persistSession reports a change every
    // time.
    const bool removed = m_files->update([](CredentialEntries& entries) { return entries.remove(sessionKey()); });
    if (removed)
        qCDebug(lcAuthFile) << "[AUTH_FILE] session removed";
}

std::shared_ptr<SupabaseSessionStore> makeAppSessionStore(AppNetworkState& state)
{
    // `state` is captured by reference and must outlive the store. The key is read on each call,
    // so one set later is picked up; an empty key counts as none.
    auto files = std::make_shared<CredentialFileStore>([&state]() -> std::optional<QString> {
        if (state.decryptionKey.isEmpty())
            return std::nullopt;
        return state.decryptionKey;
    });
    return std::make_shared<SuppressibleLocalStorage>(std::make_shared<VelkAuthFileStorage>(std::move(files)));
}

SuppressibleLocalStorage::SuppressibleLocalStorage(std::shared_ptr<SupabaseSessionStore> inner)
    : m_inner(std::move(inner))
{
}

void SuppressibleLocalStorage::persistSession(const QString& sessionJson)
{
    if (!sessionPersistenceSuppressed())
        m_inner->persistSession(sessionJson);
}

// Removal is held back too, so a sign-out under the flag leaves the saved session in place.
void SuppressibleLocalStorage::removePersistedSession()
{
    if (!sessionPersistenceSuppressed())
        m_inner->removePersistedSession();
}

} // namespace ferrolyn
