/*
 * Checks the order list of the management page, from the date rules that pick a group to the
 * widget that shows the cards. `orderListBucketFor` sorts a date into a group relative to a given
 * "now", and the list builds its group headers from that and sorts cards inside each group. The
 * widget tests give the list a fixed clock through `setNow` before `setItems`, so the groups do
 * not depend on the day the tests run. Clicks go through the pill menu or the list's viewport, and
 * results are read back as ids and group labels.
 */
#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/common/options_menu_standard.h"
#include "ui/desktop/common/sort_pill_dropdown.h"
#include "ui/desktop/order_management/order_list/order_list_rules.h"
#include "ui/desktop/order_management/order_list/order_management_card.h"
#include "ui/desktop/order_management/order_list/order_management_order_list.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;

namespace {

// The amount is stored twice, as the number to sort by and as the text to show: 300 becomes
// "$300.00". Fields not set here, such as location and dispute count, keep their defaults until a
// test fills them.
OrderManagementListItem card(const QString& id, const QString& job, double amount, const QDateTime& date)
{
    OrderManagementListItem i;
    i.id = id;
    i.buyerInternalPo = job;
    i.poNumber = QStringLiteral("P-") + id;
    i.amount = amount;
    i.amountText = QStringLiteral("$%1").arg(amount, 0, 'f', 2);
    i.listDate = date;
    i.weightText = QStringLiteral("1,200 LBS");
    i.counterpartyLine = QStringLiteral("Fulfilled By: -");
    i.deliverByLine = QStringLiteral("Deliver By: 3/05/26");
    return i;
}

// Wednesday 15 May 2024, noon.
const QDateTime kNow(QDate(2024, 5, 15), QTime(12, 0));

// Two orders from today, one from yesterday and two from earlier years. The largest amount, 5000,
// sits in the oldest group, so a sort that ignored the groups would bring "o2" to the top and be
// noticed.
std::vector<OrderManagementListItem> fixture()
{
    return {card("t1", "beta dock", 300, kNow.addSecs(-3600)),
            card("t2", "Alpha yard", 900, kNow.addSecs(-7200)),
            card("y1", "gamma", 50, kNow.addDays(-1)),
            card("o1", "zulu canopy", 10, QDateTime(QDate(2022, 3, 1), QTime(8, 0))),
            card("o2", "Able stairs", 5000, QDateTime(QDate(2021, 3, 1), QTime(8, 0)))};
}

// All dates built here share the hour 10:00, so those rows differ by calendar day only.
QDateTime day(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(10, 0));
}

} // namespace

