/*
 * Checks an order line and the helpers around it: copying with changes, units and increments taken
 * from the product row, number formats, and stored price history. Product data arrives as loose
 * JSON, so many rows pair a clean value with a numeric text, a missing key or unreadable input.
 * Absent results are optionals, which the tables write as -1 because their columns hold plain
 * doubles.
 */
#include "features/purchase_order/models/create_po_line.h"
#include "features/purchase_order/utils/create_po_format.h"

#include <QTest>

using namespace ferrolyn;

namespace {

// Goes through makeProductRow, so the tests read the product the way the line itself does. The
// unit then decides which increment key is looked up.
CreatePoLine lineWith(const char* product, const QString& unit)
{
    CreatePoLine line = CreatePoLine::empty(1);
    line.description = "Round bar";
    line.product = makeProductRow(Json::parse(product));
    line.quantityUnit = unit;
    return line;
}

} // namespace

class TestCreatePoLine : public QObject {
    Q_OBJECT
private slots:
    void emptiness()
    {
        CreatePoLine line = CreatePoLine::empty(4);
        QCOMPARE(line.lineNumber, 4);
        QCOMPARE(line.quantityUnit, QString("PC"));
        QCOMPARE(line.pricingUnit, QString("PC"));
        QVERIFY(line.isEmpty());
        // A quantity alone, or a description alone, is enough to make a line count as filled.
        QVERIFY(!line.copyWith({.quantity = 3.0}).isEmpty());
        QVERIFY(!line.copyWith({.description = QString("Flat")}).isEmpty());
    }

    // The copy takes a struct of changes written with designated initialisers, which must follow
    // the order in which the fields are declared. A field that is not named keeps its value, and
    // kClear is what empties one.
    void copyWithKeepsSetsAndClears()
    {
        CreatePoLine line = CreatePoLine::empty(1);
        line.description = "Angle";
        line.quantity = 12;
        line.storedBundleFee = 30;
        line.storedIsBundleFeeApplied = true;
        line.buyerSpreadRate = 1.2;
        line.lineDeliveryDateLabel = "Mon, June 1, 2026";
        // A single default entry is enough, since the copy is checked only for keeping the list's
        // size.
        line.priceHistory = std::vector<PriceHistoryEntry>{PriceHistoryEntry{}};

        const CreatePoLine cleared = line.copyWith({.quantity = kClear});
        QVERIFY(!cleared.quantity);
        QCOMPARE(cleared.description, std::optional<QString>("Angle"));

        // The description cannot be cleared: none keeps it.
        QCOMPARE(line.copyWith({.description = std::nullopt}).description, std::optional<QString>("Angle"));
        QCOMPARE(line.copyWith({}).quantity, std::optional<double>(12));

        const CreatePoLine changed = line.copyWith({.lineNumber = 9, .quantity = 5.0, .lineStatus = QString("DELETED")});
        QCOMPARE(changed.lineNumber, 9);
        QCOMPARE(changed.quantity, std::optional<double>(5));
        QCOMPARE(changed.lineStatus, std::optional<QString>("DELETED"));
        // Carried fields survive every copy.
        QCOMPARE(changed.storedBundleFee, std::optional<double>(30));
        QCOMPARE(changed.storedIsBundleFeeApplied, std::optional<bool>(true));
        QCOMPARE(changed.buyerSpreadRate, std::optional<double>(1.2));
        QCOMPARE(changed.lineDeliveryDateLabel, line.lineDeliveryDateLabel);
        QCOMPARE(changed.priceHistory->size(), std::size_t(1));
    }

