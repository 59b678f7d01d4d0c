// The invoice list's "Edit Line" against a loopback server: a changed
// quantity is saved, the outcome card ("Order Updated", or "Could Not Save"
// with the server's words) is dismissed with Ok or with Enter, and the card
// and the task that showed it end cleanly.

#include "ui/desktop/admin/invoicing/send_invoice_email_screen.h"

#include "core/network/app_network_state.h"
#include "core/network/service_config.h"
#include "core/providers/provider.h"
#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_grid.h"
#include "ui/desktop/admin/invoicing/edit_lines_dialog.h"

#include "support/loopback_http_server.h"
#include "ui/desktop/admin/frame/admin_card_waits.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// One open, tax-exempt order of two lines priced by the pound; the buyer
// has closed the second.
Json invoiceOrder()
{
    // Quantities and prices are strings here, while the save is expected to send numbers. Both
    // units are LB, so an extended amount is simply quantity times price: 200 x 1.25 = 250.00.
    const Json line{{"id", "pol-1"},       {"po_line", 1},          {"product_id", 7},
                    {"description", "Plate 1/2\" x 48\" x 96\""}, {"qty", "200"},
                    {"qty_unit", "LB"},    {"price_unit", "LB"},    {"buyer_price", "1.2500"}, {"seller_price", "1.1875"},
                    {"buyer_extended", "250.00"}, {"total_weight", "200.00"}, {"is_canceled", 0}};
    // The copy keeps buyer_extended at 250.00 although 100 x 1.25 is 125.00. The expected buyer
    // total of 375.00 therefore comes out only if amounts are computed from quantity and price,
    // not added up from the stored field.
    Json closed = line;
    closed["id"] = "pol-2";
    closed["po_line"] = 2;
    closed["qty"] = "100";
    closed["is_buyer_order_open"] = 0;
    return Json{{"id", "o-1"},
                {"buyer_po_number", "PO-7001"},
                {"purchase_order_lines", Json::array({line, closed})},
                {"buyer_email", "buyer@example.test"},
                {"buyer_po_price", "250.00"},
                {"send_invoice_to", "buyer@example.test"},
                {"buyer_id", "b-1"},
                {"is_sales_tax_exempt", true},
                {"shipping_details", Json::object()},
                {"show_add_edit_button", 1},
                {"is_order_cancelled", 0}};
}

// Redirects the process-wide service settings to its own server for as long as it lives, so only
// one may exist at a time.
struct InvoiceBackend {
    // Status and reply are read when the PUT arrives, so a test sets them before it presses save.
    int saveStatus = 200;
    Json saveReply;
    // The order list is built afresh for each GET and does not take up a saved change. Paths not
    // listed get a 404, so a wrong address shows up as a failed request.
    LoopbackHttpServer server{[this](const RecordedRequest& r) {
        if (r.method == QLatin1String("GET") && r.path == QLatin1String("/admin/orders"))
            return TestReply::json(Json{{"items", Json::array({invoiceOrder()})}, {"meta", {{"total", 1}, {"limit", 10}, {"page", 1}}}});
        if (r.method == QLatin1String("PUT") && r.path == QLatin1String("/admin/orders/PO-7001/lines"))
            return TestReply::json(saveReply, saveStatus);
        return TestReply::json(Json{{"error", "not here"}}, 404);
    }};
    InvoiceBackend()
    {
        server.setKeepBodies(true);
        ServiceSettings s;
        // Both addresses lead to the loopback server, so requests arrive there whichever of the
        // two is in use.
        s.functionsBaseUrl = server.baseUrl();
        s.sandboxFunctionsBaseUrl = server.baseUrl();
        ServiceConfig::overrideSettings(s);
    }
    // The settings and the network state are shared by the whole process; without this, one test
    // row would pass its address and state on to the next.
    ~InvoiceBackend()
    {
        ServiceConfig::resetSettings();
        AppNetworkState::instance().clearAll();
    }
    // Gives the body of the first PUT, or nullopt when none was sent, which tells a save that
    // never left from one with wrong content.
    std::optional<Json> savedBody() const
    {
        for (const RecordedRequest& r : server.requests())
            if (r.method == QLatin1String("PUT"))
                return r.json();
        return std::nullopt;
    }
};

