// The cash-in-advance approval list, the conversion to terms and the buyer
// payment dialog against a loopback server, driven by clicks and typing:
// decisions ask first and lock every row button while one runs, only
// ACH-credit POs are offered, and a payment above the balance or on a
// cancelled order is never sent while the close box follows the balance
// until it is clicked.

#include "ui/desktop/admin/payments/ach_credit_orders_screen.h"
#include "ui/desktop/admin/payments/buyer_payments_screen.h"
#include "ui/desktop/admin/payments/convert_ach_to_bnpl_screen.h"

#include "core/theme/app_theme.h"
#include "ui/app_window_tree.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_form_fields.h"
#include "ui/desktop/primitives/form_input_field.h"

#include "ui/desktop/admin/frame/admin_card_waits.h"
#include "support/loopback_api_client.h"
#include "support/loopback_http_server.h"

#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTableView>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// Takes a null card, so the result of a wait can be passed on unchecked. A button that is disabled
// or has another label is passed over, and false then makes the caller's QVERIFY fail where the
// click was due.
bool press(AdminDialogCard* card, const QString& label)
{
    if (!card)
        return false;
    for (AdminDialogButton* b : card->findChildren<AdminDialogButton*>())
        if (b->text() == label && b->isEnabled()) {
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        }
    return false;
}

// Compares method and path exactly, so reloads of the list do not count as decisions. The tests
// use it after a short wait to show that a click sent nothing.
int countOf(const LoopbackHttpServer& server, const QString& method, const QString& path)
{
    int n = 0;
    for (const RecordedRequest& r : server.requests())
        n += r.method == method && r.path == path ? 1 : 0;
    return n;
}

// Does nothing unless FERROLYN_SHOT_DIR is set, so the pictures do not affect a normal run. A
// failed save is ignored.
void shoot(QWidget* window, const QString& name)
{
    const QString dir = qEnvironmentVariable("FERROLYN_SHOT_DIR");
    if (!dir.isEmpty())
        window->grab().save(QDir(dir).filePath(name));
}

