// Both sides of an order against the real local backend. The app, signed in
// as the demo buyer, places an order through the purchasing screen's PLACE
// ORDER, lands on it with the confirmation card and rates it; an e-mail link
// to another order opens that order; the buyer steps through the items
// waiting for it and filters a disputed order's lines; in edit mode on a
// claimed order it cancels a line through the line's tick and the cancel
// question, raises the other lines and presses Request Changes. Then, signed
// in as the demo seller, the app shows the new order in its offers, and answers the
// buyer's delivery-date request on its trail (staged, then sent with the
// ledger's SUBMIT); the buyer (a second client over HTTP) reads the answer
// back. A second date request reaches the seller live and is rejected; a
// third is countered with a day picked in the trail's calendar. The buyer
// then asks to cancel the order: the seller's screen shows the request live,
// the seller accepts with a restocking fee; the buyer counters the fee and
// the seller's card and ledger follow live again. The seller stages three
// answers to the buyer's line requests (a restocking fee for the cancelled
// line, an accepted and a rejected quantity) and sends them with one SUBMIT.
// Last the seller cancels a claimed order, which goes back to the buyer
// unclaimed. Screenshots at 1366 and 1920.

#include "wiring/app.h"
#include "wiring/app_startup.h"
#include "core/navigation/deep_link_listener.h"
#include "core/network/network_seams.h"
#include "core/router/router_providers.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/purchase_order/checkout/checkout_rules.h"
#include "features/purchase_order/checkout/payment_methods.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/header/po_header_form_state.h"
#include "features/seller_orders/seller_orders_notifier.h"
#include "core/theme/app_theme.h"
#include "features/order_management/models/order_header_dispute.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/order_management/providers/order_management_list_items.h"
#include "features/order_management/providers/order_management_rows.h"
#include "features/order_management/providers/order_management_selection.h"
#include "features/order_management/providers/seller_dispute_staging.h"
#include "ui/desktop/order_detail/order_detail_parts.h"
#include "features/order_management/edit/order_edit_controller.h"
#include "ui/desktop/order_detail/cancel_line_dialog.h"
#include "ui/desktop/order_detail/order_dispute_cards.h"
#include "ui/desktop/order_detail/order_dispute_counter_trail.h"
#include "ui/desktop/order_detail/order_dispute_filter_dropdown.h"
#include "ui/desktop/order_detail/order_export_dropdown.h"
#include "ui/desktop/order_detail/order_menu_rules.h"
#include "ui/desktop/order_detail/order_menus.h"
#include "ui/desktop/order_detail/order_item_attention_nav.h"
#include "ui/desktop/order_detail/order_detail_pane.h"
#include "ui/desktop/line_items/dispute/dispute_line_tile.h"
#include "ui/desktop/line_items/dispute/dispute_parts.h"
#include "ui/desktop/line_items/line_cancel_checkbox.h"
#include "ui/desktop/line_items/create_po_line_row.h"
#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/line_items/read_only/order_preview.h"
#include "features/notifications/in_app_notifications.h"
#include "ui/desktop/order_detail/order_modal_layer.h"
#include "ui/desktop/order_detail/restocking_fee_dialog.h"
#include "ui/desktop/order_detail/restocking_fee_rules.h"
#include "ui/desktop/order_management/main_panel/order_main_panel.h"
#include "ui/desktop/order_management/order_confirmed/buyer_order_confirmed_dialog.h"
#include "ui/desktop/order_management/order_confirmed/order_confirmed_parts.h"
#include "ui/desktop/order_management/order_ledger/order_management_ledger.h"
#include "ui/desktop/order_management/order_management_view.h"
#include "ui/desktop/order_summary/order_summary.h"
#include "ui/desktop/order_summary/order_summary_parts.h"
#include "ui/desktop/primitives/kit_line_edit.h"
#include "ui/desktop/purchasing/date_picker.h"
#include "ui/desktop/purchasing/order_screen.h"

#include "support/app_widgets.h"
#include "support/async_test.h"
#include "support/backend_http_peer.h"
#include "support/demo_sign_ins.h"
#include "support/dev_backend_process.h"
#include "support/dialog_answers.h"
#include "support/flow_waits.h"
#include "support/log_capture.h"
#include "support/purchasing_drive.h"
#include "support/reply_fields.h"
#include "support/whole_app_window.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// The buyer as a plain HTTP client of the backend's functions.
class BuyerPeer {
public:
    BuyerPeer(QUrl base, QString key) : m_http(std::move(base), std::move(key)) {}
    bool signIn() { return m_http.signIn(kDemoBuyer, kDemoPassword); }
    Json get(const QString& path) { return m_http.get(path).second; }
    int post(const QString& path, const Json& body) { return m_http.post(path, body).first; }

private:
    BackendHttpPeer m_http;
};

void clickVisible(QWidget* w)
{
    QVERIFY(w && w->isVisible());
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
}

// Presses the control that `find` gives, looked up again before each press,
// until `done` holds: a rebuild of the pane between the look-up and the press
// replaces the control, and the press on the old one is lost.
bool pressUntil(const std::function<QWidget*()>& find, const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        if (done())
            return true;
        QWidget* w = find();
        if (w && w->isVisible() && w->isEnabled())
            QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
        if (QTest::qWaitFor(done, 1500))
            return true;
    }
    return done();
}

int rowOfLine(const LineItemsTable& table, int lineNumber)
{
    for (std::size_t i = 0; i < table.inputs().lines.size(); ++i)
        if (table.inputs().lines[i].lineNumber == lineNumber)
            return int(i);
    return -1;
}

// The last counter of each PO line's dispute trail in an order's detail row.
QMap<int, Json> lastLineCounters(const Json& detail)
{
    QMap<int, Json> out;
    for (const Json& line : detail.value("cart_items", Json::array())) {
        const Json trail = line.value("line_dispute_counter", Json());
        if (line.value("po_line", Json()).is_number_integer() && trail.is_array() && !trail.empty())
            out.insert(line["po_line"].get<int>(), trail.back());
    }
    return out;
}

// The last counter of an order-level trail in the buyer's detail row.
Json lastCounter(const Json& detail, const char* trail)
{
    const Json dispute = detail.value("order_level_dispute", Json());
    const Json counters = dispute.is_object() ? dispute.value(trail, Json()) : Json();
    return counters.is_array() && !counters.empty() ? counters.back() : Json();
}

} // namespace

class TstOrderTwoSidesLive : public QObject {
    Q_OBJECT
    std::unique_ptr<LogCapture> m_log; // made before the app, after the test runner's own handler
    std::unique_ptr<DevBackendProcess> m_backend;
    std::unique_ptr<BuyerPeer> m_buyer;
    std::unique_ptr<QWidget> m_window;
    RestartWidget* m_root = nullptr;
    QString m_orderId;
    QString m_buyerPo;

    QString m_placedPo;
    QString m_claimedId; // a claimed order without disputes, which the seller gives back
    QString m_lineCounteredId; // line 2 countered by the seller
    QString m_lineCounteredPo;
    QString m_feeCounteredId; // the seller proposed a restocking fee for the buyer's cancellation
    QString m_unclaimedId; // an unclaimed order the buyer cancels
    QString m_willCallId; // a claimed order: the buyer cancels a line and changes the others
    int m_canceledLine = 0;
    QList<int> m_changedLines;
    qsizetype m_sellerLogFrom = 0; // log lines before the seller's sign-in

