/*
 * Drives an order dispute filter dropdown with simulated mouse input in an app window tree and
 * checks how its menu opens, reports and closes. A test builds a FilterRig, shows its window,
 * clicks the bar at a position mapped into that window, then reads the menu back through the bar.
 * The callback handed to the dropdown appends to picks, which separates a choice from a dismissal:
 * a row click leaves one entry, while the other ways of closing leave none.
 */
#include "core/router/popup_route_observer.h"
#include "core/theme/app_theme.h"
#include "ui/desktop/order_detail/order_dispute_filter_dropdown.h"

#include "support/widget_clicks.h"
#include "ui/app_window_tree.h"

#include <QApplication>
#include <QPointer>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;

Q_DECLARE_METATYPE(ferrolyn::OrderDisputeFilter)

namespace {

struct FilterRig {
    AppWindowTree tree;
    // Turns null once the dropdown is deleted, which menuCloses tests before it touches the bar
    // again.
    QPointer<OrderDisputeFilterDropdown> bar;
    QList<OrderDisputeFilter> picks;

    explicit FilterRig(OrderDisputeFilter value, int width = 1366) : tree(width, 800)
    {
        auto* layout = new QVBoxLayout(tree.page);
        bar = new OrderDisputeFilterDropdown(value, [this](OrderDisputeFilter f) { picks << f; }, tree.page);
        // The alignment holds the bar in the top left corner, clear of the point 1200, 700 that
        // the outside click uses.
        layout->addWidget(bar, 0, Qt::AlignLeft | Qt::AlignTop);
        layout->addStretch(1);
    }
    QPoint barCentre() const { return bar->mapTo(&tree.window, bar->rect().center()); }
    void clickBar() { test::clickAt(&tree.window, barCentre()); }
};

} // namespace

class TestOrderDisputeFilterDropdown : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }
    void pickReportsTheValueAndCloses_data();
    void pickReportsTheValueAndCloses();
    void menuCloses_data();
    void menuCloses();
};

void TestOrderDisputeFilterDropdown::pickReportsTheValueAndCloses_data()
{
    QTest::addColumn<OrderDisputeFilter>("value");
    QTest::addColumn<OrderDisputeFilter>("picked");
    QTest::newRow("another filter") << OrderDisputeFilter::allLines << OrderDisputeFilter::counteredBySupplier;
    QTest::newRow("the filter in force is still reported") << OrderDisputeFilter::rejectedBySupplier
                                                           << OrderDisputeFilter::rejectedBySupplier;
}

void TestOrderDisputeFilterDropdown::pickReportsTheValueAndCloses()
{
    QFETCH(OrderDisputeFilter, value);
    QFETCH(OrderDisputeFilter, picked);
    FilterRig rig(value);
    QVERIFY(rig.tree.show());
    rig.clickBar();
    QVERIFY(rig.bar->isOpen());
    DisputeFilterOptionsMenu* menu = rig.bar->menu();
    QVERIFY(menu && menu->isVisible());
    const QRect row = menu->rowRect(picked);
    QTest::mouseMove(menu, row.center());
    QCOMPARE(menu->hovered(), std::optional<OrderDisputeFilter>(picked));
    QTest::mouseClick(menu, Qt::LeftButton, {}, row.center());
    // Comparing the whole list also checks the count, so a choice reported twice would fail.
    QCOMPARE(rig.picks, QList<OrderDisputeFilter>{picked});
    QVERIFY(!rig.bar->isOpen());
    QVERIFY(!rig.bar->menu());
    // The bar shows the value it was given until the caller rebuilds it.
    QCOMPARE(rig.bar->value(), value);
}

void TestOrderDisputeFilterDropdown::menuCloses_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("a click elsewhere in the window") << "outside";
    QTest::newRow("a second click on the bar") << "bar";
    QTest::newRow("a route pushed over the screen") << "route";
    QTest::newRow("the table holding the bar goes") << "destroyed";
    QTest::newRow("the bar is hidden") << "hidden";
}

void TestOrderDisputeFilterDropdown::menuCloses()
{
    QFETCH(QString, how);
    FilterRig rig(OrderDisputeFilter::allLines);
    QVERIFY(rig.tree.show());
    rig.clickBar();
    // Guarded, so that the wait below can tell a deleted menu from one that is merely hidden.
    QPointer<DisputeFilterOptionsMenu> menu = rig.bar->menu();
    QVERIFY(menu && menu->isVisible());
    if (how == QLatin1String("outside")) {
        test::clickAt(&rig.tree.window, QPoint(1200, 700));
    } else if (how == QLatin1String("bar")) {
        rig.clickBar();
    } else if (how == QLatin1String("route")) {
        // This observer is a fresh temporary with no link to the rig, so the push has to reach the
        // open menu without one.
        PopupRouteObserver().didPush();
    } else if (how == QLatin1String("destroyed")) {
        delete rig.bar.data();
    } else {
        rig.bar->hide();
    }
    // Polls while events run, so a menu released through a deferred delete passes too.
    QTRY_VERIFY(!menu);
    QVERIFY(rig.picks.isEmpty());
    // Skipped in the destroyed row, where the pointer is null. The hidden row needs the show()
    // below before the bar can be clicked.
    if (rig.bar) {
        QVERIFY(!rig.bar->isOpen());
        // It opens again on the next click.
        rig.bar->show();
        rig.clickBar();
        QVERIFY(rig.bar->isOpen());
    }
}

FERROLYN_TEST_MAIN(TestOrderDisputeFilterDropdown)
#include "tst_order_dispute_filter_dropdown.moc"
