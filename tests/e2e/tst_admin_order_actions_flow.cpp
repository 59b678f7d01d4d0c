// The order-action screens in the whole app against the real local backend:
// a super admin closes two cash-in-advance lines (one partly paid), cancels
// the line of an unclaimed order and closes a claimed one for the seller,
// approves two shipment addresses and rejects one, downloads and approves a
// resale certificate, removes the tax from an order, switches exempt-all and
// sorts and searches the nexus report. Each action on a buyer's placed
// order (or location) is then read back by that buyer or its seller.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/config/runtime_client.h"
#include "core/router/router_providers.h"
#include "core/utils/json.h"
#include "core/theme/app_theme.h"
#include "features/admin/frame/admin_service.h"
#include "ui/desktop/admin/frame/admin_dialog.h"
#include "ui/desktop/admin/frame/admin_display.h"
#include "ui/desktop/admin/frame/admin_field.h"
#include "ui/desktop/admin/order_actions/admin_order_action_screens.h"
#include "ui/desktop/admin/order_actions/admin_order_lines_dialog.h"

#include "support/async_test.h"
#include "support/backend_http_peer.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/url_catcher.h"
#include "support/whole_app_window.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include "support/backend_call_table.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace admin_order_actions_flow_detail {

// Gives the open modal widget as a T, or null when no modal is open or it is of another type. The
// null lets callers poll it in a wait, and comparing the pointer tells one dialog from the next.
template <typename T>
T* modal()
{
    return qobject_cast<T*>(QApplication::activeModalWidget());
}

// Sends a real mouse press and release, so the widget's own click handling runs. The widget is
// dereferenced, so callers first wait until the button exists.
void clickCentre(QWidget* w)
{
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Aims at the check mark itself, which the style locates. In a box stretched wider than its label
// the centre may lie outside the area that reacts to a click. This is a toggle: calling it on a
// ticked box clears it.
void tick(QCheckBox* box)
{
    QStyleOptionButton option;
    option.initFrom(box);
    QTest::mouseClick(box, Qt::LeftButton, {}, box->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box).center());
}

// Presses `label` on the open admin dialog; the dialog's message.
QString answerAdminDialog(const QString& label)
{
    // A failure comes back as text in angle brackets instead of a failed check. The caller's
    // comparison then fails and can print the reason, since no expected text starts that way.
    if (!QTest::qWaitFor([] { return modal<AdminDialogCard>() != nullptr; }, kSlowStepMs))
        return QStringLiteral("<no dialog>");
    AdminDialogCard* card = modal<AdminDialogCard>();
    const auto* message = card->findChild<QLabel*>(QStringLiteral("adminDialogMessage"));
    const auto* title = card->findChild<QLabel*>(QStringLiteral("adminDialogTitle"));
    // Title and message are joined with a colon, as in "Order Updated: Order closed
    // successfully.". A dialog without a title label gives its message alone. The text is copied
    // before the click because the labels may go away with the dialog.
    const QString text = (title ? title->text() + QStringLiteral(": ") : QString()) + (message ? message->text() : QString());
    for (auto* b : card->card()->findChildren<AdminDialogButton*>())
        if (b->text() == label) {
            // The wait ends once this card is no longer the active one, whether nothing or another
            // card took its place. Waiting for no dialog at all would hang where a "Yes" leads
            // straight to a result dialog. The card is only compared by address here, not used
            // after it closes.
            clickCentre(b);
            if (!QTest::qWaitFor([card] { return modal<AdminDialogCard>() != card; }, kSlowStepMs))
                return QStringLiteral("<dialog stayed open>");
            return text;
        }
    // The dialog is left open in this case, so it still blocks the window for whatever the test
    // does next.
    return QStringLiteral("<no button ") + label + QStringLiteral(">");
}

// A one-line order's dialog has its line chosen already and no box for it.
void chooseFirstLine(AdminOrderLinesDialog* dialog)
{
    // A null box means there is nothing to tick. With several lines this picks the first one and
    // leaves the rest alone.
    if (QCheckBox* box = dialog->lineBox(0))
        tick(box);
}

// Finds a button by its exact label inside the widget placed in one grid cell. Null covers both a
// cell that has no widget yet and a cell that does not offer the action, so the same call serves
// for waiting and for checking that an action is absent.
AdminRowActionButton* rowButton(AdminDataGrid* grid, int row, int column, const QString& label)
{
    QTableView* table = grid->table();
    // The row is a position in the table as it is shown now. After a reload, a search or a sort
    // the same number can mean another order.
    QWidget* cell = table->indexWidget(table->model()->index(row, column));
    if (!cell)
        return nullptr;
    for (auto* b : cell->findChildren<AdminRowActionButton*>())
        if (b->label() == label)
            return b;
    return nullptr;
}

// Raises the grid's own signal instead of typing in its search box. The page goes back to 1 and
// the page size is kept. An empty text lifts the filter.
void search(AdminDataGrid* grid, const QString& text)
{
    emit grid->queryChanged(AdminGridQuery{1, grid->query().limit, text});
}

