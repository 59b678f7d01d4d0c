/*
 * Runs the steel text scanners over tables of sample strings and holds each result against the
 * regular expression for the same scanner name. A data row names the scanner, the subject and the
 * start offset; the test looks up the scan function and its pattern, runs both, and compares match
 * state and group spans. Many rows also give the expected span, so an error shared by scanner and
 * pattern still shows. Further tests cover when a text's UTF-16 validity is judged again, calls
 * where the caller vouches for that validity, and reading captured text back from a match.
 */
#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/bom_pdf_extractor/services/steel_regex.h"
#include "features/bom_pdf_extractor/services/steel_scan.h"

#include <QTest>

using namespace ferrolyn;
using namespace ferrolyn::steel;

namespace {

// Kept apart from -1, which rows use to demand that nothing matches, and from real positions,
// which start at 0.
constexpr qsizetype kAnySpan = -2; // only agreement with the pattern is checked

// Pairs a scanner with its pattern so that one test body can serve all five. The two-parameter
// pointer type selects the scanner overload without a TextIs argument; knownValidText selects the
// three-parameter one.
struct Scanner {
    ScanMatch (*scan)(const QString&, qsizetype);
    // A getter rather than a reference, so the pattern is asked for only when a test calls it.
    const SteelRegex& (*pattern)();
};

// Turns the scanner column of a data row into functions. The last return has no test of its own: a
// name other than the first four gets the shape pair, so a new scanner needs its branch ahead of
// it.
Scanner scannerNamed(const QString& name)
{
    if (name == u"grade")
        return {scanGrade, steel_detail::gradePattern};
    if (name == u"length")
        return {scanLength, steel_detail::lengthPattern};
    if (name == u"dims")
        return {scanDims, steel_detail::dimsPattern};
    if (name == u"letter shape")
        return {scanLetterShape, steel_detail::letterShapePattern};
    return {scanShape, steel_detail::shapePattern};
}

// Every group's span, -1 when unset.
template <typename Match>
QString spans(const Match& m)
{
    // Putting the spans into one string lets a single QCOMPARE show every group on failure. It is
    // a template because ScanMatch and SteelMatch are separate types with the same two accessors.
    QString out;
    // ScanMatch::kGroups bounds the loop for both match types, so the two strings have the same
    // number of entries.
    for (int n = 0; n < ScanMatch::kGroups; ++n)
        out += QStringLiteral("[%1,%2) ").arg(m.capturedStart(n)).arg(m.capturedEnd(n));
    return out;
}

} // namespace

