/*
 * Turns bill-of-material items into purchase-order lines. bomItemProductIds collects the ids of
 * products that are named only by id; bomItemsIntoLines then takes a product row from the item
 * itself or from a mapping under that same id text, and fills the lines through the notifier.
 */
#include "features/purchase_order/state/bom_item_lines.h"

#include "core/utils/json.h"

namespace ferrolyn {

namespace {

// The item's first selected product, a row or an id; null when it names none.
Json firstSelected(const Json& item)
{
    const auto it = item.find("selected_products");
    if (it == item.end() || !it->is_array() || it->empty())
        return Json();
    return it->front();
}

// A missing key or a value that is not a string gives a null QString. An empty string is returned
// as it is, so callers test isEmpty().
QString nonEmptyText(const Json& item, const char* key)
{
    const auto it = item.find(key);
    return it != item.end() && it->is_string() ? fromStd(it->get<std::string>()) : QString();
}

} // namespace

// Selections that are already full rows are left out, as they need no lookup. Repeated ids stay
// repeated.
QStringList bomItemProductIds(const std::vector<Json>& items)
{
    QStringList ids;
    for (const Json& item : items) {
        const Json selected = firstSelected(item);
        if (!selected.is_null() && !selected.is_object())
            ids.append(jsonToText(selected));
    }
    return ids;
}

void bomItemsIntoLines(PoLinesNotifier& lines, const std::vector<Json>& items, const PoProductRows& productMapping,
                       const PoPartNumberTags& tagMapping)
{
    // Without items the existing lines stay; otherwise they are all replaced.
    if (items.empty())
        return;
    lines.reset();
    const std::optional<PoPartNumberTags> tags(tagMapping);
    int n = 1;
    for (const Json& item : items) {
        if (!item.is_object())
            continue;
        const Json selected = firstSelected(item);
        if (selected.is_null())
            continue;
        ProductRow row = selected.is_object() ? std::make_shared<const Json>(selected)
                                              : productMapping.value(jsonToText(selected));
        if (!row)
            continue;
        // Comes first because the unit options read next belong to the line this call fills.
        lines.setProduct(n, row, tags);
        // The bill's own unit, where the product is sold in it: "4 EA" is four pieces, not four feet.
        if (const QString unit = normalizedUnit(nonEmptyText(item, "qty_unit")); !unit.isEmpty())
            for (const QString& option : lines.lines()[std::size_t(n - 1)].quantityUnitOptions())
                if (option.compare(unit, Qt::CaseInsensitive) == 0)
                    lines.setQuantityUnit(n, option);
        const auto qty = item.find("qty");
        if (qty != item.end())
            if (const std::optional<double> quantity = jsonToNumber(*qty))
                lines.setQuantity(n, quantity);
        // Accepts true or the number 1; a missing value or the text "1" counts as false.
        const Json domestic = item.value("domestic_material_only", Json());
        lines.setDomesticOnly(n, domestic == Json(true) || (domestic.is_number() && domestic.get<double>() == 1));
        if (const QString tag = nonEmptyText(item, "product_tag"); !tag.isEmpty())
            lines.setProductTag(n, tag);
        if (const QString status = nonEmptyText(item, "status"); !status.isEmpty())
            lines.setLineStatus(n, status);
        ++n;
    }
}

} // namespace ferrolyn
