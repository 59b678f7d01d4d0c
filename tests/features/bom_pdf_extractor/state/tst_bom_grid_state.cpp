/*
 * Checks how extracted rows are matched against a product catalogue and how the grid keeps its
 * rows and column types. A ProductSearcher is built over the catalogue, rematchBomRow returns a
 * row carrying its matches, and BomGridRowsNotifier stores such rows and applies cell edits to
 * them by row id. One test takes the searcher from a ProviderContainer instead, to show that it
 * follows the product data loaded there.
 */
#include "features/bom_pdf_extractor/state/bom_grid_state.h"

#include "features/auth_onboarding/catalogue_holders.h"

#include <QTest>

using namespace ferrolyn;

namespace {

// An ordinary product has no is_safe_product_code key at all, rather than one set to false, so the
// matcher has to treat a missing key as not safe.
Json product(int id, const char* description, const char* key2, bool safe = false)
{
    Json r = Json::object();
    r["Product_ID"] = id;
    r["UI_Description"] = description;
    r["Key1"] = "W";
    r["Key2"] = key2;
    r["Key3"] = "A992";
    if (safe)
        r["is_safe_product_code"] = true;
    return r;
}

// Order matters to the tests: index 0 is the safe product and index 1 the ordinary one.
std::vector<Json> catalogue()
{
    return {product(5, "W8X10 A992 20'", "W8X10", true), product(7, "W10X12 A992 20'", "W10X12")};
}

// The split string is a marker that matching and editing must leave alone, which
// editsOfMatchedRows checks after every edit.
BomExtractedRow row(const QString& description)
{
    BomExtractedRow::Columns c;
    c.quantity = QStringLiteral("4");
    c.splitString = QStringLiteral("from extraction");
    return BomExtractedRow::create(description, std::nullopt, 0, c);
}

} // namespace

class TestBomGridState : public QObject {
    Q_OBJECT

