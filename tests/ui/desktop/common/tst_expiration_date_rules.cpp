/*
 * Checks the date rules behind an expiration date field: masking typed text, turning it into a
 * date and back, and building the calendar's day, month and year cells. Most checks are data
 * tables, where a _data slot fills the rows and the slot of the same name runs once per row. Today
 * is passed in as a fixed date, so results do not depend on the day the tests run. Masking only
 * shapes digits and parsing decides whether they form a real date, so a text can pass the first
 * and fail the second.
 */
#include "ui/desktop/common/expiration_date_rules.h"

#include <QTest>

#include <set>

using namespace ferrolyn;

using MaybeDate = std::optional<QDate>;
// Table columns and QFETCH carry values through QVariant, which needs the optional date to be a
// known metatype.
Q_DECLARE_METATYPE(MaybeDate)

class TestExpirationDateRules : public QObject {
    Q_OBJECT
private slots:
    void mask_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addRow("two digits: no slash yet") << "12" << "12";
        QTest::addRow("third digit brings the first slash") << "123" << "12/3";
        QTest::addRow("eight digits give a full date") << "12312026" << "12/31/2026";
        QTest::addRow("digits beyond eight are dropped") << "1231202699" << "12/31/2026";
        // The digits left are 12342026, cut 2-2-4 into 12/34/2026. The mask lets day 34 through,
        // and the parse table below rejects that same text.
        QTest::addRow("letters mixed in are dropped, ranges are not checked") << "1a2b3c4-2026x" << "12/34/2026";
        // The slash comes only with a third digit. "12/" holds two digits, so masking gives "12"
        // and backspacing cannot get stuck on a slash.
        QTest::addRow("deleting the digit after a slash removes the slash") << "12/" << "12";
        QTest::addRow("re-masking a masked text keeps it") << "12/31/2026" << "12/31/2026";
        QTest::addRow("empty stays empty") << "" << "";
    }
    void mask()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QCOMPARE(maskDate(typed), shown);
    }

    void parse_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<MaybeDate>("date");
        QTest::addRow("leap day of a leap year") << "02/29/2028" << MaybeDate(QDate(2028, 2, 29));
        QTest::addRow("leap day of a common year") << "02/29/2027" << MaybeDate();
        QTest::addRow("month 13") << "13/01/2026" << MaybeDate();
        QTest::addRow("month 0") << "00/10/2026" << MaybeDate();
        QTest::addRow("day 34") << "12/34/2026" << MaybeDate();
        QTest::addRow("day 0") << "01/00/2026" << MaybeDate();
        QTest::addRow("shorter than ten characters") << "1/2/2026" << MaybeDate();
        // This text has ten characters, so it passes the length rule and fails only because there
        // are no slashes to split at.
        QTest::addRow("not three parts") << "12-31-2026" << MaybeDate();
        // Ten characters and three parts again, so only the number check on "1a" can reject it.
        QTest::addRow("a part that is no whole number") << "1a/31/2026" << MaybeDate();
        QTest::addRow("an ordinary date") << "12/31/2026" << MaybeDate(QDate(2026, 12, 31));
    }
    void parse()
    {
        QFETCH(QString, text);
        QFETCH(MaybeDate, date);
        QCOMPARE(tryParseMdY(text), date);
    }

    void formatPadsMonthAndDay()
    {
        QCOMPARE(formatMdY(QDate(2027, 3, 4)), QString("03/04/2027"));
        QCOMPARE(tryParseMdY(formatMdY(QDate(2030, 11, 20))), MaybeDate(QDate(2030, 11, 20)));
    }

    void maxSelectable_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("max");
        QTest::addRow("ten years ahead") << QDate(2026, 3, 15) << QDate(2036, 3, 15);
        // QDate::addYears alone would clamp to 28 February 2034, so this row fails if the rule is
        // reduced to that call.
        QTest::addRow("29 February becomes 1 March ten years on (never a leap year)")
            << QDate(2024, 2, 29) << QDate(2034, 3, 1);
        QTest::addRow("last day of a month") << QDate(2026, 12, 31) << QDate(2036, 12, 31);
    }
    void maxSelectable()
    {
        QFETCH(QDate, today);
        QFETCH(QDate, max);
        QCOMPARE(maxSelectableDate(today), max);
    }

    void daysGrid_data()
    {
        QTest::addColumn<QDate>("viewMonth");
        QTest::addColumn<QDate>("firstCell");
        // February 2026 has 28 days starting on a Sunday, so four rows would hold it. The grid
        // still has 42 cells and runs on to 14 March.
        QTest::addRow("a month starting on Sunday starts with its first day")
            << QDate(2026, 2, 1) << QDate(2026, 2, 1);
        // Weeks start on Sunday. 1 November 2025 is a Saturday, so six October days, from the
        // 26th, come before it.
        QTest::addRow("a month starting on Saturday starts six days earlier")
            << QDate(2025, 11, 1) << QDate(2025, 10, 26);
        QTest::addRow("a month starting on Monday starts the day before") << QDate(2026, 6, 1) << QDate(2026, 5, 31);
    }
    void daysGrid()
    {
        QFETCH(QDate, viewMonth);
        QFETCH(QDate, firstCell);
        const QDate today(2026, 3, 15);
        const auto cells = calendarDayCells(viewMonth, std::nullopt, today, SelectableRange::fromToday(today));
        // A failed QCOMPARE returns from the slot, so front() and the index access below are
        // reached only with a full grid.
        QCOMPARE(cells.size(), size_t(42));
        QCOMPARE(cells.front().date, firstCell);
        std::set<qint64> days;
        for (size_t i = 0; i < cells.size(); ++i) {
            QCOMPARE(cells[i].date, firstCell.addDays(qint64(i)));
            // Cells outside the viewed month are muted. Comparing month numbers is enough, since
            // 42 days cannot reach the same month of another year.
            QCOMPARE(cells[i].muted, cells[i].date.month() != viewMonth.month());
            days.insert(cells[i].date.toJulianDay());
        }
        QCOMPARE(days.size(), size_t(42));
    }

    void dayFlags()
    {
        const QDate today(2026, 3, 15);
        const auto cells
            = calendarDayCells(QDate(2026, 3, 1), QDate(2026, 3, 20), today, SelectableRange::fromToday(today));
        for (const auto& c : cells) {
            // This grid runs from 1 March to 11 April 2026, far from the end of the range, so only
            // days before today may be disabled. Today itself stays selectable.
            QCOMPARE(c.disabled, c.date < today);
            QCOMPARE(c.today, c.date == today);
            QCOMPARE(c.selected, c.date == QDate(2026, 3, 20));
        }
        // The other end of the range: the last selectable day is 15 March 2036, still enabled, and
        // 16 March is the first one disabled.
        const auto far = calendarDayCells(QDate(2036, 3, 1), std::nullopt, today, SelectableRange::fromToday(today));
        for (const auto& c : far)
            QCOMPARE(c.disabled, c.date > QDate(2036, 3, 15));
    }

    void monthAndYearViews()
    {
        const QDate today(2026, 3, 15);
        const auto range = SelectableRange::fromToday(today);
        const auto months = calendarMonthCells(QDate(2026, 1, 1), QDate(2026, 7, 4), today, range);
        QCOMPARE(months.size(), size_t(12));
        // A month is disabled only when none of its days can be selected, so a month that is
        // partly in range stays enabled.
        QVERIFY(months[0].disabled && months[1].disabled); // January and February lie wholly before today
        QVERIFY(!months[2].disabled);                       // March holds today
        QVERIFY(months[2].today && !months[3].today);
        QVERIFY(months[6].selected);
        QCOMPARE(months[0].label, QString("Jan"));
        const auto lastMonths = calendarMonthCells(QDate(2036, 1, 1), std::nullopt, today, range);
        QVERIFY(!lastMonths[2].disabled); // March 2036 holds the last day
        QVERIFY(lastMonths[3].disabled);

        // The block of twelve starts four years before the viewed year: 2030 gives 2026 to 2037.
        // The range ends in March 2036, so 2037 is the one disabled cell here.
        const auto years = calendarYearCells(QDate(2030, 5, 1), std::nullopt, today, range);
        QCOMPARE(years.size(), size_t(12));
        QCOMPARE(years.front().label, QString("2026"));
        QCOMPARE(years.back().label, QString("2037"));
        for (const auto& y : years)
            QCOMPARE(y.disabled, y.date.year() < 2026 || y.date.year() > 2036);
        QVERIFY(years.front().today);
    }

    void headerAndArrows_data()
    {
        // The view travels as an int and is cast back in the test, so the enum needs no metatype
        // of its own.
        QTest::addColumn<int>("view");
        QTest::addColumn<QDate>("viewMonth");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QDate>("previous");
        QTest::addColumn<QDate>("next");
        QTest::addRow("days view: January back goes to December of the year before")
            << int(CalendarView::Days) << QDate(2026, 1, 1) << "Jan 2026" << QDate(2025, 12, 1) << QDate(2026, 2, 1);
        QTest::addRow("days view: December forward goes to January")
            << int(CalendarView::Days) << QDate(2026, 12, 1) << "Dec 2026" << QDate(2026, 11, 1) << QDate(2027, 1, 1);
        QTest::addRow("months view moves one year")
            << int(CalendarView::Months) << QDate(2026, 5, 1) << "2026" << QDate(2025, 5, 1) << QDate(2027, 5, 1);
        // The header block is 2026 - 4 = 2022 up to 2033. A step equals the block length, so the
        // next view, 2038, starts at 2034 with no gap or overlap.
        QTest::addRow("years view moves twelve years")
            << int(CalendarView::Years) << QDate(2026, 5, 1) << "2022 - 2033" << QDate(2014, 5, 1)
            << QDate(2038, 5, 1);
    }
    void headerAndArrows()
    {
        QFETCH(int, view);
        QFETCH(QDate, viewMonth);
        QFETCH(QString, header);
        QFETCH(QDate, previous);
        QFETCH(QDate, next);
        const auto v = static_cast<CalendarView>(view);
        QCOMPARE(calendarHeaderText(v, viewMonth), header);
        QCOMPARE(calendarStep(v, viewMonth, false), previous);
        QCOMPARE(calendarStep(v, viewMonth, true), next);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestExpirationDateRules)
#include "tst_expiration_date_rules.moc"
