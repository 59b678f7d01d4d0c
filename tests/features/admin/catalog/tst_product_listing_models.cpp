// The raw product listing's reading of the catalogue: the columns found in
// the first row, the search text, the bundle filters' truth of a value, the
// order a sorted column gives and the one-line cell text.

#include "features/admin/catalog/product_listing_models.h"

#include <QTest>

using namespace ferrolyn;

// Feeds small JSON rows to the listing's readers and compares the results with hand-written lists.
// Where both are used, ProductListingColumns::fromRows runs first, because the columns it finds
// tell ProductListingRow::fromRaw what goes into the search text. Filters work on the rows read
// that way, while sorting works on the raw rows through a key function. The slots share no state,
// and a slot with a _data partner runs once per row of that table.
class TestProductListingModels : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void keyColumnsGoByTheirNumberAndBuildTheSearchText()
    {
        const ProductRows rows{Json::parse(R"({"Key10":"tail","key2":"","Product_ID":1,"Key1":"W8x10","KeyX":"no","Key3":"A36"})"),
                               Json::parse(R"({"Key1":"HSS","Key3":null,"Key10":4,"Key2":"2x2"})")};
        const ProductListingColumns columns = ProductListingColumns::fromRows(rows);
        // The order is by the number in the name, so Key10 follows Key3 although it sorts before
        // key2 as text. The prefix matches in either case, the spelling found is kept, and KeyX
        // drops out because no number follows.
        QCOMPARE(columns.keyColumns, QStringList({"Key1", "key2", "Key3", "Key10"}));
        // Empty and null values are left out without doubled blanks.
        QCOMPARE(ProductListingRow::fromRaw(rows[0], columns.keyColumns).whatToSearch, QString("W8x10 A36 tail"));
        // Names are the first row's exactly: this row's "Key2" is not its "key2".
        QCOMPARE(ProductListingRow::fromRaw(rows[1], columns.keyColumns).whatToSearch, QString("HSS 4"));
    }

    void bundleAndIncrementColumnsComeFromTheFirstRow()
    {
        // Ft_Bdl is null in the first row but 120 in the second, and that one value is enough to
        // keep the column. The blanks in Pc_Bdl count as no value.
        const ProductRows rows{
            Json::parse(R"({"Product_ID":1,"Ft_Bdl":null,"Pc_Bdl":"  ","ft_bdl":3,"Wt_Bdl":null,"Order_Increment_LB":2,"order_increment_ea":1})"),
            Json::parse(R"({"Product_ID":2,"Ft_Bdl":120,"Pc_Bdl":"","Wt_Bdl":null,"Late_Bdl":5,"Order_Increment_FT":20})")};
        const ProductListingColumns columns = ProductListingColumns::fromRows(rows);
        // "Pc_Bdl" and "Wt_Bdl" hold nothing anywhere; "Late_Bdl" is not in the first row.
        QCOMPARE(columns.bundleColumns, QStringList({"Ft_Bdl", "ft_bdl"}));
        QVERIFY(columns.hasFtBdl);
        QVERIFY(!columns.hasPcBdl);
        // Order_Increment_FT has a value, yet it appears in the second row alone and so is not
        // picked up.
        QCOMPARE(columns.orderIncrementColumns, QStringList({"Order_Increment_LB", "order_increment_ea"}));
        // An empty list has no first row to read, and the result must equal a default-constructed
        // value.
        QCOMPARE(ProductListingColumns::fromRows(ProductRows{}), ProductListingColumns{});
    }

    void truthOfABundleValue_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<bool>("truthy");
        QTest::newRow("non-zero number") << R"({"Ft_Bdl":120})" << true;
        QTest::newRow("fraction") << R"({"Ft_Bdl":0.5})" << true;
        QTest::newRow("true") << R"({"Ft_Bdl":true})" << true;
        // Text is judged by whether it holds characters, not by what they say, so "0" and "false"
        // pass while the number 0 and the boolean false do not.
        QTest::newRow("text 0") << R"({"Ft_Bdl":"0"})" << true;
        QTest::newRow("text false") << R"({"Ft_Bdl":"false"})" << true;
        QTest::newRow("zero") << R"({"Ft_Bdl":0})" << false;
        QTest::newRow("false") << R"({"Ft_Bdl":false})" << false;
        QTest::newRow("empty text") << R"({"Ft_Bdl":""})" << false;
        QTest::newRow("null") << R"({"Ft_Bdl":null})" << false;
        QTest::newRow("absent") << R"({"Pc_Bdl":3})" << false;
    }
    void truthOfABundleValue()
    {
        QFETCH(QString, row);
        QFETCH(bool, truthy);
        const ProductRows rows{Json::parse(row.toStdString())};
        // The key column list is empty here, so the answer must come from the row's own values and
        // not from the search columns.
        QCOMPARE(ProductListingRow::fromRaw(rows[0], {}).isTruthy("Ft_Bdl"), truthy);
    }

    void theFiltersKeepCatalogueOrder()
    {
        // Row a passes the first filter, b the second, c both and d neither, so the four
        // combinations below give four different lists.
        const ProductRows rows{Json::parse(R"({"id":"a","Ft_Bdl":1,"Pc_Bdl":0})"), Json::parse(R"({"id":"b","Ft_Bdl":0,"Pc_Bdl":4})"),
                               Json::parse(R"({"id":"c","Ft_Bdl":"x","Pc_Bdl":2})"), Json::parse(R"({"id":"d"})")};
        const ProductListingColumns columns = ProductListingColumns::fromRows(rows);
        const auto ids = [&](ProductListingFilters filters) {
            QStringList out;
            for (const ProductListingRow& row : filterProductListing(productListingRows(rows, columns), filters))
                out << row.text("id");
            return out;
        };
        QCOMPARE(ids({}), QStringList({"a", "b", "c", "d"}));
        QCOMPARE(ids({true, false}), QStringList({"a", "c"}));
        QCOMPARE(ids({false, true}), QStringList({"b", "c"}));
        // Two filters together narrow the list: a row must pass both, which leaves c.
        QCOMPARE(ids({true, true}), QStringList({"c"}));
    }

    void aSortedColumnPutsEmptyThenNumbersThenTexts()
    {
        const ProductRows rows{Json::parse(R"({"Product_ID":"b"})"),  Json::parse(R"({"Product_ID":10})"),
                               Json::parse(R"({"Product_ID":null})"), Json::parse(R"({"Product_ID":2.5})"),
                               Json::parse(R"({"Product_ID":"B"})"),  Json::parse(R"({"Product_ID":true})"),
                               Json::parse(R"({"x":1})"),             Json::parse(R"({"Product_ID":-3})"),
                               Json::parse(R"({"Product_ID":"10"})")};
        // productListingOrder is given a row count and this function from index to key, and it
        // returns row indexes, not rows.
        const auto keyOf = [&rows](int i) { return ProductListingSortKey::ofColumn(rows[std::size_t(i)], "Product_ID"); };
        const auto texts = [&rows](const std::vector<int>& order) {
            QStringList out;
            // An absent property prints as "-" and a null one as an empty text, which keeps the
            // two empty rows apart in the expected lists.
            for (int i : order)
                out << (rows[std::size_t(i)].contains("Product_ID") ? rows[std::size_t(i)].text("Product_ID") : QStringLiteral("-"));
            return out;
        };
        // Numbers by value (10 after 2.5), texts by code ("10" < "B" < "b" < "true"); the two empties keep their order.
        QCOMPARE(texts(productListingOrder(int(rows.size()), keyOf, true)),
                 QStringList({"", "-", "-3", "2.5", "10", "10", "B", "b", "true"}));
        // Descending is not the ascending list reversed: rows 2 and 6 compare equal and stay in
        // that order both ways. A plain reversal would put "-" before the empty text.
        QCOMPARE(texts(productListingOrder(int(rows.size()), keyOf, false)),
                 QStringList({"true", "b", "B", "10", "10", "2.5", "-3", "", "-"}));
        // The first "10" is the number, the second the text.
        const std::vector<int> ascending = productListingOrder(int(rows.size()), keyOf, true);
        // Both rows print as "10", so the indexes are needed to tell them apart: row 1 holds the
        // number and row 8 the text, and numbers come first.
        QCOMPARE(ascending[4], 1);
        QCOMPARE(ascending[5], 8);
    }

    void aCellShowsOnOneLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("line break") << "Wide flange\nA992" << "Wide flange A992";
        // The whole run of blanks around a break shrinks to one blank, not just the break itself.
        QTest::newRow("blanks around") << "Wide  \r\n\t  flange" << "Wide flange";
        QTest::newRow("several breaks") << "a\n\n\nb" << "a b";
        // Without a line break nothing is collapsed, so the two blanks remain.
        QTest::newRow("inner blanks stay") << "a  b" << "a  b";
    }
    void aCellShowsOnOneLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(productListingOneLine(text), shown);
    }
};

// The .moc include that follows is needed because a Q_OBJECT class defined in a .cpp file gets its
// meta-object code from there.
FERROLYN_TEST_GUILESS_MAIN(TestProductListingModels)
#include "tst_product_listing_models.moc"
