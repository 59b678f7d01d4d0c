// The split workspace over a small order: what each document holds and
// totals after an edit, which sends are refused and why, and the request
// that a save sends.

#include "features/admin/split_invoice_workspace.h"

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

// The date is fixed so that the default invoice date (10/15/25) and due date do not depend on the
// day the tests run.
SplitInvoiceWorkspace workspaceOf(const Json& order)
{
    return SplitInvoiceWorkspace(SplitInvoicePoData::fromJson(order), QDate(2025, 10, 15));
}

// Gives both documents a tax in cents for the current revision. A quantity edit starts a new
// revision and puts the tax back to pending, so call this after the last such edit; otherwise
// sendProblem reports the pending tax instead of the problem under test.
void settleTax(SplitInvoiceWorkspace& w, qint64 activeTax, qint64 splitTax)
{
    w.applySalesTax(SplitInvoiceSide::Active, w.revision(), activeTax);
    w.applySalesTax(SplitInvoiceSide::Split, w.revision(), splitTax);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data fills the table for the
// slot with the same name, which then runs once per row. Each test builds its own workspace, so no
// edits carry over from one row or test to the next.
class TstSplitInvoiceWorkspace : public QObject {
    Q_OBJECT
private slots:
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

void TstSplitInvoiceWorkspace::splitArithmetic_data()
{
    // Column names and types must match the QFETCH calls in the test. That is why the cent values
    // in the rows are wrapped in qint64: a plain int would not match the column type.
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
    QTest::newRow("whole line moves") << "10" << "" << "25.50" << QStringList{"18.03"} << QStringList{"1845.00"}
                                      << qint64(1803) << qint64(184500) << qint64(187050);
    // A typed 0 creates no split row, so the active document keeps the full 1845.00 + 18.03 =
    // 1863.03.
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
    // Rows that leave a quantity empty still pass it on: an empty text moves nothing.
    w.setSplitQuantity(0, moveLine1);
    w.setSplitQuantity(1, moveLine3);
    if (!freight.isEmpty())
        w.setAdjustment(SplitInvoiceSide::Split, SplitAdjustmentKind::FreightFee, freight);
    // Collects the extended amounts in document order. Comparing whole lists also proves which
    // lines a document holds, since an extra or missing row changes the length.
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
    // No tax has been applied here, so the total is just material plus adjustments.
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
    // A valid 3 ft of the other line goes over first, so the split is not empty. With the number
    // set and the tax settled as well, the bad quantity is the one thing left to refuse the send.
    w.setSplitQuantity(1, QStringLiteral("3"));
    w.setSplitInvoiceNumber(QStringLiteral("INV-1001-S"));
    w.setSplitQuantity(0, typed);
    settleTax(w, 100, 50);
    QVERIFY(!w.quantityProblem(0).isEmpty());
    // The refused quantity is not clamped or partly applied: the active row keeps all 10 pieces,
    // and the single split row is the 3 ft of the other line.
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
    // Being on the split is tracked apart from the quantity moved. A line that was put there stays
    // on it when its quantity becomes wrong or empty ("s:4" then "a:12" gives true with 0 moved),
    // while a wrong active quantity alone does not put it there ("a:6.5" gives false).
    QTest::addColumn<bool>("onSplit");
    QTest::addColumn<QString>("activeProblem");
    QTest::addColumn<QString>("splitProblem");
    QTest::newRow("active keeps 6") << QStringList{"a:6"} << "6" << "4" << qint64(73800) << true << "" << "";
    QTest::newRow("active keeps all") << QStringList{"a:10"} << "10" << "0" << qint64(0) << false << "" << "";
    QTest::newRow("active keeps none") << QStringList{"a:0"} << "0" << "10" << qint64(184500) << true << "" << "";
    // The last edit wins, whichever side it came from: 4 was split, then the active side keeps 7,
    // so the split falls to 3 x 184.50 = 553.50.
    QTest::newRow("split then active") << QStringList{"s:4", "a:7"} << "7" << "3" << qint64(55350) << true << "" << "";
    QTest::newRow("active then split") << QStringList{"a:7", "s:5"} << "5" << "5" << qint64(92250) << true << "" << "";
    // A wrong quantity stays as typed on its side and moves nothing.
    QTest::newRow("active over the order") << QStringList{"s:4", "a:12"} << "12" << "0" << qint64(0) << true
                                           << "At most 10 can stay." << "";
    QTest::newRow("active keeps half a PC") << QStringList{"a:6.5"} << "6.5" << "0" << qint64(0) << false
                                         << "Pieces move in whole numbers." << "";
    QTest::newRow("split over the order") << QStringList{"s:11"} << "10" << "11" << qint64(0) << true << ""
                                          << "At most 10 can move.";
    // Clearing the split field reads back as "0" and returns all 10 pieces, but the line stays on
    // the split.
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
    for (const QString& step : steps) {
        // The two-character prefix picks the side and the rest is the typed text. The rest may be
        // empty, as in "s:", which stands for a cleared field.
        if (step.startsWith(QLatin1String("a:")))
            w.setActiveQuantity(0, step.mid(2));
        else
            w.setSplitQuantity(0, step.mid(2));
    }
    // quantityText gives back what was typed, even when it is wrong, while the documents hold what
    // was really moved. After "s:4" then "a:12" the texts read 12 and 0, yet the material on the
    // split is 0.
    QCOMPARE(w.quantityText(SplitInvoiceSide::Active, 0), active);
    QCOMPARE(w.quantityText(SplitInvoiceSide::Split, 0), split);
    QCOMPARE(w.document(SplitInvoiceSide::Split).materialCents, splitMaterial);
    QCOMPARE(w.isOnSplit(0), onSplit);
    QCOMPARE(w.quantityProblem(SplitInvoiceSide::Active, 0), activeProblem);
    QCOMPARE(w.quantityProblem(SplitInvoiceSide::Split, 0), splitProblem);
    // The line on both documents adds up to the order, or stays whole on the active one.
    qint64 total = 0;
    // Sums the document rows and not the field texts, which would give 12 for the row with "a:12".
    // Rows are found by line.index because a line with nothing on a document has no row there, so
    // positions shift.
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
    w.moveLineToSplit(1);
    // The price is typed after the move, since a split price is ignored for a line that is not on
    // the split. The split then holds 7 ft x 3 = 21.00.
    w.setTypedPrice(SplitInvoiceSide::Split, 1, QStringLiteral("3"));
    QVERIFY(w.isOnSplit(1));
    QCOMPARE(w.quantityText(SplitInvoiceSide::Split, 1), QStringLiteral("7"));
    QCOMPARE(w.quantityText(SplitInvoiceSide::Active, 1), QStringLiteral("0"));
    QCOMPARE(w.document(SplitInvoiceSide::Split).materialCents, qint64(2100));
    QCOMPARE(w.priceText(1), QStringLiteral("3"));
    w.removeLineFromSplit(1);
    QVERIFY(!w.isOnSplit(1));
    QVERIFY(!w.hasSplitLines());
    QCOMPARE(w.quantityText(SplitInvoiceSide::Active, 1), QStringLiteral("7"));
    // Returned, the line forgets the typed price.
    QCOMPARE(w.priceText(1), QStringLiteral("2.58"));
    // The 2.58 above is rounded for display. The amount still uses the order's 2.575: 7 x 2.575
    // gives 18.03, where 7 x 2.58 would give 18.06.
    QCOMPARE(w.document(SplitInvoiceSide::Active).materialCents, qint64(184500 + 1803));
}

void TstSplitInvoiceWorkspace::splitNeedsANumberOfItsOwn()
{
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    w.setSplitQuantity(0, QStringLiteral("4"));
    // The tax is settled once, before the numbers are typed. Changing the invoice number does not
    // make it pending again, or the last check would report the tax.
    settleTax(w, 100, 50);
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Split), QStringLiteral("Enter the split invoice number."));
    // The comparison with the order's INV-1001 ignores outer spaces and letter case, so this
    // counts as the same number.
    w.setSplitInvoiceNumber(QStringLiteral(" inv-1001 "));
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Split), QStringLiteral("The split invoice needs a number of its own."));
    w.setSplitInvoiceNumber(QStringLiteral("INV-1001-B"));
    // An empty text means that nothing stands in the way of sending.
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Split), QString());
}

