// The split workspace over a small order: what each document holds and
// totals after an edit, which sends are refused and why, and the request
// that a save sends.

#include "features/admin/invoicing/split_invoice_workspace.h"

#include <QtTest>

using namespace ferrolyn;

namespace {

// Line 1: 10 pc of a beam (360 lb a piece) at 0.5125/lb. Line 3 (a gap in the
// numbers): 7 ft of angle at 2.575/ft.
Json smallOrder(const char* salesTax = "10.00")
{
    return Json{
        {"invoice_details", {{"invoice_number", "INV-1001"}, {"buyer_po_number", "PO-7001"}, {"invoice_date", "1/2/2025"}}},
        {"bill_to", {{"name", "Ann Buyer"}, {"company_name", "Acme"}}},
        {"shipping_details", {{"line1", "1 Main"}, {"city", "Gary"}, {"state", "IN"}, {"zip", "46401"}, {"state_id", 15}}},
        {"items",
         {{{"product_id", 11},
           {"po_line", 1},
           {"quantity", "10"},
           {"qty_type", "pc"},
           {"price_type", "lb"},
           {"price_per_unit", "0.5125"},
           {"extended", "1845.00"},
           {"weight_parameter", {{"order_increment_lb", 360}, {"order_increment_ft", 20}, {"order_increment_pc", 1}}}},
          {{"product_id", 12},
           {"po_line", 3},
           {"quantity", "7"},
           {"qty_type", "ft"},
           {"price_type", "ft"},
           {"price_per_unit", "2.575"},
           {"extended", "18.03"},
           {"weight_parameter", {{"order_increment_lb", 36}, {"order_increment_ft", 20}}}}}},
        {"details", {{"buyer_id", "42"}, {"sales_tax", salesTax}, {"payment_method", "mardex_pay"}}},
        {"order_fulfilled_by", Json::array({{{"name", "Sam Seller"}, {"company_name", "Steelco"}}})},
    };
}

// An order of `count` alike lines of `qty` in `unit`, priced per `priceUnit`.
Json alikeLines(int count, const char* qty, const char* unit, const char* priceUnit, const char* price,
                const char* paymentMethod = "mardex_pay", const char* deposit = nullptr)
{
    // These lines carry no "extended" amount, so the expected cents have to follow from quantity,
    // unit and price. The increments make a piece 360 lb and a foot 18 lb.
    Json items = Json::array();
    // Line numbers run from 1 without gaps, so index i is line i + 1 here, unlike in smallOrder.
    for (int i = 0; i < count; ++i)
        items.push_back({{"product_id", 20 + i},
                         {"po_line", i + 1},
                         {"quantity", qty},
                         {"qty_type", unit},
                         {"price_type", priceUnit},
                         {"price_per_unit", price},
                         {"weight_parameter", {{"order_increment_lb", 360}, {"order_increment_ft", 20}, {"order_increment_pc", 1}}}});
    Json details{{"buyer_id", "42"}, {"sales_tax", "0"}, {"payment_method", paymentMethod}};
    // Without a deposit the key is left out altogether, so the other tests run on an order that
    // has none.
    if (deposit)
        details["deposit"] = deposit;
    return Json{{"invoice_details", {{"invoice_number", "INV-2001"}, {"buyer_po_number", "PO-9001"}, {"invoice_date", "1/2/2025"}}},
                {"items", items},
                {"details", details}};
}

SplitInvoiceWorkspace workspaceOf(const Json& order)
{
    // The date is fixed so that the split invoice's default dates are known in advance: 10/15/25,
    // and 11/14/25 for payment.
    return SplitInvoiceWorkspace(SplitInvoicePoData::fromJson(order), QDate(2025, 10, 15));
}

// The whole order's tax and the split document's.
void settleTax(SplitInvoiceWorkspace& w, qint64 wholeTax, qint64 splitTax)
{
    // The Active answer is the tax on the whole order, from which the workspace takes the split's.
    // The revision is read at each call, so neither answer is stale. Call this after the last
    // quantity edit of a test, because such an edit makes the taxes pending again.
    w.applySalesTax(SplitInvoiceSide::Active, w.revision(), wholeTax);
    w.applySalesTax(SplitInvoiceSide::Split, w.revision(), splitTax);
}

} // namespace

// Most tests share one pattern: edit the workspace, then compare its documents. Those about
// sending first settle the number and taxes they are not about, so that the message they expect is
// the one that comes up.
class TstSplitInvoiceWorkspace : public QObject {
    Q_OBJECT
private slots:
    void splitSharesAddUpToTheWhole_data();
    void splitSharesAddUpToTheWhole();
    void activeTaxIsTheWholeLessTheSplit_data();
    void activeTaxIsTheWholeLessTheSplit();
    void depositIsPartOfTheActiveTotalOnly();
    void splitArithmetic_data();
    void splitArithmetic();
    void outOfRangeQuantityMovesNothingAndBlocksSending_data();
    void outOfRangeQuantityMovesNothingAndBlocksSending();
    void quantitiesFromEitherSide_data();
    void quantitiesFromEitherSide();
    void lineMovesOverWholeAndBack();
    void splitNeedsANumberOfItsOwn();
    void failedTaxBlocksSendingUntilARecalculationSucceeds();
    void staleTaxIsIgnored();
    void completeIsRefusedWhileLinesAreSplit();
    void invoiceDateMovesTheDueDateThirtyDays();
    void typedPriceRecomputesTheExtendedAmount();
    void typedPriceAppliesToBothDocuments_data();
    void typedPriceAppliesToBothDocuments();
    void typedSplitPriceNeedsTheLineOnTheSplit();
    void saveRequestCarriesBothDocuments();
};

