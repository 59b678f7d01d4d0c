/*
 * Pins down how a product search query becomes tokens and how those tokens select rows. A query is
 * lower-cased and split into pieces, certain neighbours are joined, and inner pieces holding an x
 * are dropped along with repeats. The remaining tokens are compared with the start of a row's key
 * values, while a product tag offers a second way to match. Table-driven slots get their rows from
 * the slot of the same name ending in _data, which Qt Test runs first.
 */
#include "core/search/product_search.h"

#include <QTest>

using namespace ferrolyn;

class TestProductSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tokenize_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("tokens");
        QTest::addRow("the dimension separator goes") << "W 8 x 10" << QStringList{"w", "8", "10"};
        QTest::addRow("two joined pairs") << "Pipe 1 1/2 Sch 40" << QStringList{"pipe", "1 1/2", "sch 40"};
        QTest::addRow("type b stays together") << "Type B deck" << QStringList{"type b", "deck"};
        QTest::addRow("a pair joins whole pieces only")
            << "sch 400 1 /2 2 1/25" << QStringList{"sch", "400", "1", "/2", "2", "1/25"};
        // The pieces are 4, x, 4, x, 1/4, tube. Dropping both x pieces leaves 4, 4, 1/4, tube, and
        // the second 4 then goes as a repeat.
        QTest::addRow("both separators go and the repeat too") << "4 x 4 x 1/4 tube" << QStringList{"4", "1/4", "tube"};
        QTest::addRow("an inner word with an x goes") << "flat hex bar" << QStringList{"flat", "bar"};
        QTest::addRow("the first word is kept") << "hex bar 1" << QStringList{"hex", "bar", "1"};
        QTest::addRow("the last word is kept") << "tube 2x2" << QStringList{"tube", "2x2"};
        QTest::addRow("an inner size with an x goes") << "tube 2x2 a500" << QStringList{"tube", "a500"};
        // Removing the first x shifts the second into its place while the scan moves on to b, so
        // one x survives.
        QTest::addRow("the piece moving into place is not examined") << "a x x b" << QStringList{"a", "x", "b"};
        QTest::addRow("a run-together size as the last piece") << "HSS 4X4X1/4" << QStringList{"hss", "4x4x1/4"};
        QTest::addRow("quotes, points, slashes and hyphens stay in tokens")
            << "1/2\" a-36, 0.25" << QStringList{"1/2\"", "a-36", "0.25"};
        QTest::addRow("a non-ASCII letter splits, leaving an inner x") << "héx bar" << QStringList{"h", "bar"};
        QTest::addRow("blanks only") << "   " << QStringList{};
    }
    void tokenize()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, tokens);
        QCOMPARE(tokenizeProductSearchQuery(query), tokens);
    }

    void keysMatchOnlyAtTheirStart_data()
    {
        QTest::addColumn<QStringList>("tokens");
        QTest::addColumn<bool>("matches");
        QTest::addRow("prefixes of two keys") << QStringList{"w8", "a99"} << true;
        QTest::addRow("a token inside a key") << QStringList{"10"} << false;
        // An empty token list must be refused explicitly, since "all tokens match" would otherwise
        // hold for every row.
        QTest::addRow("no tokens") << QStringList{} << false;
        QTest::addRow("keys are lower-cased") << QStringList{"w8x10"} << true;
    }
    void keysMatchOnlyAtTheirStart()
    {
        QFETCH(QStringList, tokens);
        QFETCH(bool, matches);
        QCOMPARE(searchKeysMatchAllTokens({"W8X10", "A992", ""}, tokens), matches);
    }

    void searchKeysAreTheKeyColumnsInOrder()
    {
        // Key2 stands before Key1 to show that document order counts, not the number. The
        // lower-case key3, the null and the empty string are left out, and 12.5 becomes text.
        const Json row = Json::parse(R"({"Key2":"A992","Product_ID":7,"Key1":"W8X10","key3":"x","Key4":null,"Key5":"","Key6":12.5})");
        QCOMPARE(productSearchKeys(row), (QStringList{"A992", "W8X10", "12.5"}));
    }

    void productRowMatchesQuery_data()
    {
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("matches");
        const QString beam = R"({"Product_ID":7,"Key1":"W8X10","Key2":"A992"})";
        QTest::addRow("all tokens found") << beam << "w8 a99" << true;
        QTest::addRow("one token missing") << beam << "w8 a36" << false;
        // The blanks around it do not count towards the length. Without the length rule, w would
        // match the start of W8X10.
        QTest::addRow("a one-character query matches nothing") << beam << " w " << false;
        QTest::addRow("a safe row never matches") << R"({"Product_ID":7,"Key1":"W8X10","is_safe_product_code":true})" << "w8" << false;
        // Only a JSON true excludes the row here; the number 1 is not taken as true.
        QTest::addRow("a safe flag of 1 does not exclude") << R"({"Product_ID":7,"Key1":"W8X10","is_safe_product_code":1})" << "w8" << true;
        QTest::addRow("the tag matches by prefix") << beam << "Beam-W" << true;
        QTest::addRow("the keys still match when the tag does not") << beam << "w8x" << true;
        QTest::addRow("a tag that does not start with the query falls back to the keys") << beam << "eam" << false;
    }
    void productRowMatchesQuery()
    {
        QFETCH(QString, row);
        QFETCH(QString, query);
        QFETCH(bool, matches);
        const QHash<QString, QString> tags{{"7", "BEAM-W8"}};
        // The namespace is spelled out because this slot has the same name and would hide the free
        // function. The tag is found through Product_ID 7 written as the text "7".
        QCOMPARE(ferrolyn::productRowMatchesQuery(Json::parse(toStd(row)), query, tags), matches);
    }

    void withoutATagMappingOnlyKeysCount()
    {
        const Json row = Json::parse(R"({"Product_ID":7,"Key1":"W8X10"})");
        QVERIFY(!ferrolyn::productRowMatchesQuery(row, QStringLiteral("beam-w")));
        QVERIFY(ferrolyn::productRowMatchesQuery(row, QStringLiteral("w8")));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestProductSearch)
#include "tst_product_search.moc"
