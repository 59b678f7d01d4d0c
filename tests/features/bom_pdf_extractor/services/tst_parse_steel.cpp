/*
 * Pins down how a free-text steel line becomes a shape, dimensions, a length in inches and a
 * grade. The tests follow the text on its way: clean-up of the raw line, two stages of repairs on
 * the working text, then the complete parse. Between them sit tests for the character and
 * neighbour facts, which let the parser skip steps and must therefore never rule out something the
 * text holds. The data rows act as the specification, and many come in pairs, one just inside a
 * rule and one just outside it. Complete results are compared as text, so the form of a number
 * counts as well as its value.
 */
#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/bom_pdf_extractor/services/steel_regex.h"

#include <QTest>

#include <string_view>

using namespace ferrolyn;

namespace {

// Builds the text that ParsedSteel::toString() has to give. A field without a value is passed as
// the word "null", so a missing length and a missing grade look alike here and differ only by
// position.
QString expect(const char* shape, const char* dims, const char* length, const char* grade)
{
    // The four values go into one arg() call, which fills the places in a single pass; chained
    // calls could replace a place marker that came in with an earlier value.
    return QStringLiteral("ParsedSteel(shape: %1, dims: %2, length: %3, grade: %4)")
        .arg(QString::fromUtf8(shape), QString::fromUtf8(dims), QString::fromUtf8(length), QString::fromUtf8(grade));
}

} // namespace