// Each line's split share is rounded once and the active share is the rest,
// so the two documents bill exactly what the whole line does.
void TstSplitInvoiceWorkspace::splitSharesAddUpToTheWhole_data()
{
    // In these rows the two shares add up to the rounded whole: 2.58 + 7.72 = 10.30. Rounding both
    // sides on their own would bill a cent too much each time: 2.58 + 7.73 = 10.31, 0.67 + 1.67 =
    // 2.34, 0.05 + 0.41 = 0.46 and 184.52 + 369.04 = 553.56.
    QTest::addColumn<int>("lines");
    QTest::addColumn<QString>("qty");
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("priceUnit");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("moved"); // on every line
    QTest::addColumn<QString>("splitExtended");
    QTest::addColumn<QString>("activeExtended");
    // 4 ft = 10.30 whole; 1 ft = 2.575 -> 2.58 (3 ft on its own would be 7.73).
    QTest::newRow("half cent per foot") << 1 << "4" << "ft" << "ft" << "2.575" << "1" << "2.58" << "7.72";
    // 7 ft x 0.3333 = 2.3331 -> 2.33; 2 ft = 0.6666 -> 0.67 (5 ft alone: 1.67).
    QTest::newRow("thirds") << 1 << "7" << "ft" << "ft" << "0.3333" << "2" << "0.67" << "1.66";
    // 10 pc = 3600 lb x 0.000125 = 0.45; 1 pc = 0.045 -> 0.05 (9 pc alone: 0.41).
    QTest::newRow("half cent per pound") << 1 << "10" << "pc" << "lb" << "0.000125" << "1" << "0.05" << "0.40";
    // 3 pc = 1080 lb x 0.51255 = 553.554 -> 553.55; 1 pc = 184.518 -> 184.52 (2 pc alone: 369.04).
    QTest::newRow("pieces by the pound") << 1 << "3" << "pc" << "lb" << "0.51255" << "1" << "184.52" << "369.03";
    // Nine lines of 4 ft at 2.575 = 10.30 each, 1 ft of each moved: a cent per line would pile up.
    QTest::newRow("many lines") << 9 << "4" << "ft" << "ft" << "2.575" << "1" << "2.58" << "7.72";
}

void TstSplitInvoiceWorkspace::splitSharesAddUpToTheWhole()
{
    QFETCH(int, lines);
    QFETCH(QString, qty);
    QFETCH(QString, unit);
    QFETCH(QString, priceUnit);
    QFETCH(QString, price);
    QFETCH(QString, moved);
    QFETCH(QString, splitExtended);
    QFETCH(QString, activeExtended);
    // The byte arrays behind these pointers are temporaries that live until the whole expression
    // ends, so they outlast the call that reads them. Storing a constData() pointer in a variable
    // first would leave it dangling.
    SplitInvoiceWorkspace w = workspaceOf(alikeLines(lines, qty.toUtf8().constData(), unit.toUtf8().constData(),
                                                     priceUnit.toUtf8().constData(), price.toUtf8().constData()));
    qint64 whole = 0;
    for (int i = 0; i < lines; ++i) {
        // Line i is read before it is moved, while the active document still holds its full
        // amount. After setSplitQuantity the same field would give just the active share, and the
        // final sum would no longer test anything.
        whole += invoiceAmountCents(w.document(SplitInvoiceSide::Active).lines[std::size_t(i)].extended).value();
        w.setSplitQuantity(i, moved);
    }
    const SplitDocument& active = w.document(SplitInvoiceSide::Active);
    const SplitDocument& split = w.document(SplitInvoiceSide::Split);
    QCOMPARE(int(split.lines.size()), lines);
    for (int i = 0; i < lines; ++i) {
        QCOMPARE(split.lines[std::size_t(i)].extended, splitExtended);
        QCOMPARE(active.lines[std::size_t(i)].extended, activeExtended);
    }
    // The totals must agree as well as the lines. With nine lines the shares are 9 x 7.72 = 69.48
    // and 9 x 2.58 = 23.22, together 92.70. One cent lost per line would show here as nine.
    QCOMPARE(active.materialCents + split.materialCents, whole);
}

// The tester's order: tax 252.88 on the whole; the split's own tax is 31.11,
// so the active invoice carries 221.77, whichever answer comes first.
void TstSplitInvoiceWorkspace::activeTaxIsTheWholeLessTheSplit_data()
{
    // The two tax answers can arrive in either order, and the result must not depend on it.
    QTest::addColumn<bool>("splitFirst");
    QTest::newRow("split tax first") << true;
    QTest::newRow("whole tax first") << false;
}

