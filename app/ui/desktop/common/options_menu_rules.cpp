/*
 * Supplies four fixed menu looks and the rule for the panel's width. Each look is built on its
 * first call and handed out by const reference, so its callers share one unchanging instance.
 */
#include "ui/desktop/common/options_menu_rules.h"

namespace ferrolyn {

namespace {
// The top byte is alpha, which `fromRgba` keeps: 0x47 gives a fill about 28% opaque.
QColor argb(unsigned v) { return QColor::fromRgba(v); }
} // namespace

const StandardMenuStyle& StandardMenuStyle::sortPill()
{
    // The values follow the field order of `StandardMenuStyle`, so reordering its fields means
    // reordering the four lists here.
    static const StandardMenuStyle s{argb(0xFF9C9DA5), argb(0xFFE0E0E0), argb(0xFF191A20), argb(0xFF191A20),
                                     8, 4, 20, 2, 30.2, 6, 500, 500, true};
    return s;
}

const StandardMenuStyle& StandardMenuStyle::companyType()
{
    static const StandardMenuStyle s{argb(0xFF9C9DA5), argb(0xFFE0E0E0), argb(0xFF191A20), argb(0xFF191A20),
                                     8, 4, 20, 8, 30, 6, 500, 700, false};
    return s;
}

const StandardMenuStyle& StandardMenuStyle::unitDropdown()
{
    static const StandardMenuStyle s{argb(0x4780828C), argb(0x33FFFFFF), argb(0x99FFFFFF), argb(0xFFFFFFFF),
                                     6, 4, 22.4, 1, 30.2, 5, 400, 700, true};
    return s;
}

const StandardMenuStyle& StandardMenuStyle::paymentMethod()
{
    static const StandardMenuStyle s{argb(0xB371737F), argb(0xFFC3C4CA), argb(0xB3FFFFFF), argb(0xFF0F0F14),
                                     10, 8, 22.7, 3, 41, 6.8, 400, 700, false};
    return s;
}

double standardMenuWidth(double width, std::optional<double> minWidth, std::optional<double> maxWidth,
                         double widestRow)
{
    if (!minWidth)
        return width;
    double w = std::max(widestRow, *minWidth);
    // With a widest row of 150, a minimum of 120 and a maximum of 100, the cap is max(100, 120) =
    // 120: the minimum wins.
    if (maxWidth)
        w = std::min(w, std::max(*maxWidth, *minWidth));
    return w;
}

} // namespace ferrolyn
