/*
 * Runs whole page extractions over text placed by hand and checks the rows that come out: their
 * cells, their order, which rows are dropped and which product is matched. A test fills a
 * FixtureIndex, draws boxes for the column types and passes both to run, which calls extractPage
 * with the searcher that initTestCase loaded once for all tests. Page units equal pixels, so the
 * row tolerances can be read straight off the coordinates. A few tests call the text transforms
 * and the product check directly, without a page.
 */
#include "features/bom_pdf_extractor/services/bom_page_extraction.h"
#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/bom_pdf_extractor/services/product_searcher.h"

#include <QTest>

using namespace ferrolyn;

namespace {

constexpr double kPage = 1000; // square page: page units equal thousandths

// Texts placed in page units, top-left origin.
class FixtureIndex : public SpatialIndex {
public:
    // Returns the index itself so that calls can be chained. The items carry no parts, so a box
    // takes such a text whole or not at all.
    FixtureIndex& add(const QString& text, double x, double y, double width = 40, double height = 8)
    {
        m_items.append({text, 1, {x / kPage, y / kPage, width / kPage, height / kPage}, {}});
        return *this;
    }
};

// Takes edges and stores an origin and a size. The running number gives each box an id of its own,
// even when two boxes have the same type and place.
BomBox box(BomBoxType type, double left, double top, double right, double bottom)
{
    static int n = 0;
    return {QString::number(++n), type, {left / kPage, top / kPage, (right - left) / kPage, (bottom - top) / kPage}, 0};
}

// Only the id, the description and Key2 vary; the other keys are equal, so they cannot tell the
// test products apart.
Json product(int id, const char* description, const char* key2)
{
    Json r = Json::object();
    r["Product_ID"] = id;
    r["UI_Description"] = description;
    r["Key1"] = "W";
    r["Key2"] = key2;
    r["Key3"] = "A992";
    return r;
}

// Fixes page 1 without rotation, which matches the page number that FixtureIndex gives its items.
PageExtractionResult run(const QList<BomBox>& boxes, const SpatialIndex& index, const ProductSearcher& searcher)
{
    return extractPage(boxes, 1, 0, QSizeF(kPage, kPage), searcher, index);
}

// Reads one field down all rows and keeps the empty values, so a comparison also shows which row a
// cell landed in.
QStringList column(const PageExtractionResult& r, QString BomExtractedRow::*field)
{
    QStringList out;
    for (const BomExtractedRow& row : r.rows)
        out << row.*field;
    return out;
}

} // namespace