void TstSplitInvoiceWorkspace::activeTaxIsTheWholeLessTheSplit()
{
    QFETCH(bool, splitFirst);
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    w.setSplitQuantity(0, QStringLiteral("2"));
    // Both references are kept through later edits and tax answers and must show the new state
    // each time. document() therefore has to refer to documents that are updated in place; a copy
    // would stay Pending.
    const SplitDocument& active = w.document(SplitInvoiceSide::Active);
    const SplitDocument& split = w.document(SplitInvoiceSide::Split);
    // The Active side asks for tax on the whole order, not on its own lines. With 2 pc moved that
    // basis is 1494.03 + 369.00 = 1863.03, and the split's is 369.00.
    QCOMPARE(w.taxBasisCents(SplitInvoiceSide::Active), active.materialCents + split.materialCents);
    QCOMPARE(w.taxBasisCents(SplitInvoiceSide::Split), split.materialCents);
    // One answer alone leaves the active document Pending, because its tax is a difference and
    // needs both numbers. Treating the absent one as 0 would show a wrong tax for a while.
    if (splitFirst) {
        w.applySalesTax(SplitInvoiceSide::Split, w.revision(), 3111);
        QCOMPARE(active.taxStatus, SplitTaxStatus::Pending);
        w.applySalesTax(SplitInvoiceSide::Active, w.revision(), 25288);
    } else {
        w.applySalesTax(SplitInvoiceSide::Active, w.revision(), 25288);
        QCOMPARE(active.taxStatus, SplitTaxStatus::Pending);
        w.applySalesTax(SplitInvoiceSide::Split, w.revision(), 3111);
    }
    QCOMPARE(active.taxStatus, SplitTaxStatus::Ready);
    QCOMPARE(active.salesTaxCents, qint64(22177));
    QCOMPARE(active.salesTaxCents + split.salesTaxCents, qint64(25288));
    // No cent is lost between the documents: 1715.80 + 400.11 = 2115.91, which is the material of
    // 1863.03 plus the tax of 252.88.
    QCOMPARE(active.totalCents + split.totalCents, active.materialCents + split.materialCents + 25288);
    // Without the split's tax the active one cannot be known either.
    w.setSplitQuantity(0, QStringLiteral("3"));
    // The edit to 3 pc made both earlier answers stale, so each side is answered again. The whole
    // tax succeeds, but the split's failure, message included, carries over to the active
    // document.
    w.applySalesTax(SplitInvoiceSide::Active, w.revision(), 25288);
    w.failSalesTax(SplitInvoiceSide::Split, w.revision(), QStringLiteral("Tax service unavailable"));
    QCOMPARE(active.taxStatus, SplitTaxStatus::Failed);
    QCOMPARE(active.taxError, QStringLiteral("Tax service unavailable"));
}

// Material 100.00, tax 8.25, credit 10, restock fee 5, freight 20 on each
// document and a deposit of 50 on the order: 173.25 on the active invoice,
// which carries the deposit, and 123.25 on the split one.
void TstSplitInvoiceWorkspace::depositIsPartOfTheActiveTotalOnly()
{
    SplitInvoiceWorkspace w = workspaceOf(alikeLines(2, "10", "ft", "ft", "10", "ach_credit", "50"));
    // Each line is 10 ft at 10, so moving the second one leaves material of 100.00 on either side
    // and the totals differ by the deposit alone.
    w.moveLineToSplit(1);
    for (SplitInvoiceSide side : {SplitInvoiceSide::Active, SplitInvoiceSide::Split}) {
        w.setAdjustment(side, SplitAdjustmentKind::Credit, QStringLiteral("10"));
        w.setAdjustment(side, SplitAdjustmentKind::RestockFee, QStringLiteral("5"));
        w.setAdjustment(side, SplitAdjustmentKind::FreightFee, QStringLiteral("20"));
    }
    // 16.50 is the tax on both lines. Less the split's 8.25 it leaves 8.25 for the active invoice.
    w.applySalesTax(SplitInvoiceSide::Active, w.revision(), 1650);
    w.applySalesTax(SplitInvoiceSide::Split, w.revision(), 825);
    QCOMPARE(w.document(SplitInvoiceSide::Active).depositCents, qint64(5000));
    // 10000 + 825 - 1000 + 500 + 2000 = 12325 cents, and the deposit of 5000 makes 17325. The
    // split document goes through the same sum without the deposit.
    QCOMPARE(w.document(SplitInvoiceSide::Active).totalCents, qint64(17325));
    QCOMPARE(w.document(SplitInvoiceSide::Split).depositCents, qint64(0));
    QCOMPARE(w.document(SplitInvoiceSide::Split).totalCents, qint64(12325));
}

void TstSplitInvoiceWorkspace::splitArithmetic_data()
{
    // moveLine1 and moveLine3 are named by line number, but they are applied to indexes 0 and 1.
    // An empty text leaves the line where it is.
    QTest::addColumn<QString>("moveLine1");
    QTest::addColumn<QString>("moveLine3");
    QTest::addColumn<QString>("freight");
    QTest::addColumn<QStringList>("activeExtended");
    QTest::addColumn<QStringList>("splitExtended");
    QTest::addColumn<qint64>("activeMaterial");
    QTest::addColumn<qint64>("splitMaterial");
    QTest::addColumn<qint64>("splitTotalBeforeTax");
    // 6 pc x 360 lb x 0.5125 = 1107.00; 4 pc = 738.00. 7 ft x 2.575 = 18.025 -> 18.03.
    QTest::newRow("move 4 of 10") << "4" << "" << "" << QStringList{"1107.00", "18.03"} << QStringList{"738.00"}
                                  << qint64(112503) << qint64(73800) << qint64(73800);
    // 3 ft x 2.575 = 7.725 -> 7.73; 4 ft = 10.30 (each rounded once, half up).
    QTest::newRow("half cents on both sides") << "" << "3" << "" << QStringList{"1845.00", "10.30"}
                                              << QStringList{"7.73"} << qint64(185530) << qint64(773) << qint64(773);
    // A line that moved whole disappears from the active document's list. Freight counts in the
    // total but not in the material: 1845.00 + 25.50 = 1870.50.
    QTest::newRow("whole line moves") << "10" << "" << "25.50" << QStringList{"18.03"} << QStringList{"1845.00"}
                                      << qint64(1803) << qint64(184500) << qint64(187050);
    // Typing 0 gives the same documents as typing nothing: the split has no row at all, not a row
    // of 0.00.
    QTest::newRow("zero moves nothing") << "0" << "" << "" << QStringList{"1845.00", "18.03"} << QStringList{}
                                        << qint64(186303) << qint64(0) << qint64(0);
}

