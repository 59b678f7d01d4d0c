/*
 * Checks the text rules of the price editor: how a price or quantity is rewritten on blur, when an
 * entry can be submitted, and the feedback line built from a submission. QtTest runs a test slot
 * once for each row that its "_data" partner adds, and QFETCH reads the columns back by name, so
 * names and types must agree in both slots. The rules are called as plain functions with no widget
 * and no shared state, so a row can be added or moved without affecting the others.
 */
#include "ui/desktop/instant_price_search/price_search_edit_price/price_edit_rules.h"
#include "ui/desktop/instant_price_search/price_edit_metatypes.h"

#include <QtTest>

using namespace ferrolyn;

class TestPriceEditRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void priceOnBlur_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("expected");
        QTest::newRow("two decimals for CWT") << "1200.456" << "CWT" << "1,200.46";
        // Four decimals give 1200.4560, and the closing zero is then dropped, so the result shows
        // three.
        QTest::newRow("four decimals for LB") << "1200.456" << "LB" << "1,200.456";
        QTest::newRow("four decimals only for lb, not for FT") << "0.12345" << "FT" << "0.12";
        QTest::newRow("trailing zero dropped") << "2.50" << "CWT" << "2.5";
        QTest::newRow("whole number grouped") << "1500" << "CWT" << "1,500";
        QTest::newRow("a whole number written with a point") << "2.0" << "CWT" << "2";
        QTest::newRow("million") << "1234567" << "FT" << "1,234,567";
        // Blanks, the dollar sign and commas go before the number is read, then the grouping is
        // put back. A field that was already formatted can therefore go through blur again.
        QTest::newRow("dollars and commas removed first") << " $1,500.5 " << "PC" << "1,500.5";
        QTest::newRow("a lone point empties the field") << "." << "CWT" << "";
        QTest::newRow("two points empty the field") << "1.2.3" << "CWT" << "";
        QTest::newRow("empty stays empty") << "  " << "CWT" << "";
        QTest::newRow("a fraction that rounds away leaves no point") << "2.001" << "CWT" << "2";
        // Rounding comes before the zeros are trimmed: 9.999 becomes 10.00 and then 10. The zero
        // that belongs to the whole part must survive the trimming.
        QTest::newRow("rounding up into the next whole") << "9.999" << "PC" << "10";
    }
    void priceOnBlur()
    {
        QFETCH(QString, text);
        QFETCH(QString, unit);
        QFETCH(QString, expected);
        // The unit affects the format only through the number of decimals, so this checks both
        // functions together.
        QCOMPARE(priceEditFormatOnBlur(text, priceEditBlurDecimals(unit)), expected);
    }

    void plainAndGrouping_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("plain");
        QTest::newRow("whole") << 12.0 << "12";
        // A fraction keeps both decimals here, unlike the blur format, which turns 2.50 into 2.5.
        QTest::newRow("half") << 12.5 << "12.50";
        QTest::newRow("large whole") << 1250.0 << "1250";
    }
    void plainAndGrouping()
    {
        QFETCH(double, value);
        QFETCH(QString, plain);
        QCOMPARE(priceEditFormatPlain(value), plain);
    }

    void withThousands_data()
    {
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("expected");
        QTest::newRow("three digits") << "123" << "123";
        QTest::newRow("four digits") << "1234" << "1,234";
        QTest::newRow("seven digits") << "1234567" << "1,234,567";
        // The minus sign is not counted as a digit; counting it would shift the groups.
        QTest::newRow("negative") << "-1234" << "-1,234";
        QTest::newRow("empty") << "" << "";
    }
    void withThousands()
    {
        QFETCH(QString, digits);
        QFETCH(QString, expected);
        QCOMPARE(priceEditWithThousands(digits), expected);
    }

    void quantityOnBlur_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("grouped") << "1250" << "1,250";
        // The four decimals stay as typed: a quantity is grouped but not rounded.
        QTest::newRow("only the part before the point") << "12345.6789" << "12,345.6789";
        QTest::newRow("not read as a number") << "1.2.3" << "1.2.3";
        // Commas are removed wherever they stand, so "1,2,50" is read as 1250 and grouped afresh.
        QTest::newRow("commas and dollars removed") << "$1,2,50" << "1,250";
        QTest::newRow("empty") << " " << "";
    }
    void quantityOnBlur()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(priceEditFormatQuantityOnBlur(text), expected);
    }

    void submission_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("zip");
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<bool>("submits");
        QTest::addColumn<double>("expectedPrice");
        QTest::addColumn<QString>("expectedZip");
        QTest::addColumn<std::optional<double>>("expectedQuantity");
        // QtTest checks each value against its column's type, so an absent quantity needs this
        // typed constant; a bare std::nullopt has another type. For the same reason prices are
        // written 12.0 and not 12.
        const std::optional<double> none;
        QTest::newRow("grouped price and quantity") << "1,200.5" << "77001" << "1,250" << true << 1200.5 << "77001"
                                                    << std::optional<double>(1250);
        QTest::newRow("empty ZIP takes the default") << "12" << "  " << "" << true << 12.0 << "60601" << none;
        QTest::newRow("quantity 0 is absent") << "12" << "77001" << "0" << true << 12.0 << "77001" << none;
        QTest::newRow("quantity not a number is absent") << "12" << "77001" << "1.2.3" << true << 12.0 << "77001" << none;
        QTest::newRow("a lone point cannot be submitted") << "." << "77001" << "" << false << 0.0 << "" << none;
        QTest::newRow("two points cannot be submitted") << "1.2.3" << "77001" << "" << false << 0.0 << "" << none;
        QTest::newRow("blank price cannot be submitted") << "   " << "77001" << "" << false << 0.0 << "" << none;
        QTest::newRow("words are not numbers") << "inf" << "77001" << "" << false << 0.0 << "" << none;
    }
    void submission()
    {
        QFETCH(QString, price);
        QFETCH(QString, zip);
        QFETCH(QString, quantity);
        QFETCH(bool, submits);
        QFETCH(double, expectedPrice);
        QFETCH(QString, expectedZip);
        QFETCH(std::optional<double>, expectedQuantity);
        QCOMPARE(priceEditCanSubmit(price), submits);
        const auto s = priceEditSubmission(price, zip, quantity, QStringLiteral("CWT"), QStringLiteral("60601"));
        // The yes/no check and the function that builds the submission must agree on each row;
        // otherwise an entry could be accepted by one and yield nothing from the other.
        QCOMPARE(s.has_value(), submits);
        // Rejected rows end here because there is no value to read. Their expected price of 0.0
        // and empty ZIP only fill the columns.
        if (!s)
            return;
        QCOMPARE(s->price, expectedPrice);
        QCOMPARE(s->zip, expectedZip);
        QCOMPARE(s->quantity, expectedQuantity);
        QCOMPARE(s->unit, QStringLiteral("CWT"));
    }

    void detailLine_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<std::optional<double>>("quantity");
        QTest::addColumn<QString>("line");
        // The unit is upper-cased for the line, and the price reads 12.5, without the second
        // decimal that the plain format would add.
        QTest::newRow("fractional price") << 12.5 << "cwt" << std::optional<double>(200) << "$12.5 / CWT to 77001 for 200 PCs";
        QTest::newRow("whole price, no grouping") << 1200.0 << "LB" << std::optional<double>(1500)
                                                  << "$1200 / LB to 77001 for 1500 PCs";
        QTest::newRow("without quantity") << 3.25 << "FT" << std::optional<double>() << "$3.25 / FT to 77001";
    }
    void detailLine()
    {
        QFETCH(double, price);
        QFETCH(QString, unit);
        QFETCH(std::optional<double>, quantity);
        QFETCH(QString, line);
        // The ZIP is the same for all rows; price, unit and quantity are what vary. Without a
        // quantity the whole "for ... PCs" ending disappears.
        QCOMPARE(feedbackDetailLine({price, QStringLiteral("77001"), unit, quantity}), line);
    }
};

// The class uses Q_OBJECT inside a .cpp file, so the moc output has to be included here, after the
// class definition.
FERROLYN_TEST_GUILESS_MAIN(TestPriceEditRules)
#include "tst_price_edit_rules.moc"
