/*
 * Pins how numbers, money, dates and JSON values become text and are read back. Number, money and
 * date cases are tables: a _data() slot fills rows, and the slot of the same name runs once per
 * row and compares the result with the expected value. The JSON slots build or parse a small
 * document and read it back through the helper functions. Parsing failures are expected as empty
 * optionals, not as exceptions. The slots share no state, so they can run in any order.
 */
#include "core/utils/json.h"
#include "core/utils/number_text.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace ferrolyn;

class TestTextAndJson : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Expected texts are exact, so a change of one digit or of the point where exponents start
    // shows up here.
    void realText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("expected");
        QTest::addRow("an integral value keeps one fractional digit") << 240.0 << "240.0";
        QTest::addRow("a fraction is the shortest round-trip text") << 0.1875 << "0.1875";
        // In doubles 0.1 + 0.2 is a different value from 0.3, so the shortest text that reads back
        // the same needs all 17 digits. Shortening it to 0.3 would lose the round trip.
        QTest::addRow("binary noise is not printed") << 0.1 + 0.2 << "0.30000000000000004";
        // -0.0 compares equal to 0.0, so the sign cannot be found with a plain "less than zero"
        // test.
        QTest::addRow("negative zero") << -0.0 << "-0.0";
        QTest::addRow("large values switch to an exponent at 1e21") << 1e21 << "1e+21";
        // The other side of the limit in the row above: 21 digits are written out and the value
        // still gets its ".0".
        QTest::addRow("just under 1e21 stays plain") << 1e20 << "100000000000000000000.0";
        QTest::addRow("tiny values use an exponent") << 1.5e-7 << "1.5e-7";
        QTest::addRow("1e-6 stays plain") << 1e-6 << "0.000001";
        QTest::addRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "NaN";
        QTest::addRow("negative infinity") << -std::numeric_limits<double>::infinity() << "-Infinity";
    }
    void realText()
    {
        QFETCH(double, value);
        QFETCH(QString, expected);
        // The qualification is needed: inside this class the plain name finds the test slot, which
        // takes no arguments. The same holds for fixedHalfUp() below.
        QCOMPARE(ferrolyn::realText(value), expected);
    }

    // The counterpart of realText(): 240.0 gives "240" here and "240.0" there, and negative zero
    // loses its sign.
    void numberTextDropsFractionOfIntegers()
    {
        QCOMPARE(numberText(240.0), QStringLiteral("240"));
        QCOMPARE(numberText(-0.0), QStringLiteral("0"));
        QCOMPARE(numberText(2.5), QStringLiteral("2.5"));
    }

    void fixedHalfUp_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        // The nearest double to 2.675 is about 2.67499999999999982, so rounding the binary value
        // would give 2.67. The expected 2.68 follows the decimal digits as a person reads them.
        QTest::addRow("2.675 rounds up although its double is below") << 2.675 << 2 << "2.68";
        QTest::addRow("1.005 rounds up") << 1.005 << 2 << "1.01";
        QTest::addRow("half goes away from zero when negative") << -2.5 << 0 << "-3";
        // Rounding 9.995 to two places turns 9.99 into 10.00, so the text grows by a digit before
        // the point.
        QTest::addRow("carry ripples into the integer part") << 9.995 << 2 << "10.00";
        QTest::addRow("pads missing digits") << 3.0 << 4 << "3.0000";
        // The sign has to be settled after rounding: -0.004 becomes 0.00, and "-0.00" would be
        // wrong.
        QTest::addRow("a negative that rounds to zero has no sign") << -0.004 << 2 << "0.00";
        QTest::addRow("below half rounds down") << 1.2344 << 3 << "1.234";
    }
    void fixedHalfUp()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(ferrolyn::fixedHalfUp(value, decimals), expected);
    }

    void moneyAndGrouping_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("money");
        QTest::addRow("groups thousands") << 1234567.891 << "$1,234,567.89";
        QTest::addRow("small amounts") << 5.5 << "$5.50";
        QTest::addRow("exactly a thousand") << 1000.0 << "$1,000.00";
        QTest::addRow("negative amounts put the sign first") << -1234.5 << "-$1,234.50";
        // Grouping has to see the rounded number: 999.999 has three integer digits, but its
        // rounded form 1000.00 has four and needs a comma.
        QTest::addRow("rounding can add a group") << 999.999 << "$1,000.00";
    }
    void moneyAndGrouping()
    {
        QFETCH(double, value);
        QFETCH(QString, money);
        QCOMPARE(formatMoney(value), money);
    }

    void isoParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<int>("spec"); // Qt::TimeSpec
        // Local results depend on the time zone of the machine running the test, so their rows
        // carry 0 here and the value is not compared.
        QTest::addColumn<qint64>("utcMs"); // checked for non-local results
        QTest::addRow("Z is UTC") << "2024-05-01T10:20:30Z" << true << int(Qt::UTC) << qint64(1714558830000);
        // The digits .123456 become 123 ms; the remaining 456 microseconds are dropped.
        QTest::addRow("fraction beyond milliseconds is cut")
            << "2024-05-01T10:20:30.123456Z" << true << int(Qt::UTC) << qint64(1714558830123);
        // 12:20:30 at +02:00 and 05:20:30 at -05:00 are both 10:20:30 UTC, hence the same
        // milliseconds as the first row. The spec column checks that the offset form is kept
        // instead of being converted to UTC.
        QTest::addRow("offset with colon") << "2024-05-01T12:20:30+02:00" << true << int(Qt::OffsetFromUTC)
                                           << qint64(1714558830000);
        QTest::addRow("offset without colon") << "2024-05-01T05:20:30-0500" << true << int(Qt::OffsetFromUTC)
                                              << qint64(1714558830000);
        QTest::addRow("no zone is local") << "2024-05-01 10:20" << true << int(Qt::LocalTime) << qint64(0);
        QTest::addRow("date only is local midnight") << "2024-05-01" << true << int(Qt::LocalTime) << qint64(0);
        // 2024 is a leap year, yet February still ends on the 29th; such a day is rejected, not
        // rolled over into March.
        QTest::addRow("invalid day") << "2024-02-30T00:00:00Z" << false << 0 << qint64(0);
        QTest::addRow("garbage") << "yesterday" << false << 0 << qint64(0);
        QTest::addRow("hour out of range") << "2024-05-01T25:00:00Z" << false << 0 << qint64(0);
    }
    void isoParsing()
    {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QFETCH(int, spec);
        QFETCH(qint64, utcMs);
        const auto parsed = parseIsoDateTime(text);
        QCOMPARE(parsed.has_value(), valid);
        // An invalid text leaves the optional empty, so the checks below must not dereference it.
        if (!valid)
            return;
        QCOMPARE(int(parsed->timeSpec()), spec);
        if (spec != int(Qt::LocalTime))
            QCOMPARE(parsed->toMSecsSinceEpoch(), utcMs);
    }

    void jsonKeepsKeyOrderAndConvertsQString()
    {
        Json j;
        // "zeta" goes in before "alpha" so that sorted keys would fail the comparison below, which
        // also expects the umlauts as plain UTF-8 and not as escapes.
        j["zeta"] = QStringLiteral("Grüße");
        j["alpha"] = 1;
        QCOMPARE(dumpJson(j), QByteArray(R"({"zeta":"Grüße","alpha":1})"));
        QCOMPARE(j["zeta"].get<QString>(), QStringLiteral("Grüße"));
        QCOMPARE(jsonString(j, "zeta"), QStringLiteral("Grüße"));
        // "alpha" exists but holds a number; jsonString() gives the fallback instead of turning 1
        // into text.
        QCOMPARE(jsonString(j, "alpha", QStringLiteral("fallback")), QStringLiteral("fallback"));
    }

    void jsonParseAndLooseNumbers()
    {
        QVERIFY(!tryParseJson(QByteArray("{\"a\":")).has_value());
        QVERIFY(!tryParseJson(QByteArray()).has_value());
        const auto row = tryParseJson(QByteArray(R"({"price":"12.50","qty":3,"bad":"x","flag":true})"));
        QVERIFY(row);
        // A number held in a string counts as a number, while "x" and an absent key give an empty
        // optional. Callers have to test the result before dereferencing it.
        QCOMPARE(*jsonNumber(*row, "price"), 12.5);
        QCOMPARE(*jsonNumber(*row, "qty"), 3.0);
        QVERIFY(!jsonNumber(*row, "bad"));
        QVERIFY(!jsonNumber(*row, "missing"));
        QCOMPARE(jsonToText((*row)["qty"]), QStringLiteral("3"));
        QCOMPARE(jsonToText((*row)["flag"]), QStringLiteral("true"));
        // A floating-point 2.0 keeps its fraction, unlike the integer 3 above, which prints as
        // "3".
        QCOMPARE(jsonToText(Json(2.0)), QStringLiteral("2.0"));
    }

    void dumpingInvalidUtf8DoesNotThrow()
    {
        // The byte 0xff cannot occur in UTF-8. Only some output is required, since the text that
        // replaces the byte is not fixed here.
        Json j = std::string("bad \xff byte");
        QVERIFY(!dumpJson(j).isEmpty());
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestTextAndJson)
#include "tst_text_and_json.moc"
