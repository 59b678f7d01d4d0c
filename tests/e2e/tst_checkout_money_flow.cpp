// The money of an order from checkout to both sides, against the real local
// backend, once for each payment method checkout offers (cash in advance and
// net terms). The demo buyer prices two lines on the purchasing screen (a beam
// by the foot, a plate by the piece), picks the method and presses PLACE
// ORDER. Before it is placed, the draft as the backend stores it holds the
// amounts, line amounts and weight the screen shows. The checkout's cost rows,
// the placed order as the backend returns it, the buyer's ledger and list card
// agree to the cent, the deposit and the
// processing fee each in a row of its own and in the total; the lines keep
// their amounts and the order its weight. Then the demo seller claims both
// orders and its ledger shows the seller's stored amounts.

#include "core/router/router_providers.h"
#include "core/utils/number_text.h"
#include "features/auth_onboarding/login_auth_notifier.h"
#include "features/order_management/providers/order_management_detail_providers.h"
#include "features/order_management/providers/order_management_list_items.h"
#include "features/purchase_order/checkout/checkout_rules.h"
#include "features/purchase_order/checkout/payment_methods.h"
#include "features/purchase_order/controller/po_open_draft_state.h"
#include "features/purchase_order/controller/purchase_order_controller.h"
#include "features/purchase_order/state/po_lines_state.h"
#include "ui/desktop/line_items/lines_table.h"
#include "ui/desktop/order_detail/order_detail_pane.h"
#include "ui/desktop/order_detail/order_detail_parts.h"
#include "ui/desktop/order_management/main_panel/order_main_panel.h"
#include "ui/desktop/order_management/order_confirmed/buyer_order_confirmed_dialog.h"
#include "ui/desktop/order_management/order_ledger/order_management_ledger.h"
#include "ui/desktop/order_management/order_management_view.h"
#include "ui/desktop/order_summary/order_cost_details.h"
#include "ui/desktop/order_summary/order_summary.h"
#include "ui/desktop/order_summary/order_summary_parts.h"
#include "ui/desktop/order_summary/pricing_bracket.h"
#include "ui/desktop/draft_records/record_list.h"
#include "ui/desktop/purchasing/order_screen.h"

#include "support/app_widgets.h"
#include "support/async_test.h"
#include "support/backend_http_peer.h"
#include "support/demo_sign_ins.h"
#include "support/dialog_answers.h"
#include "support/dev_backend_process.h"
#include "support/flow_waits.h"
#include "support/purchasing_drive.h"
#include "support/reply_fields.h"
#include "support/whole_app_window.h"

#include <QtTest>

using namespace ferrolyn;
using namespace ferrolyn::test;

namespace {

// What one placed order showed the buyer.
struct PlacedOrder {
    // Known only once the placed order is the one shown in order management. Every later lookup of
    // this order, in the buyer's and the seller's test, goes by this id.
    QString id;
    QString jobName;
    // Copied before PLACE ORDER is pressed, so that later comparisons don't read a checkout screen
    // that has moved on.
    std::vector<OrderCostRow> checkoutRows;
    // Kept as formatted text, so totals are compared as the user reads them and not as raw
    // doubles.
    QString checkoutTotal;
};

// Turns each row into one "label: amount" text, so that a single list comparison covers labels,
// amounts, row count and row order, and a failure prints the entry that differs.
QStringList rowTexts(const std::vector<OrderCostRow>& rows)
{
    QStringList out;
    for (const OrderCostRow& row : rows)
        out << row.label + QStringLiteral(": ") + row.amount;
    return out;
}

// Sends a stored number through the formatter the cost table uses. Both sides of a comparison are
// then rounded and written alike, and a difference means a different amount.
QString money(const Json& row, const char* key)
{
    return formatOrderCostDetailsAmount(numberOf(row, key));
}

} // namespace