// The first of the buyer's open placed orders that `pick` accepts, none
// named in `taken`: its list row.
Json openPlacedOrder(BackendHttpPeer& buyer, const std::function<bool(const Json&)>& pick, QStringList& taken)
{
    // A refused request and a reply that is not a list both give a null Json, the same as finding
    // no order. Callers check is_object() before using the result.
    const auto [status, orders] = buyer.get(QStringLiteral("buyer/orders"));
    if (status != 200 || !orders.is_array())
        return Json();
    for (const Json& o : orders) {
        const QString po = jsonString(o, "buyer_po_number");
        // The defaults are chosen to reject: a row that lacks is_closed_order, in_dispute or
        // is_edit_mode counts as closed, disputed or being edited. The caller's own condition is
        // asked last, only for orders that passed the rest.
        if (taken.contains(po) || o.value("is_closed_order", 1) != 0 || o.value("in_dispute", 1) != 0 || o.value("is_edit_mode", true) ||
            jsonString(o, "order_status") == QLatin1String("CANCELLED") || !pick(o))
            continue;
        // Recording the PO here keeps later calls with the same list from choosing an order that
        // an earlier step has already closed or cancelled.
        taken << po;
        return o;
    }
    return Json();
}

// Reads the order afresh by the id in its list row, so a call after an action sees the stored
// result and not the old row. The side is the first part of the path, "buyer" or "seller", and
// must match the account the peer signed in with. An order without items gives a null Json.
Json firstCartItem(BackendHttpPeer& peer, const QString& side, const Json& row)
{
    const Json detail = peer.get(side + QStringLiteral("/orders/") + jsonToText(row.value("id", Json()))).second;
    const Json items = detail.value("cart_items", Json::array());
    return items.empty() ? Json() : items[0];
}

// A missing seller_po_number and one that is null both mean that no seller has claimed the order.
bool hasSeller(const Json& row)
{
    return !row.value("seller_po_number", Json()).is_null();
}

} // namespace admin_order_actions_flow_detail

using namespace admin_order_actions_flow_detail;

