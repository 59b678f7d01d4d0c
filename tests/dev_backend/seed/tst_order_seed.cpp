// The seeded placed orders: the same day gives the same orders, every state
// the order screens show is there, and the load option adds orders.

#include "seed/order_seed.h"
#include "seed/seed_data.h"

#include <QtTest>

#include <cmath>
#include <set>

using namespace ferrolyn;
using namespace ferrolyn::devbackend;

namespace {

// The fields are filled by position. The last one, 502, is the seller company that
// everyStateIsSeeded looks for on claimed orders.
OrderSeedParties parties()
{
    return {QStringLiteral("ferrolyn"), 1001, 1002, 502};
}

// Built on the first call and kept for the whole run, so the cases share one catalogue and
// pointers into its rows stay valid.
const Json& seedCatalogue()
{
    static const Json rows = catalogueRows();
    return rows;
}

// Turns an order into one JSON value, so that two orders can be compared as text and a mismatch
// prints both. A field has to be listed here to take part in that comparison.
Json asJson(const OrderRow& o)
{
    return Json{{"id", o.id}, {"po", toStd(o.buyerPoNumber)}, {"seller_po", toStd(o.sellerPoNumber)},
                {"status", toStd(o.status)}, {"created", o.createdAt}, {"claimed", o.claimedAt},
                {"header", o.header}, {"dispute", o.dispute}, {"lines", o.lines}};
}

} // namespace

class TstOrderSeed : public QObject {
    Q_OBJECT
private slots:
    void theSameDayGivesTheSameOrders()
    {
        const QDateTime now(QDate(2026, 3, 5), QTime(9, 30));
        const auto first = seededOrders(parties(), now, 1, seedCatalogue());
        const auto second = seededOrders(parties(), now, 1, seedCatalogue());
        // Equal sizes have to be settled first, since the loop below indexes both lists with the
        // same counter.
        QCOMPARE(first.size(), second.size());
        for (size_t i = 0; i < first.size(); ++i)
            QCOMPARE(dumpJson(asJson(first[i])), dumpJson(asJson(second[i])));
        // Order times count back from the given moment, so seeding a day later moves the first
        // order by 86400 seconds. addDays() keeps the local clock time, so that figure needs two
        // days with no clock change between them.
        const auto nextDay = seededOrders(parties(), now.addDays(1), 1, seedCatalogue());
        QCOMPARE(nextDay.front().createdAt - first.front().createdAt, qint64(86400));
    }

    void everyStateIsSeeded()
    {
        const QDateTime now(QDate(2026, 3, 5), QTime(9, 30));
        std::set<std::string> trails;
        bool unclaimed = false, claimed = false, cancelledWithFee = false, closed = false, willCall = false;
        std::set<qint64> ages;
        // A countered trail ends in the other side's proposal, still "PENDING",
        // over the request it answered, now "COUNTERED".
        auto stateOf = [](const Json& trail) {
            // The trail must not be empty here. For example, COUNTERED then PENDING gives
            // COUNTERED, a lone PENDING stays PENDING, and COUNTERED then REJECTED gives REJECTED.
            const std::string last = trail.back().value("counter_status", std::string());
            if (last == "PENDING" && trail.size() > 1 &&
                trail[trail.size() - 2].value("counter_status", std::string()) == "COUNTERED")
                return std::string("COUNTERED");
            return last;
        };
        // One pass collects what occurs in the orders, and the checks follow after it, because no
        // single order shows all the states.
        for (const OrderRow& o : seededOrders(parties(), now, 1, seedCatalogue())) {
            unclaimed = unclaimed || o.sellerCompanyId == 0;
            claimed = claimed || o.sellerCompanyId == 502;
            closed = closed || o.closed;
            willCall = willCall || o.header.value("freight_term", std::string()) == "Will Call";
            cancelledWithFee = cancelledWithFee || (o.status == kOrderCancelled && o.header.contains("order_restocking_fee"));
            // Counts full 24-hour spans, not calendar dates: at 9:30 an order made at 23:00 the
            // evening before is 37800 seconds old and counts as 0.
            ages.insert((now.toSecsSinceEpoch() - o.createdAt) / 86400);
            if (o.dispute.is_object()) {
                for (const char* key : {"deliver_by", "deliver_to", "cancel_order"}) {
                    if (o.dispute.contains(key))
                        trails.insert(std::string(key) + ":" + stateOf(o.dispute[key]));
                }
            }
            for (const Json& line : o.lines) {
                if (line.contains("line_dispute_counter"))
                    trails.insert("line:" + stateOf(line["line_dispute_counter"]));
            }
        }
        QVERIFY(unclaimed && claimed && cancelledWithFee && closed && willCall);
        // Asks for all sixteen pairs of kind and status, such as "deliver_by:PENDING" or
        // "line:RESOLVED", and names the pair that is absent.
        for (const char* kind : {"deliver_by", "deliver_to", "cancel_order", "line"}) {
            for (const char* status : {"PENDING", "COUNTERED", "REJECTED", "RESOLVED"})
                QVERIFY2(trails.count(std::string(kind) + ":" + status), qPrintable(QStringLiteral("%1 %2").arg(kind, status)));
        }
        // Today, yesterday, this week, this month and older.
        QVERIFY(ages.count(0) && ages.count(1) && ages.count(3) && ages.count(20) && ages.count(400));
    }

