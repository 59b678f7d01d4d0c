#pragma once

// Horizontal geometry of the lines table: the header row, every line row and
// the product search share it. Values are base units from the row area's left.

namespace ferrolyn {

struct CreatePoColumns {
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
    double extRightInset = 22;
    // The window is at most 1300 wide.
    bool compact = false;

    // `width` that is not a finite positive number counts as 708; a window
    // width of 0 or less means none was given (wide).
    static CreatePoColumns forWidth(double width, double viewportWidth = 0);

    // Left edge of the quantity field and its unit picker.
    double qtyGroupLeft() const { return qtyLeft + (qtyWidth - (compact ? 95.0 : 80.0)) / 2.0; }
    double totalWidth() const { return extLeft + extWidth; }

    bool operator==(const CreatePoColumns&) const = default;
};

// forWidth(708) without a window width.
const CreatePoColumns& nominalCreatePoColumns();

} // namespace ferrolyn