// Action buttons are widgets set into cells, so each column is searched for one with the wanted
// label. While the row or its button is not there yet the result is nullptr, which lets callers
// poll with it.
AdminRowActionButton* rowAction(QTableView* table, int row, const QString& label)
{
    for (int column = 0; column < table->model()->columnCount(); ++column)
        if (QWidget* cell = table->indexWidget(table->model()->index(row, column)))
            for (auto* b : cell->findChildren<AdminRowActionButton*>())
                if (b->label() == label)
                    return b;
    return nullptr;
}

// The invoice list in a window; "Edit Line" pressed on its row.
struct EditLineRig {
    AppWindowTree tree{1366, 768};
    ProviderContainer container;
    InvoiceOrdersView* view = nullptr;
    // A null result means the window did not show, the row never offered the action, or the card
    // that opened was not the edit dialog. The QPointer also lets callers see later that the
    // dialog has been deleted.
    QPointer<EditLinesDialog> open()
    {
        auto* layout = new QVBoxLayout(tree.page);
        layout->setContentsMargins(0, 0, 0, 0);
        // Created without a parent; the page's layout takes it in, so the page owns it and the
        // member is only a reference.
        view = new InvoiceOrdersView(container);
        layout->addWidget(view);
        if (!tree.show())
            return nullptr;
        // The row comes with an asynchronous reply, so the button cannot be expected right after
        // the window shows.
        if (!QTest::qWaitFor([this] { return rowAction(view->grid()->table(), 0, QStringLiteral("Edit Line")) != nullptr; }))
            return nullptr;
        QTest::mouseClick(rowAction(view->grid()->table(), 0, QStringLiteral("Edit Line")), Qt::LeftButton);
        return qobject_cast<EditLinesDialog*>(nextAdminCard());
    }
};

} // namespace

