/*
 * Holds the price search suggestion index to a slow but simple model. plainScan runs the filter
 * over the whole product list and then the narrower, and the table-driven test demands the same
 * ids in the same order from the index. Further tests pin literal results, compare the products
 * given back with their source rows, and follow the provider that replaces the index when the
 * catalogue changes.
 */
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/search_pricing/services/price_search_mapping.h"
#include "features/search_pricing/services/price_search_suggestions.h"

#include <QTest>

using namespace ferrolyn;

namespace {

// Rows get ids 100 to 107 in listed order, and the literal expectations below count on both those
// ids and the total of 8. Key1 differs in case between rows of one steel, as in "HSS" and "Hss".
std::shared_ptr<const ProductRows> catalogue()
{
    auto rows = std::make_shared<ProductRows>();
    const char* items[][4] = {
        {"ANGLE 2 X 2 X 1/4 A36 20'", "Angle", "2 X 2 X 1/4", "1"},
        {"ANGLE 2 X 3 X 1/4 A36 20'", "Angle", "2 X 3 X 1/4", "0"},
        {"ANGLE 3 X 3 X 3/8 A36 40'", "ANGLE", "3 X 3 X 3/8", "0"},
        {"HSS 4 X 4 X 1/4 A500 20'", "HSS", "4 X 4 X 1/4", "1"},
        {"HSS 4 X 2 X 3/16 A500 24'", "Hss", "4 X 2 X 3/16", "0"},
        {"PIPE 2 SCH 40 A53 21'", "Pipe", "2 SCH 40", "0"},
        {"FLAT BAR 1/4 X 2 A36 20'", "Flat Bar", "1/4 X 2", "1"},
        {"Ångle special", "Ångle", "", "0"},
    };
    int id = 100;
    for (const auto& item : items) {
        Json row = Json::object();
        row["Product_ID"] = id++;
        row["UI_Description"] = item[0];
        row["Key1"] = item[1];
        // An empty size leaves Key2 out of the row altogether, so id 107 covers a product with a
        // missing key.
        if (*item[2])
            row["Key2"] = item[2];
        row["domestic_material_only"] = std::atoi(item[3]);
        rows->push_back(std::move(row));
    }
    return rows;
}

// The plain reading: every product through the filter, then the narrower.
QStringList plainScan(const QList<PriceSearchProduct>& products, const QString& query, const PriceSearchContext& ctx,
                      const QSet<QString>& excluded)
{
    // A trimmed query of one character or none suggests nothing, so "a" and "" give an empty list
    // while "  hss  " counts as three characters.
    if (query.trimmed().size() <= 1)
        return {};
    price_search::ProductSearcher<PriceSearchProduct> searcher([](const PriceSearchProduct& p) { return p.productId; },
                                                               [](const PriceSearchProduct& p) { return p.description; });
    searcher.preprocess(products);
    QList<PriceSearchProduct> kept;
    for (const auto& p : products)
        if (!excluded.contains(p.productId) && defaultPriceSearchFilter(p, query, ctx))
            kept.append(p);
    QStringList ids;
    for (const auto& p : searcher.narrow(kept, query.trimmed()))
        ids << p.productId;
    return ids;
}

// Keeps list order and repeats, so comparing two results also compares their order.
QStringList productIdsOf(const QList<PriceSearchProduct>& list)
{
    QStringList ids;
    for (const auto& p : list)
        ids << p.productId;
    return ids;
}

} // namespace

