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

SplitInvoiceWorkspace workspaceOf(const Json& order)
{
    return SplitInvoiceWorkspace(SplitInvoicePoData::fromJson(order), QDate(2025, 10, 15));
}

void settleTax(SplitInvoiceWorkspace& w, qint64 activeTax, qint64 splitTax)
{
    w.applySalesTax(SplitInvoiceSide::Active, w.revision(), activeTax);
    w.applySalesTax(SplitInvoiceSide::Split, w.revision(), splitTax);
}

} // namespace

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
    void saveRequestCarriesBothDocuments();
};

void TstSplitInvoiceWorkspace::splitArithmetic_data()
{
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
    QTest::addColumn<bool>("onSplit");
    QTest::addColumn<QString>("activeProblem");
    QTest::addColumn<QString>("splitProblem");
    QTest::newRow("active keeps 6") << QStringList{"a:6"} << "6" << "4" << qint64(73800) << true << "" << "";
    QTest::newRow("active keeps all") << QStringList{"a:10"} << "10" << "0" << qint64(0) << false << "" << "";
    QTest::newRow("active keeps none") << QStringList{"a:0"} << "0" << "10" << qint64(184500) << true << "" << "";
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
    for (const QString& step : steps) {
        if (step.startsWith(QLatin1String("a:")))
            w.setActiveQuantity(0, step.mid(2));
        else
            w.setSplitQuantity(0, step.mid(2));
    }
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
    w.setTypedPrice(SplitInvoiceSide::Split, 1, QStringLiteral("3"));
    w.moveLineToSplit(1);
    QVERIFY(w.isOnSplit(1));
    QCOMPARE(w.quantityText(SplitInvoiceSide::Split, 1), QStringLiteral("7"));
    QCOMPARE(w.quantityText(SplitInvoiceSide::Active, 1), QStringLiteral("0"));
    QCOMPARE(w.document(SplitInvoiceSide::Split).materialCents, qint64(2100));
    QCOMPARE(w.priceText(SplitInvoiceSide::Split, 1), QStringLiteral("3"));
    w.removeLineFromSplit(1);
    QVERIFY(!w.isOnSplit(1));
    QVERIFY(!w.hasSplitLines());
    QCOMPARE(w.quantityText(SplitInvoiceSide::Active, 1), QStringLiteral("7"));
    // Returned, the line forgets its split price.
    QCOMPARE(w.priceText(SplitInvoiceSide::Split, 1), QStringLiteral("2.58"));
    QCOMPARE(w.priceText(SplitInvoiceSide::Active, 1), QStringLiteral("2.58"));
}

void TstSplitInvoiceWorkspace::splitNeedsANumberOfItsOwn()
{
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    w.setSplitQuantity(0, QStringLiteral("4"));
    settleTax(w, 100, 50);
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Split), QStringLiteral("Enter the split invoice number."));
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
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Split), QStringLiteral("Sales tax is being calculated."));
    w.applySalesTax(SplitInvoiceSide::Active, w.revision(), 7875);
    w.failSalesTax(SplitInvoiceSide::Split, w.revision(), QStringLiteral("Tax service unavailable"));
    QCOMPARE(w.document(SplitInvoiceSide::Split).taxStatus, SplitTaxStatus::Failed);
    QVERIFY(w.sendProblem(SplitInvoiceSendMode::Split).contains(QStringLiteral("Tax service unavailable")));
    // The failed tax is not counted as 0 in the total.
    QCOMPARE(w.document(SplitInvoiceSide::Split).totalCents, qint64(73800));
    w.setSplitQuantity(0, QStringLiteral("5"));
    settleTax(w, 6458, 6458);
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Split), QString());
    QCOMPARE(w.document(SplitInvoiceSide::Split).totalCents, qint64(92250 + 6458));
}

void TstSplitInvoiceWorkspace::staleTaxIsIgnored()
{
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    w.setSplitQuantity(0, QStringLiteral("4"));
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
    w.setSplitQuantity(0, QString());
    settleTax(w, 100, 0);
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Complete), QString());
    // Every line stays on the active document at its full quantity.
    const SplitInvoiceSaveRequest request = w.saveRequest(SplitInvoiceSendMode::Complete);
    QVERIFY(!request.rightPanel);
    QCOMPARE(request.leftPanel.items.size(), std::size_t(2));
    QCOMPARE(request.leftPanel.items[0].qty, QStringLiteral("10"));
}

void TstSplitInvoiceWorkspace::invoiceDateMovesTheDueDateThirtyDays()
{
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    QCOMPARE(w.splitHeader().invoiceDate, QStringLiteral("10/15/25"));
    QCOMPARE(w.splitHeader().paymentDueDate, QStringLiteral("11/14/25"));
    w.setSplitInvoiceDate(QStringLiteral("1/31/2025"));
    QCOMPARE(w.splitHeader().paymentDueDate, QStringLiteral("3/2/25"));
    w.setSplitQuantity(0, QStringLiteral("4"));
    w.setSplitInvoiceNumber(QStringLiteral("INV-1001-B"));
    settleTax(w, 1, 1);
    w.setSplitInvoiceDate(QStringLiteral("13/1/2025"));
    QCOMPARE(w.sendProblem(SplitInvoiceSendMode::Split), QStringLiteral("Enter the invoice date as M/D/YYYY."));
    w.setSplitInvoiceDate(QStringLiteral("3/1/2025"));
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
    // The active side keeps the order's price.
    QCOMPARE(w.document(SplitInvoiceSide::Active).lines.front().extended, QStringLiteral("1107.00"));
    w.setTypedPrice(SplitInvoiceSide::Split, 0, QStringLiteral("-1"));
    QVERIFY(!w.priceProblem(SplitInvoiceSide::Split, 0).isEmpty());
    w.setTypedPrice(SplitInvoiceSide::Split, 0, QString());
    QCOMPARE(w.document(SplitInvoiceSide::Split).lines.front().extended, QStringLiteral("738.00"));
}

void TstSplitInvoiceWorkspace::saveRequestCarriesBothDocuments()
{
    SplitInvoiceWorkspace w = workspaceOf(smallOrder());
    w.setSplitQuantity(0, QStringLiteral("4"));
    w.setSplitInvoiceNumber(QStringLiteral("INV-1001-B"));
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
    QCOMPARE(right["items"][0]["po_line"], Json(1));
    QCOMPARE(right["items"][0]["qty_unit"], Json("PC"));
    QCOMPARE(right["items"][0]["line_total_weight"], Json("1440.00"));
    QCOMPARE(right["details"]["freight_fee"], Json("25.5"));
    QCOMPARE(right["details"]["credit"], Json(nullptr));
    QCOMPARE(right["order_fulfilled_by"]["seller_first_name"], Json("Sam"));
    QCOMPARE(right["order_fulfilled_by"]["seller_last_name"], Json("Seller"));
}

QTEST_GUILESS_MAIN(TstSplitInvoiceWorkspace)
#include "tst_split_invoice_workspace.moc"
