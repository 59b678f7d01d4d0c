#pragma once

// The open, not yet saved listing of the price search page, kept as JSON
// text under the preference "instantPriceSearch".

#include "core/providers/provider.h"
#include "core/storage/preferences.h"
#include "core/utils/json.h"

#include <QString>

#include <optional>

namespace ferrolyn {

inline const QString kActiveListingPreferenceKey = QStringLiteral("instantPriceSearch");
// The user whose listing is stored; the storage outlives a logout.
inline const QString kActiveListingOwnerPreferenceKey = QStringLiteral("instantPriceSearchOwner");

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

private:
    PreferenceStore& m_store;
    quint64 m_version = 0;
};

extern const Provider<ActiveListingStorage> activeListingStorageProvider;

} // namespace ferrolyn
