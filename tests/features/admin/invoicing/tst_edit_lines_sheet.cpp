// The edit-lines sheet over a small order with a gap in its line numbers:
// amounts by the invoice rule, what blocks saving, the numbering of new
// lines and the bodies the two saves send.

#include "features/admin/invoicing/edit_lines_bundle_fee.h"
#include "features/admin/invoicing/edit_lines_sheet.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

// Lines 1 and 4 (2 and 3 were removed after checkout): 10 pc of a 360 lb
// beam at 0.5125/lb, and 40 ft of angle at 2.575/ft.
Json orderItem(const char* payment = "mardex_pay", bool cancelAll = false, const char* deposit = "300.00",
               const char* restockingFee = "0")
{
    const Json beam{{"order_increment_lb", 360}, {"order_increment_ft", 20}, {"order_increment_pc", 1}};
    return Json{{"buyer_po_number", "PO-7001"},
                {"seller_id", "seller-1"},
                {"buyer_internal_po", "JOB-1"},
                {"buyer_id", "buyer-1"},
                {"payment_method", payment},
                {"restocking_fee", restockingFee},
                {"deposit_amount", deposit},
                {"purchase_order_lines",
                 {{{"id", "pol-1"}, {"po_line", 1}, {"product_id", 11}, {"qty", "10"}, {"qty_unit", "PC"},
                   {"price_unit", "LB"}, {"buyer_price", "0.5125"}, {"seller_price", "0.4869"}, {"weight_parameter", beam},
                   {"shape", "W8X18"}, {"is_canceled", cancelAll ? 1 : 0}},
                  {{"id", "pol-4"}, {"po_line", 4}, {"product_id", 12}, {"qty", "40.0"}, {"qty_unit", "FT"},
                   {"price_unit", "FT"}, {"buyer_price", "2.575"}, {"seller_price", "2.45"}, {"is_canceled", cancelAll ? 1 : 0}}}}};
}

const InvoiceIncrements kBeam{{QStringLiteral("lb"), 360 * kInvoiceDecimalOne},
                              {QStringLiteral("ft"), 20 * kInvoiceDecimalOne},
                              {QStringLiteral("pc"), kInvoiceDecimalOne}};

// A beam sold in bundles of 10 pieces (200 ft), 360 lb a piece, as the
// catalogue names its keys.
const Json kBundledBeamRow{{"id", 501}, {"Pc_Bdl", 10}, {"Ft_Bdl", 200}, {"Order_Increment_LB", 360},
                           {"Order_Increment_FT", 20}, {"Order_Increment_PC", 1},
                           {"QUM_Dropdown_Options", "PC, FT"}, {"PUM_Dropdown_Options", "LB, CWT"}};

// A catalogue beam: 20 ft pieces of 360 lb, ordered by the foot or the
// piece, priced per hundredweight first.
Json beamRow(int id, const char* qtyUnits = "FT, EA, LB", const char* priceUnits = "CWT, NET_TON, LB, FT, EA")
{
    // The piece is called EA here while placed lines say PC, so the sheet has to treat both as the
    // same unit. The first unit in each list becomes the new line's default, which is why the
    // order inside the two texts matters to the tests.
    return Json{{"id", id},
                {"Key2", "W8X18"},
                {"Order_Increment_FT", 20},
                {"Order_Increment_EA", 1},
                {"Order_Increment_LB", 360},
                {"QUM_Dropdown_Options", qtyUnits},
                {"PUM_Dropdown_Options", priceUnits},
                {"domestic_material_only", 1}};
}

// The priced answer of one product, as the same map on both sides.
EditLinePrices pricesOf(std::map<QString, InvoiceDecimal> buyer, std::map<QString, InvoiceDecimal> seller = {})
{
    // An empty seller map means that both sides share the buyer's prices.
    return EditLinePrices{buyer, seller.empty() ? buyer : seller};
}

// Prices are whole numbers in millionths: 512'500 stands for 0.5125.
EditLinePrices perLb(InvoiceDecimal lb)
{
    return pricesOf({{QStringLiteral("lb"), lb}});
}

// Without brackets the fee counts once, and without a tolerance range no whole-bundle quantity is
// offered.
AdminCheckoutConfig bundleRule(double fee, std::vector<BundleMultiplierBracket> brackets = {},
                               std::vector<BundleToleranceRange> tolerance = {})
{
    AdminCheckoutConfig c;
    c.brokenBundleFee = fee;
    c.volumePricingBrackets = std::move(brackets);
    c.bundleBreakingTolerance = std::move(tolerance);
    return c;
}

} // namespace

// Lets bundleFee_data carry a whole configuration in a column; the full name is written out
// because the macro works at global scope.
Q_DECLARE_METATYPE(ferrolyn::AdminCheckoutConfig)