class TestPriceSuggestions : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void sameAsThePlainScan_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("domestic");
        QTest::addColumn<QStringList>("excluded");
        // These 15 queries run with domestic off and on, giving 30 rows.
        for (const char* q : {"an", "angle", "ANGLE 2", "angle 2 x 3", "angle 3/8", "hss 4", "hss 4 x 2", "pi", "pipe sch 40",
                              "flat bar 1/4", "ång", "  hss  ", "a", "", "zz"}) {
            QTest::addRow("%s", q) << QString::fromUtf8(q) << false << QStringList{};
            QTest::addRow("%s domestic", q) << QString::fromUtf8(q) << true << QStringList{};
        }
        // In this catalogue "angle" finds 100, 101 and 102, so leaving out two of them leaves 101.
        QTest::newRow("picked rows are left out") << "angle" << false << QStringList{"100", "102"};
        QString many;
        // Forty different tokens, a0 to a39. The row after it repeats one token forty times, so
        // long queries are tried both with tokens that differ and with tokens that are the same.
        for (int i = 0; i < 40; ++i)
            many += QStringLiteral("a%1 ").arg(i);
        QTest::newRow("more tokens than the mask holds") << many << false << QStringList{};
        QTest::newRow("many tokens that all match") << QString("angle ").repeated(40) << false << QStringList{};
    }
    void sameAsThePlainScan()
    {
        QFETCH(QString, query);
        QFETCH(bool, domestic);
        QFETCH(QStringList, excluded);
        const PriceSearchSuggestionIndex index(catalogue());
        const PriceSearchContext ctx{QStringLiteral("63105"), 5000, PricingUnit::cwt, domestic};
        const QSet<QString> skip(excluded.begin(), excluded.end());
        // Both sides start from index.products(), so this compares selection and order only;
        // whether those products match their rows is left to productsReadAsTheirRows.
        QCOMPARE(productIdsOf(index.suggestions(query, ctx, skip)), plainScan(index.products(), query, ctx, skip));
    }

    // Literal ids anchor the comparison test above, which would also pass if both sides returned
    // nothing.
    void narrowsByTheQuerysSteel()
    {
        const PriceSearchSuggestionIndex index(catalogue());
        const PriceSearchContext ctx{QStringLiteral("63105"), 5000, PricingUnit::cwt, false};
        QCOMPARE(productIdsOf(index.suggestions(QStringLiteral("angle"), ctx, {})), (QStringList{"100", "101", "102"}));
        QCOMPARE(productIdsOf(index.suggestions(QStringLiteral("hss 4"), ctx, {})), (QStringList{"103", "104"}));
        QVERIFY(index.suggestions(QStringLiteral("h"), ctx, {}).isEmpty());
    }

    // The index keeps shared texts, not rows: each product it gives back must
    // still read exactly as the row does.
    void productsReadAsTheirRows()
    {
        // The ids come as a whole number, a string, null, absent and a fraction, and the domestic
        // flag as a string, a number, a boolean and absent. The first two rows share a description
        // but must stay separate products.
        const ProductRows rows{
            Json{{"Product_ID", 7}, {"UI_Description", "PLATE 1/2 X 48 X 96 A36"}, {"Key1", "Plate"}, {"Key2", 48},
                 {"domestic_material_only", "true"}},
            Json{{"Product_ID", "7b"}, {"UI_Description", "PLATE 1/2 X 48 X 96 A36"}, {"Key1", "Plate"},
                 {"Key2", ""}, {"Key3", nullptr}, {"domestic_material_only", 0}},
            Json{{"Product_ID", nullptr}, {"UI_Description", nullptr}, {"Key1", "plate"}, {"KeyX", 1.5}},
            Json{{"Key2", "Ångle"}, {"Other", "Plate"}, {"Key1", "ÅNGLE"}, {"domestic_material_only", true}},
            Json{{"Product_ID", 9.5}, {"UI_Description", 12}, {"Key1", true}},
        };
        const PriceSearchSuggestionIndex index(std::make_shared<const ProductRows>(rows));
        QCOMPARE(index.size(), qsizetype(5));
        const QList<PriceSearchProduct> products = index.products();
        for (std::size_t i = 0; i < rows.size(); ++i)
            QCOMPARE(products.at(static_cast<qsizetype>(i)), toPriceSearchProduct(rows[i]));
        // Suggestions carry the same products, and choose as the plain scan does.
        const PriceSearchContext ctx{QStringLiteral("63105"), 5000, PricingUnit::cwt, false};
        // The third row has a null id and description and is still found through Key1; the fourth
        // has "Plate" only under Other and is not.
        QCOMPARE(index.suggestions(QStringLiteral("plate"), ctx, {}),
                 (QList<PriceSearchProduct>{toPriceSearchProduct(rows[0]), toPriceSearchProduct(rows[1]),
                                            toPriceSearchProduct(rows[2])}));
        for (const char* q : {"plate", "plate 48", "ÅNGLE", "tr", "12"})
            for (const QSet<QString>& skip : {QSet<QString>{}, QSet<QString>{QStringLiteral("7")}})
                QCOMPARE(productIdsOf(index.suggestions(QString::fromUtf8(q), ctx, skip)),
                         plainScan(products, QString::fromUtf8(q), ctx, skip));
    }

    // Rows sharing a product id are each narrowed by their own description.
    void rowsWithOneIdAreNarrowedByTheirOwnDescription()
    {
        // Key1 and Key2 are the same in the three rows, so only the descriptions tell them apart.
        // Both rows with id 1 must be dropped on their own text, leaving the "4 X 4" row.
        const ProductRows rows{
            Json{{"Product_ID", 1}, {"UI_Description", "ANGLE 2 X 2 X 1/4 A36 20'"}, {"Key1", "Angle"}, {"Key2", "4"}},
            Json{{"Product_ID", 1}, {"UI_Description", "ANGLE 3 X 3 X 3/8 A36 40'"}, {"Key1", "Angle"}, {"Key2", "4"}},
            Json{{"Product_ID", 2}, {"UI_Description", "ANGLE 4 X 4 X 1/2 A36 20'"}, {"Key1", "Angle"}, {"Key2", "4"}},
        };
        const PriceSearchSuggestionIndex index(std::make_shared<const ProductRows>(rows));
        const PriceSearchContext ctx{QStringLiteral("63105"), 5000, PricingUnit::cwt, false};
        const QList<PriceSearchProduct> found = index.suggestions(QStringLiteral("angle 4 x 4"), ctx, {});
        QCOMPARE(found, QList<PriceSearchProduct>{toPriceSearchProduct(rows[2])});
    }

    void theIndexIsKeptWhileTheCatalogueIsTheSame()
    {
        ProviderContainer container;
        auto& data = container.read(productDataProvider.key());
        auto rows = catalogue();
        data.setProductData(rows);
        auto& holder = container.read(priceSearchSuggestionIndexProvider.key());
        // Holding first keeps the old index alive, so a new one cannot reuse its address and the
        // pointer comparisons below stay meaningful.
        const auto first = holder.state();
        QCOMPARE(first->products().size(), 8);
        data.setProductData(rows); // the same rows again
        QCOMPARE(holder.state().get(), first.get());
        // A new vector with rows 100 and 101 counts as another catalogue, so the holder must give
        // a different index with two products.
        data.setProductData(std::make_shared<const ProductRows>(rows->begin(), rows->begin() + 2));
        QVERIFY(holder.state().get() != first.get());
        QCOMPARE(holder.state()->products().size(), 2);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestPriceSuggestions)
#include "tst_price_suggestions.moc"
