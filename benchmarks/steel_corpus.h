/*
 * Supplies two independent, deterministic inputs: a fixed list of free-form material descriptions,
 * and a catalogue of any requested length as JSON rows. The catalogue first expands dimension
 * loops into size strings per family, then walks the families in order, adding a grade and a
 * rotating length to each size. Neither function keeps state between calls, so repeated runs see
 * identical data.
 */
#pragma once

// Realistic bill-of-materials descriptions and a synthetic catalogue built
// from standard shapes, shared by the steel benchmarks.

#include "core/utils/json.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace ferrolyn::bench {

// Held on the heap, as the descriptions the app reads from a PDF's text or a
// JSON reply are: a static text costs the parser a copy that they do not.
inline QStringList steelDescriptions()
{
    // The uneven spacing, mixed inch marks, doubled X and padded ends are part of the input, so
    // tidying these strings would change what is measured.
    QStringList lines{
        QStringLiteral("HSS 4X4X1/4 A500 GR. B 20'"),
        QStringLiteral("HSS S3X3X1/4 20'-6 A500B"),
        QStringLiteral("RECTANGULAR STRUCTURAL STEEL TUBING A500 GR. A 20 X 4″ X 2″ X 1/4″ WALL"),
        QStringLiteral("RECTANGULAR A500 6X4X250 WALL"),
        QStringLiteral("W8X10 A992 20'"),
        QStringLiteral("W12X26 A992 40'-0\""),
        QStringLiteral("WIDE FLANGE BEAM W8X10 20'"),
        QStringLiteral("BEAM W8 X 10# X 20″"),
        QStringLiteral("L3X3X1/4 A36 20'"),
        QStringLiteral("ANGLE 2 1/2 X 2 1/2 X 3/16 A-36 20 FT"),
        QStringLiteral("ANGLE 36 2 X 2 X 1/4"),
        QStringLiteral("PLATE 1/2 X 48 X 96 A572 GR 50"),
        QStringLiteral("PL .375 X 60 X 120 A36"),
        QStringLiteral("PLATE AR400 1/2 X 48"),
        QStringLiteral("FLAT BAR 1/4 X 2 20'"),
        QStringLiteral("FLAT BAR A-36 . 1/4 X 2 X 20'"),
        QStringLiteral("SHEET 16 GA. 48″ X 96″"),
        QStringLiteral("16 GA GALVANIZED SHEET 4' X 8'"),
        QStringLiteral("HR SHEET 1/4 X 48 X 96"),
        QStringLiteral("PIPE 2\" SCH 40 21'-0\" A53B"),
        QStringLiteral("PIPE 3\" STD 21'"),
        QStringLiteral("PIPE ERW-CS 2\" (2.375) X STD (.154) SRL (21') A53B"),
        QStringLiteral("C8X11.5 A36 20'"),
        QStringLiteral("CHANNEL 8 X 11.5# 20"),
        QStringLiteral("MC6 X 12# X 20'"),
        QStringLiteral("ROUND BAR 1-1/2 X 20"),
        QStringLiteral("SQ TUBE 2 X 2 X 11GA 24'"),
        QStringLiteral("SQ TUBING 1/4 X 4 X 4 X 20"),
        QStringLiteral("SQUARE A500 6\" X 6\" X 7/16\" X 20' (6X6X .35)"),
        QStringLiteral("TS 4X4X1/4 20'-6 A500B"),
        QStringLiteral("S8X18.4 A36 20"),
        QStringLiteral("SLEEVE MECH TUBING 2\" OD X .25 WALL 12\" LG"),
        QStringLiteral("1/2\" X 4\" X 6\" AR400 POCKET SHIM"),
        QStringLiteral("HSS 6 X 4 X 1/4 X 20"),
        QStringLiteral("  #PN-12-A HSS 8X8X1/2 40'  "),
        QStringLiteral("ANGLE 3 X X 3 X 20'"),
    };
    // The pointer-and-length constructor copies the characters into a new allocation; assigning
    // the string itself would go on sharing the literal's static data.
    for (QString& line : lines)
        line = QString(line.constData(), line.size());
    return lines;
}

