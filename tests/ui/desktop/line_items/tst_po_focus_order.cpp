/*
 * Checks keyboard focus order at three levels: the number given to each stop of a row, the choice
 * of the next index in a sorted list, and real Tab and Backtab presses among widgets in a scope.
 * The first two run from data tables without widgets, so a failure there points to the arithmetic
 * and not to event delivery. A stop marked as skipped is passed over going forward but still
 * visited going backward, and both the list tests and the widget test rely on this.
 */
#include "ui/desktop/line_items/po_focus_order.h"

#include <QLineEdit>
#include <QtTest>

using namespace ferrolyn;

namespace {

using Orders = std::vector<std::optional<PoFocusOrder>>;

// Gives a stop that Tab may land on unless skip is set.
PoFocusOrder stop(double order, bool skip = false) { return {order, skip}; }

} // namespace

// QVariant needs this to carry the list through addColumn and QFETCH. The macro has to stand at
// global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Orders)

class TestPoFocusOrder : public QObject {
    Q_OBJECT
private slots:
    void rowOrders_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("stop");
        QTest::addColumn<double>("order");
        QTest::addColumn<bool>("skip");
        QTest::addRow("line 1 domestic chip") << 0 << int(PoRowStop::domesticToggle) << 8.8 << true;
        QTest::addRow("line 1 description") << 0 << int(PoRowStop::description) << 9.0 << false;
        QTest::addRow("line 1 part number") << 0 << int(PoRowStop::productTag) << 9.5 << true;
        QTest::addRow("line 1 quantity") << 0 << int(PoRowStop::quantity) << 10.0 << false;
        QTest::addRow("line 1 quantity unit") << 0 << int(PoRowStop::quantityUnit) << 11.0 << false;
        QTest::addRow("line 1 pricing unit") << 0 << int(PoRowStop::pricingUnit) << 12.0 << false;
        QTest::addRow("line 2 starts after line 1") << 1 << int(PoRowStop::domesticToggle) << 12.8 << true;
    }
    void rowOrders()
    {
        QFETCH(int, row);
        QFETCH(int, stop);
        const PoFocusOrder o = poRowOrder(row, PoRowStop(stop));
        QTEST(o.order, "order");
        QTEST(o.skipOnForward, "skip");
    }

    void pick_data()
    {
        QTest::addColumn<Orders>("sorted");
        QTest::addColumn<int>("current");
        QTest::addColumn<bool>("forward");
        QTest::addColumn<int>("expected"); // -1: nothing moves
        // current and expected are indexes into this list, not orders: 5 is the pricing unit at
        // 12, and 7 is the next description at 13.
        const Orders row{stop(8.8, true), stop(9), stop(9.5, true), stop(10), stop(11), stop(12), stop(12.8, true),
                         stop(13)};
        QTest::addRow("pricing unit to next description passes the chip") << row << 5 << true << 7;
        QTest::addRow("description to quantity passes the part number") << row << 1 << true << 3;
        QTest::addRow("backward from quantity visits the part number") << row << 3 << false << 2;
        QTest::addRow("backward from description reaches the chip") << row << 1 << false << 0;
        QTest::addRow("forward from the last wraps to the first eligible") << row << 7 << true << 1;
        QTest::addRow("backward from the first wraps to the last") << row << 0 << false << 7;
        QTest::addRow("from outside forward goes to the first eligible") << row << -1 << true << 1;
        QTest::addRow("from outside backward goes to the last") << row << -1 << false << 7;
        // From index 1 both neighbours are skipped, which leaves the current stop alone, so there
        // is no move.
        QTest::addRow("only skipped others: Tab does not move")
            << Orders{stop(8.8, true), stop(9), stop(9.5, true)} << 1 << true << -1;
        QTest::addRow("a current node without an order, forward")
            << Orders{stop(1), stop(2), std::nullopt} << 2 << true << 0;
        QTest::addRow("a current node without an order, backward")
            << Orders{stop(1), stop(2), std::nullopt} << 2 << false << 1;
        QTest::addRow("an empty list") << Orders{} << -1 << true << -1;
    }
    void pick()
    {
        QFETCH(Orders, sorted);
        QFETCH(int, current);
        QFETCH(bool, forward);
        QFETCH(int, expected);
        const std::optional<int> got = poTraversalPick(sorted, current, forward);
        // -1 can stand for "no pick" because no real index is negative.
        QCOMPARE(got.value_or(-1), expected);
    }

    // Real widgets: stops in a scope are visited by order, not by creation order,
    // and a focusable widget without an order is never a target.
    void tabWalksTheScopeByOrder()
    {
        PoTraversalScope scope;
        auto* later = new QLineEdit(&scope);
        auto* plain = new QLineEdit(&scope);
        auto* first = new QLineEdit(&scope);
        auto* skipped = new QLineEdit(&scope);
        setPoFocusOrder(later, poHeaderOrder(2));
        setPoFocusOrder(first, poHeaderOrder(1));
        // 1.5 falls between the two header stops: Tab from first passes it, Backtab from later
        // stops on it.
        setPoFocusOrder(skipped, PoFocusOrder{1.5, true});
        scope.show();
        QVERIFY(QTest::qWaitForWindowExposed(&scope));
        first->setFocus();
        QTest::keyClick(first, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), later);
        QVERIFY(PoTraversalPolicy::lastMoveForward());
        QTest::keyClick(later, Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget(), skipped);
        QVERIFY(!PoTraversalPolicy::lastMoveForward());
        // A widget without an order can still hold the focus; Tab from it goes to the lowest
        // eligible order.
        plain->setFocus();
        QTest::keyClick(plain, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), first);
    }
};

FERROLYN_TEST_MAIN(TestPoFocusOrder)
#include "tst_po_focus_order.moc"