// Every length is compared in its text form: "240" is an integer length,
// "240.0" a real one, and the matcher compares those texts.
class TestParseSteel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Plain literals streamed into a QString column are stored as QString, so they can be mixed
    // with the u""_qs rows that need characters beyond ASCII.
    void cleanUp_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("cleaned");
        QTest::addRow("surrounding blanks are trimmed") << "  HSS 4X4  " << "HSS 4X4";
        QTest::addRow("S-BEAM (1) reads as (I)") << "s-beam(1) 8" << "S-BEAM (I) 8";
        // The two cases of L are told apart here, so this repair has to look at the text before it
        // is upper-cased. Afterwards "3 l 4" and "3 L 4" would be the same text, and one of these
        // two rows would fail.
        QTest::addRow("a lower-case l between numbers is an X") << "3 l 4" << "3X4";
        QTest::addRow("an upper-case L between numbers is left alone") << "3 L 4" << "3 L 4";
        // The grade takes exactly two digits and what is left starts the fraction: A363/8 gives
        // A-36 and 3/8. By the same count A5003/16 gives A-50 and 03/16, not grade 500.
        QTest::addRow("a grade number run into a fraction is split") << "A363/8" << "A-36 3/8";
        QTest::addRow("A5003/16 is split after two digits") << "A5003/16" << "A-50 03/16";
        QTest::addRow("a B before an inch mark is an 8") << "1B\" X 2" << "18\" X 2";
        QTest::addRow("part numbers with a leading # go") << "HSS 4X4 #PN-12" << "HSS 4X4";
        // A point gets a zero only if a digit follows it and neither a digit nor another point
        // stands before it. So .375 becomes 0.375, while 1.375, 2..5, ..5, .X and 3. stay as
        // written.
        QTest::addRow("a bare decimal gets its zero") << "PLATE .375 X 48" << "PLATE 0.375 X 48";
        QTest::addRow("a point inside a number is not a bare decimal") << "1.375 X 2..5" << "1.375 X 2..5";
        QTest::addRow("every bare decimal gets its zero, first and last")
            << ".5 X .25 X.125" << "0.5 X 0.25 X0.125";
        // Letters, quote marks and slashes do not count as part of a number, so a point after any
        // of them is still bare: 1/.5 becomes 1/0.5.
        QTest::addRow("a bare decimal after letters, marks and a slash")
            << "PL.5 \".25 1/.5" << "PL0.5 \"0.25 1/0.5";
        QTest::addRow("a point before a non-digit or at the end stays") << "A. .X 3." << "A. .X 3.";
        QTest::addRow("a point after a point is not bare") << "..5" << "..5";
        QTest::addRow("a bare decimal after a blank beyond ASCII")
            << u"PLATE\u00A0.375"_qs << u"PLATE\u00A00.375"_qs;
        // The clean-up's patterns never match a text that is not valid UTF-16.
        QTest::addRow("a text with a lone surrogate keeps its bare decimal")
            << u"PLATE .375 \xD800"_qs << u"PLATE .375 \xD800"_qs;
        // Exactly two digits are needed. ANGLE 36 becomes ANGLE A-36, but in ANGLE 360 the third
        // digit blocks the match and the number is left to be read as a size.
        QTest::addRow("two digits after ANGLE are the grade") << "ANGLE 36 2 X 2 X 1/4" << "ANGLE A-36 2 X 2 X 1/4";
        QTest::addRow("three digits after ANGLE are not") << "ANGLE 360 2" << "ANGLE 360 2";
        QTest::addRow("lower case is written upper case") << "hss 4x4 a500" << "HSS 4X4 A500";
        QTest::addRow("a text beyond ASCII is upper-cased too") << "hss 4\u00D74 \u00E9" << "HSS 4\u00D74 \u00C9";
        // Both no-break spaces come out as ordinary spaces, since the match takes in the blanks on
        // either side of the 36 and the replacement writes its own.
        QTest::addRow("the ANGLE grade's blank replaces a no-break space")
            << "ANGLE\u00A036\u00A02" << "ANGLE A-36 2";
        // At the start of the line there is no blank in front of the part number, and the result
        // must still not begin with the one that followed it.
        QTest::addRow("a part number goes with the blank before it") << "#PN-1 W8X10" << "W8X10";
    }
    // Runs the two overloads on the same input: they must agree on the text, and the second one
    // also fills in the character facts.
    void cleanUp()
    {
        QFETCH(QString, input);
        QFETCH(QString, cleaned);
        QCOMPARE(steel_detail::cleanUpDescription(input), cleaned);
        // The character facts it leaves behind allow every character of the
        // result (the parse skips whatever they rule out).
        steel::CharFacts facts;
        const QString result = steel_detail::cleanUpDescription(input, facts);
        QCOMPARE(result, cleaned);
        // The check goes one way only. A fact that allows an absent character merely costs a
        // wasted step, but one that denies a present character would make the parse skip a rule
        // that applies.
        for (const QChar c : result) {
            // CharMask is built from a view, so each character is put into an array of its own and
            // tested alone; a mask of several characters would not show which one was denied.
            const char16_t one[] = {c.unicode()};
            QVERIFY2(facts.may(steel::CharMask(std::u16string_view(one, 1))), qPrintable(QString(c)));
        }
    }

    // The stage says how far the repairs run, and stage 2 includes the effects of stage 1. W8X8,5#
    // at stage 2 gives "W 8X 8.5#": the letter split and the blank after the X are what the stage
    // 1 rows show, and the comma has become a point as well.
    void workingTextRepairs_data()
    {
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<int>("stage");
        QTest::addColumn<QString>("expected");
        QTest::addRow("a leading word run into a number") << "L3X3" << 1 << "L 3X 3";
        // The first digit is split off as whole inches, so 11/2 becomes 1 1/2 and 13/16 becomes 1
        // 3/16. Whether that happens depends on the denominator: over 3 the text stays 11/3.
        QTest::addRow("11/2 is one and a half") << "PL 11/2 X 4" << 1 << "PL 1 1/2 X 4";
        QTest::addRow("13/16 is one and three sixteenths") << "PL 13/16" << 1 << "PL 1 3/16";
        QTest::addRow("an unknown denominator stays") << "PL 11/3" << 1 << "PL 11/3";
        // The digits are dealt out as 2, then 1/2, then 3/8. The 2 after the first slash closes
        // one fraction and the 3 opens the next, with an X put between the two sizes.
        QTest::addRow("two fractions run together on an angle") << "ANGLE 21/23/8" << 1 << "ANGLE 2 1/2 X 3/8";
        QTest::addRow("the letter I between numbers is an X") << "PL 4 I 6" << 1 << "PL 4X 6";
        QTest::addRow("an R between numbers is an X") << "PL 4R6" << 1 << "PL 4X 6";
        // The next rows settle when a slash is a fraction bar and when it stands for an X. A
        // decimal or a three-digit number on either side, or a mixed number before it, makes it an
        // X: 4.5/3 gives 4.5X 3, 3/100 gives 3X 100 and 1 1/2/3 gives 1 1/2X 3. Two short whole
        // numbers keep the slash, so 3/8 remains a fraction.
        QTest::addRow("a slash between decimals is an X") << "PL 4.5/3" << 1 << "PL 4.5X 3";
        QTest::addRow("a slash between long numbers is an X") << "PL 100/2" << 1 << "PL 100X 2";
        QTest::addRow("a slash between short numbers is a fraction") << "PL 3/8" << 1 << "PL 3/8";
        QTest::addRow("short numbers around a spaced slash stay") << "PL 3 / 8" << 1 << "PL 3 / 8";
        QTest::addRow("a slash after a mixed number is an X") << "PL 1 1/2/3" << 1 << "PL 1 1/2X 3";
        QTest::addRow("a slash before a decimal is an X") << "PL 3/4.5" << 1 << "PL 3X 4.5";
        QTest::addRow("a slash before a long number is an X") << "PL 3/100" << 1 << "PL 3X 100";
        // The same input comes back at stage 2 below, which shows what the second stage adds to
        // the spacing.
        QTest::addRow("stage 1 spaces the X of HSS 4X4 1 1/4") << "HSS 4X4 1 1/4" << 1 << "HSS 4X 4 1 1/4";
        // Text that is not valid UTF-16 matches no pattern, and no repair
        // done by hand may change it either.
        QTest::addRow("a lone surrogate leaves the X unspaced")
            << QStringLiteral("HSS 4X4 ") + QChar(0xD800) << 1 << QStringLiteral("HSS 4X4 ") + QChar(0xD800);
        // The whole 1 gives way to an X, leaving a quarter-inch wall on a 4 by 4 tube. With a 2 in
        // its place the repair does not apply, and the number stays 2 1/4.
        QTest::addRow("stage 2 reads the mixed number as a wall") << "HSS 4X4 1 1/4" << 2 << "HSS 4 X 4 X 1/4";
        QTest::addRow("2 1/4 is not a wall of a 4 tube") << "HSS 4X4 2 1/4" << 2 << "HSS 4X 4 2 1/4";
        // A wall in thousandths is a lone three-digit number from 100 to 119, and it is written
        // with "0." in front: 109 becomes 0.109. 120 is just past the range, and a number that
        // follows the letter A belongs to a grade.
        QTest::addRow("a lone 109 is a thousandths wall") << "X 109" << 2 << "X 0.109";
        QTest::addRow("120 is outside the wall range") << "X 120" << 2 << "X 120";
        QTest::addRow("a number after A is a grade") << "A 108" << 2 << "A 108";
        QTest::addRow("a decimal comma in a weight") << "W8X8,5#" << 2 << "W 8X 8.5#";
        // The ending goes only when it directly follows a digit. In "ARD" further down, the same
        // two letters follow an A and stay.
        QTest::addRow("ordinal endings drop") << "1ST 2ND" << 2 << "1 2";
        // The S must touch the digit: 4S becomes 45, while "4 S" keeps its letter. The case of the
        // S makes no difference.
        QTest::addRow("an S after a digit is a 5") << "4S X 2" << 2 << "45 X 2";
        // The steps below are skipped by what stands next to the digits and
        // blanks of the text: each pair at the ends of the text, in lower
        // case, after another blank than the space, and one character away.
        QTest::addRow("an ordinal ending at the end of the text") << "PL 3RD" << 2 << "PL 3";
        QTest::addRow("an ordinal ending in lower case") << "pl 2nd x 4th" << 2 << "pl 2 x 4";
        QTest::addRow("an ordinal ending after a letter stays") << "PL ARD 4" << 2 << "PL ARD 4";
        QTest::addRow("an s after a digit in lower case") << "4s x 2" << 2 << "45 x 2";
        QTest::addRow("an S after a blank stays") << "4 S X 2" << 2 << "4 S X 2";
        // A slash directly after a digit that has a blank or the end of the text behind it has no
        // denominator, so it is removed. The tab itself survives, which shows that only the slash
        // is taken out.
        QTest::addRow("a slash before a tab is dropped") << "PL 3/\t4" << 2 << "PL 3\t4";
        QTest::addRow("a slash at the end is dropped") << "PL 3/" << 2 << "PL 3";
        // The slash stays because a character stands on both sides of it, yet the expected text
        // still differs from the input: the B after it is read as an 8, giving 3/8.
        QTest::addRow("a slash between a digit and a letter stays") << "PL 3/B X" << 2 << "PL 3/8 X";
        QTest::addRow("a blank on one side of a slash only stays") << "PL 3 /4" << 2 << "PL 3 /4";
        QTest::addRow("a slash at the start has no blank before it") << "/4 X 2" << 2 << "/4 X 2";
        // Two X marks merge only across at least one blank, in any mix of cases, and the result is
        // an upper-case X. "XX" with nothing between is left alone.
        QTest::addRow("X, blanks and x are one X") << "4 X  x 2" << 2 << "4 X 2";
        QTest::addRow("x and X across a tab are one X") << "4 x\tX 2" << 2 << "4 X 2";
        QTest::addRow("X beside X with no blank stays") << "4 XX 2" << 2 << "4 XX 2";
        QTest::addRow("a lone 110 at the end is a wall") << "X 4 110" << 2 << "X 4 0.110";
        QTest::addRow("a lone 100 at the start is a wall") << "100 X 4" << 2 << "0.100 X 4";
        QTest::addRow("a lone 119 before a tab is a wall") << "4 119\tX" << 2 << "4 0.119\tX";
        // Two repairs act on the same number. The three digits after the slash turn it into an X,
        // giving 4X 112, and the lone 112 then gets its point, giving 4X 0.112.
        QTest::addRow("a slash before 112 is an X, and the 112 a wall") << "4/112 X" << 2 << "4X 0.112 X";
        QTest::addRow("1100 is four digits") << "X 1100" << 2 << "X 1100";
        // Digits are counted over the whole run, so the four digits of 2000 are not touched and do
        // not stop the separate 101 from being read as a wall.
        QTest::addRow("a lone 101 after a 4-digit number") << "2000 101" << 2 << "2000 0.101";
        QTest::addRow("a three-digit run followed by a letter stays") << "X 110A" << 2 << "X 110A";
        // Beyond ASCII the run is read by the same rules: any blank of the \s
        // class (not U+0085) may end it, and only an ASCII word character
        // before it keeps it.
        QTest::addRow("a lone 110 before a no-break space is a wall")
            << QString::fromUtf16(u"X 110\u00a0") << 2 << QString::fromUtf16(u"X 0.110\u00a0");
        QTest::addRow("a 110 before U+0085 stays")
            << QString::fromUtf16(u"X 110\u0085") << 2 << QString::fromUtf16(u"X 110\u0085");
        QTest::addRow("a lone 111 before an ideographic space is a wall")
            << QString::fromUtf16(u"X 111\u3000A500") << 2 << QString::fromUtf16(u"X 0.111\u3000A500");
        QTest::addRow("a letter beyond ASCII before 110 does not keep it")
            << QString::fromUtf16(u"\u00e9110 X") << 2 << QString::fromUtf16(u"\u00e90.110 X");
        QTest::addRow("a lone 109 between no-break spaces is a wall")
            << QString::fromUtf16(u"X\u00a0109\u00a04") << 2 << QString::fromUtf16(u"X\u00a00.109\u00a04");
        QTest::addRow("120 before a no-break space stays")
            << QString::fromUtf16(u"X 120\u00a0") << 2 << QString::fromUtf16(u"X 120\u00a0");
        QTest::addRow("a fraction with a foot mark is in inches") << "3/8' PL" << 2 << "3/8\" PL";
        // The ½ sign is written out as 1/2 right behind the 2 with no blank, so the text reads
        // 21/2. It is not split the way 11/2 is, and the parse rows for unicode fractions expect
        // this same form in the dimensions.
        QTest::addRow("2½ becomes 21/2 after the repeated repairs") << "PL 2½" << 2 << "PL 21/2";
        // The two words are taken out but the blanks after them stay, so the expected text begins
        // with two spaces. Working text is not trimmed again.
        QTest::addRow("RECT and TUBING force a rectangular shape") << "RECT TUBING 4X2" << 2 << "  4X 2";
    }
    // Calls the repairs directly, without cleanUpDescription() first. That is why rows can hold
    // lower-case text such as "4s x 2", which the clean-up would have changed to upper case.
    void workingTextRepairs()
    {
        QFETCH(QString, cleaned);
        QFETCH(int, stage);
        QFETCH(QString, expected);
        QCOMPARE(steel_detail::repairedWorkingText(cleaned, stage), expected);
    }

    // Each row gives one complete line and the full text of its result. Lengths are in inches, and
    // whether the text ends in ".0" depends on the form or path that read the line, so an expected
    // value cannot be tidied from 240 to 240.0.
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
        // The first number is the length in feet, 20 * 12 = 240, and not a side of the tube. This
        // form also reports grade A as B, whereas the square form further down keeps the letter it
        // was given.
        QTest::addRow("rectangular, length first, grade A read as B")
            << "RECTANGULAR STRUCTURAL STEEL TUBING A500 GR. A 20 X 4″ X 2″ X 1/4″ WALL"
            << expect("HSS REC", "4 X 2 X 1/4", "240", "A500-B");
        // The 20 is used twice, as the first dimension and as the length of 20 * 12 = 240. The
        // final 4 becomes 0.4, and the 8 run into A500 is read as the letter B.
        QTest::addRow("rectangular numeric form reuses the first number as the length")
            << "RECTANGULAR STRUCTURAL STEEL TUBING A5008 2.5) 20 X 250 X 4"
            << expect("HSS REC", "20 X 250 X 0.4", "240", "A500-B");
        // The two sides may stand next to each other without an X as long as both carry inch
        // marks. The 6 after 20' counts as inches, so the length is 240 + 6 = 246.
        QTest::addRow("rectangular with two inch sizes and feet plus inches")
            << "RECTANGULAR A500 GR B 5 1/2\" 3\" X 1/4\" X 20' 6" << expect("HSS REC", "5 1/2 X 3 X 1/4", "246", "A500-B");
        QTest::addRow("rectangular with the wall run into WALL")
            << "RECTANGULAR A500 6\" X 4\" X 250WALL" << expect("HSS REC", "6 X 4 X 0.250", "null", "A500");
        QTest::addRow("rectangular with WALL then feet")
            << "RECTANGULAR A500 6\" X 4\" X 1/4\" WALL X 20'" << expect("HSS REC", "6 X 4 X 1/4", "240", "A500");
        // Both sizes are in feet: the 4' width becomes 48.0 in the dimensions and the 8' becomes
        // the length 96.0. The gauge keeps its name here, while the SHEET forms below turn 16 GA
        // into 0.060.
        QTest::addRow("galvanized gauge sheet in feet")
            << "16 GA GALVANIZED SHEET 4' X 8'" << expect("SHEET", "16GA X 48.0", "96.0", "GALVANIZED");
        // 240' gives 240 * 12 = 2880.0, and it stays. On the general path a length of 2880 is
        // divided by 12 again, as the stock-length row shows.
        QTest::addRow("a special form skips the stock-length correction")
            << "16 GA GALVANIZED SHEET 4' X 240'" << expect("SHEET", "16GA X 48.0", "2880.0", "GALVANIZED");
        QTest::addRow("pocket shim with a doubled X")
            << "1/2\" X X 4-1/2\" POCKET SHIM AR400" << expect("POCKET SHIM", "1/2", "4.5", "AR400");
        // The 6" is lost on purpose: with the grade after the words, the shorter form matches
        // first and has no place for a length. With the grade before the words, as in a later row,
        // the same three sizes give 6.0.
        QTest::addRow("pocket shim, thickness by width wins over the three-size form")
            << "1/2\" X 4\" X 6\" POCKET SHIM AR400" << expect("POCKET SHIM", "1/2 X 4", "null", "AR400");
        QTest::addRow("spring board shim, word first")
            << "SPRING BOARD SHIM 1/2\" X 4\" X 6\" AR400" << expect("SPRING BOARD SHIM", "1/2 X 4", "6.0", "AR400");
        QTest::addRow("spring board shim, sizes first, two grades")
            << "1/2\" X 4\" X 6\" SPRING BOARD SHIM AR400/AR500"
            << expect("SPRING BOARD SHIM", "1/2 X 4", "6.0", "AR400/AR500");
        QTest::addRow("pocket shim with three sizes then the grade")
            << "1/2\" X 4\" X 6\" AR400 POCKET SHIM" << expect("POCKET SHIM", "1/2 X 4", "6.0", "AR400");
        QTest::addRow("part number of a dash and digits taken out, a weight mark kept")
            << "#-12 PL 1/2 X 4" << expect("PLATE", "1/2 X 4", "null", "null");
        QTest::addRow("a bare decimal after an X gets its zero")
            << "PL X.25 X 4" << expect("PLATE", "0.25 X 4", "null", "null");
        QTest::addRow("a 375 set apart from its 3 read as 0.375")
            << "ANGLE 375  3 X 2" << expect("ANGLE", "0.375 X 2 X 2", "null", "null");
        // The prime character counts as a foot mark just like the apostrophe, so the length is 20
        // * 12 + 6 = 246.0.
        QTest::addRow("channel long form with a prime mark")
            << "CHANNEL C 8 X 11.5 20′-6" << expect("CHANNEL", "8 X 11.5", "246.0", "null");
        // "We" is taken as a misread 6, and this row checks that the reading survives blanks
        // between the two letters and a switch of case.
        QTest::addRow("wide flange depth read as We, spaced and in lower case")
            << "WIDE FLANGE W-BEAM 20' w  E x 15" << expect("WIDE FLANGE W-BEAM", "6 X 15", "240", "null");
        // Compare this with the row below that ends in 20″. Without the mark the line misses the
        // whole-line form and the general cascade answers, which changes the shape to W, the sizes
        // to 8.0 X 10.0 and the length to a real 240.0.
        QTest::addRow("beam W with no inch mark is read by the cascade")
            << "BEAM W8 X 10# X 20" << expect("W", "8.0 X 10.0", "240.0", "null");
        QTest::addRow("MC channel with a weight mark after the size")
            << "MC6 X 12# X 20'" << expect("MC CHANNEL", "6 X 12", "240.0", "null");
        QTest::addRow("MC channel numbers before the words")
            << "6 12 20' MC CHANNEL" << expect("MC CHANNEL", "6 X 12", "240.0", "null");
        QTest::addRow("tread sheet in lower case with two blanks")
            << "tread  sheet 1/8" << expect("TS", "1/8", "null", "null");
        // The parts add up as 20 * 12 + 6.5 + 0.25 = 246.75, so a decimal and a fraction may both
        // belong to the inch part.
        QTest::addRow("feet, a spaced dash, decimal inches and a fraction")
            << "ANGLE 2X2X1/4 20 -6.5 1/4" << expect("ANGLE", "2 X 2 X 1/4", "246.75", "null");
        QTest::addRow("a lone 100 to 119 is a wall without its zero, each place it stands")
            << "TUBE 110 2 X 2 X 110" << expect("TUBE", "0.110 X 2 X 2 X 0.110", "null", "null");
        QTest::addRow("a lone 100 to 119 after a grade letter stays a number")
            << "HSS 4X4 A-120" << expect("HSS SQ", "4 X 4", "null", "A120");
        QTest::addRow("a lone 100 to 119 after a weight stays a number")
            << "HSS 4X4 12# 110" << expect("HSS SQ", "4 X 4", "1.32", "null");
        QTest::addRow("pocket shim with its grade before it, in lower case and spaced")
            << "1/2\" X 4\" X 6\" ar400  pocket   shim" << expect("POCKET SHIM", "1/2 X 4", "6.0", "AR400");
        // The blank between the grade and the words is part of the form. Without it the sizes and
        // the length are still found by other rules, but the shape and the grade are not.
        QTest::addRow("pocket shim grade run into the words is not that form")
            << "1/2\" X 4\" X 6\" AR400POCKET SHIM" << expect("UNKNOWN", "1/2 X 4", "6.0", "null");
        QTest::addRow("pocket shim words run into the grade are not that form")
            << "1/2\" X 4\" POCKET SHIMAR400" << expect("null", "1/2 X 4", "null", "null");
        // With a grade on each side of the second pair of words, the later one is reported.
        QTest::addRow("pocket shim, the grade after the second pair of words")
            << "POCKET SHIM 1/2\" X 4\" AR400 POCKET SHIM AR500" << expect("POCKET SHIM", "1/2 X 4", "null", "AR500");
        QTest::addRow("wide flange with the depth read as We")
            << "WIDE FLANGE W-BEAM 20' We X 15#" << expect("WIDE FLANGE W-BEAM", "6 X 15", "240", "null");
        QTest::addRow("beam W with the inch-marked number taken as feet")
            << "BEAM W8 X 10# X 20″" << expect("WIDE FLANGE W-BEAM", "8 X 10", "240", "null");
        // 250 is read as thousandths and written as the fraction 1/4, while 109 in the next row
        // comes back as the decimal 0.109. The form with inch marks and 250WALL writes 0.250 for
        // the same wall, so the notation depends on the form that matched.
        QTest::addRow("run-together rectangular with a thousandths wall")
            << "RECTANGULAR A500 6X4X250 WALL" << expect("HSS REC", "6 X 4 X 1/4", "null", "A500");
        QTest::addRow("run-together rectangular, 109 stays a decimal wall")
            << "RECTANGULAR A500 6X4X109 WALL" << expect("HSS REC", "6 X 4 X 0.109", "null", "A500");
        // From 10 upwards the third part is a length in feet, 20 * 12 = 240, and the tube then has
        // no wall. The same limit applies to a fourth part: 20 is a length, 8 is dropped.
        QTest::addRow("run-together rectangular, a third part of 10 or more is feet")
            << "RECTANGULAR A500 6X4X20" << expect("HSS REC", "6 X 4", "240", "A500");
        QTest::addRow("run-together rectangular with a fourth part in feet")
            << "RECTANGULAR A500 6X4X1/4X20" << expect("HSS REC", "6 X 4 X 1/4", "240", "A500");
        QTest::addRow("run-together rectangular, a fourth part below 10 is no length")
            << "RECTANGULAR A500 6X4X1/4X8" << expect("HSS REC", "6 X 4 X 1/4", "null", "A500");
        // The letter before the first size is ignored, and the text .2503/16 is cut after three
        // decimals. The wall is 0.250 and the fraction behind it is thrown away.
        QTest::addRow("run-together rectangular, a leading capital and a decimal run into a fraction")
            << "RECTANGULAR A500 B6X4X.2503/16" << expect("HSS REC", "6 X 4 X 0.250", "null", "A500");
        // The M stands for the slash and 61 for 16, which makes the wall 3/16. With 1M4 only the
        // slash needs mending.
        QTest::addRow("run-together rectangular, M61 read as sixteenths")
            << "RECTANGULAR A500 6X4X3M61X20" << expect("HSS REC", "6 X 4 X 3/16", "240", "A500");
        QTest::addRow("run-together rectangular, an M between digits read as a slash")
            << "RECTANGULAR A500 6X4X1M4" << expect("HSS REC", "6 X 4 X 1/4", "null", "A500");
        QTest::addRow("run-together rectangular, a third part of 12 is a half")
            << "RECTANGULAR A500 6X4X12X20" << expect("HSS REC", "6 X 4 X 1/2", "240", "A500");
        // Only three digits are taken as thousandths. 2500 therefore falls under the feet rule,
        // and 2500 * 12 = 30000 is the expected length however large it looks.
        QTest::addRow("run-together rectangular, four digits are no thousandths")
            << "RECTANGULAR A500 6X4X2500" << expect("HSS REC", "6 X 4", "30000", "A500");
        QTest::addRow("run-together rectangular with times signs")
            << "RECTANGULAR A500 6×4×1/4×20" << expect("HSS REC", "6 X 4 X 1/4", "240", "A500");
        QTest::addRow("rectangular size by three digits, then the wall")
            << "RECTANGULAR A500 6X250 1/4 WALL" << expect("HSS REC", "6 X 1/4", "null", "A500");
        // The .35 in the brackets overrules the 7/16 written in the size and gives 1/4. In the
        // next row the same brackets have no effect, because 3/16 is already a standard wall.
        QTest::addRow("square tube wall corrected from the weight in brackets")
            << "SQUARE A500 6\" X 6\" X 7/16\" X 20' (6X6X .35)" << expect("HSS SQ", "6 X 6 X 1/4", "240", "A500");
        QTest::addRow("a standard wall is kept whatever the weight")
            << "SQUARE A500 6\" X 6\" X 3/16\" X 20' (6X6X .35)" << expect("HSS SQ", "6 X 6 X 3/16", "240", "A500");
        QTest::addRow("the square form writes the grade letter as given")
            << "SQUARE A500 GR A 4\" X 4\" X 1/4\" X 20' (NOTE)" << expect("HSS SQ", "4 X 4 X 1/4", "240", "A500-A");
        QTest::addRow("gauge sheet in inches")
            << "SHEET 16 GA. 48″ X 96″" << expect("SHEET", "0.060 X 48", "96.0", "null");
        // A gauge that the lookup does not know is kept as text, so the dimensions say "9 GA"
        // where 16 GA gives 0.060.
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
        // The wall may come first: the 1/4 is moved behind the two equal sides, and the fourth
        // number is a length of 20 * 12 = 240.0.
        QTest::addRow("square tubing written wall first")
            << "SQ TUBING 1/4 X 4 X 4 X 20" << expect("HSS SQ", "4 X 4 X 1/4", "240.0", "null");
        QTest::addRow("angle with a doubled X returns early, read in the raw text")
            << "ANGLE 3 X X 3 X 20'" << expect("ANGLE", "3 X 3", "240.0", "null");
        // The last zero of 200 is read as a foot mark, so 200-0 means 20'-0 and gives 240.0. By
        // the same reading 240-0 further down is 24 feet, or 288.
        QTest::addRow("W with 200-0 read as twenty feet")
            << "W8X10 200-0 A36" << expect("W", "8 X 10", "240.0", "A36");
        // Here A500B is written A500-B, although the HSS lines at the top of the table leave the
        // same grade as A500B. Equal sides make the shape square; the next row has unequal sides
        // and is rectangular.
        QTest::addRow("TS long form, equal sides")
            << "TS 4X4X1/4 20'-6 A500B" << expect("HSS SQ", "4 X 4 X 1/4", "246.0", "A500-B");
        QTest::addRow("TS short form, unequal sides")
            << "TS 6X4X1/4" << expect("HSS REC", "6 X 4 X 1/4", "null", "null");
        // The following rows show the one notation that different spellings reduce to: the letter
        // or number after GR is joined with a dash, so "GR. B", "GR B" and a run-on 8 give A500-B,
        // and "GR 50" gives A572-50.
        QTest::addRow("grade A500 GR. B") << "HSS 4X4X1/4 A500 GR. B" << expect("HSS SQ", "4 X 4 X 1/4", "null", "A500-B");
        QTest::addRow("grade A572 GR 50") << "PLATE 1/2 X 48 X 96 A572 GR 50" << expect("PLATE", "1/2 X 48", "96.0", "A572-50");
        QTest::addRow("grade A-36") << "ANGLE 2 X 2 X 1/4 A-36" << expect("ANGLE", "2 X 2 X 1/4", "null", "A36");
        // The dash or blank between the A and the number goes, whichever
        // blank it is; a dash after the number stays.
        QTest::addRow("grade A 36") << "W8X10 A 36" << expect("W", "8 X 10", "null", "A36");
        QTest::addRow("grade A, ideographic blank, 992")
            << u"W8X10 A\u3000992"_qs << expect("W", "8 X 10", "null", "A992");
        QTest::addRow("grade A-572-50") << "W8X10 A-572-50" << expect("W", "8 X 10", "null", "A572-50");
        QTest::addRow("grade A-500 GR B") << "HSS 4X4X1/4 A-500 GR B" << expect("HSS SQ", "4 X 4 X 1/4", "null", "A500-B");
        QTest::addRow("grade after another A") << "W8X10 AA-36" << expect("W", "8 X 10", "null", "A36");
        QTest::addRow("grade A500GRC") << "HSS 6X4X1/4 A500GRC" << expect("HSS REC", "6 X 4 X 1/4", "null", "A500-C");
        QTest::addRow("grade A5008") << "HSS 6X4X1/4 A5008" << expect("HSS REC", "6 X 4 X 1/4", "null", "A500-B");
        QTest::addRow("grade ALUMINUM 6061-T6") << "BAR ALUMINUM 6061-T6 1 X 2" << expect("BAR", "1 X 2", "null", "6061-T6");
        // On a line that says SQ TUBE, the 20 after GR is left for the length, 20 * 12 = 240.0,
        // and the grade stays A500. A 50 in the same place is a grade, and so is the 20 once the
        // line says HSS instead.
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
        // 2880 is 240 * 12, a stock length that was converted to inches once too often, so it is
        // divided by 12 again.
        QTest::addRow("the general path corrects a stock length in inches")
            << "PLATE 1/4 X 48 X 2880" << expect("PLATE", "1/4 X 48", "240.0", "null");

        // The general cascade, second part.
        QTest::addRow("S beam comes back as W") << "S8X18.4 20" << expect("W", "8 X 18.4", "240.0", "null");
        // The small 3 is passed over and the 20 behind it becomes the length, 240.0. Without that
        // limit, stray small numbers after a size would end up as lengths.
        QTest::addRow("the trailing run skips numbers below 5")
            << "S8X18.4 3 20" << expect("W", "8 X 18.4", "240.0", "null");
        // The bracketed values are used for the dimensions: 2.375 in place of the nominal 2, and
        // .154 in place of STD. A random-length word is returned as the length itself, so a length
        // is not always a number.
        QTest::addRow("welded pipe with a random-length word")
            << "PIPE ERW-CS 2\" (2.375) X STD (.154) SRL (21') A53B"
            << expect("PIPE ERW", "2.375 X 0.154", "SRL", "A53B");
        QTest::addRow("pipe schedule form keeps 720 inches")
            << "PIPE 2\" SCH 40 60'-0\" A53B" << expect("PIPE SCH 40", "2", "720.0", "A53-B");
        // The grade stands before PIPE, and this form fills in only what it finds in its own
        // pattern, so the result has no grade at all.
        QTest::addRow("pipe schedule form ignores a grade found earlier")
            << "A53 PIPE 2\" SCH 40 20'-0\"" << expect("PIPE SCH 40", "2", "240.0", "null");
        // 60 * 12 = 720.0 is kept because this form returns before the stock-length correction.
        // The channel in the next row goes through it, and 720 / 12 gives 60.0.
        QTest::addRow("MC channel returns early and keeps 720 inches")
            << "MC6 X 12# X 60'" << expect("MC CHANNEL", "6 X 12", "720.0", "null");
        QTest::addRow("a channel on the general path turns 720 into 60.0")
            << "C6 X 8.2# X 60'" << expect("CHANNEL", "6 X 8.2", "60.0", "null");
        // A number of 12 or more behind the diameter is taken as feet, so 20 gives 240.0.
        QTest::addRow("round bar numbers of 12 or more are feet")
            << "ROUND BAR 1-1/2 X 20" << expect("ROUND BAR", "1-1/2", "240.0", "null");
        QTest::addRow("round bar with /B read as eighths")
            << "ROUND BAR 3/B X 20" << expect("ROUND BAR", "3/8", "240.0", "null");
        QTest::addRow("rectangular thousandths wall") << "HSS 6X4X250" << expect("HSS REC", "6 X 4 X 0.250", "null", "null");
        // A single size serves for both sides, and the fraction is the wall. In the next row the
        // second number is whole, so it is taken as a side instead: 4 X 2 with no wall.
        QTest::addRow("square tube size and wall") << "SQ TUBE 4X1/4" << expect("HSS SQ", "4 X 4 X 1/4", "null", "null");
        QTest::addRow("square tube, a whole second number is not a wall")
            << "SQ TUBE 4X2" << expect("HSS SQ", "4 X 2", "null", "null");
        QTest::addRow("square tube with a bare size") << "SQ TUBE 4" << expect("HSS SQ", "4 X 4", "null", "null");
        // With no shape word to go by, the third part is taken as inches and is not multiplied by
        // 12.
        QTest::addRow("three parts and no shape") << "4 X 6 X 96" << expect("UNKNOWN", "4 X 6", "96.0", "null");
        QTest::addRow("a mixed number keeps its blank") << "PLATE 1 1/2 X 48 X 96" << expect("PLATE", "1 1/2 X 48", "96.0", "null");
        // A length marked as inches is kept as it is: 12" LG is 12.0, not twelve feet.
        QTest::addRow("mechanical tubing with OD, wall and inch length")
            << "SLEEVE MECH TUBING 2\" OD X .25 WALL 12\" LG" << expect("MECH TUBING", "2 X 0.25", "12.0", "null");
        QTest::addRow("DOM welded tubing with a bracketed wall")
            << "DOM WELDED TUBING 2\" OD X (.120 WALL)" << expect("DOM WELDED TUBING", "2 X 0.120", "null", "null");
        // SEAMLESS is reported in the grade field, not in the shape.
        QTest::addRow("seamless tubing") << "SEAMLESS TUBING 2\" OD X .25 WALL" << expect("TUBING", "2 X 0.25", "null", "SEAMLESS");
        QTest::addRow("hot-rolled sheet gets A1011") << "HR SHEET 1/4 X 48 X 96" << expect("SHEET", "1/4 X 48", "96.0", "A1011");
        // With an AR grade only the thickness stays in the dimensions; the second part is the
        // length, already in inches.
        QTest::addRow("AR plate size and length") << "PLATE AR400 1/2 X 48" << expect("PLATE", "1/2", "48.0", "AR400");
        QTest::addRow("channel with a weight and a trailing length")
            << "CHANNEL 8 X 11.5# 20" << expect("CHANNEL", "8 X 11.5", "240.0", "null");
        // The trailing number is a length unless the size already holds it
        // as a whole number (no digit or point run into it).
        QTest::addRow("channel trailing number equal to the depth is no length")
            << "CHANNEL 8 X 11.5# 8" << expect("CHANNEL", "8 X 11.5", "null", "null");
        QTest::addRow("channel trailing number equal to the weight is no length")
            << "CHANNEL 8 X 11.5# 11.5" << expect("CHANNEL", "8 X 11.5", "null", "null");
        // The characters 1.5 occur inside 11.5, but straight after a digit, so they are not that
        // number. The result is 1.5 * 12 = 18.0.
        QTest::addRow("channel trailing number inside the weight after a digit")
            << "CHANNEL 8 X 11.5# 1.5" << expect("CHANNEL", "8 X 11.5", "18.0", "null");
        // The 11 in 11.5 runs on into a point, so this is a different number and gives 11 * 12 =
        // 132.0.
        QTest::addRow("channel trailing number before the weight's point")
            << "CHANNEL 8 X 11.5# 11" << expect("CHANNEL", "8 X 11.5", "132.0", "null");
        // The 2 that ends the depth 12 does not count as a match either, and the trailing 2 gives
        // 24.0.
        QTest::addRow("channel trailing number at the end of the depth")
            << "CHANNEL 12 X 20.7# 2" << expect("CHANNEL", "12 X 20.7", "24.0", "null");
        QTest::addRow("channel with its three parts spaced, feet last")
            << "C 8 X 11.5 X 20'" << expect("CHANNEL", "8 X 11.5", "240.0", "null");
        // A word in front of the weight: the weight and the length are read
        // from the other parts.
        QTest::addRow("channel with a word before its weight")
            << "CHANNEL MC X 11.5 X 20" << expect("CHANNEL", "11.5", "240.0", "null");
        // A zero is treated as no length at all, so the field is null and not 0.0. The zero plate
        // length below follows the same rule.
        QTest::addRow("channel with a zero third part has no length")
            << "CHANNEL 6 X 8.2 X 0" << expect("CHANNEL", "6 X 8.2", "null", "null");
        QTest::addRow("channel written with a C") << "C8X11.5 20'" << expect("CHANNEL", "8 X 11.5", "240.0", "null");
        QTest::addRow("pipe STD with feet") << "PIPE 3\" STD 21'" << expect("PIPE STD", "3", "252.0", "null");
        QTest::addRow("rectangular tube with a fourth part in feet")
            << "HSS 6 X 4 X 1/4 X 20" << expect("HSS REC", "6 X 4 X 1/4", "240.0", "null");

        // Real bill-of-materials lines that once came out wrong.
        QTest::addRow("beam weight with decimals makes no length")
            << "S5X14.75" << expect("W", "5 X 14.75", "null", "null");
        QTest::addRow("beam weight with one decimal makes no length")
            << "W8X18.4" << expect("W", "8 X 18.4", "null", "null");
        QTest::addRow("beam weight with decimals, grade and feet")
            << "W8X18.4 A992 20'" << expect("W", "8 X 18.4", "240.0", "A992");
        QTest::addRow("spaced unequal angle keeps its fraction")
            << "L 5 x 3 x 5/16" << expect("ANGLE", "5 X 3 X 5/16", "null", "null");
        QTest::addRow("spaced unequal angle, sixteenths") << "L 8 x 6 x 7/16" << expect("ANGLE", "8 X 6 X 7/16", "null", "null");
        QTest::addRow("spaced unequal angle with feet")
            << "L 5 x 3 x 5/16 20'" << expect("ANGLE", "5 X 3 X 5/16", "240.0", "null");
        // A plate's third part is already in inches, so 120 stays 120.0. This is where plates
        // differ from bars, whose third part is multiplied by 12.
        QTest::addRow("plate word first, inch marks")
            << "PLATE 1/4\" x 60\" x 120\"" << expect("PLATE", "1/4 X 60", "120.0", "null");
        QTest::addRow("plate word first, no marks")
            << "PLATE 1/4 x 60 x 120" << expect("PLATE", "1/4 X 60", "120.0", "null");
        // A thickness written before the word is joined with the numbers behind it, so the line
        // reads as 3/4 X 96 X 48 and the last number is the length.
        QTest::addRow("thickness before the plate word, marked")
            << "3/4\" PLATE 96 X 48" << expect("PLATE", "3/4 X 96", "48.0", "null");
        QTest::addRow("thickness before the plate word, unmarked")
            << "3/4 PLATE 96 X 48" << expect("PLATE", "3/4 X 96", "48.0", "null");
        QTest::addRow("plate with every part marked")
            << "PLATE 3/4\" X 48\" X 96\"" << expect("PLATE", "3/4 X 48", "96.0", "null");
        QTest::addRow("a mixed thickness before the plate word stays one part")
            << "1 1/2 PLATE 48 X 96" << expect("PLATE", "1 1/2 X 48", "96.0", "null");
        // A thickness cannot be 375 on a 48 wide plate, so it is read as 0.375. The next row needs
        // the same treatment for a smaller number: 12 is more than twice the width of 4 and
        // becomes 0.12.
        QTest::addRow("a plate thickness far above the width reads as thousandths")
            << "PLATE 375 X 48 X 96" << expect("PLATE", "0.375 X 48", "96.0", "null");
        QTest::addRow("a plate thickness above twice the width gets its point")
            << "PLATE 12 X 4 X 96" << expect("PLATE", "0.12 X 4", "96.0", "null");
        QTest::addRow("a marked plate length with blanks around it")
            << "PLATE 1/4 X 48 X  96 \"" << expect("PLATE", "1/4 X 48", "96.0", "null");
        QTest::addRow("a zero plate length is no length") << "PLATE 1/4 X 48 X 0" << expect("PLATE", "1/4 X 48", "null", "null");
        QTest::addRow("a marked thickness run into the width")
            << "PLATE 1/2\" 1/4 X 48" << expect("PLATE", "1/2 X 1/4", "48.0", "null");
        // The 20 in third place is read as feet and gives 240.0. In the next row a flat bar has
        // the 20 after its sizes without an X, and there it stays 20.0.
        QTest::addRow("a bar's third part is feet") << "BAR 1/2 X 2 X 20" << expect("BAR", "1/2 X 2", "240.0", "null");
        QTest::addRow("a flat bar's length after its two parts")
            << "FLAT BAR 1/4 X 2 20" << expect("FLAT BAR", "1/4 X 2", "20.0", "null");
        QTest::addRow("gauge before the sheet word")
            << "14GA SHEET 36 X 96" << expect("SHEET", "0.075 X 36", "96.0", "null");
        QTest::addRow("spaced gauge before the sheet word")
            << "12 GA SHEET 48 X 120" << expect("SHEET", "0.105 X 48", "120.0", "null");
        // The end of GA followed by 48 looks just like the grade "A 48". The sheet row with "G A"
        // written apart, in the later form-check table, does come back with grade A48.
        QTest::addRow("a number after GA is no grade")
            << "SHEET 12 GA 48 X 120" << expect("SHEET", "0.105 X 48", "120.0", "null");
        QTest::addRow("a gauge alone") << "12 GA" << expect("null", "0.105", "null", "null");
        // The gauge is turned into its thickness, 0.120, before the parts are counted, and the
        // feet behind it remain a length: 24 * 12 = 288.0.
        QTest::addRow("square tube gauge followed by feet")
            << "SQ TUBE 2 X 2 X 11GA 24'" << expect("HSS SQ", "2 X 2 X 0.120", "288.0", "null");
        QTest::addRow("AR grade before the plate word")
            << "AR450 PLATE 3/8 X 48 X 96" << expect("PLATE", "3/8 X 48", "96.0", "AR450");
        QTest::addRow("AR grade after the plate word")
            << "PLATE AR450 3/8 X 48 X 96" << expect("PLATE", "3/8 X 48", "96.0", "AR450");
        QTest::addRow("an AR grade alone is a plate") << "AR400" << expect("PLATE", "null", "null", "AR400");
        // The length is 6 * 12 + 3 + 0.5 = 75.5. The fraction may follow the whole inches after a
        // blank or after a hyphen.
        QTest::addRow("feet and inches with a fractional inch")
            << "L3x3x1/4 x 6'-3 1/2\"" << expect("ANGLE", "3 X 3 X 1/4", "75.5", "null");
        QTest::addRow("feet and inches with a hyphenated fractional inch")
            << "L3X3X1/4 6'-3-1/2\"" << expect("ANGLE", "3 X 3 X 1/4", "75.5", "null");
        QTest::addRow("feet and whole inches stay as they were")
            << "L3x3x1/4 x 6'-3\"" << expect("ANGLE", "3 X 3 X 1/4", "75.0", "null");
        QTest::addRow("beam with feet and a fractional inch")
            << "W8X10 X 6'-3 1/2\"" << expect("W", "8 X 10", "75.5", "null");
        QTest::addRow("12 inches or more after the feet is no inch part")
            << "24' 12 CP ⅜" << expect("PLATE", "3/8", "300.0", "null");
        // 118 lies within the 100 to 119 range that is otherwise read as a wall in thousandths.
        // Because it is the second number of a beam designation, it must stay a weight.
        QTest::addRow("weight of 118 is no wall") << "W33X118" << expect("W", "33 X 118", "null", "null");
        QTest::addRow("weight of 101 on an HP") << "HP16X101" << expect("HP", "16 X 101", "null", "null");
        QTest::addRow("weight of 115 on a tee") << "WT22X115" << expect("WT", "22 X 115", "null", "null");
        QTest::addRow("digits of the weight make no length") << "W14X145" << expect("W", "14 X 145", "null", "null");
        QTest::addRow("tube wall digits make no length")
            << "HSS18X6X5/16" << expect("HSS REC", "18 X 6 X 5/16", "null", "null");
        // A third part of 1 is still a plausible thickness. From 2 upwards it is taken as feet, so
        // the 8 in L3X3X8 gives a length of 96.0.
        QTest::addRow("a whole angle thickness") << "L8X4X1" << expect("ANGLE", "8 X 4 X 1", "null", "null");
        QTest::addRow("a mixed angle thickness")
            << "L12X12X1-3/8" << expect("ANGLE", "12 X 12 X 1-3/8", "null", "null");
        QTest::addRow("an angle's third part of 2 or more is still feet")
            << "L3X3X8" << expect("ANGLE", "3 X 3 X 3", "96.0", "null");
        QTest::addRow("a two-digit square tube") << "HSS22X22X7/8" << expect("HSS SQ", "22 X 22 X 7/8", "null", "null");
        // 44 beside a 4 is read as a 4 typed twice. In the row above, both sides are 22 and they
        // are kept, so the repair must not fire on a size that is really square.
        QTest::addRow("a doubled digit is still read as a typo")
            << "SQ TUBE 44X4X1/4" << expect("HSS SQ", "4 X 4 X 1/4", "null", "null");
        QTest::addRow("designation with a length after an X")
            << "W36X361 X 40'" << expect("W", "36 X 361", "480.0", "null");

        // Repairs that look at a character's neighbours, blanks beyond ASCII
        // included.
        QTest::addRow("a fraction spaced by ideographic blanks is joined")
            << u"PL 1\u3000/\u30002 X 48 X 96"_qs << expect("PLATE", "1/2 X 48", "96.0", "null");
        // With a blank on the right side only, the slash is removed instead of being joined, so 1
        // and 2 become separate sizes.
        QTest::addRow("a slash before a thin space is dropped")
            << u"BAR 1/\u20092 X 2 X 20'"_qs << expect("BAR", "1 X 2 X 2", "240.0", "null");
        QTest::addRow("an S after a digit is a 5")
            << "PLATE 1/2 X 4S X 96" << expect("PLATE", "1/2 X 45", "96.0", "null");

        // The shape letter run into its number, in either case and at
        // either end of the text.
        QTest::addRow("a lower-case shape letter run into its number")
            << "w8x10" << expect("W", "8 X 10", "null", "null");
        QTest::addRow("a shape letter after a blank and before its number")
            << "20' M6X4.4" << expect("M", "4.4", "246.0", "null");

        QTest::addRow("nothing to read") << "hello" << expect("null", "null", "null", "null");
        // Empty input is an ordinary case: it gives a result with four empty fields and raises no
        // error.
        QTest::addRow("empty text") << "" << expect("null", "null", "null", "null");
    }
    // What stands next to digits and blanks is only a gate: whenever the
    // exact scan finds a pair, the facts must allow it.
    void neighbourFactsAllowEveryPairTheTextHolds_data()
    {
        QTest::addColumn<QString>("text");
        // The list leans towards edges: pairs at the very start and end, both cases of a letter,
        // unusual ASCII blanks such as the vertical tab, and digit runs that only just miss being
        // a lone wall. It stays within ASCII because the test asks for f.ascii to be set.
        const char16_t* texts[] = {
            u"", u"1", u"X", u" ", u"4S", u"s4", u"4 / 2", u"3/", u"/3", u"X  x", u"x\tX", u"x\u000bX",
            u"w8", u"L", u"2nd 3RD 4th 1St", u"110", u"100 ", u" 119", u"a110", u"_110 ", u"0110 ", u"1100",
            u"120 ", u"101\r", u"4 \"2", u"\" 4", u"HSS 4X4X1/4 20'", u"PL 1 1/2 X 48 X 96 A572 GR 50",
            u"m10 p2 l3 x4", u"X1 X 2 x3 /4 5/ \"6",
        };
        int row = 0;
        for (const char16_t* t : texts)
            QTest::addRow("%d: %s", row++, QString::fromUtf16(t).toUtf8().constData()) << QString::fromUtf16(t);
    }
    void neighbourFactsAllowEveryPairTheTextHolds()
    {
        QFETCH(QString, text);
        const steel::NeighbourFacts f = steel::NeighbourFacts::of(text, true);
        QVERIFY(f.ascii);
        // Only ASCII digits count; QChar::isDigit() would also accept digits of other scripts.
        auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
        auto blank = [](QChar c) { return steel::isSteelSpace(c); };
        // Every kept character, each alone, against the pair scans: a
        // letter's two cases and the digits are kept as one, X and x apart.
        for (const char16_t k : std::u16string_view(u"SsNnRrTtPpWwMmLlXx/\"0123456789")) {
            // The view points at the loop variable itself, so it is valid only within this pass of
            // the loop.
            const steel::NeighbourFacts::Chars chars(std::u16string_view(&k, 1));
            // Widens the match to the group in which the facts store the character. A digit stands
            // for the ten digits and a letter for both of its cases, so for 'S' the scan must
            // accept 's' too.
            auto is = [k, digit](QChar c) {
                const char16_t u = c.unicode();
                if (digit(QChar(k)))
                    return digit(c);
                // Setting bit 0x20 lower-cases an ASCII letter and leaves the slash and the quote
                // mark outside a to z. X is excluded, so 'X' and 'x' each match only themselves.
                const bool letter = (k | 0x20) >= u'a' && (k | 0x20) <= u'z' && (k | 0x20) != u'x';
                return u == k || (letter && u == (k ^ 0x20));
            };
            // These four are compared for equality, which is stricter than a gate needs: a fact
            // that claims a pair the text lacks also fails.
            QCOMPARE(f.mayAfterDigit(chars), steel::hasPair(text, digit, is));
            QCOMPARE(f.mayBeforeDigit(chars), steel::hasPair(text, is, digit));
            QCOMPARE(f.mayAfterBlank(chars), steel::hasPair(text, blank, is));
            QCOMPARE(f.mayBeforeBlank(chars), steel::hasPair(text, is, blank));
            for (const char16_t a : std::u16string_view(u"Xx\"")) {
                // Across blanks only one direction is checked. The facts may allow a pair that is
                // not there, but must not deny one that the scan finds.
                if (steel::hasPairAcrossBlanks(text, [a](QChar c) { return c == a; }, is))
                    QVERIFY(f.mayAcrossBlanks(steel::NeighbourFacts::Chars(std::u16string_view(&a, 1)), chars));
            }
        }
        // A lone three-digit run starting 10 or 11, by a plain walk.
        bool lone = false;
        // The loop has no step of its own because each pass moves on by one character or by a
        // whole run of digits. Taking the run as a whole is what keeps 1100 and 0110 from being
        // mistaken for a 110 within them.
        for (qsizetype i = 0; i < text.size();) {
            qsizetype e = i;
            while (e < text.size() && digit(text[e]))
                ++e;
            if (e == i) {
                ++i;
                continue;
            }
            // The length is tested first, so text[i + 1] is read only inside a run of three. A
            // second digit of 0 or 1 limits the value to 100 through 119. In " 119" the run is
            // preceded by a blank and ends the text, so it counts; in "_110 " the underscore is a
            // word character and it does not.
            lone = lone
                || (e - i == 3 && text[i] == u'1' && text[i + 1] <= u'1' && (i == 0 || !steel::isAsciiWord(text[i - 1]))
                    && (e == text.size() || blank(text[e])));
            i = e;
        }
        QCOMPARE(steel::hasLoneTenOrEleven(text), lone);
        // Beyond ASCII nothing is ruled out.
        const steel::NeighbourFacts unread = steel::NeighbourFacts::of(text, false);
        QVERIFY(unread.mayAfterDigit(u"S") && unread.mayAcrossBlanks(u"X", u"X"));
    }

    void parseSteel()
    {
        QFETCH(QString, description);
        QFETCH(QString, expected);
        // The qualification is needed because this slot has the same name as the function under
        // test and would hide it.
        QCOMPARE(ferrolyn::parseSteel(description).toString(), expected);
    }

    // Lines at the edges of the character checks that run before the
    // whole-line forms and of the shape words kept as static texts: other
    // blanks, doubled blanks, lower case, the double prime as inch mark,
    // and lines one character short of a form.
    void formChecksKeepEveryMatch_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("expected");
        QTest::addRow("flat bar grade form")
            << QStringLiteral("FLAT BAR A-36 . 1/4 X 2 X 20'") << expect("FLAT BAR", "1/4 X 2", "240.0", "A36");
        // The no-break space and the ideographic blank must pass both the quick check and the
        // pattern; a check that looks for a plain space would send this line down the general
        // path.
        QTest::addRow("flat bar grade form across other blanks")
            << QStringLiteral("FLAT\u00A0BAR\u3000A36 . 1/4 X 2 X 20'") << expect("FLAT BAR", "1/4 X 2", "240.0", "A36");
        QTest::addRow("flat bar grade form in lower case")
            << QStringLiteral("flat bar a-36 . 1/4 x 2 x 20'") << expect("FLAT BAR", "1/4 X 2", "240.0", "A36");
        // This form gives back the grade with its GR part still spaced, as "A36 GR 50", and does
        // not join it with a dash as the general path does for A572-50.
        QTest::addRow("flat bar grade form with doubled blanks")
            << QStringLiteral("FLAT  BAR A-36 GR 50 . 1/4 X 2 X 20'") << expect("FLAT BAR", "1/4 X 2", "240.0", "A36 GR 50");
        // The fraction belongs to the feet, so the length is 20.5 * 12 = 246.0 and not 240.5.
        QTest::addRow("flat bar grade form with doubled blanks and feet with a fraction")
            << QStringLiteral("FLAT  BAR A-36 . 1/4 X 2 X 20 1/2'") << expect("FLAT BAR", "1/4 X 2", "246.0", "A36");
        // One character short of the form: without the A, the 36 is no grade and is read as a size
        // by the general rules.
        QTest::addRow("flat bar without a grade letter")
            << QStringLiteral("FLAT BAR 36 . 1/4 X 2 X 20'") << expect("FLAT BAR", "36 X 4", "2.0", "null");
        QTest::addRow("flat bar with the grade after the size")
            << QStringLiteral("FLAT BAR 1/4 X 2 X 20' A36") << expect("FLAT BAR", "1/4 X 2", "240.0", "A36");
        QTest::addRow("angle grade")
            << QStringLiteral("ANGLE 36 2 X 2 X 1/4") << expect("ANGLE", "2 X 2 X 1/4", "null", "A36");
        QTest::addRow("angle grade after tabs")
            << QStringLiteral("ANGLE\t36\t2 X 2 X 1/4") << expect("ANGLE", "2 X 2 X 1/4", "null", "A36");
        QTest::addRow("angle grade after doubled blanks")
            << QStringLiteral("ANGLE  36  3 X 3 X 3/8") << expect("ANGLE", "3 X 3 X 3/8", "null", "A36");
        QTest::addRow("three digits after angle")
            << QStringLiteral("ANGLE 360 2 X 2") << expect("ANGLE", "360 X 2 X 2", "24.0", "null");
        // The two digits are a grade only when something follows them. At the end of the line the
        // 36 is the only number there is, so it becomes the dimension.
        QTest::addRow("angle grade with nothing after it")
            << QStringLiteral("ANGLE 36") << expect("ANGLE", "36", "null", "null");
        // A line break is a blank like any other here, so the grade is still recognised.
        QTest::addRow("angle grade before a line break")
            << QStringLiteral("ANGLE 36\n2 X 2") << expect("ANGLE", "2 X 2 X 2", "null", "A36");
        QTest::addRow("rectangular length first, ASCII inch marks")
            << QStringLiteral("RECTANGULAR A500 GR. A 20 X 4\" X 2\" X 1/4\" WALL") << expect("HSS REC", "4 X 2 X 1/4", "240", "A500-B");
        QTest::addRow("rectangular length first, double primes")
            << QStringLiteral("RECTANGULAR STRUCTURAL STEEL TUBING A500 GR. A 20 X 4\u2033 X 2\u2033 X 1/4\u2033 WALL") << expect("HSS REC", "4 X 2 X 1/4", "240", "A500-B");
        // The grade is plain A500 here, while the similar line with A5008 gives A500-B; the B
        // comes from the extra 8 alone.
        QTest::addRow("rectangular numeric form")
            << QStringLiteral("RECTANGULAR STRUCTURAL STEEL TUBING A500 1.5) 20 X 250 X 4") << expect("HSS REC", "20 X 250 X 0.4", "240", "A500");
        QTest::addRow("rectangular two sizes")
            << QStringLiteral("RECTANGULAR A500 GR B 6\" 4\" X 1/4\" X 20' 6") << expect("HSS REC", "6 X 4 X 1/4", "246", "A500-B");
        QTest::addRow("rectangular wall run into its word")
            << QStringLiteral("RECTANGULAR A500 6\u2033 X 4\u2033 X 250WALL") << expect("HSS REC", "6 X 4 X 0.250", "null", "A500");
        QTest::addRow("rectangular wall and feet")
            << QStringLiteral("RECTANGULAR A500 6\" X 4\" X 1/4\" WALL X 20'") << expect("HSS REC", "6 X 4 X 1/4", "240", "A500");
        // Without inch marks the line goes to the run-together form, which writes this wall as 1/4
        // where the row with 250WALL gives 0.250.
        QTest::addRow("rectangular without inch marks")
            << QStringLiteral("RECTANGULAR A500 6X4X250 WALL") << expect("HSS REC", "6 X 4 X 1/4", "null", "A500");
        QTest::addRow("gauge sheet")
            << QStringLiteral("SHEET 16 GA. 48\u2033 X 96\u2033") << expect("SHEET", "0.060 X 48", "96.0", "null");
        QTest::addRow("gauge sheet run together")
            << QStringLiteral("SHEET 16GA 48\" X 96\"") << expect("SHEET", "0.060 X 48", "96.0", "null");
        QTest::addRow("gauge sheet in lower case")
            << QStringLiteral("sheet 16 ga 48\" x 96\"") << expect("SHEET", "0.060 X 48", "96.0", "null");
        // The blank inside "G A" breaks the gauge form. The 16 is then the only dimension, and the
        // loose A joins the 48 as a grade.
        QTest::addRow("sheet without a gauge")
            << QStringLiteral("SHEET 16 G A 48\" X 96\"") << expect("SHEET", "16", "null", "A48");
        QTest::addRow("shape word with a doubled blank")
            << QStringLiteral("SQ  TUBE 2 X 2 X 1/4") << expect("HSS SQ", "2 X 2 X 1/4", "null", "null");
        QTest::addRow("shape word as written")
            << QStringLiteral("SQ TUBE 2 X 2 X 1/4") << expect("HSS SQ", "2 X 2 X 1/4", "null", "null");
        QTest::addRow("shape word in mixed case")
            << QStringLiteral("Hss 4x4x1/4") << expect("HSS SQ", "4 X 4 X 1/4", "null", "null");
        QTest::addRow("letter shape")
            << QStringLiteral("W8X10 A992 20'") << expect("W", "8 X 10", "240.0", "A992");
        QTest::addRow("letter shape in lower case")
            << QStringLiteral("w8x10 a992 20'") << expect("W", "8 X 10", "240.0", "A992");
        QTest::addRow("two-letter shape")
            << QStringLiteral("HP10X42 20'") << expect("HP", "10 X 42", "240.0", "null");
        // A square bar needs only one size, which is repeated for the second side.
        QTest::addRow("two-word shape")
            << QStringLiteral("SQUARE BAR 1 X 20'") << expect("SQUARE BAR", "1 X 1", "240.0", "null");
        // The leading 2 belongs to the shape name and must not be counted among the dimensions.
        QTest::addRow("shape starting with a digit")
            << QStringLiteral("2L 3X3X1/4") << expect("2L", "3 X 3 X 1/4", "null", "null");
    }
    void formChecksKeepEveryMatch()
    {
        QFETCH(QString, description);
        QFETCH(QString, expected);
        QCOMPARE(ferrolyn::parseSteel(description).toString(), expected);
    }

    // Designations of the standard shape tables come back with their own
    // dimensions, without a length, and with the length that follows them.
    void standardDesignations_data()
    {
        QTest::addColumn<QString>("designation");
        QTest::addColumn<QString>("dims");
        // The expected text keeps the notation of the designation, so 1-3/8 keeps its hyphen and
        // 20.000 its zeros. The shape is not part of the row, since this test compares only
        // dimensions and length.
        const char* const rows[][2] = {
            {"W44X335", "44 X 335"},     {"W40X593", "40 X 593"},       {"W36X361", "36 X 361"},
            {"W36X135", "36 X 135"},     {"W33X118", "33 X 118"},       {"W30X90", "30 X 90"},
            {"W27X84", "27 X 84"},       {"W24X104", "24 X 104"},       {"W24X55", "24 X 55"},
            {"W21X44", "21 X 44"},       {"W18X35", "18 X 35"},         {"W16X26", "16 X 26"},
            {"W14X730", "14 X 730"},     {"W14X145", "14 X 145"},       {"W14X22", "14 X 22"},
            {"W12X336", "12 X 336"},     {"W12X26", "12 X 26"},         {"W10X12", "10 X 12"},
            {"W8X18", "8 X 18"},         {"W8X31", "8 X 31"},           {"W6X8.5", "6 X 8.5"},
            {"W5X16", "5 X 16"},         {"W4X13", "4 X 13"},           {"M12.5X12.4", "12.5 X 12.4"},
            {"M12X11.8", "12 X 11.8"},   {"M10X9", "10 X 9"},           {"M8X6.5", "8 X 6.5"},
            {"M6X4.4", "6 X 4.4"},       {"M5X18.9", "5 X 18.9"},       {"M4X6", "4 X 6"},
            {"M3X2.9", "3 X 2.9"},       {"S24X121", "24 X 121"},       {"S24X80", "24 X 80"},
            {"S20X96", "20 X 96"},       {"S18X54.7", "18 X 54.7"},     {"S15X42.9", "15 X 42.9"},
            {"S12X31.8", "12 X 31.8"},   {"S10X25.4", "10 X 25.4"},     {"S8X18.4", "8 X 18.4"},
            {"S6X12.5", "6 X 12.5"},     {"S5X14.75", "5 X 14.75"},     {"S5X10", "5 X 10"},
            {"S4X7.7", "4 X 7.7"},       {"S3X5.7", "3 X 5.7"},         {"HP18X204", "18 X 204"},
            {"HP16X101", "16 X 101"},    {"HP14X117", "14 X 117"},      {"HP14X73", "14 X 73"},
            {"HP12X53", "12 X 53"},      {"HP10X42", "10 X 42"},        {"HP8X36", "8 X 36"},
            {"C15X50", "15 X 50"},       {"C15X33.9", "15 X 33.9"},     {"C12X20.7", "12 X 20.7"},
            {"C10X15.3", "10 X 15.3"},   {"C9X13.4", "9 X 13.4"},       {"C8X11.5", "8 X 11.5"},
            {"C7X9.8", "7 X 9.8"},       {"C6X8.2", "6 X 8.2"},         {"C5X6.7", "5 X 6.7"},
            {"C4X5.4", "4 X 5.4"},       {"C3X4.1", "3 X 4.1"},         {"MC18X58", "18 X 58"},
            {"MC13X50", "13 X 50"},      {"MC12X10.6", "12 X 10.6"},    {"MC10X8.4", "10 X 8.4"},
            {"MC8X8.5", "8 X 8.5"},      {"MC6X12", "6 X 12"},          {"MC4X13", "4 X 13"},
            {"MC3X7.1", "3 X 7.1"},      {"L12X12X1-3/8", "12 X 12 X 1-3/8"},
            {"L10X10X1-1/4", "10 X 10 X 1-1/4"},                        {"L8X8X1-1/8", "8 X 8 X 1-1/8"},
            {"L8X8X1/2", "8 X 8 X 1/2"}, {"L8X6X1", "8 X 6 X 1"},       {"L8X4X1", "8 X 4 X 1"},
            {"L6X6X3/4", "6 X 6 X 3/4"}, {"L6X4X3/8", "6 X 4 X 3/8"},   {"L5X5X7/8", "5 X 5 X 7/8"},
            {"L5X3X5/16", "5 X 3 X 5/16"},                              {"L4X4X1/4", "4 X 4 X 1/4"},
            {"L3-1/2X3X1/4", "3-1/2 X 3 X 1/4"},                        {"L3X3X3/16", "3 X 3 X 3/16"},
            {"L2-1/2X2X3/16", "2-1/2 X 2 X 3/16"},                      {"L2X2X1/8", "2 X 2 X 1/8"},
            {"WT22X115", "22 X 115"},    {"WT18X150", "18 X 150"},      {"WT15X66", "15 X 66"},
            {"WT12X27.5", "12 X 27.5"},  {"WT9X17.5", "9 X 17.5"},      {"WT7X365", "7 X 365"},
            {"WT6X7", "6 X 7"},          {"WT5X6", "5 X 6"},            {"WT4X5", "4 X 5"},
            {"WT2.5X8", "2.5 X 8"},      {"MT6X5.9", "6 X 5.9"},        {"MT5X4", "5 X 4"},
            {"MT4X3.25", "4 X 3.25"},    {"MT3X2.2", "3 X 2.2"},        {"MT2.5X9.45", "2.5 X 9.45"},
            {"ST12X60.5", "12 X 60.5"},  {"ST10X33", "10 X 33"},        {"ST9X27.35", "9 X 27.35"},
            {"ST7.5X25", "7.5 X 25"},    {"ST6X12.5", "6 X 12.5"},      {"ST4X7.7", "4 X 7.7"},
            {"ST1.5X3.75", "1.5 X 3.75"},                               {"2L4X4X1/2", "4 X 4 X 1/2"},
            {"2L6X4X3/8", "6 X 4 X 3/8"},                               {"2L3-1/2X3X1/4", "3-1/2 X 3 X 1/4"},
            {"2L8X8X1", "8 X 8 X 1"},    {"HSS20X12X5/8", "20 X 12 X 5/8"},
            {"HSS18X6X5/16", "18 X 6 X 5/16"},                          {"HSS16X8X1/2", "16 X 8 X 1/2"},
            {"HSS12X8X3/8", "12 X 8 X 3/8"},                            {"HSS10X4X1/4", "10 X 4 X 1/4"},
            {"HSS8X4X3/16", "8 X 4 X 3/16"},                            {"HSS6X4X1/2", "6 X 4 X 1/2"},
            {"HSS4X2X1/8", "4 X 2 X 1/8"},                              {"HSS3X2X1/4", "3 X 2 X 1/4"},
            {"HSS5-1/2X2-1/2X1/4", "5-1/2 X 2-1/2 X 1/4"},              {"HSS22X22X7/8", "22 X 22 X 7/8"},
            {"HSS16X16X5/8", "16 X 16 X 5/8"},                          {"HSS12X12X1/2", "12 X 12 X 1/2"},
            {"HSS8X8X3/8", "8 X 8 X 3/8"},                              {"HSS6X6X1/4", "6 X 6 X 1/4"},
            {"HSS4X4X1/4", "4 X 4 X 1/4"},                              {"HSS3-1/2X3-1/2X3/16", "3-1/2 X 3-1/2 X 3/16"},
            {"HSS2X2X1/8", "2 X 2 X 1/8"},                              {"HSS20.000X0.500", "20.000 X 0.500"},
            {"HSS16.000X0.375", "16.000 X 0.375"},                      {"HSS10.750X0.500", "10.750 X 0.500"},
            {"HSS6.625X0.280", "6.625 X 0.280"},                        {"HSS5.563X0.258", "5.563 X 0.258"},
            {"HSS4.500X0.237", "4.500 X 0.237"},                        {"HSS1.900X0.145", "1.900 X 0.145"},
            {"PIPE 1/2 STD", "1/2"},     {"PIPE 2 STD", "2"},           {"PIPE 4 XS", "4"},
            {"PIPE 6 XXS", "6"},         {"PIPE 12 STD", "12"},         {"PIPE 3-1/2 STD", "3-1/2"},
        };
        // newRow() takes the name as it stands, whereas addRow() would treat it as a format
        // string.
        for (const auto& row : rows)
            QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1]);
    }
    void standardDesignations()
    {
        QFETCH(QString, designation);
        QFETCH(QString, dims);
        const ParsedSteel bare = ferrolyn::parseSteel(designation);
        // Comparing with an optional makes a missing value fail as an ordinary mismatch, without
        // reading an empty one.
        QCOMPARE(bare.dims, std::optional<QString>(dims));
        // The digits of a designation must not be used a second time as a length: W14X145 has to
        // come back with none.
        QCOMPARE(lengthText(bare.length), std::optional<QString>());
        // With the length appended, the dimensions must be the same as before. This catches an
        // extra " X 20'" being taken as one more size or wall.
        const ParsedSteel withLength = ferrolyn::parseSteel(designation + QStringLiteral(" X 20'"));
        QCOMPARE(withLength.dims, std::optional<QString>(dims));
        QCOMPARE(lengthText(withLength.length), std::optional<QString>(QStringLiteral("240.0")));
    }

    // Guards against anything carried over from one call to the next, such as a shared matcher or
    // stored text.
    void theSameDescriptionAlwaysGivesTheSameResult()
    {
        const QString d = QStringLiteral("RECTANGULAR A500 6X4X1/4X20");
        QCOMPARE(ferrolyn::parseSteel(d), ferrolyn::parseSteel(d));
    }

    void oversizedNumbersDoNotMatchIntegerForms()
    {
        // A feet number too long for a 64-bit integer leaves the integer form.
        const ParsedSteel p = ferrolyn::parseSteel(QStringLiteral("WIDE FLANGE W-BEAM 99999999999999999999' We X 15#"));
        // The test accepts three outcomes: another shape, no length, or a length that is not an
        // integer. Only an integer length on the wide flange form is wrong. The check for an empty
        // length comes before it is read, so the order of the terms matters.
        QVERIFY(p.shape != QStringLiteral("WIDE FLANGE W-BEAM") || !p.length || !p.length->number().isInteger);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestParseSteel)
#include "tst_parse_steel.moc"
