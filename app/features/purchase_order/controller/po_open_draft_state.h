#pragma once

// Per-mode holders of the open draft and the guards that keep overlapping
// operations of one mode apart.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/purchase_order/models/po_enums.h"

#include <QHash>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace ferrolyn {

class SelectedDraftIdNotifier : public Notifier<std::optional<QString>> {
public:
    void set(std::optional<QString> id) { setState(std::move(id)); }
};

// True while the mode's select runs.
using DraftSelectingNotifier = ValueNotifier<bool>;
// True while at least one tracked edit persist of the mode runs.
using EditSavingNotifier = ValueNotifier<bool>;

extern const ProviderFamily<SelectedDraftIdNotifier, PoMode> selectedDraftIdProviderFor;
extern const ProviderFamily<DraftSelectingNotifier, PoMode> draftSelectingProviderFor;
extern const ProviderFamily<EditSavingNotifier, PoMode> editSavingProviderFor;

// The guards of one mode.
struct OpenDraftGuards {
    std::optional<QString> selectInFlightId;
    std::shared_ptr<Completer<void>> selectRunning;
    std::optional<QString> reloadQueuedId;
    bool flushInFlight = false;
    // Completes when the running flush has ended.
    std::shared_ptr<Completer<void>> flushRunning;
    std::optional<QString> lastFlushPromotedSelectionId;
    // Each completes when its edit persist has ended, successfully or not.
    std::vector<std::shared_ptr<Completer<void>>> pendingEdits;
};

extern const ProviderFamily<OpenDraftGuards, PoMode> openDraftGuardsProviderFor;

// A new client-only id: "local-" + a random UUID version 4.
QString newLocalDraftId();
// None for none; the server id a flush gave a local id, or the id itself.
std::optional<QString> resolvePromotedDraftId(const std::optional<QString>& id);
// Records a promotion for the rest of the process.
void recordPromotedDraftId(const QString& localId, const QString& serverId);

} // namespace ferrolyn
