#pragma once
// The typed column boxes a buyer draws over the pages of a bill of materials.
#include <QString>
#include <array>
#include <optional>

namespace ferrolyn {

// The column kinds, in the column order of the extracted grid.
enum class BomBoxType { description, length, lengthUm, partNumber, quantity, quantityUm, steelSpec, grade };

inline constexpr std::array<BomBoxType, 8> kBomBoxTypes{
    BomBoxType::description, BomBoxType::length,     BomBoxType::lengthUm,      BomBoxType::partNumber,
    BomBoxType::quantity,    BomBoxType::quantityUm, BomBoxType::steelSpec, BomBoxType::grade};

struct BomBoxTypeInfo {
    const char* name; // stored form of a box's "type"
    const char* code;
    const char* label;
    const char* tagLabel;
    quint32 strokeColor;
    quint32 fillColor;
    quint32 chipTextColor;
    int chipMinWidth;
    quint32 hoverColor;
    quint32 chipColor() const { return strokeColor; }
};

const BomBoxTypeInfo& bomBoxTypeInfo(BomBoxType type);
// The type stored under `name`; none for any other text.
std::optional<BomBoxType> bomBoxTypeFromName(const QString& name);

// A rectangle in fractions of the displayed page, origin top-left, y downward.
struct NormalizedRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
    // Moved and cut so that it lies inside the page.
    NormalizedRect clamp() const;
    friend bool operator==(const NormalizedRect&, const NormalizedRect&) = default;
};

struct BomBox {
    QString id;
    BomBoxType type = BomBoxType::description;
    NormalizedRect rect;
    int pageIndex = 0;
    BomBox copyWith(const NormalizedRect& newRect) const { return {id, type, newRect, pageIndex}; }
    friend bool operator==(const BomBox&, const BomBox&) = default;
};

} // namespace ferrolyn
