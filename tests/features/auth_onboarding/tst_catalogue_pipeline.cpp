/*
 * Builds sealed catalogues and opens them again: helpers compress JSON, encode it as base64 and
 * encrypt it to hex, and the tests pass the result to the opening functions and compare rows, id
 * mapping or error text. Row and dropdown normalisation and the building of the mapping are also
 * tested alone on small literal inputs. Failures are caught and turned into their message, so one
 * table covers hex, decryption, base64, decompression and JSON list errors. The last test repeats
 * the chain off the thread and expects the same rows and the same exception types.
 */
#include "core/encryption/crypto_errors.h"
#include "core/encryption/crypto_routines.h"
#include "features/auth_onboarding/catalogue_pipeline.h"

#include "support/async_test.h"

#include <QThread>
#include <QtTest>

#include <zlib.h>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

const QString kKey = QStringLiteral("tenant-catalogue-key");

// Compresses in one call. windowBits picks the wrapping: MAX_WBITS gives a zlib stream, and 16
// more gives a gzip member.
QByteArray deflateWith(const QByteArray& plain, int windowBits)
{
    z_stream zs{};
    if (deflateInit2(&zs, 6, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("deflateInit2 failed");
    // deflateBound is an upper limit for this stream's settings, so a single deflate with Z_FINISH
    // has room to reach Z_STREAM_END; any other result stops the program.
    QByteArray out(static_cast<qsizetype>(deflateBound(&zs, static_cast<uLong>(plain.size()))), Qt::Uninitialized);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(plain.constData()));
    zs.avail_in = static_cast<uInt>(plain.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    if (deflate(&zs, Z_FINISH) != Z_STREAM_END)
        qFatal("deflate failed");
    // The buffer was allocated uninitialised and with room to spare, so it is cut to the bytes
    // written. The count belongs to zs and is read before deflateEnd.
    out.truncate(static_cast<qsizetype>(zs.total_out));
    deflateEnd(&zs);
    return out;
}

QByteArray zlibOf(const QByteArray& plain) { return deflateWith(plain, MAX_WBITS); }
QByteArray gzipOf(const QByteArray& plain) { return deflateWith(plain, MAX_WBITS + 16); }

// The body the backend sends: hex(AES-CBC zero IV(base64(compressed JSON))).
QString sealedCatalogue(const QByteArray& compressed, const QString& key = kKey)
{
    return encryptDataZeroIv(QString::fromLatin1(compressed.toBase64()), key);
}

QString sealedJson(const QByteArray& json) { return sealedCatalogue(zlibOf(json)); }

// Rethrows the stored exception to learn its type. CryptoError and CatalogueError carry a QString
// message, others derived from std::exception give what(); a type outside these passes on to the
// caller.
QString messageOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const CryptoError& e) {
        return e.message();
    } catch (const CatalogueError& e) {
        return e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// Returns the error text, or a marker that matches none of the expected texts, so an input that
// opens by mistake fails the comparison too.
QString failureOf(const QString& cipherHex, const QString& key)
{
    try {
        openProductCatalog(cipherHex, key);
    } catch (...) {
        return messageOf(std::current_exception());
    }
    return QStringLiteral("(no failure)");
}

// The same over the hex as the download's UTF-8 bytes, as sign-in opens it.
QString failureOfUtf8Hex(const QByteArray& cipherHexUtf8, const QString& key)
{
    try {
        openCatalogue(QByteArrayView(cipherHexUtf8), key, CatalogueForm::normalised);
    } catch (...) {
        return messageOf(std::current_exception());
    }
    return QStringLiteral("(no failure)");
}

QStringList keysOf(const Json& row)
{
    QStringList keys;
    for (auto it = row.begin(); it != row.end(); ++it)
        keys << fromStd(it.key());
    return keys;
}

} // namespace

class TestCataloguePipeline : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensZlibAndGzipKeepingRowAndKeyOrder_data();
    void opensZlibAndGzipKeepingRowAndKeyOrder();
    void badInputGivesItsErrorText_data();
    void badInputGivesItsErrorText();
    void normalizeProductRow_data();
    void normalizeProductRow();
    void normalizeLeavesInputAndNonTextDropdownsAlone();
    void dropdownNormalisation_data();
    void dropdownNormalisation();
    void mappingUsesFirstPresentIdAndLaterRowsWin();
    void mappingFollowsTheIdColumnAsRowsChangeShape();
    void mappingFindsIdsOfEveryKind();
    void offThreadGivesTheSameResultAndRethrows();
};