void TstSplitInvoiceWorkspace::failedTaxBlocksSendingUntilARecalculationSucceeds()
{
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    w.setSplitQuantity(0, QStringLiteral("4"));
    w.setSplitInvoiceNumber(QStringLiteral("INV-1001-B"));
    // The quantity edit leaves the tax pending, and sending waits until both documents have
    // theirs.
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Split), QStringLiteral("Sales tax is being calculated."));
    w.applySalesTax(SplitInvoiceSide::Active, w.revision(), 7875);
    // A failure carries a revision just as a result does. The active side succeeded, but one
    // failed document is enough to block the send, and the service's message reaches the user.
    w.failSalesTax(SplitInvoiceSide::Split, w.revision(), QStringLiteral("Tax service unavailable"));
    QCOMPARE(w.document(SplitInvoiceSide::Split).taxStatus, SplitTaxStatus::Failed);
    QVERIFY(w.sendProblem(SplitInvoiceSendMode::Split).contains(QStringLiteral("Tax service unavailable")));
    // The failed tax is not counted as 0 in the total.
    QCOMPARE(w.document(SplitInvoiceSide::Split).totalCents, qint64(73800));
    // A new quantity starts a new revision, which clears the failure and lets fresh results in.
    // The split becomes 5 x 184.50 = 922.50, plus 64.58 tax.
    w.setSplitQuantity(0, QStringLiteral("5"));
    settleTax(w, 6458, 6458);
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Split), QString());
    QCOMPARE(w.document(SplitInvoiceSide::Split).totalCents, qint64(92250 + 6458));
}

