/*
 * Exercises the purchase-order line state without any user interface. Most tests load one or more
 * lines into their own PoLinesNotifier, call an operation and read the result back through lines()
 * or state(), using the returned flag as the sign of a change. Later tests cover the small holders
 * beside it, the per-mode providers whose totals follow the lines, and the check of a saved
 * draft's prices against fresh ones. Products and draft rows are written as JSON text and pass
 * through the same conversion functions as the code under test expects.
 */
#include "features/purchase_order/state/po_lines_state.h"
#include "features/purchase_order/utils/pricing_engine.h"

#include <QTest>

using namespace ferrolyn;

namespace {

ProductRow product(const char* json)
{
    return makeProductRow(Json::parse(json));
}

PoDraftLineModel draftLine(const char* json)
{
    return PoDraftLineModel::fromJson(Json::parse(json));
}

// Flattens the ids into one list, with "-" for a line that has none, so that order and gaps are
// compared in a single assertion.
QStringList cartIds(const std::vector<CreatePoLine>& lines)
{
    QStringList out;
    for (const auto& l : lines)
        out << l.cartItemId.value_or("-");
    return out;
}

} // namespace

// Qt Test runs each private slot as a test. A slot whose name ends in _data is not a test itself:
// it supplies the rows for the slot of the same name without the ending.
class TestPoLinesState : public QObject {
    Q_OBJECT
private slots:
    void settersCreateMissingLinesAndReportChanges()
    {
        PoLinesNotifier n;
        int publishes = 0;
        auto handle = n.listen([&](const PoLines&, const PoLines&) { ++publishes; });
        n.loadFromLines({CreatePoLine::empty(1), CreatePoLine::empty(2)});
        // Loading may publish too, so the counter starts again here and counts only what the
        // setters cause.
        publishes = 0;

        QVERIFY(n.setQuantity(5, 10.0));
        QCOMPARE(n.lines().size(), std::size_t(5));
        for (int i = 0; i < 5; ++i)
            QCOMPARE(n.lines()[i].lineNumber, i + 1);
        QCOMPARE(n.lines()[4].quantity, std::optional<double>(10));
        // The count is remembered rather than compared with a fixed number: how often the growing
        // list publishes is left open, but a repeated value must add nothing.
        const int afterSet = publishes;
        QVERIFY(!n.setQuantity(5, 10.0)); // same value: nothing published
        QCOMPARE(publishes, afterSet);

        // The first session id sticks. A second, different id is refused with false and the line
        // keeps "s-1".
        QVERIFY(n.setLineSessionId(5, "s-1"));
        QVERIFY(!n.setLineSessionId(5, "s-2"));
        QCOMPARE(n.lines()[4].lineSessionId, std::optional<QString>("s-1"));

        // Price operations never create lines.
        PoLinesNotifier small;
        small.loadFromLines({CreatePoLine::empty(1), CreatePoLine::empty(2)});
        small.applyPrice(5, 0, false, {}, {{"pc", 4}}, 0);
        QCOMPARE(small.lines().size(), std::size_t(2));
        // Clearing a line that does not exist reports false, where a setter would have created it.
        QVERIFY(!small.clearLine(5));
    }

    void statusClearsTheInvalidMark()
    {
        PoLinesNotifier n;
        CreatePoLine l = CreatePoLine::empty(1);
        // Starts with the mark set, so the first status change has something to clear. Going back
        // to "active" must not bring it back, and setting the same status twice reports no change.
        l.qtyInvalid = true;
        n.loadFromLines({l});
        QVERIFY(n.setLineStatus(1, "SKIPPED"));
        QVERIFY(!n.lines()[0].qtyInvalid);
        QVERIFY(n.setLineStatus(1, "active"));
        QVERIFY(!n.lines()[0].qtyInvalid);
        QVERIFY(!n.setLineStatus(1, "active"));
    }

