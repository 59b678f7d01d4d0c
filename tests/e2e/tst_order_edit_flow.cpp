// Editing placed orders against the real local backend, as the demo buyer in
// "/order-management", with the demo seller following the offers live (the
// seller's claim topic over the app's realtime client, applied to the list by
// the seller screen's own rules).
// An unclaimed order: Edit Order holds it from the sellers; the buyer types a
// new PO name, picks a day in the date picker, picks a saved address from the
// Address 1 list, types a ZIP the state does not know (refused), undoes it,
// raises a line's quantity (repriced, with the order's charges) and presses
// Request Changes; the backend keeps all of it and the sellers see the order
// again with the new values. Leaving the screen while editing asks first.
// A claimed order: a quantity cut that drops the order into a lower volume
// bracket shows the compare dialog first; TAKE ME BACK sends nothing, PROCEED
// asks the seller for the new quantity.
// The saved order's Download menu offers its confirmation and no invoice; the
// confirmation is saved as a PDF. The list's date groups turn around with
// the sort pill.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/network/network_seams.h"
#include "core/router/app_router.h"
#include "core/services/file_storage_download.h"
#include "core/router/router_providers.h"
#include "core/supabase/supabase_realtime.h"
#include "core/theme/app_theme.h"
#include "core/utils/clock.h"
#include "features/auth_onboarding/catalogue_holders.h"
#include "features/notifications/in_app_notifications.h"
#include "features/order_management/edit/order_edit_controller.h"
#include "features/order_management/edit/order_edit_leave.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/order_management/providers/order_management_selection.h"
#include "features/seller_orders/seller_orders_notifier.h"
#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/common/options_menu_standard.h"
#include "ui/desktop/common/sort_pill_dropdown.h"
#include "ui/desktop/order_detail/cancel_line_dialog.h"
#include "ui/desktop/order_detail/order_address_block.h"
#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/desktop/order_detail/order_export_dropdown.h"
#include "ui/desktop/order_detail/order_menus.h"
#include "ui/desktop/order_detail/order_header_edit_form.h"
#include "ui/desktop/order_detail/order_modal_layer.h"
#include "ui/desktop/order_management/main_panel/order_main_panel.h"
#include "ui/desktop/order_management/order_ledger/order_management_ledger.h"
#include "ui/desktop/order_summary/order_cost_details.h"
#include "ui/desktop/order_management/order_list/order_management_order_list.h"
#include "ui/desktop/order_management/order_management_screen.h"
#include "ui/desktop/order_management/order_management_view.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/purchasing/date_picker.h"

#include "support/app_widgets.h"
#include "support/async_test.h"
#include "support/backend_http_peer.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/dialog_answers.h"
#include "support/flow_waits.h"
#include "support/reply_fields.h"
#include "support/whole_app_window.h"
#include "support/widget_clicks.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <functional>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The demo seller's offers: read once over HTTP, then kept by the tenant's
// claim topic with the seller screen's own event rules.
struct SellerOffersPeer {
    // The realtime client asks this peer for its token, so it must live longer than the client.
    // Members are destroyed in reverse order, which takes the channel first, then the client, then
    // this.
    std::unique_ptr<BackendHttpPeer> http;
    std::unique_ptr<RealtimeClient> realtime;
    std::shared_ptr<RealtimeChannel> channel;
    // Empty until the subscription has reported for the first time, which lets setup tell "no
    // answer yet" from a refusal.
    std::optional<RealtimeSubscribeStatus> status;
    std::vector<SellerOrder> offers;
    QStringList events;

    // The pointer leads into the offers vector, which is replaced as a whole when an event is
    // applied. Use it before the event loop runs again; the tests call this anew after each wait.
    // Null means that the seller is not offered the order.
    const SellerOrder* offer(const QString& buyerPo) const
    {
        for (const SellerOrder& o : offers)
            if (o.buyerPoNumber == buyerPo)
                return &o;
        return nullptr;
    }
};

// Accepts an open order with no counterparty, which is how an unclaimed one is recognised here.
// The first line needs a product and a quantity because the test raises that quantity and expects
// a new price.
bool editableUnclaimed(const OrderManagementSelectedOrderDetail& d)
{
    return d.counterpartyCompanyName.isEmpty() && !d.isCanceled && !d.isClosed && !d.cancelOrderDispute &&
           !d.isInDispute && !d.createPoLines.empty() && d.createPoLines.front().product &&
           d.createPoLines.front().quantity;
}

// The bracket has to be above 1 so that there is a lower one to fall into. Orders with a running
// dispute or locked changes are left out: the test counts the requests it causes itself, starting
// from zero.
bool claimedWithoutDisputes(const OrderManagementSelectedOrderDetail& d)
{
    return !d.counterpartyCompanyName.isEmpty() && !d.isCanceled && !d.isClosed && !d.cancelOrderDispute &&
           !d.isInDispute && d.lineDisputes.isEmpty() && !d.changesLocked && d.currentVolumeBracket &&
           *d.currentVolumeBracket > 1 && !d.createPoLines.empty() && d.createPoLines.front().product &&
           d.createPoLines.front().quantity;
}

// Maps the centre to the widget's own top-level window, so it also works for rows in popups and
// buttons in dialogs. A null or hidden widget fails the check and returns from this helper only;
// the caller goes on to its next check.
void clickWidget(QWidget* w)
{
    QVERIFY(w && w->isVisible());
    clickAt(w->window(), w->mapTo(w->window(), w->rect().center()));
}