void TstSplitInvoiceWorkspace::staleTaxIsIgnored()
{
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    w.setSplitQuantity(0, QStringLiteral("4"));
    // Stands for a tax request sent while 4 pieces were split. Its answer arrives after the change
    // to 5 and must not land on the new amounts.
    const int stale = w.revision();
    w.setSplitQuantity(0, QStringLiteral("5"));
    w.applySalesTax(SplitInvoiceSide::Split, stale, 999);
    // The late result is dropped entirely: the status stays pending, so sending remains blocked,
    // and its 9.99 is not stored.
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
    // Clearing the quantity is enough to allow completing, although the line still counts as on
    // the split: what matters is that no quantity is left there. The edit also makes the tax
    // pending, hence the second settleTax.
    w.setSplitQuantity(0, QString());
    settleTax(w, 100, 0);
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Complete), QString());
    // Every line stays on the active document at its full quantity.
    const SplitInvoiceSaveRequest request = w.saveRequest(SplitInvoiceSendMode::Complete);
    // In complete mode the request has no right panel at all, rather than an empty one.
    QVERIFY(!request.rightPanel);
    QCOMPARE(request.leftPanel.items.size(), std::size_t(2));
    QCOMPARE(request.leftPanel.items[0].qty, QStringLiteral("10"));
}

void TstSplitInvoiceWorkspace::invoiceDateMovesTheDueDateThirtyDays()
{
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    QCOMPARE(w.splitHeader().invoiceDate, QStringLiteral("10/15/25"));
    QCOMPARE(w.splitHeader().paymentDueDate, QStringLiteral("11/14/25"));
    // Calendar days are counted, not a month: 31 January plus 30 days passes the 28 days of
    // February 2025 and ends on 2 March.
    w.setSplitInvoiceDate(QStringLiteral("1/31/2025"));
    QCOMPARE(w.splitHeader().paymentDueDate, QStringLiteral("3/2/25"));
    // Quantity, number and tax are all made valid first, so the refusals below can come from the
    // dates alone.
    w.setSplitQuantity(0, QStringLiteral("4"));
    w.setSplitInvoiceNumber(QStringLiteral("INV-1001-B"));
    settleTax(w, 1, 1);
    // There is no month 13, so the text is refused rather than rolled over into the next year.
    w.setSplitInvoiceDate(QStringLiteral("13/1/2025"));
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Split), QStringLiteral("Enter the invoice date as M/D/YYYY."));
    w.setSplitInvoiceDate(QStringLiteral("3/1/2025"));
    // The due date is typed after the invoice date, because setting the invoice date moves the due
    // date (here to 3/31).
    w.setSplitDueDate(QStringLiteral("2/1/2025"));
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Split),
             QStringLiteral("The payment due date cannot be before the invoice date."));
}