    // Every line names a product of the catalogue and carries its description,
    // so the weights and prices the backend gives them fit what the line says;
    // a seller's offers are in whole pieces of their products.
    void linesNameCatalogueProducts()
    {
        QHash<qint64, const Json*> byId;
        for (const Json& row : seedCatalogue())
            byId.insert(row.value("Product_ID", qint64(0)), &row);
        const QDateTime now(QDate(2026, 3, 5), QTime(9, 30));
        int offers = 0;
        for (const OrderRow& o : seededOrders(parties(), now, 1, seedCatalogue())) {
            // An offer is an unclaimed order whose internal PO starts with "JOB-"; rfind() from
            // position 0 finds the text at the very start or not at all.
            const bool offered = o.sellerCompanyId == 0 && o.header.value("buyer_internal_po", std::string()).rfind("JOB-", 0) == 0;
            offers += offered ? 1 : 0;
            for (const Json& line : o.lines) {
                const qint64 id = line.value("product_id", qint64(0));
                const Json* product = byId.value(id);
                QVERIFY2(product, qPrintable(QStringLiteral("order %1 line product %2").arg(o.id).arg(id)));
                QCOMPARE(line.value("description", std::string()), product->value("UI_Description", std::string()));
                if (!offered)
                    continue;
                const double length = product->value("Length_Ft", 0.0);
                const double qty = line.value("qty", 0.0);
                // Goods with a length are ordered in feet and must divide into whole pieces: with
                // 20 ft pieces, 60 passes and 50 leaves 10. Other goods are counted in "EA".
                if (length > 0) {
                    QCOMPARE(line.value("qty_unit", std::string()), std::string("FT"));
                    QCOMPARE(std::fmod(qty, length), 0.0);
                } else {
                    QCOMPARE(line.value("qty_unit", std::string()), std::string("EA"));
                }
                // Needed beside the remainder check, which a quantity of 0 would pass.
                QVERIFY(qty > 0);
            }
        }
        // An exact count, so adding or removing a seeded offer means changing this number too.
        QCOMPARE(offers, 14);
    }

    void loadOrdersAreAddedWithUniqueNumbers()
    {
        const QDateTime now(QDate(2026, 3, 5), QTime(9, 30));
        const auto base = seededOrders(parties(), now, 1, seedCatalogue());
        const auto loaded = seededOrders(parties(), now, 1, seedCatalogue(), 250);
        QCOMPARE(loaded.size(), base.size() + 250);
        // Buyer and seller numbers share one set, so a seller number that repeats a buyer number
        // is caught as well.
        std::set<QString> numbers;
        for (const OrderRow& o : loaded) {
            numbers.insert(o.buyerPoNumber);
            if (!o.sellerPoNumber.isEmpty())
                numbers.insert(o.sellerPoNumber);
        }
        size_t claimed = 0;
        for (const OrderRow& o : loaded)
            claimed += o.sellerPoNumber.isEmpty() ? 0 : 1;
        // With 10 orders of which 4 have a seller number, the set must hold 14 entries; one
        // duplicate would leave 13.
        QCOMPARE(numbers.size(), loaded.size() + claimed);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TstOrderSeed)
#include "tst_order_seed.moc"
