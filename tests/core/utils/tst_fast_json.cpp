// The quick JSON reader against nlohmann's parser: the same value (dump,
// types and key order) wherever it answers, and no answer where nlohmann's
// parser fails or reads the text differently.

#include "core/utils/fast_json.h"
#include "seed/seed_data.h"

#include <QtTest>

#include <string>

using namespace ferrolyn;

namespace {

// The last argument turns exceptions off, so bad text comes back as a discarded value that the
// tests can ask about.
Json nlohmannOf(const std::string& text)
{
    return Json::parse(text.begin(), text.end(), nullptr, false);
}

// Type of every value, recursively, so 1 (unsigned), 1 (signed) and 1.0
// cannot pass as equal through dump alone.
std::string typesOf(const Json& value)
{
    // type_name() says "number" for every kind of number, so integers get a suffix and doubles
    // stay bare. {"a":1,"b":1.5} gives "object(a:number/u,b:number,)".
    std::string out = value.type_name();
    // Unsigned is asked first because is_number_integer() is true for unsigned values as well.
    if (value.is_number_unsigned())
        out += "/u";
    else if (value.is_number_integer())
        out += "/i";
    if (value.is_structured()) {
        out += "(";
        // An iterator loop, because key() is needed for objects; it may not be called on the
        // elements of an array, hence the test inside.
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (value.is_object())
                out += it.key() + ":";
            out += typesOf(*it) + ",";
        }
        out += ")";
    }
    return out;
}

} // namespace