// Standard shapes, sizes, grades and lengths combined into `count` rows.
inline std::vector<Json> syntheticCatalogue(int count)
{
    // The prefix appears only in the description. It is empty where the size string already begins
    // with the shape letter, as in W8X9 or L3X2X1/4.
    struct Family {
        const char* key;
        const char* prefix;
        QStringList sizes;
        const char* grade;
    };
    const QStringList walls{"3/16", "1/4", "5/16", "3/8", "1/2", "5/8"};
    QStringList square;
    QStringList rect;
    for (int a = 2; a <= 16; ++a)
        for (const auto& w : walls) {
            // The first arg() fills both %1 markers, so 4 and 1/4 give 4X4X1/4.
            square << QStringLiteral("%1X%1X%2").arg(a).arg(w);
            // Stopping below a keeps squares out of this list and puts the larger side first; a =
            // 2 adds nothing.
            for (int b = 2; b < a; b += 2)
                rect << QStringLiteral("%1X%2X%3").arg(a).arg(b).arg(w);
        }
    QStringList beams;
    for (int d = 6; d <= 36; d += 2)
        for (int lb = 9; lb <= 150; lb += 7)
            beams << QStringLiteral("W%1X%2").arg(d).arg(lb);
    QStringList angles;
    QStringList plates;
    QStringList flats;
    for (const auto& w : walls) {
        for (int a = 2; a <= 8; ++a)
            for (int b = 2; b <= a; ++b)
                angles << QStringLiteral("L%1X%2X%3").arg(a).arg(b).arg(w);
        for (int width : {36, 48, 60, 72, 96})
            for (int len : {96, 120, 144, 240})
                plates << QStringLiteral("%1 X %2 X %3").arg(w).arg(width).arg(len);
        for (int width = 1; width <= 12; ++width)
            flats << QStringLiteral("%1 X %2").arg(w).arg(width);
    }
    // Order matters for small counts: the 90 square and 336 rectangular sizes come first, so a
    // count up to 426 yields HSS rows only.
    const std::vector<Family> families{
        {"HSS SQ", "HSS ", square, "A500 GR. B"}, {"HSS REC", "HSS ", rect, "A500 GR. C"},
        {"W", "", beams, "A992"},                 {"ANGLE", "", angles, "A36"},
        {"PLATE", "PLATE ", plates, "A572 GR 50"}, {"FLAT BAR", "FLAT BAR ", flats, "A36"},
    };
    const QStringList lengths{"20'", "24'", "40'", "21'-0\""};
    std::vector<Json> rows;
    rows.reserve(std::size_t(count));
    int id = 1;
    // One round over all the sizes gives 1122 rows; larger counts start over with new ids. A count
    // of 0 returns an empty list.
    for (std::size_t round = 0; int(rows.size()) < count; ++round)
        for (const auto& f : families)
            for (const auto& size : f.sizes) {
                // This leaves only the size loop; each remaining family then stops at its first
                // size, and the round loop ends.
                if (int(rows.size()) >= count)
                    break;
                // Adding round gives a repeated size a new length: the first size has ids 1, 1123,
                // 2245 and 3367 in rounds 0 to 3, hence indexes 1, 0, 3 and 2. From the fifth
                // round the lengths repeat.
                const QString length = lengths[int((round + std::size_t(id)) % std::size_t(lengths.size()))];
                const bool plate = QLatin1String(f.key) == QLatin1String("PLATE");
                // Plate sizes already include a length, so none is appended, though Key4 still
                // receives the rotating one.
                const QString description = QString::fromLatin1(f.prefix) + size + u' ' + QString::fromLatin1(f.grade)
                    + (plate ? QString() : u' ' + length);
                Json row = Json::object();
                row["Product_ID"] = id++;
                row["UI_Description"] = toStd(description);
                row["Key1"] = f.key;
                row["Key2"] = toStd(size);
                row["Key3"] = f.grade;
                row["Key4"] = toStd(length);
                row["order_increment_ft"] = 20;
                rows.push_back(std::move(row));
            }
    return rows;
}

} // namespace ferrolyn::bench