void TstSplitInvoiceWorkspace::splitArithmetic()
{
    QFETCH(QString, moveLine1);
    QFETCH(QString, moveLine3);
    QFETCH(QString, freight);
    QFETCH(QStringList, activeExtended);
    QFETCH(QStringList, splitExtended);
    QFETCH(qint64, activeMaterial);
    QFETCH(qint64, splitMaterial);
    QFETCH(qint64, splitTotalBeforeTax);
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    w.setSplitQuantity(0, moveLine1);
    w.setSplitQuantity(1, moveLine3);
    if (!freight.isEmpty())
        w.setAdjustment(SplitInvoiceSide::Split, SplitAdjustmentKind::FreightFee, freight);
    // The amounts are gathered in document order, so the comparison also catches a line that is
    // missing, extra or out of place.
    const auto extendedOf = [](const SplitDocument& d) {
        QStringList out;
        for (const SplitDocumentLine& line : d.lines)
            out << line.extended;
        return out;
    };
    QCOMPARE(extendedOf(w.document(SplitInvoiceSide::Active)), activeExtended);
    QCOMPARE(extendedOf(w.document(SplitInvoiceSide::Split)), splitExtended);
    QCOMPARE(w.document(SplitInvoiceSide::Active).materialCents, activeMaterial);
    QCOMPARE(w.document(SplitInvoiceSide::Split).materialCents, splitMaterial);
    // No tax answer was applied, so the total is material plus freight. A pending tax adds
    // nothing.
    QCOMPARE(w.document(SplitInvoiceSide::Split).totalCents, splitTotalBeforeTax);
}

void TstSplitInvoiceWorkspace::outOfRangeQuantityMovesNothingAndBlocksSending_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("more than ordered") << "11";
    QTest::newRow("negative") << "-2";
    QTest::newRow("half a piece") << "1.5";
}

void TstSplitInvoiceWorkspace::outOfRangeQuantityMovesNothingAndBlocksSending()
{
    QFETCH(QString, typed);
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    w.setSplitQuantity(1, QStringLiteral("3"));
    w.setSplitInvoiceNumber(QStringLiteral("INV-1001-S"));
    w.setSplitQuantity(0, typed);
    settleTax(w, 100, 50);
    QVERIFY(!w.quantityProblem(0).isEmpty());
    QCOMPARE(w.document(SplitInvoiceSide::Active).lines.front().quantity, QStringLiteral("10"));
    QCOMPARE(w.document(SplitInvoiceSide::Split).lines.size(), std::size_t(1));
    QVERIFY(w.sendProblem(SplitInvoiceSendMode::Split).startsWith(QStringLiteral("Line 1:")));
}

// Line 1 is 10 pc at 360 lb x 0.5125 = 184.50 each. Each step types on
// one side; the two documents always hold the whole order between them.
void TstSplitInvoiceWorkspace::quantitiesFromEitherSide_data()
{
    QTest::addColumn<QStringList>("steps"); // "a:<text>" active, "s:<text>" split
    QTest::addColumn<QString>("active");
    QTest::addColumn<QString>("split");
    QTest::addColumn<qint64>("splitMaterial");
    // Being on the split is not the same as having a quantity there. A refused or emptied split
    // field moves nothing, yet the line stays on the split so that the field can be corrected.
    // Typing the full 10 on the active side takes it off.
    QTest::addColumn<bool>("onSplit");
    QTest::addColumn<QString>("activeProblem");
    QTest::addColumn<QString>("splitProblem");
    // What the active side keeps decides what moves: 10 - 6 = 4 pc, worth 4 x 184.50 = 738.00.
    QTest::newRow("active keeps 6") << QStringList{"a:6"} << "6" << "4" << qint64(73800) << true << "" << "";
    QTest::newRow("active keeps all") << QStringList{"a:10"} << "10" << "0" << qint64(0) << false << "" << "";
    QTest::newRow("active keeps none") << QStringList{"a:0"} << "0" << "10" << qint64(184500) << true << "" << "";
    // The latest edit wins, whichever side it was typed on. Keeping 7 replaces the 4 moved before
    // with 3, worth 553.50; in the next row 5 moved replaces the 3 that followed from keeping 7.
    QTest::newRow("split then active") << QStringList{"s:4", "a:7"} << "7" << "3" << qint64(55350) << true << "" << "";
    QTest::newRow("active then split") << QStringList{"a:7", "s:5"} << "5" << "5" << qint64(92250) << true << "" << "";
    // A wrong quantity stays as typed on its side and moves nothing.
    QTest::newRow("active over the order") << QStringList{"s:4", "a:12"} << "12" << "0" << qint64(0) << true
                                           << "At most 10 can stay." << "";
    QTest::newRow("active keeps half a PC") << QStringList{"a:6.5"} << "6.5" << "0" << qint64(0) << false
                                         << "Pieces move in whole numbers." << "";
    QTest::newRow("split over the order") << QStringList{"s:11"} << "10" << "11" << qint64(0) << true << ""
                                          << "At most 10 can move.";
    QTest::newRow("split emptied") << QStringList{"s:4", "s:"} << "10" << "0" << qint64(0) << true << "" << "";
}

