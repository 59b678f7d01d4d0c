#include "features/bom_pdf_extractor/models/textract_block.h"
#include "features/bom_pdf_extractor/services/bom_spatial_index.h"

#include <QTest>

using namespace ferrolyn;

namespace {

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
        QVERIFY((w.geometry.boundingBox == TextractBoundingBox{0.1, 0.2, 0.3, 0.4}));
    }

    void blockClasses_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("blockClass");
        QTest::addRow("line") << "LINE" << int(TextractBlockClass::line);
        QTest::addRow("merged cell") << "MERGED_CELL" << int(TextractBlockClass::cell);
        QTest::addRow("table title") << "TABLE_TITLE" << int(TextractBlockClass::layout);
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
        QCOMPARE(index.items().size(), 1);
        // A word 15 % inside the box has no parts to fall back on.
        const auto r = index.query({0, 0, 0.2 + 0.4 * 0.15, 1}, QSizeF(100, 100), 1, 0, 0.2);
        QVERIFY(r.isEmpty());
        QCOMPARE(index.query({0, 0, 1, 1}, QSizeF(100, 100), 1, 0, 0.2).first().text, u"W8X10"_qs);
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestTextractBlock)
#include "tst_textract_block.moc"
