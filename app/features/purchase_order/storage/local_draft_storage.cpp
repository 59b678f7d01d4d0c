#include "features/purchase_order/storage/local_draft_storage.h"

#include "core/providers/core_providers.h"

#include <stdexcept>

namespace ferrolyn {

QString localDraftPreferenceKey(PoMode mode)
{
    return mode == PoMode::Quote ? QStringLiteral("poQuoting") : QStringLiteral("poPurchasing");
}

DraftStorage::DraftStorage(ProviderContainer& container, PoMode mode) : m_container(&container), m_mode(mode) {}

QCoro::Task<void> DraftStorage::write(Json document)
{
    if (!m_container)
        throw std::runtime_error("draft storage used after its container ended");
    m_container->read(preferenceStoreProvider).setString(localDraftPreferenceKey(m_mode), dumpJsonString(document));
    co_return;
}

QCoro::Task<std::optional<Json>> DraftStorage::read()
{
    if (!m_container)
        co_return std::nullopt;
    try {
        const std::optional<QString> text = m_container->read(preferenceStoreProvider).getString(localDraftPreferenceKey(m_mode));
        if (!text || text->trimmed().isEmpty())
            co_return std::nullopt;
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
    m_container->read(preferenceStoreProvider).remove(localDraftPreferenceKey(m_mode));
    co_return;
}

const ProviderFamily<DraftStorage, PoMode> draftStorageProvider(
    "draftStorage", [](Ref& ref, const PoMode& mode) { return std::make_shared<DraftStorage>(ref.container(), mode); });

} // namespace ferrolyn