class TestBomPageExtraction : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // The first two products differ only in length, so a text without a length fits both of
        // them equally.
        m_searcher.init({product(5, "W8X10 A992 20'", "W8X10"), product(6, "W8X10 A992 21'", "W8X10"),
                         product(7, "W10X12 A992 20'", "W10X12")});
    }

    // Lengths become inches in the split string: 20' is 20 x 12 = 240, written as 240.0, while the
    // form 20-X0 gives 240 without decimals. A product counts as matched only when exactly one
    // fits.
    void rowMatching_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("splitString");
        QTest::addColumn<QString>("matched"); // empty: no match
        QTest::addRow("one product matches") << "W8X10 20'" << "W 8 X 10 240.0" << "W8X10 A992 20'";
        QTest::addRow("integer length text") << "W10X12 20-X0" << "W 10 X 12 240" << "W10X12 A992 20'";
        QTest::addRow("two products are no match") << "W8X10" << "W 8 X 10" << "";
        QTest::addRow("capital I between words becomes X") << "W8 I 10 20'" << "W 8 X 10 240.0" << "W8X10 A992 20'";
    }
    void rowMatching()
    {
        QFETCH(QString, description);
        QFETCH(QString, splitString);
        QFETCH(QString, matched);
        FixtureIndex index;
        index.add(description, 100, 100, 200);
        const auto r = run({box(BomBoxType::description, 50, 50, 400, 150)}, index, m_searcher);
        QCOMPARE(r.rows.size(), 1);
        const BomExtractedRow& row = r.rows.first();
        QCOMPARE(row.splitString, splitString);
        QCOMPARE(row.searchString, QString(description).replace(u" I "_qs, u" X "_qs));
        // Status and confidence are the same with and without a match, so they do not tell whether
        // a product was found.
        QCOMPARE(row.status, u"APPROVED"_qs);
        QVERIFY(row.confidence == Json(100));
        if (matched.isEmpty()) {
            QVERIFY(!row.matchedProduct);
            // Two fitting products leave the count at 0 and both lists empty; the candidates are
            // not offered for choice.
            QCOMPARE(row.matchedProductCount, 0);
            QVERIFY(row.matchedProducts.empty() && row.selectedProducts.empty());
        } else {
            QCOMPARE(row.matchedProduct.value_or(QString()), matched);
            QCOMPARE(row.matchedProductCount, 1);
            QCOMPARE(row.matchedProducts.size(), std::size_t(1));
            QVERIFY(row.selectedProducts == row.matchedProducts);
        }
    }

    // A product is refused only when both sides name something that can be compared and it
    // differs. A row without a recognised shape, or a product without a description, therefore
    // agrees.
    void productMustBeTheRowsItem_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("product"); // empty: no description
        QTest::addColumn<bool>("agrees");
        QTest::addRow("same shape and size") << "W8X18 20'" << "WIDE FLANGE BEAM W8X18 20FT A992" << true;
        QTest::addRow("another size") << "W8X18" << "W8X10 A992 20'" << false;
        // The equal grade A36 does not make up for the different shape.
        QTest::addRow("another shape") << "PL3/8X8 A36" << "ROUND BAR 1 A36 20'" << false;
        QTest::addRow("row names no shape") << "RD 3/4" << "ROUND BAR 3/4 A36 12'" << true;
        QTest::addRow("product without a description") << "W8X18" << "" << true;
    }
    void productMustBeTheRowsItem()
    {
        QFETCH(QString, row);
        QFETCH(QString, product);
        QFETCH(bool, agrees);
        Json p = Json::object();
        // The key is left out altogether, so this case covers a missing description and not an
        // empty one.
        if (!product.isEmpty())
            p["UI_Description"] = product.toStdString();
        QCOMPARE(productAgreesWithRow(parseSteel(row), p), agrees);
    }

    // The quantity is the trimmed text up to its first space. Nothing checks that it is a number,
    // so "approx. 40" gives "approx." and "12PCS" stays as it is.
    void quantityTransform_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("quantity");
        QTest::addRow("thousands with unit") << "1,200 FT" << "1,200";
        QTest::addRow("unit in any case") << "1,200 lb" << "1,200";
        QTest::addRow("words after the number") << "24 pcs of 20'" << "24";
        QTest::addRow("unit run into the number") << "12PCS" << "12PCS";
        // Trimming has to come before the cut, or the leading blank would leave an empty quantity.
        QTest::addRow("leading blank") << " 5" << "5";
        QTest::addRow("text up to the first space") << "approx. 40" << "approx.";
        QTest::addRow("empty") << "" << "";
        QTest::addRow("net tons") << "3 net tons" << "3";
    }
    void quantityTransform()
    {
        QFETCH(QString, text);
        QFETCH(QString, quantity);
        QCOMPARE(bom_detail::applyBoxTypeTransform(BomBoxType::quantity, text), quantity);
        // Runs the same texts through another box type to show that the cut applies to quantities
        // and leaves a grade untouched.
        QCOMPARE(bom_detail::applyBoxTypeTransform(BomBoxType::grade, text), text);
    }
    void descriptionTransform()
    {
        QCOMPARE(bom_detail::applyBoxTypeTransform(BomBoxType::description, u"W8 I 31"_qs), u"W8 X 31"_qs);
        QCOMPARE(bom_detail::applyBoxTypeTransform(BomBoxType::description, u"BEAM I-31"_qs), u"BEAM I-31"_qs);
        QCOMPARE(bom_detail::applyBoxTypeTransform(BomBoxType::steelSpec, u"W8 I 31"_qs), u"W8 I 31"_qs);
    }

    // Rows of a single-column page are grouped with a tolerance of 4.5. The first quantity box
    // starts at 90, so its band starts at 85.5, and the second box's top at 80 lies above it; the
    // page is therefore not split into halves.
    void singleColumnRowsAndTolerance()
    {
        FixtureIndex index;
        index.add(u"W8X10 20'"_qs, 100, 100, 200).add(u"12"_qs, 500, 104.5, 30).add(u"5 FT"_qs, 560, 100);
        index.add(u"W10X12 20'"_qs, 100, 200, 200).add(u"1,200 LB"_qs, 470, 200, 60);
        index.add(u"FT"_qs, 700, 200).add(u"EA"_qs, 700, 300).add(u"LB"_qs, 800, 300); // units only
        // Two quantity boxes, the second higher than the first: not side by side.
        const auto r = run({box(BomBoxType::description, 50, 50, 400, 350), box(BomBoxType::quantity, 450, 90, 540, 250),
                            box(BomBoxType::quantity, 545, 80, 650, 120), box(BomBoxType::quantityUm, 680, 50, 900, 350)},
                           index, m_searcher);
        QVERIFY(!r.hasMultipleBoxes);
        QCOMPARE(column(r, &BomExtractedRow::description), (QStringList{u"W8X10 20'"_qs, u"W10X12 20'"_qs}));
        // "12" 4.5 below the row still joins it; cells join in left-to-right order.
        QCOMPARE(column(r, &BomExtractedRow::quantity), (QStringList{u"12 5"_qs, u"1,200"_qs}));
        // The unit-only row at 300 is dropped.
        QCOMPARE(column(r, &BomExtractedRow::quantityUm), (QStringList{QString(), u"FT"_qs}));
    }

    // The description comes out in reading order because cells are sorted by x, 30 before 120,
    // even though the right cell's box comes first in the list and its text is slightly higher.
    void cellsJoinLeftToRightWhateverTheirOrder()
    {
        FixtureIndex index;
        index.add(u"W8X10"_qs, 30, 102).add(u"20'"_qs, 120, 100);
        // The right box is drawn first; the left one starts higher: not side by side.
        const auto r = run({box(BomBoxType::description, 100, 90, 200, 115), box(BomBoxType::description, 0, 80, 100, 120)},
                           index, m_searcher);
        QVERIFY(!r.hasMultipleBoxes);
        QCOMPARE(column(r, &BomExtractedRow::description), QStringList{u"W8X10 20'"_qs});
    }

    // A box does not use up the text it covers. The search string puts the description before the
    // steel spec, so the shared text appears in it twice.
    void textUnderTwoBoxesFillsBoth()
    {
        FixtureIndex index;
        index.add(u"W8X10 20'"_qs, 100, 100, 200);
        const auto r = run({box(BomBoxType::description, 50, 50, 400, 150),
                            box(BomBoxType::steelSpec, 50, 50, 400, 150)},
                           index, m_searcher);
        QCOMPARE(r.rows.size(), 1);
        QCOMPARE(r.rows.first().steelSpec, u"W8X10 20'"_qs);
        QCOMPARE(r.rows.first().searchString, u"W8X10 20' W8X10 20'"_qs);
    }

    // With two description boxes side by side, the rows left of the delimiter are built first and
    // those right of it follow. The delimiter is 500, where the right column's text starts, not
    // 496, where its box starts.
    void twoColumnPageGoesLeftThenRight()
    {
        FixtureIndex index;
        index.add(u"W8X10 20'"_qs, 50, 100, 150).add(u"W10X12 20'"_qs, 50, 200, 150);
        index.add(u"W8X10 21'"_qs, 500, 100, 150).add(u"W8X10"_qs, 500, 200, 150);
        // Quantities of a type with one box: 490 + 10 reaches the delimiter 500.
        index.add(u"7"_qs, 489.9, 100, 5).add(u"9"_qs, 490, 200, 5);
        // 3.5 below a left row: its own row under the halves' tolerance of 3.
        index.add(u"A992"_qs, 256, 203.5, 20);
        const auto r = run({box(BomBoxType::description, 0, 50, 250, 300), box(BomBoxType::description, 496, 50, 700, 300),
                            box(BomBoxType::quantity, 280, 50, 495, 300), box(BomBoxType::grade, 255, 50, 278, 300)},
                           index, m_searcher);
        QVERIFY(r.hasMultipleBoxes);
        // The empty third entry is the row made by the grade alone.
        QCOMPARE(column(r, &BomExtractedRow::description),
                 (QStringList{u"W8X10 20'"_qs, u"W10X12 20'"_qs, QString(), u"W8X10 21'"_qs, u"W8X10"_qs}));
        QCOMPARE(column(r, &BomExtractedRow::grade),
                 (QStringList{QString(), QString(), u"A992"_qs, QString(), QString()}));
        // 489.9 + 10 stays below 500, so the 7 goes to the left half. The 9 goes to the right half
        // and joins the last row, not the left row at the same height.
        QCOMPARE(column(r, &BomExtractedRow::quantity),
                 (QStringList{u"7"_qs, QString(), QString(), QString(), u"9"_qs}));
    }

    // A row survives only if its text yields some steel property. A bare shape word is enough, but
    // units, plain words or a part number alone are not.
    void dropRules_data()
    {
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("partNumber");
        QTest::addColumn<QString>("lengthUm");
        QTest::addColumn<bool>("kept");
        QTest::addRow("units only") << "" << "" << "FT" << false;
        QTest::addRow("no steel in the text") << "NOTES" << "" << "" << false;
        QTest::addRow("part number alone parses nothing") << "" << "PN-12" << "" << false;
        QTest::addRow("shape alone is kept") << "BEAM" << "" << "" << true;
    }
    void dropRules()
    {
        QFETCH(QString, description);
        QFETCH(QString, partNumber);
        QFETCH(QString, lengthUm);
        QFETCH(bool, kept);
        FixtureIndex index;
        // Empty columns add no item at all, so the page holds only the texts that the case names.
        if (!description.isEmpty())
            index.add(description, 100, 100);
        if (!partNumber.isEmpty())
            index.add(partNumber, 300, 100);
        if (!lengthUm.isEmpty())
            index.add(lengthUm, 500, 100);
        const auto r = run({box(BomBoxType::description, 50, 50, 250, 150), box(BomBoxType::partNumber, 260, 50, 450, 150),
                            box(BomBoxType::lengthUm, 460, 50, 650, 150)},
                           index, m_searcher);
        QCOMPARE(r.rows.size(), kept ? 1 : 0);
    }

    // The text at 900 lies far below the boxes, which end at 300. The boxes stand side by side,
    // yet the page does not count as having two columns, because there is no text in them. An
    // empty list of boxes is valid input too.
    void boxesWithoutTextGiveNothing()
    {
        FixtureIndex index;
        index.add(u"W8X10"_qs, 100, 900);
        const auto r = run({box(BomBoxType::description, 0, 50, 250, 300), box(BomBoxType::description, 480, 50, 700, 300)},
                           index, m_searcher);
        QVERIFY(r.rows.isEmpty());
        QVERIFY(!r.hasMultipleBoxes);
        QVERIFY(run({}, index, m_searcher).rows.isEmpty());
    }

private:
    // Loaded once in initTestCase and passed on as const, so the tests do not depend on their
    // order.
    ProductSearcher m_searcher;
};

FERROLYN_TEST_GUILESS_MAIN(TestBomPageExtraction)
#include "tst_bom_page_extraction.moc"
