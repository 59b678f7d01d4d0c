/*
 * Checks how OCR blocks are read from JSON and how the spatial index built from them answers box
 * queries. Parsing is lenient about optional fields and unknown types but throws when an
 * identifying or geometric part is missing or of the wrong kind. The index tests then use parsed
 * words at a fixed place and cut them with boxes, so their expected texts depend on the geometry
 * that the block helper fills in.
 */
#include "features/bom_pdf_extractor/models/textract_block.h"
#include "features/bom_pdf_extractor/services/bom_spatial_index.h"

#include <QTest>

using namespace ferrolyn;

namespace {

// Id and Geometry are filled in only where extra lacks them, while the type argument always wins.
// The default box starts at 0.2 and is 0.4 wide, so a word runs from 0.2 to 0.6; the index tests
// below count on those numbers.
Json block(const char* type, const char* extra = "{}")
{
    Json b = Json::parse(extra);
    b["BlockType"] = type;
    if (!b.contains("Id"))
        b["Id"] = "b1";
    if (!b.contains("Geometry"))
        b["Geometry"] = Json::parse(R"({"BoundingBox": {"Height": 0.1, "Left": 0.2, "Top": 0.3, "Width": 0.4}})");
    return b;
}

} // namespace

class TestTextractBlock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void minimalWord()
    {
        const TextractBlock w = TextractBlock::fromJson(block("WORD"));
        QVERIFY(w.blockClass == TextractBlockClass::word);
        QCOMPARE(w.page, 1);
        QCOMPARE(w.text, QString());
        QVERIFY(!w.textType && !w.confidence);
        QVERIFY(w.geometry.polygon.isEmpty());
        // The members follow the order height, left, top, width. The extra parentheses keep the
        // commas inside the braces from splitting the macro's argument.
        QVERIFY((w.geometry.boundingBox == TextractBoundingBox{0.1, 0.2, 0.3, 0.4}));
    }

    void blockClasses_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("blockClass");
        QTest::addRow("line") << "LINE" << int(TextractBlockClass::line);
        QTest::addRow("merged cell") << "MERGED_CELL" << int(TextractBlockClass::cell);
        QTest::addRow("table title") << "TABLE_TITLE" << int(TextractBlockClass::layout);
        // Type names match by exact case. Anything not recognised becomes a layout block instead
        // of an error, so a new type in a reply does not break the load.
        QTest::addRow("lower case is not recognised") << "word" << int(TextractBlockClass::layout);
        QTest::addRow("unknown") << "SIGNATURE" << int(TextractBlockClass::layout);
    }
    void blockClasses()
    {
        QFETCH(QString, type);
        QFETCH(int, blockClass);
        QCOMPARE(int(TextractBlock::fromJson(block(type.toUtf8().constData())).blockClass), blockClass);
    }

    void cellDefaultsAndNumbers()
    {
        // Fractions are cut off, not rounded: 3.7 becomes 3. A missing index reads as 0, but a
        // missing span as 1, since a cell covers at least itself.
        const TextractBlock c = TextractBlock::fromJson(block("MERGED_CELL", R"({"Page": 2.0, "RowIndex": 3.7})"));
        QCOMPARE(c.page, 2);
        QCOMPARE(c.rowIndex, 3);
        QCOMPARE(c.columnIndex, 0);
        QCOMPARE(c.rowSpan, 1);
        QCOMPARE(c.columnSpan, 1);
    }

    void relationshipsAndEntityTypes()
    {
        const TextractBlock t = TextractBlock::fromJson(block(
            "TABLE",
            R"({"Relationships": [{"Type": "CHILD", "Ids": ["a", "b"]}, {"Type": "MERGED_CELL", "Ids": ["c"]},
                                  {"Type": "TITLE"}], "EntityTypes": []})"));
        // Ids are gathered from the relationships in order, whatever their type, and the TITLE
        // entry without Ids adds nothing. Empty lists read as absent, both for the entity types
        // here and for the relationships below.
        QCOMPARE(t.childIds, std::optional<QStringList>(QStringList{u"a"_qs, u"b"_qs, u"c"_qs}));
        QVERIFY(!t.entityTypes);
        const TextractBlock e = TextractBlock::fromJson(block("LINE", R"({"Relationships": []})"));
        QVERIFY(!e.childIds);
    }

    void malformedBlocksFail_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addRow("no type") << QByteArray(R"({"Id": "1", "Geometry": {"BoundingBox": {"Height": 1, "Left": 0, "Top": 0, "Width": 1}}})");
        QTest::addRow("no geometry") << QByteArray(R"({"BlockType": "WORD", "Id": "1"})");
        QTest::addRow("box without a width")
            << QByteArray(R"({"BlockType": "WORD", "Id": "1", "Geometry": {"BoundingBox": {"Height": 1, "Left": 0, "Top": 0}}})");
        // The polygon may be missing altogether, as minimalWord shows, but a point that is present
        // needs both coordinates.
        QTest::addRow("point without Y") << QByteArray(
            R"({"BlockType": "WORD", "Id": "1", "Geometry": {"BoundingBox": {"Height": 1, "Left": 0, "Top": 0, "Width": 1}, "Polygon": [{"X": 1}]}})");
        QTest::addRow("id of the wrong kind")
            << QByteArray(R"({"BlockType": "WORD", "Id": 1, "Geometry": {"BoundingBox": {"Height": 1, "Left": 0, "Top": 0, "Width": 1}}})");
    }
    void malformedBlocksFail()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, TextractBlock::fromJson(Json::parse(json.toStdString())));
    }

    void indexUsesWordsOnly()
    {
        const QList<TextractBlock> blocks{
            TextractBlock::fromJson(block("LINE", R"({"Text": "W8X10 BEAM"})")),
            TextractBlock::fromJson(block("WORD", R"({"Text": "W8X10"})")),
        };
        const TextractSpatialIndex index(blocks);
        // The line repeats the word's text at the same place; if it were indexed too, a query
        // would find W8X10 twice.
        QCOMPARE(index.items().size(), 1);
        // A word 15 % inside the box gives the letters it covers (their places
        // estimated along the word); 5 % covers too little of any.
        QCOMPARE(index.query({0, 0, 0.2 + 0.4 * 0.15, 1}, QSizeF(100, 100), 1, 0, 0.2).first().text, u"W"_qs);
        // In numbers, with equal shares the five letters are 0.08 wide each. The box above ends at
        // 0.26 and covers three quarters of the W; this one ends at 0.22 and covers a quarter,
        // which is not enough.
        QVERIFY(index.query({0, 0, 0.2 + 0.4 * 0.05, 1}, QSizeF(100, 100), 1, 0, 0.2).isEmpty());
        QCOMPARE(index.query({0, 0, 1, 1}, QSizeF(100, 100), 1, 0, 0.2).first().text, u"W8X10"_qs);
    }

    void boxEdgeSplitsAWordReadAcrossTwoColumns_data()
    {
        QTest::addColumn<QString>("word");
        QTest::addColumn<double>("edge"); // between the quantity and the description box
        QTest::addColumn<QString>("quantity");
        QTest::addColumn<QString>("description");
        // The word runs from x 0.2 to 0.6; the reader missed the narrow gap after the count.
        QTest::newRow("one piece") << u"1WT12X73"_qs << 0.25 << u"1"_qs << u"WT12X73"_qs;
        // Twelve characters over 0.4 take about 0.033 each, so the two digits end near 0.267 and
        // the edge at 0.27 falls just behind them. The sliver of H to its left must not pull that
        // letter into the quantity.
        QTest::newRow("two digits") << u"12HSS6X6X3/8"_qs << 0.27 << u"12"_qs << u"HSS6X6X3/8"_qs;
        QTest::newRow("edge before the word") << u"W12X26"_qs << 0.15 << QString() << u"W12X26"_qs;
    }
    void boxEdgeSplitsAWordReadAcrossTwoColumns()
    {
        QFETCH(QString, word);
        QFETCH(double, edge);
        QFETCH(QString, quantity);
        QFETCH(QString, description);
        // The word is pasted into the JSON text as it is, so rows must not contain quotes or
        // backslashes. The byte array is a named local because block receives only a pointer into
        // it.
        const QByteArray text = QStringLiteral(R"({"Text": "%1"})").arg(word).toUtf8();
        const TextractSpatialIndex index({TextractBlock::fromJson(block("WORD", text.constData()))});
        // Rectangles take a width, not a right edge, hence right - left. The two calls below share
        // the edge, and together their results must give the whole word with no letter lost or
        // doubled.
        const auto texts = [&](double left, double right) {
            const auto r = index.query({left, 0, right - left, 1}, QSizeF(100, 100), 1, 0, 0.2);
            return r.isEmpty() ? QString() : r.first().text;
        };
        QCOMPARE(texts(0, edge), quantity);
        QCOMPARE(texts(edge, 1), description);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestTextractBlock)
#include "tst_textract_block.moc"
