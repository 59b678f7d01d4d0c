// Invoicing through the app's screens against the real local backend: an
// admin pages and searches the invoice list, e-mails an invoice (the outbox
// has it, "Last Invoice Sent" fills in), splits an order (4 of 10 pieces, a
// new number, the due date 30 days on, a freight fee), e-mails the split
// and finds its PDF in the history. A split that reuses the order's number
// is never sendable.

#include "wiring/app.h"
#include "core/config/runtime_client.h"
#include "wiring/app_startup.h"
#include "core/router/router_providers.h"
#include "core/theme/app_theme.h"
#include "features/admin/invoicing/split_invoice_pricing.h"
#include "features/admin/invoicing/split_invoice_providers.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/invoicing/edit_lines_dialog.h"
#include "ui/desktop/admin/invoicing/send_invoice_email_screen.h"
#include "ui/desktop/admin/frame/admin_form_fields.h"
#include "ui/desktop/admin/invoicing/split_invoice_screen.h"
#include "ui/desktop/admin/invoicing/split_invoice_seller_editor.h"
#include "ui/desktop/primitives/form_input_field.h"

#include "support/async_test.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/url_catcher.h"
#include "support/whole_app_window.h"

#include <QDesktopServices>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QToolButton>
#include <QScopeGuard>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace admin_invoicing_flow_detail {

// Dialogs are separate windows, so they are looked up among the application's top-level widgets
// and not under m_window. An empty name accepts any visible AdminDialogCard. The result is null
// while nothing matches, so a test can poll this call until the dialog is up and then call it
// again for the pointer.
AdminDialogCard* openDialog(const QString& name = {})
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        auto* card = qobject_cast<AdminDialogCard*>(top);
        // A closed dialog can still be in the top-level list until it is deleted, so a hidden card
        // must not count as open.
        if (card && card->isVisible() && (name.isEmpty() || card->objectName() == name))
            return card;
    }
    return nullptr;
}

// Clicks the first visible button under root whose text matches exactly. True means that a button
// was found and clicked, not that the click had an effect, so callers wait for the outcome
// themselves.
bool pressButton(QWidget* root, const QString& text)
{
    for (auto* b : root->findChildren<QPushButton*>()) {
        if (b->text() == text && b->isVisible()) {
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        }
    }
    return false;
}

// Finds a button in the actions cell of one row, counted from 0 on the page now shown. The cell is
// tied to column 11, so moving the grid's columns breaks this lookup. It returns null when the
// cell has no widget or no button has that label, which lets callers poll it while the list
// reloads.
AdminRowActionButton* rowAction(AdminDataGrid* grid, int row, const QString& label)
{
    QWidget* cell = grid->table()->indexWidget(grid->table()->model()->index(row, 11));
    if (!cell)
        return nullptr;
    for (auto* b : cell->findChildren<AdminRowActionButton*>())
        if (b->label() == label)
            return b;
    return nullptr;
}

} // namespace admin_invoicing_flow_detail

using namespace admin_invoicing_flow_detail;

