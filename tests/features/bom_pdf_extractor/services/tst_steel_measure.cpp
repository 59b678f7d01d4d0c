/*
 * Checks how size, length, gauge and wall texts become numbers or normal forms, and how finished
 * results are corrected afterwards. Most tests run from tables: a slot named with _data fills the
 * rows, and Qt Test runs the slot without the suffix once per row. Results that may be absent are
 * turned into text first, with one fixed word for absence, so a single string column covers both
 * outcomes. Length texts also show the kind of number: 240.0 is a real, 240 an integer.
 */
#include "features/bom_pdf_extractor/services/parse_steel.h"

#include <QLocale>
#include <QTest>

#include <cmath>

using namespace ferrolyn;

namespace {

// Must differ from every text a tested function can return for a value, or an absent result would
// compare equal to a present one.
const QString kNone = QStringLiteral("none");

// Writes the shortest digits that read back as the same double, so 2.5 gives "2.5" and a whole
// number has no point: 1.0 gives "1". Lengths are printed by their own text() instead, which
// writes "240.0" for a real.
QString text(const std::optional<double>& v)
{
    return v ? QString::number(*v, 'g', QLocale::FloatingPointShortest) : kNone;
}

// Builds a result whose other fields are fixed, so two calls with equal lengths compare equal and
// a change to shape, dims or grade shows up.
ParsedSteel withLength(std::optional<SteelLength> l)
{
    ParsedSteel p;
    p.shape = QStringLiteral("HSS SQ");
    p.dims = QStringLiteral("4 X 4 X 1/4");
    p.grade = QStringLiteral("A500-B");
    p.length = std::move(l);
    return p;
}

} // namespace

