/*
 * Drives the purchase order controller through edits of single order lines and checks what each
 * edit leaves behind in the line model, the persisted record and the backend's price requests.
 * Each test builds its own PoRig and opens the same two-line draft, so no state carries over
 * between tests. It then calls the controller's handlers, lets the pending work run, and only then
 * compares results.
 */
#include "po_controller_rig.h"

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Lines 1 and 2 (products 101 and 102) of the open draft "d1"; product 101
// comes in steps of `increment` pieces.
void openDraft(PoRig& rig, double increment = 1)
{
    rig.backend->brackets = {{500, 20000}, {20000, std::nullopt}};
    rig.select(QStringLiteral("d1"));
    rig.setZip(QStringLiteral("10001"));
    CreatePoLine first = productLine(1, 101, 5);
    Json row = productJson(101);
    row["order_increment_pc"] = increment;
    first.product = makeProductRow(row);
    rig.lines().loadFromLines({first, productLine(2, 102, 5)});
    rig.container->read(weightGearProviderFor(rig.mode)).set(0);
}

} // namespace

// Qt Test runs each private slot as a test, and a slot ending in _data supplies the rows for the
// slot it is named after.
class TestPoControllerLineEdits : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void typingAQuantityWritesNothing()
    {
        PoRig rig;
        openDraft(rig);
        rig.controller().onLineQuantityChanged(1, 7);
        // Settling before the checks gives a delayed write or price request the chance to show up,
        // so the absence checks below mean something.
        rig.settle();
        QCOMPARE(rig.lines().lines()[0].quantity, std::optional<double>(7));
        QVERIFY(!rig.record());
        QVERIFY(rig.backend->priceCalls.isEmpty());
    }

    void committingAQuantity_data()
    {
        QTest::addColumn<double>("increment");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QList<qint64>>("priced");
        QTest::addColumn<bool>("invalid");
        QTest::newRow("whole multiple: only that line") << 1.0 << 7.0 << QList<qint64>{101} << false;
        QTest::newRow("not a multiple: every line") << 5.0 << 7.0 << QList<qint64>{101, 102} << true;
    }
    void committingAQuantity()
    {
        QFETCH(double, increment);
        QFETCH(double, quantity);
        QFETCH(QList<qint64>, priced);
        QFETCH(bool, invalid);
        PoRig rig;
        openDraft(rig, increment);
        rig.controller().onLineQuantityChanged(1, quantity);
        // The commit passes only the line number, so the quantity must already have been stored by
        // the change call before it.
        rig.controller().onLineQuantityCommitted(1);
        rig.settle();

        // A failed QCOMPARE returns from the test, so the size check also guards the [0] access
        // that follows.
        QCOMPARE(rig.backend->priceCalls.size(), 1);
        QCOMPARE(rig.backend->priceCalls[0].ids, priced);
        QCOMPARE(rig.lines().lines()[0].qtyInvalid, invalid);
        // The line is persisted either way, and the record ends with the new prices.
        const Json record = *rig.record();
        QCOMPARE(record["cart_items"][0]["qty"], Json(quantity));
        // In the first row 102 is not requested and its price stays null; in the second it is
        // requested and must be filled in.
        QCOMPARE(record["cart_items"][1]["buyer_price_per_unit"].is_null(), !priced.contains(102));
        QVERIFY(!rig.container->read(editSavingProviderFor(rig.mode)).state());
    }

    void sameUnitChangesNothing()
    {
        PoRig rig;
        openDraft(rig);
        rig.controller().onLineQuantityUnitChanged(1, QStringLiteral("pc"));
        rig.settle();
        QVERIFY(!rig.record());
        QVERIFY(rig.backend->priceCalls.isEmpty());
    }

    void pricingUnitChangeRecomputesWithoutARequest()
    {
        PoRig rig;
        openDraft(rig);
        UnitPriceMap prices{{QStringLiteral("pc"), 240.0}, {QStringLiteral("lb"), 2.4}};
        // Prices for both units are put straight into the line model, which lets the switch to lb
        // pick up 2.4 without asking the backend.
        rig.lines().applyPrice(1, 0, false, {}, prices, 1000);
        rig.controller().onLinePricingUnitChanged(1, QStringLiteral("lb"));
        rig.settle();
        QVERIFY(rig.backend->priceCalls.isEmpty());
        QCOMPARE(rig.lines().lines()[0].unitPrice, std::optional<double>(2.4));
        // The handler takes the unit in lower case, while the record holds it in upper case.
        QCOMPARE((*rig.record())["cart_items"][0]["price_unit"], Json("LB"));
    }

    void partNumberEditsPersistOnceAfterTheLast()
    {
        PoRig rig;
        openDraft(rig);
        for (const char* tag : {"P-1", "P-12", "P-123"}) {
            rig.controller().onLineProductTagChanged(1, QString::fromLatin1(tag));
            rig.clock->advance(100);
            rig.spin();
        }
        QVERIFY(!rig.record());
        QVERIFY(rig.container->read(editSavingProviderFor(rig.mode)).state());
        // Leaving the draft now waits for the pending persist.
        auto select = startTask(rig.controller().selectDraft(QStringLiteral("d2")));
        rig.spin();
        QVERIFY(!select->done);
        // The last edit came at 200 and the clock stood at 300 after the loop, so this reaches 399
        // after that edit and the next step reaches 400, when the persist fires. Each edit
        // restarts the wait; counted from the first edit, 400 would have passed already.
        rig.clock->advance(299);
        rig.spin();
        QVERIFY(!rig.record() && !select->done);
        rig.clock->advance(1);
        QTRY_VERIFY(select->done);
        QVERIFY(!select->error);
        // The persisted record was flushed by the select: one save carrying the last part number.
        QCOMPARE(rig.backend->saves.size(), 1);
        QCOMPARE(rig.backend->saves[0]["cart_items"][0]["product_tag"], Json("P-123"));
    }

    void suggestionWithoutASuggestionDoesNothing()
    {
        PoRig rig;
        openDraft(rig);
        rig.controller().onQtySuggestionAccepted(1);
        rig.controller().onQtySuggestionAccepted(9);
        rig.settle();
        QVERIFY(!rig.record());
        QVERIFY(rig.backend->priceCalls.isEmpty());
    }

    void skippingALineClearsItsInvalidMark()
    {
        PoRig rig;
        openDraft(rig, 5);
        rig.controller().onLineQuantityChanged(1, 7);
        rig.controller().onLineQuantityCommitted(1);
        rig.settle();
        QVERIFY(rig.lines().lines()[0].qtyInvalid);
        // Drops the request made by the commit, so the final count covers only the status change.
        rig.backend->priceCalls.clear();

        rig.controller().onLineStatusChanged(1, QStringLiteral("SKIPPED"));
        rig.settle();
        QVERIFY(!rig.lines().lines()[0].qtyInvalid);
        QCOMPARE((*rig.record())["cart_items"][0]["line_status"], Json("SKIPPED"));
        QCOMPARE(rig.backend->priceCalls.size(), 1);
    }
};

// The moc include below is needed because a Q_OBJECT class is defined in this .cpp; without it the
// meta-object code would be missing at link time.
FERROLYN_TEST_GUILESS_MAIN(TestPoControllerLineEdits)
#include "tst_po_controller_line_edits.moc"
