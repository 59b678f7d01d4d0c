/*
 * Checks the product index against a plain scan of the same rows, then its exact lookup, its query
 * cache and the provider that rebuilds it when the catalogue changes. Results are row positions in
 * the catalogue, so the tests turn them into product ids by looking up the same position in the
 * source rows. No widgets are created.
 */
#include "ui/desktop/line_items/product_search/line_product_index.h"

#include "catalogue_rows.h"
#include "core/search/product_search.h"

#include <QtTest>

using namespace ferrolyn;

class TestLineProductIndex : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The index answers exactly what the row-by-row rule answers.
    void searchAgreesWithRowRule_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expectedIds");
        QTest::addRow("one token") << "beam" << QStringList{"101", "102"};
        // Each token needs to be the start of some word in the row, so be finds BEAM and the order
        // of tokens does not matter.
        QTest::addRow("prefix tokens in any order") << "w8 be" << QStringList{"101", "102"};
        QTest::addRow("every token must match") << "beam a36" << QStringList{"102"};
        QTest::addRow("case and blanks") << "  BEAM   A992 " << QStringList{"101"};
        QTest::addRow("safe products never") << "safe" << QStringList{};
        QTest::addRow("one character") << "b" << QStringList{};
        // Four characters long, but only one is not a blank, so it counts as too short, like the
        // row above.
        QTest::addRow("two blanks and a letter") << "  b " << QStringList{};
        // The test maps product 103 to the tag ABC-123, so this hit comes from the tag.
        QTest::addRow("tag prefix") << "abc" << QStringList{"103"};
        QTest::addRow("tag prefix ignores case") << "ABC-1" << QStringList{"103"};
        QTest::addRow("joined pair") << "pipe sch 40" << QStringList{"109"};
        QTest::addRow("nothing") << "zzzz" << QStringList{};
        QTest::addRow("punctuation only") << "!!" << QStringList{};
        QTest::addRow("fraction") << "plate 1/4" << QStringList{"107", "108"};
    }
    void searchAgreesWithRowRule()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, expectedIds);
        const auto json = test::smallCatalogueJson();
        // The index gets its own copy of the rows, while json stays here to translate positions
        // into ids.
        const LineProductIndex index(std::make_shared<const ProductRows>(json));
        const ProductTagMapping tags{{QStringLiteral("103"), QStringLiteral("ABC-123")}};
        QStringList got;
        for (int row : index.search(query, tags))
            got << QString::fromStdString(json[static_cast<std::size_t>(row)]["Product_ID"].get<std::string>());
        // The reference scans every row with the plain rule, in catalogue order, so the order of
        // the results is compared too.
        QStringList reference;
        for (const Json& row : json)
            if (productRowMatchesQuery(row, query, tags))
                reference << QString::fromStdString(row["Product_ID"].get<std::string>());
        QCOMPARE(got, reference);
        // Agreement alone would also hold if index and rule were wrong in the same way, so the
        // result is checked against fixed ids as well.
        QCOMPARE(got, expectedIds);
    }

    void exactDescriptionIgnoresCase()
    {
        const auto index = test::smallCatalogue();
        QCOMPARE(index->exactDescription(QStringLiteral("beam w8 x 10")), std::vector<int>{0});
        // Two products share this description, and the lookup returns both instead of choosing
        // one.
        QCOMPARE(index->exactDescription(QStringLiteral("plate 1/4")).size(), std::size_t(2));
        // A mere beginning of a description is not an exact match, although search() would accept
        // it.
        QVERIFY(index->exactDescription(QStringLiteral("beam w8")).empty());
        QCOMPARE(index->description(5), QStringLiteral("Channel C3\nPrimed"));
        QCOMPARE(QString::fromStdString((*index->productRow(2))["Product_ID"].get<std::string>()), QStringLiteral("103"));
    }

    // A query seen before (also with other blanks at its ends) is not searched again.
    void cacheAnswersRepeatedQueries()
    {
        LineProductMatchCache cache(test::smallCatalogue(), {});
        const auto first = cache.matches(QStringLiteral("beam"));
        QCOMPARE(cache.searchesRun(), 1);
        // Compares the returned handle with the first one, so the trimmed query has to give back
        // the same stored result.
        QCOMPARE(cache.matches(QStringLiteral(" beam ")), first);
        QCOMPARE(cache.searchesRun(), 1);
        QCOMPARE(cache.matches(QStringLiteral("bea"))->size(), std::size_t(2));
        QCOMPARE(cache.searchesRun(), 2);
        // The search for bea in between must not push out the result for beam, so the count stays
        // at 2.
        QCOMPARE(cache.matches(QStringLiteral("beam")), first);
        QCOMPARE(cache.searchesRun(), 2);
    }

    // The app's index follows the catalogue loaded at sign-in and is kept while it stays.
    void indexFollowsTheLoadedCatalogue()
    {
        ProviderContainer container;
        auto& holder = container.read(lineProductIndexProvider);
        // Before sign-in there is already an index with no rows, so readers need no null check.
        QCOMPARE(holder.state()->size(), 0);
        auto rows = std::make_shared<const ProductRows>(test::smallCatalogueJson());
        container.read(productDataProvider).setProductData(rows);
        const auto loaded = holder.state();
        QCOMPARE(loaded->size(), 9);
        QCOMPARE(loaded->rows(), rows);
        container.read(productDataProvider).setProductData(rows); // the same rows again
        // Setting the same rows again must keep the very same index, not build an equal one.
        QCOMPARE(holder.state(), loaded);
        container.read(productDataProvider).clear();
        QCOMPARE(holder.state()->size(), 0);
    }

    void rowsWithoutKeysOrDescription()
    {
        // Row 0 has a numeric id and no keys; row 1 has a null key beside a usable one. Neither
        // may break building the index, and rod must still be found through Key2.
        std::vector<Json> rows{Json{{"Product_ID", 7}}, Json{{"Product_ID", "8"}, {"Key1", nullptr}, {"Key2", "rod"}}};
        const LineProductIndex index(std::make_shared<const ProductRows>(rows));
        QCOMPARE(index.description(0), QString());
        QCOMPARE(index.search(QStringLiteral("rod"), {}), std::vector<int>{1});
        // A numeric product id is compared as text.
        QCOMPARE(index.search(QStringLiteral("tg"), {{QStringLiteral("7"), QStringLiteral("TG-1")}}), std::vector<int>{0});
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestLineProductIndex)
#include "tst_line_product_index.moc"