// Tells fields apart by object name, and gives false while nothing has the focus, so it can be
// polled after a click.
bool focusIs(const QString& name)
{
    QWidget* w = QApplication::focusWidget();
    return w && w->objectName() == name;
}

} // namespace

// Edits orders in the app as the buyer and checks the result from two other sides: a separate HTTP
// session of the buyer reads what was stored, and the seller peer follows the live offers. The
// slots share one window and one backend and run in declared order. The first saves an order under
// the name "Fence rework", which the download slot looks for later, so it cannot be dropped or
// moved behind that one.
class TestOrderEditFlow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        WholeAppWindow app;
        // The helper returns an empty string on success and otherwise the reason, which becomes
        // the failure text. signInToHome below works the same way.
        const QString started =
            startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1366, 800));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        m_window = std::move(app.window);
        m_root = app.root;
        const QString signedIn = signInToHome(m_window.get(), m_root, kDemoBuyer, kDemoPassword, kSlowStepMs);
        QVERIFY2(signedIn.isEmpty(), qPrintable(signedIn));
        // The signed-in shell fills the screen, which offscreen is 800 wide: at
        // that width the header form's fields have no room. A laptop's width.
        m_window->resize(1366, 800);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->width(), 1366, kSlowStepMs);
        // The current dialog host is kept so that cleanup can put it back. The replacement notes
        // the messages it is shown and replies with its answer flag, which the leave check turns
        // to "no" for a moment.
        m_previousHost = appDialogHost();
        m_dialogs = std::make_shared<AgreeingDialogs>();
        setAppDialogHost(m_dialogs);

        // The seller follows the tenant's offers.
        m_seller.http = std::make_unique<BackendHttpPeer>(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(m_seller.http->signIn(kDemoSeller, kDemoPassword));
        // The full list is read once, because the topic then brings changes and not the list
        // itself.
        const auto [status, list] = m_seller.http->get(QStringLiteral("orders/seller/available"));
        QCOMPARE(status, 200);
        QVERIFY(list.is_array());
        for (const Json& row : list)
            m_seller.offers.push_back(SellerOrder::fromJson(row));
        RealtimeClientOptions options;
        options.endpoint = realtimeEndpointFor(m_backend->baseUrl());
        options.apiKey = m_backend->publishableKey();
        // The callbacks keep this raw pointer. It stays valid because the peer is a member of the
        // test object, and cleanup ends the channel and the client before that object goes.
        SellerOffersPeer* peer = &m_seller;
        // The token is supplied through a function and not as a fixed string, so the client gets
        // the one the HTTP peer holds at the moment it asks.
        m_seller.realtime = std::make_unique<RealtimeClient>(options, Scheduler::system(),
                                                             [peer] { return peer->http->token(); });
        m_seller.channel = m_seller.realtime->channel(QStringLiteral("po-claims:ferrolyn"), true);
        for (const QString& event : {QStringLiteral("newPoAdded"), QStringLiteral("poCancel"),
                                     QStringLiteral("updatePurchaseOrderInfo")})
            m_seller.channel->onBroadcast(event, [peer, event](const Json& message) {
                peer->events << event;
                // An empty result means that the event leaves the list as it is, so the offers are
                // replaced only when a new list comes back.
                if (auto next = applySellerOrderEvent(peer->offers, SellerOrderTopic::tenant, event, message))
                    peer->offers = std::move(*next);
            });
        // The handlers are registered before subscribing, so no event can arrive without one. The
        // slots start only after the subscription is confirmed, since the first edit relies on
        // seeing its order drop out live.
        m_seller.channel->subscribe([peer](RealtimeSubscribeStatus s, std::optional<RealtimeError>) { peer->status = s; });
        QTRY_VERIFY_WITH_TIMEOUT(m_seller.status.has_value(), kSlowStepMs);
        QCOMPARE(*m_seller.status, RealtimeSubscribeStatus::subscribed);
    }

    void cleanupTestCase()
    {
        // The earlier dialog host returns first. Then the channel, its client and the window are
        // closed while the backend still runs, with a pause for deferred work before the process
        // is stopped.
        setAppDialogHost(m_previousHost);
        m_seller.channel.reset();
        m_seller.realtime.reset();
        m_window.reset();
        QTest::qWait(300);
        m_backend.reset();
    }

    // Goes through one edit from opening to saving, then compares the stored order, the buyer's
    // own view and the seller's offer with the values kept along the way. Its snapshots are taken
    // before the save, because the working state belongs to the edit.
    void anUnclaimedOrderIsEditedThroughTheScreens()
    {
        OrderManagementScreen* screen = openOrderManagement();
        QVERIFY(screen);
        auto& detail = container().read(orderManagementSelectedOrderDetailProvider);
        // This shared pointer keeps the order as it was before the edit. The provider replaces its
        // detail later, so the old values remain available for comparison.
        const std::shared_ptr<const OrderManagementSelectedOrderDetail> order = selectFirst(screen, editableUnclaimed);
        QVERIFY2(order, "no unclaimed open order among the seeded ones");
        const QString po = order->buyerPoNumber;
        // The seller must have the order first; otherwise its absence after pressing Edit would
        // prove nothing.
        QTRY_VERIFY_WITH_TIMEOUT(m_seller.offer(po), kSlowStepMs);
        const CreatePoLine first = order->createPoLines.front();
        // The new quantity stays on the line's order increment: 20 with an increment of 5 becomes
        // 25. A missing or zero increment counts as 1, giving 21.
        const double increment = first.orderIncrement().value_or(1);
        const double newQty = *first.quantity + (increment > 0 ? increment : 1);

        OrderMainPanel* panel = screen->view()->mainPanel();
        QTRY_VERIFY_WITH_TIMEOUT(panel->detailPane() && panel->detailPane()->inputs().poName == order->buyerInternalPo,
                                 kSlowStepMs);
        auto* edit = panel->detailPane()->findChild<OrderPillButton*>(QStringLiteral("orderMenu.edit"));
        QVERIFY(edit && edit->isActive());
        const int asked = m_dialogs->messages.size();
        clickWidget(edit);
        QTRY_VERIFY_WITH_TIMEOUT(panel->detailPane() && panel->detailPane()->inputs().isEditMode, kSlowStepMs);
        // Pressing Edit asks at least one question. It is answered "yes" by the test dialogs, and
        // the grown message count shows that it was really asked.
        QVERIFY(m_dialogs->messages.size() > asked);
        // Held from the sellers while it is edited: their list drops it live.
        QTRY_VERIFY_WITH_TIMEOUT(!m_seller.offer(po), kSlowStepMs);
        // The cast holds because the app is signed in as the buyer, whose main panel is this type.
        OrderEditController* controller = static_cast<BuyerMainPanel*>(panel)->editController();
        QVERIFY(controller);

        // PO name, typed.
        clickWidget(editForm(panel)->poNameField());
        QTRY_VERIFY_WITH_TIMEOUT(focusIs(QStringLiteral("OrderDetailsEditMode/PoName")), kSlowStepMs);
        // Selecting the whole text first makes the typing replace the old name instead of adding
        // to it; Tab then leaves the field, and the controller is expected to hold the new name.
        keyIntoFocus(Qt::Key_A, Qt::ControlModifier);
        typeIntoFocus(QStringLiteral("Fence rework"));
        keyIntoFocus(Qt::Key_Tab);
        QTRY_COMPARE_WITH_TIMEOUT(controller->workingInternalPo(), QStringLiteral("Fence rework"), kSlowStepMs);

        // A delivery day picked in the calendar.
        DatePicker* picker = editForm(panel)->datePicker();
        QVERIFY(picker);
        // The allowed days are loaded separately. Opening the calendar before they arrive could
        // leave no day to pick.
        QTRY_VERIFY_WITH_TIMEOUT(picker->inputs().allowedDates && !picker->inputs().allowedDates->isEmpty(), kSlowStepMs);
        clickWidget(picker);
        QTRY_VERIFY_WITH_TIMEOUT(picker->isMenuOpen() && picker->menu() && picker->menu()->isVisible(), kSlowStepMs);
        std::optional<QDate> day;
        const QDate before = order->deliveryDate ? order->deliveryDate->date() : QDate();
        // Takes the first pickable day that differs from the current one, so that the change can
        // be seen afterwards. An order without a date gives a null date here, which equals no day
        // in the grid.
        for (const QDate& d : picker->gridDays())
            if (!day && picker->isPickable(d) && d != before)
                day = d;
        QVERIFY2(day, "the calendar offers no other delivery day");
        QTest::mouseClick(picker->menu(), Qt::LeftButton, {}, picker->menu()->cellRect(*day).center());
        QTRY_VERIFY_WITH_TIMEOUT(controller->workingDeliveryDate() && controller->workingDeliveryDate()->date() == *day,
                                 kSlowStepMs);

        // Address 1 narrows the saved addresses; one is picked from the list.
        clickWidget(editForm(panel)->addressBlock()->field(OrderAddressField::address1));
        QTRY_VERIFY_WITH_TIMEOUT(focusIs(QStringLiteral("OrderDetailsEditMode/Address1")), kSlowStepMs);
        keyIntoFocus(Qt::Key_A, Qt::ControlModifier);
        typeIntoFocus(QStringLiteral("foundry"));
        OrderAddressBlock* block = nullptr;
        // Exactly one saved address has to match the typed word, so that front() is sure to be the
        // one meant. The block is fetched on each retry because the form may have been rebuilt.
        QTRY_VERIFY_WITH_TIMEOUT((block = editForm(panel)->addressBlock()) && block->autocompleteOpen() &&
                                     block->autocompleteMatches().size() == 1,
                                 kSlowStepMs);
        // Copied before the click, since choosing a row may close the list that holds it. The copy
        // is later compared with the form, the stored order and the seller's offer.
        const AddressSavedOption saved = block->autocompleteMatches().front();
        QWidget* row = nullptr;
        // The rows are found by accessible name, which begins with the first address line; hidden
        // ones are passed over because a click needs a visible target.
        for (QWidget* w : block->autocompletePanel()->findChildren<QWidget*>())
            if (w->isVisible() && w->accessibleName().startsWith(saved.value.address1))
                row = w;
        QVERIFY(row);
        clickWidget(row);
        QTRY_COMPARE_WITH_TIMEOUT(controller->addressInUse().line1, saved.value.address1, kSlowStepMs);
        QCOMPARE(controller->addressInUse().zip, saved.value.zip);
        QCOMPARE(controller->addressInUse().stateCode, saved.value.state.value_or(QString()));
        QTRY_COMPARE_WITH_TIMEOUT(editForm(panel)->addressBlock()->field(OrderAddressField::city)->text(), saved.value.city,
                                  kSlowStepMs);

        // Leaving the address fields ends the visit: the pick is one undo step.
        const int steps = controller->undoDepth();
        clickWidget(editForm(panel)->poNameField());
        QTRY_COMPARE_WITH_TIMEOUT(controller->undoDepth(), steps + 1, kSlowStepMs);

        // A ZIP the state does not know is refused.
        clickWidget(editForm(panel)->addressBlock()->field(OrderAddressField::zip));
        QTRY_VERIFY_WITH_TIMEOUT(focusIs(QStringLiteral("OrderDetailsEditMode/Zip")), kSlowStepMs);
        keyIntoFocus(Qt::Key_A, Qt::ControlModifier);
        // This ZIP does not belong to the state of the picked address. The error has to reach both
        // the controller and the field, and it blocks the request button until it is gone.
        typeIntoFocus(QStringLiteral("10001"));
        keyIntoFocus(Qt::Key_Tab);
        QTRY_COMPARE_WITH_TIMEOUT(controller->zipError(),
                                  std::optional<QString>(QStringLiteral("The State and Zipcode do not match.")), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(editForm(panel)->addressBlock()->fieldInError(OrderAddressField::zip), kSlowStepMs);
        QVERIFY(!controller->canRequestChanges());

        // Undo takes back that visit, the ZIP: the picked address, name and day stay.
        auto* undo = panel->detailPane()->findChild<QWidget*>(QStringLiteral("orderEditMenu.undo"));
        clickWidget(undo);
        // Both the value and its error must disappear. Leaving the error behind would keep the
        // request blocked although the ZIP is right again.
        QTRY_COMPARE_WITH_TIMEOUT(controller->addressInUse().zip, saved.value.zip, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(!controller->zipError(), kSlowStepMs);
        QCOMPARE(controller->addressInUse().line1, saved.value.address1);
        QCOMPARE(controller->workingInternalPo(), QStringLiteral("Fence rework"));
        QCOMPARE(controller->workingDeliveryDate()->date(), *day);
        QTRY_COMPARE_WITH_TIMEOUT(editForm(panel)->addressBlock()->field(OrderAddressField::zip)->text(), saved.value.zip,
                                  kSlowStepMs);

        // A new quantity is repriced and the order's charges follow.
        const std::optional<double> extBefore =
            controller->currentLine(first.lineNumber) ? controller->currentLine(first.lineNumber)->extendedPrice
                                                      : std::nullopt;
        // The old amount is needed for the comparison after repricing; without it "greater than
        // before" would have no meaning.
        QVERIFY(extBefore);
        LineItemsTable* table = panel->detailPane()->linesTable();
        QVERIFY(table);
        // Puts the focus into the quantity cell of the first row, which is the first line of the
        // order, so the keys that follow go to that cell.
        QVERIFY(table->focusStop(0, PoRowStop::quantity));
        QWidget* field = QApplication::focusWidget();
        QVERIFY(field);
        keyIntoFocus(Qt::Key_A, Qt::ControlModifier);
        typeIntoFocus(QString::number(newQty));
        keyIntoFocus(Qt::Key_Tab);
        QTRY_COMPARE_WITH_TIMEOUT(controller->currentLine(first.lineNumber)->quantity, std::optional<double>(newQty),
                                  kSlowStepMs);
        // The quantity changes in the working state first and the price follows later, so the two
        // are awaited one after the other.
        QTRY_VERIFY_WITH_TIMEOUT(controller->currentLine(first.lineNumber)->extendedPrice.value_or(0) > *extBefore, kSlowStepMs);
        // Tax on the repriced material total.
        QTRY_VERIFY_WITH_TIMEOUT(controller->editState().salesTax.value_or(0) > 0, kSlowStepMs);
        OrderManagementLedger* ledger = screen->view()->buyerLedger();
        QVERIFY(ledger);
        QTRY_COMPARE_WITH_TIMEOUT(ledger->inputs().materialTotal, controller->currentMaterialTotal(), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(ledger->inputs().salesTax, *controller->editState().salesTax, kSlowStepMs);
        // Every charge is in the ledger's rows (a net-terms fee, a deposit), so its total is
        // what the save stores; the lines not changed keep their amounts in the same bracket.
        QTRY_VERIFY_WITH_TIMEOUT(!controller->editState().processingFees ||
                                     ledger->inputs().processingFees == *controller->editState().processingFees,
                                 kSlowStepMs);
        // The total is kept as displayed text and compared that way with the stored one, because
        // two sums of doubles can differ in their last digits while showing the same amount. The
        // rows collected next serve only the failure message.
        const QString editTotal = formatOrderCostDetailsAmount(orderCostDetailsTotal(ledger->costDetails()->inputs()));
        QStringList editRows;
        for (const OrderCostRow& row : orderCostDetailsRows(ledger->costDetails()->inputs()))
            editRows << row.label + QLatin1Char(' ') + row.amount;
        // Working amounts by line number, kept from before the save for comparison with the stored
        // lines. The size check after it fails if a line was lost or if two shared a number, as
        // the later one would overwrite the earlier.
        QMap<int, double> workingAmounts;
        for (const CreatePoLine& line : controller->currentLinesForPricing())
            workingAmounts.insert(line.lineNumber, line.extendedPrice.value_or(0));
        QCOMPARE(workingAmounts.size(), int(order->createPoLines.size()));
        saveWindowShots(m_window.get(), QStringLiteral("om_edit_unclaimed_in_progress"));

        // Leaving order management now asks first; "no" keeps the order in edit mode.
        m_dialogs->answer = false;
        const int beforeLeave = m_dialogs->messages.size();
        router().go(QStringLiteral("/home"));
        QTRY_VERIFY_WITH_TIMEOUT(m_dialogs->messages.size() > beforeLeave, kSlowStepMs);
        QCOMPARE(m_dialogs->messages.last(), kLeaveEditMessage);
        // The refusal is given time to take effect. Checking the route at once could pass although
        // a late navigation still follows.
        QTest::qWait(200);
        QCOMPARE(router().location(), QStringLiteral("/order-management"));
        QVERIFY(panel->detailPane() && panel->detailPane()->inputs().isEditMode);
        // Back to "yes" before the save, since later questions are answered by the same object.
        m_dialogs->answer = true;

        // An unclaimed order is saved at once: no compare dialog.
        OrderPillButton* request = nullptr;
        // The button is looked up within the retry and must be active, which it can be again
        // because the undo removed the ZIP error.
        QTRY_VERIFY_WITH_TIMEOUT(
            (request = panel->detailPane()->findChild<OrderPillButton*>(QStringLiteral("orderEditMenu.requestChanges"))) &&
                request->isActive(),
            kSlowStepMs);
        clickWidget(request);
        QVERIFY(!openOrderModal<CancelLineWhenUnclaimedDialog>());
        QTRY_VERIFY_WITH_TIMEOUT(panel->detailPane() && !panel->detailPane()->inputs().isEditMode, kSlowStepMs);

        // The backend has every change.
        const auto [status, stored] = buyerPeer().get(QStringLiteral("buyer/orders/") + order->id);
        QCOMPARE(status, 200);
        QCOMPARE(textOf(stored, "buyer_internal_po"), QStringLiteral("Fence rework"));
        // The first ten characters are the date part; a stored time after it does not matter to
        // the comparison.
        QCOMPARE(textOf(stored, "delivery_date").left(10), day->toString(Qt::ISODate));
        const Json shipping = stored.value("shipping_details", Json::object());
        QCOMPARE(textOf(shipping, "line1"), saved.value.address1);
        QCOMPARE(textOf(shipping, "city"), saved.value.city);
        QCOMPARE(textOf(shipping, "zip"), saved.value.zip);
        // Stays false if no stored line has the number, so a missing line fails in the same way as
        // a wrong quantity.
        bool qtySaved = false;
        for (const Json& line : stored.value("cart_items", Json::array()))
            if (line.value("po_line", 0) == first.lineNumber)
                qtySaved = line.value("qty", 0.0) == newQty;
        QVERIFY(qtySaved);
        // The two fallbacks differ on purpose, 0 and -1: if neither side has a bracket they do not
        // count as equal, and the check on unchanged lines is left out.
        const bool sameBracket = stored.value("current_volume_bracket", 0) == order->currentVolumeBracket.value_or(-1);
        QStringList differing;
        for (const Json& line : stored.value("cart_items", Json::array())) {
            const int n = line.value("po_line", 0);
            if (formatOrderCostDetailsAmount(line.value("buyer_line_total", 0.0)) !=
                formatOrderCostDetailsAmount(workingAmounts.value(n)))
                differing << QStringLiteral("line %1 stored %2 (%3 %4 at %5 %6), shown %7")
                                 .arg(n)
                                 .arg(line.value("buyer_line_total", 0.0))
                                 .arg(textOf(line, "qty"), textOf(line, "qty_unit"), textOf(line, "buyer_price_per_unit"),
                                      textOf(line, "price_unit"))
                                 .arg(workingAmounts.value(n));
            // Lines that were not edited must keep their amounts as long as the order stays in its
            // volume bracket. If the larger quantity moved it to another one, their prices may
            // change too, so this part is skipped. Differences are collected so that one run names
            // them all.
            if (n != first.lineNumber && sameBracket)
                for (const CreatePoLine& own : order->createPoLines)
                    if (own.lineNumber == n && workingAmounts.value(n) != own.extendedPrice.value_or(0))
                        differing << QStringLiteral("line %1 repriced from %2 to %3")
                                         .arg(n)
                                         .arg(own.extendedPrice.value_or(0))
                                         .arg(workingAmounts.value(n));
        }
        QVERIFY2(differing.isEmpty(), qPrintable(differing.join("; ")));
        QVERIFY2(formatOrderCostDetailsAmount(stored.value("total_purchase", 0.0)) == editTotal,
                 qPrintable(editRows.join(", ") + QStringLiteral(" = ") + editTotal + QStringLiteral("; stored ") +
                            QString::fromStdString(Json{{"m", stored["buyer_po_price"]}, {"t", stored["sales_tax"]},
                                                        {"f", stored["processing_fees"]}, {"d", stored["deposit"]},
                                                        {"r", stored["restocking_fee"]}, {"p", stored["total_purchase"]},
                                                        {"pay", stored["payment_method"]}}
                                                       .dump())));
        // The app has to reload the order after the save; until the new name appears its detail
        // may still be the old one.
        QTRY_VERIFY_WITH_TIMEOUT(detail.state().detail.value && detail.state().detail.value->buyerInternalPo ==
                                                                     QStringLiteral("Fence rework"),
                                 kSlowStepMs);
        QCOMPARE(panel->detailPane()->inputs().buyerLines.lines.front().quantity, std::optional<double>(newQty));

        // The sellers see it offered again, as saved.
        QTRY_VERIFY_WITH_TIMEOUT(m_seller.offer(po) && m_seller.offer(po)->buyerInternalPo ==
                                                           std::optional<QString>(QStringLiteral("Fence rework")),
                                 kSlowStepMs);
        // No wait follows before the last use of this pointer, so no event can replace the list it
        // points into.
        const SellerOrder* offered = m_seller.offer(po);
        QCOMPARE(offered->zip, saved.value.zip);
        QCOMPARE(offered->city, saved.value.city);
        QCOMPARE(offered->deliveryDate.date(), *day);
        bool offeredQty = false;
        for (const SellerOrderLine& line : offered->items)
            if (line.poLine == first.lineNumber)
                offeredQty = line.qty == newQty;
        QVERIFY(offeredQty);
    }

    // Cuts a claimed order down, declines once in the compare dialog and then proceeds. The edit
    // is not typed again in between, so the second press also shows that going back kept it.
    void aClaimedOrderFallingABracketShowsTheCompareDialog()
    {
        OrderManagementScreen* screen = openOrderManagement();
        QVERIFY(screen);
        const std::shared_ptr<const OrderManagementSelectedOrderDetail> order =
            selectFirst(screen, claimedWithoutDisputes);
        QVERIFY2(order, "no claimed order without disputes above the first bracket among the seeded ones");
        OrderMainPanel* panel = screen->view()->mainPanel();
        QTRY_VERIFY_WITH_TIMEOUT(panel->detailPane() && panel->detailPane()->inputs().poName == order->buyerInternalPo,
                                 kSlowStepMs);
        auto* edit = panel->detailPane()->findChild<OrderPillButton*>(QStringLiteral("orderMenu.edit"));
        QVERIFY(edit && edit->isActive());
        clickWidget(edit);
        QTRY_VERIFY_WITH_TIMEOUT(panel->detailPane() && panel->detailPane()->inputs().isEditMode, kSlowStepMs);
        OrderEditController* controller = static_cast<BuyerMainPanel*>(panel)->editController();

        // Every line down to one piece.
        std::vector<int> cut;
        // The index runs over the order's full list because it doubles as the table row. With
        // three lines where the second is skipped, the third is still row 2.
        for (std::size_t i = 0; i < order->createPoLines.size(); ++i) {
            const CreatePoLine& line = order->createPoLines[i];
            // A line already at one piece or less cannot be cut, and one without a product has no
            // price to compare.
            if (!line.product || !line.quantity || *line.quantity <= 1)
                continue;
            LineItemsTable* table = panel->detailPane()->linesTable();
            QVERIFY(table->focusStop(int(i), PoRowStop::quantity));
            QWidget* field = QApplication::focusWidget();
            QVERIFY(field);
            keyIntoFocus(Qt::Key_A, Qt::ControlModifier);
            typeIntoFocus(QStringLiteral("1"));
            keyIntoFocus(Qt::Key_Tab);
            const int n = line.lineNumber;
            QTRY_VERIFY_WITH_TIMEOUT(controller->currentLine(n) && controller->currentLine(n)->quantity == 1.0, kSlowStepMs);
            // Remembers the lines really changed, for the dialog rows and for the number of
            // requests expected in the end.
            cut.push_back(n);
        }
        QVERIFY(!cut.empty());
        // The compare dialog depends on this drop. Testing it here gives a clear reason if the
        // seeded order stays in its bracket, where otherwise the wait for the dialog would time
        // out.
        QVERIFY2(controller->isClaimedGearLowerAfterEdits(), "the cut keeps the order in its bracket");

        // Used for both presses. It finds the button anew each time, as the menu may have been
        // rebuilt after the dialog closed.
        auto pressRequest = [&] {
            OrderPillButton* request = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT(
                (request = panel->detailPane()->findChild<OrderPillButton*>(QStringLiteral("orderEditMenu.requestChanges"))) &&
                    request->isActive(),
                kSlowStepMs);
            clickWidget(request);
        };
        // TAKE ME BACK sends nothing and keeps the edit.
        pressRequest();
        CancelLineWhenUnclaimedDialog* compare = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((compare = openOrderModal<CancelLineWhenUnclaimedDialog>()) != nullptr, kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("om_edit_claimed_compare"));
        // Every cut line is priced at one piece: its amount falls, and so does the total.
        const CancelLineWhenUnclaimedInputs& shown = compare->inputs();
        for (const int n : cut) {
            auto row = std::find_if(shown.lines.begin(), shown.lines.end(),
                                    [n](const CancelLineWhenUnclaimedLine& l) { return l.lineNumber == n; });
            QVERIFY(row != shown.lines.end());
            // The difference is display text; a leading minus and space mark an amount that fell.
            QVERIFY2(row->variance.startsWith(QStringLiteral("- ")),
                     qPrintable(QStringLiteral("line %1: %2").arg(n).arg(row->variance)));
        }
        QVERIFY2(shown.currentTotal != shown.repriceTotal, qPrintable(shown.repriceTotal));
        clickWidget(compare->backButton());
        QTRY_VERIFY_WITH_TIMEOUT(!openOrderModal<CancelLineWhenUnclaimedDialog>(), kSlowStepMs);
        // Leaves time for a request sent by mistake to reach the backend before the counters are
        // read.
        QTest::qWait(300);
        QVERIFY(panel->detailPane()->inputs().isEditMode);
        // Counts the lines whose newest counter entry is a pending one by the buyer for one piece.
        // Just the last entry of a trail is looked at, and lines without a trail do not count. The
        // order is read from the backend on each call, so the function can be polled.
        auto lineCounters = [&] {
            const Json stored = buyerPeer().get(QStringLiteral("buyer/orders/") + order->id).second;
            int open = 0;
            for (const Json& line : stored.value("cart_items", Json::array())) {
                const Json trail = line.value("line_dispute_counter", Json());
                if (trail.is_array() && !trail.empty() && textOf(trail.back(), "created_by") == QLatin1String("BUYER") &&
                    textOf(trail.back(), "counter_status") == QLatin1String("PENDING") &&
                    trail.back().value("qty", 0.0) == 1.0)
                    ++open;
            }
            return open;
        };
        QCOMPARE(lineCounters(), 0);

        // PROCEED asks the seller for the new quantities.
        pressRequest();
        QTRY_VERIFY_WITH_TIMEOUT((compare = openOrderModal<CancelLineWhenUnclaimedDialog>()) != nullptr, kSlowStepMs);
        clickWidget(compare->proceedButton());
        QTRY_VERIFY_WITH_TIMEOUT(panel->detailPane() && !panel->detailPane()->inputs().isEditMode, kSlowStepMs);
        // One request is expected for each cut line: three lines cut must give three pending
        // counters, and two would mean that one was lost.
        QTRY_COMPARE_WITH_TIMEOUT(lineCounters(), int(cut.size()), kSlowStepMs);
    }

    // The Download menu offers the documents the order has: the confirmation
    // written when the edit was saved, no invoice yet. The confirmation is
    // saved where the save dialog says, and it is a PDF.
    void theSavedOrdersConfirmationIsDownloaded()
    {
        OrderManagementScreen* screen = openOrderManagement();
        QVERIFY(screen);
        // Finds the order by the name the first slot gave it; without that save there is no
        // confirmation to download.
        const auto edited = selectFirst(screen, [](const OrderManagementSelectedOrderDetail& d) {
            return d.buyerInternalPo == QLatin1String("Fence rework");
        });
        QVERIFY2(edited, "the order saved by the edit step is not listed");
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QString savedTo;
        // The callback holds references to the local folder and path, so it must be removed before
        // they go. The guard below is declared after them and therefore runs first, also when a
        // check returns early.
        FileDownloadService::setSaveDialog([&dir, &savedTo](const QString& suggested) -> std::optional<QString> {
            savedTo = dir.filePath(suggested);
            return savedTo;
        });
        const auto restore = qScopeGuard([] { FileDownloadService::setSaveDialog({}); });

        OrderMainPanel* panel = screen->view()->mainPanel();
        OrderManagementMenuReadOnly* menu = nullptr;
        // The cast gives null while the pane has a different menu, so the wait ends only when the
        // read-only one is in place.
        QTRY_VERIFY_WITH_TIMEOUT(panel->detailPane() && panel->detailPane()->inputs().poName == edited->buyerInternalPo &&
                                     (menu = qobject_cast<OrderManagementMenuReadOnly*>(panel->detailPane()->menu())),
                                 kSlowStepMs);
        clickWidget(menu->downloadButton());
        QTRY_VERIFY_WITH_TIMEOUT(menu->downloadOpen() && menu->downloadButton()->menu(), kSlowStepMs);
        QMap<QString, bool> offered;
        OrderExportOption* confirmation = nullptr;
        for (OrderExportOption* row : menu->downloadButton()->menu()->rows()) {
            offered.insert(row->option().label, row->option().enabled);
            if (row->option().label == QLatin1String("Order Confirmation"))
                confirmation = row;
        }
        QCOMPARE(offered.value(QStringLiteral("Order Confirmation")), true);
        // The presence of the entry is tested separately, because value() returns false for a
        // missing key as well and the next comparison alone would accept a menu without an invoice
        // row.
        QVERIFY(offered.contains(QStringLiteral("Invoice")));
        QCOMPARE(offered.value(QStringLiteral("Invoice")), false);
        QVERIFY(confirmation);
        clickWidget(confirmation);
        // The path is set when the dialog is asked, the content follows later; so the size is
        // awaited too before the file is opened.
        QTRY_VERIFY_WITH_TIMEOUT(!savedTo.isEmpty() && QFileInfo(savedTo).size() > 0, kSlowStepMs);
        QFile file(savedTo);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.read(5) == QByteArrayLiteral("%PDF-"));
        // A base name only, in the chosen folder.
        QCOMPARE(QFileInfo(savedTo).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    }

    // The list's date groups over the seeded orders, turned around by the
    // sort pill's "oldest" entry and back by "newest".
    void theListIsGroupedAndSorted()
    {
        OrderManagementScreen* screen = openOrderManagement();
        QVERIFY(screen);
        OrderManagementOrderList* list = screen->view()->orderList();
        const QStringList newest = list->groupLabels();
        // Several groups are needed: a single one reads the same in both directions, and turning
        // it around would show nothing.
        QVERIFY2(newest.size() >= 3, qPrintable(newest.join(QStringLiteral(", "))));
        QCOMPARE(newest.front(), QStringLiteral("TODAY"));
        // Opens the sort pill and presses one row of its menu. Row 0 is newest first and row 1
        // oldest first, as the two calls below confirm.
        auto pick = [&](int row) {
            SortPillDropdown* pill = list->sortPill();
            QVERIFY(pill);
            clickWidget(pill);
            QTRY_VERIFY_WITH_TIMEOUT(pill->menu() && pill->menu()->isVisible(), kSlowStepMs);
            QTest::mouseClick(pill->menu(), Qt::LeftButton, {}, pill->menu()->rowRect(row).center());
        };
        pick(1);
        QTRY_COMPARE_WITH_TIMEOUT(list->sort(), OrderListSort::oldestToNewest, kSlowStepMs);
        // The labels taken at the start, turned around, are the expected result. This compares the
        // order of the groups, not that of the entries within them.
        QStringList reversed = newest;
        std::reverse(reversed.begin(), reversed.end());
        QTRY_COMPARE_WITH_TIMEOUT(list->groupLabels(), reversed, kSlowStepMs);
        // Going back must give exactly the first list, which shows that sorting changes the order
        // and loses no group.
        pick(0);
        QTRY_COMPARE_WITH_TIMEOUT(list->sort(), OrderListSort::newestToOldest, kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(list->groupLabels(), newest, kSlowStepMs);
    }

private:
    ProviderContainer& container() const { return m_root->container(); }
    AppRouter& router() const { return container().read(appRouterProvider); }

    // Created at the first use and kept for later reads. A failed sign-in gives just a warning,
    // because the check macros return without a value and cannot be used in a function that
    // returns a reference.
    BackendHttpPeer& buyerPeer()
    {
        if (!m_buyerHttp) {
            m_buyerHttp = std::make_unique<BackendHttpPeer>(m_backend->baseUrl(), m_backend->publishableKey());
            if (!m_buyerHttp->signIn(kDemoBuyer, kDemoPassword))
                qWarning("the buyer's HTTP sign-in failed");
        }
        return *m_buyerHttp;
    }

    // Fetched anew for each step, as the form can be rebuilt while editing. It is null when there
    // is no detail pane or no form in it, which is the case outside edit mode.
    static OrderDetailsEditMode* editForm(OrderMainPanel* panel)
    {
        return panel->detailPane() ? panel->detailPane()->findChild<OrderDetailsEditMode*>() : nullptr;
    }

    // Used at the start of each slot. Returns the visible screen with at least one order listed,
    // or null after a timeout, which callers check.
    OrderManagementScreen* openOrderManagement()
    {
        // The sign-in's notice is modal until closed with its cross.
        QWidget* close = nullptr;
        for (QWidget* w : m_root->window()->findChildren<QWidget*>(QStringLiteral("toastClose")))
            if (w->isVisible())
                close = w;
        if (close) {
            clickAt(close->window(), close->mapTo(close->window(), close->rect().center()));
            // The notice must be gone from the state before the route changes; while it is up it
            // would take the clicks meant for the page.
            if (!QTest::qWaitFor([&] { return !container().read(notificationToastQueueProvider).state().has_value(); },
                                 kSlowStepMs))
                return nullptr;
        }
        router().go(QStringLiteral("/order-management"));
        OrderManagementScreen* screen = nullptr;
        // An empty list counts as not ready, because selectFirst goes through the shown ids and
        // would find nothing to try.
        if (!QTest::qWaitFor([&] { return (screen = m_root->findChild<OrderManagementScreen*>()) && screen->isVisible() &&
                                          !screen->view()->orderList()->shownIds().empty(); },
                             kSlowStepMs))
            return nullptr;
        return screen;
    }

    // Selects the shown orders one by one until `fits` holds for one.
    std::shared_ptr<const OrderManagementSelectedOrderDetail>
    selectFirst(OrderManagementScreen* screen, const std::function<bool(const OrderManagementSelectedOrderDetail&)>& fits)
    {
        // Works through the app's own selection, so the order found stays selected and its detail
        // is what the panel shows next. Null means either that no order fitted or that a detail
        // did not load in time.
        auto& selection = container().read(selectedOrderManagementIdProvider);
        auto& detail = container().read(orderManagementSelectedOrderDetailProvider);
        for (const QString& id : screen->view()->orderList()->shownIds()) {
            selection.select(id);
            // The detail arrives after the selection. Comparing the id keeps the test function
            // from judging the previous order's detail.
            if (!QTest::qWaitFor([&] { return detail.state().detail.value && detail.state().detail.value->id == id; },
                                 kSlowStepMs))
                return nullptr;
            if (fits(*detail.state().detail.value))
                return detail.state().detail.value;
        }
        return nullptr;
    }

    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
    std::shared_ptr<AppDialogHost> m_previousHost;
    std::shared_ptr<AgreeingDialogs> m_dialogs;
    SellerOffersPeer m_seller;
    std::unique_ptr<BackendHttpPeer> m_buyerHttp;
};

FERROLYN_TEST_MAIN(TestOrderEditFlow)
#include "tst_order_edit_flow.moc"