// Each scanner against the pattern it stands for: the same match, the same
// group spans, and for some rows the literal span expected.
class TestSteelScan : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs this with agreesWithPattern by the _data suffix and runs it first to build the
    // table.
    void agreesWithPattern_data()
    {
        // The columns must exist before the first row, and their names and types must fit both the
        // values streamed by the row helper and the QFETCH calls.
        QTest::addColumn<QString>("scanner");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<qsizetype>("offset");
        QTest::addColumn<qsizetype>("start"); // -1: no match
        QTest::addColumn<qsizetype>("end");
        // Spans are half-open and count UTF-16 code units: in A36 SHEET the grade would be 0 to 3.
        // Leaving out both span arguments limits the row to agreement with the pattern.
        const auto row = [](const char* name, const char* scanner, const QString& subject, qsizetype offset,
                            qsizetype start = kAnySpan, qsizetype end = kAnySpan) {
            QTest::newRow(name) << QString::fromLatin1(scanner) << subject << offset << start << end;
        };
        // Grade.
        row("grade: ASTM with a point grade", "grade", u"HSS 4X4X1/4 A500 GR. B 20'"_qs, 0, 12, 22);
        // The tail GR50 is followed by a dash, not a blank, comma or the end, so it is dropped and
        // A36 alone remains, 0 to 3.
        row("grade: ASTM with a grade cut short before a letter", "grade", u"A36 GR50-X"_qs, 0, 0, 3);
        row("grade: dual ASTM numbers", "grade", u"PL 1/2 A572-50/A588 X 12"_qs, 0, 7, 19);
        row("grade: slashed parts inside the first number", "grade", u"A53-B/ERW/A106 GR B, SCH 40"_qs, 0);
        // A blank and digits after an A normally make a grade, as in the A 36 row below. Here the
        // G in front has to rule it out, or A 48 would be reported.
        row("grade: the A of a gauge starts no grade", "grade", u"12 GA 48 X 96"_qs, 0, -1, -1);
        row("grade: lower-case gauge too", "grade", u"12 ga36"_qs, 0, -1, -1);
        row("grade: A36 after a blank", "grade", u"ANGLE 3X3X1/4 A 36"_qs, 0, 14, 18);
        row("grade: alloy before the whole word", "grade", u"ALUMINUM 6061-T6 SHEET"_qs, 0, 0, 16);
        row("grade: the whole word when no alloy", "grade", u"ALUMINUM 12 X 4"_qs, 0, 0, 8);
        row("grade: aluminium inside a word is no grade", "grade", u"XALUMINUMX"_qs, 0, -1, -1);
        row("grade: stainless words across blanks", "grade", u"STAINLESS \u00A0STEEL PIPE"_qs, 0, 0, 16);
        row("grade: stainless number with L at the end", "grade", u"PIPE 316L"_qs, 0, 5, 9);
        // Both numbers fail on what follows them: 316L runs into an X, and 304 is followed by a
        // comma.
        row("grade: stainless number needs a blank after", "grade", u"PIPE 316LX 304,"_qs, 0, -1, -1);
        row("grade: T-304 form", "grade", u"TUBE T-304 1X1"_qs, 0, 5, 10);
        row("grade: S/S number", "grade", u"S/S304X"_qs, 0, 0, 6);
        row("grade: A500 letter joined", "grade", u"HSS A500B 20'"_qs, 0, 4, 9);
        // The B is followed by another letter, so the form with a grade letter fails and the plain
        // number is taken, 0 to 4.
        row("grade: A500 letter inside a word falls to the ASTM form", "grade", u"A500BX"_qs, 0, 0, 4);
        row("grade: four-digit ASTM with a point letter", "grade", u"A1011-GR.CS-2 SHEET"_qs, 0, 0, 13);
        row("grade: five digits are no point grade", "grade", u"A10110-GR.CS"_qs, 0);
        row("grade: abrasion resistant", "grade", u"PLATE AR400 1/2"_qs, 0, 6, 11);
        row("grade: AR number joined to a letter", "grade", u"AR400F"_qs, 0, -1, -1);
        row("grade: alloy steel number", "grade", u"ROUND 4140 2\""_qs, 0, 6, 10);
        row("grade: alloy-temper form", "grade", u"6061-T6 FLAT"_qs, 0, 0, 7);
        // A number grade starts with three digits: shorter runs and the
        // last two digits of a run start none.
        row("grade: stainless number at the end of the text", "grade", u"4 X 40 430"_qs, 0, 7, 10);
        row("grade: alloy number after short runs", "grade", u"1 10 8620"_qs, 0, 5, 9);
        row("grade: two digits and an offset near the end", "grade", u"12 3041"_qs, 5, -1, -1);
        // A run of five digits is no alloy number, and its tails 1405 and 405 may not start one
        // either. The first grade is therefore 304 at 6.
        row("grade: alloy number run on into a digit", "grade", u"41405 304"_qs, 0, 6, 9);
        row("grade: seamless word", "grade", u"PIPE SEAMLESS SCH 80"_qs, 0, 5, 13);
        row("grade: lower-case t starts the stainless form", "grade", u"tube t-304 1x1"_qs, 0, 5, 10);
        row("grade: lower-case m starts the manganese word", "grade", u"plate manganese"_qs, 0, 6, 15);
        row("grade: GR tail needs a blank, comma or end", "grade", u"A36 GR 50/X"_qs, 0, 0, 3);
        row("grade: GR tail with commas", "grade", u"A572, GR,50, PLATE"_qs, 0, 0, 11);
        // Caseless matching folds the long s (U+017F) to s, so a scanner that compares ASCII
        // letters only would miss this.
        row("grade: caseless with the long s", "grade", u"\u017F/s304 \u017FEAMLESS"_qs, 0, 0, 6);
        row("grade: long s as the second S", "grade", u"PIPE S\u017F304 X"_qs, 0, 5, 10);
        row("grade: lower-case SS number", "grade", u"pipe ss316 x"_qs, 0, 5, 10);
        row("grade: A before a blank beyond ASCII", "grade", u"BAR A\u300036"_qs, 0, 4, 8);
        row("grade: lower-case AR", "grade", u"plate ar400"_qs, 0, 6, 11);
        row("grade: lower-case A and a dash", "grade", u"angle a-36"_qs, 0, 6, 10);
        row("grade: letters at the very end start nothing", "grade", u"BEAM SA"_qs, 0, -1, -1);
        row("grade: letters before other letters start nothing", "grade", u"STRAP MAST TAB"_qs, 0, -1, -1);
        // The long s matches the letter S but is not a word character, so a word boundary lies
        // between it and the S at 1.
        row("grade: long s is no word character for \\b", "grade", u"\u017FSEAMLESS"_qs, 0, 1, 9);
        row("grade: Kelvin sign in a grade letter", "grade", u"A36-\u212A2 X"_qs, 0, 0, 6);
        row("grade: dotless i is no I", "grade", u"STA\u0131NLESS STEEL"_qs, 0, -1, -1);
        row("grade: dotted capital I is no I", "grade", u"ALUM\u0130NUM"_qs, 0, -1, -1);
        // Offset 3 is the blank after A36, so the search goes on to A572-50 at 4 to 11.
        row("grade: offset past the first grade", "grade", u"A36 A572-50"_qs, 3, 4, 11);
        // The offset moves the start of the search, not the start of the text: the X at 0 is still
        // looked at, so there is no boundary before the S.
        row("grade: offset inside a word keeps the \\b of the whole text", "grade", u"XSEAMLESS"_qs, 1, -1, -1);
        row("grade: offset after the G still sees it", "grade", u"GA36"_qs, 1, -1, -1);
        // A36 stands before the stray surrogate and still does not match, because validity is
        // judged for the whole subject.
        row("grade: lone high surrogate matches nothing", "grade", u"A36 "_qs + QChar(0xD800), 0, -1, -1);
        row("grade: lone low surrogate matches nothing", "grade", QChar(0xDC00) + u" SEAMLESS"_qs, 0, -1, -1);
        // The emoji takes two code units, so offset 1 falls between its halves. The A36 at 3 is
        // not reached from there.
        row("grade: start inside a surrogate pair matches nothing", "grade", u"\U0001F600 A36"_qs, 1, -1, -1);
        row("grade: offset past the end", "grade", u"A36"_qs, 4, -1, -1);
        // An offset equal to the length is a legal place to start, with nothing left to match; the
        // row above goes one further.
        row("grade: offset at the end", "grade", u"A36"_qs, 3, -1, -1);
        // Length.
        row("length: feet and inches", "length", u"W8X31 20'-6\" A992"_qs, 0, 6, 12);
        row("length: FT word, the point left out", "length", u"20 FT. LONG"_qs, 0, 0, 5);
        row("length: feet word with inches after a dash", "length", u"PIPE 21 FEET - 6 IN"_qs, 0, 5, 19);
        // The blanks after the 6 are consumed while looking for an inch mark and stay in the
        // match: 10' 6 is five units, and the two blanks make the end 7.
        row("length: trailing blanks stay in when no inch mark", "length", u"10' 6  X"_qs, 0, 0, 7);
        row("length: inch word stops at IN", "length", u"10FT 3INCH"_qs, 0, 0, 8);
        row("length: feet-inches with a bar mark", "length", u"20-6.5 |"_qs, 0, 0, 8);
        row("length: dash form needs a blank or the end", "length", u"3X3-1/4"_qs, 0, -1, -1);
        row("length: dash form at the end", "length", u"L3X3 20-6"_qs, 0, 5, 9);
        // At most three digits may stand before the dash in this form, so the match cannot start
        // at 0 and starts at 1 with 234-X0. A scanner that skipped the whole run after the first
        // failure would miss it.
        row("length: a later start inside a digit run", "length", u"1234-X0"_qs, 0, 1, 7);
        row("length: the last three digits of a long run", "length", u"123456 - I 0\""_qs, 0, 3, 13);
        row("length: offset inside a digit run", "length", u"1234-X0"_qs, 2, 2, 7);
        // One digit before the dash is too few, and the second candidate has nothing after its X.
        row("length: a run too short for the misread form", "length", u"4-X0 12-X"_qs, 0, -1, -1);
        // The dash form takes whole digits only, so 3.5 cannot lead it. The search restarts after
        // the point and finds 5-6 at 2 to 5.
        row("length: the digits after a point start again", "length", u"3.5-6"_qs, 0, 2, 5);
        row("length: a run followed by no mark or word", "length", u"99 X 10'"_qs, 0, 5, 8);
        row("length: a decimal before LONG", "length", u"12.5 LONG 7'"_qs, 0, 0, 9);
        row("length: a dash after a decimal", "length", u"W 6.5 - 6"_qs, 0, 4, 9);
        row("length: long word", "length", u"BAR 1.5\u3000LONG"_qs, 0, 4, 12);
        row("length: long word needs a blank", "length", u"BAR 12LONG"_qs, 0, -1, -1);
        row("length: misread ten-foot", "length", u"SHEET 20 - I 0\""_qs, 0, 6, 15);
        row("length: prime sign", "length", u"12\u2032-6\u2033"_qs, 0, 0, 6);
        row("length: a point without digits", "length", u"5.FT 7.5 FT"_qs, 0, 5, 11);
        row("length: next line blank is not \\s", "length", u"5\u0085FT"_qs, 0, -1, -1);
        row("length: dotted capital I is no inch word", "length", u"10FT 3\u0130N"_qs, 0, 0, 6);
        row("length: Kelvin sign is no letter of the words", "length", u"5 \u212AFT 6 LON\u212A"_qs, 0, -1, -1);
        row("length: offset skips the first", "length", u"10' 20'"_qs, 3, 4, 7);
        row("length: broken text", "length", u"10' "_qs + QChar(0xDFFF), 0, -1, -1);
        // Dimensions.
        row("dims: sizes across X with marks", "dims", u"PL 1/2\" X 48\" X 96\" A36"_qs, 0, 3, 19);
        row("dims: gauge with a point", "dims", u"SHEET 12 GA. X 48 X 96"_qs, 0, 6, 22);
        row("dims: dashed mixed fraction", "dims", u"1-1/2 X 3/16"_qs, 0, 0, 12);
        row("dims: joined mixed fraction splits the run", "dims", u"13/16X2"_qs, 0, 0, 7);
        // Inside a size a dash must lead to a fraction, as in 1-1/2. Here a plain 6 follows, so
        // the match ends after 20.
        row("dims: dash without a fraction ends the size", "dims", u"20-6 X 4"_qs, 0, 0, 2);
        row("dims: blank-separated sizes then X", "dims", u"W 8 31 X 20FT"_qs, 0, 2, 13);
        row("dims: spaced fraction and inch word", "dims", u"2 1/2 IN X 1/4"_qs, 0, 0, 14);
        row("dims: INCH stops at IN", "dims", u"4 INCH"_qs, 0, 0, 4);
        // Unlike the grade scanner, this one is case-sensitive: neither the units nor the x
        // between sizes count in lower case, which leaves the 4.
        row("dims: lower-case units are no units", "dims", u"4 in x 2 ft"_qs, 0, 0, 1);
        // The fraction sign is accepted as the first size but not after an X, so the X has no size
        // to join and is left out.
        row("dims: fraction sign only first", "dims", u"\u00BD X \u00BC"_qs, 0, 0, 1);
        row("dims: trailing X left out", "dims", u"4X4X"_qs, 0, 0, 3);
        row("dims: a point with no digits", "dims", u"HSS 4.X2"_qs, 0, 4, 5);
        row("dims: Arabic-Indic digits are no digits", "dims", u"\u0664X4"_qs, 0, 2, 3);
        row("dims: offset inside the number", "dims", u"123 X 4"_qs, 2, 2, 7);
        row("dims: lone surrogate", "dims", u"4X4"_qs + QChar(0xD801), 0, -1, -1);
        // Shape.
        row("shape: earlier alternative first", "shape", u"EXPANDED METAL WALKWAY 3/4"_qs, 0, 0, 22);
        row("shape: Kelvin sign in walkway", "shape", u"EXPANDED METAL WAL\u212AWAY,"_qs, 0, 0, 22);
        row("shape: SQ TUBE before SQUARE", "shape", u"SQ  TUBE 4X4"_qs, 0, 0, 8);
        row("shape: SQUARE TUBE", "shape", u"SQUARE TUBE 2X2"_qs, 0, 0, 11);
        row("shape: HSS REC needs its lookahead", "shape", u"HSS RECX 4"_qs, 0, 0, 3);
        // Only the letter belongs to the span here; the letter shape scanner takes W8, 0 to 2,
        // from the same text.
        row("shape: single letter needs a digit or blank", "shape", u"W8X31"_qs, 0, 0, 1);
        row("shape: word inside a longer word", "shape", u"PLATES 1/2"_qs, 0, -1, -1);
        row("shape: tubing after tube fails", "shape", u"TUBING 2"_qs, 0, 0, 6);
        row("shape: point form", "shape", u"SQ. 1"_qs, 0, 0, 3);
        row("shape: long s letter", "shape", u"\u017F 4"_qs, 0, -1, -1);
        row("shape: long s inside a word", "shape", u"H\u017F\u017F 4"_qs, 0, 0, 3);
        row("shape: each first letter of the words", "shape",
            u"X ANGLE,BEAM CHANNEL DOM WELDED TUBING EXPANDED METAL FLAT HP 2L MC PIPE ROUND BAR \u017FT TS W8"_qs, 0,
            2, 7);
        // Each offset is the separator just before a word, such as 7 for the comma before BEAM, so
        // the search meets that word first. The numbers hold only while the subject stays the same
        // as in the row above.
        for (qsizetype offset : {7, 12, 20, 38, 53, 58, 61, 64, 67, 72, 82, 86, 89})
            QTest::addRow("shape: the word at %lld", static_cast<long long>(offset))
                << u"shape"_qs
                << u"X ANGLE,BEAM CHANNEL DOM WELDED TUBING EXPANDED METAL FLAT HP 2L MC PIPE ROUND BAR \u017FT TS W8"_qs
                << offset << kAnySpan << kAnySpan;
        // Words sharing a first letter: the earlier one wins, a failed one
        // gives way to the next with that letter.
        row("shape: SQUARE BAR before SQUARE", "shape", u"square  bar 1"_qs, 0, 0, 11);
        row("shape: SQUARE when BAR is a longer word", "shape", u"SQUARE BARS 1"_qs, 0, 0, 6);
        row("shape: SHEETING before SHEET", "shape", u"SHEETING 4"_qs, 0, 0, 8);
        row("shape: MECH TUBING before MC and M", "shape", u"MECH TUBING 2"_qs, 0, 0, 11);
        // MT fails because an X follows and the first M because a T follows, so the scan has to
        // move on to the M at 4.
        row("shape: M after MT fails", "shape", u"MTX M 4"_qs, 0, 4, 5);
        row("shape: TUBING after TUBE and TS", "shape", u"TUBING, 2"_qs, 0, 0, 6);
        row("shape: 2L needs its L", "shape", u"2X L 4"_qs, 0, 3, 4);
        row("shape: long s after a letter starts an S word", "shape", u"X\u017FHEET 4"_qs, 0, 1, 6);
        row("shape: no word starts with the letter", "shape", u"QUIK ZINC 4"_qs, 0, -1, -1);
        row("shape: dotless i is no I", "shape", u"P\u0131PE 4"_qs, 0, -1, -1);
        row("shape: no shape", "shape", u"12 X 4"_qs, 0, -1, -1);
        // Shape letter run into its number.
        row("letter shape: W and all its digits", "letter shape", u"W8X31"_qs, 0, 0, 2);
        row("letter shape: HP in lower case", "letter shape", u"hp12X53"_qs, 0, 0, 4);
        row("letter shape: HP needs a digit after the P", "letter shape", u"HPX 4 L3"_qs, 0, 6, 8);
        // A letter, a digit and an underscore are all word characters, so none of the three
        // candidates has a boundary before it.
        row("letter shape: inside a word", "letter shape", u"AW8 2L4 _M5"_qs, 0, -1, -1);
        row("letter shape: after a dash", "letter shape", u"X-S10"_qs, 0, 2, 5);
        row("letter shape: long s at the start has no boundary", "letter shape", u"\u017F4"_qs, 0, -1, -1);
        row("letter shape: long s after a letter", "letter shape", u"X\u017F4"_qs, 0, 1, 3);
        row("letter shape: from an offset", "letter shape", u"W8 L3"_qs, 1, 3, 5);
        row("letter shape: lone surrogate", "letter shape", u"W8"_qs + QChar(0xDC00), 0, -1, -1);
    }
    // Runs once for each row, taking the pattern's result as the reference.
    void agreesWithPattern()
    {
        QFETCH(QString, scanner);
        QFETCH(QString, subject);
        QFETCH(qsizetype, offset);
        QFETCH(qsizetype, start);
        QFETCH(qsizetype, end);
        const Scanner s = scannerNamed(scanner);
        const ScanMatch got = s.scan(subject, offset);
        const SteelMatch want = s.pattern().match(subject, offset);
        QCOMPARE(got.hasMatch(), want.hasMatch());
        // Spans are compared only after both sides agree that there is a match.
        if (want.hasMatch())
            QCOMPARE(spans(got), spans(want));
        // Rows expecting -1 come through here too, so a failed scan must report -1 for both ends
        // of group 0.
        if (start != kAnySpan) {
            QCOMPARE(got.capturedStart(0), start);
            QCOMPARE(got.capturedEnd(0), end);
        }
    }

    // A text is checked again when its data changes, also at the same address.
    void textCheckFollowsTheData()
    {
        char16_t buffer[] = u"A36 SEAMLESS";
        // fromRawData does not copy: the string reads buffer directly, which must outlive it. The
        // length 12 leaves out the terminating zero.
        const QString borrowed = QString::fromRawData(reinterpret_cast<const QChar*>(buffer), 12);
        QCOMPARE(scanGrade(borrowed).capturedEnd(0), 3);
        // The high surrogate replaces the blank between the words while the string keeps its
        // address and length. A validity result remembered by those two alone would wrongly still
        // hold.
        buffer[3] = 0xD800;
        QVERIFY(!scanGrade(borrowed).hasMatch());

        QString owned = u"HSS 4X4"_qs;
        QVERIFY(scanShape(owned).hasMatch());
        // The copy shares its data with owned until the write below makes owned detach, so the two
        // then differ in content and address.
        const QString copy = owned;
        owned[0] = QChar(0xDC00);
        QVERIFY(!scanShape(owned).hasMatch());
        // The verdict on the broken string must not carry over to the copy, which still holds the
        // valid text.
        QVERIFY(scanShape(copy).hasMatch());
    }

    // A text the caller knows to be valid is not read again for it, but a
    // start inside a surrogate pair still matches nothing, for the scanners
    // and the patterns alike; a global match steps through such a text.
    void knownValidText_data()
    {
        // There is no expected span here: the test compares the checked and the vouched-for
        // results with each other.
        QTest::addColumn<QString>("scanner");
        QTest::addColumn<QString>("subject");
        QTest::addColumn<qsizetype>("offset");
        // Two code units that form one character, so a subject starting with it is valid UTF-16
        // while offset 1 lies inside the character.
        const QString pair = QString(QChar(0xD83D)) + QChar(0xDE00);
        QTest::newRow("grade") << u"grade"_qs << u"A36 X A572"_qs << qsizetype(1);
        QTest::newRow("length") << u"length"_qs << u"W8X10 20'"_qs << qsizetype(0);
        QTest::newRow("dims after a pair") << u"dims"_qs << pair + u"4X4"_qs << qsizetype(0);
        QTest::newRow("dims inside a pair") << u"dims"_qs << pair + u"4X4"_qs << qsizetype(1);
        QTest::newRow("shape inside a pair") << u"shape"_qs << pair + u"HSS"_qs << qsizetype(1);
        QTest::newRow("letter shape past the end") << u"letter shape"_qs << u"W8"_qs << qsizetype(3);
    }
    void knownValidText()
    {
        QFETCH(QString, scanner);
        QFETCH(QString, subject);
        QFETCH(qsizetype, offset);
        using Known = ScanMatch (*)(const QString&, qsizetype, TextIs);
        // The three-parameter pointer type selects the overload that takes TextIs.
        const Known scans[] = {scanGrade, scanLength, scanDims, scanLetterShape, scanShape};
        // Must keep the order of scans, since the position found here indexes that array. Every
        // scanner name used in the rows has to be listed, because indexOf returns -1 for an
        // unknown one.
        const QStringList names{u"grade"_qs, u"length"_qs, u"dims"_qs, u"letter shape"_qs, u"shape"_qs};
        const Known scan = scans[names.indexOf(scanner)];
        // ValidUtf16 is a promise by the caller about the text, not about the offset; the rows
        // that start inside a pair or past the end rely on that difference.
        const ScanMatch told = scan(subject, offset, TextIs::ValidUtf16);
        const SteelMatch want = scannerNamed(scanner).pattern().match(subject, offset);
        QCOMPARE(told.hasMatch(), want.hasMatch());
        // Compared without asking for a match first, so failed scans must also report the same
        // spans in both modes.
        QCOMPARE(spans(told), spans(scan(subject, offset, TextIs::Unchecked)));
        // The same promise given to the pattern must leave its result unchanged as well.
        const SteelMatch toldPattern = scannerNamed(scanner).pattern().match(subject, offset, TextIs::ValidUtf16);
        QCOMPARE(spans(toldPattern), spans(want));
    }

    // The text helper returns the scanned pieces.
    void capturedText()
    {
        const QString text = u"HSS 4X4 A500 GR. B"_qs;
        const ScanMatch m = scanShape(text);
        // The match is handed the text again to cut the piece out, so it has to be the text that
        // was scanned.
        QCOMPARE(m.captured(text), u"HSS"_qs);
        QCOMPARE(m.captured(text, 1), u"HSS"_qs);
        // A group that took no part gives a null string, not merely an empty one.
        QVERIFY(m.captured(text, 2).isNull());
        // The same holds for group 0 when the scan found nothing.
        QVERIFY(scanGrade(u"12 X 4"_qs).captured(u"12 X 4"_qs).isNull());
    }
};

// The moc include after this is needed because a Q_OBJECT class is defined in a source file, and
// it must follow the class definition.
FERROLYN_TEST_GUILESS_MAIN(TestSteelScan)
#include "tst_steel_scan.moc"
