#pragma once

// The open, not yet saved listing of the price search page, kept as JSON
// text under the preference "instantPriceSearch"; beside it the renames and
// deletes of saved searches the server has not confirmed yet, each with the
// user who made it.

#include "core/providers/provider.h"
#include "core/storage/preferences.h"
#include "core/utils/json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ferrolyn {

inline const QString kActiveListingPreferenceKey = QStringLiteral("instantPriceSearch");
// The user whose listing is stored; the storage outlives a logout.
inline const QString kActiveListingOwnerPreferenceKey = QStringLiteral("instantPriceSearchOwner");

// Renames and deletes waiting for the server, as a JSON array.
inline const QString kPendingSearchChangesPreferenceKey = QStringLiteral("instantPriceSearchPendingChanges");

// A rename or delete of a saved search the server has not confirmed.
struct PendingSearchChange {
    enum class Kind { rename, remove };
    // How its last send ended.
    enum class Outcome { notSent, unreachable, refused };
    Kind kind = Kind::rename;
    QString searchId;
    qint64 userId = 0;
    // A rename's save request body ("id", "title", "zipcode", "order_size", "source", "products").
    Json request = Json::object();
    Outcome outcome = Outcome::notSent;
    bool operator==(const PendingSearchChange&) const = default;
};

// A stored snapshot and the write that produced it.
struct StoredActiveListing {
    Json snapshot;
    // Goes up with every write and clear of this storage.
    quint64 version = 0;
};

class ActiveListingStorage {
public:
    explicit ActiveListingStorage(PreferenceStore& store) : m_store(store) {}

    // The stored object; none when missing, blank, not a JSON object or unreadable.
    std::optional<Json> read() const;
    std::optional<StoredActiveListing> readVersioned() const;
    void write(const Json& snapshot);
    // Removes the snapshot and its owner.
    void clear();
    // Who recorded the snapshot; none for one stored without an owner.
    void setOwner(qint64 userId);
    std::optional<qint64> owner() const;
    // Clears only when nothing was written since `version` was read and the
    // stored "id" is still `id`; true when it cleared.
    bool clearIfUnchanged(const std::optional<QString>& id, quint64 version);

    quint64 version() const { return m_version; }

    // Every change on disk, of every user, in the order made; unreadable entries are skipped.
    QList<PendingSearchChange> pendingChanges() const;
    QList<PendingSearchChange> pendingChangesOf(qint64 userId) const;
    // Replaces the change of the same user and search (a delete also replaces a rename).
    void putPendingChange(const PendingSearchChange& change);
    // Removes the change only while it still equals `sent` (no later edit of it); true when removed.
    bool dropPendingChange(const PendingSearchChange& sent);
    // Sets how the last send of the user's change of `searchId` ended, when it is still `sent`.
    void setPendingOutcome(const PendingSearchChange& sent, PendingSearchChange::Outcome outcome);

private:
    void writePendingChanges(const QList<PendingSearchChange>& changes);

    PreferenceStore& m_store;
    quint64 m_version = 0;
};

extern const Provider<ActiveListingStorage> activeListingStorageProvider;

} // namespace ferrolyn
