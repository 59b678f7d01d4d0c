/*
 * Pins the rules that turn catalogue and server data into displayed prices: number formatting,
 * decimal precision, buyer spread, weight brackets, unit options and the ZIP a search starts with.
 * Most checks come as a pair of slots, where the _data slot fills a table and its partner runs
 * once per row, reading the columns back by name with QFETCH. Input is mostly JSON text, so
 * parsing is tested together with the rule behind it. One test builds a ProviderContainer instead
 * and follows a change from the pickup address holder to the default ZIP holder.
 */
#include "core/pricing/pricing_rules.h"
#include "features/search_pricing/models/price_search_models.h"
#include "features/search_pricing/models/weight_price_bracket.h"
#include "core/config/runtime_client.h"
#include "features/purchase_order/state/checkout_config_state.h"
#include "features/search_pricing/providers/price_search_header_providers.h"

#include <QTest>

#include <cmath>
#include <limits>

using namespace ferrolyn;

namespace {

Json parse(const char* text)
{
    return Json::parse(text);
}

// Goes through parseList rather than building brackets by hand, so tests that use it also cover
// the skipping, truncating and sorting done there.
QList<WeightPriceBracket> brackets(const char* json)
{
    return WeightPriceBracket::parseList(parse(json));
}

} // namespace

