// The add-holiday form's drafts: companions by weekday and Thanksgiving, the
// entries sent, start times, the days a draft may take, and the import.

#include "features/admin/catalog/holiday_drafts.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

// Sets the day through setDate, as choosing a date does, and not by writing the field. That call
// also brings dropped companions back, so the drafts start in the state the form would give them.
HolidayDraft dated(const QDate& day, const QString& name = QString())
{
    HolidayDraft d;
    d.name = name;
    d.setDate(day);
    return d;
}

// Each entry becomes ISO date, description and two flag characters: "B-" for a day before, "-A"
// for a day after, "--" for the holiday itself. The order of the entries is kept and therefore
// tested too.
QStringList described(const std::vector<NewHolidayEntry>& entries)
{
    QStringList out;
    for (const NewHolidayEntry& e : entries)
        out << QStringLiteral("%1 %2 %3%4").arg(e.date.toString(Qt::ISODate), e.description, e.isDayBefore ? "B" : "-",
                                                 e.isDayAfter ? "A" : "-");
    return out;
}

// Id and description are the same for each entry made here; the tests using it tell entries apart
// by date alone.
HolidayEntry existing(const QDate& day)
{
    HolidayEntry e;
    e.id = QStringLiteral("x");
    e.description = QStringLiteral("Listed");
    e.date = day;
    return e;
}

} // namespace