// Adding the screen to the layout makes the page its parent, and Qt then deletes it with the page.
// The margins are cleared so that the screen gets the full page.
void place(AppWindowTree& tree, QWidget* screen)
{
    auto* layout = new QVBoxLayout(tree.page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(screen);
}

// Replaces the text by key presses, so the field reacts as it does to a user, once per step.
// Typing 1000.01 passes through an empty field, 1, 10, 100 and 1000 on the way, and the form has
// to end up right after those steps too.
void typeAmount(FormInputField* field, const QString& text)
{
    field->editor()->setFocus();
    field->editor()->selectAll();
    QTest::keyClick(field->editor(), Qt::Key_Delete);
    QTest::keyClicks(field->editor(), text);
}

// decision is null while undecided, 0 when rejected and 1 when approved. The price is text and the
// tax a number, so the list has to read both. "2500.5" lacks a digit, which shows whether the grid
// pads it to 2,500.50.
Json achRow(const char* po, Json decision, int active = 1)
{
    return Json{{"buyer_po_number", po},  {"buyer_id", 42},        {"buyer_po_price", "2500.5"},
                {"sales_tax", 175.04},    {"delivery_date", "2026-03-07T16:00:00Z"},
                {"buyer_internal_po", "JOB-1"}, {"freight_term", "Delivered"}, {"is_active", active},
                {"is_ach_po_approved", decision}};
}

// The balance is worked out here, so a row cannot contradict itself: 1000 in total with 400
// received leaves 600.
Json buyerRow(const char* po, double total, double received, const char* status, int cancelled = 0)
{
    return Json{{"po_number", po},          {"total_amt", total},         {"amt_received", received},
                {"balance_amt", total - received}, {"buyer_company", "Acme Fab"}, {"buyer_name", "Ann Buyer"},
                {"seller_company", "Steel Co"},    {"seller_name", "Sam Seller"}, {"comment", "first wire"},
                {"status", status},         {"is_cancelled", cancelled}};
}

// Finds a button by object name, which ends in or contains the zero-based row:
// achDecision_0_approve is the first row. Null means that the row has no such button, and some
// tests expect just that.
AdminRowActionButton* rowButton(QWidget* screen, const QString& name)
{
    return screen->findChild<AdminRowActionButton*>(name);
}

// Sends the click whether or not the button is active, which is how the tests show that a locked
// button ignores it. The button must not be null.
void tap(AdminRowActionButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace

// The network state is shared by the tests and outlives the clients that are given a reference to
// it. Everything else is built anew in each slot, so no order between the tests is needed.
class TstAdminCreditScreens : public QObject {
    Q_OBJECT
    AppNetworkState m_state;

private Q_SLOTS:
    void initTestCase() { AppTheme::install(*qApp, AppTheme::dark()); }

    void achDecisionAsksLocksAndReloads_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void achDecisionAsksLocksAndReloads()
    {
        QFETCH(int, width);
        // The decision is never answered, so it stays in flight.
        auto held = std::make_unique<LoopbackHttpServer>([](const RecordedRequest& r) {
            // With no reply to the decision, the lock stays on for as long as the test needs to
            // look at it.
            if (r.method == QLatin1String("POST"))
                return TestReply::silent();
            // Two undecided rows, one rejected and one undecided but inactive: the cases that
            // decide which status text and which buttons a row gets.
            Json items = Json::array({achRow("ACH-1", nullptr), achRow("ACH-2", nullptr), achRow("ACH-3", 0),
                                      achRow("ACH-4", nullptr, 0)});
            return TestReply::json(Json{{"items", items}, {"meta", Json{{"total", 4}, {"limit", 10}, {"page", 1}}}});
        });
        // Valid until held is reset at the end of the test; it must not be used after that.
        LoopbackHttpServer& server = *held;
        QVERIFY(server.ok());
        AppWindowTree tree(width, 800);
        bool busy = false;
        // The callback reports when the panel starts and stops being busy. It writes to a local of
        // this test, so the panel must not outlive that local.
        auto* panel = new AchOrdersPanel(AchOrdersService(apiClientOn(server, m_state)), AdminGridQuery{},
                                         [&busy](bool b) { busy = b; });
        place(tree, panel);
        QVERIFY(tree.show());
        QTRY_COMPARE(panel->grid()->status(), AdminDataGrid::Status::Data);
        QAbstractItemModel* model = panel->grid()->table()->model();
        QCOMPARE(model->index(0, 4).data().toString(), QStringLiteral("2,500.50"));
        QCOMPARE(model->index(0, 6).data().toString(), QStringLiteral("Pending"));
        QCOMPARE(model->index(2, 6).data().toString(), QStringLiteral("Rejected"));
        // An inactive order shows no status, not even Pending, although it can still be decided.
        QCOMPARE(model->index(3, 6).data().toString(), QString());
        // Decided rows have no buttons; an inactive undecided one still has them.
        QVERIFY(!rowButton(panel, QStringLiteral("achDecision_2_approve")));
        QVERIFY(rowButton(panel, QStringLiteral("achDecision_3_reject")));
        shoot(&tree.window, QStringLiteral("ach_orders_%1.png").arg(width));

        tap(rowButton(panel, QStringLiteral("achDecision_0_approve")));
        AdminDialogCard* ask = nextAdminCard();
        QVERIFY(ask);
        QVERIFY(adminCardText(ask).contains(QStringLiteral("Approve ACH Order")));
        // Answering "No" must send nothing. The 50 ms after it give a wrongly sent request time to
        // reach the server before the count.
        QVERIFY(press(ask, QStringLiteral("No")));
        QTest::qWait(50);
        QCOMPARE(countOf(server, QStringLiteral("POST"), QStringLiteral("/admin/ach-orders/action")), 0);

        // The same button works again after a "No", so refusing must not leave the panel locked.
        tap(rowButton(panel, QStringLiteral("achDecision_0_approve")));
        ask = nextAdminCard(ask);
        QVERIFY(press(ask, QStringLiteral("Yes")));
        QTRY_COMPARE(countOf(server, QStringLiteral("POST"), QStringLiteral("/admin/ach-orders/action")), 1);
        // While it runs no row button acts, so nothing else is decided.
        QVERIFY(busy);
        // Row 1 is looked at while the decision of row 0 runs: the lock covers the whole list, not
        // just the row being decided.
        QTRY_VERIFY(!rowButton(panel, QStringLiteral("achDecision_1_reject"))->isActive());
        // An inactive button still receives the click, and the count must stay at 1.
        tap(rowButton(panel, QStringLiteral("achDecision_1_reject")));
        QTest::qWait(50);
        QCOMPARE(countOf(server, QStringLiteral("POST"), QStringLiteral("/admin/ach-orders/action")), 1);
        // Deleted by hand while busy still exists. No reply has come, so the panel has to report
        // the end of its busy state as it goes, or whoever listens would stay locked.
        delete panel;
        QVERIFY(!busy);
        // The request ends once its server goes.
        held.reset();
        // Runs the event loop so that the broken connection is dealt with here, with the panel
        // already gone, and not during the next test.
        QTest::qWait(200);
    }

    void achApprovedRowLosesItsButtons()
    {
        // Set by the POST and read by the next GET, so the row changes only if the panel really
        // loads the list again.
        bool decided = false;
        LoopbackHttpServer server([&](const RecordedRequest& r) {
            if (r.method == QLatin1String("POST")) {
                decided = true;
                return TestReply::json(Json{{"data", "Approved on production."}});
            }
            // This reply has no meta block: the items alone must be enough to fill the grid.
            return TestReply::json(Json{{"items", Json::array({achRow("ACH-1", decided ? Json(1) : Json())})}});
        });
        QVERIFY(server.ok());
        AppWindowTree tree;
        // An empty callback, so the panel has to get through a whole decision with nobody
        // listening to its busy state.
        auto* panel = new AchOrdersPanel(AchOrdersService(apiClientOn(server, m_state)), AdminGridQuery{}, {});
        place(tree, panel);
        QVERIFY(tree.show());
        QTRY_VERIFY(rowButton(panel, QStringLiteral("achDecision_0_approve")));
        tap(rowButton(panel, QStringLiteral("achDecision_0_approve")));
        AdminDialogCard* ask = nextAdminCard();
        QVERIFY(press(ask, QStringLiteral("Yes")));
        AdminDialogCard* done = nextAdminCard(ask);
        QVERIFY(done);
        // The helper joins the texts of the card with a bar: the title, then the server's own
        // message.
        QCOMPARE(adminCardText(done), QStringLiteral("ACH Credit Order|Approved on production."));
        // The row is already up to date while the result card is open, so the reload does not wait
        // for "Ok".
        QTRY_COMPARE(panel->grid()->table()->model()->index(0, 6).data().toString(), QStringLiteral("Approved"));
        QVERIFY(!rowButton(panel, QStringLiteral("achDecision_0_approve")));
        // A QPointer turns null when its object is deleted, so the wait below can tell that the
        // dialog is gone without touching a dead pointer.
        QPointer<AdminDialogCard> open = done;
        QVERIFY(press(done, QStringLiteral("Ok")));
        // The decision ends with its dialog.
        QTRY_VERIFY(!open);
    }

    void convertOffersOnlyAchCreditAndDropsTheConverted()
    {
        // Switches A-1 from ach_credit to bnpl in the list once the POST has come in.
        bool converted = false;
        LoopbackHttpServer server([&](const RecordedRequest& r) {
            if (r.method == QLatin1String("POST")) {
                converted = true;
                return TestReply::json(Json("PO# A-1 is now on BNPL terms."));
            }
            // Of four orders, A-1 and A-3 qualify. A-2 has no payment method and A-4 has another
            // one, so both must be left out, which gives the count of 2 below.
            return TestReply::json(Json::array({Json{{"buyer_po_number", "A-1"}, {"payment_method", converted ? "bnpl" : "ach_credit"}},
                                                Json{{"buyer_po_number", "A-2"}},
                                                Json{{"buyer_po_number", "A-3"}, {"payment_method", "ach_credit"}},
                                                Json{{"buyer_po_number", "A-4"}, {"payment_method", "mardex_pay"}}}));
        });
        QVERIFY(server.ok());
        AppWindowTree tree;
        auto* screen = new ConvertAchToBnplScreen(ConvertAchToBnplService(apiClientOn(server, m_state)));
        place(tree, screen);
        QVERIFY(tree.show());
        QTRY_COMPARE(int(screen->offered().size()), 2);
        AdminStrictAutocomplete* picker = screen->form()->picker();
        picker->input()->editor()->setFocus();
        // All four numbers start with "A-", so two entries in the popup show that it searches the
        // offered orders and not the whole reply.
        QTest::keyClicks(picker->input()->editor(), QStringLiteral("A-"));
        QListWidget* list = picker->popup()->list();
        QTRY_COMPARE(list->count(), 2);
        shoot(&tree.window, QStringLiteral("convert_ach_to_bnpl_1366.png"));
        const auto items = list->findItems(QStringLiteral("A-1"), Qt::MatchExactly);
        QVERIFY(!items.isEmpty());
        // Item views take mouse events on their viewport, and visualItemRect() is given in its
        // coordinates, so the click has to go there and not to the list.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(items.first()).center());
        QCOMPARE(screen->form()->choice(), std::optional<QString>(QStringLiteral("A-1")));
        QTest::mouseClick(screen->form()->submitButton(), Qt::LeftButton);
        AdminDialogCard* ask = nextAdminCard();
        QVERIFY(ask);
        QCOMPARE(adminCardText(ask), QStringLiteral("Convert ACH to BNPL|Convert PO# A-1 from ACH to BNPL?"));
        QVERIFY(press(ask, QStringLiteral("Yes")));
        AdminDialogCard* done = nextAdminCard(ask);
        QVERIFY(done);
        QCOMPARE(adminCardText(done), QStringLiteral("Convert ACH to BNPL|PO# A-1 is now on BNPL terms."));
        // The order number is part of the path, so this also shows that the chosen order was the
        // one sent.
        QCOMPARE(countOf(server, QStringLiteral("POST"), QStringLiteral("/admin/orders/A-1/convert-ach-to-bnpl")), 1);
        QVERIFY(press(done, QStringLiteral("Ok")));
        // After the reload A-3 is the one order left. The choice is cleared with it, so A-1 cannot
        // be submitted again from what was left in the form.
        QTRY_COMPARE(int(screen->offered().size()), 1);
        QVERIFY(!screen->form()->choice());
    }

    // A list that cannot be read says so instead of spinning.
    void failedLoadsAreShown_data()
    {
        QTest::addColumn<int>("screen");
        QTest::addColumn<QString>("text");
        QTest::newRow("ach orders") << 0 << "Could not load ACH credit orders.";
        QTest::newRow("buyer payments") << 1 << "Could not load payments.";
        // Ends in a space because the server's own error text is added behind it.
        QTest::newRow("open POs") << 2 << "Could not load the open PO list. ";
    }
    void failedLoadsAreShown()
    {
        QFETCH(int, screen);
        QFETCH(QString, text);
        // The reply is no object: unreadable, like a failed request.
        LoopbackHttpServer server([](const RecordedRequest&) { return TestReply::json(Json("not a page")); });
        QVERIFY(server.ok());
        AppWindowTree tree;
        const ApiClient client = apiClientOn(server, m_state);
        // This screen needs a refusal with an error text of its own, so it gets a second server
        // that answers 403 and leaves the test early.
        if (screen == 2) {
            LoopbackHttpServer refusing([](const RecordedRequest&) { return TestReply::json(Json{{"error", "Not allowed."}}, 403); });
            QVERIFY(refusing.ok());
            auto* convert = new ConvertAchToBnplScreen(ConvertAchToBnplService(apiClientOn(refusing, m_state)));
            place(tree, convert);
            QVERIFY(tree.show());
            // isHidden() tells whether the label itself was hidden, whatever its parents are
            // doing. The form has to be hidden at the same time, as there are no orders to choose
            // from.
            QTRY_VERIFY(!convert->errorLabel()->isHidden());
            QCOMPARE(convert->errorLabel()->text(), text + QStringLiteral("Not allowed."));
            QVERIFY(convert->form()->isHidden());
            return;
        }
        AdminDataGrid* grid = nullptr;
        if (screen == 0) {
            auto* panel = new AchOrdersPanel(AchOrdersService(client), AdminGridQuery{}, {});
            place(tree, panel);
            grid = panel->grid();
        } else {
            auto* payments = new BuyerPaymentsScreen(BuyerPaymentsService(client));
            place(tree, payments);
            grid = payments->grid();
        }
        QVERIFY(tree.show());
        QTRY_COMPARE(grid->status(), AdminDataGrid::Status::Failed);
        QCOMPARE(grid->messageText(), text);
    }

    void buyerPaymentDialog_data()
    {
        QTest::addColumn<int>("width");
        QTest::newRow("1366") << 1366;
        QTest::newRow("1920") << 1920;
    }
    void buyerPaymentDialog()
    {
        QFETCH(int, width);
        // Null until a payment arrives. The list handler reads it too: once it holds an object,
        // P-1 is returned with 400 received and the status Partial.
        Json recorded;
        LoopbackHttpServer server([&](const RecordedRequest& r) {
            if (r.method == QLatin1String("POST")) {
                // A body that cannot be parsed leaves null, so the comparison at the end would
                // fail and the list would still say Unpaid.
                recorded = tryParseJson(r.body).value_or(Json());
                return TestReply::json(Json{{"message", "Payment of $400.00 recorded for PO P-1."}});
            }
            const double received = recorded.is_object() ? 400 : 0;
            return TestReply::json(Json{{"items", Json::array({buyerRow("P-1", 1000, received, received ? "Partial" : "Unpaid"),
                                                               buyerRow("P-2", 500, 0, "Cancelled", 1),
                                                               buyerRow("P-3", 800, 800, "PAID")})},
                                        {"meta", Json{{"total", 3}, {"limit", 10}, {"page", 1}}}});
        });
        QVERIFY(server.ok());
        AppWindowTree tree(width, 860);
        auto* screen = new BuyerPaymentsScreen(BuyerPaymentsService(apiClientOn(server, m_state)));
        place(tree, screen);
        QVERIFY(tree.show());
        QTRY_COMPARE(screen->grid()->status(), AdminDataGrid::Status::Data);
        QAbstractItemModel* model = screen->grid()->table()->model();
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("$1,000.00"));
        QCOMPARE(model->index(2, 10).data().toString(), QStringLiteral("PAID"));
        shoot(&tree.window, QStringLiteral("buyer_payments_%1.png").arg(width));
        // A cancelled order takes no payment: its button does nothing.
        QVERIFY(!rowButton(screen, QStringLiteral("addBuyerPayment_1"))->isActive());
        // Clicks the locked button anyway and allows 50 ms for a dialog to open before checking
        // that none did.
        tap(rowButton(screen, QStringLiteral("addBuyerPayment_1")));
        QTest::qWait(50);
        QVERIFY(!qobject_cast<AdminDialogCard*>(QApplication::activeModalWidget()));

        tap(rowButton(screen, QStringLiteral("addBuyerPayment_0")));
        AdminDialogCard* dialog = nextAdminCard();
        QVERIFY(dialog);
        auto* form = dialog->findChild<AddBuyerPaymentForm*>();
        QVERIFY(form);
        AdminDialogButton* save = form->buttons()->submitButton();
        // Nothing can be saved while the amount is empty.
        QVERIFY(!save->isEnabled());
        // Above the balance: refused before anything is sent.
        typeAmount(form->amountField(), QStringLiteral("1000.01"));
        // One cent above the balance of 1000. Typing passes through 1000, the amount that ticks
        // the close box, so the box must be cleared again by the last digits.
        QVERIFY(!save->isEnabled());
        QVERIFY(form->errorText().contains(QStringLiteral("more than the balance")));
        QVERIFY(!form->closeBox()->isChecked());
        // The whole balance ticks the box; a lower amount clears it again.
        typeAmount(form->amountField(), QStringLiteral("1000"));
        QVERIFY(form->closeBox()->isChecked());
        // The label shows what would be left after this payment, here 1000 - 1000, and 1000 - 400
        // = 600 for the smaller amount further down.
        QCOMPARE(form->balanceLabel()->text(), QStringLiteral("$0.00"));
        QTest::qWait(30);
        shoot(dialog, QStringLiteral("buyer_payment_dialog_%1.png").arg(width));
        typeAmount(form->amountField(), QStringLiteral("400"));
        QVERIFY(!form->closeBox()->isChecked());
        QCOMPARE(form->balanceLabel()->text(), QStringLiteral("$600.00"));
        QVERIFY(form->errorText().isEmpty());
        QVERIFY(save->isEnabled());
        // Once clicked, the box keeps the admin's choice.
        QTest::mouseClick(form->closeBox(), Qt::LeftButton);
        QVERIFY(form->closeBox()->isChecked());
        // The row's free space toggles it too.
        QWidget* row = form->closeRow();
        // Ten pixels in from the right edge at half height, clear of the box and its label.
        QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 10, row->height() / 2));
        QVERIFY(!form->closeBox()->isChecked());
        // Two clicks take the box from clear to ticked and back, so it ends clear by the admin's
        // hand.
        QTest::mouseClick(form->closeBox(), Qt::LeftButton);
        QTest::mouseClick(form->closeBox(), Qt::LeftButton);
        // The full balance ticked the box earlier; now it must stay clear, because a clicked box
        // no longer follows the amount.
        typeAmount(form->amountField(), QStringLiteral("1000"));
        QVERIFY(!form->closeBox()->isChecked());
        typeAmount(form->amountField(), QStringLiteral("400"));
        form->commentBox()->setFocus();
        // The spaces around the text are there to be trimmed: "wire 77" is what the server must
        // receive.
        QTest::keyClicks(form->commentBox(), QStringLiteral("  wire 77 "));
        QTest::mouseClick(save, Qt::LeftButton);
        AdminDialogCard* confirm = nextAdminCard(dialog);
        QVERIFY(confirm);
        QCOMPARE(adminCardText(confirm), QStringLiteral("Confirm Payment|Record a payment of $400.00 for PO P-1?"));
        QVERIFY(press(confirm, QStringLiteral("Yes")));
        QPointer<AdminDialogCard> formDialog = dialog;
        // The form may be deleted or just hidden once the payment is recorded, and both are
        // accepted. The QPointer makes the check valid in either case.
        QTRY_VERIFY(!formDialog || !formDialog->isVisible());
        AdminDialogCard* done = nextAdminCard(confirm);
        QVERIFY(done && done != dialog);
        QCOMPARE(adminCardText(done), QStringLiteral("Payment of $400.00 recorded for PO P-1."));
        // Compares the whole body, so an extra or missing field fails as well. The amount goes out
        // as the number 400, not as text, and close_order carries the admin's choice.
        QCOMPARE(recorded, (Json{{"po_number", "P-1"}, {"amount_paid", 400}, {"close_order", false}, {"comment", "wire 77"}}));
        QVERIFY(press(done, QStringLiteral("Ok")));
        // model was fetched before the payment, so the reload has to refill that same model.
        QTRY_COMPARE(model->index(0, 10).data().toString(), QStringLiteral("Partial"));
    }

    void refusedPaymentKeepsTheDialogOpen()
    {
        LoopbackHttpServer server([](const RecordedRequest& r) {
            // The refusal comes with a 409 and a readable reason, which the form has to show in
            // the server's words.
            if (r.method == QLatin1String("POST"))
                return TestReply::json(Json{{"error", "PO P-1 is already closed."}}, 409);
            return TestReply::json(Json{{"items", Json::array({buyerRow("P-1", 1000, 0, "Unpaid")})}});
        });
        QVERIFY(server.ok());
        AppWindowTree tree;
        auto* screen = new BuyerPaymentsScreen(BuyerPaymentsService(apiClientOn(server, m_state)));
        place(tree, screen);
        QVERIFY(tree.show());
        QTRY_VERIFY(rowButton(screen, QStringLiteral("addBuyerPayment_0")));
        tap(rowButton(screen, QStringLiteral("addBuyerPayment_0")));
        AdminDialogCard* dialog = nextAdminCard();
        auto* form = dialog ? dialog->findChild<AddBuyerPaymentForm*>() : nullptr;
        QVERIFY(form);
        // Exactly the balance, so the close box ticks itself and the question below also speaks of
        // closing the PO.
        typeAmount(form->amountField(), QStringLiteral("1000"));
        QTest::mouseClick(form->buttons()->submitButton(), Qt::LeftButton);
        AdminDialogCard* confirm = nextAdminCard(dialog);
        QCOMPARE(adminCardText(confirm),
                 QStringLiteral("Confirm Payment|Record a payment of $1,000.00 for PO P-1 and close this PO?"));
        QVERIFY(press(confirm, QStringLiteral("Yes")));
        // The error belongs in the form, next to what was typed, and the dialog with its amount
        // has to stay so that the admin can correct the entry.
        QTRY_COMPARE(form->errorText(), QStringLiteral("PO P-1 is already closed."));
        QVERIFY(dialog->isVisible());
        QCOMPARE(form->amountField()->controller()->text(), QStringLiteral("1000"));
        // The next edit clears the message.
        QTest::keyClick(form->amountField()->editor(), Qt::Key_Backspace);
        QVERIFY(form->errorText().isEmpty());
        // Watches for deletion: "Cancel" has to destroy the dialog, not just hide it.
        QPointer<AdminDialogCard> open = dialog;
        QVERIFY(press(dialog, QStringLiteral("Cancel")));
        QTRY_VERIFY(!open);
    }
};

// The moc output is included after this because the Q_OBJECT class lives in this .cpp, where a
// header's generated file would not cover it.
FERROLYN_TEST_MAIN(TstAdminCreditScreens)
#include "tst_admin_credit_screens.moc"
