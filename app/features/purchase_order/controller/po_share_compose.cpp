/*
 * Decides whether a draft may be shared and holds one share panel state per mode. The check mixes
 * live state of the mode, its selection and lines, with the fields of the draft passed in, so an
 * outdated draft object is judged by its own price, address and date. The first failing condition
 * ends it, so the log names one cause at a time.
 */
#include "features/purchase_order/controller/po_share_compose.h"

#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/state/po_lines_state.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcPoShare, "ferrolyn.purchase_order.share")

namespace ferrolyn {

const Provider<ShareComposeNotifier> quoteShareComposeProvider(
    "quoteShareCompose", [](Ref&) { return std::make_shared<ShareComposeNotifier>(); });
const Provider<ShareComposeNotifier> poShareComposeProvider(
    "poShareCompose", [](Ref&) { return std::make_shared<ShareComposeNotifier>(); });

const Provider<ShareComposeNotifier>& shareComposeProviderFor(PoMode mode)
{
    return mode == PoMode::Purchase ? poShareComposeProvider : quoteShareComposeProvider;
}

bool isDraftShareValid(ProviderContainer& container, PoMode mode, const PoDraftModel& draft)
{
    const QString prefix = QStringLiteral("[PO_SHARE] draft=") + draft.id;
    auto fail = [&prefix](const QString& reason) {
        qCInfo(lcPoShare).noquote() << prefix + QStringLiteral(" FAIL: ") + reason;
        return false;
    };
    const std::optional<QString> selected = container.read(selectedDraftIdProviderFor(mode)).state();
    // Compared as optionals, so an absent selection differs from any id, even an empty one.
    if (selected != std::optional<QString>(draft.id))
        return fail(QStringLiteral("not selected (selectedId=%1)").arg(selected.value_or(QStringLiteral("null"))));
    if (container.read(poLinesProviderFor(mode)).lines().empty())
        return fail(QStringLiteral("no lines"));
    // The comparison is with exactly zero: a total of 0.01 passes.
    if (draft.buyerPoPrice == 0)
        return fail(QStringLiteral("buyerPoPrice=0"));
    const PoShippingDetails& ship = draft.shippingDetails;
    if (ship.city.isEmpty() || !ship.stateId || ship.zip.isEmpty() || ship.line1.isEmpty())
        return fail(QStringLiteral("shipping_details incomplete (city=%1 stateId=%2 zip=%3 line1=%4)")
                        .arg(ship.city, ship.stateId ? QString::number(*ship.stateId) : QStringLiteral("null"),
                             ship.zip, ship.line1));
    if (draft.buyerInternalPo.isEmpty())
        return fail(QStringLiteral("buyerInternalPo empty"));
    // The date is text here, so a present but empty one counts as missing; a quote skips this
    // check.
    if (mode == PoMode::Purchase && (!draft.deliveryDate || draft.deliveryDate->isEmpty()))
        return fail(QStringLiteral("deliveryDate missing (PO mode)"));
    qCInfo(lcPoShare).noquote() << prefix + QStringLiteral(" PASS");
    return true;
}

} // namespace ferrolyn