    ProviderContainer& container() const { return m_root->container(); }
    OrderManagementOrderDetail* shownPane() const
    {
        OrderManagementView* view = visibleWidget<OrderManagementView>(QString());
        return view && view->mainPanel() ? view->mainPanel()->detailPane() : nullptr;
    }
    // The dispute tile of PO line `n` in the read-only lines on screen.
    DisputeLineTile* shownTile(int n) const
    {
        OrderManagementOrderDetail* pane = shownPane();
        return pane && pane->preview() ? pane->preview()->disputeTileFor(n) : nullptr;
    }
    QList<int> shownPreviewLines() const
    {
        QList<int> out;
        if (OrderManagementOrderDetail* pane = shownPane(); pane && pane->preview())
            for (const OrderPreviewLine& line : pane->preview()->inputs().lines)
                out << line.poLineNumber.value_or(-1);
        return out;
    }
    // Opens the buyer's dispute filter and picks `filter` with the pointer.
    bool pickDisputeFilter(OrderDisputeFilter filter)
    {
        OrderDisputeFilterDropdown* bar = nullptr;
        if (!QTest::qWaitFor([&] { return (bar = shownPane() ? shownPane()->disputeFilter() : nullptr) && bar->isVisible(); },
                             kSlowStepMs))
            return false;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->rect().center());
        if (!QTest::qWaitFor([&] { return bar->menu() && bar->menu()->isVisible(); }, kSlowStepMs))
            return false;
        DisputeFilterOptionsMenu* menu = bar->menu();
        QTest::mouseMove(menu, menu->rowRect(filter).center());
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->rowRect(filter).center());
        return true;
    }
    // The seller's user topic has joined since its sign-in. A later re-join
    // for more events raises a resync, so a broadcast lost in that gap is
    // fetched again: the first join is enough.
    bool userTopicJoined() const
    {
        const QStringList lines = m_log->lines();
        for (qsizetype i = m_sellerLogFrom; i < lines.size(); ++i)
            if (lines[i].contains(QLatin1String("subscribe(user:ferrolyn:")) &&
                lines[i].contains(QLatin1String("-> SUBSCRIBED")))
                return true;
        return false;
    }

    // The signed-in shell fills the screen, which offscreen is 800 wide: there
    // the line tiles squeeze their buttons to nothing. At least a laptop's width.
    bool atLaptopWidth()
    {
        if (m_window->width() < 1366)
            m_window->resize(1366, 800);
        return QTest::qWaitFor([this] { return m_window->width() >= 1366; }, kSlowStepMs);
    }

    OrderScreenView* purchasingView() const
    {
        for (OrderScreen* s : m_window->findChildren<OrderScreen*>())
            if (s->view() && s->view()->mode() == PoMode::Purchase && s->isVisible())
                return s->view();
        return nullptr;
    }
    const OrderManagementSelectedOrderDetail* shownDetail() const
    {
        const auto& state = container().read(orderManagementSelectedOrderDetailProvider).state();
        return state.detail.value ? &*state.detail.value : nullptr;
    }

    // The ledger's SUBMIT sends the staged date answer; true once the buyer
    // reads `status` by `author` on the trail's last counter and the staging is empty.
    bool submitStagedDateAnswer(const QString& status, const QString& author)
    {
        SellerOrderManagementLedger* ledger = nullptr;
        const bool offered = QTest::qWaitFor([&] {
            ledger = visibleWidget<OrderManagementView>(QString())->sellerLedger();
            return ledger && ledger->submitButton() && ledger->submitButton()->isVisible();
        }, kSlowStepMs);
        if (!offered)
            return false;
        QTest::mouseClick(ledger->submitButton(), Qt::LeftButton, {}, ledger->submitButton()->rect().center());
        return QTest::qWaitFor([&] {
                   const Json last = lastCounter(m_buyer->get("buyer/orders/" + m_orderId), "deliver_by");
                   return textOf(last, "counter_status") == status && textOf(last, "created_by") == author;
               }, kSlowStepMs) &&
               QTest::qWaitFor([&] { return container().read(sellerDisputeStagingProvider).state().isEmpty(); }, kSlowStepMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_log = std::make_unique<LogCapture>();
        WholeAppWindow app;
        const QString started =
            startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1366, 800));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        m_window = std::move(app.window);
        m_root = app.root;
        m_buyer = std::make_unique<BuyerPeer>(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(m_buyer->signIn());
        // The seeded claimed order whose date change waits for the seller.
        for (const Json& row : m_buyer->get(QStringLiteral("buyer/orders"))) {
            if (textOf(row, "buyer_internal_po") == QLatin1String("Date change pending")) {
                m_orderId = textOf(row, "id");
                m_buyerPo = textOf(row, "buyer_po_number");
            }
            if (textOf(row, "buyer_internal_po") == QLatin1String("Claimed this week"))
                m_claimedId = textOf(row, "id");
            if (textOf(row, "buyer_internal_po") == QLatin1String("Cancel fee countered"))
                m_feeCounteredId = textOf(row, "id");
            if (textOf(row, "buyer_internal_po") == QLatin1String("Unclaimed yesterday"))
                m_unclaimedId = textOf(row, "id");
            if (textOf(row, "buyer_internal_po") == QLatin1String("Will Call pickup"))
                m_willCallId = textOf(row, "id");
            if (textOf(row, "buyer_internal_po") == QLatin1String("Line change countered")) {
                m_lineCounteredId = textOf(row, "id");
                m_lineCounteredPo = textOf(row, "buyer_po_number");
            }
        }
        QVERIFY2(!m_orderId.isEmpty(), "the seed has no \"Date change pending\" order");
        const QString signedIn = signInToHome(m_window.get(), m_root, kDemoBuyer, kDemoPassword, kSlowStepMs);
        QVERIFY2(signedIn.isEmpty(), qPrintable(signedIn));
    }

    void cleanupTestCase()
    {
        m_window.reset();
        QTest::qWait(300);
        m_buyer.reset();
        m_backend.reset();
        m_log.reset();
    }

    // The buyer fills the purchasing screen (Job/PO, a date, a typed line, the
    // payment) and presses PLACE ORDER: order management opens on the new
    // order with the confirmation card, whose thumbs-up is the order's rating.
    void buyerPlacesAnOrderAndLandsOnIt()
    {
        container().read(appRouterProvider).go(QStringLiteral("/create-po"));
        QTRY_VERIFY_WITH_TIMEOUT(purchasingView(), kSlowStepMs);
        OrderScreenView* purchasing = purchasingView();
        const QString filled = fillPurchasingDraftByKeyboard(m_window.get(), container(), purchasing,
                                                             QStringLiteral("Two sides job"), QStringLiteral("50"), kSlowStepMs);
        QVERIFY2(filled.isEmpty(), qPrintable(filled));

        // The payment picked in the summary by keyboard.
        const QString paid = choosePaymentByKeyboard(container(), purchasing, kAchCredit, kSlowStepMs);
        QVERIFY2(paid.isEmpty(), qPrintable(paid));
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(editSavingProviderFor(PoMode::Purchase)).state(), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(container().read(placeOrderEnabledProviderFor(PoMode::Purchase)).state(), kSlowStepMs);

        // The button takes its enabled state a moment after the rules allow
        // it: a press before then does nothing, so wait for the button itself.
        OrderSummaryActionButton* place = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((place = qobject_cast<OrderSummaryActionButton*>(purchasing->summary()->primaryButton())) &&
                                     place->isVisible() && place->isActionEnabled(),
                                 kSlowStepMs);
        QTest::mouseClick(place, Qt::LeftButton, {}, place->rect().center());
        // One press places the order: the first press lands on it.
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/order-management"), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(shownDetail() && shownDetail()->buyerInternalPo == QStringLiteral("Two sides job"), kSlowStepMs);
        m_placedPo = shownDetail()->buyerPoNumber;
        QVERIFY(m_placedPo.startsWith(QStringLiteral("PO-")));

        BuyerOrderConfirmedDialog* confirmed = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((confirmed = m_window->findChild<BuyerOrderConfirmedDialog*>()) && confirmed->isVisible(), kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("om_buyer_placed_confirmed"));
        OrderConfirmedThumbButton* up = confirmed->feedbackRow()->thumbsUp();
        QTest::mouseClick(up, Qt::LeftButton, {}, up->rect().center());
        QCOMPARE(confirmed->feedback(), OrderConfirmedFeedback::thumbsUp);
        QTRY_VERIFY_WITH_TIMEOUT(m_log->contains(QStringLiteral("[OrderManagementRatingsService] POST orders/ratings response")),
                                 kSlowStepMs);
        QTest::mouseClick(confirmed->closeButton(), Qt::LeftButton, {}, confirmed->closeButton()->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(!m_window->findChild<BuyerOrderConfirmedDialog*>() ||
                                     !m_window->findChild<BuyerOrderConfirmedDialog*>()->isVisible(),
                                 kSlowStepMs);
        // The backend holds it once, pending for the sellers.
        int listed = 0;
        for (const Json& row : m_buyer->get(QStringLiteral("buyer/orders")))
            listed += textOf(row, "buyer_internal_po") == QLatin1String("Two sides job") ? 1 : 0;
        QCOMPARE(listed, 1);
    }

    // An e-mailed link to an order, handed to the app as the system hands it
    // over, opens order management on that order.
    void anEmailLinkOpensItsOrder()
    {
        const QString link = container().read(deepLinkIntakeProvider).scheme + QStringLiteral("://order-management/") +
                             QString::fromLatin1(QUrl::toPercentEncoding(m_buyerPo));
        receiveDeepLink(container(), link);
        QTRY_VERIFY_WITH_TIMEOUT(shownDetail() && shownDetail()->buyerPoNumber == m_buyerPo, kSlowStepMs);
        QCOMPARE(container().read(appRouterProvider).location(), QStringLiteral("/order-management"));
    }

    // A claimed order whose line 2 the seller countered; the seller (over
    // HTTP) also counters a date the buyer asked for. The buyer's stepper
    // counts both, starts on the date and steps on to line 2's tile and back.
    // A line change the seller rejects then reaches the buyer live, and the
    // line filter keeps it alone.
    void theBuyerStepsThroughAttentionItemsAndFiltersLines()
    {
        QVERIFY(!m_lineCounteredId.isEmpty());
        BackendHttpPeer seller(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(seller.signIn(kDemoSeller, kDemoPassword));
        const QString asked = QDate::currentDate().addDays(20).toString(Qt::ISODate);
        QCOMPARE(m_buyer->post(QStringLiteral("orders/dispute"),
                               Json{{"po_number", toStd(m_lineCounteredPo)},
                                    {"order_level", Json{{"deliver_by", Json{{"delivery_date", toStd(asked)}}}}}}),
                 200);
        const Json request = lastCounter(m_buyer->get("buyer/orders/" + m_lineCounteredId), "deliver_by");
        const QString offered = QDate::currentDate().addDays(22).toString(Qt::ISODate);
        QCOMPARE(seller.post(QStringLiteral("orders/dispute"),
                             Json{{"po_number", toStd(m_lineCounteredPo)},
                                  {"order_level", Json{{"deliver_by", Json{{"action", "counter"},
                                                                           {"counter_id", request.value("counter_id", Json())},
                                                                           {"delivery_date", toStd(offered)}}}}}})
                     .first,
                 200);

        runTask(selectOrderManagementOrder(container(), m_lineCounteredId), kSlowStepMs);
        OrderItemAttentionNav* nav = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(shownPane() && shownPane()->inputs().poName == QStringLiteral("Line change countered") &&
                                     (nav = shownPane()->attentionNav()) && nav->inputs().count == 2,
                                 kSlowStepMs);
        QVERIFY(shownPane()->inputs().deliveryDateFieldFocused);
        QVERIFY(nav->nextActive() && !nav->previousActive());
        QTest::mouseClick(nav, Qt::LeftButton, {}, nav->nextRect().center());
        QTRY_VERIFY_WITH_TIMEOUT(shownPane() && shownPane()->inputs().previewLines.focusedDisputeLine == std::optional<int>(2),
                                 kSlowStepMs);
        QVERIFY(!shownPane()->inputs().deliveryDateFieldFocused);
        DisputeLineTile* tile = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(shownPane()->preview() && (tile = shownPane()->preview()->disputeTileFor(2)) &&
                                     tile->isVisible() && tile->inputs().isFocusTarget,
                                 kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("om_buyer_attention_line"));
        nav = shownPane()->attentionNav();
        QVERIFY(nav->previousActive() && !nav->nextActive());
        QTest::mouseClick(nav, Qt::LeftButton, {}, nav->previousRect().center());
        QTRY_VERIFY_WITH_TIMEOUT(shownPane() && shownPane()->inputs().deliveryDateFieldFocused, kSlowStepMs);

        // The buyer asks for another quantity on line 3 and the seller rejects
        // it: the filter keeps line 3 only, and "All Lines" brings the rest back.
        QCOMPARE(m_buyer->post(QStringLiteral("orders/dispute"),
                               Json{{"po_number", toStd(m_lineCounteredPo)},
                                    {"order_level", Json::object()},
                                    {"order_line_level", Json::array({Json{{"po_line", 3}, {"qty", 99}, {"qty_unit", "PC"}}})}}),
                 200);
        Json lineThree;
        for (const Json& item : m_buyer->get("buyer/orders/" + m_lineCounteredId).value("cart_items", Json::array()))
            if (item.value("po_line", Json()) == Json(3))
                lineThree = item.value("line_dispute_counter", Json::array()).back();
        QCOMPARE(seller.post(QStringLiteral("orders/dispute"),
                             Json{{"po_number", toStd(m_lineCounteredPo)},
                                  {"order_line_level", Json::array({Json{{"po_line", 3},
                                                                         {"action", "reject"},
                                                                         {"counter_id", lineThree.value("counter_id", Json())}}})}})
                     .first,
                 200);
        QTRY_VERIFY_WITH_TIMEOUT(shownPane() && shownPane()->preview() && shownPane()->preview()->disputeTileFor(3), kSlowStepMs);
        QCOMPARE(shownPreviewLines(), (QList<int>{1, 2, 3}));
        QVERIFY(pickDisputeFilter(OrderDisputeFilter::rejectedBySupplier));
        QTRY_COMPARE_WITH_TIMEOUT(shownPreviewLines(), QList<int>{3}, kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("om_buyer_filtered_rejected"));
        // Line 2's seller counter waits for the buyer's review.
        QVERIFY(pickDisputeFilter(OrderDisputeFilter::counteredBySupplier));
        QTRY_COMPARE_WITH_TIMEOUT(shownPreviewLines(), QList<int>{2}, kSlowStepMs);
        QVERIFY(pickDisputeFilter(OrderDisputeFilter::allLines));
        QTRY_COMPARE_WITH_TIMEOUT(shownPreviewLines(), (QList<int>{1, 2, 3}), kSlowStepMs);
    }

    // The seller answered the buyer's cancellation with a restocking fee: the
    // buyer's card offers Counter, whose dialog refuses a fee above the order's
    // material total and sends a valid one; the card then offers Edit Counter.
    void theBuyerCountersARestockingFeeInItsDialog()
    {
        QVERIFY2(!m_feeCounteredId.isEmpty(), "the seed has no \"Cancel fee countered\" order");
        const Json proposed = lastCounter(m_buyer->get("buyer/orders/" + m_feeCounteredId), "cancel_order");
        QCOMPARE(textOf(proposed, "created_by"), QStringLiteral("SELLER"));
        runTask(selectOrderManagementOrder(container(), m_feeCounteredId), kSlowStepMs);
        OrderDisputeCard* card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = visibleWidget<OrderDisputeCard>(QStringLiteral("buyerCancellationDispute"))) &&
                                     card->button(QStringLiteral("Counter")),
                                 kSlowStepMs);
        QCOMPARE(card->view().messageEmphasis, QStringLiteral("$ 150.00"));
        // Only proposed: the buyer's ledger shows the order as it is stored,
        // without the fee.
        {
            const Json stored = m_buyer->get("buyer/orders/" + m_feeCounteredId);
            OrderManagementLedger* ledger = visibleWidget<OrderManagementView>(QString())->buyerLedger();
            QVERIFY(ledger);
            QCOMPARE(ledger->inputs().totalOverride, std::optional<double>(stored.value("total_purchase", 0.0)));
            QCOMPARE(ledger->inputs().restockingFee.value_or(0) > 0, stored.value("restocking_fee", Json()).is_number());
        }
        // The request above ran the event loop: a rebuild may have replaced the card.
        QTRY_VERIFY_WITH_TIMEOUT((card = visibleWidget<OrderDisputeCard>(QStringLiteral("buyerCancellationDispute"))) &&
                                     card->button(QStringLiteral("Counter")),
                                 kSlowStepMs);
        clickVisible(card->button(QStringLiteral("Counter")));
        RestockingFeeDialogContent* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = openOrderModal<RestockingFeeDialogContent>()) != nullptr, kSlowStepMs);
        dialog->amountField()->setFocus();
        // Bounded by the order's material total.
        QTest::keyClicks(dialog->amountField(), QStringLiteral("99999999"));
        QTRY_VERIFY_WITH_TIMEOUT(!dialog->canSubmit(), kSlowStepMs);
        dialog->amountField()->selectAll();
        QTest::keyClicks(dialog->amountField(), QStringLiteral("75.5"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->canSubmit(), kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("om_buyer_fee_counter_dialog"));
        clickVisible(dialog->submitButton());
        QTRY_VERIFY_WITH_TIMEOUT(
            textOf(lastCounter(m_buyer->get("buyer/orders/" + m_feeCounteredId), "cancel_order"), "created_by") ==
                QLatin1String("BUYER"),
            kSlowStepMs);
        const Json countered = lastCounter(m_buyer->get("buyer/orders/" + m_feeCounteredId), "cancel_order");
        QCOMPARE(countered.value("restocking_fee", Json()).get<double>(), 75.5);
        QCOMPARE(textOf(countered, "counter_status"), QStringLiteral("PENDING"));
        QTRY_VERIFY_WITH_TIMEOUT(!openOrderModal<RestockingFeeDialogContent>(), kSlowStepMs);
        // Answered from the open order, the card goes; selected again, it offers Edit Counter.
        QTRY_VERIFY_WITH_TIMEOUT(!visibleWidget<OrderDisputeCard>(QStringLiteral("buyerCancellationDispute")), kSlowStepMs);
        runTask(selectOrderManagementOrder(container(), m_lineCounteredId), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(shownDetail() && shownDetail()->id == m_lineCounteredId, kSlowStepMs);
        runTask(selectOrderManagementOrder(container(), m_feeCounteredId), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT((card = visibleWidget<OrderDisputeCard>(QStringLiteral("buyerCancellationDispute"))) &&
                                     card->button(QStringLiteral("Edit Counter")) && !card->button(QStringLiteral("Counter")),
                                 kSlowStepMs);
        QCOMPARE(card->view().messageEmphasis, QStringLiteral("$ 75.50"));
        saveWindowShots(m_window.get(), QStringLiteral("om_buyer_fee_countered"));
    }

    // The seller (over HTTP) accepts the buyer's counter of 75.50: the open
    // order is cancelled and owes that fee alone, in the buyer's ledger and
    // card and in the backend's rows of both sides.
    void theBuyersLedgerShowsWhatTheCancelledOrderOwes()
    {
        BackendHttpPeer seller(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(seller.signIn(kDemoSeller, kDemoPassword));
        const Json sellerRow = seller.get("seller/orders/" + m_feeCounteredId).second;
        const Json countered = lastCounter(m_buyer->get("buyer/orders/" + m_feeCounteredId), "cancel_order");
        QCOMPARE(seller.post(QStringLiteral("orders/dispute"),
                             Json{{"po_number", sellerRow.value("seller_po_number", Json())},
                                  {"order_level", Json{{"is_order_canceled", 1},
                                                       {"action", "accept"},
                                                       {"counter_id", countered.value("counter_id", Json())}}}})
                     .first,
                 200);
        QCOMPARE(m_buyer->get("buyer/orders/" + m_feeCounteredId).value("total_purchase", 0.0), 75.5);
        QCOMPARE(seller.get("seller/orders/" + m_feeCounteredId).second.value("total_purchase", 0.0), 75.5);
        QTRY_VERIFY_WITH_TIMEOUT(shownDetail() && shownDetail()->id == m_feeCounteredId && shownDetail()->isCanceled,
                                 kSlowStepMs);
        OrderManagementLedger* ledger = visibleWidget<OrderManagementView>(QString())->buyerLedger();
        QVERIFY(ledger);
        QCOMPARE(ledger->inputs().totalOverride, std::optional<double>(75.5));
        QCOMPARE(ledger->inputs().restockingFee, std::optional<double>(75.5));
        QCOMPARE(ledger->inputs().materialTotal, 0.0);
        const auto cardAmount = [&]() -> QString {
            const auto& items = container().read(orderManagementListItemsProvider).state().value;
            if (items)
                for (const OrderManagementListItem& item : *items)
                    if (item.id == m_feeCounteredId)
                        return item.amountText;
            return QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(cardAmount(), QStringLiteral("$75.50"), kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("om_buyer_cancelled_with_fee"));
    }

    // The buyer cancels an unclaimed order from its Cancel menu (the question
    // answered yes): the backend cancels it, and the open detail follows.
    void theBuyerCancelsAnUnclaimedOrder()
    {
        QVERIFY2(!m_unclaimedId.isEmpty(), "the seed has no \"Unclaimed yesterday\" order");
        runTask(selectOrderManagementOrder(container(), m_unclaimedId), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(shownDetail() && shownDetail()->id == m_unclaimedId && !shownDetail()->isCanceled,
                                 kSlowStepMs);
        OrderMenuSplitButton* cancel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cancel = visibleWidget<OrderMenuSplitButton>(QStringLiteral("orderMenu.cancel"))), kSlowStepMs);
        clickVisible(cancel);
        OrderExportOption* entire = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(cancel->menu() && cancel->menu()->isVisible() &&
                                     (entire = cancel->menu()->rowLabelled(QStringLiteral("Cancel Entire Order"))) &&
                                     entire->isVisible(),
                                 kSlowStepMs);
        const std::shared_ptr<AppDialogHost> previous = appDialogHost();
        auto dialogs = std::make_shared<AgreeingDialogs>();
        setAppDialogHost(dialogs);
        clickVisible(entire);
        QTRY_VERIFY_WITH_TIMEOUT(!textOf(m_buyer->get("buyer/orders/" + m_unclaimedId), "cancel_date").isEmpty(), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(shownDetail() && shownDetail()->id == m_unclaimedId && shownDetail()->isCanceled, kSlowStepMs);
        setAppDialogHost(previous);
        QCOMPARE(dialogs->messages, QStringList{QStringLiteral("Are you sure you want to Cancel this entire order?")});
        // A cancelled order offers no Cancel again.
        QTRY_VERIFY_WITH_TIMEOUT(!visibleWidget<OrderMenuSplitButton>(QStringLiteral("orderMenu.cancel")), kSlowStepMs);
    }

    // On a claimed order the buyer, in edit mode, ticks a line whose cut keeps
    // the order in its bracket and cancels the selected lines (the question
    // answered yes): the seller is asked to cancel it and edit mode stays. The
    // buyer then raises the other lines' quantities and presses Request
    // Changes. Back in the read-only order, the buyer's own cancel request
    // offers the buyer no answer to it.
    void theBuyerCancelsALineAndRequestsChangesOnAClaimedOrder()
    {
        QVERIFY2(!m_willCallId.isEmpty(), "the seed has no \"Will Call pickup\" order");
        QVERIFY(atLaptopWidth());
        container().read(appRouterProvider).go(QStringLiteral("/order-management"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleWidget<OrderManagementView>(QString()) != nullptr, kSlowStepMs);
        runTask(selectOrderManagementOrder(container(), m_willCallId), kSlowStepMs);
        QVERIFY(pressUntil([] { return visibleWidget<OrderPillButton>(QStringLiteral("orderMenu.edit")); },
                           [this] { return shownPane() && shownPane()->inputs().isEditMode; }, kSlowStepMs));
        auto* panel = qobject_cast<BuyerMainPanel*>(visibleWidget<OrderManagementView>(QString())->mainPanel());
        QVERIFY(panel);
        OrderEditController* controller = panel->editController();
        const std::vector<CreatePoLine> lines = shownDetail()->createPoLines;
        QCOMPARE(lines.size(), std::size_t(3));
        for (const CreatePoLine& line : lines)
            if (!m_canceledLine && !controller->isClaimedGearLowerAfterCancel({line.lineNumber}))
                m_canceledLine = line.lineNumber;
        QVERIFY2(m_canceledLine, "every line's cut drops the order a bracket");

        // The tick of that line, then Cancel Selected Lines.
        const auto tick = [this]() -> QWidget* {
            LineItemsTable* table = shownPane() ? shownPane()->linesTable() : nullptr;
            const int row = table ? rowOfLine(*table, m_canceledLine) : -1;
            if (row < 0)
                return nullptr;
            table->ensureRowVisible(row);
            CreatePoLineRow* built = table->builtRow(row);
            return built ? built->findChild<LineCancelCheckbox*>() : nullptr;
        };
        QVERIFY(pressUntil(tick, [&] { return controller->selectedCancelLines() == QSet<int>{m_canceledLine}; }, kSlowStepMs));
        OrderMenuSplitButton* cancel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cancel = visibleWidget<OrderMenuSplitButton>(QStringLiteral("orderEditMenu.cancel"))) &&
                                     cancel->label() != orderCancelButtonLabel(0),
                                 kSlowStepMs);
        clickVisible(cancel);
        OrderExportOption* selected = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(cancel->menu() && cancel->menu()->isVisible() &&
                                     (selected = cancel->menu()->rowLabelled(QStringLiteral("Cancel Selected Lines"))) &&
                                     selected->isVisible() && selected->option().enabled,
                                 kSlowStepMs);
        const std::shared_ptr<AppDialogHost> previous = appDialogHost();
        auto dialogs = std::make_shared<AgreeingDialogs>();
        setAppDialogHost(dialogs);
        clickVisible(selected);
        const auto cancelAsked = [this] {
            const Json last = lastLineCounters(m_buyer->get("buyer/orders/" + m_willCallId)).value(m_canceledLine);
            return textOf(last, "event") == QLatin1String("cancel_line") &&
                   textOf(last, "created_by") == QLatin1String("BUYER") &&
                   textOf(last, "counter_status") == QLatin1String("PENDING");
        };
        QTRY_VERIFY_WITH_TIMEOUT(cancelAsked(), kSlowStepMs);
        setAppDialogHost(previous);
        QCOMPARE(dialogs->messages, QStringList{QStringLiteral("Are you sure you want to CANCEL selected lines?")});
        QVERIFY(!openOrderModal<CancelLineWhenUnclaimedDialog>());
        QTRY_VERIFY_WITH_TIMEOUT(shownPane() && shownPane()->inputs().isEditMode && controller->selectedCancelLines().isEmpty(),
                                 kSlowStepMs);

        // More of each other line, then Request Changes. The keys go to the
        // focused field, so the window takes the keyboard first (under Xvfb
        // no window manager gives it).
        m_window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_window.get(), kSlowStepMs));
        QMap<int, double> wanted;
        for (const CreatePoLine& line : lines) {
            if (line.lineNumber == m_canceledLine)
                continue;
            const double qty = line.quantity.value_or(0) + 5;
            wanted.insert(line.lineNumber, qty);
            m_changedLines << line.lineNumber;
            LineItemsTable* table = nullptr;
            QTRY_VERIFY_WITH_TIMEOUT((table = shownPane() ? shownPane()->linesTable() : nullptr), kSlowStepMs);
            const int row = rowOfLine(*table, line.lineNumber);
            QVERIFY(row >= 0);
            QVERIFY(table->focusStop(row, PoRowStop::quantity));
            keyIntoFocus(Qt::Key_A, Qt::ControlModifier);
            typeIntoFocus(QString::number(qty));
            keyIntoFocus(Qt::Key_Tab);
            QTRY_COMPARE_WITH_TIMEOUT(controller->currentLine(line.lineNumber)->quantity, std::optional<double>(qty), kSlowStepMs);
        }
        QVERIFY(!controller->isClaimedGearLowerAfterEdits());
        saveWindowShots(m_window.get(), QStringLiteral("om_buyer_claimed_line_cancel_edit"));
        const auto changesAsked = [&] {
            const QMap<int, Json> last = lastLineCounters(m_buyer->get("buyer/orders/" + m_willCallId));
            for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
                const Json c = last.value(it.key());
                if (textOf(c, "created_by") != QLatin1String("BUYER") ||
                    textOf(c, "counter_status") != QLatin1String("PENDING") || c.value("qty", Json(0)) != Json(it.value()))
                    return false;
            }
            return true;
        };
        QVERIFY(pressUntil([] { return visibleWidget<OrderPillButton>(QStringLiteral("orderEditMenu.requestChanges")); },
                           [&] { return shownPane() && !shownPane()->inputs().isEditMode; }, kSlowStepMs));
        QTRY_VERIFY_WITH_TIMEOUT(changesAsked(), kSlowStepMs);

        // The buyer's own request to cancel the line waits for the supplier and
        // can still be countered or withdrawn.
        DisputeLineTile* own = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT(shownPane() && shownPane()->preview() &&
                                     (own = shownPane()->preview()->disputeTileFor(m_canceledLine)) &&
                                     own->actionButton(QStringLiteral("Counter")),
                                 kSlowStepMs);
        QVERIFY(own->actionButton(QStringLiteral("Counter"))->isActive());
        QVERIFY(own->actionButton(QStringLiteral("Accept")) && !own->actionButton(QStringLiteral("Accept"))->isActive());
        QVERIFY(!own->noteText().contains(QStringLiteral("Cancellation request has been sent")));
        saveWindowShots(m_window.get(), QStringLiteral("om_buyer_claimed_line_cancel_sent"));
    }

    // The seller signs in: the order the buyer placed is among its offers,
    // waiting to become claimable.
    void theSellerSeesThePlacedOrder()
    {
        runTask(performUserLogout(container(), container().read(appRouterProvider).location()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/login"), kSlowStepMs);
        // The buyer's toast ended with the buyer's session.
        QVERIFY(!container().read(notificationToastQueueProvider).state().has_value());
        m_sellerLogFrom = m_log->lines().size();
        QVERIFY(submitLoginForm(m_window.get(), kDemoSeller, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/preview-order"), kSlowStepMs);
        const auto offered = [this] {
            for (const SellerOrder& o : container().read(sellerOrdersProvider).state().orders)
                if (o.buyerPoNumber == m_placedPo)
                    return true;
            return false;
        };
        QTRY_VERIFY_WITH_TIMEOUT(offered(), kSlowStepMs);
    }

    void sellerAnswersTheDateAndTheBuyerSeesIt()
    {
        container().read(appRouterProvider).go(QStringLiteral("/order-management"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleWidget<OrderManagementView>(QString()) != nullptr, kSlowStepMs);
        runTask(selectOrderManagementOrder(container(), m_orderId), kSlowStepMs);
        // Read before the trail is looked up: the buyer's reads run the event
        // loop, and a rebuild of the panel replaces the trail and the ledger.
        const QString asked = textOf(lastCounter(m_buyer->get("buyer/orders/" + m_orderId), "deliver_by"), "delivery_date");
        QVERIFY(!asked.isEmpty());
        OrderDisputeCounterTrail* trail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((trail = visibleWidget<OrderDisputeCounterTrail>(QStringLiteral("sellerDeliverByTrail"))) &&
                                     trail->acceptButton() && trail->acceptButton()->isActive(),
                                 kSlowStepMs);
        clickVisible(trail->acceptButton());
        // Staged, not sent: the ledger offers the submit.
        SellerOrderManagementLedger* ledger = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((ledger = visibleWidget<OrderManagementView>(QString())->sellerLedger()) &&
                                     ledger->submitButton() && ledger->submitButton()->isVisible(),
                                 kSlowStepMs);
        QCOMPARE(textOf(lastCounter(m_buyer->get("buyer/orders/" + m_orderId), "deliver_by"), "counter_status"),
                 QStringLiteral("PENDING"));
        saveWindowShots(m_window.get(), QStringLiteral("om_seller_date_staged"));
        QVERIFY(submitStagedDateAnswer(QStringLiteral("RESOLVED"), QStringLiteral("SELLER")));
        const Json detail = m_buyer->get("buyer/orders/" + m_orderId);
        QCOMPARE(textOf(detail, "delivery_date").left(10), asked.left(10));
    }

    // The buyer asks for another date: the request reaches the seller's trail
    // live, the seller rejects it and sends the answer; the buyer keeps the
    // date agreed before.
    void aNewDateRequestArrivesLiveAndTheSellerRejectsIt()
    {
        QTRY_VERIFY_WITH_TIMEOUT(userTopicJoined(), kSlowStepMs);
        const QString agreed = textOf(m_buyer->get("buyer/orders/" + m_orderId), "delivery_date");
        const QString wanted = QDate::fromString(agreed.left(10), Qt::ISODate).addDays(7).toString(Qt::ISODate);
        QCOMPARE(m_buyer->post(QStringLiteral("orders/dispute"),
                               Json{{"po_number", toStd(m_buyerPo)},
                                    {"order_level", Json{{"deliver_by", Json{{"delivery_date", toStd(wanted)}}}}}}),
                 200);
        OrderDisputeCounterTrail* trail = nullptr;
        const QString wantedText = formatOmDeliverByTrailDate(QDateTime(QDate::fromString(wanted, Qt::ISODate), QTime(12, 0)));
        const auto lastValue = [&trail]() {
            return trail && !trail->rows().empty() ? trail->rows().back().value : QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(
            ((trail = visibleWidget<OrderDisputeCounterTrail>(QStringLiteral("sellerDeliverByTrail"))), lastValue()),
            wantedText, kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT((trail = visibleWidget<OrderDisputeCounterTrail>(QStringLiteral("sellerDeliverByTrail"))) &&
                                     trail->rejectButton() && trail->rejectButton()->isActive(),
                                 kSlowStepMs);
        clickVisible(trail->rejectButton());
        QVERIFY(submitStagedDateAnswer(QStringLiteral("REJECTED"), QStringLiteral("SELLER")));
        QCOMPARE(textOf(m_buyer->get("buyer/orders/" + m_orderId), "delivery_date").left(10), agreed.left(10));
    }

    // A third date request reaches the seller live; the seller counters it
    // with a day picked in the trail's Counter calendar and sends it with the
    // ledger's SUBMIT; the buyer reads that day on the seller's counter.
    void theSellerCountersADateThroughThePicker()
    {
        QTRY_VERIFY_WITH_TIMEOUT(userTopicJoined(), kSlowStepMs);
        const QString agreed = textOf(m_buyer->get("buyer/orders/" + m_orderId), "delivery_date");
        const QDate wanted = QDate::fromString(agreed.left(10), Qt::ISODate).addDays(9);
        QCOMPARE(m_buyer->post(QStringLiteral("orders/dispute"),
                               Json{{"po_number", toStd(m_buyerPo)},
                                    {"order_level", Json{{"deliver_by", Json{{"delivery_date",
                                                                              toStd(wanted.toString(Qt::ISODate))}}}}}}),
                 200);
        const QString wantedText = formatOmDeliverByTrailDate(QDateTime(wanted, QTime(12, 0)));
        OrderDisputeCounterTrail* trail = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((trail = visibleWidget<OrderDisputeCounterTrail>(QStringLiteral("sellerDeliverByTrail"))) &&
                                     !trail->rows().empty() && trail->rows().back().value == wantedText &&
                                     trail->counterPicker() && trail->counterPicker()->isVisible(),
                                 kSlowStepMs);
        DatePicker* picker = trail->counterPicker();
        clickVisible(picker);
        QTRY_VERIFY_WITH_TIMEOUT(picker->isMenuOpen() && picker->menu() && picker->menu()->isVisible(), kSlowStepMs);
        std::optional<QDate> day;
        for (const QDate& d : picker->gridDays())
            if (!day && picker->isPickable(d) && d != wanted && d > QDate::currentDate())
                day = d;
        QVERIFY2(day, "the Counter calendar offers no day");
        QTest::mouseClick(picker->menu(), Qt::LeftButton, {}, picker->menu()->cellRect(*day).center());
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(sellerDisputeStagingProvider).state().isEmpty(), kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("om_seller_date_countered"));
        QVERIFY(submitStagedDateAnswer(QStringLiteral("PENDING"), QStringLiteral("SELLER")));
        const Json countered = lastCounter(m_buyer->get("buyer/orders/" + m_orderId), "deliver_by");
        QCOMPARE(textOf(countered, "created_by"), QStringLiteral("SELLER"));
        QCOMPARE(textOf(countered, "delivery_date").left(10), day->toString(Qt::ISODate));
    }

    void cancellationRequestAndFeeFollowLive()
    {
        // The buyer asks to cancel once the seller's user topic is joined; the
        // seller's screen shows it without any action there.
        QTRY_VERIFY_WITH_TIMEOUT(userTopicJoined(), kSlowStepMs);
        QCOMPARE(m_buyer->post(QStringLiteral("orders/dispute"),
                               Json{{"po_number", toStd(m_buyerPo)}, {"order_level", Json{{"is_order_canceled", 1}}}}),
                 200);
        OrderDisputeCard* card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = visibleWidget<OrderDisputeCard>(QStringLiteral("sellerCancellationDispute"))) &&
                                     card->button(QStringLiteral("Accept Cancelation")),
                                 kSlowStepMs);
        QCOMPARE(card->view().heading, QStringLiteral("Buyer Requested To Cancel This Order"));
        clickVisible(card->button(QStringLiteral("Accept Cancelation")));
        RestockingFeeDialogContent* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = openOrderModal<RestockingFeeDialogContent>()) != nullptr, kSlowStepMs);
        // The order total a percentage fee works on is the seller's material total.
        QVERIFY(shownDetail() && shownDetail()->poPrice > 0);
        QCOMPARE(dialog->totalText(), restockingFeeTotalText(shownDetail()->poPrice));
        dialog->amountField()->setFocus();
        QTest::keyClicks(dialog->amountField(), QStringLiteral("150"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->canSubmit(), kSlowStepMs);
        clickVisible(dialog->submitButton());
        QTRY_VERIFY_WITH_TIMEOUT(
            textOf(lastCounter(m_buyer->get("buyer/orders/" + m_orderId), "cancel_order"), "created_by") ==
                QLatin1String("SELLER"),
            kSlowStepMs);
        const Json proposed = lastCounter(m_buyer->get("buyer/orders/" + m_orderId), "cancel_order");
        QCOMPARE(proposed.value("restocking_fee", Json()).get<double>(), 150.0);

        // The buyer counters 100; the seller's card shows the counter live.
        QCOMPARE(m_buyer->post(QStringLiteral("orders/dispute"),
                               Json{{"po_number", toStd(m_buyerPo)},
                                    {"order_level", Json{{"is_order_canceled", 1},
                                                         {"action", "counter"},
                                                         {"counter_id", proposed.value("counter_id", Json())},
                                                         {"restocking_fee", 100}}}}),
                 200);
        QTRY_VERIFY_WITH_TIMEOUT((card = visibleWidget<OrderDisputeCard>(QStringLiteral("sellerCancellationDispute"))) &&
                                     card->view().message.startsWith(QStringLiteral("The buyer has countered")) &&
                                     card->view().messageEmphasis.contains(QStringLiteral("100")),
                                 kSlowStepMs);
        QVERIFY(card->button(QStringLiteral("Accept")));
        // The ledger shows the fee under negotiation and the sale it leads to.
        SellerOrderManagementLedger* ledger = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((ledger = visibleWidget<OrderManagementView>(QString())->sellerLedger()) &&
                                     ledger->inputs().restockingFee == std::optional<QString>(QStringLiteral("$ 100.00")),
                                 kSlowStepMs);
        QVERIFY(ledger->inputs().hasPendingChanges);
        saveWindowShots(m_window.get(), QStringLiteral("om_seller_fee_countered"));
    }

    // The seller accepts the buyer's counter of 100: the order is cancelled
    // and owes that fee alone, in the seller's ledger and card, in the
    // buyer's list and detail and in the backend's rows of both sides.
    void anAcceptedFeeIsWhatTheCancelledOrderOwes()
    {
        OrderDisputeCard* card = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((card = visibleWidget<OrderDisputeCard>(QStringLiteral("sellerCancellationDispute"))) &&
                                     card->button(QStringLiteral("Accept")),
                                 kSlowStepMs);
        const auto cancelled = [&] { return !textOf(m_buyer->get("buyer/orders/" + m_orderId), "cancel_date").isEmpty(); };
        QVERIFY(pressUntil(
            [] {
                OrderDisputeCard* c = visibleWidget<OrderDisputeCard>(QStringLiteral("sellerCancellationDispute"));
                return c ? c->button(QStringLiteral("Accept")) : nullptr;
            },
            cancelled, kSlowStepMs));
        const Json buyerRow = m_buyer->get("buyer/orders/" + m_orderId);
        QCOMPARE(buyerRow.value("total_purchase", 0.0), 100.0);
        QCOMPARE(buyerRow["order_level_dispute"].value("total_pending_amount", 0.0), 100.0);
        for (const Json& row : m_buyer->get(QStringLiteral("buyer/orders")))
            if (textOf(row, "id") == m_orderId)
                QCOMPARE(row.value("total_purchase", 0.0), 100.0);
        // The seller's ledger and list card follow the cancellation.
        QTRY_VERIFY_WITH_TIMEOUT(shownDetail() && shownDetail()->isCanceled, kSlowStepMs);
        SellerOrderManagementLedger* ledger = visibleWidget<OrderManagementView>(QString())->sellerLedger();
        QVERIFY(ledger);
        QCOMPARE(ledger->inputs().totalSale, QStringLiteral("$ 100.00"));
        QCOMPARE(ledger->inputs().restockingFee, std::optional<QString>(QStringLiteral("$ 100.00")));
        QCOMPARE(ledger->inputs().materialTotal, QStringLiteral("$ 0.00"));
        const auto cardAmount = [&]() -> QString {
            const auto& items = container().read(orderManagementListItemsProvider).state().value;
            if (items)
                for (const OrderManagementListItem& item : *items)
                    if (item.id == m_orderId)
                        return item.amountText;
            return QString();
        };
        QTRY_COMPARE_WITH_TIMEOUT(cardAmount(), QStringLiteral("$100.00"), kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("om_seller_cancelled_with_fee"));
    }

    // The buyer's three line requests on the Will Call order wait on the
    // seller's tiles. The seller stages a restocking fee for the line's
    // cancellation, accepts one new quantity and rejects the other, and sends
    // the three with one press of the ledger's SUBMIT.
    void theSellerStagesThreeLineAnswersAndSubmitsThem()
    {
        QVERIFY(m_canceledLine && m_changedLines.size() == 2);
        QVERIFY(atLaptopWidth());
        container().read(appRouterProvider).go(QStringLiteral("/order-management"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleWidget<OrderManagementView>(QString()) != nullptr, kSlowStepMs);
        runTask(selectOrderManagementOrder(container(), m_willCallId), kSlowStepMs);
        const auto tile = [this](int n) { return shownTile(n); };
        QTRY_VERIFY_WITH_TIMEOUT(shownDetail() && shownDetail()->id == m_willCallId && tile(m_canceledLine) &&
                                     tile(m_changedLines[0]) && tile(m_changedLines[1]),
                                 kSlowStepMs);
        SellerDisputeStagingNotifier& staging = container().read(sellerDisputeStagingProvider);
        const auto stagedAction = [&staging](int n) {
            const Json* answer = staging.state().lineAnswer(n);
            return answer ? textOf(*answer, "action") : QString();
        };
        const auto button = [tile](int n, const char* label) {
            return [tile, n, label]() -> QWidget* {
                DisputeLineTile* t = tile(n);
                return t ? t->actionButton(QString::fromLatin1(label)) : nullptr;
            };
        };
        // Accepting the cancellation asks for the restocking fee first.
        QVERIFY(pressUntil(button(m_canceledLine, "Accept"), [] { return openOrderModal<RestockingFeeDialogContent>() != nullptr; }, kSlowStepMs));
        RestockingFeeDialogContent* dialog = openOrderModal<RestockingFeeDialogContent>();
        dialog->amountField()->setFocus();
        QTest::keyClicks(dialog->amountField(), QStringLiteral("25"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->canSubmit(), kSlowStepMs);
        clickVisible(dialog->submitButton());
        QTRY_COMPARE_WITH_TIMEOUT(stagedAction(m_canceledLine), QStringLiteral("counter"), kSlowStepMs);
        QCOMPARE(staging.state().lineAnswer(m_canceledLine)->value("restocking_fee", Json()).get<double>(), 25.0);
        QVERIFY(pressUntil(button(m_changedLines[0], "Accept"),
                           [&] { return stagedAction(m_changedLines[0]) == QLatin1String("accept"); }, kSlowStepMs));
        QVERIFY(pressUntil(button(m_changedLines[1], "Reject"),
                           [&] { return stagedAction(m_changedLines[1]) == QLatin1String("reject"); }, kSlowStepMs));
        QCOMPARE(staging.state().count(), 3);
        // Staged, not sent: the ledger offers one SUBMIT for the three.
        const auto submit = []() -> QWidget* {
            OrderManagementView* view = visibleWidget<OrderManagementView>(QString());
            SellerOrderManagementLedger* ledger = view ? view->sellerLedger() : nullptr;
            return ledger && ledger->inputs().replyCount == 3 ? ledger->submitButton() : nullptr;
        };
        QTRY_VERIFY_WITH_TIMEOUT(submit() && submit()->isVisible(), kSlowStepMs);
        QCOMPARE(textOf(lastLineCounters(m_buyer->get("buyer/orders/" + m_willCallId)).value(m_changedLines[0]),
                        "counter_status"),
                 QStringLiteral("PENDING"));
        saveWindowShots(m_window.get(), QStringLiteral("om_seller_line_answers_staged"));
        QVERIFY(pressUntil(submit, [&] { return staging.state().isEmpty(); }, kSlowStepMs));
        const auto answered = [this] {
            const QMap<int, Json> last = lastLineCounters(m_buyer->get("buyer/orders/" + m_willCallId));
            const Json fee = last.value(m_canceledLine);
            return textOf(fee, "created_by") == QLatin1String("SELLER") &&
                   fee.value("restocking_fee", Json(0)) == Json(25) &&
                   textOf(last.value(m_changedLines[0]), "counter_status") == QLatin1String("RESOLVED") &&
                   textOf(last.value(m_changedLines[1]), "counter_status") == QLatin1String("REJECTED");
        };
        QTRY_VERIFY_WITH_TIMEOUT(answered(), kSlowStepMs);
    }

    // The seller cancels a claimed order from its menu (the question answered
    // yes): the order leaves the seller's list and is the buyer's, unclaimed, again.
    void theSellerCancelsAClaimedOrder()
    {
        QVERIFY(!m_claimedId.isEmpty());
        runTask(selectOrderManagementOrder(container(), m_claimedId), kSlowStepMs);
        OrderPillButton* cancel = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((cancel = visibleWidget<OrderPillButton>(QStringLiteral("orderMenu.cancelOrder"))) &&
                                     cancel->isActive(),
                                 kSlowStepMs);
        const std::shared_ptr<AppDialogHost> previous = appDialogHost();
        auto dialogs = std::make_shared<AgreeingDialogs>();
        setAppDialogHost(dialogs);
        clickVisible(cancel);
        const auto listed = [this] {
            const auto rows = container().read(orderManagementRawOrdersProvider).rows();
            return rows && std::any_of(rows->begin(), rows->end(),
                                       [this](const OrderRow& r) { return orderRowIdText(*r) == m_claimedId; });
        };
        QTRY_VERIFY_WITH_TIMEOUT(!listed(), kSlowStepMs);
        setAppDialogHost(previous);
        QCOMPARE(dialogs->messages, QStringList{QStringLiteral("Are you sure you want to Cancel this order?")});
        const Json row = m_buyer->get("buyer/orders/" + m_claimedId);
        QVERIFY(row.value("seller_po_number", Json()).is_null());
        QCOMPARE(textOf(row, "is_closed_order"), QStringLiteral("0"));
    }

    // The seller had the Will Call order open; after the seller's logout the
    // buyer signs in on the same window and opens it: the detail is fetched for
    // the buyer (no error, no seller view) and the tiles read the seller's answers.
    void theNextUserSeesTheSharedOrderFetchedForThem()
    {
        QVERIFY(m_canceledLine && m_changedLines.size() == 2);
        runTask(selectOrderManagementOrder(container(), m_willCallId), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(shownDetail() && shownDetail()->id == m_willCallId, kSlowStepMs);
        const std::shared_ptr<AppDialogHost> previous = appDialogHost();
        auto dialogs = std::make_shared<AgreeingDialogs>();
        setAppDialogHost(dialogs);
        runTask(performUserLogout(container(), container().read(appRouterProvider).location()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/login"), kSlowStepMs);
        QCOMPARE(container().read(selectedOrderManagementIdProvider).state(), std::optional<QString>());
        QVERIFY(submitLoginForm(m_window.get(), kDemoBuyer, kDemoPassword, kSlowStepMs));
        QTRY_VERIFY_WITH_TIMEOUT(container().read(appRouterProvider).location() != QLatin1String("/login"), kSlowStepMs);
        QVERIFY(atLaptopWidth());
        container().read(appRouterProvider).go(QStringLiteral("/order-management"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleWidget<OrderManagementView>(QString()) != nullptr, kSlowStepMs);
        runTask(selectOrderManagementOrder(container(), m_willCallId), kSlowStepMs);

        const auto tile = [this](int n) { return shownTile(n); };
        QTRY_VERIFY_WITH_TIMEOUT(shownDetail() && shownDetail()->id == m_willCallId && tile(m_canceledLine) &&
                                     tile(m_changedLines[0]) && tile(m_changedLines[1]),
                                 kSlowStepMs);
        QVERIFY(!container().read(orderManagementSelectedOrderDetailProvider).state().detail.hasError());
        for (const QString& label :
             {QStringLiteral("Accept Fee"), QStringLiteral("Counter"), QStringLiteral("Rescind Cancel")})
            QTRY_VERIFY2_WITH_TIMEOUT(tile(m_canceledLine) && tile(m_canceledLine)->actionButton(label), qPrintable(label),
                                      kSlowStepMs);
        const QString accepted = tile(m_changedLines[0])->noteText();
        QVERIFY2(accepted.contains(QStringLiteral("No action required.")) &&
                     accepted.contains(QStringLiteral("The supplier has accepted your request.")),
                 qPrintable(accepted));
        DisputeLineTile* rejected = tile(m_changedLines[1]);
        QVERIFY(rejected->effectiveDispute().isRejected());
        QVERIFY(!rejected->noteText().contains(QStringLiteral("No action required.")));
        setAppDialogHost(previous);
        // The failure dialog of an order that could not be loaded never came.
        for (const QString& message : dialogs->messages)
            QVERIFY2(!message.startsWith(QStringLiteral("Something went wrong")), qPrintable(message));
        saveWindowShots(m_window.get(), QStringLiteral("om_buyer_answers_after_seller_logout"));
    }
};

FERROLYN_TEST_MAIN(TstOrderTwoSidesLive)
#include "tst_order_two_sides_live.moc"