class TstCheckoutMoneyFlow : public QObject {
    Q_OBJECT
    std::unique_ptr<DevBackendProcess> m_backend;
    // The buyer's own HTTP session, apart from the window's login. The seller test still reads the
    // orders through it after the window has logged the buyer out.
    std::unique_ptr<BackendHttpPeer> m_buyer;
    // Declared after the backend and the peer, so it is also destroyed before them if cleanup
    // never gets to run.
    std::unique_ptr<QWidget> m_window;
    // A raw pointer that owns nothing. container() dereferences it unchecked, so initTestCase must
    // have set it before any helper is used.
    RestartWidget* m_root = nullptr;
    // Filled by the last step of each data row. A row that fails earlier adds nothing, and the
    // size check in the seller test then stops that test.
    std::vector<PlacedOrder> m_placed;

    ProviderContainer& container() const { return m_root->container(); }
    // Picks the visible screen in Purchase mode among all order screens in the window. It gives
    // null while the route is still changing, so callers poll it first.
    OrderScreenView* purchasingView() const
    {
        for (OrderScreen* s : m_window->findChildren<OrderScreen*>())
            if (s->view() && s->view()->mode() == PoMode::Purchase && s->isVisible())
                return s->view();
        return nullptr;
    }
    // Null until the selected order's detail has a value. Callers ask again at each use instead of
    // keeping the pointer, because the state behind it can change whenever events run.
    const OrderManagementSelectedOrderDetail* shownDetail() const
    {
        const auto& state = container().read(orderManagementSelectedOrderDetailProvider).state();
        return state.detail.value ? &*state.detail.value : nullptr;
    }
    // Gives an empty text both while the list has no value and when it lacks the id, so a polling
    // comparison simply goes on until the card arrives.
    QString cardAmount(const QString& id) const
    {
        const auto& items = container().read(orderManagementListItemsProvider).state().value;
        if (items)
            for (const OrderManagementListItem& item : *items)
                if (item.id == id)
                    return item.amountText;
        return QString();
    }
    // A fresh purchasing draft: the open one is the order just placed, or a seeded draft.
    QString openNewDraft(OrderScreenView* purchasing)
    {
        const auto& lines = container().read(poLinesProviderFor(PoMode::Purchase));
        // A draft counts as empty when no line has a product. Three blank lines are still empty,
        // and one chosen product is enough to make it used.
        const auto empty = [&] {
            for (const CreatePoLine& l : lines.lines())
                if (l.product)
                    return false;
            return true;
        };
        // A draft that is already empty is used as it stands. In this helper an empty text means
        // success and any other text is the reason for the failure.
        if (empty())
            return QString();
        // Without a draft list the button stays null, which ends in the error text below and not
        // in a crash.
        QWidget* create = purchasing->draftList() ? purchasing->draftList()->createNewPill() : nullptr;
        if (!create || !QTest::qWaitFor([&] { return create->isVisible() && create->isEnabled(); }, kSlowStepMs))
            return QStringLiteral("no Create New in the draft list");
        QTest::mouseClick(create, Qt::LeftButton, {}, create->rect().center());
        // The click alone proves nothing. The new draft counts as open only once the lines
        // provider has dropped the old products, or else the next lines would be typed into the
        // old order.
        return QTest::qWaitFor(empty, kSlowStepMs) ? QString() : QStringLiteral("Create New opened no empty draft");
    }

