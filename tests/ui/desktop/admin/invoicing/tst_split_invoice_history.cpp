// The invoice history of the split workspace: a document opens only from an
// https address (http only on a loopback host); other entries keep a
// disabled "Download" that says why.

#include "ui/desktop/admin/invoicing/split_invoice_screen.h"

#include "core/theme/app_theme.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/app_window_tree.h"

#include <QLabel>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

// Each test opens the history dialog on a fresh window tree and judges it from outside, by the
// widgets it finds below the card. The first test runs once per data row with a single entry, the
// second with no entries at all.
class TstSplitInvoiceHistory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void downloadsOnlySafeAddresses_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("offered");
        QTest::newRow("https") << "https://files.example.com/inv.pdf" << true;
        QTest::newRow("http on loopback") << "http://127.0.0.1:54321/storage/v1/object/sign/x.pdf" << true;
        QTest::newRow("plain http elsewhere") << "http://files.example.com/inv.pdf" << false;
        QTest::newRow("a local file") << "file:///etc/passwd" << false;
        // Three spaces instead of an empty text, so an address of nothing but whitespace has to
        // count as no address.
        QTest::newRow("nothing stored") << "   " << false;
    }
    void downloadsOnlySafeAddresses()
    {
        QFETCH(QString, url);
        QFETCH(bool, offered);
        AppWindowTree tree;
        AdminDialogCard* card = openSplitInvoiceHistory(tree.page, {{url, QStringLiteral("PO-1-INV-1.pdf"), QStringLiteral("1/5/2026"), QStringLiteral("Invoice")}});
        const auto buttons = card->findChildren<AdminRowActionButton*>();
        // A failed QCOMPARE leaves the function, so front() below is never reached with an empty
        // list.
        QCOMPARE(buttons.size(), 1);
        QCOMPARE(buttons.front()->isActive(), offered);
        // A refused address and a blank one get the same explanation; the rows differ only in
        // whether the button is active.
        QCOMPARE(buttons.front()->toolTip(), offered ? QStringLiteral("Open the invoice PDF") : QStringLiteral("No file stored for this send"));
        card->deleteLater();
    }

    void emptyHistory()
    {
        AppWindowTree tree;
        AdminDialogCard* card = openSplitInvoiceHistory(tree.page, {});
        bool saysNone = false;
        // findChildren descends through all levels, so the notice is found however deeply it is
        // nested in the card.
        for (auto* label : card->findChildren<QLabel*>())
            saysNone = saysNone || label->text() == QLatin1String("No data found");
        QVERIFY(saysNone);
        QVERIFY(card->findChildren<AdminRowActionButton*>().isEmpty());
        card->deleteLater();
    }
};

FERROLYN_TEST_MAIN(TstSplitInvoiceHistory)
#include "tst_split_invoice_history.moc"
