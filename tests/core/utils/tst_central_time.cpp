/*
 * Checks the conversion to US Central time and the search for the Sundays on which daylight time
 * changes. Results are wall-clock times labelled as UTC, so expected values are built with the
 * same utc() helper as the inputs.
 */
#include "core/utils/central_time.h"

#include <QTest>
#include <QTimeZone>

using namespace ferrolyn;

class TestCentralTime : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void toCentral_data()
    {
        QTest::addColumn<QDateTime>("input");
        QTest::addColumn<QDateTime>("central");
        const auto utc = [](int y, int mo, int d, int h, int mi) { return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::UTC); };
        QTest::newRow("a minute before daylight time starts: -6 h") << utc(2025, 3, 9, 7, 59) << utc(2025, 3, 9, 1, 59);
        QTest::newRow("daylight time starts at 08:00 UTC: -5 h") << utc(2025, 3, 9, 8, 0) << utc(2025, 3, 9, 3, 0);
        QTest::newRow("a minute before it ends: -5 h") << utc(2025, 11, 2, 6, 59) << utc(2025, 11, 2, 1, 59);
        // One minute after the row above the wall clock goes from 01:59 back to 01:00, so that
        // hour occurs twice.
        QTest::newRow("it ends at 07:00 UTC: -6 h") << utc(2025, 11, 2, 7, 0) << utc(2025, 11, 2, 1, 0);
        QTest::newRow("mid-winter crosses midnight back") << utc(2026, 1, 10, 3, 30) << utc(2026, 1, 9, 21, 30);
        QTest::newRow("a March starting on a Sunday: the 8th")
            << utc(2026, 3, 8, 8, 0) << utc(2026, 3, 8, 3, 0);
        // Noon at +2 h is 10:00 UTC, and 5 h less in July gives 05:00.
        QTest::newRow("local input is converted to UTC first")
            << QDateTime(QDate(2025, 7, 4), QTime(12, 0), QTimeZone(3600 * 2)) << utc(2025, 7, 4, 5, 0);
    }

    void toCentral()
    {
        QFETCH(QDateTime, input);
        QFETCH(QDateTime, central);
        const QDateTime result = ferrolyn::toCentral(input);
        QCOMPARE(result, central);
        // QDateTime compares instants, so the label and the wall-clock time are checked on their
        // own.
        QCOMPARE(result.timeSpec(), Qt::UTC);
        QCOMPARE(result.time(), central.time());
    }

    void nthSunday()
    {
        QCOMPARE(nthSundayUtc(2025, 3, 2), QDateTime(QDate(2025, 3, 9), QTime(0, 0), Qt::UTC));
        QCOMPARE(nthSundayUtc(2025, 11, 1), QDateTime(QDate(2025, 11, 2), QTime(0, 0), Qt::UTC));
        // The 1st is itself a Sunday and has to count as the first one.
        QCOMPARE(nthSundayUtc(2026, 3, 1), QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::UTC));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestCentralTime)
#include "tst_central_time.moc"
