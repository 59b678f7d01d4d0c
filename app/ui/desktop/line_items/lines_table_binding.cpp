/*
 * Connects a line items table to one mode's purchase order state in both directions. Edits leave
 * the table through callbacks that look up the order controller or the no-match actions at the
 * moment of the call. State comes back through listeners on the lines, the selected draft, the
 * product index and the tag mapping, which all end in `push()`. That method rereads the four
 * holders into one kept input struct and hands it to the table whole.
 */
#include "ui/desktop/line_items/lines_table_binding.h"

#include "core/async/async.h"
#include "features/purchase_order/controller/po_controller_app_hooks.h"
#include "features/purchase_order/controller/po_field_edit_commit.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/header/zdx_no_match_state.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "ui/desktop/line_items/product_search/line_product_index.h"

namespace ferrolyn {

LineItemsTableCallbacks lineItemsTableCallbacksFor(ProviderContainer& container, PoMode mode)
{
    // The callbacks may outlive the container, so they copy this guarded pointer instead of the
    // reference. Once the container is destroyed they do nothing, or return false where a bool is
    // expected.
    const QPointer<ProviderContainer> c = &container;
    // Reads the provider again for each event, so no callback holds on to a controller from an
    // earlier read.
    auto controller = [c, mode]() -> PurchaseOrderController* {
        return c ? &c->read(purchaseOrderControllerProvider(mode)) : nullptr;
    };
    auto noMatch = [c, mode]() -> ZdxNoMatchActions* {
        return c ? &c->read(zdxNoMatchActionsProviderFor(mode)) : nullptr;
    };
    LineItemsTableCallbacks cb;
    cb.onDomesticToggled = [controller](int n, bool flag) {
        if (auto* po = controller())
            po->onLineDomesticToggled(n, flag);
    };
    cb.onQuantityChanged = [controller](int n, std::optional<double> q) {
        if (auto* po = controller())
            po->onLineQuantityChanged(n, q);
    };
    cb.onQuantityCommitted = [controller](int n) {
        if (auto* po = controller())
            po->onLineQuantityCommitted(n);
    };
    cb.onQuantityUnitChanged = [controller](int n, const QString& unit) {
        if (auto* po = controller())
            po->onLineQuantityUnitChanged(n, unit);
    };
    cb.onPricingUnitChanged = [controller](int n, const QString& unit) {
        if (auto* po = controller())
            po->onLinePricingUnitChanged(n, unit);
    };
    cb.onProductTagChanged = [controller](int n, const QString& tag) {
        if (auto* po = controller())
            po->onLineProductTagChanged(n, tag);
    };
    cb.onProductSelected = [controller](int n, const ProductRow& row) {
        if (auto* po = controller())
            po->onLineProductSelected(n, row);
    };
    cb.onDescriptionCleared = [controller](int n) {
        if (auto* po = controller())
            po->onLineDescriptionCleared(n);
    };
    cb.onZdxNoMatchLineDetected = [noMatch](int n) {
        if (auto* z = noMatch())
            z->onZdxNoMatchLineDetected(n);
    };
    cb.onZdxNoMatchLineCleared = [noMatch](int n) {
        if (auto* z = noMatch())
            z->onZdxNoMatchLineCleared(n);
    };
    cb.onZdxNoMatchPopupAutoTrigger = [noMatch](int n) {
        // A bool has to come back here, so a container that is gone gives false without reaching
        // the actions.
        auto* z = noMatch();
        return z && z->onZdxNoMatchPopupAutoTrigger(n);
    };
    cb.onRecallZdxNoMatchPopup = [noMatch](int n) {
        if (auto* z = noMatch())
            z->onRecallZdxNoMatchPopup(n);
    };
    cb.onRefocusConsumed = [noMatch] {
        if (auto* z = noMatch())
            z->consumeZdxRefocus();
    };
    cb.onQtySuggestionAccepted = [controller](int n) {
        if (auto* po = controller())
            po->onQtySuggestionAccepted(n);
    };
    cb.onBundleQtyOfferAccepted = [controller](int n) {
        if (auto* po = controller())
            po->onBundleQtyOfferAccepted(n);
    };
    cb.onBundleQtyOfferUndo = [controller](int n) {
        if (auto* po = controller())
            po->onBundleQtyOfferUndo(n);
    };
    cb.onLineSessionIdGenerated = [controller](int n, const QString& id) {
        if (auto* po = controller())
            po->onLineSessionIdGenerated(n, id);
    };
    cb.onProductSearchAnalytic = [controller](int n, const QString& text, const std::optional<QString>& action) {
        // The controller's result is handed to `launchDetached` under a label, so this callback
        // has no outcome to give back to the table.
        if (auto* po = controller())
            launchDetached(QStringLiteral("lines.productSearchAnalytic"), po->onProductSearchAnalytic(n, text, action));
    };
    cb.onLineStatusChanged = [controller](int n, const QString& status) {
        if (auto* po = controller())
            po->onLineStatusChanged(n, status);
    };
    return cb;
}

// The table is the QObject parent, so it owns the binding and deletes it along with itself.
// `table` must not be null, because its inputs are read straight away.
LinesTableOrderBinding::LinesTableOrderBinding(LineItemsTable* table, ProviderContainer& container, PoMode mode)
    : QObject(table), m_table(table), m_container(&container), m_mode(mode)
{
    // Starts from what the table already holds, so inputs that `push()` does not fill keep their
    // values.
    m_inputs = table->inputs();
    table->setCallbacks(lineItemsTableCallbacksFor(container, mode));
    // The four listeners ignore the old and new values they are given, because `push()` rereads
    // all four holders whichever of them changed.
    m_linesListener = container.read(poLinesProviderFor(mode)).listen([this](const PoLines&, const PoLines&) { push(); });
    m_draftListener = container.read(selectedDraftIdProviderFor(mode))
                          .listen([this](const std::optional<QString>&, const std::optional<QString>&) { push(); });
    m_catalogueListener = container.read(lineProductIndexProvider)
                              .listen([this](const std::shared_ptr<const LineProductIndex>&,
                                             const std::shared_ptr<const LineProductIndex>&) { push(); });
    m_tagsListener = container.read(productTagMappingProvider)
                         .listen([this](const ProductTagMapping&, const ProductTagMapping&) { push(); });
    // The committer captures the table and not `this`, and it reports false when the table is
    // gone.
    QPointer<LineItemsTable> guarded = table;
    m_committer = container.read(poFieldEditCommittersProviderFor(mode)).add([guarded] {
        return guarded && guarded->commitFocusedEdits();
    });
    // Gives the table the current state now, without waiting for a holder to change.
    push();
}

LinesTableOrderBinding::~LinesTableOrderBinding() = default;

void LinesTableOrderBinding::updateInputs(const std::function<void(LineItemsTableInputs&)>& edit)
{
    // Edits accumulate in `m_inputs` across calls. An edit to the lines, draft key, products or
    // tag mapping has no effect, since the `push()` that follows overwrites those four.
    edit(m_inputs);
    push();
}

void LinesTableOrderBinding::push()
{
    // Either side can be destroyed before the other, and there is nothing to read or to fill once
    // one is gone.
    if (!m_table || !m_container)
        return;
    m_inputs.lines = m_container->read(poLinesProviderFor(m_mode)).lines();
    m_inputs.draftKey = m_container->read(selectedDraftIdProviderFor(m_mode)).state();
    m_inputs.products = m_container->read(lineProductIndexProvider).state();
    m_inputs.productTagMapping = m_container->read(productTagMappingProvider).state();
    m_table->setInputs(m_inputs);
}

} // namespace ferrolyn