    void setProductResetsTheLine()
    {
        PoLinesNotifier n;
        CreatePoLine l = CreatePoLine::empty(1);
        // Every field that the reset should touch gets a value first; otherwise a field left alone
        // would look the same as one that was cleared.
        l.quantity = 100;
        l.unitPrice = 4;
        l.extendedPrice = 400;
        l.calculationPrice = 4;
        l.suggestedQty = 120;
        l.qtyInvalid = true;
        l.domesticOnly = true;
        l.cartItemId = "c-1";
        l.lineStatus = "active";
        l.productTag = "OLD";
        n.loadFromLines({l});
        // The first entry of each dropdown list becomes the line's unit: "FT,PC" gives FT and
        // "CWT, LB" gives CWT. The numeric Product_ID 77 is looked up in the part number mapping
        // under the text "77".
        QVERIFY(n.setProduct(1, product(R"({"Product_ID":77,"UI_Description":"FLAT BAR","QUM_Dropdown_Options":"FT,PC",
                                            "PUM_Dropdown_Options":"CWT, LB"})"),
                             PoPartNumberTags{{"77", "MY-77"}}));
        const CreatePoLine& out = n.lines()[0];
        QCOMPARE(out.description, std::optional<QString>("FLAT BAR"));
        QVERIFY(!out.quantity && !out.unitPrice && !out.extendedPrice && !out.calculationPrice && !out.suggestedQty);
        QVERIFY(!out.qtyInvalid && !out.domesticOnly && !out.isBundleFeeApplied);
        QCOMPARE(out.quantityUnit, QString("FT"));
        QCOMPARE(out.pricingUnit, QString("CWT"));
        QCOMPARE(out.productTag, std::optional<QString>("MY-77"));
        // The cart id and the status belong to the line rather than to its product, so they
        // outlive the change of product.
        QCOMPARE(out.cartItemId, std::optional<QString>("c-1"));
        QCOMPARE(out.lineStatus, std::optional<QString>("active"));

