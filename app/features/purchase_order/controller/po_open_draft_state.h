#pragma once

// Per-mode holders of the open draft and the guards that keep overlapping
// operations of one mode apart.

#include "core/async/async.h"
#include "core/providers/provider.h"
#include "features/purchase_order/models/po_enums.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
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

// Fields holding typed text their holders do not have yet (a focused Job/PO
// field) commit it here before the open draft of their mode is saved or switched.
class PoFocusedEditCommitters {
public:
    using Commit = std::function<void()>;
    // A handle for `remove`.
    int add(Commit commit);
    void remove(int handle);
    void commitAll() const;

private:
    std::vector<std::pair<int, Commit>> m_commits;
    int m_next = 0;
};

extern const ProviderFamily<PoFocusedEditCommitters, PoMode> poFocusedEditCommittersProviderFor;

// A new client-only id: "local-" + a random UUID version 4.
QString newLocalDraftId();
// None for none; the server id a flush gave a local id, or the id itself.
std::optional<QString> resolvePromotedDraftId(const std::optional<QString>& id);
// Records a promotion for the rest of the process.
void recordPromotedDraftId(const QString& localId, const QString& serverId);

} // namespace ferrolyn