void TestCataloguePipeline::opensZlibAndGzipKeepingRowAndKeyOrder_data()
{
    QTest::addColumn<bool>("gzip");
    QTest::newRow("zlib stream") << false;
    QTest::newRow("gzip member (zlib fails first)") << true;
}

void TestCataloguePipeline::opensZlibAndGzipKeepingRowAndKeyOrder()
{
    QFETCH(bool, gzip);
    // Non-object rows are dropped; keys keep the order they were sent in.
    const QByteArray json = R"([{"z":1,"a":2,"Product_ID":"P1"},7,"x",null,[1],{"b":{"y":1,"c":2}}])";
    const QString hex = sealedCatalogue(gzip ? gzipOf(json) : zlibOf(json));
    // Six list items go in and the two objects come out; rows[1] is the sixth item, since
    // positions count the kept rows.
    const ProductRows rows = openProductCatalog(hex, kKey);
    QCOMPARE(rows.size(), std::size_t(2));
    QCOMPARE(keysOf(rows[0].toJson()), QStringList({"z", "a", "Product_ID"}));
    QCOMPARE(rows[1].toJson().dump(), std::string(R"({"b":{"y":1,"c":2}})"));
}

void TestCataloguePipeline::badInputGivesItsErrorText_data()
{
    // Each case is sound up to the layer it breaks, so the expected text shows which check stopped
    // it.
    QTest::addColumn<QString>("cipherHex");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");

    QTest::newRow("odd hex length") << QStringLiteral("abc") << kKey << "Invalid hex string length";
    QTest::newRow("empty body") << QString() << kKey << "Invalid hex string length";
    QTest::newRow("not hex") << QStringLiteral("zz00") << kKey << "Invalid hex byte \"zz\" at position 0";
    QTest::newRow("not whole blocks") << QStringLiteral("00112233") << kKey
                                      << "Ciphertext length 4 is not a whole number of 16-byte blocks";
    QTest::newRow("wrong key") << sealedJson("[]") << QStringLiteral("another-key")
                               << "Bad decrypt: wrong key or corrupted data (invalid padding)";
    QTest::newRow("object, not a list") << sealedJson(R"({"rows":[]})") << kKey
                                        << "Product catalog decompress expected a JSON list, got object";
    QTest::newRow("number, not a list") << sealedJson("42") << kKey
                                        << "Product catalog decompress expected a JSON list, got number";
    // Text that is not JSON counts as a string value here, so the complaint is about the type and
    // not the syntax.
    QTest::newRow("text that is not JSON") << sealedJson("plain words") << kKey
                                           << "Product catalog decompress expected a JSON list, got string";
    QTest::newRow("JSON null") << sealedJson("null") << kKey
                               << "Product catalog decompress expected a JSON list, got null";
    // The byte is changed before the data is encoded and encrypted, so the outer layers still open
    // and the decompressor is the one to fail.
    QByteArray corrupt = zlibOf(R"([{"a":1},{"b":2},{"c":3}])");
    corrupt[corrupt.size() / 2] = char(corrupt[corrupt.size() / 2] ^ 0x5a);
    QTest::newRow("corrupt deflate") << sealedCatalogue(corrupt) << kKey
                                     << "Failed to decompress data: not a zlib stream";
    QTest::newRow("text beyond ASCII inside")
        << encryptDataZeroIv(QStringLiteral("eNpL\u00e9\u00e9\u00e9"), kKey) << kKey
        << "Failed to decompress data: invalid base64 character at position 4";
    // Sixteen ASCII characters come first, so the error position is 16; the case above has four
    // and reports 4.
    QTest::newRow("text beyond ASCII after whole words of ASCII")
        << encryptDataZeroIv(QStringLiteral("eNpLTEBDRUZHSUpL\u00e9\u00e9"), kKey) << kKey
        << "Failed to decompress data: invalid base64 character at position 16";
    QTest::newRow("not base64 inside") << encryptDataZeroIv(QStringLiteral("!!not base64!!"), kKey) << kKey
                                       << "Failed to decompress data: invalid base64";
}

void TestCataloguePipeline::badInputGivesItsErrorText()
{
    QFETCH(QString, cipherHex);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const QString message = failureOf(cipherHex, key);
    // The table gives just the start of a message. The next check then wants the whole message to
    // be the same for the hex as a QString and as UTF-8 bytes.
    QVERIFY2(message.startsWith(expected), qPrintable(message));
    QCOMPARE(failureOfUtf8Hex(cipherHex.toUtf8(), key), message);
}

