/*
 * Checks how a searcher narrows a candidate list by steel dimensions, grade and length, and how
 * the underlying numbers are matched. The catalogue goes through preprocess first, because cached
 * specs are looked up by product key afterwards. Results are compared as comma-joined ids, so
 * order counts as well as membership. Qt Test runs a slot once per row of the slot that has the
 * same name plus _data.
 */
#include "features/search_pricing/services/product_searcher.h"

#include <QTest>

using namespace ferrolyn::price_search;

namespace {

struct Product {
    QString productId;
    QString description;
};

ProductSearcher<Product> searcherFor(const QList<Product>& catalogue)
{
    ProductSearcher<Product> s([](const Product& p) { return p.productId; },
                               [](const Product& p) { return p.description; });
    s.preprocess(catalogue);
    return s;
}

QString ids(const QList<Product>& list)
{
    QStringList out;
    for (const auto& p : list)
        out << p.productId;
    return out.join(u',');
}

// Products 1 and 2 differ in one dimension, while 1, 3 and 4 share theirs and differ in grade and
// length. The lengths of 1 to 4 are 240, 240, 250 and 252 inches.
const QList<Product> kCatalogue{
    {"1", "HSS 4 X 4 X 1/4 A500B 20'"},
    {"2", "HSS 4 X 6 X 1/4 A500B 20'"},
    {"3", "HSS 4 X 4 X 1/4 A500 20'-10\""},
    {"4", "HSS 4 X 4 X 1/4 A36 21'"},
    {"5", "PLATE 1/2 X 48 X 96 A36"},
};

} // namespace

class TestPriceSearchNarrower : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void narrow_data()
    {
        QTest::addColumn<QString>("candidates");
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("expected");
        QTest::addRow("4 X 4 needs two fours") << "1,2,3,4,5" << "hss 4 x 4" << "1,3,4";
        // Product 2 has a single four and the plate has none. A criterion that nobody meets does
        // not empty the list, so both come back.
        QTest::addRow("no candidate with two fours leaves them all") << "2,5" << "hss 4 x 4" << "2,5";
        QTest::addRow("A500 finds A500B") << "1,2,3,4" << "a500" << "1,2,3";
        // Grade matching is one-way: A500 accepts A500B, but not the reverse. Both candidates
        // therefore fail, and the full list is expected.
        QTest::addRow("A500B does not find A500") << "3,4" << "a500b" << "3,4";
        // The query is 240 inches. Product 3 is 10 inches longer and stays; product 4 is 12 inches
        // longer and goes.
        QTest::addRow("20 feet keeps 20'-10\" and drops 21'") << "3,4" << "hss 20'" << "3";
        QTest::addRow("a length nobody has leaves the candidates") << "4,5" << "hss 40'" << "4,5";
        QTest::addRow("dimensions, grade and length together")
            << "1,2,3,4,5" << "4 x 4 x 1/4 a500 20ft" << "1,3";
        QTest::addRow("a query without steel content") << "1,2" << "hello" << "1,2";
        QTest::addRow("a single candidate is returned as is") << "2" << "hss 4 x 4" << "2";
        QTest::addRow("order is never changed") << "5,4,1" << "a36" << "5,4";
    }
    void narrow()
    {
        QFETCH(QString, candidates);
        QFETCH(QString, query);
        QFETCH(QString, expected);
        const auto searcher = searcherFor(kCatalogue);
        QList<Product> list;
        // The ids form the outer loop so that the list follows the row's order, not the
        // catalogue's; "5,4,1" depends on this.
        for (const auto& id : candidates.split(u','))
            for (const auto& p : kCatalogue)
                if (p.productId == id)
                    list << p;
        QCOMPARE(ids(searcher.narrow(list, query)), expected);
    }

    void productsMissingFromTheCacheNeverPass()
    {
        const auto searcher = searcherFor({});
        const QList<Product> list{{"1", "HSS 4 X 4"}, {"2", "HSS 4 X 6"}};
        // With an empty cache neither product can match, so the expected value is the whole list,
        // not just product 1.
        QCOMPARE(ids(searcher.narrow(list, QStringLiteral("4 x 4"))), QStringLiteral("1,2"));
    }

    void aLaterProductWithTheSameKeyReplacesTheEarlierSpec()
    {
        const auto searcher = searcherFor({{"1", "HSS 4 X 6"}, {"1", "HSS 4 X 4"}});
        // The probe has no description, so the key alone must find the spec. The star applies to
        // dims, since -> binds tighter.
        QCOMPARE(*searcher.cached(Product{"1", {}})->dims, QStringLiteral("4 X 4"));
    }

    void numbersEqualUsesTheTolerance()
    {
        // The default tolerance must accept a difference of 0.005 and reject 0.011.
        QVERIFY(numbersEqual(0.25, 0.255));
        QVERIFY(!numbersEqual(0.25, 0.261));
        QVERIFY(numbersEqual(1.0, 1.4, 0.5));
        // NaN compares false with everything, so it must not count as equal.
        QVERIFY(!numbersEqual(std::nan(""), 1.0));
    }

    void containsNumbers_data()
    {
        QTest::addColumn<QList<double>>("query");
        QTest::addColumn<QList<double>>("product");
        QTest::addColumn<bool>("contained");
        QTest::addRow("an empty query always passes") << QList<double>{} << QList<double>{} << true;
        QTest::addRow("an empty product fails") << QList<double>{4} << QList<double>{} << false;
        // Each product number can serve one query number: the first 4 uses up the only 4, and 6
        // cannot stand in for the second.
        QTest::addRow("repeated numbers need repeated partners") << QList<double>{4, 4} << QList<double>{4, 6} << false;
        QTest::addRow("order does not matter") << QList<double>{0.25, 4} << QList<double>{4, 4, 0.25} << true;
    }
    void containsNumbers()
    {
        QFETCH(QList<double>, query);
        QFETCH(QList<double>, product);
        QFETCH(bool, contained);
        // The slot's own name hides the free function inside the class, so the call needs its
        // namespace.
        QCOMPARE(ferrolyn::price_search::containsNumbers(std::vector<double>(query.begin(), query.end()),
                                                         std::vector<double>(product.begin(), product.end())),
                 contained);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestPriceSearchNarrower)
#include "tst_product_searcher.moc"
