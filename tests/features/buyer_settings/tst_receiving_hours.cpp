// The receiving-hours rules: hour texts, which hours a menu offers against
// the other end of the day, and what a pick does to a closed or open day.

#include "features/buyer_settings/receiving_hours.h"

#include <QtTest>

using namespace ferrolyn;

namespace receiving_hours_test {

// Builds the row under test from its two ends. Availability is derived from `from` alone, so
// day("7", "16") is available and day("closed", "closed") is not; `to` plays no part in it.
ReceivingHoursRow day(const QString& from, const QString& to)
{
    ReceivingHoursRow r;
    r.day = QStringLiteral("Monday");
    r.displayName = QStringLiteral("Mon");
    r.from = from;
    r.to = to;
    // The comparison is exact and case-sensitive, so the tests must pass the closed marker in
    // lower case for the row to count as closed.
    r.isAvailable = from != QLatin1String("closed");
    return r;
}

} // namespace receiving_hours_test

using namespace receiving_hours_test;

// Qt Test runs a slot once for each row that the slot of the same name plus `_data` adds, so a new
// case is a new row and needs no new code.
class TestReceivingHours : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void hourTexts_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("shown");
        QTest::newRow("midnight") << "0" << "12 am";
        QTest::newRow("morning") << "7" << "7 am";
        QTest::newRow("noon") << "12" << "12 pm";
        QTest::newRow("afternoon") << "13" << "1 pm";
        // The closed marker is recognised after trimming and without regard to case.
        QTest::newRow("closed in capitals with blanks") << " CLOSED " << "Closed";
        QTest::newRow("empty") << "" << "Closed";
        // Text that is no hour passes through unchanged, while empty text reads as closed.
        QTest::newRow("not a number comes back") << "abc" << "abc";
    }
    void hourTexts()
    {
        QFETCH(QString, value);
        QFETCH(QString, shown);
        QCOMPARE(formatShipmentHour(value), shown);
    }

    void rows()
    {
        // The row text starts with displayName, "Mon", not with day, "Monday". A closed row shows
        // the word once instead of a range.
        QCOMPARE(formatHoursRow(day("7", "16")), QStringLiteral("Mon 7 am - 4 pm"));
        QCOMPARE(formatHoursRow(day("closed", "closed")), QStringLiteral("Mon Closed"));
    }

    void menusOfferOnlyOrderedHours_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("isFrom");
        QTest::addColumn<QStringList>("offered");
        QTest::newRow("7 to 4: every from-time is before 4 pm")
            << "7" << "16" << true << QStringList{"3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "closed"};
        // Although 8 and 9 come after 7, they are not in the expected list: the to-menu starts at
        // 10.
        QTest::newRow("7 to 4: every to-time is after 7 am")
            << "7" << "16" << false << QStringList{"10", "11", "12", "13", "14", "15", "16", "17", "18", "closed"};
        QTest::newRow("from 1 pm: the to-times up to 1 pm are not offered")
            << "13" << "16" << false << QStringList{"14", "15", "16", "17", "18", "closed"};
        // The bound is strict: with `to` at 10 the last hour offered is 9, since equal ends would
        // leave an empty day.
        QTest::newRow("to 10 am: from-times from 10 am on are not offered")
            << "7" << "10" << true << QStringList{"3", "4", "5", "6", "7", "8", "9", "closed"};
        // With no other end to compare against, the whole from-menu shows, 3 to 13 plus closed.
        QTest::newRow("a closed day offers everything")
            << "closed" << "closed" << true << QStringList{"3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "closed"};
    }
    void menusOfferOnlyOrderedHours()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, isFrom);
        QFETCH(QStringList, offered);
        const ReceivingHoursRow row = day(from, to);
        QStringList got;
        // Walks the menu in its own order and keeps the selectable values, so the comparison below
        // checks the order of the hours as well as their presence.
        for (const QString& v : receivingHourChoices(isFrom))
            if (isReceivingHourSelectable(row, isFrom, v))
                got << v;
        QCOMPARE(got, offered);
    }

    void picks_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("isFrom");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("newFrom");
        QTest::addColumn<QString>("newTo");
        QTest::addColumn<bool>("open");
        // Opening a closed day by one end has to fill in the other: a from-pick sets `to` to 18,
        // and a to-pick, in the next row, sets `from` to 3.
        QTest::newRow("closed day opened at 8 am ends at 6 pm") << "closed" << "closed" << true << "8" << "8" << "18" << true;
        QTest::newRow("closed day opened at 2 pm starts at 3 am") << "closed" << "closed" << false << "14" << "3" << "14" << true;
        QTest::newRow("an open day keeps its other end") << "7" << "16" << true << "9" << "9" << "16" << true;
        // Picking closed in the to-menu must also overwrite `from`, or the row would be left half
        // open as 7 to closed.
        QTest::newRow("closed from either menu closes both ends") << "7" << "16" << false << "closed" << "closed" << "closed" << false;
    }
    void picks()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(bool, isFrom);
        QFETCH(QString, value);
        QFETCH(QString, newFrom);
        QFETCH(QString, newTo);
        QFETCH(bool, open);
        const ReceivingHoursRow r = applyReceivingHourSelection(day(from, to), isFrom, value);
        QCOMPARE(r.from, newFrom);
        QCOMPARE(r.to, newTo);
        QCOMPARE(r.isAvailable, open);
    }
};

// The generated .moc file is included below because the Q_OBJECT class is declared in this .cpp;
// without it the meta-object code would be missing at link time.
FERROLYN_TEST_MAIN(TestReceivingHours)
#include "tst_receiving_hours.moc"
