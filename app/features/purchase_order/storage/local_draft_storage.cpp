/*
 * Keeps one JSON draft per order mode in the preference store, with its writer's id under a second
 * key. The calls share those two keys plus one parked key per user: write() parks a record owned
 * by someone else before replacing it, read() swaps the signed-in user's parked record back in,
 * and clear() drops the record and its owner id together. The signed-in user is looked up again on
 * each of these calls, so one object follows a change of user.
 */
#include "features/purchase_order/storage/local_draft_storage.h"

#include "core/providers/core_providers.h"
#include "features/auth_onboarding/login_auth_notifier.h"

#include <stdexcept>

namespace ferrolyn {

QString localDraftPreferenceKey(PoMode mode)
{
    return mode == PoMode::Quote ? QStringLiteral("poQuoting") : QStringLiteral("poPurchasing");
}

QString localDraftOwnerPreferenceKey(PoMode mode)
{
    return localDraftPreferenceKey(mode) + QStringLiteral("Owner");
}

QString parkedLocalDraftPreferenceKey(PoMode mode, qint64 userId)
{
    return localDraftPreferenceKey(mode) + QLatin1Char(':') + QString::number(userId);
}

DraftStorage::DraftStorage(ProviderContainer& container, PoMode mode) : m_container(&container), m_mode(mode) {}

bool DraftStorage::followsSignIn() const
{
    return m_container && m_container->exists(currentUserProvider);
}

// followsSignIn() has to come first: it is false once the container is gone, which keeps owner()
// from dereferencing a null pointer. A record without a readable owner id does not wait for
// anyone.
bool DraftStorage::waitsForItsWriter() const
{
    return followsSignIn() && !signedInUser() && owner().has_value();
}

std::optional<qint64> DraftStorage::signedInUser() const
{
    // Only a container that follows a sign-in has a user to tie records to.
    if (!followsSignIn())
        return std::nullopt;
    const std::optional<PostLoginUser>& user = m_container->read(currentUserProvider).state();
    return user ? std::optional<qint64>(user->userId) : std::nullopt;
}

// Missing or non-numeric text gives no owner rather than user 0, and read() then treats the record
// as open to whoever is signed in.
std::optional<qint64> DraftStorage::owner() const
{
    const std::optional<QString> text = m_container->read(preferenceStoreProvider).getString(localDraftOwnerPreferenceKey(m_mode));
    bool ok = false;
    const qint64 id = text ? text->trimmed().toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

// Swaps two records. With 7's draft in place and 42 signing in, 7's moves to "poQuoting:7", 42's
// moves to "poQuoting" with owner 42, and "poQuoting:42" is removed last, so 42's text is stored
// somewhere at every step.
bool DraftStorage::restoreParked(qint64 userId)
{
    PreferenceStore& prefs = m_container->read(preferenceStoreProvider);
    const QString parkedKey = parkedLocalDraftPreferenceKey(m_mode, userId);
    const std::optional<QString> parked = prefs.getString(parkedKey);
    if (!parked)
        return false;
    const std::optional<QString> current = prefs.getString(localDraftPreferenceKey(m_mode));
    const std::optional<qint64> currentOwner = owner();
    if (current && currentOwner && *currentOwner != userId)
        prefs.setString(parkedLocalDraftPreferenceKey(m_mode, *currentOwner), *current);
    prefs.setString(localDraftPreferenceKey(m_mode), *parked);
    prefs.setString(localDraftOwnerPreferenceKey(m_mode), QString::number(userId));
    prefs.remove(parkedKey);
    return true;
}

QCoro::Task<void> DraftStorage::write(Json document)
{
    if (!m_container)
        throw std::runtime_error("draft storage used after its container ended");
    PreferenceStore& prefs = m_container->read(preferenceStoreProvider);
    const std::optional<qint64> user = signedInUser();
    // Read before anything is stored, since the lines below replace both the record and its owner
    // id.
    const std::optional<qint64> previousOwner = owner();
    if (user && previousOwner && *previousOwner != *user) {
        // Another user's record that never reached the server waits for them.
        if (const std::optional<QString> theirs = prefs.getString(localDraftPreferenceKey(m_mode)))
            prefs.setString(parkedLocalDraftPreferenceKey(m_mode, *previousOwner), *theirs);
    }
    prefs.setString(localDraftPreferenceKey(m_mode), dumpJsonString(document));
    if (user)
        prefs.setString(localDraftOwnerPreferenceKey(m_mode), QString::number(*user));
    else if (!followsSignIn())
        prefs.remove(localDraftOwnerPreferenceKey(m_mode));
    // (written between a logout and the next sign-in, it stays its writer's)
    co_return;
}

QCoro::Task<std::optional<Json>> DraftStorage::read()
{
    if (!m_container)
        co_return std::nullopt;
    try {
        if (const std::optional<qint64> user = signedInUser()) {
            const std::optional<qint64> recordOwner = owner();
            const bool someoneElses = recordOwner && *recordOwner != *user;
            // Taken before restoreParked(), which changes both the record and the owner key.
            const bool empty = !m_container->read(preferenceStoreProvider).contains(localDraftPreferenceKey(m_mode));
            // Nothing of this user's in place: a record of theirs set aside comes back.
            const bool restored = (empty || someoneElses) && restoreParked(*user);
            // After a restore the place holds this user's own record, although someoneElses still
            // describes the earlier state.
            if (someoneElses && !restored)
                co_return std::nullopt; // never another user's draft
        }
        const std::optional<QString> text = m_container->read(preferenceStoreProvider).getString(localDraftPreferenceKey(m_mode));
        if (!text || text->trimmed().isEmpty())
            co_return std::nullopt;
        // Malformed text makes the parser throw; the catch below turns that into "no draft".
        Json value = Json::parse(toStd(*text));
        if (!value.is_object())
            co_return std::nullopt;
        co_return value;
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> DraftStorage::clear()
{
    if (!m_container)
        throw std::runtime_error("draft storage used after its container ended");
    const std::optional<qint64> user = signedInUser();
    const std::optional<qint64> recordOwner = owner();
    if (user && recordOwner && *recordOwner != *user)
        co_return; // another user's record is theirs to clear
    if (waitsForItsWriter())
        co_return; // signed out: it waits for its writer's next sign-in
    // Both keys go together: waitsForItsWriter() looks at the owner key alone, so an id left
    // behind would announce a record that is no longer there. Parked records stay.
    m_container->read(preferenceStoreProvider).remove(localDraftPreferenceKey(m_mode));
    m_container->read(preferenceStoreProvider).remove(localDraftOwnerPreferenceKey(m_mode));
    co_return;
}

const ProviderFamily<DraftStorage, PoMode> draftStorageProvider(
    "draftStorage", [](Ref& ref, const PoMode& mode) { return std::make_shared<DraftStorage>(ref.container(), mode); });

} // namespace ferrolyn
