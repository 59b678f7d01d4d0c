/*
 * Loads small hand-made catalogues and generated larger ones into a ProductSearcher and checks its
 * loading, indexing, matching and result marks, along with the confidence drawn from its results.
 * Where an index or a shared parse stands in for plain work, the tests compare it with the plain
 * path: a scan by searchContains or dimensionsMatch, a row loaded alone, a load on one thread, or
 * a matcher built over fewer rows. A searcher must be given its rows by init before its row
 * numbers and key columns mean anything, and a search works on copies that carry the match marks.
 * Results are compared as short id lists where the choice of rows matters and as whole JSON text
 * where members, their order and number kinds matter too.
 */
#include "features/bom_pdf_extractor/services/confidence_calculator.h"
#include "features/bom_pdf_extractor/services/parse_steel.h"
#include "features/bom_pdf_extractor/services/product_searcher.h"
#include "tst_product_searcher_parts/golden_catalogue.h"

#include "support/json_lines.h"

#include <QTest>
#include <QThreadPool>

using namespace ferrolyn;

namespace {

// Builds one catalogue row. The columns are written after the id and the description, so a column
// named "UI_Description" replaces the text given here; tests use that to plant a number or null as
// the description.
Json row(int id, const char* description, std::initializer_list<std::pair<const char*, Json>> columns = {})
{
    Json r = Json::object();
    r["Product_ID"] = id;
    r["UI_Description"] = description;
    for (const auto& [k, v] : columns)
        r[k] = v;
    return r;
}

// A small catalogue: square and rectangular tube, beams, a pipe with a
// random-length word and flat bar known only by its key columns.
std::vector<Json> catalogue()
{
    // Product_ID counts from 1 while the searcher's row positions count from 0, so the product
    // with id 3 is row 2. Rows 8 and 9 have a bare "FLAT BAR" description, which gives neither
    // size nor length: their matches have to come from Key2 and the order increment.
    return {
        row(1, "HSS 4X4X1/4 A500 GR. B 20'", {{"Key1", "HSS SQ"}, {"Key2", "4X4X1/4"}, {"order_increment_ft", 20}}),
        row(2, "HSS 4X4X3/8 A500 GR. B 20'", {{"Key1", "HSS SQ"}, {"Key2", "4X4X3/8"}, {"order_increment_ft", 20}}),
        row(3, "HSS 4X4X1/4 A500 GR. B 40'", {{"Key1", "HSS SQ"}, {"Key2", "4X4X1/4"}, {"order_increment_ft", 40}}),
        row(4, "HSS 6X4X1/4 A500 GR. B 20'", {{"Key1", "HSS REC"}, {"Key2", "6X4X1/4"}, {"order_increment_ft", 20}}),
        row(5, "W8X10 A992 20'", {{"Key1", "W"}, {"Key2", "W8X10"}, {"Key3", "A992"}}),
        row(6, "W8X10 A992 21'", {{"Key1", "W"}, {"Key2", "W8X10"}, {"Key3", "A992"}}),
        row(7, "PIPE ERW-CS 2\" (2.375) X STD (.154) SRL (21') A53B", {{"Key1", "PIPE"}, {"Key2", "2 ERW"}}),
        row(8, "FLAT BAR", {{"Key1", "FLAT"}, {"Key2", "4-1/2X3"}, {"order_increment_ft", 20}}),
        row(9, "FLAT BAR", {{"Key1", "FLAT"}, {"Key2", "4-1/2X3X1/4"}, {"order_increment_ft", 40}}),
    };
}

// Lists the product ids in result order. The "~" is added both when isExact is false and when it
// is unset, so this text cannot tell those two apart; resultText can.
QString ids(const SearchResult& r)
{
    QStringList out;
    for (const auto& p : r.products)
        out << jsonToText(p["Product_ID"]) + (p.isExact.value_or(false) ? QString() : QStringLiteral("~"));
    return out.join(u',');
}

// A null QString, the `none` of the data tables, becomes an absent criterion. An empty but
// non-null string is still passed on as a criterion.
std::optional<QString> opt(const QString& s)
{
    return s.isNull() ? std::nullopt : std::optional<QString>(s);
}

// Takes nothing but the JSON value true as a yes. A missing member, false, or a text such as "yes"
// is not a match, which is the rule the safe-product tests hold the searcher to.
bool isTrueMember(const Json& row, const char* key)
{
    const auto it = row.find(key);
    return it != row.end() && *it == Json(true);
}

// A whole result as text: the message and every product with its mark.
QString resultText(const SearchResult& r)
{
    // An unset isExact is written as null, apart from true and false. As the result is compared as
    // text, a changed member order or 240 in place of 240.0 counts as a difference.
    Json products = Json::array();
    for (const auto& p : r.products)
        products.push_back({{"product", p.product}, {"isExact", p.isExact ? Json(*p.isExact) : Json(nullptr)}});
    return QString::fromStdString(Json{{"message", toStd(r.message)}, {"products", products}}.dump());
}

// Safe rows that would win a better tier or are the only ones of a shape,
// and a key column seen first in a safe row ("KeyB" before "KeyA", which
// sort as equals).
std::vector<Json> catalogueWithSafeRows()
{
    // Rows 1, 4, 5 and 7 count as safe. Row 2 has the flag set to false, rows 3 and 6 lack it and
    // row 8 has the text "yes", so those four must remain when safe products are left out.
    return {
        row(1, "HSS 4X4X1/4 A500 20'", {{"Key1", "HSS SQ"}, {"Key2", "4X4X1/4"}, {"is_safe_product_code", true}}),
        row(2, "HSS 4X4X1/4 A500 40'", {{"Key1", "HSS SQ"}, {"Key2", "4X4X1/4"}, {"is_safe_product_code", false}}),
        row(3, "HSS 4X4X3/8 A500 20'", {{"Key1", "HSS SQ"}, {"Key2", "4X4X3/8"}}),
        row(4, "CHANNEL C6X8.2", {{"Key1", "CHANNEL"}, {"is_safe_product_code", true}}),
        row(5, "TUBE", {{"KeyB", "ZZZ"}, {"is_safe_product_code", true}}),
        row(6, "TUBE", {{"KeyA", "2X2"}, {"KeyB", "2X2X1/4"}}),
        row(7, "W8X10 A992 20'", {{"Key1", "W"}, {"Key2", "W8X10"}, {"is_safe_product_code", true}}),
        row(8, "W8X10 A992 20'", {{"Key1", "W"}, {"Key2", "W8X10"}, {"is_safe_product_code", "yes"}}),
    };
}

} // namespace

