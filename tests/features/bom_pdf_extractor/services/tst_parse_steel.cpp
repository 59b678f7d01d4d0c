#include "features/bom_pdf_extractor/services/parse_steel.h"

#include <QTest>

using namespace ferrolyn;

namespace {

QString expect(const char* shape, const char* dims, const char* length, const char* grade)
{
    return QStringLiteral("ParsedSteel(shape: %1, dims: %2, length: %3, grade: %4)")
        .arg(QString::fromUtf8(shape), QString::fromUtf8(dims), QString::fromUtf8(length), QString::fromUtf8(grade));
}

} // namespace

// Every length is compared in its text form: "240" is an integer length,
// "240.0" a real one, and the matcher compares those texts.
class TestParseSteel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cleanUp_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("cleaned");
        QTest::addRow("surrounding blanks are trimmed") << "  HSS 4X4  " << "HSS 4X4";
        QTest::addRow("S-BEAM (1) reads as (I)") << "s-beam(1) 8" << "S-BEAM (I) 8";
        QTest::addRow("a lower-case l between numbers is an X") << "3 l 4" << "3X4";
        QTest::addRow("an upper-case L between numbers is left alone") << "3 L 4" << "3 L 4";
        QTest::addRow("a grade number run into a fraction is split") << "A363/8" << "A-36 3/8";
        QTest::addRow("A5003/16 is split after two digits") << "A5003/16" << "A-50 03/16";
        QTest::addRow("a B before an inch mark is an 8") << "1B\" X 2" << "18\" X 2";
        QTest::addRow("part numbers with a leading # go") << "HSS 4X4 #PN-12" << "HSS 4X4";
        QTest::addRow("a bare decimal gets its zero") << "PLATE .375 X 48" << "PLATE 0.375 X 48";
        QTest::addRow("a point inside a number is not a bare decimal") << "1.375 X 2..5" << "1.375 X 2..5";
        QTest::addRow("two digits after ANGLE are the grade") << "ANGLE 36 2 X 2 X 1/4" << "ANGLE A-36 2 X 2 X 1/4";
        QTest::addRow("three digits after ANGLE are not") << "ANGLE 360 2" << "ANGLE 360 2";
    }
    void cleanUp()
    {
        QFETCH(QString, input);
        QFETCH(QString, cleaned);
        QCOMPARE(steel_detail::cleanUpDescription(input), cleaned);
    }

    void workingTextRepairs_data()
    {
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("expected");
        QTest::addRow("a leading word run into a number") << "L3X3" << 1 << "L 3X 3";
        QTest::addRow("11/2 is one and a half") << "PL 11/2 X 4" << 1 << "PL 1 1/2 X 4";
        QTest::addRow("13/16 is one and three sixteenths") << "PL 13/16" << 1 << "PL 1 3/16";
        QTest::addRow("an unknown denominator stays") << "PL 11/3" << 1 << "PL 11/3";
        QTest::addRow("two fractions run together on an angle") << "ANGLE 21/23/8" << 1 << "ANGLE 2 1/2 X 3/8";
        QTest::addRow("the letter I between numbers is an X") << "PL 4 I 6" << 1 << "PL 4X 6";
        QTest::addRow("an R between numbers is an X") << "PL 4R6" << 1 << "PL 4X 6";
        QTest::addRow("a slash between decimals is an X") << "PL 4.5/3" << 1 << "PL 4.5X 3";
        QTest::addRow("a slash between long numbers is an X") << "PL 100/2" << 1 << "PL 100X 2";
        QTest::addRow("a slash between short numbers is a fraction") << "PL 3/8" << 1 << "PL 3/8";
        QTest::addRow("stage 1 spaces the X of HSS 4X4 1 1/4") << "HSS 4X4 1 1/4" << 1 << "HSS 4X 4 1 1/4";
        QTest::addRow("stage 2 reads the mixed number as a wall") << "HSS 4X4 1 1/4" << 2 << "HSS 4 X 4 X 1/4";
        QTest::addRow("2 1/4 is not a wall of a 4 tube") << "HSS 4X4 2 1/4" << 2 << "HSS 4X 4 2 1/4";
        QTest::addRow("a lone 109 is a thousandths wall") << "X 109" << 2 << "X 0.109";
        QTest::addRow("120 is outside the wall range") << "X 120" << 2 << "X 120";
        QTest::addRow("a number after A is a grade") << "A 108" << 2 << "A 108";
        QTest::addRow("a decimal comma in a weight") << "W8X8,5#" << 2 << "W 8X 8.5#";
        QTest::addRow("ordinal endings drop") << "1ST 2ND" << 2 << "1 2";
        QTest::addRow("an S after a digit is a 5") << "4S X 2" << 2 << "45 X 2";
        QTest::addRow("a fraction with a foot mark is in inches") << "3/8' PL" << 2 << "3/8\" PL";
        QTest::addRow("2½ becomes 21/2 after the repeated repairs") << "PL 2½" << 2 << "PL 21/2";
        QTest::addRow("RECT and TUBING force a rectangular shape") << "RECT TUBING 4X2" << 2 << "  4X 2";
    }
    void workingTextRepairs()
    {
        QFETCH(QString, cleaned);
        QFETCH(int, stage);
        QFETCH(QString, expected);
        QCOMPARE(steel_detail::repairedWorkingText(cleaned, stage), expected);
    }

    void parseSteel_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");

        // Whole-line forms, returned as built.
        QTest::addRow("HSS square with feet and inches")
            << "HSS S3X3X1/4 20'-6 A500B" << expect("HSS SQ", "3 X 3 X 1/4", "246.0", "A500B");
        QTest::addRow("HSS square with a mixed inch part")
            << "HSS S4X4X1/4 20'-6 1/2 A500B" << expect("HSS SQ", "4 X 4 X 1/4", "246.5", "A500B");
        QTest::addRow("HSS square without a grade")
            << "HSS S3X3X1/4 20'-6" << expect("HSS SQ", "3 X 3 X 1/4", "246.0", "null");
        QTest::addRow("rectangular, length first, grade A read as B")
            << "RECTANGULAR STRUCTURAL STEEL TUBING A500 GR. A 20 X 4″ X 2″ X 1/4″ WALL"
            << expect("HSS REC", "4 X 2 X 1/4", "240", "A500-B");
        QTest::addRow("rectangular numeric form reuses the first number as the length")
            << "RECTANGULAR STRUCTURAL STEEL TUBING A5008 2.5) 20 X 250 X 4"
            << expect("HSS REC", "20 X 250 X 0.4", "240", "A500-B");
        QTest::addRow("rectangular with two inch sizes and feet plus inches")
            << "RECTANGULAR A500 GR B 5 1/2\" 3\" X 1/4\" X 20' 6" << expect("HSS REC", "5 1/2 X 3 X 1/4", "246", "A500-B");
        QTest::addRow("rectangular with the wall run into WALL")
            << "RECTANGULAR A500 6\" X 4\" X 250WALL" << expect("HSS REC", "6 X 4 X 0.250", "null", "A500");
        QTest::addRow("rectangular with WALL then feet")
            << "RECTANGULAR A500 6\" X 4\" X 1/4\" WALL X 20'" << expect("HSS REC", "6 X 4 X 1/4", "240", "A500");
        QTest::addRow("galvanized gauge sheet in feet")
            << "16 GA GALVANIZED SHEET 4' X 8'" << expect("SHEET", "16GA X 48.0", "96.0", "GALVANIZED");
        QTest::addRow("a special form skips the stock-length correction")
            << "16 GA GALVANIZED SHEET 4' X 240'" << expect("SHEET", "16GA X 48.0", "2880.0", "GALVANIZED");
        QTest::addRow("pocket shim with a doubled X")
            << "1/2\" X X 4-1/2\" POCKET SHIM AR400" << expect("POCKET SHIM", "1/2", "4.5", "AR400");
        QTest::addRow("pocket shim, thickness by width wins over the three-size form")
            << "1/2\" X 4\" X 6\" POCKET SHIM AR400" << expect("POCKET SHIM", "1/2 X 4", "null", "AR400");
        QTest::addRow("spring board shim, word first")
            << "SPRING BOARD SHIM 1/2\" X 4\" X 6\" AR400" << expect("SPRING BOARD SHIM", "1/2 X 4", "6.0", "AR400");
        QTest::addRow("spring board shim, sizes first, two grades")
            << "1/2\" X 4\" X 6\" SPRING BOARD SHIM AR400/AR500"
            << expect("SPRING BOARD SHIM", "1/2 X 4", "6.0", "AR400/AR500");
        QTest::addRow("pocket shim with three sizes then the grade")
            << "1/2\" X 4\" X 6\" AR400 POCKET SHIM" << expect("POCKET SHIM", "1/2 X 4", "6.0", "AR400");
        QTest::addRow("wide flange with the depth read as We")
            << "WIDE FLANGE W-BEAM 20' We X 15#" << expect("WIDE FLANGE W-BEAM", "6 X 15", "240", "null");
        QTest::addRow("beam W with the inch-marked number taken as feet")
            << "BEAM W8 X 10# X 20″" << expect("WIDE FLANGE W-BEAM", "8 X 10", "240", "null");
        QTest::addRow("run-together rectangular with a thousandths wall")
            << "RECTANGULAR A500 6X4X250 WALL" << expect("HSS REC", "6 X 4 X 1/4", "null", "A500");
        QTest::addRow("run-together rectangular, 109 stays a decimal wall")
            << "RECTANGULAR A500 6X4X109 WALL" << expect("HSS REC", "6 X 4 X 0.109", "null", "A500");
        QTest::addRow("run-together rectangular, a third part of 10 or more is feet")
            << "RECTANGULAR A500 6X4X20" << expect("HSS REC", "6 X 4", "240", "A500");
        QTest::addRow("run-together rectangular with a fourth part in feet")
            << "RECTANGULAR A500 6X4X1/4X20" << expect("HSS REC", "6 X 4 X 1/4", "240", "A500");
        QTest::addRow("run-together rectangular, a fourth part below 10 is no length")
            << "RECTANGULAR A500 6X4X1/4X8" << expect("HSS REC", "6 X 4 X 1/4", "null", "A500");
        QTest::addRow("rectangular size by three digits, then the wall")
            << "RECTANGULAR A500 6X250 1/4 WALL" << expect("HSS REC", "6 X 1/4", "null", "A500");
        QTest::addRow("square tube wall corrected from the weight in brackets")
            << "SQUARE A500 6\" X 6\" X 7/16\" X 20' (6X6X .35)" << expect("HSS SQ", "6 X 6 X 1/4", "240", "A500");
        QTest::addRow("a standard wall is kept whatever the weight")
            << "SQUARE A500 6\" X 6\" X 3/16\" X 20' (6X6X .35)" << expect("HSS SQ", "6 X 6 X 3/16", "240", "A500");
        QTest::addRow("the square form writes the grade letter as given")
            << "SQUARE A500 GR A 4\" X 4\" X 1/4\" X 20' (NOTE)" << expect("HSS SQ", "4 X 4 X 1/4", "240", "A500-A");
        QTest::addRow("gauge sheet in inches")
            << "SHEET 16 GA. 48″ X 96″" << expect("SHEET", "0.060 X 48", "96.0", "null");
        QTest::addRow("gauge sheet with an unknown gauge")
            << "SHEET 9 GA. 48″ X 96″" << expect("SHEET", "9 GA X 48", "96.0", "null");
        QTest::addRow("flat bar with grade, point, two sizes and feet")
            << "FLAT BAR A-36 . 1/4 X 2 X 20'" << expect("FLAT BAR", "1/4 X 2", "240.0", "A36");

        // Clean-up effects and the flavour of the patterns.
        QTest::addRow("a lower-case l is read as X before upper-casing")
            << "PLATE 3 l 4" << expect("PLATE", "3 X 4", "null", "null");
        QTest::addRow("an upper-case L is not read as X")
            << "PLATE 3 L 4" << expect("PLATE", "3", "null", "null");
        QTest::addRow("surrounding blanks do not change the result")
            << "  HSS 4X4X1/4 20'  " << expect("HSS SQ", "4 X 4 X 1/4", "240.0", "null");
        QTest::addRow("no-break spaces count as white space")
            << QStringLiteral("HSS\u00A04X4X1/4\u00A020'") << expect("HSS SQ", "4 X 4 X 1/4", "240.0", "null");
        QTest::addRow("a two-digit number after ANGLE is its grade")
            << "ANGLE 36 2 X 2 X 1/4" << expect("ANGLE", "2 X 2 X 1/4", "null", "A36");
        QTest::addRow("a leading part number is dropped")
            << "#PN-1 HSS 4X4X1/4" << expect("HSS SQ", "4 X 4 X 1/4", "null", "null");
        QTest::addRow("unicode fractions are read whole")
            << "L 2½ X 2½ X 1/4 20'" << expect("ANGLE", "21/2 X 21/2 X 1/4", "240.0", "null");

        // The general cascade, first part.
        QTest::addRow("W with grade and feet")
            << "W8X10 A36 20'" << expect("W", "8 X 10", "240.0", "A36");
        QTest::addRow("square tubing written wall first")
            << "SQ TUBING 1/4 X 4 X 4 X 20" << expect("HSS SQ", "4 X 4 X 1/4", "240.0", "null");
        QTest::addRow("angle with a doubled X returns early, read in the raw text")
            << "ANGLE 3 X X 3 X 20'" << expect("ANGLE", "3 X 3", "240.0", "null");
        QTest::addRow("W with 200-0 read as twenty feet")
            << "W8X10 200-0 A36" << expect("W", "8 X 10", "240.0", "A36");
        QTest::addRow("TS long form, equal sides")
            << "TS 4X4X1/4 20'-6 A500B" << expect("HSS SQ", "4 X 4 X 1/4", "246.0", "A500-B");
        QTest::addRow("TS short form, unequal sides")
            << "TS 6X4X1/4" << expect("HSS REC", "6 X 4 X 1/4", "null", "null");
        QTest::addRow("grade A500 GR. B") << "HSS 4X4X1/4 A500 GR. B" << expect("HSS SQ", "4 X 4 X 1/4", "null", "A500-B");
        QTest::addRow("grade A572 GR 50") << "PLATE 1/2 X 48 X 96 A572 GR 50" << expect("PLATE", "1/2 X 48", "96.0", "A572-50");
        QTest::addRow("grade A-36") << "ANGLE 2 X 2 X 1/4 A-36" << expect("ANGLE", "2 X 2 X 1/4", "null", "A36");
        QTest::addRow("grade A500GRC") << "HSS 6X4X1/4 A500GRC" << expect("HSS REC", "6 X 4 X 1/4", "null", "A500-C");
        QTest::addRow("grade A5008") << "HSS 6X4X1/4 A5008" << expect("HSS REC", "6 X 4 X 1/4", "null", "A500-B");
        QTest::addRow("grade ALUMINUM 6061-T6") << "BAR ALUMINUM 6061-T6 1 X 2" << expect("BAR", "1 X 2", "null", "6061-T6");
        QTest::addRow("on a square tube A500 GR 20 leaves 20 as the length")
            << "SQ TUBE 4X4X1/4 A500 GR 20" << expect("HSS SQ", "4 X 4 X 1/4", "240.0", "A500");
        QTest::addRow("on a square tube A500 GR 50 stays a grade")
            << "SQ TUBE 4X4X1/4 A500 GR 50" << expect("HSS SQ", "4 X 4 X 1/4", "null", "A500-50");
        QTest::addRow("off a square tube A500 GR 20 is a grade")
            << "HSS 4X4X1/4 A500 GR 20" << expect("HSS SQ", "4 X 4 X 1/4", "null", "A500-20");
        QTest::addRow("HSS 4X4 1 1/4 is a quarter wall") << "HSS 4X4 1 1/4" << expect("HSS SQ", "4 X 4 X 1/4", "null", "null");
        QTest::addRow("a lone 109 is a wall") << "HSS 4X4X 109" << expect("HSS SQ", "4 X 4 X 0.109", "null", "null");
        QTest::addRow("a decimal comma in the weight") << "W8X8,5# 20'" << expect("W", "8 X 8.5", "240.0", "null");
        QTest::addRow("WIDE FLANGE loses its W to the letter shape")
            << "WIDE FLANGE BEAM W8X10" << expect("W", "8 X 10", "null", "null");
        QTest::addRow("sheet with TREAD is tread sheet") << "SHEET TREAD PLATE" << expect("TS", "null", "null", "null");
        QTest::addRow("sleeve of round mechanical tubing")
            << "SLEEVE MECH TUBING ROUND" << expect("MECH TUBING (ROUND)", "null", "null", "null");
        QTest::addRow("a letter shape run into its size") << "L3X3X1/4 20'" << expect("ANGLE", "3 X 3 X 1/4", "240.0", "null");
        QTest::addRow("240-0 on the general path is an integer length")
            << "HSS 4X4X1/4 240-0" << expect("HSS SQ", "4 X 4 X 1/4", "288", "null");
        QTest::addRow("20-X0 on the general path is an integer length")
            << "W8X10 20-X0" << expect("W", "8 X 10", "240", "null");
        QTest::addRow("the general path corrects a stock length in inches")
            << "PLATE 1/4 X 48 X 2880" << expect("PLATE", "1/4 X 48", "240.0", "null");

        // The general cascade, second part.
        QTest::addRow("S beam comes back as W") << "S8X18.4 20" << expect("W", "8 X 18.4", "240.0", "null");
        QTest::addRow("the trailing run skips numbers below 5")
            << "S8X18.4 3 20" << expect("W", "8 X 18.4", "240.0", "null");
        QTest::addRow("welded pipe with a random-length word")
            << "PIPE ERW-CS 2\" (2.375) X STD (.154) SRL (21') A53B"
            << expect("PIPE ERW", "2.375 X 0.154", "SRL", "A53B");
        QTest::addRow("pipe schedule form keeps 720 inches")
            << "PIPE 2\" SCH 40 60'-0\" A53B" << expect("PIPE SCH 40", "2", "720.0", "A53-B");
        QTest::addRow("pipe schedule form ignores a grade found earlier")
            << "A53 PIPE 2\" SCH 40 20'-0\"" << expect("PIPE SCH 40", "2", "240.0", "null");
        QTest::addRow("MC channel returns early and keeps 720 inches")
            << "MC6 X 12# X 60'" << expect("MC CHANNEL", "6 X 12", "720.0", "null");
        QTest::addRow("a channel on the general path turns 720 into 60.0")
            << "C6 X 8.2# X 60'" << expect("CHANNEL", "6 X 8.2", "60.0", "null");
        QTest::addRow("round bar numbers of 12 or more are feet")
            << "ROUND BAR 1-1/2 X 20" << expect("ROUND BAR", "1-1/2", "240.0", "null");
        QTest::addRow("round bar with /B read as eighths")
            << "ROUND BAR 3/B X 20" << expect("ROUND BAR", "3/8", "240.0", "null");
        QTest::addRow("rectangular thousandths wall") << "HSS 6X4X250" << expect("HSS REC", "6 X 4 X 0.250", "null", "null");
        QTest::addRow("square tube size and wall") << "SQ TUBE 4X1/4" << expect("HSS SQ", "4 X 4 X 1/4", "null", "null");
        QTest::addRow("square tube, a whole second number is not a wall")
            << "SQ TUBE 4X2" << expect("HSS SQ", "4 X 2", "null", "null");
        QTest::addRow("square tube with a bare size") << "SQ TUBE 4" << expect("HSS SQ", "4 X 4", "null", "null");
        QTest::addRow("three parts and no shape") << "4 X 6 X 96" << expect("UNKNOWN", "4 X 6", "96.0", "null");
        QTest::addRow("a mixed number keeps its blank") << "PLATE 1 1/2 X 48 X 96" << expect("PLATE", "1 1/2 X 48", "96.0", "null");
        QTest::addRow("mechanical tubing with OD, wall and inch length")
            << "SLEEVE MECH TUBING 2\" OD X .25 WALL 12\" LG" << expect("MECH TUBING", "2 X 0.25", "12.0", "null");
        QTest::addRow("DOM welded tubing with a bracketed wall")
            << "DOM WELDED TUBING 2\" OD X (.120 WALL)" << expect("DOM WELDED TUBING", "2 X 0.120", "null", "null");
        QTest::addRow("seamless tubing") << "SEAMLESS TUBING 2\" OD X .25 WALL" << expect("TUBING", "2 X 0.25", "null", "SEAMLESS");
        QTest::addRow("hot-rolled sheet gets A1011") << "HR SHEET 1/4 X 48 X 96" << expect("SHEET", "1/4 X 48", "96.0", "A1011");
        QTest::addRow("AR plate size and length") << "PLATE AR400 1/2 X 48" << expect("PLATE", "1/2", "48.0", "AR400");
        QTest::addRow("channel with a weight and a trailing length")
            << "CHANNEL 8 X 11.5# 20" << expect("CHANNEL", "8 X 11.5", "240.0", "null");
        QTest::addRow("channel written with a C") << "C8X11.5 20'" << expect("CHANNEL", "8 X 11.5", "240.0", "null");
        QTest::addRow("pipe STD with feet") << "PIPE 3\" STD 21'" << expect("PIPE STD", "3", "252.0", "null");
        QTest::addRow("rectangular tube with a fourth part in feet")
            << "HSS 6 X 4 X 1/4 X 20" << expect("HSS REC", "6 X 4 X 1/4", "240.0", "null");
        QTest::addRow("nothing to read") << "hello" << expect("null", "null", "null", "null");
        QTest::addRow("empty text") << "" << expect("null", "null", "null", "null");
    }
    void parseSteel()
    {
        QFETCH(QString, description);
        QFETCH(QString, expected);
        QCOMPARE(ferrolyn::parseSteel(description).toString(), expected);
    }

    void theSameDescriptionAlwaysGivesTheSameResult()
    {
        const QString d = QStringLiteral("RECTANGULAR A500 6X4X1/4X20");
        QCOMPARE(ferrolyn::parseSteel(d), ferrolyn::parseSteel(d));
    }

    void oversizedNumbersDoNotMatchIntegerForms()
    {
        // A feet number too long for a 64-bit integer leaves the integer form.
        const ParsedSteel p = ferrolyn::parseSteel(QStringLiteral("WIDE FLANGE W-BEAM 99999999999999999999' We X 15#"));
        QVERIFY(p.shape != QStringLiteral("WIDE FLANGE W-BEAM") || !p.length || !p.length->number().isInteger);
    }
};

QTEST_GUILESS_MAIN(TestParseSteel)
#include "tst_parse_steel.moc"
