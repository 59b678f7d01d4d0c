#pragma once

// The row of an offered order on a seller's claim screen, for end-to-end tests.

#include "ui/desktop/seller_orders/preview_order_list.h"
#include "ui/desktop/seller_orders/preview_order_row.h"
#include "ui/desktop/seller_orders/seller_view.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTest>

namespace ferrolyn::test {

// The row of order `id` wholly inside its group's view, as a seller scrolls to it: the group
// it is listed in ("Filtered" or the expanded "All"), scrolled so that the row sits in the
// middle. Other offers turn claimable while a test runs and push a chosen row down the
// newest-first list, out of view or half under the group's edge, where a click misses it.
inline PreviewOrderRow* offerRowOnScreen(SellerView* view, const QString& id)
{
    PreviewOrderList* list = view->list();
    SellerOrderRowsView* group = nullptr;
    for (SellerOrderRowsView* g : {list->filteredGroup(), list->allGroup()})
        for (const PreviewOrder& o : g->orders())
            if (o.id == id)
                group = g;
    if (!group)
        return nullptr;
    if (group == list->allGroup() && !list->isAllExpanded()) {
        QTest::mouseClick(list->allHeader(), Qt::LeftButton);
        QCoreApplication::processEvents();
    }
    group->scrollToOrder(id);
    QCoreApplication::processEvents();
    PreviewOrderRow* row = group->builtRowFor(id);
    if (!row)
        return nullptr;
    const QRect onScreen(row->mapTo(group->viewport(), QPoint(0, 0)), row->size());
    return group->viewport()->rect().contains(onScreen) ? row : nullptr;
}

} // namespace ferrolyn::test