// Qt Test calls a slot once for each row added by the slot of the same name ending in _data. The
// type named in QFETCH has to be the one given to addColumn, and values are streamed in the order
// of the columns.
class TestProductSearcher : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The messages are part of what is checked because they tell which path gave the result: the
    // smart search over parsed descriptions, a stop after the shape filter, or the fallback over
    // key columns and order increments.
    void search_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("dims");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("products"); // ids, "~" marks a row that is not exact

        // Left null on purpose: opt() turns it into an absent criterion, where an empty text would
        // be searched for.
        const QString none;
        QTest::addRow("every shape word must be found in some key column")
            << "HSS SQ" << none << none << none << "Found 3 product(s) using smart search" << "1,2,3";
        QTest::addRow("shape words ignore case") << "hss rec" << none << none << none
                                                 << "Single product found after shape search" << "4";
        QTest::addRow("no row with the shape")
            << "CHANNEL" << none << none << none << "No products found matching shape" << "";
        // Values are compared as numbers, so 0.25 meets the 1/4 of rows 1 and 3. Row 2 has 3/8 and
        // row 4 has a 6 where the second 4 is needed.
        QTest::addRow("dimensions match their values, 1/4 equals 0.25")
            << "HSS" << none << "4 X 4 X 0.25" << none << "Found 2 product(s) using smart search" << "1,3";
        // The three square tubes each have two 4s and a wall the query does not name, so they
        // match as subsets and are marked inexact. Row 4, 6X4X1/4, has a single 4 and drops out.
        QTest::addRow("fewer query dimensions are a subset match")
            << "HSS" << none << "4 X 4" << none << "Found 3 product(s) using smart search" << "1~,2~,3~";
        QTest::addRow("a repeated value needs two partners")
            << "HSS REC" << none << "4 X 4" << none << "No products found matching dimensions: 4 X 4" << "";
        // The shape word W is also inside "2 ERW" of row 7, because words are sought anywhere in a
        // key text. It is the grade that removes the pipe here and leaves the two A992 beams.
        QTest::addRow("grade contains, ignoring case")
            << "W" << "a99" << none << none << "Found 2 product(s) using smart search" << "5,6";
        // Row 5 is 20 ft, exactly 240 in; row 6 is 252 in, 12 in away and so a tolerance match.
        // One exact match is enough to hide the tolerance tier.
        QTest::addRow("an exact length beats one within ten feet")
            << "W" << none << "8 X 10" << "240.0" << "Found 1 product(s) using smart search" << "5";
        // Row 3 is 40 ft, which is 480 in exactly. Row 1, at 240 in, divides 480 and would be a
        // tolerance match, so it is dropped in favour of row 3.
        QTest::addRow("a multiple of the length matches within tolerance only")
            << "HSS SQ" << none << "4 X 4 X 1/4" << "480" << "Found 1 product(s) using smart search" << "3";
        // The beams are 240 and 252 in long, 60 and 48 in from 300, so both are within ten feet
        // and neither is exact. The pipe passes the shape word W as well, but its random length
        // reaches no further than 288 in.
        QTest::addRow("only tolerance matches: the first non-empty tier is the second")
            << "W" << none << none << "300" << "Found 2 product(s) using smart search" << "5~,6~";
        QTest::addRow("SRL matches the random-length word exactly")
            << "PIPE" << none << none << "srl" << "Single product found after shape search" << "7";
        // "4 1/2 X 3" becomes "4-1/2 X 3" and is held against Key2. Row 8 has just those two
        // values; row 9 adds 1/4 and is a mere subset, which an exact row outranks.
        QTest::addRow("a mixed number is hyphenated and found in the key columns, the subset row drops")
            << "FLAT" << none << "4 1/2 X 3" << none << "Single product found after complete search" << "8";
        // Increments are in feet and the query in inches: row 9 gives 40 x 12 = 480, exact. Row 8
        // gives 240, of which 480 is a multiple, and loses as a tolerance match.
        QTest::addRow("fallback length filter compares the order increment")
            << "FLAT" << none << none << "480" << "Single product found after complete search" << "9";
        QTest::addRow("no dimension string anywhere")
            << "FLAT" << none << "9 X 9" << none << "No products found matching dimensions: 9 X 9" << "";
        // "HSS REC" leaves row 4 alone, but being the last row standing is not enough: it must
        // still pass the dimension test, and 6, 4 and 0.25 hold no 8.
        QTest::addRow("a single row that misses the dimensions is not an exact match")
            << "HSS REC" << none << "8 X 8" << none << "No products found matching dimensions: 8 X 8" << "";
        QTest::addRow("a single row that fits a subset is returned inexact")
            << "HSS REC" << none << "6 X 4" << none << "Single product found after shape search" << "4~";
    }
    // Builds a fresh searcher for each data row, so no case can depend on what an earlier search
    // did.
    void search()
    {
        QFETCH(QString, shape);
        QFETCH(QString, grade);
        QFETCH(QString, dims);
        QFETCH(QString, length);
        QFETCH(QString, message);
        QFETCH(QString, products);
        ProductSearcher searcher;
        searcher.init(catalogue());
        const SearchResult r = searcher.search({opt(shape), opt(grade), opt(dims), opt(length)});
        QCOMPARE(r.message, message);
        QCOMPARE(ids(r), products);
    }

    void fallbackMessages()
    {
        SearchResult r;
        // Both Key2 texts hold 4-1/2 and 3 plus a wall the query does not give. With no exact row
        // to outrank them, the two subsets stay and the message counts them.
        std::vector<Json> two{row(1, "FLAT BAR", {{"Key1", "FLAT"}, {"Key2", "4-1/2X3X1/4"}}),
                              row(2, "FLAT BAR", {{"Key1", "FLAT"}, {"Key2", "4-1/2X3X3/8"}})};
        ProductSearcher subset;
        subset.init(two);
        r = subset.search({QStringLiteral("FLAT"), std::nullopt, QStringLiteral("4 1/2 X 3"), std::nullopt});
        QCOMPARE(r.message, QStringLiteral("Multiple products found: 2"));
        QCOMPARE(ids(r), QStringLiteral("1~,2~"));

        // The same lone FLAT row is reached by three routes. With the shape by itself, the shape
        // message is given; once dimensions are asked for, the description has none to compare, so
        // the key column decides and the message names the hyphenated size.
        std::vector<Json> one{row(1, "FLAT BAR", {{"Key1", "FLAT"}, {"Key2", "4-1/2X3"}}), row(2, "HSS 2X2X1/4")};
        ProductSearcher single;
        single.init(one);
        r = single.search({QStringLiteral("FLAT"), std::nullopt, std::nullopt, std::nullopt});
        QCOMPARE(r.message, QStringLiteral("Single product found after shape search"));
        r = single.search({QStringLiteral("FLAT"), std::nullopt, QStringLiteral("4 1/2 X 3"), std::nullopt});
        QCOMPARE(r.message, QStringLiteral("Single product found after full dimension string search (4-1/2 X 3)"));
        // Without a shape both rows enter the dimension test, and the tube is left out by its own
        // size, 2X2X1/4.
        r = single.search({std::nullopt, std::nullopt, QStringLiteral("4 1/2 X 3"), std::nullopt});
        QCOMPARE(r.message, QStringLiteral("Single product found after full dimension string search (4-1/2 X 3)"));
        QCOMPARE(ids(r), QStringLiteral("1"));

        // With no rows the message depends on the criteria: an empty query ends at the filtering
        // message, while a shape already fails at the shape step.
        ProductSearcher empty;
        empty.init(std::make_shared<const ProductRows>());
        r = empty.search({});
        QCOMPARE(r.message, QStringLiteral("No products found after filtering"));
        QVERIFY(r.products.isEmpty());
        // A matcher never loaded, or loaded with no list, is one over no rows.
        QCOMPARE(resultText(ProductSearcher().search({})), resultText(r));
        // Loading a null list over an earlier load must leave a searcher that can be searched, not
        // one that reads through a null pointer.
        empty.init(nullptr);
        QCOMPARE(resultText(empty.search({QStringLiteral("W"), std::nullopt, std::nullopt, std::nullopt})),
                 QStringLiteral(R"({"message":"No products found matching shape","products":[]})"));
    }

    void aLoneRowMustFitTheFallbackGradeAndLength_data()
    {
        // The confidence column ties the exact mark to its effect: the same single row is worth
        // 100 when exact and 50 when it matches by tolerance.
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("products"); // "~" marks a row that is not exact
        QTest::addColumn<int>("confidence");
        const QString none;
        const QString complete = QStringLiteral("Single product found after complete search");
        const QString filtered = QStringLiteral("No products found after filtering");
        // Grade "a36" is found in Key2 ignoring case, and 20 ft is 240 in, so the row is exact on
        // both counts.
        QTest::addRow("the right grade and an exact increment") << "a36" << "240" << complete << "1" << 100;
        // 480 is twice the increment of 240, so the row is kept, but as an approximate length.
        QTest::addRow("a length within tolerance is not exact") << none << "480" << complete << "1~" << 50;
        QTest::addRow("the wrong grade finds nothing") << "A572" << none << filtered << "" << 0;
        // 600 is 360 in from the increment, past the ten feet allowed, and 600 / 240 = 2.5 is no
        // whole multiple. Being the sole FLAT row does not save it.
        QTest::addRow("the wrong length finds nothing") << none << "600" << filtered << "" << 0;
        QTest::addRow("the wrong length text finds nothing") << none << "DRL" << filtered << "" << 0;
    }
    void aLoneRowMustFitTheFallbackGradeAndLength()
    {
        QFETCH(QString, grade);
        QFETCH(QString, length);
        QFETCH(QString, message);
        QFETCH(QString, products);
        QFETCH(int, confidence);
        // The description gives no length and no grade, so the smart search
        // finds nothing and the fallback decides on the key columns and the
        // order increment (20 ft = 240 in).
        std::vector<Json> catalogueRows{
            row(1, "FLAT BAR", {{"Key1", "FLAT"}, {"Key2", "A36"}, {"order_increment_ft", 20}}),
            row(2, "HSS 2X2X1/4", {{"Key1", "HSS SQ"}}),
        };
        ProductSearcher searcher;
        searcher.init(catalogueRows);
        const SearchResult r = searcher.search({QStringLiteral("FLAT"), opt(grade), std::nullopt, opt(length)});
        QCOMPARE(r.message, message);
        QCOMPARE(ids(r), products);
        QCOMPARE(calculateConfidence(r.products), confidence);
    }

    void lengthComparisons_data()
    {
        // The two answers exclude each other in these cases: an exact pair gives false for
        // tolerance. Code that wants any match has to ask both questions, the exact one first.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("product"); // JSON text
        QTest::addColumn<bool>("exact");
        QTest::addColumn<bool>("tolerance");
        // Lengths are in inches and compared by value, so the decimal form of the query makes no
        // difference.
        QTest::addRow("240.0 is 240") << "240.0" << "240" << true << false;
        QTest::addRow("within a thousandth") << "240" << "240.0005" << true << false;
        QTest::addRow("21 feet are within ten feet") << "240.0" << "252" << false << true;
        // Ten feet are 120 in and the limit is inclusive: 360 - 240 = 120 matches, 361 does not.
        QTest::addRow("360 is exactly ten feet away") << "240.0" << "360" << false << true;
        QTest::addRow("361 is too far") << "240.0" << "361" << false << false;
        // 480 is 240 in away, past the ten feet, and matches because it is 2 x 240. The rule holds
        // both ways round, as the case of 720 against 240 shows.
        QTest::addRow("480 is a multiple") << "240.0" << "480" << false << true;
        QTest::addRow("720 is a multiple though far away") << "240" << "720.0" << false << true;
        QTest::addRow("the query a multiple of the product") << "720" << "240" << false << true;
        // Zero is 0 x 240, so an unguarded multiple test would let a zero length match everything.
        // It is left to match by closeness alone, and 240 is too far.
        QTest::addRow("a zero query matches no far length") << "0" << "240" << false << false;
        QTest::addRow("a zero product is no multiple of anything") << "480" << "0" << false << false;
        // The product side is parsed as JSON, so a word needs its inner quotes to arrive as a text
        // value and a bare 240 arrives as a number.
        QTest::addRow("SRL equals srl") << "SRL" << "\"srl\"" << true << false;
        QTest::addRow("SRL spans 240 inches") << "SRL" << "240" << false << true;
        QTest::addRow("SRL bounds are inclusive") << "SRL" << "288" << false << true;
        QTest::addRow("SRL stops at 288") << "SRL" << "289" << false << false;
        QTest::addRow("SRL is not DRL") << "SRL" << "\"DRL\"" << false << false;
        QTest::addRow("a number query against DRL") << "480" << "\"DRL\"" << false << true;
        QTest::addRow("an unknown word") << "XRL" << "240" << false << false;
        QTest::addRow("a numeric text product counts as a number") << "240" << "\"240\"" << true << false;
    }
    void lengthComparisons()
    {
        QFETCH(QString, query);
        QFETCH(QString, product);
        QFETCH(bool, exact);
        QFETCH(bool, tolerance);
        // Parsing keeps the kinds apart that a catalogue can hold: 240 is an integer, 252.5 would
        // be a floating number and "srl" a text.
        const Json p = Json::parse(toStd(product));
        QCOMPARE(ProductSearcher::lengthsMatchExact(query, p), exact);
        QCOMPARE(ProductSearcher::lengthsMatchTolerance(query, p), tolerance);
    }

    void zeroQueryLengthDoesNotMatchEveryLength()
    {
        ProductSearcher s;
        s.init(catalogue());
        // The shape word is found in Key2 of rows 5 and 6. Neither row has an order_increment_ft,
        // so the fallback has no increment to hold against the 0.
        const SearchResult r = s.search({QStringLiteral("W8X10"), std::nullopt, std::nullopt, QStringLiteral("0")});
        // No parsed length is within ten feet of 0, so the smart search fails
        // and the fallback leaves both beams.
        QCOMPARE(r.message, QStringLiteral("Multiple products found: 2"));
    }

    void dimensionNumbers_data()
    {
        // The numbers come back in the order of the parts, and a part that does not read is
        // skipped without spoiling its neighbours. Callers therefore cannot map a position in the
        // list back to a part of the text.
        QTest::addColumn<QString>("dims");
        QTest::addColumn<QString>("numbers");
        QTest::addRow("fractions and decimals") << "4 X 4 X 1/4" << "4,4,0.25";
        QTest::addRow("a lower-case x splits too") << "4x6x0.5" << "4,6,0.5";
        QTest::addRow("a hyphenated mixed number") << "1-1/2 X 3" << "1.5,3";
        QTest::addRow("a blank mixed number") << "1 1/2 X 3" << "1.5,3";
        // The part before the dash is added to the blank mixed number after it: 2 + 1 1/2 = 3.5.
        QTest::addRow("a blank mixed number after a dash") << "2-1 1/2 X 3" << "3.5,3";
        QTest::addRow("two dashes do not read") << "1-1-1/2 X 3" << "3";
        QTest::addRow("two slashes do not read") << "1/2/4 X 3" << "3";
        QTest::addRow("a dash with nothing before it") << "-1/2 X 3" << "3";
        // A positive number over zero reads as infinity and is kept, also within 2-1/0. 0/0 is not
        // a number and is skipped, so four parts give three values.
        QTest::addRow("a zero denominator") << "1/0 X 2-1/0 X 0/0 X 2" << "inf,inf,2";
        QTest::addRow("leading letters are dropped") << "W8 X 10" << "8,10";
        QTest::addRow("zero and unreadable parts are skipped") << "0 X A X 4/" << "";
        QTest::addRow("a gauge is unreadable here") << "16GA X 48" << "48";
        QTest::addRow("wide blanks around the X") << QStringLiteral("4\u00A0X\u20034 x\u3000 1/2") << "4,4,0.5";
        QTest::addRow("a doubled X leaves an empty part") << "4 XX 6" << "4,6";
        // The É in front is outside ASCII, so it is not stripped and the whole first part fails to
        // read; plain "W8" would have given 8.
        QTest::addRow("only ASCII letters are dropped") << QStringLiteral("\u00C9W8 X 10") << "10";
        // A lone surrogate makes the text invalid UTF-16. The split then leaves it in one piece,
        // which is no number, so the list is empty.
        QTest::addRow("text that is not UTF-16 is not split") << QStringLiteral("4 X 4") + QChar(0xD800) << "";
    }
    void dimensionNumbers()
    {
        QFETCH(QString, dims);
        QFETCH(QString, numbers);
        QStringList out;
        for (double v : ProductSearcher::parseDimensionsToNumbers(dims))
            out << QString::number(v);
        QCOMPARE(out.join(u','), numbers);
    }

    void preprocessDimensions_data()
    {
        // This step joins whole numbers to their fractions by a hyphen, the form in which key
        // columns such as "4-1/2X3" write them. The rest of the text, blanks around the X
        // included, comes back as it was.
        QTest::addColumn<QString>("dims");
        QTest::addColumn<QString>("expected");
        QTest::addRow("a blank mixed number is hyphenated") << "1 1/2 X 3" << "1-1/2 X 3";
        QTest::addRow("every one, after any blank run") << "4  1/2 X 2\t3/4" << "4-1/2 X 2-3/4";
        // The blank is replaced only before a complete fraction. "4 4" has no slash and "4 1/" no
        // denominator, so both stay as they are.
        QTest::addRow("blank-separated numbers without a slash stay") << "4 4 X 1" << "4 4 X 1";
        QTest::addRow("a lone fraction stays") << "X 1/2" << "X 1/2";
        QTest::addRow("a slash without a denominator stays") << "4 1/ X 2" << "4 1/ X 2";
    }
    void preprocessDimensions()
    {
        QFETCH(QString, dims);
        QFETCH(QString, expected);
        const std::optional<QString> out = ProductSearcher::preprocessDimensions(dims);
        // The result is optional, so it is checked before it is read.
        QVERIFY(out);
        QCOMPARE(*out, expected);
    }

    void dimensionsMatch_data()
    {
        // `matches` says that the query's parts are found in the product; `subset` says, for a
        // match, that the product has more parts than the query. A pair that does not match is
        // never reported as a subset here.
        QTest::addColumn<QString>("query");
        QTest::addColumn<QString>("product");
        QTest::addColumn<bool>("matches");
        QTest::addColumn<bool>("subset");
        QTest::addRow("same values") << "4 X 4 X 1/4" << "4X4X0.25" << true << false;
        // 3/16 is 0.1875, which is 0.0005 from the catalogue's rounded 0.188.
        QTest::addRow("within 0.01") << "3/16" << "0.188" << true << false;
        QTest::addRow("a subset") << "4 X 4" << "4 X 4 X 1/4" << true << true;
        // Equal query values are counted: two 4s need two 4s in the product, and 4 X 6 X 1/4 has
        // one.
        QTest::addRow("repeated values need repeated partners") << "4 X 4" << "4 X 6 X 1/4" << false << false;
        // The count is kept per query value, not per product value: 4 and 4.005 differ, so each
        // asks for one partner and the product's single 4 serves both. Both sides have two values,
        // so it is not a subset.
        QTest::addRow("one product value serves distinct close queries") << "4 X 4.005" << "4 X 6" << true << false;
        // "STD" gives no number, so both sides are compared as texts ignoring case, even though
        // the product also has a 2. That extra part makes it a subset.
        QTest::addRow("texts are compared when a side has no number") << "STD" << "std x 2" << true << true;
        QTest::addRow("a text part missing") << "STD" << "XS" << false << false;
        QTest::addRow("parts are split at wide blanks and trimmed")
            << QStringLiteral("STD\u00A0X\u0085SCH") << "std x sch" << true << false;
        // The doubled X leaves an empty text between STD and SCH. In a text comparison it counts
        // as a part, unlike in the number list where empty parts vanish.
        QTest::addRow("an empty part must be matched by one")
            << "STD XX SCH" << "std x sch" << false << false;
        QTest::addRow("an empty part on both sides") << "STD XX SCH" << "std x x sch" << true << false;
        // Neither text can be split, so each is one whole part and the two wholes differ, although
        // their words would agree if they were split.
        QTest::addRow("text that is not UTF-16 is one part")
            << QStringLiteral("STD X ") + QChar(0xD800) << QChar(0xD800) + QStringLiteral(" x std") << false << false;
    }
    void dimensionsMatch()
    {
        QFETCH(QString, query);
        QFETCH(QString, product);
        QFETCH(bool, matches);
        QFETCH(bool, subset);
        const auto m = ProductSearcher::dimensionsMatch(query, product);
        QCOMPARE(m.matches, matches);
        QCOMPARE(m.subset, subset);
    }

    void prioritizeResultsKeepsTheFirstNonEmptyTier()
    {
        const Json exact = {{"id", 1}};
        const Json subset = {{"id", 2}, {"dim_subset", true}};
        const Json approx = {{"id", 3}, {"length_match_approx", true}};
        const Json both = {{"id", 4}, {"dim_subset", true}, {"length_match_approx", true}};
        // A mark counts only when it is the JSON value true. false and the number 1 leave this row
        // in the best tier.
        const Json falseMarks = {{"id", 5}, {"dim_subset", false}, {"length_match_approx", 1}};
        auto idsOf = [](const std::vector<Json>& rows) {
            QStringList out;
            for (const auto& r : rows)
                out << QString::number(r["id"].get<int>());
            return out.join(u',');
        };
        // The tiers are no mark, one mark of either kind, then both marks. The first tier with a
        // row in it is returned alone.
        QCOMPARE(idsOf(ProductSearcher::prioritizeResults({both, subset, exact, approx, falseMarks})), QStringLiteral("1,5"));
        // Within a tier the input order is kept: approx was given before subset, hence 3 before 2,
        // and the two kinds of mark rank the same.
        QCOMPARE(idsOf(ProductSearcher::prioritizeResults({both, approx, subset})), QStringLiteral("3,2"));
        QCOMPARE(idsOf(ProductSearcher::prioritizeResults({both})), QStringLiteral("4"));
        QVERIFY(ProductSearcher::prioritizeResults({}).empty());
    }

    void loadingParsesEveryRow()
    {
        // The rows differ in how many lines their descriptions have and how many of those the
        // parser uses. originalText is made of the lines used, joined by blanks, so the trailing
        // NOTE of the first row is not in it.
        ProductSearcher s;
        s.init({row(1, "HSS 4X4X1/4\n20'\nA500\nNOTE"), row(2, "HSS 4X4X1/4\n240-0\nA\nB\nC"),
                row(3, "HSS 4X4X1/4\n20'\nNOTE"), row(4, "HSS\n4X4X1/4\n20'\nA\nB\n30'"), row(5, ""),
                row(6, "HSS 4X4X1/4 240-0")});
        // The whole dump is compared to fix the member names, their order and the floating 240.0
        // that 20' gives (20 x 12). The shape is refined to "HSS SQ" from a description that says
        // just HSS.
        QCOMPARE(QString::fromStdString(s.parsedSteel(0).dump()),
                 QStringLiteral(R"({"originalText":"HSS 4X4X1/4 20' A500","shape":"HSS SQ","dims":"4 X 4 X 1/4","grade":"A500","length":240.0,"lineCount":4,"linesUsed":3})"));
        QCOMPARE(s.parsedSteel(1)["linesUsed"].get<int>(), 4);
        QCOMPARE(s.parsedSteel(1)["lineCount"].get<int>(), 5);
        QCOMPARE(s.parsedSteel(2)["linesUsed"].get<int>(), 3);
        QCOMPARE(s.parsedSteel(3)["linesUsed"].get<int>(), 6);
        // An empty description gives null, not an object with empty members. A description that is
        // not text gives an object with an error instead.
        QVERIFY(s.parsedSteel(4).is_null());
        // An integer length stays an integer in the map.
        QVERIFY(s.parsedSteel(5)["length"].is_number_integer());
        QCOMPARE(s.parsedSteel(5)["length"].get<int>(), 288);
    }

    void repeatedDescriptionsAndKeysLoadAsEachRowOnItsOwn()
    {
        // Loading parses a repeated description once and indexes a repeated key
        // text once; every row must still end up as if it had been loaded alone.
        const std::vector<Json> rows{
            row(1, "HSS 4X4X1/4 20'", {{"Key1", "HSS SQ"}, {"Key2", "4X4X1/4"}}),
            row(2, "HSS 4X4X1/4 20'", {{"Key1", "hss sq"}, {"Key2", "4X4X1/4"}}),
            row(3, "HSS 4X4X1/4\n20'", {{"Key1", "HSS SQ"}, {"Key2", 12.5}}),
            row(4, "HSS 4X4X1/4 20'", {{"Key1", "HSS SQ"}, {"Key2", "12.5"}}),
            row(5, "W8X10", {{"Key1", "W"}, {"Key2", "W8X10"}, {"Key3", "w8x10"}}),
            row(6, "", {{"Key1", "W"}}),
        };
        ProductSearcher s;
        s.init(rows);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // A searcher with a single row has nothing to share with another row, so its parse is
            // the reference for the shared load.
            ProductSearcher alone;
            alone.init({rows[i]});
            QCOMPARE(QString::fromStdString(s.parsedSteel(i).dump()), QString::fromStdString(alone.parsedSteel(0).dump()));
            QCOMPARE(QString::fromStdString(s.parsedSteel(i).dump()),
                     QString::fromStdString(ProductSearcher::parseDescription(ProductRows{rows[i]}[0]).dump()));
        }
        // Row 2 has the same words as its neighbours but a line break for a blank. It must not be
        // given their parse, whose lineCount would be 1.
        QCOMPARE(s.parsedSteel(2)["lineCount"].get<int>(), 2);
        // The number 12.5 and the text "12.5" give the same key text, so one lookup returns both
        // rows. Returned values are positions counted from 0.
        QCOMPARE(s.rowsContaining(QStringLiteral("12.5")), (std::vector<int>{2, 3}));
        QCOMPARE(s.rowsContaining(QStringLiteral("hss sq")), (std::vector<int>{0, 1, 2, 3}));
        // Key2 and Key3 of this row both hold the word, in different case. The row is still listed
        // once.
        QCOMPARE(s.rowsContaining(QStringLiteral("w8x10")), (std::vector<int>{4}));
        const SearchResult r = s.search({QStringLiteral("HSS"), std::nullopt, QStringLiteral("4 X 4 X 1/4"), std::nullopt});
        QCOMPARE(r.products.size(), 4);
    }


    void textsOnTheSameRowsShareOneListOnlyWhenTheirRowsAgree()
    {
        // "alpha" and "gamma" sit on rows 1, 5 and 6; "beta" on rows 2, 3 and
        // 7, which have the same count, sum (12) and sum of squares (62) as
        // alpha's. Each text must still give its own rows, alone and as a
        // shape word.
        std::vector<Json> rows;
        // Product_ID equals the row position here, so ids from a search can be compared directly
        // with positions from the index.
        for (int r = 0; r < 8; ++r) {
            Json cells = Json::object();
            cells["Product_ID"] = r;
            cells["Key1"] = r == 1 || r == 5 || r == 6 ? "alpha" : r == 2 || r == 3 || r == 7 ? "beta" : "delta";
            if (r == 1 || r == 5 || r == 6)
                cells["Key2"] = "gamma";
            rows.push_back(std::move(cells));
        }
        ProductSearcher s;
        s.init(rows);
        // The short words lie inside several texts and need their lists merged: "ta" is in beta
        // and delta, giving 0, 2, 3, 4 and 7, while "m" is in gamma alone. The merged list has to
        // be ascending and free of repeats.
        const std::vector<std::pair<QString, std::vector<int>>> cases{
            {"alpha", {1, 5, 6}}, {"gamma", {1, 5, 6}}, {"beta", {2, 3, 7}}, {"delta", {0, 4}},
            {"a", {0, 1, 2, 3, 4, 5, 6, 7}}, {"ta", {0, 2, 3, 4, 7}}, {"m", {1, 5, 6}},
        };
        for (const auto& [word, expected] : cases) {
            QCOMPARE(s.rowsContaining(word), expected);
            QCOMPARE(ProductSearcher::searchContains(s.rows(), word, s.keyFields()), expected);
            std::vector<int> found;
            // Doubling the word sends the search through the step that narrows by a further word.
            // The same word twice must not change the rows.
            for (const auto& p : s.search({word + u' ' + word, std::nullopt, std::nullopt, std::nullopt}).products)
                found.push_back(p.product["Product_ID"].get<int>());
            QCOMPARE(found, expected);
        }
    }
    void textsOnFewAndOnManyRowsGiveTheScansRows()
    {
        // Over 100 rows a text on four rows or more is also marked as bits, a
        // text on fewer row by row; words and shapes hitting both kinds, and
        // rows on either side of a 64-row word, give what the scan gives.
        std::vector<Json> rows;
        // Odd rows are "hss sq" and even ones "hss rec". Rows 63 and 64 get rare texts on purpose,
        // being the last bit of one 64-bit word and the first of the next.
        for (int r = 0; r < 100; ++r) {
            Json cells = Json::object();
            cells["Product_ID"] = r;
            cells["Key1"] = r % 2 ? "hss sq" : "hss rec";
            cells["Key2"] = r == 7 ? "4x4 hss" : r == 3 || r == 64 ? "sq 6x6" : r == 63 ? "rec 8x8" : "plain";
            rows.push_back(std::move(cells));
        }
        ProductSearcher s;
        s.init(rows);
        for (const char* word : {"hss", "sq", "rec", "4x4", "6x6", "x", "plain", "8x8"})
            QCOMPARE(s.rowsContaining(word), ProductSearcher::searchContains(s.rows(), word, s.keyFields()));
        // REC with X shows the two kinds meeting: "rec" is on the even rows and on row 63, "x" on
        // 3, 7, 63 and 64, so rows 63 and 64 remain.
        const std::vector<std::pair<QString, QString>> shapes{{"HSS", "4X4"}, {"SQ", "6X6"},   {"REC", "X"},
                                                              {"SQ", "HSS"}, {"PLAIN", "REC"}, {"8X8", "SQ"}};
        for (const auto& [first, second] : shapes) {
            std::vector<int> expected;
            // The expected rows are those in both scans, taken in the order of the second scan,
            // which is ascending. The search has to return them in that order as well.
            const std::vector<int> hitsFirst = ProductSearcher::searchContains(s.rows(), first, s.keyFields());
            for (int r : ProductSearcher::searchContains(s.rows(), second, s.keyFields()))
                if (std::find(hitsFirst.begin(), hitsFirst.end(), r) != hitsFirst.end())
                    expected.push_back(r);
            std::vector<int> found;
            for (const auto& p : s.search({first + u' ' + second, std::nullopt, std::nullopt, std::nullopt}).products)
                found.push_back(p.product["Product_ID"].get<int>());
            QCOMPARE(found, expected);
        }
    }

    void aLargeCatalogueLoadsEachRowWithItsOwnDescription()
    {
        // Enough distinct descriptions to be parsed on several threads, with
        // repeats of earlier ones, rows without one and descriptions that
        // are not text between them.
        const std::array<std::pair<const char*, QString>, 4> shapes{{
            {"HSS", QStringLiteral("HSS %1X%2X1/4 A500 GR. B %3'")},
            {"W", QStringLiteral("W%1X%2 A992 %3'")},
            {"ANGLE", QStringLiteral("L%1X%2X3/8 A36 %3'")},
            {"PLATE", QStringLiteral("PLATE 1/2 X %1 X %2 A572 GR 50 %3'")},
        }};
        std::vector<Json> rows;
        for (int i = 0; i < 1500; ++i) {
            const int id = i + 1;
            // The index modulo 4 picks the shape, so the four forms take turns and neighbouring
            // rows seldom share one.
            const auto& [key, form] = shapes[std::size_t(i % 4)];
            if (i % 97 == 13) {
                // Every 97th row from 13 on has no text to parse: i = 13 is odd and gets the
                // number 13, i = 110 is even and gets null. The value replaces the empty
                // description that row() wrote first.
                rows.push_back(row(id, "", {{"UI_Description", i % 2 ? Json(i) : Json(nullptr)}, {"Key1", key}}));
            } else if (i % 5 == 4) {
                // A full copy of an earlier row, taken before its id is changed so that the
                // earlier row keeps its own. At i = 4 it repeats row 2, whose description was
                // parsed long before by position.
                Json repeat = rows[std::size_t(i / 2)];
                repeat["Product_ID"] = id;
                rows.push_back(repeat);
            } else {
                // Key columns as catalogues carry them: the shape's words and the size.
                const QString text = form.arg(2 + i % 11).arg(2 + (i / 11) % 31).arg(10 + i % 3 * 10);
                // The key columns take the parser's own shape and size. The searches below ask for
                // the parsed shape, and each of its words, such as SQ, has to be in a key column
                // for the row to be found.
                const ParsedSteel parsed = parseSteel(text);
                // The temporary std::string lives until the call to row() ends, and row() copies
                // the text into the Json, so the pointer is not used after that.
                rows.push_back(row(id, text.toStdString().c_str(),
                                   {{"Key1", parsed.shape ? toStd(*parsed.shape) : std::string(key)},
                                    {"Key2", parsed.dims ? toStd(*parsed.dims) : std::string()}}));
            }
        }
        ProductSearcher loaded;
        loaded.init(rows);
        const ProductRows asRead(rows);
        for (std::size_t r = 0; r < rows.size(); ++r)
            QCOMPARE(QString::fromStdString(loaded.parsedSteel(r).dump()),
                     QString::fromStdString(ProductSearcher::parseDescription(asRead[r]).dump()));

        // Loaded on one thread, it answers every search the same; the queries
        // are rows' own parses, late rows among them.
        QThreadPool* pool = QThreadPool::globalInstance();
        // The global pool is shared with whatever else runs in the process. Its thread count is
        // put back before the next check, because a failing QCOMPARE or QVERIFY2 returns from the
        // slot at once and would leave the pool at one thread.
        const int threads = pool->maxThreadCount();
        pool->setMaxThreadCount(1);
        ProductSearcher serial;
        serial.init(rows);
        pool->setMaxThreadCount(threads);
        // The first four cover one row of each shape, the others lie further in. A row listed here
        // must have a text description, as get<std::string>() throws on a number or null;
        // positions where i % 97 is 13 are therefore unsuitable.
        for (const std::size_t r : {std::size_t(0), std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(642),
                                    std::size_t(885), std::size_t(1400), std::size_t(1497)}) {
            const ParsedSteel p = parseSteel(QString::fromStdString(rows[r]["UI_Description"].get<std::string>()));
            const SearchCriteria query{p.shape, p.grade, p.dims, lengthText(p.length)};
            const SearchResult fromLoaded = loaded.search(query);
            // Two empty results would also compare equal, so the search is first required to find
            // something.
            QVERIFY2(!fromLoaded.products.isEmpty(), qPrintable(QString::number(r)));
            QCOMPARE(resultText(fromLoaded), resultText(serial.search(query)));
        }
    }

    void loadingKeepsEveryMemberOfARow()
    {
        // Every member in its place, the parsed result last or in the place
        // of a stale one; the shared rows themselves stay as given.
        const std::vector<Json> given{row(1, "W8X10 20'", {{"Key1", "W"}, {"Key2", "W8X10"}, {"order_increment_ft", 20}}),
                                      row(2, "", {{"Key1", "W"}}),
                                      row(3, "W8X10", {{"parsedSteel", "stale"}, {"Key1", "W"}})};
        const auto rows = std::make_shared<const ProductRows>(given);
        ProductSearcher s;
        s.init(rows);
        for (std::size_t i = 0; i < given.size(); ++i) {
            Json expected = given[i];
            // Assigning by name does in the expected row what loading has to do: an existing
            // member keeps its place, a new one goes to the end.
            expected["parsedSteel"] = s.parsedSteel(i);
            QCOMPARE(QString::fromStdString(s.product(i).dump()), QString::fromStdString(expected.dump()));
            QCOMPARE(QString::fromStdString((*rows)[i].toJson().dump()), QString::fromStdString(given[i].dump()));
        }
        QCOMPARE(s.parsedSteel(0)["dims"].get<std::string>(), std::string("8 X 10"));
        QVERIFY(s.parsedSteel(1).is_null());
        QVERIFY(s.parsedSteel(2).is_object());
        // The same address shows that the searcher shares the list it was given instead of holding
        // a copy. product() therefore has to build its row with the parse added, as the list
        // itself is const.
        QCOMPARE(&s.rows(), rows.get());
    }

    void aDescriptionThatIsNotTextIsRecordedAsAFailure()
    {
        ProductSearcher s;
        // The 42 in the column list replaces the "x", since row() writes columns last.
        s.init({row(1, "x", {{"UI_Description", 42}, {"Key1", "HSS"}})});
        const Json parsed = s.parsedSteel(0);
        QVERIFY(parsed["shape"].is_null());
        // The failure stays with its row: loading goes on, and the parse is an object with a null
        // shape and an error text.
        QVERIFY(parsed["error"].is_string());
        QCOMPARE(parsed["lineCount"].get<int>(), 0);
        // The row can still be found by its key columns.
        QCOMPARE(s.search({QStringLiteral("HSS"), std::nullopt, std::nullopt, std::nullopt}).products.size(), 1);
    }

    void descriptionsThatParseAlikeKeepTheirOwnText()
    {
        // Descriptions whose parses differ only in their text or in the kind
        // of their length (288.0 against 288), with texts beyond ASCII (and
        // bytes that are not UTF-8) between plain ones: each row reads as
        // the same row loaded alone, on one thread and over the pool.
        const std::vector<const char*> descriptions{
            "HSS 4X4X1/4 24'",    " HSS 4X4X1/4 24' ", "HSS 4X4X1/4\n24'",      "HSS 4X4X1/4 240-0",
            "HSS 4X4X1/4 24'\xc2\xa0", "HSS 4X4X1/4 24'",  "W8X10 20' caf\xc3\xa9", "W8X10 20'",
            "w8x10 20'",          "\xff W8X10 20'",     "W8X10 20'\n\n\n",      "W8X10 20'",
            "W8X10 20'\t",
        };
        std::vector<Json> rows;
        for (std::size_t i = 0; i < descriptions.size(); ++i)
            rows.push_back(row(int(i) + 1, descriptions[i], {{"Key1", "HSS"}}));
        const ProductRows asRead(rows);
        QThreadPool* pool = QThreadPool::globalInstance();
        const int threads = pool->maxThreadCount();
        // The pool size is put back right after the load, ahead of the checks, so a failing one
        // cannot leave it changed for later tests.
        for (const int poolThreads : {1, threads}) {
            pool->setMaxThreadCount(poolThreads);
            ProductSearcher s;
            s.init(rows);
            pool->setMaxThreadCount(threads);
            for (std::size_t i = 0; i < rows.size(); ++i) {
                ProductSearcher alone;
                alone.init({rows[i]});
                const QString text = QString::fromStdString(s.parsedSteel(i).dump());
                QCOMPARE(text, QString::fromStdString(alone.parsedSteel(0).dump()));
                QCOMPARE(text, QString::fromStdString(ProductSearcher::parseDescription(asRead[i]).dump()));
            }
            // 24' gives the floating 288.0 and "240-0" the integer 288. They are equal as numbers,
            // so a comparison by value would miss a mix-up between the two rows.
            QVERIFY(s.parsedSteel(0)["length"].is_number_float());
            QVERIFY(s.parsedSteel(3)["length"].is_number_integer());
            QCOMPARE(s.parsedSteel(1)["originalText"].get<std::string>(), std::string("HSS 4X4X1/4 24'"));
            QCOMPARE(s.parsedSteel(4)["originalText"].get<std::string>(), std::string("HSS 4X4X1/4 24'"));
            QCOMPARE(s.parsedSteel(2)["lineCount"].get<int>(), 2);
            QCOMPARE(s.parsedSteel(6)["originalText"].get<std::string>(), std::string("W8X10 20' caf\xc3\xa9"));
            // The three line breaks at the end make four lines, the empty ones counted, although
            // the joined text is the same as that of a one-line row.
            QCOMPARE(s.parsedSteel(10)["lineCount"].get<int>(), 4);
            // The text as parsed: lines joined, blanks trimmed, bytes that
            // are not UTF-8 read as replacement characters.
            QCOMPARE(s.parsedSteel(2)["originalText"].get<std::string>(), std::string("HSS 4X4X1/4 24'"));
            QCOMPARE(s.parsedSteel(9)["originalText"].get<std::string>(), std::string("\xef\xbf\xbd W8X10 20'"));
            QCOMPARE(s.parsedSteel(12)["originalText"].get<std::string>(), std::string("W8X10 20'"));
        }
    }

    void keyFieldsAreSortedByTheirNumber()
    {
        // Lower-case "key3" and "Other" are not key columns. KeyA has no number and sorts as 0,
        // and Key10 comes after Key2 because numbers are compared, not letters.
        const std::vector<Json> rows{{{"Key10", 1}, {"Key2", 1}, {"Other", 1}}, {{"KeyA", 1}, {"Key1", 1}, {"key3", 1}}};
        QCOMPARE(ProductSearcher::detectKeyFields(ProductRows(rows)), (QStringList{"KeyA", "Key1", "Key2", "Key10"}));
        ProductSearcher s;
        s.init(rows);
        QCOMPARE(s.keyFields(), (QStringList{"KeyA", "Key1", "Key2", "Key10"}));
    }

    void keyNamesGivingOneTextAreListedOnce_data()
    {
        QTest::addColumn<int>("others");
        // The same rule is checked with a short and a long list of names, so it cannot hold merely
        // for small rows.
        QTest::addRow("a few names") << 2;
        QTest::addRow("many names") << 40;
    }
    void keyNamesGivingOneTextAreListedOnce()
    {
        // Two names that are not UTF-8 read as the same text.
        QFETCH(int, others);
        Json first = Json::object();
        // The length is passed so that the string holds exactly these five bytes. The last byte
        // differs between the two names, 0xff and 0xfe, and both read as U+FFFD.
        first[std::string("Key7\xff", 5)] = "a";
        Json second = Json::object();
        second[std::string("Key7\xfe", 5)] = "b";
        // The merged name comes first: what follows "Key" in it is no whole number, so it sorts as
        // 0, ahead of 100 and up.
        QStringList expected{QStringLiteral("Key7") + QChar(0xFFFD)};
        for (int k = 0; k < others; ++k) {
            second["Key" + std::to_string(100 + k)] = "c";
            expected << QStringLiteral("Key%1").arg(100 + k);
        }
        const std::vector<Json> rows{first, second};
        QCOMPARE(ProductSearcher::detectKeyFields(ProductRows(rows)), expected);
        ProductSearcher s;
        s.init(rows);
        QCOMPARE(s.keyFields(), expected);
    }

    void aNameSpelledBothWaysIsOneColumnForTheViewToo()
    {
        // "Key7" with a byte that is not UTF-8, on a safe row, and "Key7"
        // with U+FFFD spelled in UTF-8, which gives the same text.
        Json safe = Json::object();
        safe[std::string("Key7\xff", 5)] = "a";
        safe["is_safe_product_code"] = true;
        Json other = Json::object();
        // The three bytes ef bf bd are U+FFFD itself, so this name is valid UTF-8 and 7 bytes
        // long, while the safe row's name of 5 bytes only turns into the same text when read.
        other[std::string("Key7\xef\xbf\xbd", 7)] = "4 X 4";
        other["Key1"] = "FLAT";
        const std::vector<Json> rows{safe, other};
        ProductSearcher full;
        full.init(rows);
        ProductSearcher filtered;
        filtered.init(std::vector<Json>{other});
        // ("7" and U+FFFD is no number: the column sorts as 0.)
        const QStringList expected{QStringLiteral("Key7") + QChar(0xFFFD), QStringLiteral("Key1")};
        QCOMPARE(full.keyFields(), expected);
        const ProductSearcher view = full.withoutSafeProducts();
        // The column was first met on a row the view leaves out. The view must still keep it,
        // because the remaining row has it as well, and its size 4 X 4 can be found nowhere else.
        QCOMPARE(view.keyFields(), filtered.keyFields());
        const SearchCriteria criteria{QStringLiteral("FLAT"), std::nullopt, QStringLiteral("4 X 4"), std::nullopt};
        QCOMPARE(resultText(view.search(criteria)), resultText(filtered.search(criteria)));
        QCOMPARE(view.search(criteria).products.size(), 1);
    }

    void searchesDoNotMarkTheCatalogue()
    {
        ProductSearcher s;
        s.init(catalogue());
        const SearchResult r = s.search({QStringLiteral("HSS"), std::nullopt, QStringLiteral("4 X 4"), std::nullopt});
        // 4 X 4 is a subset of the tube's 4 X 4 X 1/4, so the returned product carries both marks.
        // They belong to this query alone.
        QVERIFY(r.products.first()["dim_subset"] == Json(true));
        QVERIFY(r.products.first()["exact_match"] == Json(false));
        // Had a search written its marks into the shared rows, a later query would see them and
        // prioritizeResults would put the row in the wrong tier.
        for (std::size_t i = 0; i < s.rows().size(); ++i) {
            QVERIFY(!s.product(i).contains("dim_subset"));
            QVERIFY(!s.product(i).contains("exact_match"));
        }
        const SearchResult again = s.search({QStringLiteral("HSS"), std::nullopt, QStringLiteral("4 X 4"), std::nullopt});
        QVERIFY(again.products.first().product == r.products.first().product);
    }

    void indexedShapeFilterEqualsTheScan()
    {
        std::vector<Json> rows = catalogue();
        // Key values of other kinds: a null has no text to be found, 12.5 and true are looked up
        // by their written form. The word list below asks for "12.5" and "true" to check it.
        rows.push_back({{"Key1", nullptr}, {"Key2", 12.5}, {"Key3", true}, {"UI_Description", "PLATE 1/2 X 48"}});
        rows.push_back({{"Key1", "ÄRGER hss"}, {"Key4", "SQ"}});
        rows.push_back({{"Other", "HSS"}});
        // A key text holding U+0000 (the index keeps its texts apart with it).
        rows.push_back({{"Key2", std::string("pipe\0hss x", 10)}});
        // A key column whose name is not UTF-8: listed, but read under the
        // name its text gives back, which no row has.
        rows.push_back({{std::string("Key7\xff", 5), "hss odd name"}, {"Key1", "odd"}});
        ProductSearcher s;
        s.init(rows);
        QCOMPARE(s.keyFields(), ProductSearcher::detectKeyFields(s.rows()));
        // Beside ordinary words the list has an empty one, a blank, words that are in no row and a
        // letter outside ASCII in both cases. What each should give is not spelt out: index and
        // scan must agree.
        QStringList words{"hss", "HSS", "sq", "s", "", "4x4", "4X4X1/4", "x", "12.5", "true", "är", "ÄR",
                          "w8x10", "a992", "flat", "4-1/2", "zzz", " ", "2 erw", "hss x", "e", "odd", "name"};
        // Since texts in the index are parted by U+0000, a word holding that character could match
        // across the border of two texts. "sq" followed by it would do so; "pipe", U+0000, "hss"
        // is really inside one text.
        words << QString(QChar(0)) << QStringLiteral("pipe") + QChar(0) + QStringLiteral("hss")
              << QStringLiteral("sq") + QChar(0);
        for (const auto& word : words)
            QCOMPARE(s.rowsContaining(word), ProductSearcher::searchContains(s.rows(), word, s.keyFields()));

        // Each further shape word narrows the rows to those also holding it,
        // whether one key text or several hold it.
        rows.push_back({{"Key1", "SQ BAR"}, {"Key2", "hss"}});
        rows.push_back({{"Key1", "HSS"}, {"Key3", "sq"}});
        // Loading again replaces the first load; s.rows() and the index now both describe the
        // longer list.
        s.init(rows);
        const std::vector<std::pair<QString, QString>> shapes{
            {"HSS", "SQ"}, {"SQ", "HSS"}, {"hss", "4x4"}, {"W", "A992"}, {"HSS", "X"}, {"FLAT", "4-1/2X3"}, {"S", "Q"}};
        for (const auto& [first, second] : shapes) {
            QStringList expected;
            const std::vector<int> hitsFirst = ProductSearcher::searchContains(s.rows(), first, s.keyFields());
            for (int r : ProductSearcher::searchContains(s.rows(), second, s.keyFields()))
                if (std::find(hitsFirst.begin(), hitsFirst.end(), r) != hitsFirst.end())
                    expected << QString::fromStdString(s.product(std::size_t(r)).dump());
            QStringList found;
            for (const auto& p : s.search({first + u' ' + second, std::nullopt, std::nullopt, std::nullopt}).products) {
                Json product = p.product;
                // The search adds this member to its copies and s.product() does not have it, so
                // it is removed before the texts are compared.
                product.erase("exact_match"); // the mark of this match
                found << QString::fromStdString(product.dump());
            }
            // An empty expectation would let a search that finds nothing pass.
            QVERIFY2(!expected.isEmpty(), qPrintable(first + u' ' + second));
            QCOMPARE(found, expected);
        }
    }

    void dimensionStringFallbackEqualsTheScan()
    {
        // Rows without parsed dimensions send every numeric dims query to the
        // key columns; the matcher compares each distinct key text once, and
        // the outcome must equal a plain scan with dimensionsMatch.
        const QStringList keys{"4X4X1/4", "4 x 4", "4X6X1/4", "STD", "std x 2", "1-1/2X3", "1 1/2 X 3", "W8X10",
                               "8X10X20", "", "0.25X4X4", "XS"};
        std::vector<Json> rows;
        // Key3 runs through the twelve texts in turn, and Key2 through all of them too, as 5 and
        // 12 have no common factor. Over 36 rows each pair comes three times, so results kept per
        // distinct text must reach every row that uses it.
        for (int i = 0; i < 36; ++i)
            rows.push_back(row(i + 1, "FLAT BAR", {{"Key1", "FLAT"}, {"Key3", toStd(keys[i % keys.size()])},
                                                   {"Key2", toStd(keys[(i * 5 + 3) % keys.size()])}}));
        ProductSearcher s;
        s.init(rows);
        qsizetype found = 0;
        for (const QString dims : {"4 X 4", "4 X 4 X 1/4", "1 1/2 X 3", "8 X 10", "2", "W 2", "9 X 9"}) {
            std::vector<Json> scanned;
            // The search hyphenates mixed numbers before comparing, so the scan has to as well: "1
            // 1/2 X 3" is compared as "1-1/2 X 3".
            const auto query = ProductSearcher::preprocessDimensions(dims);
            for (std::size_t i = 0; i < s.rows().size(); ++i)
                for (const auto& key : s.keyFields()) {
                    const auto value = s.rows()[i].find(toStd(key));
                    if (!value || value->is_null())
                        continue;
                    // The columns are tried in the order of keyFields() and the first that matches
                    // settles the row, even if it is a subset and a later column fits exactly. The
                    // break below is what keeps the scan to that rule.
                    const auto m = ProductSearcher::dimensionsMatch(*query, jsonToText(*value));
                    if (!m.matches)
                        continue;
                    Json copy = s.product(i);
                    if (m.subset)
                        copy["dim_subset"] = true;
                    scanned.push_back(copy);
                    break;
                }
            QStringList expected;
            // The scan's matches pass through the same choice of tiers as the search's, so subsets
            // are listed only when no exact row was found.
            for (const auto& r : ProductSearcher::prioritizeResults(scanned))
                expected << QString::number(r["Product_ID"].get<int>());
            QStringList actual;
            for (const auto& p : s.search({QStringLiteral("FLAT"), std::nullopt, dims, std::nullopt}).products)
                actual << QString::number(p["Product_ID"].get<int>());
            QVERIFY2(actual == expected, qPrintable(dims + QStringLiteral(": ") + actual.join(u',') + QStringLiteral(" / ") + expected.join(u',')));
            found += expected.size();
        }
        // Guards against a run in which no query found a row and the comparisons held over empty
        // lists.
        QVERIFY(found > 0);
    }

    void aLaterRowNamingItsKeysInAnotherOrderIsReadInColumnOrder()
    {
        // The first row names its key columns in their order, the second
        // Key3 before Key2. Both are read in column order, so the key-column
        // fallback takes each row's Key2 (the query's size is a subset of it)
        // before its Key3 (the same size).
        ProductSearcher s;
        s.init({row(1, "FLAT BAR", {{"Key1", "FLAT"}, {"Key2", "4X4X1/4"}, {"Key3", "4 x 4"}}),
                row(2, "FLAT BAR", {{"Key1", "FLAT"}, {"Key3", "4 x 4"}, {"Key2", "4X4X1/4"}})});
        QStringList found;
        for (const auto& p : s.search({QStringLiteral("FLAT"), std::nullopt, QStringLiteral("4 X 4"), std::nullopt}).products)
            found << QString::number(p["Product_ID"].get<int>()) + (p["dim_subset"] == Json(true) ? QStringLiteral("s") : QString());
        // Both rows settle on Key2 and are subsets. If row 2 were read in its own order, its Key3
        // would match exactly, the better tier would win and the answer would be "2".
        QCOMPARE(found.join(u','), QStringLiteral("1s,2s"));
    }

    void fractionalOrderIncrementsAreEachReadAsTheirOwn()
    {
        // More distinct increments than the load remembers at once, each
        // given twice far apart: a row's own length finds it and its twin,
        // and no other row, exactly.
        const auto feetOf = [](int i) { return 1.5 + (i % 150) * 0.25 + (i % 150 == 7 ? 1e-3 : 0.0); };
        std::vector<Json> rows;
        for (int i = 0; i < 300; ++i)
            rows.push_back(row(i + 1, "FLAT BAR", {{"Key1", "FLAT"}, {"order_increment_ft", feetOf(i)}}));
        ProductSearcher s;
        s.init(rows);
        for (int i = 0; i < 150; ++i) {
            // 17 significant digits are enough to carry a double through text unchanged, so the
            // query is the very length computed from the increment.
            const QString inches = QString::number(feetOf(i) * 12, 'g', 17);
            const SearchResult r = s.search({QStringLiteral("FLAT"), std::nullopt, std::nullopt, inches});
            // Row i + 1 and its twin 150 rows later are exact. Neighbouring increments are 3 in
            // apart and well within tolerance, so their absence shows that the exact tier was
            // reached by precisely these two.
            QCOMPARE(ids(r), QStringLiteral("%1,%2").arg(i + 1).arg(i + 151));
        }
    }

    void keyTextsBeyondTwoBytesOfIdsAreReadBack_data()
    {
        QTest::addColumn<bool>("reversed"); // the key columns given last to first
        QTest::addRow("columns in order") << false;
        QTest::addRow("columns in reverse") << true;
    }
    void keyTextsBeyondTwoBytesOfIdsAreReadBack()
    {
        // More distinct key texts than two bytes can number: the rows after
        // the 65,536th still read their own texts, in the index and in the
        // dimension fallback, as do the rows before it.
        QFETCH(bool, reversed);
        // Of one width between marks, so that no text holds another.
        const auto textOf = [](int n) { return QStringLiteral("<%1>").arg(n, 6, 10, QChar(u'0')); };
        constexpr int kColumns = 8;
        // 8,212 rows of 8 columns give 65,696 numbered texts, 160 more than two bytes can tell
        // apart. Number 65,536 falls in row 8191, so the last 20 rows lie past the limit.
        constexpr int kRows = 65536 / kColumns + 20;
        std::vector<Json> rows;
        rows.reserve(kRows);
        for (int r = 0; r < kRows; ++r) {
            Json item = Json::object();
            item["Product_ID"] = r + 1;
            for (int c = 0; c < kColumns; ++c) {
                // Only the order in which the names are written changes; Key3 holds the number r *
                // 8 + 3 either way, so both data rows expect the same answers.
                const int column = reversed ? kColumns - c : c + 1;
                item["Key" + std::to_string(column)] = toStd(textOf(r * kColumns + column));
            }
            item["Key9"] = "BAR";
            rows.push_back(std::move(item));
        }
        // The one column that holds sizes, set on the first and the last row alone. Its texts show
        // that the dimension fallback reads a row from either side of the limit correctly.
        rows.front()["Key10"] = "3 X 8";
        rows.back()["Key10"] = "3 X 9";
        ProductSearcher s;
        s.init(rows);
        // Rows from the start, the middle and the end, each checked at its first and last numbered
        // column. A text number cut to two bytes would send the late ones to early rows.
        for (const int r : {0, 1, kRows / 2, kRows - 2, kRows - 1})
            for (const int column : {1, kColumns}) {
                QCOMPARE(s.rowsContaining(textOf(r * kColumns + column)), (std::vector<int>{r}));
            }
        QCOMPARE(s.rowsContaining(QStringLiteral("bar")).size(), std::size_t(kRows));
        const auto found = [&s](const char* dims) {
            return ids(s.search({QStringLiteral("BAR"), std::nullopt, QString::fromLatin1(dims), std::nullopt}));
        };
        QCOMPARE(found("3 X 9"), QString::number(kRows));
        QCOMPARE(found("3 X 8"), QStringLiteral("1"));
    }

    void withoutSafeProductsAnswersAsAMatcherOverTheOtherRows_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("dims");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("all");     // ids over every row, "~" marks a row that is not exact
        QTest::addColumn<QString>("withoutSafe");
        const QString none;
        // Row 1 is 240 in and exact, and hides row 2. Without row 1 the 40 ft tube is the best
        // left: 480 is twice 240, a tolerance match, hence the "~".
        QTest::addRow("a safe exact length gives way to the next tier")
            << "HSS SQ" << "4 X 4 X 1/4" << "240" << "1" << "2~";
        QTest::addRow("a shape only safe rows have") << "CHANNEL" << none << none << "4" << "";
        // Row 8 has "yes" as its flag, which is not the value true, so it remains in the view
        // while row 7 goes.
        QTest::addRow("one row left by the shape") << "W" << none << none << "7,8" << "8";
        // KeyA and KeyB sort as equals and stand in the order first seen. With safe row 5 counted,
        // KeyB leads and row 6 is settled by 2X2X1/4, a subset; without it KeyA leads and 2X2 is
        // exact.
        QTest::addRow("key columns in the order the other rows give") << none << "2 X 2" << none << "6~" << "6";
        QTest::addRow("no criteria") << none << none << none << "1,2,3,4,5,6,7,8" << "2,3,6,8";
    }
    void withoutSafeProductsAnswersAsAMatcherOverTheOtherRows()
    {
        QFETCH(QString, shape);
        QFETCH(QString, dims);
        QFETCH(QString, length);
        QFETCH(QString, all);
        QFETCH(QString, withoutSafe);
        const std::vector<Json> rows = catalogueWithSafeRows();
        std::vector<Json> others;
        // The reference matcher is built from rows already filtered, so the view has to match it
        // in results, messages and key columns without loading anything itself.
        std::copy_if(rows.begin(), rows.end(), std::back_inserter(others),
                     [](const Json& r) { return !isTrueMember(r, "is_safe_product_code"); });
        ProductSearcher full;
        full.init(rows);
        ProductSearcher filtered;
        filtered.init(others);
        const ProductSearcher view = full.withoutSafeProducts();
        const SearchCriteria criteria{opt(shape), std::nullopt, opt(dims), opt(length)};

        QCOMPARE(ids(full.search(criteria)), all);
        QCOMPARE(ids(view.search(criteria)), withoutSafe);
        QCOMPARE(resultText(view.search(criteria)), resultText(filtered.search(criteria)));
        QCOMPARE(view.keyFields(), filtered.keyFields());
        // The view reads what the matcher loaded, and leaves the matcher as it was.
        QCOMPARE(&view.rows(), &full.rows());
        QCOMPARE(ids(full.search(criteria)), all);
    }

    void withoutSafeProductsStartsOnlyFromTheOtherRows()
    {
        ProductSearcher full;
        full.init(catalogueWithSafeRows());
        const ProductSearcher view = full.withoutSafeProducts();
        QCOMPARE(full.rowsContaining(QStringLiteral("w8x10")), (std::vector<int>{6, 7}));
        // The view keeps the full list's numbering: the beam is still row 7, though three safe
        // rows before it are left out. Positions from a view can therefore be used with the full
        // matcher's rows.
        QCOMPARE(view.rowsContaining(QStringLiteral("w8x10")), (std::vector<int>{7}));
        QCOMPARE(view.rowsContaining(QStringLiteral("channel")), std::vector<int>{});
        QVERIFY(!view.startsFrom(0) && view.startsFrom(1) && full.startsFrom(0));
        // There are eight rows, so 8 is the first position past the end; it gives false instead of
        // reading outside the list.
        QVERIFY(!view.startsFrom(8) && !full.startsFrom(8));
        QCOMPARE(full.keyFields(), (QStringList{"KeyB", "KeyA", "Key1", "Key2"}));
        QCOMPARE(view.keyFields(), (QStringList{"KeyA", "KeyB", "Key1", "Key2"}));
        // Taking the view of a view changes nothing, as the safe rows are already out.
        QCOMPARE(view.withoutSafeProducts().keyFields(), view.keyFields());
    }

    void recordedResults_data()
    {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QString>("grade");
        QTest::addColumn<QString>("dims");
        QTest::addColumn<QString>("length");
        QTest::addColumn<QString>("expected");
        const int read = test::forEachJsonLine(
            QStringLiteral(FERROLYN_TEST_DATA_DIR "/bom_pdf_extractor/product_searcher_golden.jsonl"),
            [](int line, const Json& recorded) {
                const Json& q = recorded.at("query");
                // Message before products, the same order as in resultText, because the two are
                // compared as text.
                const Json expected{{"message", recorded.at("message")}, {"products", recorded.at("products")}};
                // A criterion recorded as null comes back as a null QString, which opt() then
                // turns into an absent one. Each recorded query has to carry the four members,
                // since a const object cannot be indexed by a name it lacks.
                auto field = [&](const char* name) {
                    return q[name].is_string() ? fromStd(q[name].get<std::string>()) : QString();
                };
                QTest::addRow("line %d: %s %s %s %s", line, qPrintable(field("shape")), qPrintable(field("grade")),
                              qPrintable(field("dims")), qPrintable(field("length")))
                    << field("shape") << field("grade") << field("dims") << field("length")
                    << QString::fromStdString(expected.dump());
            });
        // If the file cannot be read there are no data rows, and this check makes that a failure.
        QVERIFY2(read > 0, "the recorded results did not open");
    }
    void recordedResults()
    {
        // Whole results (every member, its order, the parsed description and
        // the marks) as recorded over the golden catalogue.
        QFETCH(QString, shape);
        QFETCH(QString, grade);
        QFETCH(QString, dims);
        QFETCH(QString, length);
        QFETCH(QString, expected);
        // Loaded once, on the first data row, and shared by the rest. That is sound because
        // searching leaves the catalogue unmarked; a load for each recorded line would repeat the
        // same work.
        static const ProductSearcher searcher = [] {
            ProductSearcher s;
            s.init(golden::matcherCatalogue());
            return s;
        }();
        QCOMPARE(resultText(searcher.search({opt(shape), opt(grade), opt(dims), opt(length)})), expected);
    }

    void confidence_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<int>("confidence");
        // The exact mark counts for a single product alone. From 2 to 19 products the value is 50
        // even with each of them exact, and from 20 on there are too many to count for anything.
        QTest::addRow("no product") << 0 << true << 0;
        QTest::addRow("one exact product") << 1 << true << 100;
        QTest::addRow("one inexact product") << 1 << false << 50;
        QTest::addRow("two products") << 2 << true << 50;
        QTest::addRow("19 products") << 19 << true << 50;
        QTest::addRow("20 products") << 20 << true << 0;
    }
    void confidence()
    {
        QFETCH(int, count);
        QFETCH(bool, exact);
        QFETCH(int, confidence);
        QList<SearchResultProduct> list;
        for (int i = 0; i < count; ++i)
            list.push_back({Json::object(), exact});
        QCOMPARE(calculateConfidence(list), confidence);
    }

    void confidenceOfAnUnmarkedSingleProduct()
    {
        // A product whose match was never judged is treated as inexact: 50, not 100.
        QCOMPARE(calculateConfidence({SearchResultProduct{Json::object(), std::nullopt}}), 50);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the code moc generates for it has to be
// included here, after the class.
FERROLYN_TEST_GUILESS_MAIN(TestProductSearcher)
#include "tst_product_searcher.moc"
