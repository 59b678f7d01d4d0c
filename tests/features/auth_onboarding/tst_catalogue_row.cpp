/*
 * Checks the compact rows against nlohmann's parser: ProductRows::read turns text into rows, and
 * the tests compare them with the parsed and, where asked, normalised JSON. Both sides are written
 * as text in which the number kinds differ, since the kind must survive as well as the value. Text
 * that the reader does not take yields an empty optional and no partial rows. Further tests read
 * single columns by name, walk the cells by position, append to shared rows and look rows up by
 * id.
 */
#include "features/auth_onboarding/catalogue_pipeline.h"
#include "features/auth_onboarding/catalogue_row.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

// The value's text with every number's kind spelled out, so 1, 1u and 1.0
// differ (dump alone prints 1 and 1u alike).
std::string typedDump(const Json& value)
{
    // Integer, unsigned and float get a letter before their digits, and lists and objects recurse:
    // {"a":[1,1.0]} gives {"a":[u1,f1.0,],}. The comma after the last item does no harm, as both
    // compared sides have it.
    switch (value.type()) {
    case Json::value_t::number_integer: return "i" + value.dump();
    case Json::value_t::number_unsigned: return "u" + value.dump();
    case Json::value_t::number_float: return "f" + value.dump();
    case Json::value_t::object: {
        std::string out = "{";
        for (auto it = value.begin(); it != value.end(); ++it)
            out += Json(it.key()).dump() + ":" + typedDump(*it) + ",";
        return out + "}";
    }
    case Json::value_t::array: {
        std::string out = "[";
        for (const Json& item : value)
            out += typedDump(item) + ",";
        return out + "]";
    }
    default: return value.dump();
    }
}

// What the general path gives: nlohmann's parse, objects only, each
// normalised when asked.
QByteArray expectedRows(const QByteArray& text, bool normalise)
{
    std::string out;
    // The parsed list is a temporary bound by the loop itself, so it lives until the loop ends.
    // Items that are not objects are dropped, as the reader drops them.
    for (const Json& item : Json::parse(text.toStdString())) {
        if (item.is_object())
            out += typedDump(normalise ? normalizeProductRow(item) : item) + "\n";
    }
    return QByteArray::fromStdString(out);
}

// Writes one line per row in the form expectedRows uses, so a missing row, a changed order or
// another number kind shows up as different text.
QByteArray rowsText(const ProductRows& rows)
{
    std::string out;
    for (const CatalogueRow& row : rows)
        out += typedDump(row.toJson()) + "\n";
    return QByteArray::fromStdString(out);
}

std::optional<ProductRows> readText(const QByteArray& text, bool normalise)
{
    return ProductRows::read(text.cbegin(), text.cend(), normalise);
}

} // namespace

class TestCatalogueRow : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void readerRebuildsWhatTheParserGives_data();
    void readerRebuildsWhatTheParserGives();
    void readerDeclinesWhatItDoesNotTakeExactly_data();
    void readerDeclinesWhatItDoesNotTakeExactly();
    void nestedNumbersKeepTheirKind_data();
    void nestedNumbersKeepTheirKind();
    void typedReadsOfOneColumn();
    void cellWalkReadsWhatEachColumnHolds_data();
    void cellWalkReadsWhatEachColumnHolds();
    void copiesShareRowsAndAppendingDoesNotChangeThem();
    void mappingFindsTheCompactRow();
};

