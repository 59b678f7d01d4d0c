/*
 * Checks how the list of offered orders splits them into a filtered and an "All" group, sorts each
 * group and reports clicks on its rows. row() and config() make small inputs, and idsOf() reduces
 * a group to its ids so that content and order are compared in one step. Grouping and sorting are
 * read from a list that was not shown; the click test needs a window, because it works on real row
 * widgets.
 */
#include "ui/desktop/seller_orders/preview_order_list.h"

#include "ui/app_window_tree.h"

#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// day is the March 2025 date that newest first sorts by, value is the key for highest and lowest
// first, and title the key for Z to A.
PreviewOrder row(const char* id, const char* title, double value, int day, bool filtered)
{
    PreviewOrder o;
    o.id = QString::fromLatin1(id);
    o.title = QString::fromLatin1(title);
    o.totalValue = value;
    o.inFilteredGroup = filtered;
    o.availabilityBasisDate = QDateTime(QDate(2025, 3, day), QTime(9, 0), Qt::UTC);
    o.freightTerm = kWillCall;
    return o;
}

QStringList idsOf(const std::vector<PreviewOrder>& rows)
{
    QStringList out;
    for (const PreviewOrder& o : rows)
        out << o.id;
    return out;
}

PreviewOrderListConfig config(bool duvanel)
{
    PreviewOrderListConfig c;
    c.mode = SellerOrderMode::claim;
    c.title = QStringLiteral("Claim Orders");
    c.filteredEmptyMessage = QStringLiteral("none filtered");
    c.allEmptyMessage = QStringLiteral("none at all");
    c.isDuvanel = duvanel;
    return c;
}

} // namespace

class TestPreviewOrderList : public QObject {
    Q_OBJECT
private slots:
    void groupsByTenant_data()
    {
        QTest::addColumn<bool>("duvanel");
        QTest::addColumn<QStringList>("filtered");
        QTest::addColumn<QStringList>("all");
        QTest::addColumn<bool>("allExpanded");
        // Newest first puts b (March 2) before a (March 1), while c is not marked as filtered and
        // goes to All. With the flag of the next row the marks are ignored: all three stand in
        // All, which is open and whose header is disabled.
        QTest::newRow("marketplace") << false << QStringList{"b", "a"} << QStringList{"c"} << false;
        QTest::newRow("duvanel") << true << QStringList{} << QStringList{"c", "b", "a"} << true;
    }
    void groupsByTenant()
    {
        QFETCH(bool, duvanel);
        QFETCH(QStringList, filtered);
        QFETCH(QStringList, all);
        QFETCH(bool, allExpanded);
        PreviewOrderList list(config(duvanel));
        list.setOrders({row("a", "Angle", 10, 1, true), row("b", "Beam", 30, 2, true), row("c", "Pipe", 20, 3, false)});
        QCOMPARE(idsOf(list.filteredGroup()->orders()), filtered);
        QCOMPARE(idsOf(list.allGroup()->orders()), all);
        QCOMPARE(list.isAllExpanded(), allExpanded);
        QVERIFY(list.allHeader()->text().startsWith(QStringLiteral("ALL (%1)").arg(all.size())));
        QCOMPARE(list.allHeader()->isEnabled(), !duvanel);
    }

    void sortChangesReorderAndTheSameSortDoesNothing()
    {
        PreviewOrderList list(config(false));
        list.setOrders({row("a", "Angle", 10, 1, true), row("b", "beam", 30, 2, true), row("c", "Beam", 30, 2, true)});
        QSignalSpy changed(&list, &PreviewOrderList::sortChanged);
        // A fresh list already sorts newest first, so asking for it is no change and sends no
        // signal.
        list.setSort(SellerOrderSort::newestFirst);
        QCOMPARE(changed.size(), 0);
        // Equal keys fall back to the id, so "b" stays before "c" in both directions of the value.
        list.setSort(SellerOrderSort::highestFirst);
        QCOMPARE(changed.size(), 1);
        QCOMPARE(idsOf(list.filteredGroup()->orders()), (QStringList{"b", "c", "a"}));
        list.setSort(SellerOrderSort::lowestFirst);
        QCOMPARE(idsOf(list.filteredGroup()->orders()), (QStringList{"a", "b", "c"}));
        // beam and Beam count as equal titles, so the id decides again: b, c, and then Angle's a.
        list.setSort(SellerOrderSort::zToA);
        QCOMPARE(idsOf(list.filteredGroup()->orders()), (QStringList{"b", "c", "a"}));
    }

    void rowClickHighlightsAtOnceAndReportsIt()
    {
        AppWindowTree tree;
        auto* layout = new QVBoxLayout(tree.page);
        auto* list = new PreviewOrderList(config(false));
        layout->addWidget(list);
        list->setOrders({row("a", "Angle", 10, 1, true), row("b", "Beam", 30, 2, true)});
        QVERIFY(tree.show());
        QSignalSpy selected(list, &PreviewOrderList::selectRequested);
        QSignalSpy removed(list, &PreviewOrderList::removeRequested);
        // builtRowFor finds only rows that have a widget, so the window is shown before this call.
        PreviewOrderRow* b = list->filteredGroup()->builtRowFor(QStringLiteral("b"));
        QVERIFY(b);
        // The point, near the lower left corner, stays clear of the remove icon, whose click has
        // another meaning.
        QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(20, b->height() - 10));
        QCOMPARE(selected.size(), 1);
        QCOMPARE(selected.front().front().toString(), QStringLiteral("b"));
        // The test does nothing in answer to selectRequested, so the highlight comes from the list
        // itself.
        QVERIFY(b->isSelected());
        // The remove icon reports a removal, not a selection.
        QTest::mouseClick(b, Qt::LeftButton, {}, b->removeIconRect().center());
        QCOMPARE(removed.size(), 1);
        QCOMPARE(selected.size(), 1);
    }
};

FERROLYN_TEST_MAIN(TestPreviewOrderList)
#include "tst_preview_order_list.moc"