class TestOrderListPane : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void buckets_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("bucket");
        // 12 May 2024 is a Sunday, 13 May a Monday.
        QTest::newRow("same day") << day(2024, 5, 12) << day(2024, 5, 12) << "Today";
        // "Yesterday" is tested before the week: this Saturday already belongs to the previous
        // week, yet it must not read "Last Week".
        QTest::newRow("sunday: saturday is yesterday") << day(2024, 5, 11) << day(2024, 5, 12) << "Yesterday";
        // Weeks begin on Sunday. On Sunday 12 May, Friday 10 May is two days back and already in
        // last week.
        QTest::newRow("sunday: friday is last week") << day(2024, 5, 10) << day(2024, 5, 12) << "Last Week";
        QTest::newRow("monday: sunday is yesterday") << day(2024, 5, 12) << day(2024, 5, 13) << "Yesterday";
        // The Sunday between them starts the current week, so a Saturday only two days back falls
        // into the previous one.
        QTest::newRow("monday: saturday is last week") << day(2024, 5, 11) << day(2024, 5, 13) << "Last Week";
        QTest::newRow("wednesday: monday is this week") << day(2024, 5, 13) << day(2024, 5, 15) << "This Week";
        // A date after today is not rejected; it lands in the current week's group.
        QTest::newRow("tomorrow is this week") << day(2024, 5, 16) << day(2024, 5, 15) << "This Week";
        QTest::newRow("earlier this month") << day(2024, 5, 2) << day(2024, 5, 29) << "This Month";
        QTest::newRow("last month") << day(2024, 4, 2) << day(2024, 5, 29) << "Last Month";
        // The previous month is found across the turn of the year, although December 2023 is not
        // in the year of "now".
        QTest::newRow("january: december is last month") << day(2023, 12, 1) << day(2024, 1, 30) << "Last Month";
        QTest::newRow("this year") << day(2024, 2, 1) << day(2024, 5, 29) << "This Year";
        // An order with this epoch date is not treated as undated; it drops into the last group.
        QTest::newRow("fallback date is older") << QDateTime(QDate(1970, 1, 1), QTime(0, 0)) << day(2024, 5, 29)
                                                << "Older";
        // A UTC value is read by its own calendar fields, not converted to local time.
        QTest::newRow("utc late evening") << QDateTime(QDate(2024, 5, 14), QTime(23, 30), Qt::UTC)
                                          << day(2024, 5, 15) << "Yesterday";
    }
    void buckets()
    {
        QFETCH(QDateTime, date);
        QFETCH(QDateTime, now);
        QFETCH(QString, bucket);
        QCOMPARE(orderListBucketLabel(orderListBucketFor(date, now)), bucket);
    }

    void sortsStayInsideTheirGroup_data()
    {
        // The sort is passed as an int because it has two uses below: the expected enum value and
        // the index of the menu row to click. The menu rows must therefore stand in the order of
        // the enum.
        QTest::addColumn<int>("sort");
        QTest::addColumn<QStringList>("groups");
        QTest::addColumn<QStringList>("ids");
        const QStringList usual{"TODAY", "YESTERDAY", "OLDER"};
        QTest::newRow("newest") << int(OrderListSort::newestToOldest) << usual
                                << QStringList{"t1", "t2", "y1", "o1", "o2"};
        // This is the only sort that also turns the groups round; the others keep today on top.
        QTest::newRow("oldest reverses the groups")
            << int(OrderListSort::oldestToNewest) << QStringList{"OLDER", "YESTERDAY", "TODAY"}
            << QStringList{"o2", "o1", "y1", "t2", "t1"};
        // The key is `buyerInternalPo`: "Alpha yard" (t2) comes before "beta dock" (t1). Sorting
        // by `poNumber` would put P-t1 first.
        QTest::newRow("a to z ignores case") << int(OrderListSort::aToZ) << usual
                                             << QStringList{"t2", "t1", "y1", "o2", "o1"};
        QTest::newRow("z to a") << int(OrderListSort::zToA) << usual << QStringList{"t1", "t2", "y1", "o1", "o2"};
        // Within today 900 comes before 300, and 5000 leads only the "OLDER" group.
        QTest::newRow("highest") << int(OrderListSort::highestToLowest) << usual
                                 << QStringList{"t2", "t1", "y1", "o2", "o1"};
        QTest::newRow("lowest") << int(OrderListSort::lowestToHighest) << usual
                                << QStringList{"t1", "t2", "y1", "o1", "o2"};
    }
    void sortsStayInsideTheirGroup()
    {
        QFETCH(int, sort);
        QFETCH(QStringList, groups);
        QFETCH(QStringList, ids);
        AppWindowTree tree;
        auto* layout = new QVBoxLayout(tree.page);
        auto* list = new OrderManagementOrderList({}, std::nullopt, nullptr, tree.page);
        layout->addWidget(list);
        list->setNow([] { return kNow; });
        list->setItems(std::make_shared<const std::vector<OrderManagementListItem>>(fixture()));
        QVERIFY(tree.show());
        // Chosen through the pill's menu, as a user does.
        QTest::mouseClick(list->sortPill(), Qt::LeftButton, {}, list->sortPill()->rect().center());
        // The pill has no menu until it is opened, so the pointer is waited for and only then
        // used.
        QTRY_VERIFY(list->sortPill()->menu());
        OptionsMenuStandard* menu = list->sortPill()->menu();
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(sort).center());
        QTRY_COMPARE(int(list->sort()), sort);
        // Headers are in upper case here, while the bucket rule itself gives "Today".
        QCOMPARE(list->groupLabels(), groups);
        QCOMPARE(list->shownIds(), ids);
    }

    void emptyListKeepsTitleAndPill()
    {
        AppWindowTree tree;
        auto* layout = new QVBoxLayout(tree.page);
        auto* list = new OrderManagementOrderList({}, std::nullopt, nullptr, tree.page);
        layout->addWidget(list);
        QVERIFY(tree.show());
        // No items were ever set, so this is the state the list starts in. The window is shown
        // first because `isVisible` is false for any child of a hidden parent.
        QVERIFY(list->isEmptyShown());
        QVERIFY(list->sortPill()->isVisible());
        QVERIFY(!list->listView()->isVisible());
        QVERIFY(list->groupLabels().isEmpty());
    }

    void clickSelectsAndDimsTheOthers()
    {
        AppWindowTree tree(1366, 900);
        auto* layout = new QVBoxLayout(tree.page);
        QStringList selected;
        // The callback only records the id, so the test sets the selection itself further down.
        auto* list = new OrderManagementOrderList({}, std::nullopt, [&](const QString& id) { selected << id; },
                                                  tree.page);
        layout->addWidget(list);
        list->setNow([] { return kNow; });
        list->setItems(std::make_shared<const std::vector<OrderManagementListItem>>(fixture()));
        QVERIFY(tree.show());
        const QRect y1 = list->cardRect(QStringLiteral("y1"));
        QVERIFY(!y1.isEmpty());
        // Item views take mouse events on their viewport, and the card's rectangle is used in
        // those coordinates.
        QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {}, y1.center());
        QCOMPARE(selected, QStringList{"y1"});
        // A header row is not a card.
        QTest::mouseClick(list->listView()->viewport(), Qt::LeftButton, {},
                          QPoint(20, list->listView()->visualRect(list->model()->index(0)).center().y()));
        // Row 0 of the model is the header "TODAY"; clicking it must add no id.
        QCOMPARE(selected.size(), 1);

        list->setSelectedId(QStringLiteral("y1"));
        // Leave and enter are sent by hand, so the result does not depend on where the real
        // pointer is. With a card selected, leaving the list dims it.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(list, &leave);
        QVERIFY(list->isDimmed());
        // `isDimmed` switches at once while the opacity fades, so only the opacity is waited for.
        QTRY_COMPARE(list->dimOpacity(), 0.3);
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
        QApplication::sendEvent(list, &enter);
        QVERIFY(!list->isDimmed());
        QTRY_VERIFY2(list->dimOpacity() == 1.0, "restored within the fade");
    }

    void realtimeUpdateKeepsScrollAndSort()
    {
        AppWindowTree tree(1366, 700);
        auto* layout = new QVBoxLayout(tree.page);
        auto* list = new OrderManagementOrderList({}, std::nullopt, nullptr, tree.page);
        layout->addWidget(list);
        list->setNow([] { return kNow; });
        // The cards lie one minute apart, so the oldest is 299 minutes before noon and all fall
        // into today's single group. Amounts grow as dates get older, which puts "299" first under
        // highest to lowest.
        std::vector<OrderManagementListItem> many;
        for (int i = 0; i < 300; ++i)
            many.push_back(card(QString::number(i), QStringLiteral("job %1").arg(i), i, kNow.addSecs(-i * 60)));
        list->setItems(std::make_shared<const std::vector<OrderManagementListItem>>(many));
        list->setSort(OrderListSort::highestToLowest);
        QVERIFY(tree.show());
        list->listView()->verticalScrollBar()->setValue(1500);
        // The scroll bar clamps the value to its range, so the real position is read back. It must
        // be above zero, or the later comparison would prove nothing.
        const int scroll = list->listView()->verticalScrollBar()->value();
        QVERIFY(scroll > 0);
        // Only the shown text changes and the sort amount stays, so the order of the cards is the
        // same. A rebuild that jumped to the top would fail the next check.
        many[10].amountText = QStringLiteral("$1.00");
        list->setItems(std::make_shared<const std::vector<OrderManagementListItem>>(many));
        QCOMPARE(list->listView()->verticalScrollBar()->value(), scroll);
        QCOMPARE(list->sort(), OrderListSort::highestToLowest);
        QCOMPARE(list->shownIds().front(), QStringLiteral("299"));
    }

    void cardColoursAndBadge()
    {
        QCOMPARE(orderCardColors({}).background, QColor(0x22, 0x23, 0x29));
        // Pins the colour for a card that is selected and hovered at the same time.
        QCOMPARE(orderCardColors({.selected = true, .hovered = true}).background, QColor(0x43, 0x44, 0x49));
        QCOMPARE(orderCardColors({.hovered = true}).text, QColor(0x0F, 0x0F, 0x14));
        // The location line adds one small line.
        OrderManagementListItem a = card("a", "x", 1, kNow);
        // A copy, so the two cards differ in nothing but the location and the height difference
        // comes from that line alone.
        OrderManagementListItem b = a;
        b.location = QStringLiteral("Tulsa, OK");
        QVERIFY(orderManagementCardHeight(b) > orderManagementCardHeight(a));
    }

    void shot()
    {
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("screenshots only on request");
        AppWindowTree tree(1366, 800);
        auto* layout = new QVBoxLayout(tree.page);
        // The list starts with "t2" selected, which puts a selected card in the picture without a
        // click.
        auto* list = new OrderManagementOrderList({}, QStringLiteral("t2"), nullptr, tree.page);
        tree.page->setStyleSheet(QStringLiteral("background: #0F0F14;"));
        layout->addWidget(list);
        list->setNow([] { return kNow; });
        auto items = fixture();
        // The changes are spread over the cards so one picture covers them: t1 gets disputes and
        // unread chat, y1 a status label, t2 a location line.
        items[0].disputeCount = 2;
        items[0].hasUnreadChat = true;
        items[2].statusLabel = QStringLiteral("Canceled");
        items[1].location = QStringLiteral("Tulsa, OK");
        list->setItems(std::make_shared<const std::vector<OrderManagementListItem>>(items));
        tree.page->setFixedWidth(340);
        QVERIFY(tree.show());
        // Runs the event loop for a moment so that pending layout and paint work is handled before
        // the picture is taken.
        QTest::qWait(50);
        list->grab().save(dir + "/order_list_pane.png");
    }
};

FERROLYN_TEST_MAIN(TestOrderListPane)
#include "tst_order_list_pane.moc"