void TstSplitInvoiceWorkspace::quantitiesFromEitherSide()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, active);
    QFETCH(QString, split);
    QFETCH(qint64, splitMaterial);
    QFETCH(bool, onSplit);
    QFETCH(QString, activeProblem);
    QFETCH(QString, splitProblem);
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    // Steps run in order, and mid(2) strips the side prefix. A bare "s:" therefore types an empty
    // text.
    for (const QString& step : steps) {
        if (step.startsWith(QLatin1String("a:")))
            w.setActiveQuantity(0, step.mid(2));
        else
            w.setSplitQuantity(0, step.mid(2));
    }
    // quantityText gives back what was typed, even when it was refused, so a side can show 12
    // while the documents still hold 10 between them.
    QCOMPARE(w.quantityText(SplitInvoiceSide::Active, 0), active);
    QCOMPARE(w.quantityText(SplitInvoiceSide::Split, 0), split);
    QCOMPARE(w.document(SplitInvoiceSide::Split).materialCents, splitMaterial);
    QCOMPARE(w.isOnSplit(0), onSplit);
    QCOMPARE(w.quantityProblem(SplitInvoiceSide::Active, 0), activeProblem);
    QCOMPARE(w.quantityProblem(SplitInvoiceSide::Split, 0), splitProblem);
    // The line on both documents adds up to the order, or stays whole on the active one.
    qint64 total = 0;
    for (SplitInvoiceSide side : {SplitInvoiceSide::Active, SplitInvoiceSide::Split})
        for (const SplitDocumentLine& line : w.document(side).lines)
            if (line.index == 0)
                total += line.quantity.toLongLong();
    QCOMPARE(total, qint64(10));
    // The other line is untouched.
    QCOMPARE(w.quantityText(SplitInvoiceSide::Active, 1), QStringLiteral("7"));
    QVERIFY(!w.isOnSplit(1));
}

void TstSplitInvoiceWorkspace::lineMovesOverWholeAndBack()
{
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    // The whole 7 ft move in one step, and the price is typed afterwards because a split price
    // takes hold just for a line that is on the split.
    w.moveLineToSplit(1);
    w.setTypedPrice(SplitInvoiceSide::Split, 1, QStringLiteral("3"));
    QVERIFY(w.isOnSplit(1));
    QCOMPARE(w.quantityText(SplitInvoiceSide::Split, 1), QStringLiteral("7"));
    QCOMPARE(w.quantityText(SplitInvoiceSide::Active, 1), QStringLiteral("0"));
    // 7 ft x 3 = 21.00. priceText then returns the typed "3" unchanged, without padding decimals.
    QCOMPARE(w.document(SplitInvoiceSide::Split).materialCents, qint64(2100));
    QCOMPARE(w.priceText(1), QStringLiteral("3"));
    w.removeLineFromSplit(1);
    QVERIFY(!w.isOnSplit(1));
    QVERIFY(!w.hasSplitLines());
    QCOMPARE(w.quantityText(SplitInvoiceSide::Active, 1), QStringLiteral("7"));
    // Returned, the line forgets the typed price.
    QCOMPARE(w.priceText(1), QStringLiteral("2.58"));
    // The amount is computed from the order's exact 2.575, giving 18.03. The 2.58 shown as the
    // price is rounded for display; 7 x 2.58 would bill 18.06.
    QCOMPARE(w.document(SplitInvoiceSide::Active).materialCents, qint64(184500 + 1803));
}

void TstSplitInvoiceWorkspace::splitNeedsANumberOfItsOwn()
{
    // Quantity and taxes are put in order first, so the messages below can come from the number
    // alone. Typing a number leaves the settled taxes valid, as the empty last answer shows.
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    w.setSplitQuantity(0, QStringLiteral("4"));
    settleTax(w, 100, 50);
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Split), QStringLiteral("Enter the split invoice number."));
    // The comparison with the order's INV-1001 ignores case and outer spaces. Otherwise two
    // documents could go out under what is in effect the same number.
    w.setSplitInvoiceNumber(QStringLiteral(" inv-1001 "));
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Split), QStringLiteral("The split invoice needs a number of its own."));
    w.setSplitInvoiceNumber(QStringLiteral("INV-1001-B"));
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Split), QString());
}

