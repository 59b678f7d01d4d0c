// The holiday calendar's records, its date texts and its calls: rows read with
// their defaults, short dates, start times, the public holidays of two years
// merged by day, and the messages of save and remove.

#include "features/admin/catalog/holiday_list_service.h"

#include "features/admin/frame/admin_service_test_rig.h"
#include "support/async_test.h"
#include "support/loopback_http_server.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Each table test is a pair of slots: Qt Test runs the _data slot first, then calls the slot of
// the same name once per row, and QFETCH reads that row's columns. The text and record tests call
// the parsing and formatting functions directly. The last two tests run the service against a
// loopback server whose handler picks its reply by path or body, with runTask waiting for the
// result. Their services are built from the one network state held as a member.
class TestHolidayList : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

    // Both arguments lead to the loopback server, so the public holiday lookups end in the test's
    // handler just as the saves and removals do.
    HolidayListService serviceOn(const LoopbackHttpServer& server)
    {
        return HolidayListService(adminServiceOn(server, m_state).client(), server.baseUrl());
    }

private Q_SLOTS:
    void shortDates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date");
        QTest::newRow("12/25/25") << "12/25/25" << QDate(2025, 12, 25);
        QTest::newRow("1/2/3") << "1/2/3" << QDate(2003, 1, 2);
        // The year is added to 2000 whatever its length, so 2025 gives 2000 + 2025 = 4025.
        QTest::newRow("a four-digit year is still added to 2000") << "12/25/2025" << QDate(4025, 12, 25);
        // February 2025 has 28 days, so day 30 lies two days past its end and lands on March 2.
        QTest::newRow("February 30 carries into March") << "2/30/25" << QDate(2025, 3, 2);
        QTest::newRow("two parts") << "12/25" << QDate();
        QTest::newRow("four parts") << "12/25/25/1" << QDate();
        QTest::newRow("not a number") << "a/1/25" << QDate();
    }

    void shortDates()
    {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // A text that gives no date becomes a null QDate, which is how the table writes a refusal.
        QCOMPARE(parseShortMdyy(text).value_or(QDate()), date);
    }

    void startTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("midnight") << "00:00:00" << "12 AM";
        QTest::newRow("noon") << "12:00:00" << "12 PM";
        // The minutes are dropped, not rounded: 13:30 gives hour 13 - 12 = 1, padded to two
        // digits.
        QTest::newRow("afternoon") << "13:30:00" << "01 PM";
        QTest::newRow("no colon stays") << "9" << "9";
        QTest::newRow("not numbers") << "x:y" << "12 AM";
    }

    void startTimes()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(formatHolidayStartTime(text), shown);
    }

    void entries()
    {
        // Only the id is given, as a number, so this pins its change to text and the default of
        // every other field checked below.
        const HolidayEntry bare = HolidayEntry::fromJson(Json{{"id", 17}});
        QCOMPARE(bare.id, QString("17"));
        QCOMPARE(bare.date, QDate(2000, 1, 1));
        QCOMPARE(bare.daysToSkip, 1);
        QCOMPARE(bare.startTime, QString("00:00:00"));
        QCOMPARE(bare.status(), HolidayStatus::holiday);
        // 2.9 is cut to 2, not rounded to 3. The flag given as the text "true" is ignored, which
        // leaves dayBefore as the status.
        const HolidayEntry e = HolidayEntry::fromJson(
            Json{{"id", "a"}, {"holiday_date", "2026-12-24T00:00:00Z"}, {"days_to_skip", 2.9}, {"is_day_before", true},
                 {"is_day_after", "true"}});
        QCOMPARE(e.date, QDate(2026, 12, 24));
        QCOMPARE(e.daysToSkip, 2);
        QCOMPARE(e.status(), HolidayStatus::dayBefore);
        QVERIFY(!e.isDayAfter); // only the boolean true counts
        // A holiday is past only once its own day is over: midnight of the 25th counts, 23:00 on
        // the 24th does not, and the two days to skip do not extend it.
        QVERIFY(e.isPast(QDateTime(QDate(2026, 12, 25), QTime(0, 0))));
        QVERIFY(!e.isPast(QDateTime(QDate(2026, 12, 24), QTime(23, 0))));
        bool refused = false;
        try {
            // A number as description is an error, unlike the wrongly typed flag above, which
            // merely reads as false.
            HolidayEntry::fromJson(Json{{"description", 5}});
        } catch (const HolidayReadError&) {
            refused = true;
        }
        QVERIFY(refused);
        QCOMPARE(formatLocalTimestamp(QDateTime(QDate(2026, 12, 24), QTime(9, 5))), QString("2026-12-24T09:05:00"));
        QCOMPARE(formatHolidayDate(QDate(2026, 12, 25)), QString("12/25/26"));
        QCOMPARE(formatHolidayDayName(QDate(2026, 12, 24)), QString("Thursday"));
    }

    void newEntries_data()
    {
        QTest::addColumn<qint64>("days");
        QTest::addColumn<QString>("problem");
        // The casts matter: Qt Test checks each value's type against its column, and a plain int
        // does not match qint64. An empty problem means the entry is valid.
        QTest::newRow("one day") << qint64(1) << "";
        QTest::newRow("zero days") << qint64(0) << "Days to skip must be 1 or more.";
        QTest::newRow("negative days") << qint64(-2) << "Days to skip must be 1 or more.";
    }

    void newEntries()
    {
        QFETCH(qint64, days);
        QFETCH(QString, problem);
        NewHolidayEntry e{QStringLiteral("Christmas"), QDate(2026, 12, 25), days, QStringLiteral("00:00:00"), false, false};
        QCOMPARE(e.problem(), problem);
        // Only the start of the text is compared, which fixes the key order and the ISO date. It
        // holds for the refused day counts too, since toJson does not depend on problem().
        QVERIFY(dumpJson(e.toJson()).startsWith(R"({"description":"Christmas","holiday_date":"2026-12-25",)"));
    }

    void publicHolidaysOfTwoYearsMergeByDay()
    {
        LoopbackHttpServer server([](const RecordedRequest& r) {
            // July stands last here but must come first in the result, and it has only a localName
            // to fall back on. The second "A" of December 25 must not be added again.
            if (r.path.endsWith(QLatin1String("/2026/US")))
                return TestReply::json(Json::parse(R"([{"date":"2026-12-25","name":"A"},{"date":"2026-12-25","name":"B"},
                    {"date":"2026-12-25","name":"A"},{"date":"2026-07-04","localName":"Independence Day"}])"));
            // "A" is already contained in "AB", so the merged name stays "AB" and does not become
            // "AB, A".
            if (r.path.endsWith(QLatin1String("/2027/US")))
                return TestReply::json(Json::parse(R"([{"date":"2027-01-01","name":"AB"},{"date":"2027-01-01","name":"A"}])"));
            return TestReply::json(Json(), 404);
        });
        const auto holidays = runTask(serviceOn(server).getPublicHolidays(2026));
        // Asking for 2026 also fetches 2027: four and two entries shrink to three days, sorted by
        // date.
        QCOMPARE(holidays.size(), size_t(3));
        QCOMPARE(holidays[0], (PublicHoliday{QDate(2026, 7, 4), QStringLiteral("Independence Day")}));
        QCOMPARE(holidays[1], (PublicHoliday{QDate(2026, 12, 25), QStringLiteral("A, B")}));
        QCOMPARE(holidays[2], (PublicHoliday{QDate(2027, 1, 1), QStringLiteral("AB")}));
        for (const RecordedRequest& r : server.requests())
            QVERIFY(r.header("authorization").isEmpty()); // the outside service never sees a token
    }

    void saveAndRemoveMessages()
    {
        LoopbackHttpServer server([](const RecordedRequest& r) {
            if (r.path.endsWith(QLatin1String("/remove")))
                return TestReply::json(Json{{"ok", true}});
            // The refusal hangs on the entry's name in the body, so one handler serves both the
            // accepted and the refused save.
            if (r.body.contains("Bad"))
                return TestReply::json(Json{{"error", "days_to_skip must be 1 or more."}}, 422);
            return TestReply::json(Json("Saved 1 holiday."));
        });
        const HolidayListService service = serviceOn(server);
        QCOMPARE(runTask(service.saveHolidays({NewHolidayEntry{QStringLiteral("Christmas"), QDate(2026, 12, 25)}})),
                 QString("Saved 1 holiday."));
        // The reply to a removal carries no text, so this message is the service's own, while the
        // save above passes on the server's string.
        QCOMPARE(runTask(service.removeHolidays({QStringLiteral("7")})), QString("Holiday removed successfully."));
        QCOMPARE(server.requests().last().body, QByteArray(R"(["7"])"));
        QString refusal;
        try {
            // Zero days still reach the server: the text caught is the reply's "error" field,
            // worded differently from what problem() returns.
            runTask(service.saveHolidays({NewHolidayEntry{QStringLiteral("Bad"), QDate(2026, 12, 25), 0}}));
        } catch (const HolidayListApiError& e) {
            refusal = e.message();
        }
        QCOMPARE(refusal, QString("days_to_skip must be 1 or more."));
    }
};

// The .moc include below is needed because a class with Q_OBJECT is defined in a .cpp file;
// without it the meta-object code would be missing at link time.
FERROLYN_TEST_GUILESS_MAIN(TestHolidayList)
#include "tst_holiday_list.moc"
