/*
 * Checks the money columns beside an order, for the seller and for the buyer. On the seller's side
 * `sellerLedgerRows` turns ready-made amount texts into labelled rows, and the widget is fed again
 * through `setInputs`, which must keep the busy state and the look of the note. On the buyer's
 * side the ledger takes numbers and hands them on to the cost details and the pricing bracket, so
 * those tests read the inputs of the two children and compute rows and totals from them.
 */
#include "core/providers/provider.h"
#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/order_management/order_ledger/order_management_ledger.h"
#include "ui/desktop/order_summary/order_cost_details.h"
#include "ui/desktop/order_summary/pricing_bracket.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;

// Needed for the `SellerLedgerInputs` column of the data table, which Qt Test stores by metatype.
// The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(SellerLedgerInputs)

namespace {

// Joins label and value into one string such as "Sales Tax=Exempt", so a single comparison covers
// the texts, their number and their order.
QStringList labelsOf(const std::vector<SellerLedgerRow>& rows)
{
    QStringList labels;
    for (const auto& r : rows)
        labels << r.label + QLatin1Char('=') + r.value;
    return labels;
}

} // namespace

class TestOrderLedger : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void sellerRows_data()
    {
        QTest::addColumn<SellerLedgerInputs>("in");
        QTest::addColumn<QStringList>("rows");
        SellerLedgerInputs plain;
        plain.materialTotal = "$ 1,000.00";
        plain.salesTax = "Exempt";
        plain.totalSale = "$ 1,000.00";
        QTest::newRow("no dispute") << plain
                                    << QStringList{"Material Total=$ 1,000.00", "Sales Tax=Exempt",
                                                   "Total Sale=$ 1,000.00"};
        // Pending changes rename the first and last rows and add two between them. The total is
        // passed in as text like the other amounts: 1,000.00 + 120.00 + 15.00 = 1,135.00. The
        // change order amount is shown in brackets.
        SellerLedgerInputs pending = plain;
        pending.hasPendingChanges = true;
        pending.pendingChangeOrders = "$ 120.00";
        pending.restockingFee = "$ 15.00";
        pending.totalSale = "$ 1,135.00";
        QTest::newRow("order-level dispute")
            << pending
            << QStringList{"Original\nMaterial Total=$ 1,000.00", "Pending\nChange Orders=($ 120.00)",
                           "Restocking Fee=$ 15.00", "Sales Tax=Exempt", "Pending\nTotal Sale=$ 1,135.00"};
        SellerLedgerInputs pendingWithoutAmount = plain;
        pendingWithoutAmount.pendingChangeOrders = "$ 9.00"; // ignored without pending changes
        QTest::newRow("amount without dispute")
            << pendingWithoutAmount
            << QStringList{"Material Total=$ 1,000.00", "Sales Tax=Exempt", "Total Sale=$ 1,000.00"};
    }
    void sellerRows()
    {
        QFETCH(SellerLedgerInputs, in);
        QFETCH(QStringList, rows);
        const auto shown = sellerLedgerRows(in);
        QCOMPARE(labelsOf(shown), rows);
        // Compares the flag on each row, so the tax row must be dimmed and no other row may be.
        for (const auto& r : shown)
            QCOMPARE(r.dimmed, r.label == QLatin1String("Sales Tax"));
    }

    void submitLabel_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("label");
        // Only a count of one takes the singular; two and three pin the plural.
        QTest::newRow("one") << 1 << "SUBMIT 1 REPLY";
        QTest::newRow("two") << 2 << "SUBMIT 2 REPLIES";
        QTest::newRow("three") << 3 << "SUBMIT 3 REPLIES";
    }
    void submitLabel()
    {
        QFETCH(int, count);
        QFETCH(QString, label);
        QCOMPARE(submitReplyLabel(count), label);
    }

    void submitButtonFollowsStagingAndBusy()
    {
        AppWindowTree tree;
        SellerLedgerInputs in;
        in.materialTotal = "$ 1.00";
        in.salesTax = "TBD";
        in.totalSale = "$ 1.00";
        auto* ledger = new SellerOrderManagementLedger(in, tree.page);
        QVERIFY(tree.show());
        ledger->show();
        // There is no button object at all until replies are staged, so callers must check the
        // pointer.
        QVERIFY(!ledger->submitButton());

        int taps = 0;
        in.replyCount = 3;
        in.onSubmitReply = [&] { ++taps; };
        ledger->setInputs(in);
        QVERIFY(ledger->submitButton());
        // The button exists as soon as the inputs are set, but its visibility is allowed to take a
        // turn of the event loop.
        QTRY_VERIFY(ledger->submitButton()->isVisible());
        QCOMPARE(ledger->submitButton()->label(), QStringLiteral("SUBMIT 3 REPLIES"));
        QTest::mouseClick(ledger->submitButton(), Qt::LeftButton, {}, ledger->submitButton()->rect().center());
        QCOMPARE(taps, 1);

        // While a submit runs, a second click does nothing.
        ledger->setSubmitBusy(true);
        QTest::mouseClick(ledger->submitButton(), Qt::LeftButton, {}, ledger->submitButton()->rect().center());
        QCOMPARE(taps, 1);
        // A rebuild keeps the busy look.
        ledger->setInputs(in);
        // The button is asked for again after `setInputs`, since the rebuild may have replaced it.
        // The busy state must therefore live in the ledger and not only in the button.
        QVERIFY(ledger->submitButton()->isBusy());
    }

    // Each new order rebuilds the rows; the note under them keeps its look.
    void theNoteKeepsItsLookWhenTheOrderChanges()
    {
        AppWindowTree tree;
        SellerLedgerInputs in;
        in.materialTotal = "$ 30,013.88";
        in.salesTax = "Exempt";
        in.totalSale = "$ 30,013.88";
        auto* ledger = new SellerOrderManagementLedger(in, tree.page);
        QVERIFY(tree.show());
        ledger->show();
        // Labels dropped by a rebuild may still wait for deferred deletion and would be found too,
        // so those events are delivered first. The result is null unless exactly one note remains,
        // which also catches a doubled note.
        auto note = [ledger]() -> QLabel* {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const auto notes = ledger->findChildren<QLabel*>(QStringLiteral("ledgerNote"));
            return notes.size() == 1 ? notes.first() : nullptr;
        };
        QLabel* first = note();
        QVERIFY(first);
        // Size and style are copied now because the first label may be gone after the next
        // rebuild.
        const int pixelSize = first->font().pixelSize();
        const QString style = first->styleSheet();
        QVERIFY(!style.isEmpty());

        in.materialTotal = "$ 55,450.00";
        in.salesTax = "$ 3,881.50";
        in.totalSale = "$ 59,331.50";
        // The first pass changes the amounts and the second sets the same inputs again. Both are
        // compared with the original look, so a change that builds up per rebuild shows.
        for (int order = 0; order < 2; ++order) {
            ledger->setInputs(in);
            QLabel* shown = note();
            QVERIFY(shown);
            QCOMPARE(shown->font().pixelSize(), pixelSize);
            QCOMPARE(shown->styleSheet(), style);
        }
    }

    void buyerLedgerPassesTheCostInputs()
    {
        AppWindowTree tree;
        ProviderContainer container;
        OrderManagementLedgerInputs in;
        in.totalWeight = 12000;
        in.materialTotal = 1000;
        // A tax of zero with the flag set must read "TBD", not an amount.
        in.salesTax = 0;
        in.salesTaxTbd = true;
        in.deposit = 100;
        in.showDeposit = true;
        in.restockingFee = 0;
        in.freight = 50;
        in.showFreight = true;
        auto* ledger = new OrderManagementLedger(container, in, tree.page);
        QVERIFY(tree.show());
        const auto rows = orderCostDetailsRows(ledger->costDetails()->inputs());
        QStringList labels;
        for (const auto& r : rows)
            labels << r.label + '=' + r.amount;
        QVERIFY2(labels.contains("Sales Tax=TBD"), qPrintable(labels.join('|')));
        QVERIFY(labels.contains("Deposit=$ 100.00"));
        QVERIFY(labels.contains("Freight=$ 50.00"));
        // The rows are joined so that the search finds the label whatever its amount; on the list,
        // `contains` would need the whole row. A zero fee gets no row.
        QVERIFY(!labels.join('|').contains("Restocking Fee"));
        QVERIFY(!labels.join('|').contains("Subscription"));
        // Without an override the total is the sum of what is shown.
        QCOMPARE(orderCostDetailsTotal(ledger->costDetails()->inputs()), 1150.0);
        // The override replaces the sum altogether instead of being added to it.
        in.totalOverride = 999;
        ledger->setInputs(in);
        QCOMPARE(orderCostDetailsTotal(ledger->costDetails()->inputs()), 999.0);
        // The cast is needed because QCOMPARE wants both sides to have the same type.
        QCOMPARE(ledger->bracket()->inputs().weightLbs, qint64(12000));
    }
};

FERROLYN_TEST_MAIN(TestOrderLedger)
#include "tst_order_ledger.moc"