// QtTest runs the slots in the order they are declared, and they share one window, one backend and
// the data they change. Order matters: the cash-in-advance step uses up one ach_credit order of
// the buyer and the terms step needs another, which m_taken keeps apart. The admin acts through
// the window, while the buyer and seller peers read the results over their own HTTP sessions.
class TestAdminOrderActionsFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The tenant variable is set before the app starts, so the app's configuration can pick it up;
    // bulkClosesThreeTermsOrders checks that it did. If a check fails here, QtTest runs none of
    // the steps.
    void initTestCase()
    {
        // The zdx tenant: the only one whose admin frame has the shipment
        // approvals and the bulk close of terms orders.
        qputenv("FERROLYN_CLIENT_ID", "zdx");
        WholeAppWindow app;
        // The result is an empty string on success and otherwise the reason, which the next check
        // prints.
        const QString failed = startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1440, 900));
        QVERIFY2(failed.isEmpty(), qPrintable(failed));
        // The window is moved into the fixture so that it outlives this function. The root is kept
        // as a plain pointer beside it and is not owned.
        m_window = std::move(app.window);
        m_root = app.root;
        QVERIFY(submitLoginForm(m_window.get(), QStringLiteral("admin@demo.ferrolyn.test"), kDemoPassword, kSlowStepMs));
        // Leaving the login route is the sign that the sign-in was accepted. Without this wait a
        // later route change could come before the session exists.
        QTRY_VERIFY_WITH_TIMEOUT(router().location() != QLatin1String("/login"), kSlowStepMs);
        // The peers have sessions of their own, so reading as buyer or seller does not disturb the
        // admin signed in at the window.
        m_buyer = std::make_unique<BackendHttpPeer>(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(m_buyer->signIn(QStringLiteral("buyer@demo.ferrolyn.test"), kDemoPassword));
        m_seller = std::make_unique<BackendHttpPeer>(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(m_seller->signIn(QStringLiteral("seller@demo.ferrolyn.test"), kDemoPassword));
    }

    // QtTest calls this even when the setup failed halfway, which is fine because resetting an
    // empty unique_ptr does nothing.
    void cleanupTestCase()
    {
        // A failed check in the certificate step returns before that step removes its handler.
        // Removing it here as well keeps a pointer to a destroyed catcher from staying registered.
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        m_buyer.reset();
        m_seller.reset();
        m_window.reset();
        // Runs the event loop for a moment after the window is gone and while the backend is still
        // up, so that pending events finish before the server stops.
        QTest::qWait(200);
        m_backend.reset();
        qunsetenv("FERROLYN_CLIENT_ID");
    }

    void closesTwoCashInAdvanceLines()
    {
        router().go(QStringLiteral("/admin/ach-credit/close-order"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<CloseOrderScreen>(), kSlowStepMs);
        CloseOrderScreen* s = screen<CloseOrderScreen>();
        QTRY_COMPARE_WITH_TIMEOUT(s->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        // Narrowing the list to this one order is what makes row 0 the right row for the button
        // below.
        search(s->grid(), QStringLiteral("S-ACH-24001"));
        QCOMPARE(s->rows().page().items.size(), std::size_t(1));
        saveWindowShots(m_window.get(), QStringLiteral("admin_ach_close_order"));
        // The buttons sit in cell widgets that can appear later than the row data, so the button
        // is awaited before it is clicked.
        QTRY_VERIFY(rowButton(s->grid(), 0, 9, QStringLiteral("Close order")));
        clickCentre(rowButton(s->grid(), 0, 9, QStringLiteral("Close order")));
        QTRY_VERIFY_WITH_TIMEOUT(modal<AdminOrderLinesDialog>(), kSlowStepMs);
        AdminOrderLinesDialog* dialog = modal<AdminOrderLinesDialog>();
        // Line 1 was partly paid before (450.00 due); it gets 200 more, line 2 its whole due.
        tick(dialog->lineBox(0));
        tick(dialog->lineBox(1));
        // The field starts with the line's whole due amount, so a line that is ticked and left
        // alone is paid in full.
        QCOMPARE(dialog->amountField(0)->text(), QStringLiteral("450.00"));
        // Selecting the text first makes the typed 200 replace 450.00 instead of being added to
        // it.
        dialog->amountField(0)->selectAll();
        QTest::keyClicks(dialog->amountField(0), QStringLiteral("200"));
        QVERIFY(dialog->yesButton()->isEnabled());
        // The spy must exist before the click or it could miss the signal. It stays for the whole
        // step, so its count is 1 after this order and 2 after the next one.
        QSignalSpy outcomes(s, &CloseOrderScreen::outcomeShown);
        clickCentre(dialog->yesButton());
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 1, kSlowStepMs);
        const auto outcome = outcomes.first().first().value<OrderActionOutcome>();
        QCOMPARE(outcome.kind, OrderActionOutcomeKind::Done);
        QVERIFY2(outcome.message.contains(QStringLiteral("1 line(s) closed, 1 partly paid")), qPrintable(outcome.message));
        QVERIFY(answerAdminDialog(QStringLiteral("Ok")).startsWith(QStringLiteral("Close Order")));
        QTRY_COMPARE_WITH_TIMEOUT(s->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        const auto& lines = s->rows().page().items.at(0).lines;
        QCOMPARE(lines.size(), std::size_t(2));
        // 450.00 less the 200 just paid, read from the list as it stands after the action.
        QCOMPARE(lines[0].dueAmount, QStringLiteral("250.00"));

        // A buyer's placed order paid in advance: its first line paid in full
        // here is closed in the order the buyer reads.
        const Json placed = openPlacedOrder(
            *m_buyer, [](const Json& o) { return jsonString(o, "payment_method") == QLatin1String("ach_credit"); }, m_taken);
        QVERIFY2(placed.is_object(), "the buyer has an open order paid in advance");
        const QString po = jsonString(placed, "buyer_po_number");
        // The empty status before the action shows that the CLOSED read at the end comes from this
        // step.
        QCOMPARE(jsonString(firstCartItem(*m_buyer, QStringLiteral("buyer"), placed), "line_status"), QString());
        search(s->grid(), po);
        QTRY_COMPARE_WITH_TIMEOUT(s->rows().page().items.size(), std::size_t(1), kSlowStepMs);
        QTRY_VERIFY(rowButton(s->grid(), 0, 9, QStringLiteral("Close order")));
        clickCentre(rowButton(s->grid(), 0, 9, QStringLiteral("Close order")));
        QTRY_VERIFY_WITH_TIMEOUT(modal<AdminOrderLinesDialog>(), kSlowStepMs);
        // No amount is typed this time, so the line is paid with the amount the dialog offers.
        chooseFirstLine(modal<AdminOrderLinesDialog>());
        clickCentre(modal<AdminOrderLinesDialog>()->yesButton());
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 2, kSlowStepMs);
        QCOMPARE(outcomes.last().first().value<OrderActionOutcome>().kind, OrderActionOutcomeKind::Done);
        QVERIFY(answerAdminDialog(QStringLiteral("Ok")).startsWith(QStringLiteral("Close Order")));
        // The order is fetched again over the buyer's session, so this checks what the backend
        // stored and not what the admin screen shows.
        QCOMPARE(jsonString(firstCartItem(*m_buyer, QStringLiteral("buyer"), placed), "line_status"), QStringLiteral("CLOSED"));
    }

    void cancelsAndSellerCloses()
    {
        router().go(QStringLiteral("/admin/cancel-order"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<CancelOrderScreen>(), kSlowStepMs);
        CancelOrderScreen* s = screen<CancelOrderScreen>();
        QTRY_VERIFY_WITH_TIMEOUT(!s->page().items.empty(), kSlowStepMs);
        QSignalSpy outcomes(s, &CancelOrderScreen::outcomeShown);
        // S-62001 is unclaimed with one line: only the buyer cancel.
        int unclaimed = -1;
        // -1 stands for not on the page. The loop keeps the earlier value on rows that do not
        // match, so the positions do not depend on how the list is sorted.
        int claimed = -1;
        for (int i = 0; i < int(s->page().items.size()); ++i) {
            const QString po = s->page().items[std::size_t(i)].poNumber;
            unclaimed = po == QLatin1String("S-62001") ? i : unclaimed;
            claimed = po == QLatin1String("S-62002") ? i : claimed;
        }
        QVERIFY(unclaimed >= 0 && claimed >= 0);
        QTRY_VERIFY(rowButton(s->grid(), unclaimed, 6, QStringLiteral("Buyer cancel order")));
        // This absence means something only because the line before waited for the row's buttons
        // to be there. A cell without its widget would give null too.
        QVERIFY(!rowButton(s->grid(), unclaimed, 6, QStringLiteral("Seller Close order")));
        clickCentre(rowButton(s->grid(), unclaimed, 6, QStringLiteral("Buyer cancel order")));
        QTRY_VERIFY_WITH_TIMEOUT(modal<AdminOrderLinesDialog>(), kSlowStepMs);
        QCOMPARE(modal<AdminOrderLinesDialog>()->instruction(), QStringLiteral("Press yes to cancel the order"));
        clickCentre(modal<AdminOrderLinesDialog>()->yesButton());
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 1, kSlowStepMs);
        QCOMPARE(answerAdminDialog(QStringLiteral("Ok")), QStringLiteral("Order Updated: Order S-62001 has been cancelled."));

        QTRY_VERIFY_WITH_TIMEOUT(rowButton(s->grid(), 0, 6, QStringLiteral("Buyer cancel order")), kSlowStepMs);
        // The cancelled order leaves the list, so S-62002 can move to another row. Its old
        // position could point at a different order, so it is looked up again.
        for (int i = 0; i < int(s->page().items.size()); ++i)
            claimed = s->page().items[std::size_t(i)].poNumber == QLatin1String("S-62002") ? i : claimed;
        QTRY_VERIFY(rowButton(s->grid(), claimed, 6, QStringLiteral("Seller Close order")));
        clickCentre(rowButton(s->grid(), claimed, 6, QStringLiteral("Seller Close order")));
        QTRY_VERIFY_WITH_TIMEOUT(modal<AdminOrderLinesDialog>(), kSlowStepMs);
        AdminOrderLinesDialog* dialog = modal<AdminOrderLinesDialog>();
        // Ticks all the lines at once, so the whole order is closed and not one line of it.
        tick(dialog->selectAllBox());
        clickCentre(dialog->yesButton());
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 2, kSlowStepMs);
        QCOMPARE(answerAdminDialog(QStringLiteral("Ok")), QStringLiteral("Order Updated: Order closed successfully."));
        // An empty list counts as not yet, because a list that is still loading would otherwise
        // pass without showing anything about the two orders.
        const auto gone = [s] {
            if (s->page().items.empty())
                return false;
            for (const auto& row : s->page().items)
                if (row.poNumber == QLatin1String("S-62001") || row.poNumber == QLatin1String("S-62002"))
                    return false;
            return true;
        };
        QTRY_VERIFY_WITH_TIMEOUT(gone(), kSlowStepMs);

        // A line of the buyer's unclaimed order: cancelled in the order the buyer reads.
        const Json unclaimedOrder = openPlacedOrder(*m_buyer, [](const Json& o) { return !hasSeller(o); }, m_taken);
        QVERIFY2(unclaimedOrder.is_object(), "the buyer has an open unclaimed order");
        // Looks for the exact PO, because a search can show further rows and the wanted one need
        // not be the first. -1 also serves as the waiting state until the search result is in.
        const auto findRow = [s](const QString& po) {
            for (int i = 0; i < int(s->page().items.size()); ++i)
                if (s->page().items[std::size_t(i)].poNumber == po)
                    return i;
            return -1;
        };
        search(s->grid(), jsonString(unclaimedOrder, "buyer_po_number"));
        QTRY_VERIFY_WITH_TIMEOUT(findRow(jsonString(unclaimedOrder, "buyer_po_number")) >= 0, kSlowStepMs);
        const int cancelRow = findRow(jsonString(unclaimedOrder, "buyer_po_number"));
        QTRY_VERIFY(rowButton(s->grid(), cancelRow, 6, QStringLiteral("Buyer cancel order")));
        clickCentre(rowButton(s->grid(), cancelRow, 6, QStringLiteral("Buyer cancel order")));
        QTRY_VERIFY_WITH_TIMEOUT(modal<AdminOrderLinesDialog>(), kSlowStepMs);
        chooseFirstLine(modal<AdminOrderLinesDialog>());
        clickCentre(modal<AdminOrderLinesDialog>()->yesButton());
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 3, kSlowStepMs);
        QCOMPARE(outcomes.last().first().value<OrderActionOutcome>().kind, OrderActionOutcomeKind::Done);
        // The text is not checked here, but the dialog must be answered: it is modal and would
        // block the clicks that follow.
        answerAdminDialog(QStringLiteral("Ok"));
        QVERIFY(!jsonString(firstCartItem(*m_buyer, QStringLiteral("buyer"), unclaimedOrder), "line_cancel_date").isEmpty());

        // A claimed order closed for its seller: the seller reads it closed.
        const Json claimedOrder = openPlacedOrder(*m_buyer, &hasSeller, m_taken);
        QVERIFY2(claimedOrder.is_object(), "the buyer has an open claimed order");
        const QString claimedPo = jsonString(claimedOrder, "buyer_po_number");
        search(s->grid(), claimedPo);
        QTRY_VERIFY_WITH_TIMEOUT(findRow(claimedPo) >= 0, kSlowStepMs);
        // The row is looked up again on each try, so a reload that moves the order between tries
        // does no harm.
        QTRY_VERIFY(rowButton(s->grid(), findRow(claimedPo), 6, QStringLiteral("Seller Close order")));
        clickCentre(rowButton(s->grid(), findRow(claimedPo), 6, QStringLiteral("Seller Close order")));
        QTRY_VERIFY_WITH_TIMEOUT(modal<AdminOrderLinesDialog>(), kSlowStepMs);
        tick(modal<AdminOrderLinesDialog>()->selectAllBox());
        clickCentre(modal<AdminOrderLinesDialog>()->yesButton());
        QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 4, kSlowStepMs);
        QCOMPARE(answerAdminDialog(QStringLiteral("Ok")), QStringLiteral("Order Updated: Order closed successfully."));
        // The id comes from the buyer's list row, so both sides are known to be reading the same
        // order.
        const Json sellerView =
            m_seller->get(QStringLiteral("seller/orders/") + jsonToText(claimedOrder.value("id", Json()))).second;
        // The default of -1 makes a reply without the field fail instead of passing as closed.
        QCOMPARE(sellerView.value("is_closed_order", -1), 1);
    }

    // The tenant that closes several terms orders at once and approves shipments.
    void bulkClosesThreeTermsOrders()
    {
        // Confirms that the variable set in initTestCase reached the app before the step relies on
        // this tenant's bulk close.
        QCOMPARE(m_root->container().read(clientConfigProvider).state().id, QStringLiteral("zdx"));
        router().go(QStringLiteral("/admin/bnpl/close-order-and-replenish"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<CloseOrderAndReplenishScreen>(), kSlowStepMs);
        CloseOrderAndReplenishScreen* s = screen<CloseOrderAndReplenishScreen>();
        QTRY_COMPARE_WITH_TIMEOUT(s->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        // The starting count for this step. It becomes 10 with the buyer's order added, 7 after
        // three closings, and the last closing takes the added order.
        QCOMPARE(s->rows().page().total, 9);
        // A buyer's placed order moved onto terms joins the list.
        const Json onTerms = openPlacedOrder(
            *m_buyer, [](const Json& o) { return jsonString(o, "payment_method") == QLatin1String("ach_credit"); }, m_taken);
        QVERIFY2(onTerms.is_object(), "the buyer has another open order paid in advance");
        const QString termsPo = jsonString(onTerms, "buyer_po_number");
        // The move onto terms is made over HTTP in a second admin session, so the window has not
        // heard of it and must be told to reload below.
        BackendHttpPeer console(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(console.signIn(QStringLiteral("admin@demo.ferrolyn.test"), kDemoPassword));
        // The PO is part of the path, so it has to be encoded: a number like "PO 77/B" would
        // become "PO%2077%2FB", where a bare slash would split it into two path parts.
        QCOMPARE(console.post(QStringLiteral("admin/orders/") + QString::fromLatin1(QUrl::toPercentEncoding(termsPo)) +
                                  QStringLiteral("/convert-ach-to-bnpl"),
                              Json::object())
                     .first,
                 200);
        s->reload();
        QTRY_COMPARE_WITH_TIMEOUT(s->rows().page().total, 10, kSlowStepMs);
        QVERIFY(s->selectShownBox());
        search(s->grid(), QStringLiteral("Harbor"));
        QCOMPARE(s->rows().page().total, 3);
        // This box takes only the rows shown, so the search before it limits the bulk close to
        // three of the ten orders.
        tick(s->selectShownBox());
        QCOMPARE(s->selected().size(), 3);
        saveWindowShots(m_window.get(), QStringLiteral("admin_bnpl_close_selected"));
        clickCentre(s->bulkButton());
        // The first dialog asks for confirmation and the second gives the result, so two answers
        // are needed in this order.
        QVERIFY(answerAdminDialog(QStringLiteral("Yes")).startsWith(QStringLiteral("Are you sure you want to close the 3 selected orders?")));
        QCOMPARE(answerAdminDialog(QStringLiteral("Ok")),
                 QStringLiteral("Close Selected Orders: Closed 3 of 3 order(s).\nClosed: S-BNPL-31001, S-BNPL-31005, S-BNPL-31009"));
        // The filter has to be lifted before counting, as the total follows the search: 10 less
        // the 3 closed is 7.
        search(s->grid(), QString());
        QTRY_COMPARE_WITH_TIMEOUT(s->rows().page().total, 7, kSlowStepMs);

        search(s->grid(), termsPo);
        QCOMPARE(s->rows().page().total, 1);
        tick(s->selectShownBox());
        // A count of 1 also shows that the three orders closed before are no longer selected.
        QCOMPARE(s->selected().size(), 1);
        clickCentre(s->bulkButton());
        QVERIFY(answerAdminDialog(QStringLiteral("Yes")).startsWith(QStringLiteral("Are you sure")));
        QCOMPARE(answerAdminDialog(QStringLiteral("Ok")), QStringLiteral("Close Selected Orders: Closed 1 of 1 order(s).\nClosed: ") + termsPo);
        const Json closed = m_buyer->get(QStringLiteral("buyer/orders/") + jsonToText(onTerms.value("id", Json()))).second;
        QCOMPARE(closed.value("is_closed_order", -1), 1);
        QCOMPARE(jsonString(closed, "order_status"), QStringLiteral("CLOSED"));
    }

    void decidesShipmentAddresses()
    {
        // Through the admin frame's route, as the zdx tenant's staff reach it.
        // A location the buyer adds waits for approval with the seeded ones.
        const Json before = m_buyer->get(QStringLiteral("buyer/settings")).second;
        // The next line takes element 0, which an empty list does not have.
        QVERIFY(!before.value("shipments", Json::array()).empty());
        // The state id is taken from a location the buyer already has, so the request carries an
        // id that the backend knows.
        const Json indiana = before["shipments"][0].value("state_id", Json());
        const auto [added, addedReply] = m_buyer->post(
            QStringLiteral("buyer/settings/shipments"),
            sampleRequest(QStringLiteral("buyer shipping location"),
                          Json{{"address_nickname", "Spur yard"},
                               {"delivery_address", Json{{"line1", "9 Rail Spur"}, {"line2", nullptr}, {"city", "Gary"},
                                                         {"state_id", indiana}, {"zip", "46402"}}}}));
        QCOMPARE(added, 200);
        // The id from the reply ties the new location to its row in the approval list and later to
        // its entry in the buyer's settings.
        const QString spurId = jsonString(addedReply, "id");
        router().go(QStringLiteral("/admin/shipment-approval"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<ShipmentApprovalScreen>(), kSlowStepMs);
        ShipmentApprovalScreen* s = screen<ShipmentApprovalScreen>();
        QTRY_COMPARE_WITH_TIMEOUT(s->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        // The 15 include the location just added. Two approvals bring the total to 13 and one
        // rejection to 12.
        QCOMPARE(s->rows().page().total, 15);
        s->setSelected(s->rows().page().items[0].id, true);
        s->setSelected(s->rows().page().items[1].id, true);
        QVERIFY(s->approveSelectedButton());
        QCOMPARE(static_cast<QPushButton*>(s->approveSelectedButton())->text(), QStringLiteral("Approve Selected Shipments"));
        saveWindowShots(m_window.get(), QStringLiteral("admin_shipment_approval"));
        clickCentre(s->approveSelectedButton());
        QVERIFY(answerAdminDialog(QStringLiteral("Yes")).startsWith(QStringLiteral("Are you sure you want to approve the 2 selected shipments?")));
        QCOMPARE(answerAdminDialog(QStringLiteral("Ok")), QStringLiteral("Shipment Approved: 2 shipment address(es) approved."));
        QTRY_COMPARE_WITH_TIMEOUT(s->rows().page().total, 13, kSlowStepMs);
        // The approved ids must leave the selection as well, or the next bulk action would carry
        // them along.
        QVERIFY(s->selected().isEmpty());
        // The first two rows are gone by now, so row 0 is an address that has not been decided
        // yet.
        QTRY_VERIFY(rowButton(s->grid(), 0, 8, QStringLiteral("Reject")));
        clickCentre(rowButton(s->grid(), 0, 8, QStringLiteral("Reject")));
        QCOMPARE(answerAdminDialog(QStringLiteral("Yes")), QStringLiteral("Are you sure you want to reject this shipment?"));
        QCOMPARE(answerAdminDialog(QStringLiteral("Ok")), QStringLiteral("Shipment Rejected: 1 shipment address(es) rejected."));
        QTRY_COMPARE_WITH_TIMEOUT(s->rows().page().total, 12, kSlowStepMs);

        // This finds a row only if the added location was not among the three decided above, so
        // the step relies on it not being listed first.
        search(s->grid(), QStringLiteral("Spur yard"));
        QTRY_COMPARE_WITH_TIMEOUT(s->rows().page().total, 1, kSlowStepMs);
        QCOMPARE(s->rows().page().items[0].id, spurId);
        QTRY_VERIFY(rowButton(s->grid(), 0, 8, QStringLiteral("Approve")));
        clickCentre(rowButton(s->grid(), 0, 8, QStringLiteral("Approve")));
        QVERIFY(answerAdminDialog(QStringLiteral("Yes")).startsWith(QStringLiteral("Are you sure")));
        QCOMPARE(answerAdminDialog(QStringLiteral("Ok")), QStringLiteral("Shipment Approved: 1 shipment address(es) approved."));
        // Stays empty when the buyer's settings do not hold the location, so the comparison fails
        // in that case too.
        QString status;
        for (const Json& l : m_buyer->get(QStringLiteral("buyer/settings")).second.value("shipments", Json::array()))
            if (jsonString(l, "id") == spurId)
                status = jsonString(l, "approval_status");
        QCOMPARE(status, QStringLiteral("APPROVED"));
    }

    void downloadsAndApprovesACertificate()
    {
        UrlCatcher catcher;
        // Sends http links opened by the app to the catcher instead of a browser. Qt keeps only a
        // pointer to the local object, so the handler is removed before the function ends.
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "open");
        router().go(QStringLiteral("/admin/resale-certificate/approve-reject"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<ResaleCertificateScreen>(), kSlowStepMs);
        ResaleCertificateScreen* s = screen<ResaleCertificateScreen>();
        QTRY_COMPARE_WITH_TIMEOUT(s->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        QCOMPARE(s->rows().page().items[0].status, QStringLiteral("PENDING"));
        QTRY_VERIFY(rowButton(s->grid(), 0, 8, QStringLiteral("Download")));
        clickCentre(rowButton(s->grid(), 0, 8, QStringLiteral("Download")));
        QTRY_COMPARE(catcher.urls.size(), 1);
        // Only the path is compared, so a query after the file name would not matter.
        QVERIFY(catcher.urls[0].path().endsWith(QStringLiteral("rc-301.pdf")));
        clickCentre(rowButton(s->grid(), 0, 8, QStringLiteral("Approve")));
        // This title ends in a question mark of its own, which is why the joined text reads "?: "
        // before the message.
        QCOMPARE(answerAdminDialog(QStringLiteral("Yes")),
                 QStringLiteral("Do you want to proceed?: Note: Once you proceed, you won't be able to make any further changes."));
        QCOMPARE(answerAdminDialog(QStringLiteral("Ok")), QStringLiteral("Certificate approved."));
        // Unlike an approved shipment, the certificate keeps its row and only its status changes,
        // so row 0 can still be read.
        QTRY_COMPARE_WITH_TIMEOUT(s->rows().page().items[0].status, QStringLiteral("APPROVED"), kSlowStepMs);
        QTRY_VERIFY(!rowButton(s->grid(), 0, 8, QStringLiteral("Approve")));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
    }

    void removesTaxAndSwitchesExemptAll()
    {
        router().go(QStringLiteral("/admin/sales-tax/remove-sales-tax"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<RemoveSalesTaxScreen>(), kSlowStepMs);
        RemoveSalesTaxScreen* s = screen<RemoveSalesTaxScreen>();
        QTRY_VERIFY_WITH_TIMEOUT(!s->offeredPos().isEmpty(), kSlowStepMs);
        QVERIFY(!s->offeredPos().contains(QStringLiteral("S-62002")));
        QVERIFY(s->offeredPos().contains(QStringLiteral("S-62004")));
        // A PO with a space and a slash takes the whole path through the screen, the request and
        // the reply.
        QVERIFY(s->offeredPos().contains(QStringLiteral("PO 77/B")));
        s->choosePo(QStringLiteral("PO 77/B"));
        QVERIFY(s->submitButton()->isEnabled());
        clickCentre(s->submitButton());
        QCOMPARE(answerAdminDialog(QStringLiteral("Yes")), QStringLiteral("Remove Sales Tax: Remove sales tax from PO# PO 77/B? This cannot be undone."));
        QCOMPARE(answerAdminDialog(QStringLiteral("Ok")), QStringLiteral("Sales Tax Removed: Sales tax removed from PO# PO 77/B."));
        QTRY_VERIFY_WITH_TIMEOUT(!s->offeredPos().contains(QStringLiteral("PO 77/B")), kSlowStepMs);

        // A buyer's placed order with tax: removed here, gone from the order the buyer reads.
        BackendHttpPeer buyer(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(buyer.signIn(QStringLiteral("buyer@demo.ferrolyn.test"), kDemoPassword));
        const auto [listStatus, orders] = buyer.get(QStringLiteral("buyer/orders"));
        QCOMPARE(listStatus, 200);
        QString placed;
        QString placedId;
        // Keeps the first of the buyer's orders that the screen offers; once one is found the
        // condition stays false. The screen's own list decides here, so m_taken is not asked.
        for (const Json& o : orders)
            if (placed.isEmpty() && s->offeredPos().contains(jsonString(o, "buyer_po_number"))) {
                placed = jsonString(o, "buyer_po_number");
                placedId = jsonToText(o.value("id", Json()));
            }
        QVERIFY2(!placed.isEmpty(), "a buyer's order is offered for tax removal");
        // A tax above zero beforehand is what makes the zero read afterwards a result. A missing
        // field counts as 0 and fails.
        QVERIFY(buyer.get(QStringLiteral("buyer/orders/") + placedId).second.value("sales_tax", Json(0)).get<double>() > 0);
        s->choosePo(placed);
        clickCentre(s->submitButton());
        QCOMPARE(answerAdminDialog(QStringLiteral("Yes")), QStringLiteral("Remove Sales Tax: Remove sales tax from PO# %1? This cannot be undone.").arg(placed));
        QCOMPARE(answerAdminDialog(QStringLiteral("Ok")), QStringLiteral("Sales Tax Removed: Sales tax removed from PO# %1.").arg(placed));
        QTRY_VERIFY_WITH_TIMEOUT(!s->offeredPos().contains(placed), kSlowStepMs);
        const auto [detailStatus, detail] = buyer.get(QStringLiteral("buyer/orders/") + placedId);
        QCOMPARE(detailStatus, 200);
        // The default is -1 here because a default of 0 would let a missing field pass as a
        // removed tax.
        QCOMPARE(detail.value("sales_tax", Json(-1)).get<double>(), 0.0);

        // A click on a disabled switch does nothing, so the step waits until it can be used.
        QTRY_VERIFY_WITH_TIMEOUT(s->exemptSwitch()->isEnabled(), kSlowStepMs);
        // Compared with an explicit false, since an empty optional, a value not known yet, is a
        // different state.
        QCOMPARE(s->exemptValue(), std::optional<bool>(false));
        clickCentre(s->exemptSwitch());
        // Takes the part before the first colon, which is the title alone, so the wording of the
        // message is left open.
        QCOMPARE(answerAdminDialog(QStringLiteral("Yes")).section(QLatin1Char(':'), 0, 0), QStringLiteral("Exempt All Users"));
        QTRY_COMPARE_WITH_TIMEOUT(s->exemptValue(), std::optional<bool>(true), kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("admin_remove_sales_tax"));
    }

    void sortsAndSearchesTheNexusReport()
    {
        router().go(QStringLiteral("/admin/sales-tax/view-nexus-threshold"));
        QTRY_VERIFY_WITH_TIMEOUT(screen<ViewNexusThresholdScreen>(), kSlowStepMs);
        ViewNexusThresholdScreen* s = screen<ViewNexusThresholdScreen>();
        QTRY_COMPARE_WITH_TIMEOUT(s->grid()->status(), AdminDataGrid::Status::Data, kSlowStepMs);
        QCOMPARE(s->rows().page().total, 51);
        // Ascending by threshold: the states without one (-1) first.
        QHeaderView* header = s->grid()->table()->horizontalHeader();
        // The section's position is taken in the viewport, which allows for scrolling. The 20
        // pixels keep the click off the section's edge, where a press would start a resize instead
        // of a sort.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(1) + 20, header->height() / 2));
        QCOMPARE(s->grid()->table()->model()->index(0, 1).data().toString(), QStringLiteral("-"));
        // The figure is searched without separators. Other states may match as well, so the check
        // below asks only that three are present and prints the whole list if one is missing.
        search(s->grid(), QStringLiteral("500000"));
        QStringList states;
        for (const auto& row : s->rows().page().items)
            states << row.stateName;
        for (const QString& state : {QStringLiteral("California"), QStringLiteral("New York"), QStringLiteral("Texas")})
            QVERIFY2(states.contains(state), qPrintable(states.join(QStringLiteral(", "))));
        saveWindowShots(m_window.get(), QStringLiteral("admin_nexus_report"));
    }

private:
    // Returns only a visible screen, so one that lingers hidden after a route change is passed
    // over. It gives null until the new screen is shown, which the waits after each route change
    // poll for.
    template <typename T>
    T* screen() const
    {
        for (T* s : m_window->findChildren<T*>())
            if (s->isVisible())
                return s;
        return nullptr;
    }
    AppRouter& router() const { return m_root->container().read(appRouterProvider); }

    // Members are destroyed in reverse order, so even without the cleanup the window and the peers
    // would go before the backend they talk to.
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<BackendHttpPeer> m_buyer;
    std::unique_ptr<BackendHttpPeer> m_seller;
    QStringList m_taken; // the placed orders one step has acted on
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
};

FERROLYN_TEST_MAIN(TestAdminOrderActionsFlow)
#include "tst_admin_order_actions_flow.moc"