class TstSendInvoiceEmailScreen : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    // Both sides of every line and their totals; the closed line is shown, not edited.
    void editLinesShowsTheSellerSide()
    {
        // The backend has to come before the rig, since the view loads through the settings it
        // redirects, and it is then destroyed after the window.
        InvoiceBackend backend;
        EditLineRig rig;
        QPointer<EditLinesDialog> edit = rig.open();
        QVERIFY(edit);
        QStringList heads;
        for (int c = 0; c < edit->table()->columnCount(); ++c)
            heads << edit->table()->horizontalHeaderItem(c)->text();
        for (const char* head : {"Domestic Only", "Seller Price", "Buyer Price", "Seller Extended", "Buyer Extended"})
            QVERIFY2(heads.contains(QLatin1String(head)), head);
        QVERIFY(heads.indexOf(QStringLiteral("Seller Price")) < heads.indexOf(QStringLiteral("Buyer Price")));
        // 200 + 100 lb at 1.1875 and 1.25.
        QVERIFY2(edit->sellerTotalsLabel()->text().contains(QStringLiteral("Seller Ext. Total: <b>$356.25</b>")),
                 qPrintable(edit->sellerTotalsLabel()->text()));
        QVERIFY2(edit->totalsLabel()->text().contains(QStringLiteral("Buyer Ext. Total: <b>$375.00</b>")),
                 qPrintable(edit->totalsLabel()->text()));
        // An editor that exists marks a line as editable; for the closed line all three must be
        // null.
        QVERIFY(edit->qtyField(0) && edit->priceField(0) && edit->sellerPriceField(0));
        QVERIFY(!edit->qtyField(1) && !edit->priceField(1) && !edit->sellerPriceField(1));
        QCOMPARE(edit->table()->item(1, 0)->toolTip(), QStringLiteral("Buyer Closed"));
        QLineEdit* seller = edit->sellerPriceField(0);
        seller->setFocus();
        // The typed text must replace the old price; without the selection it would be inserted
        // into 1.1875.
        seller->selectAll();
        QTest::keyClicks(seller, QStringLiteral("1"));
        // Only the open line takes the new price: 200 x 1 + 100 x 1.1875 = 318.75.
        QVERIFY2(edit->sellerTotalsLabel()->text().contains(QStringLiteral("$318.75")),
                 qPrintable(edit->sellerTotalsLabel()->text()));
        edit->reject();
        QTRY_VERIFY(!edit);
    }

    // The shown column holds the card's title and message joined by a bar, the form adminCardText
    // is compared in.
    void editedLinesOutcomeIsDismissed_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reply");
        QTest::addColumn<bool>("withEnter");
        QTest::addColumn<QString>("shown");
        // The server's own words, read from the reply (not a literal of the app).
        QTest::newRow("saved, Ok") << 200 << QStringLiteral("Order PO-7001 updated: 1 line changed") << false
                                   << QStringLiteral("Order Updated|Order PO-7001 updated: 1 line changed");
        QTest::newRow("saved, Enter") << 200 << QStringLiteral("Order PO-7001 updated: 1 line changed") << true
                                      << QStringLiteral("Order Updated|Order PO-7001 updated: 1 line changed");
        QTest::newRow("refused, Enter") << 422 << QStringLiteral("Line 1 is already invoiced for PO-7001") << true
                                        << QStringLiteral("Could Not Save|Line 1 is already invoiced for PO-7001");
    }
    void editedLinesOutcomeIsDismissed()
    {
        QFETCH(int, status);
        QFETCH(QString, reply);
        QFETCH(bool, withEnter);
        InvoiceBackend backend;
        backend.saveStatus = status;
        // Success answers with a bare JSON string, a refusal with an object holding the words
        // under "error"; the card must find the text in either.
        backend.saveReply = status == 200 ? Json(reply.toStdString()) : Json{{"error", reply.toStdString()}};
        EditLineRig rig;
        QPointer<EditLinesDialog> edit = rig.open();
        QVERIFY(edit);
        InvoiceOrdersView* view = rig.view;
        QLineEdit* qty = edit->qtyField(0);
        QVERIFY(qty);
        qty->setFocus();
        qty->selectAll();
        QTest::keyClicks(qty, QStringLiteral("300"));
        // Save is pressed only once the sheet reports no problem with the typed quantity.
        QTRY_COMPARE(edit->sheet().saveProblem(), QString());
        QTest::mouseClick(edit->saveButton(), Qt::LeftButton);

        // The edit dialog is an admin card as well, so it is handed in to get the one that follows
        // it.
        QPointer<AdminDialogCard> outcome = nextAdminCard(edit);
        QVERIFY(outcome);
        QFETCH(QString, shown);
        QCOMPARE(adminCardText(outcome), shown);
        const std::optional<Json> saved = backend.savedBody();
        QVERIFY(saved);
        // The quantity and the amounts go as numbers, the seller's side with them.
        const Json& sent = (*saved)["cart_items"][0];
        QVERIFY2(sent["qty"].is_number() && sent["qty"] == Json(300), saved->dump().c_str());
        // 300 x 1.25 = 375 and 300 x 1.1875 = 356.25. These values are exact in binary, so
        // comparing without a tolerance is sound.
        QCOMPARE(sent["buyer_extended"], Json(375.0));
        QCOMPARE(sent["seller_extended"], Json(356.25));
        if (withEnter) {
            // The key goes to the card itself and not to a button, so the card has to act on Enter
            // by its own handling.
            QTest::keyClick(outcome, Qt::Key_Return);
        } else {
            // Takes the first button found; the text check makes sure that it is the one meant.
            AdminDialogButton* ok = outcome->card()->findChild<AdminDialogButton*>();
            QVERIFY(ok);
            QCOMPARE(ok->text(), QStringLiteral("Ok"));
            QTest::mouseClick(ok, Qt::LeftButton);
        }
        // The card goes (its deferred delete runs here, after the task that showed it has ended).
        QTRY_VERIFY(!outcome);
        // The edit dialog is expected to go as well, after a refused save just as after a
        // successful one.
        QTRY_VERIFY(!edit);
        QVERIFY(!openAdminCard());
        // The view is still usable: the row offers its edit again.
        QTRY_VERIFY(rowAction(view->grid()->table(), 0, QStringLiteral("Edit Line")));
    }
};

FERROLYN_TEST_MAIN(TstSendInvoiceEmailScreen)
#include "tst_send_invoice_email_screen.moc"