    // The purchasing draft of that job as the backend stores it: its amounts
    // (as the checkout rows name them), each line's amount and the weight.
    QStringList storedDraftTexts(const QString& job) const
    {
        const auto [status, list] = m_buyer->get(QStringLiteral("buyer/drafts/pos"));
        // A failed request comes back as a one-entry list, so the caller's comparison fails with
        // the reason printed in it.
        if (status != 200 || !list.is_array())
            return {QStringLiteral("the draft list answered %1").arg(status)};
        // The job name is the search key. The test builds it from the payment method, so each data
        // row finds its own draft among the seeded ones.
        for (const Json& row : list) {
            if (textOf(row, "buyer_internal_po") != job)
                continue;
            // The order of the entries matters, because the result is compared as a list:
            // material, tax, deposit, lines, weight, just as shownDraftTexts puts them.
            QStringList out{QStringLiteral("Material Total: ") + money(row, "buyer_po_price"),
                            QStringLiteral("Sales Tax: ") + money(row, "sales_tax")};
            // Only cash in advance has a deposit entry. For net terms neither side lists the
            // charge at this stage, since shownDraftTexts leaves the processing fee out.
            if (textOf(row, "payment_method") == kAchCredit)
                out << QStringLiteral("Deposit: ") + money(row, "deposit_amount");
            const auto [linesStatus, lines] =
                m_buyer->get(QStringLiteral("buyer/drafts/%1/lines?source=PO").arg(textOf(row, "id")));
            if (linesStatus != 200)
                return {QStringLiteral("the draft's lines answered %1").arg(linesStatus)};
            int n = 0;
            // A missing product_id is treated like a null one, so both kinds of blank line are
            // skipped.
            for (const Json& line : lines)
                if (!line.value("product_id", Json()).is_null())
                    out << QStringLiteral("line %1: %2").arg(++n).arg(money(line, "buyer_line_total"));
            // Rounded to a whole number because the bracket shows whole weights: a stored 1234.5
            // becomes 1235.
            out << QStringLiteral("weight: %1").arg(qRound64(numberOf(row, "total_weight")));
            return out;
        }
        return {QStringLiteral("no stored draft \"%1\"").arg(job)};
    }
    // The same as the purchasing screen shows them: the checkout rows with a
    // stored counterpart, the lines table's amounts and the bracket's weight.
    static QStringList shownDraftTexts(OrderScreenView* purchasing)
    {
        QStringList out;
        // The processing fee is skipped because storedDraftTexts has no entry for it. It is
        // checked later, against the placed order.
        for (const OrderCostRow& row : orderCostDetailsRows(purchasing->summary()->costDetails()->inputs()))
            if (row.label != QLatin1String("Processing Fee"))
                out << row.label + QStringLiteral(": ") + row.amount;
        int n = 0;
        // A line with a product but no price yet is listed with a zero amount and not dropped, so
        // the numbering still matches the stored side.
        for (const CreatePoLine& line : purchasing->linesTable()->inputs().lines)
            if (line.product)
                out << QStringLiteral("line %1: %2").arg(++n).arg(formatOrderCostDetailsAmount(line.extendedPrice.value_or(0)));
        // This is the number the bracket displays at the moment, so callers must let it reach the
        // final weight before they take these texts.
        out << QStringLiteral("weight: %1").arg(purchasing->summary()->pricingBracket()->view().weight);
        return out;
    }

private Q_SLOTS:
    void initTestCase()
    {
        WholeAppWindow app;
        // The helper reports failure as text, and an empty result means the app is up. The later
        // steps need the backend process that it starts here.
        const QString started =
            startAppAgainstBackend(QStringLiteral(FERROLYN_DEV_BACKEND_EXE), m_backend, app, QSize(1366, 800));
        QVERIFY2(started.isEmpty(), qPrintable(started));
        // Moved out of the local app object, so that the window outlives this function and serves
        // all the tests.
        m_window = std::move(app.window);
        m_root = app.root;
        // Can only be made now, since the address and the key come from the running backend.
        m_buyer = std::make_unique<BackendHttpPeer>(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(m_buyer->signIn(kDemoBuyer, kDemoPassword));
        const QString signedIn = signInToHome(m_window.get(), m_root, kDemoBuyer, kDemoPassword, kSlowStepMs);
        QVERIFY2(signedIn.isEmpty(), qPrintable(signedIn));
    }

    void cleanupTestCase()
    {
        // The order matters: the window goes first, the wait lets events left over from closing it
        // run, and the backend stops last, so neither the app nor the peer outlives the process it
        // talks to.
        m_window.reset();
        QTest::qWait(300);
        m_buyer.reset();
        m_backend.reset();
    }

    void theBuyerIsChargedWhatCheckoutShows_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QString>("chargeRow"); // the row of the method's own charge
        QTest::addColumn<QString>("chargeKey"); // where the backend stores it
        QTest::addColumn<QStringList>("moreLines"); // product searches after the beam and the plate
        // With the beam and the half-inch plate this makes four lines. The charge is stored as
        // "deposit" on the placed order, while the draft keeps it as "deposit_amount".
        QTest::newRow("cash in advance, four lines")
            << kAchCredit << QStringLiteral("Deposit") << QStringLiteral("deposit")
            << QStringList{QStringLiteral("PL1/4"), QStringLiteral("PL3/8")};
        // No further products here, so this order has just the beam and the plate.
        QTest::newRow("net terms") << kMardexPay << QStringLiteral("Processing Fee") << QStringLiteral("processing_fees")
                                   << QStringList();
    }

