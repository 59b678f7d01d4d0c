/*
 * Checks how admin amounts and dates are turned into text and how date text is read back. The
 * money and short date cases are tables of input and expected output, each run row by row through
 * one comparison. Amounts that cannot be read become "0.00" and missing dates become empty text,
 * so the formatters always have something to show. The parser instead reports failure through an
 * empty optional, which the tests check before they look at the value.
 */
#include "features/admin/frame/admin_format.h"

#include <QTest>

using namespace ferrolyn;

class TestAdminFormat : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void money_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("expected");
        QTest::addRow("groups thousands and cuts to two decimals") << "1234567.891" << "1,234,567.89";
        QTest::addRow("negative keeps its sign before the digits") << "-1234.5" << "-1,234.50";
        QTest::addRow("blanks around the number are ignored") << "  12 " << "12.00";
        QTest::addRow("exponent reads") << "1e3" << "1,000.00";
        QTest::addRow("leading point reads") << ".5" << "0.50";
        QTest::addRow("a plus sign reads") << "+7" << "7.00";
        // 0.125 is exactly one eighth in binary and so a true tie; rounding half to even would
        // give 0.12.
        QTest::addRow("an exact tie goes away from zero") << "0.125" << "0.13";
        QTest::addRow("a negative exact tie goes away from zero") << "-0.125" << "-0.13";
        // Rounding goes by the stored double, not by the digits typed: 1.005 is held as about
        // 1.00499999999999989.
        QTest::addRow("1.005 is stored below the half and rounds down") << "1.005" << "1.00";
        // The stored value lies just above the half here, so it rounds up to 1000.00, and grouping
        // has to come after rounding to place the comma.
        QTest::addRow("a carry opens a new digit group") << "999.995" << "1,000.00";
        QTest::addRow("stored just below the half stays") << "999999.995" << "999,999.99";
        // The sign has to be decided after rounding, or this would come out as "-0.00".
        QTest::addRow("a negative amount rounding to zero has no sign") << "-0.004" << "0.00";
        QTest::addRow("minus a thousandth is zero without a sign") << "-0.001" << "0.00";
        QTest::addRow("negative zero has no sign") << "-0" << "0.00";
        QTest::addRow("exactly three digits get no separator") << "999" << "999.00";
        QTest::addRow("four digits get one") << "1000" << "1,000.00";
        // Too large for a 64-bit integer, so the amount cannot be converted to whole cents in one
        // on the way.
        QTest::addRow("huge magnitudes still group") << "1e21" << "1,000,000,000,000,000,000,000.00";
        QTest::addRow("empty text") << "" << "0.00";
        QTest::addRow("letters") << "abc" << "0.00";
        // The formatter's own output has separators, so text that is already formatted must not be
        // passed in again: "1,234.50" would become zero.
        QTest::addRow("a comma does not read") << "1,234.50" << "0.00";
        QTest::addRow("a currency sign does not read") << "$12" << "0.00";
        QTest::addRow("hexadecimal does not read") << "0x10" << "0.00";
        QTest::addRow("not a number counts as zero") << "NaN" << "0.00";
        QTest::addRow("infinity counts as zero") << "-Infinity" << "0.00";
        // 1e400 is beyond the largest double, about 1.8e308.
        QTest::addRow("an overflowing exponent counts as zero") << "1e400" << "0.00";
    }
    void money()
    {
        QFETCH(QString, input);
        QFETCH(QString, expected);
        QCOMPARE(formatAdminMoney(input), expected);
    }

    void shortDate_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("expected");
        QTest::addRow("no leading zeros") << QDateTime(QDate(2025, 3, 4), QTime(10, 0)) << "3/4/25";
        QTest::addRow("two-digit month and day") << QDateTime(QDate(2024, 12, 31), QTime(23, 59)) << "12/31/24";
        QTest::addRow("the year keeps its zero") << QDateTime(QDate(2005, 1, 5), QTime(0, 0)) << "1/5/05";
        // Half past midnight UTC is still December 31 in zones west of it, so a conversion to
        // local time would make the result depend on the machine.
        QTest::addRow("a UTC value uses its own fields")
            << QDateTime(QDate(2025, 1, 1), QTime(0, 30), Qt::UTC) << "1/1/25";
    }
    void shortDate()
    {
        QFETCH(QDateTime, date);
        QFETCH(QString, expected);
        QCOMPARE(formatAdminShortDate(date), expected);
    }

    // An absent value and an invalid QDateTime are treated alike.
    void shortDateOfNoDateIsEmpty()
    {
        QCOMPARE(formatAdminShortDate(std::nullopt), QString());
        QCOMPARE(formatAdminShortDate(QDateTime()), QString());
    }

    void parseReadsLocalAndZonedTimes()
    {
        // The blanks around the text are dropped, a space may stand in place of the T, and a time
        // without a zone is taken as local.
        const auto local = parseAdminDateTime(QStringLiteral(" 2025-03-04 10:20:30 "));
        QVERIFY(local);
        QCOMPARE(local->timeSpec(), Qt::LocalTime);
        QCOMPARE(local->date(), QDate(2025, 3, 4));
        QCOMPARE(local->time(), QTime(10, 20, 30));

        const auto dateOnly = parseAdminDateTime(QStringLiteral("2025-03-04"));
        QVERIFY(dateOnly);
        QCOMPARE(dateOnly->time(), QTime(0, 0));

        // A time with an offset is converted to UTC instead of keeping its offset: 10:20:30 at
        // +02:00 becomes 08:20:30.
        const auto offset = parseAdminDateTime(QStringLiteral("2025-03-04T10:20:30+02:00"));
        QVERIFY(offset);
        QCOMPARE(offset->timeSpec(), Qt::UTC);
        QCOMPARE(offset->time(), QTime(8, 20, 30));

        const auto zulu = parseAdminDateTime(QStringLiteral("2025-03-04T10:20:30.5Z"));
        QVERIFY(zulu);
        QCOMPARE(zulu->timeSpec(), Qt::UTC);
        QCOMPARE(zulu->time(), QTime(10, 20, 30, 500));
    }

    void parseGivesNoDate_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addRow("blanks only") << "   ";
        QTest::addRow("not a date") << "tomorrow";
        // An impossible day is refused, not carried over into March.
        QTest::addRow("impossible day") << "2025-02-30";
        // This is the form formatAdminShortDate() writes, so its output cannot be read back in.
        QTest::addRow("US order is not ISO") << "3/4/25";
    }
    void parseGivesNoDate()
    {
        QFETCH(QString, input);
        QVERIFY(!parseAdminDateTime(input));
    }

    void parseOfNoTextIsNoDate() { QVERIFY(!parseAdminDateTime(std::nullopt)); }
};

FERROLYN_TEST_GUILESS_MAIN(TestAdminFormat)
#include "tst_admin_format.moc"