void TestCataloguePipeline::normalizeProductRow_data()
{
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QByteArray>("expected");

    // Moved keys leave their place and the targets are added at the end in the order of their
    // sources, which is why the dropdown now comes before neutral_pricing_pc.
    QTest::newRow("ea keys gain pc copies, increment and bundle keys move")
        << QByteArray(R"({"Neutral_Pricing_EA":5,"Order_Increment_EA":2,"EA_BDL":10,"QUM_Dropdown_Options":"FT, EA"})")
        << QByteArray(
               R"({"Neutral_Pricing_EA":5,"QUM_Dropdown_Options":"ft,pc","neutral_pricing_pc":5,"order_increment_pc":2,"pc_bdl":10})");
    QTest::newRow("pricing key without ea is copied lower-case and kept")
        << QByteArray(R"({"Neutral_Pricing_FT":3.5})") << QByteArray(R"({"Neutral_Pricing_FT":3.5,"neutral_pricing_ft":3.5})");
    QTest::newRow("increment key without ea is renamed")
        << QByteArray(R"({"Order_Increment_FT":20,"x":1})") << QByteArray(R"({"x":1,"order_increment_ft":20})");
    QTest::newRow("lower-case keys without ea stay as they are")
        << QByteArray(R"({"neutral_pricing_lb":1,"ft_bdl":4,"order_increment_cwt":2})")
        << QByteArray(R"({"neutral_pricing_lb":1,"ft_bdl":4,"order_increment_cwt":2})");
    // The increment rule moves 6 and erases the key; the bundle rule still runs for it and finds
    // nothing to read.
    QTest::newRow("increment and bundle in one key: bundle gets the removed value (null)")
        << QByteArray(R"({"Order_Increment_EA_BDL":6})")
        << QByteArray(R"({"order_increment_pc":6,"pc_bdl":null})");
    QTest::newRow("both dropdowns, PUM too")
        << QByteArray(R"({"PUM_Dropdown_Options":"CWT,Lb"})") << QByteArray(R"({"PUM_Dropdown_Options":"cwt,lb"})");
    QTest::newRow("mixed letter case") << QByteArray(R"({"nEuTrAl_PrIcInG_eA":1,"Ea_Bdl":2})")
                                       << QByteArray(R"({"nEuTrAl_PrIcInG_eA":1,"neutral_pricing_pc":1,"pc_bdl":2})");
    QTest::newRow("non-ASCII key lower-cased in full")
        << QByteArray(R"({"ORDER_INCREMENT_FÜSS":3})") << QByteArray(R"({"order_increment_füss":3})");
    QTest::newRow("plain row unchanged") << QByteArray(R"({"Product_ID":"1","Key1":"Plate"})")
                                         << QByteArray(R"({"Product_ID":"1","Key1":"Plate"})");
}

void TestCataloguePipeline::normalizeProductRow()
{
    QFETCH(QByteArray, row);
    QFETCH(QByteArray, expected);
    // The test slot has the same name and hides the free function, hence the namespace prefix.
    const Json out = ferrolyn::normalizeProductRow(Json::parse(row.toStdString()));
    QCOMPARE(QByteArray::fromStdString(out.dump()), expected);
}

void TestCataloguePipeline::normalizeLeavesInputAndNonTextDropdownsAlone()
{
    const Json row = Json::parse(R"({"Order_Increment_EA":2,"QUM_Dropdown_Options":["EA","FT"]})");
    const Json before = row;
    const Json out = ferrolyn::normalizeProductRow(row);
    QCOMPARE(row, before);
    QCOMPARE(out["QUM_Dropdown_Options"], Json::parse(R"(["EA","FT"])"));
    QVERIFY(!out.contains("Order_Increment_EA"));

    const ProductRows rows{Json::parse(R"({"EA_BDL":1})"), Json::parse(R"({"b":2})")};
    // Rows are normalised one by one and keep their places; the second has no matching column and
    // passes through unchanged.
    const ProductRows normalised = normalizeProductCatalog(rows);
    QCOMPARE(normalised.size(), std::size_t(2));
    QCOMPARE(normalised[0].toJson().dump(), std::string(R"({"pc_bdl":1})"));
    QCOMPARE(normalised[1].toJson().dump(), std::string(R"({"b":2})"));
}

