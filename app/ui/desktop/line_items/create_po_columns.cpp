/*
 * Splits the width of the lines table into five adjoining columns by weight, with a minimum for
 * the description, so that users of the same widths line up.
 */
#include "ui/desktop/line_items/create_po_columns.h"

#include <algorithm>
#include <cmath>

namespace ferrolyn {

CreatePoColumns CreatePoColumns::forWidth(double width, double viewportWidth)
{
    if (!std::isfinite(width) || width <= 0)
        width = 708;
    const bool hasViewport = std::isfinite(viewportWidth) && viewportWidth > 0;
    const bool compact = hasViewport && viewportWidth <= 1300;
    const double a = compact ? 0.12 : 0.13;
    const double b = compact ? 0.18 : 0.20;
    // The price weight is largest for windows above 1300 and up to 1600 wide; without a window
    // width it is 0.15.
    const double c = compact ? 0.17 : (hasViewport && viewportWidth <= 1600 ? 0.24 : 0.15);
    const double d = compact ? 0.15 : 0.17;
    const double descWeight = 0.25;
    const double minDesc = compact ? 265 : 292;
    const double f = a + descWeight + b + c + d;
    const double proportional = descWeight * width / f;

    CreatePoColumns cols;
    cols.compact = compact;
    cols.extRightInset = compact ? 10 : 22;
    if (proportional >= minDesc) {
        cols.descWidth = proportional;
        cols.lnWidth = a * width / f;
        cols.qtyWidth = b * width / f;
        cols.priceWidth = c * width / f;
        cols.extWidth = d * width / f;
    } else {
        // The description keeps its minimum and the others share what is left. For 708 without a
        // window width, 0.25 * 708 / 0.90 is about 197, below 292, so 416 is shared by 0.65: 83.2,
        // 128, 96 and 108.8. Below the minimum the others shrink to 0 and the total exceeds the
        // width.
        cols.descWidth = minDesc;
        const double rest = std::max(width - minDesc, 0.0);
        const double others = a + b + c + d;
        cols.lnWidth = a * rest / others;
        cols.qtyWidth = b * rest / others;
        cols.priceWidth = c * rest / others;
        cols.extWidth = d * rest / others;
    }
    cols.lnLeft = 0;
    cols.descLeft = cols.lnWidth;
    cols.qtyLeft = cols.descLeft + cols.descWidth;
    cols.priceLeft = cols.qtyLeft + cols.qtyWidth;
    cols.extLeft = cols.priceLeft + cols.priceWidth;
    return cols;
}

const CreatePoColumns& nominalCreatePoColumns()
{
    static const CreatePoColumns nominal = CreatePoColumns::forWidth(708);
    return nominal;
}

} // namespace ferrolyn