// Qt Test runs the slots in the order they are declared, and here they share one window, one
// signed-in session and one backend. The first test leaves the list filtered to PO-801000 up to
// PO-801009, so in the later tests row n is order PO-80100n. Each test that changes an order takes
// a row of its own (1, 2 and 4), and signing out comes last. Reordering the slots or changing the
// search breaks the tests after it.
class TestAdminInvoicingFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests. A failed check here makes Qt Test skip them, so they can rely on
    // m_window, m_root and m_backend being set.
    void initTestCase()
    {
        WholeAppWindow app;
        // The helper reports failure as text: an empty string means the app and its backend are
        // up, anything else becomes the test's message.
        const QString failed = startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1440, 900));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // The window is moved out of the local holder, which ends with this function, so that it
        // lives until cleanupTestCase.
        m_window = std::move(app.window);
        m_root = app.root;
    }

    // The window goes before the backend, so the app is not left running against a server that has
    // gone.
    void cleanupTestCase()
    {
        m_window.reset();
        // qWait keeps the event loop turning, unlike a plain sleep, so work queued while the
        // window closed can finish before the backend goes.
        QTest::qWait(200);
        m_backend.reset();
    }

    // Covers the list's paging and search, then one invoice e-mail from the button to the
    // backend's outbox. It must run first: it signs in, opens the list and leaves the search text
    // in place for the tests that follow.
    void invoiceListAndEmail()
    {
        // Signed in with the catalogue loaded: the product list of "Add Lines" reads it.
        const QString signedIn = signInToHome(m_window.get(), m_root, QStringLiteral("admin@demo.ferrolyn.test"), kDemoPassword, kSlowStepMs);
        QVERIFY2(signedIn.isEmpty(), qPrintable(signedIn));
        container().read(appRouterProvider).go(QStringLiteral("/admin/send-invoice-email"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<InvoiceOrdersView>(), kSlowStepMs);
        InvoiceOrdersView* view = screen<InvoiceOrdersView>();
        AdminDataGrid* grid = view->grid();
        // The total and the row count mean something only once the grid has left its loading
        // state, so this wait comes before both checks.
        QTRY_COMPARE_WITH_TIMEOUT(grid->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        QCOMPARE(grid->totalText(), QStringLiteral("30 total"));
        // With 30 orders and 10 rows to a page, page 1 holds PO-801000 to PO-801009, so the first
        // row of page 2 has to be PO-801010.
        QCOMPARE(grid->table()->model()->rowCount(), 10);
        saveWindowShots(m_window.get(), QStringLiteral("invoice_list"));

        // Page 2, then a search for the second buyer's orders.
        QPushButton* two = nullptr;
        for (auto* b : grid->paginationBar()->findChildren<QPushButton*>())
            two = b->text() == QLatin1String("2") ? b : two;
        QVERIFY(two);
        // The spy is attached before the click, so that a quick answer cannot slip past it.
        QSignalSpy shown(view, &InvoiceOrdersView::rowsShown);
        QTest::mouseClick(two, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!shown.isEmpty(), kSlowStepMs);
        QCOMPARE(view->rows().front().buyerPoNumber, QStringLiteral("PO-801010"));
        shown.clear();
        grid->searchField()->editor()->setFocus();
        QTest::keyClicks(grid->searchField()->editor(), QStringLiteral("PO-80100"));
        // "PO-80100" is the common start of PO-801000 to PO-801009 and of no order from PO-801010
        // on, which gives exactly 10 matches.
        QTRY_COMPARE_WITH_TIMEOUT(grid->totalText(), QStringLiteral("10 total"), kSlowStepMs);
        // Page 2 was open when the search was typed, so PO-801000 in front also shows that the
        // results start again at their first page.
        QTRY_COMPARE_WITH_TIMEOUT(view->rows().front().buyerPoNumber, QStringLiteral("PO-801000"), kSlowStepMs);

        // Send the e-mail of PO-801001, which has never been sent.
        const int row = 1;
        QCOMPARE(view->rows()[row].buyerPoNumber, QStringLiteral("PO-801001"));
        // The wait further down takes a filled "last sent" value as proof of sending, which holds
        // only if it was empty at the start.
        QVERIFY(view->rows()[row].lastInvoiceSent.isEmpty());
        AdminRowActionButton* send = rowAction(grid, row, QStringLiteral("Send Email"));
        QVERIFY(send);
        QTest::mouseClick(send, Qt::LeftButton);
        // A second press while the first send runs starts nothing.
        QTest::mouseClick(send, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(openDialog(QStringLiteral("invoiceEmailConfirm")), kSlowStepMs);
        // A second dialog could open a little after the first. Polling would stop at the first
        // one, so a fixed pause gives a duplicate time to appear before the count.
        QTest::qWait(300);
        int confirms = 0;
        // Each comparison adds 0 or 1, so the sum is the number of visible confirm dialogs.
        // openDialog could not tell one from two.
        for (QWidget* top : QApplication::topLevelWidgets())
            confirms += top->isVisible() && top->objectName() == QLatin1String("invoiceEmailConfirm");
        QCOMPARE(confirms, 1);
        AdminDialogCard* confirm = openDialog(QStringLiteral("invoiceEmailConfirm"));
        QCOMPARE(confirm->findChild<QLabel*>(QStringLiteral("invoiceAddressTo"))->text(), QStringLiteral("buyer@demo.ferrolyn.test"));
        QCOMPARE(confirm->findChild<QLabel*>(QStringLiteral("invoiceAddressCc"))->text(), QStringLiteral("billing@demo.ferrolyn.test"));
        saveWindowShots(m_window.get(), QStringLiteral("invoice_email_confirm"));
        QVERIFY(pressButton(confirm, QStringLiteral("Yes")));
        // The result dialog has a different object name from the confirm dialog, so this wait
        // cannot be met by the one just answered.
        QTRY_VERIFY_WITH_TIMEOUT(openDialog(QStringLiteral("adminDialog")), kSlowStepMs);
        AdminDialogCard* done = openDialog(QStringLiteral("adminDialog"));
        QCOMPARE(done->findChild<QLabel*>(QStringLiteral("adminDialogTitle"))->text(), QStringLiteral("Invoice Email Sent"));
        QVERIFY(pressButton(done, QStringLiteral("Ok")));
        // The rows are read afresh on each try because the list reloads after sending; a row kept
        // from before would not show the change.
        QTRY_VERIFY_WITH_TIMEOUT(!view->rows()[row].lastInvoiceSent.isEmpty(), kSlowStepMs);
        QCOMPARE(view->rows()[row].buyerPoNumber, QStringLiteral("PO-801001"));
        // The outbox is a file in the backend's own data directory, so it shows what the server
        // did and not just what the screen claims.
        QFile outbox(QDir(m_backend->dataDir()).filePath(QStringLiteral("outbox.log")));
        QVERIFY(outbox.open(QIODevice::ReadOnly));
        QVERIFY(outbox.readAll().contains("invoice INV-51001 of PO-801001 to buyer@demo.ferrolyn.test"));
    }

    // Takes PO-801002 through a whole split: 10 pieces become 4 on the new invoice and 6 on the
    // order. The checks go from the workspace on screen to the request it builds, then to the
    // order loaded again after saving, and last to the PDF and the outbox.
    void splitAnOrder()
    {
        InvoiceOrdersView* view = screen<InvoiceOrdersView>();
        QVERIFY(view);
        AdminDataGrid* grid = view->grid();
        const int row = 2; // PO-801002: 10 pieces on its first line
        QCOMPARE(view->rows()[row].buyerPoNumber, QStringLiteral("PO-801002"));
        QVERIFY(view->rows()[row].lastInvoiceSent.isEmpty());
        QTest::mouseClick(rowAction(grid, row, QStringLiteral("Split")), Qt::LeftButton);
        // The split view can exist before its order has loaded, so both conditions are needed
        // before the workspace data is read.
        QTRY_VERIFY_WITH_TIMEOUT(view->splitView() && view->splitView()->isLoaded(), kSlowStepMs);
        SplitInvoiceView* split = view->splitView();
        QCOMPARE(split->workspace()->data().items[0].quantity, QStringLiteral("10"));

        // Printed pages: four lines give pages of 2 and 2 on both sides, each
        // numbered "N of 2", the two documents level row for row.
        QCOMPARE(split->pageCount(), 2);
        for (SplitInvoiceSide side : {SplitInvoiceSide::Active, SplitInvoiceSide::Split})
            for (int page = 0; page < 2; ++page)
                QCOMPARE(split->pageTable(side, page)->rowCount(), 2);
        QStringList numbers;
        for (auto* label : split->findChildren<QLabel*>(QStringLiteral("invoicePageNumber")))
            numbers << label->text();
        // findChildren says nothing useful about page order, so the labels are sorted first. Two
        // pages on each of two sides give every number twice.
        numbers.sort();
        QCOMPARE(numbers, (QStringList{QStringLiteral("1 of 2"), QStringLiteral("1 of 2"), QStringLiteral("2 of 2"), QStringLiteral("2 of 2")}));

        // The first line goes onto the split invoice, then 4 of its 10 PC
        // are typed into its quantity cell there; the other lines stay placeholders.
        QTest::mouseClick(split->addLineButton(0), Qt::LeftButton);
        QLineEdit* move = split->quantityField(SplitInvoiceSide::Split, 0);
        QTRY_VERIFY(move->isVisible());
        // A line moved across starts with its full quantity. It has to be selected before typing,
        // or the 4 would be added to the 10 instead of replacing it.
        QCOMPARE(move->text(), QStringLiteral("10"));
        move->setFocus();
        move->selectAll();
        QTest::keyClicks(move, QStringLiteral("4"));
        QTest::keyClick(move, Qt::Key_Return);
        // The order has four lines, but the split document holds just the one moved. The
        // placeholders seen beside the others are not part of it.
        QCOMPARE(split->workspace()->document(SplitInvoiceSide::Split).lines.size(), std::size_t(1));
        QCOMPARE(split->workspace()->document(SplitInvoiceSide::Split).lines[0].quantity, QStringLiteral("4"));
        QVERIFY(split->priceField(SplitInvoiceSide::Split, 0)->isVisible());
        QVERIFY(!split->quantityField(SplitInvoiceSide::Split, 3)->isVisible());
        QVERIFY(split->addLineButton(3)->isVisible());
        // The order's side keeps the rest: 10 - 4 = 6.
        QCOMPARE(split->quantityField(SplitInvoiceSide::Active, 0)->text(), QStringLiteral("6"));
        // The order's own invoice number is refused.
        split->splitNumberField()->setFocus();
        QTest::keyClicks(split->splitNumberField(), split->workspace()->data().invoiceDetails.invoiceNumber);
        QTRY_VERIFY_WITH_TIMEOUT(split->workspace()->document(SplitInvoiceSide::Split).taxStatus == SplitTaxStatus::Ready, kSlowStepMs);
        QVERIFY(!split->emailSplitButton()->isEnabled() || split->problemLabel()->text().contains(QStringLiteral("number of its own")));
        QCOMPARE(split->problemLabel()->text(), QStringLiteral("The split invoice needs a number of its own."));
        split->splitNumberField()->clear();
        QTest::keyClicks(split->splitNumberField(), QStringLiteral("INV-51002-B"));
        // A new invoice date moves the due date 30 days on.
        split->splitDateField()->openPicker();
        // From 15 January, 16 days reach the end of the month and the other 14 end on 14 February.
        split->splitDateField()->choose(QDate(2027, 1, 15));
        QCOMPARE(split->splitDateField()->shownText(), QStringLiteral("01/15/27"));
        QCOMPARE(split->splitDueField()->shownText(), QStringLiteral("02/14/27"));
        // The freight fee's row comes with its button and takes the focus.
        QTest::mouseClick(split->adjustmentButton(SplitInvoiceSide::Split, SplitAdjustmentKind::FreightFee), Qt::LeftButton);
        QLineEdit* freight = split->adjustmentField(SplitInvoiceSide::Split, SplitAdjustmentKind::FreightFee);
        // Asking the window for its focus widget works even when the window is not the active one,
        // which hasFocus would require.
        QTRY_VERIFY(freight->isVisible() && freight->window()->focusWidget() == freight);
        QTest::keyClicks(freight, QStringLiteral("45"));
        // An empty problem text means the split can be sent. The wait is needed because the edits
        // above can leave the tax still being worked out.
        QTRY_VERIFY_WITH_TIMEOUT(split->workspace()->sendProblem(SplitInvoiceSendMode::Split).isEmpty(), kSlowStepMs);
        const SplitDocument& right = split->workspace()->document(SplitInvoiceSide::Split);
        // Tax is taken on the material alone. The freight fee, 45 typed and 4500 in cents, enters
        // only the total below.
        QCOMPARE(right.salesTaxCents, invoiceSalesTaxCents(right.materialCents, 700));
        QCOMPARE(right.totalCents, right.materialCents + 4500 + right.salesTaxCents);
        // The two documents bill the order's material and tax, not a cent more.
        const SplitDocument& left = split->workspace()->document(SplitInvoiceSide::Active);
        // Two taxes rounded separately can differ by a cent from the tax on the sum. The split
        // side was just checked to carry its own rounded tax, so the order's side must take up
        // whatever difference is left.
        QCOMPARE(left.salesTaxCents + right.salesTaxCents,
                 invoiceSalesTaxCents(left.materialCents + right.materialCents, 700));
        // Complete is refused while a line is split.
        QVERIFY(!split->workspace()->sendProblem(SplitInvoiceSendMode::Complete).isEmpty());
        // The split invoice's own seller: typed into "FULFILLED BY", sent with the split.
        QVERIFY(split->sellerEditor());
        QCOMPARE(split->sellerEditor()->companyField()->text(), split->workspace()->data().orderFulfilledBy.companyName);
        split->sellerEditor()->companyField()->setFocus();
        split->sellerEditor()->companyField()->selectAll();
        QTest::keyClicks(split->sellerEditor()->companyField(), QStringLiteral("North Yard Steel"));
        // The request is built here without being sent, so the seller can be checked before the
        // e-mail button is pressed.
        const auto sentPanel = split->workspace()->saveRequest(SplitInvoiceSendMode::Split).rightPanel;
        QVERIFY(sentPanel.has_value());
        const auto sentSeller = sentPanel->orderFulfilledBy;
        QVERIFY(sentSeller.has_value());
        QCOMPARE(sentSeller->companyName, QStringLiteral("North Yard Steel"));
        // Only the company name was typed over, so the address must still be the one of the
        // order's seller.
        QCOMPARE(sentSeller->address.line1, split->workspace()->data().orderFulfilledBy.address.line1);
        saveWindowShots(m_window.get(), QStringLiteral("split_workspace"));

        QTest::mouseClick(split->emailSplitButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(openDialog(QStringLiteral("invoiceEmailConfirm")), kSlowStepMs);
        AdminDialogCard* confirm = openDialog(QStringLiteral("invoiceEmailConfirm"));
        // The split is copied to a different address from the plain invoice e-mail, which went to
        // the billing address.
        QCOMPARE(confirm->findChild<QLabel*>(QStringLiteral("invoiceAddressCc"))->text(), QStringLiteral("split-desk@demo.ferrolyn.test"));
        QCOMPARE(confirm->findChild<QLabel*>(QStringLiteral("invoiceAddressBcc"))->text(), QStringLiteral("NA"));
        QVERIFY(pressButton(confirm, QStringLiteral("Yes")));
        QTRY_VERIFY_WITH_TIMEOUT(openDialog(QStringLiteral("adminDialog")), kSlowStepMs);
        AdminDialogCard* done = openDialog(QStringLiteral("adminDialog"));
        QCOMPARE(done->findChild<QLabel*>(QStringLiteral("adminDialogTitle"))->text(), QStringLiteral("Split Invoice Saved"));
        QVERIFY(pressButton(done, QStringLiteral("Ok")));
        // The split view closes once the result is confirmed, so pointers and references taken
        // from it above must not be used from here on. The variable is set again after the order
        // is reopened.
        QTRY_VERIFY_WITH_TIMEOUT(!view->splitView(), kSlowStepMs);
        // The split invoice was e-mailed: the list shows when.
        QTRY_VERIFY_WITH_TIMEOUT(!view->rows()[row].lastInvoiceSent.isEmpty(), kSlowStepMs);

        // Open the order again: 6 left, and the split invoice's PDF in the history.
        QTRY_VERIFY_WITH_TIMEOUT(rowAction(grid, row, QStringLiteral("Split")), kSlowStepMs);
        QTest::mouseClick(rowAction(grid, row, QStringLiteral("Split")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(view->splitView() && view->splitView()->isLoaded(), kSlowStepMs);
        split = view->splitView();
        // 6 now comes from the order as loaded again, so the split was stored and did not just
        // change the workspace on screen.
        QCOMPARE(split->workspace()->data().items[0].quantity, QStringLiteral("6"));
        const auto& history = split->workspace()->data().invoiceHistory;
        QVERIFY(!history.empty());
        // The newest entry is at the back of the history, which is why the last download button
        // below is taken as belonging to it.
        QCOMPARE(history.back().fileType, QStringLiteral("Split Invoice"));
        split->openHistory();
        QTRY_VERIFY_WITH_TIMEOUT(openDialog(QStringLiteral("splitInvoiceHistoryDialog")), kSlowStepMs);
        AdminDialogCard* historyDialog = openDialog(QStringLiteral("splitInvoiceHistoryDialog"));
        // "Download" of the split invoice opens its PDF.
        UrlCatcher catcher;
        // While this handler is set, http links go to the catcher's open slot and not to a
        // browser.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        // The catcher is a local object, so the handler has to be removed before it is destroyed.
        // The guard is declared after it and therefore runs first, also when a failed check
        // returns early.
        const auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("http")); });
        const QList<AdminRowActionButton*> downloads = historyDialog->findChildren<AdminRowActionButton*>();
        QVERIFY(!downloads.isEmpty() && downloads.back()->isActive());
        QTest::mouseClick(downloads.back(), Qt::LeftButton);
        QTRY_COMPARE(catcher.urls.size(), 1);
        QCOMPARE(catcher.urls[0], QUrl(history.back().fileUrl));
        QNetworkAccessManager network;
        // The reply is declared after its network manager and so is destroyed before it, as it
        // should be for a child object held in a unique_ptr.
        std::unique_ptr<QNetworkReply> pdf(network.get(QNetworkRequest(catcher.urls[0])));
        QTRY_VERIFY_WITH_TIMEOUT(pdf->isFinished(), kSlowStepMs);
        QCOMPARE(pdf->error(), QNetworkReply::NoError);
        // PDF files begin with these characters, so an error page served with a successful status
        // would fail here.
        QVERIFY(pdf->readAll().startsWith("%PDF"));
        saveWindowShots(m_window.get(), QStringLiteral("split_history"));
        QVERIFY(pressButton(historyDialog, QStringLiteral("Ok")));
        QFile outbox(QDir(m_backend->dataDir()).filePath(QStringLiteral("outbox.log")));
        QVERIFY(outbox.open(QIODevice::ReadOnly));
        QVERIFY(outbox.readAll().contains("split invoice INV-51002-B of PO-801002"));
        // Going back leaves the order list visible, where the next test looks for it.
        QTest::mouseClick(split->findChild<AdminDialogButton*>(QStringLiteral("splitInvoiceBack")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!view->splitView(), kSlowStepMs);
    }

    // Works on PO-801004 twice through the same dialog class: first it changes a price, resets it
    // and saves a new quantity, then it adds a product line and compares what was saved with what
    // the dialog showed.
    void editAndAddLines()
    {
        InvoiceOrdersView* view = screen<InvoiceOrdersView>();
        QVERIFY(view);
        AdminDataGrid* grid = view->grid();
        const int row = 4; // PO-801004: open and unclaimed
        QCOMPARE(view->rows()[row].buyerPoNumber, QStringLiteral("PO-801004"));
        const int linesBefore = view->rows()[row].itemsCount;

        QTest::mouseClick(rowAction(grid, row, QStringLiteral("Edit Line")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(openDialog(QStringLiteral("editLinesDialog")), kSlowStepMs);
        auto* edit = qobject_cast<EditLinesDialog*>(openDialog(QStringLiteral("editLinesDialog")));
        QVERIFY(edit);
        // Both the price text and the computed cents are kept, since the reset has to bring back
        // the two of them.
        const QString loadedPrice = edit->sheet().lines()[0].price;
        const qint64 loadedCents = *edit->sheet().lineCents(0);
        QLineEdit* price = edit->priceField(0);
        price->setFocus();
        price->selectAll();
        QTest::keyClicks(price, QStringLiteral("0.9"));
        QVERIFY(*edit->sheet().lineCents(0) != loadedCents);
        QTest::mouseClick(edit->resetButton(), Qt::LeftButton);
        QCOMPARE(edit->sheet().lines()[0].price, loadedPrice);
        QCOMPARE(*edit->sheet().lineCents(0), loadedCents);
        QLineEdit* qty = edit->qtyField(0);
        qty->setFocus();
        qty->selectAll();
        QTest::keyClicks(qty, QStringLiteral("3"));
        QTRY_VERIFY_WITH_TIMEOUT(edit->sheet().saveProblem().isEmpty(), kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("edit_lines"));
        QTest::mouseClick(edit->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(openDialog(QStringLiteral("adminDialog")), kSlowStepMs);
        AdminDialogCard* done = openDialog(QStringLiteral("adminDialog"));
        QCOMPARE(done->findChild<QLabel*>(QStringLiteral("adminDialogTitle"))->text(), QStringLiteral("Order Updated"));
        QVERIFY(pressButton(done, QStringLiteral("Ok")));

        // The list reloads with the saved quantity.
        QTRY_COMPARE_WITH_TIMEOUT(invoice_json::text(view->rows()[row].order["purchase_order_lines"][0], "qty"), QStringLiteral("3"), kSlowStepMs);

        // Add a W8X18 line: its price, weight, tax and total fill in. As the
        // Duvanel tenant, which prices added lines with its broken-bundle fee.
        auto& clientConfig = m_root->container().read(clientConfigProvider);
        const ClientConfig before = clientConfig.state();
        ClientConfig duvanel = before;
        // The current id is copied into an unset tenantId before id is overwritten on the next
        // line. In the other order, tenantId would become "duvanel" as well.
        duvanel.tenantId = duvanel.tenantId.value_or(duvanel.id);
        duvanel.id = QStringLiteral("duvanel");
        clientConfig.set(duvanel);
        // The row's buttons may be rebuilt after the reload and the configuration change, so the
        // button is polled for and then looked up anew.
        QTRY_VERIFY_WITH_TIMEOUT(rowAction(grid, row, QStringLiteral("Add Line")), kSlowStepMs);
        QTest::mouseClick(rowAction(grid, row, QStringLiteral("Add Line")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(openDialog(QStringLiteral("editLinesDialog")), kSlowStepMs);
        auto* add = qobject_cast<EditLinesDialog*>(openDialog(QStringLiteral("editLinesDialog")));
        QVERIFY(add);
        // The dialog for adding opens with its new line at the end of the existing ones.
        const int last = int(add->sheet().lines().size()) - 1;
        int highest = 0;
        // New lines are skipped, so this finds the highest number already saved. If the order's
        // lines run up to 3, the added one must be number 4.
        for (const EditLine& line : add->sheet().lines())
            if (!line.isNew)
                highest = std::max(highest, line.poLine);
        QCOMPARE(add->sheet().lines()[std::size_t(last)].poLine, highest + 1);
        QLineEdit* product = add->productField(last);
        product->setFocus();
        QTest::keyClicks(product, QStringLiteral("W8X18"));
        QTRY_VERIFY_WITH_TIMEOUT(add->productModel()->rowCount() > 0, kSlowStepMs);
        const QString shown = add->productModel()->data(add->productModel()->index(0), Qt::DisplayRole).toString();
        // Typing "W8X18" finds "W 8 X 18", so the spaces in a product's name do not matter to the
        // search.
        QVERIFY2(shown.startsWith(QStringLiteral("W 8 X 18")), qPrintable(shown));
        // Only the rows on screen are read, whatever the number of matches.
        QVERIFY(add->productModel()->rowsRead() <= 40);
        add->chooseProduct(0);
        // The price arrives some time after the product is chosen. Once it is no longer pending,
        // an empty price means the lookup failed, and its error text becomes the message.
        QTRY_VERIFY_WITH_TIMEOUT(!add->sheet().lines()[std::size_t(last)].pricePending, kSlowStepMs);
        QVERIFY2(!add->sheet().lines()[std::size_t(last)].price.isEmpty(), qPrintable(add->sheet().lines()[std::size_t(last)].priceError));
        // Ordered by the foot in whole stock lengths, priced per hundredweight: the row's first units.
        const EditLine& chosen = add->sheet().lines()[std::size_t(last)];
        QCOMPARE(chosen.qtyUnit, QStringLiteral("FT"));
        QCOMPARE(chosen.priceUnit, QStringLiteral("CWT"));
        QVERIFY(chosen.increments.count(QStringLiteral("ft")));
        const InvoiceDecimal stock = chosen.increments.at(QStringLiteral("ft"));
        QLineEdit* addQty = add->qtyField(last);
        addQty->setFocus();
        QTest::keyClicks(addQty, QStringLiteral("1"));
        // One foot is not a whole stock length, so it is refused. If the stock length were 20, the
        // entry below would be 40 and pass.
        QCOMPARE(add->sheet().qtyProblem(last), QStringLiteral("Quantity can only be multiples of ") + invoiceQuantityText(stock));
        addQty->selectAll();
        QTest::keyClicks(addQty, invoiceQuantityText(2 * stock));
        // A missing weight or amount counts as 0 here and so fails the check.
        QVERIFY(add->sheet().lineWeight(last).value_or(0) > 0);
        QVERIFY(add->sheet().lineCents(last).value_or(0) > 0);
        QTRY_VERIFY_WITH_TIMEOUT(add->sheet().totals().taxStatus == SplitTaxStatus::Ready, kSlowStepMs);
        QVERIFY(add->sheet().totals().salesTaxCents > 0);
        QTRY_VERIFY2_WITH_TIMEOUT(add->sheet().saveProblem().isEmpty(), qPrintable(add->sheet().saveProblem()), kSlowStepMs);
        QVERIFY(add->sheet().hasBundleRule());
        // This is a copy, unlike the reference above, because it is compared after the dialog has
        // been saved and closed.
        const EditLine typed = add->sheet().lines()[std::size_t(last)];
        const qint64 typedCents = add->sheet().lineCents(last).value_or(-1);
        saveWindowShots(m_window.get(), QStringLiteral("add_lines"));
        QTest::mouseClick(add->saveButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(openDialog(QStringLiteral("adminDialog")), kSlowStepMs);
        done = openDialog(QStringLiteral("adminDialog"));
        QCOMPARE(done->findChild<QLabel*>(QStringLiteral("adminDialogTitle"))->text(), QStringLiteral("Order Updated"));
        QVERIFY(pressButton(done, QStringLiteral("Ok")));
        // The extra line shows that the list has reloaded, so the saved order can be read from the
        // row afterwards.
        QTRY_COMPARE_WITH_TIMEOUT(view->rows()[row].itemsCount, linesBefore + 1, kSlowStepMs);
        clientConfig.set(before);
        // The server decided the fee the same way: the line as saved is the line as shown.
        const Json saved = view->rows()[row].order["purchase_order_lines"].back();
        QCOMPARE(invoice_json::integer(saved, "po_line"), typed.poLine);
        QCOMPARE(invoiceAmountCents(invoice_json::text(saved, "buyer_extended")), std::optional<qint64>(typedCents));
        // Both prices are parsed before comparing, so a difference in how the number is written
        // does not count.
        QCOMPARE(parseInvoiceAmount(invoice_json::text(saved, "buyer_price")), parseInvoiceAmount(typed.price));
    }

    // The split target belongs to the session: signing out clears it.
    void splitTargetEndsWithTheSession()
    {
        // This test signs out, so anything that needs the admin's session has to run before it.
        InvoiceOrdersView* view = screen<InvoiceOrdersView>();
        QVERIFY(view);
        container().read(splitInvoiceTargetProvider).open(view->rows()[2]);
        // Makes sure a target was really set; otherwise the wait after signing out would pass
        // without proving anything.
        QVERIFY(container().read(splitInvoiceTargetProvider).state().has_value());
        runTask(performUserLogout(container(), QStringLiteral("/login")));
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(splitInvoiceTargetProvider).state().has_value(), kSlowStepMs);
    }

private:
    // Finds a screen by its type and skips hidden ones, since a screen that is not showing may
    // still exist in the window. Null means it is not visible yet, which makes the call fit for
    // polling.
    template <typename T>
    T* screen() const
    {
        for (T* s : m_window->findChildren<T*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    // Valid only after initTestCase has set m_root.
    ProviderContainer& container() const { return m_root->container(); }

    // Members are destroyed in reverse order, so if cleanupTestCase did not get to it, the window
    // would still go before the backend.
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    // A plain pointer that this class does not delete. It must not be used once cleanupTestCase
    // has reset the window.
    RestartWidget* m_root = nullptr;
};

// The class with Q_OBJECT is declared in this .cpp, so the generated .moc file has to be included
// after it.
FERROLYN_TEST_MAIN(TestAdminInvoicingFlow)
#include "tst_admin_invoicing_flow.moc"