class TstEditLinesSheet : public QObject {
    Q_OBJECT
private slots:
    void loadsThePlacedLines();
    void typedPriceRecomputesTheLineAndResetRestores();
    void saveIsBlocked_data();
    void saveIsBlocked();
    void newLinesAreNumberedAfterTheHighest();
    void aPriceForAReplacedProductIsDropped();
    void newLinePricingAndIncrements_data();
    void newLinePricingAndIncrements();
    void spreadMultipliers_data();
    void spreadMultipliers();
    void spreadPrices();
    void sellerSideAndClosedLines();
    void depositAndTotalPurchase_data();
    void depositAndTotalPurchase();
    void saveBodies();
    void bundleFee_data();
    void bundleFee();
    void bundleRuleOnTheSheet();
};

void TstEditLinesSheet::loadsThePlacedLines()
{
    // True opens the sheet for editing the placed lines and adds no blank line; false, used
    // further down, puts a new line after them.
    const EditLinesSheet sheet(orderItem("ach_credit"), true);
    QCOMPARE(sheet.lines().size(), std::size_t(2));
    QCOMPARE(sheet.lines()[1].qty, QStringLiteral("40")); // 40.0 loads as 40
    QCOMPARE(sheet.lines()[0].price, QStringLiteral("0.5125"));
    QCOMPARE(sheet.lines()[1].price, QStringLiteral("2.575")); // as placed, not rounded to the unit's decimals
    QCOMPARE(*sheet.lineCents(0), qint64(184500));
    // The angle adds 40 x 2.575 = 103.00 to the beam's 1845.00.
    QCOMPARE(sheet.totals().buyerExtCents, qint64(184500 + 10300));
    QCOMPARE(sheet.totals().depositCents, qint64(30000)); // the order's own deposit
    // Loading turns 40.0 into 40, and that tidying must not count as a change.
    QVERIFY(!sheet.isDirty());
}

void TstEditLinesSheet::typedPriceRecomputesTheLineAndResetRestores()
{
    EditLinesSheet sheet(orderItem(), true);
    sheet.setPrice(0, QStringLiteral("0.55"));
    QCOMPARE(*sheet.lineCents(0), qint64(198000)); // 3600 lb x 0.55
    sheet.setQty(0, QStringLiteral("4"));
    // 4 pieces are 1440 lb, and at the typed 0.55 they come to 792.00. The typed price stays when
    // the quantity changes.
    QCOMPARE(*sheet.lineCents(0), qint64(79200));
    QCOMPARE(invoiceDecimalText(*sheet.lineWeight(0), 2), QStringLiteral("1440.00"));
    QVERIFY(sheet.isDirty());
    // Brings back both the quantity and the price as placed, and with them the amount.
    sheet.reset();
    QVERIFY(!sheet.isDirty());
    QCOMPARE(sheet.lines()[0].qty, QStringLiteral("10"));
    QCOMPARE(*sheet.lineCents(0), qint64(184500));
}

// Each row spoils at most one input, so the message it expects can come from one cause only. The
// quantity 8 differs from the placed 10, so the "fine" row counts as a change.
void TstEditLinesSheet::saveIsBlocked_data()
{
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("tax"); // 0 arrives, 1 fails, 2 still pending
    QTest::addColumn<QString>("problem");
    QTest::newRow("fine") << "8" << "0.5125" << 0 << QString();
    QTest::newRow("negative quantity") << "-1" << "0.5125" << 0 << "Line 1: The quantity cannot be negative.";
    QTest::newRow("half a piece") << "2.5" << "0.5125" << 0 << "Line 1: Pieces are ordered in whole numbers.";
    QTest::newRow("unreadable price") << "8" << "abc" << 0 << "Line 1: Enter a price.";
    QTest::newRow("negative price") << "8" << "-0.5" << 0 << "Line 1: The price cannot be negative.";
    QTest::newRow("failed tax") << "8" << "0.5125" << 1 << "Sales tax could not be calculated: Tax down";
    QTest::newRow("tax not back yet") << "8" << "0.5125" << 2 << "Sales tax is being calculated.";
}

void TstEditLinesSheet::saveIsBlocked()
{
    QFETCH(QString, qty);
    QFETCH(QString, price);
    QFETCH(int, tax);
    QFETCH(QString, problem);
    EditLinesSheet sheet(orderItem(), true);
    // An untouched sheet has nothing to save, and this is checked before the edits because they
    // would replace the message.
    QCOMPARE(sheet.saveProblem(), QStringLiteral("Nothing to save."));
    sheet.setQty(0, qty);
    sheet.setPrice(0, price);
    // The revision is read after both edits, so the tax answer belongs to the quantity and price
    // now on the sheet. With `tax` 2 neither call is made and the sheet keeps waiting.
    if (tax == 0)
        sheet.applySalesTax(sheet.revision(), 12345);
    else if (tax == 1)
        sheet.failSalesTax(sheet.revision(), QStringLiteral("Tax down"));
    // The bad-line rows also have a tax applied, so their text must come from the line itself.
    QCOMPARE(sheet.saveProblem(), problem);
    if (tax == 1)
        QCOMPARE(sheet.totals().salesTaxCents, qint64(0)); // shown as failed, never as a tax of 0
}

