#pragma once

// Ties a lines table to the open draft of one mode: its callbacks run the
// mode's order controller line actions, its lines and draft identity follow
// the mode's holders, and its typed quantity is committed before every flush
// of the draft. The screen sets the remaining inputs through `updateInputs`.

#include "core/providers/provider.h"
#include "features/purchase_order/models/po_enums.h"
#include "ui/desktop/line_items/lines_table.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace ferrolyn {

// The table's callbacks bound to the mode's controller and no-match actions.
LineItemsTableCallbacks lineItemsTableCallbacksFor(ProviderContainer& container, PoMode mode);

class LinesTableOrderBinding : public QObject {
    Q_OBJECT
public:
    LinesTableOrderBinding(LineItemsTable* table, ProviderContainer& container, PoMode mode);
    ~LinesTableOrderBinding() override;

    // Changes the screen's inputs; lines, draft key, catalogue and tags stay the holders'.
    void updateInputs(const std::function<void(LineItemsTableInputs&)>& edit);

private:
    void push();

    QPointer<LineItemsTable> m_table;
    QPointer<ProviderContainer> m_container;
    PoMode m_mode;
    LineItemsTableInputs m_inputs;
    ListenerHandle m_linesListener;
    ListenerHandle m_draftListener;
    ListenerHandle m_catalogueListener;
    ListenerHandle m_tagsListener;
    ListenerHandle m_committer;
};

} // namespace ferrolyn