// Drafts are built with dated() or by hand and turned into entries by holidayDraftEntries(), whose
// order is day before, holiday, day after. The date decides which companions exist, so most
// expectations rest on the weekday of a fixed date. The current day is passed in where it matters,
// which keeps the results independent of the day the tests run.
class TstHolidayDrafts : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void entriesFollowTheDate_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("entries");
        QTest::newRow("Monday: no day before (a Sunday)")
            << QDate(2026, 1, 19) << "MLK Day" << QStringList{"2026-01-19 MLK Day --"};
        // December 25, 2026 is a Friday, so the Thursday before it is added. There is no day
        // after, as that one belongs to Thanksgiving only.
        QTest::newRow("Friday Christmas: day before first")
            << QDate(2026, 12, 25) << "Christmas"
            << QStringList{"2026-12-24 Day Before Christmas B-", "2026-12-25 Christmas --"};
        QTest::newRow("Thanksgiving: day before and day after")
            << QDate(2026, 11, 26) << "Thanksgiving"
            << QStringList{"2026-11-25 Day Before Thanksgiving B-", "2026-11-26 Thanksgiving --",
                           "2026-11-27 Day After Thanksgiving -A"};
        // November 19, 2026 is the third Thursday, which shows that the weekday and month alone do
        // not bring a day after.
        QTest::newRow("a Thursday before Thanksgiving: no day after")
            << QDate(2026, 11, 19) << "Closing" << QStringList{"2026-11-18 Day Before Closing B-", "2026-11-19 Closing --"};
        // The fallback name is used in the companion's description too, not just for the holiday.
        QTest::newRow("blank name is Holiday")
            << QDate(2026, 12, 25) << "   " << QStringList{"2026-12-24 Day Before Holiday B-", "2026-12-25 Holiday --"};
    }
    void entriesFollowTheDate()
    {
        QFETCH(QDate, date);
        QFETCH(QString, name);
        // QTEST compares with the named column of the current row, so that column needs no QFETCH.
        QTEST(described(holidayDraftEntries({dated(date, name)})), "entries");
    }

    void thanksgivingIsTheFourthThursday_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("thanksgiving");
        QTest::newRow("2026") << QDate(2026, 11, 26) << true;
        QTest::newRow("2025") << QDate(2025, 11, 27) << true;
        // When November starts on a Thursday, the fourth one is 1 + 21 = 22, the earliest day
        // possible. Counting full weeks after the first one would miss it.
        QTest::newRow("2029, November 1 a Thursday") << QDate(2029, 11, 22) << true;
        QTest::newRow("third Thursday") << QDate(2026, 11, 19) << false;
        // October 22, 2026 is itself a fourth Thursday, so only the month can rule it out.
        QTest::newRow("another month") << QDate(2026, 10, 22) << false;
    }
    void thanksgivingIsTheFourthThursday()
    {
        QFETCH(QDate, day);
        QTEST(isThanksgivingDay(day), "thanksgiving");
    }

    void startTimes_data()
    {
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("meridiem");
        QTest::addColumn<QString>("time");
        // 12 is the special hour: with AM it becomes 0, and with PM it stays 12, while other PM
        // hours gain 12, as 5 becomes 17.
        QTest::newRow("12 AM") << "12" << "AM" << "00:00:00";
        QTest::newRow("9 AM") << "9" << "AM" << "09:00:00";
        QTest::newRow("12 PM") << "12" << "PM" << "12:00:00";
        QTest::newRow("5 PM") << "5" << "PM" << "17:00:00";
        // The fallback to 12 comes before the AM/PM step, so an empty hour with PM gives noon.
        QTest::newRow("unreadable hour is 12") << "" << "PM" << "12:00:00";
    }
    void startTimes()
    {
        QFETCH(QString, hour);
        QFETCH(QString, meridiem);
        QTEST(composeHolidayStartTime(hour, meridiem), "time");
    }

    void companionsDroppedAndBroughtBack()
    {
        HolidayDraft d = dated(QDate(2026, 12, 25), QStringLiteral("Christmas"));
        d.dayBeforeDropped = true; // "Remove" on its row
        QCOMPARE(holidayDraftEntries({d}).size(), std::size_t(1));
        // Choosing another date undoes the earlier removal: the dropped day before returns, and
        // the draft gives two entries again.
        d.setDate(QDate(2026, 12, 30)); // a Wednesday: its day before is a weekday
        QVERIFY(d.usesDayBefore());
        QCOMPARE(holidayDraftEntries({d}).size(), std::size_t(2));
    }

    void eachEntryKeepsItsOwnTimes()
    {
        // A Thanksgiving date is needed here, as only that day has both companions.
        HolidayDraft d = dated(QDate(2026, 11, 26));
        // The values are days to skip, hour and AM/PM. They differ between the three parts, so
        // times assigned to the wrong entry would show.
        d.dayBefore = {2, QStringLiteral("3"), QStringLiteral("PM")};
        d.holiday = {1, QStringLiteral("12"), QStringLiteral("AM")};
        d.dayAfter = {4, QStringLiteral("8"), QStringLiteral("AM")};
        const std::vector<NewHolidayEntry> e = holidayDraftEntries({d});
        // Checked first because the lines below index up to e[2].
        QCOMPARE(e.size(), std::size_t(3));
        QCOMPARE(e[0].daysToSkip, 2);
        QCOMPARE(e[0].startTime, QStringLiteral("15:00:00"));
        QCOMPARE(e[1].startTime, QStringLiteral("00:00:00"));
        QCOMPARE(e[2].daysToSkip, 4);
        QCOMPARE(e[2].startTime, QStringLiteral("08:00:00"));
    }

    void validOnlyWhenEveryDraftHasADate()
    {
        QVERIFY(!holidayDraftsValid({HolidayDraft{}}));
        // One draft without a date makes the whole form invalid, even next to a complete one.
        QVERIFY(!holidayDraftsValid({dated(QDate(2026, 12, 25)), HolidayDraft{}}));
        QVERIFY(holidayDraftsValid({dated(QDate(2026, 12, 25)), dated(QDate(2027, 1, 1))}));
    }

    void daysADraftMayTake_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("index");
        QTest::addColumn<bool>("selectable");
        // now: 2026-12-10; a listed entry on 12/15 (coming) and one on 12/01 (past);
        // draft 0 holds 12/16, draft 1 holds 12/17.
        QTest::newRow("a free weekday") << QDate(2026, 12, 14) << 0 << true;
        QTest::newRow("Saturday") << QDate(2026, 12, 12) << 0 << false;
        QTest::newRow("Sunday") << QDate(2026, 12, 13) << 0 << false;
        QTest::newRow("a coming listed day") << QDate(2026, 12, 15) << 0 << false;
        // A listed entry blocks its day only while it is still to come. December 1 lies before the
        // given now and is accepted, so being in the past does not rule a day out either.
        QTest::newRow("a past listed day") << QDate(2026, 12, 1) << 0 << true;
        QTest::newRow("another draft's day") << QDate(2026, 12, 17) << 0 << false;
        // The draft at the given index is left out of the comparison, otherwise a draft could not
        // keep the day it already has.
        QTest::newRow("its own day") << QDate(2026, 12, 16) << 0 << true;
    }
    void daysADraftMayTake()
    {
        QFETCH(QDate, day);
        QFETCH(int, index);
        // A fixed current time keeps December 15 coming and December 1 past.
        const QDateTime now(QDate(2026, 12, 10), QTime(9, 0));
        const std::vector<HolidayEntry> listed{existing(QDate(2026, 12, 15)), existing(QDate(2026, 12, 1))};
        const std::vector<HolidayDraft> drafts{dated(QDate(2026, 12, 16)), dated(QDate(2026, 12, 17))};
        QTEST(holidaySelectable(day, listed, drafts, std::size_t(index), now), "selectable");
    }

    void importKeepsComingWeekdaysNotTaken()
    {
        const QDate today(2026, 12, 10);
        const std::vector<PublicHoliday> holidays{
            {QDate(2026, 11, 26), QStringLiteral("Thanksgiving Day")}, // past
            {QDate(2026, 12, 25), QStringLiteral("Christmas Day")},
            {QDate(2027, 1, 1), QStringLiteral("New Year's Day")},     // taken
            {QDate(2027, 1, 18), QStringLiteral("Martin Luther King, Jr. Day")},
            {QDate(2027, 12, 25), QStringLiteral("Christmas Day")},    // a Saturday
            {QDate(2027, 11, 25), QStringLiteral("Thanksgiving Day")},
        };
        // The second argument holds the days already taken. Of the six holidays, one is past, one
        // taken and one on a Saturday, which leaves three.
        const std::vector<HolidayDraft> drafts = holidayDraftsFromPublic(holidays, {QDate(2027, 1, 1)}, today);
        QStringList got;
        // Imported drafts always carry a date here, so the optional is read without a check.
        for (const HolidayDraft& d : drafts)
            got << d.date->toString(Qt::ISODate) + u' ' + d.name;
        // The extra parentheses are needed: the preprocessor would split the braced list at its
        // commas into further macro arguments.
        QCOMPARE(got, (QStringList{"2026-12-25 Christmas Day", "2027-01-18 Martin Luther King, Jr. Day",
                                   "2027-11-25 Thanksgiving Day"}));
        // Imported drafts bring their companions as a chosen date does.
        QVERIFY(drafts[0].usesDayBefore());
        QVERIFY(!drafts[1].usesDayBefore()); // a Monday
        // November 25, 2027 is the fourth Thursday. The day after follows from the date, as in
        // entries made by hand.
        QVERIFY(drafts[2].usesDayAfter());
        // With only a past holiday in the list, the import gives no drafts, not one blank draft.
        QVERIFY(holidayDraftsFromPublic({holidays[0]}, {}, today).empty());
    }

    void importAsksOnlyWhenTheFormHoldsInput()
    {
        // The blank draft of an untouched form does not count as input.
        QVERIFY(!holidayDraftsHoldInput({HolidayDraft{}}));
        HolidayDraft named;
        named.name = QStringLiteral("Inventory");
        // A name alone is enough, and so is a date alone; one filled draft counts even behind a
        // blank one.
        QVERIFY(holidayDraftsHoldInput({HolidayDraft{}, named}));
        QVERIFY(holidayDraftsHoldInput({dated(QDate(2026, 12, 25))}));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstHolidayDrafts)
#include "tst_holiday_drafts.moc"
