#pragma once

// The open draft of each order mode, kept in the preferences between edits so
// that nothing is lost before the server has it.

#include "core/providers/provider.h"
#include "core/utils/json.h"
#include "features/purchase_order/models/po_enums.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

namespace ferrolyn {

// "poQuoting" or "poPurchasing".
QString localDraftPreferenceKey(PoMode mode);

class DraftStorage {
public:
    DraftStorage(ProviderContainer& container, PoMode mode);

    PoMode mode() const { return m_mode; }

    QCoro::Task<void> write(Json document);
    // The stored object; blank, unreadable or non-object content reads as nothing.
    QCoro::Task<std::optional<Json>> read();
    QCoro::Task<void> clear();

private:
    QPointer<ProviderContainer> m_container;
    PoMode m_mode;
};

extern const ProviderFamily<DraftStorage, PoMode> draftStorageProvider;

} // namespace ferrolyn
