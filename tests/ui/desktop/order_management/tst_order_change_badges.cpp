// The badges an edit puts on the changed lines and the header date.

#include "ui/desktop/order_management/main_panel/order_change_badges.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

// Builds one line of the order as it stood before the edit. `fromServer` decides whether the line
// gets a `cartItemId`; for n = 2 that is "c2". A line without one counts as added during the edit,
// so the flag alone turns "Quantity Change" into "Line Added".
CreatePoLine orderLine(int n, std::optional<double> qty, const QString& unit, bool fromServer)
{
    CreatePoLine line = CreatePoLine::empty(n);
    line.description = QStringLiteral("Angle");
    line.quantity = qty;
    line.quantityUnit = unit;
    if (fromServer)
        line.cartItemId = QStringLiteral("c%1").arg(n);
    return line;
}

// The undo callback is an empty lambda, since these tests read the entries and never run them. No
// earlier date is stored.
OrderEditUndoEntry qtyStep(int line) { return {[] {}, line, OrderEditUndoField::qty, std::nullopt}; }
OrderEditUndoEntry otherStep(int line, OrderEditUndoField field) { return {[] {}, line, field, std::nullopt}; }
// A header step belongs to no line, so its line count is nullopt. The earlier date travels in the
// entry itself as a QDateTime at midnight, and a nullopt date stays nullopt.
OrderEditUndoEntry dateStep(std::optional<QDate> before)
{
    return {[] {}, std::nullopt, OrderEditUndoField::headerDeliveryDate,
            before ? std::optional<QDateTime>(QDateTime(*before, QTime(0, 0))) : std::nullopt};
}

} // namespace

class TestOrderChangeBadges : public QObject {
    Q_OBJECT

private slots:
    void lineBadges_data()
    {
        QTest::addColumn<double>("baseQty");
        QTest::addColumn<bool>("fromServer");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("detail"); // "<none>": no detail
        // The quantity is a double, yet 10.0 must read "10" and 10.5 must keep its decimal.
        QTest::newRow("whole quantity") << 10.0 << true << "Quantity Change" << "Originally 10 PC";
        QTest::newRow("fraction") << 10.5 << true << "Quantity Change" << "Originally 10.5 PC";
        QTest::newRow("line added in the edit") << 3.0 << false << "Line Added" << "<none>";
    }
    void lineBadges()
    {
        QFETCH(double, baseQty);
        QFETCH(bool, fromServer);
        QFETCH(QString, title);
        QFETCH(QString, detail);
        OrderEditOrder order;
        order.createPoLines = {orderLine(2, baseQty, QStringLiteral("PC"), fromServer)};
        // The set of just-committed lines is empty here, which is why `justSaved` has to be false
        // below.
        const auto badges = orderLineChangeBadges({qtyStep(2)}, &order, {}, true);
        QCOMPARE(badges.size(), 1);
        QCOMPARE(badges.value(2).content.title, title);
        // The marker text becomes nullopt, so a badge without a detail is told apart from one
        // whose detail is an empty string.
        QCOMPARE(badges.value(2).content.detail,
                 detail == QLatin1String("<none>") ? std::nullopt : std::optional<QString>(detail));
        QVERIFY(!badges.value(2).justSaved);
    }

    // Only quantity steps with a line count; several steps of one line make
    // one badge; the saved flag follows the just-committed lines; nothing
    // outside edit mode.
    void lineBadgeSteps()
    {
        OrderEditOrder order;
        order.createPoLines = {orderLine(2, 4, QStringLiteral("ft"), true), orderLine(5, 1, QStringLiteral("PC"), true)};
        const std::vector<OrderEditUndoEntry> steps{qtyStep(2), qtyStep(2), otherStep(5, OrderEditUndoField::qtyUnit),
                                                    qtyStep(2), qtyStep(9)};
        const auto badges = orderLineChangeBadges(steps, &order, QSet<int>{9}, true);
        // Comparing lists also compares their order, so the keys must come out ascending.
        QCOMPARE(badges.keys(), (QList<int>{2, 9}));
        // The unit is stored as "ft" and shown in upper case.
        QCOMPARE(badges.value(2).content.detail, std::optional<QString>(QStringLiteral("Originally 4 FT")));
        QCOMPARE(badges.value(9).content.title, QStringLiteral("Line Added"));
        QVERIFY(badges.value(9).justSaved);
        QVERIFY(!badges.value(2).justSaved);
        QVERIFY(orderLineChangeBadges(steps, &order, {}, false).isEmpty());
    }

    void dateBadge_data()
    {
        QTest::addColumn<QDate>("first");  // the date before the first change
        QTest::addColumn<QDate>("second"); // before a later change (null: no second step)
        QTest::addColumn<QDate>("shown");
        QTest::addColumn<QString>("detail"); // empty: no badge
        QTest::newRow("changed") << QDate(2025, 3, 7) << QDate() << QDate(2025, 3, 9) << "Originally 3/7/25";
        QTest::newRow("changed twice: the first date")
            << QDate(2025, 3, 7) << QDate(2025, 3, 9) << QDate(2025, 3, 12) << "Originally 3/7/25";
        // From 3/7 to 3/9 and back to 3/7: the shown date equals the one before the first step, so
        // two steps leave no badge.
        QTest::newRow("changed back") << QDate(2025, 3, 7) << QDate(2025, 3, 9) << QDate(2025, 3, 7) << "";
        QTest::newRow("year padded") << QDate(2005, 11, 21) << QDate() << QDate(2005, 11, 22) << "Originally 11/21/05";
    }
    void dateBadge()
    {
        QFETCH(QDate, first);
        QFETCH(QDate, second);
        QFETCH(QDate, shown);
        QFETCH(QString, detail);
        // Steps run from oldest to newest. The quantity step in front checks that the search for
        // the first date skips entries of other fields.
        std::vector<OrderEditUndoEntry> steps{qtyStep(1), dateStep(first)};
        if (second.isValid())
            steps.push_back(dateStep(second));
        const auto badge = orderHeaderDeliveryDateBadge(steps, QDateTime(shown, QTime(0, 0)), true);
        // Rows without a badge end here, because the checks below dereference the optional.
        if (detail.isEmpty()) {
            QVERIFY(!badge);
            return;
        }
        QVERIFY(badge);
        QCOMPARE(badge->title, QStringLiteral("Date Change"));
        QCOMPARE(badge->detail, std::optional<QString>(detail));
        // The same steps and date give no badge once the edit mode flag is false.
        QVERIFY(!orderHeaderDeliveryDateBadge(steps, QDateTime(shown, QTime(0, 0)), false));
    }
};

FERROLYN_TEST_MAIN(TestOrderChangeBadges)
#include "tst_order_change_badges.moc"
