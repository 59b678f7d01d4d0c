// The order tables: a claim is one conditional update that only the first
// caller wins, orders held in edit mode or not yet offered cannot be claimed,
// lines and versions survive a save, and a failed transaction leaves nothing.

#include "server/order_store.h"
#include "server/store.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

namespace {

// The lines are given with po_line 2 ahead of po_line 1, so a read that sorts them can be told
// from one that returns them as written. The sorted first line then has qty 9, a number the list
// test counts on. availableAt is 1180, and the promotion test probes 1179 and 1180 on either side
// of it, so changing it here means changing that test too.
OrderRow sampleOrder(const QString& po, const QString& status)
{
    OrderRow o;
    o.buyerPoNumber = po;
    o.tenant = QStringLiteral("ferrolyn");
    o.buyerId = 1001;
    o.status = status;
    o.createdAt = 1000;
    o.availableAt = 1180;
    o.header = Json{{"buyer_internal_po", "Job"}};
    o.lines = Json::array({Json{{"po_line", 2}, {"qty", 4}}, Json{{"po_line", 1}, {"qty", 9}}});
    return o;
}

} // namespace

// Each test opens its own database file inside m_dir, so counts such as "one pending order left"
// see only the rows that test created.
class TestOrderStore : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private slots:
    // The column `claimed` is the expected result of the first claim. allowPending widens the
    // claim to pending orders and nothing more: the cancelled row passes true and must still fail.
    void claimGoesToTheFirstSellerOnly_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("allowPending");
        QTest::addColumn<bool>("claimed");
        QTest::addRow("ready") << kOrderReady << false << false << true;
        QTest::addRow("pending") << kOrderPending << false << false << false;
        QTest::addRow("pending, allowed") << kOrderPending << false << true << true;
        QTest::addRow("held in edit mode") << kOrderReady << true << false << false;
        QTest::addRow("cancelled") << kOrderCancelled << false << true << false;
    }

    void claimGoesToTheFirstSellerOnly()
    {
        QFETCH(QString, status);
        QFETCH(bool, editing);
        QFETCH(bool, allowPending);
        QFETCH(bool, claimed);
        // Qt Test runs this function once per data row on the same object, so m_dir is shared
        // between rows. The row's tag names the file to give each one an empty database; two rows
        // with the same tag would share one file and meet the earlier PO-1.
        Store store(m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".db")));
        OrderStore orders(store);
        OrderRow order = sampleOrder(QStringLiteral("PO-1"), status);
        order.editing = editing;
        // create hands back the stored row, and its id is what the claims below need.
        order = orders.create(order);
        QCOMPARE(orders.claim(order.id, 502, 1002, QStringLiteral("SO-1"), 2000, allowPending), claimed);
        // A second company never wins, whatever the first got.
        QVERIFY(!orders.claim(order.id, 503, 1004, QStringLiteral("SO-2"), 2001, allowPending) || !claimed);
        // Read after both attempts, so these checks cover the second claim as well: had company
        // 503 got the order, sellerCompanyId would be 503 here. An order nobody holds has 0 and
        // keeps the status it was created with.
        const OrderRow after = *orders.byId(order.id);
        QCOMPARE(after.sellerCompanyId, claimed ? qint64(502) : qint64(0));
        QCOMPARE(after.status, claimed ? kOrderClaimed : status);
        QCOMPARE(orders.listForSellerCompany(502).size(), size_t(claimed ? 1 : 0));
        // The order was created as PO-1 and is found here by the number passed to the winning
        // claim. The lookup result is dereferenced, so it runs only for rows where a claim
        // succeeded.
        if (claimed)
            QCOMPARE(orders.byPoNumber(QStringLiteral("SO-1"))->id, order.id);
    }

    void saveKeepsLinesInLineOrderAndCountsVersions()
    {
        Store store(m_dir.filePath(QStringLiteral("save.db")));
        OrderStore orders(store);
        OrderRow order = orders.create(sampleOrder(QStringLiteral("PO-7"), kOrderReady));
        // create returns the lines in the order they were given, 2 first; the sorting shows only
        // when the row is read back through byId.
        QCOMPARE(order.lines[0].value("po_line", 0), 2);
        OrderRow loaded = *orders.byId(order.id);
        QCOMPARE(loaded.lines[0].value("po_line", 0), 1);
        loaded.lines.push_back(Json{{"po_line", 3}, {"qty", 1}});
        loaded.header["buyer_internal_po"] = "Renamed";
        QVERIFY(orders.save(loaded));
        const OrderRow saved = *orders.byId(order.id);
        QCOMPARE(saved.lines.size(), size_t(3));
        // order.version is the value from creation, and one successful save lies in between, so
        // the difference must be exactly one.
        QCOMPARE(saved.version, order.version + 1);
        QCOMPARE(saved.header.value("buyer_internal_po", std::string()), std::string("Renamed"));
        // A line without an integer number is refused and nothing of the save is kept.
        OrderRow bad = saved;
        // This header change is a marker: if save wrote the header and then failed on the bad line
        // without undoing it, "Lost" would be read back below. The three good lines must also
        // survive, since the refused save carried four.
        bad.header["buyer_internal_po"] = "Lost";
        bad.lines.push_back(Json{{"po_line", "four"}});
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, orders.save(bad));
        QCOMPARE(orders.byId(order.id)->header.value("buyer_internal_po", std::string()), std::string("Renamed"));
        QCOMPARE(orders.byId(order.id)->lines.size(), size_t(3));
    }

    void pendingOrdersTurnReadyWhenTheirTimeComes()
    {
        Store store(m_dir.filePath(QStringLiteral("ready.db")));
        OrderStore orders(store);
        const OrderRow early = orders.create(sampleOrder(QStringLiteral("PO-8"), kOrderPending));
        OrderRow lateRow = sampleOrder(QStringLiteral("PO-9"), kOrderPending);
        lateRow.availableAt = 5000;
        orders.create(lateRow);
        // The bound is inclusive: with availableAt 1180, time 1179 promotes nothing and 1180
        // promotes the order. The call returns the ids it changed, and PO-9, due at 5000, is not
        // among them.
        QCOMPARE(orders.promoteReady(1179).size(), size_t(0));
        const std::vector<qint64> ready = orders.promoteReady(1180);
        QCOMPARE(ready, std::vector<qint64>{early.id});
        QCOMPARE(orders.byId(early.id)->status, kOrderReady);
        // Only the tenant and the status list are set in this filter; the two leading fields stay
        // empty. The single match is PO-9, still waiting.
        QCOMPARE(orders.list({{}, {}, QStringLiteral("ferrolyn"), {kOrderPending}}).size(), size_t(1));
    }

    // Lists read the lines of all their orders at once: each order must get its own, in line order.
    void listedOrdersCarryTheirOwnLines()
    {
        Store store(m_dir.filePath(QStringLiteral("list-lines.db")));
        OrderStore orders(store);
        OrderRow a = sampleOrder(QStringLiteral("PO-20"), kOrderReady);
        OrderRow b = sampleOrder(QStringLiteral("PO-21"), kOrderPending);
        b.lines = Json::array({Json{{"po_line", 1}, {"qty", 77}}});
        OrderRow held = sampleOrder(QStringLiteral("PO-22"), kOrderReady);
        held.editing = true;
        OrderRow other = sampleOrder(QStringLiteral("PO-23"), kOrderReady);
        other.tenant = QStringLiteral("other");
        // The loop goes through pointers so that each local row is replaced by its stored form;
        // b.id is compared further down and is not known before this.
        for (OrderRow* o : {&a, &b, &held, &other})
            *o = orders.create(*o);

        OrderListFilter offered;
        offered.tenant = QStringLiteral("ferrolyn");
        offered.statuses = {kOrderPending, kOrderReady};
        offered.excludeEditing = true;
        // Of the four orders, the tenant drops PO-23 and excludeEditing drops PO-22, which leaves
        // two. The second argument asks for the lines.
        const std::vector<OrderRow> rows = orders.list(offered, true);
        QCOMPARE(rows.size(), size_t(2));
        for (const OrderRow& row : rows) {
            QCOMPARE(row.lines, orders.byId(row.id)->lines);
            // The first line in line order has qty 9 for PO-20 and 77 for PO-21, so lines handed
            // to the wrong order would show here.
            QCOMPARE(row.lines.front().value("qty", 0), row.id == b.id ? 77 : 9);
        }
        // Without lines, none are read.
        QVERIFY(orders.list(offered).front().lines.empty());
        // Letting edited orders in adds PO-22, making three; PO-23 stays out because of its
        // tenant.
        offered.excludeEditing = false;
        QCOMPARE(orders.list(offered).size(), size_t(3));
    }

    void sellerFlagsArePerSellerAndOrder()
    {
        Store store(m_dir.filePath(QStringLiteral("flags.db")));
        OrderStore orders(store);
        // The first argument is the order and the second the seller: sellerFlags takes the seller
        // and returns a map keyed by order. The three calls for order 1 and seller 10 end up in
        // one entry, where the last hidden value wins and setting it leaves viewed alone.
        orders.setSellerHidden(1, 10, true);
        orders.setSellerViewed(1, 10);
        orders.setSellerViewed(2, 11);
        orders.setSellerHidden(1, 10, false);
        const auto mine = orders.sellerFlags(10);
        QCOMPARE(mine.size(), size_t(1));
        QCOMPARE(mine.at(1).hidden, false);
        QCOMPARE(mine.at(1).viewed, true);
        const auto theirs = orders.sellerFlags(11);
        QCOMPARE(theirs.size(), size_t(1));
        QCOMPARE(theirs.at(2).viewed, true);
        QCOMPARE(theirs.at(2).hidden, false);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestOrderStore)
#include "tst_order_store.moc"
