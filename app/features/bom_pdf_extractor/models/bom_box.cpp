/*
 * Holds the fixed table of names, labels and colours for the column box types, looks types up in
 * both directions, and fits drawn rectangles to the page.
 */
#include "features/bom_pdf_extractor/models/bom_box.h"

#include <algorithm>

namespace ferrolyn {

namespace {
constexpr quint32 kWhite = 0xFFFFFFFF;
constexpr quint32 kBlack = 0xFF000000;

// Indexed by the enum's numeric value, so the rows must stay in the order of BomBoxType. The first
// text is the stored name: steelSpec is stored as "specification".
constexpr std::array<BomBoxTypeInfo, 8> kInfo{{
    {"description", "DESC", "Description", "DESC", 0xFF3A86FF, 0x333A86FF, kWhite, 70, 0xFF9CC3FF},
    {"length", "LENGTH", "Length", "LEN", 0xFF0A9396, 0x330A9396, kWhite, 90, 0xFF84C9CB},
    {"lengthUm", "LENGTH UM", "Length UM", "L UM", 0xFF94D2BD, 0x3394D2BD, kBlack, 117, 0xFFC9E9DE},
    {"partNumber", "PART#", "Part Number", "PART", 0xFF3947B4, 0x6694A8D2, kWhite, 82, 0xFF7686FF},
    {"quantity", "QTY", "Qty", "QTY", 0xFFFF006E, 0x33FF006E, kWhite, 70, 0xFFFF80B6},
    {"quantityUm", "QTY UM", "Quantity UM", "Q UM", 0xFF8338EC, 0x338338EC, kWhite, 90, 0xFFC19BF5},
    {"specification", "SPEC", "Specification", "SPEC", 0xFFFB5607, 0x33FB5607, kWhite, 72, 0xFFFDAA83},
    {"grade", "GRADE", "Grade", "GR", 0xFFFFBE0B, 0x33FFBE0B, kBlack, 88, 0xFFFFDF85},
}};
} // namespace

const BomBoxTypeInfo& bomBoxTypeInfo(BomBoxType type)
{
    return kInfo[static_cast<std::size_t>(type)];
}

// The match is exact and case-sensitive: "length" is found, "Length" is not.
std::optional<BomBoxType> bomBoxTypeFromName(const QString& name)
{
    for (const BomBoxType t : kBomBoxTypes) {
        if (name == QLatin1String(bomBoxTypeInfo(t).name))
            return t;
    }
    return std::nullopt;
}

// The origin is clamped first, and the size is then limited to what is left. With x 0.9 and width
// 0.3 the width becomes 0.1; with x -0.2 and width 0.5 the box moves to 0 and keeps its full
// width.
NormalizedRect NormalizedRect::clamp() const
{
    const double cx = std::clamp(x, 0.0, 1.0);
    const double cy = std::clamp(y, 0.0, 1.0);
    return {cx, cy, std::clamp(width, 0.0, 1.0 - cx), std::clamp(height, 0.0, 1.0 - cy)};
}

} // namespace ferrolyn
