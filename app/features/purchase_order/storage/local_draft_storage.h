#pragma once

// The open draft of each order mode, kept in the preferences between edits so
// that nothing is lost before the server has it. Each record belongs to the
// user who wrote it ("poQuotingOwner"): another user signed in neither reads
// nor clears it, and a record of theirs set aside ("poQuoting:<user id>")
// comes back when they sign in again. Between a logout and the next sign-in
// a record stays its writer's: nothing clears it then.

#include "core/providers/provider.h"
#include "core/utils/json.h"
#include "features/purchase_order/models/po_enums.h"

#include <QCoroTask>
#include <QPointer>

#include <optional>

namespace ferrolyn {

// "poQuoting" or "poPurchasing".
QString localDraftPreferenceKey(PoMode mode);
// Who wrote the record under `localDraftPreferenceKey`.
QString localDraftOwnerPreferenceKey(PoMode mode);
// A record of `userId` set aside while another user wrote theirs.
QString parkedLocalDraftPreferenceKey(PoMode mode, qint64 userId);

class DraftStorage {
public:
    DraftStorage(ProviderContainer& container, PoMode mode);

    PoMode mode() const { return m_mode; }

    QCoro::Task<void> write(Json document);
    // The stored object; blank, unreadable or non-object content reads as nothing.
    QCoro::Task<std::optional<Json>> read();
    QCoro::Task<void> clear();
    // Signed out with a record its writer left: it waits for their next sign-in.
    bool waitsForItsWriter() const;

private:
    // False for a container that follows no sign-in (records have no writer there).
    bool followsSignIn() const;
    std::optional<qint64> signedInUser() const;
    std::optional<qint64> owner() const;
    // The signed-in user's record set aside earlier goes back in place (the
    // one there is set aside for its own owner); true when it did.
    bool restoreParked(qint64 userId);

    QPointer<ProviderContainer> m_container;
    PoMode m_mode;
};

extern const ProviderFamily<DraftStorage, PoMode> draftStorageProvider;

} // namespace ferrolyn
