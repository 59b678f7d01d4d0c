/*
 * Pins down how free-form steel descriptions become a shape, dimensions, a grade and a length in
 * inches, then tests the smaller parsers for lengths, dimension lists and fractions on their own.
 * Optional results are turned into text by the show overloads, with "-" for a missing value, so a
 * row can state its whole expectation as one string. The data slots supply the rows, and their
 * column names and types must agree with the QFETCH lines.
 */
#include "features/search_pricing/services/steel_parser.h"

#include <QLocale>
#include <QTest>

using namespace ferrolyn::price_search;

namespace {

QString show(const std::optional<QString>& t)
{
    return t ? *t : QStringLiteral("-");
}

// The shortest form that still reads back as the same double keeps expectations plain: 0.12 prints
// as "0.12" and 240.0 as "240".
QString show(const std::optional<double>& v)
{
    return v ? QString::number(*v, 'g', QLocale::FloatingPointShortest) : QStringLiteral("-");
}

} // namespace

class TestSteelParser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parseSteel_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // shape | dims | grade | inches
        QTest::addRow("beam with feet and grade") << "W8X10 20FT A992" << "W|8X10|A992|240";
        QTest::addRow("square tube keeps the grade as written")
            << "HSS 4 X 4 X 1/4 A500 GR B 40'" << "HSS|4 X 4 X 1/4|A500 GR B|480";
        // The hyphen in a-36 is dropped to give A36, whereas the inner blanks of "A500 GR B" in
        // the row above survive.
        QTest::addRow("lower case, L-synonym and a hyphenated grade")
            << "angle 3 x 3 x 1/4 a-36 20 ft" << "ANGLE|3 X 3 X 1/4|A36|240";
        QTest::addRow("unicode half") << "PLATE ½ X 48 X 96 A36" << "PLATE|1/2 X 48 X 96|A36|-";
        QTest::addRow("feet hyphen inches") << "FLAT BAR 1/4 X 2 20-6" << "FLAT BAR|1/4 X 2|-|246";
        // One piece of text can feed two fields: 24 appears in the grade A24 and also in the
        // length, 24 * 12 + 6 = 294.
        QTest::addRow("the A of GA followed by 24 reads as a grade")
            << "SQ TUBE 2 X 2 X 11GA 24'-6\"" << "HSS SQ|2 X 2 X 11GA|A24|294";
        QTest::addRow("beam synonym") << "BEAM 8 X 10" << "W|8 X 10|-|-";
        QTest::addRow("a dash-I-zero length is not read here") << "W 8X10 20-I0" << "W|8X10|-|-";
        // The 20 stays in the dimensions and also gives the length, 20 * 12 = 240.
        QTest::addRow("a long length") << "PIPE 2 20 LONG" << "PIPE|2 20|-|240";
        // A trailing inch mark after a third dimension does not make it a length: 12" stays in the
        // dimensions and the length is missing.
        QTest::addRow("inches") << "PL 1/4 X 6 X 12\"" << "PLATE|1/4 X 6 X 12\"|-|-";
        QTest::addRow("no-break spaces are white space") << QStringLiteral("SQ\u00A0TUBE 4 X 4") << "HSS SQ|4 X 4|-|-";
    }
    void parseSteel()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        // Qualified because the slot parseSteel() hides the free function of the same name within
        // the class.
        const SteelSpec s = ferrolyn::price_search::parseSteel(text);
        QCOMPARE(QStringList({show(s.shape), show(s.dims), show(s.grade), show(s.lengthInches)}).join(u'|'), expected);
    }

    void blankOrWordlessTextIsTheEmptySpec()
    {
        QVERIFY(ferrolyn::price_search::parseSteel(QStringLiteral("   ")).isEmpty());
        QVERIFY(ferrolyn::price_search::parseSteel(QStringLiteral("hello")).isEmpty());
        // Compares addresses, not contents: each call must hand out the same shared object.
        QCOMPARE(&SteelSpec::empty(), &SteelSpec::empty());
    }

    void lengthTokens_data()
    {
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("inches");
        QTest::addRow("feet word") << "20FT" << "240";
        QTest::addRow("feet word with inches") << "20 ft 6 in" << "246";
        QTest::addRow("feet mark and inches") << "20'-6\"" << "246";
        // Without marks, a dash between two numbers reads as feet and inches: 20 * 12 + 6 = 246.
        QTest::addRow("feet dash inches") << "20 - 6" << "246";
        QTest::addRow("inches") << "96″" << "96";
        QTest::addRow("long") << "20 LONG" << "240";
        // A bare number carries no unit or mark, so it yields no value instead of being taken as
        // feet or inches.
        QTest::addRow("not a length") << "20" << "-";
    }
    void lengthTokens()
    {
        QFETCH(QString, token);
        QFETCH(QString, inches);
        QCOMPARE(show(lengthTokenToInches(token)), inches);
    }

    void dimensionNumbers_data()
    {
        QTest::addColumn<QString>("dims");
        QTest::addColumn<QString>("numbers");
        QTest::addRow("plate") << "1/2 X 48 X 96" << "0.5,48,96";
        QTest::addRow("a known gauge") << "2 X 2 X 11GA" << "2,2,0.12";
        QTest::addRow("a hyphenated mixed number and a lower-case x") << "1-1/2 x 3" << "1.5,3";
        // An unreadable part is skipped without a placeholder, so positions in the result need not
        // line up with those in the text.
        QTest::addRow("an unknown gauge gives nothing") << "9GA X 4" << "4";
        // Marks are stripped without converting units: 6' gives 6, not 72.
        QTest::addRow("marks are dropped") << "4\" X 6' X 10#" << "4,6,10";
        QTest::addRow("zero is not a size") << "0 X 4" << "4";
    }
    void dimensionNumbers()
    {
        QFETCH(QString, dims);
        QFETCH(QString, numbers);
        QStringList out;
        // Each number is wrapped in an optional to reuse the number formatting of show.
        for (double v : parseDimensionsToNumbers(dims))
            out << show(std::optional<double>(v));
        QCOMPARE(out.join(u','), numbers);
    }

    void fractionToDecimal_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("value");
        QTest::addRow("a zero denominator gives nothing") << "5/0" << "-";
        // Only the fraction is discarded here, so 2 remains, while "5/0" has no whole part to fall
        // back on.
        QTest::addRow("a mixed number with a zero denominator keeps the whole") << "2 0/0" << "2";
        QTest::addRow("mixed with a blank") << "2 1/2" << "2.5";
        QTest::addRow("gauge with a point") << "16 ga." << "0.06";
        // The text is a single blank, which must give no value rather than zero.
        QTest::addRow("empty") << " " << "-";
        QTest::addRow("decimal") << "0.375" << "0.375";
    }
    void fractionToDecimal()
    {
        QFETCH(QString, text);
        QFETCH(QString, value);
        QCOMPARE(show(ferrolyn::price_search::fractionToDecimal(text)), value);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestSteelParser)
#include "tst_steel_parser.moc"