    void theBuyerIsChargedWhatCheckoutShows()
    {
        QFETCH(QString, method);
        QFETCH(QString, chargeRow);
        QFETCH(QString, chargeKey);
        QFETCH(QStringList, moreLines);
        // Differs between the data rows. Otherwise the wait for the placed order's detail could be
        // met by the order of the row before.
        const QString job = QStringLiteral("Money ") + method;

        // The second data row starts from order management, where the first one ended, so the
        // purchasing screen has to be opened again each time.
        container().read(appRouterProvider).go(QStringLiteral("/create-po"));
        QTRY_VERIFY_WITH_TIMEOUT(purchasingView(), kSlowStepMs);
        OrderScreenView* purchasing = purchasingView();
        const QString fresh = openNewDraft(purchasing);
        QVERIFY2(fresh.isEmpty(), qPrintable(fresh));
        const QString filled = fillPurchasingDraftByKeyboard(m_window.get(), container(), purchasing, job,
                                                             QStringLiteral("50"), kSlowStepMs);
        QVERIFY2(filled.isEmpty(), qPrintable(filled));
        // The index 1 puts the plate after the beam, which took the first line at index 0.
        const QString plate = addPurchasingLineByKeyboard(container(), purchasing, 1, QStringLiteral("PL1/2"),
                                                          QStringLiteral("3"), kSlowStepMs);
        QVERIFY2(plate.isEmpty(), qPrintable(plate));
        // Extra lines go on from index 2, with i + 1 typed as the quantity: PL1/4 becomes line
        // index 2 with 1, and PL3/8 line index 3 with 2.
        for (int i = 0; i < moreLines.size(); ++i) {
            const QString added = addPurchasingLineByKeyboard(container(), purchasing, 2 + i, moreLines[i],
                                                              QString::number(i + 1), kSlowStepMs);
            QVERIFY2(added.isEmpty(), qPrintable(added));
        }
        const QString paid = choosePaymentByKeyboard(container(), purchasing, method, kSlowStepMs);
        QVERIFY2(paid.isEmpty(), qPrintable(paid));

        // The method's charge has come back from the backend and has its row.
        const auto chargeShown = [&] {
            // The rows are built anew on each poll. A row that is there but still reads zero
            // doesn't count, because the amount has not arrived yet.
            const auto rows = orderCostDetailsRows(purchasing->summary()->costDetails()->inputs());
            return std::any_of(rows.begin(), rows.end(), [&](const OrderCostRow& r) {
                return r.label == chargeRow && r.amount != formatOrderCostDetailsAmount(0);
            });
        };
        QTRY_VERIFY2_WITH_TIMEOUT(chargeShown(), qPrintable(rowTexts(orderCostDetailsRows(
                                                     purchasing->summary()->costDetails()->inputs())).join(" | ")),
                                  kSlowStepMs);
        // The amounts are copied only when no save is running and the order can be placed. A reply
        // that came in later could change the rows after they were copied.
        QTRY_VERIFY_WITH_TIMEOUT(!container().read(editSavingProviderFor(PoMode::Purchase)).state(), kSlowStepMs);
        QTRY_VERIFY_WITH_TIMEOUT(container().read(placeOrderEnabledProviderFor(PoMode::Purchase)).state(), kSlowStepMs);

        saveWindowShots(m_window.get(), QStringLiteral("checkout_money_") + method);
        PlacedOrder placed;
        placed.jobName = job;
        // One copy of the inputs serves both the rows and the total, so the two can't come from
        // different states of the screen.
        const OrderCostDetailsInputs checkout = purchasing->summary()->costDetails()->inputs();
        placed.checkoutRows = orderCostDetailsRows(checkout);
        placed.checkoutTotal = formatOrderCostDetailsAmount(orderCostDetailsTotal(checkout));
        // The method row asks to pay the total the table shows.
        QCOMPARE(formatOrderCostDetailsAmount(purchasing->summary()->paymentRow()->inputs().paymentTotal),
                 placed.checkoutTotal);
        // Raw numbers in line order, to be held against the placed order's cart items further
        // down.
        std::vector<double> lineAmounts;
        for (const CreatePoLine& line : container().read(poLinesProviderFor(PoMode::Purchase)).lines())
            if (line.product)
                lineAmounts.push_back(line.extendedPrice.value_or(0));
        // Makes sure no typed line was lost: 2 + 2 = 4 for cash in advance, 2 + 0 = 2 for net
        // terms.
        QCOMPARE(lineAmounts.size(), std::size_t(2 + moreLines.size()));
        const double weight = container().read(committedWeightProviderFor(PoMode::Purchase)).state();
        // The displayed weight runs up to its final value, so it is polled. shownDraftTexts below
        // reads the same number and needs it settled.
        QTRY_COMPARE_WITH_TIMEOUT(purchasing->summary()->pricingBracket()->view().weight, std::llround(weight), kSlowStepMs);
        const std::optional<int> bracket = purchasing->summary()->pricingBracket()->view().activeBracket;
        // Without this check an unset bracket here would equal an unset one in the ledger later,
        // and that comparison would say nothing.
        QVERIFY(bracket);
        // Saved before the order (as logging out or opening another draft
        // saves it), the draft holds what the screen shows, to the cent.
        const QStringList shownDraft = shownDraftTexts(purchasing);
        // The shown texts were taken before this save. Waiting for the task to finish makes sure
        // that the backend has been asked to store the draft before it is read back.
        QVERIFY(runTask(container().read(purchaseOrderControllerProvider(PoMode::Purchase)).flushPendingDraft(false),
                        kSlowStepMs));
        QCOMPARE(storedDraftTexts(job), shownDraft);
        // The screen is read a second time, because an answer to the save could have changed the
        // amounts it shows.
        QCOMPARE(shownDraftTexts(purchasing), shownDraft);

        OrderSummaryActionButton* place = nullptr;
        // The button is fetched on every poll and the cast gives null for any other kind of
        // button, so the click waits until the real action is visible and enabled.
        QTRY_VERIFY_WITH_TIMEOUT((place = qobject_cast<OrderSummaryActionButton*>(purchasing->summary()->primaryButton())) &&
                                     place->isVisible() && place->isActionEnabled(),
                                 kSlowStepMs);
        QTest::mouseClick(place, Qt::LeftButton, {}, place->rect().center());
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/order-management"), kSlowStepMs);
        // Being on the page is not enough, as a different order may be selected there at first.
        // The job name tells that the detail is the new order's.
        QTRY_VERIFY_WITH_TIMEOUT(shownDetail() && shownDetail()->buyerInternalPo == job, kSlowStepMs);
        placed.id = shownDetail()->id;
        // The confirmation may be open or not, and both are fine. If it is visible it is closed
        // before the ledger and edit steps.
        if (BuyerOrderConfirmedDialog* confirmed = m_window->findChild<BuyerOrderConfirmedDialog*>();
            confirmed && confirmed->isVisible())
            QTest::mouseClick(confirmed->closeButton(), Qt::LeftButton, {}, confirmed->closeButton()->rect().center());

        // The backend charges what checkout showed: each amount and the total, each line's amount and the weight.
        const auto [status, order] = m_buyer->get(QStringLiteral("buyer/orders/") + placed.id);
        QCOMPARE(status, 200);
        // Built in the order of the checkout rows, since the comparison below is by position.
        QStringList stored{QStringLiteral("Material Total: ") + money(order, "buyer_po_price"),
                           QStringLiteral("Sales Tax: ") + money(order, "sales_tax")};
        // A zero fee has no entry here, so the comparison also fails if checkout shows a fee that
        // was not stored, or the other way round.
        if (numberOf(order, "processing_fees") > 0)
            stored << QStringLiteral("Processing Fee: ") + money(order, "processing_fees");
        if (method == kAchCredit)
            stored << QStringLiteral("Deposit: ") + money(order, "deposit");
        QCOMPARE(rowTexts(placed.checkoutRows), stored);
        // The method's own charge must really be on the order, under this row's key: "deposit" for
        // cash in advance, "processing_fees" for net terms.
        QVERIFY(numberOf(order, chargeKey.toLatin1().constData()) > 0);
        QCOMPARE(money(order, "total_purchase"), placed.checkoutTotal);
        // Compared as whole lists of numbers, so a missing, additional or reordered line fails
        // just as a changed amount does.
        std::vector<double> storedLines;
        for (const Json& line : order.value("cart_items", Json::array()))
            storedLines.push_back(numberOf(line, "buyer_line_total"));
        QCOMPARE(storedLines, lineAmounts);
        QCOMPARE(qRound64(numberOf(order, "total_weight")), qRound64(weight));

        // The buyer's ledger shows the same rows and total, and so does the list card.
        OrderManagementLedger* ledger = nullptr;
        // The view may not exist yet right after the route change, so it is checked for null
        // before its ledger is asked for.
        QTRY_VERIFY_WITH_TIMEOUT((ledger = visibleWidget<OrderManagementView>(QString())
                                               ? visibleWidget<OrderManagementView>(QString())->buyerLedger()
                                               : nullptr) &&
                                     ledger->isVisible(),
                                 kSlowStepMs);
        const OrderCostDetailsInputs shown = ledger->costDetails()->inputs();
        // Compared with the copy taken at checkout and not with the backend's reply, which ties
        // the ledger directly to what the buyer saw before ordering.
        QCOMPARE(rowTexts(orderCostDetailsRows(shown)), rowTexts(placed.checkoutRows));
        QCOMPARE(formatOrderCostDetailsAmount(orderCostDetailsTotal(shown)), placed.checkoutTotal);
        QCOMPARE(ledger->inputs().totalWeight, qRound64(weight));
        // The bracket bar counts up to the order's weight before it settles.
        QTRY_COMPARE_WITH_TIMEOUT(ledger->bracket()->view().activeBracket, bracket, kSlowStepMs);
        const QString card = QStringLiteral("$") + formatGrouped(numberOf(order, "total_purchase"), 2);
        // The list updates on its own, separately from the detail, so the new card may still be
        // missing or out of date at this point.
        QTRY_COMPARE_WITH_TIMEOUT(cardAmount(placed.id), card, kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("placed_money_") + method);

        // In edit mode every line is shown at its stored amount, and the ledger
        // still comes to what the order charges; leaving changes nothing.
        // The question before edit mode is answered yes.
        const auto previousHost = appDialogHost();
        const auto agreeing = std::make_shared<AgreeingDialogs>();
        setAppDialogHost(agreeing);
        // A failing check returns from the function at once. The guard puts the earlier dialog
        // host back on that path too, so the following tests don't run with the agreeing one.
        const auto restoreHost = qScopeGuard([&] { setAppDialogHost(previousHost); });
        OrderMainPanel* panel = visibleWidget<OrderManagementView>(QString())->mainPanel();
        OrderPillButton* edit = nullptr;
        // The pane and its edit button are looked up on every poll, because the pane can be null
        // while the detail is being shown.
        QTRY_VERIFY_WITH_TIMEOUT(panel->detailPane() &&
                                     (edit = panel->detailPane()->findChild<OrderPillButton*>(QStringLiteral("orderMenu.edit"))) &&
                                     edit->isVisible() && edit->isActive(),
                                 kSlowStepMs);
        QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(panel->detailPane() && panel->detailPane()->inputs().isEditMode, kSlowStepMs);
        // Lists each product line with its own number. A line the table holds but has no row
        // widget for gets "(not built)" added, so it can't match the stored text even if its
        // amount is right.
        const auto shownLines = [&] {
            QStringList out;
            LineItemsTable* table = panel->detailPane() ? panel->detailPane()->linesTable() : nullptr;
            if (table)
                for (std::size_t i = 0; i < table->inputs().lines.size(); ++i)
                    if (const CreatePoLine& l = table->inputs().lines[i]; l.product)
                        out << QStringLiteral("%1: %2%3")
                                   .arg(l.lineNumber)
                                   .arg(formatOrderCostDetailsAmount(l.extendedPrice.value_or(0)))
                                   .arg(table->builtRow(int(i)) ? QString() : QStringLiteral(" (not built)"));
            return out;
        };
        QStringList storedRows;
        // Uses the order as fetched before edit mode, so amounts that entering edit mode alters on
        // screen show up as a difference.
        for (const Json& line : order.value("cart_items", Json::array()))
            storedRows << QStringLiteral("%1: %2").arg(int(numberOf(line, "po_line"))).arg(money(line, "buyer_line_total"));
        QTRY_COMPARE_WITH_TIMEOUT(shownLines(), storedRows, kSlowStepMs);
        // The ledger is fetched anew, as the one found earlier belongs to the time before edit
        // mode.
        QTRY_COMPARE_WITH_TIMEOUT(formatOrderCostDetailsAmount(orderCostDetailsTotal(
                                      visibleWidget<OrderManagementView>(QString())->buyerLedger()->costDetails()->inputs())),
                                  placed.checkoutTotal, kSlowStepMs);
        saveWindowShots(m_window.get(), QStringLiteral("edit_money_") + method);
        QWidget* exit = panel->detailPane()->exitButton();
        QVERIFY(exit && exit->isVisible());
        QTest::mouseClick(exit, Qt::LeftButton, {}, exit->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(panel->detailPane() && !panel->detailPane()->inputs().isEditMode, kSlowStepMs);
        // The screen may leave edit mode before the backend does, so the stored flag is polled as
        // well. A reply without the flag counts as still editing, through the default of true.
        QTRY_VERIFY_WITH_TIMEOUT(m_buyer->get(QStringLiteral("buyer/orders/") + placed.id).second.value("is_edit_mode", true) == false,
                                 kSlowStepMs);
        m_placed.push_back(placed);
    }

    // The demo seller claims both orders: its ledger shows its stored material,
    // tax and sale, and the sale is its material and tax.
    void theClaimingSellerSeesItsStoredAmounts()
    {
        // Qt Test runs the slots in the order they are declared, so both data rows have run by
        // now. This needs an order from each.
        QCOMPARE(m_placed.size(), std::size_t(2));
        // The same window is used for the seller, so the buyer has to be logged out and the login
        // page reached before the form can be filled in.
        runTask(performUserLogout(container(), container().read(appRouterProvider).location()), kSlowStepMs);
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/login"), kSlowStepMs);
        QVERIFY(submitLoginForm(m_window.get(), kDemoSeller, kDemoPassword, kSlowStepMs));
        QTRY_COMPARE_WITH_TIMEOUT(container().read(appRouterProvider).location(), QStringLiteral("/preview-order"), kSlowStepMs);

        BackendHttpPeer seller(m_backend->baseUrl(), m_backend->publishableKey());
        QVERIFY(seller.signIn(kDemoSeller, kDemoPassword));
        for (const PlacedOrder& placed : m_placed) {
            // The offer and claim requests take the PO number, while only the id was kept, so the
            // number is read through the buyer's session.
            const QString po = textOf(m_buyer->get(QStringLiteral("buyer/orders/") + placed.id).second, "buyer_po_number");
            // The order is offered before it is claimed, and each step must answer 200 before the
            // next one is tried.
            QCOMPARE(seller.post(QStringLiteral("test/orders/offer-now"), Json{{"buyer_po_number", toStd(po)}}).first, 200);
            QCOMPARE(seller.post(QStringLiteral("orders/seller/claim"), Json{{"buyer_po_number", toStd(po)}}).first, 200);
        }
        container().read(appRouterProvider).go(QStringLiteral("/order-management"));
        QTRY_VERIFY_WITH_TIMEOUT(visibleWidget<OrderManagementView>(QString()) != nullptr, kSlowStepMs);
        for (const PlacedOrder& placed : m_placed) {
            const Json row = seller.get(QStringLiteral("seller/orders/") + placed.id).second;
            // The sum is rounded to cents because adding doubles can leave a tiny remainder: 0.1 +
            // 0.2 gives 0.30000000000000004, which rounds to 0.30.
            QCOMPARE(money(row, "total_purchase"),
                     formatOrderCostDetailsAmount(roundHalfUp(numberOf(row, "seller_po_price") + numberOf(row, "seller_sales_tax"), 2)));
            // The claims were sent over HTTP and not through the window, so the order is selected
            // only once the window's list contains it.
            QTRY_VERIFY_WITH_TIMEOUT(
                [&] {
                    const auto& items = container().read(orderManagementListItemsProvider).state().value;
                    return items && std::any_of(items->begin(), items->end(),
                                                [&](const OrderManagementListItem& i) { return i.id == placed.id; });
                }(),
                kSlowStepMs);
            runTask(selectOrderManagementOrder(container(), placed.id), kSlowStepMs);
            QTRY_VERIFY_WITH_TIMEOUT(shownDetail() && shownDetail()->id == placed.id, kSlowStepMs);
            SellerOrderManagementLedger* ledger = nullptr;
            // On the second order the ledger may still show the first one's figures. Waiting for
            // the right material total keeps the rows below from being read too early.
            QTRY_VERIFY_WITH_TIMEOUT((ledger = visibleWidget<OrderManagementView>(QString())->sellerLedger()) &&
                                         ledger->isVisible() && ledger->inputs().materialTotal == money(row, "seller_po_price"),
                                     kSlowStepMs);
            const std::vector<SellerLedgerRow> rows = sellerLedgerRows(ledger->inputs());
            QStringList texts;
            for (const SellerLedgerRow& r : rows)
                texts << r.label + QStringLiteral(": ") + r.value;
            // The full list is compared, so the seller's ledger must have exactly these three
            // rows, with no deposit or processing fee among them.
            QCOMPARE(texts, (QStringList{QStringLiteral("Material Total: ") + money(row, "seller_po_price"),
                                         QStringLiteral("Sales Tax: ") + money(row, "seller_sales_tax"),
                                         QStringLiteral("Total Sale: ") + money(row, "total_purchase")}));
            // For the seller the card shows the total from the seller's row, and not the one the
            // buyer was charged.
            QTRY_COMPARE_WITH_TIMEOUT(cardAmount(placed.id), QStringLiteral("$") + formatGrouped(numberOf(row, "total_purchase"), 2),
                                      kSlowStepMs);
        }
    }
};

FERROLYN_TEST_MAIN(TstCheckoutMoneyFlow)
#include "tst_checkout_money_flow.moc"