// Several slots carry the name of the function they test. Inside the class that name finds the
// slot, so calls to the tested function need the ferrolyn:: prefix.
class TestSteelMeasure : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseMixedFraction_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addRow("whole and fraction with a blank") << "2 1/2" << "2.5";
        QTest::addRow("whole and fraction with a hyphen") << "2-1/2" << "2.5";
        QTest::addRow("a leading zero is dropped from the numerator") << "03/8" << "0.375";
        // The blank between whole part and fraction may have been lost: 13/8 is cut into 1 and
        // 3/8, giving 1.375, where plain division would give 1.625.
        QTest::addRow("13/8 reads as one and three eighths") << "13/8" << "1.375";
        QTest::addRow("21/2 reads as two and a half") << "21/2" << "2.5";
        // Two cuts are possible here: 1 and 13/16 gives 1.8125, 11 and 3/16 gives 11.1875. The
        // longer whole part is taken.
        QTest::addRow("the longest whole part up to 11 wins") << "113/16" << "11.1875";
        QTest::addRow("one-digit numerator above the denominator stays a fraction") << "5/2" << "2.5";
        QTest::addRow("a plain fraction") << "3/16" << "0.1875";
        QTest::addRow("3 is not an allowed denominator") << "3/3" << "1";
        // Cutting 99/8 would leave 9/8, which is no proper fraction, so the text is divided as it
        // stands: 99 / 8 = 12.375.
        QTest::addRow("no cut fits: plain division") << "99/8" << "12.375";
        QTest::addRow("decimal with blanks around") << " 6.5 " << "6.5";
        QTest::addRow("several blanks before the fraction") << "2   1/2" << "2.5";
        QTest::addRow("a no-break space before the fraction") << QStringLiteral("2\u00A01/2") << "2.5";
        // The whole part may itself be a decimal: 2.5 + 1/2 = 3, printed without a point by the
        // helper above.
        QTest::addRow("a decimal whole part") << "2.5 1/2" << "3";
        QTest::addRow("a point without digits is not a whole part") << "2. 1/2" << kNone;
        QTest::addRow("a hyphen and a blank together") << "2- 1/2" << kNone;
        QTest::addRow("two slashes") << "1/2/3" << kNone;
        QTest::addRow("a fraction followed by text") << "1/2X" << kNone;
        QTest::addRow("a word is not a number") << "abc" << kNone;
        QTest::addRow("empty text") << "" << kNone;
    }
    void parseMixedFraction()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        // Going through text makes absence comparable: a missing number reads as "none" and fails
        // against any expected digits.
        QCOMPARE(text(ferrolyn::parseMixedFraction(input)), expected);
    }

    void absentTextIsNoNumber()
    {
        QVERIFY(!ferrolyn::parseMixedFraction(std::nullopt));
        QVERIFY(!ferrolyn::convertToInches(std::nullopt));
    }

    void zeroDenominatorGivesNoCrash()
    {
        // A zero denominator still yields a present value, following floating-point division: 3/0
        // is infinite and 0/0 is not a number. A caller that needs a finite number can't rely on
        // the optional being filled.
        QVERIFY(std::isinf(*ferrolyn::parseMixedFraction(QStringLiteral("3/0"))));
        QVERIFY(std::isnan(*ferrolyn::parseMixedFraction(QStringLiteral("0/0"))));
    }

    // The expected texts fix the kind of number as well as its value. Ordinary feet and inches
    // give reals, as in 20 * 12 + 6 = "246.0", while the repaired dash-zero forms give integers
    // without a point.
    void convertToInches_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addRow("feet mark gives a real length") << "20'" << "240.0";
        QTest::addRow("prime mark") << "20′" << "240.0";
        QTest::addRow("feet word with a blank") << "20 FT" << "240.0";
        QTest::addRow("lower-case feet word") << "20ft." << "240.0";
        QTest::addRow("feet and inches with marks") << "20'-6″" << "246.0";
        QTest::addRow("feet and inches run together") << "20'6" << "246.0";
        QTest::addRow("feet hyphen inches") << "20-6" << "246.0";
        QTest::addRow("feet hyphen inches with an inch mark") << "20-6\"" << "246.0";
        QTest::addRow("inches") << "6″" << "6.0";
        QTest::addRow("inch word") << "96IN" << "96.0";
        QTest::addRow("long") << "20 LONG" << "240.0";
        // The third digit is dropped before the conversion: 240-0 is taken as 24 feet, and 24 * 12
        // = 288.
        QTest::addRow("three digits hyphen zero drops the third digit, integer") << "240-0" << "288";
        // The misread mark stands where a zero inch part would be, so just the feet count: 20 * 12
        // = 240.
        QTest::addRow("an I read for a dash-zero, integer") << "20-I0" << "240";
        QTest::addRow("an X read for a dash-zero, integer") << "20-X0" << "240";
        QTest::addRow("a point after the feet word, then inches") << "20FT.6" << "246.0";
        QTest::addRow("a point and a hyphen after the feet word") << "20FT.-6" << "246.0";
        QTest::addRow("feet word, hyphen, inch word") << "20FEET-6IN" << "246.0";
        QTest::addRow("a second point after the feet word") << "20FT.." << kNone;
        QTest::addRow("decimal feet before a mark") << "20.5'" << "246.0";
        QTest::addRow("a point with no digit after it") << "20.'" << kNone;
        QTest::addRow("decimal inches after a hyphen") << "20-6.5\"" << "246.5";
        // The dropped digit applies to three digits before the hyphen. With four, all are feet:
        // 2400 * 12 + 0 = 28800, and the result is a real again.
        QTest::addRow("four digits hyphen zero are feet and inches") << "2400-0" << "28800.0";
        // Decimal feet are taken before a feet mark, as in 20.5' above, but not before a bare
        // hyphen.
        QTest::addRow("decimal feet before a hyphen") << "1.5-6" << kNone;
        QTest::addRow("a hyphen with nothing after it") << "20'-" << kNone;
        QTest::addRow("a dash-zero with an inch mark, integer") << "20-X0\"" << "240";
        QTest::addRow("four digits before a dash-zero") << "2000-X0" << kNone;
        QTest::addRow("an inch word with more letters") << "6INCHES" << kNone;
        QTest::addRow("a sentinel word is no length") << "SRL" << kNone;
        QTest::addRow("a bare number is no length") << "20" << kNone;
        QTest::addRow("a no-break space before the feet word") << QString::fromUtf16(u"20\u00A0FT") << "240.0";
        QTest::addRow("only blanks") << "  " << kNone;
        QTest::addRow("a long s is no feet word") << QString::fromUtf16(u"20\u017FT") << kNone;
    }
    void convertToInches()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        const auto l = ferrolyn::convertToInches(input);
        // Comparing text() instead of the value alone catches an integer that turned into a real,
        // which would change how the length is printed.
        QCOMPARE(l ? l->text() : kNone, expected);
        // The view form reads the token in place and gives the same.
        const auto v = ferrolyn::tokenToInches(input);
        QCOMPARE(v ? v->text() : kNone, expected);
    }

    // A gauge maps to a thickness kept as text, so trailing zeros such as in 0.060 matter. Input
    // that is no known gauge comes back as it was, not as an absent value.
    void convertGauge_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addRow("known gauge") << "16GA" << "0.060";
        QTest::addRow("lower case with a blank and point") << "16 ga." << "0.060";
        QTest::addRow("gauge 7") << "7GA" << "0.188";
        QTest::addRow("unknown gauge stays") << "9GA" << "9GA";
        QTest::addRow("not a gauge stays") << "ABC" << "ABC";
    }
    void convertGauge()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(ferrolyn::convertGauge(input), expected);
    }

    void convertUnicodeFractionsInsertsNoBlank()
    {
        // No blank is put between 2 and 1/2, so 2½ turns into 21/2. That is sound as long as
        // parseMixedFraction cuts 21/2 into 2 and 1/2; plain division would make it 10.5. The next
        // check ties the two functions together.
        QCOMPARE(ferrolyn::convertUnicodeFractions(QStringLiteral("2½ X ¼ X ⅞")), QStringLiteral("21/2 X 1/4 X 7/8"));
        QCOMPARE(text(ferrolyn::parseMixedFraction(ferrolyn::convertUnicodeFractions(QStringLiteral("2½")))),
                 QStringLiteral("2.5"));
    }

    // Snaps to a sixteenth lying within 0.001 and otherwise prints the decimal. 0.188 is 0.0005
    // from 3/16 = 0.1875 and snaps; 0.12 is 0.005 from 1/8 and stays.
    void convertDecimalToFraction_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::addRow("a quarter") << 0.25 << "1/4";
        QTest::addRow("0.188 is within 0.001 of 3/16") << 0.188 << "3/16";
        QTest::addRow("0.2505 is within 0.001 of 1/4") << 0.2505 << "1/4";
        QTest::addRow("near no sixteenth") << 0.12 << "0.12";
        QTest::addRow("0.109 stays") << 0.109 << "0.109";
        QTest::addRow("a whole number prints as a real") << 1.0 << "1.0";
    }
    void convertDecimalToFraction()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        QCOMPARE(ferrolyn::convertDecimalToFraction(value), expected);
    }

    // Invalid means a fraction that is not among the standard walls. A decimal passes even when
    // its value equals a wall, since the question is asked of fractions alone.
    void isInvalidFraction_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<bool>("invalid");
        QTest::addRow("3/8 is a standard wall") << "3/8" << false;
        QTest::addRow("1/4 is a standard wall") << "1/4" << false;
        QTest::addRow("1/8 is not") << "1/8" << true;
        QTest::addRow("7/16 is not") << "7/16" << true;
        QTest::addRow("a decimal is not a fraction at all") << "0.375" << false;
    }
    void isInvalidFraction()
    {
        QFETCH(QString, input);
        QFETCH(bool, invalid);
        QCOMPARE(ferrolyn::isInvalidFraction(input), invalid);
    }

    void sharedPatternsAreCompiledOnce()
    {
        // Equal addresses show that repeated calls return one shared object, so a call in a loop
        // doesn't compile the pattern again.
        QCOMPARE(&dimsRe(), &dimsRe());
        QVERIFY(dimsRe().isValid() && lengthRe().isValid() && gradeRe().isValid() && shapeRe().isValid());
        // These samples mark where a match starts and ends. The X before the length is left out,
        // the grade stops before the 20 that follows it, and the dims leave out the leading W and
        // the length but keep the # sign.
        QCOMPARE(lengthRe().match(QStringLiteral("X 20 ft")).captured(0), QStringLiteral("20 ft"));
        QCOMPARE(shapeRe().match(QStringLiteral("SQUARE TUBE 4")).captured(1), QStringLiteral("SQUARE TUBE"));
        QCOMPARE(gradeRe().match(QStringLiteral("A500 GR. B 20")).captured(1), QStringLiteral("A500 GR. B"));
        QCOMPARE(dimsRe().match(QStringLiteral("W 8 X 10# 20'")).captured(0), QStringLiteral("8 X 10#"));
    }

    // --- Result corrections --------------------------------------------------

    void cleanupResult_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("dims");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("expected");
        QTest::addRow("dims 0 become none") << "PLATE" << "0" << "A36" << "ParsedSteel(shape: PLATE, dims: null, length: 240, grade: A36)";
        // The zero test compares text, not value: "0" is cleared while "0.0" stays.
        QTest::addRow("dims 0.0 stay") << "PLATE" << "0.0" << "A36" << "ParsedSteel(shape: PLATE, dims: 0.0, length: 240, grade: A36)";
        QTest::addRow("Not found becomes none everywhere")
            << "Not found" << "Not found" << "Not found" << "ParsedSteel(shape: null, dims: null, length: 240, grade: null)";
        QTest::addRow("the test is exact") << "not found" << "4 X 4" << "Not Found" << "ParsedSteel(shape: not found, dims: 4 X 4, length: 240, grade: Not Found)";
    }
    void cleanupResult()
    {
        QFETCH(QString, shape);
        QFETCH(QString, dims);
        QFETCH(QString, grade);
        QFETCH(QString, expected);
        ParsedSteel p;
        p.shape = shape;
        p.dims = dims;
        p.grade = grade;
        // The length is the same integer in all rows and must come out as 240, which shows that
        // the cleanup leaves it alone.
        p.length = SteelLength(SteelLengthNumber::integer(240));
        QCOMPARE(ferrolyn::cleanupResult(p).toString(), expected);
    }

    // A length found in the stock table was feet already multiplied by 12 once too often, so it is
    // divided by 12: 2880 becomes 240.0. A length outside the table keeps both its value and its
    // number kind.
    void applyStandardLengthCorrection_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("integer");
        QTest::addColumn<QString>("expected");
        QTest::addRow("2880 inches are 240 feet read as inches") << 2880.0 << false << "240.0";
        // The fraction is cut off for the lookup, so 2880.5 is found as 2880, but the full value
        // is divided: 2880.5 / 12 = 240.0416...
        QTest::addRow("the test truncates, the division does not") << 2880.5 << false << "240.04166666666666";
        QTest::addRow("an integer 720 becomes the real 60.0") << 720.0 << true << "60.0";
        QTest::addRow("7200 is the largest stock length") << 7200.0 << false << "600.0";
        QTest::addRow("240 is not in the table") << 240.0 << false << "240.0";
        QTest::addRow("an integer outside the table stays an integer") << 288.0 << true << "288";
        QTest::addRow("a negative length is left alone") << -720.0 << false << "-720.0";
    }
    void applyStandardLengthCorrection()
    {
        QFETCH(double, value);
        QFETCH(bool, integer);
        QFETCH(QString, expected);
        const ParsedSteel corrected =
            ferrolyn::applyStandardLengthCorrection(withLength(SteelLength(SteelLengthNumber{value, integer})));
        QCOMPARE(corrected.length->text(), expected);
        // Comparing with a newly built sample checks that the correction kept the dims.
        QCOMPARE(corrected.dims, withLength(std::nullopt).dims);
    }

    void standardLengthCorrectionLeavesSentinelsAndNone()
    {
        // A sentinel is a word in the place of a length, with no number to divide, so the whole
        // result must come back equal to its input.
        const auto srl = withLength(SteelLength(SteelLengthSentinel{QStringLiteral("SRL")}));
        QCOMPARE(ferrolyn::applyStandardLengthCorrection(srl), srl);
        QCOMPARE(ferrolyn::applyStandardLengthCorrection(withLength(std::nullopt)), withLength(std::nullopt));
    }

    // The weight is read from inside a bracket and must be written with a bare leading point. Both
    // (0.35) and an unbracketed .35 give nothing.
    void extractWeightPerFoot_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addRow("a bracket holding only the decimal") << "(.35)" << "0.35";
        QTest::addRow("after an X") << "( X .47 )" << "0.47";
        QTest::addRow("inside a size") << "SQUARE 6X6 (6X6X .35)" << "0.35";
        QTest::addRow("a decimal without the leading point") << "(0.35)" << kNone;
        QTest::addRow("no bracket") << "6X6X .35" << kNone;
        QTest::addRow("two points give no number") << "(X .35.5)" << kNone;
    }
    void extractWeightPerFoot()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(text(ferrolyn::extractWeightPerFoot(input)), expected);
    }

    // Width and height pick a list of weight figures and the nearest figure names the wall,
    // provided it is less than 0.1 away. For 6 by 6, a weight of 0.40 is 0.02 from 0.38 and 0.03
    // from 0.43, so 3/8 wins.
    void correctWallThicknessFromWeight_data()
    {
        QTest::addColumn<QString>("width");
        QTest::addColumn<QString>("height");
        QTest::addColumn<double>("weight");
        QTest::addColumn<QString>("expected");
        QTest::addRow("nearest figure within 0.01") << "6" << "6" << 0.36 << "1/4";
        QTest::addRow("3/8 at 0.38 is nearer than 5/16 at 0.43") << "6" << "6" << 0.40 << "3/8";
        QTest::addRow("just under 0.1 away still counts") << "8" << "8" << 0.99 << "1/2";
        QTest::addRow("too far from every figure") << "4" << "4" << 0.9 << kNone;
        QTest::addRow("unknown size") << "5" << "5" << 0.3 << kNone;
        // The size is looked up as text, so 6.0 doesn't find the entry for 6 and callers must pass
        // sizes in the listed spelling.
        QTest::addRow("sizes are compared as written") << "6.0" << "6" << 0.35 << kNone;
    }
    void correctWallThicknessFromWeight()
    {
        QFETCH(QString, width);
        QFETCH(QString, height);
        QFETCH(double, weight);
        QFETCH(QString, expected);
        QCOMPARE(ferrolyn::correctWallThicknessFromWeight(width, height, weight).value_or(kNone), expected);
    }
};

// A class with Q_OBJECT defined in a source file needs its moc output included after the class, as
// the line below does.
FERROLYN_TEST_GUILESS_MAIN(TestSteelMeasure)
#include "tst_steel_measure.moc"