        // Without a mapping the part number stays; with one lacking the product it clears.
        QVERIFY(n.setProduct(1, product(R"({"Product_ID":"78"})"), std::nullopt));
        QCOMPARE(n.lines()[0].productTag, std::optional<QString>("MY-77"));
        // This product has no dropdown options, so the unit falls back to PC instead of keeping FT
        // from the product before.
        QCOMPARE(n.lines()[0].quantityUnit, QString("PC"));
        QVERIFY(n.setProduct(1, product(R"({"Product_ID":"78"})"), PoPartNumberTags{{"1", "X"}}));
        QVERIFY(!n.lines()[0].productTag);
    }

    void bundleOfferAcceptAndUndo()
    {
        PoLinesNotifier n;
        CreatePoLine l = CreatePoLine::empty(1);
        l.quantity = 14;
        n.loadFromLines({l});
        // Undo without an accepted offer has no earlier quantity to restore and must leave the 14
        // as it is.
        n.undoBundleQtyOffer(1);
        QCOMPARE(n.lines()[0].quantity, std::optional<double>(14));
        n.setBundleQtyOffer(1, BundleQtyOffer{10, "pc", {}, 40, {}});
        // Accepting moves the typed 14 into preBundleQty, writes the offered 10 as the quantity
        // and drops the offer. Undo needs that saved 14, and empties it again once it is restored.
        n.acceptBundleQtyOffer(1);
        QCOMPARE(n.lines()[0].quantity, std::optional<double>(10));
        QCOMPARE(n.lines()[0].preBundleQty, std::optional<double>(14));
        QVERIFY(!n.lines()[0].bundleQtyOffer);
        n.undoBundleQtyOffer(1);
        QCOMPARE(n.lines()[0].quantity, std::optional<double>(14));
        QVERIFY(!n.lines()[0].preBundleQty && !n.lines()[0].bundleQtyOffer);
    }

    void clearKeepsOnlyNumberAndServerId()
    {
        PoLinesNotifier n;
        // Number 3 sits at index 0, which shows that clearLine finds a line by its lineNumber and
        // not by its position, and that the number is not reassigned.
        CreatePoLine l = CreatePoLine::empty(3);
        l.description = "X";
        l.quantity = 2;
        l.cartItemId = "c-3";
        l.lineStatus = "active";
        n.loadFromLines({l});
        QVERIFY(n.clearLine(3));
        QCOMPARE(n.lines()[0].lineNumber, 3);
        QCOMPARE(n.lines()[0].cartItemId, std::optional<QString>("c-3"));
        // The line counts as empty although it still has its cart id, so isEmpty() does not take
        // that id into account.
        QVERIFY(n.lines()[0].isEmpty() && !n.lines()[0].lineStatus);
    }

    void validateQuantityMarksAndClears()
    {
        PoLinesNotifier n;
        CreatePoLine l = CreatePoLine::empty(1);
        l.description = "FLAT";
        l.product = product(R"({"order_increment_pc":5})");
        // 7 is no multiple of the increment 5. The nearest multiple is 5 (7 / 5 = 1.4, rounded to
        // 1), so 5 is suggested and the prices worked out for 7 are removed.
        l.quantity = 7;
        l.unitPrice = 3;
        l.extendedPrice = 21;
        n.loadFromLines({l});
        QVERIFY(!n.validateQuantity(1));
        QVERIFY(n.lines()[0].qtyInvalid);
        QCOMPARE(n.lines()[0].suggestedQty, std::optional<double>(5));
        QVERIFY(!n.lines()[0].unitPrice && !n.lines()[0].extendedPrice);
        QVERIFY(n.setQuantity(1, 10.0));
        // 10 is two increments, so the check passes and neither the mark nor the old suggestion
        // may remain.
        QVERIFY(n.validateQuantity(1));
        QVERIFY(!n.lines()[0].qtyInvalid && !n.lines()[0].suggestedQty);
    }

    void applyPriceRefusalLeavesTheListAlone()
    {
        PoLinesNotifier n;
        CreatePoLine l = CreatePoLine::empty(1);
        l.product = product(R"({"order_increment_pc":1})");
        // 1e308 x 4 exceeds the largest double, about 1.8e308, so the extended price cannot be
        // represented and applyPrice throws.
        l.quantity = 1e308;
        n.loadFromLines({l});
        // A copy, not a reference: it must keep the state from before the call for the comparison
        // to prove that a throw leaves no half-priced line behind.
        const PoLines before = n.state();
        QVERIFY_THROWS_EXCEPTION(PoPricingError, n.applyPrice(1, 0, false, {}, {{"pc", 4}}, 0));
        QCOMPARE(n.state(), before);
    }

    void loadFromDraftLines()
    {
        PoLinesNotifier n;
        // Products are keyed by their id as text, while the draft rows hold it as a number.
        // Product 12 is sold by 20, and product 13 has no increment to check against.
        const PoProductRows products{{"12", product(R"({"Product_ID":12,"order_increment_pc":20})")},
                                      {"13", product(R"({"Product_ID":13})")}};
        const std::vector<PoDraftLineModel> rows{
            draftLine(R"({"id":"c1","po_line":9,"qty":0,"buyer_price_per_unit":0,"description":""})"),
            draftLine(R"({"id":"c2","product_id":12,"qty":30,"qty_unit":"EA","price_unit":"CWT",
                         "buyer_price_per_unit":"4.5","buyer_line_total":135,"product_tag":"OLD"})"),
            draftLine(R"({"id":"c3","product_id":13,"qty":1,"product_tag":"KEEP",
                         "line_history":[{"qty":1}]})")};
        // The mapping knows product 13 only, so the saved "OLD" of product 12 is dropped and the
        // call returns true to report it.
        const bool tookRemembered = n.loadFromDraftLines(rows, products, {{"13", "KEEP"}});
        QVERIFY(tookRemembered); // line 2's saved part number is not in the non-empty mapping
        const auto& lines = n.lines();
        QCOMPARE(lines.size(), std::size_t(3));
        // Lines are numbered by their place in the draft, so the stored po_line 9 becomes 1.
        QCOMPARE(lines[0].lineNumber, 1);
        // A stored quantity or price of 0 and an empty description are read as absent, not as
        // values.
        QVERIFY(!lines[0].quantity && !lines[0].unitPrice && !lines[0].description && !lines[0].product);
        // Units are brought to one lower-case form on loading, and "EA" is treated as "pc".
        QCOMPARE(lines[1].quantityUnit, QString("pc"));
        QCOMPARE(lines[1].pricingUnit, QString("cwt"));
        // 30 by 20 is 1.5 increments, which rounds up to 2 x 20 = 40. Unlike validateQuantity,
        // loading marks the line but keeps the prices that were saved with it.
        QVERIFY(lines[1].qtyInvalid);
        QCOMPARE(lines[1].suggestedQty, std::optional<double>(40));
        QCOMPARE(lines[1].unitPrice, std::optional<double>(4.5)); // stored prices kept
        QCOMPARE(lines[1].extendedPrice, std::optional<double>(135));
        QVERIFY(!lines[1].productTag);
        QCOMPARE(lines[2].productTag, std::optional<QString>("KEEP"));
        QCOMPARE(lines[2].priceHistory->size(), std::size_t(1));
        QCOMPARE(lines[2].cartItemId, std::optional<QString>("c3"));
        QCOMPARE(lines[2].lineStatus, std::optional<QString>("active"));

        // An empty mapping is no evidence against a saved part number: "OLD" stays and the call
        // returns false.
        QVERIFY(!n.loadFromDraftLines(rows, products, {}));
        QCOMPARE(n.lines()[1].productTag, std::optional<QString>("OLD"));
    }

    void mergeCartItemIds()
    {
        PoLinesNotifier n;
        std::vector<CreatePoLine> lines;
        for (const auto* id : {"b", "", "x", ""}) {
            // The size is read before the line is added, so the lines are numbered 1 to 4.
            CreatePoLine l = CreatePoLine::empty(int(lines.size()) + 1);
            if (*id)
                l.cartItemId = QString(id);
            lines.push_back(l);
        }
        n.loadFromLines(lines);
        n.mergeCartItemIds({draftLine(R"({"id":"a"})"), draftLine(R"({"id":"b"})"), draftLine(R"({})"),
                            draftLine(R"({"id":"c"})")});
        QCOMPARE(cartIds(n.lines()), QStringList({"b", "a", "-", "c"}));
    }

    void smallHolders()
    {
        PricingInFlightNotifier inFlight;
        inFlight.markInFlight({1, 2});
        // Marks add up over calls and are removed one by one: {1, 2} plus {3} less {2} leaves {1,
        // 3}.
        inFlight.markInFlight({3});
        inFlight.clearInFlight({2});
        QCOMPARE(inFlight.state(), QSet<int>({1, 3}));

        OrderChargesNotifier charges;
        const Json reply = Json::parse(R"({"sales_tax":12.5,"deposit":100,"processing_fees":3})");
        charges.apply(reply, QString("card"));
        QCOMPARE(charges.state(), (PoOrderCharges{12.5, 100, 3}));
        // The deposit counts for "card" above but not for these methods, nor when no method is
        // chosen, although the reply still says 100.
        for (const std::optional<QString>& method : {std::optional<QString>("bnpl"), std::optional<QString>("check"),
                                                     std::optional<QString>()}) {
            charges.apply(reply, method);
            QCOMPARE(charges.state().deposit, 0.0);
        }
        // A reply without any amounts replaces the earlier tax and fees instead of leaving them
        // standing.
        charges.apply(Json::object(), QString("ach_credit"));
        QCOMPARE(charges.state(), PoOrderCharges{});

        ChargesCounterNotifier counter;
        // bump() returns the value after counting, so the first call gives 1.
        QCOMPARE(counter.bump(), 1);
        QCOMPARE(counter.bump(), 2);
        counter.reset();
        QCOMPARE(counter.state(), 0);
    }

    void perModeProvidersAndDerivedValues()
    {
        ProviderContainer container;
        auto& quote = container.read(poLinesProviderFor(PoMode::Quote));
        auto& purchase = container.read(poLinesProviderFor(PoMode::Purchase));
        QVERIFY(&quote != &purchase);
        // Both derived values are read before any line is loaded. The later checks on the same
        // references therefore show that they follow the notifier and are not computed once.
        auto& total = container.read(materialTotalProvider(PoMode::Quote));
        auto& weight = container.read(totalWeightProvider(PoMode::Quote));

        CreatePoLine a = CreatePoLine::empty(1);
        a.extendedPrice = 100;
        a.quantity = 2;
        a.product = product(R"({"order_increment_ft":20,"order_increment_lb":40,"order_increment_pc":1})");
        // The copy differs only in number and status. If the SKIPPED line were counted, the totals
        // would be 200 and 160 instead of 100 and 80 (2 pc x 40 lb).
        CreatePoLine b = a;
        b.lineNumber = 2;
        b.lineStatus = "SKIPPED";
        quote.loadFromLines({a, b});
        QCOMPARE(total.state(), 100.0);
        QCOMPARE(weight.state(), 80.0);
        // The purchase notifier has not been loaded, so its total stays 0 while the quote total is
        // 100.
        QCOMPARE(container.read(materialTotalProvider(PoMode::Purchase)).state(), 0.0);
        quote.reset();
        QCOMPARE(total.state(), 0.0);
    }

    void draftPriceCheck_data()
    {
        QTest::addColumn<QString>("unit");
        QTest::addColumn<double>("fresh");
        QTest::addColumn<bool>("expired");
        QTest::addRow("two-decimal unit: 10.004 and 10.001 both read 10.00") << "ft" << 10.001 << false;
        QTest::addRow("four-decimal unit: they differ") << "CWT" << 10.001 << true;
        QTest::addRow("fresh price far off") << "ft" << 11.0 << true;
    }
    void draftPriceCheck()
    {
        QFETCH(QString, unit);
        QFETCH(double, fresh);
        QFETCH(bool, expired);
        DraftPriceCheck check;
        check.draft.id = "d1";
        check.draft.shippingDetails.zip = "75001";
        check.draftLines = {draftLine(R"({"product_id":12,"buyer_price_per_unit":10.004,"qty":3})")};
        // The unit keeps the case it has in the row, here "CWT", while fourDecimalUnits and the
        // price map use lower case. The check has to match them regardless of case.
        check.draftLines[0].priceUnit = unit;
        check.fourDecimalUnits = {"cwt"};
        // No server prices were fetched, so the answer is "unknown" rather than false, which would
        // claim that the prices still hold.
        QCOMPARE(draftPricesExpired(check), std::nullopt); // no compare-only run: header left alone
        check.serverPrices = QHash<QString, UnitPriceMap>{{"12", {{unit.toLower(), fresh}}}};
        QCOMPARE(draftPricesExpired(check), std::optional<bool>(expired));
        // Without a zip the fresh prices no longer count and the draft's own pricingExpired flag
        // is returned: false first, then true once it is set.
        check.draft.shippingDetails.zip.clear();
        QCOMPARE(draftPricesExpired(check), std::optional<bool>(false));
        check.draft.pricingExpired = true;
        QCOMPARE(draftPricesExpired(check), std::optional<bool>(true));
    }

    void duvanelFreshPriceCarriesTheBundleFee()
    {
        DraftPriceCheck check;
        check.draft.shippingDetails.zip = "75001";
        // 25 pieces in bundles of 10 leave half a bundle, which is what brings the fee into play.
        check.draftLines = {draftLine(R"({"product_id":12,"buyer_price_per_unit":8,"qty":25,"qty_unit":"pc","price_unit":"pc"})")};
        check.serverPrices = QHash<QString, UnitPriceMap>{{"12", {{"pc", 4}}}};
        check.productMapping = {{"12", product(R"({"pc_bdl":10,"order_increment_pc":1})")}};
        AdminCheckoutConfig config;
        config.brokenBundleFee = 50;
        config.volumePricingBrackets = {{0, std::nullopt, 2}};
        check.config = config;
        QCOMPARE(draftPricesExpired(check), std::optional<bool>(true)); // plain 4 against the stored 8
        // Nothing but this flag changes between the two checks. It decides whether the fresh price
        // is compared with the bundle fee included.
        check.isDuvanel = true;
        QCOMPARE(draftPricesExpired(check), std::optional<bool>(false)); // (4 x 25 + 50 x 2) / 25 = 8
    }

    void bundleMultiplierFlag()
    {
        // Without a config there are no brackets to consult, and the multiplier is taken to apply.
        QVERIFY(bundleWeightMultiplierApplies(std::nullopt, 100));
        AdminCheckoutConfig config;
        // A multiplier of 0 means that the fee is off for that weight: 100 lb falls in the first
        // bracket and gives false, 5000 lb in the open second one and gives true.
        config.volumePricingBrackets = {{0, 1000, 0}, {1001, std::nullopt, 2}};
        QVERIFY(!bundleWeightMultiplierApplies(config, 100));
        QVERIFY(bundleWeightMultiplierApplies(config, 5000));
    }
};

// The test class is declared in a source file, so the moc result has to be included below; without
// it the Q_OBJECT members would have no definitions to link.
FERROLYN_TEST_GUILESS_MAIN(TestPoLinesState)
#include "tst_po_lines_state.moc"