void TstEditLinesSheet::newLinesAreNumberedAfterTheHighest()
{
    EditLinesSheet sheet(orderItem(), false);
    QCOMPARE(sheet.lines().size(), std::size_t(3));
    // The highest number on the order is 4, so the new line is 5. The free numbers 2 and 3 are not
    // used again.
    QCOMPARE(sheet.lines()[2].poLine, 5);
    QVERIFY(sheet.lines()[2].isNew);
    sheet.addLine();
    QCOMPARE(sheet.lines()[3].poLine, 6);
    sheet.removeLine(2);
    QCOMPARE(sheet.lines()[2].poLine, 5);
    // Removing the last new line leaves a blank one in its place.
    sheet.removeLine(2);
    // In this mode the sheet keeps at least one new line to fill in, so the count stays at 3.
    QCOMPARE(sheet.lines().size(), std::size_t(3));
    QVERIFY(sheet.lines()[2].isNew);
    QCOMPARE(sheet.saveProblem(), QStringLiteral("Choose a product for the new line."));
    EditLinesSheet cancelled(orderItem("mardex_pay", true), false);
    // A product is chosen and cleared again, so the new line ends up empty. With both placed lines
    // cancelled the message must name that, and not ask for a product as above.
    cancelled.setProduct(2, 501, QStringLiteral("W8X18"), beamRow(501, "FT"));
    cancelled.setProduct(2, 0, QString(), Json::object());
    QCOMPARE(cancelled.saveProblem(), QStringLiteral("Every line is cancelled."));
}