    void orderIncrement_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("increment"); // -1 = absent
        // EA has no key of its own here; it shares the one for pieces.
        QTest::addRow("EA reads the pc key") << R"({"order_increment_pc":4})" << "EA" << 4.0;
        QTest::addRow("text increment is parsed") << R"({"order_increment_ft":"20"})" << "FT" << 20.0;
        // The increment for FT must not be borrowed for a line measured in LB.
        QTest::addRow("missing key") << R"({"order_increment_ft":20})" << "LB" << -1.0;
        // The lower-case unit still finds its key, but text that is not a number gives no
        // increment.
        QTest::addRow("unreadable text") << R"({"order_increment_ft":"n/a"})" << "ft" << -1.0;
    }
    void orderIncrement()
    {
        QFETCH(QString, product);
        QFETCH(QString, unit);
        QFETCH(double, increment);
        // The temporary byte array lives until the end of this full expression, so the pointer
        // stays valid while lineWith parses it.
        const auto got = lineWith(product.toUtf8().constData(), unit).orderIncrement();
        QCOMPARE(got, increment < 0 ? std::nullopt : std::optional<double>(increment));
        QVERIFY(!CreatePoLine::empty(1).orderIncrement());
    }

    void unitOptionsAndDomesticFlag()
    {
        // Options made only of blanks and commas count as none and bring back the four defaults.
        // Usable options are trimmed and keep their written order, so "FT , PC" gives FT, then PC.
        const CreatePoLine blanks = lineWith(R"({"PUM_Dropdown_Options":" , ,","QUM_Dropdown_Options":"FT , PC"})", "PC");
        QCOMPARE(blanks.pricingUnitOptions(), QStringList({"PC", "CWT", "LB", "FT"}));
        QCOMPARE(blanks.quantityUnitOptions(), QStringList({"FT", "PC"}));
        QCOMPARE(CreatePoLine::empty(1).quantityUnitOptions(), QStringList({"PC", "LB", "FT"}));

        // Without a product the flag is shown but cannot be toggled. The number 1 and true both
        // allow toggling, while the text "1" hides the flag.
        QVERIFY(CreatePoLine::empty(1).isDomesticOnlyFlagShown());
        QVERIFY(!CreatePoLine::empty(1).canToggleDomesticOnly());
        QVERIFY(lineWith(R"({"domestic_material_only":1})", "PC").canToggleDomesticOnly());
        QVERIFY(lineWith(R"({"domestic_material_only":true})", "PC").canToggleDomesticOnly());
        QVERIFY(!lineWith(R"({"domestic_material_only":"1"})", "PC").isDomesticOnlyFlagShown());
        QCOMPARE(splitDropdownOptions(Json(12)), std::nullopt);
    }

    void incrementMessage_data()
    {
        QTest::addColumn<QString>("product");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("ending");
        QTest::addRow("whole-number increment 20") << R"({"order_increment_ft":20})" << "FT" << "of 20";
        // The number type in the JSON matters: 20 prints as "20", but the real 20.0 keeps one
        // decimal. Text follows the same rule, as the next row shows.
        QTest::addRow("increment stored as the real 20.0") << R"({"order_increment_ft":20.0})" << "FT" << "of 20.0";
        QTest::addRow("real text 20.0") << R"({"order_increment_ft":"20.0"})" << "ft" << "of 20.0";
        QTest::addRow("fractional increment") << R"({"order_increment_ft":2.5})" << "FT" << "of 2.5";
        // Pieces are the exception: a real 1.0 still prints as "1".
        QTest::addRow("pc never shows decimals") << R"({"order_increment_pc":1.0})" << "PC" << "of 1";
        QTest::addRow("grouped thousands") << R"({"order_increment_lb":1000})" << "LB" << "of 1,000";
    }
    void incrementMessage()
    {
        QFETCH(QString, product);
        QFETCH(QString, unit);
        QFETCH(QString, ending);
        CreatePoLine line = lineWith(product.toUtf8().constData(), unit);
        // The message depends on this flag, not on a fresh check of the quantity.
        line.qtyInvalid = true;
        const auto message = line.qtyIncrementMessage(false);
        // QVERIFY leaves the function on failure, so the dereferences below are reached only when
        // a message exists.
        QVERIFY(message);
        QVERIFY(message->startsWith("Quantity can only be multiples of "));
        QVERIFY2(message->endsWith(ending), qPrintable(*message));
        // Passing true suppresses the message even though the quantity is still marked invalid.
        QVERIFY(!line.qtyIncrementMessage(true));
        line.qtyInvalid = false;
        QVERIFY(!line.qtyIncrementMessage(false));
    }

    void formats_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // Money is rounded on its decimal text, so the trailing 5 rounds away from zero: .005
        // becomes .01.
        QTest::addRow("money half up on the text") << "money" << -1234567.005 << 2 << "-1,234,567.01";
        // Rounding 999.999 carries into a new digit group, so the separator has to be placed after
        // rounding.
        QTest::addRow("money carry") << "money" << 999.999 << 2 << "1,000.00";
        QTest::addRow("unit price in a four-decimal unit") << "price:CWT" << 12.5 << 4 << "12.5000";
        QTest::addRow("unit price otherwise") << "price:ft" << 12.5 << 2 << "12.50";
        // The double nearest to 1.005 lies slightly below it, so rounding the stored value gives
        // 1.00, unlike the text-based money rule.
        QTest::addRow("quantity: fixed-point rounding of the stored value") << "qty" << 1.005 << 2 << "1.00";
        QTest::addRow("quantity grouped, no decimals") << "qty" << 12345.6 << 0 << "12,346";
        QTest::addRow("negative quantity") << "qty" << -2500.5 << 1 << "-2,500.5";
    }
    void formats()
    {
        QFETCH(QString, kind);
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        // The kind picks the formatter, and what follows the six characters of "price:" is the
        // unit. Only quantities use the decimals column; money and prices choose their own. The
        // list {"cwt"} names the four-decimal units and matches "CWT" regardless of case.
        if (kind == "money")
            QCOMPARE(formatCreatePoMoney(value), text);
        else if (kind.startsWith("price:"))
            QCOMPARE(formatCreatePoUnitPrice(value, {"cwt"}, kind.mid(6)), text);
        else
            QCOMPARE(formatQtyGrouped(value, decimals), text);
    }

    void decimalPlaces()
    {
        // A real 20.0 counts as one decimal and the integer 20 as none, which agrees with the "of
        // 20.0" and "of 20" endings above.
        QCOMPARE(qtyDecimalPlaces(20.0), 1);
        QCOMPARE(qtyDecimalPlaces(Json(20)), 0);
        QCOMPARE(qtyDecimalPlaces(0.125), 3);
    }

    void priceHistoryEntry_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<QString>("created");
        QTest::addColumn<double>("qty"); // -1 = absent
        QTest::addColumn<QString>("prices");
        QTest::addColumn<double>("total");
        // Unit keys turn to lower case and " 0.5 " is trimmed and read as a number, while "x" is
        // dropped. The joined text expects ft before pc, although the JSON lists PC first.
        QTest::addRow("map of numbers and numeric texts, other entries dropped")
            << R"({"created_date":"3/1","qty":"12","buyer_price_per_unit":{"PC":4,"FT":" 0.5 ","LB":"x"},"price_unit":"PC","buyer_line_total":48})"
            << "3/1" << 12.0 << "ft=0.5;pc=4" << 48.0;
        // A lone price has no unit of its own and is filed under price_unit, giving cwt=7.25. An
        // unreadable total becomes 0, and a missing date reads "Original".
        QTest::addRow("single value stored under the price unit")
            << R"({"buyer_price_per_unit":"7.25","price_unit":"CWT","buyer_line_total":"abc"})" << "Original" << -1.0
            << "cwt=7.25" << 0.0;
        // Without a price unit there is no key to file the price under, so the map stays empty;
        // the total is still read.
        QTest::addRow("single value without a unit is dropped")
            << R"({"buyer_price_per_unit":3,"buyer_line_total":"12.5"})" << "Original" << -1.0 << "" << 12.5;
    }
    void priceHistoryEntry()
    {
        QFETCH(QString, json);
        QFETCH(QString, created);
        QFETCH(double, qty);
        QFETCH(QString, prices);
        QFETCH(double, total);
        const PriceHistoryEntry e = PriceHistoryEntry::fromJson(Json::parse(toStd(json)));
        QCOMPARE(e.createdDate, created);
        QCOMPARE(e.qty, qty < 0 ? std::nullopt : std::optional<double>(qty));
        QStringList got;
        for (auto it = e.buyerPricePerUnit.begin(); it != e.buyerPricePerUnit.end(); ++it)
            got << it.key() + "=" + QString::number(it.value());
        QCOMPARE(got.join(';'), prices);
        QCOMPARE(e.buyerLineTotal, total);
    }

    void priceHistoryText()
    {
        // An empty list is a valid, empty history, whereas an object, broken text, blanks and no
        // text at all give no history.
        QCOMPARE(parsePriceHistory(QString("[]"))->size(), std::size_t(0));
        QVERIFY(!parsePriceHistory(QString("{}")));
        QVERIFY(!parsePriceHistory(QString("not json")));
        QVERIFY(!parsePriceHistory(QString("   ")));
        QVERIFY(!parsePriceHistory(std::nullopt));
        // The stray 5 is skipped rather than spoiling the whole list.
        const auto list = parsePriceHistory(QString(R"([{"qty":2,"price_unit":"pc","buyer_price_per_unit":{"pc":3}},5])"));
        QCOMPARE(list->size(), std::size_t(1));
        QCOMPARE(list->front().priceForOwnUnit(), 3.0);
        QCOMPARE(list->front().priceForUnit("PC"), 3.0);
        // A unit without a price gives 0, so callers cannot tell it from a real price of zero.
        QCOMPARE(list->front().priceForUnit("ft"), 0.0);

        // An empty history is encoded as no text, so it does not come back as an empty list.
        QVERIFY(!encodePriceHistory(std::vector<PriceHistoryEntry>{}));
        const QString text = *encodePriceHistory(list);
        // Compares the exact text, which fixes the key order, the filled-in defaults and the real
        // form 2.0. Changing any of these changes the stored format.
        QCOMPARE(text, QString(R"([{"created_date":"Original","qty":2.0,"qty_unit":"","buyer_price_per_unit":{"pc":3.0},)"
                               R"("price_unit":"pc","buyer_line_total":0.0}])"));
        QCOMPARE(parsePriceHistory(text)->front().qty, std::optional<double>(2));
    }
};

FERROLYN_TEST_GUILESS_MAIN(TestCreatePoLine)
#include "tst_create_po_line.moc"