void TestCatalogueRow::readerRebuildsWhatTheParserGives_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("empty list") << QByteArray(" [ ] ");
    // An empty object is a row as well: of the seven items three remain.
    QTest::newRow("row and key order, non-objects dropped")
        << QByteArray(R"([{"z":1,"a":"x","m":null},7,"s",[1],null,{},{"b":true,"a":false}])");
    // Some values sit at the edges of the number kinds: 18446744073709551615 is the largest
    // unsigned one, and -9223372036854775809 is one below the smallest signed integer, so it is
    // read as a float.
    QTest::newRow("numbers of each kind")
        << QByteArray(R"([{"i":-5,"u":18446744073709551615,"f":1.0,"e":2e3,"z":-0.0,"big":-9223372036854775809,"x":0}])");
    QTest::newRow("escapes and UTF-8")
        << QByteArray("[{\"t\":\"a\\\"b\\\\c\\/\\n\\u00e9\\ud83d\\ude00\",\"k\\u0041\":\"\xc3\xa9\"}]");
    QTest::newRow("nested values kept as sent")
        << QByteArray(R"([{"o":{"b":1,"a":[1.5,{"c":null}]},"l":[],"d":{"x":1,"x":2}}])");
    // The first row ends as {"a":"three","b":2}.
    QTest::newRow("a repeated key keeps its first place and the later value")
        << QByteArray(R"([{"a":1,"b":2,"a":"three"},{"a":4}])");
    // Columns swap places and vanish between rows, so the place a key had in one row says nothing
    // certain about the next.
    QTest::newRow("rows of changing shapes")
        << QByteArray(R"([{"a":1,"b":2},{"b":3,"a":4},{"a":5,"c":6,"b":7},{"c":8}])");
    {
        // Each row brings new keys, so the key table moves while the rows
        // are read (the reader spells keys by its views of that table).
        std::string many = "[";
        // Row r has r + 1 keys with short and long names in turn, and the value r * 100 + k tells
        // both row and key: 3905 belongs to row 39, key 5.
        for (int r = 0; r < 40; ++r) {
            many += r ? ",{" : "{";
            for (int k = 0; k <= r; ++k)
                many += (k ? ",\"" : "\"") + std::string(k % 2 ? "a_rather_long_key_name_" : "k") + std::to_string(k)
                    + "\":" + std::to_string(r * 100 + k);
            many += "}";
        }
        QTest::newRow("a key table that grows row by row") << QByteArray::fromStdString(many + "]");
    }
    QTest::newRow("white space everywhere") << QByteArray("\n[\t{ \"a\" :\r1 , \"b\" : [ 1 , 2 ] } ,\n{ } ]\n");
    // Both rows hold the same QUM text and must both give ft,pc,lb; the number 7 in a dropdown
    // column is left alone.
    QTest::newRow("normalised columns")
        << QByteArray(R"([{"Neutral_Pricing_EA":2,"Order_Increment_EA":1,"Order_Increment_FT":20,"Ft_Bdl":null,)"
                      R"("EA_BDL":5,"QUM_Dropdown_Options":"FT, EA, LB","PUM_Dropdown_Options":7},)"
                      R"({"QUM_Dropdown_Options":"FT, EA, LB","PUM_Dropdown_Options":" Cwt ,EA"}])");
}

void TestCatalogueRow::readerRebuildsWhatTheParserGives()
{
    QFETCH(QByteArray, text);
    for (const bool normalise : {false, true}) {
        const std::optional<ProductRows> rows = readText(text, normalise);
        QVERIFY2(rows.has_value(), normalise ? "normalised" : "raw");
        QCOMPARE(rowsText(*rows), expectedRows(text, normalise));
        // Every member is found by its name, and a name the table lacks is
        // not (the key table is searched by text, also once it has grown).
        for (const CatalogueRow& row : *rows) {
            const Json json = row.toJson();
            for (const auto& [key, value] : json.items()) {
                const std::optional<Json> found = row.find(key);
                QVERIFY2(found.has_value(), key.c_str());
                QCOMPARE(QByteArray::fromStdString(found->dump()), QByteArray::fromStdString(value.dump()));
            }
            QVERIFY(!row.find("no such column").has_value());
        }
        // The Json form of the rows goes through the same builder, whether
        // the rows come at once or one by one.
        const std::vector<Json> json = rows->toJson();
        // These rows already have the form under test, so fromJson is told not to normalise them a
        // second time.
        QCOMPARE(rowsText(ProductRows::fromJson(json, false)), rowsText(*rows));
        QCOMPARE(rowsText(ProductRows(json)), rowsText(*rows));
        ProductRows oneByOne;
        for (const Json& row : json)
            oneByOne.push_back(row);
        QCOMPARE(rowsText(oneByOne), rowsText(*rows));
    }
}

void TestCatalogueRow::readerDeclinesWhatItDoesNotTakeExactly_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::newRow("not a list") << QByteArray(R"({"a":1})");
    QTest::newRow("truncated") << QByteArray(R"([{"a":1})");
    QTest::newRow("trailing text") << QByteArray(R"([{"a":1}] x)");
    QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf[{\"a\":1}]");
    // The byte C3 opens a two-byte UTF-8 sequence, and the closing quote is no continuation of it.
    QTest::newRow("invalid UTF-8 in a value") << QByteArray("[{\"a\":\"\xc3\"}]");
    QTest::newRow("unpaired surrogate") << QByteArray(R"([{"a":"\ud800"}])");
    QTest::newRow("number out of range") << QByteArray(R"([{"a":1e999}])");
    QTest::newRow("missing colon") << QByteArray(R"([{"a" 1}])");
    QTest::newRow("trailing comma") << QByteArray(R"([{"a":1,}])");
    QByteArray deep = "[{\"a\":";
    // The list and the row around these brackets add two levels, so the total is kMaxJsonDepth +
    // 2.
    for (int i = 0; i < kMaxJsonDepth; ++i)
        deep += '[';
    for (int i = 0; i < kMaxJsonDepth; ++i)
        deep += ']';
    QTest::newRow("nesting past the limit") << deep + "}]";
}

