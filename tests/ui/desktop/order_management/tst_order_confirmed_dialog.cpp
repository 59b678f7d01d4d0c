/*
 * Checks the card a buyer sees once an order is confirmed: its texts for both values of the tenant
 * flag, its buttons, links and thumbs, and the layer that carries it over the page. `inputsFor`
 * ties each callback of the card to a counter in a `Calls` object, so a test clicks a widget and
 * then reads which counter moved. Tests that click put the card on the page of a shown
 * `AppWindowTree`, while the text tests build it alone and never show it. Screenshots are written
 * only when an environment variable names a folder.
 */
#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/order_management/order_confirmed/buyer_order_confirmed_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QtTest>

using namespace ferrolyn;
using ferrolyn::test::AppWindowTree;

namespace {

// One counter per callback of the card. The counters only go up, so a sum of zero proves that none
// of the summed callbacks ran.
struct Calls {
    int close = 0;
    int up = 0;
    int down = 0;
    int another = 0;
};

// The lambdas copy the pointer, not the counters, so `calls` must still be alive whenever a
// callback runs.
BuyerOrderConfirmedInputs inputsFor(bool zdx, const QString& email, Calls* calls)
{
    BuyerOrderConfirmedInputs in;
    in.poLabel = QStringLiteral("dock 4 beams (p-1042)");
    in.email = email;
    in.isZdx = zdx;
    in.tenantName = QStringLiteral("ZDX Steel");
    in.poMailbox = QStringLiteral("po@market.test");
    in.onClose = [calls] { ++calls->close; };
    in.onThumbsUp = [calls] { ++calls->up; };
    in.onThumbsDown = [calls] { ++calls->down; };
    in.onCreateAnotherPo = [calls] { ++calls->another; };
    return in;
}

// The position is in the widget's own coordinates, so the click lands in its middle wherever the
// card sits on the page.
void click(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

QStringList linkLabels(const BuyerOrderConfirmedDialog& card)
{
    QStringList labels;
    for (const auto* link : card.links())
        labels << link->label();
    return labels;
}

} // namespace

class TestOrderConfirmedDialog : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other slots, so the theme is in place before the first
    // widget is built.
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void tenantTexts_data()
    {
        QTest::addColumn<bool>("zdx");
        QTest::addColumn<QStringList>("present");
        QTest::addColumn<QStringList>("absent");
        // The two rows mirror each other: the texts one tenant must show are exactly those the
        // other must not. A text shown to both would fail in one of them.
        QTest::newRow("other tenant")
            << false
            << QStringList{"WE'VE EMAILED THE ORDER CONFIRMATION TO",
                           "This order is in the queue for suppliers to claim for fulfillment.",
                           "Please email a copy of your PO to po@market.test", "Chat with the supplier"}
            << QStringList{"WE WILL EMAIL THE ORDER CONFIRMATION TO", "Chat with your ZDX Steel Sales Rep"};
        QTest::newRow("zdx")
            << true
            << QStringList{"WE WILL EMAIL THE ORDER CONFIRMATION TO", "Chat with your ZDX Steel Sales Rep"}
            << QStringList{"WE'VE EMAILED THE ORDER CONFIRMATION TO",
                           "This order is in the queue for suppliers to claim for fulfillment.",
                           "Please email a copy of your PO to po@market.test", "Chat with the supplier"};
    }
    void tenantTexts()
    {
        QFETCH(bool, zdx);
        QFETCH(QStringList, present);
        QFETCH(QStringList, absent);
        Calls calls;
        BuyerOrderConfirmedDialog card(inputsFor(zdx, QStringLiteral("ana@buyer.test"), &calls));
        // The card has not been shown at this point, so `shownTexts` has to work without the
        // widget being visible on screen.
        const QStringList texts = card.shownTexts();
        // `contains` on a string list matches whole entries, so each text must be equal to the
        // character; a longer text that includes it does not count. The failing text is printed.
        for (const QString& t : present)
            QVERIFY2(texts.contains(t), qPrintable(t));
        for (const QString& t : absent)
            QVERIFY2(!texts.contains(t), qPrintable(t));
        // The links every buyer gets.
        for (const char* always : {"Review order details", "Edit this order", "Cancel this order", "Duplicate this order"})
            QVERIFY(linkLabels(card).contains(QString::fromLatin1(always)));
    }

    void poLabelUpperCaseAndEmptyEmail()
    {
        Calls calls;
        BuyerOrderConfirmedDialog card(inputsFor(false, QString(), &calls));
        auto* po = card.findChild<QLabel*>(QStringLiteral("poLine"));
        QVERIFY(po);
        // The label goes in as "dock 4 beams (p-1042)" and comes out in upper case behind "PO# ",
        // including the part in brackets.
        QVERIFY(card.shownTexts().contains(QStringLiteral("PO# DOCK 4 BEAMS (P-1042)")));
        // Without an address the label still exists and is blank. The result of `findChild` is
        // used directly, so leaving the label out would crash the test.
        QCOMPARE(card.findChild<QLabel*>(QStringLiteral("emailLine"))->text(), QString());
    }

