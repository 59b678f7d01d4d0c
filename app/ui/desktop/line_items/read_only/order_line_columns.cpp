/*
 * Computes where each column of an order line starts and how wide it is, either from fixed
 * proportions or by copying the editable table's columns.
 */
#include "ui/desktop/line_items/read_only/order_line_columns.h"

#include "ui/desktop/line_items/create_po_columns.h"


namespace ferrolyn {


// The columns join without gaps and add up to 760. A width of 1140 gives s = 1.5, so qtyLeft is
// 540; extRightInset stays 24 at any width.
OrderLineColumns OrderLineColumns::forWidth(double width)
{
    const double s = width / 760.0;
    OrderLineColumns c;
    c.lnLeft = 0;
    c.lnWidth = 90 * s;
    c.descLeft = 90 * s;
    c.descWidth = 270 * s;
    c.qtyLeft = 360 * s;
    c.qtyWidth = 130 * s;
    c.priceLeft = 490 * s;
    c.priceWidth = 130 * s;
    c.extLeft = 620 * s;
    c.extWidth = 140 * s;
    c.extRightInset = 24;
    c.dateBandLeft = c.qtyLeft;
    return c;
}

OrderLineColumns OrderLineColumns::forOrderManagement(double width, double viewportWidth)
{
    const CreatePoColumns e = CreatePoColumns::forWidth(width, viewportWidth);
    OrderLineColumns c;
    c.lnLeft = e.lnLeft;
    c.lnWidth = e.lnWidth;
    c.descLeft = e.descLeft;
    c.descWidth = e.descWidth;
    c.qtyLeft = e.qtyLeft;
    c.qtyWidth = e.qtyWidth;
    c.priceLeft = e.priceLeft;
    c.priceWidth = e.priceWidth;
    c.extLeft = e.extLeft;
    c.extWidth = e.extWidth;
    c.extRightInset = e.extRightInset;
    // Here the band starts at the quantity group, not at qtyLeft.
    c.dateBandLeft = e.qtyGroupLeft();
    return c;
}

} // namespace ferrolyn