void TestCatalogueRow::readerDeclinesWhatItDoesNotTakeExactly()
{
    QFETCH(QByteArray, text);
    // A refusal is an empty optional, so the caller can tell it from an empty list, which gives a
    // value with no rows.
    QVERIFY(!readText(text, true).has_value());
}

void TestCatalogueRow::nestedNumbersKeepTheirKind_data()
{
    QTest::addColumn<QByteArray>("text");
    // The last two numbers differ by one: the first is the smallest signed integer, the second no
    // longer fits and is read as a float.
    QTest::newRow("every kind in a list")
        << QByteArray(R"([{"o":[-1,0,1.0,-0.0,2e3,18446744073709551615,-9223372036854775808,-9223372036854775809]}])");
    // nlohmann reads "-0" as the integer 0, which would dump as "0" and read
    // back unsigned.
    QTest::newRow("integer zero in a list") << QByteArray(R"([{"o":[-0]}])");
    QTest::newRow("integer zero deeper in an object")
        << QByteArray(R"([{"Product_ID":1,"Dims":{"h":[4,{"z":-0,"zf":-0.0}]}}])");
}

void TestCatalogueRow::nestedNumbersKeepTheirKind()
{
    QFETCH(QByteArray, text);
    // No column here is one the normaliser changes, so both forms are the parse.
    for (const bool normalise : {false, true}) {
        const std::optional<ProductRows> rows = readText(text, normalise);
        QVERIFY(rows.has_value());
        QCOMPARE(rowsText(*rows), expectedRows(text, false));
    }
    std::vector<Json> parsed;
    for (const Json& item : Json::parse(text.toStdString()))
        parsed.push_back(item);
    QCOMPARE(rowsText(ProductRows::fromJson(parsed, false)), expectedRows(text, false));
}

void TestCatalogueRow::typedReadsOfOneColumn()
{
    const ProductRows rows{Json::parse(R"({"s":"HSS 4X4","i":-3,"u":12,"f":2.5,"b":true,"n":null,"o":{"k":[1]}})")};
    const CatalogueRow& row = rows[0];
    QCOMPARE(row.size(), std::size_t(7));
    QCOMPARE(row.keyAt(5), std::string_view("n"));
    QCOMPARE(row.string("s"), std::optional<std::string_view>("HSS 4X4"));
    // A typed read of another kind gives an empty optional and converts nothing. number is wider
    // and returns any of the three number kinds as a double.
    QCOMPARE(row.string("i"), std::optional<std::string_view>());
    QCOMPARE(row.number("i"), std::optional<double>(-3));
    QCOMPARE(row.number("u"), std::optional<double>(12));
    QCOMPARE(row.number("f"), std::optional<double>(2.5));
    QCOMPARE(row.number("s"), std::optional<double>());
    QCOMPARE(row.boolean("b"), std::optional<bool>(true));
    QCOMPARE(row.boolean("i"), std::optional<bool>());
    // isNull is true for a member holding null and false for an absent one. value returns null for
    // both, so contains or find is needed to tell them apart.
    QVERIFY(row.isNull("n"));
    QVERIFY(!row.isNull("missing"));
    QVERIFY(!row.contains("missing"));
    QVERIFY(row.value("missing").is_null());
    QVERIFY(!row.find("missing").has_value());
    QCOMPARE(QByteArray::fromStdString(row.value("o").dump()), QByteArray(R"({"k":[1]})"));
    // As jsonToText gives each value.
    for (const char* key : {"s", "i", "u", "f", "b", "n", "o"})
        QCOMPARE(row.text(key), jsonToText(row.value(key)));
    QCOMPARE(row.text("missing"), QString());
}