void TestCataloguePipeline::dropdownNormalisation_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("leading blank and mixed case") << "EA ,Ft,cwt" << "pc,ft,cwt";
    QTest::newRow("no ea: trimmed and lower-cased") << " FT , LB" << "ft,lb";
    // The search is for the letters ea anywhere in the text, not for a whole entry, so each turns
    // into pcch.
    QTest::newRow("first ea inside a word") << "lb,each" << "lb,pcch";
    QTest::newRow("only the first ea") << "ea,ea" << "pc,ea";
    QTest::newRow("empty") << "" << "";
}

void TestCataloguePipeline::dropdownNormalisation()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(normalizeDropdownOptions(text), expected);
}

void TestCataloguePipeline::mappingUsesFirstPresentIdAndLaterRowsWin()
{
    // Product_ID is preferred to product_id and a null id is passed over, so the rows give A, 12,
    // C, no id, and A again. That makes three entries, with A leading to the last row.
    auto rows = std::make_shared<const ProductRows>(ProductRows{
        Json::parse(R"({"Product_ID":"A","product_id":"x","n":1})"),
        Json::parse(R"({"product_id":12,"n":2})"),
        Json::parse(R"({"Product_ID":null,"id":"C","n":3})"),
        Json::parse(R"({"n":4})"),
        Json::parse(R"({"id":"A","n":5})"),
    });
    const ProductMapping mapping = productMappingFromList(rows);
    QCOMPARE(mapping.size(), 3);
    QCOMPARE(mapping.find(QStringLiteral("A"))->value("n"), Json(5));
    QCOMPARE(mapping.find(QStringLiteral("12"))->value("n"), Json(2));
    QCOMPARE(mapping.find(QStringLiteral("C"))->value("n"), Json(3));
    QVERIFY(!mapping.find(QStringLiteral("x")));
    QCOMPARE(rows->size(), std::size_t(5)); // rows without ids stay in the list
}

// The id column moves between rows, and the place it had in one row holds
// another column (or a null id) in the next.
void TestCataloguePipeline::mappingFollowsTheIdColumnAsRowsChangeShape()
{
    // Row five has both columns with product_id first and still gives F, so the choice goes by
    // column name and not by place. Row four falls back to D because its Product_ID is null.
    auto rows = std::make_shared<const ProductRows>(ProductRows{
        Json::parse(R"({"n":1,"Product_ID":"A"})"),
        Json::parse(R"({"n":2,"id":"B"})"),
        Json::parse(R"({"Product_ID":"C","n":3})"),
        Json::parse(R"({"Product_ID":null,"product_id":"D","n":4})"),
        Json::parse(R"({"product_id":"E","Product_ID":"F","n":5})"),
        Json::parse(R"({"id":"G","n":6})"),
        Json::parse(R"({"n":7,"Product_ID":"H"})"),
    });
    const ProductMapping mapping = productMappingFromList(rows);
    QCOMPARE(mapping.ids(), QList<QString>({"A", "B", "C", "D", "F", "G", "H"}));
    // The mapping hands out the address of the row inside the shared list, not of a copy.
    for (std::size_t i = 0; i < rows->size(); ++i)
        QCOMPARE(mapping.find(*productIdOf((*rows)[i])), &(*rows)[i]);
}

// Ids of every kind are found by their text, the later row winning, also
// in a table large enough to need probing.
void TestCataloguePipeline::mappingFindsIdsOfEveryKind()
{
    // The number -7 and the text "-7" have the same id text, so they share one entry and the later
    // row, n 4, wins.
    std::vector<Json> list{
        Json::parse(R"({"id":-7,"n":0})"),
        Json::parse(R"({"id":18446744073709551615,"n":1})"),
        Json::parse(R"({"id":2.5,"n":2})"),
        Json::parse(R"({"id":true,"n":3})"),
        Json::parse(R"({"id":"-7","n":4})"),
        Json::parse(R"({"Product_ID":"caf\u00e9","n":5})"),
    };
    // Odd ids are numbers and even ones strings, 0 to 4999, so both kinds sit in one large table.
    for (int i = 0; i < 5000; ++i)
        list.push_back(Json{{"Product_ID", i % 2 ? Json(i) : Json(std::to_string(i))}, {"n", 100 + i}});
    auto rows = std::make_shared<const ProductRows>(list);
    const ProductMapping mapping = productMappingFromList(rows);
    // The reference answer: inserting again overwrites, which is the rule that later rows win. The
    // six rows above give five ids, so 5005 entries are expected.
    QHash<QString, int> last;
    for (std::size_t i = 0; i < rows->size(); ++i)
        last.insert(*productIdOf((*rows)[i]), static_cast<int>((*rows)[i].value("n").get<int>()));
    QCOMPARE(mapping.size(), last.size());
    for (auto it = last.cbegin(); it != last.cend(); ++it) {
        const CatalogueRow* row = mapping.find(it.key());
        QVERIFY2(row, qPrintable(it.key()));
        QCOMPARE(row->value("n"), Json(it.value()));
    }
    QCOMPARE(mapping.find(QStringLiteral("-7"))->value("n"), Json(4));
    QVERIFY(mapping.find(QStringLiteral("caf\u00e9")));
    // Near misses: a letter without its accent, and the number just past the last id.
    QVERIFY(!mapping.find(QStringLiteral("cafe")));
    QVERIFY(!mapping.find(QStringLiteral("5000")));
    // Two mappings are equal when they rest on the same shared list; a second list with the same
    // contents makes an unequal one.
    QVERIFY(mapping == productMappingFromList(rows));
    QVERIFY(!(mapping == productMappingFromList(std::make_shared<const ProductRows>(list))));
}

