#pragma once

// The priced items of a bill of materials written into a mode's lines.

#include "features/purchase_order/state/po_lines_state.h"

#include <QStringList>

#include <vector>

namespace ferrolyn {

// The product ids (as text) the items name by id rather than by a row, for
// the product mapping `bomItemsIntoLines` reads.
QStringList bomItemProductIds(const std::vector<Json>& items);

// Resets `lines` and writes one line per item that carries a product, numbered
// from 1 without gaps in the items' order: the product ("selected_products":
// its first element, a row or an id of `productMapping`), the quantity
// ("qty", a number or numeric text, in the item's "qty_unit" where the product
// is sold in it), the domestic flag ("domestic_material_only"
// true or 1), the item's own "product_tag" over the remembered one, and its
// "status". No items leave the lines as they were.
void bomItemsIntoLines(PoLinesNotifier& lines, const std::vector<Json>& items, const PoProductRows& productMapping,
                       const PoPartNumberTags& tagMapping);

} // namespace ferrolyn
