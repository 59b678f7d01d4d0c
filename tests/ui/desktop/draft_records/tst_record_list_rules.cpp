/*
 * Checks the draft list's logic without any widgets. One half calls buildRecordListLayout() with
 * items, a sort, pending ids and a fixed "now", and compares group labels and item order. The
 * other half feeds taps, host updates and deletions to a RecordListController and reads both its
 * state and the calls recorded by Host. Time passes only through Host's fake clock, so the
 * ten-second undo window is tested to the millisecond. The day boundaries depend on the process
 * time zone, which the main function sets before the tests run.
 */
#include "support/fake_clock.h"
#include "ui/desktop/draft_records/record_list_rules.h"

#include <QtTest>

#include <ctime>

using namespace ferrolyn;
using ferrolyn::test::FakeClock;

namespace {

RecordItem item(const QString& id, const QString& title, const QDateTime& date, bool converted = false)
{
    RecordItem r;
    r.id = id;
    r.title = title;
    r.date = date;
    r.isConverted = converted;
    return r;
}

QDateTime local(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

QStringList labelsOf(const RecordListLayout& layout)
{
    QStringList out;
    for (const RecordGroup& g : layout.groups)
        out << savedSearchBucketLabel(g.bucket);
    return out;
}

QStringList idsOf(const std::vector<const RecordItem*>& items)
{
    QStringList out;
    for (const RecordItem* r : items)
        out << r->id;
    return out;
}

// Wednesday 15 May 2024, noon.
const QDateTime kNow = local(2024, 5, 15);

// One draft per bucket, plus a second one for today. The host order puts today (09:00, "Tango")
// before today2 (11:00, "apple"), so sorts by date, by name and by host order can be told apart.
std::vector<RecordItem> eightBuckets()
{
    return {item("older", "Zeta", local(2023, 6, 1)),     item("year", "epsilon", local(2024, 2, 10)),
            item("lastMonth", "Delta", local(2024, 4, 20)), item("month", "gamma", local(2024, 5, 2)),
            item("lastWeek", "Beta", local(2024, 5, 8)),    item("week", "alpha", local(2024, 5, 13)),
            item("yesterday", "Yank", local(2024, 5, 14)),  item("today", "Tango", local(2024, 5, 15, 9)),
            item("today2", "apple", local(2024, 5, 15, 11))};
}

// The callbacks capture `this` and the controller is given the clock, so a Host is declared ahead
// of its controller and outlives it.
struct Host {
    FakeClock clock;
    QStringList selects;
    QList<QStringList> deletes;
    QList<RecordSortOption> sorts;
    int changes = 0;
    RecordListController::Callbacks callbacks()
    {
        // The braces fill Callbacks by position: select, delete, sort, change.
        return {[this](const QString& id) { selects << id; }, [this](const QStringList& ids) { deletes << ids; },
                [this](RecordSortOption o) { sorts << o; }, [this] { ++changes; }};
    }
};

} // namespace

class TestRecordListRules : public QObject {
    Q_OBJECT

private slots:
    void groupsByCalendarDay_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QString>("bucket");
        QTest::addRow("earlier today") << kNow << local(2024, 5, 15, 0, 5) << "Today";
        // Only 12 hours 5 minutes before noon, yet on another date: the calendar day decides, not
        // the elapsed hours.
        QTest::addRow("yesterday") << kNow << local(2024, 5, 14, 23, 55) << "Yesterday";
        // Weeks start on Monday: 13 May opens this week, and 6 May in the next row opens the one
        // before.
        QTest::addRow("this week") << kNow << local(2024, 5, 13) << "This Week";
        QTest::addRow("last week") << kNow << local(2024, 5, 6) << "Last Week";
        QTest::addRow("this month") << kNow << local(2024, 5, 1) << "This Month";
        QTest::addRow("last month") << kNow << local(2024, 4, 1) << "Last Month";
        QTest::addRow("this year") << kNow << local(2024, 1, 1) << "This Year";
        QTest::addRow("older") << kNow << local(2023, 12, 31) << "Older";
        // 20 May is already the Monday of the following week; a date ahead of now gets no group of
        // its own.
        QTest::addRow("a future date") << kNow << local(2024, 5, 20) << "This Week";
        // Sunday 12 May also belongs to the previous week, so Yesterday has to win over Last Week.
        QTest::addRow("Monday's previous day") << local(2024, 5, 13) << local(2024, 5, 12) << "Yesterday";
        // December lies in the previous year, so Last Month has to win over Older when the year
        // turns.
        QTest::addRow("January's previous month") << local(2024, 1, 20) << local(2023, 12, 3) << "Last Month";
        // The night the clocks go forward has 23 hours: it is still yesterday.
        QTest::addRow("across the spring change") << local(2024, 3, 11, 0, 30) << local(2024, 3, 10, 0, 10)
                                                  << "Yesterday";
        // Saturday 23:00 to Monday 00:30 is 26.5 hours here, because this Sunday has 25. Rounded
        // down that is one whole day, but by date it is two days back, in the week that ended on
        // Sunday.
        QTest::addRow("across the autumn change") << local(2024, 11, 4, 0, 30) << local(2024, 11, 2, 23, 0)
                                                  << "Last Week";
    }
    void groupsByCalendarDay()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, date);
        QFETCH(QString, bucket);
        const std::vector<RecordItem> items{item("a", "A", date)};
        // One item must give exactly one label, so groups without drafts are left out.
        QCOMPARE(labelsOf(buildRecordListLayout(items, RecordSortOption::newestToOldest, {}, now)),
                 QStringList{bucket});
    }

    // In a zone without this change the gap would be 24 hours and the check would fail, which
    // exposes a run where the TZ setting had no effect.
    void theZoneHasAShortDay()
    {
        // Guards the clock-change rows: by elapsed hours that night is not a whole day.
        QCOMPARE(local(2024, 3, 10, 0, 0).secsTo(local(2024, 3, 11, 0, 0)), qint64(23 * 3600));
    }

    void sortsWithinGroups_data()
    {
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("todayOrder");
        const QStringList newest{"Today", "Yesterday", "This Week", "Last Week", "This Month", "Last Month",
                                 "This Year", "Older"};
        QStringList oldest = newest;
        std::reverse(oldest.begin(), oldest.end());
        QTest::addRow("newest first") << int(RecordSortOption::newestToOldest) << newest
                                      << QStringList{"today2", "today"};
        QTest::addRow("oldest first reverses the groups") << int(RecordSortOption::oldestToNewest) << oldest
                                                          << QStringList{"today", "today2"};
        // By character code T (84) comes before a (97), which would put "Tango" first; with case
        // ignored, "apple" leads.
        QTest::addRow("A to Z ignores case") << int(RecordSortOption::aToZ) << newest << QStringList{"today2", "today"};
        QTest::addRow("Z to A") << int(RecordSortOption::zToA) << newest << QStringList{"today", "today2"};
        QTest::addRow("amounts keep the host's order") << int(RecordSortOption::highestToLowest) << newest
                                                       << QStringList{"today", "today2"};
    }
    void sortsWithinGroups()
    {
        QFETCH(int, sort);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, todayOrder);
        const std::vector<RecordItem> items = eightBuckets();
        const RecordListLayout layout =
            buildRecordListLayout(items, static_cast<RecordSortOption>(sort), {}, kNow);
        QCOMPARE(labelsOf(layout), labels);
        // If Today were missing, the label comparison above would already have ended the test, so
        // the iterator points at a group.
        const auto today = std::find_if(layout.groups.begin(), layout.groups.end(),
                                        [](const RecordGroup& g) { return g.bucket == RecordBucket::today; });
        QCOMPARE(idsOf(today->items), todayOrder);
    }

    void convertedAndPendingStayOutOfTheGroups()
    {
        std::vector<RecordItem> items = eightBuckets();
        items.push_back(item("conv-b", "b", local(2024, 5, 15, 8), true));
        items.push_back(item("conv-a", "a", local(2024, 5, 15, 10), true));
        // Both converted drafts are dated today but are listed apart, newest first: 10:00 before
        // 08:00. Of the pending ids, "older" was alone in its group, so the heading goes with it,
        // while Today still has today2.
        const RecordListLayout layout =
            buildRecordListLayout(items, RecordSortOption::newestToOldest, {"today", "older"}, kNow);
        QCOMPARE(idsOf(layout.converted), (QStringList{"conv-a", "conv-b"}));
        QVERIFY(!labelsOf(layout).contains(QStringLiteral("Older")));
        QCOMPARE(idsOf(layout.groups.front().items), QStringList{"today2"});
    }

    void shiftSelectionAndTaps()
    {
        Host host;
        std::vector<RecordItem> items = eightBuckets();
        items.push_back(item("conv", "c", kNow, true));
        RecordListController c(host.clock, items, QStringLiteral("today"), host.callbacks());
        QCOMPARE(c.selection(), QStringList{"today"});
        // Ids join in the order of the taps, and onSelect stays silent while the selection grows.
        c.tap("week", true);
        c.tap("month", true);
        QCOMPARE(c.selection(), (QStringList{"today", "week", "month"}));
        QVERIFY(c.isMultiSelected("week"));
        QVERIFY(host.selects.isEmpty());
        // A converted draft never joins the selection.
        c.tap("conv", true);
        QCOMPARE(c.selection().size(), 3);
        // Shift-removing down to one other id selects it.
        c.tap("today", true);
        // The selection shrinks from three ids to week and month, then to month alone. That is not
        // the draft selected at the start, so onSelect fires, once, for month.
        c.tap("week", true);
        QCOMPARE(c.selection(), QStringList{"month"});
        QCOMPARE(c.selectedId(), std::optional<QString>("month"));
        QCOMPARE(host.selects, QStringList{"month"});
        QVERIFY(!c.isMultiSelected("month"));
        // A plain tap resets the selection to that card.
        c.tap("week", true);
        c.tap("older", false);
        QCOMPARE(c.selection(), QStringList{"older"});
        QCOMPARE(host.selects.last(), QStringLiteral("older"));
    }

    void bulkDeleteWaitsTenSecondsAndCanBeUndone()
    {
        Host host;
        const std::vector<RecordItem> items = eightBuckets();
        RecordListController c(host.clock, items, QStringLiteral("week"), host.callbacks());
        // A single selected draft is not enough for a bulk delete, so no undo window opens.
        c.confirmBulkDelete();
        QVERIFY(!c.undoWindowOpen());
        c.tap("today", true);
        c.tap("older", true);
        c.confirmBulkDelete();
        QCOMPARE(c.pendingDelete(), (QStringList{"week", "today", "older"}));
        QVERIFY(c.selection().isEmpty());
        QCOMPARE(idsOf(c.layout(kNow).groups.front().items), QStringList{"today2"});
        // One millisecond short of the deadline. After the undo, another 10,000 brings the clock
        // to 19,999, well past it, and still nothing is deleted.
        host.clock.advance(9'999);
        QVERIFY(host.deletes.isEmpty());
        c.undoBulkDelete();
        host.clock.advance(10'000);
        QVERIFY(host.deletes.isEmpty());
        QVERIFY(!c.undoWindowOpen());

        c.tap("week", false);
        c.tap("today", true);
        c.confirmBulkDelete();
        host.clock.advance(10'000);
        QCOMPARE(host.deletes, QList<QStringList>{(QStringList{"week", "today"})});
        QVERIFY(!c.undoWindowOpen());
    }

    void leavingTheScreenDropsAPendingDelete()
    {
        Host host;
        {
            // The inner braces destroy the controller while its delete is pending. The scheduled
            // work has to be dropped with it, since running later it would reach a dead object;
            // nor may the destructor report the delete early.
            RecordListController c(host.clock, eightBuckets(), QStringLiteral("week"), host.callbacks());
            c.tap("today", true);
            c.confirmBulkDelete();
        }
        host.clock.advance(20'000);
        QVERIFY(host.deletes.isEmpty());
    }

    void sortChangesAreReportedOnce()
    {
        Host host;
        RecordListController c(host.clock, eightBuckets(), std::nullopt, host.callbacks());
        // newestToOldest is the starting sort, so setting it changes nothing and is not reported.
        // The repeated aToZ below is treated alike.
        c.setSort(RecordSortOption::newestToOldest);
        QVERIFY(host.sorts.isEmpty());
        c.setSort(RecordSortOption::aToZ);
        c.setSort(RecordSortOption::aToZ);
        QCOMPARE(host.sorts, QList<RecordSortOption>{RecordSortOption::aToZ});
    }

    void convertedSectionAutoExpands()
    {
        Host host;
        std::vector<RecordItem> items = eightBuckets();
        items.push_back(item("conv", "c", kNow, true));
        RecordListController c(host.clock, items, std::nullopt, host.callbacks());
        QVERIFY(!c.showConverted());
        // The host itself picked this draft, so the section opens but onSelect is not echoed back.
        c.hostUpdate(items, QStringLiteral("conv"));
        QVERIFY(c.showConverted());
        QVERIFY(host.selects.isEmpty());
        // Collapsing blocks only the next auto-expansion.
        c.toggleConverted();
        c.hostUpdate(items, QStringLiteral("today"));
        c.hostUpdate(items, QStringLiteral("conv"));
        QVERIFY(c.showConverted());
        c.toggleConverted();
        // Here the converted draft is handed in again straight after the collapse. The section
        // stays shut, and clearing the selection does not open it either.
        c.hostUpdate(items, QStringLiteral("conv"));
        c.hostUpdate(items, std::nullopt);
        QVERIFY(!c.showConverted());
    }

    void onlyNewDraftsArrive()
    {
        Host host;
        std::vector<RecordItem> items = eightBuckets();
        RecordListController c(host.clock, items, std::nullopt, host.callbacks());
        items.push_back(item("new", "N", kNow));
        c.hostUpdate(items, std::nullopt);
        QCOMPARE(c.arrivedIds(), QSet<QString>{"new"});
        c.clearArrived();
        QVERIFY(c.arrivedIds().isEmpty());
        // No old id remains, so this counts as a different list and not as arrivals, although both
        // ids are new.
        const std::vector<RecordItem> replaced{item("x", "X", kNow), item("y", "Y", kNow)};
        c.hostUpdate(replaced, std::nullopt);
        QVERIFY(c.arrivedIds().isEmpty());
    }
};

FERROLYN_TEST_OWN_MAIN(int argc, char** argv)
{
    // A zone with daylight saving, so the clock-change rows mean something.
    qputenv("TZ", "America/Chicago");
    tzset();
    QCoreApplication app(argc, argv);
    TestRecordListRules test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_record_list_rules.moc"