class TestFastJson : public QObject {
    Q_OBJECT

private slots:
    void seedCatalogueReadsAsNlohmannDoes_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("seed");
        QTest::addColumn<int>("indent");
        // An indent of -1 makes dump() write everything on one line; 2 puts line breaks and spaces
        // between the tokens, which the reader then has to skip.
        QTest::newRow("2000 rows, compact") << 2000 << 1 << -1;
        QTest::newRow("300 rows, indented") << 300 << 7 << 2;
    }
    void seedCatalogueReadsAsNlohmannDoes()
    {
        QFETCH(int, rows);
        QFETCH(int, seed);
        QFETCH(int, indent);
        const std::string text = devbackend::catalogueRows(rows, quint32(seed)).dump(indent);
        const auto fast = parseJsonFast(text.data(), text.data() + text.size());
        QVERIFY(fast.has_value());
        const Json expected = nlohmannOf(text);
        QCOMPARE(fast->size(), std::size_t(rows));
        // Equal dumps cover values and key order, but not whether a number is signed, which the
        // next check adds.
        QVERIFY(fast->dump() == expected.dump());
        QVERIFY(typesOf(*fast) == typesOf(expected));
    }

    void edgeCasesReadAsNlohmannDoes_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("unicode escapes") << QByteArray("[\"\\u00e9\\u4e2d\\ud83d\\ude00\\u0000\", \"\\\"\\\\\\/\\b\\f\\n\\r\\t\"]");
        // Sequences of two, three and four bytes, then 0x7F, which JSON allows unescaped.
        QTest::newRow("raw UTF-8") << QByteArray("[\"\xc3\xa9\xe4\xb8\xad\xf0\x9f\x98\x80\x7f\"]");
        // The last two are the largest unsigned and the smallest signed 64-bit value; -0 stays an
        // integer.
        QTest::newRow("integers") << QByteArray("[0, -0, 7, -7, 18446744073709551615, -9223372036854775808]");
        // The first two lie one step outside those limits.
        QTest::newRow("integers past 64 bits become doubles")
            << QByteArray("[18446744073709551616, -9223372036854775809, 123456789012345678901234567890]");
        QTest::newRow("fractions and exponents")
            << QByteArray("[1.5, -0.0, 1e3, 1E-3, 2.5e+10, 0.1, 1.7976931348623157e308, 4.9e-324]");
        // Dividing the digits by a power of ten is correctly rounded while both are exact in a
        // double. 9007199254740.992 has the digits of 2^53, which is exact; the next number has
        // 2^53 + 1, which is not. Powers of ten are exact up to 10^22.
        QTest::newRow("decimals at the edges of exact division")
            << QByteArray("[9007199254740.992, 9007199254740.993, 0.0000000000000000000001, 0.00000000000000000000001,"
                          " 1234567890123456789.5, 12345678901234567890.5, 0.1, 0.2, 0.3, 2.675, 1.005, -0.5,"
                          " 99999999999999.99, 0.30000000000000004, 9999999999999999999, 10000000000000000000]");
        QTest::newRow("literals and null") << QByteArray("{\"a\": null, \"b\": true, \"c\": false}");
        QTest::newRow("nested and empty") << QByteArray("{\"x\": [[], {}, [{\"y\": [1, {\"z\": {}}]}]], \"\": \"\"}");
        QTest::newRow("key order kept") << QByteArray("{\"z\": 1, \"a\": 2, \"m\": 3}");
        // The result is {"a":{"c":3},"b":[4]}: a repeated key keeps its place and takes the new
        // value.
        QTest::newRow("duplicate key: first place, last value")
            << QByteArray("{\"a\": 1, \"b\": 2, \"a\": {\"c\": 3}, \"b\": [4]}");
        QTest::newRow("white space") << QByteArray(" \t\r\n{ \"a\" :\n[ 1 , 2 ]\t}\r\n ");
        QTest::newRow("scalar document") << QByteArray("  \"text\"  ");
        // The second row must give {"a":6,"b":5,"c":7} and the third {"a":1,"b":2,"c":0}. A reader
        // that expected each row to repeat the keys of the one before would go wrong here.
        QTest::newRow("duplicate key after a row of the same shape")
            << QByteArray("[{\"a\":1,\"b\":2,\"c\":3},{\"a\":4,\"b\":5,\"a\":6,\"c\":7},{\"a\":1,\"b\":2,\"c\":3,\"c\":0}]");
        QTest::newRow("shape changes between rows")
            << QByteArray("[{\"a\":1,\"b\":2,\"c\":3},{\"a\":1},{\"a\":1,\"b\":2,\"c\":3,\"d\":4,\"e\":5},[1,2],[1,2,3,4]]");
    }
    void edgeCasesReadAsNlohmannDoes()
    {
        QFETCH(QByteArray, text);
        const auto fast = parseJsonFast(text.cbegin(), text.cend());
        QVERIFY(fast.has_value());
        const Json expected = nlohmannOf(text.toStdString());
        // Makes sure the comparison is with a value that was really parsed.
        QVERIFY(!expected.is_discarded());
        QCOMPARE(QByteArray::fromStdString(fast->dump()), QByteArray::fromStdString(expected.dump()));
        QCOMPARE(QByteArray::fromStdString(typesOf(*fast)), QByteArray::fromStdString(typesOf(expected)));
    }

    // Decimals of every length and scale, as prices and weights are written,
    // a few past the nineteen digits a whole number holds.
    void randomDecimalsReadAsNlohmannDoes()
    {
        // A xorshift generator with a fixed start, so each run builds the same numbers and a
        // failing item can be found again. The state must not be zero, or it would stay zero.
        std::uint64_t x = 88172645463325252ull;
        auto next = [&x](std::uint64_t below) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            return static_cast<int>(x % below);
        };
        QByteArray text = "[";
        for (int i = 0; i < 20000; ++i) {
            const int wholeDigits = next(13);
            // Nine times in ten, whole and fraction digits together come to at most 19: with 12
            // whole digits the fraction has 1 to 7. One time in ten the fraction has 1 to 24
            // digits whatever the whole part, which can go past 19. The argument of next() stays
            // above zero, as the remainder needs.
            const int fractionDigits = 1 + next(next(10) == 0 ? 24 : 19 - std::min(wholeDigits, 18));
            QByteArray number = next(4) == 0 ? "-" : "";
            if (wholeDigits == 0)
                number += '0';
            // The first digit is 1 to 9, since JSON allows no leading zero; a number without whole
            // digits got its single 0 above.
            for (int d = 0; d < wholeDigits; ++d)
                number += static_cast<char>('0' + (d == 0 ? 1 + next(9) : next(10)));
            number += '.';
            for (int d = 0; d < fractionDigits; ++d)
                number += static_cast<char>('0' + next(10));
            text += (i ? "," : "") + number;
        }
        text += "]";
        const auto fast = parseJsonFast(text.cbegin(), text.cend());
        const Json expected = nlohmannOf(text.toStdString());
        QVERIFY(fast.has_value());
        QVERIFY(!expected.is_discarded());
        QCOMPARE(fast->size(), expected.size());
        // Compares item by item, so a failure names the number that was read differently.
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const std::string got = (*fast)[i].dump();
            const std::string want = expected[i].dump();
            QVERIFY2(got == want && (*fast)[i].type() == expected[i].type(),
                     qPrintable(QStringLiteral("item %1 read as %2, nlohmann %3")
                                    .arg(i)
                                    .arg(QString::fromStdString(got), QString::fromStdString(want))));
        }
    }

    // Texts the reader leaves to nlohmann's parser; parseJsonDocument then
    // gives nlohmann's answer, a value or a discarded one.
    void declinedTextsGetNlohmannsAnswer_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("empty") << QByteArray("");
        QTest::newRow("trailing comma") << QByteArray("[1,]");
        QTest::newRow("trailing text") << QByteArray("{} x");
        QTest::newRow("leading zero") << QByteArray("[01]");
        QTest::newRow("bare dot") << QByteArray("[1.]");
        QTest::newRow("bare exponent") << QByteArray("[1e]");
        QTest::newRow("plus sign") << QByteArray("[+1]");
        QTest::newRow("double overflow") << QByteArray("[1e400]");
        // nlohmann reads this as zero, so here, unlike with 1e400, there is a value to compare.
        QTest::newRow("double underflow") << QByteArray("[1e-400]");
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbf[1]");
        QTest::newRow("lone high surrogate") << QByteArray("[\"\\ud83d\"]");
        QTest::newRow("lone low surrogate") << QByteArray("[\"\\ude00x\"]");
        QTest::newRow("bad escape") << QByteArray("[\"\\x\"]");
        QTest::newRow("short unicode escape") << QByteArray("[\"\\u12\"]");
        // A single backslash: C++ turns it into a real tab inside the string, which JSON forbids
        // unescaped.
        QTest::newRow("control character") << QByteArray("[\"a\tb\"]");
        QTest::newRow("overlong UTF-8") << QByteArray("[\"\xc0\xaf\"]");
        QTest::newRow("encoded surrogate") << QByteArray("[\"\xed\xa0\x80\"]");
        QTest::newRow("past U+10FFFF") << QByteArray("[\"\xf4\x90\x80\x80\"]");
        QTest::newRow("cut UTF-8") << QByteArray("[\"\xe4\xb8\"]");
        QTest::newRow("unclosed string") << QByteArray("[\"abc");
        QTest::newRow("unclosed object") << QByteArray("{\"a\": 1");
        QTest::newRow("missing colon") << QByteArray("{\"a\" 1}");
        QTest::newRow("non-string key") << QByteArray("{1: 2}");
        QTest::newRow("misspelt literal") << QByteArray("[nul]");
        // Valid JSON that the quick reader declines for its depth of 300 arrays, so the fallback
        // has to return the value.
        QTest::newRow("very deep") << QByteArray(300, '[') + QByteArray(300, ']');
    }
    void declinedTextsGetNlohmannsAnswer()
    {
        QFETCH(QByteArray, text);
        // Without this check the test would also pass if the quick reader had answered by itself.
        QVERIFY(!parseJsonFast(text.cbegin(), text.cend()).has_value());
        const Json expected = nlohmannOf(text.toStdString());
        const Json got = parseJsonDocument(text.cbegin(), text.cend());
        QCOMPARE(got.is_discarded(), expected.is_discarded());
        // A discarded value has no content to compare, so agreeing that the text is bad is enough.
        if (!expected.is_discarded())
            QCOMPARE(QByteArray::fromStdString(got.dump()), QByteArray::fromStdString(expected.dump()));
    }

    // The list-item hook runs once per top-level item, in order, and its
    // edits are in the result, whether the quick reader or nlohmann's parser
    // read the text.
    void hookSeesEachTopLevelItemOnce_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("quick reader") << QByteArray("[{\"a\":[1]},2,{\"b\":{}}]");
        QTest::newRow("left to nlohmann (byte-order mark)") << QByteArray("\xef\xbb\xbf[{\"a\":[1]},2,{\"b\":{}}]");
    }
    void hookSeesEachTopLevelItemOnce()
    {
        QFETCH(QByteArray, text);
        std::vector<std::string> seen;
        const Json got = parseJsonDocument(text.cbegin(), text.cend(), [&seen](Json& item) {
            seen.push_back(item.dump());
            // Wrapping the item makes the number of calls visible in the result: a second call on
            // 2 would give [[2]] instead of [2]. A call for the nested [1] would add a fourth
            // entry to seen.
            item = Json::array({item});
        });
        QCOMPARE(seen.size(), std::size_t(3));
        QVERIFY(seen[0] == "{\"a\":[1]}" && seen[1] == "2" && seen[2] == "{\"b\":{}}");
        QCOMPARE(QByteArray::fromStdString(got.dump()), QByteArray("[[{\"a\":[1]}],[2],[{\"b\":{}}]]"));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestFastJson)
#include "tst_fast_json.moc"