void TstSplitInvoiceWorkspace::failedTaxBlocksSendingUntilARecalculationSucceeds()
{
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    w.setSplitQuantity(0, QStringLiteral("4"));
    w.setSplitInvoiceNumber(QStringLiteral("INV-1001-B"));
    // Quantity and number are fine at this point, so the pending tax is the sole reason for the
    // refusal.
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Split), QStringLiteral("Sales tax is being calculated."));
    w.applySalesTax(SplitInvoiceSide::Active, w.revision(), 7875);
    w.failSalesTax(SplitInvoiceSide::Split, w.revision(), QStringLiteral("Tax service unavailable"));
    QCOMPARE(w.document(SplitInvoiceSide::Split).taxStatus, SplitTaxStatus::Failed);
    QVERIFY(w.sendProblem(SplitInvoiceSendMode::Split).contains(QStringLiteral("Tax service unavailable")));
    // The failed tax is not counted as 0 in the total.
    QCOMPARE(w.document(SplitInvoiceSide::Split).totalCents, qint64(73800));
    // Changing the quantity starts a new tax round for both sides, and the fresh answers replace
    // the failure. The split total becomes 922.50 + 64.58 = 987.08.
    w.setSplitQuantity(0, QStringLiteral("5"));
    settleTax(w, 6458, 6458);
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Split), QString());
    QCOMPARE(w.document(SplitInvoiceSide::Split).totalCents, qint64(92250 + 6458));
}

void TstSplitInvoiceWorkspace::staleTaxIsIgnored()
{
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    w.setSplitQuantity(0, QStringLiteral("4"));
    // The revision is captured before the second edit, the way a slow tax request would carry it.
    // Its answer belongs to 4 pc and must not land on 5 pc, so the tax stays Pending at 0.
    const int stale = w.revision();
    w.setSplitQuantity(0, QStringLiteral("5"));
    w.applySalesTax(SplitInvoiceSide::Split, stale, 999);
    QCOMPARE(w.document(SplitInvoiceSide::Split).taxStatus, SplitTaxStatus::Pending);
    QCOMPARE(w.document(SplitInvoiceSide::Split).salesTaxCents, qint64(0));
}

void TstSplitInvoiceWorkspace::completeIsRefusedWhileLinesAreSplit()
{
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    w.setSplitQuantity(0, QStringLiteral("4"));
    settleTax(w, 100, 50);
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Complete),
             QStringLiteral("Move every line back before completing the invoice."));
    // Emptying the field brings all 10 pc back. The line itself may still be on the split, so
    // completing depends on the quantity moved and not on the presence of the line.
    w.setSplitQuantity(0, QString());
    settleTax(w, 100, 0);
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Complete), QString());
    // Every line stays on the active document at its full quantity.
    const SplitInvoiceSaveRequest request = w.saveRequest(SplitInvoiceSendMode::Complete);
    // A completed invoice has no second document, and both lines of the order are in the left
    // panel.
    QVERIFY(!request.rightPanel);
    QCOMPARE(request.leftPanel.items.size(), std::size_t(2));
    QCOMPARE(request.leftPanel.items[0].qty, QStringLiteral("10"));
}

void TstSplitInvoiceWorkspace::invoiceDateMovesTheDueDateThirtyDays()
{
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    QCOMPARE(w.splitHeader().invoiceDate, QStringLiteral("10/15/25"));
    QCOMPARE(w.splitHeader().paymentDueDate, QStringLiteral("11/14/25"));
    // A new invoice date resets the due date as well: 31 January plus thirty days is 2 March.
    w.setSplitInvoiceDate(QStringLiteral("1/31/2025"));
    QCOMPARE(w.splitHeader().paymentDueDate, QStringLiteral("3/2/25"));
    // A quantity, a number and settled taxes clear the other reasons for refusal, so the two
    // messages below are about the dates.
    w.setSplitQuantity(0, QStringLiteral("4"));
    w.setSplitInvoiceNumber(QStringLiteral("INV-1001-B"));
    settleTax(w, 1, 1);
    w.setSplitInvoiceDate(QStringLiteral("13/1/2025"));
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Split), QStringLiteral("Enter the invoice date as M/D/YYYY."));
    w.setSplitInvoiceDate(QStringLiteral("3/1/2025"));
    // The due date is typed after the invoice date, since setting 3/1/2025 brings its own due date
    // of 3/31/25. Typed first, it would not be sure to survive.
    w.setSplitDueDate(QStringLiteral("2/1/2025"));
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Split),
             QStringLiteral("The payment due date cannot be before the invoice date."));
}

void TstSplitInvoiceWorkspace::typedPriceRecomputesTheExtendedAmount()
{
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    w.setSplitQuantity(0, QStringLiteral("4"));
    w.setTypedPrice(SplitInvoiceSide::Split, 0, QStringLiteral("0.55"));
    // This refers to a row inside the document. It is read before the next edit and fetched again
    // afterwards, because an edit may rebuild the rows.
    const SplitDocumentLine& line = w.document(SplitInvoiceSide::Split).lines.front();
    // The document writes the price with four decimals, while priceText returns it as it was
    // typed.
    QCOMPARE(line.pricePerUnit, QStringLiteral("0.5500"));
    QCOMPARE(line.extended, QStringLiteral("792.00")); // 1440 lb x 0.55
    QCOMPARE(w.document(SplitInvoiceSide::Split).materialCents, qint64(79200));
    w.setTypedPrice(SplitInvoiceSide::Split, 0, QStringLiteral("-1"));
    QVERIFY(!w.priceProblem(0).isEmpty());
    // No split number is typed and no tax is settled here, yet the message has to speak of the
    // negative price.
    QVERIFY(w.sendProblem(SplitInvoiceSendMode::Split).contains(QStringLiteral("negative")));
    // Clearing the price returns both documents to the order's 0.5125: 1440 lb make 738.00 and
    // 2160 lb make 1107.00.
    w.setTypedPrice(SplitInvoiceSide::Split, 0, QString());
    QCOMPARE(w.document(SplitInvoiceSide::Split).lines.front().extended, QStringLiteral("738.00"));
    QCOMPARE(w.document(SplitInvoiceSide::Active).lines.front().extended, QStringLiteral("1107.00"));
}

