#include "features/search_pricing/services/active_listing_storage.h"

#include "core/providers/core_providers.h"

namespace ferrolyn {

std::optional<Json> ActiveListingStorage::read() const
{
    try {
        const std::optional<QString> text = m_store.getString(kActiveListingPreferenceKey);
        if (!text || text->trimmed().isEmpty())
            return std::nullopt;
        Json value = Json::parse(toStd(*text), nullptr, false);
        if (value.is_discarded() || !value.is_object())
            return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

std::optional<StoredActiveListing> ActiveListingStorage::readVersioned() const
{
    std::optional<Json> value = read();
    if (!value)
        return std::nullopt;
    return StoredActiveListing{std::move(*value), m_version};
}

void ActiveListingStorage::write(const Json& snapshot)
{
    m_store.setString(kActiveListingPreferenceKey, dumpJsonString(snapshot));
    ++m_version;
}

void ActiveListingStorage::clear()
{
    m_store.remove(kActiveListingPreferenceKey);
    m_store.remove(kActiveListingOwnerPreferenceKey);
    ++m_version;
}

void ActiveListingStorage::setOwner(qint64 userId)
{
    m_store.setString(kActiveListingOwnerPreferenceKey, QString::number(userId));
}

std::optional<qint64> ActiveListingStorage::owner() const
{
    const std::optional<QString> text = m_store.getString(kActiveListingOwnerPreferenceKey);
    bool ok = false;
    const qint64 id = text ? text->trimmed().toLongLong(&ok) : 0;
    return ok ? std::optional<qint64>(id) : std::nullopt;
}

bool ActiveListingStorage::clearIfUnchanged(const std::optional<QString>& id, quint64 version)
{
    if (version != m_version)
        return false;
    const std::optional<Json> current = read();
    if (current) {
        const auto it = current->find("id");
        const std::optional<QString> storedId =
            it != current->end() && it->is_string() ? std::optional<QString>(fromStd(it->get<std::string>())) : std::nullopt;
        if (storedId != id)
            return false;
    }
    clear();
    return true;
}

const Provider<ActiveListingStorage> activeListingStorageProvider("activeListingStorageProvider", [](Ref& ref) {
    return std::make_shared<ActiveListingStorage>(ref.read(preferenceStoreProvider));
});

} // namespace ferrolyn
