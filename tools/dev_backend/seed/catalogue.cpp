// The seed product catalogue: every row is built from the standard shape
// tables (designations and weights per foot as the mills publish them), with
// descriptions in the forms that mills and service centres write.

#include "seed/seed_data.h"

#include "features/bom_pdf_extractor/services/parse_steel.h"

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

namespace ferrolyn::devbackend {

namespace {

// A strip of plate one foot wide and one inch thick has 12 square inches of section, and 12 *
// 3.4028 is 40.83, so this and the plate constant below describe the same steel and should change
// together.
constexpr double kSteelLbPerCubicInchFt = 3.4028; // lb per foot of one square inch of steel
constexpr double kPlateLbPerSqFtInch = 40.84;     // lb per square foot per inch of thickness
constexpr double kPi = 3.14159265358979;

// A small, fast generator whose sequence is the same on every platform.
class Rng {
public:
    // The multiply and add spread neighbouring seeds far apart and give seed 0 a non-zero state.
    // Unsigned overflow wraps by definition, which the whole generator relies on.
    explicit Rng(std::uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    // This is the SplitMix64 step: advance the state by a fixed odd constant, then scramble a copy
    // of it. Each call moves the state once, so the number and order of draws decide every later
    // value.
    std::uint64_t next()
    {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. n must be above zero, since the modulo would otherwise divide by zero. The
    // standard library's distributions may differ between implementations, so using one here could
    // change the seeded rows.
    int below(int n) { return int(next() % std::uint64_t(n)); }
    // Keeps the top 53 bits, as many as a double holds exactly, and scales them to a value from 0
    // up to but not including 1.
    double unit() { return double(next() >> 11) / double(1ull << 53); }
    double between(double lo, double hi) { return lo + (hi - lo) * unit(); }

private:
    std::uint64_t m_state;
};

// Halves round away from zero: 0.125 becomes 12.5, then 13, then 0.13. Used for weights and money
// amounts.
double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// Four decimals suit a price per pound: a hundredweight price with two decimals divided by 100
// still fits without loss.
double round4(double v)
{
    return std::round(v * 10000.0) / 10000.0;
}

// A size as mills write it ("1-1/2") with its value in inches.
struct Size {
    const char* text;
    double value;
};

constexpr Size kEighth{"1/8", 0.125};
constexpr Size k3_16{"3/16", 0.1875};
constexpr Size kQuarter{"1/4", 0.25};
constexpr Size k5_16{"5/16", 0.3125};
constexpr Size k3_8{"3/8", 0.375};
constexpr Size kHalf{"1/2", 0.5};
constexpr Size k5_8{"5/8", 0.625};
constexpr Size k3_4{"3/4", 0.75};
constexpr Size k7_8{"7/8", 0.875};
constexpr Size kOne{"1", 1.0};

// Six significant digits without trailing zeros: 20 gives "20" and 12.25 gives "12.25".
// Designations, dimensions and lengths go through here, so a change shows in search keys as well
// as descriptions.
QString num(double v)
{
    return QString::number(v, 'g', 6);
}

enum class Family { wideFlange, hssSquare, hssRect, angle, channel, plate, flatBar, roundBar, pipe, sheet };

// The text becomes the row's Product_Category. A new family needs a case here, or its rows get an
// empty category.
const char* familyName(Family f)
{
    switch (f) {
    case Family::wideFlange: return "Wide Flange Beam";
    case Family::hssSquare: return "HSS Square";
    case Family::hssRect: return "HSS Rectangular";
    case Family::angle: return "Angle";
    case Family::channel: return "Channel";
    case Family::plate: return "Plate";
    case Family::flatBar: return "Flat Bar";
    case Family::roundBar: return "Round Bar";
    case Family::pipe: return "Pipe";
    case Family::sheet: return "Sheet";
    }
    return "";
}

// One distinct product of the pool, before the seed picks prices and wording.
struct Item {
    explicit Item(Family f) : family(f) {}
    // Decides how many entries describe() expects in sizes: three for HSS, angle, plate and sheet,
    // two for wide flange, channel and flat bar, one for round bar and pipe. It indexes them
    // without checking.
    Family family;
    QString designation;  // "W8X18", "HSS4X4X1/4", "PL1/2" ...
    QString shapeWords;   // every word the parser may give as the shape
    QString dims;         // the dimensions as the parser writes them
    QStringList sizes;    // the size texts in order ("4", "4", "1/4")
    QString grade;
    QString finish;       // "", "GALV", "HR", "CR"
    // A value above zero is also the test for a linear product, which decides the length, bundle
    // and unit fields of the row.
    double lengthFt = 0;  // stock length; 0 for plate and sheet
    double widthIn = 0;   // plate and sheet
    double lengthIn = 0;  // plate and sheet
    // For plate and sheet this is the weight of one foot of length at the full width, not of a
    // square foot.
    double weightPerFt = 0;
    // Set by addLinear for products with a stock length, and directly in buildPool for plate and
    // sheet.
    double weightPerPiece = 0;
    // addLinear raises this for finished stock; makeRow later applies the random spread.
    double cwtBase = 0;   // list price per hundredweight before the seed's spread
    QString extra;        // pipe schedule, sheet gauge text ...
};

// --- Standard shape tables ---------------------------------------------------

// W shapes by nominal depth, nominal weights in lb/ft.
struct WSeries {
    int depth;
    std::vector<double> weights;
};

// The table is built on the first call and shared afterwards. Its order matters, as do the orders
// of the other tables: the pool follows them, and the pool position decides both the catalogue
// order and which products a given seed selects.
const std::vector<WSeries>& wShapes()
{
    static const std::vector<WSeries> table{
        {4, {13}},
        {5, {16, 19}},
        {6, {9, 12, 15, 16, 20, 25}},
        {8, {10, 13, 15, 18, 21, 24, 28, 31, 35, 40, 48, 58, 67}},
        {10, {12, 15, 17, 19, 22, 26, 30, 33, 39, 45, 49, 54, 60, 68, 77, 88, 100, 112}},
        {12, {14, 16, 19, 22, 26, 30, 35, 40, 45, 50, 53, 58, 65, 72, 79, 87, 96, 106, 120, 136}},
        {14, {22, 26, 30, 34, 38, 43, 48, 53, 61, 68, 74, 82, 90, 99, 109, 120, 132, 145, 159, 176, 193, 211, 233}},
        {16, {26, 31, 36, 40, 45, 50, 57, 67, 77, 89, 100}},
        {18, {35, 40, 46, 50, 55, 60, 65, 71, 76, 86, 97, 106, 119}},
        {21, {44, 48, 50, 55, 57, 62, 68, 73, 83, 93, 101, 111, 122, 132, 147}},
        {24, {55, 62, 68, 76, 84, 94, 103, 104, 117, 131, 146, 162, 176}},
        {27, {84, 94, 102, 114, 129, 146, 161, 178}},
        {30, {90, 99, 108, 116, 124, 132, 148, 173, 191, 211}},
        {33, {118, 130, 141, 152, 169, 201, 221, 241}},
        {36, {135, 150, 160, 170, 182, 194, 210, 231, 232, 247, 256, 262, 282, 302, 330, 361}},
    };
    return table;
}

// American standard (C) and miscellaneous (MC) channels: depth and lb/ft.
struct ChannelSize {
    bool mc;
    int depth;
    double weight;
};

const std::vector<ChannelSize>& channels()
{
    static const std::vector<ChannelSize> table{
        {false, 3, 4.1},   {false, 3, 5},     {false, 3, 6},     {false, 4, 5.4},   {false, 4, 7.25},
        {false, 5, 6.7},   {false, 5, 9},     {false, 6, 8.2},   {false, 6, 10.5},  {false, 6, 13},
        {false, 7, 9.8},   {false, 7, 12.25}, {false, 7, 14.75}, {false, 8, 11.5},  {false, 8, 13.75},
        {false, 8, 18.75}, {false, 9, 13.4},  {false, 9, 15},    {false, 9, 20},    {false, 10, 15.3},
        {false, 10, 20},   {false, 10, 25},   {false, 10, 30},   {false, 12, 20.7}, {false, 12, 25},
        {false, 12, 30},   {false, 15, 33.9}, {false, 15, 40},   {false, 15, 50},   {true, 6, 12},
        {true, 6, 15.3},   {true, 6, 16.3},   {true, 6, 18},     {true, 8, 8.5},    {true, 8, 18.7},
        {true, 8, 20},     {true, 8, 21.4},   {true, 8, 22.8},   {true, 10, 8.4},   {true, 10, 22},
        {true, 10, 25},    {true, 10, 28.5},  {true, 12, 10.6},  {true, 12, 31},    {true, 12, 35},
        {true, 12, 45},    {true, 12, 50},    {true, 13, 31.8},  {true, 13, 50},    {true, 18, 42.7},
        {true, 18, 58},
    };
    return table;
}

// Outside sizes of square and rectangular tube.
const std::vector<Size>& hssSides()
{
    static const std::vector<Size> table{
        {"1-1/2", 1.5}, {"2", 2},   {"2-1/2", 2.5}, {"3", 3}, {"3-1/2", 3.5}, {"4", 4},   {"4-1/2", 4.5},
        {"5", 5},       {"5-1/2", 5.5}, {"6", 6},   {"7", 7}, {"8", 8},       {"10", 10}, {"12", 12},
    };
    return table;
}

// The same wall list serves square and rectangular tube; hssWallFits then drops the walls that do
// not suit a size.
const std::vector<Size>& hssWalls()
{
    static const std::vector<Size> table{kEighth, k3_16, kQuarter, k5_16, k3_8, kHalf, k5_8};
    return table;
}

// A tube wall that the mills roll for this size.
bool hssWallFits(double small, double large, double wall)
{
    return wall <= small / 4.0 + 1e-9 && wall >= large / 40.0 - 1e-9 && !(large >= 8 && wall < 0.1875);
}

// The larger side comes first in each pair. buildPool counts on this when it passes the second as
// the small side and the first as the large one.
const std::vector<std::pair<Size, Size>>& hssRects()
{
    static const std::vector<std::pair<Size, Size>> table{
        {{"3", 3}, {"2", 2}},   {{"4", 4}, {"2", 2}},   {{"4", 4}, {"3", 3}},   {{"5", 5}, {"2", 2}},
        {{"5", 5}, {"3", 3}},   {{"6", 6}, {"2", 2}},   {{"6", 6}, {"3", 3}},   {{"6", 6}, {"4", 4}},
        {{"7", 7}, {"5", 5}},   {{"8", 8}, {"2", 2}},   {{"8", 8}, {"3", 3}},   {{"8", 8}, {"4", 4}},
        {{"8", 8}, {"6", 6}},   {{"10", 10}, {"4", 4}}, {{"10", 10}, {"6", 6}}, {{"12", 12}, {"4", 4}},
        {{"12", 12}, {"6", 6}}, {{"12", 12}, {"8", 8}},
    };
    return table;
}

// Angle legs and the thicknesses rolled for them.
struct AngleSize {
    Size legA;
    Size legB;
    std::vector<Size> thicknesses;
};

const std::vector<AngleSize>& angles()
{
    static const std::vector<AngleSize> table{
        {{"1", 1}, {"1", 1}, {kEighth, k3_16, kQuarter}},
        {{"1-1/4", 1.25}, {"1-1/4", 1.25}, {kEighth, k3_16, kQuarter}},
        {{"1-1/2", 1.5}, {"1-1/2", 1.5}, {kEighth, k3_16, kQuarter}},
        {{"1-3/4", 1.75}, {"1-3/4", 1.75}, {kEighth, k3_16, kQuarter}},
        {{"2", 2}, {"2", 2}, {kEighth, k3_16, kQuarter, k5_16, k3_8}},
        {{"2-1/2", 2.5}, {"2-1/2", 2.5}, {k3_16, kQuarter, k5_16, k3_8, kHalf}},
        {{"3", 3}, {"3", 3}, {k3_16, kQuarter, k5_16, k3_8, kHalf}},
        {{"3", 3}, {"2", 2}, {k3_16, kQuarter, k5_16, k3_8, kHalf}},
        {{"3-1/2", 3.5}, {"3-1/2", 3.5}, {kQuarter, k5_16, k3_8, kHalf}},
        {{"4", 4}, {"4", 4}, {kQuarter, k5_16, k3_8, kHalf, k5_8, k3_4}},
        {{"4", 4}, {"3", 3}, {kQuarter, k5_16, k3_8, kHalf}},
        {{"5", 5}, {"3", 3}, {kQuarter, k5_16, k3_8, kHalf}},
        {{"5", 5}, {"5", 5}, {k5_16, k3_8, kHalf, k5_8, k3_4}},
        {{"6", 6}, {"4", 4}, {k5_16, k3_8, kHalf, k5_8, k3_4}},
        {{"6", 6}, {"6", 6}, {k5_16, k3_8, kHalf, k5_8, k3_4, kOne}},
        {{"8", 8}, {"8", 8}, {kHalf, k5_8, k3_4, kOne}},
    };
    return table;
}

// Nominal pipe sizes: outside diameter and the walls of STD, XS and XXS.
struct PipeSize {
    // The nominal size is a name, not a measurement: size 2 has an outside diameter of 2.375.
    // Weights must use od, while descriptions and keys use this text.
    Size nps;
    double od;
    double std;
    double xs;
    double xxs; // 0 when not made
};

const std::vector<PipeSize>& pipes()
{
    static const std::vector<PipeSize> table{
        {{"1/2", 0.5}, 0.840, 0.109, 0.147, 0.294},   {{"3/4", 0.75}, 1.050, 0.113, 0.154, 0.308},
        {{"1", 1}, 1.315, 0.133, 0.179, 0.358},       {{"1-1/4", 1.25}, 1.660, 0.140, 0.191, 0.382},
        {{"1-1/2", 1.5}, 1.900, 0.145, 0.200, 0.400}, {{"2", 2}, 2.375, 0.154, 0.218, 0.436},
        {{"2-1/2", 2.5}, 2.875, 0.203, 0.276, 0.552}, {{"3", 3}, 3.500, 0.216, 0.300, 0.600},
        {{"3-1/2", 3.5}, 4.000, 0.226, 0.318, 0},     {{"4", 4}, 4.500, 0.237, 0.337, 0.674},
        {{"5", 5}, 5.563, 0.258, 0.375, 0.750},       {{"6", 6}, 6.625, 0.280, 0.432, 0.864},
        {{"8", 8}, 8.625, 0.322, 0.500, 0.875},       {{"10", 10}, 10.750, 0.365, 0.500, 0},
        {{"12", 12}, 12.750, 0.375, 0.500, 0},
    };
    return table;
}

const std::vector<Size>& plateThicknesses()
{
    static const std::vector<Size> table{
        k3_16, kQuarter, k5_16, k3_8, kHalf, k5_8, k3_4, k7_8, kOne, {"1-1/4", 1.25}, {"1-1/2", 1.5},
        {"1-3/4", 1.75}, {"2", 2}, {"2-1/2", 2.5}, {"3", 3},
    };
    return table;
}

// Width first, then length, both in inches.
const std::vector<std::pair<int, int>>& plateSizes()
{
    static const std::vector<std::pair<int, int>> table{{48, 96}, {48, 120}, {60, 120}, {72, 144}, {96, 240}, {96, 288}};
    return table;
}

const std::vector<Size>& flatWidths()
{
    static const std::vector<Size> table{
        {"1", 1}, {"1-1/4", 1.25}, {"1-1/2", 1.5}, {"2", 2}, {"2-1/2", 2.5}, {"3", 3}, {"4", 4}, {"5", 5}, {"6", 6}, {"8", 8},
    };
    return table;
}

// Thicknesses are combined with all widths, and buildPool leaves out those that are not thinner
// than the bar is wide.
const std::vector<Size>& flatThicknesses()
{
    static const std::vector<Size> table{kEighth, k3_16, kQuarter, k3_8, kHalf, k5_8, k3_4, kOne};
    return table;
}

const std::vector<Size>& roundDiameters()
{
    static const std::vector<Size> table{
        kQuarter, k3_8, kHalf, k5_8, k3_4, k7_8, kOne, {"1-1/8", 1.125}, {"1-1/4", 1.25}, {"1-1/2", 1.5},
        {"1-3/4", 1.75}, {"2", 2}, {"2-1/4", 2.25}, {"2-1/2", 2.5}, {"3", 3}, {"3-1/2", 3.5}, {"4", 4},
        {"5", 5}, {"6", 6},
    };
    return table;
}

// --- The pool of distinct products ---------------------------------------------

double hssWeight(double b, double h, double t)
{
    const double area = 2 * t * (b + h - 2 * t) - (4 - kPi) * 3 * t * t;
    return round2(kSteelLbPerCubicInchFt * area);
}

// Adds one pool entry for every mix of finish, grade and length, with length varying fastest. The
// item must already carry its weight per foot and base price. HSS, with four lengths, two grades
// and two finishes, gives 16 entries per size.
void addLinear(std::vector<Item>& pool, Item item, std::initializer_list<double> lengths,
               std::initializer_list<const char*> grades, std::initializer_list<const char*> finishes = {""})
{
    for (const char* finish : finishes) {
        for (const char* grade : grades) {
            for (double length : lengths) {
                // Each entry starts from the untouched item, so the finish surcharge below is
                // applied once and does not build up over the loop.
                Item copy = item;
                copy.grade = QString::fromLatin1(grade);
                copy.finish = QString::fromLatin1(finish);
                copy.lengthFt = length;
                // Works from the weight per foot as already rounded, so the two figures in a row
                // agree: 12.21 lb/ft at 20 ft is 244.2 lb.
                copy.weightPerPiece = round2(copy.weightPerFt * length);
                // A finished piece costs 35 percent more per hundredweight: a base of 68 becomes
                // 91.8. The default finish list holds one empty string, which gives plain stock at
                // the base price.
                if (!copy.finish.isEmpty())
                    copy.cwtBase *= 1.35;
                pool.push_back(std::move(copy));
            }
        }
    }
}

// Uses no random numbers, so the pool is the same for every seed. The order of the blocks below is
// the catalogue order, and inserting a product shifts the positions of those after it, which
// changes what a seed picks.
std::vector<Item> buildPool()
{
    std::vector<Item> pool;
    // Only a capacity hint that saves reallocations; the pool may hold fewer or more.
    pool.reserve(9000);

    for (const auto& series : wShapes()) {
        for (double weight : series.weights) {
            Item item(Family::wideFlange);
            item.designation = QStringLiteral("W%1X%2").arg(series.depth).arg(num(weight));
            item.shapeWords = QStringLiteral("W BEAM WIDE FLANGE");
            item.dims = QStringLiteral("%1 X %2").arg(series.depth).arg(num(weight));
            item.sizes = {QString::number(series.depth), num(weight)};
            // The second number of a W designation is its weight in lb/ft, so no area formula is
            // needed.
            item.weightPerFt = weight;
            item.cwtBase = 52;
            addLinear(pool, item, {20, 25, 30, 35, 40, 45, 50}, {"A992"});
        }
    }

    const auto& sides = hssSides();
    for (const auto& side : sides) {
        for (const auto& wall : hssWalls()) {
            if (!hssWallFits(side.value, side.value, wall.value))
                continue;
            Item item(Family::hssSquare);
            // Both places marked %1 receive the side, so two arguments fill three dimensions.
            item.designation = QStringLiteral("HSS%1X%1X%2").arg(QLatin1String(side.text), QLatin1String(wall.text));
            item.shapeWords = QStringLiteral("HSS SQ SQUARE TUBE TUBING");
            item.dims = QStringLiteral("%1 X %1 X %2").arg(QLatin1String(side.text), QLatin1String(wall.text));
            item.sizes = {side.text, side.text, wall.text};
            item.weightPerFt = hssWeight(side.value, side.value, wall.value);
            item.cwtBase = 68;
            addLinear(pool, item, {20, 24, 40, 48}, {"A500B", "A500C"}, {"", "GALV"});
        }
    }
    for (const auto& [h, b] : hssRects()) {
        for (const auto& wall : hssWalls()) {
            // The pair is unpacked as height and width, while the check wants the smaller side
            // first, hence b before h.
            if (!hssWallFits(b.value, h.value, wall.value))
                continue;
            Item item(Family::hssRect);
            item.designation = QStringLiteral("HSS%1X%2X%3")
                                   .arg(QLatin1String(h.text), QLatin1String(b.text), QLatin1String(wall.text));
            item.shapeWords = QStringLiteral("HSS REC RECT RECTANGULAR TUBE TUBING");
            item.dims = QStringLiteral("%1 X %2 X %3").arg(QLatin1String(h.text), QLatin1String(b.text),
                                                           QLatin1String(wall.text));
            item.sizes = {h.text, b.text, wall.text};
            item.weightPerFt = hssWeight(h.value, b.value, wall.value);
            item.cwtBase = 68;
            addLinear(pool, item, {20, 24, 40, 48}, {"A500B", "A500C"}, {"", "GALV"});
        }
    }

    for (const auto& a : angles()) {
        for (const auto& t : a.thicknesses) {
            Item item(Family::angle);
            item.designation = QStringLiteral("L%1X%2X%3")
                                   .arg(QLatin1String(a.legA.text), QLatin1String(a.legB.text), QLatin1String(t.text));
            item.shapeWords = QStringLiteral("ANGLE L");
            item.dims = QStringLiteral("%1 X %2 X %3").arg(QLatin1String(a.legA.text), QLatin1String(a.legB.text),
                                                           QLatin1String(t.text));
            item.sizes = {a.legA.text, a.legB.text, t.text};
            // The two legs share the square at the heel, so t is taken off once. For 4 x 4 x 1/4:
            // 0.25 * 7.75 * 3.4028 = 6.59 lb/ft.
            item.weightPerFt = round2(kSteelLbPerCubicInchFt * t.value * (a.legA.value + a.legB.value - t.value));
            item.cwtBase = 60;
            addLinear(pool, item, {20, 40}, {"A36", "A572-50"}, {"", "GALV"});
        }
    }

    for (const auto& c : channels()) {
        Item item(Family::channel);
        const QString prefix = c.mc ? QStringLiteral("MC") : QStringLiteral("C");
        item.designation = QStringLiteral("%1%2X%3").arg(prefix).arg(c.depth).arg(num(c.weight));
        item.shapeWords = c.mc ? QStringLiteral("CHANNEL MC") : QStringLiteral("CHANNEL C");
        item.dims = QStringLiteral("%1 X %2").arg(c.depth).arg(num(c.weight));
        item.sizes = {QString::number(c.depth), num(c.weight)};
        // As with W shapes, the weight is read from the table and is part of the designation.
        item.weightPerFt = c.weight;
        item.cwtBase = 62;
        addLinear(pool, item, {20, 40}, {"A36", "A572-50"}, {"", "GALV"});
    }

    for (const auto& t : plateThicknesses()) {
        for (const auto& [w, l] : plateSizes()) {
            for (const char* grade : {"A36", "A572-50"}) {
                // Plate has no stock length, so it does not go through addLinear; grade, sizes and
                // both weights are set here and lengthFt stays 0.
                Item item(Family::plate);
                item.designation = QStringLiteral("PL%1").arg(QLatin1String(t.text));
                item.shapeWords = QStringLiteral("PLATE PL");
                item.dims = QStringLiteral("%1 X %2").arg(QLatin1String(t.text)).arg(w);
                item.sizes = {t.text, QString::number(w), QString::number(l)};
                item.grade = QString::fromLatin1(grade);
                item.widthIn = w;
                item.lengthIn = l;
                // Inches of width over 12 give feet: a 1/2 plate 48 wide weighs 40.84 * 0.5 * 4 =
                // 81.68 lb per foot of length.
                item.weightPerFt = round2(kPlateLbPerSqFtInch * t.value * w / 12.0);
                // Square inches over 144 give square feet: 48 x 96 is 32 square feet, so the 1/2
                // plate weighs 653.44 lb. It is computed from the sizes rather than from the
                // rounded weight per foot.
                item.weightPerPiece = round2(kPlateLbPerSqFtInch * t.value * w * l / 144.0);
                item.cwtBase = 58;
                pool.push_back(std::move(item));
            }
        }
    }

    for (const auto& w : flatWidths()) {
        for (const auto& t : flatThicknesses()) {
            // Drops the 1 x 1 pair, which would be a square bar and not a flat.
            if (t.value >= w.value)
                continue;
            Item item(Family::flatBar);
            // Flat bar is written thickness first, here and in dims and sizes; describe() relies
            // on that order.
            item.designation = QStringLiteral("FB%1X%2").arg(QLatin1String(t.text), QLatin1String(w.text));
            item.shapeWords = QStringLiteral("FLAT BAR");
            item.dims = QStringLiteral("%1 X %2").arg(QLatin1String(t.text), QLatin1String(w.text));
            item.sizes = {t.text, w.text};
            item.weightPerFt = round2(kSteelLbPerCubicInchFt * w.value * t.value);
            item.cwtBase = 64;
            addLinear(pool, item, {20}, {"A36"}, {"", "GALV"});
        }
    }

    for (const auto& d : roundDiameters()) {
        Item item(Family::roundBar);
        item.designation = QStringLiteral("RD%1").arg(QLatin1String(d.text));
        item.shapeWords = QStringLiteral("ROUND BAR RD");
        item.dims = QLatin1String(d.text);
        item.sizes = {d.text};
        // Circle area times the steel constant: a 1 inch bar has 0.7854 square inches and weighs
        // 2.67 lb/ft.
        item.weightPerFt = round2(kSteelLbPerCubicInchFt * kPi / 4.0 * d.value * d.value);
        item.cwtBase = 70;
        addLinear(pool, item, {12, 20}, {"A36", "1018", "1045"});
    }

    for (const auto& p : pipes()) {
        // The name goes into both the designation and item.extra, where describe() compares it
        // with "STD", "XS" and "XXS"; renaming one here would send it to the wrong wording.
        struct Schedule {
            const char* name;
            const char* words;
            double wall;
        };
        const std::array<Schedule, 3> schedules{{
            {"STD", "PIPE STD SCH 40", p.std},
            {"XS", "PIPE XS SCH 80", p.xs},
            {"XXS", "PIPE XXS", p.xxs},
        }};
        for (const auto& s : schedules) {
            // A zero wall marks a schedule that is not made, as with XXS in sizes 3-1/2, 10 and
            // 12. Without the skip it would enter the pool weighing nothing.
            if (s.wall <= 0)
                continue;
            Item item(Family::pipe);
            item.designation = QStringLiteral("PIPE%1%2").arg(QLatin1String(p.nps.text), QLatin1String(s.name));
            item.shapeWords = QLatin1String(s.words);
            item.dims = QLatin1String(p.nps.text);
            item.sizes = {p.nps.text};
            item.extra = QLatin1String(s.name);
            // 10.69 is pi times the steel constant, and od less one wall is the mean diameter. For
            // 2 inch STD: 10.69 * 2.221 * 0.154 = 3.66 lb/ft.
            item.weightPerFt = round2(10.69 * (p.od - s.wall) * s.wall);
            item.cwtBase = 75;
            addLinear(pool, item, {21, 42}, {"A53B"}, {"", "GALV"});
        }
    }

    for (int gauge : {7, 10, 11, 12, 14, 16, 18, 20, 22, 24}) {
        const auto thickness = gaugeThickness(gauge);
        if (!thickness)
            continue;
        for (const char* finish : {"HR", "CR", "GALV"}) {
            // A higher gauge is thinner, so this leaves cold rolled out of the two thickest, 7 and
            // 10.
            if (QLatin1String(finish) == QLatin1String("CR") && gauge < 11)
                continue;
            for (const auto& [w, l] : std::array<std::pair<int, int>, 4>{{{36, 96}, {48, 96}, {48, 120}, {60, 120}}}) {
                Item item(Family::sheet);
                item.designation = QStringLiteral("%1GA").arg(gauge);
                item.shapeWords = QStringLiteral("SHEET %1").arg(QLatin1String(finish));
                item.dims = *thickness;
                item.sizes = {QString::number(gauge), QString::number(w), QString::number(l)};
                item.finish = QLatin1String(finish);
                // The finish settles the grade, so sheet has no separate grade loop.
                item.grade = item.finish == u"HR" ? QStringLiteral("A1011") : item.finish == u"CR" ? QStringLiteral("A1008")
                                                                                                  : QStringLiteral("A653 G90");
                item.extra = QStringLiteral("%1GA").arg(gauge);
                item.widthIn = w;
                item.lengthIn = l;
                item.weightPerFt = round2(kPlateLbPerSqFtInch * thickness->toDouble() * w / 12.0);
                item.weightPerPiece = round2(kPlateLbPerSqFtInch * thickness->toDouble() * w * l / 144.0);
                // Galvanized sheet has its own base price here; the 35 percent surcharge of
                // addLinear does not touch sheet.
                item.cwtBase = item.finish == u"HR" ? 55 : item.finish == u"CR" ? 65 : 72;
                pool.push_back(std::move(item));
            }
        }
    }
    return pool;
}

// Built on the first call and kept for the life of the process. Callers get a read-only reference
// and may hold on to its items.
const std::vector<Item>& pool()
{
    static const std::vector<Item> items = buildPool();
    return items;
}

// --- Descriptions --------------------------------------------------------------

QString feet(double ft)
{
    return num(ft) + u'\'';
}

// Picks one of several wordings for the family. It takes one draw from the generator, except for
// round bar and XXS pipe, which take none. Adding or removing a draw here shifts the prices and
// wording of all later rows.
QString describe(const Item& item, Rng& rng)
{
    const QString& d = item.designation;
    const QStringList& s = item.sizes;
    const QString len = feet(item.lengthFt);
    // Carries its own trailing blank, so the formats can put it directly before the next word and
    // plain stock gets no stray space.
    const QString galv = item.finish == u"GALV" ? QStringLiteral("GALV ") : QString();
    switch (item.family) {
    case Family::wideFlange:
        switch (rng.below(5)) {
        case 0: return QStringLiteral("%1 %2 %3").arg(d, item.grade, len);
        case 1: return QStringLiteral("W %1 X %2 X %3 A992/A572-50").arg(s[0], s[1], len);
        case 2: return QStringLiteral("WIDE FLANGE BEAM %1 %2FT %3").arg(d, num(item.lengthFt), item.grade);
        // For W8X18 at 20 ft this gives W8 X 18# X 20' A992.
        case 3: return QStringLiteral("W%1 X %2# X %3 %4").arg(s[0], s[1], len, item.grade);
        default: return QStringLiteral("BEAM %1 %2 %3").arg(d, item.grade, len);
        }
    case Family::hssSquare:
    case Family::hssRect: {
        // The pool stores the short grade; some wordings spell it out so that the same tube
        // appears both as A500B and as A500 GR B.
        const QString grade = item.grade == u"A500B" ? QStringLiteral("A500 GR B") : QStringLiteral("A500 GR C");
        switch (rng.below(3)) {
        case 0: return QStringLiteral("%6HSS %1 X %2 X %3 %4 %5").arg(s[0], s[1], s[2], item.grade, len, galv);
        case 1: return QStringLiteral("%6HSS%1X%2X%3 %4 %5").arg(s[0], s[1], s[2], len, grade, galv);
        default: return QStringLiteral("%6TUBE %1 X %2 X %3 %4 %5").arg(s[0], s[1], s[2], len, item.grade, galv);
        }
    }
    case Family::angle:
        switch (rng.below(3)) {
        case 0: return QStringLiteral("%4%1 %2 %3").arg(d, len, item.grade, galv);
        case 1: return QStringLiteral("%6ANGLE %1 X %2 X %3 %4 %5").arg(s[0], s[1], s[2], item.grade, len, galv);
        default: return QStringLiteral("%6L %1 X %2 X %3 %4 %5").arg(s[0], s[1], s[2], len, item.grade, galv);
        }
    case Family::channel:
        switch (rng.below(3)) {
        case 0: return QStringLiteral("%4%1 %2 %3").arg(d, item.grade, len, galv);
        case 1: return QStringLiteral("%4CHANNEL %1 %2 %3").arg(d, len, item.grade, galv);
        default:
            // The item keeps no separate series field, so the prefix is recovered from the start
            // of the designation.
            return QStringLiteral("%6%1 %2 X %3 %4 %5")
                .arg(d.startsWith(u"MC") ? QStringLiteral("MC") : QStringLiteral("C"), s[0], s[1], item.grade, len, galv);
        }
    case Family::plate:
        switch (rng.below(2)) {
        case 0: return QStringLiteral("PL %1 X %2 X %3 %4").arg(s[0], s[1], s[2], item.grade);
        default: return QStringLiteral("PLATE %1 X %2 X %3 %4").arg(s[0], s[1], s[2], item.grade);
        }
    case Family::flatBar:
        switch (rng.below(2)) {
        case 0: return QStringLiteral("%5FLAT BAR %1 X %2 %3 %4").arg(s[0], s[1], len, item.grade, galv);
        default: return QStringLiteral("%5FLAT %1 X %2 %3 %4").arg(s[0], s[1], item.grade, len, galv);
        }
    case Family::roundBar: {
        // The 1018 and 1045 bars get CF after the grade; A36 stays as it is.
        const QString grade = item.grade == u"A36" ? item.grade : item.grade + QStringLiteral(" CF");
        return QStringLiteral("ROUND BAR %1 %2 %3").arg(s[0], grade, len);
    }
    case Family::pipe: {
        const QString schedule = item.extra == u"STD" ? QStringLiteral("SCH 40")
                                 : item.extra == u"XS" ? QStringLiteral("SCH 80")
                                                       : QStringLiteral("XXS");
        // XXS has no schedule number to print, so it is held to the wording that uses item.extra
        // and spends no draw.
        switch (item.extra == u"XXS" ? 1 : rng.below(3)) {
        case 0: return QStringLiteral("%5PIPE %1 %2 %3 %4").arg(s[0], schedule, item.grade, len, galv);
        case 1: return QStringLiteral("%5PIPE %1\" %2 %3 %4").arg(s[0], item.extra, item.grade, len, galv);
        // Removes the blank from a copy, so this form reads SCH40 where the first one reads SCH
        // 40.
        default: return QStringLiteral("%5%1\" %2 PIPE %3 %4").arg(s[0], QString(schedule).remove(u' '), item.grade, len, galv);
        }
    }
    case Family::sheet:
        switch (rng.below(3)) {
        case 0: return QStringLiteral("%1 %2 SHEET %3 X %4").arg(item.extra, item.finish, s[1], s[2]);
        case 1: return QStringLiteral("SHEET %1 %2 %3 X %4").arg(item.extra, item.finish, s[1], s[2]);
        default: return QStringLiteral("%1 GA %2 SHEET %3 X %4 %5").arg(s[0], item.finish, s[1], s[2], item.grade);
        }
    }
    return d;
}

// The single words a buyer types for the item, each its own key (keys match
// by prefix, so "BEAM" in "W BEAM WIDE FLANGE" is found only as a key of its
// own): the shape words and common names, each size (mixed fractions also
// with a blank, as "1 1/2" is typed), the dimensions without blanks ("4X4X1/4")
// and the finish.
QStringList searchWords(const Item& item)
{
    // Splitting makes "SCH" and "40" separate words for pipe, which is why the joined form is
    // added again below.
    QStringList words = item.shapeWords.split(u' ', Qt::SkipEmptyParts);
    switch (item.family) {
    case Family::wideFlange: words << QStringLiteral("WF"); break;
    case Family::pipe:
        if (item.shapeWords.contains(QLatin1String("SCH 40")))
            words << QStringLiteral("SCH 40");
        if (item.shapeWords.contains(QLatin1String("SCH 80")))
            words << QStringLiteral("SCH 80");
        break;
    default: break;
    }
    for (const QString& size : item.sizes) {
        words << size;
        // 1-1/2 is added a second time as "1 1/2"; sizes without a hyphen have one form.
        if (size.contains(u'-'))
            words << QString(size).replace(u'-', u' ');
    }
    if (item.dims.contains(QLatin1String(" X ")))
        words << QString(item.dims).remove(u' ');
    if (item.finish == u"GALV")
        words << QStringLiteral("GALV") << QStringLiteral("GALVANIZED");
    else if (!item.finish.isEmpty())
        words << item.finish;
    QStringList out;
    // These three already have keys of their own in the row, so they start as seen. For a round
    // bar the size equals dims and drops out here.
    QSet<QString> seen{item.designation, item.dims, item.grade};
    // Keeps the first of each word in order, so a 4 x 4 tube lists "4" once. The order matters
    // because makeRow fills its keys from the front.
    for (const QString& w : std::as_const(words))
        if (!seen.contains(w)) {
            seen.insert(w);
            out << w;
        }
    return out;
}

// Bundle quantity (pieces) of the small linear products; 0 when sold loose.
int bundlePieces(const Item& item)
{
    if (item.lengthFt <= 0)
        return 0;
    const double bundleLb = 2000;
    // A piece above 500 lb is sold loose. The check for zero or less also protects the division
    // below.
    if (item.weightPerPiece <= 0 || item.weightPerPiece > bundleLb / 4)
        return 0;
    // The integer halving and doubling rounds down to an even count: pieces of 280 lb give 7, then
    // 6. At the 500 lb limit the result is 4, which matches the lower bound.
    return std::max(4, int(bundleLb / item.weightPerPiece) / 2 * 2);
}

// Draws from the generator in a fixed order: price, wording, then the domestic and safe flags.
// Reordering these statements changes the data for an unchanged seed.
Json makeRow(const Item& item, qint64 id, Rng& rng)
{
    const bool linear = item.lengthFt > 0;
    // A base of 52 ends between 46.80 and 59.80.
    const double cwt = round2(item.cwtBase * rng.between(0.9, 1.15));
    // The other prices derive from this rounded figure, so they can be recomputed from the row
    // itself: 52.34 per hundredweight is 0.5234 per pound, and a 360 lb piece costs 188.42.
    const double perLb = round4(cwt / 100.0);
    const double perPiece = round2(perLb * item.weightPerPiece);

    Json row = Json::object();
    // Keys are new and unique: append without the ordered map's lookup.
    auto& fields = row.get_ref<Json::object_t&>();
    fields.reserve(32);
    // Appends without looking for an existing key, so setting a name twice would leave two entries
    // in the row.
    const auto set = [&fields](const char* key, Json value) { fields.emplace_back(key, std::move(value)); };
    set("id", id);
    set("Product_ID", id);
    set("UI_Description", describe(item, rng));
    set("Key1", item.shapeWords);
    set("Key2", item.designation);
    set("Key3", item.dims);
    set("Key4", item.grade);
    set("Key5", linear ? feet(item.lengthFt) : QStringLiteral("%1 X %2").arg(item.widthIn).arg(item.lengthIn));
    static const std::array<const char*, 24> kMoreKeys{"Key6",  "Key7",  "Key8",  "Key9",  "Key10", "Key11",
                                                       "Key12", "Key13", "Key14", "Key15", "Key16", "Key17",
                                                       "Key18", "Key19", "Key20", "Key21", "Key22", "Key23",
                                                       "Key24", "Key25", "Key26", "Key27", "Key28", "Key29"};
    const QStringList words = searchWords(item);
    // Words beyond the 24 keys are dropped, and a row with fewer words simply lacks the remaining
    // keys.
    for (qsizetype i = 0; i < words.size() && i < qsizetype(kMoreKeys.size()); ++i)
        set(kMoreKeys[std::size_t(i)], words[i]);
    set("Product_Category", familyName(item.family));
    set("Grade", item.grade);
    set("Finish", item.finish);
    // The length is in feet for linear stock; plate and sheet give width and length in inches
    // instead, and no Length_Ft at all.
    if (linear)
        set("Length_Ft", item.lengthFt);
    else {
        set("Width_In", item.widthIn);
        set("Length_In", item.lengthIn);
    }
    set("Weight_Per_Ft", item.weightPerFt);
    set("Weight_Per_Piece", item.weightPerPiece);
    set("Neutral_Pricing_CWT", cwt);
    set("Neutral_Pricing_LB", perLb);
    // A price per foot exists for linear stock only, in line with the unit lists below, where
    // plate and sheet offer no FT.
    if (linear)
        set("Neutral_Pricing_Ft", round2(perLb * item.weightPerFt));
    set("Neutral_Pricing_Ea", perPiece);
    if (linear)
        set("Order_Increment_FT", item.lengthFt);
    set("Order_Increment_EA", 1);
    set("Order_Increment_LB", item.weightPerPiece);
    // Eight pieces of 20 ft give 160 ft per bundle. Linear stock sold loose has null in both
    // bundle fields, while plate and sheet leave the fields out.
    const int bundle = bundlePieces(item);
    if (linear) {
        set("Ft_Bdl", bundle > 0 ? Json(bundle * item.lengthFt) : Json(nullptr));
        set("Pc_Bdl", bundle > 0 ? Json(bundle) : Json(nullptr));
    }
    set("QUM_Dropdown_Options", linear ? "FT, EA, LB" : "EA, LB");
    set("PUM_Dropdown_Options", linear ? "CWT, LB, FT, EA" : "CWT, LB, EA");
    set("domestic_material_only", rng.below(100) < 15 ? 1 : 0);
    set("is_safe_product_code", rng.below(100) < 2);
    return row;
}

} // namespace

// The same count and seed give the same rows as long as the pool is unchanged. One generator first
// chooses the products and then feeds makeRow, so a different count also changes the prices and
// wording.
Json catalogueRows(int count, quint32 seed)
{
    Json rows = Json::array();
    if (count <= 0)
        return rows;
    // Json offers no reserve of its own, so the underlying array is reached directly to avoid
    // regrowing it.
    rows.get_ref<Json::array_t&>().reserve(std::size_t(count));
    const auto& items = pool();
    const int poolSize = int(items.size());
    Rng rng(seed);

    // Which pool entries appear: a seeded choice when fewer rows than products
    // are asked for, every product (and some twice, from another mill) otherwise.
    std::vector<int> picks;
    picks.reserve(std::size_t(count));
    // A partial shuffle: slot i is swapped with a random slot from i onward, so the first count
    // entries are distinct. The argument of below() is at least 1 because i stays under count,
    // which is at most poolSize.
    if (count <= poolSize) {
        std::vector<int> order(static_cast<std::size_t>(poolSize));
        for (int i = 0; i < poolSize; ++i)
            order[std::size_t(i)] = i;
        for (int i = 0; i < count; ++i)
            std::swap(order[std::size_t(i)], order[std::size_t(i + rng.below(poolSize - i))]);
        picks.assign(order.begin(), order.begin() + count);
    } else {
        // Each product goes in once, without a draw.
        for (int i = 0; i < poolSize; ++i)
            picks.push_back(i);
        // The extra rows are drawn independently, so the same product can come up again among
        // them.
        for (int i = poolSize; i < count; ++i)
            picks.push_back(rng.below(poolSize));
    }
    // Catalogue order: by shape family and size, as the pool lists them.
    std::stable_sort(picks.begin(), picks.end());

    // Ids are handed out after the sort and run without gaps from 100001. They belong to the row's
    // position, not to the product, so another count or seed may give a product another id. A
    // repeated product gets its own id, price and wording.
    for (std::size_t i = 0; i < picks.size(); ++i)
        rows.push_back(makeRow(items[std::size_t(picks[i])], qint64(100001 + i), rng));
    return rows;
}

// Indexes a catalogue by Product_ID so that later lookups need no search through the rows. Input
// that is not an array leaves the index empty, and of() then makes up every weight.
ProductWeights::ProductWeights(const Json& catalogue)
{
    if (!catalogue.is_array())
        return;
    m_byId.reserve(catalogue.size());
    // A missing, non-numeric, zero or negative weight is stored as 0.
    const auto positive = [](const Json& row, const char* key) {
        const auto it = row.find(key);
        return it != row.end() && it->is_number() && it->get<double>() > 0 ? it->get<double>() : 0.0;
    };
    for (const Json& row : catalogue) {
        if (!row.is_object())
            continue;
        const auto id = row.find("Product_ID");
        // Rows without a whole-number id are passed over and do not stop the rest from loading.
        if (id == row.end() || !id->is_number_integer())
            continue;
        // A later row with the same id replaces the weights of the earlier one.
        m_byId[id->get<qint64>()] = Weights{positive(row, "Weight_Per_Ft"), positive(row, "Weight_Per_Piece")};
        const auto safe = row.find("is_safe_product_code");
        // Accepts true as well as the number 1, so the flag may be stored either way.
        if (safe != row.end() && (*safe == Json(true) || (safe->is_number() && safe->get<double>() == 1)))
            m_safe.insert(id->get<qint64>());
    }
}

// A product that is in the catalogue returns what was stored, even a weight of 0; the made-up
// weight is for unknown ids.
ProductWeights::Weights ProductWeights::of(qint64 productId) const
{
    if (const auto it = m_byId.find(productId); it != m_byId.end())
        return it->second;
    // Not in the catalogue: a weight made up from the id, 20 ft a piece.
    const double perFoot = 0.5 + double(productId % 23) * 0.35;
    // Id 50 leaves 4 when divided by 23, so it weighs 0.5 + 4 * 0.35 = 1.9 lb/ft and 38 lb a
    // piece. The same id gives the same weight on every call, from 0.5 to 8.2 lb/ft for ids that
    // are not negative.
    return Weights{perFoot, perFoot * 20.0};
}

// Multiplying a quantity by the result converts it to pounds. Only feet and pieces depend on the
// product.
double ProductWeights::poundsPerUnit(qint64 productId, const QString& unit) const
{
    // Case and surrounding blanks are ignored, so " FT " counts as feet.
    const QString u = unit.trimmed().toLower();
    if (u == QLatin1String("ft"))
        return of(productId).perFoot;
    if (u == QLatin1String("pc") || u == QLatin1String("ea"))
        return of(productId).perPiece;
    if (u == QLatin1String("cwt"))
        return 100.0;
    if (u == QLatin1String("nton"))
        return 2000.0;
    // Pounds end up here, and so does an empty or unknown unit, which is therefore counted as
    // pounds.
    return 1.0;
}

} // namespace ferrolyn::devbackend