    void thumbsReportEveryTap()
    {
        AppWindowTree tree(1366, 900);
        Calls calls;
        auto* card = new BuyerOrderConfirmedDialog(inputsFor(false, QStringLiteral("a@b.test"), &calls), tree.page);
        QVERIFY(tree.show());
        card->show();
        OrderConfirmedFeedbackRow* row = card->feedbackRow();
        QCOMPARE(card->feedback(), OrderConfirmedFeedback::none);
        QCOMPARE(row->thumbsUp()->accessibleName(), QStringLiteral("WAS THAT PURCHASE EASY,\nOR WHAT? thumbs up"));

        // Two taps on the same thumb give two reports, and the second one does not clear the
        // selection.
        click(row->thumbsUp());
        click(row->thumbsUp());
        QCOMPARE(calls.up, 2);
        QVERIFY(row->thumbsUp()->isSelected());
        QCOMPARE(row->thumbsUp()->picturePath(), QStringLiteral("assets/common_assets/thumbs-up-hover.svg"));

        // The thumbs exclude each other: choosing down clears up, while the count of earlier up
        // taps stays.
        click(row->thumbsDown());
        QCOMPARE(calls.down, 1);
        QCOMPARE(card->feedback(), OrderConfirmedFeedback::thumbsDown);
        QVERIFY(!row->thumbsUp()->isSelected());
        QVERIFY(row->thumbsDown()->isSelected());
        QCOMPARE(calls.close + calls.another, 0);
    }

    void buttonsRunTheirActionsAndLinksDoNothing()
    {
        AppWindowTree tree(1366, 900);
        Calls calls;
        auto* card = new BuyerOrderConfirmedDialog(inputsFor(false, QStringLiteral("a@b.test"), &calls), tree.page);
        QVERIFY(tree.show());
        card->show();
        OrderConfirmedGhostLink* link = card->links().front();
        // Press and release are sent apart so that the state in between can be read. The opacity
        // is compared at once, so it has to change without a fade.
        QTest::mousePress(link, Qt::LeftButton, {}, link->rect().center());
        QVERIFY(link->isPressed());
        QCOMPARE(link->currentOpacity(), 0.7);
        QTest::mouseRelease(link, Qt::LeftButton, {}, link->rect().center());
        QVERIFY(!link->isPressed());

        click(card->primaryButton());
        QCOMPARE(calls.another, 1);
        click(card->closeButton());
        QCOMPARE(calls.close, 1);
        // Together with the exact counts above, this shows that the link click before them ran
        // none of the four callbacks.
        QCOMPARE(calls.up + calls.down, 0);
        QCOMPARE(card->closeButton()->accessibleName(), QStringLiteral("Close dialog"));
    }

    void layerIgnoresEscapeAndClosesOnDismiss()
    {
        AppWindowTree tree(1366, 768);
        QVERIFY(tree.show());
        Calls calls;
        auto* card = new BuyerOrderConfirmedDialog(inputsFor(false, QStringLiteral("a@b.test"), &calls));
        // The QPointer turns null when the layer is deleted, which is how the end of the test sees
        // that dismissing destroys it.
        QPointer<OrderConfirmedLayer> layer = new OrderConfirmedLayer(tree.page, card);
        int dismissed = 0;
        connect(layer, &OrderConfirmedLayer::dismissed, [&] { ++dismissed; });
        layer->open();
        QVERIFY(QTest::qWaitForWindowExposed(layer));
        QCOMPARE(layer->accessibleName(), QStringLiteral("Order confirmed"));
        // Escape must neither hide the layer nor emit `dismissed`; a signal sent here would make
        // the count below 2 instead of 1.
        QTest::keyClick(layer, Qt::Key_Escape);
        QVERIFY(layer->isVisible());
        // The card takes the window's scale: 600 units wide.
        QCOMPARE(card->width(), scaledPx(600, tree.scale->factor()));
        layer->dismiss();
        // The signal arrives before `dismiss` returns, but the deletion may need the event loop,
        // so the next check waits for it.
        QCOMPARE(dismissed, 1);
        QTRY_VERIFY(layer.isNull());
    }

    void shot()
    {
        const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
        if (dir.isEmpty())
            QSKIP("screenshots only on request");
        // Each pass builds its own window and card, so nothing of the first picture carries over
        // into the second.
        for (bool zdx : {false, true}) {
            AppWindowTree tree(1366, 900);
            Calls calls;
            auto* card = new BuyerOrderConfirmedDialog(inputsFor(zdx, QStringLiteral("ana@buyer.test"), &calls),
                                                       tree.page);
            QVERIFY(tree.show());
            card->show();
            card->adjustSize();
            card->grab().save(dir + (zdx ? "/confirmed_buyer_zdx.png" : "/confirmed_buyer.png"));
        }
    }
};

FERROLYN_TEST_MAIN(TestOrderConfirmedDialog)
#include "tst_order_confirmed_dialog.moc"
