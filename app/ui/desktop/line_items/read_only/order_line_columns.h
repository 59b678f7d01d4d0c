#pragma once

// Column geometry of the read-only order lines, in base units.

namespace ferrolyn {

struct OrderLineColumns {
    double lnLeft = 0;
    double lnWidth = 0;
    double descLeft = 0;
    double descWidth = 0;
    double qtyLeft = 0;
    double qtyWidth = 0;
    double priceLeft = 0;
    double priceWidth = 0;
    double extLeft = 0;
    double extWidth = 0;
    double extRightInset = 24;
    double dateBandLeft = 0;

    // A 760-unit layout scaled to `width`.
    static OrderLineColumns forWidth(double width);
    // The editable lines table's geometry, so that both tables align.
    static OrderLineColumns forOrderManagement(double width, double viewportWidth);

    double rowWidth() const { return extLeft + extWidth; }
    bool operator==(const OrderLineColumns&) const = default;
};

} // namespace ferrolyn