void TestCataloguePipeline::offThreadGivesTheSameResultAndRethrows()
{
    Json rows = Json::array();
    // The ids have no gaps and the increments repeat after seven rows, so a row can be checked by
    // arithmetic: row 299 holds 299 % 7, which is 5.
    for (int i = 0; i < 300; ++i)
        rows.push_back({{"Product_ID", i}, {"Order_Increment_EA", i % 7}, {"Key1", "Row " + std::to_string(i)}});
    const QString hex = sealedJson(QByteArray::fromStdString(rows.dump()));

    const OpenedCatalogue here = openCatalogue(hex, kKey, CatalogueForm::normalised);
    // runTask gives back the task's value here and rethrows its exception in the checks further
    // down.
    const OpenedCatalogue there = runTask(openCatalogueOffThread(hex, kKey, CatalogueForm::normalised));
    QCOMPARE(there.rows->size(), std::size_t(300));
    QCOMPARE(Json(there.rows->toJson()).dump(), Json(here.rows->toJson()).dump());
    QCOMPARE(there.mapping.size(), 300);
    QCOMPARE(there.mapping.find(QStringLiteral("299"))->value("order_increment_pc"), Json(299 % 7));
    QCOMPARE(there.decryptedChars, here.decryptedChars);

    // The download's bytes, read as they are, give the same rows.
    const OpenedCatalogue fromBytes = runTask(openCatalogueOffThread(hex.toUtf8(), kKey, CatalogueForm::normalised));
    QCOMPARE(Json(fromBytes.rows->toJson()).dump(), Json(here.rows->toJson()).dump());
    QCOMPARE(fromBytes.mapping.size(), 300);
    QCOMPARE(fromBytes.decryptedChars, here.decryptedChars);

    // The raw form keeps the column names as sent and leaves the mapping empty, so look-ups by id
    // need the normalised form.
    const OpenedCatalogue raw = runTask(openCatalogueOffThread(hex, kKey, CatalogueForm::raw));
    QVERIFY((*raw.rows)[0].contains("Order_Increment_EA"));
    QVERIFY(raw.mapping.isEmpty());

    // The exception has to arrive with its own type; one turned into a more general type on the
    // way would not match this handler.
    try {
        runTask(openCatalogueOffThread(sealedJson("{}"), kKey, CatalogueForm::normalised));
        QFAIL("expected a failure");
    } catch (const CatalogueError& e) {
        QCOMPARE(e.message(), QStringLiteral("Product catalog decompress expected a JSON list, got object"));
    }
    try {
        runTask(openCatalogueOffThread(QStringLiteral("abc"), kKey, CatalogueForm::normalised));
        QFAIL("expected a failure");
    } catch (const CryptoFormatError& e) {
        QCOMPARE(e.message(), QStringLiteral("Invalid hex string length"));
    }
    try {
        // Two characters pass the length check, so the call with bytes gets as far as the digit
        // check, which refuses the g.
        runTask(openCatalogueOffThread(QByteArray("0g"), kKey, CatalogueForm::normalised));
        QFAIL("expected a failure");
    } catch (const CryptoFormatError& e) {
        QCOMPARE(e.message(), QStringLiteral("Invalid hex byte \"0g\" at position 0"));
    }
}

FERROLYN_TEST_GUILESS_MAIN(TestCataloguePipeline)
#include "tst_catalogue_pipeline.moc"