// A price typed on one document is the line's price on the other too, and
// both extended amounts and material totals follow it. Line 1 is 10 pc of
// 360 lb; line 3 (7 ft at 2.575/ft) stays whole on the active document.
void TstSplitInvoiceWorkspace::typedPriceAppliesToBothDocuments_data()
{
    QTest::addColumn<bool>("typedOnSplit");
    QTest::addColumn<QString>("moved"); // split quantity of line 1; empty: not on the split
    QTest::addColumn<QString>("typed");
    // The price as the document prints it, rounded to four decimals. The amounts come from the
    // typed price instead: 2160 x 0.50005 gives 1080.11, while the printed 0.5001 would give
    // 1080.22.
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("activeExtended"); // empty: no active row
    QTest::addColumn<QString>("splitExtended");  // empty: no split row
    QTest::addColumn<qint64>("activeMaterial");
    QTest::addColumn<qint64>("splitMaterial");

    // 6 pc = 2160 lb and 4 pc = 1440 lb.
    QTest::newRow("split to active") << true << "4" << "0.55" << "0.5500" << "1188.00" << "792.00"
                                     << qint64(118800 + 1803) << qint64(79200);
    // Same numbers as the row above with the price typed on the other side; the side must make no
    // difference to the result.
    QTest::newRow("active to split") << false << "4" << "0.55" << "0.5500" << "1188.00" << "792.00"
                                     << qint64(118800 + 1803) << qint64(79200);
    // 2160 x 0.50005 = 1080.108 and 1440 x 0.50005 = 720.072: each rounds to cents.
    QTest::newRow("cents round per document") << true << "4" << "0.50005" << "0.5001" << "1080.11" << "720.07"
                                              << qint64(108011 + 1803) << qint64(72007);
    // 10 pc = 3600 lb x 0.000125 = 0.45; 1 pc = 0.045 rounds up to 0.05 and the
    // active side bills the rest, 0.40 (0.405 rounded on its own would bill 0.46).
    QTest::newRow("half a cent rounds up") << false << "1" << "0.000125" << "0.0001" << "0.40" << "0.05"
                                           << qint64(40 + 1803) << qint64(5);
    // The whole line moved: only the split document carries it.
    QTest::newRow("whole line on the split") << true << "10" << "0.6" << "0.6000" << "" << "2160.00"
                                             << qint64(1803) << qint64(216000);
    // Not on the split yet: the active price is typed alone, and a line moved later keeps it.
    QTest::newRow("active before the move") << false << "" << "0.6" << "0.6000" << "2160.00" << ""
                                            << qint64(216000 + 1803) << qint64(0);
}

void TstSplitInvoiceWorkspace::typedPriceAppliesToBothDocuments()
{
    QFETCH(bool, typedOnSplit);
    QFETCH(QString, moved);
    QFETCH(QString, typed);
    QFETCH(QString, price);
    QFETCH(QString, activeExtended);
    QFETCH(QString, splitExtended);
    QFETCH(qint64, activeMaterial);
    QFETCH(qint64, splitMaterial);

    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    // An empty cell skips the call, so that the line has never been touched on the split when its
    // active price is typed.
    if (!moved.isEmpty())
        w.setSplitQuantity(0, moved);
    w.setTypedPrice(typedOnSplit ? SplitInvoiceSide::Split : SplitInvoiceSide::Active, 0, typed);
    QCOMPARE(w.priceText(0), typed);
    // The line is looked up by its index and not by its position, because either document may lack
    // it. The pointer leads into the document's rows, so it is fetched anew after each edit.
    const auto lineOf = [&w](SplitInvoiceSide side) -> const SplitDocumentLine* {
        for (const SplitDocumentLine& line : w.document(side).lines)
            if (line.index == 0)
                return &line;
        return nullptr;
    };
    for (auto [side, expected] : {std::pair{SplitInvoiceSide::Active, activeExtended},
                                  std::pair{SplitInvoiceSide::Split, splitExtended}}) {
        const SplitDocumentLine* line = lineOf(side);
        QCOMPARE(line != nullptr, !expected.isEmpty());
        if (!line)
            continue;
        QCOMPARE(line->pricePerUnit, price);
        QVERIFY(line->priceTyped);
        QCOMPARE(line->extended, expected);
    }
    QCOMPARE(w.document(SplitInvoiceSide::Active).materialCents, activeMaterial);
    QCOMPARE(w.document(SplitInvoiceSide::Split).materialCents, splitMaterial);
    // The other line keeps the order's price.
    QCOMPARE(w.priceText(1), QStringLiteral("2.58"));

    const Json json = w.saveRequest(SplitInvoiceSendMode::Split).toJson();
    if (!activeExtended.isEmpty())
        QCOMPARE(json["left_panel"]["items"][0]["buyer_line_total"], Json(activeExtended.toStdString()));
    if (!splitExtended.isEmpty())
        QCOMPARE(json["right_panel"]["items"][0]["buyer_line_total"], Json(splitExtended.toStdString()));

    // The price was typed before the line was on the split. Moving 4 pc now must carry it along:
    // 1440 lb x 0.6 = 864.00, and 2160 lb x 0.6 = 1296.00 stay.
    if (moved.isEmpty()) {
        w.setSplitQuantity(0, QStringLiteral("4"));
        QCOMPARE(lineOf(SplitInvoiceSide::Split)->pricePerUnit, price);
        QCOMPARE(lineOf(SplitInvoiceSide::Split)->extended, QStringLiteral("864.00"));
        QCOMPARE(lineOf(SplitInvoiceSide::Active)->extended, QStringLiteral("1296.00"));
    }
}

