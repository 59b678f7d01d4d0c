/*
 * Keeps, per purchasing mode, which draft is open and the flags and completers that overlapping
 * operations check before they start. Callers reach these holders through the mode's provider
 * family. Local ids are made here, and once a save returns a server id the pair goes into one map
 * that both modes share.
 */
#include "features/purchase_order/controller/po_open_draft_state.h"

#include <QUuid>

namespace ferrolyn {

namespace {
// Promotions of the whole process: a local id captured by another screen
// before its draft was saved still resolves afterwards.
QHash<QString, QString>& promotedIds()
{
    static QHash<QString, QString> ids;
    return ids;
}
} // namespace

const ProviderFamily<SelectedDraftIdNotifier, PoMode> selectedDraftIdProviderFor(
    "selectedDraftId", [](Ref&, const PoMode&) { return std::make_shared<SelectedDraftIdNotifier>(); });
const ProviderFamily<DraftSelectingNotifier, PoMode> draftSelectingProviderFor(
    "draftSelecting", [](Ref&, const PoMode&) { return std::make_shared<DraftSelectingNotifier>(false); });
const ProviderFamily<EditSavingNotifier, PoMode> editSavingProviderFor(
    "editSaving", [](Ref&, const PoMode&) { return std::make_shared<EditSavingNotifier>(false); });
const ProviderFamily<OpenDraftGuards, PoMode> openDraftGuardsProviderFor(
    "openDraftGuards", [](Ref&, const PoMode&) { return std::make_shared<OpenDraftGuards>(); });

QString newLocalDraftId()
{
    return QStringLiteral("local-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

std::optional<QString> resolvePromotedDraftId(const std::optional<QString>& id)
{
    if (!id)
        return std::nullopt;
    // The id doubles as the default value, so one without a recorded promotion comes back
    // unchanged.
    return promotedIds().value(*id, *id);
}

void recordPromotedDraftId(const QString& localId, const QString& serverId)
{
    promotedIds().insert(localId, serverId);
}

} // namespace ferrolyn
