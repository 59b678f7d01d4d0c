#include "ui/desktop/line_items/read_only/order_line_columns.h"

#include <algorithm>
#include <cmath>

namespace ferrolyn {

namespace order_line_columns_detail {

// The editable table's five columns for a width and a window width.
struct EditableColumns {
    double ln, desc, qty, price, ext, extRightInset, qtyGroupLeft;
};

EditableColumns editableColumnsFor(double width, double viewportWidth)
{
    if (!std::isfinite(width) || width <= 0)
        width = 708;
    const bool compact = viewportWidth <= 1300;
    const double fLn = compact ? 0.12 : 0.13;
    const double fDesc = 0.25;
    const double fQty = compact ? 0.18 : 0.20;
    const double fPrice = compact ? 0.17 : (viewportWidth <= 1600 ? 0.24 : 0.15);
    const double fExt = compact ? 0.15 : 0.17;
    const double minDesc = compact ? 265 : 292;
    const double sum = fLn + fDesc + fQty + fPrice + fExt;
    const double proportional = fDesc * width / sum;
    EditableColumns c{};
    if (proportional >= minDesc) {
        c.ln = fLn * width / sum;
        c.desc = proportional;
        c.qty = fQty * width / sum;
        c.price = fPrice * width / sum;
        c.ext = fExt * width / sum;
    } else {
        c.desc = minDesc;
        const double rest = std::max(width - minDesc, 0.0);
        const double others = fLn + fQty + fPrice + fExt;
        c.ln = rest * fLn / others;
        c.qty = rest * fQty / others;
        c.price = rest * fPrice / others;
        c.ext = rest * fExt / others;
    }
    c.extRightInset = compact ? 10 : 22;
    const double qtyLeft = c.ln + c.desc;
    const double k = compact ? 95 : 80;
    c.qtyGroupLeft = qtyLeft + (c.qty - k) / 2;
    return c;
}

} // namespace order_line_columns_detail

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
    const auto e = order_line_columns_detail::editableColumnsFor(width, viewportWidth);
    OrderLineColumns c;
    c.lnLeft = 0;
    c.lnWidth = e.ln;
    c.descLeft = e.ln;
    c.descWidth = e.desc;
    c.qtyLeft = e.ln + e.desc;
    c.qtyWidth = e.qty;
    c.priceLeft = c.qtyLeft + e.qty;
    c.priceWidth = e.price;
    c.extLeft = c.priceLeft + e.price;
    c.extWidth = e.ext;
    c.extRightInset = e.extRightInset;
    c.dateBandLeft = e.qtyGroupLeft;
    return c;
}

} // namespace ferrolyn