    std::shared_ptr<ProductSearcher> m_all = buildBomProductSearcher(catalogue(), false);

private Q_SLOTS:
    void editsOfMatchedRows_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("searchString");
        QTest::addRow("quantity keeps the match") << "quantity" << "12" << 1 << "W10X12 20'";
        QTest::addRow("unparseable description drops it") << "description" << "hello there" << 0 << "hello there";
        // matchedProduct is a real member of the row, but it is not a field that editCell accepts,
        // so the row must come back equal to what it was.
        QTest::addRow("unknown field changes nothing") << "matchedProduct" << "X" << 1 << "W10X12 20'";
    }
    void editsOfMatchedRows()
    {
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(int, count);
        QFETCH(QString, searchString);
        BomGridRowsNotifier grid;
        // Matched before it enters the grid, so that each edit starts with one match to keep or to
        // lose.
        const BomExtractedRow matched = rematchBomRow(row(QStringLiteral("W10X12 20'")), *m_all);
        QCOMPARE(matched.matchedProductCount, 1);
        grid.setRows({matched, row(QStringLiteral("other"))});
        grid.editCell(field, matched.id, *m_all, value);
        const BomExtractedRow& edited = grid.state().first();
        QCOMPARE(edited.id, matched.id);
        QCOMPARE(edited.matchedProductCount, count);
        QCOMPARE(edited.searchString, searchString);
        QCOMPARE(edited.matchedProducts.size(), std::size_t(count));
        QCOMPARE(edited.splitString, QStringLiteral("from extraction"));
        // The status stays the same even when the edit drops the match.
        QCOMPARE(edited.status, matched.status);
        if (field == QLatin1String("quantity"))
            QCOMPARE(edited.quantity, value);
        if (field == QLatin1String("matchedProduct"))
            QCOMPARE(edited, matched);
    }

    void editOfADeletedRowChangesNothing()
    {
        BomGridRowsNotifier grid;
        const BomExtractedRow a = row(QStringLiteral("W10X12 20'"));
        const BomExtractedRow b = row(QStringLiteral("W8X10 20'"));
        grid.setRows({a, b});
        grid.deleteRow(a.id);
        QCOMPARE(grid.state(), QList<BomExtractedRow>{b});
        // An edit that arrives after its row was deleted finds no such id. It must neither bring
        // the row back nor touch the remaining one.
        grid.editCell(QStringLiteral("quantity"), a.id, *m_all, QStringLiteral("9"));
        QCOMPARE(grid.state(), QList<BomExtractedRow>{b});
    }

    void safeProductsAreLeftOutWhenAsked()
    {
        const BomExtractedRow safe = row(QStringLiteral("W8X10 20'"));
        QCOMPARE(rematchBomRow(safe, *m_all).matchedProduct, std::optional<QString>(QStringLiteral("W8X10 A992 20'")));
        const auto rows = std::make_shared<const ProductRows>(catalogue());
        const auto built = buildBomProductSearcher(rows, true);
        // Compares addresses, not contents: the searcher must use the very rows it was given and
        // not hold a copy of the catalogue.
        QCOMPARE(&built->rows(), rows.get());
        // Safe products can be left out in two ways, by a flag when the searcher is built or by
        // deriving one from an existing searcher. Both must give the same results.
        for (const ProductSearcher& withoutSafe : {*built, m_all->withoutSafeProducts()}) {
            // The inner call gives the row a match first. The outer one must then clear that match
            // and the selected products, not merely find nothing new.
            const BomExtractedRow rematched = rematchBomRow(rematchBomRow(safe, *m_all), withoutSafe);
            QCOMPARE(rematched.matchedProduct, std::nullopt);
            QCOMPARE(rematched.matchedProductCount, 0);
            QVERIFY(rematched.selectedProducts.empty());
            const BomExtractedRow other = row(QStringLiteral("W10X12 20'"));
            QCOMPARE(rematchBomRow(other, withoutSafe), rematchBomRow(other, *m_all));
        }
    }

    void theMatcherReadsTheLoadedCatalogueItself()
    {
        ProviderContainer container;
        auto& data = container.read(productDataProvider);
        const auto first = std::make_shared<const ProductRows>(catalogue());
        data.setProductData(first);
        QCOMPARE(&container.read(productSearcherProvider).rows(), first.get());
        const BomExtractedRow matched = rematchBomRow(row(QStringLiteral("W10X12 20'")), container.read(productSearcherProvider));
        QCOMPARE(matched.matchedProductCount, 1);
        // Results carry the row as the server sent it, with the parsed description.
        Json expected = catalogue()[1];
        // The matcher adds two keys to the server's row, parsedSteel and exact_match, and
        // everything else has to stay as it was sent.
        expected["parsedSteel"] = ProductSearcher::parseDescription((*first)[1]);
        expected["exact_match"] = true;
        QCOMPARE(QString::fromStdString(matched.matchedProducts.front().dump()), QString::fromStdString(expected.dump()));

        // The new rows hold W8X10 alone, so the W10X12 row goes from one match to none. A searcher
        // kept from before the change would still report 1.
        const auto second = std::make_shared<const ProductRows>(ProductRows{catalogue()[0]});
        data.setProductData(second);
        // The matcher is dropped once the change is handled, then built over the new rows.
        QTRY_COMPARE(&container.read(productSearcherProvider).rows(), second.get());
        QCOMPARE(rematchBomRow(row(QStringLiteral("W10X12 20'")), container.read(productSearcherProvider)).matchedProductCount,
                 0);
    }

    void columnTypesFollowTheColumnOrder()
    {
        BomGridColumnTypesNotifier types;
        BomPageBoxes boxes;
        // Two grade boxes must give one grade column, and the empty page adds none. Description
        // comes first although its page is inserted after the grade page.
        boxes.insert(2, {BomBox{"g", BomBoxType::grade, {}, 2}, BomBox{"g2", BomBoxType::grade, {}, 2}});
        boxes.insert(0, {BomBox{"d", BomBoxType::description, {}, 0}});
        boxes.insert(1, {});
        types.setFromBoxes(boxes);
        QCOMPARE(types.state(), (QList<BomBoxType>{BomBoxType::description, BomBoxType::grade}));
        types.setFromBoxes({});
        QVERIFY(types.state().isEmpty());
    }
};

FERROLYN_TEST_MAIN(TestBomGridState)
#include "tst_bom_grid_state.moc"