class TestPricingRules : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void toFixedLikeIntl_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        // The double nearest to 1.005 lies slightly below it, so rounding the binary value gives
        // 1.00. Rounding on the shortest decimal text, "1.005", sees a 5 and gives 1.01.
        QTest::newRow("1.005 rounds on its decimal text") << 1.005 << 2 << "1.01";
        // Rounding half to even would give 2 here.
        QTest::newRow("half up at 0 decimals") << 2.5 << 0 << "3";
        // The carry runs through both decimals into the integer part and makes it one digit
        // longer, from 9.999 to 10.00.
        QTest::newRow("carry through every nine") << 9.999 << 2 << "10.00";
        QTest::newRow("integer padded") << 12.0 << 2 << "12.00";
        QTest::newRow("padded to four") << 0.1 << 4 << "0.1000";
        // The sign has to be settled after rounding: -0.004 becomes zero, and "-0.00" must not
        // appear.
        QTest::newRow("negative rounding to zero has no sign") << -0.004 << 2 << "0.00";
        // Rounding works on the magnitude, so a negative half moves away from zero: -1.235 gives
        // -1.24, not -1.23.
        QTest::newRow("negative keeps its sign") << -1.235 << 2 << "-1.24";
        // Rounding digit by digit from the right would turn 1.2349 into 1.235 and then 1.24. The
        // first dropped digit is 4, so the result stays 1.23.
        QTest::newRow("only the next digit decides") << 1.2349 << 2 << "1.23";
        // The shortest text of this value is in exponent form, with no plain run of decimals to
        // cut, so digit rounding cannot be applied to it directly.
        QTest::newRow("exponent form falls back to fixed point") << 1.5e-7 << 2 << "0.00";
        QTest::newRow("large exponent form") << 1e21 << 0 << "1000000000000000000000";
    }
    void toFixedLikeIntl()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        // The namespace is needed because the slot has the same name as the function under test;
        // unqualified, the name would find the slot itself.
        QCOMPARE(ferrolyn::toFixedLikeIntl(value, decimals), expected);
    }

    // NaN and infinity have no digits to round or group. The expected text is taken from
    // QString::number, so the test does not fix how Qt spells these values.
    void nonFiniteValuesDoNotCrash()
    {
        QCOMPARE(ferrolyn::toFixedLikeIntl(std::numeric_limits<double>::quiet_NaN(), 2),
                 QString::number(std::numeric_limits<double>::quiet_NaN(), 'f', 2));
        QCOMPARE(ferrolyn::formatPriceWithCommas(std::numeric_limits<double>::infinity(), 2),
                 QString::number(std::numeric_limits<double>::infinity(), 'f', 2));
    }

    void formatPriceWithCommas_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("expected");
        QTest::newRow("millions") << 1234567.891 << 2 << "1,234,567.89";
        // The minus sign must not count as a digit when groups of three are formed.
        QTest::newRow("negative thousands") << -1234.5 << 2 << "-1,234.50";
        QTest::newRow("no separator below a thousand") << 999.9999 << 4 << "999.9999";
        // Commas have to be placed after rounding: 999.99999 has three integer digits, but at four
        // decimals it becomes 1000.0000 and needs a separator.
        QTest::newRow("rounding adds a group") << 999.99999 << 4 << "1,000.0000";
        QTest::newRow("negative zero after rounding") << -0.001 << 2 << "0.00";
        // A digit count that divides evenly by three must not produce a leading comma.
        QTest::newRow("exactly three digits") << 100.0 << 0 << "100";
    }
    void formatPriceWithCommas()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, expected);
        QCOMPARE(ferrolyn::formatPriceWithCommas(value, decimals), expected);
    }

    void fourDecimalUnits_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("present");
        QTest::addColumn<QStringList>("units");
        // The outer quotes belong to the JSON, so this is a string that merely looks like a list.
        // Brackets are stripped, the rest is split at commas, and each unit is trimmed and
        // lower-cased.
        QTest::newRow("bracketed text") << QByteArray(R"("[LB, Cwt]")") << true << QStringList{"cwt", "lb"};
        QTest::newRow("list with null and blanks") << QByteArray(R"([" LB ", null, " Ft "])") << true << QStringList{"ft", "lb"};
        // Empty text is a present but empty set, whereas JSON null gives no value at all. The
        // present column keeps the two apart.
        QTest::newRow("empty text stays empty") << QByteArray(R"("")") << true << QStringList{};
        QTest::newRow("empty brackets") << QByteArray(R"("[]")") << true << QStringList{};
        QTest::newRow("null is none") << QByteArray("null") << false << QStringList{};
    }
    void fourDecimalUnits()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, present);
        QFETCH(QStringList, units);
        const auto parsed = parseFourDecimalUnits(Json::parse(value.toStdString()));
        QCOMPARE(parsed.has_value(), present);
        if (parsed) {
            // Sorting removes any dependence on the order values() returns, which is why the
            // expected lists are written alphabetically.
            QStringList got = parsed->values();
            got.sort();
            QCOMPARE(got, units);
        }
    }

    void pricePrecision_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<bool>("safe");
        QTest::addColumn<int>("decimals");
        // The set passed below holds just "lb", so the unit must be trimmed and lower-cased before
        // it is looked up.
        QTest::newRow("four-decimal unit with blanks") << " LB " << false << 4;
        // Being safe outranks the unit: the same " LB " that gives four decimals above gives two
        // here.
        QTest::newRow("safe product always two") << " LB " << true << 2;
        QTest::newRow("unit not in the set") << "cwt" << false << 2;
    }
    void pricePrecision()
    {
        QFETCH(QString, unit);
        QFETCH(bool, safe);
        QFETCH(int, decimals);
        QCOMPARE(pricePrecisionForUnit(unit, {QStringLiteral("lb")}, safe), decimals);
    }

    void catalogPriceValue_data()
    {
        QTest::addColumn<QByteArray>("cell");
        QTest::addColumn<double>("expected");
        // The dollar sign, the thousands comma and the trailing blank all have to go before the
        // text reads as 1234.5.
        QTest::newRow("money text") << QByteArray(R"("$1,234.50 ")") << 1234.5;
        QTest::newRow("not a number") << QByteArray(R"("N/A")") << 0.0;
        QTest::newRow("null") << QByteArray("null") << 0.0;
        QTest::newRow("integer") << QByteArray("3") << 3.0;
        QTest::newRow("a list") << QByteArray("[1]") << 0.0;
        // Common number parsers accept "inf", so a successful parse is not enough; the result must
        // be finite as well.
        QTest::newRow("text infinity is not a price") << QByteArray(R"("inf")") << 0.0;
    }
    void catalogPriceValue()
    {
        QFETCH(QByteArray, cell);
        QFETCH(double, expected);
        const Json value = Json::parse(cell.toStdString());
        QCOMPARE(ferrolyn::catalogPriceValue(&value), expected);
        // A null pointer stands for an absent cell and reads as 0, like a cell that holds null.
        QCOMPARE(ferrolyn::catalogPriceValue(nullptr), 0.0);
    }

    void spreadAppliesToServerPricesOnly()
    {
        // The rate applies just when the first flag is on and the second, which marks a safe
        // product, is off. Otherwise the factor is 1.0, which leaves a price unchanged.
        QCOMPARE(buyerSpreadMultiplier(true, false, 0.97), 0.97);
        QCOMPARE(buyerSpreadMultiplier(true, true, 0.97), 1.0);
        QCOMPARE(buyerSpreadMultiplier(false, false, 0.97), 1.0);

        const ProductPriceMap prices{{"12", {{"ft", 10.0}}}, {"34", {{"ft", 20.0}}}};
        const auto isSafe = [](const QString& id) { return id == QLatin1String("34"); };
        const ProductPriceMap spread = applyBuyerSpreadToPriceMap(prices, true, isSafe, 0.9);
        // 10.0 * 0.9 is compared with QCOMPARE's relative tolerance for doubles, so the product
        // need not match 9.0 bit for bit. Product 34 is safe and keeps its 20.0.
        QCOMPARE(spread.value("12").value("ft"), 9.0);
        QCOMPARE(spread.value("34").value("ft"), 20.0);
        QCOMPARE(prices.value("12").value("ft"), 10.0); // the given map is untouched
        QCOMPARE(applyBuyerSpreadToPriceMap(prices, false, isSafe, 0.9), prices);
    }

    void unitsInOrderWithLabels()
    {
        QStringList names, labels;
        for (PricingUnit u : allPricingUnits()) {
            names << pricingUnitName(u);
            labels << pricingUnitLabel(u);
        }
        // The sequence is part of the contract, since pricingUnitOptionsFor returns its choices in
        // this same order.
        QCOMPARE(names, (QStringList{"ft", "pc", "lb", "cwt", "nton"}));
        QCOMPARE(labels, (QStringList{"FT", "PC", "LB", "CWT", "NTON"}));
        QCOMPARE(pricingUnitFromName("nton"), std::optional<PricingUnit>(PricingUnit::nton));
        // Lookup by name is case-sensitive, so an upper-case label cannot be passed in as it is.
        QVERIFY(!pricingUnitFromName("NTON"));
    }

    // The choice falls through four steps: a bracket flagged as default, else the third bracket,
    // else the first when there are fewer than three, else 5000 when there are none.
    void defaultOrderSize_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("no brackets") << QByteArray("[]") << qint64(5000);
        QTest::newRow("third without a default")
            << QByteArray(R"([{"low_value_lbs":0},{"low_value_lbs":2000},{"low_value_lbs":5000},{"low_value_lbs":10000}])")
            << qint64(5000);
        // The list is sorted by low bound before the first is taken, so 0 wins although 2000 was
        // given first.
        QTest::newRow("first of fewer than three")
            << QByteArray(R"([{"low_value_lbs":2000},{"low_value_lbs":0}])") << qint64(0);
        // Without the flag the third bracket after sorting, 5000, would be chosen. The flagged one
        // wins from any position.
        QTest::newRow("the default wherever it stands")
            << QByteArray(R"([{"low_value_lbs":0},{"low_value_lbs":5000},{"low_value_lbs":10000},{"low_value_lbs":2000,"default_bracket":1}])")
            << qint64(2000);
        // Flags count as numbers, not as text, so neither bracket is marked and the first of the
        // two is used.
        QTest::newRow("text flags do not mark")
            << QByteArray(R"([{"low_value_lbs":0,"default_bracket":"1"},{"low_value_lbs":700,"default_bracket":"true"}])")
            << qint64(0);
        QTest::newRow("not a list") << QByteArray(R"({"low_value_lbs":1})") << qint64(5000);
    }
    void defaultOrderSize()
    {
        QFETCH(QByteArray, list);
        QFETCH(qint64, expected);
        QCOMPARE(defaultOrderSizeFromBrackets(brackets(list.constData())), expected);
    }

    void bracketLabelsFollowTheSortedList()
    {
        // The brackets arrive out of order with a stray string between them. Parsing drops the
        // string, sorts by low bound and cuts fractions off, so id 2.9 becomes 2 and 2000.7
        // becomes 2000.
        const auto list = brackets(R"([{"id":3,"low_value_lbs":5000,"high_value_lbs":999999},
                                        "skipped",
                                        {"id":1,"low_value_lbs":0,"high_value_lbs":1999},
                                        {"id":2.9,"low_value_lbs":2000.7,"high_value_lbs":4999}])");
        QCOMPARE(list.size(), 3);
        QCOMPARE(list.at(1).id, 2);
        QCOMPARE(list.at(1).lowValueLbs, qint64(2000));
        const auto options = orderSizeOptionsFromBrackets(list);
        QCOMPARE(options.size(), 3);
        QCOMPARE(options.at(0), (PriceSearchOrderSizeOption{0, "0 to 1,999"}));
        QCOMPARE(options.at(1), (PriceSearchOrderSizeOption{2000, "2,000 to 4,999"}));
        // The last option is open-ended: its high bound of 999999 is not shown.
        QCOMPARE(options.at(2), (PriceSearchOrderSizeOption{5000, "5,000+"}));
        // A bound that is not a number reads as 0.
        QCOMPARE(brackets(R"([{"low_value_lbs":"900"}])").at(0).lowValueLbs, qint64(0));
    }

    void availableUnits()
    {
        // "EA" is another name for pc. The blank text, the number and the row without the key add
        // no unit and raise no error.
        const std::vector<Json> rows{parse(R"({"PUM_Dropdown_Options":"FT, EA"})"),
                                     parse(R"({"PUM_Dropdown_Options":"lb"})"),
                                     parse(R"({"PUM_Dropdown_Options":"  "})"), parse(R"({"PUM_Dropdown_Options":3})"),
                                     parse(R"({})")};
        const QSet<QString> units = collectAvailablePriceUnits(rows);
        QCOMPARE(units, (QSet<QString>{"ft", "pc", "lb"}));
        QCOMPARE(pricingUnitOptionsFor(units), (QList<PricingUnit>{PricingUnit::ft, PricingUnit::pc, PricingUnit::lb}));
        // An empty set means nothing is known about the units, so all five are offered rather than
        // none. A set with no recognised unit, such as "box", is treated alike.
        QCOMPARE(pricingUnitOptionsFor({}).size(), 5);
        QCOMPARE(pricingUnitOptionsFor({QStringLiteral("box")}).size(), 5);
    }

    void defaultZip_data()
    {
        QTest::addColumn<QByteArray>("settings");
        QTest::addColumn<QString>("expected");
        QTest::newRow("a number") << QByteArray(R"({"user":{"price_search_zip":12345}})") << "12345";
        QTest::newRow("trimmed text") << QByteArray(R"({"user":{"price_search_zip":" 12345 "}})") << "12345";
        QTest::newRow("missing") << QByteArray(R"({"user":{}})") << "63105";
        QTest::newRow("blank") << QByteArray(R"({"user":{"price_search_zip":"  "}})") << "63105";
        QTest::newRow("not yet loaded") << QByteArray("null") << "63105";
        QTest::newRow("an invalid ZIP is kept for the field") << QByteArray(R"({"user":{"price_search_zip":"1234"}})") << "1234";
    }
    void defaultZip()
    {
        QFETCH(QByteArray, settings);
        QFETCH(QString, expected);
        const Json value = Json::parse(settings.toStdString());
        // JSON null in the table stands for settings that have not loaded, which the function
        // receives as nullopt.
        QCOMPARE(defaultPriceSearchZip(value.is_null() ? std::nullopt : std::optional<Json>(value)), expected);
    }

    void pickupZipForDuvanel()
    {
        const Json settings = parse(R"({"user":{"price_search_zip":"11111"}})");
        QCOMPARE(defaultPriceSearchZipFor("duvanel", QStringLiteral("60601"), settings), QStringLiteral("60601"));
        // Without a pickup address this client gets an empty ZIP. Neither the 11111 from the
        // settings nor the general fallback may stand in for it.
        QCOMPARE(defaultPriceSearchZipFor("duvanel", std::nullopt, settings), QString());
        QCOMPARE(defaultPriceSearchZipFor("mardex", QStringLiteral("60601"), settings), QStringLiteral("11111"));
    }

    // The pickup tenant's seed ZIP follows the pickup address holder as it loads, changes and clears.
    void pickupZipFollowsThePickupAddress()
    {
        auto config = std::make_shared<ValueNotifier<ClientConfig>>(ClientConfig{});
        ClientConfig duvanel;
        duvanel.id = QStringLiteral("duvanel");
        // The client is set before the container is built, so the first read of the ZIP already
        // takes the pickup branch and gives an empty text.
        config->set(duvanel);
        ProviderContainer container{{clientConfigProvider.overrideWithValue(config)}};
        // The reference is taken once and read after each change, so the provider has to update
        // this same holder for the later checks to pass.
        const ValueNotifier<QString>& zip = container.read(defaultPriceSearchZipProvider);
        QCOMPARE(zip.state(), QString());
        SellerPickupAddressNotifier& pickup = container.read(sellerPickupAddressProvider);
        QVERIFY(pickup.setSellerPickupAddress(parse(R"({"location_name":"Yard","location_address":{"zip":" 43604 "}})")));
        QCOMPARE(zip.state(), QStringLiteral("43604"));
        QVERIFY(pickup.setSellerPickupAddress(parse(R"({"location_name":"Yard","location_address":{"zip":"60601"}})")));
        QCOMPARE(zip.state(), QStringLiteral("60601"));
        // Clearing must empty the ZIP too; a leftover 60601 would seed a search with an address
        // that is gone.
        pickup.clear();
        QCOMPARE(zip.state(), QString());
    }

    // The field never shows one ZIP while prices are asked for another.
    void zipSeedPricesOnlyWhatTheFieldShows_data()
    {
        QTest::addColumn<QString>("seed");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("pricing");
        QTest::addColumn<bool>("error");
        QTest::newRow("valid") << "77001" << "77001" << "77001" << false;
        // The fallback is written into the field as well, so the user sees the ZIP that prices are
        // asked for.
        QTest::newRow("blank uses the fallback in both") << "" << "63105" << "63105" << false;
        // Refused text stays in the field for correction, while the empty pricing column means
        // that no ZIP is passed on for pricing.
        QTest::newRow("ZIP+4 is refused") << "77001-1234" << "77001-1234" << "" << true;
        QTest::newRow("letters are refused") << "abcde" << "abcde" << "" << true;
        QTest::newRow("four digits are refused") << "1234" << "1234" << "" << true;
        // These are five digits to QChar::isDigit, so the check has to accept 0 to 9 alone.
        QTest::newRow("non-ASCII digits are refused") << QString::fromUtf8("١٢٣٤٥") << QString::fromUtf8("١٢٣٤٥") << "" << true;
    }
    void zipSeedPricesOnlyWhatTheFieldShows()
    {
        QFETCH(QString, seed);
        QFETCH(QString, field);
        QFETCH(QString, pricing);
        QFETCH(bool, error);
        const PriceSearchZipSeed got = priceSearchZipSeed(seed);
        QCOMPARE(got.fieldText, field);
        QCOMPARE(got.pricingZip.value_or(QString()), pricing);
        QCOMPARE(got.error.has_value(), error);
        // The optional is read just for rows that expect an error, after the check above has shown
        // that it holds one.
        if (error)
            QCOMPARE(*got.error, kInvalidZipFieldError);
    }
};

// The Q_OBJECT class is defined in a .cpp file, so the .moc file has to be included after it;
// without it the class's meta-object functions would be missing at link time.
FERROLYN_TEST_GUILESS_MAIN(TestPricingRules)
#include "tst_pricing_rules.moc"