void TstEditLinesSheet::aPriceForAReplacedProductIsDropped()
{
    EditLinesSheet sheet(orderItem(), false);
    sheet.setProduct(2, 501, QStringLiteral("W8X18 Beam"), beamRow(501, "FT, EA", "LB"));
    QCOMPARE(sheet.lines()[2].qtyUnit, QStringLiteral("FT"));
    // Choosing a product leaves the line without a price until an answer arrives, and the line
    // says so.
    QCOMPARE(sheet.priceProblem(2), QStringLiteral("Pricing…"));
    sheet.setProduct(2, 502, QStringLiteral("W8X21 Beam"), beamRow(502, "FT, EA", "LB"));
    // This answer is for 501, but the line already holds 502. The product id passed along is how
    // the sheet tells a late answer from a current one; without that check the line would take
    // another product's price.
    sheet.setUnitPrices(2, 501, perLb(600'000), QString());
    QVERIFY(sheet.lines()[2].price.isEmpty());
    sheet.setUnitPrices(2, 502, perLb(512'500), QString());
    sheet.setQty(2, QStringLiteral("40"));
    QCOMPARE(sheet.lines()[2].price, QStringLiteral("0.5125"));
    // 40 ft are two pieces, so 720 lb x 0.5125 = 369.00.
    QCOMPARE(*sheet.lineCents(2), qint64(36900)); // 40 ft = 720 lb
    sheet.applySalesTax(sheet.revision(), 100);
    QCOMPARE(sheet.saveProblem(), QString());
    sheet.setProduct(2, 503, QStringLiteral("W8X24"), beamRow(503, "EA", "LB"));
    // An answer without prices carries its reason instead, and that text then blocks saving under
    // the line's own number, even with the tax applied.
    sheet.setUnitPrices(2, 503, std::nullopt, QStringLiteral("No price came back for this product."));
    sheet.applySalesTax(sheet.revision(), 100);
    QCOMPARE(sheet.saveProblem(), QStringLiteral("Line 5: No price came back for this product."));
}

// A new line takes the row's units (not LB), is priced in the chosen price
// unit on both sides, and its quantity keeps to the unit's order increment.
void TstEditLinesSheet::newLinePricingAndIncrements_data()
{
    // The amounts follow from the rounded unit price, not from the exact one. By the foot, 9.225
    // becomes 9.23 and 40 ft cost 369.20, while the same 40 ft priced per cwt cost 7.2 x 51.25 =
    // 369.00.
    QTest::addColumn<QString>("qtyUnit");
    QTest::addColumn<QString>("priceUnit");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("sellerPrice");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<qint64>("sellerCents");
    QTest::addColumn<QString>("problem");
    // 40 ft = 720 lb; 51.25 and 48.69 per cwt.
    QTest::newRow("feet priced per cwt") << "FT" << "CWT" << "40" << "51.25" << "48.69" << qint64(36900) << qint64(35057)
                                         << QString();
    QTest::newRow("feet priced per foot") << "FT" << "FT" << "40" << "9.23" << "8.76" << qint64(36920) << qint64(35040)
                                          << QString();
    // Two pieces are the same 720 lb as the 40 ft above, so the buyer's amount matches the cwt
    // row. The seller's 0.486875 is rounded to 0.4869 first, giving 350.568 and so 350.57.
    QTest::newRow("pieces priced per lb") << "EA" << "LB" << "2" << "0.5125" << "0.4869" << qint64(36900) << qint64(35057)
                                          << QString();
    // 30 ft is one and a half pieces. The line still shows its amounts (5.4 cwt x 51.25 = 276.75),
    // and only saving is blocked.
    QTest::newRow("feet off the increment") << "FT" << "CWT" << "30" << "51.25" << "48.69" << qint64(27675)
                                            << qint64(26293) << "Line 5: Quantity can only be multiples of 20";
}

void TstEditLinesSheet::newLinePricingAndIncrements()
{
    QFETCH(QString, qtyUnit);
    QFETCH(QString, priceUnit);
    QFETCH(QString, qty);
    EditLinesSheet sheet(orderItem(), false);
    QVERIFY(sheet.lines()[2].priceUnit.isEmpty()); // no unit before a product
    sheet.setProduct(2, 501, QStringLiteral("W8X18"), beamRow(501));
    // The first unit of each list is taken without any choice by the user.
    QCOMPARE(sheet.lines()[2].qtyUnit, QStringLiteral("FT"));
    QCOMPARE(sheet.lines()[2].priceUnit, QStringLiteral("CWT"));
    // NET_TON is in the row's list but is not offered; the other units keep the order of the row.
    QCOMPARE(sheet.lines()[2].priceUnits, (QStringList{QStringLiteral("CWT"), QStringLiteral("LB"), QStringLiteral("FT"),
                                                       QStringLiteral("EA")}));
    QVERIFY(sheet.lines()[2].domesticOffered);
    // The keys are lower case and the piece is "pc", so the lookup has to bring the line's "CWT"
    // and "EA" to these names.
    sheet.setUnitPrices(2, 501,
                        pricesOf({{QStringLiteral("lb"), 512'500}, {QStringLiteral("cwt"), 51'250'000},
                                  {QStringLiteral("ft"), 9'225'000}, {QStringLiteral("pc"), 184'500'000}},
                                 {{QStringLiteral("lb"), 486'875}, {QStringLiteral("cwt"), 48'687'500},
                                  {QStringLiteral("ft"), 8'763'750}, {QStringLiteral("pc"), 175'275'000}}),
                        QString());
    // The units change after the prices have arrived. The sheet must pick the new unit's price
    // from the map it already holds, since no second answer comes.
    sheet.setQtyUnit(2, qtyUnit);
    sheet.setPriceUnit(2, priceUnit);
    sheet.setQty(2, qty);
    QTEST(sheet.lines()[2].price, "price");
    QTEST(sheet.lines()[2].sellerPrice, "sellerPrice");
    QTEST(*sheet.lineCents(2), "cents");
    QTEST(*sheet.sellerLineCents(2), "sellerCents");
    // Even a tax of 0 has to be applied, or the waiting tax would hide the message the row
    // expects.
    sheet.applySalesTax(sheet.revision(), 0);
    QTEST(sheet.saveProblem(), "problem");
    // 3,600 lb at 0.4869 and 40 ft at 2.45 placed, and the new line.
    QCOMPARE(sheet.totals().sellerExtCents, qint64(175284 + 9800) + *sheet.sellerLineCents(2));
    // When adding, the body holds new lines only, so the sheet's third line is the first item
    // here.
    const Json item = sheet.saveBody()["cart_items"][0];
    QCOMPARE(item["qty_unit"], Json(qtyUnit.toStdString()));
    QCOMPARE(item["price_unit"], Json(priceUnit.toStdString()));
    QVERIFY(item["qty"].is_number());
}

// The deposit is the order's, on a cash-in-advance order only, and the total
// purchase is buyer extended + deposit + restocking fee + tax, before and
// after a repricing. The lines come to 1845.00 + 103.00.
void TstEditLinesSheet::depositAndTotalPurchase_data()
{
    // The same order is priced with and without a deposit and a restocking fee, so that each part
    // of the sum can be told apart.
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("deposit");
    QTest::addColumn<QString>("restockingFee");
    QTest::addColumn<qint64>("depositCents");
    QTest::newRow("cash in advance") << "ach_credit" << "300.00" << "0" << qint64(30000);
    // The deposit is read with its currency sign and thousands comma: "$1,250.50" gives 125050
    // cents.
    QTest::newRow("cash in advance with a restocking fee") << "ach_credit" << "$1,250.50" << "150.00" << qint64(125050);
    // A deposit that can't be read counts as 0 and doesn't spoil the total.
    QTest::newRow("unreadable deposit") << "ach_credit" << "abc" << "0" << qint64(0);
    // The order carries a deposit of 300.00, but this payment method doesn't ask for one. The
    // restocking fee is added all the same.
    QTest::newRow("other payment method") << "mardex_pay" << "300.00" << "150.00" << qint64(0);
}

void TstEditLinesSheet::depositAndTotalPurchase()
{
    QFETCH(QString, payment);
    QFETCH(QString, deposit);
    QFETCH(QString, restockingFee);
    QFETCH(qint64, depositCents);
    // The pointers from toUtf8() live only until the end of this statement. That is long enough,
    // because orderItem puts the text into the Json before it returns.
    EditLinesSheet sheet(orderItem(payment.toUtf8().constData(), false, deposit.toUtf8().constData(),
                                   restockingFee.toUtf8().constData()),
                         true);
    const qint64 restock = invoiceAmountCents(restockingFee).value();
    QCOMPARE(sheet.totals().depositCents, depositCents);
    sheet.applySalesTax(sheet.revision(), 13636);
    // In the first row this is 1948.00 + 300.00 + 0 + 136.36 = 2384.36.
    QCOMPARE(sheet.totals().totalCents, qint64(194800) + depositCents + restock + 13636);
    sheet.setQty(0, QStringLiteral("4")); // 4 pc = 738.00
    // The edit changed the amounts, so the tax is given again for the new revision.
    sheet.applySalesTax(sheet.revision(), 5889);
    // The deposit belongs to the order and doesn't shrink with the smaller quantity.
    QCOMPARE(sheet.totals().depositCents, depositCents);
    QCOMPARE(sheet.totals().totalCents, qint64(73800 + 10300) + depositCents + restock + 5889);
}

void TstEditLinesSheet::saveBodies()
{
    EditLinesSheet edit(orderItem(), true);
    // 35 ft at 2.575 lands on half a cent, which makes the rounding visible in the body.
    edit.setQty(1, QStringLiteral("35"));
    const Json editBody = edit.saveBody();
    QCOMPARE(editBody["cart_items"].size(), std::size_t(2));
    const Json& line = editBody["cart_items"][1];
    QCOMPARE(line["purchase_order_line_id"], Json("pol-4"));
    // Quantities, prices, weights and amounts go as numbers.
    for (const char* key : {"qty", "buyer_price", "seller_price", "total_weight", "buyer_extended", "seller_extended",
                            "buyer_calculation_price_per_unit", "seller_calculation_price_per_unit"})
        QVERIFY2(line[key].is_number(), key);
    // The typed text "35" must leave as a number; a quoted "35" would not compare equal.
    QCOMPARE(line["qty"], Json(35));
    QCOMPARE(line["buyer_price"], Json(2.575));
    QCOMPARE(line["seller_price"], Json(2.45));
    QCOMPARE(line["buyer_extended"], Json(90.13));  // 35 x 2.575 = 90.125, half up
    QCOMPARE(line["seller_extended"], Json(85.75)); // 35 x 2.45
    // The price per ordered unit is rounded to the cent, while buyer_price above keeps the placed
    // 2.575.
    QCOMPARE(line["buyer_calculation_price_per_unit"], Json(2.58));
    QCOMPARE(editBody["cart_items"][0]["seller_calculation_price_per_unit"], Json(175.28)); // 360 lb x 0.4869
    QCOMPARE(editBody["cart_items"][0]["shape"], Json("W8X18"));
    QCOMPARE(line["domestic_material_only"], Json(false));

    EditLinesSheet add(orderItem(), false);
    // No price answer is given to this sheet, and the body can still be built, because an added
    // line is sent without prices.
    add.setProduct(2, 501, QStringLiteral("W8X18"), beamRow(501, "FT"));
    add.setQty(2, QStringLiteral("40"));
    const Json addBody = add.saveBody();
    QCOMPARE(addBody["cart_items"].size(), std::size_t(1));
    const Json& item = addBody["cart_items"][0];
    // The server gets the number the sheet showed for the new line, the one after the highest
    // placed.
    QCOMPARE(item["line_id"], Json(5));
    QCOMPARE(item["product_id"], Json(501));
    QCOMPARE(item["qty_unit"], Json("FT"));
    QCOMPARE(item["price_unit"], Json("CWT"));
    QCOMPARE(item["qty"], Json(40));
    QCOMPARE(item["domestic_material_only"], Json(false));
    QVERIFY(!item.contains("buyer_price")); // the server prices added lines
}

void TstEditLinesSheet::spreadMultipliers_data()
{
    QTest::addColumn<bool>("isBuyerSpread");
    QTest::addColumn<bool>("existing");
    QTest::addColumn<bool>("safe");
    QTest::addColumn<bool>("hasSeller");
    QTest::addColumn<double>("buyer");
    QTest::addColumn<double>("seller");
    // The buyer's rates 0.97 / 1.05, the line's own 1.03 / 0 (0 counts 1).
    QTest::newRow("new line of a spread buyer") << true << false << false << true << 0.97 << 1.05;
    // Without the spread flag the buyer's two rates are ignored, although they are passed in.
    QTest::newRow("buyer without a spread") << false << false << false << true << 1.0 << 1.0;
    // The line's own rates win over the buyer's. Its seller rate of 0 means none was stored and
    // counts as 1, or the seller's price would come out as 0.
    QTest::newRow("placed line keeps its own rates") << true << true << false << true << 1.03 << 1.0;
    // A safe product takes no spread, even if the line carries a rate of its own.
    QTest::newRow("placed safe product") << true << true << true << true << 1.0 << 1.0;
    // Without a seller the line's own rates are not used, and the buyer's apply as on a new line.
    QTest::newRow("placed line, no seller yet") << true << true << false << false << 0.97 << 1.05;
}

void TstEditLinesSheet::spreadMultipliers()
{
    QFETCH(bool, isBuyerSpread);
    QFETCH(bool, existing);
    QFETCH(bool, safe);
    QFETCH(bool, hasSeller);
    // The rates are easy to mix up in this call: the buyer's own pair is split between the first
    // and the last argument, and the line's pair stands in the middle.
    const EditLineSpread m = editLineSpreadMultipliers(0.97, isBuyerSpread, existing, safe, 1.03, 0.0, hasSeller, 1.05);
    QTEST(m.buyer, "buyer");
    QTEST(m.seller, "seller");
}

void TstEditLinesSheet::spreadPrices()
{
    // Covers the shapes a reply can take: keys in either case, "ea" for the piece, a price of 0,
    // and a member that is no number.
    const Json reply{{"LB", 0.5125}, {"cwt", 51.25}, {"ea", 184.5}, {"ft", 0}, {"note", "x"}};
    const EditLinePrices prices = editLineSpreadPrices(reply, EditLineSpread{1.03, 0.95});
    // The map keeps the exact product, 0.5125 x 1.03 = 0.527875; rounding waits until a unit's
    // price is taken out.
    QCOMPARE(prices.buyer.at(QStringLiteral("lb")), InvoiceDecimal(527'875));
    QCOMPARE(prices.seller.at(QStringLiteral("lb")), InvoiceDecimal(486'875));
    QCOMPARE(prices.buyer.at(QStringLiteral("pc")), InvoiceDecimal(190'035'000)); // "ea" is the piece
    // A price of 0 is kept as an answer, whereas the text under "note" is left out of the map.
    QCOMPARE(prices.buyer.at(QStringLiteral("ft")), InvoiceDecimal(0));
    QVERIFY(!prices.buyer.count(QStringLiteral("note")));
    // A unit's price at its decimals: four for the pound, two for the rest.
    QCOMPARE(invoiceDecimalText(*editLineUnitPrice(prices.buyer, QStringLiteral("LB")), 6), QStringLiteral("0.527900"));
    // 51.25 x 1.03 = 52.7875 becomes 52.79, as the cwt has two decimals.
    QCOMPARE(invoiceDecimalText(*editLineUnitPrice(prices.buyer, QStringLiteral("cwt")), 6), QStringLiteral("52.790000"));
    // A unit missing from the reply gives no value rather than 0, so it can't be mistaken for a
    // free product.
    QVERIFY(!editLineUnitPrice(prices.buyer, QStringLiteral("nton")));

    // The spread reaches a new line's prices on both sides.
    EditLinesSheet sheet(orderItem(), false);
    // The row prices by the pound only, so the line takes the "lb" entry, at four decimals on both
    // sides.
    sheet.setProduct(2, 501, QStringLiteral("W8X18"), beamRow(501, "FT", "LB"));
    sheet.setUnitPrices(2, 501, prices, QString());
    QCOMPARE(sheet.lines()[2].price, QStringLiteral("0.5279"));
    QCOMPARE(sheet.lines()[2].sellerPrice, QStringLiteral("0.4869"));
}

// The seller's price, extended amount and total; a cancelled or closed line
// stays as placed in edit mode and goes back unchanged.
void TstEditLinesSheet::sellerSideAndClosedLines()
{
    Json order = orderItem();
    // One flag is a number and the other a text, and both forms must be read.
    order["purchase_order_lines"][1]["is_buyer_order_open"] = 0;
    order["purchase_order_lines"][1]["is_seller_order_open"] = "1";
    EditLinesSheet sheet(order, true);
    QCOMPARE(sheet.lines()[0].sellerPrice, QStringLiteral("0.4869"));
    QCOMPARE(*sheet.sellerLineCents(0), qint64(175284));
    QCOMPARE(sheet.totals().sellerExtCents, qint64(175284 + 9800));
    QVERIFY(!sheet.lines()[0].isReadOnly());
    // Closed on the buyer's side only, which is already enough to make the whole line read-only.
    QVERIFY(sheet.lines()[1].buyerClosed && !sheet.lines()[1].sellerClosed);
    QVERIFY(sheet.lines()[1].isReadOnly());

    sheet.setSellerPrice(0, QStringLiteral("0.45"));
    // 3600 lb x 0.45 = 1620.00.
    QCOMPARE(*sheet.sellerLineCents(0), qint64(162000));
    QCOMPARE(*sheet.lineCents(0), qint64(184500)); // the buyer's side as it was
    QCOMPARE(sheet.totals().sellerExtCents, qint64(162000 + 9800));
    sheet.setSellerPrice(0, QStringLiteral("-1"));
    // The tax is settled first, so that the negative seller price is the only thing left to block
    // saving.
    sheet.applySalesTax(sheet.revision(), 0);
    QCOMPARE(sheet.saveProblem(), QStringLiteral("Line 1: The seller price cannot be negative."));
    // Puts a valid price back; otherwise the saves checked below would stay blocked.
    sheet.setSellerPrice(0, QStringLiteral("0.45"));

    // The closed line takes no edit.
    sheet.setQty(1, QStringLiteral("10"));
    sheet.setPrice(1, QStringLiteral("9"));
    sheet.setSellerPrice(1, QStringLiteral("9"));
    // The setters above leave a closed line silently as it was; a caller gets no sign that the
    // edit was refused.
    QCOMPARE(sheet.lines()[1].qty, QStringLiteral("40"));
    QCOMPARE(sheet.lines()[1].price, QStringLiteral("2.575"));
    QCOMPARE(sheet.lines()[1].sellerPrice, QStringLiteral("2.45"));
    sheet.applySalesTax(sheet.revision(), 0);
    QCOMPARE(sheet.saveProblem(), QString());
    const Json body = sheet.saveBody();
    // The closed line is still part of the body, with its placed quantity, so the server receives
    // the order's lines complete.
    QCOMPARE(body["cart_items"].size(), std::size_t(2));
    QCOMPARE(body["cart_items"][1]["qty"], Json(40));
    QCOMPARE(body["cart_items"][0]["seller_price"], Json(0.45));

    // Domestic Only: only where the product offers it, and not on a closed line.
    sheet.setDomesticOnly(0, true);
    // The product has not been offered as domestic yet, so ticking the box had no effect.
    QVERIFY(!sheet.lines()[0].domesticOnly);
    sheet.offerDomestic(0, true);
    sheet.offerDomestic(1, true);
    sheet.setDomesticOnly(0, true);
    sheet.setDomesticOnly(1, true);
    QVERIFY(sheet.lines()[0].domesticOnly);
    QVERIFY(!sheet.lines()[1].domesticOnly);
    QCOMPARE(sheet.saveBody()["cart_items"][0]["domestic_material_only"], Json(true));

    // A cancelled line is read-only too, in either mode.
    EditLinesSheet cancelled(orderItem("mardex_pay", true), true);
    cancelled.setQty(0, QStringLiteral("3"));
    QCOMPARE(cancelled.lines()[0].qty, QStringLiteral("10"));
}

void TstEditLinesSheet::bundleFee_data()
{
    // feeCents is the whole fee for the line, and pricePerLb is the price after the fee has been
    // spread over the pounds. bundleQty is the offered quantity in the line's unit, with 0 for no
    // offer.
    QTest::addColumn<AdminCheckoutConfig>("config");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<qint64>("feeCents");
    QTest::addColumn<QString>("pricePerLb");
    QTest::addColumn<double>("bundleQty");
    // 15 pc = 1.5 bundles = 5,400 lb at 0.50: 2,700.00 + 45.00 over 5,400 lb.
    QTest::newRow("part bundle in pieces") << bundleRule(45) << "PC" << "15" << true << qint64(4500) << "0.508333" << 0.0;
    // 300 ft of a 200 ft bundle is the same one and a half bundles, so it must give the same fee
    // and price as 15 pieces.
    QTest::newRow("part bundle in feet") << bundleRule(45) << "FT" << "300" << true << qint64(4500) << "0.508333" << 0.0;
    // 20 pieces are exactly two bundles, nothing is broken, and the price stays as it was.
    QTest::newRow("whole bundles") << bundleRule(45) << "PC" << "20" << false << qint64(0) << "0.500000" << 0.0;
    // 45.00 x 2 = 90.00, so the price is 2790.00 / 5400 lb = 0.516667.
    QTest::newRow("bracket multiplier 2") << bundleRule(45, {{0, std::nullopt, 2}}) << "PC" << "15" << true << qint64(9000)
                                          << "0.516667" << 0.0;
    // A fee multiplied to 0 also counts as not applied, although the bundle is broken.
    QTest::newRow("bracket multiplier 0 switches it off")
        << bundleRule(45, {{0, std::nullopt, 0}}) << "PC" << "15" << false << qint64(0) << "0.500000" << 0.0;
    // Tolerance 0 accepts 1 and 2 bundles; at equal distance the lower wins.
    QTest::newRow("whole-bundle offer") << bundleRule(45, {}, {{1, 30, 0}}) << "PC" << "15" << true << qint64(4500)
                                        << "0.508333" << 10.0;
    // 17 is 3 away from 20 and 7 away from 10, so 20 is offered. The fee is spread over 6120 lb:
    // 3105.00 / 6120 = 0.507353.
    QTest::newRow("offer nearer the upper") << bundleRule(45, {}, {{1, 30, 0}}) << "PC" << "17" << true << qint64(4500)
                                            << "0.507353" << 20.0;
}

void TstEditLinesSheet::bundleFee()
{
    QFETCH(AdminCheckoutConfig, config);
    QFETCH(QString, unit);
    QFETCH(QString, qty);
    // The increments come from the same catalogue row that the fee rule reads, so pounds, feet and
    // pieces agree with the bundle size.
    const InvoiceIncrements increments = invoiceIncrementsFrom(kBundledBeamRow);
    const InvoiceDecimal q = *parseInvoiceDecimal(qty);
    const InvoiceDecimal pounds = *invoiceLineWeight(q, unit, increments);
    const EditLineBundleFee fee = editLineBundleFee(config, kBundledBeamRow, unit, q, 500'000, pounds, pounds);
    QTEST(fee.applied, "applied");
    QTEST(fee.feeCents, "feeCents");
    QTEST(invoiceDecimalText(fee.pricePerLb, 6), "pricePerLb");
    QTEST(fee.bundleQty, "bundleQty");
    // The fee reaches the line amount whole, to the cent.
    const qint64 base = *invoiceLineCents(q, unit, 500'000, QStringLiteral("LB"), increments);
    // The price per pound has only six decimals, so this checks that the cut does no harm: 5400 x
    // 0.508333 = 2744.9982, which rounds to the full 2745.00.
    QCOMPARE(*invoiceLineCents(q, unit, fee.pricePerLb, QStringLiteral("LB"), increments), base + fee.feeCents);
}

void TstEditLinesSheet::bundleRuleOnTheSheet()
{
    EditLinesSheet sheet(orderItem(), false);
    // Stands for a rule that is still being loaded; while this text is set, it is what saveProblem
    // reports.
    sheet.setBundleRuleProblem(QStringLiteral("Loading the checkout configuration…"));
    sheet.setProduct(2, 501, QStringLiteral("W8X18"), kBundledBeamRow);
    sheet.setUnitPrices(2, 501, perLb(500'000), QString());
    sheet.setQty(2, QStringLiteral("15"));
    // With the product, price, quantity and tax in place, the missing rule is the only thing left
    // that can block saving.
    sheet.applySalesTax(sheet.revision(), 0);
    // No fee can be known yet, so nothing is saved.
    QCOMPARE(sheet.saveProblem(), QStringLiteral("Loading the checkout configuration…"));
    // 5400 lb at 0.50 without a fee: the line shows its base amount while the rule is unknown.
    QCOMPARE(*sheet.lineCents(2), qint64(270000));

    sheet.setBundleRule(bundleRule(45, {}, {{1, 30, 0}}));
    sheet.setBundleRuleProblem({});
    // The rule arrived after the quantity was typed, so setting it has to work out the fee of the
    // lines already there.
    QVERIFY(sheet.lines()[2].bundleFeeApplied);
    QCOMPARE(*sheet.lineCents(2), qint64(274500));
    QCOMPARE(sheet.totals().buyerExtCents, qint64(184500 + 10300 + 274500));
    QCOMPARE(sheet.lines()[2].bundleQty, 10.0);
    // The fee changed the line's amount, so the earlier tax no longer fits and a new one is
    // applied.
    sheet.applySalesTax(sheet.revision(), 0);
    QCOMPARE(sheet.saveProblem(), QString());
    QCOMPARE(sheet.saveBody()["cart_items"][0]["is_bundle_fee_applied"], Json(true));

    // Taking the offer makes whole bundles: no fee, the base price again.
    sheet.applyBundleQty(2);
    // 10 pieces are one whole bundle. The fee goes, and the price falls back to the answered 0.50,
    // so the line costs 3600 x 0.50 = 1800.00.
    QCOMPARE(sheet.lines()[2].qty, QStringLiteral("10"));
    QVERIFY(!sheet.lines()[2].bundleFeeApplied);
    QCOMPARE(sheet.lines()[2].price, QStringLiteral("0.5000"));
    QCOMPARE(*sheet.lineCents(2), qint64(180000));
    // With a rule in place the flag is sent even when no fee applies, as false.
    QCOMPARE(sheet.saveBody()["cart_items"][0]["is_bundle_fee_applied"], Json(false));

    // Without the rule the flag is not sent at all.
    EditLinesSheet plain(orderItem(), false);
    plain.setProduct(2, 501, QStringLiteral("W8X18"), kBundledBeamRow);
    plain.setUnitPrices(2, 501, perLb(500'000), QString());
    plain.setQty(2, QStringLiteral("15"));
    // The same broken bundle as above, but with no rule there is no fee, and the missing key in
    // the body keeps "no rule" apart from "rule, but no fee".
    QVERIFY(!plain.lines()[2].bundleFeeApplied);
    QCOMPARE(*plain.lineCents(2), qint64(270000));
    QVERIFY(!plain.saveBody()["cart_items"][0].contains("is_bundle_fee_applied"));
}

// As the class is declared in this .cpp file, its moc output has to be pulled in below it, or the
// test would not link.
FERROLYN_TEST_GUILESS_MAIN(TstEditLinesSheet)
#include "tst_edit_lines_sheet.moc"