void TstSplitInvoiceWorkspace::typedSplitPriceNeedsTheLineOnTheSplit()
{
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    w.setTypedPrice(SplitInvoiceSide::Split, 0, QStringLiteral("0.55"));
    QCOMPARE(w.priceText(0), QStringLiteral("0.5125"));
    QCOMPARE(w.document(SplitInvoiceSide::Active).materialCents, qint64(184500 + 1803));
    // Typed on both documents, then the line goes back: the active price is the order's again.
    w.setSplitQuantity(0, QStringLiteral("4"));
    w.setTypedPrice(SplitInvoiceSide::Split, 0, QStringLiteral("0.55"));
    // Taking the line off the split drops the typed price on the active side too, so 3600 lb are
    // billed at 0.5125 again.
    w.removeLineFromSplit(0);
    QCOMPARE(w.priceText(0), QStringLiteral("0.5125"));
    QCOMPARE(w.document(SplitInvoiceSide::Active).lines.front().extended, QStringLiteral("1845.00"));
}

void TstSplitInvoiceWorkspace::saveRequestCarriesBothDocuments()
{
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    w.setSplitQuantity(0, QStringLiteral("4"));
    w.setSplitInvoiceNumber(QStringLiteral("INV-1001-B"));
    // The fee is sent without its outer spaces but otherwise as typed: "25.5" is not padded to
    // "25.50".
    w.setAdjustment(SplitInvoiceSide::Split, SplitAdjustmentKind::FreightFee, QStringLiteral(" 25.5 "));
    const Json json = w.saveRequest(SplitInvoiceSendMode::Split).toJson();
    QCOMPARE(json["po_number"], Json("PO-7001"));
    QVERIFY(!json.contains("mode"));
    // 10 - 4 = 6 pc stay on the left. Quantities are sent as text, while po_line is sent as a
    // number.
    QCOMPARE(json["left_panel"]["items"][0]["qty"], Json("6"));
    QCOMPARE(json["left_panel"]["items"][0]["buyer_line_total"], Json("1107.00"));
    QCOMPARE(json["left_panel"]["send_email"], Json(false));
    const Json& right = json["right_panel"];
    QCOMPARE(right["invoice_details"]["invoice_number"], Json("INV-1001-B"));
    QCOMPARE(right["items"].size(), std::size_t(1));
    QCOMPARE(right["items"][0]["po_line"], Json(1));
    QCOMPARE(right["items"][0]["qty_unit"], Json("PC"));
    // 4 pc x 360 lb = 1440 lb, taken from the quantity on this panel and not from the ordered 10.
    QCOMPARE(right["items"][0]["line_total_weight"], Json("1440.00"));
    QCOMPARE(right["details"]["freight_fee"], Json("25.5"));
    // An adjustment that was not typed goes out as null, which keeps it apart from a typed 0.
    QCOMPARE(right["details"]["credit"], Json(nullptr));
    // The order holds one name, "Sam Seller"; the request needs it cut into first and last name.
    QCOMPARE(right["order_fulfilled_by"]["seller_first_name"], Json("Sam"));
    QCOMPARE(right["order_fulfilled_by"]["seller_last_name"], Json("Seller"));

    // Completing sends the active document alone, to be e-mailed.
    // A line moved whole stays on the active document at quantity 0.
    SplitInvoiceWorkspace whole = workspaceOf(smallOrder());
    whole.moveLineToSplit(1);
    // sendProblem would refuse to complete while a line is split. The request is built directly
    // here to check its shape alone.
    const Json complete = whole.saveRequest(SplitInvoiceSendMode::Complete).toJson();
    QVERIFY(!complete.contains("right_panel"));
    QCOMPARE(complete["left_panel"]["send_email"], Json(true));
    QCOMPARE(complete["left_panel"]["items"].size(), std::size_t(2));
    QCOMPARE(complete["left_panel"]["items"][1]["po_line"], Json(3));
    // The active document no longer lists a line that moved whole, but the request still names it,
    // with quantity 0 and amount 0.00. The expected item count is therefore 2 and not 1.
    QCOMPARE(complete["left_panel"]["items"][1]["qty"], Json("0"));
    QCOMPARE(complete["left_panel"]["items"][1]["buyer_line_total"], Json("0.00"));
    // The same workspace is asked again in the other mode, so building the first request must not
    // have changed it.
    const Json split = whole.saveRequest(SplitInvoiceSendMode::Split).toJson();
    QCOMPARE(split["left_panel"]["items"].size(), std::size_t(2));
    QCOMPARE(split["right_panel"]["items"][0]["qty"], Json("7"));
}

// This macro defines main, as the one in the pricing tests does, so the two test files have to be
// built as separate programs.
FERROLYN_TEST_GUILESS_MAIN(TstSplitInvoiceWorkspace)
#include "tst_split_invoice_workspace.moc"