void TstSplitInvoiceWorkspace::typedPriceRecomputesTheExtendedAmount()
{
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    w.setSplitQuantity(0, QStringLiteral("4"));
    w.setTypedPrice(SplitInvoiceSide::Split, 0, QStringLiteral("0.55"));
    const SplitDocumentLine& line = w.document(SplitInvoiceSide::Split).lines.front();
    QCOMPARE(line.pricePerUnit, QStringLiteral("0.5500"));
    QCOMPARE(line.extended, QStringLiteral("792.00")); // 1440 lb x 0.55
    QCOMPARE(w.document(SplitInvoiceSide::Split).materialCents, qint64(79200));
    w.setTypedPrice(SplitInvoiceSide::Split, 0, QStringLiteral("-1"));
    QVERIFY(!w.priceProblem(0).isEmpty());
    // No split number has been entered and the tax is still pending, yet the price problem is
    // reported, so it is checked before those two.
    QVERIFY(w.sendProblem(SplitInvoiceSendMode::Split).contains(QStringLiteral("negative")));
    // Clearing the price brings back the order's 0.5125 on both documents: 1440 lb gives 738.00
    // and 2160 lb gives 1107.00.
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
    // The price as the document prints it, with four decimals for a price per lb. Amounts use the
    // typed value at full precision: 0.50005 prints as 0.5001, but 2160 x 0.50005 gives 1080.11,
    // where the printed price would give 1080.22.
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("activeExtended"); // empty: no active row
    QTest::addColumn<QString>("splitExtended");  // empty: no split row
    QTest::addColumn<qint64>("activeMaterial");
    QTest::addColumn<qint64>("splitMaterial");

    // 6 pc = 2160 lb and 4 pc = 1440 lb.
    QTest::newRow("split to active") << true << "4" << "0.55" << "0.5500" << "1188.00" << "792.00"
                                     << qint64(118800 + 1803) << qint64(79200);
    QTest::newRow("active to split") << false << "4" << "0.55" << "0.5500" << "1188.00" << "792.00"
                                     << qint64(118800 + 1803) << qint64(79200);
    // 2160 x 0.50005 = 1080.108 and 1440 x 0.50005 = 720.072: each rounds to cents.
    QTest::newRow("cents round per document") << true << "4" << "0.50005" << "0.5001" << "1080.11" << "720.07"
                                              << qint64(108011 + 1803) << qint64(72007);
    // 1 pc = 360 lb x 0.000125 = 0.045 and 9 pc = 0.405: half a cent rounds up on both.
    QTest::newRow("half a cent rounds up") << false << "1" << "0.000125" << "0.0001" << "0.41" << "0.05"
                                           << qint64(41 + 1803) << qint64(5);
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
    // The quantity goes first, as a price typed for the split has no effect until the line is
    // there.
    if (!moved.isEmpty())
        w.setSplitQuantity(0, moved);
    w.setTypedPrice(typedOnSplit ? SplitInvoiceSide::Split : SplitInvoiceSide::Active, 0, typed);
    QCOMPARE(w.priceText(0), typed);
    const auto lineOf = [&w](SplitInvoiceSide side) -> const SplitDocumentLine* {
        for (const SplitDocumentLine& line : w.document(side).lines)
            if (line.index == 0)
                return &line;
        return nullptr;
    };
    for (auto [side, expected] : {std::pair{SplitInvoiceSide::Active, activeExtended},
                                  std::pair{SplitInvoiceSide::Split, splitExtended}}) {
        const SplitDocumentLine* line = lineOf(side);
        // An empty expected amount means the row must be absent, so a leftover zero row fails
        // here. The null check that follows skips the field checks for such a document.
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

    // saveRequest does not apply the checks of sendProblem: here it builds a request with no split
    // number and the tax still pending. Callers have to ask sendProblem first.
    const Json json = w.saveRequest(SplitInvoiceSendMode::Split).toJson();
    if (!activeExtended.isEmpty())
        QCOMPARE(json["left_panel"]["items"][0]["buyer_line_total"], Json(activeExtended.toStdString()));
    if (!splitExtended.isEmpty())
        QCOMPARE(json["right_panel"]["items"][0]["buyer_line_total"], Json(splitExtended.toStdString()));

    if (moved.isEmpty()) {
        // The price typed before the move now covers both parts: 1440 lb x 0.6 = 864.00 and 2160
        // lb x 0.6 = 1296.00.
        w.setSplitQuantity(0, QStringLiteral("4"));
        QCOMPARE(lineOf(SplitInvoiceSide::Split)->pricePerUnit, price);
        QCOMPARE(lineOf(SplitInvoiceSide::Split)->extended, QStringLiteral("864.00"));
        QCOMPARE(lineOf(SplitInvoiceSide::Active)->extended, QStringLiteral("1296.00"));
    }
}

void TstSplitInvoiceWorkspace::typedSplitPriceNeedsTheLineOnTheSplit()
{
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    // The line is not on the split yet, so this price is dropped. It neither reaches the active
    // document nor waits for a later move.
    w.setTypedPrice(SplitInvoiceSide::Split, 0, QStringLiteral("0.55"));
    QCOMPARE(w.priceText(0), QStringLiteral("0.5125"));
    QCOMPARE(w.document(SplitInvoiceSide::Active).materialCents, qint64(184500 + 1803));
    // Typed on both documents, then the line goes back: the active price is the order's again.
    w.setSplitQuantity(0, QStringLiteral("4"));
    w.setTypedPrice(SplitInvoiceSide::Split, 0, QStringLiteral("0.55"));
    // Taking the line back clears the price for both documents, not just the split one, so the
    // amount returns to 1845.00.
    w.removeLineFromSplit(0);
    QCOMPARE(w.priceText(0), QStringLiteral("0.5125"));
    QCOMPARE(w.document(SplitInvoiceSide::Active).lines.front().extended, QStringLiteral("1845.00"));
}

void TstSplitInvoiceWorkspace::saveRequestCarriesBothDocuments()
{
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    w.setSplitQuantity(0, QStringLiteral("4"));
    w.setSplitInvoiceNumber(QStringLiteral("INV-1001-B"));
    // The outer spaces are there on purpose: the request must carry the trimmed text "25.5", which
    // is not padded to 25.50.
    w.setAdjustment(SplitInvoiceSide::Split, SplitAdjustmentKind::FreightFee, QStringLiteral(" 25.5 "));
    const Json json = w.saveRequest(SplitInvoiceSendMode::Split).toJson();
    QCOMPARE(json["po_number"], Json("PO-7001"));
    QCOMPARE(json["mode"], Json("split"));
    QCOMPARE(json["left_panel"]["items"][0]["qty"], Json("6"));
    QCOMPARE(json["left_panel"]["items"][0]["buyer_line_total"], Json("1107.00"));
    QCOMPARE(json["left_panel"]["send_email"], Json(false));
    const Json& right = json["right_panel"];
    QCOMPARE(right["invoice_details"]["invoice_number"], Json("INV-1001-B"));
    QCOMPARE(right["items"].size(), std::size_t(1));
    // The request identifies the line by its po_line from the order, not by its index in the
    // workspace.
    QCOMPARE(right["items"][0]["po_line"], Json(1));
    QCOMPARE(right["items"][0]["qty_unit"], Json("PC"));
    // The weight follows the quantity moved: 4 pc x 360 lb = 1440.00.
    QCOMPARE(right["items"][0]["line_total_weight"], Json("1440.00"));
    QCOMPARE(right["details"]["freight_fee"], Json("25.5"));
    // An adjustment that was never typed is sent as null, which keeps it distinct from an amount
    // of 0.
    QCOMPARE(right["details"]["credit"], Json(nullptr));
    // The order has a single name, "Sam Seller", which the request sends as separate first and
    // last names.
    QCOMPARE(right["order_fulfilled_by"]["seller_first_name"], Json("Sam"));
    QCOMPARE(right["order_fulfilled_by"]["seller_last_name"], Json("Seller"));
}

// The test class is declared in a .cpp file, so its generated .moc must be included after the
// class; without it the Q_OBJECT members have no definitions and linking fails.
FERROLYN_TEST_GUILESS_MAIN(TstSplitInvoiceWorkspace)
#include "tst_split_invoice_workspace.moc"