void TestCatalogueRow::cellWalkReadsWhatEachColumnHolds_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("normalise");
    QTest::newRow("every kind") << QByteArray(R"([{"s":"HSS 4X4","i":-3,"u":18446744073709551615,"f":2.5,)"
                                              R"("b":true,"c":false,"n":null,"o":{"k":[1]},"e":""}])")
                                << false;
    // The same texts turn up under other keys and in other rows, xx starts like x, and b changes
    // from text to number, so neither key nor row fixes what a cell holds.
    QTest::newRow("repeated texts and changing shapes")
        << QByteArray(R"([{"a":"x","b":"y"},{"b":"y","a":"x","c":"x"},{"c":"y"},{},{"a":"xx","b":1}])") << false;
    // x holds EA too but is not a dropdown column, so it stays as sent.
    QTest::newRow("keys the normaliser adds and drops")
        << QByteArray(R"([{"Order_Increment_EA":1,"Ft_Bdl":null,"QUM_Dropdown_Options":"FT, EA","x":"EA"},)"
                      R"({"Neutral_Pricing_EA":2.5,"PUM_Dropdown_Options":"EA,LB"}])")
        << true;
}

void TestCatalogueRow::cellWalkReadsWhatEachColumnHolds()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, normalise);
    const std::optional<ProductRows> rows = readText(text, normalise);
    QVERIFY(rows.has_value());
    for (const CatalogueRow& row : *rows) {
        const CatalogueCells cells = row.cells();
        QCOMPARE(cells.size(), row.size());
        for (std::size_t i = 0; i < cells.size(); ++i) {
            // A key id points into the key table of the whole list; it is not the position in the
            // row.
            QVERIFY(cells.keyId(i) < rows->keyCount());
            const std::string_view key = rows->keyName(cells.keyId(i));
            QCOMPARE(key, row.keyAt(i));
            QCOMPARE(cells.string(i), row.stringAt(i));
            QCOMPARE(cells.string(i), row.string(key));
            QCOMPARE(cells.number(i), row.number(key));
            QCOMPARE(cells.boolean(i), row.boolean(key));
            QCOMPARE(cells.isNull(i), row.isNullAt(i));
            const Json value = row.valueAt(i);
            // nlohmann counts unsigned numbers as integers too, so they are taken out here to
            // leave the signed kind.
            QCOMPARE(cells.kind(i) == CatalogueCells::Kind::integer, value.is_number_integer() && !value.is_number_unsigned());
            QCOMPARE(cells.kind(i) == CatalogueCells::Kind::unsignedInteger, value.is_number_unsigned());
            QCOMPARE(cells.kind(i) == CatalogueCells::Kind::nested, value.is_structured());
        }
    }
}

void TestCatalogueRow::copiesShareRowsAndAppendingDoesNotChangeThem()
{
    ProductRows first{Json{{"a", "one"}}};
    const ProductRows copy = first;
    // Kept across the appends to show that the address of a row in the copy stays valid.
    const CatalogueRow* held = &copy[0];
    first.push_back(Json{{"a", "two"}, {"b", 2}});
    first.push_back(Json(3)); // not an object: left out
    QCOMPARE(first.size(), std::size_t(2));
    QCOMPARE(copy.size(), std::size_t(1));
    QCOMPARE(held->text("a"), QStringLiteral("one"));
    QCOMPARE(first[0].text("a"), QStringLiteral("one"));
    QCOMPARE(QByteArray::fromStdString(first[1].toJson().dump()), QByteArray(R"({"a":"two","b":2})"));
}

void TestCatalogueRow::mappingFindsTheCompactRow()
{
    const QByteArray text = R"([{"Product_ID":12,"Key1":"ANGLE"},{"product_id":"x7"},{"id":3.5},{"Key1":"none"}])";
    const auto rows = std::make_shared<const ProductRows>(*readText(text, true));
    const ProductMapping mapping = productMappingFromList(rows);
    QCOMPARE(mapping.size(), 3);
    QCOMPARE(mapping.find(QStringLiteral("12"))->text("Key1"), QStringLiteral("ANGLE"));
    QVERIFY(mapping.find(QStringLiteral("x7")));
    // The mapping returns the row in the shared list itself; 3.5 is found by the text of the
    // number.
    QCOMPARE(mapping.find(QStringLiteral("3.5")), &(*rows)[2]);
    // The text none stands in Key1, which is no id column, so the fourth row has no entry.
    QVERIFY(!mapping.find(QStringLiteral("none")));
}

FERROLYN_TEST_GUILESS_MAIN(TestCatalogueRow)
#include "tst_catalogue_row.moc"
